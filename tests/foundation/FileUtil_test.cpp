// File and path helpers: names, unique names, relative links, copying, temporary files, folder
// deletion that never follows links, and the guarded shell open.
#include "foundation/FileUtil.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TestKit.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/Utf8.h"

using namespace iw;
namespace fs = std::filesystem;

// Tests the file and path helpers, first those that work on text alone, then those that touch the
// disk. The disk tests work in temporary folders and compare what is left there, including things
// that must not change, such as data behind links or a copy target after a failure. Environment
// variables are set through scoped objects, so a test's values end with it. The last two tests
// cover what may be handed to the desktop and under which exact name.
TEST(FileUtil, NamesAndExtensions) {
  // Only a dot in the last path part starts an extension, so "/a.b/map" has none. The last dot
  // counts in "map.tar.gz", and a leading dot makes the whole of ".hidden" the extension.
  const struct {
    std::string Path, WithoutExt, Ext, Name, Folder;
  } Cases[] = {
      {"/a/map.iwdx", "map", ".iwdx", "map.iwdx", "/a/"},
      {"/a.b/map", "map", "", "map", "/a.b/"},
      {"map.tar.gz", "map.tar", ".gz", "map.tar.gz", ""},
      {"/a/.hidden", "", ".hidden", ".hidden", "/a/"},
      {"/a/", "", "", "", "/a/"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Path);
    EXPECT_EQ(FileNameWithoutExt(C.Path), C.WithoutExt);
    EXPECT_EQ(ExtractFileExt(C.Path), C.Ext);
    EXPECT_EQ(ExtractFileName(C.Path), C.Name);
    EXPECT_EQ(ExtractFilePath(C.Path), C.Folder);
  }
  // On this platform an absolute path takes the part of a path with a drive.
  EXPECT_TRUE(HasDrive("/home"));
  EXPECT_FALSE(HasDrive("home/x"));
  EXPECT_FALSE(HasDrive(""));
}

TEST(FileUtil, InvalidCharactersOfNames) {
  EXPECT_EQ(ReplaceInvalidFileNameChars("a:b?c", "_"), "a_b_c");
  // An empty replacement removes the invalid characters.
  EXPECT_EQ(ReplaceInvalidFileNameChars("a:b?c", ""), "abc");
  EXPECT_EQ(ReplaceInvalidFileNameChars("x/y\\z|\"<>*", "-"), "x-y-z-----");
  EXPECT_FALSE(HasInvalidFileNameChars("Grüße 日本 (1).iwdx"));
  EXPECT_TRUE(HasInvalidFileNameChars("tab\there"));
  // The length of 4 is given because a string built from the bare literal would end before the
  // zero byte.
  EXPECT_TRUE(HasInvalidFileNameChars(std::string("nul\0", 4)));
  EXPECT_TRUE(HasInvalidFileNameChars("a/b"));
}

