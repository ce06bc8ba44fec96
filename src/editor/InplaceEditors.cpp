// The in-place editor's rules, size and frame.
#include "editor/InplaceEditors.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorOptions.h"
#include "foundation/CairoContext.h"
#include "foundation/Localization.h"
#include "model/basics/RichTextSpanParsers.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "render/MapPaintSelections.h"

namespace iw {

using enum TShiftStateItem;

namespace {

// Sizes and places the in-place text edit, paints its frame and runs one editing session from
// start to end. InplaceTextRoom gives the space to measure the text in, and LayoutInplaceEditor
// turns the measured size into the edit's size and the frame's position. Open fixes the mode and
// keeps a starting copy of the content; edits then change the current content, and EndEdit
// compares the two to see whether anything was touched. EndEdit and Cancel both clear FEditing
// first, then report through OnEditDone and last call OnClose.
bool AnyModifier(TShiftState Shift) {
  return Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt);
}

}  // namespace

// ---- Size and place

TFloatPoint InplaceTextRoom(const TRect& Bounds, const TInplaceEditorMetrics& M, bool InputComposition) noexcept {
  // Bounds 400 wide with an ExtraWidth of 12 leave 400 - 32 - 12 = 356; with input composition and
  // a MinHeight of 18, another 144 go, leaving 212.
  double W = Bounds.Width() - 2.0 * InplaceFrameMargin - M.ExtraWidth;
  const double H = Bounds.Height() - 2.0 * InplaceFrameMargin - M.ExtraHeight;
  if (InputComposition) W -= 8 * M.MinHeight;
  // Bounds smaller than the margins would give a negative room, so at least one pixel is kept for
  // the text layout.
  return {std::max(W, 1.0), std::max(H, 1.0)};
}

// In rich mode a measured width of 100 with an ExtraWidth of 12 becomes 112, then floor(117.6 +
// 0.5) = 118. ExtraHeight counts only with input composition.
TInplaceEditorLayout LayoutInplaceEditor(const TRect& Bounds, const TFloatPoint& TextCentre,
                                         const TFloatPoint& Measured, const TInplaceEditorMetrics& M,
                                         TInplaceEditMode Mode, bool InputComposition) noexcept {
  const bool Rich = Mode == TInplaceEditMode::iemRich;
  double W = std::max(Measured.X, M.MinWidth) + M.ExtraWidth;
  double H = std::max(Measured.Y, M.MinHeight);
  if (InputComposition) {
    // The same 8 line heights that InplaceTextRoom takes off, so a plain text filling that room
    // gets exactly the widest edit allowed. Change both together.
    W += 8 * M.MinHeight;
    H += 2 * M.MinHeight + M.ExtraHeight;
  }
  if (Rich) {
    H += 4;
    W = std::floor(W * 1.05 + 0.5);
  }
  // The frame has to fit as well: capping only the edit to the bounds would push the frame's
  // margin off the control, and a long text would grow the editor off the screen.
  const int MaxW = std::max(1, Bounds.Width() - 2 * InplaceFrameMargin);
  const int MaxH = std::max(1, Bounds.Height() - 2 * InplaceFrameMargin);
  TInplaceEditorLayout L;
  // std::clamp needs its lower limit not above the upper one, which the minimum of 1 in MaxW and
  // MaxH guarantees.
  L.EditSize = {std::clamp(Round(W), 1, MaxW), std::clamp(Round(H), 1, MaxH)};
  const int FW = L.EditSize.X + 2 * InplaceFrameMargin, FH = L.EditSize.Y + 2 * InplaceFrameMargin;
  int X = Round(TextCentre.X - FW / 2.0);
  // Half of the 4 pixels added to the height in rich mode, so the extra height extends downwards
  // and the top edge stays put.
  int Y = Round(TextCentre.Y - FH / 2.0) + (Rich ? 2 : 0);
  // Right and bottom edges first, so that the left and top edges win when the frame is too large.
  X = std::min(X, Bounds.Right - FW);
  Y = std::min(Y, Bounds.Bottom - FH);
  X = std::max(X, Bounds.Left);
  Y = std::max(Y, Bounds.Top);
  L.Frame = TRect::FromBounds(X, Y, FW, FH);
  return L;
}

