// The map editor's picture commands: picture files and the clipboard's picture into the map, and the
// full-size picture of an image opened for viewing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/CustomImageHandlers.h"

namespace iw {

class IMindMapEditor;
class TMindMap;
class TMindMapElement;
class TPicture;

// Whether a large picture from a file is stored at thumbnail size or the user is asked what becomes
// of its full-size version.
enum class TImageLinking : uint8_t { ilUnlinked, ilAskForLink };

// The key of Picture stored in Map's image store within MaxSize; empty without a store.
std::string StoreMapPicture(TMindMap& Map, const TPicture& Picture, int MaxSize);

// What the picture commands ask of the editor beyond picture handling: the windows and dialogs of
// the program around it.
class IEditorImagesHost : public IPictureHost {
 public:
  // The shared "Select Image" dialog; nothing when the user cancelled or there is none.
  virtual std::optional<std::string> SelectImageFile() = 0;
  // The program's own image preview window for a picture file; false when there is none.
  virtual bool ShowImagePreview(const std::string& FileName) = 0;
  // A picture's link that is a web address.
  virtual void OpenImageLink(const std::string& Url) = 0;

 protected:
  ~IEditorImagesHost() = default;
};

class TEditorImages {
 public:
  // View: the view whose interaction a command ends first.
  TEditorImages(IMindMapEditor& View, IEditorImagesHost& Host) noexcept : FView(View), FHost(Host) {}
  TEditorImages(const TEditorImages&) = delete;
  TEditorImages& operator=(const TEditorImages&) = delete;

  void InsertImage();
  void AddImageFromFile(TMindMapElement* Element, const std::string& FileName, TImageLinking Linking);
  void AddEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName);
  void AddLinkedEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName);
  void AddImageTopicFromFile(const std::string& FileName);
  // Asks for a picture file and puts it into the selected image.
  void ChangeImageFromFile();
  void ViewLinkedImage();
  // Opens a linked picture: Link (a path, a "cloud://" link relative to the document or a
  // "map_images://" key of the map's store), else the store's file of Key.
  void OpenImageFile(std::string_view Link, std::string_view Key);

 private:
  TMindMap& Map() const noexcept { return FHost.PictureMap(); }

  IMindMapEditor& FView;
  IEditorImagesHost& FHost;
};

}  // namespace iw
