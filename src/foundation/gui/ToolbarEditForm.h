// Customisable GTK toolbars: the layout store's view of a Gtk::Toolbar (items go by their widget
// names) and the modal "Customize Toolbar" dialog.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/TB2Config.h"
#include "foundation/gui/FormEx.h"
#include "foundation/gui/ListViewsEx.h"

namespace iw {

// A toolbar whose items the user may rearrange. Every item that takes part has a widget name (its
// component name); separators need none.
class TGtkToolbarView : public IToolbarView {
 public:
  // FormName and ToolbarName make the component path the toolbar is known by without signature.
  TGtkToolbarView(Gtk::Toolbar& Toolbar, std::string FormName, std::string ToolbarName);
  Gtk::Toolbar& Toolbar() const noexcept { return FToolbar; }
  std::string ComponentPath() const override;
  std::vector<TToolbarSlot> Slots() const override;
  void ApplyItems(const TToolbarItemList& Items) override;
  // The item of that name; nullptr for none.
  Gtk::ToolItem* FindItem(std::string_view Name) const;

 private:
  Gtk::Toolbar& FToolbar;
  std::string FFormName, FToolbarName;
};

// Marks a toolbar item that opens a menu: the dialog shows it as a group.
void SetToolItemHasSubItems(Gtk::ToolItem& Item);

class TToolbarEditForm : public TFormEx {
 public:
  explicit TToolbarEditForm(TGtkToolbarView& Toolbar);
  ~TToolbarEditForm() override;

  Gtk::Label AvailableLabel, SelectedLabel;
  // Items may be dragged between the lists and within the right one; a list scrolls while an item
  // is dragged near its top or bottom edge.
  TAutoScrollListView AvailableList, SelectedList;
  Gtk::Button AddBtn, RemoveBtn, MoveUpBtn, MoveDownBtn;
  Gtk::Button OKButton, CancelButton, ResetBtn, DefaultBtn;

  // The list rules behind the two lists.
  const TToolbarEditLists& Lists() const noexcept { return FLists; }
  // Fills the lists from the toolbar as it is (the Reset button).
  void ResetLists();
  // The designed layout on the right (the Default button); raises the general error for a toolbar
  // that was never initialised.
  void DefaultLists();

 private:
  void Refill(int SelectAvailable, int SelectCurrent);
  void Fill(TListViewEx& View, const std::vector<TToolbarEditEntry>& Entries, int Select);
  void UpdateButtons();
  void SetUpList(TListViewEx& View);
  void SetUpDragging();
  static int Selected(Gtk::TreeView& View);
  void Confirm();

  TGtkToolbarView& FToolbar;
  TToolbarEditLists FLists;
  Gtk::ScrolledWindow FAvailableScroll, FSelectedScroll;
  Gtk::Box FLeft{Gtk::ORIENTATION_VERTICAL}, FRight{Gtk::ORIENTATION_VERTICAL};
  Gtk::ButtonBox FMiddleButtons{Gtk::ORIENTATION_VERTICAL}, FRightButtons{Gtk::ORIENTATION_VERTICAL};
  int FUpdating = 0;
};

// Shows the dialog for the toolbar; true when the user confirmed with OK (the new layout is then
// applied and kept in the store).
bool CustomizeToolbar(TGtkToolbarView& Toolbar);

// Fills Popup as the right-click menu of a customisable toolbar with "Customize..." alone (runs
// OnCustomize; the dialog belongs after the menu has closed), and opens it on a right click on Toolbar.
void BuildCustomizePopup(Gtk::Menu& Popup, Gtk::Toolbar& Toolbar, std::function<void()> OnCustomize);

// Fills Popup as the right-click menu of a customisable toolbar: "Customize..." (runs OnCustomize;
// the dialog belongs after the menu has closed) and "Use Large Images" (switches the program's large
// images), and opens it on a right click on Toolbar. Answers the large-images item, which the window
// sets to the option whenever it changes.
Gtk::CheckMenuItem& BuildToolbarPopup(Gtk::Menu& Popup, Gtk::Toolbar& Toolbar, std::function<void()> OnCustomize);

}  // namespace iw
