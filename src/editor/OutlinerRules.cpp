/*
 * Holds the logic behind an outline view of a mind map: which topics are rows, how row changes are
 * reported, what a row shows and allows, where a drop lands, and how a newly added topic is named
 * or taken back. TOutlinerRows reads the map directly in hierarchy mode, but in the filtered modes
 * it answers from the list the last CalcRootNodeCount collected, so that call must follow a change
 * of mode or topics. TOutlineShape keeps its own copy of the rows a view knows: Build fills it,
 * Apply turns map changes into ordered row changes, and a false result calls for a new Build.
 * TOutlinerEdits keeps an undo step pending from AddTopic until AcceptText, CancelText or Forget
 * ends it.
 */
#include "editor/OutlinerRules.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "editor/EditorOptions.h"
#include "foundation/DateTimes.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "foundation/ToolImages.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/GLibMemory.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// Indexed by the value of TOutlinerMode, and searched to turn a name back into a mode, so the
// order must follow the enum.
constexpr std::array<std::string_view, OutlinerModeCount> ModeNames = {"omHierarchy", "omCheckboxes", "omUnchecked",
                                                                       "omChecked", "omDate"};

// Locale order without regard to case, as the date list sorts equal dates.
int CompareTextLocale(std::string_view A, std::string_view B) {
  // GLib's casefold and collate functions require valid UTF-8, so both texts are repaired before
  // they are passed on.
  const std::string SA = SanitizeUtf8(A), SB = SanitizeUtf8(B);
  TGMemory<gchar> FA(g_utf8_casefold(SA.data(), static_cast<gssize>(SA.size())));
  TGMemory<gchar> FB(g_utf8_casefold(SB.data(), static_cast<gssize>(SB.size())));
  // Without folded copies the order falls back to a plain byte comparison, which still gives the
  // sort a consistent answer.
  if (!FA || !FB) return SA.compare(SB);
  return g_utf8_collate(FA.get(), FB.get());
}

const std::vector<TMindMapNode*>& SiblingsOf(const TMindMap& Map, const TMindMapNode& Topic) {
  return Topic.GetParent() ? Topic.GetParent()->Children() : Map.CentralThemes();
}

}  // namespace

std::string_view OutlinerModeName(TOutlinerMode Mode) noexcept {
  return ModeNames[static_cast<size_t>(Mode)];
}

// The match is exact, case included; an unknown name gives nullopt, so the caller chooses the
// default.
std::optional<TOutlinerMode> OutlinerModeFromName(std::string_view Name) noexcept {
  for (size_t I = 0; I < ModeNames.size(); ++I)
    if (ModeNames[I] == Name) return static_cast<TOutlinerMode>(I);
  return std::nullopt;
}

// A strict less-than, as std::stable_sort requires: two topics with the same date and equally
// collating texts are neither before the other.
bool CompareByDate(const TMindMapNode* A, const TMindMapNode* B) {
  if (A->GetDate() != B->GetDate()) return A->GetDate() < B->GetDate();
  return CompareTextLocale(A->GetStoredPlainText(), B->GetStoredPlainText()) < 0;
}

// ---- Rows

int TOutlinerRows::CalcRootNodeCount(TOutlinerMode Mode) {
  FMode = Mode;
  // Hierarchy mode leaves this list empty, since its rows are read from the map itself.
  FTopics.clear();
  switch (Mode) {
    case TOutlinerMode::omHierarchy:
      return FMap.GetCentralThemeCount();
    case TOutlinerMode::omDate:
      FMap.UpdateLayout();
      for (int I = 0; I < FMap.GetNodeCount(); ++I)
        if (FMap.GetNode(I)->HasDate()) FTopics.push_back(FMap.GetNode(I));
      // Topics that tie on both date and text keep the order of their indexes in the map.
      std::stable_sort(FTopics.begin(), FTopics.end(), CompareByDate);
      break;
    case TOutlinerMode::omCheckboxes:
    case TOutlinerMode::omUnchecked:
    case TOutlinerMode::omChecked: {
      std::vector<TMindMapNode*> All;
      // Themes are taken one after another, so the rows of one theme's subtree stay together in
      // the list.
      for (TMindMapNode* Theme : FMap.CentralThemes()) Theme->AddSubtreeToList(All);
      for (TMindMapNode* N : All) {
        if (!N->HasCheckbox()) continue;
        // The plain check box mode passes both tests and keeps checked and unchecked topics alike.
        if (Mode == TOutlinerMode::omUnchecked && N->IsChecked()) continue;
        if (Mode == TOutlinerMode::omChecked && !N->IsChecked()) continue;
        FTopics.push_back(N);
      }
      break;
    }
  }
  return static_cast<int>(FTopics.size());
}

