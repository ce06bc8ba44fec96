// The folder-backed storage, work folders, file dates and stored links.
#include "storage/ExternalStorages.h"

#include <fcntl.h>
#include <glib.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <system_error>
#include <utility>

#include "foundation/FileReplacement.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/MapSlides.h"
#include "model/filers/IWFilers.h"
#include "model/filers/SlidesFilers.h"
#include "model/format/IwdxArchivers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "platform/WorkQueue.h"
#include "storage/ExternalProviders.h"
#include "storage/StorageNames.h"
#include "storage/ThumbnailManagers.h"

namespace iw {

namespace {

// 1970-01-01 in days since 1899-12-30.
constexpr double UnixEpochDays = 25569.0;
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// A document holds at most this much map XML (as the archive reader allows for one entry).
const uint64_t MaxPlainDocumentSize = TZipReadLimits{}.MaxEntrySize;

std::string FolderOf(std::string_view Path) {
  std::string F = ExtractFilePath(Path);
  return F.empty() ? std::string("./") : F;
}

// Writes a file of the work folder. A new file is written under its name at once (and removed
// again when that fails); an existing one is replaced through a temporary file renamed over it, so
// that a failure never leaves half a file under the name. Not flushed to disk: the work folder is
// scratch that every start deletes, and the document file itself is written safely.
void WriteWorkFile(const std::string& FileName, std::string_view Data) {
  static thread_local std::mt19937_64 Rng{std::random_device{}()};
  std::string Written = FileName;
  int Fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const bool Replacing = Fd < 0 && errno == EEXIST;
  if (Replacing) {
    Written = FolderOf(FileName) + ".work." + IntToHex(Rng() & 0xFFFFFFFF, 8) + ".tmp";
    Fd = ::open(Written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  if (Fd < 0) throw EFileError(Format("Cannot create file \"%s\": %s", FileName, ErrnoText(errno)));
  int Code = WriteAll(Fd, Data);
  if (::close(Fd) != 0 && Code == 0) Code = errno;
  if (Code == 0 && Replacing && ::rename(Written.c_str(), FileName.c_str()) != 0) Code = errno;
  if (Code != 0) {
    ::unlink(Written.c_str());
    throw EFileError(Format("Cannot write file \"%s\": %s", FileName, ErrnoText(Code)));
  }
}

// Documents are regular files (or links to them); anything else is refused before it is opened,
// so that a pipe under a document's name never blocks the program.
void RequireRegularFile(const std::string& Path) {
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0) throw EFileError(Format("Cannot open file \"%s\": %s", Path, ErrnoText(errno)));
  if (!S_ISREG(St.st_mode))
    throw EFileError(Format("Cannot open file \"%s\": %s", Path, ErrnoText(S_ISDIR(St.st_mode) ? EISDIR : EINVAL)));
  // An empty file holds no map (what an interrupted copy leaves): shown, it would look like a blank
  // map, and a save would put one in place of a document that may yet be found elsewhere.
  if (St.st_size == 0) throw EFileError(Format("Cannot open file \"%s\": the file is empty and holds no map", Path));
}

void SetFileTimeT(const std::string& FileName, time_t Time) {
  const struct timespec Times[2] = {{Time, 0}, {Time, 0}};
  ::utimensat(AT_FDCWD, FileName.c_str(), Times, 0);
}

// An archive entry name with "\" read as "/" (archives made by Windows tools).
std::string NormalizedEntryName(std::string_view Name) {
  std::string S(Name);
  std::replace(S.begin(), S.end(), '\\', '/');
  return S;
}

int FindArchiveEntry(const TZipArchiveReader& Archive, std::string_view Name) {
  const int Exact = Archive.IndexOf(Name);
  if (Exact >= 0) return Exact;
  for (int I = 0; I < Archive.GetEntryCount(); ++I)
    if (SameTextAscii(NormalizedEntryName(Archive.GetEntry(I).Name), Name)) return I;
  return -1;
}

// The path a save compares with saves in progress: the file a link leads to, else the path with
// "." and ".." resolved.
std::string SaveKeyOf(std::string_view Path) {
  const std::string P(Path);
  if (char* Real = ::realpath(P.c_str(), nullptr)) {
    std::string R = Real;
    std::free(Real);
    return R;
  }
  std::string Canonical;
  if (HasDrive(P) && CombineAndCanonicalize("/", P, Canonical)) return Canonical;
  return P;
}

// Deletes what interrupted saves of the document at Path left beside it.
void RemoveStaleSaveFiles(const std::string& Path) {
  std::string Target = Path;
  try {
    Target = ReplacementTarget(Path);
  } catch (const EFileError&) {
    // a read-only document: its own folder is still cleaned
  }
  RemoveStaleReplacementFiles(Target, StaleSaveFileAge);
}

std::vector<std::string>& SavingDocuments() {
  static std::vector<std::string> List;
  return List;
}

// Keeps a path in the list of saves in progress for the lifetime of the guard.
class TSavingGuard {
 public:
  explicit TSavingGuard(std::string Key) : FKey(std::move(Key)) { SavingDocuments().push_back(FKey); }
  ~TSavingGuard() {
    auto& List = SavingDocuments();
    auto It = std::find(List.begin(), List.end(), FKey);
    if (It != List.end()) List.erase(It);
  }
  TSavingGuard(const TSavingGuard&) = delete;
  TSavingGuard& operator=(const TSavingGuard&) = delete;

 private:
  std::string FKey;
};

// Deletes the work folders of closed documents on a worker thread, so that closing a document
// never waits for the disk (deleting a folder of large pictures can take long). A folder is first
// renamed aside, which is quick, so that its name is free at once; whatever a run leaves behind goes
// with the whole providers folder at the next start. The queue's tasks touch nothing but the folders
// handed to them.
class TWorkFolderReaper {
 public:
  static TWorkFolderReaper& Instance() {
    static TWorkFolderReaper Reaper;
    return Reaper;
  }

  void Delete(const std::string& Folder) {
    const std::string Trash = ProviderWorkFoldersRoot() + std::string(storagenames::WorkTrashFolder);
    static thread_local std::mt19937_64 Rng{std::random_device{}()};
    const std::string Aside = Trash + IntToHex(Rng(), 16);
    const std::string From = ExcludeTrailingPathDelimiter(Folder);
    bool Moved = ::rename(From.c_str(), Aside.c_str()) == 0;
    if (!Moved && errno == ENOENT && ::mkdir(Trash.c_str(), 0700) == 0)
      Moved = ::rename(From.c_str(), Aside.c_str()) == 0;
    // A child process of a test cannot use the thread of its parent.
    if (!Moved || ::getpid() != FOwner) {
      DeleteFolderQuiet(Folder);
      DeleteFolderQuiet(Aside);
      return;
    }
    try {
      FQueue.Post([Aside](std::stop_token) { DeleteFolderQuiet(Aside); });
    } catch (const std::system_error&) {
      // No thread to be had: the folder goes now, and the close waits for it.
      DeleteFolderQuiet(Aside);
    }
  }

  // Waits until every folder handed over is deleted.
  void Flush() {
    if (::getpid() == FOwner) FQueue.Wait();
  }

  ~TWorkFolderReaper() { Flush(); }

 private:
  const pid_t FOwner = ::getpid();
  TSerialQueue FQueue;
};

}  // namespace

void FlushWorkFolderDeletions() {
  TWorkFolderReaper::Instance().Flush();
}

// ---- Errors

EExternalStorageSaveError::EExternalStorageSaveError(std::string_view Path)
    : ZADIzuzaVevudurov(Format("Unable to save %s", Path)) {}

ENewerDocumentSaveRefused::ENewerDocumentSaveRefused() : EExternalStorageSaveError(NewerDocumentVersionMessage()) {}

// ---- File dates

std::optional<double> FileDateOf(const std::string& FileName) {
  struct stat St {};
  if (FileName.empty() || ::stat(FileName.c_str(), &St) != 0) return std::nullopt;
  return UnixEpochDays + (static_cast<double>(St.st_mtim.tv_sec) + St.st_mtim.tv_nsec / 1e9) / 86400.0;
}

bool SetFileDate(const std::string& FileName, double Date) {
  if (!std::isfinite(Date)) return false;
  const double Seconds = (Date - UnixEpochDays) * 86400.0;
  double Whole = std::floor(Seconds);
  long Nanos = std::lround((Seconds - Whole) * 1e9);
  if (Nanos >= 1000000000L) {
    Whole += 1;
    Nanos -= 1000000000L;
  }
  const struct timespec Times[2] = {{static_cast<time_t>(Whole), Nanos}, {static_cast<time_t>(Whole), Nanos}};
  return ::utimensat(AT_FDCWD, FileName.c_str(), Times, 0) == 0;
}

// ---- Work folders

std::string ProviderWorkFoldersRoot() {
  return GetLocalAppDataDir(2) + std::string(storagenames::ProvidersCacheFolder);
}

void ClearProviderWorkFolders() {
  FlushWorkFolderDeletions();
  DeleteFolderQuiet(ProviderWorkFoldersRoot());
}

std::string CreateWorkFolder() {
  const std::string Root = ProviderWorkFoldersRoot();
  for (int N = 0; N < 100000; ++N) {
    const std::string Folder = Root + std::string(storagenames::WorkFolderPrefix) + std::to_string(N);
    if (::mkdir(Folder.c_str(), 0700) == 0) return Folder + "/";
    if (errno == ENOENT && g_mkdir_with_parents(Root.c_str(), 0700) == 0 && ::mkdir(Folder.c_str(), 0700) == 0)
      return Folder + "/";
    if (errno != EEXIST) throw EFileError(Format("Cannot create folder \"%s\": %s", Folder, ErrnoText(errno)));
  }
  throw EFileError(Format("Cannot create folder \"%s\": %s", Root, ErrnoText(EEXIST)));
}

std::string ReadDocumentFileXml(const std::string& Path) {
  RequireRegularFile(Path);
  if (!TExternalMindMapStorage::IsZipFile(Path)) return DecodeXMLBytes(ReadFileBytes(Path, MaxPlainDocumentSize));
  std::unique_ptr<TZipArchiveReader> Archive = TZipArchiveReader::OpenFile(Path);
  const int MapIndex = FindArchiveEntry(*Archive, IwdxMapEntry);
  if (MapIndex < 0) throw EArchiveError(Format("The document \"%s\" holds no \"%s\"", Path, IwdxMapEntry));
  return DecodeXMLBytes(Archive->ReadEntry(MapIndex));
}

bool IsDocumentBeingSaved(std::string_view Path) {
  const std::string Key = SaveKeyOf(Path);
  const auto& List = SavingDocuments();
  return std::find(List.begin(), List.end(), Key) != List.end();
}

// ---- TExternalMindMapStorage

TExternalMindMapStorage::TExternalMindMapStorage(TMindMapProvider* Provider, std::string WorkFolder, std::string Path)
    : TMindMapStorage(Provider, std::move(Path)), FWorkFolder(IncludeTrailingPathDelimiter(WorkFolder)) {
  // Pictures pasted or dropped since the last save live in no document yet: the store holds them
  // until a save writes them, in case the work folder goes meanwhile.
  FImageStore = std::make_unique<TFileBasedImageStore>(FWorkFolder + std::string(storagenames::WorkImagesFolder),
                                                       TFileBasedImageStore::TOptions{.HoldAddedPictures = true});
}

TExternalMindMapStorage::~TExternalMindMapStorage() {
  const bool WasOpened = FOpened;
  Close();
  // A storage that was never opened holds nothing worth keeping either.
  if (!WasOpened) TWorkFolderReaper::Instance().Delete(FWorkFolder);
}

TCustomImageStore& TExternalMindMapStorage::GetImageStore() {
  return *FImageStore;
}

std::string TExternalMindMapStorage::GetDisplayPath() const {
  if (const auto* P = dynamic_cast<const TExternalProviderBase*>(GetProvider())) return P->GetDisplayPath(GetPath());
  return GetPath();
}

std::string TExternalMindMapStorage::GetTitle() const {
  return FileNameWithoutExt(GetPath());
}

void TExternalMindMapStorage::Close() {
  ForgetMindMapXml();
  if (FOpened) TWorkFolderReaper::Instance().Delete(FWorkFolder);
  TMindMapStorage::Close();
}

std::string TExternalMindMapStorage::GetSlidesFileName() const {
  return FWorkFolder + std::string(storagenames::WorkSlidesFile);
}

std::string TExternalMindMapStorage::ReadMindMapXml() {
  if (!FUnpackedMapXml.empty()) return DecodeXMLBytes(std::exchange(FUnpackedMapXml, {}));
  return DecodeXMLBytes(ReadFileBytes(FWorkFolder + std::string(storagenames::WorkMapFile)));
}

void TExternalMindMapStorage::ForgetMindMapXml() {
  std::string().swap(FUnpackedMapXml);
}

bool TExternalMindMapStorage::IsZipFile(const std::string& FileName) {
  // Without waiting: a pipe or a device under a document's name is no archive.
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(Fd);
    return false;
  }
  char Head[4];
  ssize_t N;
  do {
    N = ::read(Fd, Head, sizeof Head);
  } while (N < 0 && errno == EINTR);
  ::close(Fd);
  return N == 4 && LooksLikeZip(std::string_view(Head, 4));
}

void TExternalMindMapStorage::Open() {
  const std::string Path = GetPath();
  RequireRegularFile(Path);
  RemoveStaleSaveFiles(Path);
  const TFileStamp Stamp = StampOf(Path);
  try {
    if (IsZipFile(Path))
      Unpack();
    else
      CopyPlainDocument();
  } catch (const std::bad_alloc&) {
    // The document is read whole before the work folder changes: nothing was written.
    throw EDocumentTooLarge(OutOfMemoryReadingMessage());
  }
  if (Stamp.Date != 0) {
    FStamp = Stamp;
    FStampPath = Path;
  }
  FReadPath = Path;
  FPictureSource = Path;
  TMindMapStorage::Open();
}

TExternalMindMapStorage::TFileStamp TExternalMindMapStorage::StampOf(const std::string& Path) {
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0) return {};
  return {UnixEpochDays + (static_cast<double>(St.st_mtim.tv_sec) + St.st_mtim.tv_nsec / 1e9) / 86400.0, St.st_dev,
          St.st_ino, static_cast<uint64_t>(St.st_size)};
}

