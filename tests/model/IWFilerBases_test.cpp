// The reader and writer bases: the read driver's epilogue (central themes, dangling links, style
// sheet, selection, visibility, layout and one announcement), readers that fail half way, pasting,
// and the program-wide factory slot.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "RecordingMindMapEditor.h"
#include "TestFilers.h"
#include "model/document/IWFilerBases.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {
namespace {

using iwtest::TRecordingMindMapEditor;
using Calls = std::vector<std::string>;

// The lines are joined under the header that marks the test format, their fields parted by tabs.
// The first number after "node" is the index of the parent, -1 for a central theme; a "link" line
// gives the indexes of source and target.
std::string TestMap(const std::vector<std::string>& Lines) {
  std::string Text(iwtest::TestMapHeader);
  for (const std::string& L : Lines) Text += "\n" + L;
  return Text + "\n";
}

// The map's editor is a view that records the calls it gets, so the tests can check what a read
// announces, how often and in which order.
class ReadDriver : public testing::Test {
 protected:
  void SetUp() override {
    Map.SetEditor(View);
    View->Clear();
  }
  void Read(const std::string& Text) {
    Map.Clear();
    // The view's record is emptied after the map, so that calls caused by clearing the map do not
    // count as calls of the read.
    View->Clear();
    iwtest::TTestMapReader Reader(Map, Text);
    Reader.Read();
  }

