// Copying and moving documents between provider folders on a worker thread.
#include "storage/MindMapCopiers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "foundation/EditorInterfaces.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/ProtocolUtils.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/MapSlides.h"
#include "model/filers/IWFilers.h"
#include "model/filers/SlidesFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace iw {

namespace {

// Copies or moves document files into one folder on a worker thread, then mends on the main thread
// what depended on the old paths. TMindMapCopier::Start hands plain paths to CopyDocumentFiles on
// the worker; progress and the final report come back through the post target. Finished first lets
// open storages follow moved files and then rewrites relative links in the new files, so that a
// link failure joins the report OnDone receives. Folders are compared by device and inode, so two
// spellings of one folder count as the same.
struct TFileId {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const TFileId&) const = default;
};

// Follows symbolic links, so a link to a folder gives the id of the folder itself. A missing path
// or one that is no folder gives nothing.
std::optional<TFileId> FolderId(const std::string& Folder) {
  struct stat St {};
  if (::stat(Folder.c_str(), &St) != 0 || !S_ISDIR(St.st_mode)) return std::nullopt;
  return TFileId{St.st_dev, St.st_ino};
}

// A bare file name has no folder part; "./" makes stat look at the current folder, since an empty
// path would fail.
std::string FolderOfFile(const std::string& Path) {
  const std::string Folder = ExtractFilePath(Path);
  return Folder.empty() ? std::string("./") : Folder;
}

// Why File cannot be copied or moved as a document; "" when it can.
std::string RefusalOf(const std::string& File) {
  struct stat St {};
  // lstat describes the link itself. Only for a link does the second call replace St with the
  // target's data, so the type checks below judge what the link leads to.
  if (::lstat(File.c_str(), &St) != 0) return ErrnoText(errno);
  if (S_ISLNK(St.st_mode)) {
    // A link that leads nowhere or loops fails here; a link to a document is fine.
    if (::stat(File.c_str(), &St) != 0) return ErrnoText(errno);
  }
  if (S_ISDIR(St.st_mode)) return ErrnoText(EISDIR);
  if (!S_ISREG(St.st_mode)) return ErrnoText(EINVAL);
  return {};
}

bool IsLink(const std::string& Path) {
  struct stat St {};
  return ::lstat(Path.c_str(), &St) == 0 && S_ISLNK(St.st_mode);
}

}  // namespace

// A reused record loses its earlier choice here, so IsComplete is false until Target and Folder
// are set again, and Start refuses it.
void TProviderCopyData::Init(TMindMapProvider* ASource, TMindMapProvider* AInitialTarget) {
  Source = ASource;
  InitialTarget = AInitialTarget;
  Target = nullptr;
  Folder.clear();
}

bool TProviderCopyData::IsComplete() const noexcept {
  return Source && Target && !Folder.empty();
}

// Compares the pointers only, so two null ones would give Move; Start asks IsComplete first.
TCopyMode CopyModeOf(const TProviderCopyData& Data) noexcept {
  return Data.Target == Data.Source ? TCopyMode::cmMove : TCopyMode::cmCopy;
}

std::vector<TMindMapProvider*> CopyTargetProviders(const TMindMapProviders& List) {
  std::vector<TMindMapProvider*> Result;
  for (int I = 0; I < List.GetCount(); ++I)
    if (TMindMapProvider* P = List.GetItem(I); P->GetKind() != TProviderKind::pkDocument) Result.push_back(P);
  return Result;
}

