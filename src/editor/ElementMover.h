// The element mover: turns a press, a drag and a release on a map element into a selection change
// and, once the mouse moved far enough, into one undoable move of topics, free texts, images, a
// relation's path handle or a group border's topics, with drop-target feedback and the drop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/InfiniteScrollWindow.h"
#include "foundation/Float2D.h"
#include "foundation/Timers.h"
#include "model/document/IWMindMaps.h"

namespace iw {

class TContainedElement;
class TSnapEngine;
class TIWUndoState;
class TMindMapNode;

// The drop commands that end a drag; each commits the pending move state it is given.
class IMoveDropCommands {
 public:
  virtual ~IMoveDropCommands() = default;
  // Topics dropped on a new parent (nil: dropped on no topic).
  virtual void ReparentNodes(TMindMap& Map, TMindMapNode* NewParent, const std::vector<TMindMapNode*>& Nodes,
                             const std::shared_ptr<TIWUndoState>& State, bool KeepRelative) = 0;
  // Topics dropped on the rearrange marker.
  virtual void DropNodesAtMarker(TMindMap& Map, const std::vector<TMindMapNode*>& Nodes,
                                 const std::shared_ptr<TIWUndoState>& State, const TFloatPoint& Point) = 0;
  // Free texts and images dropped on a topic (nil: on no topic).
  virtual void ReattachElements(TMindMap& Map, TMindMapNode* Target, const std::vector<TMindMapElement*>& Elements,
                                const std::shared_ptr<TIWUndoState>& State) = 0;
};

// The drops of the map's own drag commands.
class TBasicMoveDrops : public IMoveDropCommands {
 public:
  void ReparentNodes(TMindMap& Map, TMindMapNode* NewParent, const std::vector<TMindMapNode*>& Nodes,
                     const std::shared_ptr<TIWUndoState>& State, bool KeepRelative) override;
  void DropNodesAtMarker(TMindMap& Map, const std::vector<TMindMapNode*>& Nodes,
                         const std::shared_ptr<TIWUndoState>& State, const TFloatPoint& Point) override;
  void ReattachElements(TMindMap& Map, TMindMapNode* Target, const std::vector<TMindMapElement*>& Elements,
                        const std::shared_ptr<TIWUndoState>& State) override;
};

// Whether a drag comes from the mouse or from a touch gesture.
enum class TDragInput : uint8_t { diMouse, diTouch };

class TMindMapElementMover {
 public:
  // Editor is the viewer; its map is the map moved. Drops may be nil for the basic drops.
  explicit TMindMapElementMover(IMindMapEditor& Editor, IMoveDropCommands* Drops = nullptr);

  // When a press becomes a drag: the view shows the tools of a drag.
  std::function<void()> OnDragStarted;
  ~TMindMapElementMover();
  TMindMapElementMover(const TMindMapElementMover&) = delete;
  TMindMapElementMover& operator=(const TMindMapElementMover&) = delete;

  // The squared distance in map units that starts a drag: 25 f² (5 map units at 96 dpi).
  void SetTouchFactor(double F) noexcept { FThreshold = 25 * F * F; }
  // The hold that selects a branch lasts the double-click time + 200 ms.
  void SetDoubleClickTime(int Ms);
  // The engine that snaps a dragged topic's centre; nil for none. Its guides are cleared when a
  // drag ends.
  void SetSnapEngine(TSnapEngine* Engine) noexcept { FSnapEngine = Engine; }

  void BeginDrag(TMindMapElement* Element, const TFloatPoint& Point, TDragInput Input, TShiftState Shift);
  // True whenever a press is tracked.
  bool MouseMove(const TFloatPoint& Point, TShiftState Shift);
  // False when nothing was pressed.
  bool EndDrag();
  // Forgets the press; a move in progress is cancelled and the map restored.
  void Reset();
  // The hold timer's work, also run at once for Shift, Alt-branch and touch presses.
  void SelectSubtree();

  bool Pressed() const noexcept { return FPressed; }
  bool Dragging() const noexcept { return FDragging; }
  TMindMapElement* Element() const noexcept { return FElement; }
  const TOneShotTimer& HoldTimer() const noexcept { return FHoldTimer; }

 private:
  TMindMap& Map() const;
  void StoreRootTopics();
  void MoveTopics(const TFloatPoint& P, TShiftState Shift);
  void MoveAltBranch(const TFloatPoint& P);
  void MoveContained(const TFloatPoint& P, TShiftState Shift);
  void MoveGroup(const TFloatPoint& P);

  IMindMapEditor& FEditor;
  TBasicMoveDrops FBasicDrops;
  IMoveDropCommands* FDrops;
  TSnapEngine* FSnapEngine = nullptr;
  TOneShotTimer FHoldTimer;
  std::vector<TMindMapNode*> FRootTopics;
  TMindMapElementType FKind = etNone;
  TMindMapElement* FElement = nullptr;
  TFloatPoint FStartPoint;
  double FThreshold = 25;
  bool FMultiAtPress = false;
  bool FSingleSelection = false;
  bool FPressed = false;
  bool FDragging = false;
  bool FPathMoved = false;
  bool FAltBranch = false;
  std::shared_ptr<TIWUndoState> FPendingUndo;
};

}  // namespace iw
