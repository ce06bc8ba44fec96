// Every fixture map painted at small, normal and large scales with every paint flag, and the
// developer driver's render command from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "NativeFormatKit.h"
#include "RenderTestKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/styles/IWStyles.h"
#include "render/IwMindMapPainter.h"

namespace iw {
namespace {

// Two levels of the renderer are exercised here. The first test calls the painter directly and
// walks the product of fixture files, three scales and the flag sets built from this list, asking
// only that nothing throws and the surface stays healthy. The others start the iwdev program as a
// separate process and judge it by exit code, output text and the PNG it writes. Each of them
// works on its own file in the system's temporary folder.
constexpr TPaintFlags AllFlags[] = {
    pfEditing,      pfFast,          pfThumbnail,      pfThumbnailFrame, pfNoGroupSelectionFrame,
    pfPresentation, pfDeferredText,  pfClipCulling,    pfLeaderLines,    pfZoomedOut,
    pfFocus,        pfHideUnfocused, pfNoLayoutUpdate, pfExport};

std::vector<std::string> FixtureMaps() {
  // Only the folder itself is listed, not its subfolders. Directory iteration has no guaranteed
  // order, so sorting keeps the runs and their traces comparable.
  std::vector<std::string> Files;
  for (const auto& E : std::filesystem::directory_iterator(iwtest::FixturePath("maps")))
    if (E.path().extension() == ".xml") Files.push_back(E.path().string());
  std::sort(Files.begin(), Files.end());
  return Files;
}

TEST(RenderFixtures, EveryFixturePaintsAtEveryScaleWithEveryFlag) {
  iwtest::EnsureBuiltInStyles();
  iwtest::TScopedNativeFormat Format;
  // Sixteen sets result: no flag, each of the 14 flags alone, and all of them combined. With three
  // scales that makes 48 paints per file.
  std::vector<TPaintFlags> FlagSets{0};
  TPaintFlags Every = 0;
  for (TPaintFlags F : AllFlags) {
    FlagSets.push_back(F);
    Every |= F;
  }
  FlagSets.push_back(Every);
  const std::vector<std::string> Files = FixtureMaps();
  // Without a minimum, an empty folder would let the loops below pass without painting anything.
  ASSERT_GE(Files.size(), 4u);
  for (const std::string& File : Files) {
    SCOPED_TRACE(File);
    TMindMap Map;
    // The raising mode turns an unreadable fixture into a test failure instead of an empty map
    // that paints without trouble.
    Map.LoadFromText(LoadTextFile(File), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    // Selected elements and a hot topic, so that the editor's marks are drawn too.
    if (Map.GetCentralThemeCount() > 0) {
      Map.Selection().SelectElement(Map.GetCentralTheme(0));
      if (Map.GetNodeCount() > 1) Map.SetHotNode(Map.GetNode(Map.GetNodeCount() - 1));
    }
    TMindMapPainter::PrepareMap(Map, 0);
    const TFloatRect Bounds = TMindMap::AddMargin30(Map.Bounds(THiddenElements::heSkip));
    // Dividing by the scale caps the picture at about 1500 pixels a side: at scale 4 the area is
    // at most 375 units wide, at 0.1 up to 15000.
    for (const double Scale : {0.1, 1.0, 4.0}) {
      // Large pictures keep to their top-left part; culling and the rest still run.
      const TFloatRect Area{Bounds.Left, Bounds.Top, std::min(Bounds.Width, 1500 / Scale),
                            std::min(Bounds.Height, 1500 / Scale)};
      for (const TPaintFlags Flags : FlagSets) {
        SCOPED_TRACE(testing::Message() << "scale " << Scale << " flags " << std::hex << Flags);
        // A new picture for each flag set, so an error left on one surface can't show up in the
        // next combination.
        iwtest::TMapPicture Picture(Area, Scale);
        iw::TMindMapPaintSelection Selection(Map);
        Selection.SelectAll();
        EXPECT_NO_THROW(TMindMapPainter::PaintMap(Picture.Surface(), Picture.Matrix(), Selection, Flags, Area));
        // Cairo records drawing errors in the surface's status and doesn't throw, so the check
        // above alone would miss them.
        EXPECT_EQ(Picture.Surface().Status(), CAIRO_STATUS_SUCCESS);
      }
    }
  }
}

// ---- iwdev render

std::string TempPng(const char* Name) {
  // The same name gives the same path on each call, so tests must use different names to keep
  // their files apart.
  return (std::filesystem::temp_directory_path() / (std::string("iw-render-") + Name + ".png")).string();
}

TEST(IwDevRender, PaintsTheWholeMapOnItsBackgroundWithAMargin) {
  const std::string Out = TempPng("whole");
  const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "render", iwtest::FixturePath("maps/complete.xml"), Out});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  const TImageSurface Png = TImageSurface::CreateFromPNG(Out);
  EXPECT_NE(R.Out.find("\"width\":" + std::to_string(Png.GetWidth())), std::string::npos) << R.Out;
  // The document's background, r 250 g 250 b 240, in the 30-unit margin.
  const uint32_t Corner = reinterpret_cast<const uint32_t*>(Png.GetData())[0];
  // The mask drops the top byte, leaving red, green and blue: 250, 250, 240 is FA, FA, F0 in
  // hexadecimal.
  EXPECT_EQ(Corner & 0xFFFFFF, 0xFAFAF0u);
  // The second run overwrites the same file; the first picture is already decoded in memory and
  // can still be compared.
  const auto Twice =
      iwtest::RunProgram({IW_IWDEV_PATH, "render", iwtest::FixturePath("maps/complete.xml"), Out, "--scale", "2"});
  ASSERT_EQ(Twice.ExitCode, 0) << Twice.Err;
  const TImageSurface Large = TImageSurface::CreateFromPNG(Out);
  // Each size is made whole on its own, so doubling needn't be exact: 100.4 rounds to 100, but
  // 200.8 to 201.
  EXPECT_NEAR(Large.GetWidth(), 2 * Png.GetWidth(), 2);
  EXPECT_NEAR(Large.GetHeight(), 2 * Png.GetHeight(), 2);
  std::filesystem::remove(Out);
}

TEST(IwDevRender, ViewsScalesAndFlagsOfADocumentWithPictures) {
  const std::string Out = TempPng("view");
  for (const char* Scale : {"0.1", "1", "4"}) {
    SCOPED_TRACE(Scale);
    const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "render", iwtest::FixturePath("maps/with-images.iwdx"), Out,
                                       "--scale", Scale, "--flags", "pfEditing,pfClipCulling,pfFast"});
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
  }
  const auto View = iwtest::RunProgram({IW_IWDEV_PATH, "render", iwtest::FixturePath("maps/complete.xml"), Out,
                                        "--view", "10,20,100,50", "--scale", "2"});
  ASSERT_EQ(View.ExitCode, 0) << View.Err;
  const TImageSurface Png = TImageSurface::CreateFromPNG(Out);
  // The last two view numbers are a width and a height, not a right and bottom edge: 100 x 50
  // units at scale 2 give 200 x 100 pixels.
  EXPECT_EQ(Png.GetWidth(), 200);
  EXPECT_EQ(Png.GetHeight(), 100);
  std::filesystem::remove(Out);
}

