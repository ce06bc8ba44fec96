// Topic painting: the topics pass, the shape with fill and border, the drop-target halo and the
// decorations (note marker, numbers, check boxes, progress, link icons, voice memos, dates, the
// collapsed indicator and the layout marker).
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/CairoImageLists.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/NodeDecorations.h"
#include "model/pictures/MapPictures.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/Appearance.h"
#include "platform/MainLoop.h"
#include "platform/SysUtils.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintCaches.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

// The luminance is on a scale from 0 to 240; dividing by it gives 0 to 1, which the callers
// compare with 0.75.
double Luminance(TColor Color) {
  return ColorRGBToHLS(Color).Luminance / 240.0;
}

// Adds up the differences of the three channels, so the result runs from 0 to 765. Black and
// 0x0A0A0A are 30 apart.
int ChannelDistance(TColor A, TColor B) {
  int Sum = 0;
  for (int Shift = 0; Shift <= 16; Shift += 8)
    Sum += std::abs(static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF));
  return Sum;
}

// The inset is limited to half of each side, so the result never turns inside out: 8 units taken
// from a width of 10 leave a width of 0 in the middle. A negative inset enlarges the rectangle.
TFloatRect Inset(const TFloatRect& R, double DX, double DY) {
  const double X = std::min(DX, R.Width / 2), Y = std::min(DY, R.Height / 2);
  return {R.Left + X, R.Top + Y, R.Width - 2 * X, R.Height - 2 * Y};
}

bool IsBlankText(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) <= 32; });
}

// The colour of check boxes, progress and the drawn link icons.
struct TBadgeColor {
  TColor Color;
  bool White;
};
TBadgeColor BadgeColor(const TMindMap& Map, const TMindMapNode& Node) {
  const TMindMapStyleBase& Style = Map.GetMapStyle();
  const bool Default = Style.UsesDefaultCheckboxColor();
  const TColor C = Default ? Node.GetStrokeColor() : Style.GetCheckboxColor();
  // White is told only for a colour set in the map's style. A nearly white topic border is used as
  // it is, without the grey replacements.
  const bool White = !Default && (C & 0xFF) > 250 && ((C >> 8) & 0xFF) > 250 && ((C >> 16) & 0xFF) > 250;
  return {C, White};
}

// The program's own pictures at the density of a paint: an SVG resource is rasterised at the box's
// size in device pixels (the last few sizes are kept for the next paints); a picture without one
// comes from the PNG resources.
TIconSurface ResourcePicture(std::string_view Name, const TFloatPoint& Box, double Scale) {
  std::string Svg;
  if (!ReadProgramResource("icons/" + std::string(Name) + ".svg", Svg)) return PngResourceSurfaces().GetSurface(Name);
  // The raster size follows the zoom: a box of 16 units at scale 2 becomes 32 pixels. The limits
  // keep it at 1 pixel or more and cap the memory at large zooms.
  const int W = std::clamp(static_cast<int>(std::lround(Box.X * Scale)), 1, 2048);
  const int H = std::clamp(static_cast<int>(std::lround(Box.Y * Scale)), 1, 2048);
  // The cache below is static and has no lock, so the function is tied to the main thread.
  AssertMainThread();
  static std::map<std::tuple<std::string, int, int>, TIconSurface> Cache;
  const auto Key = std::make_tuple(std::string(Name), W, H);
  if (auto It = Cache.find(Key); It != Cache.end()) return It->second;
  // Each zoom step can add new sizes, so the cache is emptied as a whole once it holds 32
  // pictures.
  if (Cache.size() >= 32) Cache.clear();
  TIconSurface Picture;
  try {
    Picture = MakeSurfacePicture(RenderSvgToSurface(Svg, W, H));
  } catch (const Exception&) {
    Picture = PngResourceSurfaces().GetSurface(Name);
  }
  // A PNG that stands in for an unreadable SVG is kept as well, so the failing SVG is not tried
  // again at this size while the entry lasts.
  Cache.emplace(Key, Picture);
  return Picture;
}

// Asks for what painting the topics ahead of Index reads: the topic, then its style and text.
[[gnu::always_inline]] inline void PrefetchTopics(std::span<const TPaintTopic> Branch, size_t Index) {
  // The topic is fetched two steps ahead and its style and text one step ahead, because finding
  // the latter already reads the topic. Near the end of the branch the tests keep both indexes in
  // range.
  if (Index + 2 * PrefetchStep < Branch.size()) PrefetchObject(Branch[Index + 2 * PrefetchStep].Node);
  if (Index + PrefetchStep < Branch.size()) {
    const TMindMapNode& Node = *Branch[Index + PrefetchStep].Node;
    PrefetchObject(&Node.GetStyle());
    __builtin_prefetch(Node.GetStoredPlainText().data());
  }
}

}  // namespace

