// Selection rules (types that go together, the primary element, focusing, keeping the primary),
// selected root topics, fonts of the selection, editing and ending the interaction.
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
#include "model/document/IWMindMapsSelection.h"

namespace iw {
namespace {

using enum TLayoutMode;

using iwtest::TRecordingMindMapEditor;
using Elements = std::vector<TMindMapElement*>;

// Checks the order and content of the selection against a fixed map, and what the selection
// reports to the view and to listeners. The fixture has two central themes, three topics under the
// first, and one element or more of every kind the tests select. Select builds a selection in list
// order, the test calls one operation, and Selected returns the outcome after comparing it with
// the flags on the elements. The first entry is the primary element, so the expected lists depend
// on order. Later tests cover root topics, fonts and the end of an interaction.
class Selection : public testing::Test {
 protected:
  // A1 hangs below A, Text and Image sit on A, and Link joins B and C. Relation is the line from
  // Root to B. The expected orders in the tests rely on A, B, C being created in this sequence.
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
  // The first element listed becomes the primary one and the others follow in order. Elements must
  // be listed once, because toggling a selected one removes it, and must be of types that go
  // together, because another type replaces what was selected before.
  void Select(const Elements& List) {
    Map.Selection().SelectElement(nullptr);
    for (TMindMapElement* E : List) Map.Selection().ToggleSelected(E, TSelectionRole::srAdded);
  }
  // The selection, checked against the elements' flags.
  Elements Selected() {
    const Elements& S = Map.Selection().GetSelection(etsAll);
    for (TMindMapElement* E : S) EXPECT_TRUE(E->Selected);
    // Counting over all known elements finds a flag left behind on something no longer in the
    // selection, which the loop above cannot see.
    int Flagged = 0;
    for (TMindMapElement* E : All()) Flagged += E->Selected;
    EXPECT_EQ(Flagged, static_cast<int>(S.size()));
    return S;
  }
  // An element that a test creates and selects has to be put into Extra, or the count in Selected
  // falls short of the selection's size.
  Elements All() {
    Elements List{Root, A, B, C, A1, Root2, Text, Image, Link, Relation, Group};
    List.insert(List.end(), Extra.begin(), Extra.end());
    return List;
  }

