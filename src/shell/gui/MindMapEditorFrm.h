// The editor form of one map: the toolbar with the window-level commands, the editing panel with
// the map control, and the status bar with the read-only switch, the modified mark, the counts and
// the progress text. A host window embeds it: one editor window per document, or the single main
// window. The form commits its document when it closes and when the auto-save asks; saving never
// asks the user.
//
// The map control is the editor widget: its storage-bound editor opens, commits and closes the
// document, and the user edits the map in place.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/toolbar.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/gui/FormEx.h"
#include "shell/EditorFormRules.h"

namespace iw {

class TActionList;
class TMindMapEditorWidget;
class TMindMapProvider;
class TMindMapStorage;
class TStorageMindMapEditor;

enum class TCloseSaveChoice : uint8_t { csRetry, csSaveElsewhere, csDiscard };

class TMindMapEditorForm : public TFormEx {
 public:
  explicit TMindMapEditorForm(TComponent* AOwner = nullptr);
  ~TMindMapEditorForm() override;

  TMindMapEditorWidget& EditorControl() noexcept { return *FEditor; }
  TStorageMindMapEditor& Editor() noexcept;
  TActionList& ActionList() noexcept { return *FActions; }
  // The main menus (File, View) that the host's menu bar shows; the host fills ReopenMenu.
  Gtk::Menu& FileMenu() noexcept { return FFileMenu; }
  Gtk::Menu& ViewMenu() noexcept { return FViewMenu; }
  Gtk::Menu& ReopenMenu() noexcept { return FReopenMenu; }
  // Runs when the "Open Recent" submenu is about to show.
  std::function<void(Gtk::Menu& Menu)> OnFillRecentMenu;

  // Opens Path through Provider in the map control, committing the open document first. A file
  // that does not read is reported and shown empty and read-only; it is never written.
  void OpenDocument(TMindMapProvider& Provider, const std::string& Path);
  // Writes a modified, writable document; true when it wrote. Errors are raised.
  bool CommitChanges();
  // Commits when the control is idle and nothing holds the mouse.
  void AutoSave();
  TMindMapStorage* GetStorage() const noexcept;
  TMindMapProvider* GetProvider() const noexcept;
  std::string GetDocumentPath() const;
  // Runs after the control shows another document (or none).
  std::function<void(TMindMapEditorForm& Sender)> OnDocumentChanged;

  // The map control's in-place text editor is open.
  bool InlineEditing() const;

  TEditorUIMode UIMode() const noexcept { return FUIMode; }
  void SetUIMode(TEditorUIMode Mode);
  // Told after every mode change; the host applies the window side of the mode.
  std::function<void(TMindMapEditorForm& Sender)> OnUIModeChanged;

  bool UserReadOnly() const noexcept { return FUserReadOnly; }
  void SetUserReadOnly(bool Value);
  // The effective read-only state given to the control.
  bool ReadOnly() const noexcept { return FReadOnly; }
  void UpdateReadOnly();

  bool StatusbarVisible() const noexcept { return FStatusbarVisible; }
  void SetStatusbarVisible(bool Value);

  // The enabling pass over the actions, the modified mark, the read-only state and the counts.
  void ActionListUpdate();
  // The text of the counts panel.
  std::string StatusCountsText() const;
  std::string ModifiedPanelText() const { return FModifiedLabel.get_text(); }

  // The close query: commits and never refuses. When the save fails, OnSaveFailure (by default a
  // question box) chooses: retry, save to another file, or give the edits up.
  bool FormCloseQuery();
  std::function<TCloseSaveChoice(const std::string& Message)> OnSaveFailure;

 private:
  void CreateActions();
  void UpdateModifiedIndicator(bool Modified);
  void ApplyUIMode();

  std::unique_ptr<TActionList> FActions;
  // Freed before the panel, while its window still exists.
  std::unique_ptr<TMindMapEditorWidget> FEditor;
  Gtk::Toolbar FTopDock;
  Gtk::Box FEditingPanel{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box FStatusBar{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::CheckButton FReadOnlyBox;
  Gtk::Label FModifiedLabel, FCountsLabel, FProgressLabel;
  Gtk::Menu FFileMenu, FViewMenu, FReopenMenu;
  TEditorUIMode FUIMode = TEditorUIMode::umNormal;
  bool FUserReadOnly = false;
  bool FReadOnly = false;
  bool FReadOnlyBoxGuard = false;
  bool FStatusbarVisible = true;
  bool FModifiedShown = true;
  bool FCenterPending = false;
  std::string FModifiedText;
};

}  // namespace iw
