// The foreign formats through the filer factory, as files and the clipboard reach them: OPML,
// FreeMind and text outlines read and written, the HTML outline written, what every outline import
// ends with, and foreign text that cannot be trusted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExchangeTestKit.h"
#include "TestKit.h"
#include "exchange/ForeignFormats.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/ClassEx.h"
#include "foundation/XMLFilers.h"
#include "model/basics/ModelServices.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/layout/IWNodeLayouters.h"
#include "platform/Registry.h"

namespace iw {
namespace {

using iwtest::BuildOutline;
using iwtest::Dump;
using iwtest::FindTopic;

// The OPML export options are shared by the whole process, so they are set back to their defaults
// both before and after each test. TearDown also runs when an assertion ends a test early, which
// keeps a switched-on option from changing the exact texts expected by the next test.
class ForeignFormats : public testing::Test {
 protected:
  void SetUp() override { SetOpmlExportOptions({}); }
  void TearDown() override { SetOpmlExportOptions({}); }

  // A fresh map with Text imported as Kind; the map is closed and the error passes on when it fails.
  static void Import(TMindMap& Map, std::string_view Text, TMindMapFormatKind Kind) {
    Map.LoadFromText(Text, "", TFailureMode::fmRaise, Kind);
  }
  // The dump has one line per topic with a tab for each level. A line break inside a text shows as
  // "/", and a note follows its topic after " | ", so "C | n1/n2" is the topic C with a note of
  // two lines. A map without topics gives an empty string.
  static std::string Imported(std::string_view Text, TMindMapFormatKind Kind) {
    TMindMap Map;
    Import(Map, Text, Kind);
    return Dump(Map);
  }

