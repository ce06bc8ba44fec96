// Style presets in a real editor window: a topic's look added as a preset through the topic preset
// dialog and applied to another topic with Ctrl+F1 in one undo step, and the presets browser
// applying a clicked preset, editing its list and staying open while its own dialog shows.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/colorchooserdialog.h>

#include <functional>
#include <initializer_list>

#include "EditorWindowKit.h"
#include "gui/DialogDrivers.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/styles/MindMapStyling.h"
#include "platform/Actions.h"
#include "styles/StylePresets.h"
#include "styles/gui/PresetForms.h"
#include "styles/gui/PresetsFrm.h"

namespace {

using namespace iw;
using namespace iwtest;

// The four preset lists are shared by the whole program. Clearing comes first, so that presets
// added, moved or deleted by one test do not reach the next, and each list then holds just its
// defaults.
void ResetPresets() {
  for (TStylePresets* L : std::initializer_list<TStylePresets*>{&NodeStylePresets(), &TextStylePresets(),
                                                                &RelationStylePresets(), &NodeGroupStylePresets()}) {
    L->Clear();
    L->AddDefaults();
  }
}

// The keyboard in W or in a part of it (a combo box hands it to its button).
bool Focus(Gtk::Widget& W) {
  W.grab_focus();
  // Two things must hold before keys are sent: the window has the keyboard, and the focus inside
  // it is W or something within W. The result is false when this does not come about in time or W
  // stands in no window.
  return PumpUntil([&] {
    auto* Top = dynamic_cast<Gtk::Window*>(W.get_toplevel());
    Gtk::Widget* F = Top ? Top->get_focus() : nullptr;
    return Top && Top->has_toplevel_focus() && F && (F == &W || F->is_ancestor(W));
  });
}

// Fixture for the preset tests, which run the commands of a real editor window and compare the
// preset lists, the undo count and the styles of topics. Presets outlive a window, so the lists
// are reset on both sides of a test. The browser is a single form found through
// TPresetsForm::Current(), which is null once it has closed.
class StylePresetsGui : public TEditorWindowTest {
 protected:
  void SetUp() override {
    // Before the base set-up, so that whatever is created there already sees the default presets.
    ResetPresets();
    TEditorWindowTest::SetUp();
  }
  void TearDown() override {
    // A test that failed halfway can leave the browser open; it is closed while its editor window
    // still exists, and the short wait lets the closing finish.
    if (TPresetsForm* B = TPresetsForm::Current()) B->CloseBrowser();
    PumpFor(50);
    TEditorWindowTest::TearDown();
    ResetPresets();
  }
  TMindMapNode* Topic(const std::string& Text) { return FindTopic(Map(), Text); }
  // Runs the action directly, without menu or shortcut. A missing action ends only this helper,
  // with a failure under its name, and not the test that called it.
  void RunAction(const char* Name) {
    TAction* A = Form().FindAction(Name);
    ASSERT_NE(A, nullptr) << Name;
    A->Execute();
  }
  // The window's pixels around a topic, as a list of colours.
  std::vector<uint32_t> PixelsAround(const TMindMapNode& T) {
    // The samples lie on a fixed grid around the topic's position, 9 rows of 21 points, so a list
    // has 189 entries. Because the grid does not depend on the topic's size, two lists can be
    // compared even when a new font or border changes the box.
    const TFloatPoint At = Form().Editor().Transform().MapToClient(T.Position());
    int X = 0, Y = 0;
    Form().EditorControl().Canvas().translate_coordinates(*Window, static_cast<int>(At.X), static_cast<int>(At.Y), X,
                                                          Y);
    const Glib::RefPtr<Gdk::Pixbuf> Shot = GrabWindow(*Window);
    std::vector<uint32_t> Pixels;
    for (int DY = -12; DY <= 12; DY += 3)
      for (int DX = -40; DX <= 40; DX += 4) Pixels.push_back(PixelAt(Shot, X + DX, Y + DY));
    return Pixels;
  }
  TPresetsForm& OpenBrowser() {
    RunAction("StylePresetsAction");
    EXPECT_TRUE(PumpUntil([] { return TPresetsForm::Current() && TPresetsForm::Current()->get_mapped(); }));
    // Lets the browser settle after it is mapped, before rows are measured or clicked. The
    // reference returned serves only while the browser is open, so tests that close it ask
    // Current() afterwards.
    PumpFor(100);
    return *TPresetsForm::Current();
  }
  static bool ClickRow(TPresetsForm& B, int Index) {
    Gdk::Rectangle Cell;
    // The tree view gives the cell in the coordinates of its inner window, which moves with
    // scrolling, while the click is placed relative to the widget; hence the conversion.
    B.Listview.get_cell_area(Gtk::TreeModel::Path(std::to_string(Index)), *B.Listview.get_column(0), Cell);
    int X = 0, Y = 0;
    B.Listview.convert_bin_window_to_widget_coords(Cell.get_x(), Cell.get_y(), X, Y);
    return ClickIn(B.Listview, Gdk::Rectangle(X, Y, Cell.get_width(), Cell.get_height()));
  }
};

// Picks the colour right of the first one in the open colour dialog of Button, by keyboard.
bool PickColourByKeyboard(THVColorSelectorButton& Button) {
  // The button is worked by space, so it needs the keyboard first. The result is true only once
  // the dialog has gone again and the preset form can take further input.
  if (!Focus(Button) || !PressKeys({"space"})) return false;
  if (!PumpUntil([&] { return Button.ColorDialog() && Button.ColorDialog()->get_mapped(); })) return false;
  if (!ShowAndFocus(*Button.ColorDialog())) return false;
  return PressKeys({"Right", "Return", "Return"}) && PumpUntil([&] { return !Button.ColorDialog(); });
}

TEST_F(StylePresetsGui, AnAddedPresetGoesToAnotherTopicWithCtrlF1InOneStep) {
  // One round of the test: Edit changes the look in the preset dialog, and Changed names the
  // attributes that must then be set in the preset.
  struct TCase {
    const char* Name;
    std::function<void(TNodeStyleFrame&)> Edit;
    TNodeStyleAttrs Changed;
  };
  const TCase Cases[] = {
      {"fill", [](TNodeStyleFrame& F) { ASSERT_TRUE(PickColourByKeyboard(F.FillColorBtn)); },
       TNodeStyleAttr::nsaFillColor},
      {"border",
       [](TNodeStyleFrame& F) {
         // Down picks another shape and the three steps to the right another width, which is why
         // this case expects two flags.
         ASSERT_TRUE(Focus(F.BorderStyleCombo));
         ASSERT_TRUE(PressKeys({"Down"}));
         ASSERT_TRUE(Focus(F.BorderWidthTracker));
         ASSERT_TRUE(PressKeys({"Right", "Right", "Right"}));
       },
       TNodeStyleAttrs(TNodeStyleAttr::nsaShape) | TNodeStyleAttr::nsaBorderWidth},
      {"font",
       [](TNodeStyleFrame& F) {
         ASSERT_TRUE(Focus(F.Font.BoldCheck));
         ASSERT_TRUE(PressKeys({"space"}));
         ASSERT_TRUE(Focus(F.Font.FontSizeCombo));
         ASSERT_TRUE(PressKeys({"Down", "Down"}));
       },
       TNodeStyleAttr::nsaFont},
  };
  {
    // Only a customised look can become a preset.
    TMapUpdate Update(Map());
    // The text colour is the one property that no case edits, so finding it on the other topic
    // later shows that the preset took over the source's look and not just the edit.
    Topic("Photo icon")->GetStyle().SetTextColor(0x202020);
    Topic("Photo icon")->GetStyle().SetAssignedFlags(TNodeStyleAttr::nsaTextColor);
  }
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_TRUE(ClickTopic("Photo icon"));
    // Read in each round, because the presets of earlier rounds stay in the list.
    const int Count = NodeStylePresets().GetCount();
    // Has to be in place before the action runs: RunAction comes back only when the dialog is
    // over, so nothing after it could press the button.
    TDialogDriver<TNodePresetForm> Driver([&](TNodePresetForm& D) {
      EXPECT_EQ(D.TitleEdit.get_text(), "New Preset");
      C.Edit(D.Frame);
      ASSERT_TRUE(ClickWidget(*D.OKBtn));
    });
    RunAction("AddPresetAction");
    ASSERT_TRUE(Driver.Acted());
    ASSERT_EQ(NodeStylePresets().GetCount(), Count + 1);
    // A new preset goes to the front of the list. The reference stays in use for the rest of the
    // round, which does not change the list.
    const TNodeStyle& Preset = NodeStylePresets().GetPresetOf(0).GetStyle();
    // Masked, since the preset may carry more than the edit: with Changed 01 and the assigned
    // flags 11 the result is 01, and the check passes.
    EXPECT_EQ(Preset.GetAssignedFlags().Bits() & C.Changed.Bits(), C.Changed.Bits());

    ASSERT_TRUE(ClickTopic("Picture & more"));
    PumpFor(200);
    const std::vector<uint32_t> Before = PixelsAround(*Topic("Picture & more"));
    const int Steps = Map().GetUndoCount();
    ASSERT_TRUE(Keys({"ctrl+F1"}));
    // The preset can set several attributes at once, as in the border case with shape, width and
    // text colour; together they must make one step.
    EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
    EXPECT_EQ(Map().GetUndoCaption(), "Change Style");
    const TNodeStyle& Got = Topic("Picture & more")->GetStyle();
    // The topic may have attributes of its own besides those of the preset, so only the preset's
    // flags are looked at.
    EXPECT_EQ(Got.GetAssignedFlags().Bits() & Preset.GetAssignedFlags().Bits(), Preset.GetAssignedFlags().Bits());
    if (C.Changed.Contains(TNodeStyleAttr::nsaFillColor)) EXPECT_EQ(Got.GetFillColor(), Preset.GetFillColor());
    if (C.Changed.Contains(TNodeStyleAttr::nsaShape)) {
      EXPECT_EQ(Got.GetBorderStyle(), Preset.GetBorderStyle());
      EXPECT_EQ(Got.GetBorderWidth(), Preset.GetBorderWidth());
    }
    if (C.Changed.Contains(TNodeStyleAttr::nsaFont)) {
      EXPECT_EQ(Got.GetFontStyles(), Preset.GetFontStyles());
      EXPECT_EQ(Got.GetFontSize(), Preset.GetFontSize());
    }
    EXPECT_EQ(Got.GetTextColor(), 0x202020u) << "the preset carries the source topic's look";
    PumpFor(200);
    EXPECT_NE(PixelsAround(*Topic("Picture & more")), Before) << "the topic is painted in its new style";
    // Undo reloads the map: topics are looked up again by text.
    ASSERT_TRUE(Keys({"ctrl+z"}));
  }
}

