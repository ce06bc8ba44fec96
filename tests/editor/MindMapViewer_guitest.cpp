// The map canvas under a real display with real input (xdotool): panning, dragging a topic onto
// another, Escape during a drag, the Ctrl rubber band and the wheel; and touch taps, which no
// input device of the virtual display makes, as touch events handed to GTK.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cmath>
#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/gui/MindMapViewerWidget.h"
#include "foundation/ScopeExit.h"
#include "foundation/TouchCaps.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

// Each test gets a fresh 800 by 600 window with Root at the origin, A at the upper right, B at the
// lower right and C on the left, which leaves the middle above and below Root empty for pans and
// clicks. At turns a map point into pixels, Drag plays a whole mouse gesture in small steps, and
// the checks read the viewer's scroll origin, the selection, a text dump of the topics or a
// screenshot. A cancelled drag reloads the document, after which the topic pointers have to be
// fetched again with Find.
class ViewerWindow : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    Window.set_default_size(800, 600);
    Window.add(Widget);
    TMindMap& Map = Widget.MindMap();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Root->SetPosition({0, 0});
    Root->SetLayoutMode(TLayoutMode::lmFree);
    A = Add(300, -100, "A");
    B = Add(300, 150, "B");
    C = Add(-300, 0, "C");
    Map.UpdateLayout();
    // The tests count undo steps from zero, so the steps of building the map are dropped.
    Map.ResetHistory("");
    Map.Selection().SelectElement(nullptr);
    Widget.show();
    ASSERT_TRUE(ShowAndFocus(Window));
    // Until GTK has given the control its size, centering would work with a width of 1.
    ASSERT_TRUE(PumpUntil([&] { return Widget.get_allocated_width() > 100; }));
    Viewer().CenterOnMapPoint({0, 0}, TScrollMotion::smJump);
    PumpFor(50);
  }
  TMindMapNode* Add(double X, double Y, const char* Text) {
    TMindMapNode* N = Widget.MindMap().NewNode(Root, {X, Y});
    N->SetText(Text, tfPlain);
    N->SetPosition({X, Y});
    return N;
  }
  TMindMapViewer& Viewer() { return Widget.Viewer(); }
  TMindMapNode* Find(const std::string& Text) { return FindTopic(Map(), Text); }
  TMindMap& Map() { return Widget.MindMap(); }
  TPoint At(const TFloatPoint& P) {
    // These pixels serve as window coordinates without translation, because the control is the
    // window's only child and starts at its corner.
    const TFloatPoint C = Viewer().Transform().MapToClient(P);
    return {static_cast<int>(std::lround(C.X)), static_cast<int>(std::lround(C.Y))};
  }
  bool MoveTo(TPoint P) { return Xdotool({"mousemove", "--window", Id(), std::to_string(P.X), std::to_string(P.Y)}); }
  // Presses at From, moves in steps to To (keys held meanwhile), optionally releases.
  bool Drag(TPoint From, TPoint To, const std::string& Key = "", bool Release = true) {
    bool Ok = MoveTo(From);
    // The key goes down before the button, since the viewer chooses between a pan and a rubber
    // band by the modifier held at the press.
    if (!Key.empty()) Ok = Ok && Xdotool({"keydown", Key});
    Ok = Ok && Xdotool({"mousedown", "1"});
    for (int I = 1; I <= 6; ++I) {
      Ok = Ok && MoveTo({From.X + (To.X - From.X) * I / 6, From.Y + (To.Y - From.Y) * I / 6});
      // Lets GTK handle each motion separately, so the viewer sees a path and not a single jump.
      PumpFor(20);
    }
    if (Release) Ok = Ok && Xdotool({"mouseup", "1"});
    // Released after the button, so the modifier is still held when the gesture ends.
    if (!Key.empty()) Ok = Ok && Xdotool({"keyup", Key});
    PumpFor(50);
    return Ok;
  }
  std::string Id() { return XWindowId(Window); }

  Gtk::Window Window;
  TMindMapViewerWidget Widget;
  TMindMapNode *Root = nullptr, *A = nullptr, *B = nullptr, *C = nullptr;
};