bool TExternalMindMapStorage::IsOtherState(const TFileStamp& Now, const TFileStamp& Known) noexcept {
  // Programs that keep the date of a file they rewrite (sync clients, "cp -p", "touch -r") still
  // give it another size or, written anew and renamed over it, another identity.
  return std::fabs(Now.Date - Known.Date) > ExternalChangeTolerance || Now.Size != Known.Size ||
         Now.Inode != Known.Inode || Now.Device != Known.Device;
}

bool TExternalMindMapStorage::ChangedSinceKnown() const {
  if (!FOpened || FStamp.Date == 0 || FStampPath != GetPath()) return false;
  const TFileStamp Now = StampOf(GetPath());
  return Now.Date != 0 && IsOtherState(Now, FStamp);
}

void TExternalMindMapStorage::KeepOverExternalChange() {
  if (const TFileStamp Now = StampOf(GetPath()); Now.Date != 0) {
    FStamp = Now;
    FStampPath = GetPath();
  }
}

void TExternalMindMapStorage::Reopen() {
  if (FOpened) Open();
}

void TExternalMindMapStorage::FollowFile(std::string NewPath) {
  const std::string& OldPath = GetPath();
  if (FReadPath == OldPath) FReadPath = NewPath;
  if (FPictureSource == OldPath) FPictureSource = NewPath;
  // The file moved, as it was: a move to another file system gives it another identity.
  const bool Known = FStampPath == OldPath;
  SetPath(std::move(NewPath));
  if (Known) KeepOverExternalChange();
}

