// The drop-marker testers, one per layout kind. Each tests a branch's children last to first (a
// child heading a branch of another kind gets that kind's tester), then the bars of its own topic.
#include "model/layout/RearrangeMarkerHitTesters.h"

#include <algorithm>
#include <memory>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/layout/NestedLayoutKit.h"
#include "model/layout/NestedNodeLayouters.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

using enum TLayoutMode;
using enum TLayoutDirection;

class TRearrangeMarkerHitTester;

// T is Branch or one of its descendants.
bool WithinBranch(const TMindMapNode& T, const TMindMapNode& Branch) {
  for (const TMindMapNode* N = &T; N; N = N->GetParent())
    if (N == &Branch) return true;
  return false;
}

std::unique_ptr<TRearrangeMarkerHitTester> CreateTester(TMindMap& Map, TMindMapNode& Root);

// Base of the testers. HitTest walks a branch and the bar helpers below it compare Point with
// strips around the children. The first strip that contains Point fills the shared Marker and ends
// the search. Marker contents count only when HitTest returns a topic, since some tests write to
// it and then go on searching.
class TRearrangeMarkerHitTester {
 public:
  TRearrangeMarkerHitTester(TMindMap& M, TMindMapNode& R, TLayoutMode Kind)
      : Root(R), Map(M), Marker(M.GetRearrangeMarker()), FKind(Kind) {}
  // Virtual because testers are owned and destroyed through a unique_ptr to this base class.
  virtual ~TRearrangeMarkerHitTester() = default;
  TRearrangeMarkerHitTester(const TRearrangeMarkerHitTester&) = delete;
  TRearrangeMarkerHitTester& operator=(const TRearrangeMarkerHitTester&) = delete;

  // The topic the marker refers to, or nil; fills the marker.
  virtual TMindMapNode* HitTest(TMindMapNode& T, TMindMapNode& Dragged) = 0;

  // The topic this tester was created for: a central theme, or a nested branch whose kind differs
  // from the one around it. Comparing a topic with it tells the first generation from deeper ones.
  TMindMapNode& Root;
  // Not set by the constructor; whoever creates a tester assigns it before calling HitTest.
  TFloatPoint Point;
  // Child 0 is the rightmost and later children follow to its left. This swaps the edges used for
  // column gaps and the ends used by RowBars.
  bool Leftward = false;
  TMindMap& Map;
  TRearrangeMarker& Marker;
  // Child 0 is the lowest and later children stack above it. It swaps the edges used for row gaps
  // and the ends used by ListBars.
  bool Upward = false;
  // The generation of the topic under test (central themes are 0). The layout stops at
  // MaxLayoutDepth and leaves the topics below where they were; the tests stop there too, which
  // also keeps the recursion as shallow as the layout's.
  int Level = 0;

 protected:
  // A topic that passes has at least one child, so the bar code can use children 0 and N - 1
  // without checking again.
  bool Testable(const TMindMapNode& T) const {
    return Level < nestedlayout::MaxLayoutDepth && T.IsVisible() && !T.IsCollapsed() && T.GetChildCount() > 0;
  }
  static TMindMapNode& Child(const TMindMapNode& T, int I) { return *T.Children()[static_cast<size_t>(I)]; }
  static int Count(const TMindMapNode& T) { return T.GetChildCount(); }
  static TLayoutDirection DirectionOf(const TMindMapNode& T) { return T.GetLayoutOptions().Direction; }

  // A child of kind 0 or of this tester's kind by this tester, any other by its own.
  TMindMapNode* TestChild(TMindMapNode& C, TMindMapNode& Dragged) {
    const TLayoutMode K = C.GetLayoutMode();
    // Staying with this tester keeps its Root, Upward and Leftward, so a child that follows its
    // parent's layout is tested in the same growth direction.
    if (K == lmParent || K == FKind) return TestOwnChild(C, Dragged);
    std::unique_ptr<TRearrangeMarkerHitTester> Sub = CreateTester(Map, C);
    // The new tester works out its own growth direction from C, but point and depth must be handed
    // over. Level + 1 matches what TestOwnChild would have counted, so the depth limit holds
    // across changes of kind.
    Sub->Point = Point;
    Sub->Level = Level + 1;
    return Sub->HitTest(C, Dragged);
  }
  // A child tested by this tester, one generation down.
  TMindMapNode* TestOwnChild(TMindMapNode& C, TMindMapNode& Dragged) {
    ++Level;
    TMindMapNode* R = HitTest(C, Dragged);
    // Restored so that the siblings tested next, and the bars of the parent, see their own
    // generation again.
    --Level;
    return R;
  }
  TMindMapNode* TestChildrenBackwards(TMindMapNode& T, TMindMapNode& Dragged) {
    // Whole subtrees go before the parent's own bars, so where strips overlap the deeper topic
    // wins.
    for (int I = Count(T) - 1; I >= 0; --I)
      if (TMindMapNode* R = TestChild(Child(T, I), Dragged)) return R;
    return nullptr;
  }

