// The appearance controller and the image module: the stored choice, the order of the steps that
// apply it, the density levels of the icons, their dark copies and the observers.
#include "foundation/UIStyleControllers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TestKit.h"
#include "foundation/CairoImageLists.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/IWImages.h"
#include "foundation/TBXVovTheme.h"
#include "platform/Appearance.h"
#include "platform/ImageLists.h"
#include "platform/Registry.h"
#include "platform/Screen.h"

using namespace iw;

namespace {

constexpr const char* Root = "\\Software\\Halvorn Tools\\Ideaweave\\2.0";

// Records what reaches the display, in order, with the steps of the controller.
class TRecordingBackend : public IAppearanceBackend {
 public:
  explicit TRecordingBackend(std::vector<std::string>& Log) : FLog(Log) {}
  void ApplyToolbarStyle(const std::string& Css) override {
    FLog.push_back(Css.empty() ? "toolbar light" : "toolbar dark");
  }
  bool ApplyWindowAppearance(TUIAppearance A, const std::string&) override {
    FLog.push_back(A == TUIAppearance::uaDark ? "windows dark" : "windows light");
    return true;
  }

 private:
  std::vector<std::string>& FLog;
};

}  // namespace

TEST(UIStyleControllers, InitializeStoresAndAppliesInOrder) {
  std::vector<std::string> Log;
  SetAppearanceBackend(std::make_shared<TRecordingBackend>(Log));
  TIWImagesDM Images;
  auto Observer =
      Images.AddImageSizeObserver([&](TIWImagesDM& M) { Log.push_back(M.DarkMode() ? "icons dark" : "icons light"); });
  TRegistryHive Hive;
  TUIStyleController C(Hive);
  C.OnChange = [&](TUIStyleController& S) { Log.push_back(S.DarkMode() ? "change to dark" : "change to light"); };
  Log.clear();

  // First start: the key is made with DarkMode 0, and light is applied.
  C.Initialize(Root);
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKeyReadOnly(std::string(Root) + "\\UIStyle"));
  EXPECT_EQ(Reg.GetDataType("DarkMode"), TRegDataType::rdInteger);
  EXPECT_EQ(Reg.ReadInteger("DarkMode"), 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"change to light", "toolbar light", "windows light"}));

  Log.clear();
  C.SetDarkMode(true);
  EXPECT_EQ(Log, (std::vector<std::string>{"change to dark", "toolbar dark", "icons dark", "windows dark"}));
  EXPECT_EQ(Reg.ReadInteger("DarkMode"), 1);
  EXPECT_EQ(CurrentToolbarTheme(), "Vov");
  EXPECT_EQ(C.GetPanelColor(), 0x4F4737u);
  EXPECT_EQ(C.GetErrorTextColor(), 0x0000D5u);

  Log.clear();
  C.SetDarkMode(true);  // unchanged: nothing at all
  EXPECT_TRUE(Log.empty());
  C.ToggleDarkMode();
  EXPECT_EQ(Log, (std::vector<std::string>{"change to light", "toolbar light", "icons light", "windows light"}));
  EXPECT_EQ(Reg.ReadInteger("DarkMode"), 0);
  EXPECT_EQ(C.GetPanelColor(), clInactiveCaption);
  EXPECT_EQ(C.GetErrorTextColor(), 0x0000FFu);
  EXPECT_EQ(CurrentToolbarTheme(), GetDefaultTBXThemeName());

  // A stored dark choice is applied at start.
  TUIStyleController Second(Hive);
  TUIStyleController::StoreDarkMode(Hive, Root, true);
  Second.Initialize(Root);
  EXPECT_TRUE(Second.DarkMode());
  Second.SetDarkMode(false);
  SetAppearanceBackend(nullptr);
}

