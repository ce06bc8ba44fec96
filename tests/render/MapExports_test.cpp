// Pictures and files of a map: their sizes, formats and limits, thumbnails, and the page arithmetic
// and page painting of printing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "RenderTestKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/CairoContext.h"
#include "foundation/ClassEx.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "platform/Pictures.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPrinting.h"

namespace iw {
namespace {

using iwtest::NearColor;
using Scope = TMindMapPaintSelection::TScope;

// Runs a command and returns its standard output, or nullopt when it cannot run.
std::optional<std::string> Capture(const std::string& Command) {
  // The redirection binds to the last command of a compound line, so in "a && b" the error output
  // of a still shows.
  FILE* P = popen((Command + " 2>/dev/null").c_str(), "r");
  if (!P) return std::nullopt;
  std::string Out;
  char Buf[4096];
  while (size_t N = fread(Buf, 1, sizeof Buf, P)) Out.append(Buf, N);
  // A command that runs but exits with a non-zero status gives nullopt too, with its output
  // dropped. HasTool relies on this.
  if (pclose(P) != 0) return std::nullopt;
  return Out;
}

// The shell's "command -v" fails for a name it cannot find, which Capture turns into nullopt.
// Tests use this to skip checks whose tool is not installed, so such a run passes with fewer
// checks.
bool HasTool(const std::string& Name) {
  return Capture("command -v " + Name).has_value();
}

// Fixture with an empty map, a temporary directory and fixed measure data. Tests add topics of
// known size through Theme, so that expected picture and page sizes can be worked out by hand.
class Exports : public testing::Test {
 protected:
  Exports() {
    // The static initialiser registers styles and the native format once per process, however many
    // tests construct the fixture.
    static const bool Registered = [] {
      RegisterBuiltInStyles();
      InstallNativeFormat();
      return true;
    }();
    (void)Registered;
    iwtest::EnsureTestStyles();
  }
  // A central theme of exactly R holding Text.
  TMindMapNode* Theme(const TFloatRect& R, const std::string& Text = "") {
    TMindMapNode* N = Map.CreateCentralTheme("");
    N->SetText(Text, tfPlain);
    N->SetStyleData(&Data);
    iwtest::SetTopicLook(*N, sbsRectangle, 1, 0xC0C0C0, 0);
    // Without text the font shrinks to 1, so the font does not matter to a topic meant as a plain
    // box.
    N->GetStyle().SetFontSize(Text.empty() ? 1 : 24);
    N->GetStyle().SetAssigned(TNodeStyleAttr::nsaFont, true);
    // A position is the topic's centre: for R = {10, 20, 200, 100} it is (110, 70).
    N->SetPosition({R.Left + R.Width / 2, R.Top + R.Height / 2});
    N->Validate();
    // The size comes after Validate, so that R's measurements stand rather than a size worked out
    // from the text.
    N->SetSize({R.Width, R.Height});
    return N;
  }
  void SetBackground(TColor Color) {
    Map.GetMapStyle().SetAssigned(TMapStyleAttr::msaBackgroundColor, true);
    Map.GetMapStyle().SetBackgroundColor(Color);
  }

