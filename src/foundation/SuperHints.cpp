// The super hint's text rules and size.
#include "foundation/SuperHints.h"

#include <algorithm>

#include "foundation/HVStrUtils.h"
#include "platform/SysUtils.h"

namespace iw {

// Turns a raw hint string into a title and a text, then works out the window size they need.
// SplitSuperHint makes the parts, SuperHintShowsText decides whether the text counts, and
// SuperHintSize adds up what the caller's Measure returns. No state is kept between calls.
bool IsSuperHint(std::string_view Hint) noexcept {
  return !Hint.empty() && Hint.front() == '@';
}

bool IsBlankHintText(std::string_view S) noexcept {
  // Without the cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char is signed
  // and pass as blank.
  return std::all_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

TSuperHintParts SplitSuperHint(std::string_view Hint, std::string_view ShortCutText) {
  TSuperHintParts Parts;
  std::string Text = ReplaceLineBreaks(UnescapeLineBreaks(Hint), "\n");
  // Only the mark is dropped: a hint that lost its "@" keeps its first character.
  if (IsSuperHint(Text)) Text.erase(0, 1);
  // The first bar splits; later ones stay in the text.
  if (const size_t Bar = Text.find('|'); Bar != std::string::npos) {
    Parts.Title = Text.substr(0, Bar);
    Parts.Text = Text.substr(Bar + 1);
  } else {
    Parts.Text = std::move(Text);
  }
  if (!ShortCutText.empty()) Parts.Title = Format("%s (%s)", Parts.Title, ShortCutText);
  return Parts;
}

bool SuperHintShowsText(const TSuperHintParts& Parts) noexcept {
  return IsBlankHintText(Parts.Title) || !IsBlankHintText(Parts.Text);
}

THintSize SuperHintSize(const TSuperHintParts& Parts, int MaxWidth, const THintMeasure& Measure) {
  THintSize Size{MaxWidth, 0};
  const bool WithText = SuperHintShowsText(Parts);
  if (WithText) Size = Measure(Parts.Text, THintFont::hfNormal, MaxWidth);
  if (!Parts.Title.empty()) {
    const THintSize Title = Measure(Parts.Title, THintFont::hfBold, MaxWidth);
    if (WithText) {
      // Text 200 x 30 with title 120 x 15 gives 200 x 53, and 222 x 71 once padded.
      Size.Height += Title.Height + SuperHintTitleGap;
      Size.Width = std::max(Size.Width, Title.Width);
    } else {
      Size = Title;
    }
  }
  Size.Width += SuperHintPaddingLeft + SuperHintPaddingRight;
  Size.Height += SuperHintPaddingTop + SuperHintPaddingBottom;
  return Size;
}

}  // namespace iw
