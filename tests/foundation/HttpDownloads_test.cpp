// HTTP GET against a loopback server: 2xx only, time-outs, the size cap and refused schemes.
#include "foundation/HttpDownloads.h"

#include <gtest/gtest.h>

#include <chrono>

#include "HttpTestServer.h"
#include "foundation/ClassEx.h"

using namespace iw;
using iwtest::THttpTestServer;

namespace {
// Turns the outcome of a request into a text to compare: the message of the exception, or "no
// error", so a request that wrongly succeeds shows up as a mismatch.
std::string ErrorOf(const std::string& Address, const THttpLimits& Limits = {}) {
  try {
    HttpGet(Address, Limits);
  } catch (const ZADIzuzaVevudurov& E) {
    return E.Message;
  }
  return "no error";
}
}  // namespace

TEST(HttpGet, ReturnsTheBodyOfA2xxAnswer) {
  THttpTestServer Server;
  Server.SetResponse({200, "<url-map/>"});
  EXPECT_EQ(HttpGet(Server.Url("/ideaweave/appdata/ideaweave_links.xml")), "<url-map/>");
  EXPECT_EQ(Server.LastPath(), "/ideaweave/appdata/ideaweave_links.xml");
  // A success status other than 200 delivers its body too.
  Server.SetResponse({203, "partial info"});
  EXPECT_EQ(HttpGet(Server.Url("/")), "partial info");
}

TEST(HttpGet, FailuresRaiseTheUsersMessages) {
  THttpTestServer Server;
  const std::string Url = Server.Url("/x");
  // A redirect status without a target counts as a failure like 404 and 500, and the error page
  // sent with it is not returned.
  for (int Status : {301, 404, 500}) {
    Server.SetResponse({Status, "error page"});
    EXPECT_EQ(ErrorOf(Url), "Unable to open URL:" + Url) << Status;
  }
  // An empty body is an error even with status 200, and it is reported as a failure to read, not
  // to open.
  Server.SetResponse({200, ""});
  EXPECT_EQ(ErrorOf(Url), "Unable to read data from URL");
  Server.SetResponse({200, std::string(2000, 'x')});
  THttpLimits Small;
  // The body has 2000 bytes against a cap of 1000. It fails as a whole rather than coming back cut
  // off.
  Small.MaxBytes = 1000;
  EXPECT_EQ(ErrorOf(Url, Small), "Unable to read data from URL");
  for (const char* Refused : {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", ""})
    EXPECT_EQ(ErrorOf(Refused), std::string("Unable to open URL:") + Refused);
}

TEST(HttpGet, GivesUpOnAServerThatNeverAnswers) {
  THttpTestServer Server;
  Server.SetResponse({200, "late", "text/plain", true});
  THttpLimits Quick;
  Quick.TotalTimeoutMs = 300;
  auto Start = std::chrono::steady_clock::now();
  // Running out of time is reported as a failure to open, with the address in the message.
  EXPECT_EQ(ErrorOf(Server.Url("/slow"), Quick), "Unable to open URL:" + Server.Url("/slow"));
  // The bound is far above the 300 ms limit, to leave room for a slow machine while still catching
  // a request that hangs.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(10));
}

TEST(HttpGet, UnreachableServer) {
  // Declared outside the block because the address must outlive its server, which is gone when the
  // block ends.
  std::string Url;
  {
    THttpTestServer Closed;
    Url = Closed.Url("/gone");
  }
  EXPECT_EQ(ErrorOf(Url), "Unable to open URL:" + Url);
}

TEST(OpenWebAddress, OnlyWebAddresses) {
  EXPECT_TRUE(IsWebAddress("HTTPS://example.org"));
  EXPECT_TRUE(IsWebAddress("http://example.org"));
  EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
  // One slash after the scheme is not enough, while the case of the scheme does not matter.
  EXPECT_FALSE(IsWebAddress("https:/x"));
  // A refusal is an exception and not a quiet return, for a file address and for a bare program
  // path alike.
  EXPECT_THROW(OpenWebAddress("file:///etc/passwd"), ZADIzuzaVevudurov);
  EXPECT_THROW(OpenWebAddress("/usr/bin/xterm"), ZADIzuzaVevudurov);
}
