// Input dispatch of the map view.
#include "editor/ViewInput.h"

#include <algorithm>
#include <optional>
#include <string>

#include "editor/EditorOptions.h"
#include "editor/IWMindMapViewer.h"
#include "editor/KeyboardNavigator.h"
#include "editor/LinkLaunchers.h"
#include "editor/MapCommandFallbacks.h"
#include "editor/NodeCreatorTools.h"
#include "editor/ViewHints.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsHitTests.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/SysUtils.h"

namespace iw {

using enum TShiftStateItem;

namespace {

TFloatPoint ToFloat(TPoint P) {
  return {static_cast<double>(P.X), static_cast<double>(P.Y)};
}

TViewCursor ToolViewCursor(TToolCursor Cursor) {
  switch (Cursor) {
    case TToolCursor::tcDefault:
      return TViewCursor::vcDefault;
    case TToolCursor::tcShapeCreate:
      return TViewCursor::vcShapeCreate;
    case TToolCursor::tcSizeWE:
      return TViewCursor::vcSizeWE;
    case TToolCursor::tcSizeNESW:
      return TViewCursor::vcSizeNESW;
    case TToolCursor::tcSizeNWSE:
      return TViewCursor::vcSizeNWSE;
    case TToolCursor::tcMove:
      return TViewCursor::vcMove;
  }
  return TViewCursor::vcDefault;
}

}  // namespace

TViewInput::TViewInput(TMindMapViewer& Viewer)
    : FViewer(Viewer), FNavigator(std::make_unique<TKeyboardNavigator>(Viewer.MindMap())) {
  FDeselectTimer.OnTimer = [this](TTimerPoolComponent&) { DeselectTimerFired(); };
  FAutoScrollTimer.SetInterval(20);
  FAutoScrollTimer.OnTimer = [this](TTimerPoolComponent&) { AutoScrollTick(); };
}

TViewInput::~TViewInput() = default;

TMindMap& TViewInput::Map() const noexcept {
  return FViewer.MindMap();
}

void TViewInput::SetDoubleClickTime(int Ms) {
  FDeselectTimer.SetInterval(Ms + 150);
}

bool TViewInput::ClickTopicPart(TMindMapNode& T, const TFloatPoint& P, int X, int Y) {
  switch (T.HitTestPart(P)) {
    case nhpIcon:
      if (FViewer.ReadOnly()) return false;
      FViewer.Post([&Viewer = FViewer] {
        if (Viewer.OnShowIconPage) Viewer.OnShowIconPage(Viewer);
      });
      return true;
    case nhpLinkIcon:
      return FollowTopicLink(T);
    case nhpVoiceMemo:
      if (!T.HasVoiceMemo()) return false;
      Map().Selection().SelectElement(&T);
      if (FViewer.OnPlayVoiceMemo) FViewer.OnPlayVoiceMemo(FViewer, T);
      return true;
    case nhpCheckbox:
      return FViewer.ClickCheckbox(T, X, Y);
    case nhpDate:
    case nhpDateIcon: {
      const TDateClick Click = T.HitTestPart(P) == nhpDate ? TDateClick::dcDate : TDateClick::dcDateIcon;
      if (FViewer.ReadOnly() || (Click == TDateClick::dcDate && T.IsEmpty())) return false;
      Map().Selection().SelectElement(&T);
      FViewer.Post([&Viewer = FViewer, Click] {
        if (Viewer.OnSetDate) Viewer.OnSetDate(Viewer, Click);
      });
      return true;
    }
    case nhpNone:
    case nhpBody:
    case nhpEmbeddedImage:
      return false;
  }
  return false;
}

bool TViewInput::FollowTopicLink(TMindMapNode& T) {
  const TDiagramLink* Link = T.GetLink();
  if (!Link) return false;
  Map().Selection().SelectElement(&T);
  if (!Link->IsValid()) {
    FViewer.ReportLinkError(T, Translate("editor_linked_map_not_found", "Linked Mind Map not found"),
                            TLinkFault::lfTargetGone);
    return true;
  }
  switch (Link->GetKind()) {
    case dlkUrl:
      if (FViewer.OnOpenUrl) {
        std::string Failure = FViewer.OnOpenUrl(FViewer, Link->GetTarget());
        if (!Failure.empty())
          FViewer.ReportLinkError(
              T, std::move(Failure),
              UrlTargetGone(Link->GetTarget()) ? TLinkFault::lfTargetGone : TLinkFault::lfCannotShow);
      }
      break;
    case dlkPhoneContact:
    case dlkEmailContact:
      FeedbackCenter().ShowFeedback(
          Translate("unable_to_open_contact_error_title", "Unable to open Contact"),
          Format("%s\r%s",
                 Translate("unable_to_open_contact_error_message_windows", "Windows edition cannot open contacts"),
                 Link->GetTarget()),
          TFeedbackKind::fkError);
      break;
    case dlkDiagramRef:
    case dlkCloudMapRef:
    case dlkCloudDocRef:
      FViewer.FLinkToFollow->Assign(Link);
      FViewer.Post([&Viewer = FViewer] {
        if (Viewer.OnFollowMapLink) Viewer.OnFollowMapLink(Viewer);
      });
      break;
  }
  return true;
}

bool TViewInput::ToolActive() {
  TNodeCreatorTools* Tools = FViewer.GetNodeCreatorTools();
  return Tools && Tools->HasActiveTool();
}

bool TViewInput::IsInteracting() {
  return FViewer.Mover().Pressed() || ToolActive() || FViewer.Scroller().IsActive() || FViewer.InlineEditing() ||
         FViewer.CrossLinkSource || FViewer.EditedGroupBorder || FViewer.DragSelector().IsActive();
}

bool TViewInput::IsIdle() {
  if (FAutoScrollTimer.Enabled() || FViewer.Mover().Pressed() || ToolActive() || FViewer.Scroller().IsActive() ||
      FViewer.DragSelector().IsActive() || FViewer.InlineEditing() || FViewer.CrossLinkSource)
    return false;
  return !FViewer.EditedGroupBorder;
}

void TViewInput::Cancel() {
  if (FCancelling) return;
  FCancelling = true;
  TScopeExit Done([this] { FCancelling = false; });
  FAutoScrollTimer.SetEnabled(false);
  FAutoScrollDelta = {0, 0};
  FViewer.ScrollAnimator().Stop();
  FViewer.Mover().Reset();
  FViewer.Scroller().Stop();
  FViewer.DragSelector().Cancel();
  FViewer.CloseInplaceEditor();
  FViewer.EndCrossLinkMode();
  FViewer.EndGroupBorderMode();
  Map().CommitPendingEdits();
  if (FDeselectTimer.Enabled()) FDeselectTimer.SetEnabled(false);
  FPressedOnEmpty = false;
  FCursor = FViewer.SlideMode() ? TViewCursor::vcDefault : TViewCursor::vcBlackArrow;
  if (FViewer.GetHost()) FViewer.GetHost()->SetCursor(FCursor);
  FViewer.UpdateToolsVisibility();
  if (FViewer.GetHost() && FViewer.GetHost()->HasMouseCapture()) FViewer.GetHost()->ReleaseMouse();
}

TMindMapElement* TViewInput::ElementAt(const TFloatPoint& P, TContainedElements Contained) const {
  if (TMindMapElement* E = Map().HitTests().HitTest(P, nullptr, Contained)) return E;
  if (TMindMapElement* E = Map().HitTests().FindRelationAt(P)) return E;
  return Map().HitTests().FindNodeGroupAt(P);
}

void TViewInput::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  IScrollWindowHost* Host = FViewer.GetHost();
  FViewer.ScrollAnimator().Stop();
  const TFloatPoint P = FViewer.ClientToMap({static_cast<double>(X), static_cast<double>(Y)});
  if (FViewer.SlideMode()) {
    FViewer.CancelInteraction();
    if (Host) {
      Host->TakeFocus();
      Host->CaptureMouse();
    }
    FViewer.UpdateToolsVisibility();
    UpdateHover(P, Shift);
    return;
  }
  const bool QuickClick = FViewer.InlineEditing();
  const bool CrossLinking = FViewer.CrossLinkSource != nullptr;
  if (!CrossLinking && !FViewer.EditedGroupBorder) FViewer.CancelInteraction();
  FPressedOnEmpty = false;
  FeedbackCenter().HideFeedback();
  if (Host) {
    Host->TakeFocus();
    Host->CaptureMouse();
  }
  FLastMousePos = {X, Y};
  const bool Left = Button == TMouseButton::mbLeft;

