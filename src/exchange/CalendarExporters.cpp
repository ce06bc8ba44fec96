// The iCalendar export: the dialog's rules, the lines of the calendar and the writing.
#include "exchange/CalendarExporters.h"

#include <glib.h>

#include <algorithm>

#include "exchange/ExchangeServices.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/format/IwdxFormat.h"
#include "platform/Files.h"
#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Turns the dated topics of a mind map into an iCalendar file. Export lets the installed dialog
// adjust the choices and file name, then WriteFile has CalendarText collect the topics, build one
// event per usable date, escape the texts and fold long lines. If no topic has a usable date,
// nothing is written and the user gets a notice. The item functions translate between the dialog's
// list item numbers and the export choices, so their numbering must stay in step.
constexpr size_t FoldLimit = 75;
// A piece is closed once it reaches this many bytes. A four-byte character added at 70 makes 74,
// and the leading space of a continuation line makes 75, which is still within FoldLimit.
constexpr size_t FoldPiece = 71;
constexpr std::string_view ProductId = "-//Halvorn Tools//Ideaweave 2.0//EN";
// The alert items and their days before the event.
constexpr int AlertItemDays[] = {0, 1, 2, 7};

// "yyyymmdd" of a topic's date; empty for the zero date or one that is no calendar date.
std::string CalendarDate(double Date) {
  int Y = 0, M = 0, D = 0, H = 0, Mi = 0, S = 0;
  if (Date == 0 || !DecodeDateTime(Date, Y, M, D, H, Mi, S)) return std::string();
  return Format("%.4d%.2d%.2d", Y, M, D);
}

std::shared_ptr<ICalendarExportDialog>& InstalledDialog() {
  static std::shared_ptr<ICalendarExportDialog> Dialog;
  return Dialog;
}

}  // namespace

// ---- The dialog's rules

std::vector<TCalendarItem> CalendarControlItems(int Control, const TCalendarExportChoices& Choices) {
  std::vector<TCalendarItem> Items;
  switch (Control) {
    case CalendarRangeListId:
      Items.push_back({1, Translate("share_dialog_print_range_mindmap", "Mind Map")});
      if (Choices.HasSelection) Items.push_back({2, Translate("export_range_selected_topics", "Selected topics")});
      break;
    case CalendarTimeComboId:
      Items.push_back({CalendarAllDayItem, Translate("calendar_all_day_event", "All day")});
      // The item number carries the hour, which SelectCalendarItem gets back by subtracting the
      // base.
      for (int Hour : CalendarHours) Items.push_back({CalendarHourItemBase + Hour, Format("%.2d:00", Hour)});
      break;
    case CalendarAlertComboId:
      Items.push_back({1, Translate("option_add_alert_no_alert", "None")});
      Items.push_back({2, Translate("option_add_alert_one_day_before", "1 day before")});
      Items.push_back({3, Translate("option_add_alert_two_days_before", "2 days before")});
      Items.push_back({4, Translate("option_add_alert_one_week_before", "1 week before")});
      break;
    default:
      break;
  }
  return Items;
}

// The reverse of SelectCalendarItem. Alert days without an item of their own go to the next lower
// one, so 5 days shows as item 3 days or more, the one-week entry, and 0 shows as no alert.
int CalendarSelectedItem(int Control, const TCalendarExportChoices& Choices) {
  switch (Control) {
    case CalendarRangeListId:
      return Choices.SelectedOnly && Choices.HasSelection ? 2 : 1;
    case CalendarTimeComboId:
      return Choices.AllDay ? CalendarAllDayItem : CalendarHourItemBase + Choices.Hour;
    case CalendarAlertComboId:
      return Choices.AlertDays >= 3 ? 4 : Choices.AlertDays == 2 ? 3 : Choices.AlertDays == 1 ? 2 : 1;
    default:
      return 0;
  }
}

// Returns false for an unknown control or item and leaves the choices unchanged in that case.
bool SelectCalendarItem(TCalendarExportChoices& Choices, int Control, int Item) {
  switch (Control) {
    case CalendarRangeListId:
      if (Item != 1 && Item != 2) return false;
      Choices.SelectedOnly = Item == 2;
      return true;
    case CalendarAlertComboId:
      if (Item < 1 || Item > 4) return false;
      // Items count from 1 and the table from 0, so item 4 gives 7 days.
      Choices.AlertDays = AlertItemDays[Item - 1];
      return true;
    case CalendarTimeComboId:
      if (Item == CalendarAllDayItem) {
        Choices.AllDay = true;
        return true;
      }
      // Only hours listed in CalendarHours are accepted, not every number above the base.
      if (std::find(std::begin(CalendarHours), std::end(CalendarHours), Item - CalendarHourItemBase) ==
          std::end(CalendarHours))
        return false;
      Choices.AllDay = false;
      Choices.Hour = Item - CalendarHourItemBase;
      return true;
    default:
      return false;
  }
}

