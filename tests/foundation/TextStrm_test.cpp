// Line streams over strings, line lists and resources.
#include "foundation/TextStrm.h"

#include <gtest/gtest.h>

#include "TestKit.h"

using namespace iw;

namespace {
// Resets the stream first, so the result covers the whole text wherever earlier calls left off,
// and leaves it at its end.
std::vector<std::string> ReadAll(TTextStream& S) {
  std::vector<std::string> Lines;
  S.Reset();
  while (!S.Eof()) Lines.push_back(S.ReadLine());
  return Lines;
}
}  // namespace

TEST(TextString, ReadsLinesAtEveryKindOfBreak) {
  struct {
    const char* Text;
    std::vector<std::string> Lines;
  } Cases[] = {
      {"a\rb\nc\r\n", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks here
      {"x", {"x"}},
      {"", {}},
      {"\r\n", {""}},
  };
  // A break ends a line and does not separate two: the final CR LF of the first case adds no empty
  // fourth line, and a lone CR LF is one empty line.
  for (auto& C : Cases) {
    TTextString S(C.Text);
    EXPECT_EQ(ReadAll(S), C.Lines) << C.Text;
    EXPECT_EQ(S.GetLineCount(), static_cast<int>(C.Lines.size()));
  }
  // The explicit length keeps the NUL; built from the bare literal, the string would end after
  // "a".
  TTextString Nul(std::string("a\0b\nc", 5));
  EXPECT_EQ(Nul.ReadLine(), std::string("a\0b", 3));  // NUL is an ordinary character
  TTextString Done("a");
  Done.ReadLine();
  try {
    Done.ReadLine();
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Read beyond end of text");
  }
}

TEST(TextString, WritesAndReplacesText) {
  TTextString S;
  S.Write("ab");
  S.WriteLine("c");
  S.WriteFmt("%d-%s", 5, "x");
  EXPECT_EQ(S.GetText(), "abc\r\n5-x\r\n");
  EXPECT_TRUE(S.Eof());
  S.SetText("p\r\nq");
  EXPECT_EQ(ReadAll(S), (std::vector<std::string>{"p", "q"}));
}

TEST(BufListText, CollectsLinesIntoOneText) {
  TBufListText L;
  EXPECT_EQ(L.GetText(), "");
  L.Write("a");
  L.Write("b");
  // WriteLine adds a line of its own and leaves the open line "ab" as it is, unlike TTextString
  // above, where Write("ab") and WriteLine("c") give "abc".
  L.WriteLine("c");
  EXPECT_EQ(L.GetText(), "ab\r\nc\r\n");
  EXPECT_EQ(L.GetLineCount(), 2);
  EXPECT_TRUE(L.Eof());
  EXPECT_THROW(L.ReadLine(), EInvalidOperation);
  // the base SetText splits only at CR LF; a lone CR stays inside its line
  L.SetText("a\r\nb\r\n");
  EXPECT_EQ(L.GetLineCount(), 2);
  L.SetText("a\rb");
  EXPECT_EQ(L.GetLineCount(), 1);
  // TakeText hands over the text and empties the list. The last line gets its CR LF even though
  // SetText was given none.
  EXPECT_EQ(L.TakeText(), "a\rb\r\n");
  EXPECT_EQ(L.GetText(), "");
  for (int I = 0; I < 5000; ++I) L.WriteLine("line");
  EXPECT_EQ(L.GetLineCount(), 5000);
  // Four characters and CR LF make 6 bytes a line.
  EXPECT_EQ(L.GetText().size(), 5000u * 6);
}

TEST(ResourceTextStream, ReadsTheProgramsResourcesAndRefusesWrites) {
  TResourceTextStream S("/ideaweave/strings/EN_STRINGS.txt");
  const std::string Source = iwtest::ReadFile(std::string(IW_SOURCE_DIR) + "/resources/strings/EN_STRINGS.txt");
  // The expected lines come from the source file, so editing the strings does not break the test.
  EXPECT_EQ(ReadAll(S), SplitLines(DecodeText(Source)));
  S.Reset();
  EXPECT_EQ(S.GetLineCount(), 0);
  try {
    S.WriteLine("x");
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Write not supported on this device");
  }
  EXPECT_THROW(S.Write("x"), Exception);
  EXPECT_THROW(S.SetText("x"), Exception);
  EXPECT_THROW(TResourceTextStream("/ideaweave/none.txt"), EResourceNotFound);
}
