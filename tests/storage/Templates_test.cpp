// Templates: the built-in documents the program carries, the templates folder kept current across
// program versions, what the chooser offers and decides, the user's own templates, and the
// getting-started map in the user's language.
#include "storage/Templates.h"
#include "TrashKit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "StorageTestKit.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/TextStrm.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Clipboard.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "storage/BuiltInDocuments.h"
#include "storage/DefaultMaps.h"
#include "storage/ExternalStorages.h"
#include "storage/TemplateChoosers.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

// Checks the built-in documents, the templates folder, the chooser's logic and the getting-started
// map without a display. The Templates fixture gives a test its own templates and scratch folders
// below a temporary directory. Constructing a manager brings the folder up to date, so a test
// about old files puts them there first, and one about the user's files usually adds them
// afterwards. Results are read back from disk through ReadMap and compared by topic count, title
// or file name. The clipboard, the pending notices and the translations outlive a test, so they
// are reset or drained around the tests that depend on them.
class Templates : public iwtest::TStorageTest {
 protected:
  void SetUp() override {
    TStorageTest::SetUp();
    // A clipboard left by an earlier test could add an entry at index 1 and shift the built-ins
    // behind it.
    SetClipboard(nullptr);
  }
  void TearDown() override {
    SetClipboard(nullptr);
    TStorageTest::TearDown();
  }
  // Ends in a slash so that a file name can be appended directly. The manager is given the path
  // without one and still reports its folder in this form.
  std::string Folder() const { return Dir.File("Templates") + "/"; }
  std::string Scratch() const { return Dir.File("Scratch") + "/"; }
  // Makes only the scratch folder; the manager's constructor makes the templates folder and fills
  // it. A second call in the same test stands for the next program start.
  std::unique_ptr<TTemplatesManager> MakeManager() {
    fs::create_directories(Scratch());
    return std::make_unique<TTemplatesManager>(Dir.File("Templates"), Dir.File("Scratch"));
  }
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> Names;
    for (const auto& E : fs::directory_iterator(Folder())) Names.push_back(E.path().filename().string());
    // A directory iterator gives no particular order. Sorted by bytes, names starting with a dot
    // come before \"My plan.iwdx\".
    std::sort(Names.begin(), Names.end());
    return Names;
  }
  static std::vector<std::string> Titles(const std::vector<TTemplateInfo>& Entries) {
    std::vector<std::string> T;
    for (const TTemplateInfo& E : Entries) T.push_back(E.Title);
    return T;
  }
};

