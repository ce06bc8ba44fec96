// The thumbnails of style sheets: drawn once per change of a sheet or of the preview size, on the
// sample map that suits the sheet's connections.
#include "styles/StylePreviewCaches.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RenderTestKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "model/filers/IWCustomStyles.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/ModelServiceOwner.h"
#include "platform/Screen.h"

namespace iw {
namespace {

struct TCacheTest : ::testing::Test {
  TScreenDensityOverride Density{96};
  TCacheTest() {
    InstallNativeFormat();
    iwtest::EnsureBuiltInStyles();
  }
  TStyleSheet& Sheet(int I) { return *StyleManager().GetStyleSheet(I); }
};

// The number of distinct colours of a thumbnail: a drawn sample has many, a blank one has one.
size_t ColourCount(const TRasterImage& Image) {
  std::set<uint32_t> Colours;
  for (int Y = 0; Y < Image.Height(); ++Y)
    for (int X = 0; X < Image.Width(); ++X) Colours.insert(Image.Pixel(X, Y));
  return Colours.size();
}

TEST_F(TCacheTest, EachSheetIsDrawnOnceUntilItChanges) {
  ASSERT_GE(StyleManager().GetStyleSheetCount(), 2);
  TStylePreviewCache Cache;
  EXPECT_EQ(Cache.Images().Width(), 192);
  EXPECT_EQ(Cache.Images().Height(), 108);
  EXPECT_EQ(Cache.GetPreviewIndex(Sheet(0)), 0);
  EXPECT_EQ(Cache.GetPreviewIndex(Sheet(1)), 1);
  EXPECT_EQ(Cache.GetPreviewIndex(Sheet(0)), 0);
  EXPECT_EQ(Cache.RenderCount(), 2);
  EXPECT_GT(ColourCount(Cache.Images().Get(0)), 8u) << "the sample map is drawn";

  // A changed sheet is drawn again on its next request; the other keeps its thumbnail.
  StyleManager().NotifyStyleSheetChanged(Sheet(1));
  EXPECT_EQ(Cache.GetPreviewIndex(Sheet(0)), 0);
  EXPECT_EQ(Cache.RenderCount(), 2);
  EXPECT_EQ(Cache.GetPreviewIndex(Sheet(1)), 1);
  EXPECT_EQ(Cache.RenderCount(), 3);
}

TEST_F(TCacheTest, ANewSizeDropsTheThumbnailsAndTellsTheObservers) {
  TStylePreviewCache Cache;
  int Told = 0;
  TStylePreviewCacheObserver Observer([&] { ++Told; });
  Cache.AddObserver(Observer);
  Cache.GetPreviewIndex(Sheet(0));
  Cache.SetSizeMode(TPreviewSizeMode::psmLarge);
  EXPECT_EQ(Told, 0);
  EXPECT_EQ(Cache.Images().Count(), 1);
  Cache.SetSizeMode(TPreviewSizeMode::psmSmall);
  EXPECT_EQ(Told, 1);
  EXPECT_EQ(Cache.Images().Count(), 0);
  EXPECT_EQ(Cache.GetPreviewIndex(Sheet(0)), 0);
  EXPECT_EQ(Cache.Images().Get(0).Width(), 96);
  EXPECT_EQ(Cache.Images().Get(0).Height(), 53);
}

TEST_F(TCacheTest, ThumbnailsFollowTheScreenDensity) {
  TScreenDensityOverride Dense(144);
  TStylePreviewCache Cache;
  EXPECT_EQ(Cache.Images().Width(), 288);
  EXPECT_EQ(Cache.Images().Height(), 162);
}

TEST_F(TCacheTest, AngledAndRoundedConnectionsUseTheHorizontalSample) {
  TStylePreviewCache Cache;
  TStyleSheet& S = Sheet(0);
  TRelationStyle& Relations = S.GetHierarchicalRelationStyle();
  const TRelationPathStyle Was = Relations.GetPathStyleForLevel(0);
  for (const auto& [Path, Horizontal] : {std::pair{rpsOrtho, true}, std::pair{rpsRounded, true},
                                         std::pair{rpsBezier, false}, std::pair{rpsStraight, false}}) {
    Relations.ChangePathStyle(Path);
    EXPECT_EQ(Cache.UsesHorizontalSample(S), Horizontal) << int(Path);
  }
  Relations.ChangePathStyle(Was);
}

// A second run in one process has a style manager of its own: the program-wide cache must not draw
// from the first run's manager, which is gone.
// The number of pixels in which two pictures differ; -1 for pictures of different sizes.
int DifferingPixels(const TRasterImage& A, const TRasterImage& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return -1;
  int Count = 0;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X) Count += A.Pixel(X, Y) != B.Pixel(X, Y);
  return Count;
}

TEST_F(TCacheTest, ASheetMadeFromABuiltInOneAndReadBackFromItsFileDrawsTheSameThumbnail) {
  iwtest::TTempDir Dir;
  int Tried = 0;
  for (int I = 0; I < StyleManager().GetStyleSheetCount(); ++I) {
    if (Sheet(I).IsCustom()) continue;
    SCOPED_TRACE(Sheet(I).GetKey());
    ++Tried;
    TCustomStyleSheet Made;
    Made.Assign(Sheet(I));
    const std::string File = Dir.File("sheet" + std::to_string(I) + ".iwdstyle");
    Made.SaveToFile(File);
    TCustomStyleSheet Read;
    Read.LoadFromFile(File);
    // A cache of its own: the next sheets may take these sheets' addresses.
    TStylePreviewCache Cache;
    const int MadeIndex = Cache.GetPreviewIndex(Made), ReadIndex = Cache.GetPreviewIndex(Read);
    ASSERT_GE(MadeIndex, 0);
    ASSERT_GE(ReadIndex, 0);
    EXPECT_EQ(DifferingPixels(Cache.Images().Get(MadeIndex), Cache.Images().Get(ReadIndex)), 0);
  }
  EXPECT_GE(Tried, 10);
}

TEST(StylePreviewCacheOfTheProgram, FollowsTheStyleManagerOfTheCurrentRun) {
  auto First = std::make_unique<TModelServiceOwner>();
  TStylePreviewCache* Cache = &StylePreviewCache();
  EXPECT_TRUE(Cache->FollowsCurrentManager());
  EXPECT_EQ(&StylePreviewCache(), Cache) << "one cache while the run lasts";
  First.reset();
  EXPECT_FALSE(Cache->FollowsCurrentManager());
  TModelServiceOwner Second;
  EXPECT_TRUE(StylePreviewCache().FollowsCurrentManager());
}

}  // namespace
}  // namespace iw

