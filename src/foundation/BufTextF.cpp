// A text file read or written line by line through a byte buffer.
#include "foundation/BufTextF.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"
#include "platform/Utf8.h"

namespace iw {

// Reads or writes a text file line by line through one byte buffer. The mode picks the path at
// construction: reading settles the encoding first and then returns lines as UTF-8, write and
// create modes fill a temporary file, and append mode adds to the file itself. When reading,
// FBufPos and FBufLen bound the unread bytes; when writing, FBufLen counts the bytes still to be
// flushed. A written or created file takes the target's place only in Close; destroying the object
// without it discards the temporary file.
TBufTextFile::TBufTextFile(const std::string& FileName, int BufferSize, int EncodingChoice, TBufTextFileMode Mode)
    : FFileName(FileName), FMode(Mode) {
  if (BufferSize <= 0 || BufferSize > 65535) RaiseIllegal();
  // A mode cast from a number outside the enum is refused before a file is touched.
  switch (Mode) {
    case TBufTextFileMode::bfmRead:
    case TBufTextFileMode::bfmWrite:
    case TBufTextFileMode::bfmCreate:
    case TBufTextFileMode::bfmAppend:
      break;
    default:
      RaiseIllegal();
  }
  // For reading this is provisional, as StartReading puts the detected encoding in its place. For
  // writing it decides only whether a byte order mark goes in front.
  FEncoding = (EncodingChoice == 0 || EncodingChoice == 2) ? TTextEncodingKind::tekUtf8 : TTextEncodingKind::tekAnsi;
  FCapacity = static_cast<size_t>(BufferSize);
  FBuffer.resize(FCapacity);
  switch (Mode) {
    case TBufTextFileMode::bfmRead:
      OpenForReading();
      break;
    case TBufTextFileMode::bfmWrite:
    case TBufTextFileMode::bfmCreate:
      OpenForReplacing();
      break;
    case TBufTextFileMode::bfmAppend:
      OpenForAppending();
      break;
  }
}

TBufTextFile::~TBufTextFile() {
  if (FClosed || FFd < 0) return;
  // Lines still in the buffer would be lost if the file were closed without this flush.
  if (FMode == TBufTextFileMode::bfmAppend) {
    try {
      FlushBuffer();
    } catch (...) {
      // a destructor cannot report; Close is the way to learn of a failed write
    }
  }
  // Without Close the text may be incomplete, so the target keeps its old content.
  if (FMode == TBufTextFileMode::bfmWrite || FMode == TBufTextFileMode::bfmCreate) {
    DiscardTemporary();
    return;
  }
  ::close(FFd);
}

void TBufTextFile::RaiseIllegal() const {
  throw Exception("Illegal buffered text file operation");
}

void TBufTextFile::RaiseFileError(const char* What, int Code) const {
  throw EFileError(Format("%s \"%s\": %s", What, FFileName, ErrnoText(Code)));
}

// Can be called again without effect, because the descriptor and the name are reset once dealt
// with.
void TBufTextFile::DiscardTemporary() noexcept {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTempName.empty()) ::unlink(FTempName.c_str());
  FTempName.clear();
}

// ---------------------------------------------------------------------------------------------
// Reading

void TBufTextFile::OpenForReading() {
  FFd = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (FFd < 0) RaiseFileError("Cannot open file", errno);
  struct stat St {};
  // Opening a directory for reading succeeds on Linux, so it has to be caught here.
  if (::fstat(FFd, &St) != 0 || S_ISDIR(St.st_mode)) {
    // The code is taken before close, which may change errno. St starts zeroed, so after a failed
    // fstat it does not pass for a directory and errno is used.
    int E = S_ISDIR(St.st_mode) ? EISDIR : errno;
    ::close(FFd);
    FFd = -1;
    RaiseFileError("Cannot read file", E);
  }
  FFileSize = St.st_size;
  try {
    StartReading();
  } catch (...) {
    ::close(FFd);
    FFd = -1;
    throw;
  }
}

