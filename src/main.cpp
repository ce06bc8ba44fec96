// The program: every argument is a document to open; the start-up does the rest.
#include <glib.h>
#include <gtkmm/main.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/PangoFonts.h"
#include "foundation/StartDocumentPrefetch.h"
#include "platform/HeapReserve.h"
#include "platform/MainLoop.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWApps.h"
#include "shell/QuitSignals.h"
#include "shell/StartDocumentsAhead.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2Startup.h"

namespace {

// The measuring mode of bench/open-to-paint and of the GUI tests, the only thing the environment
// changes: after the first paint of a map the program prints one timing line and ends.
constexpr const char* ExitAfterFirstPaintVariable = "IDEAWEAVE_EXIT_AFTER_FIRST_PAINT";

double ClockSeconds(clockid_t Clock) {
  timespec T{};
  clock_gettime(Clock, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) / 1e9;
}

// Seconds since the process was started, to the kernel's tick (the start time in /proc is counted
// in ticks since boot); -1 when it cannot be read.
double SecondsSinceProcessStart() {
  std::ifstream Stat("/proc/self/stat");
  std::string Line;
  if (!std::getline(Stat, Line)) return -1;
  // The command name may hold blanks and parentheses: the fields count from its closing one.
  const size_t NameEnd = Line.rfind(')');
  if (NameEnd == std::string::npos) return -1;
  std::istringstream Fields(Line.substr(NameEnd + 2));
  std::string Field;
  // starttime is field 22 of the line; the text after the name begins with field 3.
  for (int Number = 3; Number <= 22 && Fields >> Field; ++Number)
    if (Number == 22)
      return ClockSeconds(CLOCK_BOOTTIME) - std::stod(Field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return -1;
}

void ExitAfterFirstPaint() {
  iw::AfterFirstMapPaint([] {
    std::printf("first map paint: %.3f s after process start (monotonic clock %.6f s)\n", SecondsSinceProcessStart(),
                ClockSeconds(CLOCK_MONOTONIC));
    std::fflush(stdout);
    iw::PostToMainLoop([] {
      if (iw::TIdeaweaveApp* App = iw::IdeaweaveApp()) App->CloseAllDocuments();
    });
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Before the toolkit and the document make the heap grow.
  iw::ReserveHugePageHeap();
  // The program draws with cairo alone: GDK need not load and probe an OpenGL driver when it opens
  // the display (unless the user's environment asks for something else).
  g_setenv("GDK_GL", "disable", FALSE);
  // The locale the toolkit sets when it starts, set before the worker below runs so that it does
  // not change under the worker.
  std::setlocale(LC_ALL, "");
  std::vector<std::string> Params(argv + 1, argv + argc);
  // The first document is read and parsed on a worker thread while the toolkit, the settings and
  // the window come up; the start-up hands it to the first open of that document.
  std::unique_ptr<iw::TStartDocumentPrefetch> Prefetch = iw::PrefetchStartDocument(Params);
  // Pango reads fontconfig's configuration once per process, on a thread of its own, when the first
  // font map exists: begun here, it overlaps the toolkit's start, and the start-up's font thread
  // finds it read.
  iw::TPangoFontMap::GetCairoDefault();
  int NoArgc = 1;
  Gtk::Main Kit(NoArgc, argv);
  // Made first: it begins loading the first texts' fonts while the platform starts.
  iw::TProgramStartup Startup(iw::ProgramStartupHooks());
  // The screen's density is known from the start: the image module and the thumbnails ask for it.
  iw::InstallGtkPlatform();
  // After the toolkit's start and its theme, which wait for the library loader as the image module
  // does, and in time for the window's first icons.
  const iw::TImageLoadersWarmUp ImageLoaders;
  // A logout or a service manager ends the program as a quit does: no edit is lost.
  iw::InstallQuitSignals(iw::AnswerModalDialogsAsClosed);
  if (const char* Measure = std::getenv(ExitAfterFirstPaintVariable); Measure && *Measure) ExitAfterFirstPaint();
  return Startup.Run(Params, std::move(Prefetch));
}
