// What the program's start-up installs with the toolkit, in the editor window: resting the pointer
// on a toolbar button whose action has a shortcut and an explanation shows a tooltip with the bold
// title, the shortcut in parentheses and the explanation below it, for a minute (an ordinary hint
// for five seconds); and a plain entry's right click opens the standard edit menu.
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>

#include <filesystem>
#include <functional>

#include "EditorTestKit.h"
#include "ProgramHooksKit.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/gui/MapSearchForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/IWImages.h"
#include "foundation/gui/EditPopupMenus.h"
#include "foundation/gui/SuperHintWindows.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Actions.h"
#include "platform/Clock.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWStartup.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/IW2Startup.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "styles/StylingUtils.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

// The super hint view inside a shown tooltip window; nil while none shows.
THVSuperHintWindow* ShownSuperHint() {
  std::function<THVSuperHintWindow*(Gtk::Widget&)> Find = [&](Gtk::Widget& W) -> THVSuperHintWindow* {
    if (auto* V = dynamic_cast<THVSuperHintWindow*>(&W)) return V->get_mapped() ? V : nullptr;
    if (auto* C = dynamic_cast<Gtk::Container*>(&W))
      for (Gtk::Widget* Child : C->get_children())
        if (THVSuperHintWindow* V = Find(*Child)) return V;
    return nullptr;
  };
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped() && W->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP)
      if (THVSuperHintWindow* V = Find(*W)) return V;
  return nullptr;
}

// Any tooltip window on screen.
bool TooltipShown() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped() && W->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP) return true;
  return false;
}

// The text of the tooltip window on screen; empty while none shows.
std::string ShownHintText() {
  std::function<std::string(Gtk::Widget&)> Find = [&](Gtk::Widget& W) -> std::string {
    if (auto* L = dynamic_cast<Gtk::Label*>(&W); L && L->get_mapped()) return L->get_text();
    if (auto* C = dynamic_cast<Gtk::Container*>(&W))
      for (Gtk::Widget* Child : C->get_children())
        if (std::string T = Find(*Child); !T.empty()) return T;
    return {};
  };
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped() && W->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP)
      if (std::string T = Find(*W); !T.empty()) return T;
  return {};
}

// An editor window opened after the hooks the program's start-up installs with the toolkit.
class ProgramGuiHooks : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    ProgramStartupHooks().InitializeApplication();
    fs::copy_file(FixturePath("maps/with-images.iwdx"), MapFile);
    Window = std::make_unique<TIW2EditorWindow>();
    Form().OpenDocument(Provider, MapFile);
    ASSERT_TRUE(ShowAndFocus(*Window));
    ASSERT_TRUE(PumpUntil([&] { return Form().EditorControl().Canvas().get_allocated_width() > 100; }));
  }
  void TearDown() override {
    Xdotool({"mousemove", "0", "0"});
    PumpFor(100);
    if (Window) Form().FormCloseQuery();
    Window.reset();
    FlushWorkFolderDeletions();
    RemoveProgramGuiHooks();
  }
  TMindMapEditorForm& Form() { return Window->EditorForm(); }
  // Rests the pointer on the middle of W.
  bool Hover(Gtk::Widget& W) {
    int X = 0, Y = 0;
    W.translate_coordinates(*Window, W.get_allocated_width() / 2, W.get_allocated_height() / 2, X, Y);
    // GTK needs a motion inside the widget to start its tooltip timer.
    return Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}) &&
           Xdotool({"mousemove_relative", "1", "1"});
  }

  TTempDir Home;
  TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  TIWImagesDM Images;
  TDocumentsProvider Provider;
  const std::string MapFile = Home.File("Trip.iwdx");
  std::unique_ptr<TIW2EditorWindow> Window;
};

