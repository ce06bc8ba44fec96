// Image lists and the styled forms of their icons.
#include "platform/ImageLists.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/SysUtils.h"
#include "platform/WorkQueue.h"

namespace iw {

namespace {

// V × A / 255 rounded to the nearest integer, exact for all bytes.
constexpr uint32_t MulDiv255(uint32_t V, uint32_t A) noexcept {
  uint32_t T = V * A + 128;
  return (T + (T >> 8)) >> 8;
}

// Image at W x H device pixels: stretched when it has another size, a blank raster when empty.
TRasterImage FitRaster(const TRasterImage& Image, int W, int H) {
  if (Image.Empty()) return TRasterImage(W, H);
  if (Image.Width() == W && Image.Height() == H) return Image;
  return StretchRaster(Image, W, H);
}

}  // namespace

uint32_t TintPixel(uint32_t Pixel, TColor Tint) noexcept {
  const uint32_t A = Pixel >> 24;
  return A << 24 | MulDiv255(GetRValue(Tint), A) << 16 | MulDiv255(GetGValue(Tint), A) << 8 |
         MulDiv255(GetBValue(Tint), A);
}

TRasterImage StyledImage(const TRasterImage& Image, TImageDrawStyle Style, TColor Tint) {
  TRasterImage R = Image;
  if (Style == TImageDrawStyle::idsNormal || R.Empty()) return R;
  uint32_t* P = R.Data();
  const size_t N = size_t(R.Width()) * size_t(R.Height());
  for (size_t I = 0; I < N; ++I) {
    const uint32_t Px = P[I];
    if (Style == TImageDrawStyle::idsTinted) {
      P[I] = TintPixel(Px, Tint);
      continue;
    }
    // Luminance of the premultiplied channels is the premultiplied luminance, so it never exceeds
    // alpha; halving both keeps the pixel valid.
    const uint32_t A = Px >> 24, Rc = (Px >> 16) & 0xFF, Gc = (Px >> 8) & 0xFF, Bc = Px & 0xFF;
    const uint32_t Y = (Rc * 77 + Gc * 150 + Bc * 29 + 128) >> 8;
    const uint32_t A2 = (A + 1) / 2, Y2 = std::min((Y + 1) / 2, A2);
    P[I] = A2 << 24 | Y2 << 16 | Y2 << 8 | Y2;
  }
  return R;
}

// The icons asked for ahead, in the order asked, and the queue that makes them.
struct TImageList::TAhead {
  std::mutex Lock;
  std::condition_variable Made;
  // The icons asked for and not yet taken by the asking thread.
  std::deque<int> Waiting;
  std::unordered_map<int, TRasterImage> Done;
  // The icon the queue is making, or -1.
  int Making = -1;
  // Counts the changes of the icons: what was made before the last one is dropped.
  uint64_t Generation = 0;
  // Last, so that it stops before the rest goes.
  TSerialQueue Queue;

  void Make(int Index, const std::function<TRasterImage()>& Render) {
    std::unique_lock Guard(Lock);
    // Taken back by the asking thread, which makes it itself.
    const auto It = std::find(Waiting.begin(), Waiting.end(), Index);
    if (It == Waiting.end()) return;
    Waiting.erase(It);
    Making = Index;
    const uint64_t Asked = Generation;
    Guard.unlock();
    std::optional<TRasterImage> Image;
    try {
      Image = Render();
    } catch (...) {
      // The asking thread makes it again, and meets the failure there.
    }
    Guard.lock();
    Making = -1;
    if (Image && Asked == Generation) Done.emplace(Index, std::move(*Image));
    Made.notify_all();
  }
};

TImageList::TImageList(int Width, int Height, int DeviceScale)
    : FWidth(std::max(1, Width)), FHeight(std::max(1, Height)), FScale(std::max(1, DeviceScale)) {}

TImageList::~TImageList() = default;

void TImageList::RenderAhead(int Index) const {
  if (Index < 0 || Index >= Count() || !FPending[size_t(Index)]) return;
  if (!FAhead) FAhead = std::make_unique<TAhead>();
  TAhead& A = *FAhead;
  std::lock_guard Guard(A.Lock);
  if (A.Making == Index || A.Done.contains(Index) ||
      std::find(A.Waiting.begin(), A.Waiting.end(), Index) != A.Waiting.end())
    return;
  try {
    A.Queue.Post([&A, Index, Render = FPending[size_t(Index)]](std::stop_token) { A.Make(Index, Render); });
    A.Waiting.push_back(Index);
  } catch (const std::system_error&) {
    // Without a thread the icon is made when it is first drawn.
  }
}

std::optional<TRasterImage> TImageList::TakeAhead(int Index) const {
  if (!FAhead) return std::nullopt;
  TAhead& A = *FAhead;
  std::unique_lock Guard(A.Lock);
  // Not made yet: the asking thread makes it rather than wait for the ones before it.
  std::erase(A.Waiting, Index);
  A.Made.wait(Guard, [&A, Index] { return A.Making != Index; });
  const auto It = A.Done.find(Index);
  if (It == A.Done.end()) return std::nullopt;
  std::optional<TRasterImage> Image = std::move(It->second);
  A.Done.erase(It);
  return Image;
}

void TImageList::DropAhead() const {
  if (!FAhead) return;
  std::lock_guard Guard(FAhead->Lock);
  FAhead->Waiting.clear();
  FAhead->Done.clear();
  ++FAhead->Generation;
  FAhead->Queue.Cancel();
}

TRasterImage TImageList::Fit(const TRasterImage& Image) const {
  return FitRaster(Image, RasterWidth(), RasterHeight());
}

void TImageList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EOutOfRange(Format("Image index %d out of range", Index));
}

