// The flat and first-version stock icon sets: their pictures, lookups and the user's icon order.
#include "editor/StockIcons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "platform/ImageLists.h"
#include "platform/Screen.h"

using namespace iw;

namespace {

// A missing icon, or one without image data, yields a shared 1 by 1 picture, so the size checks
// fail with a message instead of the test reading through null. The result is a plain reference
// that keeps nothing alive: it stays valid only while something else, such as the icon's store,
// holds the surface.
const TImageSurface& Pixels(const TIconSurface& Icon) {
  static const TImageSurface None(CAIRO_FORMAT_ARGB32, 1, 1);
  const TImageSurface* S = Icon ? Icon->GetImageSurface() : nullptr;
  return S ? *S : None;
}

uint32_t PixelAt(const TImageSurface& S, int X, int Y) {
  // The stride counts bytes and may exceed four times the width, so the row is found in bytes
  // before the cast to 32-bit pixels. In ARGB32 the alpha is the top byte of the value.
  return reinterpret_cast<const uint32_t*>(S.GetData() + static_cast<size_t>(Y) * S.GetStride())[X];
}

std::string PixelBytes(const TImageSurface& S) {
  std::string Bytes;
  // Rows are copied without the padding at their end, whose content is undefined and would make
  // equal pictures compare as different. A 48 by 48 picture gives 9216 bytes.
  for (int Y = 0; Y < S.GetHeight(); ++Y)
    Bytes.append(reinterpret_cast<const char*>(S.GetData()) + static_cast<size_t>(Y) * S.GetStride(),
                 static_cast<size_t>(S.GetWidth()) * 4);
  return Bytes;
}

// Share of the pixels that are mostly opaque.
double Coverage(const TImageSurface& S) {
  // An alpha of 128 or more counts as opaque. With the limit of 0.08 used below, a 48 by 48 icon
  // needs at least 185 of its 2304 pixels, and a 32 by 32 one at least 82 of 1024.
  int Opaque = 0;
  for (int Y = 0; Y < S.GetHeight(); ++Y)
    for (int X = 0; X < S.GetWidth(); ++X) Opaque += (PixelAt(S, X, Y) >> 24) >= 128;
  return static_cast<double>(Opaque) / (S.GetWidth() * S.GetHeight());
}

}  // namespace

TEST(FlatStockIcons, EveryOfferedIconHasTwoDistinctPictures) {
  TFlatStockIconStore& Flat = FlatStockIcons();
  // Fatal on a mismatch, because the fixed indices below, up to 180, depend on this count.
  ASSERT_EQ(Flat.GetCount(), 181);
  EXPECT_EQ(Flat.GetIconName(0), "ic8_48_ok");
  EXPECT_EQ(Flat.GetIconName(180), "ic8_48_construction");
  EXPECT_EQ(Flat.GetIconName(0, TStockIconSize::sisLarge), "ic8_96_ok");
  std::set<std::string> Seen;
  for (int I = 0; I < Flat.GetCount(); ++I) {
    const std::string Name = Flat.GetIconName(I);
    SCOPED_TRACE(Name);
    const TImageSurface& Small = Pixels(Flat.FindIcon(Name));
    const TImageSurface& Large = Pixels(Flat.FindIcon(Flat.GetIconName(I, TStockIconSize::sisLarge)));
    EXPECT_EQ(Small.GetWidth(), 48);
    EXPECT_EQ(Small.GetHeight(), 48);
    EXPECT_EQ(Large.GetWidth(), 96);
    EXPECT_GT(Coverage(Small), 0.08);  // not blank, not a speck
    // The set holds the pixels of the icons seen so far, so a failed insert means that two names
    // lead to one picture. Only the small pictures are compared this way.
    EXPECT_TRUE(Seen.insert(PixelBytes(Small)).second) << "the same picture as another icon";
  }
  // The built-in names that are carried but not offered.
  const std::vector<std::string> BuiltIn = FlatStockIconBuiltInNames();
  // The 181 offered icons plus the three hidden ones listed below.
  ASSERT_EQ(BuiltIn.size(), 184u);
  for (const char* Hidden : {"ic8_48_twitter", "ic8_48_skype", "ic8_48_google_plus"}) {
    EXPECT_NE(std::find(BuiltIn.begin(), BuiltIn.end(), Hidden), BuiltIn.end());
    // A hidden name has no position in the offered list, yet its picture can still be found by
    // name. The two lookups must therefore not be built on one another.
    EXPECT_EQ(Flat.IndexOfName(Hidden), -1) << Hidden;
    EXPECT_NE(Flat.FindIcon(Hidden), nullptr) << Hidden;
  }
  // The position lookup ignores case, unlike the picture lookup through the registry, where
  // "IC8_48_OK" finds nothing.
  EXPECT_EQ(Flat.IndexOfName("IC8_48_BELL"), 6);
}

