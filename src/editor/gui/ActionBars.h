// The action bars: small floating toolbars above the selected element that offer the commands
// fitting it, one bar for topics, one for pictures, one for free texts and one for relations. A
// bar has no commands of its own: each item shows an action (or a copy of a submenu) of the form
// that hosts the map control, so enabling, captions and images follow the form. A bar closes on Esc
// and when the user clicks elsewhere.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/menu.h>
#include <gtkmm/popover.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolitem.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/Float2D.h"

namespace iw {

class TAction;
class TMindMapElement;
enum class TActionBarKind : uint8_t;

// The form around a map control offers the bars its actions and submenus by name.
class IActionBarHost {
 public:
  virtual ~IActionBarHost() = default;
  // The action of that name; nullptr for none.
  virtual TAction* FindBarAction(std::string_view Name) = 0;
  // A new menu with the items of the form's submenu of that name ("ImageBtn", "LinkBtn", …) and the
  // action the submenu shows; both null when the form has none.
  struct TSubmenu {
    TAction* Action = nullptr;
    std::unique_ptr<Gtk::Menu> Menu;
  };
  virtual TSubmenu MakeBarSubmenu(std::string_view Name) = 0;
};

// Whether an item stays while several elements are selected.
enum class TBarItemScope : uint8_t { bisAnySelection, bisSingleElement };
// A submenu's item: a button with an arrow that opens the menu, or a button that runs the
// submenu's action beside an arrow.
enum class TBarSubmenuStyle : uint8_t { bssArrow, bssCombo };

class TElementActionBar : public Gtk::Popover {
 public:
  // The bar points at places of Control, the map control's canvas.
  explicit TElementActionBar(Gtk::Widget& Control);
  ~TElementActionBar() override;

  // Empties the bar, finds the host among Control's ancestors and fills the bar from it; without a
  // host the bar stays empty.
  void Attach(Gtk::Widget& Control);
  // The item of the host's action of that name appended to the first row; nullptr for none.
  Gtk::ToolItem* AddAction(std::string_view Name, TBarItemScope Scope);
  // A copy of the host's submenu of that name appended to the first row; nullptr for none.
  Gtk::ToolItem* AddSubmenu(std::string_view Name, TBarItemScope Scope, TBarSubmenuStyle Style);
  void AddSeparator();
  // Hides the single-element items while several elements are selected.
  void SetMultiSelection(bool Multi);
  // Item and every item after it on the first row move to the second row.
  void MoveToSecondRow(Gtk::ToolItem* Item);
  // The rectangle the bar stands above, in map units: the element's bounds.
  virtual TFloatRect GetAnchorRect(const TMindMapElement& Element) const;

  Gtk::Toolbar& Toolbar() noexcept { return FToolbar; }
  Gtk::Toolbar& BottomTools() noexcept { return FBottomTools; }
  IActionBarHost* Host() const noexcept { return FHost; }
  // The items of the first and the second row that show, in order.
  std::vector<Gtk::ToolItem*> ShownItems() const;

 protected:
  virtual void Populate() = 0;

 private:
  Gtk::Box FBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::Toolbar FToolbar, FBottomTools;
  IActionBarHost* FHost = nullptr;
  std::vector<Gtk::ToolItem*> FSingleItems;
  std::vector<std::unique_ptr<Gtk::Menu>> FMenus;
};

class TNodeActionBar final : public TElementActionBar {
 public:
  using TElementActionBar::TElementActionBar;

 protected:
  void Populate() override;
};

class TImageActionBar final : public TElementActionBar {
 public:
  using TElementActionBar::TElementActionBar;

 protected:
  void Populate() override;
};

class TTextActionBar final : public TElementActionBar {
 public:
  using TElementActionBar::TElementActionBar;

 protected:
  void Populate() override;
};

class TRelationActionBar final : public TElementActionBar {
 public:
  using TElementActionBar::TElementActionBar;
  // A square of 2 units around the middle of the relation's path.
  TFloatRect GetAnchorRect(const TMindMapElement& Element) const override;
  // "Toggle Cross Link Styled as Hierarchy" shows for cross links only.
  void ShowCrossLinkItems(bool IsCrossLink);

 protected:
  void Populate() override;

 private:
  Gtk::ToolItem* FAsHierarchyItem = nullptr;
};

// A new bar of that kind pointing at places of Control.
std::unique_ptr<TElementActionBar> MakeActionBar(TActionBarKind Kind, Gtk::Widget& Control);

}  // namespace iw
