// The slides panel's commands and rules.
#include "editor/SlidesPanelCore.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "editor/IWMindMapViewer.h"
#include "editor/ViewCompanions.h"
#include "editor/ViewTransform.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/Dictionaries.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapSlides.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

// The collapsed and hidden state of every topic, kept by the topics themselves: taking it makes
// no GUID, so drawing a thumbnail or building slides leaves no trace in the document.
class TTopicStates {
 public:
  // Topics are keyed by address. Restore walks the live tree and only looks addresses up here, so
  // an entry whose topic has left the map is never dereferenced.
  explicit TTopicStates(TMindMap& Map) : FMap(Map) {
    for (int I = 0; I < Map.GetNodeCount(); ++I) {
      TMindMapNode* N = Map.GetNode(I);
      FStates.emplace(N, TState{N->IsCollapsed(), N->IsHidden()});
    }
  }
  // Parents before children, so that each topic's visibility follows its parent's.
  void Restore() {
    // Themes and children are pushed in reverse, so the stack gives up the first of them before
    // its siblings.
    std::vector<TMindMapNode*> Stack(FMap.CentralThemes().rbegin(), FMap.CentralThemes().rend());
    while (!Stack.empty()) {
      TMindMapNode* N = Stack.back();
      Stack.pop_back();
      // A topic made meanwhile has no state of its own.
      if (auto It = FStates.find(N); It != FStates.end()) {
        N->SetHidden(It->second.Hidden);
        N->SetCollapsed(It->second.Collapsed);
      }
      const auto& Children = N->Children();
      Stack.insert(Stack.end(), Children.rbegin(), Children.rend());
    }
  }

 private:
  struct TState {
    bool Collapsed;
    bool Hidden;
  };
  TMindMap& FMap;
  std::unordered_map<const TMindMapNode*, TState> FStates;
};

}  // namespace

// What a slide show changes and gives back when it ends. The places are kept as well as the
// folding: a layout of the map as a slide folds it may move a branch to the other side.
class TSlideShowRecord {
 public:
  // StartShow builds this before the first slide is applied; taken later, it would hold a slide's
  // folding instead of the user's.
  explicit TSlideShowRecord(TMindMapViewer& Viewer)
      : FStates(Viewer.MindMap()), FModified(Viewer.MindMap().IsModified()), FView(Viewer.GetViewState()) {
    const TMindMap& Map = Viewer.MindMap();
    for (int I = 0; I < Map.GetNodeCount(); ++I) {
      const TMindMapNode* N = Map.GetNode(I);
      FPlaces.emplace(N, N->Position());
    }
  }

  void Restore(TMindMapViewer& Viewer) {
    TMindMap& Map = Viewer.MindMap();
    // A slide still scrolling into view would move the view again.
    Viewer.ScrollAnimator().Stop();
    {
      // Folding and places go back together inside the update, and the layout runs only after it
      // has closed, so it works from the finished state.
      TMapUpdate Update(Map);
      FStates.Restore();
      for (int I = 0; I < Map.GetNodeCount(); ++I) {
        TMindMapNode* N = Map.GetNode(I);
        if (auto It = FPlaces.find(N); It != FPlaces.end()) N->SetPosition(It->second);
      }
    }
    Map.UpdateLayout();
    // The flag and the view come last, because putting topics back and laying them out may touch
    // both.
    Map.SetModified(FModified);
    Viewer.SetViewState(FView);
  }

 private:
  TTopicStates FStates;
  std::unordered_map<const TMindMapNode*, TFloatPoint> FPlaces;
  bool FModified;
  TViewState FView;
};

namespace {

// The live view gets the same option through SetSlideFocus; here it picks the painter's mode, so
// that thumbnails follow it too.
TSlideFocus FocusOf(bool SuppressDimmed) {
  return SuppressDimmed ? TSlideFocus::sfHideUnfocused : TSlideFocus::sfDimUnfocused;
}

}  // namespace

