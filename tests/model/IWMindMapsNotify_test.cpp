// The update bracket: the order in which the outermost close dispatches each combination of
// requests, nesting, exceptions inside a bracket and brackets closed without a view.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "RecordingMindMapEditor.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/layout/NestedNodeLayouters.h"

namespace iw {
namespace {

using iwtest::TRecordingMindMapEditor;
using Calls = std::vector<std::string>;

// An outline panel that writes into the view's log, so that the relative order shows.
class TSharedLogListener : public TCustomHierarchyListener {
 public:
  explicit TSharedLogListener(Calls& Log) : FLog(Log) {}
  void SelectionChanged(TMindMapElement*) override { FLog.push_back("Listener.SelectionChanged"); }
  void NoteChanged(TMindMapNode*) override {}
  void CommitEdits(TMindMapElement*) override {}
  void Clear() override {}
  void HierarchyChanged() override { FLog.push_back("Listener.HierarchyChanged"); }

 private:
  Calls& FLog;
};

// One request kind: how a command asks for it and what the view (and the outline) then receive.
struct TRequest {
  const char* Name;
  void (*Ask)(TMindMap& Map);
  Calls Received;
};

// In the fixed dispatch order.
const std::vector<TRequest>& Requests() {
  static const std::vector<TRequest> List = {
      {"re-layout", [](TMindMap& M) { M.HierarchyChanged(); }, {"Listener.HierarchyChanged"}},
      {"view state",
       [](TMindMap& M) {
         M.SetViewState({120, 3, 4, true});
       },
       {"SetViewState"}},
      {"style sheet", [](TMindMap& M) { M.RequestChanges(mcStyleSheet); }, {"StyleSheetChanged"}},
      {"title", [](TMindMap& M) { M.TitleChanged(); }, {"MapTitleChanged"}},
      {"selection", [](TMindMap& M) { M.SelectionChanged(); }, {"SelectionChanged", "Listener.SelectionChanged"}},
      {"tools and repaint", [](TMindMap& M) { M.RequestChanges(mcLayout); }, {"LayoutChanged"}},
      {"repaint", [](TMindMap& M) { M.ElementChanged(nullptr); }, {"Invalidate"}},
      {"reveal", [](TMindMap& M) { M.MakeSelectionVisible(); }, {"MakeNodeVisible"}},
  };
  return List;
}

class UpdateBracket : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Map.UpdateLayout();
    Map.AddHierarchyListener(&Listener);
  }
  void TearDown() override { Map.RemoveHierarchyListener(&Listener); }
  void Attach() {
    Map.SetEditor(View);
    View->Clear();
  }

  iwtest::TTestStyles Styles;
  TMindMap Map;
  std::shared_ptr<TRecordingMindMapEditor> View = std::make_shared<TRecordingMindMapEditor>();
  TSharedLogListener Listener{View->Calls};
};

TEST_F(UpdateBracket, EveryCombinationOfRequestsIsDispatchedOnceInTheFixedOrder) {
  const auto& List = Requests();
  Attach();
  for (unsigned Set = 0; Set < (1u << List.size()); ++Set) {
    std::string Names;
    Calls Expected;
    for (size_t I = 0; I < List.size(); ++I)
      if (Set & (1u << I)) {
        Names += std::string(List[I].Name) + ", ";
        Expected.insert(Expected.end(), List[I].Received.begin(), List[I].Received.end());
      }
    SCOPED_TRACE(Names);
    View->Clear();
    {
      TMapUpdate Update(Map);
      // Asked in the reverse of the dispatch order, each twice.
      for (size_t I = List.size(); I-- > 0;)
        if (Set & (1u << I)) {
          List[I].Ask(Map);
          List[I].Ask(Map);
        }
      EXPECT_TRUE(View->Calls.empty());
    }
    EXPECT_EQ(View->Calls, Expected);
    EXPECT_TRUE(Map.GetChangeFlags().Empty());
  }
}

