// The application menu of the real editor window: its items, the About page, the feedback mail and
// the update check against a loopback server (a newer version shows the dialog; failures and a
// stalled server show nothing while the window keeps handling input), and the General page's
// automatic-check box.
#include <gtest/gtest.h>
#include <gtkmm/dialog.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EditorWindowKit.h"
#include "HttpTestServer.h"
#include "foundation/VersRes.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "platform/Registry.h"
#include "shell/UpdateChecks.h"
#include "shell/gui/IWAboutFrm.h"
#include "shell/gui/OptionsPagesFrm.h"
#include "shell/gui/ProgramOptions.h"
#include "shell/gui/UpdatesCheckFrm.h"

namespace {

using namespace iw;
using namespace iwtest;
namespace fs = std::filesystem;

// The tests drive a real editor window through its menus while a loopback server plays the update
// site and an in-memory list stands in for the browser. A form driver is set up before the command
// that opens its form; while events are pumped, it waits until the form is ready, then reads it
// and clicks. The test waits until the driver has acted and the form has gone, and only then
// compares the collected values. This document offers a version newer than the one the checker is
// told is running.
const char NewerDocument[] =
    "<versions><version major=\"2\" build=\"3\"><changes>Faster\nSmaller</changes></version></versions>";

// The caption of a menu item, "" for a separator.
std::string ItemText(Gtk::Widget& W) {
  // Searches depth first and returns the first label with text, so a caption is found however
  // deeply the item nests it beside an icon or shortcut.
  if (auto* L = dynamic_cast<Gtk::Label*>(&W)) return L->get_text();
  if (auto* C = dynamic_cast<Gtk::Container*>(&W))
    for (Gtk::Widget* Child : C->get_children())
      if (std::string T = ItemText(*Child); !T.empty()) return T;
  return {};
}

// The options and the checker are installed before the base class opens the window, because the
// menu's update item depends on the checker present at that time. Teardown goes the other way: the
// window closes first, then the checker and its options are taken away.
class AppMenu : public TEditorWindowTest {
 protected:
  void SetUp() override {
    InstallOptionsPages();
    MakeUpdatesCheckOptions(Hive, "Root");
    InstallChecker();
    TEditorWindowTest::SetUp();
  }
  void TearDown() override {
    TEditorWindowTest::TearDown();
    SetUpdateCheckerClass(nullptr);
    FreeUpdatesCheckOptions();
  }
  void InstallChecker() {
    auto C = std::make_unique<TRetailVersionUpdatesChecker>(Server.Url(""), 4000);
    // Below the 2.0.0 build 3 of the served document, so that answer counts as newer.
    C->Running = {1, 9, 9, 500};
    // Ownership moves to the installed checker on the next line. This plain pointer is only for
    // watching it and must not be used once the checker has been replaced or removed.
    Checker = C.get();
    InstallUpdateChecker(std::move(C), [this](const std::string& Url) { Opened.push_back(Url); });
  }
  std::vector<std::string> AppMenuItems() {
    for (const TEditorMenus::TMainMenu& M : Form().Menus().MainMenus())
      if (M.Caption == "Ideaweave") {
        std::vector<std::string> Items;
        for (Gtk::Widget* W : M.Menu->get_children()) Items.push_back(ItemText(*W));
        return Items;
      }
    // A missing menu gives an empty list, which the comparisons then report as a difference.
    return {};
  }