// Each file started ends in Done, Skipped or Failed, and the loop goes on after a failure. For
// three files of which the second is a folder and the others copy well, the report holds two Done
// pairs and one failure, and State.Done reaches 3.
TCopyReport CopyDocumentFiles(TCopyMode Mode, const std::string& Folder, const std::vector<std::string>& Files,
                              const std::function<void(const TCopyProgress&)>& Progress, std::stop_token Stop) {
  TCopyReport Report;
  Report.Mode = Mode;
  const std::string Target = IncludeTrailingPathDelimiter(Folder);
  const std::optional<TFileId> TargetId = FolderId(Target);
  // Cleaning comes before the first copy, so nothing this run writes can be taken for a leftover.
  if (TargetId) RemoveInterruptedCopies(Target, &Report.Cleaned);
  TCopyProgress State;
  State.Total = static_cast<int>(Files.size());
  for (const std::string& File : Files) {
    State.Current = File;
    if (Progress) Progress(State);
    // A stop takes effect between files: the one being worked on is finished first, and what was
    // done before stays in the report.
    if (Stop.stop_requested()) {
      Report.Cancelled = true;
      break;
    }
    // An unusable target is noted against each file instead of ending the run with an exception.
    if (!TargetId) {
      Report.Failed.push_back({File, Folder + ": " + ErrnoText(ENOTDIR)});
    } else if (std::string Refusal = RefusalOf(File); !Refusal.empty()) {
      Report.Failed.push_back({File, std::move(Refusal)});
    } else if (FolderId(FolderOfFile(File)) == TargetId) {
      // Without this case a file copied into its own folder would come back as a numbered
      // duplicate.
      Report.Skipped.push_back(File);
    } else {
      const std::string Wanted = Target + ExtractFileName(File);
      try {
        std::string NewPath;
        if (Mode == TCopyMode::cmCopy) {
          NewPath = CopyToUniqueFile(File, Wanted);
        } else {
          // Finding a free name and moving are two steps, and another process can take the name in
          // between; that is why the move has to be one that does not replace.
          NewPath = MakeUniqueFileName(Wanted);
          MoveFileWithoutReplacing(File, NewPath);
        }
        Report.Done.emplace_back(File, std::move(NewPath));
      } catch (const std::exception& E) {
        Report.Failed.push_back({File, E.what()});
      }
    }
    ++State.Done;
  }
  // The last progress call names no file, after a cancelled run too.
  State.Current.clear();
  if (Progress) Progress(State);
  return Report;
}

// All paths are changed before the first observer is told, so an observer finds every storage of a
// moved folder at its new place. With OldPath "/m/a" and NewPath "/n/a", an open "/m/a/x/1"
// becomes "/n/a/x/1".
void MoveOpenStorages(TMindMapProvider& Provider, const std::string& OldPath, const std::string& NewPath) {
  // The slash keeps neighbours out: "/m/ab" begins with "/m/a" but does not lie below it.
  const std::string OldFolder = OldPath + "/";
  std::vector<TMindMapStorage*> Moved;
  for (TMindMapStorage* S : Provider.Storages()) {
    const std::string& Path = S->GetPath();
    if (Path == OldPath) {
      FollowMovedDocument(*S, NewPath);
    } else if (Path.starts_with(OldFolder)) {
      FollowMovedDocument(*S, NewPath + "/" + Path.substr(OldFolder.size()));
    } else {
      continue;
    }
    Moved.push_back(S);
  }
  // An observer may close a storage while it hears the news.
  for (TMindMapStorage* S : Moved) {
    // The list is fetched anew for each storage and searched by pointer only, because S may have
    // been freed by an observer of an earlier one.
    const auto& Now = Provider.Storages();
    if (std::find(Now.begin(), Now.end(), S) != Now.end()) EditorObservers().NotifyStorageMoved(S);
  }
}

// ---- TMindMapCopier

TMindMapCopier::TMindMapCopier() : FTarget(std::make_unique<TPostTarget>()) {}

// The order matters: the stop request shortens the wait, the wait ends the worker's use of this
// object and of the post target, and only then may the target go.
TMindMapCopier::~TMindMapCopier() {
  FStop.request_stop();
  FWork.Wait();
  FTarget.reset();
}

void TMindMapCopier::Start(const TProviderCopyData& Data, std::vector<std::string> Files) {
  AssertMainThread();
  // Both checks come before any member changes, so a refused call leaves a running copy as it is.
  if (!Data.IsComplete()) throw EAbort();
  if (FRunning) throw EInvalidOperation("A copy is running already");
  FWork.Wait();
  FSource = Data.Source;
  FDestination = Data.Target;
  FRunning = true;
  // A stop source cannot be reset once it was stopped. Without a fresh one, a run after a
  // cancelled run would stop at its first file.
  FStop = std::stop_source();
  const TCopyMode Mode = CopyModeOf(Data);
  // The worker uses this plain pointer; it stays valid because the destructor waits for the worker
  // before it frees the target.
  TPostTarget* Post = FTarget.get();
  // Cancelling stops the copy through its own token, so that a copy cancelled before it started
  // still reports, as cancelled.
  FWork.Post(
      [this, Post, Mode, Stop = FStop.get_token(), Folder = Data.Folder, Files = std::move(Files)](std::stop_token) {
        // Runs on the worker with its own copies of the folder and the file list. The providers
        // are looked at again only in Finished, on the main loop.
        TCopyReport Report = CopyDocumentFiles(
            Mode, Folder, Files,
            [this, Post](const TCopyProgress& P) {
              // The progress is captured by value, as the worker goes on changing its own record
              // while this call waits.
              Post->Post([this, P] {
                if (OnProgress) OnProgress(P);
              });
            },
            Stop);
        Post->Post([this, Report = std::move(Report)] { Finished(Report); });
      });
}

