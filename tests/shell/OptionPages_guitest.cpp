// The image, keyboard shortcuts and advanced pages in the real preferences dialog over a real
// editor window: a key given to a command on the shortcuts page works in the window at once and
// after a restart, Cancel changes nothing, and the pages apply their options on OK only.
#include <gtest/gtest.h>

#include <gtkmm/fontchooserdialog.h>

#include <filesystem>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/SpellCheckers.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/FormStates.h"
#include "foundation/ScopeExit.h"
#include "foundation/gui/SegmentedControlWidgets.h"
#include "gui/DialogDrivers.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Actions.h"
#include "platform/Registry.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/AdvancedOptionPages.h"
#include "shell/ImageOptionPages.h"
#include "shell/gui/AdvancedOptionsFrm.h"
#include "shell/gui/HVKeyBindingsFrm.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/IW2ImageOptionsFrm.h"
#include "shell/gui/IWShortcutsFrm.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "shell/gui/OptionsPagesFrm.h"
#include "shell/gui/ProgramOptions.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

constexpr const char* Root = "Software\\Test\\2.0";

class OptionPagesDialog : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    InstallOptionsPages();
    fs::copy_file(FixturePath("maps/with-images.iwdx"), Home.File("Trip.iwdx"));
    StartApp();
  }
  void TearDown() override {
    // The program goes first, so that none of its windows is alive while the shared options are
    // put back.
    App.reset();
    ApplyImageOptionsPage(Image);
    ApplyAdvancedOptionsPage(Advanced);
    // The form states belong to the process and not to the fixture, so they are read again from an
    // empty hive; otherwise the next test could open its dialog with what this one remembered.
    TRegistryHive Empty;
    TRegistry Registry(Empty);
    FormStateStore().LoadFromRegistry(Registry);
    FlushWorkFolderDeletions();
  }
  // A start of the program on the same settings, with the document open in its window.
  void StartApp() {
    TAppEnvironment E;
    // The hive is a member and outlives App, so a second call of StartApp finds what the previous
    // program stored there. That is what makes it a restart.
    E.Hive = &Hive;
    E.SettingsRoot = Root;
    E.DataFolder = Home.File("data/HalvornTools/Ideaweave/2.0") + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    // Assigning the new program alone would build it while the old one is still alive. The reset
    // ends the old one first; Window dangles from here until OpenPath sets it again.
    App.reset();
    App = std::make_unique<TMultiWindowApp>(E);
    Window = &App->OpenPath(Home.File("Trip.iwdx"));
    ASSERT_TRUE(ShowAndFocus(*Window));
    // A widget that has not been laid out yet reports a width of about one pixel, so a larger
    // width tells that the window has its layout.
    ASSERT_TRUE(PumpUntil([&] { return Canvas().get_allocated_width() > 100; }));
    PumpFor(100);
  }
  Gtk::Widget& Canvas() { return Window->EditorForm().EditorControl().Canvas(); }
  double Zoom() { return Window->EditorForm().Editor().Transform().Zoom(); }
  bool ZoomsIn(const std::string& Keys) {
    // Keys take effect in the main loop, so the zoom is polled for up to 1500 ms. A test that
    // expects false waits this long, and a failure to get the focus or send the key also answers
    // false.
    const double Before = Zoom();
    return ShowAndFocus(*Window) && PressKeys({Keys}) && PumpUntil([&] { return Zoom() > Before + 1e-6; }, 1500);
  }
  // Shows the dialog on the page StartPage, runs Action on it once it has the keyboard and answers
  // whether the dialog was confirmed.
  bool ShowOptions(const std::string& StartPage, const std::function<void(TOptionsShellForm&)>& Action) {
    // The driver has to exist before ShowOptions is called, because that call returns only once
    // the dialog is answered. The driver waits for a mapped window and then runs Action while the
    // dialog is open.
    TFormDriver<TOptionsShellForm> Driver(
        [](TOptionsShellForm& Shell) { return Shell.HostWindow() && Shell.HostWindow()->get_mapped(); },
        [&](TOptionsShellForm& Shell) {
          // A recorded failure does not stop here, so Action still runs and can close the dialog.
          if (!ShowAndFocus(*Shell.HostWindow())) ADD_FAILURE() << "the dialog did not take the focus";
          Action(Shell);
        });
    const bool Confirmed = OptionsRegistry().ShowOptions(StartPage);
    EXPECT_TRUE(Driver.Acted());
    return Confirmed;
  }
  template <class TPage>
  static TPage& PageOf(TOptionsShellForm& Shell, const std::string& Id) {
    auto* Page = dynamic_cast<TPage*>(Shell.FindPage(Id));
    EXPECT_NE(Page, nullptr) << Id;
    return *Page;
  }
  // The row of the command whose action is Name, in the list shown.
  int RowOf(TIWShortcutsForm& Page, const std::string& Name) {
    // Rows are matched on their caption with the access key mark removed. The first match wins,
    // and -1 tells that the list shown has no such row.
    const std::string Caption = StripHotkey(Window->EditorForm().ActionList().FindAction(Name)->Caption());
    for (int I = 0; I < Page.Frame().RowCount(); ++I)
      if (Page.Frame().RowCaption(I) == Caption) return I;
    return -1;
  }
  // Presses Keys on the focused row of ZoomInAction's command and checks the row shows Text.
  void RebindZoomIn(TOptionsShellForm& Shell, const std::string& Keys, const std::string& Text) {
    auto& Page = PageOf<TIWShortcutsForm>(Shell, "Shortcuts");
    Page.SelectList(0);
    const int Row = RowOf(Page, "ZoomInAction");
    ASSERT_GE(Row, 0);
    // The key is typed into the list itself, so the row has to be the focused one and the list has
    // to hold the keyboard focus. The change stays in the page until the dialog is confirmed.
    Page.Frame().FocusRow(Row);
    Page.Frame().ListView.grab_focus();
    ASSERT_TRUE(PressKeys({Keys}));
    EXPECT_TRUE(PumpUntil([&] { return Page.Frame().RowShortCut(Row) == Text; })) << Page.Frame().RowShortCut(Row);
  }

  TTempDir Home;
  TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  // Read while the fixture is constructed, before SetUp starts a program, so TearDown can put back
  // the values from before the test.
  const TImageOptionsPageValues Image = LoadImageOptionsPage();
  const TAdvancedOptionsPageValues Advanced = LoadAdvancedOptionsPage();
  TRegistryHive Hive;
  std::unique_ptr<TMultiWindowApp> App;
  TIW2EditorWindow* Window = nullptr;
};

