// The editor window's inspector with real keys and clicks: Ctrl+1 and Ctrl+2 show the outline and
// note pages and give their controls the keyboard, Ctrl+0 hides the inspector; the shutter's
// button collapses and restores it and a drag on the bar resizes it; the tab bar's checked item
// hides it; the presentation modes close it and editing reopens it; its state comes back in the
// next window; the note handle of a topic shows the note page; the pages not shown at the start are
// made when shown or after the first paint. While the form shows progress no key and no click
// reaches the map.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "EditorTestKit.h"
#include "EditorWindowKit.h"
#include "TestKit.h"
#include "editor/NodeCreatorTools.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/NotePanels.h"
#include "editor/gui/OutlinerPanels.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/EditorFormRules.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "styles/gui/StylePanels.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

class EditorInspectorGui : public TEditorWindowTest {
 protected:
  EditorInspectorGui() : TEditorWindowTest(900, 600) {}
  bool PanelShown() { return Form().Inspector().Panel().get_mapped() && !Form().Inspector().Closed(); }
  bool HoverButton() {
    THVShutter& S = Form().Inspector().Shutter();
    const Gdk::Rectangle R = ShutterButton();
    int X = 0, Y = 0;
    return S.translate_coordinates(*Window, R.get_x() + R.get_width() / 2, R.get_y() + R.get_height() / 2, X, Y) &&
           Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)});
  }
  Gdk::Rectangle ShutterButton() {
    THVShutter& S = Form().Inspector().Shutter();
    const TRect R = ShutterButtonArea(S.Core().Align(), S.get_allocated_width(), S.get_allocated_height());
    return {R.Left, R.Top, R.Width(), R.Height()};
  }
};

TEST_F(EditorInspectorGui, CtrlOneAndTwoShowThePagesWithTheKeyboardAndCtrlZeroHides) {
  ASSERT_TRUE(PressKeys({"ctrl+0"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().Closed(); })) << "Ctrl+0 hides the inspector";
  EXPECT_FALSE(Form().Inspector().Panel().get_visible());

  ASSERT_TRUE(PressKeys({"ctrl+2"}));
  EXPECT_TRUE(PumpUntil([&] { return PanelShown() && Form().Inspector().NotePanel().NoteMemo().has_focus(); }))
      << "Ctrl+2 opens the note page with its text focused";
  EXPECT_EQ(Form().Inspector().ActiveTab(), "NoteTab");

  ASSERT_TRUE(PressKeys({"ctrl+1"}));
  EXPECT_TRUE(PumpUntil([&] {
    return Form().Inspector().ActiveTab() == "OutlinerTab" && Form().Inspector().OutlinerPanel().Treeview().has_focus();
  })) << "Ctrl+1 shows the outline with its tree focused";
  // Ctrl+1 again keeps it open.
  ASSERT_TRUE(PressKeys({"ctrl+1"}));
  PumpFor(200);
  EXPECT_TRUE(PanelShown());

  ASSERT_TRUE(PressKeys({"ctrl+0"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().Closed(); }));
  EXPECT_TRUE(Form().EditorControl().Canvas().has_focus()) << "the keyboard leaves the hidden panel for the map";
  GrabWindow(*Window)->save(ArtefactPath("editor-inspector-closed.png"), "png");
}

TEST_F(EditorInspectorGui, PagesNotShownAtTheStartAreMadeWhenShownOrOnceTheMapIsPainted) {
  const char* const Waiting[] = {"NoteTab", "OutlinerTab", "IconPickerTab", "SlidesTab", "StyleTab"};
  // The window of the fixture has painted its map: the idle moments after have made every page.
  for (const char* Sheet : Waiting)
    EXPECT_TRUE(PumpUntil([&] { return Form().Inspector().PanelMade(Sheet); })) << Sheet;

  // A window not shown yet has the page it starts with (the style sheets); a page shown is made
  // before it shows. Until the note panel is made, the map has no modeless editor.
  CloseWindow();
  Window = std::make_unique<TIW2EditorWindow>();
  Form().OpenDocument(Provider, MapFile);
  EXPECT_TRUE(Form().Inspector().PanelMade("StyleSelectorTab"));
  for (const char* Sheet : Waiting) EXPECT_FALSE(Form().Inspector().PanelMade(Sheet)) << Sheet;
  TMindMap& Map = Form().EditorControl().MindMap();
  EXPECT_EQ(Map.GetModelessEditor(), nullptr);
  TMindMapNode* Selected = Map.Selection().GetSelectedNode();
  ASSERT_NE(Selected, nullptr);
  Selected->SetNote("written before the panel", tfPlain);
  Form().Inspector().ShowPage(InspectorPageIndex("StyleTab"));
  EXPECT_TRUE(Form().Inspector().PanelMade("StyleTab"));
  EXPECT_FALSE(Form().Inspector().PanelMade("SlidesTab"));
  Window->resize(900, 600);
  ASSERT_TRUE(ShowAndFocus(*Window));
  EXPECT_TRUE(PumpUntil([&] { return Form().Inspector().StylePanel().get_mapped(); }))
      << "the style page shows its panel";
  for (const char* Sheet : Waiting)
    EXPECT_TRUE(PumpUntil([&] { return Form().Inspector().PanelMade(Sheet); })) << Sheet;
  // Made after the first paint, the note panel is the map's modeless editor and shows the note of
  // the topic selected before it was made.
  EXPECT_EQ(Map.GetModelessEditor(), &Form().Inspector().NotePanel().ModelessEditor());
  EXPECT_EQ(Form().Inspector().NotePanel().Edit().Content().Text(), "written before the panel");
}

