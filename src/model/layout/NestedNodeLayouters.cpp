// The layout driver, the tidy-tree layouters (strict horizontal and strict vertical) and the
// free-form layouter with its post step; the other kinds live in NestedListLayouters.cpp and
// NestedRadialLayouters.cpp.
#include "model/layout/NestedNodeLayouters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "model/basics/ModelServices.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/layout/NestedLayoutKit.h"

namespace iw {

namespace {

using enum TLayoutMode;
using enum TLayoutDirection;
using namespace nestedlayout;

// The branch box of a topic that is not shown.
constexpr TFloatPoint HiddenBoxSize{32, 16};
// How far the relation of a hidden topic ends beyond its box edge.
constexpr double HiddenEndShift = 8;
// A free-form branch nearer its place than this stays: documents keep positions to 0.01, and a
// branch read back from one is where it was laid out.
constexpr double MoveEpsilon = 0.02;

// ---- Tidy trees

// The constants of one tree kind: gaps between siblings by level, the gap from a topic to the
// column (row) of its children, the extra cross size of a topic with several children.
struct TTreeMetrics {
  bool Vertical;
  double SiblingGaps[3];
  double Generation;
  double ChildrenExtra;
};
constexpr TTreeMetrics HorizontalMetrics{false, {26, 9, 6}, 50, 6};
constexpr TTreeMetrics VerticalMetrics{true, {32, 15, 12}, 60, 4};

// Where a routed relation ends: at the topic's edge facing its parent, or at its centre.
enum class TRelationEnd : uint8_t { reEdge, reCentre };

// The horizontal and vertical layouters are twins: the same steps along a growth axis (x for the
// horizontal one, y for the vertical one) with siblings stacked along the cross axis. The first
// group of a two-sided branch is the right side (horizontal) or the upper side (vertical).
class TNestedTreeLayouter : public TSubLayouter {
 public:
  TNestedTreeLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Node, const TTreeMetrics& Metrics)
      : TSubLayouter(Driver, Node), M(Metrics) {}

  void Measure(TMindMapNode& T, int Level) override;
  void Arrange(TMindMapNode& T, int Level, const std::optional<TFloatPoint>& Position) override;

  int SplitCount = 0;
  // Extents of the two groups of a two-sided branch: growth extent (largest branch plus the
  // generation gap, 0 when empty) and cross extent (the branches stacked with their gaps).
  double FirstGrowth = 0, FirstCross = 0, SecondGrowth = 0, SecondCross = 0;
  bool Forward = true;
  bool CentreConnected = false;
  int Level = 0;

 private:
  const TTreeMetrics& M;

  double G(const TFloatPoint& P) const { return M.Vertical ? P.Y : P.X; }
  double C(const TFloatPoint& P) const { return M.Vertical ? P.X : P.Y; }
  TFloatPoint Pt(double Growth, double Cross) const {
    return M.Vertical ? TFloatPoint{Cross, Growth} : TFloatPoint{Growth, Cross};
  }
  double Sign() const { return Forward ? 1 : -1; }
  double Gap(int L) const { return M.SiblingGaps[std::clamp(L, 0, 2)]; }
  double Extra(const TMindMapNode& T) const {
    return (HasShownChildren(T) && T.GetChildCount() >= 2 ? M.ChildrenExtra : 0) + (T.HasHull() ? 10 : 0);
  }
  bool IsTwoSided(TLayoutDirection D) const { return D == ldAuto || D == ldManual || (!M.Vertical && D == ldAutoCW); }
  // The direction an arrange resolves "auto" to, from the topic's flags or else from where it
  // lies beside its parent; central themes keep "auto".
  TLayoutDirection Resolved(const TMindMapNode& T, TDirectionFlags Flags) const;
  bool IsForward(TLayoutDirection D) const { return D != (M.Vertical ? ldTop : ldLeft); }
  TDirectionFlags FlagsFor(bool IsForward) const {
    if (M.Vertical) return IsForward ? dfGrowsRight | dfGrowsDown : dfGrowsRight | dfGrowsUp;
    return IsForward ? dfGrowsRight | dfGrowsDown : dfGrowsLeft | dfGrowsDown;
  }