// The answer depends on S alone, so it can be worked out without a viewer. With 3 slides and slide
// 2 focused, moving up is allowed (2 > 0) and moving down is not (2 < 2 fails).
bool SlideActionEnabled(TSlideAction Action, const TSlidesActionState& S) noexcept {
  if (!S.Bound) return false;
  const bool Writable = !S.ReadOnly;
  // An index outside the list counts as no focus, which turns off retaking, deleting and moving.
  const bool Focused = S.Focused >= 0 && S.Focused < S.Count;
  switch (Action) {
    case TSlideAction::saAddSlide:
    case TSlideAction::saDefaultSlides:
    case TSlideAction::saChildrenSequence:
      return Writable;
    case TSlideAction::saRetake:
      return Writable && Focused && S.TopicSelected;
    case TSlideAction::saDelete:
      return Writable && Focused;
    case TSlideAction::saDeleteAll:
      return Writable && S.Count > 0;
    case TSlideAction::saMoveUp:
      return Writable && Focused && S.Focused > 0;
    case TSlideAction::saMoveDown:
      return Writable && Focused && S.Focused < S.Count - 1;
    // Refreshing needs no write access, since it drops thumbnails and leaves the slides' topics
    // and order alone.
    case TSlideAction::saRefresh:
      return S.Count > 0;
  }
  return false;
}

// Of 3 slides with slide 1 focused the result is 2; with none focused (-1) it is 3, which appends.
int SlideInsertPosition(int Focused, int Count) noexcept {
  return Focused >= 0 && Focused < Count ? Focused + 1 : Count;
}

TImageSurface SlidePlaceholderPicture() {
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, SlideThumbnailWidth, SlideThumbnailHeight);
  {
    // The inner scope ends the context before the surface is flushed and handed out.
    TCairoContext Cr(Surface);
    Cr.SetSourceRGB(0.93, 0.93, 0.93);
    Cr.Paint();
    Cr.SetSourceRGB(0.7, 0.7, 0.7);
    Cr.SetLineWidth(1);
    // Cairo centres a stroke on its path, so the half-pixel offset makes the line fill exactly the
    // outermost pixels: at width 192 the right edge runs at 191.5 and covers 191 to 192.
    Cr.Rectangle(0.5, 0.5, SlideThumbnailWidth - 1, SlideThumbnailHeight - 1);
    Cr.Stroke();
  }
  Surface.Flush();
  return Surface;
}

// The constructor and destructor are defined here because the unique_ptr to TSlideShowRecord needs
// the complete class, which the header only declares.
TSlidesPanelCore::TSlidesPanelCore() = default;

// Unbinding takes back the list's OnChange, whose lambda holds this object's address. If an editor
// is still bound, its slide list must be alive here, and OnSlidesChanged runs once more, so
// whatever that hook uses must be alive too.
TSlidesPanelCore::~TSlidesPanelCore() {
  SetEditor(nullptr, nullptr);
}

void TSlidesPanelCore::SetEditor(TMindMapViewer* Viewer, TMapSlides* Slides) {
  // One null argument clears both, so the other methods may test either pointer and rely on the
  // other.
  if (!Viewer || !Slides) Viewer = nullptr, Slides = nullptr;
  if (Viewer == FViewer && Slides == FSlides) return;
  // The record is dropped, not restored: its topics belong to the map that is being left. Binding
  // the same pair again returns earlier and keeps both the show and the focus.
  ForgetShow();
  if (FSlides) FSlides->OnChange = nullptr;
  FViewer = Viewer;
  FSlides = Slides;
  FFocused = -1;
  if (FSlides) {
    FSlides->OnChange = [this](TMapSlides&) { SlidesChanged(); };
    // A newly bound view does not know the panel's option yet; later changes reach it through
    // SetSuppressDimmed.
    FViewer->SetSlideFocus(FSuppressDimmed);
  }
  if (OnSlidesChanged) OnSlidesChanged();
}

int TSlidesPanelCore::Count() const noexcept {
  return FSlides ? FSlides->GetCount() : 0;
}