  // Theme hands the address of Data to its nodes. Members are destroyed in reverse order, so Data,
  // declared before Map, outlives them; keep this order.
  iwtest::TFixedMeasureData Data{1, 1, 1};
  TMindMap Map;
  iwtest::TTempDir Dir;
};

TEST_F(Exports, FileSizesFollowTheFormatAndScale) {
  Theme({0, 0, 1000, 500}, "Alpha");
  // The saved text is the reference for the last check, which shows that the exports left the
  // document as it was.
  const std::string Before = Map.SaveToText(TMindMapFormatKind::mfkNative);
  const TMindMap& Const = Map;

  TMindMapPainter::ExportToFile(Const, Scope::psAll, 2, Dir.File("map.png"));
  const TImageSurface Png = TImageSurface::CreateFromPNG(Dir.File("map.png"));
  // The topic gets 30 units of margin on each side, then the scale applies: (1000 + 60) * 2 = 2120
  // and (500 + 60) * 2 = 1120.
  EXPECT_EQ(Png.GetWidth(), 2120);
  EXPECT_EQ(Png.GetHeight(), 1120);

  TMindMapPainter::ExportToFile(Const, Scope::psAll, 1, Dir.File("map.svg"));
  const std::string Svg = iwtest::ReadFile(Dir.File("map.svg"));
  EXPECT_NE(Svg.find("width=\"1060px\""), std::string::npos) << Svg.substr(0, 300);
  EXPECT_NE(Svg.find("height=\"560px\""), std::string::npos);

  // Upper-case extensions name the same formats.
  TMindMapPainter::ExportToFile(Const, Scope::psAll, 1, Dir.File("map.PDF"));
  EXPECT_EQ(iwtest::ReadFile(Dir.File("map.PDF")).substr(0, 5), "%PDF-");
  if (HasTool("pdfinfo")) {
    const auto Info = Capture("pdfinfo '" + Dir.File("map.PDF") + "'");
    ASSERT_TRUE(Info);
    // The PDF page is measured in points, at 0.54 points per unit: 1060 * 0.54 = 572.4 and 560 *
    // 0.54 = 302.4, taken to whole points. The printing tests expect the same ratio, 1.2 * 72 /
    // 160, from PageScale.
    EXPECT_NE(Info->find("572 x 302 pts"), std::string::npos) << *Info;
  }
  if (HasTool("pdftotext")) {
    const auto Text = Capture("pdftotext '" + Dir.File("map.PDF") + "' -");
    ASSERT_TRUE(Text);
    // Finding the word shows that the topic's text is stored as text and not just as outlines.
    EXPECT_NE(Text->find("Alpha"), std::string::npos);
  }
  // Exports only read the document.
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkNative), Before);
}

TEST_F(Exports, APdfWithCharactersNoFontShowsTellsTheHookOnce) {
  Theme({0, 0, 200, 40}, "\xF4\x8F\xBF\xBD");
  std::vector<std::string> Told;
  // The SVG export runs first with the same hook in place, so the single expected entry also shows
  // that SVG does not report.
  SetUnsupportedGlyphsHook([&](std::string_view File) { Told.emplace_back(File); });
  EXPECT_TRUE(TMindMapPainter::ExportToFile(Map, Scope::psAll, 1, Dir.File("a.svg")));
  EXPECT_TRUE(TMindMapPainter::ExportToFile(Map, Scope::psAll, 1, Dir.File("a.pdf")));
  // The hook refers to the local Told, so it must be removed before the test returns.
  SetUnsupportedGlyphsHook(nullptr);
  EXPECT_EQ(Told, std::vector<std::string>{Dir.File("a.pdf")});
}

TEST_F(Exports, PicturesAboveTheSideLimitAreRefusedBeforeAnythingIsWritten) {
  Theme({0, 0, 1000, 500});
  try {
    TMindMapPainter::ExportToFile(Map, Scope::psAll, 40, Dir.File("huge.png"));
    FAIL() << "no error";
  } catch (const EPictureError& E) {
    // The message names the refused size: 1060 * 40 = 42400 by 560 * 40 = 22400.
    EXPECT_NE(std::string(E.what()).find("42400 x 22400"), std::string::npos) << E.what();
  }
  EXPECT_FALSE(std::filesystem::exists(Dir.File("huge.png")));
  // The limit is inclusive: one pixel more throws, while a side of exactly MaxPictureSide is made.
  EXPECT_THROW(TMindMapPainter::CreateThumbnailBitmap(Map, MaxPictureSide + 1, 10, TThumbnailFrame::tfNone),
               EPictureError);
  EXPECT_EQ(TMindMapPainter::CreateThumbnailBitmap(Map, MaxPictureSide, 1, TThumbnailFrame::tfNone).GetWidth(),
            MaxPictureSide);
}

TEST_F(Exports, FormatByExtension) {
  // Case does not matter, and an unknown extension falls back to PNG. The name "pdf" has no dot,
  // hence no extension, and so gives PNG as well.
  const struct {
    const char* Name;
    TExportFormat Format;
  } Cases[] = {{"a.pdf", TExportFormat::efPdf}, {"a.PDF", TExportFormat::efPdf}, {"a.Svg", TExportFormat::efSvg},
               {"a.png", TExportFormat::efPng}, {"a.jpg", TExportFormat::efPng}, {"pdf", TExportFormat::efPng}};
  for (const auto& C : Cases) EXPECT_EQ(ExportFormatOf(C.Name), C.Format) << C.Name;
}

