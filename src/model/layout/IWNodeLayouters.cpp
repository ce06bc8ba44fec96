// Free topic placement. Obstacles sit in a grid of cells, so that each candidate position is tested
// against the topics near it only: a topic farther than the least gap cannot refuse a candidate
// (the ellipses lie inside their rectangles), so the answers are those of testing every obstacle.
#include "model/layout/IWNodeLayouters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "foundation/GrahamScan.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"

namespace iw {

namespace {

// Moves topics to the first spot with enough room among candidates around a centre topic. The
// static placement methods build a layouter, fill its grid with obstacles and then place one topic
// or a whole branch. PlaceTopic tries preset spots for level 1, then rings of growing distance,
// then PlaceOutside as the last resort. The grid copies a topic's bounds when it is added, so a
// topic has to stand in its place before AddObstacle and be added before the searches it shall
// block. FindCentralThemeLocation uses no grid: it measures the hull of the map.
constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180;

TFloatPoint CentreOf(const TFloatRect& R) {
  return {R.Left + R.Width / 2, R.Top + R.Height / 2};
}
double DistanceOf(const TFloatPoint& A, const TFloatPoint& B) {
  return std::hypot(A.X - B.X, A.Y - B.Y);
}
TFloatRect MovedTo(const TFloatRect& R, const TFloatPoint& Centre) {
  return {Centre.X - R.Width / 2, Centre.Y - R.Height / 2, R.Width, R.Height};
}
// The edges touch: a gap of 0 is not an overlap for the grid, only for EllipseGap.
bool RectsMeet(const TFloatRect& A, const TFloatRect& B) {
  return A.Left <= B.Right() && B.Left <= A.Right() && A.Top <= B.Bottom() && B.Top <= A.Bottom();
}
// Only the direction of the far point counts, because EllipseBorderPoint scales it back to the
// border; the 1000 has no influence unless R has no width or height, when the point comes back as
// it is.
double EllipseRadius(const TFloatRect& R, double Angle) {
  const TFloatPoint C = CentreOf(R);
  return DistanceOf(C, EllipseBorderPoint(R, {C.X + 1000 * std::cos(Angle), C.Y + 1000 * std::sin(Angle)}));
}

// The order is the order of preference: 0, 30 and -30 degrees first, then the 5 degree steps up to
// 45 on both sides fill the gaps.
TAngleList MakeChildAngles() {
  TAngleList L;
  L.AddRange(Pi / 4, Pi / 6);
  L.AddRange(Pi / 4, 5 * Degree);
  return L;
}
// Runs clockwise from -60 degrees through the right side to the left one; only the closing -120
// breaks the ascending order, which PlaceSibling relies on when it looks for the first angle not
// below a given one.
TAngleList MakeFirstLevelAngles() {
  TAngleList L;
  for (double D : {-60.0, -180.0 / 7, 0.0, 180.0 / 7, 60.0, 120.0, 180 - 180.0 / 7, 180.0, 180 + 180.0 / 7, -120.0})
    L.Add(D * Degree);
  return L;
}
TAngleList MakeAllAngles() {
  TAngleList L;
  L.AddRange(Pi, Pi / 6);
  L.AddRange(Pi, 10 * Degree);
  return L;
}

// Every topic of the map, or those outside a branch.
std::vector<TMindMapNode*> AllTopics(const TMindMap& Map) {
  std::vector<TMindMapNode*> List;
  List.reserve(static_cast<size_t>(Map.GetNodeCount()));
  for (int I = 0; I < Map.GetNodeCount(); ++I) List.push_back(Map.GetNode(I));
  return List;
}

}  // namespace

// ---- Angle lists

void TAngleList::Add(double A) {
  if (!Contains(A)) FItems.push_back(A);
}

// Angles are compared as plain numbers, not modulo a full turn, so Pi and -Pi both stay in a list.
bool TAngleList::Contains(double A) const noexcept {
  return std::any_of(FItems.begin(), FItems.end(), [A](double E) { return std::abs(E - A) <= 0.0174532925199433; });
}

void TAngleList::AddRange(double Max, double Step) {
  // The 0.001 keeps Max itself in the list when the summed steps end slightly above it. For D = 0
  // the second Add finds the 0 just added and drops out.
  for (double D = 0; D <= Max + 0.001; D += Step) {
    Add(D);
    Add(-D);
  }
}

TAngleList TAngleList::RotatedCopy(const TAngleList& Source, int N) {
  TAngleList L;
  const int Count = Source.Count();
  // An N outside the list is clamped, so that both iterator ranges stay valid; 0 and Count both
  // give the source order.
  N = std::clamp(N, 0, Count);
  L.FItems.insert(L.FItems.end(), Source.FItems.begin() + N, Source.FItems.end());
  L.FItems.insert(L.FItems.end(), Source.FItems.begin(), Source.FItems.begin() + N);
  return L;
}

// ---- Ellipse measures

TFloatPoint EllipseBorderPoint(const TFloatRect& R, const TFloatPoint& P) noexcept {
  const TFloatPoint C = CentreOf(R);
  if (R.Width == 0 || R.Height == 0 || P == C) return P;
  const double DX = P.X - C.X, DY = P.Y - C.Y;
  const double A = R.Width / 2, B = R.Height / 2;
  // T scales the vector from the centre until it satisfies the ellipse equation. In a 200 by 100
  // rectangle, a point 200 to the right has DX / A = 2, so T = 0.5 and the border point lies 100
  // to the right.
  const double T = 1 / std::sqrt((DX / A) * (DX / A) + (DY / B) * (DY / B));
  return {C.X + T * DX, C.Y + T * DY};
}

double EllipseGap(const TFloatRect& A, const TFloatRect& B) noexcept {
  if (FloatRectsIntersect(A, B)) return 0;
  return DistanceOf(EllipseBorderPoint(A, CentreOf(B)), EllipseBorderPoint(B, CentreOf(A)));
}

// ---- Obstacle grid

class TIWNodeLayouter::TObstacleGrid {
 public:
  struct TObstacle {
    const TMindMapNode* Topic;
    TFloatRect Bounds;
  };

