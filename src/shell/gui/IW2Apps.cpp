// The multi-window form of the application object.
#include "shell/gui/IW2Apps.h"

#include <glibmm/main.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/messagedialog.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/Dictionaries.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FileUtil.h"
#include "foundation/FormStates.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/StartDocumentPrefetch.h"
#include "foundation/Timers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/QuitRequests.h"
#include "platform/SysUtils.h"
#include "shell/FeedbackRouters.h"
#include "shell/PrevInst.h"
#include "shell/SettingsConverters.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/IW2SearchForms.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "shell/gui/NewDocumentDialogs.h"
#include "shell/gui/RecoveryDialogs.h"
#include "storage/BuiltInDocuments.h"
#include "storage/DefaultMaps.h"
#include "storage/ExternalProviders.h"
#include "storage/Favorites.h"
#include "storage/MindMapStores.h"
#include "storage/SearchCaches.h"
#include "storage/ThumbnailManagers.h"
#include "storage/gui/ExportLocalDialogs.h"
#include "storage/gui/TemplatesFrm.h"

namespace iw {

namespace {

// One list for the whole program, created on first use. It is emptied when the handlers run.
std::vector<std::function<void()>>& FirstMapPaintHandlers() {
  static std::vector<std::function<void()>> Handlers;
  return Handlers;
}

// Calls the first-paint handlers once the canvas's first paint of a loaded map is done: the canvas
// handles its own draw signal, so they run from the loop's next turn after that paint.
void WatchFirstMapPaint(TMindMapEditorWidget& Control) {
  // Tested once, when a window is made: with no handler waiting, the window is not watched at all.
  if (FirstMapPaintHandlers().empty()) return;
  // The handler has to disconnect itself, but its connection exists only after connect returns.
  // The shared holder is captured first and filled afterwards.
  auto Connection = std::make_shared<sigc::connection>();
  *Connection = Control.Canvas().signal_draw().connect(
      [&Control, Connection](const Cairo::RefPtr<Cairo::Context>&) {
        // A paint without a loaded map does not count, and the watch goes on. False lets the
        // canvas's own draw handler run.
        if (!Control.MindMap().IsLoaded()) return false;
        Connection->disconnect();
        if (!FirstMapPaintHandlers().empty())
          PostToMainLoop([] {
            // The list is emptied before the first call. If two windows have both posted this, the
            // second finds nothing to run, and a handler added by a handler goes into the new list
            // instead of disturbing the loop.
            for (const std::function<void()>& Handler : std::exchange(FirstMapPaintHandlers(), {})) Handler();
          });
        return false;
      },
      false);
}

// A window stays only for a document that opened and could be read.
bool ShowsReadableDocument(TMindMapEditorForm& Form) {
  return Form.GetStorage() && !Form.Editor().LoadFailed();
}

}  // namespace

// An empty function is dropped, since calling it later would throw.
void AfterFirstMapPaint(std::function<void()> Handler) {
  if (Handler) FirstMapPaintHandlers().push_back(std::move(Handler));
}

// The provider comes first because the thumbnails and the search services are built on it. The
// provider list owns it, and FFilesProvider is a plain pointer that stays valid until the
// destructor removes it.
TMultiWindowApp::TMultiWindowApp(TAppEnvironment Environment)
    : TIdeaweaveApp(TAppForm::afMultiWindow, std::move(Environment)) {
  FFilesProvider = static_cast<TDocumentsProvider*>(MindMapProviders().Add(std::make_unique<TDocumentsProvider>()));
  FFilesProvider->OnNewDocumentFile = AskNewDocumentFile;
  MindMapProviders().OnGetDefaultProvider = [this] { return static_cast<TMindMapProvider*>(FFilesProvider); };
  // Saves keep a picture of each document for the lists that show them (the recent files).
  FThumbnails = std::make_unique<TThumbnailManager>(*FFilesProvider);
  FSearchServices = std::make_unique<TIWSearchServices>(*FFilesProvider);
  // A closed window starts this timer instead of ending the program directly. EndIfNoWindows looks
  // at the window list when the timer fires, so a window opened in between keeps the program
  // running.
  FEndTimer = std::make_unique<TOneShotTimer>();
  FEndTimer->SetInterval(10);
  FEndTimer->OnTimer = [this](TTimerPoolComponent&) { EndIfNoWindows(); };
  // The router gets a function, not a list, so it can ask for the windows open at that moment.
  FFeedbackRouter = std::make_unique<TFeedbackRouter>([this] {
    std::vector<TIW2EditorWindow*> Windows = FWindows.Windows();
    return std::vector<IFeedbackWindow*>(Windows.begin(), Windows.end());
  });
  FeedbackCenter().Delegate = FFeedbackRouter.get();
  LoadState();
}

// Takes things down in the reverse order of their use: the timer before the windows it checks, the
// search windows before the search services, and the provider after everything built on it. The
// delegate is cleared only if it is still this object's router.
TMultiWindowApp::~TMultiWindowApp() {
  if (FeedbackCenter().Delegate == FFeedbackRouter.get()) FeedbackCenter().Delegate = nullptr;
  FEndTimer.reset();
  FFavoritesWindow.reset();
  FDirectorySearchWindow.reset();
  FSearchServices.reset();
  FWindows.Clear();
  FClosedWindows.clear();
  FThumbnails.reset();
  MindMapProviders().OnGetDefaultProvider = nullptr;
  MindMapProviders().Remove(FFilesProvider);
}

std::string TMultiWindowApp::RecentFilesPath() const {
  return Environment().DataFolder + "Settings/" + RecentFilesFileName;
}

std::string TMultiWindowApp::FavoritesPath() const {
  return Environment().DataFolder + "Settings/" + FavoritesFileName;
}

// A missing recent files list is normal at a first start and is passed over. An exception while
// reading it is reported, and the rest of the state still loads.
void TMultiWindowApp::LoadState() {
  FavoritesStore().SetFileName(FavoritesPath());
  FavoritesStore().Load();
  try {
    std::error_code Error;
    if (std::filesystem::exists(RecentFilesPath(), Error)) FRecentFiles.LoadFromFile(RecentFilesPath());
  } catch (...) {
    HandleException(std::current_exception());
  }
  TDictionary State;
  if (FormStateStore().GetStateDictionary(AppStateName, State))
    DefaultDirectory = State.GetValue(DefaultDirectoryValue);
  // Set last, because SaveState does nothing before it: a save during an unfinished load would
  // write empty lists over the stored ones.
  StateLoaded = true;
}

void TMultiWindowApp::SaveState() {
  if (!StateLoaded) return;
  try {
    std::error_code Error;
    // An error here is ignored on purpose; the save that follows is the step whose exception is
    // reported. The favourites and the form state are still stored after it.
    std::filesystem::create_directories(ExtractFilePath(RecentFilesPath()), Error);
    FRecentFiles.SaveToFile(RecentFilesPath());
  } catch (...) {
    HandleException(std::current_exception());
  }
  FavoritesStore().Save();
  TDictionary State;
  State.AddIfNotEmpty(DefaultDirectoryValue, DefaultDirectory);
  FormStateStore().SetStateDictionary(AppStateName, State);
}

bool TMultiWindowApp::OpenDocuments(const std::vector<std::string>& Paths) {
  return OpenDocuments(Paths, nullptr);
}

bool TMultiWindowApp::OpenDocuments(const std::vector<std::string>& Paths, TStartDocumentPrefetch* Prefetch) {
  bool Opened = false;
  // TryOpenPath stands before the "||" so that it runs for each path. If only the first of three
  // opens, the other two are still tried and the result stays true. With no paths the result is
  // false.
  for (const std::string& Path : ResolveDocuments(Paths)) Opened = TryOpenPath(Path, Prefetch) != nullptr || Opened;
  return Opened;
}

// Connects the window before opening its document, so that nothing the opening sets off is missed.
// A failed open is reported here and the window is returned all the same; TryOpenPath then checks
// whether it shows a readable document.
std::unique_ptr<TIW2EditorWindow> TMultiWindowApp::CreateEditorWindow(const std::string& Path,
                                                                      TStartDocumentPrefetch* Prefetch) {
  auto Window = std::make_unique<TIW2EditorWindow>();
  Window->OnClosed = [this](TIW2EditorWindow& Sender) { WindowClosed(Sender); };
  Window->EditorForm().Menus().OnFillRecentMenu = [this](Gtk::Menu& Menu) { FillRecentMenu(Menu); };
  // When the focus moves between two windows of the program, there can be a moment with neither
  // active. The check is posted to a later loop turn, when the new window has had the chance to
  // become active.
  Window->property_is_active().signal_changed().connect([this] { FPosts.Post([this] { CommitIfDeactivated(); }); });
  WatchFirstMapPaint(Window->EditorForm().EditorControl());
  Window->EditorForm().KeepRecoveryIn(RecoveryStore());
  try {
    Window->EditorForm().OpenDocument(*FFilesProvider, NormalDocumentPath(Path), Prefetch);
  } catch (...) {
    HandleException(std::current_exception());
  }
  return Window;
}

void TMultiWindowApp::StoreActiveWindowState() {
  for (TIW2EditorWindow* Window : FWindows.Windows())
    if (Window->is_active()) Window->StoreState();
}

TIW2EditorWindow& TMultiWindowApp::OpenPath(const std::string& Path) {
  if (TIW2EditorWindow* Window = TryOpenPath(Path)) return *Window;
  throw EAbort();  // the editor reported the failure, naming the file
}

// Path goes to the recent files for a window that was already open as well as for a new one, but
// not after a failure.
TIW2EditorWindow* TMultiWindowApp::TryOpenPath(const std::string& Path, TStartDocumentPrefetch* Prefetch) {
  // A new window opens where the window the user works in is.
  StoreActiveWindowState();
  TIW2EditorWindow* Window = FWindows.Find(Path);
  if (!Window) {
    std::unique_ptr<TIW2EditorWindow> Made = CreateEditorWindow(Path, Prefetch);
    // The new window is still owned by Made and not yet in FWindows, so returning here destroys
    // it.
    if (!ShowsReadableDocument(Made->EditorForm())) return nullptr;
    Window = &FWindows.Add(std::move(Made));
  }
  Window->Raise();
  FRecentFiles.Add(Path);
  return Window;
}

TIW2EditorWindow* TMultiWindowApp::FindEditorWindow(const std::string& Path) const {
  return FWindows.Find(Path);
}

TIW2EditorWindow* TMultiWindowApp::FirstEditorWindow() const noexcept {
  return FWindows.First();
}

// Goes through all top-level windows of the program, not just the editors, so a search window with
// the focus counts as well.
bool ApplicationDeactivated() {
  for (Gtk::Window* Window : Gtk::Window::list_toplevels())
    if (Window->is_active() || (Window->get_modal() && Window->get_visible())) return false;
  return true;
}

// Runs a loop turn after the focus change, so the state is tested again here. The try stands
// inside the loop: a document that fails to save does not keep the others from being saved.
void TMultiWindowApp::CommitIfDeactivated() {
  if (!ApplicationDeactivated()) return;
  for (TIW2EditorWindow* Window : FWindows.Windows()) {
    if (Window->EditorForm().InlineEditing()) continue;
    try {
      Window->CommitDocument();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

void TMultiWindowApp::FillRecentMenu(Gtk::Menu& Menu) {
  // get_children answers a vector of its own, so items can be removed while going through it.
  for (Gtk::Widget* Item : Menu.get_children()) Menu.remove(*Item);
  // The item shows the file name and its tooltip the full path, which tells files of the same name
  // apart. Path is captured by value, because opening it changes the list this loop reads.
  for (const std::string& Path : FRecentFiles.Items()) {
    auto* Item = Gtk::make_managed<Gtk::MenuItem>(ExtractFileName(Path));
    Item->set_tooltip_text(Path);
    // Opened on the next loop turn: the menu that holds the item is rebuilt meanwhile.
    Item->signal_activate().connect([this, Path] { FPosts.Post([this, Path] { OpenPath(Path); }); });
    Menu.append(*Item);
  }
  Menu.show_all();
}

// Take moves the window out of FWindows, so it no longer counts as open, while FClosedWindows
// keeps the object alive until the posted step. A window that is not in the list is left alone.
void TMultiWindowApp::WindowClosed(TIW2EditorWindow& Window) {
  if (std::unique_ptr<TIW2EditorWindow> Closed = FWindows.Take(&Window)) {
    // The window is still inside its own handler: it goes on the next loop turn.
    FClosedWindows.push_back(std::move(Closed));
    FPosts.Post([this] { FClosedWindows.clear(); });
  }
  FEndTimer->SetEnabled(true);
}

void TMultiWindowApp::EndIfNoWindows() {
  // FQuit is set only while Run has its main loop, so outside of that there is nothing to end.
  if (!FWindows.Empty() || !FQuit) return;
  // Later starts that come from now on open their documents themselves.
  CloseHandOver();
  FQuit();
}

// Each window has its own try: an exception from one is reported and the next is still saved.
void TMultiWindowApp::AutoSaveDocuments() {
  for (TIW2EditorWindow* Window : FWindows.Windows()) {
    try {
      Window->AutoSave();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

void TMultiWindowApp::SaveModifiedDocuments() {
  for (TIW2EditorWindow* Window : FWindows.Windows()) {
    try {
      Window->CommitDocument();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

// Stops at the first window that refuses. With three windows and a refusal by the second, the
// first is closed and the other two stay open. The loop takes windows out of FWindows as it goes,
// so it relies on Windows() answering a separate list.
void TMultiWindowApp::CloseAllDocuments() {
  for (TIW2EditorWindow* Window : FWindows.Windows()) {
    if (!Window->CloseQuery()) return;
    Window->hide();
    WindowClosed(*Window);
  }
}

bool TMultiWindowApp::OpenDocumentWithDialog(const std::string& Folder) {
  std::vector<std::string> Files = AskDocumentsToOpen(Folder, TAppForm::afMultiWindow);
  if (Files.empty()) return false;
  // Remembered as soon as files are chosen, whether or not they open afterwards. SaveState keeps
  // it for the next run.
  DefaultDirectory = ExtractFilePath(Files.front());
  return OpenDocuments(Files);
}

// An empty ElementId just shows the document. An id that cannot be selected leaves the view as it
// opened.
void TMultiWindowApp::OpenDocument(TMindMapProvider*, const std::string& Path, const std::string& ElementId) {
  TIW2EditorWindow& Window = OpenPath(Path);
  TStorageMindMapEditor& Editor = Window.EditorForm().Editor();
  if (!ElementId.empty() && Editor.MindMap().Selection().SelectElementByGuid(ElementId)) Editor.ShowSelection();
}

void TMultiWindowApp::ShowFavoritesWindow() {
  ShowSearchWindow(FFavoritesWindow, TSearchFormKind::sfkFavorites, *FSearchServices, FFilesProvider,
                   TSearchWindowPlace::swpKeptAbove);
}

void TMultiWindowApp::ShowDirectorySearchWindow() {
  ShowSearchWindow(FDirectorySearchWindow, TSearchFormKind::sfkDirectories, *FSearchServices, FFilesProvider,
                   TSearchWindowPlace::swpKeptAbove);
}

bool TMultiWindowApp::AskNewFeatures() {
  Gtk::MessageDialog Box(
      Translate("new_features_dialog_message", "Check the New Features and Video Tutorials available for this update."),
      false, Gtk::MESSAGE_INFO, Gtk::BUTTONS_NONE, true);
  // Without an editor window the box stands alone. It is modal, so ApplicationDeactivated does not
  // take the program as left while it is on screen.
  if (TIW2EditorWindow* Window = FirstEditorWindow()) Box.set_transient_for(*Window);
  Box.set_title(Translate("new_features_dialog_title", "New Features"));
  Box.add_button(Translate("action_more_info", "More Info…"), Gtk::RESPONSE_OK);
  Box.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Box.set_default_response(Gtk::RESPONSE_OK);
  // Closing the box in another way gives a different response and counts as Cancel.
  return Box.run() == Gtk::RESPONSE_OK;
}

void TMultiWindowApp::BringToFront() {
  if (TIW2EditorWindow* Window = FirstEditorWindow()) Window->Raise();
}

void TMultiWindowApp::ApplyShortcuts() {
  for (TIW2EditorWindow* Window : FWindows.Windows()) Window->ApplyShortcuts();
}

// The base class goes first, and the copies are then added to its lists. With no editor window
// there are no actions to copy.
void TMultiWindowApp::BuildShortcutActionLists() {
  TIdeaweaveApp::BuildShortcutActionLists();
  if (TIW2EditorWindow* Window = FirstEditorWindow()) {
    CopyActions(Window->EditorForm().ActionList(), *EditorShortcutActions());
    CopyActions(Window->EditorForm().WindowActions(), *GlobalShortcutActions());
  }
}

// Tries one source after the other and stops at the first that opens something. Going is asked
// again between dialogs, because a dialog ended by a quit signal looks the same as one the user
// cancelled.
bool TMultiWindowApp::OpenStartDocuments(const std::vector<std::string>& Paths, TV1Conversion Conversion,
                                         TStartDocumentPrefetch* Prefetch) {
  // A quit signal ends the dialog it finds open; the next one must not open in its place.
  const auto Going = [] { return !QuitSignalled(); };
  if (!Going()) return false;
  if (Conversion == TV1Conversion::vcConverted) {
    const bool CreateNew = ExportFormerStore();
    if (!Going()) return false;
    if (CreateNew) return NewDocumentFromTemplate("");
    // The template chooser follows only if the open dialog opened nothing and no quit signal has
    // come.
    return OpenDocumentWithDialog("") || (Going() && NewDocumentFromTemplate(""));
  }
  if (OpenDocuments(Paths, Prefetch)) return true;
  // Only the newest recent file is tried; if it does not open, the welcome map is next, not the
  // second entry.
  if (!FRecentFiles.Items().empty() && TryOpenPath(FRecentFiles.Items().front())) return true;
  const std::string& Documents = Environment().DocumentsFolder;
  if (!Documents.empty()) {
    std::error_code Error;
    std::filesystem::create_directories(Documents, Error);
    std::string Welcome = IncludeTrailingPathDelimiter(Documents) + std::string(WelcomeMapFileName);
    // An existing welcome map is opened as it is, with the user's changes. It is made only when
    // missing, and if that fails the open dialog follows.
    if ((std::filesystem::is_regular_file(Welcome, Error) || CreateGettingStartedMap(Welcome)) && TryOpenPath(Welcome))
      return true;
  }
  return Going() && (OpenDocumentWithDialog("") || (Going() && NewDocumentFromTemplate("")));
}

// Writes the built-in map to Path first, then opens that file like any document, translates the
// map in memory and saves it back.
bool TMultiWindowApp::CreateGettingStartedMap(const std::string& Path) {
  bool Written = false;
  try {
    WriteBuiltInDocument(GettingStartedMapResource, Path);
    // Set only once the write has returned, so the cleanup below removes only a file that this
    // call put there.
    Written = true;
    std::unique_ptr<TMindMapStorage> Storage = FFilesProvider->OpenStorage(Path);
    Storage->Open();
    // Closes the storage on each way out after Open. Map is declared later and so destroyed
    // earlier, which matters because it holds a pointer to the storage's image store. After an
    // exception the storage is closed before the file is removed.
    TScopeExit Close([&] { Storage->Close(); });
    TMindMap Map(&Storage->GetImageStore());
    Map.LoadFromText(Storage->ReadMindMapXml(), Path, TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    LocalizeGettingStartedMap(Map);
    if (TMindMapNode* Main = Map.GetMainCentralTheme()) Map.Selection().SelectElement(Main);
    Storage->Save(Map, nullptr);
    return true;
  } catch (...) {
    // A half-made map would open in English at the next start: it goes.
    std::error_code Error;
    if (Written) std::filesystem::remove(Path, Error);
    return false;
  }
}

// Without a handler the answer is "", which NewDocumentFromChosenTemplate takes as cancelled.
std::string TMultiWindowApp::NewDocumentFile(const std::string& Folder, const std::string& SourceFile,
                                             std::string_view Name) {
  return FFilesProvider->OnNewDocumentFile ? FFilesProvider->OnNewDocumentFile(Folder, SourceFile, Name)
                                           : std::string();
}

bool NewDocumentFromChosenTemplate(const TTemplateChooserFunc& Choose,
                                   const std::function<std::string(const TTemplateChoice& Choice)>& MakeFile,
                                   const std::function<TMindMapEditorForm*(const std::string& Path)>& Show) {
  std::optional<TTemplateChoice> Choice = Choose ? Choose() : TTemplatesForm::Execute();
  // Leaving here or at the empty path below means no document is opened and nothing is prepared.
  if (!Choice) return false;
  const std::string Path = MakeFile(*Choice);
  if (Path.empty()) return false;
  TMindMapEditorForm* Form = Show(Path);
  if (!Form) return false;
  // A choice without a file name stands for an empty map; otherwise the document is a copy of that
  // template.
  if (Choice->FileName.empty()) {
    Form->Editor().PrepareDocument(pdNewDocument);
  } else {
    Form->Editor().PrepareDocument(pdSelectCentralTheme);
    Form->AutoSave();
  }
  return true;
}

// OpenPath throws EAbort when the new file does not open, so that case leaves as an exception and
// not as false.
bool TMultiWindowApp::NewDocumentFromTemplate(const std::string& Folder) {
  return NewDocumentFromChosenTemplate(
      OnChooseTemplate,
      [&](const TTemplateChoice& Choice) { return NewDocumentFile(Folder, Choice.FileName, Choice.Title); },
      [this](const std::string& Path) { return &OpenPath(Path).EditorForm(); });
}

bool TMultiWindowApp::ExportFormerStore() {
  const TExportWizardResult Result = TExportLocalDialog::Execute(DefaultDirectory);
  // Only a wizard that was finished, or whose export ran, is not offered again; one cut off by the
  // end of the program before either is offered at the next start.
  if (Result.Done) MarkFormerStoreExported();
  // Nothing reads the first version's store after its export.
  FreeMindMapStore();
  return Result.CreateNew;
}

void TMultiWindowApp::ShowRecoveryDialog(const std::vector<TRecoveryEntry>& Entries) {
  RunRecoveryDialog(*this, Entries);
}

// Goes through TryOpenPath, so a window that already shows the document is reused and raised, and
// the file joins the recent ones.
TStorageMindMapEditor* TMultiWindowApp::OpenEditorOf(const std::string& Path) {
  TIW2EditorWindow* Window = TryOpenPath(NormalDocumentPath(Path));
  return Window ? &Window->EditorForm().Editor() : nullptr;
}

// Opens the first windows before any main loop exists, then runs the loop until EndIfNoWindows
// calls FQuit. False means that nothing opened and no loop was run.
bool TMultiWindowApp::Run(TV1Conversion Conversion, const std::vector<std::string>& StartDocuments,
                          TStartDocumentPrefetch* Prefetch) {
  BeginStart();
  // The maps the last run could not save come first; the documents of the command line open beside
  // them, and nothing else is opened in their place.
  bool Opened = true;
  if (OfferRecoveredMaps()) {
    if (!QuitSignalled()) OpenDocuments(StartDocuments, Prefetch);
  } else {
    Opened = OpenStartDocuments(StartDocuments, Conversion, Prefetch);
  }
  // The start documents are open: a tree read ahead that no open took is not needed.
  if (Prefetch) Prefetch->Drop();
  if (!Opened) {
    // No loop runs to show them in a window: the paths skipped are told in a message.
    ShowSkippedPaths();
    return false;
  }
  // Told to end while the first windows opened: they close as at a quit.
  if (QuitSignalled()) CloseAllDocuments();
  Glib::RefPtr<Glib::MainLoop> Loop = Glib::MainLoop::create();
  // Set after the start documents are open, so an earlier check by the end timer cannot quit. The
  // function holds its own reference to the loop.
  FQuit = [Loop] { Loop->quit(); };
  PostStarted();
  // With no window left, no closing would come to end the loop, so it is not started.
  if (!FWindows.Empty()) Loop->run();
  // From here on a late tick of the end timer does nothing. The windows are then freed at once
  // instead of waiting for the destructor.
  FQuit = nullptr;
  FWindows.Clear();
  FClosedWindows.clear();
  return true;
}

}  // namespace iw
