// Fuzz target: the stored search cache read from a file of arbitrary bytes. A damaged file is set
// aside and the cache starts empty; a crash, a hang, or entries out of order or twice is not
// expected.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzFiles.h"
#include "FuzzKit.h"
#include "storage/SearchCaches.h"

using namespace iw;

using fuzzkit::Check;

// The first byte says whether the rest is taken as it is or as a body given its right check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  std::string Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  if (Data[0] & 1) {
    const uint64_t Sum = iw::SearchCacheCheckSum(Bytes);
    for (int I = 0; I < 8; ++I) Bytes += static_cast<char>((Sum >> (8 * I)) & 0xFF);
  }
  const std::string Folder = fuzzfiles::Folder() + "/cache";
  fuzzfiles::Clear(Folder);
  const std::string File =
      fuzzfiles::Write("cache/search.cache", reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
  TSearchCache Cache(nullptr);
  Cache.SetStoreFile(File);
  const TSearchStoreState State = Cache.Load();
  Check(State != TSearchStoreState::sssMissing);
  if (State == TSearchStoreState::sssDamaged) Check(Cache.GetCount() == 0);
  for (int I = 1; I < Cache.GetCount(); ++I) Check(Cache.GetItem(I - 1)->GetPath() < Cache.GetItem(I)->GetPath());
  for (int I = 0; I < Cache.GetCount(); ++I) Check(Cache.IndexOf(Cache.GetItem(I)->GetPath()) == I);
  // Titles are searched without reading any document.
  (void)Cache.Search("a", TSearchScope::ssTitle);
  return 0;
}
