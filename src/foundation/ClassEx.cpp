// The general error class, the reference-counted string list and the text codec.
#include "foundation/ClassEx.h"

#include <algorithm>

#include "foundation/HVStrUtils.h"
#include "foundation/SortedFind.h"
#include "platform/Files.h"
#include "platform/Utf8.h"

namespace iw {

// Holds lines of text with optional sorting and name=value access, and turns file bytes into UTF-8
// text and back. Loading goes from raw bytes through TryDecodeText, which picks the encoding, to
// SetText, which splits the lines and adds them one by one; saving joins them with GetText and
// passes EncodeText's bytes to an atomic file write. While FSorted is set, Find relies on the
// items being in the order of CompareStrings, so a change of that order has to be followed by
// Sort. TUtf8Likeness judges a text that arrives in pieces: Feed for each piece, then Finish once
// for the answer.
void RaiseListIndexError(int64_t Index) {
  throw EListError(Format("List index out of bounds (%d)", Index));
}

// ---------------------------------------------------------------------------------------------
// Line helpers

std::vector<std::string> SplitLines(std::string_view Text) {
  std::vector<std::string> Lines;
  size_t Start = 0, I = 0;
  while (I < Text.size()) {
    char C = Text[I];
    if (C == '\r' || C == '\n') {
      Lines.emplace_back(Text.substr(Start, I - Start));
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add
      // an empty line.
      if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
      Start = ++I;
    } else {
      ++I;
    }
  }
  // After a final break Start equals the size, so nothing is added; text without a final break
  // still yields its last line.
  if (Start < Text.size()) Lines.emplace_back(Text.substr(Start));
  return Lines;
}

namespace {
bool IsBlankLine(std::string_view S) {
  // An empty line counts as blank, since all_of is true for no characters. The cast matters where
  // char is signed: bytes of multi-byte UTF-8 characters would be negative there and pass as
  // blank.
  return std::all_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) <= 32; });
}
}  // namespace

// Works from both ends, so blank lines between two filled ones stay. A list of blank lines only is
// emptied by the first loop, and the erase then gets an empty range.
void TrimBlankLines(std::vector<std::string>& Lines) {
  while (!Lines.empty() && IsBlankLine(Lines.back())) Lines.pop_back();
  size_t First = 0;
  while (First < Lines.size() && IsBlankLine(Lines[First])) ++First;
  Lines.erase(Lines.begin(), Lines.begin() + static_cast<std::ptrdiff_t>(First));
}

void TrimRightLines(std::vector<std::string>& Lines) {
  for (auto& L : Lines) L = TrimRight(L);
}

