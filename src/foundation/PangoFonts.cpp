// pango's font objects: font maps, fonts, families, faces, font sets, descriptions, metrics, coverage.
#include "foundation/PangoFonts.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "foundation/PangoLayouts.h"
#include "platform/GLibMemory.h"

namespace iw {

// --- TPangoFontDescription ---

TPangoFontDescription::TPangoFontDescription() : FHandle(pango_font_description_new(), TAdopt{}) {}

// Takes over the caller's description, which the caller must not free afterwards.
TPangoFontDescription::TPangoFontDescription(PangoFontDescription* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "pango font description");
}

TPangoFontDescription::TPangoFontDescription(const PangoFontDescription* Handle, TAddRef)
    : FHandle(const_cast<PangoFontDescription*>(Handle), TAddRef{}) {
  // The cast above only meets the holder's parameter type; nothing is written through the pointer
  // here.
  RequireHandle(Handle, "pango font description");
}

// Reads pango's text form: "Sans Bold 12" gives the family Sans, bold weight and a size of 12
// points, stored as 12288.
TPangoFontDescription TPangoFontDescription::CreateFromString(const std::string& Str) {
  return TPangoFontDescription(pango_font_description_from_string(Str.c_str()), TAdopt{});
}

TPangoFontDescription TPangoFontDescription::Copy() const {
  return *this;
}
// pango's static copy would borrow the family string from the source. A plain copy does not depend
// on how long the source lives.
TPangoFontDescription TPangoFontDescription::CopyStatic() const {
  return *this;
}
// Equal descriptions give equal hashes, so Hash and Equal can serve together for a lookup table.
unsigned TPangoFontDescription::Hash() const {
  return pango_font_description_hash(GetHandle());
}
bool TPangoFontDescription::Equal(const TPangoFontDescription& Other) const {
  return pango_font_description_equal(GetHandle(), Other.GetHandle()) != 0;
}
void TPangoFontDescription::SetFamily(const std::string& Family) {
  pango_font_description_set_family(GetHandle(), Family.c_str());
}
std::string TPangoFontDescription::GetFamily() const {
  const char* Family = pango_font_description_get_family(GetHandle());
  // pango gives null when no family is set; the caller then gets an empty string, because a
  // std::string must not be built from null.
  return Family ? Family : "";
}
// pango's static setter would keep the pointer to the caller's characters. Going through SetFamily
// makes pango copy them, so Family may be a temporary.
void TPangoFontDescription::SetFamilyStatic(const std::string& Family) {
  SetFamily(Family);
}
void TPangoFontDescription::SetStyle(PangoStyle Style) {
  pango_font_description_set_style(GetHandle(), Style);
}
PangoStyle TPangoFontDescription::GetStyle() const {
  return pango_font_description_get_style(GetHandle());
}
void TPangoFontDescription::SetVariant(PangoVariant Variant) {
  pango_font_description_set_variant(GetHandle(), Variant);
}
PangoVariant TPangoFontDescription::GetVariant() const {
  return pango_font_description_get_variant(GetHandle());
}
void TPangoFontDescription::SetWeight(int Weight) {
  // The cast lets through weights between pango's named ones, such as 450.
  pango_font_description_set_weight(GetHandle(), PangoWeight(Weight));
}
int TPangoFontDescription::GetWeight() const {
  return pango_font_description_get_weight(GetHandle());
}
void TPangoFontDescription::SetStretch(PangoStretch Stretch) {
  pango_font_description_set_stretch(GetHandle(), Stretch);
}
PangoStretch TPangoFontDescription::GetStretch() const {
  return pango_font_description_get_stretch(GetHandle());
}
// Size is in points times PANGO_SCALE (1024), so 12 points is 12288. It also turns an absolute
// size back into one in points.
void TPangoFontDescription::SetSize(int Size) {
  pango_font_description_set_size(GetHandle(), Size);
}
int TPangoFontDescription::GetSize() const {
  return pango_font_description_get_size(GetHandle());
}
// Size is in device units times PANGO_SCALE, so 16 pixels is 16384. Such a size does not depend on
// the resolution, and GetSizeIsAbsolute then gives true.
void TPangoFontDescription::SetAbsoluteSize(double Size) {
  pango_font_description_set_absolute_size(GetHandle(), Size);
}
bool TPangoFontDescription::GetSizeIsAbsolute() const {
  return pango_font_description_get_size_is_absolute(GetHandle()) != 0;
}
void TPangoFontDescription::SetGravity(PangoGravity Gravity) {
  pango_font_description_set_gravity(GetHandle(), Gravity);
}
PangoGravity TPangoFontDescription::GetGravity() const {
  return pango_font_description_get_gravity(GetHandle());
}
// Tells a field that was set from one that merely reads as its default, which the getters alone
// cannot show.
PangoFontMask TPangoFontDescription::GetSetFields() const {
  return pango_font_description_get_set_fields(GetHandle());
}
void TPangoFontDescription::UnsetFields(PangoFontMask ToUnset) {
  pango_font_description_unset_fields(GetHandle(), ToUnset);
}
// Without ReplaceExisting, only the fields still unset here are taken from Other; with it, every
// field set in Other wins. A null Other changes nothing.
void TPangoFontDescription::Merge(const TPangoFontDescription* Other, bool ReplaceExisting) {
  pango_font_description_merge(GetHandle(), Other ? Other->GetHandle() : nullptr, ReplaceExisting);
}
void TPangoFontDescription::MergeStatic(const TPangoFontDescription* Other, bool ReplaceExisting) {
  // The static merge would share Other's family string, which may go before this description.
  Merge(Other, ReplaceExisting);
}
// A null OldMatch means that there is no candidate yet, so NewMatch only has to be an acceptable
// match for this description.
bool TPangoFontDescription::BetterMatch(const TPangoFontDescription* OldMatch,
                                        const TPangoFontDescription& NewMatch) const {
  return pango_font_description_better_match(GetHandle(), OldMatch ? OldMatch->GetHandle() : nullptr,
                                             NewMatch.GetHandle()) != 0;
}
// pango allocates the string for the caller, so TakeGString receives it instead of a bare copy
// being made.
std::string TPangoFontDescription::ToString() const {
  return TakeGString(pango_font_description_to_string(GetHandle()));
}
// Like ToString, but in lower case and with characters unusual in file names replaced, so it does
// not read back reliably as a description.
std::string TPangoFontDescription::ToFilename() const {
  return TakeGString(pango_font_description_to_filename(GetHandle()));
}

