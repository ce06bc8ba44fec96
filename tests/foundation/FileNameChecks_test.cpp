// The rules of a typed document name, in the order the file-name dialog checks them.
#include "foundation/FileNameChecks.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameChecks, NamesAreRefusedByTheFirstRuleTheyBreak) {
  const std::string Ends = "File names should not start or end with spaces or dots.";
  const std::string Empty = "File names should not be empty.";
  const std::string Chars = "File names cannot contain > < : | / \\ \" * ?";
  const struct {
    const char* Name;
    std::string Error;
  } Cases[] = {
      {"Plan 2024", ""}, {"Ä plan – ok", ""}, {"a.b", ""},       {" Plan", Ends}, {"Plan ", Ends}, {".hidden", Ends},
      {"Plan.", Ends},   {"", Empty},         {"\tPlan", Ends},  {"a/b", Chars},  {"a:b", Chars},  {"a\\b", Chars},
      {"a\"b", Chars},   {"a*b?", Chars},     {"a|b<c>", Chars}, {" a/b", Ends},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(iw::NewFileNameError(C.Name), C.Error);
  }
}

}  // namespace
