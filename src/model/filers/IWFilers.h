// The native map format: the reader and writer of map XML, the version-1 reader, the saved
// selection, the format kinds and the program-wide filer factory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/HVXMLDOM.h"
#include "model/document/IWFilerBases.h"
#include "model/styles/MindMapStyling.h"
#include "platform/SysUtils.h"

namespace iw {

class TCompositeElement;
class TCustomImageStore;
class TLeveledMindMapStyle;
class TMindMapElement;
class TMindMapRelation;
class TMindMapStyle;
class TNodeGroupStyle;
class TNodeStyle;
class TRelationStyle;
class TStyleSheet;
class TTextStyle;

// A text that is not a map document of the kind asked for (wrong root, missing "mindmap", a
// DOCTYPE of another format). It is a silent abort for the program's central handler, which
// shows nothing for it, and carries a clear message for callers that report it.
class EMapFormatError : public EAbort {
 public:
  using EAbort::EAbort;
};

// A format kind without a reader or writer.
class EFilerError : public Exception {
 public:
  using Exception::Exception;
};

// ---- Format kinds

// ".iwdx" for kinds 0 and 1, ".pdf" ... ".itmz" for 2 to 9, empty for 10 and above.
std::string FormatExtension(TMindMapFormatKind Kind);
// The first kind 0..10 whose extension equals FileName's (ignoring case); false for a name without
// extension or with an unknown one.
bool FormatFromFileName(std::string_view FileName, TMindMapFormatKind& Kind);
bool IsImportableFile(std::string_view FileName);
// The kinds that can be imported; {0, 6, 7, 8, 9} until the start-up adds 2.
bool IsImportableKind(TMindMapFormatKind Kind);
void SetImportableKind(TMindMapFormatKind Kind, bool Importable);

// True when the first element with content of Text is the version-1 root.
bool IsV1Document(std::string_view Text);

// The message a view shows for a document written by a newer version (see
// TDocumentInfo::FromNewerVersion).
std::string NewerDocumentVersionMessage();

// ---- The saved selection

// Names the primary selected element in a way that survives writing the map and reading it back:
// by GUID, and failing that by topic id, element type, container and index.
class TSelectionParcel {
 public:
  std::string Text;
  int ChildIndex = -1;
  bool IsContained = false;
  uint8_t ContainerType = 0;
  uint8_t ElementType = 0;
  int TopicId = -1;
  std::string Guid;
  int SourceId = -1;
};

class TSelectionParcelFiler {
 public:
  TSelectionParcelFiler(TSelectionParcel& Parcel, const TMindMap& Map) : FParcel(Parcel), FMap(Map) {}
  virtual ~TSelectionParcelFiler() = default;

 protected:
  TSelectionParcel& FParcel;
  const TMindMap& FMap;
};

class TSelectionParcelWriter : public TSelectionParcelFiler {
 public:
  using TSelectionParcelFiler::TSelectionParcelFiler;
  // Fills the parcel from the map's primary selection.
  void RecordPrimarySelection();

 protected:
  virtual int IdOf(const TMindMapNode* Topic) const = 0;
  // Whether an element selected in a changed map is given a GUID to be named by.
  virtual bool GivesGuids() const { return true; }
};

class TSelectionParcelReader : public TSelectionParcelFiler {
 public:
  using TSelectionParcelFiler::TSelectionParcelFiler;
  // The element the parcel names in the map, or nil.
  TMindMapElement* FindTargetElement() const;

 protected:
  virtual TMindMapNode* NodeById(int Id) const = 0;
};

// ---- Readers

// What read ids name, the first value given for each id. Documents number their topics from 0 up,
// so the ids below a bound set from the number expected are looked up in a table; others, and a
// document numbered any other way, in a hash map.
template <class T>
class TReadIdTable {
 public:
  explicit TReadIdTable(size_t Expected = 0) : FDenseLimit(2 * Expected + 1024) {}
  // Keeps the value an id was first given.
  void Add(int Id, T Value) {
    if (Id < 0) return;
    const auto I = static_cast<size_t>(Id);
    if (I < FDenseLimit) {
      if (I >= FDense.size()) FDense.resize(std::max(I + 1, std::min(2 * FDense.size(), FDenseLimit)));
      if (!FDense[I]) FDense[I] = Value;
    } else {
      FSparse.emplace(Id, Value);
    }
  }
  // The value given for Id, or the empty value T{} when none was.
  T Find(int Id) const {
    if (Id < 0) return T{};
    const auto I = static_cast<size_t>(Id);
    if (I < FDenseLimit) return I < FDense.size() ? FDense[I] : T{};
    auto It = FSparse.find(Id);
    return It == FSparse.end() ? T{} : It->second;
  }

