// The viewer's arithmetic: zoom steps, zoom at a point, fit, rectangles, the origin limits, the
// editor scale factor, view states, key scrolling, and painting without a window with its flags and
// pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EditorTestKit.h"
#include "editor/EditorOptions.h"
#include "editor/SnapEngines.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/MapSlides.h"
#include "platform/MainLoop.h"
#include "platform/ShortCuts.h"
#include "platform/SysUtils.h"
#include "render/MapPaintCaches.h"

namespace iw {
namespace {

using enum TShiftStateItem;

using iwtest::TViewerFixture;

// The table grows by unequal strides that the spot checks pin down: 0.01 up to 0.09, 0.05 from
// 0.10 to 0.35, 0.1 from 0.4 to 2.0 and 0.2 up to 5.0. That makes 9 + 6 + 17 + 15 = 47 entries, so
// a changed stride shifts the indices tested here.
TEST(ZoomSteps, FortySevenStepsWithNeighboursWithinTolerance) {
  const std::vector<double>& S = ZoomSteps();
  ASSERT_EQ(S.size(), 47u);
  EXPECT_DOUBLE_EQ(S.front(), 0.01);
  EXPECT_NEAR(S[8], 0.09, 1e-9);
  EXPECT_NEAR(S[9], 0.10, 1e-9);
  EXPECT_NEAR(S[14], 0.35, 1e-9);
  EXPECT_NEAR(S[15], 0.4, 1e-9);
  EXPECT_NEAR(S[30], 1.9, 1e-9);
  EXPECT_DOUBLE_EQ(S[31], 2.0);
  EXPECT_NEAR(S.back(), 5.0, 1e-9);
  // Each row gives a start zoom with its neighbour above and below. At an end of the table the
  // step stays put, and a zoom outside the table lands on the nearest end in both directions (7.0
  // gives 5.0 twice). 0.3 + 1e-9 must count as 0.3: a strict comparison would return 0.3 as the
  // step below instead of 0.25, and zooming out would seem stuck for one step.
  struct TCase {
    double Zoom, Up, Down;
  } Cases[] = {{1.0, 1.1, 0.9},          {5.0, 5.0, 4.8},  {0.01, 0.02, 0.01}, {0.3, 0.35, 0.25},
               {0.3 + 1e-9, 0.35, 0.25}, {1.95, 2.0, 1.9}, {7.0, 5.0, 5.0},    {0.001, 0.01, 0.01}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Zoom);
    EXPECT_NEAR(NextZoomUp(C.Zoom), C.Up, 1e-9);
    EXPECT_NEAR(NextZoomDown(C.Zoom), C.Down, 1e-9);
  }
}

// Each test gets its own viewer, map and host from the fixture. The expected numbers throughout
// assume a client area of 800 by 600, whose middle is (400, 300). TViewerFixture is a separate
// base so that a test can also create a second viewer as a plain local.
class ViewerCore : public testing::Test, public TViewerFixture {};

// Seven is clamped to 5 and 0.001 to 0.01, which makes two notifications. The last call asks for
// the zoom already in force and must not add a third. SetZoom leaves the scroll origin alone;
// holding a point in place is the job of ZoomAt.
TEST_F(ViewerCore, SetZoomClampsAndReportsOnlyChanges) {
  int Changes = 0;
  Viewer->OnZoomChanged = [&](TMindMapViewer&) { ++Changes; };
  const TPoint Origin = Viewer->ScrollWindow().ScrollOrigin();
  Viewer->SetZoom(7);
  EXPECT_EQ(Viewer->Transform().Zoom(), 5);
  EXPECT_EQ(Viewer->Transform().Scale(), 5);
  Viewer->SetZoom(0.001);
  EXPECT_EQ(Viewer->Transform().Zoom(), 0.01);
  Viewer->SetZoom(0.01);
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(Viewer->ScrollWindow().ScrollOrigin(), Origin);
}

TEST_F(ViewerCore, ZoomAtKeepsTheMapPointUnderThePointer) {
  SpreadMap();
  // The points cover the corners and the middle of the view, and one lies between pixels. The
  // zooms include both table values and one that misses 0.3 by a rounding error.
  const TFloatPoint Points[] = {{0, 0}, {799, 599}, {400, 300}, {13, 587}, {650.5, 20.25}};
  const double Zooms[] = {5, 0.2, 0.35, 1.3, 0.3 + 1e-12, 2.2};
  for (const TFloatPoint& C : Points)
    for (double Z : Zooms) {
      SCOPED_TRACE(testing::Message() << C.X << "," << C.Y << " zoom " << Z);
      Viewer->SetZoom(1);
      // Zoom and origin are set back for every pair, so the error of one ZoomAt cannot add to the
      // next.
      Viewer->ScrollWindow().SetScrollOrigin({-400, -300});
      const TFloatPoint M = Viewer->Transform().ClientToMap(C);
      Viewer->ZoomAt(C, Z);
      const TFloatPoint P = Viewer->Transform().MapToClient(M);
      // The scroll origin is held in whole pixels while the map point is fractional, so the point
      // may end up to a pixel away.
      EXPECT_LE(std::abs(P.X - C.X), 1.0);
      EXPECT_LE(std::abs(P.Y - C.Y), 1.0);
    }
}

TEST_F(ViewerCore, ZoomToFitCentresTheMapOrStopsAtFive) {
  Map().InitNew("", "", TNewMapContent::nmEmpty);
  Viewer->SetZoom(1.5);
  Viewer->ZoomToFit();
  EXPECT_EQ(Viewer->Transform().Zoom(), 1.5) << "a map without topics changes nothing";

  Map().InitNew("x", "", TNewMapContent::nmCentralTheme);
  Map().UpdateLayout();
  Viewer->ZoomToFit();
  const TFloatRect B = Map().Bounds(THiddenElements::heSkip);
  // Fit is the zoom at which the tighter side fills the view exactly. The viewer takes nine tenths
  // of it, at most 5: a map of 200 by 50 gives min(12, 4) = 4 and so zoom 3.6, while one of 100 by
  // 30 gives 8, whose 7.2 is cut to 5. The switch lies at 5 / 0.9, about 5.56.
  const double Fit = std::min(600 / B.Height, 800 / B.Width);
  EXPECT_DOUBLE_EQ(Viewer->Transform().Zoom(), Fit >= 5 / 0.9 ? 5 : std::min(5.0, Fit * 0.9));

  Map().InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Map().GetCentralTheme(0)->SetLayoutMode(TLayoutMode::lmFree);
  // Two topics far apart on opposite sides make the map much larger than the view, so the zoom
  // stays below the cap and both the margin and the centring can be measured.
  Add(Map().GetCentralTheme(0), 2000, 1500);
  Add(Map().GetCentralTheme(0), -2000, -1500);
  Map().UpdateLayout();
  Viewer->ZoomToFit();
  const TFloatRect M = Viewer->Transform().MapRectToClient(Map().Bounds(THiddenElements::heSkip));
  EXPECT_NEAR(M.Left + M.Width / 2, 400, 1);
  EXPECT_NEAR(M.Top + M.Height / 2, 300, 1);
  // Only the tighter side reaches 0.9 of the view; the other one may fill less.
  EXPECT_NEAR(std::max(M.Width / 800, M.Height / 600), 0.9, 1e-6);
}

TEST_F(ViewerCore, ZoomToRectWithoutWidthZoomsAsFarAsAllowed) {
  SpreadMap();
  // The last argument is an upper limit for the zoom. Zero sets no limit of its own, which leaves
  // the general maximum of 5; the 2 in the next call stops the same rectangle at 2.
  Viewer->ZoomToRect({10, 10, 10, 50}, TScrollMotion::smJump, 0);
  EXPECT_EQ(Viewer->Transform().Zoom(), 5);
  Viewer->ZoomToRect({10, 10, 10, 50}, TScrollMotion::smJump, 2);
  EXPECT_DOUBLE_EQ(Viewer->Transform().Zoom(), 2);
  // The zoom is min(800 / 1600, 600 / 300) = 0.5, without the tenth of margin that ZoomToFit
  // keeps. The middle of the rectangle, (800, 150), then has to stand in the middle of the view.
  Viewer->ZoomToRect({0, 0, 1600, 300}, TScrollMotion::smJump, 0);
  EXPECT_DOUBLE_EQ(Viewer->Transform().Zoom(), 0.5);
  const TFloatPoint C = Viewer->Transform().MapToClient({800, 150});
  EXPECT_NEAR(C.X, 400, 1);
  EXPECT_NEAR(C.Y, 300, 1);
}

TEST_F(ViewerCore, OriginKeepsFifteenPercentOfTheViewOnTheMap) {
  Add(Root, 300, 200);
  Map().UpdateLayout();
  const TFloatRect B = Map().Bounds(THiddenElements::heInclude);
  // One target beyond each corner of the map, so that both axes are limited at both ends.
  const TPoint Far[] = {{100000, 100000}, {-100000, -100000}, {100000, -100000}, {-100000, 100000}};
  for (double Z : {0.2, 1.0, 3.0})
    for (TPoint P : Far) {
      SCOPED_TRACE(testing::Message() << "zoom " << Z << " to " << P.X << "," << P.Y);
      Viewer->SetZoom(Z);
      Viewer->ScrollWindow().SetScrollOrigin(P);
      const TFloatRect C = Viewer->Transform().MapRectToClient(B);
      // The overlap of the map with the view along one axis: the smaller right edge minus the
      // larger left edge. It turns negative when the map is wholly outside, which then fails the
      // check below.
      const double ShownW = std::min(C.Left + C.Width, 800.0) - std::max(C.Left, 0.0);
      const double ShownH = std::min(C.Top + C.Height, 600.0) - std::max(C.Top, 0.0);
      // At least 120 of the 800 pixels must show map, and 90 of the 600 in height. A map smaller
      // than that cannot fill the share, so it must show whole: one 80 pixels wide needs 80. The 1
      // taken off allows for rounding.
      EXPECT_GE(ShownW, std::min(C.Width, 0.15 * 800) - 1);
      EXPECT_GE(ShownH, std::min(C.Height, 0.15 * 600) - 1);
    }
}

TEST_F(ViewerCore, EditorScaleFactorIsClampedAndKeepsTheCentre) {
  SpreadMap();
  // The scale factor is shared by all viewers, so a second one with another origin shows that each
  // keeps its own centre.
  TViewerFixture Other;
  Other.SpreadMap();
  Other.Viewer->ScrollWindow().SetScrollOrigin({-100, -50});
  const TFloatPoint Centre = Viewer->Transform().ClientToMap({400, 300});
  const TFloatPoint OtherCentre = Other.Viewer->Transform().ClientToMap({400, 300});
  // Ten is clamped to 4. The factor multiplies into Scale but not into Zoom, so the zoom the user
  // sees stays 1 while the drawing grows fourfold.
  TMindMapViewer::SetEditorScaleFactor(10);
  EXPECT_EQ(TMindMapViewer::EditorScaleFactor(), 4);
  EXPECT_EQ(Viewer->Transform().Scale(), 4);
  EXPECT_EQ(Viewer->Transform().Zoom(), 1);
  for (TMindMapViewer* V : {Viewer.get(), Other.Viewer.get()}) {
    const TFloatPoint C = V->Transform().MapToClient(V == Viewer.get() ? Centre : OtherCentre);
    EXPECT_NEAR(C.X, 400, 1);
    EXPECT_NEAR(C.Y, 300, 1);
  }
  TMindMapViewer::SetEditorScaleFactor(0.1);
  EXPECT_EQ(TMindMapViewer::EditorScaleFactor(), 0.25);
  // The factor is static and outlives the fixture; left at 0.25 it would shift the pixel numbers
  // of the tests that run afterwards.
  TMindMapViewer::SetEditorScaleFactor(1);
}

TEST_F(ViewerCore, ViewStateWithoutPositionChangesOnlyTheZoom) {
  Map().UpdateLayout();
  Viewer->ScrollWindow().SetScrollOrigin({-200, -150});
  // The zoom of a view state is in percent, so 150 means 1.5. The final false says that the two
  // coordinates carry no position, and 5 and 7 must be ignored.
  Viewer->SetViewState({150, 5, 7, false});
  EXPECT_DOUBLE_EQ(Viewer->Transform().Zoom(), 1.5);
  EXPECT_EQ(Viewer->ScrollWindow().ScrollOrigin(), (TPoint{-200, -150}));
  Viewer->SetViewState({100, -300, -250, true});
  // With the flag set the position is applied, and reading the state back yields the same four
  // values.
  EXPECT_EQ(Viewer->GetViewState(), (TViewState{100, -300, -250, true}));
}

TEST_F(ViewerCore, MakeNodeVisibleScrollsByTheLeastWithAMargin) {
  SpreadMap();
  TMindMapNode* N = Add(Root, 1000, 0, "N");
  Map().UpdateLayout();
  const TFloatRect B = N->Bounds();
  // Expected origins can be written in map units because the zoom is 1. In the second case a topic
  // whose right side is at 1040 gives 1040 + 30 - 800 = 270. The axis that already has room must
  // keep its value, which is why one coordinate repeats in each row.
  struct TCase {
    TPoint Origin;
    TPoint Expected;
  } Cases[] = {
      // Already inside with room: nothing moves.
      {{Round(B.Left) - 100, Round(B.Top) - 100}, {Round(B.Left) - 100, Round(B.Top) - 100}},
      // Beyond the right edge: its right side comes 30 units inside.
      {{0, Round(B.Top) - 100}, {Round(B.Right() + 30 - 800), Round(B.Top) - 100}},
      // Above the top: its top comes 30 units inside.
      {{Round(B.Left) - 100, Round(B.Bottom()) + 50}, {Round(B.Left) - 100, Round(B.Top - 30)}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Origin.X << "," << C.Origin.Y);
    Viewer->ScrollWindow().SetScrollOrigin(C.Origin);
    Viewer->MakeNodeVisible(N, TScrollMotion::smJump);
    EXPECT_NEAR(Viewer->ScrollWindow().ScrollOrigin().X, C.Expected.X, 1);
    EXPECT_NEAR(Viewer->ScrollWindow().ScrollOrigin().Y, C.Expected.Y, 1);
  }
  // A view narrower than the topic and its margins centres it.
  Viewer->ScrollWindow().Resize(40, 600);
  // Two margins of 30 alone need 60 of the 40 pixels, so no scroll can satisfy both sides. The
  // topic goes to 20, the middle of the narrowed view.
  Viewer->MakeNodeVisible(N, TScrollMotion::smJump);
  EXPECT_NEAR(Viewer->Transform().MapToClient(N->Position()).X, 20, 1);
}

// The flags are worked out from the viewer's current state, so each step sets one condition, reads
// them, and undoes it where the next expectation needs a plain viewer.
TEST_F(ViewerCore, PaintFlagsFollowTheState) {
  EXPECT_EQ(Viewer->Buffer().PaintFlags(), mpfViewerBase);
  Viewer->SetZoom(0.5);
  EXPECT_EQ(Viewer->Buffer().PaintFlags(), mpfViewerBase | mpfSmallScale);
  Viewer->SetZoom(1);
  Viewer->SetReadOnly(true);
  EXPECT_EQ(Viewer->Buffer().PaintFlags(), mpfViewerBase | mpfReadOnly);
  Viewer->SetSlideMode(true);
  // The viewer is still read-only at this point, yet the expected value is built from the slide
  // flags alone and has mpfScreen taken out.
  EXPECT_EQ(Viewer->Buffer().PaintFlags(), (mpfViewerBase | mpfSlides | mpfFocusDimming) & ~mpfScreen);
  Viewer->SetSlideMode(false);
  Viewer->SetReadOnly(false);
  // The drag is started directly on the mover, without mouse events. It has to be cancelled at the
  // end because the pressed state lasts as long as the drag.
  Viewer->Mover().BeginDrag(Root, Root->Position(), TDragInput::diMouse, {});
  EXPECT_EQ(Viewer->Buffer().PaintFlags(), mpfViewerBase | mpfElementPressed);
  Viewer->CancelInteraction();
}

TEST_F(ViewerCore, FocusedSlideHidesTheRestOnlyWithSlideFocus) {
  TMindMapNode* A = Add(Root, 300, 0, "A");
  TMindMapNode* B = Add(Root, 300, 200, "B");
  TMapSlide Slide(Map());
  std::vector<TMindMapNode*> Shown{A};
  // Only A belongs to the slide, so A and B show the two sides of the focus.
  Slide.Capture(&Shown);
  Viewer->SetFocusedSlide(&Slide);
  EXPECT_FALSE(Viewer->Buffer().PaintFlags() & mpfSlideFocus) << "only in slide mode";
  Viewer->SetSlideMode(true);
  EXPECT_EQ(Viewer->Buffer().PaintFlags(), (mpfViewerBase | mpfSlides | mpfFocusDimming | mpfSlideFocus) & ~mpfScreen);
  // The Focused marks on the topics drive the dimming and are separate from the paint flag:
  // switching slide focus off below clears the flag but leaves the marks as they are.
  EXPECT_TRUE(A->Focused);
  EXPECT_FALSE(B->Focused);
  // The host counts the repaint requests, which shows that the switch alone asks for a new paint.
  const int Before = Host.Invalidations;
  Viewer->SetSlideFocus(false);
  EXPECT_GT(Host.Invalidations, Before);
  EXPECT_EQ(Viewer->Buffer().PaintFlags(), (mpfViewerBase | mpfSlides | mpfFocusDimming) & ~mpfScreen);
  EXPECT_TRUE(A->Focused && !B->Focused) << "the rest is still dimmed";
  Viewer->SetSlideFocus(true);
  Map().DeleteNode(A);
  EXPECT_FALSE(Viewer->Buffer().PaintFlags() & mpfSlideFocus) << "a slide without topics hides nothing";
  // Slide is a local and is destroyed before the fixture's viewer, so the viewer has to let go of
  // its pointer first.
  Viewer->SetFocusedSlide(nullptr);
}

// A viewer whose document another control holds.
class TLockedViewer : public TMindMapViewer {
 public:
  bool Locked = false;
  bool IsWriteLocked() override { return Locked; }
};

TEST_F(ViewerCore, LockedAndStorageOverlayPicturesShowOverTheBackground) {
  TLockedViewer V;
  V.ScrollWindow().Resize(800, 600);
  V.MindMap().InitNew("Root", "", TNewMapContent::nmCentralTheme);
  V.CenterOnMapPoint(V.MindMap().GetCentralTheme(0)->Position(), TScrollMotion::smJump);
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  // Paints into the one shared surface and returns a copy of the pixels, so an earlier result
  // stays valid after the next paint. The top byte of an RGB24 pixel is unused and is masked off,
  // as it could differ between equal pictures.
  auto Paint = [&] {
    TCairoContext C(Surface);
    V.Buffer().Refresh(C);
    Surface.Flush();
    std::vector<uint32_t> Pixels(800 * 600);
    for (int Y = 0; Y < 600; ++Y)
      for (int X = 0; X < 800; ++X)
        Pixels[size_t(Y * 800 + X)] =
            reinterpret_cast<const uint32_t*>(Surface.GetData() + Y * Surface.GetStride())[X] & 0xFFFFFF;
    return Pixels;
  };
  // Pixels that differ from the plain map, inside and outside a box.
  auto Changed = [](const std::vector<uint32_t>& A, const std::vector<uint32_t>& B, TRect Box) {
    // The first count is for pixels inside the box, the second for those outside.
    std::pair<int, int> Count{0, 0};
    for (int Y = 0; Y < 600; ++Y)
      for (int X = 0; X < 800; ++X)
        if (A[size_t(Y * 800 + X)] != B[size_t(Y * 800 + X)]) ++(Box.Contains({X, Y}) ? Count.first : Count.second);
    return Count;
  };
  const std::vector<uint32_t> Plain = Paint();
  V.Locked = true;
  // Locked is a bare field that notifies nobody, so the test has to ask for the repaint itself.
  // SetShowStorageOverlay below marks the buffer dirty on its own.
  V.Invalidate();
  // The small lock at 96 dpi: 64 pixels wide, at a quarter of its width from the corner.
  const auto Lock = Changed(Plain, Paint(), TRect::FromBounds(16, 16, 64, 64));
  EXPECT_GT(Lock.first, 400);
  EXPECT_EQ(Lock.second, 0);
  V.Locked = false;
  V.SetShowStorageOverlay(true);
  EXPECT_TRUE(V.ScrollWindow().BufferDirty());
  // A picture of 128 pixels in the middle starts at (800 - 128) / 2 = 336 and (600 - 128) / 2 =
  // 236. The surface still held the lock before this paint, so a zero outside the box also proves
  // that the lock was painted over.
  const auto Overlay = Changed(Plain, Paint(), TRect::FromBounds(336, 236, 128, 128));
  EXPECT_GT(Overlay.first, 2000) << "centred over the map";
  EXPECT_EQ(Overlay.second, 0);
}

TEST_F(ViewerCore, ARefreshAsksForNoSecondOne) {
  TMindMapNode* A = Add(Root, 300, 0, "A");
  Map().UpdateLayout();
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  TCairoContext C(Surface);
  // True if a refresh leaves the buffer clean and sends the host no new request. Either one would
  // make the paint trigger another paint without end.
  auto RefreshStaysClean = [&] {
    const int Before = Host.Invalidations;
    Viewer->Buffer().Refresh(C);
    return !Viewer->ScrollWindow().BufferDirty() && Host.Invalidations == Before;
  };
  A->SetPosition({320, 40});
  EXPECT_TRUE(Viewer->ScrollWindow().BufferDirty());
  EXPECT_TRUE(RefreshStaysClean()) << "the layout update of the paint is painted by it";
  // During a drag every layout update reworks the connections: a held mouse must not keep the
  // view repainting.
  const TPoint P = ClientOf(A->Position());
  Viewer->MouseDown(TMouseButton::mbLeft, {}, P.X, P.Y);
  // The move has to go far enough to turn the press into a drag; the assertion below stops the
  // test if it does not.
  Viewer->MouseMove(TShiftState{ssLeft}, P.X + 20, P.Y + 20);
  ASSERT_TRUE(Viewer->Mover().Dragging());
  EXPECT_TRUE(RefreshStaysClean());
  // The second refresh begins with a clean buffer and must stay clean too, as when the mouse is
  // held still.
  EXPECT_TRUE(RefreshStaysClean());
  Viewer->CancelInteraction();
}

// The pixels of an RGB24 surface.
std::vector<uint32_t> PixelsOf(TImageSurface& Surface) {
  // Cairo may still hold drawing back, so the surface is flushed before its memory is read.
  Surface.Flush();
  std::vector<uint32_t> Pixels;
  for (int Y = 0; Y < Surface.GetHeight(); ++Y) {
    // Rows are found by the stride, which may be larger than four bytes times the width.
    const auto* Row = reinterpret_cast<const uint32_t*>(Surface.GetData() + Y * Surface.GetStride());
    for (int X = 0; X < Surface.GetWidth(); ++X) Pixels.push_back(Row[X] & 0xFFFFFF);
  }
  return Pixels;
}

// Pixels whose colour differs visibly. Dashed lines cut at the edge of a smaller paint take their
// dashes from the cut and may differ in a few levels of antialiasing.
size_t VisiblyDifferent(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B) {
  // A pixel counts once, however many of its three channels differ. The limit is more than 24
  // levels in a channel: 200 against 176 passes as equal, 200 against 175 does not. B must have at
  // least as many pixels as A.
  size_t Count = 0;
  for (size_t I = 0; I < A.size(); ++I)
    for (int Shift : {0, 8, 16})
      if (std::abs(int(A[I] >> Shift & 0xFF) - int(B[I] >> Shift & 0xFF)) > 24) {
        ++Count;
        break;
      }
  return Count;
}

TEST_F(ViewerCore, DragStepsRepaintOnlyWhatTheyChangeAndLookTheSame) {
  TMindMapNode* A = Add(Root, 300, 0, "A");
  Add(A, 520, -60, "A1");
  Add(A, 520, 60, "A2");
  TMindMapNode* B = Add(Root, 300, 160, "B");
  TMindMapNode* C = Add(Root, -300, 0, "C");
  Add(Root, 0, -250, "D");
  // The cross link, the label, the note and the child topics are all tied to A, so a step that
  // moves A changes the picture well beyond the topic's own box.
  Map().StructureCommands().AddCrossLink(C, A);
  A->GetParentRelation().AddText()->SetText("label", tfPlain);
  TMindMapText* Note = A->AddText();
  Note->SetText("note on A", tfPlain);
  Note->SetRelativePosition({0, 60});
  Map().NewNodeGroup({B});
  Map().UpdateLayout();
  Viewer->CenterOnMapPoint({150, 0}, TScrollMotion::smJump);
  SnapEngineOptions().SetSnapEnabled(true);
  // Partial is carried from step to step and receives only what each refresh repaints; Full is
  // painted whole every time. An area missing from a partial repaint stays stale in the first and
  // shows up as a difference.
  TImageSurface Partial = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  TImageSurface Full = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  TCairoContext PartialC(Partial), FullC(Full);
  // Gives Partial a complete picture to start from and leaves the buffer clean before the first
  // step.
  Viewer->Buffer().Refresh(PartialC);

  // Drags Element through Steps (client offsets), comparing each step's partial repaint with a
  // full one.
  int Partials = 0;
  auto DragThrough = [&](TMindMapElement* Element, std::initializer_list<TPoint> Steps) {
    // Taken once before the press, since the element moves during the drag. The steps are offsets
    // from this start and do not add up.
    const TPoint From = ClientOf(Element->Position());
    Viewer->MouseDown(TMouseButton::mbLeft, {}, From.X, From.Y);
    ASSERT_EQ(Viewer->Mover().Element(), Element);
    for (const TPoint& D : Steps) {
      SCOPED_TRACE(std::to_string(D.X) + "," + std::to_string(D.Y));
      Viewer->MouseMove(TShiftState{ssLeft}, From.X + D.X, From.Y + D.Y);
      ASSERT_TRUE(Viewer->ScrollWindow().BufferDirty());
      // Has to be asked before the refresh, which cleans the buffer and with it the record of what
      // is to be repainted.
      Partials += Viewer->Buffer().RepaintsPart();
      Viewer->Buffer().Refresh(PartialC);
      // Forces a whole paint for the reference picture. It follows the partial refresh, because
      // before it there would be no partial repaint left to test.
      Viewer->Invalidate();
      Viewer->Buffer().Refresh(FullC);
      EXPECT_EQ(VisiblyDifferent(PixelsOf(Partial), PixelsOf(Full)), 0u);
    }
    Viewer->CancelInteraction();
    EXPECT_TRUE(Viewer->ScrollWindow().BufferDirty());
    EXPECT_FALSE(Viewer->Buffer().RepaintsPart()) << "the end of a drag repaints all";
    // Brings Partial up to date after the cancel, so that the next drag again starts from a
    // complete picture.
    Viewer->Buffer().Refresh(PartialC);
  };
  // Over B (its drop halo), along D's centre (a snap guide), then away.
  DragThrough(A, {{6, 6}, {2, 80}, {1, 150}, {-40, 120}, {-298, -100}, {-301, -40}, {60, -30}});
  // Seven steps less the first, which repaints everything, make six. The four steps of the next
  // drag add three, hence nine.
  EXPECT_EQ(Partials, 6) << "every step after the first";
  // The free text (made anew when the cancel restored the map) over its own and another topic.
  ASSERT_EQ(Find("A")->GetElementCount(), 1);
  DragThrough(Find("A")->GetElement(0), {{5, 5}, {0, 80}, {-60, 40}, {30, -200}});
  EXPECT_EQ(Partials, 9);
  // The snap options are shared by the whole program, so they are set back for the tests that
  // follow.
  SnapEngineOptions().SetSnapEnabled(false);
}

// The step an undo goes back to is read, laid out and boxed for a paint while the program is idle:
// the undo swaps that document in, and its repaint makes no branch box and shows what a layout and
// a paint made afresh show.
TEST_F(ViewerCore, AnUndoReadAheadWhileIdleIsPaintedAtOnceAsAFreshPaintShowsIt) {
  // Three levels of four children each give 4 + 16 + 64 = 84 topics, 85 with the root. The child
  // added later makes the 86 expected after the redo. The running number keeps every text unique,
  // which Places needs for its keys.
  std::vector<TMindMapNode*> Level{Root};
  int Number = 0;
  for (int D = 0; D < 3; ++D) {
    std::vector<TMindMapNode*> Next;
    for (TMindMapNode* Parent : Level)
      for (int I = 0; I < 4; ++I) Next.push_back(Add(Parent, 0, 0, "Topic " + std::to_string(++Number)));
    Level = std::move(Next);
  }
  const TLayoutOptions Horizontal(TLayoutMode::lmStrictHorizontal);
  Root->SetLayout(TLayoutMode::lmStrictHorizontal, &Horizontal);
  Map().UpdateLayout();
  // Starts the history at the finished map, so that a single undo takes back just the child added
  // below.
  Map().ResetHistory("");
  TMindMapNode* Inner = Root->GetChild(1)->GetChild(2);
  Viewer->CenterOnMapPoint(Inner->Position(), TScrollMotion::smJump);
  // Where each topic stands, by its text: a document read anew lists its topics in another order.
  auto Places = [this] {
    std::map<std::string, std::pair<double, double>> Result;
    for (int I = 0; I < Map().GetNodeCount(); ++I) {
      const TFloatPoint P = Map().GetNode(I)->Position();
      Result[Map().GetNode(I)->GetText()] = {P.X, P.Y};
    }
    return Result;
  };
  TImageSurface Undone = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  TImageSurface Fresh = TImageSurface::Create(CAIRO_FORMAT_RGB24, 800, 600);
  TCairoContext UndoneC(Undone), FreshC(Fresh);
  Viewer->Buffer().Refresh(UndoneC);
  const auto Before = Places();
  // Runs the work queued for idle time. The same call after the edit is what lets the earlier step
  // be prepared before the undo asks for it.
  ProcessPendingCalls();
  Map().Selection().SelectElement(Inner);
  Map().StructureCommands().AddChild();
  Viewer->Buffer().Refresh(UndoneC);
  ProcessPendingCalls();

  TMapPaintCache& Cache = TMapPaintCache::For(Map());
  // The count is copied before the undo. Afterwards the cache is fetched again from the map, since
  // the undo swaps the document. An equal count means that the repaint found its branch boxes
  // ready.
  const uint64_t Made = Cache.BoxCounts().Made;
  Map().Undo();
  Viewer->Buffer().Refresh(UndoneC);
  EXPECT_EQ(TMapPaintCache::For(Map()).BoxCounts().Made, Made);
  EXPECT_EQ(Places(), Before);
  // The positions that came with the undo must match a layout computed from nothing, or the
  // prepared document would have been laid out differently.
  Map().InvalidateWholeLayout();
  Map().UpdateLayout();
  EXPECT_EQ(Places(), Before);
  // Without this the comparison paint could reuse the prepared boxes and repeat any error in them.
  TMapPaintCache::For(Map()).ForgetBranchBoxes();
  Viewer->Invalidate();
  Viewer->Buffer().Refresh(FreshC);
  EXPECT_EQ(VisiblyDifferent(PixelsOf(Undone), PixelsOf(Fresh)), 0u);
  // Guards the comparison above: two blank pictures would also be equal, so the map must show on
  // more than 1000 pixels.
  EXPECT_GT(VisiblyDifferent(PixelsOf(Undone), std::vector<uint32_t>(800 * 600, 0xFFFFFF)), 1000u);
  // The document the undo took out comes back with a redo, and goes again.
  Map().Redo();
  EXPECT_EQ(Map().GetNodeCount(), 86);
  ProcessPendingCalls();
  Map().Undo();
  EXPECT_EQ(Places(), Before);
}

// Accepts any origin unchanged, so the key steps can be tested without limits, and counts how
// often it is asked.
class CountingWindow : public TInfiniteScrollWindow {
 public:
  int Validations = 0;

