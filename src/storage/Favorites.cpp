// The favourite documents.
#include "storage/Favorites.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "platform/Files.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "storage/StorageServices.h"

namespace iw {

// Holds a list of paths without duplicates in memory and mirrors it to a text file. Add and Remove
// change only the list and fire the handler, so a change reaches the file when the caller calls
// Save. Load leaves two things for Save: the encoding to write in, and a mark that the file could
// not be read. FavoritesStore makes the shared instance on first use, on the main thread, and
// loads it at once.
TFavoritesStore::TFavoritesStore(std::string FileName) : FFileName(std::move(FileName)) {}

void TFavoritesStore::Changed() {
  if (OnChange) OnChange(*this);
}

void TFavoritesStore::Add(const std::string& Path) {
  // A path already listed keeps its place and fires no event: adding B to A, B leaves A, B.
  if (Path.empty() || std::ranges::find(FItems, Path) != FItems.end()) return;
  FItems.insert(FItems.begin(), Path);
  Changed();
}

void TFavoritesStore::Remove(const std::string& Path) {
  const auto It = std::ranges::find(FItems, Path);
  if (It == FItems.end()) return;
  FItems.erase(It);
  Changed();
}

void TFavoritesStore::Load() {
  FLoadFailed = false;
  try {
    std::error_code Error;
    // A missing file is no failure: the list stays as it is, and a later Save may create the file.
    if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName, Error)) return;
    TTextEncodingKind Kind = TTextEncodingKind::tekAnsi;
    std::vector<std::string> Lines = LoadStringsFromFile(FFileName, &Kind);
    // Filled apart from FItems, so an exception halfway leaves the old list whole. Of equal lines
    // the topmost one counts.
    std::vector<std::string> Items;
    for (std::string& Line : Lines)
      // A favourite on a drive that is not mounted stays for when it is back; the user removes it.
      if (!Line.empty() && PlaceStateOf(Line) != TPlaceState::psGone && std::ranges::find(Items, Line) == Items.end())
        Items.push_back(std::move(Line));
    FItems = std::move(Items);
    FEncoding = Kind;
  } catch (...) {
    FLoadFailed = true;
    HandleException(std::current_exception());
  }
}

void TFavoritesStore::Save() {
  if (FFileName.empty()) return;
  try {
    if (FLoadFailed) {
      // The unreadable file is kept; where it cannot be, it is not written over either.
      if (const int Code = SetFileAside(FFileName))
        throw EFileError(Format("Cannot move the unreadable file \"%s\" aside, so it is kept as it is: %s", FFileName,
                                ErrnoText(Code)));
      FLoadFailed = false;
    }
    std::error_code Error;
    std::filesystem::create_directories(std::filesystem::path(FFileName).parent_path(), Error);
    std::string Text;
    for (const std::string& Item : FItems) Text += Item + "\r\n";
    SaveTextFile(FFileName, Text, FEncoding);
  } catch (...) {
    HandleException(std::current_exception());
  }
}

TFavoritesStore& FavoritesStore() {
  AssertMainThread();
  // A reference to the slot in the shared services, so the assignment below fills it for later
  // calls. Without AppPaths the file name is empty, and Load and Save then do nothing.
  std::unique_ptr<TFavoritesStore>& Store = StorageServices().Favorites;
  if (!Store) {
    Store =
        std::make_unique<TFavoritesStore>(AppPaths() ? AppPaths()->SettingsFolder + FavoritesFileName : std::string());
    Store->Load();
  }
  return *Store;
}

}  // namespace iw
