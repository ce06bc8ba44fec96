// Free pictures and free texts contained in topics and relations.
#include "model/IWMindMapsContained.h"

#include <algorithm>
#include <cmath>

#include "foundation/HVStrUtils.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWStyleManager.h"
#include "model/MindNodeStyleData.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {
// Factor from picture size to shown size at scale 1: a picture 150 wide is shown 80 wide.
constexpr double ImageUnit = 0.5333333333333333;
// However the smaller side of a picture is raised, its larger side does not grow past this.
constexpr double MaxRaisedSide = 2000;
}  // namespace

// ---- TMindMapImage

TMindMapImage::TMindMapImage(TCompositeElement* Container, std::string_view ThumbnailKey, std::string_view ImageKey)
    : TContainedElement(Container) {
  // SetImageName returns early for two empty keys, and SetSurface does when no picture is found,
  // so this call is what reports the placeholder size to the map in those cases.
  UpdateSize();
  SetImageName(ImageKey, ThumbnailKey);
}

// Position is the centre of the picture, while the rectangle wants the left and top edge followed
// by width and height. The angle does not enter.
void TMindMapImage::GetBounds(TFloatRect& Rect) const {
  const TFloatPoint P = Position();
  Rect = {P.X - FShownSize.X / 2, P.Y - FShownSize.Y / 2, FShownSize.X, FShownSize.Y};
}

void TMindMapImage::CollectImageKeys(std::vector<std::string>& Keys) const {
  Keys.push_back(FImageKey);
  if (!FThumbnailKey.empty()) Keys.push_back(FThumbnailKey);
}

void TMindMapImage::NotifyContainer() {
  if (GetContainer()) GetContainer()->ElementChanged(this);
}

// A new picture drops the old link, so SetLink has to come after this call. Passing the same two
// keys again keeps the link.
void TMindMapImage::SetImageName(std::string_view ImageKey, std::string_view ThumbnailKey) {
  if (ImageKey == FImageKey && ThumbnailKey == FThumbnailKey) return;
  FImageKey = ImageKey;
  FThumbnailKey = ThumbnailKey;
  FLink.clear();
  LoadSurface();
}

// The thumbnail wins over the full picture, which is looked up only if the thumbnail key is empty
// or yields nothing. Without a map or cache the surface becomes null and the placeholder size
// applies.
void TMindMapImage::LoadSurface() {
  TNamedPngSurfaceCache* Cache = FMap ? FMap->GetImageCache() : nullptr;
  TIconSurface Surface;
  if (Cache && !FThumbnailKey.empty()) Surface = Cache->GetSurface(FThumbnailKey);
  if (Cache && !Surface) Surface = Cache->GetSurface(FImageKey);
  SetSurface(std::move(Surface));
}

void TMindMapImage::SetSurface(TIconSurface Surface) {
  if (Surface == FSurface) return;
  FSurface = std::move(Surface);
  UpdateSize();
  NotifyContainer();
}

void TMindMapImage::SetScaleWithin(double Scale, double Lo, double Hi) {
  if (Scale == FScale) return;
  // The NaN test comes first because clamp would pass NaN through, and from there it would spread
  // into the shown size.
  FScale = std::isnan(Scale) ? 1.0 : std::clamp(Scale, Lo, Hi);
  UpdateSize();
  NotifyContainer();
}

void TMindMapImage::SetScale(double Scale) {
  SetScaleWithin(Scale, 0.1, 10);
}
void TMindMapImage::SetDragScale(double Scale) {
  SetScaleWithin(Scale, 0.05, 100);
}

void TMindMapImage::SetClip(uint8_t Clip) {
  if (Clip == FClip) return;
  FClip = Clip;
  UpdateSize();
  NotifyContainer();
}

void TMindMapImage::SetAngle(double Angle) {
  if (Angle == FAngle) return;
  FAngle = Angle;
  NotifyContainer();
}

void TMindMapImage::SetPositionLocked(bool Value) {
  if (Value == FPositionLocked) return;
  FPositionLocked = Value;
  NotifyContainer();
}

void TMindMapImage::SetLink(std::string_view Link) {
  FLink = ReplaceChar(Trim(Link), '\\', '/');
}

void TMindMapImage::SetSource(const TImageSource* Source) {
  FSource = Source ? std::make_unique<TImageSource>(*Source) : nullptr;
}

