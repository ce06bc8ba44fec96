// Routing of free-form parent relations: centred curves, lines along the underline of text-only
// topics (baseline), and lines between the facing edges of topics (left-right).
#include "model/layout/RelationPathBuilders.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/NumUtils.h"
#include "model/basics/ModelServices.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"

namespace iw {

namespace {

// Works out the line from each topic to its children, walking the branch with an explicit stack
// instead of recursion. A parent is taken off the stack, the path of each child's parent relation
// is written and the child is pushed, so a level is finished before the one below it. Baseline and
// left-right routing start at the parent's ConnectionPoint, leave one on the child for the next
// level, and pick the side through SideSum, whose totals stay in FSums until Reset. Centred
// routing works from topic positions and hands Direction down from relation to relation.
bool Stops(const TMindMapNode* Topic) {
  return !Topic || Topic->IsCollapsed();
}
// Depends on the order of TLayoutMode: every value above lmFree counts as automatic, so the place
// of a new mode in the enum decides whether routing enters its branch.
bool IsAutomatic(const TMindMapNode& Topic) {
  return Topic.GetLayoutMode() > TLayoutMode::lmFree;
}
bool IsTextOnLine(const TMindMapNode& Topic) {
  return Topic.GetStyle().GetBorderStyle() == sbsNone;
}

// The bezier or straight route from S to E shared by baseline and left-right routing.
void RouteCurveOrLine(TMindMapRelation& Relation, const TFloatPoint& S, const TFloatPoint& E, bool Left, double Hint) {
  TRelationPath& Path = Relation.GetPath();
  if (Relation.GetStyle().GetPathStyle() == rpsStraight) {
    // Routing changes the relation here, not only its path: the custom flag is gone, so a later
    // switch to a curve starts from the computed route.
    Relation.SetCustomPath(false);
    Path.InitLine(S, E);
    return;
  }
  if (Relation.HasCustomPath()) {
    Path.InitCustom(S, E);
    return;
  }
  TFloatPoint C1 = S, C2 = E;
  const double M = (S.X + E.X) / 2, V = S.X + Hint;
  // With S.X 100 and E.X 200, a hint of 20 gives max(150, 120) = 150, a hint of -20 gives min(150,
  // 80) = 80, and 0 gives the middle, 150.
  C1.X = Hint >= 1 ? std::max(M, V) : Hint < 0 ? std::min(M, V) : M;
  // Keeps the second control point at least 20 short of the end on the side the line comes from.
  // As it shares E's height, the curve arrives horizontally even when the topics are close.
  C2.X = Left ? std::max(M, E.X + 20) : std::min(M, E.X - 20);
  Path.InitBezier(S, C1, C2, E);
}

}  // namespace

// Stores the plain sum of x and the topic count, so one entry answers for every X. Topics at 10,
// 30 and 50 give 90 and 3; against X = 40 that is 90 - 120 = -30, a branch on the left.
double TRelationPathBuilder::SideSum(TMindMapNode& Topic, double X) {
  auto It = FSums.find(&Topic);
  if (It == FSums.end()) {
    // Children before their parents; branches summed before stay as they are.
    std::vector<std::pair<TMindMapNode*, bool>> Stack{{&Topic, false}};
    while (!Stack.empty()) {
      auto [Node, Expanded] = Stack.back();
      Stack.pop_back();
      if (FSums.contains(Node)) continue;
      if (!Expanded) {
        // Goes back under its children, so it comes up again only when their sums are stored.
        Stack.emplace_back(Node, true);
        for (TMindMapNode* Child : Node->Children())
          if (!FSums.contains(Child)) Stack.emplace_back(Child, false);
        continue;
      }
      TSum Sum{Node->Position().X, 1};
      for (TMindMapNode* Child : Node->Children()) {
        const TSum& C = FSums[Child];
        Sum.X += C.X;
        Sum.Count += C.Count;
      }
      FSums[Node] = Sum;
    }
    // The insertions above may have rehashed the map, which invalidates iterators.
    It = FSums.find(&Topic);
  }
  return It->second.X - It->second.Count * X;
}

// Hint serves only the relations of the starting topic; deeper levels get 20 or -20 from the side
// of their own parent.
void TRelationPathBuilder::BuildBaselineConnections(TMindMapNode* Topic, double Hint) {
  std::vector<std::pair<TMindMapNode*, double>> Stack{{Topic, Hint}};
  while (!Stack.empty()) {
    auto [T, H] = Stack.back();
    Stack.pop_back();
    if (Stops(T) || IsAutomatic(*T)) continue;
    const TFloatRect TB = T->Bounds();
    // Only a topic without a parent can start its lines at its left or right edge; the others
    // start at the ConnectionPoint set one level up.
    const bool Edges = !T->GetParent() && (!EditorPreferences().CenterConnectedCTs || IsTextOnLine(*T));
    for (TMindMapNode* C : T->Children()) {
      TParentRelation& Relation = C->GetParentRelation();
      TRelationPath& Path = Relation.GetPath();
      TFloatPoint S = T->ConnectionPoint;
      // The whole branch decides, not the child alone: a child 10 to the right with two
      // descendants 40 to the left sums to -70 and is routed left.
      const bool Left = SideSum(*C, S.X) < 0;
      const TFloatRect B = C->Bounds();
      const bool OnLine = IsTextOnLine(*C);
      TFloatPoint E = C->Position(), Point = E;
      if (OnLine) {
        // The path is the middle of the stroke, so half its width below the bounds makes the
        // stroke touch the topic's bottom without covering it.
        const double Y = B.Bottom() + Path.LineWidth / 2;
        // The line meets the near corner, while Point is the far one, where the underline ends and
        // the child's own relations begin.
        E = {Left ? B.Right() : B.Left, Y};
        Point = {Left ? B.Left : B.Right(), Y};
      }
      Path.AnchorPoint = Point;
      Path.EndAttached = OnLine;
      Path.HasUnderlineEnd = OnLine;
      Path.UnderlineEnd = Point;
      Path.SetLeadIn(false);
      Path.Direction = Left ? 2 : 1;
      if (Edges) S.X = Left ? TB.Left : TB.Right();
      const TRelationPathStyle Style = Relation.GetStyle().GetPathStyle();
      if (Style == rpsOrtho || Style == rpsRounded) {
        // A custom offset counts from the middle: from 100 to 200 with offset 15 the elbow stands
        // at 165. Otherwise a hint of -20 puts it at 80, and no hint at 120 for a right-hand
        // child.
        double X;
        if (Relation.HasCustomPath())
          X = (S.X + E.X) / 2 + Path.CustomOffset.X;
        else if (H != 0)
          X = S.X + H;
        else
          X = Left ? S.X - 20 : S.X + 20;
        Path.InitElbow(S, {X, S.Y}, {X, E.Y}, E, Style == rpsRounded);
      } else {
        RouteCurveOrLine(Relation, S, E, Left, H);
      }
      C->ConnectionPoint = Point;
      Stack.emplace_back(C, Left ? 20 : -20);
    }
  }
}

void TRelationPathBuilder::BuildLeftRightConnections(TMindMapNode* Topic, double Hint) {
  std::vector<std::pair<TMindMapNode*, double>> Stack{{Topic, Hint}};
  while (!Stack.empty()) {
    auto [T, H] = Stack.back();
    Stack.pop_back();
    if (Stops(T) || IsAutomatic(*T)) continue;
    const TFloatRect R = T->Bounds();
    const double J = T->GetBorderInset();
    for (TMindMapNode* C : T->Children()) {
      TParentRelation& Relation = C->GetParentRelation();
      TRelationPath& Path = Relation.GetPath();
      TFloatPoint S = T->ConnectionPoint;
      const bool Left = SideSum(*C, S.X) < 0;
      const TFloatRect B = C->Bounds();
      const double I = C->GetBorderInset();
      TFloatPoint E = C->Position(), Point = E;
      E.X = Left ? B.Right() - I : B.Left + I;
      // Point was copied before E moved to the edge, so a leaf or collapsed topic keeps its own
      // position; one with visible children passes on its far edge.
      if (!C->IsCollapsed() && C->GetChildCount() > 0) Point.X = Left ? B.Left + I : B.Right() - I;
      Path.AnchorPoint = Point;
      Path.EndAttached = true;
      Path.HasUnderlineEnd = false;
      Path.SetLeadIn(false);
      Path.Direction = Left ? 2 : 1;
      if (!T->GetParent()) {
        // The start moves to an edge only if the end lies more than 20 beyond it. With bounds 0 to
        // 100 and inset 2, an end past 118 starts at 98, one before -18 starts at 2, and others
        // keep the ConnectionPoint.
        if (E.X > R.Right() - J + 20)
          S.X = R.Right() - J;
        else if (E.X < R.Left + J - 20)
          S.X = R.Left + J;
      }
      const TRelationPathStyle Style = Relation.GetStyle().GetPathStyle();
      if (Style == rpsOrtho || Style == rpsRounded) {
        if (Relation.HasCustomPath())
          Path.InitRectToRect(R, B, Style == rpsRounded);
        else
          Path.InitRectToRectAlt(R, B, Style == rpsRounded);
      } else {
        RouteCurveOrLine(Relation, S, E, Left, H);
      }
      C->ConnectionPoint = Point;
      Stack.emplace_back(C, Left ? 20 : -20);
    }
  }
}

void TRelationPathBuilder::BuildCentredConnections(TMindMapNode* Topic, const TFloatPoint& Limit,
                                                   TAutomaticBranches Automatic) {
  std::vector<std::pair<TMindMapNode*, TFloatPoint>> Stack{{Topic, Limit}};
  while (!Stack.empty()) {
    auto [T, L] = Stack.back();
    Stack.pop_back();
    if (Stops(T) || (Automatic == TAutomaticBranches::abStop && IsAutomatic(*T))) continue;
    // A direction other than 0 is inherited by all children, which keeps the branch on one axis;
    // with 0 each child chooses from its own offset.
    const uint8_t Dir0 = T->GetParentRelation().GetPath().Direction;
    const TFloatPoint P = T->Position();
    const TFloatRect TB = T->Bounds();
    for (TMindMapNode* C : T->Children()) {
      TParentRelation& Relation = C->GetParentRelation();
      TRelationPath& Path = Relation.GetPath();
      const TFloatPoint Q = C->Position();
      const double DX = Q.X - P.X, DY = Q.Y - P.Y;
      const double HX = ClampToMagnitude(DX / 2, L.X), HY = ClampToMagnitude(DY / 2, L.Y);
      Path.SetLeadIn(false);
      Path.EndAttached = false;
      Path.HasUnderlineEnd = false;
      Path.Direction = Dir0;
      if (Dir0 == 0) {
        // The longer offset wins and a tie goes horizontal: DX 30 with DY -40 gives 4.
        if (std::abs(DY) > std::abs(DX))
          Path.Direction = DY >= 0 ? 3 : 4;
        else
          Path.Direction = DX >= 0 ? 1 : 2;
      }
      TFloatPoint C1 = P, C2 = Q, Next;
      switch (Path.Direction) {
        case 1:
        case 2:
          C1.X = C2.X = (P.X + Q.X) / 2;
          C1.Y = P.Y + DY / 4;
          // The clamped offset replaces the middle only when it is not zero and points towards the
          // child, and never passes it: from 0 to 100, an offset of 30 gives 30 and 0 leaves 50.
          if (HX != 0 && (HX < 0) == (DX < 0)) C1.X = DX >= 0 ? std::min(Q.X, P.X + HX) : std::max(Q.X, P.X + HX);
          // Half of this span becomes the limit for the child's own relations.
          Next = {DX / 2, 0};
          break;
        case 3:
        case 4:
          C1.Y = C2.Y = (P.Y + Q.Y) / 2;
          C1.X = P.X + DX / 4;
          if (HY != 0 && (HY < 0) == (DY < 0)) C1.Y = DY >= 0 ? std::min(Q.Y, P.Y + HY) : std::max(Q.Y, P.Y + HY);
          Next = {0, DY / 2};
          break;
        default:
          // The control points stay on the two ends, so a bezier runs straight, and the next level
          // chooses its direction afresh.
          Path.Direction = 0;
          break;
      }
      switch (Relation.GetStyle().GetPathStyle()) {
        case rpsOrtho:
        case rpsRounded: {
          const bool Rounded = Relation.GetStyle().GetPathStyle() == rpsRounded;
          if (Relation.HasCustomPath())
            Path.InitRectToRect(TB, C->Bounds(), Rounded);
          else
            Path.InitRectToRectAlt(TB, C->Bounds(), Rounded);
          break;
        }
        case rpsStraight:
          Relation.SetCustomPath(false);
          Path.InitLine(P, Q);
          break;
        case rpsBezier:
          if (Relation.HasCustomPath())
            Path.InitCustom(P, Q);
          else
            Path.InitBezier(P, C1, C2, Q);
          break;
      }
      Path.AnchorPoint = Q;
      Stack.emplace_back(C, Next);
    }
  }
}

}  // namespace iw
