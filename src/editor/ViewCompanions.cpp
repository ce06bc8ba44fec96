// Scroll animation, panning, the rubber band and auto focus.
#include "editor/ViewCompanions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "editor/InfiniteScrollWindow.h"
#include "foundation/CairoContext.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/SysUtils.h"

namespace iw {

// ---- Animation

double Ease(TEasing Easing, double P) noexcept {
  // Every curve takes 0 to 0 and 1 to 1. The two-part curves meet at P = 0.5 with 0.5; eQuadInOut,
  // for example, gives 0.125 at P = 0.25.
  switch (Easing) {
    case TEasing::eLinear:
      return P;
    case TEasing::eCosine:
      return (1 - std::cos(std::numbers::pi * P)) / 2;
    case TEasing::eQuadInOut:
      return P < 0.5 ? 2 * P * P : (4 - 2 * P) * P - 1;
    case TEasing::eCubicInOut:
      return P < 0.5 ? 4 * P * P * P : (2 * P - 2) * (P - 1) * (2 * P - 2) + 1;
    case TEasing::eSmoothStep:
      return (3 - 2 * P) * P * P;
  }
  return P;
}

TAnimator::TAnimator() = default;
TAnimator::~TAnimator() = default;

void TAnimator::Start() {
  FStartTick = GetTickCount();
  FProgress = 0;
  FRunning = true;
  // A restart keeps the running timer; the new start tick alone begins the time again.
  if (!FTimer) FTimer = std::make_unique<TPlatformTimer>(TickInterval, [this] { Tick(); });
}

void TAnimator::Stop() {
  FTimer.reset();
  FProgress = 0;
  FRunning = false;
}

void TAnimator::SetProgress(double P) {
  if (P == FProgress) return;
  FProgress = P;
  Animate(P);
}

void TAnimator::Tick() {
  if (!FRunning) return;
  // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32 ms.
  const uint32_t T = GetTickCount() - FStartTick;
  if (T == 0) return;
  if (T < Duration) {
    SetProgress(Ease(Easing, static_cast<double>(T) / Duration));
    return;
  }
  // A late tick still ends at exactly 1, so the animation lands on its target. Stop must follow,
  // because it sets the progress back to 0 without another Animate.
  SetProgress(1);
  Stop();
}

void TScrollAnimator::Start(TPoint Delta) {
  // A scroll started during another one ends that one where it stands and measures Delta from
  // there.
  Stop();
  FDelta = {static_cast<double>(Delta.X), static_cast<double>(Delta.Y)};
  const TPoint O = FWindow.ScrollOrigin();
  FStartOrigin = {static_cast<double>(O.X), static_cast<double>(O.Y)};
  TAnimator::Start();
}

void TScrollAnimator::Animate(double P) {
  // Each step is computed from the start origin, so rounding errors do not add up: start 100 and
  // delta 50 give 125 at P = 0.5.
  FWindow.SetScrollOrigin({Round(FStartOrigin.X + FDelta.X * P), Round(FStartOrigin.Y + FDelta.Y * P)});
}

// ---- Panning

void TMindMapScroller::SetActive(bool Value) {
  if (FActive == Value) return;
  // Set before the call, so that the handler reads the new state from IsActive, as the one
  // TViewBuffer installs does.
  FActive = Value;
  if (OnActiveChanged) OnActiveChanged(*this);
}

void TMindMapScroller::Start(TPoint P, TPanStart Mode) {
  // A pan still active ends first, and its end is reported before the new start.
  Stop();
  FStartPoint = P;
  FImmediate = Mode == TPanStart::psImmediate;
  const TPoint O = FWindow.ScrollOrigin();
  // The anchor is the scrolled position under the pointer, and Track keeps it there: origin 200
  // and a press at 30 give 230, so the pointer at 50 sets the origin to 180.
  FAnchor = {static_cast<double>(O.X) + P.X, static_cast<double>(O.Y) + P.Y};
  SetActive(true);
}

void TMindMapScroller::Stop() {
  FMoved = false;
  FImmediate = false;
  SetActive(false);
}

bool TMindMapScroller::Track(TPoint P) {
  if (!FActive) return false;
  if (!FMoved) {
    const int64_t DX = P.X - FStartPoint.X, DY = P.Y - FStartPoint.Y;
    // Moves shorter than 5 pixels do not scroll yet, but the active pan still claims them by
    // returning true. A move of (3, 4) gives 25 and starts scrolling.
    if (DX * DX + DY * DY < 25) return true;
    FMoved = true;
  }
  FWindow.SetScrollOrigin({Round(FAnchor.X - P.X), Round(FAnchor.Y - P.Y)});
  return true;
}

bool TMindMapScroller::Finish() {
  // Read before Stop clears both flags. An immediate pan counts even without movement; any other
  // counts only once it passed the threshold.
  const bool Result = FImmediate ? FActive : FMoved;
  Stop();
  return Result;
}

// ---- Rubber band

void TDragSelector::Start(const TFloatPoint& P, TBandMode Mode) {
  Cancel();
  FStart = FCurrent = P;
  FActive = true;
  FMode = Mode;
}

void TDragSelector::Cancel() {
  if (!FActive) return;
  FActive = false;
  if (FShown) {
    FShown = false;
    FEditor.Invalidate();
  }
}

void TDragSelector::Track(const TFloatPoint& P) {
  if (!FActive) return;
  if (!FShown) {
    // The points are in map units, so the scale turns their distance into pixels: at scale 0.5 the
    // band appears after 10 units. The lower bound lets it appear even when the scale is 0.
    const double S = std::max(0.01, FScale());
    const double DX = P.X - FStart.X, DY = P.Y - FStart.Y;
    if (S * S * (DX * DX + DY * DY) < 25) return;
    FShown = true;
  }
  FCurrent = P;
  FEditor.Invalidate();
}

bool TDragSelector::Paint(TCairoContext& Context) const {
  // Only adds the rectangle to the path; drawing it is left to the caller, and false means that
  // nothing was added.
  if (!FShown) return false;
  const TFloatRect R = RectFromPoints(FStart, FCurrent);
  Context.Rectangle(R.Left, R.Top, R.Width, R.Height);
  return true;
}

bool TDragSelector::Finish() {
  if (!FActive) return false;
  TMindMap& Map = *FEditor.GetMindMap();
  {
    // The inner block closes the update before Cancel asks for the repaint. A band that never
    // showed still has FCurrent at FStart, so the rectangle is the single point of the press.
    TMapUpdate Update(Map);
    const TFloatRect R = RectFromPoints(FStart, FCurrent);
    TMindMapNode* Kept = nullptr;
    bool First = false;
    if (FMode == TBandMode::bmReplace) {
      TMindMapNode* Primary = AsMindMapNode(Map.Selection().GetSelectedElement());
      // When replacing, a primary topic touched by the band keeps its role. Otherwise the
      // selection is emptied and the first touched topic in map order becomes primary.
      if (Primary && FloatRectsIntersect(Primary->Bounds(), R)) {
        Map.Selection().SelectElement(Primary);
        Kept = Primary;
      } else {
        Map.Selection().SelectElement(nullptr);
        First = true;
      }
    }
    for (int I = 0; I < Map.GetNodeCount(); ++I) {
      TMindMapNode* N = Map.GetNode(I);
      // Kept is already selected, and toggling it would take it out again.
      if (N == Kept || !N->IsVisible() || !FloatRectsIntersect(N->Bounds(), R)) continue;
      Map.Selection().ToggleSelected(N, First ? TSelectionRole::srPrimary : TSelectionRole::srAdded);
      First = false;
    }
  }
  Cancel();
  return true;
}

// ---- Auto focus

namespace {

// Lives outside the class, so one value serves every TAutoFocuser.
bool GIncludeCrossLinkedNodes = false;

// Marks the element together with the images and texts it contains.
void SetFocused(TCompositeElement& E, bool Value) {
  E.Focused = Value;
  for (int I = 0; I < E.GetElementCount(); ++I) E.GetElement(I)->Focused = Value;
}

}  // namespace

bool TAutoFocuser::IncludeCrossLinkedNodes() noexcept {
  return GIncludeCrossLinkedNodes;
}

void TAutoFocuser::SetIncludeCrossLinkedNodes(bool Value) {
  if (Value == GIncludeCrossLinkedNodes) return;
  GIncludeCrossLinkedNodes = Value;
  if (OnIncludeCrossLinkedNodesChanged) OnIncludeCrossLinkedNodesChanged();
}

int TAutoFocuser::Depth() const noexcept {
  switch (FMode) {
    case TAutoFocusMode::afmSelectedAndChildren:
      return 1;
    case TAutoFocusMode::afmBranch:
      // The largest int stands for no depth limit.
      return 2147483647;
    default:
      return 0;
  }
}

void TAutoFocuser::SetMode(TAutoFocusMode Mode) {
  if (Mode == FMode) return;
  // Locked topics belong to the locked mode alone. Entering that mode here without any makes the
  // next Apply switch it off.
  if (FMode == TAutoFocusMode::afmLocked) FLocked.clear();
  FMode = Mode;
  if (OnChange) OnChange(*this);
}

bool TAutoFocuser::LockSelection(TMindMap& Map) {
  const std::vector<TMindMapNode*> Roots = Map.Selection().GetSelectedRootNodes();
  if (Roots.empty()) {
    FeedbackCenter().ShowFeedback(Translate("error_caption", "Error"),
                                  Translate("error_no_topic_selected", "No Topic selected"), TFeedbackKind::fkWarning);
    return false;
  }
  FLocked.clear();
  // The guid is kept beside the pointer so that ApplyLocked can find the topic again when the
  // pointer no longer fits.
  for (TMindMapNode* N : Roots) FLocked.push_back({N->EnsureGuid(), N});
  // SetMode would stay silent when the mode is locked already, yet a new set of topics is a change
  // that has to be reported.
  if (FMode == TAutoFocusMode::afmLocked) {
    if (OnChange) OnChange(*this);
  } else {
    FMode = TAutoFocusMode::afmLocked;
    if (OnChange) OnChange(*this);
  }
  return true;
}

// Runs while the paint flags are collected. It may switch the mode off and fire OnChange, so the
// caller asks Active again afterwards.
void TAutoFocuser::Apply(TMindMap& Map) {
  if (FMode == TAutoFocusMode::afmLocked)
    ApplyLocked(Map);
  else if (Active())
    ApplySelected(Map);
}

void TAutoFocuser::ApplyLocked(TMindMap& Map) {
  // Walks backwards so that erasing an entry does not shift those still to be visited.
  for (size_t I = FLocked.size(); I-- > 0;) {
    TNodeReference& R = FLocked[I];
    // The topic may be gone: it is looked up by address before it is read.
    if (R.Node && (Map.IndexOfNode(R.Node) < 0 || !R.Node->IsGuid(R.Guid))) R.Node = nullptr;
    if (!R.Node) R.Node = Map.FindNodeByGuid(R.Guid);
    if (!R.Node) FLocked.erase(FLocked.begin() + static_cast<std::ptrdiff_t>(I));
  }
  if (FLocked.empty()) {
    SetMode(TAutoFocusMode::afmDisabled);
    return;
  }
  // The locked topics with their whole branches; a topic locked inside another locked branch
  // counts once.
  std::set<const TMindMapNode*> L;
  for (TNodeReference& R : FLocked) {
    std::vector<TMindMapNode*> Subtree;
    R.Node->AddSubtreeToList(Subtree);
    L.insert(Subtree.begin(), Subtree.end());
  }
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode* N = Map.GetNode(I);
    const bool In = L.contains(N);
    SetFocused(*N, In);
    // A line needs both its ends in the set, so the one from a locked topic up to a parent outside
    // stays unfocused.
    SetFocused(N->GetParentRelation(), In && N->GetParent() && L.contains(N->GetParent()));
  }
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    TCrossLink* C = Map.GetCrossLink(I);
    SetFocused(*C, L.contains(C->GetSource()) && L.contains(C->GetTarget()));
  }
  for (int I = 0; I < Map.GetNodeGroupCount(); ++I) {
    TNodeGroup* G = Map.GetNodeGroup(I);
    bool Any = false;
    // One member in the set is enough to focus the group.
    for (TMindMapNode* N : G->Nodes()) Any = Any || L.contains(N);
    G->Focused = Any;
  }
}