void FollowMovedDocument(TMindMapStorage& Storage, std::string NewPath) {
  if (auto* External = dynamic_cast<TExternalMindMapStorage*>(&Storage))
    External->FollowFile(std::move(NewPath));
  else
    Storage.SetPath(std::move(NewPath));
}

void TExternalMindMapStorage::CopyPlainDocument() {
  std::string().swap(FUnpackedMapXml);
  const std::string Path = GetPath();
  struct stat St {};
  if (::stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode) && static_cast<uint64_t>(St.st_size) > MaxPlainDocumentSize)
    throw EFileError(Format("Cannot read file \"%s\": %s", Path, ErrnoText(EFBIG)));
  CopyFileByStream(Path, FWorkFolder + std::string(storagenames::WorkMapFile));
  FSourcePictures.clear();
  // A plain map file has no slides.
  ::unlink(GetSlidesFileName().c_str());
}

void TExternalMindMapStorage::Unpack() {
  std::string().swap(FUnpackedMapXml);
  const std::string Path = GetPath();
  // The reader bounds the number of entries and their sizes before anything is unpacked.
  std::unique_ptr<TZipArchiveReader> Archive = TZipArchiveReader::OpenFile(Path);
  const int MapIndex = FindArchiveEntry(*Archive, IwdxMapEntry);
  if (MapIndex < 0) throw EArchiveError(Format("The document \"%s\" holds no \"%s\"", Path, IwdxMapEntry));
  // Everything the map needs is read whole before the work folder changes, so that a damaged
  // archive leaves an opened storage as it was.
  std::string MapXml = Archive->ReadEntry(MapIndex);
  const int SlidesIndex = FindArchiveEntry(*Archive, IwdxSlidesEntry);
  const std::string SlidesXml = SlidesIndex >= 0 ? Archive->ReadEntry(SlidesIndex) : std::string();
  WriteWorkFile(FWorkFolder + std::string(storagenames::WorkMapFile), MapXml);
  if (SlidesIndex >= 0)
    WriteWorkFile(GetSlidesFileName(), SlidesXml);
  else
    ::unlink(GetSlidesFileName().c_str());  // slides of an earlier version of the file are gone

  std::set<std::string> Pictures;
  for (int I = 0; I < Archive->GetEntryCount(); ++I) {
    const TZipEntryInfo& Entry = Archive->GetEntry(I);
    if (Entry.IsFolder()) continue;
    const std::string Name = NormalizedEntryName(Entry.Name);
    const size_t Slash = Name.find_last_of('/');
    if (Slash == std::string::npos || !SameTextAscii(Name.substr(0, Slash), storagenames::ArchiveImagesFolder))
      continue;
    const std::string Leaf = Name.substr(Slash + 1);
    if (!EndsText(ImageFileExt, Leaf)) continue;
    const std::string Target = FImageStore->GetFileName(Leaf.substr(0, Leaf.size() - ImageFileExt.size()));
    if (Target.empty()) continue;  // no picture of the store: nothing else a document names becomes a file
    if (std::string Stem; ImageKeyFileStem(Leaf.substr(0, Leaf.size() - ImageFileExt.size()), Stem))
      Pictures.insert(std::move(Stem));
    struct stat St {};
    if (::lstat(Target.c_str(), &St) == 0) continue;  // a picture already in the work folder is kept
    // A picture that cannot be unpacked (a full disk) would be missing from the map and from every
    // later save of it: the document does not open.
    try {
      WriteWorkFile(Target, Archive->ReadEntry(I));
    } catch (const Exception& E) {
      throw EFileError(Format("The document \"%s\" cannot be opened: its picture \"%s\" cannot be unpacked.\n%s", Path,
                              Leaf, E.Message));
    }
    if (Entry.Modified > 0) SetFileTimeT(Target, Entry.Modified);
  }
  FSourcePictures = std::move(Pictures);
  FUnpackedMapXml = std::move(MapXml);
}