  TMindMapNode* Hit(TMindMapNode& T, int I, const TFloatRect& R, TRearrangeMarkerKind Kind, bool Stacked) {
    // A miss leaves the marker untouched, so callers can chain tests and stop at the first
    // non-null result.
    if (!PointInRect(R, Point)) return nullptr;
    Marker.Rect = R;
    Marker.Parent = &T;
    Marker.Index = I;
    Marker.Kind = Kind;
    Marker.StackedVertically = Stacked;
    // The result is child I, not the parent T; callers that need another parent, index or kind
    // overwrite the marker afterwards.
    return &Child(T, I);
  }
  TMindMapNode* Above(TMindMapNode& T, int I, double S, TRearrangeMarkerKind Kind = TRearrangeMarkerKind::rmkBefore) {
    const TFloatRect B = Child(T, I).Bounds();
    // The strip overlaps the child by 2 and reaches S - 2 beyond it. With a top edge at 100 and S
    // = 16 it covers 86 to 102. The other three sides work alike.
    return Hit(T, I, {B.Left, B.Top - S + 2, B.Width, S}, Kind, true);
  }
  TMindMapNode* Below(TMindMapNode& T, int I, double S, TRearrangeMarkerKind Kind = TRearrangeMarkerKind::rmkAfter) {
    const TFloatRect B = Child(T, I).Bounds();
    return Hit(T, I, {B.Left, B.Bottom() - 2, B.Width, S}, Kind, true);
  }
  TMindMapNode* LeftOf(TMindMapNode& T, int I, double S, TRearrangeMarkerKind Kind = TRearrangeMarkerKind::rmkBefore) {
    const TFloatRect B = Child(T, I).Bounds();
    return Hit(T, I, {B.Left - S + 2, B.Top, S, B.Height}, Kind, false);
  }
  TMindMapNode* RightOf(TMindMapNode& T, int I, double S, TRearrangeMarkerKind Kind = TRearrangeMarkerKind::rmkAfter) {
    const TFloatRect B = Child(T, I).Bounds();
    return Hit(T, I, {B.Right() - 2, B.Top, S, B.Height}, Kind, false);
  }
  // The gaps between neighbouring children From - 1 .. To, last first; none next to a selected one.
  TMindMapNode* BetweenRows(TMindMapNode& T, int From, int To) {
    // B is the index of the later child of the pair, so From is raised to at least 1 to keep B - 1
    // valid. An empty range, such as 1 to 0 for a single child, tests nothing.
    for (int B = To; B >= std::max(From, 1); --B) {
      const TMindMapNode &C = Child(T, B), &P = Child(T, B - 1);
      if (C.Selected || P.Selected) continue;
      const TFloatRect RC = C.Bounds(), RP = P.Bounds();
      const double L = std::min(RC.Left, RP.Left), R = std::max(RC.Right(), RP.Right());
      // The gap lies between the facing edges. Growing down, with the previous child ending at 50
      // and this one starting at 70, it spans 50 to 70; growing up, this child is the higher one,
      // so its bottom edge comes first.
      const double Y1 = Upward ? RC.Bottom() : RP.Bottom(), Y2 = Upward ? RP.Top : RC.Top;
      if (TMindMapNode* Result = Hit(T, B, {L, Y1, R - L, Y2 - Y1}, TRearrangeMarkerKind::rmkInsert, true))
        return Result;
    }
    return nullptr;
  }
  TMindMapNode* BetweenColumns(TMindMapNode& T, int From, int To) {
    for (int B = To; B >= std::max(From, 1); --B) {
      const TMindMapNode &C = Child(T, B), &P = Child(T, B - 1);
      if (C.Selected || P.Selected) continue;
      const TFloatRect RC = C.Bounds(), RP = P.Bounds();
      const double Top = std::min(RC.Top, RP.Top), Bottom = std::max(RC.Bottom(), RP.Bottom());
      // Same idea as for rows: in a leftward row this child stands left of the previous one, so
      // its right edge opens the gap.
      const double X1 = Leftward ? RC.Right() : RP.Right(), X2 = Leftward ? RP.Left : RC.Left;
      if (TMindMapNode* Result = Hit(T, B, {X1, Top, X2 - X1, Bottom - Top}, TRearrangeMarkerKind::rmkInsert, false))
        return Result;
    }
    return nullptr;
  }
  // Inside a tree list: the gaps, then before the first or after the last child.
  TMindMapNode* ListBars(TMindMapNode& T) {
    const int N = Count(T);
    if (TMindMapNode* R = BetweenRows(T, 1, N - 1)) return R;
    if (Upward) {
      // In an upward list the last child is on top, so the strip above it means after the last and
      // the strip below child 0 means before the first.
      if (TMindMapNode* R = Above(T, N - 1, 16, TRearrangeMarkerKind::rmkAfterLast)) return R;
      return Below(T, 0, 16, TRearrangeMarkerKind::rmkBeforeFirst);
    }
    if (TMindMapNode* R = Above(T, 0, 16)) return R;
    return Below(T, N - 1, 16);
  }
  // The row of a top-down or linear topic: the gaps, then beside the first or the last child.
  TMindMapNode* RowBars(TMindMapNode& T) {
    const int N = Count(T);
    if (TMindMapNode* R = BetweenColumns(T, 1, N - 1)) return R;
    if (Leftward) {
      // In a leftward row child 0 is at the right end, so the outer right strip means before the
      // first child.
      if (TMindMapNode* R = RightOf(T, 0, 16, TRearrangeMarkerKind::rmkBeforeFirst)) return R;
      return LeftOf(T, N - 1, 16, TRearrangeMarkerKind::rmkAfterLast);
    }
    if (TMindMapNode* R = LeftOf(T, 0, 16)) return R;
    return RightOf(T, N - 1, 16);
  }