TEST(PictureResources, ExistenceAgreesWithLoading) {
  // The sets check their pictures by existence at the start and decode them when first used.
  for (const char* Name : {"ic8_48_ok", "ic8_96_ok", "locked_128_png", "recycler_128_png", "ic8_48_none_such", "",
                           "icons/ic8_48_ok", "..\\ic8_48_ok"})
    EXPECT_EQ(PictureResourceExists(Name), LoadPngResourceSurface(Name) != nullptr) << Name;
  EXPECT_TRUE(PictureResourceExists("ic8_48_ok"));
  EXPECT_FALSE(PictureResourceExists("ic8_48_none_such"));
  // The "white." entries are drawn in code and have no picture resource, so they are left out. For
  // the others, a resource name with a typing error would show up here.
  for (int I = 0; I < V1StockIcons().GetCount(); ++I)
    if (const std::string& Name = V1StockIcons().GetResourceName(I); !Name.starts_with("white."))
      EXPECT_TRUE(PictureResourceExists(Name)) << Name;
}

TEST(V1StockIcons, KeysFindTheirPicturesAndTheDrawnDigits) {
  TV1StockIcons& V1 = V1StockIcons();
  ASSERT_EQ(V1.GetCount(), 110);
  std::set<std::string> Seen;
  // Every key must lead to a picture of its own, the drawn digits included; two keys sharing a
  // resource would fail at the insert.
  for (int I = 0; I < V1.GetCount(); ++I) {
    SCOPED_TRACE(V1.GetKey(I));
    const TImageSurface& S = Pixels(V1.FindIcon(V1.GetKey(I)));
    EXPECT_EQ(S.GetWidth(), 32);
    EXPECT_GT(Coverage(S), 0.08);
    EXPECT_TRUE(Seen.insert(PixelBytes(S)).second) << "the same picture as another key";
  }
  EXPECT_EQ(V1.GetResourceName(0), "tick_png");
  // A key and its resource may have different names, so neither can be derived from the other.
  EXPECT_EQ(V1.GetResourceName(82), "ipad_png");  // "tablet"
  EXPECT_EQ(V1.GetKey(109), "white.9");

  // "white.7": a white rounded square with a black 2-pixel border inset 3 px, the digit in the
  // middle, clear corners.
  const TImageSurface& Seven = Pixels(V1.FindIcon("WHITE.7"));
  EXPECT_EQ(PixelAt(Seven, 0, 0) >> 24, 0u);
  EXPECT_EQ(PixelAt(Seven, 31, 31) >> 24, 0u);
  EXPECT_EQ(PixelAt(Seven, 16, 3), 0xFF000000u);   // top edge of the border
  EXPECT_EQ(PixelAt(Seven, 3, 16), 0xFF000000u);   // left edge
  // The border covers columns 3 and 4 on the left and 27 and 28 on the right, so columns 5 and 25
  // are already inside it. The digit has to leave both of them white.
  EXPECT_EQ(PixelAt(Seven, 5, 16), 0xFFFFFFFFu);   // inside, left of the digit
  EXPECT_EQ(PixelAt(Seven, 25, 16), 0xFFFFFFFFu);  // inside, right of the digit
  // The window from 6 to 25 lies wholly inside the border, so the dark pixels counted here belong
  // to the digit. One colour channel is enough for black on white, and antialiased edges count
  // when they are darker than half.
  int Dark = 0;
  for (int Y = 6; Y < 26; ++Y)
    for (int X = 6; X < 26; ++X) Dark += (PixelAt(Seven, X, Y) & 0xFF) < 0x80;
  EXPECT_GT(Dark, 20);
  // Guards against one digit being drawn for all the keys.
  EXPECT_NE(PixelBytes(Seven), PixelBytes(Pixels(V1.FindIcon("white.1"))));
}

