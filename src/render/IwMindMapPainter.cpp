// The painter object: construction from the flag word, the colour operations, the paint run and
// the text routine every element shares.
#include "render/IwMindMapPainter.h"

#include <cassert>
#include "platform/MainLoop.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "foundation/CairoSurfaces.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/PangoStyleData.h"
#include "model/styles/TextPieces.h"
#include "platform/Appearance.h"
#include "render/MapPaintCaches.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

struct TFlagName {
  std::string_view Name;
  TPaintFlags Flag;
};
constexpr std::array<TFlagName, 14> FlagNames{{{"pfEditing", pfEditing},
                                               {"pfFast", pfFast},
                                               {"pfThumbnail", pfThumbnail},
                                               {"pfThumbnailFrame", pfThumbnailFrame},
                                               {"pfNoGroupSelectionFrame", pfNoGroupSelectionFrame},
                                               {"pfPresentation", pfPresentation},
                                               {"pfDeferredText", pfDeferredText},
                                               {"pfClipCulling", pfClipCulling},
                                               {"pfLeaderLines", pfLeaderLines},
                                               {"pfZoomedOut", pfZoomedOut},
                                               {"pfFocus", pfFocus},
                                               {"pfHideUnfocused", pfHideUnfocused},
                                               {"pfNoLayoutUpdate", pfNoLayoutUpdate},
                                               {"pfExport", pfExport}}};

// The pango font of a text's style data; data that does not measure with pango gets a description
// made from its font name, size and styles.
TPangoFontDescription FontOf(const TMindNodeStyleData& Data) {
  if (const auto* P = dynamic_cast<const TPangoMindNodeStyleData*>(&Data)) return P->GetPangoFont();
  TPangoFontDescription Desc;
  Desc.SetFamily(Data.GetFontName());
  Desc.SetAbsoluteSize(Data.GetFontSize() * PangoCairoResolution / 72.0 * PANGO_SCALE);
  if (Data.IsBold()) Desc.SetWeight(600);
  if (Data.IsItalic()) Desc.SetStyle(PANGO_STYLE_ITALIC);
  return Desc;
}

constexpr std::array<PangoAlignment, 4> PangoAlignments{PANGO_ALIGN_CENTER, PANGO_ALIGN_CENTER, PANGO_ALIGN_LEFT,
                                                        PANGO_ALIGN_RIGHT};

// Shaped texts kept across paints: shaping dominates the cost of a text, and a view repaints and
// scrolls over the same texts at the same scale again and again. An entry is found by everything
// its shape depends on (text, font, alignment, lines through the text, the scale and the kind of
// surface), so a changed text or style simply misses. The least recently used go first; main
// thread only, like all painting.
class TTextLayoutCache {
 public:
  // One shaped piece of a text (see TextPieces.h), placed in pixels from the top left of the text's
  // block; a text within the bounds is one piece at (0, 0).
  struct TPiece {
    TPangoLayout Layout;
    double X = 0, Y = 0, Width = 0, Height = 0;
  };
  struct TEntry {
    std::vector<TPiece> Pieces;
    // The block's logical extents: those of its one layout, or of all its pieces.
    double LogicalX = 0, Width = 0, Height = 0;
    bool Unknown = false;
  };

  const TEntry& Get(TPangoCairoContext& Context, std::string_view Text, const TPangoFontDescription& Font,
                    PangoAlignment Align, TFontStyles Lines, double Scale, cairo_surface_type_t Surface) {
    FKey.assign(Text);
    FKey += '\x1f';
    FKey += Font.ToString();
    const int Extra[3] = {static_cast<int>(Align), static_cast<int>(Lines.Bits()), static_cast<int>(Surface)};
    FKey.append(reinterpret_cast<const char*>(Extra), sizeof Extra);
    FKey.append(reinterpret_cast<const char*>(&Scale), sizeof Scale);
    if (auto It = FIndex.find(FKey); It != FIndex.end()) {
      FEntries.splice(FEntries.begin(), FEntries, It->second);
      return It->second->second;
    }
    FEntries.emplace_front(FKey, Shape(Context, Text, Font, Align, Lines));
    FIndex.emplace(FKey, FEntries.begin());
    if (FEntries.size() > MaxEntries) {
      FIndex.erase(FEntries.back().first);
      FEntries.pop_back();
    }
    return FEntries.front().second;
  }

