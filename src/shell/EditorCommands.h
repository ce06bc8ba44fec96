// What the editor form's actions do, without a window: each action of the table is bound to its
// command of the map, the map control or the application object. What needs a dialog asks through
// a hook that the form installs (a question, the layout dialog); tests install their own answers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/EditorActions.h"
#include "storage/TemplateChoosers.h"

namespace iw {

class TDiagramLink;
class TLayoutOptions;
class TMindMap;
class TMindMapProvider;
class TMindMapNode;
class TStorageMindMapEditor;
class TStylePreset;
struct TSiteLinkedFile;

// The link to a topic that "Copy Link to Topic" made, for "Paste Link to Topic" in any editor of
// the program; nil at start.
std::unique_ptr<TDiagramLink>& CopiedTopicLink();

// The check-box menu's tag of a topic: CheckboxTagNone without a check box, CheckboxTagChecked or
// CheckboxTagUnchecked for a check box, CheckboxTagRollUp, or a progress bar's percentage.
int CheckboxMenuTag(const TMindMapNode& Topic);
// The tag the menu marks for the selected topics: theirs when they share one, else
// CheckboxTagMixed; nullopt without a selected topic (the menu does not open then).
std::optional<int> CurrentCheckboxMenuTag(const TMindMap& Map);

// What a file chooser of the link commands offers.
enum class TLinkFileKind : uint8_t {
  lfkMindMap,  // "Link to Mind Map": the program's own documents
  lfkDocument  // "Link to Document": any existing file
};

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
  // The template chooser of a new document in the single-window form; without it no document is
  // made there. The multi-window form asks the application object.
  std::function<std::optional<TTemplateChoice>()> OnChooseTemplate;
  // The web link dialog: Link preset with the address to start with; true and Link the new one
  // (empty: remove the link) when the dialog ended with OK or "Remove Link".
  std::function<bool(std::string& Link)> OnEditUrlLink;
  // The file chooser of the link commands, opened in Folder; the chosen file, or nullopt.
  std::function<std::optional<std::string>(TLinkFileKind Kind, const std::string& Folder)> OnSelectLinkFile;

  // The preset dialog of the preset's kind; true on OK, the preset then holding what the user chose.
  // Without it no preset is added.
  std::function<bool(TStylePreset& Preset)> OnEditPreset;
  // The save dialog of the web site export with Name proposed; the chosen zip file, or nullopt.
  // Without it no site is exported.
  std::function<std::optional<std::string>(const std::string& Name)> OnSelectSiteFile;
  // Shows the warning lines of an export; without it they are not shown.
  std::function<void(const std::vector<std::string>& Lines)> OnShowExportWarnings;
  // Shows the local files a site would carry before it is written (THtmlExporter's
  // OnConfirmLinkedFiles).
  std::function<bool(std::vector<TSiteLinkedFile>& Files)> OnConfirmSiteFiles;

  // Gives every action of the lists whose behaviour needs no window its execute handler.
  void Bind(const TEditorActionLists& Lists);
  // The auto-focus marks: the action of the editor's mode checked, and the cross-link option.
  void UpdateAutoFocusActions(const TEditorActionLists& Lists);

  // ---- Commands with more than one step
  // A new document from the template the user chooses: in the multi-window form the application
  // object makes it beside the open document and opens it in a window of its own, in the
  // single-window form it opens in this editor.
  void NewDocument();
  // The open dialog in the folder of the open document.
  void OpenDocument();
  // After the question, the document as last saved; true when it was reloaded.
  bool RevertToSaved();
  // Commits, copies the document beside itself and opens the copy.
  void Duplicate();
  // The layout dialog for the selected topics; one undo step on OK.
  void EditLayout();
  // The web link dialog for the selected topic of an editable map; its result is one undo step.
  void AddUrlLink();
  // A link from the selected topic to a map the user chooses, stored relative to the document; one
  // undo step. A map outside the folder of the document's provider is refused with an error.
  void AddMapLink();
  // A link to any file the user chooses: a document link inside the provider's folder; outside it
  // a document link relative to the document, or a web link of the full path where no relative
  // path exists. One undo step.
  void AddDocumentLink();
  // Forgets the copied link; with a topic selected in a stored document, copies a link to it (the
  // topic gets its GUID now, which marks the map modified when it had none).
  void CopyTopicLink();
  // The copied link on the selected topic (the only one kept selected), one undo step.
  void PasteTopicLink();
  // Follows the link of the selected topic as a click on its link icon would.
  void Navigate();
  // An item of the check-box menu of the form's own (a state, a percentage, reset); nothing in a
  // read-only view.
  void CheckboxMenuItemClick(int Tag);

  // A central theme at a free place, its text edited in place.
  void AddCentralTheme();
  void AddNodeGroup();
  // Makes the central theme of the index the main one, when it still exists.
  void SetMainCentralTheme(int Index);
  // The document's folder in the file manager, the document selected; nothing without a document.
  void ShowInFileManager();
  // The export dialog for a second storage of the document, after a commit: the sizes of the map
  // and of the selected branches with their margins, and the selected root topics, go with it. The
  // second storage is freed on every path. Nothing without a document.
  void Export();
  // The site's save dialog first; then, after a commit, the web site of the document and the maps
  // it links to is written to the chosen zip file, and the warnings are shown when there are any.
  // Nothing after the dialog without a document.
  void ExportAsWebsite();
  // The calendar export of the map under the document's title (its own dialog); nothing without a
  // document.
  void ExportToCalendar();
  // The clipboard's text, one child topic of the selected topic per line (nested by TABs), in one
  // undo step.
  void PasteTextAsList();
  // Commits and adds a copy of the document as a user template titled after the document; nothing
  // without a document. Raises when no copy could be made, leaving the templates as they were.
  void AddToTemplates();
  // Adds the open document's path to the favourites; nothing without a document.
  void AddToFavorites();
  // Preset Number (from 1) of the list of the selected elements' kind applied to every selected
  // element in one undo step; nothing unless every selected element has a style. Raises when the
  // list is shorter.
  void ApplyNumberedStylePreset(int Number);
  // The primary selected element's look as a new preset, edited in the preset dialog and, on OK,
  // put at the top of its kind's list. Raises for an element that cannot become a preset, and for
  // a topic, free text or relation whose own style changes nothing.
  void AddStylePreset();

 private:
  TMindMap& Map() const;
  std::string DocumentFolder() const;
  // Raises when Provider keeps its documents in a folder and FileName lies outside it.
  static void CheckInsideProvider(const TMindMapProvider* Provider, const std::string& FileName);
  TStorageMindMapEditor& FEditor;
  TEditorWindowForm FForm;
};

}  // namespace iw
