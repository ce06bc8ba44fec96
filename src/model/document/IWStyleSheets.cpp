// Colour schemes with the palette assignment, and style sheets with their application to maps.
#include "model/styles/IWStyleManager.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/styles/MindNodeStyleData.h"

namespace iw {

// ---- TColorScheme

void TColorScheme::AssignColors(TMindMapNode&) {}

// The base scheme has no palette: whatever the index, the fill is white and the stroke a dark
// grey.
TColor TColorScheme::GetFillColor(int) const {
  return clWhite;
}

TColor TColorScheme::GetStrokeColor(int) const {
  return 0x181818;
}

// ---- TSimpleColorScheme

TSimpleColorScheme::TSimpleColorScheme(std::string Key, TColor Fill, TColor Stroke)
    : FillColor(Fill), StrokeColor(Stroke), FKey(std::move(Key)) {}

// Every topic gets the same three colours whatever its level, and no palette index is read or
// stored.
void TSimpleColorScheme::AssignColors(TMindMapNode& Node) {
  Node.SetPaletteFillColor(FillColor);
  Node.SetPaletteStrokeColor(StrokeColor);
  Node.SetPaletteTextColor(TextColor);
}

TColor TSimpleColorScheme::GetFillColor(int) const {
  return FillColor;
}

TColor TSimpleColorScheme::GetStrokeColor(int) const {
  return StrokeColor;
}

// ---- TPalettizedColorScheme

void TPalettizedColorScheme::Init() {
  // Both lists are emptied first, so a repeated Init does not append the palette a second time.
  FFillPalette.Clear();
  FStrokePalette.Clear();
  InitPalette();
}

TColor TPalettizedColorScheme::GetFillColor(int Index) const {
  return static_cast<TColor>(FFillPalette.GetItem(Index));
}

TColor TPalettizedColorScheme::GetStrokeColor(int Index) const {
  return static_cast<TColor>(FStrokePalette.GetItem(Index));
}

void TPalettizedColorScheme::AddColors(TColor Fill, TColor Stroke) {
  FFillPalette.Add(static_cast<int>(Fill));
  FStrokePalette.Add(static_cast<int>(Stroke));
}

void TPalettizedColorScheme::SetFillColor(int Index, TColor Color) {
  FFillPalette.SetItem(Index, static_cast<int>(Color));
}

void TPalettizedColorScheme::CompleteStrokePalette() {
  // The current stroke count is the index of the missing entry. With 5 fills and 3 strokes, the
  // strokes for fills 3 and 4 are added, darkened.
  while (FStrokePalette.Count() < FFillPalette.Count())
    FStrokePalette.Add(static_cast<int>(DarkenColor(GetFillColor(FStrokePalette.Count()))));
}

void TPalettizedColorScheme::MakeStrokeOnly() {
  // One clNone per stroke keeps the lists equally long. Strokes to be derived from fills must be
  // completed before this, as the fills are lost here.
  FFillPalette.Clear();
  for (int I = 0; I < FStrokePalette.Count(); ++I) FFillPalette.Add(static_cast<int>(clNone));
}

// Slot 0 is skipped: with 4 entries the results run 1, 2, 3, 1. With a single entry the result is
// 1, past the palette, and AssignColors limits it when taking the colour.
int TPalettizedColorScheme::NextRotatingSlot() {
  const int Count = GetPaletteCount();
  if (FRotatingSlot == 0) FRotatingSlot = 1;
  const int Result = FRotatingSlot;
  FRotatingSlot = Count > 0 ? (Result + 1) % Count : 0;
  return Result;
}

void TPalettizedColorScheme::BeginAssignmentPass() {
  // Passes may nest; only the outermost one starts and drops the tally.
  if (FPassDepth++ == 0) FTally = {};
}

void TPalettizedColorScheme::EndAssignmentPass() {
  if (FPassDepth > 0 && --FPassDepth == 0) FTally = {};
}

// Stored palette indexes are one above the entry, with 0 for none. In a palette of 5, children
// with indexes 2, 2 and 4 use entries 1, 1 and 3, so entry 2 is the first free one.
void TPalettizedColorScheme::CountSlots(const TMindMapNode* Parent) {
  const int Count = GetPaletteCount();
  FTally.Parent = Parent;
  FTally.Uses.assign(static_cast<size_t>(std::max(Count, 0)), 0);
  FTally.FirstFree = 1;
  if (Parent)
    for (const TMindMapNode* Child : Parent->Children()) {
      // Entry 0 belongs to the central theme and is never handed out here.
      const int Entry = Child->GetPaletteIndex() - 1;
      if (Entry >= 1 && Entry <= Count - 1) ++FTally.Uses[static_cast<size_t>(Entry)];
    }
}

int TPalettizedColorScheme::FindFreeSlot(const TMindMapNode* Parent) {
  const int Count = GetPaletteCount();
  // Within a pass the tally is reused, which saves walking all siblings for every new branch.
  // Another parent or a changed palette size forces a recount.
  if (FPassDepth == 0 || FTally.Parent != Parent || FTally.Uses.size() != static_cast<size_t>(std::max(Count, 0)))
    CountSlots(Parent);
  // The search can resume here because counts only grow while a tally lives, so earlier entries
  // stay taken.
  int Entry = FTally.FirstFree;
  while (Entry <= Count - 1 && FTally.Uses[static_cast<size_t>(Entry)] > 0) ++Entry;
  FTally.FirstFree = Entry;
  if (Entry > Count - 1) Entry = NextRotatingSlot();
  // Outside a pass the children may change before the next call, so the tally is not kept.
  if (FPassDepth == 0) {
    FTally = {};
    return Entry;
  }
  // The caller stores the entry in the new branch: it is in use from now on.
  if (Entry >= 1 && Entry <= Count - 1) ++FTally.Uses[static_cast<size_t>(Entry)];
  return Entry;
}

void TPalettizedColorScheme::AssignColors(TMindMapNode& Node) {
  Node.SetPaletteTextColor(TextColor);
  // The text colour is set before this check, so an empty palette still gives one.
  const int Count = GetPaletteCount();
  if (Count == 0) return;
  // A user scheme whose stroke palette came out shorter still colours every topic.
  const auto Take = [&](int Index) {
    const TColor Fill = GetFillColor(Index);
    Node.SetPaletteFillColor(Fill);
    Node.SetPaletteStrokeColor(Index < FStrokePalette.Count() ? GetStrokeColor(Index) : DarkenColor(Fill));
  };
  const int Level = Node.GetLevel();
  if (LevelBased) {
    // Levels deeper than the palette share its last entry: with 3 entries, level 5 takes entry 2.
    Take(std::clamp(Level, 0, Count - 1));
    return;
  }

  // A negative index is turned into 0 and stored back. From there a central theme takes index 1, a
  // main branch gets a free slot, and a deeper topic keeps 0 and inherits.
  int P = Node.GetPaletteIndex();
  bool Store = false;
  if (P < 0) {
    P = 0;
    Store = true;
  }
  if (Level <= 0) {
    if (P == 0) {
      P = 1;
      Store = true;
    }
    Take(std::min(P, Count) - 1);
  } else if (Level == 1) {
    if (P == 0) {
      P = FindFreeSlot(Node.GetParent()) + 1;
      Store = true;
    }
    // A palette of one entry has no entry 1 for a new main branch: it shares the central theme's.
    // The slot stays stored, so the branch gets a colour of its own under a larger palette.
    Take(std::min(P, Count) - 1);
  } else if (P != 0) {
    // A deeper topic with an index of its own starts its own colour. Index 7 in a palette of 5
    // gives entry 4, while the stored index stays 7.
    Take(std::min(P, Count) - 1);
  } else if (const TMindMapNode* Parent = Node.GetParent()) {
    // The parent must already have its colours, which is why ApplyToBranch visits parents first.
    Node.SetPaletteFillColor(Parent->GetFillColor());
    Node.SetPaletteStrokeColor(Parent->GetStrokeColor());
    Node.SetPaletteTextColor(Parent->GetTextColor());
  }
  if (Store) Node.StorePaletteIndex(P);
}

// ---- TStyleSheet

TStyleSheet::TStyleSheet(std::string Key, std::string_view ColorSchemeKey, TNodeBorderStyle Shape,
                         TRelationLineStyle LineStyle, TStyleManager* Manager)
    : FKey(std::move(Key)), FManager(Manager ? Manager : &StyleManager()) {
  SetLineStyle(LineStyle);
  if (!ColorSchemeKey.empty()) FColorScheme = FManager->GetColorSchemeByKey(ColorSchemeKey);
  GetTopicStyle().SetBorderStyle(Shape);
  // Runs after the scheme lookup, since the text colour comes from the scheme, or is 0 without
  // one.
  SetTextColor(FColorScheme ? FColorScheme->TextColor : 0);
}

TColor TStyleSheet::GetBackgroundColor() const {
  return FColorScheme ? FColorScheme->BackgroundColor : TLeveledMindMapStyle::GetBackgroundColor();
}

TNodeStyle& TStyleSheet::GetTopicStyle() const {
  return GetNodeStyle().GetLevelStyle(0);
}

TRelationStyle& TStyleSheet::GetHierarchicalRelationStyle() const {
  return GetRelationStyle().GetLevelStyle(0);
}

TRelationLineStyle TStyleSheet::GetLineStyle() const {
  return GetHierarchicalRelationStyle().GetLineStyle();
}

void TStyleSheet::SetLineStyle(TRelationLineStyle LineStyle) {
  GetHierarchicalRelationStyle().SetLineStyle(LineStyle);
  // Cross links follow the line style of the hierarchy, though GetLineStyle reads back only the
  // latter.
  GetCrossLinkStyle().SetCrossLinkLineStyle(LineStyle, true);
}

void TStyleSheet::SetTextColor(TColor Color) {
  GetTextStyle().SetTextColor(Color);
}

void TStyleSheet::UseSingleThinLevel() {
  TLeveledRelationStyle& Levels = GetRelationStyle();
  TStyleUpdate Update(Levels);
  Levels.SetLevelCount(1);
  TRelationStyle& L0 = Levels.GetLevelStyle(0);
  L0.SetAssigned(TRelationStyleAttr::rsaLineWidth, false);
  L0.SetLineStyle(penSolidThin);
}

namespace {
// Main branches drawn tapered, two units wide.
void SetTaperedTopLevel(TRelationStyle& L0) {
  L0.SetLineWidth(2.0f);
  L0.SetAssigned(TRelationStyleAttr::rsaLineWidth, true);
  L0.SetLineStyle(penTapered);
}
}  // namespace

void TStyleSheet::UseTaperedLevels() {
  TLeveledRelationStyle& Levels = GetRelationStyle();
  TStyleUpdate Update(Levels);
  // The level count is set before level 1 is fetched and styled. Both levels are two units wide:
  // the first tapers, the second is solid.
  Levels.SetLevelCount(2);
  SetTaperedTopLevel(Levels.GetLevelStyle(0));
  TRelationStyle& L1 = Levels.GetLevelStyle(1);
  L1.SetLineWidth(2.0f);
  L1.SetAssigned(TRelationStyleAttr::rsaLineWidth, true);
  L1.SetLineStyle(penSolidThick);
}

void TStyleSheet::UseTaperedThinLevels() {
  TLeveledRelationStyle& Levels = GetRelationStyle();
  TStyleUpdate Update(Levels);
  Levels.SetLevelCount(2);
  SetTaperedTopLevel(Levels.GetLevelStyle(0));
  TRelationStyle& L1 = Levels.GetLevelStyle(1);
  // Only the top level has an assigned width here; the second is thin with its width mark cleared.
  L1.SetAssigned(TRelationStyleAttr::rsaLineWidth, false);
  L1.SetLineStyle(penSolidThin);
}

void TStyleSheet::ApplyTo(TMindMap& Map) {
  TMapUpdate Update(Map);
  Map.GetLeveledStyle().Assign(*this);
  // The assignment is reset once for the map, before the first theme, not per branch.
  if (FColorScheme) FColorScheme->ResetAssignment();
  // Copied: applying may not change the list, but a listener could.
  const std::vector<TMindMapNode*> Themes = Map.CentralThemes();
  for (TMindMapNode* Theme : Themes) ApplyToBranch(*Theme);
}

void TStyleSheet::ApplyToBranch(TMindMapNode& Node) {
  // Held locally so that the pass ends on the scheme it began on; the scope exit ends it even when
  // an exception leaves the walk.
  TColorScheme* const Scheme = FColorScheme;
  if (Scheme) Scheme->BeginAssignmentPass();
  const TScopeExit EndPass([Scheme] {
    if (Scheme) Scheme->EndAssignmentPass();
  });
  // Parents before children, without recursion: branches read from files can be very deep.
  std::vector<TMindMapNode*> Stack{&Node};
  while (!Stack.empty()) {
    TMindMapNode* N = Stack.back();
    Stack.pop_back();
    ApplyToNode(*N);
    const auto& Children = N->Children();
    // Pushed in reverse so that siblings are popped in document order and main branches receive
    // their slots in that order. Deeper topics never ask for a slot, so the tally of the theme's
    // children outlasts the descent.
    for (auto It = Children.rbegin(); It != Children.rend(); ++It) Stack.push_back(*It);
  }
}

namespace {

void ApplyLevelWith(TMindMapNode& Node, const TStyleManager& Manager) {
  const int Level = Node.GetLevel();
  Node.SetStyleLevel(Level);
  // The relation to the parent carries the level too and must change together with the topic's.
  Node.GetParentRelation().GetStyle().SetNodeLevel(Level);
  Node.SetStyleData(&Manager.GetDataForLevel(Level));
}

}  // namespace

void TStyleSheet::ApplyToNode(TMindMapNode& Node) {
  if (FColorScheme) FColorScheme->AssignColors(Node);
  ApplyLevelWith(Node, *FManager);
}

void TStyleSheet::ApplyLevel(TMindMapNode& Node) {
  // Refreshes the level only, from the global style manager; colours stay as they are, unlike in
  // ApplyToNode.
  ApplyLevelWith(Node, StyleManager());
}

}  // namespace iw