// FRunning stays true until Finished has run, so a new Start is refused until then.
void TMindMapCopier::Cancel() noexcept {
  FStop.request_stop();
}

void TMindMapCopier::Finished(const TCopyReport& Done) {
  // The worker posts this call as its last act and may still be on its way out. FRunning goes
  // false before OnDone, so the handler may start the next run.
  FWork.Wait();
  FRunning = false;
  TCopyReport Report = Done;
  // The provider may have been unregistered while the worker ran, so the stored pointer is looked
  // up before it is used.
  if (Report.Mode == TCopyMode::cmMove && FSource && MindMapProviders().Contains(FSource))
    for (const auto& [Old, New] : Report.Done) MoveOpenStorages(*FSource, Old, New);
  // A map in another folder reaches the files its relative links name only when they are written
  // anew, as a copy saved elsewhere does.
  if (FDestination && MindMapProviders().Contains(FDestination))
    for (const auto& [Old, New] : Report.Done) {
      // A moved link leaves the document it leads to where it was: nothing there is rewritten.
      if (Report.Mode == TCopyMode::cmMove && IsLink(New)) continue;
      // A failure here does not undo the copy: the document stays in Done and is listed in Failed
      // as well, under its new path.
      try {
        RebaseDocumentLinks(*FDestination, Old, New, Report.Done);
      } catch (...) {
        Report.Failed.push_back({New, ExceptionMessage(std::current_exception())});
      }
    }
  if (OnDone) OnDone(Report);
}

namespace {

// One link's new text; "" when it stays.
class TLinkRebaser {
 public:
  // Keeps references only, so both paths and the list must outlive the object.
  TLinkRebaser(const std::string& OldMapFile, const std::string& NewMapFile,
               const std::vector<std::pair<std::string, std::string>>& Moved)
      : FOld(OldMapFile), FNew(NewMapFile), FMoved(Moved) {}

  // Resolves the link from the old map's folder and expresses the result from the new one. When
  // "/d/a/m" goes to "/d/b/m", its link "./p" means "/d/a/p" and becomes "../a/p".
  std::string Rebased(const std::string& Link) const {
    if (Link.size() < 2 || Link.front() != '.') return {};
    std::string Normal = Link;
    std::replace(Normal.begin(), Normal.end(), '\\', '/');
    // A name such as ".notes" passes the first test but has no folder step in front, so it stays.
    if (!Normal.starts_with("./") && !Normal.starts_with("../")) return {};
    std::string Target = ResolveDocumentPath(Normal, FOld, nullptr);
    // Without this step a link between two documents that went along together would lead back to
    // the old folder.
    for (const auto& [Source, Destination] : FMoved)
      if (Source == Target) Target = Destination;
    std::string Relative = MakeRelativeDocumentPath(Target, FNew, nullptr);
    std::replace(Relative.begin(), Relative.end(), '\\', '/');
    // Compared with the link as stored, so one written with backslashes counts as changed even if
    // its path is the same.
    return Relative == Link ? std::string() : Relative;
  }

 private:
  const std::string& FOld;
  const std::string& FNew;
  const std::vector<std::pair<std::string, std::string>>& FMoved;
};

}  // namespace

int RewriteDocumentLinks(TMindMap& Map, const std::function<std::string(const std::string&)>& Rewrite) {
  // Rewrite sees the bare path, and the scheme is put back afterwards. A URL without the "cloud"
  // scheme gives "", which the code below reads as unchanged.
  auto RewrittenCloudUrl = [&](const std::string& Url) {
    std::string Scheme, Rest;
    if (!SplitUrl(Url, Scheme, Rest) || !SameTextAscii(Scheme, "cloud")) return std::string();
    const std::string R = Rewrite(Rest);
    return R.empty() ? R : MakeCloudUrl(R);
  };
  int Count = 0;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode* N = Map.GetNode(I);
    if (TDiagramLink* L = N->GetLink()) {
      const TDiagramLinkKind Kind = L->GetKind();
      if (Kind == TDiagramLinkKind::dlkCloudMapRef || Kind == TDiagramLinkKind::dlkCloudDocRef)
        if (const std::string Target = Rewrite(L->GetTarget()); !Target.empty()) {
          // Copied before the setter runs and handed back to it, so that only the target changes.
          const std::string Native = L->GetNativePath(), Element = L->GetElement();
          if (Kind == TDiagramLinkKind::dlkCloudMapRef)
            L->SetCloudMapRef(Target, Native, Element);
          else
            L->SetCloudDocRef(Target, Native);
          ++Count;
        }
    }
    if (const std::string Memo = RewrittenCloudUrl(N->GetVoiceMemo()); !Memo.empty()) {
      N->SetVoiceMemo(Memo);
      ++Count;
    }
    for (int J = 0; J < N->GetElementCount(); ++J) {
      auto* Image = dynamic_cast<TMindMapImage*>(N->GetElement(J));
      if (!Image) continue;
      if (const std::string Link = RewrittenCloudUrl(Image->GetLink()); !Link.empty()) {
        Image->SetLink(Link);
        ++Count;
      }
    }
    // The full-size picture of the topic's own picture is found through this link; one into the
    // map's picture store (no "cloud:" scheme) travels inside the document and stays.
    if (TEmbeddedImage* Embedded = N->GetEmbeddedImage())
      if (const std::string Link = RewrittenCloudUrl(Embedded->GetLink()); !Link.empty()) {
        Embedded->SetLink(Link);
        ++Count;
      }
  }
  return Count;
}

