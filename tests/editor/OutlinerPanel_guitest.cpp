// The outline panel beside a real editor control, with real input: selecting rows and topics both
// ways, F2 renaming, Tab indenting, ticking a check box, dragging a row onto another, adding a
// topic and cancelling it, undo, redo or another document while a new topic is named, the focus
// leaving a row's edit, the empty-list message, the mode kept in the form state, and edits of the
// map changing the rows in place.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/menu.h>
#include <gtkmm/paned.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/OutlinerPanels.h"
#include "editor/gui/OutlinerTreeModels.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/ScopeExit.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

class OutlinerWindow : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    Map().InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map().GetCentralTheme(0);
    Root->SetLayoutMode(TLayoutMode::lmFree);
    A = Add(Root, "A", {200, -60});
    B = Add(Root, "B", {200, 0});
    C = Add(Root, "C", {200, 60});
    C->SetCheckboxMode(cbmCheckbox);
    Map().UpdateLayout();
    Map().ResetHistory("");
    Panel = std::make_unique<TOutlinerPanel>(Map(), Widget.Editor());
    Paned.pack1(*Panel, false, false);
    Paned.pack2(Widget, true, false);
    Paned.set_position(260);
    Layout.pack_start(Paned, Gtk::PACK_EXPAND_WIDGET);
    Layout.pack_start(Field, Gtk::PACK_SHRINK);
    Window.add(Layout);
    Window.set_default_size(900, 600);
    Layout.show_all();
    ASSERT_TRUE(ShowAndFocus(Window));
    ASSERT_TRUE(PumpUntil([&] { return Tree().get_allocated_height() > 100 && RowArea(Root).get_height() > 0; }));
  }
  void TearDown() override {
    Paned.remove(*Panel);
    Panel.reset();
  }
  TMindMap& Map() { return Widget.MindMap(); }
  Gtk::TreeView& Tree() { return Panel->Treeview(); }
  TMindMapNode* Add(TMindMapNode* Parent, const std::string& Text, TFloatPoint At) {
    TMindMapNode* N = Map().NewNode(Parent, At);
    N->SetText(Text, tfPlain);
    N->SetPosition(At);
    return N;
  }
  Gtk::TreeModel::Path PathOf(const TMindMapNode* N) { return OutlinePathOf(Tree().get_model(), *N); }
  // A row's cell in the tree widget's coordinates.
  Gdk::Rectangle RowArea(const TMindMapNode* N) {
    Gdk::Rectangle Area;
    const Gtk::TreeModel::Path Path = PathOf(N);
    if (Path.empty()) return Area;
    Tree().get_cell_area(Path, *Tree().get_column(0), Area);
    int X = 0, Y = 0;
    Tree().convert_bin_window_to_widget_coords(Area.get_x(), Area.get_y(), X, Y);
    return Gdk::Rectangle(X, Y, Area.get_width(), Area.get_height());
  }
  // The part of a row that one of its renderers draws (0 the check box, 2 the text).
  Gdk::Rectangle CellPart(const TMindMapNode* N, int Renderer) {
    const Gdk::Rectangle Row = RowArea(N);
    int Start = 0, Width = 0;
    // The renderers' sizes are those of the row whose data they hold.
    Tree().get_column(0)->cell_set_cell_data(Tree().get_model(), Tree().get_model()->get_iter(PathOf(N)), false, false);
    std::vector<Gtk::CellRenderer*> Cells = Tree().get_column(0)->get_cells();
    Tree().get_column(0)->get_cell_position(*Cells.at(static_cast<size_t>(Renderer)), Start, Width);
    if (Renderer == 2) Width = 30;
    return Gdk::Rectangle(Row.get_x() + Start, Row.get_y(), Width, Row.get_height());
  }
  bool ClickRow(const TMindMapNode* N) {
    const bool Ok = ClickIn(Tree(), CellPart(N, 2));
    PumpFor(150);
    return Ok;
  }
  bool Keys(const std::vector<std::string>& K) {
    const bool Ok = PressKeys(K);
    PumpFor(200);
    return Ok;
  }
  TMindMapNode* SelectedRowTopic() { return OutlineTopicAt(Tree().get_selection()->get_selected()); }
  bool Type(const std::string& Text) {
    const bool Ok = Xdotool({"type", "--delay", "30", Text});
    PumpFor(150);
    return Ok;
  }

  Gtk::Window Window;
  Gtk::Box Layout{Gtk::ORIENTATION_VERTICAL};
  Gtk::Paned Paned{Gtk::ORIENTATION_HORIZONTAL};
  // A text field below the outline and the map, to take the focus.
  Gtk::Entry Field;
  TMindMapEditorWidget Widget;
  std::unique_ptr<TOutlinerPanel> Panel;
  TMindMapNode* Root = nullptr;
  TMindMapNode* A = nullptr;
  TMindMapNode* B = nullptr;
  TMindMapNode* C = nullptr;
};