TEST_F(Exports, BitmapHasMarginsAndSelectedBranchesNeedASelection) {
  Theme({10, 20, 200, 100});
  const TImageSurface B = TMindMapPainter::CreateBitmap(Map, Scope::psAll);
  // 200 + 2 * 30 = 260 and 100 + 2 * 30 = 160; the topic's offset of (10, 20) does not add to the
  // size.
  EXPECT_EQ(B.GetWidth(), 260);
  EXPECT_EQ(B.GetHeight(), 160);
  try {
    TMindMapPainter::CreateBitmap(Map, Scope::psSelectedBranches);
    FAIL() << "no error";
  } catch (const ZADIzuzaVevudurov& E) {
    EXPECT_STREQ(E.what(), "No topics selected");
  }
}

TEST_F(Exports, ThumbnailsAreCentredOnTheBackgroundWithTheDocumentFrame) {
  SetBackground(0x204060);
  // A wide map: bands of background above and below.
  Theme({0, 0, 1940, 140});
  // The width decides the scale: 1940 units go into 144 pixels, so the topic's 140 units become
  // about 10 of the 80 rows. Row 40 therefore hits the topic and row 10 the background.
  TImageSurface Doc = TMindMapPainter::CreateDocumentThumbnail(Map, 144, 80);
  iwtest::TMapPicture Probe({0, 0, 144, 80}, 1);
  auto Pixel = [&](const TImageSurface& S, int X, int Y) {
    // Cairo keeps red in bits 16 to 23, TColor in the lowest byte, so red and blue change places:
    // the pixel 0xFF604020 becomes 0x204060. The stride counts bytes and has to be added before
    // the cast.
    const uint32_t V = reinterpret_cast<const uint32_t*>(S.GetData() + Y * S.GetStride())[X];
    return TColor(((V >> 16) & 0xFF) | (V & 0xFF00) | ((V & 0xFF) << 16));
  };
  EXPECT_EQ(Doc.GetWidth(), 144);
  EXPECT_TRUE(NearColor(Pixel(Doc, 0, 40), 0xFF7A00, 8));
  EXPECT_TRUE(NearColor(Pixel(Doc, 72, 10), 0x204060, 2));
  EXPECT_TRUE(NearColor(Pixel(Doc, 72, 40), 0xC0C0C0, 8));
  const TImageSurface Plain = TMindMapPainter::CreateThumbnailBitmap(Map, 144, 80, TThumbnailFrame::tfNone);
  // Without a frame the background reaches the left edge.
  EXPECT_TRUE(NearColor(Pixel(Plain, 0, 10), 0x204060, 2));
}