// With a comma, 'a b,"c d",' gives "a", "b", "c d" and an empty item. With another delimiter
// blanks inside an unquoted item stay, so "a b;c" split at ";" gives "a b" and "c".
std::vector<std::string> SplitDelimitedText(std::string_view Text, char Delimiter) {
  // The platform's delimited text: items split at the delimiter and, for a comma text, at blanks
  // outside double quotes; a quoted item keeps its blanks and "" stands for one quote.
  std::vector<std::string> Items;
  size_t I = 0;
  const size_t N = Text.size();
  // The delimiter is excluded because it may itself be a blank such as a tab; skipping it would
  // lose empty items.
  auto SkipBlanks = [&] {
    while (I < N && static_cast<unsigned char>(Text[I]) <= ' ' && Text[I] != Delimiter) ++I;
  };
  SkipBlanks();
  while (I < N) {
    std::string Item;
    if (Text[I] == '"') {
      ++I;
      while (I < N) {
        if (Text[I] == '"') {
          // Two quotes in a row stand for one and the item goes on; a single one closes it. A
          // missing closing quote lets the item run to the end of the text.
          if (I + 1 < N && Text[I + 1] == '"') {
            Item += '"';
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        Item += Text[I++];
      }
      while (I<N&& static_cast<unsigned char>(Text[I])> ' ' && Text[I] != Delimiter) Item += Text[I++];
    } else {
      while (I < N && Text[I] != Delimiter && (Delimiter != ',' || static_cast<unsigned char>(Text[I]) > ' '))
        Item += Text[I++];
    }
    // Two delimiters in a row reach this point with nothing collected, so "a,,b" keeps its empty
    // middle item.
    Items.push_back(std::move(Item));
    SkipBlanks();
    if (I < N && Text[I] == Delimiter) {
      ++I;
      SkipBlanks();
      if (I >= N) Items.emplace_back();  // a trailing delimiter ends with an empty item
    }
  }
  return Items;
}

// The text is split before the list is cleared. Items go in through Add, so a sorted list puts
// them in its own order and applies its duplicate rule.
void SetDelimitedTextOf(IStringList& List, char Delimiter, std::string_view Text) {
  std::vector<std::string> Items = SplitDelimitedText(Text, Delimiter);
  List.Clear();
  for (const auto& Item : Items) List.Add(Item);
}

// ---------------------------------------------------------------------------------------------
// TIStringList

TIStringList::TIStringList(std::string_view Text) {
  if (!Text.empty()) SetText(Text);
}

IStringListPtr TIStringList::Create(std::string_view Text) {
  return std::make_shared<TIStringList>(Text);
}

// The flag can be set without a call to Sort because the list is still empty.
IStringListPtr TIStringList::CreateSorted() {
  auto L = std::make_shared<TIStringList>();
  L->FSorted = true;
  L->FDuplicates = TDuplicates::dupIgnore;
  return L;
}

// The one definition of order and equality for sorting, searching and name lookup, so these agree
// with each other about case.
int TIStringList::CompareStrings(std::string_view A, std::string_view B) const {
  if (FCaseSensitive) return A.compare(B) < 0 ? -1 : (A == B ? 0 : 1);
  return CompareTextAscii(A, B);
}

void TIStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
}

int TIStringList::Add(std::string_view S) {
  return AddObject(S, nullptr);
}

// An unsorted list appends and never looks at FDuplicates. In a sorted list Find supplies the
// position; with dupIgnore an equal line makes the call return the existing index, and the new Obj
// is dropped.
int TIStringList::AddObject(std::string_view S, void* Obj) {
  int Index = GetCount();
  if (FSorted) {
    if (Find(S, Index)) {
      if (FDuplicates == TDuplicates::dupIgnore) return Index;
      if (FDuplicates == TDuplicates::dupError) throw EListError("String list does not allow duplicates");
    }
  }
  // Reached with dupAccept too, where Index is that of an equal line and the new one goes in
  // before it.
  FItems.insert(FItems.begin() + Index, TItem{std::string(S), Obj});
  return Index;
}

void TIStringList::Clear() {
  FItems.clear();
}

bool TIStringList::Contains(std::string_view S) const {
  return IndexOf(S) >= 0;
}

void TIStringList::Delete(int Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

// Needs the items to be in CompareStrings order. Only dupAccept lets Add store equal lines, so
// only then is the first of a run asked for; otherwise any match will do.
bool TIStringList::Find(std::string_view S, int& Index) const {
  const TSortedMatch Match = FDuplicates == TDuplicates::dupAccept ? TSortedMatch::smFirst : TSortedMatch::smAny;
  const TSortedPosition At =
      FindSorted(GetCount(), Match, [&](int I) { return CompareStrings(FItems[static_cast<size_t>(I)].S, S); });
  Index = At.Index;
  return At.Found;
}

std::string TIStringList::GetCommaText() const {
  std::string Out;
  for (size_t I = 0; I < FItems.size(); ++I) {
    if (I) Out += ',';
    const std::string& S = FItems[I].S;
    // An empty line is written as "" so that a list with one empty line differs from an empty
    // list. Blanks, commas and quotes would split or change the item when SetCommaText reads it
    // back.
    bool Quote = S.empty() || std::any_of(S.begin(), S.end(), [](char C) {
                   return static_cast<unsigned char>(C) <= 32 || C == ',' || C == '"';
                 });
    if (!Quote) {
      Out += S;
      continue;
    }
    Out += '"';
    for (char C : S) {
      // Doubles an inner quote: the line x"y is written as "x""y".
      if (C == '"') Out += '"';
      Out += C;
    }
    Out += '"';
  }
  return Out;
}

// On an empty list the index is -1, so GetString raises EListError.
std::string TIStringList::GetLast() const {
  return GetString(GetCount() - 1);
}

std::vector<std::string> TIStringList::GetList() const {
  std::vector<std::string> L;
  L.reserve(FItems.size());
  for (auto& I : FItems) L.push_back(I.S);
  return L;
}

// A line without "=" gives an empty name, as does a line that starts with "=".
std::string TIStringList::GetName(int Index) const {
  const std::string S = GetString(Index);
  auto P = S.find('=');
  return P == std::string::npos ? std::string() : S.substr(0, P);
}

void* TIStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Obj;
}

std::string TIStringList::GetString(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].S;
}

