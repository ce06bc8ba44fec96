// The slides file: its exact text, reading it back, the lenient reading rules, and files that
// cannot be read, which are reported and kept.
#include "model/filers/SlidesFilers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "TestKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/MapSlides.h"
#include "platform/Files.h"

namespace iw {
namespace {

class SlidesFile : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Root->SetGuid("gRoot");
    for (const char* G : {"gA", "gB", "gC"}) Map.NewNode(Root, {})->SetGuid(G);
    Map.SetModified(false);
  }
  // A slide with the given lists.
  TMapSlide* AddSlide(TMapSlides& Slides, std::vector<std::string> Shown, std::vector<std::string> Collapsed,
                      std::vector<std::string> Hidden) {
    TMapSlide* S = Slides.AddSlide();
    TIStringList *L1, *L2, *L3;
    S->GetLists(L1, L2, L3);
    for (auto& G : Shown) L1->Add(G);
    for (auto& G : Collapsed) L2->Add(G);
    for (auto& G : Hidden) L3->Add(G);
    return S;
  }
  static std::string Dump(const TMapSlides& Slides) {
    std::string Out;
    for (int I = 0; I < Slides.GetCount(); ++I) {
      const TMapSlide& S = *Slides.GetSlide(I);
      Out += "[" + S.GetElementGuids().GetCommaText() + "|" + S.GetCollapsedGuids().GetCommaText() + "|" +
             S.GetHiddenGuids().GetCommaText() + "]";
    }
    return Out;
  }

  iwtest::TTestStyles Styles;
  iwtest::TTempDir Dir;
  TMindMap Map;
  TMindMapNode* Root = nullptr;
};

TEST_F(SlidesFile, WritesTheFormatAndReadsItBack) {
  TMapSlides Slides(Map);
  AddSlide(Slides, {"gB", "gA"}, {"gC"}, {"gRoot"});
  AddSlide(Slides, {}, {"gA"}, {"gB"});  // shows nothing: not written
  AddSlide(Slides, {"gC"}, {}, {});
  const std::string File = Dir.File("slides.xml");
  TSlidesFiler::SaveToFile(Slides, File);

  EXPECT_EQ(iwtest::ReadFile(File),
            "\xEF\xBB\xBF"
            "<slide-shows>\r\n"
            "\t<slide-show>\r\n"
            "\t\t<slides>\r\n"
            "\t\t\t<slide>\r\n"
            "\t\t\t\t<topics>\r\n"
            "\t\t\t\t\t<topic guid=\"gB\"/>\r\n"
            "\t\t\t\t\t<topic guid=\"gA\"/>\r\n"
            "\t\t\t\t</topics>\r\n"
            "\t\t\t\t<collapsed>\r\n"
            "\t\t\t\t\t<topic guid=\"gC\"/>\r\n"
            "\t\t\t\t</collapsed>\r\n"
            "\t\t\t\t<hidden>\r\n"
            "\t\t\t\t\t<topic guid=\"gRoot\"/>\r\n"
            "\t\t\t\t</hidden>\r\n"
            "\t\t\t</slide>\r\n"
            "\t\t\t<slide>\r\n"
            "\t\t\t\t<topics>\r\n"
            "\t\t\t\t\t<topic guid=\"gC\"/>\r\n"
            "\t\t\t\t</topics>\r\n"
            "\t\t\t</slide>\r\n"
            "\t\t</slides>\r\n"
            "\t</slide-show>\r\n"
            "</slide-shows>\r\n");

  Map.SetModified(false);
  TMapSlides Read(Map);
  int Changes = 0;
  Read.OnChange = [&](TMapSlides&) { ++Changes; };
  EXPECT_TRUE(TSlidesFiler::LoadFromFile(Read, File));
  EXPECT_EQ(Dump(Read), "[gB,gA|gC|gRoot][gC||]");
  EXPECT_FALSE(Read.IsLoading());
  EXPECT_EQ(Changes, 2) << "the loading bracket reports its start and its end";
  EXPECT_FALSE(Map.IsModified()) << "reading a document's slides is no change to it";

  TMapSlides None(Map);
  TSlidesFiler::SaveToFile(None, File);
  EXPECT_EQ(iwtest::ReadFile(File), "\xEF\xBB\xBF<slide-shows/>\r\n");
}

TEST_F(SlidesFile, ReadingSkipsWhatItCannotUse) {
  const std::string File = Dir.File("slides.xml");
  iwtest::WriteFile(File,
                    "<?xml version=\"1.0\"?>\n"
                    "<Slide-Shows><Slide-Show><SLIDES>\n"
                    "  <slide><collapsed><topic guid=\"gA\"/></collapsed></slide>\n"
                    "  <slide><topics><topic guid=\"gA\"/><topic/><topic guid=\"\"/><topic guid=\"gone\"/>"
                    "<other guid=\"gB\"/></topics>\n"
                    "    <collapsed><topic guid=\"gone\"/><topic guid=\"gB\"/></collapsed><hidden/></slide>\n"
                    "  <note>text</note>\n"
                    "</SLIDES></Slide-Show></Slide-Shows>\n");
  TMapSlides Slides(Map);
  EXPECT_TRUE(TSlidesFiler::LoadFromFile(Slides, File));
  EXPECT_EQ(Dump(Slides), "[gA|gB|]");
  EXPECT_FALSE(Slides.HasBrokenFile());

  // Inside a bracket the caller opened, the slides of the file are appended.
  Slides.BeginLoading();
  AddSlide(Slides, {"gC"}, {}, {});
  EXPECT_TRUE(TSlidesFiler::LoadFromFile(Slides, File));
  EXPECT_TRUE(Slides.IsLoading());
  Slides.EndLoading();
  EXPECT_EQ(Dump(Slides), "[gC||][gA|gB|]");
}