 private:
  static TEntry Shape(TPangoCairoContext& Context, std::string_view Text, const TPangoFontDescription& Font,
                      PangoAlignment Align, TFontStyles Lines) {
    TEntry Entry;
    const std::vector<TTextPiece> Pieces = SplitTextPieces(Text);
    Entry.Pieces.reserve(Pieces.size());
    TTextPaintCounts& Counts = TextPaintCounts();
    // The pieces of a line lie side by side; each line of pieces is aligned in the block as the
    // lines of one layout are aligned to the widest.
    size_t LineStart = 0;
    double X = 0, Y = 0, LineHeight = 0;
    std::vector<double> LineWidths;
    std::vector<size_t> LineStarts;
    for (const TTextPiece& P : Pieces) {
      TPangoLayout Layout = Context.CreateLayout();
      Layout.SetEllipsize(PANGO_ELLIPSIZE_NONE);
      Layout.SetWrap(PANGO_WRAP_WORD);
      Layout.SetWidth(-1);
      Layout.SetFontDescription(&Font);
      Layout.SetAlignment(Align);
      if (Lines) {
        TPangoAttrList Attrs;
        if (Lines.Contains(TFontStyle::fsStrikeOut)) Attrs.Insert(TPangoAttribute::CreateStrikethrough(true));
        if (Lines.Contains(TFontStyle::fsUnderline))
          Attrs.Insert(TPangoAttribute::CreateUnderline(PANGO_UNDERLINE_SINGLE));
        Layout.SetAttributes(&Attrs);
      }
      Layout.SetText(Text.substr(P.Start, P.End - P.Start));
      PangoRectangle Logical{};
      Layout.GetPixelExtents(nullptr, &Logical);
      Entry.Unknown |= Layout.GetUnknownGlyphsCount() > 0;
      ++Counts.PiecesShaped;
      Counts.MostLinesShaped = std::max<size_t>(Counts.MostLinesShaped, static_cast<size_t>(Layout.GetLineCount()));
      if (Pieces.size() == 1) {
        Entry.LogicalX = Logical.x;
        Entry.Width = Logical.width;
        Entry.Height = Logical.height;
        Entry.Pieces.push_back({std::move(Layout), 0, 0, Entry.Width, Entry.Height});
        return Entry;
      }
      Entry.Pieces.push_back({std::move(Layout), X - Logical.x, Y, static_cast<double>(Logical.width),
                              static_cast<double>(Logical.height)});
      X += Logical.width;
      LineHeight = std::max<double>(LineHeight, Logical.height);
      if (P.EndsLine) {
        LineStarts.push_back(LineStart);
        LineWidths.push_back(X);
        Entry.Width = std::max(Entry.Width, X);
        LineStart = Entry.Pieces.size();
        Y += LineHeight;
        X = LineHeight = 0;
      }
    }
    Entry.Height = Y;
    LineStarts.push_back(Entry.Pieces.size());
    for (size_t L = 0; L + 1 < LineStarts.size(); ++L) {
      const double Free = Entry.Width - LineWidths[L];
      const double Shift = Align == PANGO_ALIGN_CENTER ? Free / 2 : Align == PANGO_ALIGN_RIGHT ? Free : 0;
      for (size_t I = LineStarts[L]; I < LineStarts[L + 1]; ++I) Entry.Pieces[I].X += Shift;
    }
    return Entry;
  }

  static constexpr size_t MaxEntries = 8192;
  std::string FKey;
  std::list<std::pair<std::string, TEntry>> FEntries;
  std::unordered_map<std::string, std::list<std::pair<std::string, TEntry>>::iterator> FIndex;
};

TTextLayoutCache& TextLayouts() {
  AssertMainThread();
  static TTextLayoutCache Cache;
  return Cache;
}