  iwtest::TTestStyles Styles;
  TMindMap Map;
  // These have no initial values; SetUp fills them before a test body runs.
  TMindMapNode *Root, *A, *B, *C, *A1, *Root2;
  TMindMapText* Text;
  TMindMapImage* Image;
  TCrossLink* Link;
  TParentRelation* Relation;
  TNodeGroup* Group;
  Elements Extra;  // elements a test adds
};

TEST(SelectionOfANewMap, SelectionRulesAndTypedQueries) {
  iwtest::TTestStyles Styles;
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* A = Map.NewNode(Root, {});
  TMindMapText* Text = A->AddText();
  TCrossLink* Link = Map.NewCrossLink(Root, A);
  Map.Selection().SelectElement(Root);
  Map.Selection().ToggleSelected(A, TSelectionRole::srAdded);
  EXPECT_EQ(Map.Selection().GetSelection(etsNodes).size(), 2u);
  EXPECT_TRUE(Map.Selection().GetSelection(etsTexts).empty());
  Map.Selection().ToggleSelected(Text, TSelectionRole::srAdded);  // another type replaces the selection
  EXPECT_EQ(Map.Selection().GetSelectedElement(), Text);
  EXPECT_FALSE(Root->Selected);
  Map.Selection().SelectElement(Link);
  Map.Selection().ToggleSelected(&A->GetParentRelation(),
                                 TSelectionRole::srAdded);  // relations of both kinds go together
  // Both kinds have to be named in the query, since one kind alone would give an empty list for
  // this mixed selection.
  EXPECT_EQ(Map.Selection().GetSelection(etsCrossLinks | etsParentRelations).size(), 2u);
  // The relation was added behind the link, so the link is still the primary element and decides
  // the type.
  EXPECT_EQ(Map.Selection().GetSelectedElementType(), etCrossLink);
  Map.Selection().SelectElement(nullptr);
  EXPECT_EQ(Map.Selection().GetSelectedElementType(), etNone);
  EXPECT_TRUE(Map.Selection().GetSelection(etsNodes).empty());
}

TEST_F(Selection, ToggleKeepsOneTypeExceptForRelations) {
  // Before and After are ordered, with the primary element first. Removing A from {A, B} therefore
  // also makes B primary.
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
    // srPrimary puts the toggled element in front: B toggled onto {A} gives {B, A}, while srAdded
    // gives {A, B}.
    Map.Selection().ToggleSelected(Case.Toggled, Case.AsPrimary ? TSelectionRole::srPrimary : TSelectionRole::srAdded);
    EXPECT_EQ(Selected(), Case.After);
  }
}

TEST_F(Selection, TypedQueriesAreAllOrNothing) {
  // Size is what GetSelection returns: the whole selection if all its types are in Types,
  // otherwise nothing. HasType can still be true then: {Link, Relation} asked for cross links
  // gives size 0 but has the type.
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
      {"relations among all kinds", {Relation, Link}, etsAll, 2, true},
      {"a group border among all kinds", {Group}, etsAll, 1, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(Case.Selection);
    EXPECT_EQ(Map.Selection().GetSelection(Case.Types).size(), Case.Size);
    EXPECT_EQ(Map.Selection().SelectionHasType(Case.Types), Case.HasType);
    EXPECT_EQ(Map.Selection().HasMultiSelection(), Case.Selection.size() > 1);
  }
}

TEST_F(Selection, PrimaryElementByClass) {
  // SelectElement replaces the selection, so the elements can be tried in turn without clearing in
  // between. The typed getters must give null for a primary element of another kind.
  for (TMindMapElement* E : All()) {
    SCOPED_TRACE(static_cast<int>(E->GetElementType()));
    Map.Selection().SelectElement(E);
    const TMindMapElementType T = E->GetElementType();
    EXPECT_EQ(Map.Selection().GetSelectedElement(), E);
    EXPECT_EQ(Map.Selection().GetSelectedElementType(), T);
    EXPECT_EQ(Map.Selection().GetSelectedNode() != nullptr, T == etNode);
    EXPECT_EQ(Map.Selection().GetSelectedImage() != nullptr, T == etImage);
    EXPECT_EQ(Map.Selection().GetSelectedText() != nullptr, T == etText);
    EXPECT_EQ(Map.Selection().GetSelectedNodeGroup() != nullptr, T == etNodeGroup);
    // Cross links and parent relations share this getter, just as images and free texts share the
    // one for contained elements.
    EXPECT_EQ(Map.Selection().GetSelectedRelation() != nullptr, T == etCrossLink || T == etParentRelation);
    EXPECT_EQ(Map.Selection().GetSelectedContainedElement() != nullptr, T == etImage || T == etText);
  }
  Map.Selection().SelectElement(nullptr);
  EXPECT_EQ(Map.Selection().GetSelectedElementType(), etNone);
  EXPECT_EQ(Map.Selection().GetSelectedElementGuid(), "");
  // Reading the guid must not create one: A has none yet, the getter returns an empty string, and
  // HasGuid stays false. EnsureGuid is the call that makes one.
  Map.Selection().SelectElement(A);
  EXPECT_EQ(Map.Selection().GetSelectedElementGuid(), "");  // none is made
  EXPECT_FALSE(A->HasGuid());
}

TEST_F(Selection, FocusMovesASelectedElementToTheFront) {
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  Select({A, B, C});
  // C moves from third place to first, and A and B keep their order behind it.
  Map.Selection().FocusElement(C);
  EXPECT_EQ(Selected(), (Elements{C, A, B}));
  // Drops the calls recorded so far, so the next check sees just what the second FocusElement
  // does.
  View->Clear();
  Map.Selection().FocusElement(C);  // already primary
  EXPECT_TRUE(View->Calls.empty());
  Map.Selection().FocusElement(A1);  // not selected: the only selection
  EXPECT_EQ(Selected(), (Elements{A1}));
  // A null element leaves the selection as it was instead of clearing it.
  Map.Selection().FocusElement(nullptr);
  EXPECT_EQ(Selected(), (Elements{A1}));
}

TEST_F(Selection, KeepPrimarySelectionTellsOnlyTheView) {
  // Selected before the view and the listener are attached, so neither records the calls made
  // while building the selection.
  Select({B, A, C, A1, Root2});
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  // Counts selection changes and requests to commit edits together; a total of 0 shows that
  // neither reached the listener.
  struct TListener : TCustomHierarchyListener {
    int Calls = 0;
    void SelectionChanged(TMindMapElement*) override { ++Calls; }
    void NoteChanged(TMindMapNode*) override {}
    void CommitEdits(TMindMapElement*) override { ++Calls; }
    void Clear() override {}
    void HierarchyChanged() override {}
  } Listener;
  Map.AddHierarchyListener(&Listener);
  Map.Selection().KeepPrimarySelection();
  EXPECT_EQ(Selected(), (Elements{B}));
  EXPECT_EQ(View->Calls, (std::vector<std::string>{"SelectionChanged"}));
  EXPECT_EQ(Listener.Calls, 0);
  View->Clear();
  Map.Selection().KeepPrimarySelection();  // one element: nothing
  EXPECT_TRUE(View->Calls.empty());
  // The listener is a local object and the map outlives it, so it has to be unregistered before
  // the test returns.
  Map.RemoveHierarchyListener(&Listener);
}

TEST_F(Selection, DeselectingInvisibleAndContainedElements) {
  B->SetHidden(true);
  Select({A, B, C});
  // With other elements selected, the hidden B simply drops out and A remains primary.
  Map.Selection().DeselectInvisible(TSingleSelection::ssKeep);
  EXPECT_EQ(Selected(), (Elements{A, C}));
  Select({B});
  // The argument decides about a sole selected element that is invisible: ssKeep leaves B
  // selected, ssDeselect empties the selection.
  Map.Selection().DeselectInvisible(TSingleSelection::ssKeep);
  EXPECT_EQ(Selected(), (Elements{B}));
  Map.Selection().DeselectInvisible(TSingleSelection::ssDeselect);
  EXPECT_EQ(Selected(), Elements{});

  TMindMapText* Second = A->AddText();
  // Registered before it is selected, so that Selected counts its flag.
  Extra.push_back(Second);
  Select({Text, Second});
  Map.Selection().DeselectContainedElements(A);
  EXPECT_EQ(Selected(), Elements{});  // the primary one empties the selection
  Select({Image});
  Map.Selection().ToggleSelected(Text, TSelectionRole::srAdded);  // replaces: another type
  Map.Selection().ToggleSelected(Second, TSelectionRole::srAdded);
  TMindMapText* Elsewhere = C->AddText();
  Extra.push_back(Elsewhere);
  // Gives {Elsewhere, Text, Second}. Elsewhere sits on C, so clearing what A contains removes the
  // last two and keeps the primary element.
  Map.Selection().ToggleSelected(Elsewhere, TSelectionRole::srPrimary);
  Map.Selection().DeselectContainedElements(A);
  EXPECT_EQ(Selected(), (Elements{Elsewhere}));
}

TEST_F(Selection, SelectingByGuids) {
  A->SetCollapsed(true);
  A1->SetHidden(true);
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  // The layout is brought up to date first and its calls are then cleared, so the count of
  // MakeNodeVisible belongs to the selection by guids.
  Map.UpdateLayout();
  View->Clear();
  // The unknown guid is skipped, and the repeated A1 must not toggle it off again: four entries
  // give {A1, C}.
  Map.Selection().SelectNodesByGuids({A1->EnsureGuid(), "no such topic", C->EnsureGuid(), A1->EnsureGuid()});
  EXPECT_EQ(Selected(), (Elements{A1, C}));
  EXPECT_TRUE(A1->IsVisible());  // the first one is revealed
  EXPECT_FALSE(A->IsCollapsed());
  // Two topics were selected, but the view is asked once, for the first.
  EXPECT_EQ(View->Count("MakeNodeVisible"), 1);

  const std::string Guid = Text->EnsureGuid();
  EXPECT_TRUE(Map.Selection().SelectElementByGuid(Guid));
  EXPECT_EQ(Selected(), (Elements{Text}));
  // A failed lookup returns false and keeps the current selection, also for an empty guid.
  EXPECT_FALSE(Map.Selection().SelectElementByGuid("unknown"));
  EXPECT_FALSE(Map.Selection().SelectElementByGuid(""));
  EXPECT_EQ(Selected(), (Elements{Text}));
}

// ---- Selected root topics

TEST_F(Selection, RootTopics) {
  // A2 follows A1 below A, A11 lies below A1, and B1 below B. They need no entry in Extra because
  // this test does not call Selected.
  TMindMapNode* A2 = Map.NewNode(A, {});
  TMindMapNode* A11 = Map.NewNode(A1, {});
  TMindMapNode* B1 = Map.NewNode(B, {});
  struct TCase {
    const char* Name;
    Elements Selection;
    std::vector<TMindMapNode*> Roots;
    bool AllThemes;
  };
  // A topic drops out when any ancestor is selected, not just its parent. The rest is grouped by
  // parent: in {A2, B1, A1}, A2 opens the group of A, B1 opens that of B, and A1 joins the first
  // group ahead of A2, giving {A1, A2, B1}.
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
    EXPECT_EQ(Map.Selection().GetSelectedRootNodes(), Case.Roots);
    EXPECT_EQ(Map.Selection().SelectionHoldsAllCentralThemes(), Case.AllThemes);
  }
  // Selected as B, A, but the guids come back in sibling order, A before B.
  Select({B, A});
  const std::vector<std::string> Guids = Map.Selection().EnsureSelectedRootGuids();
  EXPECT_EQ(Guids, (std::vector<std::string>{A->GetGuid(), B->GetGuid()}));
  // Guids is compared with the topics' own guids above, and two empty strings would be equal there
  // too.
  EXPECT_FALSE(Guids[0].empty());
}

