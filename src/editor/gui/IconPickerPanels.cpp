// The icon picker panel, its grids and the own-icon frame.
#include "editor/gui/IconPickerPanels.h"

#include <glibmm/convert.h>
#include <glibmm/main.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/toolitem.h>
#include <gtkmm/tooltip.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/gui/ImageLinkForm.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/Dictionaries.h"
#include "foundation/FileUtil.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/ImageLists.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// The line break goes in only once Text holds something, so {"a", "b"} gives "a\nb" with no break
// at either end, and an empty list gives an empty string.
std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& L : Lines) Text += (Text.empty() ? "" : "\n") + L;
  return Text;
}

}  // namespace

// ---- TCustomImageFrame

TCustomImageFrame::TCustomImageFrame() {
  // The grid never scrolls sideways: it gets the frame's width, and its Layout callback works out
  // the columns from that. Only the rows can overflow and scroll.
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_NONE);
  const int Cell = ScaleToScreen(45);
  FGrid.SetRowHeight(Cell);
  FGrid.SetLineWidth(2);
  // The grid keeps no icon count of its own; it asks FOrder through these callbacks. Whatever
  // changes the number of keys in FOrder must therefore call Relayout afterwards, as Load and
  // Rescan do. Cell is captured by value because the callback runs long after the constructor has
  // returned.
  FGrid.Layout = [this, Cell](int Width) { return CustomGridSize(Width, Cell, 2, FOrder.Count()); };
  FGrid.CellCount = [this] { return FOrder.Count(); };
  FGrid.PaintCell = [this](const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& R) {
    PaintCell(Cr, Index, R);
  };
  FGrid.CanMoveCell = [this](int From, int To) { return FEditMode && FOrder.CanMove(From, To); };
  // A refused move ends here, so neither the order file nor the selection changes. After a
  // successful one the dragged icon sits at To, and selecting that index keeps the selection on
  // the icon rather than on its old place.
  FGrid.OnCellMove = [this](int From, int To) {
    if (!FOrder.Move(From, To)) return;
    SaveOrder();
    SelectIndex(To);
  };
  // The size comes from the loaded surface, so a missing store or a picture that does not load
  // gives an empty hint.
  FGrid.CellHint = [this](int Index) -> std::string {
    if (!FStore) return {};
    const TIconSurface S = FStore->GetSurface(FOrder.KeyAt(Index));
    return S ? Format("%d x %d", S->GetWidth(), S->GetHeight()) : std::string();
  };
  add(FGrid);
  // The file dialog is only the default: SelectFiles is a replaceable callback, and
  // AddImagesFromFiles does nothing when it is unset.
  SelectFiles = [this] { return SelectImageFiles(this); };
}

// The observer's callback calls Rescan on this frame, which uses the grid and the order. It is
// dropped before the members are destroyed, so that a store notice cannot reach a half-destroyed
// frame.
TCustomImageFrame::~TCustomImageFrame() {
  FObserver.reset();
}

// An empty result means that there is no settings folder to keep the order in; SaveOrder then
// writes nothing.
std::string TCustomImageFrame::OrderFileName() {
  const TIW2AppPaths* Paths = AppPaths();
  if (!Paths || Paths->SettingsFolder.empty()) return {};
  return IncludeTrailingPathDelimiter(Paths->SettingsFolder) + CustomIconOrderFileName;
}

// Runs once: later calls return at once, even with another store. The order starts from the keys
// found in the store's folder together with the order read from the file. A store that is not file
// based contributes no keys, which leaves the grid empty and insensitive.
void TCustomImageFrame::Load(TCustomImageStore* Store) {
  if (FLoaded) return;
  FLoaded = true;
  SetStore(Store);
  auto* Files = dynamic_cast<TFileBasedImageStore*>(Store);
  FOrder.Load(Files ? CustomIconFolderKeys(Files->GetFolder()) : std::vector<std::string>(),
              ReadCustomIconOrder(OrderFileName()));
  Relayout();
}

