// Input dispatch of the map view.
#include "editor/ViewInput.h"

#include <algorithm>
#include <optional>
#include <string>

#include "editor/EditorOptions.h"
#include "editor/ElementMover.h"
#include "editor/KeyboardNavigator.h"
#include "editor/LinkLaunchers.h"
#include "editor/MapCommandFallbacks.h"
#include "editor/NodeCreatorTools.h"
#include "editor/ViewBuffer.h"
#include "editor/ViewCompanions.h"
#include "editor/ViewHints.h"
#include "editor/ViewModes.h"
#include "editor/ViewScrolling.h"
#include "editor/ViewSelectionCommands.h"
#include "editor/ViewTransform.h"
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
  // Reached only by a value outside the enumeration, since each named cursor returns above.
  return TViewCursor::vcDefault;
}

}  // namespace

TViewInput::TViewInput(const TViewInputParts& Parts)
    : FParts(Parts), FNavigator(std::make_unique<TKeyboardNavigator>(Parts.Map)) {
  // The timer callbacks capture this, so the object must stay at its address while they can fire.
  // The deselect timer gets its interval from SetDoubleClickTime, not here.
  FDeselectTimer.OnTimer = [this](TTimerPoolComponent&) { DeselectTimerFired(); };
  FAutoScrollTimer.SetInterval(20);
  FAutoScrollTimer.OnTimer = [this](TTimerPoolComponent&) { AutoScrollTick(); };
}

// Defined here, where TKeyboardNavigator is a complete type, as the unique_ptr that owns it needs
// in order to delete it.
TViewInput::~TViewInput() = default;

TInfiniteScrollWindow& TViewInput::Window() const noexcept {
  return FParts.Scrolling.Window();
}

// Can be null, so callers test it before they use focus, capture, cursor or hint.
IScrollWindowHost* TViewInput::WindowHost() const noexcept {
  return FParts.Scrolling.Window().GetHost();
}

TFloatPoint TViewInput::ClientToMap(int X, int Y) const noexcept {
  return FParts.Transform.ClientToMap({static_cast<double>(X), static_cast<double>(Y)});
}

void TViewInput::SetDoubleClickTime(int Ms) {
  // The deselect waits longer than a double click takes: 500 gives 650. The second press on empty
  // space thus comes before it and still finds the selection to which it adds a child.
  FDeselectTimer.SetInterval(Ms + 150);
}

// Returns true when the part has used up the click. On false MouseDown goes on with the same press
// and selects, drags or pans.
bool TViewInput::ClickTopicPart(TMindMapNode& T, const TFloatPoint& P, int X, int Y) {
  switch (T.HitTestPart(P)) {
    case nhpIcon:
      if (FParts.Modes.ReadOnly) return false;
      FParts.Host.RequestIconPage();
      return true;
    case nhpLinkIcon:
      return FollowTopicLink(T);
    case nhpVoiceMemo:
      if (!T.HasVoiceMemo()) return false;
      Map().Selection().SelectElement(&T);
      FParts.Host.RequestVoiceMemo(T);
      return true;
    case nhpCheckbox:
      // The host alone decides on a checkbox click, read-only views included, and needs the client
      // position for it.
      return FParts.Host.ClickCheckbox(T, X, Y);
    case nhpDate:
    case nhpDateIcon: {
      const TDateClick Click = T.HitTestPart(P) == nhpDate ? TDateClick::dcDate : TDateClick::dcDateIcon;
      // The date of an empty topic does not react, though its date icon does; ElementHover shows
      // the same through the cursor.
      if (FParts.Modes.ReadOnly || (Click == TDateClick::dcDate && T.IsEmpty())) return false;
      // The date request carries no topic, so the topic has to be the selected one before it is
      // made.
      Map().Selection().SelectElement(&T);
      FParts.Host.RequestDate(Click);
      return true;
    }
    case nhpNone:
    case nhpBody:
    case nhpEmbeddedImage:
      return false;
  }
  return false;
}

