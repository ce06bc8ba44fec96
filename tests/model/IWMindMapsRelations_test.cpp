// Parent relations and cross links (visibility, bounds, line widths and tapers, colours, custom
// points, cross-link routing) and group borders (membership, bounds per shape, hulls, hit tests).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ModelTestKit.h"
#include "RecordingMindMapEditor.h"
#include "foundation/ClassEx.h"
#include "foundation/MapHulls.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"

namespace iw {
namespace {

using enum TLayoutMode;

// Takes left, top, width and height rather than the right and bottom edges. The four checks are
// non-fatal, so one call reports all the sides that are off.
void ExpectRect(const TFloatRect& Actual, double L, double T, double W, double H, double Tol = 1e-9) {
  EXPECT_NEAR(Actual.Left, L, Tol);
  EXPECT_NEAR(Actual.Top, T, Tol);
  EXPECT_NEAR(Actual.Width, W, Tol);
  EXPECT_NEAR(Actual.Height, H, Tol);
}

void ExpectPoint(const TFloatPoint& Actual, double X, double Y, double Tol = 1e-9) {
  EXPECT_NEAR(Actual.X, X, Tol);
  EXPECT_NEAR(Actual.Y, Y, Tol);
}

// A map with its central theme at the origin; topics get exact bounds through Topic.
class Relations : public testing::Test {
 protected:
  // The centred connection style is the starting point for the tests, and those about edges or
  // underlines replace it. With the root at the origin, the lines and offsets below can be worked
  // out by hand.
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Root->SetPosition({0, 0});
    SetConnectionStyle(mcsCentered);
  }

  // A topic with the given bounds; its text is measured tiny so that any size fits.
  TMindMapNode* Topic(TMindMapNode* Parent, const TFloatRect& R, TNodeBorderStyle Shape = sbsRoundRect) {
    // NewNode is given a centre, not a corner: {100, -20, 100, 40} becomes a topic at (150, 0).
    TMindMapNode* N = Map.NewNode(Parent, {R.Left + R.Width / 2, R.Top + R.Height / 2});
    Fit(N, R, Shape);
    return N;
  }
  // Gives a topic its text, shape, centre and size. The size is set after both validations, so
  // that a size measured there cannot replace it. The closing check makes a topic that did not
  // take its bounds fail here, not later as a puzzling line or border.
  void Fit(TMindMapNode* N, const TFloatRect& R, TNodeBorderStyle Shape = sbsRoundRect) {
    N->SetText("a", tfPlain);
    // The default argument leaves the shape unassigned, so such a topic keeps the shape its
    // inherited styles give it.
    if (Shape != sbsRoundRect) {
      N->GetStyle().SetAssigned(TNodeStyleAttr::nsaShape, true);
      N->GetStyle().SetBorderStyle(Shape);
    }
    N->SetPosition({R.Left + R.Width / 2, R.Top + R.Height / 2});
    N->Validate();
    N->SetStyleData(&Data);
    N->Validate();
    N->SetSize({R.Width, R.Height});
    ExpectRect(N->Bounds(), R.Left, R.Top, R.Width, R.Height);
  }
  // Makes line style, width and path style the relation's own values. Each value needs its
  // assigned flag, as an unassigned attribute is taken from the parent style. Writing all three on
  // every call lets tests reuse one relation without leftovers from the call before.
  static void SetOwnLine(TMindMapRelation& Relation, TRelationLineStyle Line, float Width, TRelationPathStyle Path) {
    TRelationStyle& S = Relation.GetStyle();
    // Brackets the six changes until the function returns, so callers may read the style only
    // afterwards.
    TStyleUpdate Update(S);
    S.SetAssigned(TRelationStyleAttr::rsaLineStyle, true);
    S.SetLineStyle(Line);
    S.SetAssigned(TRelationStyleAttr::rsaLineWidth, true);
    S.SetLineWidth(Width);
    S.SetAssigned(TRelationStyleAttr::rsaPathStyle, true);
    S.SetPathStyle(Path);
  }
  // Sets the style for the whole map, so it applies to topics made before the call as well as
  // after it.
  void SetConnectionStyle(TMapConnectionStyle Style) {
    Map.GetMapStyle().SetAssigned(TMapStyleAttr::msaConnectionStyle, true);
    Map.GetMapStyle().SetConnectionStyle(Style);
  }

