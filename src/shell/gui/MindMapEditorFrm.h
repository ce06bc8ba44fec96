// The editor form of one map: the standard toolbar, the editing panel with the map control, the
// inspector right of it, the status bar, the main menus the host window shows, and the popup menus.
// A host window embeds it: one editor window per document, or the single main window. The form
// commits its document when it closes and when the auto-save asks; saving never asks the user.
//
// The form composes its parts and wires them; it does not do their work. The actions come from the
// action table (shell/EditorActions.h) and do what shell/EditorCommands.h binds; the menus, popups
// and the toolbar are TEditorMenus, the inspector's pages TInspector, the status bar and its
// progress TEditorStatusBar, the zoom overview TOverviewControl, the slide show's buttons
// TSlideShowControl, and printing, export and mail TDocumentOutput. The editor's own actions lose
// their shortcuts while a text is edited in place; the window-level ones keep them and the host
// hands them its key presses first.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "editor/gui/ActionBars.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/gui/FormEx.h"
#include "shell/EditorActions.h"
#include "shell/EditorFormRules.h"
#include "shell/gui/EditorMenus.h"
#include "shell/gui/EditorStatusBar.h"
#include "shell/gui/Inspector.h"
#include "shell/gui/MapBars.h"
#include "shell/gui/OverviewControl.h"
#include "shell/gui/SlideShowControl.h"

namespace iw {

class TAction;
class TActionList;
class TActionListState;
class TDocumentOutput;
class TEditorCommands;
class TFeedbackItem;
class TImageSizeObserver;
class TStartDocumentPrefetch;
class TMindMapEditorObserver;
class TMindMapEditorWidget;
class TMindMapProvider;
class TMindMapStorage;
class TNotificationForm;
class TRecoveryKeeper;
class TRecoveryStore;
class TStorageMindMapEditor;

enum class TCloseSaveChoice : uint8_t { csRetry, csSaveElsewhere, csDiscard };

class TMindMapEditorForm : public TFormEx, public IFeedbackProgressDelegate, public IActionBarHost {
 public:
  // Form: the window form that hosts it (the actions of the other form are not offered).
  explicit TMindMapEditorForm(TComponent* AOwner = nullptr, TEditorWindowForm Form = TEditorWindowForm::ewfMultiWindow);
  ~TMindMapEditorForm() override;

  TMindMapEditorWidget& EditorControl() noexcept { return *FEditor; }
  TStorageMindMapEditor& Editor() noexcept;
  // The editor's actions; their shortcuts pause while a text is edited in place.
  TActionList& ActionList() noexcept { return *FActions; }
  // The window-level actions (the File menu's, history, modes, focus): the host routes its key
  // presses here first, in every state of the editor.
  TActionList& WindowActions() noexcept { return *FWindowActions; }
  // The action of that name in either list; nullptr when the form does not offer it.
  TAction* FindAction(std::string_view Name) const;

  // The main menus, the popups and the standard toolbar.
  TEditorMenus& Menus() noexcept { return *FMenus; }
  // The status bar with the read-only box, the counts, the progress and the "Overview" button.
  TEditorStatusBar& Status() noexcept { return *FStatus; }

  // Opens Path through Provider in the map control, committing the open document first. A file
  // that does not read is reported and shown empty and read-only; it is never written.
  void OpenDocument(TMindMapProvider& Provider, const std::string& Path, TStartDocumentPrefetch* Prefetch = nullptr);
  // Writes a modified, writable document (also one that a presentation mode or the read-only box
  // shows read-only); true when it wrote. Errors are raised. While the close
  // query asks the user what to do about a failed save, nothing is written here (the window loses
  // the focus to the question, and a second failure would cover it with another error box).
  bool CommitChanges();
  // Commits when the control is idle and nothing holds the mouse.
  void AutoSave();
  // From now on the document's unsaved changes are kept in Store's recovery files (the
  // application's store, which outlives the form); nullptr stops that.
  void KeepRecoveryIn(TRecoveryStore* Store);
  TRecoveryKeeper* RecoveryKeeper() const noexcept { return FRecovery.get(); }
  TMindMapStorage* GetStorage() const noexcept;
  TMindMapProvider* GetProvider() const noexcept;
  std::string GetDocumentPath() const;
  // Runs after the control shows another document (or none), also one it switched to by itself
  // (the copy kept after an outside change).
  std::function<void(TMindMapEditorForm& Sender)> OnDocumentChanged;

  // The map control's in-place text editor is open.
  bool InlineEditing() const;

  TEditorUIMode UIMode() const noexcept { return FUIMode; }
  void SetUIMode(TEditorUIMode Mode);
  // Told after every mode change; the host applies the window side of the mode.
  std::function<void(TMindMapEditorForm& Sender)> OnUIModeChanged;
  // The explorer toggle: the main window of the single-window form opens or closes its explorer.
  std::function<void()> OnToggleExplorer;

  bool UserReadOnly() const noexcept { return FUserReadOnly; }
  void SetUserReadOnly(bool Value);
  // The effective read-only state given to the control.
  bool ReadOnly() const noexcept { return FReadOnly; }
  void UpdateReadOnly();

  bool StatusbarVisible() const noexcept { return FStatusbarVisible; }
  void SetStatusbarVisible(bool Value);

