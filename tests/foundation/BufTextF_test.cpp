// The buffered text file: line reading across refills, encodings and atomic replacement.
#include "foundation/BufTextF.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "TestKit.h"
#include "platform/Files.h"

using namespace iw;

namespace {
// Reads the whole file line by line. Eof is asked before each ReadLine because reading past the
// last line raises an exception; an empty file, or one with only a mark, therefore gives an empty
// vector.
std::vector<std::string> ReadLines(const std::string& File, int BufferSize) {
  TBufTextFile F(File, BufferSize, btfUtf8, TBufTextFileMode::bfmRead);
  std::vector<std::string> Lines;
  while (!F.Eof()) Lines.push_back(F.ReadLine());
  // The reader's own counter must agree with the lines it handed out, so every sample of the table
  // below checks it as well.
  EXPECT_EQ(F.GetLineCount(), static_cast<int>(Lines.size()));
  return Lines;
}

// Counts the direct entries of a directory, which reveals a temporary file left beside the target.
// A subdirectory counts as one entry and is not entered.
int CountFiles(const std::string& Dir) {
  int N = 0;
  for (auto& E : std::filesystem::directory_iterator(Dir)) ++N, (void)E;
  return N;
}

// Passes only for the misuse error with its exact message. Handlers are tried in order, so the one
// for EFileError has to stand before the one for Exception to report a file error as the wrong
// kind.
void ExpectIllegal(const std::function<void()>& F) {
  try {
    F();
    ADD_FAILURE() << "no exception";
  } catch (const EFileError&) {
    ADD_FAILURE() << "file error instead of the illegal operation";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Illegal buffered text file operation");
  }
}
}  // namespace

