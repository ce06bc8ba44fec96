// A small map format for tests and benchmarks, written and read through the reader and writer
// bases: title, view state, topics (parent, GUID, position, folded and hidden, text), cross links,
// the main central theme and the primary selected element. Enough to prove the read driver and
// the undo cycle until the native format exists. A line "raise" makes the reader fail after it
// has read the topics, like a document damaged half way.
#pragma once

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/document/IWFilerBases.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/SysUtils.h"

namespace iwtest {

// Turns a map into lines of tab-separated fields and back, behind a filer factory that tests can
// install. The first line is the header; in the others the first field is a tag that fixes the
// number of fields. The writer numbers topics by their index in the map and names parents, link
// ends and the main theme by that number. The reader first cuts and checks the lines, then makes
// the topics, joins them to their parents, and last applies the records that refer to them. The
// factory sends the native kind to this pair and keeps a table for the other kinds.
inline constexpr std::string_view TestMapHeader = "iwtest-map";

namespace testfilers {

// Leaves no raw tab or line break in a field, so the reader can cut lines and fields without
// looking at escapes. The backslash is doubled to keep a real backslash before a "t" apart from an
// escaped tab.
inline std::string Escape(std::string_view S) {
  std::string R;
  R.reserve(S.size());
  for (char C : S) switch (C) {
      case '\\':
        R += "\\\\";
        break;
      case '\t':
        R += "\\t";
        break;
      case '\n':
        R += "\\n";
        break;
      case '\r':
        R += "\\r";
        break;
      default:
        R += C;
    }
  return R;
}

// Works left to right and takes each backslash together with its next character, so two
// backslashes and a "t" give one backslash and a "t", not a tab. Any character other than t, n and
// r stands for itself, and a lone backslash at the end is kept.
inline std::string Unescape(std::string_view S) {
  std::string R;
  R.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] != '\\' || I + 1 == S.size()) {
      R += S[I];
      continue;
    }
    const char C = S[++I];
    R += C == 't' ? '\t' : C == 'n' ? '\n' : C == 'r' ? '\r' : C;
  }
  return R;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale, so positions survive a round trip exactly. Such text fits the 32 bytes.
inline void AppendNumber(std::string& Text, double V) {
  char Buf[32];
  auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, V);
  Text.append(Buf, End);
}

// Gives one field more than there are tabs, empty ones included: an empty line yields one empty
// field, so F[0] exists for every line. The fields are views into the caller's text. The loop runs
// one step past the end to push the last field.
inline std::vector<std::string_view> Split(std::string_view Line) {
  std::vector<std::string_view> Fields;
  size_t Start = 0;
  for (size_t I = 0; I <= Line.size(); ++I)
    if (I == Line.size() || Line[I] == '\t') {
      Fields.push_back(Line.substr(Start, I - Start));
      Start = I + 1;
    }
  return Fields;
}

// The whole field must be the number: "12x", an empty field and a value out of T's range all
// throw. LineNo serves only the message.
template <class T>
T Number(std::string_view S, int LineNo) {
  T V{};
  auto [End, Ec] = std::from_chars(S.data(), S.data() + S.size(), V);
  if (Ec != std::errc() || End != S.data() + S.size())
    throw iw::EConvertError("Test map line " + std::to_string(LineNo) + ": bad number");
  return V;
}

}  // namespace testfilers

class TTestMapWriter : public iw::TIWMindMapWriterBase {
 public:
  using iw::TIWMindMapWriterBase::TIWMindMapWriterBase;

  // Writes the whole map whatever the scope.
  std::string WriteMap(iw::TMapScope) override {
    using testfilers::AppendNumber;
    using testfilers::Escape;
    const iw::TMindMap& Map = GetMap();
    std::unordered_map<const iw::TMindMapNode*, int> Ids;
    for (int I = 0; I < Map.GetNodeCount(); ++I) Ids[Map.GetNode(I)] = I;
    // A topic without a parent gets -1, which the reader's NodeOf turns back into null.
    auto IdOf = [&Ids](const iw::TMindMapNode* N) {
      auto It = Ids.find(N);
      return It == Ids.end() ? -1 : It->second;
    };
    std::string Text = std::string(TestMapHeader) + "\n";
    if (Map.HasCustomTitle()) Text += "title\t" + Escape(Map.GetTitle()) + "\n";
    const iw::TViewState V = Map.GetViewState();
    Text += "view\t" + std::to_string(V.Zoom) + "\t" + std::to_string(V.X) + "\t" + std::to_string(V.Y) + "\t" +
            (V.HasPosition ? "1" : "0") + "\n";
    for (int I = 0; I < Map.GetNodeCount(); ++I) {
      iw::TMindMapNode* N = Map.GetNode(I);
      const iw::TFloatPoint P = N->Position();
      Text += "node\t" + std::to_string(IdOf(N->GetParent())) + "\t" + N->GetGuid() + "\t";
      AppendNumber(Text, P.X);
      Text += "\t";
      AppendNumber(Text, P.Y);
      // Folded is bit 1 and hidden bit 2, so a topic that is both gets 3.
      Text += "\t" + std::to_string((N->IsCollapsed() ? 1 : 0) | (N->IsHidden() ? 2 : 0)) + "\t" +
              std::to_string(N->GetTextFormat()) + "\t" + Escape(N->GetText()) + "\n";
    }
    for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
      iw::TCrossLink* L = Map.GetCrossLink(I);
      Text += "link\t" + std::to_string(IdOf(L->Source)) + "\t" + std::to_string(IdOf(L->Target)) + "\n";
    }
    if (iw::TMindMapNode* Main = Map.GetMainCentralTheme()) Text += "main\t" + std::to_string(IdOf(Main)) + "\n";
    // The reader finds the selected element by its GUID, so one without a GUID is not written.
    if (iw::TMindMapElement* E = Map.Selection().GetSelectedElement())
      if (E->HasGuid()) Text += "select\t" + E->GetGuid() + "\n";
    return Text;
  }
};

