// The native map writer: a map as map XML, and the style elements on their own.
#include "model/filers/IWFilers.h"

#include <algorithm>

#include "foundation/HVStrUtils.h"
#include "foundation/VersRes.h"
#include "foundation/XMLFilers.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWCustomStyles.h"
#include "model/format/IwdxFormat.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ImageSources.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Clipboard.h"

namespace iw {

namespace {

using TEl = TXMLElement;

// Returns a reference so that calls can be nested, as in Add(Add(E, iwdx::Path),
// iwdx::CustomPoint). A document can stand as the parent too, which is how WriteHeader makes the
// root.
TEl& Add(TEl& Parent, std::string_view Name) {
  return *TXMLElement::Create(Parent, Name);
}

// The font element is written even if it ends up without attributes, because the reader takes its
// presence as the sign that the font is assigned. Scale 1 is left out, being the reader's
// fallback.
void WriteFont(TEl& E, TFontStyles Styles, float Scale) {
  TEl& F = Add(E, iwdx::Font);
  AddTrue(F, iwdx::Bold, Styles.Contains(TFontStyle::fsBold));
  AddTrue(F, iwdx::Italic, Styles.Contains(TFontStyle::fsItalic));
  AddTrue(F, iwdx::Strikethrough, Styles.Contains(TFontStyle::fsStrikeOut));
  AddTrue(F, iwdx::Underline, Styles.Contains(TFontStyle::fsUnderline));
  if (Scale != 1.0f) AddFixedNumber(F, iwdx::Scale, Scale);
}

// A style sheet's styles are the roots its maps inherit from: without a parent to ask, they paint
// with their own shape, alignment, dash, line kind, path, arrows and connection style whether or
// not they assign them. A sheet writes these as assigned, so that it reads back as it paints; its
// colours, widths, fonts and sizes that are not assigned stay so, since those then come from the
// colour scheme and the level.
constexpr TNodeStyleAttrs SheetTopicValues =
    TNodeStyleAttrs(TNodeStyleAttr::nsaShape) | TNodeStyleAttr::nsaAlign | TNodeStyleAttr::nsaStrokeStyle;
// Line width and colour are the two relation values missing from this set; they are written only
// where the sheet assigns them.
constexpr TRelationStyleAttrs SheetRelationValues =
    TRelationStyleAttrs(TRelationStyleAttr::rsaLineStyle) | TRelationStyleAttr::rsaPathStyle |
    TRelationStyleAttr::rsaSourceArrow | TRelationStyleAttr::rsaTargetArrow;
constexpr TMapStyleAttrs SheetMapValues = TMapStyleAttrs(TMapStyleAttr::msaConnectionStyle);

// The assigned values of S and those of Whole, each with S's own value.
void WriteNodeStyleElement(TEl& E, const TNodeStyle& S, TNodeStyleAttrs Whole = {}) {
  // For ordinary styles Whole is empty and the assigned flags alone decide. A sheet level that
  // assigns just a fill colour is written with that colour plus its shape, alignment and dash.
  const TNodeStyleAttrs W = S.GetAssignedFlags() | Whole;
  if (W.Contains(TNodeStyleAttr::nsaAlign)) AddKeyword(E, iwdx::Align, iwdx::TextAlignments, S.RawAlign());
  if (W.Contains(TNodeStyleAttr::nsaFont)) WriteFont(E, S.RawFontStyles(), S.RawFontScale());
  if (W.Contains(TNodeStyleAttr::nsaFillColor)) AddColorChild(E, iwdx::FillColor, S.RawFillColor());
  if (W.Contains(TNodeStyleAttr::nsaStrokeColor)) AddColorChild(E, iwdx::StrokeColor, S.RawStrokeColor());
  if (W.Contains(TNodeStyleAttr::nsaTextColor)) AddColorChild(E, iwdx::TextColor, S.RawTextColor());
  if (W.Contains(TNodeStyleAttr::nsaShape)) AddKeyword(E, iwdx::BorderStyle, iwdx::TopicShapes, S.RawBorderStyle());
  if (W.Contains(TNodeStyleAttr::nsaBorderWidth)) AddFixedNumber(E, iwdx::BorderWidth, S.RawBorderWidth());
  if (W.Contains(TNodeStyleAttr::nsaStrokeStyle))
    AddKeyword(E, iwdx::StrokeStyle, iwdx::DashStyles, S.RawStrokeStyle());
  if (W.Contains(TNodeStyleAttr::nsaMinWidth)) AddFixedNumber(E, iwdx::MinWidth, S.RawMinWidth());
  if (W.Contains(TNodeStyleAttr::nsaMinHeight)) AddFixedNumber(E, iwdx::MinHeight, S.RawMinHeight());
}

void WriteRelationStyleElement(TEl& E, const TRelationStyle& S, TRelationStyleAttrs Whole = {}) {
  // The same union as for topics. A sheet's relation is written with line kind, path and both
  // arrows at least, so its element is not empty.
  const TRelationStyleAttrs W = S.GetAssignedFlags() | Whole;
  if (W.Contains(TRelationStyleAttr::rsaLineStyle))
    AddKeyword(E, iwdx::LineStyle, iwdx::RelationLineStyles, S.RawLineStyle());
  if (W.Contains(TRelationStyleAttr::rsaLineWidth)) AddFixedNumber(E, iwdx::LineWidth, S.RawLineWidth());
  if (W.Contains(TRelationStyleAttr::rsaPathStyle)) AddKeyword(E, iwdx::PathStyle, iwdx::PathStyles, S.RawPathStyle());
  if (W.Contains(TRelationStyleAttr::rsaSourceArrow))
    AddKeyword(E, iwdx::SourceArrow, iwdx::Arrows, S.RawSourceArrow());
  if (W.Contains(TRelationStyleAttr::rsaTargetArrow))
    AddKeyword(E, iwdx::TargetArrow, iwdx::Arrows, S.RawTargetArrow());
  if (W.Contains(TRelationStyleAttr::rsaColor)) AddColorChild(E, iwdx::Color, S.RawColor());
}

// There is no Whole set for texts, so a sheet's text style is written like a map's, with its
// assigned values alone.
void WriteTextStyleElement(TEl& E, const TTextStyle& S) {
  if (S.IsAssigned(TTextStyleAttr::tsaTextColor)) AddColorChild(E, iwdx::TextColor, S.RawTextColor());
  if (S.IsAssigned(TTextStyleAttr::tsaFillColor)) AddColorChild(E, iwdx::FillColor, S.RawFillColor());
  if (S.IsAssigned(TTextStyleAttr::tsaAlign)) AddKeyword(E, iwdx::Align, iwdx::TextAlignments, S.RawAlign());
  if (S.IsAssigned(TTextStyleAttr::tsaCallout)) AddKeyword(E, iwdx::Callout, iwdx::Callouts, S.RawCallout());
  if (S.IsAssigned(TTextStyleAttr::tsaFont)) WriteFont(E, S.RawFontStyles(), S.RawFontScale());
}

void WriteMapOptions(TEl& E, const TMindMapStyleBase& S, TMapStyleAttrs Whole = {}) {
  const TMapStyleAttrs W = S.GetAssignedFlags() | Whole;
  // Keeps an empty options element out of the file. Sheets pass SheetMapValues, so for them the
  // connection style is in W and the element is written.
  if (W.Empty()) return;
  TEl& M = Add(E, iwdx::MindMap);
  if (W.Contains(TMapStyleAttr::msaConnectionStyle)) {
    AddKeyword(M, iwdx::ConnectionStyle, iwdx::ConnectionStyles, S.RawConnectionStyle());
    // The same choice in its two-way form, true for mcsBaseline alone. The reader here looks at it
    // only when the connection style attribute is missing, so the two must be written from the
    // same value.
    M.Attributes.AddBool(iwdx::NaturalPaths, S.RawConnectionStyle() == mcsBaseline);
  }
  if (W.Contains(TMapStyleAttr::msaBackgroundColor)) AddColorChild(M, iwdx::BackgroundColor, S.RawBackgroundColor());
  if (W.Contains(TMapStyleAttr::msaCheckboxColor)) AddColorChild(M, iwdx::CheckboxColor, S.RawCheckboxColor());
  if (W.Contains(TMapStyleAttr::msaNoteIndicatorColor))
    AddColorChild(M, iwdx::NoteIndicatorColor, S.RawNoteIndicatorColor());
}

void WriteImageSource(TEl& Owner, const TImageSource* Source) {
  // Images without a recorded source are common to both callers, the contained and the embedded
  // image; they get no source element at all.
  if (!Source) return;
  TEl& S = Add(Owner, iwdx::Source);
  AddKeyword(S, iwdx::Type, iwdx::ImageSourceKinds, Source->GetKind());
  S.Attributes.AddIfNotEmpty(iwdx::Source, Source->GetKey());
  S.Attributes.AddIfNotEmpty(iwdx::Scribble, Source->GetScribble());
}

// A contained image; the same element serves "children" and the older "images" list.
void WriteImageElement(TEl& Parent, const TMindMapImage& Image) {
  // The position is the one relative to the image's container, so the element makes sense only
  // beneath that container or in a selection parcel.
  TEl& E = Add(Parent, iwdx::Image);
  E.Attributes.AddIfNotEmpty(iwdx::Guid, Image.GetGuid());
  E.Attributes.AddIfNotEmpty(iwdx::Name, Image.GetImageKey());
  E.Attributes.AddIfNotEmpty(iwdx::Thumbnail, Image.GetThumbnailKey());
  AddFixedNumber(E, iwdx::X, Image.GetRelativePosition().X);
  AddFixedNumber(E, iwdx::Y, Image.GetRelativePosition().Y);
  AddFixedNumber(E, iwdx::Scale, Image.GetScale());
  AddFixedNumber(E, iwdx::Angle, Image.GetAngle());
  AddTrue(E, iwdx::PositionLocked, Image.IsPositionLocked());
  // No clip attribute stands for no clipping, so icsNone is not written.
  if (Image.GetClip() != TImageClipShape::icsNone) AddKeyword(E, iwdx::Clip, iwdx::ClipShapes, Image.GetClip());
  if (!Image.GetLink().empty()) Add(E, iwdx::Link).Attributes.Add(iwdx::UrlLink, Image.GetLink());
  WriteImageSource(E, Image.GetSource());
}

// A free text; the same element serves "children" and the clipboard's "selection".
void WriteFreeTextElement(TEl& Parent, const TMindMapText& Text) {
  TEl& E = Add(Parent, iwdx::Text);
  E.Attributes.AddIfNotEmpty(iwdx::Guid, Text.GetGuid());
  AddFixedNumber(E, iwdx::X, Text.GetRelativePosition().X);
  AddFixedNumber(E, iwdx::Y, Text.GetRelativePosition().Y);
  AddTrue(E, iwdx::Nested, Text.IsNested());
  // The note element is made even for an empty text; only its content is skipped then.
  TEl& Note = Add(E, iwdx::Note);
  if (!Text.GetText().empty()) Note.AddText(Text.GetText());
  // Markdown is the unstated format of free texts. A reader has to assume it when the attribute is
  // missing, so changing this default would change the meaning of existing files.
  if (Text.GetTextFormat() != tfMarkdown) AddKeyword(Note, iwdx::TextFormat, iwdx::TextFormats, Text.GetTextFormat());
  TIwdxMindMapWriter::WriteTextStyleChild(Text.GetStyle(), E, iwdx::Style);
}

// Plain text for other programs: one line break per line.
std::string ClipboardLines(std::string_view Text) {
  // Each '\r' left after normalising is replaced one for one, so "a\rb" becomes "a\nb" and the
  // length does not change in this loop.
  std::string Out = NormalizeLineBreaks(Text);
  for (char& C : Out)
    if (C == '\r') C = '\n';
  return Out;
}

}  // namespace

// ---- TSelectionParcelWriter / TSelectionParcelReader

void TSelectionParcelWriter::RecordPrimarySelection() {
  // Starting from a blank parcel drops whatever an earlier recording left. With nothing selected
  // it stays blank, and WriteMeta then writes no selection element.
  FParcel = TSelectionParcel();
  TMindMapElement* E = FMap.Selection().GetSelectedElement();
  if (!E) return;
  FParcel.ElementType = E->GetElementType();
  // EnsureGuid may have to give the element a new guid, which changes the map's element. This is
  // allowed only if it already has one, or if the map is modified anyway and the derived writer
  // agrees. Otherwise the parcel relies on topic ids.
  if (E->HasGuid() || (FMap.IsModified() && GivesGuids())) FParcel.Guid = E->EnsureGuid();
  TMindMapNode* Anchor = nullptr;
  // Finds the topic by which a relation can be located again. A cross link is anchored at its
  // target, and its source id goes into the parcel as a side effect; a parent relation is anchored
  // at its child topic.
  auto AnchorOfRelation = [&](TMindMapElement* R) -> TMindMapNode* {
    if (R->GetElementType() == etCrossLink) {
      auto* L = static_cast<TCrossLink*>(R);
      FParcel.SourceId = IdOf(L->Source);
      return L->Target;
    }
    if (R->GetElementType() == etParentRelation) return static_cast<TParentRelation*>(R)->GetChild();
    return nullptr;
  };
  switch (E->GetElementType()) {
    case etNode:
      Anchor = static_cast<TMindMapNode*>(E);
      break;
    case etImage:
    case etText: {
      auto* C = static_cast<TContainedElement*>(E);
      FParcel.IsContained = true;
      FParcel.ChildIndex = C->GetIndex();
      // The container may be a topic or a relation. For a picture on a cross link the parcel ends
      // up with the container type, the index within the link and the ids of both end topics,
      // which is what FindTargetElement needs.
      if (TCompositeElement* Container = C->GetContainer()) {
        FParcel.ContainerType = Container->GetElementType();
        Anchor =
            Container->GetElementType() == etNode ? static_cast<TMindMapNode*>(Container) : AnchorOfRelation(Container);
      }
      break;
    }
    case etCrossLink:
    case etParentRelation:
      Anchor = AnchorOfRelation(E);
      break;
    // A node group has no anchor topic, so its parcel carries no topic id and it can be found
    // again by guid alone.
    case etNone:
    case etNodeGroup:
      break;
  }
  if (Anchor) {
    // The id comes from the derived class, so it means whatever that writer uses to number topics.
    // It has to be able to answer while the selection is being recorded.
    FParcel.TopicId = IdOf(Anchor);
    FParcel.Text = Anchor->GetPlainText();
  }
}

TMindMapElement* TSelectionParcelReader::FindTargetElement() const {
  // The guid is tried first, being independent of topic order. If it finds nothing, the search
  // goes on with the ids instead of giving up.
  if (!FParcel.Guid.empty())
    if (TMindMapElement* E = FMap.FindElementByGuid(FParcel.Guid)) return E;
  // A negative id means that no anchor was recorded, so there is nothing further to search by.
  if (FParcel.TopicId < 0) return nullptr;
  TMindMapNode* Anchor = NodeById(FParcel.TopicId);
  if (!Anchor) return nullptr;
  // Cross links are recognised by their end topics. If several connect the same pair, the first in
  // the map's list is taken, which need not be the one recorded.
  auto CrossLinkToAnchor = [&]() -> TCrossLink* {
    TMindMapNode* Source = NodeById(FParcel.SourceId);
    if (!Source) return nullptr;
    for (int I = 0; I < FMap.GetCrossLinkCount(); ++I)
      if (FMap.GetCrossLink(I)->Connects(Source, Anchor)) return FMap.GetCrossLink(I);
    return nullptr;
  };
  switch (FParcel.ElementType) {
    case etImage:
    case etText: {
      TCompositeElement* Container = nullptr;
      if (FParcel.ContainerType == etCrossLink)
        Container = CrossLinkToAnchor();
      else if (FParcel.ContainerType == etParentRelation)
        Container = &Anchor->GetParentRelation();
      else
        Container = Anchor;
      // The index was recorded earlier and may not fit the container now: index 3 in a container
      // of three elements is out of range. That case, like a cross link that was not found, falls
      // back to the anchor topic.
      if (Container && FParcel.ChildIndex >= 0 && FParcel.ChildIndex < Container->GetElementCount())
        return Container->GetElement(FParcel.ChildIndex);
      return Anchor;
    }
    case etCrossLink:
      if (TCrossLink* L = CrossLinkToAnchor()) return L;
      // If the link is gone, its former target topic is selected instead, so the user still lands
      // near the old place.
      return Anchor;
    case etParentRelation:
      return &Anchor->GetParentRelation();
    default:
      return Anchor;
  }
}

// ---- TIwdxMindMapWriter

TIwdxMindMapWriter::TIwdxMindMapWriter(const TMindMap& Map) : TIWMindMapWriterBase(Map) {
  FDocument.SetIndent(false);
}

// A topic's id is its position in FTopics, and -1 stands for a topic that is not listed, including
// null. Callers use -1 both as the parent of a root and as the sign to leave an item out.
int TIwdxMindMapWriter::IdOf(const TMindMapNode* Topic) const {
  // No index means either a frame, for which it is not built, or an empty list. The linear search
  // covers both and gives the same ids as the index would.
  if (FIds.empty()) {
    const auto It = std::find(FTopics.begin(), FTopics.end(), Topic);
    return It == FTopics.end() ? -1 : static_cast<int>(It - FTopics.begin());
  }
  const auto It = std::lower_bound(FIds.begin(), FIds.end(), Topic,
                                   [](const std::pair<const TMindMapNode*, int>& E, const TMindMapNode* T) {
                                     // std::less gives a total order even for pointers to
                                     // unrelated objects, which the plain operator does not
                                     // promise. It must be the same order that IndexTopics sorts
                                     // by, or the binary search would miss entries.
                                     return std::less<const TMindMapNode*>()(E.first, T);
                                   });
  return It == FIds.end() || It->first != Topic ? -1 : It->second;
}

TXMLElement* TIwdxMindMapWriter::WriteHeader(TXMLDocument& Document) {
  TEl& Root = Add(Document, iwdx::DocType);
  Root.Attributes.Add(iwdx::Generator, iwdx::Generators[iwdx::GeneratorWin32]);
  const TVersionRes& V = VersionRes();
  // The three parts are joined with dots, without padding: major 2, minor 0 and release 15 give
  // "2.0.15".
  Root.Attributes.Add(iwdx::GenVersion, Format("%d.%d.%d", V.Major, V.Minor, V.Release));
  Root.Attributes.AddInteger(iwdx::DocVersion, iwdx::CurrentDocVersion);
  return &Root;
}

std::string TIwdxMindMapWriter::CreateEmptyDocumentText(std::string_view Guid) {
  // The text is built in a local document, so FDocument and the topic list of a writer are not
  // involved. The result has the header and a meta element, and no topics element.
  TXMLDocument Doc;
  Doc.Name = std::string(iwdx::DocType);
  Doc.Encoding = "UTF-8";
  TEl* Root = WriteHeader(Doc);
  TEl& Meta = Add(Add(*Root, iwdx::MindMap), iwdx::Meta);
  if (!Guid.empty()) Add(Meta, iwdx::Guid).Attributes.Add(iwdx::Guid, Guid);
  return TXMLFiler::SaveToString(Doc);
}

// Lists each central theme's subtree in turn. The resulting order fixes the ids for the whole
// document, so it must not change between here and the last element that names a topic.
void TIwdxMindMapWriter::CollectTopics(TDocumentPart Part) {
  FTopics.clear();
  FIds.clear();
  FTopics.reserve(static_cast<size_t>(FMap.GetNodeCount()));
  for (TMindMapNode* Theme : FMap.CentralThemes()) Theme->AddSubtreeToList(FTopics);
  // A frame looks up just the few topics that the meta element names, so it does without the
  // sorted index and IdOf searches the list directly.
  if (Part == TDocumentPart::dpWhole) IndexTopics();
}

// Pairs each topic with its position and sorts by pointer, so the id moves along with its topic:
// for the list A, B, C, topic C keeps id 2 wherever its address sorts. It has to run again after
// any change to FTopics.
void TIwdxMindMapWriter::IndexTopics() {
  FIds.clear();
  FIds.reserve(FTopics.size());
  for (size_t I = 0; I < FTopics.size(); ++I) FIds.emplace_back(FTopics[I], static_cast<int>(I));
  std::sort(FIds.begin(), FIds.end(),
            [](const auto& A, const auto& B) { return std::less<const TMindMapNode*>()(A.first, B.first); });
}

// The scope argument is not looked at; the whole map is written in each case.
std::string TIwdxMindMapWriter::WriteMap(TMapScope) {
  return WriteDocument(TDocumentPart::dpWhole);
}

std::string TIwdxMindMapWriter::WriteMapFrame() {
  return WriteDocument(TDocumentPart::dpFrame);
}

// Writes a new header and meta element while reusing FTopics, FIds and FHasImages from the last
// whole write, so the ids match the topics in that text. The map must still have the same topics.
// If no whole write has completed, or a selection was written since, it falls back to a full
// frame.
std::string TIwdxMindMapWriter::RewriteMapFrame() {
  if (!FWholeMapKnown) return WriteMapFrame();
  // This also lets go of the whole map's elements, which a writer kept for its frame would hold.
  FDocument.Clear();
  FDocument.Name = std::string(iwdx::DocType);
  FDocument.Encoding = "UTF-8";
  WriteMeta(Add(*WriteHeader(FDocument), iwdx::MindMap));
  return TXMLFiler::SaveToString(FDocument);
}

std::string TIwdxMindMapWriter::WriteDocument(TDocumentPart Part) {
  // The flag is false for as long as the write runs and becomes true only at its end. If something
  // throws in between, RewriteMapFrame will not build on a half finished state.
  FWholeMapKnown = false;
  FDocument.Clear();
  FDocument.Name = std::string(iwdx::DocType);
  FDocument.Encoding = "UTF-8";
  // The meta element names a topic or two by their ids, so the frame collects them too.
  CollectTopics(Part);
  // Kept as a field because WriteMeta needs it, and RewriteMapFrame calls that again without
  // asking the map.
  FHasImages = FMap.HasImages();
  TEl& MindMap = Add(*WriteHeader(FDocument), iwdx::MindMap);
  WriteMeta(MindMap);
  // The frame ends after the meta element. FWholeMapKnown stays false, as the sorted index was not
  // built.
  if (Part == TDocumentPart::dpFrame) return TXMLFiler::SaveToString(FDocument);
  WriteTopics(MindMap);
  WriteCrossLinks(MindMap);
  WriteNodeGroups(MindMap);
  // A user's sheet travels with the document, so that it looks the same elsewhere.
  if (const auto* Sheet = dynamic_cast<const TCustomStyleSheet*>(FMap.GetStyleSheet()); Sheet && Sheet->IsCustom())
    Sheet->WriteToXML(Add(MindMap, iwdx::StyleSheet));
  std::string Text = TXMLFiler::SaveToString(FDocument);
  // Set after the text has been produced, so it vouches for a topic list that belongs to a
  // finished document.
  FWholeMapKnown = true;
  return Text;
}

namespace {

// The saved selection of a native document: topics are named by their index in the writer's
// topic list.
class TIwdxSelectionParcelWriter : public TSelectionParcelWriter {
 public:
  // Only a reference to the writer is kept, so this object must not outlive it. WriteMeta uses it
  // as a temporary within one statement.
  TIwdxSelectionParcelWriter(TSelectionParcel& Parcel, const TMindMap& Map, const TIwdxMindMapWriter& Writer)
      : TSelectionParcelWriter(Parcel, Map), FWriter(Writer) {}