TEST(StockIconSets, TheRegistryAsksTheFlatSetFirst) {
  RegisterStockIconSets();
  RegisterStockIconSets();  // once is enough
  const TIconSurface Tick = V1StockIcons().FindIcon("ok");
  // The wanted surfaces come straight from the two sets, so a match means that the registry hands
  // out the same surface and not merely a similar picture. Names with the flat prefix but no such
  // icon, path-like names and the empty name must find nothing.
  const struct {
    const char* Name;
    TIconSurface Want;
  } Cases[] = {
      {"ic8_48_ok", FlatStockIcons().FindIcon("ic8_48_ok")},
      {"OK", Tick},
      {"ok", Tick},
      {"IC8_48_OK", nullptr},  // the flat prefix compares with case, and no version-1 key is like it
      {"ic8_48_Ok", nullptr},  // resource names are exact
      {"ic8_48_axe", FlatStockIcons().FindIcon("ic8_48_axe")},
      {"ic8_96_traffic_lights", FlatStockIcons().FindIcon("ic8_96_traffic_lights")},
      {"ic8_48_no_such_icon", nullptr},
      {"ic8_48_../v1/tick_png", nullptr},
      {"ic8_", nullptr},
      {"ic8_48", nullptr},
      {"white.7", V1StockIcons().FindIcon("white.7")},
      {"", nullptr},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(FindStockIcon(C.Name), C.Want);
  }
  // The table would also pass if both sides were null, so one flat icon is checked for being there
  // at all.
  EXPECT_NE(FindStockIcon("ic8_48_axe"), nullptr);
  EXPECT_EQ(FindStockIcon("ic8_96_ok")->GetWidth(), 96);
  // The key "ok" leads to the resource "tick_png", and the set shares the surface held by the
  // common resource cache instead of decoding a second one.
  EXPECT_EQ(FindStockIcon("ok"), PngResourceSurfaces().GetSurface("tick_png"));
  // Later tests register their own pictures and expect them to answer.
  StockIconStores().UnregisterStore(&FlatStockIcons());
  StockIconStores().UnregisterStore(&V1StockIcons());
}

TEST(StockIconSets, ImageListsAtTheScreensSize) {
  TScreenDensityOverride At96(96);
  // Own stores are used here, not the shared ones, so that image lists made at another density
  // cannot influence the result.
  TFlatStockIconStore Flat;
  EXPECT_EQ(Flat.GetImageList().Width(), 28);
  EXPECT_EQ(Flat.GetImageList().Count(), 181);
  TV1StockIcons V1;
  EXPECT_EQ(V1.GetImageList().Width(), 20);
  EXPECT_EQ(V1.GetImageList().Count(), 110);
  // Laid over the 96 override until the end of the test. The widths grow by 240 / 96 = 2.5: 28
  // becomes 70 and is held at 48, while 20 becomes 50 and is held at 32.
  TScreenDensityOverride At240(240);
  EXPECT_EQ(TFlatStockIconStore().GetImageList().Width(), 48);  // 70 is more than the largest size
  EXPECT_EQ(TV1StockIcons().GetImageList().Width(), 32);
}

