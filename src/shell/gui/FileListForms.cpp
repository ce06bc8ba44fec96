// The common part of the explorers' file-list windows.
#include "shell/gui/FileListForms.h"

#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/menutoolbutton.h>

#include "foundation/ActionListStates.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/TB2Config.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "platform/Actions.h"
#include "platform/Notices.h"
#include "platform/ShortCuts.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "shell/IWApps.h"
#include "shell/gui/FileListViews.h"
#include "storage/ThumbnailManagers.h"

namespace iw {

// Builds and runs a flat file list in a GTK tree view, with a toolbar, a popup menu and renaming
// in place. FItems holds the entries and FStore shows them row by row in the same order, so a row
// number doubles as an index into FItems. FillRows copies the items into the store, and the tree's
// signals then lead to the virtual SelectionChanged, RowActivated and RenameItem. FFilling mutes
// SelectionChanged while code changes the rows or the selection, and FNameEditing mutes it during
// a rename. BuildTree has to run before FillRows, because it creates the store.
TFileListForm::TFileListForm(const std::string& FormName) : TFormEx(FormName), FFormName(FormName) {
  set_name(FormName);
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  FActionList = std::make_unique<TActionList>(this);
  FActionListState = std::make_unique<TActionListState>(this);
  Toolbar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
}

// Without an application object only the current editor's changes are committed.
void TFileListForm::SaveModifiedDocuments() {
  if (TIdeaweaveApp* App = IdeaweaveApp())
    App->SaveModifiedDocuments();
  else
    CurrentEditor()->CommitChanges();
}

TFileListForm::~TFileListForm() = default;

// FFilling is still set on return, so selection changes stay muted until FillRows, SelectRow or
// ClearSelection resets it. The store is tested because BuildTree may not have run yet.
void TFileListForm::ClearList() {
  FFilling = true;
  if (FStore) FStore->clear();
  FItems.clear();
}

// --- Actions and toolbar

TAction& TFileListForm::AddAction(const char* Name, const std::string& Caption, const char* ShortCut, int ImageIndex) {
  TAction& A = FActionList->AddAction(Name);
  A.SetCaption(Caption);
  // An empty ShortCut leaves the action without a key; the pointer itself must not be null.
  if (*ShortCut) A.SetShortCut(TextToShortCut(ShortCut));
  A.SetImageIndex(ImageIndex);
  return A;
}

// Call this after the AddAction calls, since the hints are made from the captions the actions have
// by then.
void TFileListForm::FinishActions() {
  if (TIWImagesDM* Images = IWImagesDM()) FActionList->SetImages(&Images->GetToolImages());
  SetActionHintsFromCaptions(*FActionList);
  FActionListState->SetActionList(FActionList.get());
}

void TFileListForm::UpdateActions() {
  FActionList->UpdateActions();
}

void TFileListForm::AppendToolButton(TAction& Action, const char* Name, bool Hidden) {
  Gtk::ToolItem* Item = MakeActionToolButton(Action);
  // Items go by their names in the stored toolbar layouts.
  Item->set_name(Name);
  Toolbar.append(*Item);
  if (Hidden) SetLayoutHidden(*Item, true);
}

void TFileListForm::AppendNewButton(TAction& NewAction, std::initializer_list<TAction*> MenuActions) {
  Gtk::MenuToolButton* New = MakeActionMenuToolButton(NewAction);
  for (TAction* A : MenuActions) FNewMenu.append(*MakeActionMenuItem(*A));
  FNewMenu.show_all();
  New->set_menu(FNewMenu);
  New->set_name("NewBtn");
  SetToolItemHasSubItems(*New);
  Toolbar.append(*New);
}

void TFileListForm::SetUpToolbarCustomizing() {
  FToolbarView = std::make_shared<TGtkToolbarView>(Toolbar, FFormName, "Toolbar");
  ToolbarConfigStore().InitializeToolbar(FToolbarView, 0);

  // The dialog opens after the popup has closed.
  FLargeImagesItem =
      &BuildToolbarPopup(FCustomizePopup, Toolbar, [this] { FPosts.Post([this] { CustomizeItemClick(); }); });
}

// Returns false without opening a dialog when SetUpToolbarCustomizing has not created the view.
bool TFileListForm::CustomizeItemClick() {
  return FToolbarView && CustomizeToolbar(*FToolbarView);
}

void TFileListForm::ObserveImageSize() {
  if (TIWImagesDM* Images = IWImagesDM())
    FImageSizeObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) { ImageSizeChanged(); });
  // The observer is told only of later changes, so the present size is applied here once.
  ImageSizeChanged();
}

