// The main window of the single-window form.
#include "shell/gui/IW2MainForms.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/menutoolbutton.h>

#include <algorithm>

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/Dictionaries.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/VersRes.h"
#include "foundation/gui/CondMsgDlg.h"
#include "platform/Actions.h"
#include "platform/Forms.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/ShortCutKeys.h"
#include "shell/IWApps.h"
#include "shell/gui/DocumentsExplorerFrm.h"
#include "shell/gui/ExternalExplorerFrm.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/CloudFolders.h"
#include "storage/DocumentServices.h"
#include "storage/ExternalProviders.h"
#include "storage/Providers.h"
#include "storage/ThumbnailManagers.h"
#include "storage/gui/SearchEdits.h"

namespace iw {

namespace {

// The width in use until a stored one is restored, and the one written when the panel has no width
// request.
constexpr int DesignedNavigatorWidth = 165;
constexpr int ExplorerMinSize = 96;

// Tells the tabs that can be dragged, changed and disconnected from the history's tab. Null, which
// stands for the tab that adds folders, gives false.
bool IsFolderProvider(const TMindMapProvider* Provider) {
  return Provider && Provider->GetKind() != TProviderKind::pkDocument;
}

}  // namespace

// These names go into the form-state store, so changing one makes states already stored under it
// read as a title search.
std::string SearchModeName(TDocumentSearchMode Mode) {
  return Mode == TDocumentSearchMode::dsmFullText ? "mmsmFullText" : "mmsmTitles";
}

TDocumentSearchMode SearchModeFromName(const std::string& Name) {
  // An unknown or empty name, as when nothing has been stored yet, means a search in titles.
  return Name == "mmsmFullText" ? TDocumentSearchMode::dsmFullText : TDocumentSearchMode::dsmTitles;
}

std::string MainWindowCaption(const TMindMapStorage* Storage) {
  const std::string Title = VersionRes().GetFileDescription();
  if (!Storage) return Title;
  const TMindMapProvider* Provider = Storage->GetProvider();
  // With display path P, provider title T and description D the caption is "P - (T) D"; a storage
  // without a provider gives "P - () D".
  return Format("%s - (%s) %s", Storage->GetDisplayPath(), Provider ? Provider->Title : std::string(), Title);
}

// The window's state with its own values: the explorer's width and whether it is closed, and the
// search mode.
class TIdeaweave2MainForm::TStoredState : public TWindowFormState {
 public:
  explicit TStoredState(TIdeaweave2MainForm& Window)
      : TWindowFormState(MainFormStateName, Window, Window.FModes), FWindow(Window) {}

  void GetCustomFormStateAsDictionary(TDictionary& Dictionary) override {
    TWindowFormState::GetCustomFormStateAsDictionary(Dictionary);
    int Width = 0, Height = 0;
    FWindow.FNavigatorPanel.get_size_request(Width, Height);
    // A panel without a width request reports -1, which is replaced by 165 so that the store never
    // receives a negative width.
    Dictionary.AddInteger(ExplorerSplitValue, Width > 0 ? Width : DesignedNavigatorWidth);
    // A full-screen mode closes the explorer only for its time.
    Dictionary.AddBool(ExplorerClosedValue, FWindow.FShutter.GetClosed() && !FWindow.FExplorerHiddenByMode);
    Dictionary.Add(GlobalSearchModeValue, SearchModeName(FWindow.FSearchEdit->SearchMode()));
  }
  void SetCustomFormStateAsDictionary(const TDictionary& Dictionary) override {
    TWindowFormState::SetCustomFormStateAsDictionary(Dictionary);
    const int Width = Dictionary.GetInteger(ExplorerSplitValue, DesignedNavigatorWidth);
    // A stored width of 40 is raised to 96, so the explorer cannot come back too narrow to grab;
    // -1 leaves the height to the layout.
    FWindow.FNavigatorPanel.set_size_request(std::max(Width, ExplorerMinSize), -1);
    // The value is just remembered here. The constructor closes the shutter with it after the
    // widgets have been shown.
    FWindow.FRestoredClosed = Dictionary.GetBool(ExplorerClosedValue, false);
    FWindow.SetSearchMode(SearchModeFromName(Dictionary.GetValue(GlobalSearchModeValue)));
  }