// Gives each test an empty home folder and a store of its own. The environment is redirected while
// the members are constructed, before SetUp derives the application paths from it, so the user's
// real order file is never touched.
class StockIconOrder : public ::testing::Test {
 protected:
  void SetUp() override { MakeAppPaths().ForceFolders(); }
  void TearDown() override { FreeAppPaths(); }

  std::vector<int> Order() const {
    std::vector<int> Result;
    for (int I = 0; I < Store.GetOrderCount(); ++I) Result.push_back(Store.GetOrderedIndex(I));
    return Result;
  }
  // Puts Front first and then the remaining indices from 0 to 180 in ascending order: {1, 2, 0}
  // gives 1, 2, 0, 3, 4 and so on to 180. An empty Front gives the built-in order.
  static std::vector<int> BuiltInExcept(std::vector<int> Front) {
    for (int I = 0; I < 181; ++I)
      if (std::find(Front.begin(), Front.end(), I) == Front.end()) Front.push_back(I);
    return Front;
  }
  void WriteOrder(std::string_view Text) { iwtest::WriteFile(TFlatStockIconStore::OrderFileName(), Text); }

  // Must be declared before the two environment overrides, which take their paths from it; being
  // destroyed last, the folder also outlives them.
  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  TFlatStockIconStore Store;
};

TEST_F(StockIconOrder, FileNamesGoFirstThenTheBuiltInOrder) {
  EXPECT_EQ(Store.GetOrderCount(), 0);  // until loaded
  EXPECT_EQ(TFlatStockIconStore::OrderFileName(),
            IncludeTrailingPathDelimiter(AppPaths()->SettingsFolder) + "stock-icon-order.txt");
  const int Bell = Store.IndexOfName("ic8_48_bell"), Ok = 0, Cat = Store.IndexOfName("ic8_48_cat");
  const struct {
    const char* Name;
    std::string_view Text;
    std::vector<int> Want;
  } Cases[] = {
      {"only the bell", "\xEF\xBB\xBFic8_48_bell\r\n", BuiltInExcept({Bell})},
      {"without a mark, spaces, other case", "  IC8_48_BELL \t\nic8_48_ok\n", BuiltInExcept({Bell, Ok})},
      {"unknown, hidden and blank lines dropped", "ic8_48_no_such\nic8_48_twitter\n\nic8_48_cat\nic8_96_bell\nbell\n",
       BuiltInExcept({Cat})},
      {"a name twice keeps its first place", "ic8_48_cat\nic8_48_bell\nic8_48_cat\n", BuiltInExcept({Cat, Bell})},
      {"empty file", "", BuiltInExcept({})},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    WriteOrder(C.Text);
    // The same store loads every case, so loading has to replace the earlier order and not add to
    // it. Names of the large pictures and names without the prefix are dropped like unknown ones.
    Store.LoadOrder();
    EXPECT_EQ(Order(), C.Want);
  }
}

TEST_F(StockIconOrder, MissingOrUnreadableFileGivesTheBuiltInOrder) {
  Store.LoadOrder();
  EXPECT_EQ(Order(), BuiltInExcept({}));
  // A folder in the file's place exists but cannot be read, which is a different failure from the
  // missing file above.
  std::filesystem::create_directory(TFlatStockIconStore::OrderFileName());  // cannot be read as a file
  Store.LoadOrder();
  EXPECT_EQ(Order(), BuiltInExcept({}));
  // Without application paths there is no file name. TearDown frees the paths again, so freeing
  // them twice must do no harm.
  FreeAppPaths();
  EXPECT_EQ(TFlatStockIconStore::OrderFileName(), "");
  Store.LoadOrder();
  EXPECT_EQ(Order(), BuiltInExcept({}));
  Store.MoveOrder(0, 1);  // no folder to save to: only the order changes
  EXPECT_EQ(Store.GetOrderedIndex(0), 1);
}

