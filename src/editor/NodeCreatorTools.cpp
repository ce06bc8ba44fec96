// The tool handles: their places, visibility, hit testing, the press-to-release gesture and the hints.
#include "editor/NodeCreatorTools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/EditorOptions.h"
#include "editor/NodeCreatorDrags.h"
#include "editor/SnapEngines.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "foundation/TouchCaps.h"
#include "model/basics/RelationPaths.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsWrap.h"
#include "model/document/NodeDecorations.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/MapPictures.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

using std::numbers::pi;

// Entries follow the field order of TToolSizes and the constructor picks one set for the object's
// lifetime. ClickRadius and RelationNear are compared with squared distances, so those two hold
// squares and must be changed as such.
constexpr TToolSizes NormalSizes{7, 7, 4, 7, -4, 12, 4, 4, 100, 16};
constexpr TToolSizes TouchSizes{18, 12, 8, 14, -5, 20, -4, 5, 259.2, 100};

double Sqr(double V) {
  return V * V;
}
// Left squared to spare the root, so limits compared with it are squares too: a drag Threshold of
// 25 means 5 units.
double DistSq(const TFloatPoint& A, const TFloatPoint& B) {
  return Sqr(A.X - B.X) + Sqr(A.Y - B.Y);
}

// False for null, so a caller that has seen true may dereference the topic; UpdateVisibility
// relies on this.
bool IsTopicShown(const TMindMapNode* N) {
  return N && N->IsVisible() && !N->IsHidden();
}

// The element type is checked before the static_cast; null stands for both no element and an
// element that is not a topic.
TMindMapNode* AsTopic(TMindMapElement* E) {
  return E && E->GetElementType() == etNode ? static_cast<TMindMapNode*>(E) : nullptr;
}

bool HasLoadedSurface(const TEmbeddedImage* I) {
  return I && I->GetSurface() != nullptr;
}

// Where the segment from Inside (a point inside R) towards Outside crosses R's edge; Outside when
// it does not leave R.
TFloatPoint LeaveRect(const TFloatRect& R, const TFloatPoint& Inside, const TFloatPoint& Outside) {
  // T is the part of the segment that stays inside R, the smallest over the edges it heads for.
  // With R from 0 to 100 across, Inside at X 50 and Outside at X 250 on the same height, T is 50 /
  // 200 = 0.25 and the result is X 100. The sign tests also keep a zero DX or DY out of the
  // divisions.
  const double DX = Outside.X - Inside.X, DY = Outside.Y - Inside.Y;
  double T = 1;
  if (DX > 0) T = std::min(T, (R.Right() - Inside.X) / DX);
  if (DX < 0) T = std::min(T, (R.Left - Inside.X) / DX);
  if (DY > 0) T = std::min(T, (R.Bottom() - Inside.Y) / DY);
  if (DY < 0) T = std::min(T, (R.Top - Inside.Y) / DY);
  // Should Inside lie outside R, a quotient can be negative; the clamp keeps the result on the
  // segment.
  T = std::clamp(T, 0.0, 1.0);
  return {Inside.X + DX * T, Inside.Y + DY * T};
}

// A topic's Position is its centre, so half the size is taken off to reach the left top corner.
TFloatRect NodeRect(const TMindMapNode& N) {
  const TFloatPoint P = N.Position(), S = N.GetSize();
  return {P.X - S.X / 2, P.Y - S.Y / 2, S.X, S.Y};
}

}  // namespace

void INodeCreatorToolsEditor::EditNewText(TNewTextEdit /*Edit*/) {
  // The handle commits the step as it goes.
}

// ---- Basic commands: the map's own structure commands

TNewTextEdit TBasicNodeCreatorCommands::AddChild(TMindMap& Map) {
  return Map.StructureCommands().AddChild();
}
TNewTextEdit TBasicNodeCreatorCommands::AddSibling(TMindMap& Map) {
  return Map.StructureCommands().AddSibling();
}
TNewTextEdit TBasicNodeCreatorCommands::AddSiblingAt(TMindMap& Map, const TFloatPoint& P) {
  return Map.StructureCommands().AddSiblingAt(P);
}
void TBasicNodeCreatorCommands::ToggleCollapsed(TMindMap& Map, TMindMapNode& Node) {
  // The map's ToggleCollapsed takes no topic and works on the selection, so Node is selected first
  // and this code leaves it selected.
  Map.Selection().SelectElement(&Node);
  Map.StructureCommands().ToggleCollapsed();
}
void TBasicNodeCreatorCommands::TogglePositionLock(TMindMap& Map) {
  Map.ContentCommands().TogglePositionLock();
}
void TBasicNodeCreatorCommands::HideNode(TMindMap& Map, TMindMapNode& Node) {
  Map.StructureCommands().HideNode(&Node);
}
void TBasicNodeCreatorCommands::ShowNode(TMindMap& Map, TMindMapNode& Node) {
  Map.StructureCommands().ShowNode(&Node);
}

// ---- Helpers

