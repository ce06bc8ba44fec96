// Single instance and hand-over: the call text, the parameters file, the stub's queue, and a second
// process handing its documents to this one.
#include "shell/PrevInst.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "RunProgram.h"
#include "TestKit.h"
#include "platform/Instances.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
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

TEST(ParamsFile, AnyNameArrivesAsSentAndOnlyFullPathsAreTaken) {
  iwtest::TTempDir Dir;
  std::string Folder = Dir.Path() + "/";
  // A line break in a name must not split it into two other documents.
  // Names that are not UTF-8 (Latin-1, a cut sequence, a surrogate, an overlong form) keep every
  // byte; a real U+FFFD stays one.
  std::vector<std::string> Names{
      "/d/a\nb.iwdx",         "/d/100%25 %.iwdx", "/d/tab\there\r.iwdx",          "/d/\x7f.iwdx",
      "/d/caf\xE9 \xFC.iwdx", "/d/cut\xC3",       "/d/\xED\xA0\x80\xC0\xAF.iwdx", "/d/\xEF\xBF\xBD\xC3\xA4.iwdx"};
  std::string Name = iw::WriteParamsFile(Folder, Names);
  EXPECT_EQ(iw::TakeParamsFile(Folder, Name), Names);

  iwtest::WriteFile(Folder + "IdeaweaveParams1.txt", "\xEF\xBB\xBFrelative.iwdx\r\n../up.iwdx\r\n/full.iwdx\r\n");
  EXPECT_EQ(iw::TakeParamsFile(Folder, Folder + "IdeaweaveParams1.txt"), std::vector<std::string>{"/full.iwdx"});
}