 private:
  size_t FDenseLimit;
  std::vector<T> FDense;
  std::unordered_map<int, T> FSparse;
};

// The base of the two XML readers: the parsed document and the topics read, by read id.
class TXMLMindMapReader : public TIWMindMapReaderBase {
 public:
  // Parses Text (nothing for an empty text); parse errors leave the constructor.
  TXMLMindMapReader(TMindMap& Map, std::string_view Text);
  // Reads the tree Parsed, which it takes: one parsed ahead on the worker that read its text.
  TXMLMindMapReader(TMindMap& Map, TXMLDocument& Parsed);
  const TXMLDocument& GetDocument() const noexcept { return FDocument; }
  // The topic created by this reader with read id Id (the first one when ids repeat), or nil.
  TMindMapNode* TopicById(int Id) const;

 protected:
  // Topics already in the map answer to no id of this text.
  // Expected: the number of topics the read will make, for the table of their ids.
  void ResetReadIds(size_t Expected);
  // A topic just made, with the id and the parent id its text gives it.
  void RegisterReadTopic(TMindMapNode* Topic, int Id, int ParentId);
  // Gives every topic from index First on the parent its read parent id names, where the move is
  // allowed; a topic whose parent is missing, itself or one of its descendants stays a central
  // theme, so that no parent chain read from a file can form a cycle.
  void ApplyReadParents(int First);

  TXMLDocument FDocument;
  std::string FDiagramGuid;

 private:
  TReadIdTable<TMindMapNode*> FTopicsById;
  // The ids and parent ids of the topics registered since the last reset, in the order they were
  // made: ApplyReadParents finds the parents from them.
  std::vector<int> FReadIds;
  std::vector<int> FReadParentIds;
};

class TIwdxMindMapReader : public TXMLMindMapReader {
 public:
  TIwdxMindMapReader(TMindMap& Map, std::string_view Text);
  TIwdxMindMapReader(TMindMap& Map, TXMLDocument& Parsed);

  // Reads the whole document: the checks a document must pass before anything of it is made, its
  // "meta" element, the topics and what comes after them, in turn.
  void ReadMap() override;
  // Pastes the selection parcel on the clipboard: topics under the selected topic (or as central
  // themes), images into the selected topic, free texts into the selected topic or relation. A
  // clipboard without a parcel, or with a text that is not one, aborts silently.
  void ReadSelection(TPastePlacement Placement) override;
  // The clipboard holds a selection parcel.
  static bool CanPaste();
  // Makes ReadSelection paste Parcel (a text WriteSelectionParcel made) instead of the clipboard's,
  // with its pictures taken from Images (nil: none), so that copying a branch within the program
  // leaves the user's clipboard alone.
  void SetParcel(std::string_view Parcel, TCustomImageStore* Images);

  // Reading an undo snapshot: the map's newer-version mark is kept, and a style sheet inside the
  // document never changes the registered style sheets or their files.
  void SetSnapshotMode(bool Value) noexcept { FSnapshotMode = Value; }

  int GetDocVersion() const noexcept { return FDocVersion; }
  uint8_t GetGenerator() const noexcept { return FGenerator; }
  const std::string& GetGenVersion() const noexcept { return FGenVersion; }

  // Style elements, also used on their own by style presets and custom style sheet files. Each
  // clears the assigned bits of the style it fills and reads inside the style's update bracket.
  static bool ReadNodeStyleChild(TNodeStyle& Style, const TXMLElement* Parent, std::string_view Name);
  static void ReadRelationStyleChild(TRelationStyle& Style, const TXMLElement* Parent, std::string_view Name);
  static bool ReadTextStyleChild(TTextStyle& Style, const TXMLElement* Parent, std::string_view Name);
  static void ReadNodeGroupStyle(const TXMLElement& Element, TNodeGroupStyle& Style);
  // The map style content of "meta"/"style" into the map's own style.
  static void ReadMapStyle(const TXMLElement& Element, TMindMapStyle& Style);
  // The style sheet form of "style", with levels.
  static void ReadStyleSheetStyle(const TXMLElement& Element, TLeveledMindMapStyle& Sheet);