const std::array<double, 13>& ImageScaleSteps() {
  // Built once, on the first call. Scale 1 stands for 300 dpi, so the table rises from 300 / 300 =
  // 1 to 300 / 96 = 3.125; SnapImageScale needs this rising order.
  static const std::array<double, 13> Steps = [] {
    constexpr double Dpi[13] = {300, 270, 240, 210, 180, 160, 145, 130, 120, 112, 106, 100, 96};
    std::array<double, 13> S{};
    for (size_t I = 0; I < S.size(); ++I) S[I] = 300 / Dpi[I];
    return S;
  }();
  return Steps;
}

// Picks the nearest step by comparing with the midpoints between neighbours. The first two steps
// are 1 and 1.111, with the midpoint near 1.056: 1.05 gives 1 and 1.06 gives 1.111. Anything below
// 1 becomes 1, anything past the last midpoint 3.125.
double SnapImageScale(double Scale) {
  const auto& S = ImageScaleSteps();
  for (size_t I = 0; I + 1 < S.size(); ++I)
    if (Scale < (S[I] + S[I + 1]) / 2) return S[I];
  return S.back();
}

// The angle runs from the positive Y axis towards positive X: (0, 1) gives 0, (1, 0) gives pi / 2
// and (0, -1) gives pi. Results lie from -pi / 2 up to 3 pi / 2, so they jump by a full turn
// across the negative X axis. The zero vector gives pi / 2.
double ToolAngle(const TFloatPoint& V) {
  if (V.Y == 0) return V.X < 0 ? -pi / 2 : pi / 2;
  double A = std::atan(V.X / V.Y);
  if (V.Y < 0) A += pi;
  return A;
}

double SnapRotationAngle(double Angle) {
  const double Step = pi / 48;
  return Round(Angle / Step + 0.4999) * Step;
}

TToolInputMode SystemToolInputMode() {
  return HasFullTouchSupport() ? TToolInputMode::timTouch : TToolInputMode::timNormal;
}

// Rounds to a multiple of 16 and no less than 48: 100 pixels is 6.25 units, so 96. MaxSize is
// applied last, so it wins over the lower limit and the result need not be a multiple of 16.
int ResampledPictureSize(double Pixels, int MaxSize) {
  int Size = Pixels < 33 ? 48 : Round(Pixels / 16) * 16;
  if (Size < 48) Size = 48;
  return std::min(Size, MaxSize);
}

std::string PictureScaleHintLines(double Scale) {
  // The %@ placeholder is filled by a plain search and replace; a translation without it is shown
  // unchanged.
  std::string ScaleLine = Translate("print_dialog_scale_format", "Scale: %@");
  if (const size_t At = ScaleLine.find("%@"); At != std::string::npos)
    ScaleLine.replace(At, 2, FloatToStrFixed(Scale, 2));
  // Resolution is 300 dpi divided by the scale, so scale 2 reads 150 dpi. The floor of 0.01 keeps
  // a zero scale from dividing by zero.
  return ScaleLine + "\r" +
         Format(Translate("image_resolution_dpi", "Resolution %d dpi"), Round(300 / std::max(Scale, 0.01)));
}

std::string PictureSizeHintLines(int Width, int Height, double Scale) {
  return Format(Translate("image_size_width_x_height_fmt", "Image size: %.0f x %.0f"), double(Width), double(Height)) +
         "\r" + PictureScaleHintLines(Scale);
}

// Rounds the magnitude to tens, so the sign of Value is ignored, and gives 0 once that falls under
// nine tenths of Natural. With Natural 100, a Value of 96 gives 100, while 84 rounds to 80 and
// gives 0.
double SnapTopicMinimumSize(double Value, double Natural) {
  const double Snapped = Round(std::fabs(Value) / 10) * 10.0;
  return Snapped < 0.9 * Natural ? 0 : Snapped;
}

// ---- The handles

const std::array<TToolId, NodeCreatorToolCount>& AllToolIds() {
  // Casting the indices 0 to NodeCreatorToolCount - 1 requires TToolId values without gaps,
  // starting at 0. The resulting order is also the order in which HitTest tries the handles.
  static const std::array<TToolId, NodeCreatorToolCount> Ids = [] {
    std::array<TToolId, NodeCreatorToolCount> A{};
    for (int I = 0; I < NodeCreatorToolCount; ++I) A[size_t(I)] = static_cast<TToolId>(I);
    return A;
  }();
  return Ids;
}

// Viewer, Tools and a passed Snap or Commands are used long after construction and are not owned
// here, so they must outlive this object. Snap may be null; its uses here test for that.
TNodeCreatorTools::TNodeCreatorTools(IMindMapEditor& Viewer, INodeCreatorToolsEditor& Tools, TSnapEngine* Snap,
                                     TToolInputMode Mode, INodeCreatorCommands* Commands)
    : FViewer(Viewer),
      FTools(Tools),
      FSnap(Snap),
      FSizes(Mode == TToolInputMode::timTouch ? TouchSizes : NormalSizes),
      FToolSize(2 * FSizes.HalfToolSize),
      FIsTouch(Mode == TToolInputMode::timTouch) {
  // Without commands from the caller, the basic ones are created and owned here, so FCommands is
  // set in either case.
  if (!Commands) {
    FBasicCommands = std::make_unique<TBasicNodeCreatorCommands>();
    Commands = FBasicCommands.get();
  }
  FCommands = Commands;
  for (TToolRecord& R : FRecords) R = {0, 0, true, false};
  // The callback captures this, which is why the destructor switches the timer off first.
  FHoldTimer.OnTimer = [this](TTimerPoolComponent&) { HoldTimerFired(); };
}

