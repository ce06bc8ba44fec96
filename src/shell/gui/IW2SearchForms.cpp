// The search-in-folders and favourites windows, and the folder list dialog.
#include "shell/gui/IW2SearchForms.h"

#include <glibmm/datetime.h>
#include <glibmm/main.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/liststore.h>
#include <gtkmm/stock.h>

#include <filesystem>

#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/Timers.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"
#include "platform/gui/GtkForms.h"
#include "shell/IWApps.h"
#include "storage/ExternalStorages.h"
#include "storage/Favorites.h"
#include "storage/SearchCaches.h"
#include "storage/TemplateChoosers.h"
#include "storage/ThumbnailManagers.h"

namespace iw {

namespace {

// A change of the search text arms this wait, and SearchNow runs when it ends or at once on Enter.
// The run reports through OnProgress and OnDone; SearchDone then hands the found items to
// FillTree, which both window kinds use for their list. Favourites skip the wait and the run:
// their items come straight from the favourites store.
constexpr int SearchDelayMs = 1000;
constexpr int CloseDelayMs = 50;
// The document icon of the tree folder images.
constexpr int DocumentIconIndex = 4;
constexpr int OptionsImageIndex = ToolImageIndex(TToolImage::Search);
constexpr int FavoriteImageIndex = ToolImageIndex(TToolImage::Favourite);

// Timestamps are in nanoseconds and the glibmm call takes Unix seconds, so 1700000000500000000
// becomes 1700000000 and the half second is dropped. Zero stands for no date and gives an empty
// text instead of a day in 1970.
std::string DateText(int64_t Timestamp) {
  if (Timestamp == 0) return {};
  Glib::DateTime T = Glib::DateTime::create_now_local(static_cast<gint64>(Timestamp / 1000000000));
  return T.format("%x %X");
}

// The folder chosen last in this run, where the next folder dialog starts.
std::string& LastChosenFolder() {
  // Returned by reference so that AddFolder can assign through it; the value lasts until the
  // program ends and is not stored.
  static std::string Folder;
  return Folder;
}

}  // namespace

TSearchDirectoriesForm::TSearchDirectoriesForm(const std::vector<std::string>& Directories)
    : Gtk::Dialog(Translate("action_search_in_directories", "Search in Directories"), true),
      FListLabel(Translate("search_in_directories_hint", "Define directories to be searched"), Gtk::ALIGN_START),
      FButtons(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(8)),
      FAddButton(Translate("action_add", "Add")),
      FDeleteButton(Translate("action_delete", "Delete")) {
  if (Gtk::Window* Parent = ActiveWindow()) set_transient_for(*Parent);
  set_border_width(static_cast<guint>(ScaleToScreen(8)));
  set_default_size(ScaleToScreen(420), ScaleToScreen(300));
  Gtk::Box& Content = *get_content_area();
  Content.set_spacing(ScaleToScreen(8));
  // The column must be in the record before the store is created, because the store takes its
  // column types from the record at that moment.
  FRecord.add(FFolder);
  FStore = Gtk::ListStore::create(FRecord);
  for (const std::string& D : Directories) (*FStore->append())[FFolder] = D;
  FList.set_model(FStore);
  FList.set_headers_visible(false);
  // Dragging a row changes the order in the store itself, and Directories() reads the store from
  // top to bottom, so the user's order reaches the caller.
  FList.set_reorderable(true);
  FList.append_column("", FFolder);
  FScroller.set_shadow_type(Gtk::SHADOW_IN);
  FScroller.add(FList);
  FButtons.pack_start(FAddButton, Gtk::PACK_SHRINK);
  FButtons.pack_start(FDeleteButton, Gtk::PACK_SHRINK);
  Content.pack_start(FListLabel, Gtk::PACK_SHRINK);
  Content.pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);
  Content.pack_start(FButtons, Gtk::PACK_SHRINK);
  add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);

  FList.get_selection()->signal_changed().connect([this] { UpdateButtons(); });
  // No selection signal has come yet, so the Delete button's first state is set by hand.
  UpdateButtons();
  FAddButton.signal_clicked().connect([this] { AddFolder(); });
  FDeleteButton.signal_clicked().connect([this] { DeleteFolder(); });
  show_all_children();
}

