// What the editor form's actions do, without a window: each action of the table is bound to its
// command of the map, the map control or the application object. What needs a dialog asks through
// a hook that the form installs (a question, the layout dialog); tests install their own answers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/EditorActions.h"

namespace iw {

class TLayoutOptions;
class TMindMap;
class TStorageMindMapEditor;

// One item of the "Make Main Central Theme" submenu.
struct TCentralThemeItem {
  std::string Caption;
  int Index = 0;  // the central theme's index, the item's tag
  bool Checked = false;
};
// One item per central theme in map order: its text on one line, trimmed and cut to 48 characters
// with "…"; "«Empty topic»" for an empty one; the main central theme checked.
std::vector<TCentralThemeItem> CentralThemeMenuItems(const TMindMap& Map);

class TEditorCommands {
 public:
  TEditorCommands(TStorageMindMapEditor& Editor, TEditorWindowForm Form);
  TEditorCommands(const TEditorCommands&) = delete;
  TEditorCommands& operator=(const TEditorCommands&) = delete;

  // An OK/Cancel question; true for OK. Without it the answer is Cancel.
  std::function<bool(const std::string& Message)> OnConfirm;
  // The layout dialog: Options preset from the topic; Argument as TLayoutModeForm takes it. True
  // and Options changed on OK. Without it nothing changes.
  std::function<bool(TLayoutOptions& Options, uint16_t Argument)> OnEditLayout;
  // A document opened in another window of the multi-window form needs its new-document start.
  std::function<void(TStorageMindMapEditor& Editor)> OnDocumentCreated;

  // Gives every action of the lists whose behaviour needs no window its execute handler.
  void Bind(const TEditorActionLists& Lists);
  // The auto-focus marks: the action of the editor's mode checked, and the cross-link option.
  void UpdateAutoFocusActions(const TEditorActionLists& Lists);

  // ---- Commands with more than one step
  // A new empty document: in the multi-window form a new window through the Files provider, in
  // the single-window form in this editor.
  void NewDocument();
  // The open dialog in the folder of the open document.
  void OpenDocument();
  // After the question, the document as last saved; true when it was reloaded.
  bool RevertToSaved();
  // Commits, copies the document beside itself and opens the copy.
  void Duplicate();
  // The layout dialog for the selected topics; one undo step on OK.
  void EditLayout();
  // A central theme at a free place, its text edited in place.
  void AddCentralTheme();
  void AddNodeGroup();
  // Makes the central theme of the index the main one, when it still exists.
  void SetMainCentralTheme(int Index);
  // The document's folder in the file manager, the document selected; nothing without a document.
  void ShowInFileManager();

 private:
  TMindMap& Map() const;
  std::string DocumentFolder() const;
  TStorageMindMapEditor& FEditor;
  TEditorWindowForm FForm;
};

}  // namespace iw
