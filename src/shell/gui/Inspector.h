// The inspector of an editor form: a side panel of pages right of the map, behind a shutter that
// collapses it, with a tab bar (at the right end of the form's top dock) whose items switch its
// pages. Every page is one row of its table: the page's row of the display-free rules (sheet name,
// Show action, whether the action focuses the page), and the factory that makes its panel. A page's
// panel is made when the page is first shown or asked for, or in an idle moment after the map's
// first paint.
//
// The panels are docked panels: each hears the form's update passes (read-only state, primary
// selection), whether it can be seen, and a switch of the page, through one base, so that the form
// wires none of them by hand.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/notebook.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toggletoolbutton.h>
#include <gtkmm/toolbar.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/gui/Shutters.h"
#include "shell/EditorFormRules.h"

namespace iw {

class TAction;
class TActionList;
class TIconPickerPanel;
class TImageList;
class TMindMapEditorWidget;
class TMindMapElement;
class TNotePanel;
class TOutlinerPanel;
class TSlidesForm;
class TStyleSheet;
class TStylePanel;
class TStyleSelectorPanel;

// What every update pass of the form tells the docked panels.
struct TDockedPanelState {
  bool ReadOnly = false;
  // The primary selected element of the map; nullptr for none.
  const TMindMapElement* Primary = nullptr;
};

// What the inspector needs of the form that hosts it.
struct TInspectorHost {
  // The form (its window gives the focus and the dialogs' parent).
  Gtk::Widget& Form;
  TMindMapEditorWidget& Editor;
  // The editor's actions (the outline copies the keys of those it offers too).
  TActionList& Actions;
  std::function<TAction*(std::string_view Name)> FindAction;
  // The effective read-only state of the view.
  std::function<bool()> ReadOnly;
  // A panel was made: the form runs its update pass so that the panel takes the state the others follow.
  std::function<void()> PanelMade;
};

// A panel docked on a page of the inspector.
class TDockedPanel {
 public:
  virtual ~TDockedPanel() = default;
  // What goes onto the page's sheet, and what the page's Show action focuses.
  virtual Gtk::Widget& Widget() = 0;
  virtual Gtk::Widget& FocusWidget() { return Widget(); }
  // The read-only state or the selection may have changed (an update pass of the form).
  virtual void FollowState(const TDockedPanelState&) {}
  // The read-only state may have changed outside an update pass (a mode, the user's switch).
  virtual void FollowReadOnly(const TDockedPanelState&) {}
  // Whether the panel can be seen: the inspector is open, wide enough and shows its page.
  virtual void SetSeen(bool) {}
  // Another page shows (or the same one again).
  virtual void PagesChanged() {}
  virtual void SaveState() {}
  // The user changed the editor's keys (the toolbar customisation).
  virtual void ActionsChanged(const TActionList&) {}
  // The map control shows another style sheet.
  virtual void StyleSheetShown(TStyleSheet*) {}
};

class TInspector {
 public:
  // Packs the shutter and the page panel into MainPanel, right of what it holds.
  TInspector(TInspectorHost Host, Gtk::Box& MainPanel);
  ~TInspector();
  TInspector(const TInspector&) = delete;
  TInspector& operator=(const TInspector&) = delete;

  THVShutter& Shutter() noexcept { return FShutter; }
  // The scrolled panel that holds the page control Pages with one sheet per page.
  Gtk::Widget& Panel() noexcept { return FPanel; }
  Gtk::Notebook& Pages() noexcept { return FPages; }
  Gtk::Toolbar& TabBar() noexcept { return FTabBar; }

  // The panels on the pages, made here when not made yet.
  TOutlinerPanel& OutlinerPanel();
  TNotePanel& NotePanel();
  TIconPickerPanel& IconPicker();
  TStyleSelectorPanel& StyleSelector();
  TSlidesForm& SlidesPanel();
  TStylePanel& StylePanel();
  // The panel of that page if it is made; nullptr otherwise.
  TOutlinerPanel* MadeOutliner() const;
  TSlidesForm* MadeSlidesPanel() const;
  TStylePanel* MadeStylePanel() const;
  // Whether the page's panel is made (false for a page that waits to be made).
  bool PanelMade(std::string_view Sheet) const;

