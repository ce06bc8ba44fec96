// The zoom overview of the editor form.
#include "shell/gui/OverviewControl.h"

#include <gtkmm/window.h>

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/ZoomOverviewWindow.h"
#include "shell/EditorFormRules.h"

namespace iw {

TOverviewControl::TOverviewControl(TMindMapEditorWidget& Editor, Gtk::Widget& Form)
    : FEditor(Editor), FForm(Form), FServices(Editor.Editor()), FWindow(std::make_unique<TZoomOverviewWindow>()) {
  FWindow->Overview().Services = &FServices;
  FWindow->set_skip_taskbar_hint(true);
  FWindow->set_focus_on_map(false);
  // Placed by its bottom-right corner, whatever frame a window manager gives it.
  FWindow->set_gravity(Gdk::GRAVITY_SOUTH_EAST);
  // It shows what the map control shows, and follows it.
  FSignals.push_back(FEditor.Canvas().signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>&) {
        if (FVisible) FWindow->Refresh();
        return false;
      },
      true));
  FSignals.push_back(
      FEditor.Canvas().signal_size_allocate().connect([this](Gtk::Allocation&) { EditorResized(); }, true));
  FSignals.push_back(FForm.signal_hierarchy_changed().connect([this](Gtk::Widget*) { WatchHostWindow(); }));
  // A hidden form takes its overview along; the user's choice stays.
  FSignals.push_back(FForm.signal_map().connect([this] { SetVisible(FVisible); }));
  FSignals.push_back(FForm.signal_unmap().connect([this] { FWindow->hide(); }));
}

TOverviewControl::~TOverviewControl() {
  FHostConfigured.disconnect();
  for (sigc::connection& C : FSignals) C.disconnect();
}

void TOverviewControl::WatchHostWindow() {
  FHostConfigured.disconnect();
  auto* Top = dynamic_cast<Gtk::Window*>(FForm.get_toplevel());
  if (!Top) return;
  FWindow->set_transient_for(*Top);
  FHostConfigured = Top->signal_configure_event().connect(
      [this](GdkEventConfigure*) {
        EditorResized();
        return false;
      },
      false);
}

void TOverviewControl::SetVisible(bool Value) {
  FVisible = Value;
  if (!Value || !FForm.get_mapped()) {
    FWindow->hide();
    return;
  }
  FWindow->show();
  EditorResized();
}

void TOverviewControl::EditorResized() {
  if (!FWindow->get_visible()) return;
  auto* Top = dynamic_cast<Gtk::Window*>(FForm.get_toplevel());
  TMindMapViewerWidget& Canvas = FEditor.Canvas();
  int X = 0, Y = 0, OX = 0, OY = 0;
  if (!Top || !Top->get_window() ||
      !Canvas.translate_coordinates(*Top, Canvas.get_allocated_width(), Canvas.get_allocated_height(), X, Y))
    return;
  Top->get_window()->get_origin(OX, OY);
  int Width = 0, Height = 0;
  FWindow->get_size(Width, Height);
  // The control's bottom-right corner; a form without border keeps 2 px more from the right edge.
  FWindow->move(OX + X - Width - 2, OY + Y - Height);
}

void TOverviewControl::StoreState(TEditorHostState& State) const {
  State.ZoomViewVisible = FVisible;
  FWindow->get_size(State.ZoomViewWidth, State.ZoomViewHeight);
}

void TOverviewControl::RestoreState(const TEditorHostState& State) {
  FWindow->resize(State.ZoomViewWidth, State.ZoomViewHeight);
  SetVisible(State.ZoomViewVisible);
}

}  // namespace iw