int TMindMapImage::GetResolution() const {
  // Shown larger means fewer dots per inch: scale 1 gives 300, scale 2 gives 150, scale 0.5 gives
  // 600. The lower bound keeps the divisor away from zero.
  return Round(300 / std::max(FScale, 0.01));
}

// Derives shown size and crop offset from surface, scale and clip, so a change to one of these
// must be followed by this call. The map is told at the end even if the size came out the same.
void TMindMapImage::UpdateSize() {
  if (!FSurface) {
    FShownSize = {32, 32};
    FCropOffset = {0, 0};
  } else {
    const double W = FSurface->GetWidth(), H = FSurface->GetHeight();
    double F = FScale * ImageUnit;
    const double MinSide = std::min(W, H), MaxSide = std::max(W, H);
    // The smaller side is raised to 24: a 100 x 30 picture at scale 1 would be 16 high, so F
    // becomes 24 / 30 = 0.8 and the result is 80 x 24. A 1000 x 2 picture would need F = 12 but is
    // held at 2000 / 1000 = 2. The inner max keeps this cap from shrinking a picture below its
    // requested scale.
    if (F * MinSide < 24) {
      double Raised = 24 / std::max(MinSide, 1.0);
      // A sliver of a picture must not become a huge one.
      if (MaxSide > 0) Raised = std::min(Raised, std::max(F, MaxRaisedSide / MaxSide));
      F = Raised;
      // The raised factor is written back, so GetScale reports what is really shown, 1.5 for the
      // 100 x 30 picture. For tiny pictures this can exceed the limit of SetScale.
      FScale = F / ImageUnit;
    }
    FShownSize = {W * F, H * F};
    // These clip kinds cut a centred square out of the scaled picture: 80 x 24 becomes 24 x 24
    // with a crop offset of 28 and 0.
    if (FClip == 1 || FClip == 3) {
      const double Side = std::min(FShownSize.X, FShownSize.Y);
      FCropOffset = {(FShownSize.X - Side) / 2, (FShownSize.Y - Side) / 2};
      FShownSize = {Side, Side};
    } else {
      FCropOffset = {0, 0};
    }
  }
  if (FMap) FMap->ElementSizeChanged(this);
}

void TMindMapImage::ImageStoreChanged(std::string_view Key, int Change) {
  if (Key == FImageKey) {
    if (Change == 0)
      LoadSurface();
    else if (Change == 1)
      SetSurface(nullptr);
  } else if (!FThumbnailKey.empty() && Key == FThumbnailKey) {
    // Whatever happened to the thumbnail, a reload is right: LoadSurface falls back to the full
    // picture if the thumbnail is gone.
    LoadSurface();
  }
}

// ---- TMindMapText

TMindMapText::TMindMapText(TCompositeElement* Container)
    : TContainedElement(Container),
      FStyle(std::make_unique<TTextStyle>(FMap ? &FMap->GetMapStyle().GetTextStyle() : nullptr)) {
  // The handler captures this, which is sound because the text owns the style. Style edits thereby
  // mark the text for measuring.
  FStyle->OnChange = [this](TElementStyle&) { StyleChanged(); };
}

void TMindMapText::GetBounds(TFloatRect& Rect) const {
  const TFloatPoint P = Position();
  Rect = {P.X - FSize.X / 2, P.Y - FSize.Y / 2, FSize.X, FSize.Y};
}

void TMindMapText::SetText(std::string_view Text, TTextFormat Format) {
  std::string Normalized = Trim(NormalizeLineBreaks(Text));
  // The comparison uses the normalized text, so added outer blanks count as no change, while a new
  // format alone does.
  if (Normalized == FText && Format == FTextFormat) return;
  FText = std::move(Normalized);
  FTextFormat = Format;
  UpdatePlainText();
  Invalidate(0x01);
  if (FMap) FMap->SearchContentChanged();
}

void TMindMapText::UpdatePlainText() {
  FPlainText = FilterMarkupText(FTextFormat, FText);
}

void TMindMapText::SetNested(bool Value) {
  if (Value == FNested || !AsMindMapNode(GetContainer())) return;
  FNested = Value;
  // PlaceAsNestedLabel may have widened the label, so leaving the nested state requests a
  // measurement that restores the natural width.
  if (!Value) Invalidate(0x02);
  if (GetContainer()) GetContainer()->ElementChanged(this);
}