// A map read from a document file as the program reads it.
std::unique_ptr<TMindMap> ReadMap(const std::string& File) {
  auto Map = std::make_unique<TMindMap>();
  Map->LoadFromText(ReadDocumentFileXml(File), File, TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  return Map;
}

std::vector<std::string> CentralThemeTexts(const TMindMap& Map) {
  std::vector<std::string> T;
  for (int I = 0; I < Map.GetCentralThemeCount(); ++I) T.push_back(Map.GetCentralTheme(I)->GetPlainText());
  std::sort(T.begin(), T.end());
  return T;
}

TEST_F(Templates, EveryBuiltInDocumentIsAReadableArchiveWithWhatItsTableSays) {
  struct TCase {
    const char* Resource;
    const char* StyleSheet;
    std::vector<std::string> CentralThemes;  // sorted
    // Counts distinct pictures: one shown on two topics counts once.
    int Pictures;
  };
  const TCase Cases[] = {
      {"template_mind_map", "system.natural-material-colors", {"Central theme"}, 0},
      {"template_timeline", "system.gray-scale", {"Timeline"}, 0},
      {"template_todo_simple", "system.gray-scale", {"To do list"}, 0},
      {"template_todo_grouped", "system.compact-gray-scale", {"To Do list"}, 0},
      {"template_meeting", "system.aqua-levels", {"Meeting"}, 0},
      {"template_smart", "system.bright-palette", {"Initial goal: ", "SMART GOALS", "Smart goal: "}, 0},
      {"template_swot", "system.bright-palette", {""}, 1},
      {"template_week_planner", "system.bright-palette", {"Week 1"}, 0},
      {"template_month_planner", "system.pastel-palette", {"Month/Year"}, 0},
      {"template_flowchart", "system.basic-chart", {"Flowchart task 1", "Start", "Tips"}, 0},
      {"template_organogram", "system.spring-levels", {"Title\rName"}, 2},
      {"getting_started_map",
       "system.spring-levels",
       {"More features and help on website", "Pro edition only", "Welcome"},
       8},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Resource);
    ASSERT_TRUE(BuiltInDocumentExists(C.Resource));
    const std::string File = Doc(std::string(C.Resource) + ".iwdx");
    WriteBuiltInDocument(C.Resource, File);
    ASSERT_TRUE(TExternalMindMapStorage::IsZipFile(File));
    std::unique_ptr<TMindMap> Map = ReadMap(File);
    ASSERT_NE(Map->GetStyleSheet(), nullptr);
    EXPECT_EQ(Map->GetStyleSheet()->GetKey(), C.StyleSheet);
    EXPECT_EQ(CentralThemeTexts(*Map), C.CentralThemes);
    // Every picture the map shows travels in the archive.
    auto Archive = TZipArchiveReader::OpenFile(File);
    std::vector<std::string> Used = Map->GetUsedImageKeys();
    // std::unique removes only neighbouring duplicates, so the keys are sorted first: a, b, a
    // becomes a, a, b and then a, b.
    std::sort(Used.begin(), Used.end());
    Used.erase(std::unique(Used.begin(), Used.end()), Used.end());
    EXPECT_EQ(static_cast<int>(Used.size()), C.Pictures);
    for (const std::string& Key : Used) EXPECT_GE(Archive->IndexOf("images/" + Key + ".png"), 0) << Key;
  }
  // Names compare ignoring case; a name the program does not carry says so.
  EXPECT_TRUE(BuiltInDocumentExists("TEMPLATE_SWOT"));
  EXPECT_FALSE(BuiltInDocumentExists("template_unknown"));
  EXPECT_THROW(WriteBuiltInDocument("template_unknown", Doc("x.iwdx")), EResourceNotFound);
  // The failed write must not leave a file under the target name.
  EXPECT_FALSE(fs::exists(Doc("x.iwdx")));
}

TEST_F(Templates, TheFolderKeepsTheBuiltInsOfThisVersionAndTheUsersOwn) {
  fs::create_directories(Folder());
  // Three kinds of leftovers go in before the manager starts. The version 6 flowchart gives way to
  // flowchart_7, the name the program does not carry disappears, and the timeline already has the
  // current name, so its file is kept although its content is no document.
  iwtest::WriteFile(Folder() + ".system.flowchart_6.iwdx", "older version");
  iwtest::WriteFile(Folder() + ".system.unknown_1.iwdx", "no longer carried");
  iwtest::WriteFile(Folder() + ".system.timeline_6.iwdx", "the user's copy, damaged or not");
  WriteDocument(Folder() + "My plan.iwdx", {});
  auto Manager = MakeManager();
  EXPECT_EQ(Manager->TemplatesFolder(), Folder());
  // Eleven built-ins and the user's file. The version belongs to the single document: the
  // flowchart and the month planner are at 7 while the others are at 6.
  const std::vector<std::string> Expected = {".system.flowchart_7.iwdx",    ".system.meeting_6.iwdx",
                                             ".system.mind_map_6.iwdx",     ".system.month_planner_7.iwdx",
                                             ".system.organogram_6.iwdx",   ".system.smart_6.iwdx",
                                             ".system.swot_6.iwdx",         ".system.template_todo_grouped_6.iwdx",
                                             ".system.timeline_6.iwdx",     ".system.todo_simple_6.iwdx",
                                             ".system.week_planner_6.iwdx", "My plan.iwdx"};
  EXPECT_EQ(FilesInFolder(), Expected);
  EXPECT_EQ(iwtest::ReadFile(Folder() + ".system.timeline_6.iwdx"), "the user's copy, damaged or not")
      << "an existing built-in is never overwritten";

  // One deleted by hand comes back at the next start.
  fs::remove(Folder() + ".system.swot_6.iwdx");
  // The new manager is built before the assignment destroys the old one, so for a moment two
  // managers exist for the same folder.
  Manager = MakeManager();
  EXPECT_TRUE(fs::exists(Folder() + ".system.swot_6.iwdx"));
  EXPECT_EQ(FilesInFolder(), Expected);
}

