// The back and forward stacks, the recent list's one entry per document, pruning of vanished
// documents (not of those out of reach) and the recent-documents file.
#include "editor/StorageHistory.h"

#include <gtest/gtest.h>

#include <set>

#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "storage/Providers.h"

namespace iw {
namespace {

// Answers only whether a document exists, which is what pruning asks; the other operations do
// nothing or return empty results.
class TExistsProvider : public TMindMapProvider {
 public:
  // Keeps a reference to the test's set, so erasing a path there makes the document vanish at
  // once. The set must outlive the provider.
  explicit TExistsProvider(std::set<std::string>& Existing)
      : TMindMapProvider(TProviderKind::pkLocal), FExisting(Existing) {
    // Points name their provider by this text, so it must match the "p" used when they are
    // created.
    Name = "p";
  }
  void ForkStorage(TMindMapStorage&) override {}
  void BuildFolderTree(TStorageFolder&) override {}
  std::string NewDocument(TMindMapStorage*, const std::string&, std::string_view) override { return {}; }
  std::unique_ptr<TMindMapStorage> OpenStorage(const std::string&) override { return nullptr; }
  std::string DuplicateDocument(const std::string&) override { return {}; }
  bool DocumentExists(const std::string& Path) const override { return FExisting.contains(Path); }

 private:
  std::set<std::string>& FExisting;
};

class History : public testing::Test {
 protected:
  void SetUp() override { MindMapProviders().Add(std::make_unique<TExistsProvider>(Existing)); }
  // Frees the provider while the set it refers to still exists, as the fixture's members are
  // destroyed after TearDown.
  void TearDown() override { FreeMindMapProviders(); }
  static TStorageHistoryPointRef P(const std::string& Path) { return TStorageHistoryManager::CreatePoint("p", Path); }
  std::set<std::string> Existing{"A", "B", "C", "D"};
  TStorageHistoryManager M;
  std::vector<std::string> Opened;
};

TEST_F(History, NewVisitAfterGoingBackClearsForward) {
  M.OnNavigate = [&](const TStorageHistoryPointRef& Pt) {
    EXPECT_TRUE(M.Navigating);
    Opened.push_back(Pt->GetPath());
  };
  // A visit records the document being left, not the one being opened. After both calls the back
  // stack is A, B; Back from C opens B and Back from B opens A, leaving C and B to go forward to.
  M.RecordVisit(P("A"));  // leaving A for B
  M.RecordVisit(P("B"));  // leaving B for C
  M.Back(P("C"));
  M.Back(P("B"));
  EXPECT_EQ(Opened, (std::vector<std::string>{"B", "A"}));
  EXPECT_FALSE(M.Navigating);
  EXPECT_TRUE(M.CanGoForward());
  // The back stack was emptied by the two steps, so it now holds just this A, and the forward
  // entries are dropped.
  M.RecordVisit(P("A"));  // leaving A for D
  EXPECT_FALSE(M.CanGoForward());
  ASSERT_EQ(M.BackStack.GetCount(), 1);
  EXPECT_EQ(M.BackStack.Last()->GetPath(), "A");

  M.RecordVisit(P(""));
  EXPECT_EQ(M.BackStack.GetCount(), 1) << "an empty point is never pushed";
}

TEST_F(History, VanishedDocumentsArePrunedAndAnEmptyStackRaises) {
  M.RecordVisit(P("A"));
  M.RecordVisit(P("B"));
  // Both documents on the back stack vanish, so no step is left once they are pruned.
  Existing.erase("B");
  Existing.erase("A");
  EXPECT_FALSE(M.CanGoBack());
  EXPECT_THROW(M.Back(P("C")), ZADIzuzaVevudurov);
  EXPECT_EQ(M.ForwardStack.GetCount(), 0) << "nothing moved by the refused step";

  TStorageHistoryStack S;
  // The stack holds 32 points. The 33rd push drops the oldest, "0", and "1" becomes the first.
  for (int I = 0; I < 33; ++I) S.Push(P(std::to_string(I)));
  EXPECT_EQ(S.GetCount(), 32);
  EXPECT_EQ(S.GetItem(0)->GetPath(), "1");
}

// A recent document whose folder is missing too lies on a drive that is away: it stays in the list,
// while one deleted from a folder that is there goes.
TEST_F(History, RecentDocumentsOutOfReachAreKept) {
  iwtest::TTempDir Dir;
  const std::string Away = Dir.File("Stick/plan.iwdx"), Gone = Dir.File("gone.iwdx");
  TRecentStorageList L;
  // Each path goes to the front, giving Z, A, Gone, Away. Neither Away nor Gone exists for the
  // provider; they differ only in that the folder "Stick" was never made.
  for (const std::string& Path : {Away, Gone, std::string("A"), std::string("Z")}) L.AddRecent(P(Path));
  L.RemoveMissing();
  ASSERT_EQ(L.GetCount(), 2);
  EXPECT_EQ(L.GetItem(0)->GetPath(), "A");
  EXPECT_EQ(L.GetItem(1)->GetPath(), Away);
}

TEST_F(History, RecentListKeepsOneEntryPerDocumentAndRoundTrips) {
  TRecentStorageList L;
  L.AddRecent(P("A"));
  L.AddRecent(P("B"));
  // Counts as the same document as the first entry, which is replaced by the new point along with
  // its spelling of the provider.
  L.AddRecent(TStorageHistoryManager::CreatePoint("P", "A"));
  ASSERT_EQ(L.GetCount(), 2);
  EXPECT_EQ(L.GetItem(0)->GetProviderName(), "P") << "moved to the front, provider name ignoring case";
  L.AddRecent(P("a"));
  EXPECT_EQ(L.GetCount(), 3) << "paths are told apart exactly";
  // A point without a provider is listed too, and its attribute is then left out of the file.
  L.AddRecent(TStorageHistoryManager::CreatePoint("", "x"));

  iwtest::TTempDir Dir;
  const std::string File = Dir.File("navigation-history.xml");
  L.SaveToFile(File);
  const std::string Text = iwtest::ReadFile(File);
  EXPECT_NE(Text.find("<storage mindmap=\"x\"/>"), std::string::npos) << Text;
  TRecentStorageList Back;
  Back.LoadFromFile(File);
  // Loading keeps the order and does not prune: "x" and "a" are unknown to the provider and still
  // come back.
  ASSERT_EQ(Back.GetCount(), 4);
  EXPECT_EQ(Back.GetItem(0)->GetPath(), "x");
  EXPECT_EQ(Back.GetItem(1)->GetPath(), "a");

  std::string Many = "<storages>";
  // Other elements between the entries are skipped, and of the 25 entries the list keeps its
  // maximum of 20.
  for (int I = 0; I < 25; ++I) Many += "<storage provider=\"p\" mindmap=\"" + std::to_string(I) + "\"/><other/>";
  iwtest::WriteFile(File, Many + "</storages>");
  Back.LoadFromFile(File);
  EXPECT_EQ(Back.GetCount(), 20);
  // With another root element nothing is read, and the 20 earlier entries are gone as well. A
  // missing file likewise gives an empty list and no exception.
  iwtest::WriteFile(File, "<wrong><storage mindmap=\"1\"/></wrong>");
  Back.LoadFromFile(File);
  EXPECT_EQ(Back.GetCount(), 0);
  Back.LoadFromFile(Dir.File("missing.xml"));
  EXPECT_EQ(Back.GetCount(), 0);
}

}  // namespace
}  // namespace iw