  // The obstacle keeps the bounds of this moment; moving the topic later does not move it in the
  // grid. Rectangles outside the cell limits or over more than 64 cells go to FLarge, which every
  // query looks through.
  void Add(const TMindMapNode& Topic) {
    const TFloatRect R = Topic.Bounds();
    const int Index = static_cast<int>(FObstacles.size());
    FObstacles.push_back({&Topic, R});
    FStamps.push_back(0);
    const TCellRange C = Cells(R);
    if (!C.Valid || (C.X1 - C.X0 + 1) * (C.Y1 - C.Y0 + 1) > MaxCellsPerObstacle) {
      FLarge.push_back(Index);
      return;
    }
    for (int64_t Y = C.Y0; Y <= C.Y1; ++Y)
      for (int64_t X = C.X0; X <= C.X1; ++X) FCells[Key(X, Y)].push_back(Index);
  }

  // Calls Visit for each obstacle whose rectangle meets R, once each, until Visit answers false.
  template <class TVisit>
  bool ForEachNear(const TFloatRect& R, TVisit&& Visit) const {
    // A new query number makes all older stamps stale without clearing them. Stamps start at 0 and
    // the first query is 1, so a fresh obstacle is never taken for visited. Visit must not query
    // the same grid again, since that would change the number under the running query.
    ++FQuery;
    auto Check = [&](int Index) {
      if (FStamps[Index] == FQuery) return true;
      FStamps[Index] = FQuery;
      const TObstacle& O = FObstacles[Index];
      return !RectsMeet(O.Bounds, R) || Visit(O);
    };
    for (int Index : FLarge)
      if (!Check(Index)) return false;
    const TCellRange C = Cells(R);
    // A query larger than the map has obstacles (a huge topic being placed) costs less, and
    // answers the same, by a look at every obstacle than by a look into every cell.
    if (!C.Valid || (C.X1 - C.X0 + 1) * (C.Y1 - C.Y0 + 1) > static_cast<int64_t>(FObstacles.size())) {
      for (size_t I = 0; I < FObstacles.size(); ++I)
        if (!Check(static_cast<int>(I))) return false;
      return true;
    }
    for (int64_t Y = C.Y0; Y <= C.Y1; ++Y)
      for (int64_t X = C.X0; X <= C.X1; ++X) {
        auto It = FCells.find(Key(X, Y));
        if (It == FCells.end()) continue;
        for (int Index : It->second)
          if (!Check(Index)) return false;
      }
    return true;
  }

