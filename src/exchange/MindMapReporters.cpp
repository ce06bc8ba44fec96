/*
 * Lays the topics of a mind map out as a text outline on pages and writes them to a PDF, and
 * converts the report's options and page formats to and from text. Execute runs the whole path: it
 * checks the selection, picks the page size, then calls Render and WritePdf, in that order. Render
 * records pages in layout units, and PaintPage replays them scaled to points. During the run Body
 * walks the topics, DrawText moves the shared cursor FY down and breaks pages, and Connectors adds
 * the hierarchy lines once a topic's height is known. One text layout is shared by all measuring
 * and drawing, so a paragraph must be drawn before the next one is measured.
 */
#include "exchange/MindMapReporters.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "foundation/CairoContext.h"
#include "foundation/CairoImageLists.h"
#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"
#include "foundation/FontStyles.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/PangoCairo.h"
#include "foundation/PangoFonts.h"
#include "foundation/PropInfo.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/pictures/MapPictures.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/SysUtils.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

// Rows are found by the number of the TPageFormat value, so the table must keep the enumeration's
// order. Sizes are upright, width before height.
struct TPageFormatRow {
  // Saved in the settings. The first two characters are the prefix that PageFormatFromName can do
  // without.
  std::string_view Ident;
  std::string_view Name;
  double Width, Height;  // inches
};
// A1 and A2 at their own sizes: 594 x 841 mm and 420 x 594 mm.
constexpr TPageFormatRow PageFormats[PageFormatCount] = {
    {"pfA1", "A1", 23.39, 33.11},        {"pfA2", "A2", 16.54, 23.39},        {"pfA3", "A3", 11.7, 16.5},
    {"pfA4", "A4", 8.27, 11.7},          {"pfA5", "A5", 5.83, 8.27},          {"pfB4", "B4", 9.84, 13.9},
    {"pfB5", "B5", 6.93, 9.84},          {"pfLetter", "US Letter", 8.5, 11},  {"pfLegal", "US Legal", 8.5, 14},
    {"pfTabloid", "US Tabloid", 11, 17}, {"pfJISB4", "JIS-B4", 10.12, 14.33}, {"pfJISB5", "JIS-B5", 7.17, 10.12}};

const TPageFormatRow& Row(TPageFormat Format) {
  // A value beyond the table gives the last row instead of reading outside the array.
  return PageFormats[std::min<size_t>(static_cast<size_t>(Format), PageFormatCount - 1)];
}

// The width of one hierarchy level in layout units, and also how far dates, notes and labels stand
// in from their topic.
constexpr double Indent = 25;
// The length of the tick from a connector towards its topic. At level 1 the line stands at 12.5,
// the tick ends at 18.75 and the text starts at 25.
constexpr double ConnectorStub = 6.25;

void SetRGB(TCairoContext& Cr, int R, int G, int B) {
  Cr.SetSourceRGB(R / 255.0, G / 255.0, B / 255.0);
}

void CheckMark(TCairoContext& Cr, double X, double Y, double S) {
  // The points of the mark lie on a grid of 24 while the pen width is set on a grid of 16. For S =
  // 16 the stroke is 1.8 wide and starts at (2.33, 7.67).
  const double U = S / 24;
  Cr.NewPath();
  Cr.MoveTo(X + 3.5 * U, Y + 11.5 * U);
  Cr.LineTo(X + 9.5 * U, Y + 17.5 * U);
  Cr.LineTo(X + 20.5 * U, Y + 5.5 * U);
  Cr.SetLineWidth(1.8 * S / 16);
  SetRGB(Cr, 66, 66, 66);
  Cr.Stroke();
}

void RoundSquare(TCairoContext& Cr, double X, double Y, double S, double U) {
  Cr.NewPath();
  AddRoundRectPath(Cr, {X, Y, S, S}, 2 * U);
  Cr.SetLineWidth(1.5 * U);
  SetRGB(Cr, 158, 158, 158);
  Cr.Stroke();
}

}  // namespace

const std::vector<std::string_view>& OutlineOptionNames() {
  // The position of a name is the bit number of its option, so the order must follow
  // TOutlineOption. These names are also the saved text, so a changed name no longer matches
  // options saved before.
  static const std::vector<std::string_view> Names = {
      "ooShowHierarchy",    "ooShowCheckbox", "ooShowNumbering",  "ooShowNote",        "ooShowDate",  "ooShowLabels",
      "ooFilterShowHidden", "ooFilterNote",   "ooFilterCheckbox", "ooFilterUnchecked", "ooFilterDate"};
  return Names;
}

