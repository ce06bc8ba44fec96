// The drawing context: every drawing of the program goes through TCairoContext.
#include "foundation/CairoContext.h"

#include "foundation/RsvgLibrary.h"

namespace iw {

// Forwards drawing calls to one cairo context, which itself holds the source, matrix, path, clip
// and font, so wrappers of the same cairo_t share that state. Drawing methods do not throw on a
// cairo error: cairo records it in the context, and Status reads it afterwards. Objects that cairo
// hands over are adopted, while borrowed ones get a reference of their own. Save pairs with
// Restore, and each pushed group with a pop. Creation needs no null check, because cairo_create
// reports failure through a context in an error state.
TCairoContext::TCairoContext(const TCairoSurface& Surface) : FHandle(cairo_create(Surface.Handle()), TAdopt{}) {}

// The caller keeps its own reference and still has to release it.
TCairoContext::TCairoContext(cairo_t* Handle, TAddRef) : FHandle(Handle, TAddRef{}) {
  RequireHandle(Handle, "cairo context");
}

// The caller's reference passes to this object, so the caller must not destroy it as well.
TCairoContext::TCairoContext(cairo_t* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "cairo context");
}

// Key is matched by its address, so it must be one lasting object. Unlike the drawing calls, a
// failure here throws. cairo runs Destroy when the entry is replaced or the context goes away.
void TCairoContext::SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy) {
  CheckCairoStatus(cairo_set_user_data(Handle(), Key, UserData, Destroy));
}

// cairo_pop_group returns a reference the caller owns; adding another would leak the pattern. It
// also restores the state saved by the matching push.
TCairoPattern TCairoContext::PopGroup() {
  return TCairoPattern(cairo_pop_group(Handle()), TAdopt{});
}

// $FF336699 splits into 0.2, 0.4, 0.6 and is opaque, so it takes the RGB call; $80FF0000 is red
// with alpha 128/255, about 0.5.
void TCairoContext::SetSourceColor(uint32_t Color) {
  TCairoColor C = SplitCairoColor(Color);
  if (C.Opaque)
    cairo_set_source_rgb(Handle(), C.Red, C.Green, C.Blue);
  else
    cairo_set_source_rgba(Handle(), C.Red, C.Green, C.Blue, C.Alpha);
}

// Draws a quadratic curve as the equal cubic one, whose control points lie two thirds of the way
// from each end to (X1, Y1). From (0, 0) with control (3, 6) to (6, 0) they become (2, 4) and (4,
// 4). A current point must exist, as it is the start of the curve.
void TCairoContext::QuadCurveTo(double X1, double Y1, double X2, double Y2) {
  double X0 = 0, Y0 = 0;
  cairo_get_current_point(Handle(), &X0, &Y0);
  constexpr long double Two = 2.0L / 3.0L, One = 1.0L / 3.0L;
  cairo_curve_to(Handle(), double(Two * X1 + One * X0), double(Two * Y1 + One * Y0), double(Two * X1 + One * X2),
                 double(Two * Y1 + One * Y2), X2, Y2);
}

// cairo allocates this list for the caller, and a clip that is not made of rectangles is reported
// in the list's own status.
TCairoRectangleList TCairoContext::CopyClipRectangleList() const {
  return TCairoRectangleList(cairo_copy_clip_rectangle_list(Handle()));
}

// cairo writes into an options object made here, so changing the result does not affect the
// context until it is passed to SetFontOptions. Defaults that come from the surface are not
// included.
TCairoFontOptions TCairoContext::GetFontOptions() const {
  TCairoFontOptions Options;
  cairo_get_font_options(Handle(), Options.Handle());
  return Options;
}

// The pointer is borrowed from the context; the added reference keeps the face alive after another
// font is set.
TCairoFontFace TCairoContext::GetFontFace() const {
  return TCairoFontFace(cairo_get_font_face(Handle()), TAddRef{});
}

TCairoScaledFont TCairoContext::GetScaledFont() const {
  return TCairoScaledFont(cairo_get_scaled_font(Handle()), TAddRef{});
}

