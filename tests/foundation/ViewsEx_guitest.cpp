// The extended list view, tree view and hot key control on screen with real input: the click that
// focuses a list never opens the label editor, the empty text shows until the first item comes,
// and the hot key control takes Delete with modifiers.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>

#include <functional>

#include "foundation/gui/ListViewsEx.h"
#include "foundation/gui/TreeViewsEx.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

// A window with an entry (focused first) above the view under test.
template <class TView>
struct TViewWindow {
  // The entry shrinks to its own height and the view expands into the rest of the window. Columns
  // are left to each test, which adds at least one before asking for a row's area.
  TViewWindow() {
    InstallGtkPlatform();
    View.set_size_request(320, 200);
    Box.pack_start(Other, Gtk::PACK_SHRINK);
    Box.pack_start(View, Gtk::PACK_EXPAND_WIDGET);
    Window.add(Box);
    Window.set_default_size(320, 240);
    Box.show_all();
  }
  // Parks the focus in the entry, so that the first click on the view is the one that focuses it.
  // False means the window or the entry did not get the focus in time; input sent after that could
  // go elsewhere, so callers assert the result.
  bool Show() {
    if (!ShowAndFocus(Window)) return false;
    Other.grab_focus();
    return PumpUntil([&] { return Other.has_focus(); });
  }
  // The tree view gives row areas in the coordinates of its bin window, which starts below the
  // column headers. They are converted to widget coordinates, or a click would land too high by
  // the height of the headers. Column 0 must exist, since it is dereferenced; the area spans only
  // that column.
  Gdk::Rectangle RowArea(const Gtk::TreeModel::Path& Path) {
    Gdk::Rectangle R;
    View.get_background_area(Path, *View.get_column(0), R);
    int X = 0, Y = 0;
    View.convert_bin_window_to_widget_coords(R.get_x(), R.get_y(), X, Y);
    return Gdk::Rectangle(X, Y, R.get_width(), R.get_height());
  }
  // Members are destroyed in reverse order: the view and the entry go first, then the box, then
  // the window that holds them.
  Gtk::Window Window;
  Gtk::Box Box{Gtk::ORIENTATION_VERTICAL};
  Gtk::Entry Other;
  TView View;
};

// In milliseconds, from the running GTK settings. Tests wait longer than this between clicks that
// must not merge into one double click.
int DoubleClickTime() {
  return Gtk::Settings::get_default()->property_gtk_double_click_time();
}

TEST(ListViewExGui, TheFocusingClickOnTheSelectedItemDoesNotEditButTheNextDoes) {
  TViewWindow<TListViewEx> W;
  W.View.AddColumn("Name");
  for (const char* S : {"alpha", "beta", "gamma"}) W.View.AddItem(S);
  int Starts = 0;
  W.View.OnStartLabelEdit = [&](TViewExBase&) { ++Starts; };
  W.View.OnChangeEditText = [](TViewExBase&, const Gtk::TreeModel::Path&, std::string& Text) { Text += "!"; };
  ASSERT_TRUE(W.Show());
  // The item is selected and focused inside the list while the keyboard focus is still in the
  // entry. The click below therefore changes the widget's focus but not the selection.
  W.View.SetFocused(1);
  W.View.SetSelected(1, true);
  ASSERT_FALSE(W.View.has_focus());

  ASSERT_TRUE(ClickIn(W.View, W.RowArea(Gtk::TreeModel::Path("1"))));
  EXPECT_TRUE(PumpUntil([&] { return W.View.has_focus(); }));
  // This wait does two jobs: an editor that opens late would still be caught by the checks below,
  // and the next click is too late to form a double click with this one.
  PumpFor(DoubleClickTime() + 300);
  EXPECT_FALSE(W.View.IsEditing());
  EXPECT_EQ(Starts, 0);
  EXPECT_EQ(W.View.ItemIndex(), 1);

  ASSERT_TRUE(ClickIn(W.View, W.RowArea(Gtk::TreeModel::Path("1"))));
  EXPECT_TRUE(PumpUntil([&] { return W.View.IsEditing() && Starts == 1; }));
  // The editor starts with the text the event made of the caption.
  auto* Editor = dynamic_cast<Gtk::Entry*>(W.Window.get_focus());
  // The open editor is found as the window's focus widget, which also proves that it took the
  // keyboard focus, so the Escape below reaches it.
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Editor->get_text(), "beta!");
  int Cancels = 0;
  W.View.OnCancelEdit = [&](TViewExBase&) { ++Cancels; };
  ASSERT_TRUE(PressKeys({"Escape"}));
  EXPECT_TRUE(PumpUntil([&] { return !W.View.IsEditing(); }));
  EXPECT_EQ(Cancels, 1);
  // The "!" existed only in the editor. Cancelling drops it, and the caption stays as it was
  // before the edit.
  EXPECT_EQ(W.View.Caption(1), "beta");
}

