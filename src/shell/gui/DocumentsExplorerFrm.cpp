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

struct TActionDef {
  TRecentFilesAction Action;
  const char* Name;
  const char* ShortCut;
  int Image;
};

constexpr TActionDef ActionDefs[] = {
    {TRecentFilesAction::rfaNew, "NewAction", "Ins", 0},
    {TRecentFilesAction::rfaDuplicate, "DuplicateAction", "", 135},
    {TRecentFilesAction::rfaOpen, "OpenAction", "", 1},
    {TRecentFilesAction::rfaRename, "RenameAction", "F2", 13},
    {TRecentFilesAction::rfaDelete, "DeleteAction", "Del", 12},
    {TRecentFilesAction::rfaClearHistory, "ClearHistoryAction", "", -1},
    {TRecentFilesAction::rfaShowThumbnails, "ShowThumbnailsAction", "", -1},
};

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

void SaveModifiedDocuments() {
  if (TIdeaweaveApp* App = IdeaweaveApp())
    App->SaveModifiedDocuments();
  else
    CurrentEditor()->CommitChanges();
}

}  // namespace

TDocumentsExplorerForm::TDocumentsExplorerForm()
    : TFormEx("TDocumentsExplorerForm"), FServices(&GetDocumentServices()) {
  set_name("TDocumentsExplorerForm");
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetCaption(Translate("caption_recent_files_list", "Recent files"));
  FEmptyText = Translate("caption_recent_files_list", "Recent files");
  BuildActions();
  if (TDocumentHistoryProvider* P = Provider()) FThumbnails = std::make_unique<TThumbnailManager>(*P);
  BuildToolbarAndMenus();
  BuildTree();
  if (TIWImagesDM* Images = IWImagesDM())
    FImageSizeObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) {
      UpdateToolImages();
      Treeview.queue_draw();
    });
  UpdateToolImages();
  pack_start(Toolbar, Gtk::PACK_SHRINK);
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  RestoreState();
  Action(TRecentFilesAction::rfaShowThumbnails).SetChecked(FShowThumbnails);

  FEditorObserver = std::make_unique<TMindMapEditorObserver>();
  FEditorObserver->OnDocumentChanged = [this](IMindMapEditorInterface*, TMindMapStorage* Storage) {
    if (Storage && Storage->GetProvider() == Provider() && Provider()) RefreshList();
  };
  FServices->OnChange = [this](TDocumentServices&) { RefreshList(); };
  OnCloseQuery = [this] {
    SaveState();
    return true;
  };
  RefreshList();
}

TDocumentsExplorerForm::~TDocumentsExplorerForm() {
  FServices->OnChange = nullptr;
  FEditorObserver.reset();
  FImageSizeObserver.reset();
  FFilling = true;
  FStore->clear();
  FItems.clear();
}

TDocumentHistoryProvider* TDocumentsExplorerForm::Provider() const {
  return FServices->GetProvider();
}

// --- Actions, toolbar and menus

void TDocumentsExplorerForm::BuildActions() {
  FActionList = std::make_unique<TActionList>(this);
  FActionListState = std::make_unique<TActionListState>(this);
  FActions.assign(std::size(ActionDefs), nullptr);
  for (const TActionDef& Def : ActionDefs) {
    TAction& A = FActionList->AddAction(Def.Name);
    A.SetCaption(ActionCaption(Def.Action));
    if (*Def.ShortCut) A.SetShortCut(TextToShortCut(Def.ShortCut));
    A.SetImageIndex(Def.Image);
    FActions[static_cast<size_t>(Def.Action)] = &A;
  }
  if (TIWImagesDM* Images = IWImagesDM()) FActionList->SetImages(&Images->GetToolImages());
  SetActionHintsFromCaptions(*FActionList);
  FActionListState->SetActionList(FActionList.get());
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
    Action(Which).OnExecute = [this, Run = std::move(Run)](TAction&) { Guarded(Run); };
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
  return *FActions.at(static_cast<size_t>(Which));
}

void TDocumentsExplorerForm::UpdateActions() {
  FActionList->UpdateActions();
}