TEST(FileUtil, LimitFileNameLengthCutsWholeCharactersWithinTheByteLimit) {
  const std::string Emoji = "\xF0\x9F\x98\x80";  // two UTF-16 code units, four bytes
  // The limit is 79 UTF-16 code units. In the third case 78 letters and the emoji make 80 units; a
  // cut at 79 would fall inside the pair, so the whole emoji goes and 78 letters stay.
  const struct {
    const char* Name;
    std::string In, Want;
  } Cases[] = {
      {"79 kept", std::string(79, 'a'), std::string(79, 'a')},
      {"80 cut to 79", std::string(80, 'a'), std::string(79, 'a')},
      {"a surrogate pair is not split", std::string(78, 'a') + Emoji + "b", std::string(78, 'a')},
      {"short non-ASCII kept", "Grüße", "Grüße"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(LimitFileNameLength(C.In), C.Want);
  }
  // 79 characters of three bytes each would be 237 bytes, four-byte ones 316: cut by bytes too
  std::string Han;
  for (int I = 0; I < 100; ++I) Han += "語";
  // Each of these characters is one UTF-16 unit, so 79 of them stay.
  EXPECT_EQ(LimitFileNameLength(Han), CodePointLeft(Han, 79));
  std::string Wide;
  for (int I = 0; I < 79; ++I) Wide += Emoji;
  std::string Cut = LimitFileNameLength(Wide);
  EXPECT_LE(Cut.size(), MaxFileNameBytes);
  EXPECT_TRUE(IsValidUtf8(Cut));
  // Each emoji has four bytes, so a remainder would mean that one was cut apart.
  EXPECT_EQ(Cut.size() % 4, 0u);
}

TEST(FileUtil, MakeUniqueFileNameCountsUpFromOne) {
  iwtest::TTempDir Dir;
  const std::string Map = Dir.File("map.iwdx");
  // A free name comes back unchanged.
  EXPECT_EQ(MakeUniqueFileName(Map), Map);
  iwtest::WriteFile(Map, "");
  iwtest::WriteFile(Dir.File("map(1).iwdx"), "");
  // "map(1)" is taken too, so the count goes on to 2. The number goes before the extension.
  EXPECT_EQ(MakeUniqueFileName(Map), Dir.File("map(2).iwdx"));
  iwtest::WriteFile(Dir.File("notes"), "");
  // Without an extension the number goes at the very end.
  EXPECT_EQ(MakeUniqueFileName(Dir.File("notes")), Dir.File("notes(1)"));
  fs::create_directory(Dir.File("folder.iwdx"));  // a folder of that name counts as taken
  EXPECT_EQ(MakeUniqueFileName(Dir.File("folder.iwdx")), Dir.File("folder(1).iwdx"));
}

TEST(FileUtil, RelativePathsBetweenDocuments) {
  // The second path is a folder, with or without a closing slash. From "/docs/a/b" to
  // "/other/y.iwdx" nothing is shared, so three steps lead up to the root. Both paths must be
  // absolute.
  const struct {
    const char* To;
    const char* From;
    bool Ok;
    const char* Want;
  } Cases[] = {
      {"/docs/sub/x.iwdx", "/docs", true, "./sub/x.iwdx"},
      {"/docs/x.iwdx", "/docs/", true, "./x.iwdx"},
      {"/docs/x.iwdx", "/docs/sub", true, "../x.iwdx"},
      {"/other/y.iwdx", "/docs/a/b", true, "../../../other/y.iwdx"},
      {"/docs/./a/../x.iwdx", "/docs", true, "./x.iwdx"},
      {"/Docs/x.iwdx", "/docs", true, "../Docs/x.iwdx"},  // names compare exactly
      {"relative/x.iwdx", "/docs", false, ""},
      {"/x.iwdx", "docs", false, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.To) + " from " + C.From);
    // The old content shows that a refused call also clears the result.
    std::string Rel = "stale";
    EXPECT_EQ(GetRelativePath(C.To, C.From, Rel), C.Ok);
    EXPECT_EQ(Rel, C.Want);
  }
}

TEST(FileUtil, CombineAndCanonicalizeResolvesDots) {
  // Climbing above the root fails: "/docs" allows one step up, not two. A relative folder is
  // accepted as long as the steps stay inside it, but an empty one is refused.
  const struct {
    const char* Folder;
    const char* Relative;
    bool Ok;
    const char* Want;
  } Cases[] = {
      {"/docs/sub", "../x.iwdx", true, "/docs/x.iwdx"},
      {"/docs/sub/", "./a/./b.iwdx", true, "/docs/sub/a/b.iwdx"},
      {"/docs/sub", "..\\x.iwdx", true, "/docs/x.iwdx"},  // written by the Windows version
      {"/docs", "../../x", false, ""},
      {"", "x", false, ""},
      {"docs/sub", "../x", true, "docs/x"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Folder) + " + " + C.Relative);
    std::string Path = "stale";
    EXPECT_EQ(CombineAndCanonicalize(C.Folder, C.Relative, Path), C.Ok);
    EXPECT_EQ(Path, C.Want);
  }
}

