// The program opens a document in its own editor window titled after the file; closing that window
// with the window manager's close request ends the program, and a document that was not changed is
// not written.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/IWPaths.h"
#include "foundation/VersRes.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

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

}  // namespace
