// OPML and plain text that another program (xclip) puts on the X clipboard pasted as topics.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ExchangeTestKit.h"
#include "TestKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapClipboard.h"
#include "platform/Clipboard.h"
#include "platform/gui/GtkClipboard.h"

namespace iw {
namespace {

class XClipboardOutlines : public testing::Test {
 protected:
  void SetUp() override {
    Previous = SetClipboard(CreateGtkClipboard());
    iwtest::BuildOutline(Map, "Alpha");
    Map.Selection().SelectElement(Map.GetCentralTheme(0));
  }
  void TearDown() override {
    // Taking the clipboard back ends the xclip still serving it.
    Clipboard().SetContent({{{"text/plain", "done"}}, ""});
    iwtest::PumpFor(50);
    SetClipboard(std::move(Previous));
  }

  // xclip takes the clipboard with Text and serves it in the background until someone else takes it.
  bool PutWithXclip(const std::string& Text) {
    return StartXclip(Text) && iwtest::PumpUntil([] { return !ReadClipboardText().empty(); });
  }
  // The bytes of Bytes as the clipboard's UTF-8 text, whatever they are.
  bool StartXclip(const std::string& Bytes) {
    const std::string File = Dir.File("clip");
    iwtest::WriteFile(File, Bytes);
    const std::string Command = "/usr/bin/xclip -selection clipboard -t UTF8_STRING -i '" + File + "' >/dev/null 2>&1";
    if (iwtest::RunWithEvents({"/bin/sh", "-c", Command}).ExitCode != 0) return false;
    return iwtest::PumpUntil([] { return Clipboard().HasText(); });
  }

  iwtest::TScopedForeignFormats Formats;
  iwtest::TTempDir Dir;
  std::unique_ptr<TClipboard> Previous;
  TMindMap Map;
};

TEST_F(XClipboardOutlines, OpmlFromAnotherProgramPastesAsTopics) {
  ASSERT_TRUE(
      PutWithXclip("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"1.0\"><head><title>T</title>"
                   "</head><body><outline text=\"Grüße\"><outline text=\"b\"/></outline></body></opml>\n"));
  Map.Clipboard().Paste();
  EXPECT_EQ(iwtest::Dump(Map), "Alpha\n\tGrüße\n\t\tb\n");
  EXPECT_EQ(Map.GetUndoCaption(), "Paste");
  Map.Undo();
  EXPECT_EQ(iwtest::Dump(Map), "Alpha\n");
}

TEST_F(XClipboardOutlines, TextFromAnotherProgramPastesAsAListAndAsANewMap) {
  ASSERT_TRUE(PutWithXclip("one\n\ttwo\nthree\n"));
  TPlainTextImporter::PasteAsList(Map, ReadClipboardText());
  EXPECT_EQ(iwtest::Dump(Map), "Alpha\n\tone\n\t\ttwo\n\tthree\n");
  EXPECT_EQ(Map.GetUndoCaption(), "Paste Text as List");

  TMindMap New;
  EXPECT_TRUE(New.Clipboard().InitFromClipboard());
  EXPECT_EQ(iwtest::Dump(New), "one\n\ttwo\nthree\n");
}

TEST_F(XClipboardOutlines, TextThatIsNotUtf8IsRefusedForWhatItIs) {
  ASSERT_TRUE(StartXclip("one \xFF\xFE two\n"));
  try {
    ReadClipboardText();
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "The text on the clipboard cannot be pasted: it is not valid UTF-8 text.");
  }
  EXPECT_THROW(TPlainTextImporter::PasteAsList(Map, ReadClipboardText()), Exception);
  EXPECT_EQ(iwtest::Dump(Map), "Alpha\n");
}

}  // namespace
}  // namespace iw
