// The program's version from the build's constants.
#include "foundation/VersRes.h"

#include <gtest/gtest.h>

#include "IwVersion.h"

using namespace iw;

// The numbers are compared with the IwVersion.h constants, so raising the version needs no change
// here. The file description is a literal and has to follow a renamed product by hand.
TEST(VersionRes, NumbersComeFromTheProjectVersion) {
  const TVersionRes& V = VersionRes();
  EXPECT_EQ(V.Major, IW_VERSION_MAJOR);
  EXPECT_EQ(V.Minor, IW_VERSION_MINOR);
  EXPECT_EQ(V.Release, IW_VERSION_RELEASE);
  EXPECT_EQ(V.Build, IW_VERSION_BUILD);
  EXPECT_EQ(V.ProductMajor, V.Major);
  EXPECT_EQ(V.GetFileDescription(), "Ideaweave");
  EXPECT_EQ(V.GetStringValue("FileVersion"), IW_VERSION_TEXT);
}

TEST(VersionRes, TextAndStringLookup) {
  TVersionRes V;
  V.Major = 2;
  V.Minor = 1;
  V.Release = 3;
  V.Build = 4521;
  EXPECT_EQ(V.GetVersionText(), "Version 2.1.3 build 4521");
  EXPECT_EQ(V.GetStringValue("NoSuchString"), "");
  // Strings belong to a language. With another language set the lookup answers an empty text and
  // does not fall back.
  V.Language = 0x0407;  // a translation the program does not carry
  EXPECT_EQ(V.GetFileDescription(), "");
}

TEST(VersionRes, OtherFilesCarryNoVersion) {
  TVersionRes V;
  // A nonzero number set beforehand shows that a failed SetFileName leaves the record untouched.
  V.Build = 77;
  EXPECT_THROW(V.SetFileName("/bin/sh"), ENoVersionResource);
  EXPECT_EQ(V.Build, 77);
  try {
    V.SetFileName("/bin/sh");
  } catch (const ENoVersionResource& E) {
    EXPECT_EQ(E.Message, "No version info available");
  }
}