// Blocks in the dialog's own loop until it is answered. Cancel, Escape and closing the window all
// give nullopt, while an empty vector means that the user confirmed a list without folders;
// callers must keep the two apart.
std::optional<std::vector<std::string>> TSearchDirectoriesForm::Execute(const std::vector<std::string>& Directories) {
  TSearchDirectoriesForm Form(Directories);
  if (Form.run() != Gtk::RESPONSE_OK) return std::nullopt;
  return Form.Directories();
}

std::vector<std::string> TSearchDirectoriesForm::Directories() const {
  std::vector<std::string> Result;
  for (const Gtk::TreeRow& Row : FStore->children()) Result.push_back(Glib::ustring(Row[FFolder]));
  return Result;
}

void TSearchDirectoriesForm::UpdateButtons() {
  // The selection gives an invalid iterator when no row is selected, which converts to false and
  // greys the button.
  FDeleteButton.set_sensitive(static_cast<bool>(FList.get_selection()->get_selected()));
}

void TSearchDirectoriesForm::AddFolder() {
  Gtk::FileChooserDialog Chooser(*this, Translate("action_select_directory", "Select Directory"),
                                 Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
  Chooser.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Chooser.add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  // Where the user is likely to go on: the folder added last here, else the last listed folder
  // that exists, else the folder chosen last in this run.
  std::string Start = FAddedHere;
  if (Start.empty())
    for (auto Row = FStore->children().end(); Row != FStore->children().begin();) {
      // The walk begins at end(), which holds no row, so the step back comes before the read. With
      // rows A and B, where B no longer exists, it tests B, then A, and starts in A.
      --Row;
      const std::string Path = Glib::ustring((*Row)[FFolder]);
      // With an error code the test does not throw: a folder that is unreachable or gone just
      // counts as no folder, and the walk goes on.
      std::error_code Error;
      if (std::filesystem::is_directory(Path, Error)) {
        Start = Path;
        break;
      }
    }
  if (Start.empty()) Start = LastChosenFolder();
  // When no start is known the chooser keeps the folder GTK picks by itself.
  if (!Start.empty()) Chooser.set_current_folder(Start);
  if (Chooser.run() != Gtk::RESPONSE_OK) return;
  const std::string Chosen = Chooser.get_filename();
  // The chooser gives an empty name when the choice has no local path; such a choice adds no row.
  if (Chosen.empty()) return;
  auto Row = FStore->append();
  (*Row)[FFolder] = Chosen;
  FList.get_selection()->select(Row);
  // The assignment runs from right to left and sets both memories: one for this dialog, which is
  // asked first next time, and one for later dialogs of the run.
  FAddedHere = LastChosenFolder() = Chosen;
}

void TSearchDirectoriesForm::DeleteFolder() {
  auto Row = FList.get_selection()->get_selected();
  if (!Row) return;
  // The position is read before the erase, which makes the row's iterator useless for it.
  const int Index = static_cast<int>(FStore->get_path(Row)[0]);
  FStore->erase(Row);
  const int Count = static_cast<int>(FStore->children().size());
  // Selects the row that moved into the gap, or the new last row, so that Delete can be pressed
  // repeatedly. Of three rows, deleting index 0 selects 0 again, and deleting index 2 leaves two
  // rows and selects min(2, 1) = 1.
  if (Count > 0) FList.get_selection()->select(FStore->children()[std::min(Index, Count - 1)]);
}

// Builds the widgets for both kinds, then the parts of one kind, then restores the stored state
// and fills the list. The order matters at the end: the run must exist before its folders are
// restored, and the state must be restored before the menu items are set from it.
TIW2SearchForm::TIW2SearchForm(TSearchFormKind Kind, TIWSearchServices& Services, TMindMapProvider* Provider)
    : TFormEx("TIW2SearchForm"),
      FKind(Kind),
      FProvider(Provider),
      FPictureCell(Gtk::make_managed<Gtk::CellRendererPixbuf>()) {
  SetBorderStyle(TFormBorderStyle::bsSizeToolWin);
  SetPosition(TPosition::poMainFormCenter);
  set_spacing(ScaleToScreen(4));
  set_border_width(1);
  // The default opener goes through the application object and does nothing without one; an owner
  // may put its own function here.
  OnOpen = [](TMindMapProvider* P, const std::string& Path, const std::string& Guid) {
    if (TIdeaweaveApp* App = IdeaweaveApp()) App->OpenDocument(P, Path, Guid);
  };
  OnEditDirectories = TSearchDirectoriesForm::Execute;
  // May be null; the window then shows document icons even when thumbnails are switched on.
  FThumbnails = TThumbnailManagerAccess::FindManager(FProvider);

  FSearchDelayTimer = std::make_unique<TOneShotTimer>();
  FSearchDelayTimer->SetInterval(SearchDelayMs);
  FSearchDelayTimer->OnTimer = [this](TTimerPoolComponent&) { SearchNow(); };
  FCloseTimer = std::make_unique<TOneShotTimer>();
  FCloseTimer->SetInterval(CloseDelayMs);
  FCloseTimer->OnTimer = [this](TTimerPoolComponent&) { Close(); };

  SearchEdit.set_placeholder_text(Translate("search_text_hint", "Search Text"));
  SearchEdit.signal_changed().connect([this] { FSearchDelayTimer->SetEnabled(true); });
  SearchEdit.signal_activate().connect([this] { SearchNow(); });
  OptionsBtn.set_image(FOptionsIcon);
  OptionsBtn.set_always_show_image(true);
  OptionsBtn.set_relief(Gtk::RELIEF_NONE);
  OptionsBtn.set_tooltip_text(AppendEllipsis(Translate("action_search_options", "Search Options")));
  OptionsBtn.signal_clicked().connect([this] { EditDirectories(); });
  FTopPanel.set_spacing(ScaleToScreen(2));
  FTopPanel.set_border_width(static_cast<guint>(ScaleToScreen(4)));
  FTopPanel.pack_start(SearchEdit, Gtk::PACK_EXPAND_WIDGET);
  FTopPanel.pack_end(OptionsBtn, Gtk::PACK_SHRINK);
  pack_start(FTopPanel, Gtk::PACK_SHRINK);
  // Keeps the bar out of show_all_children below, so that it appears only when a search shows it.
  // The labels for an empty list and for skipped documents are held back in the same way.
  Progress.set_no_show_all(true);
  pack_start(Progress, Gtk::PACK_SHRINK);

  FStore = Gtk::ListStore::create(Columns);
  Treeview.set_model(FStore);
  Treeview.set_headers_visible(false);
  Treeview.set_activate_on_single_click(false);
  // Only the favourites get this column, so FRemoveCell and FRemoveColumn must be tested for null
  // wherever they are used.
  if (FKind == TSearchFormKind::sfkFavorites) {
    FRemoveCell = Gtk::make_managed<Gtk::CellRendererPixbuf>();
    FRemoveColumn = Gtk::make_managed<Gtk::TreeViewColumn>("");
    FRemoveColumn->pack_start(*FRemoveCell, false);
    Treeview.append_column(*FRemoveColumn);
  }
  // The picture sits before the name in the name's column, so that a click on it opens the row too.
  auto* NameColumn = Gtk::make_managed<Gtk::TreeViewColumn>("");
  NameColumn->pack_start(*FPictureCell, false);
  NameColumn->pack_start(Columns.Name);
  NameColumn->set_cell_data_func(*FPictureCell,
                                 [this](Gtk::CellRenderer*, const Gtk::TreeIter& Row) { PictureCellData(Row); });
  Treeview.append_column(*NameColumn);
  Treeview.append_column("", Columns.Detail);
  // The detail column was appended last, so its index is the column count less one: 2 for
  // favourites with their remove column, 1 for the folder search.
  if (auto* Detail = dynamic_cast<Gtk::CellRendererText*>(
          Treeview.get_column_cell_renderer(static_cast<int>(Treeview.get_columns().size()) - 1))) {
    Detail->property_foreground_rgba() = Gdk::RGBA("#808080");
    Detail->property_ellipsize() = Pango::ELLIPSIZE_END;
  }
  Treeview.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  Treeview.get_selection()->signal_changed().connect([this] { SelectionChanged(); });
  // Activation, by a double click or Enter, only closes the window. Opening the document is the
  // work of TreeButtonPress and SelectionChanged.
  Treeview.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { FCloseTimer->SetEnabled(true); });
  // Connected before GTK's own handler (the false), so TreeButtonPress sees the click before the
  // selection moves and can keep it from GTK by returning true.
  Treeview.signal_button_press_event().connect([this](GdkEventButton* E) { return TreeButtonPress(E); }, false);
  Treeview.signal_key_press_event().connect(
      [this](GdkEventKey*) {
        // Marks selection changes made while this key is handled as the user's choice, which
        // SelectionChanged relies on. The posted call takes the mark away afterwards, and
        // returning false lets GTK still move the selection.
        FKeyInput = true;
        FPosts.Post([this] { FKeyInput = false; });
        return false;
      },
      false);
  FScroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  FScroller.add(Treeview);
  pack_start(EmptyLabel, Gtk::PACK_SHRINK);
  EmptyLabel.set_no_show_all(true);
  EmptyLabel.set_margin_top(ScaleToScreen(8));
  pack_start(FScroller, Gtk::PACK_EXPAND_WIDGET);
  SkippedLabel.set_no_show_all(true);
  SkippedLabel.set_xalign(0);
  SkippedLabel.set_margin_start(ScaleToScreen(4));
  SkippedLabel.set_margin_bottom(ScaleToScreen(2));
  SkippedLabel.set_ellipsize(Pango::ELLIPSIZE_END);
  pack_start(SkippedLabel, Gtk::PACK_SHRINK);

  FSortingItem.set_label(Translate("map_list_sorting", "Sorting"));
  FSortByNameItem.set_label(Translate("map_list_sort_on_name", "Sort on Name"));
  FSortByDateItem.set_label(Translate("map_list_sort_on_date", "Sort on Date"));
  FSortByNameItem.signal_activate().connect([this] {
    // The signal can also come from the radio item being switched off, so only the item that is
    // now active sets the order.
    if (FSortByNameItem.get_active()) SetSortOnDate(false);
  });
  FSortByDateItem.signal_activate().connect([this] {
    if (FSortByDateItem.get_active()) SetSortOnDate(true);
  });
  FSortingMenu.append(FSortByNameItem);
  FSortingMenu.append(FSortByDateItem);
  FSortingItem.set_submenu(FSortingMenu);
  FShowThumbnailsItem.set_label(Translate("explorer_show_thumbnails", "Show thumbnails"));
  // SetShowThumbnails sets this item in turn; its test for an equal value ends the circle. The
  // date item works the same way.
  FShowThumbnailsItem.signal_toggled().connect([this] { SetShowThumbnails(FShowThumbnailsItem.get_active()); });
  FPopup.append(FShowThumbnailsItem);
  FShowDateModifiedItem.set_label(Translate("explorer_show_date_modified", "Show Date modified"));
  FShowDateModifiedItem.signal_toggled().connect([this] { SetShowDateModified(FShowDateModifiedItem.get_active()); });
  FPopup.append(FShowDateModifiedItem);
  FPopup.append(FSortingItem);
  FPopup.show_all();

  if (FKind == TSearchFormKind::sfkDirectories) {
    SetCaption(Translate("action_search_in_directories", "Search in Directories"));
    EmptyLabel.set_text(Translate("map_list_no_search_matches", "No search matches"));
    // Only the folder search has a run, so the other methods test FRun for null where the
    // favourites have nothing to do.
    FRun = std::make_unique<TDirectorySearchRun>(Services);
    FRun->OnProgress = [this](int Done, int Total) {
      Progress.show();
      // A total of zero would divide by zero and shows an empty bar; 5 of 20 gives 0.25.
      Progress.set_fraction(Total > 0 ? static_cast<double>(Done) / Total : 0.0);
    };
    FRun->OnDone = [this](std::vector<TSearchListItem> Items) { SearchDone(std::move(Items)); };
  } else {
    SetCaption(Translate("action_favorites", "Favorites"));
    EmptyLabel.set_text(Translate("map_list_no_favorites", "No Favorites defined"));
    // The store holds a plain callback to this window, which the destructor must take back.
    FavoritesStore().OnChange = [this](TFavoritesStore&) { ListFavorites(); };
    // Hiding alone would not last, since show_all_children below would show the panel again.
    FTopPanel.set_no_show_all(true);
    FTopPanel.hide();
  }
  // Escape closes the window wherever the keyboard is in it; the close waits for the key's
  // handling to end, as after choosing a row.
  OnShortCut = [this](TShortCut Key) {
    if (Key != vkEscape) return false;
    FCloseTimer->SetEnabled(true);
    return true;
  };
  // Bounds and options are stored while the window still has them; the close is never refused
  // here.
  OnCloseQuery = [this] {
    FormStateStore().SaveFormBounds(*this, FormStateName());
    SaveCustomState();
    return true;
  };
  OnClose = [this] {
    // The search is stopped at once, but the owner hears of the close only from a posted call,
    // because it may destroy the window in answer.
    if (FRun) FRun->Cancel();
    FPosts.Post([this] {
      // The owner may free the window here.
      if (std::function<void(TIW2SearchForm&)> Closed = OnClosed) Closed(*this);
    });
  };
  if (!FormStateStore().RestoreFormBounds(*this, FormStateName())) SetSize(ScaleToScreen(320), ScaleToScreen(420));
  set_size_request(ScaleToScreen(140), ScaleToScreen(280));
  show_all_children();
  RestoreCustomState();
  // The members already hold the restored values, so the handlers these calls set off find nothing
  // changed and do not fill the list early.
  FSortByNameItem.set_active(!FSortOnDate);
  FSortByDateItem.set_active(FSortOnDate);
  FShowThumbnailsItem.set_active(FShowThumbnails);
  FShowDateModifiedItem.set_active(FShowDateModified);
  if (TIWImagesDM* Images = IWImagesDM())
    FImageSizeObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) { ImageSizeChanged(); });
  // The observer reports later changes only, so the first images and row height are set by this
  // call.
  ImageSizeChanged();
  RefreshList();
  SetActiveControl(FKind == TSearchFormKind::sfkDirectories ? static_cast<Gtk::Widget*>(&SearchEdit) : &Treeview);
}

