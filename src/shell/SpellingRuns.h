// The "Check spelling" command over a whole map: every topic text and free text in document order,
// each doubtful word put to the user, the corrections kept as one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/SpellCheckers.h"

namespace iw {

class TComponent;
class TMindMap;
class TMindMapElement;
class TMindMapViewer;

enum class TSpellAnswer : uint8_t { saIgnore, saIgnoreAll, saAdd, saChange, saCancel };

// One doubtful word: the whole text it stands in, its place there, the checker's suggestions (none
// for a repeated word: the choice there is to keep it or to delete it).
struct TSpellQuestion {
  std::string Text;
  TSpellRange Range;
  std::vector<std::string> Suggestions;
  std::string Word() const { return Text.substr(Range.Start, Range.Length); }
  // The caption over the text: "Not in Dictionary:", nothing for a repeated word (which is).
  std::string IssueCaption() const;
  // The replacement offered first: nothing for a repeated word, so that a change deletes it; else
  // the first suggestion, or the word itself without one.
  std::string InitialReplacement() const;
};

struct TSpellReply {
  TSpellAnswer Answer = TSpellAnswer::saCancel;
  // The word that replaces the doubtful one (saChange).
  std::string Replacement;
};

// The topics in document order, each followed by the free texts it holds and those of its parent
// relation; then the free texts of the cross links in their order.
std::vector<TMindMapElement*> SpellingRunElements(const TMindMap& Map);

// Checks Text word by word; nothing when the user cancelled, else the text with the changes. A word
// changed to nothing takes the blanks before it along (those after it at the start of a line). A
// word that cannot be written to the user's dictionary is reported, and the check goes on.
std::optional<std::string> CheckStringSpelling(const std::string& Text, TIWSpellChecker& Checker,
                                               const std::function<TSpellReply(const TSpellQuestion&)>& Ask,
                                               const std::function<void()>& BeforeAsk);

class TMapSpellingRun {
 public:
  // Puts a doubtful word to the user (the checker's dialog).
  std::function<TSpellReply(const TSpellQuestion& Question)> OnAsk;

  // Runs over the map of Viewer (which must hold a central theme) as Owner's check run. The element
  // being asked about is revealed, selected alone and scrolled into view, with auto focus on the
  // selection for the run. Cancelling stops at once: the corrections made before the element asked
  // about are kept. Whatever changed is one undo step "Check spelling"; true when anything changed.
  // A text being edited in place is committed first. The map counts as modified from the first
  // corrected text on, so that a change of its file meanwhile does not reload it unasked.
  bool Run(TMindMapViewer& Viewer, TIWSpellChecker& Checker, const TComponent* Owner);
};

}  // namespace iw
