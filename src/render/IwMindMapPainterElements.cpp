// Free texts, labels and their call-out bubbles, free pictures with their clip shapes and the
// pictures embedded in topics.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "foundation/CairoSurfaces.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/NodeDecorations.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/MapPictures.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/PangoStyleData.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

// An empty text counts as blank too, because all_of holds for an empty range. The unsigned cast
// keeps UTF-8 bytes above 127 from turning negative and passing for blanks.
bool IsBlank(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) <= 32; });
}

// Pictures are stored at a density of 300 dpi and shown at 160: a picture's pixels take 8 / 15 of a
// map unit at scale 1.
constexpr double PictureUnit = 8.0 / 15.0;

// The full-size source of a picture for exports: its surface when the map's resolver knows a file
// for the key that decodes, else none.
std::optional<TImageSurface> FullSizeSurface(const TMindMap& Map, const std::string& Key) {
  IFullSizeImageResolver* Resolver = Map.GetFullSizeImageResolver();
  // Without a resolver, with the high-resolution option off or with an empty key, no file is
  // looked up and the shown picture is used.
  if (!Resolver || !ImageStoreOptions().HighResImagesInExport || Key.empty()) return std::nullopt;
  std::string FileName;
  if (!Resolver->ResolveImage(Key, FileName)) return std::nullopt;
  try {
    return TImageSurface::CreateFromPNG(FileName);
  } catch (const Exception&) {
    // A full-size picture that cannot be read: the shown one is drawn.
    return std::nullopt;
  }
}

}  // namespace

// Elements are painted in index order, so a later one lies over an earlier one. An element that is
// neither an image nor a text is passed over.
void TMindMapPainter::PaintContainedElements(const TCompositeElement& Composite) {
  for (int I = 0; I < Composite.GetElementCount(); ++I) {
    const TContainedElement* E = Composite.GetElement(I);
    if (E->GetElementType() == etImage)
      PaintImage(static_cast<const TMindMapImage&>(*E));
    else if (E->GetElementType() == etText)
      PaintFreeText(static_cast<const TMindMapText&>(*E));
  }
}

// The walk keeps its own stack of frames instead of recursing, so a deep branch costs heap memory
// and not call stack. Next is the index of the child to visit when a frame comes up again.
void TMindMapPainter::PaintRelationElements(const TMindMapNode& Root) {
  // Each visible child's labels, then the child's own branch, before the next child.
  struct TFrame {
    const TMindMapNode* Node;
    int Next;
  };
  const bool Culls = CullsBranch(Root);
  std::vector<TFrame> Frames{{&Root, 0}};
  while (!Frames.empty()) {
    TFrame& F = Frames.back();
    // A collapsed topic ends its frame at once, so no label below it is painted.
    if (F.Node->IsCollapsed() || F.Next >= F.Node->GetChildCount()) {
      Frames.pop_back();
      continue;
    }
    // Next is advanced before the push below, because push_back may move the frames and leave F
    // dangling. F must not be used after it.
    const TMindMapNode* Child = F.Node->GetChild(F.Next++);
    // Skipping a child here skips its whole branch, since no frame is pushed for it.
    if (!Child->IsVisible() || (Culls && BranchCulled(*Child))) continue;
    if (Child->GetParentRelation().HasElements()) PaintContainedElements(Child->GetParentRelation());
    Frames.push_back({Child, 0});
  }
}

void TMindMapPainter::PaintCrossLinkElements() {
  for (const TCrossLink* L : FSelection.CrossLinks())
    if (L->IsVisible() && L->HasElements()) PaintContainedElements(*L);
}

// ---- Free texts

