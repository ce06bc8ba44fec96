// The map canvas: the view's modes, zoom and scrolling, its notifications and requests to the
// owner; painting, input and selection commands live in the collaborators it owns.
#include "editor/IWMindMapViewer.h"

#include <algorithm>
#include <cmath>

#include "editor/EditingOverlays.h"
#include "editor/EditorOptions.h"
#include "editor/NodeCreatorTools.h"
#include "foundation/CairoContext.h"
#include "foundation/Localization.h"
#include "model/basics/MarkDownParsers.h"
#include "model/basics/RelationPaths.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "render/MapPaintCaches.h"

namespace iw {

namespace {

double GEditorScaleFactor = 1.0;

std::vector<TMindMapViewer*>& Instances() {
  static std::vector<TMindMapViewer*> List;
  return List;
}

void BroadcastOptionsChanged() {
  const std::vector<TMindMapViewer*> Snapshot = Instances();
  for (TMindMapViewer* V : Snapshot)
    if (std::find(Instances().begin(), Instances().end(), V) != Instances().end()) V->EditorOptionsChanged();
}

}  // namespace

// ---- The viewer

const std::vector<TMindMapViewer*>& EditorInstances() {
  return Instances();
}

TMindMapViewer::TMindMapViewer()
    : FMap(std::make_unique<TMindMap>()),
      FLinkToFollow(std::make_unique<TDiagramLink>(nullptr)),
      FScrolling([this] { Invalidate(); },
                 [this](TPoint Proposed) {
                   return LimitScrollOrigin(Proposed, FMap->Bounds(THiddenElements::heInclude), FTransform.Scale(),
                                            ScrollWindow().ClientWidth(), ScrollWindow().ClientHeight());
                 }),
      FTransform(FScrolling.Window(), ScreenPixelsPerInch() / 96.0, GEditorScaleFactor),
      FMover(std::make_unique<TMindMapElementMover>(*this)),
      FDragSelector(std::make_unique<TDragSelector>(*this, [this] { return FTransform.Scale(); })) {
  SetDoubleClickTime(400);
  SetRelationHitTolerance(FTransform.DpiFactor());
  FMover->SetTouchFactor(FTransform.DpiFactor());
  FMover->SetSnapEngine(&FSnapEngine);
  FMover->OnDragStarted = [this] { UpdateToolsVisibility(); };
  // The map holds its view by a shared reference that owns nothing: the viewer owns the map.
  FMap->SetEditor(std::shared_ptr<IMindMapEditor>(std::shared_ptr<void>(), this));
  FMap->Clipboard().OnPastePicture = [this] { InsertImage(); };
  FMap->Close();
  ScrollWindow().SetLargeChange(400);
  ScrollWindow().SetSmallChange(50);
  ScrollWindow().KeyboardScrolling = false;
  Instances().push_back(this);
  EditorOptions().OnChange = [](TEditorOptions&) { BroadcastOptionsChanged(); };
  MarkDownProperties().OnChange = [](TMarkDownProperties&, bool) {
    for (TMindMapViewer* V : Instances()) V->MindMap().InvalidateAll();
  };
  TAutoFocuser::OnIncludeCrossLinkedNodesChanged = [] {
    for (TMindMapViewer* V : Instances()) V->AutoFocuser().OnChange(V->AutoFocuser());
  };
  FAutoFocuser.OnChange = [this](TAutoFocuser&) {
    if (OnAutoFocusChanged) OnAutoFocusChanged(*this);
    Invalidate();
  };
  EditorOptionsChanged();
}

TMindMapViewer::~TMindMapViewer() {
  std::erase(Instances(), this);
  Scroller().OnActiveChanged = nullptr;
  FMover->Reset();
  FMap->Clipboard().OnPastePicture = nullptr;
  FMap->SetEditor(nullptr);
}

void TMindMapViewer::SetMoveDrops(IMoveDropCommands* Drops) {
  FMover->Reset();
  FMover = std::make_unique<TMindMapElementMover>(*this, Drops);
  FMover->SetTouchFactor(FTransform.DpiFactor());
  FMover->SetSnapEngine(&FSnapEngine);
  FMover->OnDragStarted = [this] { UpdateToolsVisibility(); };
}

void TMindMapViewer::SetDoubleClickTime(int Ms) {
  FInput.SetDoubleClickTime(Ms);
  if (FMover) FMover->SetDoubleClickTime(Ms);
  if (TNodeCreatorTools* Tools = GetNodeCreatorTools()) Tools->SetDoubleClickTime(Ms);
}

// ---- Zoom

void TMindMapViewer::SetZoom(double Z) {
  if (!FTransform.SetZoom(Z)) return;
  UpdateToolsVisibility();
  Invalidate();
  if (OnZoomChanged) OnZoomChanged(*this);
}

void TMindMapViewer::ZoomAt(const TFloatPoint& C, double Z) {
  if (Z == FTransform.Zoom()) return;
  const TFloatPoint M = FTransform.ClientToMap(C);
  SetZoom(Z);
  ScrollMapPointTo(M, C);
}

void TMindMapViewer::ScrollMapPointTo(const TFloatPoint& M, const TFloatPoint& C) {
  const TFloatPoint P = FTransform.MapToClient(M);
  ScrollBy({-Round(C.X - P.X), -Round(C.Y - P.Y)}, TScrollMotion::smJump);
}

void TMindMapViewer::ZoomAtSelection(double Z) {
  TFloatPoint C = FTransform.ClientCenter();
  if (TMindMapNode* N = AsMindMapNode(FMap->Selection().GetSelectedElement()))
    C = FTransform.MapToClient(N->Position());
  ZoomAt(C, Z);
}

void TMindMapViewer::ZoomIn() {
  ZoomAtSelection(NextZoomUp(FTransform.Zoom()));
}
void TMindMapViewer::ZoomOut() {
  ZoomAtSelection(NextZoomDown(FTransform.Zoom()));
}

void TMindMapViewer::ZoomToFit() {
  if (FMap->GetNodeCount() == 0) return;
  const TFloatRect B = FMap->Bounds(THiddenElements::heSkip);
  if (B.Width < 1e-4 || B.Height < 1e-4) return;
  SetZoom(FTransform.FitZoom(B));
  ScrollWindow().SetScrollOrigin(FTransform.CenteringOrigin(B));
}

void TMindMapViewer::ZoomToRect(const TRect& R, TScrollMotion Motion, double MaxZoomLimit) {
  ZoomAtSelection(FTransform.RectZoom(R, MaxZoomLimit));
  CenterOnMapPoint({R.Left + (R.Right - R.Left) / 2.0, R.Top + (R.Bottom - R.Top) / 2.0}, Motion);
}

double TMindMapViewer::EditorScaleFactor() noexcept {
  return GEditorScaleFactor;
}

void TMindMapViewer::SetEditorScaleFactor(double F) {
  if (F < MinEditorScale) F = MinEditorScale;
  if (F >= MaxEditorScale) F = MaxEditorScale;
  if (F == GEditorScaleFactor) return;
  GEditorScaleFactor = F;
  for (TMindMapViewer* V : Instances()) V->RescaleKeepCenter();
}

void TMindMapViewer::RescaleKeepCenter() {
  const TFloatPoint C = FTransform.ClientCenter();
  const TFloatPoint M = FTransform.ClientToMap(C);
  FTransform.SetEditorScale(GEditorScaleFactor);
  ScrollMapPointTo(M, C);
  Invalidate();
}

// ---- Scrolling

void TMindMapViewer::ScrollBy(TPoint D, TScrollMotion Motion) {
  FScrolling.ScrollBy(D, Motion);
}

void TMindMapViewer::CenterOnMapPoint(const TFloatPoint& P, TScrollMotion Motion) {
  const TFloatPoint C = FTransform.MapToClient(P);
  ScrollBy({Round(C.X) - ScrollWindow().ClientWidth() / 2, Round(C.Y) - ScrollWindow().ClientHeight() / 2}, Motion);
}

void TMindMapViewer::ScrollToElement(TMindMapElement* Element, TScrollMotion Motion) {
  if (!Element) return;
  FMap->UpdateLayout();
  CenterOnMapPoint(Element->Position(), Motion);
}

void TMindMapViewer::ScrollToSelectedElement() {
  ScrollToElement(FMap->Selection().GetSelectedElement(), TScrollMotion::smJump);
}

void TMindMapViewer::ScrollToMapCenter() {
  FMap->UpdateLayout();
  const TFloatRect B = FMap->Bounds(THiddenElements::heSkip);
  CenterOnMapPoint({B.Left + B.Width / 2, B.Top + B.Height / 2}, TScrollMotion::smJump);
}

void TMindMapViewer::MakeNodeVisible(TMindMapElement* Element, TScrollMotion Motion) {
  if (!Element) return;
  FMap->UpdateLayout();
  const TFloatPoint D = RevealDelta(FTransform.VisibleMapRect(), Element->Bounds());
  ScrollBy({Round(D.X * FTransform.Scale()), Round(D.Y * FTransform.Scale())}, Motion);
}

void TMindMapViewer::ShowSelection() {
  if (!FMap->IsLoaded()) return;
  TMindMapElement* E = FMap->Selection().GetSelectedElement();
  if (!E) E = FMap->GetMainCentralTheme();
  if (E) MakeNodeVisible(E, TScrollMotion::smJump);
}

// ---- View state and notifications

TViewState TMindMapViewer::GetViewState() const {
  const TPoint O = ScrollWindow().ScrollOrigin();
  return {Round(FTransform.Zoom() * 100), O.X, O.Y, true};
}

void TMindMapViewer::SetViewState(const TViewState& State) {
  SetZoom(State.Zoom / 100.0);
  if (State.HasPosition) ScrollWindow().SetScrollOrigin(FScrolling.LimitOrigin({State.X, State.Y}));
}

void TMindMapViewer::Invalidate() {
  FBuffer.Invalidate();
}

void TMindMapViewer::MapTitleChanged() {
  if (OnMapTitleChanged) OnMapTitleChanged(*this);
}

void TMindMapViewer::StyleSheetChanged(TStyleSheet* Sheet) {
  Invalidate();
  // New maps take the style sheet last used.
  if (Sheet) StyleManager().SetDefaultStyleSheet(Sheet);
  if (OnStyleSheetChanged) OnStyleSheetChanged(Sheet);
}

void TMindMapViewer::LayoutChanged(TMindMapElement*) {
  Invalidate();
}

void TMindMapViewer::PrepareKeptDocument(const TMindMap& Kept) {
  TMapPaintCache::PrepareBranchBoxes(Kept);
}

void TMindMapViewer::SelectionChanged() {
  if (FModes.EditedGroupBorder && FMap->Selection().GetSelectedElement() != FModes.EditedGroupBorder)
    EndGroupBorderMode();
  UpdateToolsVisibility();
  Invalidate();
}

void TMindMapViewer::UpdateToolsVisibility() {
  FModes.ToolsVisible = !FModes.InlineEditing && !FModes.SlideMode && !FMover->Dragging() &&
                        FMap->Selection().GetSelectedElement() && FMap->IsLoaded() && !FModes.CrossLinkSource &&
                        FTransform.Zoom() >= 0.4;
}

void TMindMapViewer::EditorOptionsChanged() {
  if (ScrollWindow().GetHost() && !EditorOptions().ShowEditorHint()) ScrollWindow().GetHost()->SetHint("");
  FMap->InvalidateLayout();
  SelectionChanged();
}

void TMindMapViewer::SetReadOnly(bool Value) {
  if (Value == FModes.ReadOnly) return;
  // A text typed in place before the view turns read-only (a presentation mode, the read-only box)
  // is a change made before, as the others are: it is kept, not cancelled with the interaction.
  if (Value) CommitInplaceEdit();
  FModes.ReadOnly = Value;
  CancelInteraction();
  FMap->Selection().KeepPrimarySelection();
  Invalidate();
}

void TMindMapViewer::SetSlideMode(bool Value) {
  if (Value == FModes.SlideMode) return;
  FModes.SlideMode = Value;
  UpdateToolsVisibility();
  if (IScrollWindowHost* Host = ScrollWindow().GetHost(); Value && Host) {
    Host->SetHint("");
    Host->SetCursor(TViewCursor::vcDefault);
  }
  Invalidate();
}

void TMindMapViewer::SetFocusedSlide(TMapSlide* Slide) {
  if (Slide == FModes.FocusedSlide) return;
  FModes.FocusedSlide = Slide;
  if (FModes.SlideMode) Invalidate();
}

void TMindMapViewer::SetSlideFocus(bool Value) {
  if (Value == FModes.SlideFocus) return;
  FModes.SlideFocus = Value;
  if (FModes.SlideMode) Invalidate();
}

void TMindMapViewer::SetShowStorageOverlay(bool Value) {
  if (Value == FModes.ShowStorageOverlay) return;
  FModes.ShowStorageOverlay = Value;
  Invalidate();
}

void TMindMapViewer::SetInlineEditing(bool Value) {
  if (Value == FModes.InlineEditing) return;
  FModes.InlineEditing = Value;
  if (OnInlineEditingChanged) OnInlineEditingChanged(*this);
}

// ---- Text editing

void TMindMapViewer::EditSelected() {
  TMindMap& M = *FMap;
  if (!M.Selection().GetSelectedElement()) return;
  M.EndEditorInteraction();
  M.Selection().KeepPrimarySelection();
  // Read after the interaction ended, which may have freed the element selected before.
  TMindMapElement* E = M.Selection().GetSelectedElement();
  if (!E || !E->IsVisible()) return;
  if (TMindMapNode* N = AsMindMapNode(E))
    EditNodeText(N);
  else if (E->GetElementType() == etText)
    OpenInplaceEditor(static_cast<TMindMapText*>(E), nullptr, false);
}

void TMindMapViewer::EditNewText(TNewTextEdit Edit) {
  TMindMapElement* E = Edit.Element();
  if (TMindMapNode* N = AsMindMapNode(E))
    EditNodeTextUndoable(N, Edit.TakeState());
  else if (E && E->GetElementType() == etText)
    OpenInplaceEditor(static_cast<TMindMapText*>(E), Edit.TakeState(), Edit.SelectAll());
}

void TMindMapViewer::EditNodeTextUndoable(TMindMapNode*, std::shared_ptr<TIWUndoState> State) {
  if (State) FMap->CommitUndoableOperation(State);
}

void TMindMapViewer::OpenInplaceEditor(TMindMapText*, std::shared_ptr<TIWUndoState> State, bool) {
  if (State) FMap->CommitUndoableOperation(State);
}

// ---- Requests to the owner

void TMindMapViewer::Post(std::function<void()> Call) {
  FPostTarget.Post(std::move(Call));
}

void TMindMapViewer::ShowNoteEditor() {
  Post([this] {
    if (OnShowNotePage) OnShowNotePage(*this);
  });
}

void TMindMapViewer::RequestIconPage() {
  Post([this] {
    if (OnShowIconPage) OnShowIconPage(*this);
  });
}

void TMindMapViewer::RequestDate(TDateClick Click) {
  Post([this, Click] {
    if (OnSetDate) OnSetDate(*this, Click);
  });
}

void TMindMapViewer::RequestVoiceMemo(TMindMapNode& Topic) {
  if (OnPlayVoiceMemo) OnPlayVoiceMemo(*this, Topic);
}

std::string TMindMapViewer::RequestUrl(const std::string& Url) {
  return OnOpenUrl ? OnOpenUrl(*this, Url) : std::string();
}

void TMindMapViewer::RequestMapLink(const TDiagramLink& Link) {
  FLinkToFollow->Assign(&Link);
  Post([this] {
    if (OnFollowMapLink) OnFollowMapLink(*this);
  });
}

void TMindMapViewer::RequestExitMode() {
  if (OnExitModeRequest) OnExitModeRequest(*this);
}

void TMindMapViewer::RequestSlide(TSlideStep Step) {
  const auto& Event = Step == TSlideStep::ssFirst  ? OnFirstSlide
                      : Step == TSlideStep::ssNext ? OnNextSlide
                                                   : OnPreviousSlide;
  if (Event) Event(*this);
}

void TMindMapViewer::ReportLinkError(TMindMapNode& Topic, std::string Message, TLinkFault Fault) {
  // The question is asked outside the press that found the fault, when the press is over; by then
  // the topic may have gone.
  Post([this, Topic = &Topic, Message = std::move(Message), Fault] {
    if (OnLinkError && FMap->IndexOfNode(Topic) >= 0 && Topic->HasLink()) OnLinkError(*this, *Topic, Message, Fault);
  });
}

void TMindMapViewer::RemoveTopicLink(TMindMapNode& Topic) {
  if (GetReadOnly() || FMap->IndexOfNode(&Topic) < 0) return;
  FMap->Selection().SelectElement(&Topic);
  FMap->ContentCommands().RemoveLink();
}

// ---- Selection commands

void TMindMapViewer::SelectAllOfKind(TSelectAllKind Kind) {
  FSelection.SelectAllOfKind(Kind);
  ShowSelection();
}

void TMindMapViewer::SelectSearchMatches() {
  FSelection.SelectSearchMatches();
  ShowSelection();
}

// ---- Painting

bool TMindMapViewer::PaintDragSelection(TCairoContext& Context) {
  return FDragSelector->Paint(Context);
}

void TMindMapViewer::PaintOverlays(TCairoContext& C) {
  iw::PaintDragSelection(C, *this, FTransform.Scale(), FMap->GetMapStyle().GetBackgroundColor());
}

// ---- Input

void TMindMapViewer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FInput.MouseDown(Button, Shift, X, Y);
}

