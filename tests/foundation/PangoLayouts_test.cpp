// Tests of pango layouts: text and byte indexes, line iteration, tab arrays, attribute lists and
// iterators, itemizing, markup and reference counts.
#include "foundation/PangoLayouts.h"

#include <gtest/gtest.h>

#include "foundation/PangoCairo.h"

namespace {

using namespace iw;

// The fixture gives each test a fresh layout, and its members build on one another in the order of
// declaration: surface, cairo context, layout.
class PangoLayoutTest : public ::testing::Test {
 protected:
  TImageSurface Image{CAIRO_FORMAT_ARGB32, 1, 1};
  TPangoCairoContext Cr{Image};
  TPangoLayout Layout = Cr.CreateLayout();
  TPangoFontDescription Font = TPangoFontDescription::CreateFromString("DejaVu Sans 10");
  // A fixed font keeps the measurements independent of the default font of the machine.
  void SetUp() override { Layout.SetFontDescription(&Font); }
};

TEST_F(PangoLayoutTest, TextRoundTrips) {
  // The samples cover the empty string, a line break, and UTF-8 sequences of one to four bytes.
  // The split literal keeps the "e" from being read as a further digit of the hex escape.
  const std::string Texts[] = {"",
                               "plain",
                               "Gr\xC3\xBC\xC3\x9F"
                               "e",
                               "\xF0\x9F\x98\x80 outside the BMP",
                               "two\nlines",
                               "\xE4\xBD\xA0\xE5\xA5\xBD"};
  // The same layout is used for every sample, so each SetText must replace the previous text
  // completely.
  for (const std::string& Text : Texts) {
    SCOPED_TRACE(Text);
    Layout.SetText(Text);
    EXPECT_EQ(Layout.GetText(), Text);
  }
  // The explicit length 12 (6 + 1 + 5) carries the zero byte into the string. The layout keeps
  // only what comes before it.
  Layout.SetText(std::string("before\0after", 12));
  EXPECT_EQ(Layout.GetText(), "before");
  // The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, whose encoding is the three bytes
  // EF BF BD, and the text around it is kept.
  Layout.SetText("bad \xFF byte");
  EXPECT_EQ(Layout.GetText(), "bad \xEF\xBF\xBD byte");
}

// Indexes are byte offsets into the UTF-8 text.
TEST_F(PangoLayoutTest, IndexesAreBytes) {
  Layout.SetText("a\xC3\xA9");  // "aé": the end is at byte 3
  PangoRectangle A, E, End;
  Layout.IndexToPos(0, A);
  Layout.IndexToPos(1, E);
  Layout.IndexToPos(3, End);
  EXPECT_EQ(A.x, 0);
  EXPECT_GT(E.x, 0);
  EXPECT_GT(End.x, E.x);
  int Width, Height;
  Layout.GetSize(Width, Height);
  // With a single left-to-right line, the position behind the last character equals the layout
  // width, and the second character starts where the first one's advance ends.
  EXPECT_EQ(End.x, Width);
  EXPECT_EQ(E.x, A.width);

  int Line, X;
  // False asks for the leading edge. Index 3 is the end of the text, so the answer is the full
  // line width.
  Layout.IndexToLineX(3, false, Line, X);
  EXPECT_EQ(Line, 0);
  EXPECT_EQ(X, Width);
  int Index, Trailing;
  // A quarter of the way into "é" still hits that character, and the index is that of its first
  // byte, 1.
  EXPECT_TRUE(Layout.XYToIndex(E.x + E.width / 4, 0, Index, Trailing));
  EXPECT_EQ(Index, 1);
  // A false result marks a point outside the layout, here 10 pixels beyond its right edge.
  EXPECT_FALSE(Layout.XYToIndex(Width + 10 * PANGO_SCALE, 0, Index, Trailing));
  int NewIndex, NewTrailing;
  Layout.MoveCursorVisually(true, 0, 0, 1, NewIndex, NewTrailing);
  EXPECT_EQ(NewIndex, 1);  // one character right of the start: "é" begins at byte 1
  Layout.MoveCursorVisually(true, 1, 0, 1, NewIndex, NewTrailing);
  // The same place can be given as index 3 with no trailing or as index 1 with trailing 1.
  // Trailing counts characters and "é" has two bytes, so 1 + 1 * 2 = 3 and both forms pass.
  EXPECT_EQ(NewIndex + NewTrailing * 2, 3);    // after "é", as its start plus its trailing edge
  EXPECT_EQ(Layout.GetLogAttrs().size(), 3u);  // two characters and the end

  // Indexes off the text answer with zeros instead of pango's warnings.
  PangoRectangle Off{1, 1, 1, 1};
  // Off starts out filled with ones, so a zero proves that the call wrote to it.
  Layout.IndexToPos(-1, Off);
  EXPECT_EQ(Off.x, 0);
  // The text ends at byte 3, so 4 is the first index off it. The second rectangle is optional and
  // may be null.
  Layout.GetCursorPos(4, &Off, nullptr);
  EXPECT_EQ(Off.height, 0);
  // From an index off the text the cursor does not move: 9 comes back as 9.
  Layout.MoveCursorVisually(true, 9, 0, 1, NewIndex, NewTrailing);
  EXPECT_EQ(NewIndex, 9);
}

TEST_F(PangoLayoutTest, LinesAreIteratedAndOutliveTheirLayout) {
  Layout.SetText("one\ntwo\nthree");
  ASSERT_EQ(Layout.GetLineCount(), 3);
  std::vector<TPangoLayoutLine> Lines = Layout.GetLines();
  ASSERT_EQ(Lines.size(), 3u);
  // Start indexes count from the beginning of the whole text and include the line breaks: "one"
  // and its break take 4 bytes, "two" and its break lead to 8.
  EXPECT_EQ(Lines[1].GetStartIndex(), 4);
  EXPECT_EQ(Lines[2].GetStartIndex(), 8);
  EXPECT_EQ(Lines[2].GetLength(), 5);
  EXPECT_EQ(Layout.GetLinesReadonly().size(), 3u);
  // Line numbers run from 0 to 2; a number on either side of that gives an empty optional.
  EXPECT_FALSE(Layout.GetLine(3));
  EXPECT_FALSE(Layout.GetLine(-1));
  EXPECT_TRUE(Layout.GetLineReadonly(2));

  // This line is kept on purpose until the text is replaced further down, where it must be
  // recognized as stale.
  std::optional<TPangoLayoutLine> Last = Layout.GetLine(2);
  PangoRectangle Ink, Logical;
  Last->GetPixelExtents(&Ink, &Logical);
  int LastWidth = Logical.width;
  EXPECT_GT(LastWidth, 20);
  int X = 0;
  // Line methods take indexes into the whole text too: 13 is the line's start 8 plus its length 5.
  // The result is in Pango units, hence the division before it is compared with pixels.
  Last->IndexToX(13, false, X);
  EXPECT_EQ(X / PANGO_SCALE, LastWidth);
  int Index, Trailing;
  // One Pango unit from the left edge falls on the first letter of "three", at byte 8.
  EXPECT_TRUE(Last->XToIndex(1, Index, Trailing));
  EXPECT_EQ(Index, 8);
  // Ranges come as pairs of start and end, so one stretch of text gives two numbers. It starts at
  // 0 because byte 8 opens the line.
  std::vector<int> Ranges = Last->GetXRanges(8, 10);
  ASSERT_EQ(Ranges.size(), 2u);
  EXPECT_EQ(Ranges[0], 0);

  // The line keeps its layout alive.
  std::optional<TPangoLayoutLine> Kept;
  {
    // Temporary is the only named handle to this layout and ends with the block, so the extents
    // measured below depend on what Kept holds.
    TPangoLayout Temporary = Cr.CreateLayout();
    Temporary.SetText("alone");
    Kept = Temporary.GetLine(0);
  }
  Kept->GetExtents(nullptr, &Logical);
  EXPECT_GT(Logical.width, 0);
  Cr.ShowLayoutLine(*Kept);

  // A line of an older text is out of date and answers with zeros.
  Layout.SetText("new text");
  EXPECT_FALSE(Last->IsValid());
  // The same line measured more than 20 pixels before, so a zero width can only come from the line
  // being out of date.
  Last->GetExtents(&Ink, &Logical);
  EXPECT_EQ(Logical.width, 0);
  EXPECT_TRUE(Last->GetXRanges(8, 10).empty());
  // Drawing a stale line must draw nothing harmful to the context: cairo errors are sticky, and a
  // later status check would still show one.
  Cr.ShowLayoutLine(*Last);
  EXPECT_EQ(Cr.Status(), CAIRO_STATUS_SUCCESS);
}

TEST_F(PangoLayoutTest, WrappingAndLayoutSettings) {
  Layout.SetText("a few words that will not fit on one narrow line");
  // A width of -1 means no wrapping, so the text stays on one line however long it is.
  EXPECT_EQ(Layout.GetWidth(), -1);
  EXPECT_EQ(Layout.GetLineCount(), 1);
  // The width is set in Pango units, here 60 pixels. IsWrapped reports that wrapping really took
  // place, not merely that a width is set.
  Layout.SetWidth(60 * PANGO_SCALE);
  EXPECT_TRUE(Layout.IsWrapped());
  EXPECT_GT(Layout.GetLineCount(), 3);
  int Width, Height;
  Layout.GetPixelSize(Width, Height);
  EXPECT_LE(Width, 60);
  Layout.SetEllipsize(PANGO_ELLIPSIZE_END);
  // A negative height counts lines per paragraph instead of units. With -1 and ellipsizing on, the
  // text that needed more than three lines is cut to one.
  Layout.SetHeight(-1);
  EXPECT_TRUE(Layout.IsEllipsized());
  EXPECT_EQ(Layout.GetLineCount(), 1);
  Layout.SetAlignment(PANGO_ALIGN_CENTER);
  EXPECT_EQ(Layout.GetAlignment(), PANGO_ALIGN_CENTER);
  Layout.SetSpacing(3 * PANGO_SCALE);
  EXPECT_EQ(Layout.GetSpacing(), 3 * PANGO_SCALE);
  Layout.SetSingleParagraphMode(true);
  EXPECT_TRUE(Layout.GetSingleParagraphMode());
  EXPECT_GT(Layout.GetBaseline(), 0);
  // Zero means that glyphs were found for the whole text, so the measurements above are not those
  // of placeholder boxes.
  EXPECT_EQ(Layout.GetUnknownGlyphsCount(), 0);

  TPangoLayout Copy = Layout.Copy();
  EXPECT_EQ(Copy.GetText(), Layout.GetText());
  // Equality compares the underlying object, not the content: the copy has the same text but is
  // another layout, while both share one context.
  EXPECT_FALSE(Copy == Layout);
  EXPECT_TRUE(Layout.GetContext() == Copy.GetContext());
  // The description a layout hands out is its own copy and survives the layout.
  std::optional<TPangoFontDescription> Desc;
  {
    TPangoLayout Temporary = Layout.Copy();
    Desc = Temporary.GetFontDescription();
  }
  EXPECT_EQ(Desc->ToString(), "DejaVu Sans 10");
  // Null removes the layout's own description, after which the getter returns an empty optional
  // rather than the context's font.
  Layout.SetFontDescription(nullptr);
  EXPECT_FALSE(Layout.GetFontDescription());
}

TEST(TPangoTabArray, PositionsAndSizes) {
  // One position is given for three tabs, so the first is at 100 and the other two stay at 0.
  TPangoTabArray Tabs = TPangoTabArray::CreateWithPositions(3, true, PANGO_TAB_LEFT, 100);
  EXPECT_EQ(Tabs.GetSize(), 3);
  EXPECT_TRUE(Tabs.GetPositionsInPixels());
  struct TCase {
    int Index;
    PangoTabAlign Align;
    int Location;
  } Cases[] = {{0, PANGO_TAB_LEFT, 100},
               {1, PANGO_TAB_LEFT, 0},
               {2, PANGO_TAB_LEFT, 0},
               {3, PANGO_TAB_LEFT, 0},
               {-1, PANGO_TAB_LEFT, 0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Index);
    // The start values differ from each expected result, which shows that GetTab writes both
    // outputs even for the indexes 3 and -1 outside the array.
    PangoTabAlign Align = PANGO_TAB_RIGHT;
    int Location = -7;
    Tabs.GetTab(C.Index, Align, Location);
    EXPECT_EQ(Align, C.Align);
    EXPECT_EQ(Location, C.Location);
  }
  Tabs.SetTab(4, PANGO_TAB_LEFT, 400);  // grows the array
  EXPECT_EQ(Tabs.GetSize(), 5);
  // A negative index is ignored: the location 1 does not turn up in the list below. Slot 3,
  // skipped when the array grew to 5, reads 0.
  Tabs.SetTab(-1, PANGO_TAB_LEFT, 1);
  std::vector<PangoTabAlign> Aligns;
  std::vector<int> Locations;
  Tabs.GetTabs(&Aligns, &Locations);
  EXPECT_EQ(Locations, (std::vector<int>{100, 0, 0, 0, 400}));
  EXPECT_EQ(Aligns.size(), 5u);
  // The copy is taken before the array shrinks to one tab and must still have five afterwards.
  TPangoTabArray Copy = Tabs.Copy();
  Tabs.Resize(1);
  EXPECT_EQ(Copy.GetSize(), 5);
  // Negative sizes raise an exception in both the resize and the constructor, while a size of zero
  // is allowed and leaves a surplus position unused.
  EXPECT_THROW(Tabs.Resize(-1), EOutOfRange);
  EXPECT_THROW(TPangoTabArray(-2, false), EOutOfRange);
  EXPECT_EQ(TPangoTabArray::CreateWithPositions(0, false, PANGO_TAB_LEFT, 5).GetSize(), 0);
}

TEST_F(PangoLayoutTest, TabsPlaceText) {
  TPangoTabArray Tabs = TPangoTabArray::CreateWithPositions(1, true, PANGO_TAB_LEFT, 120);
  Layout.SetTabs(&Tabs);
  Layout.SetText("a\tb");
  PangoRectangle B;
  // The tab is byte 1, so "b" is byte 2. It must start exactly at the tab stop, given in pixels
  // and reported in Pango units: 120 * 1024 = 122880.
  Layout.IndexToPos(2, B);
  EXPECT_EQ(B.x, 120 * PANGO_SCALE);
  std::optional<TPangoTabArray> Back = Layout.GetTabs();
  ASSERT_TRUE(Back);
  EXPECT_EQ(Back->GetSize(), 1);
  Layout.SetTabs(nullptr);
  EXPECT_FALSE(Layout.GetTabs());
}

// The painter's way of styling a whole text: take the layout's list or make one, insert, set again.
TEST_F(PangoLayoutTest, StylingTheWholeText) {
  Layout.SetText("struck and underlined");
  EXPECT_FALSE(Layout.GetAttributes());
  TPangoAttrList List;
  // A layout without attributes returns no list at all, so an empty one is set first to have
  // something to take back and extend.
  Layout.SetAttributes(&List);
  std::optional<TPangoAttrList> Attrs = Layout.GetAttributes();
  ASSERT_TRUE(Attrs);
  {
    TPangoAttribute Strike = TPangoAttribute::CreateStrikethrough(true);
    // An attribute can insert itself into a list, or a list can take it, as in the next line. Both
    // ways must leave the wrapper free to release its own attribute.
    Strike.Insert(*Attrs);
    Attrs->Insert(TPangoAttribute::CreateUnderline(PANGO_UNDERLINE_SINGLE));
  }  // the wrappers go; the list keeps its own attributes
  // Pango does not notice attributes added to a list it already uses. Setting the list again makes
  // the layout drop its computed lines.
  Layout.SetAttributes(&*Attrs);
  // The list handle is a temporary that ends with this statement, so the iterator must keep the
  // list alive by itself.
  TPangoAttrIterator It = Layout.GetAttributes()->GetIterator();
  ASSERT_TRUE(It.Get(PANGO_ATTR_STRIKETHROUGH));
  // An attribute that was given no range runs to the end of the text, marked by the largest
  // unsigned value.
  EXPECT_EQ(It.Get(PANGO_ATTR_STRIKETHROUGH)->GetEndIndex(), unsigned(PANGO_ATTR_INDEX_TO_TEXT_END));
  EXPECT_TRUE(It.Get(PANGO_ATTR_UNDERLINE));
  EXPECT_FALSE(It.Get(PANGO_ATTR_WEIGHT));
  Layout.SetAttributes(nullptr);
  EXPECT_FALSE(Layout.GetAttributes());
}

TEST(TPangoAttrList, RangesIteratorsAndEditing) {
  TPangoAttrList List;
  TPangoAttribute Bold = TPangoAttribute::CreateWeight(PANGO_WEIGHT_BOLD);
  // Ends are exclusive, so bold covers bytes 2 to 4 and the size set below covers 4 to 7. They
  // overlap only at byte 4, which gives the ranges 0..2, 2..4, 4..5 and 5..8.
  Bold.SetStartIndex(2);
  Bold.SetEndIndex(5);
  List.Insert(Bold);
  TPangoAttribute Big = TPangoAttribute::CreateSize(20 * PANGO_SCALE);
  Big.SetStartIndex(4);
  Big.SetEndIndex(8);
  List.Insert(Big);
  EXPECT_EQ(Bold.GetType(), PANGO_ATTR_WEIGHT);
  EXPECT_TRUE(Bold.Equal(Bold.Copy()));
  EXPECT_FALSE(Bold.Equal(Big));

  // The iterator holds the list: it may be the only handle left.
  std::optional<TPangoAttrIterator> It;
  {
    TPangoAttrList Copy = List.Copy();
    It = Copy.GetIterator();
  }
  std::vector<std::pair<int, int>> Ranges;
  std::vector<size_t> Counts;
  // A new iterator already stands on its first range, so that range is read before the first Next.
  // Next returns false once no range is left.
  do {
    int Start, End;
    It->Range(Start, End);
    Ranges.emplace_back(Start, End);
    Counts.push_back(It->GetAttrs().size());
  } while (It->Next());
  // Only a lower bound is checked, because an open range from 8 to the end of the text may follow
  // the four that matter.
  ASSERT_GE(Ranges.size(), 4u);
  EXPECT_EQ(Ranges[0], std::make_pair(0, 2));
  EXPECT_EQ(Ranges[1], std::make_pair(2, 4));
  EXPECT_EQ(Ranges[2], std::make_pair(4, 5));
  EXPECT_EQ(Ranges[3], std::make_pair(5, 8));
  EXPECT_EQ(Counts[0], 0u);
  // The counts follow the overlap: no attribute before byte 2, and both bold and size in 4..5.
  EXPECT_EQ(Counts[2], 2u);

  TPangoAttrIterator At = List.GetIterator();
  At.Next();
  At.Next();  // the range 4..5
  TPangoFontDescription Desc;
  std::vector<TPangoAttribute> Extra;
  // Weight and size are folded into the description. Extra receives only attributes that a font
  // description cannot express, so it stays empty.
  At.GetFont(Desc, nullptr, &Extra);
  EXPECT_EQ(Desc.GetWeight(), PANGO_WEIGHT_BOLD);
  EXPECT_EQ(Desc.GetSize(), 20 * PANGO_SCALE);
  EXPECT_TRUE(Extra.empty());

  // Filter takes the sizes out into a list of their own.
  std::optional<TPangoAttrList> Sizes =
      List.Filter([](PangoAttribute* A, gpointer) -> gboolean { return A->klass->type == PANGO_ATTR_SIZE; }, nullptr);
  ASSERT_TRUE(Sizes);
  // A callback that picks nothing gives an empty optional rather than an empty list.
  EXPECT_FALSE(List.Filter([](PangoAttribute*, gpointer) -> gboolean { return FALSE; }, nullptr));
  // The size attribute starts at byte 4, so its list has a range before it and the iterator can
  // move on.
  EXPECT_TRUE(Sizes->GetIterator().Next());

  TPangoAttrList Other;
  Other.Insert(TPangoAttribute::CreateStyle(PANGO_STYLE_ITALIC));
  // Splicing opens a gap of 3 bytes at position 0 and puts the other list there. Bold moves from
  // 2..5 to 5..8, and the italic style starts at 0.
  List.Splice(Other, 0, 3);
  // Unlike Insert, Change replaces attributes of the same type within its range, so the light
  // weight over the whole text takes the place of the bold one.
  List.Change(TPangoAttribute::CreateWeight(PANGO_WEIGHT_LIGHT));
  List.InsertBefore(TPangoAttribute::CreateRise(2));
  // The list has been edited since the earlier iterator was made, so a new one is taken.
  TPangoAttrIterator First = List.GetIterator();
  EXPECT_EQ(First.Get(PANGO_ATTR_WEIGHT)->GetHandle()->klass->type, PANGO_ATTR_WEIGHT);
  EXPECT_TRUE(First.Get(PANGO_ATTR_STYLE));
}

TEST(TPangoAttribute, EveryConstructorMakesItsKind) {
  TPangoFontDescription Desc = TPangoFontDescription::CreateFromString("Serif 9");
  // The rectangle serves as both ink and logical extents. Nothing is drawn, so its numbers have no
  // bearing on the checks.
  PangoRectangle Rect{0, 0, 10, 10};
  struct TCase {
    TPangoAttribute Attr;
    PangoAttrType Type;
  } Cases[] = {
      {TPangoAttribute::CreateLanguage(pango_language_from_string("de")), PANGO_ATTR_LANGUAGE},
      {TPangoAttribute::CreateFamily("Sans"), PANGO_ATTR_FAMILY},
      {TPangoAttribute::CreateForeground(1, 2, 3), PANGO_ATTR_FOREGROUND},
      {TPangoAttribute::CreateBackground(1, 2, 3), PANGO_ATTR_BACKGROUND},
      {TPangoAttribute::CreateSize(1024), PANGO_ATTR_SIZE},
      {TPangoAttribute::CreateSizeAbsolute(1024), PANGO_ATTR_ABSOLUTE_SIZE},
      {TPangoAttribute::CreateStyle(PANGO_STYLE_OBLIQUE), PANGO_ATTR_STYLE},
      {TPangoAttribute::CreateWeight(400), PANGO_ATTR_WEIGHT},
      {TPangoAttribute::CreateVariant(PANGO_VARIANT_SMALL_CAPS), PANGO_ATTR_VARIANT},
      {TPangoAttribute::CreateStretch(PANGO_STRETCH_CONDENSED), PANGO_ATTR_STRETCH},
      {TPangoAttribute::CreateFontDesc(&Desc), PANGO_ATTR_FONT_DESC},
      {TPangoAttribute::CreateFontDesc(nullptr), PANGO_ATTR_FONT_DESC},
      {TPangoAttribute::CreateUnderline(PANGO_UNDERLINE_DOUBLE), PANGO_ATTR_UNDERLINE},
      {TPangoAttribute::CreateUnderlineColor(1, 2, 3), PANGO_ATTR_UNDERLINE_COLOR},
      {TPangoAttribute::CreateStrikethrough(false), PANGO_ATTR_STRIKETHROUGH},
      {TPangoAttribute::CreateStrikethroughColor(1, 2, 3), PANGO_ATTR_STRIKETHROUGH_COLOR},
      {TPangoAttribute::CreateRise(-100), PANGO_ATTR_RISE},
      {TPangoAttribute::CreateScale(1.5), PANGO_ATTR_SCALE},
      {TPangoAttribute::CreateFallback(false), PANGO_ATTR_FALLBACK},
      {TPangoAttribute::CreateLetterSpacing(200), PANGO_ATTR_LETTER_SPACING},
      {TPangoAttribute::CreateShape(Rect, Rect), PANGO_ATTR_SHAPE},
      {TPangoAttribute::CreateShapeWithData(Rect, Rect, nullptr, nullptr, nullptr), PANGO_ATTR_SHAPE},
      {TPangoAttribute::CreateGravity(PANGO_GRAVITY_EAST), PANGO_ATTR_GRAVITY},
      {TPangoAttribute::CreateGravityHint(PANGO_GRAVITY_HINT_LINE), PANGO_ATTR_GRAVITY_HINT},
  };
  // Besides its type, each attribute is checked for the default range, the whole text, which holds
  // until the index setters narrow it.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Type);
    EXPECT_EQ(C.Attr.GetType(), C.Type);
    EXPECT_EQ(C.Attr.GetStartIndex(), unsigned(PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING));
    EXPECT_EQ(C.Attr.GetEndIndex(), unsigned(PANGO_ATTR_INDEX_TO_TEXT_END));
  }
}

