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
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "EditorTestKit.h"
#include "ProgramHooksKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/IWPaths.h"
#include "foundation/VersRes.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/RecoveryFiles.h"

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

// A user's home of its own for the program: runtime, data and settings folders.
struct TProgramHome {
  TProgramHome() {
    fs::create_directories(Home.File("run"));
    fs::permissions(Home.File("run"), fs::perms::owner_all);
    iwtest::AnswerFirstRunQuestions();
  }
  // This build's new features were shown already: no notice covers the window.
  void NewFeaturesSeen() {
    iw::TRegistryHive Hive(iw::UserRegistryFileName());
    iw::TRegistry Registry(Hive);
    ASSERT_TRUE(Registry.OpenKey(iw::GetSettingsRegistryKey(2) + "\\NewFeatures", true));
    Registry.WriteBool(iw::Format("new_features_v%d", static_cast<int>(iw::VersionRes().Build)), true);
  }
  pid_t Start(const std::vector<std::string>& Documents) {
    std::vector<std::string> Args{IW_PROGRAM_PATH};
    Args.insert(Args.end(), Documents.begin(), Documents.end());
    std::vector<char*> Argv;
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    pid_t Pid = 0;
    EXPECT_EQ(posix_spawn(&Pid, Args[0].c_str(), nullptr, nullptr, Argv.data(), environ), 0);
    Started.push_back(Pid);
    return Pid;
  }
  // A program a failed test left running would keep its windows, and the keyboard, on the display
  // the next tests use.
  ~TProgramHome() {
    for (const pid_t Pid : Started)
      if (Pid > 0 && waitpid(Pid, nullptr, WNOHANG) == 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
      }
  }
  std::string DataFolder() const { return Home.File("data/HalvornTools/Ideaweave/2.0/"); }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv Runtime{"XDG_RUNTIME_DIR", Home.File("run").c_str()};
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv Leaks{"ASAN_OPTIONS", "detect_leaks=0"};
  std::vector<pid_t> Started;
};

// The recovery files of the running program, by name.
std::vector<std::string> RecoveryFiles(const TProgramHome& P) {
  std::vector<std::string> Names;
  std::error_code Error;
  for (const auto& Entry : fs::directory_iterator(P.DataFolder() + "Recovery", Error))
    if (Entry.path().extension() == ".iwrecovery") Names.push_back(Entry.path().string());
  return Names;
}

// Waits until the running program has written the edit that made a topic's text Text to its
// recovery file, a moment after the last key: the edit is in the document then.
bool WaitForRecordedEdit(const TProgramHome& P, const std::string& Text) {
  auto End = std::chrono::steady_clock::now() + 30s;
  const auto Recorded = [&] {
    const std::vector<std::string> Files = RecoveryFiles(P);
    return Files.size() == 1 && iwtest::ReadFile(Files[0]).find("text=\"" + Text + "\"") != std::string::npos;
  };
  while (!Recorded() && std::chrono::steady_clock::now() < End) std::this_thread::sleep_for(50ms);
  return Recorded();
}

// The id of the window that has the keyboard focus.
unsigned long FocusedWindow() {
  auto Found = iwtest::RunProgram({"/usr/bin/xdotool", "getwindowfocus"});
  return Found.ExitCode == 0 && !Found.Out.empty() ? std::stoul(Found.Out) : 0;
}

// Waits until Window has the keyboard; the window gives it to its map as it opens.
bool WaitForFocus(unsigned long Window) {
  auto End = std::chrono::steady_clock::now() + 10s;
  while (FocusedWindow() != Window && std::chrono::steady_clock::now() < End) std::this_thread::sleep_for(50ms);
  return FocusedWindow() == Window;
}

// The text of the primary selection: what is selected in a text edit of a program; empty when no
// program offers one.
std::string PrimarySelection() {
  const auto Got = iwtest::RunProgram({"/usr/bin/timeout", "10", "/usr/bin/xclip", "-o", "-selection", "primary"});
  return Got.ExitCode == 0 ? Got.Out : std::string();
}

// Waits until the primary selection is Text.
bool WaitForPrimarySelection(const std::string& Text) {
  auto End = std::chrono::steady_clock::now() + 30s;
  while (PrimarySelection() != Text && std::chrono::steady_clock::now() < End) std::this_thread::sleep_for(50ms);
  return PrimarySelection() == Text;
}

