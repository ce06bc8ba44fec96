// The in-place text editor without its window: what it shows for an element, the key rules, the
// rich content with its style commands, how it ends, how large it is and where it sits, and the
// frame drawn around it. The GTK widget shows the edit and hands every change back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/Float2D.h"
#include "foundation/RichEditContents.h"
#include "model/document/IWMindMaps.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Colors.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"

namespace iw {

class TCairoContext;

// How an in-place edit ended.
enum class TInplaceEditResult : uint8_t { ierCancel, ierCommit, ierForcedCommit };

// The frame around the edit: the topic's rounded shape, rounded on the right only (a topic drawn
// as a drop shape), or a plain rectangle (free texts).
enum class TInplaceFrameKind : uint8_t { fkRoundRect, fkHalfRoundRect, fkRect };

// Rich mode edits the formatting with the text; plain mode (where an input method composes the
// text) edits the plain text only.
enum class TInplaceEditMode : uint8_t { iemRich, iemPlain };

// What the in-place editor shows for one element.
struct TInplaceEditorElementData {
  TMindMapElement* Element = nullptr;
  // esEditingReplaceAll: the whole text starts selected, so typing replaces it.
  TEditState EditState = TEditState::esEditing;
  // The element was made for this edit (the undecided new topic or free text).
  bool IsNew = false;
  std::string FontName = "Arial";
  double FontSize = 10;
  TFontStyles FontStyles;
  std::string Text;
  TTextFormat TextFormat = tfPlain;
  TColor TextColor = 0;
  TColor FillColor = 0xFFFFFF;
  TStyleTextAlign Alignment = staAuto;
  TColor StrokeColor = 0;
  double BorderWidth = 1;
  TInplaceFrameKind FrameKind = TInplaceFrameKind::fkRoundRect;
  // The text's centre in map coordinates.
  TFloatPoint TextCentre;
};

// The margin between the edit and the outside of its frame, in pixels.
inline constexpr int InplaceFrameMargin = 16;

// Sizes of the edit's font, in pixels at the edit's size: the minimum width and height (one line
// of the font), the extra width (a "W") and the extra height (4 pixels at 96 dpi).
struct TInplaceEditorMetrics {
  double MinWidth = 0;
  double MinHeight = 0;
  double ExtraWidth = 0;
  double ExtraHeight = 4;
};

// The room the text has inside Bounds (the part of the control on the screen, client pixels).
TFloatPoint InplaceTextRoom(const TRect& Bounds, const TInplaceEditorMetrics& M, bool InputComposition) noexcept;

struct TInplaceEditorLayout {
  TPoint EditSize;  // the edit, placed at (InplaceFrameMargin, InplaceFrameMargin) in the frame
  TRect Frame;      // the frame in client pixels
};

// The edit's size for the measured text (laid out within InplaceTextRoom) and the frame's place,
// centred on the text's centre (client pixels) and kept inside Bounds.
TInplaceEditorLayout LayoutInplaceEditor(const TRect& Bounds, const TFloatPoint& TextCentre,
                                         const TFloatPoint& Measured, const TInplaceEditorMetrics& M,
                                         TInplaceEditMode Mode, bool InputComposition) noexcept;

// The edit's font size in points: the element's at the view's scale, fonts being handled at 96
// pixels per inch.
int InplaceEditTextSize(double FontSize, double Scale, double ScreenPpi) noexcept;

// Draws the frame onto a context of the frame's size: filled with the element's fill colour and
// outlined in its stroke colour, 8 pixels inside the edge.
void PaintInplaceEditorFrame(TCairoContext& C, int Width, int Height, const TInplaceEditorElementData& D, double Scale);

// The rules of the editor. The window shows the content while Editing and hands every change back
// (SetContent in rich mode, SetText in plain mode).
class TInplaceEditorCore {
 public:
  std::function<void(TInplaceEditResult Result, TTextFormat Format, const std::string& Text)> OnEditDone;
  // The window shows itself (Open) and hides (Close).
  std::function<void(TInplaceEditorCore& Sender)> OnOpen;
  std::function<void(TInplaceEditorCore& Sender)> OnClose;
  // The user applied a character format (a style or a script).
  std::function<void(TInplaceEditorCore& Sender)> OnFormatted;
  std::function<void(TInplaceEditorCore& Sender)> OnLineBreakHintChanged;

  // Rich mode unless the editor option InputComposition is on.
  void Open(const TInplaceEditorElementData& Data, double Scale);
  bool Editing() const noexcept { return FEditing; }
  const TInplaceEditorElementData& Data() const noexcept { return FData; }
  double Scale() const noexcept { return FScale; }
  TInplaceEditMode Mode() const noexcept { return FMode; }
  // The plain text being edited (in rich mode the content's text).
  const std::string& Text() const noexcept { return FMode == TInplaceEditMode::iemRich ? FContent.Text() : FText; }
  void SetText(std::string Text);
  const TRichEditContent& Content() const noexcept { return FContent; }
  void SetContent(TRichEditContent Content) { FContent = std::move(Content); }
  // The whole text starts selected (a new element: typing replaces it).
  bool SelectAllAtStart() const noexcept { return FSelectAll; }

  // Tab, Enter (without Ctrl, Shift or Alt) and Esc; true when the key was used.
  bool KeyDown(uint8_t Key, TShiftState Shift);
  // The style a key of the edit's menu toggles (Ctrl+B, Ctrl+I, Ctrl+U, Ctrl+T); 0 for other keys.
  static TFontStyles StyleOfKey(uint8_t Key, TShiftState Shift) noexcept;

  // ---- Formatting (rich mode). An empty range changes the format of what is typed there next.
  void ToggleStyle(int Start, int End, TFontStyles Style);
  void SetScript(int Start, int End, uint8_t OffsetKind);
  // The format of text typed at Position.
  TCharFormat InsertionFormatAt(int Position) const;
  // What is typed at Position takes Format (the format of a selection it replaces); any other
  // position forgets it.
  void SetInsertionFormat(int Position, TCharFormat Format) { FPending = TPendingFormat{Position, Format}; }
  // The caret went to Position: a format waiting for another position is forgotten.
  void CaretMoved(int Position) {
    if (FPending && FPending->Position != Position) FPending.reset();
  }

  // The line-break tip on the edit (editor option ShowLinefeedHint).
  bool LineBreakHint() const noexcept { return FLineBreakHint; }
  void SetLineBreakHint(bool Visible);
  static std::string LineBreakHintText();

  void EndEdit(TInplaceEditResult Result);
  void Cancel();
  void CommitIfOpen() {
    if (FEditing) EndEdit(TInplaceEditResult::ierForcedCommit);
  }

 private:
  struct TPendingFormat {
    int Position;
    TCharFormat Format;
  };
  void Formatted();
  TInplaceEditorElementData FData;
  TInplaceEditMode FMode = TInplaceEditMode::iemRich;
  double FScale = 1;
  std::string FText, FStartText;
  TRichEditContent FContent, FStartContent;
  std::optional<TPendingFormat> FPending;
  bool FEditing = false;
  bool FSelectAll = false;
  bool FLineBreakHint = true;
};

}  // namespace iw
