// The small controls on a real display: status bar panel clicks with real pointer input, a hint
// image following its label, a link label's look and click, and a stock-kind button.
#include "foundation/gui/SmallControlWidgets.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>

#include <memory>

#include "gui/GuiDriver.h"

using namespace iw;
using namespace iwtest;

namespace {

// Drives the small controls in real windows, with clicks sent through xdotool so that they pass
// through the normal event path. ClickAt turns a point in a widget into a point in its window,
// clicks there and runs the main loop so handlers can fire before the tests look at their
// counters. The tests that click first show the window and wait for a real allocation, since the
// click positions depend on the layout.
bool ClickAt(Gtk::Widget& W, Gtk::Window& Top, int X, int Y, const char* Repeat = "1") {
  int TX = 0, TY = 0;
  if (!W.translate_coordinates(Top, X, Y, TX, TY)) return false;
  // The click is sent only if the pointer move succeeded. With Repeat at "2" the presses are 80 ms
  // apart, close enough to count as a double click.
  const bool Ok = Xdotool({"mousemove", "--window", XWindowId(Top), std::to_string(TX), std::to_string(TY)}) &&
                  Xdotool({"click", "--repeat", Repeat, "--delay", "80", "1"});
  PumpFor(150);
  return Ok;
}

TEST(SmallControlsGui, StatusBarClicksNameThePanelUnderThePointer) {
  Gtk::Window Window;
  Window.set_default_size(300, 22);
  TStatusBarEx Bar;
  Bar.SetPanels({{"Ready", 80}, {"Page 1", 60}});
  std::vector<int> Clicks, DblClicks;
  Bar.OnPanelClick = [&](TStatusBarEx&, int Panel) { Clicks.push_back(Panel); };
  Bar.OnPanelDblClick = [&](TStatusBarEx&, int Panel) { DblClicks.push_back(Panel); };
  Window.add(Bar);
  Window.show_all();
  ASSERT_TRUE(ShowAndFocus(Window));
  // Layout happens in the main loop, so the rectangles below mean nothing until the bar has its
  // width.
  ASSERT_TRUE(PumpUntil([&] { return Bar.get_allocated_width() >= 300; }));
  EXPECT_EQ(Bar.GetPanelRect(1), (TRect{80, 0, 140, Bar.get_allocated_height()}));
  // Index 2 is one past the last panel and stands for the rest of the bar, starting at 80 + 60 =
  // 140.
  EXPECT_EQ(Bar.GetPanelRect(2).Left, 140);
  ASSERT_TRUE(ClickAt(Bar, Window, 10, 5));
  ASSERT_TRUE(ClickAt(Bar, Window, 100, 5));
  ASSERT_TRUE(ClickAt(Bar, Window, 250, 5));  // right of the last panel: nothing
  EXPECT_EQ(Clicks, (std::vector<int>{0, 1}));
  ASSERT_TRUE(ClickAt(Bar, Window, 120, 5, "2"));
  EXPECT_EQ(DblClicks, std::vector<int>{1});
}

TEST(SmallControlsGui, StatusBarLaysItsPanelsControlsOverThePanelsAndLetsThemGo) {
  Gtk::Window Window;
  Window.set_default_size(300, 30);
  Gtk::Button Button("Overview");
  auto Bar = std::make_unique<TStatusBarEx>();
  Bar->SetPanels({{"Ready", 80}, {"", 100, &Button}});
  int Clicked = 0, PanelClicks = 0;
  Button.signal_clicked().connect([&] { ++Clicked; });
  Bar->OnPanelClick = [&](TStatusBarEx&, int) { ++PanelClicks; };
  Window.add(*Bar);
  Window.show_all();
  ASSERT_TRUE(ShowAndFocus(Window));
  ASSERT_TRUE(PumpUntil([&] { return Button.get_allocated_width() > 1; }));
  const Gtk::Allocation A = Button.get_allocation();
  // The control is inset by 2 on each side of its panel: 80 + 2 = 82 and 100 - 2 * 2 = 96.
  EXPECT_EQ(A.get_x(), 82);
  EXPECT_EQ(A.get_width(), 96);
  int Min = 0, Natural = 0;
  Bar->get_preferred_width(Min, Natural);
  EXPECT_EQ(Natural, 180) << "as wide as its panels";
  ASSERT_TRUE(ClickAt(Button, Window, 10, 5));
  EXPECT_EQ(Clicked, 1);
  EXPECT_EQ(PanelClicks, 0) << "the control takes its own clicks";
  // The bar may go before its controls, which stay whole.
  Window.remove();
  // Button lives on the stack and outlasts the bar, so the bar has to unparent it when destroyed,
  // not take it along.
  Bar.reset();
  EXPECT_EQ(Button.get_parent(), nullptr);
}

TEST(SmallControlsGui, HintImageFollowsItsLabelAndLinkLabelClicks) {
  Gtk::Window Window;
  Gtk::Fixed Fixed;
  Gtk::Label Label("Short");
  THVHintImage Hint;
  THyperLabel Link("Open the page");
  int LinkClicks = 0;
  Link.OnClick = [&] { ++LinkClicks; };
  Fixed.put(Label, 10, 10);
  Fixed.put(Hint, 0, 10);
  Fixed.put(Link, 10, 50);
  Window.add(Fixed);
  Window.set_default_size(400, 100);
  Hint.SetRefControl(&Label);
  Window.show_all();
  ASSERT_TRUE(ShowAndFocus(Window));
  ASSERT_TRUE(PumpUntil([&] { return Label.get_allocated_width() > 1; }));
  PumpFor(100);
  // The hint was put at x = 0 and moved itself to the label's left edge plus its width plus a gap
  // of 8.
  EXPECT_EQ(Fixed.child_property_x(Hint), 10 + Label.get_allocated_width() + 8);
  Label.set_text("A much longer label text");
  // The longer text takes effect only with a new layout; checking earlier would compare against
  // the old width.
  ASSERT_TRUE(PumpUntil([&] { return Label.get_allocated_width() > 100; }));
  PumpFor(100);
  EXPECT_EQ(Fixed.child_property_x(Hint), 10 + Label.get_allocated_width() + 8);
  EXPECT_EQ(Hint.PictureSize(), 16);

  ASSERT_TRUE(ClickAt(Link, Window, 5, 5));
  EXPECT_EQ(LinkClicks, 1);
}

TEST(SmallControlsGui, KindButtonTakesTheKindsCaptionAndResult) {
  TKindButton B;
  B.SetKind(TBitBtnKind::bkYes);
  EXPECT_EQ(B.get_label(), "Yes");
  EXPECT_TRUE(B.IsDefault());
  EXPECT_EQ(B.ModalResult(), mrYes);
  // bkCustom changes the kind alone and leaves caption and result as bkYes set them.
  B.SetKind(TBitBtnKind::bkCustom);
  EXPECT_EQ(B.get_label(), "Yes");
  EXPECT_EQ(B.ModalResult(), mrYes);
  int W = 0, H = 0;
  B.get_size_request(W, H);
  EXPECT_EQ(W, KindButtonWidth);
}

}  // namespace
