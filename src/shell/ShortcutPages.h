// What the keyboard shortcuts page edits, without its widgets. The page never touches the live
// actions: it edits the copies the application object builds (the editor's actions and the
// window-level global ones), one list at a time in the key binding frame, and on OK gives every
// copy its edited shortcut; when any changed, the application stores the copies and applies them
// to every open window.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ShortCuts.h"

namespace iw {

class TActionList;
class TIdeaweaveApp;

// One action list as the page edits it: per action its caption and its (edited) shortcut, in
// action order.
class TActionListData {
 public:
  struct TItem {
    std::string Caption;
    TShortCut ShortCut = scNone;
  };
  explicit TActionListData(TActionList& List);

  TActionList& ActionList() const noexcept { return *FActionList; }
  std::vector<TItem> Items;
  // Every action takes the shortcut of its entry (index by index); true when any shortcut changed.
  bool ApplyShortCuts() const;

 private:
  TActionList* FActionList;
};

// One row of the key binding list.
struct TKeyBindingRow {
  std::string Caption;  // without its access-key mark
  TShortCut ShortCut = scNone;
  int Data = -1;  // the index of the row's entry
  bool Duplicate = false;
};

// The key binding frame's list: one row per entry, sorted by entry order or by caption, with the
// rows whose shortcuts are taken twice marked, and the focused row that the shortcut edit changes.
class TKeyBindingsCore {
 public:
  const std::vector<TKeyBindingRow>& Rows() const noexcept { return FRows; }
  // Rows rebuilt from Items; the first entry is focused, the rows are sorted, duplicates marked.
  void LoadShortCuts(const std::vector<TActionListData::TItem>& Items);
  // Every row's shortcut back into the entry it stands for.
  void StoreShortCuts(std::vector<TActionListData::TItem>& Items) const;

  bool Sorted() const noexcept { return FSorted; }
  // Sorting on the caption (ignoring case) or on the entry order; the focused entry stays focused.
  void SetSorted(bool Value);

  // The focused row, -1 for none.
  int FocusedRow() const noexcept { return FFocused; }
  void SetFocusedRow(int Row) noexcept;
  // The focused row's shortcut; scNone without a focused row.
  TShortCut FocusedShortCut() const noexcept;
  // The shortcut edit changed: the focused row takes its key, then duplicates are marked again.
  void SetFocusedShortCut(TShortCut ShortCut);

  // Whether any two rows share a shortcut text (ignoring case); their rows are marked.
  bool HasDuplicates() const noexcept { return FHasDuplicates; }

  // The text of a row's shortcut column.
  static std::string ShortCutText(TShortCut ShortCut);
  // Whether a key pressed on the list assigns itself to the focused row: not the keys that move
  // through the list (Page Up, Page Down, End, Home, Up, Down), not a lone Shift, Ctrl or Alt key,
  // not a letter without a modifier (the list's incremental search), and not Enter, Tab or Escape
  // without Ctrl or Alt (the dialog's keys).
  static bool KeyAssignsItself(TShortCut ShortCut) noexcept;

 private:
  void Sort();
  void MarkDuplicates();
  std::vector<TKeyBindingRow> FRows;
  bool FSorted = false;
  int FFocused = -1;
  bool FHasDuplicates = false;
};

// Names of the page's form state.
inline constexpr std::string_view ShortcutsFormStateName = "TIWShortcutsForm";
inline constexpr std::string_view SortOnCommandValue = "SortOnCommand";
inline constexpr std::string_view ActiveActionsValue = "ActiveActions";

// The page without its widgets: the copies of the action lists, the list shown and the frame.
class TShortcutsPageCore {
 public:
  // Without an application object the page has no lists.
  explicit TShortcutsPageCore(TIdeaweaveApp* App);
  ~TShortcutsPageCore();
  TShortcutsPageCore(const TShortcutsPageCore&) = delete;
  TShortcutsPageCore& operator=(const TShortcutsPageCore&) = delete;

  TKeyBindingsCore& Frame() noexcept { return FFrame; }
  int ListCount() const noexcept { return static_cast<int>(FLists.size()); }
  TActionListData& List(int Index) const { return *FLists.at(static_cast<size_t>(Index)); }
  // The list shown, -1 for none.
  int ActiveIndex() const noexcept { return FActiveIndex; }

  // The sorting and the list shown of the last use, from the form-state store.
  void RestoreState();
  void SaveState() const;

  // Fresh copies of the editor's and the global actions; the list that was shown is shown again.
  void LoadOptions();
  // Shows list Index (kept within the lists), keeping the frame's edits of the list shown before.
  void SelectList(int Index);
  // Gives the copies their edited shortcuts; when any changed, the application stores them and
  // applies them to every window. Answers whether anything changed.
  bool ApplyOptions();

 private:
  void StoreActive();
  void AddList(TActionList* List);
  TIdeaweaveApp* FApp;
  std::vector<std::unique_ptr<TActionListData>> FLists;
  int FActiveIndex = 0;
  TKeyBindingsCore FFrame;
};

}  // namespace iw
