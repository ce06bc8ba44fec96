// pango's font objects: font maps, fonts, families, faces, font sets, font descriptions, metrics
// and coverage maps. Family names and description strings are UTF-8 throughout.
#pragma once

#include <pango/pango.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CairoBase.h"

namespace iw {

class TPangoContext;
class TPangoFont;
class TPangoFontFace;
class TPangoFontFamily;
class TPangoFontMetrics;
class TPangoFontset;

struct TPangoFontDescriptionTraits {
  static PangoFontDescription* Ref(PangoFontDescription* P) noexcept { return pango_font_description_copy(P); }
  static void Unref(PangoFontDescription* P) noexcept { pango_font_description_free(P); }
};
struct TPangoFontMetricsTraits {
  static PangoFontMetrics* Ref(PangoFontMetrics* P) noexcept { return pango_font_metrics_ref(P); }
  static void Unref(PangoFontMetrics* P) noexcept { pango_font_metrics_unref(P); }
};
using TPangoFontDescriptionHandle = TRefHandle<PangoFontDescription, TPangoFontDescriptionTraits>;
using TPangoFontMetricsHandle = TRefHandle<PangoFontMetrics, TPangoFontMetricsTraits>;

// A font description ("DejaVu Sans Bold 10"). A plain value: copying the wrapper copies the
// description, and a description handed out by a context or layout is a copy of its own, so it
// stays valid whatever happens to its source.
class TPangoFontDescription {
 public:
  // An empty description (pango_font_description_new).
  TPangoFontDescription();
  TPangoFontDescription(PangoFontDescription* Handle, TAdopt);
  // Copies the caller's description.
  TPangoFontDescription(const PangoFontDescription* Handle, TAddRef);
  static TPangoFontDescription Create() { return TPangoFontDescription(); }
  // Parses pango's text form, for example "Noto Sans CJK SC Bold 12"; the family stays UTF-8.
  static TPangoFontDescription CreateFromString(const std::string& Str);

  PangoFontDescription* GetHandle() const noexcept { return FHandle.Get(); }
  friend bool operator==(const TPangoFontDescription& A, const TPangoFontDescription& B) { return A.Equal(B); }

  TPangoFontDescription Copy() const;
  // The same as Copy: pango's static copy would share the family string with this description.
  TPangoFontDescription CopyStatic() const;
  unsigned Hash() const;
  bool Equal(const TPangoFontDescription& Other) const;
  void SetFamily(const std::string& Family);
  // Empty when no family is set.
  std::string GetFamily() const;
  // The same as SetFamily: the description keeps its own copy of the name.
  void SetFamilyStatic(const std::string& Family);
  void SetStyle(PangoStyle Style);
  PangoStyle GetStyle() const;
  void SetVariant(PangoVariant Variant);
  PangoVariant GetVariant() const;
  void SetWeight(int Weight);
  int GetWeight() const;
  void SetStretch(PangoStretch Stretch);
  PangoStretch GetStretch() const;
  // Points × PANGO_SCALE.
  void SetSize(int Size);
  int GetSize() const;
  // Device units × PANGO_SCALE.
  void SetAbsoluteSize(double Size);
  bool GetSizeIsAbsolute() const;
  void SetGravity(PangoGravity Gravity);
  PangoGravity GetGravity() const;
  PangoFontMask GetSetFields() const;
  void UnsetFields(PangoFontMask ToUnset);
  // A null Other merges nothing.
  void Merge(const TPangoFontDescription* Other, bool ReplaceExisting);
  void MergeStatic(const TPangoFontDescription* Other, bool ReplaceExisting);
  // Whether NewMatch matches this description better than OldMatch (which may be null).
  bool BetterMatch(const TPangoFontDescription* OldMatch, const TPangoFontDescription& NewMatch) const;
  std::string ToString() const;
  std::string ToFilename() const;

 private:
  TPangoFontDescriptionHandle FHandle;
};

// Ascent, descent, widths and line positions of a font, in pango units.
class TPangoFontMetrics {
 public:
  TPangoFontMetrics(PangoFontMetrics* Handle, TAdopt);
  TPangoFontMetrics(PangoFontMetrics* Handle, TAddRef);

  PangoFontMetrics* Handle() const noexcept { return FHandle.Get(); }
  int GetAscent() const;
  int GetDescent() const;
  int GetApproximateCharWidth() const;
  int GetApproximateDigitWidth() const;
  int GetUnderlinePosition() const;
  int GetUnderlineThickness() const;
  int GetStrikethroughPosition() const;
  int GetStrikethroughThickness() const;

 private:
  TPangoFontMetricsHandle FHandle;
};

// Which characters a font covers.
class TPangoCoverage : public TGObject {
 public:
  // An empty coverage (pango_coverage_new).
  TPangoCoverage();
  TPangoCoverage(PangoCoverage* Handle, TAdopt);
  TPangoCoverage(PangoCoverage* Handle, TAddRef);
  static TPangoCoverage Create() { return TPangoCoverage(); }
  // pango 1.44 dropped the byte form of coverage maps: this gives an empty coverage.
  static TPangoCoverage CreateFromBytes(std::string_view Bytes);

