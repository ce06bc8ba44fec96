// Plain-text outlines (one topic per line, nested by TABs, notes in bracketed blocks), the "Paste
// Text as List" command built on their reader, and the HTML outline page.
#include <algorithm>

#include "exchange/ForeignFormats.h"
#include "exchange/NonNativeFilers.h"
#include "exchange/OutlineWalks.h"
#include "foundation/ClassEx.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/IWMindMaps.h"
#include "model/IWMindMapsIcons.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWStyleManager.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

// Lines at every kind of line break: CR LF, CR, LF and U+2028; a final break adds no empty line.
std::vector<std::string> SplitOutlineLines(std::string_view Text) {
  return SplitLines(ReplaceLineBreaks(Text, "\n"));
}

bool IsBlankLine(std::string_view Line) {
  return std::all_of(Line.begin(), Line.end(), [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

std::string JoinLines(const std::vector<std::string>& Lines) {
  size_t Size = 0;
  for (const std::string& L : Lines) Size += L.size() + 2;
  std::string Text;
  Text.reserve(Size);
  for (const std::string& L : Lines) {
    Text += L;
    Text += "\r\n";
  }
  return Text;
}

// The branches a writer writes: the selected ones or the whole map.
TMindMapPaintSelection SelectBranches(const TMindMap& Map, TMapScope Scope) {
  TMindMapPaintSelection Selection(Map);
  Selection.Select(PaintScopeOf(Scope));
  return Selection;
}

}  // namespace

// ---- Text import

TPlainTextImporter::TPlainTextImporter(TMindMap& Map, std::string_view Text) : TIWMindMapReaderBase(Map, Text) {
  CheckForeignTextSize(Text.size());
  FLines = SplitOutlineLines(Text);
}

void TPlainTextImporter::ReadLines(TMindMapNode* Parent) {
  const size_t Count = FLines.size();
  std::vector<int> Tabs(Count);
  std::vector<std::string> Trimmed(Count);
  for (size_t I = 0; I < Count; ++I) {
    Tabs[I] = CountLeadingTabs(FLines[I]);
    Trimmed[I] = Trim(FLines[I]);
  }
  // The "]" that closes a block opened at line I: the first line after I at I's indentation that
  // reads "]", unless a line of another indentation comes first. Found backwards in one pass, so
  // that texts full of "[" lines cost no more than others.
  std::vector<size_t> Close(Count, Count);
  for (size_t I = Count; I-- > 0;)
    if (I + 1 < Count && Tabs[I + 1] == Tabs[I])
      Close[I] = Trimmed[I + 1] == textoutline::BlockClose ? I + 1 : Close[I + 1];

  // The newest topic of each level of this read (level relative to Parent's children): the parent
  // of a line is the deepest of them above its indentation.
  std::vector<TMindMapNode*> Path;
  TMindMapNode* Last = nullptr;
  int LastTabs = 0;
  for (size_t I = 0; I < Count; ++I) {
    if (Last && Tabs[I] == LastTabs && Trimmed[I] == textoutline::BlockOpen && Close[I] < Count) {
      std::string Note;
      for (size_t J = I + 1; J < Close[I]; ++J) Note += "\r" + Trimmed[J];
      Last->SetNote(Trim(Note), tfPlain);
      I = Close[I];
      continue;
    }
    const size_t Level =
        std::min<size_t>({static_cast<size_t>(Tabs[I]), Path.size(), static_cast<size_t>(MaxOutlineDepth - 1)});
    TMindMapNode* Topic = CreateTopic();
    if (Parent) {
      Topic->SetPosition(Parent->Position());
      if (Parent->HasCheckbox()) Topic->SetCheckboxMode(cbmCheckbox);
    }
    if (TMindMapNode* Above = Level > 0 ? Path[Level - 1] : Parent) Topic->SetParent(Above);
    Topic->SetText(Trimmed[I], tfPlain);
    Path.resize(Level);
    Path.push_back(Topic);
    Last = Topic;
    LastTabs = Tabs[I];
  }
}

void TPlainTextImporter::ReadMap() {
  ReadLines(nullptr);
  const int Count = FMap.GetNodeCount();
  bool AllRoots = true;
  for (int I = 0; I < Count && AllRoots; ++I) AllRoots = FMap.GetNode(I)->GetParent() == nullptr;
  if (Count > 1 && AllRoots) {
    TMindMapNode* Theme = CreateTopic();
    Theme->SetText(Translate("import_text_central_theme_title", "Imported Text"), tfPlain);
    for (int I = 0; I < Count; ++I) FMap.GetNode(I)->SetParent(Theme);
  }
  CompleteReadTopics(0);
  FinishOutlineImport(FMap);
}

void TPlainTextImporter::PasteAsList(TMindMap& Map, std::string_view Text) {
  CheckForeignTextSize(Text.size());
  Map.EndEditorInteraction();
  Map.KeepPrimarySelection();
  TMindMapNode* Selected = Map.GetSelectedNode();
  if (!Selected) return;
  std::vector<std::string> Lines = SplitOutlineLines(Text);
  std::erase_if(Lines, [](const std::string& L) { return IsBlankLine(L); });
  if (Lines.empty())
    throw ZADIzuzaVevudurov(Translate("error_no_topic_text_on_clipboard", "No topic text found on clipboard"));
  TPlainTextImporter Reader(Map, "");
  Reader.FLines = std::move(Lines);
  // One step, committed only when the whole list is in: a list that fails half way (too many
  // topics) is taken out again.
  Map.RunAsUndoableStep(Translate("action_paste_text_as_list", "Paste Text as List"),
                        [&] { Reader.ReadLinesAsList(*Selected); });
}

void TPlainTextImporter::ReadLinesAsList(TMindMapNode& Selected) {
  TMapUpdate Update(FMap);
  FMap.RevealNode(&Selected);
  const TLayoutMode OwnKind = Selected.GetLayoutMode();
  const bool KeepArranged = Selected.GetChildCount() == 0 && !Selected.IsAutoLayout() &&
                            (OwnKind == TLayoutMode::lmParent || OwnKind == TLayoutMode::lmFree);
  Selected.SetCollapsed(false);
  const int First = FMap.GetNodeCount();
  ReadLines(&Selected);
  const int Count = FMap.GetNodeCount();
  for (int I = First; I < Count; ++I)
    if (I == First)
      FMap.SelectElement(FMap.GetNode(I));
    else
      FMap.ToggleSelected(FMap.GetNode(I), TSelectionRole::srAdded);
  CompleteReadTopics(First);
  FMap.HierarchyChanged();
  FMap.InvalidateLayout();
  FMap.ElementChanged(&Selected);
  if (TStyleSheet* Sheet = FMap.GetStyleSheet()) Sheet->ApplyTo(FMap);
  FMap.UpdateLayout();
  if (EditorPreferences().UseDefaultWrap)
    for (int I = First; I < Count; ++I) FMap.GetNode(I)->ApplyDefaultWrap(false);
  if (KeepArranged) {
    // Laid out once as a column, then back to the topic's own kind: the new topics keep their
    // places and stay free to move.
    Selected.SetLayoutMode(TLayoutMode::lmStrictHorizontal);
    FMap.UpdateLayout();
    Selected.SetLayoutMode(OwnKind);
  } else if (NodePlacement().PlaceNewTopic) {
    for (int I = First; I < Count; ++I)
      if (TMindMapNode* Topic = FMap.GetNode(I); !Topic->IsAutoLayout()) NodePlacement().PlaceNewTopic(*Topic);
  }
  FMap.RequestChanges(mcShowSelection);
}

// ---- Text export

std::string TPlainTextExporter::WriteMap(TMapScope Scope) {
  const TMindMapPaintSelection Selection = SelectBranches(FMap, Scope);
  if (Selection.TopNodes().empty()) return std::string();
  // Selected branches start at the indentation of the shallowest of them.
  int BaseLevel = 0;
  if (Scope == TMapScope::msSelectedBranches) {
    BaseLevel = Selection.TopNodes().front()->GetLevel();
    for (const TMindMapNode* Top : Selection.TopNodes()) BaseLevel = std::min(BaseLevel, Top->GetLevel());
  }
  std::vector<std::string> Lines;
  auto Block = [&Lines](const std::string& Indent, const std::vector<std::string>& Content) {
    Lines.push_back(Indent + std::string(textoutline::BlockOpen));
    for (const std::string& L : Content) Lines.push_back(Indent + L);
    Lines.push_back(Indent + std::string(textoutline::BlockClose));
  };
  for (const TMindMapNode* Top : Selection.TopNodes()) {
    const int TopIndent = Top->GetLevel() - BaseLevel;
    ForEachInBranch(*Top, [&](const TMindMapNode& Topic, int Depth) {
      const std::string Indent(static_cast<size_t>(std::max(0, TopIndent + Depth)), '\t');
      std::string Text = ReplaceLineBreaks(Trim(Topic.GetPlainText()), " ");
      if (Text.empty()) Text = textoutline::UnnamedTopic;
      Lines.push_back(Indent + Text);
      if (Topic.HasNote()) {
        std::vector<std::string> Note = SplitLines(Topic.GetNotePlainText());
        for (std::string& L : Note) L = TrimRight(L);
        Block(Indent, Note);
      }
      std::vector<std::string> Labels;
      Topic.GetLabelTexts(Labels);
      if (!Labels.empty()) {
        std::vector<std::string> Content;
        for (const std::string& Label : Labels) {
          if (Label.empty()) {
            Content.emplace_back();
            continue;
          }
          for (std::string& L : SplitLines(Label)) Content.push_back(std::move(L));
        }
        Block(Indent, Content);
      }
    });
  }
  return JoinLines(Lines);
}

// ---- HTML outline export

THtmlOutlineExporter::THtmlOutlineExporter(const TMindMap& Map)
    : TIWMindMapWriterBase(Map), FLinkCaption(Trim(Translate("html_outline_link", "Link:")) + " ") {}

namespace {

// The lines of Text into E, an empty "br" between two lines; nothing for an empty text.
void AddLines(TXMLElement& E, std::string_view Text) {
  if (Text.empty()) return;
  const std::vector<std::string> Lines = SplitLines(Text);
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (I > 0) TXMLElement::Create(E, htmloutline::Break);
    E.AddText(Lines[I]);
  }
}

}  // namespace

std::string THtmlOutlineExporter::WriteMap(TMapScope Scope) {
  const TMindMapPaintSelection Selection = SelectBranches(FMap, Scope);
  if (Selection.TopNodes().empty()) return std::string();
  TXMLDocument Document;
  Document.Name.clear();
  Document.WriteProlog = false;
  Document.Indent = false;
  TXMLElement* Html = TXMLElement::Create(Document, htmloutline::Html);
  TXMLElement::Create(*TXMLElement::Create(*Html, htmloutline::Head), htmloutline::Title)
      ->AddText(FMap.GetSingleLineTitle());
  TXMLElement* List = TXMLElement::Create(*TXMLElement::Create(*Html, htmloutline::Body), htmloutline::List);
  for (const TMindMapNode* Top : Selection.TopNodes()) {
    // The list of each depth's children: the "ol" of the topic last written one level up.
    std::vector<TXMLElement*> Lists{List};
    ForEachInBranch(*Top, [&](const TMindMapNode& Topic, int Depth) {
      Lists.resize(static_cast<size_t>(Depth) + 1);
      TXMLElement* Item = TXMLElement::Create(*Lists.back(), htmloutline::Item);
      AddLines(*Item, Topic.GetPlainText());
      if (const TDiagramLink* Link = Topic.GetLink(); Link && Link->GetKind() == dlkUrl) {
        TXMLElement::Create(*Item, htmloutline::Break);
        Item->AddText(FLinkCaption);
        TXMLElement* Anchor = TXMLElement::Create(*Item, htmloutline::Anchor);
        Anchor->Attributes.Add(htmloutline::Href, Link->GetTarget());
        Anchor->AddText(Link->GetTarget());
      }
      if (Topic.HasNote()) AddLines(*TXMLElement::Create(*Item, htmloutline::Paragraph), Topic.GetNotePlainText());
      std::vector<std::string> Labels;
      Topic.GetLabelTexts(Labels);
      for (const std::string& Label : Labels)
        if (!Label.empty()) AddLines(*TXMLElement::Create(*Item, htmloutline::Paragraph), Label);
      if (Topic.GetChildCount() > 0) Lists.push_back(TXMLElement::Create(*Item, htmloutline::List));
    });
  }
  return TXMLFiler::SaveToString(Document);
}

}  // namespace iw
