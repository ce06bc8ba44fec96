// The file-based providers: duplicates and new documents, deleting and moving documents with open
// storages, noticing outside changes and vanished files through the folder watch, the folder tree,
// display paths and list information.
#include "storage/ExternalProviders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "StorageTestKit.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/FileUtil.h"
#include "foundation/Timers.h"
#include "platform/Files.h"
#include "storage/ExternalStorages.h"
#include "storage/FileWatches.h"

namespace iw {
namespace {

// Storages handed out by Open live in the test bodies and so are destroyed before TearDown drops
// the provider. They share one recording delegate, so the events of two storages of the same
// document add up in a single list, and tests clear that list before the step they want to count.
class FolderProvider : public iwtest::TStorageTest {
 protected:
  // The delegate is attached before the storage opens, so that events sent during the opening
  // would be recorded too. The caller owns the result.
  std::unique_ptr<TMindMapStorage> Open(const std::string& Path) {
    std::unique_ptr<TMindMapStorage> S = Provider->OpenStorage(Path);
    S->Delegate = Delegate;
    S->Open();
    return S;
  }

  void SetUp() override {
    TStorageTest::SetUp();
    Provider = std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Docs);
  }
  void TearDown() override {
    Provider.reset();
    TStorageTest::TearDown();
  }

