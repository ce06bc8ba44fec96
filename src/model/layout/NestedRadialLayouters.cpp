// The radial sub-layouter (descendants on rings around the topic, each branch in a sector as wide
// as its weight) and the matrix sub-layouter (a branch as a table whose columns are generations).
// Below both every topic has kind 0, so each handles its whole branch; the walks are iterative.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/document/IWMindMaps.h"
#include "model/layout/NestedLayoutKit.h"
#include "platform/SysUtils.h"

namespace iw::nestedlayout {

namespace {

using enum TLayoutDirection;
using enum TLayoutFlow;

constexpr double Pi = std::numbers::pi;
constexpr double HiddenDiameter = 24;
constexpr double RingGap = 24;
constexpr double NeighbourGap = 12;
constexpr double MaxMargin = 0.0698131700797732;  // 4 degrees
constexpr double ExpandThreshold = 1.05;
// Neighbours nearer than this stand on the same spot: no ring radius separates them.
constexpr double CoincidentDistance = 1e-6;
// Rings never grow beyond this radius, whatever crowding asks for.
constexpr double MaxRingRadius = 1e7;

bool ShowsChildren(const TMindMapNode& T) {
  return T.IsVisible() && HasShownChildren(T);
}

double Diameter(const TMindMapNode& T) {
  if (!T.IsVisible()) return HiddenDiameter;
  const TFloatPoint S = T.GetSize();
  switch (T.GetStyle().GetBorderStyle()) {
    case sbsEllipse:
    case sbsCircle:
    case sbsDiamond:
      return std::max(S.X, S.Y);
    default:
      return std::hypot(S.X, S.Y);
  }
}

// The factor by which a ring must grow so that neighbours of diameters DA and DB, Distance apart,
// stand their diameters' half-sum plus 12 apart; 0 when they already do or when they coincide.
double CrowdingFactor(double DA, double DB, double Distance) {
  const double Need = (DA + DB) / 2 + NeighbourGap;
  if (Distance >= Need || Distance < CoincidentDistance) return 0;
  return Need / Distance;
}

// The largest crowding factor of the neighbours in order, with the pair last-first when asked;
// PositionOf(I) is where Ring[I] stands.
template <class TPositionOf>
double RingCrowding(const std::vector<TMindMapNode*>& Ring, bool Closed, TPositionOf PositionOf) {
  double F = 0;
  auto Pair = [&](size_t A, size_t B) {
    const TFloatPoint PA = PositionOf(A), PB = PositionOf(B);
    F = std::max(F,
                 CrowdingFactor(Ring[A]->SubtreeSize.Y, Ring[B]->SubtreeSize.Y, std::hypot(PA.X - PB.X, PA.Y - PB.Y)));
  };
  for (size_t I = 1; I < Ring.size(); ++I) Pair(I - 1, I);
  if (Closed && Ring.size() >= 2) Pair(Ring.size() - 1, 0);
  return F;
}

class TNestedRadialLayouter : public TSubLayouter {
 public:
  using TSubLayouter::TSubLayouter;

  std::vector<TMindMapNode*> RingTopics;
  TFloatPoint Centre;
  std::vector<double> RingRadii;  // whole numbers

  void Measure(TMindMapNode& T, int) override {
    // An enclosing branch reserves room for the radial topic alone; the box lies on the topic.
    T.SubtreeSize = T.GetSize();
    T.SubtreeOffset = {T.SubtreeSize.X / 2, T.SubtreeSize.Y / 2};
  }

  void Arrange(TMindMapNode& T, int, const std::optional<TFloatPoint>& Position) override;

 private:
  // The topics of the branch by depth below T (entry 0 holds T), not below collapsed or hidden
  // topics.
  std::vector<std::vector<TMindMapNode*>> FDepths;
  double FFrom = 0, FTo = 0;

  void Weigh(TMindMapNode& T);
  void SizeRings();
  // The angle of each topic of FDepths: the middle of its sector.
  std::vector<std::vector<double>> FAngles;