// Hints of the map control and of the in-place editor share one markup: a bold title over the
// text, line breaks as new lines, everything escaped.
TEST(TitledHintMarkup, TitleInBoldOverTheEscapedText) {
  // A leading "@" starts a title that runs to the "|" or to the end. A literal backslash with N
  // and a carriage return both become a new line, and an empty title leaves no bold line at all.
  const struct {
    const char* Hint;
    const char* Markup;
  } Cases[] = {
      {"@Tip|Press Ctrl+Enter\\Nto add <lines>", "<b>Tip</b>\nPress Ctrl+Enter\nto add &lt;lines&gt;"},
      {"@Title only", "<b>Title only</b>"},
      {"@|text without a title", "text without a title"},
      {"a & b\rc", "a &amp; b\nc"},
      {"", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(TitledHintMarkup(C.Hint), C.Markup) << C.Hint;
}

TEST_F(ViewerWindow, PanEqualsTheMouseDelta) {
  const TPoint Start = Viewer().ScrollWindow().ScrollOrigin();
  const TPoint Empty = At({0, 250});
  ASSERT_TRUE(Drag(Empty, {Empty.X + 60, Empty.Y - 40}));
  // The origin moves against the mouse: dragging by (+60, -40) shows what lay further left and
  // further down, so it changes by (-60, +40).
  EXPECT_EQ(Viewer().ScrollWindow().ScrollOrigin(), (TPoint{Start.X - 60, Start.Y + 40}));
  const auto Shot = GrabWindow(Window);
  Shot->save(std::string(IW_BINARY_DIR) + "/editor-viewer-pan.png", "png");
}

// Each repaint of the map reaches the screen: after a pan the topic's pixels are where it moved to
// and gone from where it was, not an earlier picture of the back buffer.
TEST_F(ViewerWindow, TheScreenShowsEachRepaintOfTheMap) {
  const TFloatRect Box = A->Bounds();
  // Worked out once, before the pan, so these pixels stay where the topic was; Drawn looks at the
  // same box moved down by its second argument.
  const TPoint TopLeft = At({Box.Left, Box.Top}), BottomRight = At({Box.Right(), Box.Bottom()});
  const TPoint Empty = At({0, -250});
  auto Drawn = [&](const Glib::RefPtr<Gdk::Pixbuf>& Shot, int Down) {
    // The background colour comes from the same shot at a spot that is empty both before and after
    // the pan, so no colour is fixed in the test.
    const uint32_t Background = PixelAt(Shot, Empty.X, Empty.Y);
    int Count = 0;
    for (int Y = TopLeft.Y; Y <= BottomRight.Y; ++Y)
      for (int X = TopLeft.X; X <= BottomRight.X; ++X) Count += PixelAt(Shot, X, Y + Down) != Background;
    return Count;
  };
  const auto Before = GrabWindow(Window);
  ASSERT_GT(Drawn(Before, 0), 20);
  // The place 80 pixels lower has to be empty beforehand, or the last check would not show that
  // the topic moved there.
  EXPECT_EQ(Drawn(Before, 80), 0);
  ASSERT_TRUE(Drag(Empty, {Empty.X, Empty.Y + 80}));
  const auto After = GrabWindow(Window);
  EXPECT_EQ(Drawn(After, 0), 0);
  // A pan by whole pixels moves the picture without redrawing it differently, so the counts agree
  // exactly.
  EXPECT_EQ(Drawn(After, 80), Drawn(Before, 0));
}

TEST_F(ViewerWindow, DragOntoATopicIsOneUndoableStepAndEscapeRestores) {
  const std::string Before = DumpTopics(Map());
  // Left without a release, so the drag is still going when Escape arrives.
  ASSERT_TRUE(Drag(At(B->Position()), At({150, 0}), "", false));
  ASSERT_TRUE(Viewer().Mover().Dragging());
  ASSERT_TRUE(PressKeys({"Escape"}));
  // The button goes up only after the cancel, and that late release must not move anything either.
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  PumpFor(50);
  EXPECT_EQ(DumpTopics(Map()), Before);
  EXPECT_FALSE(Map().CanUndo());
  // The cancelled drag reloaded the document: its topics are new objects.
  A = Find("A");
  B = Find("B");

  ASSERT_TRUE(Drag(At(B->Position()), At(A->Position())));
  EXPECT_EQ(B->GetParent(), A);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  // Comparing the whole dump also catches a position or an order that undo would fail to bring
  // back.
  Map().Undo();
  EXPECT_EQ(DumpTopics(Map()), Before);
}

// A drag whose release goes elsewhere (a modal window takes the input, another window grabs the
// pointer) is cancelled as Escape cancels it: the topic goes back and the auto-scroll stops.
TEST_F(ViewerWindow, DragThatLosesTheMouseIsCancelled) {
  GdkSeat* Seat = gdk_display_get_default_seat(gdk_display_get_default());
  for (const bool Modal : {true, false}) {
    SCOPED_TRACE(Modal ? "modal window" : "pointer grab of another window");
    const std::string Before = DumpTopics(Map());
    {
      Gtk::Window Other(Modal ? Gtk::WINDOW_TOPLEVEL : Gtk::WINDOW_POPUP);
      // The grab ends and the button goes up whatever the checks find.
      const TScopeExit Release([&] {
        gdk_seat_ungrab(Seat);
        Other.hide();
        Xdotool({"mouseup", "1"});
        PumpFor(50);
      });
      // To the window's edge, where the auto-scroll runs.
      const TPoint From = At(Find("B")->Position());
      // Two pixels inside the right edge, with the button still held. B is looked up in each round
      // because the cancel of the round before replaced the topics.
      ASSERT_TRUE(Drag(From, {Widget.get_allocated_width() - 2, From.Y}, "", false));
      ASSERT_TRUE(Viewer().Mover().Dragging());
      ASSERT_TRUE(Viewer().Input().AutoScrollTimer().Enabled());
      Other.set_default_size(100, 100);
      if (Modal) {
        Other.set_transient_for(Window);
        Other.set_modal(true);
      }
      Other.show();
      ASSERT_TRUE(PumpUntil([&] { return Other.get_mapped(); }));
      // GDK grants a grab only to a window that is on screen, hence the wait for the mapping
      // above. The modal window needs no such call, as GTK gives it the input when it is shown.
      if (!Modal)
        ASSERT_EQ(gdk_seat_grab(Seat, Other.get_window()->gobj(), GDK_SEAT_CAPABILITY_ALL_POINTING, false, nullptr,
                                nullptr, nullptr, nullptr),
                  GDK_GRAB_SUCCESS);
      // The toolkit moves the pointer over to the new grab with the pointer's next event.
      ASSERT_TRUE(MoveTo(From));
      // Pressed must become false, not only Dragging: the viewer has to forget the button, or a
      // later motion could take the drag up again.
      ASSERT_TRUE(PumpUntil([&] { return !Viewer().Mover().Pressed(); }));
      EXPECT_EQ(DumpTopics(Map()), Before);
      EXPECT_FALSE(Viewer().Input().AutoScrollTimer().Enabled());
    }
    EXPECT_EQ(DumpTopics(Map()), Before) << "the release changes nothing";
    EXPECT_FALSE(Map().CanUndo());
  }
}

TEST_F(ViewerWindow, CtrlDragSelectsExactlyTheOverlappedTopics) {
  const TFloatRect BA = A->Bounds(), BB = B->Bounds();
  // The band starts 20 units outside A's corner and ends 5 units inside B's, so A is covered whole
  // and B only touched. Both count as selected.
  ASSERT_TRUE(Drag(At({BA.Left - 20, BA.Top - 20}), At({BB.Left + 5, BB.Top + 5}), "ctrl"));
  EXPECT_TRUE(A->Selected);
  EXPECT_TRUE(B->Selected);
  EXPECT_FALSE(C->Selected);
  EXPECT_FALSE(Root->Selected);
}

TEST_F(ViewerWindow, DoubleClickOnEmptyAreaAddsACentralTheme) {
  ASSERT_TRUE(MoveTo(At({0, -250})));
  ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetCentralThemeCount() == 2; }));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  // Waits long enough for a delayed reaction to the first of the two clicks to show itself, if
  // there were one.
  PumpFor(800);
  EXPECT_EQ(Map().GetCentralThemeCount(), 2) << "exactly one topic for the double click";
  EXPECT_NE(Map().Selection().GetSelectedElement(), nullptr) << "the deselect delay does not undo the selection";
}

