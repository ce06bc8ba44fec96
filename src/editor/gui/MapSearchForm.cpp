// The map search bar on screen; its decisions are in editor/MapSearchBars.h.
#include "editor/gui/MapSearchForm.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/cursor.h>
#include <glibmm/main.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <set>

#include "editor/DatePickers.h"
#include "editor/StorageMindMapEditors.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/DateTimes.h"
#include "foundation/Dictionaries.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/MapPictures.h"
#include "platform/MainLoop.h"
#include "platform/Screen.h"

namespace iw {

namespace {

// The form state's name and values.
constexpr std::string_view StateName = "TMapSearchForm";
// SaveState writes under these keys and RestoreFormState looks them up, so a renamed key no longer
// finds the value stored under the old one.
constexpr std::string_view AutoHideValue = "AutoHide";
constexpr std::string_view AdvancedSearchValue = "AdvancedSearch";
constexpr std::string_view ScrollCenterValue = "ScrollCenter";
constexpr std::string_view RestoreStateValue = "RestoreState";
constexpr std::string_view FormWidthValue = "FormWidth";

// Tool images of the bar.
constexpr int OptionsImage = ToolImageIndex(TToolImage::Search);
constexpr int UncheckedImage = ToolImageIndex(TToolImage::Square);
constexpr int CheckedImage = ToolImageIndex(TToolImage::Checked);

// Null while there is no image module, so code that looks into the list has to check the pointer
// first, as DrawRowImage does.
const TImageList* ToolImages() {
  TIWImagesDM* Images = IWImagesDM();
  return Images ? &Images->GetScreenToolImages() : nullptr;
}

bool IsEnter(guint Key) {
  return Key == GDK_KEY_Return || Key == GDK_KEY_KP_Enter || Key == GDK_KEY_ISO_Enter;
}

// Key handlers compare just these bits of the event state. Lock keys set bits there too, and
// without the mask Caps Lock would keep a plain Enter from matching Mods == 0.
constexpr guint Modifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;

// The entry's position in the icon filter.
int EntryIndex(const Gtk::ComboBox& Combo, const Gtk::TreeModel::iterator& Entry) {
  // The model is flat, so the first number of the path is the row. Rows 0 and 1 are the fixed
  // entries put in by FillIconCombo, and the icons start at IconFilterAny + 1, which is row 2.
  return Combo.get_model()->get_path(Entry)[0];
}

// Adds the toggle buttons inside W (W included) to the vector at Found.
void CollectToggleButtons(GtkWidget* W, gpointer Found) {
  // gtk_container_forall also visits a container's internal children, which gtk_container_foreach
  // leaves out; the button of a combo box is such a child. The search does not go on inside a
  // toggle button once it is found.
  if (GTK_IS_TOGGLE_BUTTON(W))
    static_cast<std::vector<GtkWidget*>*>(Found)->push_back(W);
  else if (GTK_IS_CONTAINER(W))
    gtk_container_forall(GTK_CONTAINER(W), CollectToggleButtons, Found);
}

}  // namespace

// Works in a fixed order: build the widgets, set the default options, overlay the stored state,
// and connect the control signals last. Handlers that filter the map or save the state therefore
// do not run for the initial values. The bar stays hidden until ShowSearch.
TMapSearchForm::TMapSearchForm(TStorageMindMapEditor& Editor, Gtk::Widget& Canvas)
    : FEditor(Editor),
      FCanvas(Canvas),
      FOptionsImage(ToolImages(), OptionsImage),
      FUncheckedImage(ToolImages(), UncheckedImage),
      FCheckedImage(ToolImages(), CheckedImage) {
  set_name("MapSearchForm");
  set_shadow_type(Gtk::SHADOW_OUT);
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_START);
  set_margin_start(1);
  set_margin_top(1);
  // The bar has the background of a window, not the map's.
  get_style_context()->add_class("background");
  // A show_all on a surrounding container passes this frame by, so the bar does not appear before
  // a search is started.
  set_no_show_all(true);

  const int Gap = ScaleToScreen(4);
  FMainPanel.set_border_width(ScaleToScreen(5));
  add(FMainPanel);
  FMainPanel.pack_start(FSizerPanel, Gtk::PACK_EXPAND_WIDGET);
  FMainPanel.pack_start(ResizerPanel, Gtk::PACK_SHRINK, ScaleToScreen(3));
  FSizerPanel.set_size_request(ScaleToScreen(185), -1);
  FSizerPanel.pack_start(FTopPanel, Gtk::PACK_SHRINK);
  FSizerPanel.pack_start(FListScroller, Gtk::PACK_EXPAND_WIDGET);
  FTopPanel.set_border_width(ScaleToScreen(1));
  FTopPanel.set_spacing(Gap);

  // The search row: options and the search text.
  OptionsBtn.set_relief(Gtk::RELIEF_NONE);
  OptionsBtn.set_focus_on_click(false);
  OptionsBtn.add(FOptionsImage);
  OptionsBtn.set_popup(OptionsMenu);
  for (Gtk::CheckMenuItem* Item : {&AdvancedSearchItem, &ScrollCenterItem, &RestoreStateItem})
    OptionsMenu.append(*Item);
  OptionsMenu.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
  OptionsMenu.append(AutoHideItem);
  OptionsMenu.show_all();
  FSearchRow.set_spacing(Gap);
  FSearchRow.pack_start(OptionsBtn, Gtk::PACK_SHRINK);
  FSearchRow.pack_start(SearchEdit, Gtk::PACK_EXPAND_WIDGET);
  FTopPanel.pack_start(FSearchRow, Gtk::PACK_SHRINK);
  FHistoryModel = Gtk::ListStore::create(FColumns);
  FCompletion = Gtk::EntryCompletion::create();
  FCompletion->set_model(FHistoryModel);
  FCompletion->set_text_column(FColumns.Caption);
  // The history completes the text within the entry and no list drops down, which leaves the Up
  // and Down keys to SearchEditKeyDown.
  FCompletion->set_inline_completion(true);
  FCompletion->set_popup_completion(false);
  SearchEdit.set_completion(FCompletion);

