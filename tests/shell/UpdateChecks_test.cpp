// The update check without a window: version order, the versions document, the stored options,
// the schedule, and checks against a loopback server that answers, fails, stalls or floods.
#include "shell/UpdateChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "HttpTestServer.h"
#include "foundation/ClassEx.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

using namespace iw;
using iwtest::THttpTestServer;

namespace {

// Tests three layers in turn: version comparison and parsing as plain calls against the running
// version 1.9.9 build 500, the options object against a registry hive of its own, and the checker
// against an HTTP server on the loopback address. The checker tests share one order: set the
// server's response, start a check, pump pending calls until Busy() is false, then read what the
// callbacks recorded. Without the pumping no outcome would arrive, because the worker hands it
// over as a call that the test's own thread has to process.
const TFileVersion Running{1, 9, 9, 500};

// Turns the outcome of a parse into text, so that a refusal can be compared like a value. A
// document that is accepted gives "no error"; an exception that is not an iw Exception passes
// through and fails the test.
std::string ErrorOf(std::string_view Text) {
  try {
    ReadVersionsDocument(Text, Running);
  } catch (const Exception& E) {
    return E.Message;
  }
  return "no error";
}

// Runs the calls the worker hands to the UI thread until Done or the time is up.
bool PumpUntil(const std::function<bool()>& Done, int Ms = 8000) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  // Done is asked before the clock, so a condition that is already true returns at once, and one
  // that became true in the last pass still counts after the deadline.
  while (!Done()) {
    if (std::chrono::steady_clock::now() > End) return false;
    ProcessPendingCalls();
    // The pause gives the worker thread time to run and keeps the loop from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

TEST(UpdateVersions, TheFirstDifferingPartDecides) {
  struct TCase {
    TFileVersion Candidate;
    bool Newer;
  } Cases[] = {
      {{2, 0, 0, 10}, true}, {{1, 9, 9, 500}, false}, {{1, 9, 9, 501}, true},   {{1, 9, 10, 0}, true},
      {{1, 10, 0, 0}, true}, {{1, 9, 9, 499}, false}, {{1, 8, 99, 999}, false}, {{0, 99, 99, 999}, false},
  };
  for (const TCase& C : Cases) EXPECT_EQ(IsNewerVersion(C.Candidate, Running), C.Newer) << FileVersionText(C.Candidate);
}

TEST(UpdateVersions, NewerVersionsAreListedInDocumentOrderWithTheirChanges) {
  const TVersionsOffer Offer = ReadVersionsDocument(
      "<?xml version=\"1.0\"?>\n"
      "<Versions>\n"
      "  <version major=\"1\" minor=\"9\" release=\"9\" build=\"500\"><changes>the running one</changes></version>\n"
      "  <news>skipped</news>\n"
      "  <VERSION major=\"2\" minor=\"1\" release=\"0\" build=\"7\">\n"
      "    <changes>\n  Faster start\n\n  Dark mode &amp; more\n  </changes>\n"
      "  </VERSION>\n"
      "  <version major=\"1\" minor=\"8\"><changes>older</changes></version>\n"
      "  <version major=\"2\" minor=\"x\" build=\"10\"/>\n"
      "</Versions>\n",
      Running);
  EXPECT_TRUE(Offer.NewerFound);
  // Element names match in any case, and the running and the older version are left out. The
  // changes text is trimmed as a whole and then split into lines: the blank line in the middle
  // keeps its bullet and the indent of the last line survives. An empty string closes each
  // version. For the last version the unreadable minor "x" and the absent release both count as 0,
  // which gives 2.0.0 build 10.
  EXPECT_EQ(Offer.Changes,
            (std::vector<std::string>{"Version 2.1.0 build 7", "\xE2\x80\xA2 Faster start", "\xE2\x80\xA2 ",
                                      "\xE2\x80\xA2   Dark mode & more", "", "Version 2.0.0 build 10", ""}));
  const TVersionsOffer None = ReadVersionsDocument(
      "<versions><version major=\"1\" minor=\"9\" release=\"9\" build=\"500\"/></versions>", Running);
  EXPECT_FALSE(None.NewerFound);
  EXPECT_TRUE(None.Changes.empty());
}

TEST(UpdateVersions, DocumentsThatAreNoVersionsListAreRefused) {
  EXPECT_EQ(ErrorOf("<update><version major=\"9\"/></update>"), "Invalid update document received");
  // A document without a root element gets the same message as one with the wrong root.
  EXPECT_EQ(ErrorOf("<?xml version=\"1.0\"?><!-- nothing -->"), "Invalid update document received");
  // For malformed XML it is enough that some error comes; its wording is left open.
  EXPECT_NE(ErrorOf("<versions><version major=\"9\"></versions>"), "no error") << "malformed XML";
  EXPECT_NE(ErrorOf("<html><body>Not found</body>"), "no error");
}

TEST(UpdateVersions, EntitiesOfTheDocumentAreNeverResolved) {
  // A declared entity (internal or on the disk) stays as written: the document is untrusted.
  const TVersionsOffer Offer = ReadVersionsDocument(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE versions [<!ENTITY secret SYSTEM \"file:///etc/hostname\"><!ENTITY big \"aaaaaaaaaa\">]>\n"
      "<versions><version major=\"3\"><changes>&secret;&big;</changes></version></versions>",
      Running);
  // The caption, one bullet line and the closing empty string. The count is asserted because index
  // 1 is read next.
  ASSERT_EQ(Offer.Changes.size(), 3u);
  EXPECT_EQ(Offer.Changes[1], "\xE2\x80\xA2 &secret;&big;");
}

TEST(UpdateOptions, AreStoredAtOnceAndReadBackAndBadValuesAreIgnored) {
  TRegistryHive Hive;
  TUpdatesCheckOptions Options(Hive, "Root");
  Options.Load();
  // An empty hive gives the defaults: automatic checks on and a due date of 0, which stands for
  // nothing scheduled yet.
  EXPECT_TRUE(Options.AutoCheck());
  EXPECT_EQ(Options.NextGlobalUpdateDue(), 0);
  Options.SetAutoCheck(false);
  // The argument is the current day and the options add ten days to it: 46000.25 becomes 46010.25,
  // time of day included.
  Options.ScheduleNextUpdateCheck(46000.25);
  {
    // Read through a second registry object while Options is still alive, which shows that the
    // setters write at once and not when the object goes away.
    TRegistry R(Hive);
    ASSERT_TRUE(R.OpenKeyReadOnly("Root\\Updates"));
    EXPECT_EQ(R.GetDataType("AutoCheck"), TRegDataType::rdInteger);
    EXPECT_EQ(R.ReadInteger("AutoCheck"), 0);
    // The date is stored as the eight raw bytes of a double, so it is copied into one instead of
    // being read as a number.
    const std::string Bytes = R.ReadBinaryData("NextGlobalUpdateDue");
    ASSERT_EQ(Bytes.size(), 8u);
    double Due = 0;
    std::memcpy(&Due, Bytes.data(), 8);
    EXPECT_DOUBLE_EQ(Due, 46010.25);
  }
  // A fresh object has nothing in memory, so these values can only come from the hive.
  TUpdatesCheckOptions Again(Hive, "Root");
  Again.Load();
  EXPECT_FALSE(Again.AutoCheck());
  EXPECT_DOUBLE_EQ(Again.NextGlobalUpdateDue(), 46010.25);

  // A value of another type, or a date that is not eight bytes, is no setting.
  {
    TRegistry R(Hive);
    ASSERT_TRUE(R.OpenKey("Root\\Updates", false));
    R.WriteString("AutoCheck", "no");
    R.WriteBinaryData("NextGlobalUpdateDue", "abc");
  }
  TUpdatesCheckOptions Bad(Hive, "Root");
  Bad.Load();
  EXPECT_TRUE(Bad.AutoCheck());
  EXPECT_EQ(Bad.NextGlobalUpdateDue(), 0);
  // Bad stored values fall back to the defaults without telling the user.
  EXPECT_TRUE(TakePendingNotices().empty());
}

TEST(UpdateChecker, TheRegisteredCheckerIsTheSilentBaseUntilOneIsInstalled) {
  EXPECT_FALSE(UpdateCheckerClass().IsSupported());
  // The raw pointer is kept for the identity check below; ownership goes to the registration, so
  // it must not be used once another checker is set.
  auto* Retail = new TRetailVersionUpdatesChecker("http://127.0.0.1:9");
  SetUpdateCheckerClass(std::unique_ptr<TUpdatesChecker>(Retail));
  EXPECT_EQ(&UpdateCheckerClass(), Retail);
  EXPECT_TRUE(UpdateCheckerClass().IsSupported());
  // Null brings the unsupported base back, which also leaves the global registration as the test
  // found it.
  SetUpdateCheckerClass(nullptr);
  EXPECT_FALSE(UpdateCheckerClass().IsSupported());
}

class UpdateCheck : public testing::Test {
 protected:
  UpdateCheck() {
    Options.Load();
    Checker.Options = &Options;
    Checker.Running = Running;
    // The clock is a callback, so a test moves to another day by assigning Today.
    Checker.Now = [this] { return Today; };
    Checker.ShowUpdatesForm = [this](const std::vector<std::string>& Changes) { Shown.push_back(Changes); };
    Checker.ShowNoNewerVersion = [this] { ++NoNewer; };
    Checker.ShowCheckError = [this](std::exception_ptr E) { Errors.push_back(ExceptionMessage(E)); };
  }
  // Runs the automatic check and waits for its outcome.
  bool RunScheduled() {
    // A true result means that nothing is running any more, not that a check took place: when none
    // is due, Busy() is false from the start. The tests therefore look at the server's request
    // count as well.
    Checker.CheckScheduled();
    return PumpUntil([&] { return !Checker.Busy(); });
  }

  // The order of these members matters: Options is built on Hive, and Checker needs the address of
  // a server that already exists.
  THttpTestServer Server;
  TRegistryHive Hive;
  TUpdatesCheckOptions Options{Hive, "Root"};
  // The time-out of 2000 ms is shorter than the five-second stall used below and than the eight
  // seconds PumpUntil waits, so a stalled check ends within the wait.
  TRetailVersionUpdatesChecker Checker{Server.Url(""), 2000};
  double Today = 46000;
  std::vector<std::vector<std::string>> Shown;
  int NoNewer = 0;
  std::vector<std::string> Errors;
};

TEST_F(UpdateCheck, TheFirstStartSchedulesInsteadOfChecking) {
  Server.SetResponse({200, "<versions><version major=\"5\"/></versions>"});
  ASSERT_TRUE(RunScheduled());
  EXPECT_EQ(Server.Requests(), 0);
  // With no date stored, the first start counts ten days from today, 46000 + 10, and sends no
  // request.
  EXPECT_DOUBLE_EQ(Options.NextGlobalUpdateDue(), 46010);

  // Before the day nothing happens; on it the check runs; switched off it never does.
  Today = 46009.9;
  ASSERT_TRUE(RunScheduled());
  EXPECT_EQ(Server.Requests(), 0);
  Options.SetAutoCheck(false);
  // The day is past 46010 now, so the switch alone holds the check back.
  Today = 46011;
  ASSERT_TRUE(RunScheduled());
  EXPECT_EQ(Server.Requests(), 0);
  Options.SetAutoCheck(true);
  ASSERT_TRUE(RunScheduled());
  EXPECT_EQ(Server.Requests(), 1);
  EXPECT_EQ(Server.LastPath(), "/ideaweave/appdata/iwpwin1-versions.xml");
  ASSERT_EQ(Shown.size(), 1u);
  // The document gives just major="5"; the missing parts read as 0.
  EXPECT_EQ(Shown[0].front(), "Version 5.0.0 build 0");
  // Counted from the day of the check, 46011 + 10, and not from the former due date 46010.
  EXPECT_DOUBLE_EQ(Options.NextGlobalUpdateDue(), 46021) << "ten days after the successful check";
}

TEST_F(UpdateCheck, FailedAutomaticChecksEndQuietlyAndComeBackTenDaysLater) {
  // Each body that can be read holds a version 5 offer or comes close to one, so a form would open
  // if the failure were overlooked. With 404 and 500 the status alone decides, and the oversized
  // reply has its version behind 300 KB of blanks.
  struct TCase {
    const char* Name;
    THttpTestServer::TResponse Response;
  } Cases[] = {
      {"not found", {404, "<versions><version major=\"5\"/></versions>"}},
      {"server error", {500, "<versions><version major=\"5\"/></versions>"}},
      {"stall of five seconds", {200, "<versions><version major=\"5\"/></versions>", "application/xml", false, 5000}},
      {"oversized", {200, "<versions>" + std::string(300 * 1024, ' ') + "<version major=\"5\"/></versions>"}},
      {"malformed XML", {200, "<versions><version major=\"5\"></versions>"}},
      {"another document", {200, "<update><version major=\"5\"/></update>"}},
      {"empty", {200, ""}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // 45000 lies before today, so every case starts overdue. Without this the second case would
    // find 46010 from the first one and send nothing.
    Options.SetNextGlobalUpdateDue(45000);
    Server.SetResponse(C.Response);
    const int Before = Server.Requests();
    const auto Start = std::chrono::steady_clock::now();
    Checker.CheckScheduled();
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(500)) << "the caller never waits";
    ASSERT_TRUE(PumpUntil([&] { return !Checker.Busy(); }));
    // The limit lies below the server's stall of 5000 ms, so waiting for the late reply would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(4500)) << "the time-out ends it";
    EXPECT_EQ(Server.Requests(), Before + 1);
    EXPECT_TRUE(Shown.empty());
    EXPECT_TRUE(Errors.empty());
    EXPECT_DOUBLE_EQ(Options.NextGlobalUpdateDue(), 46010) << "the attempt is recorded like a success";
    // The next start on the same day does not ask again.
    ASSERT_TRUE(RunScheduled());
    EXPECT_EQ(Server.Requests(), Before + 1);
  }
  // The record outlives the run.
  TUpdatesCheckOptions Stored{Hive, "Root"};
  Stored.Load();
  EXPECT_DOUBLE_EQ(Stored.NextGlobalUpdateDue(), 46010);
}

TEST_F(UpdateCheck, TheMenuCommandReportsEveryOutcome) {
  Server.SetResponse({200, "<versions><version major=\"1\" minor=\"9\" release=\"9\" build=\"500\"/></versions>"});
  // No date is stored yet: the automatic check would merely schedule, the menu command asks the
  // server at once.
  Checker.CheckNow();
  ASSERT_TRUE(PumpUntil([&] { return !Checker.Busy(); }));
  EXPECT_EQ(NoNewer, 1);
  EXPECT_DOUBLE_EQ(Options.NextGlobalUpdateDue(), 46010) << "a manual success schedules too";

  Server.SetResponse({404, "gone"});
  Checker.CheckNow();
  ASSERT_TRUE(PumpUntil([&] { return !Checker.Busy(); }));
  EXPECT_EQ(Errors, (std::vector<std::string>{"Unable to connect to update site"}));

  Server.SetResponse({200, "<update/>"});
  Checker.CheckNow();
  ASSERT_TRUE(PumpUntil([&] { return !Checker.Busy(); }));
  // The list still holds the error of the 404 step, so the second one is at index 1.
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[1], "Invalid update document received");
  EXPECT_TRUE(Shown.empty());
  EXPECT_EQ(NoNewer, 1);
}

TEST(UpdateCheckEnd, ACheckerGoingAwayEndsItsStalledDownloadAtOnce) {
  THttpTestServer Server;
  Server.SetResponse({200, "", "application/xml", true});
  TRegistryHive Hive;
  TUpdatesCheckOptions Options(Hive, "Root");
  bool Shown = false;
  // Held by pointer so that it can be destroyed in the middle of a check. Its time-out of 60000 ms
  // cannot be what ends the download within the three seconds allowed below.
  auto Checker = std::make_unique<TRetailVersionUpdatesChecker>(Server.Url(""), 60000);
  Checker->Options = &Options;
  Checker->ShowCheckError = [&](std::exception_ptr) { Shown = true; };
  Checker->CheckNow();
  // The request has to reach the server first; otherwise the checker could go before there is a
  // download to end.
  ASSERT_TRUE(PumpUntil([&] { return Server.Requests() == 1; }));
  const auto Start = std::chrono::steady_clock::now();
  Checker.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(3));
  // The condition is never true, so this pumps for the full 100 ms and lets a late call show
  // itself; the result says nothing.
  PumpUntil([] { return false; }, 100);
  EXPECT_FALSE(Shown) << "nothing arrives from a checker that is gone";
}
