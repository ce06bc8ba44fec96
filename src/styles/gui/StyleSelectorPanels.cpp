/*
 * Shows the registered style sheets as a scrolling grid of thumbnails, with a toolbar and an
 * options menu above it. The grid keeps no sheets of its own: its callbacks ask the style manager
 * by index each time, and pictures come from the shared preview cache. Changes made elsewhere
 * arrive through observers, which rebuild or repaint the grid and set the menu marks again. Two
 * counters break feedback loops: FGuard while code sets a button or menu item, FMovingFocus while
 * code moves the selection. Painting a cell without a picture starts a slow timer that draws one
 * thumbnail per tick.
 */
#include "styles/gui/StyleSelectorPanels.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/layout.h>

#include <algorithm>

#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"
#include "model/filers/IWCustomStyles.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Screen.h"
#include "platform/gui/ImageListViews.h"
#include "styles/StylePreviewCaches.h"
#include "styles/StyleSelectorRules.h"
#include "styles/gui/CustomStyleFrm.h"

namespace iw {

namespace {

constexpr int EditPicture = ToolImageIndex(TToolImage::Edit);
constexpr int DeletePicture = ToolImageIndex(TToolImage::Delete);
constexpr int OptionsPicture = ToolImageIndex(TToolImage::Properties);
constexpr int RearrangePicture = ToolImageIndex(TToolImage::Rearrange);
// With 40 ms between ticks, at most 25 thumbnails are drawn in a second, so a gallery of 50 new
// sheets needs at least two seconds to fill.
constexpr unsigned ThumbnailPauseMs = 40;

// The gap around a cell's thumbnail and caption, in pixels scaled to the screen. Layout, row
// height and painting all use it, so they must change together.
int P() {
  return ScaleToScreen(2);
}

// The new button gets an empty icon, and the icon is noted in Icons with its picture number.
// UpdateToolImages puts the image in later, and does so again when the image size changes. Both
// widgets are managed, so their containers own them and the returned pointer must not be deleted.
template <class TButton>
TButton* AddToolButton(Gtk::Toolbar& Bar, std::vector<std::pair<TImageListIcon*, int>>& Icons, int Picture,
                       const std::string& Caption, const std::string& Hint) {
  auto* B = Gtk::make_managed<TButton>(Caption);
  auto* Icon = Gtk::make_managed<TImageListIcon>();
  Icon->show();
  B->set_icon_widget(*Icon);
  // With a hint the tooltip has two lines, as in "Rearrange" above "Drag-drop rearrange"; without
  // one it is the caption alone.
  B->set_tooltip_text(Hint.empty() ? Caption : Caption + "\n" + Hint);
  Icons.emplace_back(Icon, Picture);
  Bar.append(*B);
  return B;
}

// Group is passed by reference because each new item joins it and updates it. GTK makes the first
// item of a group active until another one is chosen.
Gtk::RadioMenuItem* AddRadio(Gtk::Menu& Menu, Gtk::RadioMenuItem::Group& Group, const std::string& Caption) {
  auto* Item = Gtk::make_managed<Gtk::RadioMenuItem>(Group, Caption);
  Menu.append(*Item);
  return Item;
}

}  // namespace

// The order matters: the toolbar and the menu come first, because the later refresh calls use
// their buttons and items, and the observers are registered before the stored choices are applied.
TStyleSelectorPanel::TStyleSelectorPanel() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("TStyleSelectorPanel");
  BuildToolbar();
  BuildOptionsMenu();
  pack_start(FToolbar, Gtk::PACK_SHRINK);
  FScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  FScroll.set_shadow_type(Gtk::SHADOW_NONE);
  FScroll.add(FGrid);
  pack_start(FScroll, Gtk::PACK_EXPAND_WIDGET);
  FGrid.set_name("StyleGrid");
  FGrid.SetLineWidth(0);
  FGrid.SetKeyboardNavigation(true);
  FGrid.CellCount = [] { return StyleManager().GetOrderedStyleSheetCount(); };
  // The size depends on the width given, so the number of columns follows the panel while the
  // sheet count is read afresh.
  FGrid.Layout = [this](int Width) {
    return StyleGridSize(Width, ThumbWidth(), P(), StyleManager().GetOrderedStyleSheetCount());
  };
  FGrid.PaintCell = [this](const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell) {
    PaintCell(Cr, Index, Cell);
  };
  FGrid.OnCellClick = [this](int Index) { CellFocused(Index); };
  FGrid.OnCellKeyFocus = [this](int Index) { CellFocused(Index); };
  FGrid.CellHint = [this](int Index) {
    TStyleSheet* Sheet = SheetAt(Index);
    return Sheet ? Sheet->GetName() : std::string();
  };
  FGrid.CanMoveCell = [](int From, int To) {
    return CanMoveStyleSheet(From, To, StyleManager().GetOrderedStyleSheetCount());
  };
  FGrid.OnCellMove = [this](int From, int To) {
    // The sheet is fetched before the move, since afterwards another sheet may stand at From.
    // Moving index 1 to 3, for example, shifts its neighbours, and SelectStyleSheet then finds the
    // moved sheet by pointer wherever it ended up.
    TStyleSheet* Moved = SheetAt(From);
    StyleManager().MoveStyleSheet(From, To);
    SelectStyleSheet(Moved);
    FGrid.queue_draw();
  };
  FGrid.signal_size_allocate().connect([this](Gtk::Allocation& A) {
    // A change of height alone leaves the columns as they are, so only a new width goes on.
    // FLastWidth starts at -1, which lets the first allocation through.
    if (A.get_width() == FLastWidth) return;
    FLastWidth = A.get_width();
    // The columns changed: the focused sheet stays in view. (A member slot goes with the panel.)
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TStyleSelectorPanel::KeepFocusInView));
  });

  TStylePreviewCache& Cache = StylePreviewCache();
  FCacheObserver = std::make_unique<TStylePreviewCacheObserver>([this] { PreviewSizeChanged(); });
  Cache.AddObserver(*FCacheObserver);
  FManagerObserver = std::make_unique<TStyleManagerObserver>();
  FManagerObserver->OnStyleSheetAdded = [this](TStyleSheet&) { RebuildGrid(); };
  FManagerObserver->OnStyleSheetChanged = [this](TStyleSheet& Sheet) {
    // A changed sheet gets another chance: once it is off the failed list, DrawNextThumbnail will
    // pick it again if the cache has no picture for it.
    std::erase(FFailed, &Sheet);
    FGrid.queue_draw();
  };
  FManagerObserver->OnStyleSheetDeleted = [this](TStyleSheet& Sheet) {
    // The sheet is freed right after this; the grid is rebuilt without it.
    if (FocusedStyleSheet() == &Sheet) FGrid.SetSelected(-1);
    // The list holds plain pointers, so the entry has to go before the sheet does. Otherwise a
    // later sheet at the same address would count as failed.
    std::erase(FFailed, &Sheet);
    // The rebuild waits for the idle handler so that the deletion can finish first and the grid
    // counts the sheets that remain.
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TStyleSelectorPanel::RebuildGrid));
  };
  FManagerObserver->OnOptionsChanged = [this] { OptionsChanged(); };
  if (TIWImagesDM* Images = IWImagesDM())
    FImageObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) { UpdateToolImages(); });
  UpdateToolImages();

  // The choices of the last run.
  TDictionary Stored;
  // Each choice is optional: one that was not stored leaves the current setting alone.
  if (FormStateStore().GetStateDictionary(StyleSelectorStateName, Stored)) {
    const TStyleSelectorState State = ReadStyleSelectorState(Stored);
    TStyleOptions& Options = StyleManager().GetOptions();
    if (State.ImageSize) Cache.SetSizeMode(static_cast<TPreviewSizeMode>(*State.ImageSize));
    if (State.ColorMode) Options.SetStyleColorMode(*State.ColorMode);
    if (State.UseClassicStyles) Options.SetUseClassicStyles(*State.UseClassicStyles);
  }
  // These calls bring the row height, menu marks and buttons in line with the current settings,
  // even when nothing was stored and no observer was told of a change.
  PreviewSizeChanged();
  OptionsChanged();
  UpdateActions();
  show_all();
}