void TAutoFocuser::ApplySelected(TMindMap& Map) {
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode* N = Map.GetNode(I);
    // This pass overwrites the marks of the previous paint on all topics and their lines; the
    // steps below only add to it.
    SetFocused(*N, N->Selected);
    TParentRelation& R = N->GetParentRelation();
    SetFocused(R, R.Selected);
  }
  const int D = Depth();
  const std::vector<TMindMapElement*>& Topics = Map.Selection().GetSelection(etsNodes);
  if (D > 0 && !Topics.empty()) {
    // Levels below each selected topic, walked breadth first so that a depth limit holds.
    std::vector<std::pair<TMindMapNode*, int>> Queue;
    for (TMindMapElement* E : Topics) Queue.push_back({static_cast<TMindMapNode*>(E), 0});
    for (size_t Q = 0; Q < Queue.size(); ++Q) {
      // Copied, not referenced, because push_back below may move the queue's storage.
      auto [N, Level] = Queue[Q];
      // With a depth of 1 the children are marked and queued at level 1, but not expanded.
      if (Level >= D) continue;
      for (TMindMapNode* C : N->Children()) {
        SetFocused(*C, true);
        SetFocused(C->GetParentRelation(), true);
        Queue.push_back({C, Level + 1});
      }
    }
    if (GIncludeCrossLinkedNodes)
      for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
        TCrossLink* C = Map.GetCrossLink(I);
        if (!C->HasBothEnds()) continue;
        // At depth 1 only a selected end brings in its partner. For whole branches any focused end
        // does, including one focused by an earlier link of this loop.
        const bool Hit = D <= 1 ? C->GetSource()->Selected || C->GetTarget()->Selected
                                : C->GetSource()->Focused || C->GetTarget()->Focused;
        if (Hit) C->GetSource()->Focused = C->GetTarget()->Focused = true;
      }
  }
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    TCrossLink* C = Map.GetCrossLink(I);
    // Comes after the topics are settled, because an unselected link is focused only when both its
    // ends are.
    SetFocused(*C, C->Selected || (C->HasBothEnds() && C->GetSource()->Focused && C->GetTarget()->Focused));
  }
  for (TMindMapElement* E : Map.Selection().GetSelection(etsImages | etsTexts)) E->Focused = true;
  for (int I = 0; I < Map.GetNodeGroupCount(); ++I) Map.GetNodeGroup(I)->Focused = Map.GetNodeGroup(I)->Selected;
}

