// The list family of sub-layouters: indented lists, top-down rows of list columns and linear rows
// along a spine. They share the list routines of TNestedBaseListLayouter: a list item sits in the
// near corner of its box, its children stand in a column indented by 30 and hang off a spine 10
// inside its near edge.
#include <algorithm>
#include <vector>

#include "model/document/IWMindMaps.h"
#include "model/layout/NestedLayoutKit.h"

namespace iw::nestedlayout {

namespace {

using enum TLayoutMode;
using enum TLayoutDirection;
using enum TLayoutFlow;

// The column starts 30 from the near edge of the parent's box and the spine lies SpineInset back
// from the column, so the two constants together put the spine at 30 - 20 = 10. Changing one alone
// moves the spine inside the parent.
constexpr double ListIndent = 30;
constexpr double SpineInset = 20;  // from the child column back to the spine
constexpr double ItemGap = 6;
// Counted only for the topic that heads the list. MeasureList adds it to the height and
// TNestedListLayouter::Arrange adds it to the start of the child column, so the two must stay in
// step.
constexpr double OwnTopicGap = 3;
constexpr double HullExtra = 10;
constexpr TFloatPoint HiddenListBox{32, 22};
constexpr TFloatPoint HiddenRowBox{32, 16};
constexpr double RowSiblingGap = 20;
constexpr double TopDownGeneration = 60;
constexpr double TopDownStem = 15;
// The linear measure counts this gap once per child, while its arrange uses it once before the row
// and RowSiblingGap between branches. The measured width matches the placed row only while the two
// constants are equal.
constexpr double LinearFirstGap = 20;
constexpr double LinearSpineGap = 24;
constexpr double CompactClearance = 40;

// Lengths are worked out as if the list grew right and down, then multiplied by H() and V() to
// mirror them. Measuring comes first, since the arrange steps read the SubtreeSize that measuring
// leaves in each topic.
class TNestedBaseListLayouter : public TSubLayouter {
 public:
  using TSubLayouter::TSubLayouter;

  int Level = 0;
  // Both hold defaults until ResolveListDirection runs at the start of an arrange. A measure must
  // therefore work out its own direction rather than read these.
  bool Rightward = true;
  bool Downward = true;

 protected:
  double H() const { return Rightward ? 1 : -1; }
  double V() const { return Downward ? 1 : -1; }

  // The flow and direction an arrange resolves "auto" to: from the topic's flags, else from where
  // it lies beside its parent.
  static TLayoutFlow ResolvedFlow(const TMindMapNode& T, TLayoutFlow Flow, TDirectionFlags Flags);
  static TLayoutDirection ResolvedDirection(const TMindMapNode& T, TLayoutDirection Direction, TDirectionFlags Flags);
  void ResolveListDirection(TMindMapNode& T);

  // The full bounds' size (with the underline of a text-on-line topic) and the offset of their
  // centre from the topic's position; a hidden topic stands for its branch box.
  struct TFull {
    TFloatPoint Size;
    TFloatPoint D;
  };
  TFull FullOf(const TMindMapNode& T) const;
  double FullHeight(const TMindMapNode& T, const TFloatRect& F) const;

