// The Share menu's web site and calendar exports in a real editor window: the save dialogs answered
// by typing, the site's warnings shown in their box, and the files that come out.
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/textview.h>

#include <filesystem>
#include <functional>
#include <string>

#include "EditorWindowKit.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/gui/SiteExportDlgs.h"
#include "gui/EditorGuiKit.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/format/IwdxArchivers.h"
#include "model/format/IwdxFormat.h"
#include "platform/MsgDlgTypes.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

// The first widget of type TW below Root that Accept takes, depth first.
template <class TW>
TW* FindChild(Gtk::Widget& Root, const std::function<bool(TW&)>& Accept) {
  // Root itself is tested before its children, so a match on it ends the search at once.
  if (auto* W = dynamic_cast<TW*>(&Root); W && Accept(*W)) return W;
  if (auto* C = dynamic_cast<Gtk::Container*>(&Root))
    for (Gtk::Widget* Child : C->get_children())
      if (TW* Found = FindChild<TW>(*Child, Accept)) return Found;
  return nullptr;
}

// Each test connects its answering timers before it chooses the menu command, so they are already
// polling when a dialog appears.
class SiteExportGui : public TEditorWindowTest {
 protected:
  void SetUp() override {
    TEditorWindowTest::SetUp();
    fs::create_directories(Out);
    // The tests type bare file names and look for the results in Out, so the converter has to
    // start from that directory.
    GetMindMapConverter().ExportDirectory = Out;
    InstallCalendarExportDialog();
    // A dialog the test failed to answer is closed, so that a failing test cannot hang.
    Rescue = CancelDialogsLeftOpen();
  }
  void TearDown() override {
    // The timer goes first, so it cannot fire while the state it works with is taken down; the
    // base window is torn down last, the reverse of SetUp.
    Rescue.disconnect();
    SetCalendarExportDialog(nullptr);
    FreeMindMapConverter();
    TEditorWindowTest::TearDown();
  }

  // Answers the save dialog titled Title, once it shows the Proposed name, with Name.
  sigc::connection AnswerSaveDialog(const std::string& Title, const std::string& Proposed, const std::string& Name,
                                    bool& Answered,
                                    const std::function<void(Gtk::FileChooserDialog&)>& Before = nullptr) {
    // Polls every 100 ms: returning true keeps the timer, false ends it. Answered is captured by
    // reference, so the caller's variable must outlive the connection; the other arguments are
    // copied.
    return Glib::signal_timeout().connect(
        [Title, Proposed, Name, &Answered, Before] {
          auto* D = ShownWindow<Gtk::FileChooserDialog>(Title);
          if (!D) return true;
          // The entry is recognised by its text, which also makes the timer wait until the dialog
          // has filled in the proposed name.
          Gtk::Entry* Field =
              FindChild<Gtk::Entry>(*D, [&](Gtk::Entry& E) { return E.get_visible() && E.get_text() == Proposed; });
          // The click gives the entry the focus for the keys below; if it fails, the next tick
          // tries again.
          if (!Field || !ClickWidget(*Field)) return true;
          if (Before) Before(*D);
          GrabWindow(*D)->save(ArtefactPath("share-" + Name + "-dialog.png"), "png");
          // Ctrl+A selects the proposed name, so typing replaces it instead of adding to it. The
          // chain stops at the first failed step and leaves Answered false; there is no second
          // attempt, as the timer ends either way.
          Answered = PressKeys({"ctrl+a"}) && Xdotool({"type", "--delay", "30", Name}) && PressKeys({"Return"});
          return false;
        },
        100);
  }

  // Keeps GSettings in memory, so the dialogs neither read nor change the stored settings of
  // whoever runs the test. As a member it is set before SetUp runs.
  TScopedEnv SettingsEnv{"GSETTINGS_BACKEND", "memory"};
  std::string Out = Home.File("out");
  sigc::connection Rescue;
};

