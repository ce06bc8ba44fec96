// The table of measures kept between runs.
#include "model/styles/SavedTextMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Files.h"
#include "platform/Hashing.h"

namespace iw {

namespace {

constexpr char FileMagic[8] = {'I', 'W', 'T', 'M', 'E', 'A', 'S', '1'};
constexpr size_t MaxSlots = size_t{1} << 20;

struct THeader {
  char Magic[8];
  uint64_t Stamp;
  uint64_t Slots;
  uint64_t Count;
  uint64_t Check;
};

uint64_t HeaderCheck(const THeader& H) noexcept {
  return TStableHasher().Add(std::string_view(H.Magic, sizeof H.Magic)).Add(H.Stamp).Add(H.Slots).Add(H.Count).Hash();
}

// Whole pixels from 0 to 2^32 - 1, as a slot holds them.
bool Storable(double V) noexcept {
  return V >= 0 && V <= 4294967295.0 && std::floor(V) == V;
}

}  // namespace

// A slot's tag is its key sealed with its size, so that a size damaged in the file unseals to
// another key and is not found. A free slot is all zeros; a key whose tag would be 0 is not kept.
struct TSavedTextMeasures::TSlot {
  uint64_t Tag;
  uint32_t W;
  uint32_t H;

  static uint64_t Seal(uint32_t W, uint32_t H) noexcept {
    return TStableHasher().Add((static_cast<uint64_t>(W) << 32) | H).Hash();
  }
  uint64_t Key() const noexcept { return Tag ^ Seal(W, H); }
};

TTextMeasureKey MakeTextMeasureKey(std::string_view Font, std::string_view Text) noexcept {
  return {TStableHasher().Add(Font).Add(Text).Hash()};
}

TSavedTextMeasures::TSavedTextMeasures(std::unique_ptr<TMappedFile> File, const TSlot* Slots, size_t Mask, size_t Count)
    : FFile(std::move(File)), FSlots(Slots), FMask(Mask), FCount(Count) {}

TSavedTextMeasures::~TSavedTextMeasures() = default;

std::unique_ptr<TSavedTextMeasures> TSavedTextMeasures::Open(const std::string& FileName, uint64_t Stamp) {
  auto File = std::make_unique<TMappedFile>(FileName);
  const std::string_view Bytes = File->Bytes();
  THeader H{};
  if (Bytes.size() < sizeof H) return nullptr;
  std::memcpy(&H, Bytes.data(), sizeof H);
  if (std::memcmp(H.Magic, FileMagic, sizeof FileMagic) != 0 || H.Stamp != Stamp || H.Check != HeaderCheck(H))
    return nullptr;
  if (H.Slots < 16 || H.Slots > MaxSlots || (H.Slots & (H.Slots - 1)) != 0 || H.Count > H.Slots / 4 * 3 ||
      Bytes.size() != sizeof H + H.Slots * sizeof(TSlot))
    return nullptr;
  // The mapping is page aligned and the header a multiple of the slots' alignment.
  static_assert(sizeof(THeader) % alignof(TSlot) == 0);
  const auto* Slots = reinterpret_cast<const TSlot*>(Bytes.data() + sizeof H);
  return std::unique_ptr<TSavedTextMeasures>(
      new TSavedTextMeasures(std::move(File), Slots, static_cast<size_t>(H.Slots - 1), static_cast<size_t>(H.Count)));
}

std::optional<TFloatPoint> TSavedTextMeasures::Find(const TTextMeasureKey& Key) const noexcept {
  if (FCount == 0) return std::nullopt;
  for (size_t I = Key.A & FMask, Probes = 0; Probes <= FMask; I = (I + 1) & FMask, ++Probes) {
    const TSlot& S = FSlots[I];
    if (S.Tag == 0) return std::nullopt;
    if (S.Key() == Key.A) return TFloatPoint{static_cast<double>(S.W), static_cast<double>(S.H)};
  }
  return std::nullopt;
}

void TSavedTextMeasures::ReleasePages() const noexcept {
  FFile->ReleasePages();
}

std::vector<TSavedTextMeasures::TEntry> TSavedTextMeasures::Entries() const {
  std::vector<TEntry> Out;
  Out.reserve(FCount);
  for (size_t I = 0; FCount > 0 && I <= FMask; ++I) {
    const TSlot& S = FSlots[I];
    // A damaged entry is one of a key nobody asks for: the next file keeps it, harmlessly.
    if (S.Tag != 0) Out.push_back({{S.Key()}, {static_cast<double>(S.W), static_cast<double>(S.H)}});
  }
  return Out;
}

void TSavedTextMeasures::Write(const std::string& FileName, uint64_t Stamp, const std::vector<TEntry>& Entries) {
  size_t Slots = 16;
  while (Slots / 4 * 3 < std::min(Entries.size(), MaxSavedTextMeasures)) Slots *= 2;
  std::string Bytes(sizeof(THeader) + Slots * sizeof(TSlot), '\0');
  auto* Table = reinterpret_cast<TSlot*>(Bytes.data() + sizeof(THeader));
  const size_t Mask = Slots - 1;
  size_t Count = 0;
  for (const TEntry& E : Entries) {
    if (Count == MaxSavedTextMeasures) break;
    if (!Storable(E.Size.X) || !Storable(E.Size.Y)) continue;
    const auto W = static_cast<uint32_t>(E.Size.X), H = static_cast<uint32_t>(E.Size.Y);
    const uint64_t Tag = E.Key.A ^ TSlot::Seal(W, H);
    if (Tag == 0) continue;
    size_t I = E.Key.A & Mask;
    while (Table[I].Tag != 0 && Table[I].Key() != E.Key.A) I = (I + 1) & Mask;
    if (Table[I].Tag != 0) continue;
    Table[I] = {Tag, W, H};
    ++Count;
  }
  THeader H{};
  std::memcpy(H.Magic, FileMagic, sizeof FileMagic);
  H.Stamp = Stamp;
  H.Slots = Slots;
  H.Count = Count;
  H.Check = HeaderCheck(H);
  std::memcpy(Bytes.data(), &H, sizeof H);
  WriteFileAtomic(FileName, Bytes);
}

}  // namespace iw
