// The web site and calendar exports checked from outside, with the tools others use on them: the
// site's pages read by xmllint's HTML parser, every link and picture found inside the zip, the map
// page shown by a headless browser, and the calendar read by Python's icalendar. Tools that are not
// installed skip their part.
#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ExchangeTestKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "model/format/IwdxArchivers.h"
#include "model/format/IwdxFormat.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

std::string FindTool(const char* Name) {
  gchar* Path = g_find_program_in_path(Name);
  std::string R = Path ? Path : "";
  g_free(Path);
  return R;
}

std::string PercentDecoded(const std::string& S) {
  gchar* D = g_uri_unescape_string(S.c_str(), nullptr);
  std::string R = D ? D : S;
  g_free(D);
  return R;
}

// Writes a document of two maps linked to each other, with a note, a web link, a link that would
// run script, a PDF beside it, a link to a symbolic link to /etc/passwd, a hidden topic with a note
// and dated topics.
std::string WriteSiteDocuments(const iwtest::TTempDir& Dir) {
  iwtest::WriteFile(Dir.File("guide.pdf"), "%PDF-1.4");
  fs::create_symlink("/etc/passwd", Dir.File("passwd.txt"));
  TMindMap Map;
  iwtest::BuildOutline(Map, "Garden plan\n\tSeeds\n\tShop\n\tScript\n\tGuide\n\tSecret\n\tMore\n\tFolded\n\t\tHidden");
  auto T = [&Map](std::string_view Text) { return iwtest::FindTopic(Map, Text); };
  T("Garden plan")->SetLayoutMode(TLayoutMode::lmStrictHorizontal);
  T("Seeds")->SetNote("Tomatoes\nBasil", tfPlain);
  double March = 0, May = 0;
  TryEncodeDateTime(2025, 3, 15, 0, 0, 0, March);
  TryEncodeDateTime(2025, 5, 1, 0, 0, 0, May);
  T("Seeds")->SetDate(March);
  T("Shop")->SetDate(May);
  T("Shop")->SetUrlLink("https://example.org/shop?a=1&b=2");
  T("Script")->SetUrlLink("JavaScript://%0Aalert(1)");
  T("Guide")->SetUrlLink(Dir.File("guide.pdf") + "#page=2");
  T("Secret")->SetUrlLink(Dir.File("passwd.txt"));
  T("More")->SetCloudMapLink("./Tools & seeds.iwdx", "", "");
  T("Hidden")->SetNote("hidden", tfPlain);
  T("Folded")->SetCollapsed(true);
  SaveUtf8File(Dir.File("Garden plan.iwdx"), Map.SaveToText(TMindMapFormatKind::mfkNative));
  TMindMap Other;
  iwtest::BuildOutline(Other, "Tools\n\tBack");
  iwtest::FindTopic(Other, "Back")->SetCloudMapLink("./Garden plan.iwdx", "", "");
  SaveUtf8File(Dir.File("Tools & seeds.iwdx"), Other.SaveToText(TMindMapFormatKind::mfkNative));
  return Dir.File("Garden plan.iwdx");
}

// Unpacks the zip into Folder; the entry names.
std::vector<std::string> Unpack(const std::string& Zip, const std::string& Folder) {
  std::vector<std::string> Names;
  auto Reader = TZipArchiveReader::OpenFile(Zip);
  for (int I = 0; I < Reader->GetEntryCount(); ++I) {
    const std::string Name = Reader->GetEntry(I).Name;
    EXPECT_TRUE(IsSafeArchiveEntryName(Name)) << Name;
    fs::create_directories(fs::path(Folder + "/" + Name).parent_path());
    iwtest::WriteFile(Folder + "/" + Name, Reader->ReadEntry(I));
    Names.push_back(Name);
  }
  return Names;
}

// The share of pixels that differ from the top-left one.
double MarkedShare(const std::string& Png) {
  cairo_surface_t* S = cairo_image_surface_create_from_png(Png.c_str());
  if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(S);
    return -1;
  }
  const int W = cairo_image_surface_get_width(S), H = cairo_image_surface_get_height(S);
  const int Stride = cairo_image_surface_get_stride(S);
  const unsigned char* Data = cairo_image_surface_get_data(S);
  const auto Pixel = [&](int X, int Y) { return *reinterpret_cast<const uint32_t*>(Data + Y * Stride + X * 4); };
  long Marked = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) Marked += Pixel(X, Y) != Pixel(0, 0);
  cairo_surface_destroy(S);
  return W * H > 0 ? double(Marked) / (W * H) : -1;
}