// The key of a paint that may use the map's drawing list. Paints in the editor (selection marks,
// the hot topic, texts edited in place) and with focus dimming read element state that the layout
// generation does not follow, and exports may draw pictures from files: these always draw directly,
// as do paints on anything but an image surface.
std::optional<TDrawingKey> DrawingKeyOf(const TCairoSurface& Surface, const TCairoMatrix& Matrix,
                                        const TMindMapPaintSelection& Selection, TPaintFlags Flags,
                                        const TFloatRect& Clip) {
  if ((Flags & (pfEditing | pfFocus | pfExport)) || Surface.GetType() != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
  const TMindMap& Map = Selection.GetMap();
  TDrawingKey Key;
  Key.Matrix = Matrix;
  Key.Flags = Flags;
  Key.Clip = Clip;
  Key.SurfaceType = Surface.GetType();
  Key.Appearance = CurrentWindowAppearance();
  Key.Background = Map.GetMapStyle().GetBackgroundColor();
  Key.SheetBackground = Map.GetStyleSheet() ? Map.GetStyleSheet()->GetBackgroundColor() : clNone;
  Key.TopNodes = Selection.TopNodes();
  Key.CrossLinks = Selection.CrossLinks();
  Key.Selection = Map.Selection().GetSelection(etsAll);
  return Key;
}

}  // namespace

bool PaintFlagFromName(std::string_view Name, TPaintFlags& Flag) noexcept {
  for (const TFlagName& F : FlagNames)
    if (F.Name == Name) {
      Flag = F.Flag;
      return true;
    }
  return false;
}

// ---- Construction

TMindMapPainter::TMindMapPainter(const TCairoSurface& Surface, const TCairoMatrix& Matrix,
                                 const TMindMapPaintSelection& Selection, TPaintFlags Flags, const TFloatRect& ClipRect)
    : FSurface(Surface),
      FContext(Surface),
      FSelection(Selection),
      FMap(Selection.GetMap()),
      FMatrix(Matrix),
      FClipRect(ClipRect),
      FScale(Matrix.xx) {
  CairoMatrixInitIdentity(FBaseMatrix);
  FContext.Transform(Matrix);
  SetUp(Flags);
  FDrawingKey = DrawingKeyOf(Surface, Matrix, Selection, Flags, ClipRect);
}

TMindMapPainter::TMindMapPainter(const TCairoContext& Context, const TMindMapPaintSelection& Selection,
                                 TPaintFlags Flags, const TFloatRect& ClipRect)
    : FSurface(Context.GetTarget()),
      FContext(Context),
      FSelection(Selection),
      FMap(Selection.GetMap()),
      FClipRect(ClipRect) {
  FContext.GetMatrix(FMatrix);
  FBaseMatrix = FMatrix;
  // A page may be turned: the scale is the length of a map unit along x.
  FScale = std::hypot(FMatrix.xx, FMatrix.yx);
  SetUp(Flags);
}

void TMindMapPainter::SetUp(TPaintFlags Flags) {
  FEditing = Flags & pfEditing;
  FPresentation = Flags & pfPresentation;
  FNoLayoutUpdate = Flags & pfNoLayoutUpdate;
  FNoGroupSelectionFrame = Flags & pfNoGroupSelectionFrame;
  // Only the editor dims what the map search did not find; exports and prints show the whole map.
  FSearchDimming = FEditing && FMap.Search().IsSearchActive();
  FBackgroundColor = FMap.GetMapStyle().GetBackgroundColor();
  FDarkBackground = ColorRGBToHLS(FBackgroundColor).Luminance / 240.0 < 0.35;
  FFast = Flags & pfFast;
  FZoomedOut = FEditing && (Flags & pfZoomedOut);
  FThumbnail = Flags & pfThumbnail;
  FFocusDimming = !FSearchDimming && (Flags & pfFocus);
  FHideUnfocused = FFocusDimming && FPresentation && (Flags & pfHideUnfocused);
  FGoodQuality = !(Flags & (pfThumbnail | pfFast));
  FExportImages = !FEditing && (Flags & pfExport);
  if (FThumbnail) {
    FThumbnailSize = {FClipRect.Width, FClipRect.Height};
    FClipRect = EmptyFloatRect;
    FThumbnailFrame = Flags & pfThumbnailFrame;
  }
  FLeaderLines = FEditing && (Flags & pfLeaderLines);
  FDeferredText = Flags & pfDeferredText;
  FClipCulling = (Flags & pfClipCulling) && !IsEmptyFloatSize(FClipRect.Size());
  FLineParams = std::make_unique<TLinePaintParams>(*this);
}

