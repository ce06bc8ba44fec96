// The style panel's decisions without a window.
#include "styles/StylePanelRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindMapStyling.h"
#include "platform/SysUtils.h"

namespace iw {

// Answers the style panel's questions from plain arguments, so the view only has to apply the
// results. The element type selects the sections; fixed tables supply the width and padding items,
// the segments and the Default buttons, and small functions map between those tables and style
// values. The spans and pointers handed out refer to static tables and stay valid for the whole
// run. TRecentSegments is the one type here that keeps state between calls: its list and the value
// last written.
TStylePanelLayout StylePanelLayout(TMindMapElementType Type) noexcept {
  TStylePanelLayout L;
  const bool Topic = Type == etNode, Text = Type == etText, Group = Type == etNodeGroup;
  L.Font = Topic || Text;
  L.Shape = Topic || Group;
  L.ShapeDefaults = Topic;
  L.Label = Text;
  L.NodeGroup = Group;
  L.Color = Topic || Text || Group;
  L.StrokeRow = Topic || Group;
  L.TextRow = Topic || Text;
  // Group borders show fill and stroke rows without Default buttons; the button table has masks
  // for topics, texts and relations, but none for groups.
  L.FillDefault = Topic || Text;
  L.StrokeDefault = Topic;
  L.TextDefault = L.FillDefault;
  L.PaletteButton = Topic;
  L.MinSize = Topic;
  L.Image = Topic || Type == etImage;
  // Cross links and parent relations share one section.
  L.Relation = Type == etCrossLink || Type == etParentRelation;
  return L;
}

bool MindMapSectionShown(TMindMapElementType Type, bool MapLoaded) noexcept {
  return Type == etNone && MapLoaded;
}

namespace {

// Half units: 3 stands for 1.5 and 14 for 7. Every list here must stay in ascending order, because
// ItemIndexForValue takes the first item that is large enough.
constexpr int TopicWidths[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14};
constexpr int GroupWidths[] = {0, 2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24};
// Starts at 2, a width of 1, so a relation line cannot be given zero width from this list.
constexpr int LineWidths[] = {2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24};
constexpr int Paddings[] = {-4, -3, -2, -1, 0, 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20};

}  // namespace

std::span<const int> TopicBorderWidthItems() noexcept {
  return TopicWidths;
}
std::span<const int> GroupBorderWidthItems() noexcept {
  return GroupWidths;
}
std::span<const int> RelationLineWidthItems() noexcept {
  return LineWidths;
}
std::span<const int> PaddingItems() noexcept {
  return Paddings;
}

// 3 gives "1.5" and 4 gives "2". HalfUnits must not be negative: -1 / 2 is 0, so the sign would be
// lost.
std::string WidthItemText(int HalfUnits) {
  std::string Text = std::to_string(HalfUnits / 2);
  if (HalfUnits % 2 != 0) Text += ".5";
  return Text;
}

// With the topic widths and Divisor 2, a Value of 3.5 skips 6 (3.0) and stops at 8 (4.0), index 7.
// An empty list gives -1. Divisor must not be zero.
int ItemIndexForValue(std::span<const int> Items, double Value, int Divisor) noexcept {
  if (Items.empty()) return -1;
  // A stored 1.5 may read back as 1.4999999.
  constexpr double Slack = 1e-6;
  // The slack also absorbs a value slightly too high: 1.5000001 still matches the item for 1.5
  // instead of moving on to 2.
  for (size_t I = 0; I < Items.size(); ++I)
    if (static_cast<double>(Items[I]) / Divisor + Slack >= Value) return static_cast<int>(I);
  // Value is above every item: a topic width of 100 shows the last one, index 10.
  return static_cast<int>(Items.size()) - 1;
}

TRecentSegments::TRecentSegments(std::vector<int> Values) : FValues(std::move(Values)) {}

// The last value has to be forgotten with the old list; otherwise writing it again would return -1
// and no segment of the new list would be put down.
void TRecentSegments::Reset(std::vector<int> Values) {
  FValues = std::move(Values);
  FLast.reset();
}

// With {1, 2, 3}, Write(7) returns 2 and leaves {1, 2, 7}; a second Write(7) returns -1. Write(3)
// then no longer finds 3, puts it back over the 7 and returns 2.
int TRecentSegments::Write(int Value) {
  // An empty list has no slot to overwrite, so it also gives -1. An unset FLast equals no value,
  // so the first write always goes through.
  if (FValues.empty() || FLast == Value) return -1;
  FLast = Value;
  auto It = std::ranges::find(FValues, Value);
  if (It != FValues.end()) return static_cast<int>(It - FValues.begin());
  FValues.back() = Value;
  return Count() - 1;
}

// The order is the order of the segments on screen, and the last entry is the one TRecentSegments
// may overwrite, here sbsRoundRect.
std::vector<int> TopicShapeSegmentValues() {
  return {sbsHalfRound, sbsNone, sbsDropRoundRect, sbsRoundRect};
}
std::vector<int> GroupShapeSegmentValues() {
  return {ngbRoundRect, ngbRectangle, ngbHull, ngbCloudHull};
}
std::vector<int> LineStyleSegmentValues() {
  return {penCable, penSolidThin, penWideCable};
}
std::vector<int> ArrowSegmentValues() {
  return {rasSingleArrow, rasNone, rasFilledArrow};
}

namespace {
// The index is the segment number. Both functions below read this table, which keeps them inverse
// to each other for the listed alignments.
constexpr TStyleTextAlign SegmentAligns[] = {staAuto, staLeft, staCenter, staRight};
}

// Any number outside the table, not just -1, gives the centred alignment.
TStyleTextAlign AlignOfSegment(int Segment) noexcept {
  if (Segment < 0 || Segment >= static_cast<int>(std::size(SegmentAligns))) return staCenter;
  return SegmentAligns[Segment];
}

// An alignment without a segment gives -1, meaning none is put down.
int SegmentOfAlign(TStyleTextAlign Align) noexcept {
  for (size_t I = 0; I < std::size(SegmentAligns); ++I)
    if (SegmentAligns[I] == Align) return static_cast<int>(I);
  return -1;
}

namespace {

using enum TStyleDefaultTarget;
using N = TNodeStyleAttr;
using T = TTextStyleAttr;
using R = TRelationStyleAttr;
using M = TMapStyleAttr;
// A selection can mix topics, texts and relations: each kind clears only its own property.
constexpr TStyleDefaultButton DefaultButtons[] = {
    {"DefaultFontBtn", dtElementStyle, {.Node = N::nsaFont, .Text = T::tsaFont, .Relation = {}}, {}},
    {"DefaultAlignmentBtn", dtElementStyle, {.Node = N::nsaAlign, .Text = T::tsaAlign, .Relation = {}}, {}},
    {"DefaultBorderStyleBtn", dtElementStyle, {.Node = N::nsaShape, .Text = {}, .Relation = {}}, {}},
    {"DefaultStrokeStyleBtn", dtElementStyle, {.Node = N::nsaStrokeStyle, .Text = {}, .Relation = {}}, {}},
    {"DefaultBorderWidthBtn", dtElementStyle, {.Node = N::nsaBorderWidth, .Text = {}, .Relation = {}}, {}},
    {"DefaultCallOutBtn", dtElementStyle, {.Node = {}, .Text = T::tsaCallout, .Relation = {}}, {}},
    {"DefaultFillColorBtn", dtElementStyle, {.Node = N::nsaFillColor, .Text = T::tsaFillColor, .Relation = {}}, {}},
    {"DefaultStrokeColorBtn", dtElementStyle, {.Node = N::nsaStrokeColor, .Text = {}, .Relation = {}}, {}},
    {"DefaultTextColorBtn", dtElementStyle, {.Node = N::nsaTextColor, .Text = T::tsaTextColor, .Relation = {}}, {}},
    {"DefaultMinWidthBtn", dtElementStyle, {.Node = N::nsaMinWidth, .Text = {}, .Relation = {}}, {}},
    {"DefaultMinHeightBtn", dtElementStyle, {.Node = N::nsaMinHeight, .Text = {}, .Relation = {}}, {}},
    {"DefaultPathStyleBtn", dtElementStyle, {.Node = {}, .Text = {}, .Relation = R::rsaPathStyle}, {}},
    {"DefaultLineStyleBtn", dtElementStyle, {.Node = {}, .Text = {}, .Relation = R::rsaLineStyle}, {}},
    {"DefaultLineWidthBtn", dtElementStyle, {.Node = {}, .Text = {}, .Relation = R::rsaLineWidth}, {}},
    {"DefaultSourceArrowBtn", dtElementStyle, {.Node = {}, .Text = {}, .Relation = R::rsaSourceArrow}, {}},
    {"DefaultTargetArrowBtn", dtElementStyle, {.Node = {}, .Text = {}, .Relation = R::rsaTargetArrow}, {}},
    {"DefaultLineColorBtn", dtElementStyle, {.Node = {}, .Text = {}, .Relation = R::rsaColor}, {}},
    {"DefaultConnectionStyleBtn", dtMapStyleOptions, {}, M::msaConnectionStyle},
    {"DefaultBkGndColorBtn", dtMapStyleOptions, {}, M::msaBackgroundColor},
    {"DefaultCheckboxColorBtn", dtMapStyleOptions, {}, M::msaCheckboxColor},
    {"DefaultNoteIndicatorColorBtn", dtMapStyleOptions, {}, M::msaNoteIndicatorColor},
};

}  // namespace

std::span<const TStyleDefaultButton> StyleDefaultButtons() noexcept {
  return DefaultButtons;
}

// Compares the full name, case included, and returns a pointer into the static table that the
// caller must not free.
const TStyleDefaultButton* FindStyleDefaultButton(std::string_view Name) noexcept {
  for (const TStyleDefaultButton& B : DefaultButtons)
    if (Name == B.Name) return &B;
  return nullptr;
}

int MinSizeAbove(double NaturalSize) noexcept {
  // Written as a negated comparison so that NaN, like a negative size, takes this branch and gives
  // the first step, 10.
  if (!(NaturalSize >= 0)) return MinSizeIncrement;
  const double Steps = std::floor(NaturalSize / MinSizeIncrement) + 1;
  // The cap is applied while the number is still a double, so a huge size cannot overflow the
  // conversion to int. 1195 gives 1200, and 1200 would step to 1210 but stays at 1200.
  return static_cast<int>(std::min(Steps * MinSizeIncrement, double(MaxMinSize)));
}

// The result is not limited to MaxMinSize: "5000" gives 5000.
std::optional<int> ParseMinSize(std::string_view Text) noexcept {
  if (Text.empty() || Text.size() > 4) return std::nullopt;
  // from_chars would accept a leading minus and stop quietly at the first other character, reading
  // "12a" as 12. With only digits left, and four at most, it can neither fail nor overflow.
  if (!std::ranges::all_of(Text, [](char C) { return C >= '0' && C <= '9'; })) return std::nullopt;
  int Value = 0;
  std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Value;
}

// Covers the same element types as the panel's stroke row; a text has a fill colour but no stroke
// to derive.
bool DerivesStrokeColor(TMindMapElementType Shown, bool AutoDerive) noexcept {
  return AutoDerive && (Shown == etNode || Shown == etNodeGroup);
}

const TColorScheme* SchemeOf(const TMindMap& Map) noexcept {
  const TStyleSheet* Sheet = Map.GetStyleSheet();
  return Sheet ? Sheet->GetColorScheme() : nullptr;
}

// Accepts nullptr, which the cast passes through, so the result of SchemeOf can be given directly.
// A palettized scheme without any palette entry is not usable either.
bool PaletteUsable(const TColorScheme* Scheme) noexcept {
  const auto* Palette = dynamic_cast<const TPalettizedColorScheme*>(Scheme);
  return Palette && !Palette->LevelBased && Palette->GetPaletteCount() > 0;
}

std::string PaletteItemCaption(int Index) {
  std::string Pattern = Translate("palette_color_number_fmt", "Palette color %ld");
  // The argument passed below is an int, so the pattern's first %ld is turned into the matching
  // %d. A translation without %ld is used unchanged.
  if (const size_t At = Pattern.find("%ld"); At != std::string::npos) Pattern.replace(At, 3, "%d");
  return Format(Pattern, Index + 1);
}

}  // namespace iw
