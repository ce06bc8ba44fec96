// The small handles around the one selected element: their places (offsets in map units from the
// element's position), which of them show, hit testing, and what a press, drag, release or long
// press on each does to the document. The view feeds the mouse in map coordinates; the painter
// draws the visible handles from the records handed out here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Float2D.h"
#include "foundation/Timers.h"
#include "platform/ShortCuts.h"

namespace iw {

class IMindMapEditor;
class TIWUndoState;
class TMindMap;
class TMindMapElement;
class TMindMapNode;
class TNewTextEdit;
class TSnapEngine;

inline constexpr int NodeCreatorToolCount = 14;

// The tool handles; the values are the handles' indexes in the records.
enum class TToolId : uint8_t {
  nctAddChild = 0,
  nctWordWrap = 1,
  nctElementTools = 2,
  nctNote = 3,
  nctPictureResize = 4,
  nctAddSibling = 5,
  nctCollapse = 6,
  nctRelationSource = 7,
  nctRelationTarget = 8,
  nctHide = 9,
  nctRotate = 10,
  nctResizeTopic = 11,
  nctLockPicture = 12,
  nctViewPicture = 13,
};
using enum TToolId;

// Every handle in index order.
const std::array<TToolId, NodeCreatorToolCount>& AllToolIds();
constexpr int ToolIndex(TToolId Id) noexcept {
  return static_cast<int>(Id);
}

// Handle sizes follow the input: touch screens get larger handles.
enum class TToolInputMode : uint8_t { timNormal, timTouch };
// Touch when the machine has an integrated multi-touch screen.
TToolInputMode SystemToolInputMode();

// The cursor a handle asks for.
enum class TToolCursor : uint8_t { tcDefault, tcShapeCreate, tcSizeWE, tcSizeNESW, tcSizeNWSE, tcMove };

// The hint and cursor of a handle.
struct TToolHint {
  TToolCursor Cursor = TToolCursor::tcDefault;
  std::string Hint;
};

struct TToolRecord {
  double X = 0;
  double Y = 0;
  bool Visible = false;
  bool Active = false;
};

// What the view offers the handles beyond the map's editor interface.
class INodeCreatorToolsEditor {
 public:
  virtual ~INodeCreatorToolsEditor() = default;
  // On another topic a cross link to it, else a child topic at P.
  virtual void DropAddChildTool(const TFloatPoint& P) = 0;
  // After every move of a dragged add-child, add-sibling or resize handle.
  virtual void DragAddChildTool(TToolId Id) = 0;
  // The long-press menu of the word-wrap, collapse, hide and rotate handles.
  virtual void ShowToolMenu(TToolId Id, const TFloatPoint& P) = 0;
  // Reconnects the relation end to the topic at P.
  virtual void DropRelationEnd(TToolId Id, const TFloatPoint& P) = 0;
  virtual void DragRelationEnd(TToolId Id) = 0;
  // What a click on the element-tools, note, view-picture and group-border handles opens.
  virtual void ShowActionBar() {}
  virtual void ShowNoteEditor() {}
  virtual void ViewLinkedImage() {}
  virtual void BeginGroupBorderMode() {}
  // Opens the text editor on the topic an add handle made; without one the topic keeps its text
  // and its step is recorded at once.
  virtual void EditNewText(TNewTextEdit Edit);
};

// The document commands a handle runs; the basic set is the map's own commands.
class INodeCreatorCommands {
 public:
  virtual ~INodeCreatorCommands() = default;
  // The new topic with its step pending, for the text editor (see TNewTextEdit).
  virtual TNewTextEdit AddChild(TMindMap& Map) = 0;
  virtual TNewTextEdit AddSibling(TMindMap& Map) = 0;
  virtual TNewTextEdit AddSiblingAt(TMindMap& Map, const TFloatPoint& P) = 0;
  virtual void ToggleCollapsed(TMindMap& Map, TMindMapNode& Node) = 0;
  virtual void TogglePositionLock(TMindMap& Map) = 0;
  virtual void HideNode(TMindMap& Map, TMindMapNode& Node) = 0;
  virtual void ShowNode(TMindMap& Map, TMindMapNode& Node) = 0;
};

class TBasicNodeCreatorCommands : public INodeCreatorCommands {
 public:
  TNewTextEdit AddChild(TMindMap& Map) override;
  TNewTextEdit AddSibling(TMindMap& Map) override;
  TNewTextEdit AddSiblingAt(TMindMap& Map, const TFloatPoint& P) override;
  void ToggleCollapsed(TMindMap& Map, TMindMapNode& Node) override;
  void TogglePositionLock(TMindMap& Map) override;
  void HideNode(TMindMap& Map, TMindMapNode& Node) override;
  void ShowNode(TMindMap& Map, TMindMapNode& Node) override;
};

// The 13 image scale steps: 300 divided by 300, 270, ... 96 dpi.
const std::array<double, 13>& ImageScaleSteps();
double SnapImageScale(double Scale);
// The snapped rotation angle: k × π/48 with k = Round(Angle / (π/48) + 0.4999).
double SnapRotationAngle(double Angle);
// The angle of V as the rotate handle measures it (0 straight down).
double ToolAngle(const TFloatPoint& V);
// The pixel size a resampled picture gets: Pixels rounded to a multiple of 16, at least 48 (also for
// anything below 33) and at most MaxSize.
int ResampledPictureSize(double Pixels, int MaxSize);
// The lines that describe a picture shown at Scale: its scale and resolution, and with its pixel size
// first; separated by CR.
std::string PictureScaleHintLines(double Scale);
std::string PictureSizeHintLines(int Width, int Height, double Scale);
// What handle 11 makes of a proposed width or height: a multiple of 10, or 0 (no own minimum) when
// that stays below 0.9 of the topic's natural size.
double SnapTopicMinimumSize(double Value, double Natural);

class TToolDrag;

// The sizes and gaps of the handles in map units, by input mode.
struct TToolSizes {
  double HalfToolSize, Gap, MarginX, MarginY, WrapX, WrapY, StepExtra, RelationInset, RelationNear, ClickRadius;
};

class TNodeCreatorTools {
 public:
  // Snap may be nil. Commands nil means the basic commands.
  TNodeCreatorTools(IMindMapEditor& Viewer, INodeCreatorToolsEditor& Tools, TSnapEngine* Snap, TToolInputMode Mode,
                    INodeCreatorCommands* Commands = nullptr);
  ~TNodeCreatorTools();
  TNodeCreatorTools(const TNodeCreatorTools&) = delete;
  TNodeCreatorTools& operator=(const TNodeCreatorTools&) = delete;