TMindMapPainter::~TMindMapPainter() = default;

bool TMindMapPainter::PaintMap(const TCairoSurface& Surface, const TCairoMatrix& Matrix,
                               const TMindMapPaintSelection& Selection, TPaintFlags Flags, const TFloatRect& ClipRect) {
  bool Unknown = false;
  {
    TMindMapPainter Painter(Surface, Matrix, Selection, Flags, ClipRect);
    Painter.PaintAll();
    Unknown = Painter.GetUnknownGlyphs();
  }
  // An image surface stays readable for its caller; the others (PDF, SVG, recordings) are done.
  TCairoSurface Target = Surface;
  if (Target.GetType() == CAIRO_SURFACE_TYPE_IMAGE)
    Target.Flush();
  else
    Target.Finish();
  return Unknown;
}

bool TMindMapPainter::PaintOnContext(const TCairoContext& Context, const TMindMapPaintSelection& Selection,
                                     TPaintFlags Flags, const TFloatRect& ClipRect, TPaintLayer UnderTopics) {
  TCairoContext Target = Context;
  TCairoSaveGuard Guard(Target);
  TMindMapPainter Painter(Context, Selection, Flags, ClipRect);
  Painter.FUnderTopics = std::move(UnderTopics);
  Painter.PaintAll();
  return Painter.GetUnknownGlyphs();
}

void TMindMapPainter::PaintUnclipped(const TCairoSurface& Surface, const TCairoMatrix& Matrix, TPaintFlags Flags,
                                     const TMindMapPaintSelection& Selection) {
  PaintMap(Surface, Matrix, Selection, Flags, EmptyFloatRect);
}

void TMindMapPainter::PrepareMap(TMindMap& Map, TPaintFlags Flags) {
  if (!(Flags & pfNoLayoutUpdate)) Map.UpdateLayout();
}

// ---- Colours

void TMindMapPainter::SetColor(TColor Color, bool Dimmed) {
  if (Dimmed) Color = DimColor(Color);
  SetSolidSource(IsSystemColor(Color) ? ColorToRGB(Color) : Color, 1);
}

void TMindMapPainter::SetColorAlpha(TColor Color, bool Dimmed, double Alpha) {
  if (Dimmed) Color = DimColor(Color);
  SetSolidSource(Color, Alpha);
}

size_t TMindMapPainter::TSolidKeyHash::operator()(const TSolidKey& K) const noexcept {
  return (std::bit_cast<uint64_t>(K.Alpha) ^ K.Rgb) * 0x9E3779B97F4A7C15ull >> 32;
}

void TMindMapPainter::SetSolidSource(TColor Rgb, double Alpha) {
  const TSolidKey Key{Rgb & 0xFFFFFF, Alpha};
  auto It = FSolidSources.find(Key);
  if (It == FSolidSources.end())
    It = FSolidSources
             .emplace(Key, TCairoPattern::CreateRGBA((Rgb & 0xFF) / 255.0, ((Rgb >> 8) & 0xFF) / 255.0,
                                                     ((Rgb >> 16) & 0xFF) / 255.0, Alpha))
             .first;
  FContext.SetSource(It->second);
}

TColor TMindMapPainter::DimColor(TColor Color) const {
  THlsColor Hls = ColorRGBToHLS(Color);
  Hls.Saturation = Round(Hls.Saturation * 0.2);
  if (FDarkBackground) {
    Hls.Saturation = Round(Hls.Saturation * 0.4);
    Hls.Luminance = Round(Hls.Luminance * 0.3);
  } else {
    Hls.Saturation = Round(Hls.Saturation * 0.7);
    Hls.Luminance = Hls.Luminance + Round((240 - Hls.Luminance) * 0.85);
  }
  return ColorHLSToRGB(Hls.Hue, Hls.Luminance, Hls.Saturation);
}

