// Image buttons on a real display, clicked with real pointer input (xdotool): radio groups, a
// press dragged out, a disabled button, the picture, and a picture that lets clicks through.
#include "foundation/gui/ImageSpeedButtons.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>

#include "gui/GuiDriver.h"
#include "platform/Actions.h"
#include "platform/ImageLists.h"

using namespace iw;
using namespace iwtest;

namespace {

// Opaque red with the alpha in the top byte. The pixel checks below compare with 0xFF0000, without
// alpha, so both values have to change together.
constexpr uint32_t Red = 0xFFFF0000;

// The centre of W in the window's coordinates.
TPoint CentreOf(Gtk::Widget& W, Gtk::Window& Top) {
  // Uses the allocated size, so the result means something only after layout; callers first wait
  // for an allocation. A widget allocated 40 by 40 gives its own origin plus 20 in both
  // directions.
  int X = 0, Y = 0;
  W.translate_coordinates(Top, W.get_allocated_width() / 2, W.get_allocated_height() / 2, X, Y);
  return {X, Y};
}

bool MoveTo(Gtk::Window& Top, TPoint P) {
  // With --window the coordinates count from that window's corner, so a CentreOf result fits
  // wherever the window stands on the screen.
  return Xdotool({"mousemove", "--window", XWindowId(Top), std::to_string(P.X), std::to_string(P.Y)});
}

// A failed move suppresses the click, which would otherwise land wherever the pointer happens to
// be. The result covers only the xdotool calls; the handlers run while the loop is pumped
// afterwards.
bool ClickAt(Gtk::Window& Top, TPoint P) {
  const bool Ok = MoveTo(Top, P) && Xdotool({"click", "1"});
  PumpFor(100);
  return Ok;
}

// Members are destroyed in reverse order, so the buttons go before the image list and the actions
// whose addresses they were given. Keep those two declared above the buttons.
struct TButtonsWindow {
  Gtk::Window Window;
  Gtk::Box Row{Gtk::ORIENTATION_HORIZONTAL, 4};
  TImageList Images{16, 16};
  TActionList Actions;
  TImageSpeedButton First, Second, Plain, Disabled;
  int FirstClicks = 0, SecondClicks = 0, PlainClicks = 0, DisabledClicks = 0;