TEST(BufTextFile, ReadsLinesWhateverTheBufferSize) {
  iwtest::TTempDir Dir;
  struct {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Lines;
  } Cases[] = {
      {"crlf", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"lfcr pairs count once", "ab\n\rcd\n\r", {"ab", "cd"}},
      {"lone breaks", "a\rb\nc", {"a", "b", "c"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"utf-8 mark",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\r\n",
       {"caf\xC3\xA9"}},
      {"only the mark", "\xEF\xBB\xBF", {}},
      {"valid utf-8 without mark", "\xE6\x97\xA5\r\n\xF0\x9F\x98\x80", {"\xE6\x97\xA5", "\xF0\x9F\x98\x80"}},
      {"windows-1252 without mark", "caf\xE9\r\n\x80", {"caf\xC3\xA9", "\xE2\x82\xAC"}},
      // As the whole-text decoder reads it: a bad byte among more good sequences stays UTF-8 and
      // is read as Windows-1252.
      {"utf-8 without mark damaged in one place",
       "\xC3\xA9\xC3\xA9\r\n\xC3\xA9\xC3\xA9\xE2",
       {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA2"}},
      {"utf-8 with a stray byte in another line",
       "\xC3\xA9t\xC3\xA9\r\nna\xEFve",
       {"\xC3\xA9t\xC3\xA9", "na\xC3\xAFve"}},
      {"empty", "", {}},
  };
  for (auto& C : Cases) {
    const std::string F = Dir.File("in.txt");
    iwtest::WriteFile(F, C.Bytes);
    // With tiny buffers a CR LF pair, the three-byte mark or a four-byte character can fall across
    // a refill; 16384 is larger than any of the samples. The result must not depend on the size.
    for (int Size : {1, 2, 3, 5, 16384}) EXPECT_EQ(ReadLines(F, Size), C.Lines) << C.Name << " buffer " << Size;
  }
}

TEST(BufTextFile, RefusesWideEncodingsAndMisuse) {
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("w.txt");
  // The length of 4 keeps the zero byte, at which a plain C string would end. The literal is split
  // because the letter a would otherwise be read as a further hex digit of the escape before it.
  iwtest::WriteFile(F, std::string("\xFF\xFE"
                                   "a\0",
                                   4));
  EXPECT_THROW(TBufTextFile(F, 16, btfUtf8, TBufTextFileMode::bfmRead), EUnsupportedTextEncoding);
  iwtest::WriteFile(F, std::string("a\0\r\0\n\0b\0", 8));  // UTF-16 without a mark
  EXPECT_THROW(TBufTextFile(F, 16, btfUtf8, TBufTextFileMode::bfmRead), EUnsupportedTextEncoding);
  iwtest::WriteFile(F, "x\r\n");
  ExpectIllegal([&] { TBufTextFile(F, 0, btfUtf8, TBufTextFileMode::bfmRead); });
  // A mode value outside the named ones must be refused as an illegal operation, just like the
  // buffer size of 0 above.
  ExpectIllegal([&] { TBufTextFile(F, 16, btfUtf8, static_cast<TBufTextFileMode>(2)); });
  TBufTextFile R(F, 16, btfUtf8, TBufTextFileMode::bfmRead);
  ExpectIllegal([&] { R.Write("x"); });
  EXPECT_EQ(R.ReadLine(), "x");
  // The file holds one line: the final CR LF ends it and does not open an empty second one. The
  // second read is therefore illegal until Reset goes back to the start.
  ExpectIllegal([&] { R.ReadLine(); });
  R.Reset();
  EXPECT_EQ(R.ReadLine(), "x");
  EXPECT_THROW(TBufTextFile(Dir.File("missing"), 16, btfUtf8, TBufTextFileMode::bfmRead), EFileError);
}

TEST(BufTextFile, CreatesUtf8WithMarkOrWithoutAsAnsi) {
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("out.txt");
  {
    // The output is nine bytes, three for the mark and three for each line, so it cannot fit into
    // this buffer at once.
    TBufTextFile W(F, 3, btfUtf8, TBufTextFileMode::bfmCreate);
    W.WriteLine("x");
    W.WriteLine("y");
    W.Close();
    ExpectIllegal([&] { W.WriteLine("late"); });
  }
  EXPECT_EQ(ReadFileBytes(F), "\xEF\xBB\xBFx\r\ny\r\n");
  {
    // Here btfAnsi only leaves out the mark. The text is still written as UTF-8, so the accented
    // letter keeps its two bytes.
    TBufTextFile W(F, 16384, btfAnsi, TBufTextFileMode::bfmCreate);
    W.Write("caf\xC3\xA9");
    W.Write("\xFF");  // not UTF-8: written as U+FFFD
    W.Close();
  }
  EXPECT_EQ(ReadFileBytes(F), "caf\xC3\xA9\xEF\xBF\xBD");
  {
    TBufTextFile W(F, 16, btfUtf8, TBufTextFileMode::bfmCreate);
    W.WriteLine("discarded");
    W.Reset();  // the mark is written again after a reset
    W.WriteLine("kept");
    W.Close();
  }
  EXPECT_EQ(ReadFileBytes(F), "\xEF\xBB\xBFkept\r\n");
}

TEST(BufTextFile, ReplacesAtomicallyOnlyOnASuccessfulClose) {
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("doc.xml");
  iwtest::WriteFile(F, "old");
  ::chmod(F.c_str(), 0600);
  // The exception leaves the block without Close, so the destructor has to discard the output. The
  // four-byte buffer has overflowed many times by then, which shows that flushed data does not go
  // to the target either.
  try {
    TBufTextFile W(F, 4, btfUtf8, TBufTextFileMode::bfmCreate);
    for (int I = 0; I < 100; ++I) W.WriteLine("new content that spills over many buffers");
    throw std::runtime_error("failure on the way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ReadFileBytes(F), "old");
  EXPECT_EQ(CountFiles(Dir.Path()), 1);  // no temporary file left behind

  {
    TBufTextFile W(F, 4, btfUtf8, TBufTextFileMode::bfmWrite);
    W.WriteLine("new");
    EXPECT_EQ(ReadFileBytes(F), "old");  // nothing visible before Close
    W.Close();
  }
  EXPECT_EQ(ReadFileBytes(F), "\xEF\xBB\xBFnew\r\n");
  struct stat St {};
  ASSERT_EQ(::stat(F.c_str(), &St), 0);
  // The replacement keeps the permissions set on the old file instead of getting default ones.
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  EXPECT_EQ(CountFiles(Dir.Path()), 1);

  // a target that cannot be replaced: the failure is reported and nothing is left behind
  const std::string Sub = Dir.File("sub");
  std::filesystem::create_directory(Sub);
  iwtest::WriteFile(Sub + "/keep", "k");
  {
    TBufTextFile W(Sub, 16, btfUtf8, TBufTextFileMode::bfmCreate);
    W.WriteLine("x");
    EXPECT_THROW(W.Close(), EFileError);
  }
  EXPECT_EQ(ReadFileBytes(Sub + "/keep"), "k");
  // The two entries are doc.xml and sub; the file keep lies one level deeper and is not counted.
  EXPECT_EQ(CountFiles(Dir.Path()), 2);
  // bfmWrite needs an existing file. bfmCreate makes the file, but not the directories that lead
  // to it.
  EXPECT_THROW(TBufTextFile(Dir.File("missing"), 16, btfUtf8, TBufTextFileMode::bfmWrite), EFileError);
  EXPECT_THROW(TBufTextFile(Dir.File("no/dir/x"), 16, btfUtf8, TBufTextFileMode::bfmCreate), EFileError);
}

TEST(BufTextFile, AppendsWithoutAMark) {
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("log.txt");
  iwtest::WriteFile(F,
                    "\xEF\xBB\xBF"
                    "a\r\n");
  {
    // Appending needs no Close to keep its data, unlike the create mode above, where leaving the
    // block without Close drops everything.
    TBufTextFile W(F, 2, btfUtf8, TBufTextFileMode::bfmAppend);
    W.WriteLine("b");
    W.WriteLine("c");
  }  // the destructor writes what is left
  EXPECT_EQ(ReadFileBytes(F),
            "\xEF\xBB\xBF"
            "a\r\nb\r\nc\r\n");
  EXPECT_THROW(TBufTextFile(Dir.File("missing"), 16, btfUtf8, TBufTextFileMode::bfmAppend), EFileError);
}
