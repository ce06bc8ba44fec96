// The map search bar: a panel laid over the top-left corner of the map that finds topics and free
// texts of the open map by text, note, icon, check-box state and date. Every change of its text
// or filters goes to the map's search; the map dims what does not match, and the bar lists the
// matches. Choosing a match selects it and scrolls to it; ending the search puts back the
// collapsed and hidden topics it revealed.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/calendar.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/treeview.h>
#include <gtkmm/treeviewcolumn.h>

#include <string>
#include <vector>

#include "editor/MapSearchBars.h"
#include "foundation/gui/ListViewsEx.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

class TMindMap;
class TMindMapElement;
class TStorageMindMapEditor;

class TMapSearchForm : public Gtk::Frame {
 public:
  // Editor: the map control; Canvas: its widget, which takes the focus when a search ends.
  TMapSearchForm(TStorageMindMapEditor& Editor, Gtk::Widget& Canvas);
  ~TMapSearchForm() override;

  // Starts a search with the controls as they are and shows the bar; the search text takes the
  // focus.
  void ShowSearch();
  // Hides the bar: the map's filter and marks go away.
  void HideBar();
  // Ends the search: the icon filter and the text are remembered, the map state is put back, the
  // bar hides (AutoHide) and the map takes the focus (FocusEditor).
  void EndSearch(bool FocusEditor);

  bool AdvancedSearch() const noexcept { return FAdvancedSearch; }
  void SetAdvancedSearch(bool Value);
  bool AutoHide() const noexcept { return FAutoHide; }
  void SetAutoHide(bool Value);
  bool ScrollCenter() const noexcept { return FScrollCenter; }
  void SetScrollCenter(bool Value);
  bool RestoreState() const noexcept { return FRestoreState; }
  void SetRestoreState(bool Value);
  // Kept between 81 and 501 pixels at 96 dpi.
  void SetFormWidth(int Width);
  int FormWidth() const noexcept { return FWidth; }

  // The selected row of the result list; -1 for none.
  int SelectedRow() const;
  void SelectRow(int Row);
  int RowCount() const;
  std::string RowCaption(int Row) const;
  const TSearchHistory& History() const noexcept { return FHistory; }

  Gtk::MenuButton OptionsBtn;
  Gtk::Menu OptionsMenu;
  Gtk::CheckMenuItem AdvancedSearchItem, ScrollCenterItem, RestoreStateItem, AutoHideItem;
  Gtk::Entry SearchEdit;
  Gtk::ToggleButton UncheckedFilter, CheckedFilter;
  Gtk::Label IconLabel;
  Gtk::ComboBoxText IconCombo;
  Gtk::ComboBoxText DateCombo;
  Gtk::MenuButton DatePicker;
  Gtk::Popover DatePopover;
  Gtk::Calendar DateCalendar;
  TListViewEx ListView;
  Gtk::EventBox ResizerPanel;

  // The picker's day as a date-time at midnight.
  double PickerDate() const noexcept { return FPickerDate; }
  void SetPickerDate(double Date);

 private:
  struct TColumns : Gtk::TreeModelColumnRecord {
    TColumns() { add(Caption); }
    Gtk::TreeModelColumn<Glib::ustring> Caption;
  };
  // The icon filter's list: the text and id columns a text combo box expects, and how many grid
  // columns an entry spans.
  struct TIconColumns : Gtk::TreeModelColumnRecord {
    TIconColumns() {
      add(Text);
      add(Id);
      add(Span);
    }
    Gtk::TreeModelColumn<Glib::ustring> Text;
    Gtk::TreeModelColumn<Glib::ustring> Id;
    Gtk::TreeModelColumn<int> Span;
  };

  TMindMap& Map();
  void TranslateTexts();
  void UpdateLayout();
  void UpdateHeight();
  int GetRowHeight();
  TMapSearchControls Controls() const;
  void ApplyFilter();
  void ResultsChanged();
  void ClearSearch();
  void FillIconCombo(bool WithMapIcons);
  // The names of the icons the map's topics carry, sorted, each once.
  std::vector<std::string> MapIconNames();
  // Whether the list holds exactly the fixed entries and these icons.
  bool IconComboHolds(const std::vector<std::string>& Names) const;
  // Brings the list up to date with the map's icons, keeping the chosen entry; true when it changed.
  bool IconComboDropDown();
  // Before the drop-down opens: the pointer reaches the combo box or the keyboard focus does.
  void WatchIconComboOpening();
  void GoToElement(TMindMapElement* Element);
  void GoToResults(bool Single);
  void GoToLastResult();
  void StepResult(int Delta);
  void AddSearchToHistory();
  void CancelResize();
  void SaveState();
  void RestoreFormState();
  void FocusEdit();
  void WatchFocus();
  Gtk::Widget* FocusedWidget() const;
  bool ContainsWidget(Gtk::Widget* W) const;
  bool SearchEditKeyDown(GdkEventKey* Event);
  bool ListViewKeyDown(GdkEventKey* Event);
  void ListViewSelectItem();
  void DrawRowImage(Gtk::CellRenderer* Renderer, const Gtk::TreeModel::iterator& Row);
  // Entries of the icon filter past the fixed two show the icon's picture.
  void DrawIconEntry(const Gtk::TreeModel::iterator& Entry);
  Cairo::RefPtr<Cairo::ImageSurface> IconEntryPicture(const Gtk::TreeModel::iterator& Entry);

  TStorageMindMapEditor& FEditor;
  Gtk::Widget& FCanvas;
  bool FAdvancedSearch = false;
  bool FAutoHide = false;
  bool FScrollCenter = false;
  bool FRestoreState = false;
  TMapSearchStart FStart;
  // The icon filter of the last search.
  std::string FLastIconText;
  bool FLastIconFilter = false;
  bool FLastSpecificIcon = false;
  std::string FAnyIconText;
  double FPickerDate = 0;
  TSearchHistory FHistory;
  Glib::RefPtr<Gtk::ListStore> FHistoryModel;
  Glib::RefPtr<Gtk::EntryCompletion> FCompletion;
  // The width drag.
  bool FResizing = false;
  int FResizeStartWidth = 0;
  double FResizeStartX = 0;
  int FWidth = 0;
  int FRowHeight = 0;
  // Set while the controls or the list are changed by the bar itself.
  bool FUpdating = false;
  bool FDestroying = false;
  TColumns FColumns;
  TIconColumns FIconColumns;
  Glib::RefPtr<Gtk::ListStore> FIconModel;
  Gtk::CellRendererPixbuf FIconRenderer;
  Gtk::Box FMainPanel{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FSizerPanel{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box FTopPanel{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box FSearchRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FIconRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FDateRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FCheckedToolbar{Gtk::ORIENTATION_HORIZONTAL};
  TImageListIcon FOptionsImage, FUncheckedImage, FCheckedImage;
  Gtk::Label FDateLabel;
  Gtk::ScrolledWindow FListScroller;
  sigc::connection FFocusWatch;
  sigc::connection FPostedFocus;
  sigc::connection FIconReopen;
};

}  // namespace iw