  iwtest::TScopedForeignFormats Formats;
};

// Put in front of most XML samples. The decoding test cuts it off again by its length to put
// another declaration in its place, so that sample has to begin with exactly this text.
const std::string Xml = "<?xml version=\"1.0\"?>";

// ---- OPML

TEST_F(ForeignFormats, OpmlIsWrittenAsTheFormatSaysAndReadBack) {
  TMindMap Map;
  BuildOutline(Map, "Root\n\tA\n\t\tB\n\tC");
  // Inside the model a line break is a single \r. The cases below follow what each format makes of
  // it.
  FindTopic(Map, "A")->SetText("A1\rA2", tfPlain);
  FindTopic(Map, "C")->SetNote("n1\rn2", tfPlain);
  const std::string Text = Map.SaveToText(TMindMapFormatKind::mfkOpml);
  // The whole text is compared, so this also fixes the layout: CRLF line ends, one tab for each
  // level, leaf outlines closed in their own tag, and the title taken from the central theme. The
  // breaks of A and of the note are written as blanks.
  EXPECT_EQ(Text,
            "<?xml version=\"1.0\"?>\r\n<opml version=\"1.0\">\r\n\t<head>\r\n\t\t<title>Root</title>\r\n"
            "\t</head>\r\n\t<body>\r\n\t\t<outline text=\"Root\">\r\n\t\t\t<outline text=\"A1 A2\">\r\n"
            "\t\t\t\t<outline text=\"B\"/>\r\n\t\t\t</outline>\r\n\t\t\t<outline text=\"C\" _note=\"n1 n2\"/>\r\n"
            "\t\t</outline>\r\n\t</body>\r\n</opml>\r\n");
  // The round trip loses the breaks, since blanks were written: "A1 A2" comes back as one line.
  EXPECT_EQ(Imported(Text, TMindMapFormatKind::mfkOpml), "Root\n\tA1 A2\n\t\tB\n\tC | n1 n2\n");

  // With the line-feed options on, the breaks travel as character references and come back.
  SetOpmlExportOptions({.TextLineFeeds = true, .NoteLineFeeds = true});
  const std::string WithFeeds = Map.SaveToText(TMindMapFormatKind::mfkOpml);
  // The break must be a character reference. A literal line feed in an attribute value is turned
  // into a blank by an XML parser, so it would not come back as a break.
  EXPECT_NE(WithFeeds.find("text=\"A1&#xA;A2\""), std::string::npos) << WithFeeds;
  EXPECT_NE(WithFeeds.find("_note=\"n1&#xA;n2\""), std::string::npos) << WithFeeds;
  EXPECT_EQ(Imported(WithFeeds, TMindMapFormatKind::mfkOpml), "Root\n\tA1/A2\n\t\tB\n\tC | n1/n2\n");
}

TEST_F(ForeignFormats, OpmlExportLeavesOutEmptyValuesAndUnselectedBranches) {
  TMindMap Map;
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkOpml), "") << "a map without central themes is an empty text";
  // The second line has a tab and no text, which makes an empty topic below Root.
  BuildOutline(Map, "Root\n\t\n\tA");
  // A note of nothing but blanks counts as empty and gets no attribute.
  FindTopic(Map, "A")->SetNote("   ", tfPlain);
  const std::string Text = Map.SaveToText(TMindMapFormatKind::mfkOpml);
  // The empty topic keeps its element, without a text attribute, so the structure of the outline
  // is not changed.
  EXPECT_NE(Text.find("<outline/>"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("_note"), std::string::npos) << Text;

  // Selected branches with nothing selected: the header and an empty body.
  const std::string None = Map.SaveToText(TMindMapFormatKind::mfkOpml, TMapScope::msSelectedBranches);
  EXPECT_NE(None.find("<body/>"), std::string::npos) << None;
  EXPECT_EQ(None.find("<outline"), std::string::npos) << None;
  // The selected branch becomes the only outline in the body, and on import a single outline is
  // the central theme, so A comes back without its former parent.
  Map.Selection().SelectElement(FindTopic(Map, "A"));
  EXPECT_EQ(
      Imported(Map.SaveToText(TMindMapFormatKind::mfkOpml, TMapScope::msSelectedBranches), TMindMapFormatKind::mfkOpml),
      "A\n");
}

TEST_F(ForeignFormats, OpmlDocumentsOfEveryShape) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Dump;
  };
  const std::string Three = "<outline text=\"a\"/><outline text=\"b\"/><outline text=\"c\"/>";
  // The title matters only when the body has several outlines: a filled title then becomes the
  // theme above them, and with an empty one they stay separate central themes. A single outline is
  // the theme itself and the title T is dropped.
  for (const TCase& Case : {
           TCase{"names in any case, other elements and attributes skipped",
                 Xml + "<OPML Version=\"2.0\"><Body><Outline TEXT=\"x\" _NOTE=\"y\" extra=\"1\"><p/><OUTLINE "
                       "text=\"z\"/></Outline></Body></OPML>",
                 "x | y\n\tz\n"},
           TCase{"one outline under a title is the central theme",
                 Xml + "<opml><head><title>T</title></head><body><outline text=\"a\"/></body></opml>", "a\n"},
           TCase{"several outlines under a title",
                 Xml + "<opml><head><title>T</title></head><body>" + Three + "</body></opml>", "T\n\ta\n\tb\n\tc\n"},
           TCase{"several outlines under an empty title",
                 Xml + "<opml><head><title></title></head><body>" + Three + "</body></opml>", "a\nb\nc\n"},
           TCase{"a body without outlines", Xml + "<opml><body/></opml>", ""},
       }) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Imported(Case.Text, TMindMapFormatKind::mfkOpml), Case.Dump);
  }
}

// The failures are raised at different points: a wrong root element, a missing body, and XML that
// cannot be parsed.
TEST_F(ForeignFormats, AFailedImportLeavesNoHalfMapAndSaysWhy) {
  struct TCase {
    const char* Name;
    TMindMapFormatKind Kind;
    std::string Text;
    std::string Message;
  };
  for (const TCase& Case : {
           TCase{"OPML without opml", TMindMapFormatKind::mfkOpml, Xml + "<outline text=\"a\"/>",
                 "Invalid opml document"},
           TCase{"OPML without body", TMindMapFormatKind::mfkOpml, Xml + "<opml><head/></opml>",
                 "Invalid opml document"},
           TCase{"FreeMind whose root is not map", TMindMapFormatKind::mfkFreeMind,
                 "<mindmap><node TEXT=\"a\"/></mindmap>", "Invalid FreeMind document"},
           TCase{"broken XML", TMindMapFormatKind::mfkOpml, Xml + "<opml><body><outline text=\"a\"></body></opml>",
                 "Error "},
       }) {
    SCOPED_TRACE(Case.Name);
    TMindMap Map;
    // The map holds a topic before the import, so a count of 0 afterwards shows that the old
    // content is gone as well and not only that nothing was added.
    BuildOutline(Map, "Old");
    try {
      Import(Map, Case.Text, Case.Kind);
      ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
      // Only a part of the message is looked for, because for broken XML just its beginning is
      // fixed here.
      EXPECT_NE(E.Message.find(Case.Message), std::string::npos) << E.Message;
    }
    // The exception leaves a closed map behind, so a caller that catches it has to load or build
    // anew before using the map.
    EXPECT_FALSE(Map.IsLoaded());
    EXPECT_EQ(Map.GetNodeCount(), 0);
  }
}