  void MeasureSplit(TMindMapNode& T, int L);
  // Whether Child's branch box from an earlier pass is what measuring it at level L would give:
  // nothing in the branch changed and the same tidy tree measured all of it at that level.
  bool CanTakeKeptBox(const TMindMapNode& Child, int L) const;
  // Records how T's box was made, once its children's boxes are made: whether this measure made
  // them all (ChildrenKept) and whether one of their branches changed since (ChildrenStale).
  void KeepBox(TMindMapNode& T, int L, bool ChildrenKept = true, bool ChildrenStale = false) const;
  void ArrangeTopic(TMindMapNode& T, const TFloatPoint& E, int L);
  void ArrangeChildren(TMindMapNode& T, const TFloatPoint& E, int L);
  // For a branch whose topics below T stand where placing them would put them, or would once
  // shifted by Shift: moves them so, and writes what placing them writes outside the branch and
  // what the layout's start took from them.
  void KeepChildren(TMindMapNode& T, int L, const TFloatPoint& Shift);
  // Places children From .. To - 1 with their near box edges at growth X, stacking them from
  // Base + Top in the direction K (+1 or -1); X and Base lie on the grid.
  void ArrangeRun(TMindMapNode& T, double X, double Base, double Top, double K, int From, int To, int L);
  void ArrangeTwoSided(TMindMapNode& T, int L, const std::optional<TFloatPoint>& Position);
  void RouteRelation(TMindMapNode& T, double X, TRelationEnd End);
  void SetOwnConnection(TMindMapNode& T);
  void SetSide(TMindMapNode& T) const {
    if (!M.Vertical) T.LayoutSide = Forward ? TLayoutSide::lsRight : TLayoutSide::lsLeft;
  }
};

TLayoutDirection TNestedTreeLayouter::Resolved(const TMindMapNode& T, TDirectionFlags Flags) const {
  TLayoutDirection D = Direction;
  const bool Auto = D == ldAuto || (!M.Vertical && D == ldAutoCW);
  if (!Auto) return D;
  const TDirectionFlags Fwd = M.Vertical ? dfGrowsDown : dfGrowsRight, Back = M.Vertical ? dfGrowsUp : dfGrowsLeft;
  const TLayoutDirection F = M.Vertical ? ldBottom : ldRight, B = M.Vertical ? ldTop : ldLeft;
  if (Flags & (Fwd | Back)) return Flags & Fwd ? F : B;
  if (const TMindMapNode* P = T.GetParent()) return G(T.Position()) >= G(P->Position()) ? F : B;
  return D;
}

bool TNestedTreeLayouter::CanTakeKeptBox(const TMindMapNode& Child, int L) const {
  const TBranchMeasure& K = Child.BranchMeasure;
  return Driver.Scope == TLayoutScope::lsChangedBranches && !K.Stale && K.Measurer == &M && K.Epoch == Driver.Epoch &&
         K.Level == L && K.Baseline == Baseline && Handles(Child);
}

void TNestedTreeLayouter::KeepBox(TMindMapNode& T, int L, bool ChildrenKept, bool ChildrenStale) const {
  TBranchMeasure& K = T.BranchMeasure;
  // The branch root's box also holds the split of its two sides, and branches placed by other
  // kinds may read positions: such boxes are made anew each pass.
  K.Measurer = &T != &Topic && ChildrenKept ? &M : nullptr;
  K.Epoch = Driver.Epoch;
  K.Pass = Driver.Pass;
  K.Level = L;
  K.Baseline = Baseline;
  K.Stale = ChildrenStale;
}

void TNestedTreeLayouter::Measure(TMindMapNode& T, int L) {
  Level = L;
  if (!T.IsVisible()) {
    T.SubtreeSize = HiddenBoxSize;
    T.SubtreeOffset = {HiddenBoxSize.X / 2, HiddenBoxSize.Y / 2};
    KeepBox(T, L);
    return;
  }
  double Growth = 0, Cross = 0;
  // The box of a collapsed topic does not depend on the topics below it, which keep their marks
  // until they are shown (showing them marks T).
  bool ChildrenKept = true, ChildrenStale = false;
  if (HasShownChildren(T) && L < MaxLayoutDepth) {
    for (TMindMapNode* Child : T.Children()) {
      if (CanTakeKeptBox(*Child, L + 1))
        Driver.Taken.insert(Child);
      else
        MeasureChild(*Child, L + 1);
      Growth = std::max(Growth, G(Child->SubtreeSize));
      Cross += C(Child->SubtreeSize);
      ChildrenStale = ChildrenStale || Child->BranchMeasure.Stale;
      ChildrenKept = ChildrenKept && Child->BranchMeasure.Measurer == &M && Handles(*Child);
    }
    Growth += M.Generation;
    Cross += (T.GetChildCount() - 1) * Gap(L);
  }
  const TFloatRect F = T.FullBounds();
  const TFloatPoint FS = F.Size();
  double FC = C(FS);
  if (!M.Vertical && Baseline && IsTextOnLine(T)) FC += ParentLineWidth(T);
  T.SubtreeSize = Pt(G(FS) + Growth, std::max(Cross, FC) + Extra(T));
  KeepBox(T, L, ChildrenKept, ChildrenStale);
  if (&T != &Topic) return;
  SplitCount = 0;
  FirstGrowth = FirstCross = SecondGrowth = SecondCross = 0;
  MeasureSplit(T, L);
  // The offset an arrange without a position gives (inside a free-form branch, which measures
  // its box from it before the arrange): a second pass then finds the box where the first left it.
  const TLayoutDirection D = Resolved(T, {});
  const TFloatPoint Size = T.GetSize(), Box = T.SubtreeSize;
  if (IsTwoSided(D))
    T.SubtreeOffset = Pt(G(Size) / 2 + (M.Vertical ? FirstGrowth : SecondGrowth), C(Box) / 2);
  else if (IsForward(D))
    T.SubtreeOffset = Pt(G(Size) / 2, C(Box) / 2);
  else
    T.SubtreeOffset = Pt(G(Box) - G(Size) / 2, C(Box) / 2);
}

void TNestedTreeLayouter::MeasureSplit(TMindMapNode& T, int L) {
  const bool HasParent = T.GetParent() != nullptr;
  if (M.Vertical) {
    if ((HasParent && Direction == ldAuto) || Direction == ldBottom || Direction == ldTop) return;
  } else {
    if (HasParent && (Direction == ldAuto || Direction == ldAutoCW)) return;
    if (Direction == ldRight || Direction == ldLeft) return;
  }
  if (!HasShownChildren(T) || L >= MaxLayoutDepth) return;
  const auto& Children = T.Children();
  const int N = static_cast<int>(Children.size());
  const double GapL = Gap(L);
  std::vector<double> Prefix(N + 1, 0.0);
  for (int I = 0; I < N; ++I) Prefix[I + 1] = Prefix[I] + C(Children[I]->SubtreeSize);
  auto Sum = [&](int K) { return K == 0 ? 0.0 : Prefix[K] + (K - 1) * GapL; };
  const double Total = Sum(N);
  if (Direction == ldManual) {
    SplitCount = N;
    for (int I = 0; I < N; ++I) {
      const TFloatPoint P = Children[I]->Position(), Own = T.Position();
      if (M.Vertical ? P.Y > Own.Y : P.X < Own.X) {
        SplitCount = I;
        break;
      }
    }
    FirstCross = Sum(SplitCount);
    SecondCross = Total - FirstCross;
    if (FirstCross > 0 && SecondCross > 0) SecondCross -= GapL;
  } else if (N < 2) {
    SplitCount = N;
    FirstCross = Total;
  } else {
    int K = 2;
    while (K < N && Sum(K) < Total / 2) ++K;
    // The last child of the first group goes over when that balances the sides better; a tie
    // keeps it.
    if (std::abs(2 * Sum(K - 1) - Total) < std::abs(2 * Sum(K) - Total)) --K;
    SplitCount = K;
    FirstCross = Sum(K);
    SecondCross = Total - FirstCross;
    if (SecondCross > 0) SecondCross -= GapL;
  }
  for (int I = 0; I < N; ++I) {
    double& Growth = I < SplitCount ? FirstGrowth : SecondGrowth;
    Growth = std::max(Growth, G(Children[I]->SubtreeSize));
  }
  if (FirstGrowth > 0) FirstGrowth += M.Generation;
  if (SecondGrowth > 0) SecondGrowth += M.Generation;
  const TFloatPoint Size = T.GetSize();
  T.SubtreeSize = Pt(G(Size) + FirstGrowth + SecondGrowth, std::max({C(Size), FirstCross, SecondCross}) + Extra(T));
}

void TNestedTreeLayouter::Arrange(TMindMapNode& T, int L, const std::optional<TFloatPoint>& Position) {
  Level = L;
  Direction = Resolved(T, T.DirectionFlags);
  Forward = IsForward(Direction);
  ChildFlags = FlagsFor(Forward);
  T.DirectionFlags = ChildFlags;
  CentreConnected = !M.Vertical && !T.GetParent() && !IsTextOnLine(T) && EditorPreferences().CenterConnectedCTs;
  if (T.GetParent()) SetSide(T);
  if (T.IsVisible() && IsTwoSided(Direction)) {
    ArrangeTwoSided(T, L, Position);
    return;
  }
  SetOwnConnection(T);
  if (Position) {
    ArrangeTopic(T, Snap(Pt(G(*Position) - Sign() * G(T.SubtreeSize) / 2, C(*Position))), L);
    return;
  }
  const TFloatPoint Size = T.GetSize(), Box = T.SubtreeSize;
  T.SubtreeOffset = Forward ? Pt(G(Size) / 2, C(Box) / 2) : Pt(G(Box) - G(Size) / 2, C(Box) / 2);
  if (T.IsVisible() && !T.IsCollapsed() && L < MaxLayoutDepth)
    ArrangeChildren(T, Snap(Pt(G(T.Position()) + Sign() * (G(Size) / 2 + M.Generation), C(T.Position()))), L);
}

void TNestedTreeLayouter::ArrangeTopic(TMindMapNode& T, const TFloatPoint& E, int L) {
  const bool Shown = T.IsVisible();
  const TFloatPoint Box = T.SubtreeSize;
  double FG = G(Box);
  TFloatPoint D;
  if (Shown) {
    // Read at the topic's place before: on the grid they are the same wherever the topic stood.
    const TFloatRect F = T.FullBounds();
    const TFloatPoint FC = Centre(F), P = T.Position();
    D = Snap(TFloatPoint{FC.X - P.X, FC.Y - P.Y});
    FG = Snap(G(F.Size()));
  }
  const double S = Sign();
  // E lies on the grid, and every point below is E plus offsets put on the grid: sums without
  // rounding, so that the points of a branch placed from elsewhere are shifted alike.
  const TFloatPoint Placed = Pt(G(E) + Snap(S * FG / 2 - G(D)), C(E) + Snap(-C(D)));
  T.SetPosition(Placed);
  SetSide(T);
  if (&T == &Topic)
    SetOwnConnection(T);
  else
    RouteRelation(T, G(E), TRelationEnd::reEdge);
  if (Shown && !T.IsCollapsed() && L < MaxLayoutDepth) {
    // A branch in which nothing changed, placed from where and as the last pass placed it: the
    // topics below T are where this pass would put them. Placed from elsewhere (a change in a
    // branch beside it shifts it), they would land shifted by as many grid steps, and are moved
    // so. What an arrange reads of a topic's place before it is put on the grid first, so a pass
    // puts a topic where the one before did. Unchanged branches beside the edited one, most of a
    // large map, cost a visit below their top and no placing. (A box is taken only where this
    // measure made it, in this epoch at this level; the pass that made it placed the topics
    // below too, unless T was hidden or collapsed, and showing them marks T.)
    TBranchMeasure& K = T.BranchMeasure;
    const uint8_t Flags = static_cast<uint8_t>(ChildFlags.Bits());
    // A whole-map pass takes no box: it looks up nothing.
    const bool Taken = !Driver.Taken.empty() && &T != &Topic && !K.Stale && Driver.Taken.contains(&T);
    const TFloatPoint Shift{E.X - K.ArrangedAt.X, E.Y - K.ArrangedAt.Y};
    if (Taken && K.ArrangedFlags == Flags && K.ArrangedForward == Forward && IsOnSnapGrid(Shift)) {
      KeepChildren(T, L, Shift);
      K.ArrangedAt = E;
    } else {
      ArrangeChildren(T, Pt(G(E) + Snap(S * (FG + M.Generation)), C(E)), L);
      K.ArrangedFlags = Flags;
      K.ArrangedForward = Forward;
      K.ArrangedAt = E;
    }
  }
  if (!Shown)
    T.SubtreeOffset = {Box.X / 2, Box.Y / 2};
  else if (Forward)
    T.SubtreeOffset = Pt(FG / 2 - G(D), C(Box) / 2 - C(D));
  else
    T.SubtreeOffset = Pt(G(Box) - FG / 2 - G(D), C(Box) / 2 - C(D));
}

void TNestedTreeLayouter::KeepChildren(TMindMapNode& T, int L, const TFloatPoint& Shift) {
  // A tapered line into a child has its wide end at T's centre (RouteRelation).
  if (!IsTextOnLine(T))
    for (const TMindMapNode* Child : T.Children())
      if (!(!M.Vertical && Baseline && IsTextOnLine(*Child)) &&
          Child->GetParentRelation().GetStyle().GetLineStyle() == penTapered) {
        T.GetParentRelation().GetPath().AnchorPoint = T.Position();
        break;
      }
  // The topics below T keep their sides (the driver leaves them as the last pass set them). A
  // shifted branch takes along every point placing writes below T: the topics, their connection
  // points and the lines into them (what RouteRelation sets), and where each topic's children were
  // placed from.
  if (Shift.X == 0 && Shift.Y == 0) return;
  auto Move = [&Shift](TFloatPoint& P) { P = {P.X + Shift.X, P.Y + Shift.Y}; };
  std::vector<std::pair<TMindMapNode*, int>> Stack{{&T, L}};
  while (!Stack.empty()) {
    const auto [Node, Level] = Stack.back();
    Stack.pop_back();
    for (TMindMapNode* Child : Node->Children()) {
      Child->SetPosition({Child->Position().X + Shift.X, Child->Position().Y + Shift.Y});
      Move(Child->ConnectionPoint);
      Move(Child->BranchMeasure.ArrangedAt);
      TRelationPath& Path = Child->GetParentRelation().GetPath();
      for (TFloatPoint* P : {&Path.P0, &Path.P1, &Path.P2, &Path.P3, &Path.AnchorPoint, &Path.UnderlineEnd}) Move(*P);
      if (Child->IsVisible() && !Child->IsCollapsed() && Level + 1 < MaxLayoutDepth)
        Stack.emplace_back(Child, Level + 1);
    }
  }
}

void TNestedTreeLayouter::ArrangeChildren(TMindMapNode& T, const TFloatPoint& E, int L) {
  const double GapL = Gap(L);
  double Total = 0;
  for (const TMindMapNode* Child : T.Children()) Total += C(Child->SubtreeSize) + GapL;
  ArrangeRun(T, G(E), C(E), -Total / 2, 1, 0, T.GetChildCount(), L);
}

void TNestedTreeLayouter::ArrangeRun(TMindMapNode& T, double X, double Base, double Top, double K, int From, int To,
                                     int L) {
  const double GapL = Gap(L), S = Sign();
  const auto& Children = T.Children();
  for (int I = From; I < To; ++I) {
    TMindMapNode& Child = *Children[I];
    Child.DirectionFlags = ChildFlags;
    SetSide(Child);
    const double Extent = C(Child.SubtreeSize) + GapL;
    const double Y = Base + Snap(Top + K * Extent / 2);
    if (Handles(Child)) {
      ArrangeTopic(Child, Pt(X, Y), L + 1);
    } else if (TSubLayouter* Sub = Driver.GetSubLayouter(Child)) {
      Sub->Arrange(Child, L + 1, Pt(X + S * G(Child.SubtreeSize) / 2, Y));
      // The relation ends at the topic's own edge: inside its branch box the topic need not lie
      // at the edge that faces this parent (a free-form branch may spread towards it).
      double Edge = X;
      if (Child.IsVisible()) {
        const TFloatRect F = Child.FullBounds();
        Edge = S > 0 ? G({F.Left, F.Top}) : G({F.Right(), F.Bottom()});
      }
      RouteRelation(Child, Edge, M.Vertical ? TRelationEnd::reCentre : TRelationEnd::reEdge);
    }
    Top += K * Extent;
  }
}

void TNestedTreeLayouter::ArrangeTwoSided(TMindMapNode& T, int L, const std::optional<TFloatPoint>& Position) {
  // The backward group is the second one horizontally and the first one vertically.
  const double BackGrowth = M.Vertical ? FirstGrowth : SecondGrowth;
  const double ForwardGrowth = M.Vertical ? SecondGrowth : FirstGrowth;
  if (Position) T.SetPosition(Snap(Pt(G(*Position) + (BackGrowth - ForwardGrowth) / 2, C(*Position))));
  if (!M.Vertical) T.LayoutSide = TLayoutSide::lsCentre;
  if (!T.IsCollapsed() && L < MaxLayoutDepth) {
    const double GapL = Gap(L);
    const TFloatPoint Size = T.GetSize();
    const int N = T.GetChildCount();
    const int Split = std::clamp(SplitCount, 0, N);
    for (int Group = 0; Group < 2; ++Group) {
      Forward = M.Vertical ? Group == 1 : Group == 0;
      const double S = Sign();
      // Each group's relations start at the edge facing it; the topic keeps the second one.
      SetOwnConnection(T);
      ChildFlags = M.Vertical && Forward ? dfGrowsLeft | dfGrowsDown : FlagsFor(Forward);
      const TFloatPoint At = Snap(T.Position());
      const double X = G(At) + Snap(S * (G(Size) / 2 + M.Generation));
      const double Extent = Group == 0 ? FirstCross : SecondCross;
      // Auto clockwise runs the left group from bottom to top.
      const double K = !M.Vertical && !Forward && Direction == ldAutoCW ? -1 : 1;
      const double Top = -K * (Extent + GapL) / 2;
      if (Group == 0)
        ArrangeRun(T, X, C(At), Top, K, 0, Split, L);
      else
        ArrangeRun(T, X, C(At), Top, K, Split, N, L);
    }
  }
  T.SubtreeOffset = Pt(G(T.GetSize()) / 2 + BackGrowth, C(T.SubtreeSize) / 2);
}

void TNestedTreeLayouter::RouteRelation(TMindMapNode& T, double X, TRelationEnd End) {
  TMindMapNode* Parent = T.GetParent();
  if (!Parent) return;
  TParentRelation& Relation = T.GetParentRelation();
  TRelationPath& Path = Relation.GetPath();
  const double S = Sign(), Inset = T.GetBorderInset();
  const bool Hidden = T.IsHidden();
  const bool OnLine = !M.Vertical && Baseline && IsTextOnLine(T);
  const TFloatPoint Q = Parent->ConnectionPoint, P = T.Position(), Size = T.GetSize();
  TFloatPoint E = P;
  if (End == TRelationEnd::reEdge) E = Pt(X + Snap(S * Inset), C(P));
  if (OnLine && T.IsVisible()) E.Y = P.Y + Snap(Size.Y / 2 + Path.LineWidth / 2);
  Relation.SetCustomPath(false);
  const TFloatPoint Shift = Pt(S * HiddenEndShift, 0);
  switch (Relation.GetStyle().GetPathStyle()) {
    case rpsBezier: {
      const double Offset = Snap(0.6 * M.Generation);
      TFloatPoint C1 = Pt(G(Q) + S * Offset, C(Q)), C2 = Pt(G(E) - S * Offset, C(E));
      if (CentreConnected && !Parent->GetParent()) {
        const double U = Q.X + S * 35;
        C1.Y = 0.975 * Q.Y + 0.025 * E.Y;
        const double V = 0.7 * U + 0.3 * E.X;
        C2.X = V;
        C1.X = 0.3 * U + 0.7 * V;
      }
      if (Hidden) E = {E.X + Shift.X, E.Y + Shift.Y};
      Path.InitBezier(Q, C1, C2, E);
      break;
    }
    case rpsOrtho:
    case rpsRounded: {
      const double Corner = G(E) - S * 0.5 * M.Generation;
      const TFloatPoint C1 = Pt(Corner, C(Q)), C2 = Pt(Corner, C(E));
      if (Hidden) E = {E.X + Shift.X, E.Y + Shift.Y};
      Path.InitElbow(Q, C1, C2, E, Relation.GetStyle().GetPathStyle() == rpsRounded);
      break;
    }
    case rpsStraight:
      if (Hidden) E = {E.X + Shift.X, E.Y + Shift.Y};
      Path.InitLine(Q, E);
      break;
  }
  TFloatPoint Point = E;
  if (Hidden || (M.Vertical && End == TRelationEnd::reCentre)) {
    Path.EndAttached = false;
  } else {
    Point = Pt(G(P), C(E));
    const bool ShownChildren = HasShownChildren(T) && (M.Vertical || T.GetLayoutMode() != lmMatrix);
    if (ShownChildren || OnLine) Point = Pt(G(P) + Snap(S * (G(Size) / 2 - Inset)), C(Point));
    Path.EndAttached = true;
  }
  T.ConnectionPoint = Point;
  Path.AnchorPoint = Point;
  Path.HasUnderlineEnd = OnLine && !Hidden;
  Path.UnderlineEnd = Point;
  Path.SetLeadIn(false);
  Path.Direction = M.Vertical ? (Forward ? 3 : 4) : (Forward ? 1 : 2);
  if (OnLine) return;
  // A tapered line is wide where its topic's centre is: at the child for a reverse-tapered pen
  // (wide end P3), at the parent for a tapered one (wide end P0).
  const TRelationLineStyle LineStyle = Relation.GetStyle().GetLineStyle();
  if (LineStyle == penReverseTapered)
    Path.AnchorPoint = P;
  else if (LineStyle == penTapered && &T != &Topic && !IsTextOnLine(*Parent))
    Parent->GetParentRelation().GetPath().AnchorPoint = Parent->Position();
}

void TNestedTreeLayouter::SetOwnConnection(TMindMapNode& T) {
  TFloatPoint Point = T.Position();
  const TFloatPoint Size = T.GetSize();
  if (!CentreConnected) Point = Pt(G(Point) + Sign() * (G(Size) / 2 - T.GetBorderInset()), C(Point));
  if (!M.Vertical && Baseline && IsTextOnLine(T) && T.GetParent())
    Point.Y = T.Bounds().Bottom() + ParentLineWidth(T) / 2;
  T.ConnectionPoint = Point;
  T.GetParentRelation().GetPath().AnchorPoint = Point;
}

// ---- Free form

class TNestedFreeFormLayouter : public TSubLayouter {
 public:
  using TSubLayouter::TSubLayouter;
  void Measure(TMindMapNode& T, int Level) override;
  void Arrange(TMindMapNode& T, int Level, const std::optional<TFloatPoint>& Position) override;
  void PostStep(TMindMapNode& T) override;
};

void TNestedFreeFormLayouter::Measure(TMindMapNode& T, int Level) {
  TFloatRect R;
  const TFloatPoint P = T.Position();
  if (T.IsVisible()) {
    R = T.Bounds();
    if (!T.IsCollapsed() && Level < MaxLayoutDepth)
      for (TMindMapNode* Child : T.Children()) {
        MeasureChild(*Child, Level + 1);
        const TFloatPoint CP = Child->Position();
        R = UnionFloatRect(R, {CP.X - Child->SubtreeOffset.X, CP.Y - Child->SubtreeOffset.Y, Child->SubtreeSize.X,
                               Child->SubtreeSize.Y});
      }
  } else {
    R = {P.X - HiddenBoxSize.X / 2, P.Y - HiddenBoxSize.Y / 2, HiddenBoxSize.X, HiddenBoxSize.Y};
  }
  T.SubtreeSize = R.Size();
  T.SubtreeOffset = {P.X - R.Left, P.Y - R.Top};
}

void TNestedFreeFormLayouter::Arrange(TMindMapNode& T, int Level, const std::optional<TFloatPoint>& Position) {
  T.DirectionFlags = {};
  if (Position && &T == &Topic) {
    // The whole branch moves so that the centre of its box lands on Position.
    const TFloatPoint Target{Position->X - T.SubtreeSize.X / 2 + T.SubtreeOffset.X,
                             Position->Y - T.SubtreeSize.Y / 2 + T.SubtreeOffset.Y};
    const TFloatPoint D{Target.X - T.Position().X, Target.Y - T.Position().Y};
    if (std::abs(D.X) > MoveEpsilon || std::abs(D.Y) > MoveEpsilon) {
      std::vector<TMindMapNode*> Branch;
      T.AddSubtreeToList(Branch);
      TMindMapNode::OffsetNodes(Branch, D);
    }
  }
  if (T.IsVisible() && !T.IsCollapsed() && Level < MaxLayoutDepth)
    for (TMindMapNode* Child : T.Children()) {
      Child->DirectionFlags = {};
      // Nested automatic branches grow around their topic where it stands.
      if (Handles(*Child))
        Arrange(*Child, Level + 1, std::nullopt);
      else if (TSubLayouter* Sub = Driver.GetSubLayouter(*Child))
        Sub->Arrange(*Child, Level + 1, std::nullopt);
    }
  if (&T == &Topic) PostStep(T);
}

void TNestedFreeFormLayouter::PostStep(TMindMapNode& T) {
  TFloatPoint Point = T.Position();
  const TMindMapNode* Parent = T.GetParent();
  if (Baseline && Parent && IsTextOnLine(T)) {
    // The far end of the topic's underline.
    const TFloatPoint Size = T.GetSize();
    Point.Y += Size.Y / 2 + ParentLineWidth(T) / 2;
    Point.X += (T.Position().X < Parent->Position().X ? -1 : 1) * Size.X / 2;
  }
  T.ConnectionPoint = Point;
  switch (Driver.Map.GetMapStyle().GetConnectionStyle()) {
    case mcsCentered:
      Driver.Builder.BuildCentredConnections(&T, ZeroFloatPoint, TAutomaticBranches::abStop);
      break;
    case mcsBaseline:
      Driver.Builder.BuildBaselineConnections(&T, 0);
      break;
    case mcsLeftRight:
      Driver.Builder.BuildLeftRightConnections(&T, 0);
      break;
  }
}

class TNestedHorizontalLayouter : public TNestedTreeLayouter {
 public:
  TNestedHorizontalLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Node)
      : TNestedTreeLayouter(Driver, Node, HorizontalMetrics) {}
};