TEST_F(ViewerWindow, WheelScrollsOrZoomsAsTheOptionsSay) {
  // By default the plain wheel zooms at the pointer and Ctrl with the wheel scrolls.
  const TPoint P = At({0, 250});
  ASSERT_TRUE(MoveTo(P));
  const TFloatPoint Under = Viewer().Transform().ClientToMap({static_cast<double>(P.X), static_cast<double>(P.Y)});
  // X reports the wheel as buttons: 4 is one notch up, 5 one notch down.
  ASSERT_TRUE(Xdotool({"click", "4"}));
  ASSERT_TRUE(PumpUntil([&] { return Viewer().Transform().Zoom() != 1; }));
  EXPECT_NEAR(Viewer().Transform().Zoom(), 1.1, 1e-9);
  // The map point that was under the pointer must still be there after zooming from 1 to 1.1. One
  // pixel is allowed because scrolling goes in whole pixels.
  const TFloatPoint After = Viewer().Transform().MapToClient(Under);
  EXPECT_LE(std::abs(After.X - P.X), 1);
  EXPECT_LE(std::abs(After.Y - P.Y), 1);

  TPoint Start = Viewer().ScrollWindow().ScrollOrigin();
  // Key and wheel go out in one xdotool call, so ctrl is down exactly for the notch. One notch
  // scrolls by 50 pixels.
  ASSERT_TRUE(Xdotool({"keydown", "ctrl", "click", "5", "keyup", "ctrl"}));
  ASSERT_TRUE(PumpUntil([&] { return Viewer().ScrollWindow().ScrollOrigin() != Start; }));
  EXPECT_EQ(Viewer().ScrollWindow().ScrollOrigin(), (TPoint{Start.X, Start.Y + 50}));

  // Swaps the two roles: the plain wheel now scrolls and the zoom stays at 1.1. The option is
  // shared by the process and is set back below.
  EditorOptions().SetCtrlScrollWheelZoom(true);
  Start = Viewer().ScrollWindow().ScrollOrigin();
  ASSERT_TRUE(Xdotool({"click", "4"}));
  ASSERT_TRUE(PumpUntil([&] { return Viewer().ScrollWindow().ScrollOrigin() != Start; }));
  EXPECT_EQ(Viewer().ScrollWindow().ScrollOrigin(), (TPoint{Start.X, Start.Y - 50}));
  EXPECT_NEAR(Viewer().Transform().Zoom(), 1.1, 1e-9);
  EditorOptions().SetCtrlScrollWheelZoom(false);
}

