// The multi-window form of the application object.
#include "shell/gui/IW2Apps.h"

#include <glibmm/main.h>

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