class TNestedVerticalLayouter : public TNestedTreeLayouter {
 public:
  TNestedVerticalLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Node)
      : TNestedTreeLayouter(Driver, Node, VerticalMetrics) {}
};

// The kind whose sub-layouter lays a topic's branch out: a topic of kind 0 takes its ancestors'
// kind, a central theme of kind 0 is free-form.
TLayoutMode BranchKind(const TMindMapNode& Topic) {
  const TLayoutMode Kind = Topic.GetLayoutMode();
  if (Kind != lmParent) return Kind;
  return Topic.GetParent() ? Topic.GetInheritedLayoutMode() : lmFree;
}

}  // namespace

// ---- TSubLayouter

TSubLayouter::TSubLayouter(TNestedNodeLayouter& D, TMindMapNode& Node)
    : Baseline(D.Baseline),
      Topic(Node),
      Kind(Node.GetLayoutMode()),
      Direction(Node.GetLayoutOptions().Direction),
      Flow(Node.GetLayoutOptions().Flow),
      Driver(D) {}

void TSubLayouter::PostStep(TMindMapNode&) {}

bool TSubLayouter::Handles(const TMindMapNode& Child) const noexcept {
  const TLayoutMode K = Child.GetLayoutMode();
  return K == lmParent || K == BranchKind(Topic);
}