TEST(FileUtil, QuietExistenceTests) {
  iwtest::TTempDir Dir;
  iwtest::WriteFile(Dir.File("f"), "x");
  // A link counts as what it leads to: one without a target is no file, while one to a folder is a
  // folder.
  fs::create_symlink(Dir.File("nowhere"), Dir.File("dangling"));
  fs::create_directory_symlink(Dir.Path(), Dir.File("dirlink"));
  EXPECT_TRUE(FileExistsQuiet(Dir.File("f")));
  EXPECT_FALSE(FileExistsQuiet(Dir.Path()));
  EXPECT_FALSE(FileExistsQuiet(Dir.File("dangling")));
  EXPECT_FALSE(FileExistsQuiet("/no/such/medium/x"));
  EXPECT_TRUE(IsExistingDirectory(Dir.Path()));
  EXPECT_TRUE(IsExistingDirectory(Dir.File("dirlink")));
  EXPECT_FALSE(IsExistingDirectory(Dir.File("f")));
  EXPECT_FALSE(IsExistingDirectory(""));
}

TEST(FileUtil, ExpandEnvironmentVarsLeavesUnknownNames) {
  iwtest::TScopedEnv A("IWTEST_A", "/alpha");
  iwtest::TScopedEnv U("IWTEST_UNSET", nullptr);
  EXPECT_EQ(ExpandEnvironmentVars("%IWTEST_A%/Maps"), "/alpha/Maps");
  EXPECT_EQ(ExpandEnvironmentVars("%IWTEST_UNSET%/x"), "%IWTEST_UNSET%/x");
  EXPECT_EQ(ExpandEnvironmentVars("100%"), "100%");
  // The first two percent signs enclose an empty name, so the first is kept as text and the second
  // opens the known name.
  EXPECT_EQ(ExpandEnvironmentVars("%%IWTEST_A%"), "%/alpha");
  // The closing sign of an unknown name may open the next one: "%IWTEST_UNSET" stays as text, and
  // its second sign starts "%IWTEST_A%".
  EXPECT_EQ(ExpandEnvironmentVars("%IWTEST_UNSET%IWTEST_A%"), "%IWTEST_UNSET/alpha");
}

TEST(FileUtil, DataFoldersFollowTheXdgDataFolder) {
  iwtest::TScopedEnv D("XDG_DATA_HOME", "/xdg/data");
  // The local and the roaming folder share one root here; the version is written as major, dot,
  // minor.
  EXPECT_EQ(GetLocalAppDataVersionPath("HalvornTools", "Ideaweave", 2, 0), "/xdg/data/HalvornTools/Ideaweave/2.0");
  EXPECT_EQ(GetAppDataVersionPath("HalvornTools", "Ideaweave", 1, 5), "/xdg/data/HalvornTools/Ideaweave/1.5");
  // The folder ends with a slash, so a file name can be appended directly.
  EXPECT_EQ(GetModuleFolder().back(), '/');
  EXPECT_TRUE(FileExistsQuiet(GetModuleFileNameStr()));
}

TEST(FileUtil, CopyFileByStreamReplacesTheTargetWhole) {
  iwtest::TTempDir Dir;
  std::string Big(200000, 'x');
  iwtest::WriteFile(Dir.File("src"), Big);
  iwtest::WriteFile(Dir.File("dst"), "old");
  ::chmod(Dir.File("dst").c_str(), 0600);
  CopyFileByStream(Dir.File("src"), Dir.File("dst"));
  EXPECT_EQ(iwtest::ReadFile(Dir.File("dst")), Big);
  struct stat St {};
  ASSERT_EQ(::stat(Dir.File("dst").c_str(), &St), 0);
  // The target keeps its own permissions although its content is replaced; the mask removes the
  // file type bits from the mode.
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  // a failed copy leaves the target as it was and no temporary file behind
  EXPECT_THROW(CopyFileByStream(Dir.File("missing"), Dir.File("dst")), EFileError);
  EXPECT_THROW(CopyFileByStream(Dir.File("src"), Dir.File("no/such/dst")), EFileError);
  EXPECT_EQ(iwtest::ReadFile(Dir.File("dst")), Big);
  // Only "src" and "dst" may be left after both failures.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 2);
}

