// The application object.
#include "shell/IWApps.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "editor/EditorOptions.h"
#include "editor/IWMindMapViewer.h"
#include "editor/StorageMindMapEditors.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/ClassEx.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "foundation/KeyBindings.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/Timers.h"
#include "foundation/UIStyleControllers.h"
#include "foundation/UrlRedirectors.h"
#include "foundation/VersRes.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWCustomStyles.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "platform/Actions.h"
#include "platform/FileIdentity.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/ProgramHooks.h"
#include "platform/QuitRequests.h"
#include "platform/Registry.h"
#include "shell/EditorWindowList.h"
#include "shell/PrevInst.h"
#include "shell/UpdateChecks.h"
#include "storage/ExternalProviders.h"
#include "storage/RecoveryFiles.h"
#include "storage/StorageNames.h"
#include "storage/Templates.h"

namespace iw {

namespace {

TIdeaweaveApp* GApp = nullptr;

std::map<TMindMapFormatKind, TFileImporter>& FileImporters() {
  static std::map<TMindMapFormatKind, TFileImporter> Importers;
  return Importers;
}

bool IsFolder(const std::string& Path) {
  std::error_code Error;
  return !Path.empty() && std::filesystem::is_directory(Path, Error);
}

}  // namespace

void SetFileImporter(TMindMapFormatKind Kind, TFileImporter Importer) {
  if (Importer)
    FileImporters()[Kind] = std::move(Importer);
  else
    FileImporters().erase(Kind);
  NoteHookInstalled("SetFileImporter", !FileImporters().empty());
}

TAppEnvironment ProgramAppEnvironment() {
  TAppEnvironment E;
  E.SettingsRoot = GetSettingsRegistryKey(2);
  E.DataFolder = GetLocalAppDataDir(2);
  if (const TIW2AppPaths* Paths = AppPaths()) E.StylesFolder = Paths->StylesFolder;
  E.DocumentsFolder = GetDocumentsProductDir();
  E.Build = VersionRes().Build;
  return E;
}

TIdeaweaveApp* IdeaweaveApp() noexcept {
  return GApp;
}

TIdeaweaveApp::TIdeaweaveApp(TAppForm Form, TAppEnvironment Environment)
    : FForm(Form), FEnvironment(std::move(Environment)) {
  if (FEnvironment.SettingsRoot.empty()) FEnvironment.SettingsRoot = GetSettingsRegistryKey(2);
  // The picture stores belong to the model's service owner, which the start-up makes on the
  // program's folders before this object.
  TStyleManager& Styles = StyleManager();
  if (Styles.GetStyleSheetCount() == 0) RegisterBuiltInStyles(Styles);
  if (!FEnvironment.StylesFolder.empty()) LoadCustomStyleSheets(FEnvironment.StylesFolder);
  Styles.LoadStyleSheetOrder();
  // The built-in templates are in their folder before any command offers them.
  GetTemplatesManager();

  FStub = std::make_unique<TIdeaweaveAppStub>();
  FStub->OnOpenDocuments = [this](const std::string& FileName) { HandleRemoteOpen(FileName); };
  FStub->OnActivate = [this] { BringToFront(); };

  if (!IsFolder(DefaultDirectory)) {
    DefaultDirectory = FEnvironment.DocumentsFolder;
    if (!DefaultDirectory.empty()) {
      std::error_code Error;
      std::filesystem::create_directories(DefaultDirectory, Error);
    }
  }

  UIStyleController().OnChange = [this](TUIStyleController&) { SaveModifiedDocuments(); };

  FUpdateCheckTimer = std::make_unique<TOneShotTimer>();
  FUpdateCheckTimer->SetInterval(UpdateCheckDelayMs);
  FUpdateCheckTimer->OnTimer = [this](TTimerPoolComponent&) { CheckScheduledUpdate(); };
  FNewFeaturesTimer = std::make_unique<TOneShotTimer>();
  FNewFeaturesTimer->SetInterval(NewFeaturesDelayMs);
  FNewFeaturesTimer->OnTimer = [this](TTimerPoolComponent&) { ShowNewFeaturesOnce(); };
  FAutoSaveTimer = std::make_unique<TIntervalTimer>();
  FAutoSaveTimer->SetInterval(AutoSaveIntervalMs);
  FAutoSaveTimer->OnTimer = [this](TTimerPoolComponent&) {
    if (EditorOptions().AutoSave) AutoSaveDocuments();
  };
  FHandOverFailureTimer = std::make_unique<TOneShotTimer>();
  FHandOverFailureTimer->Retriggerable = false;
  FHandOverFailureTimer->SetInterval(HandOverFailureDelayMs);
  FHandOverFailureTimer->OnTimer = [this](TTimerPoolComponent&) { ShowHandOverFailures(); };
  if (!FEnvironment.DataFolder.empty())
    FRecovery = std::make_unique<TRecoveryStore>(FEnvironment.DataFolder + std::string(storagenames::RecoveryFolder));
  GApp = this;
}

TIdeaweaveApp::~TIdeaweaveApp() {
  if (GApp == this) GApp = nullptr;
  FreeTemplatesManager();
  UIStyleController().OnChange = nullptr;
  FStub.reset();
}

TRegistryHive& TIdeaweaveApp::Hive() const {
  return FEnvironment.Hive ? *FEnvironment.Hive : UserRegistry();
}

void TIdeaweaveApp::CheckScheduledUpdate() {
  UpdateCheckerClass().CheckScheduled();
}

void TIdeaweaveApp::PostStarted() {
  FStarting = false;
  if (!FSkippedPaths.empty()) FMessages.Post([this] { ShowSkippedPaths(); });
  FMessages.Post([this] { Started(); });
}

void TIdeaweaveApp::StartTimers() {
  FNewFeaturesTimer->SetEnabled(true);
  FUpdateCheckTimer->SetEnabled(true);
  FAutoSaveTimer->SetEnabled(true);
}

void TIdeaweaveApp::HandleRemoteOpen(const std::string& FileName) {
  try {
    std::vector<std::string> Paths = TakeParamsFile(FEnvironment.DataFolder, FileName);
    OpenDocuments(Paths);
  } catch (const EAbort&) {
  } catch (...) {
    if (FHandOverFailures++ == 0) FFirstHandOverFailure = ExceptionMessage(std::current_exception());
    FHandOverFailureTimer->SetEnabled(true);
  }
}

bool TIdeaweaveApp::OfferRecoveredMaps() {
  if (!FRecovery || QuitSignalled()) return false;
  const std::vector<TRecoveryEntry> Entries = FRecovery->List();
  if (Entries.empty()) return false;
  FRecoveredOpened = false;
  ShowRecoveryDialog(Entries);
  return std::exchange(FRecoveredOpened, false);
}

namespace {

// The recovered map of Entry; raises when it cannot be read back.
TRecoveredMap ReadRecoveredMap(const TRecoveryEntry& Entry) {
  std::optional<TRecoveredMap> Map = TRecoveryStore::Read(Entry);
  if (!Map)
    throw EFileError(
        Format(Translate("recovery_unreadable", "The recovered map in %s cannot be read."), Entry.FileName));
  return std::move(*Map);
}

// Replaces the map Editor shows with the recovered one, as changes not yet saved.
void ShowRecoveredMap(TStorageMindMapEditor& Editor, const TRecoveredMap& Map) {
  Editor.LoadRecoveredMap(Map.MapText);
}

// Shows Map (of Entry) in Editor, whose document was made from the original, and saves it; the
// recovery file has served then. False when the save did not write the map: changes left unsaved,
// or given up for the file's version (the save met an outside change of the file and the user
// chose the file); the recovery file stays then. Raises what it raises.
bool SaveShownRecoveredMap(TStorageMindMapEditor& Editor, const TRecoveryEntry& Entry, const TRecoveredMap& Map) {
  ShowRecoveredMap(Editor, Map);
  bool Discarded = false;
  std::function<void(TStorageMindMapEditor&)> Discard = Editor.OnChangesDiscarded;
  Editor.OnChangesDiscarded = [&Discarded, &Discard](TStorageMindMapEditor& Sender) {
    Discarded = true;
    if (Discard) Discard(Sender);
  };
  {
    TScopeExit Restore([&] { Editor.OnChangesDiscarded = Discard; });
    Editor.CommitChanges();
  }
  if (Discarded || Editor.LoadFailed() || !Editor.DocumentStorage() || Editor.MindMap().IsModified()) return false;
  // Saved in its new place: the recovery file has served.
  std::error_code Error;
  std::filesystem::remove(Entry.FileName, Error);
  return true;
}

// Whether the file Path was written in a later second than At (seconds since the epoch, a recovered
// map's stamp, which is cut to the second): then it holds changes the recovered map does not know
// of. A file whose date cannot be read counts as changed, so that it is not replaced unseen.
bool WrittenAfter(const std::string& Path, int64_t At) {
  std::error_code Error;
  const std::filesystem::file_time_type Time = std::filesystem::last_write_time(Path, Error);
  if (Error) return true;
  const auto Written = std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(Time));
  return Written.time_since_epoch().count() > At;
}

// The editor control that shows the document Path with changes not saved yet; nullptr when none
// does. A window that shows it through another path to the file counts too.
TStorageMindMapEditor* EditorWithUnsavedChanges(const std::string& Path) {
  const std::string Wanted = NormalDocumentPath(Path);
  for (TMindMapViewer* Viewer : EditorInstances()) {
    auto* Editor = dynamic_cast<TStorageMindMapEditor*>(Viewer);
    const TMindMapStorage* Storage = Editor ? Editor->DocumentStorage() : nullptr;
    if (!Storage || (!Editor->MindMap().IsModified() && !Editor->MindMap().HoldsUnstoredEdits())) continue;
    const std::string& Shown = Storage->GetPath();
    if (NormalDocumentPath(Shown) == Wanted || IsSameFile(Shown, Wanted)) return Editor;
  }
  return nullptr;
}

}  // namespace

