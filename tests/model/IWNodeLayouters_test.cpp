// Free topic placement: the angle lists, the preset angles of first-level topics, pushing a topic
// out of an overlap, central themes on the map's hull, and pasted branches kept clear of every
// topic of a large map.
#include "model/layout/IWNodeLayouters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "ModelTestKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"

namespace iw {
namespace {

constexpr double Degree = std::numbers::pi / 180;

std::vector<long> InDegrees(const TAngleList& L) {
  std::vector<long> D;
  for (double A : L.Items()) D.push_back(std::lround(A / Degree * 10));
  return D;
}

TEST(AngleLists, HoldTheirAnglesInOrder) {
  EXPECT_EQ(InDegrees(TIWNodeLayouter::ChildAngles()),
            (std::vector<long>{0, 300, -300, 50, -50, 100, -100, 150, -150, 200, -200, 250, -250, 350, -350, 400, -400,
                               450, -450}));
  EXPECT_EQ(InDegrees(TIWNodeLayouter::FirstLevelAngles()),
            (std::vector<long>{-600, -257, 0, 257, 600, 1200, 1543, 1800, 2057, -1200}));
  const std::vector<long> All = InDegrees(TIWNodeLayouter::AllAngles());
  ASSERT_EQ(All.size(), 37u);
  EXPECT_EQ(std::vector<long>(All.begin(), All.begin() + 14),
            (std::vector<long>{0, 300, -300, 600, -600, 900, -900, 1200, -1200, 1500, -1500, 1800, -1800, 100}));
  // Within a degree counts as present.
  TAngleList L;
  L.Add(0.5 * Degree);
  L.Add(1.2 * Degree);
  L.Add(1.6 * Degree);
  EXPECT_EQ(L.Count(), 2);
  const TAngleList Rotated = TAngleList::RotatedCopy(TIWNodeLayouter::FirstLevelAngles(), 2);
  EXPECT_EQ(InDegrees(Rotated), (std::vector<long>{0, 257, 600, 1200, 1543, 1800, 2057, -1200, -600, -257}));
}

TEST(EllipseMeasures, GapsAlongTheCentreLine) {
  // Two circles of radius 10 whose centres lie 50 apart: 30 between them.
  EXPECT_DOUBLE_EQ(EllipseGap({0, 0, 20, 20}, {50, 0, 20, 20}), 30);
  EXPECT_DOUBLE_EQ(EllipseGap({0, 0, 20, 20}, {10, 10, 20, 20}), 0);
  const TFloatPoint P = EllipseBorderPoint({-50, -20, 100, 40}, {0, 100});
  EXPECT_DOUBLE_EQ(P.X, 0);
  EXPECT_DOUBLE_EQ(P.Y, 20);
}

class Placement : public testing::Test {
 protected:
  void SetUp() override {
    iwtest::EnsureTestStyles();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Root->SetPosition({0, 0});
  }
  TMindMapNode* Add(TMindMapNode* Parent, const TFloatPoint& P) {
    TMindMapNode* N = Map.NewNode(Parent, P);
    N->SetText("Topic", tfPlain);
    Map.UpdateLayout();
    return N;
  }
  TMindMap Map;
  TMindMapNode* Root = nullptr;
};

TEST_F(Placement, FirstLevelTopicsTakeThePresetAngles) {
  TMindMapNode* A = Add(Root, {0, 0});
  TIWNodeLayouter::PlaceNewTopic(*A);
  // Up right at -60 degrees: x offset 100 cos(-60) + X, y offset 300 sin(-60).
  const double X = std::max(70.0, (A->GetSize().X + Root->GetSize().X) / 2 + 30 + 2 - 100);
  EXPECT_NEAR(A->Position().X, 50 + X, 1e-9);
  EXPECT_NEAR(A->Position().Y, 300 * std::sin(-60 * Degree), 1e-9);
  // A sibling after one at angle 0 starts its presets at 0, which that one holds, then 25.7.
  A->SetPosition({100 + X, 0});
  TMindMapNode* B = Add(Root, {0, 0});
  TIWNodeLayouter::PlaceNewSiblingTopic(*B);
  EXPECT_NEAR(B->Position().Y, 300 * std::sin(180.0 / 7 * Degree), 1e-9);
}

TEST_F(Placement, AnOverlappingTopicIsPushedAwayFromItsParent) {
  TMindMapNode* A = Add(Root, {250, 0});
  TMindMapNode* B = Add(Root, {250, 5});
  TIWNodeLayouter::MoveTopicOutOfOverlap(*B);
  const TFloatPoint P = B->Position();
  EXPECT_NEAR(std::atan2(P.Y, P.X), std::atan2(5.0, 250.0), 1e-9);
  EXPECT_FALSE(FloatRectsIntersect(B->Bounds(), A->Bounds()));
  // Steps of 10 along the ray.
  const double Steps = (std::hypot(P.X, P.Y) - std::hypot(250.0, 5.0)) / 10;
  EXPECT_NEAR(Steps, std::round(Steps), 1e-9);
  // A topic clear of every other one stays.
  const TFloatPoint Clear = A->Position();
  TIWNodeLayouter::MoveTopicOutOfOverlap(*A);
  EXPECT_EQ(A->Position(), Clear);
}

TEST_F(Placement, CentralThemesGoToTheHullNearTheMiddleOfTheThemes) {
  TMindMap Empty;
  EXPECT_EQ(TIWNodeLayouter::FindCentralThemeLocation(Empty), Empty.Center());
  // One topic: its bounds grown by 75; the top edge comes first on the hull.
  const TFloatRect R = Root->Bounds();
  const TFloatPoint P = TIWNodeLayouter::FindCentralThemeLocation(Map);
  EXPECT_NEAR(P.X, 0, 1);
  EXPECT_NEAR(P.Y, std::round(R.Top - 75), 1);
}

TEST_F(Placement, AHugeTopicFindsItsPlaceBeyondTheTopicsAroundItsParent) {
  // A ring of topics 1500 around the central theme: the huge topic's ellipse covers one of them at
  // every candidate up to 1000, so the search goes through all of them and then outside. Each
  // candidate spans some 7800 x 7800 cells of the obstacle grid, where the map has 38 topics: a
  // look into every cell would take most of an hour.
  for (int I = 0; I < 36; ++I) {
    const double A = I * 10 * Degree;
    Add(Root, {1500 * std::cos(A), 1500 * std::sin(A)});
  }
  TMindMapNode* Huge = Add(Root, {0, 0});
  Huge->GetStyle().SetAssigned(TNodeStyleAttr::nsaMinWidth, true);
  Huge->GetStyle().SetMinWidth(2000000);
  Huge->GetStyle().SetAssigned(TNodeStyleAttr::nsaMinHeight, true);
  Huge->GetStyle().SetMinHeight(2000000);
  Map.UpdateLayout();
  ASSERT_GE(Huge->GetSize().X, 2000000);
  TIWNodeLayouter::PlaceNewTopic(*Huge);
  // Clear of every topic but its parent, and out beyond the ring.
  for (int J = 0; J < Map.GetNodeCount(); ++J) {
    const TMindMapNode* O = Map.GetNode(J);
    if (O == Huge || O == Root) continue;
    ASSERT_GE(EllipseGap(Huge->Bounds(), O->Bounds()), 30 - 1e-9) << J;
  }
  EXPECT_GT(std::hypot(Huge->Position().X, Huge->Position().Y), 1000000 + 1500);
}

TEST(PlacementInLargeMaps, PastedTopicsKeepTheirGapToEveryTopic) {
  iwtest::EnsureTestStyles();
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  std::mt19937 Rng(5);
  std::vector<TMindMapNode*> Topics{Map.GetCentralTheme(0)};
  for (int I = 1; I < 400; ++I) {
    TMindMapNode* N = Map.NewNode(Topics[Rng() % Topics.size()], {double(Rng() % 3000), double(Rng() % 3000)});
    N->SetText(std::string(1 + Rng() % 20, 'x'), tfPlain);
    Topics.push_back(N);
  }
  TMindMapNode* Pasted = Map.NewNode(Topics[7], {1500, 1500});
  for (int I = 0; I < 40; ++I) Map.NewNode(I < 8 ? Pasted : Map.GetNode(Map.GetNodeCount() - 3), {1500, 1500});
  Map.UpdateLayout();
  TIWNodeLayouter::PlaceSubtreeTopics(*Pasted, TSubtreeRoot::srInclude);
  std::vector<TMindMapNode*> Branch;
  Pasted->AddSubtreeToList(Branch);
  // Each placed topic keeps 30 from every topic placed before it and every topic outside the
  // branch, its parent excepted; a brute-force check of what the grid answered.
  for (size_t I = 0; I < Branch.size(); ++I) {
    const TMindMapNode* T = Branch[I];
    for (int J = 0; J < Map.GetNodeCount(); ++J) {
      const TMindMapNode* O = Map.GetNode(J);
      auto Later = std::find(Branch.begin() + static_cast<long>(I), Branch.end(), O) != Branch.end();
      if (O == T || O == T->GetParent() || Later) continue;
      ASSERT_GE(EllipseGap(T->Bounds(), O->Bounds()), 30 - 1e-9) << I << " " << J;
    }
  }
}

}  // namespace
}  // namespace iw
