// Runs a program and collects its output.
#include "RunProgram.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Starts a child with its stdout and stderr on two pipes, drains both through one poll loop until
// each ends, then reaps the child for its exit code. Draining comes before waiting, since a child
// that fills a pipe blocks in its write and would never exit.
extern char** environ;

namespace iwtest {

TRunResult RunProgram(const std::vector<std::string>& Args) {
  if (Args.empty()) throw std::invalid_argument("no program");
  int OutPipe[2], ErrPipe[2];
  if (::pipe(OutPipe) != 0 || ::pipe(ErrPipe) != 0) throw std::runtime_error("pipe failed");
  // Argv and Env borrow their strings and are built before the fork, so the child allocates
  // nothing: another thread could have held the heap lock at that moment.
  std::vector<char*> Argv;
  for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  // A sharded test run must not shard the child too: it runs exactly the tests its filter names.
  std::vector<char*> Env;
  for (char** E = environ; *E; ++E)
    if (std::strncmp(*E, "GTEST_TOTAL_SHARDS=", 19) != 0 && std::strncmp(*E, "GTEST_SHARD_INDEX=", 18) != 0 &&
        std::strncmp(*E, "GTEST_SHARD_STATUS_FILE=", 24) != 0)
      Env.push_back(*E);
  Env.push_back(nullptr);
  pid_t Pid = ::fork();
  if (Pid < 0) throw std::runtime_error("fork failed");
  if (Pid == 0) {
    ::dup2(OutPipe[1], 1);
    ::dup2(ErrPipe[1], 2);
    ::close(OutPipe[0]);
    ::close(ErrPipe[0]);
    ::close(OutPipe[1]);
    ::close(ErrPipe[1]);
    ::execve(Argv[0], Argv.data(), Env.data());
    ::_exit(127);
  }
  ::close(OutPipe[1]);
  ::close(ErrPipe[1]);
  TRunResult R;
  pollfd Fds[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
  std::string* Sinks[2] = {&R.Out, &R.Err};
  int Open = 2;
  while (Open > 0) {
    if (::poll(Fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int I = 0; I < 2; ++I) {
      // Poll skips an entry whose fd is negative. POLLHUP counts too, since a closed empty pipe
      // may report it without POLLIN.
      if (Fds[I].fd < 0 || !(Fds[I].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char Buf[4096];
      ssize_t N = ::read(Fds[I].fd, Buf, sizeof Buf);
      if (N > 0) {
        Sinks[I]->append(Buf, static_cast<size_t>(N));
      } else if (N == 0 || errno != EINTR) {
        ::close(Fds[I].fd);
        Fds[I].fd = -1;
        --Open;
      }
    }
  }
  int Status = 0;
  while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal gives -1, a failed execve 127.
  R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return R;
}

}  // namespace iwtest
