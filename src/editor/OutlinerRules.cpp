#include "editor/OutlinerRules.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "editor/EditorOptions.h"
#include "foundation/DateTimes.h"
#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/GLibMemory.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

constexpr std::array<std::string_view, OutlinerModeCount> ModeNames = {"omHierarchy", "omCheckboxes", "omUnchecked",
                                                                       "omChecked", "omDate"};

// Locale order without regard to case, as the date list sorts equal dates.
int CompareTextLocale(std::string_view A, std::string_view B) {
  const std::string SA = SanitizeUtf8(A), SB = SanitizeUtf8(B);
  TGMemory<gchar> FA(g_utf8_casefold(SA.data(), static_cast<gssize>(SA.size())));
  TGMemory<gchar> FB(g_utf8_casefold(SB.data(), static_cast<gssize>(SB.size())));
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

std::optional<TOutlinerMode> OutlinerModeFromName(std::string_view Name) noexcept {
  for (size_t I = 0; I < ModeNames.size(); ++I)
    if (ModeNames[I] == Name) return static_cast<TOutlinerMode>(I);
  return std::nullopt;
}

bool CompareByDate(const TMindMapNode* A, const TMindMapNode* B) {
  if (A->GetDate() != B->GetDate()) return A->GetDate() < B->GetDate();
  return CompareTextLocale(A->GetStoredPlainText(), B->GetStoredPlainText()) < 0;
}

// ---- Rows

int TOutlinerRows::CalcRootNodeCount(TOutlinerMode Mode) {
  FMode = Mode;
  FTopics.clear();
  switch (Mode) {
    case TOutlinerMode::omHierarchy:
      return FMap.GetCentralThemeCount();
    case TOutlinerMode::omDate:
      FMap.UpdateLayout();
      for (int I = 0; I < FMap.GetNodeCount(); ++I)
        if (FMap.GetNode(I)->HasDate()) FTopics.push_back(FMap.GetNode(I));
      std::stable_sort(FTopics.begin(), FTopics.end(), CompareByDate);
      break;
    case TOutlinerMode::omCheckboxes:
    case TOutlinerMode::omUnchecked:
    case TOutlinerMode::omChecked: {
      std::vector<TMindMapNode*> All;
      for (TMindMapNode* Theme : FMap.CentralThemes()) Theme->AddSubtreeToList(All);
      for (TMindMapNode* N : All) {
        if (!N->HasCheckbox()) continue;
        if (Mode == TOutlinerMode::omUnchecked && N->IsChecked()) continue;
        if (Mode == TOutlinerMode::omChecked && !N->IsChecked()) continue;
        FTopics.push_back(N);
      }
      break;
    }
  }
  return static_cast<int>(FTopics.size());
}

int TOutlinerRows::RootCount() const noexcept {
  return IsFilteredMode(FMode) ? static_cast<int>(FTopics.size()) : FMap.GetCentralThemeCount();
}

TMindMapNode* TOutlinerRows::RootTopic(int I) const {
  if (I < 0) return nullptr;
  if (IsFilteredMode(FMode)) return I < static_cast<int>(FTopics.size()) ? FTopics[static_cast<size_t>(I)] : nullptr;
  return I < FMap.GetCentralThemeCount() ? FMap.GetCentralTheme(I) : nullptr;
}

TMindMapNode* TOutlinerRows::ChildTopic(const TMindMapNode& Parent, int I) const {
  if (IsFilteredMode(FMode) || I < 0 || I >= Parent.GetChildCount()) return nullptr;
  return Parent.GetChild(I);
}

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
  if (I >= 0 && I < static_cast<int>(Siblings.size()) && Siblings[static_cast<size_t>(I)] == &Topic) return I;
  return -1;
}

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
    FStack.insert(FStack.end(), N->Children().rbegin(), N->Children().rend());
  }
}

// ---- Texts and check boxes

TOutlineCheckState OutlineCheckState(const TMindMapNode& Topic) noexcept {
  if (!Topic.HasCheckbox()) return TOutlineCheckState::ocsNone;
  if (Topic.GetProgress() <= 0) return TOutlineCheckState::ocsUnchecked;
  if (Topic.GetProgress() >= 100) return TOutlineCheckState::ocsChecked;
  return TOutlineCheckState::ocsMixed;
}

std::string GetDisplayText(std::string_view Text) {
  return ReplaceLineBreaks(Trim(Text), " ");
}