  iwtest::TTestStyles Styles;
  TMindMap Map;
  std::shared_ptr<TRecordingMindMapEditor> View = std::make_shared<TRecordingMindMapEditor>();
};

TEST_F(ReadDriver, AFreshDocumentIsCompletedAndAnnouncedOnce) {
  Read(TestMap({"node\t-1\tg0\t0\t0\t0\t1\tFirst", "node\t-1\tg1\t0\t300\t2\t1\tSecond",
                "node\t0\tg2\t200\t0\t0\t1\tChild", "main\t1"}));
  EXPECT_EQ(Map.GetLoadState(), TLoadState::lsNormal);
  EXPECT_FALSE(Map.IsUpdating());
  ASSERT_EQ(Map.GetCentralThemeCount(), 2);
  // Nothing stored as selected: the main central theme is.
  EXPECT_EQ(Map.Selection().GetSelectedNode(), Map.GetCentralTheme(1));
  // A hidden central theme is shown again.
  EXPECT_TRUE(Map.GetCentralTheme(1)->IsVisible());
  for (int I = 0; I < Map.GetNodeCount(); ++I) EXPECT_FALSE(Map.GetNode(I)->IsLoading());
  EXPECT_EQ(Map.GetNode(2)->GetStyle().GetLevel(), 1);  // the style sheet was applied
  // One announcement of everything, in the fixed order.
  EXPECT_EQ(View->Calls, (Calls{"SetViewState", "StyleSheetChanged", "MapTitleChanged", "SelectionChanged",
                                "LayoutChanged", "Invalidate", "MakeNodeVisible"}));
  // The read's own layout stands: the announcement leaves the view's next layout nothing to redo.
  EXPECT_FALSE(Map.AreLevelsDirty());
}

TEST_F(ReadDriver, LinksWithAMissingEndAreDropped) {
  // Topics 0 and 1 exist. The first link ends at 7, the second starts at -1 and the third joins
  // topic 1 to itself; the link from 1 to 0 is the one left.
  Read(TestMap({"node\t-1\tg0\t0\t0\t0\t1\tFirst", "node\t0\tg1\t200\t0\t0\t1\tChild", "link\t1\t7", "link\t-1\t0",
                "link\t1\t1", "link\t1\t0"}));
  ASSERT_EQ(Map.GetCrossLinkCount(), 1);
  EXPECT_EQ(Map.GetCrossLink(0)->Source, Map.GetNode(1));
  EXPECT_EQ(Map.GetCrossLink(0)->Target, Map.GetNode(0));
}

TEST_F(ReadDriver, AStoredSelectionIsKept) {
  Read(TestMap({"node\t-1\tg0\t0\t0\t0\t1\tFirst", "node\t0\tg1\t200\t0\t0\t1\tChild", "select\tg1"}));
  EXPECT_EQ(Map.Selection().GetSelectedNode(), Map.GetNode(1));
}

TEST_F(ReadDriver, AReaderThatFailsHalfWayLeavesAConsistentMap) {
  // The "raise" line makes the reader throw after two topics, so the "main" line behind it is not
  // reached. The read's closing steps run all the same, and the error then goes on to the caller.
  EXPECT_THROW(
      Read(TestMap({"node\t-1\tg0\t0\t0\t1\t1\tFirst", "node\t0\tg1\t200\t0\t0\t1\tChild", "raise", "main\t0"})),
      Exception);
  EXPECT_EQ(Map.GetLoadState(), TLoadState::lsNormal);
  EXPECT_FALSE(Map.IsUpdating());
  // What was read before the error stays in the map at this level. LoadFromText is what empties
  // it, as the out-of-memory test at the end shows.
  ASSERT_EQ(Map.GetNodeCount(), 2);
  EXPECT_FALSE(Map.GetNode(0)->IsLoading());
  EXPECT_TRUE(Map.GetNode(0)->IsVisible());
  EXPECT_FALSE(Map.IsLayoutDirty());
  EXPECT_EQ(Map.Selection().GetSelectedNode(), Map.GetNode(0));
  EXPECT_EQ(View->Count("SelectionChanged"), 1);
  EXPECT_EQ(View->Count("Invalidate"), 1);
}

TEST_F(ReadDriver, PastingReturnsToTheNormalStateAlsoOnFailure) {
  struct TPasteReader : TIWMindMapReaderBase {
    using TIWMindMapReaderBase::TIWMindMapReaderBase;
    bool Fail = false;
    // The state during the read is kept here, because it is back to normal by the time the test
    // can look at the map.
    TLoadState StateSeen = TLoadState::lsNormal;
    void ReadMap() override {}
    void ReadSelection(TPastePlacement Placement) override {
      StateSeen = GetMap().GetLoadState();
      TMindMapNode* N = CreateTopic();
      // The map already holds Root, so the new topic has the last index. Completion starts from
      // the index given and leaves the topics before it alone.
      CompleteReadTopics(GetMap().GetNodeCount() - 1);
      RebuildCentralThemes();
      GetMap().Selection().SelectElement(N);
      // The error comes after the topic has been made and selected, so the clean-up has to deal
      // with a map that is already changed.
      if (Fail) throw std::runtime_error("damaged parcel");
      EXPECT_EQ(Placement, TPastePlacement::ppAsCentralThemes);
    }
  };
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Map.UpdateLayout();
  View->Clear();
  TPasteReader Reader(Map, "");
  TIWMindMapReaderBase::ReadSelectionIntoMap(Reader, TPastePlacement::ppAsCentralThemes);
  EXPECT_EQ(Reader.StateSeen, TLoadState::lsReadingSelection);
  EXPECT_EQ(Map.GetLoadState(), TLoadState::lsNormal);
  EXPECT_EQ(Map.GetCentralThemeCount(), 2);
  EXPECT_EQ(View->Count("MakeNodeVisible"), 1);
  Reader.Fail = true;
  EXPECT_THROW(TIWMindMapReaderBase::ReadSelectionIntoMap(Reader, TPastePlacement::ppAsCentralThemes),
               std::runtime_error);
  EXPECT_EQ(Map.GetLoadState(), TLoadState::lsNormal);
  EXPECT_FALSE(Map.IsUpdating());
  EXPECT_FALSE(TIWMindMapReaderBase::CanPaste());
}

TEST_F(ReadDriver, ReaderServices) {
  struct TServiceReader : TIWMindMapReaderBase {
    using TIWMindMapReaderBase::TIWMindMapReaderBase;
    void ReadMap() override {
      TMindMapNode* A = CreateTopic();
      TMindMapNode* B = CreateTopic();
      EXPECT_TRUE(A->IsLoading());
      EXPECT_EQ(A->Scratch.DocumentId, -1);
      B->SetParent(A);
      // An empty list gives null and no group. A group keeps its members in the order given, B
      // before A, and not in the order of the map.
      EXPECT_EQ(CreateNodeGroup({}), nullptr);
      TNodeGroup* G = CreateNodeGroup({B, A});
      ASSERT_NE(G, nullptr);
      EXPECT_EQ(G->GetNode(0), B);
      TCrossLink* L = CreateCrossLink();
      EXPECT_EQ(L->Source, nullptr);
      CompleteReadTopics(0);
      EXPECT_FALSE(B->IsLoading());
    }
  };
  Map.Clear();
  TServiceReader Reader(Map, "ignored");
  Reader.Read();
  EXPECT_EQ(Map.GetNodeGroupCount(), 1);
  EXPECT_EQ(Map.GetCrossLinkCount(), 0);  // a link without ends does not survive the read
  EXPECT_EQ(Map.GetCentralThemeCount(), 1);
}

TEST(FilerFactory, TheProgramWideSlotHandsBackWhatItReplaces) {
  iwtest::TTestStyles Styles;
  // The slot hands over ownership of what it held, or null if it was empty. Saved is put back at
  // the end, so that later tests find the factory they had before.
  auto Saved = SetFilerFactory(nullptr);
  EXPECT_EQ(FilerFactory(), nullptr);
  auto Installed = std::make_unique<iwtest::TTestFilerFactory>();
  // Raw stays valid after the move: the slot takes over the ownership, and the object stays where
  // it is.
  TIWFilerFactory* Raw = Installed.get();
  EXPECT_EQ(SetFilerFactory(std::move(Installed)), nullptr);
  EXPECT_EQ(FilerFactory(), Raw);
  // Writers by kind: the registered one, else the native one.
  struct TOutlineWriter : TIWMindMapWriterBase {
    using TIWMindMapWriterBase::TIWMindMapWriterBase;
    std::string WriteMap(TMapScope Scope) override {
      return Scope == TMapScope::msSelectedBranches ? "selected" : "outline";
    }
  };
  Raw->RegisterWriter(WriterClassOf<TOutlineWriter>(), TMindMapFormatKind::mfkText);
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkText, TMapScope::msSelectedBranches), "selected");
  // A result of 0 from rfind with position 0 means that the text begins with the header, so the
  // test format's own writer stood in for OPML.
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkOpml).rfind(iwtest::TestMapHeader, 0), 0u);
  // The owner returned here is a temporary, so the test factory is destroyed as soon as the
  // comparison is done.
  EXPECT_EQ(SetFilerFactory(std::move(Saved)).get(), Raw);
}