  // The filters: check-box states and icon, then the date.
  UncheckedFilter.add(FUncheckedImage);
  CheckedFilter.add(FCheckedImage);
  for (Gtk::ToggleButton* B : {&UncheckedFilter, &CheckedFilter}) {
    B->set_relief(Gtk::RELIEF_NONE);
    B->set_focus_on_click(false);
    FCheckedToolbar.pack_start(*B, Gtk::PACK_SHRINK);
  }
  // A grid of the icons' pictures; the fixed entries take a whole row each.
  FIconModel = Gtk::ListStore::create(FIconColumns);
  IconCombo.set_model(FIconModel);
  IconCombo.set_column_span_column(FIconColumns.Span.index());
  IconCombo.set_wrap_width(1);
  // The picture 4 pixels from the cell's left, centred in the item's height.
  FIconRenderer.property_xpad() = ScaleToScreen(4);
  // The padding applies both above and below the picture, hence the half: an item height of 30 and
  // a picture height of 24 would give 3 on each side.
  FIconRenderer.property_ypad() = (ScaleToScreen(IconFilterItemHeight) - ScaleToScreen(IconFilterPictureHeight)) / 2;
  IconCombo.pack_start(FIconRenderer, false);
  IconCombo.set_cell_data_func(FIconRenderer, sigc::mem_fun(*this, &TMapSearchForm::DrawIconEntry));
  // The combo box brings its own text renderer, packed first. Moving the picture to position 0
  // makes the text cell the last one, and the next statement relies on that when it takes back().
  IconCombo.reorder(FIconRenderer, 0);
  if (auto* Text = dynamic_cast<Gtk::CellRendererText*>(IconCombo.get_cells().back())) {
    Text->property_ellipsize() = Pango::ELLIPSIZE_END;
    IconCombo.set_cell_data_func(*Text, [this, Text](const Gtk::TreeModel::iterator& Entry) {
      // An icon shows as its picture, the fixed entries as their text.
      Glib::ustring Caption;
      if (EntryIndex(IconCombo, Entry) <= IconFilterAny) Entry->get_value(0, Caption);
      Text->property_text() = Caption;
    });
  }
  FIconRow.set_spacing(Gap);
  FIconRow.pack_start(FCheckedToolbar, Gtk::PACK_SHRINK);
  FIconRow.pack_end(IconCombo, Gtk::PACK_SHRINK);
  FIconRow.pack_end(IconLabel, Gtk::PACK_SHRINK);
  FTopPanel.pack_start(FIconRow, Gtk::PACK_SHRINK);
  DatePicker.add(FDateLabel);
  DatePicker.set_popover(DatePopover);
  DatePopover.add(DateCalendar);
  DateCalendar.show();
  FDateRow.set_spacing(Gap);
  FDateRow.pack_start(DateCombo, Gtk::PACK_EXPAND_WIDGET);
  FDateRow.pack_end(DatePicker, Gtk::PACK_SHRINK);
  FTopPanel.pack_start(FDateRow, Gtk::PACK_SHRINK);

  // The matches.
  ListView.set_headers_visible(false);
  ListView.set_enable_search(false);
  ListView.SetReadOnly(true);
  Gtk::TreeViewColumn& Column = ListView.AddColumn("");
  ListView.ShowItemImages();
  // The pictures come from the tool images at the screen's scale, by the index each item keeps.
  Column.set_cell_data_func(ListView.ImageRenderer(), sigc::mem_fun(*this, &TMapSearchForm::DrawRowImage));
  for (Gtk::CellRenderer* Cell : Column.get_cells())
    if (auto* Text = dynamic_cast<Gtk::CellRendererText*>(Cell)) Text->property_ellipsize() = Pango::ELLIPSIZE_END;
  FListScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  FListScroller.set_shadow_type(Gtk::SHADOW_IN);
  FListScroller.add(ListView);

  // The width handle.
  ResizerPanel.set_size_request(ScaleToScreen(4), -1);
  ResizerPanel.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  // The panel has no GDK window before it is realized, so the cursor can be set at this point at
  // the earliest.
  ResizerPanel.signal_realize().connect(
      [this] { ResizerPanel.get_window()->set_cursor(Gdk::Cursor::create(get_display(), "ew-resize")); });
  ResizerPanel.signal_button_press_event().connect([this](GdkEventButton* E) {
    // A double click also arrives here, as a press event of another type; it must not start a
    // second drag with a new start width.
    if (E->button != 1 || E->type != GDK_BUTTON_PRESS) return false;
    FResizing = true;
    FResizeStartWidth = FWidth;
    FResizeStartX = E->x_root;
    return true;
  });
  ResizerPanel.signal_motion_notify_event().connect([this](GdkEventMotion* E) {
    // Root coordinates are used because the handle moves along with the width, which would shift
    // coordinates relative to the handle during the drag. Example: pressed at 500 with a width of
    // 260, a pointer at 540 asks for 300, which SetFormWidth then clamps.
    if (FResizing) SetFormWidth(FResizeStartWidth + static_cast<int>(E->x_root - FResizeStartX));
    return FResizing;
  });
  ResizerPanel.signal_button_release_event().connect([this](GdkEventButton* E) {
    if (E->button != 1 || !FResizing) return false;
    FResizing = false;
    // The width is stored once at the end of the drag and not for every motion event.
    SaveState();
    return true;
  });
  // Called on the inner panel because the form itself ignores show_all. The children are then
  // ready, and a single show() of the form brings up the bar.
  FMainPanel.show_all();

