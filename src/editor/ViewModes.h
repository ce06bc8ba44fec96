// The map view's modes as its parts read them: the viewer changes them (with the notifications a
// change brings), its back buffer and input dispatch only read them.
#pragma once

namespace iw {

class TMapSlide;
class TMindMapElement;
class TNodeGroup;

struct TViewModes {
  bool ReadOnly = false;
  bool SlideMode = false;
  bool InlineEditing = false;
  bool ToolsVisible = false;
  // Whether the map outside the focused slide is left out of the picture in slide mode.
  bool SlideFocus = true;
  // The document's storage is not ready: a picture over the map says so.
  bool ShowStorageOverlay = false;
  // The slide shown in slide mode.
  TMapSlide* FocusedSlide = nullptr;
  // The pick modes of the editing layer: the topic a cross link is being drawn from, and the group
  // whose border is being edited.
  TMindMapElement* CrossLinkSource = nullptr;
  TNodeGroup* EditedGroupBorder = nullptr;
};

}  // namespace iw