  double HalfToolSize() const noexcept { return FSizes.HalfToolSize; }
  double ToolSize() const noexcept { return FToolSize; }
  double TextTop() const noexcept { return FTextTop; }
  bool IsTouch() const noexcept { return FIsTouch; }
  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool Value);
  // The long press lasts the double-click time plus 200 ms (plus 1000 ms for the rotate handle).
  void SetDoubleClickTime(int Ms) noexcept { FDoubleClickTime = Ms; }
  // The modifier keys of the current input (Ctrl keeps the resize handle's aspect).
  void SetShiftState(TShiftState Shift) noexcept { FShift = Shift; }

  void LayoutTools();
  void UpdateVisibility();
  // The first visible handle whose square holds P; none when disabled, nothing selected or none hit.
  std::optional<TToolId> HitTest(const TFloatPoint& P) const;
  void MouseDown(TToolId Id, const TFloatPoint& P);
  // True while a handle is active.
  bool MouseMove(const TFloatPoint& P);
  // The handle that was active, none for none.
  std::optional<TToolId> MouseUp();
  void Cancel();
  void Reset();
  // Hint and cursor of the active handle, else of the handle under P; none when there is neither.
  std::optional<TToolHint> GetToolHint(const TFloatPoint& P) const;

  bool HasActiveTool() const noexcept { return FDrag != nullptr; }
  std::optional<TToolId> ActiveTool() const noexcept;
  bool IsDragging() const noexcept { return FDragging; }
  bool IsPlacingDrag() const noexcept;
  // The picture handle's drag reloads the picture from its source at ResampleSize pixels.
  bool Resampling() const noexcept;
  int ResampleSize() const noexcept;

  // For the painter: a copy of a record (Active set for the pressed handle; all zero outside the
  // handles).
  TToolRecord GetTool(TToolId Id) const;
  TFloatPoint GetToolPosition(TToolId Id) const;
  TFloatRect GetToolBounds(TToolId Id) const;
  const TOneShotTimer& HoldTimer() const noexcept { return FHoldTimer; }
  // The hold timer's work.
  void HoldTimerFired();

 private:
  // The drags work on the handles' records, the map and the editor behind them.
  friend class TToolDrag;

  TMindMap* Map() const;
  TMindMapElement* Selected() const;
  TToolRecord& Record(TToolId Id) noexcept { return FRecords[size_t(ToolIndex(Id))]; }
  void LayoutTopic(TMindMapNode& N);
  void LayoutPicture(const TFloatRect& Bounds, const TFloatPoint& Centre);
  void LayoutRelation(TMindMapElement& E);
  void StartHold(int Extra);
  void BeginMove();
  void EndMove();
  void BeginStep(const std::string& Caption);
  void CommitPending();
  void CancelPending();
  void DiscardPending();

  IMindMapEditor& FViewer;
  INodeCreatorToolsEditor& FTools;
  TSnapEngine* FSnap;
  std::unique_ptr<INodeCreatorCommands> FBasicCommands;
  INodeCreatorCommands* FCommands;
  TOneShotTimer FHoldTimer;
  std::array<TToolRecord, NodeCreatorToolCount> FRecords{};
  // The press on a handle, from press to release; nil while no handle is active.
  std::unique_ptr<TToolDrag> FDrag;
  // The undo step of the running gesture.
  std::shared_ptr<TIWUndoState> FPendingUndo;
  TFloatPoint FGrabOffset;
  TFloatPoint FPressPoint;
  TFloatPoint FLastPoint;
  TShiftState FShift;
  int FDoubleClickTime = 400;
  double FRotateRadius = 0;
  const TToolSizes FSizes;
  const double FToolSize;
  double FTextTop = 0;
  const bool FIsTouch;
  bool FDragging = false;
  bool FMoveStarted = false;
  bool FReadOnly = false;
  bool FEnabled = true;
};

}  // namespace iw
