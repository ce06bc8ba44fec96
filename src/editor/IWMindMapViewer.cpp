// The map canvas: zoom, scrolling, painting and the input rules.
#include "editor/IWMindMapViewer.h"

#include <algorithm>
#include <cmath>

#include "editor/EditingOverlays.h"
#include "editor/EditorOptions.h"
#include "editor/LayoutModeChoices.h"
#include "editor/MapCommandFallbacks.h"
#include "editor/MapPainterAdapter.h"
#include "editor/NodeCreatorTools.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/basics/MarkDownParsers.h"
#include "model/basics/RelationPaths.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/MapSlides.h"
#include "model/pictures/MapPictures.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Colors.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iw {

using enum TShiftStateItem;

namespace {

constexpr double ZoomTolerance = 1e-8;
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

TFloatPoint ToFloat(TPoint P) {
  return {static_cast<double>(P.X), static_cast<double>(P.Y)};
}

}  // namespace

// ---- Zoom steps

const std::vector<double>& ZoomSteps() {
  static const std::vector<double> Steps = [] {
    std::vector<double> S;
    double V = 0.01;
    for (; V <= 0.09001; V += 0.01) S.push_back(V);
    for (V = 0.1; V <= 0.35001; V += 0.05) S.push_back(V);
    for (; V < 1.9001; V += 0.1) S.push_back(V);
    for (V = 2.0; V <= 5.001; V += 0.2) S.push_back(V);
    return S;
  }();
  return Steps;
}

double NextZoomUp(double Zoom) {
  for (double S : ZoomSteps())
    if (S > Zoom + ZoomTolerance) return S;
  return MaxZoom;
}

double NextZoomDown(double Zoom) {
  const std::vector<double>& Steps = ZoomSteps();
  for (auto It = Steps.rbegin(); It != Steps.rend(); ++It)
    if (*It < Zoom - ZoomTolerance) return *It;
  return MinZoom;
}

// ---- Hints

std::string TrimHintText(std::string_view Text) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  for (size_t I = 0; I <= Text.size(); ++I)
    if (I == Text.size() || Text[I] == '\r' || Text[I] == '\n') {
      Lines.emplace_back(Text.substr(Start, I - Start));
      if (I + 1 < Text.size() && Text[I] == '\r' && Text[I + 1] == '\n') ++I;
      Start = I + 1;
    }
  bool Dropped = false;
  while (Lines.size() > 10) {
    Lines.pop_back();
    Dropped = true;
  }
  size_t Sum = 0;
  for (size_t I = 0; I < Lines.size(); ++I) {
    Sum += static_cast<size_t>(Utf16Length(Lines[I]));
    if (Sum > 512) {
      if (I + 1 < Lines.size()) Dropped = true;
      Lines.resize(I + 1);
      break;
    }
  }
  if (Dropped) Lines.emplace_back("[\u2026]");
  std::string Result;
  for (size_t I = 0; I < Lines.size(); ++I) {
    std::string& L = Lines[I];
    if (Utf16Length(L) > 128) L = Utf16Left(L, 128) + " [\u2026]";
    if (I) Result += "\r";
    Result += L;
  }
  while (!Result.empty() && static_cast<unsigned char>(Result.back()) <= ' ') Result.pop_back();
  return Result;
}

TDisplayHint DisplayHint(std::string_view Hint) {
  TDisplayHint H;
  std::string Text(Hint);
  if (!Hint.empty() && Hint[0] == '@') {
    const size_t Bar = Hint.find('|');
    H.Title = Hint.substr(1, Bar == std::string_view::npos ? std::string_view::npos : Bar - 1);
    Text = Bar == std::string_view::npos ? std::string() : UnescapeLineBreaks(Hint.substr(Bar + 1));
  }
  Text = ReplaceLineBreaks(Text, "\n");
  const size_t First = Text.find_first_not_of('\n');
  H.Text = First == std::string::npos ? std::string() : Text.substr(First);
  return H;
}

// ---- The viewer

const std::vector<TMindMapViewer*>& EditorInstances() {
  return Instances();
}

TMindMapViewer::TMindMapViewer()
    : FMap(std::make_unique<TMindMap>()),
      FLinkToFollow(std::make_unique<TDiagramLink>(nullptr)),
      FPainter(std::make_shared<TMindMapPainterAdapter>()) {
  FDpiFactor = ScreenPixelsPerInch() / 96.0;
  FBaseScale = FDpiFactor * GEditorScaleFactor;
  FScale = FZoom * FBaseScale;
  FDeselectTimer.OnTimer = [this](TTimerPoolComponent&) { DeselectTimerFired(); };
  FAutoScrollTimer.SetInterval(20);
  FAutoScrollTimer.OnTimer = [this](TTimerPoolComponent&) { AutoScrollTick(); };
  SetDoubleClickTime(400);
  SetRelationHitTolerance(FDpiFactor);
  FMover = std::make_unique<TMindMapElementMover>(*this);
  FMover->SetTouchFactor(FDpiFactor);
  FMover->SetSnapEngine(&FSnapEngine);
  FDragSelector = std::make_unique<TDragSelector>(*this, [this] { return FScale; });
  FNavigator = std::make_unique<TKeyboardNavigator>(*FMap);
  // The map holds its view by a shared reference that owns nothing: the viewer owns the map.
  FMap->SetEditor(std::shared_ptr<IMindMapEditor>(std::shared_ptr<void>(), this));
  FMap->Close();
  SetLargeChange(400);
  SetSmallChange(50);
  KeyboardScrolling = false;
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
  FScroller.OnActiveChanged = nullptr;
  FMover->Reset();
  FMap->SetEditor(nullptr);
}

void TMindMapViewer::SetPainter(std::shared_ptr<IMapPainter> Painter) {
  FPainter = Painter ? std::move(Painter) : std::make_shared<TMindMapPainterAdapter>();
  Invalidate();
}

void TMindMapViewer::SetMoveDrops(IMoveDropCommands* Drops) {
  FMover->Reset();
  FMover = std::make_unique<TMindMapElementMover>(*this, Drops);
  FMover->SetTouchFactor(FDpiFactor);
  FMover->SetSnapEngine(&FSnapEngine);
}

void TMindMapViewer::SetDoubleClickTime(int Ms) {
  FDeselectTimer.SetInterval(Ms + 150);
  if (FMover) FMover->SetDoubleClickTime(Ms);
  if (TNodeCreatorTools* Tools = GetNodeCreatorTools()) Tools->SetDoubleClickTime(Ms);
}

// ---- Coordinates

TFloatPoint TMindMapViewer::MapToClient(const TFloatPoint& P) const noexcept {
  const TPoint O = ScrollOrigin();
  return {P.X * FScale - O.X, P.Y * FScale - O.Y};
}

TFloatPoint TMindMapViewer::ClientToMap(const TFloatPoint& P) const noexcept {
  const TPoint O = ScrollOrigin();
  return {(O.X + P.X) / FScale, (O.Y + P.Y) / FScale};
}

TFloatRect TMindMapViewer::MapRectToClient(const TFloatRect& R) const noexcept {
  const TFloatPoint C = MapToClient({R.Left, R.Top});
  return {C.X, C.Y, R.Width * FScale, R.Height * FScale};
}

TFloatRect TMindMapViewer::VisibleMapRect() const noexcept {
  const TPoint O = ScrollOrigin();
  return {O.X / FScale, O.Y / FScale, ClientWidth() / FScale, ClientHeight() / FScale};
}

