// The About page's version line and the feedback mail's address.
#include "shell/AboutInfo.h"

#include <gtest/gtest.h>

#include "foundation/FileUtil.h"
#include "foundation/VersRes.h"

using namespace iw;

// The version line is compared for the running test program, which carries version information,
// and for a system binary without it. The mail address is checked as a whole and then through its
// escaping function alone.
TEST(AboutInfo, TheVersionLineNeedsAFileWithVersionInformation) {
  EXPECT_EQ(VersionTextOf(GetModuleFileNameStr()), VersionRes().GetVersionText());
  EXPECT_EQ(VersionTextOf("/bin/sh"), "No version information available");
}

TEST(AboutInfo, TheFeedbackMailEscapesItsSubjectAsAUriComponent) {
  EXPECT_EQ(FeedbackMailAddress("Ideaweave", "Version 2.1.0 build 7", false),
            "mailto:support@ideaweave.halvorntools.example?subject=Ideaweave%20Version%202.1.0%20build%207.MW%20-%20"
            "information");
  // The last argument selects the marker after the version: false gives MW, true gives SW.
  EXPECT_TRUE(FeedbackMailAddress("Ideaweave", "Version 2.1.0 build 7", true).ends_with("%207.SW%20-%20information"));
  // Reserved characters would end the subject or start other header fields.
  struct TCase {
    const char* Text;
    const char* Escaped;
  } Cases[] = {
      {"a b", "a%20b"},
      {"x&body=y", "x%26body%3Dy"},
      {"?#%+", "%3F%23%25%2B"},
      {"a/b@c:d;e", "a%2Fb%40c%3Ad%3Be"},
      {"\xC3\xA9", "%C3%A9"},
      {"A-z_0.9~", "A-z_0.9~"},
      {"\r\nCc: x", "%0D%0ACc%3A%20x"},
  };
  // Escaping works byte by byte, so the two UTF-8 bytes of one accented letter become two escapes,
  // %C3%A9.
  for (const TCase& C : Cases) EXPECT_EQ(EscapeUriComponent(C.Text), C.Escaped) << C.Text;
}
