// The program's question and warning boxes: the standard message dialog with its caption and button
// titles from the text tables, and a variant with a "Don't ask me again" check box.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/MsgDlgTypes.h"

namespace iw {

// Shows Msg modally over the active window with the buttons of Buttons in their fixed order, titled
// from the text tables; the caption by DlgType ("Warning", "Error", "Information", "Confirm"; the
// application's name for mtCustom). Returns the pressed button's modal result; Escape or closing
// the window gives the result of Cancel, else No, else OK when that button is shown, and mrCancel
// otherwise. The Help button closes the dialog with mrHelp. HelpCtx is accepted and not used.
TModalResult LocalizedMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);

// As LocalizedMessageDlg with a check box under the message: CheckText (empty: "Don't ask me
// again"), initially Checked; Checked receives its final state whatever closed the dialog. An empty
// Caption keeps the caption of DlgType.
TModalResult DontAskAgainMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, bool& Checked,
                                    const std::string& CheckText = {}, const std::string& Caption = {});

// How a question differs from the standard dialog: its caption (empty: the caption of DlgType),
// buttons titled otherwise, and the button Enter presses (none: the standard one).
struct TMsgDlgLook {
  std::string Caption;
  std::vector<std::pair<TMsgDlgBtn, std::string>> Titles{};
  std::optional<TMsgDlgBtn> Default{};
};
// As LocalizedMessageDlg, looking as Look says; Escape still gives the standard result.
TModalResult CustomMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                              const TMsgDlgLook& Look);

// The translated title of a button and caption of a dialog kind.
std::string MsgDlgButtonTitle(TMsgDlgBtn Button);
std::string MsgDlgCaption(TMsgDlgType DlgType);
// The widget name of a button inside the dialog ("Yes", "NoToAll", ...), for finding it.
const char* MsgDlgButtonName(TMsgDlgBtn Button);

}  // namespace iw
