// The action bars.
#include "editor/gui/ActionBars.h"

#include <gtkmm/image.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/separatortoolitem.h>

#include <algorithm>

#include "editor/IWMindMapEditor.h"
#include "model/document/IWMindMaps.h"
#include "platform/Actions.h"
#include "platform/ImageLists.h"
#include "platform/Pictures.h"
#include "platform/Screen.h"
#include "platform/gui/ActionWidgets.h"

namespace iw {

namespace {

// Builds the floating toolbars for a selected element and fills them with buttons bound to the
// host form's actions. MakeActionBar gives an empty bar of the wanted kind; Attach then finds the
// host among the control's ancestors and calls that kind's Populate, which appends items by name.
// A name the host does not know adds no item, so a bar can be shorter than its list. Items
// registered for a single element are remembered, and SetMultiSelection hides or shows them
// together.
bool HasIcon(const TAction& Action) {
  const TImageList* Images = Action.ActionList().Images();
  const int Index = Action.ImageIndex();
  if (!Images || Index < 0 || Index >= Images->Count()) return false;
  const TRasterImage& Icon = Images->Get(Index);
  // One pixel with a non-zero top byte is enough. A picture in which that byte is zero throughout
  // counts as no icon, and the item shows its caption.
  for (int Y = 0; Y < Icon.Height(); ++Y)
    for (int X = 0; X < Icon.Width(); ++X)
      if (Icon.ScanLine(Y)[X] >> 24) return true;
  return false;
}

// An item whose action has no icon to show shows its caption.
void ShowCaptionWithoutIcon(Gtk::ToolItem& Item, const TAction& Action) {
  // In the horizontal style the constructor sets, GTK shows the text only of items marked
  // important.
  Item.set_is_important(!HasIcon(Action));
}

// A button that opens a menu shows a drop-down arrow right of its picture.
void AddDropDownMark(Gtk::ToolButton& Button) {
  Gtk::Widget* Icon = Button.get_icon_widget();
  if (!Icon) return;
  auto* Box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(1));
  auto* Arrow = Gtk::make_managed<Gtk::Image>();
  Arrow->set_from_icon_name("pan-down-symbolic", Gtk::ICON_SIZE_BUTTON);
  // As large as the arrow of the buttons that split into a command and a menu.
  Arrow->set_pixel_size(ScaleToScreen(16));
  Arrow->set_name("DropDownMark");
  // The picture changes places and stays bound to the action.
  Icon->reference();
  // The button lets go of its old picture here, which could destroy it without the extra
  // reference. The picture must also leave its old parent before the box can take it, as a widget
  // has only one.
  Button.set_icon_widget(*Box);
  if (Gtk::Container* Old = Icon->get_parent()) Old->remove(*Icon);
  Box->pack_start(*Icon, Gtk::PACK_SHRINK);
  Box->pack_start(*Arrow, Gtk::PACK_SHRINK);
  // The box holds its own reference by now.
  Icon->unreference();
  Box->show_all();
}

}  // namespace

TElementActionBar::TElementActionBar(Gtk::Widget& Control) {
  // Made without a place first, so that this object holds a reference of its own beside the
  // window's.
  set_relative_to(Control);
  set_position(Gtk::POS_TOP);
  // A modal popover takes the input and closes on a click outside it.
  set_modal(true);
  // Shown and gone at once, as a toolbar is.
  set_transitions_enabled(false);
  for (Gtk::Toolbar* T : {&FToolbar, &FBottomTools}) {
    T->set_toolbar_style(Gtk::TOOLBAR_BOTH_HORIZ);
    // Without the overflow arrow the toolbar asks for room for all its items and does not move
    // some into a menu.
    T->set_show_arrow(false);
    FBox.pack_start(*T, Gtk::PACK_SHRINK);
  }
  FBox.show_all();
  // The second row waits for its first item.
  FBottomTools.set_no_show_all(true);
  FBottomTools.hide();
  add(FBox);
  // Esc closes the bar and goes no further.
  signal_key_press_event().connect(
      [this](GdkEventKey* Event) {
        // The mask ignores lock keys, so Esc works with Caps Lock on, while Shift+Esc or Ctrl+Esc
        // passes through.
        if (Event->keyval != GDK_KEY_Escape || (Event->state & gtk_accelerator_get_default_mod_mask()) != 0)
          return false;
        popdown();
        return true;
      },
      false);
}

TElementActionBar::~TElementActionBar() {
  hide();
  // Leaves the window it stands in before it goes.
  gtk_popover_set_relative_to(gobj(), nullptr);
}

