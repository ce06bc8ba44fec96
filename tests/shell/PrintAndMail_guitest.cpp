// Printing, outline printing and mail through the real editor window: the print options dialog's
// tiled mode prints as many pages as its preview shows (to a PDF file through the print settings'
// output URI), the outline print dialog prints the map's topics, and Mail hands the map to a
// stand-in mail client with the attachments chosen.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <gtkmm/settings.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "EditorWindowKit.h"
#include "RunProgram.h"
#include "exchange/IWMailers.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/gui/ExportDlgs.h"
#include "exchange/gui/MailOptsFrm.h"
#include "exchange/gui/OutlineDlgs.h"
#include "exchange/gui/PrintOptsFrm.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Actions.h"
#include "render/gui/MapPrintOperation.h"

namespace {

namespace fs = std::filesystem;

// Answers the toolkit's print dialog with "Print" once it has chosen the printer of the settings.
class TPrintDialogAnswer {
 public:
  // The print dialog runs inside the action's own call, so a timer in the main loop has to answer
  // it, looking every 100 ms. Create the object before running the action, or nothing is there to
  // press Print.
  TPrintDialogAnswer() {
    FPoll = Glib::signal_timeout().connect(
        [this] {
          // The list belongs to the caller but the windows in it do not, so only the list is
          // freed.
          GList* Tops = gtk_window_list_toplevels();
          for (GList* L = Tops; L; L = L->next)
            if (GTK_IS_PRINT_UNIX_DIALOG(L->data) && gtk_widget_get_mapped(GTK_WIDGET(L->data)) &&
                gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(L->data))) {
              Answered = true;
              gtk_dialog_response(GTK_DIALOG(L->data), GTK_RESPONSE_OK);
              // The response may destroy windows that the rest of the list still points to, so the
              // walk ends here.
              break;
            }
          g_list_free(Tops);
          // Returning false removes the timer, so one object answers at most one dialog.
          return !Answered;
        },
        100);
  }
  // The timer's lambda holds this; a tick after destruction would touch a dead object.
  ~TPrintDialogAnswer() { FPoll.disconnect(); }
  TPrintDialogAnswer(const TPrintDialogAnswer&) = delete;
  TPrintDialogAnswer& operator=(const TPrintDialogAnswer&) = delete;
  bool Answered = false;

 private:
  sigc::connection FPoll;
};

