// OPML and plain text from the clipboard pasted as topics through the real readers: paste below the
// selected topic, paste as central themes, a new map from the clipboard, and "Paste Text as List".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ExchangeTestKit.h"
#include "foundation/ClassEx.h"
#include "foundation/IWUndoManagers.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapClipboard.h"
#include "model/format/IwdxFormat.h"

namespace iw {
namespace {

using iwtest::BuildOutline;
using iwtest::Dump;
using iwtest::FindTopic;

// Pastes outlines from an in-memory clipboard into a small map and compares the resulting tree,
// undo history and selection. The fixture builds "Target" with the child "Old" and selects
// "Target", the place where pasted topics go. Tests put text on the board, run a paste or
// InitFromClipboard, and read the map back with Dump, which shows depth as tabs. Tests that paste
// repeatedly undo and select the target again, so that the next paste starts from the same state.
// This sample has two roots, "a" with the child "b", and "c".
const std::string Opml =
    "<?xml version=\"1.0\"?><opml><body><outline text=\"a\"><outline text=\"b\"/></outline>"
    "<outline text=\"c\"/></body></opml>";

class ForeignClipboard : public testing::Test {
 protected:
  void SetUp() override {
    // Dumps show texts as pasted, without the line breaks of the default wrap.
    EditorPreferences().UseDefaultWrap = false;
    BuildOutline(Map, "Target\n\tOld");
    Map.Selection().SelectElement(Map.GetCentralTheme(0));
  }
  // The wrap preference is shared beyond this fixture, so the value found at the start is put
  // back.
  void TearDown() override { EditorPreferences().UseDefaultWrap = SavedWrap; }