void TElementActionBar::Attach(Gtk::Widget& Control) {
  for (Gtk::Toolbar* T : {&FToolbar, &FBottomTools})
    for (Gtk::Widget* Child : T->get_children()) T->remove(*Child);
  // These pointers do not own their items, which may be gone once removed from the toolbars, so
  // they must not outlive the emptying. The menus go after the buttons that open them.
  FSingleItems.clear();
  FMenus.clear();
  FHost = nullptr;
  // Starts at the parent, so Control itself is not considered, and stops at the nearest ancestor
  // that is a host.
  for (Gtk::Widget* W = Control.get_parent(); W && !FHost; W = W->get_parent())
    FHost = dynamic_cast<IActionBarHost*>(W);
  if (!FHost) return;
  Populate();
  FToolbar.show_all();
}

Gtk::ToolItem* TElementActionBar::AddAction(std::string_view Name, TBarItemScope Scope) {
  TAction* Action = FHost ? FHost->FindBarAction(Name) : nullptr;
  if (!Action) return nullptr;
  Gtk::ToolButton* Item = MakeActionToolButton(*Action);
  ShowCaptionWithoutIcon(*Item, *Action);
  Item->set_name(std::string(Name));
  FToolbar.append(*Item);
  // Only these items react to SetMultiSelection; the others stay as they are.
  if (Scope == TBarItemScope::bisSingleElement) FSingleItems.push_back(Item);
  return Item;
}

Gtk::ToolItem* TElementActionBar::AddSubmenu(std::string_view Name, TBarItemScope Scope, TBarSubmenuStyle Style) {
  if (!FHost) return nullptr;
  IActionBarHost::TSubmenu Sub = FHost->MakeBarSubmenu(Name);
  if (!Sub.Action || !Sub.Menu) return nullptr;
  // Taken before the move, which leaves Sub.Menu null; the menu object itself stays where it is.
  Gtk::Menu& Menu = *Sub.Menu;
  // The bar owns the menu, because the buttons and the click handler below only refer to it. It
  // must live until Attach empties the bar or the bar is destroyed.
  FMenus.push_back(std::move(Sub.Menu));
  Gtk::ToolItem* Item = nullptr;
  if (Style == TBarSubmenuStyle::bssCombo) {
    // The button part keeps running the submenu's action, and only the arrow beside it opens the
    // menu.
    Gtk::MenuToolButton* Button = MakeActionMenuToolButton(*Sub.Action);
    Button->set_menu(Menu);
    Item = Button;
  } else {
    Gtk::ToolButton* Button = MakeActionToolButton(*Sub.Action);
    AddDropDownMark(*Button);
    Menu.attach_to_widget(*Button);
    // The button opens the menu; the action it shows only carries it.
    Button->signal_clicked().connect(
        [Button, &Menu] { Menu.popup_at_widget(Button, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr); });
    Item = Button;
  }
  ShowCaptionWithoutIcon(*Item, *Sub.Action);
  Item->set_name(std::string(Name));
  FToolbar.append(*Item);
  if (Scope == TBarItemScope::bisSingleElement) FSingleItems.push_back(Item);
  return Item;
}

void TElementActionBar::AddSeparator() {
  // Separators are not registered as single-element items, so they stay during a multiple
  // selection.
  FToolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
}

void TElementActionBar::SetMultiSelection(bool Multi) {
  for (Gtk::ToolItem* Item : FSingleItems) Item->set_visible(!Multi);
}

void TElementActionBar::MoveToSecondRow(Gtk::ToolItem* Item) {
  // A null Item is normal: it is what AddSubmenu returns when the host lacks the submenu, and the
  // bar then keeps one row.
  if (!Item || Item->get_parent() != &FToolbar) return;
  const int From = FToolbar.get_item_index(*Item);
  // Collected first, because each removal shifts the indexes of the items behind it. With 12 items
  // and From 6, items 6 to 11 move and keep their order.
  std::vector<Gtk::ToolItem*> Moved;
  for (int I = From; I < FToolbar.get_n_items(); ++I) Moved.push_back(FToolbar.get_nth_item(I));
  for (Gtk::ToolItem* M : Moved) {
    // Kept alive while it changes rows.
    M->reference();
    FToolbar.remove(*M);
    FBottomTools.append(*M);
    M->unreference();
  }
  // Lifts the block set in the constructor, which had kept the empty row from showing.
  FBottomTools.set_no_show_all(false);
  FBottomTools.show();
}

