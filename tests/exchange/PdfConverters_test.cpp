// PDF bookmarks: a PDF whose outline cairo writes, read through the PDF toolkit into a topic tree;
// the dump parsing, the nesting rules and the tool's failures through small stand-in tools.
#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ExchangeTestKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "exchange/PdfConverters.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/format/IwdxArchivers.h"

namespace {

namespace fs = std::filesystem;

struct TOutlineItem {
  int Parent;  // index of the parent item, -1 for a top item
  const char* Title;
  int Page;
};

// A PDF of Pages pages whose bookmarks cairo writes from Items.
void MakePdf(const std::string& FileName, int Pages, const std::vector<TOutlineItem>& Items) {
  cairo_surface_t* Surface = cairo_pdf_surface_create(FileName.c_str(), 200, 200);
  cairo_t* Cr = cairo_create(Surface);
  std::vector<int> Ids;
  for (const TOutlineItem& Item : Items) {
    const std::string Dest = "page=" + std::to_string(Item.Page);
    Ids.push_back(cairo_pdf_surface_add_outline(Surface, Item.Parent < 0 ? CAIRO_PDF_OUTLINE_ROOT : Ids[Item.Parent],
                                                Item.Title, Dest.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN));
  }
  for (int P = 0; P < Pages; ++P) {
    cairo_rectangle(Cr, 10, 10, 50 + P, 50);
    cairo_fill(Cr);
    cairo_show_page(Cr);
  }
  cairo_destroy(Cr);
  cairo_surface_finish(Surface);
  ASSERT_EQ(cairo_surface_status(Surface), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(Surface);
}

// A stand-in for the toolkit: a shell script run with the toolkit's arguments (PDF, the dump
// command, "output", the dump file).
std::string MakeTool(const iwtest::TTempDir& Dir, const std::string& Name, const std::string& Body) {
  const std::string Path = Dir.File(Name);
  iwtest::WriteFile(Path, "#!/bin/sh\n" + Body + "\n");
  fs::permissions(Path, fs::perms::owner_all);
  return Path;
}

class PdfBookmarks : public ::testing::Test {
 protected:
  iwtest::TScopedForeignFormats Formats;
  iwtest::TTempDir Dir;
  iwtest::TTempDir Temp;
  iwtest::TScopedEnv TmpDir{"TMPDIR", Temp.Path().c_str()};
};

const std::vector<TOutlineItem> NestedOutline = {
    {-1, "Kapitel 1 \xE2\x80\x93 \xC3\x9C\x62\x65rblick", 1},
    {0, "Abschnitt 1.1 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2},
    {1, "Tief 1.1.1", 3},
    {0, "Abschnitt 1.2", 3},
    {-1, "Kapitel 2", 3},
};
const char* const NestedDump =
    "doc.pdf\n\tKapitel 1 \xE2\x80\x93 \xC3\x9C\x62\x65rblick\n\t\tAbschnitt 1.1 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n"
    "\t\t\tTief 1.1.1\n\t\tAbschnitt 1.2\n\tKapitel 2\n";

TEST_F(PdfBookmarks, TheTopicTreeIsTheBookmarkTreeOfARealPdf) {
  if (!iw::TPdfParser::IsToolAvailable()) GTEST_SKIP() << "pdftk is not installed (scripts/setup installs it)";
  MakePdf(Dir.File("doc.pdf"), 3, NestedOutline);

  const std::string Doc = iw::ImportPdfBookmarksFile(Dir.File("doc.pdf"));
  EXPECT_EQ(Doc, Dir.File("doc.iwdx"));
  auto Archive = iw::TZipArchiveReader::OpenFile(Doc);
  std::string Xml;
  ASSERT_TRUE(Archive->ReadEntry(iw::IwdxMapEntry, Xml));
  iw::TMindMap Map(nullptr);
  Map.LoadFromText(Xml, "", iw::TFailureMode::fmRaise, iw::TMindMapFormatKind::mfkNative);
  EXPECT_EQ(iwtest::Dump(Map), NestedDump);
  const iw::TDiagramLink* Link = iwtest::FindTopic(Map, "Tief 1.1.1")->GetLink();
  ASSERT_NE(Link, nullptr);
  EXPECT_EQ(Link->GetKind(), iw::dlkCloudDocRef);
  EXPECT_EQ(Link->GetTarget(), "./doc.pdf#page=3");
  EXPECT_TRUE(fs::is_empty(Temp.Path())) << "the dump file or work folder stays behind";

  // The developer's driver imports through the same code; without a link base the links name the PDF.
  const iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "convert", Dir.File("doc.pdf"), Dir.File("d.iwdx")});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  auto Driven = iw::TZipArchiveReader::OpenFile(Dir.File("d.iwdx"));
  ASSERT_TRUE(Driven->ReadEntry(iw::IwdxMapEntry, Xml));
  iw::TMindMap DrivenMap(nullptr);
  DrivenMap.LoadFromText(Xml, "", iw::TFailureMode::fmRaise, iw::TMindMapFormatKind::mfkNative);
  EXPECT_EQ(iwtest::Dump(DrivenMap), NestedDump);
  EXPECT_EQ(iwtest::FindTopic(DrivenMap, "Kapitel 2")->GetLink()->GetTarget(), Dir.File("doc.pdf") + "#page=3");
}

TEST_F(PdfBookmarks, DumpLinesAndLevelsMakeTheTree) {
  struct TCase {
    const char* Name;
    const char* Dump;
    const char* Tree;
  };
  const TCase Cases[] = {
      {"no bookmarks", "InfoBegin\nInfoKey: Title\n", "f.pdf\n"},
      {"levels 1 and 3 put a filler between",
       "BookmarkBegin\nBookmarkTitle: A\nBookmarkLevel: 1\nBookmarkBegin\n"
       "BookmarkTitle: C\nBookmarkLevel: 3\n",
       "f.pdf\n\tA\n\t\t\n\t\t\tC\n"},
      {"level 2 first, then level 1",
       "BookmarkBegin\r\nBookmarkTitle: B\r\nBookmarkLevel: 2\r\nBookmarkBegin\r\n"
       "BookmarkTitle: A\r\nBookmarkLevel: 1\r\n",
       "f.pdf\n\t\n\t\tB\n\tA\n"},
      {"blanks trimmed, a title without colon ignored, unreadable level 0",
       "BookmarkTitle: early\nBookmarkBegin\nBookmarkTitle:   T  x  \nBookmarkTitle without colon\n"
       "BookmarkLevel: two\n",
       "f.pdf\n\tT  x\n"},
      // as the toolkit writes titles with line breaks, one of which reads like another bookmark
      {"a title's line breaks stay in the title",
       "BookmarkBegin\nBookmarkTitle: Real\nBookmarkBegin\nBookmarkTitle: Fake\nBookmarkLevel: 1\n"
       "BookmarkPageNumber: 2\nBookmarkBegin\nBookmarkTitle: Two\r\nlines\nBookmarkLevel: 2\nBookmarkPageNumber: 1\n",
       "f.pdf\n\tReal/BookmarkBegin/BookmarkTitle: Fake\n\t\tTwo/lines\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    iw::TMindMap Map(nullptr);
    iw::TPdfConverter Converter(Map, "/x/f.pdf", "", iw::TPdfParser::ParseDump(C.Dump));
    Converter.Read();
    EXPECT_EQ(iwtest::Dump(Map), C.Tree);
  }

  // The page links: with a link base a document link, else the PDF's path as a web link.
  iw::TMindMap Map(nullptr);
  iw::TPdfConverter Converter(Map, "/x/f.pdf", "", {{1, 7, "Seven"}});
  Converter.Read();
  EXPECT_EQ(iwtest::FindTopic(Map, "Seven")->GetLink()->GetKind(), iw::dlkUrl);
  EXPECT_EQ(iwtest::FindTopic(Map, "Seven")->GetLink()->GetTarget(), "/x/f.pdf#page=7");
  const std::vector<iw::TPdfBookmark> Broken = iw::TPdfParser::ParseDump(
      "BookmarkBegin\nBookmarkTitle: A\nBookmarkBegin\nBookmarkLevel: 1\nBookmarkPageNumber: 4\n");
  ASSERT_EQ(Broken.size(), 1u);
  EXPECT_EQ(Broken[0].PageNumber, 4) << "the bookmark keeps its page";

  // A hostile level nests no deeper than the limit.
  iw::TMindMap Deep(nullptr);
  iw::TPdfConverter DeepConverter(Deep, "/x/f.pdf", "", {{2000000000, 1, "Deep"}});
  DeepConverter.Read();
  EXPECT_EQ(Deep.GetNodeCount(), iw::MaxBookmarkDepth + 1);
}

// Titles whose lines read like the dump's own lines can make every bookmark skip levels, and one
// title can run over many lines: the map gets at most the limit's empty topics in all, and a long
// title is read in one pass (a pass per line took minutes for 80 000 lines).
TEST_F(PdfBookmarks, HostileTitlesNeitherMultiplyTopicsNorSlowTheReadDown) {
  std::string Dump;
  for (int I = 0; I < 300; ++I)
    Dump += "BookmarkBegin\nBookmarkTitle: x\nBookmarkLevel: 1\nBookmarkBegin\nBookmarkTitle: y\nBookmarkLevel: 1000\n";
  const std::vector<iw::TPdfBookmark> Skipping = iw::TPdfParser::ParseDump(Dump);
  ASSERT_EQ(Skipping.size(), 600u);
  iw::TMindMap Map(nullptr);
  iw::TPdfConverter Converter(Map, "/x/f.pdf", "", Skipping);
  Converter.Read();
  EXPECT_EQ(Map.GetNodeCount(), 1 + 600 + iw::MaxBookmarkDepth);

  std::string Long = "BookmarkBegin\nBookmarkTitle: first\n";
  for (int I = 0; I < 200000; ++I) Long += "line\n";
  Long += "BookmarkLevel: 1\nBookmarkPageNumber: 3\n";
  const std::vector<iw::TPdfBookmark> One = iw::TPdfParser::ParseDump(Long);
  ASSERT_EQ(One.size(), 1u);
  EXPECT_EQ(One[0].Title.size(), 5 + 200000 * 5);
  EXPECT_EQ(One[0].PageNumber, 3);
  // A dump that ends inside a title keeps the title read so far.
  const std::vector<iw::TPdfBookmark> Cut = iw::TPdfParser::ParseDump("BookmarkBegin\nBookmarkTitle: a \nb \n");
  ASSERT_EQ(Cut.size(), 1u);
  EXPECT_EQ(Cut[0].Title, "a \nb");
}

TEST_F(PdfBookmarks, ToolFailuresAreReportedAndATimedOutToolIsKilled) {
  const std::string Pid = Dir.File("pid");
  iwtest::WriteFile(Dir.File("dump.txt"), "BookmarkBegin\nBookmarkTitle: Ok\nBookmarkLevel: 1\n");
  struct TCase {
    const char* Name;
    std::string Program;
    bool Succeeds;
  };
  const TCase Cases[] = {
      {"writes the dump", MakeTool(Dir, "good", "cp \"" + Dir.File("dump.txt") + "\" \"$4\""), true},
      {"missing program", Dir.File("nothing-here"), false},
      {"exits with an error", MakeTool(Dir, "fails", "exit 3"), false},
      {"runs too long", MakeTool(Dir, "hangs", "echo $$ > \"" + Pid + "\"\nexec sleep 30"), false},
      // as the toolkit's launcher does: the real work runs in a child, which writes beside the dump
      {"a wrapper whose child runs too long",
       MakeTool(Dir, "wrapper",
                "sh -c 'echo $$ > \"" + Dir.File("child") +
                    "\"; while :; do echo x >> \"$0.part\"; sleep 0.02; done' \"$4\" &\nwait"),
       false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Start = std::chrono::steady_clock::now();
    iw::TMindMap Map(nullptr);
    if (C.Succeeds) {
      iw::TPdfConverter::ConvertFile(Dir.File("in.pdf"), Map, "", {C.Program, std::chrono::milliseconds(10000)});
      EXPECT_EQ(iwtest::Dump(Map), "in.pdf\n\tOk\n");
    } else {
      try {
        iw::TPdfConverter::ConvertFile(Dir.File("in.pdf"), Map, "", {C.Program, std::chrono::milliseconds(500)});
        ADD_FAILURE() << "no error";
      } catch (const iw::ZADIzuzaVevudurov& E) {
        EXPECT_EQ(E.Message, "Unable to extract pdf information");
      }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(8));
    EXPECT_TRUE(fs::is_empty(Temp.Path()));
  }
  // The tool that ran too long is gone.
  const int Hung = std::stoi(iwtest::ReadFile(Pid));
  EXPECT_NE(kill(Hung, 0), 0);
  // And so is the wrapper's child: gone, or a zombie waiting for the system to reap it.
  const std::string Child = "/proc/" + std::to_string(std::stoi(iwtest::ReadFile(Dir.File("child"))));
  std::string Stat;
  if (fs::exists(Child + "/stat")) Stat = iwtest::ReadFile(Child + "/stat");
  EXPECT_TRUE(Stat.empty() || Stat.find(") Z ") != std::string::npos) << Stat;
  EXPECT_TRUE(fs::is_empty(Temp.Path()));
}

}  // namespace
