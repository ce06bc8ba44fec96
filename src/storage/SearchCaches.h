// The search entries of a provider's documents: one entry per document file with its title, file
// time and size and, once a search needed them, the document's texts and topics, kept until the
// file changes. A cache may be kept in a file between runs; a damaged file is set aside.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "model/filers/IwdxDataExtractors.h"

namespace iw {

class TSearchableProvider;

// What a document search looks at: the title alone, or the title and the document's texts.
enum class TSearchScope : uint8_t { ssTitle, ssFullText };

// A search text as every search compares it: folded to lower case by the Unicode tables.
std::string FoldSearchText(std::string_view Text);

// Told how far a search got: Done of Total documents looked at.
using TSearchProgress = std::function<void(int Done, int Total)>;

// One document file.
class TMindMapSearchInfo {
 public:
  TMindMapSearchInfo(std::string Path, TSearchableProvider* Provider);

  // The file name without extension.
  std::string Title;
  int64_t Size = 0;
  // The file's modification time in nanoseconds since 1970: the change marker of the entry.
  int64_t Timestamp = 0;

  // The full path; the key of the entry.
  const std::string& GetPath() const noexcept { return FPath; }
  TSearchableProvider* GetProvider() const noexcept { return FProvider; }
  bool HasTexts() const noexcept { return FHasTexts; }
  // Every text of the document, folded (FoldSearchText), in document order; empty until loaded.
  const std::vector<std::string>& GetTexts() const noexcept { return FTexts; }
  // Every topic of the document in document order; empty until loaded.
  const std::vector<TExtractedTopic>& GetTopics() const noexcept { return FTopics; }

  // Loads texts and topics through the provider when they are not loaded. A document that cannot
  // be read or is no map gives none (its title can still match) and is skipped, with the reason
  // kept. True when the document was read.
  bool EnsureTexts();
  // Why the last read gave no texts (the reader's refusal, or no map inside); empty when the
  // document was read whole or not read yet.
  const std::string& GetSkipReason() const noexcept { return FSkipReason; }
  // Forgets texts and topics; the next search reads the document again.
  void DropTexts() noexcept;
  // Takes texts and topics as loaded elsewhere (a stored cache).
  void SetTexts(std::vector<std::string> Texts, std::vector<TExtractedTopic> Topics);
  // Query folded by the caller: it occurs in the folded title, or with ssFullText in one of the
  // texts (loaded on first need).
  bool Matches(std::string_view Query, TSearchScope Scope);

 private:
  std::string FPath;
  TSearchableProvider* FProvider;
  bool FHasTexts = false;
  std::string FSkipReason;
  std::vector<std::string> FTexts;
  std::vector<TExtractedTopic> FTopics;
};

class TSearchCache;
bool DecodeSearchCache(std::string_view Bytes, TSearchCache& Cache);

// How reading a stored cache went.
enum class TSearchStoreState : uint8_t {
  sssMissing,  // no file: the cache starts empty
  sssLoaded,
  sssDamaged,  // the file was not a whole cache; it was set aside (".damaged") and the cache starts empty
};

// The entries of one provider's documents, sorted by path (paths compare exactly, as the file
// system does). Any one thread at a time; an update or a search may run on a worker thread.
// The check that closes the cache's stored file: FNV-1a over the bytes before it.
uint64_t SearchCacheCheckSum(std::string_view Bytes);

class TSearchCache {
 public:
  explicit TSearchCache(TSearchableProvider* Provider);
  ~TSearchCache();
  TSearchCache(const TSearchCache&) = delete;
  TSearchCache& operator=(const TSearchCache&) = delete;

  TSearchableProvider* GetProvider() const noexcept { return FProvider; }
  // Set while an update runs.
  bool IsBusy() const noexcept { return FBusy; }
  int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
  // Raises EListError outside 0..count-1.
  TMindMapSearchInfo* GetItem(int Index) const;
  // -1 when no entry has exactly that path.
  int IndexOf(std::string_view Path) const noexcept;
  // A new entry for Path (titled after its file name); the entry already there when there is one.
  TMindMapSearchInfo& Add(const std::string& Path);
  // Takes Other's entry at Index (out of Other's list) into this cache; raises EListError for an
  // index outside Other's list. Returns the entry.
  TMindMapSearchInfo& MoveFrom(TSearchCache& Other, int Index);
  // When Other is another cache of the same provider, its entries replace this cache's and Other is
  // left empty; otherwise nothing.
  void Assign(TSearchCache* Other);
  void Clear() noexcept;

  // Update with the one folder.
  void SetFolder(const std::string& Folder);
  // Scans every folder below Folders: every ".iwdx" file (extension in any case) becomes an entry;
  // entries of unchanged files keep their texts, those of changed files lose them, those of files
  // no longer found go. Folders whose names begin with "." are skipped and symbolic links are not
  // followed; each folder is scanned once even when reached twice. Does nothing while an update
  // runs; a stop request leaves the entries as they were.
  void Update(const std::vector<std::string>& Folders, std::stop_token Stop = {});
  // The entries of exactly these documents (the document history, in its order): files that do not
  // exist are left out, a path named twice is one entry; unchanged files keep their texts. Does
  // nothing while an update runs.
  void UpdateFromPaths(const std::vector<std::string>& Paths);
  // EnsureTexts of one entry of this cache, counted when it read the document.
  bool EnsureTexts(TMindMapSearchInfo& Item);
  // EnsureTexts on every entry, telling Progress after each; stops early on a stop request.
  void LoadAllTexts(std::stop_token Stop = {}, const TSearchProgress& Progress = {});
  // The entries matching Query (folded by the caller), in path order.
  std::vector<TMindMapSearchInfo*> Search(std::string_view Query, TSearchScope Scope);
  // The entries whose documents were read and skipped (TMindMapSearchInfo::GetSkipReason), in path
  // order.
  std::vector<const TMindMapSearchInfo*> SkippedDocuments() const;

