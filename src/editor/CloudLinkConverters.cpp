#include "editor/CloudLinkConverters.h"

#include <algorithm>

#include "foundation/ProtocolUtils.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/SysUtils.h"
#include "storage/ExternalStorages.h"

namespace iw {

std::string TCloudLinkConverter::Relative(const std::string& Path) const {
  if (Trim(Path).empty() || Path.front() == '.') return {};
  const std::string Absolute = ResolveDocumentPath(Path, FMapFile, FProvider);
  std::string R = MakeRelativeDocumentPath(Absolute, FMapFile, FProvider);
  std::replace(R.begin(), R.end(), '\\', '/');
  return !R.empty() && R.front() == '.' ? R : std::string();
}

int TCloudLinkConverter::Convert(TMindMap& Map, const std::string& MapFile, const TMindMapProvider* Provider) {
  const TCloudLinkConverter C(MapFile, Provider);
  int Count = 0;
  auto CloudRest = [](const std::string& Link, std::string& Rest) {
    std::string Scheme;
    return SplitUrl(Link, Scheme, Rest) && SameTextAscii(Scheme, "cloud");
  };
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode* N = Map.GetNode(I);
    if (TDiagramLink* L = N->GetLink()) {
      const TDiagramLinkKind Kind = L->GetKind();
      if (Kind == TDiagramLinkKind::dlkCloudMapRef || Kind == TDiagramLinkKind::dlkCloudDocRef) {
        if (const std::string R = C.Relative(L->GetTarget()); !R.empty()) {
          const std::string Native = L->GetNativePath(), Element = L->GetElement();
          if (Kind == TDiagramLinkKind::dlkCloudMapRef)
            L->SetCloudMapRef(R, Native, Element);
          else
            L->SetCloudDocRef(R, Native);
          ++Count;
        }
      }
    }
    std::string Rest;
    if (CloudRest(N->GetVoiceMemo(), Rest))
      if (const std::string R = C.Relative(Rest); !R.empty()) {
        N->SetVoiceMemo(MakeCloudUrl(R));
        ++Count;
      }
    for (int J = 0; J < N->GetElementCount(); ++J) {
      auto* Image = dynamic_cast<TMindMapImage*>(N->GetElement(J));
      if (!Image || !CloudRest(Image->GetLink(), Rest)) continue;
      if (const std::string R = C.Relative(Rest); !R.empty()) {
        Image->SetLink(MakeCloudUrl(R));
        ++Count;
      }
    }
  }
  return Count;
}

}  // namespace iw
