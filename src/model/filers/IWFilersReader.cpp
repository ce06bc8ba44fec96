// The native map reader: map XML into a map, and the style elements on their own.
#include "model/filers/IWFilers.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/ClassEx.h"
#include "foundation/GuidUtils.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/ProtocolUtils.h"
#include "foundation/XMLFilers.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapClipboard.h"
#include "model/filers/IWCustomStyles.h"
#include "model/filers/IwdxReadKit.h"
#include "model/format/IwdxFormat.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ImageSources.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Clipboard.h"

namespace iw {

namespace {

using namespace iwdxread;

// A GUID that could carry anything into the formats it is written to is dropped; the element gets a
// fresh one when it needs one.
std::string ReadElementGuid(const TEl& E) {
  const std::string& Guid = AttrText(E, iwdx::Guid);
  return IsElementGuid(Guid) ? Guid : std::string();
}

// The number the keyword lookup yields is cast straight to the enum, so the keyword table and
// TTextFormat have to stay in step.
TTextFormat ReadTextFormat(const TEl& E, TTextFormat Default) {
  return static_cast<TTextFormat>(ReadKeyword(E, iwdx::TextFormat, iwdx::TextFormats, Default));
}

std::string NotNativeMessage() {
  return Translate("error_not_a_mindmap_document", "The file is not an Ideaweave mind map document.");
}

// Source comes back empty when the element has no source child or names an unknown kind. Both
// callers test it and then leave the picture's source as it was.
void ReadImageSource(const TEl& Owner, std::unique_ptr<TImageSource>& Source) {
  Source.reset();
  const TEl* S = Child(Owner, iwdx::Source);
  if (!S) return;
  const int Kind = FindKeyword(iwdx::ImageSourceKinds, AttrText(*S, iwdx::Type));
  if (Kind < 0) return;
  Source = std::make_unique<TImageSource>(static_cast<TImageSourceKind>(Kind), AttrText(*S, iwdx::Source));
  Source->SetScribble(AttrText(*S, iwdx::Scribble));
}

// A null Parent counts as zero, so callers can pass the result of Child without a test.
size_t CountChildElements(const TEl* Parent, std::string_view Name) {
  size_t N = 0;
  if (Parent)
    for (auto& C : Parent->GetChildren()) N += C->IsElement(Name);
  return N;
}

// The elements a read of MindMap makes: the topics, and the cross links and groups with the
// pictures and texts of every "children" list below MindMap.
std::pair<size_t, size_t> CountReadElements(const TEl& MindMap) {
  // Topics are counted in the direct list alone, because ReadTopics reads them from there: a
  // topic's place in the tree comes from its parent id, not from nesting.
  const size_t Topics = CountChildElements(Child(MindMap, iwdx::Topics), iwdx::Topic);
  size_t Others = CountChildElements(Child(MindMap, iwdx::Relations), iwdx::Relation) +
                  CountChildElements(Child(MindMap, iwdx::NodeGroups), iwdx::NodeGroup);
  // Depth first, one entry a level: the stack grows with the tree's depth, not with the number of
  // topics side by side.
  std::vector<std::pair<const TEl*, size_t>> Stack{{&MindMap, 0}};
  // Each stack entry holds an element and the index of its next child to visit, so the walk can go
  // on where it was once a child's subtree is done.
  while (!Stack.empty()) {
    auto& [E, Next] = Stack.back();
    const auto& Children = E->GetChildren();
    while (Next < Children.size() && Children[Next]->Kind != TXMLNodeKind::xnkElement) ++Next;
    if (Next == Children.size()) {
      Stack.pop_back();
      continue;
    }
    // Next has to move on before emplace_back below: growing the vector may move its entries and
    // leave E and Next dangling.
    const TEl* C = Children[Next++].get();
    // A topic whose "children" list holds two images and one text adds 3 here.
    if (E->IsElement(iwdx::Children) && (C->IsElement(iwdx::Image) || C->IsElement(iwdx::Text))) ++Others;
    Stack.emplace_back(C, 0);
  }
  return {Topics, Others};
}

// Refuses a map with more elements than a read may make, before any is made.
void CheckElementCounts(const TEl& MindMap) {
  // The count needs the complete tree, so it runs before ReadTopics, which takes the topic
  // elements out of the document.
  const auto [Topics, Others] = CountReadElements(MindMap);
  CheckReadElementCounts(Topics, Others);
}

}  // namespace

// ---- TXMLMindMapReader

TXMLMindMapReader::TXMLMindMapReader(TMindMap& Map, std::string_view Text) : TIWMindMapReaderBase(Map, Text) {
  // An empty text is not parsed, so a reader can be made first and get its document later, as
  // SetParcel and ReadSelection load it.
  if (!Text.empty()) TXMLFiler::LoadFromString(Text, FDocument);
}

TXMLMindMapReader::TXMLMindMapReader(TMindMap& Map, TXMLDocument& Parsed) : TIWMindMapReaderBase(Map, {}) {
  // The tree is exchanged, not copied: Parsed ends up with the reader's unused document, and the
  // caller can't go on using the old one through it.
  FDocument.Swap(Parsed);
}

// Starts a new set of ids for one ReadTopics call. Expected merely sizes the tables; a wrong value
// costs memory or time, not correctness.
void TXMLMindMapReader::ResetReadIds(size_t Expected) {
  FTopicsById = TReadIdTable<TMindMapNode*>(Expected);
  FReadIds.clear();
  FReadParentIds.clear();
  FReadIds.reserve(Expected);
  FReadParentIds.reserve(Expected);
  for (int I = 0; I < FMap.GetNodeCount(); ++I) {
    TMindMapNode* N = FMap.GetNode(I);
    // Topics already in the map must not keep ids from an earlier read. The value also differs
    // from -1, which ReadTopics uses for a topic without an id.
    N->Scratch.DocumentId = -100;
  }
}

void TXMLMindMapReader::RegisterReadTopic(TMindMapNode* Topic, int Id, int ParentId) {
  Topic->Scratch.DocumentId = Id;
  FTopicsById.Add(Id, Topic);
  FReadIds.push_back(Id);
  FReadParentIds.push_back(ParentId);
}

// Gives null for an id it can't find. The callers then leave out the parent, cross link or group
// member that named it.
TMindMapNode* TXMLMindMapReader::TopicById(int Id) const {
  return FTopicsById.Find(Id);
}

// Works on indexes in three steps: it turns parent ids into indexes, cuts one link of each cycle,
// and then moves the topics. SetParent is not called until the cycles are gone, so no topic is put
// below itself.
void TXMLMindMapReader::ApplyReadParents(int First) {
  // Each read topic names one parent, so the topics and their parents form a graph in which every
  // part holds at most one cycle. Taking the parents in document order, the move that would close a
  // cycle is the one of the cycle's last topic: that topic stays a central theme. The cycles are
  // found in one pass, so that long parent chains cost no more than short ones.
  // The topics from First on are those registered since the last reset, in the order they were
  // made: their ids come from the reader's lists, without visiting the topics, which in a large map
  // lie all over the heap.
  const int Count = std::min(FMap.GetNodeCount() - First, static_cast<int>(FReadIds.size()));
  // A negative count would become a huge size in the conversions below.
  if (Count <= 0) return;
  // The index after First of the first topic read with each id, plus one. The topic an id names is
  // the first read with it, so it is that one when it is among the topics from First on.
  TReadIdTable<int> IndexById(static_cast<size_t>(Count));
  // Stored plus one so that 0 can mean "not found": the lookup below subtracts one and then sees
  // -1.
  for (int I = 0; I < Count; ++I) IndexById.Add(FReadIds[size_t(I)], I + 1);
  // -1 stands for no parent and is what a topic keeps when its parent id leads nowhere.
  std::vector<int> Parent(static_cast<size_t>(Count), -1);
  for (int I = 0; I < Count; ++I) {
    const int Id = FReadParentIds[size_t(I)];
    TMindMapNode* P = TopicById(Id);
    if (!P) continue;
    // The index is used when it leads to the very topic that TopicById gave. A topic naming its
    // own id gets its own index here, a cycle of one that is cut below.
    if (const int J = IndexById.Find(Id) - 1; J >= 0 && FMap.GetNode(First + J) == P)
      Parent[static_cast<size_t>(I)] = J;
  }
  enum : uint8_t { Unseen, OnPath, Done };
  // OnPath marks the topics of the walk in progress and Done those of finished walks. Meeting Done
  // means joining a part already settled; meeting OnPath means a cycle. Since a walk enters Unseen
  // topics only, each topic is entered once.
  std::vector<uint8_t> State(static_cast<size_t>(Count), Unseen);
  std::vector<int> Path;
  for (int Start = 0; Start < Count; ++Start) {
    Path.clear();
    int I = Start;
    // Climbs from parent to parent until it passes a central theme (-1) or meets a topic already
    // seen.
    while (I >= 0 && State[static_cast<size_t>(I)] == Unseen) {
      State[static_cast<size_t>(I)] = OnPath;
      Path.push_back(I);
      I = Parent[static_cast<size_t>(I)];
    }
    if (I >= 0 && State[static_cast<size_t>(I)] == OnPath) {
      // The path runs into itself: the cycle is the part from I on.
      int Last = I;
      // Example: the ids 1, 2, 3 with parents 3, 1, 2 give Parent = {2, 0, 1}. The walk from 0
      // goes 0, 2, 1 and back to 0, so Last is 2. Topic 3 loses its parent and becomes the root,
      // with 1 below it and 2 below 1. Topics on the path before the cycle are not considered,
      // because they merely lead into it.
      for (auto It = std::find(Path.begin(), Path.end(), I); It != Path.end(); ++It) Last = std::max(Last, *It);
      Parent[static_cast<size_t>(Last)] = -1;
    }
    for (int J : Path) State[static_cast<size_t>(J)] = Done;
  }
  // What is left is a set of trees; a topic still at -1 is not moved and stays a central theme.
  for (int I = 0; I < Count; ++I)
    if (const int P = Parent[static_cast<size_t>(I)]; P >= 0)
      FMap.GetNode(First + I)->SetParent(FMap.GetNode(First + P));
}

// ---- TIwdxMindMapReader

TIwdxMindMapReader::TIwdxMindMapReader(TMindMap& Map, std::string_view Text) : TXMLMindMapReader(Map, Text) {}

TIwdxMindMapReader::TIwdxMindMapReader(TMindMap& Map, TXMLDocument& Parsed) : TXMLMindMapReader(Map, Parsed) {}

// The order matters. The header sets the version and the position scale the topics are read with,
// the meta part sets the style sheet and notes ids for later, and the tail resolves those ids once
// the topics exist.
void TIwdxMindMapReader::ReadMap() {
  const TEl* MindMap = ReadHeaderAndFindMap();
  if (!MindMap) throw EMapFormatError(NotNativeMessage());
  CheckElementCounts(*MindMap);
  ReadMeta(*MindMap);
  ReadMapTopics(*MindMap);
  ReadMapTail(*MindMap);
}

// Null means the document is not a native map: no root, another root name, a document name that
// doesn't match, or no map element. The header is read before the last two tests, so the map's
// document info may have changed even when null comes back.
const TXMLElement* TIwdxMindMapReader::ReadHeaderAndFindMap() {
  const TEl* Root = FDocument.GetDocumentElement();
  if (!Root || !Root->IsElement(iwdx::DocType)) return nullptr;
  ReadHeader(*Root);
  // Documents from these two generators are accepted whatever their document name is. The test
  // needs FGenerator, which ReadHeader sets.
  if (FGenerator != iwdx::GeneratorTouch && FGenerator != iwdx::GeneratorAndroid &&
      !SameTextAscii(FDocument.Name, iwdx::DocType))
    return nullptr;
  return Child(*Root, iwdx::MindMap);
}

void TIwdxMindMapReader::ReadMapTopics(const TXMLElement& MindMap) {
  // Has to be noted before ReadTopics adds topics; ReadMapTail uses it to decide whether the map
  // may be marked unplaced.
  FWasEmpty = FMap.GetNodeCount() == 0;
  ReadTopics(MindMap);
}

void TIwdxMindMapReader::ReadMapTail(const TXMLElement& MindMap) {
  // Other programs may leave positions out; such a map is placed at its first layout instead of
  // piling every free-form topic up at the origin.
  if (FWasEmpty && !FSnapshotMode && !FTopicPlaced && FMap.GetNodeCount() > 0) FMap.MarkTopicsUnplaced();
  // 0 covers the whole map, while PasteTopics passes the index of its first new topic.
  CompleteReadTopics(0);
  if (const TEl* R = Child(MindMap, iwdx::Relations)) ReadCrossLinks(*R);
  if (const TEl* G = Child(MindMap, iwdx::NodeGroups)) ReadNodeGroups(*G);
  RebuildCentralThemes();
  // Waits until the parents are set and the central themes are rebuilt. An id that no topic was
  // read with leaves the main central theme alone.
  if (TMindMapNode* Main = TopicById(FMainCentralThemeId)) FMap.SetMainCentralTheme(Main);
  // The selection is looked up among the map's elements, so it comes after the topics, links and
  // groups are made.
  RestoreSelection();
}

// Sets the state the later steps depend on: FDocVersion for decoding topic text, FGenerator for
// the name test and the view state, and FPositionScale for positions. A missing version counts as
// 1.
void TIwdxMindMapReader::ReadHeader(const TXMLElement& Root) {
  FDocVersion = ReadInt(Root, iwdx::DocVersion, 1);
  TDocumentInfo& Info = FMap.GetDocumentInfo();
  Info.FormatVersion = FDocVersion;
  // Reading a snapshot leaves this flag as the map had it.
  if (!FSnapshotMode) Info.FromNewerVersion = FDocVersion > iwdx::CurrentDocVersion;
  // Below version 2 the generator attributes are not looked at, whatever they say.
  if (FDocVersion < 2) {
    FGenerator = iwdx::GeneratorWin32;
    FGenVersion.clear();
  } else {
    FGenerator = GeneratorFromName(AttrText(Root, iwdx::Generator));
    FGenVersion = AttrText(Root, iwdx::GenVersion);
  }
  // The factor is multiplied into the positions of topics, pictures and texts: an X of 90 from
  // this generator becomes 120.
  FPositionScale = FGenerator == iwdx::GeneratorOSX ? 4.0 / 3.0 : 1.0;
}

void TIwdxMindMapReader::ReadMeta(const TXMLElement& MindMap) {
  const TEl* Meta = Child(MindMap, iwdx::Meta);
  if (!Meta) return;
  if (const TEl* G = Child(*Meta, iwdx::Guid)) {
    std::string Guid = AttrText(*G, iwdx::Guid);
    // A GUID that can't be used is replaced by a new one, while a document without the element
    // leaves GuidRead untouched.
    if (!IsUsableDocumentGuid(Guid)) Guid = CreateUniqueId();
    FMap.GetDocumentInfo().GuidRead = Guid;
  }
  // A title not marked as customized is ignored, so the map keeps the title it has by itself.
  if (const TEl* T = Child(*Meta, iwdx::Title); T && ReadBool(*T, iwdx::Customized))
    FMap.SetTitle(UnescapeLineBreaks(AttrText(*T, iwdx::Text)));
  if (const TEl* S = Child(*Meta, iwdx::Style)) {
    // The sheet is looked for in three places: in the document itself, then among the registered
    // sheets by key, and last the default sheet.
    TStyleSheet* Sheet = ReadDocumentStyleSheet(MindMap);
    if (!Sheet) {
      TStyleManager& M = StyleManager();
      const int I = M.IndexOfStyleSheet(AttrText(*S, iwdx::Key));
      Sheet = I >= 0 ? M.GetStyleSheet(I) : M.GetDefaultStyleSheet();
    }
    // The sheet goes in first and the map's own style values are read on top of it.
    if (Sheet) FMap.SetStyleSheet(Sheet);
    ReadMapStyle(*S, FMap.GetMapStyle());
  }
  const TEl* Numbering = Child(*Meta, iwdx::AutoNumbering);
  constexpr TAutoNumberingStyle NoNumbers = TAutoNumberingStyle::ansDisabled;
  // A document without the element turns numbering off rather than keeping the map's present
  // setting.
  FMap.SetAutoNumberingStyle(Numbering ? ReadKeyword(*Numbering, iwdx::Style, iwdx::AutoNumberingStyles, NoNumbers)
                                       : NoNumbers);
  if (const TEl* V = Child(*Meta, iwdx::ScrollState); V && FGenerator == iwdx::GeneratorWin32) {
    TViewState State;
    // The zoom is held within 1 to 100000, so a stored 0 becomes 1.
    State.Zoom = EnsureRange(ReadInt(*V, iwdx::Zoom, 100), 1, 100000);
    // NAN marks a missing coordinate, since 0 is a valid one. With just one of the two present
    // there is no position.
    const double X = ReadNumber(*V, iwdx::X, NAN), Y = ReadNumber(*V, iwdx::Y, NAN);
    State.HasPosition = !std::isnan(X) && !std::isnan(Y);
    if (State.HasPosition) {
      State.X = Round(X);
      State.Y = Round(Y);
    }
    FMap.SetViewState(State);
  }
  if (const TEl* Sel = Child(*Meta, iwdx::Selection)) {
    // Accepts a keyword or the plain index into the table. With "-1", a number past the table's
    // end or any other text the result is 0.
    auto TypeOf = [&](std::string_view Name) {
      const std::string& V = AttrText(*Sel, Name);
      if (int K = FindKeyword(iwdx::ElementTypes, V); K >= 0) return static_cast<uint8_t>(K);
      int N;
      return TryStrToInt(V, N) && N >= 0 && N < static_cast<int>(iwdx::ElementTypes.size()) ? static_cast<uint8_t>(N)
                                                                                            : uint8_t(0);
    };
    FParcel.ElementType = TypeOf(iwdx::Type);
    FParcel.Guid = AttrText(*Sel, iwdx::Guid);
    FParcel.ContainerType = TypeOf(iwdx::ContainerType);
    FParcel.TopicId = ReadInt(*Sel, iwdx::Id, -1);
    FParcel.ChildIndex = ReadInt(*Sel, iwdx::ChildIndex, -1);
    // The position may instead be stored in the image attribute, which is consulted when the child
    // index is missing or -1.
    if (FParcel.ChildIndex == -1) FParcel.ChildIndex = ReadInt(*Sel, iwdx::Image, -1);
    FParcel.IsContained = FParcel.ChildIndex >= 0;
    FParcel.SourceId = ReadInt(*Sel, iwdx::Source, -1);
  }
  // The id is merely kept here; ReadMapTail turns it into a topic after the topics are read.
  if (const TEl* M = Child(*Meta, iwdx::MainCentralTheme))
    FMainCentralThemeId = ReadInt(*M, iwdx::Id, FMainCentralThemeId);
}

// Null sends ReadMeta on to look the sheet up by its key.
TStyleSheet* TIwdxMindMapReader::ReadDocumentStyleSheet(const TXMLElement& MindMap) {
  // An undo snapshot names the sheet the map had; it never changes the registered sheets.
  if (FSnapshotMode) return nullptr;
  const TEl* E = Child(MindMap, iwdx::StyleSheet);
  if (!E) return nullptr;
  // A sheet that can't be read or registered must not make the whole document unreadable, so the
  // failure ends here and ReadMeta falls back to a registered sheet.
  try {
    TCustomStyleSheet Sheet;
    Sheet.ReadFromXML(*E);
    return Sheet.RegisterFromDocument();
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Serves both a whole map and a paste, which differ in the element passed and in
// FReadingSelection. New topics go to the end of the map's list, from First on.
void TIwdxMindMapReader::ReadTopics(const TXMLElement& Parent) {
  TEl* Topics = Parent.ChildByName(iwdx::Topics);
  // Counts nodes of every kind, comments included, so it may exceed the number of topics. It is
  // good enough for reserving space.
  const size_t Total = Topics ? Topics->GetChildren().size() : 0;
  // The reset comes before the early return: cross links and groups look up ids even when there is
  // no topic list, and must not find those of an earlier read.
  ResetReadIds(Total);
  if (!Topics || Topics->Kind != TXMLNodeKind::xnkElement) return;
  // Must be taken before the first CreateTopic, because ApplyReadParents counts from it.
  const int First = FMap.GetNodeCount();
  FMap.ReserveTopics(Total);
  // Each topic's element leaves the tree once its topic is made: a large document's elements are
  // freed while the topics take their place, not only when the whole read ends.
  for (std::unique_ptr<TEl>& E : Topics->TakeChildren()) {
    if (E->IsElement(iwdx::Topic)) {
      TMindMapNode* T = CreateTopic();
      RegisterReadTopic(T, ReadInt(*E, iwdx::Id, -1), ReadInt(*E, iwdx::Parent, -1));
      ReadTopic(*E, *T);
    }
    E.reset();
  }
  // Every topic is read before any is given its parent.
  ApplyReadParents(First);
}

void TIwdxMindMapReader::ReadTopic(const TXMLElement& E, TMindMapNode& T) {
  // A pasted topic is a copy, so it does not take the GUID in the parcel. Its level in the source
  // map is kept instead, for PasteTopics to decide on colours.
  if (FReadingSelection)
    T.Scratch.SourceLevel = ReadInt(E, iwdx::OriginalLevel, -1);
  else
    T.SetGuid(ReadElementGuid(E));
  T.SetText(DecodeTopicText(AttrText(E, iwdx::Text), FDocVersion), ReadTextFormat(E, tfMarkdown));
  T.SetPosition({ReadNumber(E, iwdx::X, 0) * FPositionScale, ReadNumber(E, iwdx::Y, 0) * FPositionScale});
  // A single coordinate on a single topic is enough to keep ReadMapTail from marking the map
  // unplaced.
  if (E.Attributes.Contains(iwdx::X) || E.Attributes.Contains(iwdx::Y)) FTopicPlaced = true;
  ReadTopicLayout(E, T);
  // Without the attribute the topic keeps its own wrap width, so absence is not treated as a
  // value.
  if (E.Attributes.Contains(iwdx::Wrap)) T.SetWrapWidth(ReadInt(E, iwdx::Wrap, -1));
  T.SetIcon(AttrText(E, iwdx::Icon));
  if (TNodeIcon* Icon = T.GetIcon()) Icon->SetScale(EnsureRange(ReadNumber(E, iwdx::IconScale, 0), 0.0, 100.0));
  if (const TEl* Img = Child(E, iwdx::EmbeddedImage)) ReadEmbeddedImage(*Img, T);
  T.SetCollapsed(ReadBool(E, iwdx::Collapsed));
  T.OutlineCollapsed = ReadBool(E, iwdx::OutlineCollapsed);
  T.SetHidden(ReadBool(E, iwdx::Hidden));
  T.SetCheckboxMode(static_cast<TCheckboxMode>(ReadKeyword(E, iwdx::CheckboxMode, iwdx::CheckboxModes, 0)));
  // The mode decides first. The older-style pair of checkbox and checked attributes counts only
  // when the mode gave no checkbox, and progress is set only when it is present and not negative.
  if (T.HasCheckbox()) {
    if (int P = ReadInt(E, iwdx::Progress, -1); P >= 0) T.SetProgress(P);
  } else if (ReadBool(E, iwdx::Checkbox)) {
    T.SetHasCheckbox(true);
    if (ReadBool(E, iwdx::Checked)) T.SetChecked(true);
  }
  if (double D; ParseDocumentDate(AttrText(E, iwdx::Date), D)) T.SetDate(D);
  ReadTopicLink(E, T);
  // The hull style is created on demand, so a topic whose hull is not visible does not get one.
  if (const TEl* H = Child(E, iwdx::Hull); H && ReadBool(*H, iwdx::Visible)) {
    TNodeHullStyle& Hull = T.EnsureHullStyle();
    if (TColor C; ReadColorChild(H, iwdx::FillColor, C)) {
      Hull.FillColor = C;
      Hull.HasFill = true;
    }
  }
  if (const TEl* V = Child(E, iwdx::VoiceMemo)) T.SetVoiceMemo(AttrText(*V, iwdx::Link));
  // The colour info attribute is consulted when the palette index is missing or 0.
  int Palette = ReadInt(E, iwdx::Palette, 0);
  if (Palette == 0) Palette = ReadInt(E, iwdx::ColorInfo, 0);
  {
    TStyleUpdate Update(T.GetStyle());
    // Colours stored directly on the topic are taken only when there is no style child and the
    // index is exactly -1. Each call passes clDefault for the colours it does not mean to set.
    if (!ReadNodeStyleChild(T.GetStyle(), &E, iwdx::Style) && Palette == -1) {
      if (TColor C; ReadColorChild(&E, iwdx::FillColor, C)) T.SetColors(C, clDefault, clDefault);
      if (TColor C; ReadColorChild(&E, iwdx::StrokeColor, C)) T.SetColors(clDefault, C, clDefault);
    }
  }
  // Negative markers such as -1 have done their work above and are stored as 0.
  T.StorePaletteIndex(Palette < 0 ? 0 : Palette);
  if (const TEl* R = Child(E, iwdx::ParentRelation)) ReadRelationParts(*R, T.GetParentRelation());
  // The separate images list is read only when there is no "children" element; otherwise a
  // document with both would give the topic its pictures twice.
  if (!ReadContainedElements(E, T))
    if (const TEl* Images = Child(E, iwdx::Images))
      ForEachChild(*Images, iwdx::Image, [&](const TEl& I) { ReadImage(I, T); });
  if (const TEl* N = Child(E, iwdx::Note)) T.SetNote(ElementContent(*N), ReadTextFormat(*N, tfPlain));
}

// The layout child, with mode, direction and flow, wins over the plain attributes on the topic.
// Defaults for direction and flow depend on the mode, so the mode is read first.
void TIwdxMindMapReader::ReadTopicLayout(const TXMLElement& E, TMindMapNode& T) {
  if (const TEl* L = Child(E, iwdx::Layout)) {
    const TLayoutMode Mode = ReadKeyword(*L, iwdx::Mode, iwdx::LayoutModes, TLayoutMode::lmParent);
    const TLayoutOptions Options(Mode,
                                 ReadKeyword(*L, iwdx::Direction, iwdx::LayoutDirections, DefaultLayoutDirection(Mode)),
                                 ReadKeyword(*L, iwdx::Flow, iwdx::LayoutFlows, DefaultLayoutFlow(Mode)));
    T.SetLayout(Mode, &Options);
    return;
  }
  const TLayoutMode Mode = ReadKeyword(E, iwdx::Layout, iwdx::LayoutModes, TLayoutMode::lmParent);
  // For modes up to lmFree the attribute form sets nothing, and the topic keeps the layout it was
  // made with.
  if (Mode <= TLayoutMode::lmFree) return;
  const TLayoutOptions Options = TLayoutOptions::CreateLegacy(
      Mode, ReadKeyword(E, iwdx::LayoutDirection, iwdx::LegacyLayoutDirections, DefaultLegacyLayoutDirection(Mode)));
  T.SetLayout(Mode, &Options);
}

// The first target that is not empty wins, in the order of the tests below, so a link element
// naming several gives one link.
void TIwdxMindMapReader::ReadTopicLink(const TXMLElement& E, TMindMapNode& T) {
  const TEl* L = Child(E, iwdx::Link);
  if (!L) {
    // The attribute on the topic itself counts only when there is no link element.
    if (const std::string& Ref = AttrText(E, iwdx::DiagramRef); !Ref.empty()) T.SetMapLink(Ref, {});
    return;
  }
  // Has to run after the link is set, because it writes to the link the topic then has.
  auto Bookmark = [&] {
    if (TDiagramLink* Link = T.GetLink()) Link->SetBookmark(AttrText(*L, iwdx::Bookmark));
  };
  if (const std::string& V = AttrText(*L, iwdx::DiagramRef); !V.empty()) {
    T.SetMapLink(V, AttrText(*L, iwdx::Element));
  } else if (const std::string& U = AttrText(*L, iwdx::UrlLink); !U.empty()) {
    T.SetUrlLink(U);
  } else if (const std::string& M = AttrText(*L, iwdx::CloudMapRef); !M.empty()) {
    T.SetCloudMapLink(M, AttrText(*L, iwdx::Native), AttrText(*L, iwdx::Element));
    Bookmark();
  } else if (const std::string& D = AttrText(*L, iwdx::CloudDocRef); !D.empty()) {
    T.SetCloudLink(D, AttrText(*L, iwdx::Native));
    Bookmark();
  } else if (const std::string& P = AttrText(*L, iwdx::PhoneContact); !P.empty()) {
    T.SetPhoneLink(P, AttrText(*L, iwdx::Thumbnail));
  } else if (const std::string& A = AttrText(*L, iwdx::EmailContact); !A.empty()) {
    T.SetEmailLink(A, AttrText(*L, iwdx::Thumbnail));
  }
}

void TIwdxMindMapReader::ReadEmbeddedImage(const TXMLElement& E, TMindMapNode& T) {
  T.SetEmbeddedImage(AttrText(E, iwdx::Name));
  TEmbeddedImage* Image = T.GetEmbeddedImage();
  if (!Image) return;
  // The default is the picture's present scale, so a missing attribute changes nothing.
  Image->SetPictureScale(ReadNumber(E, iwdx::Scale, Image->GetPictureScale()));
  T.SetEmbeddedImageClip(static_cast<TImageClipShape>(ReadKeyword(E, iwdx::Clip, iwdx::ClipShapes, 0)));
  Image->SetLink(AttrText(E, iwdx::Link));
  std::unique_ptr<TImageSource> Source;
  ReadImageSource(E, Source);
  // Source still owns the object and frees it on return, so SetSource must not hold on to the
  // pointer.
  if (Source) Image->SetSource(Source.get());
}

void TIwdxMindMapReader::ReadRelationParts(const TXMLElement& E, TMindMapRelation& Relation) {
  // A pasted relation does not take the GUID of the one it was copied from.
  if (!FReadingSelection) Relation.SetGuid(ReadElementGuid(E));
  ReadRelationStyleChild(Relation.GetStyle(), &E, iwdx::Style);
  if (const TEl* P = Child(E, iwdx::Path))
    if (const TEl* C = Child(*P, iwdx::CustomPoint)) {
      Relation.SetCustomPath(true);
      Relation.GetPath().CustomOffset = {ReadNumber(*C, iwdx::X, 0), ReadNumber(*C, iwdx::Y, 0)};
    }
  ReadContainedElements(E, Relation);
}

// The result tells whether the "children" element exists, even an empty one, not whether anything
// was added. ReadTopic relies on this to decide about the separate images list.
bool TIwdxMindMapReader::ReadContainedElements(const TXMLElement& Parent, TCompositeElement& Container) {
  const TEl* Children = Child(Parent, iwdx::Children);
  if (!Children) return false;
  for (auto& C : Children->GetChildren()) {
    if (C->IsElement(iwdx::Image))
      ReadImage(*C, Container);
    else if (C->IsElement(iwdx::Text))
      ReadFreeText(*C, Container);
  }
  return true;
}

void TIwdxMindMapReader::ReadImage(const TXMLElement& E, TCompositeElement& Container) {
  std::string Thumbnail = AttrText(E, iwdx::Thumbnail);
  std::string Name = AttrText(E, iwdx::Name);
  const TEl* LinkElement = Child(E, iwdx::Link);
  std::string Link = LinkElement ? AttrText(*LinkElement, iwdx::UrlLink) : std::string();
  // A link with the scheme "images" is not a real link but names the picture. With the name "a"
  // and a rest of "b", the picture becomes "b", its thumbnail "a", and the link is cleared. An
  // empty rest clears the link and leaves the name.
  if (Thumbnail.empty() && !Link.empty()) {
    std::string Scheme, Rest;
    if (SplitUrl(Link, Scheme, Rest) && SameTextAscii(Scheme, "images")) {
      if (!Rest.empty()) {
        Thumbnail = Name;
        Name = Rest;
      }
      Link.clear();
    }
  }
  TMindMapImage* Image = Container.AddImage(Name, Thumbnail);
  if (!Image) return;
  if (!FReadingSelection) Image->SetGuid(ReadElementGuid(E));
  Image->SetRelativePosition({ReadNumber(E, iwdx::X, 0) * FPositionScale, ReadNumber(E, iwdx::Y, 0) * FPositionScale});
  Image->SetScale(ReadNumber(E, iwdx::Scale, 1));
  Image->SetAngle(ReadNumber(E, iwdx::Angle, 0));
  Image->SetLink(Link);
  Image->SetPositionLocked(ReadBool(E, iwdx::PositionLocked));
  Image->SetClip(static_cast<TImageClipShape>(ReadKeyword(E, iwdx::Clip, iwdx::ClipShapes, 0)));
  std::unique_ptr<TImageSource> Source;
  ReadImageSource(E, Source);
  if (Source) Image->SetSource(Source.get());
}

void TIwdxMindMapReader::ReadFreeText(const TXMLElement& E, TCompositeElement& Container) {
  TMindMapText* Text = Container.AddText();
  if (!Text) return;
  if (!FReadingSelection) Text->SetGuid(ReadElementGuid(E));
  // A missing Y counts as -50 and is scaled like a stored one, so with a scale of 4/3 it ends up
  // near -66.7.
  Text->SetRelativePosition({ReadNumber(E, iwdx::X, 0) * FPositionScale, ReadNumber(E, iwdx::Y, -50) * FPositionScale});
  Text->SetNested(ReadBool(E, iwdx::Nested));
  if (const TEl* N = Child(E, iwdx::Note)) Text->SetText(ElementContent(*N), ReadTextFormat(*N, tfMarkdown));
  ReadTextStyleChild(Text->GetStyle(), &E, iwdx::Style);
}

void TIwdxMindMapReader::ReadCrossLinks(const TXMLElement& Parent) {
  ForEachChild(Parent, iwdx::Relation, [&](const TEl& E) {
    TMindMapNode* Source = TopicById(ReadInt(E, iwdx::Source, -1));
    TMindMapNode* Target = TopicById(ReadInt(E, iwdx::Target, -1));
    // Both ends are checked before the link is created, so no link with a missing end gets into
    // the map.
    if (!Source || !Target) return;
    TCrossLink* Link = CreateCrossLink();
    if (!FReadingSelection) Link->SetGuid(ReadElementGuid(E));
    Link->Source = Source;
    Link->Target = Target;
    if (ReadBool(E, iwdx::AsHierarchy)) Link->SetAsHierarchy(true);
    ReadRelationStyleChild(Link->GetStyle(), &E, iwdx::Style);
    if (const TEl* P = Child(E, iwdx::Path))
      if (const TEl* C = Child(*P, iwdx::CustomPoint)) {
        Link->SetCustomPath(true);
        Link->GetPath().CustomOffset = {ReadNumber(*C, iwdx::X, 0), ReadNumber(*C, iwdx::Y, 0)};
      }
    ReadContainedElements(E, *Link);
  });
}

void TIwdxMindMapReader::ReadNodeGroups(const TXMLElement& Parent) {
  ForEachChild(Parent, iwdx::NodeGroup, [&](const TEl& E) {
    const TEl* Topics = Child(E, iwdx::Topics);
    if (!Topics) return;
    std::vector<TMindMapNode*> Members;
    std::unordered_set<const TMindMapNode*> Seen;
    ForEachChild(*Topics, iwdx::Topic, [&](const TEl& T) {
      // Unknown ids are passed over and a topic listed twice joins once; Members keeps the order
      // of the list.
      if (TMindMapNode* N = TopicById(ReadInt(T, iwdx::Id, -1)); N && Seen.insert(N).second) Members.push_back(N);
    });
    TNodeGroup* Group = CreateNodeGroup(Members);
    if (!Group) return;
    if (!FReadingSelection) Group->SetGuid(ReadElementGuid(E));
    // Comes after SetGuid so that a GUID from the document is kept, while a pasted group or one
    // with a rejected GUID gets a new one.
    Group->EnsureGuid();
    if (const TEl* S = Child(E, iwdx::Style)) ReadNodeGroupStyle(*S, Group->GetStyle());
  });
}

namespace {

// The saved selection of a native document: topics are named by the ids this reader read.
class TIwdxSelectionParcelReader : public TSelectionParcelReader {
 public:
  TIwdxSelectionParcelReader(TSelectionParcel& Parcel, TMindMap& Map, const TIwdxMindMapReader& Reader)
      : TSelectionParcelReader(Parcel, Map), FReader(Reader) {}

 protected:
  TMindMapNode* NodeById(int Id) const override { return FReader.TopicById(Id); }

 private:
  // A reference is enough, because the parcel reader lives only within RestoreSelection.
  const TIwdxMindMapReader& FReader;
};

}  // namespace

// When the noted element can't be found, the selection stays as it is.
void TIwdxMindMapReader::RestoreSelection() {
  const TIwdxSelectionParcelReader Reader(FParcel, FMap, *this);
  if (TMindMapElement* E = Reader.FindTargetElement()) FMap.Selection().SelectElement(E);
}

// ---- Pasting the selection on the clipboard

bool TIwdxMindMapReader::CanPaste() {
  return Clipboard().HasFormat(iwdx::ClipboardSelectionFormat);
}

// Hands over a parcel to be used instead of the clipboard by the next ReadSelection. Images is
// kept as a plain pointer for CopyPastedImages, so the store has to live until the paste is done;
// null means no pictures are copied.
void TIwdxMindMapReader::SetParcel(std::string_view Parcel, TCustomImageStore* Images) {
  FParcelGiven = true;
  FParcelImages = Images;
  FDocument.Clear();
  TXMLFiler::LoadFromString(Parcel, FDocument);
}

// Setting FReadingSelection makes the shared read methods leave out the GUIDs of the parcel. The
// flag is not reset here, so the reader stays in this mode. EAbort ends a paste that finds nothing
// usable.
void TIwdxMindMapReader::ReadSelection(TPastePlacement Placement) {
  FReadingSelection = true;
  FPastedImageKeys.clear();
  // With a given parcel the text stays empty, so the document SetParcel loaded is kept.
  if (const std::string Text = FParcelGiven ? std::string() : ReadClipboardParcel(); !Text.empty()) {
    // Any program can publish under our format: a text that does not parse is no parcel.
    try {
      FDocument.Clear();
      TXMLFiler::LoadFromString(Text, FDocument);
    } catch (const EHVXMLException&) {
      throw EAbort();
    }
  }
  const TEl* Root = FDocument.GetDocumentElement();
  if (!SameTextAscii(FDocument.Name, iwdx::DocType) || !Root || !Root->IsElement(iwdx::DocType)) throw EAbort();
  // The header tells how to read the parcel; it says nothing about the map pasted into.
  const TDocumentInfo Info = FMap.GetDocumentInfo();
  ReadHeader(*Root);
  // ReadHeader writes the parcel's version into the map's document info, which is put back here;
  // the reader's own fields keep the parcel's values.
  FMap.GetDocumentInfo() = Info;
  const TEl* Selection = Child(*Root, iwdx::Selection);
  if (!Selection) throw EAbort();
  CheckElementCounts(*Selection);
  // The check above counts pictures and texts inside "children" lists. Those lying directly below
  // the selection, as PasteImages and PasteTexts read them, are counted here.
  CheckReadElementCounts(0, CountChildElements(Selection, iwdx::Image) + CountChildElements(Selection, iwdx::Text));
  switch (FindKeyword(iwdx::ElementTypes, AttrText(*Selection, iwdx::Type))) {
    case etNode:
      PasteTopics(*Selection, Placement);
      break;
    case etImage:
      PasteImages(*Selection);
      break;
    case etText:
      PasteTexts(*Selection);
      break;
    default:
      throw EAbort();
  }
}

namespace {

[[noreturn]] void RaiseNoTopicToPasteTo() {
  throw ZADIzuzaVevudurov(Translate("error_paste_no_topic_selected", "No topic selected to paste to."));
}

// The first element replaces the old selection and the others are added to it. An empty list
// leaves the selection alone.
template <class TElements>
void SelectPasted(TMindMap& Map, const TElements& Elements) {
  for (size_t I = 0; I < Elements.size(); ++I)
    if (I == 0)
      Map.Selection().SelectElement(Elements[I]);
    else
      Map.Selection().ToggleSelected(Elements[I], TSelectionRole::srAdded);
}

}  // namespace

void TIwdxMindMapReader::PasteTopics(const TXMLElement& Selection, TPastePlacement Placement) {
  TMindMapNode* Target = nullptr;
  if (Placement == TPastePlacement::ppUnderSelection)
    if (TMindMapElement* E = FMap.Selection().GetSelectedElement()) {
      // A selected picture or text stands for the element that contains it, so topics go below the
      // topic holding it.
      if (auto* C = dynamic_cast<TContainedElement*>(E); C && C->GetContainer()) E = C->GetContainer();
      Target = AsMindMapNode(E);
      // Something selected that leads to no topic is an error, while no selection at all leaves
      // Target null and the topics become central themes.
      if (!Target) RaiseNoTopicToPasteTo();
    }
  // The two counts and the old bounds have to be taken before ReadTopics: afterwards the new
  // elements could not be told from the old.
  const int First = FMap.GetNodeCount();
  const int FirstLink = FMap.GetCrossLinkCount();
  const TFloatRect OldBounds = FMap.Bounds(THiddenElements::heInclude);
  ReadTopics(Selection);
  if (const TEl* R = Child(Selection, iwdx::Relations)) ReadCrossLinks(*R);
  if (const TEl* G = Child(Selection, iwdx::NodeGroups)) ReadNodeGroups(*G);
  const int Count = FMap.GetNodeCount();
  if (Count == First) return;

  std::vector<TMindMapNode*> Added, Roots;
  for (int I = First; I < Count; ++I) {
    TMindMapNode* N = FMap.GetNode(I);
    Added.push_back(N);
    N->CollectImageKeys(FPastedImageKeys);
    // ApplyReadParents has run, so a topic without a parent here is the top of a pasted branch.
    if (!N->GetParent()) Roots.push_back(N);
  }
  // The pasted cross links' pictures come in the parcel's image folder with the topics'.
  for (int I = FirstLink; I < FMap.GetCrossLinkCount(); ++I) FMap.GetCrossLink(I)->CollectImageKeys(FPastedImageKeys);
  CopyPastedImages();
  if (Target)
    for (TMindMapNode* R : Roots) R->SetParent(Target);
  // Comes after the branches are attached to Target, which decides which of them are central
  // themes.
  RebuildCentralThemes();
  CompleteReadTopics(First);
  // A copied central theme or main branch takes its colours from its new place.
  for (TMindMapNode* R : Roots) {
    // Level 0 resets the topic and its direct children, level 1 the topic alone. Deeper topics,
    // and those whose level was missing (-1), keep their index. The style sheet is applied
    // afterwards so that it works with the final index.
    if (R->Scratch.SourceLevel == 0) {
      R->StorePaletteIndex(0);
      for (TMindMapNode* C : R->Children()) C->StorePaletteIndex(0);
    } else if (R->Scratch.SourceLevel == 1) {
      R->StorePaletteIndex(0);
    }
    R->ApplyStyleSheetToBranch();
  }
  if (Target) {
    // A collapsed target would hide what was just pasted.
    Target->SetCollapsed(false);
    Target->UpdateChildrenVisibility();
  }

  // Topics are placed by hand when there is no target or when the target has neither automatic
  // layout nor a mode beyond lmFree.
  if (!Target || (!Target->IsAutoLayout() && Target->GetLayoutMode() <= TLayoutMode::lmFree)) {
    if (Target) {
      // The placement hook may be unset; the topics then keep the positions they were read with.
      if (auto Place = NodePlacement().PlaceTopicWithSubtree)
        for (TMindMapNode* R : Roots) Place(*R);
    } else if (First > 0) {
      // Beside the map that was there: 50 units to its right, centred on it vertically.
      for (TMindMapNode* N : Added) N->Validate();
      // Needs the validated topics, since the bounds come from their measured sizes.
      const TFloatRect New = TMindMapNode::NodesBounds(Added, THiddenElements::heInclude, TRelationParts::rpSkip);
      // Example: with an old right edge of 300 and a new left edge of 20 the shift is 330, which
      // puts the new left edge at 350. An old centre at 100 and a new one at 70 give a shift down
      // of 30. A paste into an empty map skips this and keeps its positions.
      TMindMapNode::OffsetNodes(Added, {OldBounds.Right() - New.Left + 50,
                                        OldBounds.Top + OldBounds.Height / 2 - (New.Top + New.Height / 2)});
    }
  }
  SelectPasted(FMap, Roots);
  if (std::find(Roots.begin(), Roots.end(), FMap.GetMainCentralTheme()) != Roots.end()) FMap.TitleChanged();
}

void TIwdxMindMapReader::PasteImages(const TXMLElement& Selection) {
  TMindMapNode* Target = FMap.Selection().GetSelectedNode();
  if (!Target) RaiseNoTopicToPasteTo();
  std::vector<TMindMapElement*> Pasted;
  ForEachChild(Selection, iwdx::Image, [&](const TEl& E) {
    // ReadImage does not report whether it added a picture, so the element count tells. A new
    // picture is the last element.
    const int Before = Target->GetElementCount();
    ReadImage(E, *Target);
    if (Target->GetElementCount() == Before) return;
    TContainedElement* Image = Target->GetElement(Target->GetElementCount() - 1);
    Image->CollectImageKeys(FPastedImageKeys);
    Pasted.push_back(Image);
  });
  // Thrown before the selection is touched, so a paste without a usable picture leaves it alone.
  if (Pasted.empty()) throw EAbort();
  SelectPasted(FMap, Pasted);
  CopyPastedImages();
}

void TIwdxMindMapReader::PasteTexts(const TXMLElement& Selection) {
  TMindMapElement* E = FMap.Selection().GetSelectedElement();
  // The cast gives null for no selection as well, and the test for a container below then ends the
  // paste. A selected picture or text stands for its container, which may be any composite
  // element, not just a topic.
  if (auto* C = dynamic_cast<TContainedElement*>(E)) E = C->GetContainer();
  auto* Container = dynamic_cast<TCompositeElement*>(E);
  if (!Container) throw EAbort();
  std::vector<TMindMapElement*> Pasted;
  ForEachChild(Selection, iwdx::Text, [&](const TEl& T) {
    // As in PasteImages, a grown count shows that a text was added at the end.
    const int Before = Container->GetElementCount();
    ReadFreeText(T, *Container);
    if (Container->GetElementCount() > Before)
      Pasted.push_back(Container->GetElement(Container->GetElementCount() - 1));
  });
  if (Pasted.empty()) throw EAbort();
  SelectPasted(FMap, Pasted);
}

// Runs after the paste methods have collected the keys. When the map's cache is not a custom store
// or there is no source, nothing is copied and the pasted elements keep their keys.
void TIwdxMindMapReader::CopyPastedImages() const {
  auto* Target = dynamic_cast<TCustomImageStore*>(FMap.GetImageCache());
  TCustomImageStore* Source = FParcelGiven ? FParcelImages : ClipboardImagesStore();
  if (!Target || !Source) return;
  // Keys come from whatever was on the clipboard: only content keys ever name a file.
  std::vector<std::string> Keys;
  for (const std::string& K : FPastedImageKeys)
    if (std::string Stem; ImageKeyFileStem(K, Stem)) Keys.push_back(Stem);
  // unique drops equal neighbours only, so the keys are sorted first. A picture used by several
  // topics is then passed to CopyImages once.
  std::sort(Keys.begin(), Keys.end());
  Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());
  Target->CopyImages(*Source, Keys);
}

}  // namespace iw