void TMindMapViewer::MouseMove(TShiftState Shift, int X, int Y) {
  FInput.MouseMove(Shift, X, Y);
}

void TMindMapViewer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FInput.MouseUp(Button, Shift, X, Y);
}

bool TMindMapViewer::KeyDown(uint8_t Key, TShiftState Shift) {
  return FInput.KeyDown(Key, Shift);
}

void TMindMapViewer::CancelInteraction() {
  FInput.Cancel();
}

void TMindMapViewer::RequestPopup(TViewPopup Popup, TPoint ClientPoint) {
  Post([this, Popup, ClientPoint] {
    if (OnPopupMenu) OnPopupMenu(*this, Popup, ClientPoint);
  });
}

void TMindMapViewer::ShowToolMenu(TToolId Id, const TFloatPoint& P) {
  const TFloatPoint C = FTransform.MapToClient(P);
  const TPoint At{Round(C.X), Round(C.Y)};
  switch (Id) {
    case nctWordWrap:
      CancelInteraction();
      FMap->ContentCommands().SetDefaultWordWrap();
      ShowSelection();
      break;
    case nctCollapse:
      RequestPopup(TViewPopup::vpCollapseExpand, At);
      break;
    case nctHide:
      RequestPopup(TViewPopup::vpHideShow, At);
      break;
    case nctRotate:
      RequestPopup(TViewPopup::vpRotateFlip, At);
      break;
    default:
      break;
  }
}

}  // namespace iw
