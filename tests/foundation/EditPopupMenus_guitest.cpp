// The standard edit menu on the toolkit's own entries once it is installed: a right click opens it
// in place of the toolkit's menu, with the item states of the plain menu, and its commands act on
// the entry.
#include "foundation/gui/EditPopupMenus.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"

using namespace iw;
using namespace iwtest;

namespace {

TEST(EditPopupMenusGui, AnEntryRealizedAfterInstallingOpensTheStandardMenu) {
  InstallEntryEditMenus();
  struct TUninstall {
    ~TUninstall() { UninstallEntryEditMenus(); }
  } Uninstall;
  Gtk::Window Window;
  Gtk::Entry Edit;
  Edit.set_text("read only text");
  Edit.set_editable(false);
  Window.add(Edit);
  Window.show_all();
  ASSERT_TRUE(ShowAndFocus(Window));
  TDefaultEditPopupMenu* Menu = EntryEditPopupMenu(Edit);
  ASSERT_NE(Menu, nullptr);
  Edit.grab_focus();
  Edit.select_region(0, 4);
  int X = 0, Y = 0;
  Edit.translate_coordinates(Window, 10, Edit.get_allocated_height() / 2, X, Y);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"click", "3"}));
  ASSERT_TRUE(PumpUntil([&] { return Menu->get_mapped(); })) << "a right click opens the standard menu";
  EXPECT_TRUE(Menu->CutItem->is_sensitive()) << "the plain menu does not look at read-only";
  EXPECT_TRUE(Menu->CopyItem->is_sensitive());
  EXPECT_FALSE(Menu->UndoItem->is_sensitive()) << "an entry keeps no undo";
  ASSERT_TRUE(ChooseFromMenu(*Menu, {"Select All"}));
  int Start = 0, End = 0;
  EXPECT_TRUE(PumpUntil([&] { return Edit.get_selection_bounds(Start, End) && Start == 0 && End == 14; }));
}

}  // namespace