TEST_F(Templates, AFolderThatCannotBeMadeIsReportedAndTheChooserStillOffersTheBlankMap) {
  // A file where the data folder should be: no folder can be made below it, whoever runs the test.
  iwtest::WriteFile(Dir.File("Blocked"), "not a folder");
  fs::create_directories(Scratch());
  // Drains what earlier tests may have left, so that the one notice counted below comes from this
  // constructor.
  TakePendingNotices();
  std::unique_ptr<TTemplatesManager> Manager;
  // A folder that cannot be made is reported as a notice and not as an exception, so the manager
  // stays usable and can still list the blank map.
  ASSERT_NO_THROW(Manager = std::make_unique<TTemplatesManager>(Dir.File("Blocked/Templates"), Scratch()));
  const std::vector<TNotice> Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, TNoticeKind::nkError);
  EXPECT_NE(Notices[0].Text.find(Dir.File("Blocked/Templates")), std::string::npos) << Notices[0].Text;
  EXPECT_EQ(Titles(Manager->GetTemplateFiles()), std::vector<std::string>{"Blank"});
  EXPECT_TRUE(TakePendingNotices().empty()) << "listing a missing folder is no error";
}

TEST_F(Templates, TheChooserOffersBlankTheClipboardTheBuiltInsThenTheUsersByTitle) {
  auto Manager = MakeManager();
  // Written before Alpha, so the expected order Alpha, beta cannot come from the order of
  // creation.
  WriteDocument(Folder() + "beta.iwdx", {});
  WriteDocument(Folder() + "Alpha.iwdx", {});
  // The built-ins have an order of their own, neither by title nor by file name: the flowchart's
  // file sorts first in the folder, yet its title is tenth here.
  const std::vector<std::string> BuiltIns = {"Mind Map",      "Timeline",  "ToDo simple", "ToDo",
                                             "Meeting",       "SMART",     "SWOT",        "Week planner",
                                             "Month planner", "Flowchart", "Organogram"};
  std::vector<std::string> Expected = {"Blank"};
  Expected.insert(Expected.end(), BuiltIns.begin(), BuiltIns.end());
  Expected.insert(Expected.end(), {"Alpha", "beta"});
  std::vector<TTemplateInfo> Offered = Manager->GetTemplateFiles();
  EXPECT_EQ(Titles(Offered), Expected);
  EXPECT_TRUE(Offered[0].IsSystem);
  EXPECT_EQ(Offered[0].FileName, "");
  EXPECT_EQ(Offered[1].FileName, Folder() + ".system.mind_map_6.iwdx");
  // The version is the number at the end of the file name: \".system.mind_map_6.iwdx\" gives 6.
  EXPECT_EQ(Offered[1].Version, 6);
  EXPECT_TRUE(Offered[1].IsSystem);
  EXPECT_GT(Offered[1].Date, 0);
  EXPECT_FALSE(Offered.back().IsSystem);

  // Topics copied to the clipboard make a map of their own, second in the list.
  {
    WriteDocument(Doc("Copied.iwdx"), {.Topics = 3});
    // This map is gone at the end of the block, so the new entry has to come from what the
    // clipboard holds. Only the central theme is selected, yet three topics arrive later: copying
    // a topic takes its branch along.
    std::unique_ptr<TMindMap> Copied = ReadMap(Doc("Copied.iwdx"));
    Copied->Selection().SelectElement(Copied->GetCentralTheme(0));
    Copied->Clipboard().CopyToClipboard();
  }
  // Listing is also what writes the clipboard's topics to a file in the scratch folder. The extra
  // entry moves Mind Map from index 1 to 2.
  Offered = Manager->GetTemplateFiles();
  ASSERT_GE(Offered.size(), 2u);
  EXPECT_EQ(Offered[1].Title, "From Clipboard");
  EXPECT_TRUE(Offered[1].IsSystem);
  EXPECT_EQ(Offered[1].FileName, Scratch() + "system.clipbrd.iwdx");
  EXPECT_EQ(ReadMap(Offered[1].FileName)->GetNodeCount(), 3);
  EXPECT_EQ(Offered[2].Title, "Mind Map");
}

