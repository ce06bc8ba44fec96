// Reading XML text into trees and writing trees back: tokens, references, errors, the line
// format, what the writer refuses, and round trips checked by xmllint.
#include "foundation/XMLFilers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "TestKit.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/StartDocumentPrefetch.h"
#include "foundation/TextStrm.h"
#include "platform/Files.h"
#include "platform/Utf8.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Defined only in builds where the compiler reports the address sanitizer. The memory test at the
// end of the file reads the sanitizer's count of allocated bytes and skips itself without this
// macro. The outer test on __has_feature has to stand on a line of its own, because a compiler
// without that macro could not evaluate the inner condition.
#define IW_ALLOCATION_COUNTS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

using namespace iw;

namespace {

// One node per line, two blanks of indent per level, texts quoted with escapes.
std::string Dump(const TXMLElement& Node, int Depth = 0);

// Writes the node's own line, then lets Dump add its children one level deeper, so the two
// functions call each other down the tree. The recursion uses one pair of calls per level, which
// suits the shallow trees compared here but not the very deep ones, whose tests walk in a loop or
// compare sizes.
std::string DumpNode(const TXMLElement* C, int Depth) {
  std::string Out;
  {
    Out.append(static_cast<size_t>(2 * Depth), ' ');
    std::string Q;
    // An element's own line shows its name and attributes but no text, so the loop runs over an
    // empty string for elements and Q stays empty.
    for (char Ch : C->Kind == TXMLNodeKind::xnkElement ? std::string() : C->Text) {
      if (Ch == '\r')
        Q += "\\r";
      else if (Ch == '\n')
        Q += "\\n";
      else if (Ch == '\t')
        Q += "\\t";
      else
        Q += Ch;
    }
    switch (C->Kind) {
      case TXMLNodeKind::xnkElement:
        Out += "<" + C->Name;
        for (auto& P : C->Attributes) {
          std::string V;
          // Values show line breaks as escapes but leave a TAB as it is, unlike the texts above.
          // An expected dump therefore holds a real TAB inside an attribute value and a backslash
          // with a t inside a quoted text.
          for (char Ch : P.Value)
            V += Ch == '\r' ? std::string("\\r") : Ch == '\n' ? std::string("\\n") : std::string(1, Ch);
          Out += " " + P.Name + "=\"" + V + "\"";
        }
        Out += ">";
        break;
      case TXMLNodeKind::xnkText:
        Out += "#text \"" + Q + "\"";
        break;
      case TXMLNodeKind::xnkInstruction:
        Out += "#pi " + C->Name + " \"" + Q + "\"";
        break;
      case TXMLNodeKind::xnkDTD:
        Out += "#dtd \"" + Q + "\"";
        break;
      default:
        // A node kind without a case of its own still leaves a line, so an unexpected node makes
        // the comparison fail instead of going unnoticed.
        Out += "#other";
    }
    Out += "\n";
    Out += Dump(*C, Depth + 1);
  }
  return Out;
}

// Shows the children but not the node itself. Dump of a document thus lists declaration, DTD and
// roots from column 0, while DumpNode of the root element leaves the prolog out.
std::string Dump(const TXMLElement& Node, int Depth) {
  std::string Out;
  for (auto& C : Node.GetChildren()) Out += DumpNode(C.get(), Depth);
  return Out;
}

std::string Parse(const std::string& Text) {
  TXMLDocument Doc;
  TXMLFiler::LoadFromString(Text, Doc);
  return Dump(Doc);
}

// Returns the full message of a syntax error, or "no error" when the text was read. Only
// EHVXMLException is caught; an exception of any other type goes on to the test framework and
// fails the test.
std::string ParseError(const std::string& Text) {
  TXMLDocument Doc;
  try {
    TXMLFiler::LoadFromString(Text, Doc);
  } catch (const EHVXMLException& E) {
    return E.Message;
  }
  return "no error";
}

// Runs xmllint over the files; empty when it accepted all of them without a message.
std::string XmlLint(const std::vector<std::string>& Files) {
  std::string Cmd = "xmllint --noout";
  // The single quotes keep a path with blanks together as one argument of the shell command.
  for (auto& F : Files) Cmd += " '" + F + "'";
  // popen hands back only standard output, and xmllint reports problems on standard error, so the
  // two streams are joined to make the messages visible to the loop below.
  Cmd += " 2>&1";
  FILE* P = ::popen(Cmd.c_str(), "r");
  if (!P) return "cannot run xmllint";
  std::string Out;
  char Buf[4096];
  size_t N;
  while ((N = std::fread(Buf, 1, sizeof Buf, P)) > 0) Out.append(Buf, N);
  int Rc = ::pclose(P);
  // Callers take an empty result as success. A run that fails silently therefore gets a text of
  // its own, or its exit status would be lost.
  if (Rc != 0 && Out.empty()) Out = "xmllint failed";
  return Out;
}

bool HaveXmlLint() {
  // The shell returns a non-zero status when it cannot find the program, so this is true only
  // where xmllint can be started.
  return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

}  // namespace

// The rule behind the table: what cannot be resolved stays in the text exactly as written, and
// reading goes on. Names match in any case, but the x of a hexadecimal number must be small, so
// &#x41; would be A while &#X41; stays. Numbers outside the range of characters stay too: 0, the
// surrogate D800 and 110000, one above the last code point. A number in range becomes UTF-8:
// 128512 is U+1F600, the bytes F0 9F 98 80.
TEST(XMLReader, CharacterDataAndReferences) {
  struct {
    const char* Name;
    const char* Input;
    const char* Text;  // the text child of <a>
  } Cases[] = {
      {"predefined inside", "<a>x &amp; y</a>", "x & y"},
      {"predefined at the start", "<a>&amp;b</a>", "&b"},
      {"any case", "<a>&AMP;&Lt;&gT;&apos;&QUOT;</a>", "&<>'\""},
      {"numeric at the start", "<a>&#65;B</a>", "AB"},
      {"hexadecimal at the start", "<a>&#x263A;!</a>", "\xE2\x98\xBA!"},
      {"numeric inside", "<a>x&#65;</a>", "xA"},
      {"upper-case X stays", "<a>x&#X41;</a>", "x&#X41;"},
      {"astral by number", "<a>&#128512;</a>", "\xF0\x9F\x98\x80"},
      {"surrogate stays", "<a>&#xD800;</a>", "&#xD800;"},
      {"zero stays", "<a>&#0;</a>", "&#0;"},
      {"beyond unicode stays", "<a>&#x110000;</a>", "&#x110000;"},
      {"malformed number stays", "<a>&#12a;</a>", "&#12a;"},
      {"unknown name inside stays", "<a>x&nbsp;y</a>", "x&nbsp;y"},
      {"unknown name at the start stays", "<a>&nbsp;y</a>", "&nbsp;y"},
      {"unknown name alone stays", "<a>&nbsp;</a>", "&nbsp;"},
      {"unknown names before a predefined one stay", "<a>&e;&amp;&f;</a>", "&e;&&f;"},
      {"lone ampersand inside", "<a>x & y</a>", "x & y"},
      {"lone ampersand at the start", "<a>& b</a>", "& b"},
      {"unknown reference cut by a tag", "<a>&b <c>;</c></a>", "&b"},
      {"cdata taken as written", "<a><![CDATA[ x &amp; <y> ]]></a>", "x &amp; <y>"},
      {"blanks kept, only the writer's line break trimmed", "<a>\r\n  x \r\n\t</a>", "  x "},
      {"text beginning with a line break", "<a>\r\n\r\nx\r\n</a>", "\r\nx"},
  };
  // The last two rows show how much white space goes. One line break after the start tag is
  // removed, and the last line break with the indent behind it: CR LF, two blanks, x, blank, CR
  // LF, TAB leaves two blanks, x, blank. Of two leading line breaks the second belongs to the text
  // and stays.
  for (auto& C : Cases) {
    TXMLDocument Doc;
    TXMLFiler::LoadFromString(C.Input, Doc);
    // ASSERT ends the test here when no root was read, since the next line goes through the
    // pointer.
    ASSERT_NE(Doc.GetDocumentElement(), nullptr) << C.Name;
    EXPECT_EQ(Doc.GetDocumentElement()->GetText(), C.Text) << C.Name;
  }
  EXPECT_EQ(XMLDecodeText("a&amp;b&#x42;&bogus;&"), "a&bB&bogus;&");
  // The length is given because a string built from a plain literal would end at the NUL: 7
  // characters, the NUL and 4 more make 12. Without a reference in it the text comes back whole,
  // NUL included.
  EXPECT_EQ(XMLDecodeText(std::string("no refs\0here", 12)), std::string("no refs\0here", 12));
  // Once there is a reference to decode, the NUL ends the text: of the 11 bytes only the first
  // reference is decoded, and the second one behind the NUL is gone.
  EXPECT_EQ(XMLDecodeText(std::string("&amp;\0&amp;", 11)), "&");
}

// Expected strings are dumps, in which quotes inside values are not escaped. Names are compared
// without regard to case: c="1" followed by C='2' leaves one pair, with the first spelling and the
// second value. A quote belongs to the name when it follows without a blank, so d"v" is a name
// with an empty value, while b "v" with a blank gives b the value v.
TEST(XMLReader, TagsAndAttributes) {
  struct {
    const char* Name;
    const char* Input;
    const char* Dump;
  } Cases[] = {
      {"single quotes hold a greater-than sign", "<a b='x>y' c=\"p>q\"/>", "<a b=\"x>y\" c=\"p>q\">\n"},
      {"quotes of the other kind inside", "<a b='say \"hi\"' c=\"it's\"/>", "<a b=\"say \"hi\"\" c=\"it's\">\n"},
      {"name without value, repeated name, value without =", "<a b c=\"1\" C='2' d\"v\"/>",
       "<a b=\"\" c=\"2\" d\"v\"=\"\">\n"},
      {"value straight after the name", "<a b \"v\"/>", "<a b=\"v\">\n"},
      {"references in values", "<a v=\"&lt;&#x9;&#xA;&#xD;&amp;\"/>", "<a v=\"<\t\\n\\r&\">\n"},
      {"apostrophe inside a word", "<a don't/>", "<a don't=\"\">\n"},
      {"end tag in another case", "<A></a>", "<A>\n"},
      {"white space between tags makes no text", "<r>\r\n\t<c/>\r\n</r>", "<r>\n  <c>\n"},
      {"comments are dropped", "<r><!-- x --><c/><!----></r>", "<r>\n  <c>\n"},
      {"several roots and text outside", "x<a/><b/>y", "#text \"x\"\n<a>\n<b>\n#text \"y\"\n"},
      {"instructions go to the document", "<r><?pi data?></r>", "<r>\n#pi Instruction \"<?pi data?>\"\n"},
  };
  for (auto& C : Cases) EXPECT_EQ(Parse(C.Input), C.Dump) << C.Name;
  // A NUL between elements counts as the end of the document, so the second root is not read and
  // there is no error. Inside an open element the same byte is an error, as the table of syntax
  // errors shows.
  EXPECT_EQ(Parse(std::string("<a/>\0<b/>", 9)), "<a>\n");
}

// One document object is loaded several times here, which also shows that each load starts from a
// clean state and does not add to what was there.
TEST(XMLReader, PrologAndDocumentType) {
  TXMLDocument Doc;
  // The internal subset holds two false ends: a ]> inside the quoted entity value, and another in
  // the comment after a lone apostrophe. The reader has to skip quoted strings and comments, and
  // must not take the apostrophe in the comment for an opening quote. The real end is the ] with a
  // blank before its >.
  TXMLFiler::LoadFromString(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes'?>\r\n<?xml-stylesheet href=\"s\"?>\r\n"
      "<!DOCTYPE root SYSTEM \"r.dtd\" [\r\n <!ENTITY e \"]>\"> <!-- ' ]> -->\r\n] >\r\n<root/>\r\n",
      Doc);
  EXPECT_EQ(Doc.Version, "1.0");
  EXPECT_EQ(Doc.Encoding, "UTF-8");
  EXPECT_EQ(Doc.Standalone, "yes");
  EXPECT_EQ(Doc.Name, "root");
  // The four are the declaration, the stylesheet instruction, the DTD and the root. The line
  // breaks between them make no text nodes, or the indexes below would shift.
  ASSERT_EQ(Doc.GetChildCount(), 4);
  EXPECT_EQ(Doc.GetChild(0)->Name, "xml");
  EXPECT_EQ(Doc.GetChild(0)->Attributes.GetValue("standalone"), "yes");
  EXPECT_EQ(Doc.GetChild(1)->Name, "Instruction");  // not a declaration: no pseudo-attributes
  EXPECT_EQ(Doc.GetChild(1)->Attributes.GetCount(), 0);
  EXPECT_EQ(Doc.GetChild(2)->Kind, TXMLNodeKind::xnkDTD);
  EXPECT_EQ(Doc.GetChild(2)->Attributes.GetName(0), "root");
  EXPECT_EQ(Doc.GetDocumentElement()->Name, "root");

  TXMLFiler::LoadFromString("<!doctype html><html/>", Doc);
  EXPECT_EQ(Doc.Name, "html");
  TXMLFiler::LoadFromString("<r/>", Doc);
  // Without a DOCTYPE the name goes back to its default; "html" from the load before must not
  // survive.
  EXPECT_EQ(Doc.Name, "Document");
  // a CDATA terminator after the declaration does not end it early
  TXMLFiler::LoadFromString("<!DOCTYPE r [<!ELEMENT r ANY>]><r><![CDATA[x]]></r>", Doc);
  EXPECT_EQ(Doc.GetDocumentElement()->GetText(), "x");
}

// The position counts the characters up to and including the one where the error is found: an
// error at a token's first character names the column after it; at the end, the column after the
// last character.
TEST(XMLReader, SyntaxErrorsNameTheReasonAndPosition) {
  struct {
    const char* Name;
    // A std::string and not a plain pointer, because one row holds a NUL: 4 characters, the NUL
    // and the 4 of the end tag make its 9 bytes.
    std::string Input;
    const char* Message;
  } Cases[] = {
      {"mismatched end", "<a></b>", "Error Element start a does not match element end b in line 1 col 8"},
      {"end without start", "</a>", "Error Illegal element end in line 1 col 5"},
      {"end of input inside an element", "<a><b/>", "Error Unexpected end of document in line 1 col 8"},
      {"element type declaration", "<a>\r\n<!ELEMENT a>", "Error Unexpected entity in line 2 col 2"},
      {"unterminated tag", "<a>\n  <b c='>'", "Error Unterminated element in line 2 col 4"},
      {"unterminated comment", "<a><!-- x", "Error Unterminated element in line 1 col 5"},
      {"unterminated cdata", "<a><![CDATA[x", "Error Unterminated element in line 1 col 5"},
      {"unterminated instruction", "<?xml", "Error Unterminated element in line 1 col 2"},
      {"unterminated doctype", "<!DOCTYPE a", "Error Unterminated DTD in line 1 col 2"},
      {"unterminated internal subset", "<!DOCTYPE a [ <!ENTITY x 'y'> ",
       "Error Unterminated internal DTD in line 1 col 2"},
      {"value without a name", "<a =\"x\"/>", "Error Illegal attribute value definition in line 1 col 10"},
      {"quoted value first", "<a \"x\"/>", "Error Illegal attribute value definition in line 1 col 9"},
      {"unterminated value", "<?xml version=\"1.0?><a/>", "Error Unterminated value string in line 1 col 22"},
      {"NUL inside an element", std::string("<a>x\0</a>", 9), "Error Unexpected end of document in line 1 col 5"},
      {"columns count characters", "<\xC3\xA9></b>",
       "Error Element start \xC3\xA9 does not match element end b in line 1 col 8"},
  };
  for (auto& C : Cases) EXPECT_EQ(ParseError(C.Input), C.Message) << C.Name;

  TXMLDocument Doc;
  try {
    TXMLFiler::LoadFromString("<r>\r\n<a>\r\n</b>", Doc);
    FAIL();
  } catch (const EHVXMLException& E) {
    EXPECT_EQ(E.Line, 3);
    EXPECT_EQ(E.Column, 5);
    // Reason is the bare cause. Message wraps it as "Error", the reason, then "in line" and "col"
    // with the numbers, which is the form the table above expects.
    EXPECT_EQ(E.Reason, "Element start a does not match element end b");
  }
  // the nodes read before the error stay
  ASSERT_EQ(Doc.GetChildCount(), 1);
  // The one child of r is the element a, whose end tag was the wrong one. A failed parse thus
  // leaves a partly filled document behind, and a caller that needs the old content must load into
  // another one.
  EXPECT_EQ(Doc.GetChild(0)->GetChildCount(), 1);
}

TEST(XMLReader, RefusesMoreNodesThanTheLimitBeforeMakingThem) {
  const std::string Text = "<?xml version=\"1.0\"?><r>t<a/><b>u</b><![CDATA[v]]></r>";  // 7 nodes
  // The seven are the declaration, r, the text t, a, b, the text u inside b and the CDATA v. A
  // limit equal to the count still reads; one less is refused. End tags count for nothing.
  for (size_t Limit : {7u, 6u}) {
    SCOPED_TRACE(Limit);
    TXMLParser Parser;
    Parser.SetText(Text);
    TXMLDocument Doc;
    TXMLReader Reader(Parser, Doc);
    // The limit is a field of the reader and has to be set before Read, which is why parser and
    // reader are put together by hand here.
    Reader.MaxNodes = Limit;
    if (Limit == 7) {
      Reader.Read();
      // The direct children of r are t, a, b and v; the text u belongs to b.
      EXPECT_EQ(Doc.GetDocumentElement()->GetChildCount(), 4);
      continue;
    }
    try {
      Reader.Read();
      FAIL() << "no error";
    } catch (const EHVXMLException& E) {
      EXPECT_EQ(E.Reason, "Too many elements: a document may hold at most 6");
    }
  }
  // far above what real documents hold
  EXPECT_GE(MaxXMLNodeCount, 2'000'000u);
}

// Exactly the limit is allowed. The second text opens 100000 elements and closes none, so the
// reader must complain about the depth while going down, before it could meet the unexpected end
// of the document.
TEST(XMLReader, RefusesNestingDeeperThanTheLimit) {
  std::string Ok, TooDeep;
  for (int I = 0; I < MaxXMLNestingDepth; ++I) Ok += "<n>";
  for (int I = 0; I < MaxXMLNestingDepth; ++I) Ok += "</n>";
  TXMLDocument Doc;
  TXMLFiler::LoadFromString(Ok, Doc);
  EXPECT_EQ(Doc.GetDocumentElement()->Name, "n");
  for (int I = 0; I < 100000; ++I) TooDeep += "<n>";
  // rfind with start position 0 can match only at the very beginning, so this tests for a prefix.
  // The column is left out because it depends on the value of the limit.
  EXPECT_EQ(ParseError(TooDeep).rfind("Error Elements nested too deeply in line 1", 0), 0u);
}

TEST(XMLReader, ManyAttributesKeepTheirOrderAndRepeatsUpToTheLimit) {
  // Every name comes again later in capitals: the pair keeps its first place and takes the later
  // value, in a tag far longer than the short ones the direct search serves.
  const int Half = MaxXMLAttributes / 2;
  std::string Tag = "<e";
  for (int I = 0; I < Half; ++I) Tag += " a" + std::to_string(I) + "=\"x\"";
  for (int I = 0; I < Half; ++I) Tag += " A" + std::to_string(I) + "=\"" + std::to_string(I) + "\"";
  TXMLDocument Doc;
  TXMLFiler::LoadFromString(Tag + "/>", Doc);
  const TDictionary& A = Doc.GetDocumentElement()->Attributes;
  ASSERT_EQ(A.GetCount(), Half);
  for (int I : {0, 1, Half / 2, Half - 1}) {
    EXPECT_EQ(A.GetName(I), "a" + std::to_string(I));
    EXPECT_EQ(A.GetValueAt(I), std::to_string(I));
  }

  // the same holds for a tree whose dictionary repeats names: written once, the last value
  TXMLElement* E = Doc.GetDocumentElement();
  // Add on the dictionary appends without looking for the name, so A7 now stands beside a7. The
  // merging happens in the writer, which ignores case as the reader does: the pair stays at place
  // 7 and takes the value "late".
  E->Attributes.Add("A7", "late");
  Doc.WriteProlog = false;
  TXMLDocument Back;
  TXMLFiler::LoadFromString(TXMLFiler::SaveToString(Doc), Back);
  EXPECT_EQ(Back.GetDocumentElement()->Attributes.GetCount(), Half);
  EXPECT_EQ(Back.GetDocumentElement()->Attributes.GetValueAt(7), "late");

  // a full tag reads; one more distinct name is refused with its reason
  std::string Full = "<e";
  // Names without values are enough, as each becomes a pair with an empty value. The limit applies
  // to distinct names: exactly MaxXMLAttributes of them are read, and the further name b is the
  // one refused.
  for (int I = 0; I < MaxXMLAttributes; ++I) Full += " a" + std::to_string(I);
  EXPECT_EQ(ParseError(Full + "/>"), "no error");
  EXPECT_EQ(
      ParseError(Full + " b/>").rfind("Error Too many attributes: an element may hold at most 10000 in line 1", 0), 0u);
}

TEST(XMLFiler, DecodesByMarkThenByTheDeclaredEncoding) {
  const std::string Text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE6\x97\xA5\xE6\x9C\xAC";  // "Grüße 日本"
  // The byte FF occurs nowhere in valid UTF-8. With UTF-8 declared, or nothing declared, it must
  // become the replacement character U+FFFD while the rest stays. One bad byte must not turn the
  // whole text into Windows-1252.
  const std::string Damaged = Text + "\xFF";
  const std::string R = "\xEF\xBF\xBD";
  auto Doc = [](std::string_view Declaration, std::string_view Content) {
    return std::string(Declaration) + "<a>" + std::string(Content) + "</a>";
  };
  // UTF-16 code units without a mark in the byte order of Order.
  auto Utf16 = [](std::u16string_view Units, TTextEncodingKind Order) {
    std::string Out;
    for (char16_t C : Units) {
      // For the letter U+00FC the low byte is FC and the high byte 00, so little-endian gives FC
      // 00 and big-endian 00 FC.
      const char Low = static_cast<char>(C & 0xFF), High = static_cast<char>(C >> 8);
      Out += Order == TTextEncodingKind::tekUtf16BE ? std::string{High, Low} : std::string{Low, High};
    }
    return Out;
  };
  const std::u16string Declared16 = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u00FC</a>";
  // Mostly CJK: the declaration alone shows the encoding.
  const std::u16string Cjk16 = u"<?xml?><a>" + std::u16string(40, u'\u65E5') + u"</a>";
  std::string Cjk;
  for (int I = 0; I < 40; ++I) Cjk += "\xE6\x97\xA5";
  const auto LE = TTextEncodingKind::tekUtf16LE, BE = TTextEncodingKind::tekUtf16BE;
  struct {
    const char* Name;
    std::string Bytes;
    std::string Text;
  } Cases[] = {
      {"declared utf-8, one invalid byte", Doc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", Damaged), Text + R},
      {"no declaration, one invalid byte", Doc("", Damaged), Text + R},
      {"declaration without encoding", Doc("<?xml version='1.0'?>", "caf\xE9"), "caf" + R},
      {"declared windows-1252", Doc("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "caf\xE9 \x80"),
       "caf\xC3\xA9 \xE2\x82\xAC"},
      {"declared iso-8859-1", Doc("<?xml version=\"1.0\" encoding='ISO-8859-1' ?>", "caf\xE9"), "caf\xC3\xA9"},
      {"utf-8 mark decides", "\xEF\xBB\xBF" + Doc("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", Text), Text},
      {"utf-16 mark decides", std::string("\xFF\xFE<\0a\0>\0\xFC\0<\0/\0a\0>\0", 18), "\xC3\xBC"},
      {"utf-16le without mark", Utf16(Declared16, LE), "\xC3\xBC"},
      {"utf-16be without mark", Utf16(Declared16, BE), "\xC3\xBC"},
      {"utf-16le without mark, mostly cjk", Utf16(Cjk16, LE), Cjk},
      {"utf-16be without mark, mostly cjk", Utf16(Cjk16, BE), Cjk},
      {"unknown encoding, plain-text rule", Doc("<?xml version=\"1.0\" encoding=\"x-mac\"?>", "caf\xE9"),
       "caf\xC3\xA9"},
  };
  // The rows rank the sources: a byte order mark wins even over a declaration that names something
  // else, then comes the declared encoding, then UTF-8. An unknown encoding name is treated
  // differently from a missing one: the byte E9 is then read as é, not replaced.
  for (auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TXMLParser Parser;
    // LoadFromBytes decodes raw bytes first; SetText, used in other tests, takes text that is
    // UTF-8 already.
    Parser.LoadFromBytes(C.Bytes);
    TXMLDocument D;
    TXMLReader(Parser, D).Read();
    ASSERT_NE(D.GetDocumentElement(), nullptr);
    EXPECT_EQ(D.GetDocumentElement()->GetText(), C.Text);
    // Bytes given up decode alike.
    EXPECT_EQ(DecodeXMLBytes(std::string(C.Bytes)), DecodeXMLBytes(std::string_view(C.Bytes)));
  }
  // The bytes are a big-endian mark and one big-endian character. That combination is refused with
  // an exception, although big-endian text without a mark is read in the rows above.
  EXPECT_THROW(DecodeXMLBytes(std::string("\xFE\xFF\0<", 4)), EUnsupportedTextEncoding);
  // Valid UTF-8 given up is the text itself, not a copy of it.
  std::string Valid = Doc("<?xml version=\"1.0\" encoding=\"utf-8\"?>", std::string(4096, 'x') + Text);
  // The address must be taken before the move. The 4096 filler characters matter as well: a short
  // string may be stored inside the object itself, and moving it would change the address even
  // without a real copy.
  const char* const Buffer = Valid.data();
  const std::string Decoded = DecodeXMLBytes(std::move(Valid));
  // Both sides are plain character pointers, so this compares addresses and not contents.
  EXPECT_EQ(Decoded.data(), Buffer);
}

TEST(XMLParser, HandsOutTokens) {
  TXMLParser P;
  P.SetText("<?xml version=\"1.0\"?> <root a=\"1\">&lt;x<!--c--><![CDATA[d]]>&e;<e/></root >");
  std::vector<std::pair<TXMLTokenKind, std::string>> Tokens;
  while (P.Next() != TXMLTokenKind::xtkEnd) Tokens.emplace_back(P.GetTokenKind(), std::string(P.GetTokenText()));
  using K = TXMLTokenKind;
  std::vector<std::pair<TXMLTokenKind, std::string>> Expected = {
      {K::xtkInstruction, "<?xml version=\"1.0\"?>"},
      {K::xtkStartTag, "<root a=\"1\">"},
      {K::xtkCharData, "<x"},
      {K::xtkComment, "<!--c-->"},
      {K::xtkCData, "<![CDATA[d]]>"},
      {K::xtkCharData, "&e;"},
      {K::xtkEmptyTag, "<e/>"},
      {K::xtkEndTag, "</root >"},
  };
  // Character data comes out decoded, with an unknown reference left alone, while comments and
  // CDATA keep their delimiters. The blank between the declaration and the root makes no token.
  EXPECT_EQ(Tokens, Expected);

  // SetText starts the parser afresh after it has reached the end of the earlier text. The tag is
  // left open on purpose: the parser alone does not match start and end tags, that is the reader's
  // work.
  P.SetText("<root a=\"1\" b='2'>");
  ASSERT_EQ(P.Next(), TXMLTokenKind::xtkStartTag);
  EXPECT_EQ(P.GetTagName(), "root");
  EXPECT_EQ(P.GetTagNameOnly(), "root");
  std::string Name;
  TDictionary Attrs;
  P.GetTagAttributes(Name, Attrs);
  EXPECT_EQ(Attrs.GetText(), "a=1\r\nb=2\r\n");
  int Col, Line;
  P.GetPosition(Col, Line);
  // The tag has 18 characters and the position is the one after them.
  EXPECT_EQ(Col, 19);
  EXPECT_EQ(Line, 1);
}

TEST(XMLWriter, LineFormat) {
  TXMLDocument Doc;
  // An empty document still gets its prolog, with the default name in the DOCTYPE.
  EXPECT_EQ(TXMLFiler::SaveToString(Doc), "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Document>\r\n");

  // Unless PreserveCase is set, element names are written in small letters: Root becomes root,
  // while the attribute name Mixed keeps its capitals.
  TXMLElement* Root = TXMLElement::Create(Doc, "Root");
  // CR, LF and TAB in a value must be written as numeric references, because an XML parser turns
  // the literal characters into blanks when it normalizes attribute values. In texts they are
  // written as they are.
  Root->Attributes.Add("Mixed", "a\r\n\"<&>'\t");
  TXMLElement* Child = TXMLElement::Create(*Root, "child");
  TXMLElement::Create(*Child, "grand");
  Child->AddText("text & <more>");
  // An empty text still takes a line, which puts two line breaks between the tags. The reader
  // trims both, so the node does not come back.
  TXMLElement::Create(*Root, "empty")->AddText("");
  Doc.Name = "root";
  Doc.Encoding = "UTF-8";
  EXPECT_EQ(TXMLFiler::SaveToString(Doc),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE root>\r\n"
            "<root Mixed=\"a&#xD;&#xA;&quot;&lt;&amp;&gt;&apos;&#x9;\">\r\n"
            "\t<child>\r\n\t\t<grand/>\r\ntext &amp; &lt;more&gt;\r\n\t</child>\r\n"
            "\t<empty>\r\n\r\n\t</empty>\r\n</root>\r\n");
  // Without the indent the line breaks remain, since they separate texts from tags. Text lines are
  // at column 0 in both formats: an indent in front of a text would be read back as part of it.
  Doc.SetIndent(false);
  Doc.WriteProlog = false;
  Doc.PreserveCase = true;
  EXPECT_EQ(TXMLFiler::SaveToString(Doc),
            "<Root Mixed=\"a&#xD;&#xA;&quot;&lt;&amp;&gt;&apos;&#x9;\">\r\n<child>\r\n<grand/>\r\n"
            "text &amp; &lt;more&gt;\r\n</child>\r\n<empty>\r\n\r\n</empty>\r\n</Root>\r\n");
  // The second argument is the level to start at, giving one TAB for child and two for grand. The
  // indent appears here although it was just switched off for the document.
  EXPECT_EQ(TXMLFiler::ElementToText(*Child, 1),
            "\t<child>\r\n\t\t<grand/>\r\ntext &amp; &lt;more&gt;\r\n\t</child>\r\n");

  // read back: the empty text is gone, everything else is as it was
  TXMLDocument Back;
  TXMLFiler::LoadFromString(TXMLFiler::SaveToString(Doc), Back);
  EXPECT_EQ(Dump(Back),
            "<Root Mixed=\"a\\r\\n\"<&>'\t\">\n  <child>\n    <grand>\n    #text \"text & <more>\"\n  <empty>\n");
}

TEST(XMLWriter, InlineTextSharesTheLineOfItsTagsAndReadsBackAsItWas) {
  TXMLDocument Doc;
  Doc.WriteProlog = false;
  TXMLElement* Root = TXMLElement::Create(Doc, "root");
  TXMLElement* Inline = TXMLElement::Create(*Root, "a");
  Inline->TextLayout = TXMLTextLayout::xtlInline;
  // Two text nodes in a row are written without anything between them, so they come back as one,
  // "x & <y> z".
  Inline->AddText("x & <y>");
  Inline->AddText(" z");
  // With an element among its children the text keeps lines of its own.
  TXMLElement* Mixed = TXMLElement::Create(*Root, "b");
  Mixed->TextLayout = TXMLTextLayout::xtlInline;
  TXMLElement::Create(*Mixed, "c");
  Mixed->AddText("t");
  EXPECT_EQ(TXMLFiler::SaveToString(Doc),
            "<root>\r\n\t<a>x &amp; &lt;y&gt; z</a>\r\n\t<b>\r\n\t\t<c/>\r\nt\r\n\t</b>\r\n</root>\r\n");
  EXPECT_EQ(TXMLFiler::ElementToText(*Inline, 2), "\t\t<a>x &amp; &lt;y&gt; z</a>\r\n");

  TXMLDocument Back;
  TXMLFiler::LoadFromString(TXMLFiler::SaveToString(Doc), Back);
  const TXMLElement* Read = Back.ChildByPath({"root", "a"});
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(Read->GetText(), "x & <y> z");
}

TEST(XMLWriter, WritesOnlyWhatReadsBack) {
  TXMLDocument Doc;
  Doc.WriteProlog = false;
  TXMLElement* Root = TXMLElement::Create(Doc, "r");
  // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
  // follows, and b and d are such digits. The pieces hold 8 bytes; the length 9 takes in the
  // closing NUL as well. All four control characters vanish and the TAB becomes a reference.
  Root->Attributes.Add("v", std::string("a\x01"
                                        "b\0c\x1F"
                                        "d\t",
                                        9));
  // Nine bytes and the closing NUL. The two kinds of bad input are handled differently: characters
  // XML does not allow, here two NULs, 07 and U+FFFE, are dropped, while the byte FF, which is not
  // UTF-8 at all, becomes U+FFFD.
  Root->AddText(std::string("x\0y\x7\xEF\xBF\xBEz\xFF", 10));
  EXPECT_EQ(TXMLFiler::SaveToString(Doc), "<r v=\"abcd&#x9;\">\r\nxyz\xEF\xBF\xBD\r\n</r>\r\n");
  // The second argument chooses the rules for attribute values: true writes TAB, LF and CR as
  // references, false leaves them as they are.
  EXPECT_EQ(XMLEncodeText(std::string("\0\x1\t\n\r", 5), true), "&#x9;&#xA;&#xD;");
  EXPECT_EQ(XMLEncodeText(std::string("\0\x1\t\n\r", 5), false), "\t\n\r");

  // a name given twice is written once, in its first place, with the last value
  Root->Attributes.Add("V", "second");
  Root->Attributes.Add("w", "1");
  // The dictionary now holds v, V, w and v. The first place and spelling stay and the last value
  // wins, so v="third" comes before w. The 24 characters compared reach just past the start of the
  // text.
  Root->Attributes.Add("v", "third");
  EXPECT_EQ(TXMLFiler::SaveToString(Doc).substr(0, 24), "<r v=\"third\" w=\"1\">\r\nxyz");

  // a foreign encoding name cannot describe the UTF-8 the writer produces
  TXMLDocument Latin;
  // LoadFromString takes text that is decoded already, so the é is given in UTF-8 in spite of the
  // declared encoding, which is only remembered as a property.
  TXMLFiler::LoadFromString("<?xml version='1.0' encoding='ISO-8859-1' standalone='maybe'?><a>\xC3\xA9</a>", Latin);
  EXPECT_EQ(Latin.Encoding, "ISO-8859-1");
  // The first 40 characters are the whole declaration with its line break. They show that the
  // standalone value "maybe", which is neither yes nor no, is not written.
  EXPECT_EQ(TXMLFiler::SaveToString(Latin).substr(0, 40), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
}

// Creating a node with a bad name does not fail; the check comes when the tree is written. Each
// case must be refused for a string and for a file, and a refused save must leave the existing
// file untouched.
TEST(XMLWriter, RefusesWhatCannotBeWellFormed) {
  struct {
    const char* Name;
    std::function<void(TXMLDocument&)> Build;
  } Cases[] = {
      {"blank in an element name", [](TXMLDocument& D) { TXMLElement::Create(D, "a b"); }},
      {"empty element name", [](TXMLDocument& D) { TXMLElement::Create(D, ""); }},
      {"name starting with a digit", [](TXMLDocument& D) { TXMLElement::Create(D, "1a"); }},
      {"less-than in a name", [](TXMLDocument& D) { TXMLElement::Create(D, "a<b"); }},
      {"greater-than in a name", [](TXMLDocument& D) { TXMLElement::Create(D, "a>b"); }},
      {"ampersand in a name", [](TXMLDocument& D) { TXMLElement::Create(D, "a&b"); }},
      {"quote in an attribute name", [](TXMLDocument& D) { TXMLElement::Create(D, "a")->Attributes.Add("x\"y", "1"); }},
      {"apostrophe in an attribute name",
       [](TXMLDocument& D) { TXMLElement::Create(D, "a")->Attributes.Add("x'y", "1"); }},
      {"invalid name deep inside",
       [](TXMLDocument& D) {
         TXMLElement* A = TXMLElement::Create(D, "a");
         TXMLElement::Create(*A, "b")->AddText("t");
         // The bad name comes after valid elements and a text, so a writer that sent its output
         // straight to the file would have destroyed the old content by then.
         TXMLElement::Create(*TXMLElement::Create(*A, "c"), "=");
       }},
      {"two roots",
       [](TXMLDocument& D) {
         TXMLElement::Create(D, "a");
         TXMLElement::Create(D, "b");
       }},
      {"text outside the root",
       [](TXMLDocument& D) {
         D.AddText("junk");
         TXMLElement::Create(D, "a");
       }},
      {"invalid doctype name",
       [](TXMLDocument& D) {
         D.Name = "x y";
         TXMLElement::Create(D, "a");
       }},
  };
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("keep.xml");
  iwtest::WriteFile(F, "old");
  for (auto& C : Cases) {
    TXMLDocument Doc;
    C.Build(Doc);
    EXPECT_THROW(TXMLFiler::SaveToString(Doc), EHVXMLException) << C.Name;
    EXPECT_THROW(TXMLFiler::SaveToFile(F, Doc), EHVXMLException) << C.Name;
    EXPECT_EQ(ReadFileBytes(F), "old") << C.Name;
  }
  int Files = 0;
  // Only keep.xml may be there, so no temporary file stays behind after a refused save. The cast
  // to void silences the warning about the unused loop variable.
  for (auto& E : std::filesystem::directory_iterator(Dir.Path())) ++Files, (void)E;
  EXPECT_EQ(Files, 1);
  // blank text outside the root is harmless
  TXMLDocument Doc;
  Doc.AddText(" \r\n");
  TXMLElement::Create(Doc, "a");
  EXPECT_NO_THROW(TXMLFiler::SaveToString(Doc));
}

TEST(XMLFiler, FilesCarryTheMarkAndAreReplacedAtomically) {
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("doc.xml");
  TXMLDocument Doc;
  Doc.Name = "map";
  TXMLElement::Create(Doc, "map")->AddText("caf\xC3\xA9");
  // SaveToFile puts the UTF-8 byte order mark in front of the text; SaveToString, compared in the
  // tests above, returns the text without one.
  TXMLFiler::SaveToFile(F, Doc);
  EXPECT_EQ(ReadFileBytes(F),
            "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE map>\r\n<map>\r\ncaf\xC3\xA9\r\n</map>\r\n");
  TXMLDocument Back;
  TXMLFiler::LoadFromFile(F, Back);
  EXPECT_EQ(Back.GetDocumentElement()->GetText(), "caf\xC3\xA9");

  // an input that cannot be decoded or opened leaves the document as it was
  iwtest::WriteFile(F, std::string("\xFE\xFF\0<", 4));
  // Opening and decoding come before the document is cleared, so these failures keep the old tree.
  // A syntax error is different: it is found while the new nodes are being added.
  EXPECT_THROW(TXMLFiler::LoadFromFile(F, Back), EUnsupportedTextEncoding);
  EXPECT_THROW(TXMLFiler::LoadFromFile(Dir.File("missing.xml"), Back), EFileError);
  EXPECT_EQ(Back.GetDocumentElement()->GetText(), "caf\xC3\xA9");
  // UTF-16 and Windows-1252 files
  iwtest::WriteFile(F, std::string("\xFF\xFE<\0a\0/\0>\0", 10));
  TXMLFiler::LoadFromFile(F, Back);
  EXPECT_EQ(Back.GetDocumentElement()->Name, "a");
  iwtest::WriteFile(F, "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>caf\xE9</a>");
  TXMLFiler::LoadFromFile(F, Back);
  EXPECT_EQ(Back.GetDocumentElement()->GetText(), "caf\xC3\xA9");
  EXPECT_THROW(TXMLFiler::LoadFromResource("/ideaweave/none.xml", Back), EResourceNotFound);
}

// A writer with one call per level would need 200000 nested calls here and run out of stack.
TEST(XMLFiler, DeepTreesAreWrittenWithoutRecursion) {
  TXMLDocument Doc;
  Doc.WriteProlog = false;
  Doc.SetIndent(false);
  TXMLElement* E = &Doc;
  for (int I = 0; I < 200000; ++I) E = TXMLElement::Create(*E, "n");
  E->AddText("leaf");
  std::string Text = TXMLFiler::SaveToString(Doc);
  // Each level takes 5 characters for its start tag with CR LF and 6 for its end tag, 11 in all,
  // and the text line "leaf" takes 6. This works only without the indent, which would add TABs for
  // every level.
  EXPECT_EQ(Text.size(), 200000u * 11 + 6);
  // The writer has no limit on depth but the reader has, so this text can be written and not read.
  EXPECT_THROW(TXMLFiler::LoadFromString(Text, Doc), EHVXMLException);
}

TEST(XMLWriter, DeepTreesAreIndentedNoFurtherThanTheLimitAndReadBack) {
  TXMLDocument Doc;
  Doc.WriteProlog = false;
  TXMLElement* E = &Doc;
  for (int I = 0; I < MaxXMLNestingDepth; ++I) E = TXMLElement::Create(*E, "n");
  E->Attributes.Add("leaf", "1");
  // Unlimited indenting would make the text grow with the square of the depth. Beyond
  // MaxXMLIndentLevel the lines stop moving to the right: the checks below want a line with
  // exactly that many TABs and none with more. A tag with its line break takes at most 6
  // characters, within the 8 allowed; the leaf's longer single line uses the room of two.
  const std::string Text = TXMLFiler::SaveToString(Doc);
  // each level adds two lines of at most the limit's TABs and a tag
  EXPECT_LE(Text.size(), static_cast<size_t>(MaxXMLNestingDepth) * 2 * (MaxXMLIndentLevel + 8));
  EXPECT_NE(Text.find("\r\n" + std::string(MaxXMLIndentLevel, '\t') + "<n>"), std::string::npos);
  EXPECT_EQ(Text.find(std::string(MaxXMLIndentLevel + 1, '\t')), std::string::npos);

  TXMLDocument Back;
  TXMLFiler::LoadFromString(Text, Back);
  int Depth = 0;
  const TXMLElement* B = &Back;
  // Each element has a single child, so following the first one reaches the leaf. The line breaks
  // and TABs between the tags must have made no text nodes, or the walk would end too early.
  while (B->GetChildCount() > 0) {
    B = B->GetChildren().front().get();
    ++Depth;
  }
  EXPECT_EQ(Depth, MaxXMLNestingDepth);
  EXPECT_EQ(B->Attributes.GetValue("leaf"), "1");
}

namespace {

// Random trees of names, attributes and texts with astral characters, line breaks and the five
// special characters; texts are never blank and never next to each other, the two things the
// line format does not keep.
class TTreeGenerator {
 public:
  // The generator's sequence is fixed by the C++ standard, so a seed that fails gives the same
  // tree again on the next run.
  explicit TTreeGenerator(unsigned Seed) : FRng(Seed) {}

  void Build(TXMLDocument& Doc) {
    // Half of the documents keep the default name and the others get a random one, to be written
    // in the DOCTYPE and read back from it.
    Doc.Name = Pick(2) ? "Document" : RandomName(true);
    TXMLElement* Root = TXMLElement::Create(Doc, RandomName(true));
    Fill(*Root, 0);
  }

 private:
  // Gives 0 to N - 1, and N must be above zero. The plain remainder keeps the numbers the same
  // everywhere, while the standard distributions may differ from library to library.
  int Pick(int N) { return static_cast<int>(FRng() % static_cast<unsigned>(N)); }

  std::string RandomName(bool Element) {
    // Start holds characters that may begin an XML name. Rest adds ones allowed only after the
    // first, such as digits, the hyphen, the dot and a combining accent. Both go beyond 16 bits,
    // with U+10000 at the start and U+E0000 inside. Element names have no capitals, because the
    // writer would change them to small letters.
    static const std::vector<std::string> Start = {"a", "z", "_", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x90\x80\x80", "q"};
    static const std::vector<std::string> Rest = {
        "a", "b", "0", "9", "-", ".", "_", "\xC2\xB7", "\xCC\x80", "\xF0\x9F\x98\x80", "\xF3\xA0\x80\x80"};
    std::string N = Start[static_cast<size_t>(Pick(static_cast<int>(Start.size())))];
    if (!Element && Pick(2)) N = "A" + N;  // attribute names keep their case
    for (int I = Pick(6); I > 0; --I) {
      N += Rest[static_cast<size_t>(Pick(static_cast<int>(Rest.size())))];
    }
    return N;
  }

  std::string RandomText() {
    // The pieces include text that looks like markup. A literal &amp; must come back as those five
    // characters and not as an ampersand, and ]]> must not appear unescaped in character data.
    static const std::vector<std::string> Pieces = {"a",
                                                    "Z",
                                                    " ",
                                                    "\t",
                                                    "\r",
                                                    "\n",
                                                    "\r\n",
                                                    "<",
                                                    ">",
                                                    "&",
                                                    "\"",
                                                    "'",
                                                    "&amp;",
                                                    "]]>",
                                                    "&#65;",
                                                    "\xC3\xA9",
                                                    "\xE2\x82\xAC",
                                                    "\xF0\x9F\x98\x80",
                                                    "\xF4\x8F\xBF\xBD",
                                                    "\xEF\xBF\xBD",
                                                    "\x7F",
                                                    "x y",
                                                    "--",
                                                    "?>"};
    std::string S;
    // Counting down to 0 inclusive gives 1 to 12 pieces, so the text is not empty.
    for (int I = Pick(12); I >= 0; --I) S += Pieces[static_cast<size_t>(Pick(static_cast<int>(Pieces.size())))];
    return S;
  }

  static bool IsBlank(const std::string& S) { return S.find_first_not_of(" \t\r\n") == std::string::npos; }

  void Fill(TXMLElement& E, int Depth) {
    std::vector<std::string> Used;
    for (int I = Pick(4); I > 0; --I) {
      std::string N = RandomName(false);
      bool Dup = false;
      // Names that differ only in case would be merged by the writer, and the tree read back would
      // have fewer attributes than the one built.
      for (auto& U : Used) Dup = Dup || SameTextAscii(U, N);
      if (Dup) continue;
      Used.push_back(N);
      E.Attributes.Add(N, Pick(5) ? RandomText() : std::string());
    }
    bool LastWasText = false;
    // Elements at depth 5 get no children, which ends the recursion; above that there are 0 to 4.
    for (int I = Depth < 5 ? Pick(5) : 0; I > 0; --I) {
      if (!LastWasText && Pick(2)) {
        std::string T = RandomText();
        // White space alone between tags makes no node when read, so a blank text gets a visible
        // character.
        if (IsBlank(T)) T += "x";
        E.AddText(T);
        LastWasText = true;
      } else {
        Fill(*TXMLElement::Create(E, RandomName(true)), Depth + 1);
        LastWasText = false;
      }
    }
  }

  std::mt19937 FRng;
};

}  // namespace

TEST(XMLRoundTrip, GeneratedTreesReadBackUnchangedAndPassXmlLint) {
  iwtest::TTempDir Dir;
  std::vector<std::string> Files;
  for (unsigned Seed = 1; Seed <= 300; ++Seed) {
    SCOPED_TRACE(Seed);
    TXMLDocument Doc;
    TTreeGenerator(Seed).Build(Doc);
    Doc.SetIndent(Seed % 2 == 0);
    const std::string Text = TXMLFiler::SaveToString(Doc);
    TXMLDocument Back;
    TXMLFiler::LoadFromString(Text, Back);
    ASSERT_NE(Back.GetDocumentElement(), nullptr);
    // Only the root elements are compared. The tree read back also has nodes for the declaration
    // and the DTD, which the built document does not have.
    EXPECT_EQ(DumpNode(Back.GetDocumentElement(), 0), DumpNode(Doc.GetDocumentElement(), 0));
    EXPECT_EQ(Back.Name, Doc.Name);
    // writing what was read gives the same text again
    Back.SetIndent(Doc.Indent);
    EXPECT_EQ(TXMLFiler::SaveToString(Back), Text);
    // One third of the files is written by SaveToFile, with the byte order mark, and another third
    // holds the plain string without it, so xmllint judges both forms. The remaining third is
    // checked in memory only, to leave 200 files for one command.
    if (Seed % 3 == 0) {
      Files.push_back(Dir.File("g" + std::to_string(Seed) + ".xml"));
      TXMLFiler::SaveToFile(Files.back(), Doc);
    } else if (Seed % 3 == 1) {
      Files.push_back(Dir.File("s" + std::to_string(Seed) + ".xml"));
      iwtest::WriteFile(Files.back(), Text);
    }
  }
  // The skip comes after the loop, so the round trips are checked even where xmllint is missing.
  if (!HaveXmlLint()) GTEST_SKIP() << "xmllint not installed";
  EXPECT_EQ(XmlLint(Files), "");
}

// The file read ahead on the worker: the open of that file gets its tree once, with its
// declaration; an open of another file, or after a failed read or parse, parses on its own.
TEST(StartDocumentPrefetch, TheFileReadGivesItsTreeOnceAndAnythingElseNone) {
  iwtest::TTempDir Dir;
  const std::string Text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE map><map a=\"1\"><t>x</t></map>";
  const std::string File = Dir.File("a.xml"), Other = Dir.File("b.xml");
  iwtest::WriteFile(File, Text);
  iwtest::WriteFile(Other, Text);
  // The worker sets this variable and the test reads it only after Take has returned the tree,
  // which cannot happen before the read is over. It is declared before Prefetch so that it
  // outlives the object whose worker writes to it.
  std::thread::id ReadOn;
  TStartDocumentPrefetch Prefetch(File, [&] {
    ReadOn = std::this_thread::get_id();
    return iwtest::ReadFile(File);
  });
  // Asking for another file must not use up the tree: the next line still gets it.
  EXPECT_EQ(Prefetch.Take(Other), nullptr) << "another file with the same text";
  std::unique_ptr<TXMLDocument> Ahead = Prefetch.Take(File);
  ASSERT_NE(Ahead, nullptr);
  EXPECT_NE(ReadOn, std::this_thread::get_id()) << "read on the worker";
  EXPECT_EQ(Prefetch.TextBytes(), Text.size()) << "the start-up learns how big the document is";
  EXPECT_EQ(Prefetch.Elements(), 2u) << "and its elements: declarations and end tags are none";
  TXMLDocument Parsed;
  TXMLFiler::LoadFromString(Text, Parsed);
  EXPECT_EQ(TXMLFiler::SaveToString(*Ahead), TXMLFiler::SaveToString(Parsed));
  ASSERT_NE(Ahead->GetDocumentElement(), nullptr);
  // The root must point to the very document object that is handed over, so the tree may not be
  // moved into a new one without correcting the parent.
  EXPECT_EQ(Ahead->GetDocumentElement()->GetParent(), Ahead.get());
  EXPECT_EQ(Prefetch.Take(File), nullptr) << "taken once";

  // A read that fails, a text that does not parse and an empty text leave nothing to take; the
  // open then reads the file and meets the failure itself. Nobody waits for ever.
  const std::function<std::string()> Failing[] = {[]() -> std::string { throw Exception("unreadable"); },
                                                  [] { return std::string("<map><t></map>"); },
                                                  [] { return std::string(); }};
  for (const auto& Read : Failing) {
    // All the calls name an existing file with good content, so a null result comes from what the
    // given function did and not from the file.
    TStartDocumentPrefetch Failed(File, Read);
    EXPECT_EQ(Failed.Take(File), nullptr);
  }
  TStartDocumentPrefetch Unread(File, Failing[0]);
  EXPECT_EQ(Unread.Take(File), nullptr);
  EXPECT_EQ(Unread.TextBytes(), 0u) << "nothing was read";
  EXPECT_EQ(Unread.Elements(), 0u);
  TStartDocumentPrefetch Dropped(File, [&Text] { return Text; });
  Dropped.Drop();
  EXPECT_EQ(Dropped.Take(File), nullptr);
  EXPECT_EQ(Dropped.TakeText(File), std::nullopt);
}

// A large document's text is read ahead, not parsed: the open gets the text once, and no tree; an
// open of another file gets nothing. A text just short of the limit is parsed.
TEST(StartDocumentPrefetch, ALargeDocumentGivesItsTextOnceAndNoTree) {
  iwtest::TTempDir Dir;
  const std::string Text = "<map a=\"1\"><t>x</t></map>";
  const std::string File = Dir.File("a.xml");
  iwtest::WriteFile(File, Text);
  TStartDocumentPrefetch Large(
      File, [&] { return iwtest::ReadFile(File); }, Text.size());
  EXPECT_EQ(Large.TakeText(File + ".other"), std::nullopt);
  // Neither the wrong name nor the request for a tree uses up the text, which the next line still
  // gets.
  EXPECT_EQ(Large.Take(File), nullptr) << "no tree";
  EXPECT_EQ(Large.TakeText(File), Text);
  EXPECT_EQ(Large.TakeText(File), std::nullopt) << "taken once";
  EXPECT_EQ(Large.Elements(), 2u) << "its elements are counted all the same";

  TStartDocumentPrefetch Short(
      File, [&] { return iwtest::ReadFile(File); }, Text.size() + 1);
  EXPECT_EQ(Short.TakeText(File), std::nullopt);
  EXPECT_NE(Short.Take(File), nullptr);
  // A text that would not parse is handed over too: the open parses it and reports the failure.
  TStartDocumentPrefetch Broken(
      File, [] { return std::string("<map><t></map>"); }, 1);
  EXPECT_EQ(Broken.TakeText(File), "<map><t></map>");
}

// The tree, or a large document's text, is the file's as it was read: a file written, touched,
// replaced or removed between the read ahead and the open is read again by the open, whatever its
// text.
TEST(StartDocumentPrefetch, AFileChangedAfterItWasReadGivesNoTree) {
  const std::string Text = "<map a=\"1\"/>";
  const struct {
    const char* Name;
    std::function<void(const std::string&)> Change;
  } Cases[] = {
      {"unchanged", [](const std::string&) {}},
      {"rewritten", [](const std::string& F) { iwtest::WriteFile(F, "<map a=\"2\" b=\"3\"/>"); }},
      {"same text written again", [&Text](const std::string& F) { iwtest::WriteFile(F, Text); }},
      {"touched",
       [](const std::string& F) {
         // Changes nothing but the time, by a step coarse enough for file systems that store times
         // in units of two seconds.
         std::filesystem::last_write_time(F, std::filesystem::last_write_time(F) + std::chrono::seconds(2));
       }},
      {"replaced by a copy",
       [](const std::string& F) {
         // The copy has the same text, the same size and, after the next line, the same time. The
         // rename then puts it in the place of the original, so only the identity of the file on
         // disk tells the two apart.
         std::filesystem::copy_file(F, F + ".new");
         std::filesystem::last_write_time(F + ".new", std::filesystem::last_write_time(F));
         std::filesystem::rename(F + ".new", F);
       }},
      {"removed", [](const std::string& F) { std::filesystem::remove(F); }},
  };
  for (const bool Large : {false, true})
    for (const auto& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Name) + (Large ? ", large" : ""));
      iwtest::TTempDir Dir;
      const std::string File = Dir.File("map.xml");
      iwtest::WriteFile(File, Text);
      // Written a while ago, as a document opened at start is: a rewrite within the file system's
      // time resolution would otherwise go unseen by its time, though not by its size or inode.
      std::filesystem::last_write_time(File, std::filesystem::last_write_time(File) - std::chrono::seconds(60));
      TStartDocumentPrefetch Read(
          File, [&File] { return iwtest::ReadFile(File); }, Large ? 1 : TStartDocumentPrefetch::LargeTextBytes);
      // The worker has read the file before it changes.
      while (Read.TextBytes() == 0) std::this_thread::yield();
      Case.Change(File);
      const bool Given = Large ? Read.TakeText(File).has_value() : Read.Take(File) != nullptr;
      EXPECT_EQ(Given, std::string_view(Case.Name) == "unchanged");
    }
}

TEST(StartDocumentPrefetch, ATreeTakenDroppedOrRefusedLeavesNoneOfItsMemoryBehind) {
  // A start document can be a hundred megabytes of text: once its tree is taken and freed, or
  // nobody wants it, none of it may be kept for the rest of the run.
#ifndef IW_ALLOCATION_COUNTS
  GTEST_SKIP() << "needs the sanitizer's allocation counts";
#else
  iwtest::TTempDir Dir;
  const std::string File = Dir.File("big.xml"), Other = Dir.File("other.xml");
  iwtest::WriteFile(File, "<map/>");
  iwtest::WriteFile(Other, "<map/>");
  // Eight megabytes in a single attribute value, so one copy kept anywhere stands out clearly
  // against the one megabyte of slack below.
  const std::string Text = "<map a=\"" + std::string(size_t(8) << 20, 'x') + "\"/>";
  // Cuts off the closing quote and the />, so the parser goes through the whole value before it
  // fails and must then free what it has built.
  const std::string Broken = Text.substr(0, Text.size() - 3);
  struct TCase {
    const char* Name;
    std::function<void(TStartDocumentPrefetch&)> Run;
  };
  // Nobody stores the pointer that Take returns, so the tree is freed at the end of the statement,
  // before the memory is measured.
  const TCase Cases[] = {{"taken and freed", [&](TStartDocumentPrefetch& P) { ASSERT_NE(P.Take(File), nullptr); }},
                         {"dropped", [](TStartDocumentPrefetch& P) { P.Drop(); }},
                         {"another file asked for, then dropped", [&](TStartDocumentPrefetch& P) {
                            EXPECT_EQ(P.Take(Other), nullptr);
                            P.Drop();
                          }}};
  // Measured once: a text one case keeps would still be there in the next.
  const size_t Before = __sanitizer_get_current_allocated_bytes();
  const size_t Slack = size_t(1) << 20;
  // Parsed, whatever its size, and kept as a large document's text.
  for (const size_t LargeText : {SIZE_MAX, size_t(1)})
    for (const TCase& C : Cases) {
      const bool Parsed = LargeText == SIZE_MAX;
      // A large document has no tree to take. Its text is taken in the block after the loop
      // instead.
      if (!Parsed && std::string_view(C.Name) == "taken and freed") continue;
      SCOPED_TRACE(std::string(C.Name) + (Parsed ? "" : ", a large document's text"));
      TStartDocumentPrefetch Prefetch(
          File, [&Text] { return Text; }, LargeText);
      C.Run(Prefetch);
      // Prefetch is still alive here, so the memory must be gone as soon as the tree is taken or
      // Drop returns, not only when the object is destroyed.
      EXPECT_LT(__sanitizer_get_current_allocated_bytes(), Before + Slack);
    }
  {
    TStartDocumentPrefetch Prefetch(
        File, [&Text] { return Text; }, 1);
    ASSERT_TRUE(Prefetch.TakeText(File).has_value()) << "taken and freed, a large document's text";
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), Before + Slack);
  }
  {
    TStartDocumentPrefetch Prefetch(
        File, [&Broken] { return Broken; }, SIZE_MAX);
    // Take has to wait for the worker to fail, and by then both the text and the half-built tree
    // must be freed.
    EXPECT_EQ(Prefetch.Take(File), nullptr) << "the text does not parse";
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), Before + Slack);
  }
#endif
}