TStyleSelectorPanel::~TStyleSelectorPanel() {
  // Ends a thumbnail timer that is still running, before the grid and the scroll window it reads
  // are destroyed.
  FIdle.disconnect();
}

void TStyleSelectorPanel::BuildToolbar() {
  FToolbar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  FToolbar.set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
  // Few buttons: all of them stay in view, the panel no narrower than they are.
  FToolbar.set_show_arrow(false);
  FEditBtn = AddToolButton<Gtk::ToolButton>(FToolbar, FToolIcons, EditPicture,
                                            Translate("action_edit_stylesheet", "Edit Style Sheet"), "");
  FEditBtn->signal_clicked().connect([this] { EditFocusedSheet(); });
  FDeleteBtn =
      AddToolButton<Gtk::ToolButton>(FToolbar, FToolIcons, DeletePicture, Translate("action_delete", "Delete"), "");
  FDeleteBtn->signal_clicked().connect([this] { DeleteFocusedSheet(); });
  auto* Sep = Gtk::make_managed<Gtk::SeparatorToolItem>();
  FToolbar.append(*Sep);
  FRearrangeBtn = AddToolButton<Gtk::ToggleToolButton>(
      FToolbar, FToolIcons, RearrangePicture, Translate("action_rearrange", "Rearrange"),
      Translate("screenshot_drag_drop_rearrange", "Drag-drop rearrange"));
  FRearrangeBtn->signal_toggled().connect([this] {
    // SetRearrangeMode sets the button itself, which fires this signal again; the guard keeps that
    // second call out.
    if (!FGuard) SetRearrangeMode(FRearrangeBtn->get_active());
  });
  FOptionsBtn = AddToolButton<Gtk::MenuToolButton>(FToolbar, FToolIcons, OptionsPicture,
                                                   Translate("outline_options_options", "Options"), "");
  // The menu is still empty here. BuildOptionsMenu fills the same member object afterwards, so the
  // button shows the finished menu.
  FOptionsBtn->set_menu(FOptionsMenu);
  // The button itself opens the menu too.
  FOptionsBtn->signal_clicked().connect(
      [this] { FOptionsMenu.popup_at_widget(FOptionsBtn, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr); });
}