// The observer of the old store goes before the pointer changes, so no notice of the old store can
// trigger a rescan of the new one. Null is accepted and leaves the frame without an observer. The
// order is not refreshed here; Load does that right after its call.
void TCustomImageFrame::SetStore(TCustomImageStore* Store) {
  if (Store == FStore) return;
  FObserver.reset();
  FStore = Store;
  if (Store) FObserver = std::make_unique<TCustomImageStoreObserver>(*Store, [this](auto&, auto, auto) { Rescan(); });
}

// The selection is an index, while icons may come, go or shift, so the selected key is remembered
// first and looked up again afterwards. With b selected in a, b, c, removing a moves the selection
// from index 1 to 0; removing b itself clears it.
void TCustomImageFrame::Rescan() {
  auto* Files = dynamic_cast<TFileBasedImageStore*>(FStore);
  const std::string Selected = GetSelectedKey();
  FOrder.Rescan(Files ? CustomIconFolderKeys(Files->GetFolder()) : std::vector<std::string>());
  Relayout();
  SelectKey(Selected);
}

// Reports a selection change even when the selection stayed the same: the key behind the index may
// have changed, and the panel's Delete button depends on it.
void TCustomImageFrame::Relayout() {
  FGrid.Relayout();
  UpdateGridEnabled();
  if (OnSelectionChanged) OnSelectionChanged();
}

// Two conditions meet here: the owner's wish, kept in FGridEnabled, and there being an icon to
// show. Keeping them apart lets an empty grid become usable with its first icon, without another
// call of SetGridEnabled.
void TCustomImageFrame::UpdateGridEnabled() {
  FGrid.set_sensitive(FGridEnabled && FOrder.Count() > 0);
}

void TCustomImageFrame::SetGridEnabled(bool Value) {
  if (Value == FGridEnabled) return;
  FGridEnabled = Value;
  UpdateGridEnabled();
}

// A selection lasts only while editing, where it marks the icon to delete, so leaving the mode
// clears it. That also fires OnSelectionChanged.
void TCustomImageFrame::SetEditMode(bool Value) {
  if (Value == FEditMode) return;
  FEditMode = Value;
  FGrid.SetDragEnabled(Value);
  if (!Value) SelectIndex(-1);
}

int TCustomImageFrame::CellToIndex(int Col, int Row) const {
  return GridCellIndex(Col, Row, FGrid.Grid().Cols, FOrder.Count());
}

// An index outside the order becomes -1, no selection, so callers can pass the result of a failed
// search straight in. The event fires also when the index is unchanged.
void TCustomImageFrame::SelectIndex(int Index) {
  FGrid.SetSelected(Index >= 0 && Index < FOrder.Count() ? Index : -1);
  if (OnSelectionChanged) OnSelectionChanged();
}

void TCustomImageFrame::SelectKey(std::string_view Key) {
  SelectIndex(Key.empty() ? -1 : FOrder.IndexOf(Key));
}

// Draws the picture centred inside the cell less a margin on each side, shrinking it when it is
// too large. The key is looked up by index at each paint, so a changed order shows after a plain
// redraw.
void TCustomImageFrame::PaintCell(const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell) {
  const int Inset = ScaleToScreen(4);
  const double X = Cell.get_x() + Inset, Y = Cell.get_y() + Inset;
  const double W = Cell.get_width() - 2 * Inset, H = Cell.get_height() - 2 * Inset;
  if (W <= 0 || H <= 0) return;
  const TIconSurface Picture = FStore ? FStore->GetSurface(FOrder.KeyAt(Index)) : nullptr;
  const TImageSurface* Surface = Picture ? Picture->GetImageSurface() : nullptr;
  if (!Surface) {
    // A picture that does not load shows a red cross.
    Cr->set_source_rgb(1, 0, 0);
    Cr->set_line_width(3);
    Cr->move_to(X, Y);
    Cr->line_to(X + W, Y + H);
    Cr->move_to(X + W, Y);
    Cr->line_to(X, Y + H);
    Cr->stroke();
    return;
  }
  // At least 1, because both sizes are divisors in the next step.
  const int PW = std::max(Surface->GetWidth(), 1), PH = std::max(Surface->GetHeight(), 1);
  // The tighter side decides, which keeps the proportions. A 74 x 37 picture in a 37 x 37 space
  // gets min(37/37, 37/74) = 0.5 and is drawn 37 x 18.5, with a top offset of round(9.25) = 9.
  double Scale = std::min(H / PH, W / PW);
  // Small pictures keep their own size instead of being blown up and blurred.
  if (!(Scale <= 1)) Scale = 1;
  const double DW = PW * Scale, DH = PH * Scale;
  TCairoContext C(Cr->cobj(), TAddRef{});
  C.Translate(X + std::round((W - DW) / 2), Y + std::round((H - DH) / 2));
  C.Scale(Scale, Scale);
  C.SetSourceSurface(*Surface, 0, 0);
  C.Paint();
}