TEST_F(OutlinerWindow, RowsAndTopicsSelectEachOther) {
  EXPECT_TRUE(Panel->Active());
  EXPECT_FALSE(Panel->EmptyListLabel().is_visible());
  EXPECT_EQ(Tree().get_model()->children().size(), 1u);
  EXPECT_TRUE(Tree().row_expanded(PathOf(Root)));
  ASSERT_TRUE(ClickRow(B));
  EXPECT_EQ(Map().Selection().GetSelectedNode(), B);
  EXPECT_EQ(Map().GetUndoCount(), 0);
  Map().Selection().SelectElement(C);
  PumpFor(50);
  EXPECT_EQ(SelectedRowTopic(), C);
  Map().Selection().SelectElement(nullptr);
  PumpFor(50);
  EXPECT_EQ(SelectedRowTopic(), nullptr);
  // Out of sight the panel keeps no rows.
  Panel->SetSuspended(true);
  EXPECT_FALSE(Tree().get_model());
  Panel->SetSuspended(false);
  ASSERT_TRUE(Tree().get_model());
  EXPECT_TRUE(Tree().row_expanded(PathOf(Root)));
}

TEST_F(OutlinerWindow, RightClickShowsThePopupAndSyncedActionsTakeTheFormsKeys) {
  const Gdk::Rectangle Row = CellPart(B, 2);
  int X = 0, Y = 0;
  ASSERT_TRUE(Tree().translate_coordinates(Window, Row.get_x() + 10, Row.get_y() + Row.get_height() / 2, X, Y));
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"click", "3"}));
  ASSERT_TRUE(PumpUntil([&] { return Panel->TreePopup().get_visible(); }));
  EXPECT_EQ(Panel->FocusedTopic(), B);
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_FALSE(Panel->TreePopup().get_visible());

  TActionList FormActions;
  FormActions.AddAction("cutaction").SetShortCut(scCtrl | 'X');
  FormActions.AddAction("MoveUpAction").SetShortCut(scCtrl | 'U');
  Panel->CopySyncedShortcuts(FormActions);
  EXPECT_EQ(Panel->Action(TOutlineAction::oaCut).ShortCut(), scCtrl | 'X');
  EXPECT_EQ(Panel->Action(TOutlineAction::oaMoveUp).ShortCut(), scCtrl | vkUp) << "not a synced action";
  EXPECT_EQ(Panel->Action(TOutlineAction::oaCopy).ShortCut(), scNone);
}