 protected:
  int IdOf(const TMindMapNode* Topic) const override { return FWriter.IdOf(Topic); }
  // In snapshot mode no new guids are handed out, so recording the selection does not alter the
  // map that is being copied.
  bool GivesGuids() const override { return !FWriter.IsSnapshotMode(); }

 private:
  const TIwdxMindMapWriter& FWriter;
};

}  // namespace

// Needs FTopics and FHasImages to be filled already, because the selection and the main theme are
// written as topic ids.
void TIwdxMindMapWriter::WriteMeta(TXMLElement& MindMap) {
  TEl& Meta = Add(MindMap, iwdx::Meta);
  // The guid element is written even without a guid to store; just its attribute is left out then.
  Add(Meta, iwdx::Guid).Attributes.AddIfNotEmpty(iwdx::Guid, FMap.GetDocumentInfo().GuidToWrite);

  TEl& Title = Add(Meta, iwdx::Title);
  std::string TitleText = FMap.GetCustomTitle();
  // The title falls back in steps: the custom title, then the map's title if it is loaded, and
  // otherwise the text of the main central theme. The customized mark beside it keeps a typed
  // title apart from a derived one.
  if (TitleText.empty()) TitleText = FMap.IsLoaded() ? FMap.GetTitle() : FMap.GetMainCentralThemeText();
  Title.Attributes.AddIfNotEmpty(iwdx::Text, EscapeLineBreaks(TitleText));
  AddTrue(Title, iwdx::Customized, FMap.HasCustomTitle());

  if (FHasImages) Add(Meta, iwdx::Images).Attributes.Add(iwdx::ContainsImages, "True");

  TEl& Style = Add(Meta, iwdx::Style);
  // Only the key of the sheet is stored here. The content of a custom sheet is added by
  // WriteDocument at the end, and so is not part of a frame.
  if (TStyleSheet* Sheet = FMap.GetStyleSheet()) Style.Attributes.AddIfNotEmpty(iwdx::Key, Sheet->GetKey());
  WriteMapStyle(Style, FMap.GetMapStyle());

  AddKeyword(Add(Meta, iwdx::AutoNumbering), iwdx::Style, iwdx::AutoNumberingStyles, FMap.GetAutoNumberingStyle());

  const TViewState View = FMap.GetViewState();
  TEl& Scroll = Add(Meta, iwdx::ScrollState);
  Scroll.Attributes.AddInteger(iwdx::Zoom, View.Zoom);
  // The zoom is written in any case, but the position only if the view has one, so that a missing
  // position is not mistaken for 0, 0.
  if (View.HasPosition) {
    Scroll.Attributes.AddInteger(iwdx::X, View.X);
    Scroll.Attributes.AddInteger(iwdx::Y, View.Y);
  }

  TSelectionParcel Parcel;
  TIwdxSelectionParcelWriter(Parcel, FMap, *this).RecordPrimarySelection();
  // Type 0 is that of a blank parcel, so a map without a selection gets no selection element.
  if (Parcel.ElementType != 0) {
    TEl& Sel = Add(Meta, iwdx::Selection);
    Sel.Attributes.AddIfNotEmpty(iwdx::Guid, Parcel.Guid);
    AddKeyword(Sel, iwdx::Type, iwdx::ElementTypes, Parcel.ElementType);
    // The index is written under two names, as the child index and as the image, with the same
    // number in both. They have to stay equal.
    if (Parcel.ChildIndex >= 0 && Parcel.IsContained) {
      AddKeyword(Sel, iwdx::ContainerType, iwdx::ElementTypes, Parcel.ContainerType);
      Sel.Attributes.AddInteger(iwdx::ChildIndex, Parcel.ChildIndex);
      Sel.Attributes.AddInteger(iwdx::Image, Parcel.ChildIndex);
    }
    // Negative ids mean "none" and are left out, so an attribute that is present names a topic in
    // the list.
    if (Parcel.SourceId >= 0) Sel.Attributes.AddInteger(iwdx::Source, Parcel.SourceId);
    if (Parcel.TopicId >= 0) Sel.Attributes.AddInteger(iwdx::Id, Parcel.TopicId);
  }

  if (TMindMapNode* Main = FMap.GetMainCentralTheme())
    if (int Id = IdOf(Main); Id >= 0) Add(Meta, iwdx::MainCentralTheme).Attributes.AddInteger(iwdx::Id, Id);
}

void TIwdxMindMapWriter::WriteTopics(TXMLElement& Parent) {
  TEl& Topics = Add(Parent, iwdx::Topics);
  // The id passed on is the loop index, the same number that IdOf returns, which is what makes
  // parent, relation and group references resolve.
  for (size_t I = 0; I < FTopics.size(); ++I) WriteTopic(Add(Topics, iwdx::Topic), *FTopics[I], static_cast<int>(I));
}

void TIwdxMindMapWriter::WriteTopic(TXMLElement& E, const TMindMapNode& T, int Id) {
  TDictionary& A = E.Attributes;
  A.Reserve(12);
  A.AddInteger(iwdx::Id, Id);
  // Central themes get parent -1. So does the top of a copied branch: if B is copied without its
  // parent A, A is not in the list and B becomes a root of the parcel.
  A.AddInteger(iwdx::Parent, IdOf(T.GetParent()));
  A.AddIfNotEmpty(iwdx::Guid, T.GetGuid());
  // A copied branch loses its ancestors, so its depth can no longer be worked out from the parcel.
  // The level it had in the map is therefore stored as well.
  if (FWritingSelection) A.AddInteger(iwdx::OriginalLevel, T.GetLevel());
  const TFloatPoint P = T.Position();
  AddFixedNumber(E, iwdx::X, P.X);
  AddFixedNumber(E, iwdx::Y, P.Y);

  // A topic that follows its parent's layout writes nothing. All three options go out together
  // once it has a mode of its own.
  if (T.GetLayoutMode() != TLayoutMode::lmParent) {
    const TLayoutOptions& O = T.GetLayoutOptions();
    TEl& L = Add(E, iwdx::Layout);
    AddKeyword(L, iwdx::Mode, iwdx::LayoutModes, O.Mode);
    AddKeyword(L, iwdx::Direction, iwdx::LayoutDirections, O.Direction);
    AddKeyword(L, iwdx::Flow, iwdx::LayoutFlows, O.Flow);
  }
  WriteNodeStyleChild(T.GetStyle(), E, iwdx::Style);

  // Palette 0 without assigned colours writes neither attribute. Palette 3 without them gives
  // palette 3 and colour info 3. With assigned colours the colour info becomes -1 and the two
  // colours are written on the topic itself, next to those in its style child.
  const bool AssignsColour = T.GetStyle().IsAssigned(TNodeStyleAttr::nsaFillColor | TNodeStyleAttr::nsaStrokeColor);
  if (T.GetPaletteIndex() != 0 || AssignsColour) {
    A.AddInteger(iwdx::Palette, T.GetPaletteIndex());
    if (AssignsColour) {
      A.AddInteger(iwdx::ColorInfo, -1);
      AddColorChild(E, iwdx::FillColor, T.GetFillColor());
      AddColorChild(E, iwdx::StrokeColor, T.GetStrokeColor());
    } else {
      A.AddInteger(iwdx::ColorInfo, T.GetPaletteIndex());
    }
  }
  if (T.HasHull()) {
    TEl& H = Add(E, iwdx::Hull);
    H.Attributes.Add(iwdx::Visible, "True");
    const TNodeHullStyle& Hull = *T.GetHullStyle();
    if (Hull.HasFill) AddColorChild(H, iwdx::FillColor, Hull.FillColor);
  }
  // A topic without a parent has no relation to describe. For the others the element is written
  // only if the relation holds something of its own, which keeps plain branches short.
  if (T.GetParent()) {
    const TParentRelation& R = T.GetParentRelation();
    if (R.HasElements() || R.GetStyle().HasAssignedValues() || R.HasGuid() || R.HasCustomPath())
      WriteRelationParts(Add(E, iwdx::ParentRelation), R);
  }
  if (TNodeIcon* Icon = T.GetIcon()) {
    A.Add(iwdx::Icon, Icon->GetName());
    if (Icon->IsScaled()) AddFloatNumber(E, iwdx::IconScale, Icon->GetScale());
  }
  if (TEmbeddedImage* Image = T.GetEmbeddedImage()) {
    TEl& I = Add(E, iwdx::EmbeddedImage);
    I.Attributes.Add(iwdx::Name, Image->GetKey());
    AddFloatNumber(I, iwdx::Scale, Image->GetPictureScale());
    I.Attributes.AddIfNotEmpty(iwdx::Link, Image->GetLink());
    if (T.GetEmbeddedImageClip() != TImageClipShape::icsNone)
      AddKeyword(I, iwdx::Clip, iwdx::ClipShapes, T.GetEmbeddedImageClip());
    WriteImageSource(I, Image->GetSource());
  }
  AddTrue(E, iwdx::Collapsed, T.IsCollapsed());
  AddTrue(E, iwdx::OutlineCollapsed, T.OutlineCollapsed);
  AddTrue(E, iwdx::Hidden, T.IsHidden());
  if (T.GetCheckboxMode() != cbmNone) {
    AddKeyword(E, iwdx::CheckboxMode, iwdx::CheckboxModes, T.GetCheckboxMode());
    // Rolled up progress is not stored, which sets that mode apart from the other checkbox modes.
    if (T.GetCheckboxMode() != cbmRollUpProgress) A.AddInteger(iwdx::Progress, T.GetProgress());
    A.Add(iwdx::Checkbox, "True");
    // Progress has to go beyond 99 to count as checked, so 99 is still open and 100 is done. The
    // plain checkbox attribute is written for each mode except cbmNone.
    AddTrue(E, iwdx::Checked, T.GetProgress() > 99);
  }
  if (T.HasDate()) A.AddIfNotEmpty(iwdx::Date, FormatDocumentDate(T.GetDate()));
  if (TDiagramLink* Link = T.GetLink()) {
    TEl& L = Add(E, iwdx::Link);
    TDictionary& LA = L.Attributes;
    // Each kind of link stores its target under an attribute name of its own, so the name tells
    // the kind and no separate type is written. A new kind needs its own case here, or its link
    // element stays empty.
    switch (Link->GetKind()) {
      case dlkCloudMapRef:
        LA.AddIfNotEmpty(iwdx::CloudMapRef, Link->GetTarget());
        LA.AddIfNotEmpty(iwdx::Native, Link->GetNativePath());
        LA.AddIfNotEmpty(iwdx::Element, Link->GetElement());
        LA.AddIfNotEmpty(iwdx::Bookmark, Link->GetBookmark());
        break;
      case dlkUrl:
        LA.AddIfNotEmpty(iwdx::UrlLink, Link->GetTarget());
        break;
      case dlkCloudDocRef:
        LA.AddIfNotEmpty(iwdx::CloudDocRef, Link->GetTarget());
        LA.AddIfNotEmpty(iwdx::Native, Link->GetNativePath());
        LA.AddIfNotEmpty(iwdx::Bookmark, Link->GetBookmark());
        break;
      case dlkPhoneContact:
        LA.AddIfNotEmpty(iwdx::PhoneContact, Link->GetTarget());
        LA.AddIfNotEmpty(iwdx::Thumbnail, Link->GetThumbnail());
        break;
      case dlkEmailContact:
        LA.AddIfNotEmpty(iwdx::EmailContact, Link->GetTarget());
        LA.AddIfNotEmpty(iwdx::Thumbnail, Link->GetThumbnail());
        break;
      case dlkDiagramRef:
        LA.AddIfNotEmpty(iwdx::DiagramRef, Link->GetTarget());
        LA.AddIfNotEmpty(iwdx::Element, Link->GetElement());
        break;
    }
  }
  if (T.HasVoiceMemo()) Add(E, iwdx::VoiceMemo).Attributes.Add(iwdx::Link, T.GetVoiceMemo());
  WriteContainedElements(E, T);
  // WriteContainedElements has already written these images under the children. They are repeated
  // in this list, without the free texts, so a picture appears twice in the topic with the same
  // guid.
  if (T.HasImages()) {
    TEl& Images = Add(E, iwdx::Images);
    for (int I = 0; I < T.GetElementCount(); ++I) {
      TContainedElement* C = T.GetElement(I);
      if (C->GetElementType() == etImage) WriteImageElement(Images, static_cast<const TMindMapImage&>(*C));
    }
  }
  // The text goes into an attribute, so it is encoded first. An empty text gives no attribute.
  A.AddIfNotEmpty(iwdx::Text, EncodeTopicText(T.GetText()));
  if (T.GetTextFormat() != tfMarkdown) AddKeyword(E, iwdx::TextFormat, iwdx::TextFormats, T.GetTextFormat());
  if (T.HasNote()) {
    TEl& N = Add(E, iwdx::Note);
    N.AddText(T.GetNote());
    // Notes are plain text unless stated otherwise, while topic texts are Markdown unless stated
    // otherwise. The two defaults must not be mixed up.
    if (T.GetNoteFormat() != tfPlain) AddKeyword(N, iwdx::TextFormat, iwdx::TextFormats, T.GetNoteFormat());
  }
}

// Writes what a topic's line to its parent has of its own. WriteCrossLinks writes the same parts
// for cross links, so a new relation property has to be added in both places.
void TIwdxMindMapWriter::WriteRelationParts(TXMLElement& E, const TMindMapRelation& R) {
  E.Attributes.AddIfNotEmpty(iwdx::Guid, R.GetGuid());
  WriteRelationStyleChild(R.GetStyle(), E, iwdx::Style);
  if (R.HasCustomPath()) {
    // The point is stored as the path's custom offset, not as a position on the map, and only for
    // a path that was customised. Its absence means the automatic path.
    TEl& Point = Add(Add(E, iwdx::Path), iwdx::CustomPoint);
    AddFixedNumber(Point, iwdx::X, R.GetPath().CustomOffset.X);
    AddFixedNumber(Point, iwdx::Y, R.GetPath().CustomOffset.Y);
  }
  WriteContainedElements(E, R);
}

void TIwdxMindMapWriter::WriteContainedElements(TXMLElement& Parent, const TCompositeElement& Composite) {
  // Composites without elements get no children element.
  if (!Composite.HasElements()) return;
  TEl& Children = Add(Parent, iwdx::Children);
  // The elements go out in index order. A stored selection names a contained element by that
  // index, so sorting them here would make it point at another one.
  for (int I = 0; I < Composite.GetElementCount(); ++I) {
    TContainedElement* C = Composite.GetElement(I);
    if (C->GetElementType() == etImage) {
      WriteImageElement(Children, static_cast<const TMindMapImage&>(*C));
    } else if (C->GetElementType() == etText) {
      WriteFreeTextElement(Children, static_cast<const TMindMapText&>(*C));
    }
  }
}

void TIwdxMindMapWriter::WriteCrossLinks(TXMLElement& Parent) {
  // The relations element is written even if no link follows, in contrast to the node groups.
  TEl& Relations = Add(Parent, iwdx::Relations);
  for (int I = 0; I < FMap.GetCrossLinkCount(); ++I) {
    const TCrossLink& L = *FMap.GetCrossLink(I);
    const int Source = IdOf(L.Source), Target = IdOf(L.Target);
    // A link is kept only if both ends have ids. When A and B are copied and A is also linked to
    // C, the link from A to C is left out, as C has no id in the parcel.
    if (Source < 0 || Target < 0) continue;
    TEl& E = Add(Relations, iwdx::Relation);
    E.Attributes.AddIfNotEmpty(iwdx::Guid, L.GetGuid());
    E.Attributes.AddInteger(iwdx::Source, Source);
    E.Attributes.AddInteger(iwdx::Target, Target);
    AddTrue(E, iwdx::AsHierarchy, L.IsAsHierarchy());
    WriteRelationStyleChild(L.GetStyle(), E, iwdx::Style);
    if (L.HasCustomPath()) {
      TEl& Point = Add(Add(E, iwdx::Path), iwdx::CustomPoint);
      AddFixedNumber(Point, iwdx::X, L.GetPath().CustomOffset.X);
      AddFixedNumber(Point, iwdx::Y, L.GetPath().CustomOffset.Y);
    }
    WriteContainedElements(E, L);
  }
}

void TIwdxMindMapWriter::WriteNodeGroups(TXMLElement& Parent) {
  if (FMap.GetNodeGroupCount() == 0) return;
  TEl& Groups = Add(Parent, iwdx::NodeGroups);
  for (int I = 0; I < FMap.GetNodeGroupCount(); ++I) {
    const TNodeGroup& G = *FMap.GetNodeGroup(I);
    std::vector<int> Members;
    // Members that are not being written have no id and are dropped, so a copied group shrinks to
    // its copied topics.
    for (int J = 0; J < G.GetNodeCount(); ++J)
      if (int Id = IdOf(G.GetNode(J)); Id >= 0) Members.push_back(Id);
    // A group without topics is skipped in each kind of document. In a parcel a group is skipped
    // as well if none of its topics were copied.
    if (G.GetNodeCount() == 0 || (FWritingSelection && Members.empty())) continue;
    TEl& E = Add(Groups, iwdx::NodeGroup);
    E.Attributes.AddIfNotEmpty(iwdx::Guid, G.GetGuid());
    WriteNodeGroupStyle(Add(E, iwdx::Style), G.GetStyle());
    TEl& Topics = Add(E, iwdx::Topics);
    for (int Id : Members) Add(Topics, iwdx::Topic).Attributes.AddInteger(iwdx::Id, Id);
  }
}

// ---- Style elements

void TIwdxMindMapWriter::WriteNodeStyleChild(const TNodeStyle& Style, TXMLElement& Parent, std::string_view Name) {
  // A style that assigns nothing gets no element. Reading a missing child yields the same
  // unassigned style, so nothing is lost.
  if (Style.HasAssignedValues()) WriteNodeStyleElement(Add(Parent, Name), Style);
}

void TIwdxMindMapWriter::WriteRelationStyleChild(const TRelationStyle& Style, TXMLElement& Parent,
                                                 std::string_view Name) {
  // WriteMapStyle checks the same condition beforehand to decide on the element around its two
  // relation styles, so the tests have to agree.
  if (Style.HasAssignedValues()) WriteRelationStyleElement(Add(Parent, Name), Style);
}

void TIwdxMindMapWriter::WriteTextStyleChild(const TTextStyle& Style, TXMLElement& Parent, std::string_view Name) {
  if (Style.HasAssignedValues()) WriteTextStyleElement(Add(Parent, Name), Style);
}

void TIwdxMindMapWriter::WriteNodeGroupStyle(TXMLElement& E, const TNodeGroupStyle& Style) {
  // The values left out here are those the reader does not set, keeping what its style already
  // holds. They must therefore equal the values of a fresh group style: changing the default width
  // from 4 to 2 on one side alone would alter files. The two colours are written regardless.
  if (Style.GetBorderStyle() != ngbRoundRect)
    AddKeyword(E, iwdx::BorderStyle, iwdx::GroupBorderShapes, Style.GetBorderStyle());
  if (Style.GetBorderWidth() != 4) AddFixedNumber(E, iwdx::BorderWidth, Style.GetBorderWidth());
  if (Style.GetStrokeStyle() != bssSolid) AddKeyword(E, iwdx::StrokeStyle, iwdx::DashStyles, Style.GetStrokeStyle());
  AddColorChild(E, iwdx::FillColor, Style.GetFillColor());
  AddColorChild(E, iwdx::StrokeColor, Style.GetStrokeColor());
  if (Style.GetPadding() != 4) E.Attributes.AddInteger(iwdx::Padding, Style.GetPadding());
}

void TIwdxMindMapWriter::WriteMapStyle(TXMLElement& E, const TMindMapStyle& Style) {
  WriteMapOptions(E, Style);
  WriteNodeStyleChild(Style.GetNodeStyle(), E, iwdx::Topics);
  // The surrounding element is made only if at least one of the two styles will be written into
  // it, so a map without own relation styles stays free of an empty one.
  if (Style.GetCrossLinkStyle().HasAssignedValues() || Style.GetRelationStyle().HasAssignedValues()) {
    TEl& Relations = Add(E, iwdx::Relations);
    WriteRelationStyleChild(Style.GetCrossLinkStyle(), Relations, iwdx::CrossLinks);
    WriteRelationStyleChild(Style.GetRelationStyle(), Relations, iwdx::HierarchicalRelations);
  }
  WriteTextStyleChild(Style.GetTextStyle(), E, iwdx::Texts);
}

void TIwdxMindMapWriter::WriteStyleSheetStyle(TXMLElement& E, const TLeveledMindMapStyle& Sheet) {
  WriteMapOptions(E, Sheet, SheetMapValues);
  // Set even for a sheet of one level. Without it the reader would take such a sheet as having no
  // levels and drop its topic and text fonts.
  E.Attributes.Add(iwdx::HasLevels, "True");
  const TLeveledNodeStyle& Topics = Sheet.GetNodeStyle();
  TEl& T = Add(E, iwdx::Topics);
  // Level 0 goes on the topics element itself and, if there are more levels, once more as the
  // first level child. Three levels thus give the element's own values and three children; a
  // single level gives no levels element, and the reader takes the element's own values.
  WriteNodeStyleElement(T, Topics.GetLevelStyle(0), SheetTopicValues);
  if (Topics.GetLevelCount() > 1) {
    TEl& Levels = Add(T, iwdx::Levels);
    for (int I = 0; I < Topics.GetLevelCount(); ++I)
      WriteNodeStyleElement(Add(Levels, iwdx::Level), Topics.GetLevelStyle(I), SheetTopicValues);
  }
  TEl& Relations = Add(E, iwdx::Relations);
  // Written without asking for assigned values, since SheetRelationValues puts the line kind, path
  // and arrows in regardless.
  WriteRelationStyleElement(Add(Relations, iwdx::CrossLinks), Sheet.GetCrossLinkStyle(), SheetRelationValues);
  const TLeveledRelationStyle& Hierarchy = Sheet.GetRelationStyle();
  TEl& H = Add(Relations, iwdx::HierarchicalRelations);
  // Follows the topics: level 0 on the element, and the full list from level 0 on once there is
  // more than one.
  WriteRelationStyleElement(H, Hierarchy.GetLevelStyle(0), SheetRelationValues);
  if (Hierarchy.GetLevelCount() > 1) {
    TEl& Levels = Add(H, iwdx::Levels);
    for (int I = 0; I < Hierarchy.GetLevelCount(); ++I)
      WriteRelationStyleElement(Add(Levels, iwdx::Level), Hierarchy.GetLevelStyle(I), SheetRelationValues);
  }
  WriteTextStyleChild(Sheet.GetTextStyle(), E, iwdx::Texts);
}

// ---- The selection on the clipboard

TIwdxMindMapWriter::TSelectionCopy TIwdxMindMapWriter::WriteSelectionParcel() {
  // Without a selected element this empty copy is returned as it is, and WriteSelection recognises
  // it by its empty parcel.
  TSelectionCopy Copy;
  const TMindMapElement* Primary = FMap.Selection().GetSelectedElement();
  if (!Primary) return Copy;
  // Turns on the parcel variants in WriteTopic and WriteNodeGroups. It has to be reset before
  // returning, or a later map written by this object would carry original levels and lose groups.
  FWritingSelection = true;
  // The topic list is about to be replaced by the copied topics, so a later RewriteMapFrame must
  // not use its ids.
  FWholeMapKnown = false;
  FDocument.Clear();
  FDocument.Name = std::string(iwdx::DocType);
  FDocument.Encoding = "UTF-8";
  FTopics.clear();
  FIds.clear();
  TEl& Selection = Add(*WriteHeader(FDocument), iwdx::Selection);
  AddKeyword(Selection, iwdx::Type, iwdx::ElementTypes, Primary->GetElementType());
  std::vector<std::string>& Keys = Copy.ImageKeys;
  // Covers the primary element for all types. The cases below add the keys of the others, and the
  // repeats are removed at the end.
  Primary->CollectImageKeys(Keys);
  switch (Primary->GetElementType()) {
    case etNode: {
      // Whole branches are copied, so descendants come along even if they were not selected
      // themselves.
      for (TMindMapNode* Root : FMap.Selection().GetSelectedRootNodes()) Root->AddSubtreeToList(FTopics);
      for (TMindMapNode* Topic : FTopics) Topic->CollectImageKeys(Keys);
      // The index is built once the list is complete and before the writing starts, since parents,
      // links and groups all ask for ids.
      IndexTopics();
      WriteTopics(Selection);
      WriteCrossLinks(Selection);
      // The parcel carries the cross links between the copied topics, and so the pictures on them.
      for (int I = 0; I < FMap.GetCrossLinkCount(); ++I)
        if (const TCrossLink* L = FMap.GetCrossLink(I); IdOf(L->Source) >= 0 && IdOf(L->Target) >= 0)
          L->CollectImageKeys(Keys);
      WriteNodeGroups(Selection);
      const auto& Topic = static_cast<const TMindMapNode&>(*Primary);
      // Other programs get the text of the primary topic alone, even if several are copied. Its
      // labels follow, each after a blank line: "Plan" with labels "a" and "b" gives
      // "Plan\n\na\n\nb".
      std::string Text = Topic.GetPlainText();
      std::vector<std::string> Labels;
      Topic.GetLabelTexts(Labels);
      for (const std::string& L : Labels) Text += "\n\n" + L;
      Copy.PlainText = Trim(ClipboardLines(Text));
      break;
    }
    case etImage:
      // Each selected image goes into the parcel, while the plain text is just the key of the
      // primary one.
      for (TMindMapElement* E : FMap.Selection().GetSelection(etsImages)) {
        const auto& Image = static_cast<const TMindMapImage&>(*E);
        Image.CollectImageKeys(Keys);
        WriteImageElement(Selection, Image);
      }
      Copy.PlainText = static_cast<const TMindMapImage&>(*Primary).GetImageKey();
      break;
    case etText:
      for (TMindMapElement* E : FMap.Selection().GetSelection(etsTexts))
        WriteFreeTextElement(Selection, static_cast<const TMindMapText&>(*E));
      Copy.PlainText = ClipboardLines(static_cast<const TMindMapText&>(*Primary).GetPlainText());
      break;
    // For these types the parcel holds the selection element with its type and no content. It is
    // still not empty text, so WriteSelection puts it on the clipboard.
    case etNone:
    case etCrossLink:
    case etParentRelation:
    case etNodeGroup:
      break;
  }
  // A picture can be collected more than once, for example from the primary topic and again as
  // part of the copied branches. Sorting brings equal keys together, which unique needs to remove
  // them.
  std::sort(Keys.begin(), Keys.end());
  Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());
  Copy.Parcel = TXMLFiler::SaveToString(FDocument);
  FWritingSelection = false;
  return Copy;
}

