// What a rich edit holds, without the widget: the plain text and the format of every character.
// Filled from a topic text of any of the three formats, edited by the style commands, and turned
// back into the backslash markup the way the rich edit parser reads an edit.
//
// Units: positions count characters (code points), as a GTK text buffer counts them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/basics/MarkDownParsers.h"
#include "model/basics/ModelServices.h"

namespace iw {

struct TCharFormat {
  TFontStyles Styles = 0;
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

  // A stored text as the in-place editor shows it: markdown through its parser (plain while the
  // markdown switch is off), plain text whole in BaseStyles, backslash markup through its parser.
  static TRichEditContent FromText(std::string_view Text, TTextFormat Format, TFontStyles BaseStyles);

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

  // The backslash markup of the content against BaseStyles. A style counts as varying when it is
  // mixed, or uniform but other than in BaseStyles; only varying styles and a non-normal offset
  // get marks, so that the base stays the element's own.
  TRichEditMarkup ToMarkup(TFontStyles BaseStyles) const;

  friend bool operator==(const TRichEditContent&, const TRichEditContent&) = default;

 private:
  std::string FText;
  std::vector<TCharFormat> FFormats;  // one per character
};

// The format of text typed at Position: that of the character before it, else of the character
// after it, else Default (an empty edit).
TCharFormat InsertionFormat(const TRichEditContent& Content, int Position, TCharFormat Default);

}  // namespace iw
