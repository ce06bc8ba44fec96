// The user's favourite documents: full paths, the newest first, kept for the whole program in
// "favorites.txt" of the settings folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/ClassEx.h"

namespace iw {

inline constexpr const char* FavoritesFileName = "favorites.txt";

class TFavoritesStore {
 public:
  // The store of that file; nothing is read until Load.
  explicit TFavoritesStore(std::string FileName = {});

  // Fired after every change made by Add or Remove; set by the favourites window.
  std::function<void(TFavoritesStore& Sender)> OnChange;

  const std::vector<std::string>& Items() const noexcept { return FItems; }
  const std::string& FileName() const noexcept { return FFileName; }
  void SetFileName(std::string FileName) {
    if (FileName != FFileName) FLoadFailed = false;
    FFileName = std::move(FileName);
  }

  // Puts Path at the top when it is not in the list (paths compare exactly, as the file system
  // does); otherwise nothing.
  void Add(const std::string& Path);
  // Takes Path out of the list when it is there; otherwise nothing.
  void Remove(const std::string& Path);
  // When the file exists, its lines replace the list (any line end; a byte-order mark names the
  // encoding) and entries whose files no longer exist are dropped. OnChange is not fired. A file
  // that cannot be read goes to the exception handler and leaves the list as it was.
  void Load();
  // Writes the list, one path a line, in the encoding the file was read with, replacing the file
  // atomically (its folder made when missing). A file the last Load could not read is first moved
  // aside to the first free name of "<file>.bad", "<file>.bad1", ..., so the user's only copy of
  // it is kept; when that fails the file is left as it is and nothing is written. Failures go to
  // the exception handler.
  void Save();

 private:
  void Changed();

  std::string FFileName;
  std::vector<std::string> FItems;
  TTextEncodingKind FEncoding = TTextEncodingKind::tekAnsi;
  // The file of FFileName could not be read by the last Load: it holds what the list does not.
  bool FLoadFailed = false;
};

// The program-wide store, made on first use; its file is "favorites.txt" in the settings folder of
// the program's folder layout, when one is made, and it is loaded then.
TFavoritesStore& FavoritesStore();

}  // namespace iw
