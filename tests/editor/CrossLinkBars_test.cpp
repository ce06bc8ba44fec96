// The mode bar: texts per mode, the width that the wider line decides, the place over the editor,
// and a close handler that frees the bar.
#include "editor/CrossLinkBars.h"

#include <gtest/gtest.h>

#include <memory>

namespace iw {
namespace {

TEST(CrossLinkBar, StartsWithTheCrossLinkTextsAndTakesTheGroupBorderTexts) {
  TCrossLinkBarState S;
  EXPECT_EQ(S.Title(), "Add Cross Link");
  EXPECT_EQ(S.Message(), "Select the topic to cross link");
  S.SetKind(TModeBarKind::mbkGroupBorder);
  EXPECT_EQ(S.Title(), "Edit Group Border");
  EXPECT_EQ(S.Message(), "Select topics to include or exclude");
}

TEST(CrossLinkBar, TheWiderLineDecidesTheWidth) {
  struct TCase {
    const char* Name;
    TModeBarMeasures M;
    int PixelsPerInch;
    int Width;
  } const Cases[] = {
      {"caption line wider", {4, 21, 100, 90}, 96, 4 + 4 + 21 + 100 + 32},
      {"long message", {4, 21, 100, 400}, 96, 400 + 32},
      {"scaled margin", {4, 21, 100, 400}, 144, 400 + 48},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TScreenDensityOverride Density(C.PixelsPerInch);
    EXPECT_EQ(ModeBarClientWidth(C.M), C.Width);
  }
  EXPECT_EQ(CentredLeft(432, 400), 16);
  EXPECT_EQ(CentredLeft(432, 100), 166);
}

TEST(CrossLinkBar, SitsOnTheTopCentreOfTheEditor) {
  const TRect Editor = TRect::FromBounds(100, 50, 800, 600);
  EXPECT_EQ(ModeBarOrigin(Editor, 200), (TPoint{100 + 400 - 100, 50}));
  EXPECT_EQ(ModeBarOrigin(Editor, 1000), (TPoint{0, 50}));
}

TEST(CrossLinkBar, TheCloseHandlerMayFreeTheBar) {
  auto Bar = std::make_unique<TCrossLinkBarState>();
  int Ended = 0;
  Bar->OnClose = [&] {
    ++Ended;
    Bar.reset();
  };
  Bar->CloseClicked();
  EXPECT_EQ(Ended, 1);
  EXPECT_EQ(Bar, nullptr);
  TCrossLinkBarState Unhandled;
  Unhandled.CloseClicked();  // nothing assigned: nothing happens
}

}  // namespace
}  // namespace iw
