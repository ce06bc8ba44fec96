// The folder explorer of a provider and its file commands.
#include "shell/gui/ExternalExplorerFrm.h"

#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/frame.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/radiomenuitem.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/separatortoolitem.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

#include "exchange/IWMindMapConverters.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/ActionListStates.h"
#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FileUtil.h"
#include "foundation/FormStates.h"
#include "foundation/GuidUtils.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/Timers.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxFormat.h"
#include "platform/Actions.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/ImageListViews.h"
#include "shell/IWApps.h"
#include "shell/gui/FileListViews.h"
#include "storage/DirectoryWatch.h"
#include "storage/ExternalProviders.h"
#include "storage/Providers.h"
#include "storage/ThumbnailManagers.h"
#include "storage/gui/BreadcrumbBars.h"
#include "storage/gui/ProviderFoldersFrm.h"

namespace iw {

namespace {

// Lists one folder of a storage provider and runs the file commands on its folders and documents.
// The last entry of FPathStack names the shown folder; LoadContentsOfPath reads that folder into
// FItems, sorts it and fills the rows from it, so a row's index is also its index in FItems.
// Changes on disk come back through the directory watch: a notice arms the delay timer, and the
// timer's DirectoryChanged loads the folder again. The editor is tied in both ways: selecting a
// native document opens it there, and a document of this provider shown there moves the list to
// its folder. Each load replaces FItems, so pointers to its items do not outlive a load.
constexpr int DirectoryChangeDelayMs = 100;

// One row of the action table. Caption is a function and not a text, so that the translation is
// looked up when BuildActions runs and not when the table is initialised.
struct TActionDef {
  TExplorerAction Action;
  const char* Name;
  std::string (*Caption)();
  const char* ShortCut;
  int Image;
  bool Ellipsis;
};

// BuildActions sizes FActions by this table and stores each action at the number of its
// enumerator. The enumerators used here therefore have to be distinct and lie below the number of
// rows; a new action needs its row here and its handler in BuildActions.
constexpr TActionDef ActionDefs[] = {
    {TExplorerAction::eaRefresh, "RefreshAction", [] { return Translate("action_refresh", "Refresh"); }, "F5", 44,
     false},
    {TExplorerAction::eaNavigateUp, "NavigateUpAction", [] { return Translate("db_up", "Enclosing directory"); },
     "BkSp", 9, false},
    {TExplorerAction::eaOpenDirectory, "OpenDirectoryAction", [] { return Translate("action_open", "Open"); }, "Enter",
     10, false},
    {TExplorerAction::eaNew, "NewAction", [] { return Translate("action_new_mindmap", "New Mind Map"); }, "Ins", 0,
     false},
    {TExplorerAction::eaDuplicate, "DuplicateAction",
     [] { return Translate("map_list_clone_map_condensed", "Duplicate"); }, "", 135, false},
    {TExplorerAction::eaAddFolder, "AddFolderAction", [] { return Translate("action_add_folder", "Add Folder"); }, "",
     136, false},
    {TExplorerAction::eaDelete, "DeleteAction", [] { return Translate("action_delete", "Delete"); }, "Del", 12, false},
    {TExplorerAction::eaRename, "RenameAction", [] { return Translate("map_list_rename", "Rename"); }, "F2", 13, false},
    {TExplorerAction::eaImport, "ImportAction", [] { return Translate("action_import", "Import"); }, "", 4, true},
    {TExplorerAction::eaCopyMove, "CopyMoveAction", [] { return Translate("action_copy_move", "Copy / Move"); }, "",
     134, true},
    {TExplorerAction::eaConvert, "ConvertAction", [] { return Translate("convert_button_title", "Convert"); }, "", 4,
     false},
    {TExplorerAction::eaShowThumbnails, "ShowThumbnailsAction",
     [] { return Translate("explorer_show_thumbnails", "Show thumbnails"); }, "", -1, false},
    {TExplorerAction::eaShowDateModified, "ShowDateModifiedAction",
     [] { return Translate("explorer_show_date_modified", "Show Date modified"); }, "", -1, false},
};

// Compares paths as text apart from a trailing delimiter: "/maps/Work/" and "/maps/Work" are the
// same, "/maps/work" is another one. Nothing is looked up on disk, so two spellings of one folder
// count as different.
bool SamePath(std::string_view A, std::string_view B) {
  return ExcludeTrailingPathDelimiter(A) == ExcludeTrailingPathDelimiter(B);
}

// The kinds that ConvertToNative is offered for, by a double click or by the Convert action.
bool IsForeignDocument(TFileListItemKind Kind) {
  return Kind == TFileListItemKind::flkOpml || Kind == TFileListItemKind::flkFreeMind;
}

}  // namespace

// The order of the steps matters. The actions come before the toolbar and the menus that show
// them, the tree before RestoreState sets its column, and the timer and the watch before the first
// NavigateInto, which starts the watch. The editor observer comes last, when there is a path stack
// for it to change.
TExternalExplorerFormEx::TExternalExplorerFormEx(TExternalProvider* Provider)
    : TFileListForm("TExternalExplorerFormEx"), FProvider(Provider) {
  SetCaption(Provider ? Provider->Title : std::string());
  FEmptyText = Translate("map_list_empty_folder", "Empty folder - or all files filtered.");
  // The two hooks below hold the default behaviour and can be replaced; their callers do nothing
  // when a hook is empty.
  OnCopyMove = [](TExternalProvider& Source, const std::vector<std::string>& Files) {
    CopyMoveDocuments(&Source, Files);
  };
  OnSelectImportFiles = [] {
    std::vector<std::string> Files;
    // A cancelled dialog gives an empty list, whatever Files may hold by then, and
    // ImportActionExecute takes that as nothing to do.
    if (!GetMindMapConverter().SelectImportFiles(Files)) return std::vector<std::string>();
    return Files;
  };

  BuildActions();
  FBreadcrumbBar = std::make_unique<TBreadcrumbBar>();
  FBreadcrumbBar->SetFramed(true);
  FBreadcrumbBar->OnExpandRelativePath = [this](std::string_view Path) { return FProvider->ExpandPath(Path); };
  FBreadcrumbBar->OnRelativePathSelected = [this](TBreadcrumbBar&, const std::string& Path) {
    Guarded([&] { BreadcrumbNavigate(Path); });
  };
  FBreadcrumbBar->SetRootImageIndex(FProvider->GetImageIndex());
  FBreadcrumbBar->SetRootCaption(FProvider->Title);
  FThumbnails = std::make_unique<TThumbnailManager>(*FProvider);
  BuildToolbarAndMenus();
  BuildTree();
  ObserveImageSize();
  pack_start(Toolbar, Gtk::PACK_SHRINK);
  pack_start(*FBreadcrumbBar, Gtk::PACK_SHRINK);
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  RestoreState();

  FDelayTimer = std::make_unique<TOneShotTimer>();
  // The watch may send many notices for one change, such as a copy of several files. Notices at 0,
  // 40 and 90 ms only arm this timer, and the folder is read once instead of three times.
  FDelayTimer->Retriggerable = true;
  FDelayTimer->SetInterval(DirectoryChangeDelayMs);
  FDelayTimer->OnTimer = [this](TTimerPoolComponent&) { DirectoryChanged(); };
  FWatch = std::make_unique<TDirectoryWatch>();
  // Changes below the subfolders of the shown folder do not reload the list.
  FWatch->SetWatchSubTree(false);
  // Size and last write are watched besides the names, because the rows can show the modification
  // date and be sorted by it.
  FWatch->SetWatchOptions(
      {TWatchOption::woFileName, TWatchOption::woDirName, TWatchOption::woSize, TWatchOption::woLastWrite});
  FWatch->SetWatchActions(
      {TWatchAction::waAdded, TWatchAction::waRemoved, TWatchAction::waModified, TWatchAction::waRenamedNew});
  // The kind of change and the file name are ignored, since the whole folder is read again anyway.
  // The handler uses FDelayTimer, so the timer has to exist as long as the watch can notify.
  FWatch->OnNotify = [this](TDirectoryWatch&, TWatchAction, const std::string&) { FDelayTimer->SetEnabled(true); };

  // Puts the root on the path stack; NavigateUp leaves that last entry in place.
  NavigateInto("/");
  FEditorObserver = std::make_unique<TMindMapEditorObserver>();
  FEditorObserver->OnDocumentChanged = [this](IMindMapEditorInterface* Editor, TMindMapStorage* Storage) {
    // Documents of editors other than the current one do not move the list.
    if (Editor == CurrentEditor().get()) EditorDocumentChanged(Storage);
  };
  // Closing is where the view options are stored; the answer is true in every case, so the
  // explorer does not hold up the closing.
  OnCloseQuery = [this] {
    SaveState();
    return true;
  };
}

// Takes the sources of events down before what they use: first the observer, then the watch with
// its handler cleared, and then the timer which that handler arms.
TExternalExplorerFormEx::~TExternalExplorerFormEx() {
  FEditorObserver.reset();
  if (FWatch) FWatch->OnNotify = nullptr;
  FWatch.reset();
  FDelayTimer.reset();
  ClearList();
}

// The provider's name is part of the key, so that each provider's explorer keeps its own view
// options. RestoreState and SaveState both have to go through this name.
std::string TExternalExplorerFormEx::FormStateName() const {
  return std::string(ExternalExplorerStatePrefix) + FProvider->Name;
}

// Creates the actions from the table, then the one update handler for their enabled state, then
// what each of them runs.
void TExternalExplorerFormEx::BuildActions() {
  FActions.assign(std::size(ActionDefs), nullptr);
  for (const TActionDef& Def : ActionDefs) {
    const std::string Caption = Def.Caption();
    // Stored by enumerator and not by row, so the rows of the table may stand in any order.
    FActions[static_cast<size_t>(Def.Action)] =
        &AddAction(Def.Name, Def.Ellipsis ? AppendEllipsis(Caption) : Caption, Def.ShortCut, Def.Image);
  }
  FinishActions();
  // Finds the table row of the action by its pointer and lets ExplorerActionEnabled decide from
  // the depth of the path and the kind of the focused item. Kind stays empty when no row has the
  // focus, which is a case of its own and not the same as a folder or a document.
  FActionList->OnUpdate = [this](TAction& A) {
    for (const TActionDef& Def : ActionDefs)
      if (FActions[static_cast<size_t>(Def.Action)] == &A) {
        const int Focused = FocusedIndex();
        std::optional<TFileListItemKind> Kind;
        if (Focused >= 0) Kind = FItems[static_cast<size_t>(Focused)].Kind;
        A.SetEnabled(ExplorerActionEnabled(Def.Action, FPathStack.size(), Kind));
      }
    return true;
  };
  auto On = [this](TExplorerAction Which, std::function<void()> Run) {
    // Run is moved into the handler, because the parameter of On is gone when the action executes.
    Action(Which).OnExecute = [Run = std::move(Run)](TAction&) { Run(); };
  };
  On(TExplorerAction::eaRefresh, [this] { RefreshActionExecute(); });
  On(TExplorerAction::eaNavigateUp, [this] { NavigateUp(); });
  On(TExplorerAction::eaOpenDirectory, [this] { OpenDirectoryActionExecute(); });
  On(TExplorerAction::eaNew, [this] { NewActionExecute(); });
  On(TExplorerAction::eaDuplicate, [this] { DuplicateActionExecute(); });
  On(TExplorerAction::eaAddFolder, [this] { AddFolderActionExecute(); });
  On(TExplorerAction::eaDelete, [this] { DeleteActionExecute(); });
  On(TExplorerAction::eaRename, [this] { RenameActionExecute(); });
  On(TExplorerAction::eaImport, [this] { ImportActionExecute(); });
  On(TExplorerAction::eaCopyMove, [this] { CopyMoveActionExecute(); });
  On(TExplorerAction::eaConvert, [this] { ConvertActionExecute(); });
  // The toggles go through the setters, which also update the check mark and the view.
  On(TExplorerAction::eaShowThumbnails, [this] { SetShowThumbnails(!FShowThumbnails); });
  On(TExplorerAction::eaShowDateModified, [this] { SetShowDateModified(!FShowDateModified); });
}

// Valid only after BuildActions has filled FActions: before that the vector has no entry for
// Which, and at() throws.
TAction& TExternalExplorerFormEx::Action(TExplorerAction Which) const {
  return *FActions.at(static_cast<size_t>(Which));
}

// The toolbar and the popup menu are made from the same actions, so that both follow the one
// update handler of BuildActions.
void TExternalExplorerFormEx::BuildToolbarAndMenus() {
  using enum TExplorerAction;
  AppendToolButton(Action(eaRefresh), "RefreshBtn");
  AppendToolButton(Action(eaNavigateUp), "NavigateUpBtn", true);
  AppendToolButton(Action(eaOpenDirectory), "OpenDirectoryBtn", true);
  AppendNewButton(Action(eaNew), {&Action(eaNew), &Action(eaDuplicate), &Action(eaAddFolder)});
  AppendToolButton(Action(eaDuplicate), "DuplicateBtn", true);
  Toolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
  AppendToolButton(Action(eaCopyMove), "CopyMoveBtn");
  AppendToolButton(Action(eaImport), "ImportBtn");
  AppendToolButton(Action(eaRename), "RenameBtn", true);
  Toolbar.append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
  AppendToolButton(Action(eaDelete), "DeleteBtn");
  SetUpToolbarCustomizing();

  auto Separator = [this] { FPopup.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>()); };
  for (TExplorerAction A : {TExplorerAction::eaNew, TExplorerAction::eaDuplicate, TExplorerAction::eaAddFolder})
    FPopup.append(*MakeActionMenuItem(Action(A)));
  Separator();
  for (TExplorerAction A : {TExplorerAction::eaCopyMove, TExplorerAction::eaConvert, TExplorerAction::eaRename})
    FPopup.append(*MakeActionMenuItem(Action(A)));
  Separator();
  FPopup.append(*MakeActionMenuItem(Action(TExplorerAction::eaDelete)));
  Separator();
  FPopup.append(*MakeActionMenuItem(Action(TExplorerAction::eaShowThumbnails)));
  FPopup.append(*MakeActionMenuItem(Action(TExplorerAction::eaShowDateModified)));
  auto* Sorting = Gtk::make_managed<Gtk::MenuItem>(Translate("map_list_sorting", "Sorting"));
  Gtk::RadioMenuItem::Group Group;
  auto* ByName = Gtk::make_managed<Gtk::RadioMenuItem>(Group, Translate("map_list_sort_on_name", "Sort on Name"));
  auto* ByDate = Gtk::make_managed<Gtk::RadioMenuItem>(Group, Translate("map_list_sort_on_date", "Sort on Date"));
  // Changing the choice in a radio group activates the item that loses the mark as well as the one
  // that gets it. The get_active test lets only the newly marked one set the order.
  ByName->signal_activate().connect([this, ByName] {
    if (ByName->get_active()) SetSortOnDate(false);
  });
  ByDate->signal_activate().connect([this, ByDate] {
    if (ByDate->get_active()) SetSortOnDate(true);
  });
  FSortingMenu.append(*ByName);
  FSortingMenu.append(*ByDate);
  Sorting->set_submenu(FSortingMenu);
  FPopup.append(*Sorting);
  // RestoreState sets FSortOnDate without touching these items, so the mark is set each time the
  // menu shows. Setting it can activate the item, but SetSortOnDate then gets the value it already
  // has and returns without a reload.
  FPopup.signal_show().connect([this, ByName, ByDate] { (FSortOnDate ? ByDate : ByName)->set_active(true); });
  for (TExplorerAction A :
       {TExplorerAction::eaRefresh, TExplorerAction::eaNavigateUp, TExplorerAction::eaOpenDirectory})
    FPopup.append(*MakeActionMenuItem(Action(A)));
  FPopup.show_all();
}

