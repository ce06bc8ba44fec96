// The display-free part of forms.
#include "platform/Forms.h"

#include <algorithm>

namespace iw {

TCustomForm::TCustomForm(std::string_view ClassName, TComponent* AOwner) : TComponent(AOwner), FClassName(ClassName) {}

void TCustomForm::SetSize(int Width, int Height) {
  // The top left corner is read back first because SetBounds takes all four values.
  const TRect R = BoundsRect();
  SetBounds(R.Left, R.Top, Width, Height);
}

bool TCustomForm::IsShortCut(TShortCut ShortCut) {
  // Calling an empty std::function would throw, so an unset handler answers false.
  return OnShortCut && OnShortCut(ShortCut);
}

TRect FitRectInto(const TRect& Rect, const TRect& Area) noexcept {
  const int W = std::min(Rect.Width(), Area.Width()), H = std::min(Rect.Height(), Area.Height());
  int L = Rect.Left, T = Rect.Top;
  // With Area 0 to 100, a Left of 90 and width 30 gives 70.
  if (L + W > Area.Right) L = Area.Right - W;
  if (T + H > Area.Bottom) T = Area.Bottom - H;
  L = std::max(L, Area.Left);
  T = std::max(T, Area.Top);
  return TRect::FromBounds(L, T, W, H);
}

}  // namespace iw
