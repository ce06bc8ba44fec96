// The search cache over documents, its stored form and the search of topics in folders.
#include "storage/SearchCaches.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/MindMapSearchMatchers.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"
#include "storage/StorageNames.h"

namespace iw {

// Keeps a path-sorted list of documents with their folded texts, refreshes it from the file
// system, searches it and stores it in one checksummed file. An update walks the folders through a
// loader, which keeps the entries it finds again and drops the texts of files whose time or size
// changed. Texts are read late, when a full-text search or a caller needs them. The service object
// runs the steps in order: load the stored cache once, update, read texts, search, save. Stored
// texts are folded here and compared byte by byte, so a query must be folded the same way before
// it reaches the cache.
std::string FoldSearchText(std::string_view Text) {
  return Utf8LowerCase(Text);
}

// ---- TMindMapSearchInfo

TMindMapSearchInfo::TMindMapSearchInfo(std::string Path, TSearchableProvider* Provider)
    : Title(FileNameWithoutExt(ExtractFileName(Path))), FPath(std::move(Path)), FProvider(Provider) {}

bool TMindMapSearchInfo::EnsureTexts() {
  if (FHasTexts) return false;
  // Set before the reading, so a document that fails is not read again at every search; DropTexts
  // clears the flag when the file has changed. The result true therefore means that a read was
  // tried, not that it succeeded.
  FHasTexts = true;
  FSkipReason.clear();
  try {
    // The provider's reader keeps the archive limits of the native format, whatever the folder.
    const std::string Xml = FProvider ? FProvider->ReadDocumentXml(FPath) : ReadDocumentFileXml(FPath);
    TIwdxDataExtractor Extractor;
    if (!Xml.empty() && Extractor.Extract(Xml, ekTexts | ekTopics)) {
      FTexts.reserve(Extractor.Texts.size());
      for (const std::string& T : Extractor.Texts) FTexts.push_back(FoldSearchText(T));
      // Unlike the texts, the topics keep their letter case, because their plain text is handed
      // out in the topic matches.
      FTopics = std::move(Extractor.Topics);
    } else {
      FSkipReason = "no mind map inside";
    }
  } catch (const std::exception& E) {
    // A document that cannot be read or parsed has no texts; its title can still match.
    FSkipReason = E.what();
    if (FSkipReason.empty()) FSkipReason = "cannot be read";
  }
  return true;
}

void TMindMapSearchInfo::DropTexts() noexcept {
  FHasTexts = false;
  FSkipReason.clear();
  FTexts.clear();
  FTexts.shrink_to_fit();
  FTopics.clear();
  FTopics.shrink_to_fit();
}

// Fills the entry as if its document had just been read, without touching the file. The texts must
// be folded already, as those in the stored cache are, since Matches compares them as they stand.
void TMindMapSearchInfo::SetTexts(std::vector<std::string> Texts, std::vector<TExtractedTopic> Topics) {
  FTexts = std::move(Texts);
  FTopics = std::move(Topics);
  FHasTexts = true;
  FSkipReason.clear();
}

bool TMindMapSearchInfo::Matches(std::string_view Query, TSearchScope Scope) {
  // A matching title answers without reading the document, so an entry can still be without texts
  // after a full-text search. An empty Query is found in every title and matches everything.
  if (FoldSearchText(Title).find(Query) != std::string::npos) return true;
  if (Scope != TSearchScope::ssFullText) return false;
  EnsureTexts();
  return std::any_of(FTexts.begin(), FTexts.end(),
                     [&](const std::string& T) { return T.find(Query) != std::string::npos; });
}

// ---- TSearchCache

namespace {

// Plain byte order of the paths. Commit sorts by the same order and DecodeSearchCache insists on
// it, because IndexOf finds entries by binary search.
bool PathLess(const std::unique_ptr<TMindMapSearchInfo>& A, std::string_view B) {
  return A->GetPath() < B;
}

// Nanoseconds since the epoch: 2 seconds and 5 nanoseconds give 2000000005.
int64_t ModificationTime(const struct stat& St) {
  return static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
}

}  // namespace

TSearchCache::TSearchCache(TSearchableProvider* Provider) : FProvider(Provider) {}

TSearchCache::~TSearchCache() = default;

TMindMapSearchInfo* TSearchCache::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
  return FItems[static_cast<size_t>(Index)].get();
}

