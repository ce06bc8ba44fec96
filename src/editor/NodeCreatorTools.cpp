#include "editor/NodeCreatorTools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/EditorOptions.h"
#include "editor/SnapEngines.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "foundation/TouchCaps.h"
#include "model/basics/RelationPaths.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsWrap.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/MapPictures.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

using std::numbers::pi;

struct TToolSizes {
  double HalfToolSize, Gap, MarginX, MarginY, WrapX, WrapY, StepExtra, RelationInset, RelationNear, ClickRadius;
};
constexpr TToolSizes NormalSizes{7, 7, 4, 7, -4, 12, 4, 4, 100, 16};
constexpr TToolSizes TouchSizes{18, 12, 8, 14, -5, 20, -4, 5, 259.2, 100};

double Sqr(double V) {
  return V * V;
}
double DistSq(const TFloatPoint& A, const TFloatPoint& B) {
  return Sqr(A.X - B.X) + Sqr(A.Y - B.Y);
}

bool IsTopicShown(const TMindMapNode* N) {
  return N && N->IsVisible() && !N->IsHidden();
}

TMindMapNode* SelectedTopic(TMindMapElement* E) {
  return E && E->GetElementType() == etNode ? static_cast<TMindMapNode*>(E) : nullptr;
}

bool HasLoadedSurface(const TEmbeddedImage* I) {
  return I && I->GetSurface() != nullptr;
}

// Where the segment from Inside (a point inside R) towards Outside crosses R's edge; Outside when
// it does not leave R.
TFloatPoint LeaveRect(const TFloatRect& R, const TFloatPoint& Inside, const TFloatPoint& Outside) {
  const double DX = Outside.X - Inside.X, DY = Outside.Y - Inside.Y;
  double T = 1;
  if (DX > 0) T = std::min(T, (R.Right() - Inside.X) / DX);
  if (DX < 0) T = std::min(T, (R.Left - Inside.X) / DX);
  if (DY > 0) T = std::min(T, (R.Bottom() - Inside.Y) / DY);
  if (DY < 0) T = std::min(T, (R.Top - Inside.Y) / DY);
  T = std::clamp(T, 0.0, 1.0);
  return {Inside.X + DX * T, Inside.Y + DY * T};
}

TFloatRect NodeRect(const TMindMapNode& N) {
  const TFloatPoint P = N.Position(), S = N.GetSize();
  return {P.X - S.X / 2, P.Y - S.Y / 2, S.X, S.Y};
}

}  // namespace

// ---- Basic commands: the map's own structure commands

void TBasicNodeCreatorCommands::AddChild(TMindMap& Map) {
  Map.AddChild();
}
void TBasicNodeCreatorCommands::AddSibling(TMindMap& Map) {
  Map.AddSibling();
}
void TBasicNodeCreatorCommands::AddSiblingAt(TMindMap& Map, const TFloatPoint& P) {
  Map.AddSiblingAt(P);
}
void TBasicNodeCreatorCommands::ToggleCollapsed(TMindMap& Map, TMindMapNode& Node) {
  Map.SelectElement(&Node);
  Map.ToggleCollapsed();
}
void TBasicNodeCreatorCommands::TogglePositionLock(TMindMap& Map) {
  Map.TogglePositionLock();
}
void TBasicNodeCreatorCommands::HideNode(TMindMap& Map, TMindMapNode& Node) {
  Map.HideNode(&Node);
}
void TBasicNodeCreatorCommands::ShowNode(TMindMap& Map, TMindMapNode& Node) {
  Map.ShowNode(&Node);
}

// ---- Helpers

const std::array<double, 13>& ImageScaleSteps() {
  static const std::array<double, 13> Steps = [] {
    constexpr double Dpi[13] = {300, 270, 240, 210, 180, 160, 145, 130, 120, 112, 106, 100, 96};
    std::array<double, 13> S{};
    for (size_t I = 0; I < S.size(); ++I) S[I] = 300 / Dpi[I];
    return S;
  }();
  return Steps;
}

double SnapImageScale(double Scale) {
  const auto& S = ImageScaleSteps();
  for (size_t I = 0; I + 1 < S.size(); ++I)
    if (Scale < (S[I] + S[I + 1]) / 2) return S[I];
  return S.back();
}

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

int ResampledPictureSize(double Pixels, int MaxSize) {
  int Size = Pixels < 33 ? 48 : Round(Pixels / 16) * 16;
  if (Size < 48) Size = 48;
  return std::min(Size, MaxSize);
}

std::string PictureScaleHintLines(double Scale) {
  std::string ScaleLine = Translate("print_dialog_scale_format", "Scale: %@");
  if (const size_t At = ScaleLine.find("%@"); At != std::string::npos)
    ScaleLine.replace(At, 2, FloatToStrFixed(Scale, 2));
  return ScaleLine + "\r" +
         Format(Translate("image_resolution_dpi", "Resolution %d dpi"), Round(300 / std::max(Scale, 0.01)));
}

std::string PictureSizeHintLines(int Width, int Height, double Scale) {
  return Format(Translate("image_size_width_x_height_fmt", "Image size: %.0f x %.0f"), double(Width), double(Height)) +
         "\r" + PictureScaleHintLines(Scale);
}