// ---- Lines

std::string EscapeCalendarText(std::string_view Text) {
  std::string R;
  R.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    switch (C) {
      case '\r':
        R += "\\n";
        // A CR LF pair counts as one line break, so the LF is skipped.
        if (I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
        break;
      case '\n':
        R += "\\n";
        break;
      case ',':
      case ';':
      case '\\':
        // Commas, semicolons and backslashes have a meaning in calendar values and need a
        // backslash in front.
        R += '\\';
        R += C;
        break;
      default:
        // Other control characters have no place in a calendar text, and some readers end a line
        // at them.
        if ((static_cast<unsigned char>(C) < 0x20 && C != '\t') || C == 0x7F) break;
        R += C;
    }
  }
  return R;
}

// Cuts by bytes but only between UTF-8 characters. A line of 150 ASCII characters gives 71, then
// 71 and 8, the last two with a leading space that marks a continuation.
std::vector<std::string> FoldCalendarLine(std::string_view Line) {
  if (Line.size() <= FoldLimit) return {std::string(Line)};
  std::vector<std::string> Pieces;
  std::string Piece;
  size_t Pos = 0;
  while (Pos < Line.size()) {
    const auto Lead = static_cast<unsigned char>(Line[Pos]);
    size_t Len = 1;
    // The lead byte gives the length of the character. Any other byte counts as one, so malformed
    // text still moves the loop forward.
    if (Lead >= 194 && Lead <= 253) Len = Lead < 224 ? 2 : Lead < 240 ? 3 : Lead < 248 ? 4 : Lead < 252 ? 5 : 6;
    // Keeps a character that is cut off at the end of the line from reaching past it.
    Len = std::min(Len, Line.size() - Pos);
    Piece.append(Line.substr(Pos, Len));
    Pos += Len;
    if (Piece.size() >= FoldPiece) {
      Pieces.push_back(Pieces.empty() ? Piece : " " + Piece);
      Piece.clear();
    }
  }
  // An earlier piece always exists here, because the line is longer than FoldLimit; the rest is
  // therefore a continuation. When the last piece was closed exactly at the end, no blank one is
  // added.
  if (!Piece.empty()) Pieces.push_back(" " + Piece);
  return Pieces;
}

// Puts the alert at noon, AlertDays days before the event. One day before a 9:00 event, T is 21
// and the trigger is 0 days 21 hours; two days before 13:00, T is 25 and it is 2 days 1 hour. An
// all-day event counts from midnight, hence the fixed 12 hours. AlertDays must be at least 1,
// which CalendarText checks.
std::string CalendarTrigger(const TCalendarExportChoices& Choices) {
  if (Choices.AllDay) return Format("TRIGGER:-P%dDT%dH", Choices.AlertDays - 1, 12);
  const int T = Choices.Hour + 12;
  return Format("TRIGGER:-P%dDT%dH", Choices.AlertDays + T / 24 - 1, T % 24);
}

