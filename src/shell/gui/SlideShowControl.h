// The slide show's controls of an editor form: the previous and next buttons over the map's
// top-left corner (shown in a slide show only), the full-screen switch in its bottom-right corner,
// the captions and pictures of the mode actions, and the steps through the slides that the
// buttons, the actions and the map's keys take.
#pragma once

#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <string_view>

#include "shell/EditorFormRules.h"

namespace iw {

class TAction;
class TImageList;
class TInspector;
class TMindMapEditorWidget;
class TSlidesForm;

// What the controls need of the form.
struct TSlideShowHost {
  TMindMapEditorWidget& Editor;
  // Its slides page runs the show.
  TInspector& Inspector;
  std::function<TAction*(std::string_view Name)> FindAction;
  std::function<TEditorUIMode()> UIMode;
  std::function<void(TEditorUIMode Mode)> SetUIMode;
};

class TSlideShowControl {
 public:
  // Puts the buttons over the map control.
  explicit TSlideShowControl(TSlideShowHost Host);
  TSlideShowControl(const TSlideShowControl&) = delete;
  TSlideShowControl& operator=(const TSlideShowControl&) = delete;

  Gtk::Button& PreviousSlideBtn() noexcept { return FPrevious; }
  Gtk::Button& NextSlideBtn() noexcept { return FNext; }
  Gtk::Button& FullScreenButton() noexcept { return FFullScreen; }

  // Starts a slide show or ends the running one.
  void Toggle();
  // The slide buttons and the map's slide keys step through the slides in a slide show only.
  void Step(void (TSlidesForm::*Step)());
  // The shown document changed: a slide show starts again, or ends without slides.
  void DocumentChanged();
  // The slide show mode ended.
  void ShowEnded();
  // The form shows Mode: the actions' captions and pictures, the buttons shown or not.
  void ApplyMode(TEditorUIMode Mode, bool ButtonsVisible);
  // The buttons step only where there is a slide to step to.
  void UpdateButtons();
  // The pictures follow the size of the tool images and the appearance.
  void UpdateImages();

 private:
  TSlideShowHost FHost;
  Gtk::Button FPrevious, FNext, FFullScreen;
  // The slide buttons' arrows (0 previous, 1 next) in 24 and 48 pixels, and the tool pictures for
  // the full-screen switch, all tinted in the presentation blue.
  std::unique_ptr<TImageList> FSmallSlideImages, FSlideImages, FFullScreenImages;
};

}  // namespace iw
