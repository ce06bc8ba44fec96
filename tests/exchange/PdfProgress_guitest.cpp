// The PDF toolkit runs on a worker thread behind a progress window: the window shows and the main
// loop keeps running while the tool works, and a tool that hangs is killed after the time-out.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ExchangeTestKit.h"
#include "TestKit.h"
#include "exchange/PdfConverters.h"
#include "exchange/gui/PdfProgressFrm.h"
#include "foundation/ClassEx.h"
#include "gui/GuiDriver.h"
#include "model/format/IwdxArchivers.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/GtkPlatform.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PdfProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    iw::InstallGtkPlatform();
    iw::InstallPdfProgressWindow();
    iwtest::WriteFile(Dir.File("in.pdf"), "%PDF-1.4\n");
  }
  void TearDown() override { iw::SetPdfToolRunner(nullptr); }
  // The stand-in toolkit, first on PATH under the toolkit's name.
  void MakeTool(const std::string& Body) {
    const std::string Path = Tools.File("pdftk");
    iwtest::WriteFile(Path, "#!/bin/sh\n" + Body + "\n");
    fs::permissions(Path, fs::perms::owner_all);
  }

  iwtest::TScopedForeignFormats Formats;
  iwtest::TTempDir Dir, Temp, Tools;
  iwtest::TScopedEnv TmpDir{"TMPDIR", Temp.Path().c_str()};
  iwtest::TScopedEnv Path{"PATH", (Tools.Path() + ":" + std::getenv("PATH")).c_str()};
};

// Ticks of the main loop while the import runs, and whether the progress window was seen on screen.
struct TLoopWatch {
  TLoopWatch() {
    Timer = Glib::signal_timeout().connect(
        [this] {
          ++Ticks;
          for (Gtk::Window* W : Gtk::Window::list_toplevels())
            if (auto* Form = dynamic_cast<iw::TPdfProgressForm*>(iw::HostedForm(*W)); Form && W->get_visible()) {
              WindowSeen = true;
              // Its controls lie on a plain themed panel, which fills the borderless window.
              const iw::TThemedPanel& Panel = Form->Panel();
              OnPlainPanel = Form->Picture.get_parent() == &Panel &&
                             Form->HintLabel.get_parent()->get_parent() == &Panel && Panel.get_parent() == Form &&
                             Panel.PanelTheme() == iw::TPanelTheme::ptGradient && Panel.GradientColor() == iw::clNone;
            }
          return true;
        },
        50);
  }
  ~TLoopWatch() { Timer.disconnect(); }
  sigc::connection Timer;
  int Ticks = 0;
  bool WindowSeen = false;
  bool OnPlainPanel = false;
};

TEST_F(PdfProgress, TheWindowShowsAndTheLoopRunsWhileTheToolWorks) {
  iwtest::WriteFile(Dir.File("dump.txt"),
                    "BookmarkBegin\nBookmarkTitle: Intro\nBookmarkLevel: 1\nBookmarkPageNumber: 2\n"
                    "BookmarkBegin\nBookmarkTitle: Detail\nBookmarkLevel: 2\nBookmarkPageNumber: 5\n");
  MakeTool("sleep 1\ncp \"" + Dir.File("dump.txt") + "\" \"$4\"");
  TLoopWatch Watch;
  const std::string Doc = iw::ImportPdfBookmarksFile(Dir.File("in.pdf"));
  EXPECT_TRUE(Watch.WindowSeen);
  EXPECT_TRUE(Watch.OnPlainPanel);
  // About 20 ticks in a second: the loop was not blocked by the tool.
  EXPECT_GE(Watch.Ticks, 10);
  auto Archive = iw::TZipArchiveReader::OpenFile(Doc);
  std::string Xml;
  ASSERT_TRUE(Archive->ReadEntry(iw::IwdxMapEntry, Xml));
  iw::TMindMap Map(nullptr);
  Map.LoadFromText(Xml, "", iw::TFailureMode::fmRaise, iw::TMindMapFormatKind::mfkNative);
  EXPECT_EQ(iwtest::Dump(Map), "in.pdf\n\tIntro\n\t\tDetail\n");
  EXPECT_TRUE(fs::is_empty(Temp.Path()));
}

TEST_F(PdfProgress, AHangingToolIsKilledAfterTheTimeOutAndTheImportFails) {
  const std::string Pid = Dir.File("pid");
  MakeTool("echo $$ > \"" + Pid + "\"\nexec sleep 30");
  // The program allows the tool 20 s; this run allows it half a second.
  iw::SetPdfToolRunner([](const std::vector<std::string>& Parameters, std::chrono::milliseconds) {
    return iw::TPdfProgressForm::RunTool(Parameters, 500ms);
  });
  TLoopWatch Watch;
  const auto Start = std::chrono::steady_clock::now();
  try {
    iw::ImportPdfBookmarksFile(Dir.File("in.pdf"));
    ADD_FAILURE() << "no error";
  } catch (const iw::ZADIzuzaVevudurov& E) {
    EXPECT_EQ(E.Message, "Unable to extract pdf information");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - Start, 8s);
  EXPECT_TRUE(Watch.WindowSeen);
  EXPECT_FALSE(fs::exists(Dir.File("in.iwdx")));
  EXPECT_NE(kill(std::stoi(iwtest::ReadFile(Pid)), 0), 0);
  // The window is gone with the run.
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    EXPECT_FALSE(W->get_visible() && dynamic_cast<iw::TPdfProgressForm*>(iw::HostedForm(*W)));
}

TEST_F(PdfProgress, TheWindowRefusesToCloseUntilTheWorkerEndsAndAWorkerExceptionEndsItUnsuccessful) {
  iw::TPdfProgressForm Form({"pdftk"}, 20000ms, [](const std::vector<std::string>&, std::chrono::milliseconds) -> bool {
    std::this_thread::sleep_for(300ms);
    throw std::runtime_error("disk gone");
  });
  std::optional<bool> Closed;
  sigc::connection Ask = Glib::signal_timeout().connect(
      [&] {
        Closed = Form.Close();
        return false;
      },
      100);
  Form.ShowModal();
  Ask.disconnect();
  EXPECT_EQ(Closed, std::optional<bool>(false));
  EXPECT_TRUE(Form.Finished());
  EXPECT_FALSE(Form.Success());
  EXPECT_EQ(Form.Error(), "disk gone");
}

}  // namespace
