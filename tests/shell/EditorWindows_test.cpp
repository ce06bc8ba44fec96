// The display-free side of the editor windows: the recent files, the window list, and the editor
// form's mode and enabling rules, its stored state and the stretch of its toolbar's separators.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "foundation/Dictionaries.h"
#include "platform/Actions.h"
#include "shell/EditorFormRules.h"
#include "shell/EditorWindowList.h"
#include "shell/RecentFiles.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;

// The files m0 to m20 are never created, so adding a path doesn't depend on the file being there.
// With 21 distinct paths and room for 20, m0 falls off the end and m1 becomes the last entry.
TEST(RecentFiles, KeepsTwentyDistinctPathsMostRecentFirst) {
  iwtest::TTempDir Dir;
  TRecentFiles Recent;
  for (int I = 0; I < 21; ++I) Recent.Add(Dir.File("m" + std::to_string(I) + ".iwdx"));
  ASSERT_EQ(Recent.Items().size(), 20u);
  EXPECT_EQ(Recent.Items().front(), Dir.File("m20.iwdx"));
  EXPECT_EQ(Recent.Items().back(), Dir.File("m1.iwdx")) << "the oldest entry is dropped";
  // Another spelling of a listed file moves it to the top instead of adding it.
  Recent.Add(Dir.Path() + "/./sub/../m5.iwdx");
  // The size alone would also fit an add that pushed out the last entry; the count of one below is
  // what proves the old entry was moved. The folder "sub" doesn't exist, so the path has to be
  // reduced without it.
  EXPECT_EQ(Recent.Items().size(), 20u);
  EXPECT_EQ(Recent.Items().front(), Dir.File("m5.iwdx"));
  EXPECT_EQ(std::count(Recent.Items().begin(), Recent.Items().end(), Dir.File("m5.iwdx")), 1);
}

TEST(RecentFiles, RoundTripsInUtf8AndDropsOnlyFilesThatAreGone) {
  iwtest::TTempDir Dir;
  const std::string Greek = Dir.File("Χάρτης ü.iwdx"), Plain = Dir.File("plain.iwdx");
  // A file on a drive that is not mounted: its folder is missing too.
  const std::string Away = Dir.File("Stick/away.iwdx");
  // Only these two files are created. "gone.iwdx" lacks just the file while its folder exists, and
  // "Stick/away.iwdx" lacks the folder as well; loading tells the two cases apart by that.
  iwtest::WriteFile(Greek, "x");
  iwtest::WriteFile(Plain, "x");
  TRecentFiles Recent;
  // Added oldest first, so the saved list has them in the reverse order.
  Recent.Add(Away);
  Recent.Add(Dir.File("gone.iwdx"));
  Recent.Add(Plain);
  Recent.Add(Greek);
  const std::string List = Dir.File("recent-files.txt");
  Recent.SaveToFile(List);
  // Saving writes missing files too; entries are dropped only when the list is loaded.
  EXPECT_EQ(iwtest::ReadFile(List), Greek + "\r\n" + Plain + "\r\n" + Dir.File("gone.iwdx") + "\r\n" + Away + "\r\n")
      << "UTF-8 without a mark, CR LF line ends";

  TRecentFiles Read;
  Read.LoadFromFile(List);
  EXPECT_EQ(Read.Items(), (std::vector<std::string>{Greek, Plain, Away}))
      << "the file deleted from its folder is dropped, the one out of reach stays for when it is back";
  // A list written by hand with a mark and LF line ends reads the same.
  iwtest::WriteFile(List, "\xEF\xBB\xBF" + Plain + "\n" + Greek + "\n");
  Read.LoadFromFile(List);
  // The same object held three entries before, so loading replaces the list instead of merging
  // into it. The first line of the file becomes the most recent entry.
  EXPECT_EQ(Read.Items(), (std::vector<std::string>{Plain, Greek}));
}

// A list that could not be read stays beside the one written after it: it may be the only copy of
// the user's recent documents.
TEST(RecentFiles, AListThatCouldNotBeReadIsSetAsideBeforeANewOneIsWritten) {
  iwtest::TTempDir Dir;
  const std::string List = Dir.File("recent-files.txt");
  // The length 4 is needed because the literal starts with a zero byte: without it the string
  // would end there and only "abc" would be written.
  const std::string Unreadable = std::string("\x00\x00\xFE\xFF", 4) + "abc";
  iwtest::WriteFile(List, Unreadable);
  TRecentFiles Recent;
  // The object must stay usable after the exception, since the next save relies on it to keep the
  // unreadable file.
  EXPECT_ANY_THROW(Recent.LoadFromFile(List));
  Recent.Add(Dir.File("new.iwdx"));
  Recent.SaveToFile(List);
  // The bytes are compared whole, so the file has to be set aside unchanged, not converted.
  EXPECT_EQ(iwtest::ReadFile(List + ".bad"), Unreadable);
  EXPECT_EQ(iwtest::ReadFile(List), Dir.File("new.iwdx") + "\r\n");
  // The file on disk is now one this object wrote itself, so a second save simply replaces it.
  Recent.SaveToFile(List);
  EXPECT_FALSE(std::filesystem::exists(List + ".bad1")) << "the list written is not set aside again";
}