TEST_F(ForeignFormats, OpmlLineFeedOptionsAreKeptInTheRegistry) {
  TRegistryHive Hive;
  // Loading from a hive without the key also writes: the key and its values are there afterwards,
  // as the checks below show.
  LoadOpmlExportOptions(Hive, "Root");
  EXPECT_FALSE(OpmlExportOptions().TextLineFeeds);
  TRegistry Registry(Hive);
  ASSERT_TRUE(Registry.OpenKey("Root\\OpmlExport", false)) << "made when missing";
  EXPECT_TRUE(Registry.ValueExists("TextLineFeeds"));
  // The switches are stored as integers, though they are written and read as booleans.
  EXPECT_EQ(Registry.GetDataType("NoteLineFeeds"), TRegDataType::rdInteger);
  Registry.WriteBool("NoteLineFeeds", true);
  // The second load must take over the changed value and leave the other switch off, so values
  // that exist are read and not overwritten by the defaults.
  LoadOpmlExportOptions(Hive, "Root");
  EXPECT_FALSE(OpmlExportOptions().TextLineFeeds);
  EXPECT_TRUE(OpmlExportOptions().NoteLineFeeds);
}

// ---- FreeMind

TEST_F(ForeignFormats, FreeMindIsWrittenWithoutDeclarationAndReadBack) {
  TMindMap Map;
  BuildOutline(Map, "Root");
  // Unlike OPML, the text begins with the map element itself and has no XML declaration.
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkFreeMind),
            "<map version=\"0.9.0\">\r\n\t<node TEXT=\"Root\"/>\r\n</map>\r\n");

  BuildOutline(Map, "Root\n\tA\n\tB");
  FindTopic(Map, "A")->SetText("two\rlines", tfPlain);
  FindTopic(Map, "B")->SetNote("first\rsecond", tfPlain);
  const std::string Text = Map.SaveToText(TMindMapFormatKind::mfkFreeMind);
  // A topic text goes into the TEXT attribute, where its break becomes a blank, just as in OPML
  // without the line-feed options.
  EXPECT_NE(Text.find("<node TEXT=\"two lines\"/>"), std::string::npos) << Text;
  // A note is written as rich content, an HTML document inside the node. There the \r stays in the
  // text as it is, and it is the import that joins the two parts with a blank.
  EXPECT_NE(Text.find("<richcontent TYPE=\"NOTE\">\r\n\t\t\t\t<html>\r\n\t\t\t\t\t<head/>\r\n\t\t\t\t\t<body>\r\n"
                      "\t\t\t\t\t\t<p>\r\nfirst\rsecond\r\n"),
            std::string::npos)
      << Text;
  // Each text between tags is one line of a rich content, its own breaks joined by blanks.
  EXPECT_EQ(Imported(Text, TMindMapFormatKind::mfkFreeMind), "Root\n\ttwo lines\n\tB | first second\n");
}

