// The URL map against a loopback server: the built-in table, the daily refresh, failed, damaged and
// unacceptable downloads, unknown keys, and links into the former product site; and against a
// download the test holds: pages open from the table held while the refresh runs.
#include "foundation/UrlRedirectors.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>

#include "HttpTestServer.h"
#include "foundation/ClassEx.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/ScopeExit.h"
#include "foundation/XMLFilers.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"

using namespace iw;
using iwtest::THttpTestServer;

namespace {

// A page the program newly opens has to be added here for the built-in table to be checked for it.
const char* const OpenedKeys[] = {"home",
                                  "support-windows",
                                  "new-features-windows",
                                  "use-mindmap-explorer",
                                  "richtext",
                                  "unsupported_pdf_glyphs_windows"};

// Wraps entries in an acceptable root element. Tests of broken XML or of another root write out
// their whole text instead.
std::string Map(const std::string& Entries) {
  return "<?xml version=\"1.0\"?>\r\n<url-map version=\"7\">\r\n" + Entries + "</url-map>\r\n";
}

// A redirector on a test server, with a recorder for opened pages and a clock the test moves.
struct TFixture {
  THttpTestServer Server;
  std::vector<std::string> Opened;
  TManualClock Clock{4000000000u};  // the refresh interval crosses the tick count's wrap
  // Declared last: its constructor needs the server's address, and it is destroyed first, while
  // the server, the clock and the list its callback writes to still exist.
  TUrlRedirector Redirector;

  // The callback keeps the fixture's address, so a fixture must stay where it was built.
  explicit TFixture(THttpLimits Limits = {})
      : Redirector(
            Server.Url("/ideaweave/appdata/ideaweave_links.xml"), [this](const std::string& U) { Opened.push_back(U); },
            Limits) {}

  // Runs the main loop until the refresh started has been taken (or given up).
  bool Settle() {
    // True only says that no refresh is running any more; a failed download settles too. Tests
    // therefore check the table or the opened pages afterwards.
    return RunLoopUntil([this] { return !Redirector.Refreshing(); });
  }

  static bool RunLoopUntil(const std::function<bool()>& Done) {
    // Each pass may block until an event comes, so 1000 limits the number of passes and not the
    // time.
    for (int I = 0; I < 1000 && !Done(); ++I) g_main_context_iteration(nullptr, TRUE);
    return Done();
  }
};

// A redirector whose one download is held until the test lets it finish. A download asked for on
// the UI thread is recorded and fails at once, so that a test of it fails instead of hanging.
struct TGatedFixture {
  TManualClock Clock{4000000000u};
  std::vector<std::string> Opened;
  const std::string Answer;
  // The two latches hand control back and forth: the download thread opens Entered once it runs,
  // and the test opens Release to let it return. A latch cannot be closed again, so a fixture can
  // hold one download only.
  std::latch Entered{1};
  std::latch Release{1};
  std::atomic<bool> Released{false};
  std::atomic<bool> OnUiThread{false};
  std::atomic<int> Downloads{0};
  // Declared last so that it is destroyed before the latches, the counters and the answer, which
  // its download function uses from another thread.
  TUrlRedirector Redirector;

  explicit TGatedFixture(std::string MapText)
      : Answer(std::move(MapText)),
        Redirector(
            "https://maps.test/ideaweave_links.xml", [this](const std::string& U) { Opened.push_back(U); }, {},
            [this](const std::string&, const THttpLimits&) -> std::string {
              // Release is opened by the test, which runs on this same thread, so waiting here
              // could never end.
              if (IsMainThread()) {
                OnUiThread = true;
                throw ZADIzuzaVevudurov("Unable to read data from URL");
              }
              // Only the first download opens Entered, because counting a latch below zero is
              // undefined.
              if (Downloads++ == 0) Entered.count_down();
              Release.wait();
              return Answer;
            }) {}
  // Before the redirector waits for its download.
  ~TGatedFixture() { LetDownloadFinish(); }

  void LetDownloadFinish() {
    // Called by the tests and again by the destructor; the flag lets only the first call count the
    // latch down.
    if (!Released.exchange(true)) Release.count_down();
  }
  bool Settle() {
    return TFixture::RunLoopUntil([this] { return !Redirector.Refreshing(); });
  }
};

// Gives "no error" when F returns normally, so a missing exception shows up as a plain text
// mismatch. Exceptions of other types pass through.
std::string ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const ZADIzuzaVevudurov& E) {
    return E.Message;
  }
  return "no error";
}

}  // namespace

