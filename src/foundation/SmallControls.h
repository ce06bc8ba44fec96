// The rules of the small controls: the stock kinds of TKindButton, the picture choice and
// position of THVHintImage, THintPanel's border, TThemedPanel's gradient and TStatusBarEx's panel
// geometry. The GTK widgets in foundation/gui paint what these answer.
#pragma once

#include <string>
#include <vector>

#include "platform/Colors.h"
#include "platform/MsgDlgTypes.h"
#include "platform/Screen.h"

namespace iw {

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// What a push button of a stock kind shows and answers. The captions are English; forms translate
// them.
struct TKindButtonProps {
  std::string Caption;
  bool Default = false;
  bool Cancel = false;
  TModalResult ModalResult = mrNone;
  friend bool operator==(const TKindButtonProps&, const TKindButtonProps&) = default;
};

// Whether a control is being read from its form (a stored kind is then ignored).
enum class TComponentLoading { clReady, clLoading };

class TKindButtonState {
 public:
  TBitBtnKind Kind() const noexcept { return FKind; }
  // Nothing while loading or when unchanged; the custom kind keeps the current properties.
  void SetKind(TBitBtnKind Value, TComponentLoading Load = TComponentLoading::clReady);
  TKindButtonProps Props;

 private:
  TBitBtnKind FKind = TBitBtnKind::bkCustom;
};

inline constexpr int KindButtonWidth = 81;

// THVHintImage shows its hint after this many milliseconds of hovering.
inline constexpr int HintImageHintPause = 100;
// The side (16, 24 or 32) of the hint picture drawn at PixelsPerInch.
int HintImagePictureSize(int PixelsPerInch) noexcept;
// The hint image's left edge beside its reference label.
int HintImageLeft(int RefLeft, int RefWidth) noexcept;
// THintPanel's border width at PixelsPerInch.
int HintPanelBorderWidth(int PixelsPerInch) noexcept;

enum class TPanelTheme { ptToolbar, ptEmbedded, ptDockSite, ptGradient };
enum class TGradientDirection { gdHorizontal, gdVertical };
// The two colours of TThemedPanel's gradient, from the left (or top) to the right (or bottom);
// none when the panel draws no gradient (another theme, or GradientColor clNone).
struct TPanelGradient {
  bool Draw = false;
  TColor From = clNone;
  TColor To = clNone;
  TGradientDirection Direction = TGradientDirection::gdHorizontal;
};
TPanelGradient ThemedPanelGradient(TPanelTheme Theme, TColor GradientColor, TColor Color, TGradientDirection Direction);

// The panels of a status bar: each a width, laid out from the left over the bar's height.
class TStatusPanelLayout {
 public:
  std::vector<int> Widths{};
  int ClientWidth = 0;
  int ClientHeight = 0;
  int Count() const noexcept { return static_cast<int>(Widths.size()); }
  // The panel's rectangle; Index == Count (with a panel at least): the area right of the last
  // panel up to the client width; otherwise empty.
  TRect GetPanelRect(int Index) const;
  // The first panel containing P; -1 for none.
  int PanelAt(TPoint P) const;
};

}  // namespace iw