  void MeasureList(TMindMapNode& T, int L);
  void ArrangeListItem(TMindMapNode& C, const TFloatPoint& S, int L, double Y0);
  void ArrangeListChildren(TMindMapNode& T, const TFloatPoint& S, int L, double Y0);
  void RouteListRelation(TMindMapNode& C, double Y0, double X);
  void SetListOffset(TMindMapNode& T, const TFloatPoint& FS, const TFloatPoint& D) const;
  // Measure or arrange of a child that heads a branch of another kind.
  void MeasureOther(TMindMapNode& C, int L) {
    // GetSubLayouter may return null. The topic's own size then serves as its branch box, so the
    // sums in the callers still have a size to work with.
    if (TSubLayouter* Sub = Driver.GetSubLayouter(C)) {
      Sub->Measure(C, L);
    } else {
      C.SubtreeSize = C.GetSize();
      C.SubtreeOffset = {C.SubtreeSize.X / 2, C.SubtreeSize.Y / 2};
    }
  }
  void ArrangeOther(TMindMapNode& C, int L, const TFloatPoint& P) {
    if (TSubLayouter* Sub = Driver.GetSubLayouter(C)) Sub->Arrange(C, L, P);
  }
  TLayoutSide SideOf() const { return Rightward ? TLayoutSide::lsRight : TLayoutSide::lsLeft; }
};

// An explicit flow wins, then the growth flags, then the position beside the parent. A topic
// exactly above or below its parent counts as lying to the right, and one without a parent grows
// right.
TLayoutFlow TNestedBaseListLayouter::ResolvedFlow(const TMindMapNode& T, TLayoutFlow Flow, TDirectionFlags Flags) {
  if (Flow != lfAuto) return Flow;
  if (Flags & (dfGrowsRight | dfGrowsLeft)) return Flags & dfGrowsRight ? lfLtr : lfRtl;
  if (const TMindMapNode* P = T.GetParent()) return T.Position().X >= P->Position().X ? lfLtr : lfRtl;
  return lfLtr;
}

TLayoutDirection TNestedBaseListLayouter::ResolvedDirection(const TMindMapNode& T, TLayoutDirection Direction,
                                                            TDirectionFlags Flags) {
  if (Direction != ldAuto) return Direction;
  if (Flags & (dfGrowsDown | dfGrowsUp)) return Flags & dfGrowsDown ? ldBottom : ldTop;
  if (const TMindMapNode* P = T.GetParent()) return T.Position().Y >= P->Position().Y ? ldBottom : ldTop;
  return ldBottom;
}

// Overwrites Flow and Direction, so "auto" is gone after the first arrange by this object. Any
// direction other than ldTop, including the alternating ones, sets Downward.
void TNestedBaseListLayouter::ResolveListDirection(TMindMapNode& T) {
  Flow = ResolvedFlow(T, Flow, T.DirectionFlags);
  Direction = ResolvedDirection(T, Direction, T.DirectionFlags);
  Rightward = Flow != lfRtl;
  Downward = Direction != ldTop;
  ChildFlags = (Rightward ? dfGrowsRight : dfGrowsLeft) | (Downward ? dfGrowsDown : dfGrowsUp);
  T.DirectionFlags = ChildFlags;
}

double TNestedBaseListLayouter::FullHeight(const TMindMapNode& T, const TFloatRect& F) const {
  return F.Height + (Baseline && IsTextOnLine(T) ? ParentLineWidth(T) : 0);
}

// D is relative to the topic's position, so a result taken before SetPosition still holds after
// the move. With the topic at (100, 50) and bounds from (80, 40) sized 50 by 20, D is (5, 0). A
// hidden topic must already be measured, because its box is read here.
TNestedBaseListLayouter::TFull TNestedBaseListLayouter::FullOf(const TMindMapNode& T) const {
  if (!T.IsVisible()) return {T.SubtreeSize, ZeroFloatPoint};
  const TFloatRect F = T.FullBounds();
  const double FH = FullHeight(T, F);
  const TFloatPoint P = T.Position();
  return {{F.Width, FH}, {F.Left + F.Width / 2 - P.X, F.Top + FH / 2 - P.Y}};
}

// Sizes the branch from the leaves up: the width is the widest child plus the indent, or the topic
// if wider, and the heights add up. For a visible topic only SubtreeSize is set; its SubtreeOffset
// comes later from SetListOffset or from the Measure of the branch's own layouter.
void TNestedBaseListLayouter::MeasureList(TMindMapNode& T, int L) {
  if (!T.IsVisible()) {
    T.SubtreeSize = HiddenListBox;
    T.SubtreeOffset = {HiddenListBox.X / 2, HiddenListBox.Y / 2};
    return;
  }
  double W = 0, Ht = 0;
  if (HasShownChildren(T) && L < MaxLayoutDepth) {
    for (TMindMapNode* C : T.Children()) {
      if (Handles(*C))
        MeasureList(*C, L + 1);
      else
        MeasureOther(*C, L + 1);
      W = std::max(W, C->SubtreeSize.X);
      // One gap per child, not one fewer, because the first child is also set off from its topic.
      // A nested topic 20 high with two children of 20 gives 20 + 2 * 26 = 72.
      Ht += C->SubtreeSize.Y + ItemGap;
    }
    W += ListIndent;
    if (&T == &Topic) Ht += OwnTopicGap;
  }
  const TFloatRect F = T.FullBounds();
  double FW = F.Width;
  // Inside a free-form part a list's box starts at its topic's edge.
  if (&T == &Topic && Kind == lmList && T.GetInheritedLayoutMode() == lmFree) FW = T.GetSize().X;
  T.SubtreeSize = {std::max(W, FW), FullHeight(T, F) + Ht + (T.HasHull() ? HullExtra : 0)};
}

// The offset runs from the box's top left corner to the topic's position, whichever way the list
// grows. In a box 100 wide, a topic 40 wide with no shift of its bounds gets 20 when growing right
// and 80 when growing left.
void TNestedBaseListLayouter::SetListOffset(TMindMapNode& T, const TFloatPoint& FS, const TFloatPoint& D) const {
  const TFloatPoint Box = T.SubtreeSize;
  T.SubtreeOffset = {Rightward ? FS.X / 2 - D.X : Box.X - FS.X / 2 - D.X,
                     Downward ? FS.Y / 2 - D.Y : Box.Y - FS.Y / 2 - D.Y};
}

// S holds the parent's near edge and the height at which the first child's box starts; Y0 is where
// the first lead-in leaves the spine. The depth check mirrors the one in MeasureList, so children
// that were not measured are not placed.
void TNestedBaseListLayouter::ArrangeListChildren(TMindMapNode& T, const TFloatPoint& S, int L, double Y0) {
  if (!T.IsVisible() || !HasShownChildren(T) || L >= MaxLayoutDepth) return;
  const double X = S.X + H() * ListIndent;
  double Y = S.Y;
  // Y0 comes in as the height of this topic's underline, which lies below its text. For a list
  // growing upward the spine has to start on the other side of the text, so it is raised by the
  // topic's height.
  if (&T != &Topic && Baseline && IsTextOnLine(T) && !Downward) Y0 -= T.GetSize().Y;
  for (TMindMapNode* C : T.Children()) {
    C->DirectionFlags = ChildFlags;
    C->LayoutSide = SideOf();
    if (!Handles(*C)) {
      // Layouters of other kinds take the centre of the branch box, not its near corner, hence the
      // half sizes. The relation is routed afterwards because it reads the position that this call
      // sets.
      ArrangeOther(*C, L + 1, {X + H() * C->SubtreeSize.X / 2, Y + V() * C->SubtreeSize.Y / 2});
      RouteListRelation(*C, Y0, X);
    } else {
      ArrangeListItem(*C, {X, Y}, L + 1, Y0);
    }
    Y += V() * (C->SubtreeSize.Y + ItemGap);
    // The next lead-in starts where this child's line ended, so the spine is drawn in pieces from
    // sibling to sibling. This has to follow the routing of the child, which sets P3.
    Y0 = C->GetParentRelation().GetPath().P3.Y;
  }
}

// S is the near corner of the item's box. Growing right and down from (0, 0), an item of 40 by 20
// lands at (20, 10), its children start at height 26 in a column at 30, and their spine runs at
// 10.
void TNestedBaseListLayouter::ArrangeListItem(TMindMapNode& C, const TFloatPoint& S, int L, double Y0) {
  if (&C != &Topic) C.LayoutSide = SideOf();
  const TFull F = FullOf(C);
  C.SetPosition(Snap(TFloatPoint{S.X + H() * F.Size.X / 2 - F.D.X, S.Y + V() * F.Size.Y / 2 - F.D.Y}));
  RouteListRelation(C, Y0, S.X);
  SetListOffset(C, F.Size, F.D);
  // Valid only after RouteListRelation has run for this item; before that, P3 still holds the end
  // of an earlier route.
  const double Y1 = C.GetParentRelation().GetPath().P3.Y;
  ArrangeListChildren(C, {S.X, S.Y + V() * (F.Size.Y + ItemGap)}, L, Y1);
}

// X is the near edge of the child's column. The lead-in runs along the spine from Y0 to the
// child's height and the line then turns towards the child. It ends at the topic's centre, or for
// a text-on-line topic at the near end of its underline, with the anchor at the far end.
void TNestedBaseListLayouter::RouteListRelation(TMindMapNode& C, double Y0, double X) {
  if (!C.GetParent()) return;
  TParentRelation& Relation = C.GetParentRelation();
  TRelationPath& Path = Relation.GetPath();
  const double Spine = X - H() * SpineInset;
  Path.SetLeadIn(true);
  Path.EndAttached = false;
  Path.LeadInPoint = {Spine, Y0};
  Relation.SetCustomPath(false);
  // 1 stands for right and 2 for left; the top-down layouter writes 3 for down and 4 for up.
  Path.Direction = Rightward ? 1 : 2;
  TFloatPoint E = C.Position();
  const TFloatPoint Size = C.GetSize();
  const bool OnLine = Baseline && IsTextOnLine(C);
  Path.AnchorPoint = E;
  if (OnLine) {
    // The distance from the topic's centre to the middle of its underline: a height of 20 and a
    // line of 2 give 11. A hidden topic uses half of that.
    const double Drop = (Size.Y + Path.LineWidth) / 2;
    E.Y += C.IsVisible() ? Drop : Drop / 2;
    E.X -= H() * Size.X / 2;
    Path.EndAttached = true;
    Path.AnchorPoint = {E.X + H() * Size.X, E.Y};
  }
  Path.HasUnderlineEnd = OnLine && C.IsVisible();
  Path.UnderlineEnd = Path.AnchorPoint;
  Path.InitLine({Spine, E.Y}, E);
  C.ConnectionPoint = E;
}

// ---- Indented list

class TNestedListLayouter : public TNestedBaseListLayouter {
 public:
  using TNestedBaseListLayouter::TNestedBaseListLayouter;