int InplaceEditTextSize(double FontSize, double Scale, double ScreenPpi) noexcept {
  // A size of 12 at scale 2 on a 192 ppi screen gives 12 * 2 * 96 / 192 = 12. A ppi of zero or
  // less counts as 96.
  return Round(FontSize * Scale * 96.0 / (ScreenPpi > 0 ? ScreenPpi : 96.0));
}

void PaintInplaceEditorFrame(TCairoContext& C, int Width, int Height, const TInplaceEditorElementData& D,
                             double Scale) {
  const TFloatRect R{8, 8, Width - 16.0, Height - 16.0};
  // A frame 16 pixels wide or high, or smaller, has nothing left inside the inset and is not
  // drawn.
  if (R.Width <= 0 || R.Height <= 0) return;
  const double Radius = 7 * Scale;
  C.NewPath();
  switch (D.FrameKind) {
    case TInplaceFrameKind::fkRoundRect:
      AddRoundRectPath(C, R, Radius);
      break;
    case TInplaceFrameKind::fkHalfRoundRect:
      AddHalfRoundRectPath(C, R, Radius);
      break;
    case TInplaceFrameKind::fkRect:
      C.Rectangle(R.Left, R.Top, R.Width, R.Height);
      break;
  }
  C.SetSourceColor(ColorToArgb(D.FillColor));
  // The path must survive the fill because Stroke uses it again; stroking last keeps the inner
  // half of the outline visible.
  C.FillPreserve();
  C.SetSourceColor(ColorToArgb(D.StrokeColor));
  // The minimum applies before scaling: a border of 0 at scale 2 is drawn 2 wide.
  C.SetLineWidth(std::max(D.BorderWidth, 1.0) * Scale);
  C.Stroke();
}

// ---- The rules

void TInplaceEditorCore::Open(const TInplaceEditorElementData& Data, double Scale) {
  FData = Data;
  FScale = Scale;
  // The option is read once per edit, so changing it while an edit is open does not switch the
  // mode.
  FMode = EditorOptions().InputComposition ? TInplaceEditMode::iemPlain : TInplaceEditMode::iemRich;
  // A format left waiting by the previous edit must not apply to this one.
  FPending.reset();
  // Stored texts may hold any line break; the edit shows and returns CR only, so that an untouched
  // text compares equal.
  const std::string Text = NormalizeLineBreaks(Data.Text);
  if (FMode == TInplaceEditMode::iemRich) {
    switch (Data.TextFormat) {
      case tfMarkdown:
        FContent = TMarkdownSpanParser::ConvertToRichEdit(Text, Data.FontStyles);
        break;
      case tfRichText:
        FContent = TRichTextSpanParser::ConvertToRichEdit(Text, Data.FontStyles);
        break;
      case tfPlain:
        FContent = TRichEditContent(Text, TCharFormat{Data.FontStyles, okNormal});
        break;
    }
    // The copy is taken after the conversion, so differences made by the conversion itself do not
    // count as an edit.
    FStartContent = FContent;
    FText = FStartText = FContent.Text();
  } else {
    FText = FStartText = SanitizeUtf8(FilterMarkupText(Data.TextFormat, Text));
    FContent = FStartContent = TRichEditContent(FText, TCharFormat{});
  }
  // The local Text hides the method of that name, hence this->.
  FSelectAll = Data.EditState == TEditState::esEditingReplaceAll && !this->Text().empty();
  // Set before OnOpen, so that the handler already finds the editor editing.
  FEditing = true;
  if (OnOpen) OnOpen(*this);
}

void TInplaceEditorCore::SetText(std::string Text) {
  FText = std::move(Text);
  // In rich mode the whole content takes one format, worked out from the old content or the
  // pending format at position 0 before it is replaced.
  if (FMode == TInplaceEditMode::iemRich) FContent = TRichEditContent(FText, InsertionFormatAt(0));
}

// False leaves the key to the caller, which is how Enter with a modifier can still insert a line.
bool TInplaceEditorCore::KeyDown(uint8_t Key, TShiftState Shift) {
  if (!FEditing) return false;
  switch (Key) {
    case vkTab:
      EndEdit(TInplaceEditResult::ierCommit);
      return true;
    case vkReturn:
      if (AnyModifier(Shift)) return false;  // a new line
      EndEdit(TInplaceEditResult::ierForcedCommit);
      return true;
    case vkEscape:
      Cancel();
      return true;
    default:
      return false;
  }
}

