// Image lists: numbered icons of one size for menus, toolbars, tabs and trees. An icon is a
// premultiplied ARGB raster (TRasterImage) of Width x Height logical pixels at DeviceScale device
// pixels per logical pixel, so a list for a doubled display holds rasters twice as large. Icons are
// drawn as they are, disabled or tinted; the styled rasters are computed here, display-free, with
// valid premultiplied values, and the GUI only paints them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/Colors.h"
#include "platform/Pictures.h"

namespace iw {

enum class TImageDrawStyle : uint8_t {
  idsNormal,
  // Grey by luminance at half the opacity: a command that cannot run now.
  idsDisabled,
  // Every pixel takes one colour at its own coverage: a silhouette of the icon's shape.
  idsTinted,
};

// The icon in a style (Tint is the colour of idsTinted, an RGB TColor). Every result pixel is a
// valid premultiplied value: no channel exceeds its alpha, and a transparent pixel stays 0.
TRasterImage StyledImage(const TRasterImage& Image, TImageDrawStyle Style, TColor Tint = clBlack);
// One pixel of a tinted icon: Tint's channels scaled by the pixel's alpha.
uint32_t TintPixel(uint32_t Pixel, TColor Tint) noexcept;

class TImageList {
 public:
  TImageList(int Width, int Height, int DeviceScale = 1);
  ~TImageList();
  TImageList(const TImageList&) = delete;
  TImageList& operator=(const TImageList&) = delete;

  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  int DeviceScale() const noexcept { return FScale; }
  // The size of the rasters in device pixels.
  int RasterWidth() const noexcept { return FWidth * FScale; }
  int RasterHeight() const noexcept { return FHeight * FScale; }
  int Count() const noexcept { return static_cast<int>(FImages.size()); }

  // Adds an icon; a raster of another size is stretched to the list's raster size. Returns its index.
  int Add(const TRasterImage& Image);
  // Adds an icon that Render makes (and Add's stretching fits) when it is first asked for, so that
  // a list of many icons costs only those that are shown. Returns its index.
  int AddDeferred(std::function<TRasterImage()> Render);
  // Makes the deferred icon at Index now, on a thread of the list's own: for the icons a window
  // shows in its first frame, which it builds before it draws them. Nothing for an icon made
  // already or a bad index. Its maker runs on that thread, so makers must share nothing with the
  // thread that uses the list (the program's icon sets read their documents from the resources
  // and render them). An icon asked for before its turn came is made by the asking thread, as if it
  // had not been asked ahead, and so is one whose maker failed there; a change of the icons drops
  // what was made ahead.
  void RenderAhead(int Index) const;
  // Replaces the icon at Index (stretched like Add); EOutOfRange for a bad index.
  void Replace(int Index, const TRasterImage& Image);
  void Delete(int Index);
  void Clear();
  // Empties the list and gives it a new size.
  void SetSize(int Width, int Height, int DeviceScale);
  // The size, scale and icons of Source (the list itself is left alone).
  void Assign(const TImageList& Source);
  // Passes every icon through Style except those Keep names: a made icon now, a deferred one when
  // it is made, so that restyling a list renders nothing ahead.
  void Restyle(const std::function<TRasterImage(const TRasterImage&)>& Style,
               const std::function<bool(int Index)>& Keep = nullptr);

  // EOutOfRange for a bad index.
  const TRasterImage& Get(int Index) const;
  // The icon in a style; computed once and kept until the icon changes.
  const TRasterImage& GetStyled(int Index, TImageDrawStyle Style, TColor Tint = clBlack) const;

  // Runs after every change of the icons or the size.
  std::function<void(TImageList& Sender)> OnChange;

 private:
  TRasterImage Fit(const TRasterImage& Image) const;
  void CheckIndex(int Index) const;
  void Changed();
  // The icon at a checked index, made first when it was added deferred.
  const TRasterImage& IconAt(int Index) const;
  struct TAhead;
  // The icon at Index made ahead, once its maker ended there; nothing when it was not made there.
  std::optional<TRasterImage> TakeAhead(int Index) const;
  void DropAhead() const;
  int FWidth, FHeight, FScale;
  mutable std::vector<TRasterImage> FImages;
  // Beside FImages: the maker of an icon not made yet, else empty.
  mutable std::vector<std::function<TRasterImage()>> FPending;
  mutable std::map<std::tuple<int, TImageDrawStyle, TColor>, TRasterImage> FStyled;
  mutable std::unique_ptr<TAhead> FAhead;
};

}  // namespace iw