  // Documents read by EnsureTexts through this cache since it was made or the counter was reset.
  int GetReadCount() const noexcept { return FReadCount; }
  void ResetReadCount() noexcept { FReadCount = 0; }

  // The file the cache is kept in between runs; empty (the default): kept in memory only.
  void SetStoreFile(std::string FileName) { FStoreFile = std::move(FileName); }
  const std::string& GetStoreFile() const noexcept { return FStoreFile; }
  // Replaces the entries with the stored ones (none when the file is missing or damaged).
  TSearchStoreState Load();
  // Writes the entries to the store file (atomically) when they changed since the last Load or
  // Save; a skipped document is stored unread, so that the next run reads it again and tells why
  // it is skipped. Raises EFileError when the file cannot be written.
  void Save();

 private:
  friend class TSearchCacheLoader;
  friend bool DecodeSearchCache(std::string_view Bytes, TSearchCache& Cache);
  void Insert(std::unique_ptr<TMindMapSearchInfo> Item);

  TSearchableProvider* FProvider;
  std::vector<std::unique_ptr<TMindMapSearchInfo>> FItems;
  bool FBusy = false;
  int FReadCount = 0;
  // Entries or their texts changed since the last Load or Save.
  bool FChanged = false;
  std::string FStoreFile;
};

// The entries for a stored cache file, and back. Exposed for tests and tools.
std::string EncodeSearchCache(const TSearchCache& Cache);
// False (the cache unchanged) when Bytes is not a whole cache of this format.
bool DecodeSearchCache(std::string_view Bytes, TSearchCache& Cache);

// ---- Searching topics in folders

// The criteria of a topic search; each one given must hold. Text is compared folded with the
// topic's plain text and its note; no criterion at all finds nothing.
struct TTopicQuery {
  std::string Text;
  // An icon name compared without regard to letter case; empty: icons are no criterion.
  std::string IconName{};
  // cbsChecked and cbsUnchecked of the map search; 0: check boxes are no criterion.
  uint32_t CheckboxStates = 0;
  // Calendar days (date-times whose time of day is ignored): topics dated on or before, on or after.
  std::optional<double> OnOrBefore{};
  std::optional<double> OnOrAfter{};

  bool IsEmpty() const noexcept {
    return Text.empty() && IconName.empty() && CheckboxStates == 0 && !OnOrBefore && !OnOrAfter;
  }
  bool MatchesTopic(const TExtractedTopic& Topic) const;
};

struct TTopicMatch {
  std::string Path;
  std::string Guid;
  std::string Text;  // the topic's plain text
};

// Updates Cache from Folders, loads the texts of new and changed documents and lists every topic
// that matches Query, by document path and then in document order. Display-free and safe on a
// worker thread while nothing else uses Cache; on a stop request it ends early with what it found.
std::vector<TTopicMatch> SearchTopicsInFolders(TSearchCache& Cache, const std::vector<std::string>& Folders,
                                               const TTopicQuery& Query, std::stop_token Stop = {},
                                               const TSearchProgress& Progress = {});

// The directory search: the user's list of folders and a cache over them kept in the data folder,
// belonging to the documents provider.
class TIWSearchServices {
 public:
  explicit TIWSearchServices(TSearchableProvider& Provider);

  const std::vector<std::string>& GetDirectories() const noexcept { return FDirectories; }
  // A list other than the current one empties the cache.
  void SetDirectories(std::vector<std::string> Directories);
  TSearchCache& GetCache() noexcept { return FCache; }
  // How reading the stored cache went at the first search; nullopt before.
  std::optional<TSearchStoreState> GetStoreState() const noexcept { return FStoreState; }

  // The documents below the folders whose title or text contains Text (any letter case), in path
  // order; nothing for an empty text or without folders. The cache is brought up to date first and
  // stored afterwards.
  std::vector<TMindMapSearchInfo*> Search(std::string_view Text, std::stop_token Stop = {},
                                          const TSearchProgress& Progress = {});
  // The topics below the folders that match Query (see SearchTopicsInFolders); the cache is stored
  // afterwards.
  std::vector<TTopicMatch> SearchTopics(const TTopicQuery& Query, std::stop_token Stop = {},
                                        const TSearchProgress& Progress = {});

 private:
  void EnsureLoaded();
  void StoreQuietly();

  std::vector<std::string> FDirectories;
  TSearchCache FCache;
  std::optional<TSearchStoreState> FStoreState;
};

// The file a provider's search cache is kept in, below the data folder of settings version 2.
std::string SearchCacheFileOf(const TSearchableProvider& Provider);

}  // namespace iw
