// The owner tree and the free notifications of components.
#include "platform/Components.h"

#include <algorithm>

#include "platform/SysUtils.h"

namespace iw {

// Keeps the owner lists and the mutual notification lists consistent when components go in any
// order. Construction enters a component in its owner's list; destruction tells the registered
// components, then leaves the owner, then orphans what is still owned. The lists hold plain
// pointers and free nothing.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) {
    FOwner->FComponents.push_back(this);
    // Derived constructors have not run yet, so the owner's handler sees a bare, unnamed
    // TComponent.
    FOwner->Notification(this, TOperation::opInsert);
  }
}

TComponent::~TComponent() {
  // Keeps RemoveComponent from notifying this object if an owned component is destroyed during the
  // calls below.
  FDestroying = true;
  // Those that asked to be told; each may unregister others while it is told.
  while (!FFreeNotifies.empty()) {
    TComponent* C = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // Both sides are unlinked before the call, so C may even be destroyed by its handler without
    // leaving a stale entry here.
    auto& Theirs = C->FFreeNotifies;
    Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
    C->Notification(this, TOperation::opRemove);
  }
  // An owner that also registered for the notification gets opRemove a second time here.
  if (FOwner) FOwner->RemoveComponent(this);
  // Owned components that outlive their owner (their C++ owner is elsewhere) lose it.
  for (TComponent* C : FComponents) C->FOwner = nullptr;
}

TComponent* TComponent::FindComponent(std::string_view Name) const {
  // Unnamed components have an empty name, so an empty search would find the first of them.
  if (Name.empty()) return nullptr;
  for (TComponent* C : FComponents)
    if (SameTextAscii(C->FName, Name)) return C;
  return nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  auto& Theirs = AComponent->FFreeNotifies;
  if (std::find(Theirs.begin(), Theirs.end(), this) == Theirs.end()) Theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
  auto& Theirs = AComponent->FFreeNotifies;
  Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::RemoveComponent(TComponent* AComponent) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
  // The list is already shortened when the handler runs.
  if (!FDestroying) Notification(AComponent, TOperation::opRemove);
}

}  // namespace iw