 protected:
  TPoint ValidateOrigin(TPoint P) override {
    ++Validations;
    return P;
  }
};

TEST(InfiniteScrollWindow, KeysScrollByTheirSteps) {
  CountingWindow W;
  // Step sizes below 1 are raised to 1; a zero or negative step would make the keys dead or
  // reverse them.
  W.SetSmallChange(0);
  W.SetLargeChange(-5);
  EXPECT_EQ(W.SmallChange(), 1);
  EXPECT_EQ(W.LargeChange(), 1);
  W.SetSmallChange(10);
  W.SetLargeChange(100);
  // Every row starts at (0, 500). Arrows move by 10, or by 100 with Ctrl, and Home and End move
  // sideways by 100. Page up with Ctrl ends at y 0, but page down with Ctrl only moves on by the
  // large step, to 600.
  struct TCase {
    uint8_t Key;
    TShiftState Shift;
    TPoint Expected;
  } Cases[] = {{vkLeft, {}, {-10, 500}},    {vkRight, {}, {10, 500}},        {vkUp, {}, {0, 490}},
               {vkDown, {}, {0, 510}},      {vkLeft, {ssCtrl}, {-100, 500}}, {vkDown, {ssCtrl}, {0, 600}},
               {vkHome, {}, {-100, 500}},   {vkEnd, {ssCtrl}, {100, 500}},   {vkPrior, {}, {0, 400}},
               {vkPrior, {ssCtrl}, {0, 0}}, {vkNext, {ssCtrl}, {0, 600}}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Key));
    W.SetScrollOrigin({0, 500});
    EXPECT_TRUE(W.ScrollKeyDown(C.Key, C.Shift));
    EXPECT_EQ(W.ScrollOrigin(), C.Expected);
  }
  W.SetScrollOrigin({3, 4});
  const int Before = W.Validations;
  W.SetScrollOrigin({3, 4});
  EXPECT_EQ(W.Validations, Before) << "the same origin is neither validated nor repainted";
  W.KeyboardScrolling = false;
  EXPECT_FALSE(W.ScrollKeyDown(vkDown, {}));
  W.Resize(50, 60);
  // Holds for two reasons: the refused key moved nothing, and a resize leaves the origin as it
  // was.
  EXPECT_EQ(W.ScrollOrigin(), (TPoint{3, 4}));
}