  std::unique_ptr<TExternalProvider> Provider;
  std::shared_ptr<iwtest::TRecordingDelegate> Delegate = std::make_shared<iwtest::TRecordingDelegate>();
};

TEST_F(FolderProvider, DuplicatesTakeTheNextFreeCopyNameWithTheNativeExtension) {
  iwtest::WriteFile(Doc("Plan.iwdx"), "plan");
  iwtest::WriteFile(Doc("Plan Copy.iwdx"), "taken");
  iwtest::WriteFile(Doc("Outline.opml"), "<opml/>");
  // "Plan Copy.iwdx" is taken, so the number follows directly, without a blank: "Plan
  // Copy(1).iwdx". The check at the end of the test shows that the taken file was not written
  // over.
  EXPECT_EQ(Provider->DuplicateDocument(Doc("Plan.iwdx")), Doc("Plan Copy(1).iwdx"));
  EXPECT_EQ(iwtest::ReadFile(Doc("Plan Copy(1).iwdx")), "plan");
  // The duplicate is named with the native extension even though its source is an OPML file.
  EXPECT_EQ(Provider->DuplicateDocument(Doc("Outline.opml")), Doc("Outline Copy.iwdx"));
  // A source that does not exist gives an empty path, not an exception.
  EXPECT_EQ(Provider->DuplicateDocument(Doc("Missing.iwdx")), "");
  EXPECT_EQ(iwtest::ReadFile(Doc("Plan Copy.iwdx")), "taken");
}

TEST_F(FolderProvider, NewDocumentsGetCleanUniqueNamesAndAnEmptyMap) {
  struct TCase {
    const char* Name;
    const char* Expected;
  };
  // The order of the cases matters: the fourth repeats the first and gets "(1)" because the file
  // of the first is still there. A slash is dropped, a CR LF pair becomes one blank, a name of
  // blanks falls back to the default name, and "a:b*c?" loses its three special characters.
  for (const TCase& C :
       {TCase{"Plan/2024", "Plan2024.iwdx"}, TCase{"Two\r\nLines", "Two Lines.iwdx"}, TCase{"  ", "New Mind Map.iwdx"},
        TCase{"Plan/2024", "Plan2024(1).iwdx"}, TCase{"a:b*c?", "abc.iwdx"}}) {
    SCOPED_TRACE(C.Name);
    const std::string Path = Provider->CreateNewDocument(Docs, "", TNewDocumentNaming::ndnUseName, C.Name);
    EXPECT_EQ(Path, Doc(C.Expected));
    TMindMap Map;
    // fmRaise turns unreadable text into an exception, so this line fails the test unless the new
    // file holds a real map.
    Map.LoadFromText(LoadTextFile(Path), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    EXPECT_FALSE(TExternalMindMapStorage::IsZipFile(Path)) << "plain map XML until the first save";
  }
  // A long name is cut; a template is copied; a folder that is no folder means the root.
  const std::string Long = Provider->CreateNewDocument(Docs, "", TNewDocumentNaming::ndnUseName, std::string(100, 'x'));
  // 100 characters are cut to 79 before the extension is added, which makes a file name of 84
  // characters.
  EXPECT_EQ(Long, Doc(std::string(79, 'x') + ".iwdx"));
  iwtest::WriteFile(Dir.File("template.iwdx"), "template");
  // The folder "nowhere" does not exist, so the document lands in the root. The template's bytes
  // are taken over as they are, even though "template" is no map.
  EXPECT_EQ(Provider->CreateNewDocument(Dir.File("nowhere"), Dir.File("template.iwdx"), TNewDocumentNaming::ndnUseName,
                                        "From"),
            Doc("From.iwdx"));
  EXPECT_EQ(iwtest::ReadFile(Doc("From.iwdx")), "template");
}

TEST_F(FolderProvider, NewDocumentAsksForTheNameBesideTheStoragesFile) {
  std::filesystem::create_directories(Doc("Sub"));
  iwtest::WriteFile(Doc("Sub/A.iwdx"), TIwdxMindMapWriter::CreateEmptyDocumentText(""));
  auto S = Open(Doc("Sub/A.iwdx"));
  std::string Asked;
  // The query receives the suggested name by reference and may replace it. Returning true accepts
  // the name, returning false cancels. It stays set for the whole program and refers to a local
  // variable here, so the test has to take it out again.
  SetFileNameQuery([&](std::string& Name) {
    Asked = Name;
    Name = "Chosen";
    return true;
  });
  // The storage decides the folder: its file lies in Sub, so the new document goes there and not
  // to the root.
  EXPECT_EQ(Provider->NewDocument(S.get(), "", "Suggested"), Doc("Sub/Chosen.iwdx"));
  EXPECT_EQ(Asked, "Suggested");
  SetFileNameQuery([](std::string&) { return false; });
  // A cancelled query gives an empty path.
  EXPECT_EQ(Provider->NewDocument(nullptr, "", "Cancelled"), "");
  SetFileNameQuery(nullptr);
  // With no query set, the suggested name is used without asking, and without a storage the
  // document goes to the root.
  EXPECT_EQ(Provider->NewDocument(nullptr, "", "Root"), Doc("Root.iwdx"));
}

TEST_F(FolderProvider, PathsBelowTheRootShowRelativeToIt) {
  // The trailing slash of the root is stripped at construction, so both spellings of a root behave
  // alike.
  TExternalProvider Cloud(TProviderKind::pkDropbox, "/D/Cloud/");
  EXPECT_EQ(Cloud.GetRoot(), "/D/Cloud");
  EXPECT_TRUE(Cloud.ContainsPath("/D/Cloud/Sub/A.iwdx"));
  // Containment respects whole folder names: "/D/Cloud2" merely starts with the same letters as
  // the root. The root is not contained in itself either.
  EXPECT_FALSE(Cloud.ContainsPath("/D/Cloud2/A.iwdx"));
  EXPECT_FALSE(Cloud.ContainsPath("/D/Cloud"));
  EXPECT_EQ(Cloud.MakeRelativePath("/D/Cloud/Sub/A.iwdx"), "/Sub/A.iwdx");
  // A path outside the root comes back whole, so it can still be told from one below the root.
  EXPECT_EQ(Cloud.MakeRelativePath("/D/Cloud2/A.iwdx"), "/D/Cloud2/A.iwdx");
  // The root's own folder is the top folder; expanding it must not give the root twice.
  for (const char* Root : {"/D/Cloud/", "/D/Cloud"}) {
    EXPECT_EQ(Cloud.MakeRelativePath(Root), "/") << Root;
    EXPECT_EQ(Cloud.ExpandPath(Cloud.MakeRelativePath(Root)), "/D/Cloud/") << Root;
  }
  EXPECT_EQ(Cloud.ExpandPath("Sub/A.iwdx"), "/D/Cloud/Sub/A.iwdx");
  EXPECT_EQ(Cloud.ExpandPath("/Sub/A.iwdx"), "/D/Cloud/Sub/A.iwdx");
  // An empty path stays empty. Expanding it to the root would turn "no document" into a folder.
  EXPECT_EQ(Cloud.ExpandPath(""), "");
  EXPECT_FALSE(Cloud.IsWatching()) << "a root that does not exist is not watched";
  EXPECT_TRUE(Provider->IsWatching());
}

TEST_F(FolderProvider, DeletingClosesEveryStorageOfTheDocumentBeforeTheFileGoes) {
  iwtest::TTrashHome Trash;
  for (const TDeleteDisposal Disposal : {TDeleteDisposal::ddTrash, TDeleteDisposal::ddPermanent}) {
    SCOPED_TRACE(Disposal == TDeleteDisposal::ddTrash ? "to the trash" : "for good");
    // Written anew in each round, because the round before has deleted the document.
    WriteDocument(Doc("Gone.iwdx"), {});
    // GLib keeps the trash of the data folder it saw first in the process, which may be unusable.
    if (Disposal == TDeleteDisposal::ddTrash && !CanMoveToTrash(Doc("Gone.iwdx"))) continue;
    auto A = Open(Doc("Gone.iwdx"));
    auto B = Open(Doc("Gone.iwdx"));
    Delegate->Events.clear();
    std::vector<bool> FileThere;
    // Runs while a storage reports its closing and notes whether the file is still on disk at that
    // moment. Two entries of true prove that both storages were closed before the file was
    // removed.
    Delegate->OnClosed = [&](TMindMapStorage& S) { FileThere.push_back(FileExistsQuiet(S.GetPath())); };
    Provider->DeleteDocument(Doc("Gone.iwdx"), Disposal);
    EXPECT_EQ(Delegate->Count("closed Gone"), 2);
    EXPECT_EQ(FileThere, (std::vector<bool>{true, true}));
    EXPECT_FALSE(FileExistsQuiet(Doc("Gone.iwdx")));
    // The document must turn up in the trash after ddTrash and must not after ddPermanent.
    EXPECT_EQ(iwtest::TakeBackFromTrash(Doc("Gone.iwdx")), Disposal == TDeleteDisposal::ddTrash);
    // A second delete finds no file and has to return quietly; an exception would fail the test.
    Provider->DeleteDocument(Doc("Gone.iwdx"), Disposal);  // nothing left to delete
  }
}

TEST_F(FolderProvider, AFailedDeleteIsReportedAndLeavesTheStoragesOpen) {
  WriteDocument(Doc("Kept.iwdx"), {});
  // The check may run as another user, who must be able to pass through the temporary folders to
  // reach the document.
  std::filesystem::permissions(Data.Path(), std::filesystem::perms::all);
  std::filesystem::permissions(Dir.Path(), std::filesystem::perms::all);
  ::chmod(Docs.c_str(), 0555);
  // Removing a file needs write permission on its folder, which mode 0555 takes away. Root ignores
  // such modes, hence the unprivileged run. Its result is a number: 0 for a reported failure
  // without events, 1 for a delete that claimed success, 2 for a failure after the delegate had
  // already been told something.
  const int Code = iwtest::RunUnprivileged([&] {
    TDocumentsProvider Files;
    auto Delegate = std::make_shared<iwtest::TRecordingDelegate>();
    auto S = Files.OpenStorage(Doc("Kept.iwdx"));
    S->Delegate = Delegate;
    try {
      Files.DeleteDocument(Doc("Kept.iwdx"), TDeleteDisposal::ddTrash);
      return 1;
    } catch (const EFileError&) {
      return Delegate->Events.empty() ? 0 : 2;
    }
  });
  ::chmod(Docs.c_str(), 0755);
  EXPECT_EQ(Code, 0);
  EXPECT_TRUE(FileExistsQuiet(Doc("Kept.iwdx")));
}

TEST_F(FolderProvider, MovingAFileMovesItsStoragesOnlyWhenTheMoveSucceeds) {
  WriteDocument(Doc("Old.iwdx"), {});
  iwtest::WriteFile(Doc("Taken.iwdx"), "taken");
  auto S = Open(Doc("Old.iwdx"));
  std::vector<TMindMapStorage*> Moved;
  TMindMapEditorObserver Observer;
  // The observer is not registered by a call here; its existence is enough for it to be told.
  Observer.OnStorageMoved = [&](TMindMapStorage* M) { Moved.push_back(M); };

  // The target exists, so the move throws. Storage path, target file and observers must be
  // untouched afterwards, which requires the file to be moved before the storages are told.
  EXPECT_THROW(Provider->MoveDocument(Doc("Old.iwdx"), Doc("Taken.iwdx")), EFileError);
  EXPECT_EQ(S->GetPath(), Doc("Old.iwdx"));
  EXPECT_EQ(iwtest::ReadFile(Doc("Taken.iwdx")), "taken");
  EXPECT_TRUE(Moved.empty());

  std::filesystem::create_directories(Doc("Sub"));
  Provider->MoveDocument(Doc("Old.iwdx"), Doc("Sub/New.iwdx"));
  EXPECT_EQ(S->GetPath(), Doc("Sub/New.iwdx"));
  EXPECT_TRUE(FileExistsQuiet(Doc("Sub/New.iwdx")));
  EXPECT_FALSE(FileExistsQuiet(Doc("Old.iwdx")));
  EXPECT_EQ(Moved, std::vector<TMindMapStorage*>{S.get()});
}

// One file open through two providers (a folder's, and the recent documents' in the other tab):
// a rename through either takes every open storage along, so that no later save writes the old
// name again, and a delete through either closes them all.
TEST_F(FolderProvider, RenamingOrDeletingThroughOneProviderReachesStoragesOpenThroughAnother) {
  // This provider is in the program's list, while the fixture's own one is not. Add takes over the
  // ownership, so just a reference is kept here.
  auto& Folder = static_cast<TExternalProvider&>(
      *MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Docs)));
  WriteDocument(Doc("Plan.iwdx"), {});
  auto S = Open(Doc("Plan.iwdx"));
  std::unique_ptr<TMindMapStorage> Other = Folder.OpenStorage(Doc("Plan.iwdx"));
  Other->Delegate = Delegate;
  Other->Open();
  std::vector<TMindMapStorage*> Moved;
  TMindMapEditorObserver Observer;
  Observer.OnStorageMoved = [&](TMindMapStorage* M) { Moved.push_back(M); };

