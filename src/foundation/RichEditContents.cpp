// The rich edit's content and the rules of its style commands.
#include "foundation/RichEditContents.h"

#include <algorithm>
#include <array>

#include <cctype>
#include <cmath>
#include "platform/Utf8.h"

namespace iw {

// The count is taken from the sanitized FText, not from the argument, which relies on FText being
// declared before FFormats. One format per code point is the invariant that Length and the range
// methods build on.
TRichEditContent::TRichEditContent(std::string_view Text, TCharFormat Format)
    : FText(SanitizeUtf8(Text)), FFormats(CodePointCount(FText), Format) {}

TRichEditContent::TRichEditContent(std::string_view Text, std::vector<TCharFormat> Formats)
    : FText(SanitizeUtf8(Text)), FFormats(std::move(Formats)) {
  FFormats.resize(CodePointCount(FText));
}

std::vector<TFormatRun> TRichEditContent::Runs() const {
  std::vector<TFormatRun> Out;
  for (int I = 0; I < Length(); ++I) {
    const TCharFormat& F = FFormats[static_cast<size_t>(I)];
    // Formats A, A, B give the runs {0, 2, A} and {2, 1, B}; neighbouring runs therefore always
    // differ in format.
    if (!Out.empty() && Out.back().Format == F)
      ++Out.back().Length;
    else
      Out.push_back({I, 1, F});
  }
  return Out;
}

void TRichEditContent::SetFormat(int Start, int End, TCharFormat Format) {
  Start = std::clamp(Start, 0, Length());
  // Start, already clamped, is the lower bound here, so a reversed range becomes empty instead of
  // running backwards.
  End = std::clamp(End, Start, Length());
  std::fill(FFormats.begin() + Start, FFormats.begin() + End, Format);
}

bool TRichEditContent::RangeHasStyle(int Start, int End, TFontStyles Style) const {
  Start = std::clamp(Start, 0, Length());
  End = std::clamp(End, Start, Length());
  // Without this test all_of would report true for an empty range.
  if (Start == End) return false;
  return std::all_of(FFormats.begin() + Start, FFormats.begin() + End,
                     [Style](const TCharFormat& F) { return (F.Styles & Style) == Style; });
}

void TRichEditContent::ToggleStyle(int Start, int End, TFontStyles Style) {
  // Decided once before the loop, which changes the very styles being tested. A partly bold range
  // thus becomes bold throughout, and a second call clears it.
  const bool Remove = RangeHasStyle(Start, End, Style);
  Start = std::clamp(Start, 0, Length());
  End = std::clamp(End, Start, Length());
  for (int I = Start; I < End; ++I) {
    TFontStyles& S = FFormats[static_cast<size_t>(I)].Styles;
    S = Remove ? S - Style : S | Style;
  }
}

void TRichEditContent::SetScript(int Start, int End, uint8_t OffsetKind) {
  Start = std::clamp(Start, 0, Length());
  End = std::clamp(End, Start, Length());
  for (int I = Start; I < End; ++I) FFormats[static_cast<size_t>(I)].OffsetKind = OffsetKind;
}

TCharFormat InsertionFormat(const TRichEditContent& Content, int Position, TCharFormat Default) {
  if (Content.Length() == 0) return Default;
  Position = std::clamp(Position, 0, Content.Length());
  // At position 0 there is no character before, so the first one supplies the format. The clamp
  // allows Position to equal the length, where the last character is used.
  return Content.FormatAt(Position > 0 ? Position - 1 : 0);
}

TSelectionStyle SelectionFontStyle(const TRichEditContent& Content, int Start, int End, TCharFormat Default) {
  Start = std::clamp(Start, 0, Content.Length());
  End = std::clamp(End, Start, Content.Length());
  if (Start == End) return MakeSelectionStyle(InsertionFormat(Content, Start, Default));
  // Starts with the low four style bits set and strips those that any selected character lacks.
  // The script comes from the first character alone, even when the others differ.
  TCharFormat F{TFontStyles::FromBits(0xF), Content.FormatAt(Start).OffsetKind};
  for (int I = Start; I < End; ++I) F.Styles &= Content.FormatAt(I).Styles;
  return MakeSelectionStyle(F);
}

int ScriptOffsetTwips(double SizePoints) noexcept {
  // 12 points give 240 twips and an offset of 60; 10.5 points give 52.5, cut to 52.
  return static_cast<int>(std::trunc(SizePoints * 20 / 4));
}

namespace {

// Only S is lowered, so Prefix must be written in lower case. The cast keeps bytes above 127 from
// reaching tolower as negative values, which it does not accept.
bool StartsWithNoCase(std::string_view S, std::string_view Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (size_t I = 0; I < Prefix.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(S[I])) != Prefix[I]) return false;
  return true;
}

bool IsUrlStart(std::string_view Word) {
  for (std::string_view P : {"http://", "https://", "ftp://", "file://", "mailto:", "www."})
    if (StartsWithNoCase(Word, P) && Word.size() > P.size()) return true;
  return false;
}

// The bytes of the white space or line separator at Pos (one character), 0 for any other character.
size_t SeparatorBytes(std::string_view Text, size_t Pos) {
  // Pos must lie inside Text. The longer separators are compared through substr, which shortens at
  // the end of the text, so a cut-off sequence simply fails to match.
  const char C = Text[Pos];
  if (C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' || C == '\f') return 1;
  // Next line U+0085, line separator U+2028 (what Shift+Enter types), paragraph separator U+2029.
  for (std::string_view S : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"})
    if (Text.substr(Pos, S.size()) == S) return S.size();
  return 0;
}

}  // namespace

// Scans in bytes but reports in characters, so Pos and Char advance side by side: by one
// separator, or by one whole word whether or not it held an address.
std::vector<TUrlRange> FindUrls(std::string_view Text) {
  std::vector<TUrlRange> Out;
  size_t Pos = 0;
  int Char = 0;  // characters before Pos
  while (Pos < Text.size()) {
    if (const size_t Bytes = SeparatorBytes(Text, Pos)) {
      Pos += Bytes;
      ++Char;
      continue;
    }
    size_t End = Pos;
    while (End < Text.size() && SeparatorBytes(Text, End) == 0) ++End;
    std::string_view Word = Text.substr(Pos, End - Pos);
    const int Chars = static_cast<int>(CodePointCount(Word));
    // An address in brackets or quotes starts after them.
    int Lead = 0;
    // The characters stripped here and at the end are all ASCII, so one byte is one character and
    // Lead and Dropped can be subtracted from Chars.
    while (!Word.empty() && std::string_view("([{<'\"").find(Word.front()) != std::string_view::npos) {
      Word.remove_prefix(1);
      ++Lead;
    }
    if (IsUrlStart(Word)) {
      size_t Keep = Word.size();
      int Dropped = 0;
      while (Keep > 0 && std::string_view(".,;:!?)]}'\"").find(Word[Keep - 1]) != std::string_view::npos) {
        --Keep;
        ++Dropped;
      }
      if (IsUrlStart(Word.substr(0, Keep))) Out.push_back({Char + Lead, Chars - Lead - Dropped});
    }
    Char += Chars;
    Pos = End;
  }
  return Out;
}

std::string RichEditInsertionText(std::string_view Text) {
  const std::string Clean = SanitizeUtf8(Text);
  // Text without a CR needs no second copy. Searching by byte is sound because no byte of a
  // multi-byte UTF-8 character equals CR.
  if (Clean.find('\r') == std::string::npos) return Clean;
  std::string Out;
  Out.reserve(Clean.size());
  for (size_t I = 0; I < Clean.size(); ++I) {
    if (Clean[I] != '\r') {
      Out += Clean[I];
      continue;
    }
    Out += '\n';
    // Skips the LF of a CR LF pair, which would otherwise give a second break: "a\r\nb\rc" becomes
    // "a\nb\nc".
    if (I + 1 < Clean.size() && Clean[I + 1] == '\n') ++I;
  }
  return Out;
}

}  // namespace iw
