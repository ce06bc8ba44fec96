// The standard edit popup menus' enabling rules.
#include "foundation/EditPopupMenuStates.h"

namespace iw {

TEditPopupMenuState EditPopupMenuState(TEditPopupMenuKind Kind, const TEditTargetState& Target) {
  TEditPopupMenuState S;
  // Callers must test Open first: the items still hold their defaults here, so Cut and Paste read
  // as enabled.
  if (!Target.HasWindow) {
    S.Open = false;
    return S;
  }
  S.Undo.Enabled = Target.CanUndo;
  S.Cut.Enabled = Target.HasSelection;
  S.Copy.Enabled = S.Cut.Enabled;
  S.Paste.Enabled = Target.ClipboardHasText;
  if (Kind == TEditPopupMenuKind::epkPlain) return S;
  // Copy took its state from Cut above, so this later override leaves it alone: selected read-only
  // text can still be copied.
  if (Target.ReadOnly) S.Cut.Enabled = S.Paste.Enabled = false;
  const bool Writable = Target.Enabled && !Target.ReadOnly;
  S.Styles = {Target.RichText, Target.RichText && Writable};
  S.Script = {Target.RichText, Writable};
  return S;
}

}  // namespace iw