TColor TMindMapPainter::GetNodeLineColor(const TMindMapNode& Node) const {
  const TParentRelation& Relation = Node.GetParentRelation();
  // A colour set on the line to the parent wins. A topic without a parent has no such line and
  // uses its palette colour.
  if (Node.GetParent() && Relation.GetStyle().GetColor() != clDefault) return Relation.GetStyle().GetColor();
  return Node.GetPaletteStrokeColor();
}

TFloatPoint TMindMapPainter::GetNoteMarkerCenter(const TMindMapNode& Node) {
  const TFloatRect B = Node.Bounds();
  // The marker sits on the upper border of the shape, so the starting point is the top right
  // corner of the inset bounds. Each case then moves it left to where that shape's border really
  // runs.
  const double Inset0 = Node.GetBorderInset();
  const TFloatRect In = Inset(B, Inset0, Inset0);
  TFloatPoint P{In.Right(), In.Top};
  switch (Node.GetStyle().GetBorderStyle()) {
    case sbsRoundRect:
    case sbsDropRoundRect:
      P.X -= 11;
      break;
    case sbsHalfRound:
      // The marker moves in by the corner's radius, to the point where the straight upper edge
      // ends. The radius is at most half the height, the same limit as in PaintNodeBody apart from
      // the rectangle used.
      P.X -= std::min(B.Height / 2, Node.GetHalfRoundRadius());
      break;
    case sbsEllipse:
    case sbsCircle:
    case sbsDiamond:
      // These shapes touch their upper edge only in the middle, so the marker stays close to it.
      P.X = In.Left + In.Width / 2 + 8;
      break;
    case sbsRectangle:
    case sbsLeftArrow:
    case sbsParallelogram:
      P.X -= 8;
      break;
    case sbsCloud:
      P.X = CloudShapeAnchorX(In);
      break;
    case sbsRightArrow:
      P.X -= Node.GetArrowSlant() + 8;
      break;
    case sbsNone:
      P.X -= 8;
      P.Y -= 2;
      break;
  }
  return P;
}

// ---- The topics pass

void TMindMapPainter::PaintNodes() {
  TMindMapNode* Hot = nullptr;
  if (FEditing) {
    Hot = FMap.GetHotNode();
    // A hot topic that is being edited or is not visible goes back to the ordinary pass and gets
    // no halo.
    if (Hot && (Hot->IsEditing() || !Hot->IsVisible())) Hot = nullptr;
  }
  // Each topic before, and so below, the topics of its branch.
  for (const TMindMapNode* Top : FSelection.TopNodes()) {
    if (CullsBranch(*Top)) {
      // Down the tree, skipping the branches that lie wholly outside the clip rectangle: a view
      // visits the topics in it and their children, however large the map.
      FWalk.assign(1, Top);
      while (!FWalk.empty()) {
        // The reference is to the topic itself and not to the stack's slot, so it stays valid
        // after pop_back and the insert below.
        const TMindMapNode& Node = *FWalk.back();
        FWalk.pop_back();
        if (BranchCulled(Node)) continue;
        if (&Node != Hot) PaintNode(Node);
        // Pushed in reverse, the first child is popped first: for children A, B and C the whole
        // branch of A is painted before B. Hidden topics may be pushed too; PaintNode deals with
        // them.
        FWalk.insert(FWalk.end(), Node.Children().rbegin(), Node.Children().rend());
      }
      continue;
    }
    // When nothing is to be culled the branch comes as a flat list, which is what makes fetching
    // ahead possible.
    const std::span<const TPaintTopic> Branch = Cache().Branch(*Top, FBranchScratch);
    for (size_t I = 0; I < Branch.size(); ++I) {
      PrefetchTopics(Branch, I);
      if (Branch[I].Node != Hot) PaintNode(*Branch[I].Node);
    }
  }
  if (!Hot) return;
  // The hot topic is left out above and painted last, so that it and its halo lie over the other
  // topics. The first call paints only the halo, the second the topic; the flag must be off again
  // by then, because PaintNode and PaintNodeBody leave most of their work out while it is set.
  FHighlightPass = true;
  PaintNode(*Hot);
  FHighlightPass = false;
  PaintNode(*Hot);
}