void TDocumentsExplorerForm::BuildToolbarAndMenus() {
  Toolbar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  Gtk::MenuToolButton* New = MakeActionMenuToolButton(Action(TRecentFilesAction::rfaNew));
  for (TRecentFilesAction A : {TRecentFilesAction::rfaNew, TRecentFilesAction::rfaDuplicate})
    FNewMenu.append(*MakeActionMenuItem(Action(A)));
  FNewMenu.show_all();
  New->set_menu(FNewMenu);
  Toolbar.append(*New);
  Toolbar.append(*MakeActionToolButton(Action(TRecentFilesAction::rfaOpen)));
  Toolbar.append(*MakeActionToolButton(Action(TRecentFilesAction::rfaDelete)));

  // The toolbar's own menu: large images for every toolbar of the program.
  FLargeImagesItem =
      Gtk::manage(new Gtk::CheckMenuItem(Translate("general_options_use_large_images", "Use Large Images")));
  FToolbarPopup.append(*FLargeImagesItem);
  FToolbarPopup.show_all();
  FLargeImagesItem->signal_toggled().connect([this] {
    if (FUpdatingImages) return;
    if (TIWImagesDM* Images = IWImagesDM()) Images->SetLargeImages(!Images->LargeImages());
  });
  Toolbar.signal_button_press_event().connect(
      [this](GdkEventButton* E) {
        if (E->type != GDK_BUTTON_PRESS || E->button != 3) return false;
        FToolbarPopup.popup_at_pointer(reinterpret_cast<GdkEvent*>(E));
        return true;
      },
      false);

  auto Separator = [this] { FPopup.append(*Gtk::manage(new Gtk::SeparatorMenuItem())); };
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

void TDocumentsExplorerForm::UpdateToolImages() {
  const TIWImagesDM* Images = IWImagesDM();
  const bool Large = Images && Images->LargeImages();
  Toolbar.set_icon_size(Large ? Gtk::ICON_SIZE_LARGE_TOOLBAR : Gtk::ICON_SIZE_SMALL_TOOLBAR);
  FUpdatingImages = true;
  FLargeImagesItem->set_active(Large);
  FUpdatingImages = false;
}

void TDocumentsExplorerForm::BuildTree() {
  FStore = Gtk::ListStore::create(Columns);
  Treeview.set_model(FStore);
  Treeview.set_headers_visible(false);
  Treeview.set_activate_on_single_click(false);
  Treeview.get_selection()->set_mode(Gtk::SELECTION_MULTIPLE);
  auto* Picture = Gtk::manage(new Gtk::CellRendererPixbuf());
  FNameCell = Gtk::manage(new Gtk::CellRendererText());
  FNameColumn = Gtk::manage(new Gtk::TreeViewColumn(""));
  FNameColumn->pack_start(*Picture, false);
  FNameColumn->pack_start(*FNameCell, true);
  FNameColumn->add_attribute(FNameCell->property_text(), Columns.Name);
  FNameColumn->set_cell_data_func(
      *Picture, [this](Gtk::CellRenderer* Cell, const Gtk::TreeIter& Row) { PictureCellData(Cell, Row); });
  FNameColumn->set_expand(true);
  Treeview.append_column(*FNameColumn);
  Treeview.append_column("", Columns.Detail);
  if (auto* Detail = dynamic_cast<Gtk::CellRendererText*>(Treeview.get_column_cell_renderer(1)))
    Detail->property_foreground_rgba() = Gdk::RGBA("#808080");
  FNameCell->signal_editing_started().connect(
      [this](Gtk::CellEditable*, const Glib::ustring&) { SetNameEditing(true); });
  FNameCell->signal_editing_canceled().connect([this] {
    SetNameEditing(false);
    FNameCell->property_editable() = false;
  });
  FNameCell->signal_edited().connect(
      [this](const Glib::ustring& RowPath, const Glib::ustring& Text) { NameEdited(RowPath, Text); });
  Treeview.get_selection()->signal_changed().connect([this] {
    if (FFilling || FNameEditing || !FocusedItem()) return;
    // The list is rebuilt when the editor shows the document, so the opening runs after this signal.
    FPosts.Post([this] { OpenSelected(); });
  });
  Treeview.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { FPosts.Post([this] { OpenSelected(); }); });
  Treeview.signal_button_press_event().connect([this](GdkEventButton* E) { return TreeButtonPress(E); }, false);
  Treeview.set_tooltip_text(FEmptyText);
  FScroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  FScroller.add(Treeview);
}

bool TDocumentsExplorerForm::TreeButtonPress(GdkEventButton* Event) {
  return PopupFileListMenu(Treeview, FPopup, Event, [this] { UpdateActions(); });
}

void TDocumentsExplorerForm::PictureCellData(Gtk::CellRenderer* Cell, const Gtk::TreeIter& Row) {
  const int Index = (*Row)[Columns.Index];
  const bool Shown = Index >= 0 && Index < static_cast<int>(FItems.size());
  SetFileListPictureCell(*Cell, Shown ? &FItems[static_cast<size_t>(Index)] : nullptr,
                         FShowThumbnails ? FThumbnails.get() : nullptr);
}

