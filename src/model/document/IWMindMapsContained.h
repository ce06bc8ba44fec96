// Elements contained in topics and relations: free pictures and free texts (labels), the word-wrap
// adapter of free texts and the geometry of a free text's call-out tail.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsWrap.h"
#include "model/pictures/MapPictures.h"
#include "platform/EnumSets.h"

namespace iw {

class TMindNodeStyleData;
class TShapedText;
class TMindMapText;

class TMindMapImage : public TContainedElement {
 public:
  TMindMapImage(TCompositeElement* Container, std::string_view ThumbnailKey, std::string_view ImageKey);

  TFloatRect Bounds() const override;
  TMindMapElementType GetElementType() const override { return etImage; }
  void CollectImageKeys(std::vector<std::string>& Keys) const override;
  void UpdateSize() override;

  const std::string& GetImageKey() const noexcept { return FImageKey; }
  const std::string& GetThumbnailKey() const noexcept { return FThumbnailKey; }
  // A new key or thumbnail key clears the link and loads the picture.
  void SetImageName(std::string_view ImageKey, std::string_view ThumbnailKey);
  // The thumbnail from the map's image cache, else the picture itself; none when neither exists.
  void LoadSurface();
  const TIconSurface& GetSurface() const noexcept { return FSurface; }
  void SetSurface(TIconSurface Surface);
  double GetScale() const noexcept { return FScale; }
  // Kept within 0.1 to 10; the resize handle's scale within 0.05 to 100.
  void SetScale(double Scale);
  void SetDragScale(double Scale);
  TImageClipShape GetClip() const noexcept { return FClip; }
  void SetClip(TImageClipShape Clip);
  double GetAngle() const noexcept { return FAngle; }
  void SetAngle(double Angle);
  bool IsPositionLocked() const noexcept { return FPositionLocked; }
  void SetPositionLocked(bool Value);
  const std::string& GetLink() const noexcept { return FLink; }
  // Trimmed, with "/" for "\"; no notification.
  void SetLink(std::string_view Link);
  const TImageSource* GetSource() const noexcept { return FSource.get(); }
  // Keeps a copy (nil allowed); no notification.
  void SetSource(const TImageSource* Source);
  // Width and height on the map.
  const TFloatPoint& GetShownSize() const noexcept { return FShownSize; }
  // Where the square of a circle or square clip is cut out of the scaled picture.
  const TFloatPoint& GetCropOffset() const noexcept { return FCropOffset; }
  // The dots per inch shown for the picture.
  int GetResolution() const;
  // A link is set, or a full-size picture exists behind the thumbnail.
  bool HasLinkTarget() const noexcept;
  bool IsLockedOrLarge() const noexcept;
  // Change 0: the picture was replaced, 1: it was removed from the store.
  void ImageStoreChanged(std::string_view Key, TImageStoreChange Change);

 private:
  void SetScaleWithin(double Scale, double Lo, double Hi);
  void NotifyContainer();

  double FAngle = 0;
  TFloatPoint FCropOffset;
  TImageClipShape FClip = TImageClipShape::icsNone;
  TFloatPoint FShownSize{32, 32};
  TIconSurface FSurface;
  std::string FImageKey;
  std::string FLink;
  bool FPositionLocked = false;
  std::unique_ptr<TImageSource> FSource;
  double FScale = 1.0;
  std::string FThumbnailKey;
};

// Invalidation flags of a free text; the sets named like the values combine.
enum class TTextFlag : uint8_t { tfTextChanged, tfStyleChanged };
using TTextFlags = TEnumSet<TTextFlag>;
inline constexpr TTextFlags tfTextChanged{TTextFlag::tfTextChanged};
inline constexpr TTextFlags tfStyleChanged{TTextFlag::tfStyleChanged};

class TMindMapText : public TContainedElement {
 public:
  explicit TMindMapText(TCompositeElement* Container);
  ~TMindMapText() override;

  TFloatRect Bounds() const override;
  TMindMapElementType GetElementType() const override { return etText; }
  bool IsEditing() const override { return EditState >= TEditState::esEditing; }
  void ApplyStyle(const TElementStyle& Style) override;
  void ClearStyleValues(const TElementStyleAttrs& Attrs) override;
  void ClearStyle() override;
  void SetColor(TColor Color) override;
  void UpdateSize() override;

