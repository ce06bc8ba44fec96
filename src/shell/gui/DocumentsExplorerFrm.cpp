// The recent-files explorer tab over the document history.
#include "shell/gui/DocumentsExplorerFrm.h"

#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/separatormenuitem.h>

#include "foundation/ActionListStates.h"
#include "foundation/Dictionaries.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/FileUtil.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "platform/Actions.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/ShortCuts.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "shell/IWApps.h"
#include "shell/gui/FileListViews.h"
#include "storage/DocumentServices.h"
#include "storage/ExplorerRules.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/ThumbnailManagers.h"
#include "storage/gui/TemplatesFrm.h"

namespace iw {

namespace {

// Turns the program's document history into a list of rows and runs the commands on them.
// RefreshList reads the paths from the document services into FItems, sorts them, fills the rows
// and marks the current editor's document; changes reported by the services or by an editor lead
// back to it. The actions are made from one table and shared by the toolbar and the popup menu, so
// they must exist before either is built. Selecting or activating a row posts the opening for
// later, while the commands work on the first selected path and go through the history provider or
// the services.
struct TActionDef {
  TRecentFilesAction Action;
  const char* Name;
  const char* ShortCut;
  int Image;
};

// The order of the entries is free, because BuildActions stores them by enum value. Each
// TRecentFilesAction needs one entry, though: the table's size is the size of FActions, and a
// value left out would leave a null pointer that Action() dereferences.
constexpr TActionDef ActionDefs[] = {
    {TRecentFilesAction::rfaNew, "NewAction", "Ins", 0},
    {TRecentFilesAction::rfaDuplicate, "DuplicateAction", "", 135},
    {TRecentFilesAction::rfaOpen, "OpenAction", "", 1},
    {TRecentFilesAction::rfaRename, "RenameAction", "F2", 13},
    {TRecentFilesAction::rfaDelete, "DeleteAction", "Del", 12},
    {TRecentFilesAction::rfaClearHistory, "ClearHistoryAction", "", -1},
    {TRecentFilesAction::rfaShowThumbnails, "ShowThumbnailsAction", "", -1},
};

// A new action needs a case here as well, otherwise it falls through to the empty caption at the
// end.
std::string ActionCaption(TRecentFilesAction Action) {
  switch (Action) {
    case TRecentFilesAction::rfaNew:
      return Translate("action_new_mindmap", "New Mind Map");
    case TRecentFilesAction::rfaDuplicate:
      return Translate("map_list_clone_map_condensed", "Duplicate");
    case TRecentFilesAction::rfaOpen:
      return AppendEllipsis(Translate("action_open_mind_map", "Open Mind Map"));
    case TRecentFilesAction::rfaRename:
      return Translate("map_list_rename", "Rename");
    case TRecentFilesAction::rfaDelete:
      return Translate("action_delete", "Delete");
    case TRecentFilesAction::rfaClearHistory:
      return Translate("action_clear_history", "Clear History");
    case TRecentFilesAction::rfaShowThumbnails:
      return Translate("explorer_show_thumbnails", "Show thumbnails");
  }
  return {};
}

}  // namespace

TDocumentsExplorerForm::TDocumentsExplorerForm()
    : TFileListForm("TDocumentsExplorerForm"), FServices(&GetDocumentServices()) {
  SetCaption(Translate("caption_recent_files_list", "Recent files"));
  FEmptyText = Translate("caption_recent_files_list", "Recent files");
  // Comes before BuildToolbarAndMenus and the SetChecked below, which take their actions from
  // FActions.
  BuildActions();
  // Without a provider FThumbnails stays null.
  if (TDocumentHistoryProvider* P = Provider()) FThumbnails = std::make_unique<TThumbnailManager>(*P);
  BuildToolbarAndMenus();
  BuildTree();
  Treeview.set_tooltip_text(FEmptyText);
  ObserveImageSize();
  pack_start(Toolbar, Gtk::PACK_SHRINK);
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // Sets FShowThumbnails directly and not through SetShowThumbnails, so the check mark of the
  // action is brought in line by hand on the next line.
  RestoreState();
  Action(TRecentFilesAction::rfaShowThumbnails).SetChecked(FShowThumbnails);

  FEditorObserver = std::make_unique<TMindMapEditorObserver>();
  FEditorObserver->OnDocumentChanged = [this](IMindMapEditorInterface*, TMindMapStorage* Storage) {
    // The last test matters when there is no provider: a storage without one would otherwise
    // compare equal, null to null, and refresh the list.
    if (Storage && Storage->GetProvider() == Provider() && Provider()) RefreshList();
  };
  FServices->OnChange = [this](TDocumentServices&) { RefreshList(); };
  // The state is written when the form is asked to close, and the answer true lets the closing go
  // on.
  OnCloseQuery = [this] {
    SaveState();
    return true;
  };
  RefreshList();
}

TDocumentsExplorerForm::~TDocumentsExplorerForm() {
  // The services live on after this form and their handler captures this, so it is taken away
  // first. The observer follows, and the rows are cleared once neither can call RefreshList any
  // more.
  FServices->OnChange = nullptr;
  FEditorObserver.reset();
  ClearList();
}

TDocumentHistoryProvider* TDocumentsExplorerForm::Provider() const {
  return FServices->GetProvider();
}

// --- Actions, toolbar and menus

void TDocumentsExplorerForm::BuildActions() {
  FActions.assign(std::size(ActionDefs), nullptr);
  for (const TActionDef& Def : ActionDefs)
    FActions[static_cast<size_t>(Def.Action)] =
        &AddAction(Def.Name, ActionCaption(Def.Action), Def.ShortCut, Def.Image);
  FinishActions();
  // Duplicate, Rename and Delete need a focused row and Clear History needs a history with
  // documents. The other actions stay enabled even on an empty list.
  FActionList->OnUpdate = [this](TAction& A) {
    const bool Document = FocusedItem() != nullptr;
    if (&A == &Action(TRecentFilesAction::rfaDuplicate) || &A == &Action(TRecentFilesAction::rfaRename) ||
        &A == &Action(TRecentFilesAction::rfaDelete))
      A.SetEnabled(Document);
    else if (&A == &Action(TRecentFilesAction::rfaClearHistory))
      A.SetEnabled(FServices->HasDocuments());
    else
      A.SetEnabled(true);
    return true;
  };
  auto On = [this](TRecentFilesAction Which, std::function<void()> Run) {
    Action(Which).OnExecute = [Run = std::move(Run)](TAction&) { Guarded(Run); };
  };
  On(TRecentFilesAction::rfaNew, [this] { NewActionExecute(); });
  On(TRecentFilesAction::rfaDuplicate, [this] { DuplicateActionExecute(); });
  On(TRecentFilesAction::rfaOpen, [this] { OpenActionExecute(); });
  On(TRecentFilesAction::rfaRename, [this] { RenameActionExecute(); });
  On(TRecentFilesAction::rfaDelete, [this] { DeleteActionExecute(); });
  On(TRecentFilesAction::rfaClearHistory, [this] { ClearHistoryActionExecute(); });
  On(TRecentFilesAction::rfaShowThumbnails, [this] { SetShowThumbnails(!FShowThumbnails); });
}

TAction& TDocumentsExplorerForm::Action(TRecentFilesAction Which) const {
  // at() throws for a value outside the table instead of reading past the end of FActions.
  return *FActions.at(static_cast<size_t>(Which));
}

void TDocumentsExplorerForm::BuildToolbarAndMenus() {
  using enum TRecentFilesAction;
  AppendNewButton(Action(rfaNew), {&Action(rfaNew), &Action(rfaDuplicate)});
  AppendToolButton(Action(rfaOpen), "OpenBtn");
  AppendToolButton(Action(rfaDelete), "DeleteBtn");
  AppendToolButton(Action(rfaDuplicate), "DuplicateBtn", true);
  AppendToolButton(Action(rfaRename), "RenameBtn", true);
  SetUpToolbarCustomizing();

  // Makes a new separator on each call, since a widget can have just one parent. The menu owns it
  // as a managed widget.
  auto Separator = [this] { FPopup.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>()); };
  for (TRecentFilesAction A : {TRecentFilesAction::rfaNew, TRecentFilesAction::rfaDuplicate})
    FPopup.append(*MakeActionMenuItem(Action(A)));
  Separator();
  for (TRecentFilesAction A : {TRecentFilesAction::rfaOpen, TRecentFilesAction::rfaRename})
    FPopup.append(*MakeActionMenuItem(Action(A)));
  Separator();
  for (TRecentFilesAction A : {TRecentFilesAction::rfaDelete, TRecentFilesAction::rfaClearHistory})
    FPopup.append(*MakeActionMenuItem(Action(A)));
  Separator();
  FPopup.append(*MakeActionMenuItem(Action(TRecentFilesAction::rfaShowThumbnails)));
  FPopup.show_all();
}