// True as soon as there is a link, even if it cannot be opened: the click is then answered with an
// error and must not start a drag as well.
bool TViewInput::FollowTopicLink(TMindMapNode& T) {
  const TDiagramLink* Link = T.GetLink();
  if (!Link) return false;
  Map().Selection().SelectElement(&T);
  if (!Link->IsValid()) {
    FParts.Host.ReportLinkError(T, Translate("editor_linked_map_not_found", "Linked Mind Map not found"),
                                TLinkFault::lfTargetGone);
    return true;
  }
  switch (Link->GetKind()) {
    case dlkUrl:
      // RequestUrl returns the text of its failure, empty on success. UrlTargetGone then tells a
      // target that no longer exists from one that merely cannot be shown.
      if (std::string Failure = FParts.Host.RequestUrl(Link->GetTarget()); !Failure.empty())
        FParts.Host.ReportLinkError(
            T, std::move(Failure),
            UrlTargetGone(Link->GetTarget()) ? TLinkFault::lfTargetGone : TLinkFault::lfCannotShow);
      break;
    case dlkPhoneContact:
    case dlkEmailContact:
      // Contacts are not opened here; the message gives the target on its second line so that the
      // user can still read it.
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
      FParts.Host.RequestMapLink(*Link);
      break;
  }
  return true;
}

bool TViewInput::ToolActive() {
  TNodeCreatorTools* Tools = FParts.Host.GetNodeCreatorTools();
  return Tools && Tools->HasActiveTool();
}

// Whether there is something for Escape to cancel; it also keeps the arrow keys from moving the
// selection under a running drag or mode.
bool TViewInput::IsInteracting() {
  return Mover().Pressed() || ToolActive() || FParts.Scrolling.Panner().IsActive() || FParts.Modes.InlineEditing ||
         FParts.Modes.CrossLinkSource || FParts.Modes.EditedGroupBorder || FParts.DragSelector.IsActive();
}

// Stricter than the negation of IsInteracting: a running auto-scroll timer also counts as busy.
bool TViewInput::IsIdle() {
  if (FAutoScrollTimer.Enabled() || Mover().Pressed() || ToolActive() || FParts.Scrolling.Panner().IsActive() ||
      FParts.DragSelector.IsActive() || FParts.Modes.InlineEditing || FParts.Modes.CrossLinkSource)
    return false;
  return !FParts.Modes.EditedGroupBorder;
}

// Ends all that may be running, in whatever state it is. Parts that are not active are told to
// stop too, so callers need not test first.
void TViewInput::Cancel() {
  // Closing the editor or ending a mode calls into the host, which may lead back here. The flag
  // turns such a nested call into a no-op, and the scope exit clears it on every way out.
  if (FCancelling) return;
  FCancelling = true;
  TScopeExit Done([this] { FCancelling = false; });
  // Auto-scroll stops before the mover is reset, and its delta is zeroed so that no old step is
  // left for the next drag.
  FAutoScrollTimer.SetEnabled(false);
  FAutoScrollDelta = {0, 0};
  FParts.Scrolling.Animator().Stop();
  Mover().Reset();
  FParts.Scrolling.Panner().Stop();
  FParts.DragSelector.Cancel();
  FParts.Host.CloseInplaceEditor();
  FParts.Host.EndCrossLinkMode();
  FParts.Host.EndGroupBorderMode();
  // Pending edits are committed only after the in-place editor and the pick modes have ended, so
  // that whatever those leave behind is included.
  Map().CommitPendingEdits();
  // A deselect still waiting from an earlier click is dropped, as it would otherwise clear a
  // selection made since.
  if (FDeselectTimer.Enabled()) FDeselectTimer.SetEnabled(false);
  FPressedOnEmpty = false;
  // FCursor is set together with the host's cursor; UpdateHover compares against it and would skip
  // a needed change if the two differed.
  FCursor = FParts.Modes.SlideMode ? TViewCursor::vcDefault : TViewCursor::vcBlackArrow;
  if (WindowHost()) WindowHost()->SetCursor(FCursor);
  FParts.Host.UpdateToolsVisibility();
  if (WindowHost() && WindowHost()->HasMouseCapture()) WindowHost()->ReleaseMouse();
}