  Provider->MoveDocument(Doc("Plan.iwdx"), Doc("Budget.iwdx"));
  EXPECT_EQ(S->GetPath(), Doc("Budget.iwdx"));
  EXPECT_EQ(Other->GetPath(), Doc("Budget.iwdx")) << "the storage opened through the other provider";
  // One notice for each of the two storages, although they show the same file.
  EXPECT_EQ(Moved.size(), 2u);

  Delegate->Events.clear();
  Provider->DeleteDocument(Doc("Budget.iwdx"), TDeleteDisposal::ddPermanent);
  EXPECT_EQ(Delegate->Count("closed Budget"), 2);
  // The storage has to go before the list frees the provider that opened it.
  Other.reset();
  FreeMindMapProviders();
}

TEST_F(FolderProvider, RenamingAFolderTakesTheOpenDocumentsBelowItAlong) {
  std::filesystem::create_directories(Doc("Work/Deep"));
  // "Workshop" begins with "Work". A comparison of bare prefixes would drag its document along
  // when Work is renamed.
  std::filesystem::create_directories(Doc("Workshop"));
  std::filesystem::create_directories(Doc("Taken"));
  WriteDocument(Doc("Work/Deep/Plan.iwdx"), {});
  WriteDocument(Doc("Workshop/Other.iwdx"), {});
  auto Inside = Open(Doc("Work/Deep/Plan.iwdx"));
  auto Beside = Open(Doc("Workshop/Other.iwdx"));
  std::vector<TMindMapStorage*> Moved;
  TMindMapEditorObserver Observer;
  Observer.OnStorageMoved = [&](TMindMapStorage* M) { Moved.push_back(M); };

  // A taken name changes nothing.
  EXPECT_THROW(Provider->MoveFolder(Doc("Work"), Doc("Taken")), EFileError);
  EXPECT_EQ(Inside->GetPath(), Doc("Work/Deep/Plan.iwdx"));
  EXPECT_TRUE(Moved.empty());

  Provider->MoveFolder(Doc("Work"), Doc("Archive"));
  // The part of the path below the renamed folder stays: "Work/Deep/Plan.iwdx" becomes
  // "Archive/Deep/Plan.iwdx".
  EXPECT_EQ(Inside->GetPath(), Doc("Archive/Deep/Plan.iwdx"));
  EXPECT_EQ(Beside->GetPath(), Doc("Workshop/Other.iwdx"));
  EXPECT_EQ(Moved, std::vector<TMindMapStorage*>{Inside.get()});
  EXPECT_TRUE(FileExistsQuiet(Doc("Archive/Deep/Plan.iwdx")));
}

