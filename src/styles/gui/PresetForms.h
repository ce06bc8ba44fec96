// The preset dialogs: the title and the style of one topic, label or relation preset, edited in
// the matching style frame. OK writes both into the preset, Cancel changes nothing.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <string>

#include "styles/StylePresets.h"
#include "styles/gui/NodeStyleFrames.h"
#include "styles/gui/RelationStyleFrames.h"
#include "styles/gui/TextStyleFrames.h"

namespace iw {

// What the three dialogs share: the title row above the frame and OK/Cancel below it.
class TStylePresetForm : public Gtk::Dialog {
 public:
  Gtk::Label TitleLabel;
  Gtk::Entry TitleEdit;
  Gtk::Button* OKBtn = nullptr;
  Gtk::Button* CancelBtn = nullptr;

 protected:
  // Owner: the window the dialog stays over; without one, the window the user works in.
  TStylePresetForm(const std::string& Caption, Gtk::Window* Owner);
  // Places the style frame below the title row.
  void Embed(Gtk::Widget& Frame);

 private:
  Gtk::Box FTitleRow{Gtk::ORIENTATION_HORIZONTAL};
};

// "Topic Style Preset"; it opens where the user last left it.
class TNodePresetForm : public TStylePresetForm {
 public:
  explicit TNodePresetForm(Gtk::Window* Owner = nullptr);
  // True when the user pressed OK; the preset then holds the new title and style.
  static bool Execute(TNodeStylePreset& Preset, Gtk::Window* Owner = nullptr);
  // Keeps the dialog's place for the next time.
  void SaveBounds();
  TNodeStyleFrame Frame;
};

// "Label Style Preset".
class TTextPresetForm : public TStylePresetForm {
 public:
  explicit TTextPresetForm(Gtk::Window* Owner = nullptr);
  static bool Execute(TTextStylePreset& Preset, Gtk::Window* Owner = nullptr);
  TTextStyleFrame Frame;
};

// "Relation Style Preset".
class TRelationPresetForm : public TStylePresetForm {
 public:
  explicit TRelationPresetForm(Gtk::Window* Owner = nullptr);
  static bool Execute(TRelationStylePreset& Preset, Gtk::Window* Owner = nullptr);
  TRelationStyleFrame Frame;
};

}  // namespace iw
