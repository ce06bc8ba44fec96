// The back buffer of the map view.
#include "editor/ViewBuffer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "editor/EditingOverlays.h"
#include "editor/ElementMover.h"
#include "editor/MapPainterAdapter.h"
#include "editor/SnapEngines.h"
#include "editor/ViewCompanions.h"
#include "editor/ViewModes.h"
#include "editor/ViewScrolling.h"
#include "editor/ViewTransform.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "model/basics/RelationPaths.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapSlides.h"
#include "model/pictures/MapPictures.h"
#include "platform/Colors.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"

namespace iw {

TViewBuffer::TViewBuffer(const TViewBufferParts& Parts)
    : FParts(Parts), FPainter(std::make_shared<TMindMapPainterAdapter>()) {}

void TViewBuffer::SetPainter(std::shared_ptr<IMapPainter> Painter) {
  FPainter = Painter ? std::move(Painter) : std::make_shared<TMindMapPainterAdapter>();
  Invalidate();
}

TInfiniteScrollWindow& TViewBuffer::Window() const noexcept {
  return FParts.Scrolling.Window();
}

bool TViewBuffer::RepaintsPart() const noexcept {
  return Window().BufferDirty() && FDragShown.has_value();
}

class TViewBuffer::TNoteRepaints {
 public:
  explicit TNoteRepaints(TViewBuffer& Buffer) : FBuffer(Buffer), FOld(std::exchange(Buffer.FCollectingDamage, true)) {
    FBuffer.FDamageSeen = false;
  }
  ~TNoteRepaints() { FBuffer.FCollectingDamage = FOld; }
  TNoteRepaints(const TNoteRepaints&) = delete;
  TNoteRepaints& operator=(const TNoteRepaints&) = delete;
  bool Seen() const noexcept { return FBuffer.FDamageSeen; }

