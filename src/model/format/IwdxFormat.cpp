// Value encodings of the native map format.
#include "model/format/IwdxFormat.h"

#include <algorithm>

#include <cmath>

#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"
#include "platform/SysUtils.h"

namespace iw {

// Converts between the attribute texts of map XML and the program's numbers, keywords, colours,
// dates and topic texts. Readers answer missing or unusable input with a default, -1 or false,
// while several writers leave out values that have no stored form, so absence itself carries
// meaning. Dates go through one pair of calendar functions that count days from 1970-01-01, and
// DateTimeEpoch shifts that count to the stored one. The functions keep no state between calls, so
// they need no particular order.
int FindKeyword(std::span<const std::string_view> Table, std::string_view Text) noexcept {
  if (Text.empty()) return -1;
  for (size_t I = 0; I < Table.size(); ++I)
    if (!Table[I].empty() && SameTextAscii(Table[I], Text)) return static_cast<int>(I);
  return -1;
}

int ReadKeyword(const TXMLElement& E, std::string_view Name, std::span<const std::string_view> Table, int Default) {
  const int I = FindKeyword(Table, E.Attributes.GetValue(Name));
  return I < 0 ? Default : I;
}

void AddKeyword(TXMLElement& E, std::string_view Name, std::span<const std::string_view> Table, int Value) {
  // The sign is tested before the cast, which would turn a negative value into a huge index. A
  // blank slot such as value 0 of ElementTypes writes no attribute, so reading it back gives the
  // reader's default.
  if (Value < 0 || static_cast<size_t>(Value) >= Table.size() || Table[static_cast<size_t>(Value)].empty()) return;
  E.Attributes.Add(Name, Table[static_cast<size_t>(Value)]);
}

double ReadNumber(const TXMLElement& E, std::string_view Name, double Default) {
  const double V = E.Attributes.GetFloat(Name, Default);
  // This comes before the clamp because NaN fails every comparison. Infinity therefore gives
  // Default, whereas 1e9 is cut to 1e8.
  if (!std::isfinite(V)) return Default;
  return EnsureRange(V, -MaxStoredMagnitude, MaxStoredMagnitude);
}

void AddFixedNumber(TXMLElement& E, std::string_view Name, double Value) {
  E.Attributes.Add(Name, FloatToStrFixed(std::isfinite(Value) ? Value : 0.0, 2));
}

void AddFloatNumber(TXMLElement& E, std::string_view Name, double Value) {
  E.Attributes.AddFloat(Name, std::isfinite(Value) ? Value : 0.0);
}

void AddTrue(TXMLElement& E, std::string_view Name, bool Value) {
  if (Value) E.Attributes.Add(Name, "True");
}

bool ReadColorChild(const TXMLElement* Parent, std::string_view Name, TColor& Color) {
  if (!Parent) return false;
  const TXMLElement* C = Parent->ChildByName(Name);
  if (!C || C->Kind != TXMLNodeKind::xnkElement) return false;
  const int32_t R = C->Attributes.GetInteger(iwdx::R, -1);
  const int32_t G = C->Attributes.GetInteger(iwdx::G, -1);
  const int32_t B = C->Attributes.GetInteger(iwdx::B, -1);
  // Since -1 marks a missing component, a stored -1 counts as missing too. Other values keep their
  // low 8 bits, so 300 becomes 44; r=255, g=128, b=0 gives 33023. Complete numbers take precedence
  // over "none".
  if (R != -1 && G != -1 && B != -1) {
    Color = (static_cast<uint32_t>(R) & 0xFF) | ((static_cast<uint32_t>(G) & 0xFF) << 8) |
            ((static_cast<uint32_t>(B) & 0xFF) << 16);
    return true;
  }
  if (C->Attributes.GetBool(iwdx::None, false)) {
    Color = clNone;
    return true;
  }
  return false;
}

void AddColorChild(TXMLElement& Parent, std::string_view Name, TColor Color) {
  // Both special colours are handled before the split into bytes, which stores only the low 24
  // bits and could not tell them from ordinary colours.
  if (Color == clDefault) return;
  TXMLElement* C = TXMLElement::Create(Parent, Name);
  if (Color == clNone) {
    C->Attributes.Add(iwdx::None, "True");
    return;
  }
  C->Attributes.AddInteger(iwdx::R, static_cast<int32_t>(Color & 0xFF));
  C->Attributes.AddInteger(iwdx::G, static_cast<int32_t>((Color >> 8) & 0xFF));
  C->Attributes.AddInteger(iwdx::B, static_cast<int32_t>((Color >> 16) & 0xFF));
}

// ---- Dates: days since 1899-12-30 from and to the proleptic Gregorian calendar.

namespace {

// Counts years from March, so that the leap day comes last and month lengths follow one formula.
// For 2000-03-01 Era is 5 and Doe is 0, giving 5 * 146097 - 719468 = 11017.
constexpr int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) noexcept {
  Y -= M <= 2;
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t Yoe = Y - Era * 400;
  const int64_t Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  return Era * 146097 + Doe - 719468;  // days since 1970-01-01
}

// This is -25569, so 1970-01-01 is stored as 25569.
constexpr int64_t DateTimeEpoch = DaysFromCivil(1899, 12, 30);

// The inverse of DaysFromCivil, with the same March-based years; Mp 0 is March, and Mp 10 and 11
// are January and February of the next calendar year.
void CivilFromDays(int64_t Z, int& Y, int& M, int& D) noexcept {
  Z += 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t Doe = Z - Era * 146097;
  // Leap days are taken out before dividing by 365. Day 1460, the leap day closing the fourth
  // year, gives 1459 / 365 = 3; undivided by this correction it would land in year 4.
  const int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const int64_t Mp = (5 * Doy + 2) / 153;
  D = static_cast<int>(Doy - (153 * Mp + 2) / 5 + 1);
  M = static_cast<int>(Mp < 10 ? Mp + 3 : Mp - 9);
  Y = static_cast<int>(Yoe + Era * 400 + (M <= 2));
}

bool IsLeapYear(int Y) noexcept {
  return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
}

int DaysInMonth(int Y, int M) noexcept {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // M must already be 1 to 12 because it indexes the table; callers test the month earlier in the
  // same condition.
  return M == 2 && IsLeapYear(Y) ? 29 : Days[M - 1];
}

// The range of calendar dates the program handles: years 1 to 9999.
constexpr double MinDate = -693593;  // 0001-01-01
// Midnight at the start of the last day, so times during that day lie above this value.
constexpr double MaxDate = 2958465;  // 9999-12-31

}  // namespace

