#include "editor/gui/TopicLinkHandlers.h"

#include <algorithm>

#include "editor/IWMindMapViewer.h"
#include "editor/LinkLaunchers.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

std::string Caption() {
  return Translate("editor_link_error_dialog_title", "Cannot navigate");
}

// "Remove Link" or "Keep Link"; keeping is what Enter and Escape do.
bool AskRemoveLink(const std::string& Message) {
  TMsgDlgLook Look;
  Look.Caption = Caption();
  Look.Titles = {{TMsgDlgBtn::mbOK, Translate("action_remove_link", "Remove Link")},
                 {TMsgDlgBtn::mbCancel, Translate("editor_link_error_keep_link", "Keep Link")}};
  Look.Default = TMsgDlgBtn::mbCancel;
  return CustomMessageDlg(Message, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, Look) == mrOk;
}

// A linked program or launcher runs only when the user says so; Cancel is what Enter and Escape do.
bool AskOpenExecutable(const std::string& FileName) {
  TMsgDlgLook Look;
  Look.Default = TMsgDlgBtn::mbCancel;
  const std::string Message =
      Format(Translate("confirm_open_executable_file", "\"%s\" is a program or a launcher. Run it?"), FileName);
  return CustomMessageDlg(Message, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, Look) == mrOk;
}

}  // namespace

void InstallTopicLinkHandlers(TMindMapViewer& Viewer) {
  if (!LinkLaunchHooks().ConfirmExecutable) LinkLaunchHooks().ConfirmExecutable = AskOpenExecutable;
  Viewer.OnOpenUrl = [](TMindMapViewer&, const std::string& Url) { return OpenTopicUrl(Url); };
  Viewer.OnLinkError = [](TMindMapViewer& Sender, TMindMapNode& Topic, const std::string& Message, TLinkFault Fault) {
    std::string Text = Message;
    std::replace(Text.begin(), Text.end(), '\r', '\n');
    // A map that may not be changed only says why; so does a link whose target is there.
    if (Sender.GetReadOnly() || Fault != TLinkFault::lfTargetGone)
      CustomMessageDlg(Text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, {.Caption = Caption()});
    else if (AskRemoveLink(Text))
      Sender.RemoveTopicLink(Topic);
  };
}

}  // namespace iw