TEST_F(Exports, SlideThumbnailWithoutTopicsShowsARedCross) {
  const TImageSurface T = TMindMapPainter::CreateSlideThumbnail(Map, {}, TSlideFocus::sfDimUnfocused, 80, 60);
  // Row 30 is the middle of 60, where the two arms of the cross meet at column 40. Column 5 lies
  // well off both arms and stays white. These are raw Cairo pixels, so red is 0xFF0000 here.
  const uint32_t* Row = reinterpret_cast<const uint32_t*>(T.GetData() + 30 * T.GetStride());
  EXPECT_EQ(Row[40] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Row[5] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_FALSE(TMindMapPainter::CreateSlideBitmap(Map, {}, TSlideFocus::sfDimUnfocused, 1).has_value());
}

// The driver's files, checked by tools from outside.
TEST(IwDevExport, FilesPassTheOutsideTools) {
  iwtest::TTempDir Dir;
  const std::string Map = iwtest::FixturePath("maps/complete.xml");
  const std::string Before = iwtest::ReadFile(Map);
  for (const char* Ext : {"png", "pdf", "svg"}) {
    SCOPED_TRACE(Ext);
    const std::string Out = Dir.File(std::string("map.") + Ext);
    const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "export", Map, Out, "--scale", "1.5"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    int W = 0, H = 0;
    // The pattern needs "height" directly after "width" without spaces, so a change in the layout
    // of the driver's output fails here.
    ASSERT_EQ(std::sscanf(R.Out.c_str() + R.Out.find("\"width\""), "\"width\":%d,\"height\":%d", &W, &H), 2);
    const std::string Size = std::to_string(W) + "x" + std::to_string(H);
    if (std::string(Ext) == "png" && HasTool("pngcheck")) {
      const auto Check = Capture("pngcheck '" + Out + "'");
      ASSERT_TRUE(Check);
      // pngcheck prints the dimensions after an opening parenthesis; including it and the comma
      // keeps a longer number from matching.
      EXPECT_NE(Check->find("(" + Size + ","), std::string::npos) << *Check;
    }
    if (std::string(Ext) == "svg" && HasTool("rsvg-convert")) {
      const auto Png = Capture("rsvg-convert '" + Out + "' -o '" + Dir.File("svg.png") + "' && echo ok");
      ASSERT_TRUE(Png);
      const TImageSurface S = TImageSurface::CreateFromPNG(Dir.File("svg.png"));
      // Rendered at its natural size, the SVG must have the same pixel size as the driver
      // reported.
      EXPECT_EQ(std::to_string(S.GetWidth()) + "x" + std::to_string(S.GetHeight()), Size);
    }
    if (std::string(Ext) == "pdf" && HasTool("pdffonts") && HasTool("pdftotext")) {
      const auto Fonts = Capture("pdffonts '" + Out + "'");
      ASSERT_TRUE(Fonts);
      // Every font line says "yes" in the embedded column.
      size_t Lines = 0;
      // The search starts at the newline that ends the dashed rule under the table heading. P
      // stays on the newline before the current line, and the loop ends when no text follows it.
      for (size_t P = Fonts->find("\n", Fonts->find("----")); P != std::string::npos && P + 1 < Fonts->size();
           P = Fonts->find('\n', P + 1)) {
        const std::string Line = Fonts->substr(P + 1, Fonts->find('\n', P + 1) - P - 1);
        if (Line.empty()) continue;
        ++Lines;
        EXPECT_NE(Line.find(" yes "), std::string::npos) << Line;
      }
      // Without this, an empty font table would pass, since the loop would have checked nothing.
      EXPECT_GT(Lines, 0u);
      const auto Text = Capture("pdftotext '" + Out + "' -");
      ASSERT_TRUE(Text);
      EXPECT_NE(Text->find("second line"), std::string::npos) << *Text;
    }
  }
  const auto Thumb = iwtest::RunProgram({IW_IWDEV_PATH, "thumb", Map, Dir.File("t.png")});
  ASSERT_EQ(Thumb.ExitCode, 0) << Thumb.Err;
  const TImageSurface T = TImageSurface::CreateFromPNG(Dir.File("t.png"));
  // No size is given on the command line, so 144 x 80 is the driver's default.
  EXPECT_EQ(T.GetWidth(), 144);
  EXPECT_EQ(T.GetHeight(), 80);
  // A size with a zero side is refused with exit code 2.
  EXPECT_EQ(iwtest::RunProgram({IW_IWDEV_PATH, "thumb", Map, Dir.File("t.png"), "0x5"}).ExitCode, 2);
  EXPECT_EQ(iwtest::ReadFile(Map), Before);
}

// ---- Printing

TEST(PrintLayout, OnePageAndTiles) {
  // The fields are rows, columns, page count and landscape. One page turns to landscape when the
  // map is wider than tall; a square stays upright.
  EXPECT_EQ(GetSinglePageLayout({100, 100}), (TPageLayout{1, 1, 1, false}));
  EXPECT_EQ(GetSinglePageLayout({101, 100}), (TPageLayout{1, 1, 1, true}));
  const TFloatPoint Page{892.67, 1349.33};
  // Upright, 1036 / 892.67 needs two columns. Turned, the page is 1349.33 wide and 892.67 tall, so
  // the map fits on one, and the best layout picks that.
  EXPECT_EQ(GetTileLayoutForPage({1036, 536}, Page, 1), (TPageLayout{1, 2, 2, false}));
  EXPECT_EQ(GetBestTileLayout({1036, 536}, Page, 1), (TPageLayout{1, 1, 1, true}));
  // Exact multiples need no further page.
  EXPECT_EQ(GetTileLayoutForPage({200, 100}, {100, 100}, 1), (TPageLayout{1, 2, 2, false}));
  // On a tie the orientation follows the map's shape.
  EXPECT_TRUE(GetBestTileLayout({100, 100}, {50, 60}, 0.5).Landscape);
  // Both orientations need equally many pages here, so the shape decides: taller than wide stays
  // upright. A square map counts as landscape in this tie, unlike in GetSinglePageLayout.
  EXPECT_FALSE(GetBestTileLayout({90, 100}, {50, 60}, 0.5).Landscape);
}

TEST(PrintLayout, TopicsFarApartGiveBoundedTileCounts) {
  const TFloatPoint A4Page{891.33, 1348.67};
  struct TCase {
    const char* Name;
    TFloatPoint Map, Page;
    double Scale;
    int Columns, Rows;
  } Cases[] = {
      {"topics at -1e8 and 1e8", {2e8 + 36, 2e8 + 36}, A4Page, 2.0, MaxTilesPerSide, MaxTilesPerSide},
      {"one axis far", {2e8 + 36, 500}, A4Page, 2.0, MaxTilesPerSide, 1},
      {"the most columns without the cap", {MaxTilesPerSide * 10.0, 10}, {10, 10}, 1, MaxTilesPerSide, 1},
      {"one more column is capped", {MaxTilesPerSide * 10.0 + 5, 10}, {10, 10}, 1, MaxTilesPerSide, 1},
      {"a page of no size", {300, 200}, {1e-300, 1e-300}, 1, MaxTilesPerSide, MaxTilesPerSide},
  };
  // Each side is capped on its own. For the page of no size the quotient is about 3e302, which no
  // int can hold, so the cap has to apply before the conversion.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TPageLayout L = GetTileLayoutForPage(C.Map, C.Page, C.Scale);
    EXPECT_EQ(L.Columns, C.Columns);
    EXPECT_EQ(L.Rows, C.Rows);
    // The product is formed in 64 bits, so that the expected value cannot overflow.
    EXPECT_EQ(int64_t(L.PageCount), int64_t(C.Columns) * C.Rows);
    const TPageLayout Best = GetBestTileLayout(C.Map, C.Page, C.Scale);
    EXPECT_GT(Best.PageCount, 0);
    EXPECT_LE(Best.PageCount, L.PageCount);
  }
}

