// Small integer and floating-point helpers.
#pragma once

#include <initializer_list>

namespace iw {

// The largest of a non-empty list of values.
int MaxIntegerOf(std::initializer_list<int> Values);
int MinInteger(int A, int B) noexcept;
// Value when its magnitude does not exceed |Limit|, else |Limit| with Value's sign (NaN counts as
// positive).
double ClampToMagnitude(double Value, double Limit) noexcept;

}  // namespace iw
