// Slide pictures packed into a zip archive that replaces its target only when complete.
#include "render/SlideExports.h"

#include <unistd.h>

#include <ctime>
#include <exception>

#include "foundation/FileUtil.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/format/IwdxArchivers.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace iw {

int SlideResolutionItem(double Resolution) noexcept {
  if (Resolution >= 2.5) return 4;
  if (Resolution >= 1.75) return 3;
  if (Resolution < 1.25) return 1;
  return 2;
}

std::optional<double> SlideResolutionOfItem(int ItemId) noexcept {
  for (const TSlideResolutionChoice& C : SlideResolutionChoices)
    if (C.ItemId == ItemId) return C.Resolution;
  return std::nullopt;
}

std::string SuggestedSlidesArchiveName(std::string_view Title) {
  std::string Name = LimitFileNameLength(ReplaceInvalidFileNameChars(Title, ""));
  for (char& C : Name)
    if (C == '.') C = ' ';
  return Name + ".zip";
}

std::string SlidesArchiveFileName(const std::string& Chosen, bool ZipTypeSelected) {
  if (Chosen.empty() || !ZipTypeSelected || !ExtractFileExt(Chosen).empty()) return Chosen;
  return Chosen + ".zip";
}

std::string SlideEntryName(int Position) {
  return Format("Slide %d.png", Position);
}

TMapStateKeeper::TMapStateKeeper(TMindMap& Map) : FMap(Map), FState(Map), FExceptions(std::uncaught_exceptions()) {
  FState.Capture(nullptr);
  FMap.BeginUpdate();
}

TMapStateKeeper::~TMapStateKeeper() noexcept(false) {
  // The bracket closes even when putting the state back fails.
  TScopeExit Close([this] { FMap.EndUpdate(); });
  if (std::uncaught_exceptions() == FExceptions) {
    FState.Apply();
    return;
  }
  // Already leaving by an exception: that one is the one reported.
  try {
    FState.Apply();
  } catch (...) {
    // The exception already leaving is reported by whoever catches it.
  }
}

std::vector<std::string> ExportSlidesToArchive(TMindMap& Map, const TMapSlides& Slides, TSlideFocus Focus,
                                               double Resolution, const std::string& FileName,
                                               const TSlideRenderer& Render) {
  // The target is checked and the new archive's file made before the map changes at all.
  std::vector<std::string> Entries;
  ReplaceArchive(FileName, [&](TZipWriteArchive& Archive) {
    const time_t Started = std::time(nullptr);
    TMapStateKeeper Keep(Map);
    for (int I = 0; I < Slides.GetCount(); ++I) {
      TMapSlide* Slide = Slides.GetSlide(I);
      std::vector<TMindMapNode*> Topics;
      Slide->GetElements(Topics);
      if (Topics.empty()) continue;
      Slide->Apply();
      for (TMindMapNode* T : Topics) Map.RevealNode(T);
      Map.UpdateLayout();
      std::optional<TImageSurface> Picture = Render
                                                 ? Render(Map, Topics, Focus, Resolution)
                                                 : TMindMapPainter::CreateSlideBitmap(Map, Topics, Focus, Resolution);
      if (!Picture) continue;
      std::string Png;
      Picture->WriteToPNGStream([&Png](std::string_view Bytes) {
        Png.append(Bytes);
        return true;
      });
      const std::string Entry = SlideEntryName(I + 1);
      if (!AddBytesToArchive(Archive, std::move(Png), Entry, Started))
        throw EArchiveError(Format("Cannot add \"%s\" to the archive \"%s\"", Entry, FileName));
      Entries.push_back(Entry);
    }
  });
  return Entries;
}

}  // namespace iw
