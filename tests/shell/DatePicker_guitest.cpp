// The date picker in the real editor window, with real keys and clicks: Set Date on a selected
// topic opens it at the topic, a day chosen there is the topic's date as one undo step, Clear
// removes it, Esc and a double click on the month title change nothing; the outline's Set Date
// does the same for its focused row.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "EditorTestKit.h"
#include "EditorWindowKit.h"
#include "TestKit.h"
#include "editor/DatePickers.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/DatePickerForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/OutlinerPanels.h"
#include "editor/gui/OutlinerTreeModels.h"
#include "foundation/Dictionaries.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

// Drives the one current date picker in a real editor window through simulated keys and clicks. A
// test brings a topic or an outline row into focus, sends Ctrl+Shift+D or clicks a date badge, and
// waits in OpenPicker for TDatePickerForm::Current() to be mapped. It then reads the day on show
// through Shown and answers by key, button or ClickCalendar. The outcome is read from the topic's
// date, the map's undo count and Current() turning null.
class DatePickerGui : public TEditorWindowTest {
 protected:
  void TearDown() override {
    // An ASSERT that fails midway leaves its test with the picker still open; closing it before
    // the base class tears down keeps it from reaching the next test.
    if (TDatePickerForm* P = TDatePickerForm::Current()) P->CloseWithoutChoice();
    TEditorWindowTest::TearDown();
  }
  void SelectTopic(const std::string& Text) {
    Map().Selection().SelectElement(FindTopic(Map(), Text));
    PumpFor(100);
  }
  TDatePickerForm* OpenPicker() {
    // The wait's result is dropped: after a timeout Current() is returned as it stands, null if
    // nothing opened, so callers assert the pointer before using it.
    PumpUntil([] { return TDatePickerForm::Current() && TDatePickerForm::Current()->get_mapped(); });
    PumpFor(150);
    return TDatePickerForm::Current();
  }
  static TCalendarDay Shown(TDatePickerForm& P) {
    guint Y = 0, M = 0, D = 0;
    P.MonthCalendar.get_date(Y, M, D);
    // GTK counts months from 0 and TCalendarDay from 1: 15 March 2023 arrives as M = 2 and is
    // returned as {2023, 3, 15}.
    return {static_cast<int>(Y), static_cast<int>(M) + 1, static_cast<int>(D)};
  }
  // Clicks into the calendar at fractions of its size, Count times.
  bool ClickCalendar(TDatePickerForm& P, double FX, double FY, int Count) {
    const TRect R = WidgetScreenRect(P.MonthCalendar);
    const int X = R.Left + static_cast<int>(R.Width() * FX), Y = R.Top + static_cast<int>(R.Height() * FY);
    // The pointer moves in screen coordinates. With Count 2, the 80 ms between clicks is short
    // enough for GTK to take them as a double click.
    const bool Ok = Xdotool({"mousemove", std::to_string(X), std::to_string(Y)}) &&
                    Xdotool({"click", "--repeat", std::to_string(Count), "--delay", "80", "1"});
    PumpFor(200);
    return Ok;
  }
};

TEST_F(DatePickerGui, SetDateOnATopicSetsAndClearsItsDateAsUndoSteps) {
  SelectTopic("Photo icon");
  TMindMapNode* Photo = FindTopic(Map(), "Photo icon");
  ASSERT_FALSE(Photo->HasDate());
  ASSERT_TRUE(Keys({"ctrl+shift+d"}));
  TDatePickerForm* P = OpenPicker();
  ASSERT_TRUE(P) << "Ctrl+Shift+D opens the picker";
  EXPECT_EQ(Shown(*P), CalendarDayOf(NowAsDateTime()));
  // It opens next to the topic, below or above it.
  const TRect Canvas = WidgetScreenRect(Form().EditorControl().Canvas());
  int PX = 0, PY = 0;
  P->get_window()->get_origin(PX, PY);
  // Only the middle of the picker's top edge has to lie on the canvas; the rest may reach past its
  // sides or bottom.
  EXPECT_TRUE(Canvas.Contains({PX + P->get_allocated_width() / 2, PY})) << PX << "," << PY;

  const TCalendarDay Today = Shown(*P);
  ASSERT_TRUE(Keys({"Down", "Right"}));
  const TCalendarDay Chosen = Shown(*P);
  // Down adds 7 days and Right adds 1. Comparing day numbers instead of calendar fields keeps this
  // true across a month end: 28 March plus 8 is 5 April.
  EXPECT_EQ(DateOfCalendarDay(Chosen).value(), DateOfCalendarDay(Today).value() + 8) << "a week and a day on";
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(PumpUntil([] { return TDatePickerForm::Current() == nullptr; })) << "an answer closes the picker";
  ASSERT_TRUE(Photo->HasDate());
  EXPECT_EQ(Photo->GetDate(), DateOfCalendarDay(Chosen).value());
  // Moving through the days inside the picker records nothing; only the answer makes a step.
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Set Date");

  // Opened again it shows the topic's day; Esc leaves the date alone.
  ASSERT_TRUE(Keys({"ctrl+shift+d"}));
  P = OpenPicker();
  ASSERT_TRUE(P);
  EXPECT_EQ(Shown(*P), Chosen);
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(PumpUntil([] { return TDatePickerForm::Current() == nullptr; }));
  EXPECT_EQ(Map().GetUndoCount(), 1);

  // Clear removes the date.
  ASSERT_TRUE(Keys({"ctrl+shift+d"}));
  P = OpenPicker();
  ASSERT_TRUE(P);
  ASSERT_TRUE(ClickWidget(P->ClearButton));
  ASSERT_TRUE(PumpUntil([&] { return !Photo->HasDate(); }));
  EXPECT_EQ(Map().GetUndoCount(), 2);
  Map().Undo();
  // The topic is looked up again so that the check does not depend on Photo still pointing at the
  // live node after the undo.
  EXPECT_TRUE(FindTopic(Map(), "Photo icon")->HasDate());
}

