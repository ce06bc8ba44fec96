// XML text to tree: the pull parser, the tree reader and the filer's loading; the writer is in
// XMLWriters.cpp.
#include "foundation/XMLFilers.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/BufTextF.h"
#include "foundation/ClassEx.h"
#include "foundation/TextStrm.h"
#include "foundation/XMLAttributeIndex.h"
#include "platform/Files.h"
#include "platform/Utf8.h"

namespace iw {

using xml_detail::TAttributeIndex;

namespace {

// Turns the bytes or text of an XML document into a tree. Bytes are first decoded to UTF-8; the
// parser then cuts the text into tokens, one for each call of Next, and the reader hangs a node
// for most of them under the element open at that moment. Token texts are views into the input or
// into a buffer of the parser, so they must be used before the parser moves on. Tag contents are
// split into name and attributes in a separate step that the reader asks for. Syntax errors leave
// as exceptions carrying line and column, which are worked out from the byte offset when needed.
inline unsigned char U8(char C) {
  return static_cast<unsigned char>(C);
}
// #1..#32: the characters the tokenizer skips between tokens.
inline bool IsSkipped(char C) {
  // One comparison covers both ends: #0 minus 1 wraps to 255 and fails, #32 gives 31 and passes,
  // #33 gives 32 and fails.
  return static_cast<unsigned char>(C - 1) < 32;
}
inline bool IsLineBreak(char C) {
  return C == '\r' || C == '\n';
}

bool SameName(std::string_view A, std::string_view B) noexcept {
  return A.size() == B.size() && SameTextAscii(A, B);
}

bool StartsWithNoCase(std::string_view S, size_t At, std::string_view Prefix) {
  // At must not exceed S.size(): the subtraction is unsigned and would wrap to a huge number,
  // letting substr throw.
  return S.size() - At >= Prefix.size() && SameTextAscii(S.substr(At, Prefix.size()), Prefix);
}

// ---------------------------------------------------------------------------------------------
// Resolving references

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// The code of a numeric reference at S[I] ("&#..."), or 0 when it is not one XML can carry;
// Len is the length of the whole reference.
char32_t NumericReference(std::string_view S, size_t I, size_t& Len) {
  size_t D = I + 2;
  if (D >= S.size()) return 0;
  // Only a small "x" marks a hexadecimal reference; "&#X41;" fails the digit test below and stays
  // as written.
  bool Hex = S[D] == 'x';
  if (Hex)
    ++D;
  else if (!IsDigit(S[D]))
    return 0;
  size_t Semi = S.find(';', D);
  // "&#x;" has its semicolon where the first digit should be and is no reference.
  if (Semi == std::string_view::npos || Semi == D) return 0;
  uint32_t V = 0;
  for (size_t K = D; K < Semi; ++K) {
    int Digit = Hex ? HexValue(S[K]) : (IsDigit(S[K]) ? S[K] - '0' : -1);
    // The semicolon may have been found far along in the text; the first character before it that
    // is not a digit ends the attempt.
    if (Digit < 0) return 0;
    V = V * (Hex ? 16 : 10) + static_cast<uint32_t>(Digit);
    // Testing after each digit also keeps V from overflowing: at most 0x10FFFF goes into the next
    // step, and sixteen times that plus 15 fits easily in 32 bits.
    if (V > 0x10FFFF) return 0;
  }
  if (V == 0 || (V >= 0xD800 && V <= 0xDFFF)) return 0;
  // For "&#65;" at I = 0 the semicolon is at 4, so V is 65 and Len is 5. Len is set on success
  // alone; the caller must not use it when the result is 0.
  Len = Semi + 1 - I;
  return V;
}

// Appends S with its references resolved.
void DecodeInto(std::string& Out, std::string_view S) {
  // The text is cut at its first NUL before any reference is looked for, so a "&#0;" cannot cut
  // it: that one is refused later and copied as it stands.
  auto Z = S.find('\0');
  if (Z != std::string_view::npos) S = S.substr(0, Z);
  size_t I = 0;
  while (I < S.size()) {
    // One pass from left to right, and what has been resolved is not looked at again: "&amp;lt;"
    // gives "&lt;", not "<".
    size_t Amp = S.find('&', I);
    if (Amp == std::string_view::npos) {
      Out.append(S.data() + I, S.size() - I);
      break;
    }
    Out.append(S.data() + I, Amp - I);
    I = Amp;
    const char Next = Amp + 1 < S.size() ? static_cast<char>(AsciiLower(S[Amp + 1])) : '\0';
    if (Next == '#') {
      size_t Len = 0;
      char32_t C = NumericReference(S, Amp, Len);
      if (C) {
        AppendUtf8(Out, C);
        I += Len;
        continue;
      }
    } else {
      static constexpr struct {
        std::string_view Ref;
        char Ch;
      } Refs[] = {{"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}};
      bool Found = false;
      // The letter after "&" is compared first because it rules out most entries cheaply; "&amp;"
      // and "&apos;" share theirs, so the full comparison still has to decide.
      for (auto& R : Refs)
        if (R.Ref[1] == Next && StartsWithNoCase(S, Amp, R.Ref)) {
          Out += R.Ch;
          I += R.Ref.size();
          Found = true;
          break;
        }
      if (Found) continue;
    }
    // No reference was recognised here. The "&" is copied alone and the scan goes on right after
    // it, so "&foo;" comes out unchanged.
    Out += '&';
    ++I;
  }
}

// ---------------------------------------------------------------------------------------------
// Names

bool IsNameStartCode(char32_t C) {
  // The ranges leave out 0xD7 and 0xF7, the multiplication and division signs, which stand among
  // the accented letters.
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || C == ':' || (C >= 0xC0 && C <= 0xD6) ||
         (C >= 0xD8 && C <= 0xF6) || (C >= 0xF8 && C <= 0x2FF) || (C >= 0x370 && C <= 0x37D) ||
         (C >= 0x37F && C <= 0x1FFF) || (C >= 0x200C && C <= 0x200D) || (C >= 0x2070 && C <= 0x218F) ||
         (C >= 0x2C00 && C <= 0x2FEF) || (C >= 0x3001 && C <= 0xD7FF) || (C >= 0xF900 && C <= 0xFDCF) ||
         (C >= 0xFDF0 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0xEFFFF);
}

bool IsNameCode(char32_t C) {
  return IsNameStartCode(C) || C == '-' || C == '.' || (C >= '0' && C <= '9') || C == 0xB7 ||
         (C >= 0x300 && C <= 0x36F) || (C >= 0x203F && C <= 0x2040);
}

struct TNameTable {
  // 1: may start a name, 2: may continue one (ASCII only)
  uint8_t Ascii[128];
  // Filled at compile time, so the common ASCII names need one table lookup per byte. A letter
  // gets 3 (both bits), "-" and the digits get 2, a blank gets 0.
  constexpr TNameTable() : Ascii() {
    for (int C = 0; C < 128; ++C) {
      bool Start = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || C == ':';
      bool Part = Start || C == '-' || C == '.' || (C >= '0' && C <= '9');
      Ascii[C] = static_cast<uint8_t>((Start ? 1 : 0) | (Part ? 2 : 0));
    }
  }
};
constexpr TNameTable NameTable;

// Trims character data the way the writer's own line breaks are undone: from each end, white
// space up to the first other character or through the first line break (a CR LF or LF CR pair
// counting as one), whichever comes first.
std::string_view TrimCharData(std::string_view S) {
  size_t B = 0, E = S.size();
  while (B < E && U8(S[B]) <= 32) {
    char C = S[B++];
    if (IsLineBreak(C)) {
      // Two equal breaks are two separate lines, so just the first of them goes. "\r\n\tHi\r\n"
      // becomes "\tHi": the indent after the first break belongs to the text.
      if (B < E && IsLineBreak(S[B]) && S[B] != C) ++B;
      break;
    }
  }
  // E stops at B, so a text of nothing but white space ends up empty and the two ends never cross.
  while (E > B && U8(S[E - 1]) <= 32) {
    char C = S[--E];
    if (IsLineBreak(C)) {
      if (E > B && IsLineBreak(S[E - 1]) && S[E - 1] != C) --E;
      break;
    }
  }
  return S.substr(B, E - B);
}

}  // namespace

bool IsValidXMLName(std::string_view S) noexcept {
  if (S.empty()) return false;
  size_t I = 0;
  bool First = true;
  while (I < S.size()) {
    unsigned char B = U8(S[I]);
    if (B < 0x80) {
      // The first character is tested against bit 1 and the later ones against bit 2, so "a-1"
      // passes and "-a" does not.
      if (!(NameTable.Ascii[B] & (First ? 1 : 2))) return false;
      ++I;
    } else {
      size_t From = I;
      char32_t C = DecodeUtf8(S, I);
      // A real U+FFFD takes three bytes in UTF-8. A replacement character that used up one byte
      // therefore stands for a malformed byte, and the name is refused.
      if (C == ReplacementChar && I == From + 1) return false;
      if (!(First ? IsNameStartCode(C) : IsNameCode(C))) return false;
    }
    First = false;
  }
  return true;
}

namespace {

// The value of the encoding pseudo-attribute of an XML declaration at the start of Bytes; empty
// when there is no declaration or it names no encoding.
std::string DeclaredEncoding(std::string_view Bytes) {
  size_t I = 0;
  while (I < Bytes.size() && IsSkipped(Bytes[I])) ++I;
  // The character after "<?xml" must be white space; otherwise "<?xml-stylesheet" would be taken
  // for the declaration.
  if (!StartsWithNoCase(Bytes, I, "<?xml") || I + 5 >= Bytes.size() || !IsSkipped(Bytes[I + 5])) return {};
  const size_t End = Bytes.find("?>", I);
  if (End == std::string_view::npos) return {};
  // Decl starts with the white space after "<?xml", so the first pseudo-attribute too has a blank
  // in front of it for the word test in the loop.
  const std::string_view Decl = Bytes.substr(I + 5, End - I - 5);
  size_t K = 0;
  while ((K = Decl.find("encoding", K)) != std::string_view::npos) {
    size_t J = K + 8;
    const bool WordStart = K > 0 && IsSkipped(Decl[K - 1]);
    // The search position moves on before any of the tests, so every "continue" below resumes
    // behind this match and the loop must end.
    K = J;
    if (!WordStart) continue;
    while (J < Decl.size() && IsSkipped(Decl[J])) ++J;
    if (J >= Decl.size() || Decl[J] != '=') continue;
    ++J;
    while (J < Decl.size() && IsSkipped(Decl[J])) ++J;
    if (J >= Decl.size() || (Decl[J] != '"' && Decl[J] != '\'')) continue;
    const size_t Close = Decl.find(Decl[J], J + 1);
    if (Close == std::string_view::npos) return {};
    return Trim(Decl.substr(J + 1, Close - J - 1));
  }
  return {};
}

bool IsSingleByteWesternEncoding(std::string_view Name) {
  // The names differ but the bytes are all read as Windows-1252, which agrees with ASCII
  // throughout and with ISO-8859-1 except at 0x80 to 0x9F.
  for (std::string_view N : {"windows-1252", "cp1252", "iso-8859-1", "iso8859-1", "latin1", "us-ascii", "ascii"})
    if (SameName(Name, N)) return true;
  return false;
}

}  // namespace

namespace {

// An XML declaration without an encoding means UTF-8.
bool NamesUtf8(std::string_view Encoding) noexcept {
  return Encoding.empty() || SameName(Encoding, "UTF-8") || SameName(Encoding, "UTF8");
}

// UTF-16 without a mark: a document that begins with "<?" in UTF-16, or a text that reads as
// UTF-16 by the plain-text rule.
TTextEncodingKind UnmarkedUtf16Of(std::string_view Bytes) noexcept {
  if (Bytes.size() % 2 == 0 && Bytes.size() >= 4) {
    // The length 4 has to be given: without it the view would end at the first NUL inside the
    // literal.
    if (Bytes.substr(0, 4) == std::string_view("<\0?\0", 4)) return TTextEncodingKind::tekUtf16LE;
    if (Bytes.substr(0, 4) == std::string_view("\0<\0?", 4)) return TTextEncodingKind::tekUtf16BE;
  }
  return DetectUnmarkedUtf16(Bytes);
}

}  // namespace

std::string DecodeXMLBytes(std::string_view Bytes) {
  if (DetectTextEncoding(Bytes) != TTextEncodingKind::tekAnsi) return DecodeText(Bytes);
  // UTF-16 has to be ruled out before the declaration is looked for, because DeclaredEncoding
  // compares single bytes and would not find "<?xml" with zeros between its letters.
  if (const TTextEncodingKind Wide = UnmarkedUtf16Of(Bytes); Wide != TTextEncodingKind::tekAnsi)
    return DecodeUtf16Bytes(Bytes, Wide);
  const std::string Encoding = DeclaredEncoding(Bytes);
  if (NamesUtf8(Encoding)) return SanitizeUtf8(Bytes);
  if (IsSingleByteWesternEncoding(Encoding)) return Cp1252ToUtf8(Bytes);
  return DecodeText(Bytes);
}

std::string DecodeXMLBytes(std::string&& Bytes) {
  // These conditions repeat the path of the other overload that ends in UTF-8, plus the check that
  // nothing needs replacing. A change to the order of decisions there has to be made here too, or
  // the two overloads will disagree.
  if (DetectTextEncoding(Bytes) == TTextEncodingKind::tekAnsi && NamesUtf8(DeclaredEncoding(Bytes)) &&
      UnmarkedUtf16Of(Bytes) == TTextEncodingKind::tekAnsi && IsValidUtf8(Bytes))
    return std::move(Bytes);
  return DecodeXMLBytes(std::string_view(Bytes));
}

std::string XMLDecodeText(std::string_view S) {
  if (S.find('&') == std::string_view::npos) return std::string(S);
  std::string Out;
  // S.size() is enough room: a numeric reference has at least four characters and yields at most
  // four bytes, and a named one shrinks to a single character.
  Out.reserve(S.size());
  DecodeInto(Out, S);
  return Out;
}

// ---------------------------------------------------------------------------------------------
// EHVXMLException

EHVXMLException::EHVXMLException(std::string_view AReason, int ALine, int AColumn)
    : Exception(Format("Error %s in line %d col %d", AReason, ALine, AColumn)),
      Reason(AReason),
      Line(ALine),
      Column(AColumn) {}

// ---------------------------------------------------------------------------------------------
// TXMLParser

void TXMLParser::SetText(std::string Text) {
  // The text has to be in its final place before the view is taken, since the view points into
  // FOwned.
  FOwned = std::move(Text);
  SetTextView(FOwned);
}

void TXMLParser::SetTextView(std::string_view Text) {
  // The input ends at its first NUL, as it did where the text was a NUL-terminated buffer.
  const void* Z = Text.empty() ? nullptr : std::memchr(Text.data(), 0, Text.size());
  if (Z) Text = Text.substr(0, static_cast<size_t>(static_cast<const char*>(Z) - Text.data()));
  // FText is never null, not even for empty input, so the scanning code can do pointer arithmetic
  // on it without a test.
  FText = Text.empty() ? "" : Text.data();
  FSize = Text.size();
  FPos = 0;
  FTokenKind = TXMLTokenKind::xtkEnd;
  FTokenText = {};
}

void TXMLParser::LoadFromBytes(std::string_view Bytes) {
  // Decoding comes before SetText cuts at the first NUL; the other way round, UTF-16 input would
  // end after its first ASCII letter.
  SetText(DecodeXMLBytes(Bytes));
}

void TXMLParser::PositionOf(size_t Offset, int& Column, int& Line) const {
  // The characters up to and including the one at Offset are counted (a NUL or the end of the
  // text stops the count), so an error at a token's first character names the column after it.
  // Columns count as the stored formats do: UTF-16 code units.
  const size_t End = Offset < FSize ? Offset + 1 : FSize;
  const char* T = FText;
  Line = 1;
  Column = 1;
  for (size_t I = 0; I < End; ++I) {
    const unsigned char B = U8(T[I]);
    if (B == 0) break;
    if (B == '\r' || B == '\n') {
      // CR LF counts as one line end, even when Offset is that of the CR.
      if (B == '\r' && I + 1 < FSize && T[I + 1] == '\n') ++I;
      ++Line;
      Column = 1;
    } else if ((B & 0xC0) != 0x80) {
      // Continuation bytes were left out by the test above. A lead byte from 0xF0 on begins a
      // character beyond U+FFFF, which UTF-16 stores as two units.
      Column += B >= 0xF0 ? 2 : 1;
    }
  }
}

void TXMLParser::GetPosition(int& Column, int& Line) const {
  PositionOf(FPos, Column, Line);
}

void TXMLParser::Error(std::string_view Reason) const {
  // Once Next has returned a token, FPos is just behind it, so errors raised by ParseTag and the
  // reader name the end of the offending tag. Next itself uses ErrorAt with the token's start.
  ErrorAt(Reason, FPos);
}

void TXMLParser::ErrorAt(std::string_view Reason, size_t Offset) const {
  int Col, Line;
  PositionOf(Offset, Col, Line);
  throw EHVXMLException(Reason, Line, Col);
}

size_t TXMLParser::ScanTagEnd(size_t From) const {
  // The first ">" outside a quoted value. A quote opens a value only where the attribute parser
  // would take it for one, at the start of a word; inside a word it is an ordinary character.
  const char* T = FText;
  size_t I = From + 1;
  bool WordStart = true;
  while (I < FSize) {
    char C = T[I];
    if (C == '>') return I;
    if ((C == '"' || C == '\'') && WordStart) {
      const void* Q = std::memchr(T + I + 1, C, FSize - I - 1);
      // A value that is never closed makes the whole tag unterminated, even if a ">" follows
      // somewhere; Next raises the error.
      if (!Q) return std::string::npos;
      I = static_cast<size_t>(static_cast<const char*>(Q) - T) + 1;
      // WordStart is still true here, so a quote directly behind a closed value opens another one.
      // In <a b="x>y"> the first ">" is jumped over this way and the last one is returned.
      continue;
    }
    WordStart = U8(C) <= 32 || C == '=';
    ++I;
  }
  return std::string::npos;
}

size_t TXMLParser::ScanDocTypeEnd(size_t From) const {
  // The declaration ends at its first ">" outside quoted literals; an internal subset ("[")
  // ends at "]" and ">" with optional white space between, where quoted literals, comments and
  // processing instructions inside the subset are skipped over whole.
  const char* T = FText;
  // Nine characters are the length of "<!DOCTYPE". The result is the offset of the closing ">"
  // itself, not the one behind it.
  size_t I = From + 9;
  while (I < FSize) {
    char C = T[I];
    if (C == '>') return I;
    if (C == '"' || C == '\'') {
      const void* Q = std::memchr(T + I + 1, C, FSize - I - 1);
      if (!Q) break;
      I = static_cast<size_t>(static_cast<const char*>(Q) - T) + 1;
      continue;
    }
    if (C == '[') {
      ++I;
      std::string_view V(T, FSize);
      while (I < FSize) {
        char D = T[I];
        if (D == '"' || D == '\'') {
          size_t Q = V.find(D, I + 1);
          if (Q == std::string_view::npos) break;
          I = Q + 1;
        } else if (V.compare(I, 4, "<!--") == 0) {
          size_t Q = V.find("-->", I + 4);
          if (Q == std::string_view::npos) break;
          I = Q + 3;
        } else if (V.compare(I, 2, "<?") == 0) {
          size_t Q = V.find("?>", I + 2);
          if (Q == std::string_view::npos) break;
          I = Q + 2;
        } else if (D == ']') {
          size_t J = I + 1;
          while (J < FSize && IsSkipped(T[J])) ++J;
          // A "]" not followed by ">" is an ordinary character of the subset, and the scan goes
          // on.
          if (J < FSize && T[J] == '>') return J;
          ++I;
        } else {
          ++I;
        }
      }
      // Reached when the subset runs out or something inside it is not closed. ErrorAt throws, so
      // the outer loop does not continue from here.
      ErrorAt("Unterminated internal DTD", From);
    }
    ++I;
  }
  ErrorAt("Unterminated DTD", From);
}

// Start lies before the white space that Next skipped, so the token keeps its leading blanks and
// TrimCharData can decide which of them count.
void TXMLParser::ReadCharData(size_t Start) {
  const char* T = FText;
  const void* Lt = std::memchr(T + Start, '<', FSize - Start);
  size_t End = Lt ? static_cast<size_t>(static_cast<const char*>(Lt) - T) : FSize;
  std::string_view Raw(T + Start, End - Start);
  if (std::memchr(Raw.data(), '&', Raw.size())) {
    // FDecoded is used again for each text with references, which saves allocations but overwrites
    // the text of an earlier such token.
    FDecoded.clear();
    DecodeInto(FDecoded, Raw);
    FTokenText = FDecoded;
  } else {
    FTokenText = Raw;
  }
  FTokenKind = TXMLTokenKind::xtkCharData;
  FPos = End;
}

TXMLTokenKind TXMLParser::Next() {
  FTokenText = {};
  FTokenKind = TXMLTokenKind::xtkEnd;
  // Remembered because white space in front of a tag is dropped, while in front of other text it
  // is part of that text.
  const size_t Start = FPos;
  if (FPos >= FSize) return FTokenKind;
  const char* T = FText;
  while (FPos < FSize && IsSkipped(T[FPos])) ++FPos;
  if (FPos >= FSize) return FTokenKind;
  const std::string_view Input(T, FSize);
  const char C = T[FPos];

  if (C != '<') {
    ReadCharData(Start);
    return FTokenKind;
  }

  const char D = FPos + 1 < FSize ? T[FPos + 1] : '\0';
  size_t End = std::string::npos;
  TXMLTokenKind Kind;
  if (D == '!') {
    if (StartsWithNoCase(Input, FPos, "<!--")) {
      size_t Q = Input.find("-->", FPos);
      if (Q == std::string_view::npos) ErrorAt("Unterminated element", FPos);
      End = Q + 3;
      Kind = TXMLTokenKind::xtkComment;
    } else if (StartsWithNoCase(Input, FPos, "<![CDATA[")) {
      size_t Q = Input.find("]]>", FPos);
      if (Q == std::string_view::npos) ErrorAt("Unterminated element", FPos);
      End = Q + 3;
      Kind = TXMLTokenKind::xtkCData;
    } else if (StartsWithNoCase(Input, FPos, "<!DOCTYPE")) {
      End = ScanDocTypeEnd(FPos) + 1;
      Kind = TXMLTokenKind::xtkDocType;
    } else {
      // ErrorAt does not return, so Kind and End are set on every path that reaches the end of
      // this function.
      ErrorAt("Unexpected entity", FPos);
    }
  } else if (D == '?') {
    size_t Q = Input.find("?>", FPos);
    if (Q == std::string_view::npos) ErrorAt("Unterminated element", FPos);
    End = Q + 2;
    Kind = TXMLTokenKind::xtkInstruction;
  } else {
    size_t Gt = ScanTagEnd(FPos);
    if (Gt == std::string::npos) ErrorAt("Unterminated element", FPos);
    End = Gt + 1;
    // The "/" before ">" is tested before the one after "<", so it decides when both are there.
    if (T[Gt - 1] == '/')
      Kind = TXMLTokenKind::xtkEmptyTag;
    else if (D == '/')
      Kind = TXMLTokenKind::xtkEndTag;
    else
      Kind = TXMLTokenKind::xtkStartTag;
  }
  FTokenText = Input.substr(FPos, End - FPos);
  FTokenKind = Kind;
  // FPos moves on only after the token is complete. When an error is raised above, it still stands
  // at the "<" of the faulty token.
  FPos = End;
  return Kind;
}

std::string_view TXMLParser::TagInner() const {
  std::string_view S = FTokenText;
  size_t Open = 0, Close = 0;
  switch (FTokenKind) {
    case TXMLTokenKind::xtkStartTag:
      Open = 1, Close = 1;
      break;
    case TXMLTokenKind::xtkEmptyTag:
      Open = 1, Close = 2;
      break;
    case TXMLTokenKind::xtkEndTag:
      Open = 2, Close = 1;
      break;
    case TXMLTokenKind::xtkInstruction:
      Open = 2, Close = 2;
      break;
    default:
      break;
  }
  // "<?>" is a complete instruction token of three characters, yet its two markers need four;
  // without this test the length would wrap below zero.
  if (Open + Close > S.size()) return {};
  return S.substr(Open, S.size() - Open - Close);
}

void TXMLParser::ParseTag(std::string_view Inner, std::string& Name, TDictionary& Attributes) {
  const char* P = Inner.data();
  const char* E = P + Inner.size();
  // room for the attributes at once: every value comes with two quotes
  int Quotes = 0;
  for (const char* Q = P; Q < E; ++Q) Quotes += (*Q == '"') | (*Q == '\'');
  // The quote count is just an estimate, since a value may contain quotes of the other kind.
  // Capping it keeps a tag full of quotes from reserving more than the attribute limit allows.
  if (Quotes >= 2) Attributes.ReserveExactly(std::min(Quotes / 2, MaxXMLAttributes));
  TAttributeIndex Index(Attributes);
  // The place in Attributes of the name still waiting for its value, or -1. In x="1" the word sets
  // it to 0, the "=" leaves it, and the value clears it, so a second value without a new name is
  // an error.
  int Pending = -1;
  bool FirstWord = true;
  for (;;) {
    while (P < E && IsSkipped(*P)) ++P;
    if (P >= E) break;
    const char C = *P;
    if (C == '"' || C == '\'') {
      if (Pending < 0) Error("Illegal attribute value definition");
      const void* Q = std::memchr(P + 1, C, static_cast<size_t>(E - P - 1));
      // An instruction ends at its first "?>" even inside quotes, so <?x a="b?> arrives here with
      // its value still open.
      if (!Q) Error("Unterminated value string");
      std::string_view Raw(P + 1, static_cast<size_t>(static_cast<const char*>(Q) - P - 1));
      if (std::memchr(Raw.data(), '&', Raw.size())) {
        FValue.clear();
        DecodeInto(FValue, Raw);
        Attributes.SetValueAt(Pending, FValue);
      } else {
        Attributes.SetValueAt(Pending, Raw);
      }
      Pending = -1;
      P = static_cast<const char*>(Q) + 1;
      continue;
    }
    if (C == '=') {
      if (Pending < 0) Error("Illegal attribute value definition");
      ++P;
      continue;
    }
    const char* W = P;
    while (P < E && U8(*P) > 32 && *P != '=') ++P;
    std::string_view Word(W, static_cast<size_t>(P - W));
    if (FirstWord) {
      Name.assign(Word);
      FirstWord = false;
    } else {
      // A repeated name keeps its first place and takes the later value.
      Pending = Index.IndexOf(Word);
      if (Pending >= 0) {
        // The earlier value is emptied at once, so a repeat without a value, as in x="1" x, leaves
        // x empty.
        Attributes.SetValueAt(Pending, {});
      } else {
        // Checked for new names only: a tag at the limit may still repeat names it already has.
        if (Attributes.GetCount() >= MaxXMLAttributes)
          Error(Format("Too many attributes: an element may hold at most %s", IntToStr(int64_t{MaxXMLAttributes})));
        Pending = Attributes.Add(Word, {});
      }
    }
  }
}

void TXMLParser::GetTagAttributes(std::string& Name, TDictionary& Attributes) {
  // Name is cleared because ParseTag sets it only if it finds a word. Attributes is not cleared:
  // pairs already in it stay, count towards the limit and take the value of an attribute with the
  // same name.
  Name.clear();
  ParseTag(TagInner(), Name, Attributes);
}

// Parses the whole tag and discards the attributes, so a malformed attribute raises an error here,
// unlike in GetTagName.
std::string TXMLParser::GetTagNameOnly() {
  std::string Name;
  TDictionary Scratch;
  GetTagAttributes(Name, Scratch);
  return Name;
}

std::string TXMLParser::GetTagName() const {
  std::string_view S = TagInner();
  size_t I = 0;
  while (I < S.size() && IsSkipped(S[I])) ++I;
  size_t J = I;
  while (J < S.size() && U8(S[J]) > 32) ++J;
  return std::string(S.substr(I, J - I));
}

// ---------------------------------------------------------------------------------------------
// TXMLReader

void TXMLReader::CountNode() {
  // Called before the node is made, so the tree does not grow past the bound: with MaxNodes at 2
  // the third call raises.
  if (++FNodes > MaxNodes)
    FParser.Error(
        Format("Too many elements: a document may hold at most %s", IntToStr(static_cast<int64_t>(MaxNodes))));
}

void TXMLReader::Read() {
  FDocument.Clear();
  FNodes = 0;
  // Current is the innermost open element, or the document when none is open, and Depth is the
  // number of open elements. The two have to change together.
  TXMLElement* Current = &FDocument;
  int Depth = 0;
  for (;;) {
    const TXMLTokenKind Kind = FParser.Next();
    switch (Kind) {
      case TXMLTokenKind::xtkStartTag:
      case TXMLTokenKind::xtkEmptyTag: {
        if (Depth >= MaxXMLNestingDepth) FParser.Error("Elements nested too deeply");
        CountNode();
        // The element joins the tree before its tag is parsed, so that name and attributes are
        // written straight into it; if the parsing fails, it stays there incomplete.
        TXMLElement* E = TXMLElement::Create(*Current, {});
        FParser.ParseTag(FParser.TagInner(), E->Name, E->Attributes);
        if (Kind == TXMLTokenKind::xtkStartTag) {
          Current = E;
          ++Depth;
        }
        break;
      }
      case TXMLTokenKind::xtkEndTag: {
        // The document has no parent, so an end tag with no element open is caught here, before
        // Current could become null.
        if (!Current->GetParent()) FParser.Error("Illegal element end");
        std::string Name = FParser.GetTagName();
        // Letter case is ignored: "<Map>" may be closed by "</map>".
        if (!SameName(Current->Name, Name))
          FParser.Error(Format("Element start %s does not match element end %s", Current->Name, Name));
        Current = Current->GetParent();
        --Depth;
        break;
      }
      case TXMLTokenKind::xtkComment:
        break;
      case TXMLTokenKind::xtkInstruction: {
        // Instructions hang under the document itself, even when they stand inside an element.
        CountNode();
        std::string_view Tok = FParser.GetTokenText();
        TXMLElement* N = TXMLElement::CreateNode(FDocument, Tok, "Instruction", TXMLNodeKind::xnkInstruction);
        if (StartsWithNoCase(Tok, 0, "<?xml") && Tok.size() > 5 && (IsSkipped(Tok[5]) || Tok[5] == '?')) {
          FParser.ParseTag(FParser.TagInner(), N->Name, N->Attributes);
          // An empty or absent value leaves the document's own setting as it is; the same goes for
          // the two below.
          if (auto& V = N->Attributes.GetValue("version"); !V.empty()) FDocument.Version = V;
          if (auto& V = N->Attributes.GetValue("standalone"); !V.empty()) FDocument.Standalone = V;
          if (auto& V = N->Attributes.GetValue("encoding"); !V.empty()) FDocument.Encoding = V;
        }
        break;
      }
      case TXMLTokenKind::xtkCharData:
        CountNode();
        Current->AddText(TrimCharData(FParser.GetTokenText()));
        break;
      case TXMLTokenKind::xtkCData: {
        // The section's content is taken as written: inside CDATA "&" is an ordinary character.
        CountNode();
        std::string_view Tok = FParser.GetTokenText();
        // Nine characters open the section and three close it, and Next guarantees both, so the
        // length cannot wrap. "<![CDATA[a&b]]>" has 15 characters and gives the 3 of "a&b".
        Current->AddText(TrimCharData(Tok.substr(9, Tok.size() - 12)));
        break;
      }
      case TXMLTokenKind::xtkDocType: {
        CountNode();
        std::string_view Tok = FParser.GetTokenText();
        TXMLElement* N = TXMLElement::CreateNode(FDocument, Tok, "DTD", TXMLNodeKind::xnkDTD);
        std::string_view Decl = Tok.substr(9);
        size_t Bracket = Decl.find('[');
        // Cuts off the internal subset or, without one, the closing ">". From "<!DOCTYPE map
        // SYSTEM ...>" the first word that is left, "map", becomes the document's name.
        Decl = Bracket != std::string_view::npos ? Decl.substr(0, Bracket) : Decl.substr(0, Decl.size() - 1);
        std::string Name = Trim(Decl);
        size_t Cut = 0;
        while (Cut < Name.size() && !IsSkipped(Name[Cut])) ++Cut;
        Name.resize(Cut);
        N->Attributes.Add(Name, {});
        FDocument.Name = Name;
        break;
      }
      case TXMLTokenKind::xtkEnd:
        // The input ended while at least one element was still open.
        if (Current != &FDocument) FParser.Error("Unexpected end of document");
        return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TXMLFiler

namespace {
void ParseInto(TXMLParser& Parser, TXMLDocument& Document) {
  TXMLReader Reader(Parser, Document);
  Reader.Read();
}
}  // namespace

void TXMLFiler::LoadFromFile(const std::string& FileName, TXMLDocument& Document) {
  TXMLParser Parser;
  // Reading and decoding have to come before ParseInto, which clears Document: if either throws,
  // the old tree is still there.
  Parser.LoadFromBytes(ReadFileBytes(FileName));
  ParseInto(Parser, Document);
}

void TXMLFiler::LoadFromResource(const std::string& ResourcePath, TXMLDocument& Document) {
  TXMLParser Parser;
  Parser.LoadFromBytes(ReadResourceBytes(ResourcePath));
  ParseInto(Parser, Document);
}

void TXMLFiler::LoadFromString(std::string_view Text, TXMLDocument& Document) {
  TXMLParser Parser;
  // The text is taken as UTF-8 already: an encoding named in its declaration is stored in the
  // document but decodes nothing. The parser ends with this call, so Text need not live longer
  // than that for its sake.
  Parser.SetTextView(Text);
  ParseInto(Parser, Document);
}

}  // namespace iw
