// The web link dialog's rules: when OK and "Test Link" may be pressed, what a drop and each way of
// leaving the dialog make of the link, the label's text and the address it starts with.
#include "editor/UrlLinkRules.h"

#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "model/document/IWMindMapsNodes.h"

using namespace iw;
using namespace iwtest;

namespace {

// Exercises the link dialog's decisions without opening a window. A TUrlLinkChoice holds the
// address, which typing or a drop changes, and it answers whether the buttons are enabled and what
// each way of closing yields. Result distinguishes a link, an empty string that removes the link,
// and nullopt when there is nothing to apply. The label text and the starting address come from
// free functions that are checked separately.
TEST(UrlLinkRules, OkAndTestLinkNeedOneCharacterAboveTheBlank) {
  // Control characters count as blank too. The last case is one letter in two bytes above 0x7F,
  // which a comparison using signed char would wrongly place below the blank.
  const struct {
    const char* Text;
    bool Enabled;
  } Cases[] = {{"", false}, {"   ", false},  {"\t\r\n", false},  {"\x01\x1f ", false},
               {"x", true}, {"  a  ", true}, {"https://", true}, {"\xC3\xA9", true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    TUrlLinkChoice Choice("https://");
    Choice.SetText(C.Text);
    EXPECT_EQ(Choice.OkEnabled(), C.Enabled);
    EXPECT_EQ(Choice.TestLinkEnabled(), C.Enabled);
  }
}

TEST(UrlLinkRules, EachWayOfLeavingGivesItsLink) {
  TUrlLinkChoice Choice("https://old.example");
  Choice.SetText("https://new.example/a?b=1");
  EXPECT_EQ(Choice.Result(TUrlLinkClose::ucOk), "https://new.example/a?b=1") << "stored as typed";
  EXPECT_EQ(Choice.Result(TUrlLinkClose::ucRemoveLink), "") << "Remove Link succeeds with no link";
  EXPECT_EQ(Choice.Result(TUrlLinkClose::ucCancel), std::nullopt);
  Choice.SetText("   ");
  EXPECT_EQ(Choice.Result(TUrlLinkClose::ucOk), std::nullopt) << "a blank link is never taken for one";
  EXPECT_EQ(Choice.Result(TUrlLinkClose::ucRemoveLink), "");
}

TEST(UrlLinkRules, ADropPutsTheFirstPathIntoTheAddress) {
  TUrlLinkChoice Choice("https://");
  EXPECT_FALSE(Choice.DropFiles({}));
  EXPECT_EQ(Choice.Text(), "https://");
  EXPECT_TRUE(Choice.DropFiles({"/home/u/a b.pdf", "/home/u/second.txt"}));
  EXPECT_EQ(Choice.Text(), "/home/u/a b.pdf");
}

TEST(UrlLinkRules, TheLabelAsksForHttpsInAnyCase) {
  EXPECT_EQ(UrlLinkLabelText("Web link must include http://"), "Web link must include https://");
  // A prefix that already has its s stays as it is, and http without a colon is left alone.
  EXPECT_EQ(UrlLinkLabelText("HTTP:// or Http: or https:"), "https:// or https: or https:");
  EXPECT_EQ(UrlLinkLabelText("htt http"), "htt http");
}

class UrlLinkProposal_ : public testing::Test, public TViewerFixture {};

TEST_F(UrlLinkProposal_, TheDialogStartsWithTheTopicsWebLinkOnly) {
  TMindMapNode* T = Add(Root, 100, 0, "T");
  EXPECT_EQ(UrlLinkProposal(*T), "https://");
  T->SetUrlLink("https://example.org/x");
  EXPECT_EQ(UrlLinkProposal(*T), "https://example.org/x");
  // The map link takes the place of the web link, so the proposal falls back to the bare prefix.
  T->SetCloudMapLink("other.iwdx", "", "");
  EXPECT_EQ(UrlLinkProposal(*T), "https://") << "a link to a map is not a web address";
}

}  // namespace
