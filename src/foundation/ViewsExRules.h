// The decisions of the extended list and tree views and the hot key control, without a display:
// the guard against label editing by the focusing click, where a moved item ends, the width of a
// filling last column, where the empty text starts, whether a saved selection still fits, the
// automatic scrolling while dragging, and the keys the tree and the hot key control take.
#pragma once

#include <optional>
#include <vector>

#include "platform/ShortCuts.h"

namespace iw {

class TImageList;

// The edit state of a view: the first click after the control got the focus never starts label
// editing, so that focusing a list by clicking its selected item does not open the editor.
enum class TLabelEditState { lesIdle, lesFocused, lesClickedAfterFocus };

class TLabelEditGuard {
 public:
  // ControlEditState: off, the guard never refuses.
  bool Enabled = true;

  TLabelEditState State() const noexcept { return FState; }
  void FocusIn() noexcept;
  void FocusOut() noexcept;
  void ButtonDown() noexcept;
  void KeyDown() noexcept;
  // Programmatic edits always start.
  void Reset() noexcept { FState = TLabelEditState::lesIdle; }
  // Asked when the view would start editing: no (once) right after the focusing click.
  bool MayEdit() noexcept;

 private:
  TLabelEditState FState = TLabelEditState::lesIdle;
};

// MoveItem(From, To) inserts at To in the list as it is before the item is removed, so an item
// moving down ends one place above To. The index it ends at.
int MovedItemIndex(int FromIndex, int ToIndex) noexcept;

// The width of a last column that fills the client width; nullopt when there is no column or the
// other columns already take more than the client width.
std::optional<int> LastColumnWidth(int ClientWidth, const std::vector<int>& ColumnWidths);

// The top of a view's empty text in a rectangle starting at RectTop: half a text height below it
// when one and a half text heights fit, else at the top.
int EmptyTextTop(int RectTop, int RectHeight, int TextHeight) noexcept;

// Selection kept while a list view's window is gone: restored only when it still has one entry
// per item.
class TSavedSelection {
 public:
  void Save(std::vector<bool> Selected, int FocusedIndex);
  bool Saved() const noexcept { return FSaved; }
  // The selection to restore for ItemCount items, nullopt when it no longer fits; the saved
  // selection is gone afterwards either way.
  std::optional<std::vector<bool>> TakeSelection(int ItemCount);
  // The saved focused item, -1 for none; gone afterwards.
  int TakeFocused() noexcept;

 private:
  bool FSaved = false;
  std::vector<bool> FSelected;
  int FFocused = -1;
};

// Automatic scrolling of a list while something is dragged over its top or bottom zone; the timer
// interval speeds up from AutoScrollInterval to MinAutoScrollInterval by quarters.
enum class TAutoScrollDirection { asdNone, asdUp, asdDown };

struct TScrollZone {
  int Top = 0;
  int Bottom = 0;  // exclusive
  bool Contains(int Y) const noexcept { return Y >= Top && Y < Bottom; }
};

class TAutoScroller {
 public:
  static constexpr int LowestInterval = 50;

  bool Enabled = true;  // AutoScrollEnabled
  int AutoScrollInterval() const noexcept { return FAutoScrollInterval; }
  void SetAutoScrollInterval(int Value) noexcept;
  int MinAutoScrollInterval() const noexcept { return FMinAutoScrollInterval; }
  void SetMinAutoScrollInterval(int Value) noexcept;
  int AutoScrollDelay = 750;  // stored only
  // After the settings were loaded: the least interval is never above the starting one.
  void SettingsLoaded() noexcept;

  // A drag entered a client area of ClientHeight pixels whose top visible row is RowHeight high
  // (0 without items).
  void Enter(int ClientHeight, int RowHeight, bool HasItems, int Y);
  void Move(int Y, bool HasItems);
  void Leave() noexcept;
  // A timer tick: the next interval, and how far to scroll (negative up, 0 not at all) for a list
  // whose top visible row is TopIndex of ItemCount with VisibleRows rows on screen.
  int Tick(int TopIndex, int VisibleRows, int ItemCount);

  TAutoScrollDirection Direction() const noexcept { return FDirection; }
  bool TimerRunning() const noexcept { return FTimerRunning; }
  int Interval() const noexcept { return FInterval; }
  int ScrollStep() const noexcept { return FStep; }
  TScrollZone TopZone() const noexcept { return FTopZone; }
  TScrollZone BottomZone() const noexcept { return FBottomZone; }

 private:
  int FAutoScrollInterval = 250;
  int FMinAutoScrollInterval = 100;
  TAutoScrollDirection FDirection = TAutoScrollDirection::asdNone;
  bool FTimerRunning = false;
  int FInterval = 250;
  int FStep = 0;
  TScrollZone FTopZone, FBottomZone;
};

// What the tree view does with a key while no label is edited.
enum class TTreeKeyCommand { tkcNone, tkcCollapseAll, tkcExpandAll, tkcCollapseSiblings, tkcExpandSiblings };
TTreeKeyCommand TreeKeyCommand(TShortCut Key) noexcept;

// The hot key control's own rule: Delete with Shift, Ctrl or Alt becomes the hot key (the plain
// control would take it as clearing). Other keys: Backspace and Delete alone clear, Tab and Escape
// without modifiers and lone modifier keys pass, anything else becomes the hot key.
enum class THotKeyAction { hkaPass, hkaClear, hkaSet };
struct THotKeyKey {
  THotKeyAction Action = THotKeyAction::hkaPass;
  TShortCut HotKey = scNone;
};
THotKeyKey HotKeyKey(TShortCut Pressed) noexcept;

// Appends image Index of Source to Target; its index in Target.
int AddImageToList(const TImageList& Source, TImageList& Target, int Index);

}  // namespace iw