TEST_F(Templates, UserTemplatesAreAddedNamedAfterTheirTitleAndDeleted) {
  auto Manager = MakeManager();
  WriteDocument(Doc("Source.iwdx"), {.Topics = 4});
  // The cases run in order on one folder. In the first, the line break becomes a space and the
  // final dot goes. In the second, CR LF gives one space as well, so the name is taken and \"(1)\"
  // is added. The third loses the characters / : * and ?, and the fourth has nothing left and
  // falls back to \"template\".
  const struct {
    const char* Title;
    const char* File;
  } Cases[] = {
      {"Q3\nreview.", "Q3 review.iwdx"},
      {"Q3\r\nreview.", "Q3 review(1).iwdx"},
      {"a/b:c*?", "abc.iwdx"},
      {" .. ", "template.iwdx"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Title);
    EXPECT_EQ(Manager->AddDocumentAsTemplate(Doc("Source.iwdx"), C.Title), Folder() + C.File);
    EXPECT_EQ(ReadMap(Folder() + C.File)->GetNodeCount(), 4);
  }
  // A file added under its own name replaces one of that name.
  WriteDocument(Doc("Q3 review.iwdx"), {.Topics = 2});
  // Unlike AddDocumentAsTemplate, which picks a free name, this keeps the file's own name. The
  // topic count falls from 4 to 2, which shows that the content was replaced.
  Manager->AddTemplateFile(Doc("Q3 review.iwdx"));
  EXPECT_EQ(ReadMap(Folder() + "Q3 review.iwdx")->GetNodeCount(), 2);

  // A snapshot taken before the deletions: it still holds \"abc\" after the file is gone, which
  // lets the second deletion be tried.
  const std::vector<TTemplateInfo> Offered = Manager->GetTemplateFiles();
  auto Entry = [&](const std::string& Title) {
    // The result is dereferenced without a check, so the title asked for must be in the snapshot.
    return *std::find_if(Offered.begin(), Offered.end(), [&](const TTemplateInfo& E) { return E.Title == Title; });
  };
  EXPECT_FALSE(Manager->DeleteTemplate(Entry("Blank")));
  EXPECT_FALSE(Manager->DeleteTemplate(Entry("SWOT")));
  EXPECT_TRUE(fs::exists(Folder() + ".system.swot_6.iwdx"));
  EXPECT_TRUE(Manager->DeleteTemplate(Entry("abc")));
  EXPECT_FALSE(fs::exists(Folder() + "abc.iwdx"));
  EXPECT_FALSE(Manager->DeleteTemplate(Entry("abc"))) << "already gone";

  // A copy that fails leaves no file that would take the name.
  EXPECT_THROW(Manager->AddDocumentAsTemplate(Doc("Missing.iwdx"), "Lost"), Exception);
  EXPECT_FALSE(fs::exists(Folder() + "Lost.iwdx"));
  // Had the failed copy left a file behind, this one would be called \"Lost(1).iwdx\".
  EXPECT_EQ(Manager->AddDocumentAsTemplate(Doc("Source.iwdx"), "Lost"), Folder() + "Lost.iwdx");
  // What the trash took is taken back (ADeletedOrReplacedUserTemplateGoesToTheTrash checks it).
  iwtest::TakeBackFromTrash(Folder() + "Q3 review.iwdx");
  iwtest::TakeBackFromTrash(Folder() + "abc.iwdx");
}

