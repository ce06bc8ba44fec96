// The top-level window of one document in the multi-window form: a menu bar over the embedded
// editor form. Closing it commits the document and never asks; the window then tells its owner,
// which frees it. Its last normal bounds and whether it was maximized are kept in the form-state
// store, so that a new window opens where the last one was.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/menubar.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/FeedbackRouters.h"
#include "shell/gui/WindowFormStates.h"

namespace iw {

class TMindMapEditorForm;
class TMindMapStorage;

class TIW2EditorWindow : public Gtk::Window, public IFeedbackWindow {
 public:
  TIW2EditorWindow();
  ~TIW2EditorWindow() override;

  TMindMapEditorForm& EditorForm() noexcept { return *FEditorForm; }
  // The path of the document shown; "" without one.
  std::string DocumentPath() const;
  // "<file name> - Ideaweave", or "No Mind Map selected" without a document.
  void UpdateCaption();
  // Brings the window to the front, restoring it when minimized.
  void Raise();
  void CommitDocument();
  // The user's own keys, where the keyboard shortcuts page stored any, on the window's and the
  // editor form's actions.
  void ApplyShortcuts();
  void AutoSave();
  // Keeps the window's bounds (only while its state is normal) and whether it is maximized, and
  // the editor form's state.
  void StoreState();
  // The editor form's close query (it commits the document and keeps the form's state), then the
  // window's state is kept; false when the close was refused.
  bool CloseQuery();
  bool Maximized() const noexcept { return FModes.Maximized; }

  // The feedback router's target: the editor form shows the notices over its map.
  bool IsActiveWindow() const override;
  void ShowFeedback(const TFeedbackItem& Item) override;
  void HideFeedback() override;

  // The window was closed (after its document was committed); the owner frees it.
  std::function<void(TIW2EditorWindow& Sender)> OnClosed;

 protected:
  bool on_delete_event(GdkEventAny* Event) override;
  bool on_key_press_event(GdkEventKey* Event) override;
  bool on_window_state_event(GdkEventWindowState* Event) override;
  bool on_configure_event(GdkEventConfigure* Event) override;

 private:
  void UIModeChanged();
  // The window's bounds and whether it is maximized.
  void StoreWindowState();
  TWindowModes FModes;
  std::unique_ptr<TWindowFormState> FStoredState;
  Gtk::Box FLayout{Gtk::ORIENTATION_VERTICAL};
  Gtk::MenuBar FMenuBar;
  std::unique_ptr<TMindMapEditorForm> FEditorForm;
  // The window shows a mode other than normal editing.
  bool FFullScreenMode = false;
};

// The name of the editor windows' state in the form-state store (its one named value is
// WindowMaximizedValue).
inline constexpr const char* EditorWindowStateName = "TIW2EditorWindow";

// The caption of an editor window showing Storage (nullptr: none).
std::string EditorWindowCaption(const TMindMapStorage* Storage);

}  // namespace iw
