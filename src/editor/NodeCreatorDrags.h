// One press on a tool handle, from press to release: one small drag object per kind of handle (the
// placing handles, word wrap, picture scaling, rotation, topic resizing, the relation ends, and the
// handles that are only clicked), made on press and dropped on release.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "editor/NodeCreatorTools.h"
#include "foundation/Float2D.h"

namespace iw {

class INodeCreatorCommands;
class INodeCreatorToolsEditor;
class TMindMap;
class TMindMapElement;
class TMindMapNode;

// What a release goes on; the gesture has settled by then.
struct TToolRelease {
  TMindMap& Map;
  TMindMapElement& Element;
  TMindMapNode* Topic;  // the element when it is a topic
  bool Dragged;
  bool Click;           // released close to where it was pressed
  TFloatPoint ToolPos;  // where the handle stood at release
};

class TToolDrag {
 public:
  TToolDrag(TNodeCreatorTools& Tools, TToolId Id) noexcept : FTools(Tools), FId(Id) {}
  virtual ~TToolDrag() = default;
  TToolDrag(const TToolDrag&) = delete;
  TToolDrag& operator=(const TToolDrag&) = delete;

  TToolId Id() const noexcept { return FId; }
  // The press, on the selected element.
  virtual void Press(TMindMapElement&) {}
  // False for a handle that is only clicked: moving the pointer never drags it.
  virtual bool Drags(const TMindMapElement&) const { return true; }
  // The squared distance the pointer travels before the drag starts.
  virtual double Threshold() const { return 25; }
  // Once, when the drag starts.
  virtual void Start(TMindMapElement&) {}
  // Every move of a started drag: P is the pointer, Dragged where the handle goes.
  virtual void Move(TMindMapElement&, const TFloatPoint& /*P*/, const TFloatPoint& /*Dragged*/) {}
  // A finished drag, before its step is kept.
  virtual void Finish(TMindMapElement&) {}
  // What the release does.
  virtual void Release(const TToolRelease& R);
  // A cancelled drag drops its temporary state; the tools restore the map.
  virtual void Cancel(TMindMapElement*) {}
  // Whether a long press opens the handle's menu (while the handle has not been dragged).
  virtual bool HasHoldMenu() const { return false; }
  // Whether the drag places a new topic or a relation's end.
  virtual bool Places() const { return false; }
  virtual bool Resampling() const { return false; }
  virtual int ResampleSize() const { return 0; }
  // The hint while the drag runs; none keeps the handle's own.
  virtual std::optional<std::string> DragHint() const { return std::nullopt; }

 protected:
  // What the drags share of the tools.
  TMindMap& Map() const { return *FTools.Map(); }
  TToolRecord& Record(TToolId Id) const noexcept { return FTools.Record(Id); }
  // The dragged handle follows Q.
  void Follow(const TMindMapElement& E, const TFloatPoint& Q) const;
  const TToolSizes& Sizes() const noexcept { return FTools.FSizes; }
  double RotateRadius() const noexcept { return FTools.FRotateRadius; }
  void SetTextTop(double Top) const noexcept { FTools.FTextTop = Top; }
  TFloatPoint PressPoint() const noexcept { return FTools.FPressPoint; }
  TShiftState Shift() const noexcept { return FTools.FShift; }
  TSnapEngine* Snap() const noexcept { return FTools.FSnap; }
  IMindMapEditor& Viewer() const noexcept { return FTools.FViewer; }
  INodeCreatorToolsEditor& Editor() const noexcept { return FTools.FTools; }
  INodeCreatorCommands& Commands() const noexcept { return *FTools.FCommands; }
  void BeginStep(const std::string& Caption) const { FTools.BeginStep(Caption); }
  void BeginMove() const { FTools.BeginMove(); }
  void StartHold(int Extra) const { FTools.StartHold(Extra); }
  void StopHold() const { FTools.FHoldTimer.SetEnabled(false); }

 private:
  TNodeCreatorTools& FTools;
  TToolId FId;
};

// The drag of handle Id.
std::unique_ptr<TToolDrag> MakeToolDrag(TNodeCreatorTools& Tools, TToolId Id);

}  // namespace iw
