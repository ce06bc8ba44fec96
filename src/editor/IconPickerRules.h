// The display-free rules of the icon picker: the grids' sizes and cells, the names the picker hands
// out, the user's order of the own icons ("My Icons") and its file, the checks a picture file passes
// before it becomes an own icon, and the resolution of an own icon's name for a document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/IconGrids.h"
#include "model/pictures/MapPictures.h"

namespace iw {

class TCustomImageStore;
class TFileBasedImageStore;

// ---- Names

// An own icon's name: "#" + its key in the custom icon store.
inline constexpr std::string_view CustomIconNamePrefix = "#";
// The order file of the own icons in the settings folder.
inline constexpr const char* CustomIconOrderFileName = "custom-icon-order.txt";
// Own icons are reduced to this many pixels on their longer side.
inline constexpr int CustomIconMaxSide = 240;
// The picker's size choice from a stored item index: at most 0 is small, at least 1 large.
TStockIconSize StockIconSizeOfIndex(int Index) noexcept;
// The form-state value that keeps the size choice.
inline constexpr const char* FlatIconSizeValue = "FlatIconSize";
inline constexpr const char* IconPickerStateName = "TIconPickerPanel";

// ---- Grids

// The stock grid in a width: Count icons of ImageSize pixels, Scale the screen's pixels per inch over
// 96 (rounded). Columns Trunc(Width / (Scale + ImageSize) + 0.25), at least 1; the columns share the
// width (all of them fit in it), a single column is at least ImageSize + 2 * Scale wide.
TIconGridSize StockGridSize(int Width, int ImageSize, int Scale, int Count) noexcept;
// The own-icon grid: columns Width div (Cell + Line), at least 1.
TIconGridSize CustomGridSize(int Width, int Cell, int Line, int Count) noexcept;

// ---- The own icons' order

// The keys of the own icons in display order. Keys compare without regard to case.
class TCustomIconOrder {
 public:
  const std::vector<std::string>& Keys() const noexcept { return FKeys; }
  int Count() const noexcept { return static_cast<int>(FKeys.size()); }
  // -1 when absent.
  int IndexOf(std::string_view Key) const noexcept;
  // The key at Index; "" when out of range.
  std::string KeyAt(int Index) const;
  // The keys of the folder ordered by OrderLines: the lines naming a folder key first, in line
  // order and each once; the other folder keys after them in folder order.
  void Load(const std::vector<std::string>& FolderKeys, const std::vector<std::string>& OrderLines);
  // Follows the folder: keys that went are removed, new ones appended. True when anything changed.
  bool Rescan(const std::vector<std::string>& FolderKeys);
  // Whether an icon may be dragged from one cell to another: both valid and different.
  bool CanMove(int From, int To) const noexcept;
  // Moves the key at From to To (those between shift by one); false when CanMove is not.
  bool Move(int From, int To);
  // Puts Key first, appending it when it is not in the list yet.
  void MoveToFront(std::string_view Key);

 private:
  std::vector<std::string> FKeys;
};

// The own icons in a store's folder: the stems of its ".png" files that are picture keys, in
// folder order (lower case). Nothing else of the folder ever becomes an icon.
std::vector<std::string> CustomIconFolderKeys(const std::string& Folder);
// The order file's lines; none when it is missing or unreadable.
std::vector<std::string> ReadCustomIconOrder(const std::string& FileName);
// Writes the keys one per line (UTF-8, replaced atomically). Raises EFileError.
void WriteCustomIconOrder(const std::string& FileName, const std::vector<std::string>& Keys);

// ---- Picture files that become own icons

// Picture files larger than this are refused before they are read.
inline constexpr int64_t MaxCustomIconFileBytes = int64_t(16) << 20;
enum class TIconFileCheck : uint8_t { ifcOk, ifcMissing, ifcNotAFile, ifcUnsupported, ifcTooLarge };
// Checks a file before anything is read: it exists, is a regular file (no folder, device or pipe,
// also behind a link), has a picture extension the program reads, and is at most
// MaxCustomIconFileBytes long.
TIconFileCheck CheckCustomIconFile(const std::string& FileName);
// The files of a drop that are pictures the program reads (by extension), in order.
std::vector<std::string> AcceptedIconFiles(const std::vector<std::string>& Files);
// Adds the picture file to Store reduced to MaxSide and returns its key. The file is checked first;
// the store names the file by the picture's content key, never by the file's name. Raises an
// exception whose message tells the user why a file was refused (too large, not a picture, too
// small, unreadable).
std::string AddCustomIconFromFile(TCustomImageStore& Store, const std::string& FileName, int MaxSide);
// The result of adding several files: the keys stored, in order, and one message per refused file.
struct TIconFilesResult {
  std::vector<std::string> Keys;
  std::vector<std::string> Errors;
};
// Each file in turn; a refused file does not stop the others.
TIconFilesResult AddCustomIconFiles(TCustomImageStore& Store, const std::vector<std::string>& Files, int MaxSide);
// Installs the six hat icons of the program's resources into an own-icon store whose folder holds no
// picture yet; a picture that does not install is skipped.
void InstallDefaultCustomIcons(TFileBasedImageStore& Store);

// ---- Names for a document

// The name a picked icon gets in a document whose image store is DocStore: a "#" name is an own
// icon, copied from Custom into DocStore unless DocStore is Custom or has it already, and named by
// the key it got there ("" when it cannot be loaded). Other names are returned unchanged.
std::string ResolveIconName(std::string_view Name, TCustomImageStore& DocStore, TCustomImageStore* Custom);

// ---- Stock icons

// The stock set the picker offers: the first registered set; nullptr when none is registered.
TStockIconStore* PickerStockIconStore();

}  // namespace iw
