// Exceptions, the safe formatter, rounding and locale-free number conversions.
#include "platform/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace iw {

// Leaves the current operation by an exception of its own type, so that handlers can tell it from
// an error.
void Abort() {
  throw EAbort();
}

// A plain member copy would leave FStr pointing into the other object when the text is its FChar,
// and dangling once that object is gone. FChar is therefore copied before FStr is set.
TFormatArg& TFormatArg::operator=(const TFormatArg& O) noexcept {
  FKind = O.FKind;
  FInt = O.FInt;
  FUnsignedHigh = O.FUnsignedHigh;
  FFloat = O.FFloat;
  FPtr = O.FPtr;
  FChar = O.FChar;
  // A one-character argument points at its own storage; re-point it at ours.
  FStr = (O.FStr.data() == &O.FChar) ? std::string_view(&FChar, 1) : O.FStr;
  return *this;
}

namespace {

// The one exit for a bad format text, a missing argument and an argument of the wrong kind. It
// does not return, so the code after each call may rely on the tested condition.
[[noreturn]] void FormatError(std::string_view Fmt) {
  throw EConvertError("Format '" + std::string(Fmt) + "' invalid or incompatible with argument");
}

// std::to_chars ignores the locale and writes digits above 9 in lower case, hence the separate
// pass for Upper. The buffer holds 32 characters, enough for bases 10 and 16 but not for 64 binary
// digits.
std::string UnsignedDigits(uint64_t V, int Base, bool Upper) {
  char Buf[32];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V, Base);
  std::string S(Buf, R.ptr);
  if (Upper)
    for (char& C : S)
      if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return S;
}

// Digits of a double in fixed notation with Prec decimals.
std::string FixedText(double V, int Prec) {
  if (std::isnan(V)) return "NAN";
  if (std::isinf(V)) return V < 0 ? "-INF" : "INF";
  // The largest double has 309 digits before the point, so 400 characters beyond the decimals
  // leave room for them, the sign and the point.
  std::vector<char> Buf(static_cast<size_t>(Prec) + 400);
  auto R = std::to_chars(Buf.data(), Buf.data() + Buf.size(), V, std::chars_format::fixed, Prec);
  std::string S(Buf.data(), R.ptr);
  // A small negative value can round to zero: -0.001 with two decimals comes out as "-0.00" and is
  // returned as "0.00".
  if (S == "-0" || (S.size() > 1 && S[0] == '-' && S.find_first_not_of("-0.") == std::string::npos))
    S.erase(0, 1);  // no negative zero
  return S;
}

// Scientific notation the Delphi way: mantissa with Prec significant digits and "E+ddd".
std::string ScientificText(double V, int Prec) {
  if (std::isnan(V)) return "NAN";
  if (std::isinf(V)) return V < 0 ? "-INF" : "INF";
  if (Prec < 1) Prec = 1;
  char Buf[512];
  // One significant digit stands before the point, so Prec - 1 follow it: 1234.5 with Prec 3 gives
  // "1.23e+03".
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::scientific, Prec - 1);
  std::string S(Buf, R.ptr);
  auto E = S.find('e');
  std::string Mant = S.substr(0, E);
  // The exponent is read back as a number because to_chars writes at least two digits for it and
  // the result needs at least three: "e+03" becomes "E+003".
  int Exp = std::atoi(S.c_str() + E + 1);
  char ExpText[16];
  std::snprintf(ExpText, sizeof ExpText, "E%c%03d", Exp < 0 ? '-' : '+', std::abs(Exp));
  return Mant + ExpText;
}

