// The standard edit popup menus' enabling rules.
#include "foundation/EditPopupMenuStates.h"

#include <gtest/gtest.h>

using namespace iw;

namespace {

using K = TEditPopupMenuKind;

// Runs tables of edit targets through EditPopupMenuState and compares the item states it returns,
// with no menu or window involved. The menu kind and the target's flags are the only input, so
// each row is independent of the others. Fields a row leaves out keep the defaults of
// TEditTargetState, which therefore take part in the expected results.
TEST(EditPopupMenuState, ItemsFollowTheTarget) {
  struct TCase {
    const char* Name;
    K Kind;
    TEditTargetState Target;
    bool Undo, Cut, Copy, Paste;
  };
  const TCase Cases[] = {
      {"empty selection: no Cut, no Copy",
       K::epkPlain,
       {.CanUndo = true, .ClipboardHasText = true},
       true,
       false,
       false,
       true},
      {"selection, nothing to undo or paste", K::epkPlain, {.HasSelection = true}, false, true, true, false},
      {"read-only plain edit still cuts",
       K::epkPlain,
       {.ReadOnly = true, .HasSelection = true, .ClipboardHasText = true},
       false,
       true,
       true,
       true},
      {"read-only rich edit neither cuts nor pastes",
       K::epkRich,
       {.ReadOnly = true, .HasSelection = true, .ClipboardHasText = true},
       false,
       false,
       true,
       false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TEditPopupMenuState S = EditPopupMenuState(C.Kind, C.Target);
    // These hold in every row: the menu opens and Select All stays enabled, even with an empty
    // selection or a read-only target.
    EXPECT_TRUE(S.Open);
    EXPECT_EQ(S.Undo.Enabled, C.Undo);
    EXPECT_EQ(S.Cut.Enabled, C.Cut);
    EXPECT_EQ(S.Copy.Enabled, C.Copy);
    EXPECT_EQ(S.Paste.Enabled, C.Paste);
    EXPECT_TRUE(S.SelectAll.Enabled);
  }
}

TEST(EditPopupMenuState, StyleCommandsOnlyInRichTextMode) {
  struct TCase {
    const char* Name;
    K Kind;
    TEditTargetState Target;
    TEditMenuItemState Styles, Script;
  };
  // In each pair the first value is whether the item is shown, the second whether it is enabled.
  // Styles and Script differ in one row: a rich menu in plain-text mode hides both, yet Script
  // stays enabled.
  const TCase Cases[] = {
      {"plain menu has none", K::epkPlain, {.RichText = true}, {false, false}, {false, false}},
      {"rich menu in plain-text mode hides them", K::epkRich, {.RichText = false}, {false, false}, {false, true}},
      {"rich-text mode, writable", K::epkRich, {.RichText = true}, {true, true}, {true, true}},
      {"rich-text mode, read-only", K::epkRich, {.ReadOnly = true, .RichText = true}, {true, false}, {true, false}},
      {"rich-text mode, disabled", K::epkRich, {.Enabled = false, .RichText = true}, {true, false}, {true, false}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TEditPopupMenuState S = EditPopupMenuState(C.Kind, C.Target);
    EXPECT_EQ(S.Styles, C.Styles);
    EXPECT_EQ(S.Script, C.Script);
  }
}

TEST(EditPopupMenuState, ATargetWithoutWindowOpensNothing) {
  // The missing window outweighs the selection and the menu kind. Only Open is checked, so the
  // item states are left undefined by this test.
  EXPECT_FALSE(EditPopupMenuState(K::epkRich, {.HasWindow = false, .HasSelection = true}).Open);
  EXPECT_FALSE(EditPopupMenuState(K::epkPlain, {.HasWindow = false}).Open);
}

}  // namespace
