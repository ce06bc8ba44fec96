/*
 * Cuts a text into pieces in one forward pass over its paragraphs. Short paragraphs collect in a
 * group until a limit is reached; one longer than TextPieceBytes flushes the group, to keep text
 * order, and is cut on its own. Separators inside a group stay in its piece, while those between
 * pieces belong to none.
 */
#include "model/styles/TextPieces.h"

#include "platform/Utf8.h"

namespace iw {

namespace {

// The end of a stretch of a paragraph that starts at Start and ends at End.
size_t PieceEnd(std::string_view Text, size_t Start, size_t End) noexcept {
  if (End - Start <= TextPieceBytes) return End;
  // Looks back only through the second half of the window, so a piece cut after a blank keeps at
  // least 4097 of its 8192 bytes.
  for (size_t I = Start + TextPieceBytes; I > Start + TextPieceBytes / 2; --I)
    if (Text[I - 1] == ' ') return I;
  return Start + Utf8PrefixBytes(Text.substr(Start, End - Start), TextPieceBytes).size();
}

}  // namespace

size_t TextSeparatorAt(std::string_view Text, size_t I) noexcept {
  const char C = Text[I];
  if (C == '\r') return I + 1 < Text.size() && Text[I + 1] == '\n' ? 2 : 1;
  if (C == '\n') return 1;
  if (C == '\xE2' && Text.substr(I, 3) == "\xE2\x80\xA9") return 3;
  return 0;
}

std::vector<TTextPiece> SplitTextPieces(std::string_view Text) {
  std::vector<TTextPiece> Pieces;
  size_t GroupStart = 0, GroupEnd = 0, GroupLines = 0;
  auto Flush = [&] {
    if (GroupLines == 0) return;
    Pieces.push_back({GroupStart, GroupEnd, true});
    GroupLines = 0;
  };
  for (size_t P = 0;;) {
    size_t E = P, Sep = 0;
    while (E < Text.size() && (Sep = TextSeparatorAt(Text, E)) == 0) ++E;
    if (E - P > TextPieceBytes) {
      Flush();
      for (size_t Q = P; Q < E;) {
        const size_t QE = PieceEnd(Text, Q, E);
        Pieces.push_back({Q, QE, QE == E});
        Q = QE;
      }
    } else {
      if (GroupLines == TextPieceLines || (GroupLines > 0 && E - GroupStart > TextPieceBytes)) Flush();
      if (GroupLines == 0) GroupStart = P;
      GroupEnd = E;
      ++GroupLines;
    }
    // Tested after the paragraph is handled, so an empty last one counts too: "a\n" gives one
    // piece from 0 to 2, and an empty text one from 0 to 0.
    if (E == Text.size()) break;
    P = E + Sep;
  }
  Flush();
  return Pieces;
}

}  // namespace iw
