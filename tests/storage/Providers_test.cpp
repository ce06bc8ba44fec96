// The storage model: the provider list (registration, lookups, the default provider, freeing a
// provider with open storages), storages and their delegate, and the folder tree.
#include "storage/Providers.h"

#include <gtest/gtest.h>

#include "StorageTestKit.h"
#include "foundation/ProtocolUtils.h"

namespace iw {
namespace {

// Tests the storage model with fakes that do no file work. A provider opens storages and keeps
// track of them, while the caller owns them, so either side may go first and the tests cover both
// orders. The list tests use a TMindMapProviders of their own; the scheme test goes through the
// process-wide list and must free it at its end. The folder tests need no provider at all.
class TFakeStorage : public TMindMapStorage {
 public:
  using TMindMapStorage::TMindMapStorage;
  // The result is a reference and the fake has no store to refer to, so a call ends in an
  // exception.
  TCustomImageStore& GetImageStore() override { throw EInvalidOperation("no store"); }
  std::string GetTitle() const override { return GetPath(); }
  bool Save(TMindMap&, TMapSlides*) override { return true; }
  bool SaveCopyAs(const std::string&) override { return false; }
  std::string ReadMindMapXml() override { return {}; }
  std::string GetSlidesFileName() const override { return {}; }
};

class TFakeProvider : public TMindMapProvider {
 public:
  TFakeProvider(TProviderKind Kind, std::string AName) : TMindMapProvider(Kind) { Name = std::move(AName); }
  void ForkStorage(TMindMapStorage&) override {}
  void BuildFolderTree(TStorageFolder&) override {}
  std::string NewDocument(TMindMapStorage*, const std::string&, std::string_view) override { return {}; }
  std::unique_ptr<TMindMapStorage> OpenStorage(const std::string& Path) override {
    // Passing this ties the storage to its provider: it then counts in GetStorageCount() and
    // Storages() until it is destroyed.
    return std::make_unique<TFakeStorage>(this, Path);
  }
  std::string DuplicateDocument(const std::string&) override { return {}; }
};

class ProviderList : public testing::Test {
 protected:
  TMindMapProviders List;
};

TEST_F(ProviderList, AddsOnceFindsByExactNameAndByKind) {
  auto* Files = List.Add(std::make_unique<TFakeProvider>(TProviderKind::pkDocument, "#documents"));
  auto* Drop = List.Add(std::make_unique<TFakeProvider>(TProviderKind::pkDropbox, "0123"));
  // A second unique_ptr on a provider the list already owns. Add must recognise the pointer and
  // let go of the new owner without deleting, or the provider would be freed twice.
  EXPECT_EQ(List.Add(std::unique_ptr<TMindMapProvider>(Files)), Files);
  EXPECT_EQ(List.GetCount(), 2);
  EXPECT_EQ(List.FindByName("#documents"), Files);
  EXPECT_EQ(List.FindByName("#Documents"), nullptr);
  EXPECT_EQ(List.FindByKind(TProviderKind::pkDropbox), Drop);
  EXPECT_EQ(List.FindByKind(TProviderKind::pkNutstore), nullptr);
  // With two providers the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_THROW(List.GetItem(2), EListError);
}

TEST_F(ProviderList, DefaultProviderComesFromTheCallbackElseTheFirstFilesProvider) {
  auto* First = List.Add(std::make_unique<TFakeProvider>(TProviderKind::pkDocument, "#documents"));
  // Same kind and name as the first, to show that the earlier registration wins.
  List.Add(std::make_unique<TFakeProvider>(TProviderKind::pkDocument, "#documents"));
  auto* Other = List.Add(std::make_unique<TFakeProvider>(TProviderKind::pkLocal, "x"));
  EXPECT_EQ(List.GetDefaultProvider(), First);
  // A callback that answers null counts as no answer, and the first pkDocument provider is used
  // again.
  List.OnGetDefaultProvider = [] { return static_cast<TMindMapProvider*>(nullptr); };
  EXPECT_EQ(List.GetDefaultProvider(), First);
  // The callback's answer is taken whatever its kind, here a pkLocal provider.
  List.OnGetDefaultProvider = [Other] { return Other; };
  EXPECT_EQ(List.GetDefaultProvider(), Other);
}

TEST_F(ProviderList, RemovingAProviderClosesItsStoragesLastFirstAndLeavesThemWithoutProvider) {
  auto* P = List.Add(std::make_unique<TFakeProvider>(TProviderKind::pkLocal, "p"));
  auto Delegate = std::make_shared<iwtest::TRecordingDelegate>();
  std::unique_ptr<TMindMapStorage> A = P->OpenStorage("a"), B = P->OpenStorage("b"), C = P->OpenStorage("c");
  A->Delegate = B->Delegate = C->Delegate = Delegate;
  // The owner of C frees it while it hears the news.
  Delegate->OnClosed = [&](TMindMapStorage& S) {
    // C was opened last and so hears first. Its storage is destroyed inside its own notification,
    // so Remove must not touch it afterwards and must cope with the provider's storage list
    // shrinking meanwhile.
    if (&S == C.get()) C.reset();
  };
  EXPECT_EQ(P->GetStorageCount(), 3);
  // This destroys P, so P must not be used below. A and B live on, which is why their provider
  // pointer has to be cleared.
  List.Remove(P);
  EXPECT_EQ(Delegate->Events, (std::vector<std::string>{"closed c", "closed b", "closed a"}));
  EXPECT_EQ(A->GetProvider(), nullptr);
  EXPECT_EQ(B->GetProvider(), nullptr);
  EXPECT_EQ(List.GetCount(), 0);
}

TEST_F(ProviderList, StoragesLeaveTheirProviderAndCompareByProviderAndExactPath) {
  auto* P = List.Add(std::make_unique<TFakeProvider>(TProviderKind::pkLocal, "p"));
  auto* Q = List.Add(std::make_unique<TFakeProvider>(TProviderKind::pkLocal, "q"));
  std::unique_ptr<TMindMapStorage> A = P->OpenStorage("/m/A.iwdx");
  {
    // B lives only in this block; its destructor takes it out of P's list, which leaves A alone
    // there.
    std::unique_ptr<TMindMapStorage> B = P->OpenStorage("/m/B.iwdx");
    EXPECT_EQ(P->Storages(), (std::vector<TMindMapStorage*>{A.get(), B.get()}));
  }
  EXPECT_EQ(P->Storages(), std::vector<TMindMapStorage*>{A.get()});
  EXPECT_TRUE(A->IsSameDocument(P, "/m/A.iwdx"));
  EXPECT_FALSE(A->IsSameDocument(P, "/m/a.iwdx"));
  EXPECT_FALSE(A->IsSameDocument(Q, "/m/A.iwdx"));
  // Without a delegate the news goes nowhere; a closed storage does not reopen.
  A->NotifyClosed();
  A->NotifyChangedExternally();
  // Reopen has no effect on a closed storage; it takes Open, as below.
  A->Reopen();
  EXPECT_FALSE(A->IsOpened());
  A->Open();
  EXPECT_TRUE(A->IsOpened());
}

TEST(Providers, KindsHaveTheirIconsAndTheListIsTheRegistryOfSchemes) {
  EXPECT_EQ(ProviderKindImageIndex(TProviderKind::pkLocal), 119);
  EXPECT_EQ(ProviderKindImageIndex(TProviderKind::pkOneDrive), 125);
  EXPECT_EQ(ProviderKindImageIndex(TProviderKind::pkExternalDirectory), 128);
  EXPECT_EQ(ProviderKindImageIndex(TProviderKind::pkDocument), 119);
  // 0x81 & 0x7F is 0x01, so the high bit is dropped and the icon is that of kind 1.
  EXPECT_EQ(ProviderKindImageIndex(uint8_t(0x81)), 123) << "the kind is masked by $7F";
  auto* Drop = MindMapProviders().Add(std::make_unique<TFakeProvider>(TProviderKind::pkDropbox, "d"));
  // The scheme is matched with the provider's kind, not with its name, which is "d" here.
  EXPECT_EQ(FindProviderOfScheme("Dropbox"), Drop);
  EXPECT_EQ(FindProviderOfScheme("onedrive"), nullptr);
  // Drop dangles from here on. The call also keeps the fake out of later tests that use the same
  // list.
  FreeMindMapProviders();
  EXPECT_EQ(FindProviderOfScheme("dropbox"), nullptr);
}

TEST(StorageFolders, MovesWithinTheTreeAndRefusesCycles) {
  TStorageFolder Root("/r");
  TStorageFolder& A = Root.AddChild("/r/a", "a");
  TStorageFolder& B = Root.AddChild("/r/b", "b");
  TStorageFolder& A1 = A.AddChild("/r/a/1", "1");
  // A1 is a child of A, so the move would make a ring cut off from Root. The refusal comes before
  // any change: A1 still has A as its parent.
  EXPECT_THROW(A.SetParent(&A1), ZADIzuzaVevudurov);
  EXPECT_THROW(A.SetParent(&A), ZADIzuzaVevudurov);
  EXPECT_EQ(A1.GetParent(), &A);
  A.SetParent(&Root);  // its parent already: nothing happens
  // A keeps index 0; taking it out and adding it again would have put it behind B.
  EXPECT_EQ(Root.GetItem(0), &A);
  // A real move changes both ends: the child leaves A's list, enters B's, and its parent pointer
  // follows.
  A1.SetParent(&B);
  EXPECT_EQ(A.GetCount(), 0);
  ASSERT_EQ(B.GetCount(), 1);
  EXPECT_EQ(B.GetItem(0)->GetParent(), &B);
  EXPECT_THROW(Root.SetParent(&B), ZADIzuzaVevudurov);
  // RemoveChild passes ownership to the caller and clears the parent, so the folder lives as long
  // as Taken does. Only B remains under Root.
  std::unique_ptr<TStorageFolder> Taken = Root.RemoveChild(&A);
  EXPECT_EQ(Taken->GetParent(), nullptr);
  EXPECT_EQ(Root.GetCount(), 1);
}

}  // namespace
}  // namespace iw