// Templates are deleted and replaced without a question: the file that goes is in the trash.
TEST_F(Templates, ADeletedOrReplacedUserTemplateGoesToTheTrash) {
  const iwtest::TTempDir Home;
  // A failing ASSERT inside the lambda leaves only the lambda, and it compiles there because the
  // lambda returns nothing.
  iwtest::RunWithTrashIn(Home, {Dir.Path(), Data.Path()}, [&] {
    auto Manager = MakeManager();
    // The topic counts tell the files apart later: 4 is the old plan, 2 its replacement and 3 the
    // notes.
    WriteDocument(Folder() + "Plan.iwdx", {.Topics = 4});
    WriteDocument(Folder() + "Notes.iwdx", {.Topics = 3});
    WriteDocument(Doc("Plan.iwdx"), {.Topics = 2});
    Manager->AddTemplateFile(Doc("Plan.iwdx"));
    EXPECT_EQ(ReadMap(Folder() + "Plan.iwdx")->GetNodeCount(), 2);
    const fs::path Replaced = iwtest::FindInTrash(Folder() + "Plan.iwdx");
    ASSERT_FALSE(Replaced.empty()) << "the replaced template is in the trash";
    EXPECT_EQ(ReadMap(Replaced.string())->GetNodeCount(), 4);
    // A template of the folder added again stays where it is.
    Manager->AddTemplateFile(Folder() + "Plan.iwdx");
    EXPECT_EQ(ReadMap(Folder() + "Plan.iwdx")->GetNodeCount(), 2);

    // Only the file name is set; the entry does not come from the manager's list, so deleting must
    // not depend on a listed entry.
    TTemplateInfo Notes;
    Notes.FileName = Folder() + "Notes.iwdx";
    EXPECT_TRUE(Manager->DeleteTemplate(Notes));
    EXPECT_FALSE(fs::exists(Notes.FileName));
    const fs::path Deleted = iwtest::FindInTrash(Notes.FileName);
    ASSERT_FALSE(Deleted.empty()) << "the deleted template is in the trash";
    EXPECT_EQ(ReadMap(Deleted.string())->GetNodeCount(), 3);
  });
}

// A replacement that cannot be written (here: files may not grow past 16 KiB, as on a full disk,
// whoever runs the tests) replaces nothing: the old template stays in place and out of the trash,
// and no temporary file is left beside it.
TEST_F(Templates, AReplacementThatCannotBeWrittenLeavesTheOldTemplateInPlace) {
  const iwtest::TTempDir Home;
  iwtest::RunWithTrashIn(Home, {Dir.Path(), Data.Path()}, [&] {
    auto Manager = MakeManager();
    const std::string Old = Folder() + "Plan.iwdx";
    WriteDocument(Old, {.Topics = 4});
    const std::string OldBytes = iwtest::ReadFile(Old);
    // 64 KiB against the 16 KiB limit set below, so the copy cannot be completed. The source has
    // to be written before the limit applies.
    iwtest::WriteFile(Doc("Plan.iwdx"), std::string(size_t(64) << 10, 'x'));
    const std::vector<std::string> Before = FilesInFolder();
    // Shows that this file could go to the trash; otherwise an empty trash at the end would prove
    // nothing.
    ASSERT_TRUE(CanMoveToTrash(Old));

    // By default the signal for exceeding the file size limit ends the process. When it is
    // ignored, the write fails with an error instead, which can surface as EFileError.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Limit), 0);
    // Only the soft limit is lowered; the hard limit read above is passed back unchanged.
    Limit.rlim_cur = rlim_t(16) << 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limit), 0);
    EXPECT_THROW(Manager->AddTemplateFile(Doc("Plan.iwdx")), EFileError);

    EXPECT_TRUE(iwtest::FindInTrash(Old).empty()) << "the trash took nothing";
    ASSERT_TRUE(fs::exists(Old)) << "the old template is in place";
    EXPECT_EQ(iwtest::ReadFile(Old), OldBytes);
    EXPECT_EQ(FilesInFolder(), Before) << "no temporary file is left";
  });
}

