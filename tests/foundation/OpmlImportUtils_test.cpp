// Decoding outline files for import and recognising OPML text.
#include "foundation/OpmlImportUtils.h"

#include <gtest/gtest.h>

#include "TestKit.h"

using namespace iw;

// Runs two tables through the import helpers. The first writes raw bytes to a temporary file and
// loads them as a given outline format, showing when a byte order mark, the format, an XML
// declaration or the zero bytes of UTF-16 settle the encoding. The second passes text straight to
// the OPML check, which wants a leading XML declaration and then opml as the root element.
TEST(ImportSniffing, DecodesOutlineFilesByFormat) {
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("in");
  const std::string Cafe = "caf\xC3\xA9";
  auto Utf16LE = [](std::string_view Ascii) {
    std::string Out;
    // The braces make a string of two characters, the letter and a zero byte, so "<" becomes 3C
    // 00. This holds for ASCII only.
    for (char C : Ascii) Out += std::string{C, '\0'};
    return Out;
  };
  struct {
    const char* Name;
    // A lone E9 byte is é in Latin-1 but invalid in UTF-8, so the result tells which decoding was
    // used: C3 A9 for the former, the replacement character EF BF BD for the latter. The case with
    // a mark gives its length of 4, as the text ends in a zero byte, and splits the literal so
    // that the letter a is not read as part of the hex escape.
    std::string Bytes;
    int Kind;
    std::string Expected;
  } Cases[] = {
      {"opml naming utf-8 in lower case", "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml>caf\xE9</opml>", ifkOpml,
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml>caf\xEF\xBF\xBD</opml>"},
      {"opml naming iso-8859-1 keeps the codec's decoding",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><opml>caf\xE9</opml>", ifkOpml,
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><opml>" + Cafe + "</opml>"},
      {"opml without a declaration before the root", "<opml>caf\xE9</opml><?xml encoding=\"UTF-8\"?>", ifkOpml,
       "<opml>" + Cafe + "</opml><?xml encoding=\"UTF-8\"?>"},
      {"valid utf-8 opml", "<?xml version=\"1.0\"?><opml>" + Cafe + "</opml>", ifkOpml,
       "<?xml version=\"1.0\"?><opml>" + Cafe + "</opml>"},
      {"freemind is always utf-8", "<map>caf\xE9</map>", ifkFreeMind, "<map>caf\xEF\xBF\xBD</map>"},
      {"a text outline never is", "caf\xE9", ifkTextOutline, Cafe},
      {"a mark decides whatever the format",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       ifkFreeMind, "a"},
      {"freemind in utf-16 without a mark", Utf16LE("<map/>"), ifkFreeMind, "<map/>"},
      {"opml in utf-16 without a mark naming utf-8", Utf16LE("<?xml encoding='utf-8'?><opml/>"), ifkOpml,
       "<?xml encoding='utf-8'?><opml/>"},
  };
  for (auto& C : Cases) {
    iwtest::WriteFile(F, C.Bytes);
    EXPECT_EQ(LoadXmlImportText(F, C.Kind), C.Expected) << C.Name;
  }
  // The broken attribute comes after a complete declaration and must not matter; in the next file
  // the declaration's own quote is left open, and that throws.
  iwtest::WriteFile(F, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b='\xE9\"/>");
  EXPECT_NO_THROW(LoadXmlImportText(F, ifkOpml));
  iwtest::WriteFile(F, "<?xml encoding=\"UTF-8?><opml/>");
  EXPECT_ANY_THROW(LoadXmlImportText(F, ifkOpml));  // parse errors pass to the caller
}

TEST(ImportSniffing, RecognisesOpmlText) {
  // Comments, a DOCTYPE and line breaks may stand between the declaration and the root, and the
  // root's case is ignored. Another processing instruction, stray text or a malformed root tag
  // gives false.
  struct {
    const char* Text;
    bool Expected;
  } Cases[] = {
      {"<?xml version=\"1.0\"?><opml version=\"2.0\"><body/></opml>", true},
      {"<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<!DOCTYPE opml>\r\n<OPML/>", true},
      {"<?xml version=\"1.0\"?><?xml-stylesheet href='x'?><opml/>", false},
      {"<opml/>", false},
      {"<!-- c --><?xml version=\"1.0\"?><opml/>", false},
      {"<?xml version=\"1.0\"?><map/>", false},
      {"<?xml version=\"1.0\"?>text<opml/>", false},
      {"<?xml version=\"1.0\"?>", false},
      {"<?xml version=\"1.0\"?><opml a='1' a=\"/>", false},
      {"just some words", false},
      {"", false},
  };
  for (auto& C : Cases) EXPECT_EQ(IsOpmlText(C.Text), C.Expected) << C.Text;
}
