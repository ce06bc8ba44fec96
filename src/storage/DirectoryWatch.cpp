// Directory watching over GIO file monitors. GIO watches one folder per monitor and reports on the
// main context the monitors were made on, so the events reach the owner on the UI thread without a
// thread of our own. Symbolic links to folders are never followed: the tree watched is the tree
// below the folder itself.
#include "storage/DirectoryWatch.h"

#include <dirent.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <vector>

#include "platform/GLibMemory.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// An empty Folder stands for the root, so its children get bare names ("Sub", not "/Sub"). That is
// the form RelativeOf returns, and the two must agree because both serve as keys into Monitors.
std::string JoinRelative(const std::string& Folder, std::string_view Name) {
  return Folder.empty() ? std::string(Name) : Folder + "/" + std::string(Name);
}

// lstat looks at the entry itself, so a link to a folder counts as a file here. An entry that has
// vanished in the meantime gives false as well.
bool IsRealFolder(const std::string& Path) {
  struct stat St {};
  return ::lstat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

}  // namespace

// The state of one run: it exists from Start to Stop, and its destruction releases the monitors.
// Events come in through Changed to Handle, which updates Monitors first and then tells the owner.
// Monitors also serves as the memory of which paths were folders, needed once an entry has left
// the disk.
struct TDirectoryWatch::TState {
  TDirectoryWatch* Owner = nullptr;
  std::string Root;
  // Monitor of each watched folder by its path relative to Root ("" for Root itself).
  std::map<std::string, GFileMonitor*> Monitors;
  // Lasts as long as the state, so a restarted watch can report the limit again.
  bool LimitReported = false;

  ~TState() {
    for (auto& [Rel, M] : Monitors) Release(M);
  }

  static void Release(GFileMonitor* M) {
    // The signal carries a bare TState pointer. It is disconnected before the unref because
    // someone else may still hold a reference to the monitor, which could then call into a freed
    // state.
    g_signal_handlers_disconnect_matched(M, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(&Changed),
                                         nullptr);
    g_file_monitor_cancel(M);
    g_object_unref(M);
  }

  std::string FullPath(const std::string& Rel) const { return Rel.empty() ? Root : Root + "/" + Rel; }

  // Watches one folder; false when GIO refuses it.
  bool WatchFolder(const std::string& Rel) {
    // Counts as success so that WatchTree goes on to read the folder's children. Start relies on
    // this: it watches the root first and then runs WatchTree over the same root.
    if (Monitors.count(Rel)) return true;
    // The root counts too: with 20000 monitors in the map the next folder is refused, and only the
    // first refusal reaches OnError.
    if (static_cast<int>(Monitors.size()) >= MaxWatchedFolders) {
      if (!LimitReported) {
        LimitReported = true;
        Owner->ReportError(ENOSPC, Format("Only %d folders below \"%s\" are watched.", MaxWatchedFolders, Root));
      }
      return false;
    }
    GFile* File = g_file_new_for_path(FullPath(Rel).c_str());
    GError* Error = nullptr;
    // With WATCH_MOVES GIO reports renames and moves as RENAMED, MOVED_IN and MOVED_OUT, which
    // Handle tells apart, instead of as a deletion and a creation.
    GFileMonitor* M = g_file_monitor_directory(File, G_FILE_MONITOR_WATCH_MOVES, nullptr, &Error);
    g_object_unref(File);
    if (!M) {
      if (Error) g_error_free(Error);
      return false;
    }
    // The state's address is the signal's data, so a TState must stay where it was made. Start
    // moves only the unique_ptr, not the object.
    g_signal_connect(M, "changed", G_CALLBACK(&Changed), this);
    Monitors.emplace(Rel, M);
    return true;
  }

  // Watches Rel and every folder below it, without following links and without recursion.
  void WatchTree(const std::string& Rel) {
    std::vector<std::string> Pending{Rel};
    while (!Pending.empty()) {
      // Taken out by value: the push_back below may reallocate Pending, which would leave a
      // reference into it dangling.
      std::string Folder = std::move(Pending.back());
      Pending.pop_back();
      // The monitor is set before the folder is read, so a subfolder made in between is met by the
      // reading or by an event. Being met by both does no harm, since WatchFolder skips known
      // paths. Below a refused folder nothing is read.
      if (!WatchFolder(Folder)) continue;
      if (!Owner->FWatchSubTree) continue;
      DIR* D = ::opendir(FullPath(Folder).c_str());
      // A folder that cannot be listed keeps its own monitor; just the folders below it go
      // unwatched.
      if (!D) continue;
      while (dirent* E = ::readdir(D)) {
        std::string_view Name = E->d_name;
        if (Name == "." || Name == "..") continue;
        const std::string Child = JoinRelative(Folder, Name);
        if (IsRealFolder(FullPath(Child))) Pending.push_back(Child);
      }
      ::closedir(D);
    }
  }

