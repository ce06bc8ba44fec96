// The shutter widget on a display: a panel freed before the shutter leaves it open and deaf to
// SetClosed, a panel hidden by other means closes it, and the chevrons are drawn once per colour.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "foundation/gui/Shutters.h"
#include "gui/GuiDriver.h"

using namespace iw;
using namespace iwtest;

namespace {

TEST(ShutterWidget, APanelFreedFirstLeavesTheShutterOpenAndSetClosedDoesNothing) {
  THVShutter Shutter(TShutterAlign::saLeft);
  int Changes = 0;
  Shutter.OnCloseChange = [&](THVShutter&) { ++Changes; };
  auto Panel = std::make_unique<Gtk::Label>("panel");
  Panel->show();
  Shutter.SetRefControl(Panel.get());
  Shutter.SetClosed(true);
  EXPECT_TRUE(Shutter.GetClosed());
  EXPECT_EQ(Changes, 1);
  // Shown again by other means: open again.
  Panel->show();
  EXPECT_FALSE(Shutter.GetClosed());
  EXPECT_EQ(Shutter.Core().Chevron(), TChevronKind::ckLeft);

  Panel.reset();
  EXPECT_EQ(Shutter.RefControl(), nullptr);
  EXPECT_FALSE(Shutter.GetClosed());
  Shutter.SetClosed(true);
  EXPECT_FALSE(Shutter.GetClosed());
  EXPECT_EQ(Changes, 1);
}

TEST(ShutterWidget, TheThicknessIsFixedAcrossTheBar) {
  THVShutter Vertical(TShutterAlign::saRight), Horizontal(TShutterAlign::saBottom);
  int W = 0, H = 0;
  Vertical.get_size_request(W, H);
  EXPECT_EQ(W, ShutterThickness(96));
  EXPECT_EQ(H, -1);
  Horizontal.get_size_request(W, H);
  EXPECT_EQ(W, -1);
  EXPECT_EQ(H, ShutterThickness(96));
}

TEST(ShutterWidget, ChevronsAreDrawnOncePerColourInThatColour) {
  TBMPManager Manager;
  auto Down = Manager.GetChevron(TChevronKind::ckDown, 0x0000FF);  // red as $00BBGGRR
  EXPECT_EQ(Manager.GetChevron(TChevronKind::ckDown, 0x0000FF), Down) << "kept while the colour stays";
  EXPECT_EQ(Manager.DrawCount(), 1);
  ASSERT_EQ(Down->get_width(), 7);
  ASSERT_EQ(Down->get_height(), 4);
  const auto* Row = reinterpret_cast<const uint32_t*>(Down->get_data());
  EXPECT_EQ(Row[0], 0xFFFF0000u) << "a set pixel in the colour";
  EXPECT_EQ(Row[2], 0u) << "a clear pixel transparent";
  auto Right = Manager.GetChevron(TChevronKind::ckRight, 0x0000FF);
  EXPECT_EQ(Right->get_width(), 4);
  EXPECT_EQ(Right->get_height(), 7);
  // Another colour draws them again.
  EXPECT_NE(Manager.GetChevron(TChevronKind::ckDown, 0xFF0000), Down);
  EXPECT_EQ(Manager.DrawCount(), 3);
}

}  // namespace
