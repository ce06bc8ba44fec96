// THVColorSelectorButton: the colour field of the style editors, a push button that shows a swatch
// of its colour and opens the colour dialog when clicked. The decisions live in
// TColorSelectorState.
#pragma once

#include <cairomm/surface.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/ColorSelectors.h"

namespace Gtk {
class ColorChooserDialog;
}

namespace iw {

class THVColorSelectorButton : public Gtk::Button {
 public:
  THVColorSelectorButton();
  ~THVColorSelectorButton() override;

  TColorSelectorState& SelectorState() noexcept { return FState; }
  TColor SelectedColor() const noexcept { return FState.SelectedColor(); }
  void SetSelectedColor(TColor Value) { FState.SetSelectedColor(Value); }
  int GlyphWidth() const noexcept { return FState.GlyphWidth(); }
  void SetGlyphWidth(int Value) { FState.SetGlyphWidth(Value); }
  int GlyphHeight() const noexcept { return FState.GlyphHeight(); }
  void SetGlyphHeight(int Value) { FState.SetGlyphHeight(Value); }
  void SetNoneLook(TNoneColorLook Value) { FState.SetNoneLook(Value); }
  // A caption beside the swatch puts the swatch at the left; an empty one centres it.
  void SetCaption(const std::string& Caption);
  // The screen density changed from D to M pixels per inch (a new button already has the screen's).
  void ScaleBy(int M, int D);

  // The picture the button shows.
  Cairo::RefPtr<Cairo::ImageSurface> Swatch() const { return FSwatch; }
  // The colour dialog while it is open, else nullptr.
  Gtk::ColorChooserDialog* ColorDialog() const noexcept { return FDialog.get(); }

  // Runs first on a click, before the dialog opens.
  std::function<void()> OnClick;
  // SelectedColor changed.
  std::function<void()> OnColorChange;
  // The user confirmed a colour in the dialog (after OnColorChange).
  std::function<void()> OnColorSelected;

 protected:
  void on_clicked() override;

 private:
  void DrawSwatch();
  void OpenDialog();
  void DialogResponse(int Response);
  void FreeDialog();

  TColorSelectorState FState;
  Gtk::Image FImage;
  Cairo::RefPtr<Cairo::ImageSurface> FSwatch;
  std::unique_ptr<Gtk::ColorChooserDialog> FDialog;
};

}  // namespace iw
