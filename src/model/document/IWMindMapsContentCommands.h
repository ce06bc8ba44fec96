// The content commands of a map: topic texts, numbering, style sheet and layout, icons, links,
// check boxes, dates and pictures. Each is one undoable step under its caption.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/document/IWMindMapsCommands.h"

namespace iw {

class TMapContentCommands : public TMapCommandFamily {
 public:
  explicit TMapContentCommands(TMindMap& Map) noexcept : TMapCommandFamily(Map) {}

  void SetNodeText(TMindMapNode* Node, std::string_view Text, TTextFormat Format);
  void SetAutoNumbering(TAutoNumberingStyle Style);
  void SetStyleSheetKey(std::string_view Key);
  void SetLayout(const TLayoutOptions& Options);
  void SetDefaultWordWrap();
  void SetIcon(std::string_view IconName);
  void RemoveLink();
  TMindMapNode* LinkToDocument(TMindMapNode* Node, std::string_view FileName, TLinkTarget Target);
  void SetCheckboxMode(TCheckboxMode Mode, int Value);
  void ToggleChecked();
  void ResetCheckboxState();
  void SetDate(double Date);
  void ClearDate();
  // Pictures pasted or dropped: a new topic showing the picture, under the primary topic or as a
  // central theme; nil when something else than a topic is selected.
  TMindMapNode* AddImageTopic(std::string_view ImageKey, const TImageSource* Source);
  // A picture above each selected topic; a Scale of 0 or less takes the density scale. Gives the
  // first one, nil when no topic is selected or Name is empty.
  TMindMapImage* AddImage(std::string_view Name, std::string_view Thumbnail, const TImageSource* Source, double Scale,
                          std::string_view Link);
  void ChangeImage(TMindMapImage* Image, std::string_view Name, const TImageSource* Source, std::string_view Link,
                   std::string_view Thumbnail);
  // An empty key removes the selected topics' pictures.
  void SetEmbeddedImage(std::string_view ImageKey, const TImageSource* Source, std::string_view Link);
  void DetachEmbeddedImage();
  void EmbedImage();
  void SetImageClip(TImageClipShape Clip);
  void TogglePositionLock();
};

}  // namespace iw
