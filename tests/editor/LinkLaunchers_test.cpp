// Voice memos and PDF links: what reaches another program, as an argument vector, and what is
// refused (other file types, executables, destinations that could pass for options).
#include "editor/LinkLaunchers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestKit.h"
#include "foundation/FeedbackCenters.h"
#include "platform/SysUtils.h"

namespace iw {
namespace {

class Launch : public testing::Test {
 protected:
  void SetUp() override {
    TLinkLaunchHooks& H = LinkLaunchHooks();
    H.OpenFile = [this](const std::string& F) {
      Opened.push_back(F);
      return true;
    };
    H.Spawn = [this](const std::vector<std::string>& Argv) {
      Spawned.push_back(Argv);
      return true;
    };
    H.FindProgram = [this](std::string_view) { return Program; };
    H.ConfirmExecutable = nullptr;
    Pdf = Dir.File("My Doc.pdf");
    iwtest::WriteFile(Pdf, "%PDF");
  }
  void TearDown() override { ResetLinkLaunchHooks(); }

  iwtest::TTempDir Dir;
  std::string Pdf;
  std::string Program = "evince";
  std::vector<std::string> Opened;
  std::vector<std::vector<std::string>> Spawned;
};

TEST_F(Launch, PdfLinksStartTheViewerWithAnArgumentVector) {
  EXPECT_TRUE(OpenPdfLink(Pdf + "#page=12"));
  ASSERT_EQ(Spawned.size(), 1u);
  EXPECT_EQ(Spawned[0], (std::vector<std::string>{"evince", "/A", "page=12", Pdf}));

  EXPECT_TRUE(OpenPdfLink("file://" + Dir.Path() + "/My%20Doc.pdf?nameddest=Intro%20x"));
  EXPECT_EQ(Spawned.back(), (std::vector<std::string>{"evince", "/A", "nameddest=Intro%20x", Pdf}));

  const size_t Before = Spawned.size();
  for (const std::string& Refused : {Pdf, Pdf + "#  ", Pdf + "#-o/tmp/x", std::string("http://h/a.pdf#page=1"),
                                     Dir.File("missing.pdf") + "#page=1", std::string("rel/a.pdf#page=1")})
    EXPECT_FALSE(OpenPdfLink(Refused)) << Refused;
  EXPECT_EQ(Spawned.size(), Before);

  Program = "/usr/bin/microsoft-edge";
  EXPECT_TRUE(OpenPdfLink(Pdf + "#page=3"));
  EXPECT_EQ(Opened, std::vector<std::string>{Pdf}) << "the browser opens the file itself";
}

TEST_F(Launch, VoiceMemosPlayOnlySoundsAndExecutablesNeedConsent) {
  const std::string Memo = Dir.File("memo.m4a");
  iwtest::WriteFile(Memo, "sound");
  PlayAudioFile(Memo);
  EXPECT_EQ(Opened, std::vector<std::string>{Memo});

  const std::string Script = Dir.File("memo.desktop");
  iwtest::WriteFile(Script, "[Desktop Entry]");
  EXPECT_THROW(PlayAudioFile(Script), EAbort);
  EXPECT_THROW(PlayAudioFile(Dir.File("gone.m4a")), EAbort);
  EXPECT_EQ(Opened.size(), 1u);

  const std::string Tool = Dir.File("tool");
  iwtest::WriteFile(Tool, "#!/bin/sh\n");
  ::chmod(Tool.c_str(), 0755);
  EXPECT_TRUE(IsExecutableFile(Tool));
  EXPECT_FALSE(OpenLinkedFile(Tool)) << "refused without a question to ask";
  std::string Asked;
  LinkLaunchHooks().ConfirmExecutable = [&](const std::string& F) {
    Asked = F;
    return true;
  };
  EXPECT_TRUE(OpenLinkedFile(Tool));
  EXPECT_EQ(Asked, Tool);
  EXPECT_TRUE(OpenLinkedFile(Pdf));
  EXPECT_EQ(Opened.back(), Pdf);
}

TEST_F(Launch, MemoLinksOutsideTheDocumentSchemesAreRefused) {
  EXPECT_THROW(PlayVoiceMemoLink("memo.m4a", reinterpret_cast<const TMindMapStorage*>(this)), EAbort);
  EXPECT_THROW(PlayVoiceMemoLink("http://host/memo.m4a", reinterpret_cast<const TMindMapStorage*>(this)), EAbort);
  EXPECT_NO_THROW(PlayVoiceMemoLink("cloud://x.m4a", nullptr)) << "no document: nothing happens";
  EXPECT_TRUE(Opened.empty());
}

}  // namespace
}  // namespace iw