void TDocumentsExplorerForm::SelectionChanged() {
  // The list is rebuilt when the editor shows the document, so the opening runs after this signal.
  if (FocusedItem()) FPosts.Post([this] { OpenSelected(); });
}

void TDocumentsExplorerForm::RowActivated(int) {
  // Activating the row that is already selected changes no selection, so this is the way to open
  // it again. OpenSelected tests for a missing row itself.
  FPosts.Post([this] { OpenSelected(); });
}

// --- State

void TDocumentsExplorerForm::RestoreState() {
  TDictionary State;
  // Without a stored state the default of FShowThumbnails stands. The same default serves when the
  // dictionary lacks the value.
  if (!FormStateStore().GetStateDictionary(DocumentsExplorerStateName, State)) return;
  FShowThumbnails = State.GetBool(ShowThumbnailsValue, FShowThumbnails);
}

void TDocumentsExplorerForm::SaveState() const {
  TDictionary State;
  State.AddBool(ShowThumbnailsValue, FShowThumbnails);
  FormStateStore().SetStateDictionary(DocumentsExplorerStateName, State);
}

void TDocumentsExplorerForm::SetShowThumbnails(bool Value) {
  if (Value == FShowThumbnails) return;
  FShowThumbnails = Value;
  Action(TRecentFilesAction::rfaShowThumbnails).SetChecked(Value);
  FillRows();
  // The rows have just been filled anew, so the editor's document has to be marked again.
  SelectStorage(CurrentEditor()->GetStorage());
  Treeview.columns_autosize();
}