  TEditState EditState = TEditState::esNotEdited;

  const std::string& GetText() const noexcept { return FText; }
  TTextFormat GetTextFormat() const noexcept { return FTextFormat; }
  const std::string& GetPlainText() const noexcept { return FPlainText; }
  // Line breaks normalised and trimmed; nothing when text and format are unchanged.
  void SetText(std::string_view Text, TTextFormat Format);
  void UpdatePlainText();
  bool IsNested() const noexcept { return FNested; }
  // Only texts inside a topic can be nested labels.
  void SetNested(bool Value);
  TTextStyle& GetStyle() const noexcept { return *FStyle; }
  void Invalidate(TTextFlags Flags);
  TTextFlags GetInvalidationFlags() const noexcept { return FInvalidFlags; }
  // Widened to Width (never below its natural width) and placed below Top of its topic.
  void PlaceAsNestedLabel(double Width, double Top);
  // Also sets the line size of the font used.
  TFloatPoint MeasureText(std::string_view Text);
  // Text on one line shaped once for wrapping, with MeasureText's widths; null when the fonts
  // cannot shape it.
  std::unique_ptr<TShapedText> ShapeText(std::string_view Text);
  // Natural width and height.
  TFloatPoint GetSize() const noexcept { return {FNaturalWidth, FSize.Y}; }
  const TFloatPoint& GetShownSize() const noexcept { return FSize; }
  const TFloatPoint& GetExtent() const noexcept { return FExtent; }
  const TFloatPoint& GetLineSize() const noexcept { return FLineSize; }
  double GetNaturalWidth() const noexcept { return FNaturalWidth; }
  // The text's extent centred on the anchor; a widened label's text keeps to its alignment side.
  TFloatRect GetTextRect() const;
  TStyleTextAlign GetEffectiveAlign() const;
  TColor GetFillColor() const;
  TColor GetTextColor() const;
  double GetFontSize() const;
  TFontStyles GetFontStyles() const;
  // Style takes the own values with the effective colours and font.
  std::unique_ptr<TTextStyle> GetEffectiveStyle() const;
  // Each colour that is not the default becomes an own value.
  void SetColors(TColor Fill, TColor Text);
  static bool IsDefaultColor(TColor Color) noexcept { return Color == clDefault; }

  // ---- Word wrap
  void ApplyDefaultWrap(TDefaultWrap When);
  bool IsWrappable() const;
  // Acts only while a word-wrap state exists.
  void SetWrapWidth(int Width);
  TTextWordWrapState& CreateWordWrapState();
  void FreeWordWrapState();
  bool HasWordWrapState() const noexcept { return FWordWrapState != nullptr; }
  TTextWordWrapState* GetWordWrapState() const noexcept { return FWordWrapState.get(); }
  int GetMaxWrapWidth() const;
  int GetMinWrapWidth() const;

 private:
  void StyleChanged();
  TMindNodeStyleData& MeasuringData() const;

  std::string FPlainText;
  TFloatPoint FLineSize;
  bool FNested = false;
  double FNaturalWidth = 0;
  TFloatPoint FSize;
  std::unique_ptr<TTextStyle> FStyle;
  std::string FText;
  TTextFormat FTextFormat = tfMarkdown;
  TFloatPoint FExtent;
  TTextFlags FInvalidFlags = tfTextChanged;
  bool FUpdating = false;
  std::unique_ptr<TTextWordWrapState> FWordWrapState;
};

// The tail of a free text's call-out bubble, for the painter.
struct TCalloutGeometry {
  // What the tail points at: the container's anchor, or for a nested label a point left of it.
  TFloatPoint Anchor;
  // The side of the bubble the tail leaves from: 0 top, 1 right, 2 bottom, 3 left.
  int Side = 0;
  // The middle of the tail's base on that side.
  TFloatPoint Base;
  // Half the base, pointing against the clockwise run of the outline.
  TFloatPoint HalfBase;
  // The end of the tail: the anchor when near, else 20 units toward it, or where the line toward
  // it reaches the container's box.
  TFloatPoint Tip;
};
// False when the text's style has no call-out or the anchor lies inside the text's bounds.
bool CalcCalloutGeometry(const TMindMapText& Text, TCalloutGeometry& Geometry);

}  // namespace iw