void TCustomImageFrame::AddImagesFromFiles(int MaxSide) {
  if (!SelectFiles) return;
  const std::vector<std::string> Files = SelectFiles();
  if (!Files.empty()) AddFiles(Files, MaxSide);
}

// Stores the files, then puts each new icon at the front, selects it and scrolls to the top. As
// this happens one key at a time, the last file ends up first: keys k1, k2 give the order k2, k1.
// Files that failed are reported together at the end and do not hold back the others.
void TCustomImageFrame::AddFiles(const std::vector<std::string>& Files, int MaxSide) {
  if (!FStore) return;
  const TIconFilesResult Result = AddCustomIconFiles(*FStore, Files, MaxSide);
  for (const std::string& Key : Result.Keys) {
    // The store's notice may already have brought the key in through the observer; the folder is
    // read again only when it has not, since MoveToFront needs the key in the order.
    if (FOrder.IndexOf(Key) < 0) Rescan();
    FOrder.MoveToFront(Key);
    SaveOrder();
    FGrid.Relayout();
    SelectKey(Key);
    get_vadjustment()->set_value(get_vadjustment()->get_lower());
  }
  if (!Result.Errors.empty()) ShowNotice(TNoticeKind::nkError, JoinLines(Result.Errors));
}

void TCustomImageFrame::DropFiles(const std::vector<std::string>& Files) {
  if (!FStore) return;
  // The store's notices append the new icons; the order file stays as it is.
  const TIconFilesResult Result = AddCustomIconFiles(*FStore, AcceptedIconFiles(Files), CustomIconMaxSide);
  if (!Result.Errors.empty()) ShowNotice(TNoticeKind::nkError, JoinLines(Result.Errors));
}

// Touches only the store. The order, the grid and the selection catch up in Rescan when the store
// notifies the observer.
void TCustomImageFrame::DeleteSelected() {
  const std::string Key = GetSelectedKey();
  if (Key.empty() || !FStore) return;
  FStore->DeleteImage(Key);
}

// A failed write is reported but not passed on: the new order stays in use in memory, and the
// caller goes on to update its selection.
void TCustomImageFrame::SaveOrder() {
  const std::string File = OrderFileName();
  if (File.empty()) return;
  try {
    WriteCustomIconOrder(File, FOrder.Keys());
  } catch (...) {
    HandleException(std::current_exception());
  }
}

// ---- TIconPickerPanel

