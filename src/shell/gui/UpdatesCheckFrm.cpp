// The newer-version dialog and the installation of the update checker.
#include "shell/gui/UpdatesCheckFrm.h"

#include <gtkmm/buttonbox.h>

#include "foundation/ClassEx.h"
#include "foundation/HttpDownloads.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "shell/UpdateChecks.h"

namespace iw {

// Offers a newer version in a modal form and wires the update checker to its dialogs.
// InstallUpdateChecker sets the checker's callbacks and then registers it; when the checker
// reports changes, its callback runs ShowUpdatesForm, which builds the form, shows it, stores the
// check box and opens the download page on mrOk. The buttons do nothing but set the modal result,
// so the page is opened after the dialog has closed.
TUpdatesCheckForm::TUpdatesCheckForm(const TUpdatesCheckOptions* Options) : TFormEx("TUpdatesCheckForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetCaption(Translate("check_for_updates_title", "Check for Updates…"));
  const int Margin = ScaleToScreen(16);
  set_border_width(static_cast<guint>(Margin));
  set_spacing(ScaleToScreen(8));

  UpdateAvailableLabel.set_text(Translate("update_checker_newer_version_available", "A newer version is available"));
  UpdateAvailableLabel.set_xalign(0);
  pack_start(UpdateAvailableLabel, Gtk::PACK_SHRINK);

  Memo.set_editable(false);
  Memo.set_cursor_visible(false);
  Memo.set_wrap_mode(Gtk::WRAP_NONE);
  MemoScroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_ALWAYS);
  MemoScroller.set_shadow_type(Gtk::SHADOW_IN);
  MemoScroller.set_size_request(ScaleToScreen(420), ScaleToScreen(220));
  MemoScroller.add(Memo);
  pack_start(MemoScroller, Gtk::PACK_EXPAND_WIDGET);

  AutomaticUpdatesBox.set_label(Translate("general_options_check_for_updates", "Automatically check for updates"));
  AutomaticUpdatesBox.set_active(Options ? Options->AutoCheck() : true);
  pack_start(AutomaticUpdatesBox, Gtk::PACK_SHRINK);

  GoButton.set_label(Translate("update_checker_goto_update_site", "Go to update site…"));
  CloseButton.set_label(Translate("close_button_title", "Close"));
  FButtons.set_spacing(ScaleToScreen(8));
  // pack_end fills from the right, so Close, packed first, stands at the right edge with GoButton
  // to its left.
  FButtons.pack_end(CloseButton, Gtk::PACK_SHRINK);
  FButtons.pack_end(GoButton, Gtk::PACK_SHRINK);
  // The box's spacing puts them 8 px below the check box; the border ends the dialog 16 px below.
  pack_start(FButtons, Gtk::PACK_SHRINK);

  GoButton.signal_clicked().connect([this] { SetModalResult(mrOk); });
  CloseButton.signal_clicked().connect([this] { SetModalResult(mrCancel); });
  show_all_children();
  SetDefaultButton(&GoButton);
  SetCancelButton(&CloseButton);
  SetActiveControl(&GoButton);
}

void TUpdatesCheckForm::SetChanges(const std::vector<std::string>& Changes) {
  std::string Text;
  for (size_t I = 0; I < Changes.size(); ++I) {
    // The line break goes between entries only: "A" and "B" give two lines without an empty third
    // one. An empty list clears the memo.
    if (I) Text += '\n';
    Text += Changes[I];
  }
  Memo.get_buffer()->set_text(Text);
}

void ShowUpdatesForm(const std::vector<std::string>& Changes, TUpdatesCheckOptions* Options,
                     const TUpdatePageOpener& Open) {
  TUpdatesCheckForm Form(Options);
  if (!Changes.empty()) Form.SetChanges(Changes);
  const TModalResult Result = Form.ShowModal();
  // Stored before the result is tested, so the choice counts for Close as well.
  if (Options) Options->SetAutoCheck(Form.AutomaticUpdatesBox.get_active());
  if (Result != mrOk) return;
  try {
    // An empty function, the default argument, selects OpenWebAddress.
    if (Open)
      Open(UpdateDownloadPage);
    else
      OpenWebAddress(UpdateDownloadPage);
  } catch (const Exception&) {
    // Replaces whatever Exception the opener raised with one message for the user; exceptions of
    // unrelated types pass through unchanged.
    throw ZADIzuzaVevudurov(Translate("update_checker_error_unable_to_connect", "Unable to connect to update site"));
  }
}

void InstallUpdateChecker(std::unique_ptr<TRetailVersionUpdatesChecker> Checker, TUpdatePageOpener Open) {
  if (!Checker) Checker = std::make_unique<TRetailVersionUpdatesChecker>();
  // The callback below is a member of the checker, so it can hold this plain pointer: it does not
  // outlive the object it points to. Capturing the owning pointer would make the checker own
  // itself.
  TRetailVersionUpdatesChecker* C = Checker.get();
  C->ShowUpdatesForm = [C, Open = std::move(Open)](const std::vector<std::string>& Changes) {
    // The options are looked up at each call, so options set on the checker after the installation
    // are used too.
    ShowUpdatesForm(Changes, C->Options ? C->Options : UpdatesCheckOptions(), Open);
  };
  C->ShowNoNewerVersion = [] {
    LocalizedMessageDlg(Translate("update_checker_no_newer_version_available", "No newer version is available"),
                        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
  };
  C->ShowCheckError = [](std::exception_ptr Error) { HandleException(Error); };
  // Ownership passes on here, so the callbacks have to be set before.
  SetUpdateCheckerClass(std::move(Checker));
}

}  // namespace iw
