// Texts, title and picture names of native map documents, read from the XML alone.
#include "model/filers/IwdxDataExtractors.h"

#include <algorithm>

#include "foundation/HVStrUtils.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/ProtocolUtils.h"
#include "foundation/XMLFilers.h"
#include "model/basics/ModelServices.h"
#include "model/document/IWMindMaps.h"
#include "model/format/IwdxFormat.h"

namespace iw {

namespace {

// Accepts a null parent, so lookups can be nested without a check at each level. A child that
// exists but isn't an element also gives null.
const TXMLElement* Child(const TXMLElement* E, std::string_view Name) {
  if (!E) return nullptr;
  const TXMLElement* C = E->ChildByName(Name);
  return C && C->Kind == TXMLNodeKind::xnkElement ? C : nullptr;
}

// Joins only the direct text nodes. With text "a", a nested element and text "c" the result is
// "ac"; whatever is inside the nested element is left out.
std::string Content(const TXMLElement& E) {
  std::string Out;
  for (auto& C : E.GetChildren())
    if (C->Kind == TXMLNodeKind::xnkText) Out += C->Text;
  return Out;
}

uint8_t FormatOf(const TXMLElement& E, uint8_t Default) {
  return static_cast<uint8_t>(ReadKeyword(E, iwdx::TextFormat, iwdx::TextFormats, Default));
}

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
// negative there and a text without ASCII characters would count as blank.
bool HasVisibleCharacter(std::string_view S) {
  return std::any_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) > ' '; });
}

}  // namespace

// The blank test runs after the markup is filtered, so a text that consists of nothing but markup
// is dropped too.
void TIwdxDataExtractor::AddText(std::string_view Text, uint8_t Format) {
  std::string Plain = Format == tfPlain ? std::string(Text) : FilterMarkupText(static_cast<TTextFormat>(Format), Text);
  if (HasVisibleCharacter(Plain)) Texts.push_back(std::move(Plain));
}

// FLinks stays sorted by CompareTextAscii, which the binary search relies on; append to it
// elsewhere and duplicates slip through. When two names compare as the same, the spelling that
// came first is kept.
void TIwdxDataExtractor::AddLink(std::string_view Name) {
  if (Name.empty()) return;
  auto Less = [](const std::string& A, std::string_view B) { return CompareTextAscii(A, B) < 0; };
  auto It = std::lower_bound(FLinks.begin(), FLinks.end(), Name, Less);
  if (It != FLinks.end() && SameTextAscii(*It, Name)) return;
  FLinks.insert(It, std::string(Name));
}

// Owner may be null, which lets ExtractTopic pass the parent relation without checking that the
// topic has one.
void TIwdxDataExtractor::AddFreeTexts(const TXMLElement* Owner) {
  const TXMLElement* Children = Child(Owner, iwdx::Children);
  if (!Children) return;
  for (auto& C : Children->GetChildren())
    if (C->IsElement(iwdx::Text))
      if (const TXMLElement* Note = Child(C.get(), iwdx::Note)) AddText(Content(*Note), FormatOf(*Note, tfMarkdown));
}

void TIwdxDataExtractor::AddImageLinks(const TXMLElement& Image) {
  AddLink(Image.Attributes.GetValue(iwdx::Name));
  AddLink(Image.Attributes.GetValue(iwdx::Thumbnail));
  if (const TXMLElement* Link = Child(&Image, iwdx::Link)) {
    std::string Scheme, Rest;
    // Only links with the images scheme name a picture of the document, and the name is stored
    // without the scheme.
    if (SplitUrl(Link->Attributes.GetValue(iwdx::UrlLink), Scheme, Rest) && SameTextAscii(Scheme, "images"))
      AddLink(Rest);
  }
}

void TIwdxDataExtractor::AddImageList(const TXMLElement* List) {
  if (!List) return;
  for (auto& C : List->GetChildren())
    if (C->IsElement(iwdx::Image)) AddImageLinks(*C);
}

// Adds a record for every topic it is given, even one with blank text, whereas AddText skips blank
// texts.
void TIwdxDataExtractor::AddTopic(const TXMLElement& T) {
  // The same readings as the map reader's, so that a topic matches here as it does in the map.
  TExtractedTopic Out;
  const TDictionary& A = T.Attributes;
  Out.Guid = A.GetValue(iwdx::Guid);
  const auto Format = static_cast<TTextFormat>(FormatOf(T, tfMarkdown));
  std::string Text = DecodeTopicText(A.GetValue(iwdx::Text), DocVersion);
  Out.PlainText = Format == tfPlain ? std::move(Text) : FilterMarkupText(Format, Text);
  if (const TXMLElement* Note = Child(&T, iwdx::Note)) {
    const auto NoteFormat = static_cast<TTextFormat>(FormatOf(*Note, tfPlain));
    // Only rich text notes are filtered here; a Markdown note keeps its markup. The ekTexts path
    // goes through AddText, which filters every format except plain.
    Out.NotePlainText = NoteFormat == tfRichText ? FilterMarkupText(tfRichText, Content(*Note)) : Content(*Note);
  }
  Out.IconName = A.GetValue(iwdx::Icon);
  const int Mode = ReadKeyword(T, iwdx::CheckboxMode, iwdx::CheckboxModes, 0);
  // A checkbox mode other than 0 takes precedence over the Checkbox and Checked attributes. The
  // state then comes from the progress: 100 is checked, 99 is not, and a missing value reads as
  // -1, so unchecked.
  if (Mode != 0) {
    Out.HasCheckbox = true;
    Out.Checked = T.Attributes.GetInteger(iwdx::Progress, -1) > 99;
  } else if (T.Attributes.GetBool(iwdx::Checkbox, false)) {
    Out.HasCheckbox = true;
    Out.Checked = T.Attributes.GetBool(iwdx::Checked, false);
  }
  Out.HasDate = ParseDocumentDate(A.GetValue(iwdx::Date), Out.Date);
  Topics.push_back(std::move(Out));
}