// Uses the breadcrumb bar without a check, so the constructor makes the bar before it calls
// ObserveImageSize. Without an image module the bar keeps the images it has.
void TExternalExplorerFormEx::ImageSizeChanged() {
  TFileListForm::ImageSizeChanged();
  if (TIWImagesDM* Images = IWImagesDM()) FBreadcrumbBar->SetImages(&Images->GetToolImages());
}

// Writes the fields directly instead of calling the setters: SetSortOnDate would reload a list
// that has no path yet. The first NavigateInto then loads with the restored order. A value that is
// not in the stored state keeps its default, and without any stored state nothing changes.
void TExternalExplorerFormEx::RestoreState() {
  TDictionary State;
  if (!FormStateStore().GetStateDictionary(FormStateName(), State)) return;
  FShowThumbnails = State.GetBool(ShowThumbnailsValue, FShowThumbnails);
  FShowDateModified = State.GetBool(ShowDateModifiedValue, FShowDateModified);
  FSortOnDate = State.GetBool(SortOnDateValue, FSortOnDate);
  Action(TExplorerAction::eaShowThumbnails).SetChecked(FShowThumbnails);
  Action(TExplorerAction::eaShowDateModified).SetChecked(FShowDateModified);
  Treeview.get_column(1)->set_visible(FShowDateModified);
}

