// Text measures kept from one run to the next: a map opened again finds the sizes of its texts
// without shaping them. A file holds a table of keys (a hash of the font and the text, never the
// text) and sizes, written under a stamp of the font environment; a table of another stamp, or
// damaged, finds nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Float2D.h"

namespace iw {

class TMappedFile;

// 64 bits: among the texts of a few maps, a false match is one in some 10^9 of runs.
struct TTextMeasureKey {
  uint64_t A = 0;
  friend bool operator==(const TTextMeasureKey&, const TTextMeasureKey&) = default;
};

// The key of Text in the font Font (the measuring font's description).
TTextMeasureKey MakeTextMeasureKey(std::string_view Font, std::string_view Text) noexcept;

// The most measures a file keeps.
constexpr size_t MaxSavedTextMeasures = 200000;

class TSavedTextMeasures {
 public:
  struct TEntry {
    TTextMeasureKey Key;
    TFloatPoint Size;
  };

  // The table in FileName written under Stamp; null when there is none, it is of another stamp or
  // of another size than its header says. Its pages are read as lookups touch them.
  static std::unique_ptr<TSavedTextMeasures> Open(const std::string& FileName, uint64_t Stamp);
  ~TSavedTextMeasures();
  TSavedTextMeasures(const TSavedTextMeasures&) = delete;
  TSavedTextMeasures& operator=(const TSavedTextMeasures&) = delete;

  // The size kept under Key; none for a key not kept or a damaged entry.
  std::optional<TFloatPoint> Find(const TTextMeasureKey& Key) const noexcept;
  size_t Size() const noexcept { return FCount; }
  // Lets the pages lookups read go from the process's memory (a lookup reads them again): a small
  // map's lookups touch pages all over the table.
  void ReleasePages() const noexcept;
  // Every sound entry, in no particular order.
  std::vector<TEntry> Entries() const;

  // Replaces FileName with a table of Entries under Stamp: the first of entries that share a key,
  // at most MaxSavedTextMeasures of them. A size that is not a whole number of pixels from 0 to
  // 2^32 - 1 is left out. Raises EFileError; an error leaves the old file.
  static void Write(const std::string& FileName, uint64_t Stamp, const std::vector<TEntry>& Entries);

 private:
  struct TSlot;
  TSavedTextMeasures(std::unique_ptr<TMappedFile> File, const TSlot* Slots, size_t Mask, size_t Count);

  std::unique_ptr<TMappedFile> FFile;
  const TSlot* FSlots = nullptr;
  size_t FMask = 0;
  size_t FCount = 0;
};

}  // namespace iw
