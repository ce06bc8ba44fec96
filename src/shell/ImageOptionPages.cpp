/*
 * Carries the image options between the program-wide option objects and a plain struct of values
 * that the page edits. Loading turns the stored size and density into list entries, and applying
 * turns the entries back into values. A density between the entries is therefore not kept: 150
 * loads as entry 2 and is written back as 160.
 */
#include "shell/ImageOptionPages.h"

#include "editor/EditorOptions.h"
#include "foundation/Localization.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {
// Indexed by entry, so its order must agree with DensityCaption and with the results of
// IndexOfDensity.
constexpr int DensityDpi[DensityEntryCount] = {300, 240, 160, 96};
}  // namespace

std::string DensityCaption(int Index) {
  switch (Index) {
    case 0:
      return Translate("image_density_default", "300 dpi - best for printing");
    case 1:
      return "240 dpi";
    case 2:
      return Translate("image_density_default_160", "160 dpi - default");
    default:
      return "96 dpi";
  }
}

int DensityAt(int Index) noexcept {
  if (Index < 0 || Index >= DensityEntryCount) return TImageStoreOptions::DefaultDensityDpi;
  return DensityDpi[Index];
}

// The limits lie at or near the midpoints between neighbouring entries; zero and negative values
// also give entry 3.
int IndexOfDensity(int Dpi) noexcept {
  if (Dpi <= 130) return 3;
  if (Dpi <= 200) return 2;
  if (Dpi <= 270) return 1;
  return 0;
}

TImageOptionsPageValues LoadImageOptionsPage() {
  const TImageStoreOptions& Options = ImageStoreOptions();
  TImageOptionsPageValues V;
  V.SizeIndex = IndexOfSize(Options.GetThumbnailSize(), FillThumbnailSizes());
  V.DensityIndex = IndexOfDensity(Options.GetDefaultDensity());
  V.Viewer = Options.ExternalViewerKind;
  V.ViewerPath = Options.ExternalViewerPath;
  V.HighResImagesInExport = Options.HighResImagesInExport;
  V.Clipping = EditorOptions().ImageClipping();
  return V;
}

void ApplyImageOptionsPage(const TImageOptionsPageValues& Values) {
  TImageStoreOptions& Options = ImageStoreOptions();
  Options.SetThumbnailSize(SizeAt(Values.SizeIndex, FillThumbnailSizes()));
  Options.SetDefaultDensity(DensityAt(Values.DensityIndex));
  Options.ExternalViewerKind = Values.Viewer;
  // Applying with another viewer kind clears the stored path.
  Options.ExternalViewerPath = Values.Viewer == TImageViewerKind::ivkProgram ? Trim(Values.ViewerPath) : std::string();
  Options.HighResImagesInExport = Values.HighResImagesInExport;
  EditorOptions().SetImageClipping(Values.Clipping);
}

}  // namespace iw