TEST_F(OutlinerWindow, F2RenamesTheTopicInOneStepAndEscapeLeavesIt) {
  ASSERT_TRUE(ClickRow(A));
  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(PumpUntil([&] { return Panel->Editing(); }));
  auto* Entry = dynamic_cast<Gtk::Entry*>(Tree().get_focus_child());
  ASSERT_NE(Entry, nullptr);
  EXPECT_EQ(Entry->get_text(), "A");
  // Tab does nothing while editing; Ctrl+Right reaches the edit, not the action that indents.
  ASSERT_TRUE(Keys({"Tab", "ctrl+Right"}));
  EXPECT_TRUE(Panel->Editing());
  EXPECT_EQ(A->GetParent(), Root);
  EXPECT_EQ(Map().GetUndoCount(), 0);
  ASSERT_TRUE(Keys({"ctrl+a"}));
  ASSERT_TRUE(Type("Alpha"));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_FALSE(Panel->Editing());
  EXPECT_EQ(A->GetText(), "Alpha");
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Text");
  EXPECT_EQ(Panel->Action(TOutlineAction::oaMoveDown).ShortCut(), scCtrl | vkDown) << "shortcuts come back";

  ASSERT_TRUE(Keys({"F2"}));
  ASSERT_TRUE(PumpUntil([&] { return Panel->Editing(); }));
  ASSERT_TRUE(Type("zzz"));
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(A->GetText(), "Alpha");
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(OutlinerWindow, TabIndentsAndShiftTabOutdents) {
  ASSERT_TRUE(ClickRow(B));
  ASSERT_TRUE(Keys({"Tab"}));
  EXPECT_EQ(B->GetParent(), A);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(SelectedRowTopic(), B) << "the moved topic's row stays selected";
  EXPECT_TRUE(Tree().row_expanded(PathOf(A)));
  ASSERT_TRUE(Keys({"shift+Tab"}));
  EXPECT_EQ(B->GetParent(), Root);
  EXPECT_EQ(Map().GetUndoCount(), 2);
  // Outdented, B follows A again; Ctrl+Up moves it up among its siblings.
  EXPECT_EQ(Root->GetChild(1), B);
  ASSERT_TRUE(Keys({"ctrl+Up"}));
  EXPECT_EQ(Root->GetChild(0), B);
  EXPECT_EQ(Map().GetUndoCount(), 3);
}

TEST_F(OutlinerWindow, ClickingTheCheckBoxTicksTheTopic) {
  ASSERT_TRUE(ClickIn(Tree(), CellPart(C, 0)));
  ASSERT_TRUE(PumpUntil([&] { return C->IsChecked(); }));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().Selection().GetSelectedNode(), C);
  PumpFor(100);
  // Space gives B a box, then ticks it; the text is not edited.
  ASSERT_TRUE(ClickRow(B));
  ASSERT_TRUE(Keys({"space"}));
  EXPECT_TRUE(B->HasCheckbox());
  EXPECT_FALSE(B->IsChecked());
  ASSERT_TRUE(Keys({"space"}));
  EXPECT_TRUE(B->IsChecked());
  EXPECT_FALSE(Panel->Editing());
  EXPECT_EQ(Map().GetUndoCount(), 3);
  ASSERT_TRUE(Keys({"space"}));
  EXPECT_FALSE(B->IsChecked());
  PumpFor(100);
  // The TODO list no longer holds the ticked topic; the DONE list does.
  Panel->SetMode(TOutlinerMode::omUnchecked);
  EXPECT_EQ(Panel->Rows().Topics(), std::vector<TMindMapNode*>{B});
  // A change in the map updates the list.
  Map().Selection().SelectElement(B);
  Map().ContentCommands().SetCheckboxMode(cbmNone, 0);
  ASSERT_TRUE(PumpUntil([&] { return Panel->EmptyListLabel().is_visible(); }));
  EXPECT_EQ(Panel->EmptyListLabel().get_text(), "Empty Mind Map - or all topics filtered");
  ASSERT_TRUE(ClickWidget(Panel->FilterButton(TOutlinerMode::omChecked)));
  PumpFor(100);
  EXPECT_EQ(Panel->Mode(), TOutlinerMode::omChecked);
  EXPECT_FALSE(Panel->EmptyListLabel().is_visible());
  EXPECT_EQ(Panel->Rows().Topics(), std::vector<TMindMapNode*>{C});
}

TEST_F(OutlinerWindow, DraggingARowOntoAnotherMovesTheTopicInOneStep) {
  const Gdk::Rectangle From = CellPart(C, 2);
  const Gdk::Rectangle To = RowArea(A);
  int X = 0, Y = 0, TX = 0, TY = 0;
  ASSERT_TRUE(Tree().translate_coordinates(Window, From.get_x() + 10, From.get_y() + From.get_height() / 2, X, Y));
  ASSERT_TRUE(Tree().translate_coordinates(Window, To.get_x() + 60, To.get_y() + To.get_height() / 2, TX, TY));
  const std::string Id = XWindowId(Window);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", Id, std::to_string(X), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  PumpFor(100);
  for (int I = 1; I <= 10; ++I) {
    ASSERT_TRUE(Xdotool(
        {"mousemove", "--window", Id, std::to_string(X + (TX - X) * I / 10), std::to_string(Y + (TY - Y) * I / 10)}));
    PumpFor(40);
  }
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return C->GetParent() == A; }));
  EXPECT_EQ(A->GetChild(0), C);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Change Parent");
}

