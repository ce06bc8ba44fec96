// The layout mode dialog and the cross-link mode bar under a real display with real input
// (xdotool): picking a mode and a flow with the mouse, double click and Escape; the bar over an
// editor that keeps the focus, its centred labels and its close button.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>

#include "TestKit.h"
#include "editor/gui/CrossLinkForm.h"
#include "editor/gui/LayoutModeForm.h"
#include "editor/gui/SlidesExportDialog.h"
#include "foundation/IWImages.h"
#include "gui/GuiDriver.h"
#include "gui/LayoutDialogDriver.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

class EditorDialogs : public testing::Test {
 protected:
  // The GTK platform must be installed before a test creates a window or dialog.
  void SetUp() override { InstallGtkPlatform(); }
  TIWImagesDM Images;
};

// The slide export dialog's event sink answers only its resolution choice, and each item sets the
// scale its caption names.
TEST_F(EditorDialogs, SlideExportEventsSetTheResolutionOfTheirOwnChoiceOnly) {
  struct TCase {
    int Control, Item;
    bool Taken;
    double Resolution;
  };
  const int Choice = TSlidesExportFileDialogEvents::ResolutionControlId;
  // Item numbers start at 1, so 0 and 5 are the values just outside the four choices. The last
  // case uses a valid item on a neighbouring control. In all three the event is not taken.
  for (const TCase& C : {TCase{Choice, 1, true, 1.0}, TCase{Choice, 2, true, 1.5}, TCase{Choice, 3, true, 2.0},
                         TCase{Choice, 4, true, 3.0}, TCase{Choice, 0, false, 1.25}, TCase{Choice, 5, false, 1.25},
                         TCase{Choice - 1, 2, false, 1.25}}) {
    SCOPED_TRACE(testing::Message() << C.Control << "/" << C.Item);
    TSlidesExportDialog Dialog;
    // No item stands for 1.25, so a refused event that changed the resolution anyway would be
    // noticed.
    Dialog.SetResolution(1.25);
    TSlidesExportFileDialogEvents Events(Dialog);
    EXPECT_EQ(Events.OnItemSelected(C.Control, C.Item), C.Taken);
    EXPECT_EQ(Dialog.Resolution(), C.Resolution);
  }
}

TEST_F(EditorDialogs, LayoutDialogPicksModeAndFlowWithTheMouse) {
  TLayoutOptions Options(TLayoutMode::lmList);
  std::string Seen;
  // The driver is set up before the dialog is shown, because ShowLayoutModeDialog returns only
  // after the dialog has closed. The lambda does its clicking in the meantime.
  TLayoutDialogDriver Driver([&](TLayoutModeForm& F) {
    EXPECT_EQ(F.HostWindow()->get_title(), "Layout mode");
    ASSERT_TRUE(ClickItem(F, TLayoutMode::lmMatrix));
    // The direction buttons depend on the chosen mode. Waiting for the single one of the matrix
    // mode ensures that the labels read next belong to it and not to the list mode.
    ASSERT_TRUE(PumpUntil([&] { return F.DirectionButtons().size() == 1; }));
    // Collects the labels in order, with a star on the active button, so one string comparison
    // covers labels, order and preselection.
    for (const auto& B : F.DirectionButtons()) Seen += B->get_label() + (B->get_active() ? "*" : "") + " ";
    Seen += "|";
    for (const auto& B : F.FlowButtons()) Seen += " " + B->get_label() + (B->get_active() ? "*" : "");
    EXPECT_TRUE(F.FlowRadios.get_visible());
    // Index 2 is "Right to Left", which comes back as lfRtl once OK is clicked.
    ASSERT_TRUE(ClickWidget(*F.FlowButtons()[2]));
    ASSERT_TRUE(PumpUntil([&] { return F.FlowButtons()[2]->get_active(); }));
    GrabWindow(*F.HostWindow())->save(ArtefactPath("layout-mode-dialog.png"), "png");
    ASSERT_TRUE(ClickWidget(F.OKBtn));
  });
  ASSERT_TRUE(TLayoutModeForm::ShowLayoutModeDialog(
      Options, MakeLayoutDialogArgument(TLayoutDialogKind::ldkTopic, TLayoutMode::lmFree)));
  EXPECT_EQ(Seen, "Bottom* | Automatic* Left to Right Right to Left");
  EXPECT_EQ(Options.Mode, TLayoutMode::lmMatrix);
  EXPECT_EQ(Options.Direction, TLayoutDirection::ldBottom);
  EXPECT_EQ(Options.Flow, TLayoutFlow::lfRtl);
}

