// The outline panel's decisions without a display: the rows of each mode, the row changes an edit of
// the map makes, the texts of a row, the check-box state, which panel actions are enabled, where a
// dragged row may land, adding a topic whose text is typed afterwards (one undo step, or none when
// the edit is cancelled), and what the focus leaving a row's edit does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/ToolImages.h"
#include "platform/ShortCuts.h"

namespace iw {

class TIWUndoState;
struct THierarchyChanges;
class TMindMap;
class TMindMapNode;

// The panel's modes; the state store keeps them by name ("omHierarchy" ...).
enum class TOutlinerMode : uint8_t { omHierarchy, omCheckboxes, omUnchecked, omChecked, omDate };
inline constexpr int OutlinerModeCount = 5;

std::string_view OutlinerModeName(TOutlinerMode Mode) noexcept;
// The mode a stored name stands for; none for an unknown name.
std::optional<TOutlinerMode> OutlinerModeFromName(std::string_view Name) noexcept;
// The check-box and date lists show flat lists of topics.
inline bool IsFilteredMode(TOutlinerMode Mode) noexcept {
  return Mode != TOutlinerMode::omHierarchy;
}

// The date list's order: earlier dates first; on equal dates the texts, by the locale and without
// regard to case. True when A goes before B.
bool CompareByDate(const TMindMapNode* A, const TMindMapNode* B);

// The rows of the outline. The hierarchy reads the map's tree as it stands; the filtered modes
// list the matching topics once per rebuild.
class TOutlinerRows {
 public:
  explicit TOutlinerRows(TMindMap& Map) noexcept : FMap(Map) {}

  TOutlinerMode Mode() const noexcept { return FMode; }
  // The number of top-level rows in Mode (the central themes, or the listed topics).
  int CalcRootNodeCount(TOutlinerMode Mode);
  const std::vector<TMindMapNode*>& Topics() const noexcept { return FTopics; }
  void Clear() noexcept { FTopics.clear(); }

  // The number of top-level rows as they stand.
  int RootCount() const noexcept;
  // Row I at the top level and of a topic's row; nil outside the rows.
  TMindMapNode* RootTopic(int I) const;
  TMindMapNode* ChildTopic(const TMindMapNode& Parent, int I) const;
  int ChildCount(const TMindMapNode& Topic) const noexcept;
  // The parent row's topic; nil at the top level.
  TMindMapNode* ParentTopic(const TMindMapNode& Topic) const noexcept;
  // The row's place among its parent row's children (or the top-level rows); -1 when it has no row.
  int RowIndex(const TMindMapNode& Topic) const;

  // The shape of the rows: every row's topic with its number of children in tree order (the
  // listed topics in a filtered mode). Two equal signatures need no new rows, only a repaint.
  // Signature is refilled (its memory is kept, as big maps ask for it on every change).
  void StructureSignature(std::vector<const void*>& Signature) const;

 private:
  TMindMap& FMap;
  TOutlinerMode FMode = TOutlinerMode::omHierarchy;
  std::vector<TMindMapNode*> FTopics;
  mutable std::vector<const TMindMapNode*> FStack;
};

// One change of the hierarchy's rows, in the order a tree view is to be told of it: its path is
// one in the rows as they stand after the changes before it.
enum class TOutlineRowChangeKind : uint8_t { rcDeleted, rcInserted, rcHasChildToggled };
struct TOutlineRowChange {
  TOutlineRowChangeKind Kind;
  std::vector<int> Path;
  // The row's topic; nil for a deleted row.
  TMindMapNode* Topic = nullptr;
};

// The hierarchy's rows as a tree view was last told them: each row's topic with its parent and its
// children. Following the map's hierarchy changes gives the row changes that bring the view to the
// map as it stands, in time proportional to what changed, not to the map's size. Deleted topics are
// known by address only and never read.
class TOutlineShape {
 public:
  // Reads every row of the map.
  void Build(const TMindMap& Map);
  void Clear() noexcept;
  bool Valid() const noexcept { return FValid; }
  // Whether the rows are those of the map as it stands (a walk over every row).
  bool Matches(const TMindMap& Map) const;
  // Follows Changes, appending the row changes to Out. False when it cannot (everything changed, no
  // rows were read, or a row it holds cannot be reached): the shape is then cleared, what Out got
  // is to be dropped, and the rows must be read again.
  bool Apply(const TMindMap& Map, const THierarchyChanges& Changes, std::vector<TOutlineRowChange>& Out);
  // The path of Topic's row; empty when it has none.
  std::vector<int> PathOf(const TMindMapNode* Topic) const;

 private:
  struct TRow {
    const TMindMapNode* Parent = nullptr;
    std::vector<TMindMapNode*> Children;
  };
  void AddBranch(TMindMapNode* Topic, const TMindMapNode* Parent);
  void EraseBranch(const TMindMapNode* Topic);