bool TExternalMindMapStorage::Save(TMindMap& Map, TMapSlides* Slides) {
  const std::string Path = GetPath();
  if (IsDocumentBeingSaved(Path)) return false;
  // A change of the file that the watch missed is asked about as any other, before it is replaced.
  if (ChangedSinceKnown()) {
    NotifyChangedExternally();
    return false;
  }
  TSavingGuard Saving(SaveKeyOf(Path));
  if (Map.GetDocumentInfo().FromNewerVersion && Path == FReadPath) throw ENewerDocumentSaveRefused();
  // The file holds texts the map shows cut: only another file may take the map.
  if (Map.GetDocumentInfo().ContentCut && Path == FReadPath)
    throw EExternalStorageSaveError(Format("Unable to save %s", Path) + "\n" + DocumentTextCutMessage());

  RemoveStaleSaveFiles(Path);
  Map.EnsureDocumentGuid();
  // The work folder may have gone meanwhile (deleted by hand, by a cleaner of caches): the map in
  // memory and the pictures of the last document make it again.
  const std::string ImagesFolder = FWorkFolder + std::string(storagenames::WorkImagesFolder);
  if (g_mkdir_with_parents(ImagesFolder.c_str(), 0700) != 0)
    throw EFileError(Format("Cannot create folder \"%s\": %s", ImagesFolder, ErrnoText(errno)));
  std::string().swap(FUnpackedMapXml);
  const std::string MapFile = FWorkFolder + std::string(storagenames::WorkMapFile);
  WriteWorkFile(MapFile, std::string(Utf8Bom) + Map.SaveToText(TMindMapFormatKind::mfkNative));

  const std::string WorkSlides = GetSlidesFileName();
  std::string SlidesFile;
  if (Slides && Slides->HasBrokenFile()) {
    // The slides file could not be read: it travels on unchanged until the user gives it up.
    if (FileExistsQuiet(WorkSlides)) SlidesFile = WorkSlides;
  } else if (Slides && Slides->GetCount() > 0) {
    TSlidesFiler::SaveToFile(*Slides, WorkSlides);
    SlidesFile = WorkSlides;
  } else {
    // Without slides the document has none; an older file must not bring deleted slides back.
    ::unlink(WorkSlides.c_str());
  }

  const std::vector<std::string> Keys = PackedPictureKeys(Map);
  try {
    // The new archive is made beside the document file (a link's target) and takes its place once
    // complete; while another program holds the document the user may wait for it or give up.
    TIwdxArchiveWriter::WriteArchive(Path, MapFile, *FImageStore, Keys, SlidesFile,
                                     [&Path](const std::string& Temp, const std::string& Target) {
                                       if (!ReplaceDocumentFile(Temp, Target)) throw EExternalStorageSaveError(Path);
                                     });
  } catch (const EExternalStorageSaveError&) {
    throw;
  } catch (const Exception& E) {
    throw EExternalStorageSaveError(Format("Unable to save %s", Path) + "\n" + E.Message);
  }

  if (const TFileStamp Stamp = StampOf(Path); Stamp.Date != 0) {
    FStamp = Stamp;
    FStampPath = Path;
  }
  FPictureSource = Path;
  FSourcePictures = std::set<std::string>(Keys.begin(), Keys.end());
  FImageStore->ReleaseHeldPictures(Keys);
  SetState(TStorageState::ssReady);

  if (TThumbnailManager* Manager = TThumbnailManagerAccess::FindManager(GetProvider());
      Manager && HasDocumentThumbnailRenderer()) {
    try {
      Manager->StoreThumbnail(Path, CreateDocumentThumbnail(Map, SavedThumbnailSize()), "", FStamp.Date);
    } catch (const std::exception&) {
      // The document is saved; its picture is made again when a list shows it.
    }
  }
  return true;
}