// Checks every page of an unpacked site: xmllint's HTML parser reads it without a complaint, no
// address runs script, and each relative link and picture names a file inside the site. Returns
// the number of pages.
int CheckPages(const std::string& Site, const std::vector<std::string>& Names) {
  const std::string Xmllint = FindTool("xmllint");
  const std::regex Reference(R"re(\b(href|src)="([^"]*)")re");
  int Pages = 0;
  for (const std::string& Name : Names) {
    if (!Name.ends_with(".html")) continue;
    SCOPED_TRACE(Name);
    ++Pages;
    const std::string Page = iwtest::ReadFile(Site + "/" + Name);
    EXPECT_EQ(AsciiLowerCase(Page).find("javascript"), std::string::npos);
    if (!Xmllint.empty()) {
      const iwtest::TRunResult Lint = iwtest::RunProgram({Xmllint, "--html", "--noout", Site + "/" + Name});
      EXPECT_EQ(Lint.ExitCode, 0) << Lint.Err;
      EXPECT_EQ(Lint.Err, "");
    }
    for (std::sregex_iterator M(Page.begin(), Page.end(), Reference), End; M != End; ++M) {
      std::string Target = std::regex_replace((*M)[2].str(), std::regex("&amp;"), "&");
      if (Target.starts_with("https:") || Target.starts_with("mailto:")) continue;
      EXPECT_EQ(Target.find(':'), std::string::npos) << Target;
      Target = PercentDecoded(Target.substr(0, Target.find_first_of("#?")));
      const fs::path File = fs::path(Site) / fs::path(Name).parent_path() / Target;
      EXPECT_TRUE(fs::is_regular_file(File)) << (*M)[2].str() << " in " << Name;
      EXPECT_EQ(fs::weakly_canonical(File).string().rfind(fs::weakly_canonical(Site).string(), 0), 0u) << Target;
    }
  }
  return Pages;
}

TEST(IwdevSite, TheSiteUnpacksToValidPagesWhoseLinksAndPicturesStayInside) {
  iwtest::TScopedForeignFormats Formats;
  iwtest::TTempDir Dir;
  // The storages' work folders go below the data folder.
  iwtest::TScopedEnv DataHome("XDG_DATA_HOME", Dir.File("data").c_str());
  const std::string Map = WriteSiteDocuments(Dir);
  iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "export-site", Map, Dir.File("site.zip")});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Out.find("\"pages\":2"), std::string::npos) << R.Out;
  // The symbolic link beside the map leads out of its folder: its target is not carried.
  EXPECT_NE(R.Out.find("The file is not in the folder of the Mind Map and was not copied into the web site"),
            std::string::npos)
      << R.Out;

  const std::string Site = Dir.File("site");
  const std::vector<std::string> Names = Unpack(Dir.File("site.zip"), Site);
  EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()),
            (std::set<std::string>{"favicon.png", "garden_plan.png", "garden_plan.html", "tools_&_seeds.png",
                                   "tools_&_seeds.html", "notes/note_1.html", "notes/note_2.html", "files/guide.pdf"}));

  EXPECT_EQ(CheckPages(Site, Names), 4);
  const std::string Start = iwtest::ReadFile(Site + "/garden_plan.html");
  EXPECT_NE(Start.find("href=\"files/guide.pdf#page=2\""), std::string::npos) << Start;
  EXPECT_NE(Start.find("href=\"tools_%26_seeds.html\""), std::string::npos) << Start;
  EXPECT_TRUE(std::regex_search(Start, std::regex("<area[^>]*notes/note_2"))) << "the folded topic keeps its note";
  // The picture and the area of the linked map are named by the maps' titles; nothing of where the
  // documents lie on this machine goes into the site.
  EXPECT_NE(Start.find("<img src=\"garden_plan.png\" alt=\"Garden plan\""), std::string::npos) << Start;
  EXPECT_TRUE(
      std::regex_search(Start, std::regex("<area[^>]*href=\"tools_%26_seeds.html\"[^>]*alt=\"Tools &amp; seeds\"")))
      << Start;
  for (const std::string& Name : Names)
    EXPECT_EQ(iwtest::ReadFile(Site + "/" + Name).find(Dir.Path()), std::string::npos) << Name;

  // A document with pictures: each free picture opens its file, copied into the site.
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Dir.File("Pictures.iwdx"));
  R = iwtest::RunProgram({IW_IWDEV_PATH, "export-site", Dir.File("Pictures.iwdx"), Dir.File("pictures.zip")});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  const std::vector<std::string> PictureNames = Unpack(Dir.File("pictures.zip"), Dir.File("pictures"));
  EXPECT_EQ(CheckPages(Dir.File("pictures"), PictureNames), 1);
  EXPECT_TRUE(std::any_of(PictureNames.begin(), PictureNames.end(),
                          [](const std::string& N) { return N.starts_with("files/") && N.ends_with(".png"); }));
  EXPECT_NE(iwtest::ReadFile(Dir.File("pictures/pictures.html")).find("<area shape=\"rect\""), std::string::npos);

  // A map that cannot be read gives an error and no file.
  iwtest::WriteFile(Dir.File("broken.iwdx"), "<mindmap><topic");
  R = iwtest::RunProgram({IW_IWDEV_PATH, "export-site", Dir.File("broken.iwdx"), Dir.File("broken.zip")});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_FALSE(R.Err.empty());
  EXPECT_FALSE(fs::exists(Dir.File("broken.zip")));

  // What a browser shows: the map's picture, not an empty page.
  const std::string Chromium = FindTool("chromium");
  if (Chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  const std::string Shot = iwtest::ArtefactPath("site-garden_plan.png");
  fs::remove(Shot);
  const iwtest::TRunResult Browser =
      iwtest::RunProgram({FindTool("timeout"), "120", Chromium, "--headless", "--no-sandbox", "--disable-gpu",
                          "--hide-scrollbars", "--no-first-run", "--user-data-dir=" + Dir.File("chromium"),
                          "--window-size=1000,700", "--screenshot=" + Shot, "file://" + Site + "/garden_plan.html"});
  ASSERT_TRUE(fs::exists(Shot)) << Browser.ExitCode << Browser.Err;
  const double Marked = MarkedShare(Shot);
  EXPECT_GT(Marked, 0.005) << "the screenshot shows no map: " << Shot;
}

