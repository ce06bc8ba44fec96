// The multi-window form of the application object.
#include "shell/gui/IW2Apps.h"

#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>

#include "foundation/Localization.h"

#include "shell/gui/IW2Main.h"

namespace iw {

TMultiWindowApp::TMultiWindowApp(TAppEnvironment Environment)
    : TIdeaweaveApp(TAppForm::afMultiWindow, std::move(Environment)) {}

TMultiWindowApp::~TMultiWindowApp() = default;

bool TMultiWindowApp::OpenDocuments(const std::vector<std::string>& Paths) {
  std::vector<std::string> Documents = ResolveDocuments(Paths);
  for (const std::string& Path : Documents) OpenEditorWindow(Path);
  BringToFront();
  return !Documents.empty();
}

bool TMultiWindowApp::AskNewFeatures() {
  Gtk::MessageDialog Box(Translate("new_features_dialog_message",
                                   "Check the New Features and Video Tutorials available for this update."),
                         false, Gtk::MESSAGE_INFO, Gtk::BUTTONS_NONE, true);
  if (FWindow) Box.set_transient_for(*FWindow);
  Box.set_title(Translate("new_features_dialog_title", "New Features"));
  Box.add_button(Translate("action_more_info", "More Info…"), Gtk::RESPONSE_OK);
  Box.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Box.set_default_response(Gtk::RESPONSE_OK);
  return Box.run() == Gtk::RESPONSE_OK;
}

void TMultiWindowApp::OpenEditorWindow(const std::string&) {}

void TMultiWindowApp::CloseAllDocuments() {
  if (FWindow) FWindow->close();
}

bool TMultiWindowApp::OpenDocumentWithDialog(const std::string&) { return false; }

void TMultiWindowApp::OpenDocument(TMindMapProvider*, const std::string& Path, const std::string&) {
  OpenEditorWindow(Path);
}

void TMultiWindowApp::BringToFront() {
  if (FWindow) FWindow->present();
}

bool TMultiWindowApp::Run(TV1Conversion, const std::vector<std::string>& StartDocuments) {
  FWindow = std::make_unique<TIdeaweave2MainForm>();
  Glib::RefPtr<Glib::MainLoop> Loop = Glib::MainLoop::create();
  FWindow->signal_hide().connect([Loop] { Loop->quit(); });
  FWindow->show();
  OpenDocuments(StartDocuments);
  PostStarted();
  Loop->run();
  FWindow.reset();
  return true;
}

}  // namespace iw