 private:
  TIdeaweave2MainForm& FWindow;
};

// The order of the steps matters. Actions come before the setup tab and the navigator, which look
// them up by name; the navigator comes before TranslateForm, which labels its menu items, and
// before the custom state is restored, which sets the mode of its search box.
TIdeaweave2MainForm::TIdeaweave2MainForm(const std::vector<TMindMapProvider*>& FolderProviders,
                                         TMindMapProvider* FilesProvider) {
  set_default_size(811, 539);
  set_size_request(600, 400);
  FStoredState = std::make_unique<TStoredState>(*this);
  FormStateStore().RestoreFormBounds(*FStoredState);
  FEditorForm = std::make_unique<TMindMapEditorForm>(nullptr, TEditorWindowForm::ewfSingleWindow);
  FEditorForm->SetParentContainer(&FEditorPanel);
  CreateActions();
  // The history's tab goes in first and each folder is then inserted at position 0. Walking the
  // folders backwards keeps their order: for A and B, B goes in first, then A before it, giving A,
  // B, history.
  if (FilesProvider) AddProviderTab(*FilesProvider);
  for (auto It = FolderProviders.rbegin(); It != FolderProviders.rend(); ++It) AddProviderTab(**It, 0);
  CreateSetupTab();
  CreateNavigator();
  TranslateForm();
  // The page is chosen before the handler below is connected, so this first switch does not run
  // it. The two folder actions are already disabled by CreateActions, which suits this tab.
  FProviderPages.set_current_page(FProviderPages.page_num(FSetupTab));
  FProviderPages.signal_switch_page().connect([this](Gtk::Widget*, guint) {
    // The tabs also switch while the window is taken apart, after the search box has gone.
    if (!FSearchEdit) return;
    // Another provider: the results listed are no longer the ones the box would find.
    FSearchEdit->CloseResults(false);
    // Handlers connected this way run after GTK's own, so the current page is already the new one
    // and the active provider is that of the tab switched to.
    const bool Folder = IsFolderProvider(GetActiveTabProvider());
    for (const char* Name : {"ProviderPropsAction", "RemoveProviderAction"})
      if (TAction* A = FGlobalActions->FindAction(Name)) A->SetEnabled(Folder);
  });
  // Folder tabs are dragged into another order among themselves; the history's tab and the tab
  // that adds folders stay last.
  FProviderPages.signal_page_reordered().connect([this](Gtk::Widget* Page, guint Position) {
    // With three folders, a tab dropped at position 4 is moved back to 2. That move may raise the
    // signal again, but 2 is below 3 and the handler then does nothing.
    const int Folders = static_cast<int>(this->FolderProviders().size());
    if (static_cast<int>(Position) >= Folders) FProviderPages.reorder_child(*Page, Folders - 1);
  });
  // The default provider follows the visible tab. It is null while the tab that adds folders is in
  // front.
  MindMapProviders().OnGetDefaultProvider = [this] { return GetActiveTabProvider(); };
  FObserver = std::make_unique<TMindMapEditorObserver>();
  FObserver->OnDocumentChanged = [this](IMindMapEditorInterface* Editor, TMindMapStorage* Storage) {
    // Changes reported for another editor are ignored; without this test they would alter this
    // window's caption and tab.
    if (Editor == static_cast<IMindMapEditorInterface*>(&FEditorForm->Editor())) EditorDocumentChanged(Storage);
  };
  FObserver->OnStorageMoved = [this](TMindMapStorage* Storage) {
    if (Storage && Storage == FEditorForm->GetStorage()) UpdateCaption(Storage);
  };
  for (const TEditorMenus::TMainMenu& M : FEditorForm->Menus().MainMenus()) {
    auto* Item = Gtk::make_managed<Gtk::MenuItem>(M.Caption, true);
    Item->set_submenu(*M.Menu);
    FMenuBar.append(*Item);
  }
  // The last argument, false, runs the handler ahead of GTK's own, which opens the menu and could
  // end the event first. Returning false lets the click go on to the menu bar.
  FMenuBar.signal_button_press_event().connect(
      [this](GdkEventButton*) {
        FEditorForm->Menus().CompleteMenus();
        return false;
      },
      false);
  ApplyShortcuts();
  FEditorForm->OnUIModeChanged = [this](TMindMapEditorForm&) { UIModeChanged(); };
  FEditorForm->OnToggleExplorer = [this] { ToggleExplorer(); };

  FShutter.SetRefControl(&FNavigatorPanel);
  // The minimum is scaled to the screen: 96 at 96 pixels per inch, 144 at 144.
  FShutter.SetMinSize(ExplorerMinSize * ScreenPixelsPerInch() / 96);
  FNavigatorPanel.set_size_request(DesignedNavigatorWidth, -1);
  FBody.pack_start(FNavigatorPanel, Gtk::PACK_SHRINK);
  FBody.pack_start(FShutter, Gtk::PACK_SHRINK);
  FBody.pack_start(FEditorPanel, Gtk::PACK_EXPAND_WIDGET);
  FLayout.pack_start(FMenuBar, Gtk::PACK_SHRINK);
  FLayout.pack_start(FBody, Gtk::PACK_EXPAND_WIDGET);
  add(FLayout);
  // This follows the default width set above, so a stored width replaces it and not the other way
  // round.
  FormStateStore().RestoreCustomState(*FStoredState);
  FeedbackCenter().Delegate = this;
  UpdateCaption(nullptr);
  show_all();
  // The shutter is open while its panel shows: a stored closed explorer is closed once shown.
  FShutter.SetClosed(FRestoredClosed);
}

// Callbacks that hold this window are cut off before its parts go. Another window may have become
// the feedback delegate meanwhile, so that one is cleared only if it is still this window.
TIdeaweave2MainForm::~TIdeaweave2MainForm() {
  if (FeedbackCenter().Delegate == this) FeedbackCenter().Delegate = nullptr;
  MindMapProviders().OnGetDefaultProvider = nullptr;
  FObserver.reset();
  FShutter.SetRefControl(nullptr);
  FEditorForm->OnUIModeChanged = nullptr;
  FEditorForm->OnToggleExplorer = nullptr;
  // The form leaves its panel while both still exist.
  FEditorForm->SetParentContainer(nullptr);
  // The box's drop-down goes before the box's container.
  FSearchPanel.remove(*FSearchEdit);
  // The reset also leaves FSearchEdit null, which is what the tab-switch handler tests when the
  // pages are taken down later.
  FSearchEdit.reset();
}

// Creates the actions by name with plain captions, which TranslateForm replaces. The tab menu's
// items are made from the same actions, so a right click on a tab and the other controls run the
// same code.
void TIdeaweave2MainForm::CreateActions() {
  FGlobalActions = std::make_unique<TActionList>();
  if (TIWImagesDM* Images = IWImagesDM()) FGlobalActions->SetImages(&Images->GetToolImages());
  TAction& Search = FGlobalActions->AddAction("GlobalSearchAction");
  Search.SetCaption("Find");
  Search.SetImageIndex(ToolImageIndex(TToolImage::Search));
  Search.SetShortCut(static_cast<TShortCut>(scCtrl | scShift | 'F'));
  Search.OnExecute = [this](TAction&) {
    // The window is presented first, so that the focus lands in a box of the active window.
    present();
    FSearchEdit->grab_focus();
  };
  TAction& Add = FGlobalActions->AddAction("AddCloudAction");
  Add.SetCaption("Add Cloud");
  Add.SetImageIndex(ToolImageIndex(TToolImage::AddFolder));
  Add.OnExecute = [this](TAction&) {
    if (TExternalProvider* Provider = CreateNewProvider()) {
      // The count of folders is the position just behind the last of them: with two folders at 0
      // and 1 the new tab goes to 2, before the history. When CreateNewProvider gives null,
      // nothing changes.
      AddProviderTab(*Provider, static_cast<int>(FolderProviders().size()));
      ActivateProviderTab(Provider);
    }
  };
  TAction& Props = FGlobalActions->AddAction("ProviderPropsAction");
  Props.SetCaption("Properties");
  Props.SetImageIndex(ToolImageIndex(TToolImage::Properties));
  Props.OnExecute = [this](TAction&) {
    // The cast gives null on the history's tab and on the tab that adds folders, and the action
    // then does nothing.
    auto* P = dynamic_cast<TExternalProvider*>(GetActiveTabProvider());
    if (P && EditProviderProperties(*P))
      for (TProviderTab& Tab : FTabs)
        if (auto* Caption = dynamic_cast<Gtk::Label*>(Tab.Label->get_child()); Caption && Tab.Provider == P)
          Caption->set_text(P->Title);
  };
  TAction& Remove = FGlobalActions->AddAction("RemoveProviderAction");
  Remove.SetCaption("Remove");
  Remove.SetImageIndex(ToolImageIndex(TToolImage::Delete));
  Remove.OnExecute = [this](TAction&) { RemoveActiveProvider(); };
  // Both start disabled because no folder tab is active yet; the tab-switch handler enables them
  // later.
  for (const char* Name : {"ProviderPropsAction", "RemoveProviderAction"})
    FGlobalActions->FindAction(Name)->SetEnabled(false);
  for (TAction* A : {&Search, &Add, &Props, &Remove}) FProviderTabPopup.append(*MakeActionMenuItem(*A));
  FProviderTabPopup.show_all();
}

// Needs GlobalSearchAction from CreateActions, as the looked-up action is used without a test. The
// search mode itself lives in the search box; the two radio items set it and are brought in line
// with it when their menu opens.
void TIdeaweave2MainForm::CreateNavigator() {
  FSearchEdit = std::make_unique<TMindMapSearchEdit>();
  FSearchEdit->set_has_tooltip(false);
  FSearchPanel.pack_start(*FSearchEdit, Gtk::PACK_EXPAND_WIDGET);
  Gtk::MenuToolButton* SearchItem = MakeActionMenuToolButton(*FGlobalActions->FindAction("GlobalSearchAction"));
  SearchItem->set_name("SearchItem");
  Gtk::RadioMenuItem::Group Group;
  FSearchTitlesItem = Gtk::make_managed<Gtk::RadioMenuItem>(Group, "");
  FFullTextSearchItem = Gtk::make_managed<Gtk::RadioMenuItem>(Group, "");
  FSearchScopeMenu.append(*FSearchTitlesItem);
  FSearchScopeMenu.append(*FFullTextSearchItem);
  FSearchScopeMenu.show_all();
  // The items show the box's mode whenever the menu opens.
  FSearchScopeMenu.signal_show().connect([this] {
    (FSearchEdit->SearchMode() == TDocumentSearchMode::dsmFullText ? FFullTextSearchItem : FSearchTitlesItem)
        ->set_active(true);
  });
  // In a radio group the item being switched off is activated too, so each handler acts only when
  // its own item is the active one.
  FSearchTitlesItem->signal_activate().connect([this] {
    if (FSearchTitlesItem->get_active()) SetSearchMode(TDocumentSearchMode::dsmTitles);
  });
  FFullTextSearchItem->signal_activate().connect([this] {
    if (FFullTextSearchItem->get_active()) SetSearchMode(TDocumentSearchMode::dsmFullText);
  });
  SearchItem->set_menu(FSearchScopeMenu);
  FSearchToolbar.append(*SearchItem);
  FSearchToolbar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  FSearchToolbar.set_show_arrow(false);
  FNavigatorDock.pack_start(FSearchToolbar, Gtk::PACK_SHRINK);
  FSearchPanel.set_valign(Gtk::ALIGN_CENTER);
  FNavigatorDock.pack_start(FSearchPanel, Gtk::PACK_EXPAND_WIDGET);
  FNavigatorPanel.pack_start(FNavigatorDock, Gtk::PACK_SHRINK);
  FProviderPages.set_scrollable(true);
  FNavigatorPanel.pack_start(FProviderPages, Gtk::PACK_EXPAND_WIDGET);
}

void TIdeaweave2MainForm::CreateSetupTab() {
  for (Gtk::Label* L : {&FTopLabel, &FDirInfoLabel, &FBottomLabel, &FCloudAdjustLabel}) {
    L->set_line_wrap(true);
    L->set_xalign(0);
    // A tiny natural width keeps the long texts from widening the explorer; they wrap to the width
    // the panel gives them.
    L->set_max_width_chars(1);
  }
  BindAction(FAddCloudButton, *FGlobalActions->FindAction("AddCloudAction"));
  FAddCloudButton.set_halign(Gtk::ALIGN_START);
  FSetupTab.set_border_width(6);
  FSetupTab.pack_start(FAddCloudButton, Gtk::PACK_SHRINK);
  for (Gtk::Label* L : {&FTopLabel, &FDirInfoLabel, &FBottomLabel, &FCloudAdjustLabel})
    FSetupTab.pack_start(*L, Gtk::PACK_SHRINK);
  FProviderPages.append_page(FSetupTab, "+");
}

// Sets captions first and derives the hints from them; the two hints that need a longer text are
// replaced afterwards. It expects the radio items made by CreateNavigator.
void TIdeaweave2MainForm::TranslateForm() {
  auto Caption = [this](const char* Name, const std::string& Text) {
    if (TAction* A = FGlobalActions->FindAction(Name)) A->SetCaption(Text);
  };
  Caption("GlobalSearchAction", Translate("action_search_mind_map", "Search Mind Map"));
  Caption("AddCloudAction", Translate("action_add_directory", "Add Directory"));
  Caption("ProviderPropsAction", Translate("action_properties", "Properties"));
  Caption("RemoveProviderAction", Translate("action_disconnect", "Disconnect"));
  SetActionHintsFromCaptions(*FGlobalActions);
  const std::string AddHint = Translate("windows_clouds_panel_hint_line_1a_new",
                                        "Add a directory to browse folders and mind maps in that directory.");
  TAction& Add = *FGlobalActions->FindAction("AddCloudAction");
  Add.SetHint(MakeTitledHint(Add.Caption(), AddHint));
  TAction& Remove = *FGlobalActions->FindAction("RemoveProviderAction");
  Remove.SetHint(MakeTitledHint(
      Remove.Caption(),
      Translate("action_disconnect_cloud_hint", "Disconnect from External Directory.\\nThis does not delete files.")));
  FSearchTitlesItem->set_label(Translate("search_scope_search_titles", "Search Titles"));
  FFullTextSearchItem->set_label(Translate("search_scope_full_text_search", "Full Text Search"));
  FShutter.SetTitle(MakeTitledHint(Translate("action_toggle_mindmap_explorer", "Toggle Mind Map Explorer"), ""));
  FTopLabel.set_text(AddHint);
  FDirInfoLabel.set_text(Translate("windows_clouds_panel_hint_line_1b_new",
                                   "This directory may optionally by synchronized by a cloud application."));
  FBottomLabel.set_text(Translate("windows_clouds_panel_hint_line_2",
                                  "For the actual synchronization you'll need to install the appropriate cloud "
                                  "application: Dropbox, Google Drive etc."));
  FCloudAdjustLabel.set_text(
      Translate("windows_clouds_panel_hint_line_3_new", "Right click on a tab to change / remove a directory"));
}

// Builds one tab: its caption, its right-click menu if it is a folder, and the form that lists its
// documents. A negative Position puts it before the tab that adds folders. The record in FTabs
// owns the page and the label, while the provider is only pointed to.
void TIdeaweave2MainForm::AddProviderTab(TMindMapProvider& Provider, int Position) {
  TProviderTab Tab{&Provider, std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL), std::make_unique<Gtk::EventBox>()};
  auto* Caption = Gtk::make_managed<Gtk::Label>(Provider.Title);
  if (auto* Folder = dynamic_cast<TExternalProvider*>(&Provider); Folder && !Folder->IsAvailable()) {
    // Kept while its folder is away; Disconnect on the tab's menu removes it.
    Caption->set_text(FolderProviderCaption(*Folder));
    Tab.Label->set_tooltip_text(
        Format(Translate("provider_unavailable_hint", "%s cannot be reached now. Right click on the tab to remove it."),
               Folder->GetRoot()));
  }
  Tab.Label->add(*Caption);
  Tab.Label->set_visible_window(false);
  Tab.Label->show_all();
  if (IsFolderProvider(&Provider))
    Tab.Label->signal_button_press_event().connect([this, P = &Provider](GdkEventButton* Event) {
      // Other buttons and double clicks are passed on, so that the notebook can still switch and
      // drag tabs.
      if (Event->type != GDK_BUTTON_PRESS || Event->button != 3) return false;
      // The tab under the pointer is made active first, because the menu's actions work on the
      // active tab.
      ActivateProviderTab(P);
      FProviderTabPopup.popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
      return true;
    });
  if (auto* Folder = dynamic_cast<TExternalProvider*>(&Provider)) {
    Tab.Explorer = TFormEx::CreateEmbedded<TExternalExplorerFormEx>(*Tab.Page, Folder);
  } else if (const TDocumentServices* Services = DocumentServicesIfMade();
             Services && Services->GetProvider() == &Provider) {
    // The history's tab lists the recent files.
    Tab.RecentFiles = TFormEx::CreateEmbedded<TDocumentsExplorerForm>(*Tab.Page);
  }
  if (Position < 0) {
    // Before the tab that adds folders, when it is there.
    const int Setup = FProviderPages.page_num(FSetupTab);
    // While the setup tab is not in the notebook its page number is -1, which insert_page takes as
    // "append"; this is the case for the history's tab during construction.
    FProviderPages.insert_page(*Tab.Page, *Tab.Label, Setup);
  } else {
    FProviderPages.insert_page(*Tab.Page, *Tab.Label, Position);
  }
  // A tab added after the window was shown has to be shown by itself, as GTK does not switch to a
  // hidden page.
  Tab.Page->show();
  if (Tab.Explorer) FProviderPages.set_tab_reorderable(*Tab.Page, true);
  // The boxes are held by pointer, so moving the record, or growing the vector later, leaves the
  // widgets where the notebook knows them.
  FTabs.push_back(std::move(Tab));
}