  // Initialised while the fixture is constructed, which is before SetUp changes the preference.
  const bool SavedWrap = EditorPreferences().UseDefaultWrap;
  iwtest::TScopedForeignFormats Formats;
  iwtest::TScopedMemoryClipboard Board;
  TMindMap Map;
};

TEST_F(ForeignClipboard, OpmlPastesAsTopicsUnderTheSelectedTopicInOneStep) {
  // The second text starts with a UTF-8 byte order mark and two spaces; the OPML must be
  // recognised behind them.
  for (const std::string& Text : {Opml, "\xEF\xBB\xBF  " + Opml}) {
    Board.SetText(Text);
    const int Steps = Map.GetUndoCount();
    Map.Clipboard().Paste();
    EXPECT_EQ(Dump(Map), "Target\n\tOld\n\ta\n\t\tb\n\tc\n");
    EXPECT_EQ(Map.GetUndoCount(), Steps + 1);
    EXPECT_EQ(Map.GetUndoCaption(), "Paste");
    // After the paste the first pasted root is selected, so "Target" has to be selected again
    // before the next round.
    EXPECT_EQ(Map.Selection().GetSelectedElement(), FindTopic(Map, "a"));
    // Pasting leaves the clipboard as it was: the OPML text alone, with no parcel of ours.
    EXPECT_FALSE(Clipboard().HasFormat(iwdx::ClipboardSelectionFormat));
    EXPECT_EQ(Clipboard().GetText(MaxClipboardTextBytes), Text);
    Map.Undo();
    EXPECT_EQ(Dump(Map), "Target\n\tOld\n");
    Map.Selection().SelectElement(Map.GetCentralTheme(0));
  }
}

TEST_F(ForeignClipboard, PastedRootsFollowAnAutomaticLayout) {
  Board.SetText(Opml);
  Map.Clipboard().Paste();
  // The layout given to a pasted root depends on its parent: below a free topic it gets a layout
  // of its own, below a list it takes lmParent and follows the parent.
  EXPECT_EQ(FindTopic(Map, "a")->GetLayoutMode(), TLayoutMode::lmStrictHorizontal) << "below a free topic";
  Map.Undo();
  Map.GetCentralTheme(0)->SetLayoutMode(TLayoutMode::lmList);
  Map.Selection().SelectElement(Map.GetCentralTheme(0));
  Board.SetText(Opml);
  Map.Clipboard().Paste();
  EXPECT_EQ(FindTopic(Map, "a")->GetLayoutMode(), TLayoutMode::lmParent);
  EXPECT_EQ(FindTopic(Map, "c")->GetLayoutMode(), TLayoutMode::lmParent);
}

TEST_F(ForeignClipboard, OpmlAsCentralThemesAndTextThatIsNoOpml) {
  Board.SetText(Opml);
  Map.Clipboard().PasteAsCentralTheme();
  // The two roots become central themes beside "Target" instead of its children.
  EXPECT_EQ(Dump(Map), "Target\n\tOld\na\n\tb\nc\n");

  // Without the XML declaration the text is plain text: one topic holding it.
  Map.Selection().SelectElement(FindTopic(Map, "Old"));
  Board.SetText("<opml><body><outline text=\"x\"/></body></opml>");
  Map.Clipboard().Paste();
  ASSERT_EQ(FindTopic(Map, "Old")->GetChildCount(), 1);
  EXPECT_EQ(FindTopic(Map, "Old")->GetChild(0)->GetText(), "<opml><body><outline text=\"x\"/></body></opml>");
}

TEST_F(ForeignClipboard, BrokenOpmlIsReportedAndChangesNothing) {
  // The outline element is still open when body is closed, so the text is not well-formed XML.
  Board.SetText("<?xml version=\"1.0\"?><opml><body><outline text=\"a\"></body></opml>");
  const int Steps = Map.GetUndoCount();
  try {
    Map.Clipboard().Paste();
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    // Position 0 means the message starts with this text; the details after "Error " are left
    // open.
    EXPECT_EQ(E.Message.find("The copied opml contains an error. Please fix and try again:\r\rError "), 0u)
        << E.Message;
  }
  EXPECT_EQ(Dump(Map), "Target\n\tOld\n");
  EXPECT_EQ(Map.GetUndoCount(), Steps);
}

TEST_F(ForeignClipboard, NewMapsFromOpmlAndText) {
  struct TCase {
    const char* Name;
    std::string Clipboard;
    std::string Dump;
  };
  // A nested text keeps its top lines as central themes. Lines without any nesting are gathered
  // under a central theme "Imported Text". OPML that holds no outline falls back to plain text, so
  // its markup becomes the topic's text.
  for (const TCase& Case : {
           TCase{"OPML", Opml, "a\n\tb\nc\n"},
           TCase{"OPML without outlines is read as text", "<?xml version=\"1.0\"?><opml><body/></opml>",
                 "<?xml version=\"1.0\"?><opml><body/></opml>\n"},
           TCase{"plain text", "one\n\ttwo\nthree", "one\n\ttwo\nthree\n"},
           TCase{"plain lines", "one\ntwo", "Imported Text\n\tone\n\ttwo\n"},
       }) {
    SCOPED_TRACE(Case.Name);
    Board.SetText(Case.Clipboard);
    TMindMap New;
    EXPECT_TRUE(New.Clipboard().InitFromClipboard());
    EXPECT_EQ(Dump(New), Case.Dump);
  }
  Board.SetText(" \n\t ");
  TMindMap Blank;
  // Blank text is no error: the call returns false, unlike the broken OPML below, which throws and
  // leaves the new map without nodes.
  EXPECT_FALSE(Blank.Clipboard().InitFromClipboard());
  Board.SetText("<?xml version=\"1.0\"?><opml><body><outline></opml>");
  TMindMap Broken;
  EXPECT_THROW(Broken.Clipboard().InitFromClipboard(), Exception);
  EXPECT_EQ(Broken.GetNodeCount(), 0);
}

// Texts over the topics' limit are cut as an outline is read or pasted: once the paste or the new
// map is done, the user is told once, however many texts were cut, and of nothing when none was.
TEST_F(ForeignClipboard, OutlineTextsCutToTheLimitAreToldOnce) {
  // Ten bytes over the limit, which is counted in bytes; with the letter x that equals characters.
  const std::string Long(MaxTopicTextBytes + 10, 'x');
  // B is nested in A, so texts on two levels are cut in the same paste.
  const auto OpmlOf = [](const std::string& A, const std::string& B) {
    return "<?xml version=\"1.0\"?><opml><body><outline text=\"" + A + "\"><outline text=\"" + B +
           "\"/></outline></body></opml>";
  };
  struct TWay {
    const char* Name;
    std::function<void(TMindMap&)> Run;
    // Tells whether Run changes the map it is given, and so whether there is a paste to check and
    // undo.
    bool Pastes;
  };
  const TWay Ways[] = {
      {"paste", [](TMindMap& M) { M.Clipboard().Paste(); }, true},
      {"paste as central themes", [](TMindMap& M) { M.Clipboard().PasteAsCentralTheme(); }, true},
      {"paste text as list",
       [](TMindMap& M) { TPlainTextImporter::PasteAsList(M, Clipboard().GetText(MaxClipboardTextBytes).value_or("")); },
       true},
      {"new map",
       [](TMindMap&) {
         TMindMap New;
         EXPECT_TRUE(New.Clipboard().InitFromClipboard());
       },
       false},
  };
  struct TText {
    const char* Name;
    std::string Clipboard;
    size_t Notices;
  };
  const TText Texts[] = {
      {"OPML with two long texts", OpmlOf(Long, Long), 1},
      {"OPML with short texts", OpmlOf("a", "b"), 0},
      {"text outline with two long lines", Long + "\n\t" + Long, 1},
      {"text outline with short lines", "a\n\tb", 0},
  };
  for (const TWay& Way : Ways)
    for (const TText& Text : Texts) {
      SCOPED_TRACE(std::string(Way.Name) + ", " + Text.Name);
      Board.SetText(Text.Clipboard);
      // Created anew for each combination, so the count covers a single run.
      iwtest::TNoticeRecorder Notices;
      Way.Run(Map);
      // Must stop the test on a mismatch, since the next line reads the first item.
      ASSERT_EQ(Notices.Items.size(), Text.Notices);
      if (Text.Notices) EXPECT_EQ(Notices.Items[0].Title, "Text shortened");
      if (Way.Pastes) {
        const TMindMapNode* Pasted = Map.Selection().GetSelectedNode();
        ASSERT_TRUE(Pasted);
        EXPECT_LE(Pasted->GetText().size(), MaxTopicTextBytes);
        // Takes the topics out again, so the sixteen combinations do not pile up in the map.
        Map.Undo();
        Map.Selection().SelectElement(Map.GetCentralTheme(0));
      }
    }
}

TEST_F(ForeignClipboard, PasteTextAsListNestsTheLinesInOneStep) {
  TMindMapNode* Free = FindTopic(Map, "Old");
  Free->SetLayoutMode(TLayoutMode::lmFree);
  Map.Selection().SelectElement(Free);
  // With two topics selected, the lines still go below "Old", which was selected first.
  Map.Selection().ToggleSelected(Map.GetCentralTheme(0), TSelectionRole::srAdded);
  const int Steps = Map.GetUndoCount();
  // The empty line and the one with two spaces are skipped, and the carriage return after "b" is
  // dropped. The tab puts "b" under "a", while "c" returns to the top level of the list.
  TPlainTextImporter::PasteAsList(Map, "a\n\n\tb\r\n  \nc");
  EXPECT_EQ(Dump(Map), "Target\n\tOld\n\t\ta\n\t\t\tb\n\t\tc\n");
  EXPECT_EQ(Map.GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map.GetUndoCaption(), "Paste Text as List");
  // The whole pasted list is selected, nested topics included, and the topics selected before are
  // not.
  EXPECT_EQ(Map.Selection().GetSelection(etsNodes),
            (std::vector<TMindMapElement*>{FindTopic(Map, "a"), FindTopic(Map, "b"), FindTopic(Map, "c")}));
  // Arranged in a column beside the topic, which keeps its own layout kind.
  EXPECT_EQ(Free->GetLayoutMode(), TLayoutMode::lmFree);
  EXPECT_NE(FindTopic(Map, "a")->Position().X, Free->Position().X);
  // The same X with a growing Y means one column, in the order of the lines; the tolerance allows
  // for floating-point error.
  EXPECT_NEAR(FindTopic(Map, "a")->Position().X, FindTopic(Map, "c")->Position().X, 1e-6);
  EXPECT_LT(FindTopic(Map, "a")->Position().Y, FindTopic(Map, "c")->Position().Y);
  Map.Undo();
  EXPECT_EQ(Dump(Map), "Target\n\tOld\n");

  // Only blank lines: an error, and nothing recorded.
  Map.Selection().SelectElement(FindTopic(Map, "Old"));
  const int Before = Map.GetUndoCount();
  try {
    TPlainTextImporter::PasteAsList(Map, " \n\t\n");
    ADD_FAILURE() << "no error";
  } catch (const ZADIzuzaVevudurov& E) {
    EXPECT_EQ(E.Message, "No topic text found on clipboard");
  }
  // The failed paste must leave no undo step behind.
  EXPECT_EQ(Map.GetUndoCount(), Before);

  // Without a selected topic nothing happens.
  Map.Selection().ResetSelection();
  // The text itself would be valid, so the unchanged map is due to the empty selection alone.
  TPlainTextImporter::PasteAsList(Map, "x");
  EXPECT_EQ(Dump(Map), "Target\n\tOld\n");
  EXPECT_EQ(Map.GetUndoCount(), Before);
}

}  // namespace
}  // namespace iw
