// Import text sniffing.
#include "foundation/OpmlImportUtils.h"

#include "foundation/ClassEx.h"
#include "foundation/XMLFilers.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// The pseudo-attribute "encoding" of the first processing instruction when it comes before any
// character data or tag; empty otherwise.
std::string FirstInstructionEncoding(const std::string& Text) {
  TXMLParser Parser;
  Parser.SetText(Text);
  for (;;) {
    // Each pass takes one token; a tag, character data or the end of the text stops the search, so
    // the loop cannot run on.
    switch (Parser.Next()) {
      case TXMLTokenKind::xtkInstruction: {
        std::string Name;
        TDictionary Attributes;
        Parser.GetTagAttributes(Name, Attributes);
        // The first instruction decides, whatever its name; an encoding named in a later one is
        // not looked at.
        return Attributes.GetValue("encoding");
      }
      case TXMLTokenKind::xtkCharData:
      case TXMLTokenKind::xtkStartTag:
      case TXMLTokenKind::xtkEmptyTag:
      case TXMLTokenKind::xtkEnd:
        return std::string();
      default:
        break;
    }
  }
}

}  // namespace

std::string LoadXmlImportText(const std::string& FileName, int FormatKind) {
  // The raw bytes are kept beside the decoded text because the UTF-8 case below decodes them a
  // second time.
  const std::string Bytes = ReadFileBytes(FileName);
  TTextEncodingKind Kind;
  std::string Text = DecodeText(Bytes, &Kind);
  // Only tekAnsi with no sign of unmarked UTF-16 goes on; every other result of DecodeText is
  // final.
  if (Kind != TTextEncodingKind::tekAnsi || DetectUnmarkedUtf16(Bytes) != TTextEncodingKind::tekAnsi) return Text;
  bool AsUtf8 = false;
  if (FormatKind == ifkOpml)
    AsUtf8 = SameTextAscii(FirstInstructionEncoding(Text), "UTF-8");
  else if (FormatKind == ifkFreeMind)
    AsUtf8 = true;
  if (!AsUtf8) return Text;
  // Without a mark, as LoadUtf8File reads it: up to the first zero byte.
  return SanitizeUtf8(std::string_view(Bytes).substr(0, Bytes.find('\0')));
}

bool IsOpmlText(std::string_view Text) {
  try {
    TXMLParser Parser;
    Parser.SetTextView(Text);
    bool SeenDeclaration = false;
    for (;;) {
      TXMLTokenKind Kind = Parser.Next();
      if (!SeenDeclaration) {
        // The very first token must be the xml instruction, so anything reported before it gives
        // false.
        if (Kind != TXMLTokenKind::xtkInstruction || !SameTextAscii(Parser.GetTagName(), "xml")) return false;
        SeenDeclaration = true;
        continue;
      }
      switch (Kind) {
        case TXMLTokenKind::xtkInstruction:
          // Further instructions pass only under the name xml; a stylesheet instruction before the
          // root element therefore gives false.
          if (!SameTextAscii(Parser.GetTagName(), "xml")) return false;
          break;
        case TXMLTokenKind::xtkCharData:
        case TXMLTokenKind::xtkEnd:
          return false;
        case TXMLTokenKind::xtkStartTag:
        case TXMLTokenKind::xtkEmptyTag:
          // The first tag settles the answer, and the rest of the text is not parsed.
          return SameTextAscii(Parser.GetTagNameOnly(), "opml");
        default:
          break;
      }
    }
  } catch (const EHVXMLException&) {
    return false;
  }
}

}  // namespace iw
