// The icon picker's rules without a display: grid sizes and cells, the own icons' order and its
// file, which files may become own icons (and that their names never choose where they are
// stored), and how a picked own icon is named in a document.
#include "editor/IconPickerRules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "PictureSamples.h"
#include "TestKit.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "platform/Notices.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

std::string SolidPng(int W, int H, uint8_t R, uint8_t G, uint8_t B) {
  std::vector<std::vector<uint8_t>> Rows(static_cast<size_t>(H));
  for (auto& Row : Rows)
    for (int X = 0; X < W; ++X) Row.insert(Row.end(), {R, G, B});
  return MakePngRaw(W, H, TPngSampleFormat{}, Rows);
}

const std::string KeyA = std::string(40, 'a');
const std::string KeyB = std::string(40, 'b');
const std::string KeyC = std::string(40, 'c');

TEST(IconPickerRules, GridSizes) {
  struct TCase {
    const char* Name;
    TIconGridSize Got, Want;
  };
  const TCase Cases[] = {
      // 181 stock icons of 36 px at 96 dpi (Scale 1): 37 px per column.
      // The columns share the width and always fit in it.
      {"five columns", StockGridSize(5 * 37, 36, 1, 181), {5, 37, 37}},
      {"seven columns", StockGridSize(7 * 37, 36, 1, 181), {7, 26, 37}},
      {"wide columns", StockGridSize(200, 36, 1, 181), {5, 37, 40}},
      // Three quarters of a column count as one: 4.76 columns make 5, 4.73 make 4. The five then
      // are narrower than the image and two pixels, not cut off at the right.
      {"rounded up from three quarters", StockGridSize(176, 36, 1, 181), {5, 37, 35}},
      {"not rounded below", StockGridSize(175, 36, 1, 181), {4, 46, 43}},
      {"a default inspector's width", StockGridSize(214, 36, 1, 181), {6, 31, 35}},
      // A single column is at least the image and two pixels wide, cut off in a narrower panel.
      {"narrower than a cell", StockGridSize(10, 36, 1, 181), {1, 181, 38}},
      {"one wide column", StockGridSize(50, 36, 1, 181), {1, 181, 50}},
      {"no icons", StockGridSize(200, 36, 1, 0), {5, 0, 40}},
      {"own icons", CustomGridSize(3 * 47 + 5, 45, 2, 7), {3, 3, 45}},
      {"own icons, narrow", CustomGridSize(20, 45, 2, 2), {1, 2, 45}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Got, C.Want);
  }
}

TEST(IconPickerRules, CellIndexIsValidOnlyInsideTheGridAndBelowTheCount) {
  EXPECT_EQ(GridCellIndex(2, 1, 5, 9), 7);
  EXPECT_EQ(GridCellIndex(3, 1, 5, 9), 8);
  EXPECT_EQ(GridCellIndex(4, 1, 5, 9), -1) << "an empty trailing cell";
  EXPECT_EQ(GridCellIndex(5, 0, 5, 9), -1) << "right of the last column";
  EXPECT_EQ(GridCellIndex(-1, 0, 5, 9), -1);
  EXPECT_EQ(GridCellIndex(0, -1, 5, 9), -1);
}

TEST(IconPickerRules, StoredSizeChoiceIsClamped) {
  EXPECT_EQ(StockIconSizeOfIndex(5), TStockIconSize::sisLarge);
  EXPECT_EQ(StockIconSizeOfIndex(1), TStockIconSize::sisLarge);
  EXPECT_EQ(StockIconSizeOfIndex(0), TStockIconSize::sisSmall);
  EXPECT_EQ(StockIconSizeOfIndex(-3), TStockIconSize::sisSmall);
}

TEST(CustomIconOrder, OrderLinesComeFirstEachStoredIconOnce) {
  TCustomIconOrder Order;
  // KeyB listed twice (once in upper case), a key whose file is gone, KeyA not listed.
  Order.Load({KeyA, KeyB, KeyC}, {KeyC, std::string(40, 'd'), "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB", KeyB});
  EXPECT_EQ(Order.Keys(), (std::vector<std::string>{KeyC, KeyB, KeyA}));
  EXPECT_EQ(Order.KeyAt(3), "");
  EXPECT_EQ(Order.KeyAt(-1), "");

  Order.Load({}, {KeyA});
  EXPECT_EQ(Order.Count(), 0) << "an empty folder shows nothing";
}

