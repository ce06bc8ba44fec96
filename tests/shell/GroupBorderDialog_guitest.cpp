// "Add Group Border" in the real editor window opens the group border dialog through the editor
// factory: it shows the group defaults, a chosen preset and keys change only the dialog until OK,
// and OK makes the group border with what the dialog shows.
#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditorWindowKit.h"
#include "TestKit.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/styles/MindMapStyling.h"
#include "styles/StylePresets.h"
#include "styles/gui/NodeGroupFrm.h"

namespace {

using namespace iw;
using namespace iwtest;

// Each test runs in a fresh editor window from the base class, with the group border editor
// installed around it. The helpers select topics, open the dialog through the menu and click its
// presets, so that the tests take the user's way.
class GroupBorderDialog : public TEditorWindowTest {
 protected:
  // What the program's start-up installs.
  void SetUp() override {
    // Installed before the window is made and removed after it is gone, so the editor is available
    // for the window's whole life.
    InstallNodeGroupEditor();
    TEditorWindowTest::SetUp();
  }
  void TearDown() override {
    TEditorWindowTest::TearDown();
    UninstallNodeGroupEditor();
  }
  // The first call selects one topic and the second adds to it. The result is true only with
  // exactly two nodes selected, which the tests require before they open the dialog.
  bool SelectTwoTopics() {
    Map().Selection().SelectElement(FindTopic(Map(), "Photo icon"));
    Map().Selection().ToggleSelected(FindTopic(Map(), "Picture & more"), TSelectionRole::srAdded);
    return Map().Selection().GetSelection(etsNodes).size() == 2;
  }
  // The pixels a picture draws on its transparent ground.
  static int CoveredPixels(const Glib::RefPtr<Gdk::Pixbuf>& P) {
    // Rows in a pixbuf may be padded, so the offset goes by the row stride and not by the width.
    // Alpha is the fourth byte of a pixel, hence the 3; a picture without alpha counts as 0.
    int Covered = 0;
    for (int Y = 0; Y < P->get_height(); ++Y)
      for (int X = 0; X < P->get_width(); ++X)
        Covered += P->get_has_alpha() && P->get_pixels()[Y * P->get_rowstride() + X * P->get_n_channels() + 3] > 0x80;
    return Covered;
  }
  static void SaveShot(TForm& F, const std::string& Name) {
    if (Glib::RefPtr<Gdk::Pixbuf> Shot = GrabWindow(*F.HostWindow()))
      Shot->save(std::string(IW_BINARY_DIR) + "/" + Name, "png");
  }
  bool AddGroupBorder() { return ChooseFromMainMenu("Edit", {"Add", "Add Group Border"}); }
  // The row's rectangle is asked from the list itself, so the click lands on the preset whatever
  // the height of its rows.
  static bool ClickPreset(TNodeGroupForm& F, int Index) {
    Gdk::Rectangle Cell;
    F.PresetsList.get_cell_area(Gtk::TreeModel::Path(std::to_string(Index)), *F.PresetsList.get_column(0), Cell);
    return ClickIn(F.PresetsList, Cell);
  }
};

// The dialog's values are copied while it is open and checked after it has closed. An unchanged
// undo count shows that Cancel left no step behind, not even an empty one.
TEST_F(GroupBorderDialog, OpensWithTheGroupDefaultsAndCancelAddsNothing) {
  ASSERT_TRUE(SelectTwoTopics());
  const int Steps = Map().GetUndoCount();
  std::string Width, Padding;
  TNodeGroupFrameValues Shown;
  int Items = 0, Pictured = 0;
  TFormDriver<TNodeGroupForm> Driver([](TNodeGroupForm& F) { return F.OKBtn.get_mapped(); },
                                     [&](TNodeGroupForm& F) {
                                       Shown = F.GroupStyleFrame.Values();
                                       Width = F.GroupStyleFrame.BorderWidthValueLbl.get_text();
                                       Padding = F.GroupStyleFrame.PaddingValueLbl.get_text();
                                       Items = F.PresetsList.ItemCount();
                                       // The pointer is tested first because CoveredPixels follows
                                       // it. More than 20 covered pixels are asked for, so an
                                       // empty picture does not count as one.
                                       for (const Glib::RefPtr<Gdk::Pixbuf>& P : F.PresetImages())
                                         Pictured += P && CoveredPixels(P) > 20;
                                       SaveShot(F, "group-border-dialog.png");
                                       ClickWidget(F.CancelBtn);
                                     });
  ASSERT_TRUE(AddGroupBorder());
  // Waits for the driver to have acted as well as for the form to be gone; a missing form alone
  // could also mean that it has not opened yet.
  ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TNodeGroupForm>(); }));
  EXPECT_EQ(Shown.BorderStyleIndex, static_cast<int>(ngbRoundRect));
  EXPECT_EQ(Shown.StrokeStyleIndex, static_cast<int>(bssSolid));
  // The width slider counts in halves, so position 8 reads 4.00 below, while the padding slider
  // counts in whole units and its position 4 reads 4.00 too.
  EXPECT_EQ(Shown.BorderWidthPosition, 8);
  EXPECT_EQ(Shown.FillColor, 0xB3ECFFu);
  EXPECT_EQ(Shown.StrokeColor, 0x00ABFFu);
  EXPECT_EQ(Shown.PaddingPosition, 4);
  EXPECT_EQ(Width, "4.00");
  EXPECT_EQ(Padding, "4.00");
  EXPECT_EQ(Items, NodeGroupStylePresets().GetCount());
  EXPECT_EQ(Pictured, Items) << "every preset shows its picture";
  EXPECT_EQ(Map().GetNodeGroupCount(), 0);
  EXPECT_EQ(Map().GetUndoCount(), Steps);
}

