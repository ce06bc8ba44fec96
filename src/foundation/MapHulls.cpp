// The map hull polygon.
#include "foundation/MapHulls.h"

namespace iw {

void TMapHull::SetPoints(const std::vector<TGrahamPoint>& Hull) {
  Points.clear();
  Points.reserve(Hull.size());
  for (const TGrahamPoint& P : Hull) Points.push_back(P.ToFloatPoint());
}

}  // namespace iw