// Writes the same keys RestoreState reads; an option added to one has to be added to the other.
void TExternalExplorerFormEx::SaveState() const {
  TDictionary State;
  State.AddBool(ShowThumbnailsValue, FShowThumbnails);
  State.AddBool(ShowDateModifiedValue, FShowDateModified);
  State.AddBool(SortOnDateValue, FSortOnDate);
  FormStateStore().SetStateDictionary(FormStateName(), State);
}

// --- What is shown

std::vector<std::string> TExternalExplorerFormEx::GetSelectedPaths(
    std::initializer_list<TFileListItemKind> Kinds) const {
  // Returns the paths in the order of SelectedIndexes, or an empty list when no selected item is
  // of a wanted kind. Kinds should name a kind once, since each match adds the path again.
  std::vector<std::string> Paths;
  for (size_t I : SelectedIndexes())
    for (TFileListItemKind K : Kinds)
      if (FItems[I].Kind == K) Paths.push_back(FItems[I].Path);
  return Paths;
}

// --- Navigation

void TExternalExplorerFormEx::LoadContentsOfPath(const std::string& RelativePath, TLoadContentsSteps Steps) {
  // Ends an open name editor while its row still exists. What is to be selected afterwards is also
  // worked out before FItems is cleared, because the focused item lives there.
  EndNameEditing();
  // A pending new folder is good for one load. It is cleared also when Steps does not ask for it,
  // so going to another folder before the watch has reported the new one drops it.
  const std::string Pending = Steps.Overlaps(lcpSelectNewFolder) ? FPendingNewFolder : std::string();
  FPendingNewFolder.clear();
  std::string Target;
  // A focused native document is not kept here: the callers that pass this step select afterwards,
  // through SelectStorageItem, the document the editor shows.
  if (Steps.Overlaps(lcpKeepFocusedItem))
    if (const TFileListItem* F = FocusedItem(); F && F->Kind != TFileListItemKind::flkNative) Target = F->Path;

  FBreadcrumbBar->SetRootImageIndex(FProvider->GetImageIndex());
  FBreadcrumbBar->SetRootCaption(FProvider->Title);
  FBreadcrumbBar->SetRelativePath(RelativePath);

  FItems.clear();
  const std::string Folder = IncludeTrailingPathDelimiter(FProvider->ExpandPath(RelativePath));
  if (std::optional<std::vector<TFileListItem>> Listed = ListExplorerFolder(Folder)) {
    FItems = std::move(*Listed);
    // The new folder takes precedence over the focused item, but only once it is listed. If it is
    // not there, the focused item remains the target.
    if (!Pending.empty())
      for (const TFileListItem& Item : FItems)
        if (SamePath(Item.Path, Pending)) Target = Pending;
    FEmptyText = Translate("map_list_empty_folder", "Empty folder - or all files filtered.");
    try {
      FWatch->SetDirectory(Folder);
      // The watch is stopped after a folder that was not found, so a later load that succeeds has
      // to start it again; while it runs, changing the directory is enough.
      if (!FWatch->Running()) FWatch->Start();
    } catch (...) {
      // The list works without watching.
    }
  } else {
    FEmptyText = Translate("explorer_folder_not_found", "Folder not found");
    // FItems stays empty in this case, and the text set above tells the user why.
    FWatch->Stop();
  }
  // Sorting comes before FillRows and before the search below, since the index found there is used
  // as the row number.
  SortFileListItems(FItems, FSortOnDate ? TFileListOrder::floDate : TFileListOrder::floName);
  FillRows();
  Treeview.set_tooltip_text(FItems.empty() ? FEmptyText : std::string());
  int Found = -1;
  if (!Target.empty())
    for (size_t I = 0; I < FItems.size(); ++I)
      if (SamePath(FItems[I].Path, Target)) {
        Found = static_cast<int>(I);
        break;
      }
  if (Found < 0) {
    ClearSelection();
    return;
  }
  const bool NewFolder = !Pending.empty() && Target == Pending;
  SelectRow(Found, NewFolder);
  // Posted, so that the name editor opens after this load has returned to its caller, which may
  // still change the selection, as DirectoryChanged does.
  if (NewFolder) FPosts.Post([this] { RenameActionExecute(); });
}