// Goes through the dialog twice with the same preset, first cancelled and then confirmed, so the
// single group border found at the end can only come from OK.
TEST_F(GroupBorderDialog, APresetAndKeysChangeOnlyTheDialogUntilOK) {
  const TNodeGroupStylePresets& Presets = NodeGroupStylePresets();
  ASSERT_GE(Presets.GetCount(), 2);
  const TNodeGroupStyle& Preset = Presets.GetPresetOf(1).GetStyle();
  // The text of all presets is kept to show at the end that neither pass wrote into them.
  const std::string PresetText = Presets.SaveToText();

  // A preset chosen, then Cancel: no group border.
  ASSERT_TRUE(SelectTwoTopics());
  TNodeGroupFrameValues AfterChoice;
  bool Cleared = false;
  TFormDriver<TNodeGroupForm> Cancelling(
      [](TNodeGroupForm& F) { return F.PresetsList.get_mapped(); },
      [&](TNodeGroupForm& F) {
        ASSERT_TRUE(ClickPreset(F, 1));
        // The frame takes over the preset only as events are handled; its fill colour is the sign
        // that this has happened.
        ASSERT_TRUE(PumpUntil([&] { return F.GroupStyleFrame.Values().FillColor == Preset.GetFillColor(); }));
        AfterChoice = F.GroupStyleFrame.Values();
        Cleared = F.PresetsList.ItemIndex() == -1;
        ClickWidget(F.CancelBtn);
      });
  ASSERT_TRUE(AddGroupBorder());
  ASSERT_TRUE(PumpUntil([&] { return Cancelling.Acted() && !ShownForm<TNodeGroupForm>(); }));
  EXPECT_EQ(AfterChoice.BorderStyleIndex, static_cast<int>(Preset.GetBorderStyle()));
  EXPECT_EQ(AfterChoice.StrokeColor, Preset.GetStrokeColor());
  EXPECT_TRUE(Cleared) << "the list keeps no selection, so the same preset can be chosen again";
  EXPECT_EQ(Map().GetNodeGroupCount(), 0);

  // The same preset, the margin one step wider by keyboard, then OK.
  ASSERT_TRUE(SelectTwoTopics());
  std::string Padding;
  // Keys reach the dialog only once it holds the keyboard.
  TFormDriver<TNodeGroupForm> Confirming(
      [](TNodeGroupForm& F) { return F.PresetsList.get_mapped() && F.HostWindow()->has_toplevel_focus(); },
      [&](TNodeGroupForm& F) {
        // The preset is chosen anew because this is a new dialog; the key press then starts from
        // the preset's margin, not from the default.
        ASSERT_TRUE(ClickPreset(F, 1));
        // A key goes to the focused widget, so the slider must hold the focus before Right is
        // sent.
        F.GroupStyleFrame.PaddingTrackbar.grab_focus();
        ASSERT_TRUE(PumpUntil([&] { return F.GroupStyleFrame.PaddingTrackbar.has_focus(); }));
        const std::string Before = F.GroupStyleFrame.PaddingValueLbl.get_text();
        ASSERT_TRUE(Keys({"Right"}));
        // The label is read after it has changed. Should it not change within two seconds, the old
        // text is kept and the comparison with Padding below fails.
        PumpUntil([&] { return F.GroupStyleFrame.PaddingValueLbl.get_text() != Before; }, 2000);
        Padding = F.GroupStyleFrame.PaddingValueLbl.get_text();
        ClickWidget(F.OKBtn);
      });
  ASSERT_TRUE(AddGroupBorder());
  ASSERT_TRUE(PumpUntil([&] { return Confirming.Acted() && !ShownForm<TNodeGroupForm>(); }));
  ASSERT_EQ(Map().GetNodeGroupCount(), 1);
  const TNodeGroupStyle& Made = Map().GetNodeGroup(0)->GetStyle();
  EXPECT_EQ(Made.GetBorderStyle(), Preset.GetBorderStyle());
  EXPECT_EQ(Made.GetFillColor(), Preset.GetFillColor());
  EXPECT_EQ(Made.GetStrokeColor(), Preset.GetStrokeColor());
  EXPECT_EQ(Made.GetBorderWidth(), Preset.GetBorderWidth());
  // One press of Right is one whole unit: a preset margin of 4 would become 5 here and read 5.00
  // in the dialog.
  EXPECT_EQ(Made.GetPadding(), Preset.GetPadding() + 1);
  EXPECT_EQ(Padding, std::to_string(Preset.GetPadding() + 1) + ".00");
  EXPECT_EQ(Map().GetNodeGroup(0)->GetNodeCount(), 2);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Group Border");
  EXPECT_EQ(Presets.SaveToText(), PresetText) << "the presets themselves stay as they were";
}

}  // namespace