TEST(TemplateGrid, ColumnsCountThreeQuartersOfACellAndNeverFallBelowOne) {
  // A cell is a 192 px thumbnail and 2 px on either side; the client loses 2 px.
  const struct {
    int ClientWidth, Entries, Columns, Rows, ColumnWidth;
  } Cases[] = {
      {933, 12, 5, 3, 196},  // 931 px hold 4.75 cells
      {932, 12, 4, 3, 232}, {982, 10, 5, 2, 196}, {10, 3, 1, 3, 196}, {600, 0, 3, 0, 199},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.ClientWidth);
    // With 2 px taken off the client, width 932 leaves 930 px, or 4.74 cells of 196 px, just short
    // of the three quarters needed for a fifth column. Four columns then share the space: 930 / 4
    // gives 232. At 933 five columns would get only 186 px, so the width stays at the 196 px
    // minimum. Rows are entries divided by columns, rounded up, so no entries give 0 rows.
    const TTemplateGridMetrics G = LayoutTemplateGrid(C.ClientWidth, 192, C.Entries, 96);
    EXPECT_EQ(G.Columns, C.Columns);
    EXPECT_EQ(G.Rows, C.Rows);
    EXPECT_EQ(G.ColumnWidth, C.ColumnWidth);
  }
  EXPECT_EQ(TemplateThumbnailVariant(false, false), ".modern.light");
  EXPECT_EQ(TemplateThumbnailVariant(true, true), ".classic.dark");
}

TEST_F(Templates, TheChooserFocusesOnlyCellsWithEntriesAndGivesTheFocusedOne) {
  auto Manager = MakeManager();
  WriteDocument(Folder() + "Mine.iwdx", {});
  TTemplateChooser Chooser(*Manager, 96);
  EXPECT_EQ(Chooser.ThumbnailSize(), (TPixelSize{192, 108}));
  Chooser.LoadTemplates();
  // Comes after loading, because the rows depend on the number of entries: 13 entries in 5 columns
  // fill rows of 5, 5 and 3.
  Chooser.LayoutGrid(933);
  ASSERT_EQ(Chooser.Entries().size(), 13u);  // Blank, eleven built-ins, Mine
  EXPECT_EQ(Chooser.Grid().Rows, 3);
  // The result points into Entries(), so it should not be kept across a reload of the list.
  EXPECT_EQ(Chooser.FocusedEntry(), &Chooser.Entries()[0]) << "the first cell has the focus";

  // Blank: a choice without file or title; nothing to delete.
  ASSERT_TRUE(Chooser.Choice().has_value());
  EXPECT_EQ(Chooser.Choice()->FileName, "");
  EXPECT_EQ(Chooser.Choice()->Title, "");
  EXPECT_FALSE(Chooser.CanDelete());

  // Row 2, column 3 is index 2 * 5 + 3 = 13, one past the last entry. A refused move returns false
  // and leaves the focus where it was.
  EXPECT_FALSE(Chooser.FocusCell(2, 3)) << "past the last entry";
  EXPECT_FALSE(Chooser.MoveFocus(0, -1));
  EXPECT_EQ(Chooser.FocusedRow(), 0);
  EXPECT_TRUE(Chooser.FocusCell(2, 2));
  EXPECT_EQ(Chooser.FocusedEntry()->Title, "Mine");
  EXPECT_TRUE(Chooser.CanDelete());
  EXPECT_FALSE(Chooser.MoveFocus(0, 1));
  // From Mine at index 12 one row up is index 7, which is SWOT.
  EXPECT_TRUE(Chooser.MoveFocus(-1, 0));
  EXPECT_EQ(Chooser.FocusedEntry()->Title, "SWOT");
  EXPECT_FALSE(Chooser.CanDelete());
  EXPECT_EQ(Chooser.Choice()->FileName, Folder() + ".system.swot_6.iwdx");
  EXPECT_EQ(Chooser.Choice()->Title, "SWOT");

  // Another width lays the grid out again and moves the focus back to the first cell.
  Chooser.LayoutGrid(400);
  EXPECT_EQ(Chooser.Grid().Columns, 2);
  EXPECT_EQ(Chooser.FocusedRow(), 0);
  EXPECT_EQ(Chooser.FocusedColumn(), 0);

  // In the new layout Mine is at 6 * 2 + 0 = 12, so the row and column used before no longer lead
  // to it.
  ASSERT_TRUE(Chooser.FocusCell(6, 0));
  EXPECT_TRUE(Chooser.DeleteFocused());
  EXPECT_EQ(Chooser.Entries().size(), 12u);
  EXPECT_FALSE(fs::exists(Folder() + "Mine.iwdx"));
  iwtest::TakeBackFromTrash(Folder() + "Mine.iwdx");
}