// ---- Zoom

void TMindMapViewer::SetZoom(double Z) {
  if (Z >= MaxZoom) Z = MaxZoom;
  if (Z < MinZoom) Z = MinZoom;
  if (Z == FZoom) return;
  FZoom = Z;
  FScale = Z * FBaseScale;
  UpdateToolsVisibility();
  Invalidate();
  if (OnZoomChanged) OnZoomChanged(*this);
}

void TMindMapViewer::ZoomAt(const TFloatPoint& C, double Z) {
  if (Z == FZoom) return;
  const TFloatPoint M = ClientToMap(C);
  SetZoom(Z);
  ScrollMapPointTo(M, C);
}

void TMindMapViewer::ScrollMapPointTo(const TFloatPoint& M, const TFloatPoint& C) {
  const TFloatPoint P = MapToClient(M);
  ScrollBy({-Round(C.X - P.X), -Round(C.Y - P.Y)}, TScrollMotion::smJump);
}

void TMindMapViewer::ZoomAtSelection(double Z) {
  TFloatPoint C{ClientWidth() / 2.0, ClientHeight() / 2.0};
  if (TMindMapNode* N = AsMindMapNode(FMap->GetSelectedElement())) C = MapToClient(N->Position());
  ZoomAt(C, Z);
}

void TMindMapViewer::ZoomIn() {
  ZoomAtSelection(NextZoomUp());
}
void TMindMapViewer::ZoomOut() {
  ZoomAtSelection(NextZoomDown());
}

void TMindMapViewer::ZoomToFit() {
  if (FMap->GetNodeCount() == 0) return;
  const TFloatRect B = FMap->Bounds(THiddenElements::heSkip);
  if (B.Width < 1e-4 || B.Height < 1e-4) return;
  const double S = std::min(ClientHeight() / B.Height, ClientWidth() / B.Width);
  const double Z = S / FBaseScale;
  SetZoom(Z >= MaxZoom / 0.9 ? Z : Z * 0.9);
  SetScrollOrigin({Round(B.Left * FScale - (ClientWidth() - B.Width * FScale) / 2),
                   Round(B.Top * FScale - (ClientHeight() - B.Height * FScale) / 2)});
}

void TMindMapViewer::ZoomToRect(const TRect& R, TScrollMotion Motion, double MaxZoomLimit) {
  const double SX = R.Right == R.Left ? 100000.0 : ClientWidth() / static_cast<double>(R.Right - R.Left);
  const double SY = R.Bottom == R.Top ? 100000.0 : ClientHeight() / static_cast<double>(R.Bottom - R.Top);
  double Z = std::min(SX, SY) / FBaseScale;
  if (MaxZoomLimit > 0.1) Z = std::min(Z, MaxZoomLimit);
  ZoomAtSelection(Z);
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
  const TFloatPoint C{ClientWidth() / 2.0, ClientHeight() / 2.0};
  const TFloatPoint M = ClientToMap(C);
  FBaseScale = GEditorScaleFactor * FDpiFactor;
  FScale = FZoom * FBaseScale;
  ScrollMapPointTo(M, C);
  Invalidate();
}

// ---- Scrolling

void TMindMapViewer::ScrollBy(TPoint D, TScrollMotion Motion) {
  if (D.X == 0 && D.Y == 0) return;
  StopScrollAnimation();
  if (Motion == TScrollMotion::smAnimated)
    FScrollAnimator.Start(D);
  else
    OffsetOrigin(D);
}

void TMindMapViewer::CenterOnMapPoint(const TFloatPoint& P, TScrollMotion Motion) {
  const TFloatPoint C = MapToClient(P);
  ScrollBy({Round(C.X) - ClientWidth() / 2, Round(C.Y) - ClientHeight() / 2}, Motion);
}

void TMindMapViewer::ScrollToElement(TMindMapElement* Element, uint32_t Flags) {
  if (!Element) return;
  FMap->UpdateLayout();
  CenterOnMapPoint(Element->Position(), Flags ? TScrollMotion::smAnimated : TScrollMotion::smJump);
}

void TMindMapViewer::ScrollToSelectedElement() {
  ScrollToElement(FMap->GetSelectedElement(), 0);
}

void TMindMapViewer::ScrollToMapCenter() {
  FMap->UpdateLayout();
  const TFloatRect B = FMap->Bounds(THiddenElements::heSkip);
  CenterOnMapPoint({B.Left + B.Width / 2, B.Top + B.Height / 2}, TScrollMotion::smJump);
}

void TMindMapViewer::MakeNodeVisible(TMindMapElement* Element, uint32_t Flags) {
  if (!Element) return;
  FMap->UpdateLayout();
  const TFloatRect V = VisibleMapRect();
  const TFloatRect N = Element->Bounds();
  auto Axis = [](double VStart, double VSize, double NStart, double NSize) {
    if (VSize > NSize + 60) {
      double D = NStart - 30 - VStart;
      if (D > 0) {
        D = NStart + NSize + 30 - (VStart + VSize);
        if (D < 0) D = 0;
      }
      return D;
    }
    return NStart + NSize / 2 - (VStart + VSize / 2);
  };
  const double DX = Axis(V.Left, V.Width, N.Left, N.Width);
  const double DY = Axis(V.Top, V.Height, N.Top, N.Height);
  ScrollBy({Round(DX * FScale), Round(DY * FScale)}, Flags ? TScrollMotion::smAnimated : TScrollMotion::smJump);
}

void TMindMapViewer::ShowSelection() {
  if (!FMap->IsLoaded()) return;
  TMindMapElement* E = FMap->GetSelectedElement();
  if (!E) E = FMap->GetMainCentralTheme();
  if (E) MakeNodeVisible(E, 0);
}

TPoint TMindMapViewer::ValidateOrigin(TPoint Proposed) {
  const double CW = ClientWidth(), CH = ClientHeight();
  const double MX = CW * 0.85, MY = CH * 0.85;
  const TFloatRect B = FMap->Bounds(THiddenElements::heInclude);
  const double S = FScale;
  int X = std::min(Proposed.X, Round(MX + B.Right() * S - CW));
  if (const int Lower = Round(B.Left * S - MX); Lower >= X) X = Lower;
  int Y = std::min(Proposed.Y, Round(MY + B.Bottom() * S - CH));
  if (const int Lower = Round(B.Top * S - MY); Lower >= Y) Y = Lower;
  return {X, Y};
}

// ---- View state and notifications

TViewState TMindMapViewer::GetViewState() const {
  const TPoint O = ScrollOrigin();
  return {Round(FZoom * 100), O.X, O.Y, true};
}

void TMindMapViewer::SetViewState(const TViewState& State) {
  SetZoom(State.Zoom / 100.0);
  if (State.HasPosition) SetScrollOrigin(ValidateOrigin({State.X, State.Y}));
}

class TMindMapViewer::TNoteRepaints {
 public:
  explicit TNoteRepaints(TMindMapViewer& Viewer)
      : FViewer(Viewer), FOld(std::exchange(Viewer.FCollectingDamage, true)) {
    FViewer.FDamageSeen = false;
  }
  ~TNoteRepaints() { FViewer.FCollectingDamage = FOld; }
  TNoteRepaints(const TNoteRepaints&) = delete;
  TNoteRepaints& operator=(const TNoteRepaints&) = delete;
  bool Seen() const noexcept { return FViewer.FDamageSeen; }