TFontStyles TInplaceEditorCore::StyleOfKey(uint8_t Key, TShiftState Shift) noexcept {
  // Ctrl has to be the only modifier: Ctrl+Shift+B yields no style.
  if (!Shift.Contains(ssCtrl) || Shift.Contains(ssShift) || Shift.Contains(ssAlt)) return {};
  switch (Key) {
    case 'B':
      return TFontStyle::fsBold;
    case 'I':
      return TFontStyle::fsItalic;
    case 'U':
      return TFontStyle::fsUnderline;
    case 'T':
      return TFontStyle::fsStrikeOut;
    default:
      return {};
  }
}

TCharFormat TInplaceEditorCore::InsertionFormatAt(int Position) const {
  // A pending format wins only at its exact position; elsewhere the format comes from the content.
  if (FPending && FPending->Position == Position) return FPending->Format;
  return InsertionFormat(FContent, Position, {FData.FontStyles, okNormal});
}

void TInplaceEditorCore::ToggleStyle(int Start, int End, TFontStyles Style) {
  if (!FEditing || FMode != TInplaceEditMode::iemRich) return;
  if (Start == End) {
    TCharFormat F = InsertionFormatAt(Start);
    // Toggling twice at the same caret position restores the earlier style, since the second call
    // starts from the pending format.
    F.Styles ^= Style;
    SetInsertionFormat(Start, F);
  } else {
    // A selection made backwards, such as 7 to 3, is passed on as 3 to 7.
    FContent.ToggleStyle(std::min(Start, End), std::max(Start, End), Style);
  }
  Formatted();
}

void TInplaceEditorCore::SetScript(int Start, int End, uint8_t OffsetKind) {
  if (!FEditing || FMode != TInplaceEditMode::iemRich) return;
  if (Start == End) {
    TCharFormat F = InsertionFormatAt(Start);
    // Assigned rather than toggled: repeating the call at a caret changes nothing more.
    F.OffsetKind = OffsetKind;
    SetInsertionFormat(Start, F);
  } else {
    FContent.SetScript(std::min(Start, End), std::max(Start, End), OffsetKind);
  }
  Formatted();
}

void TInplaceEditorCore::Formatted() {
  if (OnFormatted) OnFormatted(*this);
}

void TInplaceEditorCore::SetLineBreakHint(bool Visible) {
  if (FLineBreakHint == Visible) return;
  FLineBreakHint = Visible;
  if (OnLineBreakHintChanged) OnLineBreakHintChanged(*this);
}

std::string TInplaceEditorCore::LineBreakHintText() {
  return MakeTitledHint(
      Translate("tip_hint_title", "Tip"),
      Translate("windows_inplace_editor_line_break_hint", "Press Ctrl+Enter\\nto add multiple lines of text"));
}

void TInplaceEditorCore::EndEdit(TInplaceEditResult Result) {
  if (!FEditing) return;
  // Cleared before the callbacks, so a handler that ends or cancels the edit again, for instance
  // through CommitIfOpen, returns at once.
  FEditing = false;
  std::string Text;
  TTextFormat Format = tfPlain;
  bool Unchanged = false;
  if (FMode == TInplaceEditMode::iemRich) {
    TRichEditMarkup M = TRichTextSpanParser::ConvertFromRichEdit(FContent, FData.FontStyles);
    Text = std::move(M.Text);
    Format = M.IsPlain ? tfPlain : tfRichText;
    Unchanged = FContent == FStartContent;
  } else {
    Text = FText;
    Unchanged = FText == FStartText;
  }
  // An existing element whose text was not touched records nothing, however the edit ended (so a
  // markdown text is not rewritten as markup just for being opened); a new element is kept by
  // Enter whatever its text.
  if (!FData.IsNew && Unchanged && !this->Text().empty()) Result = TInplaceEditResult::ierCancel;
  // An untouched existing text that is empty keeps the result it was ended with. The text is
  // passed on even when the result is a cancel.
  if (OnEditDone) OnEditDone(Result, Format, Text);
  if (OnClose) OnClose(*this);
}

void TInplaceEditorCore::Cancel() {
  if (!FEditing) return;
  FEditing = false;
  // Nothing is converted to markup here; the handler gets the plain text of the edit.
  if (OnEditDone) OnEditDone(TInplaceEditResult::ierCancel, tfMarkdown, Text());
  if (OnClose) OnClose(*this);
}

}  // namespace iw