void TViewInput::CaptureLost() {
  // What a held button runs: the mover, a handle, a pan, the rubber band. An in-place edit or a
  // pick mode, which no button holds, stays.
  if (Mover().Pressed() || ToolActive() || FParts.Scrolling.Panner().IsActive() || FParts.DragSelector.IsActive() ||
      FAutoScrollTimer.Enabled())
    FParts.Host.CancelInteraction();
  if (WindowHost() && WindowHost()->HasMouseCapture()) WindowHost()->ReleaseMouse();
}

// The first match wins: topics and, if asked for, what they contain come before relations, and
// group borders come last.
TMindMapElement* TViewInput::ElementAt(const TFloatPoint& P, TContainedElements Contained) const {
  if (TMindMapElement* E = Map().HitTests().HitTest(P, nullptr, Contained)) return E;
  if (TMindMapElement* E = Map().HitTests().FindRelationAt(P)) return E;
  return Map().HitTests().FindNodeGroupAt(P);
}

// The order of the tests decides what a press means: slide mode, the Alt pan, empty space, the two
// pick modes, other buttons, double clicks, topic parts and at last a drag. Each stage returns
// once it has used the press.
void TViewInput::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  IScrollWindowHost* Host = WindowHost();
  // The smooth scroll stops before the point is converted, so that P belongs to an origin that no
  // longer moves.
  FParts.Scrolling.Animator().Stop();
  const TFloatPoint P = ClientToMap(X, Y);
  // While slides are shown a press takes focus and capture but selects nothing.
  if (FParts.Modes.SlideMode) {
    FParts.Host.CancelInteraction();
    if (Host) {
      Host->TakeFocus();
      Host->CaptureMouse();
    }
    FParts.Host.UpdateToolsVisibility();
    UpdateHover(P, Shift);
    return;
  }
  // Both are read before CancelInteraction, which closes the editor and would lose the answer.
  const bool QuickClick = FParts.Modes.InlineEditing;
  const bool CrossLinking = FParts.Modes.CrossLinkSource != nullptr;
  // During a pick mode this press is the pick itself, so the mode must survive it.
  if (!CrossLinking && !FParts.Modes.EditedGroupBorder) FParts.Host.CancelInteraction();
  FPressedOnEmpty = false;
  FeedbackCenter().HideFeedback();
  if (Host) {
    Host->TakeFocus();
    Host->CaptureMouse();
  }
  FLastMousePos = {X, Y};
  const bool Left = Button == TMouseButton::mbLeft;

  auto Finish = [&] {
    FParts.Host.UpdateToolsVisibility();
    UpdateHover(P, Shift);
  };
  // Alt alone pans from the press on, even over a topic; with Shift, Ctrl or a double click it has
  // other meanings.
  if (Left && Shift.Contains(ssAlt) && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
      !Shift.Contains(ssDouble)) {
    FParts.Scrolling.Panner().Start({X, Y}, TPanStart::psImmediate);
    return Finish();
  }

  // While a cross link is drawn, contained items are skipped, since only a topic can be its
  // target.
  TMindMapElement* E =
      Map().HitTests().HitTest(P, nullptr, CrossLinking ? TContainedElements::ceSkip : TContainedElements::ceInclude);
  if (!E && !CrossLinking) {
    if (Left) {
      if (TMindMapNode* T = Map().HitTests().FindNodeAt(P)) {
        // This ends a group border mode, which the call near the top had left running.
        FParts.Host.CancelInteraction();
        if (T->IsVisible()) {
          Map().Selection().SelectElement(T);
          ToggleNodeCollapsed(Map(), *T);
        } else {
          // The relation stands in as the selection while the topic is hidden; the topic itself is
          // selected only once it is shown.
          Map().Selection().SelectElement(&T->GetParentRelation());
          ShowHiddenNode(Map(), *T);
          Map().Selection().SelectElement(T);
        }
        return Finish();
      }
    }
    // Relations and borders are tried only after topics, and not at all for a cross link.
    E = Map().HitTests().FindRelationAt(P);
    if (!E) E = Map().HitTests().FindNodeGroupAt(P);
  }

  if (!E) {
    // Another button on empty space leaves the selection as it is.
    if (!Left) return Finish();
    // A double click on empty space ends a pick mode and then adds a topic at the point: a child
    // of the selected topic, or a central theme when nothing is selected.
    if (Shift.Contains(ssDouble)) {
      if (CrossLinking) FParts.Host.EndCrossLinkMode();
      if (FParts.Modes.EditedGroupBorder) FParts.Host.EndGroupBorderMode();
      if (!FParts.Modes.ReadOnly) {
        if (Map().Selection().GetSelectedElement()) {
          // A free text or image stands for its topic.
          if (auto* Item = dynamic_cast<TContainedElement*>(Map().Selection().GetSelectedElement()))
            if (TMindMapNode* Container = AsMindMapNode(Item->GetContainer()))
              Map().Selection().SelectElement(Container);
          FParts.Host.EditNewText(AddChildAt(Map(), P));
        } else {
          FParts.Host.EditNewText(AddCentralThemeAt(Map(), P));
        }
      }
    } else if (Shift.Contains(ssCtrl) && !FParts.Modes.ReadOnly) {
      // Ctrl on empty space draws the rubber band, and Shift with it adds to the selection instead
      // of replacing it. A read-only view pans instead.
      FParts.DragSelector.Start(P, Shift.Contains(ssShift) ? TBandMode::bmAdditive : TBandMode::bmReplace);
    } else {
      // Only a plain press may lead to a deselect. One that closes an in-place edit or belongs to
      // a pick mode does not, so the user keeps the selection.
      FPressedOnEmpty = !(CrossLinking || QuickClick || FParts.Modes.EditedGroupBorder);
      // A deferred pan claims the release only if the mouse moved, which lets MouseUp tell a click
      // on empty space from a drag.
      FParts.Scrolling.Panner().Start({X, Y}, TPanStart::psDeferred);
    }
    return Finish();
  }

  if (CrossLinking) {
    if (TMindMapNode* Target = AsMindMapNode(E)) {
      // The source is taken before the mode ends, because ending it clears the field. Picking the
      // source itself ends the mode without making a link.
      TMindMapElement* Source = FParts.Modes.CrossLinkSource;
      FParts.Host.EndCrossLinkMode();
      auto* SourceNode = AsMindMapNode(Source);
      if (SourceNode && SourceNode != Target) {
        Map().Selection().SelectElement(Map().StructureCommands().AddCrossLink(SourceNode, Target));
      }
      return Finish();
    }
    // Something other than a topic ends the mode, and the press then goes on as an ordinary one.
    FParts.Host.EndCrossLinkMode();
  }
  if (FParts.Modes.EditedGroupBorder) {
    // The command records the step, lays the border out again and refuses to take its last topic.
    if (TMindMapNode* N = AsMindMapNode(E))
      Map().StructureCommands().ToggleNodeGroupMember(FParts.Modes.EditedGroupBorder, N);
    return;
  }
  if (!Left) {
    // Another button on a member of a multiple selection keeps the whole of it, so that a command
    // chosen next applies to all. In a read-only view the pressed element alone is selected.
    if (FParts.Modes.ReadOnly || !Map().Selection().HasMultiSelection() || !E->Selected)
      Map().Selection().SelectElement(E);
    return Finish();
  }
  if (Shift.Contains(ssDouble)) {
    Map().Selection().SelectElement(E);
    const TMindMapElementType Type = E->GetElementType();
    // A read-only view opens images on a double click but starts no editing.
    if (FParts.Modes.ReadOnly) {
      if (Type == etImage) FParts.Host.ViewLinkedImage();
    } else if (Type == etNode || Type == etText) {
      FParts.Host.EditSelected();
    } else if (Type == etImage) {
      FParts.Host.ViewLinkedImage();
    } else if (Type == etNodeGroup) {
      FParts.Host.BeginGroupBorderMode();
    }
    return Finish();
  }
  // Topic parts come before the drag, or the press on an icon would pick up the topic. Ctrl and
  // Alt skip them, as ElementHover shows by treating the parts as body.
  if (TMindMapNode* T = AsMindMapNode(E);
      T && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && ClickTopicPart(*T, P, X, Y))
    return Finish();
  const auto* Image = dynamic_cast<const TMindMapImage*>(E);
  // What may not be moved is selected and the view pans instead. The pan is immediate, so the
  // release belongs to it even without movement.
  if ((Image && Image->IsPositionLocked()) || FParts.Modes.ReadOnly) {
    Map().Selection().SelectElement(E);
    FParts.Scrolling.Panner().Start({X, Y}, TPanStart::psImmediate);
  } else {
    Mover().BeginDrag(E, P, TDragInput::diMouse, Shift);
  }
  Finish();
}

