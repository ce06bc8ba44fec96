// The style pickers on a real display, driven by keyboard (xdotool): the icon list, the font size
// list and a track bar with its scale.
#include "styles/gui/StylingCombos.h"

#include <gtest/gtest.h>

#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include "gui/GuiDriver.h"

using namespace iw;
using namespace iwtest;

namespace {

struct TPickerWindow {
  Gtk::Window Window;
  Gtk::Box Column{Gtk::ORIENTATION_VERTICAL, 4};
  TIconCombo Shapes;
  Gtk::ComboBoxText Sizes;
  Gtk::Scale Width;

  TPickerWindow() {
    FillBorderStyleCombo(Shapes);
    FillFontSizeCombo(Sizes);
    InitBorderWidthTracker(Width);
    Column.pack_start(Shapes, Gtk::PACK_SHRINK);
    Column.pack_start(Sizes, Gtk::PACK_SHRINK);
    Column.pack_start(Width, Gtk::PACK_SHRINK);
    Window.add(Column);
    Window.show_all();
  }
};

TEST(StylePickersGui, ValuesReadBackThroughTheirScales) {
  TPickerWindow W;
  EXPECT_EQ(W.Shapes.ItemCount(), 12);
  EXPECT_EQ(W.Shapes.ItemIndex(), -1);
  EXPECT_EQ(W.Shapes.ItemCaption(7), "Cloud");
  EXPECT_EQ(GetComboFontSize(W.Sizes), 11);
  SetComboFontSize(W.Sizes, 4);
  EXPECT_EQ(GetComboFontSize(W.Sizes), 6);
  SetComboFontSize(W.Sizes, 40);
  EXPECT_EQ(GetComboFontSize(W.Sizes), 30);
  SetBorderWidthTracker(W.Width, 1.3);
  EXPECT_EQ(TrackerPosition(W.Width), 5);
  EXPECT_DOUBLE_EQ(GetBorderWidthTracker(W.Width), 1.25);
  EXPECT_EQ(FormatTrackerValue(1.25, 2).size(), 4u);
}

TEST(StylePickersGui, KeyboardChoosesShapesAndMovesTheTracker) {
  TPickerWindow W;
  W.Shapes.SetItemIndex(0);
  SetBorderWidthTracker(W.Width, 1);
  ASSERT_TRUE(ShowAndFocus(W.Window));
  W.Shapes.grab_focus();
  // The list's focus sits on its inner button.
  ASSERT_TRUE(PumpUntil([&] {
    Gtk::Widget* Focus = W.Window.get_focus();
    return Focus && Focus->is_ancestor(W.Shapes);
  }));
  // Down steps to the next shape without opening the list.
  ASSERT_TRUE(PressKeys({"Down", "Down"}));
  EXPECT_TRUE(PumpUntil([&] { return W.Shapes.ItemIndex() == 2; }));
  W.Width.grab_focus();
  ASSERT_TRUE(PumpUntil([&] { return W.Width.has_focus(); }));
  ASSERT_TRUE(PressKeys({"Right", "Right", "Right"}));
  EXPECT_TRUE(PumpUntil([&] { return TrackerPosition(W.Width) == 7; }));
  EXPECT_DOUBLE_EQ(GetBorderWidthTracker(W.Width), 1.75);
}

}  // namespace
