// The map painter, checked by probing the pixels of painted maps: expected colours and sizes come
// from the drawing rules and the style sheets, not from earlier pictures.
#include "render/IwMindMapPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestKit.h"
#include "foundation/MapHulls.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/NodeDecorations.h"
#include "model/layout/NestedNodeLayouters.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "model/styles/TextPieces.h"

namespace iw {
namespace {

using iwtest::NearColor;
using iwtest::SetTopicLook;
using iwtest::TMapPicture;

// The built-in sheets once, then the test sheet as default for the maps made here.
struct TPainterStyles {
  TPainterStyles() {
    iwtest::EnsureBuiltInStyles();
    iwtest::EnsureTestStyles();
  }
};

class Painter : public testing::Test {
 protected:
  // A topic of the given look with exactly the bounds R and no text, so that nothing is drawn over
  // its fill. Changes that make the topic measure itself again need Place afterwards.
  TMindMapNode* Topic(TMindMapNode* Parent, const TFloatRect& R, TColor Fill = 0xC0C0C0, TColor Stroke = 0,
                      TNodeBorderStyle Shape = sbsRectangle, double Width = 1) {
    TMindMapNode* N =
        Parent ? Map.NewNode(Parent, {R.Left + R.Width / 2, R.Top + R.Height / 2}) : Map.CreateCentralTheme("");
    N->SetText("", tfPlain);
    N->SetStyleData(&Data);
    SetTopicLook(*N, Shape, Width, Fill, Stroke);
    // A tiny font of its own, so that the sheet's fonts make no topic larger than R.
    N->GetStyle().SetFontSize(1);
    N->GetStyle().SetAssigned(TNodeStyleAttr::nsaFont, true);
    Place(N, R);
    return N;
  }
  // Moving a topic makes it measure itself again: the size comes last.
  static void Place(TMindMapNode* N, const TFloatRect& R) {
    N->SetPosition({R.Left + R.Width / 2, R.Top + R.Height / 2});
    N->Validate();
    N->SetSize({R.Width, R.Height});
    ASSERT_EQ(N->Bounds(), R);
  }
  void SetBackground(TColor Color) {
    Map.GetMapStyle().SetAssigned(TMapStyleAttr::msaBackgroundColor, true);
    Map.GetMapStyle().SetBackgroundColor(Color);
  }
  // Counts the device pixels from X0 to X1 (map units) along y = Y that are nearer Color than
  // Other.
  static int CountNearer(const TMapPicture& P, double X0, double X1, double Y, double Scale, TColor Color,
                         TColor Other) {
    auto Dist = [](TColor A, TColor B) {
      int D = 0;
      for (int S = 0; S <= 16; S += 8) D += std::abs(int((A >> S) & 0xFF) - int((B >> S) & 0xFF));
      return D;
    };
    int Count = 0;
    for (double X = X0 + 0.5 / Scale; X < X1; X += 1 / Scale) {
      const TColor C = P.At(X, Y);
      if (Dist(C, Color) < Dist(C, Other)) ++Count;
    }
    return Count;
  }

