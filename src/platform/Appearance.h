// The look of the program's windows: the toolbar theme, chosen by name from the registered themes
// (each a GTK style sheet for toolbars, menus, docks and status bars), and the window appearance,
// light or dark (GTK's dark-theme preference plus a style sheet for the windows). The choices are
// kept here, display-free; the GUI installs a backend that applies them to the display. System
// colours resolve by the current window appearance.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Colors.h"

namespace iw {

enum class TUIAppearance : uint8_t { uaLight, uaDark };

class IAppearanceBackend {
 public:
  virtual ~IAppearanceBackend() = default;
  // Replaces the style sheet of the toolbar theme.
  virtual void ApplyToolbarStyle(const std::string& Css) = 0;
  // Switches the windows to the appearance with its style sheet; false when the display cannot.
  virtual bool ApplyWindowAppearance(TUIAppearance Appearance, const std::string& Css) = 0;
};

// Installs the backend (nullptr: none) and applies the current choices to it.
void SetAppearanceBackend(std::shared_ptr<IAppearanceBackend> Backend);

// Registers a toolbar theme (a theme of the same name, compared ignoring ASCII case, is replaced).
// DisabledImageTint: the colour of the silhouettes its disabled icons become; clNone draws them
// greyed (TImageDrawStyle::idsDisabled).
void RegisterToolbarTheme(std::string_view Name, std::string Css, TColor DisabledImageTint = clNone);
bool IsToolbarThemeRegistered(std::string_view Name);
std::vector<std::string> ToolbarThemeNames();
// Selects a registered theme and applies its style sheet; false, keeping the current theme, for a
// name nobody registered. The default theme "Whidbey" is always registered.
bool SetToolbarTheme(std::string_view Name);
const std::string& CurrentToolbarTheme();
// How the current theme draws the icons of disabled items (clNone: greyed).
TColor CurrentDisabledImageTint();

// Sets the window appearance and applies it; false when the backend could not (the appearance is
// kept as it was then). Without backend the choice is only recorded.
bool SetWindowAppearance(TUIAppearance Appearance);
TUIAppearance CurrentWindowAppearance();
// The style sheet the windows get in an appearance.
std::string WindowAppearanceCss(TUIAppearance Appearance);

// The RGB value of a colour: system colours by the current window appearance, anything else with
// its top byte cleared.
TColor ColorToRGB(TColor Color);
// The same for a given appearance.
TColor SystemColorToRGB(TColor Color, TUIAppearance Appearance);
// "#rrggbb" of an RGB colour, for style sheets.
std::string ColorToCss(TColor Color);

}  // namespace iw