  void Measure(TMindMapNode& T, int L) override {
    Level = L;
    MeasureList(T, L);
    if (&T != &Topic) return;
    // The offset an arrange without a position gives (inside a free-form branch, which measures
    // its box before the arrange).
    const bool Right = ResolvedFlow(T, Flow, {}) != lfRtl, Down = ResolvedDirection(T, Direction, {}) != ldTop;
    const TFull F = FullOf(T);
    const TFloatPoint Box = T.SubtreeSize;
    const double W = T.GetSize().X;
    // Must agree with the branch of Arrange that gets no position: across, the topic's own width
    // counts and not its full bounds; along the list, the full bounds count.
    T.SubtreeOffset = {Right ? W / 2 : Box.X - W / 2, Down ? F.Size.Y / 2 - F.D.Y : Box.Y - F.Size.Y / 2 - F.D.Y};
  }

  // With a position, the centre of the branch box lands there and the topic moves to the near
  // corner: a box of 100 by 72 centred at (50, 36) puts a topic of 40 by 20 at (20, 10). Without
  // one, the topic stays and the column is laid out from its own edge.
  void Arrange(TMindMapNode& T, int L, const std::optional<TFloatPoint>& Position) override {
    ResolveListDirection(T);
    const TFull F = FullOf(T);
    const TFloatPoint Box = T.SubtreeSize;
    TFloatPoint P;
    double Width;
    if (Position) {
      P = *Position;
      TFloatPoint At = P;
      if (T.IsVisible()) At = {P.X + H() * (F.Size.X - Box.X) / 2 - F.D.X, P.Y + V() * (F.Size.Y - Box.Y) / 2 - F.D.Y};
      T.SetPosition(Snap(At));
      SetListOffset(T, F.Size, F.D);
      Width = Box.X;
    } else {
      SetListOffset(T, {T.GetSize().X, F.Size.Y}, {0, F.D.Y});
      P = T.Position();
      Width = T.GetSize().X;
    }
    // Children start ItemGap + OwnTopicGap = 9 beyond the full bounds, the same room MeasureList
    // reserved for the heading topic.
    const TFloatPoint S{P.X - H() * Width / 2, T.Position().Y + F.D.Y + V() * (F.Size.Y / 2 + ItemGap + OwnTopicGap)};
    if (T.GetParent()) T.LayoutSide = SideOf();
    ArrangeListChildren(T, S, L, T.Position().Y);
  }
};

// ---- Top-down: list columns side by side below (or above) the topic

class TNestedTopDownLayouter : public TNestedBaseListLayouter {
 public:
  using TNestedBaseListLayouter::TNestedBaseListLayouter;

