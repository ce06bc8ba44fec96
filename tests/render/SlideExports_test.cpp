// The slide export: suggested names and resolution choices, the archive's entries as valid PNG
// pictures of the slide's size, and failures that leave the old archive and the map's collapsed
// and hidden state as they were.
#include "render/SlideExports.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "TestKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/format/IwdxArchivers.h"
#include "platform/Files.h"
#include "platform/Pictures.h"
#include "render/MapPaintSelections.h"

namespace iw {
namespace {

struct TPictureSize {
  int Width = 0, Height = 0;
};

uint32_t PixelOf(const TImageSurface& P, int X, int Y) {
  const unsigned char* Row = P.GetData() + static_cast<ptrdiff_t>(Y) * P.GetStride();
  return reinterpret_cast<const uint32_t*>(Row)[X] & 0xFFFFFF;
}

TEST(SlideExportChoices, ResolutionItemsAndSuggestedNames) {
  const struct {
    double Resolution;
    int Item;
  } Items[] = {{1.0, 1}, {1.24, 1}, {1.25, 2}, {1.5, 2}, {1.74, 2}, {1.75, 3}, {2.0, 3}, {2.49, 3}, {2.5, 4}, {3.0, 4}};
  for (const auto& C : Items) {
    EXPECT_EQ(SlideResolutionItem(C.Resolution), C.Item) << C.Resolution;
    // Each item's own resolution selects it again when the dialog opens the next time.
    if (auto R = SlideResolutionOfItem(C.Item)) EXPECT_EQ(SlideResolutionItem(*R), C.Item);
  }
  EXPECT_FALSE(SlideResolutionOfItem(0));
  EXPECT_FALSE(SlideResolutionOfItem(5));

  const struct {
    std::string Title, Name;
  } Names[] = {
      {"Plan 2.0 final", "Plan 2 0 final.zip"},
      {"a/b:c*d?\"e<f>g|h\\i\tj", "abcdefghij.zip"},
      {std::string(79, 'x'), std::string(79, 'x') + ".zip"},
      {std::string(80, 'x') + "yz", std::string(79, 'x') + ".zip"},
      {"..", "  .zip"},
  };
  for (const auto& C : Names) EXPECT_EQ(SuggestedSlidesArchiveName(C.Title), C.Name) << C.Title;
  EXPECT_EQ(SlideEntryName(3), "Slide 3.png");

  EXPECT_EQ(SlidesArchiveFileName("/d/Plan", true), "/d/Plan.zip");
  EXPECT_EQ(SlidesArchiveFileName("/d/Plan", false), "/d/Plan");
  EXPECT_EQ(SlidesArchiveFileName("/d/Plan.tar", true), "/d/Plan.tar");
  EXPECT_EQ(SlidesArchiveFileName("/d.x/Plan", true), "/d.x/Plan.zip");
}

// Root ─┬─ A (collapsed) ── A1 ── A11
//       ├─ B (hidden) ── B1
//       └─ C
// Slides: [A1, A11] (expands A), [gone] (its topic was deleted), [Root, B] (shows B).
class SlideExport : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    A = Add(Root, "A");
    A1 = Add(A, "A1");
    A11 = Add(A1, "A11");
    B = Add(Root, "B");
    B1 = Add(B, "B1");
    C = Add(Root, "C");
    Map.UpdateLayout();
    TMapSlide* S1 = Slides.AddSlide();
    const std::vector<TMindMapNode*> First{A1, A11};
    S1->Capture(&First);
    TMindMapNode* Gone = Add(C, "Gone");
    TMapSlide* S2 = Slides.AddSlide();
    const std::vector<TMindMapNode*> Second{Gone};
    S2->Capture(&Second);
    Map.DeleteNode(Gone);
    TMapSlide* S3 = Slides.AddSlide();
    const std::vector<TMindMapNode*> Third{Root, B};
    S3->Capture(&Third);
    A->SetCollapsed(true);
    B->SetHidden(true);
    Map.UpdateLayout();
    Before = State();
  }
  TMindMapNode* Add(TMindMapNode* Parent, const char* Text) {
    TMindMapNode* N = Map.NewNode(Parent, {});
    N->SetText(Text, tfPlain);
    return N;
  }
  // Every topic's text with its collapsed and hidden flags.
  std::set<std::string> State() const {
    std::set<std::string> S;
    for (TMindMapNode* N : {Root, A, A1, A11, B, B1, C})
      S.insert(N->GetText() + (N->IsCollapsed() ? " collapsed" : "") + (N->IsHidden() ? " hidden" : ""));
    return S;
  }
  // The size the painter gives the slide's picture at that scale: its bounds with the margin.
  TPictureSize ExpectedSize(int SlideIndex, double Scale) {
    TMapSlide* S = Slides.GetSlide(SlideIndex);
    TMapSlide Keep(Map);
    Keep.Capture(nullptr);
    S->Apply();
    std::vector<TMindMapNode*> Topics;
    S->GetElements(Topics);
    for (TMindMapNode* T : Topics) Map.RevealNode(T);
    Map.UpdateLayout();
    const std::optional<TImageSurface> P = TMindMapPainter::CreateSlideBitmap(Map, Topics, Focus, Scale);
    Keep.Apply();
    Map.UpdateLayout();
    return P ? TPictureSize{P->GetWidth(), P->GetHeight()} : TPictureSize{};
  }

  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMapSlides Slides{Map};
  TMindMapNode *Root = nullptr, *A = nullptr, *A1 = nullptr, *A11 = nullptr, *B = nullptr, *B1 = nullptr, *C = nullptr;
  std::set<std::string> Before;
  TSlideFocus Focus = TSlideFocus::sfHideUnfocused;
  iwtest::TTempDir Dir;
};

