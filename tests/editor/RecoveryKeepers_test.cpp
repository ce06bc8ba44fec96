// The recovery keeper: the map reaches the recovery file a moment after the last change, not at
// every key, and the file goes when the changes are saved or given up, never after a failed save.
#include "editor/RecoveryKeepers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StorageEditorKit.h"
#include "foundation/ScopeExit.h"
#include "platform/Notices.h"
#include "storage/ExternalStorages.h"
#include "storage/RecoveryFiles.h"

namespace iw {
namespace {

class RecoveryKeeper : public iwtest::TStorageEditorTest {
 protected:
  std::unique_ptr<TStorageMindMapEditor> Open() {
    auto E = NewEditor();
    E->OpenDocument(&Provider, Path, "");
    return E;
  }
  // An edit, and the form's look at the modified state that follows it.
  static void Edit(TStorageMindMapEditor& E, TRecoveryKeeper& K, const std::string& Text) {
    TStorageEditorTest::Edit(E, Text);
    K.MapMayHaveChanged();
  }
  // The text of the recovery file; "" without one.
  std::string Recovered() {
    Store.Flush();
    for (const TRecoveryEntry& Entry : Store.List())
      if (Entry.OriginalPath == Path) return TRecoveryStore::Read(Entry)->MapText;
    return {};
  }
  // The texts of every recovery file of the document in In, sorted.
  std::vector<std::string> RecoveredTexts(TRecoveryStore& In) {
    In.Flush();
    std::vector<std::string> Texts;
    for (const TRecoveryEntry& Entry : In.List())
      if (Entry.OriginalPath == Path) Texts.push_back(TRecoveryStore::Read(Entry)->MapText);
    std::ranges::sort(Texts);
    return Texts;
  }
  // A recovery file of the document in Folder, left by an earlier run that ended without saving.
  void LeaveEarlierFile(const std::string& Folder, const std::string& Text) {
    TRecoveryStore Earlier(Folder);
    Earlier.Write(Path, Text);
  }
  iwtest::TTempDir RecoveryDir;
  TRecoveryStore Store{RecoveryDir.File("Recovery")};
};

TEST_F(RecoveryKeeper, WritesOnceTheMapHasStayedUnchangedForTheDelay) {
  auto E = Open();
  TRecoveryKeeper K(*E, Store);
  K.MapMayHaveChanged();
  Elapse(RecoveryWriteDelayMs * 2);
  EXPECT_EQ(Recovered(), "") << "an unchanged document has nothing to recover";

  Edit(*E, K, "first");
  Elapse(RecoveryWriteDelayMs - 300);
  Edit(*E, K, "second");
  // Looks without a change (the form looks at every action update) do not put the write off.
  for (int Step = 0; Step < 6; ++Step) {
    Elapse(300);
    K.MapMayHaveChanged();
  }
  EXPECT_EQ(Recovered(), "") << "each change starts the delay anew";
  EXPECT_TRUE(K.WritePending());
  Elapse(500);
  const std::string Text = Recovered();
  EXPECT_NE(Text.find("second"), std::string::npos);
  EXPECT_FALSE(K.WritePending());
  // What was written reads back as the map it was.
  TMindMap Map;
  Map.LoadFromText(Text, Path, TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  EXPECT_EQ(Map.GetCentralTheme(0)->GetText(), "second");
}

TEST_F(RecoveryKeeper, TheFileGoesWithSavedOrDiscardedChangesAndStaysAfterAFailedSave) {
  struct TCase {
    const char* Name;
    std::function<void(TStorageMindMapEditor&, TRecoveryKeeper&)> Leave;
    bool Kept;
  };
  const TCase Cases[] = {
      {"saved, then looked at",
       [](TStorageMindMapEditor& E, TRecoveryKeeper& K) {
         E.CommitChanges();
         K.MapMayHaveChanged();
       },
       false},
      {"saved, then closed",
       [](TStorageMindMapEditor& E, TRecoveryKeeper& K) {
         E.CommitChanges();
         K.DocumentLeaving();
       },
       false},
      {"given up",
       [](TStorageMindMapEditor&, TRecoveryKeeper& K) {
         K.ChangesDiscarded();
         K.MapMayHaveChanged();
       },
       false},
      {"reverted",
       [](TStorageMindMapEditor& E, TRecoveryKeeper& K) {
         E.RevertToSaved();
         K.MapMayHaveChanged();
         K.DocumentLeaving();
       },
       false},
      {"reloaded after the user discarded them",
       [this](TStorageMindMapEditor& E, TRecoveryKeeper& K) {
         E.OnAskExternalChange = [](TStorageMindMapEditor&) { return TExternalChangeChoice::eccReload; };
         WriteDocument(Path, {.Topics = 5});
         E.StorageChangedExternally(*E.GetStorage());
         ASSERT_EQ(E.MindMap().GetNodeCount(), 5);
         K.MapMayHaveChanged();
         K.DocumentLeaving();
       },
       false},
      {"save failed, then closed",
       [this](TStorageMindMapEditor& E, TRecoveryKeeper& K) {
         std::filesystem::rename(Docs, Docs + "-gone");
         EXPECT_ANY_THROW(E.CommitChanges());
         K.MapMayHaveChanged();
         K.DocumentLeaving();
         std::filesystem::rename(Docs + "-gone", Docs);
       },
       true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteDocument(Path, {.Topics = 3});
    auto E = Open();
    {
      TRecoveryKeeper K(*E, Store);
      // As the form does: the keeper hears of every document change before it happens.
      E->OnDocumentChanging = [&K](TStorageMindMapEditor&) { K.DocumentLeaving(); };
      TScopeExit Unwire([&E] { E->OnDocumentChanging = nullptr; });
      Edit(*E, K, "unsaved");
      Elapse(RecoveryWriteDelayMs + 100);
      ASSERT_NE(Recovered(), "");
      Case.Leave(*E, K);
    }
    E->MindMap().SetModified(false);
    E.reset();
    EXPECT_EQ(Recovered() != "", Case.Kept);
    Store.Remove(Path);
  }
}

// The file an earlier run left goes with the save of the map recovered from it (the store adopted
// it, as opening a recovered map does), although this run has not written it yet.
TEST_F(RecoveryKeeper, TheFileOfARecoveredMapGoesWithItsSave) {
  auto E = Open();
  const std::string Saved = E->MindMap().SaveToText(TMindMapFormatKind::mfkNative);
  LeaveEarlierFile(Store.Folder(), Saved);
  TRecoveryKeeper K(*E, Store);
  K.MapMayHaveChanged();
  ASSERT_NE(Recovered(), "") << "opening the document does not give up its recovered changes";
  E->LoadRecoveredMap(Saved);
  Store.Adopt(Store.List().at(0), Path);
  EXPECT_TRUE(E->MindMap().IsModified());
  // Nothing looks at the modified state before the window closes and saves.
  E->CommitChanges();
  K.DocumentLeaving();
  EXPECT_EQ(Recovered(), "");
}

// The user put the recovered map off (Cancel in the dialog) and opened the document itself: its
// edits get a file of their own, and neither their writes nor the save replace or remove the
// earlier run's file, which the next start offers again.
TEST_F(RecoveryKeeper, AFileAnEarlierRunLeftStaysWhenTheDocumentIsEditedAndSaved) {
  const struct {
    const char* Name;
    bool WrittenFirst;
  } Cases[] = {{"written, then saved", true}, {"saved before the delay ended", false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Folder = RecoveryDir.File(Case.Name);
    LeaveEarlierFile(Folder, "earlier run");
    TRecoveryStore ThisRun(Folder);
    auto E = Open();
    {
      TRecoveryKeeper K(*E, ThisRun);
      K.MapMayHaveChanged();
      Edit(*E, K, "this run");
      if (Case.WrittenFirst) {
        Elapse(RecoveryWriteDelayMs + 100);
        const std::vector<std::string> Texts = RecoveredTexts(ThisRun);
        EXPECT_EQ(Texts.size(), 2u) << "the edit replaced the earlier run's file";
        EXPECT_EQ(std::ranges::count(Texts, "earlier run"), 1);
      }
      E->CommitChanges();
      K.MapMayHaveChanged();
      K.DocumentLeaving();
    }
    E.reset();
    EXPECT_EQ(RecoveredTexts(ThisRun), std::vector<std::string>{"earlier run"});
  }
}

// A map recovered over a document that a newer version wrote is still kept from replacing that
// file: the recovered text, written by this version, does not say so itself.
TEST_F(RecoveryKeeper, AMapRecoveredOverANewerDocumentIsNotSavedOverIt) {
  iwtest::WriteFile(Path, NewerVersionMapXml(Path));
  const std::string Before = iwtest::ReadFile(Path);
  auto E = Open();
  ASSERT_TRUE(E->MindMap().GetDocumentInfo().FromNewerVersion);
  const std::string Recovered = E->MindMap().SaveToText(TMindMapFormatKind::mfkNative);
  E->LoadRecoveredMap(Recovered);
  ASSERT_TRUE(E->MindMap().IsModified());
  EXPECT_TRUE(E->MindMap().GetDocumentInfo().FromNewerVersion);
  TakePendingNotices();
  EXPECT_THROW(E->CommitChanges(), ENewerDocumentSaveRefused);
  EXPECT_EQ(iwtest::ReadFile(Path), Before);
  E->MindMap().SetModified(false);
}

TEST_F(RecoveryKeeper, AControlThatMayNotWriteTheDocumentKeepsNoFile) {
  auto First = Open();
  auto Second = Open();
  ASSERT_TRUE(Second->GetReadOnly());
  TRecoveryKeeper K(*Second, Store);
  Edit(*Second, K, "read-only");
  Elapse(RecoveryWriteDelayMs * 2);
  EXPECT_EQ(Recovered(), "");
  Second->MindMap().SetModified(false);
}

}  // namespace
}  // namespace iw