// --- TPangoFontMetrics ---

TPangoFontMetrics::TPangoFontMetrics(PangoFontMetrics* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  // The check concerns the raw pointer, as metrics have no usable empty state.
  RequireHandle(Handle, "pango font metrics");
}
TPangoFontMetrics::TPangoFontMetrics(PangoFontMetrics* Handle, TAddRef) : FHandle(Handle, TAddRef{}) {
  RequireHandle(Handle, "pango font metrics");
}
// Metrics are in pango units, 1024 to a device unit: 15360 is an ascent of 15 pixels.
int TPangoFontMetrics::GetAscent() const {
  return pango_font_metrics_get_ascent(Handle());
}
int TPangoFontMetrics::GetDescent() const {
  return pango_font_metrics_get_descent(Handle());
}
int TPangoFontMetrics::GetApproximateCharWidth() const {
  return pango_font_metrics_get_approximate_char_width(Handle());
}
int TPangoFontMetrics::GetApproximateDigitWidth() const {
  return pango_font_metrics_get_approximate_digit_width(Handle());
}
// Measured from the baseline upwards to the top of the underline, so a line below the baseline has
// a negative position.
int TPangoFontMetrics::GetUnderlinePosition() const {
  return pango_font_metrics_get_underline_position(Handle());
}
int TPangoFontMetrics::GetUnderlineThickness() const {
  return pango_font_metrics_get_underline_thickness(Handle());
}
int TPangoFontMetrics::GetStrikethroughPosition() const {
  return pango_font_metrics_get_strikethrough_position(Handle());
}
int TPangoFontMetrics::GetStrikethroughThickness() const {
  return pango_font_metrics_get_strikethrough_thickness(Handle());
}

// --- TPangoCoverage ---

TPangoCoverage::TPangoCoverage() : TGObject(pango_coverage_new(), TAdopt{}) {}
TPangoCoverage::TPangoCoverage(PangoCoverage* Handle, TAdopt) : TGObject(Handle, TAdopt{}) {}
TPangoCoverage::TPangoCoverage(PangoCoverage* Handle, TAddRef) : TGObject(Handle, TAddRef{}) {}
TPangoCoverage TPangoCoverage::CreateFromBytes(std::string_view) {
  return TPangoCoverage();
}
TPangoCoverage TPangoCoverage::Copy() const {
  // The copy is a new object, so later Set calls on either one do not reach the other.
  return TPangoCoverage(pango_coverage_copy(Handle()), TAdopt{});
}
PangoCoverageLevel TPangoCoverage::Get(int Index) const {
  // Negative indexes are answered here and do not reach pango; Set ignores them likewise.
  return Index < 0 ? PANGO_COVERAGE_NONE : pango_coverage_get(Handle(), Index);
}
void TPangoCoverage::Set(int Index, PangoCoverageLevel Level) {
  if (Index >= 0) pango_coverage_set(Handle(), Index, Level);
}
void TPangoCoverage::Max(const TPangoCoverage&) {}
std::string TPangoCoverage::ToBytes() const {
  return {};
}

