// Tree to XML text: escaping, the line writer and the filer's saving.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/BufTextF.h"
#include "foundation/ClassEx.h"
#include "foundation/TextStrm.h"
#include "foundation/XMLAttributeIndex.h"
#include "foundation/XMLFilers.h"
#include "platform/Utf8.h"

namespace iw {

using xml_detail::TAttributeIndex;

namespace {

// ---------------------------------------------------------------------------------------------
// Escaping

// Byte classes of the escaper: 0 copied, 1 special character, 2 control written as a reference,
// 3 control dropped, 4 start of a multi-byte sequence (checked).
struct TEscapeTables {
  uint8_t Text[256];
  uint8_t Attr[256];
  constexpr TEscapeTables() : Text(), Attr() {
    for (int C = 0; C < 256; ++C) {
      uint8_t K = 0;
      if (C < 32) K = 3;
      if (C == '<' || C == '>' || C == '&' || C == '"' || C == '\'') K = 1;
      if (C >= 0x80) K = 4;
      Text[C] = K;
      Attr[C] = K;
    }
    for (int C : {9, 10, 13}) {
      Text[C] = 0;
      Attr[C] = 2;
    }
  }
};
constexpr TEscapeTables EscapeTables;

// Length of the valid UTF-8 sequence at P (2 to 4), or 0 when it is not one.
inline size_t Utf8SequenceLength(const unsigned char* P, const unsigned char* E) {
  const unsigned char B = P[0];
  auto Cont = [&](size_t I) { return P + I < E && (P[I] & 0xC0) == 0x80; };
  if (B >= 0xC2 && B <= 0xDF) return Cont(1) ? 2 : 0;
  if (B >= 0xE0 && B <= 0xEF) {
    if (!Cont(1) || !Cont(2)) return 0;
    if (B == 0xE0 && P[1] < 0xA0) return 0;   // overlong
    if (B == 0xED && P[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (B >= 0xF0 && B <= 0xF4) {
    if (!Cont(1) || !Cont(2) || !Cont(3)) return 0;
    if (B == 0xF0 && P[1] < 0x90) return 0;   // overlong
    if (B == 0xF4 && P[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// Number of bytes from P on that need no look: ASCII other than the controls and the five
// special characters. Sixteen at a time where the processor allows.
inline size_t PlainBytes(const unsigned char* P, const unsigned char* E) {
  const unsigned char* S = P;
#if defined(__SSE2__)
  const __m128i Space = _mm_set1_epi8(0x20);
  const __m128i Lt = _mm_set1_epi8('<'), Gt = _mm_set1_epi8('>'), Amp = _mm_set1_epi8('&');
  const __m128i Quot = _mm_set1_epi8('"'), Apos = _mm_set1_epi8('\'');
  while (E - P >= 16) {
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    // a signed compare flags the controls and every byte from 0x80 on
    __m128i M = _mm_cmplt_epi8(V, Space);
    M = _mm_or_si128(M, _mm_or_si128(_mm_cmpeq_epi8(V, Lt), _mm_cmpeq_epi8(V, Gt)));
    M = _mm_or_si128(
        M, _mm_or_si128(_mm_cmpeq_epi8(V, Amp), _mm_or_si128(_mm_cmpeq_epi8(V, Quot), _mm_cmpeq_epi8(V, Apos))));
    const int Mask = _mm_movemask_epi8(M);
    if (Mask) return static_cast<size_t>(P - S) + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(Mask)));
    P += 16;
  }
#endif
  while (P < E && *P >= 0x20 && *P < 0x80 && *P != '<' && *P != '>' && *P != '&' && *P != '"' && *P != '\'') ++P;
  return static_cast<size_t>(P - S);
}

void AppendEncoded(std::string& Out, std::string_view S, const uint8_t* Table) {
  const auto* P = reinterpret_cast<const unsigned char*>(S.data());
  const auto* E = P + S.size();
  const auto* Run = P;  // start of the bytes still to copy unchanged
  auto Flush = [&] {
    if (P > Run) Out.append(reinterpret_cast<const char*>(Run), static_cast<size_t>(P - Run));
  };
  while (P < E) {
    P += PlainBytes(P, E);
    if (P >= E) break;
    switch (Table[*P]) {
      case 0:  // TAB, LF and CR in character data
        ++P;
        break;
      case 1:
        Flush();
        switch (*P) {
          case '<':
            Out.append("&lt;", 4);
            break;
          case '>':
            Out.append("&gt;", 4);
            break;
          case '&':
            Out.append("&amp;", 5);
            break;
          case '"':
            Out.append("&quot;", 6);
            break;
          default:
            Out.append("&apos;", 6);
            break;
        }
        Run = ++P;
        break;
      case 2:
        Flush();
        Out.append(*P == '\t' ? "&#x9;" : (*P == '\n' ? "&#xA;" : "&#xD;"), 5);
        Run = ++P;
        break;
      case 3:
        Flush();  // XML 1.0 has no way to carry these controls, not even as references
        Run = ++P;
        break;
      default: {
        const size_t L = Utf8SequenceLength(P, E);
        if (L == 3 && P[0] == 0xEF && P[1] == 0xBF && P[2] >= 0xBE) {
          Flush();  // U+FFFE and U+FFFF are no XML characters
          Run = P += 3;
        } else if (L == 0) {
          Flush();
          Out.append("\xEF\xBF\xBD", 3);
          Run = ++P;
        } else {
          P += L;
        }
        break;
      }
    }
  }
  Flush();
}

}  // namespace

std::string XMLEncodeText(std::string_view S, bool EscapeControls) {
  std::string Out;
  Out.reserve(S.size() + S.size() / 8);
  AppendEncoded(Out, S, EscapeControls ? EscapeTables.Attr : EscapeTables.Text);
  return Out;
}

// ---------------------------------------------------------------------------------------------
// TXMLWriter

namespace {

bool IsBlankText(std::string_view S) {
  for (char C : S)
    if (C != ' ' && C != '\t' && C != '\r' && C != '\n') return false;
  return true;
}

bool IsVersionNumber(std::string_view V) {
  if (V.size() < 3 || V[0] != '1' || V[1] != '.') return false;
  for (size_t I = 2; I < V.size(); ++I)
    if (V[I] < '0' || V[I] > '9') return false;
  return true;
}

[[noreturn]] void RaiseInvalidName(std::string_view Name) {
  throw EHVXMLException(Format("Cannot write \"%s\" as an XML name", XMLEncodeText(Name, true)));
}

}  // namespace

void TXMLWriter::AppendName(std::string_view Name, bool Lower) {
  if (!IsValidXMLName(Name)) RaiseInvalidName(Name);
  if (!Lower) {
    FLine.append(Name);
    return;
  }
  for (char C : Name) FLine += (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C;
}

void TXMLWriter::AppendIndent() {
  if (Indent && FLevel > 0) FLine.append(static_cast<size_t>(std::min(FLevel, MaxXMLIndentLevel)), '\t');
}

void TXMLWriter::WriteTagLine(const TXMLElement& E, bool Empty) {
  AppendStartTag(E, Empty);
  FStream.WriteLine(FLine);
}

bool TXMLWriter::WriteInlineLine(const TXMLElement& E) {
  if (E.TextLayout != TXMLTextLayout::xtlInline || E.GetChildCount() == 0) return false;
  for (const auto& C : E.GetChildren())
    if (C->Kind != TXMLNodeKind::xnkText) return false;
  AppendStartTag(E, false);
  for (const auto& C : E.GetChildren()) AppendEncoded(FLine, C->Text, EscapeTables.Text);
  FLine.append("</", 2);
  AppendName(E.Name, LowerCase);
  FLine += '>';
  FStream.WriteLine(FLine);
  return true;
}

void TXMLWriter::AppendStartTag(const TXMLElement& E, bool Empty) {
  FLine.clear();
  AppendIndent();
  FLine += '<';
  AppendName(E.Name, LowerCase);
  // A name given twice (ignoring case) would make the tag ill-formed; written once, in the first
  // place with the last value, it reads back as the reader would take the two.
  const int Count = E.Attributes.GetCount();
  TAttributeIndex Index(E.Attributes);
  FLastValue.assign(static_cast<size_t>(Count), -1);
  for (int I = 0; I < Count; ++I) FLastValue[static_cast<size_t>(Index.IndexOf(E.Attributes.GetName(I)))] = I;
  for (int I = 0; I < Count; ++I) {
    const int Last = FLastValue[static_cast<size_t>(I)];
    if (Last < 0) continue;  // a later pair of a name written before
    FLine += ' ';
    AppendName(E.Attributes.GetName(I), false);
    FLine.append("=\"", 2);
    AppendEncoded(FLine, E.Attributes.GetValueAt(Last), EscapeTables.Attr);
    FLine += '"';
  }
  if (Empty)
    FLine.append("/>", 2);
  else
    FLine += '>';
}

void TXMLWriter::WriteEndTagLine(const TXMLElement& E) {
  FLine.clear();
  AppendIndent();
  FLine.append("</", 2);
  AppendName(E.Name, LowerCase);
  FLine += '>';
  FStream.WriteLine(FLine);
}

void TXMLWriter::WriteTextLine(const TXMLElement& E) {
  FLine.clear();
  AppendEncoded(FLine, E.Text, EscapeTables.Text);
  FStream.WriteLine(FLine);
}

void TXMLWriter::WriteElement(const TXMLElement& Element) {
  if (Element.Kind == TXMLNodeKind::xnkText) {
    WriteTextLine(Element);
    return;
  }
  if (Element.Kind != TXMLNodeKind::xnkElement) return;
  if (Element.GetChildCount() == 0) {
    WriteTagLine(Element, true);
    return;
  }
  if (WriteInlineLine(Element)) return;
  // An explicit stack of open elements, so that deep trees cannot exhaust the call stack.
  struct TFrame {
    const TXMLElement* E;
    size_t Next;
  };
  std::vector<TFrame> Stack;
  WriteTagLine(Element, false);
  ++FLevel;
  Stack.push_back({&Element, 0});
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    const auto& Children = F.E->GetChildren();
    if (F.Next < Children.size()) {
      const TXMLElement& C = *Children[F.Next++];
      if (C.Kind == TXMLNodeKind::xnkText) {
        WriteTextLine(C);
      } else if (C.Kind == TXMLNodeKind::xnkElement) {
        if (C.GetChildCount() == 0) {
          WriteTagLine(C, true);
        } else if (!WriteInlineLine(C)) {
          WriteTagLine(C, false);
          ++FLevel;
          Stack.push_back({&C, 0});  // F is not used after this
        }
      }
      continue;
    }
    --FLevel;
    WriteEndTagLine(*F.E);
    Stack.pop_back();
  }
}

void TXMLWriter::WriteElementAt(const TXMLElement& Element, int Level) {
  int Saved = FLevel;
  FLevel = Level;
  try {
    WriteElement(Element);
  } catch (...) {
    FLevel = Saved;
    throw;
  }
  FLevel = Saved;
}

void TXMLWriter::WriteDocument(const TXMLDocument& Document) {
  LowerCase = !Document.PreserveCase;
  Indent = Document.Indent;
  FLevel = 0;
  // What cannot be well-formed is refused before the first line goes out.
  int Roots = 0;
  for (auto& C : Document.GetChildren()) {
    if (C->Kind == TXMLNodeKind::xnkElement && ++Roots > 1)
      throw EHVXMLException(std::string("Cannot write a document with more than one root element"));
    if (C->Kind == TXMLNodeKind::xnkText && !IsBlankText(C->Text))
      throw EHVXMLException(std::string("Cannot write text outside the root element"));
  }
  if (Document.WriteProlog) {
    if (!Document.Name.empty() && !IsValidXMLName(Document.Name)) RaiseInvalidName(Document.Name);
    // Only values a reader accepts: the text is always UTF-8, whatever encoding was read.
    std::string Encoding;
    if (!Document.Encoding.empty())
      Encoding = (SameTextAscii(Document.Encoding, "UTF-8") || SameTextAscii(Document.Encoding, "UTF8"))
                     ? Document.Encoding
                     : std::string("UTF-8");
    const std::string& Standalone =
        (Document.Standalone == "yes" || Document.Standalone == "no") ? Document.Standalone : std::string();
    FStream.WriteLine(Format("<?xml version=\"%s\"%s%s?>", IsVersionNumber(Document.Version) ? Document.Version : "1.0",
                             Encoding.empty() ? std::string() : Format(" encoding=\"%s\"", Encoding),
                             Standalone.empty() ? std::string() : Format(" standalone=\"%s\"", Standalone)));
    if (!Document.Name.empty()) FStream.WriteLine("<!DOCTYPE " + Document.Name + ">");
  }
  for (auto& C : Document.GetChildren()) {
    if (C->Kind == TXMLNodeKind::xnkElement)
      WriteElement(*C);
    else if (C->Kind == TXMLNodeKind::xnkText)
      WriteTextLine(*C);
  }
}

void TXMLFiler::SaveToFile(const std::string& FileName, const TXMLDocument& Document) {
  TBufTextFile File(FileName, 16384, btfUtf8, TBufTextFileMode::bfmCreate);
  SaveToTextStream(File, Document);
  File.Close();
}

std::string TXMLFiler::SaveToString(const TXMLDocument& Document) {
  TBufListText Lines;
  SaveToTextStream(Lines, Document);
  return Lines.TakeText();
}

void TXMLFiler::SaveToTextStream(TTextStream& Stream, const TXMLDocument& Document) {
  TXMLWriter Writer(Stream);
  Writer.WriteDocument(Document);
}

std::string TXMLFiler::ElementToText(const TXMLElement& Element, int Level) {
  TBufListText Lines;
  TXMLWriter Writer(Lines);
  Writer.WriteElementAt(Element, Level);
  return Lines.TakeText();
}

}  // namespace iw