  TranslateTexts();
  // These defaults come before RestoreFormState, which passes the current values as the fallback
  // for entries missing from the stored state and changes nothing when no state is stored.
  SetAutoHide(true);
  FEditor.MindMap().Search().SetSearchNotes(true);
  SetAdvancedSearch(true);
  SetScrollCenter(true);
  SetRestoreState(true);
  FUpdating = true;
  DateCombo.set_active(0);
  FUpdating = false;
  SetPickerDate(NowAsDateTime());
  SetFormWidth(ScaleToScreen(260));
  RestoreFormState();

  // What the controls change.
  SearchEdit.signal_changed().connect([this] { ApplyFilter(); });
  IconCombo.signal_changed().connect([this] { ApplyFilter(); });
  DateCombo.signal_changed().connect([this] { ApplyFilter(); });
  UncheckedFilter.signal_toggled().connect([this] { ApplyFilter(); });
  CheckedFilter.signal_toggled().connect([this] { ApplyFilter(); });
  DateCalendar.signal_day_selected().connect([this] {
    // SetPickerDate selects a day in the calendar too, and that raises this same signal. Without
    // the test the code's own selection would come back as a click and filter the map.
    if (FUpdating) return;
    guint Y = 0, M = 0, D = 0;
    DateCalendar.get_date(Y, M, D);
    // The GTK calendar counts months from 0, so March arrives as 2 and is passed on as 3. When no
    // date results from the day, the picker and the filter stay as they are.
    if (auto Date = DateOfCalendarDay({static_cast<int>(Y), static_cast<int>(M) + 1, static_cast<int>(D)})) {
      SetPickerDate(*Date);
      ApplyFilter();
    }
  });
  DateCalendar.signal_day_selected_double_click().connect([this] { DatePopover.popdown(); });
  WatchIconComboOpening();
  IconCombo.property_popup_shown().signal_changed().connect([this] {
    // The list is brought up to date before the drop-down opens; should the map's icons have
    // changed since, the drop-down opens again so that it is sized for the new list.
    if (!IconCombo.property_popup_shown() || !IconComboDropDown()) return;
    // A reopening still pending is replaced, so the drop-down closes and opens once. Opening it
    // again raises this signal again, but by then IconComboDropDown finds the list up to date and
    // returns false, which ends the cycle.
    FIconReopen.disconnect();
    FIconReopen = Glib::signal_idle().connect(sigc::track_obj(
        [this] {
          if (IconCombo.gobj() && IconCombo.property_popup_shown()) {
            IconCombo.popdown();
            IconCombo.popup();
          }
          return false;
        },
        *this));
  });
  AdvancedSearchItem.signal_toggled().connect([this] {
    // SetAdvancedSearch ticks the item itself with FUpdating raised. Such a change stops here, so
    // it is neither applied a second time nor saved; the other three options work the same way.
    if (FUpdating) return;
    SetAdvancedSearch(AdvancedSearchItem.get_active());
    SaveState();
  });
  ScrollCenterItem.signal_toggled().connect([this] {
    if (FUpdating) return;
    SetScrollCenter(ScrollCenterItem.get_active());
    SaveState();
  });
  RestoreStateItem.signal_toggled().connect([this] {
    if (FUpdating) return;
    SetRestoreState(RestoreStateItem.get_active());
    SaveState();
  });
  AutoHideItem.signal_toggled().connect([this] {
    if (FUpdating) return;
    SetAutoHide(AutoHideItem.get_active());
    SaveState();
  });
  // The last argument connects the handler ahead of the widget's own one. Enter, the arrows and
  // Escape are thus seen here first, and a result of true keeps them from the entry.
  SearchEdit.signal_key_press_event().connect(sigc::mem_fun(*this, &TMapSearchForm::SearchEditKeyDown), false);
  ListView.signal_key_press_event().connect(sigc::mem_fun(*this, &TMapSearchForm::ListViewKeyDown), false);
  ListView.get_selection()->signal_changed().connect([this] { ListViewSelectItem(); });
  ListView.signal_row_activated().connect([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) {
    // A double click on a selected row; Enter is the list's own key.
    EndSearch(true);
  });
  // The window above the bar is known only once the bar has been placed in one, and it changes
  // when the bar is moved, so the focus watch is set up anew on each such change.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { WatchFocus(); });
}

TMapSearchForm::~TMapSearchForm() {
  // Raised first, because widgets may still emit change signals while they are taken apart, and
  // ApplyFilter must not act on them. The posted calls and the focus watch use this object as well
  // and are cut off before it goes.
  FDestroying = true;
  FFocusWatch.disconnect();
  FPostedFocus.disconnect();
  FIconReopen.disconnect();
  TMapSearch& Search = FEditor.MindMap().Search();
  // Removed before the filter is reset, so that the reset cannot call ResultsChanged on a form
  // being destroyed. A hidden bar has already reset its filter in HideBar, hence the visibility
  // test.
  Search.OnSearchChanged = nullptr;
  if (get_visible()) Search.SetSearchData(TMindMapSearchData());
}

TMindMap& TMapSearchForm::Map() {
  return FEditor.MindMap();
}

