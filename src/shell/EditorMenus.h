// The editor form's command surfaces as tables: the main menus the host's menu bar shows, the
// editor popup and the small popups other parts open by name, and the standard toolbar. The form
// builds its widgets from these; entries whose action the form does not have are left out, and so
// are submenus that end up empty.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

enum class TMenuEntryKind : uint8_t {
  mekAction,  // a menu item of the action Name
  mekSeparator,
  mekSubmenu,    // Name, Caption (or the caption and image of Action), Items
  mekNamedItem,  // an item of the form's own, by Name (filled or run by the form), with Caption
};

struct TMenuEntry {
  TMenuEntryKind Kind = TMenuEntryKind::mekAction;
  std::string Name;
  // A submenu's or named item's caption; for an action a caption in place of the action's own.
  std::string Caption;
  // A submenu that shows an action's caption and image (the action only carries the submenu).
  std::string Action;
  std::vector<TMenuEntry> Items;
  // The state an item stands for in a menu that marks the current one (the check-box menu).
  std::optional<int> Tag;
};

struct TMenuTable {
  std::string Name;
  std::string Caption;
  std::vector<TMenuEntry> Items;
};

// File, Edit, Topic, Style, Select, View and Zoom, and the application menu (About, Help, Home page,
// YouTube Channel, Send Feedback, Check for Updates, Preferences), in the current language.
std::vector<TMenuTable> EditorMainMenus();
// "DiagramPopup", "PresentationModePopup", "SlideShowPopup", "CollapseExpandPopup", "HideShowPopup",
// "RotateFlipPopup", "AutoFocusPopup", "CheckboxPopup", "AddLabelPopup", "CustomizePopup".
std::vector<TMenuTable> EditorPopupMenus();
const TMenuTable* FindMenuTable(const std::vector<TMenuTable>& Tables, std::string_view Name);

// Keeps the action entries that Exists accepts and the named items that HasItem accepts; drops
// submenus left without items (a submenu of an action also needs that action), and separators at
// the start, at the end and next to each other.
using TMenuFilter = std::function<bool(const std::string& Name)>;
std::vector<TMenuEntry> PruneMenu(const std::vector<TMenuEntry>& Items, const TMenuFilter& Exists,
                                  const TMenuFilter& HasItem);

// The actions of a menu's items without sub-items, at any depth, in order.
std::vector<std::string> MenuActionNames(const std::vector<TMenuEntry>& Items);

enum class TToolKind : uint8_t {
  tkButton,    // runs Action
  tkSplit,     // runs Action; its arrow opens Items
  tkDropDown,  // shows Action; a click opens Items
  tkSeparator,
  tkZoom,  // the zoom percentage with the zoom menu
};

struct TToolEntry {
  TToolKind Kind = TToolKind::tkButton;
  std::string Name;
  std::string Action;
  // Hidden until the toolbar is customised.
  bool Hidden = false;
  std::vector<TMenuEntry> Items;
};

// The standard toolbar "StdToolbar", in order.
std::vector<TToolEntry> StdToolbarEntries();

// The items of the toolbar's submenu button or of a popup's submenu of that name ("ImageBtn",
// "LinkBtn", "CheckboxBtn", "HullBtn", "AddLabelRootItem"), with the action it shows; nullopt for
// none. The action bars copy these.
struct TNamedSubmenu {
  std::string Action;
  std::vector<TMenuEntry> Items;
};
std::optional<TNamedSubmenu> FindNamedSubmenu(std::string_view Name);

// The zoom menu's percentages.
inline constexpr int ZoomMenuPercentages[] = {20, 30, 40, 50, 70, 80, 90, 100, 120, 150, 200};
// "%d%%" of the zoom factor × 100, rounded.
std::string ZoomCaption(double Zoom);

}  // namespace iw
