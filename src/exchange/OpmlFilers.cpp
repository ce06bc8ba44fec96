// OPML: maps written as OPML 1.0 outlines, OPML files imported as maps, and OPML text on the
// clipboard pasted into a map.
#include "exchange/ForeignFormats.h"
#include "exchange/NonNativeFilers.h"
#include "exchange/OutlineWalks.h"
#include "foundation/ClassEx.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/OpmlImportUtils.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapClipboard.h"
#include "model/filers/IWFilers.h"

namespace iw {

// ---- Import

void TOpmlImporter::ReadRoot(const TXMLDocument& Document) {
  const TXMLElement* Root = Document.ChildByName(opml::Root);
  const TXMLElement* Body = Root && Root->Kind == TXMLNodeKind::xnkElement ? Root->ChildByName(opml::Body) : nullptr;
  if (!Body || Body->Kind != TXMLNodeKind::xnkElement)
    throw EForeignFormatError(Translate("import_invalid_opml", "Invalid opml document"));

  auto IsOutline = [](const TXMLElement& E) {
    return E.Kind == TXMLNodeKind::xnkElement && E.IsElement(opml::Outline);
  };
  int Outlines = 0;
  for (const auto& C : Body->GetChildren()) Outlines += IsOutline(*C) ? 1 : 0;
  // Several top-level outlines under a title become one branch of that title.
  TMindMapNode* TitleTopic = nullptr;
  if (Outlines > 1)
    if (const TXMLElement* Title = Root->ChildByPath({opml::Head, opml::Title});
        Title && Title->Kind == TXMLNodeKind::xnkElement && !Title->GetText().empty())
      TitleTopic = CreateOutlineTopic(nullptr, Title->GetText());

  WalkElementTree(*Body, TOutlinePlace{TitleTopic, TitleTopic ? 1 : 0},
                  [&](const TXMLElement& C, const TOutlinePlace& Place) -> std::optional<TOutlinePlace> {
                    if (!IsOutline(C)) return std::nullopt;
                    TMindMapNode* Topic = CreateOutlineTopic(Place.Parent, C.Attributes.GetValue(opml::Text));
                    Topic->SetNote(C.Attributes.GetValue(opml::Note), tfPlain);
                    return ChildPlace(Topic, Place);
                  });
}

bool TOpmlImporter::CanPaste() {
  try {
    return IsOpmlText(ReadClipboardText());
  } catch (const Exception&) {
    // A clipboard text that cannot be taken is no OPML; pasting it as text reports why.
    return false;
  }
}

void TOpmlImporter::ReadSelection(TPastePlacement Placement) {
  TMindMap Imported;
  try {
    Imported.LoadFromText(ReadClipboardText(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkOpml);
  } catch (const EHVXMLException& E) {
    throw ZADIzuzaVevudurov(
        Translate("opml_from_clipboard_error_message", "The copied opml contains an error. Please fix and try again:") +
        "\r\r" + E.Message);
  }
  if (Imported.GetCentralThemeCount() == 0) return;
  // The imported branches travel as a native selection parcel, so that they paste exactly as
  // copied topics do: below the selected topic, or as central themes placed beside the map. The
  // parcel is handed to the reader directly: pasting leaves the user's clipboard as it was.
  Imported.Selection().SelectElement(Imported.GetCentralTheme(0));
  for (int I = 1; I < Imported.GetCentralThemeCount(); ++I)
    Imported.Selection().ToggleSelected(Imported.GetCentralTheme(I), TSelectionRole::srAdded);
  TIwdxMindMapWriter Writer(Imported);
  const TIwdxMindMapWriter::TSelectionCopy Copy = Writer.WriteSelectionParcel();
  if (Copy.Parcel.empty()) throw ZADIzuzaVevudurov(Translate("error_pasting_opml", "Error pasting opml"));

  const int First = FMap.GetNodeCount();
  TMindMapNode* Target = FMap.Selection().GetSelectedNode();
  TIwdxMindMapReader Native(FMap, "");
  // An outline brings no pictures along.
  Native.SetParcel(Copy.Parcel, nullptr);
  Native.ReadSelection(Placement);
  if (Placement == TPastePlacement::ppUnderSelection) {
    // The imported roots carry the strict-horizontal layout of the import; below a topic with an
    // automatic layout they follow their new parent's instead.
    for (int I = First; I < FMap.GetNodeCount(); ++I) {
      TMindMapNode* Topic = FMap.GetNode(I);
      if (Topic->GetParent() == Target && Target && Topic->IsAutoLayout()) Topic->SetLayoutMode(TLayoutMode::lmParent);
    }
  }
  // Texts the outline's read cut are told once, now that they are pasted.
  ShowTopicTextCutNoticeOf(Imported);
}

// ---- Export

TXMLElement& TOpmlExporter::WriteHeader(TXMLDocument& Document) {
  OpmlExportOptions();
  TXMLElement* Root = TXMLElement::Create(Document, opml::Root);
  Root->Attributes.Add(opml::Version, opml::VersionValue);
  TXMLElement* Head = TXMLElement::Create(*Root, opml::Head);
  // Outliners show the title as one line and take the element's text as it stands.
  TXMLElement* Title = TXMLElement::Create(*Head, opml::Title);
  Title->TextLayout = TXMLTextLayout::xtlInline;
  Title->AddText(ReplaceChar(ReplaceLineBreaks(FMap.GetTitle(), " "), '\t', ' '));
  return *TXMLElement::Create(*Root, opml::Body);
}

TXMLElement& TOpmlExporter::WriteNode(TXMLElement& Parent, const TMindMapNode& Topic) {
  const TOpmlExportOptions& Options = OpmlExportOptions();
  TXMLElement* E = TXMLElement::Create(Parent, opml::Outline);
  E->Attributes.AddIfNotEmpty(opml::Text, ReplaceLineBreaks(Topic.GetPlainText(), Options.TextLineFeeds ? "\n" : " "));
  if (Topic.HasNote())
    E->Attributes.AddIfNotEmpty(opml::Note,
                                ReplaceLineBreaks(Topic.GetNotePlainText(), Options.NoteLineFeeds ? "\n" : " "));
  return *E;
}

}  // namespace iw
