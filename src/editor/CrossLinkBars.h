// The mode bar shown at the top centre of the map editor while it waits for the target topic of a
// new cross link, or for the topics a group border is to include or exclude: its texts per mode,
// its size and place, and the close button that ends the mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Screen.h"

namespace iw {

enum class TModeBarKind : uint8_t {
  mbkCrossLink,   // "Add Cross Link"
  mbkGroupBorder  // "Edit Group Border"
};

struct TModeBarTexts {
  std::string Title, Message;
};
TModeBarTexts ModeBarTexts(TModeBarKind Kind);

// What the bar measures of its controls, in screen pixels.
struct TModeBarMeasures {
  int CloseLeft = 0, CloseWidth = 0;
  int TitleWidth = 0, MessageWidth = 0;
};

// The bar's client width: the wider of the caption line (the close button with its margin on both
// sides, and the title) and the message, plus 32 px at 96 dpi.
int ModeBarClientWidth(const TModeBarMeasures& M);
// The left of a label of the given width centred in the client width.
constexpr int CentredLeft(int ClientWidth, int LabelWidth) noexcept {
  return (ClientWidth - LabelWidth) / 2;
}
// The bar's top-left corner on the screen: its horizontal centre on the centre of the editor
// control's top edge, its top on that edge.
TPoint ModeBarOrigin(const TRect& ControlOnScreen, int BarWidth) noexcept;

// The bar's state: which mode it stands for, its texts, and the close button's report.
class TCrossLinkBarState {
 public:
  // A new bar shows the cross-link texts.
  TCrossLinkBarState();
  void SetTexts(std::string Title, std::string Message);
  // The texts of a mode.
  void SetKind(TModeBarKind Kind);
  const std::string& Title() const noexcept { return FTitle; }
  const std::string& Message() const noexcept { return FMessage; }

  // The close button: OnClose, when assigned (the editor control ends its mode and frees the bar).
  void CloseClicked();
  std::function<void()> OnClose;

 private:
  std::string FTitle, FMessage;
};

}  // namespace iw
