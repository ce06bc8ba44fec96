// The key binding frame: the commands of one action list with their shortcuts,
// an edit that takes a key combination for the focused command, a button for
// the keys a hot key edit cannot take (Enter, Tab), the duplicates mark and the
// sorting switch. Keys pressed on the list assign themselves to the focused
// command.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <vector>

#include "foundation/gui/FormEx.h"
#include "foundation/gui/ListViewsEx.h"
#include "shell/ShortcutPages.h"

namespace iw {

class THVKeyBindingsFrame : public TFormEx {
 public:
  // Core: the list's rules, kept by the owner.
  THVKeyBindingsFrame(TKeyBindingsCore& Core, TComponent* AOwner = nullptr);
  ~THVKeyBindingsFrame() override;

  TKeyBindingsCore& Core() const noexcept { return FCore; }
  void LoadShortCuts(const std::vector<TActionListData::TItem>& Items);
  void StoreShortCuts(std::vector<TActionListData::TItem>& Items) const { FCore.StoreShortCuts(Items); }
  bool Sorted() const noexcept { return FCore.Sorted(); }
  void SetSorted(bool Value);
  // Shows the core's rows again (after the core loaded another list).
  void Rebuild();

  // The shown rows: caption, shortcut text and whether the row is marked as a
  // duplicate.
  int RowCount() const;
  std::string RowCaption(int Row) const;
  std::string RowShortCut(int Row) const;
  bool RowMarked(int Row) const;
  // Focuses and selects the row (as a click would).
  void FocusRow(int Row);

  // Each row's data is whether its shortcut is a duplicate.
  TListViewEx ListView{1};
  Gtk::Label EditLabel;
  THotKeyEx HotKeyEdit;
  Gtk::Button SpecialKeysBtn;
  Gtk::Menu SpecialKeysPopup;
  Gtk::MenuItem VKEnterItem, VKTabItem;
  Gtk::Label DuplicatesLbl;
  Gtk::CheckButton SortedBox;

  void HotKeyEditChange();

 private:
  void TranslateTexts();
  void UpdateRows();
  bool ListViewKeyDown(GdkEventKey* Event);
  void ListViewChange();
  void SetSpecialKey(TShortCut Key);

  TKeyBindingsCore& FCore;
  Gtk::ScrolledWindow FScroller;
  Gtk::Box FEditRow{Gtk::ORIENTATION_HORIZONTAL};
  bool FRebuilding = false;
};

}  // namespace iw