void TViewInput::MouseMove(TShiftState Shift, int X, int Y) {
  if (FParts.Modes.SlideMode) return;
  const TFloatPoint P = ClientToMap(X, Y);
  if (Shift.Contains(ssLeft)) {
    FAutoScrollDelta = {0, 0};
    // Only a dragged element or the rubber band scrolls the view at its edges; a pan moves the
    // view by itself.
    if (Mover().Pressed() || FParts.DragSelector.IsActive())
      FAutoScrollDelta = AutoScrollDelta(X, Y, Window().ClientWidth(), Window().ClientHeight());
    // The timer runs only while there is a step to make, and stops as soon as the pointer moves to
    // where the delta is zero.
    FAutoScrollTimer.SetEnabled(FAutoScrollDelta.X != 0 || FAutoScrollDelta.Y != 0);
    FLastMousePos = {X, Y};
    // The first taker gets the move: the mover, then the pan, then the rubber band.
    if (!FParts.Buffer.MoverMouseMove(P, Shift) && !FParts.Scrolling.Panner().Track({X, Y}))
      FParts.DragSelector.Track(P);
  }
  UpdateHover(P, Shift);
}

// The pointer may rest while the map moves under it. After the origin is shifted, the last client
// position is converted again, so the dragged element stays under the mouse without a mouse move.
void TViewInput::AutoScrollTick() {
  FParts.Scrolling.Animator().Stop();
  Window().OffsetOrigin(FAutoScrollDelta);
  if (Mover().Dragging()) Mover().MouseMove(FParts.Transform.ClientToMap(ToFloat(FLastMousePos)), TShiftState());
}

