// Fuzz target: the text decoder and the line streams on arbitrary bytes. The buffered file must
// give the lines of the whole-text decoding, whatever its buffer size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/BufTextF.h"
#include "foundation/ClassEx.h"
#include "foundation/TextStrm.h"
#include "platform/Files.h"
#include "platform/Utf8.h"

using namespace iw;

namespace {

void Check(bool Ok) {
  if (!Ok) std::abort();
}

std::string TempDir;

void RemoveTempDir() {
  std::error_code Ec;
  std::filesystem::remove_all(TempDir, Ec);
}

// Lines as the buffered file splits them: CR LF and LF CR count as one break.
std::vector<std::string> SplitPairs(std::string_view T) {
  std::vector<std::string> Lines;
  size_t Start = 0, I = 0;
  while (I < T.size()) {
    char C = T[I];
    if (C == '\r' || C == '\n') {
      Lines.emplace_back(T.substr(Start, I - Start));
      if (I + 1 < T.size() && (T[I + 1] == '\r' || T[I + 1] == '\n') && T[I + 1] != C) ++I;
      Start = ++I;
    } else {
      ++I;
    }
  }
  if (Start < T.size()) Lines.emplace_back(T.substr(Start));
  return Lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string Tmpl = (std::filesystem::temp_directory_path() / "iwfuzz.XXXXXX").string();
  if (!::mkdtemp(Tmpl.data())) std::abort();
  TempDir = Tmpl;
  std::atexit(RemoveTempDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  std::string Text;
  TTextEncodingKind Kind;
  const bool Decoded = TryDecodeText(Bytes, Text, Kind);
  if (Decoded) Check(IsValidUtf8(Text));

  // the string stream reads the same lines as the line splitter
  TTextString S(Text);
  std::vector<std::string> Lines;
  while (!S.Eof()) Lines.push_back(S.ReadLine());
  Check(Lines == SplitLines(Text));
  TBufListText L;
  L.SetText(Text);
  (void)L.GetText();

  if (Size > 4096) return 0;
  const std::string F = TempDir + "/in.txt";
  WriteFileAtomic(F, Bytes);
  const int BufferSize = Size ? 1 + Data[0] % 7 : 1;
  try {
    TBufTextFile R(F, BufferSize, btfUtf8, TBufTextFileMode::bfmRead);
    Check(Decoded);
    std::vector<std::string> Read;
    while (!R.Eof()) Read.push_back(R.ReadLine());
    Check(Read == SplitPairs(Text));
    // Zero bytes written back without a mark may make the file read as UTF-16 without one.
    if (Text.find('\0') != std::string::npos) return 0;
    // written back and read again, the lines stay the same
    const bool WithMark = Size % 2;
    {
      TBufTextFile W(F, BufferSize, WithMark ? btfUtf8 : btfAnsi, TBufTextFileMode::bfmCreate);
      for (auto& Line : Read) W.WriteLine(Line);
      W.Close();
    }
    TBufTextFile Again(F, 3, btfUtf8, TBufTextFileMode::bfmRead);
    std::vector<std::string> Back;
    while (!Again.Eof()) Back.push_back(Again.ReadLine());
    std::vector<std::string> Expected = Read;
    // without a mark of its own, a text that starts with U+FEFF reads back as if it had one
    if (!WithMark && !Expected.empty() && Expected[0].rfind("\xEF\xBB\xBF", 0) == 0) Expected[0].erase(0, 3);
    Check(Back == Expected);
  } catch (const EUnsupportedTextEncoding&) {
    Check(!Decoded || TextEncodingUnitSize(Kind) > 1 || DetectUnmarkedUtf16(Bytes) != TTextEncodingKind::tekAnsi);
  }
  return 0;
}
