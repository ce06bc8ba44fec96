/*
 * Shows the rows of a key binding core in a two-column list and lets the user change the shortcut
 * of the focused row. Shortcuts, order, focus and duplicate marks live in FCore; the list holds a
 * copy, which Rebuild makes anew and UpdateRows refreshes in place. A new key comes from the hot
 * key edit, from a key press on the list or from the special keys menu, and all three end in
 * HotKeyEditChange. Cursor moves go the other way, through ListViewChange into the core and back
 * to the edit.
 */
#include "shell/gui/HVKeyBindingsFrm.h"

#include <glibmm/markup.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "foundation/KeyBindings.h"
#include "foundation/Localization.h"
#include "platform/Screen.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

// Core is kept by reference, so it must outlive the frame. The list stays empty here;
// LoadShortCuts, SetSorted or Rebuild fills it.
THVKeyBindingsFrame::THVKeyBindingsFrame(TKeyBindingsCore& Core, TComponent* AOwner)
    : TFormEx("THVKeyBindingsFrame", AOwner), FCore(Core) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  set_spacing(ScaleToScreen(4));
  ListView.SetReadOnly(true);
  ListView.set_enable_search(true);
  ListView.set_search_column(0);

  // The command column carries the duplicate mark; marked rows are painted red.
  Gtk::TreeViewColumn& Command = ListView.AddColumn("");
  ListView.ShowItemImages();
  Command.set_expand(true);
  Command.set_fixed_width(ScaleToScreen(160));
  Gtk::TreeViewColumn& ShortCutColumn = ListView.AddColumn("");
  ShortCutColumn.set_fixed_width(ScaleToScreen(100));
  // Runs for a cell each time it is drawn. One renderer serves all rows of its column, so the
  // background flag and the icon are set for unmarked rows too; otherwise the red of one row would
  // carry over to the next.
  auto Paint = [this](Gtk::CellRenderer* Cell, const Gtk::TreeModel::iterator& It) {
    const bool Marked = ListView.Data(ListView.Store()->get_path(It).front()) != 0;
    Cell->property_cell_background_set() = Marked;
    if (Marked) Cell->property_cell_background() = "#ff0000";
    if (auto* Picture = dynamic_cast<Gtk::CellRendererPixbuf*>(Cell))
      Picture->property_icon_name() = Marked ? "dialog-warning" : "";
  };
  // Takes the renderers the columns have at this point; one packed into a column later would not
  // get the marking.
  for (Gtk::TreeViewColumn* Column : {&Command, &ShortCutColumn})
    for (Gtk::CellRenderer* Cell : Column->get_cells()) Column->set_cell_data_func(*Cell, Paint);

  // The false connects the handler ahead of the tree view's own, so a key can be claimed before
  // type-ahead search or row activation sees it.
  ListView.signal_key_press_event().connect([this](GdkEventKey* Event) { return ListViewKeyDown(Event); }, false);
  ListView.signal_cursor_changed().connect([this] { ListViewChange(); });
  FScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  FScroller.set_shadow_type(Gtk::SHADOW_IN);
  FScroller.set_size_request(ScaleToScreen(341), ScaleToScreen(260));
  FScroller.add(ListView);
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);

  HotKeyEdit.OnChange = [this](THotKeyEx&) { HotKeyEditChange(); };
  HotKeyEdit.set_hexpand(true);
  EditLabel.set_mnemonic_widget(HotKeyEdit);
  auto* Arrow = Gtk::make_managed<Gtk::Image>();
  Arrow->set_from_icon_name("pan-down-symbolic", Gtk::ICON_SIZE_BUTTON);
  SpecialKeysBtn.set_image(*Arrow);
  SpecialKeysBtn.set_relief(Gtk::RELIEF_NONE);
  SpecialKeysBtn.signal_clicked().connect([this] {
    SpecialKeysPopup.popup_at_widget(&SpecialKeysBtn, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  });
  VKEnterItem.signal_activate().connect([this] { SetSpecialKey(vkReturn); });
  VKTabItem.signal_activate().connect([this] { SetSpecialKey(vkTab); });
  SpecialKeysPopup.append(VKEnterItem);
  SpecialKeysPopup.append(VKTabItem);
  SpecialKeysPopup.show_all();
  DuplicatesLbl.set_markup("");
  DuplicatesLbl.set_xalign(1);
  FEditRow.set_spacing(ScaleToScreen(4));
  FEditRow.pack_start(EditLabel, Gtk::PACK_SHRINK);
  FEditRow.pack_start(HotKeyEdit, Gtk::PACK_EXPAND_WIDGET);
  FEditRow.pack_start(SpecialKeysBtn, Gtk::PACK_SHRINK);
  FEditRow.pack_start(DuplicatesLbl, Gtk::PACK_SHRINK);
  DuplicatesLbl.set_margin_start(ScaleToScreen(12));
  pack_start(FEditRow, Gtk::PACK_SHRINK);
  SortedBox.signal_toggled().connect([this] { SetSorted(SortedBox.get_active()); });
  pack_start(SortedBox, Gtk::PACK_SHRINK);

  // Comes after both AddColumn calls, because it sets the titles of columns 0 and 1.
  TranslateTexts();
  show_all_children();
}

THVKeyBindingsFrame::~THVKeyBindingsFrame() = default;

