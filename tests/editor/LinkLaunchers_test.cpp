// Voice memos and PDF links: what reaches another program, as an argument vector, and what is
// refused (other file types, executables, destinations that could pass for options).
#include "editor/LinkLaunchers.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestKit.h"
#include "foundation/FeedbackCenters.h"
#include "platform/SysUtils.h"

namespace iw {
namespace {

// Replaces the shared launch hooks with recorders, so the tests see what would be started without
// starting it. Opened collects the files handed over to be opened as they are, Spawned the
// argument vectors meant for a viewer. FindProgram answers with Program, so a test picks another
// viewer by assigning it and plays a system without one by clearing it. The recorders only grow,
// so a test that runs several cases clears them in between. The hooks point into the fixture and
// are reset in TearDown before it goes away.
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
    // Program is read at each call, not copied here, so a test may change it after SetUp.
    H.FindProgram = [this](std::string_view) { return Program; };
    // Without this hook an executable is refused outright; a test that expects a question installs
    // its own.
    H.ConfirmExecutable = nullptr;
    // The blank in the name shows that the path travels as one argument and that %20 in a link is
    // decoded.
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

// Only a destination that is exactly one positive page number or one plain name reaches the
// viewer. Anything else is dropped whole, not trimmed to a usable part: "page=1&zoom=50" does not
// become page 1.
TEST_F(Launch, PdfLinksStartTheViewerAtPlainPagesAndNamesOnly) {
  struct TCase {
    const char* Name;
    std::string Program;
    std::string Link;
    std::vector<std::string> Argv;  // empty: the document opens as it is
  };
  const std::string Url = "file://" + Dir.Path() + "/My%20Doc.pdf";
  // The options follow the program's file name, while the first argument keeps the full path
  // found. Page 007 arrives as 7, so the number is parsed and written anew rather than copied. The
  // huge page has twenty digits, more than 64 bits can hold.
  const std::vector<TCase> Cases = {
      {"evince page", "evince", Pdf + "#page=12", {"evince", "--page-label=12", Pdf}},
      {"evince name",
       "/usr/bin/evince",
       Url + "?nameddest=Intro_2.a",
       {"/usr/bin/evince", "--named-dest=Intro_2.a", Pdf}},
      {"okular page", "/usr/bin/okular", Url + "#page=7", {"/usr/bin/okular", "--page", "7", Pdf}},
      {"zathura page", "zathura", Pdf + "?page=3", {"zathura", "--page", "3", Pdf}},
      {"leading zeros", "evince", Pdf + "#page=007", {"evince", "--page-label=7", Pdf}},
      {"key ignores case", "evince", Pdf + "#Page=2", {"evince", "--page-label=2", Pdf}},
      {"okular has no names", "okular", Pdf + "#nameddest=Intro", {}},
      {"unknown viewer", "/usr/bin/microsoft-edge", Pdf + "#page=3", {}},
      {"command after page", "evince", Pdf + "#page=1;rm -rf ~", {}},
      {"path as name", "evince", Pdf + "#nameddest=../x", {}},
      {"option as name", "evince", Pdf + "#nameddest=-o", {}},
      {"option as destination", "evince", Pdf + "#-o/tmp/x", {}},
      {"huge page", "evince", Pdf + "#page=99999999999999999999", {}},
      {"page zero", "evince", Pdf + "#page=0", {}},
      {"negative page", "evince", Pdf + "#page=-1", {}},
      {"more parameters", "evince", Pdf + "#page=1&zoom=50", {}},
      {"encoded name", "evince", Url + "#nameddest=a%20b", {}},
      {"line break", "evince", Pdf + "#page=1\n--help", {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Program = C.Program;
    Spawned.clear();
    Opened.clear();
    // A dropped destination still counts as handled, since the document itself opens; false is
    // kept for links the caller has to deal with.
    EXPECT_TRUE(OpenPdfLink(C.Link));
    if (C.Argv.empty()) {
      EXPECT_TRUE(Spawned.empty());
      EXPECT_EQ(Opened, std::vector<std::string>{Pdf}) << "the document opens at its start";
    } else {
      // Stops the test here if nothing was spawned, as the next line reads the first element.
      ASSERT_EQ(Spawned.size(), 1u);
      EXPECT_EQ(Spawned[0], C.Argv);
      EXPECT_TRUE(Opened.empty());
    }
  }

  // Not links into a PDF here: the caller opens them its own way.
  Program = "evince";
  Spawned.clear();
  Opened.clear();
  // In turn: no destination, a blank one, a web address, a missing file and a relative path.
  for (const std::string& Refused : {Pdf, Pdf + "#  ", std::string("http://h/a.pdf#page=1"),
                                     Dir.File("missing.pdf") + "#page=1", std::string("rel/a.pdf#page=1")})
    EXPECT_FALSE(OpenPdfLink(Refused)) << Refused;
  Program.clear();
  EXPECT_FALSE(OpenPdfLink(Pdf + "#page=1")) << "no viewer registered";
  // Covers all six refused calls above: returning false must leave no side effect, or the caller
  // would open the file a second time.
  EXPECT_TRUE(Spawned.empty());
  EXPECT_TRUE(Opened.empty());
}

TEST_F(Launch, TopicAddressesOutsideTheAllowedSchemesAreRefusedWithAReason) {
  // OpenTopicUrl returns the reason for a refusal, and an empty string when the address was
  // opened.
  for (const char* Url : {"javascript:alert(1)", "ssh://host/x", "smb://host/share"})
    EXPECT_NE(OpenTopicUrl(Url), "") << Url;
  Program = "evince";
  EXPECT_EQ(OpenTopicUrl("file://" + Dir.Path() + "/My%20Doc.pdf#page=4"), "");
  // The count of one also shows that the three refused addresses started nothing.
  ASSERT_EQ(Spawned.size(), 1u) << "a link into a PDF goes to its viewer";
  EXPECT_EQ(Spawned[0], (std::vector<std::string>{"evince", "--page-label=4", Pdf}));
}

// A page link to a PDF that is there, with no viewer registered: the file opens as any file does
// and the link is not taken for broken; only a missing file is.
TEST_F(Launch, APdfPageLinkWithoutAViewerOpensTheFileAndIsNotTakenForGone) {
  Program.clear();
  EXPECT_EQ(OpenTopicUrl(Pdf + "#page=3"), "");
  EXPECT_EQ(OpenTopicUrl("file://" + Dir.Path() + "/My%20Doc.pdf?page=3"), "");
  // The path and the file address end in the same plain path, with the page cut off and %20
  // decoded.
  EXPECT_EQ(Opened, (std::vector<std::string>{Pdf, Pdf}));
  EXPECT_TRUE(Spawned.empty());
  EXPECT_EQ(PdfLinkFile(Pdf + "#page=3"), Pdf);
  EXPECT_EQ(PdfLinkFile("/a/notes.txt#x"), "/a/notes.txt#x") << "only a place inside a PDF is cut";
  // Gone is true only for a local file that can be looked up and is not there. A web address, a
  // refused scheme and an empty text are not reported as gone, a folder counts as present, and
  // blanks around the link are ignored.
  const struct {
    std::string Url;
    bool Gone;
  } Cases[] = {
      {Pdf + "#page=3", false},
      {" " + Pdf + "?nameddest=intro ", false},
      {"file://" + Dir.Path() + "/My%20Doc.pdf#page=3", false},
      {Dir.Path(), false},
      {Dir.File("gone.pdf") + "#page=3", true},
      {"file://" + Dir.Path() + "/gone.txt", true},
      {"https://example.org/gone", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& Case : Cases) EXPECT_EQ(UrlTargetGone(Case.Url), Case.Gone) << Case.Url;
}

TEST_F(Launch, TopicFilesOpenAsLinkedFilesSoLaunchersNeedConsent) {
  const std::string Launcher = Dir.File("run me.desktop");
  iwtest::WriteFile(Launcher, "[Desktop Entry]\nExec=xterm\n");
  const std::string Text = Dir.File("read.txt");
  iwtest::WriteFile(Text, "hello");
  int Asked = 0;
  bool Agree = false;
  // Agree is captured by reference, so setting it later changes the answer without installing the
  // hook again.
  LinkLaunchHooks().ConfirmExecutable = [&](const std::string& F) {
    // Whatever the spelling of the link, the question names the decoded path without surrounding
    // blanks. It also fails the test if the text file below is ever asked about.
    EXPECT_EQ(F, Launcher);
    ++Asked;
    return Agree;
  };
  const std::string LauncherUrl = "file://" + Dir.Path() + "/run%20me.desktop";
  EXPECT_NE(OpenTopicUrl(LauncherUrl), "");
  EXPECT_NE(OpenTopicUrl(Launcher), "");
  EXPECT_NE(OpenTopicUrl("  " + Launcher + " "), "") << "blanks around a path change nothing";
  // Each attempt asks again; a refusal is not remembered.
  EXPECT_EQ(Asked, 3);
  EXPECT_TRUE(Opened.empty()) << "a launcher never starts unasked";
  Agree = true;
  EXPECT_EQ(OpenTopicUrl(LauncherUrl), "");
  EXPECT_EQ(OpenTopicUrl(Text), "");
  EXPECT_EQ(Opened, (std::vector<std::string>{Launcher, Text}));
  // Schemes are compared without regard to case, and a blank address or a missing file gives a
  // reason too.
  for (const std::string& Refused :
       {std::string("javascript:alert(1)"), std::string("JavaScript:alert(1)"), std::string("data:text/html,x"),
        std::string("vbscript:x"), std::string("  "), Dir.File("missing.txt"), std::string("file:///no/such")})
    EXPECT_NE(OpenTopicUrl(Refused), "") << Refused;
  EXPECT_EQ(Opened.size(), 2u);
  EXPECT_TRUE(Spawned.empty());
}

TEST_F(Launch, VoiceMemosPlayOnlySoundsAndExecutablesNeedConsent) {
  const std::string Memo = Dir.File("memo.m4a");
  iwtest::WriteFile(Memo, "sound");
  PlayAudioFile(Memo);
  EXPECT_EQ(Opened, std::vector<std::string>{Memo});

  const std::string Script = Dir.File("memo.desktop");
  iwtest::WriteFile(Script, "[Desktop Entry]");
  // The file exists, but its extension is not one of a sound, so it is refused before any opening.
  EXPECT_THROW(PlayAudioFile(Script), EAbort);
  EXPECT_THROW(PlayAudioFile(Dir.File("gone.m4a")), EAbort);
  // Still only the memo from above: neither refused call reached the opener.
  EXPECT_EQ(Opened.size(), 1u);

  // The name has no extension, so the verdict has to come from the permission bits or the first
  // bytes.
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

// Installers, shortcuts and scripts of every common kind ask first, also behind blanks or dots
// after the extension, and so does a file the desktop takes for a program by its first bytes.
TEST_F(Launch, ProgramsOfAnyKindNeedConsentWhateverTheirNameSays) {
  const struct {
    const char* Name;
    bool Program;
  } Names[] = {
      {"setup.msi", true},  {"patch.msp", true}, {"app.lnk", true},    {"run.com", true},    {"start.jnlp", true},
      {"tool.pyw", true},   {"job.ksh", true},   {"job.zsh", true},    {"SETUP.MSI", true},  {"setup.exe ", true},
      {"setup.exe.", true}, {"a.cmd\t", true},   {"notes.txt", false}, {"photo.png", false}, {"map.iwdx", false},
  };
  for (const auto& N : Names) {
    // PrintToString quotes the name, so that a blank or tab at its end can be seen in a failure
    // message.
    SCOPED_TRACE(testing::PrintToString(std::string(N.Name)));
    // The content is plain text in every row, so the name alone decides the verdict.
    iwtest::WriteFile(Dir.File(N.Name), "plain words");
    EXPECT_EQ(IsExecutableFile(Dir.File(N.Name)), N.Program);
  }

  const struct {
    const char* Name;
    // The heads contain zero bytes, so their lengths, 20 and 16, are passed explicitly; otherwise
    // the string would end at the first zero. The literal is split after \x7F because the E that
    // follows would be read as another hex digit.
    std::string Head;
    const char* Type;  // what the desktop takes it for, when its type database knows
  } Contents[] = {
      {"elf",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3E\0",
                   20),
       "application/x-executable"},
      {"mz", std::string("MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0", 16), "application/x-ms-dos-executable"},
      {"launcher", "[Desktop Entry]\nExec=xterm\n", "application/x-desktop"},
      {"script", "#!/bin/sh\necho\n", "application/x-shellscript"},
  };
  for (const auto& C : Contents) {
    SCOPED_TRACE(C.Name);
    // The neutral extension gives no hint, which leaves the content to decide.
    const std::string File = Dir.File(std::string(C.Name) + ".dat");
    iwtest::WriteFile(File, C.Head);
    // No file name is passed, so the guess rests on the bytes alone. The returned string belongs
    // to the caller and is freed once it has been compared.
    gchar* Guess =
        g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(C.Head.data()), C.Head.size(), nullptr);
    const bool Known = g_content_type_is_a(Guess, C.Type);
    g_free(Guess);
    // Type databases differ between systems, so a type this one does not recognise is skipped
    // instead of failing the test.
    if (Known) EXPECT_TRUE(IsExecutableFile(File));
  }

  // A link to "setup.exe " opens exactly that file, and only after the question.
  iwtest::WriteFile(Dir.File("setup.exe"), "decoy");
  int Asked = 0;
  // "setup.exe " was written by the name loop above. If the decoded blank were trimmed, the
  // question would name the decoy instead.
  LinkLaunchHooks().ConfirmExecutable = [&](const std::string& F) {
    EXPECT_EQ(F, Dir.File("setup.exe "));
    ++Asked;
    return false;
  };
  EXPECT_NE(OpenTopicUrl("file://" + Dir.Path() + "/setup.exe%20"), "");
  EXPECT_EQ(Asked, 1);
  EXPECT_TRUE(Opened.empty());
}

// A bare file name has no scheme at all and is refused just like a web address.
TEST_F(Launch, MemoLinksOutsideTheDocumentSchemesAreRefused) {
  EXPECT_THROW(PlayVoiceMemoLink("memo.m4a", reinterpret_cast<const TMindMapStorage*>(this)), EAbort);
  EXPECT_THROW(PlayVoiceMemoLink("http://host/memo.m4a", reinterpret_cast<const TMindMapStorage*>(this)), EAbort);
  EXPECT_NO_THROW(PlayVoiceMemoLink("cloud://x.m4a", nullptr)) << "no document: nothing happens";
  EXPECT_TRUE(Opened.empty());
}

}  // namespace
}  // namespace iw