TEST_F(UpdateBracket, NestedBracketsDispatchOnceAtTheOutermostClose) {
  Attach();
  Map.BeginUpdate();
  Map.TitleChanged();
  Map.BeginUpdate();
  Map.SelectionChanged();
  {
    TMapUpdate Inner(Map);
    Map.TitleChanged();
    Map.ElementChanged(nullptr);
  }
  Map.EndUpdate();
  EXPECT_TRUE(View->Calls.empty());
  EXPECT_TRUE(Map.IsUpdating());
  Map.EndUpdate();
  EXPECT_EQ(View->Calls, (Calls{"MapTitleChanged", "SelectionChanged", "Listener.SelectionChanged", "Invalidate"}));
  // An unbalanced close changes nothing.
  View->Clear();
  Map.EndUpdate();
  EXPECT_FALSE(Map.IsUpdating());
  EXPECT_TRUE(View->Calls.empty());
}

TEST_F(UpdateBracket, AnExceptionInsideABracketStillClosesAndDispatchesIt) {
  Attach();
  EXPECT_THROW(
      {
        TMapUpdate Update(Map);
        Map.TitleChanged();
        {
          TMapUpdate Inner(Map);
          Map.ElementChanged(nullptr);
          throw std::runtime_error("command failed");
        }
      },
      std::runtime_error);
  EXPECT_FALSE(Map.IsUpdating());
  EXPECT_EQ(View->Calls, (Calls{"MapTitleChanged", "Invalidate"}));

  // A view that raises while a bracket closes because of another exception: the first one arrives.
  struct TRaisingView : TRecordingMindMapEditor {
    void Invalidate() override { throw std::logic_error("view failed"); }
  };
  Map.SetEditor(std::make_shared<TRaisingView>());
  EXPECT_THROW(
      {
        TMapUpdate Update(Map);
        Map.ElementChanged(nullptr);
        throw std::runtime_error("command failed");
      },
      std::runtime_error);
  // Raised by the view alone, the exception reaches the caller and leaves no request behind.
  EXPECT_THROW(
      {
        TMapUpdate Update(Map);
        Map.ElementChanged(nullptr);
        Map.TitleChanged();
      },
      std::logic_error);
  EXPECT_FALSE(Map.IsUpdating());
  Attach();
  Map.BeginUpdate();
  Map.EndUpdate();
  EXPECT_TRUE(View->Calls.empty());
}

TEST_F(UpdateBracket, WithoutAViewRequestsAreDropped) {
  {
    TMapUpdate Update(Map);
    for (const TRequest& R : Requests()) R.Ask(Map);
  }
  // The outline is told only through the dispatch, so it heard nothing either.
  EXPECT_TRUE(View->Calls.empty());
  Attach();
  Map.BeginUpdate();
  Map.EndUpdate();
  EXPECT_TRUE(View->Calls.empty());
}

TEST_F(UpdateBracket, RevealRunsAPendingLayoutFirst) {
  Attach();
  Map.InvalidateLayout();
  {
    TMapUpdate Update(Map);
    Map.MakeSelectionVisible();
  }
  EXPECT_FALSE(Map.IsLayoutDirty());
  ASSERT_FALSE(View->Calls.empty());
  EXPECT_EQ(View->Calls.back(), "MakeNodeVisible");
  // The layout's own bracket announced the new positions before the view scrolled.
  EXPECT_EQ(View->Count("LayoutChanged"), 1);
}