// General notation: the shortest of up to Prec significant digits, scientific for large or tiny.
std::string GeneralText(double V, int Prec) {
  if (std::isnan(V)) return "NAN";
  if (std::isinf(V)) return V < 0 ? "-INF" : "INF";
  if (V == 0) return "0";
  // A double needs no more than 17 significant digits; a precision outside 1 to 17 falls back to
  // 15. The limit also keeps the texts within Buf.
  if (Prec < 1 || Prec > 17) Prec = 15;
  char Buf[64];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::general, Prec);
  std::string S(Buf, R.ptr);
  auto E = S.find('e');
  if (E == std::string::npos) return S;
  int Exp = std::atoi(S.c_str() + E + 1);
  std::string Mant = S.substr(0, E);
  // std::chars_format::general goes scientific from exponent Prec on; so does Delphi. Below, Delphi
  // keeps fixed notation down to 1E-5.
  if (Exp < 0 && Exp >= -5) {
    // The leading zeros are not significant, so the decimals grow with the negative exponent. For
    // 0.000012 with Prec 15 the exponent is -5 and 19 decimals are written, which trimming reduces
    // to "0.000012".
    auto F = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::fixed, Prec - 1 - Exp);
    std::string T(Buf, F.ptr);
    // Zeros may be trimmed only behind a decimal point; in a whole number they carry value.
    if (T.find('.') != std::string::npos) {
      while (!T.empty() && T.back() == '0') T.pop_back();
      if (!T.empty() && T.back() == '.') T.pop_back();
    }
    return T;
  }
  // The exponent is written without "+" or leading zeros: 1e+20 becomes "1E20".
  return Mant + "E" + std::to_string(Exp);
}

// Works on the finished text of FixedText, after rounding, so a carry into a new digit is grouped
// correctly. Sign and decimals are copied unchanged, and "INF" and "NAN" are too short to receive
// a comma.
std::string WithThousands(const std::string& Fixed) {
  size_t Start = (!Fixed.empty() && Fixed[0] == '-') ? 1 : 0;
  size_t Dot = Fixed.find('.');
  size_t IntEnd = Dot == std::string::npos ? Fixed.size() : Dot;
  std::string Out = Fixed.substr(0, Start);
  for (size_t I = Start; I < IntEnd; ++I) {
    Out += Fixed[I];
    // Counts the digits still to come before the point; a comma follows wherever a multiple of
    // three remains, as in "1,234,567.89".
    size_t Left = IntEnd - I - 1;
    if (Left > 0 && Left % 3 == 0) Out += ',';
  }
  Out += Fixed.substr(IntEnd);
  return Out;
}

}  // namespace