TIconPickerPanel::TIconPickerPanel() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("TIconPickerPanel");
  FImageSize = ScaleToScreen(36);
  // A whole number of at least 1, for gaps that must not blur: 96 pixels per inch gives 1, 120
  // gives 1.25 and so 1, 144 gives 1.5 and so 2.
  const int Scale = std::max(static_cast<int>(std::lround(ScreenPixelsPerInch() / 96.0)), 1);
  FCustomFrame = std::make_unique<TCustomImageFrame>();
  // The toolbars come before all that follows: UpdateToolImages walks the pictures collected here,
  // and UpdateActions, which the frame's selection event reaches, uses the buttons without
  // checking them.
  BuildToolbars();
  BuildPopup();
  if (TIWImagesDM* Images = IWImagesDM())
    FImageObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) { UpdateToolImages(); });
  // Needed also without an image list, as it is what makes the buttons fall back to their
  // captions.
  UpdateToolImages();

  FStockGrid.SetRowHeight(FImageSize + Scale);
  FStockGrid.SetLineWidth(1);
  FStockGrid.Layout = [this, Scale](int Width) {
    TStockIconStore* Store = PickerStockIconStore();
    TIconGridSize G = StockGridSize(Width - 2, FImageSize, Scale, Store ? Store->GetCount() : 0);
    // The column width takes in the grid line right of the cell.
    G.ColWidth = std::max(G.ColWidth - 1, 1);
    return G;
  };
  FStockGrid.CellCount = [] {
    TStockIconStore* Store = PickerStockIconStore();
    return Store ? Store->GetCount() : 0;
  };
  FStockGrid.PaintCell = [this](const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& R) {
    PaintStockCell(Cr, Index, R);
  };
  FStockGrid.OnCellClick = [this](int Cell) { StockCellClick(Cell); };
  FStockGrid.CanMoveCell = [this](int From, int To) {
    TStockIconStore* Store = PickerStockIconStore();
    return FEditMode && Store && From >= 0 && To >= 0 && From != To && From < Store->GetCount() &&
           To < Store->GetCount();
  };
  // The move changes the order in the store itself. Painting and naming both map a cell through
  // GetOrderedIndex, and the number of cells stays the same, so a redraw is enough.
  FStockGrid.OnCellMove = [this](int From, int To) {
    if (TStockIconStore* Store = PickerStockIconStore()) Store->MoveOrder(From, To);
    FStockGrid.queue_draw();
  };
  FStockGrid.OnCellMenu = [this](int Cell, GdkEventButton* Event) {
    if (Cell >= 0) ShowPopup(Cell, Event);
  };
  FStockScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  FStockScroller.add(FStockGrid);
  FStockPage.pack_start(FStockToolbar, Gtk::PACK_SHRINK);
  FStockPage.pack_start(FStockScroller, Gtk::PACK_EXPAND_WIDGET);

  TCustomImageFrame& Frame = *FCustomFrame;
  Frame.Grid().OnCellClick = [this](int Index) { CustomCellClick(Index, false); };
  Frame.Grid().OnCellDoubleClick = [this](int Index) { CustomCellClick(Index, true); };
  // Own icons share ShowPopup with the stock cells, so their index is folded into the negative
  // numbers: 0 becomes -2 and 3 becomes -5, leaving -1 free for no cell. While editing there is no
  // menu.
  Frame.Grid().OnCellMenu = [this](int Index, GdkEventButton* Event) {
    if (Index >= 0 && !FEditMode) ShowPopup(-2 - Index, Event);
  };
  Frame.OnSelectionChanged = [this] { UpdateActions(); };
  FCustomPage.pack_start(FImagesToolbar, Gtk::PACK_SHRINK);
  FCustomPage.pack_start(Frame, Gtk::PACK_EXPAND_WIDGET);
  // Picture files from the file manager become own icons; only this page takes them.
  Frame.drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_COPY);
  Frame.signal_drag_data_received().connect([this](const Glib::RefPtr<Gdk::DragContext>& Context, int, int,
                                                   const Gtk::SelectionData& Data, guint, guint Time) {
    std::vector<std::string> Files;
    for (const Glib::ustring& Uri : Data.get_uris()) {
      try {
        Files.push_back(Glib::filename_from_uri(Uri));
      } catch (const Glib::Error&) {
        // Not a local file.
      }
    }
    Files = AcceptedIconFiles(Files);
    // Page 1 is the own-icon page. A drop without a usable picture file, or on the other page, is
    // finished as failed.
    const bool Accepted = !Files.empty() && FPages.get_current_page() == 1;
    Context->drag_finish(Accepted, false, Time);
    if (!Accepted) return;
    // Stored after the drag has ended, so that a notice never runs inside the drop.
    Glib::signal_idle().connect_once([this, Files] { FCustomFrame->DropFiles(Files); });
  });

  auto* StockTab = Gtk::make_managed<Gtk::Label>(Translate("icon_picker_stock_icons_tab", "Stock Icons"));
  auto* CustomTab = Gtk::make_managed<Gtk::Label>(Translate("icon_picker_my_icons_tab", "My Icons"));
  FPages.append_page(FStockPage, *StockTab);
  FPages.append_page(FCustomPage, *CustomTab);
  FPageSwitched = FPages.signal_switch_page().connect([this](Gtk::Widget*, guint) { FormResize(); });
  pack_start(FToolbar, Gtk::PACK_SHRINK);
  pack_start(FPages, Gtk::PACK_EXPAND_WIDGET);

  // Before Load, which reads the folder once: icons installed here are then part of its first
  // scan.
  if (TFileBasedImageStore* Custom = CustomIconsStore()) {
    try {
      InstallDefaultCustomIcons(*Custom);
    } catch (...) {
      // The panel starts with whatever icons were stored.
    }
  }
  Frame.Load(CustomIconsStore());
  RestoreState();
  FPages.set_current_page(0);
  UpdateActions();
  FormResize();
}