void TExternalExplorerFormEx::NavigateInto(const std::string& RelativePath) {
  FPathStack.push_back(RelativePath);
  LoadContentsOfPath(RelativePath, {});
}

// With "/", "/a" and "/a/b" on the stack this drops "/a/b" and loads "/a". With one entry left the
// root is shown, and there is nowhere to go.
void TExternalExplorerFormEx::NavigateUp() {
  if (FPathStack.size() < 2) return;
  FPathStack.pop_back();
  LoadContentsOfPath(FPathStack.back(), {});
}

void TExternalExplorerFormEx::BreadcrumbNavigate(const std::string& RelativePath) {
  // Brings the bar's path to the form the stack uses: "/a/b/" becomes "/a/b", "/" stays, and an
  // empty path becomes "/". Without this the comparison below would miss the folder already shown
  // and load it again.
  std::string Path = RelativePath == "/" ? RelativePath : ExcludeTrailingPathDelimiter(RelativePath);
  if (Path.empty()) Path = "/";
  if (!FPathStack.empty() && Path == FPathStack.back()) return;
  FPathStack = PathStackOf(Path);
  LoadContentsOfPath(FPathStack.back(), {});
}

void TExternalExplorerFormEx::OpenDirectoryActionExecute() {
  const TFileListItem* F = FocusedItem();
  // MakeRelativePath builds its string before NavigateInto runs. F must not be used after that
  // call, as the load replaces the items.
  if (F && F->IsFolder()) NavigateInto(FProvider->MakeRelativePath(F->Path));
}

