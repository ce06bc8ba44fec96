// Single instance and hand-over: the call text, the parameters file, the stub's queue, and a second
// process handing its documents to this one.
#include "shell/PrevInst.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "RunProgram.h"
#include "TestKit.h"
#include "platform/Instances.h"
#include "platform/MainLoop.h"
#include "platform/SysUtils.h"

namespace {

using namespace std::chrono_literals;

bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout = 5000ms) {
  auto End = std::chrono::steady_clock::now() + Timeout;
  while (!Done() && std::chrono::steady_clock::now() < End) {
    iw::ProcessPendingCalls();
    std::this_thread::sleep_for(2ms);
  }
  return Done();
}

TEST(HandOverText, CallsAreRecognisedByTheirShape) {
  struct TCase {
    const char* Name;
    std::string Text;
    int Answer;
    int Call;
    std::string Arguments;
  } Cases[] = {
      {"open call", "@01031:/data/IdeaweaveParams1.txt", 1, 1031, "/data/IdeaweaveParams1.txt"},
      {"five characters are a title", "@0103", 0, -1, ""},
      {"no number", "@abcde:x", 1, -1, ""},
      {"plain text", "Ideaweave2_Application", 0, -1, ""},
      {"call without arguments", "@00007", 1, 7, ""},
      {"empty", "", 0, -1, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    int Call = 0;
    std::string Arguments = "left over";
    EXPECT_EQ(iw::ParseCallText(C.Text, Call, Arguments), C.Answer);
    EXPECT_EQ(Call, C.Call);
    EXPECT_EQ(Arguments, C.Arguments);
  }
}

TEST(HandOverText, OpenCallQuotesPathsWithBlanksOnly) {
  iw::TDotNetProxy Proxy("Ideaweave2_Application", "/nonexistent");
  EXPECT_EQ(iw::FormatCallText(iw::OpenDocumentsCall, Proxy.Marshal({"/d/IdeaweaveParams1.txt"})),
            "@01031:/d/IdeaweaveParams1.txt");
  EXPECT_EQ(iw::FormatCallText(iw::OpenDocumentsCall, Proxy.Marshal({"/my data/IdeaweaveParams2.txt"})),
            "@01031:\"/my data/IdeaweaveParams2.txt\"");
  // What one side packs the other unpacks, quotes and commas included.
  std::vector<std::string> Args{"/a b/c,d.txt", "say \"hi\"", "plain"};
  iw::TDotNetMarshaller Marshaller;
  Marshaller.Unmarshal(Proxy.Marshal(Args));
  ASSERT_EQ(Marshaller.GetArgCount(), 3);
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Marshaller.GetArg(I), Args[static_cast<size_t>(I)]);
  EXPECT_EQ(Marshaller.GetArg(3), "");
}

TEST(ParamsFile, TakesTheFirstFreeNumberAndIsDeletedWhenRead) {
  iwtest::TTempDir Dir;
  std::string Folder = Dir.Path() + "/";
  // A file left over from a failed hand-over keeps its number.
  iwtest::WriteFile(Folder + "IdeaweaveParams1.txt", "old");
  std::string Name = iw::WriteParamsFile(Folder, {"/x/ä.iwdx", "/y/b c.iwdx"});
  EXPECT_EQ(Name, Folder + "IdeaweaveParams2.txt");
  EXPECT_EQ(iwtest::ReadFile(Name), "\xEF\xBB\xBF/x/\xC3\xA4.iwdx\r\n/y/b c.iwdx\r\n");
  EXPECT_EQ(iw::TakeParamsFile(Folder, Name), (std::vector<std::string>{"/x/ä.iwdx", "/y/b c.iwdx"}));
  EXPECT_FALSE(std::filesystem::exists(Name));
  EXPECT_TRUE(std::filesystem::exists(Folder + "IdeaweaveParams1.txt"));
}

TEST(ParamsFile, OnlyParametersFilesOfTheDataFolderAreTaken) {
  iwtest::TTempDir Dir;
  std::string Folder = Dir.Path() + "/";
  iwtest::WriteFile(Dir.File("notes.txt"), "keep");
  std::filesystem::create_directory(Dir.File("sub"));
  iwtest::WriteFile(Dir.File("sub/IdeaweaveParams1.txt"), "keep");
  for (const std::string& Name : {Dir.File("notes.txt"), Dir.File("sub/IdeaweaveParams1.txt"),
                                  Dir.File("IdeaweaveParamsX.txt")}) {
    SCOPED_TRACE(Name);
    EXPECT_THROW(iw::TakeParamsFile(Folder, Name), iw::Exception);
  }
  EXPECT_TRUE(std::filesystem::exists(Dir.File("notes.txt")));
  EXPECT_TRUE(std::filesystem::exists(Dir.File("sub/IdeaweaveParams1.txt")));
}

