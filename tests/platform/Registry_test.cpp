// The settings registry: typed values, names compared ignoring case, the text file, bad files and
// atomic saving.
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <string_view>

#include "RunProgram.h"
#include "TestKit.h"
#include "platform/Notices.h"

using namespace iw;

namespace {

// Names that would break a naive line format or a naive comparison.
const std::vector<std::string> TrickyNames = {
    "a=b",
    "[x]",
    "back\\slash",
    "Grüße",
    "日本語",
    " lead",
    "trail ",
    "%41",
    ";semi",
    "#hash",
    "line\nbreak",
    "cr\r\nlf",
    "tab\t",
    "",
    "\x7F"
    "del",
    "Emoji \xF0\x9F\x98\x80",
};

// Holds each byte value once in ascending order. The zero byte comes first, so storage that
// treated the data as a C string would give back nothing.
std::string AllBytes() {
  std::string S;
  for (int I = 0; I < 256; ++I) S += static_cast<char>(I);
  return S;
}

// Gives each test its own temporary directory and a file path in a "cfg" folder that does not
// exist yet. The folder appears with the first save, so tests that plant a file by hand must
// create it themselves.
class RegistryFile : public ::testing::Test {
 protected:
  // Pending notices live outside any hive, so one left by an earlier test would spoil the tests
  // that count them. The queue is emptied on both sides of each test.
  void SetUp() override { TakePendingNotices(); }
  void TearDown() override { TakePendingNotices(); }
  iwtest::TTempDir Dir;
  // Members are initialised in the order they are declared, so this must stay below Dir, which it
  // uses.
  std::string FileName = Dir.File("cfg/registry.txt");
};

}  // namespace

// The first hive goes out of scope before the second is made on the same file, so the comparisons
// see what went through the disk and not what was in memory.
TEST_F(RegistryFile, EveryTypeAndNameRoundTripsThroughTheFile) {
  const std::vector<int32_t> Ints = {0, 1, -1, INT32_MIN, INT32_MAX};
  // Values that careless number text would lose: 0.1 and 1.0 / 3 have no exact binary form, 5e-324
  // is the smallest positive double, and -0.0 differs from 0.0 only in its sign bit.
  const std::vector<double> Doubles = {0.1,
                                       -0.0,
                                       1e308,
                                       5e-324,
                                       1.0 / 3,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity()};
  {
    TRegistryHive Hive(FileName);
    TRegistry Reg(Hive);
    for (size_t K = 0; K < TrickyNames.size(); ++K) {
      // The backslash separates the parts of a key path and no part may be empty, so two of the
      // sixteen names serve as value names only.
      if (TrickyNames[K].empty() || TrickyNames[K].find('\\') != std::string::npos) continue;  // not key names
      ASSERT_TRUE(Reg.OpenKey("\\Software\\" + TrickyNames[K], true)) << TrickyNames[K];
      // The name is repeated inside the text, so each special character is tried on both sides of
      // the line's own "=".
      for (const std::string& N : TrickyNames) Reg.WriteString(N, N + "=[value]\\" + N);
    }
    ASSERT_TRUE(Reg.OpenKey("\\Types", true));
    for (size_t I = 0; I < Ints.size(); ++I) Reg.WriteInteger("int" + std::to_string(I), Ints[I]);
    for (size_t I = 0; I < Doubles.size(); ++I) Reg.WriteFloat("dbl" + std::to_string(I), Doubles[I]);
    // Kept out of the list above because a NaN has many bit patterns, and only being a NaN is
    // asked of the result.
    Reg.WriteFloat("nan", std::nan(""));
    Reg.WriteBinaryData("bytes", AllBytes());
    Reg.WriteBinaryData("empty", "");
    Reg.WriteString("emptytext", "");
    Reg.WriteBool("yes", true);
  }
  TRegistryHive Hive(FileName);
  ASSERT_FALSE(Hive.ReadOnly()) << Hive.LoadError();
  TRegistry Reg(Hive);
  for (const std::string& K : TrickyNames) {
    if (K.empty() || K.find('\\') != std::string::npos) continue;
    SCOPED_TRACE("key " + K);
    ASSERT_TRUE(Reg.OpenKey("\\Software\\" + K, false));
    EXPECT_EQ(Reg.CurrentPath(), "Software\\" + K);
    // One comparison covers the spelling, the creation order and the empty name, and shows that no
    // two names were taken as equal.
    EXPECT_EQ(Reg.GetValueNames(), TrickyNames);
    for (const std::string& N : TrickyNames) EXPECT_EQ(Reg.ReadString(N), N + "=[value]\\" + N);
  }
  ASSERT_TRUE(Reg.OpenKey("\\Types", false));
  for (size_t I = 0; I < Ints.size(); ++I) EXPECT_EQ(Reg.ReadInteger("int" + std::to_string(I)), Ints[I]);
  for (size_t I = 0; I < Doubles.size(); ++I) {
    double D = Reg.ReadFloat("dbl" + std::to_string(I));
    // Compares bits, because == would accept 0.0 in place of -0.0.
    EXPECT_EQ(std::memcmp(&D, &Doubles[I], sizeof D), 0) << Doubles[I];
  }
  EXPECT_TRUE(std::isnan(Reg.ReadFloat("nan")));
  EXPECT_EQ(Reg.ReadBinaryData("bytes"), AllBytes());
  EXPECT_EQ(Reg.ReadBinaryData("empty"), "");
  // ReadString also returns "" for a missing value, so only the type shows that the empty text was
  // stored.
  EXPECT_EQ(Reg.GetDataType("emptytext"), TRegDataType::rdString);
  EXPECT_TRUE(Reg.ReadBool("yes"));
  // the file itself stays plain ASCII lines
  for (unsigned char C : iwtest::ReadFile(FileName)) EXPECT_TRUE(C == '\n' || (C >= 0x20 && C < 0x7F)) << int(C);
}