void TMindMapPainter::SetStrokeDash(TBorderStrokeStyle Style, double Width) {
  if (Style == bssSolid) {
    FContext.SetDash(nullptr, 0, 0);
    FContext.SetLineCap(CAIRO_LINE_CAP_BUTT);
    return;
  }
  const double On = Width * (Style == bssDashS ? 1 : Style == bssDashM ? 2 : 4);
  const double Dashes[2] = {On, Width + On / 2};
  FContext.SetLineCap(CAIRO_LINE_CAP_ROUND);
  FContext.SetDash(Dashes, 2, 0);
}

bool TMindMapPainter::IsDimmed(const TMindMapElement& Element) const {
  return (FSearchDimming && !Element.SearchHit) || (FFocusDimming && !Element.Focused);
}

bool TMindMapPainter::MeetsClip(const TFloatRect& Rect) const {
  return !FClipCulling || FloatRectsIntersect(Rect, FClipRect);
}

bool TMindMapPainter::BranchCulled(const TMindMapNode& Node) {
  return FClipCulling && !Cache().BranchMeets(Node, FClipRect);
}

bool TMindMapPainter::CullsBranch(const TMindMapNode& Top) {
  // A tree wholly in the clip (a map fit to its view) is painted in the kept paint order, without a
  // box for every branch: BM_PaintEditorFit20k (bench_painter, one run, one core) took 55 ms with
  // a box for every branch and 38 ms without.
  return FClipCulling && Cache().HoldsBranch(Top) && !Cache().BranchWithin(Top, FClipRect);
}

bool TMindMapPainter::SelectedInEditor(const TMindMapElement& Element) const {
  return FEditing && Element.Selected;
}

// ---- The paint run

TPangoPassiveStyleData& TMindMapPainter::ScratchStyleData() {
  // Made when a free text first needs it: making one measures a text with pango.
  if (!FScratchStyleData) FScratchStyleData = std::make_unique<TPangoPassiveStyleData>();
  return *FScratchStyleData;
}

TMapPaintCache& TMindMapPainter::FindCache() {
  FCache = &TMapPaintCache::For(FMap);
  return *FCache;
}

void TMindMapPainter::PaintAll() {
  const std::shared_ptr<TMapDrawingList> List = FDrawingKey ? Cache().DrawingFor(*FDrawingKey) : nullptr;
  // Only paints onto a surface keep drawing lists; the layer under the topics comes with paints
  // onto a view's context.
  assert((!List || !FUnderTopics) && "a drawing list cannot replay the layer under the topics");
  if (List && List->IsComplete()) {
    List->Replay(FContext);
    FUnknownGlyphs = List->GetUnknownGlyphs();
    return;
  }
  FContext.Record(List.get());
  TScopeExit StopRecording([this] { FContext.Record(nullptr); });
  PaintHulls();
  PaintNodeGroups();
  PaintRelations();
  PaintUnderTopics();
  PaintNodes();
  // The editor's rubber band lies above everything of the map.
  if (FEditing)
    if (IMindMapEditor* Editor = FMap.GetEditor()) Editor->PaintDragSelection(FContext);
  if (FThumbnail && FThumbnailFrame) PaintThumbnailFrame();
  if (List) List->Finish(FUnknownGlyphs);
}

void TMindMapPainter::PaintUnderTopics() {
  if (!FUnderTopics) return;
  TCairoSaveGuard Guard(FContext);
  FContext.SetMatrix(FMatrix);
  FContext.NewPath();
  FUnderTopics(FContext);
  FContext.NewPath();
}

void TMindMapPainter::PaintThumbnailFrame() {
  // The frame lies on the edge of the target, whatever the map's matrix.
  TCairoSaveGuard Guard(FContext);
  FContext.SetMatrix(FBaseMatrix);
  FContext.NewPath();
  AddRectanglePath(FContext, {0.5, 0.5, FThumbnailSize.X - 1, FThumbnailSize.Y - 1});
  FContext.SetLineWidth(1);
  SetColor(0xFF7A00, false);
  FContext.Stroke();
}

