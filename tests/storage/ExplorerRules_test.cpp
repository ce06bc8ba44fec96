// The folder explorer's display-free parts: listing a folder, the two orders, the breadcrumb
// segments and their layout, the enabling rules, the checks of new names, and where deleted items
// go (the desktop's trash, or for good where there is none, said in the question).
#include "storage/ExplorerRules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "StorageTestKit.h"
#include "TestKit.h"
#include "platform/Files.h"
#include "storage/Breadcrumbs.h"
#include "storage/FileListItems.h"

namespace iw {
namespace {

// Checks the explorer's rules without a window, mostly by flattening results into short strings so
// that one comparison covers both order and content. Items for the sorting test are made up here
// under /x and never touch the disk, while listing, folder numbering and deletion work on real
// folders. Tables of cases run in loops with SCOPED_TRACE, so a failure tells which row it came
// from. The deletion tests depend on the machine and skip themselves where no usable trash or no
// /dev/shm is found.
TFileListItem Item(TFileListItemKind Kind, std::string Name, double Date) {
  TFileListItem I(Kind);
  I.Name = std::move(Name);
  I.Date = Date;
  I.Path = "/x/" + I.Name;
  return I;
}

// Writes a folder "a9" dated 1 as "a9/@1" and a document "notes" dated 9 as "notes@9"; the date is
// cut to a whole number.
std::vector<std::string> Names(const std::vector<TFileListItem>& Items) {
  std::vector<std::string> R;
  for (const TFileListItem& I : Items)
    R.push_back(I.Name + (I.IsFolder() ? "/" : "") + "@" + std::to_string(int(I.Date)));
  return R;
}

TEST(FileListItems, FoldersComeFirstInBothOrdersWithNaturalNamesAndNewerFirst) {
  const TFileListItemKind F = TFileListItemKind::flkFolder, D = TFileListItemKind::flkNative;
  std::vector<TFileListItem> Items{Item(D, "plan", 1), Item(F, "b", 5),  Item(F, "a10", 2),
                                   Item(D, "Plan", 3), Item(F, "a9", 1), Item(D, "notes", 9)};
  SortFileListItems(Items, TFileListOrder::floName);
  // Digits compare as numbers, so a9 precedes a10. "Plan" and "plan" differ just in case and end
  // up with the newer one first, although the input has them the other way round.
  EXPECT_EQ(Names(Items), (std::vector<std::string>{"a9/@1", "a10/@2", "b/@5", "notes@9", "Plan@3", "plan@1"}));
  SortFileListItems(Items, TFileListOrder::floDate);
  // Dates run downwards within each group, 5, 2, 1 and then 9, 3, 1: folder b dated 5 still stands
  // before the newer notes.
  EXPECT_EQ(Names(Items), (std::vector<std::string>{"b/@5", "a10/@2", "a9/@1", "notes@9", "Plan@3", "plan@1"}));
}

TEST(FileListItems, KindsFollowTheExtensionIgnoringCase) {
  EXPECT_EQ(TFileListItem::KindOfExtension(".IWDX"), TFileListItemKind::flkNative);
  EXPECT_EQ(TFileListItem::KindOfExtension(".MM"), TFileListItemKind::flkFreeMind);
  EXPECT_EQ(TFileListItem::KindOfExtension(".Opml"), TFileListItemKind::flkOpml);
  // An unknown extension is no error but gets a kind of its own; the listing test below expects
  // such files to be left out.
  EXPECT_EQ(TFileListItem::KindOfExtension(".bak"), TFileListItemKind::flkOther);
}

TEST(FileListItems, AFolderListsItsDocumentsAndFoldersButNoHiddenEntriesNorLinks) {
  iwtest::TTempDir Dir;
  namespace fs = std::filesystem;
  fs::create_directories(Dir.File("Sub"));
  fs::create_directories(Dir.File(".hidden"));
  // "Map.iwdx.bak" counts by its last extension and so is no document, and ".secret.iwdx" is
  // hidden in spite of a good one.
  for (const char* F : {"Map.iwdx", "Outline.OPML", "Free.mm", "Map.iwdx.bak", "notes.txt", ".secret.iwdx"})
    iwtest::WriteFile(Dir.File(F), "x");
  fs::create_directory_symlink(Dir.Path(), Dir.File("Loop"));  // a link back to the folder
  fs::create_symlink(Dir.File("Map.iwdx"), Dir.File("Link.iwdx"));

  // Returns promptly even with a loop of links in it.
  auto Listing = std::async(std::launch::async, [&] { return ListExplorerFolder(Dir.Path()); });
  ASSERT_EQ(Listing.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  std::optional<std::vector<TFileListItem>> Items = Listing.get();
  ASSERT_TRUE(Items);
  // The file system hands out entries in no fixed order, so the list is sorted before it is
  // compared.
  SortFileListItems(*Items, TFileListOrder::floName);
  std::vector<std::string> Got;
  for (const TFileListItem& I : *Items) Got.push_back(I.Name + ":" + std::to_string(int(I.Kind)));
  // Names lose their extension and the number is the kind's enum value: "Free.mm" becomes
  // "Free:5". Reordering the enum changes these strings.
  EXPECT_EQ(Got, (std::vector<std::string>{"Sub:1", "Free:5", "Map:2", "Outline:4"}));
  // The path keeps the extension that the name has lost.
  EXPECT_EQ((*Items)[2].Path, Dir.File("Map.iwdx"));
  EXPECT_GT((*Items)[2].Date, 40000.0);

  EXPECT_TRUE(HasSubFolders(Dir.Path()));
  // Unlike the listing, the sub folder names include hidden folders; the link "Loop" is missing
  // from both.
  EXPECT_EQ(SubFolderNames(Dir.Path()), (std::vector<std::string>{".hidden", "Sub"}));
  EXPECT_FALSE(HasSubFolders(Dir.File("Sub")));
  // No value, rather than an empty list, lets a caller tell a missing folder from an empty one.
  EXPECT_FALSE(ListExplorerFolder(Dir.File("Missing")).has_value());
}

// Runs caption, kind number and path together, so "a1/a" is caption "a", kind 1, path "/a". The
// root gives just its kind.
std::vector<std::string> Kinds(const TBreadcrumbLayout& L) {
  std::vector<std::string> R{"root" + std::to_string(int(L.Root().Kind))};
  for (const TBreadcumbItem& S : L.Segments()) R.push_back(S.Caption + std::to_string(int(S.Kind)) + S.Path);
  return R;
}

TEST(Breadcrumbs, SegmentsGetArrowsWhereThereAreSubFolders) {
  TBreadcrumbLayout L;
  // The flag says whether the last folder of the path has sub folders, which the path alone cannot
  // tell. It decides between kinds 4 and 3 for a lone root.
  L.SetPath("/", false);
  EXPECT_EQ(Kinds(L), std::vector<std::string>{"root4"});
  L.SetPath("/", true);
  EXPECT_EQ(Kinds(L), std::vector<std::string>{"root3"});
  L.SetPath("/a//R&D/", false);
  // Doubled and trailing slashes vanish. "a" has the arrow kind 1 whatever the flag, since a
  // segment follows it; the last one gets 0 here and 1 below, where the flag is true.
  EXPECT_EQ(Kinds(L), (std::vector<std::string>{"root3", "a1/a", "R&D0/a/R&D"}));
  L.SetPath("/a/b", true);
  EXPECT_EQ(Kinds(L), (std::vector<std::string>{"root3", "a1/a", "b1/a/b"}));
}

TEST(Breadcrumbs, ANarrowBarShowsTheOverflowAndTheDeepestSegmentsThatFit) {
  TBreadcrumbLayout L;
  L.SetPath("/one/two/three", false);
  // Ten pixels a character instead of a real font, so that positions can be worked out by hand.
  auto Width = [](std::string_view S) { return static_cast<int>(S.size()) * 10; };
  // Root 16+4+10, one 30+4+10, two 44, three 50+4: 182 with the 2 px margin.
  L.Layout(200, Width, true);
  ASSERT_EQ(L.Visible().size(), 4u);
  // The margin of 2 plus the root's 30. "one" is 44 wide and so spans 32 to 76 with its arrow from
  // 66, which is why 40 hits the caption and 74 the arrow.
  EXPECT_EQ(L.SegmentLeft(1), 32);
  EXPECT_TRUE(L.HiddenSegments().empty());
  // The arrow is the last 10 px of a segment that has one; "three" has none.
  EXPECT_EQ(L.HitTest(40).Index, 1);
  EXPECT_FALSE(L.HitTest(40).Arrow);
  EXPECT_TRUE(L.HitTest(74).Arrow);
  EXPECT_FALSE(L.HitTest(170).Arrow);
  // Positions in the margin and past the last segment hit nothing.
  EXPECT_EQ(L.HitTest(1).Index, -1);
  EXPECT_EQ(L.HitTest(190).Index, -1);

  // "one", "two" and "three" alone need 44 + 44 + 54 = 142, so at 120 "one" has to go into the
  // overflow together with the root.
  L.Layout(120, Width, true);
  ASSERT_EQ(L.Visible().size(), 3u);
  EXPECT_EQ(L.Visible()[0]->Kind, TBreadcrumbKind::bkOverflow);
  EXPECT_EQ(L.Visible()[1]->Caption, "two");
  std::vector<std::string> Hidden;
  for (const TBreadcumbItem* S : L.HiddenSegments()) Hidden.push_back(S->Path);
  // Hidden segments come deepest first, ending with the root.
  EXPECT_EQ(Hidden, (std::vector<std::string>{"/one", "/"}));

  // However narrow, the deepest segment stays.
  L.Layout(20, Width, true);
  ASSERT_EQ(L.Visible().size(), 2u);
  // "three" needs 54, so the layout exceeds the 20 it was given rather than drop it.
  EXPECT_EQ(L.Visible()[1]->Caption, "three");
}

TEST(Breadcrumbs, ThePathStackLeadsFromTheRoot) {
  EXPECT_EQ(PathStackOf("/"), std::vector<std::string>{"/"});
  // The root is an entry of its own, and empty parts between slashes add none.
  EXPECT_EQ(PathStackOf("/a//b/"), (std::vector<std::string>{"/", "/a", "/a/b"}));
}

TEST(ExplorerRules, ActionsFollowTheStackAndTheFocusedItem) {
  using A = TExplorerAction;
  using K = TFileListItemKind;
  // Stack is the number of folders from the root down to the current one, so going up needs at
  // least 2. An empty Focused means that no item has the focus.
  struct TCase {
    A Action;
    size_t Stack;
    std::optional<K> Focused;
    bool Enabled;
  };
  for (const TCase& C :
       {TCase{A::eaNavigateUp, 1, {}, false}, TCase{A::eaNavigateUp, 2, {}, true},
        TCase{A::eaOpenDirectory, 1, K::flkFolder, true}, TCase{A::eaOpenDirectory, 1, K::flkNative, false},
        TCase{A::eaDuplicate, 1, K::flkOpml, false}, TCase{A::eaDuplicate, 1, K::flkNative, true},
        TCase{A::eaDelete, 1, {}, false}, TCase{A::eaRename, 1, K::flkFolder, true},
        TCase{A::eaCopyMove, 1, K::flkFreeMind, true}, TCase{A::eaCopyMove, 1, K::flkFolder, false},
        TCase{A::eaConvert, 1, K::flkOpml, true}, TCase{A::eaConvert, 1, K::flkNative, false},
        TCase{A::eaNew, 1, {}, true}, TCase{A::eaRefresh, 0, {}, true}}) {
    SCOPED_TRACE(int(C.Action));
    // Duplicate and Convert are opposites here: the first takes the native document and refuses
    // OPML, the second the reverse. New and Refresh need no focused item, and Refresh works even
    // with an empty stack.
    EXPECT_EQ(ExplorerActionEnabled(C.Action, C.Stack, C.Focused), C.Enabled);
  }
}

TEST(ExplorerRules, NewNamesAreChecked) {
  using K = TFileListItemKind;
  struct TCase {
    const char* Name;
    K Kind;
    bool Accepted;
  };
  // Dots are refused at either end but allowed inside, as in "v1.2 notes".
  for (const TCase& C :
       {TCase{"", K::flkNative, false}, TCase{"   ", K::flkFolder, false}, TCase{".x", K::flkFolder, false},
        TCase{"x.", K::flkFolder, false}, TCase{"..notes", K::flkNative, false}, TCase{"..", K::flkNative, false},
        TCase{".", K::flkOpml, false}, TCase{"notes.", K::flkNative, false}, TCase{"v1.2 notes", K::flkNative, true},
        TCase{"a", K::flkNative, true}, TCase{"a/b", K::flkNative, false}, TCase{"a?", K::flkFolder, false}}) {
    SCOPED_TRACE(C.Name);
    // The check returns the message to show, so an empty string means that the name is accepted.
    EXPECT_EQ(ItemRenameError(C.Name, C.Kind).empty(), C.Accepted);
  }
  EXPECT_EQ(ItemRenameError(".x", K::flkFolder), "File names should not start or end with spaces or dots.");
}

TEST(ExplorerRules, NewFoldersTakeTheNextFreeNumber) {
  iwtest::TTempDir Dir;
  EXPECT_EQ(NewFolderCandidate(Dir.Path(), "New Folder"), Dir.File("New Folder"));
  std::filesystem::create_directories(Dir.File("New Folder"));
  // A plain file occupies a name just as a folder does, so number 1 is taken and 2 is next.
  iwtest::WriteFile(Dir.File("New Folder(1)"), "a file");
  // The trailing slash must not end up doubled in the result.
  EXPECT_EQ(NewFolderCandidate(Dir.Path() + "/", "New Folder"), Dir.File("New Folder(2)"));
}

TEST(ExplorerRules, TheDeleteQuestionSaysWhereTheItemGoes) {
  using D = TDeleteDisposal;
  using T = TDeleteTarget;
  struct TCase {
    const char* Name;
    T Target;
    D Disposal;
    const char* Question;
  };
  const char* const NoTrash = "This drive has no trash: what is deleted here cannot be restored.\n\n";
  for (const TCase& C : {
           TCase{"document to the trash", T::dtDocument, D::ddTrash, "Move /d/Plan.iwdx to the trash?"},
           TCase{"folder to the trash", T::dtFolder, D::ddTrash, "Move /d/Plan.iwdx and contained files to the trash?"},
           TCase{"document for good", T::dtDocument, D::ddPermanent, "Permanently delete /d/Plan.iwdx?"},
           TCase{"folder for good", T::dtFolder, D::ddPermanent,
                 "Permanently delete /d/Plan.iwdx and contained files?"},
       }) {
    SCOPED_TRACE(C.Name);
    // The table holds the bare question; the warning goes in front of it for both permanent cases
    // and for neither trash case.
    const std::string Expected = std::string(C.Disposal == D::ddPermanent ? NoTrash : "") + C.Question;
    EXPECT_EQ(DeleteQuestion("/d/Plan.iwdx", C.Target, C.Disposal), Expected);
  }
}

// A deleted folder goes to the trash whole, with the files the explorer never lists; where the file
// system has no trash (system mounts such as /dev/shm) it goes for good, and only after the question
// said so.
TEST(ExplorerRules, DeletedFoldersGoToTheTrashWithEverythingInThem) {
  iwtest::TTempDir Home;
  // GLib places the home trash below this folder, so pointing it into the temporary one is meant
  // to spare the user's own trash.
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  std::filesystem::create_directories(Home.File("data"));
  iwtest::TTrashHome Trash;
  const std::string Folder = Home.File("Plans");
  std::filesystem::create_directories(Folder + "/Sub");
  iwtest::WriteFile(Folder + "/Map.iwdx", "map");
  iwtest::WriteFile(Folder + "/.hidden notes", "kept");
  iwtest::WriteFile(Folder + "/Sub/list.txt", "kept too");
  // GLib keeps the trash of the data folder it saw first in the process; in a run of many tests
  // that may be one it cannot use any more.
  if (DeleteDisposalOf(Folder) != TDeleteDisposal::ddTrash) GTEST_SKIP() << "no usable trash in this process";
  DeleteFolder(Folder, TDeleteDisposal::ddTrash);
  EXPECT_FALSE(std::filesystem::exists(Folder));
  // Looked up by the path it was deleted from, as an item's name inside the trash can differ from
  // its old one.
  const std::filesystem::path Trashed = iwtest::FindInTrash(Folder);
  ASSERT_FALSE(Trashed.empty());
  EXPECT_EQ(iwtest::ReadFile((Trashed / ".hidden notes").string()), "kept");
  EXPECT_EQ(iwtest::ReadFile((Trashed / "Sub/list.txt").string()), "kept too");
  EXPECT_TRUE(iwtest::TakeBackFromTrash(Folder));

  // Asking about a missing path does not throw but answers "permanent"; trashing it does throw,
  // with no silent switch to deleting for good.
  EXPECT_EQ(DeleteDisposalOf(Home.File("missing")), TDeleteDisposal::ddPermanent);
  EXPECT_THROW(DeleteFolder(Home.File("missing"), TDeleteDisposal::ddTrash), EFileError);
}

TEST(ExplorerRules, WithoutATrashAFolderGoesOnlyForGood) {
  // The process id keeps test runs at the same time out of each other's folder.
  const std::string Shm = "/dev/shm/iw-no-trash-" + std::to_string(::getpid());
  std::error_code Error;
  // The result is false when creation fails and also when the folder already exists; the test is
  // skipped in both cases.
  if (!std::filesystem::create_directories(Shm + "/Sub", Error))
    GTEST_SKIP() << "no /dev/shm to try a place without trash";
  iwtest::WriteFile(Shm + "/Sub/Map.iwdx", "map");
  EXPECT_EQ(DeleteDisposalOf(Shm), TDeleteDisposal::ddPermanent);
  EXPECT_THROW(DeleteFolder(Shm, TDeleteDisposal::ddTrash), EFileError);
  EXPECT_TRUE(std::filesystem::exists(Shm + "/Sub/Map.iwdx")) << "a refused trash deletes nothing";
  // Deletes the folder with its contents, now that this is asked for outright, and so also cleans
  // up after the test.
  DeleteFolder(Shm, TDeleteDisposal::ddPermanent);
  EXPECT_FALSE(std::filesystem::exists(Shm));
}

}  // namespace
}  // namespace iw
