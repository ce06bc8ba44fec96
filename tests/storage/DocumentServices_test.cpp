// The document history: what enters it, how long it is, what the file checks drop, the history
// file, and the search cache of the Files provider.
#include "storage/DocumentServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "StorageTestKit.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/Timers.h"
#include "platform/Files.h"
#include "storage/ExternalProviders.h"
#include "storage/FileWatches.h"
#include "storage/SearchCaches.h"

namespace iw {
namespace {

class DocumentServices : public iwtest::TStorageTest {
 protected:
  void TearDown() override {
    FreeDocumentServices();
    FreeMindMapProviders();
    TStorageTest::TearDown();
  }
  std::string Touch(std::string_view Name) {
    const std::string P = Doc(Name);
    iwtest::WriteFile(P, "x");
    return P;
  }
  // What an editor tells the observers when it opened a storage of Provider on Path.
  void Open(TMindMapProvider& Provider, const std::string& Path) {
    std::unique_ptr<TMindMapStorage> S = Provider.OpenStorage(Path);
    EditorObservers().NotifyDocumentChanged(nullptr, S.get());
  }
  // Runs the main loop, where GIO tells of changes to files, and the timers until Done.
  bool HearUntil(const std::function<bool()>& Done) {
    return iwtest::PumpUntil(
        [&] {
          Elapse(150);
          return Done();
        },
        20000);
  }
};

TEST_F(DocumentServices, OpenedDocumentsAreKeptNewestFirstUpTo20) {
  TDocumentServices& Services = GetDocumentServices();
  int Changes = 0;
  Services.OnChange = [&](TDocumentServices&) { ++Changes; };
  TDocumentHistoryProvider& Files = *Services.GetProvider();
  EXPECT_EQ(MindMapProviders().FindByName("#documents"), &Files);
  for (int I = 0; I <= 20; ++I) Open(Files, Touch("d" + std::to_string(I) + ".iwdx"));
  EXPECT_EQ(Changes, 21);
  ASSERT_EQ(Services.GetPaths().size(), 20u);
  EXPECT_EQ(Services.GetPaths().front(), Doc("d20.iwdx"));
  EXPECT_EQ(Services.IndexOf(Doc("d0.iwdx")), -1);
  // Another spelling of one file is the same entry; another case is another file.
  Services.AddDocument(Docs + "/./sub/../d5.iwdx");
  EXPECT_EQ(Services.GetPaths().front(), Doc("d5.iwdx"));
  EXPECT_EQ(Services.GetPaths().size(), 20u);
  EXPECT_EQ(Services.IndexOf(Doc("D5.iwdx")), -1);
  // A document opened through a folder provider joins the history too.
  TExternalProvider Folder(TProviderKind::pkLocal, Docs);
  Open(Folder, Touch("folder.iwdx"));
  EXPECT_EQ(Services.IndexOf(Doc("folder.iwdx")), 0);
  EXPECT_EQ(Services.FindProviderOfPath(Doc("x.iwdx")), &Files);
}

TEST_F(DocumentServices, TheChecksDropDeletedFilesAndTellOnceAboutChanges) {
  TDocumentServices& Services = GetDocumentServices();
  Services.AddDocument(Touch("a.iwdx"));
  Services.AddDocument(Touch("b.iwdx"));
  int Changes = 0;
  Services.OnChange = [&](TDocumentServices&) { ++Changes; };
  Elapse(1100);
  EXPECT_EQ(Changes, 1);  // the first check notes every date
  EXPECT_EQ(Services.Watch().Files(), (std::vector<std::string>{Doc("a.iwdx"), Doc("b.iwdx")}));
  EXPECT_EQ(TimerPool()->NextTick(), std::nullopt) << "nothing polls the files: the program sleeps";
  Elapse(1100);
  EXPECT_EQ(Changes, 1);
  // heard from the file system
  std::filesystem::remove(Doc("a.iwdx"));
  ASSERT_TRUE(HearUntil([&] { return Changes == 2; })) << "the deletion was not heard";
  EXPECT_EQ(Services.GetPaths(), std::vector<std::string>{Doc("b.iwdx")});
  EXPECT_EQ(Services.Watch().Files(), std::vector<std::string>{Doc("b.iwdx")});
  std::filesystem::last_write_time(Doc("b.iwdx"),
                                   std::filesystem::last_write_time(Doc("b.iwdx")) - std::chrono::hours(1));
  ASSERT_TRUE(HearUntil([&] { return Changes == 3; })) << "the new date was not heard";
  // Clearing leaves the files alone.
  Services.Clear();
  EXPECT_FALSE(Services.HasDocuments());
  EXPECT_TRUE(std::filesystem::exists(Doc("b.iwdx")));
}

TEST_F(DocumentServices, RenameAndDeleteChangeFileAndEntryTogether) {
  TDocumentServices& Services = GetDocumentServices();
  Services.AddDocument(Touch("Plan.iwdx"));
  Services.AddDocument(Touch("Other.iwdx"));
  Services.MoveDocument(Doc("Plan.iwdx"), Doc("plan.iwdx"));
  EXPECT_TRUE(std::filesystem::exists(Doc("plan.iwdx")));
  EXPECT_EQ(Services.GetPaths()[1], Doc("plan.iwdx"));
  // Refused (the target exists): the history keeps the old path.
  EXPECT_THROW(Services.MoveDocument(Doc("plan.iwdx"), Doc("Other.iwdx")), EFileError);
  EXPECT_EQ(Services.GetPaths()[1], Doc("plan.iwdx"));
  Services.DeleteDocument(Doc("plan.iwdx"), TDeleteDisposal::ddPermanent);
  EXPECT_FALSE(std::filesystem::exists(Doc("plan.iwdx")));
  EXPECT_EQ(Services.GetPaths(), std::vector<std::string>{Doc("Other.iwdx")});
}

TEST_F(DocumentServices, TheHistoryFileIsReadBackAndNeedsItsDocumentType) {
  {
    TDocumentServices& Services = GetDocumentServices();
    Services.AddDocument(Touch("a.iwdx"));
    Services.AddDocument(Touch("b & c.iwdx"));
    Services.Save();
    FreeDocumentServices();
  }
  const std::string Text = iwtest::ReadFile(TDocumentServices::FileName());
  EXPECT_TRUE(Text.starts_with("\xEF\xBB\xBF<?xml")) << Text;
  EXPECT_NE(Text.find("<!DOCTYPE DocumentServices>"), std::string::npos) << Text;
  EXPECT_NE(Text.find("<documentservices>"), std::string::npos) << Text;
  std::filesystem::remove(Doc("a.iwdx"));
  EXPECT_EQ(GetDocumentServices().GetPaths(), std::vector<std::string>{Doc("b & c.iwdx")});
  FreeDocumentServices();
  iwtest::WriteFile(TDocumentServices::FileName(), "<DocumentServices><Documents><Document path=\"" +
                                                       Doc("b & c.iwdx") + "\"/></Documents></DocumentServices>");
  EXPECT_FALSE(GetDocumentServices().HasDocuments());
}

// A document whose folder is missing too lies on a drive that is away: the history keeps it through
// the checks and a restart, while a file deleted from a folder that is there leaves.
TEST_F(DocumentServices, DocumentsOutOfReachStayInTheHistory) {
  std::filesystem::create_directories(Doc("Stick"));
  const std::string Away = Touch("Stick/plan.iwdx");
  {
    TDocumentServices& Services = GetDocumentServices();
    Services.AddDocument(Away);
    Services.AddDocument(Touch("gone.iwdx"));
    Services.AddDocument(Touch("kept.iwdx"));
    Services.Save();
    FreeDocumentServices();
  }
  std::filesystem::rename(Doc("Stick"), Doc("Stick (elsewhere)"));
  std::filesystem::remove(Doc("gone.iwdx"));
  TDocumentServices& Services = GetDocumentServices();
  EXPECT_EQ(Services.GetPaths(), (std::vector<std::string>{Doc("kept.iwdx"), Away}));
  std::filesystem::remove(Doc("kept.iwdx"));
  ASSERT_TRUE(HearUntil([&] { return Services.GetPaths() == std::vector<std::string>{Away}; }));
  std::filesystem::rename(Doc("Stick (elsewhere)"), Doc("Stick"));
  Elapse(1100);
  EXPECT_EQ(Services.GetPaths(), std::vector<std::string>{Away});
}

TEST_F(DocumentServices, TheFilesProviderSearchesTheHistorysDocuments) {
  TDocumentServices& Services = GetDocumentServices();
  WriteDocument(Doc("a.iwdx"), {});
  WriteDocument(Doc("b.iwdx"), {});
  Services.AddDocument(Doc("a.iwdx"));
  TSearchCache* Cache = Services.GetProvider()->GetSearchCache();
  ASSERT_NE(Cache, nullptr);
  EXPECT_EQ(Cache->GetCount(), 1);
  Services.AddDocument(Doc("b.iwdx"));
  EXPECT_EQ(Services.GetProvider()->GetSearchCache()->GetCount(), 2);
  EXPECT_EQ(Cache->GetItem(0)->GetPath(), Doc("a.iwdx"));
}

TEST_F(DocumentServices, NewDocumentsGoThroughTheInstalledDialog) {
  TDocumentServices& Services = GetDocumentServices();
  EXPECT_EQ(Services.GetProvider()->NewDocument(nullptr, "", "Plan"), "");
  std::string Asked;
  SetHistoryNewDocumentFile([&](const std::string& Folder, const std::string&, std::string_view Name) {
    Asked = Folder + "|" + std::string(Name);
    return Doc("made.iwdx");
  });
  EXPECT_EQ(Services.GetProvider()->NewDocument(nullptr, "", "Plan"), Doc("made.iwdx"));
  EXPECT_EQ(Asked, "|Plan");
  SetHistoryNewDocumentFile(nullptr);
}

}  // namespace
}  // namespace iw