TEST_F(ProgramGuiHooks, AToolbarButtonShowsTitleWithShortCutAboveTheExplanationForAMinute) {
  // A shown toolbar button whose action has a shortcut; the program's toolbar hints are titles
  // alone, so the action gets an explanation (with a line-break escape) as well.
  Gtk::ToolButton* Button = nullptr;
  TAction* Action = nullptr;
  Gtk::Toolbar& Bar = Form().Menus().StdToolbar();
  for (int I = 0; I < Bar.get_n_items() && !Button; ++I)
    if (auto* B = dynamic_cast<Gtk::ToolButton*>(Bar.get_nth_item(I)); B && B->get_mapped())
      if (TAction* A = BoundAction(*B); A && A->ShortCut() != scNone && IsSuperHint(A->Hint())) {
        Button = B;
        Action = A;
      }
  ASSERT_NE(Button, nullptr) << "no toolbar button with a shortcut";
  const std::string Title = SplitSuperHint(Action->Hint(), "").Title;
  ASSERT_FALSE(Title.empty());
  Action->SetHint("@" + Title + "|Explains the command\\Nin two lines");

  // The hints' lifetimes run on a clock the test moves.
  TManualClock Clock(1000);
  ASSERT_TRUE(Hover(*Button));
  ASSERT_TRUE(PumpUntil([] { return ShownSuperHint() != nullptr; }, 30000)) << "no super hint came up";
  THVSuperHintWindow& View = *ShownSuperHint();
  // The start-up installs the toolbar variant: the plain window takes controls only, this one
  // toolbars, menu bars and popup menus as well.
  EXPECT_NE(dynamic_cast<TTBSuperHintWindow*>(&View), nullptr);
  const THVSuperHintWindow Plain;
  for (THintHost Host : {THintHost::hhControl, THintHost::hhToolbar, THintHost::hhPopupMenu}) {
    EXPECT_EQ(Plain.AcceptsControl(Host), Host == THintHost::hhControl);
    EXPECT_TRUE(View.AcceptsControl(Host));
  }
  EXPECT_EQ(View.Parts().Title, Title + " (" + ShortCutToText(Action->ShortCut()) + ")");
  EXPECT_EQ(View.Parts().Text, "Explains the command\nin two lines");
  // The tooltip is as large as the hint's own measure.
  EXPECT_EQ(View.get_allocated_width(), View.HintSize().Width);
  EXPECT_EQ(View.get_allocated_height(), View.HintSize().Height);

  Clock.Advance(SuperHintHidePause - 1000);
  PumpFor(400);
  EXPECT_NE(ShownSuperHint(), nullptr) << "a super hint stays up to a minute";
  Clock.Advance(2000);
  EXPECT_TRUE(PumpUntil([] { return !TooltipShown(); }, 5000)) << "gone after a minute";
  ASSERT_TRUE(Xdotool({"mousemove_relative", "--", "-1", "-1"}));
  PumpFor(1500);
  EXPECT_FALSE(TooltipShown()) << "none again while the pointer stays on the button";

  // An ordinary hint goes after the application's hide pause; leaving the button and coming back
  // shows it again.
  Action->SetHint("Plain words");
  ASSERT_TRUE(Xdotool({"mousemove", "0", "0"}));
  PumpFor(300);
  ASSERT_TRUE(Hover(*Button));
  ASSERT_TRUE(PumpUntil(TooltipShown, 30000)) << "the hint shows again after the pointer left";
  EXPECT_EQ(ShownSuperHint(), nullptr);
  Clock.Advance(ApplicationHintHidePause - 1000);
  PumpFor(400);
  EXPECT_TRUE(TooltipShown());
  Clock.Advance(2000);
  EXPECT_TRUE(PumpUntil([] { return !TooltipShown(); }, 5000)) << "gone after five seconds";
}