 private:
  void ReadHeader(const TXMLElement& Root);
  // The header read, the "mindmap" element of a native document; nil for any other.
  const TXMLElement* ReadHeaderAndFindMap();
  void ReadMeta(const TXMLElement& MindMap);
  TStyleSheet* ReadDocumentStyleSheet(const TXMLElement& MindMap);
  // Makes the topics of Parent's "topics" element, emptying each topic element once read.
  void ReadTopics(const TXMLElement& Parent);
  void ReadTopic(const TXMLElement& E, TMindMapNode& Topic);
  void ReadMapTopics(const TXMLElement& MindMap);
  void ReadMapTail(const TXMLElement& MindMap);
  void ReadTopicLayout(const TXMLElement& E, TMindMapNode& Topic);
  void ReadTopicLink(const TXMLElement& E, TMindMapNode& Topic);
  void ReadEmbeddedImage(const TXMLElement& E, TMindMapNode& Topic);
  void ReadRelationParts(const TXMLElement& E, TMindMapRelation& Relation);
  bool ReadContainedElements(const TXMLElement& Parent, TCompositeElement& Container);
  void ReadImage(const TXMLElement& E, TCompositeElement& Container);
  void ReadFreeText(const TXMLElement& E, TCompositeElement& Container);
  void ReadCrossLinks(const TXMLElement& Parent);
  void ReadNodeGroups(const TXMLElement& Parent);
  void RestoreSelection();
  void PasteTopics(const TXMLElement& Selection, TPastePlacement Placement);
  void PasteImages(const TXMLElement& Selection);
  void PasteTexts(const TXMLElement& Selection);
  // Copies the pictures the pasted elements name from the clipboard's image store into the map's.
  void CopyPastedImages() const;

  double FPositionScale = 1;
  int FDocVersion = 1;
  uint8_t FGenerator = 0;
  std::string FGenVersion;
  int FMainCentralThemeId = 0;
  bool FReadingSelection = false;
  bool FSnapshotMode = false;
  // A topic of the document carried a stored position.
  bool FTopicPlaced = false;
  // The map held no topic before the read.
  bool FWasEmpty = false;
  bool FParcelGiven = false;
  TCustomImageStore* FParcelImages = nullptr;
  TSelectionParcel FParcel;
  std::vector<std::string> FPastedImageKeys;
};

// Maps of the program's first version ("halvorndiagrams" documents); read only.
class TV1MindMapReader : public TXMLMindMapReader {
 public:
  using TXMLMindMapReader::TXMLMindMapReader;
  void ReadMap() override;
};

// Turns the map into a new empty document with a main central theme of the default text.
class TNullReader : public TIWMindMapReaderBase {
 public:
  using TIWMindMapReaderBase::TIWMindMapReaderBase;
  void ReadMap() override;
};

// ---- Writer

class TIwdxMindMapWriter : public TIWMindMapWriterBase {
 public:
  explicit TIwdxMindMapWriter(const TMindMap& Map);

  // The whole map, whatever Scope says: the native form is always the whole document.
  std::string WriteMap(TMapScope Scope) override;
  std::string WriteMapFrame() override;
  // After WriteMap, without visiting the topics: their ids and whether pictures are used are those
  // the whole map was written with.
  std::string RewriteMapFrame() override;
  // A snapshot (an undo step's document) changes nothing of the map it is written from: the
  // selected element is named by its GUID only when it has one, and by its topic otherwise.
  void SetSnapshotMode(bool Value) noexcept { FSnapshotMode = Value; }
  bool IsSnapshotMode() const noexcept { return FSnapshotMode; }
  // Puts the selected topics (with their branches, the cross links among them and their group
  // borders), images or free texts on the clipboard as a selection parcel, with plain text and the
  // map's style sheet key, and copies the pictures they use into the clipboard's image store.
  void WriteSelection() override;
  // The parcel text WriteSelection puts on the clipboard, with the plain text and the image keys
  // that go along; all empty when nothing is selected.
  struct TSelectionCopy {
    std::string Parcel;
    std::string PlainText;
    std::vector<std::string> ImageKeys;
  };
  TSelectionCopy WriteSelectionParcel();
  // The topic's id in the written document; -1 when it is not written.
  int IdOf(const TMindMapNode* Topic) const;

