// The instance folder, lock and socket: only a private folder is used, one holder at a time, and a
// listener that never answers is reported instead of waited for.
#include "platform/Instances.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <vector>

#include "TestKit.h"
#include "platform/MainLoop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sends Text from another thread while this one turns the main loop, as the running program does.
iw::TInstanceAnswer SendWhileTurning(const std::string& Path, std::string Text, std::chrono::milliseconds Timeout) {
  auto Answer = std::async(std::launch::async, [&] { return iw::SendInstanceMessage(Path, Text, Timeout); });
  while (Answer.wait_for(2ms) != std::future_status::ready) iw::ProcessPendingCalls();
  return Answer.get();
}

TEST(InstanceFolder, IsPrivateToTheUser) {
  iwtest::TTempDir Runtime;
  std::string Folder = iw::InstanceFolder(Runtime.Path(), "vendor.Instances");
  EXPECT_EQ(fs::status(Folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(iw::InstanceFolder(Runtime.Path(), "vendor.Instances"), Folder) << "an existing private folder is used";
  chmod(Folder.c_str(), 0755);
  EXPECT_THROW(iw::InstanceFolder(Runtime.Path(), "vendor.Instances"), iw::EInstanceError);
  iwtest::WriteFile(Runtime.File("file.Instances"), "");
  EXPECT_THROW(iw::InstanceFolder(Runtime.Path(), "file.Instances"), iw::EInstanceError);
  fs::create_directory_symlink(Runtime.Path(), Runtime.File("link.Instances"));
  EXPECT_THROW(iw::InstanceFolder(Runtime.Path(), "link.Instances"), iw::EInstanceError);
}

TEST(InstanceLock, HasOneHolderAtATime) {
  iwtest::TTempDir Folder;
  auto First = iw::TInstanceLock::TryAcquire(Folder.Path());
  ASSERT_TRUE(First);
  EXPECT_FALSE(iw::TInstanceLock::TryAcquire(Folder.Path()));
  First.reset();
  EXPECT_TRUE(iw::TInstanceLock::TryAcquire(Folder.Path()));
}

TEST(InstanceSocket, AnswersAndDeliversOrReportsSilence) {
  iwtest::TTempDir Folder;
  std::string Path = Folder.File("socket");
  EXPECT_EQ(iw::SendInstanceMessage(Path, "hello", 500ms).Result, iw::TSendResult::srNoListener);

  std::vector<std::string> Received;
  {
    iw::TInstanceServer Server(
        Path, [](std::string_view Text) { return static_cast<int>(Text.size()); },
        [&](std::string Text) { Received.push_back(std::move(Text)); });
    auto Answer = iw::SendInstanceMessage(Path, "hello", 2000ms);
    EXPECT_EQ(Answer.Result, iw::TSendResult::srAnswered);
    EXPECT_EQ(Answer.Value, 5);
    for (int I = 0; I < 500 && Received.empty(); ++I) {
      iw::ProcessPendingCalls();
      usleep(2000);
    }
    EXPECT_EQ(Received, std::vector<std::string>{"hello"});
  }
  EXPECT_FALSE(fs::exists(Path)) << "the socket goes with its server";

  // Something listens but never answers: the sender gives up at its time-out with an error.
  int Fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  std::strcpy(Address.sun_path, Path.c_str());
  ASSERT_EQ(bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
  ASSERT_EQ(listen(Fd, 4), 0);
  auto Start = std::chrono::steady_clock::now();
  EXPECT_THROW(iw::SendInstanceMessage(Path, "hello", 300ms), iw::EInstanceError);
  EXPECT_LT(std::chrono::steady_clock::now() - Start, 5s);
  close(Fd);
}

// Connections that say nothing (another program, a stuck start) are served beside the others: the
// next start is answered at once, not after each of them has had its time.
TEST(InstanceSocket, IdleConnectionsDoNotHoldUpTheNextSender) {
  iwtest::TTempDir Folder;
  std::string Path = Folder.File("socket");
  iw::TInstanceServer Server(
      Path, [](std::string_view Text) { return static_cast<int>(Text.size()); }, [](std::string) {});
  std::vector<int> Idle;
  for (int I = 0; I < 6; ++I) {
    int Fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::strcpy(Address.sun_path, Path.c_str());
    ASSERT_EQ(connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    Idle.push_back(Fd);
  }
  // Less than one idle connection's allowance of two seconds.
  auto Answer = iw::SendInstanceMessage(Path, "hello", 1500ms);
  EXPECT_EQ(Answer.Result, iw::TSendResult::srAnswered);
  EXPECT_EQ(Answer.Value, 5);
  for (int Fd : Idle) close(Fd);
}

// A text the server answers other than 0 is answered so only once the main thread has taken its
// call. Refused, not taken within the server's wait, or still waiting when the server closes, it is
// answered 0, and the main thread can no longer take it.
TEST(InstanceSocket, ACallIsAnsweredAsTakenOnlyOnceTheMainThreadTookIt) {
  enum class TMain { mTakes, mRefuses, mKeeps, mCloses };
  const struct {
    const char* Name;
    TMain Main;
    int Answer;
  } Cases[] = {
      {"taken", TMain::mTakes, 5},
      {"refused", TMain::mRefuses, 0},
      {"not taken in time", TMain::mKeeps, 0},
      {"closed while it waits", TMain::mCloses, 0},
  };
  iwtest::TTempDir Folder;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::shared_ptr<iw::TInstanceCall> Kept;
    std::optional<iw::TInstanceServer> Server;
    Server.emplace(
        Folder.File("socket"), [](std::string_view Text) { return static_cast<int>(Text.size()); },
        [&](std::shared_ptr<iw::TInstanceCall> Call) {
          EXPECT_EQ(Call->Text(), "hello");
          Kept = Call;
          if (C.Main == TMain::mTakes) EXPECT_TRUE(Call->Take());
          if (C.Main == TMain::mRefuses) Call->Refuse();
          if (C.Main == TMain::mCloses) Server->SetClosed(true);
        },
        C.Main == TMain::mKeeps ? 300ms : 30000ms);
    const auto Start = std::chrono::steady_clock::now();
    auto Answer = SendWhileTurning(Server->SocketPath(), "hello", 20000ms);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, 10s);
    EXPECT_EQ(Answer.Result, iw::TSendResult::srAnswered);
    EXPECT_EQ(Answer.Value, C.Answer);
    ASSERT_TRUE(Kept);
    EXPECT_EQ(Kept->Take(), C.Answer != 0) << "a call answered 0 is not carried out afterwards";
  }
}

// A closed server answers 0 at once, without the main thread (whose loop may have ended), and posts
// nothing; a text answered 0 promises nothing and does not wait for the main thread either.
TEST(InstanceSocket, WhatPromisesNothingIsAnsweredAtOnce) {
  iwtest::TTempDir Folder;
  std::vector<std::shared_ptr<iw::TInstanceCall>> Posted;
  iw::TInstanceServer Server(
      Folder.File("socket"), [](std::string_view Text) { return Text == "ping" ? 0 : 1; },
      [&](std::shared_ptr<iw::TInstanceCall> Call) { Posted.push_back(std::move(Call)); }, 30000ms);
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_EQ(iw::SendInstanceMessage(Server.SocketPath(), "ping", 20000ms).Value, 0);
  Server.SetClosed(true);
  auto Answer = iw::SendInstanceMessage(Server.SocketPath(), "@01031:x", 20000ms);
  EXPECT_EQ(Answer.Result, iw::TSendResult::srAnswered);
  EXPECT_EQ(Answer.Value, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - Start, 10s);
  iw::ProcessPendingCalls();
  ASSERT_EQ(Posted.size(), 1u) << "the text answered 0 still reaches the main thread, the closed one not";
  EXPECT_EQ(Posted[0]->Text(), "ping");
  EXPECT_FALSE(Posted[0]->Take());
}

}  // namespace