int RebaseRelativeLinks(TMindMap& Map, const std::string& OldMapFile, const std::string& NewMapFile,
                        const std::vector<std::pair<std::string, std::string>>& Moved) {
  const TLinkRebaser R(OldMapFile, NewMapFile, Moved);
  return RewriteDocumentLinks(Map, [&](const std::string& Link) { return R.Rebased(Link); });
}

void RebaseDocumentLinks(TMindMapProvider& Provider, const std::string& OldMapFile, const std::string& NewMapFile,
                         const std::vector<std::pair<std::string, std::string>>& Moved) {
  // Within one folder the relative links still hold, so the file need not be read.
  if (ExtractFilePath(OldMapFile) == ExtractFilePath(NewMapFile)) return;
  TMindMapFormatKind Kind = TMindMapFormatKind::mfkNone;
  if (!FormatFromFileName(NewMapFile, Kind) || Kind != TMindMapFormatKind::mfkNative) return;
  std::unique_ptr<TMindMapStorage> Storage = Provider.OpenStorage(NewMapFile);
  Storage->Open();
  // Declared before the map, so it runs after the map and the slides are destroyed: the map was
  // given the storage's image store. It also runs when reading or saving throws.
  TScopeExit Close([&] { Storage->Close(); });
  TMindMap Map(&Storage->GetImageStore());
  // The slides are read along and saved back: a save without them would leave them out of the
  // document. A slides file that cannot be read is packed again unchanged.
  TMapSlides Slides(Map);
  {
    // The inner block ends the loading state before the save below, and does so even when reading
    // throws.
    Slides.BeginLoading();
    TScopeExit EndLoading([&] { Slides.EndLoading(); });
    Map.LoadFromText(Storage->ReadMindMapXml(), NewMapFile, TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    TSlidesFiler::LoadFromFile(Slides, Storage->GetSlidesFileName());
  }
  if (RebaseRelativeLinks(Map, OldMapFile, NewMapFile, Moved) > 0) Storage->Save(Map, &Slides);
}

std::string CopyFailuresText(const TCopyReport& Report) {
  if (Report.Failed.empty()) return {};
  std::string Text = Translate("copy_move_failed_files", "These files could not be copied or moved:");
  for (const TCopyFailure& F : Report.Failed) Text += "\n" + F.Path + ": " + F.Reason;
  return Text;
}

std::string CopyCleanupText(const TCopyReport& Report) {
  if (Report.Cleaned.empty()) return {};
  std::string Text =
      Translate("copy_move_cleaned_leftovers", "Incomplete copies left by an interrupted copy or move were deleted:");
  for (const std::string& Path : Report.Cleaned) Text += "\n" + Path;
  return Text;
}

void FinishCopyRun(TMindMapProvider* Target, const TCopyReport& Report) {
  const std::string Last = Report.Last();
  if (!Last.empty() && Target && MindMapProviders().Contains(Target)) {
    // An error while opening goes to the exception handler, so that the notices below still
    // appear.
    try {
      CurrentEditor()->OpenDocument(Target, Last, {});
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
  if (const std::string Cleaned = CopyCleanupText(Report); !Cleaned.empty())
    ShowNotice(TNoticeKind::nkInformation, Cleaned);
  if (const std::string Failures = CopyFailuresText(Report); !Failures.empty())
    ShowNotice(TNoticeKind::nkError, Failures);
}

}  // namespace iw