TIW2SearchForm::~TIW2SearchForm() {
  // These handlers capture this; they are cut before the members they use go away.
  FTakeFocus.disconnect();
  FRenderIdle.disconnect();
  FImageSizeObserver.reset();
  FStore->clear();
  if (FKind == TSearchFormKind::sfkFavorites) FavoritesStore().OnChange = nullptr;
  FRun.reset();
}

const char* TIW2SearchForm::FormStateName() const noexcept {
  return FKind == TSearchFormKind::sfkDirectories ? DirectorySearchStateName : FavoritesStateName;
}

bool TIW2SearchForm::Searching() const {
  return FRun && FRun->IsRunning();
}

// Called on closing and also right after the folders are edited. The search path is written only
// when there is a run, so the favourites' state has none.
void TIW2SearchForm::SaveCustomState() const {
  TDictionary State;
  State.AddBool(ShowThumbnailsValue, FShowThumbnails);
  State.AddBool(ShowDateModifiedValue, FShowDateModified);
  State.AddBool(SortOnDateValue, FSortOnDate);
  if (FRun) State.Add(SearchPathValue, SearchPathText(FRun->GetDirectories()));
  FormStateStore().SetStateDictionary(FormStateName(), State);
}

void TIW2SearchForm::RestoreCustomState() {
  TDictionary State;
  // Without a stored state the members keep the values they have; a stored state that lacks a key
  // gives sorting by name, with dates and thumbnails shown.
  if (!FormStateStore().GetStateDictionary(FormStateName(), State)) return;
  FSortOnDate = State.GetBool(SortOnDateValue, false);
  FShowDateModified = State.GetBool(ShowDateModifiedValue, true);
  FShowThumbnails = State.GetBool(ShowThumbnailsValue, true);
  if (FRun && State.Contains(SearchPathValue)) {
    std::vector<std::string> Folders = SearchPathDirectories(State.GetValue(SearchPathValue));
    // An empty stored path does not clear the folders the run already has.
    if (!Folders.empty()) FRun->SetDirectories(std::move(Folders));
  }
}

