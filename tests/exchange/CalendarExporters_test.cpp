// The iCalendar export: escaping, folding and alarms by the examples users meet, the lines of a
// whole calendar, the range and dialog choices, and the file that is (or is not) written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ExchangeTestKit.h"
#include "TestKit.h"
#include "exchange/CalendarExporters.h"
#include "foundation/FeedbackCenters.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/format/IwdxFormat.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

// Checks the calendar export from single strings up to the written file. The first tests cover
// escaping, folding and the alarm trigger alone; the CalendarMap fixture then supplies a map of
// four topics, two of them dated, whose whole calendar text is compared. The export test runs
// TCalendarExporter with a dialog and a feedback display that record what they are given; both are
// installed globally and must be taken out again. The last test covers the dialog's item numbers
// without opening a dialog.
double DateOf(int Y, int M, int D) {
  double Date = 0;
  EXPECT_TRUE(TryEncodeDateTime(Y, M, D, 0, 0, 0, Date));
  return Date;
}

TEST(Calendar, TextsAreEscapedAndLongLinesFolded) {
  // Backslash, comma and semicolon get a backslash; the colon stays as it is.
  EXPECT_EQ(EscapeCalendarText("Lunch, 12:00; room B\\C"), "Lunch\\, 12:00\\; room B\\\\C");
  // CR LF counts as one break, and a lone CR or LF as one each.
  EXPECT_EQ(EscapeCalendarText("a\r\nb\rc\nd"), "a\\nb\\nc\\nd");

  const std::string Hundred(100, 'x');
  // A line over the limit is cut at 71 bytes, here 8 of "SUMMARY:" and 63 letters. The space
  // opening the next piece marks it as a continuation.
  EXPECT_EQ(FoldCalendarLine("SUMMARY:" + Hundred),
            (std::vector<std::string>{"SUMMARY:" + std::string(63, 'x'), " " + std::string(37, 'x')}));
  // 75 bytes still fit on one line, so nothing is cut.
  EXPECT_EQ(FoldCalendarLine(std::string(75, 'y')), std::vector<std::string>{std::string(75, 'y')});
  // A piece never ends inside a character: 35 two-byte letters after 2 bytes reach 72 bytes.
  std::string Umlauts = "S:";
  for (int I = 0; I < 40; ++I) Umlauts += "\xC3\xA4";
  const std::vector<std::string> Folded = FoldCalendarLine(Umlauts);
  // A cut at 71 bytes would split the 35th letter, which fills bytes 71 and 72, so the piece takes
  // the whole letter.
  ASSERT_EQ(Folded.size(), 2u);
  EXPECT_EQ(Folded[0].size(), 72u);
  EXPECT_EQ(Folded[1], " " + std::string(Umlauts.substr(72)));
}

TEST(Calendar, AlarmsFallAtNoonTheChosenDaysBefore) {
  struct TCase {
    bool AllDay;
    int Hour, Days;
    const char* Trigger;
  } Cases[] = {
      {true, 9, 1, "TRIGGER:-P0DT12H"},
      {true, 9, 7, "TRIGGER:-P6DT12H"},
      {false, 9, 1, "TRIGGER:-P0DT21H"},
      {false, 12, 2, "TRIGGER:-P2DT0H"},
  };
  // The trigger counts back from the event's start. An all-day event starts at midnight and
  // ignores Hour, so noon 7 days before is 6 days and 12 hours back. From 9:00, noon the day
  // before is 21 hours back; from 12:00, noon two days before is exactly 2 days.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Trigger);
    TCalendarExportChoices Choices;
    Choices.AllDay = C.AllDay;
    Choices.Hour = C.Hour;
    Choices.AlertDays = C.Days;
    EXPECT_EQ(CalendarTrigger(Choices), C.Trigger);
  }
}