TEST(ListViewExGui, MoveItemTakesTheInsertionPositionBeforeTheItemLeaves) {
  TViewWindow<TListViewEx> W;
  W.View.AddColumn("Name");
  W.View.SetMultiSelect(true);
  const auto Captions = [&] {
    std::string R;
    for (int I = 0; I < W.View.ItemCount(); ++I) R += W.View.Caption(I);
    return R;
  };
  // The data of each item is its own letter, so after any move the data and the caption can be
  // compared without tracking positions.
  for (const char* S : {"a", "b", "c", "d"}) W.View.AddItem(S, {}, S[0]);
  // To counts positions while the item is still in the list, so a move down ends at To - 1 and a
  // move up at To. Moving b from 1 to 3 in "abcd" puts it before d: "acbd", now at 2. The cases
  // build on each other: each starts from the order the previous one left, so they can't be
  // reordered or dropped singly.
  const struct {
    int From, To;
    const char* Order;
    int At;
  } Cases[] = {
      {1, 3, "acbd", 2},  // one place down: index + 2
      {2, 1, "abcd", 1},  // one place up: index - 1
      {0, 4, "bcda", 3},  // to the end
      {3, 0, "abcd", 0},  // to the front
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.From) + " to " + std::to_string(C.To));
    // Without clearing the selection first, an item left selected by the previous case could hide
    // a move that fails to select.
    W.View.get_selection()->unselect_all();
    W.View.MoveItem(C.From, C.To);
    EXPECT_EQ(Captions(), C.Order);
    EXPECT_EQ(W.View.FocusedIndex(), C.At);
    EXPECT_TRUE(W.View.Selected(C.At));
    EXPECT_EQ(W.View.Data(C.At), W.View.Caption(C.At)[0]) << "the data goes with the item";
  }
  W.View.SelectAll();
  for (int I = 0; I < W.View.ItemCount(); ++I) EXPECT_TRUE(W.View.Selected(I));
}

TEST(ListViewExGui, WideningTheListWidensOnlyTheLastColumn) {
  TListViewEx List(1);
  List.AddColumn("Name");
  List.AddColumn("Size");
  List.AddItem("alpha", {"12 KB"});
  // A fixed width keeps GTK from sizing the first column by its content. The last column then has
  // to take the whole remainder, about 400 of 500 pixels after the resize.
  List.get_column(0)->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  List.get_column(0)->set_fixed_width(100);
  List.SetAutoUpdateColumns(true);
  Gtk::Window Window;
  Window.add(List);
  Window.set_default_size(300, 150);
  List.show();
  ASSERT_TRUE(ShowAndFocus(Window));
  // True when the two columns fill the list exactly, with neither a gap nor an overhang.
  const auto Fits = [&] {
    return List.get_column(0)->get_width() + List.get_column(1)->get_width() == List.get_allocated_width();
  };
  EXPECT_TRUE(PumpUntil(Fits)) << List.get_column(1)->get_width();
  Window.resize(500, 150);
  // Fits already holds at the old width, so it alone would pass before the resize arrives. The
  // lower bound of 480 makes the wait last until the list has really grown.
  EXPECT_TRUE(PumpUntil([&] { return List.get_allocated_width() >= 480 && Fits(); }))
      << List.get_allocated_width() << " " << List.get_column(1)->get_width();
  EXPECT_EQ(List.get_column(0)->get_width(), 100);
}

