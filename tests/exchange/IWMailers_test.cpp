// Maps handed to the mail client: a stand-in xdg-email first on PATH records the argument vector it
// gets; the attachments lie in a private folder of the message; a map that cannot be read stops
// the send; names stay unique within a message; old message folders are cleaned up.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ExchangeTestKit.h"
#include "RunProgram.h"
#include "StorageTestKit.h"
#include "TestKit.h"
#include "exchange/IWMailers.h"
#include "model/document/IWMindMaps.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "storage/ExternalProviders.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

class Mail : public iwtest::TStorageTest {
 protected:
  void SetUp() override {
    TStorageTest::SetUp();
    InstallForeignFilers();
    fs::create_directories(Bin);
    // Records each argument followed by a NUL, so that blanks and line breaks stay visible.
    iwtest::WriteFile(Bin + "/xdg-email",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + Record + "'\n");
    fs::permissions(Bin + "/xdg-email", fs::perms::owner_all);
  }

  std::string WriteMap(const std::string& Name, const std::string& Outline) {
    TMindMap Map;
    iwtest::BuildOutline(Map, Outline);
    SaveUtf8File(Doc(Name), Map.SaveToText(TMindMapFormatKind::mfkNative));
    return Doc(Name);
  }

  std::vector<std::string> Recorded() const {
    std::vector<std::string> Args;
    const std::string Text = iwtest::ReadFile(Record);
    size_t Start = 0;
    for (size_t End; (End = Text.find('\0', Start)) != std::string::npos; Start = End + 1)
      Args.push_back(Text.substr(Start, End - Start));
    return Args;
  }

  std::string Cache = Dir.File("cache");
  std::string Bin = Dir.File("bin");
  std::string Record = Dir.File("record");
  iwtest::TScopedEnv CacheEnv{"XDG_CACHE_HOME", Cache.c_str()};
  iwtest::TScopedEnv PathEnv{"PATH", (Bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin")).c_str()};
};

TEST_F(Mail, TheClientGetsOneAttachPerFileFromAPrivateFolder) {
  const std::string Map = WriteMap("Plan.iwdx", "Plan\n\tBudget\n\tPeople");
  const iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "mail", Map});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  const std::vector<std::string> Args = Recorded();
  ASSERT_EQ(Args.size(), 8u) << iwtest::ReadFile(Record);
  EXPECT_EQ(Args[0], "--subject");
  EXPECT_TRUE(Args[1].ends_with(" Mind Maps")) << Args[1];
  EXPECT_EQ(Args[2], "--body");
  EXPECT_TRUE(Args[3].ends_with(" Mind Maps:\r\nPlan\r\n")) << Args[3];
  EXPECT_EQ(Args[4], "--attach");
  EXPECT_EQ(Args[6], "--attach");
  const std::string Pdf = Args[5], Copy = Args[7];
  EXPECT_EQ(fs::path(Pdf).filename(), "Plan.pdf");
  EXPECT_EQ(fs::path(Copy).filename(), "Plan.iwdx");
  const fs::path Folder = fs::path(Pdf).parent_path();
  EXPECT_EQ(fs::path(Copy).parent_path(), Folder) << "one folder per message";
  EXPECT_EQ(Folder.parent_path(), fs::path(Cache + "/HalvornTools/Ideaweave/mail"));
  struct stat St {};
  ASSERT_EQ(stat(Folder.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u) << "only the user reads the attachments";
  EXPECT_EQ(iwtest::ReadFile(Copy), iwtest::ReadFile(Map)) << "the document itself";
  EXPECT_TRUE(iwtest::ReadFile(Pdf).starts_with("%PDF"));

  // A second message gets a folder of its own.
  ASSERT_EQ(iwtest::RunProgram({IW_IWDEV_PATH, "mail", Map}).ExitCode, 0);
  EXPECT_NE(fs::path(Recorded()[5]).parent_path(), Folder);
}

TEST_F(Mail, AMapThatCannotBeReadIsNotSent) {
  SaveUtf8File(Doc("Broken.iwdx"), "<ideaweave-mindmaps><mindmap><topics><topic");
  const iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "mail", Doc("Broken.iwdx")});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_FALSE(R.Err.empty());
  EXPECT_FALSE(fs::exists(Record)) << "the mail client is not called";
  std::error_code Ec;
  EXPECT_TRUE(fs::is_empty(Cache + "/HalvornTools/Ideaweave/mail", Ec)) << "no attachments stay behind";
}