TIconPickerPanel::~TIconPickerPanel() {
  FImageObserver.reset();
  // The pages leave the page control while the members go.
  FPageSwitched.disconnect();
  // The frame outlives this body, and a late selection event would run UpdateActions on a panel
  // being destroyed.
  FCustomFrame->OnSelectionChanged = nullptr;
}

namespace {

// The pictures of the picker's tool buttons in the application's tool image list.
constexpr int AddPicture = ToolImageIndex(TToolImage::Add);
constexpr int DeletePicture = ToolImageIndex(TToolImage::Delete);
constexpr int EditPicture = ToolImageIndex(TToolImage::Edit);
constexpr int OpenPicture = ToolImageIndex(TToolImage::Open);
constexpr int RearrangePicture = ToolImageIndex(TToolImage::Rearrange);

// A tool button showing a picture of the tool image list; an Important one shows its caption beside
// the picture, the others show it as their hint only.
enum class TToolText : uint8_t { ttIconOnly, ttImportant };

// Creates the button with an empty picture and records it in Pictures; UpdateToolImages fills it
// in now and whenever the image size changes. The widgets are managed, so the toolbar owns them,
// and the recorded pointers hold only as long as it does.
template <class TButton>
TButton* AddToolButton(Gtk::Toolbar& Bar, std::vector<TIconPickerPanel::TToolPicture>& Pictures, int Picture,
                       const std::string& Caption, const std::string& Hint, TToolText Text) {
  auto* B = Gtk::make_managed<TButton>(Caption);
  auto* Icon = Gtk::make_managed<TImageListIcon>();
  Icon->show();
  B->set_icon_widget(*Icon);
  B->set_tooltip_text(Hint.empty() ? Caption : Caption + "\n" + Hint);
  // In the toolbar style set by BuildToolbars, GTK shows the text beside the icon for important
  // items only.
  B->set_is_important(Text == TToolText::ttImportant);
  Pictures.push_back({B, Icon, Picture, Text == TToolText::ttImportant});
  Bar.append(*B);
  return B;
}

void AddSeparator(Gtk::Toolbar& Bar, bool Draw = true) {
  auto* S = Gtk::make_managed<Gtk::SeparatorToolItem>();
  S->set_draw(Draw);
  Bar.append(*S);
}

}  // namespace