TSlidesActionState TSlidesPanelCore::ActionState() const {
  TSlidesActionState S;
  S.Bound = FViewer != nullptr;
  S.ReadOnly = FReadOnly;
  S.Focused = FFocused;
  S.Count = Count();
  S.TopicSelected = FViewer && FViewer->MindMap().Selection().GetSelectedNode() != nullptr;
  return S;
}

// Read-only is enforced here, through ActionEnabled. The commands below do not look at FReadOnly,
// so a direct caller has to check it first.
void TSlidesPanelCore::Execute(TSlideAction Action) {
  if (!ActionEnabled(Action)) return;
  switch (Action) {
    case TSlideAction::saAddSlide:
      AddSlide();
      break;
    case TSlideAction::saDefaultSlides:
      AddDefaultSlides();
      break;
    case TSlideAction::saChildrenSequence:
      AddChildrenSequence();
      break;
    case TSlideAction::saRetake:
      Retake();
      break;
    case TSlideAction::saDelete:
      DeleteFocused();
      break;
    case TSlideAction::saDeleteAll:
      DeleteAll();
      break;
    case TSlideAction::saMoveUp:
      MoveUp();
      break;
    case TSlideAction::saMoveDown:
      MoveDown();
      break;
    case TSlideAction::saRefresh:
      Refresh();
      break;
  }
}

// Runs from the list's change event. A focus that still fits keeps its index even if another slide
// now stands there, so the commands set the focus themselves after changing the list.
void TSlidesPanelCore::SlidesChanged() {
  // A focus beyond the list's end is gone with the slide it named.
  if (FFocused >= Count()) FFocused = -1;
  if (OnSlidesChanged) OnSlidesChanged();
}

// Any index outside the list becomes -1. OnFocusChanged runs even when the index stays the same,
// because after a move or a delete the same number can mean another slide.
void TSlidesPanelCore::SetFocused(int Index) {
  if (Index < 0 || Index >= Count()) Index = -1;
  FFocused = Index;
  if (OnFocusChanged) OnFocusChanged();
}

void TSlidesPanelCore::SelectSlide(int Index, TSlideShowing Showing) {
  SetFocused(Index);
  if (FFocused >= 0 && Showing == TSlideShowing::ssShow) ShowSlide(FFocused);
}

// Applies the slide's folding, selects its topics, lays the map out and only then measures and
// zooms, since the bounds are those of the new layout.
void TSlidesPanelCore::ShowSlide(int Index) {
  if (!FViewer || Index < 0 || Index >= Count()) return;
  TMapSlide* Slide = FSlides->GetSlide(Index);
  TMindMap& Map = FViewer->MindMap();
  std::vector<TMindMapNode*> Topics;
  {
    TMapUpdate Update(Map);
    Slide->GetElements(Topics);
    Slide->Apply();
    if (FViewer->SlideMode()) {
      FViewer->SetFocusedSlide(Slide);
      Map.Selection().SelectElement(Topics.empty() ? nullptr : Topics.front());
    } else {
      // Emptying the selection first makes each toggle below add its topic; the first one becomes
      // the primary selection.
      Map.Selection().SelectElement(nullptr);
      for (size_t I = 0; I < Topics.size(); ++I) {
        Map.RevealNode(Topics[I]);
        Map.Selection().ToggleSelected(Topics[I], I == 0 ? TSelectionRole::srPrimary : TSelectionRole::srAdded);
      }
    }
  }
  // A slide with no topics left still applies its folding, but there is nothing to zoom onto, so
  // the view stays where it is.
  if (Topics.empty()) {
    Map.Selection().SelectElement(nullptr);
    return;
  }
  Map.UpdateLayout();
  TMindMapPaintSelection Selection(Map);
  Selection.SelectNodes(Topics);
  const TFloatRect R = TMindMap::AddMargin30(Selection.Bounds);
  // The chosen zoom keeps a small slide readable beside the panel; a slide show has the whole
  // screen for one slide, so the slide fills it.
  const double Limit = FViewer->SlideMode() ? MaxZoom : FZoom / 100.0;
  // The edges are rounded, not the size: Left 10.4 with Width 20.3 ends at 30.7 and gives 31,
  // where rounding the width alone would give 30.
  FViewer->ZoomToRect({Round(R.Left), Round(R.Top), Round(R.Left + R.Width), Round(R.Top + R.Height)},
                      FAnimatedScroll ? TScrollMotion::smAnimated : TScrollMotion::smJump, Limit);
}

