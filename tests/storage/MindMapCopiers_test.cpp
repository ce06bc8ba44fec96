// Copying and moving documents between provider folders: unique names, moves as renames that open
// documents follow, failures reported and the run going on, links never followed into what they
// point to, cancelling, and the worker's news arriving on the main loop.
#include "storage/MindMapCopiers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "StorageTestKit.h"
#include "foundation/EditorInterfaces.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "platform/MainLoop.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

// The folders docs and outside lie side by side and stand for the roots of two providers, while
// docs/src and docs/dst belong to the same one. A path from docs/src to outside therefore goes up
// two levels.
class MindMapCopiers : public iwtest::TStorageTest {
 protected:
  void SetUp() override {
    TStorageTest::SetUp();
    for (const char* Sub : {"docs/src", "docs/dst", "outside"}) fs::create_directories(Dir.File(Sub));
  }
  std::string Src(std::string_view Name) const { return Dir.File("docs/src/" + std::string(Name)); }
  std::string Dst(std::string_view Name) const { return Dir.File("docs/dst/" + std::string(Name)); }
  // The path is handed back so that a file can be made right inside a list of sources.
  std::string Put(const std::string& Path, std::string_view Text) {
    iwtest::WriteFile(Path, Text);
    return Path;
  }
};

// Runs the copier as the explorer's Copy / Move does and answers its report.
TCopyReport RunCopier(TMindMapProvider& Source, TMindMapProvider& Target, const std::string& Folder,
                      std::vector<std::string> Files) {
  TProviderCopyData Data;
  // Init gets the source twice and the real target is set afterwards. Whether the run moves or
  // copies follows from the two providers: the same one means a move, different ones a copy.
  Data.Init(&Source, &Source);
  Data.Target = &Target;
  Data.Folder = Folder;
  TMindMapCopier Copier;
  std::optional<TCopyReport> Report;
  Copier.OnDone = [&](const TCopyReport& R) { Report = R; };
  Copier.Start(Data, std::move(Files));
  // The worker's report arrives through the main loop, so nothing comes in unless the pending
  // calls are run here. The wait ends after 5000 rounds of 2 ms, about 10 seconds; the caller then
  // gets an empty report and fails on its count of finished files.
  for (int I = 0; I < 5000 && !Report; ++I) {
    ProcessPendingCalls();
    if (!Report) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return Report.value_or(TCopyReport{});
}

// A map whose topics link, in order, to each of Links ("memo:" before a voice memo's address, "map:"
// before a map's path, "embedded:" before the link of a picture embedded in the topic, else a
// document's path), with Slides slides.
void WriteLinkedMap(const std::string& FileName, const std::vector<std::string>& Links, int Slides = 0) {
  TMindMap Map;
  Map.InitNew("Garden", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  std::vector<TMindMapNode*> Shown{Root};
  for (const std::string& Link : Links) {
    TMindMapNode* Topic = Map.NewNode(Root, {100, 0});
    Shown.push_back(Topic);
    if (Link.starts_with("memo:"))
      Topic->SetVoiceMemo(Link.substr(5));
    else if (Link.starts_with("map:"))
      Topic->SetCloudMapLink(Link.substr(4), "", "");
    else if (Link.starts_with("embedded:")) {
      Topic->SetEmbeddedImage("0a1b2c3d");
      Topic->GetEmbeddedImage()->SetLink(Link.substr(9));
    } else
      Topic->SetCloudLink(Link, "");
  }
  // Slides name their topics by ids that capturing gives them: the map is written after.
  TMapSlides MapSlides(Map);
  for (int I = 0; I < Slides; ++I) MapSlides.AddSlide()->Capture(&Shown);
  std::vector<std::pair<std::string, std::string>> Entries{
      {"document/mindmap.xml", Map.SaveToText(TMindMapFormatKind::mfkNative)}};
  // A document without slides gets no slides entry at all, not an empty one. The filer writes to a
  // file, so the entry takes a detour through a temporary folder.
  if (Slides > 0) {
    iwtest::TTempDir Work;
    TSlidesFiler::SaveToFile(MapSlides, Work.File("slides.xml"));
    Entries.emplace_back("document/slides.xml", iwtest::ReadFile(Work.File("slides.xml")));
  }
  iwtest::WriteFile(FileName, iwtest::MakeStoredZip(Entries));
}

// The slides entry of a document file; "" when it has none.
std::string SlidesEntryOf(const std::string& FileName) {
  // ReadEntry answers false when the archive has no such entry; that is the case that gives the
  // empty string.
  std::string Data;
  if (!TZipArchiveReader::OpenFile(FileName)->ReadEntry(IwdxSlidesEntry, Data)) return {};
  return Data;
}

// The links of the map file's topics in the form WriteLinkedMap takes.
std::vector<std::string> LinksOf(const std::string& FileName) {
  TMindMap Map;
  Map.LoadFromText(ReadDocumentFileXml(FileName), FileName, TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  std::vector<std::string> Links;
  // The central theme is among the nodes but carries no link in these maps, so the result lines up
  // with the list given to WriteLinkedMap.
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* N = Map.GetNode(I);
    if (N->HasVoiceMemo()) Links.push_back("memo:" + N->GetVoiceMemo());
    if (const TDiagramLink* L = N->GetLink())
      Links.push_back((L->GetKind() == TDiagramLinkKind::dlkCloudMapRef ? "map:" : "") + L->GetTarget());
    if (const TEmbeddedImage* E = N->GetEmbeddedImage()) Links.push_back("embedded:" + E->GetLink());
  }
  return Links;
}

TEST_F(MindMapCopiers, CopiesTakeFreeNamesAndFailuresDoNotStopTheRun) {
  Put(Dst("Plan.iwdx"), "old");
  // Four sources in one run: a name already taken in the target, a missing file, a folder, and a
  // document with another ending. The two that fail stand in the middle, so notes.opml shows that
  // the run went on after them.
  const std::vector<std::string> Files = {Put(Src("Plan.iwdx"), "new"), Src("missing.iwdx"), Dir.File("docs/src"),
                                          Put(Src("notes.opml"), "<opml/>")};
  std::vector<TCopyProgress> Seen;
  // CopyDocumentFiles is called directly here and does its work before it returns, so no main loop
  // has to be pumped.
  const TCopyReport R = CopyDocumentFiles(TCopyMode::cmCopy, Dir.File("docs/dst"), Files,
                                          [&](const TCopyProgress& P) { Seen.push_back(P); });
  ASSERT_EQ(R.Done.size(), 2u);
  // The number goes before the ending, so the copy stays a document of the same type, and the
  // older Plan.iwdx is not replaced.
  EXPECT_EQ(R.Done[0].second, Dst("Plan(1).iwdx"));
  EXPECT_EQ(iwtest::ReadFile(Dst("Plan(1).iwdx")), "new");
  EXPECT_EQ(iwtest::ReadFile(Dst("Plan.iwdx")), "old");
  EXPECT_TRUE(fs::exists(Src("Plan.iwdx")));
  EXPECT_EQ(R.Last(), Dst("notes.opml"));
  ASSERT_EQ(R.Failed.size(), 2u);
  EXPECT_EQ(R.Failed[0].Path, Src("missing.iwdx"));
  EXPECT_EQ(R.Failed[1].Path, Dir.File("docs/src"));
  EXPECT_NE(CopyFailuresText(R).find(Src("missing.iwdx")), std::string::npos);
  ASSERT_FALSE(Seen.empty());
  // Failed files count as done in the progress: two copied and two failed make 4 of 4.
  EXPECT_EQ(Seen.back().Done, 4);
  EXPECT_EQ(Seen.back().Total, 4);
}

TEST_F(MindMapCopiers, DocumentsAlreadyInTheFolderAreLeftAloneHoweverItIsSpelled) {
  fs::create_directory_symlink(Dir.File("docs/src"), Dir.File("alias"));
  const std::string Doc = Put(Src("a.iwdx"), "a");
  // The same folder is spelled plainly, with a trailing slash, through a symbolic link and by way
  // of "..". Comparing the texts would take the last three for other folders, and the document
  // would then be moved onto itself under a new free name.
  for (const std::string& Folder :
       {Dir.File("docs/src"), Dir.File("docs/src/"), Dir.File("alias"), Dir.File("docs/dst/../src")}) {
    const TCopyReport R = CopyDocumentFiles(TCopyMode::cmMove, Folder, {Doc});
    EXPECT_TRUE(R.Done.empty()) << Folder;
    EXPECT_EQ(R.Skipped, std::vector<std::string>{Doc}) << Folder;
  }
  EXPECT_EQ(iwtest::ReadFile(Doc), "a");
  EXPECT_EQ(fs::directory_iterator(Dir.File("docs/src"))->path().filename(), "a.iwdx");
}

TEST_F(MindMapCopiers, LinksAreMovedAsLinksAndNothingTheyPointToIsTouched) {
  const std::string Outside = Put(Dir.File("outside/secret.iwdx"), "outside");
  fs::create_symlink(Outside, Src("link.iwdx"));
  // A link to itself can never be resolved, so an attempt to read through it ends in an error.
  fs::create_symlink(Src("loop.iwdx"), Src("loop.iwdx"));
  fs::create_directory_symlink(Dir.File("outside"), Src("folderlink"));
  fs::create_directory_symlink(Dir.File("docs"), Src("up"));  // a loop for anything that walks

  TCopyReport R = CopyDocumentFiles(TCopyMode::cmCopy, Dir.File("docs/dst"), {Src("link.iwdx")});
  ASSERT_EQ(R.Done.size(), 1u);
  // A copy reads through the link: the result is a regular file with the content of the target.
  EXPECT_FALSE(fs::is_symlink(Dst("link.iwdx")));
  EXPECT_EQ(iwtest::ReadFile(Dst("link.iwdx")), "outside");

  // A move takes the link itself. The copy above already holds the name link.iwdx, so the link
  // becomes link(1).iwdx. The other three fail: a link that leads nowhere and two that lead to
  // folders.
  R = CopyDocumentFiles(TCopyMode::cmMove, Dir.File("docs/dst"),
                        {Src("link.iwdx"), Src("loop.iwdx"), Src("folderlink"), Src("up")});
  ASSERT_EQ(R.Done.size(), 1u);
  EXPECT_EQ(R.Done[0].second, Dst("link(1).iwdx"));
  EXPECT_TRUE(fs::is_symlink(Dst("link(1).iwdx")));
  EXPECT_EQ(R.Failed.size(), 3u);
  EXPECT_EQ(iwtest::ReadFile(Outside), "outside");
  EXPECT_TRUE(fs::exists(Dir.File("outside/secret.iwdx")));

  // A link with a relative target, moved a folder deeper, still reaches its map, and the map's own
  // relative links stay as they are.
  auto& Folder = static_cast<TExternalProvider&>(
      *MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Dir.File("docs"))));
  WriteLinkedMap(Dir.File("outside/Linked.iwdx"), {"./notes.txt"});
  const std::string Linked = iwtest::ReadFile(Dir.File("outside/Linked.iwdx"));
  // From docs/src this target goes up two levels to reach outside. One folder deeper, in
  // docs/dst/deep, it has to go up three, so the link must be given a new target and not just a
  // new place.
  fs::create_symlink("../../outside/Linked.iwdx", Src("relative.iwdx"));
  fs::create_directories(Dir.File("docs/dst/deep"));
  R = RunCopier(Folder, Folder, Dir.File("docs/dst/deep"), {Src("relative.iwdx")});
  EXPECT_TRUE(R.Failed.empty()) << CopyFailuresText(R);
  ASSERT_EQ(R.Done.size(), 1u);
  const std::string Moved = Dir.File("docs/dst/deep/relative.iwdx");
  EXPECT_EQ(R.Done[0].second, Moved);
  ASSERT_TRUE(fs::is_symlink(Moved));
  EXPECT_EQ(fs::read_symlink(Moved), "../../../outside/Linked.iwdx");
  EXPECT_TRUE(iwtest::ReadFile(Moved) == Linked) << "the moved link reaches the map";
  // symlink_status asks about the link itself. A plain exists would follow it and could not tell a
  // missing link from one whose target is missing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Src("relative.iwdx"))));
  EXPECT_TRUE(iwtest::ReadFile(Dir.File("outside/Linked.iwdx")) == Linked) << "the map was rewritten";
  EXPECT_EQ(LinksOf(Moved), std::vector<std::string>{"./notes.txt"});
  // This ends the provider that Folder refers to. The tree below is built from a separate provider
  // on the stack.
  FreeMindMapProviders();

  // The folder tree the dialog shows ends and never lists a linked folder.
  TExternalProvider Provider(TProviderKind::pkLocal, Dir.File("docs"));
  // The source folder still holds folderlink and up, and up leads back to docs. A walk that
  // followed links would not come to an end by itself.
  TStorageFolder Root("");
  Provider.BuildFolderTree(Root);
  ASSERT_EQ(Root.GetCount(), 1);
  std::vector<std::string> Titles;
  for (int I = 0; I < Root.GetItem(0)->GetCount(); ++I) Titles.push_back(Root.GetItem(0)->GetItem(I)->Title);
  // The titles are sorted because the test does not depend on the order in which the folders were
  // listed.
  std::sort(Titles.begin(), Titles.end());
  EXPECT_EQ(Titles, (std::vector<std::string>{"dst", "src"}));
  EXPECT_EQ(Root.GetItem(0)->GetItem(0)->GetCount(), 0);
}

