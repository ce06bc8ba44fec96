// Connector geometry.
#include "model/RelationPaths.h"

#include <algorithm>
#include <cmath>

namespace iw {

bool TRelationPath::IsEmpty() const noexcept {
  return StartPoint == TFloatPoint{} && EndPoint == TFloatPoint{};
}

void TRelationPath::InitLine(const TFloatPoint& Start, const TFloatPoint& End) noexcept {
  StartPoint = Start;
  EndPoint = End;
}

TFloatPoint TRelationPath::GetMidPoint() const noexcept {
  return {(StartPoint.X + EndPoint.X) / 2, (StartPoint.Y + EndPoint.Y) / 2};
}

void TRelationPath::SetCustomPoint(const TFloatPoint& Point) noexcept {
  const TFloatPoint M = GetMidPoint();
  CustomOffset = {Point.X - M.X, Point.Y - M.Y};
}

bool TRelationPath::HitTest(const TFloatPoint& P) const noexcept {
  const double Tolerance = std::max(LineWidth / 2, 3.0);
  const double DX = EndPoint.X - StartPoint.X, DY = EndPoint.Y - StartPoint.Y;
  const double Len2 = DX * DX + DY * DY;
  double T = Len2 > 0 ? ((P.X - StartPoint.X) * DX + (P.Y - StartPoint.Y) * DY) / Len2 : 0;
  T = std::clamp(T, 0.0, 1.0);
  const double QX = StartPoint.X + T * DX - P.X, QY = StartPoint.Y + T * DY - P.Y;
  return QX * QX + QY * QY <= Tolerance * Tolerance;
}

void TRelationPath::UnionBounds(TFloatRect& Rect) const noexcept {
  const TFloatPoint M = GetMidPoint();
  const TFloatPoint C{M.X + CustomOffset.X, M.Y + CustomOffset.Y};
  double L = Rect.Left, T = Rect.Top, R = Rect.Right(), B = Rect.Bottom();
  for (const TFloatPoint& P : {StartPoint, EndPoint, C}) {
    L = std::min(L, P.X);
    T = std::min(T, P.Y);
    R = std::max(R, P.X);
    B = std::max(B, P.Y);
  }
  Rect = {L, T, R - L, B - T};
}

}  // namespace iw
