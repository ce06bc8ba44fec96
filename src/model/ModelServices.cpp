// Default implementations of the model's hooks.
#include "model/ModelServices.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <random>

#include "model/MarkDownParsers.h"
#include "model/RichTextSpanParsers.h"

namespace iw {

namespace {

TTextHook& TextHook() {
  static TTextHook Hook;
  return Hook;
}

// The kernel's generator; a seeded engine only when the kernel refuses (ids need to be unique,
// not secret).
void RandomBytes(uint8_t* Data, size_t Count) {
  size_t Done = 0;
  while (Done < Count) {
    ssize_t N = getrandom(Data + Done, Count - Done, 0);
    if (N > 0) {
      Done += static_cast<size_t>(N);
    } else if (N < 0 && errno != EINTR) {
      static std::mt19937_64 Engine{std::random_device{}()};
      for (; Done < Count; ++Done) Data[Done] = static_cast<uint8_t>(Engine());
    }
  }
}

}  // namespace

std::string ModelText(std::string_view Key, std::string_view Default) {
  const TTextHook& Hook = TextHook();
  return Hook ? Hook(Key, Default) : std::string(Default);
}

void SetModelTextHook(TTextHook Hook) {
  TextHook() = std::move(Hook);
}

std::string NewShortUniqueId() {
  static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::array<uint8_t, 16> Bytes{};
  RandomBytes(Bytes.data(), Bytes.size());
  std::string Result;
  Result.reserve(22);
  uint32_t Acc = 0;
  int Bits = 0;
  for (uint8_t B : Bytes) {
    Acc = (Acc << 8) | B;
    Bits += 8;
    while (Bits >= 6) {
      Bits -= 6;
      Result += Alphabet[(Acc >> Bits) & 0x3F];
    }
  }
  if (Bits > 0) Result += Alphabet[(Acc << (6 - Bits)) & 0x3F];
  return Result;
}

std::string NewUniqueId() {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::array<uint8_t, 16> Bytes{};
  RandomBytes(Bytes.data(), Bytes.size());
  std::string Result;
  Result.reserve(32);
  for (uint8_t B : Bytes) {
    Result += Hex[B >> 4];
    Result += Hex[B & 0x0F];
  }
  return Result;
}

TModelEditorPreferences& EditorPreferences() {
  static TModelEditorPreferences Preferences;
  return Preferences;
}

std::string FilterMarkupText(TTextFormat Format, std::string_view Text) {
  switch (Format) {
    case tfMarkdown:
      return TMarkdownSpanParser::FilterText(Text);
    case tfRichText:
      return TRichTextSpanParser::FilterText(Text);
    case tfPlain:
      break;
  }
  return std::string(Text);
}

}  // namespace iw
