// Format kinds, the filer factory, the null reader and the version-1 reader.
#include "model/filers/IWFilers.h"

#include <bitset>

#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/format/IwdxFormat.h"
#include "model/styles/IWStyleManager.h"
#include "platform/MainLoop.h"

namespace iw {

// ---- Format kinds

namespace {

// Indexed by the kind's number, so the entries must stay in the order of TMindMapFormatKind. The
// empty entry at the end belongs to mfkNone and is what a file name without an extension matches.
constexpr std::string_view Extensions[] = {".iwdx", ".iwdx", ".pdf", ".png",  ".svg", ".html",
                                           ".txt",  ".opml", ".mm",  ".itmz", ""};

// Kinds above mfkNone are kept as their numbers: a caller may name any of them.
constexpr size_t Index(TMindMapFormatKind Kind) noexcept {
  return static_cast<size_t>(Kind);
}

// The set is built on first use and then changed in place without a lock, which is why callers are
// held to the main thread. Its 256 bits leave room for kinds numbered above mfkNone, which have no
// extension but can still be marked importable.
std::bitset<256>& ImportableKinds() {
  AssertMainThread();
  static std::bitset<256> Kinds = [] {
    std::bitset<256> B;
    for (TMindMapFormatKind K :
         {TMindMapFormatKind::mfkNative, TMindMapFormatKind::mfkText, TMindMapFormatKind::mfkOpml,
          TMindMapFormatKind::mfkFreeMind, TMindMapFormatKind::mfkIThoughts})
      B.set(Index(K));
    return B;
  }();
  return Kinds;
}

// The result includes the dot and is a view into FileName, so it lives no longer than the caller's
// text. A dot before the last slash belongs to a folder: "maps.old/plan" has no extension, while
// "maps.old/plan.mm" gives ".mm".
std::string_view FileExtension(std::string_view FileName) {
  const size_t Slash = FileName.find_last_of("/\\");
  const size_t Dot = FileName.rfind('.');
  if (Dot == std::string_view::npos || (Slash != std::string_view::npos && Dot < Slash)) return {};
  return FileName.substr(Dot);
}

// For error messages: a kind without an extension is shown by its number, so the message still
// names something.
std::string KindName(TMindMapFormatKind Kind) {
  const std::string Ext = FormatExtension(Kind);
  return Ext.empty() ? IntToStr(static_cast<int>(Kind)) : Ext;
}

}  // namespace

std::string FormatExtension(TMindMapFormatKind Kind) {
  // The comparison also guards the table: a kind numbered above mfkNone would index past its end.
  return Kind < TMindMapFormatKind::mfkNone ? std::string(Extensions[Index(Kind)]) : std::string();
}

bool FormatFromFileName(std::string_view FileName, TMindMapFormatKind& Kind) {
  const std::string_view Ext = FileExtension(FileName);
  // The loop includes mfkNone, so a name without an extension sets Kind to mfkNone and answers
  // false, while an unknown extension leaves Kind untouched. The first match wins, so ".iwdx"
  // gives mfkNative and never mfkNative2.
  for (size_t I = 0; I <= Index(TMindMapFormatKind::mfkNone); ++I)
    if (SameTextAscii(Extensions[I], Ext)) {
      Kind = static_cast<TMindMapFormatKind>(I);
      return Kind != TMindMapFormatKind::mfkNone;
    }
  return false;
}

bool IsImportableKind(TMindMapFormatKind Kind) {
  return ImportableKinds().test(Index(Kind));
}

void SetImportableKind(TMindMapFormatKind Kind, bool Importable) {
  ImportableKinds().set(Index(Kind), Importable);
}

bool IsImportableFile(std::string_view FileName) {
  TMindMapFormatKind Kind;
  // Kind has no value until FormatFromFileName answers true, so the order of the two tests
  // matters.
  return FormatFromFileName(FileName, Kind) && IsImportableKind(Kind);
}

// Pulls tokens only up to the first start tag, so a long document is not parsed twice just to
// choose its reader.
bool IsV1Document(std::string_view Text) {
  TXMLParser Parser;
  Parser.SetTextView(Text);
  try {
    for (;;) {
      switch (Parser.Next()) {
        case TXMLTokenKind::xtkEnd:
          return false;
        case TXMLTokenKind::xtkStartTag:
          return SameTextAscii(Parser.GetTagName(), iwdx::V1DocType);
        default:
          break;
      }
    }
  } catch (const EHVXMLException&) {
    // Text that breaks before its first start tag counts as not version 1. CreateReader then hands
    // it to the native reader, whose constructor reports the parse error.
    return false;
  }
}

std::string NewerDocumentVersionMessage() {
  return Translate("warning_document_newer_version",
                   "This document was saved by a newer version of Ideaweave. Saving it here could lose what this "
                   "version does not know, so it is not saved over its file; save a copy under another name to keep "
                   "your changes.");
}

// ---- The null reader

void TNullReader::ReadMap() {
  FMap.InitNew("", "", TNewMapContent::nmCentralTheme);
}

// ---- The version-1 reader

namespace {

struct TNamedColor {
  std::string_view Name;
  // Blue is in the high byte and red in the low one: clRed is 0x0000FF and clBlue is 0xFF0000.
  TColor Color;
};

// The colour identifiers of the first version's files, with the values the platform gave them.
constexpr TNamedColor V1Colors[] = {
    {"clBlack", 0x000000},    {"clMaroon", 0x000080},       {"clGreen", 0x008000},      {"clOlive", 0x008080},
    {"clNavy", 0x800000},     {"clPurple", 0x800080},       {"clTeal", 0x808000},       {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},   {"clRed", 0x0000FF},          {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},     {"clFuchsia", 0xFF00FF},      {"clAqua", 0xFFFF00},       {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},   {"clWhite", 0xFFFFFF},        {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},    {"clMedGray", 0xA4A0A0},      {"clNone", clNone},         {"clDefault", clDefault},
    {"clWindow", 0xFFFFFF},   {"clWindowText", 0x000000},   {"clBtnFace", 0xF0F0F0},    {"clBtnShadow", 0xA0A0A0},
    {"clBtnText", 0x000000},  {"clBtnHighlight", 0xFFFFFF}, {"clHighlight", 0xD77800},  {"clHighlightText", 0xFFFFFF},
    {"clGrayText", 0x6D6D6D}, {"clInfoBk", 0xE1FFFF},       {"clInfoText", 0x000000},   {"clMenu", 0xF0F0F0},
    {"clMenuText", 0x000000}, {"cl3DLight", 0xE3E3E3},      {"cl3DDkShadow", 0x696969},
};

// A colour identifier or a number (decimal or "$" hexadecimal); EConvertError for anything else.
// A system colour given as a number (high byte $FF) is read as light grey.
TColor V1StringToColor(std::string_view Text) {
  // Names are tried first because StrToInt raises for them.
  for (const TNamedColor& C : V1Colors)
    if (SameTextAscii(C.Name, Text)) return C.Color;
  const int Value = StrToInt(Trim(Text));
  const auto Color = static_cast<TColor>(Value);
  // Tested before the high byte is masked off, since afterwards a system colour would look like an
  // ordinary one. For example -16777201 is 0xFF00000F and becomes 0xF0F0F0, while 255 stays
  // 0x0000FF, red.
  if ((Color & 0xFF000000u) == 0xFF000000u) return 0xF0F0F0;
  return Color & 0xFFFFFF;
}

// "x,y": the text before the first comma and the one after it; (0, 0) without a comma.
bool SplitPair(std::string_view Text, int& A, int& B) {
  const size_t Comma = Text.find(',');
  if (Comma == std::string_view::npos) {
    A = B = 0;
    return false;
  }
  // "120,-40" gives 120 and -40. Only a missing comma is forgiven; a part that is not a number
  // raises, and so does "1,2,3", whose second part is "2,3".
  A = StrToInt(Trim(Text.substr(0, Comma)));
  B = StrToInt(Trim(Text.substr(Comma + 1)));
  return true;
}

}  // namespace

// Works in passes over the diagram's children: count, make the topics, attach them to their
// parents, then link them. The passes cannot be merged, because a symbol or relation may name a
// topic that stands later in the file.
void TV1MindMapReader::ReadMap() {
  const TXMLElement* Root = FDocument.GetDocumentElement();
  const TXMLElement* Diagram = Root ? Root->ChildByName(iwdx::V1Diagram) : nullptr;
  // All checks come before the first change to FMap, so a document of another kind is refused with
  // the map untouched.
  if (!SameTextAscii(FDocument.Name, iwdx::V1DocType) || !Root || !Root->IsElement(iwdx::V1DocType) ||
      !SameTextAscii(Root->Attributes.GetValue(iwdx::V1Format), iwdx::V1FormatDiagram) || !Diagram ||
      Diagram->Kind != TXMLNodeKind::xnkElement)
    throw EMapFormatError(Translate("error_not_a_mindmap_document", "The file is not an Ideaweave mind map document."));
  // Kept to recognise, further down, references that lead back to this same diagram.
  FDiagramGuid = Diagram->Attributes.GetValue(iwdx::Guid);

  // A scheme name that is not registered leaves the map's style sheet as it is.
  if (TStyleSheet* Sheet = StyleManager().FindStyleSheet(Diagram->Attributes.GetValue(iwdx::V1ColorSchemeName)))
    FMap.SetStyleSheet(Sheet);
  if (const TXMLElement* Options = Diagram->ChildByPath({iwdx::Meta, iwdx::V1Options})) {
    TViewState State;
    // A missing zoom reads as 100, and values out of range are pulled to the nearest bound, so 0
    // becomes 1.
    State.Zoom = EnsureRange(Options->Attributes.GetInteger(iwdx::Zoom, 100), 1, 100000);
    FMap.SetViewState(State);
  }

  size_t Symbols = 0, Relations = 0;
  for (auto& C : Diagram->GetChildren()) {
    Symbols += C->IsElement(iwdx::V1Symbol);
    Relations += C->IsElement(iwdx::V1Relation);
  }
  // The totals are checked before any topic is made, so a refusal here costs no half-built
  // content.
  CheckReadElementCounts(Symbols, Relations);

  ResetReadIds(Symbols);
  // Topics already in the map lie below First and are left out of the parent and completion steps.
  const int First = FMap.GetNodeCount();
  for (auto& C : Diagram->GetChildren()) {
    if (!C->IsElement(iwdx::V1Symbol)) continue;
    const TDictionary& A = C->Attributes;
    TMindMapNode* T = CreateTopic();
    // A missing id or parent reads as -1. The id table ignores negative ids, so a topic without an
    // id cannot be found by others, and one without a parent stays a central theme.
    RegisterReadTopic(T, A.GetInteger(iwdx::V1ShapeId, -1), A.GetInteger(iwdx::V1Parent, -1));
    T->SetText(XMLDecodeText(A.GetValue(iwdx::V1Name)), tfPlain);
    if (const std::string& Location = A.GetValue(iwdx::V1Location); !Location.empty()) {
      int X, Y;
      SplitPair(Location, X, Y);
      T->SetPosition({static_cast<double>(X), static_cast<double>(Y)});
    }
    if (const TXMLElement* S = C->ChildByName(iwdx::V1SymbolName))
      if (S->Attributes.GetBool(iwdx::V1WordBreak, true))
        if (const std::string& Extent = S->Attributes.GetValue(iwdx::V1Extent); !Extent.empty()) {
          int W, H;
          SplitPair(Extent, W, H);
          T->SetWrapWidth(W);
        }
    T->SetIcon(A.GetValue(iwdx::V1IconName));
    T->SetCollapsed(A.GetBool(iwdx::V1Collapsed, false));
    if (const TXMLElement* Ref = C->ChildByPath({iwdx::V1References, iwdx::V1DiagramRef}))
      if (const std::string& Guid = Ref->Attributes.GetValue(iwdx::Guid); !Guid.empty())
        if (!SameTextAscii(Guid, FDiagramGuid) && !Ref->Attributes.GetBool(iwdx::V1LinkedToCurrent, false))
          T->SetMapLink(Guid, {});
    // The palette entry has precedence; the colour entry is consulted only when it is 0 or absent.
    // Positive colour entries move up by one, so 3 is stored as 4 and 0 stays 0. A negative result
    // from either is stored as 0.
    int Palette = A.GetInteger(iwdx::V1PaletteInfo, 0);
    if (Palette == 0) {
      Palette = A.GetInteger(iwdx::V1ColorInfo, 0);
      if (Palette > 0) ++Palette;
    }
    if (const TXMLElement* V = C->ChildByName(iwdx::V1VisualStyle)) {
      const TDictionary& VA = V->Attributes;
      // Fill and pen are applied only as a pair; with one of them missing the topic keeps its
      // colours.
      if (VA.Contains(iwdx::V1SymbolColor) && VA.Contains(iwdx::V1SymbolPen))
        T->SetColors(V1StringToColor(VA.GetValue(iwdx::V1SymbolColor)), V1StringToColor(VA.GetValue(iwdx::V1SymbolPen)),
                     clDefault);
    }
    T->StorePaletteIndex(Palette < 0 ? 0 : Palette);
  }
  // Needs every topic registered, since it resolves the parent ids through the id table.
  ApplyReadParents(First);
  CompleteReadTopics(First);
  for (auto& C : Diagram->GetChildren()) {
    if (!C->IsElement(iwdx::V1Relation)) continue;
    TCrossLink* Link = CreateCrossLink();
    Link->Source = TopicById(C->Attributes.GetInteger(iwdx::V1SourceSymbol, -1));
    Link->Target = TopicById(C->Attributes.GetInteger(iwdx::V1TargetSymbol, -1));
  }
}

// ---- The filer factory

TFilerFactory::TFilerFactory() = default;

std::unique_ptr<TIWMindMapReaderBase> TFilerFactory::CreateClipboardReader(TMindMap& Map) {
  // The program's own selection parcel comes first.
  if (TIwdxMindMapReader::CanPaste()) return std::make_unique<TIwdxMindMapReader>(Map, std::string_view());
  for (TReaderEntry& R : FReaders)
    if (R.Class.CanPaste && R.Class.CanPaste()) return R.Class.Create(Map, {});
  return nullptr;
}

// A tree parsed ahead goes straight to the native reader, without the version-1 test made for
// text.
std::unique_ptr<TIWMindMapReaderBase> TFilerFactory::CreateReader(TMindMap& Map, TXMLDocument& Parsed) {
  return std::make_unique<TIwdxMindMapReader>(Map, Parsed);
}

std::unique_ptr<TIWMindMapReaderBase> TFilerFactory::CreateReader(TMindMap& Map, std::string_view Text,
                                                                  TMindMapFormatKind Kind) {
  if (Kind == TMindMapFormatKind::mfkNative) {
    // Comes before the root test: an empty text has no root and stands for a new map.
    if (Text.empty()) return std::make_unique<TNullReader>(Map, Text);
    if (IsV1Document(Text)) return std::make_unique<TV1MindMapReader>(Map, Text);
    return std::make_unique<TIwdxMindMapReader>(Map, Text);
  }
  const std::string Ext = FormatExtension(Kind);
  if (!Ext.empty())
    for (TReaderEntry& R : FReaders)
      if (SameTextAscii(R.Extension, Ext)) {
        // Reached only once a reader is known, so an empty text of an unreadable format still
        // raises EFilerError.
        if (Text.empty()) return std::make_unique<TNullReader>(Map, Text);
        return R.Class.Create(Map, Text);
      }
  // The second native kind shares the extension but has no reader of its own: an empty new map.
  if (Kind == TMindMapFormatKind::mfkNative2) return std::make_unique<TNullReader>(Map, Text);
  throw EFilerError(
      Format(Translate("error_no_reader_for_format", "Documents of the format %s cannot be read."), KindName(Kind)));
}

std::unique_ptr<TIWMindMapWriterBase> TFilerFactory::CreateWriter(const TMindMap& Map, TMindMapFormatKind Kind) {
  if (Kind == TMindMapFormatKind::mfkNative || Kind == TMindMapFormatKind::mfkNative2)
    return std::make_unique<TIwdxMindMapWriter>(Map);
  const std::string Ext = FormatExtension(Kind);
  if (!Ext.empty())
    for (TWriterEntry& W : FWriters)
      if (SameTextAscii(W.Extension, Ext)) return W.Class.Create(Map);
  throw EFilerError(
      Format(Translate("error_no_writer_for_format", "Documents of the format %s cannot be written."), KindName(Kind)));
}

void TFilerFactory::RegisterReader(TIWMindMapReaderClass Class, TMindMapFormatKind Kind) {
  const std::string Ext = FormatExtension(Kind);
  // Entries are keyed by extension, so a kind without one could never be looked up and is dropped
  // silently, as is an empty class.
  if (Ext.empty() || !Class) return;
  for (TReaderEntry& R : FReaders)
    if (SameTextAscii(R.Extension, Ext)) return;
  FReaders.push_back({Ext, Class});
}

void TFilerFactory::RegisterWriter(TIWMindMapWriterClass Class, TMindMapFormatKind Kind) {
  const std::string Ext = FormatExtension(Kind);
  if (Ext.empty() || !Class) return;
  for (TWriterEntry& W : FWriters)
    if (SameTextAscii(W.Extension, Ext)) return;
  FWriters.push_back({Ext, Class});
}

TIWMindMapWriterClass NativeSnapshotWriter() noexcept {
  return {[](const TMindMap& Map) -> std::unique_ptr<TIWMindMapWriterBase> {
    auto Writer = std::make_unique<TIwdxMindMapWriter>(Map);
    // Set before the writer is handed out, so that writing an undo step cannot give the selected
    // element a GUID and thereby change the map.
    Writer->SetSnapshotMode(true);
    return Writer;
  }};
}

TIWMindMapReaderClass NativeSnapshotReader() noexcept {
  return {[](TMindMap& Map, std::string_view Text) -> std::unique_ptr<TIWMindMapReaderBase> {
            auto Reader = std::make_unique<TIwdxMindMapReader>(Map, Text);
            Reader->SetSnapshotMode(true);
            // The null after this function is the CanPaste entry: snapshots are not offered for
            // the clipboard.
            return Reader;
          },
          nullptr};
}

void InstallNativeFormat() {
  // Calling this again keeps an installed TFilerFactory together with its registered readers and
  // writers. A factory of another type is replaced, so formats must be registered after this call.
  if (!dynamic_cast<TFilerFactory*>(FilerFactory())) SetFilerFactory(std::make_unique<TFilerFactory>());
  TMindMap::SetSnapshotFormat(NativeSnapshotWriter(), NativeSnapshotReader());
}

}  // namespace iw
