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
#include <vector>

#include "TestKit.h"
#include "platform/MainLoop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

}  // namespace