TEST_F(ForeignFormats, FreeMindRichContentAndLinks) {
  // Element names come in capitals and the TYPE value in small letters, and both have to be
  // recognised. The note is escaped twice: XML parsing turns "&amp;lt;" into "&lt;", and reading
  // that as HTML gives "<". The empty NOTE of the second node and the icon must not upset the
  // import.
  const std::string Text =
      "<MAP><node TEXT=\"Root\" LINK=\"https://example.org/\">"
      "<richcontent TYPE=\"node\"><html><body><p>word <b>bold</b></p></body></html></richcontent>"
      "<richcontent TYPE=\"NOTE\"><html><body><p>&amp;lt;tag&amp;gt;</p><!-- no --></body></html></richcontent>"
      "<node TEXT=\"keeps\"><richcontent TYPE=\"NOTE\"><html/></richcontent></node>"
      "<icon BUILTIN=\"yes\"/></node></MAP>";
  TMindMap Map;
  Import(Map, Text, TMindMapFormatKind::mfkFreeMind);
  // The rich content of the node replaces its TEXT attribute. It has two pieces of text, "word "
  // and "bold", and each becomes a line of its own, hence "Root/word/bold". The HTML comment adds
  // nothing to the note.
  EXPECT_EQ(Dump(Map), "Root/word/bold | <tag>\n\tkeeps\n");
  const TDiagramLink* Link = Map.GetCentralTheme(0)->GetLink();
  ASSERT_NE(Link, nullptr);
  EXPECT_EQ(Link->GetKind(), dlkUrl);
  EXPECT_EQ(Link->GetTarget(), "https://example.org/");
}

// ---- Text outlines

TEST_F(ForeignFormats, TextOutlinesAreWrittenWithNotesAndFreeTexts) {
  TMindMap Map;
  // The topic of one blank has to be written as something, since blank lines are not topics on
  // import. It appears as "unnamed topic".
  BuildOutline(Map, "Root\n\t \n\tA\n\t\tB");
  TMindMapNode* A = FindTopic(Map, "A");
  A->SetText("A1\rA2", tfPlain);
  A->SetNote("n1  \rn2", tfPlain);
  // The free texts of a topic share one bracket block after the note's block, with a line holding
  // only the indentation between one text and the next.
  A->AddText()->SetText("free one", tfPlain);
  A->AddText()->SetText("free\rtwo", tfPlain);
  // The brackets and the lines between them are indented like their topic, not like its children;
  // the import recognises a block by that. Blanks at the end of a line are cut, so "n1  " is
  // written as "n1".
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkText),
            "Root\r\n\tunnamed topic\r\n\tA1 A2\r\n\t[\r\n\tn1\r\n\tn2\r\n\t]\r\n\t[\r\n\tfree one\r\n\t\r\n\tfree\r\n"
            "\ttwo\r\n\t]\r\n\t\tB\r\n");
  // A selected branch starts without indentation, whatever its level.
  Map.Selection().SelectElement(A);
  // "A1 A2" and its CRLF are seven characters, so the comparison covers the whole first line and
  // shows that no tab comes before it.
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkText, TMapScope::msSelectedBranches).substr(0, 7), "A1 A2\r\n");
  // The child keeps its distance to the branch: B, two levels below Root, now has one tab.
  EXPECT_NE(Map.SaveToText(TMindMapFormatKind::mfkText, TMapScope::msSelectedBranches).find("\r\n\tB\r\n"),
            std::string::npos);
  // Read again, the second block (the free texts) ends as the note.
  EXPECT_EQ(Imported(Map.SaveToText(TMindMapFormatKind::mfkText), TMindMapFormatKind::mfkText),
            "Root\n\tunnamed topic\n\tA1 A2 | free one//free/two\n\t\tB\n");
  // With nothing selected the text outline is empty, whereas OPML still writes its header and an
  // empty body.
  Map.Selection().ResetSelection();
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkText, TMapScope::msSelectedBranches), "");
}

