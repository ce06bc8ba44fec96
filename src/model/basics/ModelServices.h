// What the map model takes from the rest of the program (the editor preferences it reads), and the
// plain text of marked-up texts. Each has a working default so that the model runs, and its tests
// run, without the program around it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/basics/ImageClipShapes.h"

namespace iw {

// The editor preferences that topics and the layout read. The editor keeps them in step with its
// own options; the defaults are the editor's defaults.
struct TModelEditorPreferences {
  bool AutoTextAlignment = true;
  bool TopicsHaveHideTool = false;
  bool TopicsHaveResizeTool = false;
  bool UseDefaultWrap = true;
  bool CenterConnectedCTs = false;
  // The clip shape of new and changed pictures.
  TImageClipShape ImageClipping = TImageClipShape::icsRectangle;
};
TModelEditorPreferences& EditorPreferences();

// Text formats of topics, notes and free texts.
enum TTextFormat : uint8_t { tfMarkdown = 0, tfPlain = 1, tfRichText = 2 };

// The plain text of a text in its format: markdown and backslash markup without their markers.
std::string FilterMarkupText(TTextFormat Format, std::string_view Text);
// The same into Plain, which keeps its room: a text filtered again allocates nothing.
void FilterMarkupText(TTextFormat Format, std::string_view Text, std::string& Plain);

}  // namespace iw
