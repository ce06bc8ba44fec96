// The extended rich edit's links: a clicked address goes to the owner's handler, or, without one,
// to the desktop's default handler when the edit is told to use it.
#include "foundation/gui/RichEditEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Notices.h"

using namespace iw;

namespace {

TEST(RichEditExGui, AClickedAddressWithoutHandlerGoesToTheDefaultHandlerOnlyWhenAsked) {
  std::vector<TNotice> Notices;
  SetNoticeHandler([&](const TNotice& N) { Notices.push_back(N); });
  struct TRemoveHandler {
    ~TRemoveHandler() { SetNoticeHandler(nullptr); }
  } RemoveHandler;
  TRichEditEx Edit;
  Edit.SetAutoUrlDetect(true);
  // An address the default handler refuses: its refusal is the notice that shows it was asked.
  Edit.get_buffer()->set_text("see ftp://example.invalid/file now");
  ASSERT_EQ(Edit.Urls().size(), 1u);
  const int At = Edit.Urls().front().Start + 2;

  EXPECT_TRUE(Edit.ClickUrlAt(At));
  EXPECT_TRUE(Notices.empty()) << "off by default: nothing is opened";

  Edit.SetUseDefaultUrlHandler(true);
  EXPECT_TRUE(Edit.ClickUrlAt(At));
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, TNoticeKind::nkError);
  EXPECT_NE(Notices[0].Text.find("ftp://example.invalid/file"), std::string::npos) << Notices[0].Text;

  std::string Clicked;
  Edit.OnUrlClicked = [&](const std::string& Url) { Clicked = Url; };
  EXPECT_TRUE(Edit.ClickUrlAt(At));
  EXPECT_EQ(Clicked, "ftp://example.invalid/file") << "the owner's handler comes first";
  EXPECT_EQ(Notices.size(), 1u);
  EXPECT_FALSE(Edit.ClickUrlAt(1)) << "no link there";
}

}  // namespace