TEST_F(EditorInspectorGui, TheShuttersButtonCollapsesAndRestoresAndADragOnItsBarResizes) {
  THVShutter& Shutter = Form().Inspector().Shutter();
  ASSERT_TRUE(PanelShown());
  GrabWindow(*Window)->save(ArtefactPath("editor-inspector-open.png"), "png");
  const int Before = Form().Inspector().Width();

  // A drag on the bar away from the button: 80 pixels to the left widens the inspector by 80.
  int X = 0, Y = 0;
  ASSERT_TRUE(Shutter.translate_coordinates(*Window, Shutter.get_allocated_width() / 2, 20, X, Y));
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}));
  PumpFor(100);
  EXPECT_EQ(Shutter.CurrentCursor(), TShutterCursor::scHSplit);
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  for (int Step = 1; Step <= 4; ++Step)
    ASSERT_TRUE(
        Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X - 20 * Step), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return Form().Inspector().Width() == Before + 80; }))
      << "width " << Form().Inspector().Width() << " after the drag, " << Before << " before";
  EXPECT_TRUE(PumpUntil([&] { return Form().Inspector().Panel().get_allocated_width() == Before + 80; }));

  // The button: the pointer over it shows the arrow toward where the bar goes, and the hint; a
  // click collapses (the bar moves to the window's edge).
  ASSERT_TRUE(HoverButton());
  EXPECT_TRUE(PumpUntil([&] { return Shutter.CurrentCursor() == TShutterCursor::scArrowRight; }));
  EXPECT_TRUE(Shutter.get_has_tooltip());
  EXPECT_NE(Shutter.get_tooltip_markup().raw().find("Toggle Inspector"), std::string::npos);
  ASSERT_TRUE(Xdotool({"click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().Closed(); })) << "the click on the button collapses";
  EXPECT_FALSE(Form().Inspector().Panel().get_visible());
  ASSERT_TRUE(PumpUntil([&] { return Shutter.get_allocated_width() > 0 && Shutter.get_mapped(); }));
  PumpFor(200);
  ASSERT_TRUE(HoverButton());
  EXPECT_TRUE(PumpUntil([&] { return Shutter.CurrentCursor() == TShutterCursor::scArrowLeft; }))
      << "over a closed shutter's button the arrow points to where the click moves the bar";

  ASSERT_TRUE(Xdotool({"click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return PanelShown(); })) << "a second click restores";
  EXPECT_EQ(Form().Inspector().Width(), Before + 80) << "at the width it had";
}

TEST_F(EditorInspectorGui, TheTabBarsCheckedItemHidesAndAnotherItemShowsItsPage) {
  Gtk::Toolbar& Bar = Form().Inspector().TabBar();
  ASSERT_TRUE(Bar.get_mapped());
  auto* Outline = dynamic_cast<Gtk::ToggleToolButton*>(Bar.get_nth_item(0));
  auto* Note = dynamic_cast<Gtk::ToggleToolButton*>(Bar.get_nth_item(1));
  auto* Sheets = dynamic_cast<Gtk::ToggleToolButton*>(Bar.get_nth_item(3));
  ASSERT_TRUE(Outline && Note && Sheets);
  EXPECT_TRUE(Sheets->get_active()) << "the style sheet page shows at first";
  EXPECT_FALSE(Note->get_active());

  ASSERT_TRUE(ClickWidget(*Note));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().ActiveTab() == "NoteTab"; }));
  EXPECT_TRUE(Note->get_active());
  EXPECT_FALSE(Sheets->get_active());

  ASSERT_TRUE(ClickWidget(*Note));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().Closed(); })) << "the checked item hides the inspector";
  EXPECT_FALSE(Note->get_active()) << "no item is checked while the inspector is closed";

  ASSERT_TRUE(ClickWidget(*Note));
  EXPECT_TRUE(PumpUntil([&] { return PanelShown() && Note->get_active(); })) << "an unchecked item shows its page";
}

