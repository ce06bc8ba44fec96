// The inline markup of "md1" texts: a word or phrase between markers ("*", "_", "~", "~~", "^^",
// ",,") is bold, italic, underlined, struck out, raised or lowered. Finds the spans, filters the
// markers out for measuring, outlines, search and export, and gives the formatting of the filtered
// text as runs; the program-wide switch that turns the interpretation on and off lives here too.
//
// Units: every position in this header counts UTF-16 code units (the way positions are stored in
// files and handed to the editors), never bytes. Texts are UTF-8; an invalid byte counts as one
// character (U+FFFD), as Utf16Length counts it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RichEditContents.h"
#include "model/basics/FontStyles.h"

namespace iw {

// Kinds of markup spans, shared by the markdown and the backslash markup.
constexpr uint8_t skBold = 1;
constexpr uint8_t skItalic = 2;
constexpr uint8_t skUnderline = 3;
constexpr uint8_t skStrikeOut = 4;
constexpr uint8_t skRaised = 5;
constexpr uint8_t skLowered = 6;

// Kinds 1 to 4 change the font style; 5 and 6 move the text up or down.
bool IsFontStyleSpanKind(uint8_t Kind) noexcept;
// 1 bold, 2 italic, 3 underline, anything else strike-out.
TFontStyles SpanKindFontStyle(uint8_t Kind) noexcept;
// okRaised for kind 5, okLowered for kind 6, else okNormal.
uint8_t SpanKindOffsetKind(uint8_t Kind) noexcept;

// One stretch of a filtered text with one formatting.
struct TSpanStyleRun {
  int32_t Start = 0;   // UTF-16 code units from the start of the filtered text
  int32_t Length = 0;  // UTF-16 code units, never 0
  TFontStyles Styles;
  uint8_t OffsetKind = okNormal;
  bool operator==(const TSpanStyleRun&) const = default;
};

// A span opening or closing at a position of the filtered text (UTF-16 code units).
struct TSpanEvent {
  int32_t Position = 0;
  bool IsStart = false;
  uint8_t Kind = 0;
};

// The formatting of a filtered text of TextLength code units: Events sorted by position, end events
// before start events at equal positions. The markers toggle a style against the text's base: the
// text starts in BaseStyles without UsedStyles, a font-style span adds its style and its end removes
// it, a raised or lowered span sets the offset and its end resets it. Runs cover the whole text in
// order; neighbouring ranges are not merged (each is one range the editor formats).
std::vector<TSpanStyleRun> BuildSpanStyleRuns(const std::vector<TSpanEvent>& Events, int32_t TextLength,
                                              TFontStyles BaseStyles, TFontStyles UsedStyles);

// The rich edit content of a filtered text with its runs (as BuildSpanStyleRuns gives them);
// characters no run covers take Default.
TRichEditContent ContentFromStyleRuns(std::string Text, const std::vector<TSpanStyleRun>& Runs, TCharFormat Default);

// A markdown span: the 1-based positions (UTF-16 code units in the source text) of its opening and
// closing markers.
struct TMarkdownSpanNode {
  int32_t ClosePosition = 0;
  uint8_t Kind = 0;
  int32_t OpenPosition = 0;

  bool IsFontStyleSpan() const noexcept { return IsFontStyleSpanKind(Kind); }
  TFontStyles GetFontStyle() const noexcept { return SpanKindFontStyle(Kind); }
  // The length of each of its two markers: 1 for kinds 1 to 3, 2 for kinds 4 to 6.
  int32_t MarkerLength() const noexcept { return Kind >= skStrikeOut ? 2 : 1; }
  bool operator==(const TMarkdownSpanNode&) const = default;
};

// The start or the end of a span, with its place in the filtered text.
struct TMarkdownSpanToken {
  bool IsStart = false;
  // 0-based position in the filtered text (UTF-16 code units) where the span starts or ends.
  int32_t OutputPosition = 0;
  TMarkdownSpanNode Span;

  // The 1-based source position of the token's marker.
  int32_t GetPosition() const noexcept { return IsStart ? Span.OpenPosition : Span.ClosePosition; }
  uint8_t GetOffsetKind() const noexcept { return SpanKindOffsetKind(Span.Kind); }
};

class TMarkdownSpanParser {
 public:
  explicit TMarkdownSpanParser(std::string_view Text, TFontStyles BaseStyles = {});

  // The text without the markers of the spans found; Text itself when the switch is off or Text
  // is empty.
  static void FilterText(std::string_view Text, std::string& Plain);
  static std::string FilterText(std::string_view Text);
  // The content a rich edit shows for Text: with the switch off or an empty text the text as it
  // is in BaseStyles, else the filtered text with the spans' formatting against BaseStyles.
  static TRichEditContent ConvertToRichEdit(std::string_view Text, TFontStyles BaseStyles);

  // Finds the spans of the text (a single scan; markers that pair no span stay text).
  void Parse();
  // The source text without the characters of every recorded marker; the source text unchanged
  // when no span was found. Call Parse first.
  void GetFilteredText(std::string& Text) const;
  std::string GetFilteredText() const;
  // The union of the font styles of the font-style spans.
  TFontStyles GetUsedFontStyles() const noexcept;
  // A start and an end token per span, sorted by position (an end before a start at equal
  // positions), each with its place in the filtered text.
  std::vector<TMarkdownSpanToken> GetTokens() const;
  // The formatting of the filtered text against BaseStyles (see BuildSpanStyleRuns); one run in
  // BaseStyles when no span was found and the text is not empty.
  std::vector<TSpanStyleRun> GetStyleRuns() const;

  // The source text (invalid UTF-8 replaced by U+FFFD, so positions and bytes always agree).
  const std::string& Text() const noexcept { return FText; }
  TFontStyles BaseStyles() const noexcept { return FBaseStyles; }
  // In the order their closing markers were found.
  const std::vector<TMarkdownSpanNode>& Spans() const noexcept { return FSpans; }

 private:
  // Byte offsets of the two markers of a span, parallel to FSpans.
  struct TMarkerBytes {
    size_t Open = 0;
    size_t Close = 0;
  };
  std::string FText;
  TFontStyles FBaseStyles;
  std::vector<TMarkdownSpanNode> FSpans;
  std::vector<TMarkerBytes> FMarkerBytes;
};

// A section of named text values as the settings store hands it over.
class ISettingsSection {
 public:
  virtual ~ISettingsSection() = default;
  // False when the value is absent.
  virtual bool ReadValue(std::string_view Name, std::string& Value) const = 0;
  virtual void WriteValue(std::string_view Name, std::string_view Value) = 0;
};

// The settings section and value names of the markdown switch.
inline constexpr std::string_view MarkDownSectionName = "MarkDown";
inline constexpr std::string_view MarkDownFilteringEnabledName = "MarkDownFilteringEnabled";

// The markdown switches. The value is program-wide: every instance reads and writes the same one
// (default on), which the filters consult.
class TMarkDownProperties {
 public:
  using TChangeEvent = std::function<void(TMarkDownProperties& Sender, bool Value)>;

  bool GetMarkDownFilteringEnabled() const noexcept;
  // Fires OnChange when the value changes.
  void SetMarkDownFilteringEnabled(bool Value);

  // Reads the switch from its value in the section ("True"/"False" and the other Boolean words); an
  // absent or unreadable value leaves the switch as it is and answers false.
  bool LoadFrom(const ISettingsSection& Section);
  // Writes "True" or "False".
  void SaveTo(ISettingsSection& Section) const;

  TChangeEvent OnChange;
};

// The program-wide switches object.
TMarkDownProperties& MarkDownProperties();

}  // namespace iw