void TBufTextFile::StartReading() {
  FLineCount = 0;
  char Head[4];
  ssize_t N = ::pread(FFd, Head, sizeof Head, 0);
  if (N < 0) RaiseFileError("Cannot read file", errno);
  TTextEncodingKind Kind = DetectTextEncoding(std::string_view(Head, static_cast<size_t>(N)));
  // Line breaks are searched byte by byte, which does not work for encodings with wider units.
  if (TextEncodingUnitSize(Kind) > 1) throw EUnsupportedTextEncoding();
  FEncoding = Kind;
  FDataStart = TextEncodingBomLength(Kind);
  if (Kind == TTextEncodingKind::tekAnsi) {
    // Without a mark the whole file decides, as it does for a text read in one piece.
    TUtf8Likeness Checker;
    std::string Chunk(65536, '\0');
    int64_t Pos = 0;
    for (;;) {
      ssize_t R = ::pread(FFd, Chunk.data(), Chunk.size(), Pos);
      if (R < 0) {
        if (errno == EINTR) continue;
        RaiseFileError("Cannot read file", errno);
      }
      if (R == 0) break;
      // Like UTF-16 with a mark, UTF-16 without one is not read line by line.
      if (Pos == 0 && DetectUnmarkedUtf16(std::string_view(Chunk.data(), static_cast<size_t>(R)),
                                          static_cast<uint64_t>(FFileSize)) != TTextEncodingKind::tekAnsi)
        throw EUnsupportedTextEncoding();
      Checker.Feed(std::string_view(Chunk.data(), static_cast<size_t>(R)));
      // Advances by the bytes received, as pread may return less than a full chunk.
      Pos += R;
    }
    FAnsiIsUtf8 = Checker.Finish();
  }
  // pread does not move the file offset, so it is set here, past any mark; on a Reset this also
  // rewinds the file.
  if (::lseek(FFd, FDataStart, SEEK_SET) < 0) RaiseFileError("Cannot read file", errno);
  FBufFilePos = FDataStart;
  FBufLen = FBufPos = 0;
  FillBuffer();
}

bool TBufTextFile::FillBuffer() {
  // FBufFilePos is the file offset of the buffer's first byte. With a 3-byte mark and a full
  // 4096-byte buffer it is 3 at the first fill and 4099 at the second.
  FBufFilePos += static_cast<int64_t>(FBufLen);
  FBufLen = FBufPos = 0;
  for (;;) {
    ssize_t R = ::read(FFd, FBuffer.data(), FCapacity);
    if (R < 0) {
      if (errno == EINTR) continue;
      RaiseFileError("Cannot read file", errno);
    }
    FBufLen = static_cast<size_t>(R);
    // a file that shrank since it was opened ends where its bytes end
    if (R == 0) FFileSize = FBufFilePos;
    return R > 0;
  }
}

int TBufTextFile::PeekByte() {
  if (FBufPos >= FBufLen && !FillBuffer()) return -1;
  // The cast keeps byte 0xFF at 255, apart from the -1 that means end of file.
  return static_cast<unsigned char>(FBuffer[FBufPos]);
}

bool TBufTextFile::Eof() {
  if (FClosed) return true;
  if (IsWriteMode()) return true;
  // Compares with the size found at opening. A final line break adds no empty line: "a\r\n" is one
  // line, after which the position equals the size.
  return FBufFilePos + static_cast<int64_t>(FBufPos) >= FFileSize;
}

std::string TBufTextFile::ReadLine() {
  // Reading past the end raises, so callers ask Eof before each line.
  if (FClosed || IsWriteMode() || Eof()) RaiseIllegal();
  std::string Bytes;
  int Break = -1;
  // A line may span several buffers, so its pieces are collected until a break or the end of the
  // file, which also ends a last line without a break.
  for (;;) {
    if (FBufPos >= FBufLen && !FillBuffer()) break;
    const char* Start = FBuffer.data() + FBufPos;
    const char* End = FBuffer.data() + FBufLen;
    const char* P = Start;
    while (P < End && *P != '\r' && *P != '\n') ++P;
    Bytes.append(Start, static_cast<size_t>(P - Start));
    FBufPos += static_cast<size_t>(P - Start);
    if (P < End) {
      Break = *P;
      ++FBufPos;
      break;
    }
  }
  if (Break >= 0) {
    // Peeking refills an empty buffer, so a pair split between two buffers still counts as one
    // break. "\r\n" and "\n\r" are one break, "\n\n" is two.
    int Next = PeekByte();
    if ((Break == '\r' && Next == '\n') || (Break == '\n' && Next == '\r')) ++FBufPos;
  }
  ++FLineCount;
  // Decoding waits for the whole line, so a multi-byte character cut by a buffer boundary is
  // joined again first.
  if (FEncoding == TTextEncodingKind::tekAnsi)
    return FAnsiIsUtf8 ? DecodeUtf8WithCp1252Strays(Bytes) : Cp1252ToUtf8(Bytes);
  return SanitizeUtf8(Bytes);
}

