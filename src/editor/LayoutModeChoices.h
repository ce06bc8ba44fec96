// What the layout mode dialog offers and returns: the modes listed for one topic, a selection or
// the layout of new maps, the direction and flow choices of each mode with their captions and
// preselected values, presetting from a topic's options and the options made on OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/basics/LayoutOpts.h"
#include "styles/StylingUtils.h"

namespace iw {

enum class TLayoutDialogKind : uint8_t {
  ldkTopic,      // one selected topic
  ldkSelection,  // several selected elements
  ldkNewMaps     // the layout of new maps
};

// The dialog's argument: the kind in the high byte, the inherited layout mode of the topic in the
// low byte (the first mode other than "from parent" on its ancestors).
constexpr uint16_t MakeLayoutDialogArgument(TLayoutDialogKind Kind, TLayoutMode Inherited) noexcept {
  return static_cast<uint16_t>(static_cast<unsigned>(Kind) << 8 | static_cast<unsigned>(Inherited));
}
// The argument of the layout command: kind "selection" when more than one element is selected.
constexpr uint16_t LayoutDialogArgumentForSelection(TLayoutMode Inherited, int SelectedCount) noexcept {
  return MakeLayoutDialogArgument(SelectedCount > 1 ? TLayoutDialogKind::ldkSelection : TLayoutDialogKind::ldkTopic,
                                  Inherited);
}
// The argument of the new-maps option: "From Parent" is not offered, radial is.
inline constexpr uint16_t NewMapsLayoutDialogArgument =
    MakeLayoutDialogArgument(TLayoutDialogKind::ldkNewMaps, TLayoutMode::lmFree);

struct TLayoutModeItem {
  TLayoutMode Mode;
  std::string Caption;
  int ImageIndex;  // in the scaled layout pictures, where index k shows mode k
};

// A radio group: its values are direction numbers (first group) or flow numbers (second group).
struct TLayoutChoiceGroup {
  std::string Caption;
  std::vector<uint8_t> Values;
  int ItemIndex = -1;
  bool Visible() const noexcept { return !Values.empty(); }
};

class TLayoutModeChoice {
 public:
  explicit TLayoutModeChoice(uint16_t Argument);

  TLayoutDialogKind Kind() const noexcept { return FKind; }
  TLayoutMode InheritedMode() const noexcept { return FInherited; }
  // "Layout for new Mind Maps" or "Layout mode".
  std::string Caption() const;

  const std::vector<TLayoutModeItem>& Items() const noexcept { return FItems; }
  int ItemIndex() const noexcept { return FItemIndex; }
  // Selects a list item (-1 for none) and fills both groups for its mode.
  void SelectItem(int Index);
  // The index of Mode's item; -1 when it is not listed.
  int IndexOfMode(TLayoutMode Mode) const noexcept;

  const TLayoutChoiceGroup& DirectionGroup() const noexcept { return FDirections; }
  const TLayoutChoiceGroup& FlowGroup() const noexcept { return FFlows; }
  void SelectDirection(int Index);
  void SelectFlow(int Index);

  // Selects the item of the options' mode and their direction and flow.
  void Preset(const TLayoutOptions& Options);
  // The options made on OK.
  TLayoutOptions Result() const;

 private:
  TLayoutMode SelectedMode() const noexcept;
  TLayoutDialogKind FKind;
  TLayoutMode FInherited;
  std::vector<TLayoutModeItem> FItems;
  int FItemIndex = -1;
  TLayoutChoiceGroup FDirections, FFlows;
};

}  // namespace iw
