// Repeated paints of an unchanged map replay its drawing list: the replayed pictures must be the
// pictures a fresh paint makes, byte for byte, and a change of the map or of the paint must never
// show the picture from before.
#include "render/MapDrawingLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "NativeFormatKit.h"
#include "RenderTestKit.h"
#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/MapPictures.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintCaches.h"

namespace iw {
namespace {

constexpr int Width = 480, Height = 360;

struct TPaint {
  TCairoMatrix Matrix;
  TPaintFlags Flags = 0;
  TFloatRect Clip = EmptyFloatRect;
};

// The bytes of the whole map painted on a new white picture.
std::string Paint(const TMindMap& Map, const TPaint& P) {
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, Width, Height);
  {
    TCairoContext Cr(Surface);
    Cr.SetSourceRGB(1, 1, 1);
    Cr.Paint();
  }
  TMindMapPaintSelection Selection(Map);
  Selection.SelectAll();
  TMindMapPainter::PaintMap(Surface, P.Matrix, Selection, P.Flags | pfNoLayoutUpdate, P.Clip);
  return {reinterpret_cast<const char*>(Surface.GetData()), static_cast<size_t>(Surface.GetStride()) * Height};
}

// A paint that neither replays nor records.
std::string FreshPaint(const TMindMap& Map, const TPaint& P) {
  TMapPaintCache::For(Map).ForgetDrawing();
  return Paint(Map, P);
}

// Where two pictures differ first, for the failure message.
std::string FirstDifference(const std::string& A, const std::string& B) {
  const auto [I, J] = std::mismatch(A.begin(), A.end(), B.begin(), B.end());
  if (I == A.end() && J == B.end()) return "none";
  const size_t At = static_cast<size_t>(I - A.begin()) / 4;
  const size_t Stride = A.size() / Height / 4;
  return "pixel " + std::to_string(At % Stride) + "," + std::to_string(At / Stride);
}

// A fresh paint, the paint after it (which records) and the one after that (which replays, when the
// map's drawing could be recorded) all make the same picture. Returns the number of replays.
uint64_t ExpectRepeatsMatch(const TMindMap& Map, const TPaint& P) {
  const std::string Fresh = FreshPaint(Map, P);
  const uint64_t Before = TMapPaintCache::For(Map).GetReplays();
  const std::string Recorded = Paint(Map, P);
  EXPECT_TRUE(Recorded == Fresh) << "recording paint differs at " << FirstDifference(Recorded, Fresh);
  const std::string Replayed = Paint(Map, P);
  EXPECT_TRUE(Replayed == Fresh) << "replay differs at " << FirstDifference(Replayed, Fresh);
  return TMapPaintCache::For(Map).GetReplays() - Before;
}

TCairoMatrix ScaleAt(double Scale, const TFloatRect& Bounds, double Angle = 0) {
  TCairoMatrix M;
  CairoMatrixInitTranslate(M, 7.3, 5.6);
  CairoMatrixRotate(M, Angle);
  CairoMatrixScale(M, Scale, Scale);
  CairoMatrixTranslate(M, -Bounds.Left, -Bounds.Top);
  return M;
}

// Draws a little of everything a paint draws: paths filled and stroked with dashes and caps, a
// picture at an alpha under a moved matrix, a text.
void DrawSampler(TPainterContext& Cr) {
  TImageSurface Picture(CAIRO_FORMAT_ARGB32, 6, 4);
  {
    TCairoContext P(Picture);
    P.SetSourceRGBA(0.9, 0.2, 0.1, 0.8);
    P.Paint();
  }
  Cr.Scale(1.5, 1.5);
  Cr.Rectangle(10.3, 10.7, 40, 20);
  Cr.SetSourceRGB(0.8, 0.8, 0.9);
  Cr.FillPreserve();
  const double Dashes[2] = {3, 2};
  Cr.SetDash(Dashes, 2, 1);
  Cr.SetLineCap(CAIRO_LINE_CAP_ROUND);
  Cr.SetSourceRGBA(0, 0, 0.5, 0.5);
  Cr.Stroke();
  Cr.SetDash(nullptr, 0, 0);
  Cr.MoveTo(5, 50);
  Cr.CurveTo(30, 20, 60, 80, 90, 40);
  Cr.SetLineWidth(2.5);
  Cr.Stroke();
  Cr.Save();
  Cr.Translate(60.25, 8.5);
  Cr.Scale(2, 2);
  Cr.SetSourceSurface(Picture, 0, 0);
  Cr.PaintWithAlpha(0.6);
  Cr.Restore();
  TPangoLayout Layout = Cr.CreateLayout();
  Layout.SetText("Replay");
  Cr.MoveTo(12.4, 40.1);
  Cr.SetSourceRGB(0.1, 0.4, 0.1);
  Cr.ShowLayout(Layout);
  Cr.NewPath();
}

TEST(DrawingLists, AReplayDrawsWhatWasRecordedAndAClipEndsTheRecording) {
  TImageSurface Direct(CAIRO_FORMAT_ARGB32, 160, 120), Replayed(CAIRO_FORMAT_ARGB32, 160, 120);
  TMapDrawingList List;
  {
    TPainterContext Cr(Direct);
    Cr.Record(&List);
    DrawSampler(Cr);
    Cr.Record(nullptr);
  }
  List.Finish(false);
  ASSERT_TRUE(List.IsComplete());
  {
    TPainterContext Cr(Replayed);
    List.Replay(Cr);
  }
  const size_t Bytes = static_cast<size_t>(Direct.GetStride()) * 120;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Direct.GetData()), Bytes),
            std::string(reinterpret_cast<const char*>(Replayed.GetData()), Bytes));

  TMapDrawingList Clipped;
  TPainterContext Cr(Direct);
  Cr.Record(&Clipped);
  Cr.Rectangle(0, 0, 10, 10);
  Cr.Clip();
  DrawSampler(Cr);
  Clipped.Finish(false);
  EXPECT_FALSE(Clipped.IsComplete());
}

