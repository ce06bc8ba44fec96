// The decisions of the export dialog without the dialog: the format of the chosen file type, the
// range choice it allows, the PNG resolution items and their scales, and the image size line with
// its warning. The GTK dialog shows what this says and reports the user's changes back to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/IWMindMapConverters.h"
#include "model/filers/IWFilers.h"

namespace iw {

// The PNG resolutions, in the order of the dialog's list.
enum class TPngResolution : uint8_t { prNormal, prMediumHigh, prHigh, prExtraHigh };
inline constexpr int PngResolutionCount = 4;
double ScaleOfResolution(TPngResolution Resolution) noexcept;
// The item shown for a scale: Extra high from 2.5, High from 1.75, Normal below 1.25, else Medium.
TPngResolution ResolutionOfScale(double Scale) noexcept;
std::string ResolutionCaption(TPngResolution Resolution);

class TMindMapExportChoices {
 public:
  // The sizes of the whole map and of the selected branches; (0, 0) means nothing is selected.
  void SetSizes(TExportSize MapSize, TExportSize SelectionSize);

  // The file type changed, or the name typed: the format is that of the filter's mask when Index
  // (1-based) lies within Filters, else that of TypedName's extension; mfkNone when none matches.
  void UpdateFormat(const std::vector<TFileFilter>& Filters, int Index, std::string_view TypedName);
  TMindMapFormatKind Format() const noexcept { return FFormat; }

  // "Selected branches" may be chosen: there is a selection and the format can take part of a map
  // (PDF, PNG, SVG, HTML outline, text). Without it the whole map is exported.
  bool RangeEnabled() const noexcept;
  bool SelectedOnly() const noexcept { return FSelectedOnly; }
  // Ignored while the range is disabled.
  void SetSelectedOnly(bool Value) noexcept;

  double Scale() const noexcept { return FScale; }
  void SetScale(double Value) noexcept { FScale = Value; }
  TPngResolution Resolution() const noexcept { return ResolutionOfScale(FScale); }
  void SetResolution(TPngResolution Resolution) noexcept { FScale = ScaleOfResolution(Resolution); }
  // The resolution choice is shown for PNG only.
  bool ResolutionVisible() const noexcept { return FFormat == TMindMapFormatKind::mfkPng; }

  // The picture's size in pixels at the current scale, of the range chosen.
  TExportSize ImageSize() const noexcept;
  // Whether that picture is larger than the program makes bitmaps.
  bool ImageTooLarge() const noexcept;
  // "Image size: W x H", and on a second line "Image too large" when it is.
  std::string ImageSizeText() const;

 private:
  TMindMapFormatKind FFormat = TMindMapFormatKind::mfkNone;
  double FScale = 1;
  bool FSelectedOnly = false;
  TExportSize FMapSize;
  TExportSize FSelectionSize;
};

// The name to write: FileName, with the extension of the filter Index appended when it has none.
std::string ExportFileNameFor(std::string_view FileName, const std::vector<TFileFilter>& Filters, int Index);

}  // namespace iw
