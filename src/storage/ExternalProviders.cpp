// File-based providers: document operations, the watched folder provider and the Files providers.
#include "storage/ExternalProviders.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <vector>

#include "foundation/EditorInterfaces.h"
#include "foundation/FileUtil.h"
#include "foundation/GuidUtils.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/Timers.h"
#include "model/filers/IWFilers.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/ProgramHooks.h"
#include "storage/DirectoryWatch.h"
#include "storage/ExternalStorages.h"
#include "storage/FileWatches.h"
#include "storage/MindMapCopiers.h"
#include "storage/SearchCaches.h"
#include "storage/StorageNames.h"
#include "storage/ThumbnailManagers.h"

namespace iw {

namespace {

constexpr int FolderCheckDelay = 100;  // ms after the last change below a watched root

TFileNameQuery& FileNameQuerySlot() {
  static TFileNameQuery Query;
  return Query;
}

[[noreturn]] void RaiseFileError(const char* What, const std::string& FileName, int Code) {
  throw EFileError(Format("%s \"%s\": %s", What, FileName, ErrnoText(Code)));
}

// Takes the first free name of Wanted's form ("name(n).ext") by creating the file, so that no other
// writer can take it meanwhile, and writes Content into it. Returns the name.
std::string CreateUniqueFile(const std::string& Wanted, std::string_view Content) {
  for (int Try = 0; Try < 1000; ++Try) {
    const std::string Candidate = MakeUniqueFileName(Wanted);
    const int Fd = ::open(Candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (Fd < 0) {
      if (errno == EEXIST) continue;
      RaiseFileError("Cannot create file", Candidate, errno);
    }
    int Code = WriteAll(Fd, Content);
    if (Code == 0 && ::fsync(Fd) != 0) Code = errno;
    if (::close(Fd) != 0 && Code == 0) Code = errno;
    if (Code != 0) {
      ::unlink(Candidate.c_str());
      RaiseFileError("Cannot write file", Candidate, Code);
    }
    return Candidate;
  }
  RaiseFileError("Cannot create file", Wanted, EEXIST);
}

// The text of a new empty map as a document file holds it.
std::string EmptyDocumentBytes() {
  return "\xEF\xBB\xBF" + TIwdxMindMapWriter::CreateEmptyDocumentText(CreateUniqueId());
}

}  // namespace

namespace {

// Renames OldPath to NewPath unless something is there: 0, else the errno value (EEXIST when the
// name is taken, EXDEV across file systems).
int RenameWithoutReplacing(const std::string& OldPath, const std::string& NewPath) {
  if (::renameat2(AT_FDCWD, OldPath.c_str(), AT_FDCWD, NewPath.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int Code = errno;
  if (Code != EINVAL && Code != ENOSYS) return Code;
  // A file system without the no-replace rename: a hard link fails when the target exists.
  if (::link(OldPath.c_str(), NewPath.c_str()) != 0) return errno;
  if (::unlink(OldPath.c_str()) == 0) return 0;
  const int Unlinked = errno;
  ::unlink(NewPath.c_str());
  return Unlinked;
}

// Source's bytes into a new hidden file beside Wanted (a replacement file of Wanted, locked while
// it is written), flushed to disk. Raises EFileError naming Source, with the file removed.
TReplacementFile CopyBesideTarget(const std::string& Source, const std::string& Wanted) {
  const int In = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC);
  if (In < 0) RaiseFileError("Cannot read file", Source, errno);
  TReplacementFile Temp;
  try {
    Temp = CreateReplacementFile(Wanted);
  } catch (...) {
    ::close(In);
    throw;
  }
  int Code = 0;
  std::string Buf(size_t(1) << 16, '\0');
  for (;;) {
    const ssize_t N = ::read(In, Buf.data(), Buf.size());
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) Code = errno;
    if (N <= 0) break;
    if ((Code = WriteAll(Temp.Fd, std::string_view(Buf.data(), static_cast<size_t>(N)))) != 0) break;
  }
  ::close(In);
  if (Code == 0 && ::fsync(Temp.Fd) != 0) Code = errno;
  if (Code != 0) {
    ::close(Temp.Fd);
    ::unlink(Temp.Name.c_str());
    RaiseFileError("Cannot copy file", Source, Code);
  }
  return Temp;
}

// Gives the complete file Temp its name: NewPath itself, or with FirstFree the first free name of
// NewPath's form ("name(n).ext"); never replaces a file. Returns the name; raises EFileError naming
// Source, with Temp removed.
enum class TPlaceName : uint8_t { pnExact, pnFirstFree };
std::string PlaceCopy(TReplacementFile& Temp, const std::string& Source, const std::string& NewPath, TPlaceName Place) {
  int Code = EEXIST;
  std::string Name;
  for (int Try = 0; Try < 1000 && Code == EEXIST; ++Try) {
    Name = Place == TPlaceName::pnExact ? NewPath : MakeUniqueFileName(NewPath);
    Code = RenameWithoutReplacing(Temp.Name, Name);
    if (Place == TPlaceName::pnExact) break;
  }
  // The file stays locked until it has its name: a clean-up meanwhile leaves it alone.
  ::close(Temp.Fd);
  if (Code != 0) {
    ::unlink(Temp.Name.c_str());
    RaiseFileError(Place == TPlaceName::pnExact ? "Cannot move file" : "Cannot copy file", Source, Code);
  }
  const std::string Folder = ExtractFilePath(Name);
  if (const int Dir = ::open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
  return Name;
}

// Moves OldPath to NewPath when it is a link whose stored target is relative and would, renamed,
// lead elsewhere from the new folder: a link at NewPath (nothing replaced) is made to reach the
// same file from there, then the old link goes. False, with nothing done, for anything else (a
// file, a link with an absolute target, one that leads nowhere, one whose target still fits).
bool MoveRelativeLink(const std::string& OldPath, const std::string& NewPath) {
  std::error_code Ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(OldPath, Ec))) return false;
  const std::filesystem::path Stored = std::filesystem::read_symlink(OldPath, Ec);
  if (Ec || Stored.empty() || Stored.is_absolute()) return false;
  const std::filesystem::path File = std::filesystem::canonical(OldPath, Ec);
  if (Ec) return false;
  const std::string NewFolder = ExtractFilePath(NewPath);
  const std::filesystem::path Folder = std::filesystem::canonical(NewFolder.empty() ? "." : NewFolder, Ec);
  if (Ec) RaiseFileError("Cannot move file", OldPath, Ec.value());
  const std::filesystem::path Target = File.lexically_relative(Folder);
  if (Target.empty() || Target == Stored) return false;
  if (::symlink(Target.c_str(), NewPath.c_str()) != 0) RaiseFileError("Cannot move file", OldPath, errno);
  struct stat Was {};
  struct stat Now {};
  int Code = 0;
  if (::stat(OldPath.c_str(), &Was) != 0 || ::stat(NewPath.c_str(), &Now) != 0)
    Code = errno;
  else if (Was.st_dev != Now.st_dev || Was.st_ino != Now.st_ino)
    Code = ELOOP;  // the new link would not reach the same file
  else if (::unlink(OldPath.c_str()) != 0)
    Code = errno;
  if (Code != 0) {
    ::unlink(NewPath.c_str());
    RaiseFileError("Cannot move file", OldPath, Code);
  }
  return true;
}

}  // namespace

void MoveFileWithoutReplacing(const std::string& OldPath, const std::string& NewPath) {
  // A link with a relative target is made anew: renamed into another folder it would lead elsewhere.
  if (MoveRelativeLink(OldPath, NewPath)) return;
  int Code = RenameWithoutReplacing(OldPath, NewPath);
  if (Code == 0) return;
  if (Code != EXDEV) RaiseFileError("Cannot move file", OldPath, Code);
  // Across file systems: the copy gets its name only once it is complete, so that an interrupted
  // move leaves the document where it was and nothing under its name in the target folder.
  TReplacementFile Temp = CopyBesideTarget(OldPath, NewPath);
  PlaceCopy(Temp, OldPath, NewPath, TPlaceName::pnExact);
  if (::unlink(OldPath.c_str()) != 0) {
    Code = errno;
    ::unlink(NewPath.c_str());
    RaiseFileError("Cannot move file", OldPath, Code);
  }
}

int RemoveInterruptedCopies(const std::string& Folder, std::vector<std::string>* Removed) {
  const std::string Base = IncludeTrailingPathDelimiter(Folder);
  std::set<std::string> Targets;
  if (DIR* Dir = ::opendir(Folder.c_str())) {
    while (const dirent* Entry = ::readdir(Dir)) {
      // ".<name>.XXXXXXXX.tmp" and the archive library's files beside one: the name of the document
      // they were meant for.
      const std::string_view Name = Entry->d_name;
      const size_t Tmp = Name.rfind(".tmp");
      if (Name.size() < 15 || Name.front() != '.' || Tmp == std::string_view::npos || Tmp < 10) continue;
      const std::string_view Document = Name.substr(1, Tmp - 10);
      if (Name[Tmp - 9] != '.' || !EndsText(storagenames::DocumentExt, Document)) continue;
      Targets.insert(Base + std::string(Document));
    }
    ::closedir(Dir);
  }
  int Count = 0;
  for (const std::string& Target : Targets)
    if (const int N = RemoveStaleReplacementFiles(Target, StaleSaveFileAge); N > 0) {
      Count += N;
      if (Removed) Removed->push_back(Target);
    }
  return Count;
}

namespace {

bool EntryExists(const std::string& Path) {
  struct stat St {};
  return !Path.empty() && ::lstat(Path.c_str(), &St) == 0;
}

std::string FolderOf(const std::string& Path) {
  std::string F = ExtractFilePath(Path);
  return F.empty() ? std::string("./") : F;
}

// The storages of Provider open on Path, the last first.
std::vector<TMindMapStorage*> StoragesOf(const TMindMapProvider& Provider, const std::string& Path) {
  std::vector<TMindMapStorage*> Found;
  const auto& List = Provider.Storages();
  for (auto It = List.rbegin(); It != List.rend(); ++It)
    if ((*It)->IsSameDocument(&Provider, Path)) Found.push_back(*It);
  return Found;
}

bool IsListed(const TMindMapProvider& Provider, const TMindMapStorage* Storage) {
  const auto& List = Provider.Storages();
  return std::find(List.begin(), List.end(), Storage) != List.end();
}

// The storages open on the file at Path through Provider and through every registered provider,
// each with the provider it was opened through: one file can be open through a folder's provider
// and through the recent documents' at once, and a rename or delete through either concerns them
// all.
struct TOpenStorage {
  const TMindMapProvider* Provider;
  TMindMapStorage* Storage;
  // Still open through its provider. An owner may free its storage when told that it closed, so
  // this reads the provider's list, never the storage.
  bool Open() const { return IsListed(*Provider, Storage); }
};

std::vector<TOpenStorage> StoragesOfFile(const TMindMapProvider& Provider, const std::string& Path) {
  std::vector<TOpenStorage> Found;
  const auto Add = [&](const TMindMapProvider& P) {
    for (TMindMapStorage* S : StoragesOf(P, Path)) Found.push_back({&P, S});
  };
  Add(Provider);
  if (const TMindMapProviders* All = MadeMindMapProviders())
    for (int I = 0; I < All->GetCount(); ++I)
      if (const TMindMapProvider* Other = All->GetItem(I); Other != &Provider) Add(*Other);
  return Found;
}

}  // namespace

std::string CopyToUniqueFile(const std::string& Source, const std::string& Wanted) {
  // Complete before it has a name: an interrupted copy leaves no partial document.
  TReplacementFile Temp = CopyBesideTarget(Source, Wanted);
  return PlaceCopy(Temp, Source, Wanted, TPlaceName::pnFirstFree);
}

// ---- TExternalProviderBase

void TExternalProviderBase::ForkStorage(TMindMapStorage& Storage) {
  if (Storage.GetProvider() != this) return;
  Storage.SetPath(CreateUniqueFile(Storage.GetPath(), EmptyDocumentBytes()));
}

std::unique_ptr<TMindMapStorage> TExternalProviderBase::OpenStorage(const std::string& Path) {
  return std::make_unique<TExternalMindMapStorage>(this, CreateWorkFolder(), Path);
}

std::string TExternalProviderBase::DuplicateDocument(const std::string& Path) {
  if (!FileExistsQuiet(Path)) return {};
  return CopyToUniqueFile(
      Path, ExtractFilePath(Path) + FileNameWithoutExt(Path) + " Copy" + std::string(storagenames::DocumentExt));
}

std::optional<TMindMapListInfo> TExternalProviderBase::GetFileInfo(const std::string& Path) {
  const std::optional<double> Date = FileDateOf(Path);
  if (!Date) return std::nullopt;
  TMindMapListInfo Info;
  Info.Title = FileNameWithoutExt(Path);
  Info.DisplayPath = GetDisplayPath(Path);
  if (TThumbnailManager* Manager = TThumbnailManagerAccess::FindManager(this)) {
    TThumbnailInfoItem& Item = Manager->FindThumbnail(Path, "", *Date);
    if (Item.State != TThumbnailState::tsReady) Manager->RenderThumbnail(Item, -1);
    Info.ImageList = &Manager->GetImageList();
    Info.ImageIndex = Item.ImageIndex;
    return Info;
  }
  Info.ImageList = nullptr;
  Info.ImageIndex = GetImageIndex();
  return Info;
}

bool TExternalProviderBase::DocumentExists(const std::string& Path) const {
  return FileExistsQuiet(Path);
}

std::string TExternalProviderBase::ReadDocumentXml(const std::string& Path) {
  return ReadDocumentFileXml(Path);
}

std::string TExternalProviderBase::GetDisplayPath(const std::string& Path) const {
  return Path;
}

void TExternalProviderBase::DeleteDocument(const std::string& Path, TDeleteDisposal Disposal) {
  if (!EntryExists(Path)) return;
  // Deleting needs a folder the user may change; refused, the open documents stay as they are.
  const std::string Folder = FolderOf(Path);
  // Checked with the identity the deleting uses (the effective one), not the real one.
  if (::faccessat(AT_FDCWD, Folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    RaiseFileError("Cannot delete file", Path, errno);
  const std::vector<TOpenStorage> Open = StoragesOfFile(*this, Path);
  // Bound for the trash, the file first takes the changes its owners hold, so that restoring it
  // restores them; a change that cannot be written stops the delete here, with nothing closed.
  if (Disposal == TDeleteDisposal::ddTrash)
    for (const TOpenStorage& S : Open)
      if (S.Open()) S.Storage->NotifyClosing();
  for (const TOpenStorage& S : Open)
    if (S.Open()) S.Storage->NotifyClosed();
  if (Disposal == TDeleteDisposal::ddTrash) {
    MoveToTrash(Path);
    return;
  }
  if (::unlink(Path.c_str()) != 0 && errno != ENOENT) RaiseFileError("Cannot delete file", Path, errno);
}

void TExternalProviderBase::MoveDocument(const std::string& OldPath, const std::string& NewPath) {
  if (!EntryExists(OldPath)) return;
  MoveFileWithoutReplacing(OldPath, NewPath);
  const std::vector<TOpenStorage> Moved = StoragesOfFile(*this, OldPath);
  for (const TOpenStorage& S : Moved) FollowMovedDocument(*S.Storage, NewPath);
  for (const TOpenStorage& S : Moved)
    if (S.Open() && S.Storage->GetPath() == NewPath) EditorObservers().NotifyStorageMoved(S.Storage);
}

void TExternalProviderBase::MoveFolder(const std::string& OldPath, const std::string& NewPath) {
  const std::string Old = ExcludeTrailingPathDelimiter(OldPath);
  const std::string New = ExcludeTrailingPathDelimiter(NewPath);
  if (::renameat2(AT_FDCWD, Old.c_str(), AT_FDCWD, New.c_str(), RENAME_NOREPLACE) != 0) {
    int Code = errno;
    // A file system without the no-replace rename: checked first, then renamed.
    if (Code != EINVAL && Code != ENOSYS) RaiseFileError("Cannot move folder", Old, Code);
    if (EntryExists(New)) RaiseFileError("Cannot move folder", Old, EEXIST);
    if (::rename(Old.c_str(), New.c_str()) != 0) RaiseFileError("Cannot move folder", Old, errno);
  }
  MoveOpenStorages(*this, Old, New);
}

void TExternalProviderBase::CheckStorages() {
  const std::vector<TMindMapStorage*> Snapshot = Storages();
  // An owner may close and free its storage while it hears the news.
  for (auto It = Snapshot.rbegin(); It != Snapshot.rend(); ++It) {
    auto* S = dynamic_cast<TExternalMindMapStorage*>(*It);
    if (!S || !IsListed(*this, S)) continue;
    if (!FileExistsQuiet(S->GetPath())) {
      S->SetState(TStorageState::ssFileMissing);
      continue;
    }
    S->SetState(TStorageState::ssReady);
    if (IsListed(*this, S)) S->CheckExternalChange();
  }
}

// ---- TExternalProvider

void SetFileNameQuery(TFileNameQuery Query) {
  NoteHookInstalled("SetFileNameQuery", static_cast<bool>(Query));
  FileNameQuerySlot() = std::move(Query);
}

TExternalProvider::TExternalProvider(TProviderKind Kind, std::string Root)
    : TExternalProviderBase(Kind), FRoot(ExcludeTrailingPathDelimiter(Root)) {
  Name = std::string(storagenames::UnnamedExternalProvider);
  Title = Name;
  FCheckTimer = std::make_unique<TOneShotTimer>();
  FCheckTimer->Retriggerable = true;
  FCheckTimer->SetInterval(FolderCheckDelay);
  FCheckTimer->OnTimer = [this](TTimerPoolComponent&) { CheckStorages(); };
  FWatch = std::make_unique<TDirectoryWatch>();
  FWatch->SetWatchSubTree(true);
  FWatch->SetWatchOptions(
      {TWatchOption::woFileName, TWatchOption::woDirName, TWatchOption::woSize, TWatchOption::woLastWrite});
  FWatch->SetWatchActions(
      {TWatchAction::waAdded, TWatchAction::waRemoved, TWatchAction::waModified, TWatchAction::waRenamedNew});
  FWatch->SetDirectory(FRoot);
  FWatch->OnNotify = [this](TDirectoryWatch&, TWatchAction, const std::string&) { WatchNotified(); };
  try {
    FWatch->Start();
  } catch (const Exception&) {
    // A root that cannot be watched: open documents are checked only when something else asks.
  }
}

TExternalProvider::~TExternalProvider() {
  FWatch->OnNotify = nullptr;
  FWatch->OnChange = nullptr;
  FWatch.reset();
  FCheckTimer.reset();
  FSearchCache.reset();
}

TSearchCache* TExternalProvider::GetSearchCache() {
  if (!FSearchCache) FSearchCache = std::make_unique<TSearchCache>(this);
  FSearchCache->SetFolder(FRoot);
  return FSearchCache.get();
}

bool TExternalProvider::IsWatching() const noexcept {
  return FWatch && FWatch->Running();
}

void TExternalProvider::WatchNotified() {
  // Retriggerable: a burst of changes restarts the delay, so the storages are checked once.
  FCheckTimer->SetEnabled(true);
}

bool TExternalProvider::IsAvailable() const {
  return IsExistingDirectory(FRoot);
}

std::string TExternalProvider::ExpandPath(std::string_view RelativePath) const {
  if (RelativePath.empty()) return {};
  std::string Path = FRoot;
  if (RelativePath.front() != '/') Path += '/';
  Path += RelativePath;
  return Path;
}

bool TExternalProvider::ContainsPath(std::string_view Path) const {
  return Path.size() > FRoot.size() + 1 && Path.starts_with(FRoot) && Path[FRoot.size()] == '/';
}

std::string TExternalProvider::MakeRelativePath(std::string_view Path) const {
  // Only the root and paths below it lose it: "/Cloud2/x" is not below "/Cloud". The root's own
  // folder ("/Cloud/", as the folder part of a document in it) gives "/", so that expanding the
  // result does not put the root in front of itself.
  if (ContainsPath(Path)) return std::string(Path.substr(FRoot.size()));
  if (!FRoot.empty() && Path.starts_with(FRoot) && (Path.size() == FRoot.size() || Path.substr(FRoot.size()) == "/"))
    return "/";
  return std::string(Path);
}

std::string TExternalProvider::GetDisplayPath(const std::string& Path) const {
  return MakeRelativePath(Path);
}

void TExternalProvider::BuildFolderTree(TStorageFolder& Parent) {
  TStorageFolder& Root = Parent.AddChild(FRoot, Title);
  AddFolderTree(Root, FRoot);
}

void TExternalProvider::AddFolderTree(TStorageFolder& Folder, const std::string& Directory) const {
  struct TPending {
    TStorageFolder* Folder;
    std::string Directory;
  };
  std::vector<TPending> Pending{{&Folder, ExcludeTrailingPathDelimiter(Directory)}};
  while (!Pending.empty()) {
    TPending Item = std::move(Pending.back());
    Pending.pop_back();
    DIR* D = ::opendir(Item.Directory.c_str());
    if (!D) continue;
    std::vector<TPending> Children;
    while (dirent* E = ::readdir(D)) {
      const std::string Name = E->d_name;
      if (Name.empty() || Name.front() == '.') continue;
      const std::string Path = Item.Directory + "/" + Name;
      struct stat St {};
      if (::lstat(Path.c_str(), &St) != 0 || !S_ISDIR(St.st_mode)) continue;
      Children.push_back({&Item.Folder->AddChild(Path, Name), Path});
    }
    ::closedir(D);
    // Each folder's children are listed before any grandchild, in the file system's order.
    for (auto It = Children.rbegin(); It != Children.rend(); ++It) Pending.push_back(std::move(*It));
  }
}

std::string TExternalProvider::NewDocument(TMindMapStorage* Storage, const std::string& TemplateFile,
                                           std::string_view Name) {
  std::string Folder = FRoot;
  if (Storage && Storage->GetProvider() == this && dynamic_cast<TExternalMindMapStorage*>(Storage))
    Folder = ExtractFilePath(Storage->GetPath());
  return CreateNewDocument(Folder, TemplateFile, TNewDocumentNaming::ndnAskName, Name);
}

std::string TExternalProvider::CreateNewDocument(const std::string& Folder, const std::string& TemplateFile,
                                                 TNewDocumentNaming Naming, std::string_view Name) {
  const std::string Target = IncludeTrailingPathDelimiter(IsExistingDirectory(Folder) ? Folder : FRoot);
  std::string DocName = CleanDocumentName(Name);
  if (DocName.empty()) DocName = Translate("mindmap_default_mind_map_name", "New Mind Map");
  if (Naming == TNewDocumentNaming::ndnAskName && FileNameQuerySlot()) {
    if (!FileNameQuerySlot()(DocName)) return {};
    DocName = CleanDocumentName(DocName);
  }
  if (DocName.empty()) DocName = Translate("mindmap_default_mind_map_name", "New Mind Map");
  try {
    const std::string Wanted = Target + DocName + std::string(storagenames::DocumentExt);
    if (!TemplateFile.empty()) return CopyToUniqueFile(TemplateFile, Wanted);
    // A new document is plain map XML until its first save packs it.
    return CreateUniqueFile(Wanted, EmptyDocumentBytes());
  } catch (...) {
    HandleException(std::current_exception());
    return {};
  }
}

// ---- TDocumentsProvider

TDocumentsProvider::TDocumentsProvider() : TExternalProviderBase(TProviderKind::pkDocument) {
  Name = std::string(storagenames::DocumentsProviderName);
  Title = Translate("files_provider_title", "Files");
  FCheckTimer = std::make_unique<TOneShotTimer>();
  FCheckTimer->SetInterval(FolderCheckDelay);
  FCheckTimer->OnTimer = [this](TTimerPoolComponent&) { CheckStorages(); };
  FWatch = std::make_unique<TFileWatches>();
  FWatch->OnChange = [this](TFileWatches&) { FCheckTimer->SetEnabled(true); };
  FObserver = std::make_unique<TMindMapEditorObserver>();
  FObserver->OnDocumentChanged = [this](IMindMapEditorInterface*, TMindMapStorage*) { WatchStorages(); };
  FObserver->OnStorageMoved = [this](TMindMapStorage*) { WatchStorages(); };
}

TDocumentsProvider::~TDocumentsProvider() {
  FObserver.reset();
  FWatch.reset();
  FCheckTimer.reset();
}

void TDocumentsProvider::WatchStorages() {
  std::vector<std::string> Paths;
  for (TMindMapStorage* S : Storages())
    if (dynamic_cast<TExternalMindMapStorage*>(S)) Paths.push_back(S->GetPath());
  FWatch->SetFiles(Paths);
}

void TDocumentsProvider::BuildFolderTree(TStorageFolder&) {}

std::string TDocumentsProvider::NewDocument(TMindMapStorage* Storage, const std::string& TemplateFile,
                                            std::string_view Name) {
  if (!OnNewDocumentFile) return {};
  std::string Folder;
  if (Storage && Storage->GetProvider() == this && dynamic_cast<TExternalMindMapStorage*>(Storage))
    Folder = ExtractFilePath(Storage->GetPath());
  return OnNewDocumentFile(Folder, TemplateFile, Name);
}

std::string TDocumentsProvider::DuplicateDocument(const std::string& Path) {
  if (!FileExistsQuiet(Path) || !OnNewDocumentFile) return {};
  const std::string Suggested = MakeUniqueFileName(ExtractFilePath(Path) + FileNameWithoutExt(Path) + " Copy" +
                                                   std::string(storagenames::DocumentExt));
  return OnNewDocumentFile(ExtractFilePath(Path), Path, FileNameWithoutExt(Suggested));
}

// ---- TDocumentHistoryProvider

TDocumentHistoryProvider::TDocumentHistoryProvider() : TExternalProviderBase(TProviderKind::pkDocument) {
  Name = std::string(storagenames::DocumentsProviderName);
  Title = Translate("files_provider_title", "Files");
}

TDocumentHistoryProvider::~TDocumentHistoryProvider() = default;

TSearchCache* TDocumentHistoryProvider::GetSearchCache() {
  if (!FSearchCache) FSearchCache = std::make_unique<TSearchCache>(this);
  FSearchCache->UpdateFromPaths(OnGetPaths ? OnGetPaths() : std::vector<std::string>());
  return FSearchCache.get();
}

void TDocumentHistoryProvider::BuildFolderTree(TStorageFolder&) {}

std::string TDocumentHistoryProvider::NewDocument(TMindMapStorage* Storage, const std::string& TemplateFile,
                                                  std::string_view Name) {
  return OnNewDocument ? OnNewDocument(Storage, TemplateFile, Name) : std::string();
}

}  // namespace iw