  auto Finish = [&] {
    FViewer.UpdateToolsVisibility();
    UpdateHover(P, Shift);
  };
  if (Left && Shift.Contains(ssAlt) && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
      !Shift.Contains(ssDouble)) {
    FViewer.Scroller().Start({X, Y}, TPanStart::psImmediate);
    return Finish();
  }

  TMindMapElement* E =
      Map().HitTests().HitTest(P, nullptr, CrossLinking ? TContainedElements::ceSkip : TContainedElements::ceInclude);
  if (!E && !CrossLinking) {
    if (Left) {
      if (TMindMapNode* T = Map().HitTests().FindNodeAt(P)) {
        FViewer.CancelInteraction();
        if (T->IsVisible()) {
          Map().Selection().SelectElement(T);
          ToggleNodeCollapsed(Map(), *T);
        } else {
          Map().Selection().SelectElement(&T->GetParentRelation());
          ShowHiddenNode(Map(), *T);
          Map().Selection().SelectElement(T);
        }
        return Finish();
      }
    }
    E = Map().HitTests().FindRelationAt(P);
    if (!E) E = Map().HitTests().FindNodeGroupAt(P);
  }

  if (!E) {
    if (!Left) return Finish();
    if (Shift.Contains(ssDouble)) {
      if (CrossLinking) FViewer.EndCrossLinkMode();
      if (FViewer.EditedGroupBorder) FViewer.EndGroupBorderMode();
      if (!FViewer.ReadOnly()) {
        if (Map().Selection().GetSelectedElement()) {
          // A free text or image stands for its topic.
          if (auto* Item = dynamic_cast<TContainedElement*>(Map().Selection().GetSelectedElement()))
            if (TMindMapNode* Container = AsMindMapNode(Item->GetContainer()))
              Map().Selection().SelectElement(Container);
          AddChildAt(Map(), P);
        } else {
          AddCentralThemeAt(Map(), P);
        }
      }
    } else if (Shift.Contains(ssCtrl) && !FViewer.ReadOnly()) {
      FViewer.DragSelector().Start(P, Shift.Contains(ssShift) ? TBandMode::bmAdditive : TBandMode::bmReplace);
    } else {
      FPressedOnEmpty = !(CrossLinking || QuickClick || FViewer.EditedGroupBorder);
      FViewer.Scroller().Start({X, Y}, TPanStart::psDeferred);
    }
    return Finish();
  }

