// Copy and paste through the X clipboard, with xclip as the other program: what a copy offers,
// and what another program puts there pasted as topics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "TestKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxFormat.h"
#include "platform/Clipboard.h"
#include "platform/Pictures.h"
#include "platform/gui/GtkClipboard.h"

namespace iw {
namespace {

constexpr const char* XClip = "/usr/bin/xclip";

class XClipboard : public testing::Test {
 protected:
  void SetUp() override {
    Previous = SetClipboard(CreateGtkClipboard());
    Map.InitNew("Alpha", "", TNewMapContent::nmCentralTheme);
  }
  void TearDown() override {
    // Taking the clipboard back ends an xclip still serving it.
    Clipboard().SetContent({{{"text/plain", "done"}}, ""});
    iwtest::PumpFor(50);
    SetClipboard(std::move(Previous));
  }

  // What xclip reads from the clipboard under Target.
  static std::string ReadWithXclip(const std::string& Target) {
    return iwtest::RunWithEvents({XClip, "-selection", "clipboard", "-t", Target, "-o"}).Out;
  }
  // xclip takes the clipboard with Data under Target; it stays in the background serving it until
  // another program takes the clipboard.
  bool PutWithXclip(const std::string& Target, const std::string& Data) {
    const std::string File = Dir.File("clip");
    iwtest::WriteFile(File, Data);
    const std::string Command =
        std::string(XClip) + " -selection clipboard -t '" + Target + "' -i '" + File + "' >/dev/null 2>&1";
    if (iwtest::RunWithEvents({"/bin/sh", "-c", Command}).ExitCode != 0) return false;
    return iwtest::PumpUntil([&] { return Clipboard().HasFormat(Target); });
  }

  iwtest::TTestStyles Styles;
  iwtest::TScopedNativeFormat Format;
  iwtest::TTempDir Dir;
  std::unique_ptr<TClipboard> Previous;
  TMindMap Map;
};

TEST_F(XClipboard, ACopyOffersOurFormatsAndPlainText) {
  TMindMapNode* Root = Map.GetCentralTheme(0);
  Map.NewNode(Root, {})->SetText("Child", tfPlain);
  Map.Selection().SelectElement(Root);
  Map.Clipboard().CopyToClipboard();

  const std::string Targets = ReadWithXclip("TARGETS");
  EXPECT_NE(Targets.find(iwdx::ClipboardSelectionFormat), std::string::npos) << Targets;
  EXPECT_NE(Targets.find(iwdx::ClipboardStyleSheetRefFormat), std::string::npos) << Targets;
  EXPECT_NE(Targets.find("UTF8_STRING"), std::string::npos) << Targets;
  EXPECT_EQ(ReadWithXclip("UTF8_STRING"), "Alpha");
  EXPECT_EQ(ReadWithXclip(std::string(iwdx::ClipboardStyleSheetRefFormat)), iwtest::TestSheetKey);
  const std::string Parcel = ReadWithXclip(std::string(iwdx::ClipboardSelectionFormat));
  EXPECT_NE(Parcel.find("<selection type=\"node\">"), std::string::npos) << Parcel;

  // Pasting in this program reads what it offers itself.
  Map.Selection().SelectElement(Root);
  Map.Clipboard().Paste();
  ASSERT_EQ(Root->GetChildCount(), 2);
  EXPECT_EQ(Root->GetChild(1)->GetText(), "Alpha");

  // The same parcel published by another program pastes the branch.
  ASSERT_TRUE(PutWithXclip(std::string(iwdx::ClipboardSelectionFormat), Parcel));
  TMindMap Other;
  Other.InitNew("Other", "", TNewMapContent::nmCentralTheme);
  Other.Selection().SelectElement(Other.GetCentralTheme(0));
  Other.Clipboard().Paste();
  ASSERT_EQ(Other.GetNodeCount(), 3);
  TMindMapNode* Pasted = Other.GetCentralTheme(0)->GetChild(0);
  EXPECT_EQ(Pasted->GetText(), "Alpha");
  EXPECT_EQ(Pasted->GetChild(0)->GetText(), "Child");
}

TEST_F(XClipboard, TextFromAnotherProgramPastesAsATopic) {
  ASSERT_TRUE(PutWithXclip("UTF8_STRING", "  Beta from xclip\n"));
  Map.Selection().SelectElement(Map.GetCentralTheme(0));
  Map.Clipboard().Paste();
  ASSERT_EQ(Map.GetCentralTheme(0)->GetChildCount(), 1);
  EXPECT_EQ(Map.GetCentralTheme(0)->GetChild(0)->GetText(), "Beta from xclip");
  EXPECT_EQ(Map.GetUndoCaption(), "Paste");
}

TEST_F(XClipboard, APictureFromAnotherProgramGoesToTheView) {
  ASSERT_TRUE(PutWithXclip("image/png", TPngImage(30, 20, TPngColorType::RGB).Encode()));
  TPicture Picture;
  ASSERT_TRUE(ReadClipboardPicture(Clipboard(), Picture));
  EXPECT_EQ(Picture.Width(), 30);

  // The view that shows the map installs its image command here (the editor's own tests show that).
  int Inserted = 0;
  Map.Clipboard().OnPastePicture = [&] { ++Inserted; };
  Map.Selection().SelectElement(Map.GetCentralTheme(0));
  Map.Clipboard().Paste();
  EXPECT_EQ(Inserted, 1);
  EXPECT_EQ(Map.GetNodeCount(), 1);
  // The view's image command records the step; a view that added nothing leaves no step behind.
  EXPECT_EQ(Map.GetUndoCount(), 0);
  Map.Clipboard().OnPastePicture = nullptr;
}

}  // namespace
}  // namespace iw
