// The style panel's decisions without a window: which sections it shows for the selected element,
// its width and padding lists, the short lists of its recent-value segments, the alignment its
// segments stand for, the masks of its Default buttons, the minimum-size step and when a fill
// colour also sets a derived stroke colour.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/styles/MindMapStyling.h"

namespace iw {

class TColorScheme;
class TMindMap;
enum TMindMapElementType : uint8_t;
enum TStyleTextAlign : uint8_t;

// The sections (and rows) of the panel that show for one kind of selected element.
struct TStylePanelLayout {
  bool Font = false;
  bool Shape = false;
  // The shape section's three Default buttons.
  bool ShapeDefaults = false;
  bool Label = false;
  bool NodeGroup = false;
  bool Color = false;
  bool StrokeRow = false;  // with the auto-derive toggle
  bool TextRow = false;
  bool FillDefault = false;
  bool StrokeDefault = false;
  bool TextDefault = false;
  bool PaletteButton = false;
  bool MinSize = false;
  bool Image = false;
  bool Relation = false;
  friend bool operator==(const TStylePanelLayout&, const TStylePanelLayout&) = default;
};
// etNone gives no section: the mind-map section is decided apart (MindMapSectionShown).
TStylePanelLayout StylePanelLayout(TMindMapElementType Type) noexcept;
// The map-wide section shows exactly when nothing is selected and the map is loaded.
bool MindMapSectionShown(TMindMapElementType Type, bool MapLoaded) noexcept;

// ---- Width and padding lists; widths are kept in half units (value x 2)
std::span<const int> TopicBorderWidthItems() noexcept;
std::span<const int> GroupBorderWidthItems() noexcept;
std::span<const int> RelationLineWidthItems() noexcept;
// -4 .. 4, then 6, 8, .. 20.
std::span<const int> PaddingItems() noexcept;
// "1.5" for an odd half-unit value, else the whole number ("2").
std::string WidthItemText(int HalfUnits);
// The item that shows Value: the first whose value (Item / Divisor) is at least Value, else the
// last.
int ItemIndexForValue(std::span<const int> Items, double Value, int Divisor) noexcept;

// ---- Recent-value segments: a short fixed list whose last segment doubles as a slot for the
// current value.
class TRecentSegments {
 public:
  explicit TRecentSegments(std::vector<int> Values);
  // Relabels the segments and forgets the last written value.
  void Reset(std::vector<int> Values);
  void Forget() noexcept { FLast.reset(); }
  // The segment to put down for Value; a value absent from the list replaces the last segment's.
  // -1 when Value is the one written last (nothing to do).
  int Write(int Value);
  int Value(int Segment) const { return FValues.at(static_cast<size_t>(Segment)); }
  int Count() const noexcept { return static_cast<int>(FValues.size()); }

 private:
  std::vector<int> FValues;
  std::optional<int> FLast;
};
// The segments' first values: topic shapes half round, none, drop, rounded; group shapes rounded,
// rectangle, branch border, rounded branch border; line styles cable dash, thin solid, wide dash;
// arrows single, none, filled.
std::vector<int> TopicShapeSegmentValues();
std::vector<int> GroupShapeSegmentValues();
std::vector<int> LineStyleSegmentValues();
std::vector<int> ArrowSegmentValues();

// ---- Alignment segments: automatic, left, centre, right
// The alignment of a segment; none down (-1) is centred.
TStyleTextAlign AlignOfSegment(int Segment) noexcept;
int SegmentOfAlign(TStyleTextAlign Align) noexcept;

// ---- Default buttons
enum class TStyleDefaultTarget : uint8_t { dtElementStyle, dtMapStyleOptions };
struct TStyleDefaultButton {
  const char* Name;
  TStyleDefaultTarget Target;
  // The value in the style of each kind of element it applies to (none for the other kinds), or
  // in the map's style.
  TElementStyleAttrs Element;
  TMapStyleAttrs Map;
};
std::span<const TStyleDefaultButton> StyleDefaultButtons() noexcept;
// The row of the button of that name; nullptr for none.
const TStyleDefaultButton* FindStyleDefaultButton(std::string_view Name) noexcept;

// ---- Minimum size
inline constexpr int MinSizeIncrement = 10;
inline constexpr int MaxMinSize = 1200;
// The up arrow on a topic without its own minimum: the next multiple of the increment strictly
// above its natural size (57 gives 60, 60 gives 70).
int MinSizeAbove(double NaturalSize) noexcept;
// The edit's text as a non-negative integer of at most 4 digits; nothing for an empty or invalid
// text.
std::optional<int> ParseMinSize(std::string_view Text) noexcept;

// ---- Colours
// A fill colour chosen with auto-derive on also sets the derived stroke colour of topics and group
// borders.
bool DerivesStrokeColor(TMindMapElementType Shown, bool AutoDerive) noexcept;
// The auto-derive notice is shown for the first clicks only.
inline constexpr int MaxAutoDeriveNotices = 4;
// The colour scheme of the map's style sheet; nil without a sheet.
const TColorScheme* SchemeOf(const TMindMap& Map) noexcept;
// The palette button works for a palettized scheme that is not level based.
bool PaletteUsable(const TColorScheme* Scheme) noexcept;
// The caption of palette entry Index (counted from 0): "Palette color 3" for Index 2.
std::string PaletteItemCaption(int Index);

}  // namespace iw