// Callers check FViewer first. The cast relies on the etsNodes filter, which asks for topics only.
std::vector<TMindMapNode*> TSlidesPanelCore::SelectedTopics() const {
  std::vector<TMindMapNode*> Topics;
  for (TMindMapElement* E : FViewer->MindMap().Selection().GetSelection(etsNodes))
    Topics.push_back(static_cast<TMindMapNode*>(E));
  return Topics;
}

// Callers make sure that slides are bound, and ask before PushUndo, so a refusal leaves neither a
// change nor an undo step.
bool TSlidesPanelCore::MayChangeSlides() {
  if (!FSlides->HasBrokenFile()) return true;
  // A save packs the unread file again while the slides are so marked, so a change made now would
  // be lost without a word.
  if (!OnConfirmBrokenFile || !OnConfirmBrokenFile(FSlides->GetBrokenFileMessage())) return false;
  FSlides->AcceptBrokenFile();
  return true;
}

void TSlidesPanelCore::WarnNoTopic() const {
  FeedbackCenter().ShowFeedback(Translate("error_caption", "Error"),
                                Translate("error_no_topic_selected", "No Topic selected"), TFeedbackKind::fkWarning);
}

bool TSlidesPanelCore::AddSlide() {
  if (!FViewer) return false;
  // The topic check comes before the question about an unread file, so the user is not asked to
  // give a file up for a command that cannot run.
  if (SelectedTopics().empty()) {
    WarnNoTopic();
    return false;
  }
  if (!MayChangeSlides()) return false;
  FViewer->MindMap().PushUndo(Translate("action_add_slide", "Add Slide"));
  // Ending the view's interaction may have changed the selection.
  const std::vector<TMindMapNode*> Topics = SelectedTopics();
  const int Position = InsertPosition();
  TMapSlide* Slide = FSlides->InsertSlide(Position);
  Slide->Capture(&Topics);
  // The thumbnail is drawn at once, and RenderThumbnail puts the current folding back, so the
  // user's view of the map is kept.
  RenderThumbnail(*Slide);
  SelectSlide(Position, TSlideShowing::ssSelectOnly);
  return true;
}

// Walks the branches and unfolds one level at a time. A theme C with children A and B, where A has
// the child A1, gives [C, A, B] and then [A, A1]; B and A1 have no children and get no slide of
// their own.
void TSlidesPanelCore::AddDefaultSlides() {
  if (!FViewer || !MayChangeSlides()) return;
  TMindMap& Map = FViewer->MindMap();
  Map.PushUndo(Translate("action_add_default_slides", "Add Default Slides"));
  // Holds the user's folding for the whole walk. RenderThumbnail saves and restores as well, but
  // only the folding the loop has set up for the current slide.
  TTopicStates Saved(Map);
  const int First = InsertPosition();
  int Position = First;
  {
    TMapUpdate Update(Map);
    TMapSlidesUpdate SlidesUpdate(*FSlides);
    // The themes, and below the children, are copied, so the loops do not depend on the map's own
    // lists while topics are revealed and slides captured.
    const std::vector<TMindMapNode*> Themes = Map.CentralThemes();
    for (TMindMapNode* Theme : Themes) {
      // Depth first, children in order; iterative, since maps come from files.
      std::vector<TMindMapNode*> Stack{Theme};
      while (!Stack.empty()) {
        TMindMapNode* N = Stack.back();
        Stack.pop_back();
        const std::vector<TMindMapNode*> Children = N->Children();
        if (!N->GetParent() || !Children.empty()) {
          // The topic is opened and its children are closed, so the slide shows exactly one level.
          // Each child with children is opened again when its own turn comes.
          N->SetCollapsed(false);
          Map.RevealNode(N);
          for (TMindMapNode* C : Children) {
            Map.RevealNode(C);
            C->SetCollapsed(true);
          }
          Map.UpdateLayout();
          std::vector<TMindMapNode*> Topics{N};
          Topics.insert(Topics.end(), Children.begin(), Children.end());
          // Counting the position up puts the slides behind one another in walking order, after
          // the slide that was focused at the start.
          TMapSlide* Slide = FSlides->InsertSlide(Position++);
          Slide->Capture(&Topics);
          RenderThumbnail(*Slide);
        }
        Stack.insert(Stack.end(), Children.rbegin(), Children.rend());
      }
    }
    Saved.Restore();
  }
  Map.UpdateLayout();
  // Focuses the first new slide; if none was made, the focus stays where it was.
  SelectSlide(Position > First ? First : FFocused, TSlideShowing::ssSelectOnly);
}

