// The "Mind Map Style" dialog from the style panel of the real editor window: a change on the
// Topics page repaints the map and is one undo step, OK without a change records nothing, and what
// Apply wrote stays when the dialog is cancelled afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EditorWindowKit.h"
#include "TestKit.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/styles/MindMapStyling.h"
#include "styles/gui/MapStyleFrm.h"
#include "styles/gui/StylePanels.h"

namespace {

using namespace iw;
using namespace iwtest;

// Each test builds a TFormDriver first, then calls OpenDialog and waits in Closed. The driver's
// first function tells when the form is ready, its second works the dialog, and the test checks
// the map afterwards.
class MapStyleDialog : public TEditorWindowTest {
 protected:
  // Mind Map Style shows the style panel with nothing selected; its "More" opens the dialog.
  bool OpenDialog() {
    // The button is there before the panel shows it, so the reference can be taken now and its
    // mapping awaited after the menu choice.
    Gtk::Button& More = Form().Inspector().StylePanel().MindMapStyleBtn;
    if (!ChooseFromMainMenu("Style", {"Mind Map Style"}) || !PumpUntil([&] { return More.get_mapped(); })) return false;
    // The menu lets go of the pointer first.
    PumpFor(300);
    return ClickWidget(More);
  }
  // Both conditions are needed: no form is shown before the dialog appears either, and a driver
  // that has acted may still have its form on screen.
  bool Closed(const TFormDriver<TMindMapStyleForm>& Driver) {
    return PumpUntil([&] { return Driver.Acted() && !ShownForm<TMindMapStyleForm>(); });
  }
  // The pixels of the window inside the topic's box.
  std::vector<uint32_t> TopicPixels(const std::string& Text) {
    const TFloatRect B = FindTopic(Map(), Text)->Bounds();
    // Bounds are in map coordinates. They go through the editor's transform to the canvas and from
    // there to the window, whose picture is read.
    const TFloatPoint A = Form().Editor().Transform().MapToClient({B.Left, B.Top});
    const TFloatPoint Z = Form().Editor().Transform().MapToClient({B.Left + B.Width, B.Top + B.Height});
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    Gtk::Widget& Canvas = Form().EditorControl().Canvas();
    // Rounding the near corner up and the far one down keeps to pixels wholly inside the box: from
    // 10.3 to 50.7 gives 11 and 50, and the loop reads columns 11 to 49.
    Canvas.translate_coordinates(*Window, static_cast<int>(std::ceil(A.X)), static_cast<int>(std::ceil(A.Y)), X0, Y0);
    Canvas.translate_coordinates(*Window, static_cast<int>(Z.X), static_cast<int>(Z.Y), X1, Y1);
    PumpFor(200);
    const Glib::RefPtr<Gdk::Pixbuf> Shot = GrabWindow(*Window);
    std::vector<uint32_t> Pixels;
    // A failed grab gives an empty list, which the caller's size checks turn into a test failure.
    if (!Shot) return Pixels;
    for (int Y = std::max(Y0, 0); Y < std::min(Y1, Shot->get_height()); ++Y)
      for (int X = std::max(X0, 0); X < std::min(X1, Shot->get_width()); ++X) Pixels.push_back(PixelAt(Shot, X, Y));
    return Pixels;
  }
};

TEST_F(MapStyleDialog, ATransparentTopicFillRepaintsTheMapAsOneUndoStep) {
  const std::vector<uint32_t> Before = TopicPixels("Trip");
  ASSERT_GT(Before.size(), 100u);
  const int Steps = Map().GetUndoCount();
  // Set while the dialog is up and checked once it has closed.
  bool Checked = false;
  int Page = -1;
  TFormDriver<TMindMapStyleForm> Driver(
      [](TMindMapStyleForm& F) { return F.NodeStyleFrame.MakeTransparentBtn.get_mapped(); },
      [&](TMindMapStyleForm& F) {
        Page = F.PageControl.get_current_page();
        if (Glib::RefPtr<Gdk::Pixbuf> Shot = GrabWindow(*F.HostWindow()))
          Shot->save(std::string(IW_BINARY_DIR) + "/map-style-dialog.png", "png");
        ClickWidget(F.NodeStyleFrame.MakeTransparentBtn);
        // The result of the wait is not used: after a timeout Checked stays false and OK is still
        // clicked, so the test fails at its expectation instead of leaving the dialog open.
        PumpUntil([&] { return F.NodeStyleFrame.CheckBox(TNodeStyleAttr::nsaFillColor).get_active(); });
        Checked = F.NodeStyleFrame.CheckBox(TNodeStyleAttr::nsaFillColor).get_active();
        ClickWidget(F.OKBtn);
      });
  ASSERT_TRUE(OpenDialog());
  ASSERT_TRUE(Closed(Driver));
  EXPECT_EQ(Page, TMindMapStyleForm::NodesTab);
  EXPECT_TRUE(Checked) << "a touched value becomes the map's own";

  const TNodeStyle& Topics = Map().GetMapStyle().GetNodeStyle();
  EXPECT_TRUE(Topics.IsAssigned(TNodeStyleAttr::nsaFillColor));
  // Transparent is a value of its own: the attribute is assigned and holds clNone, which differs
  // from having no fill colour set.
  EXPECT_EQ(Topics.RawFillColor(), clNone);
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Mind Map Style");
  EXPECT_TRUE(Map().IsModified());

  const std::vector<uint32_t> After = TopicPixels("Trip");
  // The pixels are compared by index, so both lists must cover an equally large box.
  ASSERT_EQ(After.size(), Before.size());
  size_t Changed = 0;
  for (size_t I = 0; I < Before.size(); ++I) Changed += Before[I] != After[I];
  // Text and border may keep their pixels, so a quarter is enough: of 4000 pixels at least 1001
  // must differ.
  EXPECT_GT(Changed, Before.size() / 4) << "the topic's fill is no longer painted";
}

TEST_F(MapStyleDialog, OKWithoutAChangeRecordsNothingAndApplyOutlivesCancel) {
  ASSERT_FALSE(Map().IsModified());
  // This count serves both rounds, as the first must add no step.
  const int Steps = Map().GetUndoCount();
  TFormDriver<TMindMapStyleForm> Unchanged([](TMindMapStyleForm& F) { return F.OKBtn.get_mapped(); },
                                           [](TMindMapStyleForm& F) { ClickWidget(F.OKBtn); });
  ASSERT_TRUE(OpenDialog());
  ASSERT_TRUE(Closed(Unchanged));
  EXPECT_EQ(Map().GetUndoCount(), Steps);
  EXPECT_FALSE(Map().IsModified());

  TFormDriver<TMindMapStyleForm> Applied([](TMindMapStyleForm& F) { return F.ApplyBtn.get_mapped(); },
                                         [&](TMindMapStyleForm& F) {
                                           ClickWidget(F.NodeStyleFrame.MakeTransparentBtn);
                                           ClickWidget(F.ApplyBtn);
                                           // Apply's step must be recorded before Cancel is
                                           // clicked, or the test would not show that Cancel
                                           // leaves applied changes alone.
                                           PumpUntil([&] { return Map().GetUndoCount() == Steps + 1; });
                                           ClickWidget(F.CancelBtn);
                                         });
  ASSERT_TRUE(OpenDialog());
  ASSERT_TRUE(Closed(Applied));
  // Still one step: Cancel neither took it back nor added another.
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Mind Map Style");
  EXPECT_EQ(Map().GetMapStyle().GetNodeStyle().RawFillColor(), clNone);

  Map().Undo();
  // Undo removes the assignment itself, not just the colour.
  EXPECT_FALSE(Map().GetMapStyle().GetNodeStyle().IsAssigned(TNodeStyleAttr::nsaFillColor));
}

}  // namespace