std::string OutlineOptionsToText(TOutlineOptions Options) {
  return SetToText(static_cast<uint32_t>(Options.Bits()), OutlineOptionNames());
}

TOutlineOptions OutlineOptionsFromText(std::string_view Text) {
  return TOutlineOptions::FromBits(TextToSet(OutlineOptionNames(), Text));
}

TOutlineOptions ApplyOutlinePreset(TOutlineOptions Options, TOutlinePreset Preset) {
  using enum TOutlineOption;
  struct TRow {
    TOutlineOptions Clears, Sets;
  };
  // One row per preset, starting with preset 1. Options in neither set keep their state, such as
  // ooShowLabels, or ooFilterUnchecked in the third row.
  static const TRow Rows[] = {
      {{ooFilterNote, ooFilterCheckbox, ooFilterUnchecked, ooFilterDate}, {ooShowHierarchy}},
      {{ooShowHierarchy, ooShowCheckbox, ooFilterCheckbox, ooFilterUnchecked, ooFilterDate},
       {ooShowNumbering, ooShowNote, ooFilterNote}},
      {{ooShowHierarchy, ooShowNote, ooFilterNote, ooFilterDate}, {ooShowCheckbox, ooFilterCheckbox}},
      {{ooShowHierarchy, ooFilterNote, ooFilterCheckbox, ooFilterUnchecked}, {ooShowDate, ooFilterDate}}};
  // Preset 0 wraps round to the largest size_t, so the range test below returns the options
  // unchanged for it as well as for a number past the rows.
  const size_t Index = static_cast<size_t>(Preset) - 1;
  if (Index >= std::size(Rows)) return Options;
  // With the second row, {ooShowHierarchy, ooShowDate} becomes {ooShowDate, ooShowNumbering,
  // ooShowNote, ooFilterNote}.
  return (Options - Rows[Index].Clears) | Rows[Index].Sets;
}

TOutlineOptions WithFilterRule(TOutlineOptions Options) {
  // The unchecked filter only narrows the checkbox filter, so it cannot stay on alone.
  if (!Options.Contains(TOutlineOption::ooFilterCheckbox)) Options.Exclude(TOutlineOption::ooFilterUnchecked);
  return Options;
}

std::string PageFormatName(TPageFormat Format) {
  return std::string(Row(Format).Name);
}

std::string_view PageFormatIdent(TPageFormat Format) {
  return Row(Format).Ident;
}

bool PageFormatFromName(std::string_view Name, TPageFormat& Format) {
  // Takes the identifier with or without its prefix, or the caption: "pfLetter", "Letter" and "US
  // Letter" give the same format. Format is left alone when nothing matches.
  for (int I = 0; I < PageFormatCount; ++I)
    if (SameTextAscii(Name, PageFormats[I].Ident) || SameTextAscii(Name, PageFormats[I].Ident.substr(2)) ||
        SameTextAscii(Name, PageFormats[I].Name)) {
      Format = static_cast<TPageFormat>(I);
      return true;
    }
  return false;
}

TFloatPoint PageFormatPoints(TPageFormat Format) {
  const TPageFormatRow& R = Row(Format);
  // Rounded to whole points: A4 gives 595.44 by 842.4, hence 595 by 842.
  return {std::round(R.Width * 72), std::round(R.Height * 72)};
}

void LoadOutlineOptions(TPdfOutlineOptions& Options, const TDictionary& Values) {
  // A value that is missing, or a page format that is unknown, leaves the present setting, so the
  // caller's defaults hold.
  if (Values.Contains(ReportOutlineOptionsValue))
    Options.Options = OutlineOptionsFromText(Values.GetValue(ReportOutlineOptionsValue));
  TPageFormat Format;
  if (Values.Contains(ReportPageFormatValue) && PageFormatFromName(Values.GetValue(ReportPageFormatValue), Format))
    Options.PageFormat = Format;
}

void SaveOutlineOptions(const TPdfOutlineOptions& Options, TDictionary& Values) {
  Values.SetValue(ReportOutlineOptionsValue, OutlineOptionsToText(Options.Options));
  // Stores the identifier rather than the caption; PageFormatFromName reads it back.
  Values.SetValue(ReportPageFormatValue, PageFormatIdent(Options.PageFormat));
}