void TIconPickerPanel::BuildToolbars() {
  for (Gtk::Toolbar* Bar : {&FToolbar, &FStockToolbar, &FImagesToolbar}) {
    Bar->set_toolbar_style(Gtk::TOOLBAR_BOTH_HORIZ);
    Bar->set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
    // A narrow inspector puts what does not fit into the toolbar's overflow menu.
    Bar->set_show_arrow(true);
  }
  const std::string RemoveIcon = Translate("action_remove_icon", "Remove Icon");
  FClearBtn =
      AddToolButton<Gtk::ToolButton>(FToolbar, FToolPictures, DeletePicture, RemoveIcon, "", TToolText::ttImportant);
  FClearBtn->signal_clicked().connect([this] { Fire(OnSelectIcon, ""); });
  AddSeparator(FToolbar);
  FIconFromFileBtn = AddToolButton<Gtk::ToolButton>(
      FToolbar, FToolPictures, OpenPicture, Translate("icon_picker_add_icon_from_file", "Icon from File"),
      Translate("icon_dialog_add_icon_from_file_hint", "Add icon from file, without adding it to custom icons"),
      TToolText::ttIconOnly);
  FIconFromFileBtn->signal_clicked().connect([this] { IconFromFile(); });

  FIconSizeLabel.set_text(Translate("icon_size_label", "Icon Size"));
  FIconSizeLabel.set_margin_start(ScaleToScreen(2));
  FIconSizeLabel.set_margin_end(ScaleToScreen(2));
  auto* LabelItem = Gtk::make_managed<Gtk::ToolItem>();
  LabelItem->add(FIconSizeLabel);
  FStockToolbar.append(*LabelItem);
  FFlatSizeCombo.append(Translate("icon_size_small", "Small"));
  FFlatSizeCombo.append(Translate("icon_size_large", "Large"));
  // Set before the signal is connected, so building the panel does not write the default over the
  // stored size.
  FFlatSizeCombo.set_active(0);
  FFlatSizeCombo.signal_changed().connect([this] {
    if (!FGuard) SaveState();
  });
  auto* ComboItem = Gtk::make_managed<Gtk::ToolItem>();
  ComboItem->add(FFlatSizeCombo);
  FStockToolbar.append(*ComboItem);
  AddSeparator(FStockToolbar, false);
  FRearrangeBtn = AddToolButton<Gtk::ToggleToolButton>(
      FStockToolbar, FToolPictures, RearrangePicture, Translate("action_rearrange", "Rearrange"),
      Translate("screenshot_drag_drop_rearrange", "Drag-drop rearrange"), TToolText::ttIconOnly);

  FEditModeBtn = AddToolButton<Gtk::ToggleToolButton>(
      FImagesToolbar, FToolPictures, EditPicture, Translate("editor_menu_edit_group", "Edit"),
      Translate("icon_picker_edit_toggle_button_hint",
                "Toggle editing icons.\\nWhile editing, use Drag&Drop to rearrange icons."),
      TToolText::ttImportant);
  // Both buttons show the one FEditMode. Clicking either goes through SetEditMode, whose
  // UpdateActions sets the other; FGuard keeps that from coming back here as a second click.
  for (Gtk::ToggleToolButton* B : {FRearrangeBtn, FEditModeBtn})
    B->signal_toggled().connect([this, B] {
      if (!FGuard) SetEditMode(B->get_active());
    });
  AddSeparator(FImagesToolbar);
  FAddImageBtn = AddToolButton<Gtk::ToolButton>(FImagesToolbar, FToolPictures, AddPicture,
                                                Translate("image_drop_handler_add_as_icon", "Add Icon"), "",
                                                TToolText::ttIconOnly);
  FAddImageBtn->signal_clicked().connect([this] { FCustomFrame->AddImagesFromFiles(CustomIconMaxSide); });
  FDeleteImageBtn = AddToolButton<Gtk::ToolButton>(FImagesToolbar, FToolPictures, DeletePicture, RemoveIcon, "",
                                                   TToolText::ttIconOnly);
  FDeleteImageBtn->signal_clicked().connect([this] { FCustomFrame->DeleteSelected(); });
  // A cancelled dialog becomes an empty name, which IconFromFile ignores.
  SelectFile = [this] { return SelectImageFile(this).value_or(std::string()); };
}

void TIconPickerPanel::UpdateToolImages() {
  TIWImagesDM* Images = IWImagesDM();
  const TImageList* List = Images ? &Images->GetToolImages() : nullptr;
  for (const TToolPicture& P : FToolPictures) {
    P.Icon->SetImage(List, P.Index);
    // Without the pictures every button shows its caption.
    P.Button->set_is_important(P.Important || !List);
  }
}