TEST_F(UpdateBracket, LayoutGenerationMovesWithEveryChangeThatCanMoveOrRestyle) {
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* Child = Map.NewNode(Root, {200, 0});
  Map.UpdateLayout();
  struct TCase {
    const char* Name;
    void (*Change)(TMindMap& Map, TMindMapNode& Child);
  };
  for (const TCase& C : {
           TCase{"move",
                 [](TMindMap&, TMindMapNode&N) {
                   N.SetPosition({N.Position().X + 5, 0});
                 }},
           TCase{"fill", [](TMindMap&, TMindMapNode&N) { N.SetColor(0x123456); }},
           TCase{"branch border", [](TMindMap&, TMindMapNode&N) { N.EnsureHullStyle(); }},
           TCase{"collapse", [](TMindMap&, TMindMapNode&N) { N.GetParent()->SetCollapsed(true); }},
           TCase{"map style", [](TMindMap&M, TMindMapNode&) { M.GetMapStyle().SetBackgroundColor(0x101010); }},
           TCase{"delete", [](TMindMap&M, TMindMapNode&N) { M.DeleteNode(&N); }},
       }) {
    SCOPED_TRACE(C.Name);
    Map.UpdateLayout();
    const uint64_t Before = Map.GetLayoutGeneration();
    Map.UpdateLayout();
    EXPECT_EQ(Map.GetLayoutGeneration(), Before);
    C.Change(Map, *Child);
    EXPECT_NE(Map.GetLayoutGeneration(), Before);
  }
  // Changes made while no one reads the generation may share one; a change after a reading never does.
  Root->SetColor(0x010101);
  Root->SetColor(0x020202);
  const uint64_t Seen = Map.GetLayoutGeneration();
  Root->SetColor(0x030303);
  EXPECT_NE(Map.GetLayoutGeneration(), Seen);
  // Generations are never shared between maps.
  TMindMap Other;
  EXPECT_NE(Other.GetLayoutGeneration(), Map.GetLayoutGeneration());
}

TEST_F(UpdateBracket, ALayoutFindsNothingToDoUntilSomethingChanges) {
  // The view lays the map out before every paint: with nothing changed that must cost nothing, also
  // on a map with pictures, whose sizes are announced as they are taken.
  TMindMapNode* Child = Map.NewNode(Map.GetCentralTheme(0), {200, 0});
  Child->SetText("Short", tfPlain);
  Child->AddImage("picture", "");
  Map.UpdateLayout();
  const uint64_t Settled = Map.GetLayoutGeneration();
  Map.UpdateLayout();
  EXPECT_EQ(Map.GetLayoutGeneration(), Settled);
  EXPECT_FALSE(Map.IsLayoutDirty());

  const double Width = Child->GetTextSize().X;
  Child->SetText("A much longer text than the first one", tfPlain);
  Map.UpdateLayout();
  EXPECT_GT(Child->GetTextSize().X, Width) << "a changed text is measured again";
}

// Keeps what each hierarchy notice says changed.
class TChangeRecorder : public TCustomHierarchyListener {
 public:
  explicit TChangeRecorder(TMindMap& Map) : FMap(Map) { Map.AddHierarchyListener(this); }
  ~TChangeRecorder() override { FMap.RemoveHierarchyListener(this); }
  void SelectionChanged(TMindMapElement*) override {}
  void NoteChanged(TMindMapNode*) override {}
  void CommitEdits(TMindMapElement*) override {}
  void Clear() override {}
  void HierarchyChanged() override { Told.push_back(FMap.DispatchedHierarchyChanges()); }
  // Everything the notices since the last call named.
  THierarchyChanges Take() {
    THierarchyChanges All;
    for (const THierarchyChanges& T : Told) {
      All.All |= T.All;
      All.Parents.insert(All.Parents.end(), T.Parents.begin(), T.Parents.end());
      All.Deleted.insert(All.Deleted.end(), T.Deleted.begin(), T.Deleted.end());
    }
    Told.clear();
    std::sort(All.Parents.begin(), All.Parents.end());
    All.Parents.erase(std::unique(All.Parents.begin(), All.Parents.end()), All.Parents.end());
    std::sort(All.Deleted.begin(), All.Deleted.end());
    return All;
  }
  std::vector<THierarchyChanges> Told;

 private:
  TMindMap& FMap;
};

