// Connector paths for the painter, which reads the map without changing it.
#include "render/RelationPathTracer.h"

#include "model/basics/RelationPaths.h"

namespace iw {

bool TraceRelationPath(TCairoContext& Context, const TRelationPath& Path) {
  TRelationPath Traced = Path;
  TraceRelationPath(Traced, Context);
  return Traced.Closed;
}

}  // namespace iw
