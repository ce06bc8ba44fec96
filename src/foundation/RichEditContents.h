// What a rich edit holds, without the widget: the plain text and the format of every character,
// and the rules of its style commands. The markup parsers of the model fill it from stored texts
// and write it back as markup.
//
// Units: positions count characters (code points), as a GTK text buffer counts them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FontStyles.h"

namespace iw {

struct TCharFormat {
  TFontStyles Styles;
  uint8_t OffsetKind = okNormal;  // okNormal, okRaised, okLowered
  friend bool operator==(const TCharFormat&, const TCharFormat&) = default;
};

// A stretch of characters with one format.
struct TFormatRun {
  int Start = 0;
  int Length = 0;
  TCharFormat Format;
  friend bool operator==(const TFormatRun&, const TFormatRun&) = default;
};

// The markup of an edit's content: IsPlain when it carries no formatting beyond the base styles,
// and Text is then the plain text.
struct TRichEditMarkup {
  std::string Text;
  bool IsPlain = true;
  friend bool operator==(const TRichEditMarkup&, const TRichEditMarkup&) = default;
};

class TRichEditContent {
 public:
  TRichEditContent() = default;
  // The plain text in one format (invalid UTF-8 becomes U+FFFD).
  TRichEditContent(std::string_view Text, TCharFormat Format);
  // The text with the format of each character (missing ones plain, extra ones dropped).
  TRichEditContent(std::string_view Text, std::vector<TCharFormat> Formats);

  const std::string& Text() const noexcept { return FText; }
  int Length() const noexcept { return static_cast<int>(FFormats.size()); }
  const TCharFormat& FormatAt(int Index) const { return FFormats.at(static_cast<size_t>(Index)); }
  // Runs of equal format covering the text in order.
  std::vector<TFormatRun> Runs() const;
  // Sets the format of the characters [Start, End) (clamped to the text).
  void SetFormat(int Start, int End, TCharFormat Format);
  void SetRun(const TFormatRun& Run) { SetFormat(Run.Start, Run.Start + Run.Length, Run.Format); }

  // Every character of [Start, End) has Style; false for an empty range.
  bool RangeHasStyle(int Start, int End, TFontStyles Style) const;
  // Removes Style from [Start, End) when every character has it, else adds it to all of them.
  void ToggleStyle(int Start, int End, TFontStyles Style);
  // Raised, lowered or normal text for [Start, End).
  void SetScript(int Start, int End, uint8_t OffsetKind);

  // The formats of every character, in order.
  const std::vector<TCharFormat>& Formats() const noexcept { return FFormats; }

  friend bool operator==(const TRichEditContent&, const TRichEditContent&) = default;

 private:
  std::string FText;
  std::vector<TCharFormat> FFormats;  // one per character
};

// The selection style value of a rich edit: the low byte the font styles, the high byte the script
// (0 normal, 1 superscript, 2 subscript).
using TSelectionStyle = uint16_t;
constexpr TSelectionStyle MakeSelectionStyle(TCharFormat F) noexcept {
  return static_cast<TSelectionStyle>(F.Styles.Bits() | (F.OffsetKind << 8));
}
constexpr TCharFormat SelectionStyleFormat(TSelectionStyle S) noexcept {
  return {TFontStyles::FromBits(S & 0xFF), static_cast<uint8_t>(S >> 8)};
}

// What the style commands read for the selection [Start, End): the styles every selected character
// has and the script of the first one; for an empty selection the format typed text gets there.
TSelectionStyle SelectionFontStyle(const TRichEditContent& Content, int Start, int End, TCharFormat Default);

// Raised and lowered text move by a quarter of the font's height: the offset in twips for a font
// of SizePoints, truncated toward zero.
int ScriptOffsetTwips(double SizePoints) noexcept;

// A web address found in a text, in characters.
struct TUrlRange {
  int Start = 0;
  int Length = 0;
  friend bool operator==(const TUrlRange&, const TUrlRange&) = default;
};
// The web addresses a rich edit shows as links: words that start with a scheme followed by "//"
// ("http://", "https://", "ftp://", "file://"), with "mailto:" or with "www."; punctuation that ends
// a sentence is not part of the address. Words end at white space and at line and paragraph
// separators (U+0085, U+2028, U+2029).
std::vector<TUrlRange> FindUrls(std::string_view Text);

// Plain text from outside a rich edit (pasted, dropped) as the edit inserts it: valid UTF-8 (invalid
// bytes become U+FFFD) with every CR LF and lone CR made one paragraph end, LF. The edit reads each
// CR and each LF as a break of its own.
std::string RichEditInsertionText(std::string_view Text);

// The format of text typed at Position: that of the character before it, else of the character
// after it, else Default (an empty edit).
TCharFormat InsertionFormat(const TRichEditContent& Content, int Position, TCharFormat Default);

}  // namespace iw
