// The editing commands: per command its effect on the structure, its undo caption, and an undo
// that gives back the very same document; the map stays consistent after every command.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "MapInvariants.h"
#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "RecordingMindMapEditor.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/ScopeExit.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "model/layout/RearrangeMarkerHitTesters.h"

namespace iw {
namespace {

// Root { A { A1 { A1a }, A2 }, B, C }, and a second central theme Other; every branch free-form.
class Commands : public testing::Test {
 public:
  // GoogleTest calls this before each test, and the table tests call it again for every case.
  // InitNew starts the map over, so all topic pointers are reassigned here and a pointer kept from
  // an earlier call must not be used. The positions matter: the Flip, Rotate and InsertNode cases
  // compute their expected points from them.
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Root->SetGuid("root");
    Root->SetLayoutMode(TLayoutMode::lmFree);
    A = Add(Root, "A", {200, -100});
    A1 = Add(A, "A1", {400, -140});
    A1a = Add(A1, "A1a", {600, -140});
    A2 = Add(A, "A2", {400, -60});
    B = Add(Root, "B", {200, 0});
    C = Add(Root, "C", {200, 100});
    Other = Map.CreateCentralTheme("Other");
    Other->SetGuid("other");
    Other->SetPosition({-400, 0});
    // Several tests compare the undo count with an absolute 0, 1 or 2, so the history has to be
    // empty once the map is built.
    Map.GetUndoManager().Clear();
  }
  // The text doubles as the GUID, so a command that is handed only the map can fetch a topic with
  // FindNodeByGuid("A1"). The texts must therefore stay unique. The central themes differ: their
  // GUIDs "root" and "other" are set by hand in lower case.
  TMindMapNode* Add(TMindMapNode* Parent, const std::string& Text, TFloatPoint P) {
    TMindMapNode* N = Map.NewNode(Parent, P);
    N->SetText(Text, tfPlain);
    N->SetGuid(Text);
    return N;
  }
  // Clears the selection, then selects the first element of the list on its own and adds the
  // others to it. The order counts: the first one is what GetSelectedElement returns, and some
  // commands take their lead from it. An empty list leaves nothing selected.
  void Select(std::initializer_list<TMindMapElement*> List) {
    Map.Selection().SelectElement(nullptr);
    for (TMindMapElement* E : List)
      if (!Map.Selection().GetSelectedElement())
        Map.Selection().SelectElement(E);
      else
        Map.Selection().ToggleSelected(E, TSelectionRole::srAdded);
  }
  // The native text includes the selection. The selected element is given its GUID before saving,
  // so that two texts taken around a command do not differ merely because the element received its
  // GUID in between.
  std::string Document() {
    if (TMindMapElement* E = Map.Selection().GetSelectedElement()) E->EnsureGuid();
    return Map.SaveToText(TMindMapFormatKind::mfkNative);
  }
  // A null parent stands for the top level, so the same helper lists the central themes. The texts
  // come in child order, which lets one comparison check both membership and order.
  std::vector<std::string> Texts(const TMindMapNode* Parent) const {
    std::vector<std::string> R;
    for (const TMindMapNode* N : Parent ? Parent->Children() : Map.CentralThemes()) R.push_back(N->GetPlainText());
    return R;
  }
  // Runs a command that must record exactly one step: checks the map afterwards, the caption,
  // and that undo gives back the document byte for byte and redo the changed one.
  void RunStep(const std::function<void()>& Command, const std::string& Caption) {
    // The reference text is taken after the case's setup, so whatever the setup changed belongs to
    // the state that undo has to restore.
    const std::string Before = Document();
    const int Count = Map.GetUndoCount();
    // In the table tests this callable runs the command and then its checks, so the checks see the
    // map before the undo below replaces it.
    Command();
    iwtest::ExpectMapInvariants(Map);
    // Fatal on purpose: without a new step, the Undo below would have nothing of this command to
    // take back and the later comparisons would mislead. The count is compared with the one
    // before, so the history need not be empty.
    ASSERT_EQ(Map.GetUndoCount(), Count + 1) << "the command recorded no step";
    EXPECT_EQ(Map.GetUndoCaption(), Caption);
    EXPECT_TRUE(Map.IsModified());
    // As the view does before it paints; a restored snapshot is laid out as it is read.
    Map.UpdateLayout();
    // Taken after the layout pass. The text that redo is compared with comes from a restored
    // snapshot, which has been laid out already, so positions would otherwise be compared in two
    // different states.
    const std::string After = Document();
    Map.Undo();
    iwtest::ExpectMapInvariants(Map);
    EXPECT_EQ(Document(), Before);
    // A document read without a selection selects its main central theme: compared only when the
    // command left a selection.
    const bool Selected = After.find("<selection ") != std::string::npos;
    Map.Redo();
    iwtest::ExpectMapInvariants(Map);
    if (Selected) EXPECT_EQ(Document(), After);
    // Goes back once more, so an undo that follows a redo is exercised too, and the map ends in
    // the state from before the command.
    Map.Undo();
  }
  // Use this rather than the pointer members after an undo, a redo or a cancelled step. Those
  // bring back a snapshot that is read anew, so A, B and the others may no longer point at topics
  // of the map, while the GUIDs stay the same.
  TMindMapNode* Find(const std::string& Guid) const { return Map.FindNodeByGuid(Guid); }