  void ComputeSectorAngles();
  void ExpandRings();
  void PlaceOnRings();
  void PlaceCompact(TMindMapNode& T);
  void PlaceChildren(TMindMapNode& T, double R, double From, double To, std::vector<std::pair<double, double>>* Shares);
  double Margin(const TMindMapNode& T, double From, double To, bool Applies) const {
    if (!Applies || !T.GetParent() || T.GetParent()->GetChildCount() < 2) return 0;
    return std::min(0.05 * (To - From), MaxMargin);
  }
  static double WeightSum(const TMindMapNode& T) {
    double W = 0;
    for (const TMindMapNode* C : T.Children()) W += C->SubtreeSize.X;
    return std::max(W, 1.0);
  }
};

void TNestedRadialLayouter::Arrange(TMindMapNode& T, int, const std::optional<TFloatPoint>& Position) {
  if (Position) T.SetPosition(Snap(*Position));
  T.DirectionFlags = {};
  T.ConnectionPoint = T.Position();
  if (T.IsCollapsed() || !T.IsVisible()) return;
  Weigh(T);
  if (Direction == ldEqualAngles)
    for (TMindMapNode* C : T.Children()) C->SubtreeSize.X = 1;
  Centre = T.Position();
  if (!T.GetParent() && T.GetChildCount() >= 2) {
    FFrom = -Pi / 2;
    FTo = 3 * Pi / 2;
  } else {
    const double A = T.GetParent() ? VectorAngle(T.GetParent()->Position(), T.Position()) : 0;
    FFrom = A - Pi / 2;
    FTo = A + Pi / 2;
  }
  RingRadii.assign(1, 0);
  if (Flow == lfCompact) {
    PlaceCompact(T);
  } else {
    SizeRings();
    ComputeSectorAngles();
    ExpandRings();
    PlaceOnRings();
  }
  Driver.Builder.BuildCentredConnections(&T, ZeroFloatPoint, TAutomaticBranches::abEnter);
  // The radial topic keeps its box on itself, whatever the rings took.
  T.SubtreeSize = T.GetSize();
  T.SubtreeOffset = {T.SubtreeSize.X / 2, T.SubtreeSize.Y / 2};
}

void TNestedRadialLayouter::Weigh(TMindMapNode& T) {
  FDepths.assign(1, {&T});
  for (size_t K = 0; K < FDepths.size() && K < static_cast<size_t>(MaxLayoutDepth); ++K) {
    std::vector<TMindMapNode*> Next;
    for (TMindMapNode* N : FDepths[K])
      if (ShowsChildren(*N)) Next.insert(Next.end(), N->Children().begin(), N->Children().end());
    if (Next.empty()) break;
    FDepths.push_back(std::move(Next));
  }
  // Bottom-up: (weight, diameter); a weight is at least the topic's diameter.
  for (size_t K = FDepths.size(); K-- > 0;)
    for (TMindMapNode* N : FDepths[K]) {
      const double D = Diameter(*N);
      double W = 0;
      if (ShowsChildren(*N) && K + 1 < FDepths.size())
        for (const TMindMapNode* C : N->Children()) W += C->SubtreeSize.X;
      N->SubtreeSize = {std::max(D, W), D};
    }
}

void TNestedRadialLayouter::SizeRings() {
  // Ring k holds the children of the topics at depth k (the radial topic has depth 1).
  for (size_t K = 0; K < FDepths.size(); ++K) {
    if (RingRadii.size() < K + 2) RingRadii.resize(K + 2, 0);
    for (const TMindMapNode* N : FDepths[K]) {
      double G = 12;
      if (N->IsVisible()) {
        double Largest = 0;
        if (ShowsChildren(*N) && K + 1 < FDepths.size())
          for (const TMindMapNode* C : N->Children()) Largest = std::max(Largest, C->SubtreeSize.Y);
        G = (Largest + N->SubtreeSize.Y) / 2 + RingGap;
      }
      RingRadii[K + 1] = std::max(RingRadii[K + 1], static_cast<double>(Round(G)));
    }
  }
  for (size_t I = 1; I < RingRadii.size(); ++I) RingRadii[I] += RingRadii[I - 1];
}

void TNestedRadialLayouter::ComputeSectorAngles() {
  // Depth by depth: the children of the topics at one depth follow each other in the next.
  FAngles.assign(FDepths.size(), {});
  FAngles[0].assign(1, (FFrom + FTo) / 2);
  std::vector<std::pair<double, double>> Sectors{{FFrom, FTo}};
  for (size_t K = 0; K + 1 < FDepths.size(); ++K) {
    std::vector<std::pair<double, double>> Next;
    Next.reserve(FDepths[K + 1].size());
    for (size_t J = 0; J < FDepths[K].size(); ++J) {
      const TMindMapNode& N = *FDepths[K][J];
      if (!ShowsChildren(N)) continue;
      const auto [From, To] = Sectors[J];
      const double W = WeightSum(N);
      const double E = Margin(N, From, To, K > 0);
      double S = From + E;
      const double Span = (To - E) - S;
      for (const TMindMapNode* C : N.Children()) {
        const double Share = Span * C->SubtreeSize.X / W;
        Next.emplace_back(S, S + Share);
        S += Share;
      }
    }
    for (const auto& [From, To] : Next) FAngles[K + 1].push_back((From + To) / 2);
    Sectors = std::move(Next);
  }
}

void TNestedRadialLayouter::ExpandRings() {
  // Angles do not depend on the radii: each ring is tested at its current radius.
  for (size_t I = 1; I < RingRadii.size() && I < FDepths.size(); ++I) {
    RingTopics = FDepths[I];
    if (RingTopics.size() < 2) continue;
    const double R = RingRadii[I];
    // Neighbours on one ring stand a chord apart: 2 R sin(half the angle between them).
    const std::vector<double>& Angles = FAngles[I];
    double F = 0;
    auto Pair = [&](size_t A, size_t B) {
      const double Distance = 2 * R * std::abs(std::sin((Angles[A] - Angles[B]) / 2));
      F = std::max(F, CrowdingFactor(RingTopics[A]->SubtreeSize.Y, RingTopics[B]->SubtreeSize.Y, Distance));
    };
    for (size_t J = 1; J < RingTopics.size(); ++J) Pair(J - 1, J);
    if (I == 1) Pair(RingTopics.size() - 1, 0);
    if (F <= ExpandThreshold) continue;
    const double Growth = Round(std::min(RingRadii[I] * (F - 1), MaxRingRadius));
    for (size_t J = I; J < RingRadii.size(); ++J) RingRadii[J] = std::min(RingRadii[J] + Growth, MaxRingRadius);
  }
}

void TNestedRadialLayouter::PlaceOnRings() {
  for (size_t K = 1; K < FDepths.size(); ++K)
    for (size_t J = 0; J < FDepths[K].size(); ++J)
      FDepths[K][J]->SetPosition(
          Snap(PointAtAngle(Centre, FAngles[K][J], RingRadii[std::min(K, RingRadii.size() - 1)])));
}

void TNestedRadialLayouter::PlaceChildren(TMindMapNode& T, double R, double From, double To,
                                          std::vector<std::pair<double, double>>* Shares) {
  const double W = WeightSum(T);
  double S = From;
  for (TMindMapNode* C : T.Children()) {
    const double Share = (To - From) * C->SubtreeSize.X / W;
    C->SetPosition(Snap(PointAtAngle(Centre, S + Share / 2, R)));
    if (Shares) Shares->emplace_back(S, S + Share);
    S += Share;
  }
}

void TNestedRadialLayouter::PlaceCompact(TMindMapNode& Root) {
  struct TItem {
    TMindMapNode* Node;
    size_t Depth;
    double From, To;
  };
  std::vector<TItem> Stack{{&Root, 1, FFrom, FTo}};
  while (!Stack.empty()) {
    TItem It = Stack.back();
    Stack.pop_back();
    TMindMapNode& T = *It.Node;
    if (!ShowsChildren(T) || It.Depth >= static_cast<size_t>(MaxLayoutDepth)) continue;
    double L = 0, DM = 0;
    for (const TMindMapNode* C : T.Children()) {
      L += C->SubtreeSize.Y + NeighbourGap;
      DM = std::max(DM, C->SubtreeSize.Y);
    }
    double R = RingRadii[It.Depth - 1] + (T.SubtreeSize.Y + DM) / 2 + RingGap;
    const double Span = std::abs(It.To - It.From);
    if (Span > CoincidentDistance) R = std::max(R, L / Span);
    const double E = Margin(T, It.From, It.To, It.Depth > 1);
    It.From += E;
    It.To -= E;
    PlaceChildren(T, R, It.From, It.To, nullptr);
    const auto& Children = T.Children();
    const double F = RingCrowding(Children, It.Depth == 1 && T.GetChildCount() > 2,
                                  [&](size_t J) { return Children[J]->Position(); });
    if (F > ExpandThreshold) R *= F;
    R = std::min(R, MaxRingRadius);
    if (RingRadii.size() <= It.Depth) RingRadii.resize(It.Depth + 1, 0);
    RingRadii[It.Depth] = Round(R);
    std::vector<std::pair<double, double>> Shares;
    PlaceChildren(T, R, It.From, It.To, &Shares);
    // Depth first, the first child's branch before the second's, as the rings are sized in turn.
    for (size_t I = Children.size(); I-- > 0;)
      Stack.push_back({Children[I], It.Depth + 1, Shares[I].first, Shares[I].second});
  }
}

// ---- Matrix

constexpr TFloatPoint HiddenCell{44, 19};
constexpr TFloatPoint CellPadding{12, 3};

class TNestedMatrixLayouter : public TSubLayouter {
 public:
  using TSubLayouter::TSubLayouter;