// A touch event of one finger through GTK's own dispatch.
void Touch(Gtk::Widget& W, GdkEventType Type, unsigned Finger, double X, double Y, guint32 Time) {
  GdkEvent* E = gdk_event_new(Type);
  // Freeing the event drops a reference on its window, so the event needs one of its own.
  E->touch.window = GDK_WINDOW(g_object_ref(W.get_window()->gobj()));
  // GDK treats the sequence as an opaque identity, so the finger's number can stand in for it. The
  // begin and end of one touch must carry the same number, and 0 would mean no sequence.
  E->touch.sequence = reinterpret_cast<GdkEventSequence*>(static_cast<uintptr_t>(Finger));
  E->touch.x = X;
  E->touch.y = Y;
  E->touch.time = Time;
  gdk_event_set_device(E, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(E);
  gdk_event_free(E);
}

TEST(TouchWindow, TwoFingerTapTakesTheBranchAndPressAndTapAsksForTheMenu) {
  InstallGtkPlatform();
  EnsureTestStyles();
  // The fixture is not used here because its control already exists when the test body starts,
  // whereas this query has to be in place while the control is constructed. It is taken out again
  // right after that.
  SetTouchCapabilitiesQuery([] { return tcReady | tcIntegratedTouch | tcMultiInput; });
  Gtk::Window Window;
  TMindMapViewerWidget Widget;
  SetTouchCapabilitiesQuery(nullptr);
  Window.set_default_size(800, 600);
  Window.add(Widget);
  TMindMap& Map = Widget.MindMap();
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  Root->SetLayoutMode(TLayoutMode::lmFree);
  TMindMapNode* A = Map.NewNode(Root, {300, 0});
  A->SetPosition({300, 0});
  TMindMapNode* A1 = Map.NewNode(A, {500, 0});
  A1->SetPosition({500, 0});
  Map.UpdateLayout();
  Map.Selection().SelectElement(nullptr);
  Widget.show();
  ASSERT_TRUE(ShowAndFocus(Window));
  ASSERT_TRUE(PumpUntil([&] { return Widget.get_allocated_width() > 100; }));
  TMindMapViewer& V = Widget.Viewer();
  V.CenterOnMapPoint({300, 0}, TScrollMotion::smJump);
  PumpFor(50);

  const TFloatPoint OnA = V.Transform().MapToClient(A->Position());
  // Two fingers come down 40 ms apart on either side of A's centre and are up by 160 ms, which
  // makes a tap. The times are only stamps in the events; nothing waits that long.
  Touch(Widget, GDK_TOUCH_BEGIN, 1, OnA.X - 10, OnA.Y, 1000);
  Touch(Widget, GDK_TOUCH_BEGIN, 2, OnA.X + 10, OnA.Y, 1040);
  Touch(Widget, GDK_TOUCH_END, 1, OnA.X - 10, OnA.Y, 1150);
  Touch(Widget, GDK_TOUCH_END, 2, OnA.X + 10, OnA.Y, 1160);
  PumpFor(50);
  EXPECT_EQ(Map.Selection().GetSelectedElement(), A);
  EXPECT_TRUE(A1->Selected) << "the two-finger tap takes the branch";

  std::vector<TViewPopup> Popups;
  V.OnPopupMenu = [&](TMindMapViewer&, TViewPopup Popup, TPoint) { Popups.push_back(Popup); };
  const TFloatPoint OnRoot = V.Transform().MapToClient(Root->Position());
  // Finger 3 rests on Root from 3000 to 3900 while finger 4 taps beside it from 3500 to 3600. The
  // menu must belong to what the resting finger holds, not to the tapped spot.
  Touch(Widget, GDK_TOUCH_BEGIN, 3, OnRoot.X, OnRoot.Y, 3000);
  Touch(Widget, GDK_TOUCH_BEGIN, 4, OnRoot.X + 200, OnRoot.Y + 100, 3500);
  Touch(Widget, GDK_TOUCH_END, 4, OnRoot.X + 200, OnRoot.Y + 100, 3600);
  Touch(Widget, GDK_TOUCH_END, 3, OnRoot.X, OnRoot.Y, 3900);
  ASSERT_TRUE(PumpUntil([&] { return !Popups.empty(); }));
  EXPECT_EQ(Popups[0], TViewPopup::vpContext);
  EXPECT_EQ(Map.Selection().GetSelectedElement(), Root) << "the pressing finger chose the element";
  // The handler refers to the local Popups, which is destroyed before the control.
  V.OnPopupMenu = nullptr;
}

}  // namespace
