// Replacing a document while another program holds it: the borderless "Saving Mind Map" dialog
// retries until the document is free or the user aborts.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <string>

#include "foundation/FileReplacement.h"
#include "foundation/gui/FormEx.h"
#include "foundation/gui/SmallControlWidgets.h"

namespace iw {

class TSaveProgressForm : public TFormEx {
 public:
  TSaveProgressForm(std::string Source, std::string Target);
  ~TSaveProgressForm() override;

  Gtk::Label InfoLabel, MessageLabel, FileNameLabel;
  Gtk::Spinner Animate1;
  Gtk::Button AbortButton;
  // The error that ended the waiting (0 when none).
  int LastError() const noexcept { return FLastError; }
  // The plain themed panel that fills the borderless window and holds its controls.
  const TThemedPanel& Panel() const noexcept { return FPanel; }

 private:
  void Retry();
  TThemedPanel FPanel{Gtk::ORIENTATION_VERTICAL};
  std::string FSource, FTarget;
  int FLastError = 0;
  sigc::connection FTimer;
};

// ReplaceFile, waiting in the dialog while the target is locked: true when the target was replaced,
// false when the user aborted; other failures raise EOSError.
bool ReplaceFileWaiting(const std::string& Source, const std::string& Target);

}  // namespace iw
