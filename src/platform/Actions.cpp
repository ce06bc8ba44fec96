// Actions, action lists and the idle pass that updates them.
#include "platform/Actions.h"

#include <glib.h>

#include <algorithm>

#include "platform/Notices.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

struct TUpdateState {
  std::vector<TActionList*> Lists;
  guint Source = 0;
  unsigned Passes = 0;
  bool InPass = false;
};

TUpdateState& Updates() {
  static TUpdateState S;
  return S;
}

gboolean RunPass(gpointer) {
  Updates().Source = 0;
  try {
    RunActionUpdates();
  } catch (...) {
    HandleException(std::current_exception());
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

TActionLink::TActionLink(TAction& Action, std::function<void(TAction&)> Changed)
    : FAction(&Action), FChanged(std::move(Changed)) {
  Action.FLinks.push_back(this);
}

TActionLink::~TActionLink() {
  if (FAction) {
    auto& L = FAction->FLinks;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
  }
}

TAction::TAction(TActionList& List, std::string_view Name) : TComponent(&List), FList(&List) {
  SetName(Name);
}

TAction::~TAction() {
  for (TActionLink* L : FLinks) L->FAction = nullptr;
}

int TAction::Index() const {
  return FList->IndexOf(*this);
}

void TAction::Change() {
  // A snapshot: a link may be destroyed while an earlier one is told.
  std::vector<TActionLink*> Snapshot = FLinks;
  for (TActionLink* L : Snapshot) {
    if (std::find(FLinks.begin(), FLinks.end(), L) == FLinks.end()) continue;
    if (L->FChanged) L->FChanged(*this);
  }
}

void TAction::SetCaption(std::string_view Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Change();
}

void TAction::SetHint(std::string_view Value) {
  if (FHint == Value) return;
  FHint = Value;
  Change();
}

void TAction::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Change();
}

void TAction::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  FShortCut = Value;
  Change();
}

void TAction::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  if (Value && FGroupIndex > 0)
    for (int I = 0; I < FList->ActionCount(); ++I) {
      TAction& A = FList->Action(I);
      if (&A != this && A.FGroupIndex == FGroupIndex) A.SetChecked(false);
    }
  Change();
}

void TAction::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Change();
}

void TAction::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Change();
}

void TAction::SetGroupIndex(int Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // A checked member of the new group unchecks the others.
  if (FChecked && FGroupIndex > 0) {
    FChecked = false;
    SetChecked(true);
    return;
  }
  Change();
}

bool TAction::Update() {
  if (FList->OnUpdate && FList->OnUpdate(*this)) return true;
  if (!OnUpdate) return false;
  OnUpdate(*this);
  return true;
}

bool TAction::Execute() {
  Update();
  if (!FEnabled) return false;
  if (FAutoCheck && (!FChecked || FGroupIndex == 0)) SetChecked(!FChecked);
  if (!OnExecute) return false;
  OnExecute(*this);
  return true;
}

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {
  Updates().Lists.push_back(this);
}

TActionList::~TActionList() {
  auto& L = Updates().Lists;
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
  // The actions go before the list's own parts; their links see the action vanish.
  while (!FActions.empty()) FActions.pop_back();
}

TAction& TActionList::AddAction(std::string_view Name) {
  FActions.push_back(std::make_unique<TAction>(*this, Name));
  return *FActions.back();
}

TAction* TActionList::FindAction(std::string_view Name) const {
  if (Name.empty()) return nullptr;
  for (const auto& A : FActions)
    if (SameTextAscii(A->Name(), Name)) return A.get();
  return nullptr;
}

int TActionList::IndexOf(const TAction& Action) const {
  for (size_t I = 0; I < FActions.size(); ++I)
    if (FActions[I].get() == &Action) return static_cast<int>(I);
  return -1;
}

void TActionList::SetImages(TImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  for (const auto& A : FActions) A->Change();
}

bool TActionList::IsShortCut(TShortCut ShortCut) {
  if (ShortCut == scNone) return false;
  for (const auto& A : FActions)
    if (A->ShortCut() == ShortCut) {
      // A key press is a user action of its own: its failure is shown, and the key is used up.
      try {
        return A->Execute();
      } catch (...) {
        HandleException(std::current_exception());
        return true;
      }
    }
  return false;
}

void TActionList::UpdateActions() {
  // By index: an update handler may add actions.
  for (size_t I = 0; I < FActions.size(); ++I) FActions[I]->Update();
}

void RequestActionUpdate() {
  TUpdateState& S = Updates();
  // Requests made by the update handlers themselves are dropped, so a pass never asks for the next.
  if (S.Source || S.InPass) return;
  // After the redraws of the input that asked for it, as an idle handler ran after painting.
  S.Source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunPass, nullptr, nullptr);
}

bool ActionUpdatePending() noexcept {
  return Updates().Source != 0;
}

void RunActionUpdates() {
  TUpdateState& S = Updates();
  if (S.Source) {
    g_source_remove(S.Source);
    S.Source = 0;
  }
  ++S.Passes;
  S.InPass = true;
  struct TPassEnd {
    ~TPassEnd() { Updates().InPass = false; }
  } PassEnd;
  // A snapshot: an update handler may make or free lists.
  std::vector<TActionList*> Snapshot = S.Lists;
  for (TActionList* L : Snapshot) {
    if (std::find(S.Lists.begin(), S.Lists.end(), L) == S.Lists.end()) continue;
    if (L->ReceivesActionUpdates()) L->UpdateActions();
  }
}

bool ActionUpdateInProgress() noexcept {
  return Updates().InPass;
}

unsigned ActionUpdatePassCount() noexcept {
  return Updates().Passes;
}

}  // namespace iw
