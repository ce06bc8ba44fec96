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
#include "platform/Notices.h"

namespace iw {

namespace {

void AddTexts(const TCompositeElement& Owner, std::vector<TMindMapElement*>& Out) {
  for (int I = 0; I < Owner.GetElementCount(); ++I)
    if (auto* Text = dynamic_cast<TMindMapText*>(Owner.GetElement(I))) Out.push_back(Text);
}

bool IsBlank(char C) noexcept {
  return C == ' ' || C == '\t';
}

// Removes the word at Word from Text with the blanks that kept it apart, so that no double blank
// is left: those before it, or those after it when it starts its line. Gives where the text goes on.
size_t DeleteWord(std::string& Text, const TTextRange& Word) {
  size_t Begin = Word.Start, End = Word.Start + Word.Length;
  while (Begin > 0 && IsBlank(Text[Begin - 1])) --Begin;
  if (Begin == 0 || Text[Begin - 1] == '\n' || Text[Begin - 1] == '\r') {
    Begin = Word.Start;
    while (End < Text.size() && IsBlank(Text[End])) ++End;
  }
  Text.erase(Begin, End - Begin);
  return Begin;
}

}  // namespace

std::string TSpellQuestion::IssueCaption() const {
  // A repeated word is in the dictionary: it goes without a caption, marked in its text.
  if (Range.Issue == TSpellIssue::siRepeated) return {};
  return Translate("spell_dialog_not_in_dictionary", "Not in Dictionary:");
}

std::string TSpellQuestion::InitialReplacement() const {
  if (Range.Issue == TSpellIssue::siRepeated) return {};
  return Suggestions.empty() ? Word() : Suggestions.front();
}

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
    // A repeated word is spelled right: the dictionary's neighbours of it would only mislead.
    if (Next->Issue != TSpellIssue::siRepeated) Question.Suggestions = Checker.Suggest(Word);
    if (BeforeAsk) BeforeAsk();
    const TSpellReply Reply = Ask ? Ask(Question) : TSpellReply{};
    switch (Reply.Answer) {
      case TSpellAnswer::saCancel:
        return std::nullopt;
      case TSpellAnswer::saIgnoreAll:
        Checker.IgnoreAll(Word);
        break;
      case TSpellAnswer::saAdd:
        // A dictionary file that cannot be written costs neither the changes made so far nor the
        // rest of the run: the word passes for this session, and the user hears why it was not kept.
        try {
          Checker.AddToDictionary(Word);
        } catch (...) {
          HandleException(std::current_exception());
        }
        break;
      case TSpellAnswer::saChange:
        if (Reply.Replacement.empty()) {
          From = DeleteWord(Result, *Next);
          continue;
        }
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
  // The text typed in place goes in with its own pending step before the run takes a snapshot,
  // which would discard that step; the run then checks the text as well.
  Viewer.CommitInplaceEdit();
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
    // The corrections are in the map before the run's step is committed: a dialog's nested main
    // loop lets a check for outside changes of the file run meanwhile, which reloads an unmodified
    // map without asking.
    Map.SetModified(true);
  }
  return Changed;
}

}  // namespace iw