// In a filtered mode this is the size of the collected list, not a fresh count: a topic checked
// since then still has its row until CalcRootNodeCount runs again.
int TOutlinerRows::RootCount() const noexcept {
  return IsFilteredMode(FMode) ? static_cast<int>(FTopics.size()) : FMap.GetCentralThemeCount();
}

TMindMapNode* TOutlinerRows::RootTopic(int I) const {
  if (I < 0) return nullptr;
  // An index past the end gives null, as a negative one does, so a view may ask for a row that has
  // just gone.
  if (IsFilteredMode(FMode)) return I < static_cast<int>(FTopics.size()) ? FTopics[static_cast<size_t>(I)] : nullptr;
  return I < FMap.GetCentralThemeCount() ? FMap.GetCentralTheme(I) : nullptr;
}

TMindMapNode* TOutlinerRows::ChildTopic(const TMindMapNode& Parent, int I) const {
  if (IsFilteredMode(FMode) || I < 0 || I >= Parent.GetChildCount()) return nullptr;
  return Parent.GetChild(I);
}

// Filtered lists are flat: a listed topic reports no children and no parent, even when it has them
// in the map.
int TOutlinerRows::ChildCount(const TMindMapNode& Topic) const noexcept {
  return IsFilteredMode(FMode) ? 0 : Topic.GetChildCount();
}

TMindMapNode* TOutlinerRows::ParentTopic(const TMindMapNode& Topic) const noexcept {
  return IsFilteredMode(FMode) ? nullptr : Topic.GetParent();
}

int TOutlinerRows::RowIndex(const TMindMapNode& Topic) const {
  if (IsFilteredMode(FMode)) {
    const auto It = std::find(FTopics.begin(), FTopics.end(), &Topic);
    return It == FTopics.end() ? -1 : static_cast<int>(It - FTopics.begin());
  }
  const std::vector<TMindMapNode*>& Siblings = SiblingsOf(FMap, Topic);
  const int I = Topic.GetIndex();
  // The topic's own index is trusted only if that place among its siblings really holds the topic;
  // otherwise the answer is -1.
  if (I >= 0 && I < static_cast<int>(Siblings.size()) && Siblings[static_cast<size_t>(I)] == &Topic) return I;
  return -1;
}

// Writes the rows as a flat list that can be compared with an earlier one. In hierarchy mode each
// topic is followed by its child count, because the topics alone do not fix the nesting: A with
// child B, then C, gives 2, A, 1, B, 0, C, 0, while A with children B and C gives 1, A, 2, B, 0,
// C, 0.
void TOutlinerRows::StructureSignature(std::vector<const void*>& Result) const {
  Result.clear();
  if (IsFilteredMode(FMode)) {
    Result.assign(FTopics.begin(), FTopics.end());
    return;
  }
  Result.reserve(static_cast<size_t>(FMap.GetNodeCount()) * 2 + 1);
  // Depth first over an explicit stack: documents can nest deeper than the call stack allows.
  FStack.assign(FMap.CentralThemes().rbegin(), FMap.CentralThemes().rend());
  Result.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(FStack.size())));
  while (!FStack.empty()) {
    const TMindMapNode* N = FStack.back();
    FStack.pop_back();
    Result.push_back(N);
    Result.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(N->GetChildCount())));
    // Children go on the stack in reverse so that the first child is popped first and the list
    // follows the order of the rows.
    FStack.insert(FStack.end(), N->Children().rbegin(), N->Children().rend());
  }
}