TEST(IwdevSite, TheCalendarHasOneEventPerDatedTopicAsICalendarReadsIt) {
  iwtest::TScopedForeignFormats Formats;
  iwtest::TTempDir Dir;
  const std::string Map = WriteSiteDocuments(Dir);
  iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "export-ical", Map, Dir.File("garden.ics"), "--all-day"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out, "{\"events\":2}\n");
  R = iwtest::RunProgram({IW_IWDEV_PATH, "export-ical", Map, Dir.File("timed.ics"), "--hour", "21", "--alert", "0"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  // No dated topic: an error, no file.
  R = iwtest::RunProgram({IW_IWDEV_PATH, "export-ical", Dir.File("Tools & seeds.iwdx"), Dir.File("none.ics")});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("No topics with a date found"), std::string::npos) << R.Err;
  EXPECT_FALSE(fs::exists(Dir.File("none.ics")));

  const std::string Python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : FindTool("python3");
  if (Python.empty() || iwtest::RunProgram({Python, "-c", "import icalendar"}).ExitCode != 0)
    GTEST_SKIP() << "Python's icalendar is not installed";
  const std::string Script =
      "import sys, icalendar\n"
      "for name in sys.argv[1:]:\n"
      "    cal = icalendar.Calendar.from_ical(open(name, 'rb').read())\n"
      "    for e in cal.walk('VEVENT'):\n"
      "        end = e.get('DTEND')\n"
      "        alarms = len(e.walk('VALARM'))\n"
      "        print(e['SUMMARY'], e.decoded('DTSTART').isoformat(), end.dt.isoformat() if end else '-', alarms,"
      " sep='|')\n";
  R = iwtest::RunProgram({Python, "-c", Script, Dir.File("garden.ics"), Dir.File("timed.ics")});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out,
            "Seeds|2025-03-15|-|1\nShop|2025-05-01|-|1\n"
            "Seeds|2025-03-15T21:00:00|2025-03-15T22:00:00|0\nShop|2025-05-01T21:00:00|2025-05-01T22:00:00|0\n");
}

}  // namespace
}  // namespace iw
