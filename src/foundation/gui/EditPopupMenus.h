// The standard context menus of the program's edits: TDefaultEditPopupMenu with the clipboard
// commands and TDefaultRichEditExPopupMenu, which adds the font styles and the script submenu. A
// menu is made for one target edit (a rich edit or a one-line entry) and acts only on it; its items'
// states are computed anew each time it opens (EditPopupMenuState), and a rich edit asks it first
// about every key. Once InstallEntryEditMenus has run, every entry of the program that has no menu
// of its own gets the plain one in place of the toolkit's.
#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/EditPopupMenuStates.h"
#include "platform/ShortCuts.h"

namespace iw {

class TRichEditEx;
enum class TRichEditStyle : uint8_t;

// What a menu acts on.
class TEditMenuTarget {
 public:
  virtual ~TEditMenuTarget() = default;
  virtual Gtk::Widget& Widget() const = 0;
  // Everything but the clipboard, which the menu asks itself.
  virtual TEditTargetState State() const = 0;
  virtual void Undo() = 0;
  virtual void Cut() = 0;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
  virtual void SelectAll() = 0;
};

class TDefaultEditPopupMenu : public Gtk::Menu {
 public:
  // A menu of the class it is called on for a rich edit target.
  template <class TMenu>
  static std::unique_ptr<TMenu> CreateForRichEdit(TRichEditEx& RichEdit) {
    std::unique_ptr<TMenu> M(new TMenu(RichEdit));
    M->BuildItems();
    return M;
  }
  // A menu of the class it is called on for a one-line entry (of the kind that class serves).
  template <class TMenu, class TEntry>
  static std::unique_ptr<TMenu> CreateForEntry(TEntry& Entry) {
    std::unique_ptr<TMenu> M(new TMenu(Entry));
    M->BuildItems();
    return M;
  }
  ~TDefaultEditPopupMenu() override;

  Gtk::Widget& TargetWidget() const noexcept { return FTarget->Widget(); }
  // The rich edit the menu serves; nullptr for an entry.
  TRichEditEx* RichEdit() const noexcept { return FRichEdit; }
  // Computes the items' states; false when the menu must not open.
  virtual bool Prepare();
  // Prepares and shows the menu at the pointer (Trigger may be null: at the caret's widget).
  void Popup(const GdkEvent* Trigger);
  // Runs the item whose shortcut the key is, when enabled; true when the key was one of them.
  bool RunShortCut(const GdkEventKey& Event);
  virtual void SelectAll();

  Gtk::MenuItem *UndoItem = nullptr, *CutItem = nullptr, *CopyItem = nullptr, *PasteItem = nullptr,
                *SelectAllItem = nullptr;

 protected:
  explicit TDefaultEditPopupMenu(TRichEditEx& Target);
  explicit TDefaultEditPopupMenu(Gtk::Entry& Target);
  virtual TEditPopupMenuKind Kind() const { return TEditPopupMenuKind::epkPlain; }
  virtual void BuildItems();
  TEditPopupMenuState ReadState() const;
  virtual void ApplyState(const TEditPopupMenuState& State);
  Gtk::MenuItem* AddItem(Gtk::MenuShell& Shell, const std::string& Caption, TShortCut Key, std::function<void()> Run);
  void AddSeparator();

 private:
  std::unique_ptr<TEditMenuTarget> FTarget;
  TRichEditEx* FRichEdit = nullptr;
  std::vector<std::pair<TShortCut, Gtk::MenuItem*>> FShortCuts;
};

class TDefaultRichEditExPopupMenu : public TDefaultEditPopupMenu {
 public:
  std::array<Gtk::MenuItem*, 4> StyleItems{};  // bold, italic, underline, strike-through
  Gtk::MenuItem* ScriptItem = nullptr;

 protected:
  friend class TDefaultEditPopupMenu;
  using TDefaultEditPopupMenu::TDefaultEditPopupMenu;
  TEditPopupMenuKind Kind() const override { return TEditPopupMenuKind::epkRich; }
  void BuildItems() override;
  void ApplyState(const TEditPopupMenuState& State) override;
  // What the style items run: the rich edit's own commands, unless the edit's owner keeps the
  // formats itself.
  virtual void ToggleStyle(TRichEditStyle Style);
  virtual void SetScript(uint8_t OffsetKind);

 private:
  Gtk::SeparatorMenuItem* FStyleSeparator = nullptr;
};

// Gives Entry the menu (held until the entry is destroyed), opened by a right click and by the menu
// key in place of the toolkit's own. An entry that has one keeps it.
void AttachEditPopupMenu(Gtk::Entry& Entry, std::unique_ptr<TDefaultEditPopupMenu> Menu);
// The menu AttachEditPopupMenu gave Entry; nullptr for none.
TDefaultEditPopupMenu* EntryEditPopupMenu(Gtk::Entry& Entry);
// From now on every entry gets the plain standard menu as it is realized, unless it has one;
// UninstallEntryEditMenus stops that (the menus given stay).
void InstallEntryEditMenus();
void UninstallEntryEditMenus();

}  // namespace iw