int TSearchCache::IndexOf(std::string_view Path) const noexcept {
  auto It = std::lower_bound(FItems.begin(), FItems.end(), Path, PathLess);
  return It != FItems.end() && (*It)->GetPath() == Path ? static_cast<int>(It - FItems.begin()) : -1;
}

void TSearchCache::Insert(std::unique_ptr<TMindMapSearchInfo> Item) {
  // No check for a path already present: callers look it up with IndexOf first, so that each path
  // has one entry.
  auto It = std::lower_bound(FItems.begin(), FItems.end(), Item->GetPath(), PathLess);
  FItems.insert(It, std::move(Item));
  FChanged = true;
}

TMindMapSearchInfo& TSearchCache::Add(const std::string& Path) {
  if (const int I = IndexOf(Path); I >= 0) return *FItems[static_cast<size_t>(I)];
  auto Item = std::make_unique<TMindMapSearchInfo>(Path, FProvider);
  // Taken before the pointer moves into the list. The entry lives on the heap, so the reference
  // holds when later inserts shift the vector.
  TMindMapSearchInfo& Result = *Item;
  Insert(std::move(Item));
  return Result;
}

TMindMapSearchInfo& TSearchCache::MoveFrom(TSearchCache& Other, int Index) {
  // Called for its range check alone: a bad index raises before either cache is changed.
  Other.GetItem(Index);
  std::unique_ptr<TMindMapSearchInfo> Item = std::move(Other.FItems[static_cast<size_t>(Index)]);
  Other.FItems.erase(Other.FItems.begin() + Index);
  Other.FChanged = true;
  TMindMapSearchInfo& Result = *Item;
  // An entry of the same path is replaced and destroyed, so pointers to it taken earlier end here.
  if (const int I = IndexOf(Item->GetPath()); I >= 0)
    FItems[static_cast<size_t>(I)] = std::move(Item);
  else
    Insert(std::move(Item));
  FChanged = true;
  return Result;
}

void TSearchCache::Assign(TSearchCache* Other) {
  // Entries keep a pointer to the provider that reads them, so only a cache with the same provider
  // may hand its entries over.
  if (!Other || Other == this || Other->FProvider != FProvider) return;
  FItems = std::move(Other->FItems);
  Other->FItems.clear();
  Other->FChanged = true;
  FChanged = true;
}

void TSearchCache::Clear() noexcept {
  if (!FItems.empty()) FChanged = true;
  FItems.clear();
}

void TSearchCache::SetFolder(const std::string& Folder) {
  // The folder replaces what was there: entries of documents outside it are dropped by the update.
  Update({Folder});
}

// Builds the entries of one update: entries of this cache found again are kept (by index), files
// not known yet become new entries. Nothing of the cache changes until Commit.
class TSearchCacheLoader {
 public:
  TSearchCacheLoader(TSearchCache& Old, std::stop_token Stop) : FOld(Old), FStop(std::move(Stop)) {}

  void Scan(const std::string& Folder) {
    // The folder the user chose may be reached through a link; below it no link is followed. The
    // documents keep the path the folder was given by: the provider, the explorer and the open
    // windows know them by it, and a path through the link's target would be another document to them.
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(Folder, Error);
    if (Error || Folder.empty()) return;
    std::string Root = Absolute.lexically_normal().string();
    while (Root.size() > 1 && Root.back() == '/') Root.pop_back();
    // Folders still to be read wait on this list instead of the call stack, so a deep tree needs
    // no deep recursion, and the stop request is looked at between folders.
    std::vector<std::string> Pending;
    if (Visit(Root)) Pending.push_back(Root);
    while (!Pending.empty() && !FStop.stop_requested()) {
      const std::string Dir = std::move(Pending.back());
      Pending.pop_back();
      // The file system root goes in as an empty string, so that joining with "/" gives "/a" and
      // not "//a".
      ScanOne(Dir == "/" ? std::string() : Dir, Pending);
    }
  }