 private:
  TMindMapViewer& FViewer;
  bool FOld;
};

void TMindMapViewer::Invalidate() {
  if (FCollectingDamage) {
    FDamageSeen = true;
    return;
  }
  FDragShown.reset();
  TInfiniteScrollWindow::Invalidate();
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

void TMindMapViewer::SelectionChanged() {
  if (EditedGroupBorder && FMap->GetSelectedElement() != EditedGroupBorder) EndGroupBorderMode();
  UpdateToolsVisibility();
  Invalidate();
}

void TMindMapViewer::UpdateToolsVisibility() {
  FToolsVisible = !FInlineEditing && !FSlideMode && !FMover->Dragging() && FMap->GetSelectedElement() &&
                  FMap->IsLoaded() && !CrossLinkSource && FZoom >= 0.4;
}

void TMindMapViewer::EditorOptionsChanged() {
  if (GetHost() && !EditorOptions().ShowEditorHint()) GetHost()->SetHint("");
  FMap->InvalidateLayout();
  SelectionChanged();
}

void TMindMapViewer::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  CancelInteraction();
  FMap->KeepPrimarySelection();
  Invalidate();
}

void TMindMapViewer::SetSlideMode(bool Value) {
  if (Value == FSlideMode) return;
  FSlideMode = Value;
  UpdateToolsVisibility();
  if (Value && GetHost()) {
    GetHost()->SetHint("");
    GetHost()->SetCursor(TViewCursor::vcDefault);
  }
  Invalidate();
}

void TMindMapViewer::SetFocusedSlide(TMapSlide* Slide) {
  if (Slide == FFocusedSlide) return;
  FFocusedSlide = Slide;
  if (FSlideMode) Invalidate();
}

void TMindMapViewer::SetSlideFocus(bool Value) {
  if (Value == FSlideFocus) return;
  FSlideFocus = Value;
  if (FSlideMode) Invalidate();
}

void TMindMapViewer::SetShowStorageOverlay(bool Value) {
  if (Value == FShowStorageOverlay) return;
  FShowStorageOverlay = Value;
  Invalidate();
}

