// Rules of the extended list and tree views and the hot key control.
#include "foundation/ViewsExRules.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/ImageLists.h"

namespace iw {

// Decides how list and tree views react to focus, clicks, keys, dragging and lost windows, working
// only on numbers and flags that the caller passes in and leaving the caller to act on the
// results. The label edit guard and the auto scroller are small state machines driven by event
// calls, while the saved selection is handed back once. A drag must begin with Enter, which sets
// the zones and the step that Move and Tick rely on. The remaining functions keep no state.
void TLabelEditGuard::FocusIn() noexcept {
  if (Enabled) FState = TLabelEditState::lesFocused;
}

void TLabelEditGuard::FocusOut() noexcept {
  if (Enabled) FState = TLabelEditState::lesIdle;
}

void TLabelEditGuard::ButtonDown() noexcept {
  if (!Enabled) return;
  // Only a press directly after FocusIn arms the refusal; a second press returns to idle, so
  // editing may start.
  FState = FState == TLabelEditState::lesFocused ? TLabelEditState::lesClickedAfterFocus : TLabelEditState::lesIdle;
}

void TLabelEditGuard::KeyDown() noexcept {
  if (Enabled) FState = TLabelEditState::lesIdle;
}

bool TLabelEditGuard::MayEdit() noexcept {
  if (!Enabled || FState != TLabelEditState::lesClickedAfterFocus) return true;
  // The refusal uses up the state, so the next request is granted.
  FState = TLabelEditState::lesIdle;
  return false;
}

int MovedItemIndex(int FromIndex, int ToIndex) noexcept {
  // Moving 2 to 5 ends at 4, because removing the item shifts the later ones up; moving 5 to 2
  // ends at 2.
  return ToIndex > FromIndex ? ToIndex - 1 : ToIndex;
}

std::optional<int> LastColumnWidth(int ClientWidth, const std::vector<int>& ColumnWidths) {
  if (ColumnWidths.empty()) return std::nullopt;
  // Subtracts every width but the last from the client width: 300 with columns 100, 80 and 50
  // leaves 120. The last column's present width plays no part.
  const int Width = std::accumulate(ColumnWidths.begin(), ColumnWidths.end() - 1, ClientWidth, std::minus<int>());
  if (Width < 0) return std::nullopt;
  return Width;
}

int EmptyTextTop(int RectTop, int RectHeight, int TextHeight) noexcept {
  // The comparison is strict: with a text height of 16, a rectangle 25 high moves the text down by
  // 8, one 24 high does not.
  return TextHeight * 3 / 2 < RectHeight ? RectTop + TextHeight / 2 : RectTop;
}

void TSavedSelection::Save(std::vector<bool> Selected, int FocusedIndex) {
  FSelected = std::move(Selected);
  FFocused = FocusedIndex;
  FSaved = true;
}

std::optional<std::vector<bool>> TSavedSelection::TakeSelection(int ItemCount) {
  std::optional<std::vector<bool>> Result;
  if (FSaved && static_cast<int>(FSelected.size()) == ItemCount) Result = std::move(FSelected);
  // Dropped even when the count did not match, so an outdated selection cannot be restored later.
  // FFocused stays until TakeFocused is called.
  FSelected.clear();
  FSaved = false;
  return Result;
}

int TSavedSelection::TakeFocused() noexcept {
  return std::exchange(FFocused, -1);
}

void TAutoScroller::SetAutoScrollInterval(int Value) noexcept {
  FAutoScrollInterval = std::max(Value, LowestInterval);
}

void TAutoScroller::SetMinAutoScrollInterval(int Value) noexcept {
  FMinAutoScrollInterval = std::max(Value, LowestInterval);
}

void TAutoScroller::SettingsLoaded() noexcept {
  // Going through the setter keeps the lower bound: a least interval of 100 with a starting one of
  // 80 becomes 80.
  SetMinAutoScrollInterval(std::min(FMinAutoScrollInterval, FAutoScrollInterval));
}

void TAutoScroller::Enter(int ClientHeight, int RowHeight, bool HasItems, int Y) {
  if (!Enabled) return;
  // Clears the direction of an earlier drag; otherwise Move would see no change in the same zone
  // and would not start the timer.
  Leave();
  if (HasItems) {
    FStep = RowHeight;
    // The zones share what is left beside two rows, at most one row each. Height 200 with rows of
    // 20 gives 0 to 40 and 180 to 200; height 30 gives a Zone of 0 and an empty bottom zone.
    const int Zone = std::max(0, std::min((ClientHeight - 2 * RowHeight) / 2, RowHeight));
    FTopZone = {0, RowHeight + Zone};
    FBottomZone = {ClientHeight - Zone, ClientHeight};
  }
  Move(Y, HasItems);
}

void TAutoScroller::Move(int Y, bool HasItems) {
  if (!Enabled || !HasItems) return;
  TAutoScrollDirection New = TAutoScrollDirection::asdNone;
  if (FTopZone.Contains(Y))
    New = TAutoScrollDirection::asdUp;
  else if (FBottomZone.Contains(Y))
    New = TAutoScrollDirection::asdDown;
  // Moving within a zone keeps the timer and the speed reached so far.
  if (New == FDirection) return;
  FTimerRunning = false;
  FDirection = New;
  if (New != TAutoScrollDirection::asdNone) {
    FInterval = FAutoScrollInterval;
    FTimerRunning = true;
  }
}

void TAutoScroller::Leave() noexcept {
  FTimerRunning = false;
  FDirection = TAutoScrollDirection::asdNone;
}

int TAutoScroller::Tick(int TopIndex, int VisibleRows, int ItemCount) {
  if (TopIndex < 0 || !FTimerRunning) return 0;
  // A starting interval lowered during the scroll takes effect at once; otherwise each tick cuts
  // the interval by a quarter, as from 250 to 187 to 140.
  if (FAutoScrollInterval < FInterval)
    FInterval = FAutoScrollInterval;
  else if (FInterval > FMinAutoScrollInterval)
    FInterval = FInterval * 3 / 4;
  if (FDirection == TAutoScrollDirection::asdUp && TopIndex > 0) return -FStep;
  if (FDirection == TAutoScrollDirection::asdDown && TopIndex + VisibleRows < ItemCount) return FStep;
  return 0;
}

TTreeKeyCommand TreeKeyCommand(TShortCut Key) noexcept {
  // The whole shortcut is compared, so Ctrl+Shift+Left matches no case.
  switch (Key) {
    case scCtrl | vkLeft:
      return TTreeKeyCommand::tkcCollapseAll;
    case scCtrl | vkRight:
      return TTreeKeyCommand::tkcExpandAll;
    case scShift | vkLeft:
      return TTreeKeyCommand::tkcCollapseSiblings;
    case scShift | vkRight:
      return TTreeKeyCommand::tkcExpandSiblings;
    default:
      return TTreeKeyCommand::tkcNone;
  }
}

THotKeyKey HotKeyKey(TShortCut Pressed) noexcept {
  const uint8_t Key = ShortCutKey(Pressed);
  const bool Modified = (Pressed & (scShift | scCtrl | scAlt)) != 0;
  if (Key == scNone || Key == vkShift || Key == vkControl || Key == vkMenu) return {};
  // With a modifier held these exceptions do not apply, so Ctrl+Tab is set as a hot key just like
  // Ctrl+Delete.
  if (!Modified) {
    if (Key == vkBack || Key == vkDelete) return {THotKeyAction::hkaClear, scNone};
    if (Key == vkTab || Key == vkEscape) return {};
  }
  return {THotKeyAction::hkaSet, Pressed};
}

int AddImageToList(const TImageList& Source, TImageList& Target, int Index) {
  // Taken before Add, the old count is the index of the appended image.
  const int Count = Target.Count();
  Target.Add(Source.Get(Index));
  return Count;
}

}  // namespace iw
