// A text file read or written line by line through a byte buffer.
#pragma once

#include <string>
#include <string_view>

#include "foundation/TextStrm.h"

namespace iw {

enum class TBufTextFileMode : uint8_t {
  bfmRead = 0,    // the file must exist
  bfmWrite = 1,   // the file must exist; its content is replaced as in bfmCreate
  bfmCreate = 3,  // created or replaced
  bfmAppend = 4,  // the file must exist; lines go to its end, no byte-order mark is written
};

// Encoding choices of the constructor: UTF-8 (with the byte-order mark) or "ANSI", which this
// program writes as UTF-8 without a mark.
constexpr int btfUtf8 = 0;
constexpr int btfAnsi = 1;

// In read mode the encoding comes from the file's byte-order mark; a file without one is read as
// the whole-text decoder reads it (UTF-8 by LooksLikeUtf8, its stray bytes as Windows-1252, else
// Windows-1252). UTF-16 and UTF-32 files, with a mark or UTF-16 without one (DetectUnmarkedUtf16),
// are refused with EUnsupportedTextEncoding.
//
// In create and write mode the lines go to a temporary file beside the target, which Close
// renames over it. An object destroyed without a successful Close (an exception on the way)
// leaves the old file untouched and removes the temporary one. In append mode Close, or else the
// destructor, writes what is left in the buffer.
//
// Misuse (mode 2, a buffer size outside 1..65535, reading in a write mode or at Eof, writing in
// read mode, any use after Close) raises Exception "Illegal buffered text file operation"; file
// errors raise EFileError.
class TBufTextFile : public TTextStream {
 public:
  TBufTextFile(const std::string& FileName, int BufferSize, int EncodingChoice, TBufTextFileMode Mode);
  ~TBufTextFile() override;

  // Flushes and, in create and write mode, replaces the target. Raises EFileError on failure,
  // after which the old file is still there.
  void Close();

  int GetLineCount() const override { return FLineCount; }
  bool Eof() override;
  std::string ReadLine() override;
  void Reset() override;
  void Write(std::string_view S) override;
  void WriteLine(std::string_view S) override;
  const std::string& GetFileName() const { return FFileName; }

 private:
  bool IsWriteMode() const { return FMode != TBufTextFileMode::bfmRead; }
  void OpenForReading();
  void OpenForReplacing();
  void OpenForAppending();
  void StartReading();
  bool FillBuffer();
  int PeekByte();
  void WriteBytes(const char* P, size_t N);
  void FlushBuffer();
  void DiscardTemporary() noexcept;
  [[noreturn]] void RaiseIllegal() const;
  [[noreturn]] void RaiseFileError(const char* What, int Code) const;

  std::string FFileName;
  std::string FTempName;
  std::string FTarget;  // the file the temporary file replaces (a link's target)
  int64_t FFileSize = 0;
  bool FBomWritten = false;
  bool FAnsiIsUtf8 = true;
  std::string FBuffer;
  size_t FBufLen = 0;
  size_t FBufPos = 0;
  size_t FCapacity = 0;
  int64_t FBufFilePos = 0;
  int FLineCount = 0;
  TBufTextFileMode FMode;
  int FFd = -1;
  bool FClosed = false;
  int64_t FDataStart = 0;  // after the byte-order mark in read mode
};

}  // namespace iw
