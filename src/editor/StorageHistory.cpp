/*
 * Keeps track of visited documents as points, each naming a provider and a path and able to carry
 * editor state. Back and forward steps move points between two stacks: a step drops vanished
 * documents from the top, stores the current point on the opposite stack and hands the target to
 * OnNavigate. If the step is marked cancelled meanwhile, both stacks return to what they were. The
 * recent list, held by the editor services, is separate from the stacks, and lists are read from
 * and written to XML.
 */
#include "editor/StorageHistory.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "editor/EditorServices.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/ScopeExit.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "storage/Providers.h"

namespace iw {

namespace {

constexpr std::string_view RootName = "storages";
constexpr std::string_view ItemName = "storage";
constexpr std::string_view ProviderAttr = "provider";
constexpr std::string_view PathAttr = "mindmap";

class TIStorageHistoryPoint final : public IStorageHistoryPoint {
 public:
  TIStorageHistoryPoint(std::string ProviderName, std::string Path)
      : FProviderName(std::move(ProviderName)), FPath(std::move(Path)) {}
  // The point keeps ownership; the pointer is good until SetEditorState replaces the state or the
  // point goes away.
  const TSelectionParcel* GetEditorState() const override { return FEditorState.get(); }
  const std::string& GetPath() const override { return FPath; }
  const std::string& GetProviderName() const override { return FProviderName; }
  // Provider names are matched ignoring case; paths exactly, as the file system tells them apart.
  bool IsSameDocument(const IStorageHistoryPoint* Other) const override {
    return Other && SameTextAscii(Other->GetProviderName(), FProviderName) && Other->GetPath() == FPath;
  }
  bool DocumentExists() const override {
    // A provider name that is not registered counts as a missing document.
    const TMindMapProvider* P = MindMapProviders().FindByName(FProviderName);
    return P && P->DocumentExists(FPath);
  }
  void SetEditorState(std::unique_ptr<TSelectionParcel> Parcel) override { FEditorState = std::move(Parcel); }
  void SetPath(std::string Path) override { FPath = std::move(Path); }
  void SetProviderName(std::string Name) override { FProviderName = std::move(Name); }