TEST(PrintLayout, ThePreviewDrawsEveryPageOrABoundedGrid) {
  // 2 columns and 3 rows of upright pages in a 160 x 120 box: 120 / 870 pixels per unit.
  const TPrintPreviewPlan Few = PlanPrintPreview({3, 2, 6, false}, 160, 120);
  ASSERT_EQ(Few.Pages.size(), 6u);
  EXPECT_TRUE(Few.ColumnLines.empty() && Few.RowLines.empty());
  // A page counts 210 x 290 units, so the grid is 420 x 870 and the height decides: U is about
  // 0.138. The grid is then 57.9 pixels wide, and X0 = 51.03 centres it in 160.
  const double U = 120.0 / 870, X0 = (160 - 420 * U) / 2;
  // With these numbers page 0 is {52.5, 1.5, 26, 37}: a cell of 29 x 40 pixels, inset by 1.5 on
  // each side, which leaves the gap between neighbours.
  EXPECT_EQ(Few.Pages[0], (TFloatRect{std::round(X0) + 1.5, 1.5, std::round(210 * U) - 3, std::round(290 * U) - 3}));
  // Column by column: page 1 is below page 0, page 3 right of it.
  EXPECT_EQ(Few.Pages[1].Left, Few.Pages[0].Left);
  EXPECT_GT(Few.Pages[1].Top, Few.Pages[0].Bottom());
  EXPECT_GT(Few.Pages[3].Left, Few.Pages[0].Right());
  // 32 * 64 = 2048 pages are still drawn one by one; 33 * 64 = 2112, in the loop below, switches
  // to the grid.
  EXPECT_EQ(PlanPrintPreview({32, 64, 2048, true}, 160, 120).Pages.size(), size_t(MaxPreviewPages));

  for (const TPageLayout& Many : {TPageLayout{MaxTilesPerSide, MaxTilesPerSide, MaxTilesPerSide * MaxTilesPerSide},
                                  TPageLayout{1, 2147483647, 2147483647, true}, TPageLayout{33, 64, 33 * 64}}) {
    SCOPED_TRACE(testing::Message() << Many.Columns << " x " << Many.Rows);
    const TPrintPreviewPlan Plan = PlanPrintPreview(Many, 160, 120);
    ASSERT_EQ(Plan.Pages.size(), 1u) << "one rectangle for the whole grid";
    const TFloatRect& Area = Plan.Pages[0];
    EXPECT_GE(Area.Left, 0);
    EXPECT_GE(Area.Top, 0);
    EXPECT_LE(Area.Right(), 160);
    EXPECT_LE(Area.Bottom(), 120);
    EXPECT_LE(Plan.ColumnLines.size(), size_t(MaxPreviewLines));
    EXPECT_LE(Plan.RowLines.size(), size_t(MaxPreviewLines));
    for (const double X : Plan.ColumnLines) EXPECT_TRUE(X >= Area.Left && X <= Area.Right()) << X;
    for (const double Y : Plan.RowLines) EXPECT_TRUE(Y >= Area.Top && Y <= Area.Bottom()) << Y;
    // Lines run in ascending order at least 7 pixels apart, so a dense grid must thin them out
    // instead of drawing one per column.
    for (size_t I = 1; I < Plan.ColumnLines.size(); ++I) EXPECT_GE(Plan.ColumnLines[I] - Plan.ColumnLines[I - 1], 7);
  }
}

