// The map painter: draws a laid-out map, or the part a paint selection names, onto any cairo
// surface. One painter lives for one paint; every picture of a map (the view, bitmaps, exports,
// printed pages) goes through PaintMap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/CairoBase.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/Float2D.h"
#include "foundation/PangoCairo.h"
#include "model/basics/ImageClipShapes.h"
#include "model/styles/MindMapStyling.h"
#include "render/MapDrawingLists.h"
#include "render/MapPaintSelections.h"
#include "render/PaintTopics.h"

namespace iw {

class TCairoContext;
class TCairoSurface;
class TImageSurface;
class TCompositeElement;
class TCrossLink;
class TMapHull;
class TMapPaintCache;
class TMindMap;
class TMindMapElement;
class TMindMapImage;
class TMindMapNode;
class TMindMapPainter;
class TMindMapRelation;
class TMindMapText;
class TMindNodeStyleData;
class TPangoPassiveStyleData;
class TMapPicture;
class TRelationStyle;
struct TPathTip;

// The flag word: what kind of picture a paint makes.
using TPaintFlags = uint16_t;
// An editor view: selection marks, drop-target halo, search dimming; texts being edited in place
// are left to the editor.
inline constexpr TPaintFlags pfEditing = 0x0001;
// Lower quality while scrolling or dragging: hulls as plain polygons, no matrix grid lines, fast
// picture sampling.
inline constexpr TPaintFlags pfFast = 0x0002;
// A thumbnail: the clip rectangle only gives the thumbnail size; simplified lines, no decorations,
// tiny texts as bars.
inline constexpr TPaintFlags pfThumbnail = 0x0004;
inline constexpr TPaintFlags pfThumbnailFrame = 0x0008;
inline constexpr TPaintFlags pfNoGroupSelectionFrame = 0x0010;
inline constexpr TPaintFlags pfPresentation = 0x0020;
// Kept for the callers that set it; every text is drawn with pango in the one pass.
inline constexpr TPaintFlags pfDeferredText = 0x0040;
// Elements whose rectangle misses the clip rectangle are skipped.
inline constexpr TPaintFlags pfClipCulling = 0x0080;
inline constexpr TPaintFlags pfLeaderLines = 0x0100;
// With pfEditing: cable and dashed lines drawn as plain translucent lines.
inline constexpr TPaintFlags pfZoomedOut = 0x0200;
inline constexpr TPaintFlags pfFocus = 0x0400;
inline constexpr TPaintFlags pfHideUnfocused = 0x0800;
inline constexpr TPaintFlags pfNoLayoutUpdate = 0x1000;
// Without pfEditing: pictures from their full-resolution sources when the image option asks.
inline constexpr TPaintFlags pfExport = 0x2000;

// cairo's image surfaces hold at most this many pixels on a side.
inline constexpr int MaxPictureSide = 32767;

enum class TThumbnailFrame : uint8_t { tfNone, tfFrame };
// What a slide picture does with the elements outside the slide.
enum class TSlideFocus : uint8_t { sfDimUnfocused, sfHideUnfocused };

// The picture format of an export file name: ".pdf", ".svg" (either case), else PNG.
enum class TExportFormat : uint8_t { efPng, efPdf, efSvg };
TExportFormat ExportFormatOf(std::string_view FileName) noexcept;

// The flag names as callers write them ("pfEditing"), for the developer's tools.
bool PaintFlagFromName(std::string_view Name, TPaintFlags& Flag) noexcept;

// The line style state of the relation being drawn.
class TLinePaintParams {
 public:
  explicit TLinePaintParams(TMindMapPainter& Painter) : FPainter(Painter) {}
  void Prepare(const TRelationStyle& Style, const TMindMapNode* ColorNode, double AutoWidth, bool Dimmed);
  // Strokes (and with Fill fills) the context's current path.
  void Stroke(bool Fill);

  TRelationLineStyle LineStyle = penSolidThick;
  bool Translucent = false;
  double Width = 1;
  TColor Color = clBlack;

