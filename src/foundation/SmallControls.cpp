// The small controls' rules.
#include "foundation/SmallControls.h"

#include "platform/SysUtils.h"

namespace iw {

namespace {

// Answers the small controls' questions about properties, sizes, colours and places from plain
// values. SetKind looks a kind up in KindTable and overwrites Props, which callers can also edit
// directly. The free functions compute from their arguments alone, and TStatusPanelLayout from its
// public widths and client size, with PanelAt built on GetPanelRect.
struct TKindRow {
  TBitBtnKind Kind;
  const char* Caption;
  TModalResult Result;
};

// bkCustom has no row, since SetKind returns before the lookup; another kind without a row would
// keep the previous caption and result.
constexpr TKindRow KindTable[] = {
    {TBitBtnKind::bkOK, "OK", mrOk},
    {TBitBtnKind::bkCancel, "Cancel", mrCancel},
    {TBitBtnKind::bkHelp, "Help", mrNone},
    {TBitBtnKind::bkYes, "Yes", mrYes},
    {TBitBtnKind::bkNo, "No", mrNo},
    {TBitBtnKind::bkClose, "Close", mrNone},
    {TBitBtnKind::bkAbort, "Abort", mrAbort},
    {TBitBtnKind::bkRetry, "Retry", mrRetry},
    {TBitBtnKind::bkIgnore, "Ignore", mrIgnore},
    {TBitBtnKind::bkAll, "All", mrAll},
};

}  // namespace

void TKindButtonState::SetKind(TBitBtnKind Value, TComponentLoading Load) {
  if (Load == TComponentLoading::clLoading || Value == FKind) return;
  FKind = Value;
  if (Value == TBitBtnKind::bkCustom) return;
  Props.Default = Value == TBitBtnKind::bkOK || Value == TBitBtnKind::bkYes;
  Props.Cancel = Value == TBitBtnKind::bkCancel || Value == TBitBtnKind::bkNo;
  for (const TKindRow& Row : KindTable)
    if (Row.Kind == Value) {
      Props.Caption = Row.Caption;
      Props.ModalResult = Row.Result;
    }
}

int HintImagePictureSize(int PixelsPerInch) noexcept {
  const int S = Round(PixelsPerInch * 16 / 96.0);
  // Goes down to the nearest size there is: 120 dpi gives 20 and so 16, 144 dpi gives 24.
  if (S < 24) return 16;
  if (S < 32) return 24;
  return 32;
}

int HintImageLeft(int RefLeft, int RefWidth) noexcept {
  return RefLeft + RefWidth + 8;
}

int HintPanelBorderWidth(int PixelsPerInch) noexcept {
  return Round(PixelsPerInch * 2 / 96.0);
}

TPanelGradient ThemedPanelGradient(TPanelTheme Theme, TColor GradientColor, TColor Color,
                                   TGradientDirection Direction) {
  if (Theme != TPanelTheme::ptGradient || GradientColor == clNone) return {};
  return {.Draw = true, .From = GradientColor, .To = Color, .Direction = Direction};
}

TRect TStatusPanelLayout::GetPanelRect(int Index) const {
  const int N = Count();
  if (Index < 0 || Index > N || (Index == N && N == 0)) return {};
  int Left = 0;
  for (int I = 0; I < Index; ++I) Left += Widths[size_t(I)];
  // With widths 50 and 60 and a client width of 200, Index 2 spans 110 to 200.
  if (Index == N) return Left < ClientWidth ? TRect{Left, 0, ClientWidth, ClientHeight} : TRect{};
  return {Left, 0, Left + Widths[size_t(Index)], ClientHeight};
}

int TStatusPanelLayout::PanelAt(TPoint P) const {
  // The area right of the last panel is not tried, so a point there gives -1.
  for (int I = 0; I < Count(); ++I)
    if (GetPanelRect(I).Contains(P)) return I;
  return -1;
}

}  // namespace iw
