// pango contexts, layouts and their lines, attribute lists, attributes and iterators, items and
// tab arrays. Text is UTF-8 and every index is a byte offset into it; lengths are in pango units
// (PANGO_SCALE per device unit).
#pragma once

#include <pango/pango.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CairoBase.h"
#include "foundation/PangoFonts.h"

namespace iw {

class TPangoAttrIterator;
class TPangoAttrList;
class TPangoAttribute;
class TPangoItem;
class TPangoLayout;

struct TPangoLayoutLineTraits {
  static PangoLayoutLine* Ref(PangoLayoutLine* P) noexcept { return pango_layout_line_ref(P); }
  static void Unref(PangoLayoutLine* P) noexcept { pango_layout_line_unref(P); }
};
struct TPangoAttrListTraits {
  static PangoAttrList* Ref(PangoAttrList* P) noexcept { return pango_attr_list_ref(P); }
  static void Unref(PangoAttrList* P) noexcept { pango_attr_list_unref(P); }
};
struct TPangoAttributeTraits {
  static PangoAttribute* Ref(PangoAttribute* P) noexcept { return pango_attribute_copy(P); }
  static void Unref(PangoAttribute* P) noexcept { pango_attribute_destroy(P); }
};
struct TPangoAttrIteratorTraits {
  static PangoAttrIterator* Ref(PangoAttrIterator* P) noexcept { return pango_attr_iterator_copy(P); }
  static void Unref(PangoAttrIterator* P) noexcept { pango_attr_iterator_destroy(P); }
};
struct TPangoItemTraits {
  static PangoItem* Ref(PangoItem* P) noexcept { return pango_item_copy(P); }
  static void Unref(PangoItem* P) noexcept { pango_item_free(P); }
};
struct TPangoTabArrayTraits {
  static PangoTabArray* Ref(PangoTabArray* P) noexcept { return pango_tab_array_copy(P); }
  static void Unref(PangoTabArray* P) noexcept { pango_tab_array_free(P); }
};
using TPangoLayoutLineHandle = TRefHandle<PangoLayoutLine, TPangoLayoutLineTraits>;
using TPangoAttrListHandle = TRefHandle<PangoAttrList, TPangoAttrListTraits>;
using TPangoAttributeHandle = TRefHandle<PangoAttribute, TPangoAttributeTraits>;
using TPangoAttrIteratorHandle = TRefHandle<PangoAttrIterator, TPangoAttrIteratorTraits>;
using TPangoItemHandle = TRefHandle<PangoItem, TPangoItemTraits>;
using TPangoTabArrayHandle = TRefHandle<PangoTabArray, TPangoTabArrayTraits>;

// A pango context: font map, base direction, language and matrix for layouts.
class TPangoContext : public TGObject {
 public:
  // A context without a font map (pango_context_new).
  TPangoContext();
  TPangoContext(PangoContext* Handle, TAdopt);
  TPangoContext(PangoContext* Handle, TAddRef);
  static TPangoContext Create() { return TPangoContext(); }

  PangoContext* Handle() const noexcept { return reinterpret_cast<PangoContext*>(GetHandle()); }
  void SetFontMap(const TPangoFontMap* FontMap);
  std::optional<TPangoFontMap> GetFontMap() const;
  std::vector<TPangoFontFamily> ListFamilies() const;
  std::optional<TPangoFont> LoadFont(const TPangoFontDescription& Desc) const;
  std::optional<TPangoFontset> LoadFontset(const TPangoFontDescription& Desc, PangoLanguage* Language) const;
  // Desc null: the context's own description.
  TPangoFontMetrics GetMetrics(const TPangoFontDescription* Desc, PangoLanguage* Language) const;
  void SetFontDescription(const TPangoFontDescription& Desc);
  TPangoFontDescription GetFontDescription() const;
  PangoLanguage* GetLanguage() const;
  void SetLanguage(PangoLanguage* Language);
  void SetBaseDir(PangoDirection Direction);
  PangoDirection GetBaseDir() const;
  void SetBaseGravity(PangoGravity Gravity);
  PangoGravity GetBaseGravity() const;
  PangoGravity GetGravity() const;
  void SetGravityHint(PangoGravityHint Hint);
  PangoGravityHint GetGravityHint() const;
  // A null matrix is the identity.
  void SetMatrix(const PangoMatrix* Matrix);
  const PangoMatrix* GetMatrix() const;
  TPangoLayout CreateLayout() const;
  // Splits Text[StartIndex, StartIndex + Length) into runs of one font, script and direction. Attrs
  // and CachedIter may be null. A range outside the text raises EOutOfRange.
  std::vector<TPangoItem> Itemize(const std::string& Text, int StartIndex, int Length, const TPangoAttrList* Attrs,
                                  TPangoAttrIterator* CachedIter) const;
  std::vector<TPangoItem> ItemizeWithBaseDir(PangoDirection BaseDir, const std::string& Text, int StartIndex,
                                             int Length, const TPangoAttrList* Attrs,
                                             TPangoAttrIterator* CachedIter) const;
};

// One line of a layout. The wrapper keeps the layout alive, so the line stays usable when the
// layout's other handles go; once the layout's text or settings change the line is out of date and
// answers with zeros (IsValid is false).
class TPangoLayoutLine {
 public:
  TPangoLayoutLine(PangoLayoutLine* Handle, TAddRef);