TEST_F(MindMapCopiers, AStopRequestEndsTheRunBeforeTheNextFile) {
  std::stop_source Stop;
  const std::vector<std::string> Files = {Put(Src("a.iwdx"), "a"), Put(Src("b.iwdx"), "b")};
  const TCopyReport R = CopyDocumentFiles(
      TCopyMode::cmCopy, Dir.File("docs/dst"), Files,
      [&](const TCopyProgress& P) {
        // The callback runs inside the copy loop, so the request is made after the first file is
        // finished and is seen before the second one begins.
        if (P.Done == 1) Stop.request_stop();
      },
      Stop.get_token());
  EXPECT_TRUE(R.Cancelled);
  // What was finished before the stop stays in the report; the stop does not undo it.
  EXPECT_EQ(R.Done.size(), 1u);
  EXPECT_FALSE(fs::exists(Dst("b.iwdx")));
}

// A move to another file system copies the document, as a copy does: killed in the middle, it
// leaves the document where it was and nothing under its name in the target folder; the next run
// into that folder deletes the half copies and says so.
TEST_F(MindMapCopiers, AnInterruptedCopyToAnotherFileSystemLeavesNoDocumentUnderItsName) {
  // The small disk, 4 MiB in size, is mounted over the target folder. Source and target then lie
  // on different file systems, where a rename is impossible and a move has to copy.
  iwtest::TSmallDisk Disk(Dir.File("docs/dst"), 4 << 20);
  if (!Disk.Mounted()) GTEST_SKIP() << "no second file system can be mounted here";
  const std::string Source = Src("Plan.iwdx");
  auto DstListing = [&] {
    std::vector<std::pair<std::string, uintmax_t>> Files;
    for (const auto& E : fs::directory_iterator(Dir.File("docs/dst")))
      Files.emplace_back(E.path().filename().string(), E.file_size());
    return Files;
  };
  for (const TCopyMode Mode : {TCopyMode::cmMove, TCopyMode::cmCopy}) {
    SCOPED_TRACE(static_cast<int>(Mode));
    // The source is a pipe the test feeds: the copy waits in the middle of the document.
    ASSERT_EQ(::mkfifo(Source.c_str(), 0644), 0);
    // The copy runs in a child process because it is to be killed outright, with no chance to
    // clean up. The child leaves by _exit, so it never runs the rest of the test or the fixture's
    // cleanup.
    const pid_t Pid = ::fork();
    if (Pid == 0) {
      try {
        if (Mode == TCopyMode::cmMove)
          MoveFileWithoutReplacing(Source, Dst("Plan.iwdx"));
        else
          CopyToUniqueFile(Source, Dst("Plan.iwdx"));
      } catch (...) {
      }
      ::_exit(0);
    }
    // Opening the pipe for writing waits until the child has opened it for reading, so from here
    // on the copy is known to have begun.
    const int Writer = ::open(Source.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(Writer, 0);
    const std::string Part = "PK\3\4 the first part";
    // The write end stays open after this, so the child gets the first bytes but no end of file,
    // and waits for more.
    ASSERT_EQ(::write(Writer, Part.data(), Part.size()), static_cast<ssize_t>(Part.size()));
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto HasWritten = [&] {
      for (const auto& [Name, Size] : DstListing())
        if (Size == Part.size()) return true;
      return false;
    };
    while (!HasWritten() && std::chrono::steady_clock::now() < End) ::usleep(2000);
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    ::close(Writer);
    // The pipe is removed so that the next mode can make one under the same name, and the final
    // run a regular file.
    fs::remove(Source);
    // Whatever the killed copy left behind has a name that starts with a dot, so it cannot be
    // mistaken for the finished document.
    for (const auto& [Name, Size] : DstListing()) EXPECT_EQ(Name.front(), '.') << Name << " holds " << Size;
  }
  // Old enough to be no copy running now.
  for (const auto& E : fs::directory_iterator(Dir.File("docs/dst")))
    ASSERT_TRUE(SetFileDate(E.path().string(), *FileDateOf(E.path().string()) - 1.0 / 24));

  Put(Source, "the whole document");
  const TCopyReport R = CopyDocumentFiles(TCopyMode::cmMove, Dir.File("docs/dst"), {Source});
  // Cleaned names the document the half copies were meant to become, not their own file names, and
  // lists it once although two runs were killed.
  EXPECT_EQ(R.Cleaned, std::vector<std::string>{Dst("Plan.iwdx")});
  EXPECT_NE(CopyCleanupText(R).find(Dst("Plan.iwdx")), std::string::npos);
  ASSERT_EQ(R.Done.size(), 1u);
  EXPECT_EQ(R.Done[0].second, Dst("Plan.iwdx"));
  // The listing holds just the finished document. Its 18 bytes are the length of "the whole
  // document", so no half copy is left and none of its bytes got into the result.
  EXPECT_EQ(DstListing(), (std::vector<std::pair<std::string, uintmax_t>>{{"Plan.iwdx", 18}}));
  EXPECT_EQ(iwtest::ReadFile(Dst("Plan.iwdx")), "the whole document");
  EXPECT_FALSE(fs::exists(Source));
}

// Records the path of each moved storage at the moment of the notice, which shows that the storage
// already has its new path when observers hear of it. The callback keeps the address of this
// object, so it must not be copied or moved.
struct TMoveObserver {
  TMindMapEditorObserver Observer;
  std::vector<std::string> Moved;
  TMoveObserver() {
    Observer.OnStorageMoved = [this](TMindMapStorage* S) { Moved.push_back(S->GetPath()); };
  }
};

TEST_F(MindMapCopiers, AMoveRunsOnTheWorkerAndOpenDocumentsFollowTheirFiles) {
  // The copier leaves alone providers the list no longer holds.
  auto& Provider = static_cast<TExternalProvider&>(
      *MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Dir.File("docs"))));
  // This provider is not added to the list. It serves only as a different target in the check of
  // CopyModeOf near the end.
  TExternalProvider Other(TProviderKind::pkDropbox, Dir.File("outside"));
  const std::string Doc = Put(Src("open.iwdx"), "x");
  std::unique_ptr<TMindMapStorage> Storage = Provider.OpenStorage(Doc);
  TMoveObserver Heard;

  TProviderCopyData Data;
  Data.Init(&Provider, &Provider);
  TMindMapCopier Copier;
  EXPECT_THROW(Copier.Start(Data, {Doc}), EAbort);  // no target chosen
  Data.Target = &Provider;
  Data.Folder = Dir.File("docs/dst");
  EXPECT_EQ(CopyModeOf(Data), TCopyMode::cmMove);
  std::optional<TCopyReport> Report;
  int Progress = 0;
  Copier.OnProgress = [&](const TCopyProgress&) { ++Progress; };
  Copier.OnDone = [&](const TCopyReport& R) { Report = R; };
  Copier.Start(Data, {Doc});
  // No pending calls have been run since Start, so the report cannot have arrived yet, however
  // quickly the worker finished.
  EXPECT_TRUE(Copier.IsRunning());
  // A second Start during a run is refused with an exception; it is neither queued nor does it
  // replace the first.
  EXPECT_THROW(Copier.Start(Data, {Doc}), EInvalidOperation);
  for (int I = 0; I < 2000 && !Report; ++I) {
    ProcessPendingCalls();
    if (!Report) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(Report);
  EXPECT_FALSE(Copier.IsRunning());
  EXPECT_GT(Progress, 0);
  EXPECT_EQ(Report->Last(), Dst("open.iwdx"));
  EXPECT_FALSE(fs::exists(Doc));
  // The storage was opened before the move and nobody touched it since: the copier gave it the new
  // path.
  EXPECT_EQ(Storage->GetPath(), Dst("open.iwdx"));
  EXPECT_EQ(Heard.Moved, std::vector<std::string>{Dst("open.iwdx")});

  // Open documents below a moved folder follow by path prefix, exactly (no look-alike prefix).
  std::unique_ptr<TMindMapStorage> Inner = Provider.OpenStorage(Dir.File("docs/dst/sub/x.iwdx"));
  // "docs/dst2" begins with the same letters as "docs/dst" but is another folder. A plain
  // comparison of beginnings would wrongly move this one too.
  std::unique_ptr<TMindMapStorage> Near = Provider.OpenStorage(Dir.File("docs/dst2/x.iwdx"));
  // The test never makes docs/moved or the two files under sub and dst2. It is about the paths the
  // open storages hold, not about the disk.
  MoveOpenStorages(Provider, Dir.File("docs/dst"), Dir.File("docs/moved"));
  EXPECT_EQ(Inner->GetPath(), Dir.File("docs/moved/sub/x.iwdx"));
  EXPECT_EQ(Storage->GetPath(), Dir.File("docs/moved/open.iwdx"));
  EXPECT_EQ(Near->GetPath(), Dir.File("docs/dst2/x.iwdx"));

  TMindMapProviders List;
  List.Add(std::make_unique<TDocumentsProvider>());
  auto* Folder = List.Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Dir.File("docs")));
  // Of the two providers in the list, just the one with a folder is offered as a target; the
  // documents provider is left out.
  EXPECT_EQ(CopyTargetProviders(List), std::vector<TMindMapProvider*>{Folder});
  Data.Target = &Other;
  EXPECT_EQ(CopyModeOf(Data), TCopyMode::cmCopy);
  // The storages were opened by the provider, so they are closed before the providers are freed.
  Storage.reset();
  Inner.reset();
  Near.reset();
  FreeMindMapProviders();
}

