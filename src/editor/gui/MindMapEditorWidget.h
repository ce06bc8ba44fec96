// The editing map control on screen: the canvas of a storage-bound editor, the in-place text editor
// laid over it while a text is edited, the bars of the pick modes, the menus the control asks for
// (a dropped picture's, a progress check box's), the question about an external change, and the
// drop target for files, pictures, links and text from other programs.
#pragma once

#include <gtkmm/menu.h>
#include <gtkmm/overlay.h>
#include <gtkmm/textview.h>

#include <functional>
#include <memory>
#include <string_view>

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/IWInplaceEditorForm.h"
#include "editor/gui/MindMapViewerWidget.h"
#include "foundation/CairoBase.h"

namespace iw {

class TCrossLinkForm;
class TEditorDropTarget;
class TElementActionBar;

class TMindMapEditorWidget : public Gtk::Overlay {
 public:
  TMindMapEditorWidget();
  ~TMindMapEditorWidget() override;

  TStorageMindMapEditor& Editor() noexcept { return *FEditor; }
  TMindMap& MindMap() noexcept { return FEditor->MindMap(); }
  TMindMapViewerWidget& Canvas() noexcept { return FCanvas; }
  // Made on first use (the first edit of a text): a window that only shows its map does without.
  TIWInplaceEditorForm& InplaceEditor();
  Gtk::TextView& TextEdit() { return InplaceEditor().TextView(); }
  // The bar of a pick mode while the mode lasts; nil otherwise.
  TCrossLinkForm* ModeBar(TModeBarKind Kind) const noexcept { return FModeBars[static_cast<int>(Kind)].get(); }
  // The action bar of that kind, once it was first shown; nil before.
  TElementActionBar* ActionBar(TActionBarKind Kind) const noexcept { return FActionBars[static_cast<int>(Kind)].get(); }
  // Frees the action bars; the owner calls it while the control is still in its window.
  void ReleaseActionBars();
  // The menu of the last dropped picture.
  Gtk::Menu* ImageDropMenu() const noexcept { return FImageDropMenu.get(); }

  // Finds a popup menu of the form that owns the control by its name ("CheckboxPopup"); the form
  // installs it. Without one, or when it finds none, nothing pops up.
  std::function<Gtk::Menu*(std::string_view Name)> FindOwnerPopup;
  // Pops Menu up at a client point of the control, also when no input event is at hand (a request
  // that the control posted to itself).
  void PopupAt(Gtk::Menu& Menu, int X, int Y);

 private:
  void ShowTextEdit();
  void HideTextEdit();
  void PlaceTextEdit();
  // The control's client rectangle cut to the work area of its monitor, in client pixels.
  TRect EditorBounds();
  void WatchWindowPresses();
  static void WindowPressed(GtkGestureMultiPress* Gesture, int Count, double X, double Y, gpointer Self);
  void ShowModeBar(TModeBarKind Kind, bool Visible);
  // The bar of that kind above Element, made and filled from the form around the control on first
  // use; the view scrolls first when the bar has no room above the element.
  void ShowActionBar(TActionBarKind Kind, TMindMapElement& Element, bool MultiSelection);
  void ShowImageDropMenu(std::shared_ptr<const TDropInformation> Drop, const std::vector<TImageDropMenuItem>& Items,
                         TPoint ClientPoint);

  TStorageMindMapEditor* FEditor;
  TMindMapViewerWidget FCanvas;
  std::unique_ptr<TIWInplaceEditorForm> FInplace;
  std::shared_ptr<TCrossLinkForm> FModeBars[2];
  std::unique_ptr<TElementActionBar> FActionBars[4];
  std::unique_ptr<Gtk::Menu> FImageDropMenu;
  std::unique_ptr<TEditorDropTarget> FDropTarget;
  // Presses in the window, seen before the widget they are meant for.
  TGObjectHandle FWindowPresses;
  sigc::connection FHierarchyChanged;
};

}  // namespace iw