  // Stops watching Rel and everything below it.
  void Unwatch(const std::string& Rel) {
    // The whole map is walked because a folder and its descendants need not be neighbours in it:
    // "A-b" sorts between "A" and "A/c". The test for '/' after the prefix makes Unwatch("A") take
    // "A" and "A/c" but leave "A-b" and "AB".
    for (auto It = Monitors.begin(); It != Monitors.end();) {
      const std::string& Key = It->first;
      if (Key == Rel || (Key.size() > Rel.size() && Key.compare(0, Rel.size(), Rel) == 0 && Key[Rel.size()] == '/')) {
        Release(It->second);
        It = Monitors.erase(It);
      } else {
        ++It;
      }
    }
  }

  // With Root "/data/maps", "/data/maps/x/y.txt" becomes "x/y.txt" and Root itself becomes "". The
  // separator check keeps "/data/maps2/y.txt" from passing as an entry below Root; such an outside
  // path comes back whole.
  std::string RelativeOf(GFile* File) const {
    const std::string P = TakeGString(g_file_get_path(File));
    if (P == Root) return "";
    if (P.size() > Root.size() && P.compare(0, Root.size(), Root) == 0 && P[Root.size()] == '/')
      return P.substr(Root.size() + 1);
    return P;
  }

  static void Changed(GFileMonitor* Monitor, GFile* File, GFile* Other, GFileMonitorEvent Event, gpointer Data) {
    auto* Self = static_cast<TState*>(Data);
    Self->Handle(Monitor, File, Other, Event);
  }

  void Handle(GFileMonitor* Monitor, GFile* File, GFile* Other, GFileMonitorEvent Event);
};

void TDirectoryWatch::TState::Handle(GFileMonitor* Monitor, GFile* File, GFile* Other, GFileMonitorEvent Event) {
  const std::string Rel = RelativeOf(File);
  // A monitor also tells about its own folder; the folder's parent reports that change already.
  auto Own = Monitors.find(Rel);
  if (Own != Monitors.end() && Own->second == Monitor) {
    // No parent of the root is watched, so its removal has to be reported from here. The state is
    // kept: Running stays true until Stop.
    if (Rel.empty() && (Event == G_FILE_MONITOR_EVENT_DELETED || Event == G_FILE_MONITOR_EVENT_MOVED_OUT))
      Owner->ReportError(ENOENT, Format("The watched folder \"%s\" was removed.", Root));
    return;
  }
  const TWatchOptions Options = Owner->FWatchOptions;
  // After a deletion or rename the disk can no longer say what the entry was, so the map decides.
  // A folder without a monitor counts as a file here.
  const bool WasFolder = Monitors.count(Rel) > 0;
  auto NameChange = [&](bool Folder) {
    return Options.Contains(Folder ? TWatchOption::woDirName : TWatchOption::woFileName);
  };
  // Each call may end with the watch destroyed by the owner's handler.
  std::weak_ptr<bool> Alive = Owner->FAlive;
  auto Deliver = [&](TWatchAction Action, const std::string& Name) {
    if (Alive.expired()) return false;
    Owner->DoNotify(Action, Name);
    return !Alive.expired();
  };

  switch (Event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_MOVED_IN: {
      // Asked of the disk at the time of the event. The new folder's tree is watched before the
      // handler hears of it; WatchTree only sets monitors, so what the folder already contains is
      // not announced entry by entry.
      const bool Folder = IsRealFolder(FullPath(Rel));
      if (Folder && Owner->FWatchSubTree) WatchTree(Rel);
      if (NameChange(Folder)) Deliver(TWatchAction::waAdded, Rel);
      break;
    }
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
      // Done even when the options filter out the notification. A stale key would use up a place
      // under MaxWatchedFolders, and a folder made again at that path would be taken for watched
      // already.
      if (WasFolder) Unwatch(Rel);
      if (NameChange(WasFolder)) Deliver(TWatchAction::waRemoved, Rel);
      break;
    case G_FILE_MONITOR_EVENT_RENAMED: {
      // File is the old name and Other the new one. The keys hold paths, so renaming "A" to "B"
      // releases "A" and "A/x" and sets new monitors for "B" and "B/x".
      const std::string NewRel = Other ? RelativeOf(Other) : std::string();
      if (WasFolder) Unwatch(Rel);
      const bool Folder = !NewRel.empty() && IsRealFolder(FullPath(NewRel));
      if (Folder && Owner->FWatchSubTree) WatchTree(NewRel);
      // Either side being a folder makes this a folder rename, filtered by woDirName rather than
      // woFileName.
      if (!NameChange(WasFolder || Folder)) break;
      if (!Deliver(TWatchAction::waRenamedOld, Rel)) return;
      if (!NewRel.empty()) Deliver(TWatchAction::waRenamedNew, NewRel);
      break;
    }
    case G_FILE_MONITOR_EVENT_CHANGED:
      if (Options.Contains(TWatchOption::woSize) || Options.Contains(TWatchOption::woLastWrite))
        Deliver(TWatchAction::waModified, Rel);
      break;
    // The event does not say which attribute changed, so one wanted option out of these five is
    // enough to let it through.
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
      if (Options.Contains(TWatchOption::woAttributes) || Options.Contains(TWatchOption::woLastWrite) ||
          Options.Contains(TWatchOption::woSecurity) || Options.Contains(TWatchOption::woLastAccess) ||
          Options.Contains(TWatchOption::woCreation))
        Deliver(TWatchAction::waModified, Rel);
      break;
    // MOVED is sent only to monitors made with the older SEND_MOVED flag, which WatchFolder does
    // not pass. The hint merely follows changes that were already reported.
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_PRE_UNMOUNT:
    case G_FILE_MONITOR_EVENT_UNMOUNTED:
    case G_FILE_MONITOR_EVENT_MOVED:
      break;
  }
}