TNodeCreatorTools::~TNodeCreatorTools() {
  FHoldTimer.SetEnabled(false);
  // BeginElementMove must be paired with EndElementMove, so a move still open when the tools go
  // away is closed on the map.
  if (FMoveStarted)
    if (TMindMap* M = Map()) M->EndElementMove();
}

TMindMap* TNodeCreatorTools::Map() const {
  return FViewer.GetMindMap();
}

TMindMapElement* TNodeCreatorTools::Selected() const {
  TMindMap* M = Map();
  return M ? M->Selection().GetSelectedElement() : nullptr;
}

// The flag gates HitTest and MouseDown. MouseMove and MouseUp do not look at it, so a gesture
// already running goes on to its release.
void TNodeCreatorTools::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  FViewer.Invalidate();
}

// True only once the pointer has passed the threshold; a press alone does not count as placing.
bool TNodeCreatorTools::IsPlacingDrag() const noexcept {
  return FDragging && FDrag && FDrag->Places();
}

// A handle is active from its press on, before any drag has started.
std::optional<TToolId> TNodeCreatorTools::ActiveTool() const noexcept {
  return FDrag ? std::optional(FDrag->Id()) : std::nullopt;
}

bool TNodeCreatorTools::Resampling() const noexcept {
  return FDrag && FDrag->Resampling();
}

int TNodeCreatorTools::ResampleSize() const noexcept {
  return FDrag ? FDrag->ResampleSize() : 0;
}

// Returns a copy with Active worked out from the current press, so the stored flag need not be
// kept up to date. An id out of range gives a default record.
TToolRecord TNodeCreatorTools::GetTool(TToolId Id) const {
  if (ToolIndex(Id) >= NodeCreatorToolCount) return {};
  TToolRecord R = FRecords[size_t(ToolIndex(Id))];
  R.Active = ActiveTool() == Id;
  return R;
}

// Records hold offsets from the selected element's position, so handles travel with an element
// that moves without a new layout. With nothing selected the result is (0, 0), which callers
// cannot tell from a real place.
TFloatPoint TNodeCreatorTools::GetToolPosition(TToolId Id) const {
  TMindMapElement* E = Selected();
  if (!E || ToolIndex(Id) >= NodeCreatorToolCount) return {0, 0};
  const TFloatPoint P = E->Position();
  return {P.X + FRecords[size_t(ToolIndex(Id))].X, P.Y + FRecords[size_t(ToolIndex(Id))].Y};
}

TFloatRect TNodeCreatorTools::GetToolBounds(TToolId Id) const {
  const TFloatPoint P = GetToolPosition(Id);
  return {P.X - FSizes.HalfToolSize, P.Y - FSizes.HalfToolSize, FToolSize, FToolSize};
}

// ---- Layout

void TNodeCreatorTools::LayoutTools() {
  // With no selection the old offsets stay in the records; UpdateVisibility then hides the
  // handles.
  if (TMindMapElement* E = Selected()) {
    switch (E->GetElementType()) {
      case etNode:
        LayoutTopic(*static_cast<TMindMapNode*>(E));
        break;
      case etImage:
        LayoutPicture(E->Bounds(), E->Position());
        break;
      case etText: {
        // Text takes the picture layout first, then adds the wrap handle at the lower right of the
        // text itself, whose rectangle may differ from the element's bounds.
        auto* T = static_cast<TMindMapText*>(E);
        LayoutPicture(E->Bounds(), E->Position());
        const TFloatRect R = T->GetTextRect();
        const TFloatPoint P = E->Position();
        Record(nctWordWrap).X = R.Right() + FSizes.WrapX - P.X;
        Record(nctWordWrap).Y = R.Bottom() + FSizes.WrapY - P.Y;
        FTextTop = R.Top;
        break;
      }
      case etNodeGroup: {
        const TFloatRect B = E->Bounds();
        const TFloatPoint P = E->Position();
        // Measured from the centre of the bounds, the handle stands Gap in from the left edge, but
        // in a narrow group it still keeps HalfToolSize - 2 to the left of the centre. The
        // bracketed terms turn this into an offset from the element's position.
        Record(nctAddChild) = {
            std::min(FSizes.Gap - B.Width / 2, 2 - FSizes.HalfToolSize) + (B.Left + B.Width / 2 - P.X),
            -B.Height / 2 - FSizes.MarginY + (B.Top + B.Height / 2 - P.Y), true, false};
        break;
      }
      case etCrossLink:
      case etParentRelation:
        LayoutRelation(*E);
        break;
      case etNone:
        break;
    }
  }
  // A layout arriving during a press ends that press through Reset, which refreshes visibility
  // itself. MouseUp and Cancel have let go of FDrag before they call here.
  if (!FDrag)
    UpdateVisibility();
  else
    Reset();
}

