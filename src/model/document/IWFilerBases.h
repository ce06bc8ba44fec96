// The bases of every reader and writer of map documents, native or foreign, the read driver the
// readers share, and the abstract filer factory through which a map obtains its readers and writers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SysUtils.h"

namespace iw {

class TCrossLink;
class TMindMap;
class TMindMapNode;
class TNodeGroup;
class TXMLDocument;

// Format kinds: 0 and 1 the native document, 2 PDF, 3 PNG, 4 SVG, 5 HTML outline, 6 plain-text
// outline, 7 OPML, 8 FreeMind, 9 iThoughts; 10 (mfkNone) and above name no format.
enum class TMindMapFormatKind : uint8_t {
  mfkNative,
  mfkNative2,
  mfkPdf,
  mfkPng,
  mfkSvg,
  mfkHtml,
  mfkText,
  mfkOpml,
  mfkFreeMind,
  mfkIThoughts,
  mfkNone,
};

// A read map holds at most this many topics and at most this many other elements (cross links,
// groups, pictures and texts inside topics and relations); the readers refuse a document with more
// before they make any. Real maps reach about 100 000 topics; a map at these bounds takes about
// 2 GB.
inline constexpr size_t MaxReadTopics = 1'000'000;
inline constexpr size_t MaxReadElements = 1'000'000;

// A document that cannot be read within the program's bounds: it holds more than the bounds
// above, or memory ran out while reading it. Nothing was written and no map was changed for good.
class EDocumentTooLarge : public Exception {
 public:
  using Exception::Exception;
};
// Whether Topics and Others are within the bounds.
constexpr bool ReadElementCountsFit(size_t Topics, size_t Others) noexcept {
  return Topics <= MaxReadTopics && Others <= MaxReadElements;
}
// Raises EDocumentTooLarge when Topics or Others exceed the bounds.
void CheckReadElementCounts(size_t Topics, size_t Others);
// The message of a read that ran out of memory.
std::string OutOfMemoryReadingMessage();

// How much of a map a writer writes.
enum class TMapScope : uint8_t { msWholeMap, msSelectedBranches };

// Where pasted branches go.
enum class TPastePlacement : uint8_t { ppUnderSelection, ppAsCentralThemes };

// The common base of readers and writers, each working on one map it does not own: a reader
// fills it, a writer only reads it.
class TIWMindMapFilerBase {
 public:
  TIWMindMapFilerBase() = default;
  TIWMindMapFilerBase(const TIWMindMapFilerBase&) = delete;
  TIWMindMapFilerBase& operator=(const TIWMindMapFilerBase&) = delete;
  virtual ~TIWMindMapFilerBase() = default;
};

class TIWMindMapReaderBase : public TIWMindMapFilerBase {
 public:
  // The base keeps the map only; a derived reader keeps the source text it is given.
  TIWMindMapReaderBase(TMindMap& Map, std::string_view Text);

  TMindMap& GetMap() const noexcept { return FMap; }

  // Reads the whole source into the map; called by Read between its prologue and epilogue.
  virtual void ReadMap() = 0;
  // Reads a pasted selection into the map; the base reads nothing.
  virtual void ReadSelection(TPastePlacement Placement);
  // Whether the reader can paste what the clipboard holds now. A class-level question: each
  // reader class hides it with its own static answer.
  static bool CanPaste() { return false; }

  // The read driver: ReadMap inside a bracket with the map in load state lsReadingDocument; the
  // epilogue EndRead runs also when ReadMap raises, then the load state returns to normal and a
  // fresh map is announced to its view once, with every change. An exception of ReadMap passes on
  // after all that.
  void Read();
  // Pastes: Reader's ReadSelection inside a bracket with the map in load state
  // lsReadingSelection, then the selection is to be shown; the load state returns to normal also
  // when the reader raises.
  static void ReadSelectionIntoMap(TIWMindMapReaderBase& Reader, TPastePlacement Placement);

 protected:
  TMindMap& FMap;

  // The epilogue of a read: central themes, dangling links, style sheet, selection, visibility,
  // layout kinds, layout.
  void EndRead();