std::string GetDisplayText(const TMindMapNode& Topic) {
  return GetDisplayText(Topic.GetStoredPlainText());
}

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
      {"CutAction", "Synced", 18, scNone, false},
      {"CopyAction", "Synced", 17, scNone, false},
      {"PasteAction", "Synced", 19, scNone, false},
      {"DeleteAction", "Synced", 12, scNone, false},
      {"MoveUpAction", "", 46, static_cast<TShortCut>(scCtrl | vkUp), true},
      {"MoveDownAction", "", 45, static_cast<TShortCut>(scCtrl | vkDown), true},
      {"OrderUpAction", "", 9, static_cast<TShortCut>(scCtrl | vkLeft), true},
      {"OrderDownAction", "", 10, static_cast<TShortCut>(scCtrl | vkRight), true},
      {"AddChildAction", "Synced", 11, scNone, true},
      {"AddSiblingAction", "Synced", -1, scNone, true},
      {"InsertSiblingAction", "Synced", -1, scNone, true},
      {"UndoAction", "Synced", 7, scNone, false},
      {"RedoAction", "Synced", 8, scNone, false},
      {"SetDateAction", "Synced", 27, scNone, false},
  }};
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
  const TMindMapNode* N = C.Focused;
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
      return C.CanUndo && !C.ReadOnly;
    case TOutlineAction::oaRedo:
      return C.CanRedo && !C.ReadOnly;
    case TOutlineAction::oaAddChild:
      return Structure;
    case TOutlineAction::oaAddSibling:
    case TOutlineAction::oaInsertSibling:
    case TOutlineAction::oaOrderUp:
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
  TOutlineDrop Drop;
  if (!Dragged || !Target || Target == Dragged || Mode == TOutlineDropMode::dmNowhere) return Drop;
  switch (Mode) {
    case TOutlineDropMode::dmOnNode:
      Drop.Parent = Target;
      Drop.Index = 0;
      break;
    case TOutlineDropMode::dmAbove:
      Drop.Parent = Target->GetParent();
      Drop.Index = Target->GetIndex();
      break;
    case TOutlineDropMode::dmBelow:
      Drop.Parent = Target->GetParent();
      Drop.Index = Target->GetIndex() + 1;
      break;
    case TOutlineDropMode::dmNowhere:
      return Drop;
  }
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

TMindMapNode* TOutlinerEdits::AddTopic(TMindMapNode* Focused, TOutlineAddKind Kind) {
  if (!Focused || !FMap.ContainsNode(Focused)) return nullptr;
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

bool TOutlinerEdits::AcceptText(TMindMapNode* Topic, std::string_view NewText) {
  if (!Topic || !FMap.ContainsNode(Topic)) {
    Forget();
    return false;
  }
  if (FPending) {
    const std::shared_ptr<TIWUndoState> State = std::move(FPending);
    FPendingTopic = nullptr;
    FOrigin = nullptr;
    FMap.CommitUndoableOperation(State);
    Topic->SetText(NewText, tfPlain);
    if (EditorOptions().UseDefaultWrap()) Topic->ApplyDefaultWrap(false);
    if (!Topic->IsAutoLayout() && NodePlacement().MoveTopicOutOfOverlap) NodePlacement().MoveTopicOutOfOverlap(*Topic);
    return true;
  }
  // An edit that leaves the row's text as it was is no step.
  if (NewText == GetDisplayText(*Topic)) return false;
  FMap.ContentCommands().SetNodeText(Topic, NewText, tfPlain);
  return true;
}

void TOutlinerEdits::CancelText() {
  if (!FPending) return;
  const std::shared_ptr<TIWUndoState> State = std::move(FPending);
  TMindMapNode* Topic = std::exchange(FPendingTopic, nullptr);
  TMindMapNode* Origin = std::exchange(FOrigin, nullptr);
  if (Topic && FMap.ContainsNode(Topic)) FMap.DeleteNode(Topic);
  if (FMap.GetPendingUndo() == State.get()) FMap.DiscardPendingUndo();
  // The map is left as it was: the topic the user added from is selected again, and a map that had
  // no changes has none.
  if (Origin && FMap.ContainsNode(Origin)) FMap.Selection().Select(Origin);
  FMap.SetModified(FWasModified);
}

void TOutlinerEdits::Forget() noexcept {
  if (FPending && FMap.GetPendingUndo() == FPending.get()) FMap.DiscardPendingUndo();
  FPending.reset();
  FPendingTopic = nullptr;
  FOrigin = nullptr;
}

}  // namespace iw