  PangoLayoutLine* GetHandle() const noexcept { return FHandle.Get(); }
  bool IsValid() const noexcept;
  // Byte offset of the line's text in the layout's text, and its byte length.
  int GetStartIndex() const;
  int GetLength() const;
  bool XToIndex(int XPos, int& Index, int& Trailing) const;
  void IndexToX(int Index, bool Trailing, int& XPos) const;
  // Pairs of x positions, start and end, of the runs that hold the byte range.
  std::vector<int> GetXRanges(int StartIndex, int EndIndex) const;
  void GetExtents(PangoRectangle* InkRect, PangoRectangle* LogicalRect) const;
  void GetPixelExtents(PangoRectangle* InkRect, PangoRectangle* LogicalRect) const;

 private:
  TPangoLayoutLineHandle FHandle;
  TGObjectHandle FLayout;
};

// A list of text attributes with byte ranges.
class TPangoAttrList {
 public:
  // An empty list (pango_attr_list_new).
  TPangoAttrList();
  TPangoAttrList(PangoAttrList* Handle, TAdopt);
  TPangoAttrList(PangoAttrList* Handle, TAddRef);
  static TPangoAttrList Create() { return TPangoAttrList(); }

  PangoAttrList* GetHandle() const noexcept { return FHandle.Get(); }
  TPangoAttrList Copy() const;
  // The list takes a copy of the attribute; the caller's wrapper keeps its own.
  void Insert(const TPangoAttribute& Attribute);
  void InsertBefore(const TPangoAttribute& Attribute);
  void Change(const TPangoAttribute& Attribute);
  void Splice(const TPangoAttrList& Other, int Pos, int Len);
  // The attributes Func accepted, taken out of this list; empty when it accepted none.
  std::optional<TPangoAttrList> Filter(PangoAttrFilterFunc Func, gpointer Data);
  TPangoAttrIterator GetIterator() const;

 private:
  TPangoAttrListHandle FHandle;
};

// One text attribute; a plain value (copying copies the attribute). StartIndex and EndIndex are
// byte offsets; a new attribute covers the whole text.
class TPangoAttribute {
 public:
  TPangoAttribute(PangoAttribute* Handle, TAdopt);
  // Copies the caller's attribute.
  TPangoAttribute(const PangoAttribute* Handle, TAddRef);

