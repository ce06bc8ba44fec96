// iwdev presets: the style presets of a preset file as JSON, and the file written back.
#include <cstdio>
#include <memory>
#include <string>

#include "IwDev.h"
#include "MapDocuments.h"
#include "foundation/HVXMLDOM.h"
#include "styles/StylePresets.h"

namespace {

using namespace iw;
using iw::devtool::TJson;

// Loads one preset file through the TStylePresets subclass that fits its kind, prints the presets
// as one JSON object and, when asked, saves the loaded list again. Presets reads the arguments,
// ListFor picks the subclass, and ElementJson turns the XML that a preset writes into nested
// objects. The JSON therefore shows the presets as loaded, not the raw text of the file. The order
// of KindNames must follow the numeric values behind List->Kind(), since Presets uses that kind as
// an index here.
constexpr const char* KindNames[] = {"node", "text", "relation", "group-border"};

// The kind named by --kind, else by the file's name ("text-style-presets.xml", ...); topics when
// neither says.
std::unique_ptr<TStylePresets> ListFor(const std::string& FileName, const std::string& Kind) {
  std::string Key = Kind;
  if (Key.empty()) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string Base = FileName.substr(FileName.find_last_of('/') + 1);
    for (const char* Name : KindNames)
      if (Base.starts_with(std::string(Name) + "-style-presets")) Key = Name;
  }
  if (Key.empty() || Key == "node") return std::make_unique<TNodeStylePresets>();
  if (Key == "text") return std::make_unique<TTextStylePresets>();
  if (Key == "relation") return std::make_unique<TRelationStylePresets>();
  if (Key == "group-border") return std::make_unique<TNodeGroupStylePresets>();
  // Only an unknown --kind ends here, because a file name can only yield an entry of KindNames.
  return nullptr;
}

// The element's attributes as members and its child elements as nested objects.
void ElementJson(TJson& J, const TXMLElement& E) {
  J.Open('{');
  for (int I = 0; I < E.Attributes.GetCount(); ++I) {
    J.Key(E.Attributes.GetName(I));
    J.Str(E.Attributes.GetValueAt(I));
  }
  for (const auto& C : E.GetChildren()) {
    // Text and other nodes that are not elements are dropped.
    if (C->Kind != TXMLNodeKind::xnkElement) continue;
    J.Key(C->Name);
    ElementJson(J, *C);
  }
  J.Close('}');
}

int Presets(const iwdev::TArgs& Args) {
  std::string File, Out, Kind;
  for (size_t I = 0; I < Args.size(); ++I) {
    // An option given last, without its value, falls through to the usage error, as does a second
    // file name.
    if (Args[I] == "--roundtrip" && I + 1 < Args.size())
      Out = Args[++I];
    else if (Args[I] == "--kind" && I + 1 < Args.size())
      Kind = Args[++I];
    else if (File.empty() && !Args[I].starts_with("--"))
      File = Args[I];
    else
      return iwdev::UsageError("presets");
  }
  if (File.empty()) return iwdev::UsageError("presets");
  std::unique_ptr<TStylePresets> List = ListFor(File, Kind);
  if (!List) {
    std::fprintf(stderr, "iwdev: unknown preset kind \"%s\"\n", Kind.c_str());
    return 2;
  }
  switch (List->LoadFromFile(File)) {
    case TPresetFileState::pfsMissing:
      std::fprintf(stderr, "iwdev: no file \"%s\"\n", File.c_str());
      return 1;
    case TPresetFileState::pfsDamaged:
      std::fprintf(stderr, "iwdev: \"%s\" is not a readable preset file\n", File.c_str());
      return 1;
    case TPresetFileState::pfsRead:
      break;
  }
  const char* KindName = KindNames[static_cast<int>(List->Kind())];
  TJson J;
  J.Open('{');
  J.Key("kind");
  J.Str(KindName);
  J.Key("presets");
  J.Open('[');
  for (int I = 0; I < List->GetCount(); ++I) {
    const TStylePreset& P = List->GetPreset(I);
    // The preset writes itself into a scratch element, from which only the "style" child is
    // printed; a preset without one gets null.
    TXMLElement Element("preset");
    P.WriteToXml(Element);
    J.Open('{');
    J.Key("kind");
    J.Str(KindName);
    J.Key("name");
    J.Str(P.Title);
    J.Key("style");
    if (const TXMLElement* Style = Element.ChildByName("style"))
      ElementJson(J, *Style);
    else
      J.Null();
    J.Close('}');
  }
  J.Close(']');
  J.Close('}');
  std::printf("%s\n", J.Out.c_str());
  // Written from the same loaded list that was printed, so input and output files can be compared.
  if (!Out.empty()) List->SaveToFile(Out);
  return 0;
}

const iwdev::TRegister Register("presets", "FILE [--kind node|text|relation|group-border] [--roundtrip OUT]", Presets);

}  // namespace
