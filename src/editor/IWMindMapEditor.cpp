#include "editor/IWMindMapEditor.h"

#include <algorithm>

#include "editor/EditingOverlays.h"
#include "editor/EditorOptions.h"
#include "foundation/FileUtil.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/CustomImageStores.h"
#include "model/IWMindMapsContained.h"
#include "model/IWMindMapsIcons.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWMindMapsRelations.h"
#include "platform/SysUtils.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace iw {

using enum TShiftStateItem;

namespace {

// Line breaks become CR; any other character below blank a blank.
std::string NormalizeEditedText(std::string_view Text) { return NormalizeLineBreaks(Text); }

bool OnlyModifier(TShiftState Shift) {
  return Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt);
}

}  // namespace

// ---- The in-place editor's rules

void TInplaceEditorCore::Open(const TInplaceEditorElementData& Data) {
  FData = Data;
  FText = FStartText = Data.Text;
  FSelectAll = Data.EditState == TEditState::esEditingReplaceAll && !Data.Text.empty();
  FEditing = true;
  if (OnOpen) OnOpen(*this);
}

bool TInplaceEditorCore::KeyDown(uint8_t Key, TShiftState Shift) {
  if (!FEditing) return false;
  switch (Key) {
    case vkTab: EndEdit(TInplaceEditResult::ierCommit); return true;
    case vkReturn:
      if (OnlyModifier(Shift)) return false;  // a new line
      EndEdit(TInplaceEditResult::ierForcedCommit);
      return true;
    case vkEscape: Cancel(); return true;
    default: return false;
  }
}

void TInplaceEditorCore::EndEdit(TInplaceEditResult Result) {
  if (!FEditing) return;
  FEditing = false;
  // An existing element whose text is unchanged records nothing, however the edit ended; a new
  // element is kept by Enter whatever its text.
  const bool IsNew = FData.EditState == TEditState::esEditingReplaceAll;
  if (!IsNew && FText == FStartText && !FText.empty()) Result = TInplaceEditResult::ierCancel;
  if (OnEditDone) OnEditDone(Result, tfPlain, FText);
  if (OnClose) OnClose(*this);
}

void TInplaceEditorCore::Cancel() {
  if (!FEditing) return;
  FEditing = false;
  if (OnEditDone) OnEditDone(TInplaceEditResult::ierCancel, tfPlain, FText);
  if (OnClose) OnClose(*this);
}

// ---- Drops

TDropInformation DropInformationForFile(const std::string& FileName) {
  TDropInformation D;
  D.FileName = FileName;
  D.Kind = IsSupportedImageFile(FileName) ? TDropKind::dkImageFile : TDropKind::dkFile;
  return D;
}

// ---- The editor control

TMindMapEditor::TMindMapEditor() {
  FTools = std::make_unique<TNodeCreatorTools>(*this, *this, &SnapEngine(), SystemToolInputMode());
  FInplace.OnEditDone = [this](TInplaceEditResult R, TTextFormat F, const std::string& T) { InplaceEditDone(R, F, T); };
}

TMindMapEditor::~TMindMapEditor() {
  FInplace.OnEditDone = nullptr;
  FInplace.OnClose = nullptr;
  FTools->Reset();
}

void TMindMapEditor::EditNodeText(TMindMapNode* Node) { StartTopicTextEdit(Node, nullptr, false); }

void TMindMapEditor::EditNodeTextUndoable(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State) {
  StartTopicTextEdit(Node, std::move(State), true);
}

namespace {

// The same steps for a topic and a free text, which share no base for their text.
template <class TElement>
TInplaceEditorElementData ElementData(TElement& E) {
  TInplaceEditorElementData D;
  D.Element = &E;
  D.EditState = E.EditState;
  D.Text = E.GetText();
  D.TextFormat = E.GetTextFormat();
  const TFloatRect R = E.GetTextRect();
  D.TextCentre = {R.Left + R.Width / 2, R.Top + R.Height / 2};
  return D;
}

// Applies an ended edit to E; true when the element made for this edit is to go again.
template <class TElement>
bool ApplyEdit(TElement& E, TInplaceEditResult Result, TTextFormat Format, const std::string& Text, bool& Changed) {
  const bool WasNew = E.EditState == TEditState::esEditingReplaceAll;
  E.EditState = TEditState::esNotEdited;
  const bool Forced = Result == TInplaceEditResult::ierForcedCommit;
  Changed = Forced || (Result == TInplaceEditResult::ierCommit && (Text != E.GetText() || Format != E.GetTextFormat()));
  if (Changed) {
    E.SetText(Text, Format);
    if (WasNew && EditorOptions().UseDefaultWrap()) E.ApplyDefaultWrap(false);
  }
  return WasNew && (Result == TInplaceEditResult::ierCancel || (Text.empty() && !Forced));
}

}  // namespace

