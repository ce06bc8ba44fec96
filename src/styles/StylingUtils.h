// How the values of the style enumerations are shown to the user: the caption of each value (by
// key, looked up on every call so a change of language reaches lists filled afterwards), the tool
// icon of each value, the scales of the style frames' track bars and the font size list. The
// pickers of the style frames and the style panel are built from these tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/basics/LayoutOpts.h"

namespace iw {

// One value of an enumeration as a picker shows it; ImageIndex indexes the tool image list.
struct TStyleChoice {
  std::string Caption;
  int ImageIndex = -1;
};

// The enumerations that have pickers. The source and target arrow lists hold the same captions
// and differ in their icons.
enum class TStyleEnum : uint8_t {
  seSourceArrow,
  seTargetArrow,
  seLineStyle,
  sePathStyle,
  seBorderStyle,
  seGroupBorderStyle,
  seStrokeStyle,
  seTextAlign,
  seCallout
};

// Every value of the enumeration in value order (item index = value).
std::vector<TStyleChoice> StyleChoices(TStyleEnum Kind);

// Captions; a value outside its table gives an empty text.
std::string GetArrowStyleCaption(int Value);
std::string GetLineStyleCaption(int Value);
std::string GetPathStyleCaption(int Value);
std::string GetBorderStyleCaption(int Value);
std::string GetGroupBorderStyleCaption(int Value);
std::string GetStrokeStyleCaption(int Value);
std::string GetTextAlignCaption(int Value);
std::string GetCalloutCaption(int Value);
std::string GetImageClipCaption(int Value);
// Bit 0 bold, 1 italic, 2 underline, 3 strike-through.
std::string GetFontStyleCaption(int Bit);
std::string GetLayoutKindCaption(TLayoutMode Mode);
std::string GetLayoutDirectionCaption(TLayoutDirection Direction);
std::string GetLayoutFlowCaption(TLayoutFlow Flow);
std::string GetRichTextWarning();

// Tool image indexes; 0 for a value outside its table.
int GetSourceArrowImageIndex(int Value) noexcept;
int GetTargetArrowImageIndex(int Value) noexcept;
int GetLineStyleImageIndex(int Value) noexcept;
int GetPathStyleImageIndex(int Value) noexcept;
int GetBorderStyleImageIndex(int Value) noexcept;
int GetGroupBorderStyleImageIndex(int Value) noexcept;
int GetStrokeStyleImageIndex(int Value) noexcept;
int GetTextAlignImageIndex(int Value) noexcept;
int GetCalloutImageIndex(int Value) noexcept;
int GetImageClipImageIndex(int Value) noexcept;

// The scale of a track bar: positions Min to Max with a tick every Tick positions.
struct TTrackerScale {
  int Min;
  int Max;
  int Tick;
};
// Topic border width: position / 4 (0 to 7 in quarter steps).
inline constexpr TTrackerScale BorderWidthTrackerScale{0, 28, 4};
// Group border padding: the position itself.
inline constexpr TTrackerScale PaddingTrackerScale{-4, 20, 2};
// Group border width: position / 2 (0 to 12 in half steps).
inline constexpr TTrackerScale GroupBorderWidthTrackerScale{0, 24, 2};
// Relation line width: position / 2 (0.5 to 12 in half steps).
inline constexpr TTrackerScale LineWidthTrackerScale{1, 24, 2};

// Value to position rounds to the nearest position, halves to even, kept within the scale.
int BorderWidthToPosition(double Width) noexcept;
double PositionToBorderWidth(int Position) noexcept;
int GroupBorderWidthToPosition(double Width) noexcept;
double PositionToGroupBorderWidth(int Position) noexcept;
int PaddingToPosition(double Padding) noexcept;
int LineWidthToPosition(double Width) noexcept;
double PositionToLineWidth(int Position) noexcept;

// The font size list: 6 to 30 points, each item "N pt".
inline constexpr int MinComboFontSize = 6;
inline constexpr int MaxComboFontSize = 30;
// The size read from a list without a selection.
inline constexpr int DefaultComboFontSize = 11;
std::vector<std::string> FontSizeItems();
// The item of a size; a size not in the list gives the first item when it is 5 or less, else the
// last.
int FontSizeItemIndex(int Size) noexcept;
// The size of an item; DefaultComboFontSize for no item (-1) or an index outside the list.
int FontSizeOfItem(int Index) noexcept;
// Font size shown for a font scale: Round(scale x 10), halves to even.
int FontSizeOfScale(double Scale) noexcept;

}  // namespace iw