// With T at position 4 and the children C1 and C2, the slides are [T] at 4, [T, C1] at 5 and [T,
// C1, C2] at 6. Topics grows by one child per step and is captured anew each time.
bool TSlidesPanelCore::AddChildrenSequence() {
  if (!FViewer) return false;
  TMindMap& Map = FViewer->MindMap();
  if (!Map.Selection().GetSelectedNode()) {
    WarnNoTopic();
    return false;
  }
  if (!MayChangeSlides()) return false;
  Map.PushUndo(Translate("action_slides_show_children_sequentially", "Show Children Sequentially"));
  // Read again after PushUndo, which may have changed the selection, as in AddSlide.
  TMindMapNode* Topic = Map.Selection().GetSelectedNode();
  if (!Topic) return false;
  TTopicStates Saved(Map);
  const int Position = InsertPosition();
  {
    TMapUpdate Update(Map);
    TMapSlidesUpdate SlidesUpdate(*FSlides);
    std::vector<TMindMapNode*> Topics{Topic};
    TMapSlide* Slide = FSlides->InsertSlide(Position);
    // The opening slide is captured before any child is revealed, so it keeps the folding the user
    // had.
    Slide->Capture(&Topics);
    RenderThumbnail(*Slide);
    const std::vector<TMindMapNode*> Children = Topic->Children();
    for (size_t I = 0; I < Children.size(); ++I) {
      Map.RevealNode(Children[I]);
      Map.UpdateLayout();
      Topics.push_back(Children[I]);
      Slide = FSlides->InsertSlide(Position + static_cast<int>(I) + 1);
      Slide->Capture(&Topics);
      RenderThumbnail(*Slide);
    }
    // The user's folding returns before both updates close; the layout after the block then
    // matches it.
    Saved.Restore();
  }
  Map.UpdateLayout();
  SelectSlide(Position, TSlideShowing::ssSelectOnly);
  return true;
}

bool TSlidesPanelCore::Retake() {
  if (!FViewer || FFocused < 0 || SelectedTopics().empty() || !MayChangeSlides()) return false;
  // The list reports no change for a retake; the step marks the document.
  FViewer->MindMap().PushUndo(Translate("action_retake_slide", "Retake Slide"));
  const std::vector<TMindMapNode*> Topics = SelectedTopics();
  if (Topics.empty() || FFocused < 0) return false;
  TMapSlide* Slide = FSlides->GetSlide(FFocused);
  Slide->Capture(&Topics);
  RenderThumbnail(*Slide);
  // Count and order are unchanged, so only this slide's picture is reported, not the whole list.
  if (OnThumbnailChanged) OnThumbnailChanged(FFocused);
  return true;
}