TEST_F(Mail, AMailClientThatFailsIsReportedWithoutTheCallerWaiting) {
  // The tool takes its time to fail: the window must not freeze meanwhile.
  iwtest::WriteFile(Bin + "/xdg-email", "#!/bin/sh\nsleep 1\necho 'tried lynx' >&2\necho 'disk full' >&2\nexit 4\n");
  TakePendingNotices();
  const auto Start = std::chrono::steady_clock::now();
  SendToMailClient({"Subject", "Body", {}});
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(500)) << "the caller never waits";
  EXPECT_EQ(PendingMailClients(), 1);
  while (PendingMailClients() > 0) g_main_context_iteration(nullptr, TRUE);
  const std::vector<TNotice> Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, TNoticeKind::nkError);
  EXPECT_NE(Notices[0].Text.find("disk full"), std::string::npos) << Notices[0].Text;
  EXPECT_EQ(Notices[0].Text.find("lynx"), std::string::npos) << "only the line that says why: " << Notices[0].Text;

  // A tool that cannot be started at all raises at once.
  iwtest::TScopedEnv NoTool("PATH", Dir.File("none").c_str());
  EXPECT_THROW(SendToMailClient({"Subject", "Body", {}}), Exception);
  EXPECT_EQ(PendingMailClients(), 0);
}

// Without a mail program the desktop's helpers list every browser they tried; the user gets one
// sentence that says so and where the files to attach by hand are.
TEST_F(Mail, NoMailProgramIsOneSentenceThatKeepsTheFiles) {
  std::string Noise;
  for (int I = 0; I < 40; ++I)
    Noise += "echo '/usr/bin/xdg-open: 882: browser" + std::to_string(I) + ": not found' >&2\n";
  iwtest::WriteFile(Bin + "/xdg-email", "#!/bin/sh\n" + Noise + "exit 3\n");
  TakePendingNotices();
  TExternalProvider Provider(TProviderKind::pkLocal, Docs);
  auto Storage = Provider.OpenStorage(WriteMap("Plan.iwdx", "Plan\n\tBudget"));
  TMindMapMailer Mailer;
  Mailer.Send({Storage.get()}, {TMindMapFormatKind::mfkText}, nullptr, 1);
  while (PendingMailClients() > 0) g_main_context_iteration(nullptr, TRUE);
  std::vector<TNotice> Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Text, "No mail program is set up on this computer; the files stay in " + Mailer.Folder() +
                                 " for you to attach to a message in the mail program you use.");
  ASSERT_EQ(Mailer.Attachments().size(), 1u);
  EXPECT_TRUE(fs::exists(Mailer.Attachments()[0])) << "the file stays for the user to attach";

  // A mail address gets the address to write to.
  OpenMailAddress("mailto:help%40example.org?subject=Hi%20there");
  while (PendingMailClients() > 0) g_main_context_iteration(nullptr, TRUE);
  Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Text,
            "No mail program is set up on this computer; write to help@example.org from the mail program you use.");
}

TEST_F(Mail, NamesStayUniqueWithinAMessageAndOldFoldersGo) {
  WriteMap("a.iwdx", "Plan\n\tOne");
  WriteMap("b.iwdx", "plan\n\tTwo");
  TExternalProvider Provider(TProviderKind::pkLocal, Docs);
  auto A = Provider.OpenStorage(Doc("a.iwdx"));
  auto B = Provider.OpenStorage(Doc("b.iwdx"));
  TMindMapMailer Mailer;
  TMailMessage Sent;
  Mailer.OnSend = [&Sent](const TMailMessage& M) { Sent = M; };
  Mailer.Send({A.get(), B.get()}, {TMindMapFormatKind::mfkOpml, TMindMapFormatKind::mfkText}, nullptr, 1);
  std::vector<std::string> Names;
  for (const std::string& F : Sent.Attachments) Names.push_back(fs::path(F).filename().string());
  EXPECT_EQ(Names, (std::vector<std::string>{"Plan.txt", "Plan.opml", "plan_1.txt", "plan_1.opml"}));
  EXPECT_TRUE(Sent.Body.ends_with("Plan\r\nplan\r\n")) << Sent.Body;
  EXPECT_EQ(MailClientArguments(Sent).size(), 5u + 2 * 4);

  // Folders of messages older than a day go at the next send; younger ones stay.
  const fs::path Old = fs::path(MailAttachmentsRoot()) / "send-old";
  fs::create_directories(Old);
  iwtest::WriteFile((Old / "x.pdf").string(), "x");
  fs::last_write_time(Old, fs::file_time_type::clock::now() - std::chrono::hours(30));
  CleanMailAttachments();
  EXPECT_FALSE(fs::exists(Old));
  EXPECT_TRUE(fs::exists(Mailer.Folder()));
}

}  // namespace
}  // namespace iw