  iwtest::TTestStyles Styles;
  // Topics are handed the address of this object. It is declared before Map and therefore
  // destroyed after it, an order that has to stay.
  iwtest::TFixedMeasureData Data{1, 1, 1};
  TMindMap Map;
  TMindMapNode* Root = nullptr;
};

// ---- Line geometry

TEST_F(Relations, LineWidthAndTaperByLineStyle) {
  // A chain in which each topic is the parent of the next, which puts L1 to L5 on levels 1 to 5.
  // The automatic taper depends on that level, while the bounds only keep the topics apart.
  TMindMapNode* L1 = Topic(Root, {100, -20, 100, 40});
  TMindMapNode* L2 = Topic(L1, {300, -20, 100, 40});
  TMindMapNode* L3 = Topic(L2, {500, -20, 100, 40});
  TMindMapNode* L4 = Topic(L3, {700, -20, 100, 40});
  TMindMapNode* L5 = Topic(L4, {900, -20, 100, 40});
  // The taper counts per side. A plain taper is twice the width but at least 4, so 3 gives 6, and
  // 0.5 gives 4 instead of 1. The reverse taper has a negative sign and adds both sides to the
  // drawn width: 3 + 2 × 6 = 15. The automatic one adds 2 × 3 at level 1 and 2 × 1 at level 3.
  // Orthogonal and rounded paths get no taper at all.
  const struct {
    const char* Name;
    TMindMapNode* Child;
    TRelationLineStyle Line;
    float Width;
    TRelationPathStyle Path;
    double DrawnWidth;
    int Taper;
  } Cases[] = {
      {"tapered", L1, penTapered, 3.0f, rpsBezier, 3.0, 6},
      {"tapered thin, at least 4", L1, penTapered, 0.5f, rpsBezier, 0.5, 4},
      {"tapered straight", L1, penTapered, 3.0f, rpsStraight, 3.0, 6},
      {"reverse tapered", L1, penReverseTapered, 3.0f, rpsBezier, 15.0, -6},
      {"auto tapered level 1", L1, penAutoTapered, 1.7f, rpsBezier, 1.7 + 6, 3},
      {"auto tapered level 3", L3, penAutoTapered, 1.7f, rpsBezier, 1.7 + 2, 1},
      {"auto tapered level 4", L4, penAutoTapered, 1.7f, rpsBezier, 1.7, 1},
      {"auto tapered level 5", L5, penAutoTapered, 1.7f, rpsBezier, 1.7, 0},
      {"tapered orthogonal", L1, penTapered, 3.0f, rpsOrtho, 3.0, 0},
      {"reverse tapered rounded", L1, penReverseTapered, 3.0f, rpsRounded, 3.0, 0},
      {"auto tapered orthogonal", L1, penAutoTapered, 1.7f, rpsOrtho, 1.7, 0},
      {"cable", L1, penCable, 3.0f, rpsBezier, 3.0, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TParentRelation& Relation = C.Child->GetParentRelation();
    SetOwnLine(Relation, C.Line, C.Width, C.Path);
    // Width and taper are stored in the path, so a style change shows there only after this
    // update.
    Relation.UpdateLineGeometry();
    // The tolerance is wider than elsewhere because the widths are floats: 1.7f differs from the
    // double 1.7 by about 5e-8, which a limit of 1e-9 would reject.
    EXPECT_NEAR(Relation.GetPath().LineWidth, C.DrawnWidth, 1e-6);
    EXPECT_EQ(Relation.GetPath().Taper, C.Taper);
  }
}

// A taper inherited from the map is suppressed under four layout kinds of the central theme. Two
// things escape this rule: a taper assigned to the relation itself, and an inherited automatic
// taper.
TEST_F(Relations, ListLikeCentralThemesKeepInheritedTapersPlain) {
  TMindMapNode* Child = Topic(Root, {100, -20, 100, 40});
  TRelationStyle& MapLines = Map.GetMapStyle().GetRelationStyle();
  MapLines.SetAssigned(TRelationStyleAttr::rsaLineStyle, true);
  MapLines.SetLineStyle(penTapered);
  TParentRelation& Relation = Child->GetParentRelation();
  for (TLayoutMode Kind : {lmList, lmTopDown, lmHLinear, lmMatrix}) {
    Root->SetLayoutMode(Kind);
    EXPECT_FALSE(Relation.IsTapered()) << int(Kind);
  }
  Root->SetLayoutMode(lmStrictHorizontal);
  EXPECT_TRUE(Relation.IsTapered());
  // Chosen for the relation itself, the taper stays.
  Root->SetLayoutMode(lmList);
  Relation.GetStyle().SetAssigned(TRelationStyleAttr::rsaLineStyle, true);
  Relation.GetStyle().SetLineStyle(penTapered);
  EXPECT_TRUE(Relation.IsTapered());
  // The root is still a list here. With the relation's own value withdrawn, the map's automatic
  // taper is inherited and, unlike penTapered, it is kept.
  MapLines.SetLineStyle(penAutoTapered);
  Relation.GetStyle().SetAssigned(TRelationStyleAttr::rsaLineStyle, false);
  EXPECT_TRUE(Relation.IsTapered());
}

TEST_F(Relations, UnpaintableWidthsFromFilesAreTamed) {
  TMindMapNode* Child = Topic(Root, {100, -20, 100, 40});
  TParentRelation& Relation = Child->GetParentRelation();
  // NaN fails every ordinary comparison, so a plain range check would let it through. It has to be
  // replaced by the default width before the taper is worked out.
  SetOwnLine(Relation, penReverseTapered, std::numeric_limits<float>::quiet_NaN(), rpsBezier);
  Relation.UpdateLineGeometry();
  // The default width of the style: 1.7, reverse tapered by 4 on each side.
  EXPECT_NEAR(Relation.GetPath().LineWidth, 1.7 + 8, 1e-6);
  // Twice 1.7 is 3.4, which the minimum raises to 4; the minus sign marks the reverse direction.
  EXPECT_EQ(Relation.GetPath().Taper, -4);
  // 1e30 is a finite float, so a test for finiteness alone would accept it. The upper limit of
  // 1000 is what catches it.
  SetOwnLine(Relation, penCable, 1e30f, rpsBezier);
  Relation.UpdateLineGeometry();
  EXPECT_TRUE(std::isfinite(Relation.GetPath().LineWidth));
  EXPECT_LE(Relation.GetPath().LineWidth, 1000);
}

// ---- Visibility, bounds, position, hit tests

TEST_F(Relations, ParentRelationOfAHiddenTopicEndsInItsMarker) {
  TMindMapNode* Child = Topic(Root, {100, -20, 100, 40});
  TMindMapNode* Grand = Topic(Child, {300, -20, 100, 40});
  Grand->SetHidden(true);
  EXPECT_FALSE(Grand->IsVisible());
  EXPECT_TRUE(Grand->GetParentRelation().IsVisible());
  Child->SetCollapsed(true);
  EXPECT_FALSE(Grand->GetParentRelation().IsVisible());
  EXPECT_FALSE(Root->GetParentRelation().IsVisible());  // a central theme's relation has no source
}

// UpdatePath is not called anywhere in this test. With no end the link answers with the empty
// rectangle and the origin, with one end it answers from that topic, and with two it has a line to
// measure.
TEST_F(Relations, BoundsAndPositionNeverAnswerFromAnUncomputedPath) {
  TMindMapNode* A = Topic(Root, {100, -20, 100, 40});
  TMindMapNode* B = Topic(Root, {100, 180, 100, 40});
  // The link lives on the stack and is not made through NewCrossLink, so its ends can be set and
  // cleared one at a time.
  TCrossLink Link(&Map);
  TFloatRect R = Link.Bounds();
  EXPECT_EQ(R, EmptyFloatRect);
  EXPECT_EQ(Link.Position(), ZeroFloatPoint);
  Link.Target = B;
  EXPECT_EQ(Link.Bounds(), B->Bounds());
  EXPECT_EQ(Link.Position(), B->Position());
  Link.Target = nullptr;
  Link.Source = A;
  EXPECT_EQ(Link.Position(), A->Position());
  EXPECT_FALSE(Link.IsVisible());
  Link.Target = B;
  // The line joins the centres (150, 0) and (150, 200) and its box is one unit larger on every
  // side: left 149, top -1, width 2, height 202. The position is the middle, (150, 100).
  ExpectRect(Link.Bounds(), 149, -1, 2, 202);
  ExpectPoint(Link.Position(), 150, 100);
  EXPECT_TRUE(Link.HitTest({150, 50}));
  EXPECT_FALSE(Link.HitTest({160, 50}));
  // One hidden end is enough to make the link invisible, and an invisible link cannot be hit even
  // where its line would run.
  A->SetHidden(true);
  EXPECT_FALSE(Link.IsVisible());
  EXPECT_FALSE(Link.HitTest({150, 50}));
}

TEST_F(Relations, FindAtPrefersTheTopmostLabel) {
  TMindMapNode* A = Topic(Root, {100, -20, 100, 40});
  TMindMapNode* B = Topic(Root, {100, 180, 100, 40});
  TCrossLink* Link = Map.NewCrossLink(A, B);
  Link->UpdatePath();
  TMindMapText* Lower = Link->AddText();
  TMindMapText* Upper = Link->AddText();
  // Both labels get their size before the hit tests. Neither is moved from the middle of the link
  // at (150, 100), so they overlap there and the one added later has to win.
  Lower->UpdateSize();
  Upper->UpdateSize();
  EXPECT_EQ(Link->FindAt({150, 100}), Upper);
  EXPECT_EQ(Link->FindAt({150, 30}), Link);
  EXPECT_EQ(Link->FindAt({400, 30}), nullptr);
  // The labels go with the link: once an end is hidden, the point that found Upper finds nothing.
  B->SetHidden(true);
  EXPECT_EQ(Link->FindAt({150, 100}), nullptr);
}

// ---- Styles and colours

TEST_F(Relations, HierarchyLinkColoursAndEffectiveStyle) {
  TMindMapNode* A = Topic(Root, {100, -20, 100, 40});
  TMindMapNode* B = Topic(Root, {100, 180, 100, 40});
  A->SetPaletteStrokeColor(0x0000AA);
  B->SetPaletteStrokeColor(0x00BB00);
  TCrossLink Link(&Map);
  Link.Source = A;
  Link.Target = B;
  // An ordinary link without a colour of its own shows the target's palette colour, here B's.
  EXPECT_EQ(Link.GetLineColor(), 0x00BB00u);
  // Drawing the link as hierarchy changes the parent of its style from the map's cross-link style
  // to its relation style, and the line colour from the target's to the source's. The effective
  // style still reports the target's colour until the link has its own.
  Link.SetAsHierarchy(true);
  EXPECT_EQ(Link.GetStyle().GetParent(), static_cast<TRelationStyleBase*>(&Map.GetMapStyle().GetRelationStyle()));
  EXPECT_EQ(Link.GetLineColor(), 0x0000AAu);
  EXPECT_EQ(Link.GetEffectiveStyle()->GetColor(), 0x00BB00u);
  Link.SetColor(0x123456);
  EXPECT_TRUE(Link.GetStyle().IsAssigned(TRelationStyleAttr::rsaColor));
  EXPECT_EQ(Link.GetLineColor(), 0x123456u);
  EXPECT_EQ(Link.GetEffectiveStyle()->GetColor(), 0x123456u);
  Link.SetAsHierarchy(false);
  EXPECT_EQ(Link.GetStyle().GetParent(), &Map.GetMapStyle().GetCrossLinkStyle());
}

TEST_F(Relations, StyleValuesAreMergedAndCleared) {
  TMindMapNode* Child = Topic(Root, {100, -20, 100, 40});
  TParentRelation& Relation = Child->GetParentRelation();
  TRelationStyle Preset;
  Preset.SetAssigned(TRelationStyleAttr::rsaPathStyle, true);
  Preset.SetPathStyle(rpsRounded);
  Preset.SetAssigned(TRelationStyleAttr::rsaTargetArrow, true);
  Preset.SetTargetArrow(rasFilledArrow);
  Relation.ApplyStyle(Preset);
  Relation.ApplyStyle(TNodeGroupStyle());  // another kind: ignored
  // The two preset attributes are bits 0x04 and 0x10, together 0x14. The group style applied in
  // between must leave no trace in these flags.
  EXPECT_EQ(Relation.GetStyle().GetAssignedFlags().Bits(), 0x14u);
  EXPECT_EQ(Relation.GetStyle().GetPathStyle(), rpsRounded);
  // Only the path style is named, so its bit 0x04 is cleared and the arrow's 0x10 stays.
  Relation.ClearStyleValues({.Relation = TRelationStyleAttr::rsaPathStyle});
  EXPECT_EQ(Relation.GetStyle().GetAssignedFlags().Bits(), 0x10u);
  Relation.ClearStyle();
  EXPECT_TRUE(Relation.GetStyle().GetAssignedFlags().Empty());
}

TEST_F(Relations, DraggingTheControlPointOfAStraightLineMakesItOrthogonal) {
  auto View = std::make_shared<iwtest::TRecordingMindMapEditor>();
  Map.SetEditor(View);
  TMindMapNode* Child = Topic(Root, {100, 80, 100, 40});
  TParentRelation& Relation = Child->GetParentRelation();
  // The line is entered by hand, as no layout has run. Its middle is (75, 50), and a custom offset
  // is measured from there: dragging to (100, 20) gives (25, -30).
  Relation.GetPath().InitLine({0, 0}, {150, 100});
  Relation.GetStyle().SetAssigned(TRelationStyleAttr::rsaPathStyle, true);
  Relation.GetStyle().SetPathStyle(rpsStraight);
  // Topic and the style changes may have asked for repaints already, so the log is emptied to
  // count the drag alone.
  View->Clear();
  Relation.MoveCustomPoint({100, 20});
  EXPECT_TRUE(Relation.HasCustomPath());
  EXPECT_EQ(Relation.GetStyle().GetPathStyle(), rpsOrtho);
  EXPECT_TRUE(Relation.GetStyle().IsAssigned(TRelationStyleAttr::rsaPathStyle));
  ExpectPoint(Relation.GetPath().CustomOffset, 25, -30);
  EXPECT_GE(View->Count("Invalidate"), 1);
  // A point that is no number is refused.
  Relation.MoveCustomPoint({std::nan(""), 0});
  ExpectPoint(Relation.GetPath().CustomOffset, 25, -30);
}

TEST_F(Relations, OnlyFreelyPlacedRelationsHaveEditablePaths) {
  TMindMapNode* Child = Topic(Root, {100, -20, 100, 40});
  Root->SetLayoutMode(lmFree);
  EXPECT_TRUE(Child->GetParentRelation().IsPathEditable());
  Root->SetLayoutMode(lmStrictHorizontal);
  EXPECT_FALSE(Child->GetParentRelation().IsPathEditable());
  // The root is still strictly horizontal, which fixes the parent relation's path but has no say
  // over a cross link.
  TCrossLink Link(&Map);
  Link.Source = Root;
  Link.Target = Child;
  EXPECT_TRUE(Link.IsPathEditable());
}

// ---- Cross-link paths

TEST_F(Relations, CrossLinkTakesTheDeeperStyleLevel) {
  TMindMapNode* A = Topic(Root, {100, -20, 100, 40});
  TMindMapNode* B = Topic(A, {300, -20, 100, 40});
  TMindMapNode* C = Topic(B, {500, -20, 100, 40});
  // The ends are on levels 1 and 3. UpdatePath passes the larger one to the link's style, so the
  // level is current only after that call.
  A->SetStyleLevel(1);
  C->SetStyleLevel(3);
  TCrossLink* Link = Map.NewCrossLink(A, C);
  Link->UpdatePath();
  EXPECT_EQ(Link->GetStyle().GetLevel(), 3);
}

// The curve follows the longer axis, with control points 0.4 of the distance from the ends. From
// (0, 0) to (200, 50) it runs horizontally: 0.4 × 200 = 80, and 200 - 80 = 120. From (0, 0) to
// (50, 300) it runs vertically: 0.4 × 300 = 120, and 300 - 120 = 180.
TEST_F(Relations, CrossLinkCurvesByTheDirectionBetweenTheirTopics) {
  TMindMapNode* A = Topic(Root, {-50, -20, 100, 40});
  TMindMapNode* Right = Topic(Root, {150, 30, 100, 40});
  TMindMapNode* Below = Topic(Root, {0, 280, 100, 40});
  TCrossLink* Link = Map.NewCrossLink(A, Right);
  Link->UpdatePath();
  // A reference into the link, so the later checks see what each UpdatePath writes there.
  TRelationPath& P = Link->GetPath();
  EXPECT_EQ(P.Kind, rpkCurve);
  ExpectPoint(P.P0, 0, 0);
  ExpectPoint(P.P1, 80, 0);
  ExpectPoint(P.P2, 120, 50);
  ExpectPoint(P.P3, 200, 50);

  // Setting the target does not reroute the line in itself; the update that follows does.
  Link->Target = Below;
  Link->UpdatePath();
  ExpectPoint(P.P1, 0, 120);
  ExpectPoint(P.P2, 50, 180);

  // A dragged point shapes the curve; a straight link loses it at the next update.
  P.CustomOffset = {10, 0};
  Link->SetCustomPath(true);
  Link->UpdatePath();
  EXPECT_EQ(P.Kind, rpkCustomCurve);
  SetOwnLine(*Link, penWideCable, 3, rpsStraight);
  Link->UpdatePath();
  EXPECT_FALSE(Link->HasCustomPath());
  EXPECT_EQ(P.Kind, rpkLine);
  ExpectPoint(P.P3, 50, 300);

  // The custom point was dropped by the straight style and does not return with this one: the
  // elbow is the plain rounded kind between the same two centres.
  SetOwnLine(*Link, penWideCable, 3, rpsRounded);
  Link->UpdatePath();
  EXPECT_EQ(P.Kind, rpkRoundedElbow);
  ExpectPoint(P.P0, 0, 0);
  ExpectPoint(P.P3, 50, 300);
}

TEST_F(Relations, HierarchyLinksStartAndEndLikeParentRelations) {
  TMindMapNode* A = Topic(Root, {150, -20, 100, 40});
  TMindMapNode* B = Topic(Root, {-250, 180, 100, 40});
  // The parent paths are filled in by hand in place of a layout. Direction 1 goes with A, right of
  // its parent, and 2 with B, left of it. The link reads its end points and the side of its
  // control points from them.
  TRelationPath& PA = A->GetParentRelation().GetPath();
  PA.InitLine({0, 0}, {150, 0});
  PA.Direction = 1;
  TRelationPath& PB = B->GetParentRelation().GetPath();
  PB.InitLine({0, 0}, {-150, 200});
  PB.Direction = 2;
  TCrossLink* Link = Map.NewCrossLink(A, B);
  Link->SetAsHierarchy(true);
  Link->UpdatePath();
  TRelationPath& P = Link->GetPath();
  // From centres (200, 0) to (-200, 200): DX -400, DY 200; M = (2 + 1) × 20.
  ExpectPoint(P.P0, 150, 0);
  // Both ends are where the topics' own parent lines arrive: A's left edge at 150 and B's right
  // edge at -150, not the two centres.
  ExpectPoint(P.P3, -150, 200);
  ExpectPoint(P.P1, 150 + 60, 0);      // the source's child lies right: max(S.x - 160, S.x + 60)
  ExpectPoint(P.P2, -150 + 160, 200);  // the target lies left of its parent: max(T.x + 160, T.x + 60)
  // The underline end of a text-on-line source is where its own relations start.
  PA.UnderlineEnd = {250, 22};
  PA.HasUnderlineEnd = true;
  Link->UpdatePath();
  ExpectPoint(P.P0, 250, 22);
  // A parent path never computed: the link stays at the topic's centre.
  PA = TRelationPath{};
  Link->UpdatePath();
  ExpectPoint(P.P0, 200, 0);
}

// A spans 150 to 250 and lies right of its parent, so the link leaves on the far side at 250,
// drawn in by the border inset. The parent line's end at the centre, 200, is not used.
TEST_F(Relations, LeftRightConnectionsStartAtTheTopicEdge) {
  SetConnectionStyle(mcsLeftRight);
  TMindMapNode* A = Topic(Root, {150, -20, 100, 40});
  TMindMapNode* B = Topic(Root, {150, 180, 100, 40});
  TRelationPath& PA = A->GetParentRelation().GetPath();
  PA.InitLine({0, 0}, {200, 0});  // ends at A's centre
  PA.Direction = 1;
  TCrossLink* Link = Map.NewCrossLink(A, B);
  Link->SetAsHierarchy(true);
  Link->UpdatePath();
  EXPECT_NEAR(Link->GetPath().P0.X, 250 - A->GetBorderInset(), 1e-9);
}

// The underline lies above the bottom of the text's box, so a line starting at the box would leave
// a gap. The vertical link to B has to start just below the underline instead.
TEST_F(Relations, NaturalLinksLeaveTextOnLineTopicsFromTheirUnderline) {
  SetConnectionStyle(mcsBaseline);
  TMindMapNode* Parent = Topic(Root, {-350, -20, 100, 40});
  TMindMapNode* A = Map.NewNode(Parent, {0, 0});
  Fit(A, {-50, -20, 100, 40}, sbsNone);
  TMindMapNode* B = Topic(Root, {-50, 180, 100, 40});
  TRelationPath& PA = A->GetParentRelation().GetPath();
  PA.InitLine({-300, 0}, {-50, 11});
  PA.UnderlineEnd = {50, 10};
  PA.HasUnderlineEnd = true;
  PA.LineWidth = 2;
  TCrossLink* Link = Map.NewCrossLink(A, B);
  Link->UpdatePath();
  const TRelationPath& P = Link->GetPath();
  // The bounds squeezed to a bottom at 10 + 2 / 2: the line leaves there, not at the box's edge.
  EXPECT_NEAR(P.P0.Y, 11, 1.5);
  // Together with the check above, this holds the start between 11 and 12.5, well away from the
  // box's bottom at 20.
  EXPECT_GE(P.P0.Y, 11);
  EXPECT_DOUBLE_EQ(P.P0.X, 0);
  // Vertical: the first control point runs 0.4 × 200 down and 0.2 × 0 across from the line.
  EXPECT_NEAR(P.P1.Y, P.P0.Y + 80, 1e-9);
  ExpectPoint(P.P3, 0, 200);
  // Drawn as hierarchy the underline correction does not apply.
  Link->SetAsHierarchy(true);
  Link->UpdatePath();
  ExpectPoint(Link->GetPath().P0, 50, 10);
}

// ---- Group borders

class GroupBorders : public Relations {
 protected:
  // The base set-up has to run first because it creates the document and the root. The view is
  // attached after it, and the group reports its repaints to that view through the map.
  void SetUp() override {
    Relations::SetUp();
    View = std::make_shared<iwtest::TRecordingMindMapEditor>();
    Map.SetEditor(View);
    Group = std::make_unique<TNodeGroup>(&Map);
  }
  std::shared_ptr<iwtest::TRecordingMindMapEditor> View;
  // The fixture owns this group; it is not entered in the map. As a member of the derived class it
  // is destroyed before Map, which it was given a pointer to.
  std::unique_ptr<TNodeGroup> Group;
};

// Membership is a set without null. Adding a member again, adding null or removing a topic that is
// not a member changes nothing and asks for no repaint.
TEST_F(GroupBorders, MembershipAndNotification) {
  TMindMapNode* A = Topic(Root, {0, 0, 100, 40});
  TMindMapNode* B = Topic(Root, {0, 100, 100, 40});
  View->Clear();
  Group->Add(A);
  Group->Add(A);
  Group->Add(nullptr);
  EXPECT_EQ(Group->GetNodeCount(), 1);
  EXPECT_EQ(View->Count("Invalidate"), 1);
  Group->Add(B);
  EXPECT_EQ(Group->GetNode(1), B);
  EXPECT_THROW(Group->GetNode(2), EListError);
  EXPECT_TRUE(Group->ContainsAny({Root, B}));
  EXPECT_FALSE(Group->ContainsAny({Root}));
  View->Clear();
  Group->Remove(Root);
  EXPECT_EQ(View->Count("Invalidate"), 0);
  Group->Remove(B);
  EXPECT_EQ(View->Count("Invalidate"), 1);
  // Unlike Remove, RemoveMember takes the topic out without a repaint, so the count stays at 1.
  Group->RemoveMember(A);
  EXPECT_EQ(View->Count("Invalidate"), 1);
  EXPECT_EQ(Group->GetNodeCount(), 0);
  Group->UpdateBounds();
  EXPECT_FALSE(Group->IsVisible());
  // Style changes ask for new bounds too.
  View->Clear();
  Group->GetStyle().SetPadding(10);
  EXPECT_EQ(View->Count("Invalidate"), 1);
}

// Padding 4 turns the 100 × 40 member into 108 × 48, and each shape grows from there around the
// same centre (50, 20). The rounded rectangle adds 7 more per side. The diamond's width of 108 +
// 48 / tan 30°, about 191.1, is the one at which the padded corners just touch its edges. The
// circle, without padding, has half the member's diagonal as radius.
TEST_F(GroupBorders, BoundsOfEveryShape) {
  Group->Add(Topic(Root, {0, 0, 100, 40}));
  constexpr double Tan30 = 0.5773502691896257;
  const double Diamond = 108 + 48 / Tan30;
  const double Half = std::hypot(50.0, 20.0);
  const struct {
    const char* Name;
    TNodeGroupBorderStyle Shape;
    int Padding;
    TFloatRect Bounds;
  } Cases[] = {
      {"rectangle", ngbRectangle, 4, {-4, -4, 108, 48}},
      {"round rectangle", ngbRoundRect, 4, {-11, -11, 122, 62}},
      {"ellipse", ngbEllipse, 4, {50 - 108 * 1.3 / 2, 20 - 48 * 1.41 / 2, 108 * 1.3, 48 * 1.41}},
      {"circle", ngbCircle, 0, {50 - Half, 20 - Half, 2 * Half, 2 * Half}},
      {"diamond", ngbDiamond, 4, {50 - Diamond / 2, 20 - Diamond * Tan30 / 2, Diamond, Diamond * Tan30}},
      {"cloud", ngbCloud, 4, {50 - 54 * 183.0 / 137, 20 - 24 * 52.0 / 35, 108 * 183.0 / 137, 48 * 52.0 / 35}},
      {"hull", ngbHull, 4, {-4, -4, 108, 48}},
      {"cloud hull", ngbCloudHull, 4, {-4, -4, 108, 48}},
      {"rectangle, padding -4", ngbRectangle, -4, {4, 4, 92, 32}},
      {"rectangle, padding 20", ngbRectangle, 20, {-20, -20, 140, 80}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Group->GetStyle().SetBorderStyle(C.Shape);
    Group->GetStyle().SetPadding(C.Padding);
    Group->UpdateBounds();
    EXPECT_TRUE(Group->IsVisible());
    ExpectRect(Group->Bounds(), C.Bounds.Left, C.Bounds.Top, C.Bounds.Width, C.Bounds.Height);
    ExpectPoint(Group->Position(), C.Bounds.Left + C.Bounds.Width / 2, C.Bounds.Top + C.Bounds.Height / 2);
    // A hull object exists for the two hull shapes alone; for the others GetHull must return null,
    // also after a hull was used.
    EXPECT_EQ(Group->GetHull() != nullptr, C.Shape == ngbHull || C.Shape == ngbCloudHull);
  }
  EXPECT_NEAR(Half, 53.85, 0.01);
}

TEST_F(GroupBorders, NegativePaddingShrinksNoFurtherThanNothing) {
  // A narrow member: the 1 x 1 marker of a hidden topic at (200, 20).
  TMindMapNode* Parent = Topic(Root, {0, 0, 100, 40});
  TMindMapNode* Hidden = Topic(Parent, {200, 0, 100, 40});
  Hidden->GetParentRelation().GetPath().InitLine({50, 20}, {200, 20});
  Hidden->SetHidden(true);
  Group->Add(Hidden);
  Group->GetStyle().SetBorderStyle(ngbRectangle);
  Group->GetStyle().SetPadding(-4);
  Group->UpdateBounds();
  // The 1 × 1 marker less 4 on each side would be -7 wide. The size stops at zero in the marker's
  // centre, and the group still counts as visible.
  ExpectRect(Group->Bounds(), 200, 20, 0, 0);
  EXPECT_TRUE(Group->IsVisible());
}

TEST_F(GroupBorders, BoundsUniteMembersWithTheirContainedElements) {
  TMindMapNode* A = Topic(Root, {0, 0, 100, 40});
  TMindMapNode* B = Topic(Root, {200, 100, 100, 40});
  TMindMapImage* Image = A->AddImage("", "");
  Image->SetRelativePosition({0, -50});  // 32 × 32 around (50, -30)
  Group->Add(A);
  Group->Add(B);
  Group->GetStyle().SetBorderStyle(ngbRectangle);
  Group->GetStyle().SetPadding(0);
  Group->UpdateBounds();
  // The image reaches from -46 to -14 and so sets the top. B sets the right edge at 300 and the
  // bottom at 140, which makes the height 140 + 46 = 186.
  ExpectRect(Group->Bounds(), 0, -46, 300, 186);
}

TEST_F(GroupBorders, HiddenMembersCountByTheirMarkerCollapsedOnesNotAtAll) {
  TMindMapNode* Parent = Topic(Root, {0, 0, 100, 40});
  TMindMapNode* Hidden = Topic(Parent, {200, 0, 100, 40});
  Hidden->GetParentRelation().GetPath().InitLine({50, 20}, {200, 20});
  Hidden->SetHidden(true);
  Group->Add(Hidden);
  Group->GetStyle().SetBorderStyle(ngbRectangle);
  Group->GetStyle().SetPadding(0);
  Group->UpdateBounds();
  ASSERT_TRUE(Group->IsVisible());
  ExpectRect(Group->Bounds(), 199.5, 19.5, 1, 1);
  // A relation never routed has no end: the marker is taken at the topic's centre, not the origin.
  Hidden->GetParentRelation().GetPath() = TRelationPath{};
  Group->UpdateBounds();
  ExpectRect(Group->Bounds(), 249.5, 19.5, 1, 1);
  // Collapsing the parent removes even the marker. The group is left without anything to enclose,
  // so it is invisible and cannot be hit.
  Parent->SetCollapsed(true);
  Group->UpdateBounds();
  EXPECT_FALSE(Group->IsVisible());
  EXPECT_FALSE(Group->HitTest({200, 20}));
  EXPECT_EQ(Group->FindAt({200, 20}), nullptr);
}

TEST_F(GroupBorders, StrokeWidensTheHitArea) {
  Group->Add(Topic(Root, {0, 0, 100, 40}));
  Group->GetStyle().SetBorderStyle(ngbRectangle);
  Group->GetStyle().SetPadding(0);
  // Half of the stroke lies outside the bounds: the right edge at 100 takes hits up to 102, so
  // 101.5 is inside and 102.5 is not.
  Group->GetStyle().SetBorderWidth(4);
  Group->UpdateBounds();
  EXPECT_EQ(Group->FindAt({101.5, 20}), Group.get());
  EXPECT_EQ(Group->FindAt({102.5, 20}), nullptr);
  // Without a stroke colour no stroke widens the area, and hits end at the bounds again.
  Group->GetStyle().SetStrokeColor(clNone);
  EXPECT_EQ(Group->FindAt({101.5, 20}), nullptr);
  EXPECT_TRUE(Group->HitTest({99, 20}));

  Group->GetStyle().SetBorderStyle(ngbEllipse);
  Group->UpdateBounds();
  // With no padding the ellipse is 130 × 56.4. One unit inside the corner of that box is still far
  // outside the curve, so a test against the bounds alone would wrongly hit.
  const TFloatRect R = Group->Bounds();
  EXPECT_FALSE(Group->HitTest({R.Left + 1, R.Top + 1}));  // a corner of the box, outside the ellipse
  EXPECT_TRUE(Group->HitTest({50, 20}));
  Group->GetStyle().SetBorderStyle(ngbDiamond);
  Group->UpdateBounds();
  EXPECT_FALSE(Group->HitTest({Group->Bounds().Left + 1, Group->Bounds().Top + 1}));
}

// The upper edge of the hull runs diagonally from the first member to the second. At x = 350 it is
// far below y = 10, so that point misses although the bounds contain it, and it hits once the
// shape is a rectangle.
TEST_F(GroupBorders, HullHitsOnlyInsideThePolygon) {
  Group->Add(Topic(Root, {0, 0, 100, 40}));
  Group->Add(Topic(Root, {300, 300, 100, 40}));
  Group->GetStyle().SetBorderStyle(ngbHull);
  Group->UpdateBounds();
  ASSERT_NE(Group->GetHull(), nullptr);
  EXPECT_GE(Group->GetHull()->GetCount(), 4);
  EXPECT_TRUE(Group->HitTest({50, 20}));
  EXPECT_TRUE(Group->HitTest({200, 180}));  // between the two members, on the diagonal
  EXPECT_FALSE(Group->HitTest({350, 10}));  // inside the bounds, outside the polygon
  Group->GetStyle().SetBorderStyle(ngbRectangle);
  Group->UpdateBounds();
  EXPECT_EQ(Group->GetHull(), nullptr);
  EXPECT_TRUE(Group->HitTest({350, 10}));
}

TEST_F(GroupBorders, HullHoldsTheLabelsBetweenMembersWhileTheyAreDrawn) {
  TMindMapNode* A = Topic(Root, {0, 0, 100, 40});
  TMindMapNode* B = Topic(A, {0, 200, 100, 40});
  TParentRelation& Relation = B->GetParentRelation();
  Relation.GetPath().InitLine({50, 20}, {50, 220});
  TMindMapImage* Label = Relation.AddImage("", "");
  // The line's middle is (50, 120), and the offset moves the label well to the right of both
  // members, which end at 100. The hull can reach it only by including the label itself.
  Label->SetRelativePosition({150, 0});  // 32 × 32 around (200, 120)
  Group->Add(A);
  Group->Add(B);
  Group->GetStyle().SetBorderStyle(ngbHull);
  Group->GetStyle().SetPadding(0);
  Group->UpdateBounds();
  ASSERT_NE(Group->GetHull(), nullptr);
  EXPECT_TRUE(Group->GetHull()->ContainsPoint({200, 120}));
  // A label on a line that is not drawn does not stretch the hull.
  TMindMapNode* C = Topic(B, {0, 400, 100, 40});
  C->GetParentRelation().GetPath().InitLine({50, 220}, {50, 420});
  C->GetParentRelation().AddImage("", "")->SetRelativePosition({-250, 0});  // around (-200, 320)
  Group->Add(C);
  // Collapsing B hides C and the line to it, so C's label no longer counts. The line from A to B
  // is still drawn and keeps its label in the hull.
  B->SetCollapsed(true);
  Group->UpdateBounds();
  ASSERT_NE(Group->GetHull(), nullptr);
  EXPECT_TRUE(Group->GetHull()->ContainsPoint({200, 120}));
  EXPECT_FALSE(Group->GetHull()->ContainsPoint({-200, 320}));
}

TEST_F(GroupBorders, ColourAndStyleFromPresets) {
  Group->SetColor(0x4080C0);
  EXPECT_EQ(Group->GetStyle().GetFillColor(), 0x4080C0u);
  EXPECT_EQ(Group->GetStyle().GetStrokeColor(), DarkenColor(0x4080C0));
  TNodeGroupStyle Preset;
  Preset.SetBorderStyle(ngbCloud);
  Preset.SetPadding(12);
  // The preset's fill was not set explicitly, yet it replaces the colour given above: a group
  // takes over the preset's values as a whole.
  Group->ApplyStyle(Preset);
  EXPECT_EQ(Group->GetStyle().GetBorderStyle(), ngbCloud);
  EXPECT_EQ(Group->GetStyle().GetPadding(), 12);
  EXPECT_EQ(Group->GetStyle().GetFillColor(), Preset.GetFillColor());
}

}  // namespace
}  // namespace iw