// ---- The rows as a view was told them

namespace {

const std::vector<TMindMapNode*>& ChildrenOf(const TMindMap& Map, const TMindMapNode* Topic) {
  return Topic ? Topic->Children() : Map.CentralThemes();
}

}  // namespace

// After this Matches and Apply return false until Build has run.
void TOutlineShape::Clear() noexcept {
  FRows.clear();
  FValid = false;
}

void TOutlineShape::Build(const TMindMap& Map) {
  FRows.clear();
  FRows.reserve(static_cast<size_t>(Map.GetNodeCount()) + 1);
  // The null key stands for the invisible root; its children are the central themes, so top-level
  // rows need no special case elsewhere.
  FRows[nullptr].Children = Map.CentralThemes();
  for (TMindMapNode* Theme : Map.CentralThemes()) AddBranch(Theme, nullptr);
  FValid = true;
}

void TOutlineShape::AddBranch(TMindMapNode* Topic, const TMindMapNode* Parent) {
  // Iterative: documents can nest deeper than the call stack allows.
  std::vector<std::pair<TMindMapNode*, const TMindMapNode*>> Stack{{Topic, Parent}};
  while (!Stack.empty()) {
    auto [N, P] = Stack.back();
    Stack.pop_back();
    TRow& Row = FRows[N];
    Row.Parent = P;
    // A copy, not a reference: the shape must remember the old children after the map has changed,
    // or Apply would have nothing to compare.
    Row.Children = N->Children();
    for (TMindMapNode* C : N->Children()) Stack.emplace_back(C, N);
  }
}

// Walks the children stored in the shape and never reads a topic, so it also works on topics that
// are already deleted.
void TOutlineShape::EraseBranch(const TMindMapNode* Topic) {
  std::vector<const TMindMapNode*> Stack{Topic};
  while (!Stack.empty()) {
    const TMindMapNode* N = Stack.back();
    Stack.pop_back();
    const auto It = FRows.find(N);
    if (It == FRows.end()) continue;
    // The children are copied to the stack before the erase, which destroys the row that holds
    // them.
    Stack.insert(Stack.end(), It->second.Children.begin(), It->second.Children.end());
    FRows.erase(It);
  }
}

// Climbs from the topic to the root and reverses the indexes: the second child of the first theme
// gives {0, 1}. An empty path means either the root itself or a topic that cannot be reached, so
// callers test the topic for null to tell them apart. Only addresses are compared; no topic is
// read.
std::vector<int> TOutlineShape::PathOf(const TMindMapNode* Topic) const {
  std::vector<int> Path;
  while (Topic) {
    const auto It = FRows.find(Topic);
    if (It == FRows.end()) return {};
    const auto Parent = FRows.find(It->second.Parent);
    if (Parent == FRows.end()) return {};
    const std::vector<TMindMapNode*>& Siblings = Parent->second.Children;
    const auto At = std::find(Siblings.begin(), Siblings.end(), Topic);
    if (At == Siblings.end()) return {};
    Path.push_back(static_cast<int>(At - Siblings.begin()));
    Topic = It->second.Parent;
  }
  std::reverse(Path.begin(), Path.end());
  return Path;
}

bool TOutlineShape::Matches(const TMindMap& Map) const {
  if (!FValid) return false;
  std::vector<const TMindMapNode*> Stack{nullptr};
  size_t Seen = 0;
  while (!Stack.empty()) {
    const TMindMapNode* N = Stack.back();
    Stack.pop_back();
    const auto It = FRows.find(N);
    // Children are followed only after they proved equal to the map's own, so ChildrenOf is never
    // called here on a topic the map no longer lists.
    if (It == FRows.end() || It->second.Children != ChildrenOf(Map, N)) return false;
    ++Seen;
    Stack.insert(Stack.end(), It->second.Children.begin(), It->second.Children.end());
  }
  // Rows that were not reached from the root are leftovers, and even one of them makes the shape
  // differ.
  return Seen == FRows.size();
}

