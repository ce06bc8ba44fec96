// The explorer tab of the document history: the documents opened from anywhere on disk, listed by
// name as "Recent files" with their thumbnails. Selecting one opens it in the current editor; the
// list follows the history (new documents, deleted or renamed files) and marks the editor's
// document. It lives in a window of its own (ShowForm) or in another window's page
// (TFormEx::CreateEmbedded).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/gui/FileListForms.h"

namespace iw {

class TAction;
class TDocumentHistoryProvider;
class TDocumentServices;
class TMindMapEditorObserver;
class TMindMapStorage;

inline constexpr const char* DocumentsExplorerStateName = "TDocumentsExplorerForm";

enum class TRecentFilesAction : uint8_t {
  rfaNew,
  rfaDuplicate,
  rfaOpen,
  rfaRename,
  rfaDelete,
  rfaClearHistory,
  rfaShowThumbnails,
};

class TDocumentsExplorerForm : public TFileListForm {
 public:
  // Listens to the program's document services (one listener at a time: this one replaces any).
  TDocumentsExplorerForm();
  ~TDocumentsExplorerForm() override;

  TDocumentServices& Services() const noexcept { return *FServices; }
  TDocumentHistoryProvider* Provider() const;

  // The paths of the selected rows in list order (the documents are listed by name).
  std::vector<std::string> GetSelectedPaths() const;

  // Lists the existing files of the history by name and selects the editor's document.
  void RefreshList();
  // Selects, focuses and shows the row of Storage's file when it is a document of the history;
  // clears the selection otherwise.
  void SelectStorage(TMindMapStorage* Storage);

  void SetShowThumbnails(bool Value);
  void SaveState() const;

  // --- Commands
  void NewActionExecute();
  void DuplicateActionExecute();
  void OpenActionExecute();
  void DeleteActionExecute();
  void ClearHistoryActionExecute();
  // Renames the document at Path to NewName (the extension stays). A failure lists the history
  // again and raises the error.
  void RenameItem(const std::string& Path, const std::string& NewName) override;

  TAction& Action(TRecentFilesAction Which) const;

 private:
  void BuildActions();
  void BuildToolbarAndMenus();
  void RestoreState();
  void SelectionChanged() override;
  void RowActivated(int Index) override;
  void OpenSelected();

  TDocumentServices* FServices;
  std::vector<TAction*> FActions;  // by TRecentFilesAction
  std::unique_ptr<TMindMapEditorObserver> FEditorObserver;
};

}  // namespace iw
