// The pickers of the style frames: a drop-down list whose items show a tool icon beside their
// caption, the font size list and the track bars with the style scales. Every picker works by
// keyboard (arrows, Home/End, Alt+Down opens the list) as well as by mouse.
#pragma once

#include <gtkmm/comboboxtext.h>
#include <gtkmm/scale.h>

#include <memory>

#include "styles/StylingUtils.h"

namespace iw {

// A drop-down list of icon + caption items; the item index is the enumeration value. The icons
// come from the screen-level tool image list and follow changes of its size.
class TIconCombo : public Gtk::ComboBox {
 public:
  TIconCombo();
  ~TIconCombo() override;
  // Replaces the items (the selection is cleared).
  void SetItems(const std::vector<TStyleChoice>& Items);
  int ItemCount() const;
  // -1 when nothing is chosen.
  int ItemIndex() const;
  // Choosing by code fires signal_changed like a user's choice; owners guard with a loading flag.
  void SetItemIndex(int Index);
  // The caption of an item ("" outside the list).
  std::string ItemCaption(int Index) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Fillers: the items of one enumeration in value order.
void FillArrowStyleCombo(TIconCombo& Combo, bool TargetEnd);
void FillLineStyleCombo(TIconCombo& Combo);
void FillPathStyleCombo(TIconCombo& Combo);
void FillBorderStyleCombo(TIconCombo& Combo);
void FillGroupBorderStyleCombo(TIconCombo& Combo);
void FillStrokeStyleCombo(TIconCombo& Combo);
void FillTextAlignCombo(TIconCombo& Combo);
void FillCalloutCombo(TIconCombo& Combo);

// The font size list: "6 pt" to "30 pt".
void FillFontSizeCombo(Gtk::ComboBoxText& Combo);
// The chosen size; DefaultComboFontSize when nothing is chosen.
int GetComboFontSize(const Gtk::ComboBoxText& Combo);
void SetComboFontSize(Gtk::ComboBoxText& Combo, int Size);

// Track bars: a horizontal scale with integer positions, marks at the ticks, no drawn value, a
// 20 px slider, and Left/Right/Page keys stepping by one position and by one tick.
void InitTracker(Gtk::Scale& Scale, const TTrackerScale& Range);
int TrackerPosition(const Gtk::Scale& Scale);
void SetTrackerPosition(Gtk::Scale& Scale, int Position);
void InitBorderWidthTracker(Gtk::Scale& Scale);
double GetBorderWidthTracker(const Gtk::Scale& Scale);
void SetBorderWidthTracker(Gtk::Scale& Scale, double Width);
void InitPaddingTracker(Gtk::Scale& Scale);
void InitGroupBorderWidthTracker(Gtk::Scale& Scale);
double GetGroupBorderWidthTracker(const Gtk::Scale& Scale);
void SetGroupBorderWidthTracker(Gtk::Scale& Scale, double Width);
void InitLineWidthTracker(Gtk::Scale& Scale);
double GetLineWidthTracker(const Gtk::Scale& Scale);
void SetLineWidthTracker(Gtk::Scale& Scale, double Width);

// The value label of a track bar: the number with Decimals decimals in the user's number format.
std::string FormatTrackerValue(double Value, int Decimals);

}  // namespace iw
