// The drawing list of a map: every drawing operation of one paint with the path and state it ran
// with, so that the next paints of the unchanged map through the same matrix and flags replay it
// instead of reading thousands of elements again; and the painter's context, which records into it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "foundation/CairoBase.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/Float2D.h"
#include "foundation/PangoCairo.h"
#include "platform/Appearance.h"
#include "platform/Colors.h"

namespace iw {

class TCrossLink;
class TMindMapElement;
class TMindMapNode;
class TPainterContext;

// Everything a paint depends on beyond the map's layout generation. Only paints that read no
// per-element state the generation does not follow (no editor marks, no focus dimming) and that are
// not one-shot exports are keyed at all.
struct TDrawingKey {
  TCairoMatrix Matrix{};
  uint16_t Flags = 0;
  TFloatRect Clip;
  cairo_surface_type_t SurfaceType = CAIRO_SURFACE_TYPE_IMAGE;
  TUIAppearance Appearance = TUIAppearance::uaLight;
  TColor Background = clNone;
  TColor SheetBackground = clNone;
  std::vector<TMindMapNode*> TopNodes;
  std::vector<TCrossLink*> CrossLinks;
  // The map's selected elements: hidden markers, invisible topics and blank free texts depend on it
  // even outside the editor.
  std::vector<TMindMapElement*> Selection;

  friend bool operator==(const TDrawingKey& A, const TDrawingKey& B);
};

class TMapDrawingList {
 public:
  // Whether the recording paint ended normally with nothing the list cannot replay.
  bool IsComplete() const noexcept { return FComplete; }
  // Draws the recorded operations onto Context, whose matrix and state are as a new context's, and
  // writes back what the recording paint wrote into the topics.
  void Replay(TPainterContext& Context) const;
  bool GetUnknownGlyphs() const noexcept { return FUnknownGlyphs; }

  // ---- Recording, through TPainterContext
  enum class TStepKind : uint8_t {
    skFill,
    skFillPreserve,
    skStroke,
    skStrokePreserve,
    skPaint,
    skPaintWithAlpha,
    skText
  };
  // Notes the operation about to run on Context with its current path and state.
  void Note(const TPainterContext& Context, TStepKind Kind, double Alpha = 1);
  void NoteText(const TPainterContext& Context, const TPangoLayout& Layout);
  // Records that the paint gave Node this number label rectangle.
  void NoteNumberingLabel(const TMindMapNode& Node, const TFloatRect& Rect);
  // The paint did something the list cannot replay: it is dropped and never completes.
  void Abandon();
  void Finish(bool UnknownGlyphs);

 private:
  struct TPen {
    double Width;
    cairo_line_cap_t Cap;
    cairo_line_join_t Join;
    std::vector<double> Dashes;
    double DashOffset;
    auto operator<=>(const TPen&) const = default;
  };
  struct TStep {
    TStepKind Kind;
    // The path the preserving step before left, unchanged.
    bool SamePath;
    bool HasPoint;
    uint32_t Matrix, Source, Pen;
    uint32_t PathBegin, PathLength;
    uint32_t Layout;
    // The alpha of a paint, or the current point of a text.
    double X, Y;
  };
  uint32_t MatrixIndex(const TCairoMatrix& Matrix);
  uint32_t SourceIndex(const TPainterContext& Context, const TCairoMatrix& Matrix);
  uint32_t PenIndex(const TPainterContext& Context);
  bool NotePath(const TPainterContext& Context, TStep& Step);
  void Add(const TStep& Step);

  std::vector<TStep> FSteps;
  std::vector<cairo_path_data_t> FPath;
  std::vector<TCairoMatrix> FMatrices;
  std::map<std::array<double, 6>, uint32_t> FMatrixIndex;
  std::vector<TCairoPattern> FSources;
  std::map<std::array<double, 4>, uint32_t> FSolidIndex;
  std::vector<TPen> FPens;
  std::map<TPen, uint32_t> FPenIndex;
  std::vector<TPangoLayout> FLayouts;
  std::vector<std::pair<const TMindMapNode*, TFloatRect>> FNumberingLabels;
  bool FUnknownGlyphs = false;
  bool FAbandoned = false;
  bool FComplete = false;
};

// The context the painter draws through. Each drawing operation below also notes itself in the
// drawing list being recorded; the painter draws only through these (and clips abandon the
// recording), so a list holds everything the paint drew.
class TPainterContext : public TPangoCairoContext {
 public:
  using TPangoCairoContext::TPangoCairoContext;

  void Record(TMapDrawingList* List) noexcept { FList = List; }
  TMapDrawingList* Recording() const noexcept { return FList; }

  void Fill();
  void FillPreserve();
  void Stroke();
  void StrokePreserve();
  void Paint();
  void PaintWithAlpha(double Alpha);
  void ShowLayout(const TPangoLayout& Layout);
  void SetSourceSurface(const TCairoSurface& Surface, double X, double Y);
  void Clip();
  void ClipPreserve();
  void ResetClip();

  // The matrix in effect when the last picture source was set: cairo ties a source to it.
  const TCairoMatrix& GetSourceMatrix() const noexcept { return FSourceMatrix; }

 private:
  void Note(TMapDrawingList::TStepKind Kind, double Alpha = 1) const;

  TMapDrawingList* FList = nullptr;
  TCairoMatrix FSourceMatrix{};
};

}  // namespace iw
