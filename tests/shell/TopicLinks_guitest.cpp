// A click on a topic's link icon in the editor form: a web address reaches the desktop's handler
// for its scheme, a file link whose file is gone asks whether to remove the link or keep it, and a
// page link into a PDF that is there but that no program shows says so and keeps the link.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "EditorTestKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "gui/GuiDriver.h"
#include "gui/TopicPartsKit.h"
#include "model/filers/IWFilers.h"
#include "platform/Notices.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* HomeVariable = "IW_TOPIC_LINKS_HOME";
constexpr const char* WebLink = "https://example.org/garden?a=1&b=2";

// What the question showed, and its answer typed on the keyboard once it is on screen.
struct TAnsweredQuestion {
  std::string Title, Text, OkTitle, CancelTitle;
  bool Answered = false;
};

sigc::connection AnswerQuestion(TAnsweredQuestion& Q, std::vector<std::string> Keys) {
  return Glib::signal_timeout().connect(
      [&Q, Keys] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels()) {
          auto* D = dynamic_cast<Gtk::MessageDialog*>(W);
          if (!D || !D->get_mapped()) continue;
          Q.Title = D->get_title();
          Q.Text = D->property_text().get_value();
          if (auto* B = dynamic_cast<Gtk::Button*>(D->get_widget_for_response(iw::mrOk))) Q.OkTitle = B->get_label();
          if (auto* B = dynamic_cast<Gtk::Button*>(D->get_widget_for_response(iw::mrCancel)))
            Q.CancelTitle = B->get_label();
          EXPECT_TRUE(iwtest::ShowAndFocus(*D));
          EXPECT_TRUE(iwtest::PressKeys(Keys));
          Q.Answered = true;
          return false;
        }
        return true;
      },
      50);
}

