// Markdown spans of "md1" texts, their filtering and formatting runs, and the markdown switch.
#include "model/basics/MarkDownParsers.h"

#include <algorithm>
#include <limits>

#include "foundation/HVStrUtils.h"
#include "platform/MainLoop.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// The switch is program-wide: the filters are static and run without a switches object at hand.
bool GMarkDownFilteringEnabled = true;

// Prev starts as 0 in Parse and 0 counts as white space here, as do the other control characters;
// wider Unicode spaces such as U+3000 do not.
bool IsMarkdownWhiteSpace(char32_t C) noexcept {
  return C <= 0x20 || C == 0x85 || C == 0xA0;
}

// Code points from U+10000 up take a surrogate pair in UTF-16, so they move a position by two.
size_t Utf16Width(char32_t C) noexcept {
  return C >= 0x10000 ? 2 : 1;
}

// The marker kind at byte I and its length; 0 when no marker starts there. "~~" is always one
// strike-out marker; a single "^" or "," is text.
uint8_t MarkerAt(std::string_view S, size_t I, size_t& Len) noexcept {
  char C = S[I];
  // The bounds test comes first, so a marker character at the very end of the text is never
  // compared with a byte past it.
  bool Doubled = I + 1 < S.size() && S[I + 1] == C;
  Len = 1;
  switch (C) {
    case '*':
      return skBold;
    case '_':
      return skItalic;
    case '~':
      if (!Doubled) return skUnderline;
      Len = 2;
      return skStrikeOut;
    case '^':
      Len = 2;
      return Doubled ? skRaised : 0;
    case ',':
      Len = 2;
      return Doubled ? skLowered : 0;
    default:
      return 0;
  }
}

}  // namespace

bool IsFontStyleSpanKind(uint8_t Kind) noexcept {
  return Kind >= skBold && Kind <= skStrikeOut;
}

// Kinds 5 and 6 also end in the default branch, so callers ask IsFontStyleSpanKind first.
TFontStyles SpanKindFontStyle(uint8_t Kind) noexcept {
  switch (Kind) {
    case skBold:
      return TFontStyle::fsBold;
    case skItalic:
      return TFontStyle::fsItalic;
    case skUnderline:
      return TFontStyle::fsUnderline;
    default:
      return TFontStyle::fsStrikeOut;
  }
}

uint8_t SpanKindOffsetKind(uint8_t Kind) noexcept {
  if (Kind == skRaised) return okRaised;
  if (Kind == skLowered) return okLowered;
  return okNormal;
}

std::vector<TSpanStyleRun> BuildSpanStyleRuns(const std::vector<TSpanEvent>& Events, int32_t TextLength,
                                              TFontStyles BaseStyles, TFontStyles UsedStyles) {
  std::vector<TSpanStyleRun> Runs;
  // A style that some span uses is taken out of the base, so that the span still stands out. With
  // a bold base, "a *b*" gives "a " without bold and "b" in bold.
  TFontStyles Current = BaseStyles - UsedStyles;
  uint8_t Offset = okNormal;
  int32_t Last = 0;
  // Closes the range from Last to Pos in the formatting in force so far. Empty ranges give no run,
  // and Last never moves back, so the runs cannot overlap.
  auto Emit = [&](int32_t Pos) {
    if (Pos > Last) Runs.push_back({Last, Pos - Last, Current, Offset});
    Last = std::max(Last, Pos);
  };
  // The range before an event is emitted first and the formatting changed afterwards; the other
  // way round the change would reach back to the previous event.
  for (const TSpanEvent& E : Events) {
    // A position outside the text (or out of order) formats nothing rather than a bad range.
    Emit(std::clamp(E.Position, int32_t{0}, std::max(TextLength, int32_t{0})));
    if (IsFontStyleSpanKind(E.Kind)) {
      TFontStyles Style = SpanKindFontStyle(E.Kind);
      Current = E.IsStart ? (Current | Style) : (Current - Style);
    } else if (E.Kind == skRaised || E.Kind == skLowered) {
      // The offset is a single value and not a stack: of two overlapping spans the later start
      // wins, and either end resets it to okNormal.
      Offset = E.IsStart ? SpanKindOffsetKind(E.Kind) : okNormal;
    }
  }
  // The text after the last event becomes the last run; without events this is the one run for the
  // whole text.
  Emit(TextLength);
  return Runs;
}

TMarkdownSpanParser::TMarkdownSpanParser(std::string_view Text, TFontStyles BaseStyles)
    : FText(SanitizeUtf8(Text)), FBaseStyles(BaseStyles) {}

