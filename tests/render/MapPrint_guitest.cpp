// Printing a map through the toolkit's print operation into a PDF file: page count, page size and
// orientation of fitted and tiled prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "ModelTestKit.h"
#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "render/gui/MapPrintOperation.h"

namespace iw {
namespace {

// Maps are built in memory, printed to PDF files in a temporary folder, and judged from outside by
// asking pdfinfo for page count and size. Shell commands go through one helper that yields their
// output, or nothing when the command can't start or exits with a non-zero status. It therefore
// also serves as a yes/no test for an installed tool or an existing file. The refusal tests expect
// an exception and no output file.
std::optional<std::string> Capture(const std::string& Command) {
  FILE* P = popen((Command + " 2>/dev/null").c_str(), "r");
  if (!P) return std::nullopt;
  std::string Out;
  char Buf[4096];
  while (size_t N = fread(Buf, 1, sizeof Buf, P)) Out.append(Buf, N);
  if (pclose(P) != 0) return std::nullopt;
  return Out;
}

class MapPrint : public testing::Test {
 protected:
  MapPrint() {
    // The fixture is constructed anew for each test, but the static initializer runs the
    // registration once per process.
    static const bool Registered = [] {
      RegisterBuiltInStyles();
      InstallNativeFormat();
      return true;
    }();
    (void)Registered;
    iwtest::EnsureTestStyles();
  }
  void Theme(double Width, double Height, const std::string& Text) {
    TMindMapNode* N = Map.CreateCentralTheme(Text);
    N->SetStyleData(&Data);
    N->Validate();
    // Set last, so the requested size stands whatever Validate worked out.
    N->SetSize({Width, Height});
  }
  // "Pages:" and "Page size:" of pdfinfo.
  std::string Info(const std::string& File) {
    const auto Out = Capture("pdfinfo '" + File + "'");
    return Out ? *Out : "";
  }

  // Declared before Map and so destroyed after it: the nodes are handed this object's address.
  iwtest::TFixedMeasureData Data{1, 1, 1};
  TMindMap Map;
  iwtest::TTempDir Dir;
};

TEST_F(MapPrint, FittedAndTiledPrintsToPdf) {
  if (!Capture("command -v pdfinfo")) GTEST_SKIP() << "pdfinfo is missing";
  Theme(1500, 600, "Wide");
  const std::string Before = Map.SaveToText(TMindMapFormatKind::mfkNative);

  // Worked for the turned page, 1348 x 891 units: at 100 % the map needs 1536 / 1348 = 2 columns
  // and one row. At 300 % it measures 4608 x 1908 units, giving 4 columns by 3 rows, 12 pages.
  struct TCase {
    const char* Name;
    TPrintMode Mode;
    double TileScale;
    int Pages;
  } Cases[] = {
      // 1536 x 636 units with margins; A4 with 20 mm margins holds about 891 x 1348 units at 100 %.
      {"fit", TPrintMode::pmMindMapFitToPage, 1, 1},
      {"tiled", TPrintMode::pmMindMapTiledScaled, 1, 2},
      {"tiled at 300 %", TPrintMode::pmMindMapTiledScaled, 3, 12},
      {"tiled to fit", TPrintMode::pmMindMapTiledFit, 0.5, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMapPrintOptions O;
    O.Mode = C.Mode;
    O.TileScale = C.TileScale;
    TPrintJob Job;
    Job.ExportFileName = Dir.File(std::string(C.Name) + ".pdf");
    EXPECT_EQ(PrintMap(Map, O, Job), Gtk::PRINT_OPERATION_RESULT_APPLY);
    const std::string I = Info(Job.ExportFileName);
    int Pages = 0;
    double W = 0, H = 0;
    // A failed pdfinfo gives an empty text, so the zeros stay and the expectations below fail. The
    // blank in the format matches any run of padding.
    if (size_t P = I.find("Pages:"); P != std::string::npos) std::sscanf(I.c_str() + P, "Pages: %d", &Pages);
    if (size_t P = I.find("Page size:"); P != std::string::npos)
      std::sscanf(I.c_str() + P, "Page size: %lf x %lf", &W, &H);
    EXPECT_EQ(Pages, C.Pages) << I;
    // A4, turned for the wide map.
    EXPECT_NEAR(W, 841.89, 0.5) << I;
    EXPECT_NEAR(H, 595.28, 0.5) << I;
  }
  // Printing must not alter the document, whatever the mode.
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkNative), Before);
}

TEST_F(MapPrint, APrintOfTooManyPagesNeverStartsAJob) {
  // The two themes span about 2e8 units each way, which at 200 % means hundreds of thousands of
  // pages across and down.
  for (const double At : {-1e8, 1e8}) {
    TMindMapNode* N = Map.CreateCentralTheme("Far");
    N->SetStyleData(&Data);
    N->SetPosition({At, At});
    N->Validate();
    N->SetSize({100, 100});
  }
  TMapPrintOptions O;
  O.Mode = TPrintMode::pmMindMapTiledScaled;
  O.TileScale = 2;
  TPrintJob Job;
  Job.ExportFileName = Dir.File("far.pdf");
  EXPECT_THROW(PrintMap(Map, O, Job), ZADIzuzaVevudurov);
  EXPECT_FALSE(Capture("test -e '" + Job.ExportFileName + "'"));
}

TEST_F(MapPrint, NothingToPrintNeverStartsAJob) {
  TPrintJob Job;
  Job.ExportFileName = Dir.File("none.pdf");
  EXPECT_THROW(PrintMap(Map, {}, Job), EAbort);
  EXPECT_FALSE(Capture("test -e '" + Job.ExportFileName + "'"));
}

}  // namespace
}  // namespace iw
