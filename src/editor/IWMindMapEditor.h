// The editing layer of the map control: in-place text editing with its undo decision, the tool
// handles fed with the mouse, the add-child drop, the cross-link and group-border pick modes with
// their bars, check-box clicks, the action bars, and what is dropped onto the map from other
// programs with the menu of a dropped picture. The GTK widget shows the in-place edit, the bars
// and menus and converts drops; every decision lives here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/CrossLinkBars.h"
#include "editor/EditorDrops.h"
#include "editor/EditorImages.h"
#include "editor/IWMindMapViewer.h"
#include "editor/InplaceEditors.h"
#include "editor/NodeCreatorTools.h"
#include "platform/Colors.h"

namespace iw {

class TIWUndoState;
class TMindMapStorage;
struct TImageLinkData;
class TPicture;

// The floating bars of the selected element.
enum class TActionBarKind : uint8_t { abkTopic, abkImage, abkText, abkRelation };

// Where an action bar of the given size shows above an element: Anchor is the element's anchor
// point and AnchorTop the top-left corner of its anchor rectangle, both in client pixels.
struct TActionBarPlacement {
  int ScrollY = 0;  // scroll the view by this (negative) amount first, so the bar fits above
  TPoint Position;  // the bar's top-left corner in client pixels, after that scroll
};
TActionBarPlacement PlaceActionBar(const TFloatPoint& Anchor, const TFloatPoint& AnchorTop, TPoint BarSize,
                                   TPoint ClientSize) noexcept;

class TMindMapEditor : public TMindMapViewer,
                       public INodeCreatorToolsEditor,
                       public IEditorImagesHost,
                       public IEditorDropsHost {
 public:
  TMindMapEditor();
  ~TMindMapEditor() override;

  TInplaceEditorCore& InplaceEditor() noexcept { return FInplace; }
  TNodeCreatorTools& Tools() noexcept { return *FTools; }

  // ---- In-place editing (the commands are the viewer's EditSelected and EditNewText)
  void EditNewText(TNewTextEdit Edit) override { TMindMapViewer::EditNewText(std::move(Edit)); }
  void EditNodeText(TMindMapNode* Node) override;
  void EditNodeTextUndoable(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State) override;
  void OpenInplaceEditor(TMindMapText* Text, std::shared_ptr<TIWUndoState> State, bool SelectAll) override;
  void CloseInplaceEditor() override;
  void CommitInplaceEdit() override;

  void EditorOptionsChanged() override;

  // ---- Modes, each with its bar over the control while it lasts
  void BeginCrossLinkMode();
  void EndCrossLinkMode() override;
  void BeginGroupBorderMode() override;
  void EndGroupBorderMode() override;
  bool ModeBarShown(TModeBarKind Kind) const noexcept { return FModeBars[static_cast<int>(Kind)]; }
  // The owner shows the bar of a mode, or hides and releases it; the bar's close button ends the
  // mode (EndCrossLinkMode, EndGroupBorderMode).
  std::function<void(TMindMapEditor& Sender, TModeBarKind Kind, bool Visible)> OnModeBar;

  // A plain check box toggles; a progress check box asks the owner for its menu (the owner
  // form's "CheckboxPopup") at client point (X, Y).
  bool ClickCheckbox(TMindMapNode& Node, int X, int Y) override;
  std::function<void(TMindMapEditor& Sender, TMindMapNode& Topic, int X, int Y)> OnCheckboxPopup;

  // The bar of the primary selected element; the owner shows it (the editor form's actions fill
  // the bars).
  void ShowActionBar() override;
  void ShowNoteEditor() override { TMindMapViewer::ShowNoteEditor(); }
  std::function<void(TMindMapEditor& Sender, TActionBarKind Kind, TMindMapElement& Element, bool MultiSelection)>
      OnShowActionBar;

  // ---- Tool handles
  void DropAddChildTool(const TFloatPoint& P) override;
  void DragAddChildTool(TToolId Id) override;
  void ShowToolMenu(TToolId Id, const TFloatPoint& P) override { TMindMapViewer::ShowToolMenu(Id, P); }
  TNodeCreatorTools* GetNodeCreatorTools() override { return FTools.get(); }
  // Reconnects the selected cross link's end, or moves a parent relation's child below the topic.
  void DropRelationEnd(TToolId Id, const TFloatPoint& P) override;
  void DragRelationEnd(TToolId) override { Invalidate(); }
  void UpdateToolsVisibility() override;
  void LayoutChanged(TMindMapElement* Element) override;
  void CancelInteraction() override;

  // F2 edits the selected text, Tab adds a child (the keys the editor window binds to its actions
  // otherwise); the rest goes to the viewer.
  bool KeyDown(uint8_t Key, TShiftState Shift) override;
  // A character typed on the map: the selected topic or free text opens for editing, so that the
  // character (which the caller then hands to the edit) starts its new text instead of being lost.
  // False when nothing opened: no single text element selected, read-only, a slide show, an edit
  // already open.
  bool StartEditByTyping();
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // ---- Drops from other programs: the effect of a drag at a client point (highlighting the topic
  // under it), the drop, processed later on the main loop, and the chosen entry of the menu of a
  // dropped picture, which the owner shows at the client point it is given.
  TEditorDrops& Drops() noexcept { return FDrops; }
  std::function<void(TMindMapEditor& Sender, std::shared_ptr<const TDropInformation> Drop,
                     const std::vector<TImageDropMenuItem>& Items, TPoint ClientPoint)>
      OnImageDropMenu;

  // ---- Pictures from files and the clipboard (TCustomImageHandler does the work). Each command
  // ends the interaction first and, when an element is given, selects it, so that it works on the
  // selection; a failure leaves the map and its undo list as they were.
  TEditorImages& Images() noexcept { return FImages; }
  void InsertImage() override { FImages.InsertImage(); }
  // The full-size picture of the selected image, or of the selected topic's embedded image.
  void ViewLinkedImage() override { FImages.ViewLinkedImage(); }

  // The link dialog for a large picture: true on OK with Data's choice filled in. Without it large
  // pictures that would need the question are not inserted.
  std::function<bool(TMindMapEditor& Sender, TImageLinkData& Data)> OnQueryImageLink;
  // The shared "Select Image" dialog; nothing when the user cancelled.
  std::function<std::optional<std::string>(TMindMapEditor& Sender)> OnSelectImageFile;
  // The program's own image preview window for a picture file.
  std::function<void(TMindMapEditor& Sender, const std::string& FileName)> OnShowImagePreview;

 protected:
  void PaintOverlays(TCairoContext& C) override;

 private:
  // What the picture commands and drops ask of the editor.
  TMindMap& PictureMap() override { return MindMap(); }
  TMindMapStorage* PictureDocument() const override { return DocumentStorage(); }
  bool QueryImageLink(TImageLinkData& Data) override;
  std::optional<std::string> SelectImageFile() override;
  bool ShowImagePreview(const std::string& FileName) override;
  void OpenImageLink(const std::string& Url) override;
  void RequestImageDropMenu(std::shared_ptr<const TDropInformation> Drop, const std::vector<TImageDropMenuItem>& Items,
                            TPoint ClientPoint) override;

  void StartTopicTextEdit(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State, bool AsNew);
  void BeginEdit(TMindMapElement& E, std::shared_ptr<TIWUndoState> State, TEditState EditState, bool IsNew,
                 const std::function<TInplaceEditorElementData()>& Data);
  void SetModeBar(TModeBarKind Kind, bool Visible);
  void InplaceEditDone(TInplaceEditResult Result, TTextFormat Format, const std::string& Text);
  void CloseEdit();

  TInplaceEditorCore FInplace;
  std::unique_ptr<TNodeCreatorTools> FTools;
  std::shared_ptr<TIWUndoState> FPendingEdit;
  TMindMapElement* FEditedElement = nullptr;
  bool FEditedIsNew = false;
  bool FModeBars[2] = {false, false};
  TEditorDrops FDrops{{*this, Transform(), *this, *this}};
  TEditorImages FImages{*this, *this};
};

}  // namespace iw