  const TLayoutMode FKind;
};

// Offers no bars of its own; it only passes the test on to child branches, whose testers may find
// one. It also serves as the fallback for radial topics, where it finds nothing.
class TFreeFormRearrangeHitTester : public TRearrangeMarkerHitTester {
 public:
  TFreeFormRearrangeHitTester(TMindMap& M, TMindMapNode& R) : TRearrangeMarkerHitTester(M, R, lmFree) {}
  TMindMapNode* HitTest(TMindMapNode& T, TMindMapNode& Dragged) override {
    if (T.GetLayoutMode() == lmRadial || !Testable(T)) return nullptr;
    // Runs first to last, and a radial child ends the whole test, so children after it are not
    // reached.
    for (TMindMapNode* C : T.Children()) {
      if (C->GetLayoutMode() == lmRadial) return nullptr;
      if (TMindMapNode* R = TestChild(*C, Dragged)) return R;
    }
    return nullptr;
  }
};

// The strict trees: horizontal stacks siblings in rows, vertical in columns.
class TTreeRearrangeHitTester : public TRearrangeMarkerHitTester {
 public:
  TTreeRearrangeHitTester(TMindMap& M, TMindMapNode& R, TLayoutMode Kind) : TRearrangeMarkerHitTester(M, R, Kind) {}
  TMindMapNode* HitTest(TMindMapNode& T, TMindMapNode& Dragged) override {
    TMindMapNode* R = Bars(T, Dragged);
    // A root child dragged anywhere else in a manual central theme goes to its other side.
    if (!R && &T == &Root) R = SideSwitch(T, Dragged);
    return R;
  }

 private:
  bool Vertical() const { return FKind == lmStrictVertical; }

  TMindMapNode* Between(TMindMapNode& T, int From, int To) {
    return Vertical() ? BetweenColumns(T, From, To) : BetweenRows(T, From, To);
  }

