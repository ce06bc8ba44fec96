// Outline reports read back from outside: the PDF's page size (pdfinfo) and its text in reading
// order (pdftotext), the filters and numbering, paragraphs longer than a page, and the stored
// options and presets of the dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "ExchangeTestKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "exchange/MindMapReporters.h"
#include "foundation/CairoContext.h"
#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Files.h"
#include "render/MapPaintSelections.h"

namespace iw {
namespace {

// The "-" argument makes pdftotext write to standard output, so the text comes back in R.Out and
// no file is left in the test directory. A failing run is recorded as a test failure with the
// tool's error text, but whatever was printed is still returned, so the comparisons of the caller
// go on.
std::string PdfText(const std::string& File) {
  const iwtest::TRunResult R = iwtest::RunProgram({"/usr/bin/pdftotext", File, "-"});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  return R.Out;
}

// A value whose line is missing in the output of pdfinfo keeps its zero, so the caller's
// comparison of pages or size fails instead of the parsing raising an error.
struct TPdfInfo {
  int Pages = 0;
  double Width = 0, Height = 0;
};
TPdfInfo PdfInfo(const std::string& File) {
  const iwtest::TRunResult R = iwtest::RunProgram({"/usr/bin/pdfinfo", File});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  TPdfInfo Info;
  std::smatch M;
  // M refers into R.Out, so R has to live as long as the matches are read.
  if (std::regex_search(R.Out, M, std::regex(R"(Pages:\s+(\d+))"))) Info.Pages = std::stoi(M[1]);
  if (std::regex_search(R.Out, M, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
    Info.Width = std::stod(M[1]);
    Info.Height = std::stod(M[2]);
  }
  return Info;
}

// Each of Words found in Text after the one before it; the first missing one, else "".
std::string FirstOutOfOrder(const std::string& Text, const std::vector<std::string>& Words) {
  size_t At = 0;
  for (const std::string& W : Words) {
    const size_t Found = Text.find(W, At);
    if (Found == std::string::npos) return W;
    // The search goes on behind the word just found, so a repeated word needs an occurrence of its
    // own. For the text "Garden\nBeans" and the words Beans, Garden: Beans is found at 7, At
    // becomes 12, and Garden is returned because it stands only before that.
    At = Found + W.size();
  }
  return {};
}

// Each test gets a new fixture object and with it its own directory, so file names such as
// "map.xml" can be used again from test to test.
class OutlineReport : public testing::Test {
 protected:
  // The report program runs as a process of its own and gets the map only through a file, so the
  // map is saved in the native format and the path is handed over.
  std::string WriteMap(const TMindMap& Map, const std::string& Name = "map.xml") {
    const std::string File = Dir.File(Name);
    SaveUtf8File(File, Map.SaveToText(TMindMapFormatKind::mfkNative));
    return File;
  }

  iwtest::TTempDir Dir;
  iwtest::TScopedForeignFormats Formats;
};

// Goes through the command line program, so the parsing of its arguments is tested along with the
// report.
TEST_F(OutlineReport, PapersHaveTheirSizesAndTopicsComeInDocumentOrder) {
  TMindMap Map;
  iwtest::BuildOutline(Map, "Garden\n\tVegetables\n\t\tCarrots\n\t\tBeans\n\tFlowers\n\t\tRoses");
  // Nodes are numbered in outline order from 0, so node 2 is Carrots. The last check of the notes
  // report relies on that place.
  Map.GetNode(2)->SetNote("Sow in rows", tfPlain);
  const std::string In = WriteMap(Map);
  const std::vector<std::string> Topics = {"Garden", "Vegetables", "Carrots", "Beans", "Flowers", "Roses"};

  struct TCase {
    const char* Paper;
    double Width, Height;  // points
  };
  // The sizes are the paper's millimetres in whole points: A4 is 210 mm wide, 210 / 25.4 * 72 =
  // 595.3. JIS B5 is the tightest, 257 mm giving 728.5 against 729, so a smaller tolerance than
  // 0.5 would fail. Its name also shows that --paper takes the spelling with the pf prefix.
  for (const TCase& Case : {TCase{"A4", 595, 842}, TCase{"A1", 1684, 2384}, TCase{"A2", 1191, 1684},
                            TCase{"Letter", 612, 792}, TCase{"pfJISB5", 516, 729}}) {
    SCOPED_TRACE(Case.Paper);
    const std::string Out = Dir.File(std::string(Case.Paper) + ".pdf");
    const iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "report", In, Out, "--paper", Case.Paper});
    // An assertion, since without a report there is no PDF for the tools below to read.
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    const TPdfInfo Info = PdfInfo(Out);
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_NEAR(Info.Width, Case.Width, 0.5);
    EXPECT_NEAR(Info.Height, Case.Height, 0.5);
    const std::string Text = PdfText(Out);
    EXPECT_EQ(FirstOutOfOrder(Text, Topics), "") << Text;
    EXPECT_EQ(Text.find("Sow in rows"), std::string::npos) << "notes only when asked for";
  }
  // A1 is 594 x 841 mm, not A4.
  EXPECT_NEAR(1684 / 72.0 * 25.4, 594, 1);