TEST_F(StylePresetsGui, ABrowserClickAppliesThePresetAndClosesTheBrowser) {
  ASSERT_TRUE(ClickTopic("Picture & more"));
  TPresetsForm& B = OpenBrowser();
  // The browser chooses its list by the selected element, here a topic.
  ASSERT_EQ(B.Presets(), &NodeStylePresets());
  EXPECT_EQ(static_cast<int>(B.Listview.get_model()->children().size()), NodeStylePresets().GetCount());
  GrabWindow(*B.HostWindow())->save(ArtefactPath("presets-browser.png"), "png");
  const int Steps = Map().GetUndoCount();
  // The second row is clicked and not the first, so that a browser which just applied its first
  // preset would fail.
  ASSERT_TRUE(ClickRow(B, 1));
  EXPECT_TRUE(PumpUntil([] { return TPresetsForm::Current() == nullptr; }));
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  // The topic's effective colour is compared with the one stored in the preset.
  EXPECT_EQ(Topic("Picture & more")->GetStyle().GetStrokeColor(),
            NodeStylePresets().GetPresetOf(1).GetStyle().RawStrokeColor());
  EXPECT_TRUE(PumpUntil([&] { return Form().EditorControl().Canvas().has_focus(); }))
      << "the keyboard is back in the editor";
}