TEST_F(ForeignFormats, TextOutlineLinesBecomeTopicsAndNotes) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Dump;
  };
  // A block is a note only if it stands at the indentation of its topic and is closed there;
  // otherwise its lines, brackets included, are topics. Tabs count as indentation here, while the
  // one or two blanks before x and y do not. Several roots are put below "Imported Text" when none
  // has a child, and stay as they are when one does. The three blank lines between x and y give
  // four breaks, "x////y".
  for (const TCase& Case : {
           TCase{"a line of another indentation ends a block", "A\n[\n x \n\ty\n]\n", "A\n[\nx\n\ty\n]\n"},
           TCase{"the note block", "A\n[\nx\n  y\n]\nB", "Imported Text\n\tA | x/y\n\tB\n"},
           TCase{"a block indented deeper is topics", "A\n\t[\n\tx\n\t]", "A\n\t[\n\tx\n\t]\n"},
           TCase{"an unclosed block is topics", "A\n[\nx", "Imported Text\n\tA\n\t[\n\tx\n"},
           TCase{"deep indentation below a root is a child", "A\n\t\t\tB\n\tC", "A\n\tB\n\tC\n"},
           TCase{"several roots go below one theme", "a\r\nb\rc", "Imported Text\n\ta\n\tb\n\tc\n"},
           TCase{"blank lines make no topics", "\na\n\n\t\n \n\tb\n\n", "a\n\tb\n"},
           TCase{"blank lines in a note are its empty lines, whatever their indentation", "A\n[\nx\n\n\t\n  \ny\n]\nB",
                 "Imported Text\n\tA | x////y\n\tB\n"},
           TCase{"several roots with children stay several", "a\n\tb\nc", "a\n\tb\nc\n"},
           TCase{"one line", "only", "only\n"},
       }) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Imported(Case.Text, TMindMapFormatKind::mfkText), Case.Dump);
  }
}

// ---- HTML outline

TEST_F(ForeignFormats, HtmlOutlinesNestOrderedLists) {
  TMindMap Map;
  // A map without a central theme gives an empty text and not an empty page.
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkHtml), "");
  BuildOutline(Map, "Root\n\tA & B\n\tC");
  TMindMapNode* A = FindTopic(Map, "A & B");
  A->SetText("A & B\rsecond", tfPlain);
  // The & of the address has to be escaped in both places it is written, the href attribute and
  // the visible text.
  A->SetUrlLink("https://example.org/?a=1&b=2");
  A->SetNote("note", tfPlain);
  A->AddText()->SetText("label", tfPlain);
  // The order within a list item is fixed: text lines with br between them, the link, the note,
  // the free texts. The children of Root follow in a list inside its own item, and a topic without
  // children gets no list.
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkHtml),
            "<html>\r\n<head>\r\n<title>\r\nRoot\r\n</title>\r\n</head>\r\n<body>\r\n<ol>\r\n<li>\r\nRoot\r\n<ol>\r\n"
            "<li>\r\nA &amp; B\r\n<br/>\r\nsecond\r\n<br/>\r\nLink: \r\n"
            "<a href=\"https://example.org/?a=1&amp;b=2\">\r\nhttps://example.org/?a=1&amp;b=2\r\n</a>\r\n"
            "<p>\r\nnote\r\n</p>\r\n<p>\r\nlabel\r\n</p>\r\n</li>\r\n<li>\r\nC\r\n</li>\r\n</ol>\r\n</li>\r\n</ol>\r\n"
            "</body>\r\n</html>\r\n");
}

TEST_F(ForeignFormats, HtmlOutlinesLinkOnlyAddressesABrowserOpensAsDocuments) {
  struct TCase {
    const char* Target;
    bool Linked;
    std::string Escaped;
  };
  // What comes before the colon decides, whatever its case and even after a leading blank.
  // javascript: and data: targets are written as plain text, while https, mailto and relative
  // paths become anchors.
  for (const TCase& Case :
       {TCase{"javascript:alert(1)", false, "javascript:alert(1)"}, TCase{"JavaScript:x", false, "JavaScript:x"},
        TCase{" javascript:x", false, " javascript:x"}, TCase{"data:text/html,x", false, "data:text/html,x"},
        TCase{"https://example.org/?a=1&b=2", true, "https://example.org/?a=1&amp;b=2"},
        TCase{"mailto:a@b.example", true, "mailto:a@b.example"}, TCase{"notes/a.html", true, "notes/a.html"}}) {
    SCOPED_TRACE(Case.Target);
    TMindMap Map;
    BuildOutline(Map, "Root");
    FindTopic(Map, "Root")->SetUrlLink(Case.Target);
    const std::string Page = Map.SaveToText(TMindMapFormatKind::mfkHtml);
    // The closing li belongs to the expected text, so nothing may follow the link in the item. An
    // address that is not linked still appears after "Link: ".
    const std::string Written =
        Case.Linked ? "Link: \r\n<a href=\"" + Case.Escaped + "\">\r\n" + Case.Escaped + "\r\n</a>\r\n</li>"
                    : "Link: \r\n" + Case.Escaped + "\r\n</li>";
    EXPECT_NE(Page.find(Written), std::string::npos) << Page;
    // Looks for an anchor anywhere in the page, so one in an unexpected place also fails the case.
    EXPECT_EQ(Page.find("<a") != std::string::npos, Case.Linked) << Page;
  }
}