TEST_F(OptionPagesDialog, AKeyReboundOnTheShortcutsPageWorksAtOnceAndAfterARestart) {
  // Shows that the later zoom comes from the new binding and not from one the window had already.
  ASSERT_FALSE(ZoomsIn("ctrl+j")) << "Ctrl+J does nothing yet";
  EXPECT_TRUE(ShowOptions("Shortcuts", [&](TOptionsShellForm& Shell) {
    RebindZoomIn(Shell, "ctrl+j", "Ctrl+J");
    EXPECT_TRUE(ClickWidget(Shell.OkBtn));
  }));
  EXPECT_TRUE(ZoomsIn("ctrl+j")) << "the open window has the new key";

  StartApp();
  EXPECT_TRUE(ZoomsIn("ctrl+j")) << "the next start reads the stored key";
}

TEST_F(OptionPagesDialog, CancelKeepsTheKeysAndAnUntouchedPageStoresNothing) {
  EXPECT_FALSE(ShowOptions("Shortcuts", [&](TOptionsShellForm& Shell) {
    RebindZoomIn(Shell, "ctrl+j", "Ctrl+J");
    EXPECT_TRUE(ClickWidget(Shell.CancelBtn));
  }));
  EXPECT_FALSE(ZoomsIn("ctrl+j"));
  EXPECT_TRUE(ShowOptions("Shortcuts", [&](TOptionsShellForm& Shell) { EXPECT_TRUE(ClickWidget(Shell.OkBtn)); }));
  // Checked after both a cancelled rebinding and a confirmed untouched page, so neither may have
  // created the key.
  EXPECT_FALSE(Hive.KeyExists(std::string(Root) + "\\Shortcuts\\Editor"));
}