void TExternalExplorerFormEx::RowActivated(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FItems.size())) return;
  // A copy, because NavigateInto replaces FItems while the item is still in use.
  const TFileListItem Item = FItems[static_cast<size_t>(Index)];
  Guarded([&] {
    if (Item.IsFolder())
      NavigateInto(FProvider->MakeRelativePath(Item.Path));
    else if (Item.Kind == TFileListItemKind::flkNative)
      CurrentEditor()->OpenDocument(FProvider, Item.Path, "");
    else if (IsForeignDocument(Item.Kind))
      ConvertToNative(Item.Path);
  });
}

// Folders and foreign documents do nothing on mere selection; they wait for RowActivated or an
// action.
void TExternalExplorerFormEx::SelectionChanged() {
  const TFileListItem* F = FocusedItem();
  if (!F || F->Kind != TFileListItemKind::flkNative) return;
  // Selecting a document shows it in the editor beside the explorer; a failure says nothing here.
  try {
    CurrentEditor()->OpenDocument(FProvider, F->Path, "");
  } catch (...) {
    // The editor's OpenDocument reports its own failures with the file named; the list stays as it is.
  }
}

// Follows the editor to the folder of its document. A document of another provider, or none at
// all, leaves the list and its selection alone.
void TExternalExplorerFormEx::EditorDocumentChanged(TMindMapStorage* Storage) {
  if (!Storage || Storage->GetProvider() != FProvider) return;
  std::string Folder = ExcludeTrailingPathDelimiter(FProvider->MakeRelativePath(ExtractFilePath(Storage->GetPath())));
  // Stack entries begin with a slash: a relative folder "Work/" has become "Work" above and is
  // "/Work" here, and the empty path of the root becomes "/".
  if (Folder.empty() || Folder.front() != '/') Folder = "/" + Folder;
  if (FPathStack.empty() || FPathStack.back() != Folder) {
    FPathStack = PathStackOf(Folder);
    LoadContentsOfPath(FPathStack.back(), {});
  }
  SelectStorageItem(Storage);
}