void TMapSearchForm::TranslateTexts() {
  ListView.SetEmptyListText(Translate("map_list_no_search_matches", "No search matches"));
  OptionsBtn.set_tooltip_text(Translate("outline_options_options", "Options"));
  SearchEdit.set_placeholder_text(Translate("action_search", "Search"));
  UncheckedFilter.set_tooltip_text(Translate("search_filter_unchecked_states", "Unchecked"));
  CheckedFilter.set_tooltip_text(Translate("search_filter_checked_states", "Checked"));
  FUpdating = true;
  // Refilling the combo box loses its choice, so the row is remembered by number and set again
  // below. A combo box that is still empty reports -1, which becomes row 0.
  const int Date = std::max(DateCombo.get_active_row_number(), 0);
  DateCombo.remove_all();
  // Controls and UpdateLayout cast the row number to TSearchDateFilter, so these four entries have
  // to stay in the order of its values.
  DateCombo.append(Translate("search_filter_date_filter_none", "No date filter"));
  DateCombo.append(Translate("search_filter_date_filter_any_date", "Any date"));
  DateCombo.append(Translate("search_filter_date_filter_before", "Date before"));
  DateCombo.append(Translate("search_filter_date_filter_after", "Date after"));
  DateCombo.set_active(Date);
  FUpdating = false;
  ResizerPanel.set_tooltip_text(Translate("drag_to_resize_hint", "Resize"));
  AdvancedSearchItem.set_label(Translate("search_menu_advanced_search_mode", "Advanced search"));
  ScrollCenterItem.set_label(Translate("search_menu_scroll_to_center_mode", "Scroll to Center"));
  ScrollCenterItem.set_tooltip_text(
      Translate("search_menu_scroll_to_center_mode_hint", "Scroll search matches to editor center"));
  RestoreStateItem.set_label(Translate("search_menu_restore_state_after_search", "Restore State"));
  RestoreStateItem.set_tooltip_text(
      Translate("search_menu_restore_state_after_search_hint", "Restore collapsed and hidden topics after search"));
  AutoHideItem.set_label(Translate("search_bar_auto_hide_title", "Auto hide search bar"));
  IconLabel.set_text(Translate("icon_picker_tab_title", "Icon"));
  FAnyIconText = Translate("search_filter_icon_filter_any_icon", "Any Icon");
  // Refills the list with the newly translated text, so FAnyIconText must be set before. This
  // leaves the fixed entries with the first one active; the map's icons come back when the
  // drop-down is about to open.
  FillIconCombo(false);
}

// ---- Options and layout

void TMapSearchForm::SetAdvancedSearch(bool Value) {
  // An unchanged value ends here, unlike in the other option setters, because a change has more to
  // do: it shows or hides two filter rows and applies the filter again, as Controls passes the
  // mode along.
  if (Value == FAdvancedSearch) return;
  FAdvancedSearch = Value;
  FUpdating = true;
  AdvancedSearchItem.set_active(Value);
  FUpdating = false;
  UpdateLayout();
  UpdateHeight();
  ApplyFilter();
}

// The flag is raised around set_active because the item's toggled handler would otherwise call
// this setter again and save the state. SetScrollCenter and SetRestoreState follow the same
// pattern.
void TMapSearchForm::SetAutoHide(bool Value) {
  FAutoHide = Value;
  FUpdating = true;
  AutoHideItem.set_active(Value);
  FUpdating = false;
}

void TMapSearchForm::SetScrollCenter(bool Value) {
  FScrollCenter = Value;
  FUpdating = true;
  ScrollCenterItem.set_active(Value);
  FUpdating = false;
}

void TMapSearchForm::SetRestoreState(bool Value) {
  FRestoreState = Value;
  FUpdating = true;
  RestoreStateItem.set_active(Value);
  FUpdating = false;
}

void TMapSearchForm::SetFormWidth(int Width) {
  FWidth = ClampSearchBarWidth(Width, ScreenPixelsPerInch());
  // The panel lies inside the frame's border, which counts on both sides: a width of 260 with a
  // border of 2 leaves 256 for the panel.
  FMainPanel.set_size_request(FWidth - 2 * static_cast<int>(get_border_width()), -1);
  queue_resize();
}

void TMapSearchForm::SetPickerDate(double Date) {
  FPickerDate = Date;
  FDateLabel.set_text(FormatShortDate(Date));
  if (auto Day = CalendarDayOf(Date)) {
    // Keeps the day_selected handler from calling back into this method. A date without a calendar
    // day skips this block: label and FPickerDate take it, while the calendar keeps its old day.
    FUpdating = true;
    // The month goes first, since select_day picks a day within the month shown. GTK counts months
    // from 0, so December is passed as 11.
    DateCalendar.select_month(static_cast<guint>(Day->Month - 1), static_cast<guint>(Day->Year));
    DateCalendar.select_day(static_cast<guint>(Day->Day));
    FUpdating = false;
  }
}

void TMapSearchForm::UpdateLayout() {
  FIconRow.set_visible(FAdvancedSearch);
  FDateRow.set_visible(FAdvancedSearch);
  const int Date = DateCombo.get_active_row_number();
  // A combo box without an active row reports -1, which the clamp turns into 0, the entry without
  // a date filter.
  DatePicker.set_visible(DatePickerShown(static_cast<TSearchDateFilter>(std::clamp(Date, 0, 3))));
}

int TMapSearchForm::GetRowHeight() {
  // The first real measurement is kept for the life of the form. The estimate of 20 scaled pixels,
  // returned while the list is empty or the row has no height yet, is not stored, so a later call
  // measures again.
  if (FRowHeight) return FRowHeight;
  if (RowCount() == 0) return ScaleToScreen(20);
  Gdk::Rectangle R;
  ListView.get_background_area(Gtk::TreePath("0"), *ListView.get_column(0), R);
  if (R.get_height() <= 0) return ScaleToScreen(20);
  FRowHeight = R.get_height();
  return FRowHeight;
}