void TIW2SearchForm::SetSortOnDate(bool Value) {
  // Also ends the circle through the menu: set_active below can call this method again with the
  // value just stored.
  if (Value == FSortOnDate) return;
  FSortOnDate = Value;
  (Value ? FSortByDateItem : FSortByNameItem).set_active(true);
  // FillTree sorts its argument and then replaces FItems with it, so it gets a copy of the list.
  std::vector<TSearchListItem> Items = FItems;
  FillTree(std::move(Items));
}

void TIW2SearchForm::SetShowThumbnails(bool Value) {
  if (Value == FShowThumbnails) return;
  FShowThumbnails = Value;
  FShowThumbnailsItem.set_active(Value);
  // Comes before the refill so that the new rows are laid out with the height for thumbnails or
  // icons.
  UpdateTreeImages();
  std::vector<TSearchListItem> Items = FItems;
  FillTree(std::move(Items));
}

void TIW2SearchForm::ImageSizeChanged() {
  TIWImagesDM* Images = IWImagesDM();
  FOptionsIcon.SetImage(Images ? &Images->GetToolImages() : nullptr, OptionsImageIndex);
  if (Images && FRemoveCell) {
    const TImageList& Tools = Images->GetToolImages();
    FRemoveCell->property_surface() = RasterToSurface(Tools.Get(FavoriteImageIndex), Tools.DeviceScale());
  }
  UpdateTreeImages();
}

