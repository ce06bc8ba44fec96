// The in-place editor without its window: how each key ends an edit, what the element's stored
// text becomes in rich and in plain mode, the formats chosen for typed text, the editor's size and
// place on the control, its font size and its frame.
#include "editor/InplaceEditors.h"

#include <gtest/gtest.h>

#include <random>

#include "editor/EditorOptions.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"

namespace iw {
namespace {

using enum TShiftStateItem;

// Holds what the edit-done callback last reported. Result starts as ierCancel, so an expected
// cancel proves nothing by itself; Count shows that the callback really ran, and how often.
struct TDone {
  int Count = 0;
  TInplaceEditResult Result = TInplaceEditResult::ierCancel;
  TTextFormat Format = tfMarkdown;
  std::string Text;
};

// Fixture around a core without a window. The constructor hooks OnEditDone, so each test opens an
// edit, sends keys or changes, and reads the outcome from Done.
class InplaceCore : public testing::Test {
 protected:
  InplaceCore() {
    Core.OnEditDone = [this](TInplaceEditResult R, TTextFormat F, const std::string& T) {
      ++Done.Count;
      Done.Result = R;
      Done.Format = F;
      Done.Text = T;
    };
  }
  // EditorOptions() is shared by the whole process, and PlainModeEditsTheFilteredText switches
  // InputComposition on. Resetting it here, even after a failed test, keeps the next test from
  // opening in plain mode.
  ~InplaceCore() override { EditorOptions().InputComposition = false; }
  // IsNew sets two fields that belong together: the flag itself and the edit state, where
  // esEditingReplaceAll selects the whole text at the start. A test that needs other element data,
  // such as font styles, fills its own record.
  void Open(const std::string& Text, TTextFormat Format, bool IsNew = false) {
    TInplaceEditorElementData D;
    D.Text = Text;
    D.TextFormat = Format;
    D.IsNew = IsNew;
    D.EditState = IsNew ? TEditState::esEditingReplaceAll : TEditState::esEditing;
    Core.Open(D, 1);
  }
  TInplaceEditorCore Core;
  TDone Done;
};

// The outcome depends on three things: whether the text changed, which key ended the edit and
// whether the element is new. With "A" replaced by "B", Tab reports ierCommit and Enter
// ierForcedCommit; with "A" untouched in an old element, both report ierCancel.
TEST_F(InplaceCore, KeysEndTheEditAsTheElementNeeds) {
  struct TCase {
    const char* Name;
    bool IsNew;
    // An empty string is not the same as nullptr: it calls SetText and empties the edit.
    const char* Typed;  // nullptr: untouched
    uint8_t Key;
    TShiftState Shift;
    TInplaceEditResult Expected;
  };
  const TCase Cases[] = {
      {"Tab after typing commits", false, "B", vkTab, {}, TInplaceEditResult::ierCommit},
      {"Enter after typing forces", false, "B", vkReturn, {}, TInplaceEditResult::ierForcedCommit},
      {"Esc cancels", false, "B", vkEscape, {}, TInplaceEditResult::ierCancel},
      // An untouched text records no step, not even by Enter.
      {"untouched Enter cancels", false, nullptr, vkReturn, {}, TInplaceEditResult::ierCancel},
      {"untouched Tab cancels", false, nullptr, vkTab, {}, TInplaceEditResult::ierCancel},
      // A new element keeps its default text by Enter.
      {"new element untouched Enter forces", true, nullptr, vkReturn, {}, TInplaceEditResult::ierForcedCommit},
      {"new element emptied Enter forces", true, "", vkReturn, {}, TInplaceEditResult::ierForcedCommit},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Core is reused for all rows, so Done must be cleared before each Open; otherwise Count would
    // add up over the rows and the check for exactly one callback would fail from the second row
    // on.
    Done = {};
    Open("A", tfPlain, C.IsNew);
    EXPECT_EQ(Core.SelectAllAtStart(), C.IsNew);
    if (C.Typed) Core.SetText(C.Typed);
    EXPECT_TRUE(Core.KeyDown(C.Key, C.Shift));
    EXPECT_FALSE(Core.Editing());
    EXPECT_EQ(Done.Count, 1);
    EXPECT_EQ(Done.Result, C.Expected);
  }
  // Enter with Shift or Ctrl is a new line, and nothing ends an edit twice.
  Open("A", tfPlain);
  // False leaves the key to the caller: the core has neither consumed it nor ended the edit, as
  // Editing() confirms below.
  EXPECT_FALSE(Core.KeyDown(vkReturn, {ssShift}));
  EXPECT_FALSE(Core.KeyDown(vkReturn, {ssCtrl}));
  EXPECT_TRUE(Core.Editing());
  Core.Cancel();
  // The first Cancel still had an edit to end and reported it. Clearing Done afterwards makes
  // Count cover only the two calls that arrive with no edit open.
  Done = {};
  Core.Cancel();
  Core.EndEdit(TInplaceEditResult::ierCommit);
  EXPECT_EQ(Done.Count, 0);
}

TEST_F(InplaceCore, RichModeStoresFormattedTextAsMarkup) {
  Open("x *y* z", tfMarkdown);
  EXPECT_EQ(Core.Mode(), TInplaceEditMode::iemRich);
  EXPECT_EQ(Core.Text(), "x y z");
  // Ranges are start and end offsets in the shown text, not in the markdown: in "x y z" the y is
  // character 2, so its range is 2 to 3.
  EXPECT_TRUE(Core.Content().RangeHasStyle(2, 3, TFontStyle::fsBold));
  // Opening and leaving does not rewrite a markdown text as markup.
  Core.KeyDown(vkTab, {});
  EXPECT_EQ(Done.Result, TInplaceEditResult::ierCancel);

  Open("x *y* z", tfMarkdown);
  // One change converts the whole text. The italic x is written between \/ marks, and the y that
  // was bold in markdown now gets \* marks, so the format has to change to tfRichText with it.
  Core.ToggleStyle(0, 1, TFontStyle::fsItalic);
  Core.KeyDown(vkReturn, {});
  EXPECT_EQ(Done.Result, TInplaceEditResult::ierForcedCommit);
  EXPECT_EQ(Done.Format, tfRichText);
  EXPECT_EQ(Done.Text, "\\/x\\/ \\*y\\* z");

  // Formatting removed again gives plain text.
  Open("\\*bold\\*", tfRichText);
  // The range covers all four characters and all are bold already, so toggling removes the style
  // instead of adding it.
  Core.ToggleStyle(0, 4, TFontStyle::fsBold);
  Core.KeyDown(vkTab, {});
  EXPECT_EQ(Done.Format, tfPlain);
  EXPECT_EQ(Done.Text, "bold");
}

TEST_F(InplaceCore, PlainModeEditsTheFilteredText) {
  // Must be set before Open, which picks the mode; with the option off the same text opens in rich
  // mode.
  EditorOptions().InputComposition = true;
  Open("x *y*\r\nz", tfMarkdown);
  EXPECT_EQ(Core.Mode(), TInplaceEditMode::iemPlain);
  // Filtering drops the markdown marks and turns CR LF into a single CR. The result differs from
  // the stored text, yet Enter below counts it as unchanged, so the comparison is with the
  // filtered text.
  EXPECT_EQ(Core.Text(), "x y\rz");
  Core.KeyDown(vkReturn, {});
  EXPECT_EQ(Done.Result, TInplaceEditResult::ierCancel) << "unchanged, even by Enter";
  Open("x *y*", tfMarkdown);
  Core.SetText("x y!");
  Core.ToggleStyle(0, 1, TFontStyle::fsBold);  // no formats in plain mode
  Core.KeyDown(vkTab, {});
  EXPECT_EQ(Done.Result, TInplaceEditResult::ierCommit);
  // The edited text is stored as plain, so the y loses the bold it had in markdown.
  EXPECT_EQ(Done.Format, tfPlain);
  EXPECT_EQ(Done.Text, "x y!");
}

TEST_F(InplaceCore, TypedTextTakesTheFormatChosenForIt) {
  int Formatted = 0;
  Core.OnFormatted = [&](TInplaceEditorCore&) { ++Formatted; };
  TInplaceEditorElementData D;
  D.Text = "ab";
  D.FontStyles = TFontStyle::fsUnderline;
  Core.Open(D, 1);
  // Offset 2 is the end of "ab". With nothing chosen yet, typed text takes the element's own
  // underline.
  EXPECT_EQ(Core.InsertionFormatAt(2), (TCharFormat{TFontStyle::fsUnderline, okNormal}));
  Core.ToggleStyle(2, 2, TFontStyle::fsBold);  // nothing selected: only what is typed there
  EXPECT_EQ(Formatted, 1);
  EXPECT_EQ(Core.InsertionFormatAt(2), (TCharFormat{TFontStyle::fsUnderline | TFontStyle::fsBold, okNormal}));
  EXPECT_FALSE(Core.Content().RangeHasStyle(0, 2, TFontStyle::fsBold));
  // Adds to the format already waiting at this offset: bold and underline stay, only the offset
  // kind changes.
  Core.SetScript(2, 2, okRaised);
  EXPECT_EQ(Core.InsertionFormatAt(2), (TCharFormat{TFontStyle::fsUnderline | TFontStyle::fsBold, okRaised}));
  Core.CaretMoved(2);
  EXPECT_EQ(Core.InsertionFormatAt(2).OffsetKind, okRaised) << "kept while the caret stays";
  // Moving the caret away drops the waiting format, so asking for offset 2 again gives the
  // element's own style.
  Core.CaretMoved(1);
  EXPECT_EQ(Core.InsertionFormatAt(2), (TCharFormat{TFontStyle::fsUnderline, okNormal}));
  // An emptied edit types in the element's own styles.
  Core.SetContent(TRichEditContent());
  EXPECT_EQ(Core.InsertionFormatAt(0), (TCharFormat{TFontStyle::fsUnderline, okNormal}));
}

TEST(InplaceEditorKeys, StyleKeysOfTheEditMenu) {
  EXPECT_EQ(TInplaceEditorCore::StyleOfKey('B', {ssCtrl}), TFontStyle::fsBold);
  EXPECT_EQ(TInplaceEditorCore::StyleOfKey('I', {ssCtrl}), TFontStyle::fsItalic);
  EXPECT_EQ(TInplaceEditorCore::StyleOfKey('U', {ssCtrl}), TFontStyle::fsUnderline);
  EXPECT_EQ(TInplaceEditorCore::StyleOfKey('T', {ssCtrl}), TFontStyle::fsStrikeOut);
  EXPECT_EQ(TInplaceEditorCore::StyleOfKey('B', {}), TFontStyles{});
  // The shift state must be exactly Ctrl; a further modifier makes it a different key.
  EXPECT_EQ(TInplaceEditorCore::StyleOfKey('B', {ssCtrl, ssShift}), TFontStyles{});
  EXPECT_EQ(TInplaceEditorCore::StyleOfKey('B', {ssCtrl, ssAlt}), TFontStyles{});
  EXPECT_EQ(TInplaceEditorCore::StyleOfKey('X', {ssCtrl}), TFontStyles{});
}

// The frame is the editor plus 16 pixels on each side, centred and then pushed into the bounds.
// Plain row: 50 + 12 = 62 wide, frame 94, left 400 - 47 = 353. Off the right and bottom: 800 - 94
// = 706 and 600 - 52 = 548.
TEST(InplaceEditorLayout, SizeGrowsWithTheTextAroundItsCentre) {
  const TRect Bounds = TRect::FromBounds(0, 0, 800, 600);
  const TInplaceEditorMetrics M{20, 20, 12, 4};
  struct TCase {
    const char* Name;
    TFloatPoint Centre, Measured;
    TInplaceEditMode Mode;
    bool Composition;
    TPoint EditSize;
    TPoint FrameOrigin;
  };
  const TCase Cases[] = {
      // Rich: (50 + 12) × 1.05 rounded up from .5, 20 + 4 high, 2 pixels lower.
      {"rich", {400, 300}, {50, 18}, TInplaceEditMode::iemRich, false, {65, 24}, {352, 274}},
      {"plain", {400, 300}, {50, 18}, TInplaceEditMode::iemPlain, false, {62, 20}, {353, 274}},
      {"minimum", {400, 300}, {0, 0}, TInplaceEditMode::iemPlain, false, {32, 20}, {368, 274}},
      {"input composition", {400, 300}, {50, 18}, TInplaceEditMode::iemPlain, true, {222, 64}, {273, 252}},
      {"off the right and bottom", {790, 590}, {50, 18}, TInplaceEditMode::iemPlain, false, {62, 20}, {706, 548}},
      {"off the left and top", {-90, -40}, {50, 18}, TInplaceEditMode::iemPlain, false, {62, 20}, {0, 0}},
      {"too large", {400, 300}, {5000, 5000}, TInplaceEditMode::iemRich, false, {768, 568}, {0, 0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TInplaceEditorLayout L = LayoutInplaceEditor(Bounds, C.Centre, C.Measured, M, C.Mode, C.Composition);
    EXPECT_EQ(L.EditSize, C.EditSize);
    EXPECT_EQ(L.Frame, TRect::FromBounds(C.FrameOrigin.X, C.FrameOrigin.Y, C.EditSize.X + 32, C.EditSize.Y + 32));
  }
  // Room left for the text: 800 - 32 - 12 = 756 wide and 600 - 32 - 4 = 564 high. Input
  // composition takes 160 more from the width, as in its row above (62 + 160 = 222), and nothing
  // from the height.
  EXPECT_EQ(InplaceTextRoom(Bounds, M, false), (TFloatPoint{756, 564}));
  EXPECT_EQ(InplaceTextRoom(Bounds, M, true), (TFloatPoint{596, 564}));
}

TEST(InplaceEditorLayout, NeverLeavesItsBounds) {
  // However long the text and wherever the element, the frame stays on the control's visible part.
  std::mt19937 Random(7);
  // The ranges reach far beyond the bounds on all sides, so both the shifting and the shrinking
  // are exercised.
  std::uniform_real_distribution<double> Coord(-2000, 3000), Size(0, 4000);
  const TInplaceEditorMetrics M{18, 18, 11, 4};
  // Bounds that do not start at zero: a layout that ignored their left and top would pass the
  // table above but fail here.
  const TRect Bounds{40, 25, 700, 500};
  for (int I = 0; I < 500; ++I) {
    // Mode alternates by 2 and composition by 3, so each of their four combinations comes up
    // within six runs, including rich with composition, which the table lacks.
    const auto Mode = I % 2 ? TInplaceEditMode::iemRich : TInplaceEditMode::iemPlain;
    const TInplaceEditorLayout L =
        LayoutInplaceEditor(Bounds, {Coord(Random), Coord(Random)}, {Size(Random), Size(Random)}, M, Mode, I % 3 == 0);
    ASSERT_GE(L.Frame.Left, Bounds.Left);
    ASSERT_GE(L.Frame.Top, Bounds.Top);
    ASSERT_LE(L.Frame.Right, Bounds.Right);
    ASSERT_LE(L.Frame.Bottom, Bounds.Bottom);
    ASSERT_GT(L.EditSize.X, 0);
    ASSERT_GT(L.EditSize.Y, 0);
  }
}

TEST(InplaceEditorLayout, TextSizeFollowsTheViewScale) {
  EXPECT_EQ(InplaceEditTextSize(10, 2, 96), 20);  // twice the element's size at scale 2
  EXPECT_EQ(InplaceEditTextSize(10, 1, 96), 10);
  // Size × scale × 96 / resolution: 10 × 1 × 96 / 120 = 8.
  EXPECT_EQ(InplaceEditTextSize(10, 1, 120), 8);    // fonts are handled at 96 pixels per inch
  EXPECT_EQ(InplaceEditTextSize(11, 1.5, 96), 16);  // 16.5 rounds to even
}

TEST(InplaceEditorFrame, FilledAndOutlinedInsideTheMargin) {
  // $AARRGGBB of a pixel of the frame picture.
  const auto Pixel = [](TImageSurface& S, int X, int Y) {
    // Cairo may hold back drawing; without the flush the memory could lack the last strokes.
    S.Flush();
    // The stride counts bytes, so the row is added before the cast; X then counts whole 32-bit
    // pixels.
    return reinterpret_cast<const uint32_t*>(S.GetData() + Y * S.GetStride())[X];
  };
  TInplaceEditorElementData D;
  // Element colours keep red in the lowest byte, while the picture's pixels have it above green
  // and blue, so this red reads back as 0xFFFF0000.
  D.FillColor = 0x0000FF;    // red
  D.StrokeColor = 0xFF0000;  // blue
  D.BorderWidth = 2;
  struct TCase {
    TInplaceFrameKind Kind;
    // 0 is the untouched transparent surface: a rounded corner passes inside this pixel. The
    // half-round frame is square on the left and rounded on the right, so its two values differ.
    uint32_t TopLeft, TopRight;  // just inside the corners of the path
  };
  const TCase Cases[] = {
      {TInplaceFrameKind::fkRect, 0xFF0000FF, 0xFF0000FF},
      {TInplaceFrameKind::fkHalfRoundRect, 0xFF0000FF, 0},
      {TInplaceFrameKind::fkRoundRect, 0, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Kind));
    D.FrameKind = C.Kind;
    // A fresh surface per kind, or the square corners of the first row would still show under the
    // rounded ones.
    TImageSurface S = TImageSurface::Create(CAIRO_FORMAT_ARGB32, 100, 60);
    {
      TCairoContext Ctx(S);
      PaintInplaceEditorFrame(Ctx, 100, 60, D, 2);
    }
    EXPECT_EQ(Pixel(S, 50, 30), 0xFFFF0000u) << "filled";
    EXPECT_EQ(Pixel(S, 50, 8), 0xFF0000FFu) << "outlined 8 pixels in";
    EXPECT_EQ(Pixel(S, 50, 4), 0u) << "nothing outside the path";
    EXPECT_EQ(Pixel(S, 8, 8), C.TopLeft);
    // 91 mirrors 8 on a picture 100 wide: 100 - 1 - 8.
    EXPECT_EQ(Pixel(S, 91, 8), C.TopRight);
  }
}

}  // namespace
}  // namespace iw