// Each kind is handled on its own, so one call can fill several lists. There is no descent into
// nested topics.
void TIwdxDataExtractor::ExtractTopic(const TXMLElement& T, TExtractionKinds Kinds) {
  const TDictionary& A = T.Attributes;
  if (Kinds & ekTopics) AddTopic(T);
  if (Kinds & ekTexts) {
    AddText(DecodeTopicText(A.GetValue(iwdx::Text), DocVersion), FormatOf(T, tfMarkdown));
    if (const TXMLElement* Note = Child(&T, iwdx::Note)) AddText(Content(*Note), FormatOf(*Note, tfPlain));
    // The address is passed as plain text so that characters such as * or _ in it aren't taken for
    // markup.
    if (const TXMLElement* Link = Child(&T, iwdx::Link)) AddText(Link->Attributes.GetValue(iwdx::UrlLink), tfPlain);
    AddFreeTexts(&T);
    AddFreeTexts(Child(&T, iwdx::ParentRelation));
  }
  if (Kinds & ekImages) {
    // The size test skips a lone "#", which would leave no name; "#cat" adds "cat".
    if (const std::string& Icon = A.GetValue(iwdx::Icon); Icon.size() > 1 && Icon[0] == '#') AddLink(Icon.substr(1));
    if (const TXMLElement* E = Child(&T, iwdx::EmbeddedImage)) {
      AddLink(E->Attributes.GetValue(iwdx::Name));
      if (std::string Key; MapImagesLinkToKey(E->Attributes.GetValue(iwdx::Link), Key)) AddLink(Key);
    }
    if (const TXMLElement* Link = Child(&T, iwdx::Link))
      if (const std::string& Thumb = Link->Attributes.GetValue(iwdx::Thumbnail); Thumb.size() > 1 && Thumb[0] == '#')
        AddLink(Thumb.substr(1));
    const TXMLElement* Images = Child(&T, iwdx::Children);
    // Images is read only if there is no Children element at all; an empty Children element still
    // wins.
    if (!Images) Images = Child(&T, iwdx::Images);
    AddImageList(Images);
    // The pictures on the line to the parent are saved with the topic, as the map collects them.
    AddImageList(Child(Child(&T, iwdx::ParentRelation), iwdx::Children));
  }
}

// Returns false if the root element or the mind map element isn't the expected one. The lists
// aren't cleared here, so a second call on the same object adds to the earlier results.
bool TIwdxDataExtractor::Extract(std::string_view Text, TExtractionKinds Kinds) {
  TXMLDocument Doc;
  TXMLFiler::LoadFromString(Text, Doc);
  const TXMLElement* Root = Doc.GetDocumentElement();
  if (!Root || !Root->IsElement(iwdx::DocType)) return false;
  const TXMLElement* MindMap = Child(Root, iwdx::MindMap);
  if (!MindMap) return false;
  // Has to be set before any topic is visited, because DecodeTopicText depends on it. A missing
  // attribute counts as version 1.
  DocVersion = Root->Attributes.GetInteger(iwdx::DocVersion, 1);
  // Documents below version 2 succeed with only the version and generator set; title, texts,
  // pictures and topics stay untouched.
  if (DocVersion < 2) {
    Generator = iwdx::GeneratorWin32;
    return true;
  }
  Generator = GeneratorFromName(Root->Attributes.GetValue(iwdx::Generator));
  GenVersion = Root->Attributes.GetValue(iwdx::GenVersion);
  if (const TXMLElement* Meta = Child(MindMap, iwdx::Meta)) {
    if (const TXMLElement* G = Child(Meta, iwdx::Guid)) DocumentGuid = G->Attributes.GetValue(iwdx::Guid);
    if (const TXMLElement* T = Child(Meta, iwdx::Title)) Title = UnescapeLineBreaks(T->Attributes.GetValue(iwdx::Text));
    if (const TXMLElement* I = Child(Meta, iwdx::Images))
      ContainsImages = I->Attributes.GetBool(iwdx::ContainsImages, false);
  }
  // The topics are walked only if a kind needs them, so a caller after the title alone avoids that
  // work.
  if (Kinds & (ekTexts | ekImages | ekTopics))
    if (const TXMLElement* Topics = Child(MindMap, iwdx::Topics))
      for (auto& T : Topics->GetChildren())
        if (T->IsElement(iwdx::Topic)) ExtractTopic(*T, Kinds);
  // ekTopics is absent from this mask because relations yield free texts and pictures but no topic
  // records.
  if (Kinds & (ekTexts | ekImages))
    if (const TXMLElement* Relations = Child(MindMap, iwdx::Relations))
      for (auto& R : Relations->GetChildren())
        if (R->IsElement(iwdx::Relation)) {
          if (Kinds & ekTexts) AddFreeTexts(R.get());
          if (Kinds & ekImages) AddImageList(Child(R.get(), iwdx::Children));
        }
  return true;
}

}  // namespace iw