void TMindMapEditor::StartTopicTextEdit(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State, bool AsNew) {
  if (!Node) return;
  MakeNodeVisible(Node, 0);
  // Only a topic made for this edit counts as new: an old topic that still shows its default text
  // is edited like any other, so cancelling never removes it.
  BeginEdit(*Node, std::move(State), AsNew ? TEditState::esEditingReplaceAll : TEditState::esEditing,
            [&] { return ElementData(*Node); });
}

void TMindMapEditor::OpenInplaceEditor(TMindMapText* Text, std::shared_ptr<TIWUndoState> State, bool SelectAll) {
  if (!Text) return;
  BeginEdit(*Text, std::move(State), SelectAll ? TEditState::esEditingReplaceAll : TEditState::esEditing, [&] {
    TInplaceEditorElementData D = ElementData(*Text);
    D.StrokeColor = 0xA0A0A4;
    return D;
  });
}

void TMindMapEditor::BeginEdit(TMindMapElement& E, std::shared_ptr<TIWUndoState> State, TEditState EditState,
                               const std::function<TInplaceEditorElementData()>& Data) {
  TMindMap& M = MindMap();
  if (FInplace.Editing()) FInplace.CommitIfOpen();
  M.KeepPrimarySelection();
  M.UpdateLayout();
  if (!State) State = M.BeginUndoableOperation(Translate("undoable_op_edit_text", "Edit Text"));
  FPendingEdit = std::move(State);
  if (E.GetElementType() == etNode)
    static_cast<TMindMapNode&>(E).EditState = EditState;
  else
    static_cast<TMindMapText&>(E).EditState = EditState;
  FEditedElement = &E;
  SetInlineEditing(true);
  UpdateToolsVisibility();
  Invalidate();
  FInplace.Open(Data());
}

void TMindMapEditor::InplaceEditDone(TInplaceEditResult Result, TTextFormat Format, const std::string& RawText) {
  TMindMap& M = MindMap();
  TMindMapElement* E = std::exchange(FEditedElement, nullptr);
  std::shared_ptr<TIWUndoState> Pending = std::move(FPendingEdit);
  TScopeExit Close([this] { CloseEdit(); });
  // The element may have gone while it was edited: then only close.
  bool Present = false;
  if (E) {
    for (int I = 0; I < M.GetNodeCount() && !Present; ++I) Present = M.GetNode(I) == E;
    if (!Present && E->GetElementType() == etText) Present = M.GetSelectedElement() == E;
  }
  if (!Present) return;
  const std::string Text = NormalizeEditedText(RawText);
  bool Changed = false, Remove = false;
  if (E->GetElementType() == etNode) {
    auto* N = static_cast<TMindMapNode*>(E);
    // A new central theme, or a new topic that got children meanwhile, stays.
    Remove = ApplyEdit(*N, Result, Format, Text, Changed) && N->GetParent() && N->GetChildCount() == 0;
  } else if (E->GetElementType() == etText) {
    Remove = ApplyEdit(*static_cast<TMindMapText*>(E), Result, Format, Text, Changed);
  } else {
    return;
  }
  if (Changed) {
    M.UpdateLayout();
    ShowSelection();
  }
  if (Remove) {
    // The element made for this edit goes with it: the snapshot taken before it was added comes
    // back, so no step is left behind.
    if (Pending) M.CancelUndoableOperation(Pending);
    return;
  }
  if (!Pending) return;
  if (Changed)
    M.CommitUndoableOperation(Pending);
  else if (M.GetPendingUndo() == Pending.get())
    M.DiscardPendingUndo();
}

void TMindMapEditor::CloseEdit() {
  SetInlineEditing(false);
  if (IScrollWindowHost* H = GetHost()) H->TakeFocus();
  UpdateToolsVisibility();
  Invalidate();
}

void TMindMapEditor::CloseInplaceEditor() { FInplace.Cancel(); }

void TMindMapEditor::CommitInplaceEdit() { FInplace.CommitIfOpen(); }

// ---- Modes

void TMindMapEditor::BeginCrossLinkMode() {
  CancelInteraction();
  TMindMap& M = MindMap();
  M.KeepPrimarySelection();
  TMindMapNode* Source = M.GetSelectedNode();
  if (!Source) return;
  CrossLinkSource = Source;
  M.SetHotNode(Source);
  UpdateToolsVisibility();
  Invalidate();
}