  // With --notes the text has to stand directly in the order of the outline: after its own topic
  // Carrots and before the next one, Beans.
  const std::string Out = Dir.File("notes.pdf");
  const iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "report", In, Out, "--notes"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(FirstOutOfOrder(PdfText(Out), {"Garden", "Vegetables", "Carrots", "Sow in rows", "Beans"}), "");

  // A paper that is not known and an option that is not known both end with exit code 2. The first
  // element names its type because the element type of the list is deduced from it; the bare
  // {"--colour"} then converts to it.
  for (const std::vector<std::string>& Bad : {std::vector<std::string>{"--paper", "A0"}, {"--colour"}}) {
    std::vector<std::string> Args = {IW_IWDEV_PATH, "report", In, Out};
    Args.insert(Args.end(), Bad.begin(), Bad.end());
    EXPECT_EQ(iwtest::RunProgram(Args).ExitCode, 2) << Bad.front();
  }
}

// Long enough text has to flow over page breaks without losing or doubling back over a word, and
// the outline has to go on after it.
TEST_F(OutlineReport, AParagraphLongerThanAPageContinuesOnTheNextPages) {
  TMindMap Map;
  iwtest::BuildOutline(Map, "Diary\n\tMonday\n\tTuesday");
  std::vector<std::string> Words;
  std::string Note;
  for (int I = 1; I <= 1500; ++I) {
    // Padding to four digits keeps one word from being the beginning of another: without it, "w1"
    // would also be found inside "w10" and could hide a lost word.
    Words.push_back(Format("w%.4d", I));
    Note += Words.back() + " ";
  }
  Map.GetNode(1)->SetNote(Note, tfPlain);
  const std::string Out = Dir.File("long.pdf");
  const iwtest::TRunResult R =
      iwtest::RunProgram({IW_IWDEV_PATH, "report", WriteMap(Map), Out, "--notes", "--paper", "A5"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  // Three pages mean at least two breaks, so the paragraph is continued more than once and not
  // just split in two.
  EXPECT_GE(PdfInfo(Out).Pages, 3);
  std::vector<std::string> Expected = {"Diary", "Monday"};
  Expected.insert(Expected.end(), Words.begin(), Words.end());
  // Tuesday comes last, which shows that the topics after the long note are still printed behind
  // it.
  Expected.push_back("Tuesday");
  EXPECT_EQ(FirstOutOfOrder(PdfText(Out), Expected), "") << "every word of the note, in order";
}

TEST_F(OutlineReport, FiltersNumbersAndEmptyTopics) {
  TMindMap Map;
  // The last topic holds a single blank. It counts as empty and is printed as the placeholder
  // built below.
  iwtest::BuildOutline(Map, "Root\n\tNoted\n\tDone\n\tOpen\n\t ");
  Map.GetNode(1)->SetNote("a note", tfPlain);
  // Done has a checked box, Open an unchecked one, and Noted has none; the filter cases tell the
  // three apart by this.
  Map.GetNode(2)->SetHasCheckbox(true);
  Map.GetNode(2)->SetChecked(true);
  Map.GetNode(3)->SetHasCheckbox(true);
  using enum TOutlineOption;
  struct TCase {
    const char* Name;
    TOutlineOptions Options;
    std::vector<std::string> Shown, Hidden;
  };
  // The bytes are the UTF-8 quotation marks « and ». The literal is cut after \xAB because a hex
  // escape takes every hex digit that follows, and the E of "Empty" is one.
  const std::string Empty =
      "\xC2\xAB"
      "Empty topic"
      "\xC2\xBB";
  // ooFilterUnchecked narrows ooFilterCheckbox and has no effect alone: together they leave Open,
  // while alone all topics stay. Numbering starts below the central theme, so Noted is "1 Noted"
  // and Root has no number.
  for (const TCase& Case : {
           TCase{"all", {ooShowHierarchy}, {"Root", "Noted", "Done", "Open", Empty}, {}},
           TCase{"notes only", {ooFilterNote}, {"Noted"}, {"Root", "Done", "Open"}},
           TCase{"check boxes", {ooFilterCheckbox, ooShowCheckbox}, {"Done", "Open"}, {"Root", "Noted"}},
           TCase{"unchecked", {ooFilterCheckbox, ooFilterUnchecked}, {"Open"}, {"Done", "Noted"}},
           TCase{"unchecked alone filters nothing", {ooFilterUnchecked}, {"Root", "Noted", "Done", "Open"}, {}},
           TCase{"numbers", {ooShowNumbering}, {"Root", "1 Noted", "2 Done", "3 Open"}, {"1 Root"}},
       }) {
    SCOPED_TRACE(Case.Name);
    TPdfOutlineOptions Options;
    Options.Options = Case.Options;
    Options.Output = TReportOutput::roPdfFile;
    Options.UsePrinterPaper = false;
    Options.FileName = Dir.File("filter.pdf");
    // All cases write the same file, so each check relies on the report replacing the one before.
    TMindMapReporter::Execute(Map, Options);
    const std::string Text = PdfText(Options.FileName);
    EXPECT_EQ(FirstOutOfOrder(Text, Case.Shown), "") << Text;
    // The line break after H limits the match to the end of a line, so a hidden name inside a
    // longer line would not be noticed.
    for (const std::string& H : Case.Hidden) EXPECT_EQ(Text.find(H + "\n"), std::string::npos) << H << "\n" << Text;
  }
}

TEST_F(OutlineReport, SelectedBranchesOnlyWithASelection) {
  TMindMap Map;
  iwtest::BuildOutline(Map, "Root\n\tA\n\t\tA1\n\tB");
  TPdfOutlineOptions Options;
  Options.SelectedOnly = true;
  Options.Output = TReportOutput::roPdfFile;
  Options.FileName = Dir.File("part.pdf");
  // A try block instead of EXPECT_THROW, because the message is compared too.
  try {
    TMindMapReporter::Execute(Map, Options);
    ADD_FAILURE() << "no selection, no report";
  } catch (const ZADIzuzaVevudurov& E) {
    EXPECT_STREQ(E.what(), "Cannot print selection only: No topic(s) selected");
  }
  // The refusal has to come before the output file is made.
  EXPECT_FALSE(std::filesystem::exists(Options.FileName));
  // Selecting A takes its subtree along, so A1 is printed, while the parent Root and the sibling B
  // stay out.
  Map.Selection().Select(Map.GetNode(1));
  TMindMapReporter::Execute(Map, Options);
  const std::string Text = PdfText(Options.FileName);
  // Both words need their own place: in "A\nA1" the first match ends at 1 and A1 is found at 2.
  // With A1 alone, the search for it would start behind its A and fail.
  EXPECT_EQ(FirstOutOfOrder(Text, {"A", "A1"}), "");
  EXPECT_EQ(Text.find("Root"), std::string::npos);
  EXPECT_EQ(Text.find("B\n"), std::string::npos);
}

TEST_F(OutlineReport, CharactersNoFontShowsAreReportedForThePdf) {
  TMindMap Map;
  // A private-use character of the last plane: no installed font draws it.
  iwtest::BuildOutline(Map, "Root \xF4\x8F\xBF\xBD");
  std::vector<std::string> Told;
  SetUnsupportedGlyphsHook([&](std::string_view File) { Told.emplace_back(File); });
  TPdfOutlineOptions Options;
  Options.Output = TReportOutput::roPdfFile;
  Options.FileName = Dir.File("glyphs.pdf");
  TMindMapReporter::Execute(Map, Options);
  // Building again replaces the topics, so the second report has only characters a font can draw
  // and must not call the hook.
  iwtest::BuildOutline(Map, "Root");
  TMindMapReporter::Execute(Map, Options);
  // The hook holds Told by reference, so it is taken off before that local vector goes out of
  // scope.
  SetUnsupportedGlyphsHook(nullptr);
  EXPECT_EQ(Told, std::vector<std::string>{Options.FileName}) << "once, for the map that has one";
}

// Both cases fail on page index 1, the second of two, when a page has already been painted. The
// old content must survive even then, byte for byte.
TEST_F(OutlineReport, AReportThatFailsOnTheWayLeavesTheFileAsItWas) {
  const std::string File = Dir.File("report.pdf");
  const std::string Old = "the report of yesterday\n";
  iwtest::WriteFile(File, Old);
  const TFloatPoint A4 = PageFormatPoints(TPageFormat::pfA4);
  struct TCase {
    const char* Name;
    TMindMapReporter::TPagePainter Paint;
  } Cases[] = {
      // A scale of zero cannot be inverted: the drawing context falls into an error state.
      {"context in error",
       [](TCairoContext& Cr, int Index) {
         // No exception leaves this painter: cairo only keeps the error in the context.
         // WritePdfPages has to look at that state itself and raise.
         if (Index == 1) Cr.Scale(0, 0);
       }},
      {"painter raises",
       [](TCairoContext&, int Index) {
         if (Index == 1) throw EOutOfRange("No page 1 in the report");
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_THROW(TMindMapReporter::WritePdfPages(File, A4, 2, C.Paint), Exception);
    EXPECT_EQ(iwtest::ReadFile(File), Old);
  }
  TMindMapReporter::WritePdfPages(File, A4, 2, [](TCairoContext& Cr, int) {
    Cr.Rectangle(100, 100, 50, 50);
    Cr.Fill();
  });
  EXPECT_EQ(PdfInfo(File).Pages, 2) << "a whole report replaces it";
  // The one entry is the report. The count comes after two failed runs and a good one, so a
  // temporary left by either kind would show.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1) << "no temporary left";
}

TEST(OutlineOptions, StoredTextsPresetsAndTheCheckboxRule) {
  using enum TOutlineOption;
  struct TCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Stored;
    TOutlineOptions Options;
    TPageFormat Format;
  };
  // A missing value keeps what the options held before, whereas a stored "[]" is a value and
  // clears the set. Names that are not known are skipped singly, as are blanks around the names.
  for (const TCase& Case : {
           TCase{"nothing stored keeps all", {}, DefaultOutlineOptions, TPageFormat::pfA4},
           TCase{"lenient set text",
                 {{"OutlineOptions1", " [ooShowNote, ooBogus,ooFilterDate] "}, {"PageFormat", "pfLegal"}},
                 {ooShowNote, ooFilterDate},
                 TPageFormat::pfLegal},
           TCase{"unknown format keeps A4", {{"PageFormat", "pfA0"}}, DefaultOutlineOptions, TPageFormat::pfA4},
           TCase{"empty set", {{"OutlineOptions1", "[]"}}, {}, TPageFormat::pfA4},
       }) {
    SCOPED_TRACE(Case.Name);
    TDictionary Values;
    for (const auto& [Name, Value] : Case.Stored) Values.SetValue(Name, Value);
    TPdfOutlineOptions Options;
    // Set before loading, because LoadOutlineOptions leaves untouched what the dictionary does not
    // hold.
    Options.Options = DefaultOutlineOptions;
    LoadOutlineOptions(Options, Values);
    EXPECT_EQ(Options.Options.Bits(), Case.Options.Bits());
    EXPECT_EQ(Options.PageFormat, Case.Format);
    TDictionary Saved;
    SaveOutlineOptions(Options, Saved);
    // Again is not given the default set first, so equality has to come from what was saved, the
    // empty set included.
    TPdfOutlineOptions Again;
    LoadOutlineOptions(Again, Saved);
    EXPECT_EQ(Again.Options.Bits(), Options.Options.Bits());
    EXPECT_EQ(Again.PageFormat, Options.PageFormat);
  }
  TDictionary Saved;
  TPdfOutlineOptions Options;
  Options.Options = {ooShowHierarchy, ooShowNote};
  SaveOutlineOptions(Options, Saved);
  // The stored form is fixed here: enumerator names in brackets, joined by commas without blanks.
  EXPECT_EQ(Saved.GetValue("OutlineOptions1"), "[ooShowHierarchy,ooShowNote]");
  EXPECT_EQ(Saved.GetValue("PageFormat"), "pfA4");

  // A preset exchanges the options it governs and keeps others: the hierarchy preset drops
  // ooFilterNote, adds ooShowHierarchy and leaves ooShowLabels as it was.
  EXPECT_EQ(ApplyOutlinePreset(DefaultOutlineOptions, TOutlinePreset::opChecklist).Bits(),
            TOutlineOptions({ooShowLabels, ooFilterShowHidden, ooShowCheckbox, ooFilterCheckbox}).Bits());
  EXPECT_EQ(ApplyOutlinePreset({ooFilterNote, ooShowLabels}, TOutlinePreset::opHierarchyOutline).Bits(),
            TOutlineOptions({ooShowHierarchy, ooShowLabels}).Bits());
  // The rule takes ooFilterUnchecked out when ooFilterCheckbox is missing and leaves the pair
  // alone when both are set.
  EXPECT_EQ(WithFilterRule({ooFilterUnchecked, ooShowNote}).Bits(), TOutlineOptions({ooShowNote}).Bits());
  EXPECT_EQ(WithFilterRule({ooFilterUnchecked, ooFilterCheckbox}).Bits(),
            TOutlineOptions({ooFilterUnchecked, ooFilterCheckbox}).Bits());
}

}  // namespace
}  // namespace iw
