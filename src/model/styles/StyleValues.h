// The parts style objects are made of: one property's value with its assigned state and parent
// fallback, and the operations on the sets that name several properties of one kind of style.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/EnumSets.h"

namespace iw {

// One property of a style: its own value and whether the style assigns it. A value that is no
// longer assigned is kept, so that assigning it again brings it back. The setters answer whether
// anything changed, so that the owning style reports a change only then.
template <class T>
class TStyleValue {
 public:
  constexpr TStyleValue() = default;
  constexpr explicit TStyleValue(T Default) : FValue(Default) {}

  bool IsAssigned() const noexcept { return FAssigned; }
  const T& Own() const noexcept { return FValue; }
  // The own value where it is assigned or there is no parent to ask; else (Parent->*Getter)(Args).
  template <class TParent, class TGetter, class... TArgs>
  T Effective(const TParent* Parent, TGetter Getter, TArgs... Args) const {
    return FAssigned || !Parent ? FValue : (Parent->*Getter)(Args...);
  }

  // Stores the value and leaves the assigned state alone.
  bool SetOwn(const T& Value) {
    if (FValue == Value) return false;
    FValue = Value;
    return true;
  }
  bool SetAssigned(bool Value) noexcept {
    if (FAssigned == Value) return false;
    FAssigned = Value;
    return true;
  }
  // Stores the value as assigned.
  bool Set(const T& Value) {
    const bool AssignedChanged = SetAssigned(true);
    return SetOwn(Value) || AssignedChanged;
  }
  // Returns the property to its parent's value.
  bool Clear() noexcept { return SetAssigned(false); }

 private:
  T FValue{};
  bool FAssigned = false;
};

// One row of a style's values table: the property and the member of the style that holds it.
template <auto A, auto Member>
struct TStyleField {
  static constexpr auto Attr = A;
  static constexpr auto Field = Member;
};

// A style's values table: every property of its kind with the member that holds it. The generic
// accessors of the styles look the member up at compile time, so that a value read through the
// table costs what a named accessor costs.
template <class... TRows>
struct TStyleFields {
  // Fn(Attr, Value) for each row; Attr is a std::integral_constant, which converts to the property.
  template <class TStyle, class TFn>
  static void ForEach(TStyle& Style, TFn&& Fn) {
    (Fn(std::integral_constant<decltype(TRows::Attr), TRows::Attr>{}, Style.*TRows::Field), ...);
  }

  template <auto A>
  static constexpr auto FieldOf() noexcept {
    return Find<A, TRows...>();
  }

 private:
  template <auto A, class TFirst, class... TRest>
  static constexpr auto Find() noexcept {
    if constexpr (TFirst::Attr == A)
      return TFirst::Field;
    else {
      static_assert(sizeof...(TRest) > 0, "the property has no row in the style's table");
      return Find<A, TRest...>();
    }
  }
};

// The value of Field in the first style of the parent chain from Style that assigns it, or in the
// chain's last style. Walked, not recursed: chains read from files may be long.
template <class TStyle, class TValue>
decltype(auto) ChainValue(const TStyle& Style, TValue TStyle::*Field) {
  const TStyle* S = &Style;
  while (!(S->*Field).IsAssigned() && S->GetParent()) S = S->GetParent();
  return (S->*Field).Own();
}

// Whether some style of the chain from Style assigns one of Attrs.
template <class TStyle, class E>
bool ChainDefines(const TStyle& Style, TEnumSet<E> Attrs) {
  for (const TStyle* S = &Style; S; S = S->GetParent())
    if (S->IsAssigned(Attrs)) return true;
  return false;
}

// The set operations of a style kind. Values is a style's list of its properties: Values(Fn)
// calls Fn(Attr, Value) for each.
template <class E, class TValues>
TEnumSet<E> AssignedAttrs(TValues&& Values) {
  TEnumSet<E> Result;
  Values([&Result](E Attr, const auto& Value) {
    if (Value.IsAssigned()) Result = Result | Attr;
  });
  return Result;
}

// Whether one of the properties of Attrs is assigned; reads only those.
template <class E, class TValues>
bool AnyAssigned(TValues&& Values, TEnumSet<E> Attrs) {
  bool Result = false;
  Values([&](E Attr, const auto& Value) { Result = Result || (Attrs.Contains(Attr) && Value.IsAssigned()); });
  return Result;
}

// Makes the properties of Attrs assigned or not (Value) and leaves the others; true on a change.
template <class E, class TValues>
bool SetAttrsAssigned(TValues&& Values, TEnumSet<E> Attrs, bool Value) {
  bool Changed = false;
  Values([&](E Attr, auto& StyleValue) {
    if (Attrs.Contains(Attr)) Changed = StyleValue.SetAssigned(Value) || Changed;
  });
  return Changed;
}

// Makes exactly the properties of Attrs assigned; true on a change.
template <class E, class TValues>
bool SetAssignedAttrs(TValues&& Values, TEnumSet<E> Attrs) {
  bool Changed = false;
  Values([&](E Attr, auto& StyleValue) { Changed = StyleValue.SetAssigned(Attrs.Contains(Attr)) || Changed; });
  return Changed;
}

}  // namespace iw