TEST(FilerFactory, ReadingThatRunsOutOfMemoryEndsInAClearErrorAndNoHalfMap) {
  iwtest::TTestStyles Styles;
  auto Saved = SetFilerFactory(std::make_unique<iwtest::TTestFilerFactory>());
  struct TStarvedReader : TIWMindMapReaderBase {
    using TIWMindMapReaderBase::TIWMindMapReaderBase;
    void ReadMap() override {
      // Fifty topics are made before memory runs out, so there is a half-read map for LoadFromText
      // to clear away.
      for (int I = 0; I < 50; ++I) CreateTopic()->SetText("read so far", tfPlain);
      // LoadFromText has to turn this into EDocumentTooLarge, which carries a message meant for
      // the user.
      throw std::bad_alloc();
    }
  };
  FilerFactory()->RegisterReader({[](TMindMap& Map, std::string_view Text) -> std::unique_ptr<TIWMindMapReaderBase> {
                                    return std::make_unique<TStarvedReader>(Map, Text);
                                  },
                                  nullptr},
                                 TMindMapFormatKind::mfkText);
  TMindMap Map;
  try {
    Map.LoadFromText("anything", "", TFailureMode::fmRaise, TMindMapFormatKind::mfkText);
    ADD_FAILURE() << "no error";
  } catch (const EDocumentTooLarge& E) {
    EXPECT_EQ(E.Message, "There is not enough memory to open the document.");
  }
  EXPECT_EQ(Map.GetNodeCount(), 0);
  EXPECT_FALSE(Map.IsUpdating());
  SetFilerFactory(std::move(Saved));
}

}  // namespace
}  // namespace iw
