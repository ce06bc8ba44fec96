// The multi-window form of the application object: one top-level window per document. Until the
// editor windows exist, the program shows its main window and the documents it is given are only
// prepared (imported); OpenEditorWindow is where each document gets its window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/IWApps.h"

namespace iw {

class TIdeaweave2MainForm;

class TMultiWindowApp : public TIdeaweaveApp {
 public:
  explicit TMultiWindowApp(TAppEnvironment Environment);
  ~TMultiWindowApp() override;

  bool OpenDocuments(const std::vector<std::string>& Paths) override;
  void AutoSaveDocuments() override {}
  void SaveModifiedDocuments() override {}
  void CloseAllDocuments() override;
  bool OpenDocumentWithDialog(const std::string& Folder) override;
  void OpenDocument(TMindMapProvider* Provider, const std::string& Path, const std::string& ElementId) override;
  bool Run(TV1Conversion Conversion, const std::vector<std::string>& StartDocuments) override;
  void BringToFront() override;

 protected:
  bool AskNewFeatures() override;
  // Shows one native document in its window (the editor windows plug in here).
  virtual void OpenEditorWindow(const std::string& Path);

 private:
  std::unique_ptr<TIdeaweave2MainForm> FWindow;
};

}  // namespace iw
