// Reading and writing the published properties of an object by name, as text. C++ has no run-time
// type information for this, so each class that publishes properties lists them in a table, one
// line per property:
//
//   const TPropTable& TSnapOptions::PublishedProps() const {
//     static const TPropTable Table = {
//         Prop("Enabled", &TSnapOptions::Enabled),
//         Prop("Distance", &TSnapOptions::GetDistance, &TSnapOptions::SetDistance),
//         Prop("Mode", &TSnapOptions::Mode, {"smNone", "smGrid", "smObjects"}),
//         SetProp("Targets", &TSnapOptions::Targets, {"stCenter", "stEdges"}).NotStored(),
//     };
//     return Table;
//   }
//
// The kind follows from the C++ type: bool and enumerations (with their identifiers) are
// enumerations, integers up to 32 bits tkInteger, 64-bit integers tkInt64, float and double tkFloat,
// std::string tkUString, char tkChar, char32_t tkWChar; SetProp makes a set of up to 32 members from
// an unsigned bit mask (bit n = member n).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

enum class TTypeKind : uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
};

using TTypeKinds = uint32_t;
constexpr TTypeKinds KindBit(TTypeKind K) {
  return TTypeKinds(1) << static_cast<unsigned>(K);
}
constexpr TTypeKinds tkStringKinds = KindBit(TTypeKind::tkString) | KindBit(TTypeKind::tkLString) |
                                     KindBit(TTypeKind::tkWString) | KindBit(TTypeKind::tkUString);
// Everything that converts to and from text: not objects, methods, variants, arrays, records or
// interfaces.
constexpr TTypeKinds tkDefaultKinds = KindBit(TTypeKind::tkInteger) | KindBit(TTypeKind::tkChar) |
                                      KindBit(TTypeKind::tkEnumeration) | KindBit(TTypeKind::tkFloat) |
                                      KindBit(TTypeKind::tkSet) | KindBit(TTypeKind::tkWChar) |
                                      KindBit(TTypeKind::tkInt64) | tkStringKinds;

// A property of a kind that cannot be set from text was set.
class EObjectAccessError : public Exception {
 public:
  using Exception::Exception;
};

class TPersistent;

struct TPropInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::tkUnknown;
  // Identifiers of an enumeration or of a set's members, by ordinal.
  std::vector<std::string_view> Names;
  std::function<std::string(const TPersistent&)> GetText;
  // Raises EConvertError for text that does not convert; leaves the value for an unknown identifier.
  std::function<void(TPersistent&, std::string_view)> SetText;
  // Empty: always stored.
  std::function<bool(const TPersistent&)> Stored;

  TPropInfo& NotStored() {
    Stored = [](const TPersistent&) { return false; };
    return *this;
  }
  template <class C>
  TPropInfo& StoredIf(bool (C::*Pred)() const) {
    Stored = [Pred](const TPersistent& O) { return (static_cast<const C&>(O).*Pred)(); };
    return *this;
  }
};

using TPropTable = std::vector<TPropInfo>;

// Base of objects with published properties (and of every editable document element).
class TPersistent {
 public:
  virtual ~TPersistent() = default;
  // The class's table; none in the base.
  virtual const TPropTable& PublishedProps() const;
};

// "[" + identifiers of the members present, joined by "," + "]"; "[]" for the empty set.
std::string SetToText(uint32_t Value, const std::vector<std::string_view>& Names);
// Leading blanks and "[" skipped, split at runs of blanks, "," and "]"; unknown identifiers and
// members beyond 31 are ignored; identifiers compare ignoring ASCII case.
uint32_t TextToSet(const std::vector<std::string_view>& Names, std::string_view Text);
// The ordinal of an identifier (ignoring ASCII case), -1 when none.
int IdentToOrdinal(const std::vector<std::string_view>& Names, std::string_view Ident);

