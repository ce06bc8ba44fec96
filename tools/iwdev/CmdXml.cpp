// iwdev xml-dump, xml-roundtrip and decode: the XML tree and the text codec on files from outside.
#include <cstdio>
#include <string>
#include <vector>

#include "IwDev.h"
#include "foundation/ClassEx.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"
#include "platform/Files.h"

namespace {

using namespace iw;

std::string Quoted(const std::string& S) {
  std::string Out = "\"";
  for (char C : S) {
    switch (C) {
      case '\\':
        Out += "\\\\";
        break;
      case '"':
        Out += "\\\"";
        break;
      case '\n':
        Out += "\\n";
        break;
      case '\r':
        Out += "\\r";
        break;
      case '\t':
        Out += "\\t";
        break;
      default:
        Out += C;
    }
  }
  return Out + "\"";
}

std::string NodeLine(const TXMLElement& E) {
  switch (E.Kind) {
    case TXMLNodeKind::xnkElement: {
      std::string L = "<" + E.Name;
      for (auto& P : E.Attributes) L += " " + P.Name + "=" + Quoted(P.Value);
      return L + ">";
    }
    case TXMLNodeKind::xnkText:
      return "#text " + Quoted(E.Text);
    case TXMLNodeKind::xnkInstruction:
      return "#pi " + Quoted(E.Text);
    case TXMLNodeKind::xnkDTD:
      return "#dtd " + Quoted(E.Text);
    default:
      return "#node " + Quoted(E.Text);
  }
}

int XmlDump(const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("xml-dump");
  TXMLDocument Doc;
  try {
    TXMLFiler::LoadFromFile(Args[0], Doc);
  } catch (const EHVXMLException& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
  // Depth-first without recursion: files from outside may nest deeply.
  struct TFrame {
    const TXMLElement* E;
    size_t Next;
  };
  std::vector<TFrame> Stack{{&Doc, 0}};
  std::string Out;
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    if (F.Next >= F.E->GetChildren().size()) {
      Stack.pop_back();
      continue;
    }
    const TXMLElement& C = *F.E->GetChildren()[F.Next++];
    Out.assign(2 * (Stack.size() - 1), ' ');
    Out += NodeLine(C);
    Out += '\n';
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    if (C.GetChildCount() > 0) Stack.push_back({&C, 0});
  }
  return 0;
}

int XmlRoundTrip(const iwdev::TArgs& Args) {
  if (Args.size() != 2) return iwdev::UsageError("xml-roundtrip");
  TXMLDocument Doc;
  TXMLFiler::LoadFromFile(Args[0], Doc);
  TXMLFiler::SaveToFile(Args[1], Doc);
  return 0;
}

const char* KindName(TTextEncodingKind Kind) {
  switch (Kind) {
    case TTextEncodingKind::tekAnsi:
      return "ansi";
    case TTextEncodingKind::tekUtf8:
      return "utf-8";
    case TTextEncodingKind::tekUtf16LE:
      return "utf-16le";
    case TTextEncodingKind::tekUtf16BE:
      return "utf-16be";
    case TTextEncodingKind::tekUtf32LE:
      return "utf-32le";
    case TTextEncodingKind::tekUtf32BE:
      return "utf-32be";
  }
  return "unknown";
}

int Decode(const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("decode");
  std::string Bytes = ReadFileBytes(Args[0]);
  std::string Text;
  TTextEncodingKind Kind;
  if (!TryDecodeText(Bytes, Text, Kind)) {
    std::fprintf(stderr, "%s: %s\n", KindName(Kind), EUnsupportedTextEncoding().what());
    return 1;
  }
  std::fwrite(Text.data(), 1, Text.size(), stdout);
  std::fprintf(stderr, "%s\n", KindName(Kind));
  return 0;
}

iwdev::TRegister RegDump("xml-dump", "FILE", XmlDump);
iwdev::TRegister RegRoundTrip("xml-roundtrip", "IN OUT", XmlRoundTrip);
iwdev::TRegister RegDecode("decode", "FILE", Decode);

}  // namespace