Gtk::Box* TIdeaweave2MainForm::ExplorerSlot(const TMindMapProvider* Provider) {
  for (TProviderTab& Tab : FTabs)
    if (Tab.Provider == Provider) return Tab.Page.get();
  return nullptr;
}

TExternalExplorerFormEx* TIdeaweave2MainForm::ExplorerOf(const TMindMapProvider* Provider) {
  for (TProviderTab& Tab : FTabs)
    if (Tab.Provider == Provider) return Tab.Explorer;
  return nullptr;
}

TDocumentsExplorerForm* TIdeaweave2MainForm::RecentFilesExplorer() {
  for (TProviderTab& Tab : FTabs)
    if (Tab.RecentFiles) return Tab.RecentFiles;
  return nullptr;
}

// Looks the provider up by page widget, not by index: FTabs keeps the order of creation, while the
// user can drag pages into another one. The setup tab has no record and gives null.
TMindMapProvider* TIdeaweave2MainForm::ProviderOfTab(int Page) {
  Gtk::Widget* Widget = FProviderPages.get_nth_page(Page);
  for (TProviderTab& Tab : FTabs)
    if (Tab.Page.get() == Widget) return Tab.Provider;
  return nullptr;
}

TMindMapProvider* TIdeaweave2MainForm::GetActiveTabProvider() {
  return ProviderOfTab(FProviderPages.get_current_page());
}

