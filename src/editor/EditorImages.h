// The map editor's picture commands: picture files and the clipboard's picture into the map, and the
// full-size picture of an image opened for viewing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace iw {

class TMindMap;
class TMindMapEditor;
class TMindMapElement;
class TPicture;

// Whether a large picture from a file is stored at thumbnail size or the user is asked what becomes
// of its full-size version.
enum class TImageLinking : uint8_t { ilUnlinked, ilAskForLink };

// The key of Picture stored in Map's image store within MaxSize; empty without a store.
std::string StoreMapPicture(TMindMap& Map, const TPicture& Picture, int MaxSize);

class TEditorImages {
 public:
  explicit TEditorImages(TMindMapEditor& Editor) noexcept : FEditor(Editor) {}
  TEditorImages(const TEditorImages&) = delete;
  TEditorImages& operator=(const TEditorImages&) = delete;

  void InsertImage();
  void AddImageFromFile(TMindMapElement* Element, const std::string& FileName, TImageLinking Linking);
  void AddEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName);
  void AddLinkedEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName);
  void AddImageTopicFromFile(const std::string& FileName);
  void ChangeImageFromFile();
  void ViewLinkedImage();
  void OpenImageFile(std::string_view Link, std::string_view Key);

 private:
  TMindMapEditor& FEditor;
};

}  // namespace iw