void TViewInput::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FParts.Modes.SlideMode) return;
  const TFloatPoint P = ClientToMap(X, Y);
  FAutoScrollTimer.SetEnabled(false);
  FAutoScrollDelta = {0, 0};
  if (Button == TMouseButton::mbLeft) {
    // The release goes to the first that claims it, in the same order as the moves. A pan that
    // never moved gives it up, which lets a plain click come through.
    bool Owned = Mover().EndDrag();
    if (!Owned) Owned = FParts.Scrolling.Panner().Finish();
    if (!Owned) Owned = FParts.DragSelector.Finish();
    // The selection is not cleared at once but after the timer, so that a double click can still
    // use it; the release of the double click itself does not start the timer.
    if (!Owned && !Shift.Contains(ssDouble) && FPressedOnEmpty) FDeselectTimer.SetEnabled(true);
    // Whatever was not asked, because an earlier one owned the release, is ended here so that
    // nothing outlives the button.
    FParts.Scrolling.Panner().Stop();
    FParts.DragSelector.Cancel();
  }
  if (WindowHost() && WindowHost()->HasMouseCapture()) WindowHost()->ReleaseMouse();
  FParts.Host.UpdateToolsVisibility();
  UpdateHover(P, Shift);
}

void TViewInput::DeselectTimerFired() {
  // Switched off first, so that one click deselects once instead of at every interval.
  FDeselectTimer.SetEnabled(false);
  FParts.Selection.Deselect();
}