// Walks the notebook's pages instead of FTabs, so the result has the order the user sees.
// CloseQuery saves the folders in this order.
std::vector<TMindMapProvider*> TIdeaweave2MainForm::FolderProviders() {
  std::vector<TMindMapProvider*> Result;
  for (int Page = 0; Page < FProviderPages.get_n_pages(); ++Page)
    if (TMindMapProvider* P = ProviderOfTab(Page); IsFolderProvider(P)) Result.push_back(P);
  return Result;
}

// A provider without a tab, or null, leaves the current tab alone.
void TIdeaweave2MainForm::ActivateProviderTab(const TMindMapProvider* Provider) {
  if (Gtk::Box* Page = ExplorerSlot(Provider)) {
    const int Index = FProviderPages.page_num(*Page);
    if (Index != FProviderPages.get_current_page()) FProviderPages.set_current_page(Index);
  }
}

void TIdeaweave2MainForm::RemoveActiveProvider() {
  TMindMapProvider* Provider = GetActiveTabProvider();
  if (!IsFolderProvider(Provider)) return;
  const std::string Message = Format(
      "%s\n%s", Provider->Title,
      Translate("action_disconnect_cloud_hint", "Disconnect from External Directory.\\nThis does not delete files."));
  // A set OnConfirmRemove takes the place of the message box and gets the same text.
  const bool Confirmed = OnConfirmRemove ? OnConfirmRemove(Message)
                                         : LocalizedMessageDlg(Message, TMsgDlgType::mtConfirmation,
                                                               {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk;
  if (!Confirmed) return;
  // The editor's document must not outlive its provider: it is saved and closed first. Changes
  // that cannot be written keep it open (the editor reports them), and the folder stays connected.
  if (FEditorForm->GetProvider() == Provider) {
    FEditorForm->CommitChanges();
    FEditorForm->Editor().OpenDocument(nullptr, "", "");
    if (FEditorForm->GetProvider() == Provider) return;
  }
  // The search always finds a record, since the active provider was itself read from FTabs.
  auto It = std::find_if(FTabs.begin(), FTabs.end(), [&](const TProviderTab& T) { return T.Provider == Provider; });
  // The page leaves the notebook before the record that owns its widgets is erased.
  FProviderPages.remove_page(*It->Page);
  FTabs.erase(It);
  if (OnProviderRemoved) OnProviderRemoved(*Provider);
  TThumbnailManager::DeleteCacheFolder(*Provider);
  // This comes last because the two calls before it still use the provider.
  MindMapProviders().Remove(Provider);
}

void TIdeaweave2MainForm::SetSearchMode(TDocumentSearchMode Mode) {
  FSearchEdit->SetSearchMode(Mode);
}

void TIdeaweave2MainForm::UpdateCaption(const TMindMapStorage* Storage) {
  set_title(MainWindowCaption(Storage));
}

void TIdeaweave2MainForm::EditorDocumentChanged(TMindMapStorage* Storage) {
  // Opening a document brings its provider's tab to the front. When the document is closed, the
  // tab stays and only the caption returns to the program's name.
  if (Storage) ActivateProviderTab(Storage->GetProvider());
  UpdateCaption(Storage);
}

void TIdeaweave2MainForm::ApplyShortcuts() {
  // Without an application object the actions keep the keys they were created with.
  if (TIdeaweaveApp* App = IdeaweaveApp()) {
    App->LoadGlobalShortcuts(*FGlobalActions);
    App->LoadGlobalShortcuts(FEditorForm->WindowActions());
    App->LoadEditorShortcuts(FEditorForm->ActionList());
  }
}

void TIdeaweave2MainForm::StoreState() {
  FormStateStore().SaveFormBounds(*FStoredState);
  FormStateStore().SaveCustomState(*FStoredState);
}

bool TIdeaweave2MainForm::CloseQuery() {
  // A refusal by the editor form ends the close before anything of the window is stored.
  if (!FEditorForm->FormCloseQuery()) return false;
  for (const TProviderTab& Tab : FTabs) {
    if (Tab.Explorer) Tab.Explorer->SaveState();
    if (Tab.RecentFiles) Tab.RecentFiles->SaveState();
  }
  StoreState();
  std::vector<TExternalProvider*> Folders;
  for (TMindMapProvider* Provider : FolderProviders())
    if (auto* Folder = dynamic_cast<TExternalProvider*>(Provider)) Folders.push_back(Folder);
  try {
    SaveExternalProviders(Folders);
  } catch (...) {
    // A folder list that cannot be written is reported, but it does not keep the window open.
    HandleException(std::current_exception());
  }
  return true;
}

void TIdeaweave2MainForm::ToggleExplorer() {
  // After a toggle by the user the explorer's state is the user's own choice: leaving full screen
  // will not reopen it, and a stored state takes it as it is.
  FExplorerHiddenByMode = false;
  FShutter.SetClosed(!FShutter.GetClosed());
}

void TIdeaweave2MainForm::ShowFeedback(const TFeedbackItem& Item) {
  FEditorForm->ShowFeedback(Item);
}

void TIdeaweave2MainForm::HideFeedback() {
  FEditorForm->HideFeedback();
}

void TIdeaweave2MainForm::BeginProgress(const std::string& Text, int64_t Value) {
  FEditorForm->BeginProgress(Text, Value);
}

void TIdeaweave2MainForm::SetProgressText(const std::string& Text, int64_t Value) {
  FEditorForm->SetProgressText(Text, Value);
}

void TIdeaweave2MainForm::EndProgress() {
  FEditorForm->EndProgress();
}

void TIdeaweave2MainForm::UIModeChanged() {
  if (FEditorForm->UIMode() == TEditorUIMode::umNormal) {
    unfullscreen();
    if (FModes.WasMaximized) maximize();
    // Cleared once used, so the next full-screen period starts from what the window is then.
    FModes.WasMaximized = false;
    FMenuBar.show();
    if (FExplorerHiddenByMode) FShutter.SetClosed(false);
    FExplorerHiddenByMode = false;
  } else {
    // From one full-screen mode to another the window keeps what it is to return to.
    if (!FFullScreenMode) {
      // Both values have to be read before the shutter is closed and the window goes full screen
      // below. An explorer open at this point is marked as hidden by the mode; one already closed
      // is not, and stays closed on return.
      FModes.WasMaximized = FModes.Maximized;
      FExplorerHiddenByMode = !FShutter.GetClosed();
    }
    FMenuBar.hide();
    FShutter.SetClosed(true);
    fullscreen();
  }
  // Set last, because the test above needs to know whether the previous mode was full screen.
  FFullScreenMode = FEditorForm->UIMode() != TEditorUIMode::umNormal;
}

bool TIdeaweave2MainForm::on_delete_event(GdkEventAny*) {
  if (!CloseQuery()) return true;
  hide();
  // The owner is told after the window is hidden, and nothing here uses the window afterwards.
  // Returning true keeps GTK from destroying it by itself.
  if (OnClosed) OnClosed(*this);
  return true;
}

bool TIdeaweave2MainForm::on_key_press_event(GdkEventKey* Event) {
  FEditorForm->Menus().CompleteMenus();
  // The window's own actions are tried first, then the editor form's window-level ones, then the
  // shortcuts found through the focused part of the window. A key none of them takes goes to GTK,
  // which also handles typing.
  for (TShortCut Code : ShortCutsOfKeyEvent(*Event))
    if (FGlobalActions->IsShortCut(Code) || FEditorForm->WindowActions().IsShortCut(Code)) return true;
  if (DispatchShortCut(*this, *Event)) return true;
  return Gtk::Window::on_key_press_event(Event);
}

bool TIdeaweave2MainForm::on_window_state_event(GdkEventWindowState* Event) {
  FModes.Update(*Event);
  return Gtk::Window::on_window_state_event(Event);
}

bool TIdeaweave2MainForm::on_configure_event(GdkEventConfigure* Event) {
  // GTK handles the event first, so that the stored state looks at the window after its new size
  // is known.
  const bool Handled = Gtk::Window::on_configure_event(Event);
  FStoredState->Configured();
  return Handled;
}

void TIdeaweave2MainForm::on_show() {
  Gtk::Window::on_show();
  // The fitting below is done at the first showing only, so hiding and showing the window later
  // does not undo the explorer's width.
  if (FShown) return;
  FShown = true;
  int Width = 0, Height = 0;
  get_size(Width, Height);
  int Navigator = 0, Unused = 0;
  FNavigatorPanel.get_size_request(Navigator, Unused);
  // The explorer may take at most half of the window: a stored width of 500 in a window 800 wide
  // becomes 400, while 165 stays. The lower limit of 96 still applies.
  if (Navigator > Width / 2) FNavigatorPanel.set_size_request(std::max(Width / 2, ExplorerMinSize), -1);
  FEditorForm->Inspector().AdjustWidth();
}

}  // namespace iw
