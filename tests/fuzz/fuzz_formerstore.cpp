// Fuzz target: the first version's store read from a folder holding one map file of arbitrary
// bytes beside a good one. The bad map is set aside with a notice; a crash, a hang, a lost good map
// or a map list out of order is not expected.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "FuzzKit.h"
#include "foundation/ClassEx.h"
#include "platform/Notices.h"
#include "storage/MindMapStores.h"

using namespace iw;

using fuzzkit::Check;

namespace {

// A map as the first version stored it, named by its document GUID.
const std::string& GoodMap() {
  static const std::string Text = [] {
    TMindMap Map;
    Map.InitNew("Good", "", TNewMapContent::nmCentralTheme);
    Map.SetDocumentGuid("good");
    return Map.SaveToText(TMindMapFormatKind::mfkNative);
  }();
  return Text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzzkit::EnsureStyles();
  const std::string Store = fuzzfiles::Folder() + "/store";
  fuzzfiles::Clear(Store);
  SaveUtf8File(Store + "/good.iwdx", GoodMap());
  fuzzfiles::Write("store/fuzz.iwdx", Data, Size);
  {
    TMindMapStore S(Store);
    Check(S.FindMap("good") != nullptr && S.FindMap("good")->GetTitle() == "Good");
    for (size_t I = 1; I < S.Maps().size(); ++I) Check(S.Maps()[I - 1]->GetId() < S.Maps()[I]->GetId());
    for (TMindMapInfoItem* M : S.Maps()) {
      const TMindMapStoreFolder* F = M->GetParent();
      while (F && F != &S.Root()) F = F->GetParent();
      Check(F == &S.Root());
    }
  }
  TakePendingNotices();
  return 0;
}
