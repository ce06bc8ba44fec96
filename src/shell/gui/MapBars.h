// The bars an editor form lays over its map: the map search bar over the top-left corner and the
// brainstorm bar over the top-right one, each made at its first use; and the style presets browser
// for the selected element. The bars keep their keys while they hold the keyboard.
#pragma once

#include <memory>

namespace Gtk {
class Widget;
}

namespace iw {

class TBrainstormForm;
class TMapSearchForm;
class TMindMapEditorWidget;

class TMapBars {
 public:
  explicit TMapBars(TMindMapEditorWidget& Editor);
  // The bars lie over the control: they go before it.
  ~TMapBars();
  TMapBars(const TMapBars&) = delete;
  TMapBars& operator=(const TMapBars&) = delete;

  // nullptr before the first "Search Mind Map".
  TMapSearchForm* SearchBar() const noexcept { return FSearchBar.get(); }
  void ShowSearch();
  void HideSearch();
  // nullptr before the first "Brainstorm".
  TBrainstormForm* BrainstormBar() const noexcept { return FBrainstormBar.get(); }
  void ShowBrainstorm();
  // The presets browser for the primary selected element; choosing a preset applies it to the
  // selection.
  void ShowStylePresets();
  // Whether Focus lies in one of the bars.
  bool HoldsFocus(Gtk::Widget& Focus) const;

 private:
  TMindMapEditorWidget& FEditor;
  std::unique_ptr<TMapSearchForm> FSearchBar;
  std::unique_ptr<TBrainstormForm> FBrainstormBar;
};

}  // namespace iw