TEST(ListViewExGui, TheWheelScrollsTheListAndFiresOnVScroll) {
  InstallGtkPlatform();
  Gtk::Window Window;
  Gtk::ScrolledWindow Scroller;
  TListViewEx List;
  List.AddColumn("Name");
  // A hundred rows are far taller than the window, so there is something to scroll.
  for (int I = 0; I < 100; ++I) List.AddItem("item " + std::to_string(I));
  int VScrolls = 0;
  List.OnVScroll = [&](TViewExBase&) { ++VScrolls; };
  Scroller.add(List);
  Window.add(Scroller);
  Window.set_default_size(200, 150);
  Scroller.show_all();
  ASSERT_TRUE(ShowAndFocus(Window));
  int X = 0, Y = 0;
  // The pointer has to be over the list before the wheel turns. The point is chosen in the list
  // and translated, because xdotool is given positions relative to the window.
  List.translate_coordinates(Window, 50, 60, X, Y);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}));
  // X reports one wheel step down as a click of button 5, so this is three steps down.
  ASSERT_TRUE(Xdotool({"click", "--repeat", "3", "5"}));
  EXPECT_TRUE(PumpUntil([&] { return VScrolls > 0 && List.get_vadjustment()->get_value() > 0; }));
}

// Grey pixels in the middle of the band where the empty text stands.
int InkInTheMiddle(Gtk::Window& Window, Gtk::Widget& View, int Top, int Height) {
  // Counts the pixels that differ from the background in a strip 60 pixels wide around the view's
  // centre. Top and Height are relative to the view, and the offsets X0 and Y0 move them into the
  // window's picture.
  const auto Shot = GrabWindow(Window);
  int X0 = 0, Y0 = 0;
  View.translate_coordinates(Window, 0, 0, X0, Y0);
  // The background is sampled from the same picture, 3 pixels inside the bottom right corner, so
  // no theme colour is written down here. That corner must stay free of rows and text, or the
  // count turns around.
  const uint32_t Background = PixelAt(Shot, X0 + View.get_allocated_width() - 3, Y0 + View.get_allocated_height() - 3);
  int Ink = 0;
  const int Mid = X0 + View.get_allocated_width() / 2;
  for (int Y = Y0 + Top; Y < Y0 + Top + Height; ++Y)
    for (int X = Mid - 30; X < Mid + 30; ++X) Ink += PixelAt(Shot, X, Y) != Background;
  return Ink;
}

TEST(ListViewExGui, TheEmptyTextShowsUntilTheFirstItemAndAgainWhenCleared) {
  TViewWindow<TListViewEx> W;
  W.View.AddColumn("Name");
  W.View.SetEmptyListText("There is nothing in this list");
  ASSERT_TRUE(W.Show());
  // The headers have ink of their own, so the strip starts below them.
  const int Top = W.View.GetHeaderHeight();
  EXPECT_GT(Top, 0);
  EXPECT_GT(InkInTheMiddle(W.Window, W.View, Top, 40), 20);
  W.View.AddItem("x");
  // The caption "x" is short and stands at the left, outside the middle strip. Any ink left there
  // would come from the empty text.
  EXPECT_EQ(InkInTheMiddle(W.Window, W.View, Top, 40), 0);
  W.View.Clear();
  EXPECT_GT(InkInTheMiddle(W.Window, W.View, Top, 40), 20);
}