 private:
  TMindMapPainter& FPainter;
};

// What the text routine shaped and drew since the counts were last reset: a long text is shaped in
// pieces of bounded size once, and a paint draws only its pieces in view. Main thread only.
struct TTextPaintCounts {
  size_t PiecesShaped = 0;
  // The most lines one shaped layout held.
  size_t MostLinesShaped = 0;
  size_t PiecesDrawn = 0;
};
TTextPaintCounts& TextPaintCounts();

class TMindMapPainter {
 public:
  // Paints the selection through Matrix (map units to device units) and flushes the surface;
  // surfaces other than image surfaces are also finished, so the caller keeps no drawing context on
  // them. ClipRect (map units) limits what is drawn with pfClipCulling; all zero means everything.
  // Returns true when pango met characters that the chosen fonts cannot show.
  static bool PaintMap(const TCairoSurface& Surface, const TCairoMatrix& Matrix,
                       const TMindMapPaintSelection& Selection, TPaintFlags Flags, const TFloatRect& ClipRect);
  static void PaintUnclipped(const TCairoSurface& Surface, const TCairoMatrix& Matrix, TPaintFlags Flags,
                             const TMindMapPaintSelection& Selection);
  // What a view draws between the relations and the topics (its handle stems and guides), onto the
  // painter's context in map units.
  using TPaintLayer = std::function<void(TCairoContext& Context)>;
  // Paints onto a context whose current matrix already maps map units to device units (a view's
  // or a printed page's context). The context's state is kept and its surface is neither flushed
  // nor finished. Returns the unknown-glyphs result.
  static bool PaintOnContext(const TCairoContext& Context, const TMindMapPaintSelection& Selection, TPaintFlags Flags,
                             const TFloatRect& ClipRect, TPaintLayer UnderTopics = nullptr);
  // The painter reads the map and never changes it: callers that paint without pfNoLayoutUpdate
  // bring the layout up to date through this first.
  static void PrepareMap(TMindMap& Map, TPaintFlags Flags);

  // ---- Pictures and files of a laid-out map. Each paints on the map's background and raises
  // EPictureError for a picture above MaxPictureSide pixels on a side (or too large to hold).

  // The whole map or the selected branches at one pixel per unit, 30 units of margin around it.
  // Raises ZADIzuzaVevudurov "No topics selected" for selected branches when none are.
  static TImageSurface CreateBitmap(const TMindMap& Map, TMindMapPaintSelection::TScope Scope);
  // The whole map fitted and centred into Width x Height pixels.
  static TImageSurface CreateThumbnailBitmap(const TMindMap& Map, int Width, int Height, TThumbnailFrame Frame);
  // The picture that a saved document keeps: a thumbnail with the frame.
  static TImageSurface CreateDocumentThumbnail(const TMindMap& Map, int Width, int Height);
  // The map framed around a slide's topics, the rest dimmed or hidden, its longer side at most
  // 5000 pixels; nothing for a slide without topics. Marks the slide's elements as focused.
  static std::optional<TImageSurface> CreateSlideBitmap(TMindMap& Map, const std::vector<TMindMapNode*>& Topics,
                                                        TSlideFocus Focus, double Scale);
  // A slide thumbnail of Width x Height pixels; a red cross for a slide without topics.
  static TImageSurface CreateSlideThumbnail(TMindMap& Map, const std::vector<TMindMapNode*>& Topics, TSlideFocus Focus,
                                            int Width, int Height);
  // Writes a PDF, SVG or (any other extension) PNG file of the map with 30 units of margin; Scale
  // applies to PNG only. Returns true when pango met characters the fonts cannot show; for a PDF
  // the unsupported-glyphs hook has been told then.
  static bool ExportToFile(const TMindMap& Map, TMindMapPaintSelection::TScope Scope, double Scale,
                           const std::string& FileName);

  TMindMapPainter(const TCairoSurface& Surface, const TCairoMatrix& Matrix, const TMindMapPaintSelection& Selection,
                  TPaintFlags Flags, const TFloatRect& ClipRect);
  // Draws through Context itself, on top of its current matrix.
  TMindMapPainter(const TCairoContext& Context, const TMindMapPaintSelection& Selection, TPaintFlags Flags,
                  const TFloatRect& ClipRect);
  ~TMindMapPainter();
  TMindMapPainter(const TMindMapPainter&) = delete;
  TMindMapPainter& operator=(const TMindMapPainter&) = delete;

  void PaintAll();
  bool GetUnknownGlyphs() const noexcept { return FUnknownGlyphs; }

  // ---- Colours shared by every painting step
  void SetColor(TColor Color, bool Dimmed);
  void SetColorAlpha(TColor Color, bool Dimmed, double Alpha);
  TColor EffectiveColor(TColor Color, bool Dimmed) const { return Dimmed ? DimColor(Color) : Color; }
  // Toward white on light backgrounds, toward black on dark ones.
  TColor DimColor(TColor Color) const;
  void SetStrokeDash(TBorderStrokeStyle Style, double Width);
  TColor GetNodeLineColor(const TMindMapNode& Node) const;
  static TFloatPoint GetNoteMarkerCenter(const TMindMapNode& Node);

