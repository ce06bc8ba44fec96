// The rules of a typed document name, in the order the file-name dialog checks them.
#include "foundation/FileNameChecks.h"

#include <gtest/gtest.h>

namespace {

// Runs typed names through the check and compares the exact message, where an empty message means
// the name is accepted. Names that break two rules at once pin the order of the rules.
TEST(FileNameChecks, NamesAreRefusedByTheFirstRuleTheyBreak) {
  const std::string Ends = "File names should not start or end with spaces or dots.";
  const std::string Empty = "File names should not be empty.";
  const std::string Chars = "File names cannot contain > < : | / \\ \" * ?";
  const std::string Long = "This file name is too long.";
  // 200 bytes is the longest accepted name; one more "x" is refused.
  const std::string Longest(200, 'x');
  // 67 three-byte characters: 201 bytes in 67 characters.
  std::string Wide;
  for (int I = 0; I < 67; ++I) Wide += "\u20ac";
  // A leading tab gets the message about spaces, and " a/b" breaks two rules but reports only its
  // leading space.
  const struct {
    const char* Name;
    std::string Error;
  } Cases[] = {
      {"Plan 2024", ""}, {"Ä plan – ok", ""}, {"a.b", ""},       {" Plan", Ends}, {"Plan ", Ends}, {".hidden", Ends},
      {"Plan.", Ends},   {"", Empty},         {"\tPlan", Ends},  {"a/b", Chars},  {"a:b", Chars},  {"a\\b", Chars},
      {"a\"b", Chars},   {"a*b?", Chars},     {"a|b<c>", Chars}, {" a/b", Ends},
  };
  // The length is checked after the ends: 200 bytes plus a dot are too long as well, yet the dot
  // is reported.
  const struct {
    std::string Name;
    std::string Error;
  } LengthCases[] = {{Longest, ""}, {Longest + "x", Long}, {Wide, Long}, {Longest + ".", Ends}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(iw::NewFileNameError(C.Name), C.Error);
  }
  for (const auto& C : LengthCases) {
    SCOPED_TRACE(C.Name.size());
    EXPECT_EQ(iw::NewFileNameError(C.Name), C.Error);
  }
}

}  // namespace