// Case folding reaches beyond ASCII here ("Ä" matches "ä"), and the spelling that first created a
// key or value is the one reported later.
TEST_F(RegistryFile, NamesCompareIgnoringCaseAndKeepTheirSpelling) {
  TRegistryHive Hive(FileName);
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey("Software\\Halvorn Tools\\Äpfel", true));
  Reg.WriteString("Language", "de");
  Reg.WriteString("LANGUAGE", "fr");  // the same value, written under another spelling
  Reg.WriteInteger("Größe", 1);
  EXPECT_EQ(Reg.GetValueNames(), (std::vector<std::string>{"Language", "Größe"}));
  EXPECT_EQ(Reg.ReadString("language"), "fr");
  EXPECT_EQ(Reg.ReadInteger("grÖße"), 1);
  // Opened under another spelling, but CurrentPath gives the stored one, without the leading
  // backslash.
  ASSERT_TRUE(Reg.OpenKey("\\software\\HALVORN TOOLS\\äPFEL", false));
  EXPECT_EQ(Reg.CurrentPath(), "Software\\Halvorn Tools\\Äpfel");
  EXPECT_TRUE(Reg.OpenKey("\\SOFTWARE", false));
  EXPECT_EQ(Reg.GetKeyNames(), (std::vector<std::string>{"Halvorn Tools"}));
}

