// The rows of the search and favourites windows and the directory search's worker.
#include "storage/SearchLists.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "platform/SysUtils.h"
#include "storage/SearchCaches.h"

namespace iw {

namespace {

std::string FileNameOf(const std::string& Path) {
  return std::filesystem::path(Path).filename().string();
}

// Gives 0 for a path that is missing, cannot be read or is not a regular file. Otherwise seconds
// and nanoseconds become one number: 2 s and 5 ns give 2000000005.
int64_t FileTimestamp(const std::string& Path) {
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return 0;
  return static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
}

}  // namespace

void SortSearchListItems(std::vector<TSearchListItem>& Items, TSearchListOrder Order) {
  // Names are compared folded, so "Plan" and "plan" tie and the exact path decides between them.
  auto ByName = [](const TSearchListItem& A, const TSearchListItem& B) {
    const std::string FA = FoldSearchText(A.Name), FB = FoldSearchText(B.Name);
    if (FA != FB) return FA < FB;
    return A.Path < B.Path;
  };
  if (Order == TSearchListOrder::sloDate)
    std::ranges::stable_sort(Items, [&](const TSearchListItem& A, const TSearchListItem& B) {
      // Newest first; rows whose time could not be read carry 0 and so come after those with a
      // time past 1970. Equal times fall back to the name order.
      if (A.Timestamp != B.Timestamp) return A.Timestamp > B.Timestamp;
      return ByName(A, B);
    });
  else
    std::ranges::stable_sort(Items, ByName);
}

std::vector<TSearchListItem> FavoriteListItems(const std::vector<std::string>& Paths) {
  std::vector<TSearchListItem> Items;
  for (const std::string& Path : Paths)
    // A favourite on a drive that is away is listed as such, for the user to keep or remove.
    Items.push_back({.Path = Path,
                     .Name = PlaceStateOf(Path) == TPlaceState::psUnreachable
                                 ? Format(Translate("unavailable_place_title", "%s (unavailable)"), FileNameOf(Path))
                                 : FileNameOf(Path),
                     .Timestamp = FileTimestamp(Path)});
  return Items;
}

std::string SearchPathText(const std::vector<std::string>& Directories) {
  if (Directories.empty()) return std::string(NoSearchPath);
  IStringListPtr List = TIStringList::Create();
  for (const std::string& D : Directories) List->Add(D);
  return List->GetCommaText();
}

// The reverse of SearchPathText: the NoSearchPath wording it shows for an empty list is read back
// as no folders, not as a folder of that name. Empty parts are dropped.
std::vector<std::string> SearchPathDirectories(std::string_view Text) {
  if (Text.empty() || Text == NoSearchPath) return {};
  IStringListPtr List = TIStringList::Create();
  List->SetCommaText(Text);
  std::vector<std::string> Result;
  for (std::string& D : List->GetList())
    if (!D.empty()) Result.push_back(std::move(D));
  return Result;
}

std::string SkippedDocumentsText(int Count) {
  if (Count <= 0) return {};
  if (Count == 1) return Translate("search_skipped_document", "1 document could not be searched");
  return Format(Translate("search_skipped_documents", "%d documents could not be searched"), Count);
}

TDirectorySearchRun::TDirectorySearchRun(TIWSearchServices& Services)
    : FServices(Services), FPosts(std::make_unique<TPostTarget>()) {}

// The worker's task holds this and a plain pointer to FPosts, so it has to end before the members
// go.
TDirectorySearchRun::~TDirectorySearchRun() {
  Cancel();
}

const std::vector<std::string>& TDirectorySearchRun::GetDirectories() const {
  return FServices.GetDirectories();
}

void TDirectorySearchRun::Cancel() {
  AssertMainThread();
  // Raised before the wait, so that posts the old run has already queued, or still queues while
  // stopping, no longer match and are ignored.
  ++FGeneration;
  FWork.Cancel();
  FWork.Wait();
  FRunning = false;
}

bool TDirectorySearchRun::SetSearchText(std::string_view Text) {
  const std::string Query = FoldSearchText(Text);
  // Compared folded: changing "map" to "Map" starts no new search. True is returned only when a
  // run was started.
  if (Query == FLastQuery) return false;
  FLastQuery = Query;
  FText = std::string(Text);
  if (Query.empty()) {
    Cancel();
    FSkippedCount = 0;
    // An empty text reports an empty result at once, without a worker.
    if (OnDone) OnDone({});
    return false;
  }
  Start();
  return true;
}

void TDirectorySearchRun::SetDirectories(std::vector<std::string> Directories) {
  // The worker must have left the cache before a changed folder list empties it.
  Cancel();
  FServices.SetDirectories(std::move(Directories));
  if (!FLastQuery.empty()) Start();
}

void TDirectorySearchRun::Start() {
  Cancel();
  const uint64_t Generation = FGeneration;
  FRunning = true;
  TPostTarget* Posts = FPosts.get();
  // The task gets its own copy of the text, since FText can change on the main thread meanwhile.
  FWork.Post([this, Posts, Generation, Text = FText](std::stop_token Stop) {
    auto Progress = [this, Posts, Generation](int Done, int Total) {
      Posts->Post([this, Generation, Done, Total] {
        if (Generation == FGeneration && FRunning && OnProgress) OnProgress(Done, Total);
      });
    };
    std::vector<TSearchListItem> Items;
    std::vector<TTopicMatch> Topics = FServices.SearchTopics({.Text = Text}, Stop, Progress);
    if (Stop.stop_requested()) return;
    for (TMindMapSearchInfo* Doc : FServices.Search(Text, Stop)) {
      // Search also returns documents that match only in their texts. Those hits are covered by
      // the topic rows, so only a title match adds a row for the document itself.
      if (FoldSearchText(Doc->Title).find(FoldSearchText(Text)) != std::string::npos)
        Items.push_back({.Path = Doc->GetPath(), .Name = FileNameOf(Doc->GetPath()), .Timestamp = Doc->Timestamp});
    }
    if (Stop.stop_requested()) return;
    TSearchCache& Cache = FServices.GetCache();
    for (TTopicMatch& M : Topics) {
      const int Index = Cache.IndexOf(M.Path);
      // Search has updated the cache again since the topics were collected, so a document may have
      // gone; its rows then get date 0.
      const int64_t Date = Index >= 0 ? Cache.GetItem(Index)->Timestamp : 0;
      Items.push_back({.Path = M.Path,
                       .Name = FileNameOf(M.Path),
                       .Timestamp = Date,
                       .TopicGuid = std::move(M.Guid),
                       .TopicText = std::move(M.Text)});
    }
    // Stability matters: document rows were added first, so each stays ahead of its topic rows,
    // which keep their document order.
    std::ranges::stable_sort(Items, [](const TSearchListItem& A, const TSearchListItem& B) { return A.Path < B.Path; });
    // Counted here on the worker, while it still has the cache to itself.
    const int Skipped = static_cast<int>(Cache.SkippedDocuments().size());
    Posts->Post([this, Generation, Skipped, Items = std::move(Items)]() mutable {
      if (Generation != FGeneration) return;
      // Cleared before OnDone, so that a handler starting another search does not have its running
      // state overwritten.
      FRunning = false;
      FSkippedCount = Skipped;
      if (OnDone) OnDone(std::move(Items));
    });
  });
}

}  // namespace iw
