// String helpers shared by the whole system: Boolean words, the single-line form of multi-line
// texts, line-break and white-space replacement, character search and natural name comparison.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

// "True" or "False".
std::string BoolToText(bool B);
// By the Boolean word tables ("1", "True", "Yes", "Ja", "T", "-1" / "0", "False", "No", "Nee", "F"),
// ignoring ASCII case; raises EConvertError "%s is not a valid Boolean value" for anything else.
bool TextToBool(std::string_view S);
// TextToBool without raising: false when S is not a Boolean word.
bool TryTextToBool(std::string_view S, bool& Value) noexcept;

// Every line break (CR LF, CR, LF) becomes backslash "N", a backslash becomes two; stops at NUL.
std::string EscapeLineBreaks(std::string_view S);
// The characters UnescapeLineBreaks acts on; a text without any of them is its own result.
inline constexpr std::string_view LineBreakEscapeChars{"\\\v\0", 3};
// Backslash "N" gives CR, backslash "L" gives LF, backslash + other gives that character, a final
// backslash stays; vertical tabs are dropped; stops at NUL.
std::string UnescapeLineBreaks(std::string_view S);
// Every CR LF pair, lone CR, lone LF and U+2028 replaced by Ch.
std::string ReplaceLineBreaks(std::string_view S, std::string_view Ch);
// Every white-space character (TAB..CR, blank, U+0085, U+00A0, Unicode separators) replaced by Ch.
std::string ReplaceWhiteSpace(std::string_view S, std::string_view Ch);
std::string ReplaceChar(std::string_view S, char Old, char New);

// A set of code points 0..255; code points above never match.
using TCharSet = std::bitset<256>;
TCharSet MakeCharSet(std::string_view Chars);
TCharSet CharRange(unsigned char First, unsigned char Last);
// S without leading and trailing characters of the set.
std::string TrimCharSet(std::string_view S, const TCharSet& CharSet);
int CountLeadingTabs(std::string_view S) noexcept;
// 1-based byte index of the first / last Ch in S, 0 when absent.
size_t CharPos(char Ch, std::string_view S) noexcept;
size_t LastCharPos(char Ch, std::string_view S) noexcept;

// The system's message text for an error code (at most 255 bytes, cut at a character boundary).
std::string SysErrorText(int Code);

// -1, 0 or 1: letters compared ignoring case, runs of digits compared as numbers (file9 before
// file10), other characters by the user's locale.
int NaturalCompareText(std::string_view S1, std::string_view S2);
int NaturalStringListCompare(const std::vector<std::string>& List, size_t Index1, size_t Index2);

}  // namespace iw
