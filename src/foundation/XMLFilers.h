// XML text to tree and back: the pull parser, the tree reader, the line writer and the filer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HVXMLDOM.h"
#include "platform/SysUtils.h"

namespace iw {

class TTextStream;

// A syntax error of the input ("Error %s in line %d col %d"), or a tree the writer refuses to
// write because the text would not be well-formed XML (Line and Column 0).
class EHVXMLException : public Exception {
 public:
  EHVXMLException(std::string_view AReason, int ALine, int AColumn);
  explicit EHVXMLException(std::string AMessage) : Exception(std::move(AMessage)) {}
  std::string Reason;
  int Line = 0;
  int Column = 0;
};

// Input nested deeper than this is refused, so that code walking a tree read from a file may
// recurse without fear of the stack.
constexpr int MaxXMLNestingDepth = 1024;
// Input that would make more nodes (elements, texts, instructions) than this is refused before
// they are made. Real documents stay far below: a richly styled map of 100 000 topics makes about
// a million. At this bound a tree takes about 650 MB.
constexpr size_t MaxXMLNodeCount = 4'000'000;
// The writer indents lines by one TAB per level up to this level and no further, so that the text
// of a deep tree grows with its size, not with the square of its depth.
constexpr int MaxXMLIndentLevel = 32;
// A tag with more attributes than this is refused. Real tags hold a few dozen; the bound keeps one
// hostile tag from taking the memory a whole document may take.
constexpr int MaxXMLAttributes = 10'000;

// The five special characters become references. Characters XML 1.0 cannot carry (the controls
// below 32 other than TAB, LF and CR, U+FFFE and U+FFFF) are dropped; invalid UTF-8 becomes
// U+FFFD. With EscapeControls TAB, LF and CR become "&#x9;", "&#xA;" and "&#xD;" (attribute values,
// where a reader would otherwise normalise them to blanks).
std::string XMLEncodeText(std::string_view S, bool EscapeControls);
// Resolves "&amp;", "&lt;", "&gt;", "&apos;", "&quot;" (ignoring case) and numeric references
// ("&#65;", "&#x41;"); anything else (a reference to an entity this reader does not know too), a malformed reference
// and a reference to a code XML cannot carry (0, a surrogate, beyond U+10FFFF) stay as written. A text with an "&" ends
// at its first NUL.
std::string XMLDecodeText(std::string_view S);
// The text of an XML document's bytes. A byte-order mark decides (UTF-16 BE and UTF-32 raise
// EUnsupportedTextEncoding). Without one, UTF-16 of either byte order is read as such when the
// document begins with "<?" in it or DetectUnmarkedUtf16 finds it; else the encoding the XML
// declaration names decides: UTF-8 when it names none or has none (invalid UTF-8 becomes U+FFFD),
// Windows-1252 for that code page, ISO-8859-1 and ASCII, the rule for plain text (TryDecodeText)
// for any other.
std::string DecodeXMLBytes(std::string_view Bytes);
// The same for bytes the caller gives up: valid UTF-8, the usual case, is taken as it is, not copied.
std::string DecodeXMLBytes(std::string&& Bytes);
// True for a name of the XML 1.0 Name production.
bool IsValidXMLName(std::string_view S) noexcept;

enum class TXMLTokenKind : uint8_t {
  xtkEnd = 0,
  xtkStartTag = 1,     // "<" through ">"
  xtkEmptyTag = 2,     // "<" through "/>"
  xtkEndTag = 3,       // "</" through ">"
  xtkComment = 4,      // "<!--" through "-->"
  xtkInstruction = 5,  // "<?" through "?>"
  xtkCharData = 6,     // the text with references resolved
  xtkCData = 7,        // "<![CDATA[" through "]]>", as written
  xtkDocType = 9,      // "<!DOCTYPE" through its closing ">"
};

// A pull parser over one in-memory text that hands out one token at a time. The text ends at its
// first NUL character.
class TXMLParser {
 public:
  TXMLParser() = default;
  // Makes Text the input and rewinds.
  void SetText(std::string Text);
  // The same without a copy: Text must outlive the parsing.
  void SetTextView(std::string_view Text);
  // Decodes the bytes as DecodeXMLBytes does and makes the result the input.
  void LoadFromBytes(std::string_view Bytes);

  // Reads the next token and returns its kind; xtkEnd at the end. Raises EHVXMLException.
  TXMLTokenKind Next();
  TXMLTokenKind GetTokenKind() const { return FTokenKind; }
  // Valid until the next call of Next or SetText.
  std::string_view GetTokenText() const { return FTokenText; }