std::vector<TMindMapNode*> CalendarTopics(const TMindMap& Map, bool SelectedOnly) {
  std::vector<TMindMapNode*> Topics;
  if (SelectedOnly) {
    // The cast relies on the etsNodes filter, which limits the selection to nodes.
    for (TMindMapElement* E : Map.Selection().GetSelection(etsNodes)) Topics.push_back(static_cast<TMindMapNode*>(E));
    return Topics;
  }
  for (TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(Topics);
  return Topics;
}

// The trailing Z marks the time as UTC, so it must be read from the UTC clock.
std::string CalendarTimeStamp() {
  GDateTime* Now = g_date_time_new_now_utc();
  const std::string Stamp = Format("%.4d%.2d%.2dT%.2d%.2d%.2dZ", g_date_time_get_year(Now), g_date_time_get_month(Now),
                                   g_date_time_get_day_of_month(Now), g_date_time_get_hour(Now),
                                   g_date_time_get_minute(Now), g_date_time_get_second(Now));
  g_date_time_unref(Now);
  return Stamp;
}

// Builds the whole file in memory and returns nothing if no event came out. The stamp is passed
// in, so all events of one export share it.
std::optional<std::string> CalendarText(TMindMap& Map, std::string_view Title, const TCalendarExportChoices& Choices,
                                        std::string_view Stamp) {
  std::vector<std::string> Lines{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:" + std::string(ProductId),
                                 "X-WR-CALNAME:" + EscapeCalendarText(ReplaceLineBreaks(Title, " "))};
  bool Any = false;
  for (TMindMapNode* Topic : CalendarTopics(Map, Choices.SelectedOnly)) {
    if (!Topic->HasDate()) continue;
    const std::string Date = CalendarDate(Topic->GetDate());
    // A date that names no day would make an event no calendar reads.
    if (Date.empty()) continue;
    // Set only after the date proved usable, so a map with nothing but invalid dates counts as
    // having none.
    Any = true;
    const std::string Text = Topic->GetPlainText();
    Lines.push_back("BEGIN:VEVENT");
    Lines.push_back("UID:" + EscapeCalendarText(Topic->EnsureGuid()));
    if (Choices.AllDay) {
      Lines.push_back("DTSTART;VALUE=DATE:" + Date);
      Lines.push_back("X-MICROSOFT-CDO-ALLDAYEVENT:TRUE");
    } else {
      // A timed event lasts one hour: hour 9 on a date gives T090000 to T100000.
      Lines.push_back(Format("DTSTART;VALUE=DATE-TIME:%sT%.2d0000", Date, Choices.Hour));
      Lines.push_back(Format("DTEND;VALUE=DATE-TIME:%sT%.2d0000", Date, Choices.Hour + 1));
    }
    Lines.push_back("TRANSP:TRANSPARENT");
    // The summary is flattened to one line, while the description below keeps its line breaks in
    // escaped form.
    Lines.push_back("SUMMARY:" + EscapeCalendarText(ReplaceLineBreaks(Text, " ")));
    Lines.push_back("CLASS:PUBLIC");
    Lines.push_back("DESCRIPTION:" + EscapeCalendarText(Text));
    Lines.push_back("DTSTAMP:" + std::string(Stamp));
    if (Choices.AlertDays > 0) {
      Lines.push_back("BEGIN:VALARM");
      Lines.push_back(CalendarTrigger(Choices));
      Lines.push_back("ACTION:DISPLAY");
      Lines.push_back("DESCRIPTION:" + EscapeCalendarText(Text));
      Lines.push_back("END:VALARM");
    }
    Lines.push_back("END:VEVENT");
  }
  if (!Any) return std::nullopt;
  Lines.push_back("END:VCALENDAR");
  std::string Out;
  // Folding comes last, after escaping, since escaping lengthens a line. Every piece ends in CR
  // LF.
  for (const std::string& Line : Lines)
    for (const std::string& Piece : FoldCalendarLine(Line)) Out += Piece + "\r\n";
  return Out;
}

// ---- The exporter

void SetCalendarExportDialog(std::shared_ptr<ICalendarExportDialog> Dialog) {
  // Noted before the move, which leaves Dialog empty.
  NoteHookInstalled("SetCalendarExportDialog", static_cast<bool>(Dialog));
  InstalledDialog() = std::move(Dialog);
}

std::string TCalendarExporter::ProposedFileName(std::string_view Title) {
  // The extension is added after the length limit, so shortening cannot cut it off.
  return LimitFileNameLength(ReplaceInvalidFileNameChars(Title, "")) + ".ics";
}

bool TCalendarExporter::WriteFile(TMindMap& Map, std::string_view Title, const std::string& FileName) {
  const std::optional<std::string> Text = CalendarText(Map, Title, Choices, CalendarTimeStamp());
  // Returns before the file is touched, so an existing file survives an export without dates.
  if (!Text) return false;
  WriteFileAtomic(FileName, *Text);
  return true;
}

void TCalendarExporter::Export(TMindMap& Map, std::string_view Title) {
  const std::string Name = Title.empty() ? Map.GetTitle() : std::string(Title);
  std::string FileName = ProposedFileName(Name);
  Choices.HasSelection = Map.Selection().GetSelectedNode() != nullptr;
  // Choices stay in the exporter between calls, so an earlier wish for selected topics is dropped
  // when nothing is selected now.
  if (!Choices.HasSelection) Choices.SelectedOnly = false;
  ICalendarExportDialog* Dialog = InstalledDialog().get();
  // Without an installed dialog, or when it returns false, the export ends silently.
  if (!Dialog || !Dialog->Execute(Choices, FileName)) return;
  // Only a name without any extension is completed; one the user typed is kept.
  if (ExtractFileExt(FileName).empty()) FileName += ".ics";
  if (!WriteFile(Map, Name, FileName))
    FeedbackCenter().ShowFeedback(Translate("action_export_to_calendar", "Export to Calendar"),
                                  Translate("calendar_export_error_no_dates_found", "No topics with a date found"),
                                  TFeedbackKind::fkError);
}

// Created on the first call and then kept in ExchangeServices, which owns it, so the choices last
// from one export to the next.
TCalendarExporter& CalendarExporter() {
  AssertMainThread();
  std::unique_ptr<TCalendarExporter>& Exporter = ExchangeServices().CalendarExporter;
  if (!Exporter) Exporter = std::make_unique<TCalendarExporter>();
  return *Exporter;
}

}  // namespace iw
