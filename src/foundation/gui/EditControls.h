// Extended edit controls: a single-line edit with a cue text and inline completion from a list of
// candidates, and a combo box whose list opens with the Down key.
#pragma once

#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>

#include <string>
#include <string_view>

#include "foundation/ClassEx.h"

namespace iw {

class TEditEx : public Gtk::Entry {
 public:
  TEditEx();

  // On: the edit owns a list of candidates (GetAutoCompleteList) and completes typed text from it;
  // off: the list is dropped.
  bool AutoComplete() const noexcept { return FCandidates != nullptr; }
  void SetAutoComplete(bool Value);
  // The candidates in order of preference; nullptr while AutoComplete is off.
  IStringList* GetAutoCompleteList() const noexcept { return FCandidates.get(); }
  // Completes the text to the first candidate that starts with Prefix (ignoring case) and selects
  // the completed part; false, changing nothing, when none does.
  bool AutoCompleteText(std::string_view Prefix);

  // The cue text shown while the edit is empty.
  std::string EmptyText() const { return get_placeholder_text(); }
  void SetEmptyText(std::string_view Value) { set_placeholder_text(std::string(Value)); }

  // Showing the form again selects the whole text (on by default).
  bool AutoSelect() const noexcept { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }

 protected:
  bool on_key_press_event(GdkEventKey* Event) override;

 private:
  IStringListPtr FCandidates;
  bool FAutoSelect = true;
};

// A combo box whose list opens with the Down key while ExtendedUIMode is on (the default), rather
// than Down choosing the next item.
class THVComboBoxEx : public Gtk::ComboBoxText {
 public:
  THVComboBoxEx();
  bool ExtendedUIMode() const noexcept { return FExtendedUIMode; }
  void SetExtendedUIMode(bool Value) { FExtendedUIMode = Value; }

 protected:
  bool on_key_press_event(GdkEventKey* Event) override;

 private:
  bool FExtendedUIMode = true;
};

}  // namespace iw
