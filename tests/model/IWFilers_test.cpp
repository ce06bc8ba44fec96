// The native map format: reading and writing map XML, round trips, documents of other editions,
// malformed documents and the filer factory.
#include "model/filers/IWFilers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MapDumps.h"
#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "foundation/Float2D.h"
#include "foundation/HVStrUtils.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/format/IwdxArchivers.h"
#include "model/format/IwdxFormat.h"

namespace iw {
namespace {

using enum TLayoutMode;
using enum TLayoutDirection;
using enum TLayoutFlow;
using enum TLegacyLayoutDirection;

// The default header of Doc. For this generator in version 3 the reader insists on a DOCTYPE and
// takes over the stored view state.
constexpr std::string_view Win32Header = R"(generator="IdeaweaveWin32" gen-version="2.0.0" doc-version="3")";

// A whole document around the content of "mindmap".
std::string Doc(std::string_view MindMap, std::string_view Header = Win32Header,
                std::string_view DocType = "<!DOCTYPE ideaweave-mindmaps>") {
  // All three parts go in as they are, without escaping, so a test can put damaged content in any
  // of them. An empty DocType just leaves a blank line, which is how documents without a DOCTYPE
  // are made.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(DocType) + "\n<ideaweave-mindmaps " +
         std::string(Header) + ">\n<mindmap>\n" + std::string(MindMap) + "\n</mindmap>\n</ideaweave-mindmaps>\n";
}

// Line ends as LF (the writer ends lines with CR LF and writes the CR of a line break in a note).
std::string WithoutCR(std::string S) {
  std::string Out;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '\r') {
      Out += '\n';
      // The LF after a CR is skipped, so that a pair becomes one line end: "a\r\nb\rc" gives
      // "a\nb\nc".
      if (I + 1 < S.size() && S[I + 1] == '\n') ++I;
    } else {
      Out += S[I];
    }
  }
  return Out;
}

// The text with the program's version in "gen-version" replaced by the fixture's.
std::string WithFixtureVersion(std::string S) {
  // The value starts 13 characters after P, the length of gen-version=" with its quote, and runs
  // to the next quote. A text without the attribute comes back unchanged.
  const size_t P = S.find("gen-version=\"");
  if (P == std::string::npos) return S;
  const size_t E = S.find('"', P + 13);
  return S.replace(P + 13, E - P - 13, "2.0.0");
}

using iwtest::TScopedNativeFormat;

// Read and Write work on map XML in memory, without a file or an archive. A read replaces the
// whole content of Map, so pointers to topics from before it must not be used afterwards.
class NativeFormat : public testing::Test {
 protected:
  // With fmRaise a fault of the document reaches the test as an exception.
  void Read(std::string_view Text) { Map.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative); }
  std::string Write() { return TIwdxMindMapWriter(Map).WriteMap(TMapScope::msWholeMap); }
  // The index counts branch by branch, central theme after central theme, which can differ from
  // the order of Map.GetNode. An index beyond the last topic gives null.
  TMindMapNode* Topic(int Index) {
    std::vector<TMindMapNode*> All;
    for (TMindMapNode* T : Map.CentralThemes()) T->AddSubtreeToList(All);
    return Index < static_cast<int>(All.size()) ? All[static_cast<size_t>(Index)] : nullptr;
  }
  // Dump of the map after writing it and reading it back into a fresh map.
  std::string DumpAfterRoundTrip() {
    // Reading into a map of its own makes sure that nothing left in Map can hide a value the file
    // does not carry.
    const std::string Text = Write();
    TMindMap Other;
    Other.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    return iwtest::DumpMap(Other);
  }

  iwtest::TTestStyles Styles;
  TScopedNativeFormat Native;
  TMindMap Map;
};

// ---- The complete fixture

TEST_F(NativeFormat, CompleteFixtureReadsIntoTheExpectedMap) {
  Read(LoadTextFile(iwtest::FixturePath("maps/complete.xml")));
  EXPECT_EQ(iwtest::DumpMap(Map), WithoutCR(iwtest::ReadFile(iwtest::FixturePath("maps/complete.dump"))));
  // A few values spelled out, so that the dump itself is checked against the document.
  TMindMapNode* Root = Topic(0);
  ASSERT_NE(Root, nullptr);
  // The "&lt;" and the "\N" are characters of the text itself: the file holds them escaped, and
  // reading undoes exactly that one level. The line break inside the text is a CR.
  EXPECT_EQ(Root->GetText(), "Root &lt; <b> \"q\" \\N \r second line");
  EXPECT_EQ(Root->GetLayoutOptions().Mode, lmRadial);
  EXPECT_EQ(Root->GetStyle().RawBorderStyle(), sbsCloud);
  EXPECT_EQ(Root->GetStyle().RawFillColor(), 0x0000FFu);
  EXPECT_EQ(Root->GetNote(), "A note with <tags> & ampersands\rand a second line");
  EXPECT_EQ(Root->GetProgress(), 40);
  EXPECT_EQ(FormatDocumentDate(Root->GetDate()), "15-03-2024");
  // Colours hold red in the lowest byte, so this is r=250 g=250 b=240, and the fill colour
  // 0x0000FF above is pure red.
  EXPECT_EQ(Map.GetMapStyle().RawBackgroundColor(), 0xF0FAFAu);
  EXPECT_EQ(Map.GetMapStyle().RawNoteIndicatorColor(), clNone);
  EXPECT_EQ(Map.GetAutoNumberingStyle(), TAutoNumberingStyle::ansInside);
  EXPECT_EQ(Map.GetViewState(), (TViewState{150, -120, 340, true}));
  EXPECT_EQ(Map.Selection().GetSelectedElement(), Topic(2));
  EXPECT_EQ(Map.GetCrossLinkCount(), 2);
  EXPECT_EQ(Map.GetDocumentInfo().GuidRead, "4A1F0C3E5B6D4E2F8A9B0C1D2E3F4A5B");
}

TEST_F(NativeFormat, CompleteFixtureWritesBackTheSameXml) {
  const std::string Fixture = LoadTextFile(iwtest::FixturePath("maps/complete.xml"));
  Read(Fixture);
  // The version depends on the running program and the line ends on the writer, so both are made
  // alike. Everything else must match character for character.
  EXPECT_EQ(WithoutCR(WithFixtureVersion(Write())), WithoutCR(Fixture));
}

TEST_F(NativeFormat, WriterReadsAConstMapAndLeavesItAsItWas) {
  Read(LoadTextFile(iwtest::FixturePath("maps/complete.xml")));
  // A new topic, selected, without GUID, and a title taken from a main central theme waiting to be
  // measured: writing makes no GUID, measures nothing and does not mark the map modified.
  Map.SetTitle("");
  TMindMapNode* Added = Map.NewNode(Topic(0), {5, 5});
  Added->SetText("Not yet measured", tfPlain);
  Map.Selection().SelectElement(Added);
  TMindMapNode* Main = Map.GetMainCentralTheme();
  Main->SetText("Main topic", tfPlain);
  // The steps above have marked the map as modified. The mark is taken off so that finding it
  // later could only be the work of the writer.
  Map.SetModified(false);
  // The flags must not be empty, or comparing them after the writing would prove nothing.
  const TNodeFlags Pending = Main->GetInvalidationFlags();
  ASSERT_FALSE(Pending.Empty());
  const std::string Before = iwtest::DumpMap(Map);
  // Through the const reference the compiler itself checks that the writer gets by without a map
  // it may change.
  const TMindMap& Document = Map;
  const std::string Text = TIwdxMindMapWriter(Document).WriteMap(TMapScope::msWholeMap);
  EXPECT_FALSE(Map.IsModified());
  EXPECT_FALSE(Added->HasGuid());
  EXPECT_EQ(Main->GetInvalidationFlags(), Pending);
  EXPECT_NE(Text.find(R"(<title text="Main topic"/>)"), std::string::npos);
  EXPECT_EQ(iwtest::DumpMap(Map), Before);
  // Writing a second time, now through the map's own method, gives the same text, so the first
  // writing left no trace in what is stored.
  EXPECT_EQ(Document.SaveToText(TMindMapFormatKind::mfkNative), Text);
}

TEST_F(NativeFormat, ReadWriteReadKeepsTheFixture) {
  Read(LoadTextFile(iwtest::FixturePath("maps/complete.xml")));
  EXPECT_EQ(DumpAfterRoundTrip(), iwtest::DumpMap(Map));
}

