// The Copy / Move dialog: one tab per folder provider, the provider's folder tree below, and OK
// titled "Move" for the source provider and "Copy" for any other; and the progress window of the
// copier's run.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/gui/TreeViewsEx.h"
#include "storage/MindMapCopiers.h"
#include "storage/Providers.h"

namespace iw {

class TProviderFoldersForm : public Gtk::Dialog {
 public:
  explicit TProviderFoldersForm(const TProviderCopyData& Data);
  ~TProviderFoldersForm() override;

  // Shows the dialog modally; on OK sets Data's Target and Folder and answers true.
  static bool Execute(TProviderCopyData& Data);

  // The providers of the tabs, in tab order.
  const std::vector<TMindMapProvider*>& Providers() const noexcept { return FProviders; }
  TMindMapProvider* SelectedProvider() const;
  // The full path of the selected folder; "" when none.
  std::string SelectedFolder() const;
  void SelectTab(int Index);
  // Selects the node of Path in the current tree; false when it has none.
  bool SelectFolder(const std::string& Path);
  // OK needs a provider and a folder; "Move" for the source provider, else "Copy".
  void UpdateOK();

  Gtk::Notebook TabControl;
  // Each node's data is the index of its folder's path.
  TTreeViewEx TreeView;
  Gtk::Button* OKBtn = nullptr;
  Gtk::Button* CancelBtn = nullptr;

 private:
  void BuildTree();

  // The listed folders' paths.
  std::vector<std::string> FPaths;
  Gtk::ScrolledWindow FScroller;
  std::vector<TMindMapProvider*> FProviders;
  std::unique_ptr<TStorageFolder> FRoot;
  TMindMapProvider* FSource = nullptr;
  int FPage = -1;
  bool FFilling = false;
};

// Runs the copier for a confirmed choice with a modal progress window (the file being worked on, a
// bar, and Cancel, which stops after the current file); then the last document opens in the current
// editor and failures are shown. Silent for an incomplete choice.
void RunCopierWithProgress(const TProviderCopyData& Data, std::vector<std::string> Files);

// The whole command: the dialog for Files of Source, then the run.
void CopyMoveDocuments(TMindMapProvider* Source, std::vector<std::string> Files);

}  // namespace iw