void TIW2SearchForm::UpdateTreeImages() {
  // All three caches depend on image size or scale and are built again by RowPicture when a row
  // next needs them.
  FPictures.clear();
  FBlankPicture.clear();
  FDocumentIcon.clear();
  // Documents' rows are as high as their pictures: a thumbnail and 2 px, or an icon and 5 px.
  if (FShowThumbnails && FThumbnails) {
    const TPixelSize Size = FThumbnails->GetSize();
    FPictureCell->set_fixed_size(Size.Width, Size.Height + ScaleToScreen(2));
  } else {
    TIWImagesDM* Images = IWImagesDM();
    const int Icon = Images ? Images->GetTreeFolderImages().Height() : 16;
    FPictureCell->set_fixed_size(Icon, Icon + ScaleToScreen(5));
  }
  Treeview.columns_autosize();
  Treeview.queue_resize();
}

// Gives null wherever the row should show the icon. FItemDates is filled only when there is a
// thumbnail manager and runs parallel to FItems, hence both range tests.
TThumbnailInfoItem* TIW2SearchForm::ThumbnailOf(size_t Index) {
  // A document whose file is missing keeps its icon.
  if (!FShowThumbnails || !FThumbnails || Index >= FItems.size() || Index >= FItemDates.size() ||
      FItems[Index].Timestamp == 0)
    return nullptr;
  return &FThumbnails->FindThumbnail(FItems[Index].Path, "", FItemDates[Index]);
}