TEST(AppStub, RunsQueuedCallsOneAtATimeInArrivalOrder) {
  iw::TIdeaweaveAppStub Stub;
  std::vector<std::string> Opened;
  int Activations = 0;
  Stub.OnOpenDocuments = [&](const std::string& FileName) { Opened.push_back(FileName); };
  Stub.OnActivate = [&] { ++Activations; };
  EXPECT_EQ(Stub.Receive("@01031:/d/IdeaweaveParams1.txt"), 1);
  EXPECT_EQ(Stub.Receive("@01031:\"/my d/IdeaweaveParams2.txt\""), 1);
  EXPECT_EQ(Stub.Receive("@abcde:x"), 1);
  EXPECT_EQ(Stub.Receive("@00999:other call"), 1);
  EXPECT_EQ(Stub.Receive(""), 0);
  EXPECT_TRUE(Opened.empty()) << "calls run from the main loop, after the sender's answer";
  EXPECT_EQ(Activations, 5);
  ASSERT_TRUE(PumpUntil([&] { return Stub.QueueCount() == 0; }));
  EXPECT_EQ(Opened, (std::vector<std::string>{"/d/IdeaweaveParams1.txt", "/my d/IdeaweaveParams2.txt"}));
}

// The test process is the first instance; handover_child is a later start.
class HandOver : public testing::Test {
 protected:
  void TearDown() override {
    // Texts that arrived late must not reach a later test.
    iw::ReleaseInstance();
    iw::ProcessPendingCalls();
    iw::ReleaseInstance();
  }

  iwtest::TRunResult Child(std::vector<std::string> Files, int TimeoutMs = 5000) {
    std::vector<std::string> Args{IW_HANDOVER_CHILD, Runtime.Path(), Data.Path() + "/", std::to_string(TimeoutMs)};
    Args.insert(Args.end(), Files.begin(), Files.end());
    return iwtest::RunProgram(Args);
  }

  iw::TInstanceFolders Folders() const { return {Runtime.Path(), Data.Path() + "/", 2000ms}; }

  iwtest::TTempDir Runtime, Data, Docs;
};

TEST_F(HandOver, ASecondStartHandsItsDocumentsToTheFirst) {
  ASSERT_FALSE(iw::CheckPreviousInstance(Folders()));
  EXPECT_FALSE(iw::CheckPreviousInstance(Folders())) << "the same process checking twice";
  EXPECT_EQ(std::filesystem::status(Runtime.File("halvorntools.Ideaweave2.Instances")).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  iwtest::WriteFile(Docs.File("a map.iwdx"), "x");
  iwtest::WriteFile(Docs.File("b.opml"), "x");
  iwtest::WriteFile(Docs.File("c.doc"), "x");

  // The second start is answered while the first is still starting (no loop turn, no stub yet).
  auto Later = Child({Docs.File("a map.iwdx"), Docs.File("missing.iwdx"), Docs.File("c.doc"), Docs.File("b.opml")});
  ASSERT_EQ(Later.ExitCode, 0) << Later.Err;
  auto Plain = Child({});
  ASSERT_EQ(Plain.ExitCode, 0) << Plain.Err;

  iw::TIdeaweaveAppStub Stub;
  std::vector<std::string> Opened;
  int Activations = 0;
  Stub.OnActivate = [&] { ++Activations; };
  Stub.OnOpenDocuments = [&](const std::string& FileName) {
    for (const std::string& Path : iw::TakeParamsFile(Data.Path() + "/", FileName)) Opened.push_back(Path);
  };
  ASSERT_TRUE(PumpUntil([&] { return Opened.size() == 2; }));
  EXPECT_EQ(Opened, (std::vector<std::string>{Docs.File("a map.iwdx"), Docs.File("b.opml")}));
  PumpUntil([&] { return Activations >= 3; }, 500ms);
  EXPECT_EQ(Activations, 3) << "one for each start's check, one for the call";
  EXPECT_TRUE(std::filesystem::is_empty(Data.Path())) << "the parameters file is gone once read";
}

TEST_F(HandOver, AStartWithNothingToHandWritesNoFile) {
  ASSERT_FALSE(iw::CheckPreviousInstance(Folders()));
  auto Later = Child({Docs.File("missing.iwdx"), Docs.File("c.doc")});
  EXPECT_EQ(Later.ExitCode, 0) << Later.Err;
  EXPECT_TRUE(std::filesystem::is_empty(Data.Path()));
}

TEST_F(HandOver, AFirstInstanceThatNeverListensIsReported) {
  // Another process holds the lock but never opens its socket.
  std::string Folder = iw::InstanceFolder(Runtime.Path(), iw::InstancesName);
  auto Lock = iw::TInstanceLock::TryAcquire(Folder);
  ASSERT_TRUE(Lock);
  iwtest::WriteFile(Docs.File("a.iwdx"), "x");
  auto Later = Child({Docs.File("a.iwdx")}, 300);
  EXPECT_EQ(Later.ExitCode, 2);
  EXPECT_NE(Later.Err.find("Cannot find remote: Ideaweave2_Application"), std::string::npos) << Later.Err;
  EXPECT_TRUE(std::filesystem::is_empty(Data.Path()));
}

TEST_F(HandOver, WhenTheFirstInstanceEndsTheNextStartTakesOver) {
  ASSERT_FALSE(iw::CheckPreviousInstance(Folders()));
  iw::ReleaseInstance();
  auto Later = Child({});
  EXPECT_EQ(Later.ExitCode, 3) << Later.Err;
}

}  // namespace