void TNodeCreatorTools::LayoutTopic(TMindMapNode& N) {
  const double W = N.GetSize().X, H = N.GetSize().Y;
  const bool HideTool = EditorOptions().TopicsHaveHideTool(), ResizeTool = EditorOptions().TopicsHaveResizeTool();
  // D is the side the add child handle goes to: 1 for right, -1 for left. With the hide tool it is
  // flipped here and the handles trade places further down.
  double D = N.GetDirection() >= 0 ? 1 : -1;
  if (HideTool) D = -D;
  Record(nctAddChild).X = (W / 2 + FSizes.Gap) * D, Record(nctAddChild).Y = 0;
  Record(nctCollapse).X = -(W / 2 + FSizes.Gap) * D, Record(nctCollapse).Y = 0;
  // X of the element tools handle, mirrored for the note: a little in from the left edge, but kept
  // away from the centre in narrow topics. With the mouse, a width of 100 gives 14 - 50 = -36,
  // while a width of 40 gives -6 and is held at -9.
  const double U = FIsTouch ? std::min(12 - W / 2, -18.0) : std::min(14 - W / 2, -9.0);
  double T = H / 2;
  // On touch, a small topic would crowd the handles above and below it, so its half height counts
  // as at least 18.
  if (FIsTouch && std::fabs(U) < 36 && T < 18) T = 18;
  Record(nctElementTools).X = U, Record(nctElementTools).Y = -(FSizes.Gap + T);
  Record(nctNote).X = -U, Record(nctNote).Y = -(FSizes.Gap + T);
  const TFloatPoint C = N.Position();
  if (!FIsTouch && !N.HasEmbeddedImage()) {
    // Moves the handle right, towards the start of the text, but no nearer the centre than 5. If
    // the text starts 30 left of the centre, Limit is -23 and a handle at -36 moves to -23. The
    // sibling handle copies this X below, so it must be set afterwards.
    const double Limit = std::min(TNodeDecorations(N).GetTextRect().Left - C.X + 7, -5.0);
    Record(nctElementTools).X = std::max(Record(nctElementTools).X, Limit);
  }
  Record(nctAddSibling).X = Record(nctElementTools).X, Record(nctAddSibling).Y = FSizes.Gap + T;
  FRotateRadius = FSizes.Gap + T;
  if (!FIsTouch) {
    // The rotate handle starts in the row of the sibling handle. When the side handles are close
    // to the centre it is pushed down by about one handle so that they do not overlap.
    if (Record(nctNote).X < 1.2 * FToolSize || std::fabs(Record(nctElementTools).X) < 1.2 * FToolSize)
      FRotateRadius += FToolSize + 2;
    FRotateRadius = std::max(FRotateRadius, 30.0);
  } else {
    if (Record(nctNote).X < 1.1 * FToolSize) FRotateRadius += 0.8 * FToolSize;
    FRotateRadius = std::max(FRotateRadius, 40.0);
  }
  // Rotation uses the same FRotateRadius during its drag, so the handle's offset and the radius
  // must stay equal.
  Record(nctRotate).X = 0, Record(nctRotate).Y = FRotateRadius;
  if (HideTool) {
    // For a topic facing right D is now -1: hide takes the left place just computed for add child,
    // and add child takes the collapse handle's place on the right.
    Record(nctHide).X = Record(nctAddChild).X, Record(nctHide).Y = Record(nctAddChild).Y;
    Record(nctAddChild).X = Record(nctCollapse).X, Record(nctAddChild).Y = Record(nctCollapse).Y;
    // An open topic with children shows its collapse handle there, so add child steps one handle
    // further out. D is flipped, so subtracting moves it away from the topic.
    if (!N.IsCollapsed() && N.GetChildCount() > 0) Record(nctAddChild).X -= D * (FToolSize + FSizes.StepExtra);
  } else if (ResizeTool) {
    // The resize handle takes the place next to the topic and add child moves one step outwards.
    Record(nctResizeTopic).X = Record(nctAddChild).X, Record(nctResizeTopic).Y = Record(nctAddChild).Y;
    Record(nctAddChild).X += D * (FToolSize + FSizes.StepExtra);
  }
  if (N.HasEmbeddedImage()) {
    const TFloatRect I = TNodeDecorations(N).GetEmbeddedImageRect();
    Record(nctPictureResize).X = I.Right() - FSizes.MarginX - C.X,
    Record(nctPictureResize).Y = I.Top + FSizes.MarginY - C.Y;
    Record(nctViewPicture).X = Record(nctPictureResize).X, Record(nctViewPicture).Y = I.Bottom() - FSizes.MarginY - C.Y;
  }
  const TFloatRect TR = TNodeDecorations(N).GetTextRect();
  Record(nctWordWrap).X = TR.Right() + FSizes.WrapX - C.X, Record(nctWordWrap).Y = TR.Bottom() + FSizes.WrapY + 4 - C.Y;
  // Kept for the word wrap drag, which can update it through SetTextTop.
  FTextTop = TR.Top;
}