void TMindMapEditor::EndCrossLinkMode() {
  if (CrossLinkSource) {
    CrossLinkSource = nullptr;
    MindMap().SetHotNode(nullptr);
    Invalidate();
  }
}

void TMindMapEditor::BeginGroupBorderMode() {
  CancelInteraction();
  TMindMap& M = MindMap();
  M.KeepPrimarySelection();
  EditedGroupBorder = M.GetSelectedNodeGroup();
  Invalidate();
}

void TMindMapEditor::EndGroupBorderMode() { EditedGroupBorder = nullptr; }

bool TMindMapEditor::ClickCheckbox(TMindMapNode&, int, int) { return false; }

// ---- Tool handles

void TMindMapEditor::DropAddChildTool(const TFloatPoint& P) {
  Invalidate();
  TMindMap& M = MindMap();
  TMindMapNode* Source = M.GetSelectedNode();
  if (!Source) return;
  TMindMapNode* Target = M.FindTopicAt(P, nullptr);
  if (Target == Source) return;
  if (Target) {
    M.SetHotNode(nullptr);
    if (TCrossLink* L = M.AddCrossLink(Source, Target)) M.SelectElement(L);
    return;
  }
  M.AddChildAt(P);
}

void TMindMapEditor::DragAddChildTool(int Index) {
  Invalidate();
  if (Index != nctAddChild) return;
  TMindMap& M = MindMap();
  const TFloatRect B = FTools->GetToolBounds(Index);
  TMindMapNode* Under = M.FindTopicAt({B.Left, B.Top}, nullptr);
  M.SetHotNode(Under && TMindMap::CanCreateCrossLink(M.GetSelectedNode(), Under) ? Under : nullptr);
}

void TMindMapEditor::DropRelationEnd(int Index, const TFloatPoint& P) {
  Invalidate();
  TMindMap& M = MindMap();
  TMindMapElement* E = M.GetSelectedElement();
  TMindMapNode* Topic = M.FindTopicAt(P, nullptr);
  if (!E || !Topic) return;
  if (E->GetElementType() == etCrossLink) {
    auto* Link = static_cast<TCrossLink*>(E);
    if (Index == nctRelationSource)
      M.SetCrossLinkEnds(Link, Topic, Link->Target);
    else if (Index == nctRelationTarget)
      M.SetCrossLinkEnds(Link, Link->Source, Topic);
  } else if (E->GetElementType() == etParentRelation && Index == nctRelationSource) {
    // The relation's source end is the parent: the child moves below the topic dropped on.
    TMindMapNode* Child = static_cast<TParentRelation*>(E)->GetChild();
    if (Child && Child->CanMoveTo(Topic)) M.MoveNode(Child, Topic, Topic->GetChildCount());
  }
}

void TMindMapEditor::UpdateToolsVisibility() {
  TMindMapViewer::UpdateToolsVisibility();
  if (!FTools) return;
  FTools->SetEnabled(ToolsVisible() && !MindMap().HasMultiSelection());
  if (!FTools->HasActiveTool()) FTools->LayoutTools();
}

void TMindMapEditor::LayoutChanged(TMindMapElement* Element) {
  TMindMapViewer::LayoutChanged(Element);
  // The handles follow the new layout; a drag of a handle keeps running, as its own changes
  // re-layout the map on every move.
  if (FTools && !FTools->HasActiveTool()) FTools->LayoutTools();
}

void TMindMapEditor::PaintOverlays(TCairoContext& C) {
  TMindMapViewer::PaintOverlays(C);
  PaintEditingOverlays(MindMap(), C, ToolsVisible() ? FTools.get() : nullptr);
}

void TMindMapEditor::CancelInteraction() {
  if (FTools) FTools->Cancel();
  TMindMapViewer::CancelInteraction();
}

bool TMindMapEditor::KeyDown(uint8_t Key, TShiftState Shift) {
  if (FInplace.Editing()) return FInplace.KeyDown(Key, Shift);
  if (!SlideMode() && !GetReadOnly() && Shift.Empty()) {
    TMindMap& M = MindMap();
    if (Key == vkF1 + 1 && M.GetSelectedElement()) {  // F2
      M.EditSelected();
      return true;
    }
    if (Key == vkTab && M.GetSelectedNode()) {
      FTools->Reset();
      M.AddChild();
      return true;
    }
  }
  return TMindMapViewer::KeyDown(Key, Shift);
}