  // Each child is measured as an indented list of its own. The widths add up with gaps between
  // them, and only the tallest column counts for the height: three columns 100 wide need 3 * 100 +
  // 2 * 20 = 340.
  void Measure(TMindMapNode& T, int L) override {
    Level = L;
    if (!T.IsVisible()) {
      T.SubtreeSize = HiddenRowBox;
      T.SubtreeOffset = {HiddenRowBox.X / 2, HiddenRowBox.Y / 2};
      return;
    }
    double W = 0, Ht = 0;
    if (HasShownChildren(T) && L < MaxLayoutDepth) {
      for (TMindMapNode* C : T.Children()) {
        if (Handles(*C))
          MeasureList(*C, L + 1);
        else
          MeasureOther(*C, L + 1);
        W += C->SubtreeSize.X;
        Ht = std::max(Ht, C->SubtreeSize.Y);
      }
      W += RowSiblingGap * (T.GetChildCount() - 1);
      Ht += TopDownGeneration;
    }
    const TFull F = FullOf(T);
    T.SubtreeSize = {std::max(F.Size.X, W) + (T.HasHull() ? HullExtra : 0), F.Size.Y + Ht};
    const bool Down = ResolvedDirection(T, Direction, {}) != ldTop;
    SetOffset(T, F, Down);
  }