TEST_F(StylePresetsGui, InEditModeTheBrowserReordersDeletesAndStaysOpenWhileItsDialogShows) {
  ASSERT_TRUE(ClickTopic("Picture & more"));
  TPresetsForm& B = OpenBrowser();
  ASSERT_TRUE(ClickWidget(B.EditModeItem));
  ASSERT_TRUE(PumpUntil([&] { return B.EditMode(); }));
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(ClickRow(B, 0));
  // Leaves time for a preset applied by mistake to show up in the undo count.
  PumpFor(150);
  EXPECT_EQ(Map().GetUndoCount(), Steps) << "a click in edit mode applies nothing";
  ASSERT_NE(TPresetsForm::Current(), nullptr);
  B.FocusItem(0);
  // The first row has nowhere to go up, so only moving down is possible.
  EXPECT_FALSE(B.MoveUpAction().Enabled());
  EXPECT_TRUE(B.MoveDownAction().Enabled());
  const std::string Second = NodeStylePresets().GetPreset(1).Title;
  ASSERT_TRUE(Keys({"ctrl+Down"}));
  // The first default preset has changed places with the second, and the focus has gone along with
  // it to row 1.
  EXPECT_EQ(NodeStylePresets().GetPreset(1).Title, "Thick green border");
  EXPECT_EQ(NodeStylePresets().GetPreset(0).Title, Second);
  EXPECT_EQ(B.FocusedIndex(), 1);
  GrabWindow(*B.HostWindow())->save(ArtefactPath("presets-browser-edit-mode.png"), "png");
  EXPECT_TRUE(B.MoveUpAction().Enabled());

  // The preset dialog takes the activation; the browser waits for it.
  bool OpenWhileDialog = false;
  TDialogDriver<TNodePresetForm> Driver([&](TNodePresetForm& D) {
    // Long enough for a browser that closes on losing the activation to have done so before it is
    // looked for.
    PumpFor(400);
    OpenWhileDialog = TPresetsForm::Current() == &B;
    ASSERT_TRUE(ClickWidget(*D.CancelBtn));
  });
  ASSERT_TRUE(Keys({"Insert"}));
  ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownDialog<TNodePresetForm>(); }, 30000));
  // The activation comes back when the dialog closes, so the browser is given the same time once
  // more before it is checked.
  PumpFor(400);
  EXPECT_TRUE(OpenWhileDialog);
  ASSERT_EQ(TPresetsForm::Current(), &B) << "the browser outlives its own dialog";
  EXPECT_EQ(NodeStylePresets().GetCount(), 15) << "a cancelled dialog adds nothing";

  B.FocusItem(0);
  // One press for each of the 15 presets. After a deletion the focus has to land on a remaining
  // row, or the next press would delete nothing and the list would not become empty.
  for (int I = 0; I < 15; ++I) ASSERT_TRUE(PressKeys({"Delete"}));
  ASSERT_TRUE(PumpUntil([] { return NodeStylePresets().GetCount() == 0; }));
  EXPECT_EQ(B.Listview.ItemCount(), 0);
  EXPECT_TRUE(B.Listview.get_mapped()) << "the empty list shows its text";
  EXPECT_EQ(B.Listview.EmptyListText(), "No Presets available (all deleted)");
  // With no row left there is nothing to edit, so the action must be off.
  EXPECT_FALSE(B.EditAction().Enabled());

  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_TRUE(PumpUntil([] { return TPresetsForm::Current() == nullptr; }));
}