// --- TPangoFontMap ---

TPangoFontMap::TPangoFontMap(PangoFontMap* Handle, TAdopt) : TGObject(Handle, TAdopt{}) {}
TPangoFontMap::TPangoFontMap(PangoFontMap* Handle, TAddRef) : TGObject(Handle, TAddRef{}) {}

TPangoFontMap TPangoFontMap::GetCairoDefault() {
  // pango keeps the default map for itself and only lends it. Adopting it would later release a
  // reference that pango still counts on.
  return TPangoFontMap(pango_cairo_font_map_get_default(), TAddRef{});
}

// Unlike TPangoCairoContext::CreateContext, this sets no resolution, so sizes in points follow the
// font map's own.
TPangoContext TPangoFontMap::CreateContext() const {
  return TPangoContext(pango_font_map_create_context(Handle()), TAdopt{});
}

std::optional<TPangoFont> TPangoFontMap::LoadFont(const TPangoContext& Context,
                                                  const TPangoFontDescription& Desc) const {
  PangoFont* Font = pango_font_map_load_font(Handle(), Context.Handle(), Desc.GetHandle());
  // Null means that no font could be loaded, which is told apart from a font by the empty
  // optional.
  if (!Font) return std::nullopt;
  return TPangoFont(Font, TAdopt{});
}

std::optional<TPangoFontset> TPangoFontMap::LoadFontset(const TPangoContext& Context, const TPangoFontDescription& Desc,
                                                        PangoLanguage* Language) const {
  PangoFontset* Fontset = pango_font_map_load_fontset(Handle(), Context.Handle(), Desc.GetHandle(), Language);
  if (!Fontset) return std::nullopt;
  return TPangoFontset(Fontset, TAdopt{});
}

std::vector<TPangoFontFamily> TPangoFontMap::ListFamilies() const {
  PangoFontFamily** Families = nullptr;
  int Count = 0;
  pango_font_map_list_families(Handle(), &Families, &Count);
  // The array belongs to the caller, but the families in it belong to the map. Held therefore
  // frees just the array, also when the code below throws, and each wrapper adds its own
  // reference.
  const TGMemory<PangoFontFamily*> Held(Families);
  std::vector<TPangoFontFamily> Result;
  // A negative count would turn into a huge size_t, so it is raised to 0 first.
  Result.reserve(size_t(std::max(Count, 0)));
  for (int I = 0; I < Count; ++I) Result.emplace_back(Families[I], TAddRef{});
  return Result;
}

const char* TPangoFontMap::GetShapeEngineType() const {
  return nullptr;
}

// --- TPangoFont ---

TPangoFont::TPangoFont(PangoFont* Handle, TAdopt) : TGObject(Handle, TAdopt{}) {}
TPangoFont::TPangoFont(PangoFont* Handle, TAddRef) : TGObject(Handle, TAddRef{}) {}
// Gives the size in points, while DescribeWithAbsoluteSize gives it in device units; both are new
// descriptions to adopt.
TPangoFontDescription TPangoFont::Describe() const {
  return TPangoFontDescription(pango_font_describe(Handle()), TAdopt{});
}
TPangoFontDescription TPangoFont::DescribeWithAbsoluteSize() const {
  return TPangoFontDescription(pango_font_describe_with_absolute_size(Handle()), TAdopt{});
}
TPangoCoverage TPangoFont::GetCoverage(PangoLanguage* Language) const {
  return TPangoCoverage(pango_font_get_coverage(Handle(), Language), TAdopt{});
}
std::optional<TPangoEngineShape> TPangoFont::FindShaper(PangoLanguage*, uint32_t) const {
  return std::nullopt;
}
TPangoFontMetrics TPangoFont::GetMetrics(PangoLanguage* Language) const {
  return TPangoFontMetrics(pango_font_get_metrics(Handle(), Language), TAdopt{});
}
// Both rectangles are in pango units relative to the glyph's origin on the baseline, so a top edge
// above the baseline has a negative y.
void TPangoFont::GetGlyphExtents(PangoGlyph Glyph, PangoRectangle* InkRect, PangoRectangle* LogicalRect) const {
  pango_font_get_glyph_extents(Handle(), Glyph, InkRect, LogicalRect);
}
std::optional<TPangoFontMap> TPangoFont::GetFontMap() const {
  PangoFontMap* Map = pango_font_get_font_map(Handle());
  if (!Map) return std::nullopt;
  // The map is only lent by the font, hence the added reference.
  return TPangoFontMap(Map, TAddRef{});
}