  static TPangoAttribute CreateLanguage(PangoLanguage* Language);
  static TPangoAttribute CreateFamily(const std::string& Family);
  static TPangoAttribute CreateForeground(uint16_t Red, uint16_t Green, uint16_t Blue);
  static TPangoAttribute CreateBackground(uint16_t Red, uint16_t Green, uint16_t Blue);
  static TPangoAttribute CreateSize(int Size);
  static TPangoAttribute CreateSizeAbsolute(int Size);
  static TPangoAttribute CreateStyle(PangoStyle Style);
  static TPangoAttribute CreateWeight(int Weight);
  static TPangoAttribute CreateVariant(PangoVariant Variant);
  static TPangoAttribute CreateStretch(PangoStretch Stretch);
  // Desc null: an empty description.
  static TPangoAttribute CreateFontDesc(const TPangoFontDescription* Desc);
  static TPangoAttribute CreateUnderline(PangoUnderline Underline);
  static TPangoAttribute CreateUnderlineColor(uint16_t Red, uint16_t Green, uint16_t Blue);
  static TPangoAttribute CreateStrikethrough(bool Strikethrough);
  static TPangoAttribute CreateStrikethroughColor(uint16_t Red, uint16_t Green, uint16_t Blue);
  static TPangoAttribute CreateRise(int Rise);
  static TPangoAttribute CreateScale(double ScaleFactor);
  static TPangoAttribute CreateFallback(bool EnableFallback);
  static TPangoAttribute CreateLetterSpacing(int LetterSpacing);
  static TPangoAttribute CreateShape(const PangoRectangle& InkRect, const PangoRectangle& LogicalRect);
  static TPangoAttribute CreateShapeWithData(const PangoRectangle& InkRect, const PangoRectangle& LogicalRect,
                                             gpointer Data, PangoAttrDataCopyFunc CopyFunc, GDestroyNotify DestroyFunc);
  static TPangoAttribute CreateGravity(PangoGravity Gravity);
  static TPangoAttribute CreateGravityHint(PangoGravityHint Hint);

  PangoAttribute* GetHandle() const noexcept { return FHandle.Get(); }
  PangoAttrType GetType() const;
  unsigned GetStartIndex() const;
  unsigned GetEndIndex() const;
  void SetStartIndex(unsigned Index);
  void SetEndIndex(unsigned Index);
  // Insert a copy of this attribute into the list (the same as the list's operations).
  void Insert(TPangoAttrList& List) const;
  void InsertBefore(TPangoAttrList& List) const;
  void Change(TPangoAttrList& List) const;
  TPangoAttribute Copy() const;
  // Same kind and value; the ranges are not compared.
  bool Equal(const TPangoAttribute& Other) const;

 private:
  TPangoAttributeHandle FHandle;
};

// Walks the ranges of an attribute list; keeps the list alive. The list must not change meanwhile.
class TPangoAttrIterator {
 public:
  TPangoAttrIterator(PangoAttrIterator* Handle, TAdopt, const TPangoAttrList& List);

  PangoAttrIterator* GetHandle() const noexcept { return FHandle.Get(); }
  void Range(int& Start, int& End) const;
  // False when the iterator has passed the end.
  bool Next();
  // A copy of the attribute of that type in the current range, if any.
  std::optional<TPangoAttribute> Get(PangoAttrType Type) const;
  // Fills Desc with the font attributes of the current range; Language and ExtraAttrs may be null.
  void GetFont(TPangoFontDescription& Desc, PangoLanguage** Language, std::vector<TPangoAttribute>* ExtraAttrs) const;
  std::vector<TPangoAttribute> GetAttrs() const;

 private:
  TPangoAttrIteratorHandle FHandle;
  TPangoAttrList FList;
};

// A run of text in one font, script and direction; a plain value.
class TPangoItem {
 public:
  // An empty item (pango_item_new).
  TPangoItem();
  TPangoItem(PangoItem* Handle, TAdopt);
  static TPangoItem Create() { return TPangoItem(); }

  PangoItem* GetHandle() const noexcept { return FHandle.Get(); }
  int GetOffset() const;
  int GetLength() const;
  int GetNumChars() const;
  TPangoItem Copy() const;
  // Cuts the first SplitIndex bytes (SplitOffset characters) off this item and returns them as an
  // item of their own. SplitIndex must lie strictly inside the item, else EOutOfRange.
  TPangoItem Split(int SplitIndex, int SplitOffset);

 private:
  TPangoItemHandle FHandle;
};

// Tab stops of a layout; a plain value.
class TPangoTabArray {
 public:
  TPangoTabArray(int InitialSize, bool PositionsInPixels);
  TPangoTabArray(PangoTabArray* Handle, TAdopt);
  static TPangoTabArray Create(int InitialSize, bool PositionsInPixels) {
    return TPangoTabArray(InitialSize, PositionsInPixels);
  }
  // Size tabs; the first at FirstPosition, the others left-aligned at 0.
  static TPangoTabArray CreateWithPositions(int Size, bool PositionsInPixels, PangoTabAlign FirstAlignment,
                                            int FirstPosition);