// The window list is a template, and DocumentPath() is all these tests give it to work with, so no
// real window or display is needed.
struct TFakeWindow {
  std::string Path;
  std::string DocumentPath() const { return Path; }
};

TEST(EditorWindowList, FindsTheWindowOfADocumentByAnySpelling) {
  iwtest::TTempDir Dir;
  TEditorWindowList<TFakeWindow> List;
  // The list takes ownership, and Add returns a reference to the very object it holds. That is why
  // Find can be checked by address.
  TFakeWindow& A = List.Add(std::make_unique<TFakeWindow>(TFakeWindow{Dir.File("a.iwdx")}));
  TFakeWindow& Empty = List.Add(std::make_unique<TFakeWindow>(TFakeWindow{""}));
  EXPECT_EQ(List.Find(Dir.Path() + "/x/../a.iwdx"), &A);
  // Neither spelling exists on disk yet, so this result rests on the text of the paths alone.
  EXPECT_EQ(List.Find(Dir.File("A.iwdx")), nullptr) << "paths are compared exactly";
  // The same file through a link to its folder, as a search result may name it.
  iwtest::WriteFile(Dir.File("a.iwdx"), "x");
  std::filesystem::create_directory_symlink(Dir.Path(), Dir.File("linked"));
  // As text the two paths differ even after "." and ".." are reduced, so a match requires
  // following the link to the folder.
  EXPECT_EQ(List.Find(Dir.File("linked/a.iwdx")), &A);
  EXPECT_EQ(List.Find(Dir.File("linked/b.iwdx")), nullptr);
  EXPECT_EQ(List.Find(""), nullptr) << "a window without a document shows no path";
  // Walking a snapshot while windows go.
  for (TFakeWindow* W : List.Windows()) EXPECT_NE(List.Take(W), nullptr);
  EXPECT_TRUE(List.Empty());
  // This window already left the list in the loop above; taking it a second time gives null.
  EXPECT_EQ(List.Take(&Empty), nullptr);
}

TEST(EditorFormRules, ModesShowTheirPartsAndPresentationIsReadOnly) {
  struct TCase {
    TEditorUIMode Mode;
    bool Dock, Status, InspectorClosed, SlideButtons, ReadOnly;
  };
  const TCase Cases[] = {
      {TEditorUIMode::umNormal, true, true, false, false, false},
      {TEditorUIMode::umFullScreen, false, false, false, false, false},
      {TEditorUIMode::umPresentation, false, false, true, false, true},
      {TEditorUIMode::umSlideShow, false, false, true, true, true},
  };
  for (const TCase& C : Cases) {
    // The second argument says that the user wants the status bar. It is true for each mode here,
    // so where the bar is hidden the mode alone hides it.
    TUIModeLayout L = UIModeLayout(C.Mode, true);
    SCOPED_TRACE(static_cast<int>(C.Mode));
    EXPECT_EQ(L.TopDockVisible, C.Dock);
    EXPECT_EQ(L.StatusBarVisible, C.Status);
    EXPECT_EQ(L.InspectorClosed, C.InspectorClosed);
    EXPECT_EQ(L.SlideButtonsVisible, C.SlideButtons);
    // Both other reasons for being read-only are false here, which leaves the mode as the only
    // possible cause.
    EXPECT_EQ(EffectiveReadOnly(false, C.Mode, false), C.ReadOnly);
  }
  EXPECT_FALSE(UIModeLayout(TEditorUIMode::umNormal, false).StatusBarVisible) << "the user hid it";
  // In normal mode either flag is enough by itself.
  EXPECT_TRUE(EffectiveReadOnly(true, TEditorUIMode::umNormal, false));
  EXPECT_TRUE(EffectiveReadOnly(false, TEditorUIMode::umNormal, true)) << "another editor holds the lock";
}

TEST(EditorFormRules, ActionsFollowTheirCategoryAndRules) {
  TActionList List;
  for (const char* Category : {"", "MindMapReadOnly", "ReadOnlyNode", "Selected", "WritableMap", "NOT"})
    List.AddAction(std::string("Cat") + Category).SetCategory(Category);
  // These two share the category of CatNOT yet are expected to change where it doesn't, so they
  // are governed by their names, not their category.
  List.AddAction("CommitAction").SetCategory("NOT");
  List.AddAction("CopyAction").SetCategory("NOT");
  auto Enabled = [&](const char* Name) { return List.FindAction(Name)->Enabled(); };

  TEditorActionState None;  // no document
  UpdateEditorActions(List, None);
  for (const char* Name :
       {"Cat", "CatMindMapReadOnly", "CatReadOnlyNode", "CatSelected", "CatWritableMap", "CommitAction", "CopyAction"})
    EXPECT_FALSE(Enabled(Name)) << Name;
  EXPECT_TRUE(Enabled("CatNOT")) << "code N is left alone";

  TEditorActionState Topic;
  Topic.M = Topic.N = Topic.Modified = true;
  Topic.T = etNode;
  // The same list is updated again, so an update must also turn on actions that an earlier one
  // turned off.
  UpdateEditorActions(List, Topic);
  for (const char* Name :
       {"Cat", "CatMindMapReadOnly", "CatReadOnlyNode", "CatSelected", "CatWritableMap", "CommitAction", "CopyAction"})
    EXPECT_TRUE(Enabled(Name)) << Name;

  // A copy of the state above, so any difference in the results comes from RO and the mode.
  TEditorActionState Presenting = Topic;
  Presenting.RO = true;
  Presenting.Mode = TEditorUIMode::umPresentation;
  UpdateEditorActions(List, Presenting);
  EXPECT_TRUE(Enabled("CatMindMapReadOnly"));
  EXPECT_TRUE(Enabled("CatReadOnlyNode"));
  EXPECT_TRUE(Enabled("CopyAction")) << "copying reads only";
  EXPECT_FALSE(Enabled("CatSelected"));
  EXPECT_FALSE(Enabled("CatWritableMap"));
}

