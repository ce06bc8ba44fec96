// Providers, storages, the provider list and the folder tree.
#include "storage/Providers.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "foundation/ToolImages.h"
#include "storage/StorageServices.h"

namespace iw {

// The table order follows TProviderKind, so a new kind needs its icon at the same position. The
// top bit is dropped before the lookup: 0x86 becomes 6 and gives GenericDirectory, while 9 lies
// past the eight entries and gives -1.
int ProviderKindImageIndex(uint8_t Kind) noexcept {
  static constexpr TToolImage Images[] = {
      TToolImage::Local,     TToolImage::Dropbox,  TToolImage::GoogleDrive,      TToolImage::Onedrive,
      TToolImage::Nextcloud, TToolImage::Nutstore, TToolImage::GenericDirectory, TToolImage::Local};
  const unsigned K = Kind & 0x7F;
  return K < std::size(Images) ? ToolImageIndex(Images[K]) : -1;
}

// ---- TMindMapProvider

TMindMapProvider::TMindMapProvider(TProviderKind Kind) : FKind(Kind) {}

// The derived provider is already destroyed when this body runs, so an owner that handles
// StorageClosed can rely only on what the base class holds.
TMindMapProvider::~TMindMapProvider() {
  // An owner may free its storage while it hears the news, so the list is read afresh each time.
  for (size_t I = FStorages.size(); I > 0; --I) {
    // Skips positions that vanished during a notice. With three storages, if the first notice
    // frees two of them, I = 2 exceeds the new size 1 and is passed over, and I = 1 still reaches
    // the remaining one.
    if (I > FStorages.size()) continue;
    FStorages[I - 1]->NotifyClosed();
  }
  // Survivors belong to their owners and may outlive the provider. Without this their destructors
  // would later erase themselves from a list that no longer exists.
  for (TMindMapStorage* S : FStorages) S->FProvider = nullptr;
  FStorages.clear();
}

TMindMapStorage* TMindMapProvider::GetStorage(int Index) const {
  if (Index < 0 || Index >= GetStorageCount()) RaiseListIndexError(Index);
  return FStorages[static_cast<size_t>(Index)];
}

std::optional<TMindMapListInfo> TMindMapProvider::GetFileInfo(const std::string&) {
  return std::nullopt;
}

bool TMindMapProvider::DocumentExists(const std::string&) const {
  return false;
}

std::string TSearchableProvider::ReadDocumentXml(const std::string&) {
  return {};
}

TSearchCache* TSearchableProvider::GetSearchCache() {
  return nullptr;
}

// ---- TMindMapStorage

TMindMapStorage::TMindMapStorage(TMindMapProvider* Provider, std::string Path)
    : FProvider(Provider), FPath(std::move(Path)) {
  // The list holds a plain pointer, which the destructor takes out again. A storage made without a
  // provider is in no list, and Fork does nothing for it.
  if (FProvider) FProvider->FStorages.push_back(this);
}

TMindMapStorage::~TMindMapStorage() {
  if (!FProvider) return;
  auto& List = FProvider->FStorages;
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

std::string TMindMapStorage::GetDisplayPath() const {
  return GetTitle();
}

void TMindMapStorage::SetTitle(std::string_view) {}

void TMindMapStorage::Close() {
  FOpened = false;
}

void TMindMapStorage::Open() {
  FOpened = true;
}

void TMindMapStorage::Reopen() {
  // A closed storage stays closed. Close and Open are virtual, so a derived storage's own versions
  // run here.
  if (!FOpened) return;
  Close();
  Open();
}

void TMindMapStorage::Fork() {
  if (FProvider) FProvider->ForkStorage(*this);
}

// Nothing is caught here: an exception from the owner reaches the caller, which must therefore
// call this before it touches the file.
void TMindMapStorage::NotifyClosing() {
  if (std::shared_ptr<IMindMapStorageDelegate> D = Delegate) D->StorageClosing(*this);
}

// The delegate is held for the call: the owner may free the storage while it handles the news.
void TMindMapStorage::NotifyClosed() {
  if (std::shared_ptr<IMindMapStorageDelegate> D = Delegate) D->StorageClosed(*this);
}

void TMindMapStorage::NotifyChangedExternally() {
  if (std::shared_ptr<IMindMapStorageDelegate> D = Delegate) D->StorageChangedExternally(*this);
}

void TMindMapStorage::SetState(TStorageState State) {
  if (State == FState) return;
  // Stored before the delegate is told, because the owner answers the notice by reading GetState.
  FState = State;
  if (std::shared_ptr<IMindMapStorageDelegate> D = Delegate) D->StorageStateChanged(*this);
}

// Paths are compared byte for byte, so two spellings of one file count as different documents.
bool TMindMapStorage::IsSameDocument(const TMindMapProvider* Provider, std::string_view Path) const {
  return FProvider == Provider && FPath == Path;
}

// ---- TMindMapProviders

TMindMapProviders::~TMindMapProviders() {
  while (!FItems.empty()) {
    // Taken off the list before it is freed at the end of each pass, so lookups made while its
    // storages close no longer find it.
    std::unique_ptr<TMindMapProvider> Last = std::move(FItems.back());
    FItems.pop_back();
  }
}

TMindMapProvider* TMindMapProviders::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
  return FItems[static_cast<size_t>(Index)].get();
}

TMindMapProvider* TMindMapProviders::FindByName(std::string_view Name) const {
  for (const auto& P : FItems)
    if (P->Name == Name) return P.get();
  return nullptr;
}

TMindMapProvider* TMindMapProviders::FindByKind(TProviderKind Kind) const {
  for (const auto& P : FItems)
    if (P->GetKind() == Kind) return P.get();
  return nullptr;
}

// The byte is compared unmasked, unlike in ProviderKindImageIndex: 6 finds an external directory,
// 0x86 does not.
TMindMapProvider* TMindMapProviders::FindByKind(uint8_t Kind) const {
  for (const auto& P : FItems)
    if (static_cast<uint8_t>(P->GetKind()) == Kind) return P.get();
  return nullptr;
}

TMindMapProvider* TMindMapProviders::GetDefaultProvider() const {
  // An unset callback and one that answers nullptr both fall through to the search by kind, which
  // may itself find nothing.
  if (OnGetDefaultProvider)
    if (TMindMapProvider* P = OnGetDefaultProvider()) return P;
  return FindByKind(TProviderKind::pkDocument);
}

bool TMindMapProviders::Contains(const TMindMapProvider* Provider) const noexcept {
  return std::any_of(FItems.begin(), FItems.end(), [Provider](const auto& P) { return P.get() == Provider; });
}

TMindMapProvider* TMindMapProviders::Add(std::unique_ptr<TMindMapProvider> Provider) {
  TMindMapProvider* P = Provider.get();
  if (!P) return nullptr;
  if (Contains(P)) {
    // The list owns it already; the second owner lets go.
    (void)Provider.release();
    return P;
  }
  FItems.push_back(std::move(Provider));
  return P;
}

void TMindMapProviders::Remove(TMindMapProvider* Provider) {
  auto It = std::find_if(FItems.begin(), FItems.end(), [Provider](const auto& P) { return P.get() == Provider; });
  if (It == FItems.end()) return;
  // Unregistered before it is freed, so that nothing finds it while its storages close.
  std::unique_ptr<TMindMapProvider> Gone = std::move(*It);
  // Only the emptied slot goes here; the provider itself is destroyed when Gone leaves scope,
  // after the list is whole again.
  FItems.erase(It);
}

namespace {
std::unique_ptr<TMindMapProviders>& ProvidersInstance() {
  return StorageServices().Providers;
}
}  // namespace

TMindMapProviders& MindMapProviders() {
  std::unique_ptr<TMindMapProviders>& P = ProvidersInstance();
  if (!P) {
    P = std::make_unique<TMindMapProviders>();
    SetProviderRegistry(P.get());
  }
  return *P;
}

TMindMapProviders* MadeMindMapProviders() noexcept {
  return ProvidersInstance().get();
}

void FreeMindMapProviders() {
  std::unique_ptr<TMindMapProviders>& P = ProvidersInstance();
  if (!P) return;
  // The registry holds a plain pointer to the list, so it is cleared before the list dies, but
  // only if it still points to this one.
  if (ProviderRegistry() == P.get()) SetProviderRegistry(nullptr);
  P.reset();
}

// ---- TStorageFolder

TStorageFolder::TStorageFolder(std::string Path) : FPath(std::move(Path)) {}

TStorageFolder::~TStorageFolder() {
  Clear();
}

TStorageFolder* TStorageFolder::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
  return FChildren[static_cast<size_t>(Index)].get();
}