// --- State

void TDocumentsExplorerForm::RestoreState() {
  TDictionary State;
  if (!FormStateStore().GetStateDictionary(DocumentsExplorerStateName, State)) return;
  FShowThumbnails = State.GetBool("ShowThumbnails", FShowThumbnails);
}

void TDocumentsExplorerForm::SaveState() const {
  TDictionary State;
  State.AddBool("ShowThumbnails", FShowThumbnails);
  FormStateStore().SetStateDictionary(DocumentsExplorerStateName, State);
}

void TDocumentsExplorerForm::SetShowThumbnails(bool Value) {
  if (Value == FShowThumbnails) return;
  FShowThumbnails = Value;
  Action(TRecentFilesAction::rfaShowThumbnails).SetChecked(Value);
  FillRows();
  SelectStorage(CurrentEditor()->GetStorage());
  Treeview.columns_autosize();
}

// --- What is shown

int TDocumentsExplorerForm::FocusedIndex() const {
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  const_cast<Gtk::TreeView&>(Treeview).get_cursor(Path, Column);
  if (Path.empty()) return -1;
  const int Index = Path[0];
  if (Index < 0 || Index >= static_cast<int>(FItems.size())) return -1;
  if (!Treeview.get_selection()->is_selected(Path)) return -1;
  return Index;
}

const TFileListItem* TDocumentsExplorerForm::FocusedItem() const {
  const int I = FocusedIndex();
  return I < 0 ? nullptr : &FItems[static_cast<size_t>(I)];
}

std::vector<std::string> TDocumentsExplorerForm::GetSelectedPaths() const {
  std::vector<std::string> Paths;
  for (size_t I = 0; I < FItems.size(); ++I) {
    Gtk::TreeModel::Path Path;
    Path.push_back(static_cast<int>(I));
    if (Treeview.get_selection()->is_selected(Path)) Paths.push_back(FItems[I].Path);
  }
  return Paths;
}

void TDocumentsExplorerForm::FillRows() {
  FFilling = true;
  FStore->clear();
  for (size_t I = 0; I < FItems.size(); ++I) {
    auto Row = *FStore->append();
    Row[Columns.Name] = FItems[I].Name;
    Row[Columns.Detail] = FileListDateText(FItems[I].Date);
    Row[Columns.Index] = static_cast<int>(I);
  }
  FFilling = false;
  Treeview.set_tooltip_text(FItems.empty() ? FEmptyText : std::string());
}

void TDocumentsExplorerForm::SelectRow(int Index) {
  FFilling = true;
  Treeview.get_selection()->unselect_all();
  Gtk::TreeModel::Path Path;
  Path.push_back(Index);
  Treeview.set_cursor(Path);
  Treeview.get_selection()->select(Path);
  Treeview.scroll_to_row(Path, 0.0f);
  FFilling = false;
}

void TDocumentsExplorerForm::ClearSelection() {
  FFilling = true;
  Treeview.get_selection()->unselect_all();
  FFilling = false;
}

void TDocumentsExplorerForm::RefreshList() {
  if (FNameEditing) {
    FNameCell->stop_editing(true);
    SetNameEditing(false);
    FNameCell->property_editable() = false;
  }
  FItems.clear();
  for (const std::string& Path : FServices->GetPaths()) {
    const std::optional<double> Date = FileDateOf(Path);
    if (!Date) continue;
    TFileListItem Item(TFileListItemKind::flkNative);
    Item.Name = FileNameWithoutExt(ExtractFileName(Path));
    Item.Path = Path;
    Item.Date = *Date;
    FItems.push_back(std::move(Item));
  }
  // The history is kept newest first; the list shows it by name.
  SortFileListItems(FItems, TFileListOrder::floName);
  FillRows();
  SelectStorage(CurrentEditor()->GetStorage());
}

void TDocumentsExplorerForm::SelectStorage(TMindMapStorage* Storage) {
  if (Storage && Provider() && Storage->GetProvider() == Provider())
    for (size_t I = 0; I < FItems.size(); ++I)
      if (FItems[I].Path == Storage->GetPath()) {
        SelectRow(static_cast<int>(I));
        return;
      }
  ClearSelection();
}

void TDocumentsExplorerForm::OpenSelected() {
  const TFileListItem* F = FocusedItem();
  if (!F) return;
  // Selecting a document shows it in the editor beside the list; a failure says nothing here.
  try {
    CurrentEditor()->OpenDocument(Provider(), F->Path, "");
  } catch (...) {
  }
}