void TSlidesPanelCore::DeleteFocused() {
  if (!FSlides || FFocused < 0 || !MayChangeSlides()) return;
  // Nothing asks before a slide goes: the step brings it back.
  FViewer->MindMap().PushUndo(Translate("action_delete", "Delete"));
  const int Index = FFocused;
  // The focus is cleared before the deletion, so that listeners told of the list change do not
  // take the slide that moves into this index for the focused one. SetFocused then announces the
  // loss.
  FFocused = -1;
  FSlides->Delete(Index);
  SetFocused(-1);
}

void TSlidesPanelCore::DeleteAll() {
  if (!FSlides || !MayChangeSlides()) return;
  FViewer->MindMap().PushUndo(Translate("editor_menu_delete_all", "Delete all"));
  // Cleared first for the same reason as in DeleteFocused.
  FFocused = -1;
  FSlides->Clear();
  SetFocused(-1);
}

void TSlidesPanelCore::MoveUp() {
  if (!FSlides || FFocused <= 0 || !MayChangeSlides()) return;
  FViewer->MindMap().PushUndo(Translate("action_move_up", "Move up"));
  const int Target = FFocused - 1;
  FSlides->Exchange(FFocused, Target);
  // The focus travels with the slide, so repeated commands keep moving the same one.
  SelectSlide(Target, TSlideShowing::ssSelectOnly);
}

void TSlidesPanelCore::MoveDown() {
  if (!FSlides || FFocused < 0 || FFocused >= Count() - 1 || !MayChangeSlides()) return;
  FViewer->MindMap().PushUndo(Translate("action_move_down", "Move down"));
  const int Target = FFocused + 1;
  FSlides->Exchange(FFocused, Target);
  SelectSlide(Target, TSlideShowing::ssSelectOnly);
}

void TSlidesPanelCore::MoveFocusedTo(int Target) {
  // Dropping a slide on its own place returns before the question about an unread file and before
  // an undo step is made.
  if (!FSlides || FFocused < 0 || Target < 0 || Target >= Count() || Target == FFocused || !MayChangeSlides()) return;
  FViewer->MindMap().PushUndo(Translate("action_move", "Move"));
  FSlides->Move(FFocused, Target);
  SelectSlide(Target, TSlideShowing::ssSelectOnly);
}

// Only drops the pictures; drawing them again is left to RenderNextThumbnail. It needs no undo
// step and does not ask about an unread file.
void TSlidesPanelCore::Refresh() {
  for (int I = 0; I < Count(); ++I) FSlides->GetSlide(I)->SetThumbnail(nullptr);
  if (OnSlidesChanged) OnSlidesChanged();
}

void TSlidesPanelCore::StartShow() {
  // An existing record is kept, so starting again during a show still leads back to the state
  // before the first start.
  if (FViewer && !FShow) FShow = std::make_unique<TSlideShowRecord>(*FViewer);
  SelectSlide(0, TSlideShowing::ssShow);
}

void TSlidesPanelCore::EndShow() {
  // The record is taken out before it is restored, so ShowRecorded is already false meanwhile and
  // a nested EndShow finds nothing to do.
  std::unique_ptr<TSlideShowRecord> Show = std::move(FShow);
  if (Show && FViewer) Show->Restore(*FViewer);
}

void TSlidesPanelCore::ForgetShow() noexcept {
  FShow.reset();
}

// Stops at the last slide without wrapping, and does nothing when no slide is focused.
void TSlidesPanelCore::NextSlide() {
  if (FFocused >= 0 && FFocused < Count() - 1) SelectSlide(FFocused + 1, TSlideShowing::ssShow);
}

void TSlidesPanelCore::PreviousSlide() {
  if (FFocused > 0 && FFocused < Count()) SelectSlide(FFocused - 1, TSlideShowing::ssShow);
}

