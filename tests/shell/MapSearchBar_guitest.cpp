// The map search bar in the real editor window, with real keys: Ctrl+F opens it over the map with
// its text focused, typing dims the topics that do not match (their pixels change, a match's do
// not), Enter and Shift+Enter step through the matches, a single match ends the search at once,
// and Escape clears the text and then closes the bar, leaving the map painted as before. The icon
// filter offers the map's icons, and "Date before" today keeps a topic dated later today.
#include <gtest/gtest.h>

#include <gtkmm/menu.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "EditorWindowKit.h"
#include "TestKit.h"
#include "editor/StockIcons.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MapSearchForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/ScopeExit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/MapPictures.h"
#include "platform/Screen.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"

namespace {

using namespace iw;
using namespace iwtest;

class MapSearchBarGui : public TEditorWindowTest {
 protected:
  TMapSearchForm* Bar() { return Form().Bars().SearchBar(); }
  bool Type(const std::string& Text) {
    const bool Ok = Xdotool({"type", "--delay", "40", Text});
    PumpFor(200);
    return Ok;
  }
  // Ctrl+F on the map: the bar shows and its text has the focus.
  void OpenBar() {
    Form().EditorControl().Canvas().grab_focus();
    PumpFor(100);
    ASSERT_TRUE(Keys({"ctrl+f"}));
    ASSERT_TRUE(PumpUntil([&] { return Bar() && Bar()->get_mapped() && Bar()->SearchEdit.has_focus(); }))
        << "Ctrl+F shows the bar with its text focused";
  }
  // A topic's rectangle in window coordinates, a pixel inside its bounds.
  Gdk::Rectangle TopicArea(const std::string& Text) {
    TMindMapNode* T = FindTopic(Map(), Text);
    EXPECT_TRUE(T);
    if (!T) return {};
    const TFloatRect B = T->Bounds();
    const TFloatPoint A = Form().Editor().Transform().MapToClient({B.Left, B.Top});
    const TFloatPoint Z = Form().Editor().Transform().MapToClient({B.Left + B.Width, B.Top + B.Height});
    int X = 0, Y = 0;
    // The middle half in each direction: rounded corners leave room for a line's end.
    const int W = static_cast<int>(Z.X - A.X), H = static_cast<int>(Z.Y - A.Y);
    Form().EditorControl().Canvas().translate_coordinates(*Window, static_cast<int>(A.X) + W / 4,
                                                          static_cast<int>(A.Y) + H / 4, X, Y);
    return {X, Y, W / 2, H / 2};
  }
  // The map control's area in window coordinates.
  Gdk::Rectangle CanvasArea() {
    Gtk::Widget& C = Form().EditorControl().Canvas();
    int X = 0, Y = 0;
    C.translate_coordinates(*Window, 0, 0, X, Y);
    return {X, Y, C.get_allocated_width(), C.get_allocated_height()};
  }
  Gdk::Rectangle BarArea() {
    int X = 0, Y = 0;
    Bar()->translate_coordinates(*Window, 0, 0, X, Y);
    return {X, Y, Bar()->get_allocated_width(), Bar()->get_allocated_height()};
  }
  // The pixels of Area that differ between two grabs, leaving out Skip.
  static int Differing(const Glib::RefPtr<Gdk::Pixbuf>& A, const Glib::RefPtr<Gdk::Pixbuf>& B,
                       const Gdk::Rectangle& Area, const Gdk::Rectangle& Skip = {}) {
    int Count = 0;
    for (int Y = Area.get_y(); Y < Area.get_y() + Area.get_height(); ++Y)
      for (int X = Area.get_x(); X < Area.get_x() + Area.get_width(); ++X) {
        if (X >= Skip.get_x() && X < Skip.get_x() + Skip.get_width() && Y >= Skip.get_y() &&
            Y < Skip.get_y() + Skip.get_height())
          continue;
        if (PixelAt(A, X, Y) != PixelAt(B, X, Y)) ++Count;
      }
    return Count;
  }
  static bool Overlap(const Gdk::Rectangle& A, const Gdk::Rectangle& B) {
    return A.get_x() < B.get_x() + B.get_width() && B.get_x() < A.get_x() + A.get_width() &&
           A.get_y() < B.get_y() + B.get_height() && B.get_y() < A.get_y() + A.get_height();
  }
  TMindMapElement* Selected() { return Map().Selection().GetSelectedElement(); }
};

TEST_F(MapSearchBarGui, TypingDimsWhatDoesNotMatchAndEscapeLeavesTheMapAsItWas) {
  // The map moves down and right, out from under the bar.
  const TFloatPoint Trip0 = FindTopic(Map(), "Trip")->Position();
  Form().Editor().CenterOnMapPoint({Trip0.X - 50, Trip0.Y - 120}, TScrollMotion::smJump);
  PumpFor(300);
  const Glib::RefPtr<Gdk::Pixbuf> Before = GrabWindow(*Window);
  OpenBar();
  const Gdk::Rectangle Trip = TopicArea("Trip"), Photo = TopicArea("Photo icon"), Picture = TopicArea("Picture & more");
  for (const Gdk::Rectangle& R : {Trip, Photo, Picture})
    ASSERT_FALSE(Overlap(R, BarArea())) << "the topics lie beside the bar";
  EXPECT_EQ(Bar()->RowCaption(0), "") << "no matches before a text is typed";
  EXPECT_EQ(Bar()->ListView.ItemCount(), 0);
  EXPECT_EQ(Bar()->ListView.EmptyListText(), "No search matches") << "the empty list says so";

  ASSERT_TRUE(Type("IC"));
  ASSERT_TRUE(PumpUntil([&] { return Map().Search().GetSearchResultCount() == 2; }))
      << "\"IC\" is in \"Photo icon\" and \"Picture & more\", in any case";
  ASSERT_TRUE(PumpUntil([&] { return Bar()->RowCount() == 2; }));
  EXPECT_EQ(Bar()->RowCaption(0), "Photo icon");
  PumpFor(200);
  const Glib::RefPtr<Gdk::Pixbuf> Searching = GrabWindow(*Window);
  Searching->save(ArtefactPath("map-search-bar.png"), "png");
  EXPECT_GT(Differing(Before, Searching, Trip), Trip.get_width() * Trip.get_height() / 4)
      << "the topic without a match is dimmed";
  EXPECT_EQ(Differing(Before, Searching, Photo), 0) << "a match is painted as before";
  EXPECT_EQ(Differing(Before, Searching, Picture), 0);

  // Escape clears the text: the map is as it was around the bar, which stays.
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(PumpUntil([&] { return !Map().Search().IsSearchActive(); }));
  EXPECT_TRUE(Bar()->get_visible());
  EXPECT_EQ(Bar()->SearchEdit.get_text(), "");
  PumpFor(200);
  EXPECT_EQ(Differing(Before, GrabWindow(*Window), CanvasArea(), BarArea()), 0);

  // Escape again closes the bar: the whole map is painted as before, and has the focus again.
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(PumpUntil([&] { return !Bar()->get_visible(); }));
  EXPECT_TRUE(PumpUntil([&] { return Form().EditorControl().Canvas().has_focus(); }));
  PumpFor(200);
  EXPECT_EQ(Differing(Before, GrabWindow(*Window), CanvasArea()), 0);
}

TEST_F(MapSearchBarGui, EnterAndShiftEnterStepThroughTheMatchesAndASingleMatchEndsTheSearch) {
  OpenBar();
  ASSERT_TRUE(Type("ic"));
  ASSERT_TRUE(PumpUntil([&] { return Bar()->RowCount() == 2; }));
  TMindMapElement* First = Map().Search().GetSearchResult(0);
  TMindMapElement* Second = Map().Search().GetSearchResult(1);

  struct TStep {
    const char* Key;
    TMindMapElement* Selected;
  };
  for (const TStep& Step : {TStep{"Return", First}, TStep{"Return", Second}, TStep{"Return", First},
                            TStep{"shift+Return", Second}, TStep{"shift+Return", First}}) {
    SCOPED_TRACE(Step.Key);
    ASSERT_TRUE(Keys({Step.Key}));
    EXPECT_TRUE(PumpUntil([&] { return Selected() == Step.Selected; }));
    EXPECT_TRUE(Bar()->SearchEdit.has_focus()) << "the text keeps the focus while stepping";
  }
  EXPECT_TRUE(Map().Search().IsSearchActive());

  // One match: Enter selects it, the bar hides and the map takes the focus.
  ASSERT_TRUE(Keys({"ctrl+a", "BackSpace"}));
  ASSERT_TRUE(Type("trip"));
  ASSERT_TRUE(PumpUntil([&] { return Bar()->RowCount() == 1; }));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_TRUE(PumpUntil([&] { return !Bar()->get_visible(); }));
  EXPECT_EQ(Selected(), FindTopic(Map(), "Trip"));
  EXPECT_FALSE(Map().Search().IsSearchActive()) << "a hidden bar leaves no filter";
  EXPECT_TRUE(PumpUntil([&] { return Form().EditorControl().Canvas().has_focus(); }));
  EXPECT_EQ(Bar()->History().Items().GetString(0), "trip") << "the text went to the history";

  // Ctrl+F again shows the bar with the text of before.
  OpenBar();
  EXPECT_EQ(Bar()->SearchEdit.get_text(), "trip");
  EXPECT_TRUE(PumpUntil([&] { return Map().Search().GetSearchResultCount() == 1; }));
}

TEST_F(MapSearchBarGui, AClickOnAMatchSelectsItsTopicAndNoOther) {
  OpenBar();
  ASSERT_TRUE(Type("ic"));
  ASSERT_TRUE(PumpUntil([&] { return Bar()->RowCount() == 2; }));
  TListViewEx& List = Bar()->ListView;
  std::vector<int> Rows;
  sigc::connection Watch = List.get_selection()->signal_changed().connect([&] { Rows.push_back(List.ItemIndex()); });
  Gdk::Rectangle Cell;
  List.get_cell_area(Gtk::TreePath("1"), *List.get_column(0), Cell);
  int X = 0, Y = 0;
  List.convert_bin_window_to_widget_coords(Cell.get_x(), Cell.get_y(), X, Y);
  ASSERT_TRUE(ClickIn(List, Gdk::Rectangle(X, Y, Cell.get_width(), Cell.get_height())));
  EXPECT_TRUE(PumpUntil([&] { return Selected() == Map().Search().GetSearchResult(1); }));
  Watch.disconnect();
  // The click that gives the list the focus goes to the row clicked, not first to the top row.
  EXPECT_EQ(Rows, std::vector<int>{1});
}

TEST_F(MapSearchBarGui, TheIconFilterOffersTheMapsIconsAndAnyIconFindsTopicsWithOne) {
  OpenBar();
  ASSERT_TRUE(ClickWidget(Bar()->IconCombo));
  ASSERT_TRUE(PumpUntil([&] { return Bar()->IconCombo.property_popup_shown().get_value(); }));
  PumpFor(200);
  EXPECT_EQ(Bar()->IconCombo.get_model()->children().size(), 3u) << "\"---\", \"Any Icon\" and the one icon of the map";
  ASSERT_TRUE(Keys({"Down", "Return"}));
  ASSERT_TRUE(PumpUntil([&] { return Bar()->IconCombo.get_active_row_number() == IconFilterAny; }));
  EXPECT_TRUE(PumpUntil([&] { return Bar()->RowCount() == 1; }));
  EXPECT_EQ(Bar()->RowCaption(0), "Photo icon");

  // The map's own icon, shown as its picture, finds the same topic by name.
  ASSERT_TRUE(ClickWidget(Bar()->IconCombo));
  ASSERT_TRUE(PumpUntil([&] { return Bar()->IconCombo.property_popup_shown().get_value(); }));
  PumpFor(200);
  ASSERT_TRUE(Keys({"Down", "Return"}));
  ASSERT_TRUE(PumpUntil([&] { return Bar()->IconCombo.get_active_row_number() == IconFilterAny + 1; }));
  EXPECT_TRUE(Map().Search().GetSearchData().SpecificIcon);
  EXPECT_TRUE(PumpUntil([&] { return Bar()->RowCount() == 1; }));
  PumpFor(200);
  GrabWindow(*Window)->save(ArtefactPath("map-search-icon-filter.png"), "png");
}

// The drop-down of the icon filter that is on screen: the menu attached to it.
Gtk::Menu* ShownIconMenu(Gtk::ComboBox& Combo) {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (auto* Menu = dynamic_cast<Gtk::Menu*>(W->get_child());
        Menu && Menu->get_mapped() && Menu->get_attach_widget() == &Combo)
      return Menu;
  return nullptr;
}

TEST_F(MapSearchBarGui, TheIconFilterShowsEveryIconOfTheMapInAGridAtThePicturesSize) {
  // Twelve topics with twelve different icons, added to the map before the bar opens.
  // The program's icon set, as the start-up registers it.
  TFlatStockIconStore& Stock = FlatStockIcons();
  const bool Registered = StockIconStores().FirstStore() != nullptr;
  if (!Registered) StockIconStores().RegisterStore(&Stock);
  TScopeExit Unregister([&] {
    if (!Registered) StockIconStores().UnregisterStore(&Stock);
  });
  ASSERT_GE(Stock.GetCount(), 12);
  TMindMapNode* Trip = FindTopic(Map(), "Trip");
  for (int I = 0; I < 12; ++I) {
    TMindMapNode* N = Map().NewNode(Trip, {Trip->Position().X + 200, Trip->Position().Y + 30.0 * I});
    N->SetText("Icon " + std::to_string(I), tfPlain);
    N->SetIcon(Stock.GetIconName(I));
  }
  const std::vector<std::string> Used = Map().GetUsedIcons();
  const int Icons = static_cast<int>(Used.size());
  const std::set<std::string> Distinct(Used.begin(), Used.end());
  OpenBar();
  ASSERT_TRUE(ClickWidget(Bar()->IconCombo));
  Gtk::Menu* Menu = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (Menu = ShownIconMenu(Bar()->IconCombo)) != nullptr; }));
  PumpFor(300);
  Menu = ShownIconMenu(Bar()->IconCombo);
  ASSERT_TRUE(Menu);
  ASSERT_EQ(Bar()->IconCombo.get_model()->children().size(), Distinct.size() + 2) << Icons << " icons in use";

  // All rows fit: the menu has the height it asks for, so it shows no scroll arrows.
  int Minimum = 0, Natural = 0;
  Menu->get_preferred_height(Minimum, Natural);
  EXPECT_GE(Menu->get_allocated_height(), Natural) << "the drop-down scrolls";
  // Every icon's cell holds the picture at its size, side by side in columns.
  const int Columns = IconFilterColumns(static_cast<int>(Distinct.size()));
  EXPECT_GT(Columns, 1);
  std::set<int> Lefts;
  int IconCells = 0;
  for (Gtk::Widget* Item : Menu->get_children()) {
    Gtk::Widget* Cell = dynamic_cast<Gtk::Bin*>(Item) ? dynamic_cast<Gtk::Bin*>(Item)->get_child() : nullptr;
    if (!Cell || Item->get_allocated_width() >= Menu->get_allocated_width() / 2) continue;  // a fixed entry
    ++IconCells;
    Lefts.insert(Item->get_allocation().get_x());
    EXPECT_GE(Cell->get_allocated_width(), ScaleToScreen(IconFilterPictureWidth));
    EXPECT_GE(Cell->get_allocated_height(), ScaleToScreen(IconFilterPictureHeight));
  }
  EXPECT_EQ(IconCells, static_cast<int>(Distinct.size()));
  EXPECT_EQ(static_cast<int>(Lefts.size()), Columns);
  // The screen, for the drop-down is a window of its own.
  Glib::RefPtr<Gdk::Window> Root = Gdk::Window::get_default_root_window();
  Gdk::Pixbuf::create(Root, 0, 0, Root->get_width(), Root->get_height())
      ->save(ArtefactPath("map-search-icon-grid.png"), "png");
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_TRUE(PumpUntil([&] { return !Bar()->IconCombo.property_popup_shown().get_value(); }));
}