  THttpTestServer Server;
  TRegistryHive Hive;
  TRetailVersionUpdatesChecker* Checker = nullptr;
  std::vector<std::string> Opened;
};

TEST_F(AppMenu, ListsItsItemsAndOffersTheUpdateCheckOnlyWhenTheCheckerSupportsIt) {
  const std::vector<std::string> Full{
      "About Ideaweave…",   "Help…", "Home page…",  "YouTube Channel…", "Send Feedback…",
      "Check for Updates…", "",      "Preferences…"};
  EXPECT_EQ(AppMenuItems(), Full);
  CloseWindow();
  // Removed between closing and reopening, so the second window builds its menu without a checker.
  SetUpdateCheckerClass(nullptr);
  OpenWindow();
  std::vector<std::string> Without = Full;
  // Counting from 0, entry 5 is the update check; the separator after it stays.
  Without.erase(Without.begin() + 5);
  EXPECT_EQ(AppMenuItems(), Without);
}

TEST_F(AppMenu, TheAboutPageIsTheFirstTabAndShowsTheVersion) {
  // The form is gone by the time of the expectations, so the driver copies what it needs into
  // these locals.
  std::string FirstTab, Version, Style, Home;
  bool LinkCursor = false;
  int Active = -1;
  TFormDriver<TOptionsShellForm> Driver([](TOptionsShellForm& F) { return F.OkBtn.get_mapped(); },
                                        [&](TOptionsShellForm& F) {
                                          FirstTab = F.Tabs()[0]->PageId;
                                          Active = F.ActivePageIndex();
                                          if (auto* About = dynamic_cast<TIWAboutForm*>(F.Page(Active))) {
                                            Version = About->VersionLbl.get_text();
                                            Style = About->AppStyleLabel.get_text();
                                            Home = About->HomePageLbl.Label().get_text();
                                            const auto W = About->HomePageLbl.get_window();
                                            // The link must have a window of its own with a cursor
                                            // set; sharing the page's window would give the cursor
                                            // to the whole page.
                                            LinkCursor = W && W != About->get_window() && W->get_cursor();
                                          }
                                          ClickWidget(F.CancelBtn);
                                        });
  ASSERT_TRUE(ChooseFromMainMenu("Ideaweave", {"About Ideaweave…"}));
  ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TOptionsShellForm>(); }, 8000));
  EXPECT_EQ(FirstTab, "About");
  EXPECT_EQ(Active, 0);
  EXPECT_EQ(Version, VersionRes().GetVersionText());
  EXPECT_EQ(Style, "Multi Window Style");
  EXPECT_EQ(Home, "https://ideaweave.halvorntools.example/");
  EXPECT_TRUE(LinkCursor) << "the address is a link label with the hand cursor";
}

TEST_F(AppMenu, TheFeedbackMailGoesToTheMailClientWithAnEscapedSubject) {
  const std::string Bin = Home.File("bin"), Record = Home.File("record");
  fs::create_directories(Bin);
  WriteFile(Bin + "/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Record + "'\n");
  fs::permissions(Bin + "/xdg-email", fs::perms::owner_all);
  TScopedEnv Path("PATH", (Bin + ":" + getenv("PATH")).c_str());
  ASSERT_TRUE(ChooseFromMainMenu("Ideaweave", {"Send Feedback…"}));
  // The shell creates the file on redirection, before printf has written to it, so existence alone
  // would be too early.
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(Record) && !ReadFile(Record).empty(); }, 8000));
  const TVersionRes& V = VersionRes();
  const std::string Version = std::to_string(V.Major) + "." + std::to_string(V.Minor) + "." +
                              std::to_string(V.Release) + "%20build%20" + std::to_string(V.Build);
  EXPECT_EQ(ReadFile(Record), "mailto:support@ideaweave.halvorntools.example?subject=Ideaweave%20Version%20" + Version +
                                  ".MW%20-%20information\n");
}

TEST_F(AppMenu, TheScheduledCheckOffersANewerVersionAndTheDialogKeepsItsChoice) {
  // A due day long past, without which the scheduled check would have no reason to run.
  UpdatesCheckOptions()->SetNextGlobalUpdateDue(1);
  Server.SetResponse({200, NewerDocument});
  std::string Memo;
  bool BoxWasOn = false;
  TFormDriver<TUpdatesCheckForm> Driver([](TUpdatesCheckForm& F) { return F.GoButton.get_mapped(); },
                                        [&](TUpdatesCheckForm& F) {
                                          Memo = F.Memo.get_buffer()->get_text();
                                          BoxWasOn = F.AutomaticUpdatesBox.get_active();
                                          ClickWidget(F.AutomaticUpdatesBox);
                                          // The click is handled by the event loop, so the driver
                                          // waits for the box to change before it presses the
                                          // button that ends the dialog.
                                          PumpUntil([&] { return !F.AutomaticUpdatesBox.get_active(); });
                                          ClickWidget(F.GoButton);
                                        });
  // What the application object's one-shot timer runs after the start.
  UpdateCheckerClass().CheckScheduled();
  ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TUpdatesCheckForm>(); }, 10000));
  // The served version has no minor or release number, and both show as 0. Each line of its
  // changes becomes a bullet line.
  EXPECT_EQ(Memo, "Version 2.0.0 build 3\n\xE2\x80\xA2 Faster\n\xE2\x80\xA2 Smaller\n");
  EXPECT_TRUE(BoxWasOn);
  EXPECT_FALSE(UpdatesCheckOptions()->AutoCheck()) << "stored at once";
  // Reads the hive through a separate registry object, which shows that the choice was written and
  // not just held in the options object.
  TRegistry R(Hive);
  ASSERT_TRUE(R.OpenKeyReadOnly("Root\\Updates"));
  EXPECT_FALSE(R.ReadBool("AutoCheck"));
  EXPECT_EQ(Opened, std::vector<std::string>{UpdateDownloadPage});
  EXPECT_GT(UpdatesCheckOptions()->NextGlobalUpdateDue(), 40000) << "ten days from today";
}