class CalendarMap : public testing::Test {
 protected:
  void SetUp() override {
    iwtest::BuildOutline(Map, "Trip\n\tFlight\n\tUndated\n\tHotel");
    TMindMapNode* Flight = iwtest::FindTopic(Map, "Flight");
    // Two lines of text show the difference between SUMMARY, which joins them with a space, and
    // DESCRIPTION, which keeps the break as an escaped \n.
    Flight->SetText("Flight\nLH 123", tfPlain);
    Flight->SetDate(DateOf(2024, 3, 5));
    iwtest::FindTopic(Map, "Hotel")->SetDate(DateOf(2024, 12, 31));
    // GUIDs follow the node index, so the flight is id1 and the hotel id3, the UIDs expected
    // below.
    for (int I = 0; I < Map.GetNodeCount(); ++I) Map.GetNode(I)->SetGuid("id" + std::to_string(I));
  }
  iwtest::TScopedForeignFormats Formats;
  TMindMap Map;
};

TEST_F(CalendarMap, EveryDatedTopicIsOneEventAllDayOrAtTheChosenHour) {
  TCalendarExportChoices Choices;
  const std::string Event1 =
      "BEGIN:VEVENT\r\nUID:id1\r\nDTSTART;VALUE=DATE:20240305\r\nX-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"
      "TRANSP:TRANSPARENT\r\nSUMMARY:Flight LH 123\r\nCLASS:PUBLIC\r\nDESCRIPTION:Flight\\nLH 123\r\n"
      "DTSTAMP:20240101T080000Z\r\nBEGIN:VALARM\r\nTRIGGER:-P0DT12H\r\nACTION:DISPLAY\r\n"
      "DESCRIPTION:Flight\\nLH 123\r\nEND:VALARM\r\nEND:VEVENT\r\n";
  // The time stamp is passed in, which keeps the text the same on every run. The untouched choices
  // mean an all-day event with an alarm one day before.
  EXPECT_EQ(CalendarText(Map, "My trip; 2024", Choices, "20240101T080000Z").value_or(""),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn Tools//Ideaweave 2.0//EN\r\n"
            "X-WR-CALNAME:My trip\\; 2024\r\n" +
                Event1 +
                "BEGIN:VEVENT\r\nUID:id3\r\nDTSTART;VALUE=DATE:20241231\r\nX-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"
                "TRANSP:TRANSPARENT\r\nSUMMARY:Hotel\r\nCLASS:PUBLIC\r\nDESCRIPTION:Hotel\r\n"
                "DTSTAMP:20240101T080000Z\r\nBEGIN:VALARM\r\nTRIGGER:-P0DT12H\r\nACTION:DISPLAY\r\n"
                "DESCRIPTION:Hotel\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");

  // At 21:00 without alarm; only the selected topic.
  Choices.AllDay = false;
  // An event at an hour lasts one hour, hence the end at 22:00 below. AlertDays 0 leaves out the
  // whole VALARM block.
  Choices.Hour = 21;
  Choices.AlertDays = 0;
  Choices.SelectedOnly = true;
  Map.Selection().SelectElement(iwtest::FindTopic(Map, "Hotel"));
  const std::string Text = CalendarText(Map, "T", Choices, "20240101T080000Z").value_or("");
  EXPECT_NE(Text.find("DTSTART;VALUE=DATE-TIME:20241231T210000\r\nDTEND;VALUE=DATE-TIME:20241231T220000\r\n"),
            std::string::npos)
      << Text;
  EXPECT_EQ(Text.find("VALARM"), std::string::npos);
  EXPECT_EQ(Text.find("Flight"), std::string::npos);
}

