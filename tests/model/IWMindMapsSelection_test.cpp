// Selection rules (types that go together, the primary element, focusing, keeping the primary),
// selected root topics, hit testing, drop targets and revealing hidden topics.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ModelTestKit.h"
#include "RecordingMindMapEditor.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"

namespace iw {
namespace {

using enum TLayoutMode;

using iwtest::TRecordingMindMapEditor;
using Elements = std::vector<TMindMapElement*>;

class Selection : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    A = Map.NewNode(Root, {});
    B = Map.NewNode(Root, {});
    C = Map.NewNode(Root, {});
    A1 = Map.NewNode(A, {});
    Root2 = Map.CreateCentralTheme("Second");
    Text = A->AddText();
    Image = A->AddImage("key", "");
    Link = Map.NewCrossLink(B, C);
    Relation = &B->GetParentRelation();
    Group = Map.NewNodeGroup({A, B});
  }
  void Select(const Elements& List) {
    Map.SelectElement(nullptr);
    for (TMindMapElement* E : List) Map.ToggleSelected(E, TSelectionRole::srAdded);
  }
  // The selection, checked against the elements' flags.
  Elements Selected() {
    const Elements& S = Map.GetSelection(0xFF);
    for (TMindMapElement* E : S) EXPECT_TRUE(E->Selected);
    int Flagged = 0;
    for (TMindMapElement* E : All()) Flagged += E->Selected;
    EXPECT_EQ(Flagged, static_cast<int>(S.size()));
    return S;
  }
  Elements All() {
    Elements List{Root, A, B, C, A1, Root2, Text, Image, Link, Relation, Group};
    List.insert(List.end(), Extra.begin(), Extra.end());
    return List;
  }

  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode *Root, *A, *B, *C, *A1, *Root2;
  TMindMapText* Text;
  TMindMapImage* Image;
  TCrossLink* Link;
  TParentRelation* Relation;
  TNodeGroup* Group;
  Elements Extra;  // elements a test adds
};