// True means the key is used up; false leaves it to the caller, as for keys with modifiers.
bool TViewInput::KeyDown(uint8_t Key, TShiftState Shift) {
  FParts.Scrolling.Animator().Stop();
  if (FParts.Modes.SlideMode) {
    if (HasModifierKeys(Shift)) return false;
    switch (Key) {
      case vkEscape:
        FParts.Host.RequestExitMode();
        return true;
      case vkSpace:
      case vkNext:
      case vkRight:
      case vkDown:
        FParts.Host.RequestSlide(TSlideStep::ssNext);
        return true;
      case vkPrior:
      case vkLeft:
      case vkUp:
        FParts.Host.RequestSlide(TSlideStep::ssPrevious);
        return true;
      case vkHome:
        FParts.Host.RequestSlide(TSlideStep::ssFirst);
        return true;
      default:
        return false;
    }
  }
  if (HasModifierKeys(Shift)) return false;
  switch (Key) {
    case vkEscape: {
      // Read before the cancel, after which nothing would seem busy. Escape thus goes one step at
      // a time: it ends what runs, else steps out of the selection, and asks to leave the mode
      // only when there is nothing to step out of.
      const bool Busy = IsInteracting();
      FParts.Host.CancelInteraction();
      if (Busy) return true;
      if (!FParts.Selection.StepOut()) FParts.Host.RequestExitMode();
      return true;
    }
    case vkPrior:
    case vkNext:
      // A page is half the window, so a client height of 800 scrolls by 400 and half the old view
      // stays in sight. It is set at each key because the window may have been resized.
      Window().SetLargeChange(Window().ClientHeight() / 2);
      Window().ScrollStep(TScrollAxis::saVertical, Key == vkPrior ? TScrollCode::scPageUp : TScrollCode::scPageDown);
      return true;
    // Home and End scroll sideways by half the width; they do not jump to an edge of the map.
    case vkHome:
    case vkEnd:
      Window().SetLargeChange(Window().ClientWidth() / 2);
      Window().ScrollStep(TScrollAxis::saHorizontal, Key == vkHome ? TScrollCode::scPageUp : TScrollCode::scPageDown);
      return true;
    case vkLeft:
    case vkUp:
    case vkRight:
    case vkDown:
      // A drag or a handle acts on the selection it started with: moving the selection with the
      // button still down would hand the drag to another topic.
      if (!IsInteracting())
        FNavigator->Navigate(Key == vkLeft    ? TArrowKey::akLeft
                             : Key == vkUp    ? TArrowKey::akUp
                             : Key == vkRight ? TArrowKey::akRight
                                              : TArrowKey::akDown);
      // Used up even when the selection stays where it is, so the key does nothing else during a
      // drag.
      return true;
    default:
      return false;
  }
}

void TViewInput::MouseWheel(TWheelDirection Direction, TShiftState Shift, int X, int Y) {
  FParts.Scrolling.Animator().Stop();
  const bool Down = Direction == TWheelDirection::wdDown;
  const TEditorOptions& O = EditorOptions();
  // With CtrlScrollWheelZoom on, the wheel zooms while Ctrl is held; with it off, it zooms while
  // Ctrl is not held. Alt zooms either way, and Shift rules zooming out because it scrolls
  // sideways.
  if (!Shift.Contains(ssShift) && (Shift.Contains(ssCtrl) == O.CtrlScrollWheelZoom() || Shift.Contains(ssAlt))) {
    // Wheel down zooms out unless the option reverses it; then wheel down zooms in.
    const bool ZoomOut = Down != O.RevertScrollWheelZoom();
    const double Zoom = FParts.Transform.Zoom();
    FParts.Host.ZoomAt({static_cast<double>(X), static_cast<double>(Y)},
                       ZoomOut ? NextZoomDown(Zoom) : NextZoomUp(Zoom));
    return;
  }
  Window().ScrollStep(Shift.Contains(ssShift) ? TScrollAxis::saHorizontal : TScrollAxis::saVertical,
                      Down ? TScrollCode::scLineDown : TScrollCode::scLineUp);
}

void TViewInput::GestureZoomBegin(int Distance) {
  FGestureStartDistance = Distance;
  FGestureStartZoom = FParts.Transform.Zoom();
}

