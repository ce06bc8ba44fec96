/*
 * Carries shortcuts from action lists through an editable, sortable list of rows and back.
 * LoadOptions copies each list's captions and shortcuts into entries, and SelectList loads one
 * list's entries into the frame. Edits live in the frame's rows until StoreActive writes them to
 * the entries, which happens before another list is shown and before ApplyOptions passes the
 * entries to the actions. Each row keeps its entry's index in Data, so sorting never loses the
 * link between them. RestoreState belongs before LoadOptions, which reads the restored index.
 */
#include "shell/ShortcutPages.h"

#include <algorithm>

#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/KeyBindings.h"
#include "platform/Actions.h"
#include "platform/SysUtils.h"
#include "shell/IWApps.h"

namespace iw {

TActionListData::TActionListData(TActionList& List) : FActionList(&List) {
  Items.reserve(static_cast<size_t>(List.ActionCount()));
  for (int I = 0; I < List.ActionCount(); ++I) Items.push_back({List.Action(I).Caption(), List.Action(I).ShortCut()});
}

bool TActionListData::ApplyShortCuts() const {
  bool Changed = false;
  // The action list may have changed length since it was copied, so only indexes present in both
  // are touched.
  const int Count = std::min(FActionList->ActionCount(), static_cast<int>(Items.size()));
  for (int I = 0; I < Count; ++I) {
    TAction& Action = FActionList->Action(I);
    const TShortCut ShortCut = Items[static_cast<size_t>(I)].ShortCut;
    if (Action.ShortCut() == ShortCut) continue;
    Action.SetShortCut(ShortCut);
    Changed = true;
  }
  return Changed;
}

// --- TKeyBindingsCore

std::string TKeyBindingsCore::ShortCutText(TShortCut ShortCut) {
  return ShortCutToStoredText(ShortCut);
}

bool TKeyBindingsCore::KeyAssignsItself(TShortCut ShortCut) noexcept {
  const uint8_t Key = ShortCutKey(ShortCut);
  switch (Key) {
    case 0:
    case vkPrior:
    case vkNext:
    case vkEnd:
    case vkHome:
    case vkUp:
    case vkDown:
    case vkShift:
    case vkControl:
    case vkMenu:
      return false;
    default:
      break;
  }
  // Enter, Tab and Escape without Ctrl or Alt belong to the dialog: they confirm it, move the
  // focus and cancel it (the Special Keys menu assigns Enter and Tab).
  const bool CtrlOrAlt = (ShortCut & (scCtrl | scAlt)) != 0;
  // Shift does not count here, so Shift+Tab is refused like Tab, while Ctrl+Tab passes.
  if (!CtrlOrAlt && (Key == vkReturn || Key == vkTab || Key == vkEscape)) return false;
  const bool Modified = CtrlOrAlt || (ShortCut & scShift) != 0;
  // A plain Q is refused but Shift+Q passes; a plain digit passes too, as its code lies below 'A'.
  return Modified || Key < 'A' || Key > 'Z';
}

void TKeyBindingsCore::LoadShortCuts(const std::vector<TActionListData::TItem>& Items) {
  FRows.clear();
  FRows.reserve(Items.size());
  for (size_t I = 0; I < Items.size(); ++I)
    FRows.push_back({StripHotkey(Items[I].Caption), Items[I].ShortCut, static_cast<int>(I), false});
  FFocused = FRows.empty() ? -1 : 0;
  Sort();
  MarkDuplicates();
}

void TKeyBindingsCore::StoreShortCuts(std::vector<TActionListData::TItem>& Items) const {
  for (const TKeyBindingRow& Row : FRows)
    if (Row.Data >= 0 && Row.Data < static_cast<int>(Items.size()))
      Items[static_cast<size_t>(Row.Data)].ShortCut = Row.ShortCut;
}

void TKeyBindingsCore::SetSorted(bool Value) {
  FSorted = Value;
  Sort();
}

void TKeyBindingsCore::Sort() {
  // Rows move while sorting, so the focus is remembered by entry index and looked up again
  // afterwards.
  const int FocusedData = FFocused >= 0 ? FRows[static_cast<size_t>(FFocused)].Data : -1;
  std::stable_sort(FRows.begin(), FRows.end(), [this](const TKeyBindingRow& A, const TKeyBindingRow& B) {
    if (FSorted) {
      const int C = CompareTextAscii(A.Caption, B.Caption);
      if (C != 0) return C < 0;
    }
    // Breaks ties between equal captions and, with sorting off, restores the entry order.
    return A.Data < B.Data;
  });
  FFocused = -1;
  for (size_t I = 0; I < FRows.size(); ++I)
    if (FRows[I].Data == FocusedData) FFocused = static_cast<int>(I);
}

void TKeyBindingsCore::SetFocusedRow(int Row) noexcept {
  FFocused = Row >= 0 && Row < static_cast<int>(FRows.size()) ? Row : -1;
}

TShortCut TKeyBindingsCore::FocusedShortCut() const noexcept {
  return FFocused >= 0 ? FRows[static_cast<size_t>(FFocused)].ShortCut : scNone;
}

void TKeyBindingsCore::SetFocusedShortCut(TShortCut ShortCut) {
  if (FFocused >= 0) FRows[static_cast<size_t>(FFocused)].ShortCut = ShortCut;
  MarkDuplicates();
}

void TKeyBindingsCore::MarkDuplicates() {
  FHasDuplicates = false;
  std::vector<std::string> Texts;
  Texts.reserve(FRows.size());
  for (TKeyBindingRow& Row : FRows) {
    Row.Duplicate = false;
    Texts.push_back(ShortCutText(Row.ShortCut));
  }
  for (size_t I = 0; I < FRows.size(); ++I) {
    // Rows whose shortcut has no text never count as duplicates of each other.
    if (Texts[I].empty()) continue;
    for (size_t J = I + 1; J < FRows.size(); ++J) {
      if (!SameTextAscii(Texts[I], Texts[J])) continue;
      FRows[I].Duplicate = FRows[J].Duplicate = true;
      FHasDuplicates = true;
    }
  }
}

// --- TShortcutsPageCore

TShortcutsPageCore::TShortcutsPageCore(TIdeaweaveApp* App) : FApp(App) {}
TShortcutsPageCore::~TShortcutsPageCore() = default;

void TShortcutsPageCore::RestoreState() {
  TDictionary State;
  if (!FormStateStore().GetStateDictionary(ShortcutsFormStateName, State)) return;
  FFrame.SetSorted(State.GetBool(SortOnCommandValue, FFrame.Sorted()));
  FActiveIndex = State.GetInteger(ActiveActionsValue, FActiveIndex);
}

void TShortcutsPageCore::SaveState() const {
  TDictionary State;
  State.AddBool(SortOnCommandValue, FFrame.Sorted());
  State.AddInteger(ActiveActionsValue, FActiveIndex);
  FormStateStore().SetStateDictionary(ShortcutsFormStateName, State);
}

void TShortcutsPageCore::AddList(TActionList* List) {
  if (!List) return;
  for (const auto& Data : FLists)
    if (&Data->ActionList() == List) return;
  FLists.push_back(std::make_unique<TActionListData>(*List));
}

void TShortcutsPageCore::LoadOptions() {
  FLists.clear();
  const int Wanted = FActiveIndex;
  // With -1, SelectList neither returns early when the wanted index is unchanged nor lets
  // StoreActive write the frame's old rows over the fresh copies.
  FActiveIndex = -1;
  if (FApp) {
    FApp->BuildShortcutActionLists();
    AddList(FApp->EditorShortcutActions());
    AddList(FApp->GlobalShortcutActions());
  }
  SelectList(Wanted);
}

void TShortcutsPageCore::SelectList(int Index) {
  // A stored index out of range shows the nearest list.
  Index = FLists.empty() ? -1 : std::clamp(Index, 0, ListCount() - 1);
  if (Index == FActiveIndex) return;
  // Must run while FActiveIndex still names the list whose rows the frame holds; otherwise the
  // edits would land in the wrong list.
  StoreActive();
  FActiveIndex = Index;
  if (Index >= 0) FFrame.LoadShortCuts(List(Index).Items);
}

void TShortcutsPageCore::StoreActive() {
  // The range check matters because FActiveIndex starts at 0 with no lists, and keeps its value
  // when ApplyOptions clears them.
  if (FActiveIndex >= 0 && FActiveIndex < ListCount()) FFrame.StoreShortCuts(List(FActiveIndex).Items);
}

bool TShortcutsPageCore::ApplyOptions() {
  StoreActive();
  bool Changed = false;
  // ApplyShortCuts stands left of the || so that it runs for every list, even after one has
  // changed.
  for (const auto& Data : FLists) Changed = Data->ApplyShortCuts() || Changed;
  if (!Changed) return false;
  // Storing frees the copies.
  FLists.clear();
  // FApp is set here: a change needs a list, and LoadOptions adds lists only when there is an
  // application object.
  FApp->StoreShortcuts();
  return true;
}

}  // namespace iw
