// Fuzz target: the folder index of the first version's store, arbitrary bytes beside two good maps.
// A damaged index leaves the maps in the root with a notice; a crash, a hang, a lost map, a folder
// tree with a cycle or deeper than the index is read is not expected.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "FuzzKit.h"
#include "foundation/ClassEx.h"
#include "platform/Notices.h"
#include "storage/MindMapStores.h"

using namespace iw;

using fuzzkit::Check;

namespace {

std::string MapText(const std::string& Id) {
  TMindMap Map;
  Map.InitNew(Id, "", TNewMapContent::nmCentralTheme);
  Map.SetDocumentGuid(Id);
  return Map.SaveToText(TMindMapFormatKind::mfkNative);
}

// Counts the folders of the tree, checking that each knows its parent and that it ends.
size_t CountFolders(const TMindMapStoreFolder& Root) {
  size_t Count = 0;
  std::vector<const TMindMapStoreFolder*> Stack{&Root};
  while (!Stack.empty()) {
    const TMindMapStoreFolder* F = Stack.back();
    Stack.pop_back();
    Check(++Count < 1000000);
    for (const auto& Sub : F->Folders()) {
      Check(Sub->GetParent() == F);
      Stack.push_back(Sub.get());
    }
  }
  return Count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzzkit::EnsureStyles();
  static const std::string A = MapText("a1"), B = MapText("b2");
  const std::string Store = fuzzfiles::Folder() + "/store";
  fuzzfiles::Clear(Store);
  SaveUtf8File(Store + "/a1.iwdx", A);
  SaveUtf8File(Store + "/b2.iwdx", B);
  // The first byte chooses the index's name: the current one or the oldest one.
  const bool Old = Size > 0 && (Data[0] & 1);
  fuzzfiles::Write(std::string("store/") + std::string(Old ? StoreOldIndexFileName : StoreIndexFileName),
                   Size ? Data + 1 : Data, Size ? Size - 1 : 0);
  {
    TMindMapStore S(Store);
    Check(S.Maps().size() == 2);
    (void)CountFolders(S.Root());
    size_t Placed = 0;
    std::vector<const TMindMapStoreFolder*> Stack{&S.Root()};
    while (!Stack.empty()) {
      const TMindMapStoreFolder* F = Stack.back();
      Stack.pop_back();
      Placed += F->Maps().size();
      for (const auto& Sub : F->Folders()) Stack.push_back(Sub.get());
    }
    Check(Placed == 2);
  }
  TakePendingNotices();
  return 0;
}
