// The map view's hints: how a hint is cut and shown, how a link target is described, and the
// cursor and hint of whatever lies under the mouse.
#pragma once

#include <string>
#include <string_view>

#include "editor/InfiniteScrollWindow.h"
#include "foundation/Float2D.h"
#include "platform/ShortCuts.h"

namespace iw {

class TMindMapElement;
class TMindMapNode;
class TMindMapStorage;

// Cuts a hint to at most 10 lines and 512 characters with "[…]" for what was dropped, and each line
// to 128 characters.
std::string TrimHintText(std::string_view Text);

// A hint as the tooltip shows it: the title of a titled hint ("@Title|Text") and its text with
// line feeds between the lines and no empty lines before the first.
struct TDisplayHint {
  std::string Title;
  std::string Text;
};
TDisplayHint DisplayHint(std::string_view Hint);

// A stored link's target as the user knows it: with a storage the target resolved against it,
// and inside a folder provider "[provider title]" + the path below its root; without a storage
// the target itself.
std::string DescribeLinkTarget(std::string_view Target, const TMindMapStorage* Storage);
// DescribeLinkTarget of the rest of a "cloud:" link; other links as they stand.
std::string DescribeCloudPath(std::string_view Link, const TMindMapStorage* Storage);

// The cursor and hint over an element.
struct THoverInfo {
  TViewCursor Cursor;
  std::string Hint;
};

// What the view's hover depends on besides the element.
struct THoverContext {
  bool ReadOnly = false;
  // A pick mode (cross link, group border) runs: a topic's parts do not react.
  bool Picking = false;
  // The open document, nil without one.
  const TMindMapStorage* Storage = nullptr;
};

// The cursor and hint over E at map point P.
THoverInfo ElementHover(TMindMapElement& E, const TFloatPoint& P, TShiftState Shift, const THoverContext& Context);

}  // namespace iw
