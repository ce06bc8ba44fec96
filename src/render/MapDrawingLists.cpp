// Recording a paint's drawing operations with their paths and state, and replaying them.
#include "render/MapDrawingLists.h"

#include "model/document/IWMindMapsNodes.h"

namespace iw {

namespace {

// A list past these sizes (some hundred thousand topics) costs more memory than it saves time.
constexpr size_t MaxSteps = size_t{1} << 19;
// Counted in path elements of 16 bytes, so a full list holds 32 MiB of them.
constexpr size_t MaxPathData = size_t{1} << 21;

bool SameMatrix(const TCairoMatrix& A, const TCairoMatrix& B) {
  return A.xx == B.xx && A.yx == B.yx && A.xy == B.xy && A.yy == B.yy && A.x0 == B.x0 && A.y0 == B.y0;
}

// Both arrays must hold Length elements; the caller compares the lengths first. Coordinates are
// compared exactly, so the slightest difference makes a new path.
bool SamePathData(const cairo_path_data_t* A, const cairo_path_data_t* B, int Length) {
  for (int I = 0; I < Length;) {
    const auto& H = A[I].header;
    // A header length counts the header and its points, 2 for a line and 4 for a curve. A value
    // below 1 would keep the loop from advancing.
    if (H.type != B[I].header.type || H.length != B[I].header.length || H.length < 1) return false;
    for (int K = 1; K < H.length; ++K)
      if (A[I + K].point.x != B[I + K].point.x || A[I + K].point.y != B[I + K].point.y) return false;
    I += H.length;
  }
  return true;
}

bool IsPreserving(TMapDrawingList::TStepKind Kind) {
  return Kind == TMapDrawingList::TStepKind::skFillPreserve || Kind == TMapDrawingList::TStepKind::skStrokePreserve;
}

bool IsStroke(TMapDrawingList::TStepKind Kind) {
  return Kind == TMapDrawingList::TStepKind::skStroke || Kind == TMapDrawingList::TStepKind::skStrokePreserve;
}

}  // namespace

bool operator==(const TDrawingKey& A, const TDrawingKey& B) {
  return SameMatrix(A.Matrix, B.Matrix) && A.Flags == B.Flags && A.Clip == B.Clip && A.SurfaceType == B.SurfaceType &&
         A.Appearance == B.Appearance && A.Background == B.Background && A.SheetBackground == B.SheetBackground &&
         A.TopNodes == B.TopNodes && A.CrossLinks == B.CrossLinks && A.Selection == B.Selection;
}

// ---- Recording

uint32_t TMapDrawingList::MatrixIndex(const TCairoMatrix& M) {
  // The map is offered the next free index and keeps the old one if the matrix is known. The push
  // must follow exactly when an entry was added, or index and position drift apart.
  const auto [It, Added] =
      FMatrixIndex.try_emplace({M.xx, M.yx, M.xy, M.yy, M.x0, M.y0}, static_cast<uint32_t>(FMatrices.size()));
  if (Added) FMatrices.push_back(M);
  return It->second;
}

uint32_t TMapDrawingList::SourceIndex(const TPainterContext& Context, const TCairoMatrix& Matrix) {
  TCairoPattern Source = Context.GetSource();
  // Plain colours are shared by value across the whole list, however many pattern objects carried
  // them.
  if (Source.GetType() == CAIRO_PATTERN_TYPE_SOLID) {
    std::array<double, 4> Color{};
    Source.GetRGBA(Color[0], Color[1], Color[2], Color[3]);
    const auto [It, Added] = FSolidIndex.try_emplace(Color, static_cast<uint32_t>(FSources.size()));
    if (Added) FSources.push_back(std::move(Source));
    return It->second;
  }
  // cairo ties a picture source to the matrix it was set under; a replay sets it under the step's.
  if (!SameMatrix(Context.GetSourceMatrix(), Matrix)) {
    // The 0 returned is no valid index; callers must check FAbandoned before they use it.
    Abandon();
    return 0;
  }
  // Only the latest source is compared. A picture that returns after another source gets a second
  // entry, which costs memory but replays the same.
  if (FSources.empty() || !(FSources.back() == Source)) FSources.push_back(std::move(Source));
  return static_cast<uint32_t>(FSources.size() - 1);
}

uint32_t TMapDrawingList::PenIndex(const TPainterContext& Context) {
  TPen Pen{Context.GetLineWidth(), Context.GetLineCap(), Context.GetLineJoin(), {}, 0};
  // GetDash writes into the vector, so it must have its full size beforehand.
  Pen.Dashes.resize(static_cast<size_t>(Context.GetDashCount()));
  Context.GetDash(Pen.Dashes.data(), &Pen.DashOffset);
  const auto [It, Added] = FPenIndex.try_emplace(Pen, static_cast<uint32_t>(FPens.size()));
  if (Added) FPens.push_back(std::move(Pen));
  return It->second;
}

bool TMapDrawingList::NotePath(const TPainterContext& Context, TStep& Step) {
  // cairo keeps a path in fixed-point device coordinates. Copied out under the step's matrix and
  // appended again under the same matrix, every point lands on the same fixed-point coordinate (the
  // round trip is off by far less than the 1/512 it would take to round elsewhere), so a replayed
  // path covers the same pixels.
  const TCairoPath Path = Context.CopyPath();
  if (!Path || Path->status != CAIRO_STATUS_SUCCESS) {
    Abandon();
    return false;
  }
  const uint32_t Length = static_cast<uint32_t>(Path->num_data);
  if (!FSteps.empty()) {
    const TStep& Last = FSteps.back();
    // After a preserving step the context often still holds the same path, and the stored data is
    // shared. If the painter has added to it, as PaintHiddenMarker adds the plus after its fill,
    // the lengths differ and the whole path is stored again.
    if (IsPreserving(Last.Kind) && Last.PathLength == Length &&
        SamePathData(FPath.data() + Last.PathBegin, Path->data, Path->num_data)) {
      Step.SamePath = true;
      Step.PathBegin = Last.PathBegin;
      Step.PathLength = Length;
      return true;
    }
  }
  // Checked before the cast below, this limit also keeps PathBegin within 32 bits.
  if (FPath.size() + Length > MaxPathData) {
    Abandon();
    return false;
  }
  Step.PathBegin = static_cast<uint32_t>(FPath.size());
  Step.PathLength = Length;
  FPath.insert(FPath.end(), Path->data, Path->data + Path->num_data);
  return true;
}

void TMapDrawingList::Add(const TStep& Step) {
  if (FAbandoned) return;
  // A list cut short would replay an incomplete picture, so reaching the limit gives up all of it.
  if (FSteps.size() >= MaxSteps) {
    Abandon();
    return;
  }
  FSteps.push_back(Step);
}

// Must run before the drawing operation itself, because a fill or stroke empties the path that is
// to be copied.
void TMapDrawingList::Note(const TPainterContext& Context, TStepKind Kind, double Alpha) {
  if (FAbandoned) return;
  // The painter leaves these at a new context's values; a paint that changed one is not replayed.
  if (Context.GetOperator() != CAIRO_OPERATOR_OVER || Context.GetFillRule() != CAIRO_FILL_RULE_WINDING ||
      Context.GetAntialias() != CAIRO_ANTIALIAS_DEFAULT || Context.GetTolerance() != 0.1 ||
      Context.GetMiterLimit() != 10) {
    Abandon();
    return;
  }
  TStep Step{};
  Step.Kind = Kind;
  TCairoMatrix Matrix;
  Context.GetMatrix(Matrix);
  Step.Matrix = MatrixIndex(Matrix);
  Step.Source = SourceIndex(Context, Matrix);
  // SourceIndex may have given up and emptied the tables, which leaves the indexes in Step
  // pointing at nothing.
  if (FAbandoned) return;
  if (IsStroke(Kind)) Step.Pen = PenIndex(Context);
  if (Kind == TStepKind::skPaintWithAlpha) Step.X = Alpha;
  if (Kind != TStepKind::skPaint && Kind != TStepKind::skPaintWithAlpha && !NotePath(Context, Step)) return;
  Add(Step);
}

void TMapDrawingList::NoteText(const TPainterContext& Context, const TPangoLayout& Layout) {
  if (FAbandoned) return;
  TStep Step{};
  Step.Kind = TStepKind::skText;
  TCairoMatrix Matrix;
  Context.GetMatrix(Matrix);
  Step.Matrix = MatrixIndex(Matrix);
  Step.Source = SourceIndex(Context, Matrix);
  if (FAbandoned) return;
  // Text is drawn at the current point, so that point is part of the step; HasPoint records
  // whether there was one.
  Step.HasPoint = Context.HasCurrentPoint();
  if (Step.HasPoint) Context.GetCurrentPoint(Step.X, Step.Y);
  Step.Layout = static_cast<uint32_t>(FLayouts.size());
  FLayouts.push_back(Layout);
  Add(Step);
}

void TMapDrawingList::NoteNumberingLabel(const TMindMapNode& Node, const TFloatRect& Rect) {
  // Only the address of the node is kept, so the node must still exist when the list is replayed.
  if (!FAbandoned) FNumberingLabels.emplace_back(&Node, Rect);
}

void TMapDrawingList::Abandon() {
  // Nothing of a list that will never replay is worth its memory.
  *this = TMapDrawingList();
  // Set after the reset, which would otherwise wipe it. From then on each Note call returns at
  // once.
  FAbandoned = true;
}

void TMapDrawingList::Finish(bool UnknownGlyphs) {
  if (FAbandoned) return;
  FUnknownGlyphs = UnknownGlyphs;
  FComplete = true;
  // The lookup maps only serve to find duplicates while recording; a replay goes by position in
  // the vectors.
  FMatrixIndex.clear();
  FSolidIndex.clear();
  FPenIndex.clear();
  FSteps.shrink_to_fit();
  FPath.shrink_to_fit();
}

// ---- Replay

void TMapDrawingList::Replay(TPainterContext& Context) const {
  // The state of the context is unknown at the start. None matches no index, so the first step
  // sets its matrix and source, and the first stroke its pen.
  constexpr uint32_t None = UINT32_MAX;
  uint32_t Matrix = None, Source = None, Pen = None;
  // Whether the context holds a path (or a current point) the next step must not draw with.
  bool PathLeft = false;
  for (const TStep& Step : FSteps) {
    if (Step.Matrix != Matrix) {
      Context.SetMatrix(FMatrices[Step.Matrix]);
      Matrix = Step.Matrix;
      // cairo fixes a source to the matrix in force when it is set, so a change of matrix forces
      // the source to be set again even if its index stays the same.
      Source = None;
    }
    if (Step.Source != Source) {
      Context.SetSource(FSources[Step.Source]);
      Source = Step.Source;
    }
    // The step's path, unless the preserving step before left it, and for strokes the pen.
    auto TakePath = [&] {
      if (!Step.SamePath) {
        if (PathLeft) Context.NewPath();
        // The cairo struct wants a pointer to mutable data, though appending only reads it; the
        // recorded points stay unchanged.
        const cairo_path_t Path{CAIRO_STATUS_SUCCESS, const_cast<cairo_path_data_t*>(FPath.data() + Step.PathBegin),
                                static_cast<int>(Step.PathLength)};
        Context.AppendPath(&Path);
      }
      PathLeft = IsPreserving(Step.Kind);
      // The pen outlives changes of matrix, since cairo applies the line width under the matrix in
      // force at the stroke.
      if (!IsStroke(Step.Kind) || Step.Pen == Pen) return;
      const TPen& P = FPens[Step.Pen];
      Context.SetLineWidth(P.Width);
      Context.SetLineCap(P.Cap);
      Context.SetLineJoin(P.Join);
      Context.SetDash(P.Dashes.data(), static_cast<int>(P.Dashes.size()), P.DashOffset);
      Pen = Step.Pen;
    };
    switch (Step.Kind) {
      case TStepKind::skFill:
        TakePath();
        Context.Fill();
        break;
      case TStepKind::skFillPreserve:
        TakePath();
        Context.FillPreserve();
        break;
      case TStepKind::skStroke:
        TakePath();
        Context.Stroke();
        break;
      case TStepKind::skStrokePreserve:
        TakePath();
        Context.StrokePreserve();
        break;
      case TStepKind::skPaint:
        Context.Paint();
        break;
      case TStepKind::skPaintWithAlpha:
        Context.PaintWithAlpha(Step.X);
        break;
      case TStepKind::skText:
        // Without this, text recorded with no current point would be shown at the one a previous
        // step left behind.
        if (PathLeft) Context.NewPath();
        if (Step.HasPoint) Context.MoveTo(Step.X, Step.Y);
        Context.ShowLayout(FLayouts[Step.Layout]);
        // MoveTo leaves a current point, which the next path has to clear first.
        PathLeft = Step.HasPoint;
        break;
    }
  }
  Context.NewPath();
  // A real paint also stores these rectangles in the nodes, so a replay has to restore them for
  // whoever reads them afterwards.
  for (const auto& [Node, Rect] : FNumberingLabels) Node->Scratch.NumberingLabelRect = Rect;
}

// ---- The painter's context

void TPainterContext::Note(TMapDrawingList::TStepKind Kind, double Alpha) const {
  // FList is null when nothing is being recorded, and the context then simply draws.
  if (FList) FList->Note(*this, Kind, Alpha);
}

void TPainterContext::Fill() {
  Note(TMapDrawingList::TStepKind::skFill);
  TPangoCairoContext::Fill();
}

void TPainterContext::FillPreserve() {
  Note(TMapDrawingList::TStepKind::skFillPreserve);
  TPangoCairoContext::FillPreserve();
}

void TPainterContext::Stroke() {
  Note(TMapDrawingList::TStepKind::skStroke);
  TPangoCairoContext::Stroke();
}

void TPainterContext::StrokePreserve() {
  Note(TMapDrawingList::TStepKind::skStrokePreserve);
  TPangoCairoContext::StrokePreserve();
}

void TPainterContext::Paint() {
  Note(TMapDrawingList::TStepKind::skPaint);
  TPangoCairoContext::Paint();
}

void TPainterContext::PaintWithAlpha(double Alpha) {
  Note(TMapDrawingList::TStepKind::skPaintWithAlpha, Alpha);
  TPangoCairoContext::PaintWithAlpha(Alpha);
}

void TPainterContext::ShowLayout(const TPangoLayout& Layout) {
  if (FList) FList->NoteText(*this, Layout);
  TPangoCairoContext::ShowLayout(Layout);
}

void TPainterContext::SetSourceSurface(const TCairoSurface& Surface, double X, double Y) {
  // The matrix is read as the surface is set; SourceIndex later compares it with the one in force
  // when drawing.
  TPangoCairoContext::SetSourceSurface(Surface, X, Y);
  GetMatrix(FSourceMatrix);
}

void TPainterContext::Clip() {
  // No step kind exists for clipping, so a replay would draw past the clip. Any change of it
  // therefore ends the recording, while the painting itself goes on.
  if (FList) FList->Abandon();
  TPangoCairoContext::Clip();
}

void TPainterContext::ClipPreserve() {
  if (FList) FList->Abandon();
  TPangoCairoContext::ClipPreserve();
}

void TPainterContext::ResetClip() {
  if (FList) FList->Abandon();
  TPangoCairoContext::ResetClip();
}

}  // namespace iw