TEST_F(MindMapCopiers, MovedAndCopiedMapsKeepTheirRelativeLinksReachingTheirFiles) {
  auto& Folder = static_cast<TExternalProvider&>(
      *MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Dir.File("docs"))));
  auto& Other = static_cast<TExternalProvider&>(
      *MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkDropbox, Dir.File("outside"))));
  fs::create_directories(Src("garden"));
  Put(Src("planting-notes.txt"), "notes");
  Put(Src("garden/beds.txt"), "beds");
  // Seeds goes along with Plan; beds.txt stays where it was; "." is the map itself.
  // The full-size picture of an embedded image is found by its link; one in the map's own picture
  // store goes wherever the document goes.
  WriteLinkedMap(Src("garden/Plan.iwdx"),
                 {"../planting-notes.txt", "map:./Seeds.iwdx", "memo:cloud://../memo.m4a", "./beds.txt", "map:.",
                  "/abs/file.txt", "embedded:cloud://./rose.png", "embedded:map_images://0a1b2c3d"});
  WriteLinkedMap(Src("garden/Seeds.iwdx"), {"map:./Plan.iwdx"});

  // Up one folder.
  TCopyReport Moved =
      RunCopier(Folder, Folder, Dir.File("docs/src"), {Src("garden/Plan.iwdx"), Src("garden/Seeds.iwdx")});
  EXPECT_TRUE(Moved.Failed.empty()) << CopyFailuresText(Moved);
  ASSERT_EQ(Moved.Done.size(), 2u);
  // From one folder higher, "../planting-notes.txt" becomes "./planting-notes.txt", and beds.txt,
  // which stayed behind, is now reached through ./garden. Seeds moved in the same run, so the link
  // to it is unchanged, as are the absolute path, the "." and the link into the picture store. The
  // memo and rose.png were never made, so links are adjusted without their files being there.
  EXPECT_EQ(LinksOf(Src("Plan.iwdx")),
            (std::vector<std::string>{"./planting-notes.txt", "map:./Seeds.iwdx", "memo:cloud://./memo.m4a",
                                      "./garden/beds.txt", "map:.", "/abs/file.txt",
                                      "embedded:cloud://./garden/rose.png", "embedded:map_images://0a1b2c3d"}));
  // Seeds links back to Plan, which was moved before it. The link still holds because both are in
  // the same run and land in the same folder.
  EXPECT_EQ(LinksOf(Src("Seeds.iwdx")), std::vector<std::string>{"map:./Plan.iwdx"});

  // A copy into another provider's folder reaches the same files from there.
  TCopyReport Copied = RunCopier(Folder, Other, Dir.File("outside"), {Src("Plan.iwdx")});
  EXPECT_TRUE(Copied.Failed.empty()) << CopyFailuresText(Copied);
  EXPECT_EQ(LinksOf(Dir.File("outside/Plan.iwdx")),
            (std::vector<std::string>{"../docs/src/planting-notes.txt", "map:../docs/src/Seeds.iwdx",
                                      "memo:cloud://../docs/src/memo.m4a", "../docs/src/garden/beds.txt", "map:.",
                                      "/abs/file.txt", "embedded:cloud://../docs/src/garden/rose.png",
                                      "embedded:map_images://0a1b2c3d"}));
  EXPECT_EQ(LinksOf(Src("Plan.iwdx"))[0], "./planting-notes.txt") << "the source of a copy stays as it was";
  FreeMindMapProviders();
}