TEST_F(FolderProvider, AVanishedFileKeepsItsStorageOpenUntilItComesBack) {
  WriteDocument(Doc("Away.iwdx"), {});
  auto S = Open(Doc("Away.iwdx"));
  std::filesystem::rename(Doc("Away.iwdx"), Dir.File("away.iwdx"));
  // The check is called directly, so this test does not depend on the folder watch or its delay.
  Provider->CheckStorages();
  EXPECT_EQ(Delegate->Events, std::vector<std::string>{"missing Away"});
  EXPECT_EQ(S->GetState(), TStorageState::ssFileMissing);
  EXPECT_TRUE(S->IsOpened());
  Provider->CheckStorages();
  EXPECT_EQ(Delegate->Events.size(), 1u) << "told once";
  // The file comes back (a sync client replaced it): ready again, and changed.
  std::filesystem::rename(Dir.File("away.iwdx"), Doc("Away.iwdx"));
  // File dates count in days, so this moves the date by a whole day and makes the change plain.
  SetFileDate(Doc("Away.iwdx"), dynamic_cast<TExternalMindMapStorage&>(*S).GetFileDate() + 1);
  Provider->CheckStorages();
  EXPECT_EQ(Delegate->Events, (std::vector<std::string>{"missing Away", "ready Away", "changed Away"}));
  // Gone again: what the owner still shows can be saved elsewhere.
  std::filesystem::remove(Doc("Away.iwdx"));
  Provider->CheckStorages();
  Delegate->Events.clear();
  TMindMap Map(&S->GetImageStore());
  // The file is gone at this point, yet its XML can still be read, because the storage keeps the
  // content apart from the document's file.
  Map.LoadFromText(S->ReadMindMapXml(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  S->SetPath(Doc("Elsewhere.iwdx"));
  ASSERT_TRUE(S->Save(Map, nullptr));
  // The successful save under the new name ends the missing state, and the event already carries
  // the new title.
  EXPECT_EQ(Delegate->Events, std::vector<std::string>{"ready Elsewhere"});
  EXPECT_TRUE(FileExistsQuiet(Doc("Elsewhere.iwdx")));
}

TEST_F(FolderProvider, ChangesBelowTheRootAreCheckedOnceAfterTheyCalmDown) {
  std::filesystem::create_directories(Doc("Sub"));
  WriteDocument(Doc("Sub/Watched.iwdx"), {});
  auto S = Open(Doc("Sub/Watched.iwdx"));
  const double Opened = dynamic_cast<TExternalMindMapStorage&>(*S).GetFileDate();
  // Ten changes in a row by another program.
  for (int I = 0; I < 10; ++I) iwtest::WriteFile(Doc("Sub/other" + std::to_string(I) + ".txt"), "x");
  // One second, written as a fraction of a day.
  SetFileDate(Doc("Sub/Watched.iwdx"), Opened + 1.0 / 86400);
  // Gives the outside changes real time to arrive. The check itself hangs on a timer that this
  // waiting does not advance; Elapse does that.
  iwtest::PumpFor(300);
  EXPECT_TRUE(Delegate->Events.empty()) << "checked only after the delay";
  Elapse(90);
  EXPECT_TRUE(Delegate->Events.empty());
  // 90 and 20 make 110 milliseconds, so the delay must end somewhere after 90 and by 110.
  Elapse(20);
  EXPECT_EQ(Delegate->Events, std::vector<std::string>{"changed Watched"});
  Elapse(1000);
  // A change is reported again by each check until the document is reopened, so a single event
  // also proves that the ten changes led to a single check.
  EXPECT_EQ(Delegate->Events.size(), 1u);
  // A document replaced the way editors save (a new file renamed over it) is noticed too.
  Delegate->Events.clear();
  WriteDocument(Dir.File("new.iwdx"), {.Topics = 5});
  std::filesystem::rename(Dir.File("new.iwdx"), Doc("Sub/Watched.iwdx"));
  ASSERT_TRUE(iwtest::PumpUntil([&] {
    Elapse(150);
    return !Delegate->Events.empty();
  }));
  EXPECT_EQ(Delegate->Events, std::vector<std::string>{"changed Watched"});
  // Also when the new file was given the date of the one it replaces.
  S->Reopen();
  Delegate->Events.clear();
  WriteDocument(Dir.File("same-date.iwdx"), {.Topics = 6});
  // With the old date on the new file, the date alone cannot give the replacement away.
  ASSERT_TRUE(SetFileDate(Dir.File("same-date.iwdx"), dynamic_cast<TExternalMindMapStorage&>(*S).GetFileDate()));
  std::filesystem::rename(Dir.File("same-date.iwdx"), Doc("Sub/Watched.iwdx"));
  ASSERT_TRUE(iwtest::PumpUntil([&] {
    Elapse(150);
    return !Delegate->Events.empty();
  }));
  EXPECT_EQ(Delegate->Events, std::vector<std::string>{"changed Watched"});
}

TEST_F(FolderProvider, TheFolderTreeLeavesOutHiddenFoldersAndLinks) {
  for (const char* F : {"b", "a", "a/x", ".hidden", "a/.git", "c/y/z"}) std::filesystem::create_directories(Doc(F));
  // This link leads back to the root. Following it would build the tree without end.
  std::filesystem::create_directory_symlink(Docs, Doc("a/loop"));
  std::filesystem::create_directory_symlink(Dir.Path(), Doc("outside"));
  iwtest::WriteFile(Doc("file.iwdx"), "");
  Provider->Title = "Cloud";
  TStorageFolder Top("");
  Provider->BuildFolderTree(Top);
  ASSERT_EQ(Top.GetCount(), 1);
  const TStorageFolder& Root = *Top.GetItem(0);
  EXPECT_EQ(Root.Title, "Cloud");
  EXPECT_EQ(Root.GetPath(), Docs);
  // Writes a folder's children as text, with deeper levels in parentheses; a folder without
  // children adds nothing. The names are sorted because a directory is read in no fixed order.
  std::function<std::string(const TStorageFolder&)> Dump = [&](const TStorageFolder& F) {
    std::vector<std::string> Names;
    for (int I = 0; I < F.GetCount(); ++I) Names.push_back(F.GetItem(I)->Title + Dump(*F.GetItem(I)));
    std::sort(Names.begin(), Names.end());
    std::string S;
    for (auto& N : Names) S += (S.empty() ? "" : ",") + N;
    return Names.empty() ? std::string() : "(" + S + ")";
  };
  EXPECT_EQ(Dump(Root), "(a(x),b,c(y(z)))");
  EXPECT_EQ(Root.GetItem(0)->GetParent(), &Root);
}

TEST_F(FolderProvider, ListInformationWithAndWithoutThumbnails) {
  WriteDocument(Doc("Sub.iwdx"), {.Topics = 4});
  EXPECT_FALSE(Provider->GetFileInfo(Doc("Missing.iwdx")));
  std::optional<TMindMapListInfo> Info = Provider->GetFileInfo(Doc("Sub.iwdx"));
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, "Sub");
  EXPECT_EQ(Info->DisplayPath, "/Sub.iwdx");
  // Without a thumbnail manager there is no image list to point to, and the index is a fixed
  // value.
  EXPECT_EQ(Info->ImageList, nullptr);
  EXPECT_EQ(Info->ImageIndex, 119);

  iwtest::TTestRenderer Renderer;
  Renderer.Install();
  // Constructing the manager ties it to the provider: from here on GetFileInfo answers with the
  // manager's image list.
  TThumbnailManager Manager(*Provider);
  Info = Provider->GetFileInfo(Doc("Sub.iwdx"));
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->ImageList, &Manager.GetImageList());
  ASSERT_EQ(Info->ImageIndex, 0);
  EXPECT_EQ(Renderer.Calls, 1);
  ASSERT_TRUE(Provider->GetFileInfo(Doc("Sub.iwdx")));
  EXPECT_EQ(Renderer.Calls, 1) << "rendered once";
}

