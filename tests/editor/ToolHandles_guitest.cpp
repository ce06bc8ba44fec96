// The tool handles under a real display with real input: dragging the resize handle sets the
// topic's own minimum size, dragging the picture handle resamples the picture, each as one undo
// step.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>
#include <string>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/NodeDecorations.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Pictures.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

// Drives the tool handles with pointer input from xdotool in a real window and checks the document
// that results. The fixture builds a map with a central topic at (0, 0) and topic A at (300, 0),
// shows it and scrolls A to the centre. A test clicks A to bring up its handles, asks the editor's
// tools where a handle stands, drags it, then reads the topic, the undo history and the state
// after Undo. Map points turn into window pixels through the current transform, so the window must
// be shown and centred before a test computes where to press.
class HandleWindow : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    EditorOptions().SetTopicsHaveResizeTool(true);
    SetImageSourceCache(std::make_unique<TImageSourceCache>(Dir.File("sources")));
    Window.set_default_size(800, 600);
    Window.add(Widget);
    Map().SetImageCache(&Store);
    Map().InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Map().GetCentralTheme(0)->SetPosition({0, 0});
    Map().GetCentralTheme(0)->SetLayoutMode(TLayoutMode::lmFree);
    A = Map().NewNode(Map().GetCentralTheme(0), {300, 0});
    A->SetText("A", tfPlain);
    A->SetPosition({300, 0});
    Map().UpdateLayout();
    // Building the map must not count as undo steps: the tests expect a count of exactly 1 after
    // the drag.
    Map().ResetHistory("");
    Widget.show();
    ASSERT_TRUE(ShowAndFocus(Window));
    // GTK gives the widget its size some time after the window is shown, and centring on A needs
    // that size.
    ASSERT_TRUE(PumpUntil([&] { return Widget.get_allocated_width() > 100; }));
    Editor().CenterOnMapPoint({300, 0}, TScrollMotion::smJump);
    PumpFor(50);
  }
  void TearDown() override {
    // The source cache and the option belong to the whole program, so they are reset here for the
    // tests that follow.
    Map().SetImageCache(nullptr);
    SetImageSourceCache(nullptr);
    EditorOptions().SetTopicsHaveResizeTool(false);
  }
  TMindMap& Map() { return Widget.MindMap(); }
  TStorageMindMapEditor& Editor() { return Widget.Editor(); }
  TPoint At(const TFloatPoint& P) {
    const TFloatPoint C = Editor().Transform().MapToClient(P);
    return {static_cast<int>(std::lround(C.X)), static_cast<int>(std::lround(C.Y))};
  }
  bool MoveTo(TPoint P) {
    return Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(P.X), std::to_string(P.Y)});
  }
  // Presses the handle, moves in steps to the map point To and releases there.
  bool DragHandle(TToolId Handle, const TFloatPoint& To) {
    // Both ends are fixed in pixels before the button goes down, so the path does not depend on
    // how the view changes during the drag.
    const TPoint From = At(Editor().Tools().GetToolPosition(Handle));
    const TPoint Goal = At(To);
    if (!MoveTo(From) || !Xdotool({"mousedown", "1"})) return false;
    for (int I = 1; I <= 6; ++I) {
      // Multiplying before dividing makes the sixth step land exactly on Goal: from 400 to 460 the
      // pointer goes 410, 420 and so on to 460.
      if (!MoveTo({From.X + (Goal.X - From.X) * I / 6, From.Y + (Goal.Y - From.Y) * I / 6})) return false;
      PumpFor(30);
    }
    const bool Ok = Xdotool({"mouseup", "1"});
    PumpFor(100);
    return Ok;
  }
  bool Click(const TFloatPoint& P) {
    const bool Ok = MoveTo(At(P)) && Xdotool({"click", "1"});
    PumpFor(100);
    return Ok;
  }

  // Dir comes before Store because the store's folder is inside it and members are initialised in
  // the order of their declaration.
  TTempDir Dir;
  TFileBasedImageStore Store{Dir.File("images")};
  Gtk::Window Window;
  TMindMapEditorWidget Widget;
  TMindMapNode* A = nullptr;
};