// The items read FPopupName when they are activated, not now, so one menu serves all icons as long
// as ShowPopup sets the name before it opens.
void TIconPickerPanel::BuildPopup() {
  auto Add = [this](const std::string& Caption, std::function<void()> Run) {
    auto* Item = Gtk::make_managed<Gtk::MenuItem>(Caption);
    Item->signal_activate().connect(std::move(Run));
    FIconPopup.append(*Item);
  };
  Add(Translate("action_select_icon", "Select Icon"), [this] { Fire(OnSelectIcon, FPopupName); });
  Add(Translate("icon_picker_add_icon_as_image_action", "Add Icon as Image"),
      [this] { Fire(OnAddIconAsImage, FPopupName); });
  Add(Translate("icon_picker_add_icon_from_file", "Icon from File"), [this] { IconFromFile(); });
  FIconPopup.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  Add(Translate("action_remove_icon", "Remove Icon"), [this] { Fire(OnSelectIcon, ""); });
  FIconPopup.show_all();
  FIconPopup.attach_to_widget(*this);
}

// A cell is a place in the user's order; GetOrderedIndex turns it into the store's own icon index,
// and the size in the combo completes the name. Without a store or outside the cells the name is
// empty, which callers take as no icon.
std::string TIconPickerPanel::StockNameAt(int Cell) const {
  TStockIconStore* Store = PickerStockIconStore();
  if (!Store || Cell < 0 || Cell >= Store->GetCount()) return {};
  return Store->GetIconName(Store->GetOrderedIndex(Cell), FlatIconSize());
}

void TIconPickerPanel::PaintStockCell(const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell) {
  TStockIconStore* Store = PickerStockIconStore();
  if (!Store || Index >= Store->GetCount()) return;
  const TImageList& List = Store->GetImageList();
  const int Image = Store->GetOrderedIndex(Index);
  DrawImageListIcon(Cr, List, Image, Cell.get_x() + (Cell.get_width() - List.Width()) / 2,
                    Cell.get_y() + (Cell.get_height() - List.Height()) / 2);
}

// The panel's icon events all pass through here, so a disabled panel stays silent whichever
// button, cell or menu item started them.
void TIconPickerPanel::Fire(const std::function<void(const std::string&)>& Event, const std::string& Name) {
  if (Event && !FDisabled) Event(Name);
}

void TIconPickerPanel::StockCellClick(int Cell) {
  if (FEditMode || FDisabled) return;
  const std::string Name = StockNameAt(Cell);
  FStockGrid.SetSelected(-1);
  if (!Name.empty()) Fire(OnSelectIcon, Name);
}

// While editing, a single click selects an icon for deletion, but a double click still chooses it.
// Outside the mode one click chooses, and no selection remains. The prefix marks the name as that
// of an own icon.
void TIconPickerPanel::CustomCellClick(int Index, bool DoubleClick) {
  TCustomImageFrame& Frame = *FCustomFrame;
  if (FEditMode && !DoubleClick) {
    // In the edit mode a click only selects.
    Frame.SelectIndex(Index);
    return;
  }
  const std::string Key = Frame.GetKeyAt(Index);
  Frame.SelectIndex(-1);
  if (!Key.empty()) Fire(OnSelectIcon, std::string(CustomIconNamePrefix) + Key);
}

void TIconPickerPanel::ShowPopup(int Target, GdkEventButton* Event) {
  // Target: a stock cell (>= 0) or an own icon (-2 - index).
  FPopupName = Target >= 0 ? StockNameAt(Target) : std::string();
  // Undoes the folding of the cell menu: -5 gives index 3. A Target of -1 matches neither case, so
  // the name stays empty and no menu opens.
  if (Target <= -2) {
    const std::string Key = FCustomFrame->GetKeyAt(-2 - Target);
    if (!Key.empty()) FPopupName = std::string(CustomIconNamePrefix) + Key;
  }
  if (FPopupName.empty()) return;
  const std::vector<Gtk::Widget*> Items = FIconPopup.get_children();
  for (Gtk::Widget* Item : Items) Item->set_sensitive(!FDisabled);
  FIconPopup.popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
}