void TSubLayouter::MeasureChild(TMindMapNode& Child, int Level) {
  if (Handles(Child)) {
    Measure(Child, Level);
  } else if (TSubLayouter* Sub = Driver.GetSubLayouter(Child)) {
    Sub->Measure(Child, Level);
  } else {
    Child.SubtreeSize = Child.GetSize();
    Child.SubtreeOffset = {Child.SubtreeSize.X / 2, Child.SubtreeSize.Y / 2};
  }
}

// ---- TNestedNodeLayouter

namespace {

// Layouts run on worker threads too (documents read in the background).
std::atomic<uint32_t> LastLayoutPass{0};

uint32_t NextLayoutPass() {
  uint32_t Pass = LastLayoutPass.fetch_add(1, std::memory_order_relaxed) + 1;
  // 0 stands for none.
  while (Pass == 0) Pass = LastLayoutPass.fetch_add(1, std::memory_order_relaxed) + 1;
  return Pass;
}

}  // namespace

TNestedNodeLayouter::TNestedNodeLayouter(const TMindMap& M)
    : Map(M),
      Baseline(M.GetMapStyle().GetConnectionStyle() == mcsBaseline),
      Epoch(M.GetLayoutEpoch()),
      Pass(NextLayoutPass()) {}

TNestedNodeLayouter::~TNestedNodeLayouter() = default;