TEST_F(FolderProvider, DocumentXmlIsReadFromArchivesAndPlainFiles) {
  WriteDocument(Doc("Packed.iwdx"), {.Topics = 3});
  EXPECT_NE(Provider->ReadDocumentXml(Doc("Packed.iwdx")).find("ideaweave-mindmaps"), std::string::npos);
  // The UTF-8 byte order mark in front is dropped, as the next line shows.
  iwtest::WriteFile(Doc("Plain.iwdx"), "\xEF\xBB\xBF<ideaweave-mindmaps/>");
  EXPECT_EQ(Provider->ReadDocumentXml(Doc("Plain.iwdx")), "<ideaweave-mindmaps/>");
  // A readable archive that lacks the map entry is an error, not an empty document.
  iwtest::WriteFile(Doc("Bad.iwdx"), iwtest::MakeStoredZip({{"other.xml", "<x/>"}}));
  EXPECT_THROW(Provider->ReadDocumentXml(Doc("Bad.iwdx")), Exception);
  EXPECT_THROW(Provider->ReadDocumentXml(Doc("Missing.iwdx")), Exception);
  EXPECT_TRUE(Provider->DocumentExists(Doc("Packed.iwdx")));
  EXPECT_FALSE(Provider->DocumentExists(Doc("Missing.iwdx")));
}

