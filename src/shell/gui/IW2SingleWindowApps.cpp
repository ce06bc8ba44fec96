// The single-window form of the application object.
#include "shell/gui/IW2SingleWindowApps.h"

#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "editor/StorageMindMapEditors.h"
#include "foundation/Dictionaries.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/FileUtil.h"
#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "foundation/StartDocumentPrefetch.h"
#include "model/document/IWMindMaps.h"
#include "platform/Actions.h"
#include "platform/Notices.h"
#include "platform/QuitRequests.h"
#include "platform/SysUtils.h"
#include "shell/EditorWindowList.h"
#include "shell/PrevInst.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2MainForms.h"
#include "shell/gui/IW2SearchForms.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "shell/gui/NewDocumentDialogs.h"
#include "shell/gui/RecoveryDialogs.h"
#include "storage/CloudFolders.h"
#include "storage/DocumentServices.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Favorites.h"
#include "storage/SearchCaches.h"

namespace iw {

TSingleWindowApp::TSingleWindowApp(TAppEnvironment Environment)
    : TIdeaweaveApp(TAppForm::afSingleWindow, std::move(Environment)) {
  // The document services keep the history of documents opened outside the folders, with its
  // "Files" provider.
  FFilesProvider = GetDocumentServices().GetProvider();
  FLastDocument = TStorageHistoryManager::CreatePoint("", "");
  FSearchServices = std::make_unique<TIWSearchServices>(*FFilesProvider);
  LoadState();
}

TSingleWindowApp::~TSingleWindowApp() {
  FFavoritesWindow.reset();
  FDirectorySearchWindow.reset();
  // The editor closes its document while its provider is still there.
  FMainForm.reset();
  FSearchServices.reset();
  for (TMindMapProvider* Provider : FFolderProviders)
    if (MindMapProviders().Contains(Provider)) MindMapProviders().Remove(Provider);
  FreeDocumentServices();
  if (MindMapProviders().Contains(FFilesProvider)) MindMapProviders().Remove(FFilesProvider);
}

std::string TSingleWindowApp::SettingsFile(const std::string& Name) const {
  return Environment().DataFolder + "Settings/" + Name;
}

void TSingleWindowApp::LoadState() {
  FavoritesStore().SetFileName(SettingsFile(FavoritesFileName));
  FavoritesStore().Load();
  TStorageHistoryManager::GetRecentList().LoadFromFile(SettingsFile(NavigationHistoryFileName));
  TDictionary State;
  if (FormStateStore().GetStateDictionary(AppStateName, State)) {
    FLastDocument->SetPath(State.GetValue(ActiveDiagramValue));
    FLastDocument->SetProviderName(State.GetValue(ActiveProviderValue));
    DefaultDirectory = State.GetValue(DefaultDirectoryValue);
  }
  StateLoaded = true;
}

void TSingleWindowApp::SaveState() {
  if (!StateLoaded) return;
  try {
    std::error_code Error;
    std::filesystem::create_directories(ExtractFilePath(SettingsFile(NavigationHistoryFileName)), Error);
    TStorageHistoryManager::GetRecentList().SaveToFile(SettingsFile(NavigationHistoryFileName));
  } catch (...) {
    HandleException(std::current_exception());
  }
  TDictionary State;
  std::string Path, ProviderName;
  if (FMainForm)
    if (TMindMapStorage* Storage = FMainForm->EditorForm().GetStorage()) {
      Path = Storage->GetPath();
      if (const TMindMapProvider* Provider = Storage->GetProvider()) ProviderName = Provider->Name;
    }
  State.Add(ActiveDiagramValue, Path);
  State.Add(ActiveProviderValue, Path.empty() ? std::string() : ProviderName);
  State.AddIfNotEmpty(DefaultDirectoryValue, DefaultDirectory);
  FormStateStore().SetStateDictionary(AppStateName, State);
  FavoritesStore().Save();
  try {
    GetDocumentServices().Save();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

std::vector<TMindMapProvider*> TSingleWindowApp::LoadFolderProviders() {
  std::vector<TExternalProvider*> Folders;
  LoadExternalProviders(Folders);
  // Without stored folders the explorer shows the folder the file dialogs start in.
  if (Folders.empty())
    if (const std::string Root = DialogFolder(""); !Root.empty()) Folders.push_back(CreateDefaultProvider(Root));
  FFolderProviders.assign(Folders.begin(), Folders.end());
  return FFolderProviders;
}

TMindMapProvider* TSingleWindowApp::FindProviderOfPath(const std::string& Path) const {
  return GetDocumentServices().FindProviderOfPath(Path);
}

bool TSingleWindowApp::OpenFile(const std::string& Path) {
  if (!FMainForm) return false;
  for (const std::string& Document : ResolveDocuments({Path})) {
    const std::string Normal = NormalDocumentPath(Document);
    TStorageMindMapEditor& Editor = FMainForm->EditorForm().Editor();
    try {
      Editor.OpenDocument(FindProviderOfPath(Normal), Normal, "");
    } catch (...) {
      HandleException(std::current_exception());
    }
    // Only the document asked for: one whose changes could not be written stays open in its place.
    if (const TMindMapStorage* Storage = Editor.GetStorage();
        Storage && !Editor.LoadFailed() && Storage->IsSameDocument(Storage->GetProvider(), Normal))
      return true;
  }
  return false;
}

bool TSingleWindowApp::OpenDocuments(const std::vector<std::string>& Paths) {
  // One document is shown at a time: the first that opens.
  for (const std::string& Path : Paths)
    if (OpenFile(Path)) return true;
  return false;
}

void TSingleWindowApp::OpenDocument(TMindMapProvider* Provider, const std::string& Path, const std::string& ElementId) {
  if (!Provider || Provider->GetKind() == TProviderKind::pkDocument) Provider = FindProviderOfPath(Path);
  CurrentEditor()->OpenDocument(Provider, Path, ElementId);
}

void TSingleWindowApp::AutoSaveDocuments() {
  if (FMainForm) FMainForm->EditorForm().AutoSave();
}

void TSingleWindowApp::SaveModifiedDocuments() {
  if (FMainForm) FMainForm->EditorForm().CommitChanges();
}

void TSingleWindowApp::CloseAllDocuments() {
  // Asked again from inside the close's own save or question: the close that runs decides.
  if (!FMainForm || FClosing) return;
  // A document of a later start that came during the final save would open in the window that
  // closes: from the start of the close, later starts open their documents themselves.
  CloseHandOver();
  FClosing = true;
  const bool Closed = FMainForm->CloseQuery();
  FClosing = false;
  if (!Closed) {
    ReopenHandOver();
    return;
  }
  FMainForm->hide();
  if (FQuit) FQuit();
}

bool TSingleWindowApp::OpenDocumentWithDialog(const std::string&) {
  std::vector<std::string> Files = AskDocumentsToOpen("", TAppForm::afSingleWindow);
  if (Files.empty()) return false;
  return OpenFile(Files.front());
}

bool TSingleWindowApp::NewDocumentFromTemplate(const std::string& Folder) {
  if (!FMainForm) return false;
  TMindMapEditorForm& Form = FMainForm->EditorForm();
  TMindMapProvider* Provider = nullptr;
  return NewDocumentFromChosenTemplate(
      {},
      [&](const TTemplateChoice& Choice) {
        // The open document is written before a file is made for the new one: changes that cannot
        // be written keep it open, and no new file is left behind that would not open.
        Form.CommitChanges();
        if (Form.Editor().MindMap().IsModified())
          throw EExternalStorageSaveError(std::string_view(Form.GetDocumentPath()));
        Provider = FindProviderOfPath(Folder);
        if (auto* FolderProvider = dynamic_cast<TExternalProvider*>(Provider))
          return FolderProvider->CreateNewDocument(Folder, Choice.FileName, TNewDocumentNaming::ndnAskName,
                                                   Choice.Title);
        return GetDocumentServices().NewDocument(Folder, Choice.FileName, Choice.Title);
      },
      [&](const std::string& Path) -> TMindMapEditorForm* {
        OpenDocument(Provider, Path, "");
        const TMindMapStorage* Storage = Form.GetStorage();
        return Storage && Storage->GetPath() == Path && !Form.Editor().LoadFailed() ? &Form : nullptr;
      });
}

void TSingleWindowApp::ReopenLastDocument() {
  const std::string& Path = FLastDocument->GetPath();
  if (Path.empty()) return;
  TMindMapProvider* Provider = MindMapProviders().FindByName(FLastDocument->GetProviderName());
  if (Provider && Provider->GetKind() == TProviderKind::pkDocument) Provider = FindProviderOfPath(Path);
  if (!Provider || !Provider->DocumentExists(Path)) return;
  try {
    CurrentEditor()->OpenDocument(Provider, Path, "");
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TSingleWindowApp::ShowRecoveryDialog(const std::vector<TRecoveryEntry>& Entries) {
  RunRecoveryDialog(*this, Entries);
}

TStorageMindMapEditor* TSingleWindowApp::OpenEditorOf(const std::string& Path) {
  return OpenFile(Path) ? &FMainForm->EditorForm().Editor() : nullptr;
}

bool TSingleWindowApp::Run(TV1Conversion, const std::vector<std::string>& StartDocuments,
                           TStartDocumentPrefetch* Prefetch) {
  BeginStart();
  // The one window opens its start document through the explorer of its folder, without the tree
  // read ahead: it goes before the window is built.
  if (Prefetch) Prefetch->Drop();
  FMainForm = std::make_unique<TIdeaweave2MainForm>(LoadFolderProviders(), FFilesProvider);
  // The explorers, the search box and this object open documents in the one editor.
  TStorageMindMapEditor& Editor = FMainForm->EditorForm().Editor();
  SetCurrentEditor(IMindMapEditorInterfacePtr(IMindMapEditorInterfacePtr(), &Editor));
  FMainForm->EditorForm().KeepRecoveryIn(RecoveryStore());
  FMainForm->OnProviderRemoved = [this](TMindMapProvider& Provider) { std::erase(FFolderProviders, &Provider); };
  Glib::RefPtr<Glib::MainLoop> Loop = Glib::MainLoop::create();
  FQuit = [Loop] { Loop->quit(); };
  FMainForm->property_is_active().signal_changed().connect([this] { FPosts.Post([this] { CommitIfDeactivated(); }); });
  FMainForm->OnClosed = [this](TIdeaweave2MainForm&) {
    if (FQuit) FQuit();
  };
  // The window's close button closes as the quit command does, before the window's own handler.
  FMainForm->signal_delete_event().connect(
      [this](GdkEventAny*) {
        CloseAllDocuments();
        return true;
      },
      false);
  // A map the last run could not save is shown in place of the start document.
  if (!OfferRecoveredMaps() && !QuitSignalled() && !OpenDocuments(StartDocuments)) ReopenLastDocument();
  PostStarted();
  Loop->run();
  FQuit = nullptr;
  return true;
}

void TSingleWindowApp::CommitIfDeactivated() {
  if (!FMainForm || !ApplicationDeactivated()) return;
  if (FMainForm->EditorForm().InlineEditing()) return;
  try {
    FMainForm->EditorForm().CommitChanges();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TSingleWindowApp::Started() {
  StartTimers();
  CurrentEditor()->PrepareDocument({});
}

void TSingleWindowApp::ShowFavoritesWindow() {
  ShowSearchWindow(FFavoritesWindow, TSearchFormKind::sfkFavorites, *FSearchServices, FFilesProvider,
                   TSearchWindowPlace::swpNormal);
}

void TSingleWindowApp::ShowDirectorySearchWindow() {
  ShowSearchWindow(FDirectorySearchWindow, TSearchFormKind::sfkDirectories, *FSearchServices, FFilesProvider,
                   TSearchWindowPlace::swpNormal);
}

void TSingleWindowApp::BringToFront() {
  if (FMainForm) {
    FMainForm->deiconify();
    FMainForm->present();
  }
}

void TSingleWindowApp::ApplyShortcuts() {
  if (FMainForm) FMainForm->ApplyShortcuts();
}

void TSingleWindowApp::BuildShortcutActionLists() {
  TIdeaweaveApp::BuildShortcutActionLists();
  if (!FMainForm) return;
  CopyActions(FMainForm->EditorForm().ActionList(), *EditorShortcutActions());
  CopyActions(FMainForm->GlobalActions(), *GlobalShortcutActions());
  CopyActions(FMainForm->EditorForm().WindowActions(), *GlobalShortcutActions());
}

bool TSingleWindowApp::AskNewFeatures() {
  Gtk::MessageDialog Box(
      Translate("new_features_dialog_message", "Check the New Features and Video Tutorials available for this update."),
      false, Gtk::MESSAGE_INFO, Gtk::BUTTONS_NONE, true);
  if (FMainForm) Box.set_transient_for(*FMainForm);
  Box.set_title(Translate("new_features_dialog_title", "New Features"));
  Box.add_button(Translate("action_more_info", "More Info…"), Gtk::RESPONSE_OK);
  Box.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Box.set_default_response(Gtk::RESPONSE_OK);
  return Box.run() == Gtk::RESPONSE_OK;
}

}  // namespace iw