TEST_F(SlidesFile, FilesWithoutSlidesReadAsNoSlides) {
  struct TCase {
    const char* Name;
    const char* Text;  // nullptr: no file at all
  } Cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"blank with mark", "\xEF\xBB\xBF\r\n"},
      {"empty root", "<slide-shows/>"},
      {"no slides element", "<slide-shows><slide-show/></slide-shows>"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Dir.File(std::string(Case.Name) + ".xml");
    if (Case.Text) iwtest::WriteFile(File, Case.Text);
    TMapSlides Slides(Map);
    EXPECT_TRUE(TSlidesFiler::LoadFromFile(Slides, File));
    EXPECT_EQ(Slides.GetCount(), 0);
    EXPECT_FALSE(Slides.HasBrokenFile());
  }
}

TEST_F(SlidesFile, ABrokenFileIsReportedAndKeptUntilTheCallerGivesItUp) {
  struct TCase {
    const char* Name;
    std::string Text;
  } Cases[] = {
      {"malformed", "<slide-shows><slide-show><slides><slide><topics><topic guid=\"gA\"/></slides>"},
      {"cut short", "<slide-shows><slide-show><slides><slide><topics><topic guid=\"gA\"/>"},
      {"foreign root", "<presentation><slide/></presentation>"},
      {"no xml", "these are my slides"},
      {"utf-16 big endian", std::string("\xFE\xFF\0<\0s", 6)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Dir.File(std::string(Case.Name) + ".xml");
    iwtest::WriteFile(File, Case.Text);
    TMapSlides Slides(Map);
    EXPECT_FALSE(TSlidesFiler::LoadFromFile(Slides, File));
    EXPECT_EQ(Slides.GetCount(), 0);
    ASSERT_TRUE(Slides.HasBrokenFile());
    EXPECT_NE(Slides.GetBrokenFileMessage().find(File), std::string::npos) << Slides.GetBrokenFileMessage();
    EXPECT_FALSE(Slides.IsLoading());

    // The user adds a slide; saving must not silently replace the file that could not be read.
    AddSlide(Slides, {"gA"}, {}, {});
    EXPECT_THROW(TSlidesFiler::SaveToFile(Slides, File), ESlidesFileBroken);
    EXPECT_EQ(iwtest::ReadFile(File), Case.Text);

    Slides.AcceptBrokenFile();
    TSlidesFiler::SaveToFile(Slides, File);
    TMapSlides Again(Map);
    EXPECT_TRUE(TSlidesFiler::LoadFromFile(Again, File));
    EXPECT_EQ(Dump(Again), "[gA||]");
  }
}

TEST_F(SlidesFile, UnreadableFilesAreBrokenAndWriteErrorsRaise) {
  // A folder in place of the file cannot be read.
  const std::string Folder = Dir.File("slides.xml");
  ASSERT_EQ(::mkdir(Folder.c_str(), 0755), 0);
  TMapSlides Slides(Map);
  EXPECT_FALSE(TSlidesFiler::LoadFromFile(Slides, Folder));
  EXPECT_TRUE(Slides.HasBrokenFile());

  TMapSlides Good(Map);
  AddSlide(Good, {"gA"}, {}, {});
  EXPECT_THROW(TSlidesFiler::SaveToFile(Good, Dir.File("missing-folder/slides.xml")), Exception);
}

// Reading costs about the size of the file plus the size of the map, not their product: a map of
// some thousand topics with tens of thousands of slides, one of them listing many GUIDs that name no
// topic (in descending order, the worst case for a sorted list). The GUIDs kept are the same as
// when every GUID is read and the missing ones are dropped afterwards, including the first of two
// GUIDs that differ only in case hiding the second.
TEST_F(SlidesFile, ALargeFileReadsInTimeAndKeepsOnlyTheGuidsOfTopics) {
  constexpr int TopicCount = 3000, SlideCount = 40000, MissingCount = 100000;
  for (int I = 0; I < TopicCount; ++I) Map.NewNode(Root, {})->SetGuid("t" + std::to_string(I));
  std::string Text = "<slide-shows><slide-show><slides>\n";
  Text += "<slide><topics><topic guid=\"gA\"/></topics><collapsed>";
  for (int I = MissingCount; I > 0; --I) Text += "<topic guid=\"m" + std::to_string(I) + "\"/>";
  Text += "</collapsed><hidden><topic guid=\"GA\"/><topic guid=\"gA\"/><topic guid=\"gB\"/><topic guid=\"Gb\"/>";
  Text += "</hidden></slide>\n";
  std::string Expected = "[gA||gB]";
  for (int I = 0; I < SlideCount; ++I) {
    const std::string Guid = "t" + std::to_string(I % TopicCount);
    Text += "<slide><topics><topic guid=\"" + Guid + "\"/><topic guid=\"x" + std::to_string(I) +
            "\"/></topics><collapsed><topic guid=\"" + Guid + "\"/></collapsed></slide>\n";
    Expected += "[" + Guid + "|" + Guid + "|]";
  }
  Text += "</slides></slide-show></slide-shows>\n";
  const std::string File = Dir.File("slides.xml");
  iwtest::WriteFile(File, Text);

  TMapSlides Slides(Map);
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_TRUE(TSlidesFiler::LoadFromFile(Slides, File));
  // A guard against a reading that hangs, far above the second or so it takes.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(20));
  ASSERT_EQ(Slides.GetCount(), SlideCount + 1);
  EXPECT_TRUE(Dump(Slides) == Expected) << Dump(Slides).substr(0, 200);
  EXPECT_FALSE(Slides.HasBrokenFile());
}

}  // namespace
}  // namespace iw