// Brings the shape up to date and appends the row changes to Out. Each path counts rows as they
// stand after the changes before it, so the view must apply them in order. On false the shape is
// cleared and Out may already hold part of the changes; the caller has to drop those and build
// anew.
bool TOutlineShape::Apply(const TMindMap& Map, const THierarchyChanges& Changes, std::vector<TOutlineRowChange>& Out) {
  if (!FValid || Changes.All) {
    Clear();
    return false;
  }
  // Deleted topics are known by address only, for looking up and comparing; nothing here may read
  // through these pointers.
  const std::unordered_set<const TMindMapNode*> Dead(Changes.Deleted.begin(), Changes.Deleted.end());
  // The rows whose children may differ: those the map named, and the rows of deleted topics'
  // parents as the view knows them (a deleted topic's parent may have gone with it).
  std::vector<const TMindMapNode*> Work;
  std::unordered_set<const TMindMapNode*> Listed;
  auto List = [&](const TMindMapNode* N) {
    // A parent is worked on once, even if the map named it and several of its children were
    // deleted.
    if (Listed.insert(N).second) Work.push_back(N);
  };
  for (const TMindMapNode* P : Changes.Parents) List(P);
  for (const TMindMapNode* D : Changes.Deleted)
    if (const auto It = FRows.find(D); It != FRows.end()) List(It->second.Parent);

  // Rows go first, everywhere, then rows come: a topic made in the same change may live at the
  // address of one deleted, and a moved topic leaves its old row before it gets its new one.
  struct TMid {
    const TMindMapNode* Parent;
    bool HadChildren;
  };
  std::vector<TMid> Changed;
  for (const TMindMapNode* P : Work) {
    // A deleted parent cannot be asked for its children. Its row goes when its own parent's
    // children are compared, and a new topic at the same address arrives whole through AddBranch.
    if (P && Dead.count(P)) continue;
    const auto It = FRows.find(P);
    // The view has no such row: the topic is new, or it went with a branch removed earlier in this
    // loop.
    if (It == FRows.end()) continue;
    std::vector<TMindMapNode*>& Old = It->second.Children;
    const std::vector<TMindMapNode*>& New = ChildrenOf(Map, P);
    // An equal address is not enough: if the old topic there was deleted, a new one has taken its
    // address, and the row must go and come back.
    auto Same = [&](size_t OldAt, size_t NewAt) { return Old[OldAt] == New[NewAt] && !Dead.count(Old[OldAt]); };
    size_t Front = 0;
    while (Front < Old.size() && Front < New.size() && Same(Front, Front)) ++Front;
    // Front and Back count the unchanged rows at both ends, and only the rows between them are
    // told as changes. From A, B, C, D to A, C, D, Front is 1 and Back is 2, so only B at index 1
    // goes. Back is limited to what Front left over, so no row is counted twice and the indexes
    // cannot run below zero.
    size_t Back = 0;
    while (Back < Old.size() - Front && Back < New.size() - Front && Same(Old.size() - 1 - Back, New.size() - 1 - Back))
      ++Back;
    const bool HadChildren = !Old.empty();
    if (Front + Back == Old.size() && Front + Back == New.size()) continue;
    // Taken from the shape as already reduced, so deletions told earlier in this loop are counted
    // in.
    const std::vector<int> Base = PathOf(P);
    if (P && Base.empty()) {
      // A row the shape holds but cannot reach: the shape no longer knows the rows.
      Clear();
      return false;
    }
    // From the last row to the first, so that a deletion does not shift the rows still to go.
    // Swapping B and C in A, B, C deletes index 2, then index 1; the second pass inserts C at 1
    // and B at 2.
    for (size_t I = Old.size() - Back; I-- > Front;) {
      const TMindMapNode* Gone = Old[I];
      Old.erase(Old.begin() + static_cast<std::ptrdiff_t>(I));
      EraseBranch(Gone);
      std::vector<int> Path = Base;
      Path.push_back(static_cast<int>(I));
      Out.push_back({TOutlineRowChangeKind::rcDeleted, std::move(Path), nullptr});
    }
    Changed.push_back({P, HadChildren});
  }
  for (const TMid& M : Changed) {
    const auto It = FRows.find(M.Parent);
    // The row went with a branch that left its place; it comes back whole with that branch.
    if (It == FRows.end()) continue;
    // Computed again, because deletions and insertions told since the first pass may have shifted
    // the parent's own row.
    std::vector<int> Base = PathOf(M.Parent);
    if (M.Parent && Base.empty()) {
      Clear();
      return false;
    }
    const std::vector<TMindMapNode*>& New = ChildrenOf(Map, M.Parent);
    bool Inserted = false;
    for (size_t I = 0; I < New.size(); ++I) {
      std::vector<TMindMapNode*>& Now = FRows[M.Parent].Children;
      // What survived the first pass stands in the map's order, so inserting at each mismatch from
      // left to right ends with exactly the map's children. A parent that came back whole with its
      // branch matches everywhere and tells nothing.
      if (I < Now.size() && Now[I] == New[I]) continue;
      TMindMapNode* Topic = New[I];
      Now.insert(Now.begin() + static_cast<std::ptrdiff_t>(I), Topic);
      AddBranch(Topic, M.Parent);
      std::vector<int> Path = Base;
      Path.push_back(static_cast<int>(I));
      Out.push_back({TOutlineRowChangeKind::rcInserted, Path, Topic});
      // Only the top row of an inserted branch is told; this entry lets the view learn that there
      // are rows below it.
      if (!Topic->Children().empty()) Out.push_back({TOutlineRowChangeKind::rcHasChildToggled, Path, Topic});
      Inserted = true;
    }
    const bool HasChildren = !New.empty();
    // The parent is told when it gained its first child or lost its last, and after any insertion
    // beneath it. The invisible root has no row and is left out.
    if (M.Parent && (M.HadChildren != HasChildren || (Inserted && HasChildren)))
      Out.push_back({TOutlineRowChangeKind::rcHasChildToggled, std::move(Base), const_cast<TMindMapNode*>(M.Parent)});
  }
  return true;
}

