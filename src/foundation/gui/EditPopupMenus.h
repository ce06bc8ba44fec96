// The standard context menus of the program's edits: TDefaultEditPopupMenu with the clipboard
// commands and TDefaultRichEditExPopupMenu, which adds the font styles and the script submenu. A
// menu is made for one target edit and acts only on it; its items' states are computed anew each
// time it opens (EditPopupMenuState), and the target asks it first about every key.
#pragma once

#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <array>
#include <functional>

#include <memory>
#include <vector>

#include "foundation/EditPopupMenuStates.h"
#include "platform/ShortCuts.h"

namespace iw {

class TRichEditEx;

class TDefaultEditPopupMenu : public Gtk::Menu {
 public:
  // A menu of the class it is called on for a rich edit target.
  template <class TMenu>
  static std::unique_ptr<TMenu> CreateForRichEdit(TRichEditEx& RichEdit) {
    std::unique_ptr<TMenu> M(new TMenu(RichEdit));
    M->BuildItems();
    return M;
  }
  ~TDefaultEditPopupMenu() override;

  TRichEditEx& Target() const noexcept { return FTarget; }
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
  virtual TEditPopupMenuKind Kind() const { return TEditPopupMenuKind::epkPlain; }
  virtual void BuildItems();
  TEditPopupMenuState ReadState() const;
  virtual void ApplyState(const TEditPopupMenuState& State);
  Gtk::MenuItem* AddItem(Gtk::MenuShell& Shell, const std::string& Caption, TShortCut Key, std::function<void()> Run);
  void AddSeparator();

 private:
  TRichEditEx& FTarget;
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

 private:
  Gtk::SeparatorMenuItem* FStyleSeparator = nullptr;
};

}  // namespace iw
