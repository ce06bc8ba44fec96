// Hit testing of a map: topics, their free texts and images, relations and group borders under a
// point, the drop targets and markers of drags, and revealing hidden topics on the same branches.
#include <gtest/gtest.h>

#include <vector>

#include "ModelTestKit.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsHitTests.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/NodeDecorations.h"

namespace iw {
namespace {

using enum TLayoutMode;

// Shared map for these tests. Root sits at (0, 0) and Other, a second central theme, at (0, 400).
// A and B are children of Root only 4 units apart, so the point (402, 0) lies in both, and A1
// hangs under A at (800, 0). The points in the case tables refer to these positions, so moving a
// topic here changes what the rows mean.
class HitTesting : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Root->SetPosition({0, 0});
    A = Map.NewNode(Root, {400, 0});
    B = Map.NewNode(Root, {404, 0});  // overlaps A, later sibling
    A1 = Map.NewNode(A, {800, 0});
    Other = Map.CreateCentralTheme("Other");
    Other->SetPosition({0, 400});
    Map.UpdateLayout();
  }
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode *Root, *A, *B, *A1, *Other;
};

TEST_F(HitTesting, TopicsElementsAndExclusion) {
  TMindMapImage* Image = A1->AddImage("key", "");
  // A zero offset puts the image over its own topic, so (800, 0) can answer with either Image or
  // A1 and the flag alone decides.
  Image->SetRelativePosition({0, 0});
  Map.UpdateLayout();
  // A third central theme 2 units right of Root: the point (1, 0) lies in both, and the one
  // created later has to win.
  TMindMapNode* Overlap = Map.CreateCentralTheme("Overlap");
  Overlap->SetPosition({2, 0});
  Map.UpdateLayout();
  struct TCase {
    const char* Name;
    TFloatPoint Point;
    // Skips just this topic. Its descendants can still be hit, as the row with A excluded and A1
    // expected shows.
    const TMindMapNode* Exclude;
    bool WithElements;
    TMindMapElement* Expected;
  };
  const TCase Cases[] = {
      {"a topic", {0, 400}, nullptr, false, Other},
      {"the later sibling wins", {402, 0}, nullptr, false, B},
      {"the excluded topic is skipped", {402, 0}, B, false, A},
      {"the later central theme wins", {1, 0}, nullptr, false, Overlap},
      {"a descendant of the excluded topic is found", {800, 0}, A, false, A1},
      {"contained elements come first when asked for", {800, 0}, nullptr, true, Image},
      {"else the topic", {800, 0}, nullptr, false, A1},
      {"nothing", {-5000, -5000}, nullptr, true, nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto Contained = Case.WithElements ? TContainedElements::ceInclude : TContainedElements::ceSkip;
    EXPECT_EQ(Map.HitTests().HitTest(Case.Point, Case.Exclude, Contained), Case.Expected);
  }
  // The image still lies at this point, yet a search for topics passes it over.
  EXPECT_EQ(Map.HitTests().FindTopicAt({800, 0}, nullptr), A1);
  A->SetCollapsed(true);
  // No layout runs after the folding, so the lost visibility alone must take A1 out of the search.
  EXPECT_EQ(Map.HitTests().FindTopicAt({800, 0}, nullptr), nullptr);  // inside a folded branch
  // The folded topic shows its indicator; a click on it finds the topic.
  TFloatRect Indicator = TNodeDecorations(*A).GetCollapsedIndicatorRect();
  // The point is the middle of the indicator: its left and top edge plus half its width and
  // height.
  EXPECT_EQ(Map.HitTests().FindNodeAt({Indicator.Left + Indicator.Width / 2, Indicator.Top + Indicator.Height / 2}), A);
  EXPECT_EQ(Map.HitTests().FindNodeAt({-5000, -5000}), nullptr);
}

TEST_F(HitTesting, CrossLinksBeforeParentRelations) {
  // The link runs from Other to A1, two topics without a common parent, so hiding Other later
  // leaves A1 and its parent relation in view.
  TCrossLink* Link = Map.NewCrossLink(Other, A1);
  Map.UpdateLayout();
  EXPECT_EQ(Map.HitTests().FindRelationAt(Link->Position()), Link);
  TMindMapText* Label = Link->AddText();
  Label->SetText("label", tfPlain);
  Map.UpdateLayout();
  // The label belongs to the link, but a hit on it returns the label itself and not its owner.
  EXPECT_EQ(Map.HitTests().FindRelationAt(Label->Position()), Label);
  EXPECT_EQ(Map.HitTests().FindRelationAt({-5000, -5000}), nullptr);
  Other->SetHidden(true);
  // Hiding one end is enough to make the link invisible. The check accepts null or a different
  // relation, since something else may lie at the same point.
  EXPECT_NE(Map.HitTests().FindRelationAt(Link->Position()), Link);  // an invisible relation is not hit
  // Two siblings may be linked. The two calls below show what is refused: both ends the same
  // topic, and a null end.
  EXPECT_TRUE(Map.CanCreateCrossLink(A, B));
  EXPECT_FALSE(Map.CanCreateCrossLink(A, A));
  EXPECT_FALSE(Map.CanCreateCrossLink(nullptr, A));
}

TEST_F(HitTesting, DropParents) {
  // The matrix and the topic inside it are both refused as drop parents, so a matrix closes itself
  // and its content to this kind of drop.
  TMindMapNode* Matrix = Map.NewNode(Other, {0, 800});
  Matrix->SetLayoutMode(lmMatrix);
  TMindMapNode* Cell = Map.NewNode(Matrix, {0, 1200});
  Map.UpdateLayout();
  struct TCase {
    const char* Name;
    TMindMapNode* Node;
    // The whole set being dragged, with Node as the topic that leads the drag. An empty set gives
    // no parent even when the point lies on Other.
    std::vector<TMindMapNode*> Nodes;
    TFloatPoint Point;
    TMindMapNode* Expected;
  };
  const TCase Cases[] = {
      {"another topic", A1, {A1}, {0, 400}, Other},
      {"the own parent", B, {B}, {0, 0}, nullptr},
      {"the parent of another dragged topic", B, {B, A1}, {402, 0}, nullptr},
      {"a descendant of a dragged topic", A, {A}, {800, 0}, nullptr},
      {"a dragged topic under another dragged one", B, {B, Other}, {0, 400}, nullptr},
      {"a matrix", A1, {A1}, {0, 800}, nullptr},
      {"a topic inside a matrix", A1, {A1}, {0, 1200}, nullptr},
      {"no topic there", A1, {A1}, {-5000, 0}, nullptr},
      {"no dragged topics", A1, {}, {0, 400}, nullptr},
      {"no topic", nullptr, {A1}, {0, 400}, nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // With B and A1 dragged to (402, 0), the topics at that point are B, which is itself dragged,
    // and A, which is the parent of A1 already, so the answer is null.
    EXPECT_EQ(Map.HitTests().FindDropParent(Case.Node, Case.Nodes, Case.Point), Case.Expected);
  }
  (void)Cell;
}

TEST_F(HitTesting, ContainerDropTargets) {
  TMindMapImage* Image = A1->AddImage("key", "");
  TMindMapText* Free = A1->AddText();
  TMindMapText* Nested = A1->AddText();
  Nested->SetNested(true);
  // This text is owned by a relation and not by a topic, so it gets no drop target even right over
  // Other.
  TMindMapText* OnRelation = A1->GetParentRelation().AddText();
  struct TCase {
    const char* Name;
    TContainedElement* Element;
    TFloatPoint Point;
    // Ctrl matters over the element's own topic: an image or free text then has no target, while a
    // nested label keeps its topic. Over another topic the target stays, as the first row shows.
    bool Ctrl;
    TMindMapNode* Expected;
  };
  const TCase Cases[] = {
      {"an image over another topic", Image, {0, 400}, true, Other},
      {"an image over its own topic", Image, {800, 0}, false, A1},
      {"an image over its own topic with Ctrl", Image, {800, 0}, true, nullptr},
      {"a free text over its own topic with Ctrl", Free, {800, 0}, true, nullptr},
      {"a free text over its own topic", Free, {800, 0}, false, A1},
      {"a nested label over its own topic with Ctrl", Nested, {800, 0}, true, A1},
      {"over nothing", Image, {-5000, 0}, false, nullptr},
      {"a text of a relation", OnRelation, {0, 400}, false, nullptr},
      {"no element", nullptr, {0, 400}, false, nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Map.HitTests().FindContainerDropTarget(Case.Element, Case.Point, Case.Ctrl), Case.Expected);
  }
}

TEST_F(HitTesting, DropMarkers) {
  TRearrangeMarker& Marker = Map.GetRearrangeMarker();
  // Stale values are planted first, so that the checks below prove the update clears the marker
  // and does not merely leave it untouched.
  Marker.Parent = A;
  Marker.Valid = true;
  UpdateRearrangeMarker(Map, A1, {A1}, {0, 0});  // no test installed: no position
  EXPECT_EQ(Marker.Parent, nullptr);
  EXPECT_FALSE(Marker.Valid);
  // The test function decides whether a point is a valid drop and fills in the marker itself. This
  // one refuses points left of zero.
  SetRearrangeMarkerTest([](TMindMap& M, TMindMapNode*, const std::vector<TMindMapNode*>&, const TFloatPoint& P) {
    if (P.X < 0) return false;
    M.GetRearrangeMarker().Parent = M.GetCentralTheme(0);
    M.GetRearrangeMarker().Valid = true;
    return true;
  });
  UpdateRearrangeMarker(Map, A1, {A1}, {0, 0});
  EXPECT_TRUE(Marker.Valid);
  // The marker still holds the valid result of the previous call; a refusing test has to wipe both
  // the flag and the parent.
  UpdateRearrangeMarker(Map, A1, {A1}, {-1, 0});
  EXPECT_FALSE(Marker.Valid);
  EXPECT_EQ(Marker.Parent, nullptr);
  // The test function is set through a free function and not on this map, so it is taken out again
  // before other tests run.
  SetRearrangeMarkerTest(nullptr);

  TMindMapText* First = A1->AddText();
  TMindMapText* Second = A1->AddText();
  First->SetText("first", tfPlain);
  Second->SetText("second", tfPlain);
  First->SetNested(true);
  Second->SetNested(true);
  Map.UpdateLayout();
  TRearrangeMarker& Labels = Map.GetLabelInsertionMarker();
  // Dragging First over its sibling label Second marks the place with exactly Second's bounds.
  // Moving off to an empty point makes the marker invalid again.
  FindContainerTextDropMarker(Map, First, Second->Position());
  EXPECT_TRUE(Labels.Valid);
  EXPECT_EQ(Labels.Rect, Second->Bounds());
  FindContainerTextDropMarker(Map, First, {-5000, 0});
  EXPECT_FALSE(Labels.Valid);
}

// ---- Revealing

TEST_F(HitTesting, RevealingATopicUnfoldsAndUnhidesItsAncestors) {
  TMindMapNode* Deep = Map.NewNode(A1, {});
  // Four obstacles are stacked on one branch: Root folded, A hidden, A1 folded and Deep itself
  // hidden. Revealing Deep has to clear them all, as one left over would keep it invisible.
  A->SetHidden(true);
  Root->SetCollapsed(true);
  A1->SetCollapsed(true);
  Deep->SetHidden(true);
  ASSERT_FALSE(Deep->IsVisible());
  Map.RevealNode(Deep);
  EXPECT_TRUE(Deep->IsVisible());
  EXPECT_FALSE(Root->IsCollapsed());
  EXPECT_FALSE(A->IsHidden());
  EXPECT_FALSE(A1->IsCollapsed());
  // B was out of sight only because Root was folded, so it comes back as a side effect.
  EXPECT_TRUE(B->IsVisible());

  // A label of a cross link reveals both ends; a label of a topic its topic.
  Root->SetCollapsed(true);
  Other->SetCollapsed(false);
  TMindMapNode* Hidden = Map.NewNode(Other, {});
  Hidden->SetHidden(true);
  // The two ends lie under different central themes, A1 below the folded Root and Hidden below
  // Other, so one call must open two separate branches.
  TCrossLink* Link = Map.NewCrossLink(A1, Hidden);
  Map.RevealElement(Link->AddText());
  EXPECT_TRUE(A1->IsVisible());
  EXPECT_TRUE(Hidden->IsVisible());
  Root->SetCollapsed(true);
  Map.RevealElement(A1->AddImage("key", ""));
  EXPECT_TRUE(A1->IsVisible());
  // Root is folded once more so that a reveal through the link itself would show up as a visible
  // A1.
  Root->SetCollapsed(true);
  Map.RevealElement(Link);  // relations themselves reveal nothing
  EXPECT_FALSE(A1->IsVisible());
  // A null element is accepted and ignored.
  Map.RevealElement(nullptr);
}

}  // namespace
}  // namespace iw
