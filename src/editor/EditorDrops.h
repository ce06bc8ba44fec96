// Drops from other programs onto the map editor: the effect a drag gets, what a dropped text, file,
// link or picture becomes, and the menu of a dropped picture with its commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Float2D.h"
#include "platform/MainLoop.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"

namespace iw {

class IPictureHost;
class TMindMap;
class TMindMapNode;
class TMindMapViewer;
class TPicture;
class TViewTransform;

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

// What drops ask of the window around the editor: the menu of a dropped picture at a client point.
class IEditorDropsHost {
 public:
  virtual void RequestImageDropMenu(std::shared_ptr<const TDropInformation> Drop,
                                    const std::vector<TImageDropMenuItem>& Items, TPoint ClientPoint) = 0;

 protected:
  ~IEditorDropsHost() = default;
};

// The editor's pieces drops work with.
struct TEditorDropsParts {
  // The view dropped on: whether it is read-only, its repaint, the end of its interaction and of its
  // text edit, showing its selection.
  TMindMapViewer& View;
  const TViewTransform& Transform;
  IPictureHost& Pictures;
  IEditorDropsHost& Host;
};

class TEditorDrops {
 public:
  explicit TEditorDrops(const TEditorDropsParts& Parts) noexcept : FParts(Parts) {}
  TEditorDrops(const TEditorDrops&) = delete;
  TEditorDrops& operator=(const TEditorDrops&) = delete;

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
  // primary selected element's topic) and asks the host to show the menu at the client point.
  void ShowImageDropMenu(const TDropInformation& Drop);
  // The chosen entry of that menu.
  void RunImageDropCommand(TImageDropCommand Command, const TDropInformation& Drop);

 private:
  TMindMapNode* AddTopicAt(const std::string& Text, const TFloatPoint& P);
  TMindMap& Map() const noexcept;
  TFloatPoint ClientToMap(int X, int Y) const noexcept;

  TEditorDropsParts FParts;
  // Menus and document changes wait until the drag source has finished.
  TPostTarget FPost;
};

}  // namespace iw