TEST_F(ViewerCore, PaintsTheMapOrTheNoMapMessage) {
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_ARGB32, 800, 600);
  TCairoContext C(Surface);
  Map().Close();
  Viewer->Buffer().Refresh(C);
  // A viewer without a map must clean its buffer as well, or it would keep asking to be painted.
  EXPECT_FALSE(Viewer->ScrollWindow().BufferDirty());
  Surface.Flush();
  // Reads the surface at the time of the call, so each refresh needs its flush first. Alpha is
  // masked off to compare the colour alone.
  auto Pixel = [&](int X, int Y) {
    return reinterpret_cast<const uint32_t*>(Surface.GetData() + Y * Surface.GetStride())[X] & 0xFFFFFF;
  };
  EXPECT_EQ(Pixel(400, 500), 0x808080u) << "no map shows grey";
  Map().InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Viewer->CenterOnMapPoint(Map().GetCentralTheme(0)->Position(), TScrollMotion::smJump);
  Viewer->Buffer().Refresh(C);
  Surface.Flush();
  EXPECT_EQ(Pixel(5, 500), 0xFFFFFFu) << "a map shows its background";
  EXPECT_EQ(C.Status(), CAIRO_STATUS_SUCCESS);
}

TEST(EditorOptions, DictionaryRoundTripAndNotifications) {
  TEditorOptions O;
  int Changes = 0;
  O.OnChange = [&](TEditorOptions&) { ++Changes; };
  O.LoadFromDictionary(TDictionary());
  EXPECT_EQ(Changes, 1) << "a load always ends with one notification";
  EXPECT_EQ(O.NewMindMapLayout().Mode, TLayoutMode::lmStrictHorizontal);
  EXPECT_FALSE(O.CtrlScrollWheelZoom());

  // Setting the value already held sends no notification. The pair inside BeginUpdate and
  // EndUpdate counts as one.
  O.SetCtrlScrollWheelZoom(false);
  EXPECT_EQ(Changes, 1);
  O.BeginUpdate();
  O.SetCtrlScrollWheelZoom(true);
  O.SetRevertScrollWheelZoom(true);
  O.EndUpdate();
  EXPECT_EQ(Changes, 2);

  TDictionary D;
  D.Add("NewMindMapLayout", "list");
  D.Add("NewMindMapLayoutDirection2", "sideways");
  D.Add("NewMindMapLayoutFlow", "rtl");
  D.Add("ShowEditorHint", "maybe");
  D.Add("AutoSave", "False");
  D.Add("ImageClipping", "circle");
  // Starts from values that differ from the dictionary in mode, direction and flow, so a part the
  // load fails to set would show. The unknown direction "sideways" must give the default of the
  // list mode, not keep the equal angles of the radial one.
  O.SetNewMindMapLayout(TLayoutOptions(TLayoutMode::lmRadial, TLayoutDirection::ldEqualAngles, TLayoutFlow::lfLtr));
  O.LoadFromDictionary(D);
  EXPECT_EQ(O.NewMindMapLayout().Mode, TLayoutMode::lmList);
  EXPECT_EQ(O.NewMindMapLayout().Direction, DefaultLayoutDirection(TLayoutMode::lmList));
  EXPECT_EQ(O.NewMindMapLayout().Flow, TLayoutFlow::lfRtl);
  EXPECT_TRUE(O.ShowEditorHint()) << "a value that is no Boolean keeps the current one";
  EXPECT_FALSE(O.AutoSave);
  EXPECT_EQ(O.ImageClipping(), TImageClipShape::icsCircle);

  TDictionary Saved;
  O.SaveToDictionary(Saved);
  // The order of the entries, the True and False spelling and the CRLF endings are all part of the
  // saved form. Values that are not fixed by this test are taken from the object instead of being
  // written out.
  EXPECT_EQ(Saved.GetText(),
            "NewMindMapLayout=list\r\nNewMindMapLayoutDirection2=" +
                std::string(Saved.GetValue("NewMindMapLayoutDirection2")) +
                "\r\nNewMindMapLayoutFlow=rtl\r\nTopicsHaveHideTool=False\r\nTopicsHaveResizeTool=False\r\n"
                "RevertScrollWheelZoom=True\r\nCtrlScrollWheelZoom=True\r\nShowHints=" +
                (TEditorOptions::ShowHints() ? "True" : "False") +
                "\r\nShowLinefeedHint=True\r\nShowRichTextWarning=True\r\nInputComposition=" +
                (O.InputComposition ? "True" : "False") +
                "\r\nShowEditorHint=True\r\nUseDefaultWrap=True\r\nCenterConnectedCTs=" +
                (O.CenterConnectedCTs() ? "True" : "False") +
                "\r\nAutoTextAlignment=True\r\nAutoSave=False\r\nSingleWindowApp=False\r\nImageClipping=circle\r\n");
  TEditorOptions Copy;
  Copy.LoadFromDictionary(Saved);
  EXPECT_TRUE(SameLayoutOptions(&Copy.NewMindMapLayout(), &O.NewMindMapLayout()));
  EXPECT_TRUE(Copy.RevertScrollWheelZoom());
  O.SetCtrlScrollWheelZoom(false);
  O.SetRevertScrollWheelZoom(false);
}

TEST(EditorOptions, InputCompositionByLanguage) {
  // The language code must match as a whole, with region, encoding and modifier ignored. "jav_ID"
  // below begins with "ja" but is another language, so comparing the first two letters would be
  // wrong.
  for (const char* Lang : {"zh_CN.UTF-8", "ja_JP", "ko", "th_TH.UTF-8@x"})
    EXPECT_TRUE(LanguageUsesInputComposition(Lang));
  for (const char* Lang : {"de_DE.UTF-8", "C", "", "jav_ID"}) EXPECT_FALSE(LanguageUsesInputComposition(Lang));
}

}  // namespace
}  // namespace iw