// ---------------------------------------------------------------------------------------------
// Writing

void TBufTextFile::OpenForReplacing() {
  struct stat Old {};
  // Write mode needs an existing file; create mode does not.
  if (FMode == TBufTextFileMode::bfmWrite && ::stat(FFileName.c_str(), &Old) != 0)
    RaiseFileError("Cannot open file", errno);
  FTarget = ReplacementTarget(FFileName);
  TReplacementFile File = CreateReplacementFile(FTarget);
  FFd = File.Fd;
  FTempName = std::move(File.Name);
}

void TBufTextFile::OpenForAppending() {
  // Without O_CREAT a missing file is an error and is not created.
  FFd = ::open(FFileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (FFd < 0) RaiseFileError("Cannot open file", errno);
  // A mark belongs only at the start of a file, so none is written into the middle of this one.
  FBomWritten = true;
}

void TBufTextFile::FlushBuffer() {
  if (const int Code = WriteAll(FFd, std::string_view(FBuffer.data(), FBufLen)))
    RaiseFileError("Cannot write file", Code);
  FBufLen = 0;
}

void TBufTextFile::WriteBytes(const char* P, size_t N) {
  while (N > 0) {
    // Flushes only when more bytes follow a full buffer. With a capacity of 4, ten bytes go out as
    // 4 and 4, and the last 2 wait.
    if (FBufLen == FCapacity) FlushBuffer();
    size_t Take = std::min(N, FCapacity - FBufLen);
    std::copy(P, P + Take, FBuffer.data() + FBufLen);
    FBufLen += Take;
    P += Take;
    N -= Take;
  }
}

void TBufTextFile::Write(std::string_view S) {
  if (FClosed || !IsWriteMode()) RaiseIllegal();
  if (!FBomWritten) {
    // The mark goes out with the first Write, so a file closed without one stays empty.
    FBomWritten = true;
    if (FEncoding == TTextEncodingKind::tekUtf8) WriteBytes("\xEF\xBB\xBF", 3);
  }
  if (IsValidUtf8(S)) {
    WriteBytes(S.data(), S.size());
  } else {
    std::string Clean = SanitizeUtf8(S);
    WriteBytes(Clean.data(), Clean.size());
  }
}

void TBufTextFile::WriteLine(std::string_view S) {
  Write(S);
  WriteBytes("\r\n", 2);
  ++FLineCount;
}

void TBufTextFile::Reset() {
  // Resetting truncates the file, which in append mode would erase the text that was there before.
  if (FClosed || FMode == TBufTextFileMode::bfmAppend) RaiseIllegal();
  if (FMode == TBufTextFileMode::bfmRead) {
    StartReading();
    return;
  }
  FBufLen = 0;
  FLineCount = 0;
  // Truncation removes the mark as well, so the next Write has to put it back.
  FBomWritten = false;
  // ftruncate leaves the offset where it was; without the seek the next write would leave a gap of
  // zero bytes in front.
  if (::ftruncate(FFd, 0) != 0 || ::lseek(FFd, 0, SEEK_SET) < 0) RaiseFileError("Cannot write file", errno);
}

void TBufTextFile::Close() {
  if (FClosed) return;
  if (FMode == TBufTextFileMode::bfmRead) {
    FClosed = true;
    ::close(FFd);
    FFd = -1;
    return;
  }
  if (FMode == TBufTextFileMode::bfmAppend) {
    // Set before the flush, so that after a failure the destructor does not try again.
    FClosed = true;
    try {
      FlushBuffer();
    } catch (...) {
      ::close(FFd);
      FFd = -1;
      throw;
    }
    int R = ::close(FFd);
    FFd = -1;
    // close can report a write error that was delayed until then.
    if (R != 0) RaiseFileError("Cannot write file", errno);
    return;
  }
  // Create and write mode: only a complete, synced temporary file replaces the target.
  try {
    FlushBuffer();
    int R = ::close(FFd);
    // Cleared before the result is checked, so DiscardTemporary does not close the same descriptor
    // twice.
    FFd = -1;
    if (R != 0) RaiseFileError("Cannot write file", errno);
    CommitReplacementFile(FTempName, FTarget);
  } catch (...) {
    FClosed = true;
    DiscardTemporary();
    throw;
  }
  FClosed = true;
  FTempName.clear();
}

}  // namespace iw