  if (CrossLinking) {
    if (TMindMapNode* Target = AsMindMapNode(E)) {
      TMindMapElement* Source = FViewer.CrossLinkSource;
      FViewer.EndCrossLinkMode();
      auto* SourceNode = AsMindMapNode(Source);
      if (SourceNode && SourceNode != Target) {
        Map().Selection().SelectElement(Map().StructureCommands().AddCrossLink(SourceNode, Target));
      }
      return Finish();
    }
    FViewer.EndCrossLinkMode();
  }
  if (FViewer.EditedGroupBorder) {
    if (TMindMapNode* N = AsMindMapNode(E)) {
      Map().PushUndo(Translate("undoable_op_edit_group_border", "Edit Group Border"));
      TMapUpdate Update(Map());
      if (FViewer.EditedGroupBorder->Contains(N))
        FViewer.EditedGroupBorder->RemoveMember(N);
      else
        FViewer.EditedGroupBorder->Add(N);
    }
    return;
  }
  if (!Left) {
    if (FViewer.ReadOnly() || !Map().Selection().HasMultiSelection() || !E->Selected)
      Map().Selection().SelectElement(E);
    return Finish();
  }
  if (Shift.Contains(ssDouble)) {
    Map().Selection().SelectElement(E);
    const TMindMapElementType Type = E->GetElementType();
    if (FViewer.ReadOnly()) {
      if (Type == etImage) FViewer.ViewLinkedImage();
    } else if (Type == etNode || Type == etText) {
      Map().EditSelected();
    } else if (Type == etImage) {
      FViewer.ViewLinkedImage();
    } else if (Type == etNodeGroup) {
      FViewer.BeginGroupBorderMode();
    }
    return Finish();
  }
  if (TMindMapNode* T = AsMindMapNode(E);
      T && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && ClickTopicPart(*T, P, X, Y))
    return Finish();
  const auto* Image = dynamic_cast<const TMindMapImage*>(E);
  if ((Image && Image->IsPositionLocked()) || FViewer.ReadOnly()) {
    Map().Selection().SelectElement(E);
    FViewer.Scroller().Start({X, Y}, TPanStart::psImmediate);
  } else {
    FViewer.Mover().BeginDrag(E, P, TDragInput::diMouse, Shift);
  }
  Finish();
}