  // A new topic in its loading state (it reports nothing until completed), at the origin, without
  // parent, appended to the map's topics.
  TMindMapNode* CreateTopic();
  // A new cross link without ends, appended to the map's cross links.
  TCrossLink* CreateCrossLink();
  // A new group border holding Nodes; nil for an empty list.
  TNodeGroup* CreateNodeGroup(const std::vector<TMindMapNode*>& Nodes);
  void RebuildCentralThemes();
  // Brings the visibility below every central theme up to date, then ends the loading state of
  // every topic from index FirstNew on (the topic count before the reader made any).
  void CompleteReadTopics(int FirstNew);
};

class TIWMindMapWriterBase : public TIWMindMapFilerBase {
 public:
  explicit TIWMindMapWriterBase(const TMindMap& Map) noexcept : FMap(Map) {}

  const TMindMap& GetMap() const noexcept { return FMap; }
  // Puts the selection on the clipboard; the base puts nothing.
  virtual void WriteSelection();
  // The map as text; writers that support it write only the selected branches for
  // msSelectedBranches.
  virtual std::string WriteMap(TMapScope Scope) = 0;
  // The whole map's text with the topics, links, borders and sheet left out: the same lines as
  // WriteMap's up to the end of what describes the document (its title, view and selection), then
  // the closing lines. Empty from writers that cannot.
  virtual std::string WriteMapFrame() { return {}; }
  // WriteMapFrame once more after WriteMap, the map's content unchanged since (only its title, view
  // or selection may differ): a writer may reuse what it learnt of the content on the way.
  virtual std::string RewriteMapFrame() { return WriteMapFrame(); }

 protected:
  const TMindMap& FMap;
};

// Class references: how a factory makes a reader or writer of a registered class, and how it asks
// a reader class whether it can paste.
struct TIWMindMapReaderClass {
  std::unique_ptr<TIWMindMapReaderBase> (*Create)(TMindMap& Map, std::string_view Text) = nullptr;
  bool (*CanPaste)() = nullptr;
  explicit operator bool() const noexcept { return Create != nullptr; }
  friend bool operator==(const TIWMindMapReaderClass&, const TIWMindMapReaderClass&) = default;
};

struct TIWMindMapWriterClass {
  std::unique_ptr<TIWMindMapWriterBase> (*Create)(const TMindMap& Map) = nullptr;
  explicit operator bool() const noexcept { return Create != nullptr; }
  friend bool operator==(const TIWMindMapWriterClass&, const TIWMindMapWriterClass&) = default;
};

template <class TReader>
TIWMindMapReaderClass ReaderClassOf() noexcept {
  return {[](TMindMap& Map, std::string_view Text) -> std::unique_ptr<TIWMindMapReaderBase> {
            return std::make_unique<TReader>(Map, Text);
          },
          [] { return TReader::CanPaste(); }};
}

template <class TWriter>
TIWMindMapWriterClass WriterClassOf() noexcept {
  return {[](const TMindMap& Map) -> std::unique_ptr<TIWMindMapWriterBase> { return std::make_unique<TWriter>(Map); }};
}

// Hands out readers and writers by format kind; the caller owns and frees what it gets.
class TIWFilerFactory {
 public:
  TIWFilerFactory() = default;
  TIWFilerFactory(const TIWFilerFactory&) = delete;
  TIWFilerFactory& operator=(const TIWFilerFactory&) = delete;
  virtual ~TIWFilerFactory() = default;

  // A reader that can paste what the clipboard holds, or nil.
  virtual std::unique_ptr<TIWMindMapReaderBase> CreateClipboardReader(TMindMap& Map) = 0;
  // A reader of Text in Kind; empty text gives a reader that reads nothing.
  virtual std::unique_ptr<TIWMindMapReaderBase> CreateReader(TMindMap& Map, std::string_view Text,
                                                             TMindMapFormatKind Kind) = 0;
  // A reader of a native document parsed already, whose tree it takes.
  virtual std::unique_ptr<TIWMindMapReaderBase> CreateReader(TMindMap& Map, TXMLDocument& Parsed) = 0;
  virtual std::unique_ptr<TIWMindMapWriterBase> CreateWriter(const TMindMap& Map, TMindMapFormatKind Kind) = 0;
  virtual void RegisterReader(TIWMindMapReaderClass ReaderClass, TMindMapFormatKind Kind) = 0;
  virtual void RegisterWriter(TIWMindMapWriterClass WriterClass, TMindMapFormatKind Kind) = 0;
};

// The program-wide factory; nil until the native format installs one.
TIWFilerFactory* FilerFactory() noexcept;
// Installs Factory as the program-wide factory and gives back the one it replaces.
std::unique_ptr<TIWFilerFactory> SetFilerFactory(std::unique_ptr<TIWFilerFactory> Factory);

}  // namespace iw