// Gives -1 when pdfinfo fails or prints no page count, so callers can poll for a result above 0
// while the file is still missing or incomplete.
int PdfPages(const std::string& File) {
  const iwtest::TRunResult R = iwtest::RunProgram({"/usr/bin/pdfinfo", File});
  std::smatch M;
  // The conditions are joined before the ?: applies, so M[1] is read only after a match. A line
  // "Pages:   4" gives 4.
  return R.ExitCode == 0 && std::regex_search(R.Out, M, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(M[1]) : -1;
}

class PrintAndMail : public iwtest::TEditorWindowTest {
 protected:
  void SetUp() override {
    TEditorWindowTest::SetUp();
    // Only the file printer: no print server is asked.
    Gtk::Settings::get_default()->property_gtk_print_backends() = "file";
  }

  // The program's printer becomes "Print to File" into File.
  void PrintInto(const std::string& File) {
    // A fresh settings object replaces the program's whole set, so no choice of an earlier print
    // carries over.
    Glib::RefPtr<Gtk::PrintSettings> Settings = Gtk::PrintSettings::create();
    // The file backend's printer goes by this name. The print dialog selects it from the settings,
    // and TPrintDialogAnswer waits for that selection.
    Settings->set_printer("Print to File");
    Settings->set(Gtk::PrintSettings::Keys::OUTPUT_FILE_FORMAT, "pdf");
    Settings->set(Gtk::PrintSettings::Keys::OUTPUT_URI, "file://" + File);
    iw::CurrentPrintSettings() = Settings;
  }

  // False for an unknown action name as well as for an action that does not execute, so tests
  // assert on the result.
  bool Run(const char* Action) {
    iw::TAction* A = Form().FindAction(Action);
    return A && A->Execute();
  }
};

TEST_F(PrintAndMail, TiledPrintingGivesThePagesThePreviewShows) {
  const std::string Out = Home.File("tiles.pdf");
  // Measured before the second theme exists, so it is the right edge of the original map alone.
  PrintInto(Out);
  // A second central theme far to the right makes the map wider than a page at 100 %.
  const double Right = Map().Bounds(iw::THiddenElements::heSkip).Right();
  iw::TMindMapNode* Far = Map().CreateCentralTheme("Far away");
  Far->SetText("Far away", iw::tfPlain);
  // MoveBy takes an offset, so the present position is subtracted. With Right 400 and X 50 the
  // offset is 1850, which puts the theme at 1900.
  Far->MoveBy({Right + 1500 - Far->Position().X, 0});
  Map().UpdateLayout();
  int Previewed = 0;
  iwtest::TFormDriver<iw::TPrintOptionsForm> Driver([](iw::TPrintOptionsForm& F) { return F.get_mapped(); },
                                                    [&](iw::TPrintOptionsForm& F) {
                                                      F.ModeTiledScaledRadio.set_active(true);
                                                      F.ScaleBar.set_value(iw::PositionOfTileScale(1.0));
                                                      // Read after mode and scale are set, because both
                                                      // shape the layout, and before the click on OK that
                                                      // ends the form.
                                                      Previewed = F.PreviewLayout().PageCount;
                                                      F.OKBtn.clicked();
                                                    });
  TPrintDialogAnswer Answer;
  ASSERT_TRUE(Run("PrintAction"));
  EXPECT_TRUE(Driver.Acted());
  EXPECT_TRUE(Answer.Answered);
  // The PDF may be finished only after the action has returned, so the loop is pumped for up to 30
  // seconds.
  ASSERT_TRUE(iwtest::PumpUntil([&] { return PdfPages(Out) > 0; }, 30000));
  // Without this, a map that fits on one page would pass the comparison below and prove nothing
  // about tiling.
  EXPECT_GT(Previewed, 1);
  EXPECT_EQ(PdfPages(Out), Previewed);
}

TEST_F(PrintAndMail, TheOutlinePrintDialogPrintsTheTopics) {
  const std::string Out = Home.File("outline.pdf");
  PrintInto(Out);
  iwtest::TFormDriver<iw::TOutlinePrintOptionsForm> Driver(
      [](iw::TOutlinePrintOptionsForm& F) { return F.get_mapped(); },
      [](iw::TOutlinePrintOptionsForm& F) {
        EXPECT_FALSE(F.Range.RangeSelectionRadio.get_sensitive()) << "nothing is selected";
        F.OKBtn.clicked();
      });
  TPrintDialogAnswer Answer;
  // Must come before the form opens, since the driver expects the selection range to be
  // unavailable.
  Map().Selection().ResetSelection();
  ASSERT_TRUE(Run("PrintOutlineAction"));
  EXPECT_TRUE(Driver.Acted());
  ASSERT_TRUE(iwtest::PumpUntil([&] { return PdfPages(Out) > 0; }, 30000));
  // The "-" sends the text to standard output, where RunProgram collects it.
  const iwtest::TRunResult Text = iwtest::RunProgram({"/usr/bin/pdftotext", Out, "-"});
  EXPECT_NE(Text.Out.find("Trip"), std::string::npos) << Text.Out;
  EXPECT_NE(Text.Out.find("Photo icon"), std::string::npos) << Text.Out;
}

TEST_F(PrintAndMail, ExportOutlineWritesThePdfOfTheChosenPaper) {
  // The chooser is given only a bare name, so this folder decides where outline.pdf lands.
  iw::GetMindMapConverter().ExportDirectory = Home.Path();
  iwtest::TFormDriver<iw::TOutlineExportOptionsForm> Options(
      [](iw::TOutlineExportOptionsForm& F) { return F.get_mapped(); },
      [](iw::TOutlineExportOptionsForm& F) {
        // The enum value serves as the row index, so the combo must list the formats in the enum's
        // order.
        F.PageFormatCombo.set_active(static_cast<int>(iw::TPageFormat::pfA3));
        F.OKBtn.clicked();
      });
  // Closes the notice that follows the export, so that it does not wait for a user.
  iwtest::TFormDriver<iw::TExportCompletedForm> Completed([](iw::TExportCompletedForm& F) { return F.get_mapped(); },
                                                          [](iw::TExportCompletedForm& F) { F.OKBtn.clicked(); });
  std::string Proposed;
  sigc::connection Save = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* D = dynamic_cast<iw::TOutlineExportOptionsDialog*>(W); D && D->get_mapped()) {
            // Read before set_current_name below overwrites the proposal.
            Proposed = D->get_current_name();
            // Opens the options form, which the Options driver confirms; the chooser is accepted
            // only afterwards, so that the paper is already chosen.
            D->OptionsButton->clicked();
            D->set_current_name("outline");
            D->response(Gtk::RESPONSE_ACCEPT);
            return false;
          }
        return true;
      },
      100);
  ASSERT_TRUE(Run("ExportOutlineAction"));
  // Needed when the chooser never appeared: the timer would still be running with references to
  // this test's locals.
  Save.disconnect();
  EXPECT_EQ(Proposed, "Trip.pdf");
  EXPECT_TRUE(Options.Acted());
  const std::string Out = Home.File("outline.pdf");
  ASSERT_TRUE(fs::exists(Out));
  const iwtest::TRunResult Info = iwtest::RunProgram({"/usr/bin/pdfinfo", Out});
  // pdfinfo reports points of 1/72 inch: 1188 / 72 is 16.5 inches, the long side of A3.
  EXPECT_NE(Info.Out.find("842 x 1188 pts"), std::string::npos) << Info.Out;
}

