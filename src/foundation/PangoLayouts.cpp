// pango contexts, layouts, lines, attribute lists, attributes, iterators, items and tab arrays.
#include "foundation/PangoLayouts.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/GLibMemory.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// Only bytes of the form 10xxxxxx sit inside a character. In "é" (C3 A9) index 0 is a boundary
// because C3 & C0 is C0, while index 1 is not because A9 & C0 is 80. An index at or past the end
// counts as a boundary, so a range may end with the text.
bool IsUtf8Boundary(const std::string& Text, size_t Index) {
  return Index >= Text.size() || (static_cast<unsigned char>(Text[Index]) & 0xC0) != 0x80;
}

// Takes over both the list and its items: each wrapper adopts one item, so only the list cells are
// freed here. A null list is pango's empty list and gives an empty vector.
std::vector<TPangoItem> TakeItems(GList* Items) {
  std::vector<TPangoItem> Result;
  for (GList* L = Items; L; L = L->next) Result.emplace_back(static_cast<PangoItem*>(L->data), TAdopt{});
  g_list_free(Items);
  return Result;
}

// The same transfer as TakeItems for a singly linked list. It fits only lists whose attributes
// belong to the caller; a list still owned by pango would end up freed twice.
std::vector<TPangoAttribute> TakeAttributes(GSList* Attrs) {
  std::vector<TPangoAttribute> Result;
  for (GSList* L = Attrs; L; L = L->next) Result.emplace_back(static_cast<PangoAttribute*>(L->data), TAdopt{});
  g_slist_free(Attrs);
  return Result;
}

PangoRectangle ZeroRect() {
  return PangoRectangle{0, 0, 0, 0};
}

// Either rectangle may be null. The callers run this before their validity test, so a skipped
// pango call still leaves zeros instead of whatever the caller had there.
void ClearRects(PangoRectangle* A, PangoRectangle* B) {
  if (A) *A = ZeroRect();
  if (B) *B = ZeroRect();
}

}  // namespace

// --- TPangoContext ---

TPangoContext::TPangoContext() : TGObject(pango_context_new(), TAdopt{}) {}
// TAdopt takes over the reference the caller already holds; TAddRef below adds one and leaves the
// caller's alone. Picking the wrong one leaks the context or releases it too early.
TPangoContext::TPangoContext(PangoContext* Handle, TAdopt) : TGObject(Handle, TAdopt{}) {}
TPangoContext::TPangoContext(PangoContext* Handle, TAddRef) : TGObject(Handle, TAddRef{}) {}

void TPangoContext::SetFontMap(const TPangoFontMap* FontMap) {
  pango_context_set_font_map(Handle(), FontMap ? FontMap->Handle() : nullptr);
}

// pango only lends the font map, so the wrapper adds its own reference. A context from the default
// constructor has no map until SetFontMap is called and gives an empty result.
std::optional<TPangoFontMap> TPangoContext::GetFontMap() const {
  PangoFontMap* Map = pango_context_get_font_map(Handle());
  if (!Map) return std::nullopt;
  return TPangoFontMap(Map, TAddRef{});
}

std::vector<TPangoFontFamily> TPangoContext::ListFamilies() const {
  PangoFontFamily** Families = nullptr;
  int Count = 0;
  pango_context_list_families(Handle(), &Families, &Count);
  // The array belongs to the caller but the families in it do not: Held frees the array, while
  // each family gets its own reference below.
  const TGMemory<PangoFontFamily*> Held(Families);
  std::vector<TPangoFontFamily> Result;
  Result.reserve(size_t(std::max(Count, 0)));
  for (int I = 0; I < Count; ++I) Result.emplace_back(Families[I], TAddRef{});
  return Result;
}

// Unlike the getters, a load returns a new reference, so it is adopted. The same goes for
// LoadFontset.
std::optional<TPangoFont> TPangoContext::LoadFont(const TPangoFontDescription& Desc) const {
  PangoFont* Font = pango_context_load_font(Handle(), Desc.GetHandle());
  if (!Font) return std::nullopt;
  return TPangoFont(Font, TAdopt{});
}

std::optional<TPangoFontset> TPangoContext::LoadFontset(const TPangoFontDescription& Desc,
                                                        PangoLanguage* Language) const {
  PangoFontset* Fontset = pango_context_load_fontset(Handle(), Desc.GetHandle(), Language);
  if (!Fontset) return std::nullopt;
  return TPangoFontset(Fontset, TAdopt{});
}

// A null Desc or Language makes pango use the context's own description or language.
TPangoFontMetrics TPangoContext::GetMetrics(const TPangoFontDescription* Desc, PangoLanguage* Language) const {
  return TPangoFontMetrics(pango_context_get_metrics(Handle(), Desc ? Desc->GetHandle() : nullptr, Language), TAdopt{});
}

void TPangoContext::SetFontDescription(const TPangoFontDescription& Desc) {
  pango_context_set_font_description(Handle(), Desc.GetHandle());
}

// The context keeps its description. Font descriptions have no reference count, so TAddRef makes a
// copy, and later changes to the context do not show in the result.
TPangoFontDescription TPangoContext::GetFontDescription() const {
  return TPangoFontDescription(pango_context_get_font_description(Handle()), TAddRef{});
}

