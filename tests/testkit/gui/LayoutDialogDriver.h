// Driving the layout mode dialog under a display with real input: clicking its list items and
// acting once it shows with its list laid out, while its modal loop runs.
#pragma once

#include <gtkmm/window.h>

#include <functional>
#include <string>

#include "editor/gui/LayoutModeForm.h"
#include "gui/EditorGuiKit.h"

namespace iwtest {

inline bool ClickItem(iw::TLayoutModeForm& F, iw::TLayoutMode Mode, int Count = 1) {
  const int Index = F.Choice().IndexOfMode(Mode);
  Gdk::Rectangle R;
  return Index >= 0 && F.ListView.get_cell_rect(Gtk::TreeModel::Path(std::to_string(Index)), R) &&
         ClickIn(F.ListView, R, Count);
}

// Runs Action once the layout dialog is on screen with its list laid out, after giving it the
// keyboard.
class TLayoutDialogDriver : public TFormDriver<iw::TLayoutModeForm> {
 public:
  explicit TLayoutDialogDriver(std::function<void(iw::TLayoutModeForm&)> Action)
      : TFormDriver([](iw::TLayoutModeForm& F) { return F.ListView.get_allocated_width() > 1; },
                    [Action](iw::TLayoutModeForm& F) {
                      ShowAndFocus(*F.HostWindow());
                      Action(F);
                    }) {}
};

}  // namespace iwtest