TEST_F(PangoLayoutTest, MarkupSetsTextAndAttributesOrNothing) {
  // A length of -1 means that the markup ends at its zero byte. Without an accelerator marker the
  // underscore is ordinary text and stays.
  EXPECT_TRUE(Layout.SetMarkup("<b>bold</b> and _plain", -1));
  EXPECT_EQ(Layout.GetText(), "bold and _plain");
  ASSERT_TRUE(Layout.GetAttributes());
  EXPECT_TRUE(Layout.GetAttributes()->GetIterator().Get(PANGO_ATTR_WEIGHT));
  // The unclosed tag and the null pointer both return false, and the text of the last successful
  // call must remain.
  EXPECT_FALSE(Layout.SetMarkup("<b>unclosed", -1));
  EXPECT_FALSE(Layout.SetMarkup(nullptr, -1));
  EXPECT_EQ(Layout.GetText(), "bold and _plain");
  char32_t Accel = 0;
  // The length 5 covers "_File". The marker is taken out of the text and the character behind it
  // is reported as the accelerator.
  EXPECT_TRUE(Layout.SetMarkupWithAccel("_File", 5, U'_', Accel));
  EXPECT_EQ(Accel, U'F');
  EXPECT_EQ(Layout.GetText(), "File");
}

TEST_F(PangoLayoutTest, ItemizeSplitsTextIntoRuns) {
  TPangoContext Context = Layout.GetContext();
  const std::string Latin = "hello";
  // A length of 0 gives no items, and start 5, the very end of the text, is still valid with it.
  EXPECT_TRUE(Context.Itemize(Latin, 0, 0, nullptr, nullptr).empty());
  EXPECT_TRUE(Context.Itemize(Latin, 5, 0, nullptr, nullptr).empty());
  // Start 1 and length 3 select "ell", which has one script and one font and so forms one item.
  // Its offset counts from the start of the string, not of the range.
  std::vector<TPangoItem> One = Context.Itemize(Latin, 1, 3, nullptr, nullptr);
  ASSERT_EQ(One.size(), 1u);
  EXPECT_EQ(One[0].GetOffset(), 1);
  EXPECT_EQ(One[0].GetLength(), 3);

  const std::string Mixed = "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // Latin, then Hebrew (right to left)
  TPangoAttrList Attrs;
  std::vector<TPangoItem> Runs =
      Context.ItemizeWithBaseDir(PANGO_DIRECTION_LTR, Mixed, 0, int(Mixed.size()), &Attrs, nullptr);
  // Two directions need at least two runs, though font choice may split them further. The last
  // must end at byte 12: four for "abc " and two for each of the four Hebrew letters.
  ASSERT_GE(Runs.size(), 2u);
  EXPECT_EQ(Runs.back().GetOffset() + Runs.back().GetLength(), int(Mixed.size()));

  TPangoItem Item = One[0].Copy();
  // The arguments are the byte and character counts of the part split off. Head takes the first
  // byte, and Item keeps the rest, going from offset 1 and length 3 to offset 2 and length 2.
  TPangoItem Head = Item.Split(1, 1);
  EXPECT_EQ(Head.GetLength(), 1);
  EXPECT_EQ(Item.GetOffset(), 2);
  EXPECT_EQ(Item.GetLength(), 2);
  EXPECT_EQ(One[0].GetLength(), 3);  // the copy was split, not the original
  // A split must fall strictly inside the item: at length 2, both 2 and 0 would leave one part
  // empty.
  EXPECT_THROW(Item.Split(2, 2), EOutOfRange);
  EXPECT_THROW(Item.Split(0, 0), EOutOfRange);

  // The range must lie within the text: 3 + 3 passes the end at 5, and a negative start is refused
  // as well.
  EXPECT_THROW(Context.Itemize(Latin, 3, 3, nullptr, nullptr), EOutOfRange);
  EXPECT_THROW(Context.Itemize(Latin, -1, 2, nullptr, nullptr), EOutOfRange);
  EXPECT_THROW(Context.Itemize(Mixed, 5, 2, nullptr, nullptr), EOutOfRange);  // inside a character
  // Malformed UTF-8 raises a different exception from a bad range, although 0 to 2 does fit the
  // string.
  EXPECT_THROW(Context.Itemize("a\xFF", 0, 2, nullptr, nullptr), EConvertError);
}

