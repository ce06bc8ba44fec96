// UTF-8 strings measured and cut the way the stored formats count characters (UTF-16 code units),
// and the Windows-1252 code page that stands for the system ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace iw {

constexpr char32_t ReplacementChar = 0xFFFD;

// Decodes one code point at Pos and advances Pos; an invalid or truncated sequence yields U+FFFD
// and advances by one byte.
char32_t DecodeUtf8(std::string_view S, size_t& Pos) noexcept;
void AppendUtf8(std::string& Out, char32_t C);
bool IsValidUtf8(std::string_view S) noexcept;
// Invalid sequences replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view S);

std::u16string Utf8ToUtf16(std::string_view S);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view S);

// Number of UTF-16 code units of the text.
size_t Utf16Length(std::string_view S) noexcept;
// Byte offset of the UTF-16 index (clamped to the text; an index inside a surrogate pair gives the
// start of the pair).
size_t Utf16ToByteIndex(std::string_view S, size_t Utf16Index) noexcept;
size_t ByteToUtf16Index(std::string_view S, size_t ByteIndex) noexcept;
// The first Count UTF-16 code units, never splitting a character.
std::string Utf16Left(std::string_view S, size_t Count);
// Number of code points.
size_t CodePointCount(std::string_view S) noexcept;
// Every character in lower case by the Unicode tables (not by the process locale); invalid bytes
// pass through as U+FFFD.
std::string Utf8LowerCase(std::string_view S);
// The first Count code points.
std::string CodePointLeft(std::string_view S, size_t Count);
// The longest prefix of at most MaxBytes bytes that ends on a character boundary.
std::string_view Utf8PrefixBytes(std::string_view S, size_t MaxBytes) noexcept;

// Windows-1252 (the ANSI code page of the Windows edition) to UTF-8 and back; characters that
// code page lacks become "?".
std::string Cp1252ToUtf8(std::string_view S);
std::string Utf8ToCp1252(std::string_view S);
// UTF-8 in which each byte that starts no valid sequence is taken as a Windows-1252 character, as
// in a UTF-8 text where another program left a few bytes of its own code page.
std::string DecodeUtf8WithCp1252Strays(std::string_view S);

}  // namespace iw
