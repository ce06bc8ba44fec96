// The outline bases shared by the foreign formats, the outline import finish, the OPML export
// options and the registration of the foreign filers.
#include "exchange/NonNativeFilers.h"

#include <filesystem>

#include "exchange/ExchangeServices.h"
#include "exchange/ForeignFormats.h"
#include "exchange/OutlineWalks.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/OpmlImportUtils.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/layout/NestedNodeLayouters.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Registry.h"
#include "render/MapPaintSelections.h"

namespace iw {

// ---- Registration

void InstallForeignFilers() {
  TIWFilerFactory* Factory = FilerFactory();
  // The factory has to exist before any format can be added, so a missing one raises here instead
  // of leaving foreign formats silently unregistered.
  if (!Factory) throw Exception("The foreign formats need the native format installed first");
  Factory->RegisterReader(ReaderClassOf<TOpmlImporter>(), TMindMapFormatKind::mfkOpml);
  Factory->RegisterReader(ReaderClassOf<TFreeMindImporter>(), TMindMapFormatKind::mfkFreeMind);
  Factory->RegisterReader(ReaderClassOf<TPlainTextImporter>(), TMindMapFormatKind::mfkText);
  Factory->RegisterWriter(WriterClassOf<TOpmlExporter>(), TMindMapFormatKind::mfkOpml);
  Factory->RegisterWriter(WriterClassOf<TFreeMindExporter>(), TMindMapFormatKind::mfkFreeMind);
  Factory->RegisterWriter(WriterClassOf<TPlainTextExporter>(), TMindMapFormatKind::mfkText);
  // HTML gets a writer only; OPML, FreeMind and plain text are registered in both directions.
  Factory->RegisterWriter(WriterClassOf<THtmlOutlineExporter>(), TMindMapFormatKind::mfkHtml);
}

// ---- OPML export options

namespace {

// A missing value is written back with its default, so it becomes visible in the registry for
// editing by hand.
bool ReadOrStore(TRegistry& Registry, std::string_view Name, bool Default) {
  if (!Registry.ValueExists(Name)) {
    Registry.WriteBool(Name, Default);
    return Default;
  }
  // A value of another type yields the default and is left in place, not overwritten.
  return Registry.GetDataType(Name) == TRegDataType::rdInteger ? Registry.ReadBool(Name) : Default;
}

}  // namespace

void LoadOpmlExportOptions(TRegistryHive& Hive, std::string_view Root) {
  std::unique_ptr<TOpmlExportOptions>& Options = ExchangeServices().OpmlExportOptions;
  // Created before anything can fail, because OpmlExportOptions dereferences the pointer after
  // this call even when the key cannot be opened.
  if (!Options) Options = std::make_unique<TOpmlExportOptions>();
  // Values are collected in a local copy and assigned at the end, so a failure on the second value
  // does not leave the shared options half updated.
  TOpmlExportOptions Read;
  try {
    TRegistry Registry(Hive);
    if (!Registry.OpenKey(std::string(Root) + "\\" + std::string(opml::ExportOptionsKey), true)) return;
    Read.TextLineFeeds = ReadOrStore(Registry, opml::TextLineFeedsValue, Read.TextLineFeeds);
    Read.NoteLineFeeds = ReadOrStore(Registry, opml::NoteLineFeedsValue, Read.NoteLineFeeds);
  } catch (const Exception&) {
    // The options have no user interface: a registry that cannot be read leaves the defaults.
    return;
  }
  *Options = Read;
}

// Loads from the registry on first use only; later calls return the stored object.
const TOpmlExportOptions& OpmlExportOptions() {
  if (!ExchangeServices().OpmlExportOptions) LoadOpmlExportOptions(UserRegistry(), GetSettingsRegistryKey(2));
  return *ExchangeServices().OpmlExportOptions;
}

// Swaps in a new object and does not touch the registry. A reference obtained earlier from
// OpmlExportOptions ends here.
void SetOpmlExportOptions(const TOpmlExportOptions& Options) {
  ExchangeServices().OpmlExportOptions = std::make_unique<TOpmlExportOptions>(Options);
}

// ---- The outline import finish

void FinishOutlineImport(TMindMap& Map) {
  // The order matters: styles are applied before the first layout, and the layout is updated again
  // after the wrapping and after the nested layouter, as each changes what it was computed from.
  Map.RebuildCentralThemes();
  if (TStyleSheet* Sheet = Map.GetStyleSheet()) Sheet->ApplyTo(Map);
  Map.UpdateLayout();
  if (EditorPreferences().UseDefaultWrap)
    for (int I = 0; I < Map.GetNodeCount(); ++I) Map.GetNode(I)->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
  Map.UpdateLayout();
  TNestedNodeLayouter::LayoutImportedMap(Map);
  Map.UpdateLayout();
}

// ---- Foreign text

void CheckForeignTextSize(uint64_t Size) {
  // A size exactly at the limit is accepted.
  if (Size <= MaxForeignTextBytes) return;
  throw EDocumentTooLarge(Format(
      Translate("import_text_too_large", "The document is too large to import: it holds more than %d MB of text."),
      static_cast<int>(MaxForeignTextBytes >> 20)));
}

std::string LoadForeignFileText(const std::string& FileName, TMindMapFormatKind Kind) {
  std::error_code Error;
  const uintmax_t Size = std::filesystem::file_size(FileName, Error);
  // Checked before loading, so an oversized file is not read into memory. If the size cannot be
  // determined, the check is skipped and the loader deals with the file.
  if (!Error) CheckForeignTextSize(Size);
  return LoadXmlImportText(FileName, static_cast<int>(Kind));
}

// ---- Hierarchical importer

THierarchicalImporter::THierarchicalImporter(TMindMap& Map, std::string_view Text) : TIWMindMapReaderBase(Map, Text) {
  // Repeated here because text can reach the importer without passing through LoadForeignFileText;
  // it must come before parsing. Empty text is not parsed at all.
  CheckForeignTextSize(Text.size());
  if (!Text.empty()) TXMLFiler::LoadFromString(Text, FDocument);
}

// ReadRoot turns the parsed document into topics; the layout finish comes last because it works on
// the complete tree.
void THierarchicalImporter::ReadMap() {
  ReadRoot(FDocument);
  CompleteReadTopics(0);
  FinishOutlineImport(FMap);
}

// With a null Parent the topic is created without one, and attaching it is left to the caller.
TMindMapNode* THierarchicalImporter::CreateOutlineTopic(TMindMapNode* Parent, std::string_view Text) {
  TMindMapNode* Topic = CreateTopic();
  if (Parent) Topic->SetParent(Parent);
  Topic->SetText(Text, tfPlain);
  return Topic;
}

// ---- Hierarchical exporter

THierarchicalExporter::THierarchicalExporter(const TMindMap& Map) : TIWMindMapWriterBase(Map) {}

std::string THierarchicalExporter::WriteMap(TMapScope Scope) {
  // A map without central themes gives an empty string, not an empty document.
  if (FMap.GetCentralThemeCount() == 0) return std::string();
  TXMLDocument Document;
  // No DOCTYPE line: the formats have none.
  Document.Name.clear();
  TXMLElement& Container = WriteHeader(Document);
  TMindMapPaintSelection Selection(FMap);
  Selection.Select(PaintScopeOf(Scope));
  for (const TMindMapNode* Top : Selection.TopNodes()) {
    // The element of the topic last written at each depth, the first one the container.
    std::vector<TXMLElement*> Parents{&Container};
    ForEachInBranch(*Top, [&](const TMindMapNode& Topic, int Depth) {
      // Cuts the path back to the container plus the topic's ancestors, so back() is the parent's
      // element. For depths 0, 1, 2, 1 the list has four entries before the last topic; resizing
      // to 2 leaves the container and the depth 0 element. This relies on parents being visited
      // before their children: a skipped depth would pad the list with null pointers.
      Parents.resize(static_cast<size_t>(Depth) + 1);
      Parents.push_back(&WriteNode(*Parents.back(), Topic));
    });
  }
  // Without the prolog only the root element's text is returned, starting at indent 0.
  if (FWithProlog) return TXMLFiler::SaveToString(Document);
  const TXMLElement* Root = Document.GetDocumentElement();
  return Root ? TXMLFiler::ElementToText(*Root, 0) : std::string();
}

}  // namespace iw