// ---- Texts and check boxes

TOutlineCheckState OutlineCheckState(const TMindMapNode& Topic) noexcept {
  // Progress decides the state: 0 or less is unchecked, 100 or more is checked, and 40, for
  // instance, is mixed.
  if (!Topic.HasCheckbox()) return TOutlineCheckState::ocsNone;
  if (Topic.GetProgress() <= 0) return TOutlineCheckState::ocsUnchecked;
  if (Topic.GetProgress() >= 100) return TOutlineCheckState::ocsChecked;
  return TOutlineCheckState::ocsMixed;
}

// A row has one line, so line breaks inside the text become spaces. AcceptText compares an edit
// with this form, so closing the editor on a multi-line topic without a change leaves its stored
// line breaks alone.
std::string GetDisplayText(std::string_view Text) {
  return ReplaceLineBreaks(Trim(Text), " ");
}

std::string GetDisplayText(const TMindMapNode& Topic) {
  return GetDisplayText(Topic.GetStoredPlainText());
}

// Builds the date in brackets, then the number in parentheses, with a space between only if both
// are there. A topic numbered 1.2 without a date gives (1.2); one without date or numbering gives
// an empty text.
std::string GetStaticText(const TMindMapNode& Topic) {
  std::string Result;
  if (Topic.HasDate()) Result = "[" + FormatShortDate(Topic.GetDate()) + "]";
  const TMindMap* Map = Topic.GetMap();
  if (Map && Map->GetAutoNumberingStyle() != TAutoNumberingStyle::ansDisabled) {
    if (!Result.empty()) Result += ' ';
    Result += "(" + Topic.GetNumbering() + ")";
  }
  return Result;
}

