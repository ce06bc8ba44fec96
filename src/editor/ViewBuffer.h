// The map view's back buffer: what a refresh paints (the map through the painter, the overlays,
// the pictures of a locked document and of a storage that is not ready), and during a drag only
// what the drag's steps changed since the last refresh.
#pragma once

#include <memory>
#include <optional>

#include "editor/MapPainters.h"
#include "foundation/Float2D.h"
#include "platform/ShortCuts.h"

namespace iw {

class IMindMapEditor;
class TAutoFocuser;
class TCairoContext;
class TInfiniteScrollWindow;
class TMapPicture;
class TMindMap;
class TMindMapElementMover;
class TNodeCreatorTools;
class TSnapEngine;
class TViewScrolling;
class TViewTransform;
struct TViewModes;

// What a paint asks of the view beyond its pieces: the editing layer's answers.
class IViewBufferHost {
 public:
  // A locked document shows its picture behind the map.
  virtual bool IsWriteLocked() = 0;
  // The tool handles drawn under the topics while they show; nil in a plain viewer.
  virtual TNodeCreatorTools* GetNodeCreatorTools() = 0;
  // Drawn over the map after the painter, in map units.
  virtual void PaintOverlays(TCairoContext& C) = 0;

 protected:
  ~IViewBufferHost() = default;
};

// The view's pieces a paint reads.
struct TViewBufferParts {
  TMindMap& Map;
  const TViewModes& Modes;
  TViewScrolling& Scrolling;
  const TViewTransform& Transform;
  // The mover of the running drag; the view replaces it when its drop commands change.
  const std::unique_ptr<TMindMapElementMover>& Mover;
  TSnapEngine& Snap;
  TAutoFocuser& AutoFocuser;
  // The view whose rubber band the painter draws.
  IMindMapEditor& View;
  IViewBufferHost& Host;
};

class TViewBuffer {
 public:
  explicit TViewBuffer(const TViewBufferParts& Parts);
  TViewBuffer(const TViewBuffer&) = delete;
  TViewBuffer& operator=(const TViewBuffer&) = delete;

  // The painter; a plain one until another is set. Never nil.
  void SetPainter(std::shared_ptr<IMapPainter> Painter);
  IMapPainter& Painter() const noexcept { return *FPainter; }

  // The view's repaint request: the whole buffer is due, unless the damage of a drag step is being
  // collected, which only notes it.
  void Invalidate();
  // Fills the client area of Buffer, or only the part that is due.
  void Refresh(TCairoContext& Buffer);
  TMapPaintFlags PaintFlags();
  bool RepaintsPart() const noexcept;
  // The mover's move; a step of a running drag repaints only what it changed.
  bool MoverMouseMove(const TFloatPoint& P, TShiftState Shift);

 private:
  // While one lives, repaint requests are only noted: a drag step's own damage replaces them, and
  // a refresh paints what its layout update changed anyway.
  class TNoteRepaints;
  void PaintMapArea(TCairoContext& C, const TFloatRect& Area);
  // What a step of the running drag may change on screen, in map units; none when it cannot be
  // told and all is to be repainted.
  std::optional<TFloatRect> DragDamage() const;
  void DrawNoMapMessage(TCairoContext& C);
  void DrawLockedPicture(TCairoContext& C);
  void DrawStorageOverlay(TCairoContext& C);
  TMindMapElementMover& Mover() const noexcept { return *FParts.Mover; }
  TInfiniteScrollWindow& Window() const noexcept;

  TViewBufferParts FParts;
  std::shared_ptr<IMapPainter> FPainter;
  // The program's pictures of a locked document and of a storage that is not ready, loaded on
  // first use.
  std::shared_ptr<const TMapPicture> FLockedPicture;
  std::shared_ptr<const TMapPicture> FStorageOverlayPicture;
  bool FCollectingDamage = false;
  bool FDamageSeen = false;
  // What the screen shows of the running drag, while only drag steps changed the map since the
  // last refresh (map units).
  std::optional<TFloatRect> FDragShown;
};

}  // namespace iw