void TIconPickerPanel::IconFromFile() {
  if (FDisabled || !SelectFile) return;
  const std::string File = SelectFile();
  if (!File.empty()) Fire(OnIconFromFile, File);
}

// Also with an unchanged value the buttons are set again, so that they cannot drift from the mode.
// FEditMode changes before the frame is told, because the frame clears its selection on leaving
// and thereby runs UpdateActions, which must already see the new mode.
void TIconPickerPanel::SetEditMode(bool Value) {
  if (Value == FEditMode) {
    UpdateActions();
    return;
  }
  FEditMode = Value;
  FCustomFrame->SetEditMode(Value);
  FStockGrid.SetDragEnabled(Value);
  FStockGrid.SetSelected(-1);
  UpdateActions();
}

// Disabling also ends the edit mode, and enabling does not bring it back. The own icons go through
// SetGridEnabled rather than being switched directly, so an empty grid stays insensitive after
// enabling.
void TIconPickerPanel::SetDisabled(bool Value) {
  if (Value == FDisabled) return;
  FDisabled = Value;
  FStockGrid.SetSelected(-1);
  FStockGrid.set_sensitive(!Value);
  FCustomFrame->SetGridEnabled(!Value);
  if (Value) SetEditMode(false);
  UpdateActions();
}

// Brings all buttons in line with FEditMode, FDisabled and the selection. Setting a toggle fires
// its signal just like a click, so FGuard is up around both. Delete additionally needs a selected
// own icon.
void TIconPickerPanel::UpdateActions() {
  FGuard = true;
  FRearrangeBtn->set_active(FEditMode);
  FEditModeBtn->set_active(FEditMode);
  FGuard = false;
  FAddImageBtn->set_sensitive(FEditMode && !FDisabled);
  FDeleteImageBtn->set_sensitive(FEditMode && !FDisabled && !FCustomFrame->GetSelectedKey().empty());
  FEditModeBtn->set_sensitive(!FDisabled);
  FRearrangeBtn->set_sensitive(!FDisabled);
  FClearBtn->set_sensitive(!FDisabled);
  FIconFromFileBtn->set_sensitive(!FDisabled);
}

// The combo's rows are the sizes in the order the stored value counts them (0 small, 1 large).
TStockIconSize TIconPickerPanel::FlatIconSize() const {
  return StockIconSizeOfIndex(FFlatSizeCombo.get_active_row_number());
}

// A change of row fires the combo's signal and so saves the state, unless FGuard is set as in
// RestoreState.
void TIconPickerPanel::SetFlatIconSize(TStockIconSize Size) {
  FFlatSizeCombo.set_active(Size == TStockIconSize::sisLarge ? 1 : 0);
}

void TIconPickerPanel::FormResize() {
  FStockGrid.Relayout();
  FCustomFrame->Relayout();
}

// With nothing stored the combo keeps the small size from BuildToolbars. The guard stops the value
// just read from being written straight back.
void TIconPickerPanel::RestoreState() {
  TDictionary State;
  if (!FormStateStore().GetStateDictionary(IconPickerStateName, State)) return;
  FGuard = true;
  SetFlatIconSize(StockIconSizeOfIndex(State.GetInteger(FlatIconSizeValue, 0)));
  FGuard = false;
}

// The stored dictionary is read first and one value replaced, so other values under the same name
// survive. When there is none yet, the state starts out empty.
void TIconPickerPanel::SaveState() {
  TDictionary State;
  FormStateStore().GetStateDictionary(IconPickerStateName, State);
  State.SetValue(FlatIconSizeValue, IntToStr(FlatIconSize() == TStockIconSize::sisLarge ? 1 : 0));
  FormStateStore().SetStateDictionary(IconPickerStateName, State);
}

}  // namespace iw