TEST_F(HandleWindow, ResizeHandleSetsTheMinimumSizeAsOneStep) {
  ASSERT_TRUE(Click(A->Position()));
  ASSERT_EQ(Map().Selection().GetSelectedNode(), A);
  ASSERT_TRUE(Editor().Tools().GetTool(nctResizeTopic).Visible);
  // The handle stands 7 units outside the edge: 2 × (150 − 7) = 286 becomes 290; 2 × 40 is 80.
  ASSERT_TRUE(DragHandle(nctResizeTopic, {A->Position().X + 150, A->Position().Y + 40}));
  // Looked up again by its text, so that the checks do not rely on the node pointer from before
  // the drag.
  A = FindTopic(Map(), "A");
  EXPECT_NEAR(A->GetStyle().GetMinWidth(), 290, 10);
  EXPECT_NEAR(A->GetStyle().GetMinHeight(), 80, 10);
  EXPECT_GE(A->GetSize().X, 280);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Resize");
  GrabWindow(Window)->save(std::string(IW_BINARY_DIR) + "/handles-after-resize.png", "png");
  Map().Undo();
  // Undo must take the attribute away again, not just write back a smaller width.
  EXPECT_FALSE(FindTopic(Map(), "A")->GetStyle().IsAssigned(TNodeStyleAttr::nsaMinWidth));
}

TEST_F(HandleWindow, PictureHandleResamplesThePictureAsOneStep) {
  TPicture Picture;
  Picture.Assign(TPngImage(400, 200, TPngColorType::RGB));
  // The test owns the source and the embedded image gets a raw pointer, so Source has to live
  // through the drag.
  const std::unique_ptr<TImageSource> Source = AddImageSource(&Picture);
  const std::string Key = Store.AddImage(&Picture, 100);
  A->SetEmbeddedImage(Key);
  A->GetEmbeddedImage()->SetSource(Source.get());
  Map().UpdateLayout();
  Map().ResetHistory("");
  ASSERT_TRUE(Click(A->Position()));
  ASSERT_TRUE(Editor().Tools().GetTool(nctPictureResize).Visible);
  const double Scale = A->GetEmbeddedImage()->GetPictureScale();
  // Drags the handle's corner twice as far from the picture's centre.
  const TFloatRect R = TNodeDecorations(*A).GetEmbeddedImageRect();
  const TFloatPoint Centre{R.Left + R.Width / 2, R.Top + R.Height / 2};
  const TFloatPoint Handle = Editor().Tools().GetToolPosition(nctPictureResize);
  // The handle stands a little off the top right corner, and that offset is added to the goal.
  // With the centre at 300, the right edge at 350 and the handle at 357, the goal is 300 + 100 + 7
  // = 407, which puts the corner at 400.
  ASSERT_TRUE(DragHandle(nctPictureResize, {Centre.X + 2 * (R.Right() - Centre.X) + Handle.X - R.Right(),
                                            Centre.Y + 2 * (R.Top - Centre.Y) + Handle.Y - R.Top}));
  const TEmbeddedImage* I = FindTopic(Map(), "A")->GetEmbeddedImage();
  ASSERT_NE(I, nullptr);
  EXPECT_NE(I->GetKey(), Key);
  ASSERT_TRUE(I->GetSurface());
  // 200 is no multiple of 16; its neighbours 192 and 208 both pass.
  EXPECT_NEAR(I->GetSurface()->GetWidth(), 192, 16) << "twice the 100 pixels, in steps of 16";
  EXPECT_DOUBLE_EQ(I->GetPictureScale(), Scale);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Scale Image");
  GrabWindow(Window)->save(std::string(IW_BINARY_DIR) + "/handles-after-picture.png", "png");
  Map().Undo();
  EXPECT_EQ(FindTopic(Map(), "A")->GetEmbeddedImageKey(), Key);
}

}  // namespace