void TMindMapPainter::PaintNode(const TMindMapNode& Node) {
  if (!Node.IsVisible()) {
    // A hidden topic is shown only while it is selected and placed by hand, and then just as the
    // dashed outline of PaintNodeBody.
    if (Node.Selected && !Node.IsAutoLayout()) PaintNodeBody(Node);
    return;
  }
  const bool Dimmed = IsDimmed(Node);
  if (Dimmed && FHideUnfocused) return;
  const bool InPlace = FEditing && Node.IsEditing();
  // The order of the tests matters: the body has to run in the highlight pass as well, since it
  // draws the halo, and only then does the flag stop the contents. A body outside the clip
  // rectangle returns false and saves its contents too.
  if (!InPlace && PaintNodeBody(Node) && !FHighlightPass) {
    PaintEmbeddedImage(Node, Dimmed);
    if (!FThumbnail) {
      const TNodeDecorations Decorations(Node);
      if (const TNodeIcon* Icon = Node.GetIcon()) {
        const TFloatPoint P = Decorations.GetIconPos();
        // The handle is held in a local, so the picture stays alive while PaintSurface uses the
        // bare pointer.
        const TIconSurface S = Icon->GetSurface();
        PaintSurface(S.get(), Icon->GetSize(), Dimmed, P.X, P.Y);
      }
      // Numbers placed below the topic are painted by PaintNodeBody instead.
      if (FMap.GetAutoNumberingStyle() == TAutoNumberingStyle::ansInside && Node.HasNumbering())
        PaintNumbering(Node, Decorations.GetNumberingPos(), Dimmed);
      if (Node.GetCheckboxMode() == cbmCheckbox)
        PaintCheckbox(Node, Dimmed);
      else if (Node.GetCheckboxMode() != cbmNone)
        PaintProgress(Node, Dimmed);
      if (TDiagramLink* Link = Node.GetLink()) {
        const TNodeIcon& Icon = Link->GetIcon();
        const TFloatPoint P = Decorations.GetLinkIconPos(), Size = Icon.GetSize();
        // The icon's own margins are taken off, so the drawn symbol fills only the inner box.
        const TFloatRect Box = Inset({P.X, P.Y, Size.X, Size.Y}, Icon.GetHorizontalMargin(), Icon.GetVerticalMargin());
        switch (Link->GetKind()) {
          // Links to maps and to the web are drawn as lines in the badge colour, so they follow
          // the map's style and stay sharp at any zoom. Other kinds use the icon's picture.
          case dlkDiagramRef:
          case dlkCloudMapRef:
            PaintMapLinkIcon(Box, BadgeColor(FMap, Node).Color, Dimmed);
            break;
          case dlkUrl:
          case dlkCloudDocRef:
            PaintWebLinkIcon(Box, BadgeColor(FMap, Node).Color, Dimmed);
            break;
          default: {
            const TIconSurface S = Icon.GetSurface();
            PaintSurface(S.get(), Box.Size(), Dimmed, Box.Left, Box.Top);
          }
        }
      }
      if (Node.HasVoiceMemo()) {
        const TFloatPoint P = Decorations.GetVoiceMemoPos();
        const TIconSurface S = ResourcePicture("voice_memo_icon_png", {16, 16}, FScale);
        PaintSurface(S.get(), {16, 16}, Dimmed, P.X, P.Y);
      }
      if (Node.HasDate()) PaintDate(Node, Dimmed);
    }
    PaintNodeText(Node, Dimmed);
    // A selected topic in the editor goes without the indicator.
    if (Node.IsCollapsed() && !FThumbnail && !SelectedInEditor(Node)) PaintCollapsedIndicator(Node, Dimmed);
    // The marker tells a branch with a layout of its own; a central theme's layout is the map's.
    if (FEditing && !FThumbnail && Node.GetParent() && Node.GetLayoutMode() != TLayoutMode::lmParent) {
      IMindMapEditor* Editor = FMap.GetEditor();
      if (Editor && !Editor->GetReadOnly()) PaintLayoutMarker(Node);
    }
  }
  // The halo pass ends here; otherwise the labels of the hot topic would be painted twice, which
  // would show where colours are translucent.
  if (FHighlightPass) return;
  if (Node.HasNestedLabels()) {
    // A thin line separates the topic's own content from the labels nested below it.
    const TFloatRect B = Node.Bounds();
    const double Y = TNodeDecorations(Node).GetContentBottomY(), H = Node.GetHorizontalInset();
    FContext.NewPath();
    FContext.MoveTo(B.Left + H, Y);
    FContext.LineTo(B.Right() - H, Y);
    FContext.SetLineWidth(1);
    SetColor(Node.GetStrokeColor(), Dimmed);
    FContext.Stroke();
  }
  // Reached even when the body was outside the clip rectangle or is being edited: texts and
  // pictures test the clip for themselves.
  PaintContainedElements(Node);
}

void TMindMapPainter::PaintNodeText(const TMindMapNode& Node, bool Dimmed) {
  const std::string& Text = Node.GetStoredPlainText();
  if (Text.empty()) return;
  TStyleFontInfo Info = Node.GetStyle().GetFontInfo();
  const TMindNodeStyleData* Own = Node.GetStyleData();
  // A topic without style data of its own falls back to that of the sub-branches.
  if (!Own) Own = &StyleManager().GetSubBranchData();
  // A bar needs neither the alignment nor the font of the text.
  if (IsTextBar(Info.FontDefined ? Info.FontSize : Own->GetFontSize())) {
    PaintTextBar(TNodeDecorations(Node).GetTextRect(), Node.GetTextColor(), Dimmed);
    return;
  }
  Info.Align = Node.GetEffectiveAlign();
  const TMindNodeStyleData* Data = Own;
  if (Info.FontDefined) Data = &StyleManager().GetPassiveData().AssignWithStyles(*Own, Info.FontStyles, Info.FontSize);
  PaintText(Text, TNodeDecorations(Node).GetTextRect(), Dimmed, Info, Node.GetTextColor(), *Data);
}

