// cairo's own font objects: font options, font faces and scaled fonts.
#include "foundation/CairoFonts.h"

namespace iw {

// --- TCairoFontOptions ---

TCairoFontOptions::TCairoFontOptions() : FHandle(cairo_font_options_create(), TAdopt{}) {}

// FHandle takes ownership before the check runs, so the options belong to the wrapper from here on
// and the caller must not destroy them.
TCairoFontOptions::TCairoFontOptions(cairo_font_options_t* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "cairo font options");
}

// cairo allocates a second options object and the result adopts it, so later changes to the copy
// do not reach this object.
TCairoFontOptions TCairoFontOptions::Copy() const {
  return TCairoFontOptions(cairo_font_options_copy(Handle()), TAdopt{});
}
TCairoStatus TCairoFontOptions::Status() const {
  return cairo_font_options_status(Handle());
}
// Settings that Other leaves at their default keep their value here. If Other has just a hint
// style set, the antialiasing of this object stays as it was.
void TCairoFontOptions::Merge(const TCairoFontOptions& Other) {
  cairo_font_options_merge(Handle(), Other.Handle());
}
bool TCairoFontOptions::Equal(const TCairoFontOptions& Other) const {
  return cairo_font_options_equal(Handle(), Other.Handle()) != 0;
}
// Options that compare equal with Equal give the same hash, so the two can serve together as a
// lookup key.
unsigned long TCairoFontOptions::Hash() const {
  return cairo_font_options_hash(Handle());
}
void TCairoFontOptions::SetAntialias(cairo_antialias_t Antialias) {
  cairo_font_options_set_antialias(Handle(), Antialias);
}
cairo_antialias_t TCairoFontOptions::GetAntialias() const {
  return cairo_font_options_get_antialias(Handle());
}
void TCairoFontOptions::SetSubpixelOrder(cairo_subpixel_order_t SubpixelOrder) {
  cairo_font_options_set_subpixel_order(Handle(), SubpixelOrder);
}
cairo_subpixel_order_t TCairoFontOptions::GetSubpixelOrder() const {
  return cairo_font_options_get_subpixel_order(Handle());
}
void TCairoFontOptions::SetHintStyle(cairo_hint_style_t HintStyle) {
  cairo_font_options_set_hint_style(Handle(), HintStyle);
}
cairo_hint_style_t TCairoFontOptions::GetHintStyle() const {
  return cairo_font_options_get_hint_style(Handle());
}
void TCairoFontOptions::SetHintMetrics(cairo_hint_metrics_t HintMetrics) {
  cairo_font_options_set_hint_metrics(Handle(), HintMetrics);
}
cairo_hint_metrics_t TCairoFontOptions::GetHintMetrics() const {
  return cairo_font_options_get_hint_metrics(Handle());
}

// --- TCairoFontFace ---

TCairoFontFace::TCairoFontFace(cairo_font_face_t* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "cairo font face");
}

// For a face that cairo lends without handing over a reference, as in
// TCairoScaledFont::GetFontFace; the caller's own reference stays with the caller.
TCairoFontFace::TCairoFontFace(cairo_font_face_t* Handle, TAddRef) : FHandle(Handle, TAddRef{}) {
  RequireHandle(Handle, "cairo font face");
}

void* TCairoFontFace::GetUserData(const cairo_user_data_key_t* Key) const {
  return cairo_font_face_get_user_data(Handle(), Key);
}

// After success cairo calls Destroy on UserData when the key is set again or the face is freed.
// After a failure cairo has not taken the data, so it still belongs to the caller.
void TCairoFontFace::SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy) {
  CheckCairoStatus(cairo_font_face_set_user_data(Handle(), Key, UserData, Destroy));
}

TCairoStatus TCairoFontFace::Status() const {
  return cairo_font_face_status(Handle());
}
cairo_font_type_t TCairoFontFace::GetType() const {
  return cairo_font_face_get_type(Handle());
}
unsigned TCairoFontFace::GetReferenceCount() const {
  return cairo_font_face_get_reference_count(Handle());
}

// --- TCairoScaledFont ---

TCairoScaledFont::TCairoScaledFont(const TCairoFontFace& FontFace, const TCairoMatrix& FontMatrix,
                                   const TCairoMatrix& CTM, const TCairoFontOptions& Options)
    : FHandle(nullptr, TAdopt{}) {
  TCairoMatrix Font = FontMatrix, Ctm = CTM;
  // cairo answers a failed creation with an error object instead of null, so a failure is not
  // raised here and has to be looked up through Status.
  FHandle =
      TCairoScaledFontHandle(cairo_scaled_font_create(FontFace.Handle(), &Font, &Ctm, Options.Handle()), TAdopt{});
}

TCairoScaledFont::TCairoScaledFont(cairo_scaled_font_t* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "cairo scaled font");
}