namespace {
[[noreturn]] void RaiseRecursiveFolder() {
  throw ZADIzuzaVevudurov("Cannot move to folder as this would cause a recursive structure");
}

// Walks from Of up to its root, Of included. In a tree A > B > C, asking for A from C visits C, B,
// A and answers true; a null Of answers false.
bool IsSelfOrAncestor(const TStorageFolder* Folder, const TStorageFolder* Of) {
  for (const TStorageFolder* F = Of; F; F = F->GetParent())
    if (F == Folder) return true;
  return false;
}
}  // namespace

TStorageFolder& TStorageFolder::AddChild(std::unique_ptr<TStorageFolder> Child) {
  if (!Child) throw EInvalidOperation("No folder to add");
  // Checked before anything is linked: a cycle would make this upward walk endless and leave
  // folders owning each other.
  if (IsSelfOrAncestor(Child.get(), this)) RaiseRecursiveFolder();
  Child->FParent = this;
  FChildren.push_back(std::move(Child));
  // The reference outlasts later additions, since a growing vector moves the pointers and not the
  // folders.
  return *FChildren.back();
}

TStorageFolder& TStorageFolder::AddChild(std::string Path, std::string Title) {
  auto Child = std::make_unique<TStorageFolder>(std::move(Path));
  Child->Title = std::move(Title);
  return AddChild(std::move(Child));
}