void THVKeyBindingsFrame::TranslateTexts() {
  SortedBox.set_label(Translate("keybindings_sort_on_command_name", "Sort on command name"));
  ListView.get_column(0)->set_title(Translate("keybindings_command_colum_name", "Command"));
  ListView.get_column(1)->set_title(Translate("keybindings_shortcut_colum_name", "Shortcut"));
  EditLabel.set_text(Translate("keybindings_edit_shortcut_title", "Edit Shortcut"));
  // Bold and red; greyed while there are no duplicates.
  DuplicatesLbl.set_markup("<span foreground=\"#ff0000\" weight=\"bold\">" +
                           Glib::Markup::escape_text(Translate("keybindings_duplicates_hint_condensed", "Duplicates")) +
                           "</span>");
  VKEnterItem.set_label(Translate("keybindings_enter_key_name", "Enter"));
  VKTabItem.set_label(Translate("keybindings_tab_key_name", "Tab"));
  // The tooltip is markup, so the translations are escaped: a "&" or "<" in one would otherwise
  // break the parsing.
  SpecialKeysBtn.set_tooltip_markup(
      "<b>" + Glib::Markup::escape_text(Translate("keybindings_special_keys_title", "Special Keys")) + "</b>\n" +
      Glib::Markup::escape_text(Translate("keybindings_special_keys_hint", "Assign special keys Enter or Tab")));
}

void THVKeyBindingsFrame::LoadShortCuts(const std::vector<TActionListData::TItem>& Items) {
  FCore.LoadShortCuts(Items);
  Rebuild();
}

// Setting the check box emits toggled, which calls this method again with the same value. That
// inner call does the sorting, and the outer one then stops at the next test. A click on the box
// arrives with the box already set and goes straight on.
void THVKeyBindingsFrame::SetSorted(bool Value) {
  if (SortedBox.get_active() != Value) SortedBox.set_active(Value);  // comes back here
  // An empty list is rebuilt even when the order is unchanged, so the first call also fills it.
  if (FCore.Sorted() == Value && ListView.ItemCount() > 0) return;
  FCore.SetSorted(Value);
  Rebuild();
}

// FRebuilding makes ListViewChange ignore the cursor moves caused by clearing and refilling, which
// could otherwise overwrite the core's focused row.
void THVKeyBindingsFrame::Rebuild() {
  FRebuilding = true;
  ListView.Clear();
  for (size_t I = 0; I < FCore.Rows().size(); ++I) ListView.AddItem("");
  UpdateRows();
  if (FCore.FocusedRow() >= 0) {
    Gtk::TreeModel::Path Path;
    Path.push_back(FCore.FocusedRow());
    ListView.set_cursor(Path);
    ListView.scroll_to_row(Path);
  }
  FRebuilding = false;
  // ListViewChange was held off during the rebuild, so the edit is brought in line with the
  // focused row here.
  HotKeyEdit.SetHotKey(FCore.FocusedShortCut());
}

// Rewrites all rows, not just the edited one: a new shortcut can make or end a duplicate in
// another row. The smaller of the two counts is the limit, so with 5 shown rows and 3 in the core
// only rows 0 to 2 are touched.
void THVKeyBindingsFrame::UpdateRows() {
  const int Count = std::min(ListView.ItemCount(), static_cast<int>(FCore.Rows().size()));
  for (int I = 0; I < Count; ++I) {
    const TKeyBindingRow& Row = FCore.Rows()[static_cast<size_t>(I)];
    ListView.SetCaption(I, Row.Caption);
    ListView.SetSubItem(I, 0, ShortCutToShownText(Row.ShortCut));
    ListView.SetData(I, Row.Duplicate ? 1 : 0);
  }
  DuplicatesLbl.set_sensitive(FCore.HasDuplicates());
}

int THVKeyBindingsFrame::RowCount() const {
  return ListView.ItemCount();
}

std::string THVKeyBindingsFrame::RowCaption(int Row) const {
  return ListView.Caption(Row);
}

std::string THVKeyBindingsFrame::RowShortCut(int Row) const {
  return ListView.SubItem(Row, 0);
}

bool THVKeyBindingsFrame::RowMarked(int Row) const {
  return ListView.Data(Row) != 0;
}

// Moving the cursor emits the list's cursor signal, and through it ListViewChange passes the row
// on to the core.
void THVKeyBindingsFrame::FocusRow(int Row) {
  Gtk::TreeModel::Path Path;
  Path.push_back(Row);
  ListView.set_cursor(Path);
}

void THVKeyBindingsFrame::ListViewChange() {
  if (FRebuilding) return;
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  ListView.get_cursor(Path, Column);
  // An empty path means that no row has the cursor, which the core is told as -1.
  FCore.SetFocusedRow(Path.empty() ? -1 : Path[0]);
  HotKeyEdit.SetHotKey(FCore.FocusedShortCut());
}

void THVKeyBindingsFrame::HotKeyEditChange() {
  FCore.SetFocusedShortCut(HotKeyEdit.HotKey());
  UpdateRows();
}

// True ends the handling of the key; false lets the list have it. An event can yield several
// shortcuts, and the first one decides.
bool THVKeyBindingsFrame::ListViewKeyDown(GdkEventKey* Event) {
  const std::vector<TShortCut> Keys = ShortCutsOfKeyEvent(*Event);
  if (Keys.empty()) return false;
  if (TKeyBindingsCore::KeyAssignsItself(Keys.front())) {
    HotKeyEdit.SetHotKey(Keys.front());
    HotKeyEditChange();
    return true;
  }
  // The list would take Enter to activate its row; in a dialog it presses the default button.
  // Tab and Escape need nothing: the list leaves them to the window.
  if (ShortCutKey(Keys.front()) == vkReturn && (Keys.front() & (scCtrl | scAlt)) == 0)
    if (auto* Window = dynamic_cast<Gtk::Window*>(ListView.get_toplevel())) return Window->activate_default();
  return false;
}

// Does what typing the key into the edit would do, for the two keys offered in the menu.
void THVKeyBindingsFrame::SetSpecialKey(TShortCut Key) {
  HotKeyEdit.SetHotKey(Key);
  HotKeyEditChange();
}

}  // namespace iw
