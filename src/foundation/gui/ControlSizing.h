// Sizing controls to their translated captions, and small window helpers. Sizes are given for
// 96 dpi and scaled to the screen.
#pragma once

#include <gtkmm/comboboxtext.h>
#include <gtkmm/frame.h>
#include <gtkmm/notebook.h>
#include <gtkmm/window.h>

#include <string_view>

namespace iw {

// The widget's natural width and height as the toolkit asks for them.
int NaturalWidth(Gtk::Widget& W);
int NaturalHeight(Gtk::Widget& W);

// The width a button needs for its caption (and image): a push button without caption keeps its
// current width; check and radio buttons include their indicator.
int GetIdealButtonWidth(Gtk::Widget& Control);
// The larger of the current width and the ideal one becomes the width; returned.
int AdjustButtonWidth(Gtk::Widget& Control);
// Every button among the children gets exactly its ideal width, narrower or wider; the widest.
int AdjustButtonWidths(Gtk::Container& Container);
// The children's buttons at their ideal widths; the box as wide as the widest child plus twice the
// largest child offset, never narrower than its caption.
int AdjustGroupBoxWidth(Gtk::Frame& GroupBox);
// Width of Text in the control's font; 0 for an empty text.
int GetTextWidth(Gtk::Widget& Control, std::string_view Text);
// Width of the control's own caption (button, label or frame).
int GetControlTextWidth(Gtk::Widget& Control);
// Caption width + 2 × 8.
int GetGroupBoxCaptionWidth(Gtk::Frame& GroupBox);
// The larger of the widest radio button + 2 × 8 and the caption width.
int GetRadioGroupIdealWidth(Gtk::Frame& RadioGroup);
// The widest item text + 24.
int GetComboItemsWidth(Gtk::ComboBoxText& ComboBox);
// Lets the drop-down list grow beyond the combo box when Extra + the widest item + 6 does not fit
// it; returns the widest item width.
int AdjustComboDropDownWidth(Gtk::ComboBoxText& ComboBox, int Extra);
// Left + Width and Top + Height of the control in its parent.
int ControlRight(Gtk::Widget& Control);
int ControlBottom(Gtk::Widget& Control);
// The sum of the widths of all tabs.
int GetPageControlTabsWidth(Gtk::Notebook& PageControl);

// Read-only edits (entries and text views) look read-only (style class "iw-read-only").
void SetEditReadOnly(Gtk::Widget& Edit, bool ReadOnly);
// The window's opacity: 255 opaque.
void SetWindowAlphaBlend(Gtk::Window& Window, int Alpha);
// Focuses the control when there is one and it can take the focus now.
void SafeSetFocus(Gtk::Widget* Control);

}  // namespace iw