 private:
  static constexpr double CellSize = 256;
  static constexpr int64_t MaxCellsPerObstacle = 64;
  // Bounds the cell indices to 2^20 either way, which keeps the conversion to integers, the cell
  // count product and Key within range.
  static constexpr double CellLimit = 1 << 20;

  struct TCellRange {
    bool Valid;
    int64_t X0, Y0, X1, Y1;
  };
  static TCellRange Cells(const TFloatRect& R) {
    const double V[] = {R.Left / CellSize, R.Top / CellSize, R.Right() / CellSize, R.Bottom() / CellSize};
    for (double D : V)
      if (!std::isfinite(D) || std::abs(D) > CellLimit) return {false, 0, 0, 0, 0};
    // Floor, not truncation, keeps cells even below zero: a left edge at -10 falls into cell -1.
    // The last cell is included, so a rectangle from 0 to 256 covers cells 0 and 1 and touching
    // rectangles share a cell.
    return {true, static_cast<int64_t>(std::floor(V[0])), static_cast<int64_t>(std::floor(V[1])),
            static_cast<int64_t>(std::floor(V[2])), static_cast<int64_t>(std::floor(V[3]))};
  }
  // The shift by 2^22 makes both indices positive, and Y then stays below 2^24, so different cells
  // cannot get the same key.
  static int64_t Key(int64_t X, int64_t Y) { return (X + (1 << 22)) * (int64_t(1) << 24) + (Y + (1 << 22)); }

