// The spelling run over a map.
#include "shell/SpellingRuns.h"

#include <algorithm>
#include <optional>

#include "editor/IWMindMapViewer.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {

namespace {

void AddTexts(const TCompositeElement& Owner, std::vector<TMindMapElement*>& Out) {
  for (int I = 0; I < Owner.GetElementCount(); ++I)
    if (auto* Text = dynamic_cast<TMindMapText*>(Owner.GetElement(I))) Out.push_back(Text);
}

}  // namespace

std::vector<TMindMapElement*> SpellingRunElements(const TMindMap& Map) {
  std::vector<TMindMapElement*> Out;
  // Depth first without recursion: maps come from files of any depth.
  std::vector<TMindMapNode*> Stack(Map.CentralThemes().rbegin(), Map.CentralThemes().rend());
  while (!Stack.empty()) {
    TMindMapNode* Topic = Stack.back();
    Stack.pop_back();
    Out.push_back(Topic);
    AddTexts(*Topic, Out);
    if (Topic->GetParent()) AddTexts(Topic->GetParentRelation(), Out);
    for (int I = Topic->GetChildCount() - 1; I >= 0; --I) Stack.push_back(Topic->GetChild(I));
  }
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) AddTexts(*Map.GetCrossLink(I), Out);
  return Out;
}

std::optional<std::string> CheckStringSpelling(const std::string& Text, TIWSpellChecker& Checker,
                                               const std::function<TSpellReply(const TSpellQuestion&)>& Ask,
                                               const std::function<void()>& BeforeAsk) {
  std::string Result = Text;
  size_t From = 0;
  for (;;) {
    // Checked afresh each time: a change moves the words after it, and an ignored or added word
    // passes from now on.
    const std::vector<TSpellRange> Ranges = Checker.CheckText(Result);
    auto Next = std::find_if(Ranges.begin(), Ranges.end(), [From](const TSpellRange& R) { return R.Start >= From; });
    if (Next == Ranges.end()) return Result;
    TSpellQuestion Question{Result, *Next, {}};
    const std::string Word = Question.Word();
    Question.Suggestions = Checker.Suggest(Word);
    if (BeforeAsk) BeforeAsk();
    const TSpellReply Reply = Ask ? Ask(Question) : TSpellReply{};
    switch (Reply.Answer) {
      case TSpellAnswer::saCancel:
        return std::nullopt;
      case TSpellAnswer::saIgnoreAll:
        Checker.IgnoreAll(Word);
        break;
      case TSpellAnswer::saAdd:
        Checker.AddToDictionary(Word);
        break;
      case TSpellAnswer::saChange:
        Result.replace(Next->Start, Next->Length, Reply.Replacement);
        From = Next->Start + Reply.Replacement.size();
        continue;
      case TSpellAnswer::saIgnore:
        break;
    }
    From = Next->Start + Next->Length;
  }
}

bool TMapSpellingRun::Run(TMindMapViewer& Viewer, TIWSpellChecker& Checker, const TComponent* Owner) {
  TMindMap& Map = Viewer.MindMap();
  if (Map.CentralThemes().empty()) return false;
  Checker.BeginCheckRun(Owner);
  const std::shared_ptr<TIWUndoState> Step =
      Map.BeginUndoableOperation(Translate("action_check_spelling", "Check spelling"));
  const TAutoFocusMode KeptFocus = Viewer.AutoFocuser().Mode();
  Viewer.AutoFocuser().SetMode(TAutoFocusMode::afmSelected);
  bool Changed = false;
  // Also when the run fails: what was corrected so far stays undoable as the run's one step.
  TScopeExit End([&] {
    Viewer.AutoFocuser().SetMode(KeptFocus);
    if (Changed)
      Map.CommitUndoableOperation(Step);
    else if (Map.GetPendingUndo() == Step.get())
      Map.DiscardPendingUndo();
    Checker.EndCheckRun(Owner);
  });
  for (TMindMapElement* E : SpellingRunElements(Map)) {
    auto* Topic = AsMindMapNode(E);
    auto* Label = Topic ? nullptr : static_cast<TMindMapText*>(E);
    const std::string Text = Topic ? Topic->GetText() : Label->GetText();
    const std::optional<std::string> Checked = CheckStringSpelling(Text, Checker, OnAsk, [&] {
      Map.RevealElement(E);
      Map.Selection().SelectElement(E);
      Viewer.ScrollToElement(E, TScrollMotion::smAnimated);
    });
    if (!Checked) break;
    if (*Checked == Text) continue;
    if (Topic)
      Topic->SetText(*Checked, Topic->GetTextFormat());
    else
      Label->SetText(*Checked, Label->GetTextFormat());
    Changed = true;
  }
  return Changed;
}

}  // namespace iw
