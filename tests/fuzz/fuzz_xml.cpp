// Fuzz target: the XML tokenizer, tree reader and writer on arbitrary bytes. Syntax errors are
// expected; a crash, a hang, or writer output that does not read back to a stable tree is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/ClassEx.h"
#include "foundation/OpmlImportUtils.h"
#include "foundation/XMLFilers.h"
#include "platform/Utf8.h"

using namespace iw;

namespace {

void Check(bool Ok) {
  if (!Ok) std::abort();
}

void Tokens(std::string_view Bytes) {
  TXMLParser P;
  try {
    P.LoadFromBytes(Bytes);
  } catch (const EUnsupportedTextEncoding&) {
    return;
  }
  try {
    for (int I = 0; I < 100000; ++I) {
      TXMLTokenKind K = P.Next();
      if (K == TXMLTokenKind::xtkEnd) break;
      if (K == TXMLTokenKind::xtkStartTag || K == TXMLTokenKind::xtkEmptyTag || K == TXMLTokenKind::xtkInstruction) {
        std::string Name;
        TDictionary Attrs;
        P.GetTagAttributes(Name, Attrs);
        (void)P.GetTagName();
      }
      int Col, Line;
      P.GetPosition(Col, Line);
      Check(Line >= 1 && Col >= 1);
    }
  } catch (const EHVXMLException& E) {
    Check(E.Line >= 1 && E.Column >= 1);
  }
}

void Tree(std::string_view Bytes) {
  TXMLDocument Doc;
  try {
    TXMLFiler::LoadFromString(std::string(Bytes), Doc);
  } catch (const EHVXMLException&) {
    return;
  }
  std::string W1;
  try {
    W1 = TXMLFiler::SaveToString(Doc);
  } catch (const EHVXMLException&) {
    return;  // a refusal (invalid name, several roots) is a clean answer
  }
  // What the writer wrote must read back, and from then on the text must not change.
  TXMLDocument D2, D3;
  TXMLFiler::LoadFromString(W1, D2);
  const std::string W2 = TXMLFiler::SaveToString(D2);
  TXMLFiler::LoadFromString(W2, D3);
  Check(TXMLFiler::SaveToString(D3) == W2);
}

void Escaping(std::string_view Bytes) {
  // Characters XML can carry survive escaping and resolving unchanged.
  std::string S;
  std::string Clean = SanitizeUtf8(Bytes);
  size_t I = 0;
  while (I < Clean.size()) {
    size_t From = I;
    char32_t C = DecodeUtf8(Clean, I);
    if ((C < 32 && C != 9 && C != 10 && C != 13) || C == 0xFFFE || C == 0xFFFF) continue;
    S.append(Clean, From, I - From);
  }
  Check(XMLDecodeText(XMLEncodeText(S, true)) == S);
  Check(XMLDecodeText(XMLEncodeText(S, false)) == S);
  Check(XMLEncodeText(Bytes, false).find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  Tokens(Bytes);
  Tree(Bytes);
  Escaping(Bytes);
  (void)IsOpmlText(Bytes);
  (void)XMLDecodeText(Bytes);
  return 0;
}