// ---- The import finish

TEST_F(ForeignFormats, ImportedBranchesAreStackedStrictlyHorizontal) {
  TMindMap Source;
  // The FreeMind text is written from this map, while the OPML with the same topics is spelled out
  // by hand.
  BuildOutline(Source, "One\n\ta\n\tb\nTwo\n\tc\nThree");
  const std::string Opml = Xml +
                           "<opml><body><outline text=\"One\"><outline text=\"a\"/><outline text=\"b\"/>"
                           "</outline><outline text=\"Two\"><outline text=\"c\"/></outline>"
                           "<outline text=\"Three\"/></body></opml>";
  for (TMindMapFormatKind Kind : {TMindMapFormatKind::mfkOpml, TMindMapFormatKind::mfkFreeMind}) {
    SCOPED_TRACE(FormatExtension(Kind));
    TMindMap Map;
    Import(Map, Kind == TMindMapFormatKind::mfkOpml ? Opml : Source.SaveToText(Kind), Kind);
    ASSERT_EQ(Map.GetCentralThemeCount(), 3);
    double Expected = 0;
    for (TMindMapNode* Root : Map.CentralThemes()) {
      EXPECT_EQ(Root->GetLayoutMode(), TLayoutMode::lmStrictHorizontal);
      std::vector<TMindMapNode*> Branch;
      Root->AddSubtreeToList(Branch);
      // The bounds cover the whole branch, hidden elements and relation parts included, so the
      // distance is measured between complete branches and not between the themes alone.
      const TFloatRect B = TMindMapNode::NodesBounds(Branch, THiddenElements::heInclude, TRelationParts::rpInclude);
      EXPECT_NEAR(B.Top, Expected, 1e-6);
      // Each branch starts 60 below the lower edge of the one before: after a branch at 0 with a
      // height of 100, the next top has to be 160. The first one has to start at 0.
      Expected = B.Top + B.Height + 60;
    }
  }
  // The text outline's one theme too.
  TMindMap Text;
  Import(Text, "a\nb", TMindMapFormatKind::mfkText);
  EXPECT_EQ(Text.GetCentralTheme(0)->GetLayoutMode(), TLayoutMode::lmStrictHorizontal);
}

TEST_F(ForeignFormats, DefaultWrapFollowsTheEditorOption) {
  const std::string Long =
      "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
      "sixteen seventeen eighteen nineteen twenty";
  // The preference is shared by the process, so its value is kept here and put back at the end for
  // the tests that follow.
  const bool Saved = EditorPreferences().UseDefaultWrap;
  for (bool Wrap : {true, false}) {
    SCOPED_TRACE(Wrap);
    EditorPreferences().UseDefaultWrap = Wrap;
    TMindMap Map;
    Import(Map, Long, TMindMapFormatKind::mfkText);
    // The text has no break of its own, so a \r can only come from the wrapping.
    EXPECT_EQ(Map.GetCentralTheme(0)->GetText().find('\r') != std::string::npos, Wrap);
  }
  EditorPreferences().UseDefaultWrap = Saved;
}

// ---- Foreign text that cannot be trusted