// Chooses the row in this order: a focused folder or foreign document keeps its place, then the
// document of Storage is selected if it belongs to this provider and is listed, else nothing is
// selected. The first rule keeps a reload from taking the user away from a folder just focused.
void TExternalExplorerFormEx::SelectStorageItem(TMindMapStorage* Storage) {
  const int Focused = FocusedIndex();
  if (Focused >= 0 && FItems[static_cast<size_t>(Focused)].Kind != TFileListItemKind::flkNative) {
    SelectRow(Focused, false);
    return;
  }
  if (Storage && Storage->GetProvider() == FProvider)
    for (size_t I = 0; I < FItems.size(); ++I)
      if (SamePath(FItems[I].Path, Storage->GetPath())) {
        SelectRow(static_cast<int>(I), false);
        return;
      }
  ClearSelection();
}

void TExternalExplorerFormEx::DirectoryChanged() {
  // The one load that asks for the pending new folder, since the notice about that folder arrives
  // here by way of the timer.
  LoadContentsOfPath(CurrentPath(), lcpKeepFocusedItem | lcpSelectNewFolder);
  SelectStorageItem(CurrentEditor()->GetStorage());
}

void TExternalExplorerFormEx::RefreshActionExecute() {
  LoadContentsOfPath(CurrentPath(), lcpKeepFocusedItem);
  SelectStorageItem(CurrentEditor()->GetStorage());
}

// --- View options

void TExternalExplorerFormEx::SetShowThumbnails(bool Value) {
  if (Value == FShowThumbnails) return;
  FShowThumbnails = Value;
  Action(TExplorerAction::eaShowThumbnails).SetChecked(Value);
  // The rows are filled anew from the items already read, without going to the disk, and the
  // selection is then set again. An empty list has nothing to fill.
  if (!FItems.empty()) {
    FillRows();
    SelectStorageItem(CurrentEditor()->GetStorage());
  }
  Treeview.columns_autosize();
}

void TExternalExplorerFormEx::SetShowDateModified(bool Value) {
  if (Value == FShowDateModified) return;
  FShowDateModified = Value;
  Action(TExplorerAction::eaShowDateModified).SetChecked(Value);
  Treeview.get_column(1)->set_visible(Value);
}

// The early return also matters to the sort menu, which sets its mark each time it shows. A real
// change reads the folder again, and LoadContentsOfPath sorts by the new value.
void TExternalExplorerFormEx::SetSortOnDate(bool Value) {
  if (Value == FSortOnDate) return;
  FSortOnDate = Value;
  RefreshActionExecute();
}

// --- Commands

void TExternalExplorerFormEx::OpenInEditor(const std::string& Path) {
  CurrentEditor()->OpenDocument(FProvider, Path, "");
}

void TExternalExplorerFormEx::NewActionExecute() {
  if (FPathStack.empty()) return;
  TIdeaweaveApp* App = IdeaweaveApp();
  if (!App) return;
  App->NewDocumentFromTemplate(FProvider->ExpandPath(CurrentPath()));
}

void TExternalExplorerFormEx::DuplicateActionExecute() {
  // Saved first, so that the copy made from the file has the latest edits. Of several selected
  // documents the first is duplicated.
  SaveModifiedDocuments();
  const std::vector<std::string> Paths = GetSelectedPaths({TFileListItemKind::flkNative});
  if (Paths.empty()) throw ZADIzuzaVevudurov("No Mind Maps selected to duplicate");
  const std::string Copy = FProvider->DuplicateDocument(Paths.front());
  if (!Copy.empty()) OpenInEditor(Copy);
}

// Only creates the folder; the list is not touched here. The watch reports the change,
// DirectoryChanged finds the path in FPendingNewFolder, selects its row and starts renaming it.
void TExternalExplorerFormEx::AddFolderActionExecute() {
  if (FPathStack.empty()) return;
  const std::string Folder = IncludeTrailingPathDelimiter(FProvider->ExpandPath(CurrentPath()));
  const std::string Candidate = NewFolderCandidate(Folder, Translate("map_list_default_folder_name", "New Folder"));
  // Set before the folder exists, so that it is known whenever the notice arrives.
  FPendingNewFolder = Candidate;
  if (::mkdir(Candidate.c_str(), 0777) != 0) {
    // Kept at once, because later calls may overwrite errno before the message is made.
    const int Code = errno;
    // Nothing was created, so a later reload must not look for this path.
    FPendingNewFolder.clear();
    throw EFileError(Format("Cannot create folder \"%s\": %s", Candidate, ErrnoText(Code)));
  }
}