TEST_F(ProgramGuiHooks, AHintOverATopicFollowsItsLayoutAndGivesWayToMenus) {
  EditorOptions().SetShowEditorHint(true);
  TMindMap& Map = Form().Editor().MindMap();
  TMindMapNode* Trip = FindTopic(Map, "Trip");
  ASSERT_TRUE(Trip);
  Map.Selection().SelectElement(Trip);
  // The topic has a layout of its own: its hint names it.
  Map.ContentCommands().SetLayout(TLayoutOptions(TLayoutMode::lmFree));
  PumpFor(100);
  const TLayoutMode Was = Trip->GetLayoutOptions().Mode;
  ASSERT_EQ(Was, TLayoutMode::lmFree);
  // The pointer rests on the topic: its hint names the topic's layout.
  const TFloatPoint At = Form().Editor().Transform().MapToClient(Trip->Position());
  int X = 0, Y = 0;
  Form().EditorControl().Canvas().translate_coordinates(*Window, static_cast<int>(At.X), static_cast<int>(At.Y), X, Y);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"mousemove_relative", "1", "1"}));
  const std::string Before = "Layout mode: " + GetLayoutKindCaption(Was);
  ASSERT_TRUE(PumpUntil([&] { return ShownHintText().find(Before) != std::string::npos; }, 30000))
      << "hint: " << ShownHintText();

  // The layout changes (as the layout menu changes it) while the pointer stays: the hint on screen
  // follows.
  const TLayoutMode Mode = TLayoutMode::lmList;
  Map.ContentCommands().SetLayout(TLayoutOptions(Mode));
  ASSERT_EQ(Trip->GetLayoutOptions().Mode, Mode);
  const std::string After = "Layout mode: " + GetLayoutKindCaption(Mode);
  EXPECT_TRUE(PumpUntil([&] { return ShownHintText().find(After) != std::string::npos; }, 10000))
      << "hint: " << ShownHintText();
  PumpFor(300);
  Glib::RefPtr<Gdk::Window> Root = Gdk::Window::get_default_root_window();
  Gdk::Pixbuf::create(Root, 0, 0, Root->get_width(), Root->get_height())
      ->save(ArtefactPath("topic-hint-after-layout.png"), "png");

  // A menu that opens (here without a key or click, which would hide the hint anyway) takes the
  // hint down.
  Gtk::Menu First;
  Gtk::MenuItem Item("An item");
  First.append(Item);
  First.show_all();
  First.popup_at_widget(&Form().EditorControl().Canvas(), Gdk::GRAVITY_CENTER, Gdk::GRAVITY_NORTH_WEST, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return First.get_mapped(); }));
  EXPECT_TRUE(PumpUntil([] { return !TooltipShown(); }, 5000)) << "the hint covers the menu";
  First.popdown();
  ASSERT_TRUE(PumpUntil([&] { return !First.get_mapped(); }));

  // The items of an open menu show their own hints, above the menu.
  Gtk::Menu* Menu = nullptr;
  Gtk::MenuItem* Hinted = nullptr;
  for (const TEditorMenus::TMainMenu& M : Form().Menus().MainMenus()) {
    for (Gtk::Widget* W : M.Menu->get_children())
      if (auto* Item = dynamic_cast<Gtk::MenuItem*>(W);
          Item && Item->get_visible() && Item->is_sensitive() && Item->get_has_tooltip() && !Item->get_submenu()) {
        Hinted = Item;
        break;
      }
    if (Hinted) {
      Menu = M.Menu;
      break;
    }
  }
  ASSERT_TRUE(Hinted) << "no menu item with a hint";
  auto* BarItem = dynamic_cast<Gtk::MenuItem*>(Menu->get_attach_widget());
  ASSERT_TRUE(BarItem && PointAt(*BarItem, TPointerAction::paClick));
  ASSERT_TRUE(PumpUntil([&] { return Menu->get_mapped(); }));
  ASSERT_TRUE(PointAt(*Hinted, TPointerAction::paHover));
  ASSERT_TRUE(Xdotool({"mousemove_relative", "1", "1"}));
  EXPECT_TRUE(PumpUntil([] { return TooltipShown(); })) << "the menu item's hint did not show";
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  ASSERT_TRUE(PumpUntil([&] { return !Menu->get_mapped(); }));
}

TEST_F(ProgramGuiHooks, APlainEntryOpensTheStandardEditMenu) {
  // The map search bar's text, an entry of the toolkit with no menu of its own.
  Form().EditorControl().Canvas().grab_focus();
  PumpFor(100);
  ASSERT_TRUE(PressKeys({"ctrl+f"}));
  ASSERT_TRUE(
      PumpUntil([&] { return Form().Bars().SearchBar() && Form().Bars().SearchBar()->SearchEdit.has_focus(); }));
  Gtk::Entry& Edit = Form().Bars().SearchBar()->SearchEdit;
  // A text no topic holds: the search stays open.
  ASSERT_TRUE(Xdotool({"type", "--delay", "40", "zzq"}));
  ASSERT_TRUE(PumpUntil([&] { return Edit.get_text() == "zzq"; }));
  Edit.select_region(0, 0);
  TDefaultEditPopupMenu* Menu = EntryEditPopupMenu(Edit);
  ASSERT_NE(Menu, nullptr) << "the start-up gave the entry the standard menu";
  int X = 0, Y = 0;
  Edit.translate_coordinates(*Window, 10, Edit.get_allocated_height() / 2, X, Y);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"click", "3"}));
  ASSERT_TRUE(PumpUntil([&] { return Menu->get_mapped(); })) << "a right click opens it";
  GrabWindow(*Window)->save(ArtefactPath("entry-edit-menu.png"), "png");
  for (const char* Caption : {"Undo", "Cut", "Copy", "Paste", "Select All"})
    EXPECT_NE(ItemLabeled(*Menu, Caption), nullptr) << Caption;
  EXPECT_FALSE(Menu->CutItem->is_sensitive()) << "nothing selected";
  EXPECT_FALSE(Menu->UndoItem->is_sensitive());
  EXPECT_TRUE(Menu->SelectAllItem->is_sensitive());
  ASSERT_TRUE(ChooseFromMenu(*Menu, {"Select All"}));
  int Start = 0, End = 0;
  EXPECT_TRUE(PumpUntil([&] { return Edit.get_selection_bounds(Start, End) && Start == 0 && End == 3; }));
}

}  // namespace