void TNodeCreatorTools::LayoutPicture(const TFloatRect& B, const TFloatPoint& Centre) {
  // Offsets from the element's position, the bounds' centre being where the picture is drawn.
  const double CX = B.Left + B.Width / 2 - Centre.X, CY = B.Top + B.Height / 2 - Centre.Y;
  const double W = B.Width, H = B.Height;
  // Same rule as for a group: Gap in from the left edge, yet left of the centre for a narrow
  // picture.
  Record(nctElementTools).X = std::min(FSizes.Gap - W / 2, 2 - FSizes.HalfToolSize) + CX,
  Record(nctElementTools).Y = -H / 2 - FSizes.MarginY + CY;
  Record(nctPictureResize).X = W / 2 + FSizes.MarginX + CX, Record(nctPictureResize).Y = -H / 2 - FSizes.MarginY + CY;
  // A distance of 1.2 handle widths leaves a gap between the lock and the element tools handles.
  Record(nctLockPicture).X = Record(nctElementTools).X + 1.2 * FToolSize,
  Record(nctLockPicture).Y = Record(nctElementTools).Y;
  Record(nctViewPicture).X = Record(nctPictureResize).X, Record(nctViewPicture).Y = H / 2 - FSizes.MarginY + CY;
}

void TNodeCreatorTools::LayoutRelation(TMindMapElement& E) {
  // The cast holds because LayoutTools comes here only for cross links and parent relations.
  auto& Rel = static_cast<TMindMapRelation&>(E);
  TMindMapNode* Source = Rel.GetSource();
  TMindMapNode* Target = Rel.GetTarget();
  const TFloatPoint Mid = E.Position();
  Record(nctElementTools).X = 0, Record(nctElementTools).Y = 0;
  // With one end missing there is no line to place handles on; only the element tools handle, at
  // the relation's own position, has been set.
  if (!Source || !Target) return;
  const TFloatPoint SP = Source->Position(), TP = Target->Position();
  auto Offset = [&](TToolId Id, const TFloatPoint& P) { Record(Id).X = P.X - Mid.X, Record(Id).Y = P.Y - Mid.Y; };
  // The handles sit on the line as drawn; a path not traced yet falls back to the straight line
  // between the topics.
  const TRelationPath& Path = Rel.GetPath();
  const bool Traced = !Path.IsEmpty();
  auto Leaving = [&](const TFloatRect& R) { return Traced ? Path.GetSourceTip(R).Point : LeaveRect(R, SP, TP); };
  auto Entering = [&](const TFloatRect& R) { return Traced ? Path.GetTargetTip(R).Point : LeaveRect(R, TP, SP); };
  const TFloatPoint End = Traced ? Path.GetEndPoint() : TP;
  Offset(nctRelationSource, Leaving(NodeRect(*Source)));
  // A cross link has handles at both ends; a parent relation has the source handle and, at the
  // child's end, the hide handle.
  if (E.GetElementType() == etCrossLink) {
    Offset(nctRelationTarget, Entering(NodeRect(*Target)));
    return;
  }
  // A hidden child has no box on the map for the line to enter, so the handle goes to the end of
  // the line.
  if (Target->IsHidden()) {
    Offset(nctHide, End);
    return;
  }
  TFloatRect R = NodeRect(*Target);
  // The rectangle is shrunk so that the handle sits somewhat inside the child. The inset is at
  // most half of each side, and a size of at least 1 keeps a small topic's rectangle from becoming
  // empty.
  const double IX = std::min(R.Width / 2, FSizes.RelationInset), IY = std::min(R.Height / 2, FSizes.RelationInset);
  R = {R.Left + IX, R.Top + IY, std::max(R.Width - 2 * IX, 1.0), std::max(R.Height - 2 * IY, 1.0)};
  TFloatPoint P = Entering(R);
  // On a short relation this point would fall on the element tools handle at Mid, so the end of
  // the line is used.
  if (DistSq(P, Mid) < FSizes.RelationNear) P = End;
  Offset(nctHide, P);
}

// ---- Visibility

void TNodeCreatorTools::UpdateVisibility() {
  TMindMap* M = Map();
  FReadOnly = FViewer.GetReadOnly();
  // Clearing first means that no map or no selection leaves every handle hidden.
  for (TToolRecord& R : FRecords) R.Visible = false;
  TMindMapElement* E = M ? M->Selection().GetSelectedElement() : nullptr;
  if (!E) return;
  const bool Single = !M->Selection().HasMultiSelection(), Writable = !FReadOnly;
  const TMindMapElementType Kind = E->GetElementType();
  TMindMapNode* Topic = AsTopic(E);
  // Shown implies a topic, which is what lets the conditions below dereference Topic after testing
  // it.
  const bool Shown = IsTopicShown(Topic);
  const bool HideTool = EditorOptions().TopicsHaveHideTool(), ResizeTool = EditorOptions().TopicsHaveResizeTool();
  auto* Image = Kind == etImage ? static_cast<TMindMapImage*>(E) : nullptr;
  auto* Text = Kind == etText ? static_cast<TMindMapText*>(E) : nullptr;
  const bool IsRelation = Kind == etCrossLink || Kind == etParentRelation;
  const bool HasChildren = Topic && Topic->GetChildCount() > 0;
  Record(nctAddChild).Visible = Writable && Single && ((Shown && !Topic->IsCollapsed()) || Kind == etNodeGroup);
  Record(nctWordWrap).Visible =
      Writable && Single && ((Topic && Topic->IsWrappable()) || (Text && Text->IsWrappable()));
  // The one handle that can stay with several elements selected, though not for relations.
  Record(nctElementTools).Visible = Writable && (Shown || Image || (IsRelation && Single) || Text);
  // A read-only map still offers an existing note for viewing; an absent one can only be added
  // when writable.
  Record(nctNote).Visible = Single && Shown && (Topic->HasNote() || Writable);
  Record(nctPictureResize).Visible =
      Writable && Single &&
      ((Image && Image->GetSurface() != nullptr) || (Topic && HasLoadedSurface(Topic->GetEmbeddedImage())));
  Record(nctAddSibling).Visible = Writable && Single && Shown && Topic->GetParent();
  // Collapsing, like hiding and viewing a picture further down, does not ask for a writable map.
  Record(nctCollapse).Visible = Single && Shown && HasChildren;
  Record(nctRelationSource).Visible = Writable && Single && IsRelation;
  Record(nctRelationTarget).Visible = Writable && Single && Kind == etCrossLink;
  Record(nctHide).Visible = Single && (Kind == etParentRelation || (HideTool && Shown));
  // Rotation needs children to turn, and a free layout mode or auto layout switched off.
  Record(nctRotate).Visible = Writable && Single && Shown && !Topic->IsCollapsed() && HasChildren &&
                              (Topic->GetLayoutMode() == TLayoutMode::lmFree || !Topic->IsAutoLayout());
  Record(nctResizeTopic).Visible = ResizeTool && Writable && Single && Shown;
  Record(nctLockPicture).Visible = Writable && Single && Image && Image->IsLockedOrLarge();
  Record(nctViewPicture).Visible =
      Single && ((Image && Image->HasLinkTarget()) || (Topic && Topic->HasEmbeddedImageLink()));
}

