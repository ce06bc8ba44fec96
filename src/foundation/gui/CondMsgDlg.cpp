// Localized message dialogs over Gtk::MessageDialog.
#include "foundation/gui/CondMsgDlg.h"

#include <glibmm/miscutils.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/messagedialog.h>

#include "foundation/Localization.h"
#include "platform/gui/GtkForms.h"

namespace iw {

namespace {

// Builds a modal Gtk::MessageDialog from a message kind and a set of buttons, runs it and turns
// the response into a modal result. The three dialog calls all go through RunDialog and differ
// only in the look and check box they hand it. Button titles come from the look first and from
// Translate otherwise, while widget names are fixed English words. The order of this table, not
// that of the set, decides the order in which the buttons are added.
constexpr TMsgDlgBtn AllButtons[MsgDlgBtnCount] = {
    TMsgDlgBtn::mbYes,     TMsgDlgBtn::mbNo,       TMsgDlgBtn::mbOK,     TMsgDlgBtn::mbCancel,
    TMsgDlgBtn::mbAbort,   TMsgDlgBtn::mbRetry,    TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbAll,
    TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbHelp,   TMsgDlgBtn::mbClose,
};

Gtk::MessageType GtkMessageType(TMsgDlgType T) {
  switch (T) {
    case TMsgDlgType::mtWarning:
      return Gtk::MESSAGE_WARNING;
    case TMsgDlgType::mtError:
      return Gtk::MESSAGE_ERROR;
    case TMsgDlgType::mtInformation:
      return Gtk::MESSAGE_INFO;
    case TMsgDlgType::mtConfirmation:
      return Gtk::MESSAGE_QUESTION;
    case TMsgDlgType::mtCustom:
      return Gtk::MESSAGE_OTHER;
  }
  // A value that no case names is treated like mtCustom.
  return Gtk::MESSAGE_OTHER;
}

// The first entry for a button wins, so a later duplicate in Look.Titles has no effect. With the
// single entry {mbYes, "Save"}, Yes reads "Save" and No keeps its standard title.
std::string TitleOf(TMsgDlgBtn B, const TMsgDlgLook& Look) {
  for (const auto& [Button, Title] : Look.Titles)
    if (Button == B) return Title;
  return MsgDlgButtonTitle(B);
}

// Check may be null. Otherwise it is borrowed: the caller owns it and keeps it alive for the whole
// call.
TModalResult RunDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, const TMsgDlgLook& Look,
                       Gtk::CheckButton* Check) {
  // The false keeps Msg plain text, so characters such as < and & show as they stand. BUTTONS_NONE
  // leaves the button row empty for the loop below, and the last argument makes the dialog modal.
  Gtk::MessageDialog Dlg(Msg, false, GtkMessageType(DlgType), Gtk::BUTTONS_NONE, true);
  if (Gtk::Window* Parent = ActiveWindow()) Dlg.set_transient_for(*Parent);
  Dlg.set_title(Look.Caption.empty() ? MsgDlgCaption(DlgType) : Look.Caption);
  if (Check) {
    Dlg.get_message_area()->pack_start(*Check, Gtk::PACK_SHRINK);
    Check->show();
  }
  for (TMsgDlgBtn B : AllButtons) {
    if (!Buttons.Contains(B)) continue;
    // Titles come from translators: no mnemonic interpretation of "_".
    auto* Button = Gtk::make_managed<Gtk::Button>(TitleOf(B, Look));
    Button->set_use_underline(false);
    Button->set_name(MsgDlgButtonName(B));
    Button->set_can_default(true);
    // The modal result doubles as the response id, so run() hands it straight back without a table
    // to map it.
    Dlg.add_action_widget(*Button, ModalResultOf(B));
    Button->show();
  }
  TMsgDlgBtn Default = Look.Default.value_or(DefaultButtonOf(Buttons));
  // Look.Default may name a button that is not in the set; the dialog then gets no default
  // response here.
  if (Buttons.Contains(Default)) Dlg.set_default_response(ModalResultOf(Default));

  int Response = Dlg.run();
  Dlg.hide();
  // Check belongs to the caller and outlives Dlg, so it is taken out before Dlg is destroyed along
  // with its children.
  if (Check) Dlg.get_message_area()->remove(*Check);
  // GTK's own responses are negative, for example -4 for the window's close button, so a positive
  // value can only be one given to a button above.
  if (Response > 0) return Response;
  // Escape or the window's close button.
  TMsgDlgBtn Cancel = CancelButtonOf(Buttons);
  return Buttons.Contains(Cancel) ? ModalResultOf(Cancel) : mrCancel;
}

}  // namespace