  TButtonsWindow() {
    // The only picture, so index 0 is the one valid index.
    Images.Add(TRasterImage(16, 16, Red));
    Actions.SetImages(&Images);
    TAction& A = Actions.AddAction("FirstAction");
    A.SetChecked(true);
    // Counted through the action and not through OnClick, so FirstClicks shows that the click
    // reached the action.
    A.OnExecute = [this](TAction&) { ++FirstClicks; };
    for (TImageSpeedButton* B : {&First, &Second, &Plain, &Disabled}) {
      B->SetImages(&Images);
      B->set_size_request(40, 40);
      Row.pack_start(*B, Gtk::PACK_SHRINK);
    }
    First.SetAction(&A);
    First.SetGroupIndex(1);
    Second.SetGroupIndex(1);
    // Set once both buttons are in group 1, so the tests start with First down and Second up.
    First.SetDown(true);
    Second.OnClick = [this] { ++SecondClicks; };
    Plain.OnClick = [this] { ++PlainClicks; };
    Disabled.OnClick = [this] { ++DisabledClicks; };
    Disabled.set_sensitive(false);
    Row.set_border_width(10);
    Window.add(Row);
    Window.show_all();
  }
  bool Shown() {
    // Waits for the last packed button to get its requested width; before that CentreOf would work
    // from unfinished positions.
    return ShowAndFocus(Window) && PumpUntil([this] { return Disabled.get_allocated_width() == 40; });
  }
};

TEST(ImageSpeedButtonGui, GroupedButtonsLatchAndReleaseEachOther) {
  TButtonsWindow W;
  ASSERT_TRUE(W.Shown());
  ASSERT_TRUE(ClickAt(W.Window, CentreOf(W.Second, W.Window)));
  EXPECT_EQ(W.SecondClicks, 1);
  EXPECT_TRUE(W.Second.Down());
  EXPECT_FALSE(W.First.Down());
  EXPECT_FALSE(W.Actions.Action(0).Checked()) << "the released button's action is unchecked";
  // The down button without AllowAllUp stays down, and still clicks.
  ASSERT_TRUE(ClickAt(W.Window, CentreOf(W.Second, W.Window)));
  EXPECT_EQ(W.SecondClicks, 2);
  EXPECT_TRUE(W.Second.Down());
  // The first one runs its action.
  ASSERT_TRUE(ClickAt(W.Window, CentreOf(W.First, W.Window)));
  // Still 1 after three clicks in the window: being released by Second did not run First's action.
  EXPECT_EQ(W.FirstClicks, 1);
  EXPECT_TRUE(W.First.Down());
  EXPECT_FALSE(W.Second.Down());
}

TEST(ImageSpeedButtonGui, PressDraggedOutFiresNoClickAndDisabledIgnoresClicks) {
  TButtonsWindow W;
  ASSERT_TRUE(W.Shown());
  const TPoint P = CentreOf(W.Plain, W.Window);
  ASSERT_TRUE(MoveTo(W.Window, P));
  // Press and release are sent separately so the state between them can be checked.
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  PumpUntil([&] { return W.Plain.ButtonState().Pressing(); });
  EXPECT_EQ(W.Plain.ButtonState().State(), TButtonState::bsPressed);
  // The centre is 20 above the lower edge of a 40 high button, so moving 60 down ends 40 below it.
  ASSERT_TRUE(MoveTo(W.Window, {P.X, P.Y + 60}));
  PumpUntil([&] { return W.Plain.ButtonState().State() == TButtonState::bsUp; });
  EXPECT_EQ(W.Plain.ButtonState().State(), TButtonState::bsUp);
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  // A click that must not come offers no condition to wait for, hence a fixed time.
  PumpFor(100);
  EXPECT_EQ(W.PlainClicks, 0);
  EXPECT_FALSE(W.Plain.ButtonState().Pressing());
  // A real click on it does fire.
  ASSERT_TRUE(ClickAt(W.Window, P));
  EXPECT_EQ(W.PlainClicks, 1);

  ASSERT_TRUE(ClickAt(W.Window, CentreOf(W.Disabled, W.Window)));
  EXPECT_EQ(W.DisabledClicks, 0);
  EXPECT_EQ(W.Disabled.ButtonState().State(), TButtonState::bsDisabled);
}

TEST(ImageSpeedButtonGui, DrawsItsPictureOnlyForAnIndexInTheList) {
  TButtonsWindow W;
  W.Plain.SetIsThemed(false);
  // Index 5 lies outside the one-image list, so this button must show no red.
  W.Disabled.SetImageIndex(5);
  ASSERT_TRUE(W.Shown());
  PumpFor(100);
  auto Shot = GrabWindow(W.Window);
  // Saved before the checks, so the picture is there to look at when one fails.
  Shot->save(IW_BINARY_DIR "/ImageSpeedButtons.png", "png");
  for (TImageSpeedButton* B : {&W.Second, &W.Plain}) {
    const TPoint C = CentreOf(*B, W.Window);
    EXPECT_EQ(PixelAt(Shot, C.X, C.Y), 0xFF0000u);
  }
  const TPoint D = CentreOf(W.Disabled, W.Window);
  EXPECT_NE(PixelAt(Shot, D.X, D.Y), 0xFF0000u);
}

TEST(ImageListImageGui, ClickEventsOffPassesTheClickBelow) {
  Gtk::Window Window;
  Gtk::Fixed Fixed;
  TImageList Images{16, 16};
  Images.Add(TRasterImage(16, 16, Red));
  TImageSpeedButton Below;
  TImageListImage Over;
  Below.set_size_request(40, 40);
  Over.set_size_request(40, 40);
  Over.SetImages(&Images);
  // Centred, the 16 pixel picture covers 12 to 28 of the 40, which includes the tested centre at
  // 20. From the corner it would end at 16.
  Over.SetCentered(true);
  int BelowClicks = 0, OverClicks = 0;
  Below.OnClick = [&] { ++BelowClicks; };
  Over.OnClick = [&] { ++OverClicks; };
  Fixed.put(Below, 10, 10);
  // Put after Below at the same place, so it lies on top and gets the click first.
  Fixed.put(Over, 10, 10);
  Window.add(Fixed);
  Window.show_all();
  ASSERT_TRUE(ShowAndFocus(Window));
  ASSERT_TRUE(PumpUntil([&] { return Over.get_allocated_width() == 40; }));
  const TPoint C = CentreOf(Over, Window);
  ASSERT_TRUE(ClickAt(Window, C));
  EXPECT_EQ(OverClicks, 1);
  EXPECT_EQ(BelowClicks, 0);
  Over.SetClickEvents(false);
  ASSERT_TRUE(ClickAt(Window, C));
  EXPECT_EQ(OverClicks, 1);
  EXPECT_EQ(BelowClicks, 1);
  // Below was given no image list, so the red can come only from Over.
  EXPECT_EQ(PixelAt(GrabWindow(Window), C.X, C.Y), 0xFF0000u) << "the centred picture is still shown";
}

// Needs no shown window: the action's changes reach the controls through their properties alone.
TEST(ImageSpeedButtonGui, FollowsTheActionsImageWhileShowingIt) {
  TActionList Actions;
  TAction& A = Actions.AddAction("AnAction");
  A.SetImageIndex(3);
  A.SetHint("Close|Closes the bar");
  TImageSpeedButton B;
  TImageListImage I;
  B.SetAction(&A);
  I.SetAction(&A);
  EXPECT_EQ(B.ImageIndex(), 3);
  EXPECT_EQ(I.ImageIndex(), 3);
  A.SetImageIndex(4);
  EXPECT_EQ(B.ImageIndex(), 4);
  EXPECT_EQ(I.ImageIndex(), 4);
  // A button given its own picture no longer follows.
  B.SetImageIndex(7);
  A.SetImageIndex(5);
  EXPECT_EQ(B.ImageIndex(), 7);
  EXPECT_EQ(I.ImageIndex(), 5);
  A.SetEnabled(false);
  EXPECT_FALSE(B.is_sensitive());
  EXPECT_EQ(B.ButtonState().State(), TButtonState::bsDisabled);
  // Its own picture ends only the following of the image; the action stays attached and, as just
  // checked, still disables the button.
  EXPECT_EQ(B.Action(), &A);
}

}  // namespace