TEST_F(DatePickerGui, ADoubleClickOnADaySetsItOnTheTitleNothingAndAClickOutsideCloses) {
  SelectTopic("Photo icon");
  TMindMapNode* Photo = FindTopic(Map(), "Photo icon");
  ASSERT_TRUE(Keys({"ctrl+shift+d"}));
  TDatePickerForm* P = OpenPicker();
  ASSERT_TRUE(P);
  GrabWindow(*Window)->save(ArtefactPath("date-picker.png"), "png");
  ASSERT_TRUE(ClickCalendar(*P, 0.5, 0.05, 2));
  EXPECT_EQ(TDatePickerForm::Current(), P) << "the month title chooses nothing";
  EXPECT_FALSE(Photo->HasDate());

  // At 0.62 of the height the click falls in the middle weeks, away from the days of neighbouring
  // months at the top and bottom of the grid.
  ASSERT_TRUE(ClickCalendar(*P, 0.5, 0.62, 2));
  ASSERT_TRUE(PumpUntil([&] { return Photo->HasDate(); })) << "a day in the middle of the month";
  EXPECT_EQ(TDatePickerForm::Current(), nullptr);
  EXPECT_EQ(Map().GetUndoCount(), 1);

  // A click elsewhere closes the picker and leaves the date.
  const double Date = Photo->GetDate();
  ASSERT_TRUE(Keys({"ctrl+shift+d"}));
  P = OpenPicker();
  ASSERT_TRUE(P);
  const TRect Canvas = WidgetScreenRect(Form().EditorControl().Canvas());
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(Canvas.Left + 10), std::to_string(Canvas.Top + 10)}));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  ASSERT_TRUE(PumpUntil([] { return TDatePickerForm::Current() == nullptr; }));
  // Exact equality is meant here, as a dismissed picker must not write the date at all.
  EXPECT_EQ(Photo->GetDate(), Date);
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(DatePickerGui, AClickOnADateBadgeOpensThePickerForItsTopic) {
  TMindMapNode* Photo = FindTopic(Map(), "Photo icon");
  // Setting the date on the node itself adds no undo step, so the count of 1 at the end belongs to
  // the picker's answer alone.
  Photo->SetDate(45000);
  Map().UpdateLayout();
  Form().EditorControl().Canvas().queue_draw();
  PumpFor(200);
  // The topic is selected just long enough for ShowSelection to bring it into view. Clearing the
  // selection afterwards lets the later check prove that the badge click selected it.
  Map().Selection().SelectElement(Photo);
  Form().Editor().ShowSelection();
  Map().Selection().SelectElement(nullptr);
  PumpFor(200);
  // A point of the canvas on the badge's date text.
  std::optional<TPoint> On;
  const TFloatRect B = Photo->Bounds();
  // Walks the topic's bounds in steps of one map unit until a point hits the date part. Each point
  // is rounded to a whole client pixel and mapped back before the hit test, because the mouse can
  // only click whole pixels: client X 120.6 is tested as 121, the pixel clicked later.
  for (double Y = B.Top; Y < B.Bottom() && !On; Y += 1)
    for (double X = B.Left; X < B.Right() && !On; X += 1) {
      const TFloatPoint C = Form().Editor().Transform().MapToClient({X, Y});
      const TPoint P{static_cast<int>(std::lround(C.X)), static_cast<int>(std::lround(C.Y))};
      if (Photo->HitTestPart(Form().Editor().Transform().ClientToMap({double(P.X), double(P.Y)})) == nhpDate) On = P;
    }
  ASSERT_TRUE(On) << "the topic shows its date";
  const TRect Canvas = WidgetScreenRect(Form().EditorControl().Canvas());
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(Canvas.Left + On->X), std::to_string(Canvas.Top + On->Y)}));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  TDatePickerForm* P = OpenPicker();
  ASSERT_TRUE(P) << "the badge runs Set Date";
  EXPECT_EQ(Map().Selection().GetSelectedNode(), Photo);
  EXPECT_EQ(Shown(*P), (TCalendarDay{2023, 3, 15}));
  ASSERT_TRUE(Keys({"Right"}));
  EXPECT_EQ(Shown(*P), (TCalendarDay{2023, 3, 16}));
  ASSERT_TRUE(Keys({"Return"}));
  // One day right of 45000, shown as 15 March, is 45001.
  ASSERT_TRUE(PumpUntil([&] { return Photo->GetDate() == 45001; }));
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(DatePickerGui, ClosingTheEditorWindowClosesAnOpenPickerWithoutAnswer) {
  SelectTopic("Photo icon");
  ASSERT_TRUE(Keys({"ctrl+shift+d"}));
  TDatePickerForm* P = OpenPicker();
  ASSERT_TRUE(P);
  Window->CloseQuery();
  // The window is destroyed while the picker is still open, so P must not be used from here on.
  Window.reset();
  PumpFor(100);
  EXPECT_EQ(TDatePickerForm::Current(), nullptr) << "no answer can reach a map that is gone";
}

