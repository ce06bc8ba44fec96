// The foreign map formats and their registration with the filer factory: OPML and FreeMind through
// the outline bases that build topics from an XML element tree and back, plain-text outlines, and
// the HTML outline page. Every outline import ends with the same finishing step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HVXMLDOM.h"
#include "model/document/IWFilerBases.h"

namespace iw {

class TMindMapNode;
class TRegistryHive;

// Foreign text comes from files and other programs: a text longer than this is refused before it
// is parsed, with EDocumentTooLarge.
inline constexpr size_t MaxForeignTextBytes = size_t(64) << 20;
// Imported topics nest at most this deep (a central theme is level 0): an entry below it joins the
// deepest level, so that no foreign text makes a chain of topics the program cannot lay out.
inline constexpr int MaxOutlineDepth = 1000;

// Raises EDocumentTooLarge for a foreign text of more than MaxForeignTextBytes bytes.
void CheckForeignTextSize(uint64_t Size);

// A well-formed document that is no document of its format ("Invalid opml document").
class EForeignFormatError : public Exception {
 public:
  using Exception::Exception;
};

// The text of a foreign file for import as Kind (plain text, OPML or FreeMind), decoded as the
// import decodes it (LoadXmlImportText). Raises EDocumentTooLarge, before reading, for a file above
// MaxForeignTextBytes, and the file and decoding errors.
std::string LoadForeignFileText(const std::string& FileName, TMindMapFormatKind Kind);

// Registers the foreign readers (OPML, FreeMind, plain text) and writers (the same and the HTML
// outline) with the program-wide filer factory, once it exists; the first registration of a kind
// stays, so calling it again changes nothing.
void InstallForeignFilers();

// Whether line breaks inside topic texts and notes are written to OPML as line feeds (else as
// blanks). Kept in the registry subkey "OpmlExport" of the settings root, read once per run.
struct TOpmlExportOptions {
  bool TextLineFeeds = false;
  bool NoteLineFeeds = false;
};
// The options, read on the first use in a run from the user's registry below the settings root of
// version 2: the key is made when missing and a missing value is written with its default first.
// Registry errors leave the defaults; the read is not tried again.
const TOpmlExportOptions& OpmlExportOptions();
// Reads the options now from Hive below Root (as above) and keeps them for the run.
void LoadOpmlExportOptions(TRegistryHive& Hive, std::string_view Root);
// Sets the options for the run, as if they had been read.
void SetOpmlExportOptions(const TOpmlExportOptions& Options);

// The outline import finish: central themes rebuilt, the style sheet applied, default word wrap
// when the editor option UseDefaultWrap is on, every central theme strictly horizontal and the
// branches stacked top to bottom 60 units apart from y = 0.
void FinishOutlineImport(TMindMap& Map);

// Reads an XML outline: the constructor parses the text, ReadMap builds the topics with the
// format's ReadRoot and finishes the import.
class THierarchicalImporter : public TIWMindMapReaderBase {
 public:
  // Parse errors (EHVXMLException) and EDocumentTooLarge leave the constructor.
  THierarchicalImporter(TMindMap& Map, std::string_view Text);
  void ReadMap() override;

 protected:
  // Creates the topics; raises EForeignFormatError when the format's root is missing.
  virtual void ReadRoot(const TXMLDocument& Document) = 0;
  // A new topic below Parent (a central theme without one) with a plain-text text.
  TMindMapNode* CreateOutlineTopic(TMindMapNode* Parent, std::string_view Text);
  // Where a topic goes: its parent (none for a central theme) and its level.
  struct TOutlinePlace {
    TMindMapNode* Parent = nullptr;
    int Level = 0;
  };
  // Where the children of Topic, made at Place, go: below it, or beside it once it is at the
  // deepest level allowed.
  static TOutlinePlace ChildPlace(TMindMapNode* Topic, const TOutlinePlace& Place) noexcept {
    return Place.Level + 1 < MaxOutlineDepth ? TOutlinePlace{Topic, Place.Level + 1} : Place;
  }

  TXMLDocument FDocument;
};

// Writes the topic trees as an XML document; a map without central themes gives an empty text.
class THierarchicalExporter : public TIWMindMapWriterBase {
 public:
  explicit THierarchicalExporter(const TMindMap& Map);
  std::string WriteMap(TMapScope Scope) override;

 protected:
  // The element of Topic below Parent.
  virtual TXMLElement& WriteNode(TXMLElement& Parent, const TMindMapNode& Topic) = 0;
  // The format's root elements; returns the element that holds the topics.
  virtual TXMLElement& WriteHeader(TXMLDocument& Document) = 0;

