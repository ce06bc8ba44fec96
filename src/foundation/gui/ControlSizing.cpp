// Caption-driven sizes and window helpers.
#include "foundation/gui/ControlSizing.h"

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/textview.h>
#include <pangomm/layout.h>

#include <algorithm>

#include "platform/Screen.h"

namespace iw {

namespace {

// Measures widgets and captions and turns the results into size requests, so that controls fit
// their translated text. GetIdealButtonWidth and GetTextWidth supply most measurements; the
// methods for whole containers visit the buttons through ForEachButton. Allocated sizes mean
// something only after the widget has been laid out, so results built on them depend on when they
// are called. The current width is therefore the larger of request and allocation, where an unset
// request counts as -1. The remaining helpers deal with read-only edits, opacity and focus.
int CurrentWidth(Gtk::Widget& W) {
  int Requested = 0, Height = 0;
  W.get_size_request(Requested, Height);
  return std::max(Requested, W.get_allocated_width());
}

// Walks the children depth first. A button is reported but not entered, and check and radio
// buttons are reported too, since they derive from Gtk::Button.
void ForEachButton(Gtk::Container& C, const std::function<void(Gtk::Button&)>& F) {
  for (Gtk::Widget* W : C.get_children()) {
    if (auto* B = dynamic_cast<Gtk::Button*>(W))
      F(*B);
    else if (auto* Inner = dynamic_cast<Gtk::Container*>(W))
      ForEachButton(*Inner, F);
  }
}

}  // namespace

int GetIdealButtonWidth(Gtk::Widget& Control) {
  // A push button with neither text nor image has nothing to measure. RadioButton derives from
  // CheckButton, so the one cast exempts both kinds.
  if (auto* B = dynamic_cast<Gtk::Button*>(&Control);
      B && !dynamic_cast<Gtk::CheckButton*>(B) && B->get_label().empty() && !B->get_image())
    return CurrentWidth(Control);
  return NaturalWidth(Control);
}

int AdjustButtonWidth(Gtk::Widget& Control) {
  const int W = std::max(CurrentWidth(Control), GetIdealButtonWidth(Control));
  // set_size_request sets both dimensions at once, so the height request is read first and passed
  // back unchanged.
  int Height = -1, Ignored = 0;
  Control.get_size_request(Ignored, Height);
  Control.set_size_request(W, Height);
  return W;
}

int AdjustButtonWidths(Gtk::Container& Container) {
  int Widest = 0;
  ForEachButton(Container, [&](Gtk::Button& B) {
    int Ignored = 0, Height = -1;
    B.get_size_request(Ignored, Height);
    // GTK counts a size request into the preferred width, so the old one is cleared before
    // measuring. A button that needs 80 but has a request of 120 would otherwise measure 120 and
    // never get narrower.
    B.set_size_request(-1, Height);
    const int W = GetIdealButtonWidth(B);
    B.set_size_request(W, Height);
    Widest = std::max(Widest, W);
  });
  return Widest;
}

int AdjustGroupBoxWidth(Gtk::Frame& GroupBox) {
  int Widest = 0, LargestLeft = 0;
  ForEachButton(GroupBox, [&](Gtk::Button& B) {
    B.set_size_request(-1, -1);
    const int W = GetIdealButtonWidth(B);
    B.set_size_request(W, -1);
    Widest = std::max(Widest, W);
    LargestLeft = std::max(LargestLeft, B.get_allocation().get_x() - GroupBox.get_allocation().get_x());
  });
  // The largest left offset serves as the margin on both sides: a widest button of 90 at offset 12
  // gives 90 + 2 * 12 = 114, unless the caption needs more.
  const int W = std::max(Widest + 2 * LargestLeft, GetGroupBoxCaptionWidth(GroupBox));
  GroupBox.set_size_request(W, -1);
  return W;
}

int GetTextWidth(Gtk::Widget& Control, std::string_view Text) {
  if (Text.empty()) return 0;
  auto Layout = Control.create_pango_layout(std::string(Text));
  int W = 0, H = 0;
  Layout->get_pixel_size(W, H);
  return W;
}

// A widget that is not a label, button or frame gives 0.
int GetControlTextWidth(Gtk::Widget& Control) {
  if (auto* L = dynamic_cast<Gtk::Label*>(&Control)) return GetTextWidth(Control, L->get_text().raw());
  if (auto* B = dynamic_cast<Gtk::Button*>(&Control)) return GetTextWidth(Control, B->get_label().raw());
  if (auto* F = dynamic_cast<Gtk::Frame*>(&Control)) return GetTextWidth(Control, F->get_label().raw());
  return 0;
}

int GetGroupBoxCaptionWidth(Gtk::Frame& GroupBox) {
  return GetControlTextWidth(GroupBox) + 2 * ScaleToScreen(8);
}

int GetRadioGroupIdealWidth(Gtk::Frame& RadioGroup) {
  int Widest = 0;
  ForEachButton(RadioGroup, [&](Gtk::Button& B) {
    if (dynamic_cast<Gtk::RadioButton*>(&B)) Widest = std::max(Widest, GetIdealButtonWidth(B));
  });
  return std::max(Widest + 2 * ScaleToScreen(8), GetGroupBoxCaptionWidth(RadioGroup));
}

namespace {

// Reads column 0 of the model as text, which is where Gtk::ComboBoxText keeps its items by
// default. A missing model or an empty list gives 0.
int WidestItem(Gtk::ComboBoxText& ComboBox) {
  int Widest = 0;
  auto Model = ComboBox.get_model();
  if (!Model) return 0;
  for (const auto& Row : Model->children()) {
    Glib::ustring Text;
    Row.get_value(0, Text);
    Widest = std::max(Widest, GetTextWidth(ComboBox, Text.raw()));
  }
  return Widest;
}

}  // namespace

int GetComboItemsWidth(Gtk::ComboBoxText& ComboBox) {
  return WidestItem(ComboBox) + ScaleToScreen(24);
}

int AdjustComboDropDownWidth(Gtk::ComboBoxText& ComboBox, int Extra) {
  const int Widest = WidestItem(ComboBox);
  const int Needed = Extra + Widest + ScaleToScreen(6);
  // A fixed popup width ties the list to the width of the combo box. At 96 dpi, Extra 10 and a
  // widest item of 100 need 116: a box of 120 keeps the list fixed, one of 110 lets it grow.
  ComboBox.set_popup_fixed_width(ComboBox.get_allocated_width() >= Needed);
  return Widest;
}

int ControlRight(Gtk::Widget& Control) {
  const auto A = Control.get_allocation();
  return A.get_x() + A.get_width();
}

int ControlBottom(Gtk::Widget& Control) {
  const auto A = Control.get_allocation();
  return A.get_y() + A.get_height();
}

int GetPageControlTabsWidth(Gtk::Notebook& PageControl) {
  int Sum = 0;
  // Only allocated label widths are added up, and a page without a tab label widget of its own
  // adds nothing.
  for (int I = 0; I < PageControl.get_n_pages(); ++I)
    if (Gtk::Widget* Tab = PageControl.get_tab_label(*PageControl.get_nth_page(I))) Sum += Tab->get_allocated_width();
  return Sum;
}

// The style class is changed on whatever widget is passed, but only entries and text views change
// their editability.
void SetEditReadOnly(Gtk::Widget& Edit, bool ReadOnly) {
  if (auto* E = dynamic_cast<Gtk::Entry*>(&Edit))
    E->set_editable(!ReadOnly);
  else if (auto* T = dynamic_cast<Gtk::TextView*>(&Edit))
    T->set_editable(!ReadOnly);
  auto Style = Edit.get_style_context();
  if (ReadOnly)
    Style->add_class("iw-read-only");
  else
    Style->remove_class("iw-read-only");
}

void SetWindowAlphaBlend(Gtk::Window& Window, int Alpha) {
  // Values outside the range are clamped first: 300 gives 1.0, -5 gives 0.0, and 128 about 0.5.
  Window.set_opacity(std::clamp(Alpha, 0, 255) / 255.0);
}

void SafeSetFocus(Gtk::Widget* Control) {
  // is_sensitive and is_visible take the parents into account, so a control inside a hidden or
  // disabled container is left alone.
  if (Control && Control->get_can_focus() && Control->is_sensitive() && Control->is_visible()) Control->grab_focus();
}

int NaturalWidth(Gtk::Widget& W) {
  int Min = 0, Natural = 0;
  W.get_preferred_width(Min, Natural);
  return Natural;
}

int NaturalHeight(Gtk::Widget& W) {
  int Min = 0, Natural = 0;
  W.get_preferred_height(Min, Natural);
  return Natural;
}

}  // namespace iw