TEST(EditorFormRules, TheStoredFormStateComesBackAndBadValuesKeepTheCurrentOnes) {
  // The fields are status bar shown, overview shown, overview width and overview height. The odd
  // sizes 97 and 71 make it visible when a value falls back to the current one.
  const TEditorHostState Current{true, false, 97, 71};
  TDictionary Stored;
  Stored.Add("Other", "kept");
  WriteEditorHostState({false, true, 300, 150}, Stored);
  EXPECT_EQ(Stored.GetValue("Other"), "kept") << "values of other parts of the form stay";
  EXPECT_EQ(Stored.GetValue("ZoomViewVisible"), "True");
  // Each field differs from Current, so none of them can have come from the fallback.
  EXPECT_EQ(ReadEditorHostState(Stored, Current, 96), (TEditorHostState{false, true, 300, 150}));
  WriteEditorHostState({true, false, 120, 80}, Stored);
  // One foreign value, four from the state and two for the inspector make 7; appending instead of
  // replacing would give more.
  EXPECT_EQ(Stored.GetCount(), 7) << "written again in place (with the inspector's width and closed state)";

  struct TCase {
    const char* Name;
    const char* Text;  // the stored values
    int Dpi;
    TEditorHostState Expected;
  };
  // A value that can't be parsed keeps the current one, but a number that is too small is raised
  // to the minimum: -5 becomes 32, not 71. The minimum of 21 by 32 at 96 dpi scales with the dpi,
  // so a width of 30 passes at 96 but becomes 42 at 192.
  const TCase Cases[] = {
      {"nothing stored", "", 96, Current},
      {"not a Boolean, not a number", "StatusbarVisible=maybe\nZoomViewWidth=wide", 96, Current},
      {"names in another case", "statusbarvisible=False\nZOOMVIEWHEIGHT=90", 96, {false, false, 97, 90}},
      {"too small for the overview", "ZoomViewWidth=0\nZoomViewHeight=-5", 96, {true, false, 21, 32}},
      {"too small at 192 dpi", "ZoomViewWidth=30\nZoomViewHeight=50", 192, {true, false, 42, 64}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDictionary Values;
    Values.SetText(C.Text);
    EXPECT_EQ(ReadEditorHostState(Values, Current, C.Dpi), C.Expected);
  }
}

TEST(EditorFormRules, TheFreeToolbarWidthSpreadsOverTheSeparatorsUpTo64Pixels) {
  struct TCase {
    const char* Name;
    int Dock, Natural, TabBar, Separators, Dpi;
    TSeparatorStretch Expected;
  };
  // The share is (Dock - Natural - TabBar) / Separators: 534 - 500 - 10 leaves 24, or 12 for each
  // of two. At 96 dpi a share up to 8 changes nothing, 9 to 16 gives wider lines (true), and from
  // 17 on gaps (false), capped at 64. At 192 dpi a share of 16 is still within the doubled lower
  // limit. No separators, or a negative width, gives the default result.
  const TCase Cases[] = {
      {"no separator", 1000, 400, 0, 0, 96, {}},
      {"little room: lines", 500, 490, 0, 2, 96, {}},
      {"8 pixels each: still lines", 516, 500, 0, 2, 96, {}},
      {"9 pixels each: wider lines", 518, 500, 0, 2, 96, {9, true}},
      {"16 pixels each: wider lines", 532, 500, 0, 2, 96, {16, true}},
      {"17 pixels each: gaps", 534, 500, 0, 2, 96, {17, false}},
      {"the tab bar's width is not free", 534, 500, 10, 2, 96, {12, true}},
      {"wide: at most 64", 1500, 500, 0, 2, 96, {64, false}},
      {"toolbar wider than the dock", 400, 500, 0, 2, 96, {}},
      {"at 192 dpi the limits double", 532, 500, 0, 2, 192, {}},
      {"at 192 dpi at most 128", 1500, 500, 0, 2, 192, {128, false}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ToolbarSeparatorStretch(C.Dock, C.Natural, C.TabBar, C.Separators, C.Dpi), C.Expected);
  }
}

}  // namespace