std::vector<std::string> TExternalMindMapStorage::PackedPictureKeys(const TMindMap& Map) {
  // The pictures by the names of their files: keys in any letter case (other editions write them in
  // upper case) name the same lower-case file of the store.
  std::vector<std::string> Keys;
  for (const std::string& Key : Map.GetUsedImageKeys())
    if (std::string Stem; !IsSpecialImageName(Key) && ImageKeyFileStem(Key, Stem)) Keys.push_back(std::move(Stem));
  std::sort(Keys.begin(), Keys.end());
  Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());

  std::vector<std::string> Missing;
  for (const std::string& Key : Keys) {
    if (!IsImageFileKey(Key) || FileExistsQuiet(FImageStore->GetFileName(Key))) continue;
    // A picture added since the last save is in no document: the store holds its bytes.
    if (const std::string* Held = FImageStore->HeldPicture(Key))
      WriteWorkFile(FImageStore->GetFileName(Key), *Held);
    else
      Missing.push_back(Key);
  }
  if (Missing.empty()) return Keys;
  // Pictures the work folder lacks come back from the document that holds them all. When that
  // document is gone or does not have one, the picture was lost before this save.
  std::unique_ptr<TZipArchiveReader> Source;
  if (FileExistsQuiet(FPictureSource) && IsZipFile(FPictureSource)) {
    try {
      Source = TZipArchiveReader::OpenFile(FPictureSource);
    } catch (const Exception& E) {
      throw EFileError(
          Format("The pictures of \"%s\" cannot be read again from \"%s\".\n%s", GetPath(), FPictureSource, E.Message));
    }
  }
  for (const std::string& Key : Missing) {
    const int Index = Source ? FindArchiveEntry(*Source, std::string(storagenames::ArchiveImagesFolder) + "/" + Key +
                                                             std::string(ImageFileExt))
                             : -1;
    if (Index < 0) {
      // A picture the last document held, now found nowhere: saving without it would lose it for
      // good, so the save fails and the document stays as it is.
      if (FSourcePictures.contains(Key))
        throw EFileError(Format("The picture \"%s\" of \"%s\" cannot be found in the work folder nor in \"%s\"", Key,
                                GetPath(), FPictureSource));
      std::erase(Keys, Key);
      continue;
    }
    const std::string Target = FImageStore->GetFileName(Key);
    WriteWorkFile(Target, Source->ReadEntry(Index));
    if (const time_t Modified = Source->GetEntry(Index).Modified; Modified > 0) SetFileTimeT(Target, Modified);
  }
  return Keys;
}

