// The program opens a document in its own editor window titled after the file; closing that window
// with the window manager's close request ends the program, and a document that was not changed is
// not written. In the editor form a topic is edited in place, and closing writes the edit.
#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "../editor/EditorTestKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/IWPaths.h"
#include "foundation/VersRes.h"
#include "gui/GuiDriver.h"
#include "model/IWFilers.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

#include <X11/Xlib.h>  // last: its macros clash with the headers above

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The id of the first window whose title contains Name; 0 when none appears in time.
unsigned long WaitForWindow(const std::string& Name, std::chrono::seconds Timeout) {
  auto End = std::chrono::steady_clock::now() + Timeout;
  while (std::chrono::steady_clock::now() < End) {
    auto Found = iwtest::RunProgram({"/usr/bin/xdotool", "search", "--name", Name});
    if (Found.ExitCode == 0 && !Found.Out.empty()) return std::stoul(Found.Out);
    std::this_thread::sleep_for(100ms);
  }
  return 0;
}

// What a window manager's close button sends.
void RequestClose(unsigned long Window) {
  Display* D = XOpenDisplay(nullptr);
  ASSERT_NE(D, nullptr);
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = Window;
  E.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = static_cast<long>(XInternAtom(D, "WM_DELETE_WINDOW", False));
  E.xclient.data.l[1] = CurrentTime;
  XSendEvent(D, Window, False, NoEventMask, &E);
  XFlush(D);
  XCloseDisplay(D);
}

int WaitForExit(pid_t Pid, std::chrono::seconds Timeout) {
  auto End = std::chrono::steady_clock::now() + Timeout;
  int ExitStatus = 0;
  while (std::chrono::steady_clock::now() < End) {
    if (waitpid(Pid, &ExitStatus, WNOHANG) == Pid) return WIFEXITED(ExitStatus) ? WEXITSTATUS(ExitStatus) : -1;
    std::this_thread::sleep_for(20ms);
  }
  kill(Pid, SIGKILL);
  waitpid(Pid, &ExitStatus, 0);
  return -2;
}

TEST(EditorWindow, OpensTheDocumentAndClosingAnUnchangedOneWritesNothing) {
  iwtest::TTempDir Home;
  fs::create_directories(Home.File("run"));
  fs::permissions(Home.File("run"), fs::perms::owner_all);
  iwtest::TScopedEnv HomeEnv("HOME", Home.Path().c_str());
  iwtest::TScopedEnv Runtime("XDG_RUNTIME_DIR", Home.File("run").c_str());
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Home.File("data").c_str());
  iwtest::TScopedEnv Config("XDG_CONFIG_HOME", Home.File("config").c_str());
  iwtest::TScopedEnv Leaks("ASAN_OPTIONS", "detect_leaks=0");
  {
    // This build's new features were shown already: no notice covers the window.
    iw::TRegistryHive Hive(iw::UserRegistryFileName());
    iw::TRegistry Registry(Hive);
    ASSERT_TRUE(Registry.OpenKey(iw::GetSettingsRegistryKey(2) + "\\NewFeatures", true));
    Registry.WriteBool(iw::Format("new_features_v%d", static_cast<int>(iw::VersionRes().Build)), true);
  }
  const std::string Map = Home.File("Garden Plan.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  const std::string Before = iwtest::ReadFile(Map);
  const auto Date = fs::last_write_time(Map);

  std::string Program = IW_PROGRAM_PATH;
  char* Args[] = {Program.data(), const_cast<char*>(Map.c_str()), nullptr};
  pid_t Pid = 0;
  ASSERT_EQ(posix_spawn(&Pid, Program.c_str(), nullptr, nullptr, Args, environ), 0);
  unsigned long Window = WaitForWindow("Garden Plan.iwdx - Ideaweave", 30s);
  ASSERT_NE(Window, 0u) << "no editor window with the document's title";

  RequestClose(Window);
  EXPECT_EQ(WaitForExit(Pid, 20s), 0) << "closing the last window ends the program";
  EXPECT_EQ(iwtest::ReadFile(Map), Before);
  EXPECT_EQ(fs::last_write_time(Map), Date);
  // The document heads the recent files of the next start.
  std::string Recent = iwtest::ReadFile(Home.File("data/HalvornTools/Ideaweave/2.0/Settings/recent-files.txt"));
  EXPECT_EQ(Recent, Map + "\r\n");
}

TEST(EditorForm, ATopicEditedInPlaceIsWrittenWhenTheFormCloses) {
  iw::InstallGtkPlatform();
  iwtest::EnsureTestStyles();
  iw::InstallNativeFormat();
  iwtest::TTempDir Home;
  iwtest::TScopedEnv Data("XDG_DATA_HOME", Home.File("data").c_str());
  const std::string Map = Home.File("Trip.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  iw::TDocumentsProvider Provider;
  Gtk::Window Window;
  Window.set_default_size(800, 600);
  {
    iw::TMindMapEditorForm Form;
    Window.add(Form);
    Form.OpenDocument(Provider, Map);
    ASSERT_EQ(Form.GetDocumentPath(), Map);
    ASSERT_TRUE(iwtest::ShowAndFocus(Window));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return Form.EditorControl().Canvas().get_allocated_width() > 100; }));
    iwtest::PumpFor(100);
    EXPECT_FALSE(Form.ReadOnly()) << "the only window of the document may write it";

    iw::TStorageMindMapEditor& Editor = Form.Editor();
    iw::TMindMapNode* Trip = iwtest::FindTopic(Editor.MindMap(), "Trip");
    ASSERT_NE(Trip, nullptr);
    const iw::TFloatPoint At = Editor.MapToClient(Trip->Position());
    int X = 0, Y = 0;
    Form.EditorControl().Canvas().translate_coordinates(Window, static_cast<int>(std::lround(At.X)),
                                                        static_cast<int>(std::lround(At.Y)), X, Y);
    const std::string Id = iwtest::XWindowId(Window);
    ASSERT_TRUE(iwtest::Xdotool({"mousemove", "--window", Id, std::to_string(X), std::to_string(Y)}));
    ASSERT_TRUE(iwtest::Xdotool({"click", "1"}));
    iwtest::PumpFor(100);
    ASSERT_EQ(Editor.MindMap().GetSelectedNode(), Trip);
    ASSERT_TRUE(iwtest::PressKeys({"F2"}));
    ASSERT_TRUE(iwtest::PumpUntil([&] { return Form.InlineEditing(); }));
    ASSERT_TRUE(iwtest::PressKeys({"ctrl+a"}));
    ASSERT_TRUE(iwtest::Xdotool({"type", "--delay", "30", "Holiday"}));
    iwtest::PumpFor(200);
    ASSERT_TRUE(iwtest::PressKeys({"Return"}));
    iwtest::PumpFor(150);
    EXPECT_FALSE(Form.InlineEditing());
    EXPECT_NE(iwtest::FindTopic(Editor.MindMap(), "Holiday"), nullptr);

    EXPECT_TRUE(Form.FormCloseQuery());
    Window.remove();
  }
  EXPECT_NE(iw::ReadDocumentFileXml(Map).find("text=\"Holiday\""), std::string::npos);
}

}  // namespace
