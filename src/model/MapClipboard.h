// What the map document takes from the clipboard besides the parcel reader's own reading: size
// limits for data any program can publish, the clipboard's plain text, the copied map's style sheet
// key, and the free placement of pasted topics that the layout code installs.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/Float2D.h"

namespace iw {

class TMindMap;
class TMindMapNode;

// The largest selection parcel, plain text and style sheet key taken from the clipboard.
inline constexpr size_t MaxClipboardParcelBytes = size_t(64) << 20;
inline constexpr size_t MaxClipboardTextBytes = size_t(16) << 20;
inline constexpr size_t MaxClipboardStyleSheetKeyBytes = 1024;

// The selection parcel on the clipboard, up to its first NUL; empty when there is none. Raises an
// Exception with a clear message when the parcel is larger than MaxClipboardParcelBytes.
std::string ReadClipboardParcel();
// The clipboard's plain text without a leading byte-order mark, trimmed; empty when there is none.
// Raises an Exception when the text is larger than MaxClipboardTextBytes.
std::string ReadClipboardText();
// The key of the copying map's style sheet; empty when the clipboard holds none (or a key too long
// to be one).
std::string GetClipboardStyleSheetKey();

// Free placement of pasted topics outside automatic layouts. The layout code installs it; without
// it a pasted branch lands with its root on its new parent's position, a topic made from text stays
// on its parent's position and a new central theme goes to the map's centre.
struct TPastedTopicPlacement {
  // Places a pasted branch around its parent as a new topic; the subtree moves with its root.
  void (*PlaceTopicWithSubtree)(TMindMapNode& Root) = nullptr;
  void (*PlaceNewTopic)(TMindMapNode& Topic) = nullptr;
  TFloatPoint (*FindCentralThemeLocation)(const TMindMap& Map) = nullptr;
};
void SetPastedTopicPlacement(const TPastedTopicPlacement& Placement) noexcept;

// The installed placement, or the fallbacks above.
void PlacePastedBranch(TMindMapNode& Root);
void PlacePastedTopic(TMindMapNode& Topic);
TFloatPoint PastedCentralThemeLocation(const TMindMap& Map);

}  // namespace iw