  // Styles and Native are declared before Map, so they are constructed first and destroyed last.
  // The map therefore lives entirely within the environment they set up; moving them below Map
  // would reverse that.
  iwtest::TTestStyles Styles;
  iwtest::TScopedNativeFormat Native;
  TMindMap Map;
  // Pointers to topics created through the map. They are public so that the case tables can reach
  // them from lambdas and through pointers to members.
  TMindMapNode *Root = nullptr, *A = nullptr, *A1 = nullptr, *A1a = nullptr, *A2 = nullptr, *B = nullptr, *C = nullptr,
               *Other = nullptr;
};

// One row of the command table. Setup and Check receive the fixture, while Command receives only
// the map and finds its topics through the selection or by GUID. Setup runs outside the recorded
// step, and Command has to record exactly one.
struct TStepCase {
  const char* Name;
  std::function<void(Commands&)> Setup;
  std::function<void(TMindMap&)> Command;
  const char* Caption;
  // Checks the map right after the command (before the undo).
  std::function<void(Commands&)> Check;
};

// Adds the running of a single table row to the fixture. It is a class of its own so that the
// table test gets RunCase while the other tests keep the plain fixture.
class CommandTable : public Commands {
 public:
  void RunCase(const TStepCase& Case) {
    SCOPED_TRACE(Case.Name);
    // Runs before RunStep saves its reference text. A change made here, such as removing a border,
    // is therefore part of the starting document and is not expected to be undone.
    Case.Setup(*this);
    RunStep(
        [&] {
          // Command and check share one callable because RunStep undoes the command before it
          // returns. An ASSERT that fails inside the check leaves only the check's own lambda:
          // RunStep still carries on with the undo and redo.
          Case.Command(Map);
          Case.Check(*this);
        },
        Case.Caption);
  }
};

using S = Commands&;
// Built once, on the first call. None of the lambdas captures anything: each gets the fixture or
// the map as an argument, so the table holds no pointer into a map that a later SetUp starts over.
const std::vector<TStepCase>& StructureCases() {
  static const std::vector<TStepCase> Cases = {
      {"AddChild appends a selected child", [](S s) { s.Select({s.A}); },
       [](TMindMap& M) { M.StructureCommands().AddChild(); }, "Add Topic",
       [](S s) {
         // A begins with A1 and A2, so the new topic has index 2 and brings the count to 3.
         EXPECT_EQ(s.A->GetChildCount(), 3);
         EXPECT_EQ(s.Map.Selection().GetSelectedNode(), s.A->GetChild(2));
       }},
      {"AddSibling goes right after the topic", [](S s) { s.Select({s.A1}); },
       [](TMindMap& M) { M.StructureCommands().AddSibling(); }, "Add Topic",
       [](S s) {
         // The empty string is the new topic, which has no text yet. Its place in the list shows
         // where it was inserted.
         EXPECT_EQ(s.Texts(s.A), (std::vector<std::string>{"A1", "", "A2"}));
       }},
      {"InsertSibling goes before the topic", [](S s) { s.Select({s.A1}); },
       [](TMindMap& M) { M.StructureCommands().InsertSibling(); }, "Add Topic",
       [](S s) {
         EXPECT_EQ(s.Texts(s.A), (std::vector<std::string>{"", "A1", "A2"}));
       }},
      {"InsertNode puts a topic between a topic and its parent", [](S s) { s.Select({s.A1}); },
       [](TMindMap& M) { M.StructureCommands().InsertNode(); }, "Add Topic",
       [](S s) {
         TMindMapNode* New = s.A->GetChild(0);
         EXPECT_EQ(s.A1->GetParent(), New);
         // The new topic is put halfway between the two it separates: A at (200, -100) and A1 at
         // (400, -140) give (300, -120).
         EXPECT_EQ(New->Position(), (TFloatPoint{300, -120}));
       }},
      {"AddCentralThemeWithText", [](S) {}, [](TMindMap& M) { M.StructureCommands().AddCentralThemeWithText("Third"); },
       "Add Topic",
       [](S s) {
         EXPECT_EQ(s.Texts(nullptr), (std::vector<std::string>{"Root", "Other", "Third"}));
       }},
      {"AddTopicAt a point on no topic under the selected one", [](S s) { s.Select({s.B}); },
       [](TMindMap& M) {
         // The point is far from every topic of the map, so no topic is hit there and the selected
         // topic B becomes the parent.
         M.StructureCommands().AddTopicAt("Dropped", {5000, 5000});
       },
       "Add Topic", [](S s) { EXPECT_EQ(s.Texts(s.B), (std::vector<std::string>{"Dropped"})); }},
      {"AddLabel adds a free text to the topic", [](S s) { s.Select({s.B}); },
       [](TMindMap& M) { M.StructureCommands().AddLabel(); }, "Add Label",
       [](S s) {
         ASSERT_EQ(s.B->GetElementCount(), 1);
         EXPECT_EQ(s.Map.Selection().GetSelectedElement(), s.B->GetElement(0));
       }},
      {"AddCrossLink to the parent is drawn as hierarchy with a bend", [](S) {},
       [](TMindMap& M) { M.StructureCommands().AddCrossLink(M.FindNodeByGuid("A1"), M.FindNodeByGuid("A")); },
       "Add Cross Link",
       [](S s) {
         // A is already the parent of A1, so the link joins the same two topics as the parent
         // relation does. Fatal, because the next line fetches link 0.
         ASSERT_EQ(s.Map.GetCrossLinkCount(), 1);
         TCrossLink* L = s.Map.GetCrossLink(0);
         EXPECT_TRUE(L->IsAsHierarchy());
         EXPECT_TRUE(L->HasCustomPath());
         EXPECT_EQ(L->GetPath().CustomOffset, (TFloatPoint{0, 16}));
       }},
      {"DeleteSelection of a topic and its grandchild deletes the branch once",
       [](S s) {
         s.Select({s.A, s.A1a});
       },
       [](TMindMap& M) { M.StructureCommands().DeleteSelection(); }, "Delete",
       [](S s) {
         // The map has eight topics. The branch of A holds four of them (A, A1, A1a and A2), which
         // leaves Root, B, C and Other. A1a is selected as well but lies inside that branch, so it
         // must not be deleted a second time. The selection passes to the parent of the deleted
         // branch.
         EXPECT_EQ(s.Map.GetNodeCount(), 4);
         EXPECT_EQ(s.Map.Selection().GetSelectedNode(), s.Root);
       }},
      {"DeleteSelection of a parent relation makes its child a central theme",
       [](S s) { s.Select({&s.B->GetParentRelation()}); }, [](TMindMap& M) { M.StructureCommands().DeleteSelection(); },
       "Delete",
       [](S s) {
         EXPECT_EQ(s.B->GetParent(), nullptr);
         EXPECT_EQ(s.Map.Selection().GetSelectedNode(), s.B);
       }},
      {"DeleteKeepChildren moves the children up", [](S s) { s.Select({s.A}); },
       [](TMindMap& M) { M.StructureCommands().DeleteKeepChildren(); }, "Delete",
       [](S s) {
         // The children of A are appended after C in their own order; they do not take over the
         // place that A had.
         EXPECT_EQ(s.Texts(s.Root), (std::vector<std::string>{"B", "C", "A1", "A2"}));
       }},
      {"DeleteKeepChildren on a central theme makes its children central themes", [](S s) { s.Select({s.Root}); },
       [](TMindMap& M) { M.StructureCommands().DeleteKeepChildren(); }, "Delete",
       [](S s) {
         // At the top level it is the other way round: the children take the place of Root, ahead
         // of Other.
         EXPECT_EQ(s.Texts(nullptr), (std::vector<std::string>{"A", "B", "C", "Other"}));
       }},
      {"MoveNode counts the moved topic as still present", [](S) {},
       [](TMindMap& M) { M.StructureCommands().MoveNode(M.FindNodeByGuid("A"), M.FindNodeByGuid("root"), 3); },
       "Change Parent",
       [](S s) {
         // The index refers to the list that still contains A. In {A, B, C} slot 3 lies behind C,
         // and once A is taken out that slot is index 2, which gives B, C, A. Read as an index
         // into the shortened list, 3 would already be out of range.
         EXPECT_EQ(s.Texts(s.Root), (std::vector<std::string>{"B", "C", "A"}));
       }},
      {"MoveNode beyond the end puts the topic last", [](S) {},
       [](TMindMap& M) { M.StructureCommands().MoveNode(M.FindNodeByGuid("C"), M.FindNodeByGuid("A"), 99); },
       "Change Parent",
       [](S s) {
         EXPECT_EQ(s.Texts(s.A), (std::vector<std::string>{"A1", "A2", "C"}));
       }},
      {"MoveNode of a central theme under a topic", [](S) {},
       [](TMindMap& M) { M.StructureCommands().MoveNode(M.FindNodeByGuid("other"), M.FindNodeByGuid("B"), 0); },
       "Change Parent",
       [](S s) {
         EXPECT_EQ(s.Other->GetParent(), s.B);
         EXPECT_EQ(s.Texts(nullptr), (std::vector<std::string>{"Root"}));
       }},
      {"OrderUp goes right after the former parent", [](S s) { s.Select({s.A1}); },
       [](TMindMap& M) { M.StructureCommands().OrderUp(); }, "Reorder",
       [](S s) {
         // A1 leaves A and becomes its sibling, inserted directly behind it rather than at the end
         // of the children of Root.
         EXPECT_EQ(s.Texts(s.Root), (std::vector<std::string>{"A", "A1", "B", "C"}));
       }},
      {"OrderUp of a child of a central theme makes a central theme", [](S s) { s.Select({s.B}); },
       [](TMindMap& M) { M.StructureCommands().OrderUp(); }, "Reorder",
       [](S s) {
         // At the top level the topic goes behind all central themes, not right behind Root. This
         // differs from the case above.
         EXPECT_EQ(s.Texts(nullptr), (std::vector<std::string>{"Root", "Other", "B"}));
       }},
      {"OrderDown makes the topic the last child of its previous sibling", [](S s) { s.Select({s.B}); },
       [](TMindMap& M) { M.StructureCommands().OrderDown(); }, "Reorder",
       [](S s) {
         EXPECT_EQ(s.Texts(s.A), (std::vector<std::string>{"A1", "A2", "B"}));
       }},
      {"ReorderNode forward on the last child wraps to the first", [](S s) { s.Select({s.C}); },
       [](TMindMap& M) { M.StructureCommands().ReorderNode(TDirection::dForward); }, "Reorder",
       [](S s) {
         EXPECT_EQ(s.Texts(s.Root), (std::vector<std::string>{"C", "A", "B"}));
       }},
      {"Flip mirrors the descendants around the root", [](S s) { s.Select({s.A}); },
       [](TMindMap& M) { M.StructureCommands().Flip(TFlipAxis::faHorizontal); }, "Flip",
       [](S s) {
         // The mirror axis runs through the selected topic A at x = 200. A1 lies 200 to the right
         // of it at x = 400, so it lands at 200 - 200 = 0 with its Y unchanged. A itself does not
         // move.
         EXPECT_EQ(s.A1->Position(), (TFloatPoint{0, -140}));
         EXPECT_EQ(s.A->Position(), (TFloatPoint{200, -100}));
       }},
      {"Rotate by pi puts every descendant opposite", [](S s) { s.Select({s.A}); },
       [](TMindMap& M) { M.StructureCommands().Rotate(std::numbers::pi); }, "Rotate",
       [](S s) {
         // Half a turn around A at (200, -100) sends (x, y) to (400 - x, -200 - y), so A1a goes
         // from (600, -140) to (-200, -60). The tolerance is needed because pi, and with it the
         // sine and cosine, is not exact in floating point.
         EXPECT_NEAR(s.A1a->Position().X, -200, 1e-9);
         EXPECT_NEAR(s.A1a->Position().Y, -60, 1e-9);
       }},
      {"Collapse", [](S s) { s.Select({s.A}); }, [](TMindMap& M) { M.StructureCommands().Collapse(); }, "Collapse",
       [](S s) {
         // Only A carries the collapsed state; A1 becomes invisible as a consequence of it.
         EXPECT_TRUE(s.A->IsCollapsed());
         EXPECT_FALSE(s.A1->IsVisible());
       }},
      {"FullCollapse leaves leaves expanded", [](S s) { s.Select({s.A}); },
       [](TMindMap& M) { M.StructureCommands().FullCollapse(); }, "Full Collapse",
       [](S s) {
         // A1 has a child and is collapsed along with A. A2 has none, so there is nothing in it to
         // collapse.
         EXPECT_TRUE(s.A1->IsCollapsed());
         EXPECT_FALSE(s.A2->IsCollapsed());
       }},
      {"Hide selects the parent", [](S s) { s.Select({s.A1}); }, [](TMindMap& M) { M.StructureCommands().Hide(); },
       "Hide",
       [](S s) {
         // Unlike a collapsed parent, this marks the topic itself as hidden. The selection moves
         // to its parent A.
         EXPECT_TRUE(s.A1->IsHidden());
         EXPECT_EQ(s.Map.Selection().GetSelectedNode(), s.A);
       }},
      {"FullHide hides the branch", [](S s) { s.Select({s.A}); }, [](TMindMap& M) { M.StructureCommands().FullHide(); },
       "Hide",
       [](S s) {
         // The hidden state is set on the descendants themselves, down to the grandchild A1a, and
         // not just on the selected topic.
         EXPECT_TRUE(s.A1a->IsHidden());
         EXPECT_TRUE(s.A->IsHidden());
       }},
      {"SortChildren", [](S s) { s.Select({s.Root}); }, [](TMindMap& M) { M.StructureCommands().SortChildren(); },
       "Sort Children",
       [](S s) {
         // The children are in order already, so the list stays as it was; the step is recorded
         // all the same.
         EXPECT_EQ(s.Texts(s.Root), (std::vector<std::string>{"A", "B", "C"}));
       }},
      {"SetNodeText", [](S) {},
       [](TMindMap& M) { M.ContentCommands().SetNodeText(M.FindNodeByGuid("B"), "Bee", tfPlain); }, "Edit Text",
       [](S s) { EXPECT_EQ(s.B->GetPlainText(), "Bee"); }},
      {"SetIcon on every selected topic",
       [](S s) {
         s.Select({s.B, s.C});
       },
       [](TMindMap& M) { M.ContentCommands().SetIcon("star"); }, "Change Icon",
       [](S s) {
         EXPECT_EQ(s.B->GetIconName(), "star");
         EXPECT_EQ(s.C->GetIconName(), "star");
       }},
      {"SetDate and its flag", [](S s) { s.Select({s.B}); }, [](TMindMap& M) { M.ContentCommands().SetDate(45000); },
       "Set Date", [](S s) { EXPECT_TRUE(s.B->HasDate()); }},
      {"SetCheckboxMode clamps the progress", [](S s) { s.Select({s.B}); },
       [](TMindMap& M) { M.ContentCommands().SetCheckboxMode(cbmProgress, 130); }, "Topic Check boxes",
       [](S s) { EXPECT_EQ(s.B->GetProgress(), 100); }},
      {"SetLayout", [](S s) { s.Select({s.A}); },
       [](TMindMap& M) { M.ContentCommands().SetLayout(TLayoutOptions(TLayoutMode::lmList)); }, "Layout",
       [](S s) { EXPECT_EQ(s.A->GetLayoutMode(), TLayoutMode::lmList); }},
      {"SetFillColor assigns the topic's own fill",
       [](S s) {
         s.Select({s.A, s.B});
       },
       [](TMindMap& M) { M.StyleCommands().SetFillColor(0x0000FF); }, "Change Style",
       [](S s) {
         EXPECT_TRUE(s.B->GetStyle().IsAssigned(TNodeStyleAttr::nsaFillColor));
         EXPECT_EQ(s.B->GetFillColor(), 0x0000FFu);
         // Only the attribute that the command names becomes the topic's own. The stroke colour
         // stays unassigned.
         EXPECT_FALSE(s.B->GetStyle().IsAssigned(TNodeStyleAttr::nsaStrokeColor));
       }},
      {"SetBorderWidth brings a shape back to a box without one",
       [](S s) {
         // Takes the border away directly on the style, so the command starts from a box without
         // one. Setting a width then has to restore a shape as well, here the rounded rectangle.
         s.B->GetStyle().ChangeBorderStyle(sbsNone);
         s.Select({s.B});
       },
       [](TMindMap& M) { M.StyleCommands().SetBorderWidth(3); }, "Change Style",
       [](S s) { EXPECT_EQ(s.B->GetStyle().GetBorderStyle(), sbsRoundRect); }},
      {"ApplyPaletteColor 0 stores 1 and drops the own fill",
       [](S s) {
         // Gives the topic a fill of its own first, so that the check can see it go when the
         // palette colour is applied.
         s.B->SetColors(0x123456, clDefault, clDefault);
         s.Select({s.B});
       },
       [](TMindMap& M) { M.StyleCommands().ApplyPaletteColor(0); }, "Apply Palette Color",
       [](S s) {
         EXPECT_EQ(s.B->GetPaletteIndex(), 1);
         EXPECT_FALSE(s.B->GetStyle().IsAssigned(TNodeStyleAttr::nsaFillColor));
       }},
      {"ToggleChecked on a progress of 95 gives 100",
       [](S s) {
         // With the next case this fixes both directions of the toggle on a progress topic: 95,
         // being short of complete, goes up to 100, and 100 goes back to 0.
         s.B->SetCheckboxMode(cbmProgress);
         s.B->SetProgress(95);
         s.Select({s.B});
       },
       [](TMindMap& M) { M.ContentCommands().ToggleChecked(); }, "Topic Check boxes",
       [](S s) { EXPECT_EQ(s.B->GetProgress(), 100); }},
      {"ToggleChecked on a progress of 100 gives 0",
       [](S s) {
         s.B->SetCheckboxMode(cbmProgress);
         s.B->SetProgress(100);
         s.Select({s.B});
       },
       [](TMindMap& M) { M.ContentCommands().ToggleChecked(); }, "Topic Check boxes",
       [](S s) { EXPECT_EQ(s.B->GetProgress(), 0); }},
      {"SetBackgroundColor assigns the map option", [](S) {},
       [](TMindMap& M) { M.StyleCommands().SetBackgroundColor(0x00FF00); }, "Change Style",
       [](S s) { EXPECT_TRUE(s.Map.GetMapStyle().IsAssigned(TMapStyleAttr::msaBackgroundColor)); }},
      {"AddImage above each selected topic",
       [](S s) {
         s.Select({s.B, s.C});
       },
       [](TMindMap& M) { M.ContentCommands().AddImage("pic", "", nullptr, 2, "https://example.org"); }, "Add Image",
       [](S s) {
         ASSERT_EQ(s.B->GetElementCount(), 1);
         ASSERT_EQ(s.C->GetElementCount(), 1);
         // Both new pictures end up selected. The first of them is the one on B because B was
         // selected first.
         EXPECT_EQ(s.Map.Selection().GetSelectedElement(), s.B->GetElement(0));
         EXPECT_EQ(s.Map.Selection().GetSelection(etsImages).size(), 2u);
       }},
      {"AddImageTopic under the selected topic", [](S s) { s.Select({s.B}); },
       [](TMindMap& M) { M.ContentCommands().AddImageTopic("pic", nullptr); }, "Add Topic",
       [](S s) {
         ASSERT_EQ(s.B->GetChildCount(), 1);
         TMindMapNode* N = s.B->GetChild(0);
         EXPECT_EQ(N->GetEmbeddedImageKey(), "pic");
         // The topic made for a picture is created without a border, unlike a topic whose border
         // has been left alone.
         EXPECT_EQ(N->GetStyle().GetBorderStyle(), sbsNone);
         EXPECT_EQ(s.Map.Selection().GetSelectedNode(), N);
       }},
      {"DetachEmbeddedImage makes a free picture",
       [](S s) {
         s.B->SetEmbeddedImage("pic");
         s.Select({s.B});
       },
       [](TMindMap& M) { M.ContentCommands().DetachEmbeddedImage(); }, "Change Image",
       [](S s) {
         EXPECT_FALSE(s.B->HasEmbeddedImage());
         ASSERT_EQ(s.B->GetElementCount(), 1);
         EXPECT_EQ(s.Map.Selection().GetSelectedElement(), s.B->GetElement(0));
       }},
      {"ToggleBranchBorder", [](S s) { s.Select({s.A}); }, [](TMindMap& M) { M.StyleCommands().ToggleBranchBorder(); },
       "Show Branch Border", [](S s) { EXPECT_TRUE(s.A->HasHull()); }},
  };
  return Cases;
}

TEST_F(CommandTable, EachCommandChangesTheMapAndUndoesToTheSameDocument) {
  for (const TStepCase& Case : StructureCases()) {
    // Every case starts from the same document.
    SetUp();
    RunCase(Case);
    // An ASSERT leaves only the function it stands in, so the loop has to ask for itself. It stops
    // because the failed case may have left the map halfway through its undo and redo. A failed
    // EXPECT does not stop it, so the remaining rows still run.
    if (HasFatalFailure()) return;
  }
}

// Commands that find nothing to act on record nothing and change nothing.
TEST_F(Commands, CommandsWithoutAFittingSelectionRecordNothing) {
  // Has neither caption nor check: the expected result is the same for every row, namely no step
  // and an unchanged document.
  struct TCase {
    const char* Name;
    std::function<void(Commands&)> Setup;
    std::function<void(TMindMap&)> Command;
  };
  const std::vector<TCase> Cases = {
      {"AddChild on a collapsed topic",
       [](S s) {
         s.A->SetCollapsed(true);
         s.Select({s.A});
       },
       [](TMindMap& M) { M.StructureCommands().AddChild(); }},
      {"AddSibling on a central theme", [](S s) { s.Select({s.Root}); },
       [](TMindMap& M) { M.StructureCommands().AddSibling(); }},
      {"Collapse without a topic", [](S s) { s.Select({}); }, [](TMindMap& M) { M.StructureCommands().Collapse(); }},
      {"SetFillColor on pictures", [](S s) { s.Select({s.B->AddImage("k", "")}); },
       [](TMindMap& M) { M.StyleCommands().SetFillColor(0xFF); }},
      {"ClearStyleValues on a group border", [](S s) { s.Select({s.Map.NewNodeGroup({s.A})}); },
       [](TMindMap& M) { M.StyleCommands().ClearStyleValues({.Node = TNodeStyleAttr::nsaFillColor}); }},
      {"ClearMapStyleOptions of an option not set", [](S) {},
       [](TMindMap& M) { M.StyleCommands().ClearMapStyleOptions(TMapStyleAttrs::FromBits(0x0F)); }},
      {"AddCrossLink from a topic to itself", [](S) {},
       [](TMindMap& M) { M.StructureCommands().AddCrossLink(M.FindNodeByGuid("A"), M.FindNodeByGuid("A")); }},
      {"MoveNode under its own descendant", [](S) {},
       [](TMindMap& M) { M.StructureCommands().MoveNode(M.FindNodeByGuid("A"), M.FindNodeByGuid("A1a"), 0); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetUp();
    Case.Setup(*this);
    // Taken after the setup, because several setups change the document themselves by collapsing a
    // topic, adding a picture or making a group.
    const std::string Before = Document();
    Case.Command(Map);
    iwtest::ExpectMapInvariants(Map);
    EXPECT_EQ(Map.GetUndoCount(), 0);
    // A count of 0 is not enough. A command may begin its undoable operation before it finds that
    // there is nothing to do, and an operation left pending would show up here.
    EXPECT_EQ(Map.GetPendingUndo(), nullptr);
    EXPECT_EQ(Document(), Before);
  }
}

TEST_F(Commands, AddChildBelowTheLowestSibling) {
  // A child of a level-1 topic goes below the lowest of its siblings.
  A1->SetPosition({400, 90});
  // A2 is placed lower than A1 and 20 to the left of it, so the X of the new topic tells which of
  // the two it was aligned with.
  A2->SetPosition({380, 130});
  Map.UpdateLayout();
  // The rule itself, without the free placement's push out of overlaps that follows it.
  const TNodePlacement Installed = NodePlacement();
  SetNodePlacement({});
  // The placement function is set for the whole program, not for this map. The guard puts it back
  // on every way out, including the early return of a failed ASSERT, so later tests are not
  // affected.
  TScopeExit Restore([&] { SetNodePlacement(Installed); });
  const double Bottom = std::max(A1->Bounds().Bottom(), A2->Bounds().Bottom());
  TMindMapNode* N = Map.CreateChildNode(A);
  ASSERT_NE(N, nullptr);
  // The new topic takes the X of whichever sibling reaches lowest. The bottoms are compared, not
  // the positions, because the heights come from the layout and might differ.
  EXPECT_EQ(N->Position().X, A1->Bounds().Bottom() > A2->Bounds().Bottom() ? 400 : 380);
  // A position is the centre of a topic, hence the half height on top of the gap of 12. With a
  // bottom at 140 and a new topic 20 high, the centre lies at 140 + 12 + 10 = 162.
  EXPECT_DOUBLE_EQ(N->Position().Y, Bottom + 12 + N->GetSize().Y / 2);
}

TEST_F(Commands, AddChildWaitsForItsTextInAView) {
  auto View = std::make_shared<iwtest::TRecordingMindMapEditor>();
  Map.SetEditor(View);
  Select({B});
  // The command gives the new topic with its step for the view's in-place editor.
  TNewTextEdit Edit = Map.StructureCommands().AddChild();
  ASSERT_EQ(B->GetChildCount(), 1);
  EXPECT_EQ(Edit.Element(), B->GetChild(0));
  EXPECT_EQ(Map.Selection().GetSelectedNode(), B->GetChild(0));
  // Taking the state makes the caller responsible for the step: the handle no longer records it
  // when it goes out of scope. Until the caller commits or cancels it, the undo count stays at 0.
  const std::shared_ptr<TIWUndoState> Pending = Edit.TakeState();
  ASSERT_NE(Pending, nullptr);
  EXPECT_EQ(Map.GetUndoCount(), 0);
  // The edit is cancelled: the snapshot comes back, and with it the map without the topic.
  Map.CancelUndoableOperation(Pending);
  // Looked up by GUID, since cancelling has restored the snapshot and B may be out of date.
  EXPECT_EQ(Find("B")->GetChildCount(), 0);
  Map.SetEditor(nullptr);
}

TEST_F(Commands, ANewElementsStepIsRecordedOnceWhenNobodyTakesIt) {
  // Each command that makes a text to type, its handle given up in turn: untouched, moved on, and
  // committed before it goes; an empty handle records nothing.
  struct TCase {
    const char* Name;
    std::function<TNewTextEdit(TMindMap&)> Run;
    // Takes the handle by value, so the handle is destroyed at the latest when the call is over.
    // That is the moment at which an uncommitted step gets recorded.
    std::function<void(TNewTextEdit)> GiveUp;
    const char* Caption;
  };
  const TCase Cases[] = {
      {"a topic, dropped", [](TMindMap& M) { return M.StructureCommands().AddSibling(); }, [](TNewTextEdit) {},
       "Add Topic"},
      {"a label, committed first", [](TMindMap& M) { return M.StructureCommands().AddLabel(); },
       [](TNewTextEdit E) {
         // After the commit the step is already recorded. Neither the handle moved from nor the
         // one moved to may record it again when they are destroyed.
         E.Commit();
         TNewTextEdit Moved(std::move(E));
       },
       "Add Label"},
      {"a central theme, moved twice",
       [](TMindMap& M) {
         return M.StructureCommands().AddCentralThemeAt({500, 500});
       },
       [](TNewTextEdit E) { TNewTextEdit Moved(std::move(E)); }, "Add Central Theme"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select({A1});
    // The map is not set up anew between the cases, so the history grows and each case counts from
    // where it begins.
    const int Count = Map.GetUndoCount();
    {
      TNewTextEdit Edit = Case.Run(Map);
      ASSERT_NE(Edit.Element(), nullptr);
      EXPECT_EQ(Map.Selection().GetSelectedElement(), Edit.Element());
      // As long as the handle is alive and uncommitted, the topic or label exists in the map but
      // its step is not in the history yet.
      EXPECT_EQ(Map.GetUndoCount(), Count);
      Case.GiveUp(std::move(Edit));
      EXPECT_EQ(Map.GetUndoCount(), Count + 1);
      EXPECT_EQ(Map.GetUndoCaption(), Case.Caption);
      EXPECT_EQ(Map.GetPendingUndo(), nullptr);
    }
    // By now the local handle that was moved from is gone as well. The count must still be one
    // higher, not two, so an emptied handle records nothing.
    EXPECT_EQ(Map.GetUndoCount(), Count + 1);
  }
  // A collapsed topic gets no child: nothing made, nothing pending, nothing recorded.
  A->SetCollapsed(true);
  Select({A});
  const int Count = Map.GetUndoCount();
  TNewTextEdit None = Map.StructureCommands().AddChild();
  EXPECT_EQ(None.Element(), nullptr);
  EXPECT_EQ(None.TakeState(), nullptr);
  EXPECT_EQ(Map.GetPendingUndo(), nullptr);
  EXPECT_EQ(Map.GetUndoCount(), Count);
}

TEST_F(Commands, DeletingAllCentralThemesAsksFirst) {
  std::string Asked;
  // Stands in for the user's answer: it keeps the question for the check below and returns false,
  // which declines the deletion.
  SetDeleteConfirmation([&](const std::string& Text) {
    Asked = Text;
    return false;
  });
  // These are all the central themes there are, so deleting them would leave the map empty. That
  // is the condition for the question.
  Select({Root, Other});
  const std::string Before = Document();
  Map.StructureCommands().DeleteSelection();
  // The callback refers to the local variable Asked, so it must be removed before the test
  // returns; a later call would write to a variable that no longer exists.
  SetDeleteConfirmation(nullptr);
  EXPECT_EQ(Asked, "Deleting these topics would result in an empty Mind Map.\r\rContinue?");
  EXPECT_EQ(Map.GetUndoCount(), 0);
  EXPECT_EQ(Document(), Before);
}

TEST_F(Commands, AddCrossLinkIsAlwaysUndoable) {
  // Made from a drag while a free text is selected: the link is still one step of its own.
  Select({B->AddText()});
  // Drops whatever adding the free text may have left in the history, so that the count of 1 below
  // belongs to the link alone.
  Map.GetUndoManager().Clear();
  ASSERT_NE(Map.StructureCommands().AddCrossLink(B, C), nullptr);
  EXPECT_EQ(Map.GetUndoCount(), 1);
  EXPECT_TRUE(Map.IsModified());
  // A second link between the same topics gets the bend but is not drawn as hierarchy.
  TCrossLink* Second = Map.StructureCommands().AddCrossLink(B, C);
  EXPECT_FALSE(Second->IsAsHierarchy());
  EXPECT_TRUE(Second->HasCustomPath());
}

TEST_F(Commands, PasteStyleChecksEveryElementBeforeItChangesAny) {
  B->SetColors(0x0000FF, clDefault, clDefault);
  Select({B});
  Map.StyleCommands().CopyStyle();
  // Two topics take the style.
  Select({C, A});
  Map.StyleCommands().PasteStyle();
  EXPECT_EQ(C->GetFillColor(), 0x0000FFu);
  EXPECT_EQ(A->GetFillColor(), 0x0000FFu);
  // A topic style does not fit a free text: nothing changes and nothing is recorded.
  TMindMapText* T = B->AddText();
  Select({T});
  // The successful paste above has already recorded its step, so the refused one is measured
  // against the count at this point.
  const int Count = Map.GetUndoCount();
  const std::string Before = Document();
  try {
    Map.StyleCommands().PasteStyle();
    // Reached only if nothing was thrown. An exception of another type is not caught here and
    // fails the test through GoogleTest.
    ADD_FAILURE() << "pasted a topic style onto a free text";
  } catch (const ZADIzuzaVevudurov& E) {
    EXPECT_EQ(std::string(E.what()),
              "Unable to paste style\r\rCopied style is not applicable for this type of element");
  }
  EXPECT_EQ(Map.GetUndoCount(), Count);
  EXPECT_EQ(Document(), Before);
}

TEST_F(Commands, ToggleFontStyleReadsTheEffectiveFont) {
  Select({B});
  Map.StyleCommands().ToggleFontStyle(TFontStyle::fsBold);
  // Read back after the first toggle instead of being assumed, so the test does not depend on
  // whether the topic's font starts out bold. B has been given no font style of its own, so the
  // first toggle has to start from what the topic inherits.
  const bool Bold = B->GetFontStyles().Contains(TFontStyle::fsBold);
  Map.StyleCommands().ToggleFontStyle(TFontStyle::fsBold);
  EXPECT_NE(B->GetFontStyles().Contains(TFontStyle::fsBold), Bold);
  EXPECT_EQ(Map.GetUndoCount(), 2);
}

TEST_F(Commands, TogglePositionLockFollowsTheFirstImage) {
  TMindMapImage* Locked = B->AddImage("a", "");
  TMindMapImage* Free = B->AddImage("b", "");
  Locked->SetPositionLocked(true);
  // The two pictures start in different states and the order decides. The first is locked, so the
  // toggle means unlocking for both; it does not flip each one separately, which would have locked
  // the second.
  Select({Locked, Free});
  Map.ContentCommands().TogglePositionLock();
  EXPECT_FALSE(Locked->IsPositionLocked());
  EXPECT_FALSE(Free->IsPositionLocked());
  EXPECT_EQ(Map.GetUndoCaption(), "Unlock Position");
}

TEST_F(Commands, NewAndChangedPicturesTakeTheClipPreference) {
  EXPECT_EQ(EditorPreferences().ImageClipping, TImageClipShape::icsRectangle) << "the editor's default";
  // The preferences are shared by the whole program. The old value is kept and the guard below
  // restores it even when an ASSERT ends the test early.
  const TImageClipShape Saved = std::exchange(EditorPreferences().ImageClipping, TImageClipShape::icsCircle);
  TScopeExit Restore([Saved] { EditorPreferences().ImageClipping = Saved; });

  Select({B});
  TMindMapImage* Free = Map.ContentCommands().AddImage("pic", "", nullptr, 1, "");
  ASSERT_NE(Free, nullptr);
  EXPECT_EQ(Free->GetClip(), TImageClipShape::icsCircle);
  Select({C});
  Map.ContentCommands().SetEmbeddedImage("pic", nullptr, "");
  EXPECT_EQ(C->GetEmbeddedImageClip(), TImageClipShape::icsCircle);
  Select({A});
  const TMindMapNode* Topic = Map.ContentCommands().AddImageTopic("pic", nullptr);
  ASSERT_NE(Topic, nullptr);
  EXPECT_EQ(Topic->GetEmbeddedImageClip(), TImageClipShape::icsCircle);

  // A changed picture takes the preference as it is now.
  EditorPreferences().ImageClipping = TImageClipShape::icsHalfround;
  // The preference was changed after this picture had been made with the circle, so the new clip
  // can only come from the change of picture itself.
  Select({Free});
  Map.ContentCommands().ChangeImage(Free, "other", nullptr, "", "");
  EXPECT_EQ(Free->GetClip(), TImageClipShape::icsHalfround);
  // The clip is stored with the picture.
  EXPECT_NE(Document().find("\"halfround\""), std::string::npos);
}

TEST_F(Commands, ToggleNodeGroupMemberKeepsTheLastMember) {
  TNodeGroup* G = Map.NewNodeGroup({A});
  Map.StructureCommands().ToggleNodeGroupMember(G, B);
  EXPECT_EQ(G->GetNodeCount(), 2);
  Map.StructureCommands().ToggleNodeGroupMember(G, A);
  Map.StructureCommands().ToggleNodeGroupMember(G, B);
  EXPECT_EQ(G->GetNodeCount(), 1);
  // Three calls but two steps: adding B and removing A are recorded, while removing B, by then the
  // only member, is refused. Making the group directly through the map records nothing.
  EXPECT_EQ(Map.GetUndoCount(), 2);
}

using iwtest::TNoticeRecorder;

TEST_F(Commands, DragsEndAsOneStep) {
  TNoticeRecorder Notices;
  // Dropped on a topic: the branch moves and the drag's pending step is committed as one.
  auto State = Map.BeginMoveOperation();
  // The state begun before the drop is handed to the command, which completes it. The drag
  // therefore gives one step for both topics instead of one for each.
  Map.StructureCommands().ReparentNodes(C, {A1, B}, State, TBranchPlacement::bpKeepRelative);
  EXPECT_EQ(A1->GetParent(), C);
  EXPECT_EQ(B->GetParent(), C);
  EXPECT_EQ(Map.GetUndoCaption(), "Change Parent");
  iwtest::ExpectMapInvariants(Map);
  // Dropped on no topic under a list: the user is told why the topics stayed.
  A->SetLayoutMode(TLayoutMode::lmList);
  Map.StructureCommands().ReparentNodes(nullptr, {A2}, Map.BeginMoveOperation(), TBranchPlacement::bpReplace);
  ASSERT_EQ(Notices.Items.size(), 1u);
  EXPECT_EQ(Notices.Items[0].Title, "Auto layout restricted move");
  EXPECT_EQ(Notices.Items[0].Message, "To freely move topics change parent to free form layout\r\rA");
  // The drop still completes the step that the drag had begun, under the caption of a move and not
  // of a change of parent.
  EXPECT_EQ(Map.GetUndoCaption(), "Move");
  // Under a free-form parent nothing is said.
  Map.StructureCommands().ReparentNodes(nullptr, {A1}, Map.BeginMoveOperation(), TBranchPlacement::bpReplace);
  EXPECT_EQ(Notices.Items.size(), 1u);
  // Removing the last member of a group border is refused with a notice.
  TNodeGroup* G = Map.NewNodeGroup({A});
  const int Count = Map.GetUndoCount();
  // A is the only member of this group. The refusal shows in two ways: the undo count stays as it
  // was and a second notice arrives.
  Map.StructureCommands().ToggleNodeGroupMember(G, A);
  EXPECT_EQ(Map.GetUndoCount(), Count);
  ASSERT_EQ(Notices.Items.size(), 2u);
  EXPECT_EQ(Notices.Items[1].Message, "Cannot remove last topic from group border");
}

TEST_F(Commands, DropsAtTheMarkerFollowItsKind) {
  using enum TRearrangeMarkerKind;
  struct TCase {
    const char* Name;
    TRearrangeMarkerKind Kind;
    int Index;
    // A pointer to a member of the fixture, not to a topic. The table is built once, but SetUp
    // creates the topics anew for every case, so the topic has to be looked up through the fixture
    // when the case runs.
    TMindMapNode* Commands::*Dragged;
    std::vector<std::string> Expected;
  };
  // All cases drop under Root, whose children are A, B, C. In the second one slot 2 is that of C,
  // counted with A still in the list, so A lands between B and C. The kinds that go last or first
  // do so whatever the index says: 0 for last, 1 for first, and -1 for the leaf kind.
  const TCase Cases[] = {
      {"kind 0 takes the anchor's place", rmkInsert, 0, &Commands::C, {"C", "A", "B"}},
      {"kind 0 counts the dragged topic as still present", rmkInsert, 2, &Commands::A, {"B", "A", "C"}},
      {"kind 2 goes last", rmkAfter, 0, &Commands::A, {"B", "C", "A"}},
      {"kind 4 goes first", rmkBeforeFirst, 1, &Commands::C, {"C", "A", "B"}},
      {"kind 7 moves under the topic itself, last", rmkFirstChildOfLeaf, -1, &Commands::A1a, {"A", "B", "C", "A1a"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetUp();
    TRearrangeMarker& Marker = Map.GetRearrangeMarker();
    // Parent, kind and index are filled in by hand, in place of the hit testing that sets the
    // marker during a real drag.
    Marker.Parent = Root;
    Marker.Kind = Case.Kind;
    Marker.Index = Case.Index;
    Map.StructureCommands().DropNodesAtMarker({this->*Case.Dragged}, Map.BeginMoveOperation(), {0, 0});
    EXPECT_EQ(Texts(Root), Case.Expected);
    EXPECT_EQ(Map.GetUndoCaption(), "Change Parent");
    iwtest::ExpectMapInvariants(Map);
  }
}

// What the line from a topic to its parent carries: labels and pictures, own style, dragged bend.
std::string LineParts(const TMindMapNode* Node) {
  // A missing topic gives a text of its own, so a failed lookup shows up as a readable mismatch
  // instead of a crash.
  if (!Node) return "no topic";
  const TParentRelation& Line = Node->GetParentRelation();
  // A bare line gives "elements 0". One with a label, a picture, a colour and a dragged point
  // gives "elements 2, style, bend", so a single string comparison covers all three parts.
  return "elements " + std::to_string(Line.GetElementCount()) + (Line.GetStyle().HasAssignedValues() ? ", style" : "") +
         (Line.HasCustomPath() ? ", bend" : "");
}

// A topic that becomes a central theme loses its line with all it carries, in the command's own
// step: the map shows, saves and restores the same line whether or not a save came in between.
TEST_F(Commands, ATopicThatBecomesACentralThemeDropsItsLinesParts) {
  struct TCase {
    const char* Name;
    std::function<void(Commands&)> Run;
  };
  // Four different ways to bring B to the top level. Each has to strip the line by itself, within
  // its one step.
  const TCase Cases[] = {
      {"OrderUp",
       [](S s) {
         s.Select({s.B});
         s.Map.StructureCommands().OrderUp();
       }},
      {"MoveNode to the top level", [](S s) { s.Map.StructureCommands().MoveNode(s.B, nullptr, 0); }},
      {"DeleteKeepChildren of the central theme",
       [](S s) {
         s.Select({s.Root});
         s.Map.StructureCommands().DeleteKeepChildren();
       }},
      {"DeleteSelection of the line",
       [](S s) {
         s.Select({&s.B->GetParentRelation()});
         s.Map.StructureCommands().DeleteSelection();
       }},
  };
  const std::string Bare = "elements 0";
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetUp();
    TParentRelation& Line = B->GetParentRelation();
    // Gives the line every part that LineParts reports: two elements, an assigned colour and a
    // bend. The reference belongs to the present B and is not used once the command has run.
    Line.AddText()->SetText("on the line", tfPlain);
    Line.AddImage("k", "");
    Line.SetColor(0x0000FF);
    Line.MoveCustomPoint({220, 40});
    Map.UpdateLayout();
    const std::string Decorated = LineParts(B);
    // Makes sure that there is something to lose; on a bare line the checks after the command
    // would hold without proving anything.
    ASSERT_EQ(Decorated, "elements 2, style, bend");

    Case.Run(*this);
    iwtest::ExpectMapInvariants(Map);
    ASSERT_EQ(Find("B")->GetParent(), nullptr);
    EXPECT_EQ(LineParts(Find("B")), Bare);
    // The saved document reads back with the same line.
    TMindMap Saved;
    // Reads the text into a second map, so the comparison shows what was saved and not what the
    // first map still holds in memory.
    Saved.LoadFromText(Map.SaveToText(TMindMapFormatKind::mfkNative), "", TFailureMode::fmRaise,
                       TMindMapFormatKind::mfkNative);
    EXPECT_EQ(LineParts(Saved.FindNodeByGuid("B")), Bare);
    // Back under a parent in the same session, the line stays bare as it does after a reload.
    Map.StructureCommands().MoveNode(Find("B"), Find("other"), 0);
    // Other serves as the new parent because it survives in all the cases, whereas Root is deleted
    // in one of them.
    ASSERT_EQ(Find("B")->GetParent(), Find("other"));
    EXPECT_EQ(LineParts(Find("B")), Bare);
    // Takes back only the move under Other. B is a central theme again and its line must not
    // regain the old parts at this point; they belong to the step before.
    Map.Undo();
    EXPECT_EQ(LineParts(Find("B")), Bare);
    // Undo gives the line back with all it carried; redo takes it again.
    Map.Undo();
    ASSERT_NE(Find("B")->GetParent(), nullptr);
    EXPECT_EQ(LineParts(Find("B")), Decorated);
    Map.Redo();
    EXPECT_EQ(Find("B")->GetParent(), nullptr);
    EXPECT_EQ(LineParts(Find("B")), Bare);
    iwtest::ExpectMapInvariants(Map);
  }
}

TEST_F(Commands, DroppedLabelsAreReattached) {
  TMindMapText* First = B->AddText();
  TMindMapText* Second = B->AddText();
  // Both labels are nested, in the order First, Second. The layout pass that follows gives them
  // the positions that the drop is judged by.
  First->SetNested(true);
  Second->SetNested(true);
  Map.UpdateLayout();
  // A nested label dropped on another nested label of its topic takes that label's place.
  auto State = Map.BeginMoveOperation();
  // Puts the second label exactly onto the first, as a drag would. The operation was begun before
  // this, so the old position is covered by its undo state.
  Second->SetAbsolutePosition(First->Position());
  Map.StructureCommands().ReattachElements(B, {Second}, State, TDropKeys::dkNone);
  EXPECT_EQ(Second->GetIndex(), 0);
  EXPECT_EQ(Map.GetUndoCaption(), "Reattach element");
  // With Ctrl held a free label dropped on its own topic stays free; without, it becomes nested.
  TMindMapText* Free = C->AddText();
  Map.StructureCommands().ReattachElements(C, {Free}, Map.BeginMoveOperation(), TDropKeys::dkCtrl);
  EXPECT_FALSE(Free->IsNested());
  Map.StructureCommands().ReattachElements(C, {Free}, Map.BeginMoveOperation(), TDropKeys::dkNone);
  EXPECT_TRUE(Free->IsNested());
  // Dropped on another topic it moves there; on no element it becomes a free label.
  Map.StructureCommands().ReattachElements(A, {Free}, Map.BeginMoveOperation(), TDropKeys::dkNone);
  // The label becomes an element of A. The object stays the same one, so the pointer is still good
  // for the drops that follow.
  EXPECT_EQ(Free->GetContainer(), A);
  Map.StructureCommands().ReattachElements(nullptr, {Free}, Map.BeginMoveOperation(), TDropKeys::dkNone);
  EXPECT_FALSE(Free->IsNested());
  iwtest::ExpectMapInvariants(Map);
}

// ---- The developer's driver

TEST(EditDriver, RunsScriptsPrintsCaptionsAndUndoesToTheSameFile) {
  iwtest::TTempDir Dir;
  const std::string In = iwtest::FixturePath("maps/complete.xml");
  // Writes the script to a file and runs the driver on the fixture map. Each name gives its own
  // script and output file, so the runs do not overwrite one another and the results can be
  // compared afterwards.
  auto Edit = [&](const std::string& Name, const std::string& Script) {
    iwtest::WriteFile(Dir.File(Name + ".txt"), Script);
    return iwtest::RunProgram({IW_IWDEV_PATH, "edit", In, Dir.File(Name + ".xml"), Dir.File(Name + ".txt")});
  };
  // The five editing commands print their captions; the comment, select and search print nothing.
  // The search changes the selection, so the deletion acts on what it found. Five undos then take
  // back the five steps in reverse order.
  const auto Changed = Edit("changed",
                            "# a comment\n"
                            "select 1\n"
                            "SetFillColor #0000FF\n"
                            "SetNodeText 1 \"Renamed topic\"\n"
                            "AddCrossLink 1 2\n"
                            "Collapse\n"
                            "search renamed\n"
                            "DeleteSelection\n"
                            "undo\nundo\nundo\nundo\nundo\n");
  ASSERT_EQ(Changed.ExitCode, 0) << Changed.Err;
  EXPECT_EQ(Changed.Out,
            "Change Style\nEdit Text\nAdd Cross Link\nCollapse\nDelete\n"
            "undo Delete\nundo Collapse\nundo Add Cross Link\nundo Edit Text\nundo Change Style\n");
  // The yardstick for the undone file: it makes the same selection and edits nothing. Both files
  // are written by the driver, so the comparison does not require the driver to reproduce the
  // fixture file byte for byte.
  const auto Plain = Edit("plain", "select 1\n");
  ASSERT_EQ(Plain.ExitCode, 0) << Plain.Err;
  EXPECT_EQ(iwtest::ReadFile(Dir.File("changed.xml")), iwtest::ReadFile(Dir.File("plain.xml")));

  const auto Broken = Edit("broken", "select 1\nNoSuchCommand 3\n");
  EXPECT_EQ(Broken.ExitCode, 1);
  // The message names the script file and the line within it. The unknown command stands on the
  // second line, hence the 2.
  EXPECT_NE(Broken.Err.find("broken.txt:2: Unknown command \"NoSuchCommand\""), std::string::npos) << Broken.Err;
  const auto Missing = Edit("missing", "MoveNode 999 0 0\n");
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_NE(Missing.Err.find("No topic 999"), std::string::npos) << Missing.Err;

  // Without a map or a script the driver prints its list of commands on standard output and ends
  // with 0, so this does not count as an error.
  const auto Syntax = iwtest::RunProgram({IW_IWDEV_PATH, "edit"});
  EXPECT_EQ(Syntax.ExitCode, 0);
  EXPECT_NE(Syntax.Out.find("  MoveNode TOPIC PARENT INDEX\n"), std::string::npos) << Syntax.Out;
}

}  // namespace
}  // namespace iw