TCairoScaledFont::TCairoScaledFont(cairo_scaled_font_t* Handle, TAddRef) : FHandle(Handle, TAddRef{}) {
  RequireHandle(Handle, "cairo scaled font");
}

void* TCairoScaledFont::GetUserData(const cairo_user_data_key_t* Key) const {
  return cairo_scaled_font_get_user_data(Handle(), Key);
}

void TCairoScaledFont::SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy) {
  CheckCairoStatus(cairo_scaled_font_set_user_data(Handle(), Key, UserData, Destroy));
}

TCairoStatus TCairoScaledFont::Status() const {
  return cairo_scaled_font_status(Handle());
}
cairo_font_type_t TCairoScaledFont::GetType() const {
  return cairo_scaled_font_get_type(Handle());
}
void TCairoScaledFont::Extents(cairo_font_extents_t& Extents) const {
  cairo_scaled_font_extents(Handle(), &Extents);
}

// The text goes over as a C string and is measured up to its first zero byte, whereas TextToGlyphs
// passes an explicit length.
void TCairoScaledFont::TextExtents(const std::string& Text, cairo_text_extents_t& Extents) const {
  cairo_scaled_font_text_extents(Handle(), Text.c_str(), &Extents);
}

void TCairoScaledFont::GlyphExtents(const cairo_glyph_t* Glyphs, int NumGlyphs, cairo_text_extents_t& Extents) const {
  cairo_scaled_font_glyph_extents(Handle(), Glyphs, NumGlyphs, &Extents);
}

void TCairoScaledFont::TextToGlyphs(double X, double Y, std::string_view Text, std::vector<cairo_glyph_t>& Glyphs,
                                    std::vector<cairo_text_cluster_t>& Clusters,
                                    cairo_text_cluster_flags_t& ClusterFlags) const {
  // The results are emptied before anything can fail, so a caller that catches the exception does
  // not find glyphs of an earlier call in them.
  Glyphs.clear();
  Clusters.clear();
  ClusterFlags = cairo_text_cluster_flags_t(0);
  // cairo takes the length as an int. A text of 2147483648 bytes would not fit and would arrive as
  // a wrong length, so it is refused before the cast below.
  if (Text.size() > size_t(INT32_MAX)) throw ECairoException(CAIRO_STATUS_INVALID_SIZE);
  // A null array with a count of 0 asks cairo to allocate the glyphs itself; the cluster array
  // below works the same way.
  cairo_glyph_t* G = nullptr;
  int NumGlyphs = 0;
  cairo_text_cluster_t* C = nullptr;
  int NumClusters = 0;
  cairo_text_cluster_flags_t Flags = cairo_text_cluster_flags_t(0);
  TCairoStatus Status = cairo_scaled_font_text_to_glyphs(Handle(), X, Y, Text.data(), int(Text.size()), &G, &NumGlyphs,
                                                         &C, &NumClusters, &Flags);
  // The arrays and counts are copied only on success; otherwise the vectors stay empty and the
  // flags stay 0.
  if (Status == CAIRO_STATUS_SUCCESS) {
    Glyphs.assign(G, G + NumGlyphs);
    Clusters.assign(C, C + NumClusters);
    ClusterFlags = Flags;
  }
  // cairo's arrays are freed before the status is checked, because CheckCairoStatus may throw and
  // they would then leak. Both functions accept null, which is what remains when cairo allocated
  // nothing.
  cairo_glyph_free(G);
  cairo_text_cluster_free(C);
  CheckCairoStatus(Status);
}

// cairo lends the face without a new reference. Adopting it would later release a reference that
// belongs to the scaled font.
TCairoFontFace TCairoScaledFont::GetFontFace() const {
  return TCairoFontFace(cairo_scaled_font_get_font_face(Handle()), TAddRef{});
}

void TCairoScaledFont::GetFontMatrix(TCairoMatrix& FontMatrix) const {
  cairo_scaled_font_get_font_matrix(Handle(), &FontMatrix);
}
void TCairoScaledFont::GetCTM(TCairoMatrix& CTM) const {
  cairo_scaled_font_get_ctm(Handle(), &CTM);
}
// The scale matrix is the font matrix combined with the CTM: a font matrix of scale 12 under a CTM
// of scale 2 gives 24.
void TCairoScaledFont::GetScaleMatrix(TCairoMatrix& ScaleMatrix) const {
  cairo_scaled_font_get_scale_matrix(Handle(), &ScaleMatrix);
}
// Fills the caller's existing options object in place, overwriting the settings it held.
void TCairoScaledFont::GetFontOptions(TCairoFontOptions& Options) const {
  cairo_scaled_font_get_font_options(Handle(), Options.Handle());
}
unsigned TCairoScaledFont::GetReferenceCount() const {
  return cairo_scaled_font_get_reference_count(Handle());
}

}  // namespace iw
