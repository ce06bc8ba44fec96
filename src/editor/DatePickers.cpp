// The date picker's decisions without a display.
#include "editor/DatePickers.h"

#include <cmath>

#include "editor/IWMindMapViewer.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/format/IwdxFormat.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// The gap is used above or below the anchor, whichever side the picker opens on.
constexpr int AnchorGap = 6;

}  // namespace

std::optional<TCalendarDay> CalendarDayOf(double Date) noexcept {
  if (!std::isfinite(Date)) return std::nullopt;
  TCalendarDay Day;
  int Hour = 0, Minute = 0, Second = 0;
  if (!DecodeDateTime(Date, Day.Year, Day.Month, Day.Day, Hour, Minute, Second)) return std::nullopt;
  return Day;
}

std::optional<double> DateOfCalendarDay(const TCalendarDay& Day) noexcept {
  double Date = 0;
  if (!TryEncodeDateTime(Day.Year, Day.Month, Day.Day, 0, 0, 0, Date)) return std::nullopt;
  return Date;
}

double DatePickerStartDate(const TMindMapNode* Topic, double Now) noexcept {
  // The stored date is returned whole, time of day included; decoding it here only tests that a
  // calendar can show it.
  if (Topic && Topic->HasDate() && CalendarDayOf(Topic->GetDate())) return Topic->GetDate();
  return Now;
}

TCalendarDay DatePickerStartDay(const TMindMapNode* Topic, double Now) noexcept {
  if (const std::optional<TCalendarDay> Day = CalendarDayOf(DatePickerStartDate(Topic, Now))) return *Day;
  // Reached only when Now itself cannot be decoded, and then the day is all zeros.
  return {};
}

TPoint PlaceDatePicker(const TRect& Anchor, TPoint Size, const TRect& WorkArea) noexcept {
  int Top = Anchor.Bottom + AnchorGap;
  if (Top + Size.Y > WorkArea.Bottom) {
    // With the anchor from 980 to 1000, a height of 200 and a work area ending at 1080, 1006 + 200
    // is too low, so Top becomes 980 - 200 - 6 = 774.
    Top = Anchor.Top - Size.Y - AnchorGap;
    if (Top < WorkArea.Top) Top = WorkArea.Bottom - Size.Y;
  }
  int Left = (Anchor.Left + Anchor.Right - Size.X) / 2;
  if (Left + Size.X > WorkArea.Right)
    Left = WorkArea.Right - Size.X;
  else if (Left < WorkArea.Left)
    Left = WorkArea.Left;
  return {Left, Top};
}

TRect TopicAnchorRect(TMindMapViewer& Viewer, const TMindMapNode& Topic) {
  Viewer.ShowSelection();
  const TFloatRect R = Viewer.Transform().MapRectToClient(Topic.Bounds());
  return {Round(R.Left), Round(R.Top), Round(R.Right()), Round(R.Bottom())};
}

void ApplyDatePick(TMindMap& Map, TDatePickKind Kind, double Date) {
  if (Kind == TDatePickKind::dpkClear)
    Map.ContentCommands().ClearDate();
  else
    Map.ContentCommands().SetDate(Date);
}

void TDatePickerAnswers::Choose(const TCalendarDay& Day) {
  if (FAnswered) return;
  const std::optional<double> Date = DateOfCalendarDay(Day);
  // A day that does not exist leaves the picker unanswered, so a later choice still counts.
  if (!Date) return;
  FAnswered = true;
  if (FOnPicked) FOnPicked(TDatePickKind::dpkSet, *Date);
}

void TDatePickerAnswers::Clear() {
  if (FAnswered) return;
  // Set before the callback runs, so that a Choose or Clear made from inside it finds the picker
  // already answered and returns.
  FAnswered = true;
  if (FOnPicked) FOnPicked(TDatePickKind::dpkClear, 0);
}

}  // namespace iw