// Random selections on a random forest: every root exactly once, grouped by parent in order of
// first appearance, each group in sibling order. Run under the sanitizers, where an ordering that
// is not a strict weak order would show up as a crash or a corrupted result.
TEST(SelectedRootTopics, RandomSelectionsOnARandomForest) {
  iwtest::TTestStyles Styles;
  TMindMap Map;
  Map.InitNew("", "", TNewMapContent::nmEmpty);
  // The fixed seed makes the sequence repeatable, so a failing round can be run again with the
  // same standard library; shuffling and distributions may differ between libraries.
  std::mt19937 Random(20240611);
  std::vector<TMindMapNode*> Nodes;
  for (int I = 0; I < 4; ++I) Nodes.push_back(Map.CreateCentralTheme("T"));
  // The parent is drawn from all topics made so far, which gives branches of varying depth. With
  // the four themes there are 124 topics.
  for (int I = 0; I < 120; ++I)
    Nodes.push_back(Map.NewNode(Nodes[std::uniform_int_distribution<size_t>(0, Nodes.size() - 1)(Random)], {}));
  for (int Round = 0; Round < 300; ++Round) {
    SCOPED_TRACE(Round);
    std::vector<TMindMapNode*> Pick = Nodes;
    std::shuffle(Pick.begin(), Pick.end(), Random);
    // At most 40 of 124, so this only ever shortens the shuffled list. Its entries stay distinct,
    // and toggling does not remove any.
    Pick.resize(std::uniform_int_distribution<size_t>(1, 40)(Random));
    Map.Selection().SelectElement(nullptr);
    for (TMindMapNode* N : Pick) Map.Selection().ToggleSelected(N, TSelectionRole::srAdded);
    const std::vector<TMindMapNode*> Roots = Map.Selection().GetSelectedRootNodes();

    const std::set<TMindMapNode*> Chosen(Pick.begin(), Pick.end());
    // Walks up to the top, since a selected ancestor at any distance keeps a topic from being a
    // root.
    auto IsRoot = [&Chosen](TMindMapNode* N) {
      for (TMindMapNode* P = N->GetParent(); P; P = P->GetParent())
        if (Chosen.count(P)) return false;
      return true;
    };
    std::vector<TMindMapNode*> Expected;
    std::copy_if(Pick.begin(), Pick.end(), std::back_inserter(Expected), IsRoot);
    // Sets ignore repeats, so the size check that follows is needed too: Expected has no
    // duplicates, and equal sizes then mean each root came back exactly once.
    ASSERT_EQ(std::set<TMindMapNode*>(Roots.begin(), Roots.end()),
              std::set<TMindMapNode*>(Expected.begin(), Expected.end()));
    ASSERT_EQ(Roots.size(), Expected.size());
    // Parents in the order in which their first root was picked. Central themes have no parent, so
    // they form one group under null.
    std::vector<TMindMapNode*> ParentOrder;
    for (TMindMapNode* N : Expected)
      if (std::find(ParentOrder.begin(), ParentOrder.end(), N->GetParent()) == ParentOrder.end())
        ParentOrder.push_back(N->GetParent());
    size_t Group = 0;
    for (size_t I = 0; I < Roots.size(); ++I) {
      // A new parent has to be the next one in ParentOrder. A group split in two fails here,
      // because returning to an earlier parent does not match the next entry.
      if (Roots[I]->GetParent() != ParentOrder[Group]) {
        ++Group;
        // Must come before the lookup below, which would otherwise read past the end.
        ASSERT_LT(Group, ParentOrder.size());
        ASSERT_EQ(Roots[I]->GetParent(), ParentOrder[Group]);
      } else if (I > 0) {
        // The previous root belongs to the same group at this point, so the indexes must rise
        // strictly.
        ASSERT_LT(Roots[I - 1]->GetIndex(), Roots[I]->GetIndex());
      }
    }
    // The walk must end in the last group, so no parent was left out.
    ASSERT_EQ(Group + 1, ParentOrder.size());
  }
}