TEST(TreeViewExGui, TheEmptyTextAndTheKeysThatExpandAndCollapse) {
  TViewWindow<TTreeViewEx> W;
  W.View.AddColumn("Name");
  // With the headers hidden the empty text's band starts at the top of the view, hence the 0
  // passed below.
  W.View.set_headers_visible(false);
  W.View.SetEmptyTreeText("No folders");
  ASSERT_TRUE(W.Show());
  EXPECT_GT(InkInTheMiddle(W.Window, W.View, 0, 40), 20);

  auto A = W.View.AddRootNode("A");
  auto A1 = W.View.AddNode(A, "A1");
  // A1 needs a child of its own: only a node with children can be expanded, and its state tells
  // one level from all levels.
  W.View.AddNode(A1, "A11");
  auto B = W.View.AddRootNode("B");
  W.View.AddNode(B, "B1");
  EXPECT_EQ(InkInTheMiddle(W.Window, W.View, 0, 20), 0);
  const auto Path = [&](const Gtk::TreeModel::iterator& It) { return W.View.Store()->get_path(It); };
  W.View.grab_focus();
  ASSERT_TRUE(PumpUntil([&] { return W.View.has_focus(); }));

  // Shift+Right with nothing selected changes nothing.
  W.View.get_selection()->unselect_all();
  ASSERT_TRUE(PressKeys({"shift+Right"}));
  // Nothing is expected to happen, so there is no condition to wait for. The pause gives a wrong
  // reaction time to show.
  PumpFor(100);
  EXPECT_FALSE(W.View.row_expanded(Path(A)));

  // The cursor is on B, yet A must open too: the Shift keys act on all siblings of the current
  // node, here both roots.
  W.View.set_cursor(Path(B));
  ASSERT_TRUE(PressKeys({"shift+Right"}));
  EXPECT_TRUE(PumpUntil([&] { return W.View.row_expanded(Path(A)) && W.View.row_expanded(Path(B)); }));
  EXPECT_FALSE(W.View.row_expanded(Path(A1))) << "one level only";
  ASSERT_TRUE(PressKeys({"ctrl+Right"}));
  EXPECT_TRUE(PumpUntil([&] { return W.View.row_expanded(Path(A1)); }));
  ASSERT_TRUE(PressKeys({"shift+Left"}));
  EXPECT_TRUE(PumpUntil([&] { return !W.View.row_expanded(Path(A)) && !W.View.row_expanded(Path(B)); }));
  // Everything is opened again, so that Ctrl+Left has expanded nodes to close.
  ASSERT_TRUE(PressKeys({"ctrl+Right"}));
  ASSERT_TRUE(PumpUntil([&] { return W.View.row_expanded(Path(A1)); }));
  ASSERT_TRUE(PressKeys({"ctrl+Left"}));
  EXPECT_TRUE(PumpUntil([&] { return !W.View.row_expanded(Path(A)) && !W.View.row_expanded(Path(B)); }));
}

TEST(TreeViewExGui, ADoubleClickTheTreeMayNotExpandStillFiresOnDblClicked) {
  TViewWindow<TTreeViewEx> W;
  W.View.AddColumn("Name");
  auto A = W.View.AddRootNode("A");
  W.View.AddNode(A, "A1");
  int DblClicks = 0;
  W.View.OnDblClicked = [&](TViewExBase&) { ++DblClicks; };
  W.View.SetReadOnly(true);
  W.View.DblClickExpand = false;
  ASSERT_TRUE(W.Show());
  const Gtk::TreeModel::Path PathA = W.View.Store()->get_path(A);
  ASSERT_TRUE(ClickIn(W.View, W.RowArea(PathA), 2));
  EXPECT_TRUE(PumpUntil([&] { return DblClicks == 1; }));
  // The event may fire before the tree reacts, so the check for an unexpanded row waits a little
  // longer.
  PumpFor(100);
  EXPECT_FALSE(W.View.row_expanded(PathA));

  W.View.DblClickExpand = true;
  // Keeps the next two clicks from being counted together with the last two as one longer series.
  PumpFor(DoubleClickTime() + 100);
  ASSERT_TRUE(ClickIn(W.View, W.RowArea(PathA), 2));
  EXPECT_TRUE(PumpUntil([&] { return DblClicks == 2 && W.View.row_expanded(PathA); }));
}