std::string TIStringList::GetText() const {
  size_t Len = 0;
  for (auto& I : FItems) Len += I.S.size() + 2;
  std::string Out;
  Out.reserve(Len);
  for (auto& I : FItems) {
    Out += I.S;
    Out += "\r\n";
  }
  return Out;
}

// Only the first "=" separates, so "a=1=2" has the value "1=2".
std::string TIStringList::GetValueFromIndex(int Index) const {
  const std::string S = GetString(Index);
  auto P = S.find('=');
  return P == std::string::npos ? std::string() : S.substr(P + 1);
}

// A missing name and a name with an empty value both give an empty text; IndexOfName tells them
// apart.
std::string TIStringList::GetValue(std::string_view Name) const {
  int I = IndexOfName(Name);
  return I < 0 ? std::string() : GetValueFromIndex(I);
}

int TIStringList::IndexOf(std::string_view S) const {
  if (FSorted) {
    int I = 0;
    return Find(S, I) ? I : -1;
  }
  for (size_t I = 0; I < FItems.size(); ++I)
    if (CompareStrings(FItems[I].S, S) == 0) return static_cast<int>(I);
  return -1;
}

// Scans from the start even in a sorted list, because the order is that of whole lines, not of
// names. Lines without "=" are passed over, and the first match wins.
int TIStringList::IndexOfName(std::string_view Name) const {
  for (size_t I = 0; I < FItems.size(); ++I) {
    const std::string& S = FItems[I].S;
    auto P = S.find('=');
    if (P != std::string::npos && CompareStrings(std::string_view(S).substr(0, P), Name) == 0)
      return static_cast<int>(I);
  }
  return -1;
}

void TIStringList::Insert(int Index, std::string_view S) {
  InsertObject(Index, S, nullptr);
}

// An explicit position could break the order Find depends on, so sorted lists refuse it. Index may
// equal the count, which appends.
void TIStringList::InsertObject(int Index, std::string_view S, void* Obj) {
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  if (Index < 0 || Index > GetCount()) RaiseListIndexError(Index);
  FItems.insert(FItems.begin() + Index, TItem{std::string(S), Obj});
}

void TIStringList::LoadFromFile(const std::string& FileName) {
  SetText(LoadTextFile(FileName));
}

void TIStringList::LoadFromUtf8File(const std::string& FileName) {
  SetText(SanitizeUtf8(LoadUtf8File(FileName)));
}

void TIStringList::RemoveBlankLines() {
  // Runs backwards so that an erase moves only lines already checked.
  for (int I = GetCount() - 1; I >= 0; --I)
    if (IsBlankLine(FItems[static_cast<size_t>(I)].S)) FItems.erase(FItems.begin() + I);
}

void TIStringList::SaveToFile(const std::string& FileName) const {
  SaveUtf8File(FileName, GetText());
}

void TIStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  // The new value must be in place before Sort, which compares through this flag.
  FCaseSensitive = Value;
  if (FSorted) Sort();
}

void TIStringList::SetCommaText(std::string_view S) {
  Clear();
  for (auto& Item : SplitDelimitedText(S, ',')) Add(Item);
}

void TIStringList::SetLast(std::string_view S) {
  SetString(GetCount() - 1, S);
}

void TIStringList::SetObject(int Index, void* Obj) {
  CheckIndex(Index);
  FItems[static_cast<size_t>(Index)].Obj = Obj;
}

// Objects move with their lines, and lines that compare equal keep their relative order.
void TIStringList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const TItem& A, const TItem& B) { return CompareStrings(A.S, B.S) < 0; });
}

