// The user's warning after a PDF was written whose texts hold characters that no chosen font can
// show: a warning box the user may turn off, and from then on only a passing notice.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/MsgDlgTypes.h"

namespace iw {

// Shows Message with the buttons OK and Help and a "Don't show again" check box; answers the
// button's result and sets DontShowAgain to the box's final state.
using TGlyphWarningBox = std::function<TModalResult(const std::string& Message, bool& DontShowAgain)>;

// While the style manager's font warning is on: the box with the warning and FileName; a ticked
// check box turns the warning off, Help opens the help page. While it is off: a transient warning
// notice through the feedback centre.
void WarnUnsupportedGlyphs(std::string_view FileName, const TGlyphWarningBox& Box);

}  // namespace iw