  PangoCoverage* Handle() const noexcept { return reinterpret_cast<PangoCoverage*>(GetHandle()); }
  TPangoCoverage Copy() const;
  // A negative index has no coverage.
  PangoCoverageLevel Get(int Index) const;
  // A negative index is ignored.
  void Set(int Index, PangoCoverageLevel Level);
  // Does nothing: pango 1.44 dropped merging coverage maps.
  void Max(const TPangoCoverage& Other);
  // Empty: pango 1.44 dropped the byte form of coverage maps.
  std::string ToBytes() const;
};

// pango's shaping engines are gone since pango 1.44; the classes stay so that the interface keeps
// its shape, and nothing hands out an object of them.
class TPangoEngine : public TGObject {
 public:
  using TGObject::TGObject;
};
class TPangoEngineShape : public TPangoEngine {
 public:
  using TPangoEngine::TPangoEngine;
};

// The set of fonts pango can choose from.
class TPangoFontMap : public TGObject {
 public:
  TPangoFontMap(PangoFontMap* Handle, TAdopt);
  TPangoFontMap(PangoFontMap* Handle, TAddRef);
  // pangocairo's font map for this thread (96 dpi unless someone changed it).
  static TPangoFontMap GetCairoDefault();

  PangoFontMap* Handle() const noexcept { return reinterpret_cast<PangoFontMap*>(GetHandle()); }
  TPangoContext CreateContext() const;
  // Empty when no font matches.
  std::optional<TPangoFont> LoadFont(const TPangoContext& Context, const TPangoFontDescription& Desc) const;
  std::optional<TPangoFontset> LoadFontset(const TPangoContext& Context, const TPangoFontDescription& Desc,
                                           PangoLanguage* Language) const;
  std::vector<TPangoFontFamily> ListFamilies() const;
  // pango 1.44 dropped shaping engines: always null.
  const char* GetShapeEngineType() const;
};

// One loaded font.
class TPangoFont : public TGObject {
 public:
  TPangoFont(PangoFont* Handle, TAdopt);
  TPangoFont(PangoFont* Handle, TAddRef);

  PangoFont* Handle() const noexcept { return reinterpret_cast<PangoFont*>(GetHandle()); }
  TPangoFontDescription Describe() const;
  TPangoFontDescription DescribeWithAbsoluteSize() const;
  TPangoCoverage GetCoverage(PangoLanguage* Language) const;
  // pango 1.44 dropped shaping engines: always empty.
  std::optional<TPangoEngineShape> FindShaper(PangoLanguage* Language, uint32_t Ch) const;
  TPangoFontMetrics GetMetrics(PangoLanguage* Language) const;
  void GetGlyphExtents(PangoGlyph Glyph, PangoRectangle* InkRect, PangoRectangle* LogicalRect) const;
  std::optional<TPangoFontMap> GetFontMap() const;
};

// A font family ("DejaVu Sans").
class TPangoFontFamily : public TGObject {
 public:
  TPangoFontFamily(PangoFontFamily* Handle, TAdopt);
  TPangoFontFamily(PangoFontFamily* Handle, TAddRef);

  PangoFontFamily* Handle() const noexcept { return reinterpret_cast<PangoFontFamily*>(GetHandle()); }
  std::vector<TPangoFontFace> ListFaces() const;
  std::string GetName() const;
  bool IsMonospace() const;
};

// One face of a family ("Bold Oblique").
class TPangoFontFace : public TGObject {
 public:
  TPangoFontFace(PangoFontFace* Handle, TAdopt);
  TPangoFontFace(PangoFontFace* Handle, TAddRef);

  PangoFontFace* Handle() const noexcept { return reinterpret_cast<PangoFontFace*>(GetHandle()); }
  TPangoFontDescription Describe() const;
  std::string GetFaceName() const;
  // The sizes of a bitmap face, in pango units; a scalable face has none.
  int GetSizeCount() const;
  // 0 for an index out of range.
  int GetSizes(int Index) const;
  bool IsSynthesized() const;

 private:
  const std::vector<int>& Sizes() const;
  mutable std::vector<int> FSizes;
  mutable bool FSizesKnown = false;
};

// The fonts pango chose for a description and language.
class TPangoFontset : public TGObject {
 public:
  TPangoFontset(PangoFontset* Handle, TAdopt);
  TPangoFontset(PangoFontset* Handle, TAddRef);

  PangoFontset* Handle() const noexcept { return reinterpret_cast<PangoFontset*>(GetHandle()); }
  TPangoFont GetFont(unsigned Wc) const;
  TPangoFontMetrics GetMetrics() const;
  void Foreach(PangoFontsetForeachFunc Func, gpointer Data) const;
};

}  // namespace iw
