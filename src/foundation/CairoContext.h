// The drawing context: every drawing of the program goes through TCairoContext.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/CairoBase.h"
#include "foundation/CairoFonts.h"
#include "foundation/CairoSurfaces.h"

namespace iw {

struct TCairoPathDeleter {
  void operator()(cairo_path_t* Path) const noexcept { cairo_path_destroy(Path); }
};
struct TCairoRectangleListDeleter {
  void operator()(cairo_rectangle_list_t* List) const noexcept { cairo_rectangle_list_destroy(List); }
};
// A path or clip rectangle list cairo copied out; freed with cairo's function when it goes.
using TCairoPath = std::unique_ptr<cairo_path_t, TCairoPathDeleter>;
using TCairoRectangleList = std::unique_ptr<cairo_rectangle_list_t, TCairoRectangleListDeleter>;

// A cairo context. Operations forward to the cairo function of the same name (MoveTo calls
// cairo_move_to) with cairo's arguments in cairo's order; drawing calls report no errors, which stay
// sticky in Status.
class TCairoContext {
 public:
  // A new context on the surface (cairo_create).
  explicit TCairoContext(const TCairoSurface& Surface);
  static TCairoContext Create(const TCairoSurface& Surface) { return TCairoContext(Surface); }
  // Wraps a context made elsewhere, for example the one a GTK draw handler or a GTK print context
  // lends: TAddRef takes a reference of its own, TAdopt takes over the caller's.
  TCairoContext(cairo_t* Handle, TAddRef);
  TCairoContext(cairo_t* Handle, TAdopt);

  cairo_t* Handle() const noexcept { return FHandle.Get(); }
  friend bool operator==(const TCairoContext& A, const TCairoContext& B) noexcept { return A.Handle() == B.Handle(); }