// ---- The body

bool TMindMapPainter::PaintNodeBody(const TMindMapNode& Node) {
  const bool Dimmed = IsDimmed(Node);
  // PaintNode tests this as well, but not before it calls the body of a hidden topic.
  if (Dimmed && FHideUnfocused) return false;
  // Comes before the clip test, so the matrix is painted even when the topic's own bounds miss the
  // clip rectangle.
  if (Node.GetLayoutMode() == TLayoutMode::lmMatrix) PaintMatrix(Node);
  const TFloatRect B = Node.Bounds();
  if (!MeetsClip(B)) return false;
  const bool Invisible = !Node.IsVisible();
  const bool Multi = FEditing && FMap.Selection().HasMultiSelection();
  const TNodeBorderStyle Shape = Node.GetStyle().GetBorderStyle();
  const bool Selected = SelectedInEditor(Node);
  double W;
  // A topic without a shape has no border width to ask for. It gets 1 unit for a selection frame,
  // or 0 in a multiple selection, where the 3 units added below make up the whole frame.
  if (Shape == sbsNone)
    W = Invisible ? 2.0 : (Multi ? 0 : 1.0);
  else
    W = Node.GetBorderWidth();
  // A thumbnail is scaled down so far that thinner borders would fade, so 5 units is the least.
  if (FThumbnail) W = std::max(W, 5.0);
  if (Selected && Multi) W += 3.0;
  const bool Blank =
      !Selected && Shape == sbsNone && IsBlankText(Node.GetStoredPlainText()) && !Node.HasEmbeddedImage();
  if (Blank) W = 1.0;

  // For a shape the stroke's inner edge stays 5 units inside the bounds and a wider border grows
  // outwards: W = 2 puts its centre at 4, W = 4 at 3. Without a shape the stroke's outer edge lies
  // on the bounds.
  const double D = Shape == sbsNone ? W / 2 : 5 - W / 2;
  TFloatRect R = Inset(B, D, D);
  // The halo is the same shape, 5 units larger on every side; the topic painted over it leaves
  // only the rim visible.
  if (FHighlightPass && Node.IsHot()) R = {R.Left - 5, R.Top - 5, R.Width + 10, R.Height + 10};

  FContext.NewPath();
  // Corners rounded by less than half a device pixel look square: the arcs are left out.
  auto RoundRect = [&](double Radius) {
    // A radius of 7, for example, gives way to a plain rectangle below a scale of 1 / 14.
    if (Radius * FScale < 0.5)
      AddRectanglePath(FContext, R);
    else
      AddRoundRectPath(FContext, R, Radius);
  };
  switch (Shape) {
    case sbsRoundRect:
      RoundRect(7);
      break;
    case sbsHalfRound:
      RoundRect(std::min(R.Height / 2, Node.GetHalfRoundRadius()));
      break;
    case sbsDropRoundRect:
      if (7 * FScale < 0.5)
        AddRectanglePath(FContext, R);
      else
        AddHalfRoundRectPath(FContext, R, 7);
      break;
    case sbsEllipse:
    case sbsCircle:
      AddEllipsePath(FContext, R);
      break;
    case sbsRectangle:
      RoundRect(1);
      break;
    case sbsDiamond:
      AddDiamondPath(FContext, R);
      break;
    case sbsCloud:
      AddCloudPath(FContext, R);
      // The cloud's arcs meet in sharp points, which mitred joins would turn into spikes. Both
      // settings are put back at the end of the method.
      FContext.SetLineJoin(CAIRO_LINE_JOIN_ROUND);
      FContext.SetLineCap(CAIRO_LINE_CAP_ROUND);
      break;
    case sbsRightArrow:
      AddRightArrowPath(FContext, R, Node.GetArrowSlant());
      break;
    case sbsLeftArrow:
      AddLeftArrowPath(FContext, R, Node.GetArrowSlant());
      break;
    case sbsParallelogram:
      AddParallelogramPath(FContext, R, Node.GetArrowSlant());
      break;
    case sbsNone:
      if (Selected || Blank)
        RoundRect(2);
      else
        AddRectanglePath(FContext, Inset(R, 0.5, 0.5));
      break;
  }
  FContext.SetLineWidth(W);
  const TColor F = Node.GetFillColor();
  TColor BodyFill = F;
  if (Invisible) {
    SetColor(0xC0C0C0, false);
    const double Dash = 5.0;
    // One length means 5 units of line and 5 of gap in turn. The dash is cleared right after the
    // stroke, or later strokes would be dashed too.
    FContext.SetDash(&Dash, 1, 0);
    FContext.Stroke();
    FContext.SetDash(nullptr, 0, 0);
  } else if (FHighlightPass) {
    // Both colours are translucent, light on a dark background and dark on a light one, so what
    // lies below the halo shows through.
    if (FDarkBackground)
      FContext.SetSourceRGBA(0.8, 0.8, 1.0, 0.5);
    else
      FContext.SetSourceRGBA(0, 0, 0.8, 0.3);
    FContext.Fill();
  } else {
    bool Transparent = false;
    const TColor SheetBackground = FMap.GetStyleSheet() ? FMap.GetStyleSheet()->GetBackgroundColor() : FBackgroundColor;
    // The topic has no fill to show: either none is set, or it has no shape and its fill is just
    // the sheet's background and not its own choice.
    if (F == clNone ||
        (Shape == sbsNone && !Node.GetStyle().IsDefined(TNodeStyleAttr::nsaFillColor) && F == SheetBackground)) {
      // A topic that is only a picture stays unfilled, so the surroundings show through the
      // picture's transparent parts. With a date it needs a ground for the text.
      if (Node.IsImageOnly() && !Node.HasDate()) {
        Transparent = true;
        BodyFill = clNone;
      } else {
        TColor Under = clNone;
        // The colour below the topic comes from one of two places, the topic's scratch data or the
        // map of group colours, depending on which the paint has filled. Without either, the
        // background colour is used.
        if (FHullUnderColors)
          Under = Node.Scratch.UnderColor;
        else if (const auto It = FGroupUnderColors.find(&Node); It != FGroupUnderColors.end())
          Under = It->second;
        BodyFill = (Under != clNone && Under != clDefault) ? Under : FBackgroundColor;
      }
    }
    if (!Transparent) SetColor(BodyFill, Dimmed);
    // A topic without a shape is stroked only when selected; its frame then serves as the
    // selection mark.
    if (Selected || Shape != sbsNone) {
      if (W > 0) {
        // The fill comes first and keeps the path, so the inner half of the border lies over it.
        if (!Transparent) FContext.FillPreserve();
        SetColor(Node.GetStrokeColor(), Dimmed);
        if (Shape != sbsNone) SetStrokeDash(Node.GetStyle().GetStrokeStyle(), W);
        FContext.Stroke();
        // Back to solid, so the next stroke does not inherit this topic's dashes.
        SetStrokeDash(bssSolid, W);
      } else if (!Transparent) {
        FContext.Fill();
      }
    } else if (!Transparent) {
      FContext.Fill();
    }
  }
  // A transparent topic without a frame uses its path for nothing, so it is dropped here before it
  // can join the next one.
  FContext.NewPath();
  FContext.SetLineJoin(CAIRO_LINE_JOIN_MITER);
  FContext.SetLineCap(CAIRO_LINE_CAP_BUTT);
  // The marker is painted with the body because it needs the fill colour worked out above.
  if (!FThumbnail && !FHighlightPass && !FPresentation && Node.HasNote() && Node.IsVisible())
    PaintNoteMarker(Node, BodyFill, Dimmed);
  // The label starts 1 unit below the outer edge of the border: half the border's width lies
  // outside R.
  if (!FThumbnail && !FHighlightPass && FMap.GetAutoNumberingStyle() == TAutoNumberingStyle::ansBelow &&
      Node.HasNumbering())
    PaintNumbering(Node, {B.Left + 8, R.Top + R.Height + 1 + W / 2}, Dimmed);
  return true;
}

