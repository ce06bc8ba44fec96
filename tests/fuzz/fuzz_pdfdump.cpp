// Fuzz target: the PDF toolkit's bookmark dump, parsed and made into a map. Any text is a dump; a
// crash, a hang, a topic tree that is not a forest or nests deeper than the import allows, or a
// bookmark without its page link is not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzKit.h"
#include "exchange/PdfConverters.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"

using namespace iw;

using fuzzkit::Check;

namespace {

TMindMap& Read(const std::vector<TPdfBookmark>& Bookmarks, TMindMap& Map) {
  TPdfConverter Converter(Map, "/fuzz/f.pdf", "", Bookmarks);
  Converter.Read();
  return Map;
}

}  // namespace

// The style sheet and the fonts a layout needs are set up before the first input, so that their
// one-time cost does not count against its time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::EnsureStyles();
  TMindMap Map(nullptr);
  Read({{1, 1, "Warm"}}, Map);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::vector<TPdfBookmark> Bookmarks =
      TPdfParser::ParseDump(std::string_view(reinterpret_cast<const char*>(Data), Size));
  // A title line and its further lines never make more bookmarks than "BookmarkBegin" lines.
  Check(Bookmarks.size() <= Size / 13 + 1);
  TMindMap Map(nullptr);
  Read(Bookmarks, Map);
  fuzzkit::CheckForest(Map);
  int Linked = 0;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* Topic = Map.GetNode(I);
    Check(Topic->GetLevel() <= MaxBookmarkDepth);
    if (const TDiagramLink* Link = Topic->GetLink(); Link && Link->GetTarget().find("#page=") != std::string::npos)
      ++Linked;
  }
  Check(Linked == static_cast<int>(Bookmarks.size()));
  return 0;
}
