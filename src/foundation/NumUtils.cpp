// Small integer and floating-point helpers.
#include "foundation/NumUtils.h"

#include <cassert>
#include <cmath>

namespace iw {

// Picks the larger or smaller of integers and cuts a double to a range symmetric about zero.
int MaxIntegerOf(std::initializer_list<int> Values) {
  assert(Values.size() > 0 && "MaxIntegerOf needs at least one value");
  int M = *Values.begin();
  for (int V : Values)
    if (V > M) M = V;
  return M;
}

int MinInteger(int A, int B) noexcept {
  return A < B ? A : B;
}

double ClampToMagnitude(double Value, double Limit) noexcept {
  // Limit may carry either sign: Value -7 with Limit -5 gives -5.
  double L = std::fabs(Limit);
  if (std::isnan(Value)) return L;
  if (std::fabs(Value) <= L) return Value;
  return Value < 0 ? -L : L;
}

}  // namespace iw