TEST_F(RegistryFile, ValuesKeepCreationOrderAndKeysDeleteWithEverythingBelow) {
  TRegistryHive Hive(FileName);
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey("K", true));
  for (const char* N : {"c", "a", "b"}) Reg.WriteInteger(N, 1);
  Reg.WriteInteger("a", 2);  // overwriting keeps the place
  EXPECT_EQ(Reg.GetValueNames(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(Reg.DeleteValue("c"));
  // A deleted value loses its place: the order goes from c, a, b to a, b, and the new "c" is
  // appended to give a, b, c.
  Reg.WriteInteger("c", 3);
  EXPECT_EQ(Reg.GetValueNames(), (std::vector<std::string>{"a", "b", "c"}));
  // The path is relative to the current key "K", and the missing parent "Sub" is made along with
  // "Deeper".
  ASSERT_TRUE(Reg.CreateKey("Sub\\Deeper"));
  EXPECT_TRUE(Reg.HasSubKeys());
  EXPECT_TRUE(Reg.DeleteKey("SUB"));
  EXPECT_FALSE(Reg.KeyExists("Sub\\Deeper"));
  // The key went with the first call, so there is nothing left to delete and the result is false,
  // not an exception.
  EXPECT_FALSE(Reg.DeleteKey("Sub"));
  EXPECT_FALSE(Hive.DeleteKey(""));  // never the root
}

TEST_F(RegistryFile, ReadsOfMissingOrOtherTypedValuesRaise) {
  TRegistryHive Hive(FileName);
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey("K", true));
  Reg.WriteInteger("i", 5);
  Reg.WriteString("s", "x");
  Reg.WriteFloat("d", 1.5);
  Reg.WriteBinaryData("b", "\x01");
  // The reads are stored as functions so that each runs inside its own EXPECT_THROW, and one that
  // fails to raise does not hide the rest.
  struct TCase {
    const char* Name;
    std::function<void()> Read;
  };
  const TCase Cases[] = {
      {"string as integer", [&] { Reg.ReadInteger("s"); }},   {"integer as string", [&] { Reg.ReadString("i"); }},
      {"integer as double", [&] { Reg.ReadFloat("i"); }},     {"binary as double", [&] { Reg.ReadFloat("b"); }},
      {"double as binary", [&] { Reg.ReadBinaryData("d"); }}, {"missing integer", [&] { Reg.ReadInteger("x"); }},
      {"missing bool", [&] { Reg.ReadBool("x"); }},           {"missing double", [&] { Reg.ReadFloat("x"); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_THROW(C.Read(), ERegistryException);
  }
  // Strings are the exception to the rule above: a missing one reads as empty text, while a
  // missing integer, bool or double raises.
  EXPECT_EQ(Reg.ReadString("missing"), "");
  EXPECT_EQ(Reg.GetDataType("missing"), TRegDataType::rdUnknown);
  // a key opened for reading refuses writes
  ASSERT_TRUE(Reg.OpenKeyReadOnly("\\K"));
  EXPECT_THROW(Reg.WriteString("s", "y"), ERegistryException);
  EXPECT_EQ(Reg.ReadString("s"), "x");
  EXPECT_FALSE(Reg.OpenKey("\\Missing", false));
  // The failed OpenKey left the current key as it was, so a caller must check the result or go on
  // working in the old key.
  EXPECT_EQ(Reg.CurrentPath(), "K");
}

TEST_F(RegistryFile, SavesOnEveryChangeOrOnceAtTheEndOfABracket) {
  TRegistryHive Hive(FileName);
  // Making a hive on a missing file writes nothing. Creating the key below is the first change,
  // and it is saved at once.
  EXPECT_FALSE(std::filesystem::exists(FileName));
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey("K", true));
  EXPECT_TRUE(std::filesystem::exists(FileName)) << "the folder is made on the first save";
  {
    // Holds back saving until the end of the block, so both writes reach the file together.
    TRegistryUpdate Batch(Hive);
    Reg.WriteInteger("a", 1);
    Reg.WriteInteger("b", 2);
    // A separate hive looks at the disk in the middle of the bracket: "K" is already there, but
    // its values are not.
    EXPECT_EQ(TRegistryHive(FileName).FindValue("K", "a"), nullptr);
  }
  TRegistryHive Again(FileName);
  ASSERT_NE(Again.FindValue("K", "b"), nullptr);
  EXPECT_EQ(Again.FindValue("K", "b")->Int, 2);
}

TEST_F(RegistryFile, AFileThatCannotBeParsedIsKeptAndTheHiveRunsReadOnly) {
  // Each text breaks one rule of the format. 4294967296 is 2^32, one more than 32 bits can hold;
  // "abc" has three digits where each byte needs two; "a%5Cb" unescapes to a name containing the
  // separator; and "v" and "V" are the same name when case is ignored.
  const struct {
    const char* Name;
    std::string Text;
  } Cases[] = {
      {"no signature", "[K]\nv=dword:1\n"},
      {"foreign file", "\x89PNG\r\n\x1a\n"},
      {"newer format", "IdeaweaveRegistry 2\n"},
      {"value outside a key", "IdeaweaveRegistry 1\nv=dword:1\n"},
      {"bad escape", "IdeaweaveRegistry 1\n[K]\nv%4=string:x\n"},
      {"escape at the end", "IdeaweaveRegistry 1\n[K]\nv=string:x%\n"},
      {"bad integer", "IdeaweaveRegistry 1\n[K]\nv=dword:12x\n"},
      {"integer too large", "IdeaweaveRegistry 1\n[K]\nv=dword:4294967296\n"},
      {"odd hexadecimal", "IdeaweaveRegistry 1\n[K]\nv=binary:abc\n"},
      {"bad number", "IdeaweaveRegistry 1\n[K]\nv=double:1,5\n"},
      {"unknown type", "IdeaweaveRegistry 1\n[K]\nv=qword:1\n"},
      {"no type", "IdeaweaveRegistry 1\n[K]\nv=1\n"},
      {"key listed twice", "IdeaweaveRegistry 1\n[K]\n[k]\n"},
      {"value listed twice", "IdeaweaveRegistry 1\n[K]\nv=dword:1\nV=dword:2\n"},
      {"empty key name", "IdeaweaveRegistry 1\n[a\\\\b]\n"},
      {"separator inside a name", "IdeaweaveRegistry 1\n[a%5Cb]\n"},
      {"unterminated key", "IdeaweaveRegistry 1\n[K\n"},
      {"empty file", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Nothing is saved before this point, so the folder has to be made here. Later rounds find it
    // in place, which is no error.
    std::filesystem::create_directories(Dir.File("cfg"));
    iwtest::WriteFile(FileName, C.Text);
    {
      TRegistryHive Hive(FileName);
      EXPECT_TRUE(Hive.ReadOnly());
      EXPECT_FALSE(Hive.LoadError().empty());
      // Taking the notices also empties the queue, so the check at the end of the round proves
      // that the writes, the flush and the end of the hive added none.
      auto Notices = TakePendingNotices();
      ASSERT_EQ(Notices.size(), 1u);
      EXPECT_NE(Notices[0].Text.find(FileName), std::string::npos);
      // Nothing of a half-read file is kept: in "bad integer" the key "K" is read before the
      // faulty line, yet the tree is empty.
      EXPECT_EQ(Hive.GetKeyNames(""), std::vector<std::string>{});
      TRegistry Reg(Hive);
      ASSERT_TRUE(Reg.OpenKey("New", true));
      Reg.WriteString("v", "kept in memory");  // no exception: the session goes on
      EXPECT_EQ(Reg.ReadString("v"), "kept in memory");
      Hive.Flush();
    }
    // Checked after the hive is gone, so saving at destruction would show here too.
    EXPECT_EQ(iwtest::ReadFile(FileName), C.Text);
    EXPECT_TRUE(TakePendingNotices().empty());
  }
}

TEST_F(RegistryFile, TheNoticeWaitsForTheHandlerThatShowsIt) {
  std::filesystem::create_directories(Dir.File("cfg"));
  iwtest::WriteFile(FileName, "garbage");
  TRegistryHive Hive(FileName);
  std::vector<std::string> Shown;
  // No handler was set when the load failed, so the notice was queued. Setting one delivers it at
  // once.
  SetNoticeHandler([&](const TNotice& N) { Shown.push_back(N.Text); });
  // The handler refers to the local vector Shown, so it has to be removed before the test returns.
  SetNoticeHandler(nullptr);
  ASSERT_EQ(Shown.size(), 1u);
  // The signature is expected on the first line, so that is the line the message names.
  EXPECT_NE(Shown[0].find("line 1"), std::string::npos) << Shown[0];
}

TEST_F(RegistryFile, AFailedSaveRaisesAndKeepsTheOldFile) {
  TRegistryHive Hive(FileName);
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey("K", true));
  Reg.WriteString("v", "old");
  const std::string Before = iwtest::ReadFile(FileName);
  {
    // a full disk, as far as this process can tell (also for root)
    struct rlimit Old {
    }, Small{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
    // The copy keeps the hard limit. Only the soft one is lowered, which an ordinary process may
    // raise again afterwards.
    Small = Old;
    // Big enough for the small file saved so far, too small for the 10000 characters written
    // below.
    Small.rlim_cur = 4096;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the hive can report.
    auto OldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    EXPECT_THROW(Reg.WriteString("v", std::string(10000, 'n')), ERegistryException);
    ::setrlimit(RLIMIT_FSIZE, &Old);
    ::signal(SIGXFSZ, OldHandler);
  }
  EXPECT_EQ(iwtest::ReadFile(FileName), Before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.File("cfg")), std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left";
  // The new value stays in memory and stays marked as unsaved, which is why the plain Flush below
  // can write it once the limit is lifted.
  EXPECT_TRUE(Hive.Modified());
  Hive.Flush();  // the change is still pending and saved now
  EXPECT_EQ(TRegistryHive(FileName).FindValue("K", "v")->Data, std::string(10000, 'n'));
}

// Two hives on one file, as two instances of the program: A saves its changes one by one, then B,
// which read the file before A's changes, saves its own at the end of a bracket.
TEST_F(RegistryFile, TwoHivesOnOneFileKeepEachOthersChanges) {
  using TActions = std::function<void(TRegistry&)>;  // on the key "K"
  // All cases start from x=0, y=0 and Sub\z=0. A save replays only the hive's own changes on the
  // file as it is then. So when B writes x=0, the value it had read, nothing is replayed and A's
  // x=1 survives.
  const struct {
    const char* Name;
    TActions A, B;
    std::string Expected;
  } Cases[] = {
      {"each sets its own value", [](TRegistry& R) { R.WriteInteger("x", 1); },
       [](TRegistry& R) { R.WriteInteger("y", 2); }, "[K]\nx=dword:1\ny=dword:2\n[K\\Sub]\nz=dword:0\n"},
      {"both set a value: the later save wins",
       [](TRegistry& R) {
         // A's y=1 survives although B still holds y=0 in memory, because B never wrote y. Both
         // wrote x, so B's later 2 replaces A's 1.
         R.WriteInteger("x", 1);
         R.WriteInteger("y", 1);
       },
       [](TRegistry& R) { R.WriteInteger("x", 2); }, "[K]\nx=dword:2\ny=dword:1\n[K\\Sub]\nz=dword:0\n"},
      {"a value written back as it was read is no change", [](TRegistry& R) { R.WriteInteger("x", 1); },
       [](TRegistry& R) { R.WriteInteger("x", 0); }, "[K]\nx=dword:1\ny=dword:0\n[K\\Sub]\nz=dword:0\n"},
      {"a deleted value stays deleted", [](TRegistry& R) { R.DeleteValue("y"); },
       [](TRegistry& R) { R.WriteInteger("x", 2); }, "[K]\nx=dword:2\n[K\\Sub]\nz=dword:0\n"},
      {"a deleted key stays deleted", [](TRegistry& R) { R.DeleteKey("Sub"); },
       [](TRegistry& R) { R.WriteInteger("y", 2); }, "[K]\nx=dword:0\ny=dword:2\n"},
      {"keys made on both sides", [](TRegistry& R) { R.CreateKey("\\NewA"); },
       [](TRegistry& R) { R.CreateKey("NewB"); },
       "[K]\nx=dword:0\ny=dword:0\n[K\\Sub]\nz=dword:0\n[K\\NewB]\n[NewA]\n"},
      {"changes are replayed in their order", [](TRegistry& R) { R.WriteInteger("y", 1); },
       [](TRegistry& R) {
         // Replayed on a file where A has set y=1: deleting and rewriting x moves it behind y, and
         // deleting and remaking "Sub" leaves it without z. In another order, x or "Sub" would end
         // up missing.
         R.DeleteValue("x");
         R.WriteInteger("x", 3);
         R.DeleteKey("Sub");
         R.CreateKey("Sub");
       },
       "[K]\ny=dword:1\nx=dword:3\n[K\\Sub]\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::create_directories(Dir.File("cfg"));
    iwtest::WriteFile(FileName, "IdeaweaveRegistry 1\n[K]\nx=dword:0\ny=dword:0\n[K\\Sub]\nz=dword:0\n");
    // Both hives are made before either changes anything, so B's picture of the file is out of
    // date when it saves.
    TRegistryHive A(FileName), B(FileName);
    TRegistry RA(A), RB(B);
    // Opened without leave to create, so that opening is not itself a change to be saved.
    ASSERT_TRUE(RA.OpenKey("K", false));
    ASSERT_TRUE(RB.OpenKey("K", false));
    C.A(RA);
    {
      TRegistryUpdate Batch(B);
      C.B(RB);
    }
    const std::string Expected = "IdeaweaveRegistry 1\n" + C.Expected;
    EXPECT_EQ(iwtest::ReadFile(FileName), Expected);
    // Saving also brings A's changes into B's memory. A is not compared, since it saved before B
    // did.
    EXPECT_EQ(B.SaveToText(), Expected) << "the saving hive holds the merged tree";
    EXPECT_EQ(TRegistryHive(FileName).SaveToText(), Expected);
  }
  EXPECT_TRUE(TakePendingNotices().empty());
}

TEST_F(RegistryFile, AFileThatCannotBeReadAtSaveTimeIsNotOverwritten) {
  TRegistryHive Hive(FileName);
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey("K", true));
  Reg.WriteString("v", "mine");
  // Replaces the file behind the hive's back with text that does not parse.
  iwtest::WriteFile(FileName, "garbage written by someone else");
  // A save reads the file again to merge with it. When that fails it raises and writes nothing,
  // since overwriting would destroy what the other writer left.
  EXPECT_THROW(Reg.WriteString("w", "later"), ERegistryException);
  EXPECT_EQ(iwtest::ReadFile(FileName), "garbage written by someone else");
  EXPECT_TRUE(Hive.Modified());
  // once the file can be read again, the pending change is saved on top of it
  iwtest::WriteFile(FileName, "IdeaweaveRegistry 1\n[Other]\n");
  Hive.Flush();
  // "v" is gone because it had been saved earlier and was no longer pending. Only "w" is replayed,
  // and its key "K" is made again behind "Other", which came from the file.
  EXPECT_EQ(iwtest::ReadFile(FileName), "IdeaweaveRegistry 1\n[Other]\n[K]\nw=string:later\n");
}

// The saving process of the next test: this program started again, with the file and the pipe to
// report on in its environment. A fork would copy a process whose other threads may hold locks.
const std::string KilledSaveA(300000, 'a'), KilledSaveB(200000, 'b');

// Never returns once started with both variables set, so in an ordinary run, where they are
// absent, it must skip.
TEST(RegistrySaver, SavesUntilKilled) {
  const char* File = std::getenv("IW_REGISTRY_SAVER_FILE");
  const char* Ready = std::getenv("IW_REGISTRY_SAVER_READY");
  if (!File || !Ready) GTEST_SKIP() << "only started by the killed-while-saving test";
  TRegistryHive Hive(File);
  TRegistry Reg(Hive);
  Reg.OpenKey("K", true);
  // The number stays valid in this process because a descriptor from a plain pipe() is inherited
  // across the spawn.
  const int ReadyFd = std::atoi(Ready);
  for (unsigned I = 0;; ++I) {
    // Even rounds write B and odd ones A, so each write is a real change. The first is B because
    // the parent left A in the file.
    Reg.WriteString("v", I % 2 ? KilledSaveA : KilledSaveB);
    // Reported after the first save has finished, and only once, as the parent reads a single
    // byte.
    if (I == 0) (void)!::write(ReadyFd, "r", 1);
  }
}

TEST_F(RegistryFile, AProcessKilledWhileSavingLeavesTheOldOrTheNewFile) {
  const std::string& A = KilledSaveA;
  const std::string& B = KilledSaveB;
  {
    // Puts a complete file in place first, so even the earliest kill has an old state to fall back
    // on.
    TRegistryHive Hive(FileName);
    TRegistry Reg(Hive);
    ASSERT_TRUE(Reg.OpenKey("K", true));
    Reg.WriteString("v", A);
  }
  // The fixed seed repeats the same delays in each run, though where a kill falls within a save
  // still depends on the machine.
  std::mt19937 Rng(20240611);
  int Interrupted = 0;
  for (int Round = 0; Round < 30; ++Round) {
    int Ready[2];
    ASSERT_EQ(::pipe(Ready), 0);
    std::vector<std::string> Env = {"IW_REGISTRY_SAVER_FILE=" + FileName,
                                    "IW_REGISTRY_SAVER_READY=" + std::to_string(Ready[1])};
    // The rest of the environment is passed on, except the test framework's own variables, which
    // could change what the child runs or reports.
    for (char** E = environ; *E; ++E)
      if (!std::string_view(*E).starts_with("GTEST_")) Env.emplace_back(*E);
    // Holds pointers into the strings of Env, so it is filled only when Env is complete. A later
    // emplace_back could move them.
    std::vector<char*> EnvP;
    for (std::string& E : Env) EnvP.push_back(E.data());
    EnvP.push_back(nullptr);
    // The running program's own binary, with a filter that narrows the child to the saver test.
    // These are strings and not literals because argv takes pointers to modifiable characters.
    std::string Self = "/proc/self/exe", Filter = "--gtest_filter=RegistrySaver.SavesUntilKilled";
    char* Argv[] = {Self.data(), Filter.data(), nullptr};
    pid_t Pid = 0;
    ASSERT_EQ(::posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv, EnvP.data()), 0);
    ::close(Ready[1]);
    // The parent has closed its copy of the write end, so if the child dies before reporting, the
    // read returns 0 and the test fails instead of hanging.
    char Byte = 0;
    ASSERT_EQ(::read(Ready[0], &Byte, 1), 1);  // the saver is saving in a loop now
    ::close(Ready[0]);
    ::usleep(Rng() % 60000);  // a save takes some tens of ms in the sanitizer build
    ::kill(Pid, SIGKILL);
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    // The child has been waited for, so nothing writes to the file any more when it is loaded
    // here.
    TRegistryHive Hive(FileName);
    ASSERT_FALSE(Hive.ReadOnly()) << "round " << Round << ": " << Hive.LoadError();
    const TRegValue* V = Hive.FindValue("K", "v");
    ASSERT_NE(V, nullptr);
    // The two values differ in letter and in length, 300000 and 200000, so a cut or mixed file
    // matches neither.
    EXPECT_TRUE(V->Data == A || V->Data == B) << "round " << Round << ": " << V->Data.size() << " bytes";
    for (auto& E : std::filesystem::directory_iterator(Dir.File("cfg")))
      if (E.path().filename() != "registry.txt") {
        // A file beside the registry means the kill came before the temporary one was put in
        // place. It is removed so that the next round counts only its own.
        ++Interrupted;
        std::filesystem::remove(E.path());
      }
  }
  // Printed and not checked, because the count depends on timing. A count of 0 would mean that no
  // kill hit the critical moment.
  std::cout << Interrupted << " of 30 kills came while a temporary file was open\n";
}

TEST(RegistryText, EscapingCoversTheLineSyntax) {
  // Spaces are escaped at the ends but not inside "plain Name", "%" itself becomes "%25" so that
  // unescaping is unambiguous, and other text goes byte by byte, so "ü" gives two escapes.
  const struct {
    std::string In, Out;
  } Cases[] = {
      {"plain Name", "plain Name"},
      {"a=b", "a%3Db"},
      {"[k]", "%5Bk%5D"},
      {"a\\b", "a%5Cb"},
      {"50%", "50%25"},
      {" x ", "%20x%20"},
      {"\r\n", "%0D%0A"},
      {"ü", "%C3%BC"},
      {";c", "%3Bc"},
      {"", ""},
      {std::string("\0z", 2), "%00z"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(RegistryEscape(C.In), C.Out);
    std::string Back;
    ASSERT_TRUE(RegistryUnescape(C.Out, Back));
    EXPECT_EQ(Back, C.In);
  }
  std::string Out;
  // An escape needs two hexadecimal digits: "G" is not one, and "%4" ends after the first.
  EXPECT_FALSE(RegistryUnescape("%G0", Out));
  EXPECT_FALSE(RegistryUnescape("%4", Out));
}

TEST(RegistryText, AHandWrittenFileIsReadLeniently) {
  // Without a file name the hive lives in memory only, so text can be loaded and saved with no
  // file involved.
  TRegistryHive Hive;
  std::string Error;
  // Accepts what an editor may leave behind: a byte order mark, CRLF line ends, comments, blank
  // lines, capital hexadecimal digits and unescaped UTF-8. The root "[]" may also come after other
  // keys.
  ASSERT_TRUE(
      Hive.LoadFromText("\xEF\xBB\xBFIdeaweaveRegistry 1\r\n; a comment\r\n\r\n[A\\B]\r\nv=binary:0A0b\r\n"
                        "raw=string:Grüße\r\n[]\r\nr=dword:-7\r\n",
                        Error))
      << Error;
  EXPECT_TRUE(Hive.KeyExists("a"));  // a parent is made for a child listed alone
  EXPECT_EQ(Hive.FindValue("A\\B", "v")->Data, "\x0a\x0b");
  EXPECT_EQ(Hive.FindValue("A\\B", "raw")->Data, "Grüße");
  EXPECT_EQ(Hive.FindValue("", "r")->Int, -7);
  // and written back in the canonical form
  EXPECT_EQ(Hive.SaveToText(),
            "IdeaweaveRegistry 1\n[]\nr=dword:-7\n[A]\n[A\\B]\nv=binary:0a0b\nraw=string:Gr%C3%BC%C3%9Fe\n");
}

TEST(RegistryIniFile, SectionsAreSubkeysOfStringValues) {
  TRegistryHive Hive;
  TRegistryIniFile Ini(Hive, "Software\\App");
  Ini.WriteString("Shortcuts\\Editor", "Copy", "Ctrl+C");
  // The empty section name means the base key "Software\App" itself.
  Ini.WriteString("", "Root", "r");
  // Lists direct subkeys only, so "Editor", one level further down, does not appear.
  EXPECT_EQ(Ini.ReadSections(), std::vector<std::string>{"Shortcuts"});
  EXPECT_EQ(Ini.ReadSection("shortcuts\\editor"), std::vector<std::string>{"Copy"});
  EXPECT_EQ(Ini.ReadString("", "root", "?"), "r");
  EXPECT_EQ(Ini.ReadString("Shortcuts\\Editor", "Paste", "dflt"), "dflt");
  // Works on the same hive as Ini, to store typed values next to its strings.
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey("\\Software\\App", false));
  Reg.WriteInteger("Count", 12);
  Reg.WriteBinaryData("Blob", "x");
  // An integer is turned into decimal text for the caller. Binary data has no such text, so the
  // next read gives the default.
  EXPECT_EQ(Ini.ReadString("", "Count", "?"), "12");
  EXPECT_EQ(Ini.ReadString("", "Blob", "?"), "?");
  EXPECT_TRUE(Ini.ValueExists("Shortcuts\\Editor", "copy"));
  Ini.DeleteKey("Shortcuts\\Editor", "Copy");
  EXPECT_FALSE(Ini.ValueExists("Shortcuts\\Editor", "Copy"));
  Ini.EraseSection("Shortcuts");
  EXPECT_FALSE(Ini.SectionExists("Shortcuts"));
  // The base key remains after its sections are erased.
  EXPECT_TRUE(Ini.SectionExists(""));
}

TEST(UserRegistry, AFileWrittenByAnotherRunIsReadBackExactly) {
  iwtest::TTempDir Home;
  // The home directory is moved to a temporary one and the other variable is unset, so that
  // neither this process nor the programs it starts touches the real user's settings.
  iwtest::TScopedEnv H("HOME", Home.Path().c_str());
  iwtest::TScopedEnv C("XDG_CONFIG_HOME", nullptr);
  // Comes after the environment is set, so that the user registry opened below is looked up in the
  // temporary home.
  ResetUserRegistry();
  const std::string Tricky = "Dé=[x]\\y;%20 end ";
  // Keys are given relative to the program's own root, with or without a leading backslash:
  // "\UIStyle" is read back below the same root as "UILanguage".
  const struct {
    std::vector<std::string> Args;
  } Runs[] = {
      {{"reg-set", "UILanguage", "Language", "string", Tricky}},
      {{"reg-set", "\\UIStyle", "DarkMode", "dword", "1"}},
      {{"reg-set", "Shortcuts\\Editor", "Größe=[1]", "dword", "-5"}},
      {{"reg-set", "Shortcuts\\Editor", "All", "dword", "4294967295"}},
      {{"reg-set", "Blobs", "B", "binary", "00ff7F80"}},
      {{"reg-set", "Blobs", "D", "double", "0.1"}},
  };
  // Each entry is a process of its own, so a value is found at the end only if the later runs kept
  // what the earlier ones had saved.
  for (const auto& R : Runs) {
    std::vector<std::string> Args{IW_IWDEV_PATH};
    Args.insert(Args.end(), R.Args.begin(), R.Args.end());
    auto Result = iwtest::RunProgram(Args);
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  }
  EXPECT_EQ(UserRegistryFileName(), Home.Path() + "/.config/HalvornTools/Ideaweave/registry.txt");
  TRegistry Reg;
  ASSERT_FALSE(Reg.Hive().ReadOnly()) << Reg.Hive().LoadError();
  const std::string Root = "\\Software\\Halvorn Tools\\Ideaweave\\2.0";
  ASSERT_TRUE(Reg.OpenKey(Root + "\\UILanguage", false));
  EXPECT_EQ(Reg.ReadString("Language"), Tricky);
  ASSERT_TRUE(Reg.OpenKey(Root + "\\UIStyle", false));
  EXPECT_EQ(Reg.ReadInteger("DarkMode"), 1);
  ASSERT_TRUE(Reg.OpenKey(Root + "\\Shortcuts\\Editor", false));
  EXPECT_EQ(Reg.ReadInteger("größe=[1]"), -5);
  // 4294967295 has all 32 bits set, which is -1 as a signed integer.
  EXPECT_EQ(Reg.ReadInteger("All"), -1);
  EXPECT_EQ(Reg.GetValueNames(), (std::vector<std::string>{"Größe=[1]", "All"}));
  ASSERT_TRUE(Reg.OpenKey(Root + "\\Blobs", false));
  // The length is given because the first byte is zero, and a plain literal would stop there.
  EXPECT_EQ(Reg.ReadBinaryData("B"), std::string("\x00\xff\x7f\x80", 4));
  // Exact equality is right here: the saved text must lead back to the same double.
  EXPECT_EQ(Reg.ReadFloat("D"), 0.1);

  // and the other way round: what this run writes, the driver reads and lists
  Reg.WriteString("Back", "x=y");
  // The write above was saved at once, so a new process sees it, even with key and value named in
  // another case.
  auto Get = iwtest::RunProgram({IW_IWDEV_PATH, "reg-get", "blobs", "BACK"});
  EXPECT_EQ(Get.ExitCode, 0);
  EXPECT_EQ(Get.Out, "x=y\n");
  EXPECT_EQ(iwtest::RunProgram({IW_IWDEV_PATH, "reg-get", "Blobs", "Missing"}).ExitCode, 1);
  auto Dump = iwtest::RunProgram({IW_IWDEV_PATH, "reg-dump"});
  EXPECT_EQ(Dump.ExitCode, 0) << Dump.Err;
  // Keys are listed in order of name, not of creation, and relative to the program's root. Values
  // keep creation order, so "Back" follows "D". Names and texts appear unescaped, unlike in the
  // file.
  EXPECT_EQ(Dump.Out,
            "[]\n"
            "[Blobs]\nB=binary:00ff7f80\nD=double:0.1\nBack=string:x=y\n"
            "[Shortcuts]\n[Shortcuts\\Editor]\nGröße=[1]=dword:-5\nAll=dword:-1\n"
            "[UILanguage]\nLanguage=string:" +
                Tricky +
                "\n"
                "[UIStyle]\nDarkMode=dword:1\n");
  ResetUserRegistry();
}
