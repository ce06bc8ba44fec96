// Fuzz target: the zip archive reader on arbitrary bytes. Refusals are expected; a crash, a hang,
// an unsafe entry name let through, or data beyond the declared sizes and limits is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/ClassEx.h"
#include "model/format/IwdxArchivers.h"

using namespace iw;

namespace {

void Check(bool Ok) {
  if (!Ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  // Small limits keep each run quick; the checks are the same as with the real ones.
  TZipReadLimits Limits;
  Limits.MaxEntries = 64;
  Limits.MaxEntrySize = 4 << 20;
  Limits.MaxTotalSize = 8 << 20;
  (void)LooksLikeZip(Bytes);
  (void)IsZipSignature(Bytes);
  std::unique_ptr<TZipArchiveReader> Reader;
  try {
    Reader = TZipArchiveReader::OpenMemory(Bytes, "fuzz", Limits);
  } catch (const EArchiveError&) {
    return 0;
  }
  Check(Reader->GetEntryCount() >= 0 && static_cast<uint64_t>(Reader->GetEntryCount()) <= Limits.MaxEntries);
  uint64_t Total = 0;
  for (int I = 0; I < Reader->GetEntryCount(); ++I) {
    const TZipEntryInfo& E = Reader->GetEntry(I);
    Check(IsSafeArchiveEntryName(E.Name));
    Check(Reader->IndexOf(E.Name) == I);
    Check(E.Size <= Limits.MaxEntrySize);
    Total += E.Size;
    try {
      const std::string Entry = Reader->ReadEntry(I);
      Check(Entry.size() == E.Size);
    } catch (const EArchiveError&) {
    }
  }
  Check(Total <= Limits.MaxTotalSize);
  return 0;
}