// The focused item decides the branch: on a folder, that folder alone is deleted, whatever else is
// selected. Otherwise the first selected document is.
void TExternalExplorerFormEx::DeleteActionExecute() {
  const TFileListItem* F = FocusedItem();
  if (!F) return;
  if (F->IsFolder()) {
    // A copy, since the list may be loaded again while the question is open, and F would then
    // point to an item that is gone.
    const std::string Path = F->Path;
    // Files the list does not show go with the folder: the trash keeps them too.
    const TDeleteDisposal Disposal = DeleteDisposalOf(Path);
    if (LocalizedMessageDlg(DeleteQuestion(F->Name, TDeleteTarget::dtFolder, Disposal), TMsgDlgType::mtConfirmation,
                            {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
      return;
    // Open documents from the folder keep what they show and offer to be saved elsewhere, also
    // when only part of it could go.
    TScopeExit Check([this] { FProvider->CheckStorages(); });
    DeleteFolder(Path, Disposal);
    return;
  }
  const std::vector<std::string> Paths =
      GetSelectedPaths({TFileListItemKind::flkNative, TFileListItemKind::flkOpml, TFileListItemKind::flkFreeMind});
  if (Paths.empty()) throw ZADIzuzaVevudurov("Nothing selected to delete");
  // Worked out once and used for both the question and the deletion, so that the user is asked
  // about what is then done.
  const TDeleteDisposal Disposal = DeleteDisposalOf(Paths.front());
  if (LocalizedMessageDlg(DeleteQuestion(Paths.front(), TDeleteTarget::dtDocument, Disposal),
                          TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
    return;
  FProvider->DeleteDocument(Paths.front(), Disposal);
}

// Renames the item at Path on disk. NewName is the full name of a folder, but for a document it
// comes without the extension. Every failure, also the aborts, passes through the handler at the
// end, which reloads the list to drop the name typed into the row and then throws on.
void TExternalExplorerFormEx::RenameItem(const std::string& Path, const std::string& NewName) {
  try {
    const TFileListItem* Found = nullptr;
    for (const TFileListItem& Item : FItems)
      if (SamePath(Item.Path, Path)) Found = &Item;
    if (!Found) throw EAbort();
    // A copy, so that the steps below do not depend on FItems staying unchanged.
    const TFileListItem Item = *Found;
    if (const std::string Error = ItemRenameError(NewName, Item.Kind); !Error.empty()) throw ZADIzuzaVevudurov(Error);
    if (Item.IsFolder()) {
      // Without the trailing delimiter ExtractFilePath gives the parent folder: "/maps/Old/"
      // becomes "/maps/Old", its path part is "/maps/", and the new name "New" makes "/maps/New".
      // Paths of one or two characters, such as "/" or "/a", are refused.
      const std::string Old = ExcludeTrailingPathDelimiter(Item.Path);
      if (Old.size() <= 2) throw EAbort();
      const std::string New = ExtractFilePath(Old) + NewName;
      // Has to come before the test for an existing name, which would otherwise find the folder
      // itself.
      if (New == Old) return;
      if (IsExistingDirectory(New) || FileExistsQuiet(New))
        throw ZADIzuzaVevudurov(
            Format(Translate("explorer_directory_already_exists", "Directory %s already exists"), NewName));
      // Open documents below the folder are saved first, then follow it to its new place.
      SaveModifiedDocuments();
      FProvider->MoveFolder(Old, New);
      return;
    }
    SaveModifiedDocuments();
    // The extension is carried over: "/maps/Plan.iwdx" renamed to "Budget" becomes
    // "/maps/Budget.iwdx".
    const std::string New = ExtractFilePath(Item.Path) + NewName + ExtractFileExt(Item.Path);
    if (New == Item.Path) return;
    if (FileExistsQuiet(New) || IsExistingDirectory(New))
      throw ZADIzuzaVevudurov(Format(Translate("explorer_file_already_exists", "File %s already exists"), NewName));
    FProvider->MoveDocument(Item.Path, New);
  } catch (...) {
    // The list shows the names on disk again before the error is reported.
    LoadContentsOfPath(CurrentPath(), lcpKeepFocusedItem);
    // The reload keeps only a focused folder or foreign document. For a native document the
    // selection goes back to the one the editor shows.
    if (FocusedIndex() < 0) SelectStorageItem(CurrentEditor()->GetStorage());
    throw;
  }
}

void TExternalExplorerFormEx::ImportActionExecute() {
  if (!OnSelectImportFiles) return;
  const std::vector<std::string> Files = OnSelectImportFiles();
  if (!Files.empty()) ImportFiles(Files);
}

// Brings each file into the shown folder as a native document, by one of three ways according to
// its format. Made is the path that really came out, which can differ from Target when that name
// is taken.
void TExternalExplorerFormEx::ImportFiles(const std::vector<std::string>& Files) {
  const std::string Folder = IncludeTrailingPathDelimiter(FProvider->ExpandPath(CurrentPath()));
  std::string Imported;
  for (const std::string& File : Files) {
    try {
      TMindMapFormatKind Kind = TMindMapFormatKind::mfkNone;
      if (!FormatFromFileName(File, Kind) || !IsImportableKind(Kind))
        throw ZADIzuzaVevudurov(
            Format(Translate("filer_unsupported_format", "Unsupported Mind Map format (%s)"), ExtractFileName(File)));
      // With "/maps/" shown, "/in/Plan.opml" gets the target "/maps/Plan.iwdx".
      const std::string Target = Folder + FileNameWithoutExt(File) + ".iwdx";
      std::string Made;
      if (Kind == TMindMapFormatKind::mfkNative || Kind == TMindMapFormatKind::mfkNative2) {
        try {
          Made = CopyToUniqueFile(File, Target);
        } catch (const Exception&) {
          // Replaces the copy's own error with one that names the source file.
          throw Exception(Format("Unable to import file %s", File));
        }
      } else if (Kind == TMindMapFormatKind::mfkText || Kind == TMindMapFormatKind::mfkOpml ||
                 Kind == TMindMapFormatKind::mfkFreeMind) {
        Made = ImportOutlineDocument(File, Kind, Target, CreateUniqueId(), "");
      } else if (TIdeaweaveApp* App = IdeaweaveApp()) {
        // The kinds imported by the program's own importers land beside their source first.
        const std::string Beside = App->ImportDocument(File);
        if (Beside.empty()) throw Exception(Format("Unable to import file %s", File));
        // A result already in the shown folder is kept as it is. Elsewhere it is copied here and
        // the one beside the source removed, so that the import leaves no extra file there.
        if (SamePath(ExtractFilePath(Beside), Folder)) {
          Made = Beside;
        } else {
          Made = CopyToUniqueFile(Beside, Target);
          std::remove(Beside.c_str());
        }
      }
      // A file without a result does not replace the path of an earlier one, so the last success
      // is what gets opened.
      if (!Made.empty()) Imported = Made;
    } catch (...) {
      // Each file is reported on its own; the next one follows.
      HandleException(std::current_exception());
    }
  }
  // The document imported last; nothing when none was.
  if (!Imported.empty()) OpenInEditor(Imported);
}

void TExternalExplorerFormEx::ConvertActionExecute() {
  const TFileListItem* F = FocusedItem();
  if (F && IsForeignDocument(F->Kind)) ConvertToNative(F->Path);
}

// Makes a native document beside the source: "/maps/Plan.opml" gives "/maps/Plan.iwdx". Text files
// are accepted too, although the callers here pass only OPML and FreeMind documents.
void TExternalExplorerFormEx::ConvertToNative(const std::string& FileName) {
  TMindMapFormatKind Kind = TMindMapFormatKind::mfkNone;
  if (!FormatFromFileName(FileName, Kind) ||
      (Kind != TMindMapFormatKind::mfkText && Kind != TMindMapFormatKind::mfkOpml &&
       Kind != TMindMapFormatKind::mfkFreeMind))
    throw ZADIzuzaVevudurov(
        Format(Translate("filer_unsupported_format", "Unsupported Mind Map format (%s)"), ExtractFileName(FileName)));
  const std::string Target =
      ImportOutlineDocument(FileName, Kind, ExtractFilePath(FileName) + FileNameWithoutExt(FileName) + ".iwdx",
                            CreateUniqueId(), "\n" + FileName);
  OpenInEditor(Target);
  // Uses Target and no longer FileName: from ConvertActionExecute that is a reference into FItems,
  // and opening the document can lead to a reload.
  FeedbackCenter().AddFeedback(
      Translate("import_import_completed", "Mind Map imported."),
      Translate("non_native_conversion_complete_message", "Mind Map converted to native format.") + "\n" +
          ExtractFileName(Target),
      TFeedbackKind::fkInformation);
}

void TExternalExplorerFormEx::CopyMoveActionExecute() {
  // The hook gets only paths, so edits have to be in the files before it runs.
  SaveModifiedDocuments();
  const std::vector<std::string> Paths =
      GetSelectedPaths({TFileListItemKind::flkNative, TFileListItemKind::flkOpml, TFileListItemKind::flkFreeMind});
  if (Paths.empty() || !OnCopyMove) return;
  OnCopyMove(*FProvider, Paths);
}

}  // namespace iw
