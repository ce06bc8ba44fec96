// The colour selector button on a real display, driven with real input (xdotool): the swatch it
// shows, the dialog opened by mouse and by keyboard, closed by Escape or confirmed, and the custom
// colours the dialog extends.
#include "foundation/gui/ColorSelectorButtons.h"

#include <gtest/gtest.h>

#include <gtkmm/box.h>
#include <gtkmm/colorchooserdialog.h>
#include <gtkmm/window.h>
#include <algorithm>

#include "foundation/ClassEx.h"
#include "gui/GuiDriver.h"
#include "platform/Appearance.h"
#include "platform/Screen.h"

using namespace iw;
using namespace iwtest;

namespace {

// $RRGGBB of a swatch pixel; the swatch is opaque everywhere.
uint32_t SwatchPixel(const Cairo::RefPtr<Cairo::ImageSurface>& S, int X, int Y) {
  const auto* P = reinterpret_cast<const uint32_t*>(S->get_data() + Y * S->get_stride()) + X;
  EXPECT_EQ(*P >> 24, 0xFFu) << X << "," << Y;
  return *P & 0xFFFFFF;
}

uint32_t Rgb(TColor C) {
  return ColorToArgb(ColorToRGB(C)) & 0xFFFFFF;
}

struct TColorWindow {
  Gtk::Window Window;
  Gtk::Box Row{Gtk::ORIENTATION_HORIZONTAL, 4};
  THVColorSelectorButton Button, Other;
  std::vector<std::string> Events;

  TColorWindow() {
    Button.OnClick = [this] { Events.push_back("click"); };
    Button.OnColorChange = [this] { Events.push_back("change"); };
    Button.OnColorSelected = [this] { Events.push_back("selected"); };
    Other.SetCaption("Fill");
    Other.SetGlyphWidth(32);
    Other.SetSelectedColor(clNone);
    Row.set_border_width(10);
    Row.pack_start(Button, Gtk::PACK_SHRINK);
    Row.pack_start(Other, Gtk::PACK_SHRINK);
    Window.add(Row);
    Window.show_all();
  }
  bool Shown() {
    return ShowAndFocus(Window) && PumpUntil([this] { return Button.get_allocated_width() >= 89; });
  }
  bool ClickButton() {
    int X = 0, Y = 0;
    Button.translate_coordinates(Window, Button.get_allocated_width() / 2, Button.get_allocated_height() / 2, X, Y);
    return Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}) &&
           Xdotool({"click", "1"});
  }
  Gtk::ColorChooserDialog* OpenedDialog() {
    if (!PumpUntil([this] { return Button.ColorDialog() && Button.ColorDialog()->get_mapped(); })) return nullptr;
    return ShowAndFocus(*Button.ColorDialog()) ? Button.ColorDialog() : nullptr;
  }
  bool DialogGone() {
    return PumpUntil([this] { return !Button.ColorDialog(); });
  }
};

}  // namespace

TEST(ColorSelectorButtonGui, SwatchShowsTheColourOrNone) {
  TColorWindow W;
  W.Button.SetSelectedColor(RGB(0x20, 0x80, 0xF0));
  auto S = W.Button.Swatch();
  ASSERT_EQ(S->get_width(), 16);
  ASSERT_EQ(S->get_height(), 15);
  EXPECT_EQ(SwatchPixel(S, 8, 7), 0x2080F0u);
  EXPECT_EQ(SwatchPixel(S, 0, 7), Rgb(clBtnText)) << "outline";
  EXPECT_EQ(SwatchPixel(S, 15, 14), Rgb(clBtnText)) << "outline";
  // None, crossed out: the window colour with the upper-left triangle in the text colour.
  auto N = W.Other.Swatch();
  ASSERT_EQ(N->get_width(), 32);
  EXPECT_EQ(SwatchPixel(N, 5, 3), Rgb(clBtnText));
  EXPECT_EQ(SwatchPixel(N, 28, 12), Rgb(clWindow));
  // With the auto text: button face with the word on it.
  W.Other.SetNoneLook(TNoneColorLook::ncAutoText);
  N = W.Other.Swatch();
  EXPECT_EQ(SwatchPixel(N, 2, 2), Rgb(clBtnFace));
  int TextPixels = 0;
  for (int Y = 1; Y < 14; ++Y)
    for (int X = 1; X < 31; ++X) TextPixels += SwatchPixel(N, X, Y) != Rgb(clBtnFace);
  EXPECT_GT(TextPixels, 10) << "the word is drawn";
  {
    // Made at 150 %, a swatch designed 32 x 15 is 48 x 23.
    TScreenDensityOverride Density(144);
    THVColorSelectorButton Scaled;
    Scaled.SetGlyphWidth(Scaled.GlyphWidth() * 2);
    EXPECT_EQ(Scaled.Swatch()->get_width(), 48);
    EXPECT_EQ(Scaled.Swatch()->get_height(), 23);
  }
  ASSERT_TRUE(W.Shown());
  auto Shot = GrabWindow(W.Window);
  Shot->save(IW_BINARY_DIR "/ColorSelectorButtons.png", "png");
}