 private:
  TViewBuffer& FBuffer;
  bool FOld;
};

void TViewBuffer::Invalidate() {
  if (FCollectingDamage) {
    FDamageSeen = true;
    return;
  }
  FDragShown.reset();
  FParts.Scrolling.RepaintWindow();
}

TMapPaintFlags TViewBuffer::PaintFlags() {
  TMapPaintFlags F = mpfViewerBase;
  if (Mover().Pressed()) F |= mpfElementPressed;
  if (Mover().Dragging()) {
    F |= mpfFast;
  } else if (FParts.Scrolling.Panner().IsActive() &&
             static_cast<int64_t>(Window().ClientWidth()) * Window().ClientHeight() > 1944000) {
    F |= mpfFast;
    // A full paint follows once the pan ends.
    FParts.Scrolling.Panner().OnActiveChanged = [this](TMindMapScroller& S) {
      if (S.IsActive()) return;
      S.OnActiveChanged = nullptr;
      Invalidate();
    };
  }
  if (FParts.Transform.Scale() < 0.55) F |= mpfSmallScale;
  if (FParts.Modes.SlideMode) {
    F = (F | mpfSlides | mpfFocusDimming) & ~mpfScreen;
    // Marking the slide's elements is needed for the dimming even when the rest stays visible.
    if (FParts.Modes.FocusedSlide && FParts.Modes.FocusedSlide->FocusElements() && FParts.Modes.SlideFocus)
      F |= mpfSlideFocus;
  } else {
    if (FParts.AutoFocuser.Active()) {
      FParts.AutoFocuser.Apply(FParts.Map);
      if (FParts.AutoFocuser.Active()) F |= mpfFocusDimming;
    }
    if (FParts.Modes.ReadOnly) F |= mpfReadOnly;
  }
  return F;
}

void TViewBuffer::DrawNoMapMessage(TCairoContext& C) {
  const std::string Text = Translate("editor_no_mindmap_selected", "No Mind Map selected");
  C.SelectFontFace("Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  C.SetFontSize(12 * FParts.Transform.DpiFactor());
  cairo_text_extents_t E{};
  C.TextExtents(Text, E);
  C.SetSourceColor(0xFF000000);
  C.MoveTo((Window().ClientWidth() - E.width) / 2 - E.x_bearing, Round(8 * FParts.Transform.DpiFactor()) - E.y_bearing);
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

void TViewBuffer::DrawLockedPicture(TCairoContext& C) {
  if (!FLockedPicture)
    FLockedPicture =
        LoadPngResourceSurface(ScreenImageLevel(ScreenPixelsPerInch()) >= 1 ? "locked_128_png" : "locked_64_png");
  if (!FLockedPicture) return;
  const double W = FLockedPicture->GetWidth();
  DrawPicture(C, FLockedPicture.get(), W / 4, W / 4);
}

void TViewBuffer::DrawStorageOverlay(TCairoContext& C) {
  if (!FStorageOverlayPicture) FStorageOverlayPicture = LoadPngResourceSurface("recycler_128_png");
  if (!FStorageOverlayPicture) return;
  DrawPicture(C, FStorageOverlayPicture.get(), (Window().ClientWidth() - FStorageOverlayPicture->GetWidth()) / 2,
              (Window().ClientHeight() - FStorageOverlayPicture->GetHeight()) / 2);
}

void TViewBuffer::Refresh(TCairoContext& C) {
  const std::optional<TFloatRect> DragShown = std::exchange(FDragShown, std::nullopt);
  const bool Loaded = FParts.Map.IsLoaded();
  // Once per refresh (during a drag every layout update reworks all connections), and what it
  // changes is painted now: it asks for no second refresh.
  if (Loaded) {
    TNoteRepaints Noting(*this);
    FParts.Map.UpdateLayout();
  }
  Window().ClearBufferDirty();
  const std::optional<TFloatRect> DragNow = DragShown ? DragDamage() : std::nullopt;
  if (!Loaded || !DragNow) return PaintMapArea(C, FParts.Transform.VisibleMapRect());
  // Whole pixels around what changed, so that the clip needs no antialiasing at its edges.
  const TFloatRect Changed = UnionFloatRect(*DragShown, *DragNow);
  const TFloatPoint A = FParts.Transform.MapToClient({Changed.Left, Changed.Top}),
                    B = FParts.Transform.MapToClient({Changed.Right(), Changed.Bottom()});
  const TRect R{std::max(int(std::floor(A.X)) - 1, 0), std::max(int(std::floor(A.Y)) - 1, 0),
                std::min(int(std::ceil(B.X)) + 1, Window().ClientWidth()),
                std::min(int(std::ceil(B.Y)) + 1, Window().ClientHeight())};
  if (R.IsEmpty()) return;
  TCairoSaveGuard Guard(C);
  C.Rectangle(R.Left, R.Top, R.Width(), R.Height());
  C.Clip();
  const TFloatPoint M = FParts.Transform.ClientToMap({double(R.Left), double(R.Top)});
  PaintMapArea(C, {M.X, M.Y, R.Width() / FParts.Transform.Scale(), R.Height() / FParts.Transform.Scale()});
}

void TViewBuffer::PaintMapArea(TCairoContext& C, const TFloatRect& Area) {
  const bool Loaded = FParts.Map.IsLoaded();
  C.SetSourceColor(Loaded ? ColorToArgb(FParts.Map.GetMapStyle().GetBackgroundColor()) : 0xFF808080);
  C.Paint();
  if (!Loaded) {
    DrawNoMapMessage(C);
  } else {
    if (FParts.Host.IsWriteLocked()) DrawLockedPicture(C);
    {
      TCairoSaveGuard Guard(C);
      const TPoint O = Window().ScrollOrigin();
      C.Translate(-O.X, -O.Y);
      C.Scale(FParts.Transform.Scale(), FParts.Transform.Scale());
      const TFloatRect Clip{Area.Left - 10, Area.Top - 10, Area.Width + 20, Area.Height + 20};
      TMapPaintRequest Request{Clip, FParts.Transform.Scale(), PaintFlags(), &FParts.View, {}};
      // Leader lines, handle stems and guides lie over hulls, group borders and relations, under
      // the topics.
      if (!FParts.Modes.SlideMode)
        Request.UnderTopics = [this, &Map = FParts.Map](TCairoContext& Under) {
          if (Mover().Pressed()) PaintLeaderLines(Map, Under);
          PaintEditingUnderlays(Map, Under, FParts.Modes.ToolsVisible ? FParts.Host.GetNodeCreatorTools() : nullptr,
                                FParts.Snap, FParts.Transform.Scale());
        };
      FPainter->PaintMap(FParts.Map, C, Request);
      FParts.Host.PaintOverlays(C);
    }
    if (FParts.Modes.ShowStorageOverlay) DrawStorageOverlay(C);
  }
  C.SetSourceColor(ColorToArgb(0xA0A0A0));
  C.SetLineWidth(1);
  C.Rectangle(0.5, 0.5, Window().ClientWidth() - 1, Window().ClientHeight() - 1);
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

std::optional<TFloatRect> TViewBuffer::DragDamage() const {
  const TMindMapElement* Dragged = Mover().Element();
  if (!Mover().Dragging() || !Dragged) return std::nullopt;
  const TMindMapElementType Kind = Dragged->GetElementType();
  if (Kind != etNode && Kind != etImage && Kind != etText) return std::nullopt;
  // Lines drawn to a baseline or from left and right share their trunks with their siblings.
  if (FParts.Map.GetMapStyle().GetConnectionStyle() != mcsCentered) return std::nullopt;
  // What elements draw around their bounds (selection marks, halos, indicators, arrow heads), in
  // map units and in pixels.
  const double Margin = 20 + 8 / FParts.Transform.Scale();
  TFloatRectUnion U;
  auto Add = [&](const TFloatRect& R) {
    U.Add({R.Left - Margin, R.Top - Margin, R.Width + 2 * Margin, R.Height + 2 * Margin});
  };
  auto AddRelation = [&](const TMindMapRelation& R) {
    if (R.HasBothEnds()) Add(RelationPaintBounds(R));
  };
  std::vector<TMindMapNode*> Branch;
  for (TMindMapElement* E : FParts.Map.Selection().GetSelection(etsAll)) {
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
    for (int I = 0; I < FParts.Map.GetCrossLinkCount(); ++I) {
      const TCrossLink* L = FParts.Map.GetCrossLink(I);
      if ((L->GetSource() && L->GetSource()->Selected) || (L->GetTarget() && L->GetTarget()->Selected)) AddRelation(*L);
    }
    for (int I = 0; I < FParts.Map.GetNodeGroupCount(); ++I) {
      const TNodeGroup* G = FParts.Map.GetNodeGroup(I);
      if (std::any_of(G->Nodes().begin(), G->Nodes().end(), [](const TMindMapNode* N) { return N->Selected; }))
        Add(G->Bounds());
    }
  }
  if (const TMindMapNode* Hot = FParts.Map.GetHotNode()) Add(Hot->FullBounds());
  for (const TRearrangeMarker* M : {&FParts.Map.GetRearrangeMarker(), &FParts.Map.GetLabelInsertionMarker()})
    if (M->Valid) Add(M->Rect);
  for (int I = 0; I < FParts.Snap.GetGuideLineCount(); ++I)
    Add(RectFromPoints(FParts.Snap.GetGuideLine(I).StartPoint, FParts.Snap.GetGuideLine(I).EndPoint));
  if (!U.HasRect()) return std::nullopt;
  return U.Rect();
}

bool TViewBuffer::MoverMouseMove(const TFloatPoint& P, TShiftState Shift) {
  // What the screen shows of the drag: the state now when it is painted, else what the last step
  // left to paint still shows. None: a full repaint is due anyway, or what changes cannot be told.
  const std::optional<TFloatRect> Shown = !Window().BufferDirty() ? DragDamage() : FDragShown;
  if (!Shown) return Mover().MouseMove(P, Shift);
  // A step that also scrolled, zoomed or changed the selection repaints everything.
  struct TViewPrint {
    TPoint Origin;
    double Scale;
    size_t Selected;
    TMindMapElement* Primary;
    bool operator==(const TViewPrint&) const = default;
  };
  auto Print = [this] {
    return TViewPrint{Window().ScrollOrigin(), FParts.Transform.Scale(),
                      FParts.Map.Selection().GetSelection(etsAll).size(), FParts.Map.Selection().GetSelectedElement()};
  };
  const TViewPrint Start = Print();
  bool Tracked, Changed;
  try {
    TNoteRepaints Noting(*this);
    Tracked = Mover().MouseMove(P, Shift);
    Changed = Noting.Seen();
  } catch (...) {
    Invalidate();
    throw;
  }
  if (!Changed) return Tracked;
  if (Print() == Start && Mover().Dragging()) {
    // The refresh adds what the step changed, once the layout followed it.
    FParts.Scrolling.RepaintWindow();
    FDragShown = Shown;
  } else {
    Invalidate();
  }
  return Tracked;
}

}  // namespace iw