TEST_F(MapSearchBarGui, DateBeforeTodayKeepsATopicDatedLaterToday) {
  // Whole days from the picker; the topic's date carries a time of day.
  const double Today = std::trunc(NowAsDateTime());
  TMindMapNode* Photo = FindTopic(Map(), "Photo icon");
  TMindMapNode* Picture = FindTopic(Map(), "Picture & more");
  Photo->SetDate(Today + 0.75);
  Photo->SetHasDate(true);
  Picture->SetDate(Today + 1.25);
  Picture->SetHasDate(true);
  OpenBar();
  EXPECT_FALSE(Bar()->DatePicker.get_visible()) << "no date filter, no picker";
  ASSERT_TRUE(ClickWidget(Bar()->DateCombo));
  ASSERT_TRUE(PumpUntil([&] { return Bar()->DateCombo.property_popup_shown().get_value(); }));
  PumpFor(200);
  ASSERT_TRUE(Keys({"Down", "Down", "Return"}));
  ASSERT_TRUE(PumpUntil([&] { return Bar()->DateCombo.get_active_text() == "Date before"; }));
  EXPECT_TRUE(Bar()->DatePicker.get_visible());
  EXPECT_EQ(std::trunc(Bar()->PickerDate()), Today) << "the picker starts at today";
  EXPECT_TRUE(PumpUntil([&] { return Bar()->RowCount() == 1; }));
  EXPECT_EQ(Bar()->RowCaption(0), "Photo icon");
}

}  // namespace