void TStyleSelectorPanel::BuildOptionsMenu() {
  auto* SizeItem = Gtk::make_managed<Gtk::MenuItem>(Translate("icon_size_label", "Icon Size"));
  SizeItem->set_submenu(FSizeMenu);
  FOptionsMenu.append(*SizeItem);
  Gtk::RadioMenuItem::Group Sizes;
  FSizeItems = {AddRadio(FSizeMenu, Sizes, Translate("icon_size_small", "Small")),
                AddRadio(FSizeMenu, Sizes, Translate("icon_size_medium", "Medium")),
                AddRadio(FSizeMenu, Sizes, Translate("icon_size_large", "Large"))};
  // Switching a radio item fires the signal twice, once for the item turned off and once for the
  // one turned on. The get_active test lets only the second through, and its position (0 small, 1
  // medium, 2 large) is cast to the size mode.
  for (size_t I = 0; I < FSizeItems.size(); ++I)
    FSizeItems[I]->signal_toggled().connect([this, I] {
      if (!FGuard && FSizeItems[I]->get_active()) StylePreviewCache().SetSizeMode(static_cast<TPreviewSizeMode>(I));
    });
  auto* AppearanceItem = Gtk::make_managed<Gtk::MenuItem>(Translate("app_appearance_dark", "Dark Mode"));
  AppearanceItem->set_submenu(FAppearanceMenu);
  FOptionsMenu.append(*AppearanceItem);
  Gtk::RadioMenuItem::Group Modes;
  FAppearanceItems = {AddRadio(FAppearanceMenu, Modes, Translate("layout_direction_automatic", "Automatic")),
                      AddRadio(FAppearanceMenu, Modes, Translate("app_appearance_light", "Light Mode")),
                      AddRadio(FAppearanceMenu, Modes, Translate("app_appearance_dark", "Dark Mode"))};
  // Gives the mode for each menu position. OptionsChanged goes the other way by using the mode's
  // number as the position, so the items must stay in the order of the enumeration's values.
  const TStyleColorMode ModeOf[] = {scmAutomatic, scmLightMode, scmDarkMode};
  for (size_t I = 0; I < FAppearanceItems.size(); ++I)
    FAppearanceItems[I]->signal_toggled().connect([this, I, Mode = ModeOf[I]] {
      if (!FGuard && FAppearanceItems[I]->get_active()) StyleManager().GetOptions().SetStyleColorMode(Mode);
    });
  FClassicItem =
      Gtk::make_managed<Gtk::CheckMenuItem>(Translate("option_title_use_classic_styles", "Use Classic Styles"));
  // The handler flips the stored option rather than reading the tick. That works because
  // OptionsChanged keeps the tick equal to the option, with the guard held while it does so.
  FClassicItem->signal_toggled().connect([this] {
    if (FGuard) return;
    TStyleOptions& Options = StyleManager().GetOptions();
    Options.SetUseClassicStyles(!Options.GetUseClassicStyles());
  });
  FOptionsMenu.append(*FClassicItem);
  FOptionsMenu.show_all();
}