void TMindMapPainter::PaintFreeText(const TMindMapText& Text) {
  const TFloatRect B = Text.Bounds();
  // While a text is being edited in place the painter leaves its spot empty.
  if (FEditing && Text.IsEditing()) return;
  if (!MeetsClip(B)) return;
  const bool Dimmed = IsDimmed(Text);
  if (Dimmed && FHideUnfocused) return;
  const TColor F = Text.GetFillColor();
  bool Callout = false;
  // PaintCallout also fills the text's box. When it finds no geometry it returns false, and the
  // plain rounded box below is painted as for a text without a call-out.
  if (Text.GetStyle().GetCallout() != tcsNone) Callout = PaintCallout(Text, F, Dimmed);
  if (!Callout && F != clNone) {
    FContext.NewPath();
    AddRoundRectPath(FContext, B, 4);
    SetColor(F, Dimmed);
    FContext.Fill();
  }
  const bool Selected = SelectedInEditor(Text);
  const bool Blank = IsBlank(Text.GetPlainText());
  // A call-out shows the selection by its own outline, so only a plain text gets the frame for it.
  // Blank text gets the frame in either case, since it would otherwise have nothing to show where
  // it is.
  if ((!Callout && Selected) || Blank) {
    FContext.NewPath();
    FContext.SetLineWidth(FMap.Selection().HasMultiSelection() ? 3.0 : 1.0);
    SetColor(Selected ? 0x808080 : 0xC0C0C0, Dimmed);
    AddRoundRectPath(FContext, B, 4);
    FContext.Stroke();
  }
  // The test comes after the frame: a blank text keeps its frame but has nothing to lay out.
  if (Blank) return;
  TStyleFontInfo Info = Text.GetStyle().GetFontInfo();
  Info.Align = Text.GetEffectiveAlign();
  const TMindNodeStyleData* Data = &StyleManager().GetTextData();
  // The shared text style is replaced only when the text defines a font of its own, which is then
  // combined with that style.
  if (Info.FontDefined) Data = &ScratchStyleData().AssignWithStyles(*Data, Info.FontStyles, Info.FontSize);
  TColor Color = Text.GetTextColor();
  if (Color == clDefault) Color = clBlack;
  PaintText(Text.GetPlainText(), Text.GetTextRect(), Dimmed, Info, Color, *Data);
}

// Returns false before drawing anything when there is no geometry, so the caller can still paint
// the plain box. On true, both the bubble and its fill are done.
bool TMindMapPainter::PaintCallout(const TMindMapText& Text, TColor FillColor, bool Dimmed) {
  TCalloutGeometry G;
  if (!CalcCalloutGeometry(Text, G)) return false;
  const TFloatRect B = Text.Bounds();
  const double L = B.Left, T = B.Top, W = B.Width, H = B.Height;
  const TColor Outline = FillColor != clNone ? DarkenColor(FillColor) : 0x808080;
  const double Width = SelectedInEditor(Text) ? 2.5 : 1.0;
  FContext.NewPath();
  if (Text.GetStyle().GetCallout() == tcsTapered) {
    // Each corner: its entry point, the corner as control point, its exit point 4 units along.
    const TFloatPoint Corner[4] = {{L, T}, {L + W, T}, {L + W, T + H}, {L, T + H}};
    // Index 0 is the top left corner and the others follow clockwise: 1 top right, 2 bottom right,
    // 3 bottom left. Edge K runs from corner K to the next one, which is how G.Side is read below.
    const TFloatPoint Entry[4] = {{L, T + 4}, {L + W - 4, T}, {L + W, T + H - 4}, {L + 4, T + H}};
    const TFloatPoint Exit[4] = {{L + 4, T}, {L + W, T + 4}, {L + W - 4, T + H}, {L, T + H - 4}};
    auto AddCorner = [&](int K) {
      FContext.LineTo(Entry[K].X, Entry[K].Y);
      FContext.QuadCurveTo(Corner[K].X, Corner[K].Y, Exit[K].X, Exit[K].Y);
    };
    // Corner 0 opens the path by hand because a path has to begin with a MoveTo; AddCorner would
    // begin with a line.
    FContext.MoveTo(Entry[0].X, Entry[0].Y);
    FContext.QuadCurveTo(Corner[0].X, Corner[0].Y, Exit[0].X, Exit[0].Y);
    // Corners up to the tail's edge come first, then the tail, then the rest. With Side 1, the
    // right edge, corner 1 is added, then base, tip and base, then corners 2 and 3. With Side 3
    // the tail follows the last corner and ClosePath completes the left edge.
    for (int K = 1; K <= G.Side; ++K) AddCorner(K);
    // The tail is entered at Base + HalfBase and left at Base - HalfBase. Its sides do not cross
    // as long as HalfBase points against the clockwise run of the edge.
    FContext.LineTo(G.Base.X + G.HalfBase.X, G.Base.Y + G.HalfBase.Y);
    FContext.LineTo(G.Tip.X, G.Tip.Y);
    FContext.LineTo(G.Base.X - G.HalfBase.X, G.Base.Y - G.HalfBase.Y);
    for (int K = G.Side + 1; K <= 3; ++K) AddCorner(K);
    FContext.ClosePath();
    if (FillColor != clNone) {
      SetColor(FillColor, Dimmed);
      // The path is kept, so the outline below follows the same bubble and tail.
      FContext.FillPreserve();
    }
    FContext.SetLineWidth(Width);
    SetColor(Outline, Dimmed);
    FContext.Stroke();
    return true;
  }
  // The line goes down before the box, so the fill covers whatever part of it lies inside the box.
  FContext.MoveTo(G.Base.X, G.Base.Y);
  FContext.LineTo(G.Tip.X, G.Tip.Y);
  FContext.SetLineWidth(Width);
  FContext.SetLineCap(CAIRO_LINE_CAP_ROUND);
  SetColor(Outline, Dimmed);
  FContext.Stroke();
  // The context is shared by the whole paint, so the cap is put back for the strokes that follow.
  FContext.SetLineCap(CAIRO_LINE_CAP_BUTT);
  if (FillColor != clNone) {
    AddRoundRectPath(FContext, B, 4);
    SetColor(FillColor, Dimmed);
    FContext.Fill();
  }
  // Here the line's width alone would not mark the box as selected, so the box gets an outline of
  // the same width.
  if (SelectedInEditor(Text)) {
    AddRoundRectPath(FContext, B, 4);
    SetColor(Outline, Dimmed);
    FContext.Stroke();
  }
  return true;
}

