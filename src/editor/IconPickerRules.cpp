// The icon picker's display-free rules: grids, the own icons' order, file checks and names.
#include "editor/IconPickerRules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "foundation/ClassEx.h"
#include "foundation/DirScan.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ExifReaders.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"

namespace iw {

// Works out the icon grids, keeps the user's order of own icons in step with their folder, and
// brings picture files into image stores. Load merges the folder's keys with the saved order
// lines, Rescan follows later changes of the folder, and the resulting key list can be written
// back. A picked file has to pass the check before it is loaded, reduced and added. An own icon
// picked for a document is copied from the custom store into the document's store, which may give
// it another key.
TStockIconSize StockIconSizeOfIndex(int Index) noexcept {
  return Index >= 1 ? TStockIconSize::sisLarge : TStockIconSize::sisSmall;
}

// ---- Grids

TIconGridSize StockGridSize(int Width, int ImageSize, int Scale, int Count) noexcept {
  TIconGridSize G;
  // At least 1, because the column count divides by it.
  const int Step = std::max(Scale + ImageSize, 1);
  // The quarter lets a nearly fitting column in. With ImageSize 32 and Scale 1 a width of 325
  // gives 325 / 33 = 9.85, plus 0.25 is 10.10, so 10 columns; each is then 325 / 10 = 32 wide, one
  // less than Step.
  G.Cols = std::max(static_cast<int>(std::trunc(static_cast<double>(Width) / Step + 0.25)), 1);
  G.Rows = GridRowCount(Count, G.Cols);
  // The columns share the width, so that the last one ends inside it; only a single column is at
  // least one cell wide, cut off in a narrower panel.
  G.ColWidth = G.Cols > 1 ? Width / G.Cols : std::max(Width, 2 * Scale + ImageSize);
  return G;
}

TIconGridSize CustomGridSize(int Width, int Cell, int Line, int Count) noexcept {
  TIconGridSize G;
  G.Cols = std::max(Width / std::max(Cell + Line, 1), 1);
  G.Rows = GridRowCount(Count, G.Cols);
  G.ColWidth = Cell;
  return G;
}

// ---- The own icons' order

int TCustomIconOrder::IndexOf(std::string_view Key) const noexcept {
  for (size_t I = 0; I < FKeys.size(); ++I)
    if (SameTextAscii(FKeys[I], Key)) return static_cast<int>(I);
  return -1;
}

std::string TCustomIconOrder::KeyAt(int Index) const {
  return Index >= 0 && Index < Count() ? FKeys[static_cast<size_t>(Index)] : std::string();
}

void TCustomIconOrder::Load(const std::vector<std::string>& FolderKeys, const std::vector<std::string>& OrderLines) {
  // Rest holds the folder keys not placed yet. Folder keys a, b, c with the lines C, x, c, A give
  // c, a, b: x names nothing, the second c finds its key already taken, and b follows as the
  // remainder. The folder's spelling is kept, not the line's.
  std::vector<std::string> Rest = FolderKeys;
  FKeys.clear();
  for (const std::string& Line : OrderLines) {
    auto It = std::find_if(Rest.begin(), Rest.end(), [&](const std::string& K) { return SameTextAscii(K, Line); });
    if (It == Rest.end()) continue;
    FKeys.push_back(*It);
    Rest.erase(It);
  }
  FKeys.insert(FKeys.end(), Rest.begin(), Rest.end());
}

bool TCustomIconOrder::Rescan(const std::vector<std::string>& FolderKeys) {
  auto InFolder = [&](const std::string& Key) {
    return std::any_of(FolderKeys.begin(), FolderKeys.end(),
                       [&](const std::string& K) { return SameTextAscii(K, Key); });
  };
  const size_t Before = FKeys.size();
  // Keys that stay keep their relative order: a, b, c with a folder of c, d, a becomes a, c, d.
  std::erase_if(FKeys, [&](const std::string& Key) { return !InFolder(Key); });
  bool Changed = FKeys.size() != Before;
  for (const std::string& Key : FolderKeys)
    if (IndexOf(Key) < 0) {
      // IndexOf also sees the keys appended in this loop, so a key that FolderKeys holds twice
      // goes in once.
      FKeys.push_back(Key);
      Changed = true;
    }
  return Changed;
}

bool TCustomIconOrder::CanMove(int From, int To) const noexcept {
  return From >= 0 && To >= 0 && From < Count() && To < Count() && From != To;
}

bool TCustomIconOrder::Move(int From, int To) {
  if (!CanMove(From, To)) return false;
  std::string Key = std::move(FKeys[static_cast<size_t>(From)]);
  FKeys.erase(FKeys.begin() + From);
  // To is the final position, counted after the removal: moving 0 to 2 in a, b, c gives b, c, a.
  // As To was below the old count, it is at most the shortened list's end, where inserting is
  // still valid.
  FKeys.insert(FKeys.begin() + To, std::move(Key));
  return true;
}

void TCustomIconOrder::MoveToFront(std::string_view Key) {
  // A key already in front has index 0, and Move refuses 0 to 0, so the list stays as it is.
  const int Index = IndexOf(Key);
  if (Index < 0)
    FKeys.insert(FKeys.begin(), std::string(Key));
  else
    Move(Index, 0);
}

std::vector<std::string> CustomIconFolderKeys(const std::string& Folder) {
  std::vector<std::string> Files, Keys;
  FindFilesByExt(Folder, ImageFileExt, Files);
  for (const std::string& File : Files) {
    const std::filesystem::path P(File);
    // Exactly ".png": the store writes no other case.
    if (P.extension().string() != ImageFileExt) continue;
    // Lower-cased before the test, so that the text tested is the very text that becomes the key.
    const std::string Stem = AsciiLowerCase(P.stem().string());
    if (IsValidImageKey(Stem)) Keys.push_back(Stem);
  }
  return Keys;
}

std::vector<std::string> ReadCustomIconOrder(const std::string& FileName) {
  std::vector<std::string> Lines;
  if (FileName.empty() || !FileExistsQuiet(FileName)) return Lines;
  try {
    TIStringList List;
    List.LoadFromFile(FileName);
    // Load compares whole lines with keys, so blanks around a key would keep it from matching.
    for (const std::string& Line : List.GetList()) Lines.push_back(Trim(Line));
  } catch (const std::exception&) {
    // An unreadable order file leaves the folder's order.
  }
  return Lines;
}

void WriteCustomIconOrder(const std::string& FileName, const std::vector<std::string>& Keys) {
  std::string Text;
  for (const std::string& Key : Keys) Text += Key + "\n";
  WriteFileAtomic(FileName, Text);
}

// ---- Picture files

TIconFileCheck CheckCustomIconFile(const std::string& FileName) {
  struct stat S {};
  // stat follows a link: what counts is the file that would be read.
  if (FileName.empty() || ::stat(FileName.c_str(), &S) != 0) return TIconFileCheck::ifcMissing;
  // Tested before the extension, so a folder named like a picture is reported as no file.
  if (!S_ISREG(S.st_mode)) return TIconFileCheck::ifcNotAFile;
  if (!IsSupportedImageFile(FileName)) return TIconFileCheck::ifcUnsupported;
  // The limit itself still passes: 16777216 bytes are accepted, one more is too large.
  if (S.st_size > MaxCustomIconFileBytes) return TIconFileCheck::ifcTooLarge;
  return TIconFileCheck::ifcOk;
}

std::vector<std::string> AcceptedIconFiles(const std::vector<std::string>& Files) {
  std::vector<std::string> Accepted;
  for (const std::string& F : Files)
    if (IsSupportedImageFile(F)) Accepted.push_back(F);
  return Accepted;
}

std::string AddCustomIconFromFile(TCustomImageStore& Store, const std::string& FileName, int MaxSide) {
  // Messages show the bare file name, without its folders.
  const std::string Shown = std::filesystem::path(FileName).filename().string();
  switch (CheckCustomIconFile(FileName)) {
    case TIconFileCheck::ifcOk:
      break;
    case TIconFileCheck::ifcMissing:
    case TIconFileCheck::ifcNotAFile:
      throw Exception(Format(Translate("custom_icon_file_unreadable", "\"%s\" is no file that can be read."), Shown));
    case TIconFileCheck::ifcUnsupported:
      throw Exception(Format(Translate("custom_icon_file_unsupported", "\"%s\" is no picture file."), Shown));
    case TIconFileCheck::ifcTooLarge:
      // The shift by 20 turns bytes into whole megabytes, 16777216 into 16, so the message follows
      // the constant.
      throw Exception(Format(Translate("custom_icon_file_too_large",
                                       "\"%s\" is too large for an icon: pictures of at most %d MB are added."),
                             Shown, static_cast<int>(MaxCustomIconFileBytes >> 20)));
  }
  const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(FileName, MaxSide);
  return Store.AddImage(Picture.get(), MaxSide);
}

TIconFilesResult AddCustomIconFiles(TCustomImageStore& Store, const std::vector<std::string>& Files, int MaxSide) {
  TIconFilesResult Result;
  for (const std::string& File : Files) {
    try {
      std::string Key = AddCustomIconFromFile(Store, File, MaxSide);
      // An empty key is recorded neither as a key nor as an error, so the two lists together can
      // be shorter than Files.
      if (!Key.empty()) Result.Keys.push_back(std::move(Key));
    } catch (...) {
      Result.Errors.push_back(ExceptionMessage(std::current_exception()));
    }
  }
  return Result;
}

void InstallDefaultCustomIcons(TFileBasedImageStore& Store) {
  std::vector<std::string> Present;
  FindFilesByExt(Store.GetFolder(), ImageFileExt, Present);
  // One picture is enough to stop here, so hats the user removed stay away while any picture
  // remains; an emptied folder gets all of them again.
  if (!Present.empty()) return;
  static constexpr const char* Hats[] = {"ic8_48_black_hat", "ic8_48_blue_hat",  "ic8_48_green_hat",
                                         "ic8_48_red_hat",   "ic8_48_white_hat", "ic8_48_yellow_hat"};
  for (const char* Name : Hats) {
    std::string Bytes;
    const std::string File = std::string(Name) + ".png";
    // The second place is tried only when the first has no such resource; a hat found in neither
    // is passed over silently.
    if (!ReadProgramResource("icons/stock/" + File, Bytes) && !ReadProgramResource("icons/" + File, Bytes)) continue;
    try {
      const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientationFromBytes(Bytes, File, CustomIconMaxSide);
      Store.AddImage(Picture.get(), CustomIconMaxSide);
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

// ---- Names for a document

std::string ResolveIconName(std::string_view Name, TCustomImageStore& DocStore, TCustomImageStore* Custom) {
  if (!Name.starts_with(CustomIconNamePrefix)) return std::string(Name);
  const std::string_view Key = Name.substr(CustomIconNamePrefix.size());
  // Without a custom store there is nothing to copy from, and in the custom store itself the name
  // already holds.
  if (!Custom || &DocStore == Custom) return std::string(Name);
  const std::string DocFile = DocStore.GetFileName(Key);
  // Looked up before the custom store, so an icon the document has keeps its name even when the
  // custom store has lost it.
  if (!DocFile.empty() && FileExistsQuiet(DocFile)) return std::string(Name);
  const std::string Source = Custom->GetFileName(Key);
  if (Source.empty() || !FileExistsQuiet(Source)) return {};
  try {
    const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(Source, CustomIconMaxSide);
    const std::string NewKey = DocStore.AddImage(Picture.get(), CustomIconMaxSide);
    // Built from the key DocStore returned, not from Key: the picture was loaded and reduced
    // again, and the document must name what its own store holds.
    return NewKey.empty() ? std::string() : std::string(CustomIconNamePrefix) + NewKey;
  } catch (...) {
    HandleException(std::current_exception());
    return {};
  }
}

TStockIconStore* PickerStockIconStore() {
  return StockIconStores().FirstStore();
}

}  // namespace iw