TEST_F(EditorDialogs, LayoutDialogDoubleClickConfirmsAndEscapeCancels) {
  TLayoutOptions Options(TLayoutMode::lmHLinear, TLayoutDirection::ldTop, TLayoutFlow::lfAuto);
  {
    TLayoutDialogDriver Driver([&](TLayoutModeForm& F) {
      EXPECT_EQ(F.Choice().Items()[static_cast<size_t>(F.Choice().ItemIndex())].Mode, TLayoutMode::lmHLinear);
      EXPECT_TRUE(F.DirectionButtons()[3]->get_active()) << "Top";
      EXPECT_FALSE(F.FlowRadios.get_visible() && F.FlowButtons().empty());
      // Escape closes the dialog with false. The options are passed in by reference, so the
      // direction checked afterwards shows that a cancelled dialog writes nothing back.
      PressKeys({"Escape"});
    });
    EXPECT_FALSE(TLayoutModeForm::ShowLayoutModeDialog(Options, NewMapsLayoutDialogArgument));
    EXPECT_EQ(Options.Direction, TLayoutDirection::ldTop);
  }
  // The block above has ended, so the first driver is gone before this one takes over the next
  // dialog.
  TLayoutDialogDriver Driver([&](TLayoutModeForm& F) {
    EXPECT_EQ(F.HostWindow()->get_title(), "Layout for new Mind Maps");
    EXPECT_FALSE(F.DirectionRadios.get_visible() && F.DirectionButtons().empty());
    // The 2 asks for a double click, which selects the item and confirms the dialog without the OK
    // button.
    ASSERT_TRUE(ClickItem(F, TLayoutMode::lmStrictVertical, 2));
  });
  ASSERT_TRUE(TLayoutModeForm::ShowLayoutModeDialog(Options, NewMapsLayoutDialogArgument));
  EXPECT_EQ(Options.Mode, TLayoutMode::lmStrictVertical);
  // The options went in with ldTop and lfAuto. Choosing another mode replaces both with the values
  // for that mode instead of carrying them over.
  EXPECT_EQ(Options.Direction, TLayoutDirection::ldAuto);
  EXPECT_EQ(Options.Flow, TLayoutFlow::lfDefault);
}

TEST_F(EditorDialogs, ModeBarShowsOverTheEditorWithoutTakingTheFocus) {
  Gtk::Window Window;
  Gtk::DrawingArea Editor;
  Editor.set_can_focus(true);
  Window.set_default_size(700, 400);
  Window.add(Editor);
  Editor.show();
  ASSERT_TRUE(ShowAndFocus(Window));
  Editor.grab_focus();
  // The bar is placed by the editor's size and position, so the editor must have its real width
  // first.
  ASSERT_TRUE(PumpUntil([&] { return Editor.get_allocated_width() > 100; }));

  auto Bar = std::make_unique<TCrossLinkForm>(&Window);
  EXPECT_EQ(Bar->TitleLbl.get_text(), "Add Cross Link");
  Bar->SetKind(TModeBarKind::mbkGroupBorder);
  // Long enough to be the wider line, so the message decides the width of the bar and the shorter
  // title has to be centred in it.
  const std::string Long = "Select the topics to include in the group border or to exclude from it, one by one";
  Bar->SetTexts("Edit Group Border", Long);
  Bar->ShowOver(Editor);
  ASSERT_TRUE(PumpUntil([&] { return Bar->BarWindow().get_mapped() && Bar->MessageLbl.get_allocated_width() > 1; }));
  // Gives the window manager time to finish, so that a focus change caused by the bar would show
  // up in the checks below.
  PumpFor(100);

  GrabWindow(Bar->BarWindow())->save(ArtefactPath("cross-link-mode-bar.png"), "png");
  EXPECT_TRUE(Window.is_active());
  EXPECT_TRUE(Editor.has_focus());
  int WX = 0, WY = 0, BX = 0, BY = 0, BW = 0, BH = 0;
  Window.get_window()->get_origin(WX, WY);
  Bar->BarWindow().get_window()->get_origin(BX, BY);
  Bar->BarWindow().get_size(BW, BH);
  // Both centres are halves in whole numbers, so an odd width can shift them by one pixel. That is
  // why a difference of 1 is allowed.
  EXPECT_NEAR(BX + BW / 2, WX + Editor.get_allocated_width() / 2, 1);
  EXPECT_EQ(BY, WY);
  EXPECT_GT(BW, Bar->MessageLbl.get_allocated_width());
  // Finds the middle of a widget in the coordinates of the bar window, so labels inside different
  // containers can be compared with BW / 2.
  const auto Centre = [&](Gtk::Widget& W) {
    int X = 0, Y = 0;
    W.translate_coordinates(Bar->BarWindow(), W.get_allocated_width() / 2, 0, X, Y);
    return X;
  };
  EXPECT_NEAR(Centre(Bar->MessageLbl), BW / 2, 1);
  EXPECT_NEAR(Centre(Bar->TitleLbl), BW / 2, 1);

  int Closed = 0;
  // The handler destroys the bar while the bar's own click is still being handled. After OnClose
  // returns, the form must not touch its members any more.
  Bar->OnClose = [&](TCrossLinkForm& Sender) {
    EXPECT_EQ(&Sender, Bar.get());
    ++Closed;
    Bar.reset();  // the editor ends its mode and frees the bar
  };
  ASSERT_TRUE(ClickWidget(Bar->CloseBtn));
  // Waits for the local counter, because Bar is already null once the handler has run.
  ASSERT_TRUE(PumpUntil([&] { return Closed > 0; }));
  EXPECT_EQ(Closed, 1);
  EXPECT_EQ(Bar, nullptr);
  // The click on the close button must not move the focus either, so the user can go on typing in
  // the editor.
  EXPECT_TRUE(Editor.has_focus());
}

}  // namespace
