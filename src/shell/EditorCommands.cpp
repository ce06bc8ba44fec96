// The editor form's commands.
#include "shell/EditorCommands.h"

#include <cmath>
#include <filesystem>
#include <numbers>

#include "editor/IWMindMapViewer.h"
#include "editor/LayoutModeChoices.h"
#include "editor/SnapEngines.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/UrlLinkRules.h"
#include "exchange/CalendarExporters.h"
#include "exchange/HtmlExporters.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/ClassEx.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/UIStyleControllers.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "model/layout/IWNodeLayouters.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Actions.h"
#include "platform/Clipboard.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "render/MapPaintSelections.h"
#include "shell/IWApps.h"
#include "shell/ShellServices.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Favorites.h"
#include "storage/Providers.h"
#include "storage/Templates.h"
#include "styles/StylePresets.h"

namespace iw {

namespace {

// Counted in UTF-16 units, as Utf16Length measures. A caption of exactly 48 units stays whole; one
// of 49 is cut to 48 and gets the ellipsis, so the longest caption in the menu has 49.
constexpr size_t CentralThemeCaptionLength = 48;

}  // namespace

// Makes one item per central theme, in the map's own order. The number stored in an item is the
// theme's position in that list and is what SetMainCentralTheme expects back, so the items have to
// be built anew after the themes change. The main theme is recognised by comparing pointers, not
// texts.
std::vector<TCentralThemeItem> CentralThemeMenuItems(const TMindMap& Map) {
  std::vector<TCentralThemeItem> Items;
  const TMindMapNode* Main = Map.GetMainCentralTheme();
  const std::vector<TMindMapNode*>& Themes = Map.CentralThemes();
  for (size_t I = 0; I < Themes.size(); ++I) {
    // Line breaks become spaces before the trim, so a text made of nothing but breaks and spaces
    // ends up empty and takes the placeholder below.
    std::string Caption = Trim(ReplaceLineBreaks(Themes[I]->GetPlainText(), " "));
    if (Utf16Length(Caption) > CentralThemeCaptionLength)
      Caption = Utf16Left(Caption, CentralThemeCaptionLength) + "\xE2\x80\xA6";
    if (Caption.empty()) Caption = Translate("outline_cell_empty_topic", "«Empty topic»");
    Items.push_back({std::move(Caption), static_cast<int>(I), Themes[I] == Main});
  }
  return Items;
}

// Hands out the slot itself, not a copy: CopyTopicLink clears and refills it through this
// reference and PasteTopicLink reads it. The slot belongs to the shell services, not to one
// TEditorCommands, and it is null while no link is copied.
std::unique_ptr<TDiagramLink>& CopiedTopicLink() {
  return ShellServices().CopiedTopicLink;
}

// Turns a topic's check-box state into the tag of the matching menu item. Progress is returned as
// its plain percentage, and the other states use negative tags, so the two cannot collide: 0 is a
// progress bar at 0, -2 an unchecked box.
int CheckboxMenuTag(const TMindMapNode& Topic) {
  switch (Topic.GetCheckboxMode()) {
    case cbmNone:
      return CheckboxTagNone;
    case cbmCheckbox:
      return Topic.IsChecked() ? CheckboxTagChecked : CheckboxTagUnchecked;
    case cbmRollUpProgress:
      return CheckboxTagRollUp;
    case cbmProgress:
      return Topic.GetProgress();
  }
  // Reached only when the mode holds a value outside the four cases above.
  return CheckboxTagNone;
}

// Folds the tags of the selected topics into one. Two topics at 50 give 50; one at 50 and one at
// 75 give CheckboxTagMixed as soon as the second is seen. With no topic selected the result is
// nullopt, which differs from CheckboxTagNone, the tag of a topic without a check box.
std::optional<int> CurrentCheckboxMenuTag(const TMindMap& Map) {
  std::optional<int> Current;
  for (const TMindMapElement* E : Map.Selection().GetSelection(etsNodes)) {
    // The cast relies on the etsNodes filter, which lets only topics into this selection.
    const int Tag = CheckboxMenuTag(static_cast<const TMindMapNode&>(*E));
    if (!Current)
      Current = Tag;
    else if (*Current != Tag)
      return CheckboxTagMixed;
  }
  return Current;
}

TEditorCommands::TEditorCommands(TStorageMindMapEditor& Editor, TEditorWindowForm Form)
    : FEditor(Editor), FForm(Form) {}

// Asks the editor on each call and keeps no pointer, so a command works on the map the editor has
// at that moment.
TMindMap& TEditorCommands::Map() const {
  return FEditor.MindMap();
}

// The start folder for the new, open and link dialogs. It is empty while the editor has no
// storage.
std::string TEditorCommands::DocumentFolder() const {
  TMindMapStorage* Storage = FEditor.GetStorage();
  return Storage ? ExtractFilePath(Storage->GetPath()) : std::string();
}

// Connects the actions, found by name, to their code, so CreateEditorActions must have filled the
// lists before. A name that is in neither the editor's nor the window's list is skipped silently.
// Binding again replaces the earlier handlers. The handlers keep this object and the editor by
// reference, so both must live as long as an action can still be executed.
void TEditorCommands::Bind(const TEditorActionLists& Lists) {
  // Lists is captured by reference, which holds because On is used only during Bind; what stays in
  // the action is Run, moved into the handler.
  auto On = [&Lists](const char* Name, std::function<void()> Run) {
    if (TAction* A = FindEditorAction(Lists, Name)) A->OnExecute = [Run = std::move(Run)](TAction&) { Run(); };
  };
  TStorageMindMapEditor& E = FEditor;
  // Looks the map up when a command runs, not when it is bound. Handlers take a copy of M itself,
  // so it may outlive this call.
  auto M = [this]() -> TMindMap& { return Map(); };

  // Document, history and sharing
  On("NewMindMapAction", [this] { NewDocument(); });
  On("OpenAction", [this] { OpenDocument(); });
  On("RestoreAction", [this] { RevertToSaved(); });
  On("DuplicateAction", [this] { Duplicate(); });
  On("ShowInExplorerAction", [this] { ShowInFileManager(); });
  On("ExportAction", [this] { Export(); });
  On("ExportHtmlAction", [this] { ExportAsWebsite(); });
  On("ExportToCalendarAction", [this] { ExportToCalendar(); });
  On("AddToTemplatesAction", [this] { AddToTemplates(); });
  On("AddToFavoritesAction", [this] { AddToFavorites(); });
  On("FavoritesAction", [&E] {
    E.CancelInteraction();
    if (TIdeaweaveApp* App = IdeaweaveApp()) App->ShowFavoritesWindow();
  });
  On("SearchInDirectoriesAction", [&E] {
    E.CancelInteraction();
    if (TIdeaweaveApp* App = IdeaweaveApp()) App->ShowDirectorySearchWindow();
  });
  // Closing takes the same route as opening, with no provider and no path.
  On("CloseDocumentAction", [&E] { E.OpenDocument(nullptr, "", ""); });
  On("AddMapFromSelectionAction", [&E] { E.NewMapFromSelection(); });
  On("LinkedMapFromSelectionAction", [&E] { E.LinkNewMapFromSelection(); });
  On("BackwardAction", [&E] { E.GoBack(); });
  On("ForwardAction", [&E] { E.GoForward(); });

  // Edit, clipboard and selection
  On("UndoAction", [M] { M().Undo(); });
  On("RedoAction", [M] { M().Redo(); });
  On("CutAction", [M] { M().Clipboard().CutToClipboard(); });
  On("CopyAction", [M] { M().Clipboard().CopyToClipboard(); });
  On("PasteAction", [M] { M().Clipboard().Paste(); });
  On("PasteAsCTAction", [M] { M().Clipboard().PasteAsCentralTheme(); });
  On("PasteTextAsListAction", [this] { PasteTextAsList(); });
  // Pictures: the chosen file goes to the editor control, which works on the selection.
  auto WithPictureFile = [&E](std::function<void(const std::string& FileName)> Run) {
    // Wraps a picture command so that the editor's current interaction is cancelled first and the
    // file asked for after that. Without a chooser, or when it returns no file, Run is not called.
    return [&E, Run = std::move(Run)] {
      E.CancelInteraction();
      if (!E.OnSelectImageFile) return;
      if (const std::optional<std::string> FileName = E.OnSelectImageFile(E)) Run(*FileName);
    };
  };
  On("AddUnlinkedImageAction", WithPictureFile([&E](const std::string& F) {
       E.Images().AddImageFromFile(nullptr, F, TImageLinking::ilUnlinked);
     }));
  On("AddLinkedImageAction", WithPictureFile([&E](const std::string& F) {
       E.Images().AddImageFromFile(nullptr, F, TImageLinking::ilAskForLink);
     }));
  On("AddEmbeddedImageAction",
     WithPictureFile([&E](const std::string& F) { E.Images().AddEmbeddedImageFromFile(nullptr, F); }));
  On("AddLinkedEmbeddedImageAction",
     WithPictureFile([&E](const std::string& F) { E.Images().AddLinkedEmbeddedImageFromFile(nullptr, F); }));
  On("AddImageAsTopicAction", WithPictureFile([&E](const std::string& F) { E.Images().AddImageTopicFromFile(F); }));
  On("EditImageAction", [&E] {
    E.CancelInteraction();
    E.Images().ChangeImageFromFile();
  });
  On("ClearEmbeddedImageAction", [M] { M().ContentCommands().SetEmbeddedImage("", nullptr, ""); });
  On("DetachEmbeddedImageAction", [M] { M().ContentCommands().DetachEmbeddedImage(); });
  On("EmbedImageAction", [M] { M().ContentCommands().EmbedImage(); });
  On("LockPositionAction", [M] { M().ContentCommands().TogglePositionLock(); });
  On("CopyAsImageAction", [&E] { E.CopyAsImage(TMapScope::msWholeMap); });
  On("CopyBranchImageAction", [&E] { E.CopyAsImage(TMapScope::msSelectedBranches); });
  On("CopyAsOutlineAction", [&E] { E.CopyAsOutline(); });
  On("CopyBranchOutlineAction", [&E] { E.CopyBranchAsOutline(); });
  On("CopyAsOpmlAction", [&E] { E.CopyAsOpml(TMapScope::msWholeMap); });
  On("CopySelectionAsOpmlAction", [&E] { E.CopyAsOpml(TMapScope::msSelectedBranches); });
  On("DeleteAction", [M] { M().StructureCommands().DeleteSelection(); });
  On("DeleteAltAction", [M] { M().StructureCommands().DeleteKeepChildren(); });
  On("RenameAction", [&E] { E.EditSelected(); });
  On("DefaultWrapAction", [M] { M().ContentCommands().SetDefaultWordWrap(); });
  // One handler serves all five actions and tells them apart by Tag, which is cast straight to
  // TSelectAllKind. The tags in the action table and the values of that enumeration therefore have
  // to change together.
  for (const char* Name : {"SelectAllTopicsAction", "SelectAllRelationsAction", "SelectAllCrossLinksAction",
                           "SelectAllImagesAction", "SelectAllLabelsAction"})
    if (TAction* A = FindEditorAction(Lists, Name))
      A->OnExecute = [&E](TAction& Sender) { E.SelectAllOfKind(static_cast<TSelectAllKind>(Sender.Tag())); };
  On("SelectSearchMatchesAction", [&E] { E.SelectSearchMatches(); });

  // Topic structure
  // The commands that make a topic or label open its text in the editor control.
  On("AddChildAction", [&E, M] { E.EditNewText(M().StructureCommands().AddChild()); });
  On("AddSiblingAction", [&E, M] { E.EditNewText(M().StructureCommands().AddSibling()); });
  On("InsertSiblingAction", [&E, M] { E.EditNewText(M().StructureCommands().InsertSibling()); });
  On("InsertNodeAction", [&E, M] { E.EditNewText(M().StructureCommands().InsertNode()); });
  On("AddCentralThemeAction", [this] { AddCentralTheme(); });
  On("AddLabelAction", [&E, M] { E.EditNewText(M().StructureCommands().AddLabel()); });
  On("AddNestedLabelAction", [&E, M] { E.EditNewText(M().StructureCommands().AddNestedLabel()); });
  On("AddCrossLinkAction", [&E] { E.BeginCrossLinkMode(); });
  On("AddNodeGroupAction", [this] { AddNodeGroup(); });
  On("AddUrlLinkAction", [this] { AddUrlLink(); });
  On("AddLinkAction", [this] { AddMapLink(); });
  On("AddCloudLinkAction", [this] { AddDocumentLink(); });
  On("CopyLinkAction", [this] { CopyTopicLink(); });
  On("PasteLinkAction", [this] { PasteTopicLink(); });
  On("RemoveLinkAction", [M] { M().ContentCommands().RemoveLink(); });
  On("NavigateAction", [this] { Navigate(); });
  // Check boxes
  auto Editable = [&E](std::function<void()> Run) {
    // Read-only is tested when the command runs, not when it is bound, so a document that changes
    // its state later is still judged correctly.
    return [&E, Run = std::move(Run)] {
      if (!E.GetReadOnly()) Run();
    };
  };
  On("ToggleCheckedAction", Editable([M] { M().ContentCommands().ToggleChecked(); }));
  On("RemoveCheckboxAction", Editable([M] { M().ContentCommands().SetCheckboxMode(cbmNone, 0); }));
  On("RollupProgressAction", Editable([M] { M().ContentCommands().SetCheckboxMode(cbmRollUpProgress, 0); }));
  On("CollapseAction", [M] { M().StructureCommands().Collapse(); });
  On("CollapseChildrenAction", [M] { M().StructureCommands().CollapseChildren(); });
  On("FullCollapseAction", [M] { M().StructureCommands().FullCollapse(); });
  On("ExpandAction", [M] { M().StructureCommands().Expand(); });
  On("ExpandChildrenAction", [M] { M().StructureCommands().ExpandChildren(); });
  On("FullExpandAction", [M] { M().StructureCommands().FullExpand(); });
  On("HideAction", [M] { M().StructureCommands().Hide(); });
  On("HideChildrenAction", [M] { M().StructureCommands().HideChildren(); });
  On("FullHideAction", [M] { M().StructureCommands().FullHide(); });
  On("ShowAction", [M] { M().StructureCommands().Show(); });
  On("ShowChildrenAction", [M] { M().StructureCommands().ShowChildren(); });
  On("FullShowAction", [M] { M().StructureCommands().FullShow(); });
  // Radians with y pointing down: a positive angle turns the branch clockwise as seen.
  On("Rotate90CWAction", [M] { M().StructureCommands().Rotate(std::numbers::pi / 2); });
  On("Rotate90CCWAction", [M] { M().StructureCommands().Rotate(-std::numbers::pi / 2); });
  On("Rotate180Action", [M] { M().StructureCommands().Rotate(std::numbers::pi); });
  On("FlipHorizontalAction", [M] { M().StructureCommands().Flip(TFlipAxis::faHorizontal); });
  On("FlipVerticalAction", [M] { M().StructureCommands().Flip(TFlipAxis::faVertical); });
  On("OrderForwardAction", [M] { M().StructureCommands().Reorder(TDirection::dForward); });
  On("OrderBackwardAction", [M] { M().StructureCommands().Reorder(TDirection::dBackward); });
  On("OrderUpAction", [M] { M().StructureCommands().OrderUp(); });
  On("OrderDownAction", [M] { M().StructureCommands().OrderDown(); });
  On("SortChildrenAction", [M] { M().StructureCommands().SortChildren(); });
  On("LayoutRootAction", [this] { EditLayout(); });
  On("HullOptionsAction", [M] { M().StyleCommands().ToggleBranchBorder(); });
  // Style presets
  On("AddPresetAction", [this] { AddStylePreset(); });
  // The Tag carries the preset's number, counted from 1, and ApplyNumberedStylePreset does the
  // rest.
  for (const char* Name : {"StylePreset1Action", "StylePreset2Action", "StylePreset3Action", "StylePreset4Action",
                           "StylePreset5Action", "StylePreset6Action", "StylePreset7Action", "StylePreset8Action"})
    if (TAction* A = FindEditorAction(Lists, Name))
      A->OnExecute = [this](TAction& Sender) { ApplyNumberedStylePreset(Sender.Tag()); };

  // Style
  On("CopyStyleAction", [M] { M().StyleCommands().CopyStyle(); });
  On("PasteStyleAction", [M] { M().StyleCommands().PasteStyle(); });
  On("ClearCustomizationAction", [M] { M().StyleCommands().ClearCustomization(); });
  On("ClearCustomPathAction", [M] { M().StyleCommands().ClearCustomPath(); });
  On("ToggleCrossLinkStyledAsHierarchyAction", [M] { M().StyleCommands().ToggleCrossLinkAsHierarchy(); });
  On("BoldFontAction", [M] { M().StyleCommands().ToggleFontStyle(TFontStyle::fsBold); });
  On("ItalicFontAction", [M] { M().StyleCommands().ToggleFontStyle(TFontStyle::fsItalic); });
  On("UnderlineAction", [M] { M().StyleCommands().ToggleFontStyle(TFontStyle::fsUnderline); });
  On("StrikeThroughAction", [M] { M().StyleCommands().ToggleFontStyle(TFontStyle::fsStrikeOut); });

  // View and zoom
  On("ZoomInAction", [&E] { E.ZoomIn(); });
  On("ZoomOutAction", [&E] { E.ZoomOut(); });
  On("Zoom100ActualSize", [&E] { E.ZoomAtSelection(1.0); });
  On("ZoomContentsAction", [&E] { E.ZoomToFit(); });
  On("ScrollMapCenterAction", [&E] { E.ScrollToMapCenter(); });
  On("CenterElementAction",
     [&E] { E.ScrollToElement(E.MindMap().Selection().GetSelectedElement(), TScrollMotion::smAnimated); });
  for (const char* Name : {"AFDisableAction", "AFSelectedAction", "AFChildrenAction", "AFBranchAction"})
    if (TAction* A = FindEditorAction(Lists, Name))
      A->OnExecute = [&E](TAction& Sender) {
        // Only tags 0 to 4 are cast to a mode; an action with another tag leaves the focus mode as
        // it is.
        if (Sender.Tag() >= 0 && Sender.Tag() <= 4) E.AutoFocuser().SetMode(static_cast<TAutoFocusMode>(Sender.Tag()));
      };
  // Has its own handler because locking needs the map, where the modes above need only their tag.
  // Its tag still counts in UpdateAutoFocusActions, which marks it like the other modes.
  On("AFLockSelectionAction", [&E] { E.AutoFocuser().LockSelection(E.MindMap()); });
  // Flips a static setting of TAutoFocuser, so the change holds for every editor and not just for
  // this one.
  On("AFIncludeCrossLinkedNodesAction",
     [] { TAutoFocuser::SetIncludeCrossLinkedNodes(!TAutoFocuser::IncludeCrossLinkedNodes()); });
  On("ToggleSnapEnabledAction", [] { SnapEngineOptions().SetSnapEnabled(!SnapEngineOptions().SnapEnabled()); });
  On("ToggleUIModeAction", [] { UIStyleController().ToggleDarkMode(); });
  // Looked up in the submenu list directly, since FindEditorAction searches only the editor's and
  // the window's lists. The handler passes on the action's own check mark, so that mark must
  // already show the new state when OnExecute runs.
  if (TAction* A = Lists.Submenus.FindAction("LargeImagesAction"))
    A->OnExecute = [](TAction& Sender) {
      if (TIWImagesDM* Images = IWImagesDM()) Images->SetLargeImages(Sender.Checked());
    };
}

// Brings the check marks in line with the real state, which can change without a click on these
// actions. An action is marked when its Tag equals the number of the current mode, so the tags
// must match TAutoFocusMode.
void TEditorCommands::UpdateAutoFocusActions(const TEditorActionLists& Lists) {
  const auto Mode = static_cast<int>(FEditor.AutoFocuser().Mode());
  for (const char* Name :
       {"AFDisableAction", "AFSelectedAction", "AFChildrenAction", "AFBranchAction", "AFLockSelectionAction"})
    if (TAction* A = FindEditorAction(Lists, Name)) A->SetChecked(A->Tag() == Mode);
  if (TAction* A = FindEditorAction(Lists, "AFIncludeCrossLinkedNodesAction"))
    A->SetChecked(TAutoFocuser::IncludeCrossLinkedNodes());
  // Without an image module the mark is cleared.
  if (TAction* A = Lists.Submenus.FindAction("LargeImagesAction"))
    A->SetChecked(IWImagesDM() && IWImagesDM()->LargeImages());
}

// With several windows the application makes the document, starting from this document's folder.
// In the single-window form the template is asked for here and this editor takes the new document
// itself; no chooser or no choice leaves the current document open.
void TEditorCommands::NewDocument() {
  if (FForm == TEditorWindowForm::ewfMultiWindow) {
    if (TIdeaweaveApp* App = IdeaweaveApp()) App->NewDocumentFromTemplate(DocumentFolder());
    return;
  }
  if (!OnChooseTemplate) return;
  if (std::optional<TTemplateChoice> Choice = OnChooseTemplate()) FEditor.NewDocument(Choice->FileName, Choice->Title);
}

void TEditorCommands::OpenDocument() {
  if (TIdeaweaveApp* App = IdeaweaveApp()) App->OpenDocumentWithDialog(DocumentFolder());
}

// Returns true only when the revert was really carried out. Without a storage there is no saved
// state to go back to.
bool TEditorCommands::RevertToSaved() {
  if (!FEditor.GetStorage()) return false;
  const std::string Message = Translate("revert_to_saved_document_message", "Revert Mind Map to the last saved state.");
  // A missing OnConfirm counts as a refusal, so edits are not thrown away without a question.
  if (!OnConfirm || !OnConfirm(Message)) return false;
  FEditor.RevertToSaved();
  return true;
}

// Copies the document through its provider and opens the copy: through the application if there is
// one, else in this editor in place of the current document.
void TEditorCommands::Duplicate() {
  TMindMapStorage* Storage = FEditor.GetStorage();
  if (!Storage) return;
  // The provider gets only a path and so copies what is stored; without this commit the latest
  // edits would be missing from the duplicate.
  FEditor.CommitChanges();
  TMindMapProvider* Provider = Storage->GetProvider();
  if (!Provider) return;
  const std::string Copy = Provider->DuplicateDocument(Storage->GetPath());
  // An empty path means there is no copy to open.
  if (Copy.empty()) return;
  if (TIdeaweaveApp* App = IdeaweaveApp())
    App->OpenDocument(Provider, Copy, "");
  else
    FEditor.OpenDocument(Provider, Copy, "");
}

// Lets the dialog change the layout of the selected topic. The result goes through the content
// commands, not directly to the topic.
void TEditorCommands::EditLayout() {
  FEditor.CancelInteraction();
  TMindMap& M = Map();
  TMindMapNode* Topic = M.Selection().GetSelectedNode();
  if (!Topic || !OnEditLayout) return;
  // A copy, which the dialog edits in place; the map is touched only when OnEditLayout returns
  // true.
  TLayoutOptions Options = Topic->GetLayoutOptions();
  // Not an exact count: 2 stands for more than one, so five selected topics also give 2.
  const int Selected = M.Selection().HasMultiSelection() ? 2 : 1;
  if (OnEditLayout(Options, LayoutDialogArgumentForSelection(Topic->GetInheritedLayoutMode(), Selected)))
    M.ContentCommands().SetLayout(Options);
}

// The callback gets the proposed link as its start text and edits it in place. When it returns
// false, the topic keeps the link it had.
void TEditorCommands::AddUrlLink() {
  FEditor.CancelInteraction();
  TMindMapNode* Topic = Map().Selection().GetSelectedNode();
  if (!Topic || FEditor.GetReadOnly() || !OnEditUrlLink) return;
  std::string Link = UrlLinkProposal(*Topic);
  if (OnEditUrlLink(Link)) Map().ContentCommands().LinkToDocument(Topic, Link, TLinkTarget::ltNode);
}

// Throws when the provider is an external folder and the file lies outside it. Other providers
// pass, and so does null, because dynamic_cast then yields null. Callers run it before taking an
// undo step, so a refused file leaves no empty step behind.
void TEditorCommands::CheckInsideProvider(const TMindMapProvider* Provider, const std::string& FileName) {
  const auto* Folder = dynamic_cast<const TExternalProvider*>(Provider);
  if (Folder && !Folder->ContainsPath(FileName))
    throw ZADIzuzaVevudurov(
        Format(Translate("cannot_link_document_not_on_cloud", "Cannot link Document.\\nSelected Document not on %s"),
               Folder->Title));
}

namespace {

// The folder of the topic's link of that kind resolved against the document, when it exists;
// else the document's folder.
std::string LinkStartFolder(const TMindMapNode& Topic, TDiagramLinkKind Kind, const TMindMapStorage& Storage,
                            std::string DocumentFolder) {
  const TDiagramLink* Link = Topic.GetLink();
  // A link of another kind does not count: when a map is being chosen, a topic that links to a
  // document still starts in the document's folder.
  if (!Link || Link->GetKind() != Kind) return DocumentFolder;
  // The stored target may be relative, so it is resolved against the storage before its folder is
  // taken.
  const std::string Folder = ExtractFilePath(ResolveStoragePath(Link->GetTarget(), Storage));
  std::error_code Ignored;
  // The overload with an error code reports a folder that cannot be examined as no directory
  // instead of throwing, so the dialog then opens in the document's folder.
  return !Folder.empty() && std::filesystem::is_directory(Folder, Ignored) ? Folder : DocumentFolder;
}

}  // namespace

// Links the topic to another map. Everything that can stop the command, from the missing chooser
// to CheckInsideProvider, comes before PushUndo, so a cancelled or refused choice changes neither
// the map nor its undo list.
void TEditorCommands::AddMapLink() {
  FEditor.CancelInteraction();
  TMindMapStorage* Storage = FEditor.GetStorage();
  TMindMapNode* Topic = Map().Selection().GetSelectedNode();
  if (!Storage || !Topic || FEditor.GetReadOnly() || !OnSelectLinkFile) return;
  const std::optional<std::string> File =
      OnSelectLinkFile(TLinkFileKind::lfkMindMap, LinkStartFolder(*Topic, dlkCloudMapRef, *Storage, DocumentFolder()));
  if (!File) return;
  CheckInsideProvider(Storage->GetProvider(), *File);
  const std::string Relative = MakeStorageRelativePath(*File, Storage);
  Map().PushUndo(Translate("hyperlink_link_mindmap", "Link to Mind Map"));
  // The selection is asked again because PushUndo may run pending edits; the Topic found above is
  // not used past that point.
  if (TMindMapNode* Linked = Map().Selection().GetSelectedNode()) {
    Linked->SetCloudMapLink(Relative, "", "");
    Map().RevealNode(Linked);
  }
}

// Works like AddMapLink, but a file outside the provider's folder is accepted here and only the
// kind of link changes.
void TEditorCommands::AddDocumentLink() {
  FEditor.CancelInteraction();
  TMindMapStorage* Storage = FEditor.GetStorage();
  TMindMapNode* Topic = Map().Selection().GetSelectedNode();
  if (!Storage || !Topic || FEditor.GetReadOnly() || !OnSelectLinkFile) return;
  const std::optional<std::string> File =
      OnSelectLinkFile(TLinkFileKind::lfkDocument, LinkStartFolder(*Topic, dlkCloudDocRef, *Storage, DocumentFolder()));
  if (!File) return;
  const auto* Folder = dynamic_cast<const TExternalProvider*>(Storage->GetProvider());
  // True only for an external provider whose folder holds the file. Such a file stays a cloud link
  // even if its path comes back unchanged below; a file elsewhere becomes a web link only when
  // MakeStorageRelativePath returns the very path it was given.
  const bool Inside = Folder && Folder->ContainsPath(*File);
  Map().PushUndo(Translate("action_link_to_document", "Link to Document"));
  TMindMapNode* Linked = Map().Selection().GetSelectedNode();
  // Taking the undo step may have changed the selection, so the topic is tested again before it is
  // used.
  if (!Linked) return;
  const std::string Relative = MakeStorageRelativePath(*File, Storage);
  // A file no relative path reaches is linked by its full path, as a web link.
  if (!Inside && Relative == *File)
    Linked->SetUrlLink(*File);
  else
    Linked->SetCloudLink(Relative, "");
  Map().RevealNode(Linked);
}

// Empties the slot before anything is checked, so after a copy that could not be made there is
// nothing to paste, rather than an older link.
void TEditorCommands::CopyTopicLink() {
  FEditor.CancelInteraction();
  CopiedTopicLink().reset();
  TMindMapStorage* Storage = FEditor.GetStorage();
  TMindMapNode* Topic = Map().Selection().GetSelectedNode();
  if (!Storage || !Topic) return;
  auto Link = std::make_unique<TDiagramLink>(nullptr);
  // Keeps the document's path as the storage gives it, because the link may be pasted into a
  // document in another folder; PasteTopicLink makes it relative to that one. The GUID names the
  // topic inside the map.
  Link->SetCloudMapRef(Storage->GetPath(), "", Topic->EnsureGuid());
  CopiedTopicLink() = std::move(Link);
}

// Puts the link from the shared slot on one topic. The slot is only read, so the same link can be
// pasted repeatedly.
void TEditorCommands::PasteTopicLink() {
  FEditor.CancelInteraction();
  TMindMap& M = Map();
  // Reduces the selection to its primary element first, so that the link goes to one topic only.
  M.Selection().KeepPrimarySelection();
  TMindMapStorage* Storage = FEditor.GetStorage();
  const TDiagramLink* Copied = CopiedTopicLink().get();
  if (!Storage || !Copied || FEditor.GetReadOnly() || !M.Selection().GetSelectedNode()) return;
  // Taken before the step, which may run pending edits.
  const TDiagramLinkKind Kind = Copied->GetKind();
  const std::string Target = Copied->GetTarget(), Element = Copied->GetElement();
  M.PushUndo(Translate("hyperlink_link_paste_link", "Paste Link to Topic"));
  TMindMapNode* Topic = M.Selection().GetSelectedNode();
  if (!Topic) return;
  // The target of a diagram reference is passed on as it is. For other kinds it is a path and is
  // made relative to the storage of the document that receives the link.
  if (Kind == dlkDiagramRef)
    Topic->SetMapLink(Target, Element);
  else
    Topic->SetCloudMapLink(MakeStorageRelativePath(Target, Storage), "", Element);
  M.RevealNode(Topic);
}

// Has no read-only test, so links can also be followed in a document that may not be edited.
void TEditorCommands::Navigate() {
  TMindMapNode* Topic = Map().Selection().GetSelectedNode();
  if (Topic && Topic->HasLink()) FEditor.Input().FollowTopicLink(*Topic);
}

// The way back from CheckboxMenuTag: takes the tag of the clicked item and sets that state through
// the content commands. The read-only test is made here, as Editable makes it for the check-box
// actions in Bind.
void TEditorCommands::CheckboxMenuItemClick(int Tag) {
  if (FEditor.GetReadOnly()) return;
  TMapContentCommands& C = Map().ContentCommands();
  switch (Tag) {
    case CheckboxTagReset:
      C.ResetCheckboxState();
      break;
    case CheckboxTagRollUp:
      C.SetCheckboxMode(cbmRollUpProgress, 0);
      break;
    // A check box stores its state as progress: 100 is checked, 0 unchecked.
    case CheckboxTagChecked:
      C.SetCheckboxMode(cbmCheckbox, 100);
      break;
    case CheckboxTagUnchecked:
      C.SetCheckboxMode(cbmCheckbox, 0);
      break;
    default:
      // A tag from 0 up is a percentage, so 75 gives a progress bar at 75. Negative tags without a
      // case of their own change nothing.
      if (Tag >= 0) C.SetCheckboxMode(cbmProgress, Tag);
      break;
  }
}

// The location is worked out before the theme is made, so the new theme takes no part in the
// search for its own place. Its text then opens for editing.
void TEditorCommands::AddCentralTheme() {
  FEditor.EditNewText(Map().StructureCommands().AddCentralThemeAt(TIWNodeLayouter::FindCentralThemeLocation(Map())));
}

void TEditorCommands::AddNodeGroup() {
  // The group border's style is chosen in the style editor; without one the default style holds.
  TNodeGroupStyleEditable Style;
  // When Edit returns false, no group is made.
  if (Style.Edit()) Map().StructureCommands().AddNodeGroup(Style.GetStyle());
}

// Takes a position from CentralThemeMenuItems. With three themes 0 to 2 are accepted, while -1 and
// 3 are ignored without an error.
void TEditorCommands::SetMainCentralTheme(int Index) {
  TMindMap& M = Map();
  if (Index >= 0 && Index < static_cast<int>(M.CentralThemes().size()))
    M.SetMainCentralTheme(M.CentralThemes()[static_cast<size_t>(Index)]);
}

void TEditorCommands::ShowInFileManager() {
  TMindMapStorage* Storage = FEditor.GetStorage();
  if (!Storage) return;
  ShowFileInFileManager(Storage->GetPath());
}

// Sizes and GUIDs come from the open map, the content from a second storage opened on the same
// path. So the map is measured first, then committed, and only then is the copy opened.
void TEditorCommands::Export() {
  TMindMap& M = Map();
  // Hidden elements do not count towards the size. The selection below gets the same margin, so
  // the two sizes can be compared.
  const TFloatRect Whole = TMindMap::AddMargin30(M.Bounds(THiddenElements::heSkip));
  const TExportSize MapSize{Whole.Width, Whole.Height};
  // Stays at its default when no branch is selected, which is how the export dialog is told that
  // there is no selection to offer.
  TExportSize SelectionSize;
  TMindMapPaintSelection Branches(M);
  Branches.SelectSelectedBranches();
  if (Branches.GetTopNodeCount() > 0) {
    const TFloatRect Selected = TMindMap::AddMargin30(Branches.Bounds);
    SelectionSize = {Selected.Width, Selected.Height};
  }
  // Made before the commit, so that the copy the export reads finds them.
  const std::vector<std::string> SelectedGuids = M.Selection().EnsureSelectedRootGuids();
  FEditor.CommitChanges();
  // Asked for after the commit, so this is the storage the editor has at that point.
  TMindMapStorage* Storage = FEditor.GetStorage();
  if (!Storage || !Storage->GetProvider()) return;
  // The export reads a storage of its own, so that this editor's work folder stays untouched.
  std::unique_ptr<TMindMapStorage> Copy = Storage->GetProvider()->OpenStorage(Storage->GetPath());
  if (!Copy) return;
  GetMindMapConverter().ExportWithDialog(*Copy, MapSize, SelectedGuids, SelectionSize);
}

// The file is chosen before the commit, so cancelling the choice writes nothing to the document.
void TEditorCommands::ExportAsWebsite() {
  if (!OnSelectSiteFile) return;
  TMindMapStorage* Storage = FEditor.GetStorage();
  // Without a storage the map's own title supplies the proposed name.
  const std::optional<std::string> ZipFile =
      OnSelectSiteFile(TMindMapConverter::ProposedExportName(Storage ? Storage->GetTitle() : Map().GetTitle()));
  if (!ZipFile) return;
  FEditor.CommitChanges();
  // Fetched again because the pointer above was taken before the commit, and may have been null
  // then.
  Storage = FEditor.GetStorage();
  if (!Storage || !Storage->GetProvider()) return;
  THtmlExporter Exporter(Storage->GetProvider());
  Exporter.OnConfirmLinkedFiles = OnConfirmSiteFiles;
  // The exporter receives only provider and path and reads the stored document, which is why the
  // commit had to come first.
  Exporter.Export(Storage->GetPath(), *ZipFile);
  // Warnings are collected during the export and shown once it is over; with none, no window
  // appears.
  if (!Exporter.Warnings().empty() && OnShowExportWarnings) OnShowExportWarnings(Exporter.Warnings());
}

// Reads the open map directly, so unlike the other exports it needs no commit. The storage
// supplies only the title.
void TEditorCommands::ExportToCalendar() {
  TMindMapStorage* Storage = FEditor.GetStorage();
  if (!Storage) return;
  CalendarExporter().Export(Map(), Storage->GetTitle());
}

void TEditorCommands::PasteTextAsList() {
  TClipboard& Board = Clipboard();
  std::optional<std::string> Text = Board.GetText(MaxForeignTextBytes);
  // Text that is too long to take is said so, not taken for no text at all.
  if (!Text && Board.HasText()) CheckForeignTextSize(MaxForeignTextBytes + 1);
  // Topics hold UTF-8 only, whatever another program put there.
  TPlainTextImporter::PasteAsList(Map(), Text ? SanitizeUtf8(*Text) : std::string());
}

// Saves the committed document to a temporary file and has the templates manager take it from
// there under the document's title.
void TEditorCommands::AddToTemplates() {
  TMindMapStorage* Storage = FEditor.GetStorage();
  if (!Storage) return;
  FEditor.CommitChanges();
  const std::string Copy = CreateTempFileName("tpl");
  // Removes the temporary file on every way out, including the exception below. It is declared
  // after Copy, so it runs while that string still exists, and the error code keeps a failed
  // removal from throwing out of the clean-up.
  TScopeExit Remove([&Copy] {
    std::error_code Ignored;
    std::filesystem::remove(Copy, Ignored);
  });
  // An empty file taken for the document would become a template that opens nothing.
  if (!Storage->SaveCopyAs(Copy))
    throw ZADIzuzaVevudurov(
        Translate("template_add_failed", "The Mind Map could not be copied into the templates folder"));
  // The temporary file goes when this method returns, so the manager must be done with it by the
  // end of this call.
  GetTemplatesManager().AddDocumentAsTemplate(Copy, Storage->GetTitle());
}

void TEditorCommands::AddToFavorites() {
  if (TMindMapStorage* Storage = FEditor.GetStorage()) FavoritesStore().Add(Storage->GetPath());
}

// ---- Style presets

void TEditorCommands::ApplyNumberedStylePreset(int Number) {
  TMindMap& M = Map();
  // Ends any editing in progress before the selection is read, even if the number then turns out
  // to be unusable.
  M.EndEditorInteraction();
  if (Number <= 0) return;
  const std::vector<TMindMapElement*>& Selection =
      M.Selection().GetSelection(etsNodes | etsTexts | etsCrossLinks | etsParentRelations | etsNodeGroups);
  if (Selection.empty()) return;
  // The first selected element decides which list of presets is used. With a topic first and a
  // relation second, the number refers to the topic presets.
  TStylePresets* List = StylePresetsFor(Selection.front()->GetElementType());
  if (!List) return;
  // Numbers count from 1: a list of three presets accepts 1 to 3, and 4 raises the message below.
  if (List->GetCount() < Number) {
    const std::string Pattern = Translate("style_preset_number_not_yet_defined", "Style Preset %d not defined yet");
    std::string Message;
    // The pattern comes from a translation, and one with a wrong placeholder makes Format throw.
    // The English text then takes its place, so the user still learns which number is undefined.
    try {
      Message = Format(Pattern, Number);
    } catch (const EConvertError&) {
      Message = Format("Style Preset %d not defined yet", Number);
    }
    throw ZADIzuzaVevudurov(Message);
  }
  // The number turns into an index from 0 here, so preset 1 is entry 0.
  M.StyleCommands().ApplyStylePreset(List->GetPreset(Number - 1).GetElementStyle());
}

// Makes a preset from the selected element's style. The preset enters the list only after it has
// been edited and accepted.
void TEditorCommands::AddStylePreset() {
  TMindMap& M = Map();
  M.EndEditorInteraction();
  const TMindMapElement* Element = M.Selection().GetSelectedElement();
  TStylePresets* List = Element ? StylePresetsFor(Element->GetElementType()) : nullptr;
  // Covers two cases at once: nothing selected, and an element whose type has no list of presets.
  // Past this line Element is not null.
  if (!List) throw ZADIzuzaVevudurov("The selected element cannot be added as a Style Preset");
  const TMindMapElementType Type = Element->GetElementType();
  // Node groups skip this test and can be added without a customized style. For the other types
  // handled here, a style without assigned values is refused.
  if (Type != etNodeGroup) {
    const TElementStyle* Own = nullptr;
    if (Type == etNode) Own = &static_cast<const TMindMapNode*>(Element)->GetStyle();
    if (Type == etText) Own = &static_cast<const TMindMapText*>(Element)->GetStyle();
    if (Type == etCrossLink || Type == etParentRelation)
      Own = &static_cast<const TMindMapRelation*>(Element)->GetStyle();
    if (Own && !Own->HasAssignedValues())
      throw ZADIzuzaVevudurov(
          Translate("style_preset_uncustomized_style_not_added", "No Preset added. Style is not customized.."));
  }
  // The preset is only a draft owned by this method. InsertCopy puts a copy into the list, and the
  // draft is freed on return, whether accepted or not.
  const std::unique_ptr<TStylePreset> Preset = List->CreatePreset();
  Preset->Title = Translate("style_preset_default_name", "New Preset");
  // Takes the effective style, not Own, which served only for the test above. If there is none,
  // the preset keeps the style it was created with.
  if (const std::unique_ptr<TElementStyle> Style = EffectiveStyleOf(*Element)) Preset->AssignStyle(*Style);
  // Without an OnEditPreset callback nothing is added.
  if (OnEditPreset && OnEditPreset(*Preset)) List->InsertCopy(*Preset);
}

}  // namespace iw