// Edits the selected topic, whose text is Old, in place with real keys: F2, all of its text
// replaced by Text, Return. The program reads keys only when it gets to them, and on a busy machine
// that can be seconds later; so each step waits until the edit shows the one before: Ctrl+A
// selects the whole text of the open edit, and X offers a selected text as the primary selection.
bool RetypeSelectedTopic(const std::string& Old, const std::string& Text) {
  auto Keys = [](std::vector<std::string> K) {
    K.insert(K.begin(), {"/usr/bin/xdotool", "key"});
    return iwtest::RunProgram(K).ExitCode == 0;
  };
  return Keys({"F2", "ctrl+a"}) && WaitForPrimarySelection(Old) &&
         iwtest::RunProgram({"/usr/bin/xdotool", "type", Text}).ExitCode == 0 && Keys({"ctrl+a"}) &&
         WaitForPrimarySelection(Text) && Keys({"Return"});
}

TEST(EditorWindow, OpensTheDocumentAndClosingAnUnchangedOneWritesNothing) {
  TProgramHome P;
  iwtest::TTempDir& Home = P.Home;
  P.NewFeaturesSeen();
  const std::string Map = Home.File("Garden Plan.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  const std::string Before = iwtest::ReadFile(Map);
  const auto Date = fs::last_write_time(Map);

  pid_t Pid = P.Start({Map});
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

TEST(EditorWindow, AnEditTypedInTheWindowIsInTheFileOnceTheWindowIsClosed) {
  TProgramHome P;
  P.NewFeaturesSeen();
  const std::string Map = P.Home.File("Trip.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  pid_t Pid = P.Start({Map});
  unsigned long Window = WaitForWindow("Trip.iwdx - Ideaweave", 30s);
  ASSERT_NE(Window, 0u);
  // The window takes the keyboard for its map by itself; the document's selected topic is edited.
  ASSERT_TRUE(WaitForFocus(Window));
  ASSERT_TRUE(RetypeSelectedTopic("Trip", "Holiday"));
  ASSERT_TRUE(WaitForRecordedEdit(P, "Holiday"));
  RequestClose(Window);
  EXPECT_EQ(WaitForExit(Pid, 20s), 0);
  EXPECT_NE(iw::ReadDocumentFileXml(Map).find("text=\"Holiday\""), std::string::npos);
}

TEST(EditorWindow, AnEditIsInTheFileWhenTheProgramIsToldToEnd) {
  // A logout, a service manager and a closed terminal end the program as closing its windows does.
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(Signal));
    TProgramHome P;
    P.NewFeaturesSeen();
    const std::string Map = P.Home.File("Trip.iwdx");
    fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
    pid_t Pid = P.Start({Map});
    unsigned long Window = WaitForWindow("Trip.iwdx - Ideaweave", 30s);
    ASSERT_NE(Window, 0u);
    ASSERT_TRUE(WaitForFocus(Window));
    ASSERT_TRUE(RetypeSelectedTopic("Trip", "Holiday"));
    ASSERT_TRUE(WaitForRecordedEdit(P, "Holiday"));
    ASSERT_EQ(kill(Pid, Signal), 0);
    EXPECT_EQ(WaitForExit(Pid, 20s), 0);
    EXPECT_NE(iw::ReadDocumentFileXml(Map).find("text=\"Holiday\""), std::string::npos);
  }
}

// The visible window of process Pid whose title matches the pattern Title; 0 when none appears in
// time.
unsigned long WaitForWindowOf(pid_t Pid, const std::string& Title, std::chrono::seconds Timeout) {
  auto End = std::chrono::steady_clock::now() + Timeout;
  while (std::chrono::steady_clock::now() < End) {
    auto Found = iwtest::RunProgram(
        {"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(Pid), "--name", Title});
    if (Found.ExitCode == 0 && !Found.Out.empty()) return std::stoul(Found.Out);
    std::this_thread::sleep_for(100ms);
  }
  return 0;
}

TEST(EditorWindow, TheProgramToldToEndWhileAMessageIsOpenEnds) {
  TProgramHome P;
  P.NewFeaturesSeen();
  // A document that cannot be read: its error waits in a message box.
  const std::string Broken = P.Home.File("Broken.iwdx");
  iwtest::WriteFile(Broken, "x");
  pid_t Pid = P.Start({Broken});
  // The first window it shows is the message. (Any window's name would not do: the toolkit's
  // hidden leader window bears the program's name before the program can take the signal.)
  ASSERT_NE(WaitForWindowOf(Pid, ".", 30s), 0u) << "no message";
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(waitpid(Pid, nullptr, WNOHANG), 0) << "the message waits for the user";
  ASSERT_EQ(kill(Pid, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(Pid, 20s), 0);
}

TEST(EditorWindow, TheProgramToldToEndDuringAStartUpDialogEndsWithoutGoingOn) {
  // Before the fix the wizard came back after every close, and the template chooser followed the
  // open dialog the signal had closed, each waiting for a user who had gone.
  // The first-run questions come before the application object: the language question would be
  // followed by the application-form question, and that one by the first window.
  enum class TQuestion { qNone, qLanguage, qApplicationForm };
  struct TCase {
    const char* Name;
    bool FormerVersion;  // the first version's settings: the export wizard comes first
    const char* Dialog;  // the title of the dialog the signal finds open
    bool CancelOpenDialog;
    TQuestion Unanswered = TQuestion::qNone;
  } Cases[] = {
      {"the first version's export wizard", true, "^Ideaweave$", false},
      {"the open dialog, which the template chooser would follow", false, "^Open Mind Map$", false},
      {"the template chooser", false, "^New Mind Map from Template$", true},
      {"the language question", false, "^Ideaweave$", false, TQuestion::qLanguage},
      {"the application-form question", false, "^Ideaweave$", false, TQuestion::qApplicationForm},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TProgramHome P;
    P.NewFeaturesSeen();
    const std::string V1 = P.Home.File("data/HalvornTools/Ideaweave/1.0/");
    const std::string Root = iw::GetSettingsRegistryKey(2);
    // The stored answer the question looks for: its key below the settings root and its value.
    const bool Language = C.Unanswered == TQuestion::qLanguage;
    const std::string AnswerKey = Language ? Root + "\\UILanguage" : Root;
    const std::string AnswerValue = Language ? "Language" : "appStyleConfirmed";
    auto Answered = [&] {
      iw::TRegistryHive Hive(iw::UserRegistryFileName());
      iw::TRegistry Registry(Hive);
      return Registry.OpenKey(AnswerKey, false) && Registry.ValueExists(AnswerValue);
    };
    if (C.Unanswered != TQuestion::qNone) {
      iw::TRegistryHive Hive(iw::UserRegistryFileName());
      iw::TRegistry Registry(Hive);
      ASSERT_TRUE(Registry.OpenKey(AnswerKey, false));
      ASSERT_TRUE(Registry.DeleteValue(AnswerValue));
      Hive.Flush();
      ASSERT_FALSE(Answered());
    }
    if (C.FormerVersion) {
      iw::TRegistryHive Hive(iw::UserRegistryFileName());
      iw::TRegistry Registry(Hive);
      ASSERT_TRUE(Registry.OpenKey(iw::GetSettingsRegistryKey(1), true));
      Registry.WriteString("Language", "en");
      fs::create_directories(V1);
      iwtest::WriteFile(V1 + "custom_sp.adu", "Ideaweave\n");
    } else {
      // No start document, no recent one, and no place for the welcome map: the start asks.
      fs::create_directories(P.Home.File("config"));
      iwtest::WriteFile(P.Home.File("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
      fs::create_directories(P.Home.File("Documents"));
      iwtest::WriteFile(P.Home.File("Documents/Ideaweave"), "in the way");
    }
    pid_t Pid = P.Start({});
    if (C.CancelOpenDialog) {
      const unsigned long Open = WaitForWindowOf(Pid, "^Open Mind Map$", 30s);
      ASSERT_NE(Open, 0u);
      ASSERT_EQ(iwtest::RunProgram({"/usr/bin/xdotool", "windowfocus", "--sync", std::to_string(Open)}).ExitCode, 0);
      ASSERT_EQ(iwtest::RunProgram({"/usr/bin/xdotool", "key", "Escape"}).ExitCode, 0);
    }
    ASSERT_NE(WaitForWindowOf(Pid, C.Dialog, 30s), 0u) << "the dialog did not show";
    ASSERT_EQ(kill(Pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(Pid, 20s), 0);
    if (C.Unanswered != TQuestion::qNone)
      EXPECT_FALSE(Answered()) << "the signal is no answer: the question comes again at the next start";
    if (C.FormerVersion) {
      EXPECT_EQ(iwtest::ReadFile(V1 + "custom_sp.adu"), "Ideaweave\n") << "the first version's files stay";
      EXPECT_EQ(iwtest::ReadFile(P.DataFolder() + "Spelling/custom_sp.adu"), "Ideaweave\n") << "and were carried over";
    }
  }
}

// A command's notice: "No Topic selected" from the Zoom menu's "Lock Auto Focus on Selected Branch"
// with nothing selected, all from the keyboard.
TEST(EditorWindow, ACommandsNoticeShowsOverTheWindowWhichKeepsTheKeyboardAndGoesOnItsCloseButton) {
  TProgramHome P;
  P.NewFeaturesSeen();
  const std::string Map = P.Home.File("Trip.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  pid_t Pid = P.Start({Map});
  unsigned long Window = WaitForWindow("Trip.iwdx - Ideaweave", 30s);
  ASSERT_NE(Window, 0u);
  ASSERT_TRUE(WaitForFocus(Window));
  // Escape leaves nothing selected; the Zoom menu comes just before the application menu, which is
  // the last one, and Auto Focus is its last item.
  ASSERT_EQ(iwtest::RunProgram({"/usr/bin/xdotool", "key", "--delay", "150", "Escape", "F10", "Left", "Left", "Up",
                                "Right", "Down", "Down", "Down", "Down", "Return"})
                .ExitCode,
            0);
  const unsigned long Notice = WaitForWindow("^Error$", 10s);
  ASSERT_NE(Notice, 0u) << "no notice";
  EXPECT_EQ(FocusedWindow(), Window) << "the notice took the keyboard";
  // Over the window's lower left part.
  auto Geometry = [](unsigned long Id) {
    const auto R = iwtest::RunProgram({"/usr/bin/xdotool", "getwindowgeometry", "--shell", std::to_string(Id)});
    std::map<std::string, int> Values;
    std::istringstream Lines(R.Out);
    for (std::string Line; std::getline(Lines, Line);)
      if (const size_t Eq = Line.find('='); Eq != std::string::npos)
        Values[Line.substr(0, Eq)] = std::stoi(Line.substr(Eq + 1));
    return Values;
  };
  auto W = Geometry(Window), N = Geometry(Notice);
  EXPECT_LE(std::abs(N["X"] - W["X"]), 2);
  EXPECT_GT(N["Y"], W["Y"] + W["HEIGHT"] / 2);
  EXPECT_LE(N["Y"] + N["HEIGHT"], W["Y"] + W["HEIGHT"]);

  // The close button in its top left corner.
  ASSERT_EQ(iwtest::RunProgram(
                {"/usr/bin/xdotool", "mousemove", "--window", std::to_string(Notice), "12", "12", "click", "1"})
                .ExitCode,
            0);
  auto End = std::chrono::steady_clock::now() + 5s;
  auto Shown = [&] {
    return iwtest::RunProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Error$"}).ExitCode == 0;
  };
  while (Shown() && std::chrono::steady_clock::now() < End) std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(FocusedWindow(), Window);
  RequestClose(Window);
  EXPECT_EQ(WaitForExit(Pid, 20s), 0);
}

// Starts the program on a copy of a map in P's "maps" folder, changes its topic, moves the folder
// away and closes the window, which then asks what to do with the edits it cannot save; the
// question takes the keyboard, its default answer is Retry. Map, Pid and Window are what the test
// goes on with.
void CloseWithEditsThatCannotBeSaved(TProgramHome& P, std::string& Map, pid_t& Pid, unsigned long& Window) {
  P.NewFeaturesSeen();
  fs::create_directories(P.Home.File("maps"));
  Map = P.Home.File("maps/Trip.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  Pid = P.Start({Map});
  Window = WaitForWindow("Trip.iwdx - Ideaweave", 30s);
  ASSERT_NE(Window, 0u);
  ASSERT_TRUE(WaitForFocus(Window));
  ASSERT_TRUE(RetypeSelectedTopic("Trip", "Holiday"));
  ASSERT_TRUE(WaitForRecordedEdit(P, "Holiday"));
  fs::rename(P.Home.File("maps"), P.Home.File("gone"));

  RequestClose(Window);
  auto End = std::chrono::steady_clock::now() + 10s;
  while ((FocusedWindow() == Window || FocusedWindow() == 0) && std::chrono::steady_clock::now() < End)
    std::this_thread::sleep_for(50ms);
  ASSERT_NE(FocusedWindow(), Window) << "no question";
}

// The close box of a window whose document cannot be saved asks what to do with the edits instead
// of only reporting the error; retrying once the folder is back saves them and closes.
TEST(EditorWindow, ClosingAfterAFailedSaveAsksWhatToDoWithTheEdits) {
  TProgramHome P;
  std::string Map;
  pid_t Pid = 0;
  unsigned long Window = 0;
  ASSERT_NO_FATAL_FAILURE(CloseWithEditsThatCannotBeSaved(P, Map, Pid, Window));
  std::this_thread::sleep_for(500ms);
  iwtest::RunProgram({"/usr/bin/import", "-window", "root", iwtest::ArtefactPath("close-after-save-failure.png")});
  EXPECT_EQ(waitpid(Pid, nullptr, WNOHANG), 0) << "the window waits for the answer";
  fs::rename(P.Home.File("gone"), P.Home.File("maps"));
  ASSERT_EQ(iwtest::RunProgram({"/usr/bin/xdotool", "key", "Return"}).ExitCode, 0);
  EXPECT_EQ(WaitForExit(Pid, 20s), 0);
  EXPECT_NE(iw::ReadDocumentFileXml(Map).find("text=\"Holiday\""), std::string::npos);
}

// The window other than Window and Answered that has held the keyboard for two whole seconds: a
// question the program has stopped answering by itself; 0 when none comes to stay in time.
// Answered, the question open when the quit signal was sent, goes first however long a loaded
// machine takes to handle the signal.
unsigned long WaitForQuestionThatStays(unsigned long Window, unsigned long Answered, std::chrono::seconds Timeout) {
  const auto End = std::chrono::steady_clock::now() + Timeout;
  unsigned long Seen = 0;
  auto Since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < End) {
    const unsigned long Focused = FocusedWindow();
    if (Focused != Seen) {
      Seen = Focused;
      Since = std::chrono::steady_clock::now();
    } else if (Seen != 0 && Seen != Window && Seen != Answered && std::chrono::steady_clock::now() - Since >= 2s) {
      return Seen;
    }
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

// A quit signal while the closing window asks what to do with edits it cannot save: the signal
// answers the question as closed (Retry) while it comes back, then leaves it to the user with the
// window and its edits still there; the user's Retry, once the folder is back, saves them and the
// program ends.
TEST(EditorWindow, AQuitSignalDuringTheQuestionAboutAFailedSaveKeepsTheWindowAndItsEdits) {
  TProgramHome P;
  std::string Map;
  pid_t Pid = 0;
  unsigned long Window = 0;
  ASSERT_NO_FATAL_FAILURE(CloseWithEditsThatCannotBeSaved(P, Map, Pid, Window));
  const unsigned long Asking = FocusedWindow();
  ASSERT_EQ(kill(Pid, SIGTERM), 0);
  const unsigned long Question = WaitForQuestionThatStays(Window, Asking, 30s);
  ASSERT_NE(Question, 0u) << "the question was not left to the user";
  EXPECT_EQ(waitpid(Pid, nullptr, WNOHANG), 0) << "the program ended with the edits unsaved";
  EXPECT_EQ(
      iwtest::RunProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Trip.iwdx - Ideaweave$"}).ExitCode,
      0)
      << "the window closed under its question";
  EXPECT_EQ(RecoveryFiles(P).size(), 1u) << "the recovery file of the edits went";

  fs::rename(P.Home.File("gone"), P.Home.File("maps"));
  ASSERT_TRUE(WaitForFocus(Question));
  ASSERT_EQ(iwtest::RunProgram({"/usr/bin/xdotool", "key", "Return"}).ExitCode, 0);
  EXPECT_EQ(WaitForExit(Pid, 20s), 0) << "the program did not end cleanly after the answer";
  EXPECT_NE(iw::ReadDocumentFileXml(Map).find("text=\"Holiday\""), std::string::npos);
}

TEST(EditorWindow, AFirstStartWithoutDocumentsShowsTheGettingStartedMap) {
  TProgramHome P;
  iwtest::TScopedEnv Measure("IDEAWEAVE_EXIT_AFTER_FIRST_PAINT", "1");
  const iwtest::TRunResult Run = iwtest::RunProgram({IW_PROGRAM_PATH});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_NE(Run.Out.find("first map paint: "), std::string::npos) << Run.Out;
  const std::string Welcome = P.Home.File("Documents/Ideaweave/Welcome.iwdx");
  ASSERT_TRUE(fs::exists(Welcome));
  EXPECT_EQ(iw::ReadDocumentFileXml(Welcome).find("Pro edition only"), std::string::npos);
  EXPECT_TRUE(fs::exists(P.DataFolder() + "Templates/.system.mind_map_6.iwdx"));
  EXPECT_EQ(iwtest::ReadFile(P.DataFolder() + "Settings/recent-files.txt"), Welcome + "\r\n");
}

TEST(EditorWindow, AnOpmlFileIsImportedBesideItsSourceAndOpened) {
  TProgramHome P;
  P.NewFeaturesSeen();
  const std::string Feed = P.Home.File("feed.opml");
  iwtest::WriteFile(Feed,
                    "<?xml version=\"1.0\"?><opml version=\"2.0\"><head><title>Feed</title></head><body>"
                    "<outline text=\"News\"><outline text=\"Sports\"/><outline text=\"Weather\"/></outline>"
                    "</body></opml>");
  iwtest::WriteFile(P.Home.File("feed.iwdx"), "taken");
  iwtest::TScopedEnv Measure("IDEAWEAVE_EXIT_AFTER_FIRST_PAINT", "1");
  const iwtest::TRunResult Run = iwtest::RunProgram({IW_PROGRAM_PATH, Feed});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  // The name of the source with the native extension was taken: the next free one.
  EXPECT_EQ(iwtest::ReadFile(P.Home.File("feed.iwdx")), "taken");
  const std::string Imported = iw::ReadDocumentFileXml(P.Home.File("feed(1).iwdx"));
  for (const char* Topic : {"News", "Sports", "Weather"}) EXPECT_NE(Imported.find(Topic), std::string::npos) << Topic;
  EXPECT_EQ(iwtest::ReadFile(P.DataFolder() + "Settings/recent-files.txt"), P.Home.File("feed(1).iwdx") + "\r\n");
  EXPECT_TRUE(fs::exists(Feed));
}

TEST(EditorWindow, AFailingStageIsNamedInItsMessageAndTheProgramEndsWithAnError) {
  TProgramHome P;
  // The instances folder is open to others: the first stage refuses it.
  const std::string Instances = P.Home.File("run/halvorntools.Ideaweave2.Instances");
  fs::create_directories(Instances);
  fs::permissions(Instances, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // A data folder that cannot take the templates is no failure of a stage (that start is reported
  // and goes on), so it is here only to be left as it was.
  fs::create_directories(P.DataFolder());
  iwtest::WriteFile(P.DataFolder() + "Templates", "a file where the folder should be");
  pid_t Pid = P.Start({});
  unsigned long Box = WaitForWindow("Ideaweave Init Error", 30s);
  ASSERT_NE(Box, 0u);
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(
      iwtest::RunProgram({"/usr/bin/import", "-window", std::to_string(Box), iwtest::ArtefactPath("init-error.png")})
          .ExitCode,
      0);
  ASSERT_EQ(iwtest::RunProgram({"/usr/bin/xdotool", "key", "Return"}).ExitCode, 0);
  EXPECT_EQ(WaitForExit(Pid, 20s), 1);
  EXPECT_EQ(iwtest::ReadFile(P.DataFolder() + "Templates"), "a file where the folder should be");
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
    const iw::TFloatPoint At = Editor.Transform().MapToClient(Trip->Position());
    int X = 0, Y = 0;
    Form.EditorControl().Canvas().translate_coordinates(Window, static_cast<int>(std::lround(At.X)),
                                                        static_cast<int>(std::lround(At.Y)), X, Y);
    const std::string Id = iwtest::XWindowId(Window);
    ASSERT_TRUE(iwtest::Xdotool({"mousemove", "--window", Id, std::to_string(X), std::to_string(Y)}));
    ASSERT_TRUE(iwtest::Xdotool({"click", "1"}));
    iwtest::PumpFor(100);
    ASSERT_EQ(Editor.MindMap().Selection().GetSelectedNode(), Trip);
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

// kill -9 right after an edit: the edit is in the recovery file written a moment after the last
// key, the next start offers it back before anything else opens, and Open shows it as an unsaved
// change of the document, which closing the window saves; the recovery file has served then.
TEST(EditorWindow, AnEditSurvivesAKillAndIsOfferedBackAtTheNextStart) {
  TProgramHome P;
  P.NewFeaturesSeen();
  const std::string Map = P.Home.File("Trip.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  const std::string Before = iwtest::ReadFile(Map);
  pid_t Pid = P.Start({Map});
  unsigned long Window = WaitForWindow("Trip.iwdx - Ideaweave", 30s);
  ASSERT_NE(Window, 0u);
  ASSERT_TRUE(WaitForFocus(Window));
  ASSERT_TRUE(RetypeSelectedTopic("Trip", "Holiday"));
  ASSERT_TRUE(WaitForRecordedEdit(P, "Holiday"))
      << "no recovery file holds the edit; files: " << RecoveryFiles(P).size()
      << ", document saved: " << (iwtest::ReadFile(Map) != Before);
  ASSERT_EQ(kill(Pid, SIGKILL), 0);
  waitpid(Pid, nullptr, 0);
  ASSERT_EQ(iwtest::ReadFile(Map), Before) << "the edit was saved: the test shows nothing";

  // Started without a document, the program would open the recent file; the dialog comes first.
  Pid = P.Start({});
  const unsigned long Dialog = WaitForWindow("^Recovered Maps$", 30s);
  ASSERT_NE(Dialog, 0u) << "the recovered map is not offered";
  iwtest::RunProgram({"/usr/bin/import", "-window", "root", iwtest::ArtefactPath("recovered-maps.png")});
  ASSERT_TRUE(WaitForFocus(Dialog));
  ASSERT_EQ(iwtest::RunProgram({"/usr/bin/xdotool", "key", "Return"}).ExitCode, 0);
  Window = WaitForWindow("Trip.iwdx - Ideaweave", 30s);
  ASSERT_NE(Window, 0u);
  EXPECT_EQ(iwtest::ReadFile(Map), Before) << "opening a recovered map saves nothing by itself";
  RequestClose(Window);
  EXPECT_EQ(WaitForExit(Pid, 20s), 0);
  EXPECT_NE(iw::ReadDocumentFileXml(Map).find("text=\"Holiday\""), std::string::npos);
  EXPECT_TRUE(RecoveryFiles(P).empty()) << "the saved map's recovery file stays";
}

// A quit signal while the dialog is open ends the program as Cancel would: the recovered maps stay
// for the next start.
TEST(EditorWindow, AQuitSignalDuringTheRecoveryDialogKeepsTheRecoveredMaps) {
  TProgramHome P;
  P.NewFeaturesSeen();
  const std::string Map = P.Home.File("Trip.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
  const std::string Before = iwtest::ReadFile(Map);
  {
    iw::TRecoveryStore Store(P.DataFolder() + "Recovery");
    Store.Write(Map, iw::ReadDocumentFileXml(Map));
  }
  const std::vector<std::string> Kept = RecoveryFiles(P);
  ASSERT_EQ(Kept.size(), 1u);
  const std::string Recovery = iwtest::ReadFile(Kept[0]);
  pid_t Pid = P.Start({Map});
  ASSERT_NE(WaitForWindow("^Recovered Maps$", 30s), 0u);
  ASSERT_EQ(kill(Pid, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(Pid, 20s), 0);
  EXPECT_EQ(RecoveryFiles(P), Kept);
  EXPECT_EQ(iwtest::ReadFile(Kept[0]), Recovery);
  EXPECT_EQ(iwtest::ReadFile(Map), Before);
}

}  // namespace
