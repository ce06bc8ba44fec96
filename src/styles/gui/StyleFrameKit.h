// The parts the topic, relation and text style frames share: the Custom check box of each value
// row (a plain label in its place in level-only mode) kept in step with the frame's model, the
// group boxes with one common first column, the font group, the colour button and the button that
// makes a fill transparent.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/sizegroup.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/gui/ColorSelectorButtons.h"
#include "platform/gui/ImageListViews.h"
#include "styles/StyleFrameModels.h"

namespace iw {

// The check box column of a frame: one Custom check box per value, shown from and written to the
// model's checks. All grids of a frame share the column's width, so the values line up.
template <class E>
class TStyleFrameRows {
 public:
  explicit TStyleFrameRows(TStyleFrameChecks<E>& Checks)
      : FChecks(Checks), FColumn(Gtk::SizeGroup::create(Gtk::SIZE_GROUP_HORIZONTAL)) {
    FChecks.OnCheckChanged = [this](E Attr) { ShowCheck(Attr); };
  }
  TStyleFrameRows(const TStyleFrameRows&) = delete;
  TStyleFrameRows& operator=(const TStyleFrameRows&) = delete;

  // Puts the Custom check box of Attr at the start of row Row of Grid and Value (if any) after it.
  Gtk::CheckButton& AddRow(Gtk::Grid& Grid, int Row, E Attr, const std::string& Caption, Gtk::Widget* Value) {
    auto& R = *FRows.emplace_back(std::make_unique<TRow>(Attr));
    R.Check.set_label(Caption);
    R.Check.signal_toggled().connect([this, &R] { FChecks.SetChecked(R.Attr, R.Check.get_active()); });
    R.Label.set_halign(Gtk::ALIGN_START);
    R.Label.set_valign(Gtk::ALIGN_CENTER);
    R.Label.set_no_show_all(true);
    R.Cell.pack_start(R.Check, Gtk::PACK_SHRINK);
    R.Cell.pack_start(R.Label, Gtk::PACK_SHRINK);
    AddToColumn(Grid, R.Cell, Row);
    if (Value) {
      Value->set_valign(Gtk::ALIGN_CENTER);
      Grid.attach(*Value, 1, Row);
    }
    return R.Check;
  }
  // Puts any widget into the check box column (it takes part in the common width).
  void AddToColumn(Gtk::Grid& Grid, Gtk::Widget& Widget, int Row) {
    FColumn->add_widget(Widget);
    Grid.attach(Widget, 0, Row);
  }

  Gtk::CheckButton& CheckBox(E Attr) { return Find(Attr).Check; }
  // The label that stands for the check box of Attr in level-only mode.
  Gtk::Label& LevelOnlyLabel(E Attr) { return Find(Attr).Label; }

  // Level-only mode: the level-only values show Texts (in that order of Attrs) in place of their
  // check boxes. A second call does nothing.
  void HideLevelOnlyFields(const std::vector<std::pair<E, std::string>>& Texts) {
    if (!FChecks.SetLevelOnly()) return;
    for (const auto& [Attr, Text] : Texts) {
      TRow& R = Find(Attr);
      R.Label.set_text(Text);
      R.Label.show();
      R.Check.set_no_show_all(true);
      R.Check.hide();
    }
  }

  // The check boxes show the model's checks (while it loads, so nothing is reported).
  void ShowChecks() {
    for (auto& R : FRows) R->Check.set_active(FChecks.IsChecked(R->Attr));
  }
  void ShowCheck(E Attr) { Find(Attr).Check.set_active(FChecks.IsChecked(Attr)); }

 private:
  struct TRow {
    explicit TRow(E A) : Attr(A) {}
    E Attr;
    Gtk::Box Cell{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::CheckButton Check;
    Gtk::Label Label;
  };
  TRow& Find(E Attr) {
    for (auto& R : FRows)
      if (R->Attr == Attr) return *R;
    throw std::logic_error("style frame row missing");
  }
  TStyleFrameChecks<E>& FChecks;
  Glib::RefPtr<Gtk::SizeGroup> FColumn;
  std::vector<std::unique_ptr<TRow>> FRows;
};

// A grid for the rows of a frame or group: two columns 12 px apart.
void InitFrameGrid(Gtk::Grid& Grid);
// A group box with its caption around Grid.
void InitFrameGroup(Gtk::Frame& Group, const std::string& Caption, Gtk::Grid& Grid);
// A colour button of the frames: a 48 px swatch.
void InitFrameColorButton(THVColorSelectorButton& Button);

// The button beside a fill colour that makes the fill transparent (the tool image of "no colour",
// the hint "Make transparent").
class TMakeTransparentButton : public Gtk::Button {
 public:
  TMakeTransparentButton();

 private:
  TImageListIcon FIcon;
};

// The value of a track bar beside it ("2.50").
class TTrackerLabel : public Gtk::Label {
 public:
  explicit TTrackerLabel(int Decimals);
  void Show(double Value);

 private:
  int FDecimals;
};

// The font group's controls of the topic and text frames: the four font style boxes (each caption
// in its own style) and the size list. They report the user's changes; Show does not.
class TFontGroupControls {
 public:
  TFontGroupControls();
  // Places the controls from row Row of Grid on, in its value column (column 1).
  void Attach(Gtk::Grid& Grid, int Row);
  void Show(const TFrameFont& Font);

  Gtk::CheckButton BoldCheck, ItalicCheck, StrikeThroughCheck, UnderlineCheck;
  Gtk::Label SizeLabel;
  Gtk::ComboBoxText FontSizeCombo;

  std::function<void(TFontStyles Style, bool Value)> OnStyleClick;
  std::function<void(int Size)> OnSizeChange;

 private:
  bool FShowing = false;
  Gtk::Grid FStyles;
  Gtk::Box FSizeRow{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace iw