std::optional<TToolId> TNodeCreatorTools::HitTest(const TFloatPoint& P) const {
  if (!FEnabled || !Selected()) return std::nullopt;
  // Where handles overlap, the first in id order wins. The square's edges count as hits.
  for (TToolId Id : AllToolIds()) {
    if (!FRecords[size_t(ToolIndex(Id))].Visible) continue;
    const TFloatPoint C = GetToolPosition(Id);
    if (std::fabs(P.X - C.X) <= FSizes.HalfToolSize && std::fabs(P.Y - C.Y) <= FSizes.HalfToolSize) return Id;
  }
  return std::nullopt;
}

// ---- Interaction

void TNodeCreatorTools::StartHold(int Extra) {
  // The hold lasts longer than a double click by Extra. HoldTimerFired switches the timer off
  // again, so it fires once per start.
  FHoldTimer.SetInterval(unsigned(FDoubleClickTime + Extra));
  FHoldTimer.SetEnabled(true);
}

void TNodeCreatorTools::BeginMove() {
  // Drags may call this repeatedly; only the first call opens the move on the map.
  if (FMoveStarted) return;
  Map()->BeginElementMove();
  FMoveStarted = true;
}

void TNodeCreatorTools::EndMove() {
  if (!FMoveStarted) return;
  // Cleared before the map is called, so a nested EndMove finds nothing left to close.
  FMoveStarted = false;
  if (TMindMap* M = Map()) M->EndElementMove();
}

void TNodeCreatorTools::BeginStep(const std::string& Caption) {
  // The step stays open until CommitPending, DiscardPending or CancelPending takes it. Each of
  // them empties FPendingUndo first, so a step is settled once even if the map's call leads back
  // here.
  FPendingUndo = Map()->BeginUndoableOperation(Caption);
}

void TNodeCreatorTools::MouseDown(TToolId Id, const TFloatPoint& P) {
  // Settles whatever gesture was left open, even when the tools are disabled.
  Reset();
  if (!FEnabled) return;
  TMindMapElement* E = Selected();
  if (!Map() || !E || ToolIndex(Id) >= NodeCreatorToolCount) return;
  FDrag = MakeToolDrag(*this, Id);
  FPressPoint = FLastPoint = P;
  const TFloatPoint ToolPos = GetToolPosition(Id);
  // Keeps the handle from jumping to the pointer. A handle at (100, 50) pressed at (97, 52) gives
  // (3, -2), so a pointer at (120, 60) later puts it at (123, 58).
  FGrabOffset = {ToolPos.X - P.X, ToolPos.Y - P.Y};
  // Called once the press point is stored, since a drag may read it through PressPoint.
  FDrag->Press(*E);
  FViewer.Invalidate();
}

bool TNodeCreatorTools::MouseMove(const TFloatPoint& P) {
  if (!FDrag) return false;
  // Recorded before the checks below, so the click test in MouseUp also works for handles that are
  // never dragged.
  FLastPoint = P;
  TMindMapElement* E = Selected();
  if (!Map() || !E) return true;
  if (!FDrag->Drags(*E) || E->GetElementType() == etNodeGroup) return true;
  if (!FDragging) {
    // With the default of 25, a move by (3, 4) is exactly enough to start. Once started, the drag
    // goes on even if the pointer comes back.
    if (DistSq(P, FPressPoint) < FDrag->Threshold()) return true;
    FDragging = true;
    for (TToolId Id : AllToolIds())
      if (Id != FDrag->Id()) Record(Id).Visible = false;
    FDrag->Start(*E);
  }
  // The move that starts the drag is also delivered here, right after Start.
  FDrag->Move(*E, P, {P.X + FGrabOffset.X, P.Y + FGrabOffset.Y});
  FViewer.Invalidate();
  return true;
}