TEST_F(PrintAndMail, MailHandsTheMapToTheMailClient) {
  const std::string Bin = Home.File("bin"), Record = Home.File("record");
  fs::create_directories(Bin);
  // The script writes each argument on a line of its own, so an argument with spaces stays in one
  // piece.
  iwtest::WriteFile(Bin + "/xdg-email",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Record + "'\n");
  fs::permissions(Bin + "/xdg-email", fs::perms::owner_all);
  // Bin goes first so that this xdg-email is found before an installed one.
  iwtest::TScopedEnv Path("PATH", (Bin + ":" + getenv("PATH")).c_str());
  iwtest::TScopedEnv Cache("XDG_CACHE_HOME", Home.File("cache").c_str());
  iwtest::TFormDriver<iw::TMailOptionsForm> Driver([](iw::TMailOptionsForm& F) { return F.get_mapped(); },
                                                   [](iw::TMailOptionsForm& F) {
                                                     F.PdfBox.set_active(false);
                                                     EXPECT_FALSE(F.OKBtn.get_sensitive()) << "no format, no mail";
                                                     F.IwdxBox.set_active(true);
                                                     F.OKBtn.clicked();
                                                   });
  ASSERT_TRUE(Run("MailAction"));
  EXPECT_TRUE(Driver.Acted());
  // The window does not wait for the mail tool.
  ASSERT_TRUE(iwtest::PumpUntil([&] { return fs::exists(Record) && iw::PendingMailClients() == 0; }, 8000));
  // The shell creates the record before it writes any argument, so the file's existence alone
  // would not do; the wait above also needs no mail client to be pending.
  const std::string Args = iwtest::ReadFile(Record);
  const size_t Attach = Args.find("--attach\n");
  ASSERT_NE(Attach, std::string::npos) << Args;
  // "--attach" and its line break are 9 characters, so the path starts at Attach + 9 and runs to
  // the next line break. With Attach 0 and that break at 20, it is 11 characters long.
  const std::string File = Args.substr(Attach + 9, Args.find('\n', Attach + 9) - Attach - 9);
  EXPECT_EQ(fs::path(File).extension(), ".iwdx");
  EXPECT_EQ(iwtest::ReadFile(File), iwtest::ReadFile(MapFile)) << "the saved document";
  // Searching from one character further on skips the option already found.
  EXPECT_EQ(Args.find("--attach", Attach + 1), std::string::npos) << "one attachment";
}

}  // namespace