  void Arrange(TMindMapNode& T, int L, const std::optional<TFloatPoint>& Position) override {
    ResolveListDirection(T);
    const TFull F = FullOf(T);
    const TFloatPoint Box = T.SubtreeSize;
    if (Position) {
      TFloatPoint At = *Position;
      // Across, the topic stands in the middle of its box; along the growth direction it goes to
      // the near edge, leaving the rest of the box to the row.
      if (T.IsVisible()) At = {At.X - F.D.X, At.Y + V() * (F.Size.Y - Box.Y) / 2 - F.D.Y};
      T.SetPosition(Snap(At));
    }
    if (T.GetParent()) T.LayoutSide = SideOf();
    if (!T.IsVisible()) {
      T.SubtreeOffset = {Box.X / 2, Box.Y / 2};
      return;
    }
    SetOffset(T, F, Downward);
    if (!HasShownChildren(T) || L >= MaxLayoutDepth) return;
    const auto& Children = T.Children();
    double WS = RowSiblingGap * (static_cast<double>(Children.size()) - 1);
    for (const TMindMapNode* C : Children) WS += C->SubtreeSize.X;
    const TFloatPoint TP = T.Position();
    // The row is centred on the topic's full bounds and filled from its near end. For three
    // columns 100 wide about 0 the near edges fall at -170, -50 and 70; growing left mirrors this,
    // so the first child stands rightmost.
    double X = TP.X + F.D.X - H() * WS / 2;
    const double Y = TP.Y + F.D.Y + V() * (F.Size.Y / 2 + TopDownGeneration);
    // Undoing the generation gap gives the edge of the full bounds that faces the row. Across, the
    // point stays at the topic's own centre, even where the bounds are lopsided.
    const TFloatPoint CP{TP.X, Y - V() * TopDownGeneration};
    T.ConnectionPoint = CP;
    T.GetParentRelation().GetPath().AnchorPoint = CP;
    for (TMindMapNode* C : Children) {
      C->DirectionFlags = ChildFlags;
      if (!Handles(*C))
        ArrangeOther(*C, L + 1, {X + H() * C->SubtreeSize.X / 2, Y + V() * C->SubtreeSize.Y / 2});
      else
        ArrangeListItem(*C, {X, Y}, L + 1, TP.Y);
      // Replaces the sideways route ArrangeListItem has just made. It must come after that call,
      // since the item's own children start their spine from the P3 of the list route, which
      // InitLine changes here.
      TRelationPath& Path = C->GetParentRelation().GetPath();
      Path.SetLeadIn(false);
      Path.EndAttached = true;
      Path.HasUnderlineEnd = false;
      Path.Direction = Downward ? 3 : 4;
      const TFloatPoint Q = C->Position();
      // The shared bar lies 15 beyond the topic's edge, and each child's line starts on it
      // straight above or below the child. Of the gap of 60, 45 remain down to the row.
      Path.LeadInPoint = {CP.X, CP.Y + V() * TopDownStem};
      Path.AnchorPoint = Q;
      const TFloatPoint End{Q.X, C->IsVisible() ? Q.Y - V() * C->GetSize().Y / 2 : Q.Y};
      Path.InitLine({Q.X, CP.Y + V() * TopDownStem}, End);
      C->ConnectionPoint = End;
      X += H() * (C->SubtreeSize.X + RowSiblingGap);
    }
  }