  PangoTabArray* GetHandle() const noexcept { return FHandle.Get(); }
  TPangoTabArray Copy() const;
  int GetSize() const;
  void Resize(int NewSize);
  // An index at or beyond the size grows the array; a negative one is ignored.
  void SetTab(int TabIndex, PangoTabAlign Alignment, int Location);
  // An index out of range gives a left tab at 0.
  void GetTab(int TabIndex, PangoTabAlign& Alignment, int& Location) const;
  void GetTabs(std::vector<PangoTabAlign>* Alignments, std::vector<int>* Locations) const;
  bool GetPositionsInPixels() const;

 private:
  TPangoTabArrayHandle FHandle;
};

// A paragraph of text laid out with fonts, attributes, width and alignment.
class TPangoLayout : public TGObject {
 public:
  TPangoLayout(PangoLayout* Handle, TAdopt);
  TPangoLayout(PangoLayout* Handle, TAddRef);

  PangoLayout* Handle() const noexcept { return reinterpret_cast<PangoLayout*>(GetHandle()); }
  TPangoLayout Copy() const;
  TPangoContext GetContext() const;
  // Null clears the attributes.
  void SetAttributes(const TPangoAttrList* Attrs);
  std::optional<TPangoAttrList> GetAttributes() const;
  // Text after an embedded NUL is not laid out; invalid UTF-8 sequences become U+FFFD.
  void SetText(std::string_view Text);
  std::string GetText() const;
  // Sets text and attributes from pango markup. Returns false, and leaves the layout unchanged,
  // when the markup does not parse. Length -1: up to the terminating NUL.
  bool SetMarkup(const char* Markup, int Length);
  bool SetMarkupWithAccel(const char* Markup, int Length, char32_t AccelMarker, char32_t& AccelChar);
  // Null clears the description (the context's applies).
  void SetFontDescription(const TPangoFontDescription* Desc);
  std::optional<TPangoFontDescription> GetFontDescription() const;
  // Pango units; -1 turns wrapping off.
  void SetWidth(int Width);
  int GetWidth() const;
  void SetHeight(int Height);
  int GetHeight() const;
  void SetWrap(PangoWrapMode Wrap);
  PangoWrapMode GetWrap() const;
  bool IsWrapped() const;
  void SetIndent(int Indent);
  int GetIndent() const;
  void SetSpacing(int Spacing);
  int GetSpacing() const;
  void SetJustify(bool Justify);
  bool GetJustify() const;
  void SetAutoDir(bool AutoDir);
  bool GetAutoDir() const;
  void SetAlignment(PangoAlignment Alignment);
  PangoAlignment GetAlignment() const;
  // Null clears the tabs.
  void SetTabs(const TPangoTabArray* Tabs);
  std::optional<TPangoTabArray> GetTabs() const;
  void SetSingleParagraphMode(bool Setting);
  bool GetSingleParagraphMode() const;
  void SetEllipsize(PangoEllipsizeMode Ellipsize);
  PangoEllipsizeMode GetEllipsize() const;
  bool IsEllipsized() const;
  int GetUnknownGlyphsCount() const;
  void ContextChanged();
  // One entry per character, plus one for the end of the text.
  std::vector<PangoLogAttr> GetLogAttrs() const;
  void IndexToPos(int Index, PangoRectangle& Pos) const;
  void IndexToLineX(int Index, bool Trailing, int& Line, int& XPos) const;
  void GetCursorPos(int Index, PangoRectangle* StrongPos, PangoRectangle* WeakPos) const;
  void MoveCursorVisually(bool Strong, int OldIndex, int OldTrailing, int Direction, int& NewIndex,
                          int& NewTrailing) const;
  bool XYToIndex(int X, int Y, int& Index, int& Trailing) const;
  void GetExtents(PangoRectangle* InkRect, PangoRectangle* LogicalRect) const;
  void GetPixelExtents(PangoRectangle* InkRect, PangoRectangle* LogicalRect) const;
  void GetSize(int& Width, int& Height) const;
  void GetPixelSize(int& Width, int& Height) const;
  int GetBaseline() const;
  int GetLineCount() const;
  // Empty for a line number out of range.
  std::optional<TPangoLayoutLine> GetLine(int Line) const;
  std::optional<TPangoLayoutLine> GetLineReadonly(int Line) const;
  std::vector<TPangoLayoutLine> GetLines() const;
  std::vector<TPangoLayoutLine> GetLinesReadonly() const;
};

}  // namespace iw
