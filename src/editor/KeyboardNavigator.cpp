// The arrow-key rules per layout kind and the geometric search.
#include "editor/KeyboardNavigator.h"

#include <cmath>
#include <numbers>

#include "editor/MapCommandFallbacks.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/layout/NestedNodeLayouters.h"

namespace iw {

namespace {

using enum TArrowKey;

// Turns an arrow key into a new selection in the map. Navigate sends elements that are not nodes
// straight to the parent, sibling and child steps; for a node it tries the node's own layout, then
// the inherited one, then a geometric search, until one reports success. A rule returns true only
// when it has selected something, so false always means the next rule may try. The step methods
// start from the map's current selection, not from an argument, so the node handed to the layout
// rules has to be the selected one.
int ModeOf(TLayoutMode M) {
  return static_cast<int>(M);
}
int OwnMode(const TMindMapNode& T) {
  return ModeOf(T.GetLayoutMode());
}
int DirectionOf(const TMindMapNode& T) {
  return static_cast<int>(T.GetLayoutOptions().Direction);
}

// Direction 6 counts at any level, direction 0 only for a node without a parent; a child with
// direction 0 is judged by its growth side instead.
bool BothSides(const TMindMapNode& T) {
  const int D = DirectionOf(T);
  return D == 6 || (!T.GetParent() && D == 0);
}

TArrowKey SwapLeftRight(TArrowKey K) {
  return K == akLeft ? akRight : K == akRight ? akLeft : K;
}
TArrowKey SwapUpDown(TArrowKey K) {
  return K == akUp ? akDown : K == akDown ? akUp : K;
}

enum class TSide : uint8_t { sLeft, sRight, sAbove, sBelow };

// Takes the first match in child order, not the nearest: with the parent at X 0 and children at
// 50, -80 and -40, the left side gives -80. A child at exactly the same coordinate is on neither
// side.
TMindMapNode* FirstChildAt(const TMindMapNode& T, TSide Side) {
  const TFloatPoint P = T.Position();
  for (TMindMapNode* C : T.Children()) {
    const TFloatPoint Q = C->Position();
    switch (Side) {
      case TSide::sLeft:
        if (Q.X < P.X) return C;
        break;
      case TSide::sRight:
        if (Q.X > P.X) return C;
        break;
      case TSide::sAbove:
        if (Q.Y < P.Y) return C;
        break;
      case TSide::sBelow:
        if (Q.Y > P.Y) return C;
        break;
    }
  }
  return nullptr;
}

TMindMapNode* LastChild(const TMindMapNode& T) {
  return T.Children().empty() ? nullptr : T.Children().back();
}

double Dist(const TFloatPoint& A, const TFloatPoint& B) {
  return std::hypot(A.X - B.X, A.Y - B.Y);
}

// The peer before or after Item among its container's elements of the same type and nesting.
TContainedElement* Peer(const TContainedElement& Item, int Step) {
  TCompositeElement* C = Item.GetContainer();
  if (!C) return nullptr;
  const bool Nested = IsNestedLabel(&Item);
  // Elements of another type or nesting are stepped over: from index 4 going back, a different
  // type at 3 is skipped and a match at 2 is returned.
  for (int I = Item.GetIndex() + Step; I >= 0 && I < C->GetElementCount(); I += Step) {
    TContainedElement* E = C->GetElement(I);
    if (E->GetElementType() == Item.GetElementType() && IsNestedLabel(E) == Nested) return E;
  }
  return nullptr;
}

}  // namespace

// A null element gives false instead of an error, so callers can pass on a lookup that found
// nothing.
bool TKeyboardNavigator::SelectElementOnly(TMindMapElement* E) {
  if (!E) return false;
  FMap.Selection().SelectElement(E);
  if (IMindMapEditor* Editor = FMap.GetEditor()) Editor->MakeNodeVisible(E, TScrollMotion::smAnimated);
  return true;
}

bool TKeyboardNavigator::SelectTopic(TMindMapNode* N) {
  if (!N) return false;
  FMap.Selection().SelectElement(N);
  // Revealed before scrolling, so that the editor is asked to show a node that is no longer
  // hidden.
  FMap.RevealNode(N);
  if (IMindMapEditor* Editor = FMap.GetEditor()) Editor->MakeNodeVisible(N, TScrollMotion::smAnimated);
  return true;
}

bool TKeyboardNavigator::ToFirstChild() {
  TMindMapElement* E = FMap.Selection().GetSelectedElement();
  if (TMindMapNode* T = AsMindMapNode(E)) return T->GetChildCount() > 0 && SelectTopic(T->GetChild(0));
  // With a relation selected, this leads to its target and ToParent to its source; the cast relies
  // on the IsRelation check.
  if (E && E->IsRelation()) return SelectTopic(static_cast<TMindMapRelation*>(E)->GetTarget());
  return false;
}

bool TKeyboardNavigator::ToParent() {
  TMindMapElement* E = FMap.Selection().GetSelectedElement();
  if (TMindMapNode* T = AsMindMapNode(E)) return SelectTopic(T->GetParent());
  if (auto* Item = dynamic_cast<TContainedElement*>(E)) {
    TCompositeElement* C = Item->GetContainer();
    // A container that is a node goes through SelectTopic, so it is revealed as well.
    return AsMindMapNode(C) ? SelectTopic(AsMindMapNode(C)) : SelectElementOnly(C);
  }
  if (E && E->IsRelation()) return SelectTopic(static_cast<TMindMapRelation*>(E)->GetSource());
  return false;
}

bool TKeyboardNavigator::ToPrevious() {
  TMindMapElement* E = FMap.Selection().GetSelectedElement();
  if (TMindMapNode* T = AsMindMapNode(E)) return SelectTopic(T->GetPrevSibling());
  if (auto* Item = dynamic_cast<TContainedElement*>(E)) {
    if (TContainedElement* P = Peer(*Item, -1)) return SelectElementOnly(P);
    // Before the first peer comes the owner, so repeated steps leave a run of contained elements.
    // A node without a previous sibling gives false instead.
    return ToParent();
  }
  return false;
}

bool TKeyboardNavigator::ToNext() {
  TMindMapElement* E = FMap.Selection().GetSelectedElement();
  if (TMindMapNode* T = AsMindMapNode(E)) return SelectTopic(T->GetNextSibling());
  if (auto* Item = dynamic_cast<TContainedElement*>(E)) {
    if (TContainedElement* N = Peer(*Item, 1)) return SelectElementOnly(N);
    return ToParent();
  }
  return false;
}

void TKeyboardNavigator::Navigate(TArrowKey Key) {
  TMindMapNode* T = AsMindMapNode(FMap.Selection().GetSelectedElement());
  if (!T) {
    switch (Key) {
      case akLeft:
        ToParent();
        break;
      case akUp:
        ToPrevious();
        break;
      case akRight:
        ToFirstChild();
        break;
      case akDown:
        ToNext();
        break;
    }
    return;
  }
  // On a collapsed root, whichever arrow was pressed only expands it; the selection stays there
  // until the next key.
  if (!T->GetParent() && T->IsCollapsed()) {
    FMap.Selection().SelectElement(T);
    ExpandNode(FMap, *T);
    return;
  }
  if (ByOwnLayout(*T, Key)) return;
  if (ByParentLayout(*T, Key)) return;
  Geometric(*T, Key);
}

bool TKeyboardNavigator::ByOwnLayout(TMindMapNode& T, TArrowKey Key) {
  switch (OwnMode(T)) {
    case 2:
      // When collapsed, the key is left to the inherited layout's rule.
      if (T.IsCollapsed()) return false;
      // If no child lies on that side, the null result gives false and the later rules get the
      // key.
      if (Key == akLeft && (BothSides(T) || !NodeGrowsRight(T))) return SelectTopic(FirstChildAt(T, TSide::sLeft));
      if (Key == akRight && (BothSides(T) || NodeGrowsRight(T))) return SelectTopic(FirstChildAt(T, TSide::sRight));
      return false;
    case 3:
      if (T.IsCollapsed()) return false;
      if (Key == akUp && (BothSides(T) || !NodeGrowsDown(T))) return SelectTopic(FirstChildAt(T, TSide::sAbove));
      if (Key == akDown && (BothSides(T) || NodeGrowsDown(T))) return SelectTopic(FirstChildAt(T, TSide::sBelow));
      return false;
    case 4:
    case 5:
      // Only the key pointing the way the node grows enters its children; the others fall through.
      if ((Key == akUp && !NodeGrowsDown(T)) || (Key == akDown && NodeGrowsDown(T))) return ToFirstChild();
      return false;
    case 6:
      if ((Key == akLeft && !NodeGrowsRight(T)) || (Key == akRight && NodeGrowsRight(T))) return ToFirstChild();
      return false;
    case 8:
      return Key == akDown && ToFirstChild();
    default:
      return false;
  }
}

bool TKeyboardNavigator::ByParentLayout(TMindMapNode& T, TArrowKey Key) {
  // The inherited mode decides here, so a node without a mode of its own follows the layout it
  // sits in.
  const int N = ModeOf(T.GetInheritedLayoutMode());
  switch (N) {
    case 2: {
      if (DirectionOf(T) == 6) {
        if (Key == akLeft && SelectTopic(FirstChildAt(T, TSide::sLeft))) return true;
        if (Key == akRight && SelectTopic(FirstChildAt(T, TSide::sRight))) return true;
      }
      TMindMapNode* Parent = T.GetParent();
      // The switch below assumes children to the right. For a node at X -120 under a parent at 0,
      // Left becomes Right and goes to the first child, while Right goes back to the parent.
      if (Parent && T.Position().X < Parent->Position().X) {
        Key = SwapLeftRight(Key);
        // Under a root with direction 1 the vertical keys are mirrored too, so on this side Up
        // selects the next sibling.
        if (!Parent->GetParent() && DirectionOf(*Parent) == 1) Key = SwapUpDown(Key);
      }
      switch (Key) {
        case akLeft:
          return ToParent();
        case akUp:
          return ToPrevious();
        case akRight:
          return ToFirstChild();
        case akDown:
          return ToNext();
      }
      return false;
    }
    case 3: {
      const bool G = NodeGrowsDown(T);
      if (OwnMode(T) == 3) {
        // F means the children lie below. Down then enters them and Up is refused; otherwise Up
        // enters them, and Down works only with direction 6, taking the last child.
        const bool F = G && T.GetChildCount() > 0;
        if (Key == akUp) return !F && ToFirstChild();
        if (Key == akDown) {
          if (F) return ToFirstChild();
          return T.GetChildCount() > 0 && DirectionOf(T) == 6 && SelectTopic(LastChild(T));
        }
        return false;
      }
      // The switch is written for children above their parent. When growing down, Up leads to the
      // parent and Down to the first child.
      if (G) Key = SwapUpDown(Key);
      switch (Key) {
        case akLeft:
          return ToPrevious();
        case akUp:
          return ToFirstChild();
        case akRight:
          return ToNext();
        case akDown:
          return ToParent();
      }
      return false;
    }
    case 4:
    case 5:
    case 6:
    case 8:
      return ListRule(T, Key, N);
    default:
      return false;
  }
}

bool TKeyboardNavigator::ListRule(TMindMapNode& T, TArrowKey Key, int N) {
  TMindMapNode* R = nullptr;
  // R becomes the nearest ancestor with a nonzero mode of its own, whose growth directions govern
  // the list.
  for (TMindMapNode* P = T.GetParent(); P; P = P->GetParent())
    if (OwnMode(*P) != 0) {
      R = P;
      break;
    }
  // Without such an ancestor, or with one in mode 1, the node acts as its own list root.
  if (!R || OwnMode(*R) == 1) R = &T;

  // From here on the keys are read as if the list grew right and down; mirrored lists are handled
  // by these swaps alone.
  if (!NodeGrowsRight(*R)) Key = SwapLeftRight(Key);
  const TMindMapNode& X = N == 6 && OwnMode(T) == 0 ? T : *R;
  if (!NodeGrowsDown(X)) Key = SwapUpDown(Key);

  // The list root can only enter its list; its other keys are left to the geometric search.
  if (&T == R) return (Key == akRight || Key == akDown) && ToFirstChild();

  // Direct children of R in modes 5 and 6 step through their siblings with Left and Right, and use
  // Up and Down to change level.
  if ((N == 5 || N == 6) && R == T.GetParent()) {
    switch (Key) {
      case akLeft:
        return ToPrevious() || (N == 6 && ToParent());
      case akUp:
        return ToParent();
      case akRight:
        return ToNext();
      case akDown:
        // The condition binds as a whole after the colon: a node with its own mode goes to the
        // parent in mode 6 and gets false in mode 5.
        return OwnMode(T) == 0 ? ToFirstChild() : N == 6 && ToParent();
    }
    return false;
  }

  if (N == 8 && (Key == akUp || Key == akDown)) {
    const bool Up = Key == akUp;
    TMindMapNode* Parent = T.GetParent();
    if (Up ? !T.IsFirstChild() : !T.IsLastChild()) return Up ? ToPrevious() : ToNext();
    if (Up && Parent && OwnMode(*Parent) == 8) return ToParent();
    // At the end of a sibling run, the nearest ancestor with a sibling in that direction supplies
    // the target. If T is the last child of B and B is followed by C, Down selects C.
    for (TMindMapNode* C = Parent; C && C->GetParent(); C = C->GetParent())
      if (Up ? !C->IsFirstChild() : !C->IsLastChild())
        return SelectTopic(Up ? C->GetPrevSibling() : C->GetNextSibling());
    return ToParent();
  }

  switch (Key) {
    case akLeft:
      return SelectTopic(T.GetParent());
    case akRight:
      return ToFirstChild();
    case akUp: {
      if (T.IsFirstChild()) return ToParent();
      // Up follows the order of an open list: if the previous sibling P shows children P1 and P2,
      // the step goes to P2, not P. The descent stops at a collapsed node or one with its own
      // mode.
      TMindMapNode* P = T.GetPrevSibling();
      while (P && !P->IsCollapsed() && P->GetChildCount() > 0 && OwnMode(*P) == 0) P = LastChild(*P);
      return SelectTopic(P);
    }
    case akDown: {
      if (T.GetChildCount() > 0 && !T.IsCollapsed()) return ToFirstChild();
      // Past the last open entry, the walk climbs until an ancestor has a next sibling.
      for (TMindMapNode* C = &T; C->GetParent(); C = C->GetParent()) {
        // The climb must not leave the list, so it ends by selecting the list's head: the child of
        // R in mode 5, R itself otherwise. When R is the root in another mode, the loop ends
        // before this test and the result is false.
        if (N == 5 ? C->GetParent() == R : C == R) return SelectTopic(C);
        if (C != &T && OwnMode(*C) != 0) return SelectTopic(C);
        if (!C->IsLastChild()) return SelectTopic(C->GetNextSibling());
      }
      return false;
    }
  }
  return false;
}

bool TKeyboardNavigator::Geometric(TMindMapNode& T, TArrowKey Key) {
  static constexpr double Pi = std::numbers::pi;
  // Y grows downwards, so Down is a quarter turn and Up three quarters.
  const double KeyAngle = Key == akLeft ? Pi : Key == akUp ? 3 * Pi / 2 : Key == akRight ? 0 : Pi / 2;
  const TFloatPoint P = T.Position();
  auto Pass = [&](double MaxDistance, double HalfAngle) {
    TMindMapNode* Best = nullptr;
    double BestDistance = 0;
    const double MinCos = std::cos(HalfAngle);
    for (int I = 0; I < FMap.GetNodeCount(); ++I) {
      TMindMapNode* C = FMap.GetNode(I);
      if (C == &T || !C->IsVisible()) continue;
      const TFloatPoint Q = C->Position();
      const double D = Dist(P, Q);
      // Nodes at practically the same place have no usable direction.
      if (D <= 1 || D > MaxDistance) continue;
      // Comparing cosines avoids wrapping angles: a node straight above has the angle -Pi/2, its
      // difference to 3Pi/2 is a full turn, and the cosine is 1.
      if (std::cos(std::atan2(Q.Y - P.Y, Q.X - P.X) - KeyAngle) < MinCos) continue;
      // At equal distance the node earlier in the map's order stays.
      if (!Best || D < BestDistance) {
        Best = C;
        BestDistance = D;
      }
    }
    return SelectTopic(Best);
  };
  if (Pass(300, Pi / 7)) return true;
  // Reaches just past the parent, so the parent itself can be found: 250 away gives 252, while 40
  // away still gives 100.
  const double Near = T.GetParent() ? std::max(100.0, Dist(P, T.GetParent()->Position()) + 2) : 100.0;
  for (int N = 7; N >= 3; --N)
    if (Pass(Near, Pi / N)) return true;
  // The last passes ignore distance for practical purposes and widen from about 26 to 90 degrees
  // on each side of the key's direction. Narrow cones come first, so a well-aligned far node beats
  // a closer one off to the side.
  for (int N = 7; N >= 2; --N)
    if (Pass(1000000, Pi / N)) return true;
  return false;
}

}  // namespace iw