TEST(ColorSelectorButtonGui, MouseOpensEscapeCancels) {
  TColorWindow W;
  ASSERT_TRUE(W.Shown());
  ASSERT_TRUE(W.ClickButton());
  Gtk::ColorChooserDialog* D = W.OpenedDialog();
  ASSERT_NE(D, nullptr);
  EXPECT_TRUE(D->get_modal());
  EXPECT_EQ(D->get_transient_for(), &W.Window);
  EXPECT_EQ(W.Events, (std::vector<std::string>{"click"}));
  ASSERT_TRUE(PressKeys({"Escape"}));
  EXPECT_TRUE(W.DialogGone());
  EXPECT_EQ(W.Events, (std::vector<std::string>{"click"})) << "cancelled: no colour event";
  EXPECT_EQ(W.Button.SelectedColor(), clWhite);
}

TEST(ColorSelectorButtonGui, KeyboardPicksAColourAndCustomColoursFollow) {
  auto List = TIStringList::Create("ColorA=FFFFFFFF\r\nColorB=00FF00\r\n");
  SetCustomColorList(List);
  TColorWindow W;
  ASSERT_TRUE(W.Shown());
  W.Button.grab_focus();
  ASSERT_TRUE(PressKeys({"space"}));
  Gtk::ColorChooserDialog* D = W.OpenedDialog();
  ASSERT_NE(D, nullptr);
  EXPECT_EQ(List->GetValue("ColorA"), "000000") << "no colour reaches the dialog as black";
  GrabWindow(*D)->save(IW_BINARY_DIR "/ColorSelectorDialog.png", "png");
  // Arrows move along the palette; Enter selects the swatch, a second Enter confirms it.
  ASSERT_TRUE(PressKeys({"Right", "Return", "Return"}));
  EXPECT_TRUE(W.DialogGone());
  const auto& Std = StandardDialogColors();
  EXPECT_NE(W.Button.SelectedColor(), clWhite);
  EXPECT_NE(std::find(Std.begin(), Std.end(), W.Button.SelectedColor()), Std.end());
  EXPECT_EQ(W.Events, (std::vector<std::string>{"click", "change", "selected"}));
  EXPECT_EQ(List->GetText(), "ColorA=000000\r\nColorB=00FF00\r\n") << "a standard colour is not kept";

  // A colour of the dialog's editor becomes the first custom colour.
  W.Events.clear();
  ASSERT_TRUE(PressKeys({"Return"}));
  D = W.OpenedDialog();
  ASSERT_NE(D, nullptr);
  Gdk::RGBA C;
  C.set_rgba_u(0x1212, 0x3434, 0x5656);
  D->set_rgba(C);
  D->response(Gtk::RESPONSE_OK);
  EXPECT_TRUE(W.DialogGone());
  EXPECT_EQ(W.Button.SelectedColor(), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(List->GetText(), "ColorA=563412\r\nColorB=000000\r\nColorC=00FF00\r\n");

  // Picking the colour the button already has selects without a change.
  W.Events.clear();
  ASSERT_TRUE(PressKeys({"space"}));
  D = W.OpenedDialog();
  ASSERT_NE(D, nullptr);
  D->response(Gtk::RESPONSE_OK);
  EXPECT_TRUE(W.DialogGone());
  EXPECT_EQ(W.Events, (std::vector<std::string>{"click", "selected"}));
  SetCustomColorList(nullptr);
}