 private:
  void SetOffset(TMindMapNode& T, const TFull& F, bool Down) const {
    const TFloatPoint Box = T.SubtreeSize;
    T.SubtreeOffset = {Box.X / 2 - F.D.X, Down ? F.Size.Y / 2 - F.D.Y : Box.Y - F.Size.Y / 2 - F.D.Y};
  }
};

// ---- Horizontal linear: a row of lists beside the topic along a spine through it

class TNestedLinearLayouter : public TNestedBaseListLayouter {
 public:
  using TNestedBaseListLayouter::TNestedBaseListLayouter;

  // Distance of each branch's near edge from the start of the row, filled only for the compact
  // alternating direction. Arrange falls back to a running position when it is empty.
  std::vector<double> Offsets;
  // Height taken above the spine, including the gap to it, or 0 when no branch stands there.
  // Measure leaves it for Arrange and SetOffset, which need it to find the spine inside the box.
  double AboveHeight = 0;

  void Measure(TMindMapNode& T, int L) override {
    Level = L;
    AboveHeight = 0;
    Offsets.clear();
    if (!T.IsVisible()) {
      T.SubtreeSize = HiddenRowBox;
      T.SubtreeOffset = {HiddenRowBox.X / 2, HiddenRowBox.Y / 2};
      return;
    }
    double Sum = 0, Below = 0;
    const bool Shown = HasShownChildren(T) && L < MaxLayoutDepth;
    const int N = Shown ? T.GetChildCount() : 0;
    for (int I = 0; I < N; ++I) {
      TMindMapNode& C = *T.Children()[I];
      if (Handles(C))
        MeasureList(C, L + 1);
      else
        MeasureOther(C, L + 1);
      Sum += C.SubtreeSize.X;
      // The two sides share the width but keep separate heights, so the tallest branch on one side
      // does not add to the other.
      double& Side = ChildBelow(I) ? Below : AboveHeight;
      Side = std::max(Side, C.SubtreeSize.Y);
    }
    if (Below > 0) Below += LinearSpineGap;
    if (AboveHeight > 0) AboveHeight += LinearSpineGap;
    double Cw = 0;
    if (N > 0 && Direction == ldAlternatingCompact) {
      ComputeOffsets(T);
      // The row ends after the branch that reaches farthest: with branches wider than their
      // topics that need not be the last one.
      for (int I = 0; I < N; ++I) Cw = std::max(Cw, Offsets[I] + T.Children()[I]->SubtreeSize.X);
      Cw += LinearFirstGap;
    } else {
      // One gap before the first branch and N - 1 between the branches make N gaps.
      Cw = LinearFirstGap * N + Sum;
    }
    const TFull F = FullOf(T);
    const double Half = T.GetSize().Y / 2;
    // The topic straddles the spine, so each side is at least half its height, even without
    // branches there.
    T.SubtreeSize = {F.Size.X + Cw + (T.HasHull() ? HullExtra : 0),
                     std::max(AboveHeight, Half) + std::max(Below, Half)};
    SetOffset(T, F, ResolvedFlow(T, Flow, {}) != lfRtl);
  }