// Sorts before the flag is set. Equal lines already present stay, whatever FDuplicates says, and
// switching sorting off leaves the order as it is.
void TIStringList::SetSorted(bool Value) {
  if (Value && !FSorted) Sort();
  FSorted = Value;
}

void TIStringList::SetString(int Index, std::string_view S) {
  CheckIndex(Index);
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  FItems[static_cast<size_t>(Index)].S = std::string(S);
}

void TIStringList::SetText(std::string_view S) {
  Clear();
  for (auto& L : SplitLines(S)) Add(L);
}

// An empty Value removes the line, or does nothing when the name is missing. Replacing a value
// rewrites the line's text and keeps its object.
void TIStringList::SetValue(std::string_view Name, std::string_view Value) {
  int I = IndexOfName(Name);
  if (Value.empty()) {
    if (I >= 0) Delete(I);
    return;
  }
  std::string Line = std::string(Name) + "=" + std::string(Value);
  if (I < 0)
    Add(Line);
  else
    FItems[static_cast<size_t>(I)].S = Line;
}

void TIStringList::TrimBlankLines() {
  while (!FItems.empty() && IsBlankLine(FItems.back().S)) FItems.pop_back();
  size_t First = 0;
  while (First < FItems.size() && IsBlankLine(FItems[First].S)) ++First;
  FItems.erase(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(First));
}

void TIStringList::TrimRightLines() {
  for (auto& I : FItems) I.S = TrimRight(I.S);
}

// ---------------------------------------------------------------------------------------------
// Text codec

void TUtf8Likeness::Count(std::string_view Bytes) noexcept {
  size_t I = 0;
  while (I < Bytes.size()) {
    if (static_cast<unsigned char>(Bytes[I]) < 0x80) {
      ++I;
      continue;
    }
    const size_t Start = I;
    const char32_t C = DecodeUtf8(Bytes, I);
    // An invalid byte yields the replacement character after one byte. A genuine U+FFFD in the
    // text takes three bytes, so the distance moved tells them apart and it counts as valid.
    if (C == ReplacementChar && I == Start + 1)
      ++FInvalid;
    else
      ++FValid;
  }
}

// Keeps back at most three bytes, the start of an unfinished sequence. If a piece ends with E2 82,
// the lead byte E2 is found at Back 2 and needs 3 bytes, so both wait for the next piece.
void TUtf8Likeness::Feed(std::string_view Piece) {
  FPending.append(Piece);
  // A lead byte near the end whose sequence may go on in the next piece waits for it.
  size_t Keep = 0;
  for (size_t Back = 1; Back <= 3 && Back <= FPending.size(); ++Back) {
    const auto B = static_cast<unsigned char>(FPending[FPending.size() - Back]);
    // An ASCII byte ends any sequence, so nothing before it can still be open. Continuation bytes,
    // 80 to BF, let the search go further back.
    if (B < 0x80) break;
    if (B >= 0xC0) {
      const size_t Need = B >= 0xF0 ? 4 : (B >= 0xE0 ? 3 : 2);
      if (Need > Back) Keep = Back;
      break;
    }
  }
  const size_t Ready = FPending.size() - Keep;
  Count(std::string_view(FPending).substr(0, Ready));
  FPending.erase(0, Ready);
}

// A sequence still incomplete here is counted as it stands. Pure ASCII has no invalid bytes and
// passes; otherwise a tie, such as one valid sequence and one invalid byte, is not enough.
bool TUtf8Likeness::Finish() {
  Count(FPending);
  FPending.clear();
  return FInvalid == 0 || FValid > FInvalid;
}

bool LooksLikeUtf8(std::string_view Bytes) noexcept {
  TUtf8Likeness Likeness;
  // Counts the whole text directly, without copying it into FPending, which stays empty for
  // Finish.
  Likeness.Count(Bytes);
  return Likeness.Finish();
}

