// Published properties by name, as text.
#include "foundation/PropInfo.h"

#include <algorithm>

#include "platform/Notices.h"

namespace iw {

// Turns published properties into text and back, and gives indexed access to those of one object.
// A class hands out its property table through PublishedProps; the base returns an empty static
// one, so the reference stays valid. TObjectAccess filters that table by kind and sorts it by
// name, and its indexes refer to this list. Reads and writes then go through the functions stored
// in each entry, which use the identifier helpers here for enumerations and sets.
const TPropTable& TPersistent::PublishedProps() const {
  static const TPropTable Empty;
  return Empty;
}

int IdentToOrdinal(const std::vector<std::string_view>& Names, std::string_view Ident) {
  for (size_t I = 0; I < Names.size(); ++I)
    if (SameTextAscii(Names[I], Ident)) return static_cast<int>(I);
  return -1;
}

std::string SetToText(uint32_t Value, const std::vector<std::string_view>& Names) {
  std::string Out = "[";
  bool First = true;
  // Bits without a name are dropped: with names A, B, C, the value 13 (bits 0, 2 and 3) gives
  // "[A,C]".
  for (size_t I = 0; I < 32 && I < Names.size(); ++I) {
    if (!(Value & (uint32_t(1) << I))) continue;
    if (!First) Out += ',';
    Out += Names[I];
    First = false;
  }
  return Out + "]";
}

uint32_t TextToSet(const std::vector<std::string_view>& Names, std::string_view Text) {
  uint32_t Result = 0;
  size_t P = 0;
  while (P < Text.size() && (Text[P] == ' ' || Text[P] == '[')) ++P;
  auto IsSep = [](char C) { return C == ' ' || C == ',' || C == ']'; };
  while (P < Text.size()) {
    while (P < Text.size() && IsSep(Text[P])) ++P;
    size_t Start = P;
    while (P < Text.size() && !IsSep(Text[P])) ++P;
    // Reached when only separators were left, as after the last identifier in "[A,C]".
    if (P == Start) break;
    int Ord = IdentToOrdinal(Names, Text.substr(Start, P - Start));
    // The upper bound keeps the shift below the 32-bit width, beyond which it is undefined.
    if (Ord >= 0 && Ord < 32) Result |= uint32_t(1) << Ord;
  }
  return Result;
}

namespace propdetail {
void RaiseInvalidInteger(std::string_view S) {
  throw EConvertError(Format("'%s' is not a valid integer value", S));
}
void RaiseInvalidFloat(std::string_view S) {
  throw EConvertError(Format("'%s' is not a valid floating point value", S));
}
std::string EnumText(int64_t Ordinal, const std::vector<std::string_view>& Names) {
  // An ordinal with no identifier is written as a number: 7 with three names gives "7".
  if (Ordinal < 0 || Ordinal >= static_cast<int64_t>(Names.size())) return IntToStr(Ordinal);
  return std::string(Names[static_cast<size_t>(Ordinal)]);
}
}  // namespace propdetail

void TObjectAccess::SetInstance(TPersistent* Value) {
  FInstance = Value;
  Rebuild();
}

void TObjectAccess::SetTypeKinds(TTypeKinds Kinds) {
  // An unchanged mask skips the rebuild, so indexes already handed out still hold.
  if (Kinds == FTypeKinds) return;
  FTypeKinds = Kinds;
  Rebuild();
}

void TObjectAccess::Rebuild() {
  FPropList.clear();
  if (!FInstance) return;
  // The list keeps pointers into the table, so the table must outlive it and not be resized.
  for (const TPropInfo& P : FInstance->PublishedProps())
    if (FTypeKinds & KindBit(P.Kind)) FPropList.push_back(&P);
  // Stability keeps table order among names that differ only in case; FindProperty returns the
  // first.
  std::stable_sort(FPropList.begin(), FPropList.end(),
                   [](const TPropInfo* A, const TPropInfo* B) { return CompareTextAscii(A->Name, B->Name) < 0; });
}

bool TObjectAccess::FindProperty(std::string_view Name, int& Index) const {
  for (size_t I = 0; I < FPropList.size(); ++I)
    if (SameTextAscii(FPropList[I]->Name, Name)) {
      Index = static_cast<int>(I);
      return true;
    }
  Index = -1;
  return false;
}

const TPropInfo& TObjectAccess::GetPropInfo(int Index) const {
  if (Index < 0 || Index >= Count()) throw EObjectAccessError(Format("Property index out of bounds (%d)", Index));
  return *FPropList[static_cast<size_t>(Index)];
}

bool TObjectAccess::IsStored(int Index) const {
  const TPropInfo& P = GetPropInfo(Index);
  return !P.Stored || P.Stored(*FInstance);
}

std::string TObjectAccess::GetValue(int Index) const {
  const TPropInfo& P = GetPropInfo(Index);
  return P.GetText ? P.GetText(*FInstance) : std::string();
}

void TObjectAccess::SetValue(int Index, std::string_view Text) {
  // Looked up outside the try, so a bad index throws to the caller instead of becoming a message.
  const TPropInfo& P = GetPropInfo(Index);
  try {
    if (P.Kind == TTypeKind::tkMethod) throw EObjectAccessError("Set tkMethod");
    if (P.Kind == TTypeKind::tkUnknown) throw EObjectAccessError("tkUnknown");
    if (!P.SetText) throw EObjectAccessError("Unsupported type kind");
    P.SetText(*FInstance, Text);
  } catch (const std::exception& E) {
    // a line break stands where the Windows edition's message boxes put a carriage return
    std::string Message = Format("%s\n%s is not a valid value for %s", E.what(), Text, P.Name);
    if (OnError)
      OnError(Message);
    else
      ShowNotice(TNoticeKind::nkError, Message);
  }
}

}  // namespace iw
