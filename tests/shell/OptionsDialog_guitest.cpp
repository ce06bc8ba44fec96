// The preferences in the real editor window: the application menu opens them, a grid size set on
// the snap page changes snapping after OK and not after Cancel, and "Change Fonts…" opens the
// fonts page, whose scale reaches the editors only on OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "EditorWindowKit.h"
#include "editor/IWMindMapViewer.h"
#include "editor/SnapEngines.h"
#include "foundation/IWImages.h"
#include "foundation/gui/ImageSpeedButtons.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "shell/gui/OptionsPagesFrm.h"
#include "shell/gui/ProgramOptions.h"

namespace {

using namespace iw;
using namespace iwtest;

class OptionsDialog : public TEditorWindowTest {
 protected:
  void SetUp() override {
    InstallOptionsPages();
    TEditorWindowTest::SetUp();
  }
  void TearDown() override {
    TEditorWindowTest::TearDown();
    ApplySnapPage(Snap, SnapEngineOptions());
    TMindMapViewer::SetEditorScaleFactor(1.0);
  }
  static void SaveShot(TOptionsShellForm& F, const std::string& Name) {
    if (Glib::RefPtr<Gdk::Pixbuf> Shot = GrabWindow(*F.HostWindow()))
      Shot->save(std::string(IW_BINARY_DIR) + "/" + Name, "png");
  }
  // The dialog is driven once it holds the keyboard: keys typed before it has it go elsewhere.
  static bool Ready(TOptionsShellForm& F) { return F.OkBtn.get_mapped() && F.HostWindow()->has_toplevel_focus(); }
  static bool ClickTab(TOptionsShellForm& F, std::string_view Id) {
    for (int I = 0; I < F.PageCount(); ++I)
      if (SameOptionsPageId(F.Tabs()[I]->PageId, Id)) {
        Gtk::Widget* Label = F.PageControl.get_tab_label(*F.Tabs()[I]);
        return Label && ClickWidget(*Label) && PumpUntil([&] { return F.ActivePageIndex() == I; });
      }
    return false;
  }
  // Opens the preferences from the application menu, sets the grid size on the snap page and
  // closes the dialog with OK or Cancel.
  bool SetGridThroughDialog(int Size, bool Confirm) {
    bool Done = false;
    TFormDriver<TOptionsShellForm> Driver(Ready, [&](TOptionsShellForm& F) {
      auto* Page = dynamic_cast<TSnapOptionsForm*>(F.FindPage("SnapOptions"));
      if (!Page || !ClickTab(F, "SnapOptions")) return;
      if (!Page->GridCheck.get_active()) ClickWidget(Page->GridCheck);
      PumpUntil([&] { return Page->GridEdit.get_sensitive(); });
      ClickWidget(Page->GridEdit);
      PumpUntil([&] { return Page->GridEdit.has_focus(); });
      Keys({"ctrl+a"});
      Xdotool({"type", std::to_string(Size)});
      PumpFor(100);
      SaveShot(F, "options-snap-page.png");
      Done = ClickWidget(Confirm ? F.OkBtn : F.CancelBtn);
    });
    return ChooseFromMainMenu("Ideaweave", {"Preferences\xE2\x80\xA6"}) &&
           PumpUntil([&] { return Driver.Acted() && !ShownForm<TOptionsShellForm>(); }, 8000) && Done;
  }
  TSnapPageValues Snap = ReadSnapPage(SnapEngineOptions());
};

TEST_F(OptionsDialog, TheSnapGridChangesSnappingAfterOKAndNotAfterCancel) {
  ASSERT_EQ(SnapEngineOptions().GridSize(), 20);
  ASSERT_TRUE(SetGridThroughDialog(40, true));
  EXPECT_EQ(SnapEngineOptions().GridSize(), 40);
  EXPECT_TRUE(SnapEngineOptions().SnapToGridEnabled);
  EXPECT_EQ(SnapEngineOptions().SnapToGrid(33), 40) << "a topic dropped at 33 snaps onto the new grid";

  ASSERT_TRUE(SetGridThroughDialog(60, false));
  EXPECT_EQ(SnapEngineOptions().GridSize(), 40);
  EXPECT_EQ(SnapEngineOptions().SnapToGrid(33), 40);
}

TEST_F(OptionsDialog, ChangeFontsOpensTheFontsPageWhoseScaleWaitsForOK) {
  for (const bool Confirm : {false, true}) {
    SCOPED_TRACE(Confirm ? "OK" : "Cancel");
    std::string Page, Shown;
    double WhileOpen = 0;
    TFormDriver<TOptionsShellForm> Driver(Ready, [&](TOptionsShellForm& F) {
      Page = F.Tabs()[F.ActivePageIndex()]->PageId;
      auto* Fonts = dynamic_cast<TPrjVisualStyleForm*>(F.Page(F.ActivePageIndex()));
      if (!Fonts) return;
      ClickWidget(Fonts->ScaleTrackbar);
      PumpUntil([&] { return Fonts->ScaleTrackbar.has_focus(); });
      Keys({"Home"});
      PumpUntil([&] { return Fonts->ScaleLabel.get_text() == "50%"; }, 2000);
      Shown = Fonts->ScaleLabel.get_text();
      WhileOpen = TMindMapViewer::EditorScaleFactor();
      SaveShot(F, "options-fonts-page.png");
      ClickWidget(Confirm ? F.OkBtn : F.CancelBtn);
    });
    ASSERT_TRUE(ChooseFromMainMenu("Style", {"Change Fonts\xE2\x80\xA6"}));
    ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TOptionsShellForm>(); }, 8000));
    EXPECT_EQ(Page, "Visual style");
    EXPECT_EQ(Shown, "50%");
    EXPECT_DOUBLE_EQ(WhileOpen, 1.0) << "the editors keep their scale while the dialog is open";
    EXPECT_DOUBLE_EQ(TMindMapViewer::EditorScaleFactor(), Confirm ? 0.5 : 1.0);
  }
}

