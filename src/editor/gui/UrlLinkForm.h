// The web link dialog: the address of a topic's web link (or a document path), typed or dropped
// from the file manager, tested, confirmed, removed or left as it was. The decisions are
// TUrlLinkChoice's; testing goes through the link launcher's allow-list.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

#include "editor/UrlLinkRules.h"
#include "foundation/gui/FormEx.h"

namespace iw {

class TUrlLinkForm : public TFormEx {
 public:
  explicit TUrlLinkForm(const std::string& Link);

  // Shows the dialog with Link. OK: Link becomes the typed address; "Remove Link": Link becomes
  // empty; true for both. False, and Link unchanged, when the dialog was cancelled or closed.
  static bool ShowUrlLinkDialog(std::string& Link);

  const TUrlLinkChoice& Choice() const noexcept { return FChoice; }
  bool DropFiles(const std::vector<std::string>& Files, int X, int Y) override;

  Gtk::Label UrlLabel;
  Gtk::Entry UrlEdit;
  Gtk::Button TestLinkBtn, ClearBtn, CancelBtn, OKBtn;

 protected:
  void DoShow() override;

 private:
  void UrlEditChange();
  void TestLinkBtnClick();
  TUrlLinkChoice FChoice;
  Gtk::Box FButtons{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace iw