TEST_F(ForeignFormats, DeepOutlinesAreCappedAndHugeTextsRefused) {
  std::string Deep;
  for (int I = 0; I < MaxOutlineDepth + 200; ++I) Deep += std::string(static_cast<size_t>(I), '\t') + "t\n";
  TMindMap Map;
  Import(Map, Deep, TMindMapFormatKind::mfkText);
  // The cap must not drop topics: each line still has its node.
  ASSERT_EQ(Map.GetNodeCount(), MaxOutlineDepth + 200);
  int Deepest = 0;
  for (int I = 0; I < Map.GetNodeCount(); ++I) Deepest = std::max(Deepest, Map.GetNode(I)->GetLevel());
  // Levels count from 0, so the deepest one allowed is MaxOutlineDepth - 1. Lines that go deeper
  // end up on that level.
  EXPECT_EQ(Deepest, MaxOutlineDepth - 1);

  // One byte above the limit is enough to be refused. In the OPML case the blanks alone reach the
  // limit and the markup around them goes past it.
  EXPECT_THROW(Import(Map, std::string(MaxForeignTextBytes + 1, 'a'), TMindMapFormatKind::mfkText), EDocumentTooLarge);
  EXPECT_THROW(Import(Map, Xml + "<opml><body>" + std::string(MaxForeignTextBytes, ' ') + "</body></opml>",
                      TMindMapFormatKind::mfkOpml),
               EDocumentTooLarge);
}

TEST_F(ForeignFormats, TextOutlinesAreCheckedBeforeTopicsAreMade) {
  // nothing but blank lines is an empty map
  EXPECT_EQ(Imported(std::string(100000, '\n') + std::string(1000, '\t'), TMindMapFormatKind::mfkText), "");
  // one line too many for a map is refused before a topic is made
  std::string Lines;
  // The loop includes its upper bound and therefore makes MaxReadTopics + 1 lines.
  for (size_t I = 0; I <= MaxReadTopics; ++I) Lines += "a\n";
  TMindMap Map;
  EXPECT_THROW(Import(Map, Lines, TMindMapFormatKind::mfkText), EDocumentTooLarge);
  EXPECT_EQ(Map.GetNodeCount(), 0);
}

TEST_F(ForeignFormats, DeepChainsAreWrittenWithBoundedIndentationAndReadBack) {
  // as deep as the outline readers take
  std::string Outline;
  // The last line has MaxOutlineDepth - 1 tabs, which is the deepest level an import keeps, so the
  // round trip can be expected to be exact.
  for (int I = 0; I < MaxOutlineDepth; ++I) Outline += std::string(static_cast<size_t>(I), '\t') + "t\n";
  TMindMap Map;
  BuildOutline(Map, Outline);
  for (TMindMapFormatKind Kind : {TMindMapFormatKind::mfkOpml, TMindMapFormatKind::mfkFreeMind}) {
    SCOPED_TRACE(static_cast<int>(Kind));
    const std::string Text = Map.SaveToText(Kind);
    // XML needs no indentation to keep its structure, so the writer stops adding tabs at
    // MaxXMLIndentLevel and the nesting of the elements carries the rest.
    EXPECT_EQ(Text.find(std::string(MaxXMLIndentLevel + 1, '\t')), std::string::npos);
    // Allows each topic an opening and a closing line, each with the greatest indentation and 40
    // bytes more. Indentation without a bound would make the size grow with the square of the
    // depth.
    EXPECT_LT(Text.size(), static_cast<size_t>(MaxOutlineDepth) * 2 * (MaxXMLIndentLevel + 40));
    // For topics without notes or breaks, the dump has the same form as the outline the map was
    // built from, so the two can be compared directly.
    EXPECT_EQ(Imported(Text, Kind), Outline);
  }
  // A text outline's indentation is its structure: a chain deeper than the import takes is written
  // as the import reads it, its deeper topics at the deepest level.
  for (int I = MaxOutlineDepth; I < MaxOutlineDepth + 300; ++I)
    Outline += std::string(static_cast<size_t>(I), '\t') + "t\n";
  BuildOutline(Map, Outline);
  const std::string Text = Map.SaveToText(TMindMapFormatKind::mfkText);
  // The deepest topics get MaxOutlineDepth - 1 tabs, so a run of MaxOutlineDepth tabs must not
  // occur.
  EXPECT_EQ(Text.find(std::string(MaxOutlineDepth, '\t')), std::string::npos);
  // A line has at most MaxOutlineDepth - 1 tabs, the t and a CRLF, which is MaxOutlineDepth + 2
  // bytes and so just below the factor used here.
  EXPECT_LT(Text.size(), static_cast<size_t>(MaxOutlineDepth + 300) * (MaxOutlineDepth + 3));
  // The written text is compared with the uncapped outline through the import: both must give the
  // same map, so writing flattens the chain exactly as reading does.
  EXPECT_EQ(Imported(Text, TMindMapFormatKind::mfkText), Imported(Outline, TMindMapFormatKind::mfkText));
}

