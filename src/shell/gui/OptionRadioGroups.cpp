/*
 * Stacks radio buttons in a frame and makes "none chosen" a real state of the group: FNone belongs
 * to it but is never packed, so switching it on clears the visible buttons.
 */
#include "shell/gui/OptionRadioGroups.h"

#include "platform/Screen.h"

namespace iw {

TOptionRadioGroup::TOptionRadioGroup() {
  FBox.set_spacing(ScaleToScreen(2));
  FBox.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  add(FBox);
  FBox.show();
}

void TOptionRadioGroup::SetItems(const std::vector<std::string>& Items) {
  // Deleting the old buttons also takes them out of FBox.
  FButtons.clear();
  Gtk::RadioButton::Group Group = FNone.get_group();
  for (const std::string& Item : Items) {
    auto Button = std::make_unique<Gtk::RadioButton>(Group, Item);
    FBox.pack_start(*Button, Gtk::PACK_SHRINK);
    Button->show();
    FButtons.push_back(std::move(Button));
  }
  FNone.set_active(true);
}

int TOptionRadioGroup::ItemIndex() const {
  for (size_t I = 0; I < FButtons.size(); ++I)
    if (FButtons[I]->get_active()) return static_cast<int>(I);
  return -1;
}

void TOptionRadioGroup::SetItemIndex(int Index) {
  if (Index >= 0 && Index < Count())
    Button(Index).set_active(true);
  else
    FNone.set_active(true);
}

}  // namespace iw
