// UTF-8, UTF-16 and Windows-1252 conversions.
#include "platform/Utf8.h"

#include <glib.h>

namespace iw {

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five undefined bytes (kept as the C1 control of that value).
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only 0x80 to 0x9F differ from Latin-1, so other bytes are their own code point. 0x80 gives
// U+20AC, 0xE9 gives U+00E9, and the undefined 0x81 falls through to U+0081.
char32_t Cp1252Char(unsigned char B) noexcept {
  if (B >= 0x80 && B <= 0x9F && Cp1252High[B - 0x80] != 0) return Cp1252High[B - 0x80];
  return B;
}
}  // namespace

// Pos must be below S.size(), because the first byte is read unchecked. Each path advances Pos by
// at least one byte, which is what ends the loops of the callers below.
char32_t DecodeUtf8(std::string_view S, size_t& Pos) noexcept {
  const auto* P = reinterpret_cast<const unsigned char*>(S.data());
  size_t N = S.size();
  unsigned char B0 = P[Pos];
  if (B0 < 0x80) {
    ++Pos;
    return B0;
  }
  int Len;
  char32_t C;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII; that is why
  // the overlong check further down has no two-byte case.
  if (B0 >= 0xC2 && B0 <= 0xDF) {
    Len = 2;
    C = B0 & 0x1F;
  } else if (B0 >= 0xE0 && B0 <= 0xEF) {
    Len = 3;
    C = B0 & 0x0F;
  } else if (B0 >= 0xF0 && B0 <= 0xF4) {
    Len = 4;
    C = B0 & 0x07;
  } else {
    ++Pos;
    return ReplacementChar;
  }
  // Tested before the continuation bytes are read, so the loop stays inside S. Only the lead byte
  // is consumed: E2 82 at the end of the text yields U+FFFD twice.
  if (Pos + Len > N) {
    ++Pos;
    return ReplacementChar;
  }
  for (int I = 1; I < Len; ++I) {
    unsigned char B = P[Pos + I];
    if ((B & 0xC0) != 0x80) {
      ++Pos;
      return ReplacementChar;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
    C = (C << 6) | (B & 0x3F);
  }
  // overlong forms, surrogates and values past U+10FFFF are invalid
  if ((Len == 3 && C < 0x800) || (Len == 4 && (C < 0x10000 || C > 0x10FFFF)) || (C >= 0xD800 && C <= 0xDFFF)) {
    ++Pos;
    return ReplacementChar;
  }
  Pos += Len;
  return C;
}

void AppendUtf8(std::string& Out, char32_t C) {
  // Surrogates have no UTF-8 form, and DecodeUtf8 would reject their bytes again.
  if (C >= 0xD800 && C <= 0xDFFF) C = ReplacementChar;
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C <= 0x10FFFF) {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    // Recurses once at most, since U+FFFD takes the three-byte branch.
    AppendUtf8(Out, ReplacementChar);
  }
}

bool IsValidUtf8(std::string_view S) noexcept {
  size_t I = 0;
  while (I < S.size()) {
    if (static_cast<unsigned char>(S[I]) < 0x80) {
      ++I;
      continue;
    }
    size_t Start = I;
    char32_t C = DecodeUtf8(S, I);
    // A U+FFFD that really stands in the text takes three bytes, so only an advance of one byte
    // marks an error.
    if (C == ReplacementChar && I == Start + 1) return false;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view S) {
  if (IsValidUtf8(S)) return std::string(S);
  std::string Out;
  // Only a first guess: an invalid byte grows to the three bytes of U+FFFD.
  Out.reserve(S.size());
  size_t I = 0;
  while (I < S.size()) AppendUtf8(Out, DecodeUtf8(S, I));
  return Out;
}

std::u16string Utf8ToUtf16(std::string_view S) {
  std::u16string Out;
  Out.reserve(S.size());
  size_t I = 0;
  while (I < S.size()) {
    char32_t C = DecodeUtf8(S, I);
    if (C >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits give 0xD83D and lower ten bits 0xDE00.
      C -= 0x10000;
      Out += static_cast<char16_t>(0xD800 + (C >> 10));
      Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
    } else {
      Out += static_cast<char16_t>(C);
    }
  }
  return Out;
}

std::string Utf16ToUtf8(std::u16string_view S) {
  std::string Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    char32_t C = S[I];
    // A high surrogate counts as half of a pair only when a low one follows; at the end of the
    // text it drops to the next branch.
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < S.size() && S[I + 1] >= 0xDC00 && S[I + 1] <= 0xDFFF) {
      C = 0x10000 + ((C - 0xD800) << 10) + (S[I + 1] - 0xDC00);
      ++I;
    } else if (C >= 0xD800 && C <= 0xDFFF) {
      C = ReplacementChar;
    }
    AppendUtf8(Out, C);
  }
  return Out;
}

size_t Utf16Length(std::string_view S) noexcept {
  size_t N = 0, I = 0;
  while (I < S.size()) N += DecodeUtf8(S, I) >= 0x10000 ? 2 : 1;
  return N;
}