TEST_F(SiteExportGui, TheWebSiteIsWrittenAfterTheSaveDialogAndItsWarningsAreShown) {
  // A link the site must not carry, saved by the export's commit.
  FindTopic(Map(), "Trip")->SetUrlLink("javascript://alert(1)");
  Map().SetModified(true);
  bool Named = false;
  sigc::connection Naming = AnswerSaveDialog("Export as Website", "Trip", "Site", Named);
  std::string Shown;
  sigc::connection Warnings = Glib::signal_timeout().connect(
      [&] {
        // The warnings box has the same title as the save dialog; only the window type tells them
        // apart.
        auto* Box = ShownWindow<Gtk::MessageDialog>("Export as Website");
        if (!Box) return true;
        Gtk::TextView* Memo = FindChild<Gtk::TextView>(*Box, [](Gtk::TextView&) { return true; });
        if (!Memo) return true;
        // The text is read before Return dismisses the box, and a non-empty Shown is what ends the
        // wait below.
        Shown = Memo->get_buffer()->get_text();
        GrabWindow(*Box)->save(ArtefactPath("share-site-warnings.png"), "png");
        PressKeys({"Return"});
        return false;
      },
      100);
  // The bytes E2 80 A6 are the UTF-8 ellipsis of the menu label; the dialog titles do not have it.
  ASSERT_TRUE(ChooseFromMainMenu("File", {"Share", "Export as Website\xE2\x80\xA6"}));
  const std::string Zip = Out + "/Site.zip";
  EXPECT_TRUE(PumpUntil([&] { return !Shown.empty(); }, 30000));
  Naming.disconnect();
  Warnings.disconnect();
  EXPECT_TRUE(Named);
  EXPECT_EQ(Shown, "Cannot open linked Document\n\xC2\xBB   javascript://alert(1)\n");
  ASSERT_TRUE(fs::exists(Zip));
  std::string Page;
  // This must succeed for the next check to mean anything, since a search in an empty Page would
  // find no link either.
  EXPECT_TRUE(TZipArchiveReader::OpenFile(Zip)->ReadEntry("trip.html", Page));
  EXPECT_EQ(Page.find("javascript"), std::string::npos);
}