TTextEncodingKind DetectTextEncoding(std::string_view B) noexcept {
  auto U = [&](size_t I) { return static_cast<unsigned char>(B[I]); };
  if (B.size() < 2) return TTextEncodingKind::tekAnsi;
  if (B.size() >= 3 && U(0) == 0xEF && U(1) == 0xBB && U(2) == 0xBF) return TTextEncodingKind::tekUtf8;
  if (U(0) == 0xFF && U(1) == 0xFE) {
    // The UTF-32 LE mark begins with the UTF-16 LE one, so the longer mark has to be tested first.
    if (B.size() >= 4 && U(2) == 0 && U(3) == 0) return TTextEncodingKind::tekUtf32LE;
    return TTextEncodingKind::tekUtf16LE;
  }
  if (U(0) == 0xFE && U(1) == 0xFF) return TTextEncodingKind::tekUtf16BE;
  if (B.size() >= 4 && U(0) == 0 && U(1) == 0 && U(2) == 0xFE && U(3) == 0xFF) return TTextEncodingKind::tekUtf32BE;
  return TTextEncodingKind::tekAnsi;
}

TTextEncodingKind DetectUnmarkedUtf16(std::string_view Head, uint64_t Size) noexcept {
  if (Size % 2 != 0 || Size < 4 || Head.size() < 4 || DetectTextEncoding(Head) != TTextEncodingKind::tekAnsi)
    return TTextEncodingKind::tekAnsi;
  const size_t Units = std::min(Head.size(), MaxUnmarkedUtf16Sample) / 2;
  size_t ZeroHigh = 0, ZeroLow = 0;
  for (size_t I = 0; I < Units; ++I) {
    const bool EvenZero = Head[2 * I] == '\0';
    const bool OddZero = Head[2 * I + 1] == '\0';
    // A zero code unit ends the test at once, even if the units before it looked like UTF-16.
    if (EvenZero && OddZero) return TTextEncodingKind::tekAnsi;
    ZeroHigh += OddZero;
    ZeroLow += EvenZero;
  }
  // Doubling avoids a rounded half. The bytes 48 00 69 00 are 2 units with 2 zero high bytes, and
  // 4 > 2 gives tekUtf16LE; exactly half would not do.
  if (2 * ZeroHigh > Units) return TTextEncodingKind::tekUtf16LE;
  if (2 * ZeroLow > Units) return TTextEncodingKind::tekUtf16BE;
  return TTextEncodingKind::tekAnsi;
}

std::string DecodeUtf16Bytes(std::string_view Bytes, TTextEncodingKind Kind) {
  // Offset of the high byte within each pair; 1 - High is then that of the low byte. In
  // little-endian order 41 00 becomes U+0041.
  const int High = Kind == TTextEncodingKind::tekUtf16BE ? 0 : 1;
  std::u16string U(Bytes.size() / 2, u'\0');
  for (size_t I = 0; I < U.size(); ++I)
    U[I] = static_cast<char16_t>(static_cast<unsigned char>(Bytes[2 * I + 1 - High]) |
                                 (static_cast<unsigned char>(Bytes[2 * I + High]) << 8));
  return Utf16ToUtf8(U);
}

int TextEncodingBomLength(TTextEncodingKind Kind) noexcept {
  switch (Kind) {
    case TTextEncodingKind::tekAnsi:
      return 0;
    case TTextEncodingKind::tekUtf8:
      return 3;
    case TTextEncodingKind::tekUtf16LE:
    case TTextEncodingKind::tekUtf16BE:
      return 2;
    case TTextEncodingKind::tekUtf32LE:
    case TTextEncodingKind::tekUtf32BE:
      return 4;
  }
  // Reached only by a value outside the enumerators.
  return 0;
}

int TextEncodingUnitSize(TTextEncodingKind Kind) noexcept {
  switch (Kind) {
    case TTextEncodingKind::tekAnsi:
    case TTextEncodingKind::tekUtf8:
      return 1;
    case TTextEncodingKind::tekUtf16LE:
    case TTextEncodingKind::tekUtf16BE:
      return 2;
    case TTextEncodingKind::tekUtf32LE:
    case TTextEncodingKind::tekUtf32BE:
      return 4;
  }
  return 1;
}