TDirectoryWatch::TDirectoryWatch() : FAlive(std::make_shared<bool>(true)) {}

TDirectoryWatch::~TDirectoryWatch() {
  Stop();
}

bool TDirectoryWatch::Running() const noexcept {
  return FState != nullptr;
}

int TDirectoryWatch::WatchedFolderCount() const noexcept {
  return FState ? static_cast<int>(FState->Monitors.size()) : 0;
}

void TDirectoryWatch::Start() {
  if (FDirectory.empty()) throw Exception("Please specify a directory to watch");
  if (FState) return;
  // Trailing slashes go because RelativeOf compares against paths without them: "/data/maps/"
  // becomes "/data/maps". A lone "/" is kept.
  std::string Root = FDirectory;
  while (Root.size() > 1 && Root.back() == '/') Root.pop_back();
  struct stat St {};
  int Code = 0;
  // stat, unlike the lstat used for the folders below, follows links, so the root may itself be a
  // link to a folder.
  if (::stat(Root.c_str(), &St) != 0)
    Code = errno;
  else if (!S_ISDIR(St.st_mode))
    Code = ENOTDIR;
  auto State = std::make_unique<TState>();
  State->Owner = this;
  State->Root = Root;
  // GIO's own reason is dropped in WatchFolder, so EACCES stands for every refusal. FState is
  // still empty here, and the throw below leaves the watch stopped.
  if (Code == 0 && !State->WatchFolder("")) Code = EACCES;
  if (Code != 0)
    throw Exception(Format("Error trying to create file handle for \"%s\". Error code: %d", FDirectory, Code));
  // Set before the tree is walked, so an OnError handler called for the folder limit already sees
  // Running as true.
  FState = std::move(State);
  // The root is watched already; the folders below it follow.
  if (FWatchSubTree) FState->WatchTree("");
  DoChange();
}

void TDirectoryWatch::Stop() {
  if (!FState) return;
  FState.reset();
  DoChange();
}

// Drops the old state without a separate OnChange. If Start throws, the watch stays stopped and
// the exception leaves through the setter, whose new value is already stored.
void TDirectoryWatch::Restart() {
  if (!FState) return;
  FState.reset();
  Start();
}

void TDirectoryWatch::SetDirectory(const std::string& Directory) {
  const std::string Value = Trim(Directory);
  if (Value == FDirectory) return;
  FDirectory = Value;
  Restart();
  DoChange();
}

void TDirectoryWatch::SetWatchOptions(TWatchOptions Options) {
  if (Options == FWatchOptions) return;
  FWatchOptions = Options;
  Restart();
  DoChange();
}

void TDirectoryWatch::SetWatchActions(TWatchActions Actions) {
  if (Actions == FWatchActions) return;
  FWatchActions = Actions;
  Restart();
  DoChange();
}

void TDirectoryWatch::SetWatchSubTree(bool Value) {
  if (Value == FWatchSubTree) return;
  FWatchSubTree = Value;
  Restart();
  DoChange();
}

void TDirectoryWatch::DoChange() {
  if (OnChange) OnChange(*this);
}

// Actions are filtered here, at delivery, while the options are filtered in Handle; a change must
// pass both.
void TDirectoryWatch::DoNotify(TWatchAction Action, const std::string& FileName) {
  if (OnNotify && FWatchActions.Contains(Action)) OnNotify(*this, Action, FileName);
}

void TDirectoryWatch::ReportError(int Code, const std::string& Message) {
  if (OnError) OnError(*this, Code, Message);
}

}  // namespace iw