TEST_F(OptionPagesDialog, EnterEscapeAndTabOnTheListDriveTheDialogAndAssignNothing) {
  const TAction* ZoomIn = Window->EditorForm().ActionList().FindAction("ZoomInAction");
  ASSERT_NE(ZoomIn, nullptr);
  const TShortCut Before = ZoomIn->ShortCut();
  const struct {
    const char* Key;
    TModalResult Result;  // mrNone: the dialog stays open and the focus leaves the list
  } Cases[] = {
      {"Return", mrOk}, {"KP_Enter", mrOk}, {"Escape", mrCancel}, {"Tab", mrNone}, {"shift+Tab", mrNone},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Key);
    TModalResult Result = mrNone;
    const bool Confirmed = ShowOptions("Shortcuts", [&](TOptionsShellForm& Shell) {
      auto& Page = PageOf<TIWShortcutsForm>(Shell, "Shortcuts");
      THVKeyBindingsFrame& Frame = Page.Frame();
      Page.SelectList(0);
      const int Row = RowOf(Page, "ZoomInAction");
      ASSERT_GE(Row, 0);
      Frame.FocusRow(Row);
      Frame.ListView.grab_focus();
      ASSERT_TRUE(PumpUntil([&] { return Frame.ListView.has_focus(); }));
      const std::string Shown = Frame.RowShortCut(Row);
      ASSERT_TRUE(PressKeys({C.Key}));
      // Keys that answer the dialog are waited for by its result. Tab leaves the result at mrNone,
      // so there the loss of focus is the sign.
      if (C.Result != mrNone)
        PumpUntil([&] { return Shell.ModalResult() != mrNone; }, 5000);
      else
        EXPECT_TRUE(PumpUntil([&] { return !Frame.ListView.has_focus(); }, 5000)) << "the focus moves on";
      Result = Shell.ModalResult();
      EXPECT_EQ(Frame.RowShortCut(Row), Shown);
      // Tab leaves the dialog open, and ShowOptions would not return. Result was copied above, so
      // this cancel does not hide that the key itself gave mrNone.
      if (Shell.ModalResult() == mrNone) Shell.SetModalResult(mrCancel);
    });
    EXPECT_EQ(Result, C.Result);
    EXPECT_EQ(Confirmed, C.Result == mrOk);
    EXPECT_EQ(ZoomIn->ShortCut(), Before);
  }
  EXPECT_FALSE(Hive.KeyExists(std::string(Root) + "\\Shortcuts\\Editor")) << "nothing changed, nothing stored";
}

TEST_F(OptionPagesDialog, TwoCommandsWithOneKeyAreMarkedUntilOneIsCleared) {
  ShowOptions("Shortcuts", [&](TOptionsShellForm& Shell) {
    auto& Page = PageOf<TIWShortcutsForm>(Shell, "Shortcuts");
    THVKeyBindingsFrame& Frame = Page.Frame();
    RebindZoomIn(Shell, "ctrl+k", "Ctrl+K");
    const int ZoomIn = RowOf(Page, "ZoomInAction");
    const int Other = ZoomIn == 0 ? 1 : 0;
    Frame.FocusRow(Other);
    ASSERT_TRUE(PressKeys({"ctrl+k"}));
    EXPECT_TRUE(PumpUntil([&] { return Frame.RowMarked(Other) && Frame.RowMarked(ZoomIn); }));
    EXPECT_TRUE(Frame.DuplicatesLbl.get_sensitive());
    ASSERT_TRUE(PressKeys({"f"})) << "a letter alone searches the list";
    // Nothing is expected to change, so there is no condition to wait for, only time for the key
    // to arrive.
    PumpFor(100);
    EXPECT_EQ(Frame.RowShortCut(Other), "Ctrl+K");
    // The search for "f" may have moved the focus, and the edit below acts on the focused row.
    Frame.FocusRow(Other);
    Frame.HotKeyEdit.SetHotKey(scNone);
    // The edit was set in code, so the test calls the change handler itself to carry the empty key
    // to the row. With a single Ctrl+K left, the mark on the other row goes too.
    Frame.HotKeyEditChange();
    EXPECT_FALSE(Frame.RowMarked(ZoomIn));
    EXPECT_FALSE(Frame.DuplicatesLbl.get_sensitive());
    Shell.SetModalResult(mrCancel);
  });
}