void TCairoContext::ShowTextGlyphs(std::string_view Utf8, const cairo_glyph_t* Glyphs, int NumGlyphs,
                                   const cairo_text_cluster_t* Clusters, int NumClusters,
                                   cairo_text_cluster_flags_t ClusterFlags) {
  // cairo takes the length as an int: 2147483648 bytes would turn negative, and a negative length
  // does not mean a byte count. Longer text draws nothing and leaves Status as it was.
  if (Utf8.size() > size_t(INT32_MAX)) return;
  cairo_show_text_glyphs(Handle(), Utf8.data(), int(Utf8.size()), Glyphs, NumGlyphs, Clusters, NumClusters,
                         ClusterFlags);
}

TCairoPattern TCairoContext::GetSource() const {
  return TCairoPattern(cairo_get_source(Handle()), TAddRef{});
}
// Inside a group this is still the surface the context was created for; GetGroupTarget gives the
// one that drawing currently reaches.
TCairoSurface TCairoContext::GetTarget() const {
  return TCairoSurface(cairo_get_target(Handle()), TAddRef{});
}
TCairoSurface TCairoContext::GetGroupTarget() const {
  return TCairoSurface(cairo_get_group_target(Handle()), TAddRef{});
}
// The copy is a snapshot in user coordinates with its curves kept; CopyPathFlat replaces them by
// line segments within the tolerance.
TCairoPath TCairoContext::CopyPath() const {
  return TCairoPath(cairo_copy_path(Handle()));
}
TCairoPath TCairoContext::CopyPathFlat() const {
  return TCairoPath(cairo_copy_path_flat(Handle()));
}

// Draws at the user-space origin in the document's own size, so position and scale come from the
// current matrix. False means that the size could not be found or the rendering failed.
bool TCairoContext::RenderSVG(const TRsvgHandle& Svg, const std::string& Id) {
  double Width = 0, Height = 0;
  if (!Svg.GetDocumentSize(Width, Height)) return false;
  RsvgRectangle Viewport{0, 0, Width, Height};
  // GLib expects an error pointer to be null before the call that may fill it.
  GError* Error = nullptr;
  const TRsvgLibrary& Rsvg = RsvgLibrary();
  bool Ok = Id.empty() ? Rsvg.RenderDocument(Svg.Handle(), Handle(), &Viewport, &Error)
                       : Rsvg.RenderLayer(Svg.Handle(), Handle(), Id.c_str(), &Viewport, &Error);
  // Frees the error if there is one; its text is dropped, so the caller learns just success or
  // failure.
  g_clear_error(&Error);
  return Ok;
}