TEST_F(EditorInspectorGui, PresentationModesCloseTheInspectorAndEditingReopensIt) {
  ASSERT_TRUE(PressKeys({"F11"}));
  ASSERT_TRUE(
      PumpUntil([&] { return Form().UIMode() == TEditorUIMode::umPresentation && Form().Inspector().Closed(); }));
  EXPECT_TRUE(Form().Inspector().ClosedByMode());
  Form().SetUIMode(TEditorUIMode::umSlideShow);
  Form().SetUIMode(TEditorUIMode::umFullScreen);
  EXPECT_FALSE(Form().Inspector().Closed()) << "via the slide show back to editing, the inspector opens again";
  EXPECT_TRUE(Form().Inspector().Pages().get_show_tabs()) << "the sheets show their tabs while the top dock is hidden";
  Form().SetUIMode(TEditorUIMode::umNormal);
  EXPECT_FALSE(Form().Inspector().Pages().get_show_tabs());

  // Closed by the user before, it stays closed.
  ASSERT_TRUE(PressKeys({"ctrl+0"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().Closed(); }));
  Form().SetUIMode(TEditorUIMode::umPresentation);
  Form().SetUIMode(TEditorUIMode::umNormal);
  EXPECT_TRUE(Form().Inspector().Closed());
}

TEST_F(EditorInspectorGui, TheInspectorsWidthClosedStateAndPageComeBackInTheNextWindow) {
  Form().Inspector().ShowPage(1);
  Form().Inspector().SetWidth(300);
  CloseWindow();
  OpenWindow();
  EXPECT_EQ(Form().Inspector().ActiveTab(), "NoteTab");
  EXPECT_EQ(Form().Inspector().Width(), 300);
  EXPECT_FALSE(Form().Inspector().Closed());

  // Dragged down to the minimum and closed: it comes back closed, and opens at the default width.
  Form().Inspector().SetWidth(60);
  Form().Inspector().Shutter().SetClosed(true);
  CloseWindow();
  OpenWindow();
  EXPECT_TRUE(Form().Inspector().Closed());
  EXPECT_FALSE(Form().Inspector().Panel().get_visible());
  ASSERT_TRUE(PressKeys({"ctrl+1"}));
  ASSERT_TRUE(PumpUntil([&] { return PanelShown(); }));
  EXPECT_EQ(Form().Inspector().Width(), 220);
}

TEST_F(EditorInspectorGui, TheNoteHandleOfATopicShowsTheNotePage) {
  ASSERT_TRUE(ClickTopic("Trip"));
  TNodeCreatorTools& Tools = Form().Editor().Tools();
  ASSERT_TRUE(PumpUntil([&] { return Tools.GetTool(nctNote).Visible; })) << "the selected topic's note handle";
  ASSERT_EQ(Form().Inspector().ActiveTab(), "StyleSelectorTab");
  ASSERT_TRUE(ClickMapPoint(Tools.GetToolPosition(nctNote)));
  EXPECT_TRUE(PumpUntil([&] {
    return Form().Inspector().ActiveTab() == "NoteTab" && Form().Inspector().NotePanel().NoteMemo().has_focus();
  })) << "the note page with its text focused";
}

TEST_F(EditorInspectorGui, WhileProgressShowsNoKeyOrClickChangesTheMapAndAfterwardsTheyDo) {
  ASSERT_TRUE(ClickTopic("Trip"));
  const int Topics = Map().GetNodeCount();
  TMindMapNode* Selected = Map().Selection().GetSelectedNode();

  Form().BeginProgress("Exporting", 0);
  EXPECT_EQ(Form().Status().ProgressText(), "Exporting");
  EXPECT_TRUE(Form().Status().ProgressShowing());
  // Keys that would add and delete topics, and a click on the map's empty corner.
  ASSERT_TRUE(Xdotool({"key", "--delay", "60", "Tab", "Escape", "Delete", "ctrl+z"}));
  ASSERT_TRUE(ClickMapPoint(Form().Editor().Transform().ClientToMap({5, 5})));
  PumpFor(300);
  EXPECT_EQ(Map().GetNodeCount(), Topics);
  EXPECT_EQ(Map().Selection().GetSelectedNode(), Selected) << "the click did not select anything else";
  EXPECT_FALSE(Map().IsModified());
  EXPECT_FALSE(Form().InlineEditing());

  Form().SetProgressText("Still exporting", 0);
  EXPECT_EQ(Form().Status().ProgressText(), "Still exporting");
  Form().EndProgress();
  EXPECT_EQ(Form().Status().ProgressText(), "");
  EXPECT_FALSE(Form().Status().ProgressShowing());
  ASSERT_TRUE(PressKeys({"Tab"}));
  EXPECT_TRUE(PumpUntil([&] { return Map().GetNodeCount() == Topics + 1; })) << "the window takes keys again";
  ASSERT_TRUE(PressKeys({"Escape"}));
}

// A page of the rules without a panel would show an empty sheet; a panel without a page would
// never be made.
TEST(EditorInspectorPages, EveryPageOfTheRulesHasOnePanelInTheInspectorsTable) {
  ASSERT_EQ(TInspector::PageKinds().size(), InspectorPageRows().size());
  for (const TInspector::TPageKind& Kind : TInspector::PageKinds()) {
    EXPECT_GE(InspectorPageIndex(Kind.Sheet), 0) << Kind.Sheet;
    EXPECT_NE(Kind.Make, nullptr) << Kind.Sheet;
  }
}

}  // namespace