bool TIdeaweaveApp::OpenRecoveredMap(const TRecoveryEntry& Entry) {
  try {
    const TRecoveredMap Map = ReadRecoveredMap(Entry);
    std::error_code Error;
    // The original went meanwhile: the recovered map becomes it, so that there is a document to
    // open; nothing is overwritten.
    if (!std::filesystem::exists(Map.OriginalPath, Error)) {
      std::filesystem::create_directories(ExtractFilePath(Map.OriginalPath), Error);
      WriteFileAtomic(Map.OriginalPath, Map.MapText);
    } else if (WrittenAfter(Map.OriginalPath, Map.SavedAt)) {
      // Loaded over the newer file, the older map would replace it at the next save.
      return SaveRecoveredMapBeside(Entry, Map);
    }
    TStorageMindMapEditor* Editor = OpenEditorOf(Map.OriginalPath);
    if (!Editor) return false;
    // Open with unsaved changes already (another recovered map of the same document): they stay.
    if (Editor->MindMap().IsModified()) return SaveRecoveredMapBeside(Entry, Map);
    ShowRecoveredMap(*Editor, Map);
    // The changes shown are the recovery file's: the next writes of the document replace it, and
    // its save removes it.
    if (FRecovery) FRecovery->Adopt(Entry, Editor->DocumentStorage()->GetPath());
    FRecoveredOpened = true;
    return true;
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

bool TIdeaweaveApp::SaveRecoveredMapBeside(const TRecoveryEntry& Entry, const TRecoveredMap& Map) {
  // A copy of the file keeps its pictures, as "keep both versions" after an outside change does.
  const std::string Copy = CopyToUniqueFile(Map.OriginalPath, Map.OriginalPath);
  TStorageMindMapEditor* Editor = OpenEditorOf(Copy);
  if (!Editor) {
    // Not opened: the copy holds nothing but the original's bytes.
    std::error_code Error;
    std::filesystem::remove(Copy, Error);
    return false;
  }
  if (!SaveShownRecoveredMap(*Editor, Entry, Map)) return false;
  FRecoveredOpened = true;
  const std::string Title = Translate("recovery_dialog_title", "Recovered Maps");
  const std::string Message =
      Format(Translate("recovery_saved_beside",
                       "%s has changed since this map was recovered. The recovered map was saved beside it as %s, "
                       "so that both versions are kept."),
             ExtractFileName(Map.OriginalPath), ExtractFileName(Copy));
  ShowWarning(Title, Message, TNoticeKind::nkInformation);
  return true;
}

bool TIdeaweaveApp::SaveRecoveredMapAs(const TRecoveryEntry& Entry, const std::string& Target) {
  try {
    const TRecoveredMap Map = ReadRecoveredMap(Entry);
    // A window that shows Target with changes not saved yet keeps them, and their recovery file:
    // nothing is written before the user chose another name.
    if (EditorWithUnsavedChanges(Target))
      throw EFileError(Format(Translate("recovery_target_modified",
                                        "The recovered map was not saved as %s: that document is open with changes "
                                        "that are not saved yet, which it would replace. Choose another name."),
                              Target));
    std::error_code Error;
    // A copy of the original keeps the pictures the map shows; the recovered map replaces its map.
    if (std::filesystem::is_regular_file(Map.OriginalPath, Error))
      CopyFileByStream(Map.OriginalPath, Target);
    else
      WriteFileAtomic(Target, Map.MapText);
    TStorageMindMapEditor* Editor = OpenEditorOf(Target);
    if (!Editor || !SaveShownRecoveredMap(*Editor, Entry, Map)) return false;
    FRecoveredOpened = true;
    return true;
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

bool TIdeaweaveApp::DiscardRecoveredMap(const TRecoveryEntry& Entry) {
  try {
    TRecoveryStore::Discard(Entry);
    return true;
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

void TIdeaweaveApp::ShowHandOverFailures() {
  // A one-shot timer stays enabled after it fired; the next failure starts it anew.
  FHandOverFailureTimer->SetEnabled(false);
  if (FHandOverFailures == 0) return;
  std::string Message = FHandOverFailures == 1
                            ? FFirstHandOverFailure
                            : Format(Translate("handover_failed_many",
                                               "%d documents from other starts could not be opened. The first: %s"),
                                     FHandOverFailures, FFirstHandOverFailure);
  FHandOverFailures = 0;
  FFirstHandOverFailure.clear();
  TFeedbackItem* Item = FeedbackCenter().AddFeedback(Translate("handover_failed_title", "Documents from another start"),
                                                     Message, TFeedbackKind::fkError);
  FeedbackCenter().ShowFeedbackItem(*Item);
}

std::string ImportOutlineDocument(const std::string& Source, TMindMapFormatKind Kind, const std::string& Target,
                                  std::string_view Id, std::string_view ErrorTail) {
  TMindMap Map(nullptr);
  if (Kind == TMindMapFormatKind::mfkText || Kind == TMindMapFormatKind::mfkOpml ||
      Kind == TMindMapFormatKind::mfkFreeMind) {
    // Sized before it is read: a huge file is refused, not loaded into memory.
    std::string Text = LoadForeignFileText(Source, Kind);
    try {
      Map.LoadFromText(Text, Id, TFailureMode::fmRaise, Kind);
    } catch (const EFilerError&) {
      throw;  // no reader for the kind: its own message says so
    } catch (...) {
      // Any other failure is the import error below.
    }
  }
  if (!Map.IsLoaded())
    throw ZADIzuzaVevudurov(Translate("import_map_read_error", "Error importing Mind Map: invalid Mind Map document.") +
                            std::string(ErrorTail));
  std::string NewPath = MakeUniqueFileName(Target);
  SaveUtf8File(NewPath, Map.SaveToText(TMindMapFormatKind::mfkNative));
  // The new document holds the texts as cut, and opens without a word of it: the user hears of
  // the cut now.
  ShowTopicTextCutNoticeOf(Map);
  return NewPath;
}

std::string TIdeaweaveApp::ImportDocument(const std::string& Path) {
  TMindMapFormatKind Kind = TMindMapFormatKind::mfkNone;
  if (!FormatFromFileName(Path, Kind) || Kind == TMindMapFormatKind::mfkNative ||
      Kind == TMindMapFormatKind::mfkNative2)
    return {};
  if (Kind == TMindMapFormatKind::mfkIThoughts || Kind == TMindMapFormatKind::mfkPdf) {
    auto Found = FileImporters().find(Kind);
    if (Found != FileImporters().end() && IsImportableKind(Kind)) return Found->second(Path);
    // A PDF without the bookmark tool is not opened; an iThoughts map says why it is not.
    if (Kind == TMindMapFormatKind::mfkPdf) return {};
    throw ZADIzuzaVevudurov(
        Format(Translate("import_format_unavailable", "Documents of the format %s cannot be imported."),
               FormatExtension(Kind)));
  }
  std::filesystem::path Target(Path);
  Target.replace_extension(".iwdx");
  return ImportOutlineDocument(Path, Kind, Target.string(), "", "\n" + Path);
}

void TIdeaweaveApp::NoteSkippedPath(const std::string& Reason, const std::string& Path) {
  // Paths are resolved before the window that would show a notice is there: the notice waits for
  // the loop's next turn, or at start for the start documents' windows (a loop that turns while
  // they open would find none yet).
  if (FSkippedPaths.empty() && !FStarting) FMessages.Post([this] { ShowSkippedPaths(); });
  FSkippedPaths.emplace_back(Reason, Path);
}

bool TIdeaweaveApp::ShowsNotices() const {
  return FeedbackCenter().Delegate != nullptr;
}

void TIdeaweaveApp::ShowSkippedPaths() {
  if (FSkippedPaths.empty()) return;
  const std::vector<std::pair<std::string, std::string>> Skipped = std::exchange(FSkippedPaths, {});
  // One path: the reason is the title and the path the message, as for every skipped path before.
  std::string Title = Skipped.front().first, Message = Skipped.front().second;
  if (Skipped.size() > 1) {
    Title = Format(Translate("documents_not_opened", "%d of the documents to open were skipped"),
                   static_cast<int>(Skipped.size()));
    Message.clear();
    for (const auto& [Reason, Path] : Skipped) Message += (Message.empty() ? "" : "\n") + Reason + ": " + Path;
  }
  ShowWarning(Title, Message, TNoticeKind::nkError);
}

void TIdeaweaveApp::ShowWarning(const std::string& Title, const std::string& Message, TNoticeKind Otherwise) {
  TFeedbackCenter& Center = FeedbackCenter();
  TFeedbackItem* Item = Center.AddFeedback(Title, Message, TFeedbackKind::fkWarning);
  if (ShowsNotices()) {
    if (Item) Center.ShowFeedbackItem(*Item);
  } else {
    ShowNotice(Otherwise, Title + "\n" + Message);
  }
}

std::vector<std::string> TIdeaweaveApp::ResolveDocuments(const std::vector<std::string>& Paths) {
  std::vector<std::string> Documents;
  for (const std::string& Path : Paths) {
    std::error_code Error;
    TMindMapFormatKind Kind = TMindMapFormatKind::mfkNone;
    const std::filesystem::file_status Status = std::filesystem::status(Path, Error);
    if (std::filesystem::is_directory(Status)) {
      NoteSkippedPath(Translate("error_folder_not_opened", "A folder is not a Mind Map"), Path);
      continue;
    }
    if (!std::filesystem::is_regular_file(Status)) {
      NoteSkippedPath(Translate("file_not_found", "File not found"), Path);
      continue;
    }
    if (!FormatFromFileName(Path, Kind)) {
      NoteSkippedPath(Translate("error_file_kind_not_opened", "Files of this kind cannot be opened"), Path);
      continue;
    }
    if (Kind == TMindMapFormatKind::mfkNative || Kind == TMindMapFormatKind::mfkNative2) {
      Documents.push_back(Path);
      continue;
    }
    try {
      if (std::string Imported = ImportDocument(Path); !Imported.empty()) Documents.push_back(Imported);
    } catch (...) {
      ShowNotice(TNoticeKind::nkError, ExceptionMessage(std::current_exception()));
    }
  }
  return Documents;
}

bool TIdeaweaveApp::ShowNewFeaturesOnce() {
  std::string Name = Format("new_features_v%d", static_cast<int>(FEnvironment.Build));
  TRegistry Registry(Hive());
  if (!Registry.OpenKey(FEnvironment.SettingsRoot + "\\" + std::string(NewFeaturesKey), true)) return false;
  if (Registry.ValueExists(Name)) return false;
  Registry.WriteBool(Name, true);
  if (AskNewFeatures()) UrlRedirector().OpenUrl("new-features-windows");
  return true;
}

void TIdeaweaveApp::BuildShortcutActionLists() {
  FEditorShortcuts = std::make_unique<TActionList>();
  FGlobalShortcuts = std::make_unique<TActionList>();
}

void TIdeaweaveApp::CopyActions(const TActionList& Source, TActionList& Target) {
  for (int I = 0; I < Source.ActionCount(); ++I) {
    const TAction& From = Source.Action(I);
    TAction& To = Target.AddAction(From.Name());
    To.SetCaption(From.Caption());
    To.SetShortCut(From.ShortCut());
  }
}

void TIdeaweaveApp::StoreShortcuts() {
  if (!FEditorShortcuts || FEditorShortcuts->ActionCount() == 0) return;
  auto Store = [this](std::string_view Subkey, const TActionList* List) {
    TRegistry Registry(Hive());
    if (List && Registry.OpenKey(FEnvironment.SettingsRoot + "\\" + std::string(Subkey), true))
      SaveActionShortCuts(*List, Registry);
  };
  {
    // One save of the settings file for both lists (not one per action), and one notice when it
    // fails.
    TRegistryUpdate Update(Hive());
    Store(EditorShortcutsKey, FEditorShortcuts.get());
    Store(GlobalShortcutsKey, FGlobalShortcuts.get());
  }
  ApplyShortcuts();
  FEditorShortcuts.reset();
  FGlobalShortcuts.reset();
}

void TIdeaweaveApp::LoadShortcuts(std::string_view Subkey, TActionList& List) const {
  TRegistry Registry(Hive());
  if (Registry.OpenKeyReadOnly(FEnvironment.SettingsRoot + "\\" + std::string(Subkey)))
    LoadActionShortCuts(List, Registry);
}

void TIdeaweaveApp::LoadEditorShortcuts(TActionList& List) const {
  LoadShortcuts(EditorShortcutsKey, List);
}

void TIdeaweaveApp::LoadGlobalShortcuts(TActionList& List) const {
  LoadShortcuts(GlobalShortcutsKey, List);
}

std::string TIdeaweaveApp::DialogFolder(const std::string& Folder) const {
  if (!Folder.empty()) return Folder;
  if (IsFolder(DefaultDirectory)) return DefaultDirectory;
  if (IsFolder(FEnvironment.DocumentsFolder)) return FEnvironment.DocumentsFolder;
  std::string Documents = GetDocumentsPath();
  return IsFolder(Documents) ? Documents : std::string();
}

}  // namespace iw
