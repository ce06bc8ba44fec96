// The notification window: a thin view over TNotificationState.
#include "foundation/gui/NotificationFrm.h"

#include <gtkmm/stylecontext.h>

#include <algorithm>

#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/UIStyleControllers.h"
#include "platform/SysUtils.h"

namespace iw {

// Turns the state object's decisions into a visible popup window. ShowItem and PlaceAt pass the
// anchor's screen bounds to FState, which reports back through OnChange to StateChanged; that
// method colours, fills, measures, resizes and moves the window, or hides it. ScreenBoundsOf adds
// the anchor's offset inside its toplevel to the toplevel's screen origin, and yields an empty
// rectangle if the anchor is unmapped or has no realized toplevel window. The close button hides
// through FState as well, so the window and the state stay in step.
TRect ScreenBoundsOf(Gtk::Widget& Anchor) {
  auto* Top = dynamic_cast<Gtk::Window*>(Anchor.get_toplevel());
  int X = 0, Y = 0, OX = 0, OY = 0;
  if (!Top || !Top->get_window() || !Anchor.get_mapped() || !Anchor.translate_coordinates(*Top, 0, 0, X, Y)) return {};
  Top->get_window()->get_origin(OX, OY);
  return TRect::FromBounds(OX + X, OY + Y, Anchor.get_allocated_width(), Anchor.get_allocated_height());
}

TNotificationForm::TNotificationForm(Gtk::Window* PopupParent) : Gtk::Window(Gtk::WINDOW_POPUP) {
  set_name("TNotificationForm");
  // A popup window has no border and is never given the focus: the user keeps typing into the map.
  set_type_hint(Gdk::WINDOW_TYPE_HINT_NOTIFICATION);
  set_accept_focus(false);
  set_focus_on_map(false);
  set_resizable(false);
  if (PopupParent) set_transient_for(*PopupParent);
  // The alpha counts from 0 to 255 and GTK's opacity from 0 to 1, so 255 would be fully opaque.
  set_opacity(NotificationAlpha / 255.0);
  FState.SetSize(ScaleToScreen(NotificationClientWidth), ScaleToScreen(NotificationClientHeight));
  set_default_size(FState.Width(), FState.Height());

  FCaptionPanel.set_name("CaptionPanel");
  FCaptionPanel.set_size_request(-1, ScaleToScreen(NotificationCaptionHeight));
  FCaptionPanel.add(FCaptionBox);
  FCloseBtn.set_name("CloseBtn");
  FCloseBtn.set_margin_start(ScaleToScreen(2));
  FCloseBtn.set_valign(Gtk::ALIGN_CENTER);
  FCloseBtn.set_tooltip_text(Translate("close_button_title", "Close"));
  FCloseBtn.OnClick = [this] { FState.Hide(); };
  FTitleLbl.set_name("TitleLbl");
  FTitleLbl.set_ellipsize(Pango::ELLIPSIZE_END);
  FTitleLbl.set_justify(Gtk::JUSTIFY_CENTER);
  FTitleLbl.set_hexpand(true);
  // Centred over the whole strip: the close button's width is kept free on the right as well.
  FTitleLbl.set_margin_end(ScaleToScreen(23));
  FCaptionBox.pack_start(FCloseBtn, Gtk::PACK_SHRINK);
  FCaptionBox.pack_start(FTitleLbl, Gtk::PACK_EXPAND_WIDGET);
  FMessageLbl.set_name("MessageLbl");
  FMessageLbl.set_line_wrap(true);
  FMessageLbl.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  FMessageLbl.set_justify(Gtk::JUSTIFY_CENTER);
  FMessageLbl.set_max_width_chars(1);  // wraps at the window's width instead of widening it
  FMessageLbl.set_hexpand(true);
  FMessageLbl.set_vexpand(true);
  FMessageLbl.set_margin_start(ScaleToScreen(4));
  FMessageLbl.set_margin_end(ScaleToScreen(4));
  FMessageLbl.set_margin_top(ScaleToScreen(7));
  FMessageLbl.set_margin_bottom(ScaleToScreen(4));
  FLayout.pack_start(FCaptionPanel, Gtk::PACK_SHRINK);
  FLayout.pack_start(FMessageLbl, Gtk::PACK_EXPAND_WIDGET);
  add(FLayout);
  FLayout.show_all();

  // A provider added to a style context styles that one widget and not its children, so each
  // widget with a rule in StateChanged needs it added.
  for (Gtk::Widget* W : std::initializer_list<Gtk::Widget*>{this, &FCaptionPanel, &FTitleLbl, &FMessageLbl})
    W->get_style_context()->add_provider(FCss, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (TIWImagesDM* Images = IWImagesDM()) {
    SetCloseImage(&Images->GetScreenToolImages());
    FImageObserver =
        Images->AddImageSizeObserver([this](TIWImagesDM& Sender) { SetCloseImage(&Sender.GetToolImages()); });
  }
  // Connected last: nothing the constructor does to FState, such as SetSize, can run StateChanged
  // on a half-built window.
  FState.OnChange = [this](TNotificationState&) { StateChanged(); };
}

TNotificationForm::~TNotificationForm() {
  // The callback goes first, so that Hide cannot run StateChanged on a form that is being
  // destroyed.
  FState.OnChange = nullptr;
  FState.Hide();
}

void TNotificationForm::SetCloseImage(const TImageList* Images) {
  FCloseBtn.SetImages(Images);
  FCloseBtn.SetImageIndex(NotificationCloseImage);
}

void TNotificationForm::ShowItem(const TFeedbackItem& Item, Gtk::Widget& Anchor) {
  // Read for each notice, so one shown after a switch of dark mode is given the new appearance.
  const TUIAppearance Appearance = UIStyleController().DarkMode() ? TUIAppearance::uaDark : TUIAppearance::uaLight;
  FState.ShowItem(Item, ScreenBoundsOf(Anchor), Appearance);
}

void TNotificationForm::PlaceAt(Gtk::Widget& Anchor) {
  FState.PlaceAt(ScreenBoundsOf(Anchor));
}

void TNotificationForm::StateChanged() {
  if (!FState.Visible()) {
    hide();
    return;
  }
  const TNotificationColors& C = FState.Colors();
  // Loading replaces the provider's earlier rules, so colours of the previous notice do not
  // linger. The selectors are the names set in the constructor and must change together with them.
  FCss->load_from_data(
      Format("#TNotificationForm { background-color: %s; }\n#CaptionPanel { background-color: %s; }\n"
             "#TitleLbl { color: %s; font-weight: bold; }\n#MessageLbl { color: %s; }\n",
             ColorToCss(C.Window), ColorToCss(C.Strip), ColorToCss(C.TitleText), ColorToCss(C.MessageText)));
  // The title names the window too, as window lists and tools see it.
  set_title(FState.Title());
  FTitleLbl.set_text(FState.Title());
  FMessageLbl.set_text(FState.Message());
  // A longer message makes the window taller, never wider; its lower edge stays on the anchor's.
  int Min = 0, Natural = 0;
  // The message wraps, so its height depends on the width. It is measured after the new text is
  // set; before that it would be the old message's height.
  FLayout.get_preferred_height_for_width(FState.Width(), Min, Natural);
  // Starts from the designed height, not the current one, so a short notice after a long one
  // shrinks the window again: with a designed height of 80, a natural height of 110 gives 110 and
  // one of 50 gives 80. Origin is read after this, so the move fits the new height.
  FState.SetSize(FState.Width(), std::max(ScaleToScreen(NotificationClientHeight), Natural));
  resize(FState.Width(), FState.Height());
  move(FState.Origin().X, FState.Origin().Y);
  show();
}

}  // namespace iw