double SnapTopicMinimumSize(double Value, double Natural) {
  const double Snapped = Round(std::fabs(Value) / 10) * 10.0;
  return Snapped < 0.9 * Natural ? 0 : Snapped;
}

// ---- The handles

TNodeCreatorTools::TNodeCreatorTools(IMindMapEditor& Viewer, INodeCreatorToolsEditor& Tools, TSnapEngine* Snap,
                                     TToolInputMode Mode, INodeCreatorCommands* Commands)
    : FViewer(Viewer), FTools(Tools), FSnap(Snap), FIsTouch(Mode == TToolInputMode::timTouch) {
  if (!Commands) {
    FBasicCommands = std::make_unique<TBasicNodeCreatorCommands>();
    Commands = FBasicCommands.get();
  }
  FCommands = Commands;
  const TToolSizes& S = FIsTouch ? TouchSizes : NormalSizes;
  FHalfToolSize = S.HalfToolSize;
  FToolSize = 2 * S.HalfToolSize;
  FGap = S.Gap;
  FMarginX = S.MarginX;
  FMarginY = S.MarginY;
  FWrapX = S.WrapX;
  FWrapY = S.WrapY;
  FStepExtra = S.StepExtra;
  FRelationInset = S.RelationInset;
  FRelationNear = S.RelationNear;
  FClickRadius = S.ClickRadius;
  for (TToolRecord& R : FRecords) R = {0, 0, true, false};
  FHoldTimer.OnTimer = [this](TTimerPoolComponent&) { HoldTimerFired(); };
}

TNodeCreatorTools::~TNodeCreatorTools() {
  FHoldTimer.SetEnabled(false);
  if (FMoveStarted)
    if (TMindMap* M = Map()) M->EndElementMove();
}

TMindMap* TNodeCreatorTools::Map() const {
  return FViewer.GetMindMap();
}

TMindMapElement* TNodeCreatorTools::Selected() const {
  TMindMap* M = Map();
  return M ? M->GetSelectedElement() : nullptr;
}

void TNodeCreatorTools::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  FViewer.Invalidate();
}

bool TNodeCreatorTools::IsPlacingDrag() const noexcept {
  return FDragging && (FActiveTool == nctAddChild || FActiveTool == nctAddSibling || FActiveTool == nctRelationSource ||
                       FActiveTool == nctRelationTarget);
}

TToolRecord TNodeCreatorTools::GetTool(int Index) const {
  if (Index < 0 || Index >= NodeCreatorToolCount) return {};
  TToolRecord R = FRecords[size_t(Index)];
  R.Active = Index == FActiveTool;
  return R;
}

TFloatPoint TNodeCreatorTools::GetToolPosition(int Index) const {
  TMindMapElement* E = Selected();
  if (!E || Index < 0 || Index >= NodeCreatorToolCount) return {0, 0};
  const TFloatPoint P = E->Position();
  return {P.X + FRecords[size_t(Index)].X, P.Y + FRecords[size_t(Index)].Y};
}

TFloatRect TNodeCreatorTools::GetToolBounds(int Index) const {
  const TFloatPoint P = GetToolPosition(Index);
  return {P.X - FHalfToolSize, P.Y - FHalfToolSize, FToolSize, FToolSize};
}

// ---- Layout

