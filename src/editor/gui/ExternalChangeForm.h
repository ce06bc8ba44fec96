// The question asked when a document with local changes changed on disk: reload it and discard
// the local changes, keep the local version over the file, or keep both versions.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "editor/StorageMindMapEditors.h"
#include "foundation/gui/FormEx.h"

namespace iw {

class TExternalChangeForm : public TFormEx {
 public:
  TExternalChangeForm();
  ~TExternalChangeForm() override;

  // The choice of the button that closed the dialog; KeepBoth for any other way of closing it
  // (Escape, the close box), which is also what Enter chooses.
  TExternalChangeChoice Choice() const noexcept;

  Gtk::Image Image;
  Gtk::Label MessageLabel;
  Gtk::Button ReloadBtn, CommitBtn, CopyBtn;
  Gtk::Label ReloadLbl, CommitLbl, CopyLbl;

 protected:
  void DoShow() override;
  void on_realize() override;

 private:
  Gtk::EventBox FPanel;
  Gtk::Box FContent{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box FHeader{Gtk::ORIENTATION_HORIZONTAL};
};

// Shows the dialog modally, centred over the active window, and answers the user's choice.
TExternalChangeChoice ShowExternalChangeDialog();

}  // namespace iw