TSubLayouter* TNestedNodeLayouter::GetSubLayouter(TMindMapNode& Topic) {
  auto It = FSubLayouters.find(&Topic);
  if (It != FSubLayouters.end()) return It->second.get();
  std::unique_ptr<TSubLayouter> Sub;
  switch (BranchKind(Topic)) {
    case lmParent:
    case lmFree:
      Sub = std::make_unique<TNestedFreeFormLayouter>(*this, Topic);
      break;
    case lmStrictVertical:
      Sub = std::make_unique<TNestedVerticalLayouter>(*this, Topic);
      break;
    case lmStrictHorizontal:
      Sub = std::make_unique<TNestedHorizontalLayouter>(*this, Topic);
      break;
    case lmList:
      Sub = CreateListLayouter(*this, Topic);
      break;
    case lmTopDown:
      Sub = CreateTopDownLayouter(*this, Topic);
      break;
    case lmHLinear:
      Sub = CreateLinearLayouter(*this, Topic);
      break;
    case lmRadial:
      Sub = CreateRadialLayouter(*this, Topic);
      break;
    case lmMatrix:
      Sub = CreateMatrixLayouter(*this, Topic);
      break;
  }
  if (!Sub) return nullptr;
  return FSubLayouters.emplace(&Topic, std::move(Sub)).first->second.get();
}