// ---- Fonts, editing and ending the interaction

TEST_F(Selection, FontStyleOfAnElement) {
  TElementFont Font = Map.Selection().GetFontStyleOf(A);
  EXPECT_EQ(Font.Style, &A->GetStyle());
  // Without a font size of its own, the topic reports the rounded size from its style data,
  // although Style already points to the topic's own style.
  EXPECT_EQ(Font.Size, Round(A->GetStyleData()->GetFontSize()));
  A->GetStyle().SetAssigned(TNodeStyleAttr::nsaFont, true);
  A->GetStyle().SetFontSize(14);
  A->GetStyle().SetFontStyles(TFontStyle::fsBold);
  Map.Selection().SelectElement(A);
  Font = Map.Selection().GetSelectedFontStyle();
  EXPECT_EQ(Font.Style, &A->GetStyle());
  EXPECT_EQ(Font.Styles, TFontStyle::fsBold);
  EXPECT_EQ(Font.Size, 14);
  Font = Map.Selection().GetFontStyleOf(Text);
  EXPECT_EQ(Font.Style, &Text->GetStyle());
  // A free text with nothing set takes its size from the style manager's text data.
  EXPECT_EQ(Font.Size, Round(StyleManager().GetTextData().GetFontSize()));
  // An image has no font. The null Style tells the caller so, and the same answer is given for a
  // null element.
  EXPECT_EQ(Map.Selection().GetFontStyleOf(Image).Style, nullptr);
  EXPECT_EQ(Map.Selection().GetFontStyleOf(nullptr).Style, nullptr);
}