// Read from the cache's current image list each time, so the layout follows a change of thumbnail
// size without a copy to update.
int TStyleSelectorPanel::ThumbWidth() const {
  return StylePreviewCache().Images().Width();
}
int TStyleSelectorPanel::ThumbHeight() const {
  return StylePreviewCache().Images().Height();
}

// Returns nullptr for -1, which means no selection, and for the blank cells after the last sheet.
// Callers rely on this instead of checking the range themselves.
TStyleSheet* TStyleSelectorPanel::SheetAt(int Index) const {
  TStyleManager& M = StyleManager();
  return Index >= 0 && Index < M.GetOrderedStyleSheetCount() ? M.GetOrderedStyleSheet(Index) : nullptr;
}

TStyleSheet* TStyleSelectorPanel::FocusedStyleSheet() const {
  return SheetAt(FGrid.Selected());
}

// The focused sheet is looked up before the relayout and selected again after it, which also
// scrolls it into view and refreshes the buttons.
void TStyleSelectorPanel::RebuildGrid() {
  TStyleSheet* Focused = FocusedStyleSheet();
  FGrid.Relayout();
  SelectStyleSheet(Focused);
  UpdateActions();
}

void TStyleSelectorPanel::PreviewSizeChanged() {
  // The sample has a tall letter and two with descenders, so its height in the panel's font leaves
  // room for a full caption line under the thumbnail.
  auto Layout = create_pango_layout("Wyg");
  int TextWidth = 0, TextHeight = 0;
  Layout->get_pixel_size(TextWidth, TextHeight);
  FGrid.SetRowHeight(StyleGridRowHeight(P(), TextHeight, ThumbHeight()));
  ++FGuard;
  const int Mode = static_cast<int>(StylePreviewCache().SizeMode());
  // Setting the mark fires the item's toggled signal; with FGuard raised the handler does not send
  // the mode back to the cache. A mode outside the menu leaves the marks as they are.
  if (Mode >= 0 && Mode < static_cast<int>(FSizeItems.size())) FSizeItems[static_cast<size_t>(Mode)]->set_active(true);
  --FGuard;
  RebuildGrid();
}

void TStyleSelectorPanel::OptionsChanged() {
  const TStyleOptions& Options = StyleManager().GetOptions();
  // The guard matters most for the classic item. If the option has just become true, ticking the
  // item fires its handler, which without the guard would flip the option straight back to false.
  ++FGuard;
  const int Mode = static_cast<int>(Options.GetStyleColorMode());
  if (Mode >= 0 && Mode < static_cast<int>(FAppearanceItems.size()))
    FAppearanceItems[static_cast<size_t>(Mode)]->set_active(true);
  FClassicItem->set_active(Options.GetUseClassicStyles());
  --FGuard;
  FGrid.queue_draw();
}

// Without an images module the icons get a null list. The constructor has to call this once,
// because building the toolbar only records the picture numbers.
void TStyleSelectorPanel::UpdateToolImages() {
  TIWImagesDM* Images = IWImagesDM();
  const TImageList* List = Images ? &Images->GetToolImages() : nullptr;
  for (auto& [Icon, Picture] : FToolIcons) Icon->SetImage(List, Picture);
}

// Any focused sheet can be edited, but only a custom one can be deleted. It has to run after each
// change of selection.
void TStyleSelectorPanel::UpdateActions() {
  TStyleSheet* Sheet = FocusedStyleSheet();
  FEditBtn->set_sensitive(Sheet != nullptr);
  FDeleteBtn->set_sensitive(Sheet && Sheet->IsCustom());
}

