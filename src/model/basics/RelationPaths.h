// The geometry of one connector (a parent relation or a cross link): its kind, end points, control
// points or elbow corners, the lead-in segment, the drawn width and taper, the side its child lies
// on and a user-dragged control point; with the queries the relations, the painter and the tools
// ask of it (mid point, tips at topic borders, hit test, bounds).
#pragma once

#include <cstdint>

#include "foundation/Float2D.h"

namespace iw {

class TCairoContext;

// Kinds of a path.
enum TRelationPathKind : uint8_t {
  rpkCurve = 0,         // cubic curve P0, P1, P2, P3
  rpkLine = 1,          // straight line P0 to P3
  rpkElbow = 2,         // orthogonal elbow with sharp corners
  rpkRoundedElbow = 3,  // orthogonal elbow with rounded corners
  rpkCustomCurve = 4    // curve through the user-dragged point
};

// Where a path crosses a topic's border, and the unit direction there (zero when it has none).
struct TPathTip {
  TFloatPoint Point;
  TFloatPoint Direction;
};

class TRelationPath {
 public:
  // Members are ordered by size, so that a path has no padding between them.
  TFloatPoint P0, P1, P2, P3;
  // Offset of the user-dragged point from the middle of P0 and P3; stored with the document.
  TFloatPoint CustomOffset;
  TFloatPoint LeadInPoint;
  // The child topic's connection point (its centre for tapered lines), set by the layouters.
  TFloatPoint AnchorPoint;
  TFloatPoint MiddleCorner;
  // For a child of shape sbsNone (text on a line): the far end of the underline, where the line
  // continues under the text and where the child's own relations start. The path builders set it.
  TFloatPoint UnderlineEnd;
  // Radius of the corner between the lead-in segment and the path; below 1 the corner is sharp.
  double LeadInRadius = 0;
  // Drawn width of the line, set by the relation from its style.
  double LineWidth = 0;
  // Elbows only: 1 straight, 2 one corner (P1), 3 two corners (P1, P2), 4 three corners (P1,
  // MiddleCorner, P2).
  int32_t SegmentCount = 0;
  // Half width of a tapered line at its wide end: negative wide at P3, positive wide at P0, 0 none.
  int32_t Taper = 0;
  uint8_t Kind = rpkCurve;
  // The side on which the child lies (the side code of a parent relation): 0 none (central
  // themes), 1 right, 2 left, 3 down, 4 up.
  uint8_t Direction = 0;
  // Set by tracing when the path was traced as a closed tapered outline (filled, not stroked).
  bool Closed = false;
  // The path starts with a lead-in segment from LeadInPoint to P0.
  bool HasLeadIn = false;
  // P3 already lies where the line meets the target topic (its edge or its underline).
  bool EndAttached = false;
  bool HasUnderlineEnd = false;

  // ---- Setting up a path
  void InitBezier(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& D) noexcept;
  void InitLine(const TFloatPoint& A, const TFloatPoint& B) noexcept;
  void InitElbow(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& D,
                 bool Rounded) noexcept;
  // Elbow routes from the centre of SourceRect to the centre of TargetRect. The first runs its
  // middle segment through the middle of the ends plus CustomOffset (the user's handle), around
  // both topics; the second through the middle of the gap between the topics.
  void InitRectToRect(const TFloatRect& SourceRect, const TFloatRect& TargetRect, bool Rounded) noexcept;
  void InitRectToRectAlt(const TFloatRect& SourceRect, const TFloatRect& TargetRect, bool Rounded) noexcept;
  // The curve from A to B through the middle of A and B plus CustomOffset.
  void InitCustom(const TFloatPoint& A, const TFloatPoint& B) noexcept;
  // Keeps a dragged point as offset from the middle of P0 and P3.
  void SetCustomPoint(const TFloatPoint& Point) noexcept;
  void SetLeadIn(bool Enabled) noexcept;

  // ---- Queries
  bool IsEmpty() const noexcept;
  bool IsElbow() const noexcept { return Kind == rpkElbow || Kind == rpkRoundedElbow; }
  TFloatPoint GetEndPoint() const noexcept { return P3; }
  // The anchor of labels and handles: the curve's point at t = 0.5, an elbow's middle.
  TFloatPoint GetMidPoint() const noexcept;
  TFloatPoint GetPointAt(double T) const noexcept;
  TFloatPoint GetDirectionAt(double T) const noexcept;
  // The point lies within the hit tolerance of the drawn path.
  bool HitTest(const TFloatPoint& Point) const noexcept;
  // Grows Rect by the parts of the path that can leave the rectangle of its end points.
  void UnionBounds(TFloatRect& Rect) const noexcept;
  // Where the path leaves SourceRect, the direction pointing back into it.
  TPathTip GetSourceTip(const TFloatRect& SourceRect) const noexcept;
  // Where the path enters TargetRect, in the direction of travel.
  TPathTip GetTargetTip(const TFloatRect& TargetRect) const noexcept;
  // Corner radius of a rounded elbow (0 for every other kind).
  double GetCornerRadius() const noexcept;
  // The points of an elbow in order, corners included; returns their count (2 to 5).
  int GetElbowPoints(TFloatPoint (&Points)[5]) const noexcept;
};

// Sets the hit tolerance of all paths to 4 × Factor (the view's input scale); 4 at start.
void SetRelationHitTolerance(double Factor) noexcept;
double GetRelationHitTolerance() noexcept;

// Adds the path to the context's current path (the caller strokes or fills it); sets Closed when
// it traced a tapered line as a closed outline to be filled.
void TraceRelationPath(TRelationPath& Path, TCairoContext& Context);

}  // namespace iw
