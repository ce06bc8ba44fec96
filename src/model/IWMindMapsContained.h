// Elements contained in topics and relations: free pictures and free texts (labels).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/IWMindMaps.h"
#include "model/MapPictures.h"

namespace iw {

class TMindNodeStyleData;

// A picture with its placement state. Most setters return early on an equal value, then store,
// recompute the size if it depends on the value, and notify the container. SetLink and SetSource
// only store.
class TMindMapImage : public TContainedElement {
 public:
  // Takes the thumbnail key first, the reverse of SetImageName. Both are string views, so the
  // compiler will not catch a swap.
  TMindMapImage(TCompositeElement* Container, std::string_view ThumbnailKey, std::string_view ImageKey);

  void GetBounds(TFloatRect& Rect) const override;
  TMindMapElementType GetElementType() const override { return etImage; }
  void CollectImageKeys(std::vector<std::string>& Keys) const override;
  void UpdateSize() override;

  const std::string& GetImageKey() const noexcept { return FImageKey; }
  const std::string& GetThumbnailKey() const noexcept { return FThumbnailKey; }
  // Looks up the surface at once through LoadSurface and clears the link if a key differs.
  void SetImageName(std::string_view ImageKey, std::string_view ThumbnailKey);
  void LoadSurface();
  const TIconSurface& GetSurface() const noexcept { return FSurface; }
  // Null is allowed and brings back the 32 x 32 placeholder.
  void SetSurface(TIconSurface Surface);
  double GetScale() const noexcept { return FScale; }
  void SetScale(double Scale);
  // Accepts 0.05 to 100, where SetScale stops at 0.1 and 10.
  void SetDragScale(double Scale);
  uint8_t GetClip() const noexcept { return FClip; }
  void SetClip(uint8_t Clip);
  double GetAngle() const noexcept { return FAngle; }
  void SetAngle(double Angle);
  bool IsPositionLocked() const noexcept { return FPositionLocked; }
  void SetPositionLocked(bool Value);
  const std::string& GetLink() const noexcept { return FLink; }
  void SetLink(std::string_view Link);
  const TImageSource* GetSource() const noexcept { return FSource.get(); }
  // Stores a copy, so the caller keeps its object; null removes the stored one.
  void SetSource(const TImageSource* Source);
  const TFloatPoint& GetShownSize() const noexcept { return FShownSize; }
  const TFloatPoint& GetCropOffset() const noexcept { return FCropOffset; }
  int GetResolution() const;
  // Change 0 reloads the full picture and 1 removes it; other values are ignored for that key.
  // Keys the element does not use have no effect.
  void ImageStoreChanged(std::string_view Key, int Change);

 private:
  void SetScaleWithin(double Scale, double Lo, double Hi);
  void NotifyContainer();

  double FAngle = 0;
  // Measured in shown units, not in picture pixels, and zero unless the clip kind crops.
  TFloatPoint FCropOffset;
  uint8_t FClip = 0;
  TFloatPoint FShownSize{32, 32};
  TIconSurface FSurface;
  std::string FImageKey;
  std::string FLink;
  bool FPositionLocked = false;
  std::unique_ptr<TImageSource> FSource;
  // May be raised by UpdateSize, so it can differ from the value last set.
  double FScale = 1.0;
  std::string FThumbnailKey;
};

// A free text measured lazily: setters and style edits only mark it invalid, and sizes are stale
// until UpdateSize has run. Plain text is the exception, as SetText refreshes it immediately.
class TMindMapText : public TContainedElement {
 public:
  explicit TMindMapText(TCompositeElement* Container);

  void GetBounds(TFloatRect& Rect) const override;
  TMindMapElementType GetElementType() const override { return etText; }
  bool IsEditing() const override { return EditState >= 2; }
  void ApplyStyle(const TElementStyle& Style) override;
  void ClearStyleValues(uint32_t Mask) override;
  void ClearStyle() override;
  void SetColor(TColor Color) override;
  void UpdateSize() override;

  uint8_t EditState = 0;

  const std::string& GetText() const noexcept { return FText; }
  TTextFormat GetTextFormat() const noexcept { return FTextFormat; }
  const std::string& GetPlainText() const noexcept { return FPlainText; }
  void SetText(std::string_view Text, TTextFormat Format);
  void UpdatePlainText();
  bool IsNested() const noexcept { return FNested; }
  // Has no effect unless the container is a topic.
  void SetNested(bool Value);
  TTextStyle& GetStyle() const noexcept { return *FStyle; }
  // Flags are bits that add up until UpdateSize clears them together.
  void Invalidate(uint8_t Flags);
  uint8_t GetInvalidationFlags() const noexcept { return FInvalidFlags; }
  // Width is a minimum and Top the upper edge of the label. Needs a current size, so UpdateSize
  // must come first.
  void PlaceAsNestedLabel(double Width, double Top);
  // Not const, since it also stores the line size that UpdateSize reads for minimum and padding.
  TFloatPoint MeasureText(std::string_view Text);
  // Natural width and height.
  TFloatPoint GetSize() const noexcept { return {FNaturalWidth, FSize.Y}; }
  const TFloatPoint& GetShownSize() const noexcept { return FSize; }
  const TFloatPoint& GetExtent() const noexcept { return FExtent; }
  const TFloatPoint& GetLineSize() const noexcept { return FLineSize; }
  double GetNaturalWidth() const noexcept { return FNaturalWidth; }
  TColor GetFillColor() const;
  TColor GetTextColor() const;
  void SetColors(TColor Fill, TColor Text);

 private:
  void StyleChanged();
  // Returns the style manager's shared text data, or its passive data filled with this text's font
  // if the style defines one.
  TMindNodeStyleData& MeasuringData() const;

  std::string FPlainText;
  TFloatPoint FLineSize;
  bool FNested = false;
  // Width from the last measurement, without the stretching that FSize.X may carry.
  double FNaturalWidth = 0;
  TFloatPoint FSize;
  std::unique_ptr<TTextStyle> FStyle;
  std::string FText;
  TTextFormat FTextFormat = tfMarkdown;
  TFloatPoint FExtent;
  // Starts invalid so that the first UpdateSize measures even if no text was ever set.
  uint8_t FInvalidFlags = 0x01;
  bool FUpdating = false;
};

}  // namespace iw
