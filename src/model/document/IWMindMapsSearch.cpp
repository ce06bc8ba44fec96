// The map search: its criteria and the run that marks matching topics and free texts.
#include "model/document/IWMindMapsSearch.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/MindMapSearchMatchers.h"
#include "platform/Utf8.h"

namespace iw {

// ---- Criteria

void TMindMapSearchData::SetText(std::string_view Text) {
  // Stored in lower case, so Equals treats "Plan" and "PLAN" as the same search and SetSearchData
  // does not run it again.
  FText = Utf8LowerCase(Text);
}

bool TMindMapSearchData::Equals(const TMindMapSearchData& Other) const noexcept {
  // Once both sides use the same criteria, only fields of criteria that are switched on count. Two
  // searches with different icon names are equal while scIcon is off or no specific icon is asked
  // for, and the date is ignored in mode sdmAny.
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

// ---- The search of a map

std::vector<TMindMapElement*>& TMapSearch::Results() const noexcept {
  return FMap.FDoc.SearchResults;
}

const std::vector<TMindMapElement*>& TMapSearch::SearchResults() const noexcept {
  return Results();
}

bool TMapSearch::Forget(TMindMapElement* Element) {
  // The list holds plain pointers, so an element must be forgotten before it is destroyed. The
  // result tells whether it was listed; its SearchHit mark is not touched.
  auto Found = std::find(Results().begin(), Results().end(), Element);
  if (Found == Results().end()) return false;
  Results().erase(Found);
  return true;
}

void TMapSearch::SetSearchData(const TMindMapSearchData& Data) {
  if (Data.Equals(FSearchData)) return;
  FSearchData.Assign(Data);
  // Set before the run, because RunSearch reads it to decide whether to look at topics or merely
  // empty the list.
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

// Appends to the results without clearing them, which is RunSearch's task. Only free texts are
// tested; other contained elements are passed over.
void TMapSearch::SearchContainedElements(TCompositeElement& Composite) {
  const TMindMapSearchMatcher Matcher(FSearchData);
  for (int I = 0; I < Composite.GetElementCount(); ++I) {
    TContainedElement* E = Composite.GetElement(I);
    if (E->GetElementType() != etText) continue;
    auto* Text = static_cast<TMindMapText*>(E);
    Text->SearchHit = Matcher.MatchFreeText(Text->GetPlainText());
    if (Text->SearchHit) Results().push_back(Text);
  }
}

void TMapSearch::RunSearch() {
  // Results come in map order: each topic, then the texts it contains, then those on its parent
  // relation, and after all topics the texts on cross links.
  Results().clear();
  if (FSearchActive) {
    const TMindMapSearchMatcher Matcher(FSearchData);
    const bool ByText = FSearchData.Criteria & scText;
    for (int I = 0; I < FMap.GetNodeCount(); ++I) {
      TMindMapNode& N = *FMap.GetNode(I);
      // Texts with markup are searched without it; the plain copies are made only for a text search.
      std::string PlainText, NoteText;
      TSearchTopicFacts Facts;
      if (ByText) {
        if (N.GetTextFormat() == tfPlain) {
          Facts.Text = N.GetText();
        } else {
          PlainText = N.GetPlainText();
          Facts.Text = PlainText;
        }
        if (FSearchNotes && N.HasNote()) {
          NoteText = N.GetNotePlainText();
          Facts.Note = NoteText;
        }
      }
      // Facts the topic lacks keep their defaults, so a topic without a checkbox is not passed on
      // as an unchecked one.
      if (N.HasCheckbox()) Facts.Checked = N.IsChecked();
      std::string IconName;
      if (N.GetIcon()) {
        Facts.HasIcon = true;
        IconName = N.GetIconName();
        Facts.IconName = IconName;
      }
      if (N.HasDate()) Facts.Date = N.GetDate();
      const TSearchTopicMatch Found = Matcher.MatchTopic(Facts);
      const bool Match = Found.Match;
      // Both marks are written for every topic, matching or not, so those of an earlier search do
      // not survive an active run.
      N.NoteMatches = Found.NoteMatches;
      N.SearchHit = Match;
      if (Match) Results().push_back(&N);
      if (N.HasElements()) SearchContainedElements(N);
      if (N.GetParentRelation().HasElements()) SearchContainedElements(N.GetParentRelation());
    }
    for (int I = 0; I < FMap.GetCrossLinkCount(); ++I)
      if (TCrossLink* L = FMap.GetCrossLink(I); L->HasElements()) SearchContainedElements(*L);
  }
  IMindMapEditor* View = FMap.GetEditor();
  // Without an editor the results and marks are still complete, but nobody is told:
  // OnSearchChanged and HierarchyChanged are both skipped.
  if (!View) return;
  View->Invalidate();
  if (OnSearchChanged) OnSearchChanged(FMap);
  FMap.HierarchyChanged();
}

}  // namespace iw