  // A document named by the caller (the document history): taken when it is a file.
  void AddFile(const std::string& Path) {
    struct stat St {};
    if (::stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return;
    // The same path twice would put its index into FKept twice, and Commit would move the entry
    // out once and then take an empty pointer.
    if (!FNamed.insert(Path).second) return;
    Found(Path, St);
  }

  bool Stopped() const { return FStop.stop_requested(); }

  void Commit() {
    TSearchCache& C = FOld;
    // Worked out before the list is replaced. With 10 entries known and 9 kept, the sizes differ,
    // which shows that a document has gone even when nothing is new or rewritten.
    bool Changed = !FFresh.empty() || FChangedCount > 0 || FKept.size() != C.FItems.size();
    std::vector<std::unique_ptr<TMindMapSearchInfo>> Items;
    Items.reserve(FKept.size() + FFresh.size());
    for (size_t I : FKept) Items.push_back(std::move(C.FItems[I]));
    for (auto& F : FFresh) Items.push_back(std::move(F));
    std::sort(Items.begin(), Items.end(), [](const auto& A, const auto& B) { return A->GetPath() < B->GetPath(); });
    // Entries not moved out above are destroyed here, and pointers to them from an earlier search
    // end with them. Kept entries stay at their address.
    C.FItems = std::move(Items);
    // The flag is only raised, since earlier changes may still wait for a save.
    if (Changed) C.FChanged = true;
  }

 private:
  // False when the folder was scanned already (a second route to it, or a loop of bind mounts).
  bool Visit(const std::string& Dir) {
    // stat follows a link, which lets the chosen folder itself be one; ScanOne uses lstat for what
    // lies below.
    struct stat St {};
    if (::stat(Dir.c_str(), &St) != 0 || !S_ISDIR(St.st_mode)) return false;
    return FSeen.insert({St.st_dev, St.st_ino}).second;
  }

  void ScanOne(const std::string& Dir, std::vector<std::string>& Pending) {
    DIR* D = ::opendir(Dir.empty() ? "/" : Dir.c_str());
    // A folder that cannot be opened is passed over without an error, and known documents below it
    // then count as not found.
    if (!D) return;
    while (dirent* E = ::readdir(D)) {
      const std::string_view Name = E->d_name;
      if (Name == "." || Name == "..") continue;
      const bool Document = EndsText(storagenames::DocumentExt, Name);
      // The type from readdir spares an lstat for most other files. Some file systems report
      // DT_UNKNOWN, so those names must go on to the lstat.
      if (!Document && E->d_type != DT_DIR && E->d_type != DT_UNKNOWN) continue;
      const std::string Path = Dir + "/" + std::string(Name);
      struct stat St {};
      if (::lstat(Path.c_str(), &St) != 0) continue;
      if (S_ISDIR(St.st_mode)) {
        // The dot test comes first, so a hidden folder is not recorded as seen and can still be
        // scanned when it is itself one of the chosen folders.
        if (Name.front() != '.' && FSeen.insert({St.st_dev, St.st_ino}).second) Pending.push_back(Path);
      } else if (Document && S_ISREG(St.st_mode)) {
        Found(Path, St);
      }
    }
    ::closedir(D);
  }

  void Found(const std::string& Path, const struct stat& St) {
    const int64_t Time = ModificationTime(St);
    const int64_t Size = static_cast<int64_t>(St.st_size);
    // Looked up in the list as it was before the update; the index stays valid up to Commit
    // because FItems is not reordered in between.
    const int I = FOld.IndexOf(Path);
    if (I < 0) {
      auto Item = std::make_unique<TMindMapSearchInfo>(Path, FOld.FProvider);
      Item->Timestamp = Time;
      Item->Size = Size;
      FFresh.push_back(std::move(Item));
      return;
    }
    TMindMapSearchInfo& Item = *FOld.FItems[static_cast<size_t>(I)];
    FKept.push_back(static_cast<size_t>(I));
    // The size as well: a rewrite within the file system's time resolution keeps the time.
    if (Item.Timestamp != Time || Item.Size != Size) {
      // Stamps and texts must change together: new stamps beside the old texts would make later
      // updates take the entry as current.
      Item.Timestamp = Time;
      Item.Size = Size;
      Item.DropTexts();
      ++FChangedCount;
    }
  }

  // Identifies a folder whatever path leads to it. Inode numbers are unique within one device
  // only, so both parts are compared.
  struct TFileId {
    dev_t Dev;
    ino_t Ino;
    bool operator<(const TFileId& O) const { return Dev != O.Dev ? Dev < O.Dev : Ino < O.Ino; }
  };

  // Both the cache looked up during the scan and the one Commit writes to.
  TSearchCache& FOld;
  std::stop_token FStop;
  std::set<TFileId> FSeen;
  std::set<std::string> FNamed;
  // Indexes into FOld.FItems, each at most once; Commit moves exactly these entries over.
  std::vector<size_t> FKept;
  std::vector<std::unique_ptr<TMindMapSearchInfo>> FFresh;
  int FChangedCount = 0;
};

void TSearchCache::Update(const std::vector<std::string>& Folders, std::stop_token Stop) {
  // An update that begins while another runs on this cache does nothing: replacing FItems would
  // make the indexes held by the outer loader wrong.
  if (FBusy) return;
  FBusy = true;
  const TScopeExit Idle([this] { FBusy = false; });
  TSearchCacheLoader Loader(*this, Stop);
  for (const std::string& Folder : Folders) Loader.Scan(Folder);
  // A stopped walk has seen only part of the folders, and committing it would drop every document
  // not reached yet.
  if (!Loader.Stopped()) Loader.Commit();
}

bool TSearchCache::EnsureTexts(TMindMapSearchInfo& Item) {
  if (!Item.EnsureTexts()) return false;
  // Counts the reads tried, failed ones included; an entry that has its texts already returns
  // above.
  ++FReadCount;
  FChanged = true;
  return true;
}

void TSearchCache::UpdateFromPaths(const std::vector<std::string>& Paths) {
  if (FBusy) return;
  FBusy = true;
  const TScopeExit Idle([this] { FBusy = false; });
  // An empty stop token never asks to stop, so the commit below needs no check. The named paths
  // become the whole list, as folders do in Update.
  TSearchCacheLoader Loader(*this, {});
  for (const std::string& Path : Paths) Loader.AddFile(Path);
  Loader.Commit();
}

void TSearchCache::LoadAllTexts(std::stop_token Stop, const TSearchProgress& Progress) {
  const int Total = GetCount();
  // Entries that have their texts already cost no read but still count as progress, so an
  // unstopped run ends with Total of Total.
  for (int I = 0; I < Total && !Stop.stop_requested(); ++I) {
    EnsureTexts(*FItems[static_cast<size_t>(I)]);
    if (Progress) Progress(I + 1, Total);
  }
}

std::vector<TMindMapSearchInfo*> TSearchCache::Search(std::string_view Query, TSearchScope Scope) {
  std::vector<TMindMapSearchInfo*> Result;
  for (auto& Item : FItems) {
    // Matches reads missing texts through the entry itself, past the cache's EnsureTexts, so the
    // state before and after is compared to keep the read count and the changed flag right.
    const bool Had = Item->HasTexts();
    if (Item->Matches(Query, Scope)) Result.push_back(Item.get());
    if (!Had && Item->HasTexts()) {
      ++FReadCount;
      FChanged = true;
    }
  }
  return Result;
}

std::vector<const TMindMapSearchInfo*> TSearchCache::SkippedDocuments() const {
  std::vector<const TMindMapSearchInfo*> Result;
  // A document whose texts nobody has asked for yet has no reason set and is not listed.
  for (const auto& Item : FItems)
    if (!Item->GetSkipReason().empty()) Result.push_back(Item.get());
  return Result;
}

// ---- Stored form

namespace {

constexpr std::string_view StoreMagic = "IWSEARCH";
// DecodeSearchCache takes this number alone, so raising it when the layout changes makes Load set
// older files aside and start again from an empty cache.
constexpr uint32_t StoreVersion = 1;
// Smallest stored entry: path length, size, time and the texts marker.
constexpr size_t MinEntryBytes = 4 + 8 + 8 + 1;
// Four empty strings of 4 length bytes each, the flags byte and the 8-byte date: 25 bytes.
constexpr size_t MinTopicBytes = 4 * 4 + 1 + 8;

class TStoreWriter {
 public:
  std::string Out;
  void U8(uint8_t V) { Out += static_cast<char>(V); }
  // Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
  void U32(uint32_t V) {
    for (int I = 0; I < 4; ++I) Out += static_cast<char>((V >> (8 * I)) & 0xFF);
  }
  void U64(uint64_t V) {
    for (int I = 0; I < 8; ++I) Out += static_cast<char>((V >> (8 * I)) & 0xFF);
  }
  void Str(std::string_view S) {
    U32(static_cast<uint32_t>(S.size()));
    Out += S;
  }
};

// Every read checks the bytes left; a short or inconsistent file ends the decoding.
class TStoreReader {
 public:
  explicit TStoreReader(std::string_view Bytes) : FBytes(Bytes) {}
  bool Ok() const noexcept { return FOk; }
  size_t Left() const noexcept { return FBytes.size() - FPos; }
  bool AtEnd() const noexcept { return FPos == FBytes.size(); }
  uint8_t U8() {
    // After a failure each read gives zero or an empty string and the reader stays failed, so
    // callers can read on and ask Ok once at the end.
    if (!Need(1)) return 0;
    return static_cast<uint8_t>(FBytes[FPos++]);
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t V = 0;
    for (int I = 0; I < 4; ++I) V |= uint32_t(static_cast<unsigned char>(FBytes[FPos++])) << (8 * I);
    return V;
  }
  uint64_t U64() {
    if (!Need(8)) return 0;
    uint64_t V = 0;
    for (int I = 0; I < 8; ++I) V |= uint64_t(static_cast<unsigned char>(FBytes[FPos++])) << (8 * I);
    return V;
  }
  std::string Str() {
    const uint32_t N = U32();
    if (!Need(N)) return {};
    std::string S(FBytes.substr(FPos, N));
    FPos += N;
    return S;
  }
  // A count of items of at least MinBytes each, no more than the bytes left can hold.
  uint32_t Count(size_t MinBytes) {
    const uint32_t N = U32();
    // Checked before the caller allocates for the items: with 100 bytes left and 25 per item, 4
    // pass and 5 fail. Dividing avoids the overflow a product could have.
    if (FOk && N > Left() / MinBytes) FOk = false;
    return FOk ? N : 0;
  }
  void Fail() noexcept { FOk = false; }