void TImageList::Changed() {
  FStyled.clear();
  if (OnChange) OnChange(*this);
}

int TImageList::Add(const TRasterImage& Image) {
  FImages.push_back(Fit(Image));
  FPending.emplace_back();
  Changed();
  return Count() - 1;
}

int TImageList::AddDeferred(std::function<TRasterImage()> Render) {
  if (!Render) return Add(TRasterImage());
  FImages.emplace_back();
  FPending.push_back(std::move(Render));
  Changed();
  return Count() - 1;
}

const TRasterImage& TImageList::IconAt(int Index) const {
  const size_t I = size_t(Index);
  if (!FPending[I]) return FImages[I];
  if (std::optional<TRasterImage> Ahead = TakeAhead(Index)) {
    FImages[I] = Fit(*Ahead);
    FPending[I] = nullptr;
  } else {
    FImages[I] = Fit(std::exchange(FPending[I], nullptr)());
  }
  return FImages[I];
}

void TImageList::Replace(int Index, const TRasterImage& Image) {
  CheckIndex(Index);
  DropAhead();
  FImages[size_t(Index)] = Fit(Image);
  FPending[size_t(Index)] = nullptr;
  Changed();
}

void TImageList::Delete(int Index) {
  CheckIndex(Index);
  DropAhead();
  FImages.erase(FImages.begin() + Index);
  FPending.erase(FPending.begin() + Index);
  Changed();
}

void TImageList::Clear() {
  DropAhead();
  FImages.clear();
  FPending.clear();
  Changed();
}

void TImageList::SetSize(int Width, int Height, int DeviceScale) {
  DropAhead();
  FWidth = std::max(1, Width);
  FHeight = std::max(1, Height);
  FScale = std::max(1, DeviceScale);
  FImages.clear();
  FPending.clear();
  Changed();
}

void TImageList::Assign(const TImageList& Source) {
  if (&Source == this) return;
  DropAhead();
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  FScale = Source.FScale;
  FImages = Source.FImages;
  FPending = Source.FPending;
  Changed();
}

void TImageList::Restyle(const std::function<TRasterImage(const TRasterImage&)>& Style,
                         const std::function<bool(int Index)>& Keep) {
  DropAhead();
  for (int I = 0; I < Count(); ++I) {
    if (Keep && Keep(I)) continue;
    std::function<TRasterImage()>& Pending = FPending[size_t(I)];
    if (Pending)
      Pending = [Make = std::move(Pending), Style, W = RasterWidth(), H = RasterHeight()] {
        return Style(FitRaster(Make(), W, H));
      };
    else
      FImages[size_t(I)] = Fit(Style(FImages[size_t(I)]));
  }
  Changed();
}

const TRasterImage& TImageList::Get(int Index) const {
  CheckIndex(Index);
  return IconAt(Index);
}

const TRasterImage& TImageList::GetStyled(int Index, TImageDrawStyle Style, TColor Tint) const {
  CheckIndex(Index);
  if (Style == TImageDrawStyle::idsNormal) return IconAt(Index);
  if (Style == TImageDrawStyle::idsDisabled) Tint = clBlack;
  auto Key = std::make_tuple(Index, Style, Tint);
  auto It = FStyled.find(Key);
  if (It == FStyled.end()) It = FStyled.emplace(Key, StyledImage(IconAt(Index), Style, Tint)).first;
  return It->second;
}

}  // namespace iw