TEST(IwDevRender, BadInputIsRefusedWithAMessage) {
  const std::string Out = TempPng("bad");
  const std::string Map = iwtest::FixturePath("maps/complete.xml");
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
  };
  const std::vector<TCase> Cases{
      {"missing file", {"render", iwtest::FixturePath("maps/none.xml"), Out}},
      {"not a map", {"render", iwtest::FixturePath("maps/complete.dump"), Out}},
      {"unknown flag", {"render", Map, Out, "--flags", "pfEditing,pfNothing"}},
      {"bad view", {"render", Map, Out, "--view", "1,2,3"}},
      {"empty view", {"render", Map, Out, "--view", "1,2,0,5"}},
      {"bad scale", {"render", Map, Out, "--scale", "-1"}},
      {"too large", {"render", Map, Out, "--scale", "1000"}},
      {"no output", {"render", Map}},
  };
  // Each case has one defect. For the scale of 1000, the two 30-unit margins alone would already
  // take 60000 pixels.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::string> Args{IW_IWDEV_PATH};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const auto R = iwtest::RunProgram(Args);
    EXPECT_NE(R.ExitCode, 0);
    EXPECT_FALSE(R.Err.empty());
    // A refused run must not leave a partial picture. The path is shared by the cases, so a file
    // left by one would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(Out));
  }
}

}  // namespace
}  // namespace iw
