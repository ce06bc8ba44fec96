// Drops from other programs onto the map editor: the effect a drag gets, what a dropped text, file,
// link or picture becomes, and the menu of a dropped picture with its commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Float2D.h"
#include "platform/MainLoop.h"
#include "platform/ShortCuts.h"

namespace iw {

class TMindMapEditor;
class TMindMapNode;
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

class TEditorDrops {
 public:
  explicit TEditorDrops(TMindMapEditor& Editor) noexcept : FEditor(Editor) {}
  TEditorDrops(const TEditorDrops&) = delete;
  TEditorDrops& operator=(const TEditorDrops&) = delete;

  TDropEffect DragOver(const TDropInformation& Drop, int X, int Y);
  void DragLeave();
  void Drop(TDropInformation Drop, int X, int Y);
  void ProcessDrop(const TDropInformation& Drop);
  void LinkDroppedFile(TMindMapNode& Topic, const std::string& FileName, bool AsNewChild);
  void ShowImageDropMenu(const TDropInformation& Drop);
  void RunImageDropCommand(TImageDropCommand Command, const TDropInformation& Drop);

 private:
  TMindMapNode* AddTopicAt(const std::string& Text, const TFloatPoint& P);

  TMindMapEditor& FEditor;
  // Menus and document changes wait until the drag source has finished.
  TPostTarget FPost;
};

}  // namespace iw
