// The brainstorm bar: a small semi-transparent bar over the top-right corner of the map in which the
// user types one idea after the other; each line confirmed with Enter becomes a new central theme,
// selected and scrolled into view, and the input empties for the next one. Esc on an empty input
// or the close button hides the bar and gives the map the focus back.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>

#include <memory>

#include "foundation/gui/ImageSpeedButtons.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

class TEntrySpelling;
class TImageSizeObserver;
class TStorageMindMapEditor;

class TBrainstormForm : public Gtk::Frame {
 public:
  // Editor: the map control; Canvas: its widget, which takes the focus when the bar hides.
  TBrainstormForm(TStorageMindMapEditor& Editor, Gtk::Widget& Canvas);
  ~TBrainstormForm() override;

  // Lays the bar out, empties the input and shows the bar; the input takes the focus once the bar
  // shows.
  void ShowBar();
  // Hides the bar; with FocusMap the map control takes the focus.
  void HideBar(bool FocusMap);
  // The input's line as a new central theme (nothing for a read-only map or a blank line).
  void AddIdea();

  TImageListIcon IdeaImage;
  Gtk::Entry InputEdit;
  TImageSpeedButton CloseBtn;
  // The input's live spelling; nullptr when the program checks no spelling.
  TEntrySpelling* Spelling() const noexcept { return FSpelling.get(); }

 private:
  void LayoutBar();
  void UpdateImages();
  bool InputKeyDown(GdkEventKey* Event);

  TStorageMindMapEditor& FEditor;
  Gtk::Widget& FCanvas;
  Gtk::Box FRow{Gtk::ORIENTATION_HORIZONTAL};
  std::unique_ptr<TImageSizeObserver> FImageObserver;
  std::unique_ptr<TEntrySpelling> FSpelling;
  sigc::connection FPostedFocus;
};

}  // namespace iw