// The text of a shown tooltip window; "" while none shows.
std::string ShownTooltipText() {
  // Searches the widget tree depth first for a visible label with text. An empty label does not
  // end the search, which goes on with the next child. The lambda has a std::function type because
  // it calls itself.
  std::function<std::string(Gtk::Widget&)> Find = [&](Gtk::Widget& W) -> std::string {
    if (auto* L = dynamic_cast<Gtk::Label*>(&W); L && L->get_visible()) return L->get_text();
    if (auto* C = dynamic_cast<Gtk::Container*>(&W))
      for (Gtk::Widget* Child : C->get_children())
        if (std::string T = Find(*Child); !T.empty()) return T;
    return {};
  };
  // GTK shows a tooltip in a top-level window of its own, so the windows of the whole program are
  // searched. Unmapped ones are skipped, since a hidden tooltip window may still hold its last
  // text.
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped() && W->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP)
      if (std::string T = Find(*W); !T.empty()) return T;
  return {};
}

TEST(TreeViewExGui, TheRowUnderThePointerShowsTheInfoTipOfItsCaption) {
  TViewWindow<TTreeViewEx> W;
  W.View.AddColumn("Name");
  auto A = W.View.AddRootNode("A");
  auto B = W.View.AddRootNode("B");
  // Text comes in holding the row's caption and goes out as the tip, so "A" becomes "Folder A".
  W.View.OnInfoTip = [](TViewExBase&, const Gtk::TreeModel::Path& Path, std::string& Text) {
    Text = Path.front() == 0 ? "Folder " + Text : "";
  };
  ASSERT_TRUE(W.Show());
  const Gdk::Rectangle RowA = W.RowArea(W.View.Store()->get_path(A));
  int X = 0, Y = 0;
  W.View.translate_coordinates(W.Window, RowA.get_x() + 20, RowA.get_y() + RowA.get_height() / 2, X, Y);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(W.Window), std::to_string(X), std::to_string(Y)}));
  // A further pixel of movement gives GTK motion inside the row after the jump into the window.
  ASSERT_TRUE(Xdotool({"mousemove_relative", "1", "0"}));
  EXPECT_TRUE(PumpUntil([] { return ShownTooltipText() == "Folder A"; }, 30000)) << ShownTooltipText();
  (void)B;
  // Leaves the row, so that the tip does not stay up into the tests that follow.
  Xdotool({"mousemove", "0", "0"});
  PumpFor(100);
}

TEST(HotKeyExGui, CtrlShiftDeleteBecomesTheHotKey) {
  InstallGtkPlatform();
  Gtk::Window Window;
  THotKeyEx HotKey;
  int Changes = 0;
  HotKey.OnChange = [&](THotKeyEx&) { ++Changes; };
  Window.add(HotKey);
  HotKey.show();
  ASSERT_TRUE(ShowAndFocus(Window));
  HotKey.grab_focus();
  ASSERT_TRUE(PumpUntil([&] { return HotKey.has_focus(); }));

  ASSERT_TRUE(PressKeys({"ctrl+shift+Delete"}));
  EXPECT_TRUE(PumpUntil([&] { return Changes == 1; }));
  // A hot key is one number, the modifier bits combined with the key code.
  EXPECT_EQ(HotKey.HotKey(), scCtrl | scShift | vkDelete);
  EXPECT_EQ(HotKey.get_text(), ShortCutToText(scCtrl | scShift | vkDelete));
  ASSERT_TRUE(PressKeys({"ctrl+q"}));
  EXPECT_TRUE(PumpUntil([&] { return HotKey.get_text() == "Ctrl+Q"; }));
  // Delete without modifiers clears the hot key instead of becoming it. Clearing counts as a
  // change too, which makes three: set, replaced, cleared.
  ASSERT_TRUE(PressKeys({"Delete"}));
  EXPECT_TRUE(PumpUntil([&] { return HotKey.HotKey() == scNone && HotKey.get_text().empty(); }));
  EXPECT_EQ(Changes, 3);
}

}  // namespace
