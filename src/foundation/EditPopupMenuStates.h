// What the standard edit popup menus show before they open: which clipboard and style commands are
// visible and enabled for the state of their target control.
#pragma once

namespace iw {

// What a menu reads of its target when it opens.
struct TEditTargetState {
  bool HasWindow = true;  // the control exists on screen
  bool Enabled = true;
  bool ReadOnly = false;
  bool RichText = false;
  bool CanUndo = false;
  bool HasSelection = false;
  bool ClipboardHasText = false;
};

enum class TEditPopupMenuKind { epkPlain, epkRich };

struct TEditMenuItemState {
  bool Visible = true;
  bool Enabled = true;
  friend bool operator==(const TEditMenuItemState&, const TEditMenuItemState&) = default;
};

struct TEditPopupMenuState {
  bool Open = true;  // false: the opening is cancelled silently
  TEditMenuItemState Undo, Cut, Copy, Paste, SelectAll;
  // Rich menu only: the four font styles and the Script style submenu.
  TEditMenuItemState Styles{false, false}, Script{false, false};
};

// The plain menu looks only at the selection, the undo buffer and the clipboard; the rich menu also
// keeps a read-only target from Cut and Paste and shows its style commands only in rich-text mode.
TEditPopupMenuState EditPopupMenuState(TEditPopupMenuKind Kind, const TEditTargetState& Target);

}  // namespace iw