namespace {

// Normalises the kinds below Top, whose children inherit Inherited; iterative so that deep branches
// cannot exhaust the stack.
void PropagateBranchKinds(TMindMapNode& Top, TLayoutMode Inherited) {
  // (topic, kind its children inherit)
  std::vector<std::pair<TMindMapNode*, TLayoutMode>> Stack{{&Top, Inherited}};
  while (!Stack.empty()) {
    auto [Node, Kind] = Stack.back();
    Stack.pop_back();
    const auto& Children = Node->Children();
    for (auto It = Children.rbegin(); It != Children.rend(); ++It) {
      TMindMapNode* Child = *It;
      const TLayoutMode A = Child->GetLayoutMode();
      TLayoutMode B = A == Kind ? lmParent : A;
      if (A != lmParent && (Kind == lmRadial || Kind == lmMatrix)) B = lmParent;
      if (A == lmRadial && Kind != lmFree) B = lmParent;
      if (B != A) Child->SetLayoutMode(B);
      Stack.emplace_back(Child, B != lmParent ? B : Kind);
    }
  }
}

// The kind the children of a normalised topic inherit: its own, else its nearest ancestor's, and
// free-form below a central theme of none.
TLayoutMode KindBelow(const TMindMapNode& Topic) {
  const TLayoutMode Kind = Topic.GetLayoutMode();
  if (Kind != lmParent) return Kind;
  return Topic.GetParent() ? Topic.GetInheritedLayoutMode() : lmFree;
}

}  // namespace