TEST(FileUtil, CreateTempFileNameMakesAnEmptyFileWithThePrefix) {
  iwtest::TTempDir Dir;
  iwtest::TScopedEnv T("TMPDIR", Dir.Path().c_str());
  std::string A = CreateTempFileName("IWDocument");
  std::string B = CreateTempFileName("a/b");
  EXPECT_NE(A, B);
  // Only the first three characters of the prefix are used.
  EXPECT_EQ(A.rfind(Dir.Path() + "/IWD", 0), 0u) << A;
  // The slash is dropped from the prefix, otherwise the name would point into a folder "a".
  EXPECT_EQ(B.rfind(Dir.Path() + "/ab", 0), 0u) << B;
  EXPECT_EQ(iwtest::ReadFile(A), "");
  // Covers the earlier setting until the end of the test; scoped objects are undone in reverse
  // order, so T's value returns first.
  iwtest::TScopedEnv Gone("TMPDIR", Dir.File("missing").c_str());
  try {
    CreateTempFileName("x");
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message.rfind("GetTempFileName API failed. ", 0), 0u) << E.Message;
  }
}

TEST(FileUtil, DeleteFolderQuietNeverFollowsLinks) {
  iwtest::TTempDir Dir;
  // data outside the folder, reachable through links inside it
  fs::create_directories(Dir.File("outside/sub"));
  iwtest::WriteFile(Dir.File("outside/keep.txt"), "precious");
  iwtest::WriteFile(Dir.File("outside/sub/keep2.txt"), "precious");
  fs::create_directories(Dir.File("victim/a/b"));
  iwtest::WriteFile(Dir.File("victim/a/b/f.txt"), "x");
  iwtest::WriteFile(Dir.File("victim/top.txt"), "x");
  fs::create_directory_symlink(Dir.File("outside"), Dir.File("victim/a/dirlink"));
  fs::create_symlink(Dir.File("outside/keep.txt"), Dir.File("victim/filelink"));
  fs::create_symlink(Dir.File("nowhere"), Dir.File("victim/a/b/dangling"));
  DeleteFolderQuiet(Dir.File("victim"));
  // symlink_status looks at the entry itself; a plain exists would follow a link and report a
  // dangling one as gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dir.File("victim"))));
  EXPECT_EQ(iwtest::ReadFile(Dir.File("outside/keep.txt")), "precious");
  EXPECT_EQ(iwtest::ReadFile(Dir.File("outside/sub/keep2.txt")), "precious");

  // a link given as the folder goes itself, its target stays
  fs::create_directory_symlink(Dir.File("outside"), Dir.File("link"));
  // With a closing slash the system resolves a link to its target, so the slash must not make the
  // deletion reach the folder behind it.
  DeleteFolderQuiet(Dir.File("link/"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dir.File("link"))));
  EXPECT_TRUE(fs::exists(Dir.File("outside/keep.txt")));

  // a missing folder and a plain file are left alone without an error
  DeleteFolderQuiet(Dir.File("missing"));
  // Being asked to delete a folder never removes a plain file.
  DeleteFolderQuiet(Dir.File("outside/keep.txt"));
  EXPECT_TRUE(fs::exists(Dir.File("outside/keep.txt")));
}

TEST(FileUtil, DeleteFolderQuietHandlesDeepTrees) {
  iwtest::TTempDir Dir;
  std::string P = Dir.File("deep");
  ASSERT_EQ(::mkdir(P.c_str(), 0700), 0);
  // A thousand levels add 2000 bytes to the path, which stays below the Linux limit of 4096, so
  // the full path can still be passed to mkdir.
  for (int I = 0; I < 1000; ++I) {
    P += "/d";
    ASSERT_EQ(::mkdir(P.c_str(), 0700), 0);
  }
  iwtest::WriteFile(P + "/leaf", "x");
  DeleteFolderQuiet(Dir.File("deep"));
  EXPECT_FALSE(fs::exists(Dir.File("deep")));
}

