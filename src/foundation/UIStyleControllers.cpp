// The appearance controller.
#include "foundation/UIStyleControllers.h"

#include "foundation/FoundationServices.h"
#include "foundation/IWImages.h"
#include "foundation/TBXVovTheme.h"
#include "platform/Appearance.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/Screen.h"

namespace iw {

namespace {

// Keeps the light or dark choice in the registry under a program's root key and spreads it to the
// toolbar theme, the images and the window appearance. Initialize loads the stored flag and
// applies it; SetDarkMode applies a change first and then saves it under the root that Initialize
// recorded. The static functions reach the same stored value without a controller.
std::string StyleKey(std::string_view Root) {
  return std::string(Root) + std::string(UIStyleKey);
}

}  // namespace

std::string GetDefaultTBXThemeName() {
  return "Whidbey";
}

void SetTBXTheme(std::string_view Name) {
  // The theme has to be registered before it can be selected by name; repeated registration does
  // nothing.
  if (SameTextAscii(Name, VovThemeName)) RegisterVovTheme();
  SetToolbarTheme(Name);
}

TUIStyleController::TUIStyleController() : FHive(nullptr) {}

TUIStyleController::TUIStyleController(TRegistryHive& Hive) : FHive(&Hive) {}

TRegistryHive& TUIStyleController::Hive() const {
  // Without a hive of its own the controller looks up the user registry at each use.
  return FHive ? *FHive : UserRegistry();
}

void TUIStyleController::Initialize(std::string_view Root) {
  FRegistryRoot = Root;
  bool Value = false;
  try {
    TRegistry Reg(Hive());
    if (Reg.OpenKey(StyleKey(Root), true)) {
      if (Reg.ValueExists(DarkModeValue))
        Value = Reg.ReadBool(DarkModeValue);
      else
        Reg.WriteBool(DarkModeValue, false);
    }
  } catch (const ERegistryException&) {
    // Any registry failure, even in writing the default, means light mode.
    Value = false;
  }
  FDarkMode = Value;
  ApplyStyle();
}

bool TUIStyleController::DarkModeSupported() {
  // The limit is 144 pixels per inch: 144 / 96 = 1.5 still passes, 192 / 96 = 2 does not.
  return ScreenPixelsPerInch() / 96.0 <= 1.5;
}

std::optional<bool> TUIStyleController::ReadStoredDarkMode(std::string_view Root) {
  return ReadStoredDarkMode(UserRegistry(), Root);
}

std::optional<bool> TUIStyleController::ReadStoredDarkMode(TRegistryHive& Hive, std::string_view Root) {
  // A definite light answer, whatever is stored; nullopt is kept for a missing or unreadable
  // value.
  if (!DarkModeSupported()) return false;
  try {
    TRegistry Reg(Hive);
    if (!Reg.OpenKeyReadOnly(StyleKey(Root)) || !Reg.ValueExists(DarkModeValue)) return std::nullopt;
    return Reg.ReadBool(DarkModeValue);
  } catch (const ERegistryException&) {
    return std::nullopt;
  }
}

void TUIStyleController::StoreDarkMode(std::string_view Root, bool Dark) {
  StoreDarkMode(UserRegistry(), Root, Dark);
}

void TUIStyleController::StoreDarkMode(TRegistryHive& Hive, std::string_view Root, bool Dark) {
  // An empty root means there is no program key to save under. Registry errors below are dropped,
  // so a failed save leaves the applied style in place.
  if (Root.empty()) return;
  try {
    TRegistry Reg(Hive);
    if (Reg.OpenKey(StyleKey(Root), true)) Reg.WriteBool(DarkModeValue, Dark);
  } catch (const ERegistryException&) {
  }
}

void TUIStyleController::SetDarkMode(bool Value) {
  if (Value == FDarkMode) return;
  FDarkMode = Value;
  ApplyStyle();
  StoreDarkMode(Hive(), FRegistryRoot, FDarkMode);
}

void TUIStyleController::ApplyStyle() {
  // Handlers run before the theme, images and windows switch, but the flag and the colour getters
  // already give the new mode.
  if (OnChange) OnChange(*this);
  SetTBXTheme(FDarkMode ? std::string(VovThemeName) : GetDefaultTBXThemeName());
  if (TIWImagesDM* Images = IWImagesDM()) Images->SetDarkMode(FDarkMode);
  // A style the display cannot take is reported, and the windows keep the previous one.
  if (!SetWindowAppearance(FDarkMode ? TUIAppearance::uaDark : TUIAppearance::uaLight))
    ShowNotice(TNoticeKind::nkError, "Style 'Windows10 Office Dark2' could not be applied");
}

TColor TUIStyleController::GetPanelColor() const {
  // The bytes run blue, green, red: 0x4F4737 is red 0x37, green 0x47, blue 0x4F.
  return FDarkMode ? TColor(0x4F4737) : clInactiveCaption;
}

TColor TUIStyleController::GetErrorTextColor() const {
  return FDarkMode ? TColor(0x0000D5) : TColor(0x0000FF);
}

TUIStyleController& UIStyleController() {
  return *FoundationServices().UIStyle;
}

}  // namespace iw