// --- What is shown

std::vector<std::string> TDocumentsExplorerForm::GetSelectedPaths() const {
  std::vector<std::string> Paths;
  // The row indexes are used directly as indexes into FItems, so FItems must keep the order and
  // the number of the rows shown. Whoever changes it has to call FillRows.
  for (size_t I : SelectedIndexes()) Paths.push_back(FItems[I].Path);
  return Paths;
}

void TDocumentsExplorerForm::RefreshList() {
  // A name being edited belongs to a row that is about to go, so the editing ends before FItems is
  // cleared.
  EndNameEditing();
  FItems.clear();
  for (const std::string& Path : FServices->GetPaths()) {
    const std::optional<double> Date = FileDateOf(Path);
    // A document on a drive that is away is listed as such, for the user to keep or remove.
    const bool Away = !Date && PlaceStateOf(Path) == TPlaceState::psUnreachable;
    // A path with neither a date nor an unreachable place is left out of the list, but it is not
    // removed from the history here. A map "Plan" on an absent drive stays and reads "Plan
    // (unavailable)".
    if (!Date && !Away) continue;
    TFileListItem Item(TFileListItemKind::flkNative);
    Item.Name = FileNameWithoutExt(ExtractFileName(Path));
    if (Away) Item.Name = Format(Translate("unavailable_place_title", "%s (unavailable)"), Item.Name);
    Item.Path = Path;
    // An unavailable document has no date to read and carries 0.
    Item.Date = Date.value_or(0);
    FItems.push_back(std::move(Item));
  }
  // The history is kept newest first; the list shows it by name.
  SortFileListItems(FItems, TFileListOrder::floName);
  FillRows();
  SelectStorage(CurrentEditor()->GetStorage());
}

void TDocumentsExplorerForm::SelectStorage(TMindMapStorage* Storage) {
  // Provider() is tested by itself, so that a storage without a provider never matches a missing
  // one. Whatever finds no row ends in ClearSelection.
  if (Storage && Provider() && Storage->GetProvider() == Provider())
    for (size_t I = 0; I < FItems.size(); ++I)
      if (FItems[I].Path == Storage->GetPath()) {
        SelectRow(static_cast<int>(I), false);
        return;
      }
  ClearSelection();
}

void TDocumentsExplorerForm::OpenSelected() {
  const TFileListItem* F = FocusedItem();
  // A document out of reach has nothing to show until its drive is back.
  if (!F || PlaceStateOf(F->Path) == TPlaceState::psUnreachable) return;
  // Selecting a document shows it in the editor beside the list; a failure says nothing here.
  try {
    CurrentEditor()->OpenDocument(Provider(), F->Path, "");
  } catch (...) {
    // The editor's OpenDocument reports its own failures with the file named; the list stays as it is.
  }
}

// --- Commands