TEST_F(SiteExportGui, TheCalendarIsWrittenWithTheTimeChosenInItsDialog) {
  double Date = 0;
  // The date is encoded at midnight, so any other hour in the file must come from the dialog.
  ASSERT_TRUE(TryEncodeDateTime(2025, 6, 1, 0, 0, 0, Date));
  FindTopic(Map(), "Trip")->SetDate(Date);
  bool Named = false;
  sigc::connection Naming =
      AnswerSaveDialog("Export to Calendar", "Trip.ics", "Dates", Named, [](Gtk::FileChooserDialog& D) {
        // The cast to a reference throws if the export opened some other kind of file chooser.
        auto& Dialog = dynamic_cast<TCalendarExportDialog&>(D);
        // Rows count from 0, so the last is the size less one. The checks below expect this row to
        // give 21:00 and the first alert row to give no alarm.
        Dialog.TimeCombo.set_active(static_cast<int>(Dialog.TimeCombo.get_model()->children().size()) - 1);
        Dialog.AlertCombo.set_active(0);
      });
  ASSERT_TRUE(ChooseFromMainMenu("File", {"Share", "Export to Calendar\xE2\x80\xA6"}));
  const std::string File = Out + "/Dates.ics";
  EXPECT_TRUE(PumpUntil([&] { return fs::exists(File); }, 30000));
  Naming.disconnect();
  EXPECT_TRUE(Named);
  ASSERT_TRUE(fs::exists(File));
  const std::string Text = ReadFile(File);
  // 1 June 2025 with the chosen 21:00 becomes 20250601T210000; the line must end in CR LF.
  EXPECT_NE(Text.find("DTSTART;VALUE=DATE-TIME:20250601T210000\r\n"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("VALARM"), std::string::npos) << Text;
}

// Both exports add their extension to a name typed without one; a file of that full name is
// replaced only when the user says so, and "No" returns to the save dialog.
TEST_F(SiteExportGui, AnExistingFileThatTheAddedExtensionNamesIsReplacedOnlyWhenTheUserSaysYes) {
  double Date = 0;
  ASSERT_TRUE(TryEncodeDateTime(2025, 6, 1, 0, 0, 0, Date));
  FindTopic(Map(), "Trip")->SetDate(Date);
  struct TCase {
    const char* Menu;
    const char* Title;
    const char* Proposed;
    const char* Typed;
    const char* File;
    std::function<bool(const std::string&)> IsExport;
  };
  // The site is proposed without an extension and the calendar with one, but both names are typed
  // without, so the export has to add it.
  const TCase Cases[] = {
      {"Export as Website\xE2\x80\xA6", "Export as Website", "Trip", "Site", "Site.zip",
       [](const std::string& Path) {
         std::string Page;
         return TZipArchiveReader::OpenFile(Path)->ReadEntry("trip.html", Page);
       }},
      {"Export to Calendar\xE2\x80\xA6", "Export to Calendar", "Trip.ics", "Dates", "Dates.ics",
       [](const std::string& Path) { return ReadFile(Path).starts_with("BEGIN:VCALENDAR\r\n"); }},
  };
  // Neither IsExport check accepts this text, so a kept file and a replaced one cannot be
  // confused.
  const std::string Before = "the user's own file";
  for (const TCase& Case : Cases)
    for (const TMsgDlgBtn Answer : {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}) {
      SCOPED_TRACE(std::string(Case.File) + (Answer == TMsgDlgBtn::mbYes ? ", Yes" : ", No"));
      const std::string File = Out + "/" + Case.File;
      // Written anew in each round, so every answer meets an existing file whatever the round
      // before left.
      WriteFile(File, Before);
      bool Named = false, ChoseAgain = false;
      std::string Question;
      sigc::connection Naming = AnswerSaveDialog(Case.Title, Case.Proposed, Case.Typed, Named);
      // The question is answered with a click on its button; after "No" the save dialog is shown
      // again and cancelled.
      sigc::connection Answering = AnswerQuestionBox(ModalResultOf(Answer), Question, [&] {
        // After "Yes" no dialog is left to answer, so the follow-up ends at once.
        if (Answer == TMsgDlgBtn::mbYes) return false;
        auto* Chooser = ShownWindow<Gtk::FileChooserDialog>(Case.Title);
        Gtk::Widget* Cancel = Chooser ? Chooser->get_widget_for_response(Gtk::RESPONSE_CANCEL) : nullptr;
        // The chooser may not be back yet; true asks for another call.
        if (!Cancel) return true;
        ChoseAgain = true;
        ClickWidget(*Cancel);
        return false;
      });
      ASSERT_TRUE(ChooseFromMainMenu("File", {"Share", Case.Menu}));
      // "Yes" is finished once the question was seen, the content differs and no dialog is left.
      // "No" changes no file, so the wait rests on the cancelled second dialog instead.
      if (Answer == TMsgDlgBtn::mbYes)
        EXPECT_TRUE(PumpUntil([&] { return !Question.empty() && ReadFile(File) != Before && NoDialogShown(); }, 60000));
      else
        EXPECT_TRUE(PumpUntil([&] { return ChoseAgain && NoDialogShown(); }, 60000));
      Naming.disconnect();
      Answering.disconnect();
      EXPECT_TRUE(Named);
      // The question must name the full file, such as "Site.zip" for the typed "Site", which shows
      // that the extension was added before the check for an existing file.
      EXPECT_NE(Question.find(std::string("\"") + Case.File + "\" already exists"), std::string::npos) << Question;
      if (Answer == TMsgDlgBtn::mbYes)
        EXPECT_TRUE(Case.IsExport(File)) << "the export replaces the file";
      else
        EXPECT_EQ(ReadFile(File), Before) << "the file is kept";
    }
}

}  // namespace
