// The user-interface side of the start-up.
#include "shell/gui/IW2Startup.h"

#include <gtkmm/dialog.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include "editor/EditorOptions.h"
#include "exchange/gui/ExportDlgs.h"
#include "exchange/gui/PdfProgressFrm.h"
#include "exchange/gui/SiteExportDlgs.h"
#include "foundation/Editable.h"
#include "foundation/FontMapWarmUp.h"
#include "foundation/KeyBindings.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/EditPopupMenus.h"
#include "foundation/gui/GdkTouchCaps.h"
#include "foundation/gui/SuperHintWindows.h"
#include "model/styles/PangoStyleData.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/SettingsConverters.h"
#include "shell/gui/DesktopIntegration.h"
#include "shell/gui/FirstRunForms.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2SingleWindowApps.h"
#include "shell/gui/ProgramDialogs.h"
#include "shell/gui/ProgramOptions.h"
#include "shell/gui/UpdatesCheckFrm.h"
#include "styles/gui/NodeGroupFrm.h"

namespace iw {

namespace {

// Handed out as the InitializeApplication hook, so nothing here runs while the hooks are being
// built, only when the start-up calls it.
void InstallDialogs() {
  InstallGdkTouchCapabilities();
  InstallConverterDialogs();
  InstallCalendarExportDialog();
  InstallPdfProgressWindow();
  InstallProgramDialogs();
  InstallToolbarSuperHints();
  InstallHintHidePause(ApplicationHintHidePause);
  InstallEntryEditMenus();
  InstallNodeGroupEditor();
  InstallOptionsPages();
  InstallUpdateChecker();
  InstallKeyNameTranslator();
  InstallDesktopIntegration();
  // Only nkError gets the error icon; a notice of another kind is shown as information.
  SetNoticeHandler([](const TNotice& Notice) {
    LocalizedMessageDlg(Notice.Text,
                        Notice.Kind == TNoticeKind::nkError ? TMsgDlgType::mtError : TMsgDlgType::mtInformation,
                        {TMsgDlgBtn::mbOK});
  });
  // An exception_ptr can't be inspected directly, so it is rethrown to sort it by type. EAbort is
  // swallowed without a message, while anything else, including types not derived from Exception,
  // ends in the error box.
  SetExceptionHandler([](std::exception_ptr E) {
    try {
      std::rethrow_exception(E);
    } catch (const EAbort&) {
    } catch (...) {
      LocalizedMessageDlg(ExceptionMessage(E), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
  });
  SetDefaultEditorBox([](const std::string& Text) {
    return LocalizedMessageDlg(Text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}) == mrOk;
  });
}

}  // namespace

// Collects the functions the start-up calls later. Most entries are only stored here, but the
// instance folders and the desktop's font name are determined at once.
TStartupHooks ProgramStartupHooks() {
  TStartupHooks Hooks;
  Hooks.Instances = UserInstanceFolders();
  InstallFirstRunQuestions(Hooks);
  Hooks.ConvertVersion1Settings = ConvertVersion1Settings;
  Hooks.InitializeApplication = InstallDialogs;
  // The option is read when the hook is called, not when it is stored, so settings loaded in
  // between still count.
  Hooks.SingleWindowApp = [] { return EditorOptions().SingleWindowApp; };
  // Any form other than afSingleWindow gives the multi-window application.
  Hooks.CreateApp = [](TAppForm Form) -> std::unique_ptr<TIdeaweaveApp> {
    if (Form == TAppForm::afSingleWindow) return std::make_unique<TSingleWindowApp>(ProgramAppEnvironment());
    return std::make_unique<TMultiWindowApp>(ProgramAppEnvironment());
  };
  Hooks.ShowInitError = [](const std::string& Text, const std::string& Caption) {
    // The false turns markup off, so a "<" or "&" in the failure text is shown as it stands; the
    // last argument makes the box modal.
    Gtk::MessageDialog Box(Text, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
    Box.set_title(Caption);
    Box.run();
  };
  // The map's default font in the faces the style sheets use, and the toolkit's own font.
  Hooks.LoadFirstFonts = [UIFont = DesktopUIFontName()] {
    LoadDefaultMapFonts();
    LoadScreenFont(UIFont);
  };
  return Hooks;
}

bool AnswerModalDialogsAsClosed() {
  bool Found = false;
  for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
    // A Gtk::Dialog that is hidden or not modal fails this test and still goes on to the form test
    // below.
    if (auto* Dialog = dynamic_cast<Gtk::Dialog*>(Window); Dialog && Dialog->get_visible() && Dialog->get_modal()) {
      // This is the response GTK gives when the user closes the window by its title bar, so the
      // code waiting on the dialog takes its usual cancel path.
      Dialog->response(Gtk::RESPONSE_DELETE_EVENT);
      Found = true;
    } else if (TForm* Form = HostedForm(*Window); Form && Form->IsModal()) {
      Form->Close();
      Found = true;
    }
  }
  // True means that at least one dialog or form was asked to close; whether it did is not checked.
  return Found;
}

}  // namespace iw