std::string FormatArgs(std::string_view Fmt, std::initializer_list<TFormatArg> Args) {
  const TFormatArg* ArgV = Args.begin();
  const size_t ArgC = Args.size();
  std::string Out;
  Out.reserve(Fmt.size() + 16 * ArgC);
  size_t Next = 0;  // next argument index
  size_t I = 0;
  const size_t N = Fmt.size();

  auto TakeNumber = [&](int& Value) -> bool {  // digits or "*"
    if (I < N && Fmt[I] == '*') {
      ++I;
      if (Next >= ArgC || ArgV[Next].Kind() != TFormatArg::TKind::Int) FormatError(Fmt);
      int64_t V = ArgV[Next++].AsInt();
      // The clamp makes the cast to int exact and limits the padding a caller's number can ask
      // for.
      Value = static_cast<int>(std::clamp<int64_t>(V, -4096, 4096));
      return true;
    }
    if (I < N && Fmt[I] >= '0' && Fmt[I] <= '9') {
      int64_t V = 0;
      while (I < N && Fmt[I] >= '0' && Fmt[I] <= '9') {
        V = V * 10 + (Fmt[I] - '0');
        // Checked at every digit, so a long run of digits raises the error before V can overflow.
        if (V > 4096) FormatError(Fmt);
        ++I;
      }
      Value = static_cast<int>(V);
      return true;
    }
    return false;
  };

  while (I < N) {
    char C = Fmt[I];
    if (C != '%') {
      size_t J = Fmt.find('%', I);
      if (J == std::string_view::npos) J = N;
      Out.append(Fmt.substr(I, J - I));
      I = J;
      continue;
    }
    ++I;
    if (I >= N) FormatError(Fmt);
    if (Fmt[I] == '%') {
      Out += '%';
      ++I;
      continue;
    }
    // index ":"
    {
      // Digits after "%" may be an index or a width, and only a following ":" tells which. In
      // "%5d" the position goes back so that 5 is read again as the width. A "*" is not tried
      // here, because going back would not return the argument it had taken.
      size_t Save = I;
      int Index = 0;
      if (I < N && Fmt[I] != '*' && TakeNumber(Index) && I < N && Fmt[I] == ':') {
        ++I;
        if (Index < 0) FormatError(Fmt);
        // Later placeholders go on from here: in "%1:s %s" the second one takes argument 2. An
        // index past the end is caught by the test before the argument is read.
        Next = static_cast<size_t>(Index);
      } else {
        I = Save;
      }
    }
    bool LeftAlign = false;
    if (I < N && Fmt[I] == '-') {
      LeftAlign = true;
      ++I;
    }
    int Width = 0, Prec = -1;
    if (TakeNumber(Width) && Width < 0) {  // a negative "*" width aligns left
      LeftAlign = true;
      Width = -Width;
    }
    if (I < N && Fmt[I] == '.') {
      ++I;
      if (!TakeNumber(Prec)) Prec = 0;
      // A negative "*" precision counts as none given, so the default of the type applies; a "."
      // without digits means 0.
      if (Prec < 0) Prec = -1;
    }
    if (I >= N) FormatError(Fmt);
    char Type = static_cast<char>(AsciiLower(Fmt[I++]));
    // Arguments left over at the end are not an error; a missing one is.
    if (Next >= ArgC) FormatError(Fmt);
    const TFormatArg& A = ArgV[Next++];
    std::string Piece;
    switch (Type) {
      case 'd':
      case 'u': {
        if (A.Kind() != TFormatArg::TKind::Int) FormatError(Fmt);
        bool Neg = false;
        std::string Digits;
        // With %u a negative argument is shown as its low 32 bits unless IsUnsignedHigh is set: -1
        // gives 4294967295. An argument with that flag is printed as unsigned by %d too.
        if (Type == 'u' || A.IsUnsignedHigh()) {
          Digits = UnsignedDigits(Type == 'u' && !A.IsUnsignedHigh() ? static_cast<uint32_t>(A.AsInt()) : A.AsUInt(),
                                  10, false);
        } else {
          int64_t V = A.AsInt();
          Neg = V < 0;
          // The subtraction is done on the unsigned type because negating the smallest int64_t
          // would overflow.
          Digits = UnsignedDigits(Neg ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V), 10, false);
        }
        // The zeros go in before the sign is added, so "%.4d" of -7 gives "-0007".
        if (Prec > 0 && static_cast<int>(Digits.size()) < Prec)
          Digits.insert(0, static_cast<size_t>(Prec) - Digits.size(), '0');
        Piece = Neg ? "-" + Digits : Digits;
        break;
      }
      case 'x': {
        if (A.Kind() != TFormatArg::TKind::Int) FormatError(Fmt);
        int64_t V = A.AsInt();
        // A negative value that fits 32 bits is shown in 32 bits: -1 gives "FFFFFFFF". One below
        // INT32_MIN keeps all 64 bits and gives 16 digits.
        uint64_t U = (V < 0 && !A.IsUnsignedHigh() && V >= INT32_MIN) ? static_cast<uint32_t>(V) : A.AsUInt();
        Piece = UnsignedDigits(U, 16, true);
        if (Prec > 0 && static_cast<int>(Piece.size()) < Prec)
          Piece.insert(0, static_cast<size_t>(Prec) - Piece.size(), '0');
        break;
      }
      case 'e':
        if (A.Kind() != TFormatArg::TKind::Float) FormatError(Fmt);
        Piece = ScientificText(A.AsFloat(), Prec < 0 ? 15 : std::min(Prec, 17));
        break;
      case 'f':
        if (A.Kind() != TFormatArg::TKind::Float) FormatError(Fmt);
        Piece = FixedText(A.AsFloat(), Prec < 0 ? 2 : std::min(Prec, 18));
        break;
      case 'n':
        if (A.Kind() != TFormatArg::TKind::Float) FormatError(Fmt);
        Piece = WithThousands(FixedText(A.AsFloat(), Prec < 0 ? 2 : std::min(Prec, 18)));
        break;
      case 'g':
        if (A.Kind() != TFormatArg::TKind::Float) FormatError(Fmt);
        Piece = GeneralText(A.AsFloat(), Prec < 0 ? 15 : Prec);
        break;
      case 's': {
        if (A.Kind() != TFormatArg::TKind::Str) FormatError(Fmt);
        std::string_view S = A.AsStr();
        // For %s the precision is a maximum in bytes. Stepping back over UTF-8 continuation bytes
        // avoids half a character: "%.2s" of "aé" would cut inside the two-byte "é" and gives "a".
        if (Prec >= 0 && static_cast<size_t>(Prec) < S.size()) {
          // cut at a character boundary
          size_t Cut = static_cast<size_t>(Prec);
          while (Cut > 0 && (static_cast<unsigned char>(S[Cut]) & 0xC0) == 0x80) --Cut;
          S = S.substr(0, Cut);
        }
        Piece.assign(S);
        break;
      }
      case 'p': {
        if (A.Kind() != TFormatArg::TKind::Ptr) FormatError(Fmt);
        Piece = UnsignedDigits(reinterpret_cast<uintptr_t>(A.AsPtr()), 16, true);
        // Pointers have a fixed width of 16 digits; the std::min keeps the unsigned subtraction
        // from going below zero.
        Piece.insert(0, 16 - std::min<size_t>(16, Piece.size()), '0');
        break;
      }
      default:
        FormatError(Fmt);
    }
    // Width is a minimum: a longer piece is kept whole.
    if (Width > 0 && static_cast<int>(Piece.size()) < Width) {
      size_t Pad = static_cast<size_t>(Width) - Piece.size();
      if (LeftAlign)
        Piece.append(Pad, ' ');
      else
        Piece.insert(0, Pad, ' ');
    }
    Out += Piece;
  }
  return Out;
}