TEST(DrawingLists, ReplaysOfEveryFixtureMatchFreshPaints) {
  iwtest::EnsureBuiltInStyles();
  iwtest::TScopedNativeFormat Format;
  int Fixtures = 0;
  for (const auto& E : std::filesystem::directory_iterator(iwtest::FixturePath("maps"))) {
    if (E.path().extension() != ".xml") continue;
    SCOPED_TRACE(E.path().filename().string());
    TMindMap Map;
    Map.LoadFromText(LoadTextFile(E.path().string()), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    if (Map.GetCentralThemeCount() > 0) Map.Selection().SelectElement(Map.GetCentralTheme(0));
    TMindMapPainter::PrepareMap(Map, 0);
    const TFloatRect B = TMindMap::AddMargin30(Map.Bounds(THiddenElements::heSkip));
    const TFloatRect Half{B.Left, B.Top, B.Width / 2, B.Height / 2};
    struct TCase {
      const char* Name;
      TPaint Paint;
    };
    const TCase Cases[] = {
        {"fit", {ScaleAt(std::min(Width / B.Width, Height / B.Height), B)}},
        {"tiny texts", {ScaleAt(0.1, B)}},
        {"turned and enlarged", {ScaleAt(1.7, B, 0.3)}},
        {"culled", {ScaleAt(1, B), pfClipCulling, Half}},
        {"thumbnail with frame", {ScaleAt(0.4, B), pfThumbnail | pfThumbnailFrame, {0, 0, Width, Height}}},
        {"fast presentation", {ScaleAt(1, B), pfFast | pfPresentation}},
    };
    uint64_t Replays = 0;
    for (const TCase& C : Cases) {
      SCOPED_TRACE(C.Name);
      Replays += ExpectRepeatsMatch(Map, C.Paint);
    }
    // Pictures clipped to a shape are the one thing a list does not record.
    if (E.path().filename() != "complete.xml") EXPECT_EQ(Replays, std::size(Cases));
    ++Fixtures;
  }
  EXPECT_GE(Fixtures, 4);
}

class DrawingListChanges : public testing::Test {
 protected:
  DrawingListChanges() {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    TMindMapNode* Root = Map.GetCentralTheme(0);
    A = Map.NewNode(Root, {200, -60});
    A->SetText("Alpha", tfPlain);
    B = Map.NewNode(Root, {200, 0});
    B->SetText("Beta", tfPlain);
    Hidden = Map.NewNode(A, {320, -60});
    Hidden->SetText("Below", tfPlain);
    Hidden->SetHidden(true);
    B->SetIcon("#picture");
    Icon().SetSurface(Square(0x0000FF));
    TMindMapPainter::PrepareMap(Map, 0);
    Bounds = TMindMap::AddMargin30(Map.Bounds(THiddenElements::heSkip));
    View.Matrix = ScaleAt(1, Bounds);
  }

  TCustomIcon& Icon() { return dynamic_cast<TCustomIcon&>(*B->GetIcon()); }
  // A picture of 12 x 12 pixels in one colour ($00BBGGRR).
  static TIconSurface Square(TColor Color) {
    TImageSurface Surface(CAIRO_FORMAT_ARGB32, 12, 12);
    TCairoContext Cr(Surface);
    Cr.SetSourceRGB((Color & 0xFF) / 255.0, ((Color >> 8) & 0xFF) / 255.0, ((Color >> 16) & 0xFF) / 255.0);
    Cr.Paint();
    Surface.Flush();
    return MakeSurfacePicture(Surface);
  }

  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode *A, *B, *Hidden;
  TFloatRect Bounds;
  TPaint View;
};

TEST_F(DrawingListChanges, NoPaintAfterAChangeShowsThePictureFromBefore) {
  struct TChange {
    const char* Name;
    std::function<void()> Apply;
  };
  const TChange Changes[] = {
      {"edit", [&] { A->SetText("Alphabet soup", tfPlain); }},
      {"restyle", [&] { B->SetColor(0x3050C0); }},
      {"another picture of the same size", [&] { Icon().SetSurface(Square(0x00C000)); }},
      {"selection", [&] { Map.Selection().SelectElement(&Hidden->GetParentRelation()); }},
      {"zoom", [&] { View.Matrix = ScaleAt(0.8, Bounds); }},
  };
  ASSERT_EQ(ExpectRepeatsMatch(Map, View), 1u);
  for (const TChange& C : Changes) {
    SCOPED_TRACE(C.Name);
    // The list of the picture before is in place.
    const std::string Before = Paint(Map, View);
    C.Apply();
    TMindMapPainter::PrepareMap(Map, 0);
    const uint64_t Replays = TMapPaintCache::For(Map).GetReplays();
    const std::string After = Paint(Map, View);
    EXPECT_EQ(TMapPaintCache::For(Map).GetReplays(), Replays);
    const std::string Fresh = FreshPaint(Map, View);
    EXPECT_FALSE(Fresh == Before) << "the change shows in the picture";
    EXPECT_TRUE(After == Fresh) << "differs at " << FirstDifference(After, Fresh);
    EXPECT_EQ(ExpectRepeatsMatch(Map, View), 1u);
  }
}

TEST_F(DrawingListChanges, EditorFocusAndExportPaintsDrawDirectly) {
  for (const TPaintFlags Flags : {pfEditing, pfFocus, pfExport}) {
    SCOPED_TRACE(Flags);
    EXPECT_EQ(ExpectRepeatsMatch(Map, {View.Matrix, Flags}), 0u);
  }
}

TEST_F(DrawingListChanges, AChangeWhileAPaintRecordsDropsItsListFromTheCacheOnly) {
  const TDrawingKey Key;
  EXPECT_EQ(TMapPaintCache::For(Map).DrawingFor(Key), nullptr);
  const std::shared_ptr<TMapDrawingList> Recording = TMapPaintCache::For(Map).DrawingFor(Key);
  ASSERT_NE(Recording, nullptr);
  // Say a picture loaded on the way: the paint goes on recording into its list.
  Map.LayoutGenerationChanged();
  TMapPaintCache::For(Map);
  Recording->Finish(false);
  EXPECT_TRUE(Recording->IsComplete());
  EXPECT_EQ(TMapPaintCache::For(Map).DrawingFor(Key), nullptr);
}

}  // namespace
}  // namespace iw
