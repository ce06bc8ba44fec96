// The small pictures of style presets: a shape, a line or a sample letter in a preset's colours,
// drawn with cairo onto an image surface whose untouched pixels stay transparent.
#pragma once

#include "foundation/Float2D.h"
#include "foundation/ToolImages.h"

namespace iw {

class TCairoContext;
class TImageSurface;
class TImageList;
class TNodeGroupStyle;
class TNodeStyle;
class TRelationStyle;
class TTextStyle;

// Where a preview is drawn: the surface, sized by the caller, and the screen scale s (pixels per
// inch / 96) that line widths, radii and insets are multiplied by.
struct TPreviewTarget {
  const TImageSurface& Bitmap;
  double Scale = 1.0;
  // The tool icons of the screen's density, for the call-out marks of text previews; none draws no mark.
  const TImageList* ToolImages = nullptr;
};

// Every routine takes the preset's style and a style of the same class that supplies each value
// the preset does not assign (group borders use their own values only).
class TPresetPainter {
 public:
  TPresetPainter() = delete;

  static void PaintNodeStyle(const TPreviewTarget& Target, const TNodeStyle& Style, const TNodeStyle& DefaultStyle);
  static void PaintTextStyle(const TPreviewTarget& Target, const TTextStyle& Style, const TTextStyle& DefaultStyle);
  static void PaintRelationStyle(const TPreviewTarget& Target, const TRelationStyle& Style,
                                 const TRelationStyle& DefaultStyle);
  static void PaintNodeGroupStyle(const TPreviewTarget& Target, const TNodeGroupStyle& Style);

  // The outlines of the two branch-border shapes in S, as closed sub-paths.
  static void AddHullPath(TCairoContext& Context, const TFloatRect& S);
  static void AddRoundedHullPath(TCairoContext& Context, const TFloatRect& S);
};

// R shrunk by Dx on the left and right and by Dy on the top and bottom; each inset is limited to
// half of R's side, so the result never turns negative.
TFloatRect InsetPreviewRect(const TFloatRect& R, double Dx, double Dy) noexcept;

// The tool icon index of a call-out kind's mark.
inline constexpr int CalloutIconBase = ToolImageIndex(TToolImage::CalloutNone);

}  // namespace iw
