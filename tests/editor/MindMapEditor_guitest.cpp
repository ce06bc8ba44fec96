// The editing control under a real display with real input: F2, typing and Enter, Escape, Tab and
// Escape, dragging the add-child handle, and a file dropped from another window.
#include <gtest/gtest.h>
#include <glibmm/convert.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <cmath>
#include <string>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "gui/GuiDriver.h"
#include "model/IWFilers.h"
#include "model/IWMindMapsNodes.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

class EditorWindow : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    Window.set_default_size(800, 600);
    Window.add(Widget);
    Map().InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map().GetCentralTheme(0);
    Root->SetPosition({0, 0});
    Root->SetLayoutMode(TLayoutMode::lmFree);
    A = Map().NewNode(Root, {300, 0});
    A->SetText("A", tfPlain);
    A->SetPosition({300, 0});
    Map().UpdateLayout();
    Map().ResetHistory("");
    Widget.show();
    ASSERT_TRUE(ShowAndFocus(Window));
    ASSERT_TRUE(PumpUntil([&] { return Widget.get_allocated_width() > 100; }));
    Editor().CenterOnMapPoint({150, 0}, TScrollMotion::smJump);
    PumpFor(50);
  }
  TMindMap& Map() { return Widget.MindMap(); }
  TStorageMindMapEditor& Editor() { return Widget.Editor(); }
  TPoint At(const TFloatPoint& P) {
    const TFloatPoint C = Editor().MapToClient(P);
    return {static_cast<int>(std::lround(C.X)), static_cast<int>(std::lround(C.Y))};
  }
  bool MoveTo(TPoint P) { return Xdotool({"mousemove", "--window", Id(), std::to_string(P.X), std::to_string(P.Y)}); }
  bool Click(TPoint P) {
    const bool Ok = MoveTo(P) && Xdotool({"click", "1"});
    PumpFor(100);
    return Ok;
  }
  bool Keys(const std::vector<std::string>& K) {
    const bool Ok = PressKeys(K);
    PumpFor(150);
    return Ok;
  }
  std::string Id() { return XWindowId(Window); }

  Gtk::Window Window;
  TMindMapEditorWidget Widget;
  TMindMapNode *Root = nullptr, *A = nullptr;
};

TEST_F(EditorWindow, TypingAndEnterIsOneEditTextStepAndEscapeLeavesNone) {
  ASSERT_TRUE(Click(At(A->Position())));
  ASSERT_EQ(Map().GetSelectedNode(), A);
  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(PumpUntil([&] { return Widget.TextEdit().is_visible() && Widget.TextEdit().has_focus(); }));
  ASSERT_TRUE(Keys({"ctrl+a"}));
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Hello wörld"}));
  PumpFor(200);
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_FALSE(Widget.TextEdit().is_visible());
  EXPECT_NE(FindTopic(Map(), "Hello wörld"), nullptr);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Text");
  GrabWindow(Window)->save(std::string(IW_BINARY_DIR) + "/editor-after-edit.png", "png");

  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "xyz"}));
  PumpFor(100);
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_NE(FindTopic(Map(), "Hello wörld"), nullptr);

  ASSERT_TRUE(Keys({"Tab"}));
  ASSERT_TRUE(PumpUntil([&] { return Widget.TextEdit().is_visible(); }));
  EXPECT_EQ(FindTopic(Map(), "Hello wörld")->GetChildCount(), 1);
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(FindTopic(Map(), "Hello wörld")->GetChildCount(), 0);
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(EditorWindow, DraggingHandleZeroAddsAChildAtTheDropPoint) {
  ASSERT_TRUE(Click(At(A->Position())));
  ASSERT_TRUE(Editor().Tools().GetTool(nctAddChild).Visible);
  const TPoint From = At(Editor().Tools().GetToolPosition(nctAddChild));
  const TFloatPoint Goal{550, 180};
  const TPoint To = At(Goal);
  ASSERT_TRUE(MoveTo(From));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  for (int I = 1; I <= 6; ++I) {
    ASSERT_TRUE(MoveTo({From.X + (To.X - From.X) * I / 6, From.Y + (To.Y - From.Y) * I / 6}));
    PumpFor(20);
  }
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  PumpFor(100);
  A = FindTopic(Map(), "A");
  ASSERT_EQ(A->GetChildCount(), 1);
  EXPECT_NEAR(A->GetChild(0)->Position().X, Goal.X, 3);
  EXPECT_NEAR(A->GetChild(0)->Position().Y, Goal.Y, 3);
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_EQ(Map().GetUndoCaption(), "Add Topic");
}

TEST_F(EditorWindow, FileDroppedFromAnotherWindowBecomesALinkedTopic) {
  TTempDir Dir;
  const std::string File = Dir.File("Notes.txt");
  WriteFile(File, "x");
  Gtk::Window Source;
  Gtk::Button Handle("drag me");
  Source.add(Handle);
  Source.set_default_size(120, 60);
  Source.move(0, 0);
  Handle.drag_source_set({Gtk::TargetEntry("text/uri-list")}, Gdk::BUTTON1_MASK, Gdk::ACTION_COPY | Gdk::ACTION_LINK);
  Handle.signal_drag_data_get().connect([&](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& Data, guint, guint) {
    Data.set_uris({Glib::filename_to_uri(File)});
  });
  Handle.show();
  Source.show();
  PumpFor(200);
  Window.move(200, 100);
  PumpFor(200);
  const std::string SourceId = XWindowId(Source);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", SourceId, "60", "30"}));
  PumpFor(50);
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  const TPoint Empty = At({150, 250});
  for (int I = 1; I <= 10; ++I) {
    ASSERT_TRUE(Xdotool({"mousemove", "--window", SourceId, std::to_string(60 + I * 3), std::to_string(30 + I * 3)}));
    PumpFor(30);
  }
  for (int I = 0; I < 5; ++I) {
    ASSERT_TRUE(MoveTo({Empty.X + I, Empty.Y}));
    PumpFor(60);
  }
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return FindTopic(Map(), "Notes.txt") != nullptr; }));
  TMindMapNode* N = FindTopic(Map(), "Notes.txt");
  EXPECT_TRUE(N->HasLink());
  EXPECT_NEAR(N->Position().X, 154, 3);
}

}  // namespace