// The multi-window form's Files provider hears of a change to an open document's file, wherever it
// lies, instead of reading the file's date on a timer.
class FilesProvider : public iwtest::TStorageTest {};

TEST_F(FilesProvider, TheFilesOfOpenDocumentsAreWatchedAndCheckedAfterAChange) {
  TDocumentsProvider Files;
  WriteDocument(Doc("Plan.iwdx"), {});
  auto Delegate = std::make_shared<iwtest::TRecordingDelegate>();
  std::unique_ptr<TMindMapStorage> S = Files.OpenStorage(Doc("Plan.iwdx"));
  S->Delegate = Delegate;
  S->Open();
  EditorObservers().NotifyDocumentChanged(nullptr, S.get());
  EXPECT_EQ(Files.Watch().Files(), std::vector<std::string>{Doc("Plan.iwdx")});
  // No pending timer means that a check is scheduled by a reported change alone.
  EXPECT_EQ(TimerPool()->NextTick(), std::nullopt) << "nothing polls the file: the program sleeps";
  std::filesystem::remove(Doc("Plan.iwdx"));
  ASSERT_TRUE(iwtest::PumpUntil(
      [&] {
        Elapse(150);
        return !Delegate->Events.empty();
      },
      20000));
  EXPECT_EQ(Delegate->Events, std::vector<std::string>{"missing Plan"});
}

