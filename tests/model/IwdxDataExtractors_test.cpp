// Title, texts and picture names of native documents, taken without building a map.
#include "model/filers/IwdxDataExtractors.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "foundation/XMLFilers.h"
#include "model/basics/ModelServices.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/filers/IWFilers.h"

namespace iw {
namespace {

// Runs the extractor on document XML and checks the title, texts, picture keys and topics it
// collects, with the kind flags passed to Extract choosing which of these are gathered. Two tests
// build a map, save it in the native format and take a map as the reference; the others use a
// fixture file or markup written by hand. Doc serves the latter: it wraps a fragment in the
// doctype, the root element and the mindmap element, so that a test spells out only the part it is
// about and, where it matters, the document version.
std::string Doc(std::string_view Content, std::string_view Version = "3") {
  return "<!DOCTYPE ideaweave-mindmaps><ideaweave-mindmaps generator=\"IdeaweaveTouch\" gen-version=\"5.1\" "
         "doc-version=\"" +
         std::string(Version) + "\"><mindmap>" + std::string(Content) + "</mindmap></ideaweave-mindmaps>";
}

TEST(DataExtractor, TheCompleteFixture) {
  TIwdxDataExtractor E;
  ASSERT_TRUE(E.Extract(LoadTextFile(iwtest::FixturePath("maps/complete.xml")), ekTexts | ekImages));
  EXPECT_EQ(E.DocVersion, 3);
  EXPECT_EQ(E.Generator, 4);
  EXPECT_EQ(E.GenVersion, "2.0.0");
  EXPECT_EQ(E.DocumentGuid, "4A1F0C3E5B6D4E2F8A9B0C1D2E3F4A5B");
  EXPECT_EQ(E.Title, "A title with \\ two lines");
  EXPECT_TRUE(E.ContainsImages);
  // Compared as a whole vector, so order counts as well as content. The first entry holds the
  // escaped form of a less-than sign next to a real angle bracket, so decoding entities twice
  // would fail here.
  const std::vector<std::string> Texts = {"Root &lt; <b> \"q\" \\N \r second line",
                                          "A note with <tags> & ampersands\nand a second line",
                                          "https://example.org/a?b=1&c=2",
                                          "Child one",
                                          FilterMarkupText(tfRichText, "Nested \\b label\\b0"),
                                          "Label on the line",
                                          "Grandchild",
                                          "Doc link",
                                          "Phone",
                                          "Mail",
                                          "Second theme",
                                          "On the link"};
  EXPECT_EQ(E.Texts, Texts);
  const std::vector<std::string> Links = {"abc123", "emb001", "img001", "thumb001", "thumbm", "thumbp"};
  EXPECT_EQ(E.GetLinks(), Links);
}

// Topics as the map itself holds them after reading the same document: the map is the reference.
TEST(DataExtractor, TopicsReadAsTheMapHoldsThem) {
  // Needed before the save and the load below, which both ask for the native format by kind.
  InstallNativeFormat();
  TMindMap Map;
  {
    TMapUpdate Update(Map);
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    TMindMapNode* Root = Map.GetCentralTheme(0);
    TMindMapNode* A = Map.NewNode(Root, {100, 0});
    A->SetText("**Bold** plan\nnext", tfMarkdown);
    A->SetIcon("Star");
    A->SetHasCheckbox(true);
    A->SetChecked(true);
    A->SetDate(45000.75);
    A->SetNote("A {\\b rich} note", tfRichText);
    TMindMapNode* B = Map.NewNode(Root, {200, 0});
    B->SetText("plain <b>", tfPlain);
    B->SetCheckboxMode(cbmProgress);
    // 99 and 100 are the two sides of the limit: only full progress counts as checked, as the last
    // lines of the test pin down.
    B->SetProgress(99);
    TMindMapNode* C = Map.NewNode(B, {300, 0});
    C->SetText("done", tfPlain);
    C->SetCheckboxMode(cbmProgress);
    C->SetProgress(100);
    C->SetNote("plain note", tfPlain);
  }
  // The loop below demands a non-empty GUID for each topic, so all of them get one before the map
  // is written.
  for (int I = 0; I < Map.GetNodeCount(); ++I) Map.GetNode(I)->EnsureGuid();
  const std::string Xml = Map.SaveToText(TMindMapFormatKind::mfkNative);
  // The reference is a second map loaded from the same XML, not the one built above, so anything
  // that saving or loading changes in a text affects both sides alike.
  TMindMap Read;
  Read.LoadFromText(Xml, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  TIwdxDataExtractor E;
  ASSERT_TRUE(E.Extract(Xml, ekTopics));
  EXPECT_TRUE(E.Texts.empty()) << "topics alone";
  // Must stop the test on a mismatch, because the loop uses the map's node index to address
  // E.Topics. It also relies on both sides listing topics in the same order.
  ASSERT_EQ(static_cast<int>(E.Topics.size()), Read.GetNodeCount());
  for (int I = 0; I < Read.GetNodeCount(); ++I) {
    const TMindMapNode& N = *Read.GetNode(I);
    SCOPED_TRACE(N.GetPlainText());
    const TExtractedTopic& T = E.Topics[static_cast<size_t>(I)];
    EXPECT_EQ(T.Guid, N.GetGuid());
    EXPECT_FALSE(T.Guid.empty());
    EXPECT_EQ(T.PlainText, N.GetPlainText());
    EXPECT_EQ(T.NotePlainText, N.GetNotePlainText());
    EXPECT_EQ(T.IconName, N.GetIconName());
    EXPECT_EQ(T.HasCheckbox, N.HasCheckbox());
    // A topic without a checkbox must come out unchecked, whatever IsChecked answers for it.
    EXPECT_EQ(T.Checked, N.HasCheckbox() && N.IsChecked());
    EXPECT_EQ(T.HasDate, N.HasDate());
    if (N.HasDate()) EXPECT_EQ(T.Date, N.GetDate());
  }
  // Fixed values besides the comparison, so that an error shared by map and extractor still shows.
  // Index 0 is Root, then A, B and C in the order they were created.
  EXPECT_TRUE(E.Topics[1].Checked);
  EXPECT_FALSE(E.Topics[2].Checked) << "progress 99 is not done";
  EXPECT_TRUE(E.Topics[3].Checked);
}

// Pictures on the line to a parent and on a cross link are the document's pictures as much as a
// topic's: the map's own list of used keys is the reference.
TEST(DataExtractor, ImagesOnParentRelationsAndCrossLinksAreListed) {
  InstallNativeFormat();
  TMindMap Map;
  {
    TMapUpdate Update(Map);
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    TMindMapNode* Root = Map.GetCentralTheme(0);
    TMindMapNode* A = Map.NewNode(Root, {100, 0});
    TMindMapNode* B = Map.NewNode(Root, {0, 100});
    Root->AddImage("ontopic", "");
    // This picture has a separate thumbnail key, and both keys are expected in the list; the two
    // pictures with an empty second argument add one key each.
    A->GetParentRelation().AddImage("online", "linethumb");
    Map.NewCrossLink(A, B)->AddImage("onlink", "");
  }
  const std::string Xml = Map.SaveToText(TMindMapFormatKind::mfkNative);
  std::vector<std::string> Used = Map.GetUsedImageKeys();
  // GetLinks answers sorted and without duplicates, so the map's keys are brought into the same
  // form before the two are compared.
  std::sort(Used.begin(), Used.end());
  Used.erase(std::unique(Used.begin(), Used.end()), Used.end());
  ASSERT_EQ(Used, (std::vector<std::string>{"linethumb", "online", "onlink", "ontopic"}));
  TIwdxDataExtractor E;
  ASSERT_TRUE(E.Extract(Xml, ekImages));
  EXPECT_EQ(E.GetLinks(), Used);
  EXPECT_TRUE(E.Texts.empty());
}

TEST(DataExtractor, EdgeCases) {
  TIwdxDataExtractor Old;
  // A version 1 document is accepted, and its generator is still set, but its title and its topic
  // text are not taken.
  ASSERT_TRUE(Old.Extract(
      Doc(R"(<meta><title text="T" customized="True"/></meta><topics><topic text="x"/></topics>)", "1"), ekTexts));
  EXPECT_EQ(Old.Generator, 4);
  EXPECT_EQ(Old.Title, "");
  EXPECT_TRUE(Old.Texts.empty());

  TIwdxDataExtractor E;
  // The blank text and the missing one add nothing, and the markdown text is stored without its
  // asterisks. The icon "#key1" and the picture "KEY1" fall together as "key1", since case and the
  // leading sign are dropped. A picture's name and the target of its link count separately, which
  // gives "n2" and "from-link", then "e" and "e2".
  ASSERT_TRUE(E.Extract(Doc(R"(<meta><title text="Shown\Ntitle"/></meta><topics>
<topic text="   "/><topic text="**bold** word" icon="#key1"><children><image name="KEY1"/>
<image name="n2"><link urllink="images://from-link"/></image></children></topic>
<topic><images><image name="older"/></images><embedded-image name="e" link="map_images://e2"/></topic>
</topics>)"),
                        ekTexts | ekImages));
  EXPECT_EQ(E.Title, "Shown\rtitle");
  EXPECT_EQ(E.Texts, std::vector<std::string>{"bold word"});
  EXPECT_EQ(E.GetLinks(), (std::vector<std::string>{"e", "e2", "from-link", "key1", "n2", "older"}));

  TIwdxDataExtractor Images;
  ASSERT_TRUE(Images.Extract(Doc(R"(<topics><topic text="skip" icon="#k"/></topics>)"), ekImages));
  EXPECT_TRUE(Images.Texts.empty());
  EXPECT_EQ(Images.GetLinks(), std::vector<std::string>{"k"});

  TIwdxDataExtractor Not;
  // Well-formed XML that is no map document, for lack of the mindmap element or because of another
  // root name, gives false; XML that is cut off raises an exception instead.
  EXPECT_FALSE(Not.Extract("<ideaweave-mindmaps/>", ekTexts));
  EXPECT_FALSE(Not.Extract("<other><mindmap/></other>", ekTexts));
  EXPECT_THROW(Not.Extract("<ideaweave-mindmaps>", ekTexts), EHVXMLException);
}

}  // namespace
}  // namespace iw
