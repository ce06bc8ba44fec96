// Rewrites the links of a map that are stored relative to its folder provider's root (links to
// maps and documents, voice memos, picture links) into links relative to the map's own folder.
#pragma once

#include <string>

namespace iw {

class TMindMap;
class TMindMapProvider;

class TCloudLinkConverter {
 public:
  // The number of links rewritten. Links that already start with "." stay, so a second run
  // changes nothing.
  static int Convert(TMindMap& Map, const std::string& MapFile, const TMindMapProvider* Provider);

 private:
  TCloudLinkConverter(const std::string& MapFile, const TMindMapProvider* Provider)
      : FMapFile(MapFile), FProvider(Provider) {}
  // The relative form of Path, or empty when it stays as it is.
  std::string Relative(const std::string& Path) const;

  const std::string& FMapFile;
  const TMindMapProvider* FProvider;
};

}  // namespace iw
