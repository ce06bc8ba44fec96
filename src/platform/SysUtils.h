// The runtime layer every other layer stands on: exceptions, the safe formatter, rounding and
// locale-free number conversions.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace iw {

// Base of every exception the program raises; Message is what the user sees.
class Exception : public std::exception {
 public:
  explicit Exception(std::string AMessage) : Message(std::move(AMessage)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

// The silent abort: ends the current operation; the central handler shows nothing for it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(std::string AMessage) : Exception(std::move(AMessage)) {}
};

// Raises EAbort.
[[noreturn]] void Abort();

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

class EOutOfRange : public Exception {
 public:
  using Exception::Exception;
};

// One argument of Format. Built implicitly from integers, floating-point numbers, texts, characters
// and pointers; bool is refused at compile time so that a flag never formats as a number by accident.
class TFormatArg {
 public:
  enum class TKind { Int, Float, Str, Ptr };

  template <class T,
            std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
  TFormatArg(T V) noexcept : FKind(TKind::Int), FInt(static_cast<int64_t>(V)) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 8) FUnsignedHigh = V > uint64_t(INT64_MAX);
  }
  template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  TFormatArg(T V) noexcept : FKind(TKind::Float), FFloat(static_cast<double>(V)) {}
  TFormatArg(char C) noexcept : FKind(TKind::Str), FStr(&FChar, 1), FChar(C) {}
  TFormatArg(const char* S) noexcept : FKind(TKind::Str), FStr(S ? S : "") {}
  TFormatArg(std::string_view S) noexcept : FKind(TKind::Str), FStr(S) {}
  TFormatArg(const std::string& S) noexcept : FKind(TKind::Str), FStr(S) {}
  TFormatArg(const void* P) noexcept : FKind(TKind::Ptr), FPtr(P) {}
  TFormatArg(bool) = delete;
  TFormatArg(const TFormatArg& O) noexcept { *this = O; }
  TFormatArg& operator=(const TFormatArg& O) noexcept;

  TKind Kind() const noexcept { return FKind; }
  int64_t AsInt() const noexcept { return FInt; }
  uint64_t AsUInt() const noexcept { return static_cast<uint64_t>(FInt); }
  bool IsUnsignedHigh() const noexcept { return FUnsignedHigh; }
  double AsFloat() const noexcept { return FFloat; }
  std::string_view AsStr() const noexcept { return FStr; }
  const void* AsPtr() const noexcept { return FPtr; }

 private:
  TKind FKind = TKind::Int;
  int64_t FInt = 0;
  bool FUnsignedHigh = false;
  double FFloat = 0;
  std::string_view FStr;
  const void* FPtr = nullptr;
  char FChar = 0;
};

// Delphi-style formatting: "%" [index ":"] ["-"] [width] ["." precision] type, with the types
// d u x (integers; x is upper-case hexadecimal), e f g n (floating point, "." as decimal separator),
// s (text, or one character), p (pointer) and "%%". Width and precision may be "*". A specifier
// whose argument is missing or of another kind raises EConvertError; nothing is ever read from an
// argument that was not given, so a translated pattern can never crash the program.
std::string FormatArgs(std::string_view Fmt, std::initializer_list<TFormatArg> Args);

template <class... TArgs>
std::string Format(std::string_view Fmt, const TArgs&... Args) {
  return FormatArgs(Fmt, {TFormatArg(Args)...});
}

// Rounding halves to the even neighbour (12.5 gives 12, 13.5 gives 14). Values outside the result
// type's range are clamped; NaN gives 0.
int Round(double Value) noexcept;
int64_t Round64(double Value) noexcept;
// Truncation toward zero, clamped like Round.
int Trunc(double Value) noexcept;
// Value clamped into [Lo, Hi]; NaN gives Lo.
double EnsureRange(double Value, double Lo, double Hi) noexcept;
int EnsureRange(int Value, int Lo, int Hi) noexcept;

// A * B / C with a 64-bit intermediate, rounded half away from zero; -1 when C is 0 or the result
// does not fit in 32 bits (the platform's MulDiv).
int MulDiv(int A, int B, int C) noexcept;

// Locale-free number conversions: "." is always the decimal separator.
std::string IntToStr(int64_t Value);
// Upper-case hexadecimal with at least Digits digits.
std::string IntToHex(uint64_t Value, int Digits);
// Decimal with an optional sign, or hexadecimal after "$" or "0x"; surrounding blanks are not allowed.
bool TryStrToInt(std::string_view S, int& Value) noexcept;
bool TryStrToInt64(std::string_view S, int64_t& Value) noexcept;
int StrToInt(std::string_view S);  // raises EConvertError "'%s' is not a valid integer value"
int StrToIntDef(std::string_view S, int Default) noexcept;
// The shortest general text of a double with up to 15 significant digits ("0.1", "1E20", "1.5E-5").
std::string FloatToStr(double Value);
// Fixed notation with Digits decimals ("3.14").
std::string FloatToStrFixed(double Value, int Digits);
// Accepts an optional sign, digits with an optional "." fraction and an optional exponent; also
// "INF"/"NAN" are refused. Surrounding blanks are trimmed.
bool TryStrToFloat(std::string_view S, double& Value) noexcept;
double StrToFloat(std::string_view S);  // raises EConvertError "'%s' is not a valid floating point value"
double StrToFloatDef(std::string_view S, double Default) noexcept;

// ASCII-only case folding and comparison (names of XML elements, attributes, dictionary entries).
char AsciiLower(char C) noexcept;
std::string AsciiLowerCase(std::string_view S);
std::string AsciiUpperCase(std::string_view S);
int CompareTextAscii(std::string_view A, std::string_view B) noexcept;  // <0, 0, >0
bool SameTextAscii(std::string_view A, std::string_view B) noexcept;

std::string Trim(std::string_view S);  // removes characters up to and including blank
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);
bool StartsText(std::string_view Prefix, std::string_view S) noexcept;  // ASCII case-insensitive
bool EndsText(std::string_view Suffix, std::string_view S) noexcept;

}  // namespace iw