// Chooses in this order: the finished thumbnail, a blank one while it is still to be painted, and
// the document icon for everything else. It runs while GTK draws, so it never paints a thumbnail
// itself but leaves that to the idle handler.
Cairo::RefPtr<Cairo::ImageSurface> TIW2SearchForm::RowPicture(int Row) {
  if (Row < 0 || Row >= static_cast<int>(FItems.size())) return {};
  if (TThumbnailInfoItem* Item = ThumbnailOf(static_cast<size_t>(Row))) {
    if (Item->State != TThumbnailState::tsReady) {
      ScheduleRendering();
      if (!FBlankPicture)
        FBlankPicture =
            RasterToSurface(MakeBlankThumbnail(FThumbnails->GetSize(), StyleManager().GetOptions().GetDarkStyles()), 1);
      return FBlankPicture;
    }
    if (Item->ImageIndex >= 0 && Item->ImageIndex < FThumbnails->GetImageList().GetCount()) {
      // The index operator makes an empty entry on first use, which the next line fills; later
      // drawings of the row reuse that surface.
      Cairo::RefPtr<Cairo::ImageSurface>& Picture = FPictures[Item->ImageIndex];
      if (!Picture) Picture = RasterToSurface(FThumbnails->GetImageList().GetImage(Item->ImageIndex), 1);
      return Picture;
    }
    // A document that could not be painted shows its icon.
  }
  if (!FDocumentIcon)
    if (TIWImagesDM* Images = IWImagesDM()) {
      const TImageList& Icons = Images->GetTreeFolderImages();
      FDocumentIcon = RasterToSurface(Icons.Get(DocumentIconIndex), Icons.DeviceScale());
    }
  return FDocumentIcon;
}

void TIW2SearchForm::PictureCellData(const Gtk::TreeIter& Row) {
  // The property's C++ setter cannot take an empty picture.
  const Cairo::RefPtr<Cairo::ImageSurface> Picture = RowPicture((*Row)[Columns.Index]);
  g_object_set(FPictureCell->gobj(), "surface", Picture ? Picture->cobj() : nullptr, nullptr);
}

void TIW2SearchForm::ScheduleRendering() {
  // One picture per turn of the loop while it is idle, so that the list shows and answers at once.
  if (!FRenderIdle.connected()) FRenderIdle = Glib::signal_idle().connect([this] { return RenderNextThumbnail(); });
}

// Paints the first unfinished thumbnail from the top and returns true to be called again. False
// disconnects the idle handler, after which ScheduleRendering can connect a new one. It counts on
// RenderThumbnail leaving the item ready even when painting fails, or the same item would come up
// on every turn.
bool TIW2SearchForm::RenderNextThumbnail() {
  for (size_t I = 0; I < FItems.size(); ++I) {
    TThumbnailInfoItem* Item = ThumbnailOf(I);
    if (!Item || Item->State == TThumbnailState::tsReady) continue;
    FThumbnails->RenderThumbnail(*Item, -1);
    // A picture cached under this index may show an earlier image; dropping it makes the next
    // drawing read the new one.
    FPictures.erase(Item->ImageIndex);
    Treeview.queue_draw();
    return true;
  }
  return false;
}