// PangoLanguage values are interned by pango and live as long as the process, so they are passed
// as bare pointers and nobody frees them.
PangoLanguage* TPangoContext::GetLanguage() const {
  return pango_context_get_language(Handle());
}
void TPangoContext::SetLanguage(PangoLanguage* Language) {
  pango_context_set_language(Handle(), Language);
}
void TPangoContext::SetBaseDir(PangoDirection Direction) {
  pango_context_set_base_dir(Handle(), Direction);
}
PangoDirection TPangoContext::GetBaseDir() const {
  return pango_context_get_base_dir(Handle());
}
void TPangoContext::SetBaseGravity(PangoGravity Gravity) {
  pango_context_set_base_gravity(Handle(), Gravity);
}
PangoGravity TPangoContext::GetBaseGravity() const {
  return pango_context_get_base_gravity(Handle());
}
// Differs from GetBaseGravity when the base gravity is PANGO_GRAVITY_AUTO: pango then works out
// the actual gravity from the context's matrix.
PangoGravity TPangoContext::GetGravity() const {
  return pango_context_get_gravity(Handle());
}
void TPangoContext::SetGravityHint(PangoGravityHint Hint) {
  pango_context_set_gravity_hint(Handle(), Hint);
}
PangoGravityHint TPangoContext::GetGravityHint() const {
  return pango_context_get_gravity_hint(Handle());
}
// pango copies the matrix, so the argument may be a local. Null removes the current one.
void TPangoContext::SetMatrix(const PangoMatrix* Matrix) {
  pango_context_set_matrix(Handle(), Matrix);
}
// Points into the context, or is null when no matrix is set. The pointer goes stale once the
// matrix is set again or the context is destroyed, so copy the value to keep it.
const PangoMatrix* TPangoContext::GetMatrix() const {
  return pango_context_get_matrix(Handle());
}

// The layout holds its own reference to the context and may outlive this wrapper.
TPangoLayout TPangoContext::CreateLayout() const {
  return TPangoLayout(pango_layout_new(Handle()), TAdopt{});
}

// Takes the direction from the context and leaves all range and UTF-8 checks to
// ItemizeWithBaseDir, so both throw in the same cases.
std::vector<TPangoItem> TPangoContext::Itemize(const std::string& Text, int StartIndex, int Length,
                                               const TPangoAttrList* Attrs, TPangoAttrIterator* CachedIter) const {
  return ItemizeWithBaseDir(GetBaseDir(), Text, StartIndex, Length, Attrs, CachedIter);
}

std::vector<TPangoItem> TPangoContext::ItemizeWithBaseDir(PangoDirection BaseDir, const std::string& Text,
                                                          int StartIndex, int Length, const TPangoAttrList* Attrs,
                                                          TPangoAttrIterator* CachedIter) const {
  // pango trusts its caller here: a range off the text or off character boundaries, or invalid
  // UTF-8, would make it read past the text.
  if (StartIndex < 0 || Length < 0 || size_t(StartIndex) > Text.size() || size_t(Length) > Text.size() - StartIndex ||
      !IsUtf8Boundary(Text, size_t(StartIndex)) || !IsUtf8Boundary(Text, size_t(StartIndex) + size_t(Length)))
    throw EOutOfRange(Format("Byte range %d+%d is not a range of the text", StartIndex, Length));
  // Covers the whole string, so bad bytes outside the requested range throw as well.
  if (!IsValidUtf8(Text)) throw EConvertError("The text to itemize is not valid UTF-8");
  // Comes after the checks on purpose: an empty range at a bad position still throws. With "é",
  // start 2 and length 0 give an empty result, but start 1 throws.
  if (Length == 0) return {};
  // CachedIter, when given, must walk Attrs and stand at or before StartIndex. pango moves it
  // forward over the range, so calls sharing one iterator have to go through the text from left to
  // right.
  return TakeItems(pango_itemize_with_base_dir(Handle(), BaseDir, Text.c_str(), StartIndex, Length,
                                               Attrs ? Attrs->GetHandle() : nullptr,
                                               CachedIter ? CachedIter->GetHandle() : nullptr));
}

// --- TPangoLayoutLine ---

TPangoLayoutLine::TPangoLayoutLine(PangoLayoutLine* Handle, TAddRef) : FHandle(Handle, TAddRef{}) {
  // Has to come before the next line, which reads through Handle.
  RequireHandle(Handle, "pango layout line");
  // A pango line has only a bare pointer back to its layout. This reference keeps the layout from
  // being destroyed while the wrapper lives, but not from being changed, and a change that drops
  // the lines clears the pointer.
  if (Handle->layout) FLayout = TGObjectHandle(G_OBJECT(Handle->layout), TAddRef{});
}

// pango nulls the back pointer when the layout discards its lines, for example after new text.
// Methods that need fonts or positions test this first; the start index and length are plain
// fields of the line and stay readable.
bool TPangoLayoutLine::IsValid() const noexcept {
  return FHandle.Get()->layout != nullptr;
}
int TPangoLayoutLine::GetStartIndex() const {
  return FHandle.Get()->start_index;
}
int TPangoLayoutLine::GetLength() const {
  return FHandle.Get()->length;
}