// GIO learns the desktop's handlers from folders it reads once per process: the form runs in a run
// of this program of its own, with a home made here whose only web browser writes down what it is
// given.
TEST(TopicLinks, LinkIconsOpenTheWebAddressAndOfferToRemoveABrokenFileLink) {
  iwtest::TTempDir Home;
  const std::string Opened = Home.File("opened.txt");
  const std::string Browser = Home.File("browser.sh");
  iwtest::WriteFile(Browser, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Opened + "'\n");
  ::chmod(Browser.c_str(), 0755);
  fs::create_directories(Home.File("data/applications"));
  fs::create_directories(Home.File("config"));
  iwtest::WriteFile(Home.File("data/applications/iwtest-browser.desktop"),
                    "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" + Browser +
                        " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n");
  iwtest::WriteFile(Home.File("data/applications/mimeapps.list"),
                    "[Default Applications]\nx-scheme-handler/https=iwtest-browser.desktop\n"
                    "x-scheme-handler/http=iwtest-browser.desktop\n");
  iwtest::TScopedEnv Variable(HomeVariable, Home.Path().c_str());
  iwtest::TScopedEnv HomeEnv("HOME", Home.Path().c_str());
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Home.File("data").c_str());
  iwtest::TScopedEnv Config("XDG_CONFIG_HOME", Home.File("config").c_str());
  iwtest::TScopedEnv ConfigDirs("XDG_CONFIG_DIRS", Home.File("config").c_str());
  // Nor does the machine's own list of programs: nothing shows a PDF. Its file types stay known.
  fs::create_directories(Home.File("shared"));
  fs::create_directory_symlink("/usr/share/mime", Home.File("shared/mime"));
  iwtest::TScopedEnv DataDirs("XDG_DATA_DIRS", Home.File("shared").c_str());
  // No session bus: nothing is started to announce the launch.
  iwtest::TScopedEnv Bus("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Home.File("no-bus")).c_str());

  const iwtest::TRunResult Run = iwtest::RunWithEvents(
      {iwtest::SelfPath(), "--gtest_also_run_disabled_tests", "--gtest_filter=TopicLinks.DISABLED_InTheEditorForm"});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Out << Run.Err;
  EXPECT_NE(Run.Out.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Out;
  EXPECT_EQ(iwtest::ReadFile(Opened), std::string(WebLink) + "\n");
}

TEST(TopicLinks, DISABLED_InTheEditorForm) {
  const char* HomePath = std::getenv(HomeVariable);
  ASSERT_NE(HomePath, nullptr);
  const std::string Home = HomePath;
  iw::InstallGtkPlatform();
  iwtest::EnsureTestStyles();
  iw::InstallNativeFormat();
  const std::string Map = Home + "/Trip.iwdx";
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  iw::TDocumentsProvider Provider;
  iw::TIW2EditorWindow Window;
  iw::TMindMapEditorForm& Form = Window.EditorForm();
  Form.OpenDocument(Provider, Map);
  ASSERT_TRUE(iwtest::ShowAndFocus(Window));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Form.EditorControl().Canvas().get_allocated_width() > 100; }));

  iw::TStorageMindMapEditor& Editor = Form.Editor();
  iw::TMindMap& M = Editor.MindMap();
  iw::TMindMapNode* Trip = iwtest::FindTopic(M, "Trip");
  ASSERT_NE(Trip, nullptr);
  Trip->SetUrlLink(WebLink);
  iw::TMindMapNode* Notes = M.NewNode(Trip, {Trip->Position().X, Trip->Position().Y + 120});
  Notes->SetText("Notes", iw::tfPlain);
  Notes->SetCloudLink("./missing.pdf", "");
  iwtest::WriteFile(Home + "/guide.pdf", "%PDF-1.4\n");
  iw::TMindMapNode* Guide = M.NewNode(Trip, {Trip->Position().X + 200, Trip->Position().Y + 120});
  Guide->SetText("Guide", iw::tfPlain);
  Guide->SetCloudLink("./guide.pdf#page=3", "");
  M.UpdateLayout();
  Editor.Invalidate();
  iwtest::PumpFor(100);

  // The PDF is there: the desktop's answer that no program shows it comes as a notice, and the
  // link is not offered for removal.
  iw::TakePendingNotices();
  TAnsweredQuestion Unasked;
  sigc::connection Watch = AnswerQuestion(Unasked, {"Escape"});
  ASSERT_TRUE(iwtest::ClickPart(Form, Window, *Guide, iw::nhpLinkIcon));
  std::vector<iw::TNotice> Notices;
  EXPECT_TRUE(iwtest::PumpUntil(
      [&] {
        for (iw::TNotice& N : iw::TakePendingNotices()) Notices.push_back(std::move(N));
        return !Notices.empty();
      },
      30000));
  iwtest::PumpFor(300);
  Watch.disconnect();
  EXPECT_FALSE(Unasked.Answered) << Unasked.Title << ": " << Unasked.Text;
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, iw::TNoticeKind::nkError);
  EXPECT_NE(Notices[0].Text.find(Home + "/guide.pdf\" cannot be opened"), std::string::npos) << Notices[0].Text;
  EXPECT_TRUE(Guide->HasLink());

  ASSERT_TRUE(iwtest::ClickPart(Form, Window, *Trip, iw::nhpLinkIcon));
  EXPECT_TRUE(iwtest::PumpUntil([&] { return fs::exists(Home + "/opened.txt"); }, 30000))
      << "the browser was not started";

  // Enter answers with the default button: the link stays.
  TAnsweredQuestion Kept;
  sigc::connection Driver = AnswerQuestion(Kept, {"Return"});
  ASSERT_TRUE(iwtest::ClickPart(Form, Window, *Notes, iw::nhpLinkIcon));
  EXPECT_TRUE(iwtest::PumpUntil([&] { return Kept.Answered; }, 30000));
  Driver.disconnect();
  EXPECT_EQ(Kept.Title, "Cannot navigate");
  EXPECT_EQ(Kept.OkTitle, "Remove Link");
  EXPECT_EQ(Kept.CancelTitle, "Keep Link");
  EXPECT_EQ(Kept.Text, "Cannot open linked Document\n" + Home + "/missing.pdf");
  iwtest::PumpFor(100);
  ASSERT_TRUE(Notes->HasLink());

  // The button before the default one removes the link, as one step that undo takes back.
  TAnsweredQuestion Removed;
  Driver = AnswerQuestion(Removed, {"shift+Tab", "Return"});
  ASSERT_TRUE(iwtest::ClickPart(Form, Window, *Notes, iw::nhpLinkIcon));
  EXPECT_TRUE(iwtest::PumpUntil([&] { return Removed.Answered; }, 30000));
  Driver.disconnect();
  iwtest::PumpFor(100);
  EXPECT_FALSE(Notes->HasLink());
  ASSERT_TRUE(iwtest::ShowAndFocus(Window));
  iwtest::PumpFor(100);
  ASSERT_TRUE(iwtest::PressKeys({"ctrl+z"}));
  iw::TMindMapNode* Restored = iwtest::FindTopic(Editor.MindMap(), "Notes");
  ASSERT_NE(Restored, nullptr);
  EXPECT_TRUE(Restored->HasLink());
  Form.FormCloseQuery();
}

}  // namespace
