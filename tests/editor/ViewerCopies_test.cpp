// The viewer's copies to the clipboard: the map or the selected branches as a picture, and as text
// through the writer of the outline and OPML formats, whichever is registered.
#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "foundation/CairoSurfaces.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Clipboard.h"
#include "platform/SysUtils.h"

namespace {

using namespace iw;

// Writes which part of the map it was asked for.
class TScopeWriter : public TIWMindMapWriterBase {
 public:
  using TIWMindMapWriterBase::TIWMindMapWriterBase;
  std::string WriteMap(TMapScope Scope) override {
    return Scope == TMapScope::msWholeMap ? "whole map" : "selected branches";
  }
};

class ViewerCopies : public testing::Test, public iwtest::TViewerFixture {
 protected:
  void SetUp() override { SetClipboard(nullptr); }
  void TearDown() override { SetClipboard(nullptr); }
  static TMemoryClipboard& Board() { return static_cast<TMemoryClipboard&>(Clipboard()); }
};

TEST_F(ViewerCopies, PictureOfTheMapOrOfTheSelectedBranches) {
  TMindMapNode* Far = Add(Root, 400, 0, "Far");
  TMindMapNode* Near = Add(Root, 0, 100, "Near");
  Map().NewCrossLink(Near, Far);
  Map().UpdateLayout();
  auto CopiedPicture = [] {
    const std::optional<std::string> Png = Clipboard().GetData(ClipboardPngFormat, MaxClipboardPictureBytes);
    if (!Png) return TImageSurface::CreateFromPNGData("");
    return TImageSurface::CreateFromPNGData(*Png);
  };
  Viewer->CopyAsImage(TMapScope::msWholeMap);
  const TImageSurface Whole = CopiedPicture();
  Map().Selection().SelectElement(Near);
  Viewer->CopyAsImage(TMapScope::msSelectedBranches);
  const TImageSurface Branch = CopiedPicture();
  EXPECT_GT(Whole.GetWidth(), Branch.GetWidth() + 300) << "the branch leaves the far topic out";
  EXPECT_GT(Branch.GetWidth(), 60) << "a margin of 30 units on either side";

  Map().Selection().SelectElement(Map().GetCrossLink(0));
  try {
    Viewer->CopyAsImage(TMapScope::msSelectedBranches);
    ADD_FAILURE() << "a cross link is no branch";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "No topics selected");
  }
}

TEST_F(ViewerCopies, TextGoesThroughTheRegisteredWriterOrFailsClearly) {
  // A factory of its own, so that the writer registered here stays in this test.
  std::unique_ptr<TIWFilerFactory> Kept = SetFilerFactory(std::make_unique<TFilerFactory>());
  FilerFactory()->RegisterWriter(WriterClassOf<TScopeWriter>(), TMindMapFormatKind::mfkText);
  Map().Selection().SelectElement(Root);
  Viewer->CopyAsOutline();
  EXPECT_EQ(Board().Content().Text, "whole map");
  Viewer->CopyBranchAsOutline();
  EXPECT_EQ(Board().Content().Text, "selected branches");
  try {
    Viewer->CopyAsOpml(TMapScope::msWholeMap);
    ADD_FAILURE() << "no OPML writer is registered";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message.find("cannot be written"), std::string::npos) << E.Message;
  }
  EXPECT_EQ(Board().Content().Text, "selected branches") << "a failed copy leaves the clipboard alone";
  SetFilerFactory(std::move(Kept));
}

}  // namespace
