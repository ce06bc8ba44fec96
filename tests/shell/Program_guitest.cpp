// The program itself: a second start hands its document to the running one and ends on its own, and
// the maps it opens join the desktop's recently used files.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramHooksKit.h"
#include "RunProgram.h"
#include "TestKit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& Done, std::chrono::milliseconds Timeout) {
  auto End = std::chrono::steady_clock::now() + Timeout;
  while (!Done() && std::chrono::steady_clock::now() < End) std::this_thread::sleep_for(10ms);
  return Done();
}

// The windows of process Pid whose title matches the pattern Title.
std::vector<std::string> WindowsOf(pid_t Pid, const std::string& Title) {
  auto Found = iwtest::RunProgram(
      {"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(Pid), "--name", Title});
  std::vector<std::string> Ids;
  std::istringstream Lines(Found.Out);
  for (std::string Id; std::getline(Lines, Id);)
    if (!Id.empty()) Ids.push_back(Id);
  return Ids;
}

// librsvg, libzip and SQLite are opened by their first use: a start does not map and relocate
// them, and all they need, before main.
TEST(Program, LinksNoLibraryThatItOpensWhenFirstNeeded) {
  const auto Dynamic = iwtest::RunProgram({"/usr/bin/readelf", "--dynamic", IW_PROGRAM_PATH});
  ASSERT_EQ(Dynamic.ExitCode, 0);
  ASSERT_NE(Dynamic.Out.find("(NEEDED)"), std::string::npos) << Dynamic.Out;
  for (const char* Library : {"librsvg", "libzip", "libsqlite3"})
    EXPECT_EQ(Dynamic.Out.find(Library), std::string::npos) << Library << " is linked:\n" << Dynamic.Out;
}

TEST(Program, ASecondStartHandsItsDocumentOver) {
  iwtest::TSandboxHome Sandbox;
  const iwtest::TTempDir& Home = Sandbox.Home;
  iwtest::TScopedEnv Leaks("ASAN_OPTIONS", "detect_leaks=0");
  iwtest::PrepareProgramSettings();
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Home.File("First.iwdx"));
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Home.File("Second.iwdx"));

  std::string Program = IW_PROGRAM_PATH, A = Home.File("First.iwdx");
  char* FirstArgs[] = {Program.data(), A.data(), nullptr};
  pid_t First = 0;
  ASSERT_EQ(posix_spawn(&First, Program.c_str(), nullptr, nullptr, FirstArgs, environ), 0);
  std::string Socket = Home.File("run/halvorntools.Ideaweave2.Instances/Ideaweave2_Application");
  EXPECT_TRUE(WaitFor([&] { return fs::exists(Socket); }, 20s));

  EXPECT_TRUE(WaitFor([&] { return !WindowsOf(First, "First.iwdx - Ideaweave").empty(); }, 30s));

  // The second start ends by itself (RunProgram waits for that) and successfully; the document it
  // was given opens in a window of the first instance.
  auto Second = iwtest::RunProgram({Program, Home.File("Second.iwdx")});
  EXPECT_EQ(Second.ExitCode, 0) << Second.Err;
  EXPECT_TRUE(WaitFor([&] { return WindowsOf(First, "Second.iwdx - Ideaweave").size() == 1; }, 30s))
      << "the running instance shows the document handed over";
  EXPECT_EQ(WindowsOf(First, "First.iwdx - Ideaweave").size(), 1u);
  // The first instance took the parameters file from its data folder.
  std::string DataFolder = Home.File("data/HalvornTools/Ideaweave/2.0");
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const auto& Entry : fs::directory_iterator(DataFolder))
          if (Entry.path().filename().string().starts_with("IdeaweaveParams")) return false;
        return true;
      },
      10s));

  kill(First, SIGTERM);
  int Status = 0;
  waitpid(First, &Status, 0);
}

// The desktop's list (GtkRecentManager's file in XDG_DATA_HOME, private to the sandbox) learns of a
// map the program opened and of one handed over by a second start; the name is written as a URI.
TEST(Program, MapsItOpensJoinTheDesktopsRecentFiles) {
  iwtest::TSandboxHome Sandbox;
  const iwtest::TTempDir& Home = Sandbox.Home;
  iwtest::TScopedEnv Leaks("ASAN_OPTIONS", "detect_leaks=0");
  iwtest::PrepareProgramSettings();
  const std::string First = Home.File("Plan für #1.iwdx"), Second = Home.File("Second.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), First);
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Second);
  const auto Uri = [](const std::string& Path) {
    gchar* Text = g_filename_to_uri(Path.c_str(), nullptr, nullptr);
    std::string Result = Text;
    g_free(Text);
    return Result;
  };
  const std::string List = Home.File("data/recently-used.xbel");
  const auto Listed = [&](const std::string& Path) {
    return fs::exists(List) && iwtest::ReadFile(List).find("href=\"" + Uri(Path) + "\"") != std::string::npos;
  };

  std::string Program = IW_PROGRAM_PATH, A = First;
  char* Args[] = {Program.data(), A.data(), nullptr};
  pid_t Running = 0;
  ASSERT_EQ(posix_spawn(&Running, Program.c_str(), nullptr, nullptr, Args, environ), 0);
  EXPECT_TRUE(WaitFor([&] { return Listed(First); }, 30s)) << Uri(First);
  EXPECT_FALSE(Listed(Second));
  EXPECT_TRUE(WaitFor(
      [&] { return fs::exists(Home.File("run/halvorntools.Ideaweave2.Instances/Ideaweave2_Application")); }, 20s));
  EXPECT_EQ(iwtest::RunProgram({Program, Second}).ExitCode, 0);
  EXPECT_TRUE(WaitFor([&] { return Listed(Second); }, 30s));

  kill(Running, SIGTERM);
  int Status = 0;
  waitpid(Running, &Status, 0);
}

}  // namespace