TEST_F(DatePickerGui, TheOutlinesSetDateActsOnTheFocusedRow) {
  ASSERT_TRUE(Keys({"ctrl+1"}));
  Gtk::TreeView& Tree = Form().Inspector().OutlinerPanel().Treeview();
  // Both conditions matter: the tab can be active before the tree has the keyboard.
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().ActiveTab() == "OutlinerTab" && Tree.has_focus(); }));
  TMindMapNode* Picture = FindTopic(Map(), "Picture & more");
  const Gtk::TreeModel::Path Path = OutlinePathOf(Tree.get_model(), *Picture);
  ASSERT_FALSE(Path.empty());
  Gdk::Rectangle Area;
  Tree.get_cell_area(Path, *Tree.get_column(0), Area);
  int X = 0, Y = 0;
  // The cell area is relative to the tree's inner window, which excludes the column headers; the
  // click and the position check below need widget coordinates.
  Tree.convert_bin_window_to_widget_coords(Area.get_x(), Area.get_y(), X, Y);
  ASSERT_TRUE(ClickIn(Tree, {X, Y, Area.get_width(), Area.get_height()}));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().OutlinerPanel().FocusedTopic() == Picture; }));
  PumpFor(150);
  EXPECT_TRUE(Form().Inspector().OutlinerPanel().Action(TOutlineAction::oaSetDate).Visible());

  ASSERT_TRUE(Keys({"ctrl+shift+d"}));
  TDatePickerForm* P = OpenPicker();
  ASSERT_TRUE(P) << "the outline's Set Date answers the form's key";
  const TRect Row = WidgetScreenRect(Tree);
  int PX = 0, PY = 0;
  P->get_window()->get_origin(PX, PY);
  // Row is the whole tree's rectangle, and Y is the row's top within it. With Row.Top 100, Y 40
  // and a row height of 24, the picker either starts at 170 or ends at 134, a gap of 6 pixels both
  // ways.
  EXPECT_TRUE(PY == Row.Top + Y + Area.get_height() + 6 || PY + P->get_allocated_height() == Row.Top + Y - 6)
      << "next to the row: " << PY;
  const TCalendarDay Today = Shown(*P);
  ASSERT_TRUE(Keys({"Up", "Left"}));
  const TCalendarDay Chosen = Shown(*P);
  EXPECT_EQ(DateOfCalendarDay(Chosen).value(), DateOfCalendarDay(Today).value() - 8);
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(PumpUntil([&] { return Picture->HasDate(); }));
  EXPECT_EQ(Picture->GetDate(), DateOfCalendarDay(Chosen).value());
  // Answering for the outline's row leaves the same topic selected in the map.
  EXPECT_EQ(Map().Selection().GetSelectedNode(), Picture);
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

}  // namespace
