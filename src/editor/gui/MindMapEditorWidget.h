// The editing map control on screen: the canvas of a storage-bound editor, a borderless text edit
// laid over it while a text is edited in place, and the drop target for files, links and text
// from other programs.
#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/overlay.h>
#include <gtkmm/textview.h>

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapViewerWidget.h"

namespace iw {

class TMindMapEditorWidget : public Gtk::Overlay {
 public:
  TMindMapEditorWidget();
  ~TMindMapEditorWidget() override;

  TStorageMindMapEditor& Editor() noexcept { return *FEditor; }
  TMindMap& MindMap() noexcept { return FEditor->MindMap(); }
  TMindMapViewerWidget& Canvas() noexcept { return FCanvas; }
  Gtk::TextView& TextEdit() noexcept { return FTextEdit; }

 private:
  void ShowTextEdit();
  void HideTextEdit();
  void PlaceTextEdit();
  bool TextEditKey(GdkEventKey* Event);
  bool DragMotion(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time);
  void DragDataReceived(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y,
                        const Gtk::SelectionData& Data, guint Info, guint Time);

  TStorageMindMapEditor* FEditor;
  TMindMapViewerWidget FCanvas;
  Gtk::TextView FTextEdit;
  Glib::RefPtr<Gtk::CssProvider> FCss;
  bool FSyncing = false;
};

}  // namespace iw
