// The zoom overview: panning by drag, zooming to a dragged band, centring on a double click, and
// doing nothing over an empty map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "editor/ZoomOverview.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"

namespace iw {
namespace {

// Feeds mouse events to a TZoomOverView and compares what it asks of its services with map
// coordinates worked out by hand. TRecordingServices answers with a fixed Info and turns each
// request into a string in Calls, so arguments and order are checked together. Info does not
// follow the scrolling that is asked for, so a test that needs another map changes Info itself.
// The last test puts TViewerOverviewServices on a viewer and checks the scroll position it reads
// and sets.
class TRecordingServices : public IZoomOverviewServices {
 public:
  TOverviewInfo Info{{0, 0, 1000, 500}, {100, 100, 300, 200}, true};
  std::vector<std::string> Calls;
  TOverviewInfo GetOverviewInfo() override { return Info; }
  void PaintOverview(TCairoContext&) override { Calls.push_back("paint"); }
  void ScrollByMapDelta(int DX, int DY) override { Calls.push_back("scroll " + Pair(DX, DY)); }
  void CenterOnMapPoint(int X, int Y) override { Calls.push_back("centre " + Pair(X, Y)); }
  void ZoomToMapRect(const TRect& R) override {
    Calls.push_back("zoom " + Pair(R.Left, R.Top) + " " + Pair(R.Right, R.Bottom));
  }
  static std::string Pair(int A, int B) { return std::to_string(A) + "," + std::to_string(B); }
};

// 208 x 108 pixels: a drawing area of 200 x 100 at a scale of 0.2 pixels per map unit.
class Overview : public testing::Test {
 protected:
  Overview() {
    O.Services = &S;
    O.Resize(208, 108);
  }
  TRecordingServices S;
  TZoomOverView O;
};

TEST_F(Overview, LeftDragPansContinuously) {
  O.MouseDown(true, {50, 50});
  O.MouseUp({50, 50});
  EXPECT_TRUE(S.Calls.empty()) << "a click without movement pans by nothing";
  O.MouseDown(true, {50, 50});
  O.MouseMove({52, 50});
  O.MouseMove({60, 45});
  O.MouseUp({61, 45});
  // Each step is measured from the previous point, not from the press, and divided by 0.2: 2
  // pixels give 10, then 8 and -5 give 40 and -25. The release pans too, by its last pixel.
  EXPECT_EQ(S.Calls, (std::vector<std::string>{"scroll 10,0", "scroll 40,-25", "scroll 5,0"}));
}

TEST_F(Overview, RightDragZoomsToTheBand) {
  O.MouseDown(false, {20, 10});
  O.MouseMove({22, 12});
  EXPECT_FALSE(O.BandShown()) << "under 4 pixels no band shows";
  // The release lies 40 pixels from the press, but no move went far enough to show the band, so
  // this still counts as a click.
  O.MouseUp({60, 50});
  EXPECT_TRUE(S.Calls.empty()) << "a right click names no part of the map: the zoom stays";
  O.MouseDown(false, {20, 10});
  O.MouseMove({40, 30});
  O.MouseMove({22, 12});
  EXPECT_TRUE(O.BandShown());
  O.MouseUp({22, 12});
  EXPECT_TRUE(S.Calls.empty()) << "a band pulled back under 4 pixels is ignored too";
  O.MouseDown(false, {60, 50});
  O.MouseMove({300, 4});
  EXPECT_TRUE(O.BandShown());
  EXPECT_EQ(O.CurrentPoint(), (TPoint{205, 4})) << "the band stays inside the drawing area";
  O.MouseUp({300, 4});
  // Less the 4 pixel border and divided by 0.2, X runs from (60 - 4) / 0.2 = 280 to (205 - 4) /
  // 0.2 = 1005, and Y from 0 to (50 - 4) / 0.2 = 230. The drag went up and to the right, so the
  // corners are put in order first.
  EXPECT_EQ(S.Calls.back(), "zoom 280,0 1005,230");
}

TEST_F(Overview, DoubleClickCentresAndItsReleaseDoesNothing) {
  O.MouseDown(true, {104, 54});
  O.MouseUp({104, 54});
  O.DoubleClick({104, 54});
  // Were a drag still active, this release would pan by 80,30.
  O.MouseUp({120, 60});
  EXPECT_EQ(S.Calls, (std::vector<std::string>{"centre 500,250"}));
}

TEST_F(Overview, EmptyMapPaintsOnlyTheGround) {
  // Left equals Right: a map without width gives no scale to convert pixels with, so neither
  // painting nor the mouse may reach the services.
  S.Info.MapRect = {10, 10, 10, 500};
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_ARGB32, 208, 108);
  TCairoContext C(Surface);
  O.Paint(C);
  O.MouseDown(true, {10, 10});
  O.MouseMove({50, 50});
  O.MouseUp({50, 50});
  O.DoubleClick({50, 50});
  EXPECT_TRUE(S.Calls.empty());
  S.Info.MapRect = {0, 0, 1000, 500};
  O.Paint(C);
  EXPECT_EQ(S.Calls, (std::vector<std::string>{"paint"}));
  // Without services the mouse events must return without using the pointer.
  O.Services = nullptr;
  O.MouseDown(false, {10, 10});
  O.MouseUp({60, 60});
}

class ViewerOverview : public testing::Test, public iwtest::TViewerFixture {};

TEST_F(ViewerOverview, ServicesFollowTheViewer) {
  SpreadMap();
  TViewerOverviewServices Services(*Viewer);
  Viewer->ScrollWindow().SetScrollOrigin({-400, -300});
  const TOverviewInfo Info = Services.GetOverviewInfo();
  EXPECT_EQ(Info.ShownRect, (TRect{-400, -300, 400, 300}));
  EXPECT_LT(Info.MapRect.Left, -5000 - 99);
  Services.ScrollByMapDelta(30, -20);
  // The delta is added to the origin: -400 + 30 and -300 - 20.
  EXPECT_EQ(Viewer->ScrollWindow().ScrollOrigin(), (TPoint{-370, -320}));
  Services.CenterOnMapPoint(1000, 500);
  // The shown area is 800 x 600, so its centre is 400,300; one pixel is allowed for rounding.
  const TFloatPoint C = Viewer->Transform().MapToClient({1000, 500});
  EXPECT_NEAR(C.X, 400, 1);
  EXPECT_NEAR(C.Y, 300, 1);
}

}  // namespace
}  // namespace iw