// ---- Actions

const TOutlineActionInfo& OutlineActionInfo(TOutlineAction Action) noexcept {
  static const std::array<TOutlineActionInfo, OutlineActionCount> Table = {{
      {"CutAction", "Synced", TToolImage::Cut, scNone, false},
      {"CopyAction", "Synced", TToolImage::Copy, scNone, false},
      {"PasteAction", "Synced", TToolImage::Paste, scNone, false},
      {"DeleteAction", "Synced", TToolImage::Delete, scNone, false},
      {"MoveUpAction", "", TToolImage::MoveUp, static_cast<TShortCut>(scCtrl | vkUp), true},
      {"MoveDownAction", "", TToolImage::MoveDown, static_cast<TShortCut>(scCtrl | vkDown), true},
      {"OrderUpAction", "", TToolImage::Back, static_cast<TShortCut>(scCtrl | vkLeft), true},
      {"OrderDownAction", "", TToolImage::Forward, static_cast<TShortCut>(scCtrl | vkRight), true},
      {"AddChildAction", "Synced", TToolImage::Add, scNone, true},
      {"AddSiblingAction", "Synced", std::nullopt, scNone, true},
      {"InsertSiblingAction", "Synced", std::nullopt, scNone, true},
      {"UndoAction", "Synced", TToolImage::Undo, scNone, false},
      {"RedoAction", "Synced", TToolImage::Redo, scNone, false},
      {"SetDateAction", "Synced", TToolImage::Date, scNone, false},
  }};
  // The entries are found by the action's value, so a new action needs its entry at the matching
  // place in the table.
  return Table[static_cast<size_t>(Action)];
}

std::string OutlineActionCaption(TOutlineAction Action) {
  switch (Action) {
    case TOutlineAction::oaCut:
      return Translate("topic_menu_cut", "Cut");
    case TOutlineAction::oaCopy:
      return Translate("action_copy", "Copy");
    case TOutlineAction::oaPaste:
      return Translate("action_paste", "Paste");
    case TOutlineAction::oaDelete:
      return Translate("action_delete", "Delete");
    case TOutlineAction::oaMoveUp:
      return Translate("action_move_up", "Move up");
    case TOutlineAction::oaMoveDown:
      return Translate("action_move_down", "Move down");
    case TOutlineAction::oaOrderUp:
      return Translate("action_order_up_in_hierarchy", "Order Up in Hierarchy");
    case TOutlineAction::oaOrderDown:
      return Translate("action_order_down_in_hierarchy", "Order Down in Hierarchy");
    case TOutlineAction::oaAddChild:
      return Translate("action_add_topic", "Add Topic");
    case TOutlineAction::oaAddSibling:
      return Translate("action_add_sibling_topic", "Add Sibling Topic");
    case TOutlineAction::oaInsertSibling:
      return Translate("insert_sibling_topic", "Insert Sibling Topic");
    case TOutlineAction::oaUndo:
      return Translate("editor_menu_undo", "Undo");
    case TOutlineAction::oaRedo:
      return Translate("editor_menu_redo", "Redo");
    case TOutlineAction::oaSetDate:
      return Translate("action_set_date", "Set Date");
  }
  return {};
}

