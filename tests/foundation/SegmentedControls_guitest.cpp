// A segmented control on a real display, driven with real input (xdotool): its geometry on the
// panel, a choice of one clicked by mouse, toggles and focus moved by keyboard, and the frame.
#include "foundation/gui/SegmentedControlWidgets.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>

#include "foundation/ClassEx.h"
#include "foundation/gui/ImageSpeedButtons.h"
#include "gui/GuiDriver.h"
#include "platform/ImageLists.h"

using namespace iw;
using namespace iwtest;

namespace {

// Puts a row of four image segments in a real window and drives it with real mouse and keyboard
// input. A test builds the window, sets the selection mode, waits until it is shown and laid out,
// then sends input and reads the segments' states and the change counter. Input arrives through
// the display, so results are read only after the event loop has run.
struct TSegmentsWindow {
  Gtk::Window Window;
  Gtk::Box Column{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Fixed Panel;
  TImageList Images{16, 16};
  // Members are initialised in declaration order, so Panel and Images must stay above this
  // reference, whose initialiser uses both.
  TSegmentedControl& Control;
  int Changes = 0;

  TSegmentsWindow() : Control(TSegmentedControl::CreateOnPanel(Panel, 4, &Images)) {
    for (uint32_t C : {0xFFD03030u, 0xFF30A030u, 0xFF3050D0u, 0x80000000u}) Images.Add(TRasterImage(16, 16, C));
    for (int I = 0; I < 4; ++I) Control.SetSegmentImageIndex(I, I);
    // The handler captures this object's address, so the object must not be copied or moved.
    Control.OnChange = [this] { ++Changes; };
    Column.set_border_width(10);
    Column.pack_start(Panel, Gtk::PACK_SHRINK);
    Window.add(Column);
    Window.show_all();
  }
  bool Shown() {
    // Layout happens in the event loop after showing. Waiting for the last segment's width of 25
    // ensures that coordinates are final before a click or a measurement.
    return ShowAndFocus(Window) && PumpUntil([this] { return Control.GetSegment(3).get_allocated_width() == 25; });
  }
  bool ClickSegment(int I) {
    int X = 0, Y = 0;
    // The point 12, 9 is the middle of a 25 by 19 segment, clear of the gaps.
    Control.GetSegment(I).translate_coordinates(Window, 12, 9, X, Y);
    const bool Ok = Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}) &&
                    Xdotool({"click", "1"});
    // Gives the click time to be handled. The result only says that the input was sent, so it is
    // also true when a disabled row ignores it.
    PumpFor(100);
    return Ok;
  }
};

}  // namespace

TEST(SegmentedControlGui, RowGeometryAndFrame) {
  TSegmentsWindow W;
  ASSERT_TRUE(W.Shown());
  // The width is 3 + 4 * 26 + 3 - 1 = 109: each segment takes 25 pixels and a gap of one, and the
  // last gap is dropped. The height is 3 + 19 + 3 = 25.
  EXPECT_EQ(W.Panel.get_allocated_width(), 109);
  EXPECT_EQ(W.Panel.get_allocated_height(), 25);
  for (int I = 0; I < 4; ++I) {
    int X = 0, Y = 0;
    W.Control.GetSegment(I).translate_coordinates(W.Panel, 0, 0, X, Y);
    EXPECT_EQ(X, 3 + 26 * I);
    EXPECT_EQ(Y, 3);
    EXPECT_EQ(W.Control.GetSegment(I).get_allocated_height(), 19);
  }
  EXPECT_THROW(W.Control.GetSegment(4), EListError);
  auto Shot = GrabWindow(W.Window);
  int PX = 0, PY = 0;
  W.Panel.translate_coordinates(W.Window, 0, 0, PX, PY);
  EXPECT_EQ(PixelAt(Shot, PX, PY + 10), 0xA0A0A4u) << "the frame";
  // 108, 24 is the last pixel of the 109 by 25 panel, so the frame lies inside the panel's own
  // area.
  EXPECT_EQ(PixelAt(Shot, PX + 108, PY + 24), 0xA0A0A4u) << "the frame";
  Shot->save(IW_BINARY_DIR "/SegmentedControls.png", "png");
}

TEST(SegmentedControlGui, ChoiceOfOneByMouse) {
  TSegmentsWindow W;
  W.Control.SetSelectionMode(TSegmentSelectionMode::smSingle);
  W.Control.SelectSegment(0);
  ASSERT_TRUE(W.Shown());
  EXPECT_EQ(W.Control.GetSelectedIndex(), 0);
  ASSERT_TRUE(W.ClickSegment(2));
  // A count of 1 also shows that selecting segment 0 from code did not report a change.
  EXPECT_EQ(W.Changes, 1);
  EXPECT_EQ(W.Control.GetSelectedIndex(), 2);
  EXPECT_FALSE(W.Control.GetSegmentDown(0));
  ASSERT_TRUE(W.ClickSegment(2));
  // Clicking the segment that is already down is still reported, so a handler can't assume that
  // the selection differs.
  EXPECT_EQ(W.Changes, 2);
  EXPECT_TRUE(W.Control.GetSegmentDown(2)) << "the down segment stays down";
  // Disabled, the row ignores clicks.
  W.Control.SetEnabled(false);
  ASSERT_TRUE(W.ClickSegment(1));
  EXPECT_EQ(W.Changes, 2);
  EXPECT_EQ(W.Control.GetSelectedIndex(), 2);
}

TEST(SegmentedControlGui, TogglesAndFocusByKeyboard) {
  TSegmentsWindow W;
  W.Control.SetSelectionMode(TSegmentSelectionMode::smToggles);
  ASSERT_TRUE(W.Shown());
  EXPECT_EQ(W.Control.GetSelectedIndex(), -1);
  W.Control.GetSegment(0).grab_focus();
  ASSERT_TRUE(PressKeys({"space", "Right", "Right", "Return"}));
  // Space toggles segment 0, two steps right reach segment 2 and Return toggles it. Moving the
  // focus alone counts as no change.
  EXPECT_TRUE(PumpUntil([&] { return W.Changes == 2; }));
  EXPECT_TRUE(W.Control.GetSegmentDown(0));
  EXPECT_TRUE(W.Control.GetSegmentDown(2));
  EXPECT_TRUE(W.Control.GetSegment(2).has_focus());
  // Arrows stop at the ends of the row.
  ASSERT_TRUE(PressKeys({"Right", "Right", "Right", "space", "Left", "Left", "Left", "Left", "Left", "space"}));
  // The first Right reaches segment 3 and the other two stay there, so space presses 3 down. Five
  // Lefts end at 0, where space releases it: two more changes.
  EXPECT_TRUE(PumpUntil([&] { return W.Changes == 4; }));
  EXPECT_TRUE(W.Control.GetSegmentDown(3));
  EXPECT_FALSE(W.Control.GetSegmentDown(0)) << "toggled up again";
  // Segments 2 and 3 are both down, and the lowest index is reported.
  EXPECT_EQ(W.Control.GetSelectedIndex(), 2);
}
