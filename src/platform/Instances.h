// What keeps the program to one running instance per user: a private folder in the user's runtime
// folder holding a lock file, which the first instance holds for its whole life, and a local
// socket, on which it takes short text messages from later starts and answers each with a number.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SysUtils.h"
#include "platform/WorkQueue.h"

namespace iw {

// A failure of the instance folder, the lock or the socket.
class EInstanceError : public Exception {
 public:
  using Exception::Exception;
};

// RuntimeDir + "/" + Name, created with mode 0700 when missing. Raises EInstanceError when it
// cannot be made, is not a folder, belongs to another user or can be reached by other users.
std::string InstanceFolder(const std::string& RuntimeDir, std::string_view Name);
// The user's runtime folder ($XDG_RUNTIME_DIR, else GLib's fallback).
std::string UserRuntimeDir();

// The lock of the first instance: an exclusive flock on Folder + "/lock", released when the object
// goes or the process ends.
class TInstanceLock {
 public:
  // nullptr when another process holds the lock; raises EInstanceError when it cannot be tried.
  static std::unique_ptr<TInstanceLock> TryAcquire(const std::string& Folder);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

 private:
  explicit TInstanceLock(int Fd) : FFd(Fd) {}
  int FFd;
};

// A text on its way to the main thread, whose sender waits until the main thread has settled it.
// It is settled once: taken (the sender gets the server's answer) or refused (the sender gets 0).
// Any thread may use it.
class TInstanceCall {
 public:
  enum class TState { csOpen, csTaken, csRefused };

  explicit TInstanceCall(std::string Text, TState State = TState::csOpen) : FText(std::move(Text)), FState(State) {}
  TInstanceCall(const TInstanceCall&) = delete;
  TInstanceCall& operator=(const TInstanceCall&) = delete;

  const std::string& Text() const noexcept { return FText; }
  // True when the call is taken now (or was already): the main thread carries it out. False when
  // it was refused first (the server gave up waiting, and the sender does without it).
  bool Take();
  // Refuses an open call; answers the state it ends in (taken when it was taken first).
  TState Refuse();
  TState State() const;

 private:
  const std::string FText;
  mutable std::mutex FLock;
  TState FState;
};

// The listening side. A worker thread serves up to MaxClients connections at once, each for at most
// two seconds: it reads a connection's whole text (at most MaxMessageBytes) and answers it with what
// Answer returns (called on the worker, so it must only look at the text). With Received, the
// answer goes at once and Received(text) is then posted to the main loop, where it runs in the order
// the texts were answered. With Take, Take(call) is posted instead, and a text that Answer gives
// other than 0 is answered only once the main thread has taken its call; one refused, or not taken
// within MaxWait, is answered 0. While MaxUndeliveredMessages posted texts wait for the main loop,
// further texts are answered 0 and dropped; a connection past MaxClients is closed at once.
class TInstanceServer {
 public:
  static constexpr std::size_t MaxMessageBytes = 64 * 1024;
  static constexpr int MaxUndeliveredMessages = 64;
  static constexpr std::size_t MaxClients = 64;
  // Less than a sender's usual time-out, so that it hears "not taken" rather than nothing.
  static constexpr std::chrono::milliseconds MaxCallWait{8000};
  using TAnswer = std::function<int(std::string_view Text)>;
  using TReceived = std::function<void(std::string Text)>;
  using TTake = std::function<void(std::shared_ptr<TInstanceCall> Call)>;

  // Binds SocketPath (a left-over socket file there is replaced: only the lock holder serves; a
  // path too long for a socket address is reached through its folder) and starts listening;
  // raises EInstanceError on failure.
  TInstanceServer(std::string SocketPath, TAnswer Answer, TReceived Received);
  TInstanceServer(std::string SocketPath, TAnswer Answer, TTake Take, std::chrono::milliseconds MaxWait = MaxCallWait);
  // Stops the worker and removes the socket file. Messages already posted still arrive; calls still
  // open are refused.
  ~TInstanceServer();
  TInstanceServer(const TInstanceServer&) = delete;
  TInstanceServer& operator=(const TInstanceServer&) = delete;

  const std::string& SocketPath() const noexcept { return FSocketPath; }
  // While closed (the program is ending), every text is answered 0 at once and not posted, and the
  // calls still open are refused. Any thread.
  void SetClosed(bool Closed) noexcept { FClosed = Closed; }

 private:
  TInstanceServer(std::string SocketPath, TAnswer Answer, TReceived Received, TTake Take,
                  std::chrono::milliseconds MaxWait);
  void Serve(std::stop_token Stop);
  struct TClient;
  // One step of a connection that poll found ready: reads what came, or sends what is left of the
  // answer. False when the connection is done with (answered, failed, too long or gone).
  bool ServeStep(TClient& C);
  // Gives a connection whose call waits for the main thread its answer once the call is settled,
  // closed or past its wait.
  void Settle(TClient& C);

  std::string FSocketPath;
  TAnswer FAnswer;
  TReceived FReceived;
  TTake FTake;
  std::chrono::milliseconds FMaxWait;
  std::atomic<bool> FClosed = false;
  std::shared_ptr<std::atomic<int>> FUndelivered = std::make_shared<std::atomic<int>>(0);
  int FListenFd = -1;
  int FWakeFds[2] = {-1, -1};
  TSerialQueue FWork;
};

enum class TSendResult { srAnswered, srNoListener };

struct TInstanceAnswer {
  TSendResult Result = TSendResult::srNoListener;
  int Value = 0;  // the answer when srAnswered
};

// Sends Text to the server on SocketPath and waits for its answer. srNoListener when nothing
// listens there (no socket file, connection refused); raises EInstanceError when the send fails
// or no answer comes within Timeout.
TInstanceAnswer SendInstanceMessage(const std::string& SocketPath, std::string_view Text,
                                    std::chrono::milliseconds Timeout);

}  // namespace iw