TEST_F(Selection, TheSelectionIsReadAfterTheInteractionEnded) {
  // The view's in-place editor holds a new topic left empty; closing it deletes the topic.
  auto View = std::make_shared<TRecordingMindMapEditor>();
  Map.SetEditor(View);
  TMindMapNode* Fresh = Map.NewNode(A, {});
  Map.Selection().SelectElement(Fresh);
  View->OnCancelInteraction = [&] {
    // Fresh is set to null before the topic is deleted, so a further cancel does not delete it
    // twice. Giving Fresh a new topic below arms the callback again.
    if (Fresh) Map.DeleteNode(std::exchange(Fresh, nullptr));
  };
  // Fresh was selected when the call began, but the editor deletes it while closing. Returning its
  // parent A shows that the selection is read afterwards; read earlier, it would give a freed
  // topic.
  EXPECT_EQ(Map.EndEditorInteraction(), A);
  // The same through the recording of a command.
  Fresh = Map.NewNode(B, {});
  Map.Selection().SelectElement(Fresh);
  EXPECT_EQ(Map.PushUndoForSelectedNode("Command"), B);
  // Just the command's own step is there: creating and deleting the empty topics added none.
  EXPECT_EQ(Map.GetUndoCount(), 1);
  // A map without document gives no topic.
  Map.Close();
  EXPECT_EQ(Map.EndEditorInteraction(), nullptr);
}

}  // namespace
}  // namespace iw