void TStyleSelectorPanel::SetRearrangeMode(bool Value) {
  FRearrange = Value;
  FGrid.SetDragEnabled(Value);
  ++FGuard;
  FRearrangeBtn->set_active(Value);
  --FGuard;
}

// Runs for clicks and for arrow keys alike. The owner is told only outside the rearrange mode, so
// picking up a sheet to drag it does not apply it to the map.
void TStyleSelectorPanel::CellFocused(int Index) {
  TStyleSheet* Sheet = SheetAt(Index);
  // Cells after the last sheet cannot take the focus.
  if (!Sheet) return;
  FGrid.SetSelected(Index);
  UpdateActions();
  if (!FRearrange && !FMovingFocus && OnSelectStyleSheet) OnSelectStyleSheet(*Sheet);
}

void TStyleSelectorPanel::SelectStyleSheet(TStyleSheet* Sheet) {
  // Setting the selection may report a focus change; the counter silences the owner's callback
  // meanwhile and turns a nested call into nothing.
  if (FMovingFocus) return;
  ++FMovingFocus;
  int Index = -1;
  TStyleManager& M = StyleManager();
  // A null sheet ends the loop at once, so Index stays -1 and the selection is cleared, just as
  // for a sheet that is not in the list.
  for (int I = 0; Sheet && I < M.GetOrderedStyleSheetCount(); ++I)
    if (M.GetOrderedStyleSheet(I) == Sheet) Index = I;
  FGrid.SetSelected(Index);
  if (Index >= 0) {
    // Scroll the cell into view.
    const Gdk::Rectangle R = FGrid.CellRect(Index);
    auto Adjust = FScroll.get_vadjustment();
    // Scrolls no further than needed. With the view at 200 and a page of 300, a cell at 500 that
    // is 100 high ends at 600, below the view's end at 500, so the view moves to 300. A cell
    // already in view moves nothing.
    if (R.get_y() < Adjust->get_value())
      Adjust->set_value(R.get_y());
    else if (R.get_y() + R.get_height() > Adjust->get_value() + Adjust->get_page_size())
      Adjust->set_value(R.get_y() + R.get_height() - Adjust->get_page_size());
  }
  --FMovingFocus;
  UpdateActions();
}

void TStyleSelectorPanel::KeepFocusInView() {
  SelectStyleSheet(FocusedStyleSheet());
}

void TStyleSelectorPanel::EditFocusedSheet() {
  TStyleSheet* Sheet = FocusedStyleSheet();
  if (!Sheet) return;
  // The cast gives null for a sheet of another class, and the editor then gets an empty file name.
  // The parent window is null likewise while the panel is not inside a window.
  const auto* Custom = dynamic_cast<const TCustomStyleSheet*>(Sheet);
  TCustomStyleSheetForm::Execute(*Sheet, Custom ? Custom->GetFileName() : std::string(),
                                 dynamic_cast<Gtk::Window*>(get_toplevel()));
}

