// The document history of the single-window form's "Files" provider.
#include "storage/DocumentServices.h"

#include <algorithm>
#include <filesystem>

#include "foundation/EditorInterfaces.h"
#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/IWPaths.h"
#include "foundation/Timers.h"
#include "foundation/XMLFilers.h"
#include "platform/Files.h"
#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"
#include "storage/ExternalStorages.h"
#include "storage/FileWatches.h"
#include "storage/StorageServices.h"

namespace iw {

namespace {

constexpr int CheckDelay = 100;  // ms after the last change to a watched file

// Names in the history file; the writer writes element names in lower case.
constexpr const char* DocTypeName = "DocumentServices";
constexpr const char* RootName = "DocumentServices";
constexpr const char* DocumentsName = "Documents";
constexpr const char* DocumentName = "Document";
constexpr const char* PathAttr = "path";

// The instance has no global of its own but sits in the storage services, so the accessors follow
// whichever storage services are current.
std::unique_ptr<TDocumentServices>& Instance() {
  return StorageServices().DocumentServices;
}

// Made on first use, so it can be set or read during static initialization. It is empty until a
// dialog is installed.
TNewDocumentFileFunc& NewFileSlot() {
  static TNewDocumentFileFunc Dialog;
  return Dialog;
}

// Absolute and normal, so that two spellings of one file are one entry; paths compare exactly.
std::string NormalPath(std::string_view Path) {
  if (Path.empty()) return {};
  std::error_code Ec;
  // Normalizing works on the text alone: "/a/./b/../c.iwdx" becomes "/a/c.iwdx", and links are not
  // resolved. When no absolute path can be made, the path is kept as written.
  const std::filesystem::path Absolute = std::filesystem::absolute(std::filesystem::path(Path), Ec);
  return Ec ? std::string(Path) : Absolute.lexically_normal().string();
}

// The first direct child element of that name, without regard to ASCII case, since the constants
// hold capitals and the file lower-case names. Deeper levels are not searched.
const TXMLElement* ChildNamed(const TXMLElement& Parent, std::string_view Name) {
  for (const auto& Child : Parent.GetChildren())
    if (Child->Kind == TXMLNodeKind::xnkElement && SameTextAscii(Child->Name, Name)) return Child.get();
  return nullptr;
}

}  // namespace

void SetHistoryNewDocumentFile(TNewDocumentFileFunc Dialog) {
  // Must come before the move on the next line, which may leave Dialog empty.
  NoteHookInstalled("SetHistoryNewDocumentFile", static_cast<bool>(Dialog));
  NewFileSlot() = std::move(Dialog);
}

// The order matters. The provider is registered first because WatchFiles asks it for its open
// storages, and Load comes before the watch because it fills the list without watching anything.
// Only then are the files handed over and the first check started.
TDocumentServices::TDocumentServices() {
  auto Provider = std::make_unique<TDocumentHistoryProvider>();
  Provider->OnNewDocument = [this](TMindMapStorage* Storage, const std::string& TemplateFile, std::string_view Name) {
    std::string Folder;
    // Only an open file of this very provider gives a starting folder. For other storages, or
    // none, Folder stays empty and the dialog picks its own.
    if (Storage && Storage->GetProvider() == FProvider && dynamic_cast<TExternalMindMapStorage*>(Storage))
      Folder = ExtractFilePath(Storage->GetPath());
    return NewDocument(Folder, TemplateFile, Name);
  };
  Provider->OnGetPaths = [this] { return GetPaths(); };
  // The list they are added to outlives these services (both belong to the storage's services),
  // also while the services go and the accessors reach another owner's.
  FProviders = &MindMapProviders();
  // The list owns the provider from here on. FProvider is a plain pointer that may outlive its
  // target, so it is read through GetProvider.
  FProvider = static_cast<TDocumentHistoryProvider*>(FProviders->Add(std::move(Provider)));
  FObserver = std::make_unique<TMindMapEditorObserver>();
  FObserver->OnDocumentChanged = [this](IMindMapEditorInterface*, TMindMapStorage* Storage) {
    EditorDocumentChanged(Storage);
  };
  Load();
  FCheckTimer = std::make_unique<TOneShotTimer>();
  FCheckTimer->SetInterval(CheckDelay);
  FCheckTimer->OnTimer = [this](TTimerPoolComponent&) { CheckFiles(); };
  FWatch = std::make_unique<TFileWatches>();
  // A change only arms the timer. The check therefore runs from the timer and not inside the
  // watch's callback, where CheckFiles would replace the watched files through WatchFiles.
  FWatch->OnChange = [this](TFileWatches&) { FCheckTimer->SetEnabled(true); };
  WatchFiles();
  // the files' dates as they are now; after that only a change to a file wakes the check
  FCheckTimer->SetEnabled(true);
}

TDocumentServices::~TDocumentServices() {
  // The sources of callbacks go first, so none can reach a half-destroyed object. The provider may
  // live on in its list, hence its two functions, which capture this, are cleared as well.
  FWatch.reset();
  FCheckTimer.reset();
  FObserver.reset();
  if (TDocumentHistoryProvider* P = GetProvider()) {
    P->OnNewDocument = nullptr;
    P->OnGetPaths = nullptr;
  }
}

TDocumentHistoryProvider* TDocumentServices::GetProvider() const noexcept {
  // Asks the list whether it still holds the pointer before anyone follows it; the provider may
  // have been freed with the list's other entries.
  return FProvider && FProviders->Contains(FProvider) ? FProvider : nullptr;
}

std::vector<std::string> TDocumentServices::GetPaths() const {
  std::vector<std::string> Paths;
  Paths.reserve(FItems.size());
  for (const TDocumentInfoItem& Item : FItems) Paths.push_back(Item.Path);
  return Paths;
}

// Path may be spelled in another way, as it is normalized first. The entries need no such step:
// Load, AddDocument and MoveDocument store normal paths only.
int TDocumentServices::IndexOf(std::string_view Path) const {
  const std::string Wanted = NormalPath(Path);
  for (size_t I = 0; I < FItems.size(); ++I)
    if (FItems[I].Path == Wanted) return static_cast<int>(I);
  return -1;
}

// The watched set is brought up to date before the listener runs, so a handler finds both in step.
// The history file is not written here; that is left to Save.
void TDocumentServices::Changed() {
  WatchFiles();
  if (OnChange) OnChange(*this);
}

void TDocumentServices::WatchFiles() {
  // The observer is made before the watch and destroyed after it, so a document change can arrive
  // while there is no watch.
  if (!FWatch) return;
  // The open storages are added because an open document need not be in the history, for instance
  // after Clear or once newer entries have pushed it out. One path can occur twice in the list.
  std::vector<std::string> Paths = GetPaths();
  if (TDocumentHistoryProvider* P = GetProvider())
    for (TMindMapStorage* S : P->Storages())
      if (dynamic_cast<TExternalMindMapStorage*>(S)) Paths.push_back(S->GetPath());
  FWatch->SetFiles(Paths);
}

// An entry already listed moves with its Date: adding C to A, B, C gives C, A, B. A new one starts
// with Date 0, so the next check finds another date and notes it. A 21st entry pushes out the
// last, which is the oldest.
void TDocumentServices::AddDocument(const std::string& Path) {
  const int I = IndexOf(Path);
  TDocumentInfoItem Item{NormalPath(Path), 0};
  if (I >= 0) {
    Item = std::move(FItems[static_cast<size_t>(I)]);
    FItems.erase(FItems.begin() + I);
  }
  FItems.insert(FItems.begin(), std::move(Item));
  if (FItems.size() > size_t(MaxDocumentHistory)) FItems.resize(size_t(MaxDocumentHistory));
  Changed();
}

void TDocumentServices::EditorDocumentChanged(TMindMapStorage* Storage) {
  // Every document file an editor opens joins the history, however it was reached (the command
  // line, the open dialog, a folder's explorer, an import): a history of the Files provider's own
  // documents alone stayed empty for a user whose maps all lie below a folder of the explorer.
  if (dynamic_cast<TExternalMindMapStorage*>(Storage)) AddDocument(Storage->GetPath());
  // AddDocument has done this already for a file. The call here serves the other cases, such as a
  // null Storage, which the cast above turns into null, so that the set still follows the open
  // storages.
  WatchFiles();
}

void TDocumentServices::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TDocumentServices::DeleteDocument(const std::string& Path, TDeleteDisposal Disposal) {
  // The file goes first: if the provider throws, the entry is still there and no event has fired.
  if (TDocumentHistoryProvider* P = GetProvider()) P->DeleteDocument(Path, Disposal);
  const int I = IndexOf(Path);
  if (I >= 0) FItems.erase(FItems.begin() + I);
  Changed();
}

void TDocumentServices::ForgetDocument(const std::string& Path) {
  const int I = IndexOf(Path);
  if (I < 0) return;
  FItems.erase(FItems.begin() + I);
  Changed();
}

void TDocumentServices::MoveDocument(const std::string& OldPath, const std::string& NewPath) {
  if (TDocumentHistoryProvider* P = GetProvider()) P->MoveDocument(OldPath, NewPath);
  // The entry keeps its place and its Date. A path that was not in the history is renamed on disk
  // without becoming an entry, and OnChange stays silent.
  const int I = IndexOf(OldPath);
  if (I < 0) return;
  FItems[static_cast<size_t>(I)].Path = NormalPath(NewPath);
  Changed();
}

std::string TDocumentServices::NewDocument(const std::string& Folder, const std::string& TemplateFile,
                                           std::string_view Name) {
  if (!NewFileSlot()) return {};
  return NewFileSlot()(Folder, TemplateFile, Name);
}

// The order of the provider list decides when roots are nested: the first match wins, not the
// deepest. The result is null when no folder matches and the Files provider has been freed.
TMindMapProvider* TDocumentServices::FindProviderOfPath(const std::string& Path) const {
  const TMindMapProviders& List = MindMapProviders();
  const std::string Normal = NormalPath(Path);
  for (int I = 0; I < List.GetCount(); ++I)
    if (auto* Folder = dynamic_cast<TExternalProvider*>(List.GetItem(I)); Folder && Folder->ContainsPath(Normal))
      return Folder;
  return GetProvider();
}

void TDocumentServices::CheckFiles() {
  // Comes before the loop takes the size of FItems, so entries altered on the way are counted
  // correctly.
  if (TDocumentHistoryProvider* P = GetProvider()) P->CheckStorages();
  bool Changes = false;
  for (size_t I = FItems.size(); I-- > 0;) {
    const std::optional<double> Date = FileDateOf(FItems[I].Path);
    // A document whose drive is away stays listed, unavailable, until it is back or removed.
    if (!Date && PlaceStateOf(FItems[I].Path) == TPlaceState::psUnreachable) continue;
    if (!Date) {
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(I));
      Changes = true;
    } else if (*Date != FItems[I].Date) {
      FItems[I].Date = *Date;
      Changes = true;
    }
  }
  // One event for the whole pass, however many entries changed. The first check after Load
  // normally fires too, as the loaded dates are all 0.
  if (Changes) Changed();
}

