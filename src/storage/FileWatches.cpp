// File watches over GIO file monitors. A monitor of a file watches its folder and reports only the
// file; a folder that is missing (a drive away) is watched for by GIO until it is back. The events
// come on the main context the monitors were made on, without a thread of our own.
#include "storage/FileWatches.h"

#include <gio/gio.h>

#include <cstdlib>

namespace iw {

struct TFileWatches::TMonitor {
  TMonitor(TFileWatches* AOwner, GFileMonitor* AMonitor) : Owner(AOwner), Monitor(AMonitor) {}
  TMonitor(const TMonitor&) = delete;
  TMonitor& operator=(const TMonitor&) = delete;
  TFileWatches* Owner;
  GFileMonitor* Monitor;

  static void Changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer Data) {
    TFileWatches& Owner = *static_cast<TMonitor*>(Data)->Owner;
    // a copy: the handler may change the watched files and with them this monitor
    if (auto Handler = Owner.OnChange) Handler(Owner);
  }

  ~TMonitor() {
    g_signal_handlers_disconnect_matched(Monitor, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_file_monitor_cancel(Monitor);
    g_object_unref(Monitor);
  }
};

TFileWatches::TFileWatches() = default;

TFileWatches::~TFileWatches() = default;

void TFileWatches::SetFiles(const std::vector<std::string>& Files) {
  // A monitor of a symbolic link watches the link's folder, which never hears of a write to the
  // file the link leads to: that file is watched too.
  std::vector<std::string> Paths;
  for (const std::string& Path : Files) {
    Paths.push_back(Path);
    if (Path.empty()) continue;
    if (char* Real = ::realpath(Path.c_str(), nullptr)) {
      if (Path != Real) Paths.emplace_back(Real);
      std::free(Real);
    }
  }
  std::map<std::string, std::unique_ptr<TMonitor>> Kept;
  for (const std::string& Path : Paths) {
    if (Path.empty() || Kept.count(Path)) continue;
    if (auto It = FMonitors.find(Path); It != FMonitors.end()) {
      Kept.emplace(Path, std::move(It->second));
      FMonitors.erase(It);
      continue;
    }
    GFile* File = g_file_new_for_path(Path.c_str());
    GFileMonitor* Monitor = g_file_monitor_file(File, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(File);
    if (!Monitor) continue;
    auto M = std::make_unique<TMonitor>(this, Monitor);
    g_signal_connect(Monitor, "changed", G_CALLBACK(&TMonitor::Changed), M.get());
    Kept.emplace(Path, std::move(M));
  }
  FMonitors = std::move(Kept);
}

std::vector<std::string> TFileWatches::Files() const {
  std::vector<std::string> Paths;
  for (const auto& Entry : FMonitors) Paths.push_back(Entry.first);
  return Paths;
}

}  // namespace iw
