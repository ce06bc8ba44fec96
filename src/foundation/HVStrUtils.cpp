// String helpers shared by the whole system.
#include "foundation/HVStrUtils.h"

#include <glib.h>

#include <cstring>
#include <memory>

#include "platform/Files.h"
#include "platform/GLibMemory.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

// Stateless functions that read a view and return a new string, number or flag. Where the
// character sought is ASCII a plain byte loop suffices, since such bytes do not occur inside
// multi-byte UTF-8 characters; white-space replacement and trimming decode whole code points
// instead. EscapeLineBreaks and UnescapeLineBreaks form a pair that keeps multi-line text on one
// line, though after the round trip each line break is a CR. Name comparison goes through GLib
// collation keys and falls back to ASCII order when no key can be had.
std::string BoolToText(bool B) {
  return B ? "True" : "False";
}

// Value is written only on a match, so a caller may preset a default and ignore the result.
bool TryTextToBool(std::string_view S, bool& Value) noexcept {
  static constexpr std::string_view TrueWords[] = {"1", "True", "Yes", "Ja", "T", "-1"};
  static constexpr std::string_view FalseWords[] = {"0", "False", "No", "Nee", "F"};
  for (auto W : TrueWords)
    if (SameTextAscii(S, W)) return Value = true, true;
  for (auto W : FalseWords)
    if (SameTextAscii(S, W)) return Value = false, true;
  return false;
}

bool TextToBool(std::string_view S) {
  bool V = false;
  if (!TryTextToBool(S, V)) throw EConvertError(Format("%s is not a valid Boolean value", S));
  return V;
}

std::string EscapeLineBreaks(std::string_view S) {
  std::string Out;
  Out.reserve(S.size() + 8);
  for (size_t I = 0; I < S.size() && S[I] != '\0'; ++I) {
    char C = S[I];
    if (C == '\n') {
      Out += "\\N";
    } else if (C == '\r') {
      Out += "\\N";
      // CR LF counts as one break: the pair gives a single escape, not two.
      if (I + 1 < S.size() && S[I + 1] == '\n') ++I;
    } else if (C == '\\') {
      // Doubling keeps a literal backslash before an N from being read back as a break: C:\New is
      // stored as C:\\New and comes back as C:\New.
      Out += "\\\\";
    } else {
      Out += C;
    }
  }
  return Out;
}

std::string UnescapeLineBreaks(std::string_view S) {
  // Most texts hold no escape, vertical tab or NUL: they come back as they are.
  if (S.find_first_of(LineBreakEscapeChars) == std::string_view::npos) return std::string(S);
  std::string Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size() && S[I] != '\0'; ++I) {
    char C = S[I];
    // Only a bare vertical tab is dropped; one that follows a backslash is taken by the branch
    // below and kept.
    if (C == '\v') continue;
    if (C == '\\' && I + 1 < S.size() && S[I + 1] != '\0') {
      // Consuming the second character here makes two backslashes and an N give one backslash and
      // an N, not a break.
      char E = S[++I];
      Out += E == 'N' ? '\r' : (E == 'L' ? '\n' : E);
    } else {
      Out += C;
    }
  }
  return Out;
}

std::string ReplaceLineBreaks(std::string_view S, std::string_view Ch) {
  // \xE2 is the lead byte of U+2028 but also of others such as the euro sign, so finding it only
  // means that the loop has to look closer.
  if (S.find_first_of("\r\n\xE2") == std::string_view::npos) return std::string(S);
  std::string Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    char C = S[I];
    if (C == '\r') {
      Out += Ch;
      if (I + 1 < S.size() && S[I + 1] == '\n') ++I;
    } else if (C == '\n') {
      Out += Ch;
    } else if (C == '\xE2' && S.substr(I, 3) == "\xE2\x80\xA8") {  // U+2028
      Out += Ch;
      // Skips two continuation bytes; the loop's own step passes the third byte.
      I += 2;
    } else {
      Out += C;
    }
  }
  return Out;
}

