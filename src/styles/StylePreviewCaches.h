// One thumbnail per style sheet: a small built-in sample map drawn in that sheet, for the gallery
// of style sheets. Thumbnails are drawn on the first request after a sheet appeared or changed,
// and kept in one image list whose index of a sheet's thumbnail is the index of its cache item.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ImageLists.h"

namespace iw {

class TMindMap;
class TStyleManager;
class TStyleManagerObserver;
class TStyleSheet;
class TStylePreviewCache;

// Told after every change of the preview size. Freeing it removes it from the cache.
class TStylePreviewCacheObserver {
 public:
  explicit TStylePreviewCacheObserver(std::function<void()> Callback) : FCallback(std::move(Callback)) {}
  ~TStylePreviewCacheObserver();
  TStylePreviewCacheObserver(const TStylePreviewCacheObserver&) = delete;
  TStylePreviewCacheObserver& operator=(const TStylePreviewCacheObserver&) = delete;

 private:
  friend class TStylePreviewCache;
  std::function<void()> FCallback;
  TStylePreviewCache* FCache = nullptr;
};

// A sheet's place in the cache: item i holds thumbnail i of the image list. The sheet is not owned
// and is compared by identity; Dirty asks for the thumbnail to be drawn again.
struct TStyleCacheItem {
  const TStyleSheet* Sheet;
  bool Dirty;
};

// 0 small (96 x 53 at 96 dpi), 1 medium (144 x 80), 2 large (192 x 108).
enum class TPreviewSizeMode : uint8_t { psmSmall, psmMedium, psmLarge };

class TStylePreviewCache {
 public:
  // Follows the sheets of Manager (the program-wide manager when none is given); starts large.
  explicit TStylePreviewCache(TStyleManager* Manager = nullptr);
  ~TStylePreviewCache();
  TStylePreviewCache(const TStylePreviewCache&) = delete;
  TStylePreviewCache& operator=(const TStylePreviewCache&) = delete;

  // The manager the previews are drawn from is alive and the current one.
  bool FollowsCurrentManager() const;

  // The index of the sheet's thumbnail in Images(), drawing it first when needed; -1 when drawing
  // failed (the next request tries again).
  int GetPreviewIndex(TStyleSheet& Sheet);
  // The index of the sheet's thumbnail when it is drawn and up to date; -1 otherwise (nothing is
  // drawn here: a gallery paints what is ready and asks for the rest when idle).
  int ReadyPreviewIndex(const TStyleSheet& Sheet) const noexcept;
  const TImageList& Images() const noexcept { return FImages; }
  TPreviewSizeMode SizeMode() const noexcept { return FSizeMode; }
  // Drops every thumbnail and tells the observers; nothing when Mode is the current mode.
  void SetSizeMode(TPreviewSizeMode Mode);
  // The sheet's thumbnail is drawn again on the next request.
  void MarkDirty(const TStyleSheet& Sheet);

  void AddObserver(TStylePreviewCacheObserver& Observer);
  void RemoveObserver(TStylePreviewCacheObserver& Observer);

  // How many thumbnails were drawn so far (each sheet once per change of it or of the size).
  int RenderCount() const noexcept { return FRenderCount; }
  // The sample map a sheet is drawn on: the horizontally laid out one for sheets whose
  // hierarchical relations are angled or rounded.
  bool UsesHorizontalSample(const TStyleSheet& Sheet) const;

 private:
  TMindMap& SampleMap(bool Horizontal);
  TRasterImage Render(TStyleSheet& Sheet);

  TStyleManager& FManager;
  std::unique_ptr<TMindMap> FSampleA, FSampleB;
  std::vector<TStyleCacheItem> FItems;
  TImageList FImages{1, 1};
  TPreviewSizeMode FSizeMode = TPreviewSizeMode::psmSmall;
  bool FSized = false;
  std::vector<TStylePreviewCacheObserver*> FObservers;
  std::unique_ptr<TStyleManagerObserver> FSheetObserver;
  int FRenderCount = 0;
};

// The program's cache (a member of the styles layer's services), made on first use.
TStylePreviewCache& StylePreviewCache();

}  // namespace iw