  bool Rightward = true;
  double TableWidth = 0;
  double TableHeight = 0;
  std::vector<TMindMapNode*> Column;

  void Measure(TMindMapNode& T, int Level) override;
  void Arrange(TMindMapNode& T, int Level, const std::optional<TFloatPoint>& Position) override;

 private:
  void SizeTable(TMindMapNode& T);
  void PlaceCells(TMindMapNode& T, const TFloatPoint& Start);
  double H() const { return Rightward ? 1 : -1; }
  // The offset of the topic in its table box.
  static TFloatPoint OwnOffset(const TMindMapNode& T) { return {T.SubtreeSize.X / 2, T.GetSize().Y / 2 + 10}; }
};

void TNestedMatrixLayouter::Measure(TMindMapNode& T, int) {
  // Bottom-up over the branch: a cell is its content plus padding, as high as its rows.
  std::vector<std::vector<TMindMapNode*>> Depths{{&T}};
  for (size_t K = 0; K < Depths.size() && K < static_cast<size_t>(MaxLayoutDepth); ++K) {
    std::vector<TMindMapNode*> Next;
    for (TMindMapNode* N : Depths[K])
      if (ShowsChildren(*N)) Next.insert(Next.end(), N->Children().begin(), N->Children().end());
    if (Next.empty()) break;
    Depths.push_back(std::move(Next));
  }
  for (size_t K = Depths.size(); K-- > 0;)
    for (TMindMapNode* N : Depths[K]) {
      if (!N->IsVisible()) {
        N->SubtreeSize = HiddenCell;
        continue;
      }
      const TFloatPoint Content = N->GetContentSize();
      TFloatPoint S{Content.X + CellPadding.X, Content.Y + CellPadding.Y};
      if (ShowsChildren(*N) && K + 1 < Depths.size()) {
        double Rows = 0;
        for (const TMindMapNode* C : N->Children()) Rows += C->SubtreeSize.Y;
        S.Y = std::max(S.Y, Rows);
      }
      N->SubtreeSize = S;
    }
  if (!T.IsVisible()) {
    T.SubtreeOffset = {HiddenCell.X / 2, HiddenCell.Y / 2};
    return;
  }
  SizeTable(T);
  T.SubtreeSize = {TableWidth, TableHeight};
  T.SubtreeOffset = OwnOffset(T);
}

void TNestedMatrixLayouter::SizeTable(TMindMapNode& T) {
  const TFloatPoint Content = T.GetContentSize();
  TableHeight = Content.Y + 20 + (T.GetChildCount() > 0 ? 5 : 0);
  TableWidth = 0;
  std::vector<TMindMapNode*> LastShown;
  if (!T.IsCollapsed()) {
    std::vector<TMindMapNode*> Level{&T};
    for (int Depth = 0; Depth < MaxLayoutDepth; ++Depth) {
      Column.clear();
      for (TMindMapNode* N : Level)
        if (ShowsChildren(*N)) Column.insert(Column.end(), N->Children().begin(), N->Children().end());
      // A hidden cell counts where its parent shows it a row.
      std::erase_if(Column, [](const TMindMapNode* N) {
        return !N->IsVisible() && !(N->GetParent()->IsVisible() && !N->GetParent()->IsCollapsed());
      });
      if (Column.empty()) break;
      double Width = 0;
      for (const TMindMapNode* N : Column) Width = std::max(Width, N->SubtreeSize.X);
      std::vector<TMindMapNode*> Shown;
      for (TMindMapNode* N : Column)
        if (N->IsVisible()) {
          N->SubtreeSize.X = Width;
          Shown.push_back(N);
        }
      TableWidth += Width;
      if (!Shown.empty()) LastShown = std::move(Shown);
      Level = Column;
    }
    for (const TMindMapNode* C : T.Children()) TableHeight += C->SubtreeSize.Y;
  }
  const double X = TableWidth - Content.X;
  if (X >= 0) {
    T.SetSize({TableWidth, Content.Y});
  } else {
    // A header wider than its columns widens the last column.
    T.UpdateSize();
    for (TMindMapNode* N : LastShown) N->SubtreeSize.X -= X;
    TableWidth = Content.X;
  }
  TableWidth += 20;
}

void TNestedMatrixLayouter::Arrange(TMindMapNode& T, int, const std::optional<TFloatPoint>& Position) {
  const TFloatPoint Size = T.GetSize();
  if (Position) T.SetPosition(Snap(TFloatPoint{Position->X, Position->Y + (Size.Y - T.SubtreeSize.Y) / 2 + 10}));
  if (Flow == lfAuto) {
    const TDirectionFlags Flags = T.DirectionFlags;
    if (Flags & (dfGrowsRight | dfGrowsLeft))
      Flow = Flags & dfGrowsRight ? lfLtr : lfRtl;
    else if (const TMindMapNode* P = T.GetParent())
      Flow = T.Position().X >= P->Position().X ? lfLtr : lfRtl;
    else
      Flow = lfLtr;
  }
  Rightward = Flow != lfRtl;
  ChildFlags = Rightward ? dfGrowsRight | dfGrowsDown : dfGrowsLeft | dfGrowsDown;
  T.DirectionFlags = ChildFlags;
  T.LayoutSide = TLayoutSide::lsCentre;
  if (!T.IsVisible()) return;
  T.SubtreeOffset = OwnOffset(T);
  if (!HasShownChildren(T)) return;
  const TFloatPoint P = T.Position();
  PlaceCells(T, {P.X - H() * Size.X / 2, P.Y + Size.Y / 2 + 5});
}

void TNestedMatrixLayouter::PlaceCells(TMindMapNode& Owner, const TFloatPoint& Start) {
  // (topic whose cells are placed, top-left (top-right) corner of its first child's cell)
  std::vector<std::pair<TMindMapNode*, TFloatPoint>> Stack{{&Owner, Start}};
  while (!Stack.empty()) {
    auto [T, S] = Stack.back();
    Stack.pop_back();
    double Y = S.Y;
    for (TMindMapNode* C : T->Children()) {
      C->DirectionFlags = ChildFlags;
      C->LayoutSide = Rightward ? TLayoutSide::lsRight : TLayoutSide::lsLeft;
      const TFloatPoint Box = C->SubtreeSize;
      double X, Height;
      if (!C->IsVisible()) {
        X = S.X + H() * Box.X / 2;
        Height = Box.Y;
        C->SubtreeOffset = {Box.X / 2, Box.Y / 2};
      } else {
        C->SetSize(Box);
        X = S.X + H() * C->GetSize().X / 2;
        Height = C->GetSize().Y;
        C->SubtreeOffset = {C->GetSize().X / 2, C->GetSize().Y / 2};
      }
      C->SetPosition(Snap(TFloatPoint{X, Y + Height / 2}));
      TParentRelation& Relation = C->GetParentRelation();
      TRelationPath& Path = Relation.GetPath();
      Path.SetLeadIn(false);
      Path.EndAttached = false;
      Path.HasUnderlineEnd = false;
      Path.Direction = 0;
      Path.InitLine(C->Position(), C->Position());
      Path.AnchorPoint = C->Position();
      Relation.SetCustomPath(false);
      C->ConnectionPoint = C->Position();
      if (C->IsVisible() && HasShownChildren(*C)) Stack.emplace_back(C, TFloatPoint{S.X + H() * C->GetSize().X, Y});
      Y += Box.Y;
    }
  }
}

}  // namespace

std::unique_ptr<TSubLayouter> CreateRadialLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic) {
  return std::make_unique<TNestedRadialLayouter>(Driver, Topic);
}
std::unique_ptr<TSubLayouter> CreateMatrixLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic) {
  return std::make_unique<TNestedMatrixLayouter>(Driver, Topic);
}

}  // namespace iw::nestedlayout