void TNodeCreatorTools::LayoutTools() {
  if (TMindMapElement* E = Selected()) {
    switch (E->GetElementType()) {
      case etNode:
        LayoutTopic(*static_cast<TMindMapNode*>(E));
        break;
      case etImage:
        LayoutPicture(E->Bounds(), E->Position());
        break;
      case etText: {
        auto* T = static_cast<TMindMapText*>(E);
        LayoutPicture(E->Bounds(), E->Position());
        const TFloatRect R = T->GetTextRect();
        const TFloatPoint P = E->Position();
        FRecords[nctWordWrap].X = R.Right() + FWrapX - P.X;
        FRecords[nctWordWrap].Y = R.Bottom() + FWrapY - P.Y;
        FTextTop = R.Top;
        break;
      }
      case etNodeGroup: {
        const TFloatRect B = E->Bounds();
        const TFloatPoint P = E->Position();
        FRecords[nctAddChild] = {std::min(FGap - B.Width / 2, 2 - FHalfToolSize) + (B.Left + B.Width / 2 - P.X),
                                 -B.Height / 2 - FMarginY + (B.Top + B.Height / 2 - P.Y), true, false};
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
  if (FActiveTool < 0)
    UpdateVisibility();
  else
    Reset();
}

void TNodeCreatorTools::LayoutTopic(TMindMapNode& N) {
  const double W = N.GetSize().X, H = N.GetSize().Y;
  const bool HideTool = EditorOptions().TopicsHaveHideTool(), ResizeTool = EditorOptions().TopicsHaveResizeTool();
  double D = N.GetDirection() >= 0 ? 1 : -1;
  if (HideTool) D = -D;
  auto& R = FRecords;
  R[nctAddChild].X = (W / 2 + FGap) * D, R[nctAddChild].Y = 0;
  R[nctCollapse].X = -(W / 2 + FGap) * D, R[nctCollapse].Y = 0;
  const double U = FIsTouch ? std::min(12 - W / 2, -18.0) : std::min(14 - W / 2, -9.0);
  double T = H / 2;
  if (FIsTouch && std::fabs(U) < 36 && T < 18) T = 18;
  R[nctElementTools].X = U, R[nctElementTools].Y = -(FGap + T);
  R[nctNote].X = -U, R[nctNote].Y = -(FGap + T);
  const TFloatPoint C = N.Position();
  if (!FIsTouch && !N.HasEmbeddedImage()) {
    const double Limit = std::min(N.GetTextRect().Left - C.X + 7, -5.0);
    R[nctElementTools].X = std::max(R[nctElementTools].X, Limit);
  }
  R[nctAddSibling].X = R[nctElementTools].X, R[nctAddSibling].Y = FGap + T;
  FRotateRadius = FGap + T;
  if (!FIsTouch) {
    if (R[nctNote].X < 1.2 * FToolSize || std::fabs(R[nctElementTools].X) < 1.2 * FToolSize)
      FRotateRadius += FToolSize + 2;
    FRotateRadius = std::max(FRotateRadius, 30.0);
  } else {
    if (R[nctNote].X < 1.1 * FToolSize) FRotateRadius += 0.8 * FToolSize;
    FRotateRadius = std::max(FRotateRadius, 40.0);
  }
  R[nctRotate].X = 0, R[nctRotate].Y = FRotateRadius;
  if (HideTool) {
    R[nctHide].X = R[nctAddChild].X, R[nctHide].Y = R[nctAddChild].Y;
    R[nctAddChild].X = R[nctCollapse].X, R[nctAddChild].Y = R[nctCollapse].Y;
    if (!N.IsCollapsed() && N.GetChildCount() > 0) R[nctAddChild].X -= D * (FToolSize + FStepExtra);
  } else if (ResizeTool) {
    R[nctResizeTopic].X = R[nctAddChild].X, R[nctResizeTopic].Y = R[nctAddChild].Y;
    R[nctAddChild].X += D * (FToolSize + FStepExtra);
  }
  if (N.HasEmbeddedImage()) {
    const TFloatRect I = N.GetEmbeddedImageRect();
    R[nctPictureResize].X = I.Right() - FMarginX - C.X, R[nctPictureResize].Y = I.Top + FMarginY - C.Y;
    R[nctViewPicture].X = R[nctPictureResize].X, R[nctViewPicture].Y = I.Bottom() - FMarginY - C.Y;
  }
  const TFloatRect TR = N.GetTextRect();
  R[nctWordWrap].X = TR.Right() + FWrapX - C.X, R[nctWordWrap].Y = TR.Bottom() + FWrapY + 4 - C.Y;
  FTextTop = TR.Top;
}

void TNodeCreatorTools::LayoutPicture(const TFloatRect& B, const TFloatPoint& Centre) {
  // Offsets from the element's position, the bounds' centre being where the picture is drawn.
  const double CX = B.Left + B.Width / 2 - Centre.X, CY = B.Top + B.Height / 2 - Centre.Y;
  const double W = B.Width, H = B.Height;
  auto& R = FRecords;
  R[nctElementTools].X = std::min(FGap - W / 2, 2 - FHalfToolSize) + CX, R[nctElementTools].Y = -H / 2 - FMarginY + CY;
  R[nctPictureResize].X = W / 2 + FMarginX + CX, R[nctPictureResize].Y = -H / 2 - FMarginY + CY;
  R[nctLockPicture].X = R[nctElementTools].X + 1.2 * FToolSize, R[nctLockPicture].Y = R[nctElementTools].Y;
  R[nctViewPicture].X = R[nctPictureResize].X, R[nctViewPicture].Y = H / 2 - FMarginY + CY;
}

void TNodeCreatorTools::LayoutRelation(TMindMapElement& E) {
  auto& Rel = static_cast<TMindMapRelation&>(E);
  TMindMapNode* Source = Rel.GetSource();
  TMindMapNode* Target = Rel.GetTarget();
  const TFloatPoint Mid = E.Position();
  FRecords[nctElementTools].X = 0, FRecords[nctElementTools].Y = 0;
  if (!Source || !Target) return;
  const TFloatPoint SP = Source->Position(), TP = Target->Position();
  auto Offset = [&](int Index, const TFloatPoint& P) {
    FRecords[size_t(Index)].X = P.X - Mid.X, FRecords[size_t(Index)].Y = P.Y - Mid.Y;
  };
  // The handles sit on the line as drawn; a path not traced yet falls back to the straight line
  // between the topics.
  const TRelationPath& Path = Rel.GetPath();
  const bool Traced = !Path.IsEmpty();
  auto Leaving = [&](const TFloatRect& R) { return Traced ? Path.GetSourceTip(R).Point : LeaveRect(R, SP, TP); };
  auto Entering = [&](const TFloatRect& R) { return Traced ? Path.GetTargetTip(R).Point : LeaveRect(R, TP, SP); };
  const TFloatPoint End = Traced ? Path.GetEndPoint() : TP;
  Offset(nctRelationSource, Leaving(NodeRect(*Source)));
  if (E.GetElementType() == etCrossLink) {
    Offset(nctRelationTarget, Entering(NodeRect(*Target)));
    return;
  }
  if (Target->IsHidden()) {
    Offset(nctHide, End);
    return;
  }
  TFloatRect R = NodeRect(*Target);
  const double IX = std::min(R.Width / 2, FRelationInset), IY = std::min(R.Height / 2, FRelationInset);
  R = {R.Left + IX, R.Top + IY, std::max(R.Width - 2 * IX, 1.0), std::max(R.Height - 2 * IY, 1.0)};
  TFloatPoint P = Entering(R);
  if (DistSq(P, Mid) < FRelationNear) P = End;
  Offset(nctHide, P);
}

// ---- Visibility

void TNodeCreatorTools::UpdateVisibility() {
  TMindMap* M = Map();
  FReadOnly = FViewer.GetReadOnly();
  for (TToolRecord& R : FRecords) R.Visible = false;
  TMindMapElement* E = M ? M->GetSelectedElement() : nullptr;
  if (!E) return;
  const bool Single = !M->HasMultiSelection(), Writable = !FReadOnly;
  const TMindMapElementType Kind = E->GetElementType();
  TMindMapNode* Topic = SelectedTopic(E);
  const bool Shown = IsTopicShown(Topic);
  const bool HideTool = EditorOptions().TopicsHaveHideTool(), ResizeTool = EditorOptions().TopicsHaveResizeTool();
  auto* Image = Kind == etImage ? static_cast<TMindMapImage*>(E) : nullptr;
  auto* Text = Kind == etText ? static_cast<TMindMapText*>(E) : nullptr;
  const bool IsRelation = Kind == etCrossLink || Kind == etParentRelation;
  const bool HasChildren = Topic && Topic->GetChildCount() > 0;
  auto& R = FRecords;
  R[nctAddChild].Visible = Writable && Single && ((Shown && !Topic->IsCollapsed()) || Kind == etNodeGroup);
  R[nctWordWrap].Visible = Writable && Single && ((Topic && Topic->IsWrappable()) || (Text && Text->IsWrappable()));
  R[nctElementTools].Visible = Writable && (Shown || Image || (IsRelation && Single) || Text);
  R[nctNote].Visible = Single && Shown && (Topic->HasNote() || Writable);
  R[nctPictureResize].Visible =
      Writable && Single &&
      ((Image && Image->GetSurface() != nullptr) || (Topic && HasLoadedSurface(Topic->GetEmbeddedImage())));
  R[nctAddSibling].Visible = Writable && Single && Shown && Topic->GetParent();
  R[nctCollapse].Visible = Single && Shown && HasChildren;
  R[nctRelationSource].Visible = Writable && Single && IsRelation;
  R[nctRelationTarget].Visible = Writable && Single && Kind == etCrossLink;
  R[nctHide].Visible = Single && (Kind == etParentRelation || (HideTool && Shown));
  R[nctRotate].Visible = Writable && Single && Shown && !Topic->IsCollapsed() && HasChildren &&
                         (Topic->GetLayoutMode() == TLayoutMode::lmFree || !Topic->IsAutoLayout());
  R[nctResizeTopic].Visible = ResizeTool && Writable && Single && Shown;
  R[nctLockPicture].Visible = Writable && Single && Image && Image->IsLockedOrLarge();
  R[nctViewPicture].Visible = Single && ((Image && Image->HasLinkTarget()) || (Topic && Topic->HasEmbeddedImageLink()));
}

int TNodeCreatorTools::HitTest(const TFloatPoint& P) const {
  if (!FEnabled || !Selected()) return -1;
  for (int I = 0; I < NodeCreatorToolCount; ++I) {
    if (!FRecords[size_t(I)].Visible) continue;
    const TFloatPoint C = GetToolPosition(I);
    if (std::fabs(P.X - C.X) <= FHalfToolSize && std::fabs(P.Y - C.Y) <= FHalfToolSize) return I;
  }
  return -1;
}

// ---- Interaction

void TNodeCreatorTools::StartHold(int Extra) {
  FHoldTimer.SetInterval(unsigned(FDoubleClickTime + Extra));
  FHoldTimer.SetEnabled(true);
}

void TNodeCreatorTools::BeginMove() {
  if (FMoveStarted) return;
  Map()->BeginElementMove();
  FMoveStarted = true;
}

void TNodeCreatorTools::EndMove() {
  if (!FMoveStarted) return;
  FMoveStarted = false;
  if (TMindMap* M = Map()) M->EndElementMove();
}

void TNodeCreatorTools::MouseDown(int Index, const TFloatPoint& P) {
  Reset();
  if (!FEnabled) return;
  TMindMap* M = Map();
  TMindMapElement* E = Selected();
  if (!M || !E || Index < 0 || Index >= NodeCreatorToolCount) return;
  FActiveTool = Index;
  FPressPoint = FLastPoint = P;
  const TFloatPoint ToolPos = GetToolPosition(Index);
  FGrabOffset = {ToolPos.X - P.X, ToolPos.Y - P.Y};
  auto StartScale = [&](double Scale, const TFloatPoint& Size, const TImageSource* Source) {
    FInitialScale = Scale;
    FInitialDistance = std::sqrt(Sqr(Size.X) + Sqr(Size.Y)) / 2;
    using enum TShiftStateItem;
    FResample = !FShift.Contains(ssCtrl) && !FShift.Contains(ssShift) && Source && Source->IsAvailable();
    const int Largest = Source ? Source->GetMaxDimension() : 0;
    FMaxPictureSize = Largest > 0 ? std::min(640, Largest) : 640;
    FPendingUndo = M->BeginUndoableOperation(Translate("undoable_op_transform_image", "Scale Image"));
  };
  switch (E->GetElementType()) {
    case etNode: {
      auto* N = static_cast<TMindMapNode*>(E);
      switch (Index) {
        case nctWordWrap:
          FPendingUndo = M->BeginUndoableOperation(Translate("undoable_op_word_wrap", "Word Wrap"));
          FTextWidthAtPress = N->GetTextRect().Width;
          StartHold(200);
          break;
        case nctPictureResize:
          if (TEmbeddedImage* I = N->GetEmbeddedImage()) {
            const TFloatRect R = N->GetEmbeddedImageRect();
            StartScale(I->GetPictureScale(), R.Size(), I->GetSource());
          } else {
            FInitialScale = FInitialDistance = 1;
          }
          break;
        case nctRotate: {
          FPendingUndo = M->BeginUndoableOperation(Translate("undoable_op_rotate", "Rotate"));
          FLastAngle = 0;
          std::vector<TMindMapNode*> Branch;
          N->AddSubtreeToList(Branch);
          for (TMindMapNode* B : Branch) FRotateStart.emplace_back(B, B->Position());
          StartHold(1000);
          break;
        }
        case nctResizeTopic:
          FPendingUndo = M->BeginUndoableOperation(Translate("drag_to_resize_hint", "Resize"));
          break;
        case nctCollapse:
        case nctHide:
          StartHold(200);
          break;
        default:
          break;
      }
      break;
    }
    case etImage:
      if (Index == nctPictureResize) {
        auto* I = static_cast<TMindMapImage*>(E);
        StartScale(I->GetScale(), I->Bounds().Size(), I->GetSource());
      }
      break;
    case etText:
      if (Index == nctWordWrap) {
        FPendingUndo = M->BeginUndoableOperation(Translate("undoable_op_word_wrap", "Word Wrap"));
        FTextWidthAtPress = static_cast<TMindMapText*>(E)->GetTextRect().Width;
        StartHold(200);
      }
      break;
    case etParentRelation:
      if (Index == nctHide) StartHold(200);
      break;
    default:
      break;
  }
  FViewer.Invalidate();
}

bool TNodeCreatorTools::MouseMove(const TFloatPoint& P) {
  if (FActiveTool < 0) return false;
  FLastPoint = P;
  TMindMap* M = Map();
  TMindMapElement* E = Selected();
  if (!M || !E) return true;
  const TMindMapElementType Kind = E->GetElementType();
  TMindMapNode* Topic = SelectedTopic(E);
  switch (FActiveTool) {
    case nctElementTools:
    case nctNote:
    case nctCollapse:
    case nctHide:
    case nctLockPicture:
    case nctViewPicture:
      return true;
    case nctAddSibling:
      if (Topic && Topic->IsAutoLayout()) return true;
      break;
    default:
      break;
  }
  if (Kind == etNodeGroup) return true;
  if (!FDragging) {
    const double Threshold = FActiveTool == nctPictureResize ? 1 : 25;
    if (DistSq(P, FPressPoint) < Threshold) return true;
    FDragging = true;
    for (int I = 0; I < NodeCreatorToolCount; ++I)
      if (I != FActiveTool) FRecords[size_t(I)].Visible = false;
    if (FActiveTool == nctWordWrap) {
      BeginMove();
      if (Topic) Topic->CreateWordWrapState();
      if (Kind == etText) static_cast<TMindMapText*>(E)->CreateWordWrapState();
    } else if (FActiveTool == nctPictureResize || FActiveTool == nctResizeTopic) {
      BeginMove();
    }
  }
  const TFloatPoint Dragged{P.X + FGrabOffset.X, P.Y + FGrabOffset.Y};
  const TFloatPoint Pos = E->Position();
  TToolRecord& R = FRecords[size_t(FActiveTool)];
  auto Follow = [&](const TFloatPoint& Q) { R.X = Q.X - Pos.X, R.Y = Q.Y - Pos.Y; };
  switch (FActiveTool) {
    case nctAddChild:
    case nctAddSibling:
      if (!Topic) break;
      Follow(FSnap && !Topic->IsAutoLayout() ? FSnap->Snap(*M, nullptr, Dragged, FShift) : Dragged);
      FTools.DragAddChildTool(FActiveTool);
      break;
    case nctWordWrap:
      FHoldTimer.SetEnabled(false);
      MoveWordWrap(P);
      break;
    case nctPictureResize:
      MovePictureScale(Dragged);
      break;
    case nctRotate:
      FHoldTimer.SetEnabled(false);
      Rotate(Dragged);
      break;
    case nctResizeTopic:
      Follow(Dragged);
      MoveResizeTopic();
      FTools.DragAddChildTool(FActiveTool);
      break;
    case nctRelationSource:
    case nctRelationTarget:
    case nctHide:
      Follow(Dragged);
      FTools.DragRelationEnd(FActiveTool);
      break;
    default:
      break;
  }
  FViewer.Invalidate();
  return true;
}

void TNodeCreatorTools::MoveWordWrap(const TFloatPoint& P) {
  TMindMapElement* E = Selected();
  const int Width = Round((P.X - FPressPoint.X) * 2 + FTextWidthAtPress);
  TFloatRect TR;
  if (TMindMapNode* N = SelectedTopic(E)) {
    N->SetWrapWidth(std::clamp(Width, N->GetMinWrapWidth(), std::max(N->GetMinWrapWidth(), N->GetMaxWrapWidth())));
    Map()->UpdateLayout();
    TR = N->GetTextRect();
  } else if (E && E->GetElementType() == etText) {
    auto* T = static_cast<TMindMapText*>(E);
    T->SetWrapWidth(std::clamp(Width, T->GetMinWrapWidth(), std::max(T->GetMinWrapWidth(), T->GetMaxWrapWidth())));
    Map()->UpdateLayout();
    TR = T->GetTextRect();
  } else {
    return;
  }
  const TFloatPoint Pos = E->Position();
  FRecords[nctWordWrap].X = TR.Right() + FWrapX - Pos.X;
  FRecords[nctWordWrap].Y = TR.Bottom() + FWrapY - Pos.Y;
  FTextTop = TR.Top;
}

void TNodeCreatorTools::MovePictureScale(const TFloatPoint& Dragged) {
  TMindMapElement* E = Selected();
  const TFloatPoint C = E->Position();
  // Without resampling the scale snaps to the steps; with it the picture shows at the scale its
  // resampled pixels will have once the drag ends.
  auto NewScale = [&](double D, const TIconSurface& Surface) {
    const double Ratio = D / std::max(FInitialDistance, 1.0);
    const double Larger = Surface ? std::max(Surface->GetWidth(), Surface->GetHeight()) : 0;
    if (!FResample || Larger <= 0) return SnapImageScale(Ratio * FInitialScale);
    FResampleSize = ResampledPictureSize(Ratio * Larger, FMaxPictureSize);
    return FResampleSize / Larger * FInitialScale;
  };
  if (TMindMapNode* N = SelectedTopic(E)) {
    TEmbeddedImage* I = N->GetEmbeddedImage();
    if (!I) return;
    // From the picture's own centre, as its initial distance is: the topic's centre lies lower.
    const TFloatRect Picture = N->GetEmbeddedImageRect();
    const TFloatPoint PictureCentre{Picture.Left + Picture.Width / 2, Picture.Top + Picture.Height / 2};
    const double D = std::sqrt(DistSq({Dragged.X + FMarginX, Dragged.Y - FMarginY}, PictureCentre));
    {
      TMapUpdate Update(*Map());
      const double Scale = NewScale(D, I->GetSurface());
      if (FResample)
        I->SetDisplayScale(Scale);
      else
        I->SetPictureScale(Scale);
      N->Invalidate(0xFF);
    }
    Map()->UpdateLayout();
    const TFloatRect R = N->GetEmbeddedImageRect();
    const TFloatPoint P = N->Position();
    FRecords[nctPictureResize].X = R.Right() - FMarginX - P.X, FRecords[nctPictureResize].Y = R.Top + FMarginY - P.Y;
    return;
  }
  if (E->GetElementType() != etImage) return;
  auto* Image = static_cast<TMindMapImage*>(E);
  const TFloatRect B = Image->Bounds();
  const double A = std::max(B.Width / std::max(B.Height, 1.0), 0.001);
  double U = std::fabs(Dragged.X - C.X) - FMarginX, V = std::fabs(Dragged.Y - C.Y) - FMarginY;
  if (U >= A * V)
    V = U / A;
  else
    U = A * V;
  Image->SetDragScale(NewScale(std::sqrt(U * U + V * V), Image->GetSurface()));
  const TFloatRect NB = Image->Bounds();
  FRecords[nctPictureResize].X = NB.Width / 2 + FMarginX, FRecords[nctPictureResize].Y = -NB.Height / 2 - FMarginY;
}

void TNodeCreatorTools::Rotate(const TFloatPoint& Dragged) {
  TMindMapNode* N = SelectedTopic(Selected());
  if (!N) return;
  const TFloatPoint C = N->Position();
  const TFloatPoint V{Dragged.X - C.X, Dragged.Y - C.Y};
  if (std::sqrt(V.X * V.X + V.Y * V.Y) < 1) return;
  const double Angle = SnapRotationAngle(ToolAngle(V));
  if (Angle == FLastAngle) return;
  FLastAngle = Angle;
  FRecords[nctRotate].X = std::sin(Angle) * FRotateRadius, FRecords[nctRotate].Y = std::cos(Angle) * FRotateRadius;
  TMapUpdate Update(*Map());
  const double Cs = std::cos(-Angle), Sn = std::sin(-Angle);
  for (auto& [B, Start] : FRotateStart) {
    if (B == N || B->IsAutoLayout()) continue;
    const double DX = Start.X - C.X, DY = Start.Y - C.Y;
    B->SetPosition({C.X + DX * Cs - DY * Sn, C.Y + DX * Sn + DY * Cs});
  }
}

void TNodeCreatorTools::MoveResizeTopic() {
  TMindMapNode* N = SelectedTopic(Selected());
  if (!N) return;
  const TToolRecord& R = FRecords[nctResizeTopic];
  const TFloatPoint Natural = N->GetNaturalSize();
  double W = SnapTopicMinimumSize(2 * std::max(std::fabs(R.X) - FGap, 0.0), Natural.X);
  double H = SnapTopicMinimumSize(2 * R.Y, Natural.Y);
  if (FShift.Contains(TShiftStateItem::ssCtrl)) W = H = std::max(W, H);
  TMapUpdate Update(*Map());
  N->GetStyle().ChangeMinWidth(W);
  N->GetStyle().ChangeMinHeight(H);
}

void TNodeCreatorTools::ResamplePicture() {
  TMindMap* M = Map();
  TMindMapElement* E = Selected();
  auto* Store = dynamic_cast<TCustomImageStore*>(M->GetImageCache());
  TMindMapNode* Topic = SelectedTopic(E);
  auto* Image = E->GetElementType() == etImage ? static_cast<TMindMapImage*>(E) : nullptr;
  TEmbeddedImage* Embedded = Topic ? Topic->GetEmbeddedImage() : nullptr;
  const TImageSource* Source = Image ? Image->GetSource() : Embedded ? Embedded->GetSource() : nullptr;
  if (!Source || (!Image && !Embedded)) return;
  const std::string Key = Store && FResampleSize > 0 ? Store->LoadPicture(Source->GetFileName(), FResampleSize) : "";
  TMapUpdate Update(*M);
  // A picture that could not be reloaded keeps the size the user saw, as a plain scale.
  if (Key.empty()) {
    if (Image) Image->SetScale(Image->GetScale());
    if (Embedded) Embedded->SetPictureScale(Embedded->GetPictureScale());
    return;
  }
  if (Image) {
    const std::string Link = Image->GetLink();
    if (Image->GetThumbnailKey().empty())
      Image->SetImageName(Key, "");
    else
      Image->SetImageName(Image->GetImageKey(), Key);
    Image->SetLink(Link);
    Image->SetScale(FInitialScale);
    return;
  }
  if (Key != Topic->GetEmbeddedImageKey()) {
    const std::unique_ptr<TImageSource> SourceCopy = TImageSource::CreateCopy(Source);
    const std::string Link = Embedded->GetLink();
    const uint8_t Clip = Embedded->GetClip();
    Topic->SetEmbeddedImage(Key);
    Embedded = Topic->GetEmbeddedImage();
    Embedded->SetSource(SourceCopy.get());
    Embedded->SetLink(Link);
    Topic->SetEmbeddedImageClip(Clip);
  }
  Embedded->SetPictureScale(FInitialScale);
}

void TNodeCreatorTools::CommitPending() {
  if (std::shared_ptr<TIWUndoState> S = std::move(FPendingUndo))
    if (TMindMap* M = Map()) M->CommitUndoableOperation(S);
}

void TNodeCreatorTools::DiscardPending() {
  if (std::shared_ptr<TIWUndoState> S = std::move(FPendingUndo))
    if (TMindMap* M = Map(); M && M->GetPendingUndo() == S.get()) M->DiscardPendingUndo();
}

void TNodeCreatorTools::CancelPending() {
  if (std::shared_ptr<TIWUndoState> S = std::move(FPendingUndo))
    if (TMindMap* M = Map()) M->CancelUndoableOperation(S);
}

int TNodeCreatorTools::MouseUp() {
  const int Index = FActiveTool;
  if (Index < 0) return -1;
  TMindMap* M = Map();
  TMindMapElement* E = Selected();
  const bool Dragged = FDragging;
  const bool Click = DistSq(FLastPoint, FPressPoint) < FClickRadius;
  const TFloatPoint ToolPos = GetToolPosition(Index);
  TMindMapNode* Topic = SelectedTopic(E);
  FHoldTimer.SetEnabled(false);
  if (!M || !E) {
    Reset();
    return Index;
  }
  // A finished drag keeps its step; everything else below records its own.
  if (Dragged && (Index == nctWordWrap || Index == nctPictureResize || Index == nctRotate || Index == nctResizeTopic)) {
    if (Index == nctWordWrap) {
      if (Topic) Topic->FreeWordWrapState();
      if (E->GetElementType() == etText) static_cast<TMindMapText*>(E)->FreeWordWrapState();
    }
    if (Index == nctPictureResize && FResample) ResamplePicture();
    EndMove();
    CommitPending();
  }
  Reset();
  switch (Index) {
    case nctAddChild:
      if (E->GetElementType() == etNodeGroup) {
        FViewer.BeginGroupBorderMode();
      } else if (Topic) {
        if (Dragged)
          FTools.DropAddChildTool(ToolPos);
        else
          FCommands->AddChild(*M);
        M->UpdateLayout();
      }
      break;
    case nctWordWrap:
      if (!Dragged)
        FeedbackCenter().ShowFeedback(
            Translate("undoable_op_word_wrap", "Word Wrap"),
            Translate("word_wrap_tool_tapped_hint", "Move word wrap tool to adjust line breaks."), fkInformation);
      M->UpdateLayout();
      break;
    case nctElementTools:
      if (Click) FViewer.ShowActionBar();
      break;
    case nctNote:
      if (Click) FViewer.ShowNoteEditor();
      break;
    case nctCollapse:
      if (Click && Topic) FCommands->ToggleCollapsed(*M, *Topic);
      break;
    case nctLockPicture:
      if (Click) FCommands->TogglePositionLock(*M);
      break;
    case nctViewPicture:
      if (Click) FViewer.ViewLinkedImage();
      break;
    case nctAddSibling:
      if (Topic) {
        if (Dragged)
          FCommands->AddSiblingAt(*M, ToolPos);
        else
          FCommands->AddSibling(*M);
        M->UpdateLayout();
      }
      break;
    case nctRelationSource:
    case nctRelationTarget:
      if (Dragged) FTools.DropRelationEnd(Index, ToolPos);
      M->UpdateLayout();
      break;
    case nctHide:
      if (!Click) break;
      if (Topic && EditorOptions().TopicsHaveHideTool()) {
        if (Topic->GetParent())
          FCommands->HideNode(*M, *Topic);
        else
          FTools.ShowToolMenu(Index, ToolPos);
      } else if (E->GetElementType() == etParentRelation) {
        auto* Rel = static_cast<TParentRelation*>(E);
        if (TMindMapNode* Child = Rel->GetChild()) {
          if (Child->IsHidden())
            FCommands->ShowNode(*M, *Child);
          else
            FCommands->HideNode(*M, *Child);
          M->SelectElement(&Child->GetParentRelation());
        }
      }
      break;
    default:
      M->UpdateLayout();
      break;
  }
  LayoutTools();
  FViewer.Invalidate();
  return Index;
}

void TNodeCreatorTools::Cancel() {
  if (FActiveTool < 0) return;
  if (FSnap) FSnap->ClearGuideLines();
  if (TMindMapNode* N = SelectedTopic(Selected()); N && N->HasWordWrapState()) N->FreeWordWrapState();
  if (TMindMapElement* E = Selected(); E && E->GetElementType() == etText)
    static_cast<TMindMapText*>(E)->FreeWordWrapState();
  EndMove();
  FRotateStart.clear();
  CancelPending();
  Reset();
  if (TMindMap* M = Map()) M->UpdateLayout();
  LayoutTools();
  FViewer.Invalidate();
}

void TNodeCreatorTools::Reset() {
  FActiveTool = -1;
  EndMove();
  if (FSnap) FSnap->ClearGuideLines();
  FLastAngle = 0;
  // A re-layout or a new press ends the interaction and settles its pending step here: what a drag
  // changed stays as one undo step, a press that changed nothing leaves none.
  if (FDragging)
    CommitPending();
  else
    DiscardPending();
  FDragging = false;
  FResample = false;
  FResampleSize = 0;
  FRotateStart.clear();
  FHoldTimer.SetEnabled(false);
  UpdateVisibility();
  if (TMindMap* M = Map()) M->SetHotNode(nullptr);
}

void TNodeCreatorTools::HoldTimerFired() {
  FHoldTimer.SetEnabled(false);
  const int Index = FActiveTool;
  if (Index != nctWordWrap && Index != nctCollapse && Index != nctHide && Index != nctRotate) return;
  if ((Index == nctWordWrap || Index == nctRotate) && FDragging) return;
  const TFloatPoint P = GetToolPosition(Index);
  Reset();
  FTools.ShowToolMenu(Index, P);
}

// ---- Hints

std::optional<TToolHint> TNodeCreatorTools::GetToolHint(const TFloatPoint& P) const {
  const int Index = FActiveTool >= 0 ? FActiveTool : HitTest(P);
  if (Index < 0) return std::nullopt;
  TMindMapElement* E = Selected();
  TMindMapNode* Topic = SelectedTopic(E);
  const bool Active = FActiveTool >= 0;
  TToolCursor Cursor = TToolCursor::tcDefault;
  std::string Hint;
  const std::string LongPress = Translate("long_for_options_tool_hint", "Long press for options.");
  switch (Index) {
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
      if (!FDragging)
        Hint = MakeTitledHint(Translate("undoable_op_transform_image", "Scale Image"),
                              Translate("image_scale_tool_hint", "Drag to adjust Image size."));
      else
        Hint = PictureDragHint();
      break;
    case nctAddSibling: {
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
      Cursor = FRecords[nctResizeTopic].X >= 0 ? TToolCursor::tcSizeNESW : TToolCursor::tcSizeNWSE;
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
    default:
      return std::nullopt;
  }
  return TToolHint{Cursor, std::move(Hint)};
}

std::string TNodeCreatorTools::PictureDragHint() const {
  TMindMapElement* E = Selected();
  TIconSurface Surface;
  double Scale = 1;
  if (TMindMapNode* N = SelectedTopic(E); N && N->GetEmbeddedImage()) {
    Surface = N->GetEmbeddedImage()->GetSurface();
    Scale = N->GetEmbeddedImage()->GetPictureScale();
  } else if (E && E->GetElementType() == etImage) {
    Surface = static_cast<TMindMapImage*>(E)->GetSurface();
    Scale = static_cast<TMindMapImage*>(E)->GetScale();
  }
  if (!Surface) return Translate("image_not_found", "Image not found");
  if (!FResample)
    return MakeTitledHint(Translate("undoable_op_transform_image", "Scale Image"),
                          PictureSizeHintLines(Surface->GetWidth(), Surface->GetHeight(), Scale));
  // The resampled picture keeps its scale; only its pixel size follows the drag.
  return MakeTitledHint(Translate("drag_to_resize_hint", "Resize"),
                        Format("%s: %d", Translate("node_style_dialog_font_size_label", "Size"), FResampleSize) + "\r" +
                            PictureScaleHintLines(FInitialScale));
}

}  // namespace iw