std::string FormatDocumentDate(double Date) {
  if (!std::isfinite(Date) || Date < MinDate || Date > MaxDate + 1) return {};
  int Y, M, D;
  // Rounds down rather than towards zero, because the time of day is added upwards even before the
  // epoch: -0.25 is 18:00 on 1899-12-29, day -1.
  CivilFromDays(static_cast<int64_t>(std::floor(Date)) + DateTimeEpoch, Y, M, D);
  return Format("%.2d-%.2d-%.4d", D, M, Y);
}

bool ParseDocumentDate(std::string_view Text, double& Date) {
  int Parts[3];
  int Count = 0;
  size_t Start = 0;
  // Runs one step past the end so that the last part is closed like the others. Empty parts are
  // skipped, so "1--2-2024" reads as 1, 2, 2024.
  for (size_t I = 0; I <= Text.size(); ++I) {
    if (I < Text.size() && Text[I] != '-') continue;
    std::string_view Part = Text.substr(Start, I - Start);
    Start = I + 1;
    if (Part.empty()) continue;
    // Stops a fourth part before it is written beyond the array.
    if (Count == 3) return false;
    int V = 0;
    // A part that is no integer becomes 0, which the range check below rejects for day, month and
    // year alike.
    Parts[Count++] = TryStrToInt(Part, V) ? V : 0;
  }
  if (Count != 3) return false;
  const int D = Parts[0], M = Parts[1], Y = Parts[2];
  if (Y < 1 || Y > 9999 || M < 1 || M > 12 || D < 1 || D > DaysInMonth(Y, M)) return false;
  Date = static_cast<double>(DaysFromCivil(Y, M, D) - DateTimeEpoch);
  return true;
}

bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, double& DateTime) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) return false;
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59) return false;
  DateTime = static_cast<double>(DaysFromCivil(Year, Month, Day) - DateTimeEpoch) +
             (Hour * 3600.0 + Minute * 60.0 + Second) / 86400.0;
  return true;
}

double LocalDateTime(std::time_t Time) {
  struct tm Tm {};
  if (!localtime_r(&Time, &Tm)) return 0;
  double Result = 0;
  // A leap second counts as the last second of its minute.
  return TryEncodeDateTime(Tm.tm_year + 1900, Tm.tm_mon + 1, Tm.tm_mday, Tm.tm_hour, Tm.tm_min, std::min(Tm.tm_sec, 59),
                           Result)
             ? Result
             : 0;
}

bool DecodeDateTime(double DateTime, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second) {
  if (!std::isfinite(DateTime) || DateTime < MinDate || DateTime >= MaxDate + 1) return false;
  int64_t Days = static_cast<int64_t>(std::floor(DateTime));
  int64_t Seconds = static_cast<int64_t>(std::llround((DateTime - static_cast<double>(Days)) * 86400.0));
  // Rounding to whole seconds can reach a full day: a fraction of 0.999999 gives 86400, which
  // becomes 00:00:00 of the next day.
  if (Seconds >= 86400) {
    ++Days;
    Seconds -= 86400;
  }
  CivilFromDays(Days + DateTimeEpoch, Year, Month, Day);
  // That carry can pass the end of 9999. Year, Month and Day are already overwritten here, so
  // callers must not use them after false.
  if (Year > 9999) return false;
  Hour = static_cast<int>(Seconds / 3600);
  Minute = static_cast<int>(Seconds / 60 % 60);
  Second = static_cast<int>(Seconds % 60);
  return true;
}

// ---- Texts

std::string EncodeTopicText(std::string_view Text) {
  // Line breaks are escaped first and "&" second, the reverse of the decoding order. A typed
  // "&lt;" becomes "&amp;lt;" and so survives as literal text.
  const std::string Escaped = EscapeLineBreaks(Text);
  std::string Out;
  Out.reserve(Escaped.size() + 8);
  for (char C : Escaped) {
    if (C == '&')
      Out += "&amp;";
    else
      Out += C;
  }
  return Out;
}

std::string DecodeTopicText(std::string_view Value, int DocVersion) {
  std::string Decoded = XMLDecodeText(Value);
  if (DocVersion <= 1 || Decoded.find_first_of(LineBreakEscapeChars) == std::string::npos) return Decoded;
  return UnescapeLineBreaks(Decoded);
}

uint8_t GeneratorFromName(std::string_view Name) noexcept {
  const int I = FindKeyword(iwdx::Generators, Name);
  // The blank entry at index 0 can never match, so 0 always means unknown.
  return I < 0 ? 0 : static_cast<uint8_t>(I);
}

bool IsUsableDocumentGuid(std::string_view Guid) noexcept {
  // The GUID names the document's files in caches, so it must be a valid, non-blank file name.
  return Guid.find_first_not_of(' ') != std::string_view::npos && !HasInvalidFileNameChars(Guid);
}

bool IsElementGuid(std::string_view Guid) noexcept {
  if (Guid.empty() || Guid.size() > MaxElementGuidLength) return false;
  return std::all_of(Guid.begin(), Guid.end(), [](char C) {
    // Explicit ASCII ranges keep the result independent of the locale and reject bytes of
    // multi-byte characters.
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-' || C == '_';
  });
}

}  // namespace iw
