// The storage-bound editor: the write lock between two controls on one document, commits that
// write only what may be written, documents that cannot be read or saved, and external changes.
#include "editor/StorageMindMapEditors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StorageEditorKit.h"
#include "TrashKit.h"
#include "editor/CloudLinkConverters.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Notices.h"
#include "storage/ExplorerRules.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iw {
namespace {

class StorageEditor : public iwtest::TStorageEditorTest {
 protected:
  void SetUp() override {
    TStorageEditorTest::SetUp();
    WriteDocument(OtherDoc, {.Topics = 1});
  }
  std::string SavedXml() const { return ReadDocumentFileXml(Path); }

  // Another folder's document, for the editor to switch to.
  iwtest::TTempDir OtherDir;
  TExternalProvider Other{TProviderKind::pkLocal, OtherDir.Path()};
  const std::string OtherDoc = OtherDir.File("Other.iwdx");
};

TEST_F(StorageEditor, EditCommitReopenAndAnUntouchedDocumentIsNotWritten) {
  auto E = NewEditor();
  E->OpenDocument(&Provider, Path, "");
  ASSERT_NE(E->GetStorage(), nullptr);
  EXPECT_EQ(E->MindMap().GetNodeCount(), 3);
  EXPECT_FALSE(E->IsWriteLocked());
  const auto Date = FileDateOf(Path);
  E->CommitChanges();
  EXPECT_EQ(FileDateOf(Path), Date) << "nothing to save";

  Edit(*E, "Hello wörld");
  E->CommitChanges();
  EXPECT_FALSE(E->MindMap().IsModified());
  EXPECT_NE(SavedXml().find("Hello wörld"), std::string::npos);
  E->CloseDocument();
  EXPECT_EQ(E->GetStorage(), nullptr);
  E->OpenDocument(&Provider, Path, "");
  EXPECT_EQ(E->MindMap().GetCentralTheme(0)->GetText(), "Hello wörld");
}

TEST_F(StorageEditor, SecondControlIsReadOnlyWritesNothingAndGetsTheLockWhenTheFirstCloses) {
  auto First = NewEditor();
  auto Second = NewEditor();
  First->OpenDocument(&Provider, Path, "");
  Second->OpenDocument(&Provider, Path, "");
  EXPECT_FALSE(First->IsWriteLocked());
  EXPECT_TRUE(Second->IsWriteLocked());
  EXPECT_TRUE(Second->GetReadOnly());

  const std::string Before = iwtest::ReadFile(Path);
  Edit(*Second, "from the second");
  Second->CommitChanges();
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
  EXPECT_TRUE(Second->MindMap().IsModified()) << "unsaved changes stay marked";

  First.reset();
  EXPECT_FALSE(Second->IsWriteLocked());
  EXPECT_FALSE(Second->GetReadOnly());
  Second->CommitChanges();
  EXPECT_NE(SavedXml().find("from the second"), std::string::npos);
}

TEST_F(StorageEditor, AControlOnTheSameFileThroughALinkDoesNotGetTheLock) {
  // A search result may name the document through a link to its folder: the two controls would
  // save over each other.
  const std::string Linked = Doc("linked");
  std::filesystem::create_directory_symlink(Docs, Linked);
  auto First = NewEditor();
  auto Second = NewEditor();
  First->OpenDocument(&Provider, Path, "");
  Second->OpenDocument(&Provider, Linked + "/Plan.iwdx", "");
  EXPECT_FALSE(First->IsWriteLocked());
  EXPECT_TRUE(Second->IsWriteLocked());
  First.reset();
  EXPECT_FALSE(Second->IsWriteLocked()) << "the lock passes on as for the same path";
}

TEST_F(StorageEditor, UnreadableDocumentOpensReadOnlyAndIsNeverOverwritten) {
  const std::string Bad = Doc("Bad.iwdx");
  iwtest::WriteFile(Bad, "<ideaweave-mindmaps><broken");
  const std::string Before = iwtest::ReadFile(Bad);
  auto E = NewEditor();
  TakePendingNotices();
  E->OpenDocument(&Provider, Bad, "");
  EXPECT_EQ(TakePendingNotices().size(), 1u);
  EXPECT_TRUE(E->LoadFailed());
  EXPECT_TRUE(E->IsWriteLocked());
  EXPECT_TRUE(E->GetReadOnly());
  E->MindMap().InitNew("x", "", TNewMapContent::nmCentralTheme);
  E->MindMap().SetModified(true);
  E->CommitChanges();
  EXPECT_EQ(iwtest::ReadFile(Bad), Before);
}

// What the desktop's list of recently used files hears: a document that opened and one that was
// written, never one that could not be read nor a commit that wrote nothing.
TEST_F(StorageEditor, OpenedAndSavedDocumentsAreToldToTheFileUsedHook) {
  std::vector<std::string> Told;
  SetDocumentFileUsedHook([&Told](const std::string& File) { Told.push_back(File); });
  TScopeExit Remove([] { SetDocumentFileUsedHook(nullptr); });
  const std::string Bad = Doc("Bad.iwdx");
  iwtest::WriteFile(Bad, "<ideaweave-mindmaps><broken");
  auto E = NewEditor();

  E->OpenDocument(&Provider, Path, "");
  EXPECT_EQ(Told, std::vector<std::string>{Path});
  E->CommitChanges();
  EXPECT_EQ(Told.size(), 1u) << "nothing was written";
  Edit(*E, "saved");
  E->CommitChanges();
  EXPECT_EQ(Told, (std::vector<std::string>{Path, Path}));

  TakePendingNotices();
  E->OpenDocument(&Provider, Bad, "");
  TakePendingNotices();
  ASSERT_TRUE(E->LoadFailed());
  EXPECT_EQ(Told.size(), 2u) << "a file that does not read is not offered again";
}

// Changes that the commit did not write keep the document open: switching would delete its work
// folder and the changes with it.
TEST_F(StorageEditor, UnwrittenChangesKeepTheDocumentOpenInsteadOfSwitching) {
  struct TCase {
    const char* Name;
    std::function<void(TStorageMindMapEditor&)> KeepFromWriting;
  };
  const TCase Cases[] = {
      {"the view is read-only", [](TStorageMindMapEditor& E) { E.SetReadOnly(true); }},
      // Last: the documents folder goes.
      {"the save fails", [this](TStorageMindMapEditor&) { std::filesystem::remove_all(Docs); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteDocument(Path, {.Topics = 3});
    auto E = NewEditor();
    E->OpenDocument(&Provider, Path, "");
    Edit(*E, "unsaved");
    Case.KeepFromWriting(*E);
    TakePendingNotices();
    E->OpenDocument(&Other, OtherDoc, "");
    EXPECT_EQ(TakePendingNotices().size(), 1u) << "the unsaved changes are reported";
    ASSERT_NE(E->GetStorage(), nullptr);
    EXPECT_EQ(E->GetStorage()->GetPath(), Path) << "the switch is abandoned";
    EXPECT_TRUE(E->MindMap().IsModified());
    EXPECT_EQ(E->MindMap().GetCentralTheme(0)->GetText(), "unsaved");
    EXPECT_TRUE(std::filesystem::exists(dynamic_cast<TExternalMindMapStorage&>(*E->GetStorage()).GetWorkFolder()));
    E->MindMap().SetModified(false);
  }
}

// A step back or forward that cannot leave the shown document (its changes are not written) leaves
// it as it was: the same document, the same selection (not the one recorded with the step's
// point), and both stacks, so that the step can be taken again once the changes are written.
TEST_F(StorageEditor, AHistoryStepThatCannotLeaveTheDocumentKeepsItsSelectionAndTheStacks) {
  TStorageHistoryManager::GetRecentList().Clear();
  TScopeExit Forget([] {
    TStorageHistoryManager::GetRecentList().Clear();
    FreeMindMapProviders();
  });
  // History points name their documents' providers by the registered name.
  const auto Register = [](const std::string& Root, const char* Name) {
    TMindMapProvider* P = MindMapProviders().Add(std::make_unique<TExternalProvider>(TProviderKind::pkLocal, Root));
    P->Name = Name;
    return P;
  };
  TMindMapProvider* Here = Register(Docs, "here");
  TMindMapProvider* There = Register(OtherDir.Path(), "there");
  WriteDocument(OtherDoc, {.Topics = 3});
  auto E = NewEditor();
  TMindMap& M = E->MindMap();
  E->OpenDocument(Here, Path, "");
  M.Selection().SelectElement(M.GetNode(2));
  E->OpenDocument(There, OtherDoc, "");
  M.Selection().SelectElement(M.GetCentralTheme(0));

  const auto ExpectStepRefused = [&](void (TStorageMindMapEditor::*Step)(),
                                     const std::function<void()>& KeepFromWriting) {
    const std::string Shown = E->GetStorage()->GetPath();
    const TMindMapNode* Selected = M.Selection().GetSelectedNode();
    const int Back = E->History().BackStack.GetCount(), Forward = E->History().ForwardStack.GetCount();
    Edit(*E, "unsaved");
    KeepFromWriting();
    TakePendingNotices();
    ((*E).*Step)();
    EXPECT_EQ(TakePendingNotices().size(), 1u) << "the unsaved changes are reported";
    ASSERT_NE(E->GetStorage(), nullptr);
    EXPECT_EQ(E->GetStorage()->GetPath(), Shown);
    EXPECT_EQ(M.Selection().GetSelectedNode(), Selected);
    EXPECT_EQ(E->History().BackStack.GetCount(), Back);
    EXPECT_EQ(E->History().ForwardStack.GetCount(), Forward);
  };
  {
    SCOPED_TRACE("back from a read-only view");
    ExpectStepRefused(&TStorageMindMapEditor::GoBack, [&] { E->SetReadOnly(true); });
  }
  // Written, the step is taken and selects what was selected in the document.
  E->SetReadOnly(false);
  E->GoBack();
  ASSERT_EQ(E->GetStorage()->GetPath(), Path);
  EXPECT_EQ(M.Selection().GetSelectedNode(), M.GetNode(2));
  ASSERT_TRUE(E->CanGoForward());
  {
    SCOPED_TRACE("forward when the save fails");
    ExpectStepRefused(&TStorageMindMapEditor::GoForward, [&] { std::filesystem::remove_all(Docs); });
  }
  M.SetModified(false);
}

// The window that shows the editor decides whether a view made read-only (a presentation mode,
// the read-only box) still writes the changes made before: with its leave every commit writes
// them, "Keep local changes" after an outside change as well as the switch to another document;
// without it none does.
TEST_F(StorageEditor, AReadOnlyViewWritesItsEarlierChangesOnlyWithTheWindowsLeave) {
  for (const bool Leave : {false, true}) {
    SCOPED_TRACE(Leave ? "with leave" : "without leave");
    WriteDocument(Path, {.Topics = 3});
    auto E = NewEditor();
    E->OpenDocument(&Provider, Path, "");
    E->OnMayWriteWhileReadOnly = [Leave](TStorageMindMapEditor&) { return Leave; };
    E->OnAskExternalChange = [](TStorageMindMapEditor&) { return TExternalChangeChoice::eccKeepLocal; };
    Edit(*E, "kept local");
    E->SetReadOnly(true);
    WriteDocument(Path, {.Topics = 5});
    E->StorageChangedExternally(*E->GetStorage());
    EXPECT_EQ(SavedXml().find("kept local") != std::string::npos, Leave);
    EXPECT_EQ(E->MindMap().IsModified(), !Leave);

    Edit(*E, "before the switch");
    TakePendingNotices();
    E->OpenDocument(&Other, OtherDoc, "");
    TakePendingNotices();
    EXPECT_EQ(SavedXml().find("before the switch") != std::string::npos, Leave);
    ASSERT_NE(E->GetStorage(), nullptr);
    EXPECT_EQ(E->GetStorage()->GetPath(), Leave ? OtherDoc : Path);
    E->MindMap().SetModified(false);
  }
}

// Deleting an open document with unsaved changes to the trash puts them into the file first, also
// from a view that only a presentation mode made read-only: restoring the file restores them.
TEST_F(StorageEditor, ADocumentDeletedToTheTrashTakesItsUnsavedChangesWithIt) {
  iwtest::TTrashHome Trash;
  // GLib keeps the trash of the data folder it saw first in the process; in a run of many tests
  // that may be one it cannot use any more.
  if (DeleteDisposalOf(Path) != TDeleteDisposal::ddTrash) GTEST_SKIP() << "no usable trash in this process";
  auto E = NewEditor();
  E->OpenDocument(&Provider, Path, "");
  E->OnMayWriteWhileReadOnly = [](TStorageMindMapEditor&) { return true; };
  Edit(*E, "not yet saved");
  E->SetReadOnly(true);
  Provider.DeleteDocument(Path, TDeleteDisposal::ddTrash);
  EXPECT_EQ(E->GetStorage(), nullptr) << "the editor closed the document";
  EXPECT_FALSE(std::filesystem::exists(Path));
  const std::filesystem::path Trashed = iwtest::FindInTrash(Path);
  ASSERT_FALSE(Trashed.empty());
  EXPECT_NE(ReadDocumentFileXml(Trashed.string()).find("not yet saved"), std::string::npos);
  EXPECT_TRUE(iwtest::TakeBackFromTrash(Path));
}

TEST_F(StorageEditor, ExternalChangeReloadsSilentlyOrKeepsBothVersions) {
  auto E = NewEditor();
  E->OpenDocument(&Provider, Path, "");
  WriteDocument(Path, {.Topics = 5});
  E->StorageChangedExternally(*E->GetStorage());
  EXPECT_EQ(E->MindMap().GetNodeCount(), 5) << "no local changes: reloaded";

  Edit(*E, "local");
  int Asked = 0;
  E->OnAskExternalChange = [&](TStorageMindMapEditor& Sender) {
    ++Asked;
    EXPECT_TRUE(Sender.ResolvingExternalChange());
    return TExternalChangeChoice::eccKeepBoth;
  };
  WriteDocument(Path, {.Topics = 2});
  E->StorageChangedExternally(*E->GetStorage());
  EXPECT_EQ(Asked, 1);
  EXPECT_NE(E->GetStorage()->GetPath(), Path) << "the local version went to a new file";
  EXPECT_FALSE(E->IsWriteLocked());
  EXPECT_NE(ReadDocumentFileXml(E->GetStorage()->GetPath()).find("local"), std::string::npos);
  EXPECT_EQ(SavedXml().find("local"), std::string::npos) << "the file keeps the external version";
}

// A change on disk that the file watch never reported (a document opened through a link, a network
// file system) is asked about when the editor writes: the file is replaced only once the user kept
// the local version, and a reload takes the file's.
TEST_F(StorageEditor, AChangeTheWatchMissedIsAskedAboutBeforeTheFileIsReplaced) {
  for (const TExternalChangeChoice Choice : {TExternalChangeChoice::eccKeepLocal, TExternalChangeChoice::eccReload}) {
    const bool Keep = Choice == TExternalChangeChoice::eccKeepLocal;
    SCOPED_TRACE(Keep ? "kept" : "reloaded");
    WriteDocument(Path, {.Topics = 3});
    auto E = NewEditor();
    E->OpenDocument(&Provider, Path, "");
    int Asked = 0;
    E->OnAskExternalChange = [&](TStorageMindMapEditor&) {
      ++Asked;
      return Choice;
    };
    Edit(*E, "mine");
    WriteDocument(Path, {.Topics = 6});
    E->CommitChanges();
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(SavedXml().find("mine") != std::string::npos, Keep);
    EXPECT_EQ(E->MindMap().GetNodeCount(), Keep ? 3 : 6);
    EXPECT_FALSE(E->MindMap().IsModified());
    TakePendingNotices();
  }
}

// Keeping both versions needs a new file beside the document; when none can be made, the changes
// stay in the view, which still holds the document's lock and writes them once it can.
TEST_F(StorageEditor, KeepingBothVersionsWithoutRoomForTheCopyKeepsTheLockAndTheChanges) {
  auto E = NewEditor();
  E->OpenDocument(&Provider, Path, "");
  E->OnAskExternalChange = [](TStorageMindMapEditor&) { return TExternalChangeChoice::eccKeepBoth; };
  Edit(*E, "mine");
  WriteDocument(Path, {.Topics = 6});
  // The folder is gone for a moment (a removable disk, a sync client's rename): no copy beside it.
  const std::string Away = Docs + ".away";
  std::filesystem::rename(Docs, Away);
  EXPECT_ANY_THROW(E->StorageChangedExternally(*E->GetStorage()));
  std::filesystem::rename(Away, Docs);
  EXPECT_FALSE(E->IsWriteLocked()) << "the view holds the document's lock";
  EXPECT_TRUE(E->MindMap().IsModified());
  EXPECT_EQ(E->GetStorage()->GetPath(), Path);
}

TEST_F(StorageEditor, TextBeingTypedInPlaceIsALocalChangeWhenTheFileChanges) {
  auto E = NewEditor();
  E->OpenDocument(&Provider, Path, "");
  E->MindMap().Selection().SelectElement(E->MindMap().GetCentralTheme(0));
  E->EditSelected();
  ASSERT_TRUE(E->InlineEditing());
  E->InplaceEditor().SetText("typed");
  int Asked = 0;
  E->OnAskExternalChange = [&](TStorageMindMapEditor&) {
    ++Asked;
    return TExternalChangeChoice::eccKeepBoth;
  };
  WriteDocument(Path, {.Topics = 5});
  E->StorageChangedExternally(*E->GetStorage());
  EXPECT_EQ(Asked, 1) << "the user is asked instead of losing the text to a reload";
  ASSERT_NE(E->GetStorage()->GetPath(), Path);
  EXPECT_NE(ReadDocumentFileXml(E->GetStorage()->GetPath()).find("typed"), std::string::npos);
  EXPECT_EQ(SavedXml().find("typed"), std::string::npos) << "the file keeps the external version";
}

// The window's shortcuts (history, new, open, a presentation mode) act while a text is typed in
// place: the text goes into the map and the file, never cancelled with the interaction.
TEST_F(StorageEditor, TextTypedInPlaceIsKeptWhenAnotherDocumentOpensOrTheViewTurnsReadOnly) {
  struct TCase {
    const char* Name;
    std::function<void(TStorageMindMapEditor&)> Leave;
  };
  const TCase Cases[] = {
      {"another document opens", [&](TStorageMindMapEditor& E) { E.OpenDocument(&Other, OtherDoc, ""); }},
      {"the view turns read-only",
       [](TStorageMindMapEditor& E) {
         E.SetReadOnly(true);
         E.CommitChanges();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteDocument(Path, {.Topics = 3});
    auto E = NewEditor();
    E->OpenDocument(&Provider, Path, "");
    E->OnMayWriteWhileReadOnly = [](TStorageMindMapEditor&) { return true; };
    E->MindMap().Selection().SelectElement(E->MindMap().GetCentralTheme(0));
    E->EditSelected();
    ASSERT_TRUE(E->InlineEditing());
    E->InplaceEditor().SetText("typed in place");
    Case.Leave(*E);
    EXPECT_FALSE(E->InlineEditing());
    EXPECT_NE(SavedXml().find("typed in place"), std::string::npos);
  }
}

TEST_F(StorageEditor, AViewWithoutTheLockThatHoldsEditsIsAskedInsteadOfReloaded) {
  auto First = NewEditor();
  auto Second = NewEditor();
  First->OpenDocument(&Provider, Path, "");
  Second->OpenDocument(&Provider, Path, "");
  ASSERT_TRUE(Second->GetReadOnly());
  Edit(*Second, "unsaved");
  int Asked = 0;
  Second->OnAskExternalChange = [&](TStorageMindMapEditor&) {
    ++Asked;
    return TExternalChangeChoice::eccKeepBoth;
  };
  WriteDocument(Path, {.Topics = 5});
  Second->StorageChangedExternally(*Second->GetStorage());
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(Second->MindMap().GetCentralTheme(0)->GetText(), "unsaved");
  ASSERT_NE(Second->GetStorage()->GetPath(), Path);
  EXPECT_NE(ReadDocumentFileXml(Second->GetStorage()->GetPath()).find("unsaved"), std::string::npos)
      << "the edits were kept in a file of their own";
}

TEST_F(StorageEditor, CloudLinksBecomeRelativeToTheMapsFolder) {
  std::filesystem::create_directories(Docs + "/Maps");
  TMindMap M;
  M.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* R = M.GetCentralTheme(0);
  R->SetVoiceMemo("cloud://Memos/a.m4a");
  TMindMapNode* Kept = M.NewNode(R, {100, 0});
  Kept->SetVoiceMemo("cloud://./b.m4a");
  const std::string MapFile = Docs + "/Maps/Plan.iwdx";
  const TExternalProvider Rooted{TProviderKind::pkLocal, Docs};
  EXPECT_EQ(TCloudLinkConverter::Convert(M, MapFile, &Rooted), 1);
  EXPECT_EQ(R->GetVoiceMemo(), "cloud://../Memos/a.m4a");
  EXPECT_EQ(Kept->GetVoiceMemo(), "cloud://./b.m4a");
  EXPECT_EQ(TCloudLinkConverter::Convert(M, MapFile, &Rooted), 0) << "a second run changes nothing";
}

TEST_F(StorageEditor, LinkTargetsAreNamedByTheirProviderAndPathBelowItsRoot) {
  TExternalProvider Rooted{TProviderKind::pkLocal, Docs};
  Rooted.Title = "My Files";
  auto E = NewEditor();
  E->OpenDocument(&Rooted, Path, "");
  const TMindMapStorage* S = E->DocumentStorage();
  ASSERT_NE(S, nullptr);
  struct TCase {
    const char* Link;
    std::string Described;
  };
  const TCase Cases[] = {{"./Notes/a.pdf", "[My Files]/Notes/a.pdf"},
                         {"Notes/a.pdf", "[My Files]/Notes/a.pdf"},
                         {"/elsewhere/b.pdf", "/elsewhere/b.pdf"}};
  for (const TCase& C : Cases) EXPECT_EQ(DescribeLinkTarget(C.Link, S), C.Described) << C.Link;
  EXPECT_EQ(DescribeLinkTarget("./Notes/a.pdf", nullptr), "./Notes/a.pdf");
  EXPECT_EQ(DescribeCloudPath("CLOUD://./memo.m4a", S), "[My Files]/memo.m4a");
  EXPECT_EQ(DescribeCloudPath("https://example.org/memo.m4a", S), "https://example.org/memo.m4a");
}

}  // namespace
}  // namespace iw