void TMarkdownSpanParser::FilterText(std::string_view Text, std::string& Plain) {
  // Every marker begins with one of these characters: a text without them has no spans (most
  // topics of a map), and is its own plain text without a parse.
  if (!GMarkDownFilteringEnabled || Text.find_first_of("*_~^,") == std::string_view::npos) {
    Plain.assign(Text);
    return;
  }
  TMarkdownSpanParser Parser(Text);
  Parser.Parse();
  // Markers that pair no span leave the caller's bytes as they came, not the sanitized copy that
  // the parser holds.
  if (Parser.FSpans.empty()) {
    Plain.assign(Text);
    return;
  }
  Parser.GetFilteredText(Plain);
}

std::string TMarkdownSpanParser::FilterText(std::string_view Text) {
  std::string Plain;
  FilterText(Text, Plain);
  return Plain;
}

// One scan with at most one open marker per kind. Kinds do not know of each other, so their spans
// may overlap as well as nest. In "a *b* c" the first "*" opens at position 3 and the second
// closes at position 5, which records {5, skBold, 3}.
void TMarkdownSpanParser::Parse() {
  FSpans.clear();
  FMarkerBytes.clear();
  const std::string_view S = FText;
  // Positions are stored as 32-bit numbers; a text too long for them has no spans.
  if (S.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return;

  struct TPending {
    int32_t Position = 0;  // 1-based; 0 when no marker of the kind is open
    size_t Byte = 0;
  };
  // Indexed by the span kind itself; element 0 stays unused because kind 0 means no marker.
  TPending Pending[skLowered + 1];
  size_t I = 0;
  int32_t U = 0;  // UTF-16 index of byte I
  char32_t Prev = 0;
  while (I < S.size()) {
    size_t Len = 0;
    uint8_t Kind = MarkerAt(S, I, Len);
    if (Kind == 0) {
      Prev = DecodeUtf8(S, I);
      U += static_cast<int32_t>(Utf16Width(Prev));
      continue;
    }
    bool Before = I == 0 || IsMarkdownWhiteSpace(Prev);
    size_t Next = I + Len;
    // DecodeUtf8 moves the index it is given, so it gets Next and not I, which must still point at
    // the marker below.
    bool After = Next >= S.size() || IsMarkdownWhiteSpace(DecodeUtf8(S, Next));
    // A marker with white space or a text edge on both sides is plain text, as the "*" in "3 * 4".
    if (!(Before && After)) {
      TPending& P = Pending[Kind];
      // Closing is tried before opening. Inside a word a marker can do either, so "a_b_c" has a
      // span around "b" and filters to "abc". A later opener replaces an unpaired one of its kind,
      // which then stays text.
      if (!Before && P.Position != 0) {
        FSpans.push_back({U + 1, Kind, P.Position});
        FMarkerBytes.push_back({P.Byte, I});
        P = {};
      } else if (!After) {
        P = {U + 1, I};
      }
    }
    // The marker itself becomes the previous character and is not white space, so in "*_a_*" the
    // inner "_" opens right after the "*".
    Prev = static_cast<unsigned char>(S[I + Len - 1]);
    I += Len;
    // Markers are ASCII, so their bytes and UTF-16 units are equal in number.
    U += static_cast<int32_t>(Len);
  }
}

void TMarkdownSpanParser::GetFilteredText(std::string& Text) const {
  if (FSpans.empty()) {
    Text = FText;
    return;
  }
  struct TCut {
    size_t Byte;
    size_t Len;
  };
  std::vector<TCut> Cuts;
  Cuts.reserve(FSpans.size() * 2);
  for (size_t K = 0; K < FSpans.size(); ++K) {
    size_t Len = static_cast<size_t>(FSpans[K].MarkerLength());
    Cuts.push_back({FMarkerBytes[K].Open, Len});
    Cuts.push_back({FMarkerBytes[K].Close, Len});
  }
  // Spans are stored in the order of their closing markers, while the copy below needs the cuts
  // from left to right. No two cuts overlap, since the scan steps over each marker whole and uses
  // it for one span at most.
  std::sort(Cuts.begin(), Cuts.end(), [](const TCut& A, const TCut& B) { return A.Byte < B.Byte; });
  std::string Out;
  Out.reserve(FText.size());
  size_t From = 0;
  for (const TCut& C : Cuts) {
    Out.append(FText, From, C.Byte - From);
    From = C.Byte + C.Len;
  }
  Out.append(FText, From, std::string::npos);
  Text = std::move(Out);
}

std::string TMarkdownSpanParser::GetFilteredText() const {
  std::string Text;
  GetFilteredText(Text);
  return Text;
}

TFontStyles TMarkdownSpanParser::GetUsedFontStyles() const noexcept {
  TFontStyles Used;
  for (const TMarkdownSpanNode& N : FSpans)
    if (N.IsFontStyleSpan()) Used |= N.GetFontStyle();
  return Used;
}

std::vector<TMarkdownSpanToken> TMarkdownSpanParser::GetTokens() const {
  std::vector<TMarkdownSpanToken> Tokens;
  Tokens.reserve(FSpans.size() * 2);
  for (const TMarkdownSpanNode& N : FSpans) {
    Tokens.push_back({true, 0, N});
    Tokens.push_back({false, 0, N});
  }
  std::stable_sort(Tokens.begin(), Tokens.end(), [](const TMarkdownSpanToken& A, const TMarkdownSpanToken& B) {
    if (A.GetPosition() != B.GetPosition()) return A.GetPosition() < B.GetPosition();
    return !A.IsStart && B.IsStart;
  });
  // Every token stands for one marker; the markers before it are gone from the output.
  int32_t Removed = 0;
  // Needs the sorted order, because Removed sums the markers to the left. In "a *b* c" the start
  // is 3 - 1 - 0 = 2 and the end 5 - 1 - 1 = 3, which is where "b" lies in "a b c".
  for (TMarkdownSpanToken& T : Tokens) {
    T.OutputPosition = T.GetPosition() - 1 - Removed;
    Removed += T.Span.MarkerLength();
  }
  return Tokens;
}

std::vector<TSpanStyleRun> TMarkdownSpanParser::GetStyleRuns() const {
  std::vector<TMarkdownSpanToken> Tokens = GetTokens();
  std::vector<TSpanEvent> Events;
  Events.reserve(Tokens.size());
  int32_t Removed = 0;
  for (const TMarkdownSpanToken& T : Tokens) {
    Events.push_back({T.OutputPosition, T.IsStart, T.Span.Kind});
    Removed += T.Span.MarkerLength();
  }
  // The length after filtering, in the same units as the events: 7 - 2 = 5 for "a *b* c", which
  // gives runs of 2, 1 and 2 units.
  auto Length = static_cast<int32_t>(Utf16Length(FText)) - Removed;
  return BuildSpanStyleRuns(Events, Length, FBaseStyles, GetUsedFontStyles());
}

bool TMarkDownProperties::GetMarkDownFilteringEnabled() const noexcept {
  return GMarkDownFilteringEnabled;
}

// The value is stored before the event fires, so a handler already reads the new one. Only the
// handler of this object is called, although the value is shared by all instances.
void TMarkDownProperties::SetMarkDownFilteringEnabled(bool Value) {
  if (Value == GMarkDownFilteringEnabled) return;
  GMarkDownFilteringEnabled = Value;
  if (OnChange) OnChange(*this, Value);
}

// True means that a value was read, not that it differed; the change goes through the setter and
// so may fire OnChange.
bool TMarkDownProperties::LoadFrom(const ISettingsSection& Section) {
  std::string Text;
  bool Value = false;
  if (!Section.ReadValue(MarkDownFilteringEnabledName, Text) || !TryTextToBool(Text, Value)) return false;
  SetMarkDownFilteringEnabled(Value);
  return true;
}

void TMarkDownProperties::SaveTo(ISettingsSection& Section) const {
  Section.WriteValue(MarkDownFilteringEnabledName, BoolToText(GMarkDownFilteringEnabled));
}

TMarkDownProperties& MarkDownProperties() {
  AssertMainThread();
  static TMarkDownProperties Properties;
  return Properties;
}

TRichEditContent ContentFromStyleRuns(std::string Text, const std::vector<TSpanStyleRun>& Runs, TCharFormat Default) {
  // The runs count UTF-16 code units; the content counts characters.
  std::vector<TCharFormat> Out;
  // Run only moves forward, together with the text, so Runs must be sorted by Start.
  size_t Run = 0;
  int32_t Unit = 0;
  for (size_t Pos = 0; Pos < Text.size();) {
    // DecodeUtf8 advances Pos to the next character, so the loop has no step of its own and Out
    // gets one entry per character.
    const char32_t C = DecodeUtf8(Text, Pos);
    while (Run < Runs.size() && Unit >= Runs[Run].Start + Runs[Run].Length) ++Run;
    if (Run < Runs.size() && Unit >= Runs[Run].Start)
      Out.push_back({Runs[Run].Styles, Runs[Run].OffsetKind});
    else
      Out.push_back(Default);
    Unit += C > 0xFFFF ? 2 : 1;
  }
  return TRichEditContent(Text, std::move(Out));
}

TRichEditContent TMarkdownSpanParser::ConvertToRichEdit(std::string_view Text, TFontStyles BaseStyles) {
  const TCharFormat Base{BaseStyles, okNormal};
  // MarkDownProperties asserts the main thread, so this conversion belongs there, while FilterText
  // reads the switch directly.
  if (Text.empty() || !MarkDownProperties().GetMarkDownFilteringEnabled()) return TRichEditContent(Text, Base);
  TMarkdownSpanParser P(Text, BaseStyles);
  P.Parse();
  return ContentFromStyleRuns(P.GetFilteredText(), P.GetStyleRuns(), Base);
}

}  // namespace iw
