// Components: named objects that know their owner and the components they own, in the order they
// were made, and that tell interested components when they go. Memory stays with C++ owners
// (unique_ptr members); the owner list only serves searches that walk a form's components (the
// shortcut search, the action updates) and the notifications.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace iw {

enum class TOperation : unsigned char { opInsert, opRemove };

class TComponent {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const noexcept { return FName; }
  void SetName(std::string_view Value) { FName = Value; }
  TComponent* Owner() const noexcept { return FOwner; }

  // The owned components in the order they were made (a component that goes leaves the list).
  int ComponentCount() const noexcept { return static_cast<int>(FComponents.size()); }
  TComponent* Component(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }
  TComponent* FindComponent(std::string_view Name) const;

  // AComponent's Notification(this, opRemove) runs when this component goes (and the other way
  // round: the registration is mutual, as either may go first).
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Whether the idle pass should update the actions below this component: by default as the owner
  // says, and true without owner. Forms answer whether they are on screen.
  virtual bool ReceivesActionUpdates() const { return FOwner ? FOwner->ReceivesActionUpdates() : true; }

 protected:
  // Told when an owned component is made or goes (opInsert, opRemove), and when a component that
  // registered with FreeNotification goes (opRemove).
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  void RemoveComponent(TComponent* AComponent);
  std::string FName;
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  bool FDestroying = false;
};

}  // namespace iw
