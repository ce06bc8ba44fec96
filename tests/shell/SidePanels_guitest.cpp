// The side panels in the real editor window, with real keys and clicks: the note panel opens from
// the View menu and from a topic's note handle, and a note typed there with a bold word and a web
// address is the topic's note once the panel is left (the saved file shows its markup); the
// outline lists the map, selects with it both ways, renames in place as one undo step, indents
// with Tab and opens the note editor dialog from a row's note icon. Keys typed in a panel stay
// with it: Ctrl+B in a note is bold text, not a bold topic.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "EditorTestKit.h"
#include "EditorWindowKit.h"
#include "TestKit.h"
#include "editor/NodeCreatorTools.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/NoteEditorForms.h"
#include "editor/gui/NotePanels.h"
#include "editor/gui/OutlinerPanels.h"
#include "editor/gui/OutlinerTreeModels.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/gui/SmallControlWidgets.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

class SidePanelsGui : public TEditorWindowTest {
 protected:
  TRichEditEx& Memo() { return Form().Inspector().NotePanel().NoteMemo(); }
  Gtk::TreeView& Tree() { return Form().Inspector().OutlinerPanel().Treeview(); }
  // A row's cell in the tree's widget coordinates.
  Gdk::Rectangle RowArea(const TMindMapNode& N) {
    Gdk::Rectangle Area;
    const Gtk::TreeModel::Path Path = OutlinePathOf(Tree().get_model(), N);
    if (Path.empty()) return Area;
    Tree().get_cell_area(Path, *Tree().get_column(0), Area);
    int X = 0, Y = 0;
    Tree().convert_bin_window_to_widget_coords(Area.get_x(), Area.get_y(), X, Y);
    return {X, Y, Area.get_width(), Area.get_height()};
  }
  bool Type(const std::string& Text) {
    const bool Ok = Xdotool({"type", "--delay", "30", Text});
    PumpFor(150);
    return Ok;
  }
  // Types "hello world www.example.org" with "world" bold into the focused edit.
  // Each step waits for the edit to show the one before, so that a busy machine cannot reorder them.
  void TypeFormattedNote() {
    ASSERT_TRUE(Type("hello world"));
    ASSERT_TRUE(PumpUntil([&] { return Memo().GetUnicodeText() == "hello world"; }));
    ASSERT_TRUE(Keys({"shift+ctrl+Left"}));
    ASSERT_TRUE(PumpUntil([&] { return Memo().Selection() == std::make_pair(6, 11); }));
    ASSERT_TRUE(Keys({"ctrl+b"}));
    ASSERT_TRUE(PumpUntil(
        [&] { return SelectionStyleFormat(Memo().GetSelectionFontStyle()).Styles.Contains(TFontStyle::fsBold); }));
    ASSERT_TRUE(Keys({"End", "ctrl+b"}));
    ASSERT_TRUE(Type(" www.example.org"));
    ASSERT_TRUE(PumpUntil([&] { return Memo().GetUnicodeText() == "hello world www.example.org"; }));
  }
};

TEST_F(SidePanelsGui, ANoteTypedInTheNotePanelIsTheTopicsNoteOnceThePanelIsLeft) {
  ASSERT_TRUE(ClickTopic("Photo icon"));
  ASSERT_TRUE(ChooseFromMainMenu("View", {"Note"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().ActiveTab() == "NoteTab" && Memo().has_focus(); }))
      << "View > Note shows the note page with its text focused";
  EXPECT_FALSE(Memo().ReadOnly());
  TypeFormattedNote();
  EXPECT_TRUE(Map().IsModified()) << "typing marks the document at once";
  EXPECT_EQ(Map().GetUndoCount(), 0);
  GrabWindow(*Window)->save(ArtefactPath("editor-note-panel.png"), "png");

  // Leaving the panel for another topic stores the note as one undo step.
  ASSERT_TRUE(ClickTopic("Trip"));
  TMindMapNode* Photo = FindTopic(Map(), "Photo icon");
  EXPECT_EQ(Photo->GetNote(), "hello \\*world\\* www.example.org");
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Note");
  EXPECT_EQ(Memo().GetUnicodeText(), "") << "the panel follows the selection";

  // The note handle of the topic with the note shows the page again, with its note.
  ASSERT_TRUE(Keys({"ctrl+1"}));
  ASSERT_TRUE(ClickTopic("Photo icon"));
  TNodeCreatorTools& Tools = Form().Editor().Tools();
  ASSERT_TRUE(PumpUntil([&] { return Tools.GetTool(nctNote).Visible; }));
  ASSERT_TRUE(ClickMapPoint(Tools.GetToolPosition(nctNote)));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().ActiveTab() == "NoteTab" && Memo().has_focus(); }));
  EXPECT_EQ(Memo().GetUnicodeText(), "hello world www.example.org");

  // Saved, the file carries the note with its markup.
  ASSERT_TRUE(Form().CommitChanges());
  const TRunResult Dump = RunProgram({IW_IWDEV_PATH, "map-dump", MapFile});
  ASSERT_EQ(Dump.ExitCode, 0) << Dump.Err;
  EXPECT_NE(Dump.Out.find(R"("text":"Photo icon","text_format":"md1","note":"hello world www.example.org",)"
                          R"("note_format":"rtf1","note_markup":"hello \\*world\\* www.example.org")"),
            std::string::npos)
      << Dump.Out;
}