TEST(UIStyleControllers, StoredChoiceAndDensity) {
  TRegistryHive Hive;
  EXPECT_EQ(TUIStyleController::ReadStoredDarkMode(Hive, Root), std::nullopt);
  TUIStyleController::StoreDarkMode(Hive, "", true);  // no root: nothing written
  EXPECT_TRUE(Hive.GetKeyNames("").empty());
  TUIStyleController::StoreDarkMode(Hive, Root, true);
  EXPECT_EQ(TUIStyleController::ReadStoredDarkMode(Hive, Root), std::optional<bool>(true));
  {
    TScreenDensityOverride At144(144);
    EXPECT_TRUE(TUIStyleController::DarkModeSupported());
  }
  {
    // 175 %: dark is not offered, and the question reads as answered light.
    TScreenDensityOverride At168(168);
    EXPECT_FALSE(TUIStyleController::DarkModeSupported());
    EXPECT_EQ(TUIStyleController::ReadStoredDarkMode(Hive, Root), std::optional<bool>(false));
    // A stored dark choice is still applied on such a screen.
    TUIStyleController C(Hive);
    C.Initialize(Root);
    EXPECT_TRUE(C.DarkMode());
    C.SetDarkMode(false);
  }
  // Before Initialize there is no root: the change applies but is not stored.
  TRegistryHive Empty;
  TUIStyleController C(Empty);
  C.SetDarkMode(true);
  EXPECT_TRUE(C.DarkMode());
  EXPECT_TRUE(Empty.GetKeyNames("").empty());
  C.SetDarkMode(false);
}

TEST(IWImages, DensityLevels) {
  struct TCase {
    int Ppi;
    int Screen;
  } Cases[] = {{96, 0}, {120, 0}, {134, 0}, {135, 1}, {144, 1}, {168, 1}, {172, 1}, {173, 2}, {192, 2}, {288, 2}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Ppi);
    EXPECT_EQ(ScreenImageLevel(C.Ppi), C.Screen);
  }
  struct TEffective {
    int Screen;
    bool Large;
    int Level, Size;
  } Effective[] = {{0, false, 0, 18}, {0, true, 1, 24},  {1, false, 1, 24},
                   {1, true, 2, 40},  {2, false, 2, 40}, {2, true, 3, 48}};
  for (const TEffective& E : Effective) {
    SCOPED_TRACE(E.Screen * 10 + E.Large);
    EXPECT_EQ(EffectiveImageLevel(E.Screen, E.Large), E.Level);
    EXPECT_EQ(ToolImageSize(E.Level), E.Size);
  }
  EXPECT_EQ(EffectiveImageLevel(3, true), 3);
}

TEST(IWImages, ListsByLevelAndObservers) {
  {
    TScreenDensityOverride At96(96);
    TIWImagesDM Images;
    EXPECT_EQ(IWImagesDM(), &Images);
    int Told = 0;
    auto Observer = Images.AddImageSizeObserver([&](TIWImagesDM&) { ++Told; });
    Images.SetLargeImages(true);
    EXPECT_EQ(Images.GetToolImages().Width(), 24);
    EXPECT_EQ(Images.GetScreenToolImages().Width(), 18);
    EXPECT_EQ(Images.GetPreferencesImages().Width(), 32);  // by the screen only
    EXPECT_EQ(Images.GetTreeFolderImages().Width(), 24);
    EXPECT_EQ(Images.GetToolImages().Count(), ToolImageCount);
    Images.SetLargeImages(true);
    Images.SetDarkMode(false);  // unchanged: nobody is told
    EXPECT_EQ(Told, 1);
    Images.SetDarkMode(true);
    EXPECT_EQ(Told, 2);
    EXPECT_NE(&Images.GetToolImages(), &Images.ToolImages(1));
    EXPECT_EQ(&Images.GetTreeFolderImages(), &Images.TreeFolderImages24());  // never tinted
    Observer.reset();
    Images.SetDarkMode(false);
    EXPECT_EQ(Told, 2);
    EXPECT_EQ(&Images.GetToolImages(), &Images.ToolImages(1));
    EXPECT_EQ(Images.ScaledLayoutImages().Count(), LayoutImageCount + 1);
    EXPECT_EQ(Images.ScaledLayoutImages().Width(), 128);
  }
  EXPECT_EQ(IWImagesDM(), nullptr);
  {
    TScreenDensityOverride At192(192);
    auto Images = std::make_unique<TIWImagesDM>();
    auto Observer = Images->AddImageSizeObserver(nullptr);
    Images->SetLargeImages(true);
    EXPECT_EQ(Images->EffectiveLevel(), 3);
    EXPECT_EQ(Images->GetToolImages().Width(), 48);
    EXPECT_EQ(Images->GetPreferencesImages().Width(), 48);
    EXPECT_EQ(Images->GetTreeFolderImages().Width(), 32);
    EXPECT_EQ(Images->ScaledLayoutImages().Height(), 142);
    Images.reset();
    Observer.reset();  // freed after the module: must not touch it
  }
}