  TPainterContext& Context() noexcept { return FContext; }
  TColor GetBackgroundColor() const noexcept { return FBackgroundColor; }
  bool IsDarkBackground() const noexcept { return FDarkBackground; }
  bool IsThumbnailLines() const noexcept { return FThumbnailLines; }
  bool IsZoomedOut() const noexcept { return FZoomedOut; }
  double GetScale() const noexcept { return FScale; }

  // ---- The passes
  void PaintHulls();
  void PaintNodeGroups();
  void PaintRelations();
  void PaintNodes();

  // ---- Topics
  void PaintNode(const TMindMapNode& Node);
  bool PaintNodeBody(const TMindMapNode& Node);
  void PaintMatrix(const TMindMapNode& Node);
  void PaintCheckMark(const TFloatRect& R);
  void PaintCheckbox(const TMindMapNode& Node, bool Dimmed);
  void PaintProgress(const TMindMapNode& Node, bool Dimmed);
  void PaintNumbering(const TMindMapNode& Node, const TFloatPoint& TopLeft, bool Dimmed);
  void PaintNoteMarker(const TMindMapNode& Node, TColor FillColor, bool Dimmed);
  void PaintDate(const TMindMapNode& Node, bool Dimmed);
  void PaintMapLinkIcon(const TFloatRect& Box, TColor Color, bool Dimmed);
  void PaintWebLinkIcon(const TFloatRect& Box, TColor Color, bool Dimmed);
  void PaintCollapsedIndicator(const TMindMapNode& Node, bool Dimmed);
  void PaintLayoutMarker(const TMindMapNode& Node);
  // Draws a picture into the box (X, Y, Size), scaled down to fit when its size differs.
  void PaintSurface(const TMapPicture* Picture, const TFloatPoint& Size, bool Dimmed, double X, double Y);

  // ---- Relations
  void PaintParentRelations(const TMindMapNode& Node);
  void PaintRelation(const TMindMapRelation& Relation);
  void PaintArrowHead(const TPathTip& Tip, TRelationArrowStyle Kind, double Factor, TColor Color);
  void PaintTopDownConnectors(const TMindMapNode& Node);
  void PaintHiddenMarker(const TMindMapNode& Node, bool Dimmed);

  // ---- Texts, free texts and pictures
  void PaintText(std::string_view Text, const TFloatRect& Rect, bool Dimmed, const TStyleFontInfo& FontInfo,
                 TColor Color, const TMindNodeStyleData& StyleData);
  // Draws the pieces of a shaped text that meet the view, its block's top left at (Left, Top).
  template <class TEntry>
  void ShowTextPieces(const TEntry& Entry, double Left, double Top);
  void PaintContainedElements(const TCompositeElement& Composite);
  void PaintRelationElements(const TMindMapNode& Node);
  void PaintCrossLinkElements();
  void PaintFreeText(const TMindMapText& Text);
  bool PaintCallout(const TMindMapText& Text, TColor FillColor, bool Dimmed);
  void PaintImage(const TMindMapImage& Image);
  void PaintEmbeddedImage(const TMindMapNode& Node, bool Dimmed);
  void AddImageClipPath(const TFloatRect& Rect, TImageClipShape Clip);

  // ---- Shared by the passes
  bool IsDimmed(const TMindMapElement& Element) const;
  // Clip culling: false when the rectangle misses the clip rectangle.
  bool MeetsClip(const TFloatRect& Rect) const;
  // Clip culling: true when nothing of Node's branch can reach the clip rectangle.
  bool BranchCulled(const TMindMapNode& Node);
  // Whether a walk of Top's branch culls: with clip culling, for a branch in the map's trees that
  // does not lie wholly in the clip.
  bool CullsBranch(const TMindMapNode& Top);

 private:
  friend class THullPainter;
  friend class TMatrixPainter;
  friend class TLinePaintParams;
  void PaintTopDownTrunk(const TMindMapNode& Node);
  void PaintThumbnailFrame();
  // The caller's layer between the relations and the topics.
  void PaintUnderTopics();
  void SetUp(TPaintFlags Flags);
  // The map's paint cache, found once per paint.
  TMapPaintCache& Cache() { return FCache ? *FCache : FindCache(); }
  TMapPaintCache& FindCache();
  // Font data for free texts whose style sets the font.
  TPangoPassiveStyleData& ScratchStyleData();
  void PaintNodeText(const TMindMapNode& Node, bool Dimmed);
  // Texts too small to read are drawn as translucent bars over the middle of their rectangle.
  bool IsTextBar(double FontSize) const;
  void PaintTextBar(const TFloatRect& Rect, TColor Color, bool Dimmed);
  // A number or date in the numbering font, centred in Rect; nothing when it would be below one
  // device unit high.
  void PaintBadgeText(std::string_view Text, const TFloatRect& Rect, TColor Color, bool Dimmed);
  bool SelectedInEditor(const TMindMapElement& Element) const;
  // A picture at Origin, its pixels 8 / 15 units at PictureScale 1, inside the clip shape over Box;
  // in exports from its full-size source when the map's resolver has a larger one.
  void PaintPicture(const TMapPicture& Picture, const std::string& Key, const TFloatRect& Box, TImageClipShape Clip,
                    const TFloatPoint& Origin, double PictureScale, bool Dimmed);
  // Surface at (X, Y) with the filter of this paint's quality; a quarter strong when dimmed.
  void PaintSourceSurface(const TImageSurface& Surface, double X, double Y, bool Dimmed);

