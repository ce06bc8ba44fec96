// The editor form of one map: the standard toolbar, the editing panel with the map control, the
// status bar with the read-only switch, the modified mark, the counts and the progress text, the
// main menus the host window shows, and the popup menus. A host window embeds it: one editor window
// per document, or the single main window. The form commits its document when it closes and when
// the auto-save asks; saving never asks the user.
//
// The actions come from the action table (shell/EditorActions.h) and do what shell/EditorCommands.h
// binds; menus, popups and the toolbar are built from shell/EditorMenus.h. The editor's own
// actions lose their shortcuts while a text is edited in place; the window-level ones keep them
// and the host hands them its key presses first. The map control asks the form for its popup
// menus by name. The zoom overview floats over the control's bottom-right corner and sees the map
// through the form.
//
// Right of the map the inspector shows its pages (outline, note, icon picker, style sheets, style, slides) behind a
// shutter that collapses it; the tab bar at the right end of the top dock and the Show actions switch its pages. While
// the form shows progress its window takes no input, so that no key or click can start another edit.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/notebook.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toggletoolbutton.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/ZoomOverview.h"
#include "editor/gui/ActionBars.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/gui/FormEx.h"
#include "foundation/gui/Shutters.h"
#include "foundation/gui/SmallControlWidgets.h"
#include "shell/EditorActions.h"
#include "shell/EditorFormRules.h"
#include "shell/EditorMenus.h"

