// Text style data measured with pango.
#include "model/PangoStyleData.h"

#include <gtest/gtest.h>

#include "model/IWStyleManager.h"

namespace iw {
namespace {

TEST(PangoStyleData, SizesFollowTheFont) {
  TPangoMindNodeStyleData Small;
  const TFloatPoint Line = Small.GetLineSize();
  EXPECT_GT(Line.Y, 8);
  EXPECT_EQ(Line.X, Line.Y);
  const TFloatPoint Word = Small.MeasureText("Hello world");
  EXPECT_GT(Word.X, 30);
  EXPECT_NEAR(Word.Y, Line.Y, 2);

  TPangoMindNodeStyleData Large;
  Large.BeginUpdate();
  Large.SetFontSize(20);
  Large.EndUpdate();
  EXPECT_GT(Large.MeasureText("Hello world").X, Word.X * 1.6);
  EXPECT_GT(Large.GetLineSize().Y, Line.Y * 1.6);

  TPangoMindNodeStyleData Bold;
  Bold.BeginUpdate();
  Bold.SetBold(true);
  Bold.EndUpdate();
  EXPECT_GE(Bold.MeasureText("Hello world").X, Word.X);

  // Each line break starts another line; an empty text is one line high.
  const TFloatPoint Two = Small.MeasureText("Hello\rworld");
  EXPECT_NEAR(Two.Y, 2 * Word.Y, 3);
  EXPECT_LT(Two.X, Word.X);
  EXPECT_NEAR(Small.MeasureText("").Y, Line.Y, 2);
}

TEST(PangoStyleData, PassiveCopiesReportNothing) {
  TPangoMindNodeStyleData Source;
  int Reports = 0;
  Source.OnChange = [&](TMindNodeStyleData&) { ++Reports; };
  Source.BeginUpdate();
  Source.SetFontSize(12);
  Source.SetItalic(true);
  Source.EndUpdate();
  EXPECT_EQ(Reports, 1);

  TPangoPassiveStyleData Passive;
  int PassiveReports = 0;
  Passive.OnChange = [&](TMindNodeStyleData&) { ++PassiveReports; };
  Passive.AssignWithStyles(Source, fsBold, 14);
  EXPECT_EQ(PassiveReports, 0);
  EXPECT_TRUE(Passive.IsBold());
  EXPECT_FALSE(Passive.IsItalic());
  EXPECT_EQ(Passive.GetFontSize(), 14);
  EXPECT_GT(Passive.MeasureText("Hello").X, Source.MeasureText("Hello").X);
}

TEST(PangoStyleData, AStyleManagerMeasuringWithPango) {
  TStyleManager Manager(CreatePangoStyleData);
  EXPECT_NE(dynamic_cast<TPangoMindNodeStyleData*>(&Manager.GetCentralThemeData()), nullptr);
  EXPECT_GT(Manager.GetCentralThemeData().MeasureText("Theme").X, Manager.GetSubBranchData().MeasureText("Theme").X);
  EXPECT_EQ(Manager.GetCentralThemeData().GetDefaultBorderWidth(), 2.5);
}

}  // namespace
}  // namespace iw