  // The text of a new empty document.
  static std::string CreateEmptyDocumentText(std::string_view Guid);
  // The root element with the generator, program version and document version.
  static TXMLElement* WriteHeader(TXMLDocument& Document);

  // Style elements; each writes only assigned values and adds nothing for a style without any.
  static void WriteNodeStyleChild(const TNodeStyle& Style, TXMLElement& Parent, std::string_view Name);
  static void WriteRelationStyleChild(const TRelationStyle& Style, TXMLElement& Parent, std::string_view Name);
  static void WriteTextStyleChild(const TTextStyle& Style, TXMLElement& Parent, std::string_view Name);
  static void WriteNodeGroupStyle(TXMLElement& Element, const TNodeGroupStyle& Style);
  static void WriteMapStyle(TXMLElement& Element, const TMindMapStyle& Style);
  static void WriteStyleSheetStyle(TXMLElement& Element, const TLeveledMindMapStyle& Sheet);

 private:
  // The whole document, or only its frame: the header and meta data without the content.
  enum class TDocumentPart : uint8_t { dpWhole, dpFrame };
  // The topics in document order, indexed for the whole document, whose content looks many ids up.
  void CollectTopics(TDocumentPart Part);
  void IndexTopics();
  std::string WriteDocument(TDocumentPart Part);
  void WriteMeta(TXMLElement& MindMap);
  void WriteTopics(TXMLElement& Parent);
  void WriteTopic(TXMLElement& E, const TMindMapNode& Topic, int Id);
  void WriteRelationParts(TXMLElement& E, const TMindMapRelation& Relation);
  void WriteContainedElements(TXMLElement& Parent, const TCompositeElement& Composite);
  void WriteCrossLinks(TXMLElement& Parent);
  void WriteNodeGroups(TXMLElement& Parent);

  bool FWritingSelection = false;
  bool FSnapshotMode = false;
  TXMLDocument FDocument;
  std::vector<TMindMapNode*> FTopics;
  // Each topic with its id, ordered by address; empty when the ids are looked up in FTopics.
  std::vector<std::pair<const TMindMapNode*, int>> FIds;
  // Whether the map's topics use pictures, as the meta element says.
  bool FHasImages = false;
  // FTopics, FIds and FHasImages describe the whole map as WriteMap last wrote it.
  bool FWholeMapKnown = false;
};

// ---- The filer factory

class TFilerFactory : public TIWFilerFactory {
 public:
  TFilerFactory();
  // The native reader when the clipboard holds a selection parcel, else the first registered reader
  // class that can paste what the clipboard holds, or nil.
  std::unique_ptr<TIWMindMapReaderBase> CreateClipboardReader(TMindMap& Map) override;
  // Empty text: the null reader. Kinds 0 and 1: the version-1 or the native reader by the root.
  // Another kind: its registered reader; EFilerError when there is none.
  std::unique_ptr<TIWMindMapReaderBase> CreateReader(TMindMap& Map, std::string_view Text,
                                                     TMindMapFormatKind Kind) override;
  std::unique_ptr<TIWMindMapReaderBase> CreateReader(TMindMap& Map, TXMLDocument& Parsed) override;
  // Kinds 0 and 1: the native writer. Another kind: its registered writer; EFilerError when there
  // is none, so that nothing is ever written in a format other than the one asked for.
  std::unique_ptr<TIWMindMapWriterBase> CreateWriter(const TMindMap& Map, TMindMapFormatKind Kind) override;
  // The first registration for a kind's extension stays; later ones are ignored.
  void RegisterReader(TIWMindMapReaderClass Class, TMindMapFormatKind Kind) override;
  void RegisterWriter(TIWMindMapWriterClass Class, TMindMapFormatKind Kind) override;

 private:
  struct TReaderEntry {
    std::string Extension;
    TIWMindMapReaderClass Class;
  };
  struct TWriterEntry {
    std::string Extension;
    TIWMindMapWriterClass Class;
  };
  std::vector<TReaderEntry> FReaders;
  std::vector<TWriterEntry> FWriters;
};

// The native format's start: a TFilerFactory becomes the program-wide factory (unless one is
// installed already), and undo snapshots are written and read by the native writer and reader.
void InstallNativeFormat();
// The undo snapshot pair: the native writer, and the native reader in snapshot mode.
TIWMindMapWriterClass NativeSnapshotWriter() noexcept;
TIWMindMapReaderClass NativeSnapshotReader() noexcept;

}  // namespace iw