TEST(CustomIconOrder, RescanKeepsTheOrderDropsGoneKeysAndAppendsNewOnes) {
  TCustomIconOrder Order;
  Order.Load({KeyA, KeyB, KeyC}, {KeyC, KeyA, KeyB});
  EXPECT_FALSE(Order.Rescan({KeyB, KeyA, KeyC}));
  EXPECT_TRUE(Order.Rescan({KeyB, std::string(40, 'e'), KeyC}));
  EXPECT_EQ(Order.Keys(), (std::vector<std::string>{KeyC, KeyB, std::string(40, 'e')}));
}

TEST(CustomIconOrder, MovesRefuseTheOwnCellAndEmptyCells) {
  TCustomIconOrder Order;
  Order.Load({KeyA, KeyB, KeyC}, {});
  EXPECT_FALSE(Order.Move(1, 1));
  EXPECT_FALSE(Order.Move(0, 3)) << "an empty trailing cell";
  EXPECT_FALSE(Order.Move(-1, 0));
  EXPECT_TRUE(Order.Move(0, 2));
  EXPECT_EQ(Order.Keys(), (std::vector<std::string>{KeyB, KeyC, KeyA}));
  EXPECT_TRUE(Order.Move(2, 0));
  EXPECT_EQ(Order.Keys(), (std::vector<std::string>{KeyA, KeyB, KeyC}));

  // An icon added again goes to the front instead of appearing twice.
  Order.MoveToFront(KeyC);
  EXPECT_EQ(Order.Keys(), (std::vector<std::string>{KeyC, KeyA, KeyB}));
  Order.MoveToFront(std::string(40, 'f'));
  EXPECT_EQ(Order.Count(), 4);
  EXPECT_EQ(Order.KeyAt(0), std::string(40, 'f'));
}

TEST(CustomIconOrder, FolderKeysAreOnlyPictureKeysAndTheOrderFileReadsBack) {
  TTempDir Dir;
  for (const std::string& Name : {KeyA + ".png", KeyB + ".tn-png", std::string("notes.png"), KeyC + ".PNG",
                                  std::string(41, 'a') + ".png", std::string("readme.txt")})
    WriteFile(Dir.File(Name), "x");
  EXPECT_EQ(CustomIconFolderKeys(Dir.Path()), (std::vector<std::string>{KeyA}));
  EXPECT_TRUE(CustomIconFolderKeys(Dir.File("missing")).empty());

  const std::string OrderFile = Dir.File("custom-icon-order.txt");
  EXPECT_TRUE(ReadCustomIconOrder(OrderFile).empty()) << "a missing order file is no error";
  WriteCustomIconOrder(OrderFile, {KeyB, KeyA});
  EXPECT_EQ(ReadCustomIconOrder(OrderFile), (std::vector<std::string>{KeyB, KeyA}));
  // Written elsewhere with a byte-order mark, CR LF and blanks: the same keys.
  WriteFile(OrderFile, "\xEF\xBB\xBF " + KeyC + " \r\n" + KeyA + "\r\n");
  EXPECT_EQ(ReadCustomIconOrder(OrderFile), (std::vector<std::string>{KeyC, KeyA}));
}

TEST(CustomIconFiles, FilesAreCheckedBeforeTheyAreRead) {
  TTempDir Dir;
  WriteFile(Dir.File("ok.png"), SolidPng(30, 30, 200, 0, 0));
  WriteFile(Dir.File("notes.txt"), "text");
  fs::create_directory(Dir.File("folder.png"));
  ASSERT_EQ(::mkfifo(Dir.File("pipe.png").c_str(), 0600), 0);
  fs::create_symlink(Dir.File("folder.png"), Dir.File("link.png"));
  // A sparse file just over the limit: refused by its size, never read.
  WriteFile(Dir.File("huge.png"), "");
  fs::resize_file(Dir.File("huge.png"), static_cast<uintmax_t>(MaxCustomIconFileBytes) + 1);
  struct TCase {
    const char* File;
    TIconFileCheck Want;
  };
  for (const TCase& C :
       {TCase{"ok.png", TIconFileCheck::ifcOk}, TCase{"missing.png", TIconFileCheck::ifcMissing},
        TCase{"folder.png", TIconFileCheck::ifcNotAFile}, TCase{"pipe.png", TIconFileCheck::ifcNotAFile},
        TCase{"link.png", TIconFileCheck::ifcNotAFile}, TCase{"notes.txt", TIconFileCheck::ifcUnsupported},
        TCase{"huge.png", TIconFileCheck::ifcTooLarge}}) {
    SCOPED_TRACE(C.File);
    EXPECT_EQ(CheckCustomIconFile(Dir.File(C.File)), C.Want);
  }
  EXPECT_EQ(AcceptedIconFiles({Dir.File("a.PNG"), Dir.File("b.txt"), Dir.File("c.jpeg")}),
            (std::vector<std::string>{Dir.File("a.PNG"), Dir.File("c.jpeg")}));

  // Adding refuses the file with a message the user reads, and stores nothing.
  TTempDir StoreDir;
  TFileBasedImageStore Store(StoreDir.Path());
  const TIconFilesResult R = AddCustomIconFiles(
      Store, {Dir.File("huge.png"), Dir.File("pipe.png"), Dir.File("notes.txt"), Dir.File("ok.png")}, 240);
  ASSERT_EQ(R.Errors.size(), 3u);
  EXPECT_NE(R.Errors[0].find("huge.png"), std::string::npos);
  EXPECT_NE(R.Errors[0].find("too large"), std::string::npos);
  ASSERT_EQ(R.Keys.size(), 1u) << "a refused file does not stop the next";
  EXPECT_EQ(CustomIconFolderKeys(StoreDir.Path()), R.Keys);
}

