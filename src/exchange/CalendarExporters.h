// The iCalendar export: the dated topics of a map, or the selected topics, as the events of one
// iCalendar file (version 2.0), all day or one hour long at a chosen hour, each optionally with a
// display alarm some days before. The choices are made in extra controls of the save dialog, which
// the GUI installs; the rules of those controls and the writing need no window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class TMindMap;
class TMindMapNode;

// The dialog's choices; they last for the program run.
struct TCalendarExportChoices {
  bool AllDay = true;
  // Set before each run: a topic is selected.
  bool HasSelection = false;
  // 0..23: the start hour of timed events.
  int Hour = 9;
  // Days of the alarm before the event; 0: no alarm.
  int AlertDays = 1;
  bool SelectedOnly = false;
};

// The extra controls of the dialog, by id, and their items.
inline constexpr int CalendarRangeGroupId = 1000;
inline constexpr int CalendarRangeListId = 1001;
inline constexpr int CalendarAlertGroupId = 1002;
inline constexpr int CalendarAlertComboId = 1003;
inline constexpr int CalendarTimeGroupId = 1006;
inline constexpr int CalendarTimeComboId = 1007;
// Item 1 of the time combo is "All day"; an hour H is item H + 10.
inline constexpr int CalendarAllDayItem = 1;
inline constexpr int CalendarHourItemBase = 10;
inline constexpr int CalendarHours[] = {0, 3, 6, 7, 8, 9, 12, 15, 18, 21};

// One item of a control: its id and caption.
struct TCalendarItem {
  int Id = 0;
  std::string Caption;
};
// The items of a list or combo control, in the current language; hours as "hh:00". "Selected
// topics" only with HasSelection.
std::vector<TCalendarItem> CalendarControlItems(int Control, const TCalendarExportChoices& Choices);
// The item of a control selected when the dialog is shown.
int CalendarSelectedItem(int Control, const TCalendarExportChoices& Choices);
// The user chose an item; false, with nothing changed, for a control or item that means nothing.
bool SelectCalendarItem(TCalendarExportChoices& Choices, int Control, int Item);

// A text value with "\", ";" and "," escaped, line breaks as "\n" and other control characters
// left out.
std::string EscapeCalendarText(std::string_view Text);
// A line of at most 75 bytes as it is; a longer one cut between characters into pieces of at least
// 71 bytes, every piece after the first starting with a blank.
std::vector<std::string> FoldCalendarLine(std::string_view Line);
// "TRIGGER:-P%dDT%dH" of the alarm at 12:00 on the day AlertDays before the event.
std::string CalendarTrigger(const TCalendarExportChoices& Choices);

// The topics the export looks at: with SelectedOnly the selected topics (none when the selection
// holds other kinds of elements), else every topic of each central theme's branch, the parent
// before its children.
std::vector<TMindMapNode*> CalendarTopics(const TMindMap& Map, bool SelectedOnly);

// The calendar of Map's dated topics as folded lines, each ending in CR LF; none when no topic of
// the range has a date. Stamp is the export's time in UTC ("yyyymmddThhmmssZ"). Topics without
// an id get one, which marks the map modified.
std::optional<std::string> CalendarText(TMindMap& Map, std::string_view Title, const TCalendarExportChoices& Choices,
                                        std::string_view Stamp);
// The current time in UTC in the form of a calendar's time stamps.
std::string CalendarTimeStamp();

// The save dialog with the calendar's choices. The GUI installs it.
class ICalendarExportDialog {
 public:
  virtual ~ICalendarExportDialog() = default;
  // Shows the dialog with FileName proposed; true with the chosen name (".ics" added when it has
  // no extension) and the choices changed as the user made them.
  virtual bool Execute(TCalendarExportChoices& Choices, std::string& FileName) = 0;
};
void SetCalendarExportDialog(std::shared_ptr<ICalendarExportDialog> Dialog);

class TCalendarExporter {
 public:
  TCalendarExportChoices Choices;

  // Asks for the file (the name proposed from Title, else the map's title) and writes the calendar.
  // Without dated topics in the range nothing is written and an error notice says so. Raises the
  // file errors.
  void Export(TMindMap& Map, std::string_view Title);
  // Writes the calendar of the current choices to FileName, replacing it atomically; false, with
  // nothing written, when no topic of the range has a date.
  bool WriteFile(TMindMap& Map, std::string_view Title, const std::string& FileName);

  // The file name proposed for a title: characters a file name cannot hold removed, at most 79
  // characters, ".ics" appended.
  static std::string ProposedFileName(std::string_view Title);
};

// The program-wide exporter, made on first use. Main thread only.
TCalendarExporter& CalendarExporter();

}  // namespace iw