// A GUID is written as an event's UID. One holding a line break, as a document or an import may
// carry, must not add lines of its own (an attachment, an extension) to the calendar.
TEST_F(CalendarMap, AGuidCannotAddLinesToTheCalendar) {
  const std::string Hostile = "id1\r\nATTACH:https://example.invalid/x\r\nX-EVIL;VALUE=1:a\nb\x0B";
  // The flight, whose GUID the fixture made "id1".
  Map.GetNode(1)->SetGuid(Hostile);
  TMindMap Read;
  Read.LoadFromText(Map.SaveToText(TMindMapFormatKind::mfkNative), "", TFailureMode::fmRaise,
                    TMindMapFormatKind::mfkNative);
  // The reader keeps GUIDs made of the characters GUIDs are made of, and drops others.
  ASSERT_NE(iwtest::FindTopic(Read, "Hotel"), nullptr) << iwtest::Dump(Read);
  EXPECT_EQ(iwtest::FindTopic(Read, "Hotel")->GetGuid(), "id3");
  // A topic may come back without a GUID, but one that is kept must pass IsElementGuid.
  for (int I = 0; I < Read.GetNodeCount(); ++I)
    EXPECT_TRUE(!Read.GetNode(I)->HasGuid() || IsElementGuid(Read.GetNode(I)->GetGuid())) << Read.GetNode(I)->GetGuid();
  EXPECT_TRUE(IsElementGuid("AbC-09_xyzAbC-09_xyzAB"));
  // Every character here is allowed, so the length alone makes it fail.
  EXPECT_FALSE(IsElementGuid(std::string(MaxElementGuidLength + 1, 'a')));
  // And the writer escapes what reaches it by any other way.
  for (TMindMap* M : {&Read, &Map}) {
    const std::string Text = CalendarText(*M, "T", TCalendarExportChoices{}, "x").value_or("");
    for (const char* Injected : {"\r\nATTACH", "\r\nX-EVIL", "\x0B"})
      EXPECT_EQ(Text.find(Injected), std::string::npos) << Text;
    // Lines end in CR LF, so an LF without a CR before it would be the bare break between a and b
    // getting through unescaped.
    for (size_t At = Text.find('\n'); At != std::string::npos; At = Text.find('\n', At + 1))
      EXPECT_TRUE(At > 0 && Text[At - 1] == '\r') << At;
  }
  EXPECT_NE(CalendarText(Map, "T", TCalendarExportChoices{}, "x")->find("UID:id1\\nATTACH:https://example.invalid/x"),
            std::string::npos);
}

// CalendarText returns no value rather than a calendar without events. CalendarTopics does not
// look at dates: it gives all four topics, and the undated ones drop out later.
TEST_F(CalendarMap, NoEventsMeansNoCalendar) {
  TCalendarExportChoices Choices;
  Choices.SelectedOnly = true;
  // The selection holds an undated topic only.
  Map.Selection().SelectElement(iwtest::FindTopic(Map, "Undated"));
  EXPECT_FALSE(CalendarText(Map, "T", Choices, "x").has_value());
  // Without selection the range is the whole map, which has dated topics.
  EXPECT_EQ(CalendarTopics(Map, false).size(), 4u);
  // A selection that holds anything but topics gives no topics.
  TMindMap Linked;
  iwtest::BuildOutline(Linked, "A\nB");
  // The theme at one end of the link is dated, yet selecting the link does not bring it into the
  // range.
  Linked.CentralThemes()[0]->SetDate(DateOf(2024, 1, 2));
  TCrossLink* Link = Linked.StructureCommands().AddCrossLink(Linked.CentralThemes()[0], Linked.CentralThemes()[1]);
  ASSERT_NE(Link, nullptr);
  Linked.Selection().SelectElement(Link);
  EXPECT_TRUE(CalendarTopics(Linked, true).empty());
}

// A dialog that answers with a file name of its own and records the choices it was shown.
class TAnsweringDialog : public ICalendarExportDialog {
 public:
  std::string Answer;
  std::string Proposed;
  TCalendarExportChoices Shown;
  // Records what it was shown before deciding, so a cancelled export can be checked too. An empty
  // Answer cancels; FileName carries the proposal in and the answer out.
  bool Execute(TCalendarExportChoices& Choices, std::string& FileName) override {
    Shown = Choices;
    Proposed = FileName;
    if (Answer.empty()) return false;
    FileName = Answer;
    return true;
  }
};

class TRecordingDisplay : public IFeedbackProgressDelegate {
 public:
  std::vector<TFeedbackItem> Items;
  void ShowFeedback(const TFeedbackItem& Item) override { Items.push_back(Item); }
  void HideFeedback() override {}
  void EndProgress() override {}
  void BeginProgress(const std::string&, int64_t) override {}
  void SetProgressText(const std::string&, int64_t) override {}
};

