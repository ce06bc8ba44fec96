// The presets browser: a small tool window listing the style presets of the selected element's kind
// with their pictures. A click applies a preset and closes it; in its edit mode the user adds,
// edits, deletes and reorders the presets instead. It closes when it loses activation (but not to
// its own preset dialogs), on Escape and after applying, and gives the keyboard back to the editor.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toggletoolbutton.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/gui/FormEx.h"
#include "foundation/gui/ListViewsEx.h"
#include "platform/gui/GtkForms.h"

namespace iw {

class TActionList;
class TAction;
class TElementStyle;
class TImageSizeObserver;
class TMindMapElement;
class TStylePreset;
class TStylePresets;

// The preset dialog of the preset's kind; true on OK.
bool ExecutePresetDialog(TStylePreset& Preset, Gtk::Window* Owner = nullptr);

class TPresetsForm : public TFormEx {
 public:
  using TApplyEvent = std::function<void(const TStylePreset& Preset)>;

  // Opens the browser for Element (nothing listed without one) without waiting; EditorControl gets
  // the keyboard back when the browser closes. A browser already open closes first.
  static void ShowPresets(Gtk::Widget* EditorControl, const TMindMapElement* Element, TApplyEvent OnApply);
  // The browser on screen; nullptr when none shows.
  static TPresetsForm* Current() noexcept;

  ~TPresetsForm() override;

  TStylePresets* Presets() const noexcept { return FPresets; }
  Gtk::Widget* EditorControl() const noexcept { return FEditorControl.Get(); }
  bool EditMode() const noexcept { return FEditMode; }
  void SetEditMode(bool Value);
  // The focused item's index; -1 for none.
  int FocusedIndex() const;
  void FocusItem(int Index);
  // Applies the preset shown at Index (in use mode) and closes.
  void ItemClicked(int Index);
  // Closes the browser (it is freed at the next idle moment).
  void CloseBrowser();

  TAction& AddAction() const;
  TAction& EditAction() const;
  TAction& DeleteAction() const;
  TAction& MoveUpAction() const;
  TAction& MoveDownAction() const;

  Gtk::ToggleToolButton EditModeItem;
  // Each item's data is the index of its preset; an empty list says that there are none.
  TAutoScrollListView Listview;

 private:
  TPresetsForm(TStylePresets* Presets, std::unique_ptr<TElementStyle> CurrentStyle, TApplyEvent OnApply);
  static void FreeClosed();
  void CreateActions();
  void UpdateToolImages();
  void UpdateActionStates(TAction& Action);
  // Paints the pictures again and fills the list.
  void RebuildPictures();
  // The list's rows from the presets, painting pictures that are missing.
  void Refill();
  void PaintPicture(TStylePreset& Preset);
  // Runs the preset dialog; the browser stays open while it shows.
  bool RunDialog(TStylePreset& Preset);
  void AddPreset();
  void EditPreset();
  void DeletePreset();
  void MovePreset(int Delta);
  void MoveTo(int From, int To);
  void ActiveChanged();
  void ReturnFocus();
  bool ButtonReleased(GdkEventButton* Event);
  void RowsReordered();

  Gtk::Toolbar FToolbar;
  Gtk::ScrolledWindow FScroller;
  std::unique_ptr<TActionList> FActions;
  std::unique_ptr<TImageSizeObserver> FImageObserver;
  // The pictures of the presets, indexed by their ImageIndex.
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> FPictures;
  TStylePresets* FPresets;
  std::unique_ptr<TElementStyle> FCurrentStyle;
  TApplyEvent FOnApply;
  TWidgetRef FEditorControl;
  bool FEditMode = false;
  bool FDialogOpen = false;
  bool FClosing = false;
  bool FFilling = false;
  // Where the last drag put its preset; -1 before any.
  int FDropIndex = -1;
  // The preset a drag started on; -1 outside a drag.
  int FDragFrom = -1;
  sigc::connection FActiveConnection;
};

}  // namespace iw