TEST(FileUtil, ShellOpenRefusesWhatIsNotAllowed) {
  iwtest::TTempDir Dir;
  // The scheme is compared without regard to case, and "file:" is accepted along with the web and
  // mail schemes. A drive letter with its colon does not pass as a scheme.
  const struct {
    const char* Text;
    bool Web;
  } Addresses[] = {
      {"https://example.org/x?y=1", true},
      {"HTTP://x", true},
      {"mailto:a@b.example", true},
      {"file:///tmp", true},
      {"javascript:alert(1)", false},
      {"smb://host/s", false},
      {"ms-settings:", false},
      {"C:\\Maps\\a", false},
      {"/tmp/x", false},
      {"", false},
  };
  for (const auto& A : Addresses) EXPECT_EQ(IsAllowedWebAddress(A.Text), A.Web) << A.Text;

  // Discards notices left by earlier tests, so that the count below covers only these calls.
  TakePendingNotices();
  EXPECT_FALSE(ShellExecuteFile(nullptr, "open", "javascript:alert(1)", true));
  EXPECT_FALSE(ShellExecuteFile(nullptr, "open", "ssh://host", false));
  EXPECT_FALSE(ShellExecuteFile(nullptr, "open", Dir.File("missing.iwdx"), true));
  EXPECT_FALSE(ShellExecuteFile(nullptr, "", "missing.iwdx", false, 1, Dir.Path()));
  // An allowed address is still refused with a verb other than opening.
  EXPECT_FALSE(ShellExecuteFile(nullptr, "print", "https://example.org", true));
  // The first, third and fifth calls ask for errors to be shown.
  EXPECT_EQ(TakePendingNotices().size(), 3u) << "only the calls with ShowErrors report";
}

// The file handed to the desktop is the one named, blanks and control characters included: a
// caller that checked "setup.exe " must not have "setup.exe" started in its place.
TEST(FileUtil, ShellOpenTakesAPathExactlyAsGiven) {
  iwtest::TTempDir Dir;
  iwtest::WriteFile(Dir.File("setup.exe"), "MZ");
  // Turns the file address back into a path, so that escaped blanks and control characters can be
  // compared as they are. GLib returns an allocated string or null; g_free accepts both.
  const auto PathOf = [](const std::string& Uri) {
    gchar* P = g_filename_from_uri(Uri.c_str(), nullptr, nullptr);
    std::string Path = P ? P : "";
    g_free(P);
    return Path;
  };
  for (const std::string& Name : {std::string("setup.exe "), std::string("setup.exe\t\n"), std::string("setup.exe\x01"),
                                  std::string(" setup.exe")}) {
    SCOPED_TRACE(testing::PrintToString(Name));
    // The named file does not exist yet, so falling back to the existing "setup.exe" would show up
    // as an address instead of a failure.
    const TDefaultHandlerTarget Missing = DefaultHandlerTarget("", Dir.File(Name));
    EXPECT_EQ(Missing.Uri, "") << "only the decoy without the blanks is there";
    EXPECT_NE(Missing.Failure, "");
    iwtest::WriteFile(Dir.File(Name), "#!/bin/sh\n");
    // The same file is given once by its full path and once as a name within a working folder;
    // both must lead to the same address.
    for (const TDefaultHandlerTarget& T :
         {DefaultHandlerTarget("open", Dir.File(Name)), DefaultHandlerTarget("", Name, Dir.Path())}) {
      EXPECT_EQ(T.Failure, "");
      EXPECT_EQ(PathOf(T.Uri), Dir.File(Name));
    }
  }
  EXPECT_EQ(DefaultHandlerTarget("", "  https://example.org/x \t").Uri, "https://example.org/x")
      << "blanks around an address are not part of it";
}
