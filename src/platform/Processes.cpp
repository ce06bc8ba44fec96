// External programs through GIO: the wait runs on a main context of its own, so that a time-out
// source and the child's end are the only events it answers.
#include "platform/Processes.h"

#include <gio/gio.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "platform/GLibMemory.h"

namespace iw {

namespace {

struct TWaitState {
  bool Ended = false;
  bool TimedOut = false;
};

// The context is made the thread's default while the wait runs and restored on every path.
class TPrivateContext {
 public:
  TPrivateContext() : FContext(g_main_context_new()) { g_main_context_push_thread_default(FContext); }
  ~TPrivateContext() {
    g_main_context_pop_thread_default(FContext);
    g_main_context_unref(FContext);
  }
  TPrivateContext(const TPrivateContext&) = delete;
  TPrivateContext& operator=(const TPrivateContext&) = delete;
  GMainContext* Get() const noexcept { return FContext; }

 private:
  GMainContext* FContext;
};

// A program is often a wrapper (a shell script, a launcher) that starts the real work as its own
// child. Each run gets a process group of its own, so that everything it started can be ended
// together with it.
void StartOwnGroup(gpointer) {
  setpgid(0, 0);
}

// Ends what is left of the run's group and waits, for a short while, until its members are gone, so
// that none of them writes a file after the caller has cleaned up.
void EndGroup(GPid Group) {
  if (Group <= 0) return;
  if (kill(-Group, SIGKILL) != 0) return;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (kill(-Group, 0) == 0 && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

TProgramRun RunProgramAndWait(const std::vector<std::string>& Argv, std::chrono::milliseconds TimeOut) {
  TProgramRun Run;
  if (Argv.empty() || Argv[0].empty()) {
    Run.Error = "No program given";
    return Run;
  }
  std::vector<const gchar*> Args;
  for (const std::string& A : Argv) Args.push_back(A.c_str());
  Args.push_back(nullptr);

  TPrivateContext Context;
  GError* Error = nullptr;
  GSubprocessLauncher* Launcher = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_set_child_setup(Launcher, StartOwnGroup, nullptr, nullptr);
  GSubprocess* Process = g_subprocess_launcher_spawnv(Launcher, Args.data(), &Error);
  g_object_unref(Launcher);
  if (!Process) {
    Run.Error = Error ? Error->message : "The program could not be started";
    if (Error) g_error_free(Error);
    return Run;
  }

  // The group's id is the program's process id, which GIO gives only while the program runs.
  GPid Group = 0;
  if (const gchar* Id = g_subprocess_get_identifier(Process))
    Group = static_cast<GPid>(g_ascii_strtoll(Id, nullptr, 10));
  TWaitState State;
  g_subprocess_wait_async(
      Process, nullptr, [](GObject*, GAsyncResult*, gpointer Data) { static_cast<TWaitState*>(Data)->Ended = true; },
      &State);
  GSource* Timer = g_timeout_source_new(static_cast<guint>(std::max<int64_t>(0, TimeOut.count())));
  g_source_set_callback(
      Timer,
      [](gpointer Data) -> gboolean {
        static_cast<TWaitState*>(Data)->TimedOut = true;
        return G_SOURCE_REMOVE;
      },
      &State, nullptr);
  g_source_attach(Timer, Context.Get());
  while (!State.Ended && !State.TimedOut) g_main_context_iteration(Context.Get(), TRUE);
  g_source_destroy(Timer);
  g_source_unref(Timer);

  if (!State.Ended) {
    // Killed with all it started, then waited for, so that no process outlives the call and no
    // zombie stays.
    if (Group > 0) kill(-Group, SIGKILL);
    g_subprocess_force_exit(Process);
    while (!State.Ended) g_main_context_iteration(Context.Get(), TRUE);
    Run.Outcome = TProgramOutcome::poTimedOut;
  } else {
    Run.Outcome = TProgramOutcome::poFinished;
    Run.ExitStatus = g_subprocess_get_if_exited(Process) ? g_subprocess_get_exit_status(Process) : -1;
  }
  // What the program left running in its group ends with the run.
  EndGroup(Group);
  g_object_unref(Process);
  return Run;
}

std::string FindProgramInPath(const std::string& Name) {
  return TakeGString(g_find_program_in_path(Name.c_str()));
}

}  // namespace iw