void TViewInput::GestureZoom(const TFloatPoint& Location, int Distance) {
  if (FParts.Modes.SlideMode) return;
  // The zoom is worked out from the start of the pinch and not from the last step, so rounding
  // does not add up. Starting at 200 with zoom 1, a distance of 300 gives 1.5. The lower bound of
  // 1 avoids a division by zero.
  FParts.Host.ZoomAt(Location, FGestureStartZoom * Distance / std::max(FGestureStartDistance, 1));
}

// More than a lookup: it prepares for a gesture as MouseDown does for a press, ending what runs,
// hiding the notice and taking the focus. The point is converted only after the cancel.
TMindMapElement* TViewInput::ElementAtClientPoint(const TFloatPoint& Location) {
  FParts.Host.CancelInteraction();
  FPressedOnEmpty = false;
  FeedbackCenter().HideFeedback();
  if (IScrollWindowHost* Host = WindowHost()) Host->TakeFocus();
  return ElementAt(FParts.Transform.ClientToMap(Location), TContainedElements::ceInclude);
}

void TViewInput::GestureTwoFingerTap(const TFloatPoint& Location) {
  if (FParts.Modes.SlideMode) return;
  // The tap is known only once its fingers lifted: the press it starts on the element (which takes
  // its branch at once, as touch presses do) ends with it, so that no press is left hanging.
  if (TMindMapElement* E = ElementAtClientPoint(Location)) {
    // The drag begins and ends without a move in between, so the element is pressed but not
    // shifted.
    Mover().BeginDrag(E, E->Position(), TDragInput::diTouch, TShiftState());
    Mover().EndDrag();
  }
  FParts.Buffer.Invalidate();
}

void TViewInput::GesturePressAndTap(const TFloatPoint& Location) {
  if (FParts.Modes.SlideMode) return;
  if (TMindMapElement* E = ElementAtClientPoint(Location)) Map().Selection().SelectElement(E);
  // The popup is requested over empty space too, with the selection unchanged. Over an element,
  // that element was selected first, so the menu finds it.
  FParts.Host.RequestPopup(TViewPopup::vpContext, {Round(Location.X), Round(Location.Y)});
}

// Tools come first, then a pressed mover, then the element under the point. Slide mode skips them
// all and shows the plain cursor without a hint.
THoverInfo TViewInput::HoverAt(const TFloatPoint& P, TShiftState Shift) {
  THoverInfo Info{FParts.Modes.SlideMode ? TViewCursor::vcDefault : TViewCursor::vcBlackArrow, ""};
  if (!FParts.Modes.SlideMode) {
    TNodeCreatorTools* Tools = FParts.Host.GetNodeCreatorTools();
    if (std::optional<TToolHint> Tool = Tools ? Tools->GetToolHint(P) : std::nullopt) {
      Info = {ToolViewCursor(Tool->Cursor), std::move(Tool->Hint)};
    } else if (Mover().Pressed()) {
      // While an element is held, those it passes over give neither cursor nor hint.
      Info.Cursor = TViewCursor::vcDefault;
    } else if (TMindMapElement* E = ElementAt(P, TContainedElements::ceInclude)) {
      // The context is filled by position: read-only, picking, storage. Both pick modes count as
      // picking.
      Info = ElementHover(*E, P, Shift,
                          {FParts.Modes.ReadOnly, FParts.Modes.CrossLinkSource || FParts.Modes.EditedGroupBorder,
                           FParts.Host.DocumentStorage()});
    }
  }
  // The option silences the text only; the cursor still tells what can be clicked.
  if (!EditorOptions().ShowEditorHint()) Info.Hint.clear();
  return Info;
}

void TViewInput::UpdateHover(const TFloatPoint& P, TShiftState Shift) {
  IScrollWindowHost* Host = WindowHost();
  THoverInfo Info = HoverAt(P, Shift);
  // FCursor holds the cursor last given to the host, which is told only of a change. The hint is
  // passed on every time, so an empty one clears the last.
  if (Info.Cursor != FCursor) {
    FCursor = Info.Cursor;
    if (Host) Host->SetCursor(Info.Cursor);
  }
  if (Host) Host->SetHint(Info.Hint);
}

}  // namespace iw