// False has two meanings: the line is no longer valid, with both outputs 0, or XPos lies outside
// the line, where pango still reports the nearest end. Call IsValid to tell them apart.
bool TPangoLayoutLine::XToIndex(int XPos, int& Index, int& Trailing) const {
  Index = Trailing = 0;
  if (!IsValid()) return false;
  return pango_layout_line_x_to_index(GetHandle(), XPos, &Index, &Trailing) != 0;
}

void TPangoLayoutLine::IndexToX(int Index, bool Trailing, int& XPos) const {
  XPos = 0;
  if (IsValid()) pango_layout_line_index_to_x(GetHandle(), Index, Trailing, &XPos);
}

// In mixed left-to-right and right-to-left text one byte range can cover several stretches of the
// line, so the result is a flat list of start and end pairs in pango units.
std::vector<int> TPangoLayoutLine::GetXRanges(int StartIndex, int EndIndex) const {
  if (!IsValid() || EndIndex < StartIndex) return {};
  int* Ranges = nullptr;
  int Count = 0;
  pango_layout_line_get_x_ranges(GetHandle(), StartIndex, EndIndex, &Ranges, &Count);
  const TGMemory<int> Held(Ranges);
  // Count counts pairs, hence the factor of 2: a Count of 2 gives 4 integers. The values are
  // copied out before Held frees the array.
  return std::vector<int>(Ranges, Ranges + 2 * std::max(Count, 0));
}

void TPangoLayoutLine::GetExtents(PangoRectangle* InkRect, PangoRectangle* LogicalRect) const {
  ClearRects(InkRect, LogicalRect);
  if (IsValid()) pango_layout_line_get_extents(GetHandle(), InkRect, LogicalRect);
}

void TPangoLayoutLine::GetPixelExtents(PangoRectangle* InkRect, PangoRectangle* LogicalRect) const {
  ClearRects(InkRect, LogicalRect);
  if (IsValid()) pango_layout_line_get_pixel_extents(GetHandle(), InkRect, LogicalRect);
}

// --- TPangoAttrList ---

TPangoAttrList::TPangoAttrList() : FHandle(pango_attr_list_new(), TAdopt{}) {}
TPangoAttrList::TPangoAttrList(PangoAttrList* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "pango attribute list");
}
TPangoAttrList::TPangoAttrList(PangoAttrList* Handle, TAddRef) : FHandle(Handle, TAddRef{}) {
  RequireHandle(Handle, "pango attribute list");
}
// Makes a separate list, so inserting into the copy leaves this one as it was.
TPangoAttrList TPangoAttrList::Copy() const {
  return TPangoAttrList(pango_attr_list_copy(GetHandle()), TAdopt{});
}
// pango's insert takes ownership of the attribute it is given, so it gets a copy and the wrapper
// keeps its own. Without the copy both would free the same attribute. InsertBefore and Change do
// this for the same reason.
void TPangoAttrList::Insert(const TPangoAttribute& Attribute) {
  pango_attr_list_insert(GetHandle(), pango_attribute_copy(Attribute.GetHandle()));
}
// Differs from Insert only among attributes with the same start index: the new one goes before
// them instead of after.
void TPangoAttrList::InsertBefore(const TPangoAttribute& Attribute) {
  pango_attr_list_insert_before(GetHandle(), pango_attribute_copy(Attribute.GetHandle()));
}
// Unlike Insert, this replaces attributes of the same type within the new one's range, and joins
// it with neighbours of equal value.
void TPangoAttrList::Change(const TPangoAttribute& Attribute) {
  pango_attr_list_change(GetHandle(), pango_attribute_copy(Attribute.GetHandle()));
}
// Makes room for Len bytes at Pos, then adds copies of Other's attributes moved by Pos. With Pos 5
// and Len 4, an attribute here over 2 to 7 grows to 2 to 11, one starting at 6 moves to 10, and
// one in Other over 0 to 3 lands on 5 to 8.
void TPangoAttrList::Splice(const TPangoAttrList& Other, int Pos, int Len) {
  pango_attr_list_splice(GetHandle(), Other.GetHandle(), Pos, Len);
}
// Attributes for which Func returns true leave this list and move to the returned one. The result
// is empty when Func picked none.
std::optional<TPangoAttrList> TPangoAttrList::Filter(PangoAttrFilterFunc Func, gpointer Data) {
  PangoAttrList* Removed = pango_attr_list_filter(GetHandle(), Func, Data);
  if (!Removed) return std::nullopt;
  return TPangoAttrList(Removed, TAdopt{});
}
// Passes the list along because a pango iterator walks the list's attributes without keeping the
// list alive. The list must not be modified while the iterator is in use.
TPangoAttrIterator TPangoAttrList::GetIterator() const {
  return TPangoAttrIterator(pango_attr_list_get_iterator(GetHandle()), TAdopt{}, *this);
}

// --- TPangoAttribute ---

TPangoAttribute::TPangoAttribute(PangoAttribute* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "pango attribute");
}
TPangoAttribute::TPangoAttribute(const PangoAttribute* Handle, TAddRef)
    : FHandle(const_cast<PangoAttribute*>(Handle), TAddRef{}) {
  RequireHandle(Handle, "pango attribute");
}

