// The viewer's text-editing commands: the rename command, and the edit of what a command made with
// its pending step, through a viewer whose editing layer records what it is asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EditorTestKit.h"
#include "editor/MapCommandFallbacks.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {
namespace {

using Elements = std::vector<TMindMapElement*>;

// The editing layer's part of a viewer, recorded; the interaction and the selection pass on.
class TEditRecordingViewer : public TMindMapViewer {
 public:
  std::vector<std::string> Calls;
  // What the last edit of a new element took over.
  std::shared_ptr<TIWUndoState> PendingState;
  TMindMapElement* Edited = nullptr;
  bool SelectAll = false;

  void CancelInteraction() override {
    Calls.push_back("CancelInteraction");
    TMindMapViewer::CancelInteraction();
  }
  void SelectionChanged() override {
    Calls.push_back("SelectionChanged");
    TMindMapViewer::SelectionChanged();
  }
  void EditNodeText(TMindMapNode* Node) override {
    Calls.push_back("EditNodeText");
    Edited = Node;
  }
  void EditNodeTextUndoable(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State) override {
    Calls.push_back("EditNodeTextUndoable");
    Edited = Node;
    PendingState = std::move(State);
  }
  void OpenInplaceEditor(TMindMapText* Text, std::shared_ptr<TIWUndoState> State, bool All) override {
    Calls.push_back("OpenInplaceEditor");
    Edited = Text;
    PendingState = std::move(State);
    SelectAll = All;
  }
};

// Root { A (with a free text and an image), B, C }.
class ViewerTextEditing : public testing::Test, public iwtest::TViewerFixture {
 protected:
  ViewerTextEditing() {
    auto Recording = std::make_unique<TEditRecordingViewer>();
    View = Recording.get();
    Viewer = std::move(Recording);
    Viewer->ScrollWindow().SetHost(&Host);
    Viewer->ScrollWindow().Resize(800, 600);
    Map().InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map().GetCentralTheme(0);
    Root->SetLayoutMode(TLayoutMode::lmFree);
    A = Add(Root, 200, -100, "A");
    B = Add(Root, 200, 0, "B");
    C = Add(Root, 200, 100, "C");
    Text = A->AddText();
    Text->SetText("note", tfPlain);
    Image = A->AddImage("key", "");
    Map().UpdateLayout();
  }
  void Select(const Elements& List) {
    Map().Selection().SelectElement(nullptr);
    for (TMindMapElement* E : List) Map().Selection().ToggleSelected(E, TSelectionRole::srAdded);
  }