void CheckOutlineSelection(const TMindMap& Map, const TPdfOutlineOptions& Options) {
  if (!Options.SelectedOnly) return;
  // Uses the same kind of selection as the layout run, so the check and the report agree on what
  // counts as a selected branch.
  TMindMapPaintSelection Branches(Map);
  Branches.SelectSelectedBranches();
  if (Branches.GetTopNodeCount() == 0) throw ZADIzuzaVevudurov("Cannot print selection only: No topic(s) selected");
}

// ---- The layout run

class TMindMapReporter::TImpl {
 public:
  TImpl(const TMindMap& Map, const TPdfOutlineOptions& Options) : FMap(Map), FOptions(Options.Options) {
    // The topics are chosen when the object is made, not when it renders. The map is held by
    // reference and must outlive it.
    FSelection = std::make_unique<TMindMapPaintSelection>(Map);
    FSelection->Select(Options.SelectedOnly ? TMindMapPaintSelection::TScope::psSelectedBranches
                                            : TMindMapPaintSelection::TScope::psAll);
    // The outline style gives one font for everything; notes, dates and labels use it without its
    // bold or italic. A size of 12 becomes 12 * 160 / 96 = 20.
    const TMindNodeStyleData& Outline = StyleManager().GetOutlineData();
    // Font sizes are points at 96 dpi; a layout unit is 1/160 inch.
    const double Size = Outline.GetFontSize() * (160.0 / 96.0);
    FTopicFont = MakeFont(Outline.GetFontName(), Size, Outline.GetFontStyles());
    FNoteFont = MakeFont(Outline.GetFontName(), Size, {});
  }