// Fits the list to the number of matches. Minimum and maximum content height end up equal, which
// pins the scroller to the height from SearchListHeight; callers therefore run this after each
// change of the rows.
void TMapSearchForm::UpdateHeight() {
  const int Count = RowCount();
  const int Height = SearchListHeight(Count, GetRowHeight(), ScreenPixelsPerInch());
  // The limits may only be set in an order that keeps the minimum below the maximum.
  FListScroller.set_max_content_height(-1);
  FListScroller.set_min_content_height(Height);
  FListScroller.set_max_content_height(Height);
}

void TMapSearchForm::SaveState() {
  TDictionary D;
  D.AddBool(AutoHideValue, FAutoHide);
  D.AddBool(AdvancedSearchValue, FAdvancedSearch);
  D.AddBool(ScrollCenterValue, FScrollCenter);
  D.AddBool(RestoreStateValue, FRestoreState);
  D.AddInteger(FormWidthValue, FWidth);
  FormStateStore().SetStateDictionary(StateName, D);
}

// Every stored value goes through its setter, so the menu items follow the fields and the width is
// clamped for the present screen resolution.
void TMapSearchForm::RestoreFormState() {
  TDictionary D;
  if (!FormStateStore().GetStateDictionary(StateName, D)) return;
  SetAutoHide(D.GetBool(AutoHideValue, FAutoHide));
  SetAdvancedSearch(D.GetBool(AdvancedSearchValue, FAdvancedSearch));
  SetScrollCenter(D.GetBool(ScrollCenterValue, FScrollCenter));
  SetRestoreState(D.GetBool(RestoreStateValue, FRestoreState));
  SetFormWidth(D.GetInteger(FormWidthValue, FWidth));
}

// ---- The search

void TMapSearchForm::ShowSearch() {
  UpdateLayout();
  // Installed before ApplyFilter, which on a bar still hidden returns early unless this callback
  // is set.
  Map().Search().OnSearchChanged = [this](TMindMap&) { ResultsChanged(); };
  ApplyFilter();
  // Fills the list directly, so that it shows the current matches whether or not applying the
  // filter has led to a callback.
  ResultsChanged();
  FStart.Capture(Map(), FEditor.GetStorage());
  // FormShow: the icon filter starts from the fixed entries, or the icon of the last search.
  const bool WasVisible = get_visible();
  FUpdating = true;
  // The map's icons are listed right away just when the last search used a particular one, since
  // that entry has to exist to be chosen again. Otherwise the fixed entries will do until the
  // drop-down is used.
  FillIconCombo(FAdvancedSearch && FLastIconFilter && FLastSpecificIcon);
  int Icon = IconFilterNone;
  if (FAdvancedSearch && FLastIconFilter) {
    Icon = IconFilterAny;
    if (FLastSpecificIcon)
      for (int I = IconFilterAny + 1; I < static_cast<int>(IconCombo.get_model()->children().size()); ++I) {
        // The entry is looked up by its text and not by its old row, because the map's icons may
        // have changed: an icon last at row 3 is found at row 4 if a new name now sorts before it.
        // If it is gone, Icon stays at IconFilterAny. FUpdating keeps these trial selections from
        // filtering.
        IconCombo.set_active(I);
        if (std::string(IconCombo.get_active_text()) == FLastIconText) {
          Icon = I;
          break;
        }
      }
  }
  IconCombo.set_active(Icon);
  FUpdating = false;
  ApplyFilter();
  UpdateLayout();
  UpdateHeight();
  if (!WasVisible) show();
  FocusEdit();
}

void TMapSearchForm::FocusEdit() {
  FPostedFocus.disconnect();
  // Posted to the main loop so that the focus moves after the event now being handled, which may
  // itself still move it. A request still waiting is replaced, and the connection is kept so that
  // the destructor can cancel it.
  FPostedFocus = Glib::signal_idle().connect([this] {
    SearchEdit.grab_focus();
    return false;
  });
}

// Takes a snapshot of the controls, so that MapSearchDataOf can work out the filter without
// touching a widget. The date comes from FPickerDate, the value last given to SetPickerDate, and
// not from the calendar.
TMapSearchControls TMapSearchForm::Controls() const {
  TMapSearchControls C;
  C.Text = SearchEdit.get_text();
  C.AdvancedSearch = FAdvancedSearch;
  C.IconIndex = IconCombo.get_active_row_number();
  C.IconText = IconCombo.get_active_text();
  C.UncheckedDown = UncheckedFilter.get_active();
  C.CheckedDown = CheckedFilter.get_active();
  C.DateFilter = static_cast<TSearchDateFilter>(std::clamp(DateCombo.get_active_row_number(), 0, 3));
  C.PickerDate = FPickerDate;
  return C;
}

void TMapSearchForm::ApplyFilter() {
  // Changes made by the code itself arrive with FUpdating raised and are dropped here; a method
  // that makes several of them calls this once afterwards.
  if (FDestroying || FUpdating) return;
  UpdateLayout();
  // Only a shown bar filters the map; a hidden one keeps its controls for the next search.
  if (!get_visible() && !Map().Search().OnSearchChanged) return;
  Map().Search().SetSearchData(MapSearchDataOf(Controls()));
}