// At the size it opens with, every tab of the dialog shows without scroll arrows, and the pictures
// of the General page's appearance and application style are shown whole.
TEST_F(OptionsDialog, AtItsFirstSizeEveryTabShowsAndTheAppearancePicturesAreWhole) {
  // The program's pictures, as start-up makes them.
  TIWImagesDM Images;
  TFormDriver<TOptionsShellForm> Driver(Ready, [&](TOptionsShellForm& F) {
    Gtk::Notebook& Tabs = F.PageControl;
    int StripWidth = 0, StripNatural = 0;
    Tabs.set_scrollable(false);
    Tabs.get_preferred_width(StripWidth, StripNatural);
    Tabs.set_scrollable(true);
    PumpFor(100);
    EXPECT_LE(StripWidth, Tabs.get_allocated_width()) << "the tabs need no scroll arrows";
    for (TOptionsTab* Tab : F.Tabs()) {
      SCOPED_TRACE(Tab->Caption);
      // (Every check lets the dialog close: an assertion would leave it to the driver's rescue.)
      Gtk::Widget* Label = Tabs.get_tab_label(*Tab);
      int X = -1, Y = -1;
      EXPECT_TRUE(Label && Label->get_mapped() && Label->translate_coordinates(Tabs, 0, 0, X, Y))
          << "no tab is scrolled out of sight";
      if (!Label) continue;
      EXPECT_GE(X, 0);
      EXPECT_LE(X + Label->get_allocated_width(), Tabs.get_allocated_width());
    }
    auto* General = dynamic_cast<TEditorOptionsForm*>(F.FindPage(GeneralPageId));
    if (General && ClickTab(F, GeneralPageId)) {
      PumpFor(100);
      SaveShot(F, "options-general-page.png");
      for (TImageListImage* Picture : {&General->AppearanceImage, &General->AppStyleImage}) {
        if (!Picture->Images()) {
          ADD_FAILURE() << "no pictures";
          continue;
        }
        int Min = 0, Natural = 0;
        Picture->get_preferred_width(Min, Natural);
        EXPECT_GE(Picture->get_allocated_width(), std::max(Natural, Picture->Images()->Width()));
        Picture->get_preferred_height(Min, Natural);
        EXPECT_GE(Picture->get_allocated_height(), std::max(Natural, Picture->Images()->Height()));
      }
    } else {
      ADD_FAILURE() << "no General page";
    }
    ClickWidget(F.CancelBtn);
  });
  ASSERT_TRUE(ChooseFromMainMenu("Ideaweave", {"Preferences\xE2\x80\xA6"}));
  ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TOptionsShellForm>(); }, 8000));
}

}  // namespace