  void Render(std::vector<TCairoSurface>& Pages, bool& Unknown, const TFloatPoint& PageSize,
              const TFloatRect& Content) {
    // The page and its content area arrive in points. At 160 units per inch a width of 595 points
    // becomes about 1322 units.
    const double S = ReportUnitsPerInch / 72;
    FPageSize = {PageSize.X * S, PageSize.Y * S};
    FContent = {Content.Left * S, Content.Top * S, Content.Width * S, Content.Height * S};
    // Written as a negated comparison so that a NaN size is refused too, along with an area made
    // negative by the margins.
    if (!(FContent.Width > 1) || !(FContent.Height > 1))
      throw EInvalidOperation("The page leaves no room for the report");
    // Both point to the caller's objects and are meant for the length of this call only.
    FPages = &Pages;
    FUnknown = &Unknown;
    // Text is measured as it is drawn: without hinting, so that the replay at any scale matches.
    FMeasureSurface = TCairoSurface::CreateRecording(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    // Measuring has a context of its own, because the page contexts come and go while the layout
    // stays.
    FMeasure.emplace(*FMeasureSurface);
    Unhinted(*FMeasure);
    FLayout.emplace(FMeasure->CreateLayout());
    // Breaks between words, and inside a word only when the word alone is wider than the line.
    FLayout->SetWrap(PANGO_WRAP_WORD_CHAR);
    // The sample has a tall letter and descenders. The height of this one line later sets the size
    // and position of the checkboxes.
    FLineHeight = std::round(Measure("Wyg", FTopicFont, -1).Y);
    // Body needs an open page and a set cursor. A report whose topics are all filtered out
    // therefore still has one page.
    NewPage();
    Body();
    // Drops the context of the last page; the recorded surface stays in the caller's list.
    FPage.reset();
  }

 private:
  static TPangoFontDescription MakeFont(const std::string& Name, double Size, TFontStyles Styles) {
    TPangoFontDescription Font;
    Font.SetFamily(Name.empty() ? std::string("Sans") : Name);
    Font.SetSize(static_cast<int>(std::lround(Size * PANGO_SCALE)));
    // Bold is set as weight 600, which Pango calls semi-bold, rather than as the full 700.
    if (Styles.Contains(TFontStyle::fsBold)) Font.SetWeight(600);
    if (Styles.Contains(TFontStyle::fsItalic)) Font.SetStyle(PANGO_STYLE_ITALIC);
    return Font;
  }

  static void Unhinted(TCairoContext& Cr) {
    cairo_font_options_t* Options = cairo_font_options_create();
    // Without rounded metrics the glyph advances scale evenly. Measuring and page contexts must
    // both be set this way, or lines measured in one would come out wider or narrower in the
    // other.
    cairo_font_options_set_hint_metrics(Options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(Options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(Cr.Handle(), Options);
    cairo_font_options_destroy(Options);
  }

  // Lays Text out in Font with the wrap width Width (none when negative); its size.
  TFloatPoint Measure(std::string_view Text, const TPangoFontDescription& Font, double Width) {
    // Replaces the contents of the shared layout. ShowLines and DrawByLines draw whatever was
    // measured last.
    FLayout->SetFontDescription(&Font);
    FLayout->SetText(Text);
    FLayout->SetWidth(Width < 0 ? -1 : static_cast<int>(std::lround(std::max(1.0, Width) * PANGO_SCALE)));
    // Only ever raised here, so one missing glyph anywhere marks the whole report.
    if (FLayout->GetUnknownGlyphsCount() > 0) *FUnknown = true;
    PangoRectangle Ink, Logical;
    FLayout->GetPixelExtents(&Ink, &Logical);
    // Takes the larger of the ink and logical boxes, so glyphs that reach beyond their advance are
    // counted.
    return {double(std::max(Ink.width, Logical.width)), double(std::max(Ink.height, Logical.height))};
  }

  void NewPage() {
    const cairo_rectangle_t Extents{0, 0, FPageSize.X, FPageSize.Y};
    FPages->push_back(TCairoSurface::CreateRecording(CAIRO_CONTENT_COLOR_ALPHA, &Extents));
    // Replaces the context of the previous page, so anything still to be drawn there has to be
    // done before this.
    FPage.emplace(FPages->back());
    Unhinted(*FPage);
    FY = FContent.Top;
  }

  double Bottom() const { return FContent.Top + FContent.Height; }

  void PageBreak() {
    // Finishes the lines beside a note or label text on the page being left. It must come before
    // the flag and NewPage, since Connectors reads FPageBroken, FY and the current page.
    if (FNoteNode) Connectors(*FNoteNode, FNoteTopicRect);
    FPageBroken = true;
    NewPage();
  }

  // Draws the laid-out layout's lines from First to Last (exclusive) with the first one's top at Y.
  void ShowLines(double X, double Y, int First, int Last) {
    // Pango hands the iterator to the caller, who has to free it after the loop.
    PangoLayoutIter* Iter = pango_layout_get_iter(FLayout->Handle());
    int Index = 0;
    double Top = 0;
    do {
      if (Index >= Last) break;
      PangoRectangle Logical;
      pango_layout_iter_get_line_extents(Iter, nullptr, &Logical);
      const double LineTop = Logical.y / double(PANGO_SCALE);
      if (Index == First) Top = LineTop;
      if (Index >= First) {
        const double Baseline = pango_layout_iter_get_baseline(Iter) / double(PANGO_SCALE);
        FPage->MoveTo(X + Logical.x / double(PANGO_SCALE), Y + Baseline - Top);
        pango_cairo_show_layout_line(FPage->Handle(), pango_layout_iter_get_line_readonly(Iter));
      }
      ++Index;
    } while (pango_layout_iter_next_line(Iter));
    pango_layout_iter_free(Iter);
  }

  // Each line of Text is a paragraph: wrapped to the content's width less X, moved to the next
  // page when it does not fit, and split line by line when it is taller than a page. The rectangle
  // of the last paragraph.
  TFloatRect DrawText(std::string_view Text, const TPangoFontDescription& Font, double X) {
    // With one kind of line break left, a single search finds the paragraphs. An empty text still
    // makes one empty paragraph, which takes up a line.
    const std::string Lines = ReplaceLineBreaks(Text, "\n");
    TFloatRect R{FContent.Left + X, FY, 0, 0};
    size_t Start = 0;
    for (;;) {
      const size_t End = Lines.find('\n', Start);
      const std::string_view Paragraph =
          std::string_view(Lines).substr(Start, End == std::string::npos ? std::string::npos : End - Start);
      const TFloatPoint Size = Measure(Paragraph, Font, FContent.Width - X);
      // Moves on only when the paragraph fits on an empty page. A taller one starts right here and
      // is split, as a new page would not hold it either.
      if (FY + Size.Y > Bottom() && Size.Y <= FContent.Height) PageBreak();
      // Taken after the possible break, which puts FY back to the top of the content area.
      R = {FContent.Left + X, FY, Size.X, Size.Y};
      SetRGB(*FPage, 0, 0, 0);
      // The layout was made for the measuring context and has to be matched to this page's context
      // before its lines are drawn.
      FPage->UpdateLayout(*FLayout);
      if (FY + Size.Y <= Bottom()) {
        ShowLines(R.Left, FY, 0, FLayout->GetLineCount());
        FY += Size.Y;
      } else {
        DrawByLines(R.Left);
        R = {FContent.Left + X, R.Top, Size.X, FY - R.Top};
      }
      if (End == std::string::npos) break;
      Start = End + 1;
    }
    return R;
  }

  // A paragraph taller than a page: as many lines as fit on each page.
  void DrawByLines(double X) {
    const int Count = FLayout->GetLineCount();
    // The line heights are gathered beforehand, because the loop below must know whether a line
    // fits before drawing it.
    std::vector<double> Heights;
    PangoLayoutIter* Iter = pango_layout_get_iter(FLayout->Handle());
    do {
      PangoRectangle Logical;
      pango_layout_iter_get_line_extents(Iter, nullptr, &Logical);
      Heights.push_back(Logical.height / double(PANGO_SCALE));
    } while (pango_layout_iter_next_line(Iter));
    pango_layout_iter_free(Iter);
    int First = 0;
    while (First < Count) {
      int Last = First;
      double H = 0;
      // The last condition accepts a line at the top of a page even if it is taller than the page.
      // Without it such a line would cause page breaks without end.
      while (Last < Count && (FY + H + Heights[Last] <= Bottom() || (Last == First && FY == FContent.Top))) {
        H += Heights[Last];
        ++Last;
      }
      // Not even one line fits in the rest of the page. With the bottom at 1000, FY at 990 and
      // lines of 20, the page is broken and the same line tried again; the new context needs the
      // layout and the colour set anew.
      if (Last == First) {
        PageBreak();
        FPage->UpdateLayout(*FLayout);
        SetRGB(*FPage, 0, 0, 0);
        continue;
      }
      ShowLines(X, FY, First, Last);
      FY += H;
      First = Last;
    }
  }

  bool Excluded(const TMindMapNode& Node) const {
    using enum TOutlineOption;
    // A topic must pass every filter that is on. Body asks for each topic by itself, so the
    // children of an excluded topic can still appear.
    if (FOptions.Contains(ooFilterNote) && !Node.HasNote()) return true;
    if (!FOptions.Contains(ooFilterShowHidden) && !Node.IsVisible()) return true;
    if (FOptions.Contains(ooFilterCheckbox) &&
        (!Node.HasCheckbox() || (FOptions.Contains(ooFilterUnchecked) && Node.IsChecked())))
      return true;
    return FOptions.Contains(ooFilterDate) && !Node.HasDate();
  }

  std::string Numbering(const TMindMapNode& Node) const {
    const bool SeveralThemes = FMap.GetCentralThemeCount() > 1;
    // A single central theme gets no number and is left out of its topics' numbers: its first
    // child is "1" and that one's second child "1.2". With several themes, the first child of the
    // second theme is "2.1".
    if (!SeveralThemes && !Node.GetParent()) return {};
    std::string Number;
    // Climbs towards the theme and puts each ancestor's number in front of what is there so far.
    for (const TMindMapNode* N = &Node; N; N = N->GetParent()) {
      if (!N->GetParent() && !SeveralThemes) break;
      int Index = 0;
      if (N->GetParent()) {
        Index = N->GetIndex();
      } else {
        const auto& Themes = FMap.CentralThemes();
        Index = static_cast<int>(std::find(Themes.begin(), Themes.end(), N) - Themes.begin());
      }
      Number = N == &Node ? IntToStr(Index + 1) : IntToStr(Index + 1) + "." + Number;
    }
    return Number;
  }

  bool ShowsConnectors() const {
    using enum TOutlineOption;
    // Each of the four filters can drop a topic's parent or siblings, and the lines would then
    // lead to topics that are not listed.
    return FOptions.Contains(ooShowHierarchy) &&
           !FOptions.Overlaps({ooFilterNote, ooFilterCheckbox, ooFilterUnchecked, ooFilterDate});
  }

  void Connectors(const TMindMapNode& Node, const TFloatRect& T) {
    if (!ShowsConnectors()) return;
    TCairoContext& Cr = *FPage;
    Cr.NewPath();
    const int L = Node.GetLevel();
    const double Left = FContent.Left;
    auto VLine = [&](double X, double Y1, double Y2) {
      Cr.MoveTo(Left + X, Y1);
      Cr.LineTo(Left + X, Y2);
    };
    // N is the column of the parent's own line. For a topic at level 3 the parent's line is at 1.5
    // * 25 = 37.5 and the grandparent's at 12.5. An ancestor that is a last child has no line
    // here, because nothing follows it.
    int N = L - 2;
    for (const TMindMapNode* A = Node.GetParent(); A && N >= 0; A = A->GetParent(), --N)
      if (A->GetParent() && !A->IsLastChild()) VLine((N + 0.5) * Indent, T.Top, FY);
    // Carries the line to the children past the note; it begins just under the topic, or at the
    // top of the page when the note was continued there.
    if (Node.HasNote() && Node.GetChildCount() > 0)
      VLine((L + 0.5) * Indent, FPageBroken ? FContent.Top : T.Top + T.Height + 5, FY);
    if (Node.GetParent()) {
      const double X = Left + (L - 0.5) * Indent, Middle = T.Top + T.Height / 2;
      // The line of a last child ends in an elbow at its middle. After a page break the elbow is
      // already on the earlier page, so nothing is left to draw.
      if (Node.IsLastChild()) {
        if (!FPageBroken) {
          Cr.MoveTo(X, T.Top);
          Cr.LineTo(X, Middle);
          Cr.LineTo(X + ConnectorStub, Middle);
        }
      } else {
        Cr.MoveTo(X, T.Top);
        // Further siblings follow, so the line goes down to FY, where the next topic takes it up.
        Cr.LineTo(X, FY);
        if (!FPageBroken) {
          Cr.MoveTo(X, Middle);
          Cr.LineTo(X + ConnectorStub, Middle);
        }
      }
    }
    Cr.SetLineWidth(1.0);
    SetRGB(Cr, 158, 158, 158);
    Cr.Stroke();
  }

  void Checkbox(const TMindMapNode& Node, double X, double Y, double S) {
    TCairoContext& Cr = *FPage;
    const double U = S / 16;
    if (Node.GetCheckboxMode() == cbmCheckbox) {
      RoundSquare(Cr, X, Y, S, U);
      if (Node.IsChecked()) CheckMark(Cr, X, Y, S);
      return;
    }
    // Keeps the pie below within one full turn whatever progress the topic holds.
    const int P = std::clamp(Node.GetProgress(), 0, 100);
    const double R = S / 2, CX = X + R, CY = Y + R;
    if (Node.GetCheckboxMode() == cbmRollUpProgress) RoundSquare(Cr, X, Y, S, U);
    // A roll-up topic from 10 to 99 percent shows just its square and the pie. Below 10, where the
    // pie is thin, and at 100 the circle is added.
    if (P == 100 || P < 10 || Node.GetCheckboxMode() == cbmProgress) {
      Cr.NewPath();
      Cr.Arc(CX, CY, R, 0, 2 * std::numbers::pi);
      Cr.SetLineWidth(1.5 * U);
      SetRGB(Cr, 158, 158, 158);
      Cr.Stroke();
    }
    if (P == 100) {
      CheckMark(Cr, X, Y, S);
    } else if (P > 0) {
      Cr.NewPath();
      Cr.MoveTo(CX, CY);
      Cr.LineTo(CX, CY - 0.75 * R);
      // Starts at twelve o'clock and runs clockwise, as y grows downwards: 25 percent ends at
      // angle 0, three o'clock.
      Cr.Arc(CX, CY, 0.75 * R, -std::numbers::pi / 2, P / 100.0 * 2 * std::numbers::pi - std::numbers::pi / 2);
      Cr.ClosePath();
      SetRGB(Cr, 97, 97, 97);
      Cr.Fill();
    }
  }

  void CalendarIcon(double X, double Y, double A) {
    // Rendered once and kept for all dates. If the resource cannot be read, a transparent 1 by 1
    // image takes its place, so the report goes on without the icon.
    if (!FCalendar) {
      std::string Svg;
      FCalendar.emplace(ReadProgramResource("icons/ic8_48_calendar.svg", Svg)
                            ? RenderSvgToSurface(Svg, 96, 96)
                            : TImageSurface(CAIRO_FORMAT_ARGB32, 1, 1));
    }
    TCairoSaveGuard Guard(*FPage);
    const double Scale = A / std::max(1, FCalendar->GetWidth());
    FPage->Translate(X, Y);
    FPage->Scale(Scale, Scale);
    FPage->SetSourceSurface(*FCalendar, 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the surface has become
    // the source.
    cairo_pattern_set_filter(cairo_get_source(FPage->Handle()), CAIRO_FILTER_BEST);
    FPage->Paint();
  }

  void Body() {
    using enum TOutlineOption;
    std::vector<TMindMapNode*> Topics;
    // Joins the branches into one flat list, in which each topic is then judged and placed on its
    // own.
    for (TMindMapNode* Top : FSelection->TopNodes()) Top->AddSubtreeToList(Topics);
    for (TMindMapNode* Node : Topics) {
      if (Excluded(*Node)) continue;
      double X = FOptions.Contains(ooShowHierarchy) ? Indent * Node->GetLevel() : 0;
      // With a line height of 30 the box is 21 wide, the text moves right by 29 and the box sits
      // 4.5 below the top of the line.
      const double Box = FLineHeight * 0.7;
      const bool Check = FOptions.Contains(ooShowCheckbox) && Node->HasCheckbox();
      if (Check) X += Box + 8;
      // Topic text is kept to one paragraph, so the rectangle DrawText returns, that of its last
      // paragraph, covers the whole topic.
      std::string Text = ReplaceLineBreaks(Node->GetPlainText(), " ");
      if (Trim(Text).empty()) Text = Translate("outline_cell_empty_topic", "«Empty topic»");
      if (FOptions.Contains(ooShowNumbering))
        if (const std::string Number = Numbering(*Node); !Number.empty()) Text = Number + "  " + Text;
      TFloatRect T = DrawText(Text, FTopicFont, X);
      // Drawn after the text, because only then is it known on which page and at what height the
      // topic landed.
      if (Check) Checkbox(*Node, T.Left - Box - 8, T.Top + (FLineHeight - Box) / 2, Box);
      if (FOptions.Contains(ooShowDate) && Node->HasDate()) {
        const TFloatRect D = DrawText(Node->GetDateText(), FNoteFont, X + Indent);
        const double A = std::min(D.Height, Indent);
        CalendarIcon(FContent.Left + X, D.Top + (D.Height - A) / 2, A);
        // The date counts as part of the topic, so the tick is centred on both and the line past a
        // note begins below the date.
        T.Height += D.Height;
      }
      // Cleared here so that only breaks within the note or labels tell Connectors that the topic
      // itself is on an earlier page.
      FPageBroken = false;
      auto Attached = [&](const std::string& Attachment) {
        // Set before the text is drawn, since PageBreak uses both to draw the topic's lines on
        // each page it leaves.
        FNoteNode = Node;
        FNoteTopicRect = T;
        FY += 5;
        DrawText(Attachment, FNoteFont, X + Indent);
      };
      if (FOptions.Contains(ooShowNote) && Node->HasNote()) Attached(Trim(Node->GetNotePlainText()));
      if (FOptions.Contains(ooShowLabels)) {
        std::vector<std::string> Labels;
        Node->GetLabelTexts(Labels);
        std::string Joined;
        // Each label becomes a line of its own, because DrawText starts a paragraph at every line
        // break.
        for (const std::string& L : Labels) Joined += (Joined.empty() ? "" : "\r\n") + L;
        if (!Labels.empty()) Attached(Trim(Joined));
      }
      // Otherwise a page break in the next topic would draw this topic's lines again.
      FNoteNode = nullptr;
      // The gap is added before the connectors are drawn, so their lines reach the next topic.
      // After a break the rectangle shrinks to the top of the page, and the lines start from
      // there.
      if (!FPageBroken)
        FY += 8;
      else
        T = {T.Left, FContent.Top, T.Width, 0};
      Connectors(*Node, T);
    }
  }

  const TMindMap& FMap;
  TOutlineOptions FOptions;
  std::unique_ptr<TMindMapPaintSelection> FSelection;
  TPangoFontDescription FTopicFont, FNoteFont;
  TFloatPoint FPageSize;
  TFloatRect FContent;
  // Borrowed from the caller of Render, not owned.
  std::vector<TCairoSurface>* FPages = nullptr;
  bool* FUnknown = nullptr;
  std::optional<TCairoSurface> FMeasureSurface;
  std::optional<TPangoCairoContext> FMeasure, FPage;
  std::optional<TPangoLayout> FLayout;
  std::optional<TImageSurface> FCalendar;
  double FLineHeight = 0;
  // The top of the next paragraph on the current page, in layout units.
  double FY = 0;
  // Set only while a note or labels are being drawn; null tells PageBreak that there are no lines
  // to finish.
  const TMindMapNode* FNoteNode = nullptr;
  TFloatRect FNoteTopicRect;
  bool FPageBroken = false;
};

TMindMapReporter::TMindMapReporter(const TMindMap& Map, const TPdfOutlineOptions& Options)
    : FImpl(std::make_unique<TImpl>(Map, Options)) {}

TMindMapReporter::~TMindMapReporter() = default;

TFloatRect TMindMapReporter::ContentWithMargin(const TFloatPoint& PageSize) {
  // In points. A page smaller than its two margins gives a negative size here, which Render
  // refuses.
  return {ReportMarginPoints, ReportMarginPoints, PageSize.X - 2 * ReportMarginPoints,
          PageSize.Y - 2 * ReportMarginPoints};
}

void TMindMapReporter::Render(const TFloatPoint& PageSize, const TFloatRect& Content) {
  // Starts afresh, so one reporter can render again with another page size.
  FPages.clear();
  FUnknownGlyphs = false;
  FImpl->Render(FPages, FUnknownGlyphs, PageSize, Content);
}

void TMindMapReporter::PaintPage(TCairoContext& Context, int Index) const {
  if (Index < 0 || Index >= PageCount()) throw EOutOfRange(Format("No page %d in the report", Index));
  TCairoSaveGuard Guard(Context);
  // Undoes the scaling from Render, so the page comes out in points.
  Context.Scale(72 / ReportUnitsPerInch, 72 / ReportUnitsPerInch);
  Context.SetSourceSurface(FPages[static_cast<size_t>(Index)], 0, 0);
  Context.Paint();
}

void TMindMapReporter::WritePdf(const std::string& FileName, const TFloatPoint& PageSize) const {
  // PageSize should be the one given to Render: pages are replayed at their recorded size and not
  // fitted to the paper.
  WritePdfPages(FileName, PageSize, PageCount(),
                [this](TCairoContext& Context, int Index) { PaintPage(Context, Index); });
}

void TMindMapReporter::WritePdfPages(const std::string& FileName, const TFloatPoint& PageSize, int Count,
                                     const TPagePainter& Paint) {
  TPDFSurface Pdf(FileName, PageSize.X, PageSize.Y);
  try {
    // Lives inside the try block, so the context is gone before the surface is abandoned or
    // finished.
    TCairoContext Cr(Pdf);
    for (int I = 0; I < Count; ++I) {
      Paint(Cr, I);
      Cr.ShowPage();
    }
    // Cairo keeps the first error of a context and ignores later drawing, so one test after the
    // loop covers all pages.
    if (Cr.Status() != CAIRO_STATUS_SUCCESS)
      throw Exception(
          Format("The report \"%s\" could not be written: %s", FileName, cairo_status_to_string(Cr.Status())));
  } catch (...) {
    // A document that lacks pages never replaces the file.
    Pdf.Abandon();
    throw;
  }
  Pdf.Finish();
  // Finishing writes out what is still held back, so an error such as a full disk may show only
  // now.
  if (Pdf.Status() != CAIRO_STATUS_SUCCESS)
    throw Exception(
        Format("The report \"%s\" could not be written: %s", FileName, cairo_status_to_string(Pdf.Status())));
}

void TMindMapReporter::Execute(const TMindMap& Map, const TPdfOutlineOptions& Options, const TFloatPoint* PaperPoints) {
  if (Options.Output != TReportOutput::roPdfFile)
    throw EInvalidOperation("Only PDF reports are written here; printing goes through the print job");
  // Raises before any layout is made or the file is touched.
  CheckOutlineSelection(Map, Options);
  // The printer's paper is used only when asked for and when both sides are above zero; otherwise
  // the chosen page format applies.
  const TFloatPoint Page = Options.UsePrinterPaper && PaperPoints && PaperPoints->X > 0.0001 && PaperPoints->Y > 0.0001
                               ? *PaperPoints
                               : PageFormatPoints(Options.PageFormat);
  TMindMapReporter Reporter(Map, Options);
  Reporter.Render(Page, ContentWithMargin(Page));
  Reporter.WritePdf(Options.FileName, Page);
  // Comes after the writing, so the notice concerns a PDF that is already complete.
  if (Reporter.UnknownGlyphs()) NotifyUnsupportedGlyphs(Options.FileName);
}

}  // namespace iw
