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
#include <vector>

#include "editor/CrossLinkBars.h"
#include "editor/IWMindMapViewer.h"
#include "editor/InplaceEditors.h"
#include "editor/NodeCreatorTools.h"
#include "platform/Colors.h"

namespace iw {

class TIWUndoState;
class TMindMapStorage;
struct TImageLinkData;
class TPicture;

enum class TDropKind : uint8_t { dkPicture, dkText, dkFile, dkImageFile, dkLink };

// One drop from another program.
struct TDropInformation {
  TDropKind Kind = TDropKind::dkText;
  // A dropped file's path, or a dropped link's text.
  std::string FileName;
  std::string Text;
  // The picture of a picture drop, or of an image file once it was read.
  std::shared_ptr<TPicture> Picture;
  TFloatPoint DropPoint;
  TShiftState Shift;

  // A picture of a file is read again from the file within Limit pixels, turned upright by its
  // orientation tag.
  void ReloadPicture(int Limit);
};

// Whether a large picture from a file is stored at thumbnail size or the user is asked what becomes
// of its full-size version.
enum class TImageLinking : uint8_t { ilUnlinked, ilAskForLink };

// The drop effect a drag over the map gets.
enum class TDropEffect : uint8_t { deNone, deCopy, deLink };

// The first file of a list becomes the drop: a picture file or another file.
TDropInformation DropInformationForFile(const std::string& FileName);

// The commands of the menu shown for a dropped picture; the values are the entries' tags.
enum class TImageDropCommand : uint8_t {
  idcAddImage = 0,
  idcAddImageInTopic = 1,
  idcAddLinkedImageInTopic = 2,
  idcAddTopicWithImage = 3,
  idcAddIcon = 4,
  idcLinkToImageFile = 5,
  idcLinkChildToImageFile = 6,
};

struct TImageDropMenuItem {
  TImageDropCommand Command = TImageDropCommand::idcAddImage;
  std::string Caption;
  bool Separator = false;
};

// What the image drop menu depends on.
struct TImageDropSituation {
  bool TopicUnderPoint = false;
  bool TopicSelected = false;  // after the target was fixed
  bool HasFileName = false;
  bool CanLinkImages = false;  // a document is open, beside which a full-size picture can be kept
};
// The menu's entries in their order: the topic's own entries when a topic lies under the drop
// point, "Add Image" while a topic is selected, "Add Topic with Image" without a topic under the
// point, and the two links to the file when a topic is under the point and the drop has a file.
std::vector<TImageDropMenuItem> ImageDropMenuItems(const TImageDropSituation& S);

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
  // A dropped picture or picture file: fixes the target (the topic under the drop point, else the
  // primary selected element's topic) and asks the owner to show the menu at the client point.
  void ShowImageDropMenu(const TDropInformation& Drop);
  std::function<void(TMindMapEditor& Sender, std::shared_ptr<const TDropInformation> Drop,
                     const std::vector<TImageDropMenuItem>& Items, TPoint ClientPoint)>
      OnImageDropMenu;
  // The chosen entry of that menu.
  void RunImageDropCommand(TImageDropCommand Command, const TDropInformation& Drop);

  // ---- Pictures from files and the clipboard (TCustomImageHandler does the work). Each command
  // ends the interaction first and, when an element is given, selects it, so that it works on the
  // selection; a failure leaves the map and its undo list as they were.
  void InsertImage() override;
  void AddImageFromFile(TMindMapElement* Element, const std::string& FileName, TImageLinking Linking);
  void AddEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName);
  void AddLinkedEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName);
  void AddImageTopicFromFile(const std::string& FileName);
  // Asks for a picture file and puts it into the selected image.
  void ChangeImageFromFile();
  // The full-size picture of the selected image, or of the selected topic's embedded image.
  void ViewLinkedImage() override;
  // Opens a linked picture: Link (a path, a "cloud://" link relative to the document or a
  // "map_images://" key of the map's store), else the store's file of Key.
  void OpenImageFile(std::string_view Link, std::string_view Key);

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
  void StartTopicTextEdit(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State, bool AsNew);
  void BeginEdit(TMindMapElement& E, std::shared_ptr<TIWUndoState> State, TEditState EditState, bool IsNew,
                 const std::function<TInplaceEditorElementData()>& Data);
  void SetModeBar(TModeBarKind Kind, bool Visible);
  // The key of the picture stored in the map's image store within MaxSize; empty without a store.
  std::string StorePicture(const TPicture& Picture, int MaxSize);
  void InplaceEditDone(TInplaceEditResult Result, TTextFormat Format, const std::string& Text);
  void CloseEdit();
  TMindMapNode* AddTopicAt(const std::string& Text, const TFloatPoint& P);

  TInplaceEditorCore FInplace;
  std::unique_ptr<TNodeCreatorTools> FTools;
  std::shared_ptr<TIWUndoState> FPendingEdit;
  TMindMapElement* FEditedElement = nullptr;
  bool FEditedIsNew = false;
  bool FModeBars[2] = {false, false};
  TPostTarget FDropPost;
};

}  // namespace iw