TEST_F(PangoLayoutTest, ContextSettings) {
  TPangoContext Context = Cr.CreateContext();
  Context.SetFontDescription(Font);
  EXPECT_EQ(Context.GetFontDescription().ToString(), "DejaVu Sans 10");
  Context.SetBaseDir(PANGO_DIRECTION_RTL);
  EXPECT_EQ(Context.GetBaseDir(), PANGO_DIRECTION_RTL);
  Context.SetBaseGravity(PANGO_GRAVITY_EAST);
  EXPECT_EQ(Context.GetBaseGravity(), PANGO_GRAVITY_EAST);
  // GetGravity gives the resolved gravity. An explicit base such as east needs no resolving, so
  // both getters agree.
  EXPECT_EQ(Context.GetGravity(), PANGO_GRAVITY_EAST);
  Context.SetGravityHint(PANGO_GRAVITY_HINT_STRONG);
  EXPECT_EQ(Context.GetGravityHint(), PANGO_GRAVITY_HINT_STRONG);
  Context.SetLanguage(pango_language_from_string("de-de"));
  EXPECT_STREQ(pango_language_to_string(Context.GetLanguage()), "de-de");
  PangoMatrix M = PANGO_MATRIX_INIT;
  // Only the horizontal scale differs from the identity matrix, which is enough to recognize the
  // matrix when it is read back. Null removes it again.
  M.xx = 2;
  Context.SetMatrix(&M);
  EXPECT_DOUBLE_EQ(Context.GetMatrix()->xx, 2);
  Context.SetMatrix(nullptr);
  EXPECT_EQ(Context.GetMatrix(), nullptr);
  TPangoLayout Own = Context.CreateLayout();
  EXPECT_TRUE(Own.GetContext() == Context);
}