  // The zoom overview, shown or hidden by ZoomOverviewAction.
  TOverviewControl& Overview() const noexcept { return *FOverview; }

  // The search and brainstorm bars over the map, and the style presets browser.
  TMapBars& Bars() noexcept { return *FBars; }

  // The notices of the feedback centre in a notification window over the map's lower left corner,
  // made at the first notice; the map keeps the focus.
  void ShowFeedback(const TFeedbackItem& Item) override;
  void HideFeedback() override;
  // Progress in the status bar: the text and a running bar. While it shows, the window takes no
  // keys and no clicks (pending events are processed to repaint, and must not start an edit).
  // Value is not used.
  void BeginProgress(const std::string& Text, int64_t Value = 0) override;
  void SetProgressText(const std::string& Text, int64_t Value = 0) override;
  void EndProgress() override;
  TNotificationForm* NotificationForm() const noexcept { return FNotification.get(); }

  // Stores the form state that the editor forms share ("MindMapEditorHost").
  void SaveState();

  // ---- The inspector right of the map: its pages, their panels, the tab bar and the shutter.
  TInspector& Inspector() noexcept { return *FInspector; }
  // Over the map: the slide buttons (shown in a slide show only) and the full-screen button.
  TSlideShowControl& SlideShow() noexcept { return *FSlideShow; }
  // Run by the editor control before it loads, replaces or closes its document: a spelling run
  // stops, a drag, the date picker and the presets browser end, and every modal dialog ends as
  // Cancel, so that none of them keeps a part of the map that goes.
  void CloseModalWindows();

  // The enabling pass over the actions, the modified mark, the read-only state and the counts.
  void ActionListUpdate();

  // What the action bars over the map show: the form's actions and copies of its submenus.
  TAction* FindBarAction(std::string_view Name) override;
  TSubmenu MakeBarSubmenu(std::string_view Name) override;

  // The close query: commits; when the save fails, or leaves changes unwritten, OnSaveFailure (by
  // default a question box) chooses: retry, save to another file, or give the edits up. It refuses
  // only while the document is being saved, or when asked again while it runs itself.
  bool FormCloseQuery();

  // The editor's actions answer their keys while the keyboard is outside the inspector and the
  // search bar; these keep their keys (bold in a note, Tab in the outline, Enter in the search
  // text), the window-level actions answer anywhere.
  bool IsShortCut(TShortCut ShortCut) override;
  std::function<TCloseSaveChoice(const std::string& Message)> OnSaveFailure;
  // The OK/Cancel question of Revert to Saved; by default a message box.
  std::function<bool(const std::string& Message)> OnConfirm;

 private:
  TEditorActionLists Lists() const;
  // FindAction, or an action that only carries a submenu.
  TAction* ShownAction(std::string_view Name) const;
  void CreateActions();
  void BindFormActions();
  void InlineEditingChanged();
  void UpdateModifiedIndicator(bool Modified);
  // The document's folder (or file) refuses writes; judged again only when the document moves.
  bool WriteProtectedLocation();
  void ApplyUIMode();
  void WatchClipboard();
  TEditorHostState HostState() const;
  void RestoreState();
  // Toolbars, menus and tabs take the current tool images (after a change of their size or of the
  // appearance too).
  void UpdateToolImages();

  std::unique_ptr<TActionList> FActions, FWindowActions, FSubmenuActions, FUnsupportedActions;
  std::unique_ptr<TActionListState> FActionState;
  // Freed before the panel, while its window still exists.
  std::unique_ptr<TMindMapEditorWidget> FEditor;
  std::unique_ptr<TEditorCommands> FCommands;
  std::unique_ptr<TDocumentOutput> FOutput;
  // Lie over the control: freed before it.
  std::unique_ptr<TMapBars> FBars;
  TEditorWindowForm FWindowForm;
  Gtk::Box FTopDockBox{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FMainPanel{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FEditingPanel{Gtk::ORIENTATION_VERTICAL};
  TEditorUIMode FUIMode = TEditorUIMode::umNormal;
  bool FUserReadOnly = false;
  bool FReadOnly = false;
  // The document's location as last judged for write protection; statvfs may be slow on network
  // mounts, so it is asked again only when the document moves.
  std::string FProtectedPath;
  bool FProtectedLocation = false;
  bool FStatusbarVisible = true;
  bool FCenterPending = false;
  bool FClipboardHasMapData = false;
  unsigned FLastUpdatePass = 0;
  std::unique_ptr<TOverviewControl> FOverview;
  std::unique_ptr<TNotificationForm> FNotification;
  sigc::connection FClipboardOwnerChanged;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  std::unique_ptr<TMindMapEditorObserver> FDocumentObserver;
  std::unique_ptr<TRecoveryKeeper> FRecovery;
  // Set while the close query's questions about a failed save are on screen.
  bool FAskingAboutSaveFailure = false;
  // Set while the close query runs.
  bool FInCloseQuery = false;
  std::unique_ptr<TImageSizeObserver> FImageObserver;
  // Freed before the control.
  std::unique_ptr<TInspector> FInspector;
  std::unique_ptr<TEditorMenus> FMenus;
  std::unique_ptr<TSlideShowControl> FSlideShow;
  std::unique_ptr<TEditorStatusBar> FStatus;
};

}  // namespace iw