  // With the XML declaration; without it only the root element is written.
  bool FWithProlog = true;
};

class TOpmlImporter : public THierarchicalImporter {
 public:
  using THierarchicalImporter::THierarchicalImporter;
  // Pastes the OPML text on the clipboard below the selected topic (or as central themes): it is
  // imported into a map of its own, whose central themes are copied to the clipboard as the native
  // selection and pasted from there. An XML error raises the copied-OPML message.
  void ReadSelection(TPastePlacement Placement) override;
  // The clipboard's text is OPML (an XML declaration, then the root "opml").
  static bool CanPaste();

 protected:
  void ReadRoot(const TXMLDocument& Document) override;
};

class TOpmlExporter : public THierarchicalExporter {
 public:
  using THierarchicalExporter::THierarchicalExporter;

 protected:
  TXMLElement& WriteNode(TXMLElement& Parent, const TMindMapNode& Topic) override;
  TXMLElement& WriteHeader(TXMLDocument& Document) override;
};

class TFreeMindImporter : public THierarchicalImporter {
 public:
  using THierarchicalImporter::THierarchicalImporter;

 protected:
  void ReadRoot(const TXMLDocument& Document) override;
};

// FreeMind files start with their root element, without XML declaration.
class TFreeMindExporter : public THierarchicalExporter {
 public:
  explicit TFreeMindExporter(const TMindMap& Map);

 protected:
  TXMLElement& WriteNode(TXMLElement& Parent, const TMindMapNode& Topic) override;
  TXMLElement& WriteHeader(TXMLDocument& Document) override;
};

// The text of a FreeMind rich content element: the lines of DefaultText, then one line per text
// node below "html"/"body" (entity-decoded once more, its lines trimmed and joined by blanks),
// joined by CR LF; DefaultText unchanged when "html" or "body" is missing.
std::string ExtractHtmlText(const TXMLElement& Element, std::string_view DefaultText);

// Plain-text outlines: one topic per line with text, nested by leading TABs; a block in "[" and "]"
// lines at the indentation of the topic before it becomes that topic's note.
class TPlainTextImporter : public TIWMindMapReaderBase {
 public:
  // Raises EDocumentTooLarge for a text above MaxForeignTextBytes.
  TPlainTextImporter(TMindMap& Map, std::string_view Text);
  // Several unrelated lines end below one central theme "Imported Text".
  void ReadMap() override;
  // "Paste Text as List": the non-blank lines of Text as topics below the selected topic, nested
  // by their TABs, in one undo step. Nothing without a selected topic; ZADIzuzaVevudurov, before
  // anything changes, when Text has no line with text.
  static void PasteAsList(TMindMap& Map, std::string_view Text);

 private:
  // Blank lines make no topics; in a file they may still stand for empty lines of a note.
  enum class TBlankLines : uint8_t { blKeepInNotes, blDrop };
  // A line of the text: its trimmed text (empty for blank lines) and leading TABs; one entry
  // stands for a run of blank lines, counted in Blanks.
  struct TOutlineLine {
    uint32_t Start = 0;
    uint32_t Size = 0;
    uint32_t Tabs = 0;
    uint32_t Blanks = 0;
  };
  // Splits Text at every kind of line break into FLines over a copy held in FText.
  void SplitText(std::string_view Text, TBlankLines Blanks);
  // Reads every line with text as a topic or a note block; the topics nest below Parent (none:
  // central themes). Raises EDocumentTooLarge, before making any, for more topics than a map holds.
  void ReadLines(TMindMapNode* Parent);
  // The lines below Selected as new, selected topics, completed, styled and placed.
  void ReadLinesAsList(TMindMapNode& Selected);
  std::string FText;
  std::vector<TOutlineLine> FLines;
};

// Text outline: topics with TAB indentation, each followed by its note and its free texts as
// blocks.
class TPlainTextExporter : public TIWMindMapWriterBase {
 public:
  using TIWMindMapWriterBase::TIWMindMapWriterBase;
  std::string WriteMap(TMapScope Scope) override;
};

// An HTML page of nested ordered lists: each topic with its web link, note and free texts.
class THtmlOutlineExporter : public TIWMindMapWriterBase {
 public:
  explicit THtmlOutlineExporter(const TMindMap& Map);
  std::string WriteMap(TMapScope Scope) override;

 private:
  std::string FLinkCaption;
};

}  // namespace iw
