/*
 * Draws thumbnails of style sheets by applying each sheet to a sample map, and keeps them for
 * reuse. FItems and FImages run in parallel: the position of a sheet's item is also the index of
 * its picture, so both must grow and be cleared together. Events from the style manager only mark
 * items dirty; GetPreviewIndex redraws them when asked, while ReadyPreviewIndex just looks. A new
 * size drops all pictures and calls the observers, since the indexes they hold are no longer
 * valid.
 */
#include "styles/StylePreviewCaches.h"

#include <algorithm>

#include "foundation/CairoImageLists.h"
#include "foundation/ScopeExit.h"
#include "foundation/TextStrm.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Screen.h"
#include "render/IwMindMapPainter.h"
#include "styles/StylesServices.h"

namespace iw {

namespace {

constexpr const char* SampleResource = "/ideaweave/documents/style_preview_sample_map/mindmap.xml";

struct TPreviewSize {
  int Width, Height;
};
// Indexed by the size mode; these are the sizes before ScaleToScreen.
constexpr TPreviewSize PreviewSizes[] = {{96, 53}, {144, 80}, {192, 108}};

}  // namespace

// Observer and cache point at each other, and either may be destroyed first, so both destructors
// undo the link.
TStylePreviewCacheObserver::~TStylePreviewCacheObserver() {
  if (FCache) FCache->RemoveObserver(*this);
}

TStylePreviewCache::TStylePreviewCache(TStyleManager* Manager)
    : FManager(Manager ? *Manager : StyleManager()), FSheetObserver(std::make_unique<TStyleManagerObserver>(FManager)) {
  SetSizeMode(TPreviewSizeMode::psmLarge);
  FSheetObserver->OnStyleSheetChanged = [this](TStyleSheet& Sheet) { MarkDirty(Sheet); };
  // The item of a deleted sheet is kept, because removing it would shift the indexes after it.
  // Being dirty, it is redrawn if a new sheet turns up at the same address.
  FSheetObserver->OnStyleSheetDeleted = [this](TStyleSheet& Sheet) { MarkDirty(Sheet); };
}

TStylePreviewCache::~TStylePreviewCache() {
  for (TStylePreviewCacheObserver* O : FObservers) O->FCache = nullptr;
}

void TStylePreviewCache::SetSizeMode(TPreviewSizeMode Mode) {
  // FSized lets the constructor's call through even if the mode already matches.
  if (FSized && Mode == FSizeMode) return;
  FSized = true;
  FSizeMode = Mode;
  // A mode beyond the table falls back to its last entry, 192 by 108.
  const TPreviewSize& Size = PreviewSizes[std::min<size_t>(static_cast<size_t>(Mode), 2)];
  FImages.SetSize(ScaleToScreen(Size.Width), ScaleToScreen(Size.Height), 1);
  FImages.Clear();
  FItems.clear();
  // A callback may remove its own observer.
  const std::vector<TStylePreviewCacheObserver*> Observers = FObservers;
  // The search comes before any access through O, as an observer removed by an earlier callback
  // may already be destroyed.
  for (TStylePreviewCacheObserver* O : Observers)
    if (std::find(FObservers.begin(), FObservers.end(), O) != FObservers.end() && O->FCallback) O->FCallback();
}

void TStylePreviewCache::MarkDirty(const TStyleSheet& Sheet) {
  for (TStyleCacheItem& Item : FItems)
    if (Item.Sheet == &Sheet) Item.Dirty = true;
}

void TStylePreviewCache::AddObserver(TStylePreviewCacheObserver& Observer) {
  // An observer belongs to one cache at a time; adding it to another moves it.
  if (Observer.FCache == this) return;
  if (Observer.FCache) Observer.FCache->RemoveObserver(Observer);
  Observer.FCache = this;
  FObservers.push_back(&Observer);
}

void TStylePreviewCache::RemoveObserver(TStylePreviewCacheObserver& Observer) {
  std::erase(FObservers, &Observer);
  Observer.FCache = nullptr;
}

bool TStylePreviewCache::UsesHorizontalSample(const TStyleSheet& Sheet) const {
  const TRelationPathStyle Path = Sheet.GetHierarchicalRelationStyle().GetPathStyleForLevel(0);
  return Path == rpsOrtho || Path == rpsRounded;
}

TMindMap& TStylePreviewCache::SampleMap(bool Horizontal) {
  // Two maps are kept because the horizontal layout is set once, after loading, and stays.
  std::unique_ptr<TMindMap>& Map = Horizontal ? FSampleA : FSampleB;
  if (Map) return *Map;
  // The slot is filled before loading, so a sample that failed to load is not tried again.
  Map = std::make_unique<TMindMap>(&NullImageStore());
  try {
    TResourceTextStream Text(SampleResource);
    Map->LoadFromText(Text.GetText(), "", TFailureMode::fmReport, TMindMapFormatKind::mfkNative);
  } catch (const Exception&) {
    // An unreadable sample leaves the map empty; its thumbnails show the background.
  }
  if (Horizontal) {
    if (TMindMapNode* Central = Map->GetMainCentralTheme()) Central->SetLayoutMode(TLayoutMode::lmStrictHorizontal);
    Map->UpdateLayout();
  }
  Map->Selection().SelectElement(nullptr);
  return *Map;
}

TRasterImage TStylePreviewCache::Render(TStyleSheet& Sheet) {
  TMindMap& Map = SampleMap(UsesHorizontalSample(Sheet));
  // The sample goes back to the default sheet whatever happens while drawing.
  TScopeExit Restore([&] { Map.ApplyStyleSheet(FManager.GetDefaultStyleSheet()); });
  // Runs after Restore is set up, so the default sheet returns even if applying this one throws.
  Map.ApplyStyleSheet(&Sheet);
  TMindMapPainter::PrepareMap(Map, pfThumbnail);
  const TImageSurface Bitmap =
      TMindMapPainter::CreateThumbnailBitmap(Map, FImages.Width(), FImages.Height(), TThumbnailFrame::tfNone);
  ++FRenderCount;
  return RasterFromSurface(Bitmap);
}

int TStylePreviewCache::GetPreviewIndex(TStyleSheet& Sheet) {
  try {
    auto It = std::find_if(FItems.begin(), FItems.end(), [&](const TStyleCacheItem& I) { return I.Sheet == &Sheet; });
    if (It == FItems.end()) {
      FItems.push_back({&Sheet, true});
      It = FItems.end() - 1;
    }
    const int Index = static_cast<int>(It - FItems.begin());
    if (It->Dirty) {
      const TRasterImage Image = Render(Sheet);
      // An index below the count is a redraw in place; an index equal to it belongs to a new item,
      // whose picture is appended.
      if (Index < FImages.Count())
        FImages.Replace(Index, Image);
      else
        FImages.Add(Image);
      // Cleared only once the picture is stored: after a failed redraw the item stays dirty and
      // the next request tries again.
      FItems[static_cast<size_t>(Index)].Dirty = false;
    }
    return Index;
  } catch (const std::exception&) {
    // A new item whose first drawing failed goes, so the next request tries again.
    while (static_cast<int>(FItems.size()) > FImages.Count()) FItems.pop_back();
    return -1;
  }
}

// Gives -1 for an unknown, dirty or undrawn sheet and never starts a drawing.
int TStylePreviewCache::ReadyPreviewIndex(const TStyleSheet& Sheet) const noexcept {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (FItems[I].Sheet == &Sheet)
      return !FItems[I].Dirty && static_cast<int>(I) < FImages.Count() ? static_cast<int>(I) : -1;
  return -1;
}

bool TStylePreviewCache::FollowsCurrentManager() const {
  return FSheetObserver->Manager() == &StyleManager();
}

TStylePreviewCache& StylePreviewCache() {
  std::unique_ptr<TStylePreviewCache>& Cache = StylesServices().PreviewCache;
  // The previews belong to the style manager they were drawn from: when that one is gone (the
  // services of an earlier run in this process were freed) or is not the current one, start over.
  if (!Cache || !Cache->FollowsCurrentManager()) {
    // The old cache goes first. Its destructor detaches its observers, which must be added again
    // to hear from the new one.
    Cache.reset();
    Cache = std::make_unique<TStylePreviewCache>();
  }
  return *Cache;
}

}  // namespace iw
