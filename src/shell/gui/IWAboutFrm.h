// The About page of the preferences dialog, and the commands of the application menu that every
// editor window's menu bar carries.
#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/textview.h>

#include <optional>
#include <string>
#include <string_view>

#include "foundation/CairoSurfaces.h"
#include "foundation/gui/OptionsFrm.h"
#include "foundation/gui/SmallControlWidgets.h"

namespace iw {

class TIWAboutForm : public TOptionsForm {
 public:
  static constexpr const char* OptionsClassName = "TIWAboutForm";
  static std::string GetTitle();
  static std::string_view GetPageId() { return AboutPageId; }
  static int GetPageImageIndex() { return 0; }
  explicit TIWAboutForm(TComponent* AOwner);

  // The product picture.
  Gtk::DrawingArea Image;
  Gtk::Label EditionLbl, VersionLbl, AppStyleLabel;
  // The home page's address as a link.
  THyperLabel HomePageLbl;
  // The copyright block.
  Gtk::TextView Memo;

 private:
  std::optional<TImageSurface> FPicture;
};

// Whether the application menu shows the item of that name (the update command only when the
// registered checker supports it); false for names that are no item of that menu.
bool ApplicationMenuOffers(std::string_view Name);
// The picture of the application menu's item Name in the tool images; -1 none.
int ApplicationMenuImageIndex(std::string_view Name);
// Runs the application menu's item Name; SingleWindow is the form of the window it was chosen in
// (the application object's form decides when there is one). Errors reach the central exception
// handler. False when Name is no item of that menu.
bool RunApplicationMenuItem(std::string_view Name, bool SingleWindow);

}  // namespace iw