TEST(FilesProviders, NameTitleAndNewDocumentsThroughTheirOwners) {
  iwtest::TTempDir Dir;
  // The data folder is redirected before the providers exist, so that they find the temporary one
  // from the start.
  iwtest::TScopedEnv DataHome("XDG_DATA_HOME", Dir.Path().c_str());
  TDocumentsProvider Files;
  EXPECT_EQ(Files.Name, "#documents");
  EXPECT_EQ(Files.Title, "Files");
  EXPECT_EQ(Files.GetKind(), TProviderKind::pkDocument);
  EXPECT_EQ(Files.NewDocument(nullptr, "", "x"), "");
  iwtest::WriteFile(Dir.File("Plan.iwdx"), "plan");
  std::string Asked;
  // The owner of the provider chooses the file. It is given the folder with a trailing slash, the
  // source path and a suggested name without extension, and its answer becomes the result.
  Files.OnNewDocumentFile = [&](const std::string& Folder, const std::string& Source, std::string_view Name) {
    Asked = Folder + "|" + Source + "|" + std::string(Name);
    return std::string("/chosen.iwdx");
  };
  EXPECT_EQ(Files.DuplicateDocument(Dir.File("Plan.iwdx")), "/chosen.iwdx");
  EXPECT_EQ(Asked, Dir.Path() + "/|" + Dir.File("Plan.iwdx") + "|Plan Copy");
  // The source is looked for first: with the handler still set, asking it would have given
  // "/chosen.iwdx".
  EXPECT_EQ(Files.DuplicateDocument(Dir.File("None.iwdx")), "");

  TDocumentHistoryProvider History;
  EXPECT_EQ(History.Name, "#documents");
  EXPECT_EQ(History.NewDocument(nullptr, "", "x"), "");
  // The history has a hook of its own with other parameters. Until it is set, NewDocument returns
  // an empty path.
  History.OnNewDocument = [](TMindMapStorage*, const std::string&, std::string_view Name) {
    return "/new/" + std::string(Name);
  };
  EXPECT_EQ(History.NewDocument(nullptr, "", "x"), "/new/x");
}

}  // namespace
}  // namespace iw