  TMindMapNode* Bars(TMindMapNode& T, TMindMapNode& Dragged) {
    if (!Testable(T)) return nullptr;
    if (TMindMapNode* R = TestChildrenBackwards(T, Dragged)) return R;
    const int N = Count(T);
    const TLayoutDirection D = DirectionOf(T);
    // Children may lie on both sides of a topic without a parent or one in manual direction;
    // others have a single run in which each neighbouring pair has a real gap.
    TMindMapNode* R = T.GetParent() && D != ldManual ? Between(T, 1, N - 1) : TwoSided(T, D);
    if (R) return R;
    if (Vertical()) {
      if ((R = LeftOf(T, 0, 16))) return R;
      return RightOf(T, N - 1, 16);
    }
    if ((R = Above(T, 0, 16))) return R;
    // In the clockwise arrangement the left group runs upward, so a last child left of the theme
    // is the top one there and the place after it is above, not below.
    if (!T.GetParent() && D == ldAutoCW && T.Position().X > Child(T, N - 1).Position().X)
      return Above(T, N - 1, 16, TRearrangeMarkerKind::rmkAfterLast);
    return Below(T, N - 1, 16);
  }

  // Splits the children at I, the first unselected one on the second side (below the topic in a
  // vertical tree, left of it in a horizontal one). With five children and I = 3, gaps 1 and 2
  // belong to the first group and gap 4 to the second, while the boundary at 3 is handled by
  // strips at the group ends.
  TMindMapNode* TwoSided(TMindMapNode& T, TLayoutDirection D) {
    const int N = Count(T);
    int I = -1;
    for (int J = 0; J < N && I < 0; ++J) {
      const TMindMapNode& C = Child(T, J);
      if (!C.Selected && (Vertical() ? C.Position().Y > T.Position().Y : C.Position().X < T.Position().X)) I = J;
    }
    if (I < 0) return Between(T, 1, N - 1);
    if (I > 0)
      if (TMindMapNode* R = Between(T, 1, I - 1)) return R;
    TMindMapNode* R;
    if (Vertical()) {
      R = BetweenColumns(T, I + 1, N - 1);
    } else {
      // The second group runs upward in auto clockwise direction.
      const bool Saved = Upward;
      // BetweenRows reads Upward, so it is switched for this one call and put back, as the same
      // tester goes on to test other topics.
      Upward = D == ldAutoCW;
      R = BetweenRows(T, I + 1, N - 1);
      Upward = Saved;
    }
    if (R) return R;
    if (Vertical()) {
      R = I > 0 ? RightOf(T, I - 1, 40) : nullptr;
      if (!R) R = LeftOf(T, I, 40);
    } else {
      R = I > 0 ? Below(T, I - 1, 40) : nullptr;
      if (!R) R = D == ldAutoCW ? Below(T, I, 40) : Above(T, I, 40);
    }
    if (R) {
      // Either strip means inserting at I. After a hit beside child I - 1 the marker would
      // otherwise hold I - 1 and an after kind.
      Marker.Kind = TRearrangeMarkerKind::rmkInsert;
      Marker.Index = I;
    }
    return R;
  }

  // Does not look at Point: for a direct child of a manual root it always yields a marker, chosen
  // by where Dragged lies relative to the root. It therefore has to come after the bars, or it
  // would hide them.
  TMindMapNode* SideSwitch(TMindMapNode& T, TMindMapNode& Dragged) {
    TMindMapNode* P = Dragged.GetParent();
    if (P != &Root || DirectionOf(Root) != ldManual) return nullptr;
    if (!WithinBranch(T, *P)) return nullptr;
    const TFloatRect B = P->Bounds();
    Marker.Parent = P;
    if (Vertical()) {
      Marker.StackedVertically = false;
      if (Dragged.Position().Y > P->Position().Y) {
        // In a vertical tree the strip of 50 lies inside the root's bounds; in a horizontal one,
        // below, it lies just outside them.
        Marker.Rect = {B.Left, B.Bottom() - 50, B.Width, 50};
        Marker.Kind = TRearrangeMarkerKind::rmkSecondGroup;
        Marker.Index = Count(*P) - 1;
      } else {
        Marker.Rect = {B.Left, B.Top, B.Width, 50};
        Marker.Kind = TRearrangeMarkerKind::rmkFirstGroup;
        Marker.Index = 0;
      }
      return P;
    }
    Marker.StackedVertically = true;
    if (Dragged.Position().X >= P->Position().X) {
      Marker.Rect = {B.Right(), B.Top, 50, B.Height};
      Marker.Kind = TRearrangeMarkerKind::rmkFirstGroup;
      Marker.Index = 0;
    } else {
      Marker.Rect = {B.Left - 50, B.Top, 50, B.Height};
      Marker.Kind = TRearrangeMarkerKind::rmkSecondGroup;
      Marker.Index = Count(*P) - 1;
    }
    return P;
  }
};

