// The web site export on documents written by the tests: what the zip holds, where the areas of a
// page lead, what becomes a warning, and the failures that must leave no zip behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ExchangeTestKit.h"
#include "StorageTestKit.h"
#include "exchange/HtmlExporters.h"
#include "foundation/FileUtil.h"
#include "model/format/IwdxArchivers.h"
#include "storage/ExternalProviders.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

// The entries of a zip with their bytes.
std::map<std::string, std::string> ZipEntries(const std::string& FileName) {
  // Keyed by name, so the tests compare entries in sorted order, whatever their order in the zip.
  // If a name occurred twice, the later entry would replace the earlier one.
  std::map<std::string, std::string> Entries;
  auto Zip = TZipArchiveReader::OpenFile(FileName);
  for (int I = 0; I < Zip->GetEntryCount(); ++I) Entries[Zip->GetEntry(I).Name] = Zip->ReadEntry(I);
  return Entries;
}

// The href of every area of a page, in order.
std::vector<std::string> AreaHrefs(const std::string& Page) {
  // The values are taken as they stand in the page, still escaped: a link with "&" comes back with
  // "&amp;", and the expected lists are written that way. An area without an href adds nothing to
  // the list.
  std::vector<std::string> Hrefs;
  const std::regex Area(R"re(<area [^>]*href="([^"]*)")re");
  for (std::sregex_iterator M(Page.begin(), Page.end(), Area), End; M != End; ++M) Hrefs.push_back((*M)[1]);
  return Hrefs;
}

// Maps and files to link to go into the documents folder through Doc(), while the zip goes into
// Dir above it, so the site is not written among the documents it is made from.
class HtmlSite : public iwtest::TStorageTest {
 protected:
  // Writes a map of the outline as a document, after Edit changed it.
  void WriteMap(const std::string& Name, std::string_view Outline,
                const std::function<void(TMindMap&)>& Edit = nullptr) {
    // Edit runs once the outline is built, so it can look topics up by their text, and before
    // saving, so its changes reach the document that the exporter reads back from disk.
    TMindMap Map;
    iwtest::BuildOutline(Map, Outline);
    if (Edit) Edit(Map);
    SaveUtf8File(Doc(Name), Map.SaveToText(TMindMapFormatKind::mfkNative));
  }
  // The result is dereferenced unchecked: Text has to be that of a topic in the outline passed to
  // WriteMap.
  TMindMapNode& Topic(TMindMap& Map, std::string_view Text) { return *iwtest::FindTopic(Map, Text); }

  // The same path on each call. A test that exports more than once finds the previous zip here and
  // has to remove it before checking that none was written.
  std::string Zip() const { return Dir.File("site.zip"); }
};

// One start map carries a topic for each kind of link, and a second map links back to it. The
// checks then go through the names in the zip, the areas, the escaped texts and the warnings.
TEST_F(HtmlSite, LinkedMapsNotesAndFilesBecomeOneSiteWithAreasThatResolveInsideIt) {
  iwtest::WriteFile(Doc("guide.pdf"), "%PDF-1.4 guide");
  // By name the link lies in the documents folder, but its target does not. The export has to
  // judge by the target, so the topic "Secret" gets a warning and no area.
  ASSERT_EQ(::symlink("/etc/passwd", Doc("secret.txt").c_str()), 0);
  // "Other" and "Self" differ only in the map they name. "Other" leads to the second map and gets
  // an area; "Self" leads to the page it is on and gets none.
  WriteMap("Plan 2.0.iwdx",
           "Plan\n\tNoted\n\tWeb\n\tScript\n\tGuide\n\tSecret\n\tPhone\n\tMail\n\tOther\n\tSelf\n\tFolded\n\t\tHidden",
           [&](TMindMap& M) {
             Topic(M, "Noted").SetNote("first line\nsecond & <last>", tfPlain);
             Topic(M, "Web").SetUrlLink("https://example.org/a?b=1&c=2");
             Topic(M, "Script").SetUrlLink("javascript://%0Aalert(document.cookie)");
             Topic(M, "Guide").SetUrlLink(Doc("guide.pdf") + "#page=3");
             Topic(M, "Secret").SetUrlLink(Doc("secret.txt"));
             Topic(M, "Phone").SetPhoneLink("+4912345", "");
             Topic(M, "Mail").SetEmailLink("someone@example.org", "");
             Topic(M, "Other").SetCloudMapLink("./plan_2_0.iwdx", "", "");
             Topic(M, "Self").SetCloudMapLink("./Plan 2.0.iwdx", "", "");
             Topic(M, "Hidden").SetNote("not on the picture", tfPlain);
             Topic(M, "Hidden").SetUrlLink("https://hidden.example.org");
             Topic(M, "Folded").SetCollapsed(true);
           });
  // Its title gives the same base name: the second map's files are numbered.
  WriteMap("plan_2_0.iwdx", "Back\n\tTo plan\n\tGuide again", [&](TMindMap& M) {
    Topic(M, "To plan").SetCloudMapLink("./Plan 2.0.iwdx", "", "");
    Topic(M, "Guide again").SetUrlLink("file://" + Doc("guide.pdf"));
  });

  TExternalProvider Provider(TProviderKind::pkLocal, Docs);
  // The provider is handed over as a pointer and is declared first, so it outlives the exporter.
  THtmlExporter Exporter(&Provider, THtmlExportOptions());
  Exporter.Export(Doc("Plan 2.0.iwdx"), Zip());

  const std::map<std::string, std::string> Entries = ZipEntries(Zip());
  std::vector<std::string> Names;
  for (const auto& [Name, Bytes] : Entries) Names.push_back(Name);
  // The names come sorted by byte, and "(" sorts before ".", which puts the numbered files of the
  // second map ahead of those of the start map.
  EXPECT_EQ(Names, (std::vector<std::string>{"favicon.png", "files/guide.pdf", "notes/note_1.html", "notes/note_2.html",
                                             "plan_2_0(1).html", "plan_2_0(1).png", "plan_2_0.html", "plan_2_0.png"}));
  EXPECT_EQ(Entries.at("files/guide.pdf"), "%PDF-1.4 guide") << "the same file linked twice is copied once";

  const std::string First = Entries.at("plan_2_0.html");
  // Areas follow the topics of the outline. "Script", "Secret", "Phone" and "Self" have none.
  // "Hidden" has both a link and a note, hence two areas, the link first, although its branch is
  // folded. The part "#page=3" is not in the name of the copied file but stays on the href.
  EXPECT_EQ(AreaHrefs(First),
            (std::vector<std::string>{"notes/note_1.html", "https://example.org/a?b=1&amp;c=2",
                                      "files/guide.pdf#page=3", "mailto:someone@example.org", "plan_2_0(1).html",
                                      "https://hidden.example.org", "notes/note_2.html"}));
  EXPECT_NE(First.find("<title>Plan 2 0</title>"), std::string::npos) << First;
  // In the title attribute a line break of the note is written as the character references for CR
  // and LF, and the markup characters are escaped.
  EXPECT_NE(First.find("title=\"first line&#13;&#10;second &amp; &lt;last&gt;\""), std::string::npos) << First;
  // Both maps link to guide.pdf, one by plain path and one by file URL, and both areas lead to the
  // single copy.
  EXPECT_EQ(AreaHrefs(Entries.at("plan_2_0(1).html")), (std::vector<std::string>{"plan_2_0.html", "files/guide.pdf"}));
  // Runs over each entry, pictures and note pages included, so a refused link cannot slip through
  // somewhere other than an area.
  for (const auto& [Name, Bytes] : Entries) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(AsciiLowerCase(Bytes).find("javascript"), std::string::npos);
    EXPECT_EQ(Bytes.find("root:"), std::string::npos) << "nothing of the symbolic link's target";
  }
  // The note's own page shows the line break as a br element, where the tooltip of the same note
  // uses character references.
  const std::string Note = Entries.at("notes/note_1.html");
  EXPECT_NE(Note.find("<h2>Noted</h2>"), std::string::npos) << Note;
  EXPECT_NE(Note.find("<p>first line<br>second &amp; &lt;last&gt;</p>"), std::string::npos) << Note;

  // Each warning takes two items: the message, then a line with "»" and the target concerned. The
  // two pairs stand in topic order, "Script" before "Secret".
  const std::vector<std::string> Expected{
      "Cannot open linked Document", "\xC2\xBB   javascript://%0Aalert(document.cookie)",
      "The file is not in the folder of the Mind Map and was not copied into the web site",
      "\xC2\xBB   " + Doc("secret.txt")};
  EXPECT_EQ(Exporter.Warnings(), Expected);
}

TEST_F(HtmlSite, ANoteInsideACollapsedBranchKeepsItsPageAndArea) {
  WriteMap("Folded.iwdx", "Root\n\tFolded\n\t\tInside", [&](TMindMap& M) {
    Topic(M, "Inside").SetNote("kept", tfPlain);
    Topic(M, "Folded").SetCollapsed(true);
  });
  TExternalProvider Provider(TProviderKind::pkLocal, Docs);
  THtmlExporter Exporter(&Provider, THtmlExportOptions());
  Exporter.Export(Doc("Folded.iwdx"), Zip());
  const std::map<std::string, std::string> Entries = ZipEntries(Zip());
  // Checked with ASSERT because at() below would throw on a missing entry.
  ASSERT_EQ(Entries.count("notes/note_1.html"), 1u);
  EXPECT_NE(Entries.at("notes/note_1.html").find("<h2>Inside</h2>"), std::string::npos);
  EXPECT_EQ(AreaHrefs(Entries.at("folded.html")), std::vector<std::string>{"notes/note_1.html"});
}

TEST_F(HtmlSite, OnlyFilesOfTheMapsFolderAreCopiedUnlessTheUserTicksOthers) {
  fs::create_directories(Doc("sub"));
  // This folder lies beside the documents folder, so "sub/../../private" from inside the documents
  // leads to the same file as the direct path.
  fs::create_directories(Dir.File("private"));
  iwtest::WriteFile(Doc("sub/inside.txt"), "inside");
  const std::string Outside = Dir.File("private/id_rsa");
  iwtest::WriteFile(Outside, "secret key");
  WriteMap("Links.iwdx", "Root\n\tIn\n\tOut\n\tOut again", [&](TMindMap& M) {
    Topic(M, "In").SetUrlLink(Doc("sub/inside.txt"));
    Topic(M, "Out").SetUrlLink(Outside);
    // Through the map's folder and back out of it.
    Topic(M, "Out again").SetUrlLink(Doc("sub/../../private/id_rsa"));
  });
  TExternalProvider Provider(TProviderKind::pkLocal, Docs);
  const std::string NotCopied = "The file is not in the folder of the Mind Map and was not copied into the web site";

  // Without anyone to ask: the file outside stays out, and the user is told.
  {
    // Each case has its own exporter, so the warnings checked belong to one run only.
    THtmlExporter Exporter(&Provider, THtmlExportOptions());
    Exporter.Export(Doc("Links.iwdx"), Zip());
    const std::map<std::string, std::string> Entries = ZipEntries(Zip());
    EXPECT_EQ(Entries.count("files/id_rsa"), 0u);
    EXPECT_EQ(Entries.at("files/inside.txt"), "inside");
    EXPECT_EQ(AreaHrefs(Entries.at("links.html")), std::vector<std::string>{"files/inside.txt"});
    // Two topics lead to the outside file by different spellings, yet it is reported once, with
    // the path of the first.
    EXPECT_EQ(Exporter.Warnings(), (std::vector<std::string>{NotCopied, "\xC2\xBB   " + Outside}));
  }
  // Asked, the user sees every file before anything is written, and a ticked file goes in.
  {
    THtmlExporter Exporter(&Provider, THtmlExportOptions());
    std::vector<TSiteLinkedFile> Offered;
    Exporter.OnConfirmLinkedFiles = [&](std::vector<TSiteLinkedFile>& Files) {
      // The copy is taken before the boxes are ticked, so Offered keeps the choices the exporter
      // proposed. The loop below works on references, and its ticks go back to the exporter;
      // returning true lets the export go on.
      Offered = Files;
      EXPECT_FALSE(fs::exists(Exporter.WorkFolder() + "files/inside.txt")) << "nothing copied before the answer";
      for (TSiteLinkedFile& F : Files) F.Copy = true;
      return true;
    };
    Exporter.Export(Doc("Links.iwdx"), Zip());
    // Three links but two files: the two spellings of the outside path are merged into one offer.
    ASSERT_EQ(Offered.size(), 2u);
    EXPECT_EQ(Offered[0].Path, Doc("sub/inside.txt"));
    EXPECT_TRUE(Offered[0].InMapFolder && Offered[0].Copy);
    EXPECT_EQ(Offered[1].Path, Outside);
    // Both flags have to be false: a file outside the map's folder is offered unticked.
    EXPECT_FALSE(Offered[1].InMapFolder || Offered[1].Copy);
    const std::map<std::string, std::string> Entries = ZipEntries(Zip());
    EXPECT_EQ(Entries.at("files/id_rsa"), "secret key");
    EXPECT_EQ(AreaHrefs(Entries.at("links.html")),
              (std::vector<std::string>{"files/inside.txt", "files/id_rsa", "files/id_rsa"}));
    EXPECT_TRUE(Exporter.Warnings().empty());
  }
  // Cancelled, no site is written.
  fs::remove(Zip());
  THtmlExporter Exporter(&Provider, THtmlExportOptions());
  Exporter.OnConfirmLinkedFiles = [](std::vector<TSiteLinkedFile>&) { return false; };
  EXPECT_THROW(Exporter.Export(Doc("Links.iwdx"), Zip()), EAbort);
  EXPECT_FALSE(fs::exists(Zip()));
}

TEST_F(HtmlSite, AMapWithoutLinksHasAPageWithoutImageMap) {
  WriteMap("Plain.iwdx", "Root\n\tChild");
  TExternalProvider Provider(TProviderKind::pkLocal, Docs);
  THtmlExporter Exporter(&Provider, THtmlExportOptions());
  Exporter.Export(Doc("Plain.iwdx"), Zip());
  const std::map<std::string, std::string> Entries = ZipEntries(Zip());
  // The page, its picture and favicon.png; there are no notes or files folders when nothing needs
  // them.
  ASSERT_EQ(Entries.size(), 3u);
  const std::string Page = Entries.at("plain.html");
  // The page starts with the UTF-8 byte order mark, directly followed by the doctype.
  EXPECT_TRUE(Page.starts_with("\xEF\xBB\xBF<!DOCTYPE html>")) << Page;
  EXPECT_NE(Page.find("<img src=\"plain.png\""), std::string::npos) << Page;
  EXPECT_EQ(Page.find("usemap"), std::string::npos) << Page;
  EXPECT_EQ(Page.find("<map"), std::string::npos) << Page;
  EXPECT_TRUE(Exporter.Warnings().empty());
  EXPECT_EQ(Entries.at("plain.png").substr(0, 4), "\x89PNG");
}

TEST_F(HtmlSite, AStartMapThatCannotBeReadGivesAnErrorAndNoZip) {
  // Cut off in the middle of a tag, so the file exists but cannot be parsed. The missing file is
  // the other way for a start map to fail.
  iwtest::WriteFile(Doc("Broken.iwdx"), "<mindmap><topic");
  TExternalProvider Provider(TProviderKind::pkLocal, Docs);
  {
    THtmlExporter Exporter(&Provider, THtmlExportOptions());
    EXPECT_ANY_THROW(Exporter.Export(Doc("Missing.iwdx"), Zip()));
    EXPECT_FALSE(fs::exists(Zip()));
  }
  // An older site of that name stays as it was.
  iwtest::WriteFile(Zip(), "old");
  {
    // The zip now holds "old". Finding it unchanged shows that a failed export does not even
    // truncate the existing file.
    THtmlExporter Exporter(&Provider, THtmlExportOptions());
    EXPECT_ANY_THROW(Exporter.Export(Doc("Broken.iwdx"), Zip()));
    EXPECT_EQ(iwtest::ReadFile(Zip()), "old");
  }
  fs::remove(Zip());
  // A linked map that is missing is only a warning.
  WriteMap("Start.iwdx", "Start\n\tGone",
           [&](TMindMap& M) { Topic(M, "Gone").SetCloudMapLink("./Gone.iwdx", "", ""); });
  THtmlExporter Exporter(&Provider, THtmlExportOptions());
  Exporter.Export(Doc("Start.iwdx"), Zip());
  // One problem, two items: the message and the line after it.
  ASSERT_EQ(Exporter.Warnings().size(), 2u);
  EXPECT_EQ(Exporter.Warnings()[0], "Linked Mind Map not found");
  EXPECT_EQ(AreaHrefs(ZipEntries(Zip()).at("start.html")), std::vector<std::string>{}) << "no area to a missing page";
}

TEST_F(HtmlSite, AMapWhosePictureCannotBeMadeHasNoPageAndTheUserIsTold) {
  // The start map itself can be drawn; only the linked one fails. So the export has to finish and
  // leave out just the page, the picture and the area that depend on it.
  WriteMap("Start.iwdx", "Start\n\tHuge",
           [&](TMindMap& M) { Topic(M, "Huge").SetCloudMapLink("./Huge.iwdx", "", ""); });
  // Two central themes farther apart than a picture may be wide.
  WriteMap("Huge.iwdx", "Left\nRight", [&](TMindMap& M) { Topic(M, "Right").SetPosition({200000, 0}); });
  TExternalProvider Provider(TProviderKind::pkLocal, Docs);
  THtmlExporter Exporter(&Provider, THtmlExportOptions());
  Exporter.Export(Doc("Start.iwdx"), Zip());
  const std::map<std::string, std::string> Entries = ZipEntries(Zip());
  EXPECT_EQ(Entries.count("huge.html") + Entries.count("huge.png"), 0u);
  EXPECT_EQ(AreaHrefs(Entries.at("start.html")), std::vector<std::string>{}) << "no area leads to the missing page";
  ASSERT_EQ(Exporter.Warnings().size(), 2u);
  // Only the beginning is compared, as the reason that follows the colon is not fixed by this
  // test.
  EXPECT_TRUE(Exporter.Warnings()[0].starts_with("The picture of the Mind Map could not be made: "))
      << Exporter.Warnings()[0];
  EXPECT_EQ(Exporter.Warnings()[1], "\xC2\xBB   " + Doc("Huge.iwdx"));
}

TEST_F(HtmlSite, TheWorkingFolderIsPrivateAndGoesWithTheExporter) {
  WriteMap("Plain.iwdx", "Root");
  TExternalProvider Provider(TProviderKind::pkLocal, Docs);
  // Declared outside the block, so the path is still known once the exporter is destroyed.
  std::string Folder;
  {
    THtmlExporter Exporter(&Provider, THtmlExportOptions());
    Exporter.Export(Doc("Plain.iwdx"), Zip());
    Folder = Exporter.WorkFolder();
    ASSERT_TRUE(fs::is_directory(Folder));
    // The mask keeps the group and other bits; none of them may be set, whatever the owner's bits
    // are.
    EXPECT_EQ(fs::status(Folder).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // WorkFolder() ends with a delimiter, which has to go before the last name can be extracted.
    // The check rules out one fixed, predictable name.
    EXPECT_NE(ExtractFileName(ExcludeTrailingPathDelimiter(Folder)), "iwp_html_export_0");
  }
  EXPECT_FALSE(fs::exists(Folder));
}

TEST(HtmlSiteTexts, NoteTooltipsKeepTenLinesAndAboutFiveHundredCharacters) {
  // Fifteen lines against a limit of ten: the expected tooltip has the first ten, each ended by CR
  // LF, and then the ellipsis mark on a line of its own.
  std::string Fifteen;
  for (int I = 1; I <= 15; ++I) Fifteen += "line " + std::to_string(I) + "\n";
  std::string Ten;
  for (int I = 1; I <= 10; ++I) Ten += "line " + std::to_string(I) + "\r\n";
  // A single line of 600 characters is cut at 512. With two lines of 300 the second passes 512 but
  // stays whole, 600 characters in all, and only the line after it is dropped.
  const std::string Long(600, 'x');
  struct TCase {
    const char* Name;
    std::string Note, Tooltip;
  } Cases[] = {
      {"short", "one\ntwo  ", "one\r\ntwo"},
      {"fifteen lines", Fifteen, Ten + "[\xE2\x80\xA6]"},
      {"one long line", Long, std::string(512, 'x') + " [\xE2\x80\xA6]"},
      {"lines after 512 characters", std::string(300, 'a') + "\n" + std::string(300, 'b') + "\nc",
       std::string(300, 'a') + "\r\n" + std::string(300, 'b') + "\r\n[\xE2\x80\xA6]"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(NoteTooltip(C.Note), C.Tooltip);
  }
  // A dot becomes a space, while slash, colon and question mark are dropped. A name of which
  // nothing remains gets the title "Mind Map".
  EXPECT_EQ(SiteMapTitle("Plan 2.0"), "Plan 2 0");
  EXPECT_EQ(SiteMapTitle("a/b:c?"), "abc");
  EXPECT_EQ(SiteMapTitle("\"*?"), "Mind Map");
}

}  // namespace
}  // namespace iw