TEST(UrlMap, BuiltInMapHoldsEveryPageTheProgramOpens) {
  THttpTestServer Server;
  Server.SetResponse({404, "none"});
  TUrlRedirector R(Server.Url("/map.xml"), [](const std::string&) {});
  for (const char* Key : OpenedKeys) {
    SCOPED_TRACE(Key);
    std::string Url = R.FindUrl(Key);
    // The slash after the host matters: without it, a longer host name beginning with the same
    // text would pass.
    EXPECT_TRUE(StartsText("https://ideaweave.halvorntools.example/", Url)) << Url;
  }
  EXPECT_EQ(R.FindUrl("HOME"), R.FindUrl("home"));
  EXPECT_STREQ(DefaultUrlMapAddress, "https://ideaweave.halvorntools.example/ideaweave/appdata/ideaweave_links.xml");
}

TEST(UrlMap, DownloadsOnFirstUseThenOnceADay) {
  TFixture F;
  const std::string BuiltIn = F.Redirector.FindUrl("home");
  // The blanks around the address are deliberate: the page is expected to open without them.
  F.Server.SetResponse({200, Map("<url key=\"home\" url=\" https://example.org/new-home \"/>\r\n")});
  // This first use opens the built-in address and starts the refresh; the downloaded address
  // serves only the calls after Settle.
  F.Redirector.OpenUrl("home");
  ASSERT_TRUE(F.Settle());
  EXPECT_EQ(F.Server.Requests(), 1);
  EXPECT_EQ(F.Server.LastPath(), "/ideaweave/appdata/ideaweave_links.xml");
  // 23 hours are 82,800,000 ms, short of the 86,400,000 of a day, so the next use must not
  // download.
  F.Clock.Advance(23 * 3600 * 1000);
  F.Redirector.OpenUrl("Home");
  EXPECT_FALSE(F.Redirector.Refreshing());
  EXPECT_EQ(F.Server.Requests(), 1);
  EXPECT_EQ(F.Opened, (std::vector<std::string>{BuiltIn, "https://example.org/new-home"}));
  // Together 25 hours, or 90,000,000 ms, since the first download: the day is over and the next
  // use refreshes.
  F.Clock.Advance(2 * 3600 * 1000);
  F.Redirector.OpenUrl("home");
  ASSERT_TRUE(F.Settle());
  EXPECT_EQ(F.Server.Requests(), 2);
}