TEST_F(ForeignFormats, FilesAreDecodedByTheirMarkOrAsTheirFormatSays) {
  iwtest::TTempDir Dir;
  const std::string Opml = Xml + "<opml><body><outline text=\"Grüße\"/></body></opml>";
  struct TCase {
    const char* Name;
    std::string Bytes;
    TMindMapFormatKind Kind;
    std::string Dump;
  };
  // FF FE is the byte order mark of UTF-16 with the low byte first.
  std::string Utf16 = "\xFF\xFE";
  // The braces make a string of two characters, the letter and a zero byte. With parentheses the
  // same values would be taken as a count and a fill character.
  for (unsigned char C : std::string("A\n\tB")) Utf16 += std::string{static_cast<char>(C), '\0'};
  // As some Windows tools write it: UTF-16 without a mark, in either byte order.
  std::string Unmarked16LE, Unmarked16BE;
  for (char16_t C : std::u16string(u"Caf\u00E9\r\n\tA\r\n\t\tB\r\n\tC")) {
    // The é is 00E9, so its low byte is E9 and its high byte 00. The little-endian text gets E9 00
    // and the big-endian one 00 E9.
    const char Low = static_cast<char>(C & 0xFF), High = static_cast<char>(C >> 8);
    Unmarked16LE += std::string{Low, High};
    Unmarked16BE += std::string{High, Low};
  }
  for (const TCase& Case : {
           TCase{"OPML with a UTF-8 mark", "\xEF\xBB\xBF" + Opml, TMindMapFormatKind::mfkOpml, "Grüße\n"},
           TCase{"OPML declared UTF-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + Opml.substr(Xml.size()),
                 TMindMapFormatKind::mfkOpml, "Grüße\n"},
           TCase{"FreeMind without mark", "<map><node TEXT=\"Grüße\"/></map>", TMindMapFormatKind::mfkFreeMind,
                 "Grüße\n"},
           TCase{"text with a UTF-16 mark", Utf16, TMindMapFormatKind::mfkText, "A\n\tB\n"},
           TCase{"text in UTF-16 LE without a mark", Unmarked16LE, TMindMapFormatKind::mfkText,
                 "Caf\xC3\xA9\n\tA\n\t\tB\n\tC\n"},
           TCase{"text in UTF-16 BE without a mark", Unmarked16BE, TMindMapFormatKind::mfkText,
                 "Caf\xC3\xA9\n\tA\n\t\tB\n\tC\n"},
       }) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Dir.File("in" + FormatExtension(Case.Kind));
    iwtest::WriteFile(File, Case.Bytes);
    // Two steps: LoadForeignFileText turns the bytes into UTF-8 text by their mark, or by the
    // format when there is none, and the import then reads that text.
    EXPECT_EQ(Imported(LoadForeignFileText(File, Case.Kind), Case.Kind), Case.Dump);
  }
  const std::string Big = Dir.File("big.txt");
  iwtest::WriteFile(Big, "");
  // Growing the empty file sets its size to one byte above the limit without building a text of
  // that size in the test.
  std::filesystem::resize_file(Big, MaxForeignTextBytes + 1);
  EXPECT_THROW(LoadForeignFileText(Big, TMindMapFormatKind::mfkText), EDocumentTooLarge);
}

TEST_F(ForeignFormats, RegisteringTwiceChangesNothing) {
  // Called while the Formats member of the fixture is in place; saving must work as before
  // afterwards.
  InstallForeignFilers();
  TMindMap Map;
  BuildOutline(Map, "Root");
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkFreeMind).substr(0, 4), "<map");
  // A format without a writer raises an error. An empty text would look like the export of an
  // empty map.
  EXPECT_THROW(Map.SaveToText(TMindMapFormatKind::mfkIThoughts), EFilerError) << "nothing writes iThoughts maps";
}

}  // namespace
}  // namespace iw
