// The current editor and the editor observer hub.
#include "foundation/EditorInterfaces.h"
#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"

#include <algorithm>

namespace iw {

namespace {
IMindMapEditorInterfacePtr& CurrentEditorRef() {
  AssertMainThread();
  // Starting with a null editor lets callers use the result without a null test before any editor
  // has been set.
  static IMindMapEditorInterfacePtr Editor = std::make_shared<TNullEditorInterface>();
  return Editor;
}
}  // namespace

IMindMapEditorInterfacePtr CurrentEditor() {
  return CurrentEditorRef();
}

void SetCurrentEditor(IMindMapEditorInterfacePtr Editor) {
  NoteHookInstalled("SetCurrentEditor", static_cast<bool>(Editor));
  CurrentEditorRef() = Editor ? std::move(Editor) : std::make_shared<TNullEditorInterface>();
}

void ReleaseCurrentEditor(const IMindMapEditorInterface* Editor) {
  // Compares first, so an editor that closes after another became current does not displace its
  // successor.
  if (CurrentEditorRef().get() == Editor) SetCurrentEditor(nullptr);
}

TMindMapEditorObserver::TMindMapEditorObserver() : TMindMapEditorObserver(EditorObservers()) {}

TMindMapEditorObserver::TMindMapEditorObserver(TEditorObserversNexus& Hub) {
  Hub.AddObserver(this);
}

TMindMapEditorObserver::~TMindMapEditorObserver() {
  if (FHub) FHub->RemoveObserver(this);
}

TEditorObserversNexus::~TEditorObserversNexus() {
  // A hub may die before its observers. Clearing their back pointers keeps their destructors from
  // calling into the destroyed hub.
  for (TEntry& E : FObservers) E.Observer->FHub = nullptr;
}

void TEditorObserversNexus::AddObserver(TMindMapEditorObserver* Observer) {
  if (!Observer) return;
  for (const TEntry& E : FObservers)
    if (E.Observer == Observer) return;
  // An observer belongs to one hub at a time.
  if (Observer->FHub && Observer->FHub != this) Observer->FHub->RemoveObserver(Observer);
  // A fresh serial is given on every registration, so an observer that is removed and added again
  // counts as a new entry and moves to the end of the order.
  FObservers.push_back({Observer, FNextSerial++});
  // Must follow the removal from the old hub, which resets this pointer to null.
  Observer->FHub = this;
}

void TEditorObserversNexus::RemoveObserver(TMindMapEditorObserver* Observer) {
  auto It = std::find_if(FObservers.begin(), FObservers.end(), [&](const TEntry& E) { return E.Observer == Observer; });
  if (It == FObservers.end()) return;
  FObservers.erase(It);
  Observer->FHub = nullptr;
}

bool TEditorObserversNexus::IsRegistered(const TEntry& E) const noexcept {
  // Compares addresses without dereferencing them, since the observer may be gone. If the one with
  // serial 3 is destroyed and another is built at its address with serial 4, the old entry matches
  // nothing and the newcomer is not called in this broadcast.
  return std::any_of(FObservers.begin(), FObservers.end(),
                     [&](const TEntry& X) { return X.Observer == E.Observer && X.Serial == E.Serial; });
}

void TEditorObserversNexus::NotifyDocumentChanged(IMindMapEditorInterface* Editor, TMindMapStorage* Storage) {
  // Handlers may add or remove observers, which would invalidate iterators into the live list, so
  // the loop walks a copy.
  const std::vector<TEntry> Snapshot = FObservers;
  for (const TEntry& E : Snapshot) {
    if (!IsRegistered(E)) continue;
    // A copy, so that a handler may destroy its own observer.
    auto Handler = E.Observer->OnDocumentChanged;
    if (Handler) Handler(Editor, Storage);
  }
}

void TEditorObserversNexus::NotifyStorageMoved(TMindMapStorage* Storage) {
  const std::vector<TEntry> Snapshot = FObservers;
  for (const TEntry& E : Snapshot) {
    if (!IsRegistered(E)) continue;
    // Copied for the same reason as in NotifyDocumentChanged: the running function must outlive
    // its observer.
    auto Handler = E.Observer->OnStorageMoved;
    if (Handler) Handler(Storage);
  }
}

TEditorObserversNexus& EditorObservers() {
  AssertMainThread();
  static TEditorObserversNexus Hub;
  return Hub;
}

}  // namespace iw