bool IsOutlineActionEnabled(TOutlineAction Action, const TOutlineActionContext& C) {
  const bool F = C.Focused && C.TreeFocused;
  // May be null; the cases below read it only after Structure, which requires a focused topic.
  const TMindMapNode* N = C.Focused;
  // Filtered lists do not show the tree, so every action that adds or moves topics is off there,
  // while cut, paste, delete and setting a date stay available.
  const bool Structure = F && !C.ReadOnly && !IsFilteredMode(C.Mode);
  switch (Action) {
    case TOutlineAction::oaCut:
    case TOutlineAction::oaPaste:
    case TOutlineAction::oaDelete:
    case TOutlineAction::oaSetDate:
      return F && !C.ReadOnly;
    case TOutlineAction::oaCopy:
      return F;
    case TOutlineAction::oaUndo:
      // Undo and redo act on the whole map and need no focused topic.
      return C.CanUndo && !C.ReadOnly;
    case TOutlineAction::oaRedo:
      return C.CanRedo && !C.ReadOnly;
    case TOutlineAction::oaAddChild:
      return Structure;
    case TOutlineAction::oaAddSibling:
    case TOutlineAction::oaInsertSibling:
    case TOutlineAction::oaOrderUp:
      // A central theme has no parent, so it can get no sibling here and cannot be ordered up.
      return Structure && N->GetParent();
    case TOutlineAction::oaMoveUp:
      return Structure && N->GetIndex() > 0;
    case TOutlineAction::oaMoveDown:
      return Structure && !N->IsLastChild();
    case TOutlineAction::oaOrderDown:
      return Structure && N->GetPrevSibling();
  }
  return false;
}

// ---- Drag and drop

TOutlineDrop PlanOutlineDrop(const TMindMapNode* Dragged, TMindMapNode* Target, TOutlineDropMode Mode) {
  // Each early return hands back this untouched plan, which ExecuteOutlineDrop must be able to
  // read as not allowed.
  TOutlineDrop Drop;
  if (!Dragged || !Target || Target == Dragged || Mode == TOutlineDropMode::dmNowhere) return Drop;
  switch (Mode) {
    case TOutlineDropMode::dmOnNode:
      Drop.Parent = Target;
      // A topic dropped on another becomes its first child.
      Drop.Index = 0;
      break;
    case TOutlineDropMode::dmAbove:
      // Null when the target is a central theme; CanMoveTo then decides whether the topic may
      // become one.
      Drop.Parent = Target->GetParent();
      Drop.Index = Target->GetIndex();
      break;
    case TOutlineDropMode::dmBelow:
      Drop.Parent = Target->GetParent();
      // The index counts the dragged topic as still in its old place: dropping child 0 below child
      // 2 of the same parent gives 3, not 2.
      Drop.Index = Target->GetIndex() + 1;
      break;
    case TOutlineDropMode::dmNowhere:
      return Drop;
  }
  // The dragged topic itself decides, so this function needs no rule of its own about moving a
  // topic into its own branch.
  Drop.Allowed = Dragged->CanMoveTo(Drop.Parent);
  return Drop;
}

bool ExecuteOutlineDrop(TMindMap& Map, TMindMapNode* Dragged, TMindMapNode* Target, TOutlineDropMode Mode) {
  const TOutlineDrop Drop = PlanOutlineDrop(Dragged, Target, Mode);
  if (!Drop.Allowed) return false;
  Map.StructureCommands().MoveNode(Dragged, Drop.Parent, Drop.Index);
  return true;
}

// ---- Edits

TOutlinerEdits::~TOutlinerEdits() = default;

