// One instance per user: the lock file and the local socket.
#include "platform/Instances.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Files.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {

[[noreturn]] void Fail(std::string_view What, const std::string& Path, int Code) {
  throw EInstanceError(Format("%s %s: %s", What, Path, ErrnoText(Code)));
}

class TFd {
 public:
  explicit TFd(int Fd) : FFd(Fd) {}
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const noexcept { return FFd; }
  int Release() noexcept { return std::exchange(FFd, -1); }

 private:
  int FFd;
};

// The address of a socket file. A path too long for a socket address (a deep runtime folder) is
// reached through the folder's descriptor as /proc/self/fd/N/NAME, which the kernel resolves
// like the full path; the descriptor is held as long as the address is used.
class TSocketAddress {
 public:
  explicit TSocketAddress(const std::string& Path) {
    FAddress.sun_family = AF_UNIX;
    std::string Short = Path;
    if (Path.size() >= sizeof(FAddress.sun_path)) {
      std::size_t Slash = Path.rfind('/');
      std::string Folder = Slash == std::string::npos ? std::string(".") : Path.substr(0, Slash == 0 ? 1 : Slash);
      FFolder = open(Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (FFolder < 0) Fail("Cannot open the folder", Folder, errno);
      Short = Format("/proc/self/fd/%d/%s", FFolder, Path.substr(Slash + 1));
      if (Short.size() >= sizeof(FAddress.sun_path)) {
        close(FFolder);
        throw EInstanceError(Format("Socket path too long: %s", Path));
      }
    }
    std::memcpy(FAddress.sun_path, Short.c_str(), Short.size() + 1);
  }
  ~TSocketAddress() {
    if (FFolder >= 0) close(FFolder);
  }
  TSocketAddress(const TSocketAddress&) = delete;
  TSocketAddress& operator=(const TSocketAddress&) = delete;

  const sockaddr* Get() const noexcept { return reinterpret_cast<const sockaddr*>(&FAddress); }
  socklen_t Size() const noexcept { return sizeof FAddress; }

 private:
  sockaddr_un FAddress{};
  int FFolder = -1;
};

using TClock = std::chrono::steady_clock;

int RemainingMs(TClock::time_point Deadline) {
  auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
  return Left > 0 ? static_cast<int>(Left) : 0;
}

// Waits until Fd is ready for Events; false at the deadline.
bool WaitFor(int Fd, short Events, TClock::time_point Deadline) {
  for (;;) {
    pollfd P{Fd, Events, 0};
    int N = poll(&P, 1, RemainingMs(Deadline));
    if (N > 0) return true;
    if (N == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool WriteAll(int Fd, std::string_view Data, TClock::time_point Deadline) {
  while (!Data.empty()) {
    if (!WaitFor(Fd, POLLOUT, Deadline)) return false;
    ssize_t N = send(Fd, Data.data(), Data.size(), MSG_NOSIGNAL);
    if (N < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    Data.remove_prefix(static_cast<std::size_t>(N));
  }
  return true;
}

// Reads until the peer closes its side; false at the deadline, on an error or past Limit bytes.
bool ReadAll(int Fd, std::string& Out, std::size_t Limit, TClock::time_point Deadline) {
  char Buffer[4096];
  for (;;) {
    if (!WaitFor(Fd, POLLIN, Deadline)) return false;
    ssize_t N = recv(Fd, Buffer, sizeof Buffer, 0);
    if (N == 0) return true;
    if (N < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    Out.append(Buffer, static_cast<std::size_t>(N));
    if (Out.size() > Limit) return false;
  }
}

}  // namespace

std::string UserRuntimeDir() {
  if (const char* Dir = g_getenv("XDG_RUNTIME_DIR"); Dir && *Dir) return Dir;
  return g_get_user_runtime_dir();
}

std::string InstanceFolder(const std::string& RuntimeDir, std::string_view Name) {
  std::string Folder = RuntimeDir;
  if (!Folder.empty() && Folder.back() != '/') Folder += '/';
  Folder += Name;
  if (mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST) Fail("Cannot create the folder", Folder, errno);
  struct stat Info {};
  if (lstat(Folder.c_str(), &Info) != 0) Fail("Cannot open the folder", Folder, errno);
  if (!S_ISDIR(Info.st_mode) || Info.st_uid != geteuid() || (Info.st_mode & 0077) != 0)
    throw EInstanceError(Format("The folder %s is not a private folder of this user", Folder));
  return Folder;
}

std::unique_ptr<TInstanceLock> TInstanceLock::TryAcquire(const std::string& Folder) {
  std::string Path = Folder + "/lock";
  TFd Fd(open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (Fd.Get() < 0) Fail("Cannot open the lock file", Path, errno);
  for (;;) {
    if (flock(Fd.Get(), LOCK_EX | LOCK_NB) == 0) return std::unique_ptr<TInstanceLock>(new TInstanceLock(Fd.Release()));
    if (errno == EWOULDBLOCK) return nullptr;
    if (errno != EINTR) Fail("Cannot lock", Path, errno);
  }
}

TInstanceLock::~TInstanceLock() {
  close(FFd);
}

bool TInstanceCall::Take() {
  std::lock_guard Lock(FLock);
  if (FState == TState::csOpen) FState = TState::csTaken;
  return FState == TState::csTaken;
}

TInstanceCall::TState TInstanceCall::Refuse() {
  std::lock_guard Lock(FLock);
  if (FState == TState::csOpen) FState = TState::csRefused;
  return FState;
}

TInstanceCall::TState TInstanceCall::State() const {
  std::lock_guard Lock(FLock);
  return FState;
}

TInstanceServer::TInstanceServer(std::string SocketPath, TAnswer Answer, TReceived Received)
    : TInstanceServer(std::move(SocketPath), std::move(Answer), std::move(Received), nullptr, MaxCallWait) {}

TInstanceServer::TInstanceServer(std::string SocketPath, TAnswer Answer, TTake Take, std::chrono::milliseconds MaxWait)
    : TInstanceServer(std::move(SocketPath), std::move(Answer), nullptr, std::move(Take), MaxWait) {}

TInstanceServer::TInstanceServer(std::string SocketPath, TAnswer Answer, TReceived Received, TTake Take,
                                 std::chrono::milliseconds MaxWait)
    : FSocketPath(std::move(SocketPath)),
      FAnswer(std::move(Answer)),
      FReceived(std::move(Received)),
      FTake(std::move(Take)),
      FMaxWait(MaxWait) {
  TSocketAddress Address(FSocketPath);
  TFd Listen(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (Listen.Get() < 0) Fail("Cannot create a socket for", FSocketPath, errno);
  unlink(FSocketPath.c_str());
  if (bind(Listen.Get(), Address.Get(), Address.Size()) != 0) Fail("Cannot bind", FSocketPath, errno);
  if (listen(Listen.Get(), 16) != 0) Fail("Cannot listen on", FSocketPath, errno);
  if (pipe2(FWakeFds, O_CLOEXEC) != 0) Fail("Cannot create a pipe for", FSocketPath, errno);
  FListenFd = Listen.Release();
  FWork.Post([this](std::stop_token Stop) { Serve(Stop); });
}

TInstanceServer::~TInstanceServer() {
  FWork.Cancel();
  char Byte = 0;
  [[maybe_unused]] ssize_t N = write(FWakeFds[1], &Byte, 1);
  FWork.Wait();
  unlink(FSocketPath.c_str());
  close(FListenFd);
  close(FWakeFds[0]);
  close(FWakeFds[1]);
}

// A sender being served: its text so far, then the answer still to send.
struct TInstanceServer::TClient {
  int Fd = -1;
  TClock::time_point Deadline;
  std::string Text;
  std::string Reply;
  std::size_t Sent = 0;
  bool Replying = false;
  bool Deliver = false;  // the text goes to the main loop once the answer is sent
  // A call waiting for the main thread (Replying with no Reply yet) and the answer it gets if taken.
  std::shared_ptr<TInstanceCall> Call;
  int Answer = 0;
  bool Waiting() const noexcept { return Replying && Reply.empty(); }
};

void TInstanceServer::Serve(std::stop_token Stop) {
  // Senders are served side by side: one that stays silent has its short while and is dropped,
  // while the others are answered meanwhile, so a few idle connections cannot make a later start
  // wait past its time-out.
  std::vector<TClient> Clients;
  struct TCloseAll {
    std::vector<TClient>& List;
    ~TCloseAll() {
      for (TClient& C : List) {
        if (C.Call) C.Call->Refuse();
        close(C.Fd);
      }
    }
  } CloseAll{Clients};
  while (!Stop.stop_requested()) {
    std::vector<pollfd> P{{FWakeFds[0], POLLIN, 0}, {FListenFd, POLLIN, 0}};
    int Timeout = -1;
    for (const TClient& C : Clients) {
      // A connection whose call waits is looked at again shortly (or when its sender hangs up).
      const short Events = C.Waiting() ? 0 : C.Replying ? POLLOUT : POLLIN;
      P.push_back({C.Fd, Events, 0});
      const int Left = C.Waiting() ? std::min(RemainingMs(C.Deadline), 10) : RemainingMs(C.Deadline);
      Timeout = Timeout < 0 ? Left : std::min(Timeout, Left);
    }
    if (poll(P.data(), P.size(), Timeout) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (P[0].revents) return;
    // What each client's poll entry says; the list is changed only after all are looked at.
    std::vector<bool> Done(Clients.size(), false);
    for (std::size_t I = 0; I < Clients.size(); ++I) {
      TClient& C = Clients[I];
      const short Events = P[I + 2].revents;
      if (Events) Done[I] = !ServeStep(C);
      if (!Done[I] && C.Waiting()) Settle(C);
      if (!Done[I] && TClock::now() >= C.Deadline) Done[I] = true;
    }
    for (std::size_t I = Clients.size(); I-- > 0;)
      if (Done[I]) {
        // A sender gone before its answer does without the call.
        if (Clients[I].Call) Clients[I].Call->Refuse();
        close(Clients[I].Fd);
        Clients.erase(Clients.begin() + static_cast<std::ptrdiff_t>(I));
      }
    if (P[1].revents & POLLIN) {
      for (;;) {
        int Client = accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (Client < 0) break;
        // Past the limit a sender is turned away at once; it may then start on its own.
        if (Clients.size() >= MaxClients) {
          close(Client);
          continue;
        }
        TClient& C = Clients.emplace_back();
        C.Fd = Client;
        C.Deadline = TClock::now() + std::chrono::seconds(2);
      }
    }
  }
}

bool TInstanceServer::ServeStep(TClient& C) {
  if (!C.Replying) {
    char Buffer[4096];
    ssize_t N = recv(C.Fd, Buffer, sizeof Buffer, 0);
    if (N < 0) return errno == EINTR || errno == EAGAIN;
    if (N > 0) {
      C.Text.append(Buffer, static_cast<std::size_t>(N));
      return C.Text.size() <= MaxMessageBytes;
    }
    // The whole text is in. While the main loop is behind (a modal dialog, a long load), later
    // texts are answered 0 and dropped instead of piling up without bound.
    C.Replying = true;
    if (FClosed || FUndelivered->load() >= MaxUndeliveredMessages) {
      C.Reply = "0";
      return true;
    }
    int Answer = 0;
    try {
      Answer = FAnswer(C.Text);
    } catch (...) {
      return false;
    }
    if (!FTake) {
      C.Reply = IntToStr(Answer);
      C.Deliver = true;
      return true;
    }
    // A text answered 0 promises nothing: it is answered at once, its call already refused.
    C.Call = std::make_shared<TInstanceCall>(std::move(C.Text),
                                             Answer ? TInstanceCall::TState::csOpen : TInstanceCall::TState::csRefused);
    C.Answer = Answer;
    if (!Answer) C.Reply = "0";
    C.Deadline = TClock::now() + FMaxWait;
    ++*FUndelivered;
    PostToMainLoop([Take = FTake, Undelivered = FUndelivered, Call = C.Call] {
      --*Undelivered;
      Take(Call);
    });
    return true;
  }
  // The sender hung up while its call waited.
  if (C.Waiting()) return false;
  ssize_t N = send(C.Fd, C.Reply.data() + C.Sent, C.Reply.size() - C.Sent, MSG_NOSIGNAL);
  if (N < 0) return errno == EINTR || errno == EAGAIN;
  C.Sent += static_cast<std::size_t>(N);
  if (C.Sent < C.Reply.size()) return true;
  shutdown(C.Fd, SHUT_WR);
  if (C.Deliver) {
    ++*FUndelivered;
    PostToMainLoop([Received = FReceived, Undelivered = FUndelivered, Text = std::move(C.Text)]() mutable {
      --*Undelivered;
      Received(std::move(Text));
    });
  }
  return false;
}

void TInstanceServer::Settle(TClient& C) {
  TInstanceCall::TState State = C.Call->State();
  if (State == TInstanceCall::TState::csOpen && (FClosed || TClock::now() >= C.Deadline)) State = C.Call->Refuse();
  if (State == TInstanceCall::TState::csOpen) return;
  C.Reply = State == TInstanceCall::TState::csTaken ? IntToStr(C.Answer) : "0";
  C.Deadline = TClock::now() + std::chrono::seconds(2);
}

TInstanceAnswer SendInstanceMessage(const std::string& SocketPath, std::string_view Text,
                                    std::chrono::milliseconds Timeout) {
  auto Deadline = TClock::now() + Timeout;
  TSocketAddress Address(SocketPath);
  TFd Fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (Fd.Get() < 0) Fail("Cannot create a socket for", SocketPath, errno);
  if (connect(Fd.Get(), Address.Get(), Address.Size()) != 0) {
    if (errno == ENOENT || errno == ECONNREFUSED) return {};
    Fail("Cannot connect to", SocketPath, errno);
  }
  int Flags = fcntl(Fd.Get(), F_GETFL);
  fcntl(Fd.Get(), F_SETFL, Flags | O_NONBLOCK);
  std::string Answer;
  if (!WriteAll(Fd.Get(), Text, Deadline) || shutdown(Fd.Get(), SHUT_WR) != 0 ||
      !ReadAll(Fd.Get(), Answer, 32, Deadline) || Answer.empty())
    throw EInstanceError(Format("The running instance did not answer within %d ms", static_cast<int>(Timeout.count())));
  TInstanceAnswer Result;
  Result.Result = TSendResult::srAnswered;
  Result.Value = std::atoi(Answer.c_str());
  return Result;
}

}  // namespace iw