// Attributes made by pango's constructors, here and below, start out covering all text, from 0 to
// the largest unsigned index. Narrow them with SetStartIndex and SetEndIndex.
TPangoAttribute TPangoAttribute::CreateLanguage(PangoLanguage* Language) {
  return TPangoAttribute(pango_attr_language_new(Language), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateFamily(const std::string& Family) {
  return TPangoAttribute(pango_attr_family_new(Family.c_str()), TAdopt{});
}
// Channels run from 0 to 65535. An 8-bit value scales by 257, so 255 becomes 65535.
TPangoAttribute TPangoAttribute::CreateForeground(uint16_t Red, uint16_t Green, uint16_t Blue) {
  return TPangoAttribute(pango_attr_foreground_new(Red, Green, Blue), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateBackground(uint16_t Red, uint16_t Green, uint16_t Blue) {
  return TPangoAttribute(pango_attr_background_new(Red, Green, Blue), TAdopt{});
}
// Points times PANGO_SCALE (1024): 12 points is 12288. CreateSizeAbsolute uses the same scale on
// device units.
TPangoAttribute TPangoAttribute::CreateSize(int Size) {
  return TPangoAttribute(pango_attr_size_new(Size), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateSizeAbsolute(int Size) {
  return TPangoAttribute(pango_attr_size_new_absolute(Size), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateStyle(PangoStyle Style) {
  return TPangoAttribute(pango_attr_style_new(Style), TAdopt{});
}
// The cast lets through weights between the named ones, as pango treats weight as a number.
TPangoAttribute TPangoAttribute::CreateWeight(int Weight) {
  return TPangoAttribute(pango_attr_weight_new(PangoWeight(Weight)), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateVariant(PangoVariant Variant) {
  return TPangoAttribute(pango_attr_variant_new(Variant), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateStretch(PangoStretch Stretch) {
  return TPangoAttribute(pango_attr_stretch_new(Stretch), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateFontDesc(const TPangoFontDescription* Desc) {
  // Stands in for a null Desc. It has no fields set, so the attribute changes nothing, and pango
  // copies the description, so Empty may go away on return.
  TPangoFontDescription Empty;
  return TPangoAttribute(pango_attr_font_desc_new(Desc ? Desc->GetHandle() : Empty.GetHandle()), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateUnderline(PangoUnderline Underline) {
  return TPangoAttribute(pango_attr_underline_new(Underline), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateUnderlineColor(uint16_t Red, uint16_t Green, uint16_t Blue) {
  return TPangoAttribute(pango_attr_underline_color_new(Red, Green, Blue), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateStrikethrough(bool Strikethrough) {
  return TPangoAttribute(pango_attr_strikethrough_new(Strikethrough), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateStrikethroughColor(uint16_t Red, uint16_t Green, uint16_t Blue) {
  return TPangoAttribute(pango_attr_strikethrough_color_new(Red, Green, Blue), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateRise(int Rise) {
  return TPangoAttribute(pango_attr_rise_new(Rise), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateScale(double ScaleFactor) {
  return TPangoAttribute(pango_attr_scale_new(ScaleFactor), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateFallback(bool EnableFallback) {
  return TPangoAttribute(pango_attr_fallback_new(EnableFallback), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateLetterSpacing(int LetterSpacing) {
  return TPangoAttribute(pango_attr_letter_spacing_new(LetterSpacing), TAdopt{});
}
// pango stores both rectangles by value, so temporaries are fine.
TPangoAttribute TPangoAttribute::CreateShape(const PangoRectangle& InkRect, const PangoRectangle& LogicalRect) {
  return TPangoAttribute(pango_attr_shape_new(&InkRect, &LogicalRect), TAdopt{});
}
// Each copy of the attribute, including the one made by Insert, calls CopyFunc on Data, and each
// destroyed copy calls DestroyFunc. If DestroyFunc frees Data, CopyFunc must return a separate
// object, or the copies would free the same one.
TPangoAttribute TPangoAttribute::CreateShapeWithData(const PangoRectangle& InkRect, const PangoRectangle& LogicalRect,
                                                     gpointer Data, PangoAttrDataCopyFunc CopyFunc,
                                                     GDestroyNotify DestroyFunc) {
  return TPangoAttribute(pango_attr_shape_new_with_data(&InkRect, &LogicalRect, Data, CopyFunc, DestroyFunc), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateGravity(PangoGravity Gravity) {
  return TPangoAttribute(pango_attr_gravity_new(Gravity), TAdopt{});
}
TPangoAttribute TPangoAttribute::CreateGravityHint(PangoGravityHint Hint) {
  return TPangoAttribute(pango_attr_gravity_hint_new(Hint), TAdopt{});
}

PangoAttrType TPangoAttribute::GetType() const {
  return GetHandle()->klass->type;
}
unsigned TPangoAttribute::GetStartIndex() const {
  return GetHandle()->start_index;
}
unsigned TPangoAttribute::GetEndIndex() const {
  return GetHandle()->end_index;
}
// Lists hold copies, so set the range before inserting; changing it here afterwards does not reach
// the inserted copy.
void TPangoAttribute::SetStartIndex(unsigned Index) {
  GetHandle()->start_index = Index;
}
// A byte index just past the last covered byte: bytes 5 to 8 need a start of 5 and an end of 9.
void TPangoAttribute::SetEndIndex(unsigned Index) {
  GetHandle()->end_index = Index;
}
void TPangoAttribute::Insert(TPangoAttrList& List) const {
  List.Insert(*this);
}
void TPangoAttribute::InsertBefore(TPangoAttrList& List) const {
  List.InsertBefore(*this);
}
void TPangoAttribute::Change(TPangoAttrList& List) const {
  List.Change(*this);
}
TPangoAttribute TPangoAttribute::Copy() const {
  return *this;
}
// pango compares type and value only, so two attributes over different ranges can be equal.
bool TPangoAttribute::Equal(const TPangoAttribute& Other) const {
  return pango_attribute_equal(GetHandle(), Other.GetHandle()) != 0;
}

// --- TPangoAttrIterator ---

TPangoAttrIterator::TPangoAttrIterator(PangoAttrIterator* Handle, TAdopt, const TPangoAttrList& List)
    : FHandle(Handle, TAdopt{}), FList(List) {
  RequireHandle(Handle, "pango attribute iterator");
}

// Byte positions of the current stretch in which no attribute starts or ends. The last stretch is
// open and ends at INT_MAX.
void TPangoAttrIterator::Range(int& Start, int& End) const {
  pango_attr_iterator_range(GetHandle(), &Start, &End);
}
// A new iterator already stands on its first range, so use it before the first call; a plain while
// loop on Next would skip that range.
bool TPangoAttrIterator::Next() {
  return pango_attr_iterator_next(GetHandle()) != 0;
}

// The attribute still belongs to the list, so it is not adopted, unlike those from GetAttrs.
std::optional<TPangoAttribute> TPangoAttrIterator::Get(PangoAttrType Type) const {
  PangoAttribute* Attr = pango_attr_iterator_get(GetHandle(), Type);
  if (!Attr) return std::nullopt;
  return TPangoAttribute(Attr, TAddRef{});
}

void TPangoAttrIterator::GetFont(TPangoFontDescription& Desc, PangoLanguage** Language,
                                 std::vector<TPangoAttribute>* ExtraAttrs) const {
  // pango gathers the remaining attributes only when given a place for them, and the caller then
  // owns them. The vector's old contents are replaced, not added to.
  GSList* Extra = nullptr;
  pango_attr_iterator_get_font(GetHandle(), Desc.GetHandle(), Language, ExtraAttrs ? &Extra : nullptr);
  if (ExtraAttrs) *ExtraAttrs = TakeAttributes(Extra);
}

std::vector<TPangoAttribute> TPangoAttrIterator::GetAttrs() const {
  return TakeAttributes(pango_attr_iterator_get_attrs(GetHandle()));
}

// --- TPangoItem ---

TPangoItem::TPangoItem() : FHandle(pango_item_new(), TAdopt{}) {}
TPangoItem::TPangoItem(PangoItem* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "pango item");
}
// Offset and length count bytes of the text, while GetNumChars counts characters: an item over
// "aé" has length 3 and 2 characters.
int TPangoItem::GetOffset() const {
  return GetHandle()->offset;
}
int TPangoItem::GetLength() const {
  return GetHandle()->length;
}
int TPangoItem::GetNumChars() const {
  return GetHandle()->num_chars;
}
TPangoItem TPangoItem::Copy() const {
  return *this;
}

// Returns the part before the split and leaves the rest in this item. Both arguments must name the
// same place, SplitIndex in bytes and SplitOffset in characters. Splitting "aébc" (5 bytes, 4
// characters) at 3 and 2 returns "aé"; this item keeps "bc", with its offset raised by 3.
TPangoItem TPangoItem::Split(int SplitIndex, int SplitOffset) {
  // Both ends are refused, so neither part can be empty.
  if (SplitIndex <= 0 || SplitIndex >= GetLength() || SplitOffset <= 0 || SplitOffset >= GetNumChars())
    throw EOutOfRange(Format("Cannot split an item of %d bytes at %d", GetLength(), SplitIndex));
  return TPangoItem(pango_item_split(GetHandle(), SplitIndex, SplitOffset), TAdopt{});
}

// --- TPangoTabArray ---

namespace {
// Called from the constructor's initializer list, so a negative size throws before pango sees it.
// Zero is allowed.
PangoTabArray* NewTabArray(int Size, bool PositionsInPixels) {
  if (Size < 0) throw EOutOfRange(Format("A tab array cannot have %d tabs", Size));
  return pango_tab_array_new(Size, PositionsInPixels);
}
}  // namespace

TPangoTabArray::TPangoTabArray(int InitialSize, bool PositionsInPixels)
    : FHandle(NewTabArray(InitialSize, PositionsInPixels), TAdopt{}) {}

TPangoTabArray::TPangoTabArray(PangoTabArray* Handle, TAdopt) : FHandle(Handle, TAdopt{}) {
  RequireHandle(Handle, "pango tab array");
}

TPangoTabArray TPangoTabArray::CreateWithPositions(int Size, bool PositionsInPixels, PangoTabAlign FirstAlignment,
                                                   int FirstPosition) {
  // pango's own constructor reads one variadic pair per tab; filling the array here never reads
  // pairs nobody passed.
  TPangoTabArray Tabs(Size, PositionsInPixels);
  // Size 0 needs the test, because SetTab would grow the array to one tab. Tabs after the first
  // keep pango's initial state, left-aligned at 0.
  if (Size > 0) Tabs.SetTab(0, FirstAlignment, FirstPosition);
  return Tabs;
}

TPangoTabArray TPangoTabArray::Copy() const {
  return *this;
}
int TPangoTabArray::GetSize() const {
  return pango_tab_array_get_size(GetHandle());
}

void TPangoTabArray::Resize(int NewSize) {
  if (NewSize < 0) throw EOutOfRange(Format("A tab array cannot have %d tabs", NewSize));
  pango_tab_array_resize(GetHandle(), NewSize);
}

// Grows the array as needed: setting tab 4 in an array of 2 resizes it to 5, and tabs 2 and 3 are
// left-aligned at 0. A negative index is ignored, whereas Resize throws for a negative size.
void TPangoTabArray::SetTab(int TabIndex, PangoTabAlign Alignment, int Location) {
  if (TabIndex < 0) return;
  if (TabIndex >= GetSize()) Resize(TabIndex + 1);
  pango_tab_array_set_tab(GetHandle(), TabIndex, Alignment, Location);
}

void TPangoTabArray::GetTab(int TabIndex, PangoTabAlign& Alignment, int& Location) const {
  Alignment = PANGO_TAB_LEFT;
  Location = 0;
  if (TabIndex >= 0 && TabIndex < GetSize()) pango_tab_array_get_tab(GetHandle(), TabIndex, &Alignment, &Location);
}

void TPangoTabArray::GetTabs(std::vector<PangoTabAlign>* Alignments, std::vector<int>* Locations) const {
  PangoTabAlign* A = nullptr;
  int* L = nullptr;
  pango_tab_array_get_tabs(GetHandle(), Alignments ? &A : nullptr, Locations ? &L : nullptr);
  const TGMemory<PangoTabAlign> HeldA(A);
  const TGMemory<int> HeldL(L);
  size_t Size = size_t(std::max(GetSize(), 0));
  // When pango gave no array, both ends are null and the vector is just emptied.
  if (Alignments) Alignments->assign(A, A + (A ? Size : 0));
  if (Locations) Locations->assign(L, L + (L ? Size : 0));
}

bool TPangoTabArray::GetPositionsInPixels() const {
  return pango_tab_array_get_positions_in_pixels(GetHandle()) != 0;
}

// --- TPangoLayout ---

TPangoLayout::TPangoLayout(PangoLayout* Handle, TAdopt) : TGObject(Handle, TAdopt{}) {}
TPangoLayout::TPangoLayout(PangoLayout* Handle, TAddRef) : TGObject(Handle, TAddRef{}) {}

// Text, attributes and tabs are copied, but the new layout uses the same context.
TPangoLayout TPangoLayout::Copy() const {
  return TPangoLayout(pango_layout_copy(Handle()), TAdopt{});
}
TPangoContext TPangoLayout::GetContext() const {
  return TPangoContext(pango_layout_get_context(Handle()), TAddRef{});
}

// The layout takes a reference rather than a copy, so it shares the list with the wrapper. Null
// removes the attributes.
void TPangoLayout::SetAttributes(const TPangoAttrList* Attrs) {
  pango_layout_set_attributes(Handle(), Attrs ? Attrs->GetHandle() : nullptr);
}

std::optional<TPangoAttrList> TPangoLayout::GetAttributes() const {
  PangoAttrList* Attrs = pango_layout_get_attributes(Handle());
  if (!Attrs) return std::nullopt;
  return TPangoAttrList(Attrs, TAddRef{});
}

void TPangoLayout::SetText(std::string_view Text) {
  // Text ends at the first NUL: "ab\0cd" becomes "ab". Without a NUL, find gives npos and the
  // limit is INT_MAX, the most pango's int length can express; substr then stops at the real end.
  Text = Text.substr(0, std::min(Text.find('\0'), size_t(INT_MAX)));
  if (IsValidUtf8(Text)) {
    // The length is passed explicitly because a string_view need not end in a NUL.
    pango_layout_set_text(Handle(), Text.data(), int(Text.size()));
  } else {
    // pango would warn and substitute on its own; do it quietly, the same way.
    std::string Clean = SanitizeUtf8(Text);
    pango_layout_set_text(Handle(), Clean.data(), int(std::min(Clean.size(), size_t(INT_MAX))));
  }
}

std::string TPangoLayout::GetText() const {
  const char* Text = pango_layout_get_text(Handle());
  return Text ? Text : "";
}

// An accelerator marker of 0 turns accelerator handling off, so the character that comes back is
// not needed.
bool TPangoLayout::SetMarkup(const char* Markup, int Length) {
  char32_t AccelChar = 0;
  return SetMarkupWithAccel(Markup, Length, 0, AccelChar);
}

// With '_' as marker, "_File" shows as "File" with the F underlined, and AccelChar becomes 'F'. It
// is 0 when the markup has no accelerator or cannot be parsed.
bool TPangoLayout::SetMarkupWithAccel(const char* Markup, int Length, char32_t AccelMarker, char32_t& AccelChar) {
  AccelChar = 0;
  if (!Markup) return false;
  // Parse first, so that bad markup leaves the layout as it was instead of only warning.
  PangoAttrList* Attrs = nullptr;
  char* Text = nullptr;
  gunichar Accel = 0;
  GError* Error = nullptr;
  if (!pango_parse_markup(Markup, Length, AccelMarker, &Attrs, &Text, &Accel, &Error)) {
    g_clear_error(&Error);
    return false;
  }
  TPangoAttrList List(Attrs, TAdopt{});
  const TGMemory<char> HeldText(Text);
  // Text is the markup without its tags, and List counts bytes in that text, so the two belong
  // together: "<b>Hi</b>" gives "Hi" with bold over 0 to 2.
  pango_layout_set_text(Handle(), Text, -1);
  pango_layout_set_attributes(Handle(), List.GetHandle());
  AccelChar = Accel;
  return true;
}

void TPangoLayout::SetFontDescription(const TPangoFontDescription* Desc) {
  pango_layout_set_font_description(Handle(), Desc ? Desc->GetHandle() : nullptr);
}

// Empty means the layout has no description of its own and uses the context's.
std::optional<TPangoFontDescription> TPangoLayout::GetFontDescription() const {
  const PangoFontDescription* Desc = pango_layout_get_font_description(Handle());
  if (!Desc) return std::nullopt;
  return TPangoFontDescription(Desc, TAddRef{});
}

// In pango units, so 100 device units are 102400. With -1 lines are not wrapped or ellipsized to a
// width.
void TPangoLayout::SetWidth(int Width) {
  pango_layout_set_width(Handle(), Width);
}
int TPangoLayout::GetWidth() const {
  return pango_layout_get_width(Handle());
}
// A positive height is in pango units; a negative one is a number of lines per paragraph, so -2
// allows two. It matters only when a width and an ellipsize mode are set.
void TPangoLayout::SetHeight(int Height) {
  pango_layout_set_height(Handle(), Height);
}
int TPangoLayout::GetHeight() const {
  return pango_layout_get_height(Handle());
}
void TPangoLayout::SetWrap(PangoWrapMode Wrap) {
  pango_layout_set_wrap(Handle(), Wrap);
}
PangoWrapMode TPangoLayout::GetWrap() const {
  return pango_layout_get_wrap(Handle());
}
// Tells whether a line really had to be wrapped, not whether wrapping is enabled, so pango may
// have to lay out the text first.
bool TPangoLayout::IsWrapped() const {
  return pango_layout_is_wrapped(Handle()) != 0;
}
void TPangoLayout::SetIndent(int Indent) {
  pango_layout_set_indent(Handle(), Indent);
}
int TPangoLayout::GetIndent() const {
  return pango_layout_get_indent(Handle());
}
void TPangoLayout::SetSpacing(int Spacing) {
  pango_layout_set_spacing(Handle(), Spacing);
}
int TPangoLayout::GetSpacing() const {
  return pango_layout_get_spacing(Handle());
}
void TPangoLayout::SetJustify(bool Justify) {
  pango_layout_set_justify(Handle(), Justify);
}
bool TPangoLayout::GetJustify() const {
  return pango_layout_get_justify(Handle()) != 0;
}
void TPangoLayout::SetAutoDir(bool AutoDir) {
  pango_layout_set_auto_dir(Handle(), AutoDir);
}
bool TPangoLayout::GetAutoDir() const {
  return pango_layout_get_auto_dir(Handle()) != 0;
}
void TPangoLayout::SetAlignment(PangoAlignment Alignment) {
  pango_layout_set_alignment(Handle(), Alignment);
}
PangoAlignment TPangoLayout::GetAlignment() const {
  return pango_layout_get_alignment(Handle());
}

// pango copies the array, so later edits to Tabs do not reach the layout. Null brings back the
// default tab stops.
void TPangoLayout::SetTabs(const TPangoTabArray* Tabs) {
  pango_layout_set_tabs(Handle(), Tabs ? Tabs->GetHandle() : nullptr);
}

// pango returns a fresh copy here, so it is adopted, while GetAttributes receives a borrowed list
// and adds a reference.
std::optional<TPangoTabArray> TPangoLayout::GetTabs() const {
  PangoTabArray* Tabs = pango_layout_get_tabs(Handle());
  if (!Tabs) return std::nullopt;
  return TPangoTabArray(Tabs, TAdopt{});
}

void TPangoLayout::SetSingleParagraphMode(bool Setting) {
  pango_layout_set_single_paragraph_mode(Handle(), Setting);
}
bool TPangoLayout::GetSingleParagraphMode() const {
  return pango_layout_get_single_paragraph_mode(Handle()) != 0;
}
void TPangoLayout::SetEllipsize(PangoEllipsizeMode Ellipsize) {
  pango_layout_set_ellipsize(Handle(), Ellipsize);
}
PangoEllipsizeMode TPangoLayout::GetEllipsize() const {
  return pango_layout_get_ellipsize(Handle());
}
bool TPangoLayout::IsEllipsized() const {
  return pango_layout_is_ellipsized(Handle()) != 0;
}
int TPangoLayout::GetUnknownGlyphsCount() const {
  return pango_layout_get_unknown_glyphs_count(Handle());
}
// Makes the layout discard what it computed from its context. Lines fetched earlier lose their
// layout and become invalid.
void TPangoLayout::ContextChanged() {
  pango_layout_context_changed(Handle());
}

// One entry per character position, plus one for the end of the text: "aé" gives 3. Index the
// result by character, not by byte.
std::vector<PangoLogAttr> TPangoLayout::GetLogAttrs() const {
  PangoLogAttr* Attrs = nullptr;
  int Count = 0;
  pango_layout_get_log_attrs(Handle(), &Attrs, &Count);
  const TGMemory<PangoLogAttr> Held(Attrs);
  return std::vector<PangoLogAttr>(Attrs, Attrs + std::max(Count, 0));
}

namespace {
// pango refuses indexes outside the text with a warning and leaves its outputs unset.
bool IndexInText(PangoLayout* Layout, int Index) {
  // The text's length itself is accepted, as it names the position after the last character. The
  // sign is tested first because a negative index would turn into a huge size_t.
  return Index >= 0 && size_t(Index) <= std::strlen(pango_layout_get_text(Layout));
}
}  // namespace

void TPangoLayout::IndexToPos(int Index, PangoRectangle& Pos) const {
  Pos = ZeroRect();
  if (IndexInText(Handle(), Index)) pango_layout_index_to_pos(Handle(), Index, &Pos);
}

void TPangoLayout::IndexToLineX(int Index, bool Trailing, int& Line, int& XPos) const {
  Line = XPos = 0;
  if (IndexInText(Handle(), Index)) pango_layout_index_to_line_x(Handle(), Index, Trailing, &Line, &XPos);
}

void TPangoLayout::GetCursorPos(int Index, PangoRectangle* StrongPos, PangoRectangle* WeakPos) const {
  ClearRects(StrongPos, WeakPos);
  if (IndexInText(Handle(), Index)) pango_layout_get_cursor_pos(Handle(), Index, StrongPos, WeakPos);
}

void TPangoLayout::MoveCursorVisually(bool Strong, int OldIndex, int OldTrailing, int Direction, int& NewIndex,
                                      int& NewTrailing) const {
  // Preset so that a refused move reports the old position.
  NewIndex = OldIndex;
  NewTrailing = OldTrailing;
  int Length = int(std::strlen(pango_layout_get_text(Handle())));
  // At the end of the text there is no character to be on the trailing side of, so only a trailing
  // value of 0 is accepted there.
  if (OldIndex < 0 || OldIndex > Length || (OldIndex == Length && OldTrailing != 0)) return;
  // Moving off the start gives a NewIndex of -1 and off the end INT_MAX. Passing either back in is
  // caught by the check above and returned unchanged.
  pango_layout_move_cursor_visually(Handle(), Strong, OldIndex, OldTrailing, Direction, &NewIndex, &NewTrailing);
}

// False means the point is outside the layout; Index and Trailing then hold the nearest position,
// which still suits placing a cursor.
bool TPangoLayout::XYToIndex(int X, int Y, int& Index, int& Trailing) const {
  Index = Trailing = 0;
  return pango_layout_xy_to_index(Handle(), X, Y, &Index, &Trailing) != 0;
}

void TPangoLayout::GetExtents(PangoRectangle* InkRect, PangoRectangle* LogicalRect) const {
  pango_layout_get_extents(Handle(), InkRect, LogicalRect);
}
// Rounds the ink rectangle outward so that it covers everything drawn, and the logical one to the
// nearest pixel.
void TPangoLayout::GetPixelExtents(PangoRectangle* InkRect, PangoRectangle* LogicalRect) const {
  pango_layout_get_pixel_extents(Handle(), InkRect, LogicalRect);
}
void TPangoLayout::GetSize(int& Width, int& Height) const {
  pango_layout_get_size(Handle(), &Width, &Height);
}
void TPangoLayout::GetPixelSize(int& Width, int& Height) const {
  pango_layout_get_pixel_size(Handle(), &Width, &Height);
}
int TPangoLayout::GetBaseline() const {
  return pango_layout_get_baseline(Handle());
}
int TPangoLayout::GetLineCount() const {
  return pango_layout_get_line_count(Handle());
}

// A line number out of range gives an empty result. pango assumes the caller may alter this line
// and gives up some caching for it, so prefer GetLineReadonly for reading.
std::optional<TPangoLayoutLine> TPangoLayout::GetLine(int Line) const {
  PangoLayoutLine* L = pango_layout_get_line(Handle(), Line);
  if (!L) return std::nullopt;
  return TPangoLayoutLine(L, TAddRef{});
}

std::optional<TPangoLayoutLine> TPangoLayout::GetLineReadonly(int Line) const {
  PangoLayoutLine* L = pango_layout_get_line_readonly(Handle(), Line);
  if (!L) return std::nullopt;
  return TPangoLayoutLine(L, TAddRef{});
}

std::vector<TPangoLayoutLine> TPangoLayout::GetLines() const {
  std::vector<TPangoLayoutLine> Result;
  // The list belongs to the layout and is not freed; each wrapper adds a reference to its line.
  // Changing the layout later makes these lines invalid, so fetch them again after a change.
  for (GSList* L = pango_layout_get_lines(Handle()); L; L = L->next)
    Result.emplace_back(static_cast<PangoLayoutLine*>(L->data), TAddRef{});
  return Result;
}

std::vector<TPangoLayoutLine> TPangoLayout::GetLinesReadonly() const {
  std::vector<TPangoLayoutLine> Result;
  for (GSList* L = pango_layout_get_lines_readonly(Handle()); L; L = L->next)
    Result.emplace_back(static_cast<PangoLayoutLine*>(L->data), TAddRef{});
  return Result;
}

}  // namespace iw