void TStyleSelectorPanel::DeleteFocusedSheet() {
  TStyleSheet* Sheet = FocusedStyleSheet();
  // Checked again here although the button is disabled for such sheets, because the method is
  // public and can be called without the button.
  if (!Sheet || !Sheet->IsCustom()) return;
  if (LocalizedMessageDlg(DeleteStyleSheetQuestion(Sheet->GetName()), TMsgDlgType::mtConfirmation,
                          {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
    return;
  StyleManager().DeleteStyleSheet(Sheet);
}

void TStyleSelectorPanel::SaveState() {
  TDictionary State;
  // Starts from the dictionary already stored, so the choices are written into it rather than into
  // an empty one.
  FormStateStore().GetStateDictionary(StyleSelectorStateName, State);
  const TStyleOptions& Options = StyleManager().GetOptions();
  WriteStyleSelectorState(State, static_cast<int>(StylePreviewCache().SizeMode()), Options.GetStyleColorMode(),
                          Options.GetUseClassicStyles());
  FormStateStore().SetStateDictionary(StyleSelectorStateName, State);
}

void TStyleSelectorPanel::PaintCell(const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell) {
  TStyleSheet* Sheet = SheetAt(Index);
  if (!Sheet) return;
  const TStylePreviewCache& Cache = StylePreviewCache();
  const int Thumb = Cache.ReadyPreviewIndex(*Sheet);
  // Centres the picture: a 100 pixel thumbnail in a 120 pixel cell starts 10 pixels from the
  // cell's left edge.
  const int Left = Cell.get_x() + (Cell.get_width() - ThumbWidth()) / 2;
  if (Thumb >= 0)
    DrawImageListIcon(Cr, Cache.Images(), Thumb, Left, Cell.get_y() + P());
  else
    QueueThumbnails();
  auto Layout = create_pango_layout(Sheet->GetName());
  // Pango measures in units of 1024 to the pixel. A cell 100 wide with a gap of 2 leaves 96
  // pixels, or 98304 units; a longer name is cut with an ellipsis.
  Layout->set_width((Cell.get_width() - 2 * P()) * Pango::SCALE);
  Layout->set_ellipsize(Pango::ELLIPSIZE_END);
  Layout->set_alignment(Pango::ALIGN_CENTER);
  auto Style = get_style_context();
  const bool Focused = Index == FGrid.Selected();
  const Gdk::RGBA Colour = Focused ? Style->get_color(Gtk::STATE_FLAG_SELECTED | Gtk::STATE_FLAG_FOCUSED)
                                   : Style->get_color(Gtk::STATE_FLAG_INSENSITIVE);
  Cr->set_source_rgba(Colour.get_red(), Colour.get_green(), Colour.get_blue(), Colour.get_alpha());
  Cr->move_to(Cell.get_x() + P(), Cell.get_y() + P() + ThumbHeight() + ScaleToScreen(1));
  Layout->show_in_cairo_context(Cr);
}

void TStyleSelectorPanel::QueueThumbnails() {
  // One repaint can ask once for every cell without a picture; the flag makes all those requests
  // share a single timer.
  if (FIdleQueued) return;
  FIdleQueued = true;
  // Thumbnails come after everything else the window has to do, one at a time with a pause
  // between them, so that drawing them never holds up the map or the keyboard.
  FIdle = Glib::signal_timeout().connect(sigc::mem_fun(*this, &TStyleSelectorPanel::DrawNextThumbnail),
                                         ThumbnailPauseMs, Glib::PRIORITY_LOW);
}

// The return value drives the timer: true asks for another tick, false ends it.
bool TStyleSelectorPanel::DrawNextThumbnail() {
  // One thumbnail per call: the visible sheets first, in order.
  TStylePreviewCache& Cache = StylePreviewCache();
  TStyleManager& M = StyleManager();
  const auto Adjust = FScroll.get_vadjustment();
  const double Top = Adjust->get_value(), Bottom = Top + Adjust->get_page_size();
  TStyleSheet* Next = nullptr;
  // The first pass takes only sheets in view, the second takes any. If sheets 4 to 6 are in view
  // and 5 is ready, the order is 4, 6, then 0, 1 and so on. Scrolling between ticks changes what
  // comes next.
  for (int Pass = 0; Pass < 2 && !Next; ++Pass)
    for (int I = 0; I < M.GetOrderedStyleSheetCount() && !Next; ++I) {
      TStyleSheet* Sheet = M.GetOrderedStyleSheet(I);
      if (Cache.ReadyPreviewIndex(*Sheet) >= 0 || std::ranges::find(FFailed, Sheet) != FFailed.end()) continue;
      const Gdk::Rectangle R = FGrid.CellRect(I);
      const bool Visible = R.get_y() + R.get_height() >= Top && R.get_y() <= Bottom;
      if (Pass == 1 || Visible) Next = Sheet;
    }
  // A hidden gallery asks again when it is drawn.
  if (!Next || !FGrid.get_mapped()) {
    // Clearing the flag lets the next PaintCell start a new timer. A failed sheet does start one
    // at each repaint, but that timer finds nothing to draw and ends without another repaint, so
    // no loop arises.
    FIdleQueued = false;
    return false;
  }
  // A sheet that cannot be drawn shows its name only; it is not tried again until it changes.
  if (Cache.GetPreviewIndex(*Next) < 0) FFailed.push_back(Next);
  // The repaint shows the new picture, since PaintCell looks in the cache again.
  FGrid.queue_draw();
  return true;
}

}  // namespace iw
