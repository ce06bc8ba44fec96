// The decisions of the export dialog.
#include "exchange/ExportChoices.h"

#include <cmath>

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "model/filers/IWFilers.h"
#include "platform/Pictures.h"

namespace iw {

// Holds the state behind an export dialog: format, range, scale and the sizes of map and
// selection. A change of sizes or format rechecks whether a range may be chosen and drops the
// selected-only choice if not, so the image size functions can rely on that flag without testing
// again. The free functions turn resolutions into scales and captions and complete the file name.
double ScaleOfResolution(TPngResolution Resolution) noexcept {
  switch (Resolution) {
    case TPngResolution::prNormal:
      return 1.0;
    case TPngResolution::prMediumHigh:
      return 1.5;
    case TPngResolution::prHigh:
      return 2.0;
    case TPngResolution::prExtraHigh:
      return 3.0;
  }
  // Reached only by a value outside the enumeration.
  return 1.0;
}

TPngResolution ResolutionOfScale(double Scale) noexcept {
  // The limits lie halfway between neighbouring item scales and are tested from the top: 1.6 gives
  // medium high, 1.75 already high.
  if (Scale >= 2.5) return TPngResolution::prExtraHigh;
  if (Scale >= 1.75) return TPngResolution::prHigh;
  if (Scale < 1.25) return TPngResolution::prNormal;
  return TPngResolution::prMediumHigh;
}

std::string ResolutionCaption(TPngResolution Resolution) {
  switch (Resolution) {
    case TPngResolution::prNormal:
      return Translate("share_dialog_png_normal_density", "Normal");
    case TPngResolution::prMediumHigh:
      return Translate("share_dialog_png_medium_high_density", "Medium high");
    case TPngResolution::prHigh:
      return Translate("share_dialog_png_high_density", "High");
    case TPngResolution::prExtraHigh:
      return Translate("share_dialog_png_xhigh_density", "Extra high");
  }
  return std::string();
}

void TMindMapExportChoices::SetSizes(TExportSize MapSize, TExportSize SelectionSize) {
  FMapSize = MapSize;
  FSelectionSize = SelectionSize;
  // A choice dropped here stays off when a selection returns later.
  if (!RangeEnabled()) FSelectedOnly = false;
}

void TMindMapExportChoices::UpdateFormat(const std::vector<TFileFilter>& Filters, int Index,
                                         std::string_view TypedName) {
  const std::string Extension = FilterExtension(Filters, Index);
  TMindMapFormatKind Kind = TMindMapFormatKind::mfkNone;
  const bool InList = Index >= 1 && Index <= static_cast<int>(Filters.size());
  // Kind is set again on failure, so nothing a failed lookup left in it reaches FFormat.
  if (!FormatFromFileName(InList ? std::string_view(Extension) : TypedName, Kind)) Kind = TMindMapFormatKind::mfkNone;
  FFormat = Kind;
  if (!RangeEnabled()) FSelectedOnly = false;
}

bool TMindMapExportChoices::RangeEnabled() const noexcept {
  const bool HasSelection = !(FSelectionSize.Width == 0 && FSelectionSize.Height == 0);
  // The range test relies on the enumeration's order: a format placed between mfkPdf and mfkText
  // would allow a range too.
  return HasSelection && FFormat >= TMindMapFormatKind::mfkPdf && FFormat <= TMindMapFormatKind::mfkText;
}

void TMindMapExportChoices::SetSelectedOnly(bool Value) noexcept {
  FSelectedOnly = Value && RangeEnabled();
}

TExportSize TMindMapExportChoices::ImageSize() const noexcept {
  const TExportSize& Size = FSelectedOnly ? FSelectionSize : FMapSize;
  // A map of 800 x 600 at scale 1.5 gives 1200 x 900.
  return {Size.Width * FScale, Size.Height * FScale};
}

bool TMindMapExportChoices::ImageTooLarge() const noexcept {
  // The size test below must come before llround, whose result is unspecified for values that do
  // not fit; being negated, it also rejects a NaN side.
  const TExportSize Size = ImageSize();
  // Sides beyond any integer are too large as well; IsBitmapSizeAllowed takes them as integers.
  if (!(Size.Width < 1e15 && Size.Height < 1e15)) return true;
  return !IsBitmapSizeAllowed(std::llround(Size.Width), std::llround(Size.Height));
}

std::string TMindMapExportChoices::ImageSizeText() const {
  const TExportSize Size = ImageSize();
  std::string Text =
      iw::Format(Translate("image_size_width_x_height_fmt", "Image size: %.0f x %.0f"), Size.Width, Size.Height);
  if (ImageTooLarge()) Text += "\r" + Translate("share_dialog_image_too_large", "Image too large");
  return Text;
}

std::string ExportFileNameFor(std::string_view FileName, const std::vector<TFileFilter>& Filters, int Index) {
  std::string Name(FileName);
  // Only the last path part is tested, so a dot in a folder name does not count as an extension.
  if (ExtractFileExt(ExtractFileName(Name)).empty()) Name += FilterExtension(Filters, Index);
  return Name;
}

}  // namespace iw