void TNodeCreatorTools::CommitPending() {
  if (std::shared_ptr<TIWUndoState> S = std::move(FPendingUndo))
    if (TMindMap* M = Map()) M->CommitUndoableOperation(S);
}

void TNodeCreatorTools::DiscardPending() {
  // The step is dropped only while it is still the map's pending one, so an operation begun since
  // then is left alone.
  if (std::shared_ptr<TIWUndoState> S = std::move(FPendingUndo))
    if (TMindMap* M = Map(); M && M->GetPendingUndo() == S.get()) M->DiscardPendingUndo();
}

void TNodeCreatorTools::CancelPending() {
  // Unlike DiscardPending, this takes back what the step has changed on the map.
  if (std::shared_ptr<TIWUndoState> S = std::move(FPendingUndo))
    if (TMindMap* M = Map()) M->CancelUndoableOperation(S);
}

std::optional<TToolId> TNodeCreatorTools::MouseUp() {
  if (!FDrag) return std::nullopt;
  // These values are read first because Finish may move things and Reset clears the drag and its
  // state.
  const TToolId Id = FDrag->Id();
  TMindMap* M = Map();
  TMindMapElement* E = Selected();
  const bool Dragged = FDragging;
  const bool Click = DistSq(FLastPoint, FPressPoint) < FSizes.ClickRadius;
  const TFloatPoint ToolPos = GetToolPosition(Id);
  FHoldTimer.SetEnabled(false);
  // The map or the selection went away during the press: the gesture is settled and no release
  // action runs, but the handle is still reported.
  if (!M || !E) {
    Reset();
    return Id;
  }
  // A finished drag keeps its step; everything else below records its own.
  if (Dragged) {
    // Finish may still change the element, so it comes before the step is committed and its
    // changes belong to the same undo step.
    FDrag->Finish(*E);
    EndMove();
    CommitPending();
  }
  // The drag outlives the settled gesture for what its release does.
  const std::unique_ptr<TToolDrag> Drag = std::move(FDrag);
  // After a mere press this discards the step the press opened, leaving the release free to begin
  // its own.
  Reset();
  Drag->Release({*M, *E, AsTopic(E), Dragged, Click, ToolPos});
  // The release may have changed the element or the selection, so the handles are placed anew.
  LayoutTools();
  FViewer.Invalidate();
  return Id;
}

void TNodeCreatorTools::Cancel() {
  if (!FDrag) return;
  if (FSnap) FSnap->ClearGuideLines();
  FDrag->Cancel(Selected());
  EndMove();
  // Must come before Reset, which would see FDragging still set and commit the step instead of
  // taking it back.
  CancelPending();
  Reset();
  if (TMindMap* M = Map()) M->UpdateLayout();
  LayoutTools();
  FViewer.Invalidate();
}

void TNodeCreatorTools::Reset() {
  // Dropped first, so a layout triggered by the calls below sees no active press and does not
  // reset again.
  FDrag.reset();
  EndMove();
  if (FSnap) FSnap->ClearGuideLines();
  // A re-layout or a new press ends the interaction and settles its pending step here: what a drag
  // changed stays as one undo step, a press that changed nothing leaves none.
  if (FDragging)
    CommitPending();
  else
    DiscardPending();
  // Cleared only after it has decided between committing and discarding.
  FDragging = false;
  FHoldTimer.SetEnabled(false);
  // Brings back the handles that were hidden when the drag started.
  UpdateVisibility();
  if (TMindMap* M = Map()) M->SetHotNode(nullptr);
}

void TNodeCreatorTools::HoldTimerFired() {
  FHoldTimer.SetEnabled(false);
  if (!FDrag || !FDrag->HasHoldMenu() || FDragging) return;
  // Read before Reset, which drops the drag. With the drag gone, the later MouseUp returns
  // nothing, so the long press does not also act as a click.
  const TToolId Id = FDrag->Id();
  const TFloatPoint P = GetToolPosition(Id);
  Reset();
  FTools.ShowToolMenu(Id, P);
}

// ---- Hints

