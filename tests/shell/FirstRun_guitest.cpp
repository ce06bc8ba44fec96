// The first start of a user through the program's real start-up: the language and appearance
// question, then the application-form question, both answered with real clicks; the answers are in
// force in the editor's window and stored for the next start.
#include "shell/gui/FirstRunForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "ProgramHooksKit.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/StorageMindMapEditors.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/UIStyleControllers.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "platform/Appearance.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWStartup.h"
#include "shell/PrevInst.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2MainForms.h"
#include "shell/gui/IW2SingleWindowApps.h"
#include "shell/gui/IW2Startup.h"
#include "shell/gui/MindMapEditorFrm.h"

namespace {

namespace fs = std::filesystem;

// The mean brightness (0 to 255) of the top rows of the window's pixels: its menu and tool bars.
double TopBrightness(Gtk::Window& Window) {
  // Whatever the window's size, the result is a mean over samples, so windows of different widths
  // can be held against the same limit.
  Glib::RefPtr<Gdk::Pixbuf> Pixels = iwtest::GrabWindow(Window);
  if (!Pixels) return -1;
  double Sum = 0;
  int Count = 0;
  // Every second of the top 40 rows and every fourth pixel is enough for a mean: a window 800
  // pixels wide gives 20 rows of 200 samples, 4000 in all. The minimum keeps a window lower than
  // 40 rows within its picture.
  for (int Y = 0; Y < std::min(40, Pixels->get_height()); Y += 2)
    for (int X = 0; X < Pixels->get_width(); X += 4) {
      const uint32_t P = iwtest::PixelAt(Pixels, X, Y);
      // The weights are the usual ones for perceived brightness and add up to 1, so the result
      // keeps the 0 to 255 scale: the grey 0x202020 counts as 32, pure red 0xFF0000 as about 76.
      Sum += 0.299 * ((P >> 16) & 0xFF) + 0.587 * ((P >> 8) & 0xFF) + 0.114 * (P & 0xFF);
      ++Count;
    }
  return Count ? Sum / Count : -1;
}

// Startup.Run blocks until the program ends, so whatever acts on it is set up beforehand: a driver
// for each question, a poll that examines the editor's window, and a rescue timer. They leave
// their findings in local variables, which are checked after Run has returned.
TEST(FirstRun, TheQuestionsComeUpAtTheFirstStartAndTheirAnswersAreInForceAndStored) {
  // A hook that is not set fails here at once, not later as a question that never came up.
  ASSERT_TRUE(iw::ProgramStartupHooks().SelectLanguageAndAppearance);
  ASSERT_TRUE(iw::ProgramStartupHooks().ConfirmApplicationStyle);
  iwtest::TSandboxHome Sandbox;
  const iwtest::TTempDir& Home = Sandbox.Home;
  const std::string Document = Home.File("First.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Document);
  // Only the notice of this build's new features is settled: the first-run questions are not.
  iwtest::MarkNewFeaturesSeen();
  // The language is confirmed unchanged in the dialog, so this value is also the one expected in
  // the registry at the end.
  const iw::TUILanguage Before = iw::TranslationManager().Language();
  const bool SingleWindowBefore = iw::EditorOptions().SingleWindowApp;

  // Both drivers count up the same Order, so the numbers prove the sequence: the language question
  // takes 1, the application form 2, and a question that never came keeps 0.
  int Order = 0, LanguageAt = 0, FormAt = 0;
  // The first function tells when the form is ready, here once its OK button is on screen; the
  // second then acts on it.
  iwtest::TFormDriver<iw::TLanguageSelectionForm> LanguageDriver(
      [](iw::TLanguageSelectionForm& F) { return F.OKBtn.get_mapped(); },
      [&](iw::TLanguageSelectionForm& F) {
        LanguageAt = ++Order;
        // Shown before any table is loaded: the fixed text and the English defaults.
        EXPECT_EQ(F.LanLbl.get_text(), "Select your Language");
        EXPECT_EQ(F.DarkUIModeRadio.get_label(), "Dark Mode");
        EXPECT_EQ(F.LanguageCombo.get_active_text(), iw::GetUILanguageName(iw::TranslationManager().Language()));
        EXPECT_TRUE(F.DefaultUIModeRadio.get_active()) << "light preselected";
        EXPECT_EQ(F.AppearanceImage.ImageIndex(), 0);
        ASSERT_TRUE(iwtest::ShowAndFocus(*F.HostWindow()));
        EXPECT_TRUE(iwtest::ClickWidget(F.DarkUIModeRadio));
        // The click takes effect only as events are handled, so the picture is looked at after the
        // radio button has really changed.
        EXPECT_TRUE(iwtest::PumpUntil([&] { return F.DarkUIModeRadio.get_active(); }));
        EXPECT_EQ(F.AppearanceImage.ImageIndex(), 1) << "the picture follows the choice";
        EXPECT_TRUE(iwtest::ClickWidget(F.OKBtn));
      });
  iwtest::TFormDriver<iw::TApplicationStyleForm> FormDriver(
      [](iw::TApplicationStyleForm& F) { return F.OKBtn.get_mapped(); },
      [&](iw::TApplicationStyleForm& F) {
        FormAt = ++Order;
        EXPECT_EQ(F.HintLabel.get_text(), "How would you like to work with Mind Map files?");
        EXPECT_TRUE(F.MultiWindowRadio.get_active()) << "multiple windows preselected";
        ASSERT_TRUE(iwtest::ShowAndFocus(*F.HostWindow()));
        EXPECT_TRUE(iwtest::ClickWidget(F.SingleWindowRadio));
        EXPECT_TRUE(iwtest::PumpUntil([&] { return F.SingleWindowRadio.get_active(); }));
        EXPECT_TRUE(iwtest::ClickWidget(F.OKBtn));
      });

  // Once the application object runs: its form, and the appearance of its window.
  bool Shown = false, SingleWindow = false, Dark = false;
  double Brightness = -1;
  // Looks every 50 ms. As long as there is no application object it returns true to be called
  // again; after one examination it closes the documents and returns false, which ends the poll.
  sigc::connection Poll = Glib::signal_timeout().connect(
      [&] {
        iw::TIdeaweaveApp* App = iw::IdeaweaveApp();
        if (!App) return true;
        // The type of the application object tells which form was chosen: the cast gives null for
        // anything but the single-window program, and Shown then stays false without a wait.
        auto* Single = dynamic_cast<iw::TSingleWindowApp*>(App);
        SingleWindow = Single != nullptr;
        // This waits inside the timer's own call. GLib does not dispatch a source again while it
        // is still running, so the poll cannot start a second examination meanwhile.
        Shown = Single && iwtest::PumpUntil(
                              [&] {
                                return Single->MainForm() && Single->MainForm()->get_mapped() &&
                                       Single->MainForm()->EditorForm().Editor().MindMap().IsLoaded();
                              },
                              30000);
        if (Shown) {
          // A loaded map need not be painted yet; the pause lets drawing settle before the pixels
          // are taken.
          iwtest::PumpFor(300);
          // Both the program's own setting and the appearance of the windows have to be dark; the
          // pixels are measured separately.
          Dark = iw::UIStyleController().DarkMode() && iw::CurrentWindowAppearance() == iw::TUIAppearance::uaDark;
          Brightness = TopBrightness(*Single->MainForm());
        }
        // Done whether or not the window appeared, so that Run returns and a failure shows in the
        // checks below instead of holding up the test.
        App->CloseAllDocuments();
        return false;
      },
      50);
  // Fires after two minutes, well beyond the 30 seconds the poll may wait. It returns true, so
  // closing is tried again every two minutes until Run returns.
  sigc::connection Rescue = Glib::signal_timeout().connect(
      [] {
        ADD_FAILURE() << "the program did not end";
        if (iw::TIdeaweaveApp* App = iw::IdeaweaveApp()) App->CloseAllDocuments();
        return true;
      },
      120000);
  iw::InstallGtkPlatform();
  std::string InitError;
  {
    iw::TStartupHooks Hooks = iw::ProgramStartupHooks();
    // The text of a start-up error is kept and printed with the exit code, where a message box
    // would wait for someone to answer it.
    Hooks.ShowInitError = [&](const std::string& Text, const std::string&) { InitError = Text; };
    iw::TProgramStartup Startup(std::move(Hooks));
    EXPECT_EQ(Startup.Run({Document}), 0) << InitError;
  }
  // Both timers belong to the main loop and would go on into later tests; the poll also refers to
  // local variables of this one.
  Poll.disconnect();
  Rescue.disconnect();
  iw::ReleaseInstance();
  iwtest::RemoveProgramGuiHooks();

  EXPECT_EQ(LanguageAt, 1);
  EXPECT_EQ(FormAt, 2);
  EXPECT_TRUE(SingleWindow) << "the answer chose the form of this start";
  EXPECT_TRUE(Shown);
  EXPECT_TRUE(Dark);
  EXPECT_LT(Brightness, 110) << "the editor's window is dark";

  // The registry is reset before it is read, so that the values are those the next start would
  // find.
  iw::ResetUserRegistry();
  // Key 2 holds this version's settings; key 1 is that of the first version.
  const std::string Root = iw::GetSettingsRegistryKey(2);
  iw::TRegistryHive& Hive = iw::UserRegistry();
  const iw::TRegValue* Language = Hive.FindValue(Root + "\\UILanguage", "Language");
  const iw::TRegValue* DarkMode = Hive.FindValue(Root + "\\UIStyle", "DarkMode");
  const iw::TRegValue* Confirmed = Hive.FindValue(Root, "appStyleConfirmed");
  const iw::TRegValue* SingleWindowApp = Hive.FindValue(Root + "\\EditorOptions", "SingleWindowApp");
  // FindValue gives a pointer for each value, so all four are checked before any is followed.
  ASSERT_TRUE(Language && DarkMode && Confirmed && SingleWindowApp);
  EXPECT_EQ(Language->Data, iw::UILanguageEnumName(Before));
  EXPECT_EQ(DarkMode->Int, 1);
  EXPECT_EQ(Confirmed->Int, 1);
  EXPECT_EQ(SingleWindowApp->Data, "True");
  // The program's state as the next test expects it.
  iw::UIStyleController().SetDarkMode(false);
  iw::EditorOptions().SingleWindowApp = SingleWindowBefore;
  iw::TranslationManager().SetLanguage(Before);
  iw::ResetUserRegistry();
}

// Runs four passes, each density once with the dialog closed and once with OK. German is picked in
// all of them, so only the way the dialog ends decides whether the language changes.
TEST(FirstRun, TheLanguageDialogChangesTheLanguageOnlyWithOKAndOffersDarkOnlyUpTo150Percent) {
  const iw::TUILanguage Before = iw::TranslationManager().Language();
  // 96 pixels per inch is 100 percent and 168 is 175 percent (168 / 96 = 1.75), one on each side
  // of the 150 percent limit.
  for (const int PixelsPerInch : {96, 168}) {
    SCOPED_TRACE(PixelsPerInch);
    iw::TScreenDensityOverride Density(PixelsPerInch);
    for (const bool Confirm : {false, true}) {
      SCOPED_TRACE(Confirm ? "OK" : "closed");
      // A pass with OK leaves German behind, so each pass starts from English again.
      iw::TranslationManager().SetLanguage(iw::TUILanguage::lanEN);
      iwtest::TFormDriver<iw::TLanguageSelectionForm> Driver(
          [](iw::TLanguageSelectionForm& F) { return F.OKBtn.get_mapped(); },
          [&](iw::TLanguageSelectionForm& F) {
            EXPECT_EQ(F.DarkUIModeRadio.get_sensitive(), PixelsPerInch == 96);
            EXPECT_EQ(F.LanguageCombo.get_model()->children().size(), 14u);
            // The button sits 12 px below the group, centred in the dialog as the list is.
            const Gtk::Allocation Group = F.AppearanceGroup.get_allocation(), OK = F.OKBtn.get_allocation(),
                                  List = F.LanguageCombo.get_allocation();
            EXPECT_EQ(OK.get_y() - (Group.get_y() + Group.get_height()), iw::ScaleToScreen(12));
            // Halving a width drops the remainder, 75 giving 37, so the two centres may differ by
            // one pixel.
            EXPECT_LE(std::abs((OK.get_x() + OK.get_width() / 2) - (List.get_x() + List.get_width() / 2)), 1);
            // The language's enum value serves as the row number, so the rows of the list have to
            // keep the order of the enum.
            F.LanguageCombo.set_active(static_cast<int>(iw::TUILanguage::lanDE));
            if (Confirm)
              F.SetModalResult(iw::mrOk);
            else
              F.HostWindow()->close();
          });
      // No pass touches the appearance buttons, so the answer shows what becomes of the dark
      // choice passed in: OK returns true at 96 and false at 168, where dark is not offered. A
      // closed dialog returns no answer at all.
      const std::optional<bool> Answer = iw::ShowLanguageSelection(true);
      EXPECT_TRUE(Driver.Acted());
      EXPECT_EQ(Answer, Confirm ? std::optional<bool>(PixelsPerInch == 96) : std::nullopt);
      EXPECT_EQ(iw::TranslationManager().Language(), Confirm ? iw::TUILanguage::lanDE : iw::TUILanguage::lanEN);
    }
  }
  iw::TranslationManager().SetLanguage(Before);
}

// The application-form question in every language: both choices with their descriptions and
// pictures, and the buttons, are on screen whole, and the dialog ends just below its buttons (in
// Japanese its lower half was empty: the wrapped descriptions asked for their height at a width of
// one character).
TEST(FirstRun, TheApplicationFormQuestionFitsItsContentInEveryLanguage) {
  // The program's pictures, as start-up makes them.
  iw::TIWImagesDM Images;
  const iw::TUILanguage Before = iw::TranslationManager().Language();
  for (int L = 0; L < iw::UILanguageCount; ++L) {
    const auto Language = static_cast<iw::TUILanguage>(L);
    SCOPED_TRACE(iw::UILanguageEnumName(Language));
    iw::TranslationManager().SetLanguage(Language);
    iwtest::TFormDriver<iw::TApplicationStyleForm> Driver(
        [](iw::TApplicationStyleForm& F) { return F.OKBtn.get_mapped() && F.HelpBtn.get_mapped(); },
        [&](iw::TApplicationStyleForm& F) {
          Gtk::Window& Window = *F.HostWindow();
          // Sizes are read below, so the layout gets a moment to settle first.
          iwtest::PumpFor(100);
          // The picture is for looking at only; no check depends on it.
          if (Language == iw::TUILanguage::lanJA)
            if (Glib::RefPtr<Gdk::Pixbuf> Shot = iwtest::GrabWindow(Window))
              Shot->save(std::string(IW_BINARY_DIR) + "/application-form-question-ja.png", "png");
          const int Height = Window.get_allocated_height(), Width = Window.get_allocated_width();
          int Bottom = 0;
          // Each widget's corner is converted to window coordinates, so widgets in different
          // containers compare directly. Bottom ends as the lowest edge of all: a button at 300
          // with a height of 30 makes it at least 330.
          for (Gtk::Widget* W : std::initializer_list<Gtk::Widget*>{
                   &F.HintLabel, &F.MultiWindowRadio, &F.MultiWindowLabel, &F.MultiWindowImage, &F.SingleWindowRadio,
                   &F.SingleWindowLabel, &F.SingleWindowImage, &F.OKBtn, &F.HelpBtn}) {
            EXPECT_TRUE(W->get_mapped());
            int X = 0, Y = 0;
            ASSERT_TRUE(W->translate_coordinates(Window, 0, 0, X, Y));
            EXPECT_GE(X, 0);
            EXPECT_LE(X + W->get_allocated_width(), Width);
            EXPECT_LE(Y + W->get_allocated_height(), Height);
            Bottom = std::max(Bottom, Y + W->get_allocated_height());
          }
          // The height a wrapped text needs depends on its width, so each label is asked for the
          // width it really got. Fewer pixels than its natural height would cut off lines.
          for (Gtk::Label* Text : {&F.HintLabel, &F.MultiWindowLabel, &F.SingleWindowLabel}) {
            int Min = 0, Natural = 0;
            Text->get_preferred_height_for_width(Text->get_allocated_width(), Min, Natural);
            EXPECT_GE(Text->get_allocated_height(), Natural) << Text->get_text() << " is cut";
          }
          // Where 8 scales to 8, a window 400 high needs its lowest widget to end at 390 or below;
          // the 2 extra pixels are tolerance.
          EXPECT_LE(Height - Bottom, iw::ScaleToScreen(8) + 2) << "nothing but the margin below the buttons";
          F.SetModalResult(iw::mrOk);
        });
    EXPECT_TRUE(iw::ShowApplicationStyleQuestion(true).has_value());
    // The checks above run inside the driver, so without this one a dialog that was never driven
    // would pass unnoticed.
    EXPECT_TRUE(Driver.Acted());
  }
  iw::TranslationManager().SetLanguage(Before);
}

}  // namespace