namespace {
bool IsWhiteSpace(char32_t C) {
  // U+0085 is listed here because its Unicode category is control, which the switch below does not
  // accept.
  if ((C >= 9 && C <= 13) || C == ' ' || C == 0x85 || C == 0xA0) return true;
  if (C < 0x80) return false;
  switch (g_unichar_type(static_cast<gunichar>(C))) {
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Characters are replaced one by one and runs are not collapsed, so CR LF gives Ch twice, unlike
// in ReplaceLineBreaks.
std::string ReplaceWhiteSpace(std::string_view S, std::string_view Ch) {
  std::string Out;
  Out.reserve(S.size());
  size_t I = 0;
  while (I < S.size()) {
    size_t Start = I;
    char32_t C = DecodeUtf8(S, I);
    if (IsWhiteSpace(C))
      Out += Ch;
    else
      Out.append(S.substr(Start, I - Start));
  }
  return Out;
}

std::string ReplaceChar(std::string_view S, char Old, char New) {
  std::string Out(S);
  for (char& C : Out)
    if (C == Old) C = New;
  return Out;
}

// Chars is read byte by byte while TrimCharSet tests code points, so pass ASCII here; code points
// 128 to 255 can be added through CharRange.
TCharSet MakeCharSet(std::string_view Chars) {
  TCharSet Set;
  for (char C : Chars) Set.set(static_cast<unsigned char>(C));
  return Set;
}

TCharSet CharRange(unsigned char First, unsigned char Last) {
  TCharSet Set;
  // The counter is wider than a char, so that the loop ends when Last is 255. First above Last
  // gives an empty set.
  for (unsigned C = First; C <= Last; ++C) Set.set(C);
  return Set;
}

std::string TrimCharSet(std::string_view S, const TCharSet& CharSet) {
  // walk by code points so that a byte of a multi-byte character never matches
  size_t Start = 0;
  while (Start < S.size()) {
    size_t Next = Start;
    char32_t C = DecodeUtf8(S, Next);
    if (C > 255 || !CharSet.test(C)) break;
    Start = Next;
  }
  size_t End = S.size();
  while (End > Start) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last character, never
    // past Start.
    size_t P = End - 1;
    while (P > Start && (static_cast<unsigned char>(S[P]) & 0xC0) == 0x80) --P;
    size_t Q = P;
    char32_t C = DecodeUtf8(S, Q);
    if (C > 255 || !CharSet.test(C)) break;
    End = P;
  }
  return std::string(S.substr(Start, End - Start));
}

int CountLeadingTabs(std::string_view S) noexcept {
  int N = 0;
  while (static_cast<size_t>(N) < S.size() && S[static_cast<size_t>(N)] == '\t') ++N;
  return N;
}

size_t CharPos(char Ch, std::string_view S) noexcept {
  size_t P = S.find(Ch);
  return P == std::string_view::npos ? 0 : P + 1;
}

size_t LastCharPos(char Ch, std::string_view S) noexcept {
  size_t P = S.rfind(Ch);
  return P == std::string_view::npos ? 0 : P + 1;
}

std::string SysErrorText(int Code) {
  std::string T = ErrnoText(Code);
  // This is how the C library answers a code it does not know; it counts as no message.
  if (T.rfind("Unknown error", 0) == 0) return {};
  return std::string(Utf8PrefixBytes(T, 255));
}

namespace {
using TGString = TGMemory<gchar>;

int AsciiOrdinalFallback(std::string_view A, std::string_view B) {
  int R = CompareTextAscii(A, B);
  return R < 0 ? -1 : (R > 0 ? 1 : 0);
}
}  // namespace

int NaturalCompareText(std::string_view S1, std::string_view S2) {
  // Case folding first makes ABC and abc equal; the file-name collation key then compares digit
  // runs by value and the rest by the user's locale.
  std::string A = SanitizeUtf8(S1), B = SanitizeUtf8(S2);
  TGString FA(g_utf8_casefold(A.data(), static_cast<gssize>(A.size())));
  TGString FB(g_utf8_casefold(B.data(), static_cast<gssize>(B.size())));
  if (!FA || !FB) return AsciiOrdinalFallback(S1, S2);
  TGString KA(g_utf8_collate_key_for_filename(FA.get(), -1));
  TGString KB(g_utf8_collate_key_for_filename(FB.get(), -1));
  if (!KA || !KB) return AsciiOrdinalFallback(S1, S2);
  // GLib builds these keys so that a plain byte comparison gives the collation order.
  int R = std::strcmp(KA.get(), KB.get());
  return R < 0 ? -1 : (R > 0 ? 1 : 0);
}

// An index outside the list raises std::out_of_range.
int NaturalStringListCompare(const std::vector<std::string>& List, size_t Index1, size_t Index2) {
  return NaturalCompareText(List.at(Index1), List.at(Index2));
}

}  // namespace iw
