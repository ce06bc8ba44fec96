// FreeMind maps: the outline with texts, notes and web links; nothing of icons, colours, fonts,
// positions, folding or cross links travels either way.
#include "exchange/ForeignFormats.h"
#include "exchange/NonNativeFilers.h"
#include "exchange/OutlineWalks.h"
#include "foundation/ClassEx.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"

namespace iw {

namespace {

// The text of one text node below a rich content's body: its lines trimmed, the non-empty ones
// joined by blanks.
std::string RichTextLine(std::string_view Text) {
  std::string Line;
  // Decoding comes before splitting, so a line break that appears only by decoding separates parts
  // too.
  for (const std::string& Part : SplitLines(XMLDecodeText(Text))) {
    const std::string Trimmed = Trim(Part);
    if (Trimmed.empty()) continue;
    if (!Line.empty()) Line += ' ';
    Line += Trimmed;
  }
  return Trim(Line);
}

// The topic's present text or note goes in as the default, so the rich content's lines are added
// below it instead of replacing it. Types other than NODE and NOTE leave the topic unchanged.
void ReadRichContent(const TXMLElement& Element, TMindMapNode& Topic) {
  const std::string& Type = Element.Attributes.GetValue(freemind::Type);
  if (SameTextAscii(Type, freemind::TypeNode))
    Topic.SetText(ExtractHtmlText(Element, Topic.GetPlainText()), tfPlain);
  else if (SameTextAscii(Type, freemind::TypeNote))
    Topic.SetNote(ExtractHtmlText(Element, Topic.GetNotePlainText()), tfPlain);
}

}  // namespace

// Starts with the lines of DefaultText and appends one line for each text node below html/body
// that is not blank. With the default "Plan" and two paragraphs "a" and "b", the result is the
// three lines Plan, a and b. Without a body the default comes back untrimmed.
std::string ExtractHtmlText(const TXMLElement& Element, std::string_view DefaultText) {
  const TXMLElement* Body = Element.ChildByPath({freemind::Html, freemind::Body});
  if (!Body) return std::string(DefaultText);
  std::vector<std::string> Lines = SplitLines(DefaultText);
  WalkElementTree(*Body, 0, [&Lines](const TXMLElement& C, int) -> std::optional<int> {
    if (C.Kind == TXMLNodeKind::xnkText)
      if (std::string Line = RichTextLine(C.Text); !Line.empty()) Lines.push_back(std::move(Line));
    // Elements are entered at any depth; the 0 carries no information and only lets the walk go
    // on.
    return C.Kind == TXMLNodeKind::xnkElement ? std::optional<int>(0) : std::nullopt;
  });
  std::string Text;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (I > 0) Text += "\r\n";
    Text += Lines[I];
  }
  return Trim(Text);
}

// ---- Import

void TFreeMindImporter::ReadRoot(const TXMLDocument& Document) {
  const TXMLElement* Map = nullptr;
  for (const auto& C : Document.GetChildren())
    if (C->Kind == TXMLNodeKind::xnkElement) {
      if (C->IsElement(freemind::Map)) Map = C.get();
      // Only the first element is considered as the root, so a map element behind another one is
      // not found and the import raises the error below.
      break;
    }
  if (!Map) throw EForeignFormatError(Translate("import_invalid_freemind", "Invalid FreeMind document"));

  // The topic a node made, and where that node's children go.
  struct TLevel {
    // Null at the level of the map element itself, which makes no topic.
    TMindMapNode* Topic = nullptr;
    TOutlinePlace Children;
  };
  // The level returned for a node is handed to its children, which tells them their parent topic.
  // Returning nothing ends the descent, so nodes nested in elements other than nodes are not
  // imported.
  WalkElementTree(*Map, TLevel{}, [this](const TXMLElement& C, const TLevel& Above) -> std::optional<TLevel> {
    if (C.Kind != TXMLNodeKind::xnkElement) return std::nullopt;
    if (C.IsElement(freemind::Node)) {
      TMindMapNode* Topic = CreateOutlineTopic(Above.Children.Parent, C.Attributes.GetValue(freemind::Text));
      if (const std::string& Link = C.Attributes.GetValue(freemind::Link); !Link.empty()) Topic->SetUrlLink(Link);
      return TLevel{Topic, ChildPlace(Topic, Above.Children)};
    }
    // Rich content directly below the map has no topic to go to and is skipped.
    if (Above.Topic && C.IsElement(freemind::RichContent)) ReadRichContent(C, *Above.Topic);
    return std::nullopt;
  });
}

// ---- Export

TFreeMindExporter::TFreeMindExporter(const TMindMap& Map) : THierarchicalExporter(Map) {
  FWithProlog = false;
}

TXMLElement& TFreeMindExporter::WriteHeader(TXMLDocument& Document) {
  TXMLElement* Root = TXMLElement::Create(Document, freemind::Map);
  Root->Attributes.Add(freemind::Version, freemind::VersionValue);
  return *Root;
}

TXMLElement& TFreeMindExporter::WriteNode(TXMLElement& Parent, const TMindMapNode& Topic) {
  TXMLElement* E = TXMLElement::Create(Parent, freemind::Node);
  // The text becomes a single line in the attribute; a topic without text gets no attribute at
  // all.
  E->Attributes.AddIfNotEmpty(freemind::Text, ReplaceLineBreaks(Topic.GetPlainText(), " "));
  if (Topic.HasNote()) {
    // The html and body levels are the path ExtractHtmlText follows, so a changed nesting here
    // would keep the importer from finding the note.
    TXMLElement* Rich = TXMLElement::Create(*E, freemind::RichContent);
    Rich->Attributes.Add(freemind::Type, freemind::TypeNote);
    TXMLElement* Html = TXMLElement::Create(*Rich, freemind::Html);
    TXMLElement::Create(*Html, freemind::Head);
    TXMLElement* Body = TXMLElement::Create(*Html, freemind::Body);
    TXMLElement::Create(*Body, freemind::Paragraph)->AddText(Topic.GetNotePlainText());
  }
  // The new element is returned, not Parent, so that the caller can nest the topic's children in
  // it.
  return *E;
}

}  // namespace iw
