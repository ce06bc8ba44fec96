// Hit testing of a map, in map coordinates, and the drop targets and markers of drags.
#include "model/document/IWMindMapsHitTests.h"

#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"

namespace iw {

// Finds what lies under a map point by asking themes, relations and groups in turn and returning
// the first hit. Lists of themes, cross links and groups are walked from the end, so a later entry
// wins over an earlier one. The drop-target rules build on the topic search and then refuse topics
// that cannot take the drag. The drag markers belong to the map; the free functions at the end
// only fill or clear them, the rearrange marker through an installed callback.
TMindMapElement* TMapHitTests::HitTest(const TFloatPoint& Point, const TMindMapNode* Exclude,
                                       TContainedElements Contained) const {
  for (auto It = FMap.CentralThemes().rbegin(); It != FMap.CentralThemes().rend(); ++It)
    if (TMindMapElement* E = (*It)->FindAt(Point, Exclude, Contained)) return E;
  return nullptr;
}

TMindMapNode* TMapHitTests::FindTopicAt(const TFloatPoint& Point, const TMindMapNode* Exclude) const {
  return AsMindMapNode(HitTest(Point, Exclude, TContainedElements::ceSkip));
}

TMindMapNode* TMapHitTests::FindNodeAt(const TFloatPoint& Point) const {
  for (auto It = FMap.CentralThemes().rbegin(); It != FMap.CentralThemes().rend(); ++It)
    if (TMindMapNode* N = (*It)->FindIndicatorAt(Point)) return N;
  return nullptr;
}

TMindMapElement* TMapHitTests::FindRelationAt(const TFloatPoint& Point) const {
  auto Test = [&Point](TMindMapRelation& R) -> TMindMapElement* {
    // A hidden relation is skipped whole, so its free texts and images cannot be hit either.
    if (!R.IsVisible()) return nullptr;
    if (TContainedElement* E = R.FindElementAt(Point, nullptr)) return E;
    return R.HitTest(Point) ? &R : nullptr;
  };
  // The test comes before the decrement: a count of 3 visits 2, 1, 0, and a count of 0 visits
  // nothing.
  for (int I = FMap.GetCrossLinkCount(); I-- > 0;)
    if (TMindMapElement* E = Test(*FMap.GetCrossLink(I))) return E;
  for (int I = 0; I < FMap.GetNodeCount(); ++I)
    if (TMindMapElement* E = Test(FMap.GetNode(I)->GetParentRelation())) return E;
  return nullptr;
}

TNodeGroup* TMapHitTests::FindNodeGroupAt(const TFloatPoint& Point) const {
  for (int I = FMap.GetNodeGroupCount(); I-- > 0;)
    if (TNodeGroup* Group = FMap.GetNodeGroup(I); Group->HitTest(Point)) return Group;
  return nullptr;
}

TMindMapNode* TMapHitTests::FindDropParent(TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                                           const TFloatPoint& Point) const {
  if (!Node || Nodes.empty()) return nullptr;
  // Only Node is left out of the search; the other dragged topics can still be found here and are
  // refused by the loop below.
  TMindMapNode* Candidate = FindTopicAt(Point, Node);
  if (!Candidate) return nullptr;
  const TLayoutMode Own = Candidate->GetLayoutMode();
  // lmParent means the topic has no layout mode of its own, so the inherited one decides whether
  // it acts as a matrix.
  const TLayoutMode Effective = Own != TLayoutMode::lmParent ? Own : Candidate->GetInheritedLayoutMode();
  if (Effective == TLayoutMode::lmMatrix || Candidate == Node->GetParent()) return nullptr;
  // One topic that cannot move refuses the drop for the whole selection; null entries are passed
  // over.
  for (TMindMapNode* N : Nodes)
    if (N && (N->GetParent() == Candidate || !N->CanMoveTo(Candidate))) return nullptr;
  return Candidate;
}

TMindMapNode* TMapHitTests::FindContainerDropTarget(TContainedElement* Element, const TFloatPoint& Point,
                                                    bool CtrlDown) const {
  if (!Element) return nullptr;
  TMindMapNode* Own = AsMindMapNode(Element->GetContainer());
  if (!Own) return nullptr;
  TMindMapNode* Target = FindTopicAt(Point, nullptr);
  // Past this line the point is on the element's own topic, so CtrlDown has no effect on other
  // topics or on empty space.
  if (Target != Own) return Target;
  if (IsNestedLabel(Element)) return Target;
  return CtrlDown ? nullptr : Target;
}

// ---- Drag markers

namespace {
// Returns a reference to the one static slot, so the setter and the reader share it; both must run
// on the main thread.
TRearrangeMarkerTest& MarkerTest() {
  AssertMainThread();
  static TRearrangeMarkerTest Test = nullptr;
  return Test;
}
}  // namespace

void SetRearrangeMarkerTest(TRearrangeMarkerTest Test) noexcept {
  NoteHookInstalled("SetRearrangeMarkerTest", static_cast<bool>(Test));
  MarkerTest() = Test;
}

void UpdateRearrangeMarker(TMindMap& Map, TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                           const TFloatPoint& Point) {
  const TRearrangeMarkerTest Test = MarkerTest();
  // A test that returns true has filled the marker itself, so it is left alone.
  if (!Test || !Test(Map, Node, Nodes, Point)) Map.GetRearrangeMarker().Clear();
}

void FindContainerTextDropMarker(TMindMap& Map, TMindMapText* Text, const TFloatPoint& Point) {
  TRearrangeMarker& Marker = Map.GetLabelInsertionMarker();
  TCompositeElement* Container = Text ? Text->GetContainer() : nullptr;
  if (Container && Text->IsNested()) {
    TContainedElement* Under = Container->FindElementAt(Point, Text);
    if (IsNestedLabel(Under)) {
      Marker.Rect = Under->Bounds();
      Marker.Valid = true;
      return;
    }
  }
  // Only the flag is reset; Rect keeps its last value and means something only while Valid is
  // true.
  Marker.Valid = false;
}

}  // namespace iw
