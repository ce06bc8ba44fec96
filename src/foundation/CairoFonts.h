// cairo's own font objects: font options, font faces and scaled fonts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/CairoBase.h"

namespace iw {

// Antialiasing and hinting settings. A plain value: copying the wrapper copies the options.
class TCairoFontOptions {
 public:
  // New default options (cairo_font_options_create).
  TCairoFontOptions();
  TCairoFontOptions(cairo_font_options_t* Handle, TAdopt);
  static TCairoFontOptions Create() { return TCairoFontOptions(); }

  cairo_font_options_t* Handle() const noexcept { return FHandle.Get(); }

  TCairoFontOptions Copy() const;
  TCairoStatus Status() const;
  void Merge(const TCairoFontOptions& Other);
  bool Equal(const TCairoFontOptions& Other) const;
  unsigned long Hash() const;
  void SetAntialias(cairo_antialias_t Antialias);
  cairo_antialias_t GetAntialias() const;
  void SetSubpixelOrder(cairo_subpixel_order_t SubpixelOrder);
  cairo_subpixel_order_t GetSubpixelOrder() const;
  void SetHintStyle(cairo_hint_style_t HintStyle);
  cairo_hint_style_t GetHintStyle() const;
  void SetHintMetrics(cairo_hint_metrics_t HintMetrics);
  cairo_hint_metrics_t GetHintMetrics() const;

 private:
  TCairoFontOptionsHandle FHandle;
};

// A font face; obtained from a context or a scaled font.
class TCairoFontFace {
 public:
  TCairoFontFace(cairo_font_face_t* Handle, TAdopt);
  TCairoFontFace(cairo_font_face_t* Handle, TAddRef);

  cairo_font_face_t* Handle() const noexcept { return FHandle.Get(); }
  friend bool operator==(const TCairoFontFace& A, const TCairoFontFace& B) noexcept { return A.Handle() == B.Handle(); }

  void* GetUserData(const cairo_user_data_key_t* Key) const;
  // Raises ECairoException when cairo cannot store the data.
  void SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy);
  TCairoStatus Status() const;
  cairo_font_type_t GetType() const;
  unsigned GetReferenceCount() const;

 private:
  TCairoFontFaceHandle FHandle;
};

// A font face at one size and transformation.
class TCairoScaledFont {
 public:
  // cairo_scaled_font_create with copies of both matrices.
  TCairoScaledFont(const TCairoFontFace& FontFace, const TCairoMatrix& FontMatrix, const TCairoMatrix& CTM,
                   const TCairoFontOptions& Options);
  TCairoScaledFont(cairo_scaled_font_t* Handle, TAdopt);
  TCairoScaledFont(cairo_scaled_font_t* Handle, TAddRef);

  cairo_scaled_font_t* Handle() const noexcept { return FHandle.Get(); }
  friend bool operator==(const TCairoScaledFont& A, const TCairoScaledFont& B) noexcept {
    return A.Handle() == B.Handle();
  }

  void* GetUserData(const cairo_user_data_key_t* Key) const;
  // Raises ECairoException when cairo cannot store the data.
  void SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy);
  TCairoStatus Status() const;
  cairo_font_type_t GetType() const;
  void Extents(cairo_font_extents_t& Extents) const;
  void TextExtents(const std::string& Text, cairo_text_extents_t& Extents) const;
  void GlyphExtents(const cairo_glyph_t* Glyphs, int NumGlyphs, cairo_text_extents_t& Extents) const;
  // Converts UTF-8 text to glyphs placed from (X, Y). cairo's arrays are copied into the vectors
  // and freed. Raises ECairoException when the status is not success.
  void TextToGlyphs(double X, double Y, std::string_view Text, std::vector<cairo_glyph_t>& Glyphs,
                    std::vector<cairo_text_cluster_t>& Clusters, cairo_text_cluster_flags_t& ClusterFlags) const;
  TCairoFontFace GetFontFace() const;
  void GetFontMatrix(TCairoMatrix& FontMatrix) const;
  void GetCTM(TCairoMatrix& CTM) const;
  void GetScaleMatrix(TCairoMatrix& ScaleMatrix) const;
  void GetFontOptions(TCairoFontOptions& Options) const;
  unsigned GetReferenceCount() const;

 private:
  TCairoScaledFontHandle FHandle;
};

}  // namespace iw