// The first error sticks and later drawing calls do nothing, so one check after a series of calls
// is enough.
TCairoStatus TCairoContext::Status() const {
  return cairo_status(Handle());
}
void* TCairoContext::GetUserData(const cairo_user_data_key_t* Key) const {
  return cairo_get_user_data(Handle(), Key);
}
// The current path is not part of the saved state, so Restore does not bring an old path back.
void TCairoContext::Save() {
  cairo_save(Handle());
}
void TCairoContext::Restore() {
  cairo_restore(Handle());
}
// Drawing goes to an intermediate surface until the pop, which allows several shapes to be blended
// as one.
void TCairoContext::PushGroup() {
  cairo_push_group(Handle());
}
void TCairoContext::PushGroupWithContent(cairo_content_t Content) {
  cairo_push_group_with_content(Handle(), Content);
}
// The state is restored before the group becomes the source, so the new source outlasts the pop.
void TCairoContext::PopGroupToSource() {
  cairo_pop_group_to_source(Handle());
}
void TCairoContext::SetOperator(cairo_operator_t Op) {
  cairo_set_operator(Handle(), Op);
}
// The pattern is fixed to the user space in force now; later matrix changes do not move it.
void TCairoContext::SetSource(const TCairoPattern& Source) {
  cairo_set_source(Handle(), Source.Handle());
}
void TCairoContext::SetSourceRGB(double Red, double Green, double Blue) {
  cairo_set_source_rgb(Handle(), Red, Green, Blue);
}
void TCairoContext::SetSourceRGBA(double Red, double Green, double Blue, double Alpha) {
  cairo_set_source_rgba(Handle(), Red, Green, Blue, Alpha);
}
// X and Y give the place in user space where the surface's origin lands.
void TCairoContext::SetSourceSurface(const TCairoSurface& Surface, double X, double Y) {
  cairo_set_source_surface(Handle(), Surface.Handle(), X, Y);
}
void TCairoContext::SetTolerance(double Tolerance) {
  cairo_set_tolerance(Handle(), Tolerance);
}
void TCairoContext::SetAntialias(cairo_antialias_t Antialias) {
  cairo_set_antialias(Handle(), Antialias);
}
void TCairoContext::SetFillRule(cairo_fill_rule_t FillRule) {
  cairo_set_fill_rule(Handle(), FillRule);
}
// The width is measured in the user space in force at Stroke, so a Scale made in between changes
// the line.
void TCairoContext::SetLineWidth(double Width) {
  cairo_set_line_width(Handle(), Width);
}
void TCairoContext::SetLineCap(cairo_line_cap_t LineCap) {
  cairo_set_line_cap(Handle(), LineCap);
}
void TCairoContext::SetLineJoin(cairo_line_join_t LineJoin) {
  cairo_set_line_join(Handle(), LineJoin);
}
// A count of 0 turns dashing off, and a single value serves for both dash and gap: {10} draws 10
// and skips 10. Negative or all-zero lengths put the context in an error state.
void TCairoContext::SetDash(const double* Dashes, int NumDashes, double Offset) {
  cairo_set_dash(Handle(), Dashes, NumDashes, Offset);
}
// Applies to miter joins: a corner whose miter length divided by line width exceeds Limit is
// bevelled. A right angle has the ratio 1.414, so a limit of 1.4 cuts it.
void TCairoContext::SetMiterLimit(double Limit) {
  cairo_set_miter_limit(Handle(), Limit);
}
// Acts before the existing matrix: after Scale(2, 2), Translate(10, 0) moves the origin by 20
// device units.
void TCairoContext::Translate(double TX, double TY) {
  cairo_translate(Handle(), TX, TY);
}
void TCairoContext::Scale(double SX, double SY) {
  cairo_scale(Handle(), SX, SY);
}
void TCairoContext::Rotate(double Angle) {
  cairo_rotate(Handle(), Angle);
}
void TCairoContext::Transform(const TCairoMatrix& Matrix) {
  cairo_transform(Handle(), &Matrix);
}
// Replaces the whole matrix, including offsets set by an outer caller, whereas Transform combines
// with it.
void TCairoContext::SetMatrix(const TCairoMatrix& Matrix) {
  cairo_set_matrix(Handle(), &Matrix);
}
void TCairoContext::IdentityMatrix() {
  cairo_identity_matrix(Handle());
}
void TCairoContext::UserToDevice(double& X, double& Y) const {
  cairo_user_to_device(Handle(), &X, &Y);
}
void TCairoContext::UserToDeviceDistance(double& DX, double& DY) const {
  cairo_user_to_device_distance(Handle(), &DX, &DY);
}
void TCairoContext::DeviceToUser(double& X, double& Y) const {
  cairo_device_to_user(Handle(), &X, &Y);
}
void TCairoContext::DeviceToUserDistance(double& DX, double& DY) const {
  cairo_device_to_user_distance(Handle(), &DX, &DY);
}
void TCairoContext::NewPath() {
  cairo_new_path(Handle());
}
void TCairoContext::MoveTo(double X, double Y) {
  cairo_move_to(Handle(), X, Y);
}
// Leaves no current point, so a following Arc is not joined to the earlier path by a line.
void TCairoContext::NewSubPath() {
  cairo_new_sub_path(Handle());
}
void TCairoContext::LineTo(double X, double Y) {
  cairo_line_to(Handle(), X, Y);
}
void TCairoContext::CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  cairo_curve_to(Handle(), X1, Y1, X2, Y2, X3, Y3);
}
// Runs towards increasing angles, raising Angle2 by full turns until it is not below Angle1: from
// 0 to -π/2 draws three quarters of a circle, where ArcNegative draws one quarter. An existing
// current point is joined to the start by a line.
void TCairoContext::Arc(double XC, double YC, double Radius, double Angle1, double Angle2) {
  cairo_arc(Handle(), XC, YC, Radius, Angle1, Angle2);
}
void TCairoContext::ArcNegative(double XC, double YC, double Radius, double Angle1, double Angle2) {
  cairo_arc_negative(Handle(), XC, YC, Radius, Angle1, Angle2);
}
// The relative calls need a current point; without one the context enters an error state.
void TCairoContext::RelMoveTo(double DX, double DY) {
  cairo_rel_move_to(Handle(), DX, DY);
}
void TCairoContext::RelLineTo(double DX, double DY) {
  cairo_rel_line_to(Handle(), DX, DY);
}
void TCairoContext::RelCurveTo(double DX1, double DY1, double DX2, double DY2, double DX3, double DY3) {
  cairo_rel_curve_to(Handle(), DX1, DY1, DX2, DY2, DX3, DY3);
}
void TCairoContext::Rectangle(double X, double Y, double Width, double Height) {
  cairo_rectangle(Handle(), X, Y, Width, Height);
}
// Joins the last segment to the first with the line join; a LineTo back to the start would leave
// two capped ends.
void TCairoContext::ClosePath() {
  cairo_close_path(Handle());
}
// Line width and clip are ignored; an empty path gives four zeros.
void TCairoContext::PathExtents(double& X1, double& Y1, double& X2, double& Y2) const {
  cairo_path_extents(Handle(), &X1, &Y1, &X2, &Y2);
}
void TCairoContext::Paint() {
  cairo_paint(Handle());
}
void TCairoContext::PaintWithAlpha(double Alpha) {
  cairo_paint_with_alpha(Handle(), Alpha);
}
void TCairoContext::Mask(const TCairoPattern& Pattern) {
  cairo_mask(Handle(), Pattern.Handle());
}
void TCairoContext::MaskSurface(const TCairoSurface& Surface, double SurfaceX, double SurfaceY) {
  cairo_mask_surface(Handle(), Surface.Handle(), SurfaceX, SurfaceY);
}
// Clears the path afterwards; use StrokePreserve when the same outline is needed again. Fill and
// Clip have the same pairing.
void TCairoContext::Stroke() {
  cairo_stroke(Handle());
}
void TCairoContext::StrokePreserve() {
  cairo_stroke_preserve(Handle());
}
void TCairoContext::Fill() {
  cairo_fill(Handle());
}
void TCairoContext::FillPreserve() {
  cairo_fill_preserve(Handle());
}
// Keeps the page's content for the next page, while ShowPage starts with an empty one.
void TCairoContext::CopyPage() {
  cairo_copy_page(Handle());
}
void TCairoContext::ShowPage() {
  cairo_show_page(Handle());
}
// Tests against what Stroke would cover with the current line settings, regardless of the clip.
bool TCairoContext::InStroke(double X, double Y) const {
  return cairo_in_stroke(Handle(), X, Y) != 0;
}
bool TCairoContext::InFill(double X, double Y) const {
  return cairo_in_fill(Handle(), X, Y) != 0;
}
bool TCairoContext::InClip(double X, double Y) const {
  return cairo_in_clip(Handle(), X, Y) != 0;
}
void TCairoContext::StrokeExtents(double& X1, double& Y1, double& X2, double& Y2) const {
  cairo_stroke_extents(Handle(), &X1, &Y1, &X2, &Y2);
}
void TCairoContext::FillExtents(double& X1, double& Y1, double& X2, double& Y2) const {
  cairo_fill_extents(Handle(), &X1, &Y1, &X2, &Y2);
}
void TCairoContext::ResetClip() {
  cairo_reset_clip(Handle());
}
// Intersects with the existing clip, so it can shrink the region but not widen it. Wrap it in Save
// and Restore to undo it.
void TCairoContext::Clip() {
  cairo_clip(Handle());
}
void TCairoContext::ClipPreserve() {
  cairo_clip_preserve(Handle());
}
void TCairoContext::ClipExtents(double& X1, double& Y1, double& X2, double& Y2) const {
  cairo_clip_extents(Handle(), &X1, &Y1, &X2, &Y2);
}
void TCairoContext::SelectFontFace(const std::string& Family, cairo_font_slant_t Slant, cairo_font_weight_t Weight) {
  cairo_select_font_face(Handle(), Family.c_str(), Slant, Weight);
}
// Replaces the font matrix by a plain scale, dropping any slant or stretch set through
// SetFontMatrix.
void TCairoContext::SetFontSize(double Size) {
  cairo_set_font_size(Handle(), Size);
}
void TCairoContext::SetFontMatrix(const TCairoMatrix& Matrix) {
  cairo_set_font_matrix(Handle(), &Matrix);
}
void TCairoContext::GetFontMatrix(TCairoMatrix& Matrix) const {
  cairo_get_font_matrix(Handle(), &Matrix);
}
void TCairoContext::SetFontOptions(const TCairoFontOptions& Options) {
  cairo_set_font_options(Handle(), Options.Handle());
}
void TCairoContext::SetFontFace(const TCairoFontFace& FontFace) {
  cairo_set_font_face(Handle(), FontFace.Handle());
}
void TCairoContext::SetScaledFont(const TCairoScaledFont& ScaledFont) {
  cairo_set_scaled_font(Handle(), ScaledFont.Handle());
}
// Passed as a C string, so text after an embedded zero byte is not drawn. The current point moves
// on by the text's advance.
void TCairoContext::ShowText(const std::string& Utf8) {
  cairo_show_text(Handle(), Utf8.c_str());
}
void TCairoContext::ShowGlyphs(const cairo_glyph_t* Glyphs, int NumGlyphs) {
  cairo_show_glyphs(Handle(), Glyphs, NumGlyphs);
}
void TCairoContext::TextPath(const std::string& Utf8) {
  cairo_text_path(Handle(), Utf8.c_str());
}
void TCairoContext::GlyphPath(const cairo_glyph_t* Glyphs, int NumGlyphs) {
  cairo_glyph_path(Handle(), Glyphs, NumGlyphs);
}
void TCairoContext::TextExtents(const std::string& Utf8, cairo_text_extents_t& Extents) const {
  cairo_text_extents(Handle(), Utf8.c_str(), &Extents);
}
void TCairoContext::GlyphExtents(const cairo_glyph_t* Glyphs, int NumGlyphs, cairo_text_extents_t& Extents) const {
  cairo_glyph_extents(Handle(), Glyphs, NumGlyphs, &Extents);
}
void TCairoContext::FontExtents(cairo_font_extents_t& Extents) const {
  cairo_font_extents(Handle(), &Extents);
}
cairo_operator_t TCairoContext::GetOperator() const {
  return cairo_get_operator(Handle());
}
double TCairoContext::GetTolerance() const {
  return cairo_get_tolerance(Handle());
}
cairo_antialias_t TCairoContext::GetAntialias() const {
  return cairo_get_antialias(Handle());
}
bool TCairoContext::HasCurrentPoint() const {
  return cairo_has_current_point(Handle()) != 0;
}
// Gives (0, 0) when there is no current point; HasCurrentPoint tells the two cases apart.
void TCairoContext::GetCurrentPoint(double& X, double& Y) const {
  cairo_get_current_point(Handle(), &X, &Y);
}
cairo_fill_rule_t TCairoContext::GetFillRule() const {
  return cairo_get_fill_rule(Handle());
}
double TCairoContext::GetLineWidth() const {
  return cairo_get_line_width(Handle());
}
cairo_line_cap_t TCairoContext::GetLineCap() const {
  return cairo_get_line_cap(Handle());
}
cairo_line_join_t TCairoContext::GetLineJoin() const {
  return cairo_get_line_join(Handle());
}
double TCairoContext::GetMiterLimit() const {
  return cairo_get_miter_limit(Handle());
}
int TCairoContext::GetDashCount() const {
  return cairo_get_dash_count(Handle());
}
// Dashes must have room for GetDashCount values.
void TCairoContext::GetDash(double* Dashes, double* Offset) const {
  cairo_get_dash(Handle(), Dashes, Offset);
}
void TCairoContext::GetMatrix(TCairoMatrix& Matrix) const {
  cairo_get_matrix(Handle(), &Matrix);
}
// The coordinates are read in the current user space, so a path from CopyPath lands elsewhere if
// the matrix has changed since.
void TCairoContext::AppendPath(const cairo_path_t* Path) {
  cairo_append_path(Handle(), Path);
}
unsigned TCairoContext::GetReferenceCount() const {
  return cairo_get_reference_count(Handle());
}

}  // namespace iw