TEST_F(CalendarMap, TheExportAsksForTheFileAndSaysWhenNothingIsDated) {
  iwtest::TTempDir Dir;
  auto Dialog = std::make_shared<TAnsweringDialog>();
  SetCalendarExportDialog(Dialog);
  TRecordingDisplay Display;
  FeedbackCenter().Delegate = &Display;
  TCalendarExporter Exporter;

  Exporter.Export(Map, "Trip: plans");
  // The colon is dropped from the proposed name and the extension added. Answer is still empty, so
  // this export is cancelled.
  EXPECT_EQ(Dialog->Proposed, "Trip plans.ics");
  EXPECT_FALSE(Dialog->Shown.HasSelection);

  // The answer has no extension; the exporter adds .ics.
  Dialog->Answer = Dir.File("trip");
  Exporter.Export(Map, "Trip");
  EXPECT_NE(iwtest::ReadFile(Dir.File("trip.ics")).find("SUMMARY:Hotel\r\n"), std::string::npos);

  Map.Selection().SelectElement(iwtest::FindTopic(Map, "Undated"));
  Exporter.Choices.SelectedOnly = true;
  Dialog->Answer = Dir.File("none.ics");
  Exporter.Export(Map, "Trip");
  EXPECT_TRUE(Dialog->Shown.HasSelection);
  EXPECT_FALSE(fs::exists(Dir.File("none.ics")));
  // One item in all: neither the cancelled export nor the successful one showed any feedback.
  ASSERT_EQ(Display.Items.size(), 1u);
  EXPECT_EQ(Display.Items[0].Title, "Export to Calendar");
  EXPECT_EQ(Display.Items[0].Message, "No topics with a date found");
  EXPECT_EQ(Display.Items[0].Kind, TFeedbackKind::fkError);

  // Display is local to this test, so the global centre must let go of it before it is destroyed.
  FeedbackCenter().Delegate = nullptr;
  SetCalendarExportDialog(nullptr);
}

TEST(CalendarDialog, ItemsSetTheChoicesAndShowThem) {
  TCalendarExportChoices C;
  EXPECT_EQ(CalendarControlItems(CalendarRangeListId, C).size(), 1u) << "no \"Selected topics\" without selection";
  C.HasSelection = true;
  EXPECT_EQ(CalendarControlItems(CalendarRangeListId, C).back().Caption, "Selected topics");
  const std::vector<TCalendarItem> Times = CalendarControlItems(CalendarTimeComboId, C);
  ASSERT_EQ(Times.size(), 11u);
  // An hour's item number is the hour plus 10, so 21:00 is item 31.
  EXPECT_EQ(Times.back().Id, 31) << "no hour after 21";
  EXPECT_EQ(Times.back().Caption, "21:00");

  struct TCase {
    int Control, Item;
    bool Done;
    bool AllDay;
    int Hour, AlertDays;
    bool SelectedOnly;
  } Cases[] = {
      {CalendarTimeComboId, 31, true, false, 21, 1, false}, {CalendarTimeComboId, 1, true, true, 21, 1, false},
      {CalendarTimeComboId, 11, false, true, 21, 1, false}, {CalendarAlertComboId, 1, true, true, 21, 0, false},
      {CalendarAlertComboId, 4, true, true, 21, 7, false},  {CalendarRangeListId, 2, true, true, 21, 7, true},
      {CalendarRangeListId, 1, true, true, 21, 7, false},   {CalendarAlertGroupId, 1, false, true, 21, 7, false},
  };
  // C carries over from row to row, so each row expects the changes of those before it. Going back
  // to all day keeps Hour at 21. Item 11 would mean 1:00, which is not offered, so it is refused
  // and changes nothing.
  for (const TCase& T : Cases) {
    SCOPED_TRACE(testing::Message() << T.Control << "/" << T.Item);
    EXPECT_EQ(SelectCalendarItem(C, T.Control, T.Item), T.Done);
    EXPECT_EQ(C.AllDay, T.AllDay);
    EXPECT_EQ(C.Hour, T.Hour);
    EXPECT_EQ(C.AlertDays, T.AlertDays);
    EXPECT_EQ(C.SelectedOnly, T.SelectedOnly);
  }
  C.AlertDays = 7;
  C.AllDay = false;
  C.Hour = 15;
  EXPECT_EQ(CalendarSelectedItem(CalendarAlertComboId, C), 4);
  EXPECT_EQ(CalendarSelectedItem(CalendarTimeComboId, C), 25);
  C.SelectedOnly = true;
  C.HasSelection = false;
  // SelectedOnly is still set, but without a selection the list shows item 1, the whole map.
  EXPECT_EQ(CalendarSelectedItem(CalendarRangeListId, C), 1);
}

}  // namespace
}  // namespace iw