TEST(BlankThumbnail, IsABlueFrameAroundTheStyleBackground) {
  const TRasterImage Light = MakeBlankThumbnail({20, 10}, false);
  EXPECT_EQ(Light.Pixel(0, 0), BlankThumbnailBorder);
  EXPECT_EQ(Light.Pixel(19, 9), BlankThumbnailBorder);
  EXPECT_EQ(Light.Pixel(10, 5), BlankThumbnailLight);
  // The pixel diagonally next to the corner already has the background colour, so the frame is one
  // pixel wide.
  EXPECT_EQ(MakeBlankThumbnail({20, 10}, true).Pixel(1, 1), BlankThumbnailDark);
}

class GettingStarted : public iwtest::TStorageTest {
 protected:
  void TearDown() override {
    // The translations are shared by the whole process; without this reset the German texts of one
    // test would reach the next.
    TranslationManager().LoadTranslationsFromText("");
    TStorageTest::TearDown();
  }
  std::unique_ptr<TMindMap> BuiltInMap() {
    WriteBuiltInDocument(GettingStartedMapResource, Doc("Welcome.iwdx"));
    return ReadMap(Doc("Welcome.iwdx"));
  }
  static TMindMapNode* Find(const TMindMap& Map, std::string_view Text) {
    // Gives the first topic whose text is exactly equal, letter case and line breaks included, or
    // null. The topic belongs to the map, so the pointer is of no use once the topic is deleted.
    for (int I = 0; I < Map.GetNodeCount(); ++I)
      if (Map.GetNode(I)->GetPlainText() == Text) return Map.GetNode(I);
    return nullptr;
  }
  // The texts of the free texts inside picture topics.
  static std::vector<std::string> FreeTexts(const TMindMap& Map) {
    // These texts are elements inside a topic and not topics themselves, so Find does not see
    // them. Elements of other types are skipped by the cast.
    std::vector<std::string> T;
    for (int I = 0; I < Map.GetNodeCount(); ++I)
      for (int E = 0; E < Map.GetNode(I)->GetElementCount(); ++E)
        if (auto* Text = dynamic_cast<TMindMapText*>(Map.GetNode(I)->GetElement(E))) T.push_back(Text->GetPlainText());
    std::sort(T.begin(), T.end());
    return T;
  }
};