// ---- Decorations

void TMindMapPainter::PaintNoteMarker(const TMindMapNode& Node, TColor FillColor, bool Dimmed) {
  const TFloatPoint C = GetNoteMarkerCenter(Node);
  // While a search dims the map, a note that matches it stands out by a larger marker.
  const double Radius = FSearchDimming && Node.NoteMatches ? 7 : 4;
  FContext.NewPath();
  FContext.Arc(C.X, C.Y, Radius, 0, 2 * std::numbers::pi);
  FContext.SetLineWidth(1);
  const TMindMapStyleBase& Style = FMap.GetMapStyle();
  if (Style.UsesDefaultNoteIndicatorColor()) {
    // With no fill colour, or with the value 0, only the ring is drawn.
    if (FillColor != 0 && FillColor != clNone) {
      SetColor(FillColor, Dimmed);
      FContext.FillPreserve();
    }
    SetColor(Node.GetStrokeColor(), Dimmed);
  } else {
    // A colour set in the style fills the marker, and a darker shade of it makes the ring.
    const TColor Indicator = Style.GetNoteIndicatorColor();
    SetColor(Indicator, Dimmed);
    FContext.FillPreserve();
    SetColor(DarkenColor(Indicator), Dimmed);
  }
  FContext.Stroke();
}