void TViewInput::MouseMove(TShiftState Shift, int X, int Y) {
  if (FViewer.SlideMode()) return;
  const TFloatPoint P = FViewer.ClientToMap({static_cast<double>(X), static_cast<double>(Y)});
  if (Shift.Contains(ssLeft)) {
    FAutoScrollDelta = {0, 0};
    if (FViewer.Mover().Pressed() || FViewer.DragSelector().IsActive())
      FAutoScrollDelta = AutoScrollDelta(X, Y, FViewer.ClientWidth(), FViewer.ClientHeight());
    FAutoScrollTimer.SetEnabled(FAutoScrollDelta.X != 0 || FAutoScrollDelta.Y != 0);
    FLastMousePos = {X, Y};
    if (!FViewer.FBuffer.MoverMouseMove(P, Shift) && !FViewer.Scroller().Track({X, Y})) FViewer.DragSelector().Track(P);
  }
  UpdateHover(P, Shift);
}

void TViewInput::AutoScrollTick() {
  FViewer.ScrollAnimator().Stop();
  FViewer.ScrollWindow().OffsetOrigin(FAutoScrollDelta);
  if (FViewer.Mover().Dragging()) FViewer.Mover().MouseMove(FViewer.ClientToMap(ToFloat(FLastMousePos)), TShiftState());
}

void TViewInput::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FViewer.SlideMode()) return;
  const TFloatPoint P = FViewer.ClientToMap({static_cast<double>(X), static_cast<double>(Y)});
  FAutoScrollTimer.SetEnabled(false);
  FAutoScrollDelta = {0, 0};
  if (Button == TMouseButton::mbLeft) {
    bool Owned = FViewer.Mover().EndDrag();
    if (!Owned) Owned = FViewer.Scroller().Finish();
    if (!Owned) Owned = FViewer.DragSelector().Finish();
    if (!Owned && !Shift.Contains(ssDouble) && FPressedOnEmpty) FDeselectTimer.SetEnabled(true);
    FViewer.Scroller().Stop();
    FViewer.DragSelector().Cancel();
  }
  if (FViewer.GetHost() && FViewer.GetHost()->HasMouseCapture()) FViewer.GetHost()->ReleaseMouse();
  FViewer.UpdateToolsVisibility();
  UpdateHover(P, Shift);
}

void TViewInput::DeselectTimerFired() {
  FDeselectTimer.SetEnabled(false);
  FViewer.FSelection.Deselect();
}

bool TViewInput::KeyDown(uint8_t Key, TShiftState Shift) {
  FViewer.ScrollAnimator().Stop();
  if (FViewer.SlideMode()) {
    if (HasModifierKeys(Shift)) return false;
    switch (Key) {
      case vkEscape:
        if (FViewer.OnExitModeRequest) FViewer.OnExitModeRequest(FViewer);
        return true;
      case vkSpace:
      case vkNext:
      case vkRight:
      case vkDown:
        if (FViewer.OnNextSlide) FViewer.OnNextSlide(FViewer);
        return true;
      case vkPrior:
      case vkLeft:
      case vkUp:
        if (FViewer.OnPreviousSlide) FViewer.OnPreviousSlide(FViewer);
        return true;
      case vkHome:
        if (FViewer.OnFirstSlide) FViewer.OnFirstSlide(FViewer);
        return true;
      default:
        return false;
    }
  }
  if (HasModifierKeys(Shift)) return false;
  switch (Key) {
    case vkEscape: {
      const bool Busy = IsInteracting();
      FViewer.CancelInteraction();
      if (Busy) return true;
      if (!FViewer.FSelection.StepOut() && FViewer.OnExitModeRequest) FViewer.OnExitModeRequest(FViewer);
      return true;
    }
    case vkPrior:
    case vkNext:
      FViewer.ScrollWindow().SetLargeChange(FViewer.ClientHeight() / 2);
      FViewer.ScrollWindow().ScrollStep(TScrollAxis::saVertical,
                                        Key == vkPrior ? TScrollCode::scPageUp : TScrollCode::scPageDown);
      return true;
    case vkHome:
    case vkEnd:
      FViewer.ScrollWindow().SetLargeChange(FViewer.ClientWidth() / 2);
      FViewer.ScrollWindow().ScrollStep(TScrollAxis::saHorizontal,
                                        Key == vkHome ? TScrollCode::scPageUp : TScrollCode::scPageDown);
      return true;
    case vkLeft:
      FNavigator->Navigate(TArrowKey::akLeft);
      return true;
    case vkUp:
      FNavigator->Navigate(TArrowKey::akUp);
      return true;
    case vkRight:
      FNavigator->Navigate(TArrowKey::akRight);
      return true;
    case vkDown:
      FNavigator->Navigate(TArrowKey::akDown);
      return true;
    default:
      return false;
  }
}

