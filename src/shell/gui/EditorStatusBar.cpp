// The status bar of the editor form.
#include "shell/gui/EditorStatusBar.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <utility>
#include <vector>

#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "platform/Actions.h"
#include "platform/MainLoop.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "shell/EditorFormRules.h"

namespace iw {

TEditorStatusBar::TEditorStatusBar(TEditorStatusHost Host) : FHost(std::move(Host)) {
  FReadOnlyBox.set_label(Translate("status_read_only", "Read only"));
  FReadOnlyBox.signal_toggled().connect([this] {
    if (!FReadOnlyBoxGuard && FHost.ReadOnlyToggled) FHost.ReadOnlyToggled(FReadOnlyBox.get_active());
  });
  FModifiedText = Translate("date_modified", "Modified");
  FProgressBar.set_no_show_all(true);
  for (Gtk::Label* L : {&FModifiedLabel, &FCountsLabel, &FProgressLabel}) {
    L->set_xalign(0);
    L->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  FZoomBtn.set_label(Translate("overview_panel_title_condensed", "Overview"));
  FZoomBtn.set_relief(Gtk::RELIEF_NONE);
  // The keys stay with the map.
  FZoomBtn.set_focus_on_click(false);
  FZoomBtn.signal_clicked().connect([this] {
    if (FHost.ZoomClicked) FHost.ZoomClicked();
  });
  // Read only, Modified, the counts, the progress bar, the progress text and the overview button.
  std::vector<TStatusPanel> Panels;
  const std::pair<int, Gtk::Widget*> PanelLayout[] = {{80, &FReadOnlyBox}, {56, &FModifiedLabel},  {250, &FCountsLabel},
                                                      {85, &FProgressBar}, {350, &FProgressLabel}, {80, &FZoomBtn}};
  for (const auto& [Width, Control] : PanelLayout) Panels.push_back({{}, ScaleToScreen(Width), Control});
  FBar.SetPanels(std::move(Panels));
  // The counts and the progress text take what the window leaves; the overview button's panel fits
  // the button, so that it stays in a narrow window.
  FBar.OnResize = [this](TStatusBarEx& Bar, int ClientWidth) {
    int Min = 0, ZoomWidth = 0;
    FZoomBtn.get_preferred_width(Min, ZoomWidth);
    const TStatusPanelWidths W = EditorStatusPanelWidths(ClientWidth, Bar.get_allocated_height(), Bar.Panels()[0].Width,
                                                         Bar.Panels()[1].Width, ScaleToScreen(80), ZoomWidth + 4);
    Bar.SetPanelWidth(2, W.Counts);
    Bar.SetPanelWidth(3, W.Progress);
    Bar.SetPanelWidth(4, W.ProgressText);
    Bar.SetPanelWidth(5, W.Zoom);
  };
  FBox.add(FBar);
  FBox.signal_button_press_event().connect([this](GdkEventButton* Event) {
    if (Event->type != GDK_BUTTON_PRESS || Event->button != 3) return false;
    Gtk::Menu* Menu = FHost.ContextMenu ? FHost.ContextMenu() : nullptr;
    if (!Menu) return false;
    RunActionUpdates();
    Menu->popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
    return true;
  });
  ShowModified(false);
}

TEditorStatusBar::~TEditorStatusBar() {
  FProgressPulse.disconnect();
  if (FProgressWindow) FProgressWindow->set_sensitive(true);
  if (FProgressFocus)
    g_object_remove_weak_pointer(G_OBJECT(FProgressFocus), reinterpret_cast<gpointer*>(&FProgressFocus));
}

void TEditorStatusBar::ShowReadOnly(bool ReadOnly, bool Switchable) {
  FReadOnlyBox.set_sensitive(Switchable);
  FReadOnlyBoxGuard = true;
  FReadOnlyBox.set_active(ReadOnly);
  FReadOnlyBoxGuard = false;
}

void TEditorStatusBar::ShowModified(bool Modified) {
  if (Modified == FModifiedShown) return;
  FModifiedShown = Modified;
  FModifiedLabel.set_text(Modified ? FModifiedText : std::string());
}

std::string TEditorStatusBar::CountsText(const TMindMap& Map) {
  if (!Map.IsLoaded()) return Translate("editor_no_mindmap_selected", "No Mind Map selected");
  return Format(Translate("statusbar_number_of_topics_and_crosslinks", "Topics: %d  Cross Links: %d"),
                Map.GetNodeCount(), Map.GetCrossLinkCount());
}

void TEditorStatusBar::ShowCounts(const TMindMap& Map) {
  FCountsLabel.set_text(CountsText(Map));
}

void TEditorStatusBar::BeginProgress(const std::string& Text) {
  FProgressLabel.set_text(Text);
  if (!FProgressShowing) {
    FProgressShowing = true;
    FProgressBar.show();
    FProgressPulse = Glib::signal_timeout().connect(
        [this] {
          FProgressBar.pulse();
          return true;
        },
        20);
    // The pending events processed below (and by the work itself) must not reach the map, a menu
    // or a shortcut: an insensitive window takes no keys and no clicks.
    auto* Top = dynamic_cast<Gtk::Window*>(FHost.Form.get_toplevel());
    if (Top && Top->get_sensitive()) {
      // The focus widget is given up with the window's sensitivity; it gets the keyboard back.
      if (Gtk::Widget* Focus = Top->get_focus()) {
        FProgressFocus = Focus->gobj();
        g_object_add_weak_pointer(G_OBJECT(FProgressFocus), reinterpret_cast<gpointer*>(&FProgressFocus));
      }
      Top->set_sensitive(false);
      FProgressWindow = Top;
    }
  }
  ProcessPendingCalls();
}

void TEditorStatusBar::EndProgress() {
  FProgressLabel.set_text("");
  FProgressBar.hide();
  FProgressPulse.disconnect();
  FProgressShowing = false;
  if (Gtk::Window* Top = std::exchange(FProgressWindow, nullptr)) Top->set_sensitive(true);
  if (GtkWidget* Focus = std::exchange(FProgressFocus, nullptr)) {
    g_object_remove_weak_pointer(G_OBJECT(Focus), reinterpret_cast<gpointer*>(&FProgressFocus));
    gtk_widget_grab_focus(Focus);
  }
  ProcessPendingCalls();
}

}  // namespace iw
