// Hears of changes to a set of files (written, created, deleted, moved, their drive gone or back)
// through GIO's file monitors, on the UI thread: what a timer found out by reading every file's
// date again and again, waking the program while nothing happened.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace iw {

class TFileWatches {
 public:
  TFileWatches();
  ~TFileWatches();
  TFileWatches(const TFileWatches&) = delete;
  TFileWatches& operator=(const TFileWatches&) = delete;

  // Watches exactly Files from now on (a file that is not there yet too), and the file each
  // symbolic link among them leads to; a file watched already keeps its monitor. Empty paths are
  // left out.
  void SetFiles(const std::vector<std::string>& Files);
  // The watched files, the files links lead to among them, sorted.
  std::vector<std::string> Files() const;

  // Some change to a watched file; GIO tells of one write in several events. A handler may change
  // the watched files.
  std::function<void(TFileWatches& Sender)> OnChange;

 private:
  struct TMonitor;
  std::map<std::string, std::unique_ptr<TMonitor>> FMonitors;
};

}  // namespace iw
