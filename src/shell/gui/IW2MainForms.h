// The main window of the single-window form: the explorer of documents on the left (one tab per
// folder provider, the history of opened documents and a tab to add folders) under the document
// search box, and the one embedded editor form on the right. The window commits its document when
// it closes and keeps its bounds, the explorer's width and whether it was closed, and the search
// box's mode in the form-state store.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/notebook.h>
#include <gtkmm/radiomenuitem.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FeedbackCenters.h"
#include "foundation/gui/Shutters.h"
#include "shell/gui/WindowFormStates.h"

namespace iw {

class TActionList;
class TDocumentsExplorerForm;
class TExternalExplorerFormEx;
class TMindMapEditorForm;
class TMindMapEditorObserver;
class TMindMapProvider;
class TMindMapSearchEdit;
class TMindMapStorage;
enum class TDocumentSearchMode : uint8_t;

// The name of the main window's state in the form-state store and its own values.
inline constexpr const char* MainFormStateName = "TIdeaweave2MainForm";
inline constexpr const char* ExplorerSplitValue = "ExplorerSplit";
inline constexpr const char* ExplorerClosedValue = "ExplorerClosed";
inline constexpr const char* GlobalSearchModeValue = "GlobalSearchMode";

// The stored name of a search mode ("mmsmTitles", "mmsmFullText"), and back (titles for others).
std::string SearchModeName(TDocumentSearchMode Mode);
TDocumentSearchMode SearchModeFromName(const std::string& Name);

// "<display path> - (<provider title>) <program title>", or the program title without a storage.
std::string MainWindowCaption(const TMindMapStorage* Storage);

class TIdeaweave2MainForm : public Gtk::Window, public IFeedbackProgressDelegate {
 public:
  // Folder providers, in the order of their tabs; the main window shows each in a tab before the
  // history's. Not owned (the provider list owns them).
  TIdeaweave2MainForm(const std::vector<TMindMapProvider*>& FolderProviders, TMindMapProvider* FilesProvider);
  ~TIdeaweave2MainForm() override;

  TMindMapEditorForm& EditorForm() noexcept { return *FEditorForm; }
  TMindMapSearchEdit& SearchEdit() noexcept { return *FSearchEdit; }
  TActionList& GlobalActions() noexcept { return *FGlobalActions; }
  Gtk::Notebook& ProviderPages() noexcept { return FProviderPages; }
  THVShutter& Shutter() noexcept { return FShutter; }
  Gtk::Widget& NavigatorPanel() noexcept { return FNavigatorPanel; }
  // The page of a provider's tab; nullptr for a provider without tab.
  Gtk::Box* ExplorerSlot(const TMindMapProvider* Provider);
  // The explorer in a folder provider's tab; nullptr for others.
  TExternalExplorerFormEx* ExplorerOf(const TMindMapProvider* Provider);
  // The recent-files list in the history's tab; nullptr when there is none.
  TDocumentsExplorerForm* RecentFilesExplorer();

  // The provider of the active tab; nullptr for the tab that adds folders.
  TMindMapProvider* GetActiveTabProvider();
  TMindMapProvider* ProviderOfTab(int Page);
  // A tab for a folder provider, inserted at Position (-1: before the history's tab).
  void AddProviderTab(TMindMapProvider& Provider, int Position = -1);
  // Asks, then closes the tab of the active folder provider, deletes its thumbnails and removes the
  // provider from the provider list; its files stay.
  void RemoveActiveProvider();
  // The folder providers in tab order.
  std::vector<TMindMapProvider*> FolderProviders();

  void SetSearchMode(TDocumentSearchMode Mode);
  void UpdateCaption(const TMindMapStorage* Storage);
  void ApplyShortcuts();
  // The editor form's close query (it commits and keeps its state), then the window's state is
  // kept and the folder providers are stored in tab order; false when refused.
  bool CloseQuery();
  // Keeps the bounds and the custom state.
  void StoreState();
  // Opens or closes the explorer (the editor form's explorer toggle).
  void ToggleExplorer();

  // Feedback goes to the embedded editor form.
  void ShowFeedback(const TFeedbackItem& Item) override;
  void HideFeedback() override;
  void BeginProgress(const std::string& Text, int64_t Value = 0) override;
  void SetProgressText(const std::string& Text, int64_t Value = 0) override;
  void EndProgress() override;

  // The window was closed (after CloseQuery); the owner ends the run.
  std::function<void(TIdeaweave2MainForm& Sender)> OnClosed;
  // The user confirms the removal of a folder provider; a message box unless replaced.
  std::function<bool(const std::string& Message)> OnConfirmRemove;
  // Before a folder provider goes from the provider list.
  std::function<void(TMindMapProvider& Provider)> OnProviderRemoved;

 protected:
  bool on_delete_event(GdkEventAny* Event) override;
  bool on_key_press_event(GdkEventKey* Event) override;
  bool on_window_state_event(GdkEventWindowState* Event) override;
  bool on_configure_event(GdkEventConfigure* Event) override;
  void on_show() override;

 private:
  class TStoredState;
  void CreateActions();
  void CreateNavigator();
  void CreateSetupTab();
  void TranslateForm();
  void EditorDocumentChanged(TMindMapStorage* Storage);
  void UIModeChanged();
  void ActivateProviderTab(const TMindMapProvider* Provider);

  TWindowModes FModes;
  std::unique_ptr<TStoredState> FStoredState;
  std::unique_ptr<TActionList> FGlobalActions;
  Gtk::Box FLayout{Gtk::ORIENTATION_VERTICAL};
  Gtk::MenuBar FMenuBar;
  Gtk::Box FBody{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FNavigatorPanel{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box FNavigatorDock{Gtk::ORIENTATION_HORIZONTAL, 2};
  Gtk::Toolbar FSearchToolbar;
  Gtk::Menu FSearchScopeMenu;
  Gtk::RadioMenuItem* FSearchTitlesItem = nullptr;
  Gtk::RadioMenuItem* FFullTextSearchItem = nullptr;
  Gtk::Box FSearchPanel{Gtk::ORIENTATION_HORIZONTAL};
  std::unique_ptr<TMindMapSearchEdit> FSearchEdit;
  Gtk::Notebook FProviderPages;
  Gtk::Menu FProviderTabPopup;
  struct TProviderTab {
    TMindMapProvider* Provider;
    std::unique_ptr<Gtk::Box> Page;
    std::unique_ptr<Gtk::EventBox> Label;
    TExternalExplorerFormEx* Explorer = nullptr;    // freed with the page
    TDocumentsExplorerForm* RecentFiles = nullptr;  // the history's tab; freed with the page
  };
  std::vector<TProviderTab> FTabs;
  Gtk::Box FSetupTab{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Button FAddCloudButton;
  Gtk::Label FTopLabel, FDirInfoLabel, FBottomLabel, FCloudAdjustLabel;
  THVShutter FShutter{TShutterAlign::saLeft};
  Gtk::Box FEditorPanel{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<TMindMapEditorForm> FEditorForm;
  std::unique_ptr<TMindMapEditorObserver> FObserver;
  bool FExplorerHiddenByMode = false;
  bool FFullScreenMode = false;
  bool FShown = false;
  bool FRestoredClosed = false;
};

}  // namespace iw