TEST(ParamsFile, OnlyParametersFilesOfTheDataFolderAreTaken) {
  iwtest::TTempDir Dir;
  std::string Folder = Dir.Path() + "/";
  iwtest::WriteFile(Dir.File("notes.txt"), "keep");
  std::filesystem::create_directory(Dir.File("sub"));
  iwtest::WriteFile(Dir.File("sub/IdeaweaveParams1.txt"), "keep");
  for (const std::string& Name :
       {Dir.File("notes.txt"), Dir.File("sub/IdeaweaveParams1.txt"), Dir.File("IdeaweaveParamsX.txt")}) {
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

TEST(AppStub, AFloodOfCallsWaitsInABoundedQueue) {
  iw::TIdeaweaveAppStub Stub;
  int Opened = 0;
  Stub.OnOpenDocuments = [&](const std::string&) { ++Opened; };
  int Taken = 0;
  for (int I = 0; I < 10000; ++I) Taken += Stub.Receive("@01031:/d/IdeaweaveParams1.txt");
  EXPECT_EQ(Stub.QueueCount(), iw::MaxQueuedCalls);
  EXPECT_EQ(Taken, static_cast<int>(iw::MaxQueuedCalls));
  ASSERT_TRUE(PumpUntil([&] { return Stub.QueueCount() == 0; }));
  EXPECT_EQ(Opened, static_cast<int>(iw::MaxQueuedCalls));
}

// A call whose sender waits is taken only as it runs; one the stub does not run is refused, so that
// the sender opens its documents itself.
TEST(AppStub, TakesAWaitingCallAsItRunsAndRefusesTheOnesItDoesNotRun) {
  using TState = iw::TInstanceCall::TState;
  const auto Call = [](std::string Text) { return std::make_shared<iw::TInstanceCall>(std::move(Text)); };
  std::vector<std::string> Opened;
  std::shared_ptr<iw::TInstanceCall> Left;
  {
    iw::TIdeaweaveAppStub Stub;
    Stub.OnOpenDocuments = [&](const std::string& FileName) { Opened.push_back(FileName); };
    auto Runs = Call("@01031:/d/IdeaweaveParams1.txt"), NoCall = Call(""), OtherCall = Call("@abcde:x");
    auto GaveUp = Call("@01031:/d/IdeaweaveParams2.txt");
    Stub.Receive(Runs->Text(), Runs);
    Stub.Receive(NoCall->Text(), NoCall);
    Stub.Receive(OtherCall->Text(), OtherCall);
    Stub.Receive(GaveUp->Text(), GaveUp);
    EXPECT_EQ(Runs->State(), TState::csOpen) << "taken as it runs, not as it is queued";
    EXPECT_EQ(NoCall->State(), TState::csRefused);
    EXPECT_EQ(OtherCall->State(), TState::csTaken) << "nothing to run: taken as it comes";
    GaveUp->Refuse();  // its sender was answered 0 meanwhile
    ASSERT_TRUE(PumpUntil([&] { return Stub.QueueCount() == 0; }));
    EXPECT_EQ(Runs->State(), TState::csTaken);
    EXPECT_EQ(Opened, std::vector<std::string>{"/d/IdeaweaveParams1.txt"}) << "a call refused first does not run";

    // The program starts to close with calls in the queue; later ones are refused as they come.
    auto Queued = Call("@01031:/d/IdeaweaveParams3.txt");
    Stub.Receive(Queued->Text(), Queued);
    iw::CloseHandOver();
    EXPECT_EQ(Queued->State(), TState::csRefused);
    EXPECT_EQ(Stub.QueueCount(), 0u);
    iw::ReopenHandOver();
    Left = Call("@01031:/d/IdeaweaveParams4.txt");
    Stub.Receive(Left->Text(), Left);
    // The application goes with a call still queued.
  }
  EXPECT_EQ(Left->State(), TState::csRefused);
  iw::ProcessPendingCalls();
  EXPECT_EQ(Opened.size(), 1u);
}

TEST(InstanceServer, TextsWaitingForTheMainLoopAreBounded) {
  iwtest::TTempDir Dir;
  int Received = 0;
  iw::TInstanceServer Server(
      Dir.File("socket"), [](std::string_view) { return 1; }, [&](std::string) { ++Received; });
  int Answered = 0, Refused = 0;
  for (int I = 0; I < iw::TInstanceServer::MaxUndeliveredMessages + 20; ++I) {
    auto Answer = iw::SendInstanceMessage(Server.SocketPath(), "@01031:x", 2000ms);
    ASSERT_EQ(Answer.Result, iw::TSendResult::srAnswered);
    (Answer.Value == 1 ? Answered : Refused) += 1;
  }
  EXPECT_EQ(Answered, iw::TInstanceServer::MaxUndeliveredMessages);
  EXPECT_EQ(Refused, 20);
  ASSERT_TRUE(PumpUntil([&] { return Received == iw::TInstanceServer::MaxUndeliveredMessages; }));
  // Once the loop has caught up, texts are taken again.
  EXPECT_EQ(iw::SendInstanceMessage(Server.SocketPath(), "@01031:x", 2000ms).Value, 1);
  ASSERT_TRUE(PumpUntil([&] { return Received == iw::TInstanceServer::MaxUndeliveredMessages + 1; }));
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

  iwtest::TRunResult Child(std::vector<std::string> Files, int TimeoutMs = 5000, std::string RuntimeDir = "") {
    std::vector<std::string> Args{IW_HANDOVER_CHILD, RuntimeDir.empty() ? Runtime.Path() : RuntimeDir,
                                  Data.Path() + "/", std::to_string(TimeoutMs)};
    Args.insert(Args.end(), Files.begin(), Files.end());
    return iwtest::RunProgram(Args);
  }

  // A later start that runs while this process turns its main loop, as a running program does.
  iwtest::TRunResult ChildWhilePumping(std::vector<std::string> Files, std::string RuntimeDir = "") {
    auto Later = std::async(std::launch::async, [&] { return Child(Files, 5000, RuntimeDir); });
    PumpUntil([&] { return Later.wait_for(0ms) == std::future_status::ready; }, 30000ms);
    return Later.get();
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

  // The second start comes while the first is still starting, before the application's stub
  // exists: it is told that its documents are taken, and the application opens them once it runs.
  auto Later =
      ChildWhilePumping({Docs.File("a map.iwdx"), Docs.File("missing.iwdx"), Docs.File("c.doc"), Docs.File("b.opml")});
  ASSERT_EQ(Later.ExitCode, 0) << Later.Err;
  auto Plain = ChildWhilePumping({});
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

TEST_F(HandOver, ARuntimeFolderTooDeepForASocketAddressStillHandsOver) {
  // A socket address holds 107 bytes; this folder alone is longer.
  std::filesystem::path Deep = Runtime.Path();
  for (int I = 0; I < 6; ++I) Deep /= std::string(30, static_cast<char>('a' + I));
  std::filesystem::create_directories(Deep);
  ASSERT_GT(Deep.string().size(), 108u);
  iw::TInstanceFolders Long{Deep.string(), Data.Path() + "/", 2000ms};
  ASSERT_FALSE(iw::CheckPreviousInstance(Long));
  EXPECT_TRUE(iw::TakePendingNotices().empty()) << "the hand-over works, so nothing to say";

  iwtest::WriteFile(Docs.File("a.iwdx"), "x");
  iw::TIdeaweaveAppStub Stub;
  std::vector<std::string> Opened;
  Stub.OnOpenDocuments = [&](const std::string& FileName) { Opened = iw::TakeParamsFile(Data.Path() + "/", FileName); };
  auto Later = ChildWhilePumping({Docs.File("a.iwdx")}, Deep.string());
  ASSERT_EQ(Later.ExitCode, 0) << Later.Err;
  EXPECT_EQ(Opened, std::vector<std::string>{Docs.File("a.iwdx")});
}

TEST_F(HandOver, AFirstInstanceThatCannotListenSaysSoAndGoesOn) {
  // Something that is not a socket sits where the socket goes.
  std::string Folder = iw::InstanceFolder(Runtime.Path(), iw::InstancesName);
  std::filesystem::create_directories(Folder + "/Ideaweave2_Application/inside");
  EXPECT_FALSE(iw::CheckPreviousInstance(Folders())) << "this process runs, as the only instance";
  auto Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_NE(Notices[0].Text.find("cannot be passed to this window"), std::string::npos) << Notices[0].Text;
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

// The first instance's main thread does not take the call (its loop does not turn: it is busy, or
// its loop has ended): the second start is not told that its documents were taken, and removes
// its parameters file, to open them itself.
TEST_F(HandOver, ACallTheFirstInstanceDoesNotTakeIsNotReportedAsTaken) {
  ASSERT_FALSE(iw::CheckPreviousInstance(Folders()));
  iw::TIdeaweaveAppStub Stub;
  iwtest::WriteFile(Docs.File("a.iwdx"), "x");
  auto Later = Child({Docs.File("a.iwdx")}, 1000);
  EXPECT_EQ(Later.ExitCode, 2) << "told that the documents were taken";
  EXPECT_TRUE(std::filesystem::is_empty(Data.Path()));
}

// Once the application has closed the hand-over, a later start is told at once that nothing was
// taken, without a turn of the main loop; after a close that was called off, calls are taken again.
TEST_F(HandOver, AClosedHandOverTurnsCallsDownAtOnce) {
  ASSERT_FALSE(iw::CheckPreviousInstance(Folders()));
  iw::TIdeaweaveAppStub Stub;
  std::vector<std::string> Opened;
  Stub.OnOpenDocuments = [&](const std::string& FileName) { Opened = iw::TakeParamsFile(Data.Path() + "/", FileName); };
  iwtest::WriteFile(Docs.File("a.iwdx"), "x");
  iw::CloseHandOver();
  const auto Start = std::chrono::steady_clock::now();
  auto Later = Child({Docs.File("a.iwdx")}, 20000);
  EXPECT_EQ(Later.ExitCode, 2) << Later.Err;
  EXPECT_LT(std::chrono::steady_clock::now() - Start, 5s) << "answered at once";
  EXPECT_TRUE(std::filesystem::is_empty(Data.Path()));
  PumpUntil([] { return false; }, 100ms);
  EXPECT_TRUE(Opened.empty());

  iw::ReopenHandOver();
  auto Again = ChildWhilePumping({Docs.File("a.iwdx")});
  EXPECT_EQ(Again.ExitCode, 0) << Again.Err;
  EXPECT_EQ(Opened, std::vector<std::string>{Docs.File("a.iwdx")});
}

TEST_F(HandOver, WhenTheFirstInstanceEndsTheNextStartTakesOver) {
  ASSERT_FALSE(iw::CheckPreviousInstance(Folders()));
  iw::ReleaseInstance();
  auto Later = Child({});
  EXPECT_EQ(Later.ExitCode, 3) << Later.Err;
}

}  // namespace