void TDocumentsExplorerForm::NewActionExecute() {
  TDocumentHistoryProvider* P = Provider();
  if (!P) return;
  const std::optional<TTemplateChoice> Choice = TTemplatesForm::Execute();
  if (!Choice) return;
  const std::string Path = P->NewDocument(CurrentEditor()->GetStorage(), Choice->FileName, Choice->Title);
  // An empty path means that no document was made, so there is nothing to open.
  if (Path.empty()) return;
  // Held for both calls, so that the editor that opened the document is also the one that prepares
  // it.
  IMindMapEditorInterfacePtr Editor = CurrentEditor();
  Editor->OpenDocument(P, Path, "");
  // A choice without a file name is a blank map and is prepared as a new document. One made from a
  // template file gets its central theme selected instead.
  Editor->PrepareDocument(Choice->FileName.empty() ? pdNewDocument : pdSelectCentralTheme);
}

void TDocumentsExplorerForm::DuplicateActionExecute() {
  // DuplicateDocument gets a path and not the open map, so unsaved changes are written before it
  // runs.
  SaveModifiedDocuments();
  const std::vector<std::string> Paths = GetSelectedPaths();
  if (Paths.empty()) throw ZADIzuzaVevudurov("No Mind Maps selected to duplicate");
  TDocumentHistoryProvider* P = Provider();
  if (!P) return;
  // With several rows selected, the first one in list order is duplicated and the others are
  // ignored.
  const std::string Copy = P->DuplicateDocument(Paths.front());
  if (!Copy.empty()) CurrentEditor()->OpenDocument(P, Copy, "");
}

void TDocumentsExplorerForm::OpenActionExecute() {
  if (TIdeaweaveApp* App = IdeaweaveApp()) App->OpenDocumentWithDialog("");
}

void TDocumentsExplorerForm::DeleteActionExecute() {
  // Without a focused row the command does nothing. A focused row with an empty selection is an
  // error instead.
  if (!FocusedItem()) return;
  const std::vector<std::string> Paths = GetSelectedPaths();
  if (Paths.empty()) throw ZADIzuzaVevudurov("Nothing selected to delete");
  if (PlaceStateOf(Paths.front()) == TPlaceState::psUnreachable) {
    // Nothing to delete while its drive is away: only the entry goes.
    if (LocalizedMessageDlg(Format(Translate("explorer_forget_unavailable_message",
                                             "%s cannot be reached now. Remove it from the list?"),
                                   Paths.front()),
                            TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes)
      FServices->ForgetDocument(Paths.front());
    return;
  }
  // Decided once and used for both the question and the deletion, so that what the user confirms
  // is what happens.
  const TDeleteDisposal Disposal = DeleteDisposalOf(Paths.front());
  if (LocalizedMessageDlg(DeleteQuestion(Paths.front(), TDeleteTarget::dtDocument, Disposal),
                          TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
    return;
  FServices->DeleteDocument(Paths.front(), Disposal);
}

void TDocumentsExplorerForm::ClearHistoryActionExecute() {
  FServices->Clear();
}

void TDocumentsExplorerForm::RenameItem(const std::string& Path, const std::string& NewName) {
  try {
    TFileListItem* Found = nullptr;
    for (TFileListItem& Item : FItems)
      if (Item.Path == Path) Found = &Item;
    if (!Found) return;
    // The new name is checked before anything is saved or moved, so a bad one changes nothing on
    // disk.
    if (const std::string Error = ItemRenameError(NewName, TFileListItemKind::flkNative); !Error.empty())
      throw ZADIzuzaVevudurov(Error);
    SaveModifiedDocuments();
    // The folder and the extension come from the old path: renaming "/maps/Plan.ext" to "Budget"
    // gives "/maps/Budget.ext".
    const std::string New = ExtractFilePath(Path) + NewName + ExtractFileExt(Path);
    if (New == Path) return;
    // Paths compare exactly here: a name that differs only in case is another file, never replaced.
    if (FileExistsQuiet(New) || IsExistingDirectory(New))
      throw ZADIzuzaVevudurov(Format(Translate("explorer_file_already_exists", "File %s already exists"), NewName));
    // The item takes its new path before the move. Should the move fail, RefreshList in the
    // handler below reads the paths from the history again and so undoes this.
    Found->Path = New;
    FServices->MoveDocument(Path, New);
  } catch (...) {
    RefreshList();
    throw;
  }
}

}  // namespace iw
