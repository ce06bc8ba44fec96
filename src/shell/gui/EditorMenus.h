// The menus and the standard toolbar of an editor form, made from the tables of shell/EditorMenus.h
// with the form's actions: the main menus the host's menu bar shows, the popup menus the map and
// the bars ask for by name, the toolbar with its drop-down menus and zoom menu, and the copies of
// submenus the action bars over the map show. The menus get their items after the first paint of
// the map (or at the first request for one); the toolbar's separators share the width the toolbar
// leaves free.
#pragma once

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menu.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/gui/ActionBars.h"
#include "shell/EditorActions.h"
#include "shell/EditorFormRules.h"
#include "shell/EditorMenus.h"

namespace iw {

class TAction;
class TActionList;
class TEditorCommands;
class TGtkToolbarView;
class TMindMapEditorWidget;
enum class TViewPopup : uint8_t;

// What the menus need of the form that shows them.
struct TEditorMenusHost {
  // The form: the popups attach to it.
  Gtk::Widget& Form;
  TMindMapEditorWidget& Editor;
  TEditorCommands& Commands;
  TEditorWindowForm WindowForm;
  // The action of that name in the form's lists, or an action that only carries a submenu.
  std::function<TAction*(std::string_view Name)> FindAction;
  std::function<TAction*(std::string_view Name)> ShownAction;
  std::function<TEditorUIMode()> UIMode;
  // After the user has customised the toolbar (the keys may have changed).
  std::function<void()> Customized;
};

class TEditorMenus {
 public:
  // Builds the toolbar; the menus follow with BuildMenus.
  explicit TEditorMenus(TEditorMenusHost Host);
  ~TEditorMenus();
  TEditorMenus(const TEditorMenus&) = delete;
  TEditorMenus& operator=(const TEditorMenus&) = delete;

  void BuildMenus();

  // The main menus the host's menu bar shows, in order; the host fills ReopenMenu.
  struct TMainMenu {
    std::string Caption;
    Gtk::Menu* Menu;
  };
  std::vector<TMainMenu> MainMenus() const;
  Gtk::Menu& ReopenMenu() noexcept { return FReopenMenu; }
  // The menus get their items after the first paint of the map; the host calls this before
  // anything of its own can open a main menu (a click on the menu bar, a key).
  void CompleteMenus();
  // Runs when the "Open Recent" submenu is about to show.
  std::function<void(Gtk::Menu& Menu)> OnFillRecentMenu;
  // A popup menu by its name ("DiagramPopup", "CollapseExpandPopup", "HideShowPopup",
  // "RotateFlipPopup", ...); nullptr for none.
  Gtk::Menu* FindPopup(std::string_view Name);
  // The popup that shows the view's request; nullptr for none.
  Gtk::Menu* ViewPopup(TViewPopup Popup);
  // The popup a right click on the map shows in the current mode; nullptr for none.
  Gtk::Menu* EditingPanelPopup();
  // At the selected element, else at the control's corner (the menu key).
  void PopupAtSelection(Gtk::Menu& Menu);
  void PopupAt(Gtk::Menu& Menu, int X, int Y);
  // A copy of the named submenu for an action bar.
  IActionBarHost::TSubmenu MakeBarSubmenu(std::string_view Name);

  Gtk::Toolbar& StdToolbar() noexcept { return FTopDock; }
  void UpdateZoomCaption();
  // The central themes' submenus (in the Edit menu and the map's popup) belong to no action: they
  // are enabled exactly with a document.
  void EnableCentralThemeItems(bool Value);
  // The actions that only show the caption of a submenu or of an item of the form's own.
  TActionList& CaptionActions() noexcept { return *FMenuCaptions; }

 private:
  Gtk::MenuItem* MakeMenuEntry(const TMenuEntry& Entry);
  TAction& CaptionAction(const TMenuEntry& Entry);
  // The entries of Items the form shows. The character map's item stays until CompleteMenus has
  // searched the program path.
  std::vector<TMenuEntry> ShownEntries(const std::vector<TMenuEntry>& Items);
  // Menu's items for Entries, which ShownEntries gave.
  void FillMenu(Gtk::Menu& Menu, const std::vector<TMenuEntry>& Entries);
  // Marks the check-box menu's items of the selected topics' state; false without a selected topic.
  bool MarkCheckboxState();
  // Keeps the shown entries of Items for CompleteMenus to fill Menu with; false when none of them
  // is shown.
  bool FillLater(Gtk::Menu& Menu, const std::vector<TMenuEntry>& Items);
  void CompleteMenusAfterFirstPaint();
  void FillCentralThemeMenu(Gtk::Menu& Menu);
  void FillHistoryMenu(Gtk::Menu& Menu);
  void BuildToolbar();
  // Spreads the free width of the top dock over the toolbar's separators.
  void ToolbarResize();
  // The toolbar customisation dialog for the standard toolbar.
  void CustomizeItemClick();

  TEditorMenusHost FHost;
  std::unique_ptr<TActionList> FMenuCaptions;
  Gtk::Toolbar FTopDock;
  // The standard toolbar as the layout store knows it.
  std::shared_ptr<TGtkToolbarView> FStdToolbarView;
  Gtk::ToolButton* FScaleBtn = nullptr;
  std::vector<std::pair<std::string, std::unique_ptr<Gtk::Menu>>> FMainMenus;
  std::map<std::string, std::unique_ptr<Gtk::Menu>, std::less<>> FPopups;
  // The drop-down menus of toolbar buttons, and the zoom menu.
  std::vector<std::unique_ptr<Gtk::Menu>> FToolMenus;
  Gtk::Menu FReopenMenu;
  // The items that open the main central theme submenu.
  std::vector<Gtk::MenuItem*> FCentralThemeItems;
  // The check-box menus' state items with their tags, and whether they are being marked.
  std::vector<std::pair<Gtk::CheckMenuItem*, int>> FCheckboxItems;
  bool FCheckboxMarking = false;
  struct TPendingMenu {
    Gtk::Menu* Menu;
    std::vector<TMenuEntry> Entries;
  };
  // Menus made but not filled yet, in the order they were made.
  std::vector<TPendingMenu> FPendingMenus;
  std::optional<bool> FHasCharacterMap;
  // The separators' width when stretched (0: their own), their own width, and the toolbar width
  // they were last stretched for.
  int FSeparatorStretch = 0;
  int FSeparatorWidth = 0;
  int FStretchedDockWidth = -1;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace iw