void TMindMapText::Invalidate(uint8_t Flags) {
  if ((FInvalidFlags & Flags) == Flags) return;
  const bool WasClean = FInvalidFlags == 0;
  FInvalidFlags |= Flags;
  // The container hears only of the step from clean to invalid. Further flags before the next
  // UpdateSize stay silent, as do those raised while it runs.
  if (WasClean && !FUpdating && GetContainer()) GetContainer()->ElementChanged(this);
}

void TMindMapText::StyleChanged() {
  Invalidate(0x02);
}

void TMindMapText::PlaceAsNestedLabel(double Width, double Top) {
  // Only the shown width is stretched: a natural width of 60 becomes 100 for Width 100 but stays
  // 60 for Width 40. FNaturalWidth is left alone so that a later call can narrow the label again.
  FSize.X = std::max(Width, FNaturalWidth);
  SetRelativePosition({0, Top + FSize.Y / 2});
}

TMindNodeStyleData& TMindMapText::MeasuringData() const {
  TMindNodeStyleData& Text = StyleManager().GetTextData();
  if (!FStyle->IsFontDefined()) return Text;
  return StyleManager().GetPassiveData2().AssignWithStyles(Text, FStyle->GetFontStyles(), FStyle->GetFontSize());
}

TFloatPoint TMindMapText::MeasureText(std::string_view Text) {
  TMindNodeStyleData& Data = MeasuringData();
  TFloatPoint Size = Data.MeasureText(Text);
  FLineSize = Data.GetLineSize();
  // Slanted letters lean past the measured width, so a sixth of the line height is added, 3 for a
  // line height of 18.
  if (Data.GetFontStyles() & fsItalic) Size.X += FLineSize.Y / 6;
  return Size;
}

void TMindMapText::UpdateSize() {
  if (FInvalidFlags == 0 || FUpdating) return;
  // Set before the notifications below, so that a call coming back from them neither measures
  // again nor notifies the container again.
  FUpdating = true;
  UpdatePlainText();
  FExtent = MeasureText(FPlainText);
  // Empty text still takes up one line.
  FExtent.X = std::max(FExtent.X, FLineSize.X);
  FExtent.Y = std::max(FExtent.Y, FLineSize.Y);
  // Padding plus a minimum of 24: an extent of 50 x 18 with line height 18 gives 60.5 x 24.
  FSize = {std::max(FExtent.X + 6 + FLineSize.Y / 4, 24.0), std::max(FExtent.Y + 6, 24.0)};
  FNaturalWidth = FSize.X;
  if (FNested && GetContainer()) GetContainer()->ElementChanged(this);
  if (FMap) FMap->ElementSizeChanged(this);
  FInvalidFlags = 0;
  FUpdating = false;
}

TColor TMindMapText::GetFillColor() const {
  const TColor C = FStyle->GetFillColor();
  return C == clDefault ? clNone : C;
}

TColor TMindMapText::GetTextColor() const {
  const TColor C = FStyle->GetTextColor();
  if (C != clDefault) return C;
  TStyleSheet* Sheet = FMap ? FMap->GetStyleSheet() : nullptr;
  // Without a style sheet or colour scheme the result is still clDefault, so callers must be
  // prepared for it.
  return Sheet && Sheet->GetColorScheme() ? Sheet->GetColorScheme()->TextColor : C;
}

void TMindMapText::SetColor(TColor Color) {
  TStyleUpdate Update(*FStyle);
  FStyle->SetAssigned(tsaFillColor, true);
  FStyle->SetFillColor(Color);
}

void TMindMapText::SetColors(TColor Fill, TColor Text) {
  TStyleUpdate Update(*FStyle);
  // In this method clDefault means leave the colour as it is, whereas SetColor assigns whatever it
  // is given.
  if (Fill != clDefault) {
    FStyle->SetAssigned(tsaFillColor, true);
    FStyle->SetFillColor(Fill);
  }
  if (Text != clDefault) {
    FStyle->SetAssigned(tsaTextColor, true);
    FStyle->SetTextColor(Text);
  }
}

void TMindMapText::ApplyStyle(const TElementStyle& Style) {
  // Styles of another kind are silently ignored.
  if (const auto* Source = dynamic_cast<const TTextStyle*>(&Style)) FStyle->Merge(*Source);
}

void TMindMapText::ClearStyleValues(uint32_t Mask) {
  FStyle->SetAssigned(Mask, false);
}

void TMindMapText::ClearStyle() {
  FStyle->SetAssignedFlags(0);
}

}  // namespace iw