class TTreeListRearrangeHitTester : public TRearrangeMarkerHitTester {
 public:
  TTreeListRearrangeHitTester(TMindMap& M, TMindMapNode& R) : TRearrangeMarkerHitTester(M, R, lmList) {
    Upward = !NodeGrowsDown(R);
  }
  TMindMapNode* HitTest(TMindMapNode& T, TMindMapNode& Dragged) override {
    if (!Testable(T)) return nullptr;
    if (TMindMapNode* R = TestChildrenBackwards(T, Dragged)) return R;
    return ListBars(T);
  }
};

class TTopDownRearrangeHitTester : public TRearrangeMarkerHitTester {
 public:
  TTopDownRearrangeHitTester(TMindMap& M, TMindMapNode& R) : TRearrangeMarkerHitTester(M, R, lmTopDown) {
    Upward = !NodeGrowsDown(R);
    Leftward = !NodeGrowsRight(R);
  }
  TMindMapNode* HitTest(TMindMapNode& T, TMindMapNode& Dragged) override {
    if (!Testable(T)) return nullptr;
    if (TMindMapNode* R = TestChildrenBackwards(T, Dragged)) return R;
    // Only the root's children form a row; each deeper generation is a list, which is why the
    // constructor sets both directions.
    return &T == &Root ? RowBars(T) : ListBars(T);
  }
};

class THorizontalLinearRearrangeHitTester : public TRearrangeMarkerHitTester {
 public:
  THorizontalLinearRearrangeHitTester(TMindMap& M, TMindMapNode& R) : TRearrangeMarkerHitTester(M, R, lmHLinear) {
    Leftward = !NodeGrowsRight(R);
  }
  TMindMapNode* HitTest(TMindMapNode& T, TMindMapNode& Dragged) override {
    if (!Testable(T)) return nullptr;
    if (TMindMapNode* R = TestChildrenBackwards(T, Dragged)) return R;
    if (&T != &Root) {
      Upward = false;
      return ListBars(T);
    }
    if (TMindMapNode* R = RowBars(T)) return R;
    // RowBars has already tried the outer sides of the first and last child, so the index raised
    // below stays within N - 1.
    if (DirectionOf(Root) != ldAlternatingCompact) return nullptr;
    // Alternating compact rows overlap: beside each child in turn, the far side raising the index.
    for (int I = 0; I < Count(T); ++I) {
      TMindMapNode* R = Leftward ? RightOf(T, I, 16) : LeftOf(T, I, 16);
      // Hit stores the child's own index, so the far side needs one more: a hit past child 2
      // becomes an insert at 3.
      if (!R && (R = Leftward ? LeftOf(T, I, 16) : RightOf(T, I, 16))) ++Marker.Index;
      if (R) {
        Marker.Kind = TRearrangeMarkerKind::rmkInsert;
        return R;
      }
    }
    return nullptr;
  }
};