void TIW2SearchForm::SetShowDateModified(bool Value) {
  if (Value == FShowDateModified) return;
  FShowDateModified = Value;
  FShowDateModifiedItem.set_active(Value);
  std::vector<TSearchListItem> Items = FItems;
  FillTree(std::move(Items));
}

// The folder search starts with an empty list, since its rows come only from a finished run.
void TIW2SearchForm::RefreshList() {
  if (FKind == TSearchFormKind::sfkFavorites)
    ListFavorites();
  else
    FillTree({});
}

void TIW2SearchForm::ListFavorites() {
  FillTree(FavoriteListItems(FavoritesStore().Items()));
}

void TIW2SearchForm::SearchNow() {
  // Stops a wait still pending from the last keystroke, so that Enter is not followed by a second
  // search.
  FSearchDelayTimer->SetEnabled(false);
  if (!FRun) return;
  // With nowhere to search, the user is asked for folders first; EditDirectories then starts the
  // search itself.
  if (FRun->GetDirectories().empty()) {
    EditDirectories();
    return;
  }
  if (FRun->SetSearchText(SearchEdit.get_text().raw())) {
    Progress.set_fraction(0);
    Progress.show();
  }
}

void TIW2SearchForm::EditDirectories() {
  if (!FRun || !OnEditDirectories) return;
  std::optional<std::vector<std::string>> Folders = OnEditDirectories(FRun->GetDirectories());
  // No value means the dialog was cancelled: folders, stored state and any running search stay as
  // they are.
  if (!Folders) return;
  FRun->SetDirectories(std::move(*Folders));
  SaveCustomState();
  // The folders are set before the text is handed over again, so the search uses the new list. The
  // bar is also shown when the run is already under way.
  if (FRun->SetSearchText(SearchEdit.get_text().raw()) || FRun->IsRunning()) Progress.show();
}

void TIW2SearchForm::SearchDone(std::vector<TSearchListItem> Items) {
  Progress.hide();
  const std::string Skipped = SkippedDocumentsText(FRun ? FRun->SkippedCount() : 0);
  SkippedLabel.set_text(Skipped);
  SkippedLabel.set_visible(!Skipped.empty());
  FillTree(std::move(Items));
}

// Replaces the whole list. Each row stores its index into the sorted FItems, so FItems, FItemDates
// and the rows must change together; a sort or removal in only one of them would open the wrong
// document.
void TIW2SearchForm::FillTree(std::vector<TSearchListItem> Items) {
  SortSearchListItems(Items, FSortOnDate ? TSearchListOrder::sloDate : TSearchListOrder::sloName);
  FItems = std::move(Items);
  FItemDates.clear();
  // File dates are read once per fill, so that drawing a row does not touch the disk. Zero is put
  // in for a missing or unreadable file to keep the positions equal to those in FItems.
  if (FThumbnails)
    for (const TSearchListItem& Item : FItems)
      FItemDates.push_back(Item.Timestamp != 0 ? FileDateOf(Item.Path).value_or(0) : 0);
  // Clearing the store can change the selection; the flag keeps SelectionChanged from opening a
  // document because of it.
  FFilling = true;
  FStore->clear();
  for (size_t I = 0; I < FItems.size(); ++I) {
    const TSearchListItem& Item = FItems[I];
    Gtk::TreeRow Row = *FStore->append();
    Row[Columns.Name] = Item.Name;
    // A row for a topic shows the topic's text even when dates are switched on; a row for a whole
    // document shows its date or nothing.
    Row[Columns.Detail] = !Item.TopicGuid.empty() ? Item.TopicText
                          : FShowDateModified     ? DateText(Item.Timestamp)
                                                  : std::string();
    Row[Columns.Index] = static_cast<int>(I);
  }
  Treeview.get_selection()->unselect_all();
  FFilling = false;
  EmptyLabel.set_visible(FItems.empty());
  for (size_t I = 0; I < FItems.size(); ++I)
    if (TThumbnailInfoItem* Item = ThumbnailOf(I); Item && Item->State != TThumbnailState::tsReady) {
      // One unfinished picture is enough to start the idle handler, which finds the others itself.
      ScheduleRendering();
      break;
    }
}

