// The slide export: every slide of a map that still shows a topic becomes a PNG picture in one zip
// archive ("Slide 1.png", ...), drawn by the painter at a chosen resolution. The archive replaces
// the target only once it is complete, and the map's collapsed and hidden state returns on every
// path, also when a picture or the archive fails.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CairoSurfaces.h"
#include "model/document/MapSlides.h"
#include "render/IwMindMapPainter.h"

namespace iw {

class TMindMap;
class TMindMapNode;

// One choice of the picture resolution offered with the export's file name.
struct TSlideResolutionChoice {
  int ItemId;
  double Resolution;
};
inline constexpr std::array<TSlideResolutionChoice, 4> SlideResolutionChoices{{
    {1, 1.0},
    {2, 1.5},
    {3, 2.0},
    {4, 3.0},
}};
// The item (1 to 4) that stands for a resolution: 4 from 2.5, 3 from 1.75, 1 below 1.25, else 2.
int SlideResolutionItem(double Resolution) noexcept;
// The resolution of an item; nothing for an id outside 1 to 4.
std::optional<double> SlideResolutionOfItem(int ItemId) noexcept;

// The archive name suggested for a document title: the characters no file name may hold dropped,
// cut to 79 characters, every "." a blank, ".zip" appended ("Plan 2.0 final" -> "Plan 2 0 final.zip").
std::string SuggestedSlidesArchiveName(std::string_view Title);
// The file a save dialog's choice names: ".zip" appended to a name without extension while the
// "*.zip" type is the selected one.
std::string SlidesArchiveFileName(const std::string& Chosen, bool ZipTypeSelected);
// The entry of the slide at that 1-based position: "Slide 3.png".
std::string SlideEntryName(int Position);

// Records a map's collapsed and hidden state and opens its update bracket; the destructor puts the
// state back and closes the bracket, whatever happened in between.
class TMapStateKeeper {
 public:
  explicit TMapStateKeeper(TMindMap& Map);
  ~TMapStateKeeper() noexcept(false);
  TMapStateKeeper(const TMapStateKeeper&) = delete;
  TMapStateKeeper& operator=(const TMapStateKeeper&) = delete;

 private:
  TMindMap& FMap;
  TMapSlide FState;
  int FExceptions;
};

// Draws one slide's picture: the painter's slide bitmap unless a caller passes its own.
using TSlideRenderer = std::function<std::optional<TImageSurface>(
    TMindMap& Map, const std::vector<TMindMapNode*>& Topics, TSlideFocus Focus, double Scale)>;

// Writes the slides of Slides (a list of Map) to the zip archive FileName: for each slide with at
// least one existing topic, in slide order, its state applied, its topics revealed, the layout
// brought up to date and its picture added as SlideEntryName(position) with the moment the export
// started and the archive attribute. The archive is made beside FileName and renamed over it when
// complete; an error (a folder that cannot be written, a picture that fails) is raised and leaves
// an existing file untouched. The map's state is restored on every path. Returns the entries written.
std::vector<std::string> ExportSlidesToArchive(TMindMap& Map, const TMapSlides& Slides, TSlideFocus Focus,
                                               double Resolution, const std::string& FileName,
                                               const TSlideRenderer& Render = nullptr);

}  // namespace iw