// ---- Touch taps

TTouchGestureRecognizer::TTouch* TTouchGestureRecognizer::Find(uintptr_t Id) {
  // Ended touches stay in the list until the last finger lifts, so an id used again must not find
  // its old entry.
  for (TTouch& T : FTouches)
    if (T.Id == Id && !T.Ended) return &T;
  return nullptr;
}

void TTouchGestureRecognizer::Forget(uintptr_t Id) {
  if (TTouch* T = Find(Id)) T->Ended = true;
  // The sequence is over only when no finger is down; until then both the touches and the spoiled
  // mark are kept.
  if (std::all_of(FTouches.begin(), FTouches.end(), [](const TTouch& T) { return T.Ended; })) {
    FTouches.clear();
    FSpoiled = false;
  }
}

void TTouchGestureRecognizer::TouchBegin(uintptr_t Id, const TFloatPoint& P, uint32_t Time) {
  if (Find(Id)) return;
  FTouches.push_back({Id, P, P, Time, 0, false});
  // Lifted fingers count too: a third contact rules out a gesture until all are up.
  if (FTouches.size() > 2) FSpoiled = true;
}

void TTouchGestureRecognizer::TouchUpdate(uintptr_t Id, const TFloatPoint& P) {
  TTouch* T = Find(Id);
  if (!T) return;
  T->Last = P;
  // Measured from the start point, and final: moving the finger back does not help.
  if (std::hypot(P.X - T->Start.X, P.Y - T->Start.Y) > Slop) FSpoiled = true;
}