void TMapSearchForm::ResultsChanged() {
  // Emptying and refilling the list can change its selection. With the flag raised
  // ListViewSelectItem ignores that, so the map does not jump while the user is typing.
  FUpdating = true;
  ListView.Clear();
  TMindMap& M = Map();
  for (int I = 0; I < M.Search().GetSearchResultCount(); ++I) {
    const TSearchResultRow R = SearchResultRow(M, I);
    ListView.AddItem(R.Caption, {}, R.ImageIndex);
  }
  FUpdating = false;
  UpdateHeight();
}

void TMapSearchForm::ClearSearch() {
  TMapSearch& Search = Map().Search();
  // The callback goes before the filter is reset, so the list is emptied here by hand instead of
  // through ResultsChanged. The controls keep their values for the next search.
  Search.OnSearchChanged = nullptr;
  Search.SetSearchData(TMindMapSearchData());
  FUpdating = true;
  ListView.Clear();
  FUpdating = false;
  UpdateHeight();
}

void TMapSearchForm::HideBar() {
  if (!get_visible()) return;
  // Has to be read before hide(), since hiding a widget takes the focus away from it.
  const bool HadFocus = ContainsWidget(FocusedWidget());
  FResizing = false;
  ClearSearch();
  hide();
  // Focus is moved after hiding on purpose: the handler set in WatchFocus ignores a bar that is
  // not visible, so this does not end the search a second time.
  if (HadFocus && FCanvas.get_mapped()) FCanvas.grab_focus();
}

void TMapSearchForm::EndSearch(bool FocusEditor) {
  // ShowSearch refills the icon list, so the choice is remembered outside the combo box: whether
  // icons were filtered at all, whether a particular one was chosen, and its text.
  FLastIconFilter = FAdvancedSearch && IconCombo.get_active_row_number() > IconFilterNone;
  FLastSpecificIcon = IconCombo.get_active_row_number() > IconFilterAny;
  FLastIconText = IconCombo.get_active_text();
  AddSearchToHistory();
  // Closes what ShowSearch began with FStart.Capture and passes on the Restore State option. It
  // runs before HideBar resets the filter.
  FStart.End(Map(), FEditor.GetStorage(), FRestoreState);
  if (FAutoHide) HideBar();
  if (FocusEditor && FCanvas.get_mapped()) FCanvas.grab_focus();
}

void TMapSearchForm::AddSearchToHistory() {
  FHistory.Add(SearchEdit.get_text().raw());
  // The model is rebuilt from FHistory after each addition, so the completion offers exactly the
  // texts the history now holds.
  FHistoryModel->clear();
  for (const std::string& Text : FHistory.Items().GetList()) (*FHistoryModel->append())[FColumns.Caption] = Text;
}

// ---- Icon filter

void TMapSearchForm::FillIconCombo(bool WithMapIcons) {
  // The earlier value is put back at the end instead of false, because ShowSearch and
  // IconComboDropDown call this with the flag already raised and still need it afterwards.
  const bool Was = FUpdating;
  FUpdating = true;
  const std::vector<std::string> Names = WithMapIcons ? MapIconNames() : std::vector<std::string>();
  const int Columns = IconFilterColumns(static_cast<int>(Names.size()));
  IconCombo.remove_all();
  IconCombo.set_wrap_width(Columns);
  // Each entry arrives with its span: the drop-down places an entry in its grid as it is added.
  const auto Add = [this](const std::string& Text, int Span) {
    gtk_list_store_insert_with_values(FIconModel->gobj(), nullptr, -1, FIconColumns.Text.index(), Text.c_str(),
                                      FIconColumns.Span.index(), Span, -1);
  };
  // The fixed entries span all columns and an icon takes one. With 4 columns, the first two rows
  // of the grid hold one entry each and the icons follow four to a row.
  Add("---", Columns);
  Add(FAnyIconText, Columns);
  for (const std::string& Name : Names) Add(Name, 1);
  IconCombo.set_active(IconFilterNone);
  FUpdating = Was;
}

std::vector<std::string> TMapSearchForm::MapIconNames() {
  const std::vector<std::string> Used = Map().GetUsedIcons();
  // The set drops icons used by several topics and sorts the names. The fixed order matters
  // because IconComboHolds compares names position by position.
  const std::set<std::string> Names(Used.begin(), Used.end());
  return {Names.begin(), Names.end()};
}

bool TMapSearchForm::IconComboHolds(const std::vector<std::string>& Names) const {
  const auto Rows = FIconModel->children();
  // Three names need five rows, the two fixed entries included. Comparing the counts first also
  // keeps the loop below from reading past the last row.
  if (Rows.size() != Names.size() + IconFilterAny + 1) return false;
  for (size_t I = 0; I < Names.size(); ++I)
    if (Glib::ustring(Rows[I + IconFilterAny + 1][FIconColumns.Text]).raw() != Names[I]) return false;
  return true;
}

// Brings the list up to date with the map's icons and returns true just when it had to be
// refilled. The choice is kept by text, as its row may have moved; an icon no longer in the map
// falls back to the entry without a filter.
bool TMapSearchForm::IconComboDropDown() {
  if (IconComboHolds(MapIconNames())) return false;
  const int Was = IconCombo.get_active_row_number();
  const std::string Text = IconCombo.get_active_text();
  const bool Updating = FUpdating;
  FUpdating = true;
  FillIconCombo(true);
  int Again = IconFilterNone;
  if (Was == IconFilterAny) Again = IconFilterAny;
  for (int I = IconFilterAny + 1; Was > IconFilterAny && I < static_cast<int>(IconCombo.get_model()->children().size());
       ++I) {
    IconCombo.set_active(I);
    if (std::string(IconCombo.get_active_text()) == Text) {
      Again = I;
      break;
    }
  }
  // Needed even when nothing matched, since the loop above has moved the active row along while
  // searching.
  IconCombo.set_active(Again);
  FUpdating = Updating;
  // Runs after FUpdating has been put back, because ApplyFilter ignores calls while the flag is
  // raised.
  if (Again != Was) ApplyFilter();
  return true;
}