TEST(PrintLayout, PrintableRectKeepsTheMarginBeyondTheHardMargins) {
  // A4 at 300 dpi with 50 pixels of hard margin: 20 mm are 236 pixels.
  TPrinterCaps Caps{2480, 3508, 50, 50, 2380, 3408, 300, 300};
  // The result is measured from the printable area's corner, not the paper's: 236 - 50 = 186 at
  // the left and top. At the right, 2480 - 50 - 236 = 2194, which is 236 pixels from the paper's
  // edge.
  EXPECT_EQ(GetPrintableRect(Caps, 20), (TPrintRect{186, 186, 2480 - 50 - 236, 3508 - 50 - 236}));
  // Hard margins wider than the margin: the whole printable area.
  Caps.PhysicalOffsetX = Caps.PhysicalOffsetY = 300;
  EXPECT_EQ(GetPrintableRect(Caps, 20), (TPrintRect{0, 0, 2380, 3408}));
  // No resolution: the map is its own page.
  EXPECT_EQ(GetTiledPageLayout({300, 200}, 1, TPrinterCaps{}), (TPageLayout{1, 1, 1, true}));
}

class Printing : public Exports {
 protected:
  // A4 at 72 units per inch without hard margins.
  static constexpr TPrinterCaps A4{595, 842, 0, 0, 595, 842, 72, 72};
};

// The constructor itself throws, first for a map without topics, then for a print of the selection
// when nothing is selected.
TEST_F(Printing, NothingToPrintAbortsSilently) {
  TMapPrintOptions O;
  EXPECT_THROW(TMapPrinter(Map, O), EAbort);
  Theme({0, 0, 100, 100});
  O.SelectedOnly = true;
  EXPECT_THROW(TMapPrinter(Map, O), EAbort);
}

TEST_F(Printing, PagesRunColumnByColumnAndShrinkKeepsFullSize) {
  Theme({0, 0, 2000, 3000});
  TMapPrintOptions O;
  O.Mode = TPrintMode::pmMindMapTiledScaled;
  TMapPrinter P(Map, O);
  const TPageLayout L = P.PlanPages(A4);
  // With a single row, page 1 would already start the next column and the comparisons below would
  // fail, so both counts must exceed 1.
  ASSERT_GT(L.Columns, 1);
  ASSERT_GT(L.Rows, 1);
  EXPECT_EQ(L.PageCount, L.Rows * L.Columns);
  // Page 1 lies below page 0; page Rows starts the next column.
  const TFloatRect P0 = P.PageArea(0, A4), P1 = P.PageArea(1, A4), PC = P.PageArea(L.Rows, A4);
  EXPECT_DOUBLE_EQ(P1.Left, P0.Left);
  EXPECT_NEAR(P1.Top, P0.Top + P0.Height, 1e-9);
  EXPECT_NEAR(PC.Left, P0.Left + P0.Width, 1e-9);
  EXPECT_DOUBLE_EQ(PC.Top, P0.Top);
  // 1.2 * 72 / 160 = 0.54 device units per map unit; tiling keeps this full size and spreads the
  // map over more pages.
  EXPECT_DOUBLE_EQ(P.PageScale(A4), 1.2 * 72 / 160);

  TMindMap Small;
  TMindMapNode* N = Small.CreateCentralTheme("");
  N->SetStyleData(&Data);
  N->Validate();
  N->SetSize({40, 40});
  O.Mode = TPrintMode::pmMindMapShrinkToPage;
  TMapPrinter S(Small, O);
  S.PlanPages(A4);
  // The 40 x 40 topic fits on the page at full size, so shrinking leaves 0.54 alone. Fitting the
  // same map to the page enlarges it beyond 1.
  EXPECT_DOUBLE_EQ(S.PageScale(A4), 1.2 * 72 / 160);
  O.Mode = TPrintMode::pmMindMapFitToPage;
  TMapPrinter F(Small, O);
  F.PlanPages(A4);
  EXPECT_GT(F.PageScale(A4), 1);
}

