// The layout mode dialog: the layout modes as a list of pictures, and below it the direction and
// flow choices of the selected mode. The decisions are TLayoutModeChoice's; the form shows them.
#pragma once

#include <gtkmm/buttonbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/iconview.h>
#include <gtkmm/liststore.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/LayoutModeChoices.h"
#include "foundation/gui/FormEx.h"

namespace iw {

class TLayoutModeForm : public TFormEx {
 public:
  // Argument: the dialog kind in the high byte, the topic's inherited layout mode in the low byte.
  explicit TLayoutModeForm(uint16_t Argument);
  ~TLayoutModeForm() override;

  // Shows the dialog preset from Options; on OK Options takes the chosen mode, direction and flow.
  // False (and Options unchanged) when the user cancelled or closed the dialog.
  static bool ShowLayoutModeDialog(TLayoutOptions& Options, uint16_t Argument);

  void Preset(const TLayoutOptions& Options);
  const TLayoutModeChoice& Choice() const noexcept { return FChoice; }

  Gtk::IconView ListView;
  Gtk::Frame DirectionRadios, FlowRadios;
  Gtk::Button OKBtn, CancelBtn;
  // The radio buttons of a group, in the order of its values.
  const std::vector<std::unique_ptr<Gtk::RadioButton>>& DirectionButtons() const noexcept { return FDirectionButtons; }
  const std::vector<std::unique_ptr<Gtk::RadioButton>>& FlowButtons() const noexcept { return FFlowButtons; }

 private:
  struct TColumns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> Picture;
    Gtk::TreeModelColumn<Glib::ustring> Caption;
    TColumns() {
      add(Picture);
      add(Caption);
    }
  };
  void FillList();
  void SelectListItem(int Index);
  void ListSelectionChanged();
  void ShowGroups();
  void FillGroup(Gtk::Frame& Frame, Gtk::Box& Box, std::vector<std::unique_ptr<Gtk::RadioButton>>& Buttons,
                 const TLayoutChoiceGroup& Group, bool Directions);
  TLayoutModeChoice FChoice;
  TColumns FColumns;
  Glib::RefPtr<Gtk::ListStore> FStore;
  Gtk::ScrolledWindow FScroller;
  Gtk::Box FGroups{Gtk::ORIENTATION_HORIZONTAL}, FDirectionBox{Gtk::ORIENTATION_VERTICAL},
      FFlowBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::ButtonBox FButtons;
  std::vector<std::unique_ptr<Gtk::RadioButton>> FDirectionButtons, FFlowButtons;
  bool FFilling = false;
  sigc::connection FSelectionChanged;
};

}  // namespace iw
