// What the advanced options page edits, without its widgets: the extra topic tools, default word
// wrap, input composition, centring of connected central themes, automatic text alignment, the
// font check of PDF output and the spell checker's mode.
#pragma once

#include <string>

#include "editor/SpellCheckers.h"

namespace iw {

// The entries of the topic tools list.
enum class TTopicToolsEntry : uint8_t { tteDefault, tteHideTool, tteResizeTool };

// The page's controls as values.
struct TAdvancedOptionsPageValues {
  TTopicToolsEntry Tools = TTopicToolsEntry::tteDefault;
  bool DefaultWrap = true;
  bool InputComposition = false;
  bool CenterConnectedCTs = true;
  bool AutoAlignment = true;
  bool ShowFontWarning = true;
  TSpellCheckMode SpellChecker = TSpellCheckMode::smAddict;
};

// The hint of the topic tools' hint picture, a titled hint with an escaped line break.
inline constexpr std::string_view HideToolHint =
    "@Hide tool for topics|When enabled, a Hide tool is displayed for topics, making it easy to hide a "
    "branch.\\NAdditionally moves the collapse tool and markers to the opposite side.";

// The values the page shows: the Hide tool wins over the Resize tool when both are on.
TAdvancedOptionsPageValues LoadAdvancedOptionsPage();
// Writes the values back inside one update of the editor options (observers hear one change at
// most), then sets the spell checker's mode ("system" becomes "addict" where the edits cannot
// proof).
void ApplyAdvancedOptionsPage(const TAdvancedOptionsPageValues& Values);

}  // namespace iw