TEST_F(StylePresetsGui, InEditModeAPresetDraggedOntoAnotherTakesItsPlace) {
  ASSERT_TRUE(ClickTopic("Picture & more"));
  TPresetsForm& B = OpenBrowser();
  ASSERT_TRUE(ClickWidget(B.EditModeItem));
  ASSERT_TRUE(PumpUntil([&] { return B.EditMode(); }));
  std::vector<std::string> Before;
  for (int I = 0; I < NodeStylePresets().GetCount(); ++I) Before.push_back(NodeStylePresets().GetPreset(I).Title);

  // Row I's centre in the browser window's coordinates.
  auto RowCentre = [&](int I) {
    // Goes through two systems: from the list's inner window to the list widget, and from there to
    // the browser window, in which xdotool places the pointer.
    Gdk::Rectangle Cell;
    B.Listview.get_cell_area(Gtk::TreeModel::Path(std::to_string(I)), *B.Listview.get_column(0), Cell);
    int X = 0, Y = 0, WX = 0, WY = 0;
    B.Listview.convert_bin_window_to_widget_coords(Cell.get_x() + Cell.get_width() / 2,
                                                   Cell.get_y() + Cell.get_height() / 2, X, Y);
    B.Listview.translate_coordinates(*B.HostWindow(), X, Y, WX, WY);
    return std::pair{WX, WY};
  };
  const std::string Win = XWindowId(*B.HostWindow());
  const auto [X0, Y0] = RowCentre(0);
  const auto [X2, Y2] = RowCentre(2);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", Win, std::to_string(X0), std::to_string(Y0)}));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  // The press has to be handled before the pointer moves, or no drag would start from row 0.
  PumpFor(100);
  // Moves in eight short steps, since a drag begins only after the pointer has travelled some way
  // with the button down. It stops 4 pixels above the centre of row 2: from 20 to a centre at 100
  // the pointer goes to 29 first and to 96 last.
  for (int Step = 1; Step <= 8; ++Step) {
    ASSERT_TRUE(
        Xdotool({"mousemove", "--window", Win, std::to_string(X0), std::to_string(Y0 + (Y2 - Y0 - 4) * Step / 8)}));
    PumpFor(60);
  }
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return NodeStylePresets().GetPreset(0).Title != Before[0]; }));
  PumpFor(200);
  // The first preset now lies at the drop place; the others keep their order.
  std::vector<std::string> After;
  for (int I = 0; I < NodeStylePresets().GetCount(); ++I) After.push_back(NodeStylePresets().GetPreset(I).Title);
  const auto Moved = std::find(After.begin(), After.end(), Before[0]) - After.begin();
  // Both places are accepted. Of A, B, C the first may land before C, which gives B, A, C and 1,
  // or take the place of C, which gives B, C, A and 2.
  EXPECT_TRUE(Moved == 1 || Moved == 2) << Moved;
  // With the moved title taken out of both lists, what remains must be equal, so nothing was lost,
  // doubled or put in another order.
  After.erase(After.begin() + Moved);
  Before.erase(Before.begin());
  EXPECT_EQ(After, Before);
  EXPECT_EQ(B.FocusedIndex(), Moved);
  EXPECT_EQ(static_cast<int>(B.Listview.get_model()->children().size()), NodeStylePresets().GetCount());
}

TEST_F(StylePresetsGui, AGroupBorderGetsTheGroupPresetsAndEscapeGivesTheKeyboardBack) {
  TNodeGroup* Group = nullptr;
  {
    // The update ends with this block, so the group is complete before it is selected and the
    // browser opens. A group around one topic is enough here.
    TMapUpdate Update(Map());
    Group = Map().NewNodeGroup({Topic("Photo icon")});
  }
  Map().Selection().SelectElement(Group);
  TPresetsForm& B = OpenBrowser();
  EXPECT_EQ(B.Presets(), &NodeGroupStylePresets());
  EXPECT_EQ(static_cast<int>(B.Listview.get_model()->children().size()), NodeGroupStylePresets().GetCount());
  // Escape goes to the window that has the keyboard, so the browser must have it, or the key would
  // reach the editor.
  ASSERT_TRUE(ShowAndFocus(*B.HostWindow()));
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_TRUE(PumpUntil([] { return TPresetsForm::Current() == nullptr; }));
  EXPECT_TRUE(PumpUntil([&] { return Form().EditorControl().Canvas().has_focus(); }));
}

}  // namespace