TEST_F(Selection, ToggleKeepsOneTypeExceptForRelations) {
  struct TCase {
    const char* Name;
    Elements Before;
    TMindMapElement* Toggled;
    bool AsPrimary;
    Elements After;
  };
  const TCase Cases[] = {
      {"adds a topic", {A}, B, false, {A, B}},
      {"adds a topic as primary", {A}, B, true, {B, A}},
      {"removes a selected topic", {A, B}, A, false, {B}},
      {"a free text replaces topics", {A, B}, Text, false, {Text}},
      {"a parent relation joins a cross link", {Link}, Relation, false, {Link, Relation}},
      {"a cross link joins a parent relation as primary", {Relation}, Link, true, {Link, Relation}},
      {"an image replaces a free text", {Text}, Image, false, {Image}},
      {"a free text replaces an image", {Image}, Text, false, {Text}},
      {"a cross link replaces a topic", {A}, Link, false, {Link}},
      {"a group border into an empty selection", {}, Group, false, {Group}},
      {"nothing for nil", {A}, nullptr, false, {A}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(Case.Before);
    Map.ToggleSelected(Case.Toggled, Case.AsPrimary ? TSelectionRole::srPrimary : TSelectionRole::srAdded);
    EXPECT_EQ(Selected(), Case.After);
  }
}

TEST_F(Selection, TypedQueriesAreAllOrNothing) {
  struct TCase {
    const char* Name;
    Elements Selection;
    TMindMapElementTypes Types;
    size_t Size;
    bool HasType;
  };
  const TCase Cases[] = {
      {"topics as topics", {A, B}, etsNodes, 2, true},
      {"topics as free texts", {A, B}, etsTexts, 0, false},
      {"topics within a wider set", {A, B}, etsNodes | etsTexts, 2, true},
      {"relations as cross links only", {Link, Relation}, etsCrossLinks, 0, true},
      {"relations as both kinds", {Link, Relation}, etsCrossLinks | etsParentRelations, 2, true},
      {"relations as parent relations only", {Relation, Link}, etsParentRelations, 0, true},
      {"empty selection", {}, etsNodes, 0, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(Case.Selection);
    EXPECT_EQ(Map.GetSelection(Case.Types).size(), Case.Size);
    EXPECT_EQ(Map.SelectionHasType(Case.Types), Case.HasType);
    EXPECT_EQ(Map.HasMultiSelection(), Case.Selection.size() > 1);
  }
}

TEST_F(Selection, PrimaryElementByClass) {
  for (TMindMapElement* E : All()) {
    SCOPED_TRACE(static_cast<int>(E->GetElementType()));
    Map.SelectElement(E);
    const TMindMapElementType T = E->GetElementType();
    EXPECT_EQ(Map.GetSelectedElement(), E);
    EXPECT_EQ(Map.GetSelectedElementType(), T);
    EXPECT_EQ(Map.GetSelectedNode() != nullptr, T == etNode);
    EXPECT_EQ(Map.GetSelectedImage() != nullptr, T == etImage);
    EXPECT_EQ(Map.GetSelectedText() != nullptr, T == etText);
    EXPECT_EQ(Map.GetSelectedNodeGroup() != nullptr, T == etNodeGroup);
    EXPECT_EQ(Map.GetSelectedRelation() != nullptr, T == etCrossLink || T == etParentRelation);
    EXPECT_EQ(Map.GetSelectedContainedElement() != nullptr, T == etImage || T == etText);
  }
  Map.SelectElement(nullptr);
  EXPECT_EQ(Map.GetSelectedElementType(), etNone);
  EXPECT_EQ(Map.GetSelectedElementGuid(), "");
  Map.SelectElement(A);
  EXPECT_EQ(Map.GetSelectedElementGuid(), "");  // none is made
  EXPECT_FALSE(A->HasGuid());
}

TEST_F(Selection, FocusMovesASelectedElementToTheFront) {
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  Select({A, B, C});
  Map.FocusElement(C);
  EXPECT_EQ(Selected(), (Elements{C, A, B}));
  View->Clear();
  Map.FocusElement(C);  // already primary
  EXPECT_TRUE(View->Calls.empty());
  Map.FocusElement(A1);  // not selected: the only selection
  EXPECT_EQ(Selected(), (Elements{A1}));
  Map.FocusElement(nullptr);
  EXPECT_EQ(Selected(), (Elements{A1}));
}

TEST_F(Selection, KeepPrimarySelectionTellsOnlyTheView) {
  Select({B, A, C, A1, Root2});
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  struct TListener : TCustomHierarchyListener {
    int Calls = 0;
    void SelectionChanged(TMindMapElement*) override { ++Calls; }
    void NoteChanged(TMindMapNode*, int) override {}
    void CommitEdits(TMindMapElement*) override { ++Calls; }
    void Clear() override {}
    void HierarchyChanged() override {}
  } Listener;
  Map.AddHierarchyListener(&Listener);
  Map.KeepPrimarySelection();
  EXPECT_EQ(Selected(), (Elements{B}));
  EXPECT_EQ(View->Calls, (std::vector<std::string>{"SelectionChanged"}));
  EXPECT_EQ(Listener.Calls, 0);
  View->Clear();
  Map.KeepPrimarySelection();  // one element: nothing
  EXPECT_TRUE(View->Calls.empty());
  Map.RemoveHierarchyListener(&Listener);
}

TEST_F(Selection, DeselectingInvisibleAndContainedElements) {
  B->SetHidden(true);
  Select({A, B, C});
  Map.DeselectInvisible(TSingleSelection::ssKeep);
  EXPECT_EQ(Selected(), (Elements{A, C}));
  Select({B});
  Map.DeselectInvisible(TSingleSelection::ssKeep);
  EXPECT_EQ(Selected(), (Elements{B}));
  Map.DeselectInvisible(TSingleSelection::ssDeselect);
  EXPECT_EQ(Selected(), Elements{});

  TMindMapText* Second = A->AddText();
  Extra.push_back(Second);
  Select({Text, Second});
  Map.DeselectContainedElements(A);
  EXPECT_EQ(Selected(), Elements{});  // the primary one empties the selection
  Select({Image});
  Map.ToggleSelected(Text, TSelectionRole::srAdded);  // replaces: another type
  Map.ToggleSelected(Second, TSelectionRole::srAdded);
  TMindMapText* Elsewhere = C->AddText();
  Extra.push_back(Elsewhere);
  Map.ToggleSelected(Elsewhere, TSelectionRole::srPrimary);
  Map.DeselectContainedElements(A);
  EXPECT_EQ(Selected(), (Elements{Elsewhere}));
}

TEST_F(Selection, SelectingByGuids) {
  A->SetCollapsed(true);
  A1->SetHidden(true);
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  Map.UpdateLayout();
  View->Clear();
  Map.SelectNodesByGuids({A1->EnsureGuid(), "no such topic", C->EnsureGuid(), A1->EnsureGuid()});
  EXPECT_EQ(Selected(), (Elements{A1, C}));
  EXPECT_TRUE(A1->IsVisible());  // the first one is revealed
  EXPECT_FALSE(A->IsCollapsed());
  EXPECT_EQ(View->Count("MakeNodeVisible"), 1);

  const std::string Guid = Text->EnsureGuid();
  EXPECT_TRUE(Map.SelectElementByGuid(Guid));
  EXPECT_EQ(Selected(), (Elements{Text}));
  EXPECT_FALSE(Map.SelectElementByGuid("unknown"));
  EXPECT_FALSE(Map.SelectElementByGuid(""));
  EXPECT_EQ(Selected(), (Elements{Text}));
}

// ---- Selected root topics

TEST_F(Selection, RootTopics) {
  TMindMapNode* A2 = Map.NewNode(A, {});
  TMindMapNode* A11 = Map.NewNode(A1, {});
  TMindMapNode* B1 = Map.NewNode(B, {});
  struct TCase {
    const char* Name;
    Elements Selection;
    std::vector<TMindMapNode*> Roots;
    bool AllThemes;
  };
  const TCase Cases[] = {
      {"a topic and its grandchild", {A11, A}, {A}, false},
      {"siblings selected 3, 1, 2", {C, A, B}, {A, B, C}, false},
      {"branches of different parents keep the selection order", {B1, A1}, {B1, A1}, false},
      {"groups in order of first appearance, each in sibling order", {A2, B1, A1}, {A1, A2, B1}, false},
      {"central themes in their order", {Root2, Root}, {Root, Root2}, true},
      {"all central themes with descendants", {A, Root2, Root, A11}, {Root, Root2}, true},
      {"one central theme and a child of the other", {Root2, A}, {Root2, A}, false},
      {"anything but topics", {Text}, {}, false},
      {"nothing", {}, {}, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(Case.Selection);
    EXPECT_EQ(Map.GetSelectedRootNodes(), Case.Roots);
    EXPECT_EQ(Map.SelectionHoldsAllCentralThemes(), Case.AllThemes);
  }
  Select({B, A});
  const std::vector<std::string> Guids = Map.EnsureSelectedRootGuids();
  EXPECT_EQ(Guids, (std::vector<std::string>{A->GetGuid(), B->GetGuid()}));
  EXPECT_FALSE(Guids[0].empty());
}

// Random selections on a random forest: every root exactly once, grouped by parent in order of
// first appearance, each group in sibling order. Run under the sanitizers, where an ordering that
// is not a strict weak order would show up as a crash or a corrupted result.
TEST(SelectedRootTopics, RandomSelectionsOnARandomForest) {
  iwtest::TTestStyles Styles;
  TMindMap Map;
  Map.InitNew("", "", TNewMapContent::nmEmpty);
  std::mt19937 Random(20240611);
  std::vector<TMindMapNode*> Nodes;
  for (int I = 0; I < 4; ++I) Nodes.push_back(Map.CreateCentralTheme("T"));
  for (int I = 0; I < 120; ++I)
    Nodes.push_back(Map.NewNode(Nodes[std::uniform_int_distribution<size_t>(0, Nodes.size() - 1)(Random)], {}));
  for (int Round = 0; Round < 300; ++Round) {
    SCOPED_TRACE(Round);
    std::vector<TMindMapNode*> Pick = Nodes;
    std::shuffle(Pick.begin(), Pick.end(), Random);
    Pick.resize(std::uniform_int_distribution<size_t>(1, 40)(Random));
    Map.SelectElement(nullptr);
    for (TMindMapNode* N : Pick) Map.ToggleSelected(N, TSelectionRole::srAdded);
    const std::vector<TMindMapNode*> Roots = Map.GetSelectedRootNodes();

    const std::set<TMindMapNode*> Chosen(Pick.begin(), Pick.end());
    auto IsRoot = [&Chosen](TMindMapNode* N) {
      for (TMindMapNode* P = N->GetParent(); P; P = P->GetParent())
        if (Chosen.count(P)) return false;
      return true;
    };
    std::vector<TMindMapNode*> Expected;
    std::copy_if(Pick.begin(), Pick.end(), std::back_inserter(Expected), IsRoot);
    ASSERT_EQ(std::set<TMindMapNode*>(Roots.begin(), Roots.end()),
              std::set<TMindMapNode*>(Expected.begin(), Expected.end()));
    ASSERT_EQ(Roots.size(), Expected.size());
    std::vector<TMindMapNode*> ParentOrder;
    for (TMindMapNode* N : Expected)
      if (std::find(ParentOrder.begin(), ParentOrder.end(), N->GetParent()) == ParentOrder.end())
        ParentOrder.push_back(N->GetParent());
    size_t Group = 0;
    for (size_t I = 0; I < Roots.size(); ++I) {
      if (Roots[I]->GetParent() != ParentOrder[Group]) {
        ++Group;
        ASSERT_LT(Group, ParentOrder.size());
        ASSERT_EQ(Roots[I]->GetParent(), ParentOrder[Group]);
      } else if (I > 0) {
        ASSERT_LT(Roots[I - 1]->GetIndex(), Roots[I]->GetIndex());
      }
    }
    ASSERT_EQ(Group + 1, ParentOrder.size());
  }
}

// ---- Fonts, editing and ending the interaction

TEST_F(Selection, FontStyleOfAnElement) {
  TElementFont Font = Map.GetFontStyleOf(A);
  EXPECT_EQ(Font.Style, &A->GetStyle());
  EXPECT_EQ(Font.Size, Round(A->GetStyleData()->GetFontSize()));
  A->GetStyle().SetAssigned(nsaFont, true);
  A->GetStyle().SetFontSize(14);
  A->GetStyle().SetFontStyles(fsBold);
  Map.SelectElement(A);
  Font = Map.GetSelectedFontStyle();
  EXPECT_EQ(Font.Style, &A->GetStyle());
  EXPECT_EQ(Font.Styles, fsBold);
  EXPECT_EQ(Font.Size, 14);
  Font = Map.GetFontStyleOf(Text);
  EXPECT_EQ(Font.Style, &Text->GetStyle());
  EXPECT_EQ(Font.Size, Round(StyleManager().GetTextData().GetFontSize()));
  EXPECT_EQ(Map.GetFontStyleOf(Image).Style, nullptr);
  EXPECT_EQ(Map.GetFontStyleOf(nullptr).Style, nullptr);
}

TEST_F(Selection, EditSelectedOpensTheInPlaceEditorForVisibleTopicsAndTexts) {
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  struct TCase {
    const char* Name;
    Elements Selection;
    std::vector<std::string> Calls;
  };
  const TCase Cases[] = {
      {"a topic", {B, C}, {"CancelInteraction", "SelectionChanged", "EditNodeText"}},
      {"a free text", {Text}, {"CancelInteraction", "OpenInplaceEditor"}},
      {"an image", {Image}, {"CancelInteraction"}},
      {"nothing", {}, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(Case.Selection);
    View->Clear();
    Map.EditSelected();
    EXPECT_EQ(View->Calls, Case.Calls);
  }
  B->SetHidden(true);
  Select({B});
  View->Clear();
  Map.EditSelected();
  EXPECT_EQ(View->Count("EditNodeText"), 0);
}

TEST_F(Selection, TheSelectionIsReadAfterTheInteractionEnded) {
  // The view's in-place editor holds a new topic left empty; closing it deletes the topic.
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  TMindMapNode* Fresh = Map.NewNode(A, {});
  Map.SelectElement(Fresh);
  View->OnCancelInteraction = [&] {
    if (Fresh) Map.DeleteNode(std::exchange(Fresh, nullptr));
  };
  EXPECT_EQ(Map.EndEditorInteraction(), A);
  // The same through the recording of a command.
  Fresh = Map.NewNode(B, {});
  Map.SelectElement(Fresh);
  EXPECT_EQ(Map.PushUndoForSelectedNode("Command"), B);
  EXPECT_EQ(Map.GetUndoCount(), 1);
  // A map without document gives no topic.
  Map.Close();
  EXPECT_EQ(Map.EndEditorInteraction(), nullptr);
}

// ---- Hit testing and drop targets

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
  Image->SetRelativePosition({0, 0});
  Map.UpdateLayout();
  TMindMapNode* Overlap = Map.CreateCentralTheme("Overlap");
  Overlap->SetPosition({2, 0});
  Map.UpdateLayout();
  struct TCase {
    const char* Name;
    TFloatPoint Point;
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
    EXPECT_EQ(Map.HitTest(Case.Point, Case.Exclude, Contained), Case.Expected);
  }
  EXPECT_EQ(Map.FindTopicAt({800, 0}, nullptr), A1);
  A->SetCollapsed(true);
  EXPECT_EQ(Map.FindTopicAt({800, 0}, nullptr), nullptr);  // inside a folded branch
  // The folded topic shows its indicator; a click on it finds the topic.
  TFloatRect Indicator = A->GetCollapsedIndicatorRect();
  EXPECT_EQ(Map.FindNodeAt({Indicator.Left + Indicator.Width / 2, Indicator.Top + Indicator.Height / 2}), A);
  EXPECT_EQ(Map.FindNodeAt({-5000, -5000}), nullptr);
}

TEST_F(HitTesting, CrossLinksBeforeParentRelations) {
  TCrossLink* Link = Map.NewCrossLink(Other, A1);
  Map.UpdateLayout();
  EXPECT_EQ(Map.FindRelationAt(Link->Position()), Link);
  TMindMapText* Label = Link->AddText();
  Label->SetText("label", tfPlain);
  Map.UpdateLayout();
  EXPECT_EQ(Map.FindRelationAt(Label->Position()), Label);
  EXPECT_EQ(Map.FindRelationAt({-5000, -5000}), nullptr);
  Other->SetHidden(true);
  EXPECT_NE(Map.FindRelationAt(Link->Position()), Link);  // an invisible relation is not hit
  EXPECT_TRUE(Map.CanCreateCrossLink(A, B));
  EXPECT_FALSE(Map.CanCreateCrossLink(A, A));
  EXPECT_FALSE(Map.CanCreateCrossLink(nullptr, A));
}

TEST_F(HitTesting, DropParents) {
  TMindMapNode* Matrix = Map.NewNode(Other, {0, 800});
  Matrix->SetLayoutMode(lmMatrix);
  TMindMapNode* Cell = Map.NewNode(Matrix, {0, 1200});
  Map.UpdateLayout();
  struct TCase {
    const char* Name;
    TMindMapNode* Node;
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
    EXPECT_EQ(Map.FindDropParent(Case.Node, Case.Nodes, Case.Point), Case.Expected);
  }
  (void)Cell;
}

TEST_F(HitTesting, ContainerDropTargets) {
  TMindMapImage* Image = A1->AddImage("key", "");
  TMindMapText* Free = A1->AddText();
  TMindMapText* Nested = A1->AddText();
  Nested->SetNested(true);
  TMindMapText* OnRelation = A1->GetParentRelation().AddText();
  struct TCase {
    const char* Name;
    TContainedElement* Element;
    TFloatPoint Point;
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
    EXPECT_EQ(Map.FindContainerDropTarget(Case.Element, Case.Point, Case.Ctrl), Case.Expected);
  }
}

TEST_F(HitTesting, DropMarkers) {
  TRearrangeMarker& Marker = Map.GetRearrangeMarker();
  Marker.Parent = A;
  Marker.Valid = true;
  UpdateRearrangeMarker(Map, A1, {A1}, {0, 0});  // no test installed: no position
  EXPECT_EQ(Marker.Parent, nullptr);
  EXPECT_FALSE(Marker.Valid);
  SetRearrangeMarkerTest([](TMindMap& M, TMindMapNode*, const std::vector<TMindMapNode*>&, const TFloatPoint& P) {
    if (P.X < 0) return false;
    M.GetRearrangeMarker().Parent = M.GetCentralTheme(0);
    M.GetRearrangeMarker().Valid = true;
    return true;
  });
  UpdateRearrangeMarker(Map, A1, {A1}, {0, 0});
  EXPECT_TRUE(Marker.Valid);
  UpdateRearrangeMarker(Map, A1, {A1}, {-1, 0});
  EXPECT_FALSE(Marker.Valid);
  EXPECT_EQ(Marker.Parent, nullptr);
  SetRearrangeMarkerTest(nullptr);

  TMindMapText* First = A1->AddText();
  TMindMapText* Second = A1->AddText();
  First->SetText("first", tfPlain);
  Second->SetText("second", tfPlain);
  First->SetNested(true);
  Second->SetNested(true);
  Map.UpdateLayout();
  TRearrangeMarker& Labels = Map.GetLabelInsertionMarker();
  FindContainerTextDropMarker(Map, First, Second->Position());
  EXPECT_TRUE(Labels.Valid);
  EXPECT_EQ(Labels.Rect, Second->Bounds());
  FindContainerTextDropMarker(Map, First, {-5000, 0});
  EXPECT_FALSE(Labels.Valid);
}

// ---- Revealing

TEST_F(HitTesting, RevealingATopicUnfoldsAndUnhidesItsAncestors) {
  TMindMapNode* Deep = Map.NewNode(A1, {});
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
  EXPECT_TRUE(B->IsVisible());

  // A label of a cross link reveals both ends; a label of a topic its topic.
  Root->SetCollapsed(true);
  Other->SetCollapsed(false);
  TMindMapNode* Hidden = Map.NewNode(Other, {});
  Hidden->SetHidden(true);
  TCrossLink* Link = Map.NewCrossLink(A1, Hidden);
  Map.RevealElement(Link->AddText());
  EXPECT_TRUE(A1->IsVisible());
  EXPECT_TRUE(Hidden->IsVisible());
  Root->SetCollapsed(true);
  Map.RevealElement(A1->AddImage("key", ""));
  EXPECT_TRUE(A1->IsVisible());
  Root->SetCollapsed(true);
  Map.RevealElement(Link);  // relations themselves reveal nothing
  EXPECT_FALSE(A1->IsVisible());
  Map.RevealElement(nullptr);
}

}  // namespace
}  // namespace iw
