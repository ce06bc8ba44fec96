/*
 * Hands the paths that RewriteDocumentLinks finds in a map to a converter, which resolves each
 * against the map file and provider and then expresses it relative to the map's folder. An empty
 * answer means the link stays as it is.
 */
#include "editor/CloudLinkConverters.h"

#include <algorithm>

#include "foundation/ProtocolUtils.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/SysUtils.h"
#include "storage/ExternalStorages.h"
#include "storage/MindMapCopiers.h"

namespace iw {

std::string TCloudLinkConverter::Relative(const std::string& Path) const {
  // The blank test must come first, because front() needs a non-empty string.
  if (Trim(Path).empty() || Path.front() == '.') return {};
  const std::string Absolute = ResolveDocumentPath(Path, FMapFile, FProvider);
  std::string R = MakeRelativeDocumentPath(Absolute, FMapFile, FProvider);
  std::replace(R.begin(), R.end(), '\\', '/');
  // Only a result with a leading dot is accepted, matching the test that skips such links on a
  // second run.
  return !R.empty() && R.front() == '.' ? R : std::string();
}

int TCloudLinkConverter::Convert(TMindMap& Map, const std::string& MapFile, const TMindMapProvider* Provider) {
  const TCloudLinkConverter C(MapFile, Provider);
  return RewriteDocumentLinks(Map, [&](const std::string& Path) { return C.Relative(Path); });
}

}  // namespace iw