TEST_F(Printing, APrintOfTooManyPagesIsRefusedBeforeItStarts) {
  Theme({-1e8, -1e8, 100, 100});
  Theme({1e8, 1e8, 100, 100});
  for (const TPrintMode Mode : {TPrintMode::pmMindMapTiledScaled, TPrintMode::pmMindMapTiledFit}) {
    TMapPrintOptions O;
    O.Mode = Mode;
    TMapPrinter P(Map, O);
    try {
      P.PlanPages(A4);
      // ADD_FAILURE goes on with the checks below and the other mode, where FAIL would leave the
      // test.
      ADD_FAILURE() << "the print was not refused";
    } catch (const ZADIzuzaVevudurov& E) {
      EXPECT_NE(E.Message.find(std::to_string(MaxPrintPageCount)), std::string::npos) << E.Message;
    }
    // A refused plan must leave the default layout behind, so that no page count is there to print
    // from.
    EXPECT_EQ(P.Layout(), TPageLayout{}) << "no pages planned";
  }
  TMapPrintOptions Fit;
  TMapPrinter P(Map, Fit);
  EXPECT_EQ(P.PlanPages(A4).PageCount, 1) << "fitted to a page it prints";
}

TEST_F(Printing, FrameAndCornerMarksShowOnADarkBackground) {
  SetBackground(0x402010);
  Theme({0, 0, 300, 200});
  // The probe points below are taken from this rectangle, so the 20 must agree with the margin
  // that a default TMapPrintOptions uses.
  const TPrintRect R = GetPrintableRect(A4, 20);
  for (const TPageBorder Border : {pbPageFrame, pbCornerMarks, pbPageFrame | pbCornerMarks}) {
    SCOPED_TRACE(Border.Bits());
    TMapPrintOptions O;
    O.PageBorder = Border;
    TMapPrinter P(Map, O);
    P.PlanPages(A4);
    TImageSurface Page(CAIRO_FORMAT_RGB24, A4.PhysicalWidth, A4.PhysicalHeight);
    {
      TCairoContext Cr(Page);
      Cr.SetSourceRGB(1, 1, 1);
      Cr.Paint();
      // The page is turned for this wide map: paint it on an upright surface all the same.
      P.PaintPage(Cr, 0, A4);
    }
    // Pending drawing must reach the pixel memory before At reads it directly.
    Page.Flush();
    auto At = [&](int X, int Y) {
      const uint32_t V = reinterpret_cast<const uint32_t*>(Page.GetData() + Y * Page.GetStride())[X];
      return TColor(((V >> 16) & 0xFF) | (V & 0xFF00) | ((V & 0xFF) << 16));
    };
    // The top-left corner mark (or frame) just outside the printable rectangle.
    EXPECT_TRUE(NearColor(At(R.Left - 1, R.Top + 2), 0xC0C0C0, 40));
    // Halfway along the top edge only a frame is drawn.
    const TColor Mid = At((R.Left + R.Right) / 2, R.Top - 1);
    // Checked both ways: grey is required when the border includes the frame, and must be absent
    // when there are corner marks alone.
    EXPECT_EQ(NearColor(Mid, 0xC0C0C0, 40), Border.Overlaps(pbPageFrame));
    // The background stops 3 pixels outside the printable rectangle.
    EXPECT_TRUE(NearColor(At(R.Left + 5, R.Top + 5), 0x402010, 2));
    // Ten pixels out is beyond the background's edge, so the paper's white must be untouched, with
    // no tolerance.
    EXPECT_TRUE(NearColor(At(R.Left - 10, R.Top - 10), clWhite, 0));
  }
}

}  // namespace
}  // namespace iw
