// The slides of a map: each slide names the topics it shows and the branches collapsed and hidden
// while it is shown, all by topic GUID so that slides survive saving and reloading.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ClassEx.h"
#include "foundation/IWUndoManagers.h"

namespace iw {

class TImageSurface;
class TMindMap;
class TMindMapNode;

class TMapSlide {
 public:
  explicit TMapSlide(TMindMap& Map);
  ~TMapSlide();
  TMapSlide(const TMapSlide&) = delete;
  TMapSlide& operator=(const TMapSlide&) = delete;

  TMindMap& GetMap() const noexcept { return FMap; }

  // Records which topics of the map are collapsed and hidden now, and the given topics (when
  // Elements is not nil) as the slide's topics in their order. Topics without GUID get one.
  void Capture(const std::vector<TMindMapNode*>* Elements);
  // Restores the recorded collapsed and hidden state on the whole map.
  void Apply();
  // Appends the slide's topics that still exist, in slide order.
  void GetElements(std::vector<TMindMapNode*>& List) const;
  // The three lists themselves (shown topics in order; collapsed and hidden topics sorted, without
  // duplicates, ignoring case), for the slides file.
  void GetLists(TIStringList*& Elements, TIStringList*& Collapsed, TIStringList*& Hidden) noexcept;
  const TIStringList& GetElementGuids() const noexcept { return FElements; }
  const TIStringList& GetCollapsedGuids() const noexcept { return FCollapsed; }
  const TIStringList& GetHiddenGuids() const noexcept { return FHidden; }

  TImageSurface* GetThumbnail() const noexcept { return FThumbnail.get(); }
  void SetThumbnail(std::unique_ptr<TImageSurface> Bitmap);

  // Marks the map's elements that belong to the slide; true when the slide shows at least one
  // existing topic.
  bool FocusElements();
  // Drops from the three lists every GUID that names no topic of the map.
  void RemoveMissingElements();

 private:
  // Restoring the slides of an undo step hands a thumbnail on to the slide that comes back.
  friend class TMapSlides;
  TIStringList FCollapsed;
  TIStringList FElements;
  TIStringList FHidden;
  TMindMap& FMap;
  std::unique_ptr<TImageSurface> FThumbnail;
};

// The slides as an undo step of their map keeps them: each slide's three lists, in slide order.
// Thumbnails are left out; they are drawn again from the map.
class TMapSlidesState final : public TIWUndoCompanion {
 public:
  struct TSlideLists {
    std::vector<std::string> Elements;
    std::vector<std::string> Collapsed;
    std::vector<std::string> Hidden;
    bool operator==(const TSlideLists&) const = default;
  };
  std::vector<TSlideLists> Slides;
};

// The ordered slides of one map, with change and deletion events for the slides panel and the
// presenter. Every change outside loading marks the map modified so that the document is saved.
// The first slide list made for a map is the map's own (TMindMap::GetSlides): its undo steps take
// and restore it.
class TMapSlides {
 public:
  using TChangeEvent = std::function<void(TMapSlides& Sender)>;
  // Slide is nil when all slides went at once. Handlers drop their references to the slide and
  // must not keep it: it is freed right after.
  using TSlideDeletedEvent = std::function<void(TMapSlides& Sender, TMapSlide* Slide)>;

  explicit TMapSlides(TMindMap& Map);
  ~TMapSlides();
  TMapSlides(const TMapSlides&) = delete;
  TMapSlides& operator=(const TMapSlides&) = delete;

  TMindMap& GetMap() const noexcept { return FMap; }
  int GetCount() const noexcept { return static_cast<int>(FSlides.size()); }
  // Raises EListError outside 0..count-1.
  TMapSlide* GetSlide(int Index) const;
  TMapSlide* GetFirstSlide() const noexcept;
  TMapSlide* GetLastSlide() const noexcept;
  int IndexOf(const TMapSlide* Slide) const noexcept;

  TMapSlide* AddSlide();
  // A new empty slide at Index (0..count, else EListError).
  TMapSlide* InsertSlide(int Index);
  // An index out of range does nothing.
  void Delete(int Index);
  void Clear();
  // Indexes out of range raise EListError.
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);

  void BeginUpdate();
  void EndUpdate();
  void Changed();

  // For the map's undo: the slides as they are now, and the slides of such a state brought back.
  // Restoring reports the change but leaves the map's modified flag to the undo; slides that equal
  // the state are left alone, and a slide that comes back as it was keeps its thumbnail.
  std::shared_ptr<const TMapSlidesState> TakeState() const;
  void RestoreState(const TMapSlidesState& State);

  // Bracket the reading of the slides file: the slides are replaced without marking the map.
  void BeginLoading();
  void EndLoading();
  bool IsLoading() const noexcept { return FLoading; }

  // The slides file of the document could not be read. Until the caller decides otherwise
  // (AcceptBrokenFile) the slides file filer refuses to write over it, so the old file survives.
  bool HasBrokenFile() const noexcept { return FBrokenFile; }
  const std::string& GetBrokenFileMessage() const noexcept { return FBrokenFileMessage; }
  void SetBrokenFile(std::string Message);
  // The caller has decided that the unreadable slides file may be replaced.
  void AcceptBrokenFile() noexcept;

  TChangeEvent OnChange;
  TSlideDeletedEvent OnSlideDeleted;

 private:
  void DoChanged();
  void FireSlideDeleted(TMapSlide* Slide);
  void FireChange();

  bool FLoading = false;
  TMindMap& FMap;
  bool FChangePending = false;
  std::vector<std::unique_ptr<TMapSlide>> FSlides;
  int FUpdateCount = 0;
  bool FBrokenFile = false;
  std::string FBrokenFileMessage;
};

// Pairs TMapSlides::BeginUpdate with EndUpdate on every path.
class TMapSlidesUpdate {
 public:
  explicit TMapSlidesUpdate(TMapSlides& Slides) : FSlides(Slides) { FSlides.BeginUpdate(); }
  ~TMapSlidesUpdate() { FSlides.EndUpdate(); }
  TMapSlidesUpdate(const TMapSlidesUpdate&) = delete;
  TMapSlidesUpdate& operator=(const TMapSlidesUpdate&) = delete;

 private:
  TMapSlides& FSlides;
};

// Sets the Focused flag of every element of a map: the listed topics and what belongs to them
// (their contained elements, the parent relations between two listed topics, the cross links
// between two listed topics, the group borders around a listed topic); everything else is cleared.
class TMapSlideAutoFocusser {
 public:
  static void Apply(TMindMap& Map, const std::vector<TMindMapNode*>& Topics);
};

}  // namespace iw
