// The formats checked from outside: iwdev convert on outline files written by other programs.
#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"
#include "TestKit.h"

namespace {

TEST(IwdevConvert, OutlinesOfOtherProgramsConvertAndErrorsSayWhy) {
  iwtest::TTempDir Dir;
  const std::string Travel = iwtest::FixturePath("outlines/travel.opml");
  const std::string Garden = iwtest::FixturePath("outlines/garden.mm");

  // An OPML 2.0 file in ISO-8859-1 with a head of its own and attributes this program does not use.
  iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "convert", Travel, Dir.File("travel.txt")});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(iwtest::ReadFile(Dir.File("travel.txt")),
            "\xEF\xBB\xBFTravel plans\r\n\tSpain\r\n\t\tMadrid & Toledo\r\n\t\t[\r\n\t\tTwo days\r\n\t\tTrains from "
            "Atocha\r\n\t\t]\r\n\t\tM\xC3\xA1laga\r\n\t\tSevilla\r\n\tPortugal\r\n\t\tLisboa\r\n");

  // A FreeMind 1.0 file with icons, fonts, arrows and rich text, through OPML and back.
  R = iwtest::RunProgram({IW_IWDEV_PATH, "convert", Garden, Dir.File("garden.opml")});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  R = iwtest::RunProgram({IW_IWDEV_PATH, "convert", Dir.File("garden.opml"), Dir.File("garden.mm")});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Out.find("\"topics\":5"), std::string::npos) << R.Out;
  const std::string Back = iwtest::ReadFile(Dir.File("garden.mm"));
  EXPECT_NE(Back.find("<node TEXT=\"Herbs &amp; basil\"/>"), std::string::npos) << Back;
  EXPECT_NE(Back.find("<p>\r\nSharpen in spring\r\n"), std::string::npos) << Back;

  struct TCase {
    const char* Name;
    std::string In, Out, Error;
  };
  iwtest::WriteFile(Dir.File("bad.opml"), "<?xml version=\"1.0\"?><outline text=\"x\"/>");
  for (const TCase& Case : {
           TCase{"no writer", Travel, Dir.File("x.itmz"), "Unsupported Mind Map format (.itmz)\n" + Dir.File("x.itmz")},
           TCase{"not OPML", Dir.File("bad.opml"), Dir.File("x.txt"), "Invalid opml document"},
           TCase{"missing", Dir.File("none.mm"), Dir.File("x.txt"), "none.mm"},
       }) {
    SCOPED_TRACE(Case.Name);
    R = iwtest::RunProgram({IW_IWDEV_PATH, "convert", Case.In, Case.Out});
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_NE(R.Err.find(Case.Error), std::string::npos) << R.Err;
  }
}

TEST(IwdevConvert, TheOpmlTitleIsOneLineWhateverTheCentralThemeHolds) {
  iwtest::TTempDir Dir;
  // A central theme of three lines, the last with a tab, from an outline another program wrote.
  iwtest::WriteFile(Dir.File("in.opml"),
                    "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>"
                    "<outline text=\"Garden&#13;&#10;plan&#10;2025&#9;spring\"><outline text=\"Seeds\"/></outline>"
                    "</body></opml>");
  const iwtest::TRunResult R =
      iwtest::RunProgram({IW_IWDEV_PATH, "convert", Dir.File("in.opml"), Dir.File("out.opml")});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  const std::string Out = iwtest::ReadFile(Dir.File("out.opml"));
  EXPECT_NE(Out.find("\r\n\t\t<title>Garden plan 2025 spring</title>\r\n"), std::string::npos) << Out;
  EXPECT_NE(Out.find("<outline text=\"Garden plan 2025"), std::string::npos) << Out;
}

}  // namespace
