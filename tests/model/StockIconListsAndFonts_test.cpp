// The image list of a stock icon set, and text style data to and from the platform's fonts.
#include <gtest/gtest.h>

#include "model/pictures/MapPictures.h"
#include "model/styles/PangoStyleData.h"
#include "platform/Fonts.h"
#include "platform/ImageLists.h"
#include "platform/Screen.h"

using namespace iw;

TEST(StockIconLists, OneIconPerPictureAtTheScreensSize) {
  {
    TScreenDensityOverride At96(96);
    TResourceStockIconStore Set("icons/stock");
    TImageList& List = Set.GetImageList();
    EXPECT_EQ(&Set.GetImageList(), &List);  // made once
    EXPECT_EQ(List.Width(), 28);
    ASSERT_EQ(List.Count(), Set.GetCount());
    // The pictures are drawn onto transparency: the corners of a round icon stay clear.
    EXPECT_EQ(List.Get(0).Pixel(0, 0) >> 24, 0u);
  }
  {
    TScreenDensityOverride At192(192);
    TResourceStockIconStore Set("icons/stock");
    EXPECT_EQ(Set.GetImageList().Width(), 48);  // 56 is more than the largest size
  }
}

TEST(StyleDataFonts, AssignFontAndAssignToFont) {
  TPangoMindNodeStyleData Data;
  int Changes = 0;
  Data.OnChange = [&](TMindNodeStyleData&) { ++Changes; };
  TFont Font;
  Font.Name = "DejaVu Serif";
  Font.Size = 14;
  Font.Style = FontStyleBold | FontStyleUnderline;
  Data.AssignFont(Font);
  EXPECT_EQ(Changes, 1);  // one bracket
  EXPECT_EQ(Data.GetFontName(), "DejaVu Serif");
  EXPECT_EQ(Data.GetFontSize(), 14.0);
  EXPECT_TRUE(Data.IsBold());
  EXPECT_EQ(Data.GetFontStyles(), TFontStyles::FromBits(FontStyleBold | FontStyleUnderline));

  Data.BeginUpdate();
  Data.SetFontSize(10.5);
  Data.SetItalic(true);
  Data.EndUpdate();
  TFont Out;
  Out.Color = 0x0000FF;
  Data.AssignToFont(Out);
  EXPECT_EQ(Out.Name, "DejaVu Serif");
  EXPECT_EQ(Out.Size, 10);  // 10.5 rounds to the even neighbour
  EXPECT_EQ(Out.Style, FontStyleBold | FontStyleItalic | FontStyleUnderline);
  EXPECT_EQ(Out.Color, 0x0000FFu);
}
