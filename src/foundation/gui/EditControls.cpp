// The extended edit and combo box.
#include "foundation/gui/EditControls.h"

#include <gdk/gdkkeysyms.h>

#include "foundation/AutoCompletion.h"

namespace iw {

namespace {

// Passes key presses in an entry through the completion rules, and opens a combo box's list on the
// Down key. TEditEx takes a snapshot of text and selection, lets a completion function change it
// and writes it back with Apply when that function reports success. Keys not consumed this way go
// on to the Gtk base class.
TCompletionEditState StateOf(Gtk::Entry& Edit) {
  TCompletionEditState S;
  S.Text = Edit.get_text();
  int Start = 0, End = 0;
  if (Edit.get_selection_bounds(Start, End)) {
    S.SelStart = Start;
    S.SelEnd = End;
  } else {
    S.SelStart = S.SelEnd = Edit.get_position();
  }
  return S;
}

// The text goes first because set_text resets the selection. Equal text is not set again, which
// avoids a needless change signal.
void Apply(Gtk::Entry& Edit, const TCompletionEditState& S) {
  if (Edit.get_text() != S.Text) Edit.set_text(S.Text);
  Edit.select_region(S.SelStart, S.SelEnd);
  if (S.SelStart == S.SelEnd) Edit.set_position(S.SelStart);
}

}  // namespace

TEditEx::TEditEx() = default;

void TEditEx::SetAutoComplete(bool Value) {
  // Setting the same value again must not replace the list, or its candidates would be lost.
  if (Value == AutoComplete()) return;
  FCandidates = Value ? TIStringList::Create() : nullptr;
}

bool TEditEx::AutoCompleteText(std::string_view Prefix) {
  if (!FCandidates) return false;
  TCompletionEditState S = StateOf(*this);
  if (!iw::AutoCompleteText(FCandidates->GetList(), Prefix, S)) return false;
  Apply(*this, S);
  return true;
}

bool TEditEx::on_key_press_event(GdkEventKey* Event) {
  const bool Plain = !(Event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK));
  if (FCandidates && Plain && get_editable()) {
    if (Event->keyval == GDK_KEY_BackSpace) {
      TCompletionEditState S = StateOf(*this);
      if (AutoCompleteBackspace(S)) Apply(*this, S);
      // Consumed even when nothing was applied, so the entry's own deletion does not run as well.
      return true;
    }
    const gunichar C = gdk_keyval_to_unicode(Event->keyval);
    // Keys without a character, such as the arrows, convert to 0 and fall through to the entry.
    if (C >= 0x20 && C != 0x7F && g_unichar_isprint(C)) {
      TCompletionEditState S = StateOf(*this);
      if (AutoCompleteKey(FCandidates->GetList(), char32_t(C), S)) {
        Apply(*this, S);
        return true;
      }
    }
  }
  return Gtk::Entry::on_key_press_event(Event);
}

THVComboBoxEx::THVComboBoxEx() = default;

bool THVComboBoxEx::on_key_press_event(GdkEventKey* Event) {
  const bool Down = Event->keyval == GDK_KEY_Down || Event->keyval == GDK_KEY_KP_Down;
  if (FExtendedUIMode && Down && !(Event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK))) {
    popup();
    return true;
  }
  return Gtk::ComboBoxText::on_key_press_event(Event);
}

}  // namespace iw
