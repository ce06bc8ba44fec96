// The status bar of an editor form: the read-only switch, the modified mark, the counts of the
// shown map, the progress bar and text, and the "Overview" button. While it shows progress the
// form's window takes no input, so that no key or click can start another edit.
#pragma once

#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/progressbar.h>

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/gui/SmallControlWidgets.h"

namespace iw {

class TMindMap;

// What the status bar tells the form.
struct TEditorStatusHost {
  // The form: its window goes insensitive while progress shows.
  Gtk::Widget& Form;
  // The user switched the read-only box.
  std::function<void(bool ReadOnly)> ReadOnlyToggled;
  std::function<void()> ZoomClicked;
  // The menu a right click on the bar opens; nullptr for none.
  std::function<Gtk::Menu*()> ContextMenu;
};

class TEditorStatusBar {
 public:
  explicit TEditorStatusBar(TEditorStatusHost Host);
  ~TEditorStatusBar();
  TEditorStatusBar(const TEditorStatusBar&) = delete;
  TEditorStatusBar& operator=(const TEditorStatusBar&) = delete;

  // The bar and its "Overview" button.
  Gtk::Widget& StatusBar() noexcept { return FBox; }
  Gtk::Button& ZoomButton() noexcept { return FZoomBtn; }
  const Gtk::CheckButton& ReadOnlyBox() const noexcept { return FReadOnlyBox; }
  // The panels show or hide; the bar's box stays for the right click.
  void SetPanelsVisible(bool Value) { FBar.set_visible(Value); }

  // The box shows the effective state; it can be switched only where the document is not locked.
  void ShowReadOnly(bool ReadOnly, bool Switchable);
  void ShowModified(bool Modified);
  std::string ModifiedPanelText() const { return FModifiedLabel.get_text(); }
  // The counts of Map's topics and cross links, or that no map is shown.
  void ShowCounts(const TMindMap& Map);
  static std::string CountsText(const TMindMap& Map);

  // Progress: the text and a running bar. While it shows, the window takes no keys and no clicks
  // (pending events are processed to repaint, and must not start an edit).
  void BeginProgress(const std::string& Text);
  void SetProgressText(const std::string& Text) { FProgressLabel.set_text(Text); }
  void EndProgress();
  bool ProgressShowing() const noexcept { return FProgressShowing; }
  std::string ProgressText() const { return FProgressLabel.get_text(); }

 private:
  TEditorStatusHost FHost;
  Gtk::EventBox FBox;
  TStatusBarEx FBar;
  Gtk::CheckButton FReadOnlyBox;
  bool FReadOnlyBoxGuard = false;
  Gtk::Button FZoomBtn;
  Gtk::Label FModifiedLabel, FCountsLabel, FProgressLabel;
  std::string FModifiedText;
  bool FModifiedShown = true;
  Gtk::ProgressBar FProgressBar;
  sigc::connection FProgressPulse;
  bool FProgressShowing = false;
  // The window BeginProgress made insensitive; nullptr when it was insensitive already.
  Gtk::Window* FProgressWindow = nullptr;
  // The window's focus widget when progress began (a weak pointer).
  GtkWidget* FProgressFocus = nullptr;
};

}  // namespace iw
