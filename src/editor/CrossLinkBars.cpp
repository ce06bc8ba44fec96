// The mode bar's texts, size and place.
#include "editor/CrossLinkBars.h"

#include <algorithm>

#include "foundation/Localization.h"

namespace iw {

TModeBarTexts ModeBarTexts(TModeBarKind Kind) {
  switch (Kind) {
    case TModeBarKind::mbkCrossLink:
      return {Translate("action_add_cross_link", "Add Cross Link"),
              Translate("cross_link_bar_message", "Select the topic to cross link")};
    case TModeBarKind::mbkGroupBorder:
      return {Translate("action_edit_group_border", "Edit Group Border"),
              Translate("group_border_edit_mode_bar_message", "Select topics to include or exclude")};
  }
  return {};
}

// With CloseLeft 8, CloseWidth 16, TitleWidth 100 and MessageWidth 180 the caption line needs 132,
// so the message decides: 180 + 32 = 212 at 96 dpi.
int ModeBarClientWidth(const TModeBarMeasures& M) {
  return std::max(2 * M.CloseLeft + M.CloseWidth + M.TitleWidth, M.MessageWidth) + ScaleToScreen(32);
}

TPoint ModeBarOrigin(const TRect& ControlOnScreen, int BarWidth) noexcept {
  // Integer halves: a control from 100 to 901 and a bar 200 wide give 500 - 100 = 400 as the left
  // edge.
  return {(ControlOnScreen.Left + ControlOnScreen.Right) / 2 - BarWidth / 2, ControlOnScreen.Top};
}

TCrossLinkBarState::TCrossLinkBarState() {
  SetKind(TModeBarKind::mbkCrossLink);
}

void TCrossLinkBarState::SetTexts(std::string Title, std::string Message) {
  FTitle = std::move(Title);
  FMessage = std::move(Message);
}

// Replaces both texts, including any set through SetTexts before.
void TCrossLinkBarState::SetKind(TModeBarKind Kind) {
  TModeBarTexts T = ModeBarTexts(Kind);
  SetTexts(std::move(T.Title), std::move(T.Message));
}

void TCrossLinkBarState::CloseClicked() {
  // The handler usually frees the bar; nothing of this object is touched after it.
  if (OnClose) {
    // The local copy keeps the callable alive while it runs, since freeing the bar destroys
    // OnClose as well.
    const std::function<void()> Handler = OnClose;
    Handler();
  }
}

}  // namespace iw