// The names stay the same in every language, so a lookup by name does not depend on the
// translation. A value without a case gives an empty string, not null.
const char* MsgDlgButtonName(TMsgDlgBtn Button) {
  switch (Button) {
    case TMsgDlgBtn::mbYes:
      return "Yes";
    case TMsgDlgBtn::mbNo:
      return "No";
    case TMsgDlgBtn::mbOK:
      return "OK";
    case TMsgDlgBtn::mbCancel:
      return "Cancel";
    case TMsgDlgBtn::mbAbort:
      return "Abort";
    case TMsgDlgBtn::mbRetry:
      return "Retry";
    case TMsgDlgBtn::mbIgnore:
      return "Ignore";
    case TMsgDlgBtn::mbAll:
      return "All";
    case TMsgDlgBtn::mbNoToAll:
      return "NoToAll";
    case TMsgDlgBtn::mbYesToAll:
      return "YesToAll";
    case TMsgDlgBtn::mbHelp:
      return "Help";
    case TMsgDlgBtn::mbClose:
      return "Close";
  }
  return "";
}

std::string MsgDlgButtonTitle(TMsgDlgBtn Button) {
  switch (Button) {
    case TMsgDlgBtn::mbYes:
      return Translate("yes_button_title", "Yes");
    case TMsgDlgBtn::mbNo:
      return Translate("no_button_title", "No");
    case TMsgDlgBtn::mbOK:
      return Translate("ok_button_title", "OK");
    case TMsgDlgBtn::mbCancel:
      return Translate("cancel_button_title", "Cancel");
    case TMsgDlgBtn::mbAbort:
      return Translate("abort_button_title", "Abort");
    case TMsgDlgBtn::mbRetry:
      return Translate("retry_button_title", "Retry");
    case TMsgDlgBtn::mbIgnore:
      return Translate("ignore_button_title", "Ignore");
    case TMsgDlgBtn::mbAll:
      return Translate("all_button_title", "All");
    case TMsgDlgBtn::mbNoToAll:
      return Translate("no_to_all_button_title", "No to All");
    case TMsgDlgBtn::mbYesToAll:
      return Translate("yes_to_all_button_title", "Yes to All");
    case TMsgDlgBtn::mbHelp:
      return Translate("editor_menu_help", "Help");
    case TMsgDlgBtn::mbClose:
      return Translate("close_button_title", "Close");
  }
  return {};
}

std::string MsgDlgCaption(TMsgDlgType DlgType) {
  switch (DlgType) {
    case TMsgDlgType::mtWarning:
      return Translate("warning_caption", "Warning");
    case TMsgDlgType::mtError:
      return Translate("error_caption", "Error");
    case TMsgDlgType::mtInformation:
      return Translate("information_caption", "Information");
    case TMsgDlgType::mtConfirmation:
      return Translate("confirm_caption", "Confirm");
    case TMsgDlgType::mtCustom:
      break;
  }
  // Reached for mtCustom and for a value without a case. The literal below is used only when GLib
  // has neither an application name nor a program name.
  std::string Name = Glib::get_application_name();
  return Name.empty() ? "Ideaweave" : Name;
}

TModalResult LocalizedMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  return RunDialog(Msg, DlgType, Buttons, {}, nullptr);
}

TModalResult CustomMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                              const TMsgDlgLook& Look) {
  return RunDialog(Msg, DlgType, Buttons, Look, nullptr);
}

TModalResult DontAskAgainMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, bool& Checked,
                                    const std::string& CheckText, const std::string& Caption) {
  Gtk::CheckButton Check(CheckText.empty() ? std::string("Don't ask me again") : CheckText, false);
  Check.set_name("DontAskAgain");
  Check.set_active(Checked);
  TModalResult Result = RunDialog(Msg, DlgType, Buttons, {.Caption = Caption}, &Check);
  // The box was removed from the dialog but not destroyed, so its state can still be read here.
  Checked = Check.get_active();
  return Result;
}

}  // namespace iw