void TMindMapPainter::PaintNumbering(const TMindMapNode& Node, const TFloatPoint& TopLeft, bool Dimmed) {
  TFloatRect R{TopLeft.X, TopLeft.Y, Node.GetNumberingWidth(), Node.GetNumberingHeight()};
  if (FMap.GetAutoNumberingStyle() == TAutoNumberingStyle::ansBelow) {
    // The extra 6 units leave room for the frame around the number.
    R.Width += 6;
    // The label's place is kept on the topic, and also noted in the drawing list when the paint is
    // being recorded.
    Node.Scratch.NumberingLabelRect = R;
    if (TMapDrawingList* List = FContext.Recording()) List->NoteNumberingLabel(Node, R);
    FContext.NewPath();
    AddRoundRectPath(FContext, Inset(R, 1, 1), 2);
    SetColor(FBackgroundColor, Dimmed);
    FContext.FillPreserve();
    FContext.SetLineWidth(1);
    SetColor(0x6BB7BD, Dimmed);
    FContext.Stroke();
  }
  PaintBadgeText(Node.GetNumbering(), R, Node.GetTextColor(), Dimmed);
}

// Expects the colour to be set by the caller. The thirds fit a box of 16 units: the mark runs from
// about (2.3, 7.7) down to (6.3, 11.7) and up to (13.7, 3.7).
void TMindMapPainter::PaintCheckMark(const TFloatRect& R) {
  FContext.NewPath();
  FContext.MoveTo(R.Left + 7.0 / 3, R.Top + 23.0 / 3);
  FContext.LineTo(R.Left + 19.0 / 3, R.Top + 35.0 / 3);
  FContext.LineTo(R.Left + 41.0 / 3, R.Top + 11.0 / 3);
  FContext.SetLineWidth(1.8);
  FContext.Stroke();
}

void TMindMapPainter::PaintCheckbox(const TMindMapNode& Node, bool Dimmed) {
  const TFloatPoint P = TNodeDecorations(Node).GetCheckboxPos();
  const TFloatRect Box{P.X, P.Y, 16, 16};
  const auto [C, White] = BadgeColor(FMap, Node);
  const bool Default = FMap.GetMapStyle().UsesDefaultCheckboxColor();
  const bool Checked = Node.IsChecked();
  TColor Fill, Border;
  double Width;
  if (White) {
    Fill = 0xFFFFFF;
    Border = 0x9E9E9E;
    Width = 1.5;
  } else if (Checked) {
    // A checked box is one solid colour; the mark on it then contrasts with that fill.
    Fill = C;
    Border = Fill;
    Width = 1.0;
  } else {
    Fill = FBackgroundColor;
    Width = 1.5;
    const TColor D = Default ? Node.GetStrokeColor() : 0x9E9E9E;
    // The border must stand out from the background that fills the box. 0x9E9E9E on white is 3 x
    // 97 = 291 apart and is kept; at 24 or less, white or dark grey is taken by the fill's
    // luminance.
    if (ChannelDistance(ColorToRGB(Fill), ColorToRGB(D)) > 24)
      Border = D;
    else
      Border = Luminance(Fill) < 0.75 ? 0xFFFFFF : 0x616161;
  }
  FContext.NewPath();
  AddRoundRectPath(FContext, Box, 2);
  SetColor(Fill, Dimmed);
  FContext.FillPreserve();
  FContext.SetLineWidth(Width);
  SetColor(Border, Dimmed);
  FContext.Stroke();
  if (!Checked) return;
  SetColor(White ? 0x424242 : (Luminance(Fill) < 0.75 ? 0xFFFFFF : 0x616161), Dimmed);
  PaintCheckMark(Box);
}

