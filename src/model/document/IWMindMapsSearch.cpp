// The map search: its criteria and the run that marks matching topics and free texts.
#include "model/document/IWMindMapsSearch.h"

#include <algorithm>
#include <tuple>

#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/format/IwdxFormat.h"
#include "platform/Utf8.h"

namespace iw {

// ---- Criteria

void TMindMapSearchData::SetText(std::string_view Text) {
  FText = Utf8LowerCase(Text);
}

bool TMindMapSearchData::Equals(const TMindMapSearchData& Other) const noexcept {
  if (Criteria != Other.Criteria) return false;
  if ((Criteria & scText) && FText != Other.FText) return false;
  if (Criteria & scIcon) {
    if (SpecificIcon != Other.SpecificIcon) return false;
    if (SpecificIcon && IconName != Other.IconName) return false;
  }
  if ((Criteria & scCheckbox) && CheckboxStates != Other.CheckboxStates) return false;
  if (Criteria & scDate) {
    if (DateMode != Other.DateMode) return false;
    if (DateMode != TSearchDateMode::sdmAny && Date != Other.Date) return false;
  }
  return true;
}

bool DateCriterionMatches(TSearchDateMode Mode, double Day, double TopicDate) noexcept {
  if (Mode == TSearchDateMode::sdmAny) return true;
  int Y1, M1, D1, Y2, M2, D2, H, N, S;
  if (!DecodeDateTime(Day, Y1, M1, D1, H, N, S) || !DecodeDateTime(TopicDate, Y2, M2, D2, H, N, S)) return false;
  const auto Chosen = std::tie(Y1, M1, D1);
  const auto Topic = std::tie(Y2, M2, D2);
  return Mode == TSearchDateMode::sdmOnOrBefore ? Topic <= Chosen : Topic >= Chosen;
}

bool ContainsFoldedText(std::string_view Text, std::string_view Lower) {
  if (Lower.empty()) return true;
  if (std::any_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) >= 0x80; }))
    return Utf8LowerCase(Text).find(Lower) != std::string::npos;
  auto Fold = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + ('a' - 'A')) : C; };
  return std::search(Text.begin(), Text.end(), Lower.begin(), Lower.end(),
                     [&](char A, char B) { return Fold(A) == B; }) != Text.end();
}

// ---- The search of a map

namespace {

// The topic's text without markup; a plain text is its own.
bool TopicContains(const TMindMapNode& N, const std::string& Lower) {
  if (N.GetTextFormat() == tfPlain) return ContainsFoldedText(N.GetText(), Lower);
  return ContainsFoldedText(N.GetPlainText(), Lower);
}

}  // namespace

std::vector<TMindMapElement*>& TMapSearch::Results() const noexcept {
  return FMap.FDoc.SearchResults;
}

const std::vector<TMindMapElement*>& TMapSearch::SearchResults() const noexcept {
  return Results();
}

bool TMapSearch::Forget(TMindMapElement* Element) {
  auto Found = std::find(Results().begin(), Results().end(), Element);
  if (Found == Results().end()) return false;
  Results().erase(Found);
  return true;
}

void TMapSearch::SetSearchData(const TMindMapSearchData& Data) {
  if (Data.Equals(FSearchData)) return;
  FSearchData.Assign(Data);
  FSearchActive = !FSearchData.IsEmpty();
  RunSearch();
}

void TMapSearch::SetSearchNotes(bool Value) {
  if (Value == FSearchNotes) return;
  FSearchNotes = Value;
  RunSearch();
}

TMindMapElement* TMapSearch::GetSearchResult(int Index) const {
  if (Index < 0 || Index >= GetSearchResultCount()) RaiseListIndexError(Index);
  return Results()[static_cast<size_t>(Index)];
}

void TMapSearch::SearchContainedElements(TCompositeElement& Composite) {
  const TMindMapSearchData& D = FSearchData;
  for (int I = 0; I < Composite.GetElementCount(); ++I) {
    TContainedElement* E = Composite.GetElement(I);
    if (E->GetElementType() != etText) continue;
    auto* Text = static_cast<TMindMapText*>(E);
    Text->SearchHit = D.Criteria == scText && ContainsFoldedText(Text->GetPlainText(), D.GetText());
    if (Text->SearchHit) Results().push_back(Text);
  }
}

void TMapSearch::RunSearch() {
  Results().clear();
  if (FSearchActive) {
    const TMindMapSearchData& D = FSearchData;
    for (int I = 0; I < FMap.GetNodeCount(); ++I) {
      TMindMapNode& N = *FMap.GetNode(I);
      bool Match = true;
      if (D.Criteria & scText) {
        N.NoteMatches = FSearchNotes && N.HasNote() && ContainsFoldedText(N.GetNotePlainText(), D.GetText());
        Match = N.NoteMatches || TopicContains(N, D.GetText());
      } else {
        N.NoteMatches = false;
      }
      if (Match && (D.Criteria & scCheckbox))
        Match = N.HasCheckbox() && (D.CheckboxStates & (N.IsChecked() ? cbsChecked : cbsUnchecked)) != 0;
      if (Match && (D.Criteria & scIcon))
        Match = D.SpecificIcon ? Utf8LowerCase(N.GetIconName()) == Utf8LowerCase(D.IconName) : N.GetIcon() != nullptr;
      if (Match && (D.Criteria & scDate)) {
        Match = N.HasDate() && DateCriterionMatches(D.DateMode, D.Date, N.GetDate());
      }
      N.SearchHit = Match;
      if (Match) Results().push_back(&N);
      if (N.HasElements()) SearchContainedElements(N);
      if (N.GetParentRelation().HasElements()) SearchContainedElements(N.GetParentRelation());
    }
    for (int I = 0; I < FMap.GetCrossLinkCount(); ++I)
      if (TCrossLink* L = FMap.GetCrossLink(I); L->HasElements()) SearchContainedElements(*L);
  }
  IMindMapEditor* View = FMap.GetEditor();
  if (!View) return;
  View->Invalidate();
  if (OnSearchChanged) OnSearchChanged(FMap);
  FMap.HierarchyChanged();
}

}  // namespace iw