  TEditRecordingViewer* View = nullptr;
  TMindMapNode *A = nullptr, *B = nullptr, *C = nullptr;
  TMindMapText* Text = nullptr;
  TMindMapImage* Image = nullptr;
};

TEST_F(ViewerTextEditing, EditSelectedOpensTheInPlaceEditorForVisibleTopicsAndTexts) {
  struct TCase {
    const char* Name;
    Elements Selection;
    std::vector<std::string> Calls;
    bool Opens;
  };
  const TCase Cases[] = {
      {"a topic", {B, C}, {"CancelInteraction", "SelectionChanged", "EditNodeText"}, true},
      {"a free text", {Text}, {"CancelInteraction", "OpenInplaceEditor"}, true},
      {"an image", {Image}, {"CancelInteraction"}, false},
      {"nothing", {}, {}, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(Case.Selection);
    View->Calls.clear();
    View->Edited = nullptr;
    Viewer->EditSelected();
    EXPECT_EQ(View->Calls, Case.Calls);
    // The primary element, the only one still selected.
    EXPECT_EQ(View->Edited, Case.Opens ? Map().Selection().GetSelectedElement() : nullptr);
    EXPECT_LE(Map().Selection().GetSelection(etsAll).size(), 1u);
    EXPECT_EQ(View->PendingState, nullptr) << "an edit of an old text records a step of its own";
    EXPECT_FALSE(View->SelectAll);
  }
  B->SetHidden(true);
  Select({B});
  View->Calls.clear();
  Viewer->EditSelected();
  EXPECT_EQ(std::count(View->Calls.begin(), View->Calls.end(), "EditNodeText"), 0);
}

TEST_F(ViewerTextEditing, WhatACommandMadeIsEditedWithItsPendingStep) {
  // Every way a new topic or free text reaches the editing layer, its step still pending; the edit
  // ending with a change records the step under the command's caption.
  struct TCase {
    const char* Name;
    std::function<TNewTextEdit(TMindMap&)> Run;
    const char* Call;
    const char* Caption;
    bool SelectAll;
  };
  const TCase Cases[] = {
      {"a child", [](TMindMap& M) { return M.StructureCommands().AddChild(); }, "EditNodeTextUndoable", "Add Topic",
       false},
      {"a child at a point",
       [](TMindMap& M) {
         return AddChildAt(M, {400, 300});
       },
       "EditNodeTextUndoable", "Add Topic", false},
      {"a central theme",
       [](TMindMap& M) {
         return AddCentralThemeAt(M, {-600, 0});
       },
       "EditNodeTextUndoable", "Add Central Theme", false},
      {"a label", [](TMindMap& M) { return M.StructureCommands().AddLabel(); }, "OpenInplaceEditor", "Add Label", true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select({A});
    View->Calls.clear();
    const int Steps = Map().GetUndoCount();
    TNewTextEdit Edit = Case.Run(Map());
    TMindMapElement* Made = Edit.Element();
    ASSERT_NE(Made, nullptr);
    Viewer->EditNewText(std::move(Edit));
    ASSERT_FALSE(View->Calls.empty());
    EXPECT_EQ(View->Calls.back(), Case.Call);
    EXPECT_EQ(View->Edited, Made);
    EXPECT_EQ(Map().Selection().GetSelectedElement(), Made);
    EXPECT_EQ(View->SelectAll, Case.SelectAll);
    ASSERT_NE(View->PendingState, nullptr);
    EXPECT_EQ(Map().GetUndoCount(), Steps) << "the step waits for the edit";
    Map().CommitUndoableOperation(std::exchange(View->PendingState, nullptr));
    EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
    EXPECT_EQ(Map().GetUndoCaption(), Case.Caption);
    A = Find("A");
  }
  // Nothing made: nothing opens.
  A->SetCollapsed(true);
  Select({A});
  View->Calls.clear();
  Viewer->EditNewText(Map().StructureCommands().AddChild());
  EXPECT_EQ(std::count(View->Calls.begin(), View->Calls.end(), "EditNodeTextUndoable"), 0);
}

TEST(PlainViewer, ANewElementKeepsItsTextAndItsStepIsRecordedAtOnce) {
  // A viewer without an editing layer: the rename command opens nothing and records nothing; what a
  // command made keeps its text, and its step is recorded at once.
  iwtest::TViewerFixture F;
  TMindMap& M = F.Map();
  M.Selection().SelectElement(F.Root);
  F.Viewer->EditSelected();
  EXPECT_EQ(M.GetUndoCount(), 0);
  EXPECT_EQ(M.GetPendingUndo(), nullptr);
  F.Viewer->EditNewText(M.StructureCommands().AddLabel());
  EXPECT_EQ(M.GetUndoCount(), 1);
  EXPECT_EQ(M.GetUndoCaption(), "Add Label");
  EXPECT_EQ(M.GetPendingUndo(), nullptr);
  M.Selection().SelectElement(F.Root);
  F.Viewer->EditNewText(M.StructureCommands().AddChild());
  EXPECT_EQ(M.GetUndoCount(), 2);
  EXPECT_EQ(M.GetUndoCaption(), "Add Topic");
  EXPECT_EQ(M.GetPendingUndo(), nullptr);
}

}  // namespace
}  // namespace iw
