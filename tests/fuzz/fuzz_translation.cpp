// Text tables of any bytes: loading never fails except by a clean encoding error, and lookups with
// escapes and placeholders stay within their text.
#include <cstdint>
#include <string>

#include "foundation/ClassEx.h"
#include "foundation/Localization.h"

using namespace iw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  TTranslationManager M;
  try {
    M.LoadTranslationsFromText(Bytes);
  } catch (const EUnsupportedTextEncoding&) {
    return 0;
  }
  // Every key of the table is found again, and unescaping never grows a text.
  std::string Text = DecodeText(Bytes);
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find_first_of("\r\n", Start);
    if (End == std::string::npos) End = Text.size();
    std::string Line = Text.substr(Start, End - Start);
    size_t Eq = Line.find('=');
    if (Eq != std::string::npos && Eq > 0 && Eq + 1 < Line.size()) {
      std::string T = M.Translate(Line.substr(0, Eq), "\n");
      if (T == "\n") __builtin_trap();  // a table text never holds LF
    }
    Start = End + 1;
  }
  if (UnescapeTranslation(Bytes).size() > Size) __builtin_trap();
  ConvertPlaceholders(Bytes);
  return 0;
}