// The pixels of an icon that are at least half covered.
int CoveredPixels(const TRasterImage& Icon) {
  int N = 0;
  for (int Y = 0; Y < Icon.Height(); ++Y)
    for (int X = 0; X < Icon.Width(); ++X) N += (Icon.Pixel(X, Y) >> 24) >= 0x80;
  return N;
}

// The lightest colour among those pixels (luminance 0 to 255).
int LightestCoveredLuminance(const TRasterImage& Icon) {
  int Best = 0;
  for (int Y = 0; Y < Icon.Height(); ++Y)
    for (int X = 0; X < Icon.Width(); ++X) {
      uint8_t A, R, G, B;
      UnpremultiplyArgb(Icon.Pixel(X, Y), A, R, G, B);
      if (A >= 0x80) Best = std::max(Best, (299 * R + 587 * G + 114 * B) / 1000);
    }
  return Best;
}

TEST(IWImages, EveryToolIconIsDrawnInEveryListAndReadsOnTheDarkToolbar) {
  for (int Ppi : {96, 192}) {
    TScreenDensityOverride Density(Ppi);
    TIWImagesDM Images;
    for (bool Large : {false, true}) {
      Images.SetLargeImages(Large);
      for (bool Dark : {false, true}) {
        Images.SetDarkMode(Dark);
        const TImageList& List = Images.GetToolImages();
        ASSERT_EQ(List.Count(), ToolImageCount);
        for (int I = 0; I < ToolImageCount; ++I) {
          SCOPED_TRACE(testing::Message() << "icon " << I << " at " << List.Width() << " px" << (Dark ? ", dark" : ""));
          const TRasterImage& Icon = List.Get(I);
          // At least half a stroke across the icon (the small dashes): a missing picture draws nothing.
          EXPECT_GE(CoveredPixels(Icon), List.RasterWidth() / 2);
          // The dark toolbar is $333333 (luminance 51): icons keeping their colours need a light part.
          if (Dark) EXPECT_GE(LightestCoveredLuminance(Icon), 80);
        }
      }
    }
  }
}

TEST(IWImages, DarkCopiesKeepTheMarkedIcons) {
  TImageList Tool(18, 18);
  for (int I = 0; I < 115; ++I) Tool.Add(TRasterImage(18, 18, 0xFF0000C0));
  TImageList Dark(1, 1);
  TIWImagesDM::MakeTintedImageList(Tool, Dark, DarkImageTint, TIWImagesDM::ToolKeepMask());
  ASSERT_EQ(Dark.Count(), 115);
  EXPECT_EQ(Dark.Get(110).Pixel(3, 3), 0xFF0000C0u);
  EXPECT_EQ(Dark.Get(111).Pixel(3, 3), 0xFFF0F0FFu);  // $FFF0F0 is red $F0, green $F0, blue $FF
  // In place, as the editor window does with its own lists.
  TIWImagesDM::MakeDarkImageList(Tool, Tool, 0xBD7702);
  EXPECT_EQ(Tool.Get(110).Pixel(0, 0), 0xFF0277BDu);
}

TEST(IWImages, SurfacesAndSvgDocumentsIntoLists) {
  // A 96-pixel picture in a 24-pixel list is drawn at a quarter of its size.
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, 96, 96);
  {
    TRasterImage Red(96, 96, 0xFFFF0000);
    for (int Y = 0; Y < 48; ++Y)
      for (int X = 0; X < 48; ++X) Red.SetPixel(X, Y, 0);  // the top-left quarter transparent
    std::memcpy(Surface.GetData(), Red.Data(), 96 * 96 * 4);
    Surface.MarkDirty();
  }
  TImageList List(24, 24);
  AddSurfaceToImageList(Surface, List);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Get(0).Pixel(3, 3), 0u);  // real transparency, no colour key
  EXPECT_EQ(List.Get(0).Pixel(20, 20), 0xFFFF0000u);

  const std::string Svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect x="12" y="0" width="12" height="24" fill="#0000ff"/></svg>)";
  TRasterImage R = RenderSvgToRaster(Svg, 48, 48);
  EXPECT_EQ(R.Pixel(10, 10), 0u);
  EXPECT_EQ(R.Pixel(40, 10), 0xFF0000FFu);
  EXPECT_THROW(RenderSvgToRaster("not svg", 8, 8), ERsvgException);
}