TEST(UrlMap, FailedOrBadDownloadsKeepTheTableAndRetry) {
  // The server error carries a well-formed map, so only its status can rule it out, and the last
  // case carries a good entry, so only its root element can.
  struct TCase {
    const char* Name;
    THttpTestServer::TResponse Response;
  } Cases[] = {
      {"server error", {500, Map("<url key=\"home\" url=\"https://bad.example/\"/>")}},
      {"empty", {200, ""}},
      {"malformed XML", {200, "<url-map><url key=\"home\" url=\"https://bad.example/\"></url-map"}},
      {"not XML at all", {200, "\x01\x02 binary garbage <<<"}},
      {"another root", {200, "<versions><url key=\"home\" url=\"https://bad.example/\"/></versions>"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFixture F;
    const std::string BuiltIn = F.Redirector.FindUrl("home");
    F.Server.SetResponse(C.Response);
    EXPECT_NO_THROW(F.Redirector.OpenUrl("home"));
    ASSERT_TRUE(F.Settle());
    // The clock has not moved, so the second request shows that a failed refresh does not count as
    // the day's download.
    EXPECT_NO_THROW(F.Redirector.OpenUrl("home"));
    ASSERT_TRUE(F.Settle());
    EXPECT_EQ(F.Server.Requests(), 2);  // tried again at the next use
    EXPECT_EQ(F.Opened, (std::vector<std::string>{BuiltIn, BuiltIn}));
  }
}

TEST(UrlMap, ServerThatNeverAnswersTimesOut) {
  THttpLimits Quick;
  Quick.TotalTimeoutMs = 300;
  TFixture F(Quick);
  F.Server.SetResponse({200, "", "text/plain", true});
  const std::string BuiltIn = F.Redirector.FindUrl("support-windows");
  F.Redirector.OpenUrl("support-windows");
  // Checked before the main loop runs: the page has opened without waiting for the 300 ms limit to
  // end the download.
  EXPECT_EQ(F.Opened, std::vector<std::string>{BuiltIn});
  ASSERT_TRUE(F.Settle());
  EXPECT_EQ(F.Redirector.FindUrl("support-windows"), BuiltIn);
}

TEST(UrlMap, DownloadedMapReplacesTheWholeTable) {
  TFixture F;
  // Only the first two entries survive; element names, attribute names and keys match in any case.
  // The others fall to a blank key, a blank address, a scheme that is not a web one, or another
  // element name.
  F.Server.SetResponse({200, Map("<url key=\"richtext\" url=\"https://example.org/rt\"/>\r\n"
                                 "<URL KEY=\"Upper\" URL=\"https://example.org/upper\"/>\r\n"
                                 "<url key=\"  \" url=\"https://example.org/blank-key\"/>\r\n"
                                 "<url key=\"blank-url\" url=\"   \"/>\r\n"
                                 "<url key=\"file\" url=\"file:///etc/passwd\"/>\r\n"
                                 "<url key=\"script\" url=\"javascript:alert(1)\"/>\r\n"
                                 "<other key=\"other\" url=\"https://example.org/other\"/>\r\n")});
  const std::string BuiltIn = F.Redirector.FindUrl("home");
  F.Redirector.OpenUrl("home");
  ASSERT_TRUE(F.Settle());
  // "home" opened from the built-in table a moment ago, so its absence now shows that the download
  // replaces the table and is not merged into it.
  EXPECT_EQ(ErrorOf([&] { F.Redirector.OpenUrl("home"); }), "No URL found for Key \"home\"");
  // The count also covers the entry with the blank key, which the lookups below do not try.
  ASSERT_EQ(F.Redirector.Items().size(), 2u);
  EXPECT_EQ(F.Redirector.FindUrl("upper"), "https://example.org/upper");
  for (const char* Dropped : {"blank-url", "file", "script", "other"})
    EXPECT_EQ(F.Redirector.FindUrl(Dropped), "") << Dropped;
  EXPECT_EQ(ErrorOf([&] { F.Redirector.OpenUrl("file"); }), "No URL found for Key \"file\"");
  EXPECT_EQ(F.Opened, std::vector<std::string>{BuiltIn});
}

TEST(UrlMap, LinksIntoTheFormerSite) {
  TFixture F;
  F.Server.SetResponse({200, Map("<url key=\"page\" url=\"https://example.org/now\" "
                                 "v1url=\"http://ideaweave.halvorntools.example/old/page.html/\"/>\r\n")});
  EXPECT_FALSE(F.Redirector.OpenOldSiteLink("https://example.org/old/page.html"));
  // The host has to match as a whole; this one merely begins with the former site's name.
  EXPECT_FALSE(F.Redirector.OpenOldSiteLink("https://ideaweave.halvorntools.example.evil.test/old/page.html"));
  EXPECT_FALSE(F.Redirector.OpenOldSiteLink("file://ideaweave.halvorntools.example/old"));
  EXPECT_EQ(F.Server.Requests(), 0);  // outside links never download
  EXPECT_FALSE(F.Redirector.Refreshing());
  // A link into the site that no entry knows is opened as it stands, and this first one also
  // starts the refresh.
  EXPECT_TRUE(F.Redirector.OpenOldSiteLink("https://ideaweave.halvorntools.example/elsewhere"));
  ASSERT_TRUE(F.Settle());
  EXPECT_TRUE(F.Redirector.OpenOldSiteLink("http://ideaweave.halvorntools.example/old/page.html"));
  // Case and a closing slash make no difference when a link is compared with v1url.
  EXPECT_TRUE(F.Redirector.OpenOldSiteLink("HTTP://IdeaWeave.HalvornTools.example/OLD/page.html/"));
  EXPECT_TRUE(F.Redirector.OpenOldSiteLink("https://ideaweave.halvorntools.example"));
  EXPECT_EQ(F.Opened,
            (std::vector<std::string>{"https://ideaweave.halvorntools.example/elsewhere", "https://example.org/now",
                                      "https://example.org/now", "https://ideaweave.halvorntools.example"}));
  EXPECT_EQ(F.Server.Requests(), 1);
}

TEST(UrlMap, OpeningNeverWaitsForTheDownload) {
  TGatedFixture F(
      Map("<url key=\"home\" url=\"https://example.org/new-home\" "
          "v1url=\"https://ideaweave.halvorntools.example/old\"/>\r\n"));
  const std::string BuiltIn = F.Redirector.FindUrl("home");
  F.Redirector.OpenUrl("home");
  // Must come before the wait below: a download on the UI thread throws without opening Entered,
  // and the test would hang there.
  ASSERT_FALSE(F.OnUiThread) << "the map was downloaded on the UI thread";
  F.Entered.wait();  // the download runs and is held
  // The entry for this link is still in the held download, so the link opens unchanged, closing
  // slash included.
  EXPECT_TRUE(F.Redirector.OpenOldSiteLink("https://ideaweave.halvorntools.example/old/"));
  F.Redirector.OpenUrl("Home");
  EXPECT_EQ(F.Opened, (std::vector<std::string>{BuiltIn, "https://ideaweave.halvorntools.example/old/", BuiltIn}));
  F.LetDownloadFinish();
  EXPECT_EQ(F.Redirector.FindUrl("home"), BuiltIn);  // the map is taken on the UI thread only
  ASSERT_TRUE(F.Settle());
  F.Opened.clear();
  F.Redirector.OpenUrl("home");
  EXPECT_TRUE(F.Redirector.OpenOldSiteLink("https://ideaweave.halvorntools.example/old/"));
  EXPECT_EQ(F.Opened, (std::vector<std::string>{"https://example.org/new-home", "https://example.org/new-home"}));
  // Neither the uses during the refresh nor those after it on the same day started another
  // download.
  EXPECT_EQ(F.Downloads, 1);
}

TEST(UrlMap, KeyMissingFromTheHeldTableIsLookedUpInTheMapOnItsWay) {
  TGatedFixture F(Map("<url key=\"fresh\" url=\"https://example.org/fresh\"/>\r\n"));
  std::vector<std::string> Errors;
  // These calls return before the map arrives, so a key that proves unknown can no longer raise at
  // its caller; its error comes to this handler.
  SetExceptionHandler([&](std::exception_ptr E) { Errors.push_back(ExceptionMessage(E)); });
  // The handler refers to the local Errors, so it must be removed before that list goes.
  TScopeExit Restore([] { SetExceptionHandler(nullptr); });
  // The built-in table lacks both keys, but with a refresh under way each request waits for the
  // new map instead of failing.
  EXPECT_NO_THROW(F.Redirector.OpenUrl("fresh"));
  EXPECT_NO_THROW(F.Redirector.OpenUrl("nowhere"));
  EXPECT_TRUE(F.Opened.empty());
  F.LetDownloadFinish();
  ASSERT_TRUE(F.Settle());
  EXPECT_EQ(F.Opened, std::vector<std::string>{"https://example.org/fresh"});
  EXPECT_EQ(Errors, std::vector<std::string>{"No URL found for Key \"nowhere\""});
  // No refresh runs now: an unknown key is reported at once.
  EXPECT_EQ(ErrorOf([&] { F.Redirector.OpenUrl("nowhere"); }), "No URL found for Key \"nowhere\"");
}

TEST(UrlMap, LoadFromDocument) {
  THttpTestServer Server;
  TUrlRedirector R(Server.Url("/map.xml"), [](const std::string&) {});
  TXMLDocument Doc;
  TXMLFiler::LoadFromString(
      "<Url-Map><url key=\"a\" url=\"https://a.example/\" v1url=\" https://ideaweave.halvorntools.example/a/ "
      "\"/></Url-Map>",
      Doc);
  ASSERT_TRUE(R.LoadFromDocument(Doc));
  ASSERT_EQ(R.Items().size(), 1u);
  // Blanks and the closing slash are taken off v1url on loading, so that later comparisons need
  // not deal with them.
  EXPECT_EQ(R.Items()[0].V1Url, "https://ideaweave.halvorntools.example/a");
  TXMLFiler::LoadFromString("<url-map version=\"6\"/>", Doc);
  // An empty map still replaces the table: the entry loaded before is gone.
  EXPECT_TRUE(R.LoadFromDocument(Doc));  // accepted though nothing survives
  EXPECT_TRUE(R.Items().empty());
}