TEST_F(UpdateBracket, HierarchyNoticesNameTheChildListsChangedAndTheTopicsDeleted) {
  Attach();
  TChangeRecorder Recorder(Map);
  // The new document of the set-up is told with the first notice.
  Map.HierarchyChanged();
  EXPECT_TRUE(Recorder.Take().All);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode *A = nullptr, *A1 = nullptr;
  {
    TMapUpdate Update(Map);
    A = Map.NewNode(Root, {100, 0});
    Map.NewNode(Root, {100, 50});
    A1 = Map.NewNode(A, {200, 0});
  }
  using TList = std::vector<const TMindMapNode*>;
  auto Sorted = [](TList L) {
    std::sort(L.begin(), L.end());
    return L;
  };
  THierarchyChanges Told = Recorder.Take();
  EXPECT_FALSE(Told.All);
  EXPECT_EQ(Told.Parents, Sorted({Root, A}));
  EXPECT_TRUE(Told.Deleted.empty());
  // A text changes no child list: its notice names nothing.
  A->SetText("renamed", tfPlain);
  EXPECT_TRUE(Recorder.Take().Empty());
  Map.DeleteNode(A);
  Told = Recorder.Take();
  EXPECT_EQ(Told.Parents, TList{Root});
  EXPECT_EQ(Told.Deleted, Sorted({A, A1}));
  // The central themes are the child list of nil.
  Map.CreateCentralTheme("Second");
  EXPECT_EQ(Recorder.Take().Parents, TList{nullptr});
  // A new document replaces the whole tree.
  Map.InitNew("Other", "", TNewMapContent::nmCentralTheme);
  EXPECT_TRUE(Recorder.Take().All);
}

// A hierarchy notice brings the layout kinds of the branches changed since the last one to the
// rules and follows only the paths down to them. After every random edit (topics added and moved,
// made central themes and back, deleted, kinds set, steps undone and redone) each topic's kind is
// the one the layout's normalisation of the whole map gives.
TEST(LayoutKindNotices, EveryKindIsAsTheWholeMapsNormalisationAfterEachEdit) {
  iwtest::TTestStyles Styles;
  iwtest::TScopedNativeFormat Native;
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Map.SetEditor(std::make_shared<TRecordingMindMapEditor>());
  std::mt19937 Rng(20261216);
  auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
  auto AnyTopic = [&] { return Map.GetNode(Pick(Map.GetNodeCount())); };
  auto Kinds = [&Map] {
    std::vector<std::pair<const TMindMapNode*, TLayoutMode>> List;
    for (int I = 0; I < Map.GetNodeCount(); ++I) List.emplace_back(Map.GetNode(I), Map.GetNode(I)->GetLayoutMode());
    return List;
  };
  for (int Step = 0; Step < 600; ++Step) {
    const int Edit = Map.GetNodeCount() < 12 ? 0 : Pick(9);
    switch (Edit) {
      case 0:
      case 1:
      case 2: {
        TMapUpdate Update(Map);
        Map.NewNode(AnyTopic(), {0, 0});
        break;
      }
      case 3:
      case 4: {
        // Now and then to no parent: the branch becomes a central theme.
        TMindMapNode* Parent = Pick(6) ? AnyTopic() : nullptr;
        Map.StructureCommands().MoveNode(AnyTopic(), Parent, Pick(3));
        break;
      }
      case 5: {
        const TLayoutMode Kind = static_cast<TLayoutMode>(Pick(LayoutModeCount));
        Map.Selection().SelectElement(AnyTopic());
        Map.ContentCommands().SetLayout(TLayoutOptions(Kind));
        break;
      }
      case 6: {
        TMindMapNode* Victim = AnyTopic();
        if (Victim->GetParent() || Map.GetCentralThemeCount() > 1) {
          Map.Selection().SelectElement(Victim);
          Map.StructureCommands().DeleteSelection();
        }
        break;
      }
      case 7:
        Map.Undo();
        break;
      case 8:
        Map.Redo();
        break;
    }
    const auto AfterNotice = Kinds();
    TNestedNodeLayouter::PropagateLayoutKinds(Map);
    ASSERT_EQ(Kinds(), AfterNotice) << "after step " << Step << ", edit " << Edit;
  }
}

}  // namespace
}  // namespace iw