  TCairoStatus Status() const;
  void* GetUserData(const cairo_user_data_key_t* Key) const;
  // Raises ECairoException when cairo cannot store the data.
  void SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy);
  void Save();
  void Restore();
  void PushGroup();
  void PushGroupWithContent(cairo_content_t Content);
  TCairoPattern PopGroup();
  void PopGroupToSource();
  void SetOperator(cairo_operator_t Op);
  void SetSource(const TCairoPattern& Source);
  // Color is $AARRGGBB: opaque colours set an RGB source, others an RGBA source.
  void SetSourceColor(uint32_t Color);
  void SetSourceRGB(double Red, double Green, double Blue);
  void SetSourceRGBA(double Red, double Green, double Blue, double Alpha);
  void SetSourceSurface(const TCairoSurface& Surface, double X, double Y);
  void SetTolerance(double Tolerance);
  void SetAntialias(cairo_antialias_t Antialias);
  void SetFillRule(cairo_fill_rule_t FillRule);
  void SetLineWidth(double Width);
  void SetLineCap(cairo_line_cap_t LineCap);
  void SetLineJoin(cairo_line_join_t LineJoin);
  void SetDash(const double* Dashes, int NumDashes, double Offset);
  void SetMiterLimit(double Limit);
  void Translate(double TX, double TY);
  void Scale(double SX, double SY);
  void Rotate(double Angle);
  void Transform(const TCairoMatrix& Matrix);
  void SetMatrix(const TCairoMatrix& Matrix);
  void IdentityMatrix();
  void UserToDevice(double& X, double& Y) const;
  void UserToDeviceDistance(double& DX, double& DY) const;
  void DeviceToUser(double& X, double& Y) const;
  void DeviceToUserDistance(double& DX, double& DY) const;
  void NewPath();
  void MoveTo(double X, double Y);
  void NewSubPath();
  void LineTo(double X, double Y);
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  // The quadratic curve from the current point with control point (X1, Y1) to (X2, Y2), drawn as
  // the equivalent cubic curve.
  void QuadCurveTo(double X1, double Y1, double X2, double Y2);
  void Arc(double XC, double YC, double Radius, double Angle1, double Angle2);
  void ArcNegative(double XC, double YC, double Radius, double Angle1, double Angle2);
  void RelMoveTo(double DX, double DY);
  void RelLineTo(double DX, double DY);
  void RelCurveTo(double DX1, double DY1, double DX2, double DY2, double DX3, double DY3);
  void Rectangle(double X, double Y, double Width, double Height);
  void ClosePath();
  void PathExtents(double& X1, double& Y1, double& X2, double& Y2) const;
  void Paint();
  void PaintWithAlpha(double Alpha);
  void Mask(const TCairoPattern& Pattern);
  void MaskSurface(const TCairoSurface& Surface, double SurfaceX, double SurfaceY);
  void Stroke();
  void StrokePreserve();
  void Fill();
  void FillPreserve();
  void CopyPage();
  void ShowPage();
  bool InStroke(double X, double Y) const;
  bool InFill(double X, double Y) const;
  bool InClip(double X, double Y) const;
  void StrokeExtents(double& X1, double& Y1, double& X2, double& Y2) const;
  void FillExtents(double& X1, double& Y1, double& X2, double& Y2) const;
  void ResetClip();
  void Clip();
  void ClipPreserve();
  void ClipExtents(double& X1, double& Y1, double& X2, double& Y2) const;
  TCairoRectangleList CopyClipRectangleList() const;
  void SelectFontFace(const std::string& Family, cairo_font_slant_t Slant, cairo_font_weight_t Weight);
  void SetFontSize(double Size);
  void SetFontMatrix(const TCairoMatrix& Matrix);
  void GetFontMatrix(TCairoMatrix& Matrix) const;
  void SetFontOptions(const TCairoFontOptions& Options);
  TCairoFontOptions GetFontOptions() const;
  void SetFontFace(const TCairoFontFace& FontFace);
  TCairoFontFace GetFontFace() const;
  void SetScaledFont(const TCairoScaledFont& ScaledFont);
  TCairoScaledFont GetScaledFont() const;
  void ShowText(const std::string& Utf8);
  void ShowGlyphs(const cairo_glyph_t* Glyphs, int NumGlyphs);
  void ShowTextGlyphs(std::string_view Utf8, const cairo_glyph_t* Glyphs, int NumGlyphs,
                      const cairo_text_cluster_t* Clusters, int NumClusters, cairo_text_cluster_flags_t ClusterFlags);
  void TextPath(const std::string& Utf8);
  void GlyphPath(const cairo_glyph_t* Glyphs, int NumGlyphs);
  void TextExtents(const std::string& Utf8, cairo_text_extents_t& Extents) const;
  void GlyphExtents(const cairo_glyph_t* Glyphs, int NumGlyphs, cairo_text_extents_t& Extents) const;
  void FontExtents(cairo_font_extents_t& Extents) const;
  cairo_operator_t GetOperator() const;
  TCairoPattern GetSource() const;
  double GetTolerance() const;
  cairo_antialias_t GetAntialias() const;
  bool HasCurrentPoint() const;
  void GetCurrentPoint(double& X, double& Y) const;
  cairo_fill_rule_t GetFillRule() const;
  double GetLineWidth() const;
  cairo_line_cap_t GetLineCap() const;
  cairo_line_join_t GetLineJoin() const;
  double GetMiterLimit() const;
  int GetDashCount() const;
  // Dashes must hold GetDashCount values; either pointer may be null.
  void GetDash(double* Dashes, double* Offset) const;
  void GetMatrix(TCairoMatrix& Matrix) const;
  TCairoSurface GetTarget() const;
  TCairoSurface GetGroupTarget() const;
  TCairoPath CopyPath() const;
  TCairoPath CopyPathFlat() const;
  void AppendPath(const cairo_path_t* Path);
  // Draws the SVG document in user space at its size in pixels; with an Id ("#name") only that
  // element, where the whole document would put it. False when librsvg reports a failure.
  bool RenderSVG(const TRsvgHandle& Svg, const std::string& Id);
  unsigned GetReferenceCount() const;

 protected:
  TCairoContextHandle FHandle;
};

// Saves the context's state and restores it when the guard goes.
class TCairoSaveGuard {
 public:
  explicit TCairoSaveGuard(TCairoContext& Context) : FContext(Context) { FContext.Save(); }
  ~TCairoSaveGuard() { FContext.Restore(); }
  TCairoSaveGuard(const TCairoSaveGuard&) = delete;
  TCairoSaveGuard& operator=(const TCairoSaveGuard&) = delete;

 private:
  TCairoContext& FContext;
};

}  // namespace iw