TFloatRect TElementActionBar::GetAnchorRect(const TMindMapElement& Element) const {
  return Element.Bounds();
}

std::vector<Gtk::ToolItem*> TElementActionBar::ShownItems() const {
  std::vector<Gtk::ToolItem*> Items;
  for (const Gtk::Toolbar* T : {&FToolbar, &FBottomTools}) {
    // A hidden row is skipped whole, even if its items are marked visible themselves.
    if (!T->get_visible()) continue;
    for (int I = 0; I < T->get_n_items(); ++I)
      if (Gtk::ToolItem* Item = const_cast<Gtk::Toolbar*>(T)->get_nth_item(I); Item->get_visible())
        Items.push_back(Item);
  }
  return Items;
}

void TNodeActionBar::Populate() {
  using enum TBarItemScope;
  using enum TBarSubmenuStyle;
  AddAction("CopyAction", bisAnySelection);
  AddAction("CutAction", bisAnySelection);
  AddAction("PasteAction", bisSingleElement);
  AddSeparator();
  AddSubmenu("ImageBtn", bisSingleElement, bssArrow);
  AddSubmenu("AddLabelRootItem", bisSingleElement, bssCombo);
  Gtk::ToolItem* Link = AddSubmenu("LinkBtn", bisSingleElement, bssArrow);
  AddSubmenu("CheckboxBtn", bisAnySelection, bssArrow);
  AddAction("SetDateAction", bisAnySelection);
  AddSubmenu("HullBtn", bisAnySelection, bssCombo);
  AddAction("LayoutRootAction", bisAnySelection);
  AddAction("AddCrossLinkAction", bisSingleElement);
  // Has to come last, since it moves only what is already on the first row. Copy to
  // AddLabelRootItem stay above, and LinkBtn with everything after it goes below.
  MoveToSecondRow(Link);
}

void TImageActionBar::Populate() {
  using enum TBarItemScope;
  AddAction("CopyAction", bisAnySelection);
  AddAction("CutAction", bisAnySelection);
  AddSeparator();
  AddAction("OrderBackwardAction", bisSingleElement);
  AddAction("OrderForwardAction", bisSingleElement);
  AddAction("EmbedImageAction", bisSingleElement);
  // With several pictures selected, this stays beside copy and cut, while the ordering, embedding
  // and editing items are hidden.
  AddAction("LockPositionAction", bisAnySelection);
  AddAction("EditImageAction", bisSingleElement);
}

void TTextActionBar::Populate() {
  using enum TBarItemScope;
  AddAction("CopyAction", bisAnySelection);
  AddAction("CutAction", bisAnySelection);
  AddSeparator();
  // Ordering applies to one text at a time, so a multiple selection leaves just copy and cut.
  AddAction("OrderBackwardAction", bisSingleElement);
  AddAction("OrderForwardAction", bisSingleElement);
}

void TRelationActionBar::Populate() {
  using enum TBarItemScope;
  AddAction("AddLabelAction", bisAnySelection);
  AddAction("ClearCustomPathAction", bisAnySelection);
  // Kept for ShowCrossLinkItems, and null when the host has no such action, hence the check there.
  FAsHierarchyItem = AddAction("ToggleCrossLinkStyledAsHierarchyAction", bisAnySelection);
}

TFloatRect TRelationActionBar::GetAnchorRect(const TMindMapElement& Element) const {
  const TFloatPoint P = Element.Position();
  // A position of (50, 30) gives the square from (49, 29) to (51, 31), so the bar points at the
  // path and not at the relation's whole bounds.
  return {P.X - 1, P.Y - 1, 2, 2};
}

void TRelationActionBar::ShowCrossLinkItems(bool IsCrossLink) {
  if (FAsHierarchyItem) FAsHierarchyItem->set_visible(IsCrossLink);
}

std::unique_ptr<TElementActionBar> MakeActionBar(TActionBarKind Kind, Gtk::Widget& Control) {
  switch (Kind) {
    case TActionBarKind::abkTopic:
      return std::make_unique<TNodeActionBar>(Control);
    case TActionBarKind::abkImage:
      return std::make_unique<TImageActionBar>(Control);
    case TActionBarKind::abkText:
      return std::make_unique<TTextActionBar>(Control);
    case TActionBarKind::abkRelation:
      return std::make_unique<TRelationActionBar>(Control);
  }
  // Reached only by a value outside the four kinds, so callers get nullptr for it.
  return nullptr;
}

}  // namespace iw