// In a text of "a", U+1F600 and "b", index 2 lies inside the pair and gives byte 1, while index 3
// gives byte 5.
size_t Utf16ToByteIndex(std::string_view S, size_t Utf16Index) noexcept {
  size_t U = 0, I = 0;
  while (I < S.size()) {
    size_t Start = I;
    size_t W = DecodeUtf8(S, I) >= 0x10000 ? 2 : 1;
    if (U + W > Utf16Index) return Start;
    U += W;
  }
  return S.size();
}

// A ByteIndex inside a character counts that character in full, because only its start is
// compared: byte 1 of a lone euro sign gives 1.
size_t ByteToUtf16Index(std::string_view S, size_t ByteIndex) noexcept {
  size_t U = 0, I = 0;
  while (I < S.size() && I < ByteIndex) U += DecodeUtf8(S, I) >= 0x10000 ? 2 : 1;
  return U;
}

std::string Utf16Left(std::string_view S, size_t Count) {
  return std::string(S.substr(0, Utf16ToByteIndex(S, Count)));
}

// An invalid byte counts as one code point, in step with CodePointLeft.
size_t CodePointCount(std::string_view S) noexcept {
  size_t N = 0, I = 0;
  while (I < S.size()) {
    DecodeUtf8(S, I);
    ++N;
  }
  return N;
}

std::string CodePointLeft(std::string_view S, size_t Count) {
  size_t I = 0;
  for (size_t K = 0; K < Count && I < S.size(); ++K) DecodeUtf8(S, I);
  return std::string(S.substr(0, I));
}

std::string_view Utf8PrefixBytes(std::string_view S, size_t MaxBytes) noexcept {
  if (S.size() <= MaxBytes) return S;
  // S[Cut] is the first byte left out, and it exists because S is longer than MaxBytes. While it
  // is a continuation byte the cut splits a character: "a" plus a euro sign with MaxBytes 3 backs
  // up from 3 to 1.
  size_t Cut = MaxBytes;
  while (Cut > 0 && (static_cast<unsigned char>(S[Cut]) & 0xC0) == 0x80) --Cut;
  return S.substr(0, Cut);
}

std::string Cp1252ToUtf8(std::string_view S) {
  std::string Out;
  Out.reserve(S.size() + S.size() / 4);
  for (char Ch : S) AppendUtf8(Out, Cp1252Char(static_cast<unsigned char>(Ch)));
  return Out;
}

std::string DecodeUtf8WithCp1252Strays(std::string_view S) {
  std::string Out;
  Out.reserve(S.size() + S.size() / 8);
  size_t I = 0;
  while (I < S.size()) {
    // Start is kept because DecodeUtf8 moves I, and the advance tells a stray byte from a genuine
    // U+FFFD. A final 0xE9 after "caf" is a truncated sequence and becomes U+00E9; valid sequences
    // are copied byte for byte.
    const size_t Start = I;
    if (DecodeUtf8(S, I) == ReplacementChar && I == Start + 1)
      AppendUtf8(Out, Cp1252Char(static_cast<unsigned char>(S[Start])));
    else
      Out.append(S.substr(Start, I - Start));
  }
  return Out;
}

std::string Utf8ToCp1252(std::string_view S) {
  std::string Out;
  Out.reserve(S.size());
  size_t I = 0;
  while (I < S.size()) {
    char32_t C = DecodeUtf8(S, I);
    // These ranges have the same value in both encodings. What remains is at least 0x80, so a zero
    // entry of the table cannot match by its value.
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) {
      Out += static_cast<char>(C);
      continue;
    }
    char Mapped = '?';
    // The second condition takes U+0081 back to byte 0x81, so the output of Cp1252ToUtf8 returns
    // to its original bytes. U+0080 has no such slot and becomes "?".
    for (int K = 0; K < 32; ++K)
      if (Cp1252High[K] == C || (Cp1252High[K] == 0 && C == static_cast<char32_t>(0x80 + K))) {
        Mapped = static_cast<char>(0x80 + K);
        break;
      }
    Out += Mapped;
  }
  return Out;
}

}  // namespace iw

namespace iw {

std::string Utf8LowerCase(std::string_view S) {
  std::string Out;
  Out.reserve(S.size());
  size_t Pos = 0;
  while (Pos < S.size()) {
    const auto C = static_cast<unsigned char>(S[Pos]);
    if (C < 0x80) {
      Out += static_cast<char>(C >= 'A' && C <= 'Z' ? C + ('a' - 'A') : C);
      ++Pos;
      continue;
    }
    // The byte length may change: the Kelvin sign U+212A takes three bytes and its lower case "k"
    // one. Offsets into S therefore need not fit the result.
    AppendUtf8(Out, static_cast<char32_t>(g_unichar_tolower(static_cast<gunichar>(DecodeUtf8(S, Pos)))));
  }
  return Out;
}

}  // namespace iw
