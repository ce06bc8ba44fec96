// The segmented control on its panel.
#include "foundation/gui/SegmentedControlWidgets.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/fixed.h>
#include <gtkmm/stylecontext.h>

#include "foundation/ClassEx.h"
#include "foundation/gui/ImageSpeedButtons.h"
#include "platform/ImageLists.h"

namespace iw {

namespace {

// Builds a row of image buttons on a Gtk::Fixed and lets them answer as one control. CreateOnPanel
// ties the control's life to the panel through object data, then gives each button handlers that
// point back to the control. Mouse and keyboard clicks both end in OnChange, which carries no
// index, so the owner asks for the state afterwards. The down state lives in the buttons; hint
// texts are kept beside them under the same index.
const Glib::Quark& ControlKey() {
  static const Glib::Quark Key("iw-segmented-control");
  return Key;
}

void DrawFrame(const Cairo::RefPtr<Cairo::Context>& Cr, int W, int H) {
  Cr->save();
  Cr->set_source_rgb((SegmentFrameColor & 0xFF) / 255.0, ((SegmentFrameColor >> 8) & 0xFF) / 255.0,
                     ((SegmentFrameColor >> 16) & 0xFF) / 255.0);
  Cr->set_line_width(1);
  // Half-pixel offsets put the one-pixel line on whole pixels: with W = 100 the sides run at 0.5
  // and 99.5, so neither is blurred or cut off.
  Cr->rectangle(0.5, 0.5, W - 1, H - 1);
  Cr->stroke();
  Cr->restore();
}

}  // namespace

TSegmentedControl& TSegmentedControl::CreateOnPanel(Gtk::Fixed& Panel, int Count, const TImageList* Images) {
  auto* C = new TSegmentedControl();
  // GLib deletes the control when the panel goes or the key is set again, so call this once per
  // panel: the handlers below hold plain pointers to the control.
  Panel.set_data(ControlKey(), C, [](void* P) { delete static_cast<TSegmentedControl*>(P); });
  C->FLayout = SegmentLayout(ScreenPixelsPerInch(), Images ? Images->Width() : 0, Count);
  for (int I = 0; I < C->FLayout.Count; ++I) {
    auto* B = Gtk::make_managed<TImageSpeedButton>();
    B->SetImages(Images);
    B->set_can_focus(true);
    B->OnClick = [C] { C->SegmentClick(); };
    // Connected ahead of the default handler, so an arrow or Enter consumed here never reaches
    // GTK's own key handling.
    B->signal_key_press_event().connect([C, I](GdkEventKey* E) { return C->SegmentKey(I, E->keyval); }, false);
    // A click takes the focus to the segment, as it does on a push button.
    B->signal_button_press_event().connect(
        [B](GdkEventButton*) {
          B->grab_focus();
          return false;
        },
        false);
    // Connected after the default handler so that the focus ring lies on top of the button's own
    // drawing.
    B->signal_draw().connect(
        [B](const Cairo::RefPtr<Cairo::Context>& Cr) {
          if (B->has_focus())
            B->get_style_context()->render_focus(Cr, 1, 1, B->get_allocated_width() - 2, B->get_allocated_height() - 2);
          return false;
        },
        true);
    const TRect R = C->FLayout.SegmentRect(I);
    B->set_size_request(R.Right - R.Left, R.Bottom - R.Top);
    Panel.put(*B, R.Left, R.Top);
    B->show();
    C->FSegments.push_back(B);
    C->FHints.emplace_back();
  }
  Panel.set_border_width(0);
  Panel.set_size_request(C->FLayout.PanelWidth, C->FLayout.PanelHeight);
  // The frame lies under the segments, round the whole panel.
  Panel.signal_draw().connect(
      [&Panel](const Cairo::RefPtr<Cairo::Context>& Cr) {
        DrawFrame(Cr, Panel.get_allocated_width(), Panel.get_allocated_height());
        return false;
      },
      false);
  return *C;
}

TImageSpeedButton& TSegmentedControl::GetSegment(int Index) const {
  if (Index < 0 || Index >= GetSegmentCount()) RaiseListIndexError(Index);
  return *FSegments[size_t(Index)];
}

int TSegmentedControl::GetSelectedIndex() const noexcept {
  std::vector<TImageSpeedButtonState*> States;
  for (TImageSpeedButton* B : FSegments) States.push_back(&B->ButtonState());
  return SelectedSegment(States);
}

bool TSegmentedControl::GetSegmentDown(int Index) const {
  return GetSegment(Index).Down();
}

void TSegmentedControl::SetSegmentDown(int Index, bool Down) {
  GetSegment(Index).SetDown(Down);
}

void TSegmentedControl::SetSegmentHint(int Index, const std::string& Text) {
  TImageSpeedButton& B = GetSegment(Index);
  // GetSegment has checked the index by now, so this access stays in range.
  FHints[size_t(Index)] = Text;
  B.set_tooltip_text(Text);
  // Setting a text makes GTK switch the tooltip on, so this must come after it to keep hints
  // hidden while FShowHint is false.
  B.set_has_tooltip(FShowHint && !Text.empty());
}

void TSegmentedControl::SetSegmentImageIndex(int Index, int ImageIndex) {
  GetSegment(Index).SetImageIndex(ImageIndex);
}

void TSegmentedControl::SetEnabled(bool Enabled) {
  for (TImageSpeedButton* B : FSegments) B->set_sensitive(Enabled);
}

void TSegmentedControl::SetShowHint(bool ShowHint) {
  FShowHint = ShowHint;
  for (size_t I = 0; I < FSegments.size(); ++I) FSegments[I]->set_has_tooltip(ShowHint && !FHints[I].empty());
}

void TSegmentedControl::SetSelectionMode(TSegmentSelectionMode Mode) {
  if (FMode == Mode) return;
  FMode = Mode;
  std::vector<TImageSpeedButtonState*> States;
  for (TImageSpeedButton* B : FSegments) States.push_back(&B->ButtonState());
  // The rules look at the whole row, so all states are passed together, in segment order.
  ApplySelectionMode(States, Mode);
}

void TSegmentedControl::SegmentClick() {
  if (OnChange) OnChange();
}

bool TSegmentedControl::SegmentKey(int Index, unsigned KeyVal) {
  TImageSpeedButton& B = GetSegment(Index);
  switch (KeyVal) {
    case GDK_KEY_space:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      // A key press is a press released inside.
      if (B.ButtonState().MouseDown() && B.ButtonState().MouseUp(true)) B.Click();
      return true;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: {
      const int Step = KeyVal == GDK_KEY_Left || KeyVal == GDK_KEY_KP_Left ? -1 : 1;
      // Arrows move the focus without clicking, so OnChange is not called from here.
      GetSegment(StepSegment(Index, Step, GetSegmentCount())).grab_focus();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace iw
