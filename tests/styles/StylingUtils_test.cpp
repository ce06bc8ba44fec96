// How style enumerations, track bar positions and font sizes are shown in the style pickers.
#include "styles/StylingUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/IWImages.h"

namespace iw {
namespace {

// Pins the tables and number scales that the style pickers use. A style value is the index of its
// entry in the list StyleChoices returns, so the tests compare entry order, captions and icon
// numbers together. The scale tests turn real values into whole track bar positions and back,
// covering rounding and clamping, and the last test does the same for the font size list. Each
// test calls free functions directly and needs no display.
TEST(StyleChoices, EveryPickerListsItsValuesInOrderWithTheirIcons) {
  struct TCase {
    TStyleEnum Kind;
    size_t Count;
    int Value;
    const char* Caption;
    int Icon;
  };
  // Both arrow kinds share captions but not icons: "Single arrow" is 50 at the source and 49 at
  // the target, so swapped tables would fail here.
  const TCase Cases[] = {
      {TStyleEnum::seSourceArrow, 9, 1, "Single arrow", 50},
      {TStyleEnum::seTargetArrow, 9, 1, "Single arrow", 49},
      {TStyleEnum::seSourceArrow, 9, 4, "Inhibit / Stop", 55},
      {TStyleEnum::seTargetArrow, 9, 4, "Inhibit / Stop", 56},
      {TStyleEnum::seTargetArrow, 9, 6, "Filled circle", 58},
      {TStyleEnum::seLineStyle, 10, 9, "Auto Tapered", 184},
      {TStyleEnum::sePathStyle, 4, 2, "Rounded", 156},
      {TStyleEnum::seBorderStyle, 12, 11, "None", 81},
      {TStyleEnum::seBorderStyle, 12, 4, "Circle", 142},
      {TStyleEnum::seGroupBorderStyle, 8, 7, "Rounded Branch Border", 143},
      {TStyleEnum::seStrokeStyle, 4, 0, "Solid", 65},
      {TStyleEnum::seTextAlign, 4, 0, "Auto aligned", 173},
      {TStyleEnum::seCallout, 3, 2, "Call-out line", 84},
  };
  for (const TCase& C : Cases) {
    const std::vector<TStyleChoice> Items = StyleChoices(C.Kind);
    // Must be an ASSERT, since the lines below index Items by Value and a shorter list would be
    // read out of bounds.
    ASSERT_EQ(Items.size(), C.Count) << C.Caption;
    EXPECT_EQ(Items[static_cast<size_t>(C.Value)].Caption, C.Caption);
    EXPECT_EQ(Items[static_cast<size_t>(C.Value)].ImageIndex, C.Icon) << C.Caption;
  }
}

// The values 12, 10 and 3 are each one past the last entry of their table, and -1 lies just below
// the first.
TEST(StyleChoices, ValuesOutsideATableHaveNoCaptionAndIconZero) {
  EXPECT_EQ(GetBorderStyleCaption(12), "");
  EXPECT_EQ(GetBorderStyleImageIndex(-1), 0);
  EXPECT_EQ(GetLineStyleImageIndex(10), 0);
  EXPECT_EQ(GetCalloutImageIndex(3), 0);
}

// The name of the program's tool picture at Index: its file icons/tool/NNN-name.svg.
std::string ToolPictureName(int Index) {
  // Pads to three digits: 7 gives "007-", 65 gives "065-" and 184 gives "184-".
  const std::string Prefix = (Index < 100 ? Index < 10 ? "00" : "0" : "") + std::to_string(Index) + "-";
  for (const auto& Entry : std::filesystem::directory_iterator(std::string(IW_SOURCE_DIR) + "/resources/icons/tool")) {
    const std::string File = Entry.path().filename().string();
    if (File.starts_with(Prefix) && File.ends_with(".svg"))
      return File.substr(Prefix.size(), File.size() - Prefix.size() - 4);
  }
  // Equals no expected picture name, so a missing file shows up as a failed comparison.
  return "(none)";
}

TEST(StyleChoices, EveryRelationLineStyleShowsAPictureOfItsOwnLine) {
  const char* Pictures[] = {"small-dashes",         "solid-line",         "line-double",      "line-thin-solid",
                            "line-wide-dash",       "line-dashed-double", "line-dashed-thin", "line-tapered",
                            "line-reverse-tapered", "line-auto-tapered"};
  const std::vector<TStyleChoice> Items = StyleChoices(TStyleEnum::seLineStyle);
  ASSERT_EQ(Items.size(), std::size(Pictures));
  for (size_t V = 0; V < Items.size(); ++V) {
    SCOPED_TRACE(Items[V].Caption);
    EXPECT_EQ(ToolPictureName(Items[V].ImageIndex), Pictures[V]);
    EXPECT_LT(Items[V].ImageIndex, ToolImageCount) << "loaded into the tool images";
    EXPECT_EQ(GetLineStyleImageIndex(static_cast<int>(V)), Items[V].ImageIndex);
  }
}

// The numbering differs from the border styles: "None" is 0 here but 11 there, with the same icon
// 81.
TEST(StyleChoices, ImageClipShapesBorrowTopicShapesExceptSquare) {
  const char* Captions[] = {"None", "Circle", "Ellipse", "Square", "Rounded", "Half round"};
  const int Icons[] = {81, 142, 77, 25, 74, 75};
  for (int V = 0; V < 6; ++V) {
    EXPECT_EQ(GetImageClipCaption(V), Captions[V]);
    EXPECT_EQ(GetImageClipImageIndex(V), Icons[V]);
  }
}

// Border widths have four positions per unit: 1.3 gives 5.2, hence 5, which reads back as 1.25.
// Group borders and lines have two, so 4.25 gives 8.5 and the half goes to the even 8.
TEST(TrackerScales, ValuesRoundToTheNearestPositionWithHalvesToEven) {
  EXPECT_EQ(BorderWidthToPosition(1.3), 5);
  EXPECT_DOUBLE_EQ(PositionToBorderWidth(5), 1.25);
  EXPECT_EQ(BorderWidthToPosition(2.5), 10);
  EXPECT_EQ(BorderWidthToPosition(2.6), 10);
  EXPECT_EQ(BorderWidthToPosition(0.125), 0);
  EXPECT_EQ(GroupBorderWidthToPosition(4.25), 8);
  EXPECT_DOUBLE_EQ(PositionToGroupBorderWidth(8), 4.0);
  EXPECT_EQ(LineWidthToPosition(1.7), 3);
  EXPECT_DOUBLE_EQ(PositionToLineWidth(3), 1.5);
  EXPECT_EQ(FontSizeOfScale(1.25), 12);
  EXPECT_EQ(FontSizeOfScale(1.35), 14);
}

// Converting 1e300 or NaN straight to int is undefined in C++, so limits must apply before the
// conversion. Line widths start at position 1, not 0, and padding may go down to -4.
TEST(TrackerScales, ValuesFromFilesStayWithinTheScale) {
  EXPECT_EQ(BorderWidthToPosition(1e300), 28);
  EXPECT_EQ(BorderWidthToPosition(-3), 0);
  EXPECT_EQ(BorderWidthToPosition(std::nan("")), 0);
  EXPECT_EQ(PaddingToPosition(-100), -4);
  EXPECT_EQ(PaddingToPosition(100), 20);
  EXPECT_EQ(LineWidthToPosition(0), 1);
  EXPECT_DOUBLE_EQ(PositionToGroupBorderWidth(99), 12.0);
}

// An item's index is its size minus 6, so 12 pt is item 6. Index -1, no selection, yields 11
// rather than an end of the list.
TEST(FontSizeList, SizesOutsideTheListPickTheNearerEnd) {
  const std::vector<std::string> Items = FontSizeItems();
  ASSERT_EQ(Items.size(), 25u);
  EXPECT_EQ(Items.front(), "6 pt");
  EXPECT_EQ(Items.back(), "30 pt");
  EXPECT_EQ(FontSizeItemIndex(12), 6);
  EXPECT_EQ(FontSizeItemIndex(4), 0);
  EXPECT_EQ(FontSizeItemIndex(40), 24);
  EXPECT_EQ(FontSizeOfItem(-1), 11);
  EXPECT_EQ(FontSizeOfItem(24), 30);
}

}  // namespace
}  // namespace iw