TEST_F(OutlinerWindow, AddedTopicIsEditedAndEscapeRemovesIt) {
  ASSERT_TRUE(ClickRow(B));
  Panel->Action(TOutlineAction::oaAddChild).Execute();
  ASSERT_TRUE(PumpUntil([&] { return Panel->Editing(); }));
  EXPECT_EQ(Map().GetNodeCount(), 5);
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(Map().GetNodeCount(), 4);
  EXPECT_EQ(Map().GetUndoCount(), 0);
  EXPECT_EQ(Map().Selection().GetSelectedNode(), B);

  Panel->Action(TOutlineAction::oaAddSibling).Execute();
  ASSERT_TRUE(PumpUntil([&] { return Panel->Editing(); }));
  ASSERT_TRUE(Type("New"));
  ASSERT_TRUE(Keys({"Return"}));
  TMindMapNode* New = FindTopic(Map(), "New");
  ASSERT_NE(New, nullptr);
  EXPECT_EQ(New->GetParent(), Root);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Topic");
  PumpFor(100);
  EXPECT_EQ(SelectedRowTopic(), New);
}

// Every selected element is a topic the map holds.
bool SelectionHeld(TMindMap& Map) {
  for (TMindMapElement* E : Map.Selection().GetSelection(etsAll))
    if (!Map.ContainsNode(E)) return false;
  return true;
}

// The texts of a topic's children in order.
std::vector<std::string> ChildTexts(const TMindMapNode* Topic) {
  std::vector<std::string> Texts;
  for (int I = 0; Topic && I < Topic->GetChildCount(); ++I) Texts.push_back(Topic->GetChild(I)->GetText());
  return Texts;
}