// ---- Pictures

void TMindMapPainter::AddImageClipPath(const TFloatRect& R, TImageClipShape Clip) {
  const double Side = std::min(R.Width, R.Height);
  FContext.NewPath();
  switch (Clip) {
    case TImageClipShape::icsCircle:
      FContext.NewSubPath();
      FContext.Arc(R.Left + R.Width / 2, R.Top + R.Height / 2, Side / 2, 0, 2 * std::numbers::pi);
      break;
    case TImageClipShape::icsEllipse:
      AddEllipsePath(FContext, R);
      break;
    case TImageClipShape::icsSquare:
      // The square is centred in the box: a box of 200 x 100 at the origin gives a side of 100
      // starting at (50, 0).
      AddRoundRectPath(FContext, {R.Left + (R.Width - Side) / 2, R.Top + (R.Height - Side) / 2, Side, Side}, 7);
      break;
    case TImageClipShape::icsRectangle:
      AddRoundRectPath(FContext, R, 7);
      break;
    case TImageClipShape::icsHalfround:
      AddRoundRectPath(FContext, R, Side / 2);
      break;
    default:
      // Any other shape leaves without clipping. Reaching Clip with the empty path would cut away
      // the whole picture.
      return;
  }
  // Clip can only narrow the current region, so the caller has to hold a saved state that brings
  // the old one back; PaintPicture does so with its guard.
  FContext.Clip();
}