namespace iw {

class TAction;
class TBrainstormForm;
class TActionList;
class TActionListState;
class TEditorCommands;
class TMapSearchForm;
class TRecoveryKeeper;
class TRecoveryStore;
class TStartDocumentPrefetch;
class TMindMapEditorObserver;
class TMindMapEditorWidget;
class TMindMapProvider;
class TFeedbackItem;
class TGtkToolbarView;
class TIconPickerPanel;
class TImageList;
class TImageSizeObserver;
class TMindMapStorage;
class TNotificationForm;
class TNotePanel;
class TStyleSelectorPanel;
class TStyleSheet;
class TOutlinerPanel;
class TSlidesForm;
class TStorageMindMapEditor;
class TStylePanel;
class TZoomOverviewWindow;
enum class TViewPopup : uint8_t;
enum class TLinkFileKind : uint8_t;

enum class TCloseSaveChoice : uint8_t { csRetry, csSaveElsewhere, csDiscard };

class TMindMapEditorForm : public TFormEx,
                           public IZoomOverviewServices,
                           public IFeedbackProgressDelegate,
                           public IActionBarHost {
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

  // The main menus the host's menu bar shows, in order; the host fills ReopenMenu.
  struct TMainMenu {
    std::string Caption;
    Gtk::Menu* Menu;
  };
  std::vector<TMainMenu> MainMenus() const;
  Gtk::Menu& ReopenMenu() noexcept { return FReopenMenu; }
  // The menus get their items after the first paint of the map; the host calls this before
  // anything of its own can open a main menu (a click on the menu bar, a key).
  void CompleteMenus();
  // Runs when the "Open Recent" submenu is about to show.
  std::function<void(Gtk::Menu& Menu)> OnFillRecentMenu;
  // A popup menu of the form by its name ("DiagramPopup", "CollapseExpandPopup", "HideShowPopup",
  // "RotateFlipPopup", ...); nullptr for none.
  Gtk::Menu* FindPopup(std::string_view Name);
  // The popup that shows the view's request; nullptr for none.
  Gtk::Menu* ViewPopup(TViewPopup Popup);
  // The popup a right click on the map shows in the current mode; nullptr for none.
  Gtk::Menu* EditingPanelPopup();
  Gtk::Toolbar& StdToolbar() noexcept { return FTopDock; }
  // The status bar and its "Overview" button.
  Gtk::Widget& StatusBar() noexcept { return FStatusBarBox; }
  Gtk::Button& ZoomButton() noexcept { return FZoomBtn; }

  // Opens Path through Provider in the map control, committing the open document first. A file
  // that does not read is reported and shown empty and read-only; it is never written.
  void OpenDocument(TMindMapProvider& Provider, const std::string& Path, TStartDocumentPrefetch* Prefetch = nullptr);
  // Writes a modified, writable document; true when it wrote. Errors are raised. While the close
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
  const Gtk::CheckButton& ReadOnlyBox() const noexcept { return FReadOnlyBox; }
  void UpdateReadOnly();

  bool StatusbarVisible() const noexcept { return FStatusbarVisible; }
  void SetStatusbarVisible(bool Value);

  // The zoom overview, shown or hidden by ZoomOverviewAction.
  TZoomOverviewWindow& ZoomOverview() const noexcept { return *FOverview; }
  bool ZoomOverviewVisible() const noexcept { return FOverviewVisible; }
  void SetZoomOverviewVisible(bool Value);

  // The map search bar over the map's top-left corner, made at the first "Search Mind Map";
  // nullptr before.
  TMapSearchForm* MapSearchBar() const noexcept { return FSearchBar.get(); }
  void ShowMapSearch();
  // The presets browser for the primary selected element; choosing a preset applies it to the selection.
  void ShowStylePresets();
  // The brainstorm bar over the map's top-right corner, made at the first "Brainstorm"; nullptr
  // before.
  TBrainstormForm* BrainstormBar() const noexcept { return FBrainstormBar.get(); }
  void ShowBrainstorm();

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
  bool ProgressShowing() const noexcept { return FProgressShowing; }
  std::string ProgressText() const { return FProgressLabel.get_text(); }
  TNotificationForm* NotificationForm() const noexcept { return FNotification.get(); }

  // Stores the form state that the editor forms share ("MindMapEditorHost").
  void SaveState();

  // ---- The inspector
  // MainPanel holds EditingPanel (the map), InspectorShutter and InspectorPanel, which holds the
  // page control InspectorPages with one sheet per row of InspectorPageRows().
  THVShutter& InspectorShutter() noexcept { return FInspectorShutter; }
  Gtk::Widget& InspectorPanel() noexcept { return FInspectorPanel; }
  Gtk::Notebook& InspectorPages() noexcept { return FInspectorPages; }
  Gtk::Toolbar& InspectorTabBar() noexcept { return FInspectorTabBar; }
  // The panels on the inspector's pages, living as long as the map control: each made when its
  // page is first shown or asked for here, or in the idle moments after the map's first paint.
  TOutlinerPanel& OutlinerPanel();
  TNotePanel& NotePanel();
  TIconPickerPanel& IconPicker();
  TStyleSelectorPanel& StyleSelector();
  TSlidesForm& SlidesPanel();
  // Whether the page's panel is made (false for a page that waits to be made).
  bool InspectorPanelMade(std::string_view Sheet) const;
  // Over the map: the slide buttons (shown in a slide show only) and the full-screen button.
  Gtk::Button& PreviousSlideBtn() noexcept { return FPreviousSlideBtn; }
  Gtk::Button& NextSlideBtn() noexcept { return FNextSlideBtn; }
  Gtk::Button& FullScreenButton() noexcept { return FFullScreenButton; }
  TStylePanel& StylePanel();

  // ---- The icon picker's requests, applied to the selected topics of the shown map
  // The icon of that name ("" removes it), one undo step.
  void IconChosen(const std::string& Name);
  // A picture file made the selected topics' icon through the document's image store.
  void IconPictureChosen(const std::string& FileName);
  // The user chose a sheet in the style sheet gallery.
  void StyleSheetChosen(TStyleSheet& Sheet);
  // The icon added as a picture to the selected topic.
  void ImageFromIconChosen(const std::string& Name);
  // The name an icon gets in the shown document: an own icon ("#" + key) is copied into the
  // document's image store first; "" when it cannot be.
  std::string ResolveIconName(const std::string& Name);
  // Clears InspectorClosedByMode, activates the page, opens the shutter; an inspector no wider than
  // the shutter's minimum gets the default width.
  void ShowInspectorPage(int PageIndex);
  void InspectorPagesChange();
  void UpdateOutlinerActive();
  // Run by the editor control before it loads, replaces or closes its document: a spelling run
  // stops, a drag, the date picker and the presets browser end, and every modal dialog ends as
  // Cancel, so that none of them keeps a part of the map that goes.
  void CloseModalWindows();
  // A click on the tab bar's item of that page: hides the inspector when the page shows, else runs
  // the page's Show action.
  void InspectorTabClick(int PageIndex);
  // Keeps the inspector narrower than the form less the shutter and 64 pixels.
  void AdjustInspectorWidth();
  bool InspectorClosed() const { return FInspectorShutter.GetClosed(); }
  bool InspectorClosedByMode() const noexcept { return FInspectorClosedByMode; }
  int InspectorWidth() const;
  void SetInspectorWidth(int Width);
  // The component name of the active page; "" for none.
  std::string ActiveInspectorTab() const;

  // What the overview shows and does, on the map control.
  TOverviewInfo GetOverviewInfo() override;
  void PaintOverview(TCairoContext& Context) override;
  void ScrollByMapDelta(int DX, int DY) override;
  void CenterOnMapPoint(int X, int Y) override;
  void ZoomToMapRect(const TRect& Rect) override;

  // The enabling pass over the actions, the modified mark, the read-only state and the counts.
  void ActionListUpdate();
  // The text of the counts panel.
  std::string StatusCountsText() const;
  std::string ModifiedPanelText() const { return FModifiedLabel.get_text(); }

  // What the action bars over the map show: the form's actions and copies of its submenus.
  TAction* FindBarAction(std::string_view Name) override;
  TSubmenu MakeBarSubmenu(std::string_view Name) override;

  // The close query: commits and never refuses. When the save fails, OnSaveFailure (by default a
  // question box) chooses: retry, save to another file, or give the edits up.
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
  void BuildMenus();
  void BuildToolbar();
  Gtk::MenuItem* MakeMenuEntry(const TMenuEntry& Entry);
  // An action that only shows the caption of a submenu or of an item of the form's own.
  TAction& CaptionAction(const TMenuEntry& Entry);
  // The entries of Items this form shows. The character map's item stays until CompleteMenus has
  // searched the program path.
  std::vector<TMenuEntry> ShownEntries(const std::vector<TMenuEntry>& Items);
  // Menu's items for Entries, which ShownEntries gave.
  void FillMenu(Gtk::Menu& Menu, const std::vector<TMenuEntry>& Entries);
  // Marks the check-box menu's items of the selected topics' state; false without a selected topic.
  bool MarkCheckboxState();
  // The file chooser of the link commands.
  std::optional<std::string> SelectLinkFile(TLinkFileKind Kind, const std::string& Folder);
  // Keeps the shown entries of Items for CompleteMenus to fill Menu with; false when none of them
  // is shown.
  bool FillLater(Gtk::Menu& Menu, const std::vector<TMenuEntry>& Items);
  void CompleteMenusAfterFirstPaint();
  void FillCentralThemeMenu(Gtk::Menu& Menu);
  void FillHistoryMenu(Gtk::Menu& Menu);
  // At the selected element, else at the control's corner (the menu key).
  void PopupAtSelection(Gtk::Menu& Menu);
  void PopupAt(Gtk::Menu& Menu, int X, int Y);
  void InlineEditingChanged();
  void UpdateZoomCaption();
  void UpdateModifiedIndicator(bool Modified);
  void ApplyUIMode();
  void ToggleSlideShow();
  // The slide buttons and the map's slide keys step through the slides in a slide show only.
  void SlideStep(void (TSlidesForm::*Step)());
  void CreateSlideButtons();
  // The shown document changed: a slide show starts again, or ends without slides.
  void EditorDocumentChanged();
  void Print();
  void PrintOutline();
  void ExportOutline();
  void Mail();
  void WatchClipboard();
  void CreateZoomOverview();
  TEditorHostState HostState() const;
  void RestoreState();
  // Keeps the overview at the bottom-right corner of the map control.
  void EditorResized();
  void WatchHostWindow();
  // Spreads the free width of the top dock over the toolbar's separators.
  void ToolbarResize();
  // The toolbar customisation dialog for the standard toolbar.
  void CustomizeItemClick();
  void CreateInspector();
  // Puts Panel onto the empty sheet of that component name ("OutlinerTab", "NoteTab"); Focus
  // is what the sheet's Show action focuses (Panel itself when null). Not owned.
  void SetInspectorPanel(std::string_view Sheet, Gtk::Widget& Panel, Gtk::Widget* Focus = nullptr);
  // The outline, note and icon picker panels on their pages, bound to the map.
  void CreatePanels();
  void MakeNotePanel();
  void MakeOutliner();
  void MakeIconPicker();
  void MakeStyleSelector();
  void MakeSlidesPanel();
  void MakeStylePanel();
  // Makes the page's panel now if it waits to be made.
  void EnsureInspectorPanel(int Index);
  void EnsureInspectorPanel(std::string_view Sheet) { EnsureInspectorPanel(InspectorPageIndex(Sheet)); }
  // Once the map is painted, the panels still waiting are made one per idle moment.
  void MakeWaitingPanelsAfterFirstPaint();
  void BuildInspectorTabBar();
  // Toolbars, menus and tabs take the current tool images (after a change of their size or of the
  // appearance too).
  void UpdateToolImages();
  void UpdateSlideButtonImages();
  // The tab bar's items are checked exactly for the page that shows.
  void UpdateInspectorTabBar();
  bool InspectorPageShowing(int PageIndex) const;
  void ShowPageAction(int PageIndex);
  void HideInspector();

  std::unique_ptr<TActionList> FActions, FWindowActions, FSubmenuActions, FUnsupportedActions, FMenuCaptions;
  std::unique_ptr<TActionListState> FActionState;
  // Freed before the panel, while its window still exists.
  std::unique_ptr<TMindMapEditorWidget> FEditor;
  std::unique_ptr<TEditorCommands> FCommands;
  // Lies over the control: freed before it.
  std::unique_ptr<TMapSearchForm> FSearchBar;
  std::unique_ptr<TBrainstormForm> FBrainstormBar;
  TEditorWindowForm FWindowForm;
  Gtk::Box FTopDockBox{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Toolbar FTopDock;
  // The standard toolbar as the layout store knows it.
  std::shared_ptr<TGtkToolbarView> FStdToolbarView;
  Gtk::Toolbar FInspectorTabBar;
  std::vector<Gtk::ToggleToolButton*> FInspectorTabItems;
  bool FTabBarGuard = false;
  Gtk::Box FMainPanel{Gtk::ORIENTATION_HORIZONTAL};
  THVShutter FInspectorShutter{TShutterAlign::saRight};
  Gtk::ScrolledWindow FInspectorPanel;
  Gtk::Notebook FInspectorPages;
  // One per page row: the sheet and what its Show action focuses.
  struct TInspectorSheet {
    std::unique_ptr<Gtk::Box> Box;
    Gtk::Widget* Focus = nullptr;
    // Makes the page's panel; empty once it is made.
    std::function<void()> Make;
  };
  std::vector<TInspectorSheet> FInspectorSheets;
  std::unique_ptr<TOutlinerPanel> FOutliner;
  std::unique_ptr<TNotePanel> FNotePanel;
  std::unique_ptr<TIconPickerPanel> FIconPicker;
  std::unique_ptr<TStyleSelectorPanel> FStyleSelector;
  std::unique_ptr<TSlidesForm> FSlidesPanel;
  Gtk::Button FPreviousSlideBtn, FNextSlideBtn, FFullScreenButton;
  // The slide buttons' arrows (0 previous, 1 next) in 24 and 48 pixels, and the tool pictures for
  // the full-screen switch, all tinted in the presentation blue.
  std::unique_ptr<TImageList> FSmallSlideImages, FSlideImages, FFullScreenImages;
  std::unique_ptr<TStylePanel> FStylePanel;
  Gtk::ScrolledWindow FStyleScroller;
  sigc::connection FInspectorPageSwitched;
  bool FInspectorClosedByMode = false;
  int FDefaultInspectorWidth = 220;
  Gtk::ProgressBar FProgressBar;
  sigc::connection FProgressPulse;
  bool FProgressShowing = false;
  // The window BeginProgress made insensitive; nullptr when it was insensitive already.
  Gtk::Window* FProgressWindow = nullptr;
  // The window's focus widget when progress began (a weak pointer).
  GtkWidget* FProgressFocus = nullptr;
  Gtk::ToolButton* FScaleBtn = nullptr;
  Gtk::Box FEditingPanel{Gtk::ORIENTATION_VERTICAL};
  Gtk::EventBox FStatusBarBox;
  TStatusBarEx FStatusBar;
  Gtk::CheckButton FReadOnlyBox;
  Gtk::Button FZoomBtn;
  Gtk::Label FModifiedLabel, FCountsLabel, FProgressLabel;
  std::vector<std::pair<std::string, std::unique_ptr<Gtk::Menu>>> FMainMenus;
  std::map<std::string, std::unique_ptr<Gtk::Menu>, std::less<>> FPopups;
  // The drop-down menus of toolbar buttons, and the zoom menu.
  std::vector<std::unique_ptr<Gtk::Menu>> FToolMenus;
  Gtk::Menu FReopenMenu;
  // The items that open the main central theme submenu (enabled exactly with a document).
  std::vector<Gtk::MenuItem*> FCentralThemeItems;
  // The check-box menus' state items with their tags, and whether they are being marked.
  std::vector<std::pair<Gtk::CheckMenuItem*, int>> FCheckboxItems;
  bool FCheckboxMarking = false;
  struct TPendingMenu {
    Gtk::Menu* Menu;
    std::vector<TMenuEntry> Entries;
  };
  // Menus made but not filled yet, in the order they were made.
  std::vector<TPendingMenu> FPendingMenus;
  std::optional<bool> FHasCharacterMap;
  TEditorUIMode FUIMode = TEditorUIMode::umNormal;
  bool FUserReadOnly = false;
  bool FReadOnly = false;
  bool FReadOnlyBoxGuard = false;
  // The document's location as last judged for write protection; statvfs may be slow on network
  // mounts, so it is asked again only when the document moves.
  std::string FProtectedPath;
  bool FProtectedLocation = false;
  bool FStatusbarVisible = true;
  bool FModifiedShown = true;
  bool FCenterPending = false;
  bool FClipboardHasMapData = false;
  unsigned FLastUpdatePass = 0;
  std::string FModifiedText;
  std::unique_ptr<TZoomOverviewWindow> FOverview;
  std::unique_ptr<TNotificationForm> FNotification;
  // The user's choice; the window also hides while the form is hidden.
  bool FOverviewVisible = false;
  sigc::connection FHostConfigured;
  sigc::connection FClipboardOwnerChanged;
  // The separators' width when stretched (0: their own), their own width, and the toolbar width
  // they were last stretched for.
  int FSeparatorStretch = 0;
  int FSeparatorWidth = 0;
  int FStretchedDockWidth = -1;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  std::unique_ptr<TMindMapEditorObserver> FDocumentObserver;
  std::unique_ptr<TRecoveryKeeper> FRecovery;
  // Set while the close query's questions about a failed save are on screen.
  bool FAskingAboutSaveFailure = false;
  std::unique_ptr<TImageSizeObserver> FImageObserver;
};

}  // namespace iw