void TMindMapViewer::SetInlineEditing(bool Value) {
  if (Value == FInlineEditing) return;
  FInlineEditing = Value;
  if (OnInlineEditingChanged) OnInlineEditingChanged(*this);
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

bool TMindMapViewer::ClickTopicPart(TMindMapNode& T, const TFloatPoint& P, int X, int Y) {
  switch (T.HitTestPart(P)) {
    case nhpIcon:
      if (FReadOnly) return false;
      Post([this] {
        if (OnShowIconPage) OnShowIconPage(*this);
      });
      return true;
    case nhpLinkIcon:
      return FollowTopicLink(T);
    case nhpVoiceMemo:
      if (!T.HasVoiceMemo()) return false;
      FMap->SelectElement(&T);
      if (OnPlayVoiceMemo) OnPlayVoiceMemo(*this, T);
      return true;
    case nhpCheckbox:
      return ClickCheckbox(T, X, Y);
    case nhpDate:
    case nhpDateIcon: {
      const TDateClick Click = T.HitTestPart(P) == nhpDate ? TDateClick::dcDate : TDateClick::dcDateIcon;
      if (FReadOnly || (Click == TDateClick::dcDate && T.IsEmpty())) return false;
      FMap->SelectElement(&T);
      Post([this, Click] {
        if (OnSetDate) OnSetDate(*this, Click);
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

bool TMindMapViewer::FollowTopicLink(TMindMapNode& T) {
  const TDiagramLink* Link = T.GetLink();
  if (!Link) return false;
  FMap->SelectElement(&T);
  if (!Link->IsValid()) {
    ReportLinkError(T, Translate("editor_linked_map_not_found", "Linked Mind Map not found"));
    return true;
  }
  switch (Link->GetKind()) {
    case dlkUrl:
      if (OnOpenUrl) {
        std::string Failure = OnOpenUrl(*this, Link->GetTarget());
        if (!Failure.empty()) ReportLinkError(T, std::move(Failure));
      }
      break;
    case dlkPhoneContact:
    case dlkEmailContact:
      FeedbackCenter().ShowFeedback(
          Translate("unable_to_open_contact_error_title", "Unable to open Contact"),
          Format("%s\r%s",
                 Translate("unable_to_open_contact_error_message_windows", "Windows edition cannot open contacts"),
                 Link->GetTarget()),
          fkError);
      break;
    case dlkDiagramRef:
    case dlkCloudMapRef:
    case dlkCloudDocRef:
      FLinkToFollow->Assign(Link);
      Post([this] {
        if (OnFollowMapLink) OnFollowMapLink(*this);
      });
      break;
  }
  return true;
}

void TMindMapViewer::ReportLinkError(TMindMapNode& Topic, std::string Message) {
  // The question is asked outside the press that found the fault, when the press is over; by then
  // the topic may have gone.
  Post([this, Topic = &Topic, Message = std::move(Message)] {
    if (OnLinkError && FMap->IndexOfNode(Topic) >= 0 && Topic->HasLink()) OnLinkError(*this, *Topic, Message);
  });
}

void TMindMapViewer::RemoveTopicLink(TMindMapNode& Topic) {
  if (GetReadOnly() || FMap->IndexOfNode(&Topic) < 0) return;
  FMap->SelectElement(&Topic);
  FMap->RemoveLink();
}

// ---- Selection commands

void TMindMapViewer::SelectAllOfKind(TSelectAllKind Kind) {
  {
    TMapUpdate Update(*FMap);
    FMap->SelectElement(nullptr);
    auto Add = [&](TMindMapElement* E) { FMap->ToggleSelected(E, TSelectionRole::srPrimary); };
    auto AddContained = [&](const TCompositeElement& C, TMindMapElementType Type) {
      for (int I = 0; I < C.GetElementCount(); ++I)
        if (C.GetElement(I)->GetElementType() == Type) Add(C.GetElement(I));
    };
    using enum TSelectAllKind;
    for (int I = 0; I < FMap->GetNodeCount(); ++I) {
      TMindMapNode* N = FMap->GetNode(I);
      switch (Kind) {
        case sakTopics:
          Add(N);
          break;
        case sakImages:
          AddContained(*N, etImage);
          break;
        case sakTexts:
          AddContained(*N, etText);
          AddContained(N->GetParentRelation(), etText);
          break;
        case sakRelations:
          if (N->GetParent()) Add(&N->GetParentRelation());
          break;
        case sakCrossLinks:
          break;
      }
    }
    for (int I = 0; I < FMap->GetCrossLinkCount(); ++I) {
      TCrossLink* L = FMap->GetCrossLink(I);
      if (Kind == sakTexts) AddContained(*L, etText);
      if (Kind == sakCrossLinks || Kind == sakRelations) Add(L);
    }
  }
  ShowSelection();
}

void TMindMapViewer::SelectSearchMatches() {
  {
    TMapUpdate Update(*FMap);
    FMap->SelectElement(nullptr);
    for (int I = 0; I < FMap->GetNodeCount(); ++I)
      if (FMap->GetNode(I)->SearchHit) FMap->ToggleSelected(FMap->GetNode(I), TSelectionRole::srPrimary);
  }
  ShowSelection();
}

// ---- Painting

bool TMindMapViewer::PaintDragSelection(TCairoContext& Context) {
  return FDragSelector->Paint(Context);
}

TMapPaintFlags TMindMapViewer::PaintFlags() {
  TMapPaintFlags F = mpfViewerBase;
  if (FMover->Pressed()) F |= mpfElementPressed;
  if (FMover->Dragging()) {
    F |= mpfFast;
  } else if (FScroller.IsActive() && static_cast<int64_t>(ClientWidth()) * ClientHeight() > 1944000) {
    F |= mpfFast;
    // A full paint follows once the pan ends.
    FScroller.OnActiveChanged = [this](TMindMapScroller& S) {
      if (S.IsActive()) return;
      S.OnActiveChanged = nullptr;
      Invalidate();
    };
  }
  if (FScale < 0.55) F |= mpfSmallScale;
  if (FSlideMode) {
    F = (F | mpfSlides | mpfFocusDimming) & ~mpfScreen;
    // Marking the slide's elements is needed for the dimming even when the rest stays visible.
    if (FFocusedSlide && FFocusedSlide->FocusElements() && FSlideFocus) F |= mpfSlideFocus;
  } else {
    if (FAutoFocuser.Active()) {
      FAutoFocuser.Apply(*FMap);
      if (FAutoFocuser.Active()) F |= mpfFocusDimming;
    }
    if (FReadOnly) F |= mpfReadOnly;
  }
  return F;
}

void TMindMapViewer::DrawNoMapMessage(TCairoContext& C) {
  const std::string Text = Translate("editor_no_mindmap_selected", "No Mind Map selected");
  C.SelectFontFace("Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  C.SetFontSize(12 * FDpiFactor);
  cairo_text_extents_t E{};
  C.TextExtents(Text, E);
  C.SetSourceColor(0xFF000000);
  C.MoveTo((ClientWidth() - E.width) / 2 - E.x_bearing, Round(8 * FDpiFactor) - E.y_bearing);
  C.ShowText(Text);
}

namespace {

void DrawPicture(TCairoContext& C, const TMapPicture* Picture, double X, double Y) {
  const TImageSurface* Surface = Picture ? Picture->GetImageSurface() : nullptr;
  if (!Surface) return;
  C.SetSourceSurface(*Surface, X, Y);
  C.Paint();
}

}  // namespace

void TMindMapViewer::DrawLockedPicture(TCairoContext& C) {
  if (!FLockedPicture)
    FLockedPicture =
        LoadPngResourceSurface(ScreenImageLevel(ScreenPixelsPerInch()) >= 1 ? "locked_128_png" : "locked_64_png");
  if (!FLockedPicture) return;
  const double W = FLockedPicture->GetWidth();
  DrawPicture(C, FLockedPicture.get(), W / 4, W / 4);
}

void TMindMapViewer::DrawStorageOverlay(TCairoContext& C) {
  if (!FStorageOverlayPicture) FStorageOverlayPicture = LoadPngResourceSurface("recycler_128_png");
  if (!FStorageOverlayPicture) return;
  DrawPicture(C, FStorageOverlayPicture.get(), (ClientWidth() - FStorageOverlayPicture->GetWidth()) / 2,
              (ClientHeight() - FStorageOverlayPicture->GetHeight()) / 2);
}

void TMindMapViewer::RefreshBuffer(TCairoContext& C) {
  const std::optional<TFloatRect> DragShown = std::exchange(FDragShown, std::nullopt);
  const bool Loaded = FMap->IsLoaded();
  // Once per refresh (during a drag every layout update reworks all connections), and what it
  // changes is painted now: it asks for no second refresh.
  if (Loaded) {
    TNoteRepaints Noting(*this);
    FMap->UpdateLayout();
  }
  ClearBufferDirty();
  const std::optional<TFloatRect> DragNow = DragShown ? DragDamage() : std::nullopt;
  if (!Loaded || !DragNow) return PaintMapArea(C, VisibleMapRect());
  // Whole pixels around what changed, so that the clip needs no antialiasing at its edges.
  const TFloatRect Changed = UnionFloatRect(*DragShown, *DragNow);
  const TFloatPoint A = MapToClient({Changed.Left, Changed.Top}), B = MapToClient({Changed.Right(), Changed.Bottom()});
  const TRect R{std::max(int(std::floor(A.X)) - 1, 0), std::max(int(std::floor(A.Y)) - 1, 0),
                std::min(int(std::ceil(B.X)) + 1, ClientWidth()), std::min(int(std::ceil(B.Y)) + 1, ClientHeight())};
  if (R.IsEmpty()) return;
  TCairoSaveGuard Guard(C);
  C.Rectangle(R.Left, R.Top, R.Width(), R.Height());
  C.Clip();
  const TFloatPoint M = ClientToMap({double(R.Left), double(R.Top)});
  PaintMapArea(C, {M.X, M.Y, R.Width() / FScale, R.Height() / FScale});
}

void TMindMapViewer::PaintMapArea(TCairoContext& C, const TFloatRect& Area) {
  const bool Loaded = FMap->IsLoaded();
  C.SetSourceColor(Loaded ? ColorToArgb(FMap->GetMapStyle().GetBackgroundColor()) : 0xFF808080);
  C.Paint();
  if (!Loaded) {
    DrawNoMapMessage(C);
  } else {
    if (IsWriteLocked()) DrawLockedPicture(C);
    {
      TCairoSaveGuard Guard(C);
      const TPoint O = ScrollOrigin();
      C.Translate(-O.X, -O.Y);
      C.Scale(FScale, FScale);
      const TFloatRect Clip{Area.Left - 10, Area.Top - 10, Area.Width + 20, Area.Height + 20};
      TMapPaintRequest Request{Clip, FScale, PaintFlags(), this, {}};
      // Leader lines, handle stems and guides lie over hulls, group borders and relations, under
      // the topics.
      if (!FSlideMode)
        Request.UnderTopics = [this](TCairoContext& Under) {
          if (FMover->Pressed()) PaintLeaderLines(*FMap, Under);
          PaintEditingUnderlays(*FMap, Under, FToolsVisible ? GetNodeCreatorTools() : nullptr, FSnapEngine, FScale);
        };
      FPainter->PaintMap(*FMap, C, Request);
      PaintOverlays(C);
    }
    if (FShowStorageOverlay) DrawStorageOverlay(C);
  }
  C.SetSourceColor(ColorToArgb(0xA0A0A0));
  C.SetLineWidth(1);
  C.Rectangle(0.5, 0.5, ClientWidth() - 1, ClientHeight() - 1);
  C.Stroke();
}

namespace {

// Where a line is drawn: its end and control points (a curve stays inside them), the lead-in and
// the corners, and its labels, grown by its width.
TFloatRect RelationPaintBounds(const TMindMapRelation& R) {
  const TRelationPath& P = R.GetPath();
  TFloatRectUnion U;
  for (const TFloatPoint& Q : {P.P0, P.P1, P.P2, P.P3}) U.Add({Q.X, Q.Y, 0, 0});
  if (P.IsElbow() && P.SegmentCount == 4) U.Add({P.MiddleCorner.X, P.MiddleCorner.Y, 0, 0});
  if (P.HasLeadIn) U.Add({P.LeadInPoint.X, P.LeadInPoint.Y, 0, 0});
  if (P.HasUnderlineEnd) U.Add({P.UnderlineEnd.X, P.UnderlineEnd.Y, 0, 0});
  TFloatRect B = U.Rect();
  R.AddElementsBounds(B);
  const double W = P.LineWidth + std::abs(P.Taper);
  return {B.Left - W, B.Top - W, B.Width + 2 * W, B.Height + 2 * W};
}

}  // namespace

std::optional<TFloatRect> TMindMapViewer::DragDamage() const {
  const TMindMapElement* Dragged = FMover->Element();
  if (!FMover->Dragging() || !Dragged) return std::nullopt;
  const TMindMapElementType Kind = Dragged->GetElementType();
  if (Kind != etNode && Kind != etImage && Kind != etText) return std::nullopt;
  // Lines drawn to a baseline or from left and right share their trunks with their siblings.
  if (FMap->GetMapStyle().GetConnectionStyle() != mcsCentered) return std::nullopt;
  // What elements draw around their bounds (selection marks, halos, indicators, arrow heads), in
  // map units and in pixels.
  const double Margin = 20 + 8 / FScale;
  TFloatRectUnion U;
  auto Add = [&](const TFloatRect& R) {
    U.Add({R.Left - Margin, R.Top - Margin, R.Width + 2 * Margin, R.Height + 2 * Margin});
  };
  auto AddRelation = [&](const TMindMapRelation& R) {
    if (R.HasBothEnds()) Add(RelationPaintBounds(R));
  };
  std::vector<TMindMapNode*> Branch;
  for (TMindMapElement* E : FMap->GetSelection(0xFF)) {
    if (E->GetElementType() != Kind) continue;
    if (Kind != etNode) {
      // Leader lines and call-outs reach to the container.
      Add(E->Bounds());
      if (TCompositeElement* Container = static_cast<TContainedElement*>(E)->GetContainer())
        Add(Container->FullBounds());
      continue;
    }
    auto* N = static_cast<TMindMapNode*>(E);
    // Branch borders and matrix grids are drawn around whole branches.
    for (const TMindMapNode* A = N; A; A = A->GetParent())
      if (A->HasHull() || A->GetLayoutMode() == TLayoutMode::lmMatrix) return std::nullopt;
    Add(N->FullBounds());
    if (N->GetParent()) AddRelation(N->GetParentRelation());
    // The side of a main topic, taken from where it stands, shapes every line of its branch.
    const TMindMapNode* Parent = N->GetParent();
    if (Parent && Parent->GetParentRelation().GetPath().Direction == 0) {
      Branch.clear();
      N->AddSubtreeToList(Branch);
      for (size_t I = 1; I < Branch.size(); ++I) AddRelation(Branch[I]->GetParentRelation());
    } else {
      for (TMindMapNode* Child : N->Children()) AddRelation(Child->GetParentRelation());
    }
  }
  if (Kind == etNode) {
    for (int I = 0; I < FMap->GetCrossLinkCount(); ++I) {
      const TCrossLink* L = FMap->GetCrossLink(I);
      if ((L->GetSource() && L->GetSource()->Selected) || (L->GetTarget() && L->GetTarget()->Selected)) AddRelation(*L);
    }
    for (int I = 0; I < FMap->GetNodeGroupCount(); ++I) {
      const TNodeGroup* G = FMap->GetNodeGroup(I);
      if (std::any_of(G->Nodes().begin(), G->Nodes().end(), [](const TMindMapNode* N) { return N->Selected; }))
        Add(G->Bounds());
    }
  }
  if (const TMindMapNode* Hot = FMap->GetHotNode()) Add(Hot->FullBounds());
  for (const TRearrangeMarker* M : {&FMap->GetRearrangeMarker(), &FMap->GetLabelInsertionMarker()})
    if (M->Valid) Add(M->Rect);
  for (int I = 0; I < FSnapEngine.GetGuideLineCount(); ++I)
    Add(RectFromPoints(FSnapEngine.GetGuideLine(I).StartPoint, FSnapEngine.GetGuideLine(I).EndPoint));
  if (!U.HasRect()) return std::nullopt;
  return U.Rect();
}

bool TMindMapViewer::MoverMouseMove(const TFloatPoint& P, TShiftState Shift) {
  // What the screen shows of the drag: the state now when it is painted, else what the last step
  // left to paint still shows. None: a full repaint is due anyway, or what changes cannot be told.
  const std::optional<TFloatRect> Shown = !BufferDirty() ? DragDamage() : FDragShown;
  if (!Shown) return FMover->MouseMove(P, Shift);
  // A step that also scrolled, zoomed or changed the selection repaints everything.
  struct TViewPrint {
    TPoint Origin;
    double Scale;
    size_t Selected;
    TMindMapElement* Primary;
    bool operator==(const TViewPrint&) const = default;
  };
  auto Print = [this] {
    return TViewPrint{ScrollOrigin(), FScale, FMap->GetSelection(0xFF).size(), FMap->GetSelectedElement()};
  };
  const TViewPrint Start = Print();
  bool Tracked, Changed;
  try {
    TNoteRepaints Noting(*this);
    Tracked = FMover->MouseMove(P, Shift);
    Changed = Noting.Seen();
  } catch (...) {
    Invalidate();
    throw;
  }
  if (!Changed) return Tracked;
  if (Print() == Start && FMover->Dragging()) {
    // The refresh adds what the step changed, once the layout followed it.
    TInfiniteScrollWindow::Invalidate();
    FDragShown = Shown;
  } else {
    Invalidate();
  }
  return Tracked;
}

void TMindMapViewer::PaintOverlays(TCairoContext& C) {
  iw::PaintDragSelection(C, *this, FScale, FMap->GetMapStyle().GetBackgroundColor());
}

// ---- Interaction

bool TMindMapViewer::ToolActive() {
  TNodeCreatorTools* Tools = GetNodeCreatorTools();
  return Tools && Tools->HasActiveTool();
}

bool TMindMapViewer::IsInteracting() {
  return FMover->Pressed() || ToolActive() || FScroller.IsActive() || FInlineEditing || CrossLinkSource ||
         EditedGroupBorder || FDragSelector->IsActive();
}

bool TMindMapViewer::IsIdle() {
  if (FAutoScrollTimer.Enabled() || FMover->Pressed() || ToolActive() || FScroller.IsActive() ||
      FDragSelector->IsActive() || FInlineEditing || CrossLinkSource)
    return false;
  return !EditedGroupBorder;
}

void TMindMapViewer::CancelInteraction() {
  if (FCancelling) return;
  FCancelling = true;
  TScopeExit Done([this] { FCancelling = false; });
  FAutoScrollTimer.SetEnabled(false);
  FAutoScrollDelta = {0, 0};
  StopScrollAnimation();
  FMover->Reset();
  FScroller.Stop();
  FDragSelector->Cancel();
  CloseInplaceEditor();
  EndCrossLinkMode();
  EndGroupBorderMode();
  FMap->CommitPendingEdits();
  if (FDeselectTimer.Enabled()) FDeselectTimer.SetEnabled(false);
  FPressedOnEmpty = false;
  FCursor = FSlideMode ? TViewCursor::vcDefault : TViewCursor::vcBlackArrow;
  if (GetHost()) GetHost()->SetCursor(FCursor);
  UpdateToolsVisibility();
  if (GetHost() && GetHost()->HasMouseCapture()) GetHost()->ReleaseMouse();
}

TMindMapElement* TMindMapViewer::ElementAt(const TFloatPoint& P, TContainedElements Contained) const {
  if (TMindMapElement* E = FMap->HitTest(P, nullptr, Contained)) return E;
  if (TMindMapElement* E = FMap->FindRelationAt(P)) return E;
  return FMap->FindNodeGroupAt(P);
}

void TMindMapViewer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  IScrollWindowHost* Host = GetHost();
  StopScrollAnimation();
  const TFloatPoint P = ClientToMap({static_cast<double>(X), static_cast<double>(Y)});
  if (FSlideMode) {
    CancelInteraction();
    if (Host) {
      Host->TakeFocus();
      Host->CaptureMouse();
    }
    UpdateToolsVisibility();
    UpdateHover(P, Shift);
    return;
  }
  const bool QuickClick = FInlineEditing;
  const bool CrossLinking = CrossLinkSource != nullptr;
  if (!CrossLinking && !EditedGroupBorder) CancelInteraction();
  FPressedOnEmpty = false;
  FeedbackCenter().HideFeedback();
  if (Host) {
    Host->TakeFocus();
    Host->CaptureMouse();
  }
  FLastMousePos = {X, Y};
  const bool Left = Button == TMouseButton::mbLeft;

  auto Finish = [&] {
    UpdateToolsVisibility();
    UpdateHover(P, Shift);
  };
  if (Left && Shift.Contains(ssAlt) && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
      !Shift.Contains(ssDouble)) {
    FScroller.Start({X, Y}, TPanStart::psImmediate);
    return Finish();
  }

  TMindMapElement* E =
      FMap->HitTest(P, nullptr, CrossLinking ? TContainedElements::ceSkip : TContainedElements::ceInclude);
  if (!E && !CrossLinking) {
    if (Left) {
      if (TMindMapNode* T = FMap->FindNodeAt(P)) {
        CancelInteraction();
        if (T->IsVisible()) {
          FMap->SelectElement(T);
          ToggleNodeCollapsed(*FMap, *T);
        } else {
          FMap->SelectElement(&T->GetParentRelation());
          ShowHiddenNode(*FMap, *T);
          FMap->SelectElement(T);
        }
        return Finish();
      }
    }
    E = FMap->FindRelationAt(P);
    if (!E) E = FMap->FindNodeGroupAt(P);
  }

  if (!E) {
    if (!Left) return Finish();
    if (Shift.Contains(ssDouble)) {
      if (CrossLinking) EndCrossLinkMode();
      if (EditedGroupBorder) EndGroupBorderMode();
      if (!FReadOnly) {
        if (FMap->GetSelectedElement()) {
          // A free text or image stands for its topic.
          if (auto* Item = dynamic_cast<TContainedElement*>(FMap->GetSelectedElement()))
            if (TMindMapNode* Container = AsMindMapNode(Item->GetContainer())) FMap->SelectElement(Container);
          AddChildAt(*FMap, P);
        } else {
          AddCentralThemeAt(*FMap, P);
        }
      }
    } else if (Shift.Contains(ssCtrl) && !FReadOnly) {
      FDragSelector->Start(P, Shift.Contains(ssShift) ? TBandMode::bmAdditive : TBandMode::bmReplace);
    } else {
      FPressedOnEmpty = !(CrossLinking || QuickClick || EditedGroupBorder);
      FScroller.Start({X, Y}, TPanStart::psDeferred);
    }
    return Finish();
  }

  if (CrossLinking) {
    if (TMindMapNode* Target = AsMindMapNode(E)) {
      TMindMapElement* Source = CrossLinkSource;
      EndCrossLinkMode();
      auto* SourceNode = AsMindMapNode(Source);
      if (SourceNode && SourceNode != Target) {
        FMap->SelectElement(FMap->AddCrossLink(SourceNode, Target));
      }
      return Finish();
    }
    EndCrossLinkMode();
  }
  if (EditedGroupBorder) {
    if (TMindMapNode* N = AsMindMapNode(E)) {
      FMap->PushUndo(Translate("undoable_op_edit_group_border", "Edit Group Border"));
      TMapUpdate Update(*FMap);
      if (EditedGroupBorder->Contains(N))
        EditedGroupBorder->RemoveMember(N);
      else
        EditedGroupBorder->Add(N);
    }
    return;
  }
  if (!Left) {
    if (FReadOnly || !FMap->HasMultiSelection() || !E->Selected) FMap->SelectElement(E);
    return Finish();
  }
  if (Shift.Contains(ssDouble)) {
    FMap->SelectElement(E);
    const TMindMapElementType Type = E->GetElementType();
    if (FReadOnly) {
      if (Type == etImage) ViewLinkedImage();
    } else if (Type == etNode || Type == etText) {
      FMap->EditSelected();
    } else if (Type == etImage) {
      ViewLinkedImage();
    } else if (Type == etNodeGroup) {
      BeginGroupBorderMode();
    }
    return Finish();
  }
  if (TMindMapNode* T = AsMindMapNode(E);
      T && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && ClickTopicPart(*T, P, X, Y))
    return Finish();
  const auto* Image = dynamic_cast<const TMindMapImage*>(E);
  if ((Image && Image->IsPositionLocked()) || FReadOnly) {
    FMap->SelectElement(E);
    FScroller.Start({X, Y}, TPanStart::psImmediate);
  } else {
    FMover->BeginDrag(E, P, TDragInput::diMouse, Shift);
  }
  Finish();
}

TPoint TMindMapViewer::AutoScrollDeltaAt(int X, int Y) const noexcept {
  auto Step = [](int V, int Size) {
    if (V < 20) return V <= 0 ? -40 : -20;
    if (V > Size - 20) return V < Size ? 20 : 40;
    return 0;
  };
  return {Step(X, ClientWidth()), Step(Y, ClientHeight())};
}

void TMindMapViewer::MouseMove(TShiftState Shift, int X, int Y) {
  if (FSlideMode) return;
  const TFloatPoint P = ClientToMap({static_cast<double>(X), static_cast<double>(Y)});
  if (Shift.Contains(ssLeft)) {
    FAutoScrollDelta = {0, 0};
    if (FMover->Pressed() || FDragSelector->IsActive()) FAutoScrollDelta = AutoScrollDeltaAt(X, Y);
    FAutoScrollTimer.SetEnabled(FAutoScrollDelta.X != 0 || FAutoScrollDelta.Y != 0);
    FLastMousePos = {X, Y};
    if (!MoverMouseMove(P, Shift) && !FScroller.Track({X, Y})) FDragSelector->Track(P);
  }
  UpdateHover(P, Shift);
}

void TMindMapViewer::AutoScrollTick() {
  StopScrollAnimation();
  OffsetOrigin(FAutoScrollDelta);
  if (FMover->Dragging()) FMover->MouseMove(ClientToMap(ToFloat(FLastMousePos)), TShiftState());
}

void TMindMapViewer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FSlideMode) return;
  const TFloatPoint P = ClientToMap({static_cast<double>(X), static_cast<double>(Y)});
  FAutoScrollTimer.SetEnabled(false);
  FAutoScrollDelta = {0, 0};
  if (Button == TMouseButton::mbLeft) {
    bool Owned = FMover->EndDrag();
    if (!Owned) Owned = FScroller.Finish();
    if (!Owned) Owned = FDragSelector->Finish();
    if (!Owned && !Shift.Contains(ssDouble) && FPressedOnEmpty) FDeselectTimer.SetEnabled(true);
    FScroller.Stop();
    FDragSelector->Cancel();
  }
  if (GetHost() && GetHost()->HasMouseCapture()) GetHost()->ReleaseMouse();
  UpdateToolsVisibility();
  UpdateHover(P, Shift);
}

void TMindMapViewer::DeselectTimerFired() {
  FDeselectTimer.SetEnabled(false);
  if (FMap->HasMultiSelection())
    FMap->KeepPrimarySelection();
  else
    FMap->SelectElement(nullptr);
}

bool TMindMapViewer::KeyDown(uint8_t Key, TShiftState Shift) {
  StopScrollAnimation();
  if (FSlideMode) {
    if (HasModifierKeys(Shift)) return false;
    switch (Key) {
      case vkEscape:
        if (OnExitModeRequest) OnExitModeRequest(*this);
        return true;
      case vkSpace:
      case vkNext:
      case vkRight:
      case vkDown:
        if (OnNextSlide) OnNextSlide(*this);
        return true;
      case vkPrior:
      case vkLeft:
      case vkUp:
        if (OnPreviousSlide) OnPreviousSlide(*this);
        return true;
      case vkHome:
        if (OnFirstSlide) OnFirstSlide(*this);
        return true;
      default:
        return false;
    }
  }
  if (HasModifierKeys(Shift)) return false;
  switch (Key) {
    case vkEscape: {
      const bool Busy = IsInteracting();
      CancelInteraction();
      if (Busy) return true;
      if (FMap->HasMultiSelection()) {
        FMap->KeepPrimarySelection();
      } else if (TMindMapElement* E = FMap->GetSelectedElement()) {
        TNodeGroup* Group = nullptr;
        if (TMindMapNode* N = AsMindMapNode(E))
          for (int I = 0; I < FMap->GetNodeGroupCount() && !Group; ++I)
            if (FMap->GetNodeGroup(I)->Contains(N)) Group = FMap->GetNodeGroup(I);
        FMap->SelectElement(Group);
      } else if (OnExitModeRequest) {
        OnExitModeRequest(*this);
      }
      return true;
    }
    case vkPrior:
    case vkNext:
      SetLargeChange(ClientHeight() / 2);
      ScrollStep(TScrollAxis::saVertical, Key == vkPrior ? TScrollCode::scPageUp : TScrollCode::scPageDown);
      return true;
    case vkHome:
    case vkEnd:
      SetLargeChange(ClientWidth() / 2);
      ScrollStep(TScrollAxis::saHorizontal, Key == vkHome ? TScrollCode::scPageUp : TScrollCode::scPageDown);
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

void TMindMapViewer::MouseWheel(TWheelDirection Direction, TShiftState Shift, int X, int Y) {
  StopScrollAnimation();
  const bool Down = Direction == TWheelDirection::wdDown;
  const TEditorOptions& O = EditorOptions();
  if (!Shift.Contains(ssShift) && (Shift.Contains(ssCtrl) == O.CtrlScrollWheelZoom() || Shift.Contains(ssAlt))) {
    const bool ZoomOut = Down != O.RevertScrollWheelZoom();
    ZoomAt({static_cast<double>(X), static_cast<double>(Y)}, ZoomOut ? NextZoomDown() : NextZoomUp());
    return;
  }
  ScrollStep(Shift.Contains(ssShift) ? TScrollAxis::saHorizontal : TScrollAxis::saVertical,
             Down ? TScrollCode::scLineDown : TScrollCode::scLineUp);
}

void TMindMapViewer::GestureZoomBegin(int Distance) {
  FGestureStartDistance = Distance;
  FGestureStartZoom = FZoom;
}

void TMindMapViewer::GestureZoom(const TFloatPoint& Location, int Distance) {
  if (FSlideMode) return;
  ZoomAt(Location, FGestureStartZoom * Distance / std::max(FGestureStartDistance, 1));
}

TMindMapElement* TMindMapViewer::ElementAtClientPoint(const TFloatPoint& Location) {
  CancelInteraction();
  FPressedOnEmpty = false;
  FeedbackCenter().HideFeedback();
  if (IScrollWindowHost* Host = GetHost()) Host->TakeFocus();
  return ElementAt(ClientToMap(Location), TContainedElements::ceInclude);
}

void TMindMapViewer::GestureTwoFingerTap(const TFloatPoint& Location) {
  if (FSlideMode) return;
  // The tap is known only once its fingers lifted: the press it starts on the element (which takes
  // its branch at once, as touch presses do) ends with it, so that no press is left hanging.
  if (TMindMapElement* E = ElementAtClientPoint(Location)) {
    FMover->BeginDrag(E, E->Position(), TDragInput::diTouch, TShiftState());
    FMover->EndDrag();
  }
  Invalidate();
}

void TMindMapViewer::GesturePressAndTap(const TFloatPoint& Location) {
  if (FSlideMode) return;
  if (TMindMapElement* E = ElementAtClientPoint(Location)) FMap->SelectElement(E);
  RequestPopup(TViewPopup::vpContext, {Round(Location.X), Round(Location.Y)});
}

void TMindMapViewer::RequestPopup(TViewPopup Popup, TPoint ClientPoint) {
  Post([this, Popup, ClientPoint] {
    if (OnPopupMenu) OnPopupMenu(*this, Popup, ClientPoint);
  });
}

void TMindMapViewer::ShowToolMenu(int Index, const TFloatPoint& P) {
  const TFloatPoint C = MapToClient(P);
  const TPoint At{Round(C.X), Round(C.Y)};
  switch (Index) {
    case nctWordWrap:
      CancelInteraction();
      FMap->SetDefaultWordWrap();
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

namespace {

std::string ProgressHint(std::string_view Title, int Progress) {
  return MakeTitledHint(Title, Format(Translate("checkbox_progress_value", "Progress: %d%%"), Progress));
}

}  // namespace

std::string DescribeLinkTarget(std::string_view Target, const TMindMapStorage* Storage) {
  if (!Storage) return std::string(Target);
  const std::string Path = ResolveStoragePath(Target, *Storage);
  if (const auto* Folder = dynamic_cast<const TExternalProvider*>(Storage->GetProvider());
      Folder && Folder->ContainsPath(Path))
    return Format("[%s]%s", Folder->Title, Folder->MakeRelativePath(Path));
  return Path;
}

std::string DescribeCloudPath(std::string_view Link, const TMindMapStorage* Storage) {
  constexpr std::string_view Cloud = "cloud://";
  if (Link.size() >= Cloud.size() && SameTextAscii(Link.substr(0, Cloud.size()), Cloud))
    return DescribeLinkTarget(Link.substr(Cloud.size()), Storage);
  return std::string(Link);
}

TMindMapViewer::THoverInfo TMindMapViewer::TopicPartHover(const TMindMapNode& N, TNodeHitPart Part) const {
  const TViewCursor Hand = TViewCursor::vcHandPoint;
  switch (Part) {
    case nhpIcon:
      return {Hand, MakeTitledHint(Translate("undoable_op_change_icon", "Change Icon"),
                                   Translate("click_to_change_icon_hint", "Click to change Icon"))};
    case nhpLinkIcon: {
      const TDiagramLink* L = N.GetLink();
      if (!L) break;
      const std::string Target = L->GetTarget();
      if (!L->IsValid())
        return {Hand, MakeTitledHint(Translate("editor_link_error_dialog_title", "Cannot navigate"),
                                     TrimHintText(Translate("editor_linked_invalid_doc_link", "Invalid Document Link") +
                                                  "\r" + Target))};
      std::string Text;
      switch (L->GetKind()) {
        case dlkDiagramRef:
          Text = Translate("hyperlink_navigate_to_mindmap", "Navigate to MindMap") + "\r" + L->GetDisplayName();
          break;
        case dlkCloudMapRef:
          Text = Translate("hyperlink_navigate_to_mindmap", "Navigate to MindMap") + "\r" +
                 DescribeLinkTarget(Target, DocumentStorage());
          break;
        case dlkUrl:
          Text = Translate("hyperlink_navigate_to_linked_document_hint", "Navigate to the linked document") + "\r" +
                 Target;
          break;
        case dlkCloudDocRef:
          Text = Translate("hyperlink_navigate_to_linked_document_hint", "Navigate to the linked document") + "\r" +
                 DescribeLinkTarget(Target, DocumentStorage());
          break;
        case dlkPhoneContact:
          Text = Translate("hyperlink_navigate_to_phone_contact", "Navigate to Phone Contact") + "\r" + Target;
          break;
        case dlkEmailContact:
          Text = Translate("hyperlink_navigate_to_email_contact", "Navigate to Email Contact") + "\r" + Target;
          break;
      }
      return {Hand, MakeTitledHint(Translate("hyperlink_navigate_to_linked_document", "Navigate"), TrimHintText(Text))};
    }
    case nhpVoiceMemo:
      return {Hand, MakeTitledHint(Translate("voice_memo", "Voice Memo"),
                                   Translate("voice_memo_play_back_hint", "Play back Voice Memo") + "\r" +
                                       DescribeCloudPath(N.GetVoiceMemo(), DocumentStorage()))};
    case nhpCheckbox:
      switch (N.GetCheckboxMode()) {
        case cbmCheckbox:
          return {Hand,
                  N.IsChecked()
                      ? MakeTitledHint(Translate("checkbox_mode_checkbox_checked", "Checkbox - Checked"), "")
                      : MakeTitledHint(Translate("checkbox_mode_checkbox_unchecked", "Checkbox - Unchecked"), "")};
        case cbmProgress:
          return {Hand, ProgressHint(Translate("checkbox_mode_progress", "Progress bar"), N.GetProgress())};
        case cbmRollUpProgress:
          return {Hand, ProgressHint(Translate("checkbox_mode_roll_up_progress", "Roll-Up Progress"), N.GetProgress())};
        case cbmNone:
          return {Hand, ""};
      }
      break;
    case nhpDate:
      if (N.IsEmpty()) return {TViewCursor::vcDefault, MakeTitledHint(Translate("topic_date", "Date"), "")};
      [[fallthrough]];
    case nhpDateIcon:
      return {Hand,
              MakeTitledHint(Translate("topic_date", "Date"), Translate("topic_date_hint", "Click to change date."))};
    case nhpEmbeddedImage:
      if (const TEmbeddedImage* I = N.GetEmbeddedImage(); I && I->GetSurface())
        return {Hand, MakeTitledHint(Translate("embedded_image_entity", "Embedded Image"),
                                     PictureSizeHintLines(I->GetSurface()->GetWidth(), I->GetSurface()->GetHeight(),
                                                          I->GetPictureScale()))};
      break;
    case nhpNone:
    case nhpBody:
      break;
  }
  std::string Text = TrimHintText(Trim(N.HasNote() ? N.GetNotePlainText()
                                       : FReadOnly ? std::string()
                                                   : N.GetPlainText()));
  if (N.GetLayoutMode() != TLayoutMode::lmParent) {
    const TLayoutOptions& O = N.GetLayoutOptions();
    std::string Layout = Translate("layout_mode_title", "Layout mode") + ": " + GetLayoutKindCaption(O.Mode) + " - " +
                         GetLayoutDirectionCaption(O.Direction);
    if (O.Flow != DefaultLayoutFlow(O.Mode)) Layout += " - " + GetLayoutFlowCaption(O.Flow);
    Text = Text.empty() ? Layout : Layout + "\r" + Text;
  }
  return {TViewCursor::vcDefault, MakeTitledHint(Translate("mindmap_topic", "Topic"), Text)};
}

TMindMapViewer::THoverInfo TMindMapViewer::ElementHover(TMindMapElement& E, const TFloatPoint& P,
                                                        TShiftState Shift) const {
  const TViewCursor Default = TViewCursor::vcDefault;
  switch (E.GetElementType()) {
    case etNode: {
      auto& N = static_cast<TMindMapNode&>(E);
      TNodeHitPart Part = N.HitTestPart(P);
      if ((Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) || CrossLinkSource || EditedGroupBorder) Part = nhpBody;
      if (FReadOnly && Part != nhpLinkIcon && Part != nhpVoiceMemo) Part = nhpBody;
      return TopicPartHover(N, Part);
    }
    case etImage: {
      std::string Text = Translate("double_click_to_open_image", "Double click to open image");
      if (!FReadOnly) {
        const TIconSurface& S = static_cast<TMindMapImage&>(E).GetSurface();
        Text +=
            "\r\r" + (S ? PictureSizeHintLines(S->GetWidth(), S->GetHeight(), static_cast<TMindMapImage&>(E).GetScale())
                        : Translate("image_not_found", "Image not found"));
      }
      return {Default, MakeTitledHint(Translate("editor_menu_share_image_condensed", "Image"), Text)};
    }
    case etText:
      return {Default, MakeTitledHint(Translate("label_dialog_title", "Label"), "")};
    case etCrossLink:
    case etParentRelation: {
      std::string Hint = E.GetElementType() == etCrossLink
                             ? MakeTitledHint(Translate("mindmap_crosslink", "Cross Link"), "")
                             : MakeTitledHint(Translate("mindmap_hierarchical_relation", "Hierarchical Relation"), "");
      if (!FReadOnly && static_cast<TMindMapRelation&>(E).IsPathEditable())
        Hint += "\r" + Translate("relation_drag_to_change_path", "Drag to change relation path");
      return {Default, Hint};
    }
    case etNodeGroup:
      return {Default, MakeTitledHint(Translate("mindmap_group_border", "Group Border"), "")};
    case etNone:
      break;
  }
  return {Default, ""};
}

namespace {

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

void TMindMapViewer::UpdateHover(const TFloatPoint& P, TShiftState Shift) {
  IScrollWindowHost* Host = GetHost();
  THoverInfo Info{FSlideMode ? TViewCursor::vcDefault : TViewCursor::vcBlackArrow, ""};
  if (!FSlideMode) {
    TNodeCreatorTools* Tools = GetNodeCreatorTools();
    if (std::optional<TToolHint> Tool = Tools ? Tools->GetToolHint(P) : std::nullopt) {
      Info = {ToolViewCursor(Tool->Cursor), std::move(Tool->Hint)};
    } else if (FMover->Pressed()) {
      Info.Cursor = TViewCursor::vcDefault;
    } else if (TMindMapElement* E = ElementAt(P, TContainedElements::ceInclude)) {
      Info = ElementHover(*E, P, Shift);
    }
  }
  if (Info.Cursor != FCursor) {
    FCursor = Info.Cursor;
    if (Host) Host->SetCursor(Info.Cursor);
  }
  if (Host) Host->SetHint(EditorOptions().ShowEditorHint() ? Info.Hint : std::string());
}

}  // namespace iw