// A map with every kind of content, random but reproducible.
void BuildRandomMap(TMindMap& Map, int Count, unsigned Seed) {
  // The generator yields the same numbers for a seed everywhere, and Pick takes a remainder
  // because the standard leaves the algorithms of its distribution classes to each library. N must
  // be above zero.
  std::mt19937 Rng(Seed);
  auto Pick = [&](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
  // The pieces are those that escaping can get wrong: entities, backslashes, a CR, markup
  // characters and letters beyond ASCII. There are 14 of them, the number Pick is given below, so
  // a new piece needs a new number there.
  const char* Pieces[] = {"a", "&lt;", "&amp;amp;", "\\N", "\\", "\r", "<", ">", "\"", "'", "ü", "日本", " ", "x&y"};
  auto RandomText = [&] {
    std::string S;
    for (int I = Pick(6); I >= 0; --I) S += Pieces[Pick(14)];
    return Trim(S).empty() ? std::string("t") : Trim(S);
  };
  TMapUpdate Update(Map);
  // The whole building runs inside one update and in the reading state. Topics made by
  // CreateLoadingNode stay in their loading state until EndLoading is called for each of them at
  // the end.
  Map.SetLoadState(TLoadState::lsReadingDocument);
  std::vector<TMindMapNode*> Topics;
  for (int I = 0; I < Count; ++I) {
    TMindMapNode* T = Map.CreateLoadingNode();
    // About one topic in twenty stays without a parent and becomes a central theme. The others
    // take one made earlier, so no cycle can arise.
    if (!Topics.empty() && Pick(20) != 0)
      T->SetParent(Topics[static_cast<size_t>(Pick(static_cast<int>(Topics.size())))]);
    T->SetText(RandomText(), static_cast<TTextFormat>(Pick(3)));
    // The coordinates run from -1000.00 to 999.99 in steps of 0.01. The file keeps two decimals,
    // so a round trip does not lose any of this.
    T->SetPosition({Pick(200000) / 100.0 - 1000, Pick(200000) / 100.0 - 1000});
    if (Pick(4) == 0) T->SetNote(RandomText(), static_cast<TTextFormat>(Pick(3)));
    if (Pick(5) == 0) T->SetIcon(Pick(2) ? "ic8_48_ok" : "#custom1");
    if (Pick(6) == 0) {
      // Adding 1 to a pick of 0 to 2 leaves out the mode with the value 0. The layout modes below
      // are picked in the same way.
      T->SetCheckboxMode(static_cast<TCheckboxMode>(1 + Pick(3)));
      T->SetProgress(Pick(101));
    }
    if (Pick(6) == 0) T->SetDate(40000 + Pick(10000));
    if (Pick(6) == 0) T->SetUrlLink("https://example.org/" + std::to_string(I) + "?a=1&b=2");
    if (Pick(8) == 0) {
      TStyleUpdate S(T->GetStyle());
      T->GetStyle().SetAssigned(TNodeStyleAttr::nsaFillColor | TNodeStyleAttr::nsaShape, true);
      // The mask keeps the three colour bytes. Larger values would reach into the byte above them,
      // which no colour element with r, g and b can store.
      T->GetStyle().SetFillColor(Rng() & 0xFFFFFF);
      T->GetStyle().SetBorderStyle(static_cast<TNodeBorderStyle>(Pick(12)));
    }
    if (Pick(8) == 0) T->StorePaletteIndex(1 + Pick(8));
    if (Pick(10) == 0) T->SetHidden(true);
    if (Pick(10) == 0) T->SetLayoutMode(static_cast<TLayoutMode>(1 + Pick(8)));
    if (Pick(10) == 0) {
      TMindMapText* L = T->AddText();
      L->SetText(RandomText(), tfMarkdown);
      L->SetRelativePosition({Pick(100) * 1.0, Pick(100) * 1.0});
    }
    if (Pick(15) == 0) {
      TMindMapImage* Im = T->AddImage("img" + std::to_string(I), "tn" + std::to_string(I));
      Im->SetRelativePosition({Pick(100) * 1.0, -Pick(100) * 1.0});
    }
    // A GUID made from the running number gives each topic an identity that can be found again in
    // the file and in the dump.
    T->SetGuid("G" + std::to_string(I));
    Topics.push_back(T);
  }
  for (int I = 0; I < Count / 20; ++I) {
    TCrossLink* L =
        Map.NewCrossLink(Topics[static_cast<size_t>(Pick(Count))], Topics[static_cast<size_t>(Pick(Count))]);
    // Both ends may have come out as the same topic. Such a link is taken out again, because a
    // read drops links from a topic to itself and the round trip would then differ.
    if (L->Source == L->Target) Map.DeleteCrossLink(L);
  }
  for (int I = 0; I < Count / 50; ++I) {
    // One to four members are picked, and the same topic can come up twice.
    std::vector<TMindMapNode*> Members;
    for (int J = Pick(4); J >= 0; --J) Members.push_back(Topics[static_cast<size_t>(Pick(Count))]);
    TNodeGroup* G = Map.NewNodeGroup(Members);
    G->GetStyle().SetBorderStyle(static_cast<TNodeGroupBorderStyle>(Pick(8)));
    G->GetStyle().SetPadding(Pick(20));
  }
  // The topics end their loading first, then the central themes are collected from those without a
  // parent, and the map returns to its normal state last.
  for (TMindMapNode* T : Topics) T->EndLoading();
  Map.RebuildCentralThemes();
  Map.SetLoadState(TLoadState::lsNormal);
}

TEST_F(NativeFormat, ADocumentParsedOnAnotherThreadReadsWholeWhileItsTreeIsFreed) {
  // A large tree made on another thread, in that thread's heap, freed element by element as the
  // topics take its place.
  constexpr int Count = 17000;
  std::string File =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ideaweave-mindmaps>\n"
      "<ideaweave-mindmaps generator=\"Ideaweave\" gen-version=\"2.0.0\" doc-version=\"3\"><mindmap><meta>"
      "<guid guid=\"0123456789ABCDEF0123456789ABCDEF\"/><main-centraltheme id=\"0\"/></meta><topics>\n";
  // Each topic has up to eight children: 1 to 8 hang under topic 0, 9 to 16 under topic 1. A
  // parent thus always stands before its children in the file.
  for (int I = 0; I < Count; ++I)
    File += "<topic id=\"" + std::to_string(I) + "\" parent=\"" + std::to_string(I ? (I - 1) / 8 : -1) +
            "\" text=\"Topic " + std::to_string(I) + "\"/>\n";
  File += "</topics></mindmap></ideaweave-mindmaps>\n";
  TXMLDocument Tree;
  // Joining at once makes the tree complete before this thread touches it. The thread that
  // allocated the tree has then ended, so its memory is freed by another one.
  std::thread([&] { TXMLFiler::LoadFromString(File, Tree); }).join();
  Map.LoadParsed(Tree, "", TFailureMode::fmRaise);
  ASSERT_EQ(Map.GetNodeCount(), Count);
  TMindMap Parsed;
  Parsed.LoadFromText(File, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  // Compared whole, without a diff: a difference of two dumps this long takes gigabytes to show.
  EXPECT_TRUE(iwtest::DumpMap(Map) == iwtest::DumpMap(Parsed));
  // The last topic has the index 16999, so its parent is 16998 / 8, rounded down to 2124.
  EXPECT_EQ(Map.GetNode(Count - 1)->GetParent(), Map.GetNode((Count - 2) / 8));
}

// A map of Count topics, each with a GUID and a text of its own format, a parent from the lines
// above, some with a position; every fifth with an icon as well, which the worker leaves to the main
// thread. Topics 1 and 4 name each other as parents, topic 2 names one that does not exist.
std::string TopicsWithSomeLeftToTheMainThread(int Count, bool Positions) {
  std::string File =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ideaweave-mindmaps>\n"
      "<ideaweave-mindmaps generator=\"IdeaweaveWin32\" gen-version=\"2.0.0\" doc-version=\"3\">\n"
      "<mindmap><meta><guid guid=\"0123456789ABCDEF0123456789ABCDEF\"/><title text=\"Ahead\" customized=\"True\"/>"
      "<style key=\"test.simple\"/><main-centraltheme id=\"0\"/><selection type=\"topic\" id=\"7\"/></meta>"
      "<topics>\n";
  for (int I = 0; I < Count; ++I) {
    // Topic 4 has the parent (4 - 1) / 3 = 1, so naming 4 as the parent of topic 1 closes the
    // ring. The id 9999 lies beyond every Count the tests use. The other topics come out in threes
    // under each parent.
    const int Parent = I == 1 ? 4 : I == 2 ? 9999 : I ? (I - 1) / 3 : -1;
    File += "<topic id=\"" + std::to_string(I) + "\" parent=\"" + std::to_string(Parent) + "\" guid=\"G" +
            std::to_string(I) + "\" text=\"Topic " + std::to_string(I) + "\\Nline\"";
    if (I % 3 == 0) File += " text-format=\"plain\"";
    if (Positions && I % 2 == 0) File += " x=\"" + std::to_string(I * 10) + "\" y=\"" + std::to_string(-I) + "\"";
    if (I % 5 == 0) File += " icon=\"flag-red\"";
    File += "/>\n";
  }
  // With 400 topics the relation's target 8 and the selected id 7 exist. With 7 topics the ids end
  // at 6, so both name nothing and the reader has to cope with that too.
  File += "</topics><relations><relation source=\"3\" target=\"8\"/></relations></mindmap></ideaweave-mindmaps>\n";
  return File;
}

TEST_F(NativeFormat, ADocumentParsedAheadOpensAsWhenReadFromItsText) {
  const std::string Complete = LoadTextFile(iwtest::FixturePath("maps/complete.xml"));
  for (const std::string& File :
       {Complete, TopicsWithSomeLeftToTheMainThread(400, true), TopicsWithSomeLeftToTheMainThread(400, false)}) {
    TMindMap Expected;
    Expected.LoadFromText(File, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    // A map of its own, as the window's new map is: nothing of the document before stays.
    TMindMap Map;
    // This hides the fixture's Write, which would write the fixture's map and not the local one
    // that hides it in turn.
    const auto Write = [&Map] { return TIwdxMindMapWriter(Map).WriteMap(TMapScope::msWholeMap); };
    TXMLDocument Parsed;
    TXMLFiler::LoadFromString(File, Parsed);
    Map.LoadParsed(Parsed, "", TFailureMode::fmRaise);
    EXPECT_EQ(Parsed.GetDocumentElement(), nullptr) << "the map took the tree";
    EXPECT_TRUE(Map.IsLoaded());
    EXPECT_FALSE(Map.IsModified());
    EXPECT_EQ(Map.GetDocumentInfo().GuidRead, Expected.GetDocumentInfo().GuidRead);
    EXPECT_EQ(Map.GetDocumentInfo().GuidToWrite, Expected.GetDocumentInfo().GuidToWrite);
    EXPECT_EQ(Map.GetStyleSheet(), Expected.GetStyleSheet());
    EXPECT_EQ(iwtest::DumpMap(Map), iwtest::DumpMap(Expected));
    EXPECT_EQ(Write(), TIwdxMindMapWriter(Expected).WriteMap(TMapScope::msWholeMap));
    // Undo works on the document taken.
    ASSERT_GT(Map.GetNodeCount(), 1);
    Map.Selection().SelectElement(Map.GetMainCentralTheme());
    const std::string Before = Write();
    // The undo step records the map as it stands, so it has to be taken before the change.
    // Comparing the written text afterwards covers everything the format stores.
    Map.PushUndo("Edit");
    Map.GetMainCentralTheme()->SetText("Changed", tfPlain);
    Map.Undo();
    EXPECT_EQ(Write(), Before);
  }
}

// A damaged document parsed ahead fails as the read of its text does, and leaves the map closed.
TEST_F(NativeFormat, ADamagedDocumentParsedAheadFailsLikeTheReadOfItsText) {
  const std::string Sound = TopicsWithSomeLeftToTheMainThread(7, false);
  const std::string NotAMap = "<?xml version=\"1.0\"?><other/>";
  // The root is the right one here, but without a generator that may leave it out the absent
  // DOCTYPE is a fault. The text above fails by its root.
  const std::string NoDocType =
      "<?xml version=\"1.0\"?><ideaweave-mindmaps doc-version=\"3\"><mindmap/>"
      "</ideaweave-mindmaps>";
  for (const std::string& Damaged : {NotAMap, NoDocType}) {
    SCOPED_TRACE(Damaged);
    // A sound document is read first, so that the map has seven topics for the failing load to
    // clear. The same is done again before the parsed variant.
    Read(Sound);
    std::string Message;
    try {
      Read(Damaged);
    } catch (const Exception& E) {
      Message = E.Message;
    }
    Read(Sound);
    TXMLDocument Parsed;
    TXMLFiler::LoadFromString(Damaged, Parsed);
    try {
      Map.LoadParsed(Parsed, "", TFailureMode::fmRaise);
      ADD_FAILURE() << "read";
    } catch (const Exception& E) {
      // The message from reading the text is the measure, so both ways of opening must give the
      // user the same words.
      EXPECT_EQ(E.Message, Message);
    }
    EXPECT_FALSE(Map.IsLoaded());
    EXPECT_EQ(Map.GetNodeCount(), 0) << "no half-read document";
  }
}

TEST_F(NativeFormat, ReadWriteReadKeepsARandomMapOfAThousandTopics) {
  TMindMap Built;
  BuildRandomMap(Built, 1000, 20240601);
  const std::string File = TIwdxMindMapWriter(Built).WriteMap(TMapScope::msWholeMap);
  // The dump compared below is that of the map read from File and not that of Built. The test
  // therefore holds that one more round trip changes nothing.
  Read(File);
  ASSERT_EQ(Map.GetNodeCount(), 1000);
  EXPECT_EQ(DumpAfterRoundTrip(), iwtest::DumpMap(Map));
}

// ---- Texts

TEST_F(NativeFormat, TextsSurviveSaveAndLoadExactly) {
  // Each text holds something the file format gives a meaning of its own: entities, backslash
  // escapes, a CR, a tab, markup characters. The last one ends in a backslash, an escape sign with
  // nothing behind it.
  const std::string Texts[] = {"&lt;",       "&amp;amp;", "\\N",         "a\\b\\\\c\\", "line one\rline two",
                               "\\\\N\\L\\", "<&>\"'",    "&#65;&#x42;", "tab\tend",    "ends with \\"};
  for (const std::string& Text : Texts) {
    SCOPED_TRACE(Text);
    Map.InitNew("", "", TNewMapContent::nmEmpty);
    TMindMapNode* T = Map.CreateCentralTheme(Text);
    T->SetNote(Text + "\rnote", tfPlain);
    T->AddText()->SetText(Text + " label", tfPlain);
    Map.SetTitle(Text + " title");
    // The values are taken from the map after they were set, so what a setter itself changes in a
    // text does not count as a loss of the file.
    const std::string Stored = T->GetText(), Note = T->GetNote();
    const std::string Label = static_cast<TMindMapText*>(T->GetElement(0))->GetText();
    const std::string Title = Map.GetTitle();
    Read(Write());
    ASSERT_EQ(Map.GetCentralThemeCount(), 1);
    // The read has replaced the topics, T among them, so the topic is fetched from the map again.
    TMindMapNode* R = Map.GetCentralTheme(0);
    EXPECT_EQ(R->GetText(), Stored);
    EXPECT_EQ(R->GetNote(), Note);
    ASSERT_EQ(R->GetElementCount(), 1);
    EXPECT_EQ(static_cast<TMindMapText*>(R->GetElement(0))->GetText(), Label);
    Map.MarkLoaded();
    EXPECT_EQ(Map.GetTitle(), Title);
    // Read twice more: nothing drifts with every save and load.
    const std::string Once = iwtest::DumpMap(Map);
    Read(Write());
    EXPECT_EQ(iwtest::DumpMap(Map), Once);
  }
}

TEST_F(NativeFormat, TextsSurviveUndoAndRedo) {
  Read(Doc(R"(<topics><topic id="0" text="start"/></topics>)"));
  TMindMapNode* T = Map.GetNode(0);
  Map.RecordUndo("Edit");
  T->SetText("&lt; a &amp;amp; \\N\rb", tfPlain);
  Map.RecordUndo("Edit again");
  Map.GetNode(0)->SetText("later", tfPlain);
  // There are three states: "start", the text with the escapes, and "later". Two undo steps lead
  // back to the first and two redo steps to the last. A restored state is read from a snapshot, so
  // the topic is looked up by its index each time and T is no longer used.
  Map.Undo();
  EXPECT_EQ(Map.GetNode(0)->GetText(), "&lt; a &amp;amp; \\N\rb");
  Map.Undo();
  EXPECT_EQ(Map.GetNode(0)->GetText(), "start");
  Map.Redo();
  Map.Redo();
  EXPECT_EQ(Map.GetNode(0)->GetText(), "later");
  Map.Undo();
  EXPECT_EQ(Map.GetNode(0)->GetText(), "&lt; a &amp;amp; \\N\rb");
}

// A document holding a text longer than a topic takes is read cut and marked, on the main thread
// or read ahead on a worker, with no notice while it is read: nobody may be there to see one yet,
// and its owner tells the user. The mark stays through undo and goes with the next document.
TEST_F(NativeFormat, ADocumentWhoseTextIsCutIsMarkedAsItIsRead) {
  iwtest::TNoticeRecorder Notices;
  // The text is ten bytes over the limit and plain ASCII, so no character can be split and the cut
  // leaves exactly MaxTopicTextBytes.
  const std::string Long(MaxTopicTextBytes + 10, 'a');
  const std::string Cut =
      Doc(R"(<topics><topic id="0" text=")" + Long + R"("/><topic id="1" parent="0" text="short"/></topics>)");
  for (const bool Ahead : {false, true}) {
    SCOPED_TRACE(Ahead);
    if (Ahead) {
      TXMLDocument Parsed;
      TXMLFiler::LoadFromString(Cut, Parsed);
      Map.LoadParsed(Parsed, "", TFailureMode::fmRaise);
    } else {
      Read(Cut);
    }
    EXPECT_TRUE(Map.GetDocumentInfo().ContentCut);
    EXPECT_EQ(Map.GetNode(0)->GetText().size(), MaxTopicTextBytes);
    EXPECT_TRUE(Notices.Items.empty());
    Map.RecordUndo("Edit");
    Map.GetNode(1)->SetText("changed", tfPlain);
    Map.Undo();
    EXPECT_TRUE(Map.GetDocumentInfo().ContentCut);
    // Reading a sound document takes the mark away, so the second pass of the loop starts without
    // one and has to earn it again.
    Read(Doc(R"(<topics><topic id="0" text="sound"/></topics>)"));
    EXPECT_FALSE(Map.GetDocumentInfo().ContentCut);
  }
  // Cut outside a read, a text is told of at once and marks nothing.
  Map.GetNode(0)->SetText(Long, tfPlain);
  EXPECT_EQ(Notices.Items.size(), 1u);
  EXPECT_FALSE(Map.GetDocumentInfo().ContentCut);
}

TEST_F(NativeFormat, TextsOfOtherEditionsDecodeAsBefore) {
  // In version 3 the XML parser makes "&lt;" of "&amp;lt;", and the reader decodes that once more
  // to "<". Then \N and \L become a CR, a doubled backslash becomes one, and an unknown escape
  // such as \x loses its backslash. Version 2 knows the escapes as well, while version 1 leaves
  // them as text.
  struct TCase {
    const char* Name;
    std::string Header;
    const char* Attribute;
    std::string Expected;
  } Cases[] = {
      {"version 3, entity decoded a second time", std::string(Win32Header), "a &amp;lt; b", "a < b"},
      {"version 3, a lone ampersand", std::string(Win32Header), "AT&amp;T", "AT&T"},
      {"version 3, escapes", std::string(Win32Header), R"(one\Ntwo\Lthree \\ \x)", "one\rtwo\rthree \\ x"},
      {"version 2", R"(generator="IdeaweaveOSXN" doc-version="2")", R"(a\Nb)", "a\rb"},
      {"version 1 keeps the escapes", R"(doc-version="1")", R"(a\Nb)", R"(a\Nb)"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Read(Doc(std::string(R"(<topics><topic id="0" text=")") + C.Attribute + R"("/></topics>)", C.Header));
    ASSERT_EQ(Map.GetNodeCount(), 1);
    EXPECT_EQ(Map.GetNode(0)->GetText(), C.Expected);
  }
}

// ---- Faults of documents

TEST_F(NativeFormat, ParentCyclesAndSelfParentsBecomeCentralThemes) {
  // The topic whose move would close the cycle (the last one of the cycle) stays a central theme.
  struct TCase {
    const char* Name;
    const char* Topics;
    // In the ring of three, topic 0 goes under 2 and topic 1 under 0; moving 2 under 1 would close
    // the ring, so 2 stays. In the last case the ids 90000 and 90001 stand at the indexes 4 and 5,
    // and 5 stays for the same reason.
    std::vector<int> CentralThemes;  // by index of the topic in the document
  } Cases[] = {
      {"self parent", R"(<topic id="0" parent="0"/>)", {0}},
      {"two topics naming each other", R"(<topic id="0" parent="1"/><topic id="1" parent="0"/>)", {1}},
      {"a ring of three", R"(<topic id="0" parent="2"/><topic id="1" parent="0"/><topic id="2" parent="1"/>)", {2}},
      {"a ring with a tail and a proper root",
       R"(<topic id="9" parent="-1"/><topic id="5" parent="2"/><topic id="0" parent="2"/>
          <topic id="1" parent="0"/><topic id="2" parent="1"/>)",
       {0, 4}},
      {"missing parent", R"(<topic id="0" parent="7"/><topic id="1" parent="0"/>)", {0}},
      // Ids far beyond the number of topics, and repeated: the first topic with an id is its parent.
      {"ids far apart and repeated",
       R"(<topic id="2000000000" parent="-1"/><topic id="70000" parent="2000000000"/>
          <topic id="2000000000" parent="70000"/><topic id="3" parent="70000"/>
          <topic id="90000" parent="90001"/><topic id="90001" parent="90000"/>)",
       {0, 5}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Read(Doc(std::string("<topics>") + C.Topics + "</topics>"));
    std::vector<int> Themes;
    for (TMindMapNode* T : Map.CentralThemes()) Themes.push_back(Map.IndexOfNode(T));
    EXPECT_EQ(Themes, C.CentralThemes);
    // Every topic is reachable from a central theme exactly once.
    std::vector<TMindMapNode*> All;
    for (TMindMapNode* T : Map.CentralThemes()) T->AddSubtreeToList(All);
    EXPECT_EQ(static_cast<int>(All.size()), Map.GetNodeCount());
  }
}

TEST_F(NativeFormat, ADeepParentChainIsRead) {
  std::string Topics = "<topics>";
  // Topic 0 gets the parent -1 and each other topic the one before it, so topic 4999 ends up at
  // level 4999. Code that followed the chain by recursion would need thousands of nested calls
  // here.
  for (int I = 0; I < 5000; ++I)
    Topics += "<topic id=\"" + std::to_string(I) + "\" parent=\"" + std::to_string(I - 1) + "\"/>";
  Read(Doc(Topics + "</topics>"));
  ASSERT_EQ(Map.GetCentralThemeCount(), 1);
  EXPECT_EQ(Map.GetNode(4999)->GetLevel(), 4999);
}

TEST_F(NativeFormat, NewerDocumentVersionOpensButIsMarked) {
  Read(Doc(R"(<topics><topic id="0" text="From the future"/></topics>)",
           R"(generator="IdeaweaveWin32" gen-version="9.0.0" doc-version="4")"));
  ASSERT_EQ(Map.GetNodeCount(), 1);
  EXPECT_EQ(Map.GetNode(0)->GetText(), "From the future");
  EXPECT_EQ(Map.GetDocumentInfo().FormatVersion, 4);
  EXPECT_TRUE(Map.GetDocumentInfo().FromNewerVersion);
  EXPECT_FALSE(NewerDocumentVersionMessage().empty());
  // Undo snapshots of the map are written as version 3; restoring one keeps the mark.
  Map.RecordUndo("Change");
  Map.GetNode(0)->SetText("Changed", tfPlain);
  Map.Undo();
  EXPECT_EQ(Map.GetNode(0)->GetText(), "From the future");
  EXPECT_TRUE(Map.GetDocumentInfo().FromNewerVersion);
  // Another document, or a new one, clears it.
  Read(Doc(R"(<topics><topic id="0"/></topics>)"));
  EXPECT_FALSE(Map.GetDocumentInfo().FromNewerVersion);
  // Version 17 marks even a document without topics, so that InitNew has a mark to clear.
  Read(Doc("", R"(doc-version="17")"));
  Map.InitNew("", "", TNewMapContent::nmCentralTheme);
  EXPECT_FALSE(Map.GetDocumentInfo().FromNewerVersion);
}

TEST_F(NativeFormat, GeneratorsOfOtherEditions) {
  // Positions of the first Mac edition are in its own units; only the Windows edition's view state
  // is taken; the touch and Android editions may leave out the DOCTYPE; version 1 is Windows.
  struct TCase {
    const char* Header;
    bool WithDocType;
    // False stands for a missing DOCTYPE with a generator that may not leave it out. The touch
    // edition loses that freedom in version 1, because a document of version 1 counts as one of
    // Windows whatever its generator says.
    bool Accepted;
    // The document stores 30.00. One unit of "IdeaweaveOSX" is 4/3 of the map's, which makes 40;
    // in the version 1 case the same generator is treated as Windows and 30 stays.
    double X;
    // The stored zoom is 50. Where the view state is not taken over, the value is the default of
    // 100. The spelling "ideaweavewin32" shows that letter case does not matter.
    int Zoom;
  } Cases[] = {
      {R"(generator="IdeaweaveOSX" doc-version="3")", true, true, 40, 100},
      {R"(generator="IdeaweaveOSXN" doc-version="3")", true, true, 30, 100},
      {R"(generator="IdeaweaveTouch" doc-version="3")", false, true, 30, 100},
      {R"(generator="IdeaweaveAndroid" doc-version="2")", false, true, 30, 100},
      {R"(generator="IdeaweaveWin32" doc-version="3")", true, true, 30, 50},
      {R"(generator="ideaweavewin32" doc-version="3")", true, true, 30, 50},
      {R"(generator="SomethingElse" doc-version="3")", true, true, 30, 100},
      {R"(generator="SomethingElse" doc-version="3")", false, false, 0, 0},
      {R"(generator="IdeaweaveTouch" doc-version="1")", false, false, 0, 0},
      {R"(generator="IdeaweaveOSX" doc-version="1")", true, true, 30, 50},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Header) + (C.WithDocType ? " with DOCTYPE" : " without DOCTYPE"));
    const std::string Text = Doc(R"(<meta><scrollstate zoom="50"/></meta><topics><topic id="0" x="30.00"/></topics>)",
                                 C.Header, C.WithDocType ? "<!DOCTYPE ideaweave-mindmaps>" : "");
    // Each case reads into a new map, so a zoom of 100 is the default and not a value left by the
    // case before.
    TMindMap Fresh;
    if (!C.Accepted) {
      EXPECT_THROW(Fresh.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative), EMapFormatError);
      continue;
    }
    Fresh.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    ASSERT_EQ(Fresh.GetNodeCount(), 1);
    EXPECT_DOUBLE_EQ(Fresh.GetNode(0)->Position().X, C.X);
    const TViewState View = Fresh.GetViewState();
    EXPECT_EQ(View.Zoom, C.Zoom);
  }
}

TEST_F(NativeFormat, TextsThatAreNoDocumentGiveAClearError) {
  struct TCase {
    const char* Name;
    std::string Text;
  } Cases[] = {
      {"root mindmap alone", R"(<?xml version="1.0"?><!DOCTYPE ideaweave-mindmaps><mindmap/>)"},
      {"no mindmap", R"(<!DOCTYPE ideaweave-mindmaps><ideaweave-mindmaps doc-version="3"/>)"},
      {"Win32 without DOCTYPE", Doc("", Win32Header, "")},
      {"other DOCTYPE", Doc("", Win32Header, "<!DOCTYPE html>")},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      Read(C.Text);
      ADD_FAILURE() << "read without error";
    } catch (const EMapFormatError& E) {
      EXPECT_EQ(E.Message, "The file is not an Ideaweave mind map document.");
    }
    EXPECT_EQ(Map.GetNodeCount(), 0);
  }
  // This text ends inside its elements, so it already fails in the XML parser, which has an
  // exception type of its own.
  EXPECT_THROW(Read("<ideaweave-mindmaps><mindmap>"), EHVXMLException);
}

