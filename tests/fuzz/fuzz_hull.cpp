// Convex hulls of arbitrary coordinates (NaN, infinities, huge values, repeats): the scan never
// crashes, and its result is a strictly convex polygon that starts at the topmost point and holds
// every input point.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/GrahamScan.h"

using namespace iw;

namespace {
int64_t Cross(const TGrahamPoint& O, const TGrahamPoint& A, const TGrahamPoint& B) {
  return int64_t(A.X - O.X) * (B.Y - O.Y) - int64_t(A.Y - O.Y) * (B.X - O.X);
}
void Check(bool Ok) {
  if (!Ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  TGrahamScan Scan;
  // The first byte chooses small integer coordinates (many repeats and collinear points) or raw
  // doubles, and the margin.
  const bool Small = Data[0] & 1;
  Scan.Margin = (Data[0] >> 1) % 8;
  ++Data;
  --Size;
  if (Small) {
    for (size_t I = 0; I + 1 < Size; I += 2) Scan.AddPoint(int8_t(Data[I]) % 8, int8_t(Data[I + 1]) % 8);
  } else {
    for (size_t I = 0; I + 16 <= Size; I += 16) {
      double X, Y;
      std::memcpy(&X, Data + I, 8);
      std::memcpy(&Y, Data + I + 8, 8);
      if (I % 32 == 0)
        Scan.AddPoint(X, Y);
      else
        Scan.AddRect({X, Y, X - Y, Y - X});
    }
  }
  const std::vector<TGrahamPoint> Points = Scan.Points();
  const std::vector<TGrahamPoint>& Hull = Scan.CalcHull();
  if (Points.size() < 3) {
    Check(Hull.empty());
    return 0;
  }
  Check(!Hull.empty());
  for (const TGrahamPoint& P : Points) Check(P.Y > Hull[0].Y || (P.Y == Hull[0].Y && P.X >= Hull[0].X));
  if (Hull.size() < 3) {
    Check(Hull.size() == 1);
    return 0;
  }
  const size_t N = Hull.size();
  for (size_t I = 0; I < N; ++I) Check(Cross(Hull[I], Hull[(I + 1) % N], Hull[(I + 2) % N]) > 0);
  for (const TGrahamPoint& P : Points)
    for (size_t I = 0; I < N; ++I) Check(Cross(Hull[I], Hull[(I + 1) % N], P) >= 0);
  return 0;
}
