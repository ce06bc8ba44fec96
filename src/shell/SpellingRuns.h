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

// One doubtful word: the whole text it stands in, its place there, the checker's suggestions.
struct TSpellQuestion {
  std::string Text;
  TSpellRange Range;
  std::vector<std::string> Suggestions;
  std::string Word() const { return Text.substr(Range.Start, Range.Length); }
};

struct TSpellReply {
  TSpellAnswer Answer = TSpellAnswer::saCancel;
  // The word that replaces the doubtful one (saChange).
  std::string Replacement;
};

// The topics in document order, each followed by the free texts it holds and those of its parent
// relation; then the free texts of the cross links in their order.
std::vector<TMindMapElement*> SpellingRunElements(const TMindMap& Map);

// Checks Text word by word; nothing when the user cancelled, else the text with the changes.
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
  bool Run(TMindMapViewer& Viewer, TIWSpellChecker& Checker, const TComponent* Owner);
};

}  // namespace iw
