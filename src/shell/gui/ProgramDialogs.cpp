// The program's dialogs behind the lower layers' hooks.
#include "shell/gui/ProgramDialogs.h"

#include <string>
#include <string_view>
#include <vector>

#include "editor/GlyphWarnings.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/FileNameDlg.h"
#include "foundation/gui/FileSaveProgressFrm.h"
#include "foundation/gui/FormEx.h"
#include "model/document/IWMindMaps.h"
#include "render/MapPaintSelections.h"
#include "shell/IWApps.h"
#include "shell/gui/NewDocumentDialogs.h"
#include "storage/DocumentServices.h"
#include "storage/ExternalProviders.h"
#include "storage/gui/ExternalProviderPropsFrm.h"

namespace iw {

// Hands the lower layers functions to call when they need an answer from the user, so that they
// need not know the dialogs themselves. The lambdas given here open nothing at installation; their
// dialogs appear when a hook is called. They capture nothing, so none of them depends on the
// lifetime of some object.
void InstallProgramDialogs() {
  SetDeleteConfirmation([](const std::string& Text) {
    // Only OK confirms; every other result of the box counts as a refusal.
    return LocalizedMessageDlg(Text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk;
  });
  SetUnsupportedGlyphsHook([](std::string_view FileName) {
    WarnUnsupportedGlyphs(FileName, [](const std::string& Message, bool& DontShowAgain) {
      return DontAskAgainMessageDlg(Message, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                                    DontShowAgain, Translate("message_option_dont_show_again", "Don't show again"));
    });
  });
  SetFileNameQuery(TFileNameForm::Execute);
  // Saves wait in the "Saving Mind Map" window while another program holds the document.
  SetReplaceFileWaiting(ReplaceFileWaiting);
  InstallProviderPropsDialog();
  SetHistoryNewDocumentFile(AskNewDocumentFile);
  SetApplicationDropHandler([](const std::vector<std::string>& Files) {
    // Looked up at each drop, not at installation; without an application object the dropped files
    // are ignored.
    if (TIdeaweaveApp* App = IdeaweaveApp()) App->OpenDocuments(Files);
  });
}

}  // namespace iw
