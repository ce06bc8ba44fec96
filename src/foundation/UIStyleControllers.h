// The light and dark appearance of the user interface: one program-wide controller holds the
// choice, keeps it in the registry (value DarkMode under the settings root + "\UIStyle", an
// integer 0 or 1) and applies it to the three places that carry the look: the toolbar theme
// ("Whidbey" light, "Vov" dark), the application image lists (dark copies of the tool and
// preference icons) and the window style (GTK's dark variant with the dark window colours).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Colors.h"

namespace iw {

class TRegistryHive;

inline constexpr std::string_view UIStyleKey = "\\UIStyle";
inline constexpr std::string_view DarkModeValue = "DarkMode";

// The name of the default toolbar theme: "Whidbey".
std::string GetDefaultTBXThemeName();
// Selects a toolbar theme by name; all toolbars, menus and docks take its look.
void SetTBXTheme(std::string_view Name);

class TUIStyleController {
 public:
  // On the program's registry unless a hive is given (tests).
  TUIStyleController();
  explicit TUIStyleController(TRegistryHive& Hive);
  TUIStyleController(const TUIStyleController&) = delete;
  TUIStyleController& operator=(const TUIStyleController&) = delete;

  bool DarkMode() const noexcept { return FDarkMode; }
  const std::string& RegistryRoot() const noexcept { return FRegistryRoot; }
  // Runs at the start of every application of the appearance, before anything changes.
  std::function<void(TUIStyleController& Sender)> OnChange;

  // Remembers Root, reads the stored appearance (storing light when none is) and applies it; a
  // stored dark choice is applied at any density.
  void Initialize(std::string_view Root);
  // Dark is offered up to 150 % scaling (pixels per inch / 96 at most 1.5).
  static bool DarkModeSupported();
  // The stored choice; nullopt when none is stored. On a denser screen than DarkModeSupported
  // allows, light, without reading the registry.
  static std::optional<bool> ReadStoredDarkMode(std::string_view Root);
  static std::optional<bool> ReadStoredDarkMode(TRegistryHive& Hive, std::string_view Root);
  // Writes the choice below Root; nothing for an empty Root.
  static void StoreDarkMode(std::string_view Root, bool Dark);
  static void StoreDarkMode(TRegistryHive& Hive, std::string_view Root, bool Dark);

  // Nothing when unchanged; otherwise applies the appearance and stores it below RegistryRoot.
  void SetDarkMode(bool Value);
  void ToggleDarkMode() { SetDarkMode(!FDarkMode); }
  // OnChange, the toolbar theme, the image lists, the window style, in this order.
  void ApplyStyle();

  // The background of side panels and their trees: $4F4737 dark, clInactiveCaption light.
  TColor GetPanelColor() const;
  // Error and warning texts in dialogs: $0000D5 dark, $0000FF light.
  TColor GetErrorTextColor() const;

 private:
  // The program's registry as it is at each use when no hive was given.
  TRegistryHive& Hive() const;
  TRegistryHive* FHive;
  bool FDarkMode = false;
  std::string FRegistryRoot;
};

// The program's controller.
TUIStyleController& UIStyleController();

}  // namespace iw