std::string TDocumentServices::FileName() {
  return GetLocalAppDataDir(2) + DocumentServicesFileName;
}

// Nothing is thrown and OnChange does not fire. A missing file or one of another kind leaves the
// list empty, and an error halfway discards the entries read so far.
void TDocumentServices::Load() {
  FItems.clear();
  try {
    if (!FileExistsQuiet(FileName())) return;
    TXMLDocument Doc;
    TXMLFiler::LoadFromFile(FileName(), Doc);
    const TXMLElement* Root = Doc.GetDocumentElement();
    if (!SameTextAscii(Doc.Name, DocTypeName) || !Root || !SameTextAscii(Root->Name, RootName)) return;
    const TXMLElement* Documents = ChildNamed(*Root, DocumentsName);
    if (!Documents) return;
    for (const auto& Child : Documents->GetChildren()) {
      if (Child->Kind != TXMLNodeKind::xnkElement || !SameTextAscii(Child->Name, DocumentName)) continue;
      const std::string Path = NormalPath(Child->Attributes.GetValue(PathAttr));
      // Files on a drive that is merely out of reach are kept. Of two entries that normalize to
      // the same path the first stays, which is the newer one.
      if (Path.empty() || PlaceStateOf(Path) == TPlaceState::psGone || IndexOf(Path) >= 0) continue;
      FItems.push_back({Path, 0});
    }
    // Cut only after the filtering, so that vanished files and duplicates do not take places from
    // valid entries further down.
    if (FItems.size() > size_t(MaxDocumentHistory)) FItems.resize(size_t(MaxDocumentHistory));
  } catch (...) {
    FItems.clear();
  }
}

void TDocumentServices::Save() const {
  TXMLDocument Doc;
  Doc.Name = DocTypeName;
  Doc.Encoding = "UTF-8";
  TXMLElement* Root = TXMLElement::Create(Doc, RootName);
  TXMLElement* Documents = TXMLElement::Create(*Root, DocumentsName);
  // Written in list order, newest first, which Load relies on. Dates are not saved; the first
  // check finds them anew.
  for (const TDocumentInfoItem& Item : FItems)
    TXMLElement::Create(*Documents, DocumentName)->Attributes.Add(PathAttr, Item.Path);
  // The three bytes in front are the UTF-8 byte order mark.
  WriteFileAtomic(FileName(), "\xEF\xBB\xBF" + TXMLFiler::SaveToString(Doc));
}

TDocumentServices& GetDocumentServices() {
  // The instance is made without a lock, so the first use must happen on the main thread.
  AssertMainThread();
  if (!Instance()) Instance() = std::make_unique<TDocumentServices>();
  return *Instance();
}

TDocumentServices* DocumentServicesIfMade() noexcept {
  return Instance().get();
}

void FreeDocumentServices() {
  Instance().reset();
}

}  // namespace iw
