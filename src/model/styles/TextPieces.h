// The pieces in which a long text is shaped. pango's time for one layout grows with the square of
// its lines, and its unit overflows on a line some two million pixels wide; a text beyond these
// bounds is shaped piece by piece, so that time grows with its length. Measuring and painting cut a
// text alike, so that the painted text fills the size measured for it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace iw {

inline constexpr size_t TextPieceBytes = 8192;
inline constexpr size_t TextPieceLines = 32;

// A piece is either a run of whole short paragraphs with the separators between them, or a stretch
// of one long paragraph; the pieces of a paragraph lie side by side, and the piece that ends a
// paragraph (EndsLine) is followed by the next paragraph below.
struct TTextPiece {
  size_t Start = 0;
  size_t End = 0;
  bool EndsLine = false;
};

// The length of the paragraph separator at Text[I] (CR LF, CR, LF or U+2029, as pango breaks
// paragraphs), 0 when none starts there.
size_t TextSeparatorAt(std::string_view Text, size_t I) noexcept;

// The pieces of Text in text order; one piece (the whole text) when it has at most TextPieceLines
// paragraphs and TextPieceBytes bytes. No piece has more of either, and a stretch of a long
// paragraph ends after a blank where there is one, never inside a character.
std::vector<TTextPiece> SplitTextPieces(std::string_view Text);

}  // namespace iw
