// Tests that move files to the desktop's trash: a usable trash for the test, finding what it took,
// and taking it out again so that the trash is left as it was.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "OwnProcessKit.h"
#include "TestKit.h"
#include "platform/GLibMemory.h"

namespace iwtest {

// GLib reads the user data folder once per process, so the trash lies where the first test that
// asked had its data folder, which may be gone since; and it answers whether a place has a trash by
// that folder's device. A test that trashes holds this guard: the folder is there (made again when
// it went) for its duration, and what the guard made goes with it.
class TTrashHome {
 public:
  TTrashHome() {
    namespace fs = std::filesystem;
    std::error_code Error;
    fs::path Missing;
    for (fs::path P = g_get_user_data_dir(); !P.empty() && P != P.parent_path() && !fs::exists(P, Error);
         P = P.parent_path())
      Missing = P;
    FMade = Missing;
    fs::create_directories(g_get_user_data_dir(), Error);
  }
  ~TTrashHome() {
    std::error_code Error;
    if (!FMade.empty()) std::filesystem::remove_all(FMade, Error);
  }
  TTrashHome(const TTrashHome&) = delete;
  TTrashHome& operator=(const TTrashHome&) = delete;

 private:
  std::filesystem::path FMade;
};

// Where the desktop's trash keeps what it took from OriginalPath, empty when it holds nothing of it.
// GLib keeps the trash in the user data folder it saw first in the process, which may be the
// user's own, so tests take back what they put there (TakeBackFromTrash).
inline std::filesystem::path FindInTrash(const std::string& OriginalPath) {
  namespace fs = std::filesystem;
  const fs::path Trash = fs::path(g_get_user_data_dir()) / "Trash";
  std::error_code Error;
  for (const fs::directory_entry& Entry : fs::directory_iterator(Trash / "info", Error)) {
    const std::string Info = ReadFile(Entry.path().string());
    const size_t At = Info.find("\nPath=");
    if (At == std::string::npos) continue;
    const size_t From = At + 6;
    const std::string Value = Info.substr(From, Info.find('\n', From) - From);
    const iw::TGMemory<char> Original(g_uri_unescape_string(Value.c_str(), nullptr));
    if (Original && OriginalPath == Original.get() && fs::exists(Trash / "files" / Entry.path().stem(), Error))
      return Trash / "files" / Entry.path().stem();
  }
  return {};
}

// Takes what the trash took from OriginalPath out of it again; true when the trash held it.
inline bool TakeBackFromTrash(const std::string& OriginalPath) {
  namespace fs = std::filesystem;
  const fs::path Held = FindInTrash(OriginalPath);
  if (Held.empty()) return false;
  std::error_code Error;
  fs::remove_all(Held, Error);
  fs::remove(Held.parent_path().parent_path() / "info" / (Held.filename().string() + ".trashinfo"), Error);
  return true;
}

// Runs Body in a process of its own whose home and data folder lie in Home, so that the desktop's
// trash it uses is Home's: GLib settles where the trash is, and whether a place has one, once per
// process, so a test among many cannot count on one. Body's failures fail the test and are shown
// through the process's standard error, which is all its parent sees of it besides the exit code.
// The process ends without unwinding: the folders in Made go with it.
inline void RunWithTrashIn(const TTempDir& Home, const std::vector<std::string>& Made,
                           const std::function<void()>& Body) {
  const TScopedEnv HomeEnv("HOME", Home.Path().c_str());
  const TScopedEnv DataEnv("XDG_DATA_HOME", Home.File("data").c_str());
  RunInProcessOfItsOwn(Body, [&] {
    std::error_code Error;
    for (const std::string& Folder : Made) std::filesystem::remove_all(Folder, Error);
    std::filesystem::remove_all(Home.Path(), Error);
  });
}

}  // namespace iwtest