TEST_F(OptionPagesDialog, TheImageAndAdvancedPagesApplyOnOkOnly) {
  // Both start values differ from what Change picks, 160 against 300 dpi and no hide tool against
  // one, so Cancel and OK give different results.
  ImageStoreOptions().SetDefaultDensity(160);
  EditorOptions().SetTopicsHaveHideTool(false);
  auto Change = [&](TOptionsShellForm& Shell, bool Ok) {
    auto& Images = PageOf<TIW2ImageOptionsForm>(Shell, "ImageOptions");
    Images.DensityGroup.Button(0).set_active(true);
    // Answers in place of a file dialog. The blanks around the path are there to show that the
    // stored path is trimmed.
    Images.OnChooseViewer = [] { return std::string("  /usr/bin/eog "); };
    Images.BrowseBtnClick();
    EXPECT_TRUE(Images.ExternalPreviewRadio.get_active());
    Images.ClippingControl->SelectSegment(1);
    // One OK has to apply both pages, although the dialog was opened on the image page.
    auto& Advanced = PageOf<TAdvancedOptionsForm>(Shell, "Advanced");
    Advanced.ToolsConfigCombo.set_active(1);
    EXPECT_TRUE(Advanced.HideToolHintImage.get_visible());
    Advanced.ShowUnsupportedGlyphsWarningBox.set_active(false);
    EXPECT_TRUE(ClickWidget(Ok ? Shell.OkBtn : Shell.CancelBtn));
  };
  EXPECT_FALSE(ShowOptions("ImageOptions", [&](TOptionsShellForm& Shell) { Change(Shell, false); }));
  EXPECT_EQ(ImageStoreOptions().GetDefaultDensity(), 160);
  EXPECT_FALSE(EditorOptions().TopicsHaveHideTool());

  EXPECT_TRUE(ShowOptions("ImageOptions", [&](TOptionsShellForm& Shell) { Change(Shell, true); }));
  EXPECT_EQ(ImageStoreOptions().GetDefaultDensity(), 300);
  EXPECT_EQ(ImageStoreOptions().ExternalViewerKind, TImageViewerKind::ivkProgram);
  EXPECT_EQ(ImageStoreOptions().ExternalViewerPath, "/usr/bin/eog");
  EXPECT_EQ(EditorOptions().ImageClipping(), TImageClipShape::icsCircle);
  EXPECT_TRUE(EditorOptions().TopicsHaveHideTool());
  EXPECT_FALSE(LoadAdvancedOptionsPage().ShowFontWarning);
}

TEST_F(OptionPagesDialog, AFontChosenForASampleKeepsItsUnderlineAndStrikeOut) {
  // The font chooser offers neither: what it gives back must not take them away.
  TMindNodeStyleData& Central = StyleManager().GetCentralThemeData();
  const TFontStyles Styles = Central.GetFontStyles();
  // Central belongs to the shared style manager, so its styles are put back at the end of the
  // scope, also when an expectation fails.
  TScopeExit Restore([&] { Central.SetFontStyles(Styles); });
  Central.SetFontStyles(TFontStyles::FromBits(FontStyleBold | FontStyleUnderline | FontStyleStrikeOut));
  ShowOptions(std::string(VisualStylePageId), [&](TOptionsShellForm& Shell) {
    auto& Page = PageOf<TPrjVisualStyleForm>(Shell, std::string(VisualStylePageId));
    // The driver is set up before the click that opens the chooser. The font it gives back is
    // italic and not bold, so bold goes, italic comes, and underline and strike-out must stay.
    TDialogDriver<Gtk::FontChooserDialog> Chooser([](Gtk::FontChooserDialog& D) {
      Pango::FontDescription Font("Serif Italic 17");
      D.set_font_desc(Font);
      D.response(Gtk::RESPONSE_OK);
    });
    EXPECT_TRUE(ClickWidget(Page.Samples[0]));
    EXPECT_TRUE(PumpUntil([&] { return Chooser.Acted() && !ShownDialog<Gtk::FontChooserDialog>(); }));
    const TFont& Font = Page.Values().Fonts[0];
    EXPECT_EQ(Font.Size, 17);
    EXPECT_EQ(Font.Style, FontStyleItalic | FontStyleUnderline | FontStyleStrikeOut);
    Shell.SetModalResult(mrCancel);
  });
}

TEST_F(OptionPagesDialog, HintsShowTheirLineBreaks) {
  ShowOptions("Advanced", [&](TOptionsShellForm& Shell) {
    auto& Page = PageOf<TAdvancedOptionsForm>(Shell, "Advanced");
    // The "Windows" checker is offered only where the edits proof by themselves.
    EXPECT_FALSE(Page.SpellingGroup.Button(0).get_sensitive());
    for (THVHintImage* Image : {&Page.HideToolHintImage, &Page.UnsupportedPdfCharsHintImage}) {
      const std::string Markup = Image->get_tooltip_markup();
      // A backslash followed by the letter would mean that a break in the hint text was shown as
      // typed. The two searches further down look for a real line feed.
      EXPECT_EQ(Markup.find("\\N"), std::string::npos) << Markup;
      EXPECT_EQ(Markup.find("\\n"), std::string::npos) << Markup;
    }
    EXPECT_NE(Page.HideToolHintImage.get_tooltip_markup().find("branch.\nAdditionally"), std::string::npos);
    EXPECT_NE(Page.UnsupportedPdfCharsHintImage.get_tooltip_markup().find("fonts\nare"), std::string::npos);
    Shell.SetModalResult(mrCancel);
  });
}

}  // namespace