  TCairoSurface FSurface;
  TPainterContext FContext;
  const TMindMapPaintSelection& FSelection;
  const TMindMap& FMap;
  TCairoMatrix FMatrix;
  // The device matrix under the map's: identity on a surface of our own, the caller's on a context.
  TCairoMatrix FBaseMatrix;
  TFloatRect FClipRect;
  double FScale;
  TColor FBackgroundColor = clWhite;
  bool FDarkBackground = false;
  bool FEditing = false;
  bool FFast = false;
  bool FGoodQuality = true;
  bool FExportImages = false;
  bool FDeferredText = false;
  bool FNoLayoutUpdate = false;
  bool FNoGroupSelectionFrame = false;
  bool FSearchDimming = false;
  bool FFocusDimming = false;
  bool FHideUnfocused = false;
  bool FLeaderLines = false;
  bool FZoomedOut = false;
  bool FPresentation = false;
  bool FThumbnail = false;
  bool FThumbnailFrame = false;
  TFloatPoint FThumbnailSize;
  bool FClipCulling = false;
  bool FThumbnailLines = false;
  bool FHighlightPass = false;
  bool FAnyRelationElements = false;
  bool FUnknownGlyphs = false;
  std::unique_ptr<TPangoPassiveStyleData> FScratchStyleData;
  std::unique_ptr<TLinePaintParams> FLineParams;
  // Sets the solid source of these channels (0 to 255) and alpha.
  void SetSolidSource(TColor Rgb, double Alpha);

  // For a paint that may replay or record the map's drawing list.
  std::optional<TDrawingKey> FDrawingKey;
  TPaintLayer FUnderTopics;
  // The solid sources set so far: setting a kept pattern spares cairo making a new one and freeing
  // the one before for every element.
  struct TSolidKey {
    TColor Rgb;
    double Alpha;
    friend bool operator==(const TSolidKey&, const TSolidKey&) = default;
  };
  struct TSolidKeyHash {
    size_t operator()(const TSolidKey& K) const noexcept;
  };
  std::unordered_map<TSolidKey, TCairoPattern, TSolidKeyHash> FSolidSources;
  TMapPaintCache* FCache = nullptr;
  // The branch of a top topic outside the map's trees, in paint order.
  std::vector<TPaintTopic> FBranchScratch;
  // The topics a culled walk is still to visit, the next one last.
  std::vector<const TMindMapNode*> FWalk;
  // Whether the topics' under-colours come from the branch borders built for this paint; without
  // them a topic lies on the background or on a group border's fill drawn in this paint.
  bool FHullUnderColors = false;
  std::unordered_map<const TMindMapNode*, TColor> FGroupUnderColors;
};

// Draws the polygon of a branch border or a hull-shaped group border in one of three looks.
class THullPainter {
 public:
  THullPainter(TMindMapPainter& Painter, bool Dimmed) : FDimmed(Dimmed), FPainter(Painter) {}
  void PaintPolygonHull(const TMapHull& Hull);
  void PaintRoundedHull(const TMapHull& Hull);
  void PaintCloudHull(const TMapHull& Hull);
  void FillAndStroke(bool DoFill, bool DoStroke, const TMapHull& Hull);
  // The dash of the border (group borders give one; branch borders are solid).
  TBorderStrokeStyle Dash = bssSolid;

 private:
  struct TCorner {
    bool Long;
    TFloatPoint Start, End;
  };
  static TCorner GetCornerPoints(const TFloatPoint& P1, const TFloatPoint& P2);
  void AddRoundedEdge(const TFloatPoint& P1, const TFloatPoint& P2);
  void AddCloudBulge(const TFloatPoint& From, const TFloatPoint& To);

  bool FDimmed;
  TMindMapPainter& FPainter;
};

}  // namespace iw
