// Convex hulls against an independent monotone-chain hull, the refusal of bad coordinates, the
// shape tests and the map hull polygon.
#include "foundation/GrahamScan.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>

#include "TestKit.h"
#include "foundation/MapHulls.h"

using namespace iw;

namespace {

using TPts = std::vector<TGrahamPoint>;

// Positive for a turn from the X axis towards the Y axis: (0,0), (1,0), (0,1) gives 1. The product
// is formed in 64 bits, since differences of 2,000,000 already multiply to 4,000,000,000,000. The
// differences themselves are taken in the coordinates' own type and must fit it.
int64_t Cross(const TGrahamPoint& O, const TGrahamPoint& A, const TGrahamPoint& B) {
  return int64_t(A.X - O.X) * (B.Y - O.Y) - int64_t(A.Y - O.Y) * (B.X - O.X);
}

// Andrew's monotone chain keeping only strict turns, rotated to start at the topmost-leftmost
// point; same orientation as the scan (positive cross products).
TPts ReferenceHull(TPts P) {
  std::sort(P.begin(), P.end(), [](auto& A, auto& B) { return A.X != B.X ? A.X < B.X : A.Y < B.Y; });
  // Removes neighbours that are equal, so it relies on the sort before it.
  P.erase(std::unique(P.begin(), P.end()), P.end());
  // One or two distinct points come back in sorted order, not rotated to the topmost one.
  if (P.size() < 3) return P;
  TPts H(2 * P.size());
  size_t K = 0;
  for (size_t I = 0; I < P.size(); ++I) {
    while (K >= 2 && Cross(H[K - 2], H[K - 1], P[I]) <= 0) --K;
    H[K++] = P[I];
  }
  // The way back starts at the last point but one, as the last already ends the first chain. T
  // keeps that chain from being popped. For (0,0), (1,1), (2,2) the middle point is pushed and
  // popped again, leaving the two ends.
  for (size_t I = P.size() - 1, T = K + 1; I-- > 0;) {
    while (K >= T && Cross(H[K - 2], H[K - 1], P[I]) <= 0) --K;
    H[K++] = P[I];
  }
  // The second chain ends on the point the first began with, so the repeat is cut off.
  H.resize(K - 1);
  auto Pivot =
      std::min_element(H.begin(), H.end(), [](auto& A, auto& B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
  std::rotate(H.begin(), Pivot, H.end());
  return H;
}

TPts ScanOf(const TPts& Points) {
  TGrahamScan Scan;
  Scan.Margin = 0;
  // Margin 0 adds each point four times, which also exercises duplicates.
  for (const TGrahamPoint& P : Points) Scan.AddPoint(P.X, P.Y);
  return Scan.CalcHull();
}

std::string Dump(const TPts& P) {
  std::string S;
  for (auto& Q : P) S += "(" + std::to_string(Q.X) + "," + std::to_string(Q.Y) + ")";
  return S;
}

}  // namespace

TEST(GrahamScan, MatchesMonotoneChainOnRandomSets) {
  // The fixed seed gives the same sets on each run, so a failing round can be repeated.
  std::mt19937 Rng(20240611);
  for (int Round = 0; Round < 3000; ++Round) {
    SCOPED_TRACE(Round);
    int Range = (Round % 3 == 0) ? 4 : (Round % 3 == 1 ? 50 : 1000000);  // small ranges: collinear runs
    std::uniform_int_distribution<int> Coord(-Range, Range);
    std::uniform_int_distribution<int> Count(3, 40);
    TPts P;
    int N = Count(Rng);
    for (int I = 0; I < N; ++I) P.push_back({Coord(Rng), Coord(Rng)});
    if (Round % 5 == 0) {  // points on a line through others, and repeats
      for (int I = 0; I < 10; ++I) P.push_back({I * 3 - 15, I * 2 - 10});
      P.push_back(P.front());
    }
    TPts Ref = ReferenceHull(P);
    TPts Got = ScanOf(P);
    if (Ref.size() < 3) {
      ASSERT_EQ(Got.size(), 1u) << Dump(P);  // everything on one line: the pivot alone
      EXPECT_EQ(Got[0], Ref.empty() ? P[0] : *std::min_element(Ref.begin(), Ref.end(), [](auto& A, auto& B) {
                  return A.Y != B.Y ? A.Y < B.Y : A.X < B.X;
                }));
    } else {
      // Comparing the printed lists also checks the starting point and the direction, not just
      // which points are on the hull.
      ASSERT_EQ(Dump(Got), Dump(Ref)) << "input " << Dump(P);
    }
  }
}

TEST(GrahamScan, NearlyParallelDirectionsKeepThePivot) {
  // Directions whose pseudo-angles agree in floating point but whose turns do not.
  TPts P{{0, 0}, {100000000, 1}, {99999999, 1}, {200000000, 3}, {1, 100000000}, {-5, 7}};
  // Seen from the pivot (0,0), the cross product of (100000000,1) and (99999999,1) is 100000000 -
  // 99999999 = 1, a real turn that an angle in floating point can lose.
  EXPECT_EQ(Dump(ScanOf(P)), Dump(ReferenceHull(P)));
}

TEST(GrahamScan, SpecifiedCases) {
  TGrahamScan Scan;
  Scan.AddPoint(10, 10);  // Margin 4
  EXPECT_EQ(Dump(Scan.CalcHull()), "(6,6)(14,6)(14,14)(6,14)");

  TGrahamScan Empty;
  EXPECT_TRUE(Empty.CalcHull().empty());

  TGrahamScan Rect;
  Rect.Margin = -5;
  Rect.AddRect({0, 0, 4, 4});
  // Shrinking a side of 4 by 5 at both ends would turn the rectangle inside out; it collapses to
  // its centre instead.
  EXPECT_EQ(Dump(Rect.Points()), "(2,2)(2,2)(2,2)(2,2)");
  Rect.Margin = 1;
  // Clear drops the points but keeps Margin, as the box grown by 1 below shows.
  Rect.Clear();
  Rect.AddRect({0, 0, 4, 4});
  EXPECT_EQ(Dump(Rect.Points()), "(-1,-1)(-1,5)(5,-1)(5,5)");

  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  EXPECT_EQ(TGrahamPoint::FromFloat(2.5, 3.5), TGrahamPoint(2, 4));
  EXPECT_EQ(TGrahamPoint::FromFloat(-2.5, -3.5), TGrahamPoint(-2, -4));
}

TEST(GrahamScan, UseBoundingBox) {
  TGrahamScan Scan;
  Scan.Margin = 0;
  Scan.AddPoint(3, 7);
  Scan.AddPoint(-1, 2);
  Scan.UseBoundingBox();
  EXPECT_EQ(Dump(Scan.Points()), "(-1,2)(-1,7)(3,2)(3,7)");
}

TEST(GrahamScan, RefusesNaNAndClampsHugeCoordinates) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  TGrahamScan Scan;
  EXPECT_FALSE(Scan.AddPoint(NaN, 0));
  EXPECT_FALSE(Scan.AddRect({0, NaN, 1, 1}));
  // A margin that is not a number spoils even a good point, so the point is refused and nothing is
  // added.
  Scan.Margin = NaN;
  EXPECT_FALSE(Scan.AddPoint(1, 1));
  EXPECT_TRUE(Scan.Points().empty());

  Scan.Margin = 0;
  EXPECT_TRUE(Scan.AddPoint(1e300, -Inf));
  EXPECT_TRUE(Scan.AddPoint(-1e300, Inf));
  EXPECT_TRUE(Scan.AddPoint(1e300, 1e300));
  EXPECT_TRUE(Scan.AddPoint(0, 0));
  const int32_t L = GrahamCoordinateLimit;
  // Infinities are clamped like other huge values. (0,0) lies on the line between the corners
  // (L,-L) and (-L,L), so it is missing from the hull.
  EXPECT_EQ(Dump(Scan.CalcHull()), Dump(TPts{{L, -L}, {L, L}, {-L, L}}));
}

TEST(GrahamScan, ShapeTests) {
  TFloatPoints Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The edges at x = 0 and y = 10 count as inside, those at x = 10 and y = 0 as outside. Fewer
  // than three points enclose nothing.
  EXPECT_TRUE(PointInPolygon(Square, {0, 5}));
  EXPECT_TRUE(PointInPolygon(Square, {5, 10}));
  EXPECT_FALSE(PointInPolygon(Square, {10, 5}));
  EXPECT_FALSE(PointInPolygon(Square, {5, 0}));
  EXPECT_FALSE(PointInPolygon({{0, 0}, {10, 0}}, {5, 0}));

  EXPECT_FALSE(PointInEllipse({0, 0, 0, 10}, {0, 5}));
  EXPECT_TRUE(PointInEllipse({0, 0, 20, 10}, {10, 5}));
  EXPECT_TRUE(PointInEllipse({0, 0, 20, 10}, {0, 5}));   // on the curve, inclusive
  EXPECT_FALSE(PointInEllipse({0, 0, 20, 10}, {1, 1}));  // a corner of the box

  EXPECT_TRUE(PointInDiamond({0, 0, 20, 10}, {10, 5}));
  // |2 - 10| / 10 + |1 - 5| / 5 = 1.6, and anything above 1 is outside.
  EXPECT_FALSE(PointInDiamond({0, 0, 20, 10}, {2, 1}));
  EXPECT_FALSE(PointInDiamond({0, 0, 20, 10}, {30, 5}));
}

TEST(MapHull, PolygonFromHull) {
  TMapHull Hull;
  EXPECT_EQ(Hull.LineWidth, 0.5);
  EXPECT_EQ(Hull.GetFirstPoint(), ZeroFloatPoint);
  EXPECT_FALSE(Hull.ContainsPoint({0, 0}));
  TGrahamScan Scan;
  Scan.AddPoint(10, 10);
  Hull.SetPoints(Scan.CalcHull());
  EXPECT_EQ(Hull.GetCount(), 4);
  EXPECT_EQ(Hull.GetFirstPoint(), (TFloatPoint{6, 6}));
  // The hull runs (6,6), (14,6), (14,14), (6,14), so the last point lies below the first.
  EXPECT_EQ(Hull.GetLastPoint(), (TFloatPoint{6, 14}));
  EXPECT_TRUE(Hull.ContainsPoint({10, 10}));
  EXPECT_FALSE(Hull.ContainsPoint({15, 10}));
}

// The developer's driver prints the scan's hull and refuses a coordinate that is not a number.
TEST(IwDevHull, PrintsTheHullAndRefusesNaN) {
  const std::string IwDev = std::string(IW_IWDEV_PATH);
  // The shell's printf turns each \n into a line break, so Input must hold no quote or percent
  // sign. The status of a pipeline is that of its last command, here the driver.
  auto Run = [&](const std::string& Input, int& Status) {
    std::string Cmd = "printf '" + Input + "' | '" + IwDev + "' hull 2>/dev/null";
    std::string Out;
    FILE* P = popen(Cmd.c_str(), "r");
    char Buf[256];
    while (size_t N = fread(Buf, 1, sizeof Buf, P)) Out.append(Buf, N);
    Status = pclose(P);
    return Out;
  };
  int Status = -1;
  // The blank line is skipped, (5,5) lies inside, and (5,0) and the rounded (2,0) lie on an edge.
  // The corners come back unmoved, so no margin is added.
  EXPECT_EQ(Run("0 0\\n10 0\\n\\n10 10\\n0 10\\n5 5\\n5 0\\n0 0\\n2.5 -0.4\\n", Status), "0 0\n10 0\n10 10\n0 10\n");
  EXPECT_EQ(Status, 0);
  Run("1 1\\nnan 2\\n3 3\\n", Status);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1) << Status;
  // 1e999 is beyond the range of a double. The driver refuses it, although AddPoint itself would
  // clamp an infinity.
  Run("1 1\\n1e999 2\\n", Status);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1) << Status;
}
