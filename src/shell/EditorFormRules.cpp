// The editor form's rules.
#include "shell/EditorFormRules.h"

#include <cctype>
#include <initializer_list>
#include <string>

#include "model/IWMindMaps.h"
#include "model/IWMindMapsNodes.h"
#include "platform/Actions.h"

namespace iw {

namespace {

char CategoryCode(const char* Category) noexcept {
  if (!Category || !*Category) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(*Category)));
}

bool InTypes(uint8_t T, std::initializer_list<uint8_t> Types) noexcept {
  for (uint8_t Each : Types)
    if (Each == T) return true;
  return false;
}

}  // namespace

TUIModeLayout UIModeLayout(TEditorUIMode Mode, bool UserStatusBarVisible) noexcept {
  TUIModeLayout L;
  const bool Normal = Mode == TEditorUIMode::umNormal;
  L.TopDockVisible = Normal;
  L.StatusBarVisible = Normal && UserStatusBarVisible;
  L.InspectorClosed = Mode == TEditorUIMode::umPresentation || Mode == TEditorUIMode::umSlideShow;
  L.SlideButtonsVisible = Mode == TEditorUIMode::umSlideShow;
  L.ReadOnly = L.InspectorClosed;
  L.SlideMode = Mode == TEditorUIMode::umSlideShow;
  return L;
}

bool EffectiveReadOnly(bool UserReadOnly, TEditorUIMode Mode, bool WriteLocked) noexcept {
  return UserReadOnly || UIModeLayout(Mode, true).ReadOnly || WriteLocked;
}

TEditorActionState EditorActionStateOf(const TMindMap* Map, bool ReadOnly, TEditorUIMode Mode) {
  TEditorActionState S;
  S.RO = ReadOnly;
  S.Mode = Mode;
  if (!Map || !Map->IsLoaded()) return S;
  S.M = true;
  S.T = static_cast<uint8_t>(Map->GetSelectedElementType());
  S.X = Map->HasMultiSelection();
  S.Modified = Map->IsModified();
  S.CanUndo = Map->CanUndo();
  S.CanRedo = Map->CanRedo();
  if (TMindMapNode* Topic = Map->GetSelectedNode()) {
    S.N = true;
    S.C = Topic->IsCollapsed();
    S.TopicHasParent = Topic->GetParent() != nullptr;
    S.TopicHasChildren = Topic->GetChildCount() > 0;
  }
  return S;
}

bool CategoryTouched(const char* Category) noexcept {
  switch (CategoryCode(Category)) {
    case 0:
    case 'M':
    case 'R':
    case 'S':
    case 'W': return true;
    default: return false;
  }
}

bool CategoryEnabled(const char* Category, const TEditorActionState& S) noexcept {
  switch (CategoryCode(Category)) {
    case 0:
    case 'M': return S.M;
    case 'R': return S.N;
    case 'S': return !S.RO && S.N;
    case 'W': return !S.RO && S.M;
    default: return false;
  }
}

void UpdateEditorActions(TActionList& List, const TEditorActionState& S) {
  auto Set = [&List](const char* Name, bool Enabled) {
    if (TAction* Action = List.FindAction(Name)) Action->SetEnabled(Enabled);
  };
  Set("CommitAction", S.M && S.Modified);
  Set("RestoreAction", S.M && S.Modified);
  for (int I = 0; I < List.ActionCount(); ++I) {
    TAction& Action = List.Action(I);
    if (CategoryTouched(Action.Category().c_str())) Action.SetEnabled(CategoryEnabled(Action.Category().c_str(), S));
  }
  Set("UndoAction", !S.RO && S.CanUndo);
  Set("RedoAction", !S.RO && S.CanRedo);
  const bool AddChild = !S.RO && S.N && !S.C;
  const bool AddSibling = !S.RO && S.N && S.TopicHasParent;
  Set("AddChildAction", AddChild);
  Set("AddSiblingAction", AddSibling);
  Set("InsertSiblingAction", AddSibling);
  Set("InsertNodeAction", !S.RO && (AddSibling || S.T == etParentRelation));
  Set("AddImageAsTopicAction", AddChild || (!S.RO && S.T == etNone));
  const bool TextEdit = !S.RO && InTypes(S.T, {etNode, etText});
  for (const char* Name : {"RenameAction", "DefaultWrapAction", "BoldFontAction", "ItalicFontAction", "UnderlineAction",
                           "StrikeThroughAction"})
    Set(Name, TextEdit);
  Set("CenterElementAction", S.M && S.T != etNone);
  Set("AddMapFromSelectionAction", S.N && !S.X);
  Set("LinkedMapFromSelectionAction", !S.RO && S.N && !S.X);
  Set("DeleteAction", !S.RO && S.M && S.T != etNone);
  const bool Copy = S.M && InTypes(S.T, {etNode, etImage, etText});
  Set("CopyAction", Copy);
  Set("CutAction", !S.RO && Copy);
  Set("PasteAction", !S.RO && S.M);
  const bool CopyStyle = S.M && S.T != etNone && S.T != etImage;
  Set("CopyStyleAction", CopyStyle);
  Set("PasteStyleAction", !S.RO && CopyStyle);
  Set("AddCloudLinkAction", !S.RO && S.N);
  Set("CollapseAction", S.N && ((S.TopicHasChildren && !S.C) || S.X));
  Set("ExpandAction", S.N && (S.C || S.X));
  Set("CollapseChildrenAction", S.N && (S.TopicHasChildren || S.X));
  Set("ExpandChildrenAction", S.N && (S.TopicHasChildren || S.X));
  Set("HullOptionsAction", !S.RO && S.N);
  Set("LayoutRootAction", !S.RO && S.N);
  Set("OrderUpAction", !S.RO && !S.X && S.N && S.TopicHasParent);
  Set("ClearCustomizationAction", !S.RO && InTypes(S.T, {etNode, etText, etCrossLink, etParentRelation}));
  Set("SlideShowAction", S.Mode == TEditorUIMode::umSlideShow || S.HasSlides);
}

}  // namespace iw
