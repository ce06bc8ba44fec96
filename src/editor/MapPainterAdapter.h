// The viewer's painter: the map painter drawing onto the view's context.
#pragma once

#include "editor/MapPainters.h"

namespace iw {

class TMindMapPainterAdapter : public IMapPainter {
 public:
  void PaintMap(const TMindMap& Map, TCairoContext& Context, const TMapPaintRequest& Request) override;
};

}  // namespace iw
