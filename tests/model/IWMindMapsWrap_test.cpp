// Word wrapping of topic texts, the document info and the rearrange marker.
#include "model/document/IWMindMapsWrap.h"

#include <gtest/gtest.h>

#include "ModelTestKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"

namespace iw {
namespace {

// Ten units per character, twenty per line; the minimum wrap width is the line width, 20.
class WordWrap : public testing::Test {
 protected:
  void SetUp() override {
    iwtest::EnsureTestStyles();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Node = Map.NewNode(Map.GetCentralTheme(0), {});
  }
  // Validating after each change leaves the node with no invalidation flags, which the test that
  // expects nothing to be written relies on.
  void SetText(const char* Text) {
    Node->SetText(Text, tfPlain);
    Node->Validate();
    Node->SetStyleData(&Data);
    Node->Validate();
  }
  iwtest::TFixedMeasureData Data{10, 20, 20};
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode* Node = nullptr;
};

TEST_F(WordWrap, WidthsBelowTheMinimumWrapAtTheMinimum) {
  SetText("alpha beta gamma delta");
  TNodeWordWrapState& State = Node->CreateWordWrapState();
  EXPECT_EQ(State.GetMinimumWidth(), 20);
  // 22 characters at 10 units make 220. The smallest word width is that of the longest word, since
  // each word must fit whole: "alpha" gives 50, where "beta" would give 40.
  EXPECT_EQ(State.GetNaturalWidth(), 220);
  EXPECT_EQ(State.GetSmallestWordWidth(), 50);
  EXPECT_EQ(Node->GetMaxWrapWidth(), 220);
  EXPECT_EQ(Node->GetMinWrapWidth(), 50);
  Node->SetWrapWidth(5);
  // 5 is raised to 20, room for two characters. Words are not split, so each one gets a line of
  // its own.
  EXPECT_EQ(State.GetWrapWidth(), 20);
  EXPECT_EQ(Node->GetText(), "alpha\rbeta\rgamma\rdelta");
  // Another width below the minimum is the same width: nothing is written back.
  Node->SetText("changed meanwhile", tfPlain);
  // 10 is raised to 20 as well, which is the width already set.
  Node->SetWrapWidth(10);
  EXPECT_EQ(Node->GetText(), "changed meanwhile");
  // The state keeps the words it found when it was made.
  Node->SetWrapWidth(110);
  // "alpha beta" takes 100 of the 110 units; adding " gamma" would take 160.
  EXPECT_EQ(Node->GetText(), "alpha beta\rgamma delta");
  // -1 stands for no wrap width: it is not raised to the minimum, and the line breaks already in
  // the text stay.
  Node->SetWrapWidth(-1);
  EXPECT_EQ(State.GetWrapWidth(), -1);
  EXPECT_EQ(Node->GetText(), "alpha beta\rgamma delta");
  Node->FreeWordWrapState();
  EXPECT_FALSE(Node->HasWordWrapState());
}

TEST_F(WordWrap, AWidthThatGivesTheCurrentTextWritesNothing) {
  SetText("alpha beta");
  ASSERT_TRUE(Node->GetInvalidationFlags().Empty());
  TNodeWordWrapState State(*Node);
  // 1000 holds the 100 units on one line, so the wrapped result equals the text.
  State.SetWrapWidth(1000);
  EXPECT_TRUE(Node->GetInvalidationFlags().Empty());
}

TEST_F(WordWrap, WrappedTextIsTrimmedAndKeepsParagraphBreaks) {
  SetText("  alpha beta\r\rgamma  \r");
  TNodeWordWrapState State(*Node);
  State.SetWrapWidth(1000);
  EXPECT_EQ(Node->GetText(), "alpha beta\r\rgamma");
}

TEST_F(WordWrap, ReadWidthIsAppliedWhenLoadingEnds) {
  TMindMapNode* Loaded = Map.CreateLoadingNode();
  Loaded->SetText("alpha beta gamma", tfPlain);
  // While the node is loading, the width is only kept as pending and the text stays whole.
  Loaded->SetWrapWidth(60);
  EXPECT_EQ(Loaded->GetPendingWrapWidth(), 60);
  EXPECT_EQ(Loaded->GetText(), "alpha beta gamma");
  Loaded->EndLoading();
  EXPECT_EQ(Loaded->GetPendingWrapWidth(), -1);
  // The fixed measure is not attached to this node, so the test asks for some break and not for a
  // certain place.
  EXPECT_NE(Loaded->GetText().find('\r'), std::string::npos);
  EXPECT_TRUE(Loaded->IsWrappable());
  Loaded->SetText("short", tfPlain);
  EXPECT_FALSE(Loaded->IsWrappable());
}

TEST(DocumentInfo, ClearKeepsTheGuidToWrite) {
  TDocumentInfo Info;
  Info.FormatVersion = 3;
  Info.GuidRead = "A";
  Info.GuidToWrite = "B";
  Info.Clear();
  EXPECT_EQ(Info.FormatVersion, -1);
  EXPECT_EQ(Info.GuidRead, "");
  EXPECT_EQ(Info.GuidToWrite, "B");

  TRearrangeMarker Marker;
  Marker.Valid = true;
  Marker.Index = 4;
  Marker.Clear();
  EXPECT_FALSE(Marker.Valid);
  EXPECT_EQ(Marker.Parent, nullptr);
  // Clear leaves Index alone, so the index means something only while Valid is true.
  EXPECT_EQ(Marker.Index, 4);
}

}  // namespace
}  // namespace iw