// Combines three targets for a matrix: the halves of a cell, a strip beside childless cells, and
// bars above the first and below the last cell. Cells are tested by this same tester whatever
// their own layout mode.
class TMatrixRearrangeHitTester : public TRearrangeMarkerHitTester {
 public:
  TMatrixRearrangeHitTester(TMindMap& M, TMindMapNode& R) : TRearrangeMarkerHitTester(M, R, lmMatrix) {}
  TMindMapNode* HitTest(TMindMapNode& T, TMindMapNode& Dragged) override {
    if (!Testable(T)) return nullptr;
    for (int I = Count(T) - 1; I >= 0; --I)
      if (TMindMapNode* R = TestOwnChild(Child(T, I), Dragged)) return R;
    const bool Right = NodeGrowsRight(T);
    const int N = Count(T);
    for (int I = N - 1; I >= 0; --I) {
      TMindMapNode& Cell = Child(T, I);
      const TFloatRect B = Cell.Bounds();
      if (&Cell == &Dragged || !PointInRect(B, Point)) continue;
      Marker.Rect = B;
      Marker.Index = I;
      Marker.StackedVertically = true;
      const double Middle = B.Left + B.Width / 2;
      // The half of the cell nearer the parent means a place among the siblings; the far half
      // means becoming a child of the cell.
      if (Right ? Point.X < Middle : Point.X > Middle) {
        Marker.Parent = &T;
        Marker.Kind = TRearrangeMarkerKind::rmkInsert;
        // Coming from an earlier place, Dragged goes behind the cell. With four cells, dragging
        // cell 0 onto cell 2 gives index 3; onto cell 3 it would give 4, which is past the end, so
        // the search goes on to the later tests.
        if (Dragged.GetParent() == &T && Dragged.GetIndex() < I) {
          Marker.Index = I + 1;
          if (I + 1 < N) return &Cell;
          continue;
        }
        return &Cell;
      }
      Marker.Parent = &Cell;
      Marker.Kind = Right ? TRearrangeMarkerKind::rmkChildGrowingRight : TRearrangeMarkerKind::rmkChildGrowingLeft;
      // A topic that is already a child of this cell gets no marker here and the search continues.
      if (Dragged.GetParent() != &Cell) return &Cell;
    }
    const int W = Round(Dragged.GetSize().X / 2);
    // The strip grows with half the dragged width but is at least 56: a width of 60 gives 56, a
    // width of 120 gives 60 + 16 = 76.
    const double S = W <= 40 ? 56 : W + 16;
    for (int J = 0; J < N; ++J) {
      TMindMapNode& C = Child(T, J);
      if (C.GetChildCount() > 0) continue;
      if (TMindMapNode* R = Right ? RightOf(T, J, S) : LeftOf(T, J, S)) {
        // Hit named T as parent; the leaf itself takes that role, while Index keeps the leaf's
        // place in T.
        Marker.Kind = TRearrangeMarkerKind::rmkFirstChildOfLeaf;
        Marker.Parent = &C;
        return R;
      }
    }
    if (TMindMapNode* R = Above(T, 0, 16)) return R;
    return Below(T, N - 1, 16);
  }
};

std::unique_ptr<TRearrangeMarkerHitTester> CreateTester(TMindMap& Map, TMindMapNode& Root) {
  switch (Root.GetLayoutMode()) {
    case lmStrictHorizontal:
    case lmStrictVertical:
      return std::make_unique<TTreeRearrangeHitTester>(Map, Root, Root.GetLayoutMode());
    case lmList:
      return std::make_unique<TTreeListRearrangeHitTester>(Map, Root);
    case lmTopDown:
      return std::make_unique<TTopDownRearrangeHitTester>(Map, Root);
    case lmHLinear:
      return std::make_unique<THorizontalLinearRearrangeHitTester>(Map, Root);
    case lmMatrix:
      return std::make_unique<TMatrixRearrangeHitTester>(Map, Root);
    // These kinds have no bars, so they leave the switch for the free-form tester.
    case lmParent:
    case lmFree:
    case lmRadial:
      break;
  }
  return std::make_unique<TFreeFormRearrangeHitTester>(Map, Root);
}

}  // namespace

// Returns true when a marker was found, even if the move is not allowed; Marker.Valid carries that
// answer. On false, Valid keeps its earlier value.
bool TestRearrangeMarker(TMindMap& Map, TMindMapNode* Dragged, const std::vector<TMindMapNode*>& DraggedList,
                         const TFloatPoint& Point) {
  if (!Dragged) return false;
  for (TMindMapNode* Root : Map.CentralThemes()) {
    // A central theme that is itself being dragged cannot be a target, so its whole branch is
    // skipped.
    if (std::find(DraggedList.begin(), DraggedList.end(), Root) != DraggedList.end() || Root == Dragged) continue;
    std::unique_ptr<TRearrangeMarkerHitTester> Tester = CreateTester(Map, *Root);
    Tester->Point = Point;
    TMindMapNode* R = Tester->HitTest(*Root, *Dragged);
    if (!R) continue;
    TRearrangeMarker& Marker = Map.GetRearrangeMarker();
    Marker.Valid =
        std::all_of(DraggedList.begin(), DraggedList.end(), [R](const TMindMapNode* T) { return T->CanMoveTo(R); });
    // all_of is true for an empty list, so without this line a lone Dragged would count as movable
    // anywhere.
    if (DraggedList.empty()) Marker.Valid = Dragged->CanMoveTo(R);
    return true;
  }
  return false;
}

}  // namespace iw