// Without the image module the toolbar falls back to small icons and the actions keep the images
// they have.
void TFileListForm::ImageSizeChanged() {
  TIWImagesDM* Images = IWImagesDM();
  const bool Large = Images && Images->LargeImages();
  if (Images) FActionList->SetImages(&Images->GetToolImages());
  Toolbar.set_icon_size(Large ? Gtk::ICON_SIZE_LARGE_TOOLBAR : Gtk::ICON_SIZE_SMALL_TOOLBAR);
  if (FLargeImagesItem) FLargeImagesItem->set_active(Large);
  Treeview.queue_draw();
}

// --- The list

void TFileListForm::BuildTree() {
  FStore = Gtk::ListStore::create(Columns);
  Treeview.set_model(FStore);
  Treeview.set_headers_visible(false);
  Treeview.set_activate_on_single_click(false);
  Treeview.get_selection()->set_mode(Gtk::SELECTION_MULTIPLE);
  auto* Picture = Gtk::make_managed<Gtk::CellRendererPixbuf>();
  FNameCell = Gtk::make_managed<Gtk::CellRendererText>();
  FNameColumn = Gtk::make_managed<Gtk::TreeViewColumn>("");
  FNameColumn->pack_start(*Picture, false);
  FNameColumn->pack_start(*FNameCell, true);
  FNameColumn->add_attribute(FNameCell->property_text(), Columns.Name);
  // The picture is worked out when a cell is drawn, so queue_draw is enough to show a changed
  // image size without refilling the rows.
  FNameColumn->set_cell_data_func(
      *Picture, [this](Gtk::CellRenderer* Cell, const Gtk::TreeIter& Row) { PictureCellData(Cell, Row); });
  FNameColumn->set_expand(true);
  Treeview.append_column(*FNameColumn);
  Treeview.append_column("", Columns.Detail);
  // Column 1 is the detail column, appended second; its text is grey to set it off from the name.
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
    // Refilling the store or moving the selection in code also emits this signal, and both flags
    // keep that from passing as a choice by the user.
    if (!FFilling && !FNameEditing) SelectionChanged();
  });
  Treeview.signal_row_activated().connect([this](const Gtk::TreeModel::Path& Path, Gtk::TreeViewColumn*) {
    if (!Path.empty()) RowActivated(Path[0]);
  });
  // The final false connects the handler before the tree view's own, so it sees the click before
  // the tree view acts on it. UpdateActions is passed along for refreshing the actions' states.
  Treeview.signal_button_press_event().connect(
      [this](GdkEventButton* E) { return PopupFileListMenu(Treeview, FPopup, E, [this] { UpdateActions(); }); }, false);
  FScroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  FScroller.add(Treeview);
}

void TFileListForm::PictureCellData(Gtk::CellRenderer* Cell, const Gtk::TreeIter& Row) {
  const int Index = (*Row)[Columns.Index];
  // A row can briefly outlive its item when FItems changes before the store is refilled; such a
  // row gets a null item instead of an access out of range.
  const bool Shown = Index >= 0 && Index < static_cast<int>(FItems.size());
  SetFileListPictureCell(*Cell, Shown ? &FItems[static_cast<size_t>(Index)] : nullptr,
                         FShowThumbnails ? FThumbnails.get() : nullptr);
}

void TFileListForm::FillRows() {
  FFilling = true;
  FStore->clear();
  for (size_t I = 0; I < FItems.size(); ++I) {
    auto Row = *FStore->append();
    Row[Columns.Name] = FItems[I].Name;
    Row[Columns.Detail] = FItems[I].IsFolder() ? std::string() : FileListDateText(FItems[I].Date);
    // PictureCellData finds the item through this number, so FItems must not be reordered without
    // filling the rows again.
    Row[Columns.Index] = static_cast<int>(I);
  }
  FFilling = false;
  Treeview.set_tooltip_text(FItems.empty() ? FEmptyText : std::string());
}