TEST_F(AppMenu, TheMenuCommandShowsTheDialogThatCloseLeavesAlone) {
  Server.SetResponse({200, NewerDocument});
  TFormDriver<TUpdatesCheckForm> Driver([](TUpdatesCheckForm& F) { return F.CloseButton.get_mapped(); },
                                        [&](TUpdatesCheckForm& F) { ClickWidget(F.CloseButton); });
  ASSERT_TRUE(ChooseFromMainMenu("Ideaweave", {"Check for Updates…"}));
  ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TUpdatesCheckForm>(); }, 10000));
  EXPECT_TRUE(Opened.empty());
  EXPECT_TRUE(UpdatesCheckOptions()->AutoCheck());
}

TEST_F(AppMenu, FailedScheduledChecksShowNothingAndTheWindowKeepsHandlingInput) {
  // Each answer carries a version above the running one, so a failure that went unnoticed would
  // open the dialog. The stall of 5000 ms outlasts the 4000 given to the checker, and the
  // oversized answer puts 307200 blanks before its version.
  struct TCase {
    const char* Name;
    THttpTestServer::TResponse Response;
  } Cases[] = {
      {"not found", {404, NewerDocument}},
      {"stall of five seconds", {200, NewerDocument, "application/xml", false, 5000}},
      {"oversized", {200, "<versions>" + std::string(300 * 1024, ' ') + "<version major=\"5\"/></versions>"}},
      {"malformed XML", {200, "<versions><version major=\"5\"></versions>"}},
  };
  bool DialogSeen = false;
  // Looks every 20 ms while events are pumped, so a dialog that appears only briefly is caught
  // too. The flag is never reset: once set, it fails the later cases as well.
  sigc::connection Watch = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (W->get_mapped() && W != Window.get() &&
              (dynamic_cast<Gtk::Dialog*>(W) || W->get_type_hint() == Gdk::WINDOW_TYPE_HINT_DIALOG))
            DialogSeen = true;
        if (ShownForm<TUpdatesCheckForm>()) DialogSeen = true;
        return true;
      },
      20);
  const char* Topics[] = {"Photo icon", "Picture & more"};
  int Turn = 0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Needed in each round, since the previous check has moved the due day ten days ahead.
    UpdatesCheckOptions()->SetNextGlobalUpdateDue(1);
    Server.SetResponse(C.Response);
    UpdateCheckerClass().CheckScheduled();
    // Input while the check runs (the stalled one runs for its whole time-out).
    ASSERT_TRUE(ClickTopic(Topics[Turn++ % 2]));
    if (C.Response.DelayMs) EXPECT_TRUE(Checker->Busy()) << "the click was handled during the download";
    ASSERT_TRUE(PumpUntil([&] { return !Checker->Busy(); }, 8000));
    // Leaves the watcher about ten more looks for a dialog that opens only after the checker has
    // finished.
    PumpFor(200);
    EXPECT_FALSE(DialogSeen);
    EXPECT_GT(UpdatesCheckOptions()->NextGlobalUpdateDue(), 40000) << "a failed check comes back in ten days";
  }
  Watch.disconnect();
  // One request per case: a failure isn't retried.
  EXPECT_EQ(Server.Requests(), 4);
}

TEST_F(AppMenu, TheGeneralPagesUpdateBoxChangesTheChoiceOnOKOnly) {
  // Cancel has to come first. It leaves the choice on, so the second round again starts with a
  // ticked box that one click clears. After OK the choice is off, and a further click would tick
  // the box instead.
  for (const bool Confirm : {false, true}) {
    SCOPED_TRACE(Confirm ? "OK" : "Cancel");
    bool Enabled = false;
    TFormDriver<TOptionsShellForm> Driver([](TOptionsShellForm& F) { return F.OkBtn.get_mapped(); },
                                          [&](TOptionsShellForm& F) {
                                            auto* Page = dynamic_cast<TEditorOptionsForm*>(F.FindPage("General"));
                                            // Leaves the form open and Enabled false, so a missing
                                            // page makes the wait below time out.
                                            if (!Page) return;
                                            Enabled = Page->AutomaticUpdatesBox.get_sensitive();
                                            ClickWidget(Page->AutomaticUpdatesBox);
                                            PumpUntil([&] { return !Page->AutomaticUpdatesBox.get_active(); });
                                            ClickWidget(Confirm ? F.OkBtn : F.CancelBtn);
                                          });
    ASSERT_TRUE(ChooseFromMainMenu("Ideaweave", {"Preferences…"}));
    ASSERT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TOptionsShellForm>(); }, 8000));
    EXPECT_TRUE(Enabled);
    EXPECT_EQ(UpdatesCheckOptions()->AutoCheck(), !Confirm);
  }
}

}  // namespace