void TMindMapEditor::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == TMouseButton::mbLeft && !SlideMode() && !Shift.Contains(ssDouble) && FTools->Enabled() &&
      ToolsVisible()) {
    const TFloatPoint P = ClientToMap({double(X), double(Y)});
    const int Index = FTools->HitTest(P);
    if (Index >= 0) {
      FTools->SetShiftState(Shift);
      FTools->MouseDown(Index, P);
      if (IScrollWindowHost* H = GetHost()) {
        H->TakeFocus();
        H->CaptureMouse();
      }
      return;
    }
  }
  TMindMapViewer::MouseDown(Button, Shift, X, Y);
}

void TMindMapEditor::MouseMove(TShiftState Shift, int X, int Y) {
  if (FTools->HasActiveTool()) {
    FTools->SetShiftState(Shift);
    FTools->MouseMove(ClientToMap({double(X), double(Y)}));
    UpdateHover(ClientToMap({double(X), double(Y)}), Shift);
    return;
  }
  TMindMapViewer::MouseMove(Shift, X, Y);
}

void TMindMapEditor::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FTools->HasActiveTool()) {
    if (Button == TMouseButton::mbLeft) {
      FTools->SetShiftState(Shift);
      FTools->MouseMove(ClientToMap({double(X), double(Y)}));
      FTools->MouseUp();
    }
    if (GetHost() && GetHost()->HasMouseCapture()) GetHost()->ReleaseMouse();
    UpdateToolsVisibility();
    return;
  }
  TMindMapViewer::MouseUp(Button, Shift, X, Y);
}

// ---- Drops

TDropEffect TMindMapEditor::DragOver(const TDropInformation& Drop, int X, int Y) {
  TMindMap& M = MindMap();
  if (GetReadOnly()) {
    M.SetHotNode(nullptr);
    return TDropEffect::deNone;
  }
  M.SetHotNode(M.FindTopicAt(ClientToMap({double(X), double(Y)}), nullptr));
  Invalidate();
  const bool LinkKind = Drop.Kind == TDropKind::dkFile || Drop.Kind == TDropKind::dkLink;
  return LinkKind && !Drop.Shift.Contains(ssCtrl) ? TDropEffect::deLink : TDropEffect::deCopy;
}

void TMindMapEditor::DragLeave() {
  MindMap().SetHotNode(nullptr);
  Invalidate();
}

void TMindMapEditor::Drop(TDropInformation Drop, int X, int Y) {
  MindMap().SetHotNode(nullptr);
  if (GetReadOnly()) return;
  Drop.DropPoint = ClientToMap({double(X), double(Y)});
  // Menus and document changes wait until the drag source has finished.
  FDropPost.Post([this, Drop = std::move(Drop)] { ProcessDrop(Drop); });
}

TMindMapNode* TMindMapEditor::AddTopicAt(const std::string& Text, const TFloatPoint& P) {
  return MindMap().AddTopicAt(NormalizeEditedText(Text), P);
}

void TMindMapEditor::ProcessDrop(const TDropInformation& D) {
  if (GetReadOnly()) return;
  TMindMap& M = MindMap();
  switch (D.Kind) {
    case TDropKind::dkText:
      if (!D.Text.empty()) AddTopicAt(D.Text, D.DropPoint);
      break;
    case TDropKind::dkPicture:
    case TDropKind::dkImageFile:
      if (OnImageDrop) OnImageDrop(*this, D);
      break;
    case TDropKind::dkFile:
    case TDropKind::dkLink: {
      if (D.FileName.empty()) break;
      if (TMindMapNode* T = M.FindTopicAt(D.DropPoint, nullptr)) {
        LinkDroppedFile(*T, D.FileName, D.Shift.Contains(ssCtrl));
      } else {
        const std::string Title = D.Kind == TDropKind::dkFile ? ExtractFileName(D.FileName) : D.FileName;
        if (TMindMapNode* N = AddTopicAt(Title, D.DropPoint)) LinkDroppedFile(*N, D.FileName, false);
      }
      break;
    }
  }
  Invalidate();
}

void TMindMapEditor::LinkDroppedFile(TMindMapNode& Topic, const std::string& FileName, bool AsNewChild) {
  TMindMap& M = MindMap();
  TMindMapNode* Target =
      M.LinkToDocument(&Topic, FileName, AsNewChild ? TLinkTarget::ltNewChild : TLinkTarget::ltNode);
  if (!Target) return;
  TMindMapStorage* S = DocumentStorage();
  if (!S || FileName.find("://") != std::string::npos) return;
  // Inside the document's folder provider the link is kept relative to the document.
  if (auto* Folder = dynamic_cast<TExternalProvider*>(S->GetProvider()); Folder && !Folder->ContainsPath(FileName))
    return;
  const std::string Relative = MakeStorageRelativePath(FileName, S);
  if (Relative != FileName) Target->SetCloudLink(Relative, FileName);
}

}  // namespace iw