void TMapSearchForm::WatchIconComboOpening() {
  // The drop-down opens from the combo box's own button: the pointer enters it or it takes the
  // keyboard focus first, and a list filled then opens sized for its entries.
  std::vector<GtkWidget*> Buttons;
  gtk_container_forall(GTK_CONTAINER(IconCombo.gobj()), CollectToggleButtons, &Buttons);
  // Not while the list is refilled: the emptied combo box's button sends crossings of its own.
  const auto Refill = [this] {
    if (!FUpdating && !IconCombo.property_popup_shown()) IconComboDropDown();
  };
  for (GtkWidget* B : Buttons) {
    Gtk::Widget* Button = Glib::wrap(B);
    Button->add_events(Gdk::ENTER_NOTIFY_MASK);
    Button->signal_enter_notify_event().connect(
        [Refill](GdkEventCrossing*) {
          // False passes the event on to the button, which still has to react to the pointer; the
          // focus handler below does the same.
          Refill();
          return false;
        },
        false);
    Button->signal_focus_in_event().connect(
        [Refill](GdkEventFocus*) {
          Refill();
          return false;
        },
        false);
  }
}

// ---- The result list

int TMapSearchForm::RowCount() const {
  return ListView.ItemCount();
}

int TMapSearchForm::SelectedRow() const {
  return ListView.ItemIndex();
}

void TMapSearchForm::SelectRow(int Row) {
  // Out-of-range rows are ignored, so callers may ask for row 0 of an empty list. A valid row
  // changes the selection, and through ListViewSelectItem the map moves to that match.
  if (Row < 0 || Row >= RowCount()) return;
  const Gtk::TreePath Path(std::to_string(Row));
  ListView.get_selection()->select(Path);
  ListView.set_cursor(Path);
  ListView.scroll_to_row(Path);
}

std::string TMapSearchForm::RowCaption(int Row) const {
  if (Row < 0 || Row >= RowCount()) return {};
  return ListView.Caption(Row);
}

void TMapSearchForm::DrawRowImage(Gtk::CellRenderer*, const Gtk::TreeModel::iterator& Row) {
  const intptr_t Index = ListView.Data(ListView.Store()->get_path(Row).front());
  const TImageList* List = ToolImages();
  // gtkmm cannot hand an empty surface to the renderer: a row without image hides it.
  const bool Shown = List && Index >= 0 && Index < List->Count();
  Gtk::CellRendererPixbuf& Renderer = ListView.ImageRenderer();
  Renderer.property_visible() = Shown;
  if (Shown) Renderer.property_surface() = RasterToSurface(List->Get(static_cast<int>(Index)), List->DeviceScale());
}

void TMapSearchForm::DrawIconEntry(const Gtk::TreeModel::iterator& Entry) {
  // The fixed entries show their text only; gtkmm cannot hand the renderer an empty surface.
  const bool Icon = EntryIndex(IconCombo, Entry) > IconFilterAny;
  FIconRenderer.property_visible() = Icon;
  if (Icon) FIconRenderer.property_surface() = IconEntryPicture(Entry);
}

Cairo::RefPtr<Cairo::ImageSurface> TMapSearchForm::IconEntryPicture(const Gtk::TreeModel::iterator& Entry) {
  // Scaled uniformly into a bitmap of 64 x 24 pixels at 96 dpi; an icon that cannot be found
  // leaves its cell empty, at the same size.
  const int W = ScaleToScreen(IconFilterPictureWidth), H = ScaleToScreen(IconFilterPictureHeight);
  // Created before the icon is looked up, so that an early return still yields a transparent
  // picture of the full size and the grid keeps its cells even.
  auto Target = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, W, H);
  Glib::ustring Name;
  Entry->get_value(0, Name);
  // The picture of a topic that carries the icon: the map has loaded it, stock or custom.
  TIconSurface Picture;
  TMindMap& M = Map();
  // Stops at the first topic that yields a picture. A topic with the right icon name but no
  // surface leaves Picture empty, and the search goes on.
  for (int I = 0; I < M.GetNodeCount() && !Picture; ++I) {
    const TMindMapNode& N = *M.GetNode(I);
    if (N.GetIcon() && N.GetIconName() == Name.raw()) Picture = N.GetIcon()->GetSurface();
  }
  const TImageSurface* Image = Picture ? Picture->GetImageSurface() : nullptr;
  if (!Image) return Target;
  auto Cr = Cairo::Context::create(Target);
  // At least 1, so that a surface reporting a size of 0 does not lead to a division by zero.
  const double IW = std::max(Picture->GetWidth(), 1), IH = std::max(Picture->GetHeight(), 1);
  // The smaller ratio keeps the whole icon inside. A 32 x 32 icon in 64 x 24 has the ratios 2 and
  // 0.75, is drawn at 24 x 24, and is moved 20 pixels to the right to be centred.
  const double Scale = std::min(W / IW, H / IH);
  Cr->translate((W - IW * Scale) / 2, (H - IH * Scale) / 2);
  Cr->scale(Scale, Scale);
  // With false the wrapper takes a reference of its own and gives that one back at the end, so the
  // icon's surface stays with its owner.
  Cr->set_source(Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(Image->Handle(), false)), 0, 0);
  Cr->paint();
  return Target;
}

