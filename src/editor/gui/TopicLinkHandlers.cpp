#include "editor/gui/TopicLinkHandlers.h"

#include <algorithm>

#include "editor/IWMindMapViewer.h"
#include "editor/LinkLaunchers.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"

namespace iw {

namespace {

// "Remove Link" or "Keep Link"; keeping is what Enter and Escape do.
bool AskRemoveLink(std::string Message) {
  std::replace(Message.begin(), Message.end(), '\r', '\n');
  TMsgDlgLook Look;
  Look.Caption = Translate("editor_link_error_dialog_title", "Cannot navigate");
  Look.Titles = {{TMsgDlgBtn::mbOK, Translate("action_remove_link", "Remove Link")},
                 {TMsgDlgBtn::mbCancel, Translate("editor_link_error_keep_link", "Keep Link")}};
  Look.Default = TMsgDlgBtn::mbCancel;
  return CustomMessageDlg(Message, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, Look) == mrOk;
}

}  // namespace

void InstallTopicLinkHandlers(TMindMapViewer& Viewer) {
  Viewer.OnOpenUrl = [](TMindMapViewer&, const std::string& Url) { return OpenTopicUrl(Url); };
  Viewer.OnLinkError = [](TMindMapViewer& Sender, TMindMapNode& Topic, const std::string& Message) {
    if (AskRemoveLink(Message)) Sender.RemoveTopicLink(Topic);
  };
}

}  // namespace iw
