// A set of the values of one enumeration, stored as a bit word with bit N for the value N. Stored
// numbers (file fields, registry values) become sets through FromBits and go back through Bits,
// so that a word read keeps every bit, known or not, and is written back unchanged.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace iw {

// How many values a set of E holds: its word is the narrowest with that many bits. An enumeration
// whose sets live in many objects or in a stored byte says so, so that the set is no wider.
template <class E>
inline constexpr unsigned EnumSetWidth = 64;

template <class E>
class TEnumSet {
  static_assert(std::is_enum_v<E>, "TEnumSet holds the values of an enumeration");
  static constexpr unsigned Width = EnumSetWidth<E>;
  static_assert(Width == 8 || Width == 16 || Width == 32 || Width == 64);

 public:
  using TItem = E;
  using TWord = std::conditional_t<
      Width == 8, uint8_t,
      std::conditional_t<Width == 16, uint16_t, std::conditional_t<Width == 32, uint32_t, uint64_t>>>;

  constexpr TEnumSet() noexcept = default;
  constexpr TEnumSet(std::initializer_list<E> Items) noexcept {
    for (E I : Items) FBits |= Bit(I);
  }
  // One value is a set of one, so that a single name can stand wherever a set is taken.
  constexpr TEnumSet(E Item) noexcept : FBits(Bit(Item)) {}  // NOLINT(google-explicit-constructor)

  static constexpr TEnumSet FromBits(TWord Bits) noexcept {
    TEnumSet S;
    S.FBits = Bits;
    return S;
  }
  constexpr TWord Bits() const noexcept { return FBits; }

  constexpr bool Contains(E I) const noexcept { return (FBits & Bit(I)) != 0; }
  // Whether the two sets share a value.
  constexpr bool Overlaps(TEnumSet Other) const noexcept { return (FBits & Other.FBits) != 0; }
  constexpr bool Empty() const noexcept { return FBits == 0; }
  // Not empty: reads like the flag word it replaces ("if (Flags & nfText)").
  constexpr explicit operator bool() const noexcept { return FBits != 0; }

  constexpr TEnumSet& Include(E I) noexcept {
    FBits |= Bit(I);
    return *this;
  }
  constexpr TEnumSet& Exclude(E I) noexcept {
    FBits &= ~Bit(I);
    return *this;
  }

  constexpr TEnumSet& operator|=(TEnumSet Other) noexcept {
    FBits |= Other.FBits;
    return *this;
  }
  constexpr TEnumSet& operator&=(TEnumSet Other) noexcept {
    FBits &= Other.FBits;
    return *this;
  }
  constexpr TEnumSet& operator-=(TEnumSet Other) noexcept {
    FBits &= ~Other.FBits;
    return *this;
  }
  // Toggles the values of Other: the result holds those in exactly one of the two sets.
  constexpr TEnumSet& operator^=(TEnumSet Other) noexcept {
    FBits ^= Other.FBits;
    return *this;
  }
  friend constexpr TEnumSet operator|(TEnumSet A, TEnumSet B) noexcept { return A |= B; }
  friend constexpr TEnumSet operator&(TEnumSet A, TEnumSet B) noexcept { return A &= B; }
  friend constexpr TEnumSet operator-(TEnumSet A, TEnumSet B) noexcept { return A -= B; }
  friend constexpr TEnumSet operator^(TEnumSet A, TEnumSet B) noexcept { return A ^= B; }
  friend constexpr bool operator==(TEnumSet, TEnumSet) noexcept = default;

 private:
  static constexpr TWord Bit(E I) noexcept {
    const auto Index = static_cast<unsigned>(I);
    return Index < Width ? static_cast<TWord>(TWord(1) << Index) : TWord(0);
  }
  TWord FBits = 0;
};

// Opt-in for the enumerations whose values are combined by name ("A | B" is the set of both);
// the others spell their sets out, so that no enumeration gains operators it does not want.
template <class E>
inline constexpr bool IsEnumSetItem = false;

template <class E>
requires IsEnumSetItem<E>
constexpr TEnumSet<E> operator|(E A, E B) noexcept {
  return TEnumSet<E>(A) | TEnumSet<E>(B);
}

}  // namespace iw