void TViewInput::MouseWheel(TWheelDirection Direction, TShiftState Shift, int X, int Y) {
  FViewer.ScrollAnimator().Stop();
  const bool Down = Direction == TWheelDirection::wdDown;
  const TEditorOptions& O = EditorOptions();
  if (!Shift.Contains(ssShift) && (Shift.Contains(ssCtrl) == O.CtrlScrollWheelZoom() || Shift.Contains(ssAlt))) {
    const bool ZoomOut = Down != O.RevertScrollWheelZoom();
    FViewer.ZoomAt({static_cast<double>(X), static_cast<double>(Y)},
                   ZoomOut ? FViewer.NextZoomDown() : FViewer.NextZoomUp());
    return;
  }
  FViewer.ScrollWindow().ScrollStep(Shift.Contains(ssShift) ? TScrollAxis::saHorizontal : TScrollAxis::saVertical,
                                    Down ? TScrollCode::scLineDown : TScrollCode::scLineUp);
}

void TViewInput::GestureZoomBegin(int Distance) {
  FGestureStartDistance = Distance;
  FGestureStartZoom = FViewer.Zoom();
}

void TViewInput::GestureZoom(const TFloatPoint& Location, int Distance) {
  if (FViewer.SlideMode()) return;
  FViewer.ZoomAt(Location, FGestureStartZoom * Distance / std::max(FGestureStartDistance, 1));
}

TMindMapElement* TViewInput::ElementAtClientPoint(const TFloatPoint& Location) {
  FViewer.CancelInteraction();
  FPressedOnEmpty = false;
  FeedbackCenter().HideFeedback();
  if (IScrollWindowHost* Host = FViewer.GetHost()) Host->TakeFocus();
  return ElementAt(FViewer.ClientToMap(Location), TContainedElements::ceInclude);
}

void TViewInput::GestureTwoFingerTap(const TFloatPoint& Location) {
  if (FViewer.SlideMode()) return;
  // The tap is known only once its fingers lifted: the press it starts on the element (which takes
  // its branch at once, as touch presses do) ends with it, so that no press is left hanging.
  if (TMindMapElement* E = ElementAtClientPoint(Location)) {
    FViewer.Mover().BeginDrag(E, E->Position(), TDragInput::diTouch, TShiftState());
    FViewer.Mover().EndDrag();
  }
  FViewer.Invalidate();
}

void TViewInput::GesturePressAndTap(const TFloatPoint& Location) {
  if (FViewer.SlideMode()) return;
  if (TMindMapElement* E = ElementAtClientPoint(Location)) Map().Selection().SelectElement(E);
  FViewer.RequestPopup(TViewPopup::vpContext, {Round(Location.X), Round(Location.Y)});
}

THoverInfo TViewInput::HoverAt(const TFloatPoint& P, TShiftState Shift) {
  THoverInfo Info{FViewer.SlideMode() ? TViewCursor::vcDefault : TViewCursor::vcBlackArrow, ""};
  if (!FViewer.SlideMode()) {
    TNodeCreatorTools* Tools = FViewer.GetNodeCreatorTools();
    if (std::optional<TToolHint> Tool = Tools ? Tools->GetToolHint(P) : std::nullopt) {
      Info = {ToolViewCursor(Tool->Cursor), std::move(Tool->Hint)};
    } else if (FViewer.Mover().Pressed()) {
      Info.Cursor = TViewCursor::vcDefault;
    } else if (TMindMapElement* E = ElementAt(P, TContainedElements::ceInclude)) {
      Info = ElementHover(
          *E, P, Shift,
          {FViewer.ReadOnly(), FViewer.CrossLinkSource || FViewer.EditedGroupBorder, FViewer.DocumentStorage()});
    }
  }
  if (!EditorOptions().ShowEditorHint()) Info.Hint.clear();
  return Info;
}

void TViewInput::UpdateHover(const TFloatPoint& P, TShiftState Shift) {
  IScrollWindowHost* Host = FViewer.GetHost();
  THoverInfo Info = HoverAt(P, Shift);
  if (Info.Cursor != FCursor) {
    FCursor = Info.Cursor;
    if (Host) Host->SetCursor(Info.Cursor);
  }
  if (Host) Host->SetHint(Info.Hint);
}

}  // namespace iw