namespace {
template <class T>
T RoundTo(double Value) noexcept {
  // NaN fails every comparison below and would reach the cast, which is undefined for it.
  if (std::isnan(Value)) return 0;
  double R = std::nearbyint(Value);  // the default rounding mode is to nearest, ties to even
  // A difference of exactly 0.5 is a tie. Halving, rounding and doubling gives the even neighbour:
  // 2.5 goes through 1.25 and 1 to 2, 3.5 through 1.75 and 2 to 4.
  if (R - Value == 0.5 || Value - R == 0.5) {
    // nearbyint honours the current mode; make ties-to-even explicit in case it was changed
    R = 2.0 * std::round(Value / 2.0);
  }
  // Values outside T are held at its limits, since converting them would be undefined. The largest
  // int64_t becomes 2^63 as a double, one more than T holds, so ">=" is needed to catch that value
  // as well.
  if (R <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (R >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(R);
}
}  // namespace

int Round(double Value) noexcept {
  return RoundTo<int>(Value);
}
int64_t Round64(double Value) noexcept {
  return RoundTo<int64_t>(Value);
}

// Cuts towards zero, so -2.7 gives -2. NaN gives 0 and values beyond int give the nearest limit,
// as in RoundTo.
int Trunc(double Value) noexcept {
  if (std::isnan(Value)) return 0;
  double T = std::trunc(Value);
  if (T <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (T >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(T);
}

double EnsureRange(double Value, double Lo, double Hi) noexcept {
  // NaN is tested by name because it compares false with both limits and would otherwise be
  // returned.
  if (std::isnan(Value) || Value < Lo) return Lo;
  return Value > Hi ? Hi : Value;
}

int EnsureRange(int Value, int Lo, int Hi) noexcept {
  return Value < Lo ? Lo : (Value > Hi ? Hi : Value);
}

// Computes A * B / C with a 64-bit product, which two ints cannot overflow. The result -1 stands
// for a zero divisor or a quotient outside int, and it is also a possible ordinary result.
int MulDiv(int A, int B, int C) noexcept {
  if (C == 0) return -1;
  int64_t P = static_cast<int64_t>(A) * B;
  int64_t Q = P / C;
  int64_t Rem = P % C;
  // half away from zero
  if (Rem != 0) {
    // Comparing twice the remainder with the divisor finds halves without fractions: 7 * 1 / 2 is
    // 3 with remainder 1, and 2 >= 2 rounds it to 4.
    uint64_t TwiceRem = 2 * static_cast<uint64_t>(Rem < 0 ? -Rem : Rem);
    uint64_t AbsC = static_cast<uint64_t>(C < 0 ? -static_cast<int64_t>(C) : C);
    // The direction comes from the signs of P and C, not of Q, which may be 0: -1 * 1 / 2 has
    // quotient 0 and must become -1.
    if (TwiceRem >= AbsC) Q += ((P < 0) != (C < 0)) ? -1 : 1;
  }
  if (Q > INT_MAX || Q < INT_MIN) return -1;
  return static_cast<int>(Q);
}

std::string IntToStr(int64_t Value) {
  return std::to_string(Value);
}

// Digits is a minimum: shorter numbers get leading zeros, longer ones are not cut.
std::string IntToHex(uint64_t Value, int Digits) {
  std::string S = UnsignedDigits(Value, 16, true);
  if (Digits > 0 && static_cast<int>(S.size()) < Digits) S.insert(0, static_cast<size_t>(Digits) - S.size(), '0');
  return S;
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after "$" or "0x". Spaces are
// refused, and Value is left alone on failure.
bool TryStrToInt64(std::string_view S, int64_t& Value) noexcept {
  if (S.empty()) return false;
  bool Neg = false;
  size_t I = 0;
  if (S[0] == '-' || S[0] == '+') {
    Neg = S[0] == '-';
    I = 1;
  }
  int Base = 10;
  if (I < S.size() && S[I] == '$') {
    Base = 16;
    ++I;
  } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    Base = 16;
    I += 2;
  }
  // A sign or a prefix without digits is no number.
  if (I >= S.size()) return false;
  uint64_t U = 0;
  auto R = std::from_chars(S.data() + I, S.data() + S.size(), U, Base);
  // The whole text must be used up, so "12a" fails even though its start can be read; a number
  // beyond 64 bits fails through the error code.
  if (R.ec != std::errc() || R.ptr != S.data() + S.size()) return false;
  if (Base == 16 && !Neg) {
    Value = static_cast<int64_t>(U);  // hexadecimal may fill all 64 bits
    return true;
  }
  if (Neg) {
    // The negative range reaches one further than the positive, so the text of the smallest
    // int64_t is accepted.
    if (U > static_cast<uint64_t>(INT64_MAX) + 1) return false;
    Value = static_cast<int64_t>(0 - U);
  } else {
    if (U > static_cast<uint64_t>(INT64_MAX)) return false;
    Value = static_cast<int64_t>(U);
  }
  return true;
}

bool TryStrToInt(std::string_view S, int& Value) noexcept {
  int64_t V = 0;
  if (!TryStrToInt64(S, V)) return false;
  // Once the text has parsed, a "$" or an "x" in it can only be the hexadecimal prefix.
  bool Hex = S.find('$') != std::string_view::npos || S.find('x') != std::string_view::npos ||
             S.find('X') != std::string_view::npos;
  // Only hexadecimal texts may use the upper half of the 32-bit range: "$80000000" gives INT_MIN,
  // while the decimal 2147483648 fails the range test below.
  if (Hex && V >= 0 && V <= static_cast<int64_t>(UINT32_MAX)) {
    Value = static_cast<int>(static_cast<uint32_t>(V));  // "$FFFFFFFF" is -1, as a 32-bit value
    return true;
  }
  if (V < INT_MIN || V > INT_MAX) return false;
  Value = static_cast<int>(V);
  return true;
}

int StrToInt(std::string_view S) {
  int V = 0;
  if (!TryStrToInt(S, V)) throw EConvertError(Format("'%s' is not a valid integer value", S));
  return V;
}

int StrToIntDef(std::string_view S, int Default) noexcept {
  int V = 0;
  return TryStrToInt(S, V) ? V : Default;
}

// With 15 significant digits a sum such as 0.1 + 0.2 reads "0.3"; the text need not give back the
// identical double.
std::string FloatToStr(double Value) {
  return GeneralText(Value, 15);
}

std::string FloatToStrFixed(double Value, int Digits) {
  return FixedText(Value, std::clamp(Digits, 0, 18));
}

bool TryStrToFloat(std::string_view S, double& Value) noexcept {
  while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ') S.remove_prefix(1);
  while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ') S.remove_suffix(1);
  if (S.empty()) return false;
  size_t I = 0;
  if (S[0] == '+' || S[0] == '-') I = 1;
  // only digits, one ".", and an exponent: no "inf", "nan" or hexadecimal floats
  bool Digit = false;
  for (size_t J = I; J < S.size(); ++J) {
    char C = S[J];
    if (C >= '0' && C <= '9') {
      Digit = true;
    } else if (C != '.' && C != 'e' && C != 'E' && C != '+' && C != '-') {
      return false;
    }
  }
  // Refuses texts made only of permitted signs, such as "." or "-".
  if (!Digit) return false;
  std::string_view Body = S;
  // std::from_chars accepts a leading "-" but not a "+".
  if (Body[0] == '+') Body.remove_prefix(1);
  double V = 0;
  auto R = std::from_chars(Body.data(), Body.data() + Body.size(), V, std::chars_format::general);
  // The loop above checks only which characters occur; their order is checked here, since
  // from_chars stops at the first one that does not fit, as in "1.2.3".
  if (R.ptr != Body.data() + Body.size()) return false;
  if (R.ec == std::errc::result_out_of_range) {
    // from_chars leaves V untouched: choose the limit by the text's sign and exponent
    bool Neg = Body[0] == '-';
    auto E = Body.find_first_of("eE");
    // A negative exponent means the value was too small: "1e-400" gives 0, while "1e400" is
    // refused.
    bool Tiny = E != std::string_view::npos && E + 1 < Body.size() && Body[E + 1] == '-';
    V = Tiny ? 0.0 : std::numeric_limits<double>::infinity();
    if (!Tiny) return false;
    if (Neg) V = -V;
  } else if (R.ec != std::errc()) {
    return false;
  }
  Value = V;
  return true;
}

double StrToFloat(std::string_view S) {
  double V = 0;
  if (!TryStrToFloat(S, V)) throw EConvertError(Format("'%s' is not a valid floating point value", S));
  return V;
}

double StrToFloatDef(std::string_view S, double Default) noexcept {
  double V = 0;
  return TryStrToFloat(S, V) ? V : Default;
}

// Bytes from $80 up pass unchanged, so UTF-8 text stays valid and the locale plays no part.
char AsciiLower(char C) noexcept {
  return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C;
}

std::string AsciiLowerCase(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = AsciiLower(C);
  return R;
}

std::string AsciiUpperCase(std::string_view S) {
  std::string R(S);
  for (char& C : R)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
  return R;
}

// Orders by the first differing byte, ignoring ASCII case; when one text begins the other, the
// shorter comes first, so "ab" is before "ABC".
int CompareTextAscii(std::string_view A, std::string_view B) noexcept {
  size_t N = std::min(A.size(), B.size());
  for (size_t I = 0; I < N; ++I) {
    // The unsigned type sorts bytes from $80 up after ASCII, whether or not char is signed.
    unsigned char X = static_cast<unsigned char>(AsciiLower(A[I]));
    unsigned char Y = static_cast<unsigned char>(AsciiLower(B[I]));
    if (X != Y) return X < Y ? -1 : 1;
  }
  if (A.size() == B.size()) return 0;
  return A.size() < B.size() ? -1 : 1;
}

bool SameTextAscii(std::string_view A, std::string_view B) noexcept {
  // Comparing the lengths first settles most unequal pairs without reading the text.
  return A.size() == B.size() && CompareTextAscii(A, B) == 0;
}

std::string TrimLeft(std::string_view S) {
  size_t I = 0;
  while (I < S.size() && static_cast<unsigned char>(S[I]) <= ' ') ++I;
  return std::string(S.substr(I));
}

std::string TrimRight(std::string_view S) {
  size_t E = S.size();
  while (E > 0 && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
  return std::string(S.substr(0, E));
}

// Removes control characters as well as spaces, everything up to $20. The second loop stops at I,
// so a blank text gives an empty one.
std::string Trim(std::string_view S) {
  size_t I = 0, E = S.size();
  while (I < E && static_cast<unsigned char>(S[I]) <= ' ') ++I;
  while (E > I && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
  return std::string(S.substr(I, E - I));
}

bool StartsText(std::string_view Prefix, std::string_view S) noexcept {
  // The length test comes first so that the prefix is compared with a piece of equal length; an
  // empty prefix matches every text.
  return S.size() >= Prefix.size() && SameTextAscii(S.substr(0, Prefix.size()), Prefix);
}

bool EndsText(std::string_view Suffix, std::string_view S) noexcept {
  // The length test also keeps the subtraction from wrapping below zero, which would make substr
  // throw inside a noexcept function.
  return S.size() >= Suffix.size() && SameTextAscii(S.substr(S.size() - Suffix.size()), Suffix);
}

}  // namespace iw
