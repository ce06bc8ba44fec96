// Atomic replacement of files and writing whole buffers.
#include "platform/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestKit.h"

using namespace iw;

// Checks atomic file replacement, reading, whole-buffer writing and write-protection answers
// against real files, links, mounts and a pipe. The file tests put a state on disk in a scratch
// folder, call the function, then look at contents, modes and leftovers. Some steps depend on the
// effective user, because root may change owners, mount file systems and write into locked
// folders. Folders that were locked or mounted are set back before their scratch folder goes out
// of scope.
TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("a.txt");
  WriteFileAtomic(F, "one");
  ::chmod(F.c_str(), 0600);
  WriteFileAtomic(F, "two");
  EXPECT_EQ(ReadFileBytes(F), "two");
  struct stat St {};
  ASSERT_EQ(::stat(F.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  int Count = 0;
  for (auto& E : std::filesystem::directory_iterator(Dir.Path())) ++Count, (void)E;
  EXPECT_EQ(Count, 1);
}

TEST(Files, FailedReplacementKeepsTheOldFile) {
  struct TCase {
    const char* Name;
    // Prepares the file to be replaced under Dir; false when the case cannot be set up here.
    std::function<bool(const iwtest::TTempDir& Dir, std::string& File)> Setup;
    // The full disk case alone overrides this, with 256 KiB for a file system of 64 KiB, so the
    // space runs out during the write.
    std::string Data = "new";
  };
  const std::vector<TCase> Cases = {
      {"read-only file",
       [](const iwtest::TTempDir& Dir, std::string& File) {
         File = Dir.File("ro.txt");
         iwtest::WriteFile(File, "old");
         // The folder stays writable, so a rename over the file would succeed; the refusal has to
         // come from the file's own mode, for root as well.
         return ::chmod(File.c_str(), 0444) == 0;
       }},
      {"folder without write permission",
       [](const iwtest::TTempDir& Dir, std::string& File) {
         std::filesystem::create_directory(Dir.File("locked"));
         File = Dir.File("locked/f.txt");
         iwtest::WriteFile(File, "old");
         // root writes into any folder
         return ::chmod(Dir.File("locked").c_str(), 0555) == 0 && ::geteuid() != 0;
       }},
      {"link to a read-only file",
       [](const iwtest::TTempDir& Dir, std::string& File) {
         iwtest::WriteFile(Dir.File("target.txt"), "old");
         File = Dir.File("link.txt");
         // The link text is relative to the link's folder. The refusal must come from the mode of
         // the target, not of the link.
         return ::chmod(Dir.File("target.txt").c_str(), 0444) == 0 && ::symlink("target.txt", File.c_str()) == 0;
       }},
      {"full disk",
       [](const iwtest::TTempDir& Dir, std::string& File) {
         std::filesystem::create_directory(Dir.File("small"));
         // Mounting needs privileges, so for an ordinary user this case is usually passed over.
         if (::mount("tmpfs", Dir.File("small").c_str(), "tmpfs", 0, "size=64k") != 0) return false;
         File = Dir.File("small/f.txt");
         iwtest::WriteFile(File, "old");
         return true;
       },
       std::string(256 * 1024, 'x')},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    iwtest::TTempDir Dir;
    std::string File;
    // A case that cannot be set up is skipped without a failure. The chmod and umount at the end
    // of the loop run regardless and simply fail where their folder does not exist.
    const bool Ready = C.Setup(Dir, File);
    if (Ready) {
      EXPECT_THROW(WriteFileAtomic(File, C.Data), EFileError);
      EXPECT_EQ(ReadFileBytes(File), "old");
      int Count = 0;
      for (auto& E : std::filesystem::directory_iterator(std::filesystem::path(File).parent_path()))
        Count += E.path().filename().string().ends_with(".tmp");
      EXPECT_EQ(Count, 0) << "a temporary file was left";
    }
    ::chmod(Dir.File("locked").c_str(), 0755);
    ::umount(Dir.File("small").c_str());
  }

  iwtest::TTempDir Dir;
  EXPECT_THROW(WriteFileAtomic(Dir.File("missing/x.txt"), "x"), EFileError);
  const std::string F = Dir.File("keep.txt");
  WriteFileAtomic(F, "old");
  EXPECT_THROW(ReadFileBytes(Dir.File("missing.txt")), EFileError);
  // The limit of 2 is below the 3 bytes of "old": a file that is too long throws instead of coming
  // back cut short.
  EXPECT_THROW(ReadFileBytes(F, 2), EFileError);
  EXPECT_EQ(ReadFileBytes(F), "old");
  // Caught by hand rather than with EXPECT_THROW because the message is checked too.
  try {
    ::chmod(F.c_str(), 0444);
    WriteFileAtomic(F, "new");
    FAIL() << "a read-only file was replaced";
  } catch (const EFileError& E) {
    EXPECT_NE(E.Message.find("read-only"), std::string::npos) << E.Message;
  }
}

TEST(Files, ReplacingThroughALinkKeepsTheLinkModeOwnerAndGroup) {
  iwtest::TTempDir Dir;
  std::filesystem::create_directories(Dir.File("real"));
  std::filesystem::create_directories(Dir.File("docs"));
  const std::string Real = Dir.File("real/doc.txt"), Link = Dir.File("docs/doc.txt");
  iwtest::WriteFile(Real, "old");
  ASSERT_EQ(::chmod(Real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("../real/doc.txt", Link.c_str()), 0);
  // another group of the user's, where there is one (root may take any)
  gid_t Group = ::getegid();
  // chown takes plain numbers, so these ids need no account. For an ordinary user both values stay
  // the effective ones.
  if (::geteuid() == 0) Group = 4242;
  // root keeps another user's file that user's
  const uid_t Owner = ::geteuid() == 0 ? 4343 : ::geteuid();
  ASSERT_EQ(::chown(Real.c_str(), Owner, Group), 0);

  WriteFileAtomic(Link, "new");
  struct stat L {
  }, R{};
  ASSERT_EQ(::lstat(Link.c_str(), &L), 0);
  // A rename over the link itself would leave a regular file here; lstat does not follow the link,
  // so it would show.
  EXPECT_TRUE(S_ISLNK(L.st_mode));
  EXPECT_EQ(ReadFileBytes(Real), "new");
  ASSERT_EQ(::stat(Real.c_str(), &R), 0);
  EXPECT_EQ(R.st_mode & 07777, 0640u);
  EXPECT_EQ(R.st_gid, Group);
  EXPECT_EQ(R.st_uid, Owner);
  // The link text is joined to the link's folder as it stands, with the ".." kept.
  EXPECT_EQ(ReplacementTarget(Link), Dir.File("docs/../real/doc.txt"));

  // links that loop are refused
  ASSERT_EQ(::symlink("b", Dir.File("a").c_str()), 0);
  // a leads to b and b back to a, so following them never reaches a file.
  ASSERT_EQ(::symlink("a", Dir.File("b").c_str()), 0);
  EXPECT_THROW(WriteFileAtomic(Dir.File("a"), "x"), EFileError);
}

namespace {
// A handler has to exist: by default SIGUSR1 ends the process, and an ignored signal would not
// interrupt the write.
void IgnoreSignal(int) {}
}  // namespace

TEST(Files, WriteAllGoesOnAfterInterruptedAndPartialWrites) {
  // A blocked write into a full pipe that a signal interrupts returns early: with nothing written
  // (EINTR) or with part of the bytes. Either way every byte must arrive, once and in order.
  struct sigaction Action {
  }, Old{};
  Action.sa_handler = IgnoreSignal;  // no SA_RESTART, so the write really returns
  ASSERT_EQ(::sigaction(SIGUSR1, &Action, &Old), 0);
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  std::string Data(1 << 20, '\0');
  // The second term shifts the pattern by one per 4096 bytes, so no two such blocks are equal:
  // byte 0 is 0, byte 4096 is 1. A lost, repeated or swapped block therefore shows.
  for (size_t I = 0; I < Data.size(); ++I) Data[I] = static_cast<char>(I * 7 + I / 4096);
  // Taken before the reader starts, so that the signals go to the thread inside WriteAll.
  const pthread_t Writer = ::pthread_self();
  std::string Received;
  std::thread Reader([&] {
    // Nothing is read during these signals, about 40 ms, so the writer sits blocked on a full pipe
    // while they arrive.
    for (int I = 0; I < 20; ++I) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ::pthread_kill(Writer, SIGUSR1);
    }
    char Buf[65536];
    for (;;) {
      const ssize_t N = ::read(Pipe[0], Buf, sizeof Buf);
      if (N > 0)
        Received.append(Buf, static_cast<size_t>(N));
      else if (N == 0 || errno != EINTR)
        break;
    }
  });
  const int Code = WriteAll(Pipe[1], Data);
  ::close(Pipe[1]);
  // The write end must be closed before this, as the reader stops only at end of file; otherwise
  // the join would hang.
  Reader.join();
  ::close(Pipe[0]);
  ::sigaction(SIGUSR1, &Old, nullptr);
  EXPECT_EQ(Code, 0) << ErrnoText(Code);
  // Compared as a bool so that a failure prints two sizes and not a megabyte of bytes.
  EXPECT_TRUE(Received == Data) << Received.size() << " of " << Data.size() << " bytes";
}

TEST(Files, WriteAllAnswersTheErrorOfTheFailingWrite) {
  const int ReadOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(ReadOnly, 0);
  // The descriptor is open for reading only, so write fails with EBADF, which comes back as the
  // return value.
  EXPECT_EQ(WriteAll(ReadOnly, "x"), EBADF);
  EXPECT_EQ(WriteAll(ReadOnly, ""), 0);  // nothing to write, nothing tried
  ::close(ReadOnly);
}

TEST(Files, WriteProtectedLocationsAreTheOnesNoSaveCanReplace) {
  iwtest::TTempDir Dir;
  std::filesystem::create_directory(Dir.File("open"));
  iwtest::WriteFile(Dir.File("open/f.iw2"), "x");
  std::filesystem::create_directory(Dir.File("locked"));
  iwtest::WriteFile(Dir.File("locked/f.iw2"), "x");
  ASSERT_EQ(::chmod(Dir.File("locked").c_str(), 0555), 0);
  std::filesystem::create_directory(Dir.File("mount"));
  const bool Mounted = ::mount("tmpfs", Dir.File("mount").c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
  // The new.iw2 files do not exist, so their answer must come from the folder. An empty name
  // counts as not protected.
  const struct {
    std::string File;
    bool Protected;
  } Cases[] = {
      {Dir.File("open/f.iw2"), false},    {Dir.File("open/new.iw2"), false},
      {Dir.File("locked/f.iw2"), true},  // even for root, who may write into the folder
      {Dir.File("locked/new.iw2"), true}, {"", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(IsWriteProtectedLocation(C.File), C.Protected) << C.File;
  if (Mounted) {
    // Here the read-only mount decides, for a file not there yet and for the mounted folder
    // itself.
    EXPECT_TRUE(IsWriteProtectedLocation(Dir.File("mount/new.iw2")));
    EXPECT_TRUE(IsWriteProtectedLocation(Dir.File("mount")));
    ::umount(Dir.File("mount").c_str());
  }
  ::chmod(Dir.File("locked").c_str(), 0755);
}