// Index must be a valid row, as it is not checked here. set_cursor and select both emit selection
// signals, hence the FFilling bracket: SelectionChanged does not run for this selection. Center
// places the row mid-view (0.5), otherwise at the top (0.0).
void TFileListForm::SelectRow(int Index, bool Center) {
  FFilling = true;
  Treeview.get_selection()->unselect_all();
  Gtk::TreeModel::Path Path;
  Path.push_back(Index);
  Treeview.set_cursor(Path);
  Treeview.get_selection()->select(Path);
  Treeview.scroll_to_row(Path, Center ? 0.5f : 0.0f);
  FFilling = false;
}

void TFileListForm::ClearSelection() {
  FFilling = true;
  Treeview.get_selection()->unselect_all();
  FFilling = false;
}

int TFileListForm::FocusedIndex() const {
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  const_cast<Gtk::TreeView&>(Treeview).get_cursor(Path, Column);
  if (Path.empty()) return -1;
  const int Index = Path[0];
  // With 3 items, a cursor on row 3 gives -1, so callers can index FItems with any result that is
  // not negative.
  if (Index < 0 || Index >= static_cast<int>(FItems.size())) return -1;
  // A cursor row that is not selected counts as focused only while it is the one selection mark.
  if (!Treeview.get_selection()->is_selected(Path)) return -1;
  return Index;
}

const TFileListItem* TFileListForm::FocusedItem() const {
  const int I = FocusedIndex();
  return I < 0 ? nullptr : &FItems[static_cast<size_t>(I)];
}

// Indexes come in ascending list order, whatever the order of clicking: rows 2 and then 0 selected
// give {0, 2}.
std::vector<size_t> TFileListForm::SelectedIndexes() const {
  std::vector<size_t> Indexes;
  for (size_t I = 0; I < FItems.size(); ++I) {
    Gtk::TreeModel::Path Path;
    Path.push_back(static_cast<int>(I));
    if (Treeview.get_selection()->is_selected(Path)) Indexes.push_back(I);
  }
  return Indexes;
}

// --- Renaming in place

void TFileListForm::SetNameEditing(bool Value) {
  // Ending an edit can get here twice, from the cell's signal and from EndNameEditing. This test
  // pairs each saving of the shortcuts with one restoring.
  if (Value == FNameEditing) return;
  FNameEditing = Value;
  // Keys such as Del, Backspace, Enter, Insert and F2 go to the edit while it is open.
  if (Value)
    FActionListState->SaveShortCuts(TShortCutSaving::ssClearShortCuts);
  else
    FActionListState->RestoreShortCuts();
}

// Drops an open edit without renaming: stopping with true cancels it, so the typed text is
// discarded.
void TFileListForm::EndNameEditing() {
  if (!FNameEditing) return;
  FNameCell->stop_editing(true);
  SetNameEditing(false);
  FNameCell->property_editable() = false;
}

void TFileListForm::RenameActionExecute() {
  const int Focused = FocusedIndex();
  if (Focused < 0) return;
  Gtk::TreeModel::Path Path;
  Path.push_back(Focused);
  // The name cell is editable only for the length of one rename, so ordinary clicks on a row do
  // not open an edit. The cancel handler, NameEdited and EndNameEditing switch it off again.
  FNameCell->property_editable() = true;
  // The tree takes the focus before the edit opens; grabbing it afterwards would pull it away from
  // the edit.
  Treeview.grab_focus();
  Treeview.set_cursor(Path, *FNameColumn, *FNameCell, true);
}

void TFileListForm::NameEdited(const Glib::ustring& RowPath, const Glib::ustring& Text) {
  SetNameEditing(false);
  FNameCell->property_editable() = false;
  // In a flat list the path text is just the row number, so "4" becomes index 4.
  const Gtk::TreeModel::Path Row(RowPath);
  const int Index = Row.empty() ? -1 : Row[0];
  if (Index < 0 || Index >= static_cast<int>(FItems.size())) return;
  // Path and name are copied into the posted call, because the list may be refilled before it runs
  // and the index could then mean another item.
  const std::string OldPath = FItems[static_cast<size_t>(Index)].Path;
  // " Plan " becomes "Plan". An empty or unchanged name is passed on too, so RenameItem has to
  // deal with both.
  const std::string NewName = Trim(std::string(Text));
  // The rename runs after the edit has closed.
  FPosts.Post([this, OldPath, NewName] { Guarded([&] { RenameItem(OldPath, NewName); }); });
}

// Catches exceptions of every type and hands them to HandleException, so that a failing command
// does not unwind through the event loop that called it.
void TFileListForm::Guarded(const std::function<void()>& Command) {
  try {
    Command();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

}  // namespace iw