std::optional<TToolHint> TNodeCreatorTools::GetToolHint(const TFloatPoint& P) const {
  // During a press the hint belongs to the pressed handle, wherever the pointer is; otherwise to
  // the handle under P.
  const std::optional<TToolId> Index = FDrag ? ActiveTool() : HitTest(P);
  if (!Index) return std::nullopt;
  TMindMapElement* E = Selected();
  TMindMapNode* Topic = AsTopic(E);
  // While a handle is pressed most texts are left empty, but the cursor is still returned.
  const bool Active = FDrag != nullptr;
  TToolCursor Cursor = TToolCursor::tcDefault;
  std::string Hint;
  const std::string LongPress = Translate("long_for_options_tool_hint", "Long press for options.");
  switch (*Index) {
    case nctAddChild:
      if (E && E->GetElementType() == etNodeGroup) {
        if (!Active)
          Hint = MakeTitledHint(Translate("action_edit_group_border", "Edit Group Border"),
                                Translate("group_border_edit_mode_bar_message", "Select topics to include or exclude"));
      } else {
        Cursor = TToolCursor::tcShapeCreate;
        if (!Active)
          Hint = MakeTitledHint(Translate("action_add_topic", "Add Topic"),
                                Translate("child_topic_tool_hint", "Click to add a child topic.") + "\r" +
                                    Translate("child_topic_tool_crosslink_hint",
                                              "Drag and release on another topic to create a Cross Link."));
      }
      break;
    case nctWordWrap:
      Cursor = TToolCursor::tcSizeWE;
      if (!Active)
        Hint = MakeTitledHint(Translate("undoable_op_word_wrap", "Word Wrap"),
                              Translate("word_wrap_tool_tapped_hint", "Move word wrap tool to adjust line breaks.") +
                                  "\r" +
                                  Translate("word_wrap_tool_long_press_hint", "Long press to apply default word wrap"));
      break;
    case nctElementTools:
      if (!Active) Hint = MakeTitledHint(Translate("element_tools_hint", "Element Tools"), "");
      break;
    case nctNote:
      if (!Active)
        Hint = MakeTitledHint(FReadOnly ? Translate("note_view_dialog_title", "Note (read-only)")
                                        : Translate("action_edit_note", "Edit Note"),
                              "");
      break;
    case nctPictureResize:
      Cursor = TToolCursor::tcSizeNESW;
      // Tests the drag rather than the press, so the text stays until the picture is really being
      // scaled.
      if (!FDragging)
        Hint = MakeTitledHint(Translate("undoable_op_transform_image", "Scale Image"),
                              Translate("image_scale_tool_hint", "Drag to adjust Image size."));
      else if (std::optional<std::string> DragHint = FDrag ? FDrag->DragHint() : std::nullopt)
        Hint = std::move(*DragHint);
      break;
    case nctAddSibling: {
      // Under auto layout the hint leaves out dragging and the cursor stays the default one.
      const bool Auto = Topic && Topic->IsAutoLayout();
      Cursor = Auto ? TToolCursor::tcDefault : TToolCursor::tcShapeCreate;
      std::string Text = Translate("sibling_topic_tool_hint", "Click to add a sibling topic.");
      if (!Auto)
        Text +=
            "\r" + Translate("sibling_topic_tool_drag_hint", "Drag to add a sibling topic at the release location.");
      if (!Active) Hint = MakeTitledHint(Translate("action_add_sibling_topic", "Add Sibling Topic"), Text);
      break;
    }
    case nctCollapse:
      if (!Active) Hint = MakeTitledHint(Translate("collapse_menu_title", "Collapse / Expand"), LongPress);
      break;
    case nctRelationSource:
    case nctRelationTarget:
      Cursor = TToolCursor::tcMove;
      if (!Active)
        Hint =
            MakeTitledHint(Translate("action_reconnect_relation", "Reconnect"),
                           Translate("relation_reconnect_tool_hint", "Drag to connect relation to a different topic."));
      break;
    case nctHide: {
      TMindMapNode* Subject = Topic;
      // For a parent relation the handle acts on the child's branch, so the child decides between
      // Show and Hide.
      if (E && E->GetElementType() == etParentRelation) Subject = static_cast<TParentRelation*>(E)->GetChild();
      const bool Hidden = Subject && Subject->IsHidden();
      if (!Active)
        Hint = MakeTitledHint(Hidden ? Translate("action_show", "Show") : Translate("action_hide", "Hide"),
                              (Hidden ? Translate("show_tool_hint", "Click to Show Branch")
                                      : Translate("hide_tool_hint", "Click to Hide Branch")) +
                                  "\r" + LongPress);
      break;
    }
    case nctRotate:
      Cursor = TToolCursor::tcMove;
      if (!Active)
        Hint = MakeTitledHint(Translate("undoable_op_rotate", "Rotate"),
                              Translate("rotate_branch_tool_hint", "Rotate selected Branch"));
      break;
    case nctResizeTopic:
      // The sign of the offset tells on which side of the topic the handle stands, and so which
      // diagonal the cursor shows.
      Cursor = FRecords[size_t(ToolIndex(nctResizeTopic))].X >= 0 ? TToolCursor::tcSizeNESW : TToolCursor::tcSizeNWSE;
      if (!Topic)
        Hint = Translate("node_not_found", "Node not found");
      else if (FDragging)
        Hint = MakeTitledHint(Translate("drag_to_resize_hint", "Resize"),
                              Format("%.0f x %.0f", Topic->GetStyle().GetMinWidth(), Topic->GetStyle().GetMinHeight()));
      else if (!Active)
        Hint = MakeTitledHint(Translate("drag_to_resize_hint", "Resize"), "");
      break;
    case nctLockPicture: {
      const auto* Image = E && E->GetElementType() == etImage ? static_cast<const TMindMapImage*>(E) : nullptr;
      if (!Active)
        Hint =
            MakeTitledHint(Image && Image->IsPositionLocked() ? Translate("action_unlock_position", "Unlock Position")
                                                              : Translate("action_lock_position", "Lock Position"),
                           "");
      break;
    }
    case nctViewPicture:
      if (!Active)
        Hint = MakeTitledHint(Translate("map_list_view_document", "View"),
                              Translate("action_view_linked_image", "View Linked Image"));
      break;
  }
  // The text may be empty; no result at all means that no handle is concerned.
  return TToolHint{Cursor, std::move(Hint)};
}

}  // namespace iw