void TIwdxMindMapWriter::WriteSelection() {
  TSelectionCopy Copy = WriteSelectionParcel();
  // Without a selection the clipboard keeps what it holds.
  if (Copy.Parcel.empty()) return;
  TClipboardContent Content;
  // The parcel is moved out here, so the test for emptiness has to come before. The image keys are
  // left in Copy for the last step.
  Content.Items.push_back({std::string(iwdx::ClipboardSelectionFormat), std::move(Copy.Parcel)});
  Content.Text = std::move(Copy.PlainText);
  // The sheet is passed on by key alone and only if it has one; its content does not go onto the
  // clipboard.
  if (const TStyleSheet* Sheet = FMap.GetStyleSheet(); Sheet && !Sheet->GetKey().empty())
    Content.Items.push_back({std::string(iwdx::ClipboardStyleSheetRefFormat), Sheet->GetKey()});
  Clipboard().SetContent(std::move(Content));
  TFileBasedImageStore* Store = ClipboardImagesStore();
  // Without a store the pictures are not handed over, but the parcel and the text are on the
  // clipboard already.
  if (!Store) return;
  // Cleared first, so the store ends up with the pictures of this copy alone. If the map's cache
  // is null or not a TCustomImageStore, nothing is copied and the store stays empty.
  Store->Clear();
  if (auto* Source = dynamic_cast<TCustomImageStore*>(FMap.GetImageCache())) Store->CopyImages(*Source, Copy.ImageKeys);
}

}  // namespace iw