// The whole subtree comes along with the child, and a caller that drops the result frees it.
std::unique_ptr<TStorageFolder> TStorageFolder::RemoveChild(TStorageFolder* Child) {
  auto It = std::find_if(FChildren.begin(), FChildren.end(), [Child](const auto& C) { return C.get() == Child; });
  if (It == FChildren.end()) return nullptr;
  std::unique_ptr<TStorageFolder> Taken = std::move(*It);
  FChildren.erase(It);
  Taken->FParent = nullptr;
  return Taken;
}

void TStorageFolder::SetParent(TStorageFolder* NewParent) {
  // A root given nullptr also ends here, since both sides are null.
  if (NewParent == FParent) return;
  if (IsSelfOrAncestor(this, NewParent)) RaiseRecursiveFolder();
  // All checks come before the move, so a refused one leaves the tree as it was.
  if (!FParent || !NewParent) throw EInvalidOperation("A folder of the tree always has a parent that owns it");
  // RemoveChild finishes before AddChild starts; in between only the temporary pointer owns this
  // folder.
  NewParent->AddChild(FParent->RemoveChild(this));
}

void TStorageFolder::Clear() {
  while (!FChildren.empty()) {
    // Each folder leaves the list before it is destroyed, and its own destructor clears its
    // children in the same way, so a subtree goes completely before the previous sibling.
    std::unique_ptr<TStorageFolder> Last = std::move(FChildren.back());
    FChildren.pop_back();
    Last->FParent = nullptr;
  }
}

}  // namespace iw