 private:
  bool Need(size_t N) {
    // Compared with what is left instead of adding N to the position, so a huge N cannot wrap
    // round.
    if (!FOk || N > Left()) FOk = false;
    return FOk;
  }
  std::string_view FBytes;
  size_t FPos = 0;
  bool FOk = true;
};

}  // namespace

// FNV-1a taken over eight bytes at a time (then the last few bytes one by one): a cache of many documents
// is megabytes long, and its check must cost little next to reading it.
uint64_t SearchCacheCheckSum(std::string_view Bytes) {
  uint64_t H = 14695981039346656037ull;
  size_t I = 0;
  // 20 bytes are taken as two words and then four single bytes. The copy into Word is needed
  // because the bytes may not be aligned for a 64-bit read.
  for (; I + 8 <= Bytes.size(); I += 8) {
    uint64_t Word;
    std::memcpy(&Word, Bytes.data() + I, 8);
    H ^= Word;
    H *= 1099511628211ull;
  }
  for (; I < Bytes.size(); ++I) {
    H ^= static_cast<unsigned char>(Bytes[I]);
    H *= 1099511628211ull;
  }
  return H;
}

std::string EncodeSearchCache(const TSearchCache& Cache) {
  TStoreWriter W;
  W.Out += StoreMagic;
  W.U32(StoreVersion);
  W.U32(static_cast<uint32_t>(Cache.GetCount()));
  for (int I = 0; I < Cache.GetCount(); ++I) {
    const TMindMapSearchInfo& E = *Cache.GetItem(I);
    W.Str(E.GetPath());
    W.U64(static_cast<uint64_t>(E.Size));
    W.U64(static_cast<uint64_t>(E.Timestamp));
    // A document that could not be read is stored without texts and without its reason, so a later
    // run tries it again.
    const bool Texts = E.HasTexts() && E.GetSkipReason().empty();
    W.U8(Texts ? 1 : 0);
    if (!Texts) continue;
    W.U32(static_cast<uint32_t>(E.GetTexts().size()));
    for (const std::string& T : E.GetTexts()) W.Str(T);
    W.U32(static_cast<uint32_t>(E.GetTopics().size()));
    for (const TExtractedTopic& T : E.GetTopics()) {
      W.Str(T.Guid);
      W.Str(T.PlainText);
      W.Str(T.NotePlainText);
      W.Str(T.IconName);
      // One bit each: a ticked checkbox without a date gives 1 + 2 = 3. The decoder refuses values
      // above 7.
      W.U8(static_cast<uint8_t>((T.HasCheckbox ? 1 : 0) | (T.Checked ? 2 : 0) | (T.HasDate ? 4 : 0)));
      W.U64(std::bit_cast<uint64_t>(T.Date));
    }
  }
  // The sum covers everything written so far, the magic and version included, and is the last 8
  // bytes of the file.
  W.U64(SearchCacheCheckSum(W.Out));
  return std::move(W.Out);
}

bool DecodeSearchCache(std::string_view Bytes, TSearchCache& Cache) {
  // 8 magic bytes, version, count and checksum make 24. The length test also keeps the subtraction
  // of 8 below from wrapping round on short input.
  if (Bytes.size() < StoreMagic.size() + 4 + 4 + 8 || Bytes.substr(0, StoreMagic.size()) != StoreMagic) return false;
  const std::string_view Body = Bytes.substr(0, Bytes.size() - 8);
  TStoreReader Sum(Bytes.substr(Body.size()));
  if (Sum.U64() != SearchCacheCheckSum(Body)) return false;
  TStoreReader R(Body.substr(StoreMagic.size()));
  if (R.U32() != StoreVersion) return false;
  std::vector<std::unique_ptr<TMindMapSearchInfo>> Items;
  const uint32_t Count = R.Count(MinEntryBytes);
  for (uint32_t I = 0; I < Count && R.Ok(); ++I) {
    std::string Path = R.Str();
    // Absolute paths in strictly rising order, as only a whole cache of this program has them.
    if (Path.empty() || Path.front() != '/' || Path.find('\0') != std::string::npos ||
        (!Items.empty() && !(Items.back()->GetPath() < Path)))
      R.Fail();
    // After a failure the rest of this round reads only zeros and empty strings, and the loop ends
    // at its next test.
    auto Item = std::make_unique<TMindMapSearchInfo>(std::move(Path), Cache.GetProvider());
    Item->Size = static_cast<int64_t>(R.U64());
    Item->Timestamp = static_cast<int64_t>(R.U64());
    const uint8_t HasTexts = R.U8();
    if (HasTexts > 1) R.Fail();
    if (HasTexts == 1 && R.Ok()) {
      // Each string takes at least its 4 length bytes, which bounds the vector by the size of the
      // file.
      std::vector<std::string> Texts(R.Count(4));
      for (std::string& T : Texts) T = R.Str();
      std::vector<TExtractedTopic> Topics(R.Count(MinTopicBytes));
      for (TExtractedTopic& T : Topics) {
        T.Guid = R.Str();
        T.PlainText = R.Str();
        T.NotePlainText = R.Str();
        T.IconName = R.Str();
        const uint8_t Flags = R.U8();
        if (Flags > 7) R.Fail();
        T.HasCheckbox = Flags & 1;
        T.Checked = Flags & 2;
        T.HasDate = Flags & 4;
        T.Date = std::bit_cast<double>(R.U64());
      }
      Item->SetTexts(std::move(Texts), std::move(Topics));
    }
    Items.push_back(std::move(Item));
  }
  // Bytes left over after the last entry count as damage too. The cache is touched only below this
  // line, so a refused file leaves it as it was.
  if (!R.Ok() || !R.AtEnd()) return false;
  Cache.FItems = std::move(Items);  // in order already
  Cache.FChanged = true;
  return true;
}

TSearchStoreState TSearchCache::Load() {
  Clear();
  // Clear raises the flag when it removes entries. With no store file it may stay down, as Save
  // also writes when the file is missing.
  FChanged = false;
  if (FStoreFile.empty() || !FileExistsQuiet(FStoreFile)) return TSearchStoreState::sssMissing;
  std::string Bytes;
  try {
    Bytes = ReadFileBytes(FStoreFile);
  } catch (const std::exception&) {
    // An unreadable file becomes an empty one, which the decoder refuses for its length, so it
    // takes the same way as a damaged one.
    Bytes.clear();
  }
  if (DecodeSearchCache(Bytes, *this)) {
    FChanged = false;
    return TSearchStoreState::sssLoaded;
  }
  // Kept beside for a look at what went wrong; the next save writes a whole cache again.
  const std::string Aside = FStoreFile + std::string(storagenames::DamagedFileSuffix);
  // The rename replaces a file set aside earlier. If it fails, the damaged file is removed, so
  // that the next load does not meet it again.
  if (std::rename(FStoreFile.c_str(), Aside.c_str()) != 0) std::remove(FStoreFile.c_str());
  Clear();
  FChanged = true;
  return TSearchStoreState::sssDamaged;
}

void TSearchCache::Save() {
  if (FStoreFile.empty() || (!FChanged && FileExistsQuiet(FStoreFile))) return;
  std::error_code Ignored;
  std::filesystem::create_directories(ExtractFilePath(FStoreFile), Ignored);
  WriteFileAtomic(FStoreFile, EncodeSearchCache(*this));
  // Reached only when the write did not throw; otherwise the flag stays up and a later save tries
  // again.
  FChanged = false;
}

// ---- Topics in folders

bool TTopicQuery::MatchesTopic(const TExtractedTopic& Topic) const {
  // Every condition that is set must hold, but the text may be in either the note or the topic.
  if (!Text.empty() && !TMindMapSearchMatcher::ContainsText(Topic.NotePlainText, Text) &&
      !TMindMapSearchMatcher::ContainsText(Topic.PlainText, Text))
    return false;
  // A mask with only cbsChecked passes ticked topics; with both bits any topic that has a checkbox
  // passes, and one without fails.
  if (CheckboxStates != 0 &&
      (!Topic.HasCheckbox || (CheckboxStates & (Topic.Checked ? cbsChecked : cbsUnchecked)) == 0))
    return false;
  if (!IconName.empty() && (Topic.IconName.empty() || FoldSearchText(Topic.IconName) != FoldSearchText(IconName)))
    return false;
  // A NaN compares false with both limits and would pass them, so dates that are not finite are
  // turned away first.
  if (OnOrBefore || OnOrAfter) {
    // Whole calendar days compare, so a topic dated on the chosen day passes at any time of day.
    if (!Topic.HasDate || !std::isfinite(Topic.Date)) return false;
    const double Day = TMindMapSearchMatcher::DayOf(Topic.Date);
    if (OnOrBefore && Day > TMindMapSearchMatcher::DayOf(*OnOrBefore)) return false;
    if (OnOrAfter && Day < TMindMapSearchMatcher::DayOf(*OnOrAfter)) return false;
  }
  return true;
}

std::vector<TTopicMatch> SearchTopicsInFolders(TSearchCache& Cache, const std::vector<std::string>& Folders,
                                               const TTopicQuery& Query, std::stop_token Stop,
                                               const TSearchProgress& Progress) {
  std::vector<TTopicMatch> Result;
  // Runs before the test for an empty query, so even that refreshes the list of documents.
  Cache.Update(Folders, Stop);
  if (Query.IsEmpty()) return Result;
  TTopicQuery Folded = Query;
  Folded.Text = FoldSearchText(Query.Text);
  const int Total = Cache.GetCount();
  for (int I = 0; I < Total && !Stop.stop_requested(); ++I) {
    TMindMapSearchInfo& Item = *Cache.GetItem(I);
    Cache.EnsureTexts(Item);
    for (const TExtractedTopic& Topic : Item.GetTopics())
      if (Folded.MatchesTopic(Topic)) Result.push_back({Item.GetPath(), Topic.Guid, Topic.PlainText});
    if (Progress) Progress(I + 1, Total);
  }
  // After a stop this holds the matches found so far, while TIWSearchServices::Search returns none
  // then.
  return Result;
}

// ---- TIWSearchServices

std::string SearchCacheFileOf(const TSearchableProvider& Provider) {
  std::string Name = ReplaceInvalidFileNameChars(Provider.Name, "_");
  // These names would lead to the parent, the same folder or no folder of its own: ".." becomes
  // "_.." and an empty name "_".
  if (Name.empty() || Name == "." || Name == "..") Name = "_" + Name;
  return GetLocalAppDataDir(2) + std::string(storagenames::SearchCacheFolder) + Name + "/" +
         std::string(storagenames::SearchCacheFile);
}

TIWSearchServices::TIWSearchServices(TSearchableProvider& Provider) : FCache(&Provider) {
  FCache.SetStoreFile(SearchCacheFileOf(Provider));
}

void TIWSearchServices::SetDirectories(std::vector<std::string> Directories) {
  // Order counts in this comparison: the same folders listed differently clear the cache, and the
  // documents are read anew.
  if (Directories == FDirectories) return;
  FDirectories = std::move(Directories);
  FCache.Clear();
}

void TIWSearchServices::EnsureLoaded() {
  // Loaded once per service object: a second Load would clear what has been read since.
  if (!FStoreState) FStoreState = FCache.Load();
}

void TIWSearchServices::StoreQuietly() {
  try {
    FCache.Save();
  } catch (const std::exception&) {
    // The cache only saves time; the next search tries again.
  }
}

std::vector<TMindMapSearchInfo*> TIWSearchServices::Search(std::string_view Text, std::stop_token Stop,
                                                           const TSearchProgress& Progress) {
  const std::string Query = FoldSearchText(Text);
  if (Query.empty() || FDirectories.empty()) return {};
  EnsureLoaded();
  FCache.Update(FDirectories, Stop);
  // All texts are read before the search, because Matches would otherwise read them itself, with
  // no progress and no way to stop.
  FCache.LoadAllTexts(Stop, Progress);
  // Nothing is returned or saved after a stop, but texts read so far stay in memory for the next
  // search.
  if (Stop.stop_requested()) return {};
  std::vector<TMindMapSearchInfo*> Result = FCache.Search(Query, TSearchScope::ssFullText);
  StoreQuietly();
  return Result;
}

std::vector<TTopicMatch> TIWSearchServices::SearchTopics(const TTopicQuery& Query, std::stop_token Stop,
                                                         const TSearchProgress& Progress) {
  if (FDirectories.empty()) return {};
  EnsureLoaded();
  std::vector<TTopicMatch> Result = SearchTopicsInFolders(FCache, FDirectories, Query, Stop, Progress);
  // Saved after a stop as well, so the texts already read need not be read again in a later run.
  StoreQuietly();
  return Result;
}

}  // namespace iw
