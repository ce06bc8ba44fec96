// The list of the files a web site would carry, under a real display with real clicks: the files in
// the map's folder come ticked, a click ticks one outside, and OK hands the ticks back.
#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestKit.h"
#include "exchange/gui/SiteExportDlgs.h"
#include "gui/GuiDriver.h"
#include "platform/gui/GtkPlatform.h"

namespace iw {
namespace {

using namespace iwtest;

// Clicks the middle of W once it is on screen.
bool ClickWidget(Gtk::Widget& W) {
  if (!PumpUntil([&W] { return W.get_mapped() && W.get_allocated_width() > 1; })) return false;
  auto* Top = dynamic_cast<Gtk::Window*>(W.get_toplevel());
  int X = 0, Y = 0;
  if (!Top || !W.translate_coordinates(*Top, W.get_allocated_width() / 2, W.get_allocated_height() / 2, X, Y))
    return false;
  return Xdotool({"mousemove", "--window", XWindowId(*Top), std::to_string(X), std::to_string(Y)}) &&
         Xdotool({"click", "1"});
}

TEST(SiteFilesDialog, TheUserTicksAFileOutsideTheMapsFolderForTheSite) {
  InstallGtkPlatform();
  std::vector<TSiteLinkedFile> Files{{"/home/me/plans/guide.pdf", true, true}, {"/home/me/.ssh/id_rsa", false, false}};
  TSiteFilesDialog Dialog(Files);
  ASSERT_EQ(Dialog.FileBoxes.size(), 2u);
  EXPECT_EQ(Dialog.FileBoxes[0]->get_label(), "/home/me/plans/guide.pdf");
  EXPECT_TRUE(Dialog.FileBoxes[0]->get_active());
  EXPECT_FALSE(Dialog.FileBoxes[1]->get_active());

  bool Clicked = false;
  // Runs inside the dialog's loop: tick the second file with the mouse, then press OK.
  sigc::connection Script = Glib::signal_timeout().connect(
      [&] {
        if (!Dialog.get_mapped()) return true;
        EXPECT_TRUE(ShowAndFocus(Dialog));
        Clicked = ClickWidget(*Dialog.FileBoxes[1]) && PumpUntil([&] { return Dialog.FileBoxes[1]->get_active(); });
        Gtk::Widget* OK = Dialog.get_widget_for_response(Gtk::RESPONSE_OK);
        if (!OK || !ClickWidget(*OK)) Dialog.response(Gtk::RESPONSE_CANCEL);
        return false;
      },
      100);
  // A failing step must not leave the dialog open for ever.
  sigc::connection Rescue = Glib::signal_timeout().connect(
      [&] {
        ADD_FAILURE() << "the dialog was still open";
        Dialog.response(Gtk::RESPONSE_CANCEL);
        return false;
      },
      90000);
  const bool Accepted = Dialog.Execute(Files);
  Script.disconnect();
  Rescue.disconnect();
  EXPECT_TRUE(Clicked);
  ASSERT_TRUE(Accepted);
  EXPECT_TRUE(Files[0].Copy);
  EXPECT_TRUE(Files[1].Copy);
}

}  // namespace
}  // namespace iw