namespace iw {
namespace {

// The developer's driver lists the sheets and schemes the program registers and draws a sheet's
// thumbnail with any scheme: the background of the thumbnail is the scheme's.
TEST(SheetCommands, ListEverySheetAndSchemeAndDrawAPreviewWithAChosenScheme) {
  const auto List = iwtest::RunProgram({IW_IWDEV_PATH, "sheets"});
  ASSERT_EQ(List.ExitCode, 0) << List.Err;
  for (const char* Entry : {R"({"key":"system.bright-palette","caption":"Bright Colors","tone":"light"})",
                            R"({"key":"bright-palette.dark","caption":"bright-palette.dark","tone":"dark"})",
                            R"({"key":"material-strokes-dark","caption":"material-strokes-dark","tone":"dark"})"})
    EXPECT_NE(List.Out.find(Entry), std::string::npos) << Entry << "\n" << List.Out;
  size_t Sheets = 0, Schemes = 0;
  const size_t SchemesAt = List.Out.find("\"schemes\"");
  for (size_t At = List.Out.find("\"key\""); At != std::string::npos; At = List.Out.find("\"key\"", At + 1))
    ++(At < SchemesAt ? Sheets : Schemes);
  EXPECT_EQ(Sheets, 17u);
  EXPECT_EQ(Schemes, 25u);

  iwtest::TTempDir Dir;
  struct TCase {
    const char* Scheme;
    uint32_t Background;  // the PNG's pixel, ARGB
  } Cases[] = {{"bright-palette", 0xFFFFFFFF}, {"bright-palette.dark", 0xFF181818}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Scheme);
    const std::string Out = Dir.File(std::string(C.Scheme) + ".png");
    const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "sheet-preview", "system.bright-palette", C.Scheme, Out});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    const TImageSurface Png = TImageSurface::CreateFromPNG(Out);
    ASSERT_EQ(Png.GetWidth(), 192);
    ASSERT_EQ(Png.GetHeight(), 108);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(Png.GetData()), C.Background);
  }
  for (const std::vector<std::string>& Bad :
       {std::vector<std::string>{IW_IWDEV_PATH, "sheet-preview", "no.such.sheet", "bright-palette", Dir.File("x.png")},
        std::vector<std::string>{IW_IWDEV_PATH, "sheet-preview", "system.bright-palette", "nothing", Dir.File("x.png")},
        std::vector<std::string>{IW_IWDEV_PATH, "sheet-preview", "system.bright-palette"}}) {
    const auto Failed = iwtest::RunProgram(Bad);
    EXPECT_EQ(Failed.ExitCode, 2);
    EXPECT_NE(Failed.Err, "");
  }
}

}  // namespace
}  // namespace iw
