// What the map viewer asks of a painter (the map painter's adapter, editor/MapPainterAdapter.h, by
// default).
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/Float2D.h"

namespace iw {

class IMindMapEditor;
class TCairoContext;
class TMindMap;

// Painter flags that the viewer sets.
using TMapPaintFlags = uint32_t;
inline constexpr TMapPaintFlags mpfViewerBase = 0x1081;
inline constexpr TMapPaintFlags mpfScreen = 0x0001;
inline constexpr TMapPaintFlags mpfFast = 0x0002;
inline constexpr TMapPaintFlags mpfReadOnly = 0x0010;
inline constexpr TMapPaintFlags mpfSlides = 0x0020;
inline constexpr TMapPaintFlags mpfElementPressed = 0x0100;
inline constexpr TMapPaintFlags mpfSmallScale = 0x0200;
inline constexpr TMapPaintFlags mpfFocusDimming = 0x0400;
inline constexpr TMapPaintFlags mpfSlideFocus = 0x0800;

struct TMapPaintRequest {
  // The part of the map to paint, in map units.
  TFloatRect Clip;
  // Pixels per map unit: the context's matrix already maps map units to device pixels.
  double Scale = 1;
  TMapPaintFlags Flags = mpfViewerBase;
  // The view whose rubber band the painter draws (IMindMapEditor::PaintDragSelection); may be nil.
  IMindMapEditor* Editor = nullptr;
  // What the view draws over the relations and under the topics (leader lines, handle stems, snap
  // guides), in map units; may be empty.
  std::function<void(TCairoContext& Context)> UnderTopics;
};

class IMapPainter {
 public:
  virtual ~IMapPainter() = default;
  // Paints the laid-out map onto Context; the map's layout is up to date.
  virtual void PaintMap(const TMindMap& Map, TCairoContext& Context, const TMapPaintRequest& Request) = 0;
};

}  // namespace iw
