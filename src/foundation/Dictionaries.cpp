// The ordered name/value bag.
#include "foundation/Dictionaries.h"

#include <charconv>
#include <cmath>

#include "foundation/ClassEx.h"
#include "foundation/HVStrUtils.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Stores name/value pairs as text in insertion order and converts them to and from typed values,
// lines and string lists. The typed adders format their value and end in Add, while the typed
// getters parse what GetValue finds. Lookup by name is a linear scan that stops at the first
// match; Add does not look for an existing name, so duplicates can occur and SetValue changes just
// the first. FCapacity is counted apart from the vector's own capacity and is raised before a pair
// beyond it is pushed.
const std::string EmptyString;

bool SameName(std::string_view A, std::string_view B) noexcept {
  return A.size() == B.size() && SameTextAscii(A, B);
}

// Rounds to Precision significant digits, the way a fixed format with a precision limits the
// digits it shows before it pads the decimals.
double RoundToSignificant(double Value, int Precision) {
  // Scientific form with Precision - 1 decimals leaves Precision digits: 1234.5 with 3 prints as
  // 1.23e+03 and reads back as 1230. AddFixed limits Precision to 15, so the text fits the buffer.
  char Buf[64];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::scientific, Precision - 1);
  double Out = Value;
  std::from_chars(Buf, R.ptr, Out);
  return Out;
}

}  // namespace

void TDictionary::Grow() {
  // Growth steps of the Windows edition's lists (4, 8, 12, 28, 44, 60, 76, 95, ...) keep capacities
  // predictable for callers that look at them.
  int Delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
  FCapacity += Delta;
  FItems.reserve(static_cast<size_t>(FCapacity));
}

// Climbs the same steps as Grow until Count fits, so asking an empty dictionary for 10 gives 12.
void TDictionary::Reserve(int Count) {
  if (Count <= FCapacity) return;
  while (FCapacity < Count) FCapacity += FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
  FItems.reserve(static_cast<size_t>(FCapacity));
}

void TDictionary::ReserveExactly(int Count) {
  if (Count <= FCapacity) return;
  FCapacity = Count;
  FItems.reserve(static_cast<size_t>(FCapacity));
}

void TDictionary::CheckIndex(int Index) const {
  if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
}

int TDictionary::Add(std::string_view Name, std::string_view Value) {
  // The pair is built before the array may move, as Name or Value may point into it.
  TNameValuePair Pair{std::string(Name), std::string(Value)};
  if (GetCount() == FCapacity) Grow();
  FItems.push_back(std::move(Pair));
  return GetCount() - 1;
}

int TDictionary::AddIfNotEmpty(std::string_view Name, std::string_view Value) {
  return Value.empty() ? -1 : Add(Name, Value);
}

int TDictionary::AddBool(std::string_view Name, bool Value) {
  return Add(Name, BoolToText(Value));
}

int TDictionary::AddInteger(std::string_view Name, int32_t Value) {
  return Add(Name, IntToStr(Value));
}

int TDictionary::AddFloat(std::string_view Name, double Value) {
  return Add(Name, FloatToStr(Value));
}

int TDictionary::AddFixed(std::string_view Name, double Value, int Precision, int Digits) {
  // The lower bound of 1 keeps the decimal count in RoundToSignificant from going negative.
  Precision = EnsureRange(Precision, 1, 15);
  Digits = EnsureRange(Digits, 0, 18);
  if (!std::isfinite(Value)) return Add(Name, FloatToStr(Value));
  return Add(Name, FloatToStrFixed(RoundToSignificant(Value, Precision), Digits));
}

int TDictionary::SetValue(std::string_view Name, std::string_view Value) {
  int I = IndexOfName(Name);
  if (I < 0) return Add(Name, Value);
  FItems[static_cast<size_t>(I)].Value.assign(Value);
  return I;
}

void TDictionary::SetValueAt(int Index, std::string_view Value) {
  CheckIndex(Index);
  FItems[static_cast<size_t>(Index)].Value.assign(Value);
}

// A missing name yields the shared empty string, so callers cannot tell it from an empty value;
// the reference may dangle once pairs are added or cleared.
const std::string& TDictionary::GetValue(std::string_view Name) const {
  int I = IndexOfName(Name);
  return I < 0 ? EmptyString : FItems[static_cast<size_t>(I)].Value;
}

bool TDictionary::GetBool(std::string_view Name, bool Default) const {
  const std::string& V = GetValue(Name);
  bool B;
  // Empty and unparsable text both give Default, and B is read only after a successful parse.
  if (V.empty() || !TryTextToBool(V, B)) return Default;
  return B;
}

int32_t TDictionary::GetInteger(std::string_view Name, int32_t Default) const {
  const std::string& V = GetValue(Name);
  int Out;
  if (V.empty() || !TryStrToInt(V, Out)) return Default;
  return Out;
}

double TDictionary::GetFloat(std::string_view Name, double Default) const {
  const std::string& V = GetValue(Name);
  double Out;
  if (V.empty() || !TryStrToFloat(V, Out)) return Default;
  return Out;
}

int TDictionary::IndexOfName(std::string_view Name) const {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (SameName(FItems[I].Name, Name)) return static_cast<int>(I);
  return -1;
}

const std::string& TDictionary::GetName(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Name;
}

const std::string& TDictionary::GetValueAt(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Value;
}

const TNameValuePair& TDictionary::GetPair(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TDictionary::Clear() {
  // Swapping with an empty temporary gives the memory back, which clear() would not; with
  // FCapacity at 0 the next Add grows to 4.
  std::vector<TNameValuePair>().swap(FItems);
  FCapacity = 0;
}

std::string TDictionary::GetText() const {
  size_t Len = 0;
  // The 3 covers the equals sign and the two line-end characters written for each pair.
  for (auto& P : FItems) Len += P.Name.size() + P.Value.size() + 3;
  std::string Out;
  Out.reserve(Len);
  for (auto& P : FItems) {
    Out += P.Name;
    Out += '=';
    Out += P.Value;
    Out += "\r\n";
  }
  return Out;
}

void TDictionary::SetText(std::string_view Text) {
  AssignStrings(SplitLines(Text));
}

void TDictionary::AssignStrings(const std::vector<std::string>& Lines) {
  Clear();
  for (auto& L : Lines) {
    // Splits at the first equals sign: "A=B=C" gives the name A and the value B=C, and a line
    // without one is skipped.
    auto P = L.find('=');
    if (P == std::string::npos) continue;
    Add(std::string_view(L).substr(0, P), std::string_view(L).substr(P + 1));
  }
}

void TDictionary::AssignStrings(const IStringList& Strings) {
  AssignStrings(Strings.GetList());
}

void TDictionary::AssignDictionary(const TDictionary& Source) {
  // Clear would empty the source too if both were the same object.
  if (this == &Source) return;
  Clear();
  for (auto& P : Source.FItems) Add(P.Name, P.Value);
}

void TDictionary::AssignToStrings(IStringList& Strings) const {
  Strings.Clear();
  for (auto& P : FItems) Strings.Add(P.Name + "=" + P.Value);
}

}  // namespace iw