// Marks are cut off before decoding. Kind is set even when the result is false, so a caller can
// see which encoding was refused.
bool TryDecodeText(std::string_view Bytes, std::string& Text, TTextEncodingKind& Kind) {
  Kind = DetectTextEncoding(Bytes);
  switch (Kind) {
    case TTextEncodingKind::tekAnsi:
      // UTF-16 has to be tried before UTF-8: ASCII text stored as UTF-16 consists of bytes below
      // 80, zeros included, and would pass LooksLikeUtf8.
      if (const TTextEncodingKind Wide = DetectUnmarkedUtf16(Bytes); Wide != TTextEncodingKind::tekAnsi)
        Text = DecodeUtf16Bytes(Bytes, Wide);
      else
        Text = LooksLikeUtf8(Bytes) ? DecodeUtf8WithCp1252Strays(Bytes) : Cp1252ToUtf8(Bytes);
      return true;
    case TTextEncodingKind::tekUtf8:
      Text = SanitizeUtf8(Bytes.substr(3));
      return true;
    case TTextEncodingKind::tekUtf16LE:
      Text = DecodeUtf16Bytes(Bytes.substr(2), Kind);
      return true;
    default:
      // Hands back the undecoded bytes, mark included, along with the false result.
      Text.assign(Bytes);
      return false;
  }
}

std::string DecodeText(std::string_view Bytes, TTextEncodingKind* Kind) {
  std::string Text;
  TTextEncodingKind K;
  if (!TryDecodeText(Bytes, Text, K)) throw EUnsupportedTextEncoding();
  // Written only after success; the caller's variable is untouched when the exception is raised.
  if (Kind) *Kind = K;
  return Text;
}

bool TryLoadTextFile(const std::string& FileName, std::string& Text, TTextEncodingKind& Kind) {
  return TryDecodeText(ReadFileBytes(FileName), Text, Kind);
}

std::string LoadTextFile(const std::string& FileName, TTextEncodingKind* Kind) {
  return DecodeText(ReadFileBytes(FileName), Kind);
}

std::string LoadUtf8File(const std::string& FileName) {
  std::string B = ReadFileBytes(FileName);
  // A marked file is returned whole after its mark, zero bytes included. The bytes are not
  // validated here; LoadFromUtf8File does that with SanitizeUtf8.
  if (B.size() >= 3 && B.compare(0, 3, "\xEF\xBB\xBF") == 0) return B.substr(3);
  auto Z = B.find('\0');
  if (Z != std::string::npos) B.resize(Z);
  return B;
}

void SaveUtf8File(const std::string& FileName, std::string_view Text) {
  WriteFileAtomic(FileName, EncodeText(Text, TTextEncodingKind::tekUtf8));
}

std::string EncodeText(std::string_view Text, TTextEncodingKind Kind) {
  switch (Kind) {
    case TTextEncodingKind::tekAnsi:
      // Despite the name of the kind this writes UTF-8, not Windows-1252, so characters outside
      // that code page survive.
      return SanitizeUtf8(Text);
    case TTextEncodingKind::tekUtf8:
      return "\xEF\xBB\xBF" + SanitizeUtf8(Text);
    case TTextEncodingKind::tekUtf16LE: {
      std::u16string U = Utf8ToUtf16(Text);
      std::string Out = "\xFF\xFE";
      Out.reserve(2 + 2 * U.size());
      for (char16_t C : U) {
        // Low byte first, whatever the byte order of the machine: U+20AC is written as AC 20.
        Out += static_cast<char>(C & 0xFF);
        Out += static_cast<char>(C >> 8);
      }
      return Out;
    }
    default:
      throw EUnsupportedTextEncoding("Unsupported text encoding for output");
  }
}

void SaveTextFile(const std::string& FileName, std::string_view Text, TTextEncodingKind Kind) {
  WriteFileAtomic(FileName, EncodeText(Text, Kind));
}

std::vector<std::string> LoadStringsFromFile(const std::string& FileName, TTextEncodingKind* Kind) {
  return SplitLines(LoadTextFile(FileName, Kind));
}

// Builds the same layout as TIStringList::GetText, so LoadStringsFromFile gets the lines back,
// empty ones at the end included, provided that no line holds a CR or LF itself.
void SaveStringsUtf8(const std::vector<std::string>& Lines, const std::string& FileName) {
  std::string Text;
  for (auto& L : Lines) {
    Text += L;
    Text += "\r\n";
  }
  SaveUtf8File(FileName, Text);
}

}  // namespace iw