std::optional<TRecognizedGesture> TTouchGestureRecognizer::TouchEnd(uintptr_t Id, const TFloatPoint& P, uint32_t Time) {
  TTouch* T = Find(Id);
  if (!T) return std::nullopt;
  // The release point is checked as well, so a jump at the lift spoils the gesture.
  TouchUpdate(Id, P);
  T->Up = Time;
  std::optional<TRecognizedGesture> Result;
  if (!FSpoiled && FTouches.size() == 2) {
    const TTouch& A = FTouches[0];
    const TTouch& B = FTouches[1];
    const TTouch& Other = T == &A ? B : A;
    auto Tapped = [](const TTouch& X) { return X.Up - X.Down <= TapMs; };
    // Touches are stored in order of arrival, so B is never the first. Landing together makes a
    // two-finger tap, reported at the second release halfway between the starts: (10, 20) and (30,
    // 40) give (20, 30).
    if (B.Down - A.Down <= TogetherMs) {
      if (Other.Ended && Tapped(A) && Tapped(B))
        Result = TRecognizedGesture{TTouchGesture::tgTwoFingerTap,
                                    {(A.Start.X + B.Start.X) / 2, (A.Start.Y + B.Start.Y) / 2}};
    } else if (T == &B && !A.Ended && Tapped(B)) {
      // The second finger tapped while the first was held; the gesture is placed at the held
      // finger.
      Result = TRecognizedGesture{TTouchGesture::tgPressAndTap, A.Last};
    }
    // One sequence yields at most one gesture.
    if (Result) FSpoiled = true;
  }
  // Has to come last: it may clear the list that T, A and B point into.
  Forget(Id);
  return Result;
}

void TTouchGestureRecognizer::TouchCancel(uintptr_t Id) {
  if (!Find(Id)) return;
  // Set before Forget, which clears it again if this was the last finger down.
  FSpoiled = true;
  Forget(Id);
}

}  // namespace iw