// Changes the live map for the drawing: save the folding, apply the slide, lay out, draw, restore,
// lay out again. The map must not be left between these steps, or the user would see the slide's
// folding.
void TSlidesPanelCore::RenderThumbnail(TMapSlide& Slide) {
  if (!FViewer) return;
  TMindMap& Map = FViewer->MindMap();
  TTopicStates Saved(Map);
  std::unique_ptr<TImageSurface> Picture;
  // The update lies inside the try block, so it is closed before the restoring below whether or
  // not the drawing threw.
  try {
    TMapUpdate Update(Map);
    Slide.Apply();
    Map.UpdateLayout();
    std::vector<TMindMapNode*> Topics;
    Slide.GetElements(Topics);
    Picture = std::make_unique<TImageSurface>(
        DrawThumbnail ? DrawThumbnail(Map, Topics)
                      : TMindMapPainter::CreateSlideThumbnail(Map, Topics, FocusOf(FSuppressDimmed),
                                                              SlideThumbnailWidth, SlideThumbnailHeight));
  } catch (...) {
    // Not tried again on the next paint: the placeholder stands until a refresh.
    Picture = std::make_unique<TImageSurface>(SlidePlaceholderPicture());
  }
  {
    // Outside the try block, so the folding comes back after a failed drawing too.
    TMapUpdate Update(Map);
    Saved.Restore();
  }
  Map.UpdateLayout();
  // The slide takes over the picture, which is set on both paths. RenderNextThumbnail relies on
  // that to move on to the next slide.
  Slide.SetThumbnail(std::move(Picture));
}

bool TSlidesPanelCore::ThumbnailsMissing() const {
  for (int I = 0; I < Count(); ++I)
    if (!FSlides->GetSlide(I)->GetThumbnail()) return true;
  return false;
}

// Draws at most one picture per call, so a caller can spread the work out and stop at -1.
int TSlidesPanelCore::RenderNextThumbnail() {
  for (int I = 0; I < Count(); ++I) {
    TMapSlide* Slide = FSlides->GetSlide(I);
    if (Slide->GetThumbnail()) continue;
    RenderThumbnail(*Slide);
    if (OnThumbnailChanged) OnThumbnailChanged(I);
    return I;
  }
  return -1;
}

void TSlidesPanelCore::SetZoom(int Percent) {
  if (Percent == FZoom) return;
  FZoom = Percent;
  SaveState();
}

void TSlidesPanelCore::SetAnimatedScroll(bool Value) {
  if (Value == FAnimatedScroll) return;
  FAnimatedScroll = Value;
  SaveState();
}

void TSlidesPanelCore::SetSuppressDimmed(bool Value) {
  if (Value == FSuppressDimmed) return;
  FSuppressDimmed = Value;
  if (FViewer) FViewer->SetSlideFocus(Value);
  SaveState();
}

void TSlidesPanelCore::SaveState() {
  // The hook runs even while the options are being loaded, so that the panel shows the loaded
  // values; only the storing is held back.
  if (OnOptionsChanged) OnOptionsChanged();
  if (FLoading) return;
  TDictionary Values;
  // The stored dictionary is read first, so other values kept under this name survive the write.
  FormStateStore().GetStateDictionary(SlidesFormStateName, Values);
  auto Bool = [](bool Value) { return Value ? "True" : "False"; };
  Values.SetValue(SlidesZoomValue, std::to_string(FZoom));
  Values.SetValue(SlidesAnimatedScrollValue, Bool(FAnimatedScroll));
  Values.SetValue(SlidesSuppressDimmedValue, Bool(FSuppressDimmed));
  FormStateStore().SetStateDictionary(SlidesFormStateName, Values);
}

// The defaults go in first and then serve as fallbacks: if only a zoom of 150 is stored, the
// result is 150 with both switches on.
void TSlidesPanelCore::RestoreState() {
  FLoading = true;
  SetZoom(100);
  SetAnimatedScroll(true);
  SetSuppressDimmed(true);
  TDictionary Values;
  if (FormStateStore().GetStateDictionary(SlidesFormStateName, Values)) {
    SetZoom(Values.GetInteger(SlidesZoomValue, FZoom));
    SetAnimatedScroll(Values.GetBool(SlidesAnimatedScrollValue, FAnimatedScroll));
    SetSuppressDimmed(Values.GetBool(SlidesSuppressDimmedValue, FSuppressDimmed));
  }
  FLoading = false;
}

}  // namespace iw