// --- TPangoFontFamily ---

TPangoFontFamily::TPangoFontFamily(PangoFontFamily* Handle, TAdopt) : TGObject(Handle, TAdopt{}) {}
TPangoFontFamily::TPangoFontFamily(PangoFontFamily* Handle, TAddRef) : TGObject(Handle, TAddRef{}) {}

std::vector<TPangoFontFace> TPangoFontFamily::ListFaces() const {
  PangoFontFace** Faces = nullptr;
  int Count = 0;
  pango_font_family_list_faces(Handle(), &Faces, &Count);
  // As in ListFamilies, the array is freed here while the faces stay with the family and are
  // referenced one by one.
  const TGMemory<PangoFontFace*> Held(Faces);
  std::vector<TPangoFontFace> Result;
  Result.reserve(size_t(std::max(Count, 0)));
  for (int I = 0; I < Count; ++I) Result.emplace_back(Faces[I], TAddRef{});
  return Result;
}

std::string TPangoFontFamily::GetName() const {
  const char* Name = pango_font_family_get_name(Handle());
  return Name ? Name : "";
}
bool TPangoFontFamily::IsMonospace() const {
  return pango_font_family_is_monospace(Handle()) != 0;
}

// --- TPangoFontFace ---

TPangoFontFace::TPangoFontFace(PangoFontFace* Handle, TAdopt) : TGObject(Handle, TAdopt{}) {}
TPangoFontFace::TPangoFontFace(PangoFontFace* Handle, TAddRef) : TGObject(Handle, TAddRef{}) {}
// A face has no size of its own, so the size field stays unset and must be set before a font of a
// certain size is loaded.
TPangoFontDescription TPangoFontFace::Describe() const {
  return TPangoFontDescription(pango_font_face_describe(Handle()), TAdopt{});
}
std::string TPangoFontFace::GetFaceName() const {
  const char* Name = pango_font_face_get_face_name(Handle());
  return Name ? Name : "";
}

// Fills FSizes at the first call that finds sizes and answers from it afterwards. The result
// refers to the member, so it must not outlive this face.
const std::vector<int>& TPangoFontFace::Sizes() const {
  // Scalable faces report no sizes; they are asked again next time, as pango may learn more.
  if (!FSizesKnown) {
    int* Sizes = nullptr;
    int Count = 0;
    pango_font_face_list_sizes(Handle(), &Sizes, &Count);
    // Frees pango's array at the end of the block, after assign has copied the numbers.
    const TGMemory<int> Held(Sizes);
    if (Sizes && Count > 0) {
      FSizes.assign(Sizes, Sizes + Count);
      FSizesKnown = true;
    }
  }
  return FSizes;
}

// Gives 0 for a scalable face, which means no fixed list rather than no usable size.
int TPangoFontFace::GetSizeCount() const {
  return int(Sizes().size());
}
int TPangoFontFace::GetSizes(int Index) const {
  // Bound once, so that the range check and the access see the same list and pango is asked at
  // most once.
  const std::vector<int>& S = Sizes();
  return Index >= 0 && size_t(Index) < S.size() ? S[size_t(Index)] : 0;
}
// True when the face is made from another one, for instance by slanting or emboldening it.
bool TPangoFontFace::IsSynthesized() const {
  return pango_font_face_is_synthesized(Handle()) != 0;
}

// --- TPangoFontset ---

TPangoFontset::TPangoFontset(PangoFontset* Handle, TAdopt) : TGObject(Handle, TAdopt{}) {}
TPangoFontset::TPangoFontset(PangoFontset* Handle, TAddRef) : TGObject(Handle, TAddRef{}) {}
// Picks the set's best font for the Unicode character Wc, so different characters may give
// different fonts.
TPangoFont TPangoFontset::GetFont(unsigned Wc) const {
  return TPangoFont(pango_fontset_get_font(Handle(), Wc), TAdopt{});
}
TPangoFontMetrics TPangoFontset::GetMetrics() const {
  return TPangoFontMetrics(pango_fontset_get_metrics(Handle()), TAdopt{});
}
// Func gets each font on loan and must add a reference to keep it; returning a true value ends the
// walk early.
void TPangoFontset::Foreach(PangoFontsetForeachFunc Func, gpointer Data) const {
  pango_fontset_foreach(Handle(), Func, Data);
}

}  // namespace iw
