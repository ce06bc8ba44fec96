// The dialog that waits for a locked document.
#include "foundation/gui/FileSaveProgressFrm.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>

#include "foundation/Localization.h"
#include "platform/Files.h"
#include "platform/Screen.h"

namespace iw {

// Only sets up the controls and handlers. No replacement is tried until the form is shown, when
// OnShow starts the first timer.
TSaveProgressForm::TSaveProgressForm(std::string Source, std::string Target)
    : TFormEx("TSaveProgressForm"), FSource(std::move(Source)), FTarget(std::move(Target)) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetPosition(TPosition::poScreenCenter);
  set_size_request(ScaleToScreen(338), ScaleToScreen(218));
  InfoLabel.set_text(Translate("saving_locked_mindmap_title", "Saving Mind Map"));
  InfoLabel.set_markup("<big>" + Glib::Markup::escape_text(InfoLabel.get_text()) + "</big>");
  MessageLabel.set_text(
      Translate("saving_locked_mindmap_message",
                "Another application is accessing this file.\\nWaiting for file to become available."));
  MessageLabel.set_justify(Gtk::JUSTIFY_CENTER);
  FileNameLabel.set_text(FTarget);
  FileNameLabel.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  AbortButton.set_label(Translate("abort_button_title", "Abort"));
  AbortButton.set_name("AbortButton");
  AbortButton.set_halign(Gtk::ALIGN_CENTER);
  Animate1.set_size_request(ScaleToScreen(60), ScaleToScreen(60));
  Animate1.start();
  FPanel.set_spacing(ScaleToScreen(4));
  FPanel.set_border_width(static_cast<guint>(ScaleToScreen(8)));
  for (Gtk::Widget* W : std::initializer_list<Gtk::Widget*>{&InfoLabel, &MessageLabel, &FileNameLabel, &Animate1})
    FPanel.pack_start(*W, Gtk::PACK_SHRINK);
  FPanel.pack_end(AbortButton, Gtk::PACK_SHRINK);
  pack_start(FPanel, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();

  // A zero error is what tells the user's abort from a failure, since both end the form with
  // mrAbort.
  AbortButton.signal_clicked().connect([this] {
    FLastError = 0;
    SetModalResult(mrAbort);
  });
  // Only a replacement or the abort button ends the waiting: no Escape, no closing of the window.
  OnCloseQuery = [this] { return ModalResult() == mrOk || ModalResult() == mrAbort; };
  // The first try waits 50 ms in the main loop instead of running inside the showing itself.
  // Dropping an earlier timer first keeps a second showing from starting a second chain of tries.
  OnShow = [this] {
    FTimer.disconnect();
    FTimer = Glib::signal_timeout().connect(
        [this] {
          Retry();
          return false;
        },
        50);
  };
}

// A pending timer holds this form's pointer and must not outlive it.
TSaveProgressForm::~TSaveProgressForm() {
  FTimer.disconnect();
}

// One try with three outcomes: success ends the form with mrOk, a lock arms the next try, and
// another error is kept in FLastError and ends the form with mrAbort.
void TSaveProgressForm::Retry() {
  const int Code = ReplaceFile(FSource, FTarget);
  if (Code == 0) return SetModalResult(mrOk);
  if (IsLockedFileError(Code)) {
    // Each timer fires once and Retry arms the next, so the 100 ms count from the end of one try
    // and a slow one never overlaps another.
    FTimer = Glib::signal_timeout().connect(
        [this] {
          Retry();
          return false;
        },
        100);
    return;
  }
  FLastError = Code;
  SetModalResult(mrAbort);
}

// The first try is made without the dialog, so a target that is free at once shows nothing.
bool ReplaceFileWaiting(const std::string& Source, const std::string& Target) {
  const int Code = ReplaceFile(Source, Target);
  if (Code == 0) return true;
  if (!IsLockedFileError(Code)) RaiseOSError(Code);
  TSaveProgressForm Form(Source, Target);
  const bool Ok = Form.ShowModal() == mrOk;
  // mrAbort with an error kept by Retry is a failure and is raised here; with 0 it is the user's
  // abort and gives false.
  if (!Ok && Form.LastError() != 0) RaiseOSError(Form.LastError());
  return Ok;
}

}  // namespace iw
