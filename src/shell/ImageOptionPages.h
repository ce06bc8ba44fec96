// What the image options page edits, without its widgets: the default size and density of new
// pictures, the viewer that opens a picture, high-resolution pictures in exports (the image
// options) and the default clipping of pictures placed in topics (the editor options).
#pragma once

#include <string>
#include <vector>

#include "editor/CustomImageHandlers.h"
#include "foundation/ToolImages.h"
#include "model/basics/ImageClipShapes.h"
#include "model/pictures/CustomImageStores.h"

namespace iw {

// The density entries, best first: 300, 240, 160 and 96 dpi.
inline constexpr int DensityEntryCount = 4;
// The entry's text ("300 dpi - best for printing", "240 dpi", ...).
std::string DensityCaption(int Index);
// The entry's dots per inch; 160 for no entry (-1) or one out of range.
int DensityAt(int Index) noexcept;
// The entry nearest to Dpi: up to 130 the 96 dpi entry, up to 200 the 160 dpi one, up to 270 the
// 240 dpi one, above that the 300 dpi one.
int IndexOfDensity(int Dpi) noexcept;

// The caption key and English text of a clipping shape, in the order of TImageClipShape.
struct TClippingEntry {
  TImageClipShape Shape;
  int ToolImage;
};
inline constexpr TClippingEntry ClippingEntries[] = {
    {TImageClipShape::icsNone, ToolImageIndex(TToolImage::ShapeNone)},
    {TImageClipShape::icsCircle, ToolImageIndex(TToolImage::ShapeCircle)},
    {TImageClipShape::icsEllipse, ToolImageIndex(TToolImage::ShapeEllipse)},
    {TImageClipShape::icsSquare, ToolImageIndex(TToolImage::Square)},
    {TImageClipShape::icsRectangle, ToolImageIndex(TToolImage::ShapeRounded)},
    {TImageClipShape::icsHalfround, ToolImageIndex(TToolImage::ShapeHalfRound)},
};

// The page's controls as values.
struct TImageOptionsPageValues {
  int SizeIndex = 0;     // entry of FillThumbnailSizes; -1 for none chosen
  int DensityIndex = 2;  // -1 for none chosen
  TImageViewerKind Viewer = TImageViewerKind::ivkInternal;
  std::string ViewerPath;  // the external program, as the read-only edit shows it
  bool HighResImagesInExport = true;
  TImageClipShape Clipping = TImageClipShape::icsRectangle;
};

// The values the page shows for the program-wide image and editor options.
TImageOptionsPageValues LoadImageOptionsPage();
// Writes the values back: the chosen size and density, the viewer (the path only for an external
// program, trimmed), the export switch and the clipping (which notifies nobody).
void ApplyImageOptionsPage(const TImageOptionsPageValues& Values);

}  // namespace iw