void TIW2SearchForm::SelectionChanged() {
  // Rows chosen with the keys open at once; clicks open through the button handler, and a
  // selection GTK makes on focusing the list opens nothing.
  if (FFilling || !FKeyInput) return;
  Gtk::TreeIter Row = Treeview.get_selection()->get_selected();
  if (!Row) return;
  const int Index = (*Row)[Columns.Index];
  // The selection is cleared after this signal has ended, not inside it. Without a selection left
  // over, choosing the same row again counts as a change and opens it again.
  FPosts.Post([this] { ClearSelection(); });
  OpenRow(Index);
}

void TIW2SearchForm::ClearSelection() {
  FFilling = true;
  Treeview.get_selection()->unselect_all();
  FFilling = false;
}

void TIW2SearchForm::OpenRow(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FItems.size()) || !OnOpen) return;
  // A copy, since opening a document may refill the list and so replace the item while its path is
  // in use.
  const TSearchListItem Item = FItems[static_cast<size_t>(Index)];
  try {
    OnOpen(FProvider, Item.Path, Item.TopicGuid);
  } catch (...) {
    // A document that cannot be opened has said so where it failed; the list stays as it is.
  }
}

bool TIW2SearchForm::TreeButtonPress(GdkEventButton* Event) {
  // Double-click events are left to GTK, whose row activation starts the close timer.
  if (Event->type != GDK_BUTTON_PRESS) return false;
  if (Event->button == 3) {
    ShowPopup(Event);
    return true;
  }
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  int CellX = 0, CellY = 0;
  if (Event->button != 1 ||
      !Treeview.get_path_at_pos(static_cast<int>(Event->x), static_cast<int>(Event->y), Path, Column, CellX, CellY))
    return false;
  const int Index = (*FStore->get_iter(Path))[Columns.Index];
  if (Index < 0 || Index >= static_cast<int>(FItems.size())) return false;
  if (FRemoveColumn && Column == FRemoveColumn) {
    // The row is not taken out here; the list follows the store through the OnChange handler set
    // in the constructor.
    FavoritesStore().Remove(FItems[static_cast<size_t>(Index)].Path);
    // The click ends here: the row is not also opened.
    return true;
  }
  // A click opens the row even when GTK had selected it already (on focusing the list); the list is
  // left without selection afterwards.
  FPosts.Post([this, Index] {
    ClearSelection();
    OpenRow(Index);
  });
  // GTK still handles the click, for focus and double clicks; the posted call then clears the
  // selection it made.
  return false;
}

void TIW2SearchForm::ShowPopup(GdkEventButton* Event) {
  FPopup.popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
}

void TIW2SearchForm::DoShow() {
  TFormEx::DoShow();
  // The window is opened from a menu to be typed in, but a window manager may hand no keyboard to a
  // new tool window (and there may be none): once it is on screen it asks the X server for the focus.
  if (Gtk::Window* Host = HostWindow()) {
    // Showing the window again before it was mapped would otherwise leave two handlers waiting.
    FTakeFocus.disconnect();
    FTakeFocus = Host->signal_map_event().connect([this, Host](GdkEventAny*) {
      // The current time, not the last user event's: an older time loses to the focus change that
      // made the editor window active.
      if (Glib::RefPtr<Gdk::Window> W = Host->get_window()) W->focus(GDK_CURRENT_TIME);
      // Asks for the focus once per showing; a later map event does not take it again.
      FTakeFocus.disconnect();
      return false;
    });
  }
}

// Creates the window on first use and afterwards shows the same one again, in which case Kind,
// Services and Provider are not looked at.
void ShowSearchWindow(std::unique_ptr<TIW2SearchForm>& Window, TSearchFormKind Kind, TIWSearchServices& Services,
                      TMindMapProvider* Provider, TSearchWindowPlace Place) {
  if (!Window) {
    Window = std::make_unique<TIW2SearchForm>(Kind, Services, Provider);
    // The handler keeps a reference to the caller's pointer, so that pointer must stay in place
    // for as long as the window lives.
    Window->OnClosed = [&Window](TIW2SearchForm& Sender) {
      // The call is posted and may come late; the test keeps it from freeing another window that
      // has since taken the place.
      if (Window.get() == &Sender) Window.reset();
    };
  }
  Window->ShowForm();
  if (Place == TSearchWindowPlace::swpKeptAbove)
    if (Gtk::Window* Host = Window->HostWindow()) Host->set_keep_above(true);
}

}  // namespace iw