bool TExternalMindMapStorage::SaveCopyAs(const std::string& FileName) {
  try {
    CopyFileByStream(GetPath(), FileName);
    return true;
  } catch (const EFileError&) {
    return false;
  }
}

void TExternalMindMapStorage::CheckExternalChange() {
  if (!FOpened || FStamp.Date == 0) return;
  const TFileStamp Now = StampOf(GetPath());
  if (Now.Date != 0 && IsOtherState(Now, FStamp)) NotifyChangedExternally();
}

// ---- Links stored in maps

std::string ResolveDocumentPath(std::string_view Link, std::string_view MapFile, const TMindMapProvider* Provider) {
  if (std::all_of(Link.begin(), Link.end(), [](char C) { return static_cast<unsigned char>(C) <= 0x20; }))
    return std::string(Link);
  std::string L(Link);
  std::replace(L.begin(), L.end(), '\\', '/');
  if (L.front() == '.') {
    if (L == ".") return std::string(MapFile);
    std::string Path;
    if (CombineAndCanonicalize(FolderOf(MapFile), L, Path)) return Path;
    return L;
  }
  // An absolute path is one on Linux; it is never put below a provider's root.
  if (HasDrive(L)) return L;
  if (const auto* External = dynamic_cast<const TExternalProvider*>(Provider)) return External->ExpandPath(L);
  return L;
}

std::string MakeRelativeDocumentPath(std::string_view Path, std::string_view MapFile, const TMindMapProvider*) {
  auto Canonical = [](std::string_view P) {
    std::string C;
    return HasDrive(P) && CombineAndCanonicalize("/", P, C) ? C : std::string(P);
  };
  if (Canonical(Path) == Canonical(MapFile)) return ".";
  std::string Relative;
  if (GetRelativePath(Path, FolderOf(MapFile), Relative)) return Relative;
  return std::string(Path);
}

std::string ResolveStoragePath(std::string_view Link, const TMindMapStorage& Storage) {
  return ResolveDocumentPath(Link, Storage.GetPath(), Storage.GetProvider());
}

std::string MakeStorageRelativePath(std::string_view Path, const TMindMapStorage* Storage) {
  if (!Storage) return std::string(Path);
  return MakeRelativeDocumentPath(Path, Storage->GetPath(), Storage->GetProvider());
}

}  // namespace iw
