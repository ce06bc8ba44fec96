// Plain-text outlines (one topic per line, nested by TABs, notes in bracketed blocks), the "Paste
// Text as List" command built on their reader, and the HTML outline page.
#include <algorithm>

#include "exchange/ForeignFormats.h"
#include "exchange/HtmlExporters.h"
#include "exchange/NonNativeFilers.h"
#include "exchange/OutlineWalks.h"
#include "foundation/ClassEx.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/styles/IWStyleManager.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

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
  SplitText(Text, TBlankLines::blKeepInNotes);
}

void TPlainTextImporter::SplitText(std::string_view Text, TBlankLines Blanks) {
  FText = ReplaceLineBreaks(Text, "\n");
  FLines.clear();
  const std::string_view All(FText);
  size_t At = 0;
  while (At < All.size()) {
    size_t End = All.find('\n', At);
    if (End == std::string_view::npos) End = All.size();
    const std::string_view Line = All.substr(At, End - At);
    At = End + 1;
    size_t First = 0, Last = Line.size();
    while (First < Last && static_cast<unsigned char>(Line[First]) <= ' ') ++First;
    while (Last > First && static_cast<unsigned char>(Line[Last - 1]) <= ' ') --Last;
    if (First == Last) {
      // A million empty lines cost one entry: only a note block counts them.
      if (Blanks == TBlankLines::blDrop) continue;
      if (!FLines.empty() && FLines.back().Size == 0)
        ++FLines.back().Blanks;
      else
        FLines.push_back({0, 0, 0, 1});
      continue;
    }
    FLines.push_back({static_cast<uint32_t>(Line.data() - All.data() + First), static_cast<uint32_t>(Last - First),
                      static_cast<uint32_t>(CountLeadingTabs(Line)), 0});
  }
}

void TPlainTextImporter::ReadLines(TMindMapNode* Parent) {
  const size_t Count = FLines.size();
  auto Trimmed = [this](size_t I) { return std::string_view(FText).substr(FLines[I].Start, FLines[I].Size); };
  auto IsBlank = [this](size_t I) { return FLines[I].Size == 0; };
  // The "]" that closes a block opened at line I: the first line after I at I's indentation that
  // reads "]", unless a line of another indentation comes first; blank lines belong to the block
  // whatever their indentation. Found backwards in one pass, so that texts full of "[" lines cost
  // no more than others.
  std::vector<uint32_t> Close(Count, static_cast<uint32_t>(Count));
  size_t Next = Count;  // the first line with text after I
  for (size_t I = Count; I-- > 0;) {
    if (IsBlank(I)) continue;
    if (Next < Count && FLines[Next].Tabs == FLines[I].Tabs)
      Close[I] = Trimmed(Next) == textoutline::BlockClose ? static_cast<uint32_t>(Next) : Close[Next];
    Next = I;
  }
  auto OpensBlock = [&](size_t I, bool HaveLast, uint32_t LastTabs) {
    return HaveLast && FLines[I].Tabs == LastTabs && Trimmed(I) == textoutline::BlockOpen && Close[I] < Count;
  };

  // Every topic is counted before the first is made, so that a text of too many lines is refused
  // without building them.
  size_t Topics = 0;
  {
    bool HaveLast = false;
    uint32_t LastTabs = 0;
    for (size_t I = 0; I < Count; ++I) {
      if (IsBlank(I)) continue;
      if (OpensBlock(I, HaveLast, LastTabs)) {
        I = Close[I];
        continue;
      }
      ++Topics;
      HaveLast = true;
      LastTabs = FLines[I].Tabs;
    }
  }
  CheckReadElementCounts(static_cast<size_t>(FMap.GetNodeCount()) + Topics, 0);

  // The newest topic of each level of this read (level relative to Parent's children): the parent
  // of a line is the deepest of them above its indentation.
  std::vector<TMindMapNode*> Path;
  TMindMapNode* Last = nullptr;
  uint32_t LastTabs = 0;
  for (size_t I = 0; I < Count; ++I) {
    if (IsBlank(I)) continue;
    if (OpensBlock(I, Last != nullptr, LastTabs)) {
      std::string Note;
      for (size_t J = I + 1; J < Close[I]; ++J)
        if (IsBlank(J))
          Note.append(FLines[J].Blanks, '\r');
        else
          Note.append("\r").append(Trimmed(J));
      Last->SetNote(Trim(Note), tfPlain);
      I = Close[I];
      continue;
    }
    const size_t Level =
        std::min<size_t>({static_cast<size_t>(FLines[I].Tabs), Path.size(), static_cast<size_t>(MaxOutlineDepth - 1)});
    TMindMapNode* Topic = CreateTopic();
    if (Parent) {
      Topic->SetPosition(Parent->Position());
      if (Parent->HasCheckbox()) Topic->SetCheckboxMode(cbmCheckbox);
    }
    if (TMindMapNode* Above = Level > 0 ? Path[Level - 1] : Parent) Topic->SetParent(Above);
    Topic->SetText(Trimmed(I), tfPlain);
    Path.resize(Level);
    Path.push_back(Topic);
    Last = Topic;
    LastTabs = FLines[I].Tabs;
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
  Map.Selection().KeepPrimarySelection();
  TMindMapNode* Selected = Map.Selection().GetSelectedNode();
  if (!Selected) return;
  TPlainTextImporter Reader(Map, "");
  Reader.SplitText(Text, TBlankLines::blDrop);
  if (Reader.FLines.empty())
    throw ZADIzuzaVevudurov(Translate("error_no_topic_text_on_clipboard", "No topic text found on clipboard"));
  // One step, committed only when the whole list is in: a list that fails half way (too many
  // topics) is taken out again. Texts cut to the limit are told once the list is in.
  TTopicTextCutNoticeOnce CutNotice;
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
      FMap.Selection().SelectElement(FMap.GetNode(I));
    else
      FMap.Selection().ToggleSelected(FMap.GetNode(I), TSelectionRole::srAdded);
  CompleteReadTopics(First);
  FMap.HierarchyChanged();
  FMap.InvalidateLayout();
  FMap.ElementChanged(&Selected);
  if (TStyleSheet* Sheet = FMap.GetStyleSheet()) Sheet->ApplyTo(FMap);
  FMap.UpdateLayout();
  if (EditorPreferences().UseDefaultWrap)
    for (int I = First; I < Count; ++I) FMap.GetNode(I)->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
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
      // A line deeper than the import takes would be read back at the deepest level anyway; writing
      // it there keeps the text of a deep chain linear in its topics, not quadratic.
      const std::string Indent(static_cast<size_t>(std::clamp(TopIndent + Depth, 0, MaxOutlineDepth - 1)), '\t');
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

// Whether a browser may follow Target from the page: a relative address, or one whose scheme the
// web site export carries too. A "javascript:" or "data:" address must not run in the page of
// whoever opens it.
bool IsPageLinkTarget(std::string_view Target) {
  const size_t Colon = Target.find(':');
  return Colon == std::string_view::npos || IsSiteWebScheme(Trim(Target.substr(0, Colon)));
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
        // Any other address is written as plain text, so the reader still sees it.
        TXMLElement* Address = Item;
        if (IsPageLinkTarget(Link->GetTarget())) {
          Address = TXMLElement::Create(*Item, htmloutline::Anchor);
          Address->Attributes.Add(htmloutline::Href, Link->GetTarget());
        }
        Address->AddText(Link->GetTarget());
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