// ---- Text

void TMindMapPainter::PaintText(std::string_view Text, const TFloatRect& Rect, bool Dimmed,
                                const TStyleFontInfo& FontInfo, TColor Color, const TMindNodeStyleData& StyleData) {
  if (IsTextBar(StyleData.GetFontSize())) {
    PaintTextBar(Rect, Color, Dimmed);
    return;
  }
  const TPangoFontDescription Font = FontOf(StyleData);
  const PangoAlignment Align = PangoAlignments[std::min<size_t>(FontInfo.Align, PangoAlignments.size() - 1)];
  const TFontStyles Lines =
      FontInfo.FontDefined ? FontInfo.FontStyles & (TFontStyle::fsUnderline | TFontStyle::fsStrikeOut) : TFontStyles{};
  const auto& Entry = TextLayouts().Get(FContext, Text, Font, Align, Lines, FScale, FSurface.GetType());
  if (Entry.Unknown) FUnknownGlyphs = true;
  SetColor(Color, Dimmed);
  ShowTextPieces(Entry, Rect.Left - Entry.LogicalX - (Entry.Width - Rect.Width) / 2, Rect.Top);
}

template <class TEntry>
void TMindMapPainter::ShowTextPieces(const TEntry& Entry, double Left, double Top) {
  // Only the pieces in view are drawn. A paint recorded for reuse may be replayed onto a larger
  // surface with the same key, so it keeps all but those outside its clip rectangle.
  TFloatRect View = FClipCulling ? FClipRect : EmptyFloatRect;
  if (Entry.Pieces.size() > 1 && !FContext.Recording()) {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    FContext.ClipExtents(X1, Y1, X2, Y2);
    View = {X1, Y1, X2 - X1, Y2 - Y1};
  }
  const bool Culled = !IsEmptyFloatSize(View.Size());
  TTextPaintCounts& Counts = TextPaintCounts();
  for (const auto& Piece : Entry.Pieces) {
    if (Culled && Entry.Pieces.size() > 1 &&
        !FloatRectsIntersect(View, {Left + Piece.X, Top + Piece.Y, Piece.Width, Piece.Height}))
      continue;
    FContext.NewPath();
    FContext.MoveTo(Left + Piece.X, Top + Piece.Y);
    FContext.ShowLayout(Piece.Layout);
    ++Counts.PiecesDrawn;
  }
  FContext.NewPath();
}

bool TMindMapPainter::IsTextBar(double FontSize) const {
  const double Size = FontSize * FScale;
  return (FThumbnail && Size < 1.5) || Size < 0.7;
}

void TMindMapPainter::PaintTextBar(const TFloatRect& Rect, TColor Color, bool Dimmed) {
  const double DX = std::min(0.15 * Rect.Width, Rect.Width / 2), DY = std::min(0.15 * Rect.Height, Rect.Height / 2);
  FContext.NewPath();
  FContext.Rectangle(Rect.Left + DX, Rect.Top + DY, Rect.Width - 2 * DX, Rect.Height - 2 * DY);
  SetColorAlpha(Color, Dimmed, 0.25);
  FContext.Fill();
}

void TMindMapPainter::PaintBadgeText(std::string_view Text, const TFloatRect& Rect, TColor Color, bool Dimmed) {
  const TMindNodeStyleData& Data = StyleManager().GetNumberingData();
  if (Text.empty() || Data.GetLineSize().Y * FScale < 1) return;
  const TPangoFontDescription Font = FontOf(Data);
  const auto& Entry = TextLayouts().Get(FContext, Text, Font, PANGO_ALIGN_CENTER, {}, FScale, FSurface.GetType());
  if (Entry.Unknown) FUnknownGlyphs = true;
  SetColor(Color, Dimmed);
  ShowTextPieces(Entry, Rect.Left - Entry.LogicalX + (Rect.Width - Entry.Width) / 2,
                 Rect.Top + std::trunc((Rect.Height - Entry.Height) / 2));
}

TTextPaintCounts& TextPaintCounts() {
  static TTextPaintCounts Counts;
  return Counts;
}

}  // namespace iw
