// The layout mode dialog's choices and the captions of layout modes, directions and flows.
#include "editor/LayoutModeChoices.h"

#include <array>

#include "foundation/Localization.h"

namespace iw {

namespace {

// The static table below holds these keys instead of texts, so the captions are translated anew
// each time SelectItem fills the groups.
enum class TGroupCaption : uint8_t { gcNone, gcDirection, gcVertical, gcHorizontal, gcDivision, gcSpacing };

std::string GroupCaption(TGroupCaption C) {
  switch (C) {
    case TGroupCaption::gcNone:
      return {};
    case TGroupCaption::gcDirection:
      return Translate("layout_direction_title", "Layout direction");
    case TGroupCaption::gcVertical:
      return Translate("layout_vertical_direction_title", "Vertical direction");
    case TGroupCaption::gcHorizontal:
      return Translate("layout_horizontal_direction_title", "Horizontal direction");
    case TGroupCaption::gcDivision:
      return Translate("layout_division_title", "Division");
    case TGroupCaption::gcSpacing:
      return Translate("layout_spacing_title", "Spacing");
  }
  // Every enumerator returns in the switch, so only a value outside them gets here.
  return {};
}

// The choices of each mode: the direction values of the first group, the flow values of the second.
struct TModeChoices {
  TGroupCaption FirstCaption;
  // The order is that of the radio buttons, and a group's ItemIndex counts in it: in {0, 5, 4} the
  // value 5 has index 1.
  std::vector<uint8_t> Directions;
  TGroupCaption SecondCaption;  // gcNone: the second group keeps its caption
  std::vector<uint8_t> Flows;
};

// Row k belongs to the mode numbered k, because SelectItem indexes the table with the mode itself.
// A new mode therefore needs its row at the same position; a row left out at the end would be
// zero-filled and give that mode two empty groups.
const std::array<TModeChoices, LayoutModeCount>& ModeChoices() {
  using enum TGroupCaption;
  static const std::array<TModeChoices, LayoutModeCount> Table{{
      {gcNone, {}, gcNone, {}},
      {gcDirection, {6}, gcNone, {}},
      {gcDirection, {0, 1, 2, 3, 6}, gcNone, {}},
      {gcDirection, {0, 5, 4, 6}, gcNone, {}},
      {gcVertical, {0, 5, 4}, gcHorizontal, {3, 1, 2}},
      {gcVertical, {0, 5, 4}, gcHorizontal, {3, 1, 2}},
      {gcVertical, {8, 7, 4, 5}, gcHorizontal, {3, 1, 2}},
      {gcDivision, {0, 9}, gcSpacing, {0, 4}},
      {gcVertical, {4}, gcHorizontal, {3, 1, 2}},
  }};
  return Table;
}

int IndexOfValue(const std::vector<uint8_t>& Values, unsigned Value) {
  for (size_t I = 0; I < Values.size(); ++I)
    if (Values[I] == Value) return static_cast<int>(I);
  return -1;
}

// The item equal to Value; the first item when none is (none in an empty group).
int IndexOrFirst(const std::vector<uint8_t>& Values, unsigned Value) {
  // With {0, 5, 4} the value 4 gives 2 and the unlisted 7 gives 0; an empty list gives -1, which
  // Result reads as "keep the mode's default".
  const int I = IndexOfValue(Values, Value);
  return I >= 0 || Values.empty() ? I : 0;
}

}  // namespace

TLayoutModeChoice::TLayoutModeChoice(uint16_t Argument) {
  // An argument out of range is read as a selection below a free layout.
  const unsigned KindByte = Argument >> 8, ModeByte = Argument & 0xFF;
  // The two bytes are checked apart, so a bad kind does not disturb a good mode: 0x0503 becomes a
  // selection below mode 3.
  FKind = KindByte <= 2 ? static_cast<TLayoutDialogKind>(KindByte) : TLayoutDialogKind::ldkSelection;
  FInherited = ModeByte < LayoutModeCount ? static_cast<TLayoutMode>(ModeByte) : TLayoutMode::lmFree;

  using enum TLayoutMode;
  const bool SingleTopic = FKind == TLayoutDialogKind::ldkTopic;
  // A single topic below a radial or matrix layout is offered lmParent alone. Below a free layout
  // it gets every mode, and below the others every mode but radial. A selection also lacks radial,
  // and new maps lack only lmParent, having no ancestor to inherit from.
  for (int M = 0; M < LayoutModeCount; ++M) {
    const auto Mode = static_cast<TLayoutMode>(M);
    bool Listed;
    if (Mode == lmParent)
      Listed = FKind != TLayoutDialogKind::ldkNewMaps;
    else if (Mode == lmRadial)
      Listed = FKind == TLayoutDialogKind::ldkNewMaps || (SingleTopic && FInherited == lmFree);
    else
      Listed = !SingleTopic || (FInherited != lmRadial && FInherited != lmMatrix);
    if (!Listed) continue;
    std::string Caption = GetLayoutKindCaption(Mode);
    if (Mode == lmParent && SingleTopic) Caption += "\r(" + GetLayoutKindCaption(FInherited) + ")";
    // M is stored as the picture index because positions in FItems shift as soon as a mode is left
    // out, while the pictures are numbered by mode.
    FItems.push_back({Mode, std::move(Caption), M});
  }
  SelectItem(0);
}

std::string TLayoutModeChoice::Caption() const {
  return FKind == TLayoutDialogKind::ldkNewMaps ? Translate("layout_default_layout_mode", "Layout for new Mind Maps")
                                                : Translate("layout_mode_title", "Layout mode");
}

int TLayoutModeChoice::IndexOfMode(TLayoutMode Mode) const noexcept {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (FItems[I].Mode == Mode) return static_cast<int>(I);
  return -1;
}

// No selected item counts as lmParent, so both SelectItem and Result have a mode to work with.
TLayoutMode TLayoutModeChoice::SelectedMode() const noexcept {
  return FItemIndex >= 0 ? FItems[static_cast<size_t>(FItemIndex)].Mode : TLayoutMode::lmParent;
}

// Overwrites both groups with the mode's defaults, so SelectDirection and SelectFlow must come
// after it or their choice is lost. Any index outside the list is stored as -1.
void TLayoutModeChoice::SelectItem(int Index) {
  FItemIndex = Index >= 0 && static_cast<size_t>(Index) < FItems.size() ? Index : -1;
  const TLayoutMode Mode = SelectedMode();
  const TModeChoices& C = ModeChoices()[static_cast<size_t>(Mode)];
  FDirections.Caption = GroupCaption(C.FirstCaption);
  FDirections.Values = C.Directions;
  FDirections.ItemIndex = IndexOrFirst(FDirections.Values, static_cast<unsigned>(DefaultLayoutDirection(Mode)));
  // Rows with gcNone here also have no flows, so the group is not Visible() while it keeps the
  // earlier caption.
  if (C.SecondCaption != TGroupCaption::gcNone) FFlows.Caption = GroupCaption(C.SecondCaption);
  FFlows.Values = C.Flows;
  FFlows.ItemIndex = IndexOrFirst(FFlows.Values, static_cast<unsigned>(DefaultLayoutFlow(Mode)));
}

// An index outside the group clears the choice, and Result then returns the mode's default
// direction.
void TLayoutModeChoice::SelectDirection(int Index) {
  FDirections.ItemIndex = Index >= 0 && static_cast<size_t>(Index) < FDirections.Values.size() ? Index : -1;
}

void TLayoutModeChoice::SelectFlow(int Index) {
  FFlows.ItemIndex = Index >= 0 && static_cast<size_t>(Index) < FFlows.Values.size() ? Index : -1;
}

void TLayoutModeChoice::Preset(const TLayoutOptions& Options) {
  TLayoutOptions O = Options;
  // New maps do not list lmParent, so it is replaced by lmFree with that mode's own defaults; the
  // direction and flow passed in are dropped.
  if (FKind == TLayoutDialogKind::ldkNewMaps && O.Mode == TLayoutMode::lmParent)
    O = TLayoutOptions(TLayoutMode::lmFree);
  const int Index = IndexOfMode(O.Mode);
  SelectItem(Index >= 0 ? Index : 0);
  // These follow SelectItem because it sets both indexes itself. When the mode was not listed, the
  // values are looked up in the first item's groups, and a value missing there selects the first
  // button.
  FDirections.ItemIndex = IndexOrFirst(FDirections.Values, static_cast<unsigned>(O.Direction));
  FFlows.ItemIndex = IndexOrFirst(FFlows.Values, static_cast<unsigned>(O.Flow));
}

TLayoutOptions TLayoutModeChoice::Result() const {
  const TLayoutMode Mode = SelectedMode();
  TLayoutOptions R(Mode);  // the mode's defaults
  if (Mode == TLayoutMode::lmParent) return R;
  // The index is turned back into a layout number: ItemIndex 1 in {0, 5, 4} gives direction 5. An
  // empty group has index -1 and leaves the default in R.
  if (FDirections.ItemIndex >= 0)
    R.Direction = static_cast<TLayoutDirection>(FDirections.Values[static_cast<size_t>(FDirections.ItemIndex)]);
  if (FFlows.ItemIndex >= 0) R.Flow = static_cast<TLayoutFlow>(FFlows.Values[static_cast<size_t>(FFlows.ItemIndex)]);
  return R;
}

}  // namespace iw