void TMapSearchForm::ListViewSelectItem() {
  if (FUpdating) return;
  const int Row = SelectedRow();
  // The row number is used directly as the result number, so it is checked against the current
  // results before it is looked up.
  if (Row < 0 || Row >= Map().Search().GetSearchResultCount()) return;
  GoToElement(Map().Search().GetSearchResult(Row));
}

void TMapSearchForm::GoToElement(TMindMapElement* Element) {
  TMindMap& M = Map();
  // A match can lie inside a collapsed topic, so it is revealed before the editor is asked to
  // scroll to it.
  M.RevealElement(Element);
  M.Selection().SelectElement(Element);
  if (FScrollCenter)
    FEditor.ScrollToElement(Element, TScrollMotion::smAnimated);
  else
    FEditor.MakeNodeVisible(Element, TScrollMotion::smAnimated);
}

// With Single set, a search with exactly one match ends at once; otherwise the focus moves to the
// list. Without matches SelectRow does nothing and the focus stays where it is.
void TMapSearchForm::GoToResults(bool Single) {
  AddSearchToHistory();
  if (SelectedRow() < 0) SelectRow(0);
  if (Single && RowCount() == 1)
    EndSearch(true);
  else if (RowCount() > 0)
    ListView.grab_focus();
}

void TMapSearchForm::GoToLastResult() {
  AddSearchToHistory();
  if (SelectedRow() < 0 && RowCount() > 0) SelectRow(RowCount() - 1);
  ListView.grab_focus();
}

void TMapSearchForm::StepResult(int Delta) {
  const int Count = RowCount();
  if (Count == 0) return;
  AddSearchToHistory();
  const int Row = SelectedRow();
  if (Row < 0)
    SelectRow(Delta > 0 ? 0 : Count - 1);
  else
    SelectRow(((Row + Delta) % Count + Count) % Count);
}

// Returns to the width at the start of the drag. The state is saved here because the button
// release that follows finds FResizing false and does nothing.
void TMapSearchForm::CancelResize() {
  FResizing = false;
  SetFormWidth(FResizeStartWidth);
  SaveState();
}

bool TMapSearchForm::SearchEditKeyDown(GdkEventKey* Event) {
  const guint Mods = Event->state & Modifiers;
  const guint Key = Event->keyval;
  if (IsEnter(Key) && Mods == 0) {
    // The first Enter goes to the first match (and ends a search with one match); the next ones
    // step on through the matches while the text keeps the focus.
    if (SelectedRow() < 0) {
      AddSearchToHistory();
      SelectRow(0);
      // Selecting the row has already taken the map to the match, so with a single one there is
      // nothing left to step through.
      if (RowCount() == 1) EndSearch(true);
    } else {
      StepResult(1);
    }
    return true;
  }
  if (IsEnter(Key) && Mods == GDK_SHIFT_MASK) {
    StepResult(-1);
    return true;
  }
  if ((Key == GDK_KEY_Up || Key == GDK_KEY_Down || Key == GDK_KEY_KP_Up || Key == GDK_KEY_KP_Down) && Mods == 0) {
    // The selection is kept if there is one, and the arrow itself does not move it; the arrows
    // after it go to the list, which then has the focus.
    GoToResults(false);
    return true;
  }
  if ((Key == GDK_KEY_End || Key == GDK_KEY_KP_End) && Mods == GDK_CONTROL_MASK) {
    GoToLastResult();
    return true;
  }
  if (Key == GDK_KEY_Escape && Mods == 0) {
    // Escape undoes one thing per press: a drag in progress, then the search text, then the bar
    // itself. Emptying the text raises signal_changed, which applies the filter again.
    if (FResizing)
      CancelResize();
    else if (!SearchEdit.get_text().empty())
      SearchEdit.set_text("");
    else
      HideBar();
    return true;
  }
  return false;
}

bool TMapSearchForm::ListViewKeyDown(GdkEventKey* Event) {
  const guint Mods = Event->state & Modifiers;
  if (IsEnter(Event->keyval) && Mods == 0) {
    EndSearch(true);
    // Returning true keeps the list from activating the row as well, which would call EndSearch a
    // second time through signal_row_activated.
    return true;
  }
  if (Event->keyval == GDK_KEY_Escape && Mods == 0) {
    if (FResizing)
      CancelResize();
    else
      HideBar();
    return true;
  }
  return false;
}

// ---- Deactivation: the focus going elsewhere in the window ends the search.

Gtk::Widget* TMapSearchForm::FocusedWidget() const {
  // get_toplevel returns the topmost widget even when it is not a window. The cast then gives null
  // and the bar counts as having no focused widget.
  auto* Top = dynamic_cast<const Gtk::Window*>(get_toplevel());
  return Top ? const_cast<Gtk::Window*>(Top)->get_focus() : nullptr;
}

bool TMapSearchForm::ContainsWidget(Gtk::Widget* W) const {
  for (; W; W = W->get_parent()) {
    if (W == this) return true;
    // The date popover and the options menu belong to the bar wherever they are placed.
    if (W == &DatePopover || W == &OptionsMenu) return true;
  }
  return false;
}

void TMapSearchForm::WatchFocus() {
  // The old connection is dropped first, so that a bar moved to another window no longer reacts to
  // the focus of the former one.
  FFocusWatch.disconnect();
  auto* Top = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (!Top) return;
  FFocusWatch = Top->signal_set_focus().connect([this](Gtk::Widget* W) {
    // A null widget means that the focus was cleared and not that it went elsewhere, so the search
    // goes on. EndSearch gets false because the user has already chosen another widget, and the
    // canvas must not take the focus from it.
    if (W && get_visible() && !ContainsWidget(W)) EndSearch(false);
  });
}

}  // namespace iw