 private:
  std::unique_ptr<TSelectionParcel> FEditorState;
  std::string FProviderName;
  std::string FPath;
};

[[noreturn]] void RaiseInvalidStackOperation() {
  throw ZADIzuzaVevudurov("Invalid history stack operation");
}

}  // namespace

// ---- Lists

TStorageHistoryPointRef TStorageHistoryList::Pop() {
  if (FItems.empty()) RaiseInvalidStackOperation();
  TStorageHistoryPointRef P = std::move(FItems.back());
  FItems.pop_back();
  return P;
}

// The top of the stack is the back of the vector, so the points dropped beyond the limit are the
// oldest, at the front.
void TStorageHistoryList::Push(TStorageHistoryPointRef Point) {
  FItems.push_back(std::move(Point));
  while (FItems.size() > size_t(MaxStackCount)) FItems.erase(FItems.begin());
}

void TStorageHistoryList::Trim() {
  // Cuts from the end, where AddRecent leaves the oldest entries. The size test matters because
  // resize would otherwise fill a short list with null points.
  if (FItems.size() > size_t(MaxRecentCount)) FItems.resize(size_t(MaxRecentCount));
}

void TStorageHistoryList::RemoveMissing() {
  // A document on a drive that is away is not gone: it stays for when the drive is back.
  std::erase_if(FItems, [](const TStorageHistoryPointRef& P) {
    // Null points go and existing documents stay. Only missing documents reach the lines below,
    // where a path not starting with "/" is removed without asking about its drive.
    if (!P || P->DocumentExists()) return !P;
    const std::string& Path = P->GetPath();
    return !Path.starts_with('/') || PlaceStateOf(Path) != TPlaceState::psUnreachable;
  });
}

// Replaces the list in any case: a missing file or one with another root element leaves it empty.
void TStorageHistoryList::LoadFromFile(const std::string& FileName) {
  Clear();
  std::error_code Ec;
  if (!std::filesystem::exists(FileName, Ec)) return;
  try {
    TXMLDocument Doc;
    TXMLFiler::LoadFromFile(FileName, Doc);
    const TXMLElement* Root = Doc.GetDocumentElement();
    if (!Root || !SameTextAscii(Root->Name, RootName)) return;
    for (const auto& Child : Root->GetChildren()) {
      if (Child->Kind != TXMLNodeKind::xnkElement || !SameTextAscii(Child->Name, ItemName)) continue;
      FItems.push_back(TStorageHistoryManager::CreatePoint(Child->Attributes.GetValue(ProviderAttr),
                                                           Child->Attributes.GetValue(PathAttr)));
    }
  } catch (...) {
    // The failure is reported instead of passed on, and points read before it are kept.
    HandleException(std::current_exception());
  }
  Trim();
}

void TStorageHistoryList::SaveToFile(const std::string& FileName) const {
  TXMLDocument Doc;
  TXMLElement* Root = TXMLElement::Create(Doc, RootName);
  for (const TStorageHistoryPointRef& P : FItems) {
    TXMLElement* E = TXMLElement::Create(*Root, ItemName);
    // Only the provider and the path are stored, so editor state does not outlive the run.
    E->Attributes.AddIfNotEmpty(ProviderAttr, P->GetProviderName());
    E->Attributes.AddIfNotEmpty(PathAttr, P->GetPath());
  }
  TXMLFiler::SaveToFile(FileName, Doc);
}

void TRecentStorageList::AddRecent(TStorageHistoryPointRef Point) {
  if (!Point) return;
  // Removing the old entry first makes a repeated document move up instead of appearing twice:
  // adding B to A, B, C gives B, A, C.
  std::erase_if(FItems, [&](const TStorageHistoryPointRef& P) { return Point->IsSameDocument(P.get()); });
  FItems.insert(FItems.begin(), std::move(Point));
  Trim();
}

// ---- The manager

TStorageHistoryPointRef TStorageHistoryManager::CreatePoint(std::string ProviderName, std::string Path) {
  return std::make_shared<TIStorageHistoryPoint>(std::move(ProviderName), std::move(Path));
}

TRecentStorageList& TStorageHistoryManager::GetRecentList() {
  std::unique_ptr<TRecentStorageList>& Slot = EditorServices().RecentStorages;
  if (!Slot) Slot = std::make_unique<TRecentStorageList>();
  return *Slot;
}

bool TStorageHistoryManager::IsEmptyPoint(const IStorageHistoryPoint* Point) noexcept {
  return !Point || Point->GetPath().empty();
}

// Looks only at the top, so a missing document deeper down stays until the points above it are
// gone. CanGoBack and CanGoForward call this and may therefore shorten their stack.
void TStorageHistoryManager::PruneMissing(TStorageHistoryStack& Stack) {
  while (Stack.GetCount() > 0 && !Stack.Last()->DocumentExists()) Stack.Pop();
}

bool TStorageHistoryManager::CanGoBack() {
  PruneMissing(BackStack);
  return BackStack.GetCount() > 0;
}

bool TStorageHistoryManager::CanGoForward() {
  PruneMissing(ForwardStack);
  return ForwardStack.GetCount() > 0;
}

// With A, B behind and C current, going back leaves A behind, puts C on the forward stack and
// opens B. A cancel brings back A, B and removes C again.
void TStorageHistoryManager::Step(TStorageHistoryStack& From, TStorageHistoryStack& To,
                                  const TStorageHistoryPointRef& Current) {
  PruneMissing(From);
  if (From.GetCount() == 0) RaiseInvalidStackOperation();
  // What a cancelled step puts back (a push may have dropped the oldest point of To).
  const TStorageHistoryStack KeptFrom = From, KeptTo = To;
  if (!IsEmptyPoint(Current.get())) To.Push(Current);
  // Cleared first so that only a cancel made during this navigation counts.
  FStepCancelled = false;
  // Pop is evaluated before Navigate begins, so OnNavigate already sees both stacks in their new
  // state.
  Navigate(From.Pop());
  if (!std::exchange(FStepCancelled, false)) return;
  From = KeptFrom;
  To = KeptTo;
}

void TStorageHistoryManager::Back(const TStorageHistoryPointRef& Current) {
  Step(BackStack, ForwardStack, Current);
}

void TStorageHistoryManager::Forward(const TStorageHistoryPointRef& Current) {
  Step(ForwardStack, BackStack, Current);
}

void TStorageHistoryManager::RecordVisit(const TStorageHistoryPointRef& Point) {
  // A new visit makes the forward points meaningless; this happens even when the point itself is
  // empty and not recorded.
  ForwardStack.Clear();
  if (!IsEmptyPoint(Point.get())) BackStack.Push(Point);
}

void TStorageHistoryManager::Navigate(const TStorageHistoryPointRef& Point) {
  Navigating = true;
  // Resets the flag on every way out, including an exception from OnNavigate.
  TScopeExit Done([this] { Navigating = false; });
  if (OnNavigate) OnNavigate(Point);
}

// ---- Editor state

int TEditorStateWriter::IdOf(const TMindMapNode* Topic) const {
  // The id is the node's index in the map, so it finds the same topic again only while the map's
  // nodes keep their order.
  return FMap.IndexOfNode(Topic);
}

TMindMapNode* TEditorStateReader::NodeById(int Id) const {
  // An id outside the map, as from state saved when it had more nodes, gives null, which callers
  // must expect.
  return Id >= 0 && Id < FMap.GetNodeCount() ? FMap.GetNode(Id) : nullptr;
}

}  // namespace iw
