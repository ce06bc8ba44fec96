// Clicks on the parts of a topic (its link icon, its note marker) in an editor form's canvas, with
// the real pointer.
#pragma once

#include <gtkmm/window.h>

#include <cmath>
#include <string>

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMapsNodes.h"
#include "shell/gui/MindMapEditorFrm.h"

namespace iwtest {

// A point over Part of topic T in window coordinates, found by scanning the topic's bounds.
inline bool PartInWindow(iw::TMindMapEditorForm& Form, Gtk::Window& Window, const iw::TMindMapNode& T,
                         iw::TNodeHitPart Part, int& X, int& Y) {
  iw::TStorageMindMapEditor& Editor = Form.Editor();
  const iw::TFloatRect B = T.Bounds();
  for (double MY = B.Top; MY < B.Bottom(); MY += 0.5)
    for (double MX = B.Left; MX < B.Right(); MX += 0.5) {
      const iw::TFloatPoint C = Editor.Transform().MapToClient({MX, MY});
      const int CX = static_cast<int>(std::lround(C.X)), CY = static_cast<int>(std::lround(C.Y));
      if (T.HitTestPart(Editor.Transform().ClientToMap({double(CX), double(CY)})) != Part) continue;
      return Form.EditorControl().Canvas().translate_coordinates(Window, CX, CY, X, Y);
    }
  return false;
}

// Moves the pointer over Part of topic T and clicks it.
inline bool ClickPart(iw::TMindMapEditorForm& Form, Gtk::Window& Window, const iw::TMindMapNode& T,
                      iw::TNodeHitPart Part) {
  int X = 0, Y = 0;
  if (!PartInWindow(Form, Window, T, Part, X, Y)) return false;
  return Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}) &&
         Xdotool({"click", "1"});
}

}  // namespace iwtest