TEST_F(NativeFormat, AbsurdNumbersAreKeptWithinRange) {
  Read(Doc(R"(<meta><scrollstate zoom="99999999999" x="1e300" y="-1e300"/></meta>
<topics><topic id="0" x="1e300" y="-1e308" icon="ic" icon-scale="1e200">
<style borderwidth="1e300" min-width="1e300"/><layout mode="matrix"/></topic>
<topic id="1" parent="99999999999999999999"/></topics>)"));
  ASSERT_EQ(Map.GetNodeCount(), 2);
  const TFloatPoint P = Map.GetNode(0)->Position();
  // The factor of two leaves some room: what matters is that the coordinate is bounded. Squared,
  // 1e300 would overflow a double, and distances worked out from it would be infinite.
  EXPECT_LE(std::abs(P.X), MaxStoredMagnitude * 2);
  EXPECT_LE(std::abs(P.Y), MaxStoredMagnitude * 2);
  EXPECT_LE(Map.GetNode(0)->GetStyle().RawBorderWidth(), 1000);
  EXPECT_EQ(Map.GetCentralThemeCount(), 2);  // an id beyond 32 bits names no topic
}

// ---- Documents of other editions

TEST_F(NativeFormat, OlderFormsOfTheCurrentFormat) {
  Read(LoadTextFile(iwtest::FixturePath("maps/legacy.xml")));
  ASSERT_EQ(Map.GetNodeCount(), 3);
  EXPECT_FALSE(Map.HasCustomTitle());
  const TMindMapStyle& Style = Map.GetMapStyle();
  EXPECT_TRUE(Style.IsAssigned(TMapStyleAttr::msaConnectionStyle));
  EXPECT_EQ(Style.RawConnectionStyle(), mcsBaseline);
  EXPECT_FALSE(Style.GetNodeStyle().IsAssigned(TNodeStyleAttr::nsaFont));  // a document's map style carries no font
  EXPECT_FALSE(Style.GetTextStyle().IsAssigned(TTextStyleAttr::tsaFont));

  TMindMapNode* Root = Map.GetNode(0);
  EXPECT_NE(Root->GetText().find('\r'), std::string::npos);
  ASSERT_NE(Root->GetLink(), nullptr);
  EXPECT_EQ(Root->GetLink()->GetKind(), dlkDiagramRef);
  EXPECT_EQ(Root->GetLink()->GetTarget(), "old-map-guid");
  EXPECT_EQ(Root->GetLayoutMode(), lmList);
  // The old format had a single value for both things. CreateLegacy splits it into a direction and
  // a flow, so the two are compared with its result one by one.
  EXPECT_EQ(Root->GetLayoutOptions().Direction, TLayoutOptions::CreateLegacy(lmList, lldBottomRtl).Direction);
  EXPECT_EQ(Root->GetLayoutOptions().Flow, TLayoutOptions::CreateLegacy(lmList, lldBottomRtl).Flow);
  EXPECT_EQ(Root->GetCheckboxMode(), cbmCheckbox);
  EXPECT_TRUE(Root->IsChecked());

  TMindMapNode* Child = Map.GetNode(1);
  // Read from the lowest byte up, this is r=10 g=20 b=30, and the stroke colour in the next check
  // is r=40 g=50 b=60.
  EXPECT_EQ(Child->GetStyle().RawFillColor(), 0x1E140Au);
  EXPECT_EQ(Child->GetStyle().RawStrokeColor(), 0x3C3228u);
  EXPECT_EQ(Child->GetPaletteIndex(), 0);
  EXPECT_EQ(Child->GetLayoutMode(), lmParent);  // "free" in the old attribute changes nothing
  ASSERT_EQ(Child->GetElementCount(), 1);
  auto* Picture = static_cast<TMindMapImage*>(Child->GetElement(0));
  EXPECT_EQ(Picture->GetImageKey(), "pic");
  EXPECT_EQ(Picture->GetScale(), 10);
  EXPECT_EQ(Child->GetNote(), "plain note");
  EXPECT_EQ(Child->GetNoteFormat(), tfPlain);
  EXPECT_EQ(Map.Selection().GetSelectedElement(), Picture);  // the older "image" attribute names the index

  EXPECT_EQ(Map.GetNode(2)->GetPaletteIndex(), 3);
  EXPECT_EQ(Map.GetNode(2)->GetCheckboxMode(), cbmCheckbox);
  EXPECT_FALSE(Map.GetNode(2)->IsChecked());
}

TEST_F(NativeFormat, VersionOneDiagrams) {
  const std::string Text = LoadTextFile(iwtest::FixturePath("maps/version1.xml"));
  // The reader is chosen by looking at the text. This check makes sure that the values below come
  // from the version 1 reader.
  ASSERT_TRUE(IsV1Document(Text));
  Read(Text);
  ASSERT_EQ(Map.GetNodeCount(), 4);
  EXPECT_EQ(Map.GetStyleSheet()->GetKey(), iwtest::TestSheetKey);
  // The last field tells whether a position was stored. It is false here, so the zoom counts and
  // the two zeros are mere fillers.
  EXPECT_EQ(Map.GetViewState(), (TViewState{80, 0, 0, false}));

  TMindMapNode* Root = Map.GetNode(0);
  EXPECT_EQ(Root->GetText(), "Plans & ideas");
  EXPECT_EQ(Root->GetTextFormat(), tfPlain);
  EXPECT_EQ(Root->Position(), (TFloatPoint{400, 300}));
  EXPECT_EQ(Root->GetIconName(), "ic8_48_ok");
  EXPECT_EQ(Root->GetPaletteIndex(), 4);
  // With red in the lowest byte, 0x00FFFF is yellow and the stroke colour 0x800000 is a dark blue.
  EXPECT_EQ(Root->GetStyle().RawFillColor(), 0x00FFFFu);
  EXPECT_EQ(Root->GetStyle().RawStrokeColor(), 0x800000u);
  EXPECT_FALSE(Root->GetStyle().IsAssigned(TNodeStyleAttr::nsaTextColor));

  TMindMapNode* Own = Map.GetNode(1);
  EXPECT_EQ(Own->GetParent(), Root);
  EXPECT_EQ(Own->Position(), (TFloatPoint{0, 0}));
  EXPECT_TRUE(Own->IsCollapsed());
  EXPECT_EQ(Own->GetLink(), nullptr);  // a link to the diagram itself, in other letter case
  EXPECT_EQ(Own->GetPaletteIndex(), 0);

  TMindMapNode* Other = Map.GetNode(2);
  EXPECT_EQ(Other->Position(), (TFloatPoint{600, 350}));
  ASSERT_NE(Other->GetLink(), nullptr);
  EXPECT_EQ(Other->GetLink()->GetTarget(), "{OTHER}");
  EXPECT_EQ(Other->GetPaletteIndex(), 2);
  EXPECT_FALSE(Other->GetStyle().HasAssignedValues());  // "Symbol" without "SymbolPen"

  TMindMapNode* Current = Map.GetNode(3);
  EXPECT_EQ(Current->GetParent(), Other);
  EXPECT_EQ(Current->GetLink(), nullptr);
  EXPECT_EQ(Current->GetStyle().RawFillColor(), 0xFF0000u);
  EXPECT_EQ(Current->GetStyle().RawStrokeColor(), clNone);

  ASSERT_EQ(Map.GetCrossLinkCount(), 1);  // the one naming an unknown symbol is gone
  EXPECT_EQ(Map.GetCrossLink(0)->Source, Own);
  EXPECT_EQ(Map.GetCrossLink(0)->Target, Other);
  EXPECT_EQ(Map.Selection().GetSelectedElement(), Root);

  // A written version-1 map reads back as the same map in the current format (with a GUID of its
  // own: the first version kept none for the document).
  TMindMap Copy;
  Copy.LoadFromText(Write(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  EXPECT_FALSE(Copy.GetDocumentInfo().GuidRead.empty());
  // Map was read from a document without a GUID, so the copy's is emptied before the two dumps are
  // compared.
  Copy.GetDocumentInfo().GuidRead.clear();
  EXPECT_EQ(iwtest::DumpMap(Copy), iwtest::DumpMap(Map));
}

TEST_F(NativeFormat, MalformedVersionOneDiagrams) {
  const std::string Header = "<!DOCTYPE halvorndiagrams><halvorndiagrams Format=\"sfDiagram\"><mindmapdiagram>";
  const std::string Footer = "</mindmapdiagram></halvorndiagrams>";
  // Two kinds of errors are kept apart. A document of the right kind with a value that cannot be
  // converted raises EConvertError; a wrong "Format" or an absent DOCTYPE raises EMapFormatError,
  // as the text is then no such document at all.
  EXPECT_THROW(Read(Header + R"(<mindmapsymbol ShapeID="1" Location="a,b"/>)" + Footer), EConvertError);
  EXPECT_THROW(
      Read(Header + R"(<mindmapsymbol ShapeID="1"><visualstyle Symbol="clNoSuch" SymbolPen="0"/></mindmapsymbol>)" +
           Footer),
      EConvertError);
  EXPECT_THROW(Read("<!DOCTYPE halvorndiagrams><halvorndiagrams Format=\"other\"><mindmapdiagram/></halvorndiagrams>"),
               EMapFormatError);
  EXPECT_THROW(Read("<halvorndiagrams Format=\"sfDiagram\"><mindmapdiagram/></halvorndiagrams>"), EMapFormatError);
  // Parent chains of the first version are no safer than those of the current one.
  Read(Header + R"(<mindmapsymbol ShapeID="1" _parent="2"/><mindmapsymbol ShapeID="2" _parent="1"/>)" + Footer);
  // Two symbols that name each other as parents leave one central theme, the same outcome as for a
  // ring in the current format.
  EXPECT_EQ(Map.GetCentralThemeCount(), 1);
}

// ---- Edge cases of reading

TEST_F(NativeFormat, ReadingEdgeCases) {
  // Colours without all components, the older own-colour form and the palette fallbacks.
  Read(Doc(R"(<topics>
<topic id="0" palette="0" colorinfo="-1"><fillcolor r="1" g="2" b="3"/><strokecolor r="4" g="5" b="6"/></topic>
<topic id="1" palette="-1"><style/><fillcolor r="1" g="2" b="3"/></topic>
<topic id="2"><style><fillcolor r="1" g="2"/></style></topic>
<topic id="3" palette="0" colorinfo="5"/>
</topics>)"));
  // Topic 0 has colorinfo="-1", the older mark for colours of its own, so the colours beside the
  // missing "style" are taken. In topic 3, palette="0" gives way to the 5 in "colorinfo".
  EXPECT_EQ(Map.GetNode(0)->GetStyle().RawFillColor(), 0x030201u);
  EXPECT_EQ(Map.GetNode(0)->GetStyle().RawStrokeColor(), 0x060504u);
  EXPECT_EQ(Map.GetNode(0)->GetPaletteIndex(), 0);
  // Topic 1 has a "style" element and no colorinfo, and its outer fill colour is not taken. The
  // colour of topic 2 lacks its blue part and is dropped whole, not filled up with a zero.
  EXPECT_FALSE(Map.GetNode(1)->GetStyle().IsAssigned(TNodeStyleAttr::nsaFillColor));
  EXPECT_FALSE(Map.GetNode(2)->GetStyle().HasAssignedValues());
  EXPECT_EQ(Map.GetNode(3)->GetPaletteIndex(), 5);

  // Positions of the first Mac edition are scaled; relation points are not.
  Read(
      Doc(R"(<topics><topic id="0" x="30.00" y="-15.00"><children><image name="a" x="3.00" y="6.00"/></children></topic>
<topic id="1" parent="0"><parent-relation><path><custom-point x="3.00" y="3.00"/></path></parent-relation></topic></topics>)",
          R"(generator="IdeaweaveOSX" doc-version="3")"));
  // Multiplied by 4/3, the stored 30 and -15 give 40 and -20, and the picture's 3 and 6 give 4 and
  // 8. The path point keeps its 3 and 3.
  EXPECT_EQ(Map.GetNode(0)->Position(), (TFloatPoint{40, -20}));
  EXPECT_EQ(Map.GetNode(0)->GetElement(0)->GetRelativePosition(), (TFloatPoint{4, 8}));
  EXPECT_EQ(Map.GetNode(1)->GetParentRelation().GetPath().CustomOffset, (TFloatPoint{3, 3}));

  // Generator rules for the DOCTYPE and the view state.
  Read(Doc(R"(<meta><scrollstate zoom="50" x="1" y="2"/></meta><topics><topic id="0"/></topics>)",
           R"(generator="IdeaweaveTouch" doc-version="3")", ""));
  EXPECT_EQ(Map.GetNodeCount(), 1);
  EXPECT_EQ(Map.GetViewState().Zoom, 100);  // not applied for this generator
  Read(Doc(R"(<meta><scrollstate zoom="50" x="1.6"/></meta>)", R"(doc-version="1" generator="IdeaweaveOSX")"));
  // Version 1 counts as Win32; one coordinate is no position.
  EXPECT_EQ(Map.GetViewState(), (TViewState{50, 0, 0, false}));

  // Layouts: unknown keywords, the legacy attribute, and the child winning over it.
  Read(Doc(R"(<topics>
<topic id="0"><layout mode="sideways" direction="nowhere" flow="up"/></topic>
<topic id="1" layout="top-down" layout-direction="top-rtl"/>
<topic id="2" layout="radial"><layout mode="list"/></topic>
<topic id="3" layout="free" layout-direction="left"/>
</topics>)"));
  // Words the reader does not know are no error. The topic is left with lmParent, the same result
  // as for the old value "free" in topic 3.
  EXPECT_EQ(Map.GetNode(0)->GetLayoutMode(), lmParent);
  EXPECT_EQ(Map.GetNode(1)->GetLayoutMode(), lmTopDown);
  // The old value "top-rtl" holds two settings, the direction top and the flow from right to left.
  EXPECT_EQ(Map.GetNode(1)->GetLayoutOptions().Direction, ldTop);
  EXPECT_EQ(Map.GetNode(1)->GetLayoutOptions().Flow, lfRtl);
  EXPECT_EQ(Map.GetNode(2)->GetLayoutMode(), lmList);
  EXPECT_EQ(Map.GetNode(3)->GetLayoutMode(), lmParent);

  // Titles, check boxes, hulls, ids.
  Read(Doc(R"(<meta><title text="Not mine"/><main-centraltheme id="1"/></meta><topics>
<topic id="0" checkbox-mode="progress" progress="150"/>
<topic id="1" checkbox="True" checked="True"><hull visible="False"><fillcolor r="1" g="1" b="1"/></hull></topic>
<topic id="2" checkbox="True" checkbox-mode="roll-up-progress" progress="20"/>
<topic id="3" parent="5"/><topic id="5" text="first five"/><topic id="5" text="second five"/>
</topics>)"));
  // The title lacks customized="True", so it does not count as one given by the user. The next
  // document carries that mark and keeps its title.
  EXPECT_FALSE(Map.HasCustomTitle());
  // A progress of 150 is brought down to 100. Topic 1 below has no checkbox-mode, so the older
  // checkbox="True" gives it a plain check box, and its hull is dropped for being invisible
  // although it has a colour.
  EXPECT_EQ(Map.GetNode(0)->GetProgress(), 100);
  EXPECT_TRUE(Map.GetNode(1)->IsChecked());
  EXPECT_EQ(Map.GetNode(1)->GetCheckboxMode(), cbmCheckbox);
  EXPECT_FALSE(Map.GetNode(1)->HasHull());
  EXPECT_EQ(Map.GetNode(3)->GetParent(), Map.GetNode(4));  // the first topic with a repeated id
  EXPECT_EQ(Map.GetMainCentralTheme(), Map.GetNode(1));

  Read(Doc(R"(<meta><title text="a\\b" customized="True"/></meta><topics><topic id="0"/><topic id="1"/></topics>)"));
  // The raw string in the document holds two backslashes, the escaped form of one, so the title is
  // a, one backslash, b.
  EXPECT_EQ(Map.GetTitle(), "a\\b");
  EXPECT_EQ(Map.GetMainCentralTheme(), Map.GetNode(0));  // no main-centraltheme: id 0

  // Cross links naming unknown topics are skipped; images in the older form.
  Read(Doc(R"(<topics><topic id="0"><images><image name="old" thumbnail="t"/></images></topic>
<topic id="1"><children><image name="mid" link="x"><link urllink="images://photo.png"/></image><image name="n"><link urllink="IMAGES://"/></image></children>
<images><image name="ignored"/></images></topic></topics>
<relations><relation source="7" target="0"/><relation source="0" target="1"/></relations>)"));
  EXPECT_EQ(Map.GetCrossLinkCount(), 1);
  // Topic 0 has just the older "images" list, which is read. Topic 1 has "children", so its
  // "images" list is passed over and the count is two and not three.
  ASSERT_EQ(Map.GetNode(0)->GetElementCount(), 1);
  ASSERT_EQ(Map.GetNode(1)->GetElementCount(), 2);
  auto* Moved = static_cast<TMindMapImage*>(Map.GetNode(1)->GetElement(0));
  EXPECT_EQ(Moved->GetImageKey(), "photo.png");
  EXPECT_EQ(Moved->GetThumbnailKey(), "mid");
  EXPECT_EQ(Moved->GetLink(), "");
  auto* Kept = static_cast<TMindMapImage*>(Map.GetNode(1)->GetElement(1));
  EXPECT_EQ(Kept->GetImageKey(), "n");
  EXPECT_EQ(Kept->GetLink(), "");

  // Group borders: members named twice count once, unknown ids are dropped, a border without any
  // member is not made, and one without GUID gets one at once.
  Read(Doc(R"(<topics><topic id="0"/><topic id="1"/></topics><node-groups>
<node-group><topics><topic id="1"/><topic id="1"/><topic id="8"/></topics></node-group>
<node-group guid="empty"><topics><topic id="9"/></topics></node-group>
<node-group guid="no-topics"/></node-groups>)"));
  ASSERT_EQ(Map.GetNodeGroupCount(), 1);
  EXPECT_EQ(Map.GetNodeGroup(0)->GetNodeCount(), 1);
  EXPECT_FALSE(Map.GetNodeGroup(0)->GetGuid().empty());

  // A document GUID that cannot name a file is replaced.
  Read(Doc(R"(<meta><guid guid="../../etc"/></meta>)"));
  EXPECT_NE(Map.GetDocumentInfo().GuidRead, "../../etc");
  EXPECT_FALSE(Map.GetDocumentInfo().GuidRead.empty());
}

// ---- Edge cases of writing

TEST_F(NativeFormat, ADocumentThatStoresNoPositionsIsPlacedOnceAndKeepsItsPlaces) {
  // As other programs write them: no topic carries a position; a free-form branch inside an
  // automatic one, and a second central theme.
  const std::string Unplaced = Doc(R"(<topics>
<topic id="0" text="One"/><topic id="1" parent="0" text="a"/><topic id="2" parent="0" text="b"/>
<topic id="3" parent="1" text="c"/><topic id="4" parent="1" text="d"/>
<topic id="5" text="Two"><layout mode="strict-vertical"/></topic><topic id="6" parent="5" text="e"/>
<topic id="7" parent="6" text="f"><layout mode="free"/></topic><topic id="8" parent="7" text="g"/>
<topic id="9" parent="7" text="h"/></topics>)");
  Read(Unplaced);
  Map.UpdateLayout();
  std::vector<TFloatRect> Boxes;
  // Each box is compared with all those before it, so every pair of topics is checked once.
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TFloatRect B = Map.GetNode(I)->Bounds();
    for (size_t J = 0; J < Boxes.size(); ++J)
      EXPECT_FALSE(FloatRectsIntersect(B, Boxes[J])) << "topics " << J << " and " << I << " overlap";
    Boxes.push_back(B);
  }
  // The layout kinds stay as stored, and the places hold through another layout and a save.
  EXPECT_EQ(Map.GetNode(0)->GetLayoutMode(), TLayoutMode::lmParent);
  EXPECT_EQ(Map.GetNode(7)->GetLayoutMode(), TLayoutMode::lmFree);
  std::vector<TFloatPoint> Places;
  for (int I = 0; I < Map.GetNodeCount(); ++I) Places.push_back(Map.GetNode(I)->Position());
  // The layout is made invalid by hand, so that the next UpdateLayout really runs again. It must
  // leave the topics where the first one put them.
  Map.InvalidateLayout();
  Map.UpdateLayout();
  TMindMap Saved;
  Saved.LoadFromText(Write(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  Saved.UpdateLayout();
  ASSERT_EQ(Saved.GetNodeCount(), Map.GetNodeCount());
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    EXPECT_EQ(Map.GetNode(I)->Position(), Places[static_cast<size_t>(I)]) << I;
    const TMindMapNode* Copy = Saved.GetNode(I);
    // The topics are matched by their texts, which all differ, because the saved order may not be
    // the order of reading. NAN makes the comparison fail if no text matches. Rounding to two
    // decimals moves a coordinate by at most 0.005, the tolerance used.
    TFloatPoint Place{NAN, NAN};
    for (int J = 0; J < Map.GetNodeCount(); ++J)
      if (Map.GetNode(J)->GetText() == Copy->GetText()) Place = Map.GetNode(J)->Position();
    // The file keeps two decimals.
    EXPECT_NEAR(Copy->Position().X, Place.X, 0.005) << Copy->GetText();
    EXPECT_NEAR(Copy->Position().Y, Place.Y, 0.005) << Copy->GetText();
  }

  // A document that places any of its topics is read as it stands.
  Read(Doc(R"(<topics><topic id="0" x="10.00" y="20.00"/><topic id="1" parent="0"/></topics>)"));
  Map.UpdateLayout();
  EXPECT_EQ(Map.GetNode(0)->Position(), (TFloatPoint{10, 20}));
  // Topic 1 stores no position and stays at the origin: one stored position in the document is
  // enough to keep the placing of new documents from running.
  EXPECT_EQ(Map.GetNode(1)->Position(), (TFloatPoint{0, 0}));
}

TEST_F(NativeFormat, WritingEdgeCases) {
  Map.InitNew("", "", TNewMapContent::nmEmpty);
  std::string Text = WithoutCR(Write());
  // The elements for topics and relations are written even when they are empty, while the one for
  // group borders is left out if there is none.
  EXPECT_NE(Text.find("<topics/>\n<relations/>\n</mindmap>"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("node-groups"), std::string::npos);

  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* A = Map.NewNode(Root, {10, 10});
  TMindMapNode* B = Map.NewNode(Root, {20, 20});
  // A note of blanks counts as no note, so the written text further down must not hold a note
  // element.
  A->SetNote("   ", tfPlain);
  {
    TStyleUpdate U(B->GetStyle());
    B->GetStyle().SetAssigned(TNodeStyleAttr::nsaFillColor, true);
    B->GetStyle().SetFillColor(0x112233);
  }
  B->AddImage("k1", "t1");
  Text = WithoutCR(Write());
  // The check ends at "x=", because where the new root topic lies does not matter here. The topic
  // below has nothing but a position, so its element is closed at once.
  EXPECT_NE(Text.find(R"(<topic id="0" parent="-1" x=)"), std::string::npos) << Text;
  EXPECT_NE(Text.find(R"(<topic id="1" parent="0" x="10.00" y="10.00"/>)"), std::string::npos) << Text;
  // The values palette="0" and colorinfo="-1" together say that the topic has colours of its own,
  // the older form that ReadingEdgeCases reads.
  EXPECT_NE(Text.find(R"(<topic id="2" parent="0" x="20.00" y="20.00" palette="0" colorinfo="-1">)"), std::string::npos)
      << Text;
  // The colour is written twice, inside "style" and once more beside it in the older form. From
  // the lowest byte up, 0x112233 is 0x33, 0x22, 0x11, which makes r=51 g=34 b=17.
  EXPECT_NE(
      Text.find("<style>\n<fillcolor r=\"51\" g=\"34\" b=\"17\"/>\n</style>\n<fillcolor r=\"51\" g=\"34\" b=\"17\"/>"),
      std::string::npos)
      << Text;
  // The picture is written twice as well, among the children and in the older "images" list after
  // them.
  EXPECT_NE(Text.find("</children>\n<images>\n<image name=\"k1\" thumbnail=\"t1\""), std::string::npos) << Text;
  EXPECT_EQ(Text.find("<note"), std::string::npos);
  EXPECT_NE(Text.find(R"(<title text="Root"/>)"), std::string::npos) << Text;
  EXPECT_NE(Text.find(R"(<ideaweave-mindmaps generator="IdeaweaveWin32" gen-version=")"), std::string::npos);
  EXPECT_NE(Text.find(R"(doc-version="3">)"), std::string::npos);
  EXPECT_TRUE(Text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ideaweave-mindmaps>\n"));
}

TEST_F(NativeFormat, EmptyDocumentText) {
  const std::string Text = TIwdxMindMapWriter::CreateEmptyDocumentText("ABC");
  EXPECT_NE(Text.find("\t\t<meta>"), std::string::npos) << Text;  // the writer's default indentation
  EXPECT_NE(Text.find(R"(<guid guid="ABC"/>)"), std::string::npos);
  Read(Text);
  EXPECT_EQ(Map.GetNodeCount(), 0);
  EXPECT_EQ(Map.GetDocumentInfo().GuidRead, "ABC");
  // An empty GUID leaves the attribute out altogether, so a reader does not meet an empty one.
  EXPECT_EQ(TIwdxMindMapWriter::CreateEmptyDocumentText("").find("guid="), std::string::npos);
}

TEST_F(NativeFormat, WrittenXmlIsWellFormedAndLocaleFree) {
  // German writes a decimal comma. Formatting that followed the locale would give "12,50" in the
  // file, and parsing that followed it would stop at the point, so the text is read back under the
  // same locale too.
  iwtest::TScopedLocale German("de_DE.UTF-8");
  if (!German.Ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  BuildRandomMap(Map, 200, 7);
  Map.GetNode(0)->SetPosition({12.5, -3.25});
  const std::string Text = Write();
  EXPECT_NE(Text.find(R"(x="12.50" y="-3.25")"), std::string::npos);
  EXPECT_EQ(Text.find(R"(x="12,50")"), std::string::npos);
  iwtest::TTempDir Dir;
  SaveUtf8File(Dir.File("map.xml"), Text);
  // A program that shares no code with the writer judges the XML, so xmllint must be installed.
  // The quotes keep the shell from splitting the path; an exit code of 0 means well-formed.
  const std::string Command = "xmllint --noout '" + Dir.File("map.xml") + "' 2>&1";
  EXPECT_EQ(std::system(Command.c_str()), 0);
  TMindMap Other;
  Other.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  EXPECT_EQ(Other.GetNode(0)->Position(), (TFloatPoint{12.5, -3.25}));
}

// ---- Selection

TEST_F(NativeFormat, SavedSelectionFindsItsElement) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* Child = Map.NewNode(Root, {10, 10});
  Child->AddText()->SetText("one", tfPlain);
  TMindMapText* Second = Child->AddText();
  Second->SetText("two", tfPlain);
  Map.SetModified(true);
  // The second label is chosen so that its index has to survive as well. A file that kept just the
  // topic and the type could lead to the label "one".
  Map.Selection().SelectElement(Second);
  Read(Write());
  ASSERT_NE(Map.Selection().GetSelectedElement(), nullptr);
  EXPECT_EQ(Map.Selection().GetSelectedElement()->GetElementType(), etText);
  EXPECT_EQ(static_cast<TMindMapText*>(Map.Selection().GetSelectedElement())->GetText(), "two");

  // Without a GUID that exists, the id and index decide; an index beyond the labels gives the topic.
  Read(Doc(R"(<meta><selection guid="gone" type="text" container-type="node" child-index="1" id="1"/></meta>
<topics><topic id="0"/><topic id="1" parent="0"><children><text><note>only</note></text></children></topic></topics>)"));
  // The GUID matches nothing, so id 1 leads to the topic. Its single label has the index 0, and
  // the stored index 1 lies beyond it, which leaves the topic itself as the selection.
  EXPECT_EQ(Map.Selection().GetSelectedElement(), Map.GetNode(1));

  // Writing an unmodified map names a selected topic without a GUID by its id only, and leaves
  // the map unmodified.
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Map.Selection().SelectElement(Map.GetCentralTheme(0));
  const std::string Text = Write();
  EXPECT_NE(Text.find(R"(<selection type="node" id="0"/>)"), std::string::npos) << Text;
  EXPECT_FALSE(Map.IsModified());
  EXPECT_FALSE(Map.GetCentralTheme(0)->HasGuid());
}

// ---- Format kinds and the factory

TEST(FilerFactory, FormatKindsByFileName) {
  struct TCase {
    // The letter case of an extension does not matter. The dot in "dir.x/noext" belongs to the
    // folder and starts no extension.
    const char* Name;
    bool Known;
    TMindMapFormatKind Kind;
  } Cases[] = {
      {"a.IWDX", true, TMindMapFormatKind::mfkNative},       {"b.opml", true, TMindMapFormatKind::mfkOpml},
      {"dir.x/noext", false, TMindMapFormatKind::mfkNative}, {"c.doc", false, TMindMapFormatKind::mfkNative},
      {"d.MM", true, TMindMapFormatKind::mfkFreeMind},       {"e.itmz", true, TMindMapFormatKind::mfkIThoughts}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The start value is none of the kinds listed above, so a match can come only from the call.
    auto Kind = static_cast<TMindMapFormatKind>(99);
    EXPECT_EQ(FormatFromFileName(C.Name, Kind), C.Known);
    if (C.Known) {
      EXPECT_EQ(Kind, C.Kind);
    }
  }
  EXPECT_TRUE(IsImportableFile("x.opml"));
  EXPECT_FALSE(IsImportableFile("x.pdf"));
  SetImportableKind(TMindMapFormatKind::mfkPdf, true);
  EXPECT_TRUE(IsImportableFile("x.pdf"));
  // The switch is shared by the whole program and is set back for the tests that follow.
  SetImportableKind(TMindMapFormatKind::mfkPdf, false);
  EXPECT_EQ(FormatExtension(TMindMapFormatKind::mfkNative2), ".iwdx");
  // A value without an extension gives an empty text and no error.
  EXPECT_EQ(FormatExtension(static_cast<TMindMapFormatKind>(12)), "");
}

// This writer and the next differ just in the text they return, so ReadersAndWritersByKind can
// tell which of the two was used.
class NullWriter : public TIWMindMapWriterBase {
 public:
  using TIWMindMapWriterBase::TIWMindMapWriterBase;
  std::string WriteMap(TMapScope) override { return "first"; }
};
class OtherWriter : public TIWMindMapWriterBase {
 public:
  using TIWMindMapWriterBase::TIWMindMapWriterBase;
  std::string WriteMap(TMapScope) override { return "second"; }
};

TEST(FilerFactory, ReadersAndWritersByKind) {
  iwtest::EnsureTestStyles();
  TScopedNativeFormat Native;
  TMindMap Map;
  TFilerFactory F;
  // An empty text in the native kind leads to the reader that makes a new document, and not to an
  // error.
  EXPECT_NE(dynamic_cast<TNullReader*>(F.CreateReader(Map, "", TMindMapFormatKind::mfkNative).get()), nullptr);
  // The second native kind has no reader of its own: a native text in it makes an empty new map.
  EXPECT_NE(dynamic_cast<TNullReader*>(F.CreateReader(Map, Doc(""), TMindMapFormatKind::mfkNative2).get()), nullptr);
  // The version-1 root is found by the first element with content, in any letter case.
  EXPECT_NE(
      dynamic_cast<TV1MindMapReader*>(F.CreateReader(Map, "<?xml version=\"1.0\"?><HALVORNDIAGRAMS></HALVORNDIAGRAMS>",
                                                     TMindMapFormatKind::mfkNative)
                                          .get()),
      nullptr);
  // The element "x" has no content, so the search goes on to the next one and finds the root of
  // version 1.
  EXPECT_NE(dynamic_cast<TV1MindMapReader*>(
                F.CreateReader(Map, "<x/><halvorndiagrams></halvorndiagrams>", TMindMapFormatKind::mfkNative).get()),
            nullptr);
  // Here the root of version 1 is itself empty and is therefore not recognised. The text goes to
  // the reader of the current format.
  EXPECT_NE(
      dynamic_cast<TIwdxMindMapReader*>(F.CreateReader(Map, "<halvorndiagrams/>", TMindMapFormatKind::mfkNative).get()),
      nullptr);
  EXPECT_NE(dynamic_cast<TIwdxMindMapWriter*>(F.CreateWriter(Map, TMindMapFormatKind::mfkNative2).get()), nullptr);
  // A kind nothing is registered for is an error, never an empty map or native XML in its place.
  EXPECT_THROW(F.CreateReader(Map, "text", TMindMapFormatKind::mfkOpml), EFilerError);
  EXPECT_THROW(F.CreateReader(Map, "text", static_cast<TMindMapFormatKind>(200)), EFilerError);
  try {
    F.CreateWriter(Map, TMindMapFormatKind::mfkPng);
    ADD_FAILURE();
  } catch (const EFilerError& E) {
    EXPECT_EQ(E.Message, "Documents of the format .png cannot be written.");
  }
  F.RegisterWriter(WriterClassOf<NullWriter>(), TMindMapFormatKind::mfkOpml);
  // A second writer for the same kind does not take the place of the first, as the next check
  // shows.
  F.RegisterWriter(WriterClassOf<OtherWriter>(), TMindMapFormatKind::mfkOpml);
  EXPECT_EQ(F.CreateWriter(Map, TMindMapFormatKind::mfkOpml)->WriteMap(TMapScope::msWholeMap), "first");
  // For the clipboard, the absence of a reader is told by null and not by EFilerError, so callers
  // have to check the result.
  EXPECT_EQ(F.CreateClipboardReader(Map), nullptr);
}

TEST(FilerFactory, NullReaderMakesANewDocument) {
  iwtest::EnsureTestStyles();
  TScopedNativeFormat Native;
  TMindMap Map;
  Map.LoadFromText("", "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  ASSERT_EQ(Map.GetCentralThemeCount(), 1);
  EXPECT_EQ(Map.GetCentralTheme(0)->GetText(), "Central Theme");
  // No document was read, so there is no GUID that could have come from one.
  EXPECT_TRUE(Map.GetDocumentInfo().GuidRead.empty());
}

// ---- The developer's driver

TEST(MapDriver, DumpsAndRewritesDocumentArchives) {
  iwtest::TTempDir Dir;
  const std::string In = iwtest::FixturePath("maps/with-images.iwdx"), Out = Dir.File("out.iwdx");
  // The driver runs as a program of its own. Its exit code, standard output and standard error are
  // checked as a user of the command line would see them, and nothing set up in this process helps
  // it.
  const auto Dump = iwtest::RunProgram({IW_IWDEV_PATH, "map-dump", In});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Err;
  EXPECT_NE(Dump.Out.find(R"("title":"Trip","stylesheet":)"), std::string::npos) << Dump.Out;
  EXPECT_NE(Dump.Out.find(R"("text":"Picture & more")"), std::string::npos);
  EXPECT_NE(Dump.Out.find(R"("crosslinks":[{"from":1,"to":2,)"), std::string::npos);
  EXPECT_NE(Dump.Out.find(R"("images":[{"key":"f51e5447f4529efb434685df720d6b10075c62ef",)"), std::string::npos);
  EXPECT_NE(Dump.Out.find(R"("slides":[{"title":"Trip","topics":[0,2]},{"title":"Photo icon","topics":[1]}])"),
            std::string::npos);

  const auto Write = iwtest::RunProgram({IW_IWDEV_PATH, "map-roundtrip", In, Out});
  ASSERT_EQ(Write.ExitCode, 0) << Write.Err;
  // Here unzip checks the archive by its own reading, before the program's own archive reader is
  // used on it below.
  EXPECT_EQ(std::system(("unzip -tq '" + Out + "' >/dev/null").c_str()), 0);
  auto Archive = TZipArchiveReader::OpenFile(Out);
  std::vector<std::string> Names;
  for (int I = 0; I < Archive->GetEntryCount(); ++I) {
    Names.push_back(Archive->GetEntry(I).Name);
    // Method 8 is deflate in the zip format, so each entry is compressed, the pictures too.
    EXPECT_EQ(Archive->GetEntry(I).Method, 8) << Archive->GetEntry(I).Name;
  }
  EXPECT_EQ(Names, (std::vector<std::string>{"document/mindmap.xml", "document/slides.xml",
                                             "images/16facf69107c51b6b83107870a920b15cfcea058.png",
                                             "images/f51e5447f4529efb434685df720d6b10075c62ef.png"}));
  const auto Again = iwtest::RunProgram({IW_IWDEV_PATH, "map-dump", Out});
  // The dump of the written archive must equal that of the original, so topics, pictures and
  // slides have all come through.
  EXPECT_EQ(Again.Out, Dump.Out);

  // Map XML of either version, written as map XML.
  const auto Xml = iwtest::RunProgram(
      {IW_IWDEV_PATH, "map-roundtrip", iwtest::FixturePath("maps/version1.xml"), Dir.File("v1.xml")});
  ASSERT_EQ(Xml.ExitCode, 0) << Xml.Err;
  EXPECT_NE(iwtest::ReadFile(Dir.File("v1.xml")).find("<ideaweave-mindmaps generator=\"IdeaweaveWin32\""),
            std::string::npos);
}

TEST(MapDriver, DumpsNotesWithTheirFormatAndMarkup) {
  iwtest::EnsureTestStyles();
  InstallNativeFormat();
  iwtest::TTempDir Dir;
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* A = Map.NewNode(Root, {100, 0});
  A->SetText("A", tfPlain);
  // As characters the markup is a \*b\* \\. In the plain text the marks around b fall away and the
  // doubled backslash becomes a single one, which leaves "a b \".
  A->SetNote("a \\*b\\* \\\\", tfRichText);
  iwtest::WriteFile(Dir.File("notes.xml"), Map.SaveToText(TMindMapFormatKind::mfkNative));
  const auto Dump = iwtest::RunProgram({IW_IWDEV_PATH, "map-dump", Dir.File("notes.xml")});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Err;
  EXPECT_NE(Dump.Out.find(R"("note":null,"note_format":"plain","note_markup":null,)"), std::string::npos) << Dump.Out;
  // The dump is JSON, which doubles each backslash once more. The root topic above has no note and
  // shows null and not an empty text.
  EXPECT_NE(Dump.Out.find(R"("note":"a b \\","note_format":"rtf1","note_markup":"a \\*b\\* \\\\",)"), std::string::npos)
      << Dump.Out;
}

TEST(MapDriver, MalformedDocumentsGiveAClearError) {
  iwtest::TTempDir Dir;
  // A zip file keeps its directory at the end, so the first half of an archive has lost it.
  const std::string Archive = iwtest::ReadFile(iwtest::FixturePath("maps/with-images.iwdx"));
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } Cases[] = {
      {"truncated.iwdx", Archive.substr(0, Archive.size() / 2), "with-images"},
      {"no-map.iwdx", "", "holds no \"document/mindmap.xml\""},
      {"wrong-root.xml", "<opml><body/></opml>", "not an Ideaweave mind map document"},
      {"broken.xml", "<ideaweave-mindmaps><mindmap>", "Unexpected end"},
      {"empty.xml", "", "not an Ideaweave mind map document"},
  };
  {
    // An archive with pictures but no map.
    TZipWriteArchive Zip(Dir.File("no-map.iwdx"));
    iwtest::WriteFile(Dir.File("a.png"), "x");
    AddFileToArchive(Zip, Dir.File("a.png"), "images/a.png");
    // Commit finishes the archive, and the block ends the writer before the driver opens the file.
    Zip.Commit();
  }
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Empty Bytes mean that the loop writes no file: no-map.iwdx was already made above and must
    // not be replaced. For empty.xml the empty file is the case itself.
    if (!C.Bytes.empty() || std::string(C.Name) == "empty.xml") iwtest::WriteFile(Dir.File(C.Name), C.Bytes);
    const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "map-dump", Dir.File(C.Name)});
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_TRUE(R.Out.empty());
    // For the truncated archive the wording of the error is left open. It is enough that there is
    // one and that nothing was dumped.
    if (std::string(C.Name) != "truncated.iwdx") {
      EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
    }
    EXPECT_FALSE(R.Err.empty());
  }
}

TEST(MapDriver, OddPictureEntriesAreSkippedAndTheDocumentOpens) {
  iwtest::TTempDir Dir;
  iwtest::WriteFile(Dir.File("mindmap.xml"), Doc(R"(<topics><topic id="0" text="Kept"/></topics>)"));
  iwtest::WriteFile(Dir.File("a.png"), "x");
  const std::string File = Dir.File("odd.iwdx");
  {
    TZipWriteArchive Zip(File);
    ASSERT_TRUE(AddFileToArchive(Zip, Dir.File("mindmap.xml"), IwdxMapEntry));
    // The names are a single dot, one of 304 bytes, longer than common file systems allow for a
    // file, and one that is no picture key.
    for (const std::string& Name :
         {std::string("images/."), "images/" + std::string(300, 'a') + ".png", std::string("images/not-a-key.png")})
      ASSERT_TRUE(AddFileToArchive(Zip, Dir.File("a.png"), Name)) << Name;
    Zip.Commit();
  }
  const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "map-dump", File});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Out.find(R"("text":"Kept")"), std::string::npos) << R.Out;
  // What was skipped is told on standard error, so standard output holds the dump alone. The exit
  // code stays 0, as the document itself is sound.
  EXPECT_NE(R.Err.find("Skipped the entry \"images/.\""), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find("Skipped the entry \"images/aaaa"), std::string::npos) << R.Err;
}

TEST(MapDriver, ANewerDocumentIsWrittenOnlyWhenForced) {
  iwtest::TTempDir Dir;
  const std::string In = Dir.File("newer.xml"), Out = Dir.File("out.xml");
  iwtest::WriteFile(In, Doc(R"(<topics><topic id="0" text="From the future"/></topics>)",
                            R"(generator="IdeaweaveWin32" gen-version="9.0.0" doc-version="4")"));
  // The driver writes version 3, so whatever version 4 has added could be lost. Without "--force"
  // it refuses and creates no file at all.
  const auto Refused = iwtest::RunProgram({IW_IWDEV_PATH, "map-roundtrip", In, Out});
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("newer version"), std::string::npos) << Refused.Err;
  EXPECT_FALSE(std::filesystem::exists(Out));
  const auto Forced = iwtest::RunProgram({IW_IWDEV_PATH, "map-roundtrip", In, Out, "--force"});
  EXPECT_EQ(Forced.ExitCode, 0) << Forced.Err;
  EXPECT_NE(iwtest::ReadFile(Out).find("doc-version=\"3\""), std::string::npos);
}

TEST(MapDriver, WritesThroughLinksAndRefusesReadOnlyFiles) {
  iwtest::TTempDir Dir;
  const std::string In = iwtest::FixturePath("maps/with-images.iwdx");
  std::filesystem::create_directory(Dir.File("real"));
  // The extension decides what is written, an archive or map XML. Both ways of saving have to
  // follow links and respect read-only files.
  for (const char* Name : {"doc.iwdx", "doc.xml"}) {
    SCOPED_TRACE(Name);
    const std::string Real = Dir.File("real/") + Name, Link = Dir.File(Name);
    iwtest::WriteFile(Real, "old");
    ASSERT_EQ(::symlink(Real.c_str(), Link.c_str()), 0);
    const auto Written = iwtest::RunProgram({IW_IWDEV_PATH, "map-roundtrip", In, Link});
    ASSERT_EQ(Written.ExitCode, 0) << Written.Err;
    // Renaming a finished file over the given path would put a plain file in the place of the
    // link. The link must stay, and the new content must be in the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(Link));
    EXPECT_NE(iwtest::ReadFile(Real), "old");

    iwtest::WriteFile(Real, "old");
    // Mode 0444 takes away the right to write the file, but its folder still allows replacing it
    // by a rename. The refusal must therefore come from looking at the file's own mode.
    ASSERT_EQ(::chmod(Real.c_str(), 0444), 0);
    const auto Refused = iwtest::RunProgram({IW_IWDEV_PATH, "map-roundtrip", In, Real});
    EXPECT_EQ(Refused.ExitCode, 1);
    EXPECT_NE(Refused.Err.find("read-only"), std::string::npos) << Refused.Err;
    EXPECT_EQ(iwtest::ReadFile(Real), "old");
  }
}

TEST(MapDriver, DocumentsWithoutAMarkAreReadByTheirDeclaredEncoding) {
  iwtest::TTempDir Dir;
  // The literal is split after \x9F because a hexadecimal escape takes in every hexadecimal digit
  // that follows, and the "e" is one.
  const std::string Text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE6\x97\xA5\xE6\x9C\xAC";  // "Grüße 日本"
  struct {
    const char* Name;
    std::string Header;
    // The byte 0xFF occurs in no valid UTF-8 text. It is read as the replacement character U+FFFD,
    // whose bytes are EF BF BD, and the text around it stays as it is.
    std::string Stored, Read;
  } Cases[] = {
      {"one invalid byte", std::string(Win32Header), Text + "\xFF", Text + "\xEF\xBF\xBD"},
      {"the touch edition's", R"(generator="IdeaweaveTouch" gen-version="5.1" doc-version="3")", Text, Text},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string In = Dir.File("in.xml"), Out = Dir.File("out.xml");
    iwtest::WriteFile(In, Doc("<topics><topic id=\"0\" text=\"" + C.Stored + "\"/></topics>", C.Header));
    const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "map-roundtrip", In, Out});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_NE(iwtest::ReadFile(Out).find("text=\"" + C.Read + "\""), std::string::npos);
  }
}

TEST_F(NativeFormat, DocumentsBeyondTheElementBoundsAreRefusedBeforeReading) {
  std::string Topics = "<topics>";
  // The element "<topic/>" has eight characters, so nine for each topic are enough to fill the
  // string without moving it again and again.
  Topics.reserve(MaxReadTopics * 9 + 20);
  // With <= the loop makes one topic more than the limit, the smallest number that must be
  // refused.
  for (size_t I = 0; I <= MaxReadTopics; ++I) Topics += "<topic/>";
  Read(Doc(R"(<topics><topic id="0" text="Before"/></topics>)"));
  try {
    Read(Doc(Topics + "</topics>"));
    FAIL() << "no error";
  } catch (const EDocumentTooLarge& E) {
    EXPECT_NE(E.Message.find("too large"), std::string::npos) << E.Message;
  }
  EXPECT_EQ(Map.GetNodeCount(), 0);
  // contained elements count as well
  std::string Children = R"(<topics><topic id="0"><children>)";
  // There is one topic here and one label more than MaxReadElements, so it is the bound on
  // elements that refuses the document and not the one on topics.
  for (size_t I = 0; I <= MaxReadElements; ++I) Children += "<text/>";
  EXPECT_THROW(Read(Doc(Children + "</children></topic></topics>")), EDocumentTooLarge);
}

TEST(NativeValues, DatesAndColours) {
  double D;
  EXPECT_TRUE(ParseDocumentDate("29-02-2024", D));
  EXPECT_EQ(FormatDocumentDate(D), "29-02-2024");
  EXPECT_TRUE(ParseDocumentDate("1-1-1", D));
  EXPECT_EQ(FormatDocumentDate(D), "01-01-0001");
  // Dates are numbers of days counted from 30-12-1899, which is day 0.
  EXPECT_TRUE(ParseDocumentDate("30-12-1899", D));
  EXPECT_EQ(D, 0);
  // Leading, trailing and doubled dashes leave empty parts. Without them 5, 6 and 2001 remain,
  // three parts as needed.
  EXPECT_TRUE(ParseDocumentDate("-5--6-2001-", D));  // empty parts are skipped
  EXPECT_EQ(FormatDocumentDate(D), "05-06-2001");
  // These are a leap day in a year without one, too few and too many parts, no text, letters, day
  // 32 and a year of five digits.
  for (const char* Bad : {"29-02-2023", "1-2", "1-2-3-4", "", "x-y-z", "32-01-2000", "01-01-10000"})
    EXPECT_FALSE(ParseDocumentDate(Bad, D)) << Bad;
  // A number far beyond the calendar gives an empty text and no error.
  EXPECT_EQ(FormatDocumentDate(1e300), "");
}

}  // namespace
}  // namespace iw