TEST_F(SidePanelsGui, TheOutlineSelectsWithTheMapRenamesInPlaceAndOpensTheNoteDialog) {
  ASSERT_TRUE(Keys({"ctrl+1"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().ActiveTab() == "OutlinerTab" && Tree().has_focus(); }));
  TMindMapNode* Photo = FindTopic(Map(), "Photo icon");
  TMindMapNode* Picture = FindTopic(Map(), "Picture & more");
  ASSERT_TRUE(PumpUntil([&] { return RowArea(*Picture).get_height() > 0; })) << "the outline lists the map";

  // Map to outline.
  ASSERT_TRUE(ClickTopic("Photo icon"));
  ASSERT_TRUE(PumpUntil([&] { return OutlineTopicAt(Tree().get_selection()->get_selected()) == Photo; }));
  // Outline to map.
  ASSERT_TRUE(ClickIn(Tree(), RowArea(*Picture)));
  ASSERT_TRUE(PumpUntil([&] { return Map().Selection().GetSelectedNode() == Picture; }));

  // F2 renames the row's topic: one undo step.
  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(Keys({"ctrl+a"}));
  ASSERT_TRUE(Type("Pictures"));
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(PumpUntil([&] { return Picture->GetText() == "Pictures"; }));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Text");

  // Tab in the outline indents the row's topic under its previous sibling instead of adding a
  // topic as it does on the map.
  const int Topics = Map().GetNodeCount();
  ASSERT_TRUE(Keys({"Tab"}));
  ASSERT_TRUE(PumpUntil([&] { return Picture->GetParent() == Photo; }));
  EXPECT_EQ(Map().GetNodeCount(), Topics);
  EXPECT_EQ(Map().GetUndoCount(), 2);
  EXPECT_EQ(Map().Selection().GetSelectedNode(), Picture);

  // The note icon of a row opens the note editor dialog on that topic.
  Photo->SetNote("first", tfPlain);
  Map().HierarchyChanged();
  PumpFor(150);
  const Gdk::Rectangle Row = RowArea(*Photo);
  std::vector<Gtk::CellRenderer*> Cells = Tree().get_column(0)->get_cells();
  Tree().get_column(0)->cell_set_cell_data(
      Tree().get_model(), Tree().get_model()->get_iter(OutlinePathOf(Tree().get_model(), *Photo)), false, false);
  int Start = 0, Width = 0;
  Tree().get_column(0)->get_cell_position(*Cells.at(1), Start, Width);
  std::string Title;
  const Glib::RefPtr<Glib::MainLoop> Loop = Glib::MainLoop::create();
  sigc::connection Poll = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* F = dynamic_cast<TNoteEditorForm*>(W); F && F->get_mapped() && F->DocMemo().has_focus()) {
            Title = F->get_title();
            auto* Ok = dynamic_cast<TKindButton*>(&F->OKBtn());
            EXPECT_TRUE(Ok && Ok->Kind() == TBitBtnKind::bkOK && Ok->IsDefault()) << "OK is a stock-kind button";
            EXPECT_TRUE(PressKeys({"End"}));
            EXPECT_TRUE(Xdotool({"type", "--delay", "30", " and second"}));
            EXPECT_TRUE(ClickWidget(F->OKBtn()));
            return false;
          }
        return true;
      },
      100);
  ASSERT_TRUE(ClickIn(Tree(), Gdk::Rectangle(Row.get_x() + Start, Row.get_y(), Width, Row.get_height())));
  EXPECT_TRUE(PumpUntil([&] { return Photo->GetNote() == "first and second"; }, 30000));
  Poll.disconnect();
  EXPECT_EQ(Title, "Edit Note - Photo icon");
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Note");
}

}  // namespace
