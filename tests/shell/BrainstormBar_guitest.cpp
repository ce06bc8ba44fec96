// The brainstorm bar in the real editor window, with real keys: Ctrl+Shift+B shows it over the top
// right of the map with its input focused; three ideas typed one after the other, each confirmed
// with Enter, become three new central themes in that order, the last one selected, each its own
// undo step; Esc with text clears it and a second Esc hides the bar and gives the map the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "EditorWindowKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/BrainstormForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/IWUndoManagers.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "shell/gui/MindMapEditorFrm.h"

namespace {

using namespace iw;
using namespace iwtest;

class BrainstormBarGui : public TEditorWindowTest {
 protected:
  TBrainstormForm* Bar() { return Form().BrainstormBar(); }
  static bool Type(const std::string& Text) {
    const bool Ok = Xdotool({"type", "--delay", "40", Text});
    PumpFor(200);
    return Ok;
  }
  std::vector<std::string> Themes() {
    std::vector<std::string> T;
    for (TMindMapNode* N : Map().CentralThemes()) T.push_back(N->GetText());
    return T;
  }
};

TEST_F(BrainstormBarGui, IdeasTypedInARowBecomeCentralThemesAndEscapeReturnsToTheMap) {
  ASSERT_TRUE(ClickTopic("Trip"));
  const std::vector<std::string> Before = Themes();
  const int Steps = Map().GetUndoManager().UndoCount();
  ASSERT_TRUE(Keys({"ctrl+shift+b"}));
  ASSERT_TRUE(PumpUntil([&] { return Bar() && Bar()->get_mapped() && Bar()->InputEdit.has_focus(); }))
      << "Ctrl+Shift+B shows the bar with its input focused";
  // Over the top-right corner of the map.
  Gtk::Widget& Canvas = Form().EditorControl().Canvas();
  int BX = 0, BY = 0;
  ASSERT_TRUE(Bar()->translate_coordinates(Canvas, Bar()->get_allocated_width(), 0, BX, BY));
  EXPECT_NEAR(BX, Canvas.get_allocated_width(), 4);
  EXPECT_NEAR(BY, 0, 2);

  for (const char* Idea : {"Alpha", " Beta ", "Gamma"}) {
    ASSERT_TRUE(Type(Idea));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(PumpUntil([&] { return Bar()->InputEdit.get_text().empty(); })) << Idea << ": the input empties";
  }
  std::vector<std::string> Expected = Before;
  for (const char* Idea : {"Alpha", "Beta", "Gamma"}) Expected.push_back(Idea);
  EXPECT_EQ(Themes(), Expected);
  ASSERT_TRUE(Map().Selection().GetSelectedNode());
  EXPECT_EQ(Map().Selection().GetSelectedNode()->GetText(), "Gamma");
  EXPECT_EQ(Map().GetUndoManager().UndoCount(), Steps + 3) << "each idea is its own undo step";
  EXPECT_TRUE(Bar()->InputEdit.has_focus()) << "the input keeps the focus for the next idea";
  GrabWindow(*Window)->save(ArtefactPath("brainstorm-bar.png"), "png");

  // A blank line adds nothing and stays.
  ASSERT_TRUE(Type("   "));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_EQ(Themes(), Expected);
  EXPECT_EQ(Bar()->InputEdit.get_text(), "   ");

  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(Bar()->InputEdit.get_text(), "");
  EXPECT_TRUE(Bar()->get_visible()) << "the first Esc only clears the text";
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(PumpUntil([&] { return !Bar()->get_visible(); }));
  EXPECT_TRUE(PumpUntil([&] { return Canvas.has_focus(); })) << "the map has the keyboard focus again";
  EXPECT_EQ(Themes(), Expected);
}

}  // namespace