TEST_F(GettingStarted, TheMapLosesWhatThisProgramDoesNotHaveAndMarksItsHelpTopic) {
  std::unique_ptr<TMindMap> Map = BuiltInMap();
  const int Before = Map->GetNodeCount();
  // Without these checks the searches for null below would also pass on a map that never had the
  // topics.
  ASSERT_NE(Find(*Map, "Saving Mind Maps"), nullptr);
  ASSERT_NE(Find(*Map, "Files"), nullptr);
  LocalizeGettingStartedMap(*Map);
  for (const char* Gone : {"Saving Mind Maps", "Local", "Stored on device only", "Clouds", "Auto sync across devices",
                           "Files", "Pro edition only"})
    EXPECT_EQ(Find(*Map, Gone), nullptr) << Gone;
  // Seven names are listed above, so a drop of exactly seven shows that no other topic was lost.
  EXPECT_EQ(Map->GetNodeCount(), Before - 7);
  // The two escaped bytes are the UTF-8 form of the » sign, which is appended to the help topic's
  // text.
  EXPECT_NE(Find(*Map, "More features and help on website -\xC2\xBB"), nullptr);
  EXPECT_EQ(Map->GetTitle(), "Welcome");
  EXPECT_EQ(Map->GetStyleSheet()->GetKey(), "system.spring-levels");
}

TEST_F(GettingStarted, TextsMatchIgnoringCaseAndLineBreaksAndTakeTheLanguagesBreaks) {
  // The doubled backslash puts a backslash and an n into the translation text; in the map this
  // becomes a carriage return. The literals are split after \\xBC because the c that follows is a
  // hex digit and would be read as part of the escape.
  TranslationManager().LoadTranslationsFromText(
      "getting_started_editing_text=Texte bearbeiten\n"
      "getting_started_long_press_branch_select=Lange dr\xC3\xBC"
      "cken\\nw\xC3\xA4hlt den Zweig\n"
      "getting_started_node_well=Ziehen oder tippen\\nf\xC3\xBCgt Unterthema hinzu\n"
      "getting_started_more_help=Mehr Hilfe\n");
  std::unique_ptr<TMindMap> Map = BuiltInMap();
  ASSERT_NE(Find(*Map, "Editing text"), nullptr) << "the document spells it in other letter case than the key";
  LocalizeGettingStartedMap(*Map);
  EXPECT_NE(Find(*Map, "Texte bearbeiten"), nullptr);
  EXPECT_NE(Find(*Map,
                 "Lange dr\xC3\xBC"
                 "cken\rw\xC3\xA4hlt den Zweig"),
            nullptr);
  // The help mark is added to the translated text too, not just to the English one.
  EXPECT_NE(Find(*Map, "Mehr Hilfe -\xC2\xBB"), nullptr);
  const std::vector<std::string> Texts = FreeTexts(*Map);
  EXPECT_NE(std::find(Texts.begin(), Texts.end(), "Ziehen oder tippen\rf\xC3\xBCgt Unterthema hinzu"), Texts.end());
  // Untranslated keys take the English texts, with their own line breaks.
  EXPECT_NE(std::find(Texts.begin(), Texts.end(), "Drag or tap\radds sibling topic"), Texts.end());
}

TEST_F(GettingStarted, AMapWithoutItsTextsIsLeftAlone) {
  WriteDocument(Doc("Other.iwdx"), {.Topics = 3});
  std::unique_ptr<TMindMap> Map = ReadMap(Doc("Other.iwdx"));
  // Comparing the saved text covers the whole map, so a change to something other than a topic's
  // text would be noticed as well.
  const std::string Before = Map->SaveToText(TMindMapFormatKind::mfkNative);
  LocalizeGettingStartedMap(*Map);
  EXPECT_EQ(Map->SaveToText(TMindMapFormatKind::mfkNative), Before);
  // A key with a line break inside matches the topic that breaks there.
  TDefaultMapCreator Creator;
  EXPECT_NE(Creator.Find("Drag or click\r\nadds child topic"), nullptr);
  // Outer spaces and letter case do not matter, but the whole text must match: \"Editing\" alone
  // finds nothing.
  EXPECT_NE(Creator.Find("  editing TEXT "), nullptr);
  EXPECT_EQ(Creator.Find("Editing"), nullptr);
  EXPECT_EQ(Creator.Infos().size(), 33u);
}

}  // namespace
}  // namespace iw