TEST_F(MindMapCopiers, MapsWhoseRelativeLinksAreRewrittenKeepTheirSlides) {
  auto& Folder = static_cast<TExternalProvider&>(
      *MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Dir.File("docs"))));
  auto& Other = static_cast<TExternalProvider&>(
      *MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkDropbox, Dir.File("outside"))));
  fs::create_directories(Src("garden"));
  Put(Src("garden/notes.txt"), "notes");
  WriteLinkedMap(Src("garden/Plan.iwdx"), {"./notes.txt"}, 2);
  // The bytes are kept before anything is moved and serve as the reference for both cases.
  const std::string Slides = SlidesEntryOf(Src("garden/Plan.iwdx"));
  // An entry that is missing reads as "", and two empty strings would compare equal below. This
  // makes sure that there are slides to lose.
  ASSERT_NE(Slides.find("slide"), std::string::npos);

  struct TCase {
    const char* Name;
    TMindMapProvider& Target;
    std::string Folder, Source, Result, Link;
  };
  // The order matters: the second case copies the file that the first one has moved up.
  const TCase Cases[] = {
      {"moved up a folder", Folder, Dir.File("docs/src"), Src("garden/Plan.iwdx"), Src("Plan.iwdx"),
       "./garden/notes.txt"},
      {"copied to another provider", Other, Dir.File("outside"), Src("Plan.iwdx"), Dir.File("outside/Plan.iwdx"),
       "../docs/src/garden/notes.txt"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TCopyReport R = RunCopier(Folder, Case.Target, Case.Folder, {Case.Source});
    EXPECT_TRUE(R.Failed.empty()) << CopyFailuresText(R);
    ASSERT_EQ(R.Done.size(), 1u);
    EXPECT_EQ(LinksOf(Case.Result), std::vector<std::string>{Case.Link});
    // Rewriting the links replaces the map's XML, while the slides entry has to come through byte
    // for byte.
    EXPECT_EQ(SlidesEntryOf(Case.Result), Slides);
    TMindMap Map;
    Map.LoadFromText(ReadDocumentFileXml(Case.Result), Case.Result, TFailureMode::fmRaise,
                     TMindMapFormatKind::mfkNative);
    // Equal bytes are not enough, since slides name topics by id. Loading them against the
    // rewritten map shows that they can still be read together with it.
    TMapSlides Read(Map);
    iwtest::TTempDir Work;
    iwtest::WriteFile(Work.File("slides.xml"), SlidesEntryOf(Case.Result));
    ASSERT_TRUE(TSlidesFiler::LoadFromFile(Read, Work.File("slides.xml")));
    EXPECT_EQ(Read.GetCount(), 2);
  }
  FreeMindMapProviders();
}

}  // namespace
}  // namespace iw