  bool FValid = false;
  // Keyed by topic; nil holds the central themes.
  std::unordered_map<const TMindMapNode*, TRow> FRows;
};

// The row's check box: none without one; unchecked at progress 0, checked at 100 and mixed between.
enum class TOutlineCheckState : uint8_t { ocsNone, ocsUnchecked, ocsChecked, ocsMixed };
TOutlineCheckState OutlineCheckState(const TMindMapNode& Topic) noexcept;

// The row's text: trimmed, each line break one blank.
std::string GetDisplayText(std::string_view Text);
std::string GetDisplayText(const TMindMapNode& Topic);
// What is drawn after the text: "[date]" for a topic with a date and, while the map numbers its
// topics, "(numbering)" (after a blank when the date precedes it).
std::string GetStaticText(const TMindMapNode& Topic);

// The panel's actions in list order.
enum class TOutlineAction : uint8_t {
  oaCut,
  oaCopy,
  oaPaste,
  oaDelete,
  oaMoveUp,
  oaMoveDown,
  oaOrderUp,
  oaOrderDown,
  oaAddChild,
  oaAddSibling,
  oaInsertSibling,
  oaUndo,
  oaRedo,
  oaSetDate
};
inline constexpr int OutlineActionCount = 14;

struct TOutlineActionInfo {
  std::string_view Name;
  // "Synced" actions take the editor form's shortcut of the action of the same name.
  std::string_view Category;
  std::optional<TToolImage> Image;
  TShortCut ShortCut;
  // Shown only in the hierarchy.
  bool Structure;
};
const TOutlineActionInfo& OutlineActionInfo(TOutlineAction Action) noexcept;
// The action's caption in the user's language.
std::string OutlineActionCaption(TOutlineAction Action);

// What the enabling of the actions depends on.
struct TOutlineActionContext {
  // The focused row's topic; nil when no row is focused.
  TMindMapNode* Focused = nullptr;
  bool TreeFocused = false;
  TOutlinerMode Mode = TOutlinerMode::omHierarchy;
  bool ReadOnly = false;
  bool CanUndo = false;
  bool CanRedo = false;
};
bool IsOutlineActionEnabled(TOutlineAction Action, const TOutlineActionContext& Context);

// Where a dragged row is over another row.
enum class TOutlineDropMode : uint8_t { dmNowhere, dmAbove, dmOnNode, dmBelow };
// The move a drop makes: the topic goes to Parent (nil: a central theme) at Index, counted as
// TMapStructureCommands::MoveNode counts it.
struct TOutlineDrop {
  bool Allowed = false;
  TMindMapNode* Parent = nullptr;
  int Index = 0;
};
TOutlineDrop PlanOutlineDrop(const TMindMapNode* Dragged, TMindMapNode* Target, TOutlineDropMode Mode);
// Moves the dragged topic as planned, one undo step; false when the drop is refused.
bool ExecuteOutlineDrop(TMindMap& Map, TMindMapNode* Dragged, TMindMapNode* Target, TOutlineDropMode Mode);

enum class TOutlineAddKind : uint8_t { akChild, akSibling, akInsertSibling };

// What becomes of a row's in-place edit when the focus leaves its entry.
enum class TOutlineFocusLoss : uint8_t { flAcceptText, flKeepEditing };

// Edits of topic texts from the outline, and topics added there whose text is typed next. An
// added topic holds a pending undo step until its text is accepted (one step "Add Topic" for the
// topic and its text) or the edit is cancelled (the topic goes again and no step remains).
class TOutlinerEdits {
 public:
  explicit TOutlinerEdits(TMindMap& Map) noexcept : FMap(Map) {}
  ~TOutlinerEdits();
  TOutlinerEdits(const TOutlinerEdits&) = delete;
  TOutlinerEdits& operator=(const TOutlinerEdits&) = delete;

  bool HasPendingUndo() const noexcept { return FPending != nullptr; }
  TMindMapNode* PendingTopic() const noexcept { return FPendingTopic; }
  // Adds a topic next to Focused and selects it; nil (and nothing pending) when none was made.
  TMindMapNode* AddTopic(TMindMapNode* Focused, TOutlineAddKind Kind);
  // The text typed into a row. True when the map changed.
  bool AcceptText(TMindMapNode* Topic, std::string_view NewText);
  // The edit of a row ended without a text: a topic just added goes again.
  void CancelText();
  // Drops the pending step without touching the map (the document went away).
  void Forget() noexcept;

  // The in-place edit of a row began; its entry's own context menu opened or closed.
  void EditStarted() noexcept { FEntryMenuOpen = false; }
  void EntryMenuOpened() noexcept { FEntryMenuOpen = true; }
  void EntryMenuClosed() noexcept { FEntryMenuOpen = false; }
  // The focus left the entry of the row being edited, for another widget or another window: the
  // typed text is accepted as Enter accepts it, unless the entry's own context menu took the focus,
  // when the edit goes on.
  TOutlineFocusLoss FocusLeftEdit() const noexcept {
    return FEntryMenuOpen ? TOutlineFocusLoss::flKeepEditing : TOutlineFocusLoss::flAcceptText;
  }

 private:
  TMindMap& FMap;
  std::shared_ptr<TIWUndoState> FPending;
  TMindMapNode* FPendingTopic = nullptr;
  TMindMapNode* FOrigin = nullptr;
  bool FWasModified = false;
  bool FEntryMenuOpen = false;
};

}  // namespace iw