// Creates and selects the topic but leaves its undo step open. The caller then opens the text
// editor and must end with AcceptText or CancelText. Null means there was no valid focused topic
// or the map refused to make one, and no step is left pending.
TMindMapNode* TOutlinerEdits::AddTopic(TMindMapNode* Focused, TOutlineAddKind Kind) {
  if (!Focused || !FMap.ContainsNode(Focused)) return nullptr;
  // Read before the step begins and the map changes, so that CancelText can restore the flag the
  // user started with.
  FWasModified = FMap.IsModified();
  FPending = FMap.BeginUndoableOperation(Translate("action_add_topic", "Add Topic"));
  FPendingTopic = nullptr;
  FOrigin = Focused;
  // The new topic's parent opens in the outline and on the map, so that the topic can be seen.
  const auto Open = [&](TMindMapNode* Parent) {
    Parent->OutlineCollapsed = false;
    Parent->SetCollapsed(false);
    FMap.RevealNode(Parent);
  };
  TMindMapNode* Created = nullptr;
  TMapStructureCommands& Commands = FMap.StructureCommands();
  if (Kind == TOutlineAddKind::akChild) {
    Open(Focused);
    Created = Commands.AddChildNode(Focused);
  } else {
    // A sibling appears under the focused topic's parent, so that one is opened; beside a central
    // theme there is nothing to open.
    if (Focused->GetParent()) Open(Focused->GetParent());
    Created =
        Kind == TOutlineAddKind::akSibling ? Commands.AddSiblingNode(Focused) : Commands.InsertSiblingNode(Focused);
  }
  if (!Created) {
    Forget();
    return nullptr;
  }
  FPendingTopic = Created;
  FMap.Selection().Select(Created);
  FMap.UpdateLayout();
  return Created;
}

// Ends the pending step of a new topic, or changes the text of an existing one as a step of its
// own. True means the text was written.
bool TOutlinerEdits::AcceptText(TMindMapNode* Topic, std::string_view NewText) {
  if (!Topic || !FMap.ContainsNode(Topic)) {
    // The topic vanished while its editor was open, so a step still pending for it is dropped.
    Forget();
    return false;
  }
  if (FPending) {
    // The members are emptied before the map is called, so a call back into this object finds no
    // pending step; the local pointer keeps the state alive meanwhile.
    const std::shared_ptr<TIWUndoState> State = std::move(FPending);
    FPendingTopic = nullptr;
    FOrigin = nullptr;
    FMap.CommitUndoableOperation(State);
    // Written straight to the topic, unlike the edit of an existing topic below, so naming a new
    // topic begins no second step.
    Topic->SetText(NewText, tfPlain);
    if (EditorOptions().UseDefaultWrap()) Topic->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
    // Follows the text and the wrap, since both affect the room the topic takes. The hook may be
    // unset, and topics under automatic layout are left to the layout.
    if (!Topic->IsAutoLayout() && NodePlacement().MoveTopicOutOfOverlap) NodePlacement().MoveTopicOutOfOverlap(*Topic);
    return true;
  }
  // An edit that leaves the row's text as it was is no step.
  if (NewText == GetDisplayText(*Topic)) return false;
  FMap.ContentCommands().SetNodeText(Topic, NewText, tfPlain);
  return true;
}

void TOutlinerEdits::CancelText() {
  // Cancelling the edit of an existing topic ends here, as nothing has been changed yet.
  if (!FPending) return;
  const std::shared_ptr<TIWUndoState> State = std::move(FPending);
  TMindMapNode* Topic = std::exchange(FPendingTopic, nullptr);
  TMindMapNode* Origin = std::exchange(FOrigin, nullptr);
  // The topic may have gone while the editor was open, so the map is asked before the pointer is
  // used.
  if (Topic && FMap.ContainsNode(Topic)) FMap.DeleteNode(Topic);
  // Discards only the step this object began; if the map holds another pending step by now, that
  // one stays.
  if (FMap.GetPendingUndo() == State.get()) FMap.DiscardPendingUndo();
  // The map is left as it was: the topic the user added from is selected again, and a map that had
  // no changes has none.
  if (Origin && FMap.ContainsNode(Origin)) FMap.Selection().Select(Origin);
  // Last, so that deleting and selecting above cannot leave the map marked as changed.
  FMap.SetModified(FWasModified);
}

// Drops the pending step without deleting the topic or restoring the selection, which is what sets
// it apart from CancelText.
void TOutlinerEdits::Forget() noexcept {
  if (FPending && FMap.GetPendingUndo() == FPending.get()) FMap.DiscardPendingUndo();
  FPending.reset();
  FPendingTopic = nullptr;
  FOrigin = nullptr;
}

}  // namespace iw
