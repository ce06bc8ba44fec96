// What the slides panel does, without a window: the slides of the shown map in order, the focused
// slide, adding slides from the selected topics or from the map's branches, retaking, reordering
// and deleting them, showing a slide in the view (its collapsed state, its topics selected or
// focused, the view zoomed onto them), stepping through them in a slide show, drawing their
// thumbnails one at a time, and the panel's options with their stored state. The panel widget
// shows this core's slides and forwards its commands here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iw {

class TImageSurface;
class TMapSlide;
class TMapSlides;
class TMindMap;
class TMindMapNode;
class TMindMapViewer;
class TSlideShowRecord;

enum class TSlideAction : uint8_t {
  saAddSlide,
  saDefaultSlides,
  saChildrenSequence,
  saRetake,
  saDelete,
  saDeleteAll,
  saMoveUp,
  saMoveDown,
  saRefresh
};
inline constexpr int SlideActionCount = 9;

// The terms the panel's enabling reads.
struct TSlidesActionState {
  bool Bound = false;  // an editor is bound
  bool ReadOnly = false;
  int Focused = -1;  // the focused slide's index, -1 for none
  int Count = 0;
  bool TopicSelected = false;
};
bool SlideActionEnabled(TSlideAction Action, const TSlidesActionState& S) noexcept;

// Where a new slide goes: after the focused one, else at the end.
int SlideInsertPosition(int Focused, int Count) noexcept;

inline constexpr int SlideThumbnailWidth = 192;
inline constexpr int SlideThumbnailHeight = 108;
// The largest zoom choices of showing a slide, in percent.
inline constexpr int SlideZoomPercentages[] = {70, 80, 90, 100, 120, 150, 200, 250, 300, 400, 500};

// The panel's stored state (form-state store) and its values.
inline constexpr const char* SlidesFormStateName = "TSlidesForm";
inline constexpr const char* SlidesZoomValue = "Zoom";
inline constexpr const char* SlidesAnimatedScrollValue = "AnimatedScroll";
inline constexpr const char* SlidesSuppressDimmedValue = "SuppressDimmed";

// The picture of a slide that has no thumbnail yet, or whose thumbnail could not be drawn.
TImageSurface SlidePlaceholderPicture();

// Whether SelectSlide also shows the slide in the view.
enum class TSlideShowing : uint8_t { ssSelectOnly, ssShow };

class TSlidesPanelCore {
 public:
  TSlidesPanelCore();
  ~TSlidesPanelCore();
  TSlidesPanelCore(const TSlidesPanelCore&) = delete;
  TSlidesPanelCore& operator=(const TSlidesPanelCore&) = delete;

  // The view and the slides of its map (both or neither), which outlive the binding. The slide
  // list's change event is the core's while it is bound.
  void SetEditor(TMindMapViewer* Viewer, TMapSlides* Slides);
  TMindMapViewer* Viewer() const noexcept { return FViewer; }
  TMapSlides* Slides() const noexcept { return FSlides; }
  int Count() const noexcept;

  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value) noexcept { FReadOnly = Value; }
  TSlidesActionState ActionState() const;
  bool ActionEnabled(TSlideAction Action) const { return SlideActionEnabled(Action, ActionState()); }
  // Runs the action when it is enabled.
  void Execute(TSlideAction Action);

  // The focused slide; -1 for none.
  int FocusedIndex() const noexcept { return FFocused; }
  int InsertPosition() const noexcept { return SlideInsertPosition(FFocused, Count()); }
  // Focuses the slide of Index (none for an index outside the list) and shows it when asked.
  void SelectSlide(int Index, TSlideShowing Showing);
  // Restores the slide's collapsed and hidden state, selects its topics (in slide mode the first,
  // and the view focuses the slide) and zooms the view onto them, no further than Zoom.
  void ShowSlide(int Index);

  // A new slide after the focused one from the selected topics; false (with a warning notice)
  // when no topic is selected.
  bool AddSlide();
  // One slide per central theme and per topic with children, listing it and its children.
  void AddDefaultSlides();
  // Slides [T], [T, C1], ... [T, C1 .. Cn] for the selected topic T; false without one.
  bool AddChildrenSequence();
  // The focused slide takes the selected topics and the current state.
  bool Retake();
  void DeleteFocused();
  void DeleteAll();
  void MoveUp();
  void MoveDown();
  // Moves the focused slide to Target and focuses it there.
  void MoveFocusedTo(int Target);
  // Drops every thumbnail, so that they are drawn anew.
  void Refresh();

  // The slide show: the first slide, the next and the previous one, each shown. A show changes
  // only what is shown: the first StartShow records the folding and the places of the topics,
  // whether the map was modified and the view, and EndShow puts them back.
  void StartShow();
  void EndShow();
  // The record belongs to a document that is gone: dropped without being put back.
  void ForgetShow() noexcept;
  bool ShowRecorded() const noexcept { return FShow != nullptr; }
  void NextSlide();
  void PreviousSlide();

  // Draws the slide's thumbnail with the map in the slide's state, then puts the user's state
  // back. A drawing that fails leaves the placeholder as the thumbnail, so that it is not tried
  // again until a refresh.
  void RenderThumbnail(TMapSlide& Slide);
  // Draws a thumbnail of the map in the slide's state; the painter's slide thumbnail when nil.
  std::function<TImageSurface(TMindMap& Map, const std::vector<TMindMapNode*>& Topics)> DrawThumbnail;
  // Draws the first missing thumbnail; its index, or -1 when every slide has one.
  int RenderNextThumbnail();
  bool ThumbnailsMissing() const;

  // Options, stored at once unless the state is being restored.
  int Zoom() const noexcept { return FZoom; }
  void SetZoom(int Percent);
  bool AnimatedScroll() const noexcept { return FAnimatedScroll; }
  void SetAnimatedScroll(bool Value);
  bool SuppressDimmed() const noexcept { return FSuppressDimmed; }
  void SetSuppressDimmed(bool Value);
  // The defaults, then the stored values; nothing is stored meanwhile.
  void RestoreState();

  // The list changed (count or order); the focused index may have changed with it.
  std::function<void()> OnSlidesChanged;
  // The focused slide changed.
  std::function<void()> OnFocusChanged;
  // A slide's thumbnail changed.
  std::function<void(int Index)> OnThumbnailChanged;
  // The options changed (zoom, animation, dimming).
  std::function<void()> OnOptionsChanged;
  // Asked before the slides change while their file could not be read (the message says why):
  // true gives that file up, so that the next save writes the slides as they are then; false, or
  // no hook, leaves the slides unchanged, so that the file is kept.
  std::function<bool(const std::string& Message)> OnConfirmBrokenFile;

 private:
  void SlidesChanged();
  void SaveState();
  void SetFocused(int Index);
  std::vector<TMindMapNode*> SelectedTopics() const;
  void WarnNoTopic() const;
  // True when the slides may change: their file was read, or the user gives the unread one up.
  bool MayChangeSlides();

  TMindMapViewer* FViewer = nullptr;
  TMapSlides* FSlides = nullptr;
  std::unique_ptr<TSlideShowRecord> FShow;
  bool FReadOnly = false;
  int FFocused = -1;
  int FZoom = 100;
  bool FAnimatedScroll = true;
  bool FSuppressDimmed = true;
  bool FLoading = false;
};

}  // namespace iw