// GObject calls this when a watched object is disposed of. The object pointer must not be used by
// then, so only the counter passed as data is touched.
void CountFinalized(gpointer Data, GObject*) {
  ++*static_cast<int*>(Data);
}

// Layouts made, copied and dropped in a loop are all finalized, and their context with them.
TEST(PangoLayoutReferences, NoLeakOverManyLayouts) {
  TImageSurface Image(CAIRO_FORMAT_ARGB32, 1, 1);
  TPangoCairoContext Cr(Image);
  TPangoFontDescription Font = TPangoFontDescription::CreateFromString("DejaVu Sans 10");
  int Finalized = 0;
  constexpr int Count = 100000;
  for (int I = 0; I < Count; ++I) {
    TPangoLayout Layout = Cr.CreateLayout();
    // A weak reference does not keep the layout alive. It fires only when the references taken by
    // the wrappers in this round have been given up.
    g_object_weak_ref(G_OBJECT(Layout.Handle()), &CountFinalized, &Finalized);
    TPangoLayout Copy = Layout;
    Copy.SetFontDescription(&Font);
    TPangoContext Context = Copy.GetContext();
    std::optional<TPangoFontDescription> Desc = Copy.GetFontDescription();
    // Every thousandth round, 100 of the 100000, also lays out text and takes a line, so the hold
    // a line has on its layout is tested for release too.
    if (I % 1000 == 0) {
      Copy.SetText("measured");
      std::optional<TPangoLayoutLine> Line = Copy.GetLine(0);
      ASSERT_TRUE(Line);
    }
  }
  // The count is taken while Cr still exists, so no layout may wait for the cairo context to go.
  // One reference kept too long in a round would make the number smaller.
  EXPECT_EQ(Finalized, Count);
}

}  // namespace