void TMindMapPainter::PaintImage(const TMindMapImage& Image) {
  const TFloatRect B = Image.Bounds();
  if (!MeetsClip(B)) return;
  const bool Dimmed = IsDimmed(Image);
  if (Dimmed && FHideUnfocused) return;
  const TMapPicture* Picture = Image.GetSurface().get();
  const TImageSurface* Shown = Picture ? Picture->GetImageSurface() : nullptr;
  // A picture that is absent or has no width is replaced by a white box with a red cross, painted
  // undimmed even in a dimmed map.
  if (!Shown || Picture->GetWidth() < 1) {
    FContext.NewPath();
    AddRectanglePath(FContext, B);
    SetColor(clWhite, false);
    FContext.FillPreserve();
    FContext.SetLineWidth(1);
    SetColor(0x595959, false);
    FContext.Stroke();
    // The cross spans half the box's width in both directions: in a box of 100 x 60 it runs from
    // 25 to 75 across and from 5 to 55 down.
    const double S = B.Width / 2, CX = B.Left + B.Width / 2, CY = B.Top + B.Height / 2;
    FContext.MoveTo(CX - S / 2, CY - S / 2);
    FContext.LineTo(CX + S / 2, CY + S / 2);
    FContext.MoveTo(CX + S / 2, CY - S / 2);
    FContext.LineTo(CX - S / 2, CY + S / 2);
    FContext.SetLineWidth(3);
    SetColor(0x0000FF, false);
    FContext.Stroke();
  } else {
    // Moving the picture back by the crop offset puts its first shown point on the box's corner;
    // the clip hides what sticks out.
    const TFloatPoint Origin{B.Left - Image.GetCropOffset().X, B.Top - Image.GetCropOffset().Y};
    PaintPicture(*Picture, Image.GetImageKey(), B, Image.GetClip(), Origin, Image.GetScale(), Dimmed);
  }
  if (!SelectedInEditor(Image)) return;
  const bool Multi = FMap.Selection().HasMultiSelection();
  // The frame keeps 3 units of distance with a width of 1, or 1 unit with a width of 3 when
  // several things are selected.
  const double G = Multi ? 1 : 3;
  FContext.NewPath();
  AddRoundRectPath(FContext, {B.Left - G, B.Top - G, B.Width + 2 * G, B.Height + 2 * G}, 4);
  FContext.SetLineWidth(Multi ? 3 : 1);
  SetColor(0x595959, false);
  FContext.Stroke();
}

void TMindMapPainter::PaintEmbeddedImage(const TMindMapNode& Node, bool Dimmed) {
  const TEmbeddedImage* Image = Node.GetEmbeddedImage();
  if (!Image) return;
  const TIconSurface Surface = Image->GetSurface();
  // Both sides must be at least 1 pixel, since PaintPicture divides by them.
  if (!Surface || !Surface->GetImageSurface() || Surface->GetWidth() < 1 || Surface->GetHeight() < 1) return;
  const TFloatRect R = TNodeDecorations(Node).GetEmbeddedImageRect();
  const TFloatPoint Origin{R.Left - Image->GetClipOffset().X, R.Top - Image->GetClipOffset().Y};
  PaintPicture(*Surface, Image->GetKey(), R, Image->GetClip(), Origin, Image->GetImageScale(), Dimmed);
}

// Box is the visible part in map units and Origin the place of the picture's top left pixel. They
// differ when the picture is cropped.
void TMindMapPainter::PaintPicture(const TMapPicture& Picture, const std::string& Key, const TFloatRect& Box,
                                   TImageClipShape Clip, const TFloatPoint& Origin, double PictureScale, bool Dimmed) {
  // In exports a full-size source that is larger is drawn instead, scaled down by as much.
  double K = 1;
  std::optional<TImageSurface> Full;
  if (FExportImages) Full = FullSizeSurface(FMap, Key);
  if (Full) {
    // The larger ratio counts. A shown picture of 300 x 200 with a source of 1200 x 800 gives K =
    // 4; at scale 1 the source is drawn at 8 / 15 / 4, so its 1200 pixels take the same 160 units
    // as the 300.
    K = std::max(double(Full->GetWidth()) / Picture.GetWidth(), double(Full->GetHeight()) / Picture.GetHeight());
    // A source that is no larger gains nothing, so it is dropped and K goes back to 1 to match the
    // shown picture.
    if (K <= 1) {
      K = 1;
      Full.reset();
    }
  }
  TCairoSaveGuard Guard(FContext);
  // Box is in map units, so the clip has to be set before the translation and scaling below.
  AddImageClipPath(Box, Clip);
  FContext.Translate(Origin.X, Origin.Y);
  const double S = PictureUnit * PictureScale / K;
  FContext.Scale(S, S);
  PaintSourceSurface(Full ? *Full : *Picture.GetImageSurface(), 0, 0, Dimmed);
}

void TMindMapPainter::PaintSourceSurface(const TImageSurface& Surface, double X, double Y, bool Dimmed) {
  FContext.SetSourceSurface(Surface, X, Y);
  // In cairo the filter belongs to the source pattern, so it has to be set again after each
  // SetSourceSurface.
  FContext.GetSource().SetFilter(FGoodQuality ? CAIRO_FILTER_BEST : CAIRO_FILTER_FAST);
  if (Dimmed)
    FContext.PaintWithAlpha(0.25);
  else
    FContext.Paint();
}

}  // namespace iw