namespace propdetail {

template <class T>
constexpr TTypeKind KindOf() {
  if constexpr (std::is_same_v<T, bool> || std::is_enum_v<T>)
    return TTypeKind::tkEnumeration;
  else if constexpr (std::is_same_v<T, char>)
    return TTypeKind::tkChar;
  else if constexpr (std::is_same_v<T, char32_t>)
    return TTypeKind::tkWChar;
  else if constexpr (std::is_integral_v<T>)
    return sizeof(T) > 4 ? TTypeKind::tkInt64 : TTypeKind::tkInteger;
  else if constexpr (std::is_floating_point_v<T>)
    return TTypeKind::tkFloat;
  else if constexpr (std::is_same_v<T, std::string>)
    return TTypeKind::tkUString;
  else
    static_assert(sizeof(T) == 0, "this type cannot be published");
}

[[noreturn]] void RaiseInvalidInteger(std::string_view S);
[[noreturn]] void RaiseInvalidFloat(std::string_view S);
std::string EnumText(int64_t Ordinal, const std::vector<std::string_view>& Names);

template <class T>
std::string ToText(const T& V, const std::vector<std::string_view>& Names) {
  if constexpr (std::is_same_v<T, bool>)
    return V ? "True" : "False";
  else if constexpr (std::is_enum_v<T>)
    return EnumText(static_cast<int64_t>(V), Names);
  else if constexpr (std::is_same_v<T, char>)
    return V ? std::string(1, V) : std::string();
  else if constexpr (std::is_same_v<T, char32_t>) {
    std::string S;
    if (V) AppendUtf8(S, V);
    return S;
  } else if constexpr (std::is_integral_v<T>)
    return IntToStr(static_cast<int64_t>(V));
  else if constexpr (std::is_floating_point_v<T>)
    return FloatToStr(static_cast<double>(V));
  else
    return V;
}

// The value the text stands for; nullopt leaves the property as it is.
template <class T>
std::optional<T> FromText(std::string_view S, const std::vector<std::string_view>& Names) {
  if constexpr (std::is_same_v<T, bool>) {
    static const std::vector<std::string_view> BoolNames = {"False", "True"};
    int I = IdentToOrdinal(BoolNames, S);
    if (I < 0) return std::nullopt;
    return I == 1;
  } else if constexpr (std::is_enum_v<T>) {
    int I = IdentToOrdinal(Names, S);
    if (I < 0) return std::nullopt;
    return static_cast<T>(I);
  } else if constexpr (std::is_same_v<T, char>) {
    return S.empty() ? char(0) : S.front();
  } else if constexpr (std::is_same_v<T, char32_t>) {
    size_t Pos = 0;
    return S.empty() ? char32_t(0) : DecodeUtf8(S, Pos);
  } else if constexpr (std::is_integral_v<T>) {
    int64_t V = 0;
    if (!TryStrToInt64(S, V)) RaiseInvalidInteger(S);
    if constexpr (std::is_signed_v<T>) {
      if (V < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          V > static_cast<int64_t>(std::numeric_limits<T>::max()))
        RaiseInvalidInteger(S);
    } else {
      if (V < 0 || static_cast<uint64_t>(V) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        RaiseInvalidInteger(S);
    }
    return static_cast<T>(V);
  } else if constexpr (std::is_floating_point_v<T>) {
    double V = 0;
    if (!TryStrToFloat(S, V)) RaiseInvalidFloat(S);
    return static_cast<T>(V);
  } else {
    return T(S);
  }
}

template <class C>
const C& Cast(const TPersistent& O) {
  static_assert(std::is_base_of_v<TPersistent, C>, "a publishing class derives from TPersistent");
  return static_cast<const C&>(O);
}
template <class C>
C& Cast(TPersistent& O) {
  return static_cast<C&>(O);
}

}  // namespace propdetail

// A property held in a field.
template <class C, class T>
TPropInfo Prop(std::string_view Name, T C::*Field, std::vector<std::string_view> Names = {}) {
  TPropInfo P;
  P.Name = Name;
  P.Kind = propdetail::KindOf<T>();
  P.Names = std::move(Names);
  if constexpr (std::is_same_v<T, bool>) P.Names = {"False", "True"};
  P.GetText = [Field, N = P.Names](const TPersistent& O) {
    return propdetail::ToText<T>(propdetail::Cast<C>(O).*Field, N);
  };
  P.SetText = [Field, N = P.Names](TPersistent& O, std::string_view S) {
    if (auto V = propdetail::FromText<T>(S, N)) propdetail::Cast<C>(O).*Field = *V;
  };
  return P;
}

// A property read and written through methods (the setter may take the value or a const reference).
template <class C, class G, class S>
TPropInfo Prop(std::string_view Name, G (C::*Get)() const, void (C::*Set)(S),
               std::vector<std::string_view> Names = {}) {
  using T = std::decay_t<G>;
  static_assert(std::is_same_v<T, std::decay_t<S>>, "getter and setter of one type");
  TPropInfo P;
  P.Name = Name;
  P.Kind = propdetail::KindOf<T>();
  P.Names = std::move(Names);
  if constexpr (std::is_same_v<T, bool>) P.Names = {"False", "True"};
  P.GetText = [Get, N = P.Names](const TPersistent& O) {
    return propdetail::ToText<T>((propdetail::Cast<C>(O).*Get)(), N);
  };
  P.SetText = [Set, N = P.Names](TPersistent& O, std::string_view Text) {
    if (auto V = propdetail::FromText<T>(Text, N)) (propdetail::Cast<C>(O).*Set)(*V);
  };
  return P;
}

// A set of up to 32 members kept as an unsigned bit mask in a field.
template <class C, class T>
TPropInfo SetProp(std::string_view Name, T C::*Field, std::vector<std::string_view> Names) {
  static_assert(std::is_unsigned_v<T> && !std::is_same_v<T, bool>, "a set is an unsigned bit mask");
  TPropInfo P;
  P.Name = Name;
  P.Kind = TTypeKind::tkSet;
  P.Names = std::move(Names);
  P.GetText = [Field, N = P.Names](const TPersistent& O) {
    return SetToText(static_cast<uint32_t>(propdetail::Cast<C>(O).*Field), N);
  };
  P.SetText = [Field, N = P.Names](TPersistent& O, std::string_view S) {
    propdetail::Cast<C>(O).*Field =
        static_cast<T>(TextToSet(N, S) & static_cast<uint32_t>(std::numeric_limits<T>::max()));
  };
  return P;
}

// Access to the listed properties of one object.
class TObjectAccess {
 public:
  TObjectAccess() = default;

  // Receives the message of a failed SetValue; without it the message becomes an error notice.
  std::function<void(const std::string& Message)> OnError;

  TPersistent* Instance() const noexcept { return FInstance; }
  void SetInstance(TPersistent* Value);
  TTypeKinds TypeKinds() const noexcept { return FTypeKinds; }
  void SetTypeKinds(TTypeKinds Kinds);
  int Count() const noexcept { return static_cast<int>(FPropList.size()); }

  // Case-insensitive.
  bool FindProperty(std::string_view Name, int& Index) const;
  const std::string& GetPropName(int Index) const { return GetPropInfo(Index).Name; }
  TTypeKind GetPropKind(int Index) const { return GetPropInfo(Index).Kind; }
  const TPropInfo& GetPropInfo(int Index) const;
  bool IsStored(int Index) const;
  std::string GetValue(int Index) const;
  // Never raises: a conversion error is reported as "<error>\n<Text> is not a valid value for
  // <Name>" and the property keeps its value.
  void SetValue(int Index, std::string_view Text);

 private:
  void Rebuild();
  TPersistent* FInstance = nullptr;
  TTypeKinds FTypeKinds = tkDefaultKinds;
  std::vector<const TPropInfo*> FPropList;  // sorted by name
};

}  // namespace iw