  // Clears ClosedByMode, activates the page, opens the shutter; an inspector no wider than the
  // shutter's minimum gets the default width.
  void ShowPage(int PageIndex);
  // What the page's Show action does: ShowPage, and the focus to the page's control where its row
  // says so.
  void ShowPageAction(int PageIndex);
  void Hide();
  // A click on the tab bar's item of that page: hides the inspector when the page shows, else runs
  // the page's Show action.
  void TabClick(int PageIndex);
  void PagesChange();
  // Tells the panels whether they can be seen.
  void UpdateSeen();
  // Keeps the inspector narrower than the form less the shutter and 64 pixels.
  void AdjustWidth();
  bool Closed() const { return FShutter.GetClosed(); }
  bool ClosedByMode() const noexcept { return FClosedByMode; }
  int Width() const;
  void SetWidth(int Width);
  // The component name of the active page; "" for none.
  std::string ActiveTab() const;
  // Whether the keyboard focus is inside the inspector.
  bool HoldsFocus(Gtk::Widget& Focus) const { return Focus.is_ancestor(const_cast<Gtk::ScrolledWindow&>(FPanel)); }

  // The form's UI mode changes from From to To; the tabs of the pages show while the top dock (and
  // with it the tab bar) is hidden.
  void ModeChanging(TEditorUIMode From, TEditorUIMode To);
  void ShowSheetTabs(bool Value) { FPages.set_show_tabs(Value); }
  // The pass over the made panels: FollowState, or FollowReadOnly only.
  void FollowState(const TDockedPanelState& State);
  void FollowReadOnly(const TDockedPanelState& State);
  void ActionsChanged();
  void StyleSheetShown(TStyleSheet* Sheet);
  // The tabs and the tab bar take the pictures of List.
  void UpdateImages(const TImageList* List);

  // The inspector's share of the form state: width, closed, active page.
  void StoreState(TEditorHostState& State) const;
  void RestoreState(const TEditorHostState& State);
  // The panels store what they keep between windows.
  void SaveState();

  // A row of the inspector's page table.
  struct TPageKind {
    const char* Sheet;
    std::unique_ptr<TDockedPanel> (*Make)(const TInspectorHost& Host);
  };
  static std::span<const TPageKind> PageKinds() noexcept;

 private:
  struct TSheet {
    const TInspectorPageRow* Row = nullptr;
    const TPageKind* Kind = nullptr;
    std::unique_ptr<Gtk::Box> Box;
    std::unique_ptr<TDockedPanel> Panel;
  };
  // Makes the page's panel now if it waits to be made.
  void EnsurePanel(int Index);
  void EnsurePanel(std::string_view Sheet) { EnsurePanel(InspectorPageIndex(Sheet)); }
  TDockedPanel* Made(std::string_view Sheet) const;
  template <class P>
  P& PanelOf(std::string_view Sheet);
  template <class P>
  P* MadePanelOf(std::string_view Sheet) const;
  void MakeWaitingPanelsAfterFirstPaint();
  void BuildTabBar();
  void UpdateTabBar();
  bool PageShowing(int PageIndex) const;
  Gtk::Window* TopLevel() const;

  TInspectorHost FHost;
  THVShutter FShutter{TShutterAlign::saRight};
  Gtk::ScrolledWindow FPanel;
  Gtk::Notebook FPages;
  Gtk::Toolbar FTabBar;
  std::vector<Gtk::ToggleToolButton*> FTabItems;
  bool FTabBarGuard = false;
  std::vector<TSheet> FSheets;
  sigc::connection FPageSwitched;
  // What it hears of the form.
  std::vector<sigc::connection> FFormSignals;
  bool FClosedByMode = false;
  int FDefaultWidth = DefaultInspectorWidth;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace iw
