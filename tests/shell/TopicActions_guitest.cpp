// The link, check-box and action-bar commands in the real editor window, with real keys and
// clicks: Ctrl+Space toggles a topic's check box as one undo step, Ctrl+H follows its link, a link
// copied from one topic is pasted on another through the Topic menu, and the action-bar handle
// opens the topic's bar with the form's actions.
#include <gtest/gtest.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/separatortoolitem.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "EditorWindowKit.h"
#include "TestKit.h"
#include "editor/IWMindMapEditor.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/ActionBars.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Actions.h"
#include "platform/gui/ActionWidgets.h"
#include "shell/EditorCommands.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalStorages.h"

namespace {

using namespace iw;
using namespace iwtest;

// Each test gets its own editor window from the base fixture and works on topics of the map that
// window shows. Input goes through real keys and clicks, so a result that may arrive later is
// waited for with PumpUntil before it is read.
class TopicActionsGui : public TEditorWindowTest {
 protected:
  // The copied link is held outside the window, so it would outlast the test. Clearing it here
  // lets the next test start with nothing to paste, which the paste test checks first.
  void TearDown() override {
    CopiedTopicLink().reset();
    TEditorWindowTest::TearDown();
  }
  // Looks the topic up by its text on every call, so the tests hold no node pointer across undo
  // steps and edits.
  TMindMapNode* Topic(const std::string& Text) { return FindTopic(Map(), Text); }
  // The names of the bar's items that show, "-" for a separator, "|" between the rows.
  static std::string BarShape(TElementActionBar& Bar) {
    std::string Shape;
    for (Gtk::Toolbar* Row : {&Bar.Toolbar(), &Bar.BottomTools()}) {
      // The row mark is added only once something has been written, but before the row's
      // visibility is tested. A hidden second row therefore still leaves a trailing "|" after a
      // filled first row.
      if (!Shape.empty()) Shape += "|";
      if (!Row->get_visible()) continue;
      for (int I = 0; I < Row->get_n_items(); ++I) {
        Gtk::ToolItem* Item = Row->get_nth_item(I);
        if (!Item->get_visible()) continue;
        // No space goes at the very start or right after the row mark, so two rows read as
        // "CopyAction -|CheckboxBtn HullBtn".
        if (!Shape.empty() && Shape.back() != '|') Shape += " ";
        Shape += dynamic_cast<Gtk::SeparatorToolItem*>(Item) ? std::string("-") : std::string(Item->get_name());
      }
    }
    return Shape;
  }
};

TEST_F(TopicActionsGui, CtrlSpaceTogglesTheCheckBoxOneUndoStepEach) {
  ASSERT_TRUE(ClickTopic("Photo icon"));
  ASSERT_FALSE(Topic("Photo icon")->HasCheckbox());
  // Counted before the first key press, so the two toggles below must add exactly two steps.
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(Keys({"ctrl+space"}));
  ASSERT_TRUE(Topic("Photo icon")->HasCheckbox()) << "the first toggle adds an unchecked box";
  EXPECT_FALSE(Topic("Photo icon")->IsChecked());
  ASSERT_TRUE(Keys({"ctrl+space"}));
  EXPECT_TRUE(Topic("Photo icon")->IsChecked());
  EXPECT_EQ(Map().GetUndoCount(), Steps + 2);
  EXPECT_EQ(Map().GetUndoCaption(), "Topic Check boxes");
  // One undo takes back only the second toggle: the tick goes and the box added by the first
  // stays.
  Map().Undo();
  EXPECT_FALSE(Topic("Photo icon")->IsChecked());
  EXPECT_TRUE(Topic("Photo icon")->HasCheckbox());
  // Selects the topic afresh, so the next shortcut has its target whatever selection the undo
  // left.
  ASSERT_TRUE(ClickTopic("Photo icon"));
  ASSERT_TRUE(Keys({"ctrl+shift+space"}));
  EXPECT_FALSE(Topic("Photo icon")->HasCheckbox());
}

TEST_F(TopicActionsGui, CtrlHFollowsTheSelectedTopicsLink) {
  Topic("Photo icon")->SetUrlLink("https://example.org/photo");
  std::vector<std::string> Opened;
  // Takes the place of the editor's handler for opening addresses and records each one, so the
  // test sees what would be opened.
  Form().Editor().OnOpenUrl = [&](TMindMapViewer&, const std::string& Url) {
    Opened.push_back(Url);
    return std::string();
  };
  ASSERT_TRUE(ClickTopic("Trip"));
  ASSERT_TRUE(Keys({"ctrl+h"}));
  EXPECT_TRUE(Opened.empty()) << "Trip has no link";
  ASSERT_TRUE(ClickTopic("Photo icon"));
  ASSERT_TRUE(Keys({"ctrl+h"}));
  // Comparing the whole list also proves that a single key press opened the link once.
  EXPECT_EQ(Opened, std::vector<std::string>{"https://example.org/photo"});
}

TEST_F(TopicActionsGui, ALinkCopiedFromATopicIsPastedOnAnotherThroughTheTopicMenu) {
  ASSERT_TRUE(ClickTopic("Picture & more"));
  TAction* Paste = Form().FindAction("PasteLinkAction");
  ASSERT_NE(Paste, nullptr);
  // Brings the actions' enabled states up to date, so the check below does not read a stale one.
  RunActionUpdates();
  EXPECT_FALSE(Paste->Enabled()) << "nothing copied yet";
  ASSERT_TRUE(ChooseFromMainMenu("Topic", {"Link Topic", "Copy Link to Topic"}));
  ASSERT_TRUE(PumpUntil([] { return CopiedTopicLink() != nullptr; }));
  const std::string Guid = Topic("Picture & more")->GetGuid();
  // An empty identifier would let the later comparison with the link's element pass without
  // proving anything.
  ASSERT_FALSE(Guid.empty());

  ASSERT_TRUE(ClickTopic("Photo icon"));
  ASSERT_TRUE(ChooseFromMainMenu("Topic", {"Link Topic", "Paste Link to Topic"}));
  ASSERT_TRUE(PumpUntil([&] { return Topic("Photo icon")->HasLink(); }));
  const TDiagramLink* Link = Topic("Photo icon")->GetLink();
  EXPECT_EQ(Link->GetKind(), dlkCloudMapRef);
  EXPECT_EQ(Link->GetTarget(), ".") << "a link into its own document";
  EXPECT_EQ(Link->GetElement(), Guid);
  EXPECT_EQ(Map().GetUndoCaption(), "Paste Link to Topic");

  // Removing it is one more step.
  ASSERT_TRUE(ChooseFromMainMenu("Topic", {"Link Topic", "Remove Link"}));
  ASSERT_TRUE(PumpUntil([&] { return !Topic("Photo icon")->HasLink(); }));
}

TEST_F(TopicActionsGui, TheCheckboxMenuMarksTheTopicsStateAndItsItemSetsIt) {
  ASSERT_TRUE(ClickTopic("Photo icon"));
  // Acts on the selected topic, hence the click before it. The step count is taken afterwards, so
  // this change is not part of it.
  Map().ContentCommands().SetCheckboxMode(cbmProgress, 30);
  const int Steps = Map().GetUndoCount();
  Gtk::Menu* Menu = Form().Menus().FindPopup("CheckboxPopup");
  ASSERT_NE(Menu, nullptr);
  Form().EditorControl().PopupAt(*Menu, 40, 40);
  ASSERT_TRUE(PumpUntil([&] { return Menu->get_mapped(); }));
  // Gives false for an unmarked item and also for a caption with no check item behind it, so only
  // a true result shows that the item exists.
  auto Marked = [&](const std::string& Caption) {
    auto* Item = dynamic_cast<Gtk::CheckMenuItem*>(ItemLabeled(*Menu, Caption));
    return Item && Item->get_active();
  };
  EXPECT_TRUE(Marked("Progress bar: 30%"));
  for (const char* Other : {"Progress bar: 0%", "Progress bar: 100%", "Checkbox - Checked", "No Checkbox"})
    EXPECT_FALSE(Marked(Other)) << Other;
  // GTK emits a check item's activate signal when its mark is changed from code, so marking could
  // run the command. An unchanged count shows that it did not.
  EXPECT_EQ(Map().GetUndoCount(), Steps) << "marking the items runs none of them";
  ASSERT_TRUE(ChooseFromMenu(*Menu, {"Progress bar: 50%"}));
  ASSERT_TRUE(PumpUntil([&] { return Topic("Photo icon")->GetProgress() == 50; }));
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
}

TEST_F(TopicActionsGui, TheActionBarHandleOpensTheTopicsBarWhichEscCloses) {
  ASSERT_TRUE(ClickTopic("Photo icon"));
  TStorageMindMapEditor& E = Form().Editor();
  // The handle has to be showing before its position is used for the click.
  ASSERT_TRUE(PumpUntil([&] { return E.Tools().GetTool(nctElementTools).Visible; }));
  ASSERT_TRUE(ClickMapPoint(E.Tools().GetToolPosition(nctElementTools)));
  TElementActionBar* Bar = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    // Fetched anew on each pass, because there may be no bar until the click has been handled. The
    // assertion guarantees a non-null Bar for the rest of the test.
    Bar = Form().EditorControl().ActionBar(TActionBarKind::abkTopic);
    return Bar && Bar->get_mapped();
  })) << "a click on the handle opens the bar";
  PumpFor(150);
  EXPECT_EQ(Map().Selection().GetSelectedNode(), Topic("Photo icon")) << "the click kept the selection";
  EXPECT_EQ(BarShape(*Bar),
            "CopyAction CutAction PasteAction - ImageBtn AddLabelRootItem|LinkBtn CheckboxBtn SetDateAction HullBtn "
            "LayoutRootAction AddCrossLinkAction");
  // The buttons that only open a menu show a drop-down mark beside their picture.
  std::function<Gtk::Widget*(Gtk::Widget&)> FindMark = [&](Gtk::Widget& W) -> Gtk::Widget* {
    // Searches depth first through nested containers and returns the first widget with this name,
    // or null when the item has none.
    if (W.get_name() == "DropDownMark") return &W;
    if (auto* C = dynamic_cast<Gtk::Container*>(&W))
      for (Gtk::Widget* Child : C->get_children())
        if (Gtk::Widget* Found = FindMark(*Child)) return Found;
    return nullptr;
  };
  for (Gtk::ToolItem* Item : Bar->ShownItems()) {
    const std::string Name = Item->get_name();
    const bool Arrow = Name == "ImageBtn" || Name == "LinkBtn" || Name == "CheckboxBtn";
    Gtk::Widget* Mark = FindMark(*Item);
    // Checked both ways: the three menu-only buttons must have the mark, and every other shown
    // item must lack it.
    EXPECT_EQ(Mark != nullptr, Arrow) << Name;
    if (Mark) EXPECT_TRUE(Mark->get_mapped() && Mark->get_allocated_width() >= 12) << Name;
  }
  // The items show the form's own actions.
  Gtk::ToolItem* Copy = Bar->Toolbar().get_nth_item(0);
  EXPECT_EQ(BoundAction(*Copy), Form().FindAction("CopyAction"));
  GrabWindow(*Window)->save(std::string(IW_BINARY_DIR) + "/topic-action-bar.png", "png");
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_TRUE(PumpUntil([&] { return !Bar->get_mapped(); })) << "Esc closes the bar";

  // With two topics the bar keeps only what applies to all of them.
  Map().Selection().ToggleSelected(Topic("Trip"), TSelectionRole::srAdded);
  PumpFor(100);
  // Opens the bar by a direct call, so no pointer click touches the two-topic selection. The wait
  // below uses the Bar pointer from before, which relies on the control showing the same bar
  // object again.
  E.ShowActionBar();
  ASSERT_TRUE(PumpUntil([&] { return Bar->get_mapped(); }));
  // Compared with the single-topic bar, paste, image, label, link and cross-link are gone. The
  // separator remains at the end of the first row, hence "-|".
  EXPECT_EQ(BarShape(*Bar), "CopyAction CutAction -|CheckboxBtn SetDateAction HullBtn LayoutRootAction");
  // Closes the bar and lets the event loop handle that before the fixture takes the window down.
  Bar->popdown();
  PumpFor(100);
}

}  // namespace
