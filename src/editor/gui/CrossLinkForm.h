// The mode bar over the map editor: a borderless, semi-transparent popup with a title, a one-line
// instruction and a close button that ends the mode. It never takes the keyboard focus.
#pragma once

#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

#include "editor/CrossLinkBars.h"
#include "foundation/gui/FormEx.h"
#include "foundation/gui/ImageSpeedButtons.h"

namespace iw {

class TCrossLinkForm : public TFormEx {
 public:
  // PopupParent: the window of the editor control, which the bar stays above.
  explicit TCrossLinkForm(Gtk::Window* PopupParent = nullptr);
  ~TCrossLinkForm() override;

  // Sets both labels and sizes the bar to them.
  void SetTexts(const std::string& Title, const std::string& Message);
  void SetKind(TModeBarKind Kind);
  // Places the bar on the top centre of Control and shows it without taking the focus.
  void ShowOver(Gtk::Widget& Control);
  void PlaceOver(Gtk::Widget& Control);
  Gtk::Window& BarWindow() noexcept { return FWindow; }

  // The close button was clicked (the sender is the bar); the owner ends its mode and frees the bar.
  std::function<void(TCrossLinkForm& Sender)> OnClose;

  Gtk::EventBox CaptionPanel;
  TImageSpeedButton CloseBtn;
  Gtk::Label TitleLbl, MessageLbl;

 private:
  void Arrange();
  TCrossLinkBarState FState;
  Gtk::Window FWindow{Gtk::WINDOW_POPUP};
  Gtk::Fixed FPanelFixed, FMessageFixed;
};

}  // namespace iw
