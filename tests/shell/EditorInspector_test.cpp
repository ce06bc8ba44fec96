// The editor form's inspector rules without a display: the pages it offers and the actions that
// show them, the UI modes closing and reopening it, its stored state, and its widths.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Dictionaries.h"
#include "platform/Actions.h"
#include "shell/EditorActions.h"
#include "shell/EditorFormRules.h"

namespace {

using namespace iw;
using enum TEditorUIMode;
using enum TInspectorModeAction;

// Feeds plain values to the inspector's rule functions and compares what comes back, so each rule
// is pinned by inputs and results. InspectorModeStep takes the mode left, the mode entered,
// whether the inspector is open and whether a mode closed it; it returns an action and the new
// value of that last mark. StoredInspectorClosed reads the same mark, which keeps a closing forced
// by a mode out of the stored state. The page test ties the page table to the actions
// CreateEditorActions makes. The last test sends a TEditorHostState through a TDictionary and
// back, the current state filling in what the dictionary lacks.
TEST(InspectorRules, TheModesCloseTheInspectorAndEditingReopensWhatTheyClosed) {
  struct TCase {
    const char* Name;
    TEditorUIMode From, To;
    // The state before the step. Closed with the mark set means a mode did it; closed without the
    // mark means the user did, and then no mode change reopens it.
    bool Open, ClosedByMode;
    TInspectorModeStep Expected;
  };
  const TCase Cases[] = {
      {"same mode", umNormal, umNormal, true, false, {imNone, false}},
      {"presentation closes an open one", umNormal, umPresentation, true, false, {imClose, true}},
      {"slide show closes an open one", umFullScreen, umSlideShow, true, false, {imClose, true}},
      {"a closed one stays closed", umNormal, umPresentation, false, false, {imNone, false}},
      {"back to normal reopens", umPresentation, umNormal, false, true, {imOpen, true}},
      {"full-screen editing reopens", umSlideShow, umFullScreen, false, true, {imOpen, true}},
      {"closed by the user stays closed", umPresentation, umNormal, false, false, {imNone, false}},
      {"the mark stays after reopening", umNormal, umFullScreen, true, true, {imNone, true}},
      // Closed by hand after the reopening: the next return to editing opens it again.
      {"closed by hand while the mark stays", umPresentation, umNormal, false, true, {imOpen, true}},
      {"full screen leaves it", umNormal, umFullScreen, true, false, {imNone, false}},
      // Presentation to slide show: the inspector is closed by a mode, not by the user.
      {"from one presentation mode to the other", umPresentation, umSlideShow, false, true, {imNone, true}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Compares the action and the mark together: reopening gives {imOpen, true}, so a step that
    // cleared the mark would fail here.
    EXPECT_EQ(InspectorModeStep(C.From, C.To, C.Open, C.ClosedByMode), C.Expected);
  }
  EXPECT_FALSE(StoredInspectorClosed(true, true)) << "an inspector a mode closed is stored open";
  EXPECT_TRUE(StoredInspectorClosed(true, false));
  EXPECT_FALSE(StoredInspectorClosed(false, false));
}

TEST(InspectorRules, AnInspectorOf60PixelsOrLessReopensAtTheDefaultWidth) {
  // 60 still falls back to the default and 61 is the first width kept.
  EXPECT_EQ(InspectorWidthOnShow(0, 220), 220);
  EXPECT_EQ(InspectorWidthOnShow(60, 220), 220);
  EXPECT_EQ(InspectorWidthOnShow(61, 220), 61);
  // The default is no minimum: 300 is kept although the default is 330.
  EXPECT_EQ(InspectorWidthOnShow(300, 330), 300);
  // The limit: the client less the shutter and 64 pixels (scaled), never below 0.
  EXPECT_EQ(InspectorWidthLimit(861, 8, 96), 789);
  // Only the 64 grows with the resolution: 64 * 144 / 96 = 96, and 861 - 12 - 96 = 753. The
  // shutter's 12 is taken as given.
  EXPECT_EQ(InspectorWidthLimit(861, 12, 144), 753);
  // 50 - 8 - 64 would be -22, which is raised to 0.
  EXPECT_EQ(InspectorWidthLimit(50, 8, 96), 0);
}

TEST(InspectorRules, TheOutlinePausesWhileItCannotBeSeen) {
  // The one combination that keeps the outline running; each call below changes a single argument,
  // so any one of them is enough to pause it.
  EXPECT_FALSE(OutlinerSuspended(false, 220, true));
  EXPECT_TRUE(OutlinerSuspended(true, 220, true));
  EXPECT_TRUE(OutlinerSuspended(false, 0, true));
  EXPECT_TRUE(OutlinerSuspended(false, 220, false));
}

TEST(InspectorRules, ThePagesAreOutlineNoteIconAndStyleSheetAndTheOtherShowActionsAreUnsupported) {
  // Fatal on a mismatch, because row 2 is indexed below.
  ASSERT_EQ(InspectorPageRows().size(), 4u);
  EXPECT_EQ(InspectorPageIndex("OutlinerTab"), 0);
  EXPECT_EQ(InspectorPageIndex("notetab"), 1) << "names compared ignoring case";
  EXPECT_EQ(InspectorPageIndex("IconPickerTab"), 2);
  EXPECT_FALSE(InspectorPageRows()[2].FocusesControl) << "the icon page leaves the keys with the map";
  EXPECT_EQ(InspectorPageIndex("StyleSelectorTab"), 3);
  // The whole name has to match; part of a page's name finds nothing and gives -1.
  EXPECT_EQ(InspectorPageIndex("StyleTab"), -1);
  EXPECT_EQ(InspectorPageIndex(""), -1);

  TActionList Editor, Window, Submenus, Unsupported;
  // The position in the braces decides which list receives which actions. All four have the same
  // type, so a swap would still compile.
  CreateEditorActions({Editor, Window, Submenus, Unsupported}, {});
  struct TCase {
    const char* Name;
    const char* Caption;
    TShortCut ShortCut;
    int Image;
  };
  const TCase Offered[] = {
      {"ShowOutlinerAction", "Outline", static_cast<TShortCut>(scCtrl | '1'), 111},
      {"ShowNoteAction", "Note", static_cast<TShortCut>(scCtrl | '2'), 36},
      {"ShowIconPickerAction", "Icon", static_cast<TShortCut>(scCtrl | '3'), 112},
      {"ShowStyleSelectorAction", "Style Sheet", static_cast<TShortCut>(scCtrl | '4'), 30},
      {"HideInspectorAction", "Hide Inspector", static_cast<TShortCut>(scCtrl | '0'), 43},
      {"FocusEditorAction", "Focus Editor", static_cast<TShortCut>(scCtrl | scShift | '0'), -1},
  };
  for (const TCase& C : Offered) {
    SCOPED_TRACE(C.Name);
    TAction* A = Window.FindAction(C.Name);
    ASSERT_NE(A, nullptr) << "window-level: its key works anywhere in the window";
    EXPECT_EQ(A->Caption(), C.Caption);
    // For the first row this is "@Outline|".
    EXPECT_EQ(A->Hint(), "@" + std::string(C.Caption) + "|");
    EXPECT_EQ(A->ShortCut(), C.ShortCut);
    EXPECT_EQ(A->ImageIndex(), C.Image);
    EXPECT_TRUE(A->Visible());
  }
  for (const char* Name : {"ShowStylePanelAction", "ShowSlidesAction"}) {
    SCOPED_TRACE(Name);
    // These actions exist, so a lookup by name succeeds, but they are hidden and have no key.
    TAction* A = Unsupported.FindAction(Name);
    ASSERT_NE(A, nullptr);
    EXPECT_FALSE(A->Visible());
    EXPECT_EQ(A->ShortCut(), scNone);
  }
}

TEST(InspectorRules, TheInspectorsStateIsStoredAndAStoredTabNamingNoPageIsKept) {
  TEditorHostState Current{.ZoomViewWidth = 100, .ZoomViewHeight = 80};
  Current.InspectorWidth = 220;
  Current.InspectorTab = DefaultInspectorTab;
  TDictionary Stored;
  // Starting from Current leaves the zoom view's size equal on both sides, so whole states can be
  // compared after the round trip.
  TEditorHostState Written = Current;
  Written.InspectorWidth = 180;
  Written.InspectorClosed = true;
  Written.InspectorTab = "NoteTab";
  WriteEditorHostState(Written, Stored);
  EXPECT_EQ(Stored.GetValue("InspectorWidth"), "180");
  EXPECT_EQ(Stored.GetValue("InspectorClosed"), "True");
  EXPECT_EQ(Stored.GetValue("InspectorTab"), "NoteTab");
  // The three inspector fields differ from Current, so a read that fell back to it, say to 220 for
  // 180, would fail.
  EXPECT_EQ(ReadEditorHostState(Stored, Current, 96), Written);

  // Without an active page the stored tab stays as it was.
  Written.InspectorTab.clear();
  // Written into the same dictionary on purpose: an empty one could not show that the earlier
  // "NoteTab" survives.
  WriteEditorHostState(Written, Stored);
  EXPECT_EQ(Stored.GetValue("InspectorTab"), "NoteTab");

  TDictionary Nothing;
  // The literal also pins the value of DefaultInspectorTab, which Current carries.
  EXPECT_EQ(ReadEditorHostState(Nothing, Current, 96).InspectorTab, "StyleSelectorTab");
  EXPECT_EQ(ReadEditorHostState(Nothing, Current, 96).InspectorWidth, 220);
}

}  // namespace