namespace {

// Runs Act on the group preset dialog once it is on screen and holds the keyboard; closes it after
// a while should Act leave it open.
class TPresetDialogDriver {
 public:
  // Act is copied into the timer's function, so the caller's own function object may go; what Act
  // refers to must outlive the driver.
  explicit TPresetDialogDriver(std::function<void(iw::TNodeGroupPresetForm&)> Act) {
    FPoll = Glib::signal_timeout().connect(
        [Act] {
          iw::TNodeGroupPresetForm* D = Shown();
          // Being on screen is not enough, as Act may send keys, which need the dialog to hold the
          // keyboard.
          if (!D || !D->has_toplevel_focus()) return true;
          Act(*D);
          return false;
        },
        50);
    // Fires once, after 90 seconds. Cancelling the dialog lets the waiting Execute return, so the
    // test fails instead of hanging.
    FRescue = Glib::signal_timeout().connect(
        [] {
          if (iw::TNodeGroupPresetForm* D = Shown()) {
            ADD_FAILURE() << "the preset dialog stayed open";
            D->response(Gtk::RESPONSE_CANCEL);
          }
          return false;
        },
        90000);
  }
  // Ends both timers, so neither can fire into a later dialog or use variables of a finished
  // block.
  ~TPresetDialogDriver() {
    FPoll.disconnect();
    FRescue.disconnect();
  }

 private:
  // The dialog is created inside Execute and the test has no pointer to it, so it is looked up
  // among the open windows by its type.
  static iw::TNodeGroupPresetForm* Shown() {
    for (Gtk::Window* W : Gtk::Window::list_toplevels())
      if (auto* D = dynamic_cast<iw::TNodeGroupPresetForm*>(W); D && D->get_mapped()) return D;
    return nullptr;
  }
  sigc::connection FPoll, FRescue;
};

// Execute blocks until the dialog closes, so the driver is made before it, in a block of its own
// that ends its timers before the next run.
TEST_F(GroupBorderDialog, ThePresetDialogWritesTitleAndStyleOnlyOnOK) {
  TNodeGroupStylePreset Preset;
  Preset.Title = "Mine";
  Gtk::Window* Owner = nullptr;
  {
    TPresetDialogDriver Driver([&](TNodeGroupPresetForm& D) {
      Owner = D.get_transient_for();
      D.TitleEdit.set_text("Changed");
      // 10 differs from the starting value 4, so a cancelled dialog that still wrote to the preset
      // would be noticed.
      SetTrackerPosition(D.Frame.PaddingTrackbar, 10);
      ClickWidget(*D.CancelBtn);
    });
    EXPECT_FALSE(TNodeGroupPresetForm::Execute(Preset, Window.get()));
  }
  EXPECT_EQ(Owner, Window.get());
  EXPECT_EQ(Preset.Title, "Mine");
  EXPECT_EQ(Preset.GetStyle().GetPadding(), 4);

  std::string Shown;
  {
    TPresetDialogDriver Driver([&](TNodeGroupPresetForm& D) {
      // Read before anything is changed: it shows that the second dialog starts from the preset
      // and not from the cancelled text.
      Shown = D.TitleEdit.get_text();
      D.TitleEdit.set_text("");
      D.Frame.PaddingTrackbar.grab_focus();
      PumpUntil([&] { return D.Frame.PaddingTrackbar.has_focus(); });
      const std::string Before = D.Frame.PaddingValueLbl.get_text();
      Keys({"Right"});
      PumpUntil([&] { return D.Frame.PaddingValueLbl.get_text() != Before; }, 2000);
      ClickWidget(*D.OKBtn);
    });
    EXPECT_TRUE(TNodeGroupPresetForm::Execute(Preset, Window.get()));
  }
  EXPECT_EQ(Shown, "Mine");
  EXPECT_EQ(Preset.Title, "") << "an empty title is taken as it is";
  // One step up from 4 gives 5; a margin left over from the cancelled run would have given 11.
  EXPECT_EQ(Preset.GetStyle().GetPadding(), 5);
}

}  // namespace
