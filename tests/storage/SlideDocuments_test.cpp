// Slides travel with their document: a map with slides saved through its storage and opened again
// keeps every slide's topics and recorded state (read back by the developer's driver), and the
// driver's slide export writes one picture per slide that shows a topic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "StorageTestKit.h"
#include "TestKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/MapSlides.h"
#include "model/format/IwdxArchivers.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iw {
namespace {

class SlideDocuments : public iwtest::TStorageTest {};

TEST_F(SlideDocuments, SlidesSavedWithTheDocumentComeBackAndExportAsPictures) {
  const std::string Path = Doc("Plan 2.0.iwdx");
  WriteDocument(Path, {.Topics = 1});
  TExternalProvider Provider{TProviderKind::pkLocal, Docs};
  {
    std::unique_ptr<TMindMapStorage> S = Provider.OpenStorage(Path);
    S->Open();
    TMindMap Map(&S->GetImageStore());
    Map.LoadFromText(S->ReadMindMapXml(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    TMindMapNode* Root = Map.GetCentralTheme(0);
    Root->SetGuid("gRoot");
    auto Add = [&Map](TMindMapNode* Parent, const char* Text) {
      TMindMapNode* N = Map.NewNode(Parent, {});
      N->SetText(Text, tfPlain);
      N->SetGuid(std::string("g") + Text);
      return N;
    };
    TMindMapNode* A = Add(Root, "A");
    Add(A, "A1");
    TMindMapNode* B = Add(Root, "B");
    TMindMapNode* Gone = Add(Root, "Gone");
    TMapSlides Slides(Map);
    const std::vector<TMindMapNode*> First{Root, A}, Second{Gone}, Third{B};
    Slides.AddSlide()->Capture(&First);
    A->SetCollapsed(true);
    B->SetHidden(true);
    Slides.AddSlide()->Capture(&Second);
    Map.DeleteNode(Gone);
    Slides.AddSlide()->Capture(&Third);
    Map.SetModified(true);
    ASSERT_TRUE(S->Save(Map, &Slides));
    S->Close();
  }

  iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "slides", Path});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  // The topic of the second slide was gone when the document was saved: the slide stays, empty.
  EXPECT_EQ(R.Out,
            "{\"count\":3,\"slides\":[{\"topics\":[\"gRoot\",\"gA\"],\"states\":0},"
            "{\"topics\":[],\"states\":2},{\"topics\":[\"gB\"],\"states\":2}]}\n");

  const std::string Zip = Dir.File("slides.zip");
  R = iwtest::RunProgram({IW_IWDEV_PATH, "slide-export", Path, Zip, "--scale", "2"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Out.find("\"name\":\"Slide 1.png\""), std::string::npos) << R.Out;
  EXPECT_EQ(R.Out.find("Slide 2.png"), std::string::npos) << "the slide whose topic is gone is left out";
  EXPECT_NE(R.Out.find("\"name\":\"Slide 3.png\""), std::string::npos) << R.Out;
  auto Archive = TZipArchiveReader::OpenFile(Zip);
  EXPECT_EQ(Archive->GetEntryCount(), 2);
  EXPECT_EQ(iwtest::RunProgram({"/usr/bin/unzip", "-tq", Zip}).ExitCode, 0);

  // Bad arguments are refused without writing anything.
  EXPECT_EQ(iwtest::RunProgram({IW_IWDEV_PATH, "slide-export", Path}).ExitCode, 2);
  EXPECT_EQ(iwtest::RunProgram({IW_IWDEV_PATH, "slide-export", Path, Zip, "--scale", "0"}).ExitCode, 2);
  EXPECT_NE(iwtest::RunProgram({IW_IWDEV_PATH, "slides", Dir.File("missing.iwdx")}).ExitCode, 0);
}

}  // namespace
}  // namespace iw