TEST_F(SlideExport, EverySlideWithTopicsBecomesAValidPictureOfItsSizeAndTheStateReturns) {
  const TPictureSize Normal1 = ExpectedSize(0, 1), Normal3 = ExpectedSize(2, 1);
  ASSERT_GT(Normal1.Width, 60);
  const std::string Zip = Dir.File("Plan.zip");
  const time_t Started = std::time(nullptr);
  const std::vector<std::string> Written = ExportSlidesToArchive(Map, Slides, Focus, 2.0, Zip);
  EXPECT_EQ(Written, (std::vector<std::string>{"Slide 1.png", "Slide 3.png"}))
      << "the slide without topics is left out and its number is not reused";
  EXPECT_EQ(State(), Before) << "the map shows the collapsed and hidden topics it showed before";

  auto Archive = TZipArchiveReader::OpenFile(Zip);
  ASSERT_EQ(Archive->GetEntryCount(), 2);
  const TPictureSize Expected[] = {Normal1, Normal3};
  for (int I = 0; I < 2; ++I) {
    SCOPED_TRACE(Written[I]);
    const TZipEntryInfo& E = Archive->GetEntry(I);
    EXPECT_EQ(E.Name, Written[I]);
    EXPECT_EQ(E.Attributes & 0xFF, 0x20u);
    EXPECT_LE(std::abs(E.Modified - Started), 3) << "the moment the export started";
    const std::string Png = Archive->ReadEntry(I);
    const std::string File = Dir.File("entry.png");
    WriteFileAtomic(File, Png);
    EXPECT_EQ(std::system(("pngcheck -q " + File + " >/dev/null").c_str()), 0) << "a standard PNG";
    const TImageSurface P = TImageSurface::CreateFromPNGData(Png);
    // "High" doubles the "Normal" size (each side rounded on its own).
    EXPECT_NEAR(P.GetWidth(), 2 * Expected[I].Width, 2);
    EXPECT_NEAR(P.GetHeight(), 2 * Expected[I].Height, 2);
    std::set<uint32_t> Colours;
    for (int Y = 0; Y < P.GetHeight(); Y += 2)
      for (int X = 0; X < P.GetWidth(); X += 2) Colours.insert(PixelOf(P, X, Y));
    EXPECT_GT(Colours.size(), 2u) << "the picture shows the topics, not only the background";
  }
}

TEST_F(SlideExport, AFailureLeavesTheOldArchiveAndTheMapStateAsTheyWere) {
  const std::string Zip = Dir.File("Plan.zip");
  WriteFileAtomic(Zip, "the old archive");
  int Drawn = 0;
  // The second picture fails, after the first slide has expanded A and B's slide is next.
  const TSlideRenderer FailSecond = [&](TMindMap& M, const std::vector<TMindMapNode*>& Topics, TSlideFocus F,
                                        double Scale) {
    if (++Drawn == 2) throw EPictureError("injected");
    return TMindMapPainter::CreateSlideBitmap(M, Topics, F, Scale);
  };
  EXPECT_THROW(ExportSlidesToArchive(Map, Slides, Focus, 1.0, Zip, FailSecond), EPictureError);
  EXPECT_EQ(Drawn, 2);
  EXPECT_EQ(ReadFileBytes(Zip), "the old archive");
  EXPECT_EQ(State(), Before);
  EXPECT_FALSE(Map.IsUpdating()) << "the update bracket is closed";
  std::vector<std::string> Left;
  for (const auto& E : std::filesystem::directory_iterator(Dir.Path())) Left.push_back(E.path().filename().string());
  EXPECT_EQ(Left, std::vector<std::string>{"Plan.zip"}) << "no temporary file stays behind";

  // A folder nobody may write to: nothing is drawn and the map stays as it is.
  Drawn = 0;
  EXPECT_THROW(ExportSlidesToArchive(Map, Slides, Focus, 1.0, "/proc/iw-slides.zip", FailSecond), EArchiveError);
  EXPECT_THROW(ExportSlidesToArchive(Map, Slides, Focus, 1.0, Dir.File("no/such/folder.zip"), FailSecond),
               EArchiveError);
  EXPECT_EQ(Drawn, 0);
  EXPECT_EQ(State(), Before);
}

}  // namespace
}  // namespace iw