  void Arrange(TMindMapNode& T, int L, const std::optional<TFloatPoint>& Position) override {
    ResolveListDirection(T);
    const TFull F = FullOf(T);
    const TFloatPoint Box = T.SubtreeSize;
    const double Above = std::max(AboveHeight, T.GetSize().Y / 2);
    if (Position) {
      TFloatPoint At = *Position;
      // Puts the topic on the spine rather than in the middle of the box. With 64 above and 10
      // below, the box is 74 high and a centre at height 37 gives 37 + 64 - 37 = 64.
      if (T.IsVisible()) At = {At.X - H() * (Box.X - F.Size.X) / 2 - F.D.X, At.Y + Above - Box.Y / 2};
      T.SetPosition(Snap(At));
    }
    if (T.GetParent()) T.LayoutSide = SideOf();
    if (!T.IsVisible()) {
      T.SubtreeOffset = {Box.X / 2, Box.Y / 2};
      return;
    }
    SetOffset(T, F, Rightward);
    if (!HasShownChildren(T) || L >= MaxLayoutDepth) return;
    const TFloatPoint TP = T.Position();
    const double X0 = TP.X + H() * (F.Size.X / 2 + LinearFirstGap) + F.D.X;
    const double Y = TP.Y;
    double X = X0, PrevX = TP.X;
    const auto& Children = T.Children();
    for (size_t I = 0; I < Children.size(); ++I) {
      TMindMapNode& C = *Children[I];
      if (Direction == ldAlternatingCompact && I < Offsets.size()) X = X0 + H() * Offsets[I];
      // Changed for each child, because V() and the child flags steer everything ArrangeListItem
      // places below it. After the loop it holds the side of the last child; the next arrange
      // resolves it anew.
      Downward = ChildBelow(static_cast<int>(I));
      ChildFlags = (Downward ? dfGrowsDown : dfGrowsUp) | (Rightward ? dfGrowsRight : dfGrowsLeft);
      C.DirectionFlags = ChildFlags;
      const double Row = Y + V() * LinearSpineGap;
      if (!Handles(C)) {
        ArrangeOther(C, L + 1, {X + H() * C.SubtreeSize.X / 2, Row + V() * C.SubtreeSize.Y / 2});
        RouteListRelation(C, Y, X);
      } else {
        ArrangeListItem(C, {X, Row}, L + 1, Y);
      }
      // The spine runs from the previous child (or the topic) to this child, then straight to it.
      TRelationPath& Path = C.GetParentRelation().GetPath();
      // Overwrites the list route with a vertical line from the spine to the child's centre. PrevX
      // then moves on to this child, so the next lead-in begins there.
      const TFloatPoint Q = C.Position();
      Path.InitLine({Q.X, Y}, Q);
      Path.LeadInPoint = {PrevX, Y};
      Path.SetLeadIn(true);
      Path.EndAttached = false;
      Path.HasUnderlineEnd = false;
      Path.AnchorPoint = Q;
      PrevX = Q.X;
      X += H() * (C.SubtreeSize.X + RowSiblingGap);
    }
  }

 private:
  // The side of child I: every child below or above for the bottom and top directions, else
  // alternating with the first child above. "Auto" alternates too, in the arrange as in the
  // measure, so that the branch box holds what is placed.
  bool ChildBelow(int I) const {
    if (FixedSide == ldBottom) return true;
    if (FixedSide == ldTop) return false;
    // Index 0 goes above, 1 below, 2 above again.
    return I % 2 == 1;
  }
  void ComputeOffsets(const TMindMapNode& T) {
    const auto& C = T.Children();
    const size_t N = C.size();
    Offsets.assign(N, 0);
    // Sets the second topic's centre 40 past the first one's when their bounds match their sizes.
    // Widths of 100 and 60 give 20 + 40 = 60, with centres at 50 and 90. A much wider second topic
    // is held at 0 so that it does not start before the row.
    if (N > 1) Offsets[1] = std::max((C[0]->GetSize().X - C[1]->GetSize().X) / 2 + CompactClearance, 0.0);
    // A branch must clear the whole branch two places back, which shares its side, but only the
    // centre of the topic just before it, which is on the other side. Continuing with a first
    // branch 100 wide: max(100 + 40 + 0, 30 + 40 + 60) = 140.
    for (size_t I = 2; I < N; ++I)
      Offsets[I] = std::max(C[I - 2]->SubtreeSize.X + CompactClearance + Offsets[I - 2],
                            C[I - 1]->GetSize().X / 2 + CompactClearance + Offsets[I - 1]);
  }
  void SetOffset(TMindMapNode& T, const TFull& F, bool Right) const {
    const TFloatPoint Box = T.SubtreeSize;
    T.SubtreeOffset = {Right ? F.Size.X / 2 - F.D.X : Box.X - F.Size.X / 2 - F.D.X,
                       std::max(AboveHeight, T.GetSize().Y / 2)};
  }

  // The direction as stored, before an arrange resolves "auto".
  const TLayoutDirection FixedSide = Direction;
};

}  // namespace

// The caller owns the result. The driver keeps it under its topic, so what Measure stores in the
// object is still there when Arrange runs.
std::unique_ptr<TSubLayouter> CreateListLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic) {
  return std::make_unique<TNestedListLayouter>(Driver, Topic);
}
std::unique_ptr<TSubLayouter> CreateTopDownLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic) {
  return std::make_unique<TNestedTopDownLayouter>(Driver, Topic);
}
std::unique_ptr<TSubLayouter> CreateLinearLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic) {
  return std::make_unique<TNestedLinearLayouter>(Driver, Topic);
}

}  // namespace iw::nestedlayout