class TTestMapReader : public iw::TIWMindMapReaderBase {
 public:
  TTestMapReader(iw::TMindMap& Map, std::string_view Text) : iw::TIWMindMapReaderBase(Map, Text), FText(Text) {}

  // Runs over the text once to collect records, then over the records twice: for the topics, and
  // for what refers to them.
  void ReadMap() override {
    using testfilers::Number;
    using testfilers::Unescape;
    // Every line is checked before anything is made, so a malformed text changes nothing.
    std::vector<std::vector<std::string_view>> Records;
    size_t Start = 0;
    int LineNo = 0;
    while (Start < FText.size()) {
      size_t End = FText.find('\n', Start);
      // The last line may lack its line break; Start then passes the end and the loop stops.
      if (End == std::string::npos) End = FText.size();
      std::string_view Line(FText.data() + Start, End - Start);
      Start = End + 1;
      ++LineNo;
      if (LineNo == 1) {
        if (Line != TestMapHeader) throw iw::EConvertError("Not a test map");
        continue;
      }
      std::vector<std::string_view> F = testfilers::Split(Line);
      // The counts include the tag: a node has tag, parent, GUID, X, Y, flags, text format and
      // text, which makes 8. An empty line has an empty tag and is refused.
      static const std::map<std::string_view, size_t> Arity = {{"title", 2}, {"view", 5},   {"node", 8}, {"link", 3},
                                                               {"main", 2},  {"select", 2}, {"raise", 1}};
      auto It = Arity.find(F[0]);
      if (It == Arity.end() || It->second != F.size())
        throw iw::EConvertError("Test map line " + std::to_string(LineNo) + ": malformed");
      if (F[0] == "node") {
        Number<int>(F[1], LineNo);
        Number<double>(F[3], LineNo);
        Number<double>(F[4], LineNo);
        Number<int>(F[5], LineNo);
        Number<int>(F[6], LineNo);
      }
      Records.push_back(std::move(F));
    }
    if (LineNo == 0) throw iw::EConvertError("Not a test map");

    iw::TMindMap& Map = GetMap();
    // Ids in the text count from 0 and index Nodes, not the map. With 5 topics already there,
    // First is 5 and the text's first topic still has id 0.
    const int First = Map.GetNodeCount();
    std::vector<iw::TMindMapNode*> Nodes;
    std::vector<int> Parents;
    for (const auto& F : Records) {
      if (F[0] != "node") continue;
      iw::TMindMapNode* N = CreateTopic();
      N->Scratch.DocumentId = static_cast<int>(Nodes.size());
      N->SetGuid(std::string(F[2]));
      // Line number 0 is enough here, as the node numbers already parsed once in the checking
      // loop.
      N->SetPosition({Number<double>(F[3], 0), Number<double>(F[4], 0)});
      const int Flags = Number<int>(F[5], 0);
      N->SetCollapsed((Flags & 1) != 0);
      N->SetHidden((Flags & 2) != 0);
      N->SetText(Unescape(F[7]), static_cast<iw::TTextFormat>(Number<int>(F[6], 0)));
      Nodes.push_back(N);
      Parents.push_back(Number<int>(F[1], 0));
    }
    auto NodeOf = [&Nodes](int Id) {
      return Id >= 0 && Id < static_cast<int>(Nodes.size()) ? Nodes[static_cast<size_t>(Id)] : nullptr;
    };
    // Parents are set only when all topics exist, because a node line may name a parent that comes
    // later. An id outside the text, such as -1, sets none.
    for (size_t I = 0; I < Nodes.size(); ++I) {
      iw::TMindMapNode* Parent = NodeOf(Parents[I]);
      if (Parent && Nodes[I]->CanMoveTo(Parent)) Nodes[I]->SetParent(Parent);
    }
    CompleteReadTopics(First);
    RebuildCentralThemes();
    // Records apply in text order, so those before a "raise" line take effect and those after it
    // do not. A link or main line may stand before the node it names.
    for (const auto& F : Records) {
      if (F[0] == "raise") throw iw::Exception("The test map is damaged");
      if (F[0] == "title") {
        Map.SetTitle(Unescape(F[1]));
      } else if (F[0] == "view") {
        Map.SetViewState({Number<int>(F[1], 0), Number<int>(F[2], 0), Number<int>(F[3], 0), F[4] == "1"});
      } else if (F[0] == "link") {
        iw::TCrossLink* L = CreateCrossLink();
        L->Source = NodeOf(Number<int>(F[1], 0));
        L->Target = NodeOf(Number<int>(F[2], 0));
      } else if (F[0] == "main") {
        Map.SetMainCentralTheme(NodeOf(Number<int>(F[1], 0)));
      } else if (F[0] == "select") {
        Map.Selection().SelectElement(Map.FindElementByGuid(F[1]));
      }
    }
  }