void TNestedNodeLayouter::PropagateLayoutKinds(TMindMap& Map) {
  for (TMindMapNode* Theme : Map.CentralThemes()) PropagateBranchKinds(*Theme, KindBelow(*Theme));
  Map.KindsNormalised();
}

void TNestedNodeLayouter::PropagateLayoutKinds(TMindMap& Map, const THierarchyChanges& Changes) {
  // Nothing changed since the kinds were normalised: a document swapped in whole, say, or one
  // normalised by a layout run before the notice.
  if (Map.KindsHold()) return;
  if (Changes.All || Map.GetKindsEpoch() != Map.GetLayoutEpoch()) {
    PropagateLayoutKinds(Map);
    return;
  }
  // A change of the central themes' list (no parent) may have made a branch a tree of its own.
  if (std::find(Changes.Parents.begin(), Changes.Parents.end(), nullptr) != Changes.Parents.end()) {
    PropagateLayoutKinds(Map);
    return;
  }
  // The topics of a child list that changed are its old children, which kept their kinds, and
  // those that came in with their branches. A parent named may have been deleted since.
  for (const TMindMapNode* Parent : Changes.Parents)
    if (Map.HoldsNode(Parent)) {
      TMindMapNode& Topic = const_cast<TMindMapNode&>(*Parent);
      PropagateBranchKinds(Topic, KindBelow(Topic));
    }
  Map.ToldKindsNormalised();
}

