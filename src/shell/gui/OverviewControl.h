// The zoom overview of an editor form: a small window over the map control's bottom-right corner
// that shows the whole map and moves the view. It follows the control's pictures and size and the
// host window's moves, hides with the form, and keeps the user's choice to show it.
#pragma once

#include <sigc++/connection.h>

#include <memory>
#include <vector>

#include "editor/ZoomOverview.h"

namespace Gtk {
class Widget;
}

namespace iw {

class TMindMapEditorWidget;
class TZoomOverviewWindow;
struct TEditorHostState;

class TOverviewControl {
 public:
  // Form: the form that shows Editor (the overview goes with its window).
  TOverviewControl(TMindMapEditorWidget& Editor, Gtk::Widget& Form);
  ~TOverviewControl();
  TOverviewControl(const TOverviewControl&) = delete;
  TOverviewControl& operator=(const TOverviewControl&) = delete;

  TZoomOverviewWindow& Window() const noexcept { return *FWindow; }
  // The user's choice; the window also hides while the form is hidden.
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value);
  // The overview's part of the form state: shown, and its size.
  void StoreState(TEditorHostState& State) const;
  void RestoreState(const TEditorHostState& State);

 private:
  // Keeps the window at the bottom-right corner of the map control.
  void EditorResized();
  void WatchHostWindow();

  TMindMapEditorWidget& FEditor;
  Gtk::Widget& FForm;
  TViewerOverviewServices FServices;
  std::unique_ptr<TZoomOverviewWindow> FWindow;
  bool FVisible = false;
  sigc::connection FHostConfigured;
  std::vector<sigc::connection> FSignals;
};

}  // namespace iw
