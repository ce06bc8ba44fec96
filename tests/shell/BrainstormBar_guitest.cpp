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
#include "editor/SpellCheckers.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/BrainstormForm.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/TextViewSpelling.h"
#include "foundation/IWUndoManagers.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "shell/gui/MindMapEditorFrm.h"

namespace {

using namespace iw;
using namespace iwtest;

// Ideas are typed into the bar of a real editor window, and the outcome is read back from the map,
// its selection, its undo count and the widgets. Keys go to whatever has the focus, so each test
// first waits until the bar is mapped and its input focused. One test follows ideas from the input
// into the map and the focus back to the canvas; the other follows a misspelled word from its
// underline through the context menu to the corrected theme.
class BrainstormBarGui : public TEditorWindowTest {
 protected:
  TBrainstormForm* Bar() { return Form().Bars().BrainstormBar(); }
  // The result only tells whether xdotool ran; the pause gives the window time to take in the
  // text, and the caller checks what arrived.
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
  // The selection starts on Trip, so finding Gamma selected later shows that adding ideas moved
  // it.
  ASSERT_TRUE(ClickTopic("Trip"));
  const std::vector<std::string> Before = Themes();
  const int Steps = Map().GetUndoManager().UndoCount();
  ASSERT_TRUE(Keys({"ctrl+shift+b"}));
  ASSERT_TRUE(PumpUntil([&] { return Bar() && Bar()->get_mapped() && Bar()->InputEdit.has_focus(); }))
      << "Ctrl+Shift+B shows the bar with its input focused";
  // Over the top-right corner of the map.
  Gtk::Widget& Canvas = Form().EditorControl().Canvas();
  int BX = 0, BY = 0;
  // The bar's point (width, 0) is its top right corner, here converted to canvas coordinates. On a
  // canvas 900 wide, BX may lie from 896 to 904 and BY from -2 to 2.
  ASSERT_TRUE(Bar()->translate_coordinates(Canvas, Bar()->get_allocated_width(), 0, BX, BY));
  EXPECT_NEAR(BX, Canvas.get_allocated_width(), 4);
  EXPECT_NEAR(BY, 0, 2);

  // The spaces around Beta are deliberate: the theme is expected without them. Waiting for the
  // input to empty keeps the next idea from being typed behind the last one.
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
  // The blanks have to remain for the next step, where the first Esc needs text to clear; on an
  // empty input Esc hides the bar.
  EXPECT_EQ(Bar()->InputEdit.get_text(), "   ");

  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(Bar()->InputEdit.get_text(), "");
  EXPECT_TRUE(Bar()->get_visible()) << "the first Esc only clears the text";
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(PumpUntil([&] { return !Bar()->get_visible(); }));
  EXPECT_TRUE(PumpUntil([&] { return Canvas.has_focus(); })) << "the map has the keyboard focus again";
  EXPECT_EQ(Themes(), Expected);
}

TEST_F(BrainstormBarGui, AMisspelledIdeaIsUnderlinedAndASuggestionFromTheInputsMenuReplacesIt) {
  TTempDir Words;
  // Of the words typed below only "tset" is missing from this dictionary, and "test" is there to
  // be suggested. Words is declared first so that its folder outlives the checker.
  TIWSpellChecker Checker(WriteTestDictionary(Words.Path(), {"a", "good", "idea", "test"}));
  ASSERT_TRUE(Keys({"ctrl+shift+b"}));
  ASSERT_TRUE(PumpUntil([&] { return Bar() && Bar()->get_mapped() && Bar()->InputEdit.has_focus(); }));
  ASSERT_NE(Bar()->Spelling(), nullptr) << "the input checks spelling as it is typed";
  const TEntrySpelling& Spelling = *Bar()->Spelling();
  ASSERT_TRUE(Type("a good tset"));
  using TR = TEntrySpelling::TCharRange;
  // In "a good tset" the last word starts at character 7, counted from 0, and is 4 long.
  ASSERT_TRUE(PumpUntil([&] { return Spelling.Underlined() == std::vector<TR>{{7, 4}}; }));
  GrabWindow(*Window)->save(ArtefactPath("brainstorm-spelling.png"), "png");

  // A right click on the word opens the input's menu headed by the suggestions.
  Gtk::Entry& Input = Bar()->InputEdit;
  PangoRectangle Char{};
  // Index 8 is the "s" of "tset", well inside the word. The text is plain ASCII, so characters and
  // bytes count the same.
  const int ByteIndex = gtk_entry_text_index_to_layout_index(Input.gobj(), 8);
  pango_layout_index_to_pos(gtk_entry_get_layout(Input.gobj()), ByteIndex, &Char);
  int LayoutX = 0, LayoutY = 0;
  Input.get_layout_offsets(LayoutX, LayoutY);
  int X = 0, Y = 0;
  // Pango measures in 1024ths of a pixel: x 61440 and width 8192 put the letter's middle at 65536,
  // which is pixel 64. The layout offsets are added because the text does not start at the entry's
  // corner.
  ASSERT_TRUE(Input.translate_coordinates(*Window, LayoutX + PANGO_PIXELS(Char.x + Char.width / 2),
                                          LayoutY + PANGO_PIXELS(Char.y + Char.height / 2), X, Y));
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"click", "3"}));
  Gtk::Menu* Menu = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    // A popup menu sits in a toplevel window of its own; being mapped and attached to this input
    // tells it from other menus.
    for (Gtk::Window* W : Gtk::Window::list_toplevels())
      if (auto* M = dynamic_cast<Gtk::Menu*>(W->get_child()); M && W->get_mapped() && M->get_attach_widget() == &Input)
        Menu = M;
    return Menu != nullptr;
  }));
  Gtk::MenuItem* First = dynamic_cast<Gtk::MenuItem*>(Menu->get_children().at(0));
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->get_label(), "test");
  First->activate();
  // Activating the item from code does not close the menu, and an open one would catch the Return
  // pressed below.
  Menu->popdown();
  ASSERT_TRUE(PumpUntil([&] { return Input.get_text() == "a good test"; })) << Input.get_text();
  EXPECT_TRUE(PumpUntil([&] { return Spelling.Underlined().empty(); }));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_TRUE(PumpUntil([&] { return Themes().back() == "a good test"; }));
}

}  // namespace