// --- Commands

void TDocumentsExplorerForm::Guarded(const std::function<void()>& Command) {
  try {
    Command();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TDocumentsExplorerForm::NewActionExecute() {
  TDocumentHistoryProvider* P = Provider();
  if (!P) return;
  const std::optional<TTemplateChoice> Choice = TTemplatesForm::Execute();
  if (!Choice) return;
  const std::string Path = P->NewDocument(CurrentEditor()->GetStorage(), Choice->FileName, Choice->Title);
  if (Path.empty()) return;
  IMindMapEditorInterfacePtr Editor = CurrentEditor();
  Editor->OpenDocument(P, Path, "");
  Editor->PrepareDocument(Choice->FileName.empty() ? pdNewDocument : pdSelectCentralTheme);
}

void TDocumentsExplorerForm::DuplicateActionExecute() {
  SaveModifiedDocuments();
  const std::vector<std::string> Paths = GetSelectedPaths();
  if (Paths.empty()) throw ZADIzuzaVevudurov("No Mind Maps selected to duplicate");
  TDocumentHistoryProvider* P = Provider();
  if (!P) return;
  const std::string Copy = P->DuplicateDocument(Paths.front());
  if (!Copy.empty()) CurrentEditor()->OpenDocument(P, Copy, "");
}

void TDocumentsExplorerForm::OpenActionExecute() {
  if (TIdeaweaveApp* App = IdeaweaveApp()) App->OpenDocumentWithDialog("");
}

void TDocumentsExplorerForm::DeleteActionExecute() {
  if (!FocusedItem()) return;
  const std::vector<std::string> Paths = GetSelectedPaths();
  if (Paths.empty()) throw ZADIzuzaVevudurov("Nothing selected to delete");
  if (LocalizedMessageDlg(Format(Translate("explorer_delete_file_message", "Permanently delete %s?"), Paths.front()),
                          TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
    return;
  FServices->DeleteDocument(Paths.front());
}

void TDocumentsExplorerForm::ClearHistoryActionExecute() {
  FServices->Clear();
}

void TDocumentsExplorerForm::SetNameEditing(bool Value) {
  if (Value == FNameEditing) return;
  FNameEditing = Value;
  // Keys such as Del, Insert and F2 go to the edit while it is open.
  if (Value)
    FActionListState->SaveShortCuts(TShortCutSaving::ssClearShortCuts);
  else
    FActionListState->RestoreShortCuts();
}

void TDocumentsExplorerForm::RenameActionExecute() {
  const int Focused = FocusedIndex();
  if (Focused < 0) return;
  Gtk::TreeModel::Path Path;
  Path.push_back(Focused);
  FNameCell->property_editable() = true;
  Treeview.grab_focus();
  Treeview.set_cursor(Path, *FNameColumn, *FNameCell, true);
}

void TDocumentsExplorerForm::NameEdited(const Glib::ustring& RowPath, const Glib::ustring& Text) {
  SetNameEditing(false);
  FNameCell->property_editable() = false;
  const Gtk::TreeModel::Path Row(RowPath);
  const int Index = Row.empty() ? -1 : Row[0];
  if (Index < 0 || Index >= static_cast<int>(FItems.size())) return;
  const std::string OldPath = FItems[static_cast<size_t>(Index)].Path;
  const std::string NewName = Trim(std::string(Text));
  // The rename runs after the edit has closed.
  FPosts.Post([this, OldPath, NewName] { Guarded([&] { RenameItem(OldPath, NewName); }); });
}

void TDocumentsExplorerForm::RenameItem(const std::string& Path, const std::string& NewName) {
  try {
    TFileListItem* Found = nullptr;
    for (TFileListItem& Item : FItems)
      if (Item.Path == Path) Found = &Item;
    if (!Found) return;
    if (const std::string Error = ItemRenameError(NewName, TFileListItemKind::flkNative); !Error.empty())
      throw ZADIzuzaVevudurov(Error);
    SaveModifiedDocuments();
    const std::string New = ExtractFilePath(Path) + NewName + ExtractFileExt(Path);
    if (New == Path) return;
    // Paths compare exactly here: a name that differs only in case is another file, never replaced.
    if (FileExistsQuiet(New) || IsExistingDirectory(New))
      throw ZADIzuzaVevudurov(Format(Translate("explorer_file_already_exists", "File %s already exists"), NewName));
    Found->Path = New;
    FServices->MoveDocument(Path, New);
  } catch (...) {
    RefreshList();
    throw;
  }
}

}  // namespace iw