TEST_F(OutlinerWindow, UndoWhileANewTopicIsNamedKeepsItForRedo) {
  Map().StructureCommands().MoveNode(C, Root, 0);
  ASSERT_TRUE(ClickRow(B));
  Panel->Action(TOutlineAction::oaAddChild).Execute();
  ASSERT_TRUE(PumpUntil([&] { return Panel->Editing(); }));
  ASSERT_EQ(B->GetChildCount(), 1);
  const std::string NewText = B->GetChild(0)->GetText();
  // As the toolbar's Undo does: its button takes no focus, so the row is still open.
  Map().Undo();
  ASSERT_TRUE(PumpUntil([&] { return !Panel->Editing() && !PathOf(FindTopic(Map(), "B")).empty(); }));
  EXPECT_EQ(Map().GetNodeCount(), 4);
  EXPECT_EQ(ChildTexts(Map().GetCentralTheme(0)), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(SelectionHeld(Map()));
  // Redo brings back the document as undo left it, the new topic with its first text.
  ASSERT_TRUE(Map().CanRedo());
  Map().Redo();
  TMindMapNode* NewB = FindTopic(Map(), "B");
  ASSERT_NE(NewB, nullptr);
  EXPECT_EQ(Map().GetNodeCount(), 5);
  EXPECT_EQ(ChildTexts(Map().GetCentralTheme(0)), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(ChildTexts(NewB), std::vector<std::string>{NewText});
  EXPECT_TRUE(SelectionHeld(Map()));
  ASSERT_TRUE(PumpUntil([&] { return SelectedRowTopic() == Map().Selection().GetSelectedNode(); }));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  Map().Undo();
  EXPECT_EQ(Map().GetNodeCount(), 4);
  EXPECT_TRUE(SelectionHeld(Map()));
}

TEST_F(OutlinerWindow, ReplacingTheDocumentWhileANewTopicIsNamedEndsTheEdit) {
  struct TCase {
    const char* Name;
    std::function<void()> Replace;
    int Topics;
  };
  const std::string Saved = Map().SaveToText(TMindMapFormatKind::mfkNative);
  const TCase Cases[] = {
      {"a new document", [&] { Map().InitNew("Other", "", TNewMapContent::nmCentralTheme); }, 1},
      {"the stored document read again",
       [&] { Map().LoadFromText(Saved, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative); }, 4},
      {"no document", [&] { Map().Close(); }, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Map().LoadFromText(Saved, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    Map().UpdateLayout();
    TMindMapNode* Topic = FindTopic(Map(), "B");
    ASSERT_NE(Topic, nullptr);
    // The topic selected on the map moves the outline's cursor to its row.
    Map().Selection().Select(Topic);
    Tree().grab_focus();
    ASSERT_TRUE(PumpUntil([&] { return SelectedRowTopic() == Topic && Tree().has_focus(); }));
    Panel->Action(TOutlineAction::oaAddChild).Execute();
    ASSERT_TRUE(PumpUntil([&] { return Panel->Editing(); }));
    ASSERT_EQ(Map().GetNodeCount(), 5);
    Case.Replace();
    ASSERT_TRUE(PumpUntil([&] { return !Panel->Editing(); }));
    EXPECT_EQ(Map().GetNodeCount(), Case.Topics);
    EXPECT_TRUE(SelectionHeld(Map()));
    EXPECT_EQ(Panel->Active(), Map().IsLoaded());
  }
}

// The entry of the row being edited; nil while no row is edited.
Gtk::Entry* RowEntry(Gtk::TreeView& Tree) {
  return dynamic_cast<Gtk::Entry*>(Tree.get_focus_child());
}

// A context menu on screen.
bool MenuShown() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped() && dynamic_cast<Gtk::Menu*>(W->get_child())) return true;
  return false;
}

TEST_F(OutlinerWindow, FocusLeavingTheEditKeepsTheTypedText) {
  Gtk::Window Other;
  Other.set_default_size(200, 100);
  struct TCase {
    const char* Name;
    std::function<bool()> MoveFocus;
  };
  const TCase Cases[] = {
      {"a click into a text field", [&] { return ClickWidget(Field); }},
      {"another window", [&] { return ShowAndFocus(Other); }},
  };
  // Types Text into the row being edited, then moves the focus away.
  const auto TypeAndLeave = [&](const TCase& Case, const std::string& Text) {
    ASSERT_TRUE(PumpUntil([&] { return Panel->Editing() && RowEntry(Tree()); }));
    ASSERT_TRUE(PressKeys({"ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", Text}));
    ASSERT_TRUE(PumpUntil([&] { return RowEntry(Tree()) && RowEntry(Tree())->get_text() == Text; }));
    // The entry's own context menu takes the focus without ending the edit.
    ASSERT_TRUE(PressKeys({"shift+F10"}));
    ASSERT_TRUE(PumpUntil(MenuShown));
    ASSERT_TRUE(PressKeys({"Escape"}));
    ASSERT_TRUE(PumpUntil([] { return !MenuShown(); }));
    ASSERT_TRUE(PumpUntil([&] { return RowEntry(Tree()) && RowEntry(Tree())->has_focus(); }));
    ASSERT_TRUE(Panel->Editing());
    ASSERT_TRUE(Case.MoveFocus());
    ASSERT_TRUE(PumpUntil([&] { return !Panel->Editing(); }));
  };
  int Steps = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Other.hide();
    ASSERT_TRUE(ShowAndFocus(Window));
    // F2 renames the topic in one step.
    ASSERT_TRUE(ClickRow(A));
    ASSERT_TRUE(PressKeys({"F2"}));
    const std::string Renamed = "Renamed " + std::to_string(Steps);
    TypeAndLeave(Case, Renamed);
    if (HasFatalFailure()) return;
    EXPECT_EQ(A->GetText(), Renamed);
    EXPECT_EQ(Map().GetUndoCount(), ++Steps);
    EXPECT_EQ(Map().GetUndoCaption(), "Edit Text");

    // An added topic stays, with the typed text, in one step.
    Other.hide();
    ASSERT_TRUE(ShowAndFocus(Window));
    ASSERT_TRUE(ClickRow(B));
    Panel->Action(TOutlineAction::oaAddChild).Execute();
    const std::string Added = "Added " + std::to_string(Steps);
    TypeAndLeave(Case, Added);
    if (HasFatalFailure()) return;
    const TMindMapNode* New = FindTopic(Map(), Added);
    ASSERT_NE(New, nullptr);
    EXPECT_EQ(New->GetParent(), B);
    EXPECT_EQ(Map().GetUndoCount(), ++Steps);
    EXPECT_EQ(Map().GetUndoCaption(), "Add Topic");
  }
  Other.hide();
}

TEST_F(OutlinerWindow, AClickOnTheMapCancelsTheEditWhenTheMapCommitsEdits) {
  // As beside the note panel: mouse input in the map view first has the map's editors end their
  // edits, and the outline ends its edit without the text.
  TCustomModelessEditor Notes;
  Map().SetModelessEditor(&Notes);
  const TScopeExit Detach([&] { Map().SetModelessEditor(nullptr); });
  ASSERT_TRUE(ClickRow(A));
  ASSERT_TRUE(PressKeys({"F2"}));
  ASSERT_TRUE(PumpUntil([&] { return Panel->Editing() && RowEntry(Tree()); }));
  ASSERT_TRUE(Xdotool({"type", "--delay", "30", "zzz"}));
  ASSERT_TRUE(PumpUntil([&] { return RowEntry(Tree()) && RowEntry(Tree())->get_text() == "zzz"; }));
  ASSERT_TRUE(ClickIn(Widget.Canvas(), Gdk::Rectangle(Widget.Canvas().get_allocated_width() - 40,
                                                      Widget.Canvas().get_allocated_height() - 40, 10, 10)));
  ASSERT_TRUE(PumpUntil([&] { return !Panel->Editing(); }));
  EXPECT_EQ(A->GetText(), "A");
  EXPECT_EQ(Map().GetUndoCount(), 0);
}

TEST_F(OutlinerWindow, EmptyMapShowsTheMessageAndTheModeIsKept) {
  Map().Clear();
  PumpFor(50);
  EXPECT_FALSE(Panel->Active());
  EXPECT_TRUE(Panel->EmptyListLabel().is_visible());
  Panel->SetMode(TOutlinerMode::omDate);
  Panel->SaveState();
  TDictionary Values;
  ASSERT_TRUE(FormStateStore().GetStateDictionary("TOutlinerPanel", Values));
  EXPECT_EQ(Values.GetValue("OutlinerMode"), "omDate");
  // A new panel starts in the stored mode.
  TOutlinerPanel Second(Map(), Widget.Editor());
  EXPECT_EQ(Second.Mode(), TOutlinerMode::omDate);
  Panel->SetMode(TOutlinerMode::omHierarchy);
  Panel->SaveState();
}

TEST_F(OutlinerWindow, NoteIconOpensTheNoteEditorReadOnlyWithTheView) {
  B->SetNote("the note", tfPlain);
  std::vector<std::pair<TMindMapNode*, bool>> Opened;
  Panel->OnEditNote = [&](TMindMapNode* Node, bool ReadOnly) { Opened.emplace_back(Node, ReadOnly); };
  PumpFor(50);
  ASSERT_TRUE(ClickIn(Tree(), CellPart(B, 1)));
  ASSERT_TRUE(PumpUntil([&] { return Opened.size() == 1; }));
  EXPECT_EQ(Opened[0], std::make_pair(B, false));
  EXPECT_EQ(Map().Selection().GetSelectedNode(), B);
  // A click on the text of a row with a note opens nothing.
  ASSERT_TRUE(ClickRow(C));
  ASSERT_TRUE(ClickRow(B));
  EXPECT_EQ(Opened.size(), 1u);
  Panel->SetReadOnly(true);
  ASSERT_TRUE(ClickIn(Tree(), CellPart(B, 1)));
  ASSERT_TRUE(PumpUntil([&] { return Opened.size() == 2; }));
  EXPECT_EQ(Opened[1], std::make_pair(B, true));
}

TEST_F(OutlinerWindow, CollapsingARowIsTheOutlinesOwn) {
  // A click on the row's expander.
  const Gdk::Rectangle Row = RowArea(Root);
  const Gdk::Rectangle Expander(Row.get_x() - 16, Row.get_y(), 12, Row.get_height());
  ASSERT_TRUE(ClickIn(Tree(), Expander));
  PumpFor(150);
  EXPECT_FALSE(Tree().row_expanded(PathOf(Root)));
  EXPECT_TRUE(Root->OutlineCollapsed);
  EXPECT_FALSE(Root->IsCollapsed()) << "the map view keeps the branch open";
  EXPECT_FALSE(Map().IsModified());
  EXPECT_EQ(Map().GetUndoCount(), 0);
  // The rows made after a change of the map keep the row collapsed.
  Map().Selection().SelectElement(Root);
  Map().StructureCommands().AddChildNode(Root);
  PumpFor(50);
  EXPECT_FALSE(Tree().row_expanded(PathOf(Root)));
  ASSERT_TRUE(ClickIn(Tree(), Expander));
  PumpFor(150);
  EXPECT_TRUE(Tree().row_expanded(PathOf(Root)));
  EXPECT_FALSE(Root->OutlineCollapsed);
}

// The rows a tree view shows, each with its depth and whether it is open, read through the view.
void AddShownRows(Gtk::TreeView& Tree, const Gtk::TreeNodeChildren& Rows, int Depth, std::vector<std::string>& Out) {
  for (const Gtk::TreeModel::iterator& Iter : Rows) {
    const TMindMapNode* Topic = OutlineTopicAt(Iter);
    const bool Open = Tree.row_expanded(Tree.get_model()->get_path(Iter));
    Out.push_back(std::string(static_cast<size_t>(Depth) * 2, ' ') + (Topic ? Topic->GetText() : "?") +
                  (Open                       ? " -"
                   : Iter->children().empty() ? ""
                                              : " +"));
    if (Open) AddShownRows(Tree, Iter->children(), Depth + 1, Out);
  }
}

std::vector<std::string> ShownRows(Gtk::TreeView& Tree) {
  std::vector<std::string> Rows;
  if (Tree.get_model()) AddShownRows(Tree, Tree.get_model()->children(), 0, Rows);
  return Rows;
}

TEST_F(OutlinerWindow, EditsChangeTheRowsInPlaceKeepingSelectionAndOpenRows) {
  TMindMapNode* A1 = Add(A, "A1", {400, -80});
  Add(A1, "A1a", {600, -80});
  TMindMapNode* B1 = Add(B, "B1", {400, 0});
  Add(B1, "B1a", {600, 0});
  Add(C, "C1", {400, 60});
  PumpFor(50);
  // The user closes one row and selects another.
  ASSERT_TRUE(Tree().collapse_row(PathOf(B)));
  ASSERT_TRUE(B->OutlineCollapsed);
  Map().Selection().SelectElement(A1);
  PumpFor(50);
  ASSERT_EQ(SelectedRowTopic(), A1);
  const Glib::RefPtr<Gtk::TreeModel> Model = Tree().get_model();
  struct TCase {
    const char* Name;
    std::function<void()> Edit;
  };
  const TCase Cases[] = {
      {"a topic added",
       [&] {
         Add(A1, "A1b", {600, -40});
       }},
      {"a topic added to a closed row",
       [&] {
         Add(B1, "B1b", {600, 40});
       }},
      {"an open branch moved under a topic without children",
       [&] { Map().StructureCommands().MoveNode(A->GetChild(0), FindTopic(Map(), "C1"), 0); }},
      {"a branch deleted", [&] { Map().DeleteNode(FindTopic(Map(), "A1a")); }},
      {"a closed branch moved up", [&] { Map().StructureCommands().MoveNode(B, Root, 0); }},
      {"a new central theme", [&] { Map().CreateCentralTheme("Second"); }},
  };
  for (const TCase& Case : Cases) {
    Case.Edit();
    PumpFor(50);
    // Told row by row: the model the tree shows is the one it showed before.
    EXPECT_EQ(Tree().get_model(), Model) << Case.Name;
    EXPECT_EQ(SelectedRowTopic(), A1) << Case.Name;
    // A panel made now reads every row afresh; both show the same rows, open and closed alike.
    Gtk::Window Other;
    TOutlinerPanel Fresh(Map(), Widget.Editor());
    Other.set_default_size(300, 400);
    Other.add(Fresh);
    Other.show_all();
    ASSERT_TRUE(PumpUntil([&] { return static_cast<bool>(Fresh.Treeview().get_model()); }));
    EXPECT_EQ(ShownRows(Tree()), ShownRows(Fresh.Treeview())) << Case.Name;
    Other.remove();
  }
  EXPECT_FALSE(Tree().row_expanded(PathOf(B)));
}

TEST_F(OutlinerWindow, ReadOnlyKeepsCopyOnly) {
  Panel->SetReadOnly(true);
  ASSERT_TRUE(ClickRow(B));
  ASSERT_TRUE(Keys({"F2", "Tab"}));
  EXPECT_FALSE(Panel->Editing());
  EXPECT_EQ(B->GetParent(), Root);
  Panel->ActionList().UpdateActions();
  EXPECT_TRUE(Panel->Action(TOutlineAction::oaCopy).Enabled());
  EXPECT_FALSE(Panel->Action(TOutlineAction::oaAddChild).Enabled());
  EXPECT_FALSE(Panel->Action(TOutlineAction::oaDelete).Enabled());
  EXPECT_EQ(Map().GetUndoCount(), 0);
}

}  // namespace
