// The text side of word wrapping topic texts: splits a text into paragraphs (separated by blank
// lines; bulleted and numbered list items start paragraphs of their own), a paragraph into words at
// spaces and punctuation (the full-width punctuation of Chinese and Japanese included), measures
// through a callback and breaks a paragraph into lines no wider than a width.
//
// Texts are UTF-8; this header has no character positions. Widths are whatever unit the measuring
// callback returns (device pixels for the element measures).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

// Space, ",", ".", ":", ";", U+3000 to U+3002 and U+FF01, U+FF0C, U+FF1A, U+FF1B, U+FF1F.
bool IsWordBreakChar(char32_t C) noexcept;
// The text holds a break character, CR or LF: it can be wrapped at all.
bool TextHasBreakChar(std::string_view Text) noexcept;

enum class TLineClass : uint8_t {
  lcBlank = 0,         // every character is at most U+0020
  lcText = 1,          // anything else that is not an item
  lcNumberedItem = 2,  // digits, ".", then the end of the line or white space
  lcBulletedItem = 3,  // "*", "+" or "-" first, then the end of the line or white space
};

TLineClass ClassifyLine(std::string_view Line) noexcept;
bool IsNumberedItem(std::string_view Line) noexcept;
bool IsBulletItem(std::string_view Line) noexcept;

// The words of one paragraph. Line breaks in the text become one space (none after full-width
// punctuation, as Chinese and Japanese run on without spaces) and the text is trimmed; then each
// word runs up to and including a break character and the spaces after it, the rest is the last word.
// Words are consecutive stretches of that text; a blank stretch belongs to the word before it (the
// first word takes a leading one); a text of blank stretches only has no words.
class TParagraphWordScanner {
 public:
  explicit TParagraphWordScanner(std::string_view Text);

  int GetWordCount() const noexcept { return static_cast<int>(FWords.size()); }
  // Raises EListError for an index outside the words.
  std::string_view GetWord(int Index) const;
  // Words First to Last (0-based, clamped to the words) concatenated, trailing spaces removed;
  // empty when none is in range.
  std::string_view JoinWords(int First, int Last) const noexcept;
  // The paragraph's single-line text.
  const std::string& GetText() const noexcept { return FText; }

 private:
  struct TWordRange {
    size_t Start = 0;  // bytes into FText
    size_t Length = 0;
  };
  std::string FText;
  std::vector<TWordRange> FWords;
};

// A text shaped once on one line, which tells the width of any stretch of it as measuring that
// stretch alone would (but for shaping across its ends, such as kerning).
class TShapedText {
 public:
  TShapedText() = default;
  TShapedText(const TShapedText&) = delete;
  TShapedText& operator=(const TShapedText&) = delete;
  virtual ~TShapedText() = default;

  // Bytes Start to End of the text (character boundaries) on one line; Extra included.
  double Width(size_t Start, size_t End) const { return StretchWidth(Start, End) + Extra; }

  double Extra = 0;  // a width every measured line adds (an italic overhang)

 protected:
  virtual double StretchWidth(size_t Start, size_t End) const = 0;
};

class TTextParagraph {
 public:
  // A text's width on one line.
  using TMeasureEvent = std::function<double(std::string_view Text)>;
  // Text shaped once; null when it cannot be (the paragraph measures line by line then).
  using TShapeEvent = std::function<std::unique_ptr<TShapedText>(std::string_view Text)>;

  explicit TTextParagraph(std::string_view Text);

  bool IsEmpty() const noexcept { return FWords.GetWordCount() == 0; }
  // OnMeasure of Text; 0 without a callback.
  double Measure(std::string_view Text) const;
  // The width of words First to Last (as JoinWords gives them) on one line: from the paragraph
  // shaped once when OnShape shapes it, else measured.
  double MeasureWords(int First, int Last) const;
  // Width := the rounded measure of all words on one line; unchanged when there are no words.
  void UpdateWidth();
  // The words broken into lines no wider than MaxWidth, joined by CR: each line holds as many words
  // as fit, but at least one (a wider word stands alone), and a list item's first line at least
  // two (its mark and the first word). After a blank line the result starts with one CR.
  // The measure is expected to grow with the text (it is searched, not asked word by word).
  void Wrap(double MaxWidth, std::string& Text) const;
  std::string Wrap(double MaxWidth) const;

  const TParagraphWordScanner& Words() const noexcept { return FWords; }

  bool IsListItem = false;      // the paragraph starts with a numbered or bulleted item
  bool AfterBlankLine = false;  // a blank line precedes it
  int32_t Width = 0;            // set by UpdateWidth
  TMeasureEvent OnMeasure;
  // When set (before the first measure), the paragraph is shaped once and every width of its lines
  // and words comes from that.
  TShapeEvent OnShape;

 private:
  // The paragraph shaped on first use; null without OnShape or when it fails.
  const TShapedText* Shaped() const;

  TParagraphWordScanner FWords;
  mutable std::unique_ptr<TShapedText> FShaped;
  mutable bool FShapeTried = false;
};

using TTextParagraphs = std::vector<std::unique_ptr<TTextParagraph>>;

// Appends the paragraphs of Text to Paragraphs: blank lines separate paragraphs and mark the next
// one AfterBlankLine; a numbered or bulleted line starts a list-item paragraph that the following
// text lines continue.
void SplitParagraphs(std::string_view Text, TTextParagraphs& Paragraphs);

}  // namespace iw