  std::vector<TObstacle> FObstacles;
  std::vector<int> FLarge;
  std::unordered_map<int64_t, std::vector<int>> FCells;
  mutable std::vector<uint64_t> FStamps;
  mutable uint64_t FQuery = 0;
};

// ---- TIWNodeLayouter

const TAngleList& TIWNodeLayouter::ChildAngles() {
  static const TAngleList L = MakeChildAngles();
  return L;
}
const TAngleList& TIWNodeLayouter::FirstLevelAngles() {
  static const TAngleList L = MakeFirstLevelAngles();
  return L;
}
const TAngleList& TIWNodeLayouter::AllAngles() {
  static const TAngleList L = MakeAllAngles();
  return L;
}

TIWNodeLayouter::TIWNodeLayouter(const TMindMap& Map) : FMap(Map), FObstacles(std::make_unique<TObstacleGrid>()) {}
// Defined here because the unique_ptr needs the complete TObstacleGrid to delete it, and the
// header only declares that class.
TIWNodeLayouter::~TIWNodeLayouter() = default;

void TIWNodeLayouter::AddObstacle(const TMindMapNode& Topic) {
  FObstacles->Add(Topic);
}

// Tests T as if centred on P, without moving it. T itself and its parent do not count, so callers
// may leave both in the grid; the distance to the parent comes from how the candidates are
// computed.
bool TIWNodeLayouter::Fits(const TFloatPoint& P, const TMindMapNode& T) const {
  const TFloatRect R = MovedTo(T.Bounds(), P);
  const TMindMapNode* Parent = T.GetParent();
  const TFloatRect Near{R.Left - Distance, R.Top - Distance, R.Width + 2 * Distance, R.Height + 2 * Distance};
  return FObstacles->ForEachNear(Near, [&](const TObstacleGrid::TObstacle& O) {
    return O.Topic == &T || O.Topic == Parent || EllipseGap(R, O.Bounds) >= Distance;
  });
}

// Unlike Fits, this counts the parent as an obstacle and compares rectangles, with T's widened by
// 8 at the sides and 2 above and below.
bool TIWNodeLayouter::Overlaps(const TMindMapNode& T) const {
  const TFloatRect B = T.Bounds();
  const TFloatRect R{B.Left - 8, B.Top - 2, B.Width + 16, B.Height + 4};
  return !FObstacles->ForEachNear(
      R, [&](const TObstacleGrid::TObstacle& O) { return O.Topic == &T || !FloatRectsIntersect(R, O.Bounds); });
}

bool TIWNodeLayouter::TryPresetAngles(TMindMapNode& T, const TMindMapNode& Centre, int StartIndex) {
  const double K = std::min(Distance / 30, 1.6);
  // Straight sideways the cosine adds 100, which leaves Distance + 2 between the borders. With
  // widths 100 and 200 and a Distance of 30, X is 150 + 30 + 2 - 100 = 82, the centres lie 182
  // apart and the gap is 32. K * 70 is the lower bound for small topics: 70 at Distance 30, 112 at
  // 80.
  const double X = std::max(K * 70, (T.GetSize().X + Centre.GetSize().X) / 2 + Distance + 2 - 100);
  const TFloatPoint C = Centre.Position();
  const TAngleList Angles = TAngleList::RotatedCopy(FirstLevelAngles(), StartIndex);
  for (double A : Angles.Items()) {
    double DX = 100 * std::cos(A);
    DX += DX >= 0 ? X : -X;
    const TFloatPoint P{C.X + DX, C.Y + 300 * std::sin(A)};
    if (Fits(P, T)) {
      T.SetPosition(P);
      return true;
    }
  }
  return false;
}

bool TIWNodeLayouter::SearchAround(TMindMapNode& T, const TMindMapNode& Centre, double MaxDistance,
                                   double StartDistance, double BaseAngle, const TAngleList& Angles) {
  const TFloatRect CB = Centre.Bounds(), TB = T.Bounds();
  const TFloatPoint C = Centre.Position();
  // Distance is the outer loop, so a nearer spot at a less preferred angle wins over a farther one
  // at the best angle.
  for (double D = StartDistance; D <= MaxDistance; D += 20)
    for (double A : Angles.Items()) {
      const double G = A + BaseAngle;
      // An ellipse has the same radius in opposite directions, so D is the gap left between the
      // borders along the ray: radii of 100 and 50 with D = 30 put the centres 180 apart.
      const double R = EllipseRadius(CB, G) + D + EllipseRadius(TB, G);
      const TFloatPoint P{C.X + R * std::cos(G), C.Y + R * std::sin(G)};
      if (Fits(P, T)) {
        T.SetPosition(P);
        return true;
      }
    }
  return false;
}

void TIWNodeLayouter::PlaceOutside(TMindMapNode& T, const TMindMapNode& Centre) {
  const TFloatRect B = FMap.Bounds(THiddenElements::heInclude);
  const TFloatPoint P = T.Position();
  double DM = 1e300;
  for (const TFloatPoint& Corner : {TFloatPoint{B.Left, B.Top}, TFloatPoint{B.Right(), B.Top},
                                    TFloatPoint{B.Left, B.Bottom()}, TFloatPoint{B.Right(), B.Bottom()}})
    DM = std::min(DM, DistanceOf(P, Corner));
  const double E = std::max(T.GetSize().X, T.GetSize().Y);
  TAngleList Angles;
  Angles.AddRange(Pi, Pi / 2);
  Angles.AddRange(Pi, Pi / 4);
  Angles.AddRange(Pi, Pi / 8);
  // The rings start at the distance from T's present position to the nearest corner of the map's
  // bounds. If none of them has room, T keeps its position.
  SearchAround(T, Centre, 2 * DM + Distance + E, DM, 0, Angles);
}

void TIWNodeLayouter::PlaceTopic(TMindMapNode& T) {
  const TMindMapNode* Parent = T.GetParent();
  if (!Parent || !T.IsVisible()) return;
  const int Level = T.GetLevel();
  if (Level == 1 && TryPresetAngles(T, *Parent, 0)) return;
  bool Placed;
  if (Level < 2) {
    Placed = SearchAround(T, *Parent, 1000, Distance, 0, AllAngles());
  } else {
    // Children go on in the direction from grandparent to parent, up to 45 degrees to either side.
    // This relies on a topic of level 2 or more having a grandparent.
    const double Base = VectorAngle(Parent->GetParent()->Position(), Parent->Position());
    Placed = SearchAround(T, *Parent, 1000, Distance, Base, ChildAngles());
  }
  if (!Placed) PlaceOutside(T, *Parent);
}

void TIWNodeLayouter::PlaceSibling(TMindMapNode& T) {
  const TMindMapNode* Parent = T.GetParent();
  if (!Parent || !T.IsVisible()) return;
  if (T.GetLevel() == 1) {
    int Start = 0;
    const auto& Siblings = Parent->Children();
    auto It = std::find(Siblings.begin(), Siblings.end(), &T);
    if (It != Siblings.begin() && It != Siblings.end()) {
      // Starts at the first preset angle not below the previous sibling's, so new siblings follow
      // it around the parent: after one at 10 degrees the search begins at about 25.7. With no
      // such angle, or no previous sibling, it begins at index 0.
      const double A = VectorAngle(Parent->Position(), (*(It - 1))->Position());
      const auto& Angles = FirstLevelAngles().Items();
      for (size_t I = 0; I < Angles.size(); ++I)
        if (Angles[I] >= A) {
          Start = static_cast<int>(I);
          break;
        }
    }
    if (TryPresetAngles(T, *Parent, Start)) return;
  }
  PlaceTopic(T);
}

void TIWNodeLayouter::PlaceNearMainTheme(TMindMapNode& Topic) {
  const TMindMap* Map = Topic.GetMap();
  if (!Map) return;
  TIWNodeLayouter L(*Map);
  // Must be set before the search, as Fits and TryPresetAngles read it.
  L.Distance = 80;
  for (const TMindMapNode* T : AllTopics(*Map)) L.AddObstacle(*T);
  const TMindMapNode* Main = Map->GetMainCentralTheme();
  if (!Main || Main == &Topic) return;
  if (!L.TryPresetAngles(Topic, *Main, 0) && !L.SearchAround(Topic, *Main, 1000, 80, 0, AllAngles()))
    L.PlaceOutside(Topic, *Main);
}

void TIWNodeLayouter::PlaceNewTopic(TMindMapNode& Topic) {
  const TMindMap* Map = Topic.GetMap();
  if (!Map) return;
  TIWNodeLayouter L(*Map);
  for (const TMindMapNode* T : AllTopics(*Map)) L.AddObstacle(*T);
  L.PlaceTopic(Topic);
}

void TIWNodeLayouter::PlaceNewSiblingTopic(TMindMapNode& Topic) {
  const TMindMap* Map = Topic.GetMap();
  if (!Map) return;
  TIWNodeLayouter L(*Map);
  for (const TMindMapNode* T : AllTopics(*Map)) L.AddObstacle(*T);
  L.PlaceSibling(Topic);
}

void TIWNodeLayouter::MoveTopicOutOfOverlap(TMindMapNode& Topic) {
  TMindMap* Map = Topic.GetMap();
  const TMindMapNode* Parent = Topic.GetParent();
  if (!Map || !Parent) return;
  // Has to come before the obstacles are added, because the grid copies their bounds.
  Map->UpdateLayout();
  TIWNodeLayouter L(*Map);
  for (const TMindMapNode* T : AllTopics(*Map))
    if (T != &Topic) L.AddObstacle(*T);
  if (!L.Overlaps(Topic)) return;
  TMapUpdate Update(*Topic.GetMap());
  const TFloatPoint Q = Parent->Position(), Former = Topic.Position();
  double D = DistanceOf(Q, Former);
  const double G = VectorAngle(Q, Former);
  // Topic slides outwards along its ray from the parent in steps of 10. From a distance of 50 it
  // is tried at 60, 70 and so on up to 300; from 200 the limit is 600.
  const double Limit = std::max(3 * D, 300.0);
  while (D < Limit) {
    D += 10;
    Topic.SetPosition({Q.X + D * std::cos(G), Q.Y + D * std::sin(G)});
    if (!L.Overlaps(Topic)) return;
  }
  // PlaceTopic starts from the old position again: PlaceOutside measures from it, and the topic
  // stays there if no room is found.
  Topic.SetPosition(Former);
  L.PlaceTopic(Topic);
}

void TIWNodeLayouter::PlaceSubtreeTopics(TMindMapNode& Topic, TSubtreeRoot Root) {
  const TMindMap* Map = Topic.GetMap();
  if (!Map) return;
  std::vector<TMindMapNode*> Branch;
  Topic.AddSubtreeToList(Branch);
  // Relies on AddSubtreeToList putting the topic itself first. Left out of the branch, it becomes
  // an obstacle like the topics outside.
  if (Root == TSubtreeRoot::srExclude) Branch.erase(Branch.begin());
  std::vector<const TMindMapNode*> Sorted(Branch.begin(), Branch.end());
  // Sorted by address only for the binary search; Branch keeps the order in which topics are
  // placed.
  std::sort(Sorted.begin(), Sorted.end());
  TIWNodeLayouter L(*Map);
  for (const TMindMapNode* T : AllTopics(*Map))
    if (!std::binary_search(Sorted.begin(), Sorted.end(), T)) L.AddObstacle(*T);
  TMapUpdate Update(*Topic.GetMap());
  for (TMindMapNode* T : Branch) {
    L.PlaceTopic(*T);
    // Added only now, so the topic blocks later ones from its new place and its old one blocks
    // nothing.
    L.AddObstacle(*T);
  }
}

void TIWNodeLayouter::PlaceTopicWithSubtree(TMindMapNode& Topic) {
  const TMindMap* Map = Topic.GetMap();
  if (!Map) return;
  std::vector<TMindMapNode*> Branch;
  Topic.AddSubtreeToList(Branch);
  const TFloatPoint Start = Topic.Position();
  // Taken before the move, so that the descendants can regain their places relative to the topic.
  // Only the topic itself is tested for room.
  std::vector<TFloatPoint> Offsets;
  for (const TMindMapNode* T : Branch) Offsets.push_back({T->Position().X - Start.X, T->Position().Y - Start.Y});
  std::vector<const TMindMapNode*> Sorted(Branch.begin(), Branch.end());
  std::sort(Sorted.begin(), Sorted.end());
  TIWNodeLayouter L(*Map);
  for (const TMindMapNode* T : AllTopics(*Map))
    if (!std::binary_search(Sorted.begin(), Sorted.end(), T)) L.AddObstacle(*T);
  TMapUpdate Update(*Topic.GetMap());
  L.PlaceTopic(Topic);
  const TFloatPoint P = Topic.Position();
  for (size_t I = 1; I < Branch.size(); ++I) Branch[I]->SetPosition({P.X + Offsets[I].X, P.Y + Offsets[I].Y});
}

TFloatPoint TIWNodeLayouter::FindCentralThemeLocation(const TMindMap& Map) {
  if (Map.GetNodeCount() == 0) return Map.Center();
  TGrahamScan Scan;
  Scan.Margin = 75;
  auto AddElements = [&](const TCompositeElement& E) {
    for (int I = 0; I < E.GetElementCount(); ++I) Scan.AddRect(E.GetElement(I)->Bounds());
  };
  for (const TMindMapNode* T : AllTopics(Map)) {
    Scan.AddRect(T->Bounds());
    AddElements(*T);
    AddElements(T->GetParentRelation());
  }
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) AddElements(*Map.GetCrossLink(I));
  const std::vector<TGrahamPoint>& Hull = Scan.CalcHull();
  if (Hull.empty()) return Map.Center();
  TFloatRectUnion Themes;
  // Themes enter as points without size, so the middle depends on their positions and not on how
  // large they are.
  for (const TMindMapNode* T : Map.CentralThemes()) Themes.Add({T->Position().X, T->Position().Y, 0, 0});
  const TFloatPoint C = CentreOf(Themes.Rect());
  TFloatPoint Best;
  double BestDistance = 0;
  for (size_t I = 0; I < Hull.size(); ++I) {
    const TFloatPoint A = Hull[I].ToFloatPoint(), B = Hull[(I + 1) % Hull.size()].ToFloatPoint();
    const double DX = B.X - A.X, DY = B.Y - A.Y, Length2 = DX * DX + DY * DY;
    TFloatPoint P = A;
    double D = 1e50;
    if (Length2 > 0) {
      // Projects C onto the edge and clamps to its ends. For an edge from (0, 0) to (100, 0) and C
      // at (30, 40), T is 0.3, P is (30, 0) and D is 40.
      const double T = std::clamp(((C.X - A.X) * DX + (C.Y - A.Y) * DY) / Length2, 0.0, 1.0);
      P = {A.X + T * DX, A.Y + T * DY};
      D = DistanceOf(P, C);
    }
    // The first edge is taken even when its length is 0, so a hull of a single point still gives
    // that point; the 1e50 lets any real edge replace it.
    if (I == 0 || D < BestDistance) {
      Best = P;
      BestDistance = D;
    }
  }
  return Best;
}

}  // namespace iw