void TNestedNodeLayouter::LayoutMap(const TMindMap& Map, TLayoutScope Scope) {
  if (Map.CentralThemes().empty()) return;
  TNestedNodeLayouter Driver(Map);
  Driver.Scope = Scope;
  for (TMindMapNode* Root : Map.CentralThemes()) {
    Root->GetParentRelation().GetPath().Direction = 0;
    Root->DirectionFlags = {};
    if (TSubLayouter* Sub = Driver.GetSubLayouter(*Root)) {
      Sub->Measure(*Root, 0);
      Driver.StartSides(*Root);
      Sub->Arrange(*Root, 0, std::nullopt);
    }
  }
}

void TNestedNodeLayouter::StartSides(TMindMapNode& Root) {
  // Boxes are taken only while measuring, which is done for the whole tree by now: every branch
  // the arrange keeps whole is below a topic taken here. A branch taken but placed again has its
  // sides set by the tree that places it.
  std::vector<TMindMapNode*> Stack{&Root};
  while (!Stack.empty()) {
    TMindMapNode* N = Stack.back();
    Stack.pop_back();
    N->LayoutSide = TLayoutSide::lsCentre;
    N->ComputedAlign = staCenter;
    if (Taken.contains(N)) continue;
    for (TMindMapNode* Child : N->Children()) Stack.push_back(Child);
  }
}

void TNestedNodeLayouter::LayoutImportedMap(TMindMap& Map) {
  if (Map.CentralThemes().empty()) return;
  TMapUpdate Update(Map);
  const std::vector<TMindMapNode*> Roots = Map.CentralThemes();
  for (TMindMapNode* Root : Roots) Root->SetLayoutMode(lmStrictHorizontal);
  LayoutMap(Map);
  StackCentralThemes(Map);
}

void TNestedNodeLayouter::PlaceUnplacedMap(const TMindMap& Map) {
  // The roots of the free-form branches: the central themes of kind free or none, and topics that
  // choose free themselves (kinds are normalised, so a child repeating its parent's free has none).
  struct TSaved {
    TMindMapNode* Topic;
    TLayoutMode Mode = lmStrictHorizontal;
    std::unique_ptr<TLayoutOptions> Options;
  };
  std::vector<TSaved> Saved;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode* T = Map.GetNode(I);
    const TLayoutMode Kind = T->GetLayoutMode();
    if (Kind == lmFree || (!T->GetParent() && Kind == lmParent)) Saved.push_back({T, lmStrictHorizontal, nullptr});
  }
  for (TSaved& S : Saved) {
    S.Options = std::make_unique<TLayoutOptions>(lmStrictHorizontal);
    S.Topic->SwapLayoutChoice(S.Mode, S.Options);
  }
  {
    // The topics get their own choices back however the pass ends.
    struct TRestore {
      std::vector<TSaved>& Saved;
      ~TRestore() {
        for (TSaved& S : Saved) S.Topic->SwapLayoutChoice(S.Mode, S.Options);
      }
    } Restore{Saved};
    LayoutMap(Map);
  }
  // A lone central theme stays where the document put it.
  if (Map.CentralThemes().size() > 1) StackCentralThemes(Map);
}

void TNestedNodeLayouter::StackCentralThemes(const TMindMap& Map) {
  double Y = 0;
  for (TMindMapNode* Root : Map.CentralThemes()) {
    std::vector<TMindMapNode*> Branch;
    Root->AddSubtreeToList(Branch);
    const TFloatRect B = TMindMapNode::NodesBounds(Branch, THiddenElements::heInclude, TRelationParts::rpInclude);
    TMindMapNode::OffsetNodes(Branch, {0, Y - B.Top});
    Y += B.Height + 60;
  }
}

void TNestedNodeLayouter::FreeFormPostStep(const TMindMap& Map) {
  TNestedNodeLayouter Driver(Map);
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode& Topic = *Map.GetNode(I);
    const TLayoutMode Kind = Topic.GetLayoutMode();
    if (Kind == lmFree || (Kind == lmParent && !Topic.GetParent()))
      if (TSubLayouter* Sub = Driver.GetSubLayouter(Topic)) Sub->PostStep(Topic);
  }
}

// ---- Readers

bool NodeGrowsRight(const TMindMapNode& Topic) noexcept {
  return (Topic.DirectionFlags & dfGrowsRight) || !(Topic.DirectionFlags & dfGrowsLeft);
}

bool NodeGrowsDown(const TMindMapNode& Topic) noexcept {
  return (Topic.DirectionFlags & dfGrowsDown) || !(Topic.DirectionFlags & dfGrowsUp);
}

TFloatRect GetMatrixNodeRect(const TMindMapNode& Topic) {
  if (!Topic.IsHidden()) return Topic.Bounds();
  const TFloatPoint P = Topic.Position(), S = Topic.SubtreeSize;
  return {P.X - S.X / 2, P.Y - S.Y / 2, S.X, S.Y};
}

TFloatRect GetLayoutItemRect(const TMindMapNode& Topic) noexcept {
  const TFloatPoint P = Topic.Position(), S = Topic.SubtreeSize;
  const double DX = std::min(10.0, S.X / 2), DY = std::min(10.0, S.Y / 2);
  return {P.X - Topic.SubtreeOffset.X + DX, P.Y - Topic.SubtreeOffset.Y + DY, S.X - 2 * DX, S.Y - 2 * DY};
}

}  // namespace iw