  // For a start tag, empty-element tag or processing instruction: the first word into Name and
  // the attributes into Attributes (added with SetValue, so a repeated name keeps its first place
  // and takes the later value).
  void GetTagAttributes(std::string& Name, TDictionary& Attributes);
  std::string GetTagNameOnly();
  // A fast read of the tag's first word, without its attributes.
  std::string GetTagName() const;
  // Line and column (both from 1) of the next character to read.
  void GetPosition(int& Column, int& Line) const;
  [[noreturn]] void Error(std::string_view Reason) const;
  // Raises the error for the character at Offset (0-based) of the input.
  [[noreturn]] void ErrorAt(std::string_view Reason, size_t Offset) const;

 private:
  friend class TXMLReader;
  void PositionOf(size_t Offset, int& Column, int& Line) const;
  std::string_view TagInner() const;
  void ParseTag(std::string_view Inner, std::string& Name, TDictionary& Attributes);
  size_t ScanTagEnd(size_t From) const;
  size_t ScanDocTypeEnd(size_t From) const;
  void ReadCharData(size_t Start);

  std::string FOwned;
  const char* FText = "";
  size_t FSize = 0;
  size_t FPos = 0;
  TXMLTokenKind FTokenKind = TXMLTokenKind::xtkEnd;
  std::string_view FTokenText;
  std::string FDecoded;  // resolved text of the last character data token
  std::string FValue;    // scratch for attribute values
};

// Builds a tree from the parser's tokens.
class TXMLReader {
 public:
  TXMLReader(TXMLParser& Parser, TXMLDocument& Document) : FParser(Parser), FDocument(Document) {}
  // Clears the document and reads every token; on a syntax error the nodes read so far stay.
  // More than MaxNodes nodes raise EHVXMLException.
  void Read();

  size_t MaxNodes = MaxXMLNodeCount;

 private:
  void CountNode();
  size_t FNodes = 0;
  TXMLParser& FParser;
  TXMLDocument& FDocument;
};

// Writes a tree as lines (one tag or text per line) to a text stream. It refuses, with
// EHVXMLException, what would not be well-formed XML: an element or attribute name that is not
// an XML name, a second root element and text other than white space outside the root.
class TXMLWriter {
 public:
  explicit TXMLWriter(TTextStream& Stream) : FStream(Stream) {}
  virtual ~TXMLWriter() = default;
  void WriteDocument(const TXMLDocument& Document);
  // One subtree at the current level.
  virtual void WriteElement(const TXMLElement& Element);
  void WriteElementAt(const TXMLElement& Element, int Level);

  bool Indent = true;
  bool LowerCase = true;

 private:
  void AppendIndent();
  // The indented start tag in FLine; Empty closes it at once.
  void AppendStartTag(const TXMLElement& E, bool Empty);
  void WriteTagLine(const TXMLElement& E, bool Empty);
  // The element with its text on one line, when its layout asks for that and it holds only text.
  bool WriteInlineLine(const TXMLElement& E);
  void WriteEndTagLine(const TXMLElement& E);
  void WriteTextLine(const TXMLElement& E);
  void AppendName(std::string_view Name, bool Lower);

  TTextStream& FStream;
  int FLevel = 0;
  std::string FLine;
  std::vector<int> FLastValue;  // per attribute of the tag being written: the pair whose value it takes
};

// Loads and saves whole documents. A load clears the document only once the input has been read
// and decoded, so an input that cannot be opened or decoded leaves the document as it was.
class TXMLFiler {
 public:
  TXMLFiler() = delete;
  static void LoadFromFile(const std::string& FileName, TXMLDocument& Document);
  // A resource of the program's bundle, e.g. "/ideaweave/urlmap.xml".
  static void LoadFromResource(const std::string& ResourcePath, TXMLDocument& Document);
  static void LoadFromString(std::string_view Text, TXMLDocument& Document);
  // UTF-8 with the byte-order mark, CR LF line ends; the file is replaced atomically.
  static void SaveToFile(const std::string& FileName, const TXMLDocument& Document);
  // Every line, the last included, followed by CR LF.
  static std::string SaveToString(const TXMLDocument& Document);
  static void SaveToTextStream(TTextStream& Stream, const TXMLDocument& Document);
  // One subtree, indented and with lower-case element names, its nesting level starting at Level.
  static std::string ElementToText(const TXMLElement& Element, int Level);
};

}  // namespace iw
