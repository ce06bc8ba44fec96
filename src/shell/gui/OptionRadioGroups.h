// A radio group of the option pages: a captioned frame with one radio button
// per entry, of which at most one is chosen.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/frame.h>
#include <gtkmm/radiobutton.h>

#include <memory>
#include <string>
#include <vector>

namespace iw {

class TOptionRadioGroup : public Gtk::Frame {
 public:
  TOptionRadioGroup();
  // Replaces the entries; none is chosen.
  void SetItems(const std::vector<std::string>& Items);
  int Count() const noexcept { return static_cast<int>(FButtons.size()); }
  Gtk::RadioButton& Button(int Index) const { return *FButtons.at(static_cast<size_t>(Index)); }
  // The chosen entry, -1 for none.
  int ItemIndex() const;
  // -1 (or an index out of range) chooses none.
  void SetItemIndex(int Index);

 private:
  Gtk::Box FBox{Gtk::ORIENTATION_VERTICAL};
  // Holds the group when no entry is chosen.
  Gtk::RadioButton FNone;
  std::vector<std::unique_ptr<Gtk::RadioButton>> FButtons;
};

}  // namespace iw