  TPainterStyles Styles;
  iwtest::TFixedMeasureData Data{1, 1, 1};
  TMindMap Map;
};

// ---- Topics

TEST_F(Painter, TopicFillAtCentreAndBorderWidthAtScale) {
  struct TCase {
    double Width, Scale;
  };
  for (const TCase C : {TCase{1, 1}, {3, 1}, {5, 1}, {3, 2}, {2, 4}}) {
    SCOPED_TRACE(testing::Message() << "width " << C.Width << " scale " << C.Scale);
    TMindMap M;
    TMindMapNode* A = M.CreateCentralTheme("");
    A->SetText("", tfPlain);
    A->SetStyleData(&Data);
    A->Validate();
    A->SetPosition({60, 40});
    A->SetSize({80, 40});
    SetTopicLook(*A, sbsRectangle, C.Width, 0x3060C0, 0x102040);
    TMapPicture P({0, 0, 120, 80}, C.Scale);
    P.Paint(M, 0);
    EXPECT_TRUE(NearColor(P.At(60, 40), 0x3060C0, 0));
    // The shape lies 5 - w/2 inside the bounds and its border is w wide, centred on the shape.
    EXPECT_NEAR(CountNearer(P, 20, 40, 40, C.Scale, 0x102040, 0x3060C0), C.Width * C.Scale, 1);
    EXPECT_TRUE(NearColor(P.At(20 + 5 - C.Width - 0.6, 40), clWhite, 0));
  }
}

TEST_F(Painter, TopicWithoutFillTakesTheBackgroundOrTheGroupBorderFill) {
  SetBackground(0x203040);
  Topic(nullptr, {20, 20, 60, 30}, clNone, 0, sbsRoundRect);
  TMindMapNode* B = Topic(Map.GetCentralTheme(0), {120, 20, 60, 30}, clNone, 0, sbsRoundRect);
  TNodeGroup* G = Map.NewNodeGroup({B});
  G->GetStyle().SetFillColor(0x11AA55);
  G->GetStyle().SetBorderWidth(0);
  G->UpdateBounds();
  TMapPicture P({0, 0, 200, 70}, 1);
  P.Paint(Map, 0);
  EXPECT_TRUE(NearColor(P.At(50, 35), 0x203040, 0));
  EXPECT_TRUE(NearColor(P.At(150, 35), 0x11AA55, 0));
}

TEST_F(Painter, BackgroundOfEveryBuiltInStyleSheetFillsATopicWithoutFill) {
  // The light forms of the built-in sheets and their schemes' backgrounds ($00BBGGRR).
  const std::vector<std::pair<std::string, TColor>> Cases{{"system.bright-palette", 0xFFFFFF},
                                                          {"system.soft-palette", 0xFFFFFF},
                                                          {"system.natural-material-colors", 0xFFFFFF},
                                                          {"system.blue-steel", 0xFFFFFF},
                                                          {"system.aqua-levels", 0xFFFFFF},
                                                          {"system.spring-levels", 0xFFFFFF},
                                                          {"system.compact-gray-scale", 0xFFFFFF},
                                                          {"system.gray-scale", 0xFFFFFF},
                                                          {"system.natural-gray-scale", 0xFFFFFF},
                                                          {"system.pastel-palette", 0xE4F7FF},
                                                          {"system.gold-palette", 0xCBF9FE},
                                                          {"system.colored-circles", 0xFFFFFF},
                                                          {"system.basic-chart", 0xFFFFFF},
                                                          {"system.natural-material-colors.dark", 0x181818},
                                                          {"system.colors-on-black-palette", 0x181818},
                                                          {"system.black-and-white", 0xFFFFFF},
                                                          {"system.soft-palette-left-right", 0xFFFFFF}};
  for (const auto& [Key, Background] : Cases) {
    SCOPED_TRACE(Key);
    TMindMap M;
    TStyleSheet* Sheet = StyleManager().FindStyleSheet(Key);
    ASSERT_NE(Sheet, nullptr);
    ASSERT_EQ(Sheet->GetKey(), Key);
    M.ApplyStyleSheet(Sheet);
    TMindMapNode* A = M.CreateCentralTheme("");
    A->SetStyleData(&Data);
    A->Validate();
    A->SetPosition({50, 30});
    A->SetSize({60, 30});
    SetTopicLook(*A, sbsRectangle, 1, clNone, 0x808080);
    TMapPicture P({0, 0, 100, 60}, 1, 0x00FF00);
    P.Paint(M, 0);
    EXPECT_TRUE(NearColor(P.At(50, 30), Background, 0));
  }
}

TEST_F(Painter, SelectedTopicsOfAMultipleSelectionGetThickerBordersInTheEditor) {
  TMindMapNode* A = Topic(nullptr, {20, 20, 80, 40});
  TMindMapNode* B = Topic(A, {140, 20, 80, 40});
  Map.Selection().SelectElement(A);
  Map.Selection().ToggleSelected(B, TSelectionRole::srAdded);
  ASSERT_TRUE(Map.Selection().HasMultiSelection());
  TMapPicture Editor({0, 0, 240, 80}, 1), Export({0, 0, 240, 80}, 1);
  Editor.Paint(Map, pfEditing);
  Export.Paint(Map, 0);
  // Width 1 + 3: the shape lies 5 - 2 inside the bounds, the border reaches 4 units in.
  EXPECT_EQ(CountNearer(Editor, 20, 28, 40, 1, 0, 0xC0C0C0), 4);
  EXPECT_EQ(CountNearer(Export, 20, 28, 40, 1, 0, 0xC0C0C0), 1);
}

TEST_F(Painter, HiddenSelectedTopicUnderFreeLayoutIsADashedSilverOutline) {
  TMindMapNode* A = Topic(nullptr, {20, 20, 80, 40}, 0x3060C0, 0, sbsRectangle, 1);
  A->SetVisible(false);
  Map.Selection().SelectElement(A);
  A->Selected = true;
  Place(A, {20, 20, 80, 40});
  TMapPicture P({0, 0, 120, 80}, 1);
  P.Paint(Map, pfEditing);
  EXPECT_TRUE(NearColor(P.At(60, 40), clWhite, 0));
  int Silver = 0;
  for (double X = 25; X < 95; X += 1) Silver += NearColor(P.At(X, 24.5), 0xC0C0C0, 40);
  EXPECT_GT(Silver, 20);
  EXPECT_LT(Silver, 60);
}

TEST_F(Painter, ClipCullingSkipsTopicsOutsideTheClipRectangle) {
  Topic(nullptr, {20, 20, 40, 24}, 0x3060C0, 0, sbsRectangle, 1);
  struct TCase {
    const char* Name;
    TPaintFlags Flags;
    TFloatRect Clip;
    bool Painted;
  };
  for (const TCase& C :
       {TCase{"culled", pfClipCulling, {100, 100, 50, 50}, false},
        TCase{"clip meets", pfClipCulling, {50, 30, 50, 50}, true},
        TCase{"all-zero clip", pfClipCulling, EmptyFloatRect, true}, TCase{"culling off", 0, {100, 100, 50, 50}, true},
        TCase{"thumbnail keeps only the size", pfClipCulling | pfThumbnail, {100, 100, 50, 50}, true}}) {
    SCOPED_TRACE(C.Name);
    TMapPicture P({0, 0, 80, 60}, 1);
    P.Paint(Map, C.Flags, C.Clip);
    EXPECT_EQ(NearColor(P.At(40, 30), 0x3060C0, 0), C.Painted);
  }
}

TEST_F(Painter, CullingSkipsOnlyBranchesWhollyOutsideTheClipAndFollowsMoves) {
  // A branch far from the clip rectangle whose relation from the root runs through it.
  TMindMapNode* Root = Topic(nullptr, {0, 0, 40, 24}, 0x3060C0);
  TMindMapNode* Far = Topic(Root, {400, 400, 40, 24}, 0x30C060);
  Topic(Far, {500, 400, 40, 24}, 0xC03060);
  const TFloatRect Clip{180, 150, 60, 60};
  TMapPicture Culled({0, 0, 560, 440}, 1), Whole({0, 0, 560, 440}, 1);
  Culled.Paint(Map, pfClipCulling, Clip);
  Whole.Paint(Map, 0);
  int Line = 0;
  for (double Y = Clip.Top + 0.5; Y < Clip.Bottom(); Y += 1)
    for (double X = Clip.Left + 0.5; X < Clip.Right(); X += 1) {
      // Dashed lines cut to the clip may round their edges a little differently.
      ASSERT_TRUE(NearColor(Culled.At(X, Y), Whole.At(X, Y), 8)) << X << "," << Y;
      Line += Culled.At(X, Y) != clWhite;
    }
  EXPECT_GT(Line, 20);
  EXPECT_TRUE(NearColor(Culled.At(420, 412), clWhite, 0));
  EXPECT_TRUE(NearColor(Whole.At(420, 412), 0x30C060, 0));
  // Moved into the clip rectangle, the branch is painted where it now lies.
  Place(Far, {190, 160, 40, 24});
  TMapPicture Moved({0, 0, 560, 440}, 1);
  Moved.Paint(Map, pfClipCulling, Clip);
  EXPECT_TRUE(NearColor(Moved.At(210, 172), 0x30C060, 0));
}

TEST_F(Painter, FocusDimsUnfocusedTopicsAndPresentationsCanHideThem) {
  TMindMapNode* A = Topic(nullptr, {20, 20, 40, 24}, 0x0000FF);
  Topic(A, {100, 20, 40, 24}, 0x0000FF);
  A->Focused = true;
  // Red ($0000FF: hue 0, luminance 120, saturation 240) dimmed on white: saturation
  // Round(Round(240 x 0.2) x 0.7) = 34, luminance 120 + Round(120 x 0.85) = 222.
  const TColor Dimmed = ColorHLSToRGB(0, 222, 34);
  TMapPicture Focus({0, 0, 160, 60}, 1), Hidden({0, 0, 160, 60}, 1), Plain({0, 0, 160, 60}, 1);
  Focus.Paint(Map, pfFocus);
  Hidden.Paint(Map, pfFocus | pfPresentation | pfHideUnfocused);
  Plain.Paint(Map, pfPresentation | pfHideUnfocused);
  EXPECT_TRUE(NearColor(Focus.At(40, 30), 0x0000FF, 0));
  EXPECT_TRUE(NearColor(Focus.At(120, 30), Dimmed, 0));
  EXPECT_TRUE(NearColor(Hidden.At(40, 30), 0x0000FF, 0));
  EXPECT_TRUE(NearColor(Hidden.At(120, 30), clWhite, 0));
  EXPECT_TRUE(NearColor(Plain.At(120, 30), 0x0000FF, 0));
}

TEST_F(Painter, SearchDimsWhatItDidNotFindInTheEditorOnly) {
  TMindMapNode* A = Topic(nullptr, {20, 20, 40, 24}, 0x0000FF);
  TMindMapNode* B = Topic(A, {100, 20, 40, 24}, 0x0000FF);
  TMindMapSearchData D;
  D.SetText("in no topic");
  D.Criteria = scText;
  Map.Search().SetSearchData(D);
  ASSERT_TRUE(Map.Search().IsSearchActive());
  A->SearchHit = true;
  // Focus dimming gives way while the search dims: the found topic is unfocused, the other focused.
  B->Focused = true;
  const TColor Dimmed = ColorHLSToRGB(0, 222, 34);
  TMapPicture Editor({0, 0, 160, 60}, 1), Export({0, 0, 160, 60}, 1);
  Editor.Paint(Map, pfEditing | pfFocus);
  Export.Paint(Map, 0);
  EXPECT_TRUE(NearColor(Editor.At(40, 30), 0x0000FF, 0));
  EXPECT_TRUE(NearColor(Editor.At(120, 30), Dimmed, 0));
  EXPECT_TRUE(NearColor(Export.At(120, 30), 0x0000FF, 0));
  // Without criteria nothing is dimmed.
  Map.Search().SetSearchData(TMindMapSearchData());
  TMapPicture Ended({0, 0, 160, 60}, 1);
  Ended.Paint(Map, pfEditing);
  EXPECT_TRUE(NearColor(Ended.At(120, 30), 0x0000FF, 0));
}

TEST_F(Painter, HotTopicGetsATranslucentBlueHaloFiveUnitsOutsideItsShape) {
  TMindMapNode* A = Topic(nullptr, {40, 40, 80, 40}, 0xFFFFFF, 0, sbsRectangle, 1);
  Map.SetHotNode(A);
  ASSERT_TRUE(A->IsHot());
  Place(A, {40, 40, 80, 40});
  TMapPicture P({0, 0, 160, 120}, 1);
  P.Paint(Map, pfEditing);
  // The shape is 4.5 inside the bounds; the halo 5 beyond it: 0.5 outside the bounds. Blue at
  // 0.3 over white.
  const TColor Halo = 0xF0B3B3;
  const TFloatRect B = A->Bounds();
  EXPECT_TRUE(NearColor(P.At(B.Left + B.Width / 2, B.Top + 1.5), Halo, 3));
  EXPECT_TRUE(NearColor(P.At(B.Left + B.Width / 2, B.Top - 1.5), clWhite, 0));
}

// ---- Check boxes and dates

TEST_F(Painter, CheckBoxColoursFollowTheTopicStrokeByDefault) {
  TMindMapNode* A = Topic(nullptr, {20, 20, 120, 40}, 0xFFFFFF, 0x8B4513, sbsRectangle, 1);
  A->SetCheckboxMode(cbmCheckbox);
  A->SetChecked(true);
  TMindMapNode* B = Topic(A, {20, 100, 120, 40}, 0xFFFFFF, 0x8B4513, sbsRectangle, 1);
  B->SetCheckboxMode(cbmCheckbox);
  TMapPicture P({0, 0, 160, 160}, 4);
  P.Paint(Map, 0);
  const TFloatPoint CA = TNodeDecorations(*A).GetCheckboxPos(), CB = TNodeDecorations(*B).GetCheckboxPos();
  // Checked: the box is filled with the stroke colour, the tick is white (a dark fill).
  EXPECT_TRUE(NearColor(P.At(CA.X + 12, CA.Y + 12), 0x8B4513, 0));
  EXPECT_TRUE(NearColor(P.At(CA.X + 6.33, CA.Y + 11.2), clWhite, 60));
  // Unchecked: the background inside, the stroke colour as border.
  EXPECT_TRUE(NearColor(P.At(CB.X + 8, CB.Y + 8), clWhite, 0));
  EXPECT_TRUE(NearColor(P.At(CB.X + 8, CB.Y + 0.2), 0x8B4513, 60));
}

TEST_F(Painter, NearlyWhiteCheckBoxColourDrawsAWhiteBoxWithGreyMarks) {
  Map.GetMapStyle().SetAssigned(TMapStyleAttr::msaCheckboxColor, true);
  Map.GetMapStyle().SetCheckboxColor(0xFCFCFC);
  TMindMapNode* A = Topic(nullptr, {20, 20, 120, 40}, 0x3060C0, 0x102040, sbsRectangle, 1);
  A->SetCheckboxMode(cbmCheckbox);
  A->SetChecked(true);
  TMapPicture P({0, 0, 160, 80}, 4);
  P.Paint(Map, 0);
  const TFloatPoint C = TNodeDecorations(*A).GetCheckboxPos();
  EXPECT_TRUE(NearColor(P.At(C.X + 12, C.Y + 12), 0xFFFFFF, 0));
  EXPECT_TRUE(NearColor(P.At(C.X + 8, C.Y + 0.3), 0x9E9E9E, 60));
}

TEST_F(Painter, DateBadgeDrawsItsTextRightOfTheCalendar) {
  TMindMapNode* A = Topic(nullptr, {20, 20, 160, 60}, 0xFFFFFF, 0, sbsRectangle, 1);
  A->SetDate(45000);
  A->SetHasDate(true);
  A->Validate();
  A->SetSize({160, 60});
  const TFloatRect D = TNodeDecorations(*A).GetDateRect();
  ASSERT_GT(D.Width, D.Height + 4);
  TMapPicture P({0, 0, 200, 100}, 2);
  P.Paint(Map, 0);
  int Ink = 0;
  for (double X = D.Left + D.Height + 4; X < D.Right(); X += 0.5)
    for (double Y = D.Top; Y < D.Bottom(); Y += 0.5) Ink += !NearColor(P.At(X, Y), clWhite, 30);
  EXPECT_GT(Ink, 4);
  TMapPicture Thumb({0, 0, 200, 100}, 2);
  Thumb.Paint(Map, pfThumbnail);
  int ThumbInk = 0;
  for (double X = D.Left + D.Height + 4; X < D.Right(); X += 0.5)
    for (double Y = D.Top; Y < D.Bottom(); Y += 0.5) ThumbInk += !NearColor(Thumb.At(X, Y), clWhite, 30);
  EXPECT_EQ(ThumbInk, 0);
}

// ---- Relations

class RelationPainting : public Painter {
 protected:
  // Two topics on one line and a cross link from A to B with a filled arrow at B.
  TCrossLink* Link(double LineWidth, TRelationArrowStyle Arrow) {
    A = Topic(nullptr, {0, 80, 40, 40}, clWhite, clWhite);
    B = Topic(nullptr, {200, 80, 40, 40}, clWhite, clWhite);
    TCrossLink* L = Map.StructureCommands().AddCrossLink(A, B);
    TRelationStyle& S = L->GetStyle();
    TStyleUpdate Update(S);
    S.SetLineStyle(penSolidThick);
    S.SetLineWidth(static_cast<float>(LineWidth));
    S.SetPathStyle(rpsStraight);
    S.SetSourceArrow(rasNone);
    S.SetTargetArrow(Arrow);
    S.SetColor(0x0000C0);
    S.SetAssigned(TRelationStyleAttr::rsaLineStyle | TRelationStyleAttr::rsaLineWidth |
                      TRelationStyleAttr::rsaPathStyle | TRelationStyleAttr::rsaSourceArrow |
                      TRelationStyleAttr::rsaTargetArrow | TRelationStyleAttr::rsaColor,
                  true);
    L->UpdatePath();
    L->UpdateLineGeometry();
    return L;
  }
  // Line-coloured pixels in the column at X (map units, scale 1).
  static int Column(const TMapPicture& P, double X) {
    int N = 0;
    for (double Y = 60.5; Y < 140; Y += 1) N += NearColor(P.At(X, Y), 0x0000C0, 100);
    return N;
  }
  TMindMapNode* A = nullptr;
  TMindMapNode* B = nullptr;
};

TEST_F(RelationPainting, ArrowHeadGrowsWithTheLineWidth) {
  // f = width / 3; above 1, v = (f - 1) / 4 + 1 and the head's line width 2k, k = (v - 1) / 8 + 1.
  // d units in front of the base the head is 2 x (5v (7v - d) / 7v + k / cos) high, the outline's
  // stroke reaching k beyond its slanted edges (slope 5 / 7).
  for (const double Width : {3.0, 9.0}) {
    SCOPED_TRACE(Width);
    Map.Clear();
    Link(Width, rasFilledArrow);
    TMapPicture P({0, 0, 260, 200}, 1);
    P.Paint(Map, 0);
    const double F = Width / 3, V = F > 1 ? (F - 1) / 4 + 1 : 1, K = F > 1 ? (V - 1) / 8 + 1 : 1;
    const double Tip = 200, Base = Tip - 7 * V;
    const double D = 1.5, Slant = std::sqrt(74.0) / 7;
    const double Expected = 2 * (5 * V * (7 * V - D) / (7 * V) + K * Slant);
    EXPECT_NEAR(Column(P, Base + D), Expected, 2);
    // Behind the base only the line itself.
    EXPECT_NEAR(Column(P, Base - 6.5), Width, 1.5);
  }
}

TEST_F(RelationPainting, ThumbnailsDrawEveryRelationFiveWideWithoutHeads) {
  Link(1.5, rasFilledArrow);
  TMapPicture P({0, 0, 260, 200}, 1);
  P.Paint(Map, pfThumbnail);
  EXPECT_NEAR(Column(P, 120.5), 5, 1);
  EXPECT_NEAR(Column(P, 195.5), 5, 1);
}

TEST_F(RelationPainting, DoubleLineHasAWhiteCore) {
  TCrossLink* L = Link(9, rasNone);
  L->GetStyle().SetLineStyle(penDouble);
  TMapPicture P({0, 0, 260, 200}, 1);
  P.Paint(Map, 0);
  // 9 wide in the line colour with a core of 9 / 4.5 = 2 in white.
  int White = 0;
  for (double Y = 96.5; Y < 104; Y += 1) White += NearColor(P.At(120.5, Y), clWhite, 10);
  EXPECT_EQ(White, 2);
  EXPECT_NEAR(Column(P, 120.5), 7, 1);
}

TEST_F(RelationPainting, ZoomedOutEditorsDrawCablesAsTranslucentPlainLines) {
  TCrossLink* L = Link(3, rasNone);
  L->GetStyle().SetLineStyle(penCable);
  TMapPicture Zoomed({0, 0, 260, 200}, 1), Normal({0, 0, 260, 200}, 1);
  Zoomed.Paint(Map, pfEditing | pfZoomedOut);
  Normal.Paint(Map, pfEditing);
  // Half of $C00000 over white, without gaps along the line.
  const TColor Half = 0x7F7FDF;
  int Solid = 0, Gaps = 0;
  for (double X = 60.5; X < 180; X += 1) {
    Solid += NearColor(Zoomed.At(X, 100.5), Half, 3);
    Gaps += NearColor(Normal.At(X, 100.5), clWhite, 30);
  }
  EXPECT_EQ(Solid, 120);
  EXPECT_GT(Gaps, 20);
}

TEST_F(RelationPainting, CulledDashedLinesKeepTheirDashesWhereTheyAreShown) {
  TCrossLink* L = Link(3, rasNone);
  L->GetStyle().SetLineStyle(penCable);
  // Only part of the line lies in the clip rectangle: the rest is not stroked, and the dashes that
  // are shown lie where the whole line has them.
  TMapPicture Culled({0, 0, 260, 200}, 2), Whole({0, 0, 260, 200}, 2);
  Culled.Paint(Map, pfClipCulling, {100, 60, 60, 80});
  Whole.Paint(Map, 0);
  int Dashes = 0;
  for (double X = 100.25; X < 160; X += 0.5) {
    EXPECT_TRUE(NearColor(Culled.At(X, 100.25), Whole.At(X, 100.25), 8)) << X;
    Dashes += NearColor(Whole.At(X, 100.25), 0x0000C0, 40);
  }
  EXPECT_GT(Dashes, 30);
  EXPECT_LT(Dashes, 90);
  EXPECT_TRUE(NearColor(Culled.At(60.25, 100.25), clWhite, 0));
}

TEST_F(RelationPainting, DashesFinerThanAPixelBlendIntoAHalfStrengthLine) {
  TCrossLink* L = Link(3, rasNone);
  L->GetStyle().SetLineStyle(penCable);
  // At 0.25 a dash period of 3.4 units is 0.85 pixels.
  TMapPicture P({0, 0, 260, 200}, 0.25);
  P.Paint(Map, 0);
  // 3 units at 0.25 is 0.75 pixels centred on a pixel edge: the pixel below holds 0.375 of a line
  // of half of $C00000 over white: 255 - 0.1875 x 255 = 207 and 255 - 0.1875 x 63 = 243.
  EXPECT_TRUE(NearColor(P.At(120, 100), 0xCFCFF3, 3));
}

TEST_F(RelationPainting, ArrowOfKindNoneLeavesNoPathBehind) {
  TMapPicture P({0, 0, 100, 100}, 1);
  TMindMapPaintSelection Selection(Map);
  TMindMapPainter Painter(P.Surface(), P.Matrix(), Selection, 0, EmptyFloatRect);
  TPathTip Tip{{50, 50}, {1, 0}};
  Painter.PaintArrowHead(Tip, rasNone, 1, 0);
  EXPECT_FALSE(Painter.Context().HasCurrentPoint());
  Painter.PaintArrowHead(Tip, rasSingleArrow, 1, 0);
  EXPECT_FALSE(Painter.Context().HasCurrentPoint());
}

// ---- Branch borders

TEST_F(Painter, HullLuminanceOnWhiteAndBlackBackgrounds) {
  // A red topic's depth-1 hull: luminance 227 on white, 45 on black, in red's hue and saturation.
  for (const auto& [Background, Luminance] : {std::pair<TColor, int>{0xFFFFFF, 227}, {0x000000, 45}}) {
    SCOPED_TRACE(Luminance);
    TMindMap M;
    M.GetMapStyle().SetAssigned(TMapStyleAttr::msaBackgroundColor, true);
    M.GetMapStyle().SetBackgroundColor(Background);
    TMindMapNode* A = M.CreateCentralTheme("");
    A->SetText("", tfPlain);
    A->SetStyleData(&Data);
    A->Validate();
    A->SetPosition({60, 40});
    A->SetSize({60, 30});
    SetTopicLook(*A, sbsRectangle, 1, 0x0000FF, 0);
    A->EnsureHullStyle();
    A->SetSize({60, 30});
    TMapPicture P({0, 0, 120, 80}, 1, Background);
    P.Paint(M, 0);
    // 2 units outside the topic: inside the hull's 4-unit margin.
    const TFloatRect B = A->Bounds();
    EXPECT_TRUE(NearColor(P.At(B.Left + B.Width / 2, B.Top - 2), ColorHLSToRGB(0, Luminance, 240), 0));
    EXPECT_TRUE(NearColor(A->Scratch.UnderColor, ColorHLSToRGB(0, Luminance, 240), 0));
  }
}

// ---- Group borders, hull looks and matrices

TEST_F(Painter, GroupBorderAndItsSelectionFrameInTheEditorOnly) {
  TMindMapNode* A = Topic(nullptr, {40, 40, 60, 30}, clWhite, 0);
  TNodeGroup* G = Map.NewNodeGroup({A});
  G->GetStyle().SetBorderStyle(ngbRectangle);
  G->GetStyle().SetFillColor(0x80FF80);
  G->GetStyle().SetStrokeColor(0x008000);
  G->GetStyle().SetBorderWidth(2);
  G->GetStyle().SetPadding(10);
  G->UpdateBounds();
  const TFloatRect B = G->Bounds();
  ASSERT_EQ(B, (TFloatRect{30, 30, 80, 50}));
  Map.Selection().SelectElement(G);
  ASSERT_TRUE(G->Selected);
  TMapPicture Editor({0, 0, 140, 110}, 2), Show({0, 0, 140, 110}, 2);
  Editor.Paint(Map, pfEditing);
  Show.Paint(Map, pfEditing | pfPresentation);
  for (TMapPicture* P : {&Editor, &Show}) {
    EXPECT_TRUE(NearColor(P->At(35, 55), 0x80FF80, 0));
    EXPECT_TRUE(NearColor(P->At(30.25, 55), 0x008000, 0));
  }
  // The dashed frame 8 units outside, in the editor's light-background colour $A1470D.
  int Frame = 0;
  for (double Y = 25; Y < 85; Y += 0.5) Frame += NearColor(Editor.At(22.25, Y), 0xA1470D, 60);
  EXPECT_GT(Frame, 40);
  EXPECT_LT(Frame, 115);
  for (double Y = 25; Y < 85; Y += 0.5) EXPECT_TRUE(NearColor(Show.At(22.25, Y), clWhite, 0));
}

class HullLooks : public Painter {
 protected:
  void SetUp() override { Picture = std::make_unique<TMapPicture>(TFloatRect{0, 0, 400, 200}, 1); }
  TMindMapPainter& NewPainter() {
    Selection = std::make_unique<TMindMapPaintSelection>(Map);
    Painter = std::make_unique<TMindMapPainter>(Picture->Surface(), Picture->Matrix(), *Selection, 0, EmptyFloatRect);
    return *Painter;
  }
  static TMapHull Hull(std::vector<TFloatPoint> Points, TColor Fill, TColor Line) {
    TMapHull H;
    H.Points = std::move(Points);
    H.FillColor = Fill;
    H.LineColor = Line;
    H.LineWidth = 2;
    return H;
  }
  std::unique_ptr<TMapPicture> Picture;
  std::unique_ptr<TMindMapPaintSelection> Selection;
  std::unique_ptr<TMindMapPainter> Painter;
};

TEST_F(HullLooks, TwoPointsDrawNothingAndQuickPolygonsOnlyFill) {
  THullPainter Hulls(NewPainter(), false);
  Hulls.PaintRoundedHull(Hull({{10, 10}, {100, 100}}, 0x0000FF, 0));
  EXPECT_TRUE(NearColor(Picture->At(55, 55), clWhite, 0));
  Hulls.PaintPolygonHull(Hull({{10, 10}, {110, 10}, {110, 110}, {10, 110}}, 0x00FF00, 0x0000FF));
  EXPECT_TRUE(NearColor(Picture->At(60, 60), 0x00FF00, 0));
  EXPECT_TRUE(NearColor(Picture->At(10.5, 60), 0x00FF00, 0));
}

TEST_F(HullLooks, CloudEdgesBulgeByTheirLengthUpToThirtyUnits) {
  // Clockwise squares: a bulge of 0.3 x length outward, at most 30.
  THullPainter Hulls(NewPainter(), false);
  Hulls.PaintCloudHull(Hull({{50, 50}, {100, 50}, {100, 100}, {50, 100}}, 0x00FF00, clNone));
  // The top edge (50 long) bulges 15 up at its middle; the quadratic curve reaches half of that.
  EXPECT_TRUE(NearColor(Picture->At(75, 50 - 7.5 + 1), 0x00FF00, 0));
  EXPECT_TRUE(NearColor(Picture->At(75, 50 - 7.5 - 1), clWhite, 0));
  Hulls.PaintCloudHull(Hull({{50, 150}, {350, 150}, {350, 190}, {50, 190}}, 0x0000FF, clNone));
  // The 300-unit edge bulges 30: its middle reaches 15 above the edge.
  EXPECT_TRUE(NearColor(Picture->At(200, 150 - 15 + 1), 0x0000FF, 0));
  EXPECT_TRUE(NearColor(Picture->At(200, 150 - 15 - 1), clWhite, 0));
}

TEST_F(Painter, MatrixFrameAlwaysAndItsLinesOnlyWhenNotFast) {
  TMindMapNode* M = Topic(nullptr, {100, 20, 80, 30}, clWhite, 0x202020);
  M->SetLayoutMode(TLayoutMode::lmMatrix);
  Map.UpdateLayout();
  // The frame: the grid the layouter reports grown by 6, radius 6, in the stroke colour.
  TFloatRect Grid = GetLayoutItemRect(*M);
  TMapPicture Lone({0, 0, 300, 200}, 4);
  Lone.Paint(Map, 0);
  EXPECT_TRUE(NearColor(Lone.At(Grid.Left - 6, Grid.Top + Grid.Height / 2), 0x202020, 100));
  TMindMapNode* C = Topic(M, {100, 80, 80, 30}, clWhite, 0x202020);
  Topic(C, {100, 130, 80, 30}, clWhite, 0x202020);
  Map.UpdateLayout();
  Grid = GetLayoutItemRect(*M);
  const double HeaderY = GetMatrixNodeRect(*C).Top;  // the first cell's top
  const double HeaderX = M->Bounds().Left + 10;      // clear of the relation down the middle
  TMapPicture Slow({0, 0, 300, 200}, 4), Fast({0, 0, 300, 200}, 4);
  Slow.Paint(Map, 0);
  Fast.Paint(Map, pfFast);
  // The line under the matrix topic's row is drawn unless painting fast; the frame always is.
  EXPECT_TRUE(NearColor(Slow.At(HeaderX, HeaderY), 0x202020, 100));
  EXPECT_TRUE(NearColor(Fast.At(HeaderX, HeaderY), clWhite, 0));
  EXPECT_TRUE(NearColor(Fast.At(Grid.Left - 6, Grid.Top + Grid.Height / 2), 0x202020, 100));
}

TEST_F(Painter, TopDownTopicsJoinTheirChildrenWithABar) {
  TMindMapNode* M = Topic(nullptr, {70, 25, 60, 30}, clWhite, 0);
  Topic(M, {10, 105, 60, 30}, clWhite, 0);
  Topic(M, {130, 105, 60, 30}, clWhite, 0);
  auto BarPixels = [&](TPaintFlags Flags) {
    TMapPicture P({0, 0, 200, 150}, 2);
    P.Paint(Map, Flags);
    int N = 0;
    // Left of the topic, above the children: only the bar passes here.
    for (double X = 45; X < 65; X += 0.5) N += !NearColor(P.At(X, 41), clWhite, 8);
    return N;
  };
  EXPECT_EQ(BarPixels(0), 0);
  M->SetLayoutMode(TLayoutMode::lmTopDown);
  Place(M, {70, 25, 60, 30});
  EXPECT_GT(BarPixels(0), 10);
}

// ---- Texts

TEST_F(Painter, TinyTextsBecomeBarsAndReadableOnesAreShaped) {
  TMapPicture Bar({0, 0, 1000, 1000}, 0.08), Text({0, 0, 1000, 1000}, 0.1);
  TMindMapPaintSelection Selection(Map);
  TStyleFontInfo Info;
  Info.Align = staCenter;
  iwtest::TFixedMeasureData Eight(1, 1, 1);
  Eight.SetFontSize(8);
  for (TMapPicture* P : {&Bar, &Text}) {
    TMindMapPainter Painter(P->Surface(), P->Matrix(), Selection, 0, EmptyFloatRect);
    Painter.PaintText("x", {0, 0, 1000, 1000}, false, Info, clBlack, Eight);
  }
  // 8 points at 0.08 is 0.64 device units: a bar of the text colour at a quarter strength.
  EXPECT_TRUE(NearColor(Bar.At(500, 500), 0xBFBFBF, 1));
  EXPECT_TRUE(NearColor(Text.At(500, 500), clWhite, 0));
}

// Ink pixels (darker than the white background) of a picture.
int InkPixels(const TMapPicture& P, int Width, int Height) {
  int Ink = 0;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      if (!NearColor(P.Pixel(X, Y), clWhite, 40)) ++Ink;
  return Ink;
}

TEST_F(Painter, ALongTextIsShapedOnceInBoundedPiecesAndOnlyThePiecesInViewAreDrawn) {
  std::string Text;
  for (int I = 0; I < 4000; ++I) Text += "line " + std::to_string(I) + "\n";
  TMindMapPaintSelection Selection(Map);
  TStyleFontInfo Info;
  Info.Align = staLeft;
  iwtest::TFixedMeasureData Ten(1, 1, 1);
  Ten.SetFontSize(10);
  TextPaintCounts() = {};
  // A view of 100 units somewhere in the middle of the text's 4001 lines.
  TMapPicture View({0, 20000, 300, 100}, 1);
  for (int Paint = 0; Paint < 2; ++Paint) {
    TMindMapPainter Painter(View.Surface(), View.Matrix(), Selection, 0, EmptyFloatRect);
    Painter.PaintText(Text, {0, 0, 300, 1e5}, false, Info, clBlack, Ten);
  }
  const TTextPaintCounts Counts = TextPaintCounts();
  EXPECT_EQ(Counts.PiecesShaped, (4001u + TextPieceLines - 1) / TextPieceLines)
      << "each piece once, the second paint reuses them";
  EXPECT_LE(Counts.MostLinesShaped, TextPieceLines);
  EXPECT_GE(Counts.PiecesDrawn, 2u);
  EXPECT_LE(Counts.PiecesDrawn, 6u) << "the pieces that meet the 100 units in view, twice";
  EXPECT_GT(InkPixels(View, 300, 100), 100);
}

TEST_F(Painter, AVeryLongLineKeepsItsLettersApartToItsEnd) {
  // A quarter megabyte at 40 points: some seven million units, far beyond the two million pixels
  // that pango's unit reaches in one layout.
  std::string Text;
  while (Text.size() < (size_t{1} << 18)) Text += "0123456789 ";
  TMindMapPaintSelection Selection(Map);
  TStyleFontInfo Info;
  Info.Align = staLeft;
  iwtest::TFixedMeasureData Large(1, 1, 1);
  Large.SetFontSize(40);
  TextPaintCounts() = {};
  auto InkNear = [&](double X) {
    TMapPicture View({X, 0, 400, 60}, 1);
    TMindMapPainter Painter(View.Surface(), View.Matrix(), Selection, 0, EmptyFloatRect);
    Painter.PaintText(Text, {0, 0, 0, 60}, false, Info, clBlack, Large);
    return InkPixels(View, 400, 60);
  };
  // The block is centred on the rectangle's left edge: the line runs from -W/2 to W/2, W being
  // more than 20 units a character.
  EXPECT_GT(InkNear(-1000), 100);
  EXPECT_GT(InkNear(2.5e6), 100) << "letters beyond pango's reach are drawn where they belong";
  EXPECT_EQ(InkNear(2e8), 0);
  EXPECT_LE(TextPaintCounts().PiecesDrawn, 6u);
}

TEST_F(Painter, UnknownGlyphsAreReported) {
  TMindMapNode* A = Topic(nullptr, {0, 0, 200, 40});
  A->SetText("\xF4\x8F\xBF\xBD", tfPlain);
  A->SetSize({200, 40});
  TMapPicture P({0, 0, 200, 40}, 1);
  EXPECT_TRUE(P.Paint(Map, 0));
  A->SetText("plain", tfPlain);
  A->SetSize({200, 40});
  TMapPicture Q({0, 0, 200, 40}, 1);
  EXPECT_FALSE(Q.Paint(Map, 0));
}

// ---- Free texts

TEST_F(Painter, CalloutTailLeavesTheSideFacingItsTopic) {
  TMindMapNode* A = Topic(nullptr, {0, 80, 60, 40}, clWhite, 0xFFFFFF, sbsRectangle, 1);
  TMindMapText* T = A->AddText();
  T->SetText("", tfPlain);
  T->GetStyle().SetCallout(tcsTapered);
  T->GetStyle().SetFillColor(0x00C000);
  T->GetStyle().SetAssigned(TTextStyleAttr::tsaCallout | TTextStyleAttr::tsaFillColor, true);
  // The text 100 units right of the topic's centre.
  T->SetAbsolutePosition({160, 100});
  T->UpdateSize();
  const TFloatRect B = T->Bounds();
  ASSERT_GT(B.Width, 0);
  TMapPicture P({0, 0, 300, 200}, 1);
  P.Paint(Map, 0);
  // The tail leaves the left side 1/6 of the height below the centre (a tie takes the lower half)
  // and points at the topic: a few units left of the text, the tail's fill shows.
  const double Y = 100 + B.Height / 6;
  EXPECT_TRUE(NearColor(P.At(B.Left - 3, Y), 0x00C000, 60)) << std::hex << P.At(B.Left - 3, Y);
  EXPECT_TRUE(NearColor(P.At(B.Left + B.Width / 2, B.Top - 3), clWhite, 0));
}

TEST_F(Painter, EmptyFreeTextShowsOnlyALightFrame) {
  TMindMapNode* A = Topic(nullptr, {0, 0, 40, 40}, clWhite, 0xFFFFFF, sbsRectangle, 1);
  TMindMapText* T = A->AddText();
  T->SetText("", tfPlain);
  T->SetAbsolutePosition({150, 100});
  T->UpdateSize();
  const TFloatRect B = T->Bounds();
  TMapPicture P({0, 0, 300, 200}, 2);
  P.Paint(Map, 0);
  EXPECT_TRUE(NearColor(P.At(B.Left + B.Width / 2, B.Top + 0.1), 0xC0C0C0, 40));
  EXPECT_TRUE(NearColor(P.At(B.Left + B.Width / 2, B.Top + B.Height / 2), clWhite, 0));
}

}  // namespace
}  // namespace iw
