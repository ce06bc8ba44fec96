// The style sheet gallery: the inspector's "Style Sheet" page. Every registered sheet, built-in and
// the user's own, shows as a thumbnail of a sample map with its name, in the user's order, in a
// grid that fills the panel's width. Focusing a thumbnail (click or arrow keys) hands its sheet to
// the owner, which applies it to the map. The toolbar edits a sheet in the style sheet editor,
// deletes the user's own sheets, switches a
// drag-and-drop rearrange mode and opens the options (thumbnail size, dark styles, classic styles).
// Thumbnails missing from the cache are drawn when the program is idle, one at a time, so the
// window never waits for the gallery.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menu.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/radiomenuitem.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toggletoolbutton.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/gui/IconGridViews.h"

namespace iw {

class TImageListIcon;
class TImageSizeObserver;
class TStyleManagerObserver;
class TStylePreviewCacheObserver;
class TStyleSheet;

class TStyleSelectorPanel : public Gtk::Box {
 public:
  TStyleSelectorPanel();
  ~TStyleSelectorPanel() override;

  // The user focused a thumbnail while the rearrange mode is off.
  std::function<void(TStyleSheet& Sheet)> OnSelectStyleSheet;
  // Focuses the sheet's thumbnail without telling the owner; nullptr or an unknown sheet clears
  // the focus.
  void SelectStyleSheet(TStyleSheet* Sheet);
  TStyleSheet* FocusedStyleSheet() const;
  // Keeps the size, colour mode and classic-styles choices for the next run.
  void SaveState();

  void SetRearrangeMode(bool Value);
  bool RearrangeMode() const noexcept { return FRearrange; }
  // Opens the style sheet editor with a copy of the focused sheet; a built-in sheet becomes a new
  // sheet of the user's when it is saved.
  void EditFocusedSheet();
  // Asks before deleting the focused sheet when it is the user's own.
  void DeleteFocusedSheet();

  TIconGridView& Grid() noexcept { return FGrid; }
  Gtk::ToolButton& EditButton() noexcept { return *FEditBtn; }
  Gtk::ToolButton& DeleteButton() noexcept { return *FDeleteBtn; }
  Gtk::ToggleToolButton& RearrangeButton() noexcept { return *FRearrangeBtn; }
  Gtk::Menu& OptionsMenu() noexcept { return FOptionsMenu; }
  // Thumbnails waiting to be drawn.
  bool ThumbnailsPending() const noexcept { return FIdleQueued; }

 private:
  void BuildToolbar();
  void BuildOptionsMenu();
  void RebuildGrid();
  void KeepFocusInView();
  void PreviewSizeChanged();
  void OptionsChanged();
  void UpdateToolImages();
  void UpdateActions();
  void PaintCell(const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell);
  void CellFocused(int Index);
  void QueueThumbnails();
  bool DrawNextThumbnail();
  TStyleSheet* SheetAt(int Index) const;
  int ThumbWidth() const;
  int ThumbHeight() const;

  Gtk::Toolbar FToolbar;
  Gtk::ToolButton* FEditBtn = nullptr;
  Gtk::ToolButton* FDeleteBtn = nullptr;
  Gtk::ToggleToolButton* FRearrangeBtn = nullptr;
  Gtk::MenuToolButton* FOptionsBtn = nullptr;
  std::vector<std::pair<TImageListIcon*, int>> FToolIcons;
  Gtk::Menu FOptionsMenu;
  Gtk::Menu FSizeMenu, FAppearanceMenu;
  std::vector<Gtk::RadioMenuItem*> FSizeItems, FAppearanceItems;
  Gtk::CheckMenuItem* FClassicItem = nullptr;
  Gtk::ScrolledWindow FScroll;
  TIconGridView FGrid;
  std::unique_ptr<TStylePreviewCacheObserver> FCacheObserver;
  std::unique_ptr<TStyleManagerObserver> FManagerObserver;
  std::unique_ptr<TImageSizeObserver> FImageObserver;
  sigc::connection FIdle;
  bool FIdleQueued = false;
  // Sheets whose thumbnail could not be drawn; tried again when they change.
  std::vector<const TStyleSheet*> FFailed;
  bool FRearrange = false;
  int FMovingFocus = 0;
  int FGuard = 0;
  int FLastWidth = -1;
};

}  // namespace iw