 private:
  // A copy of the text, which the field views in ReadMap point into; it must not change while they
  // are in use.
  std::string FText;
};

// A reader that reads nothing, for empty texts and kinds without a reader.
class TEmptyMapReader : public iw::TIWMindMapReaderBase {
 public:
  using iw::TIWMindMapReaderBase::TIWMindMapReaderBase;
  void ReadMap() override {}
};

// The test format as the native kind; other kinds as registered (the first registration wins).
class TTestFilerFactory : public iw::TIWFilerFactory {
 public:
  // The table is ordered by kind, so the lowest kind that can paste wins. Null means that none
  // can.
  std::unique_ptr<iw::TIWMindMapReaderBase> CreateClipboardReader(iw::TMindMap& Map) override {
    for (auto& [Kind, Class] : FReaders)
      if (Class.CanPaste && Class.CanPaste()) return Class.Create(Map, "");
    return nullptr;
  }
  std::unique_ptr<iw::TIWMindMapReaderBase> CreateReader(iw::TMindMap& Map, std::string_view Text,
                                                         iw::TMindMapFormatKind Kind) override {
    // Tested before the kind, since TTestMapReader throws on a text without a header.
    if (Text.empty()) return std::make_unique<TEmptyMapReader>(Map, Text);
    if (Kind == iw::TMindMapFormatKind::mfkNative) return std::make_unique<TTestMapReader>(Map, Text);
    auto It = FReaders.find(Kind);
    if (It != FReaders.end()) return It->second.Create(Map, Text);
    return std::make_unique<TEmptyMapReader>(Map, Text);
  }
  // The test format is no XML: nothing parsed ahead is one of its documents.
  std::unique_ptr<iw::TIWMindMapReaderBase> CreateReader(iw::TMindMap&, iw::TXMLDocument&) override {
    throw iw::Exception("The test format reads no parsed documents");
  }
  std::unique_ptr<iw::TIWMindMapWriterBase> CreateWriter(const iw::TMindMap& Map,
                                                         iw::TMindMapFormatKind Kind) override {
    auto It = FWriters.find(Kind);
    // A native writer may be registered but is not used here. A kind without a writer falls back
    // to the test format, whereas its reader reads nothing.
    if (Kind != iw::TMindMapFormatKind::mfkNative && It != FWriters.end()) return It->second.Create(Map);
    return std::make_unique<TTestMapWriter>(Map);
  }
  void RegisterReader(iw::TIWMindMapReaderClass ReaderClass, iw::TMindMapFormatKind Kind) override {
    FReaders.try_emplace(Kind, ReaderClass);
  }
  void RegisterWriter(iw::TIWMindMapWriterClass WriterClass, iw::TMindMapFormatKind Kind) override {
    FWriters.try_emplace(Kind, WriterClass);
  }

 private:
  std::map<iw::TMindMapFormatKind, iw::TIWMindMapReaderClass> FReaders;
  std::map<iw::TMindMapFormatKind, iw::TIWMindMapWriterClass> FWriters;
};

// Installs the test factory as the program-wide one for the lifetime of the guard.
class TScopedTestFilers {
 public:
  // Holds the factory it displaces and puts it back at the end, so nested guards must end in
  // reverse order.
  TScopedTestFilers() : FPrevious(iw::SetFilerFactory(std::make_unique<TTestFilerFactory>())) {}
  ~TScopedTestFilers() { iw::SetFilerFactory(std::move(FPrevious)); }
  TScopedTestFilers(const TScopedTestFilers&) = delete;
  TScopedTestFilers& operator=(const TScopedTestFilers&) = delete;
  // Answers the factory installed now, which is a nested guard's while that one lives.
  iw::TIWFilerFactory& Factory() const { return *iw::FilerFactory(); }

 private:
  std::unique_ptr<iw::TIWFilerFactory> FPrevious;
};

}  // namespace iwtest