TEST_F(StockIconOrder, MovingSavesAtOnceAndLoadsBack) {
  Store.LoadOrder();
  const std::string File = TFlatStockIconStore::OrderFileName();
  // Moving to the same place is no move, and -1 and 181 lie outside the valid positions 0 to 180.
  // All three calls must leave both the order and the disk untouched.
  Store.MoveOrder(3, 3);
  Store.MoveOrder(-1, 2);
  Store.MoveOrder(0, 181);
  EXPECT_FALSE(std::filesystem::exists(File));  // nothing moved, nothing saved
  EXPECT_EQ(Order(), BuiltInExcept({}));

  Store.MoveOrder(0, 2);  // ok, delete, todo -> delete, todo, ok
  EXPECT_EQ(Order(), BuiltInExcept({1, 2, 0}));
  // The last icon goes to the front and pushes the others back by one, giving 180, 1, 2, 0, 3 and
  // so on, which the first four lines of the file reflect.
  Store.MoveOrder(180, 0);
  const std::string Text = iwtest::ReadFile(File);
  EXPECT_TRUE(Text.starts_with("\xEF\xBB\xBFic8_48_construction\r\nic8_48_delete\r\nic8_48_todo\r\nic8_48_ok\r\n"))
      << Text.substr(0, 80);
  // A second store knows the order only through the file, so equality proves the round trip.
  TFlatStockIconStore Again;
  Again.LoadOrder();
  for (int I = 0; I < 181; ++I) EXPECT_EQ(Again.GetOrderedIndex(I), Store.GetOrderedIndex(I)) << I;
}

TEST(IwDevStockIcons, ListsFindsAndWritesThePictures) {
  const auto List = iwtest::RunProgram({IW_IWDEV_PATH, "stock-icons"});
  ASSERT_EQ(List.ExitCode, 0) << List.Err;
  auto Count = [&](std::string_view Needle) {
    int N = 0;
    // Continues one character after each hit, so even overlapping matches would be counted.
    for (size_t At = List.Out.find(Needle); At != std::string::npos; At = List.Out.find(Needle, At + 1)) ++N;
    return N;
  };
  // The listing covers the hidden flat icons too, marked as not offered: 181 + 3 = 184.
  EXPECT_EQ(Count("\"name\": "), 184);
  EXPECT_EQ(Count("\"offered\": false"), 3);
  EXPECT_EQ(Count("\"key\": "), 110);
  EXPECT_EQ(Count("\"size48\": [48, 48], \"size96\": [96, 96]"), 184);
  EXPECT_TRUE(List.Out.starts_with("{\"flat\": [\n  {\"name\": \"ic8_48_ok\", \"offered\": true"))
      << List.Out.substr(0, 80);
  EXPECT_NE(List.Out.find("{\"key\": \"white.9\", \"size\": [32, 32], \"digest\": \""), std::string::npos);

  const struct {
    const char* Name;
    const char* Want;
  } Finds[] = {
      {"ic8_48_ok", "flat 48x48\n"}, {"ic8_96_axe", "flat 96x96\n"}, {"OK", "v1 32x32\n"}, {"IC8_48_OK", "none\n"}};
  // The answer names the set and the picture's size. Finding nothing is a normal answer with exit
  // code 0, not an error.
  for (const auto& F : Finds) {
    const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "stock-icons", "--find", F.Name});
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, F.Want) << F.Name;
  }

  iwtest::TTempDir Dir;
  const auto Png = iwtest::RunProgram({IW_IWDEV_PATH, "stock-icons", "--png", Dir.File("out")});
  ASSERT_EQ(Png.ExitCode, 0) << Png.Err;
  int Files = 0;
  for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Dir.File("out"))) ++Files;
  // One file for each flat icon and each version-1 key, 294 in all, so a second size or two names
  // falling on one file would change the count.
  EXPECT_EQ(Files, 184 + 110);
  EXPECT_EQ(TImageSurface::CreateFromPNG(Dir.File("out/white.3.png")).GetWidth(), 32);

  // The option without its value is a usage error, told apart from "none" by the exit code.
  EXPECT_EQ(iwtest::RunProgram({IW_IWDEV_PATH, "stock-icons", "--find"}).ExitCode, 2);
}