TEST(CustomIconFiles, AFilesNameNeverChoosesWhereItIsStored) {
  TTempDir Dir, StoreDir;
  TFileBasedImageStore Store(StoreDir.Path());
  WriteFile(Dir.File("red.png"), SolidPng(30, 30, 255, 0, 0));
  const std::string Red = AddCustomIconFromFile(Store, Dir.File("red.png"), 240);
  ASSERT_TRUE(IsValidImageKey(Red));
  const std::string RedBytes = ReadFileBytes(Store.GetFileName(Red));

  // A different picture named after the stored icon's file, and one named to climb out of the
  // folder: each is stored under its own content key, and nothing else changes.
  fs::create_directories(Dir.File("sub"));
  WriteFile(Dir.File(Red + ".png"), SolidPng(30, 30, 0, 0, 255));
  WriteFile(Dir.File("sub/..%2F..%2Fevil.png"), SolidPng(30, 30, 0, 255, 0));
  const std::string Blue = AddCustomIconFromFile(Store, Dir.File(Red + ".png"), 240);
  const std::string Green = AddCustomIconFromFile(Store, Dir.File("sub/..%2F..%2Fevil.png"), 240);
  EXPECT_NE(Blue, Red);
  EXPECT_NE(Green, Red);
  EXPECT_EQ(ReadFileBytes(Store.GetFileName(Red)), RedBytes) << "the stored icon is not overwritten";
  std::vector<std::string> Files;
  for (const auto& E : fs::directory_iterator(StoreDir.Path())) Files.push_back(E.path().filename().string());
  std::sort(Files.begin(), Files.end());
  std::vector<std::string> Want{Red + ".png", Blue + ".png", Green + ".png"};
  std::sort(Want.begin(), Want.end());
  EXPECT_EQ(Files, Want);
  EXPECT_FALSE(fs::exists(fs::path(StoreDir.Path()).parent_path() / "evil.png"));

  // The same picture again gives the same key: no second icon.
  EXPECT_EQ(AddCustomIconFromFile(Store, Dir.File("red.png"), 240), Red);

  // Pictures too small for an icon are refused with the store's reason.
  WriteFile(Dir.File("tiny.png"), SolidPng(10, 10, 9, 9, 9));
  EXPECT_ANY_THROW(AddCustomIconFromFile(Store, Dir.File("tiny.png"), 240));
}

TEST(CustomIconNames, AnOwnIconIsCopiedIntoTheDocumentsStore) {
  TTempDir Dir, CustomDir, DocDir;
  TFileBasedImageStore Custom(CustomDir.Path()), Doc(DocDir.Path());
  WriteFile(Dir.File("red.png"), SolidPng(30, 30, 255, 0, 0));
  const std::string Key = AddCustomIconFromFile(Custom, Dir.File("red.png"), 240);

  EXPECT_EQ(ResolveIconName("ic8_48_ok", Doc, &Custom), "ic8_48_ok");
  EXPECT_EQ(ResolveIconName("", Doc, &Custom), "");
  const std::string Name = ResolveIconName("#" + Key, Doc, &Custom);
  ASSERT_EQ(Name, "#" + Key) << "the same picture keeps its key";
  EXPECT_TRUE(fs::exists(Doc.GetFileName(Key))) << "the document carries the picture";
  EXPECT_EQ(ResolveIconName("#" + Key, Custom, &Custom), "#" + Key) << "the custom store itself copies nothing";

  // An own icon that is gone, or a name that is no key, resolves to nothing.
  EXPECT_EQ(ResolveIconName("#" + KeyA, Doc, &Custom), "");
  EXPECT_EQ(ResolveIconName("#../../etc/passwd", Doc, &Custom), "");
  TakePendingNotices();
}

}  // namespace