void TMindMapPainter::PaintProgress(const TMindMapNode& Node, bool Dimmed) {
  const TFloatPoint P = TNodeDecorations(Node).GetCheckboxPos();
  const TFloatRect Box{P.X, P.Y, 16, 16};
  const double CX = Box.Left + 8, CY = Box.Top + 8;
  const auto [C, White] = BadgeColor(FMap, Node);
  const bool RollUp = Node.GetCheckboxMode() == cbmRollUpProgress;
  const int Progress = Node.GetProgress();
  const bool Done = Progress >= 100;
  // The mark is dark on a light colour and white on a dark one.
  const TColor Mark = White ? 0x616161 : (Luminance(C) > 0.75 ? 0x616161 : 0xFFFFFF);
  const TColor Ring = White ? 0x9E9E9E : C;
  FContext.NewPath();
  // A rolled-up progress has a rounded square, one entered on the topic itself a circle.
  if (RollUp)
    AddRoundRectPath(FContext, Box, 2);
  else
    FContext.Arc(CX, CY, 8, 0, 2 * std::numbers::pi);
  SetColor(White ? 0xFFFFFF : (Done ? C : FBackgroundColor), Dimmed);
  FContext.FillPreserve();
  FContext.SetLineWidth(1.5);
  SetColor(Ring, Dimmed);
  FContext.Stroke();
  // From 100 on the full colour and a check mark replace the pie; below 1 the ring stays empty.
  if (Done) {
    SetColor(Mark, Dimmed);
    PaintCheckMark(Box);
  } else if (Progress >= 1) {
    FContext.NewPath();
    FContext.MoveTo(CX, CY);
    // In cairo angle 0 points right and grows clockwise on screen, so a quarter turn back starts
    // the pie at twelve o'clock: 25 % ends at three o'clock.
    const double Start = -std::numbers::pi / 2;
    FContext.Arc(CX, CY, 6, Start, Start + 2 * std::numbers::pi * Progress / 100.0);
    FContext.ClosePath();
    SetColor(White ? 0x616161 : C, Dimmed);
    FContext.Fill();
  }
  if (RollUp) {
    FContext.NewPath();
    // The inner ring has a radius of 6.8, just outside the pie's 6, and is drawn when the progress
    // is complete as well.
    FContext.Arc(CX, CY, 0.85 * 8, 0, 2 * std::numbers::pi);
    FContext.SetLineWidth(1);
    SetColor(Ring, Dimmed);
    FContext.Stroke();
  }
}

void TMindMapPainter::PaintMapLinkIcon(const TFloatRect& Box, TColor Color, bool Dimmed) {
  TCairoSaveGuard Guard(FContext);
  // The symbol is laid out on a grid of 32 units, and the scale maps it to the smaller side of the
  // box.
  const double S = std::min(Box.Width, Box.Height) / 32;
  // A scale of 0 would make the matrix singular and put the cairo context into an error state that
  // stops all later drawing.
  if (S <= 0) return;
  FContext.Translate(Box.Left, Box.Top);
  FContext.Scale(S, S);
  FContext.NewPath();
  // Dividing by S undoes the scaling, so radius and line width stay 1.5 map units: in a box of 16,
  // S is 0.5 and the value 3 on the grid.
  AddRoundRectPath(FContext, {2, 1, 13, 7}, 1.5 / S);
  AddRoundRectPath(FContext, {2, 22, 13, 7}, 1.5 / S);
  AddRoundRectPath(FContext, {17, 10.5, 13, 7}, 1.5 / S);
  FContext.MoveTo(8.5, 9);
  FContext.LineTo(8.5, 22);
  FContext.MoveTo(20, 17);
  FContext.LineTo(14, 23);
  FContext.SetLineWidth(1.5 / S);
  SetColor(Color, Dimmed);
  FContext.Stroke();
}

void TMindMapPainter::PaintWebLinkIcon(const TFloatRect& Box, TColor Color, bool Dimmed) {
  SetColor(Color, Dimmed);
  const TFloatRect In = Inset(Box, 1, 1);
  const double L = std::min(In.Width, In.Height);
  // In a box of 16 units L is 14, so the frame is 11.2 wide and starts 2.8 below the inner top,
  // which leaves the upper right corner to the arrow.
  const double X0 = In.Left, Y1 = In.Top + 0.2 * L, YB = In.Top + L, XR = X0 + 0.8 * L;
  FContext.NewPath();
  // The frame starts part of the way up its right side, runs clockwise round the bottom and left,
  // and stops at 0.55 L on the upper edge. The gap is where the arrow passes.
  FContext.MoveTo(XR, YB - 0.55 * L);
  FContext.LineTo(XR, YB - 2);
  FContext.Arc(XR - 2, YB - 2, 2, 0, std::numbers::pi / 2);
  FContext.LineTo(X0 + 2, YB);
  FContext.Arc(X0 + 2, YB - 2, 2, std::numbers::pi / 2, std::numbers::pi);
  FContext.LineTo(X0, Y1 + 2);
  FContext.Arc(X0 + 2, Y1 + 2, 2, std::numbers::pi, 1.5 * std::numbers::pi);
  FContext.LineTo(X0 + 0.55 * L, Y1);
  FContext.SetLineWidth(1.5);
  FContext.Stroke();
  // The arrow runs from inside the frame to the inner box's top right corner; for L = 14 that is
  // from (5.6, 8.4) to (14, 0). Its two head lines are 0.45 L long.
  const double AX = X0 + 0.4 * L, AY = Y1 + 0.4 * L, TX = In.Left + L, TY = In.Top;
  FContext.MoveTo(AX, AY);
  FContext.LineTo(TX, TY);
  FContext.MoveTo(TX - 0.45 * L, TY);
  FContext.LineTo(TX, TY);
  FContext.LineTo(TX, TY + 0.45 * L);
  FContext.SetLineWidth(2.0);
  FContext.SetLineCap(CAIRO_LINE_CAP_ROUND);
  FContext.SetLineJoin(CAIRO_LINE_JOIN_ROUND);
  FContext.Stroke();
  // Cap and join go back to the values the other strokes expect, since no saved state protects
  // them here.
  FContext.SetLineCap(CAIRO_LINE_CAP_BUTT);
  FContext.SetLineJoin(CAIRO_LINE_JOIN_MITER);
}

