// The editing layer of the map control: in-place text editing with its undo decision, the tool
// handles fed with the mouse, the add-child drop, the cross-link and group-border pick modes, and
// what is dropped onto the map from other programs. The GTK widget shows the in-place edit and
// converts drops; every decision lives here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/IWMindMapViewer.h"
#include "editor/NodeCreatorTools.h"
#include "platform/Colors.h"

namespace iw {

class TIWUndoState;
class TMindMapStorage;

// How an in-place edit ended.
enum class TInplaceEditResult : uint8_t { ierCancel, ierCommit, ierForcedCommit };

// What the in-place editor shows for one element.
struct TInplaceEditorElementData {
  TMindMapElement* Element = nullptr;
  // Replace-all for a just-created element, else editing.
  TEditState EditState = TEditState::esEditing;
  std::string Text;
  TTextFormat TextFormat = tfPlain;
  TColor TextColor = 0;
  TColor FillColor = 0xFFFFFF;
  TColor StrokeColor = 0;
  double BorderWidth = 1;
  double FontSize = 12;
  // The text's centre in map coordinates.
  TFloatPoint TextCentre;
};

// The in-place editor without its window: the text being edited and the key rules. Tab and leaving
// the edit commit when something changed, Enter always commits, Esc cancels. The window shows
// Text while Editing and hands every change back with SetText.
class TInplaceEditorCore {
 public:
  std::function<void(TInplaceEditResult Result, TTextFormat Format, const std::string& Text)> OnEditDone;
  // The window shows itself (Open) and hides (Close).
  std::function<void(TInplaceEditorCore& Sender)> OnOpen;
  std::function<void(TInplaceEditorCore& Sender)> OnClose;

  void Open(const TInplaceEditorElementData& Data);
  bool Editing() const noexcept { return FEditing; }
  const TInplaceEditorElementData& Data() const noexcept { return FData; }
  const std::string& Text() const noexcept { return FText; }
  void SetText(std::string Text) { FText = std::move(Text); }
  // The whole text starts selected (a new element: typing replaces it).
  bool SelectAllAtStart() const noexcept { return FSelectAll; }
  // Tab, Enter (without Ctrl, Shift or Alt) and Esc; true when the key was used.
  bool KeyDown(uint8_t Key, TShiftState Shift);
  void EndEdit(TInplaceEditResult Result);
  void Cancel();
  void CommitIfOpen() {
    if (FEditing) EndEdit(TInplaceEditResult::ierForcedCommit);
  }

 private:
  TInplaceEditorElementData FData;
  std::string FText;
  std::string FStartText;
  bool FEditing = false;
  bool FSelectAll = false;
};

enum class TDropKind : uint8_t { dkPicture, dkText, dkFile, dkImageFile, dkLink };

// One drop from another program.
struct TDropInformation {
  TDropKind Kind = TDropKind::dkText;
  // A dropped file's path, or a dropped link's text.
  std::string FileName;
  std::string Text;
  TFloatPoint DropPoint;
  TShiftState Shift;
};

// The drop effect a drag over the map gets.
enum class TDropEffect : uint8_t { deNone, deCopy, deLink };

// The first file of a list becomes the drop: a picture file or another file.
TDropInformation DropInformationForFile(const std::string& FileName);

class TMindMapEditor : public TMindMapViewer, public INodeCreatorToolsEditor {
 public:
  TMindMapEditor();
  ~TMindMapEditor() override;

  TInplaceEditorCore& InplaceEditor() noexcept { return FInplace; }
  TNodeCreatorTools& Tools() noexcept { return *FTools; }

  // ---- In-place editing
  void EditNodeText(TMindMapNode* Node) override;
  void EditNodeTextUndoable(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State) override;
  void OpenInplaceEditor(TMindMapText* Text, std::shared_ptr<TIWUndoState> State, bool SelectAll) override;
  void CloseInplaceEditor() override;
  void CommitInplaceEdit();

  // ---- Modes
  void BeginCrossLinkMode();
  void EndCrossLinkMode() override;
  void BeginGroupBorderMode() override;
  void EndGroupBorderMode() override;
  bool ClickCheckbox(TMindMapNode& Node, int X, int Y) override;

  // ---- Tool handles
  void DropAddChildTool(const TFloatPoint& P) override;
  void DragAddChildTool(int Index) override;
  void ShowToolMenu(int Index, const TFloatPoint& P) override { TMindMapViewer::ShowToolMenu(Index, P); }
  TNodeCreatorTools* GetNodeCreatorTools() override { return FTools.get(); }
  // Reconnects the selected cross link's end, or moves a parent relation's child below the topic.
  void DropRelationEnd(int Index, const TFloatPoint& P) override;
  void DragRelationEnd(int) override { Invalidate(); }
  void UpdateToolsVisibility() override;
  void LayoutChanged(TMindMapElement* Element) override;
  void CancelInteraction() override;

  // F2 edits the selected text, Tab adds a child (the keys the editor window binds to its actions
  // otherwise); the rest goes to the viewer.
  bool KeyDown(uint8_t Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // ---- Drops from other programs
  // The effect of a drag at client point (X, Y); highlights the topic under it.
  TDropEffect DragOver(const TDropInformation& Drop, int X, int Y);
  void DragLeave();
  // Records the drop at (X, Y) and processes it later on the main loop.
  void Drop(TDropInformation Drop, int X, int Y);
  // What a drop does once the drag has ended.
  void ProcessDrop(const TDropInformation& Drop);
  // Links Topic (or a new child of it) to a file or address; relative to the open document where
  // it lies inside the document's provider.
  void LinkDroppedFile(TMindMapNode& Topic, const std::string& FileName, bool AsNewChild);
  // A picture dropped or opened: the owner shows its menu of image commands.
  std::function<void(TMindMapEditor& Sender, const TDropInformation& Drop)> OnImageDrop;

  // The open document, nil in the plain editor.
  virtual TMindMapStorage* DocumentStorage() { return nullptr; }

 protected:
  void PaintOverlays(TCairoContext& C) override;

 private:
  void StartTopicTextEdit(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State, bool AsNew);
  void BeginEdit(TMindMapElement& E, std::shared_ptr<TIWUndoState> State, TEditState EditState,
                 const std::function<TInplaceEditorElementData()>& Data);
  void InplaceEditDone(TInplaceEditResult Result, TTextFormat Format, const std::string& Text);
  void CloseEdit();
  TMindMapNode* AddTopicAt(const std::string& Text, const TFloatPoint& P);

  TInplaceEditorCore FInplace;
  std::unique_ptr<TNodeCreatorTools> FTools;
  std::shared_ptr<TIWUndoState> FPendingEdit;
  TMindMapElement* FEditedElement = nullptr;
  TPostTarget FDropPost;
};

}  // namespace iw
