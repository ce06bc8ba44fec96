/*
 * Turns style values into what pickers show and turns widths, paddings and font sizes into control
 * positions. Captions come from switches and most icons from tables indexed by the same value, so
 * the two must keep the same order. StyleChoices joins them by calling a caption and an icon
 * function for each value from 0 up to a count. The numeric half multiplies a value by the
 * positions per unit, rounds it and keeps it on the scale; the reverse functions limit the
 * position first and then divide. Nothing is cached or changed here, so calls may come in any
 * order.
 */
#include "styles/StylingUtils.h"

#include <array>
#include <cmath>
#include <iterator>

#include "foundation/Localization.h"
#include "foundation/ToolImages.h"

namespace iw {

namespace {

// N comes from the table itself, so the bounds test follows a table that grows or shrinks. The
// test runs before the cast to size_t, where a negative value would become a huge index.
template <size_t N>
int IconOf(const std::array<TToolImage, N>& Table, int Value) noexcept {
  return Value >= 0 && Value < static_cast<int>(N) ? ToolImageIndex(Table[static_cast<size_t>(Value)]) : 0;
}

// Entry i belongs to case i of GetArrowStyleCaption; moving an entry here without moving the case,
// and the matching entry in TargetArrowIcons, would pair a caption with the wrong picture.
constexpr std::array<TToolImage, 9> SourceArrowIcons{
    TToolImage::NoArrow,         TToolImage::SingleArrowSource, TToolImage::FilledArrowSource,
    TToolImage::OpenArrowSource, TToolImage::InhibitSource,     TToolImage::OpenCircle,
    TToolImage::FilledCircle,    TToolImage::OpenDiamond,       TToolImage::FilledDiamond};
// Values 1 to 4 have pictures of their own for this end; no arrow, the circles and the diamonds
// use the same pictures as the source end.
constexpr std::array<TToolImage, 9> TargetArrowIcons{
    TToolImage::NoArrow,         TToolImage::SingleArrowTarget, TToolImage::FilledArrowTarget,
    TToolImage::OpenArrowTarget, TToolImage::InhibitTarget,     TToolImage::OpenCircle,
    TToolImage::FilledCircle,    TToolImage::OpenDiamond,       TToolImage::FilledDiamond};
constexpr std::array<TToolImage, 4> PathStyleIcons{TToolImage::PathCurved, TToolImage::PathAngled,
                                                   TToolImage::PathRounded, TToolImage::PathStraight};
// In the order of GetBorderStyleCaption: value 2, captioned "Drop", shows the Topic picture, and
// "None" comes last at 11.
constexpr std::array<TToolImage, 12> BorderStyleIcons{
    TToolImage::ShapeRounded,   TToolImage::ShapeHalfRound,     TToolImage::Topic,
    TToolImage::ShapeEllipse,   TToolImage::ShapeCircle,        TToolImage::ShapeRectangle,
    TToolImage::ShapeDiamond,   TToolImage::ShapeCloud,         TToolImage::ShapeRightArrow,
    TToolImage::ShapeLeftArrow, TToolImage::ShapeParallelogram, TToolImage::ShapeNone};
// Numbered differently from BorderStyleIcons: rectangle is 1 here and 5 there, so a value of one
// enumeration must not be looked up in the other's table.
constexpr std::array<TToolImage, 8> GroupBorderStyleIcons{
    TToolImage::ShapeRounded, TToolImage::ShapeRectangle, TToolImage::ShapeEllipse, TToolImage::ShapeCircle,
    TToolImage::ShapeDiamond, TToolImage::ShapeCloud,     TToolImage::BranchBorder, TToolImage::NodeGroup};
// Solid comes first here, while in LineStyleIcons it is value 1, after the cable dash.
constexpr std::array<TToolImage, 4> StrokeStyleIcons{TToolImage::SolidLine, TToolImage::SmallDashes,
                                                     TToolImage::MediumDashes, TToolImage::LargeDashes};
constexpr std::array<TToolImage, 4> TextAlignIcons{TToolImage::AlignAuto, TToolImage::AlignCenter,
                                                   TToolImage::AlignLeft, TToolImage::AlignRight};
// Here "none" is value 0, not the last value as in BorderStyleIcons. Square occurs in this table
// only.
constexpr std::array<TToolImage, 6> ImageClipIcons{TToolImage::ShapeNone,    TToolImage::ShapeCircle,
                                                   TToolImage::ShapeEllipse, TToolImage::Square,
                                                   TToolImage::ShapeRounded, TToolImage::ShapeHalfRound};
// By TRelationLineStyle: cable dash and solid share the border dash pictures, the others have their own.
constexpr std::array<TToolImage, 10> LineStyleIcons{
    TToolImage::SmallDashes,        TToolImage::SolidLine,        TToolImage::LineDouble,     TToolImage::LineThinSolid,
    TToolImage::LineWideDash,       TToolImage::LineDashedDouble, TToolImage::LineDashedThin, TToolImage::LineTapered,
    TToolImage::LineReverseTapered, TToolImage::LineAutoTapered};
// Taken from the table, so StyleChoices lists a newly added line style at once; it also needs a
// case in GetLineStyleCaption, or its caption is empty.
constexpr int LineStyleCount = static_cast<int>(LineStyleIcons.size());
// Limits both the icon lookup and the picker list; call-outs have no table to take the number
// from.
constexpr int CalloutCount = 3;

// Nearest integer, halves to the even neighbour.
int RoundEven(double Value) noexcept {
  // nearbyint follows the current rounding mode, which is half to even unless the program changes
  // it: 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(Value));
}

int Clamp(int Position, const TTrackerScale& Scale) noexcept {
  return Position < Scale.Min ? Scale.Min : Position > Scale.Max ? Scale.Max : Position;
}

// Factor is the number of positions per unit. With factor 4, a width of 1.125 is 4.5 and lands on
// position 4, while 1.375 is 5.5 and lands on 6.
int ScaledPosition(double Value, double Factor, const TTrackerScale& Scale) noexcept {
  // NaN would fail both comparisons below and reach the conversion to int. Infinities are caught
  // here too, so even positive infinity gives Min, not Max.
  if (!std::isfinite(Value)) return Scale.Min;
  const double P = Value * Factor;
  // Both ends are tested while P is still a double, because converting a value too large for int
  // is undefined.
  if (P <= Scale.Min) return Scale.Min;
  if (P >= Scale.Max) return Scale.Max;
  return Clamp(RoundEven(P), Scale);
}

}  // namespace

// Serves both ends of a relation; the ends differ in their icon tables only.
std::string GetArrowStyleCaption(int Value) {
  switch (Value) {
    case 0:
      return Translate("rel_arrow_style_none", "No arrow");
    case 1:
      return Translate("rel_arrow_style_single", "Single arrow");
    case 2:
      return Translate("rel_arrow_style_filled", "Filled arrow");
    case 3:
      return Translate("rel_arrow_style_open", "Open arrow");
    case 4:
      return Translate("rel_arrow_style_inhibit", "Inhibit / Stop");
    case 5:
      return Translate("rel_arrow_style_circle_open", "Open circle");
    case 6:
      return Translate("rel_arrow_style_circle_filled", "Filled circle");
    case 7:
      return Translate("rel_arrow_style_diamond_open", "Open diamond");
    case 8:
      return Translate("rel_arrow_style_diamond_filled", "Filled diamond");
  }
  return {};
}
// Follows the order of LineStyleIcons. The key for "Solid" is also used by GetStrokeStyleCaption,
// so one translation changes both lists.
std::string GetLineStyleCaption(int Value) {
  switch (Value) {
    case 0:
      return Translate("rel_line_style_cable", "Cable dash");
    case 1:
      return Translate("rel_line_style_solid", "Solid");
    case 2:
      return Translate("rel_line_style_double", "Double");
    case 3:
      return Translate("rel_line_style_thin_solid", "Thin solid");
    case 4:
      return Translate("rel_line_style_wide_dash", "Wide dash");
    case 5:
      return Translate("rel_line_style_dashed_double", "Dashed double");
    case 6:
      return Translate("rel_line_style_dashed_thin", "Dashed thin");
    case 7:
      return Translate("rel_line_style_tapered", "Tapered");
    case 8:
      return Translate("rel_line_style_reverse_tapered", "Reverse Tapered");
    case 9:
      return Translate("rel_line_style_auto_tapered", "Auto Tapered");
  }
  return {};
}
// The case numbers are the indexes of PathStyleIcons.
std::string GetPathStyleCaption(int Value) {
  switch (Value) {
    case 0:
      return Translate("relation_path_style_bezier", "Curved");
    case 1:
      return Translate("relation_path_style_orthogonal", "Angled");
    case 2:
      return Translate("relation_path_style_orthogonal_rounded", "Rounded");
    case 3:
      return Translate("relation_path_style_straight", "Straight");
  }
  return {};
}
// GetImageClipCaption calls this with the fixed values 0, 1, 3, 4 and 11, so renumbering these
// cases changes the image clip captions as well.
std::string GetBorderStyleCaption(int Value) {
  switch (Value) {
    case 0:
      return Translate("node_border_style_rounded", "Rounded");
    case 1:
      return Translate("node_border_style_half_round", "Half round");
    case 2:
      return Translate("node_border_style_drop_round_rect", "Drop");
    case 3:
      return Translate("node_border_style_ellipse", "Ellipse");
    case 4:
      return Translate("node_border_style_circle", "Circle");
    case 5:
      return Translate("node_border_style_rectangle", "Rectangle");
    case 6:
      return Translate("node_border_style_diamond", "Diamond");
    case 7:
      return Translate("node_border_style_cloud", "Cloud");
    case 8:
      return Translate("node_border_style_right_arrow", "Right Arrow");
    case 9:
      return Translate("node_border_style_left_arrow", "Left Arrow");
    case 10:
      return Translate("node_border_style_parallelogram", "Parallelogram");
    case 11:
      return Translate("node_border_style_none", "None");
  }
  return {};
}
// The first six values reuse the keys of the topic border captions under other numbers: "Ellipse"
// is 2 here and 3 there. The two branch borders have keys of their own.
std::string GetGroupBorderStyleCaption(int Value) {
  switch (Value) {
    case 0:
      return Translate("node_border_style_rounded", "Rounded");
    case 1:
      return Translate("node_border_style_rectangle", "Rectangle");
    case 2:
      return Translate("node_border_style_ellipse", "Ellipse");
    case 3:
      return Translate("node_border_style_circle", "Circle");
    case 4:
      return Translate("node_border_style_diamond", "Diamond");
    case 5:
      return Translate("node_border_style_cloud", "Cloud");
    case 6:
      return Translate("group_border_style_hull", "Branch Border");
    case 7:
      return Translate("group_border_style_rounded_hull", "Rounded Branch Border");
  }
  return {};
}
std::string GetStrokeStyleCaption(int Value) {
  switch (Value) {
    case 0:
      return Translate("rel_line_style_solid", "Solid");
    case 1:
      return Translate("line_style_small_dashes", "Small dashes");
    case 2:
      return Translate("line_style_medium_dashes", "Medium dashes");
    case 3:
      return Translate("line_style_large_dashes", "Large dashes");
  }
  return {};
}
// Center comes before left and right, as in TextAlignIcons.
std::string GetTextAlignCaption(int Value) {
  switch (Value) {
    case 0:
      return Translate("node_style_align_auto", "Auto aligned");
    case 1:
      return Translate("node_style_align_center", "Center aligned");
    case 2:
      return Translate("node_style_align_left", "Left aligned");
    case 3:
      return Translate("node_style_align_right", "Right aligned");
  }
  return {};
}
// The number of cases must match CalloutCount: with a higher count the picker would gain a blank
// entry, with a lower one it would lose a value.
std::string GetCalloutCaption(int Value) {
  switch (Value) {
    case 0:
      return Translate("text_style_callout_none", "No Call-out");
    case 1:
      return Translate("text_style_callout_tapered", "Call-out tapered");
    case 2:
      return Translate("text_style_callout_line", "Call-out line");
  }
  return {};
}
// Takes the bit's position, not its mask: underline is 2, and passing the mask 4 gives an empty
// text.
std::string GetFontStyleCaption(int Bit) {
  switch (Bit) {
    case 0:
      return Translate("node_style_dialog_bold", "Bold");
    case 1:
      return Translate("node_style_dialog_italic", "Italic");
    case 2:
      return Translate("node_style_dialog_underline", "Underline");
    case 3:
      return Translate("node_style_dialog_strike_through", "Strike Through");
  }
  return {};
}
// Borrows the topic border captions by their numbers there, so the same shape reads the same in
// both places: clip value 2 asks for border value 3, "Ellipse".
std::string GetImageClipCaption(int Value) {
  switch (Value) {
    case 0:
      return GetBorderStyleCaption(11);
    case 1:
      return GetBorderStyleCaption(4);
    case 2:
      return GetBorderStyleCaption(3);
    case 3:
      // The topic borders have no square, so this one needs its own key.
      return Translate("node_border_style_square", "Square");
    case 4:
      return GetBorderStyleCaption(0);
    case 5:
      return GetBorderStyleCaption(1);
  }
  return {};
}

// Switches on named enumerators, so the captions do not depend on their numeric order. A number
// cast to the enumeration that matches none of them reaches the empty text at the end.
std::string GetLayoutKindCaption(TLayoutMode Mode) {
  switch (Mode) {
    case TLayoutMode::lmParent:
      return Translate("layout_parent_defined_layout", "From Parent");
    case TLayoutMode::lmFree:
      return Translate("layout_free_form_layout", "Free Form Layout");
    case TLayoutMode::lmStrictHorizontal:
      return Translate("layout_horizontal_layout", "Horizontal Layout");
    case TLayoutMode::lmStrictVertical:
      return Translate("layout_vertical_layout", "Vertical Layout");
    case TLayoutMode::lmList:
      return Translate("layout_list_layout", "List Layout");
    case TLayoutMode::lmTopDown:
      return Translate("layout_top_down_layout", "Top Down Layout");
    case TLayoutMode::lmHLinear:
      return Translate("layout_horizontal_linear_layout", "Linear Layout");
    case TLayoutMode::lmRadial:
      return Translate("layout_radial_layout", "Radial Layout");
    case TLayoutMode::lmMatrix:
      return Translate("layout_matrix_layout", "Matrix Layout");
  }
  return {};
}

// The key for "Automatic" is shared with GetLayoutFlowCaption, so both lists change with one
// translation.
std::string GetLayoutDirectionCaption(TLayoutDirection Direction) {
  switch (Direction) {
    case TLayoutDirection::ldAuto:
      return Translate("layout_direction_automatic", "Automatic");
    case TLayoutDirection::ldAutoCW:
      return Translate("layout_direction_automatic_clockwise", "Automatic Clockwise");
    case TLayoutDirection::ldRight:
      return Translate("layout_direction_right", "Right");
    case TLayoutDirection::ldLeft:
      return Translate("layout_direction_left", "Left");
    case TLayoutDirection::ldBottom:
      return Translate("layout_direction_bottom", "Bottom");
    case TLayoutDirection::ldTop:
      return Translate("layout_direction_top", "Top");
    case TLayoutDirection::ldManual:
      return Translate("layout_direction_manual", "Manually position branches");
    case TLayoutDirection::ldAlternating:
      return Translate("layout_direction_alternating", "Alternating");
    case TLayoutDirection::ldAlternatingCompact:
      return Translate("layout_direction_alternating_compact", "Alternating - Compact");
    case TLayoutDirection::ldEqualAngles:
      return Translate("layout_direction_equal_angles", "Equal angles");
  }
  return {};
}

// Default and automatic are separate values with separate captions. The left to right and right to
// left keys differ from the plain left and right ones of the directions.
std::string GetLayoutFlowCaption(TLayoutFlow Flow) {
  switch (Flow) {
    case TLayoutFlow::lfDefault:
      return Translate("default_button_title", "Default");
    case TLayoutFlow::lfLtr:
      return Translate("layout_direction_left_to_right", "Left to Right");
    case TLayoutFlow::lfRtl:
      return Translate("layout_direction_right_to_left", "Right to Left");
    case TLayoutFlow::lfAuto:
      return Translate("layout_direction_automatic", "Automatic");
    case TLayoutFlow::lfCompact:
      return Translate("layout_direction_compact", "Compact");
  }
  return {};
}

std::string GetRichTextWarning() {
  return Translate("windows_rich_text_not_supported_warning",
                   "Ideaweave for Windows cannot display Rich Text in topics and labels.\\nRich Text is displayed only "
                   "in Ideaweave for Mac, iPad & iPhone or Android.");
}

int GetSourceArrowImageIndex(int Value) noexcept {
  return IconOf(SourceArrowIcons, Value);
}
// Must be used for the target end: for values 1 to 4 the source function gives a different
// picture.
int GetTargetArrowImageIndex(int Value) noexcept {
  return IconOf(TargetArrowIcons, Value);
}
int GetLineStyleImageIndex(int Value) noexcept {
  return IconOf(LineStyleIcons, Value);
}
int GetPathStyleImageIndex(int Value) noexcept {
  return IconOf(PathStyleIcons, Value);
}
int GetBorderStyleImageIndex(int Value) noexcept {
  return IconOf(BorderStyleIcons, Value);
}
int GetGroupBorderStyleImageIndex(int Value) noexcept {
  return IconOf(GroupBorderStyleIcons, Value);
}
int GetStrokeStyleImageIndex(int Value) noexcept {
  return IconOf(StrokeStyleIcons, Value);
}
int GetTextAlignImageIndex(int Value) noexcept {
  return IconOf(TextAlignIcons, Value);
}
int GetCalloutImageIndex(int Value) noexcept {
  // Adds the value to the first picture's index, so the call-out pictures must lie next to each
  // other in the image list in value order: value 2 is two places after CalloutNone.
  return Value >= 0 && Value < CalloutCount ? ToolImageIndex(TToolImage::CalloutNone) + Value : 0;
}
// Has no TStyleEnum kind, so StyleChoices does not build a list for image clips; a caller pairs
// this with GetImageClipCaption itself.
int GetImageClipImageIndex(int Value) noexcept {
  return IconOf(ImageClipIcons, Value);
}

// Picks a caption function, an icon function and a count for the kind, then one loop builds the
// list. A new kind needs just another case here.
std::vector<TStyleChoice> StyleChoices(TStyleEnum Kind) {
  std::string (*Caption)(int) = nullptr;
  int (*Icon)(int) noexcept = nullptr;
  // Stays 0 for a kind without a case; the loop then does not run, the null function pointers are
  // not called and the result is empty.
  int Count = 0;
  switch (Kind) {
    case TStyleEnum::seSourceArrow:
      // The counts written as numbers must equal the lengths of the tables: one too many adds an
      // entry with an empty caption and icon 0, one too few hides the last value.
      Caption = GetArrowStyleCaption, Icon = GetSourceArrowImageIndex, Count = 9;
      break;
    case TStyleEnum::seTargetArrow:
      Caption = GetArrowStyleCaption, Icon = GetTargetArrowImageIndex, Count = 9;
      break;
    case TStyleEnum::seLineStyle:
      Caption = GetLineStyleCaption, Icon = GetLineStyleImageIndex, Count = LineStyleCount;
      break;
    case TStyleEnum::sePathStyle:
      Caption = GetPathStyleCaption, Icon = GetPathStyleImageIndex, Count = 4;
      break;
    case TStyleEnum::seBorderStyle:
      Caption = GetBorderStyleCaption, Icon = GetBorderStyleImageIndex, Count = 12;
      break;
    case TStyleEnum::seGroupBorderStyle:
      Caption = GetGroupBorderStyleCaption, Icon = GetGroupBorderStyleImageIndex, Count = 8;
      break;
    case TStyleEnum::seStrokeStyle:
      Caption = GetStrokeStyleCaption, Icon = GetStrokeStyleImageIndex, Count = 4;
      break;
    case TStyleEnum::seTextAlign:
      Caption = GetTextAlignCaption, Icon = GetTextAlignImageIndex, Count = 4;
      break;
    case TStyleEnum::seCallout:
      Caption = GetCalloutCaption, Icon = GetCalloutImageIndex, Count = CalloutCount;
      break;
  }
  std::vector<TStyleChoice> Items;
  Items.reserve(static_cast<size_t>(Count));
  // V runs upwards from 0 without gaps, which is what lets a picker use the item index as the
  // value.
  for (int V = 0; V < Count; ++V) Items.push_back({Caption(V), Icon(V)});
  return Items;
}

// Four positions per unit: width 1.5 gives 6, and width 9 would be 36 but stops at 28.
int BorderWidthToPosition(double Width) noexcept {
  return ScaledPosition(Width, 4, BorderWidthTrackerScale);
}
double PositionToBorderWidth(int Position) noexcept {
  // Dividing by 4.0 keeps the quarters, so position 5 gives 1.25; position 30 is first limited to
  // 28 and gives 7.
  return Clamp(Position, BorderWidthTrackerScale) / 4.0;
}
// Two positions per unit, so a width of 2.25 is 4.5, goes to position 4 and reads back as 2.
int GroupBorderWidthToPosition(double Width) noexcept {
  return ScaledPosition(Width, 2, GroupBorderWidthTrackerScale);
}
double PositionToGroupBorderWidth(int Position) noexcept {
  return Clamp(Position, GroupBorderWidthTrackerScale) / 2.0;
}
// One position per unit, and the only scale here that starts below zero: -10 stops at -4, and NaN
// gives -4 as well. A fraction is rounded away, so 2.5 becomes 2.
int PaddingToPosition(double Padding) noexcept {
  return ScaledPosition(Padding, 1, PaddingTrackerScale);
}
// The scale starts at 1, so a width of 0 or 0.1 goes to position 1 and reads back as 0.5.
int LineWidthToPosition(double Width) noexcept {
  return ScaledPosition(Width, 2, LineWidthTrackerScale);
}
double PositionToLineWidth(int Position) noexcept {
  // Limiting first means that position 0 gives 0.5, never a line of no width.
  return Clamp(Position, LineWidthTrackerScale) / 2.0;
}

std::vector<std::string> FontSizeItems() {
  std::vector<std::string> Items;
  // One item per whole size without gaps, 25 in all; FontSizeItemIndex and FontSizeOfItem rely on
  // this to convert by adding or subtracting the smallest size.
  for (int Size = MinComboFontSize; Size <= MaxComboFontSize; ++Size) Items.push_back(std::to_string(Size) + " pt");
  return Items;
}

int FontSizeItemIndex(int Size) noexcept {
  // Size 11 is item 5.
  if (Size >= MinComboFontSize && Size <= MaxComboFontSize) return Size - MinComboFontSize;
  // Sizes in the list have already returned, so what is left is below 6 or above 30: 4 gives item
  // 0 and 40 gives item 24, the last.
  return Size <= 5 ? 0 : MaxComboFontSize - MinComboFontSize;
}

// Undoes FontSizeItemIndex for sizes in the list: item 5 gives 11. A size outside it does not
// survive the round trip, as 40 comes back as 30.
int FontSizeOfItem(int Index) noexcept {
  return Index >= 0 && Index <= MaxComboFontSize - MinComboFontSize ? MinComboFontSize + Index : DefaultComboFontSize;
}

int FontSizeOfScale(double Scale) noexcept {
  // NaN and the infinities have no size to show, so they give the default.
  if (!std::isfinite(Scale)) return DefaultComboFontSize;
  // Scale 1 stands for size 10; 1.25 is 12.5 and rounds to 12, 1.75 is 17.5 and rounds to 18.
  const double Size = Scale * 10;
  // Keeps the conversion to int within range: beyond a million either way the result is fixed, 0
  // on the negative side and 1000000 on the positive. The result is not limited to the sizes of
  // the list; FontSizeItemIndex does that.
  if (Size < -1e6 || Size > 1e6) return Size < 0 ? 0 : 1000000;
  return RoundEven(Size);
}

}  // namespace iw