void TMindMapPainter::PaintDate(const TMindMapNode& Node, bool Dimmed) {
  const TFloatRect R = TNodeDecorations(Node).GetDateRect();
  const TIconSurface Calendar = ResourcePicture("ic8_48_calendar", {R.Height, R.Height}, FScale);
  PaintSurface(Calendar.get(), {R.Height, R.Height}, Dimmed, R.Left, R.Top);
  // The calendar is a square as high as the date's rectangle, and the text takes what is left
  // after a gap of 4: of 100 x 16 units, 80 remain.
  const double X = R.Left + R.Height + 4;
  PaintBadgeText(Node.GetDateText(), {X, R.Top, R.Right() - X, R.Height}, Node.GetTextColor(), Dimmed);
}

void TMindMapPainter::PaintCollapsedIndicator(const TMindMapNode& Node, bool Dimmed) {
  const TFloatRect In = Inset(TNodeDecorations(Node).GetCollapsedIndicatorRect(), 2, 2);
  const double R = In.Width / 2;
  FContext.NewPath();
  FContext.Arc(In.Left + R, In.Top + In.Height / 2, R, 0, 2 * std::numbers::pi);
  // The disc is filled undimmed while its lines follow the dimming.
  SetColor(FBackgroundColor, false);
  FContext.FillPreserve();
  // The circle is still in the path, so it is stroked together with this triangle. In a square of
  // 10 units the corners are (3.5, 2), (8, 5) and (3.5, 8), pointing right.
  FContext.MoveTo(In.Left + 0.7 * R, In.Top + 0.4 * R);
  FContext.LineTo(In.Left + In.Width - 0.4 * R, In.Top + R);
  FContext.LineTo(In.Left + 0.7 * R, In.Top + In.Height - 0.4 * R);
  FContext.ClosePath();
  FContext.SetLineWidth(1);
  SetColor(GetNodeLineColor(Node), Dimmed);
  FContext.Stroke();
}

void TMindMapPainter::PaintLayoutMarker(const TMindMapNode& Node) {
  if (Node.GetLayoutMode() == TLayoutMode::lmMatrix) return;
  const TFloatRect B = Node.Bounds();
  // Whole units keep the marker's fine lines even at scale 1. It hangs over the lower edge near
  // the topic's right end.
  const double X0 = Round(B.Right() - 16), Y0 = Round(B.Bottom() - 3);
  constexpr double Pi = std::numbers::pi;
  FContext.NewPath();
  FContext.MoveTo(X0, Y0 + 3.5);
  FContext.LineTo(X0 + 12, Y0 + 3.5);
  FContext.MoveTo(X0 + 12, Y0);
  FContext.LineTo(X0 + 8, Y0);
  // The bracket is traced down its left side from the upper arm, against the clock, so its two
  // rounded corners need ArcNegative.
  FContext.ArcNegative(X0 + 8, Y0 + 2, 2, -Pi / 2, -Pi);
  FContext.LineTo(X0 + 6, Y0 + 5);
  FContext.ArcNegative(X0 + 8, Y0 + 5, 2, Pi, Pi / 2);
  FContext.LineTo(X0 + 12, Y0 + 7);
  FContext.SetLineWidth(1.5);
  SetColorAlpha(FDarkBackground ? 0xDFDFDF : 0x181818, false, 0.8);
  FContext.Stroke();
}

void TMindMapPainter::PaintSurface(const TMapPicture* Picture, const TFloatPoint& Size, bool Dimmed, double X,
                                   double Y) {
  const TImageSurface* Surface = Picture ? Picture->GetImageSurface() : nullptr;
  if (!Surface || Picture->GetWidth() < 1 || Picture->GetHeight() < 1) return;
  TCairoSaveGuard Guard(FContext);
  FContext.NewPath();
  // Another size is fitted by one factor, so the proportions hold: 64 x 32 pixels in a box of 16 x
  // 16 give S = 0.25 and a picture of 16 x 8 at the box's top left.
  if (Picture->GetWidth() != Size.X || Picture->GetHeight() != Size.Y) {
    double S = std::min(Size.Y / Picture->GetHeight(), Size.X / Picture->GetWidth());
    if (S <= 0) return;
    FContext.Translate(X, Y);
    FContext.Scale(S, S);
    // The translation has already moved the origin there; keeping X and Y would shift the picture
    // twice.
    X = 0;
    Y = 0;
  }
  PaintSourceSurface(*Surface, X, Y, Dimmed);
}

}  // namespace iw
