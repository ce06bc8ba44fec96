// The date picker's decisions without a display: the day it starts with, the day a calendar day
// stands for, where it opens next to its anchor, what each answer does to the map, and the rule
// that a picker answers at most once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Screen.h"

namespace iw {

class TMindMap;
class TMindMapNode;
class TMindMapViewer;

// The answers: set the date given, or clear the date (the date is then 0).
enum class TDatePickKind : uint8_t { dpkSet, dpkClear };
using TDatePickedEvent = std::function<void(TDatePickKind Kind, double Date)>;

// A day of the calendar; Month counts from 1.
struct TCalendarDay {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  friend bool operator==(const TCalendarDay&, const TCalendarDay&) = default;
};

// The day of a date-time (days since 1899-12-30); none outside the years 1 to 9999.
std::optional<TCalendarDay> CalendarDayOf(double Date) noexcept;
// The date-time at the start of Day; none for a day that does not exist.
std::optional<double> DateOfCalendarDay(const TCalendarDay& Day) noexcept;

// What the picker shows first: the topic's date when it has one, else Now. A stored date that no
// calendar can show (a damaged document) starts at Now as well, and stays until a day is chosen.
double DatePickerStartDate(const TMindMapNode* Topic, double Now) noexcept;
TCalendarDay DatePickerStartDay(const TMindMapNode* Topic, double Now) noexcept;

// Where a window of Size opens next to Anchor (screen coordinates) inside WorkArea: below the
// anchor, else above it, else at the bottom of the work area; centred on the anchor, kept inside
// on the right and then on the left.
TPoint PlaceDatePicker(const TRect& Anchor, TPoint Size, const TRect& WorkArea) noexcept;

// The topic's rectangle in the viewer's client coordinates, after the viewer has scrolled the
// selection into sight.
TRect TopicAnchorRect(TMindMapViewer& Viewer, const TMindMapNode& Topic);

// The answer on the map's selected topics: one undoable step each.
void ApplyDatePick(TMindMap& Map, TDatePickKind Kind, double Date);

// One opened picker: it answers once at most, and only to a callback that is assigned; Esc,
// deactivation and a second answer after the first do nothing to the map.
class TDatePickerAnswers {
 public:
  explicit TDatePickerAnswers(TDatePickedEvent OnPicked) : FOnPicked(std::move(OnPicked)) {}
  // OK, Enter or a double click on a day: the day shown.
  void Choose(const TCalendarDay& Day);
  void Clear();
  // Esc, a click elsewhere, another window taking the input.
  void Cancel() noexcept { FAnswered = true; }
  bool Answered() const noexcept { return FAnswered; }

 private:
  TDatePickedEvent FOnPicked;
  bool FAnswered = false;
};

}  // namespace iw
