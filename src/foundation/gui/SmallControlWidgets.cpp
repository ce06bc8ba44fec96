// The small controls' GTK skins.
#include "foundation/gui/SmallControlWidgets.h"

#include <glibmm/markup.h>
#include <gtkmm/fixed.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/tooltip.h>
#include <pangomm/attrlist.h>

#include <cmath>
#include <numbers>

#include "foundation/SuperHints.h"
#include "foundation/gui/ThemeContexts.h"
#include "platform/Appearance.h"

namespace iw {

namespace {

// Gives the small controls their GTK behaviour, turning stored state into Cairo drawing and mouse
// events into callbacks. Sizes, panel rectangles, gradient ends and hint parts come from the
// foundation helpers, so the code here mostly measures, paints and connects signals. Colours pass
// through ColorToRGB just before use, with red in the lowest byte. The hint image and the status
// bar point at widgets they do not own, and both drop such a pointer when its widget goes. The
// status bar works out its layout afresh for drawing, placing controls and finding the clicked
// panel, so these agree while widths and allocation stay the same.
void SetSourceColor(const Cairo::RefPtr<Cairo::Context>& Cr, TColor Color) {
  const TColor C = ColorToRGB(Color);
  Cr->set_source_rgb((C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0);
}

// Cairo wants each channel from 0 to 1: a resolved colour of 0x0080FF gives red 1.0, green about
// 0.5 and blue 0.
void AddColorStop(const Cairo::RefPtr<Cairo::LinearGradient>& G, double Offset, TColor Color) {
  const TColor C = ColorToRGB(Color);
  G->add_color_stop_rgb(Offset, (C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0);
}

}  // namespace

THyperLabel::THyperLabel(const std::string& Text) : FLabel(Text) {
  set_name("THyperLabel");
  // A window of its own, so that the hand cursor is the link's alone.
  set_visible_window(true);
  add(FLabel);
  FLabel.show();
  ApplyLook();
}

void THyperLabel::SetText(const std::string& Text) {
  FLabel.set_text(Text);
  ApplyLook();
}

void THyperLabel::ApplyLook() {
  // Set as attributes, so the appearance's text colour cannot take the highlight colour away.
  const TColor C = ColorToRGB(clHighlight);
  Pango::AttrList Attrs;
  auto Underline = Pango::Attribute::create_attr_underline(Pango::UNDERLINE_SINGLE);
  // Pango takes 16 bits per channel. Multiplying by 257 maps the full 8-bit range onto it exactly:
  // 255 becomes 65535 and 128 becomes 32896.
  auto Colour = Pango::Attribute::create_attr_foreground(guint16((C & 0xFF) * 257), guint16(((C >> 8) & 0xFF) * 257),
                                                         guint16(((C >> 16) & 0xFF) * 257));
  Attrs.insert(Underline);
  Attrs.insert(Colour);
  FLabel.set_attributes(Attrs);
}

void THyperLabel::on_realize() {
  Gtk::EventBox::on_realize();
  // The cursor belongs to the GDK window, which exists only once the base class has realized the
  // widget, so it cannot be set in the constructor.
  if (auto W = get_window()) W->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
}

void THyperLabel::on_style_updated() {
  Gtk::EventBox::on_style_updated();
  // The light and dark appearance have their own highlight colours.
  ApplyLook();
}

bool THyperLabel::on_button_release_event(GdkEventButton* Event) {
  // False lets the other buttons travel on to the parent widgets. The left button ends here even
  // when no OnClick is set.
  if (Event->button != 1) return false;
  if (OnClick) OnClick();
  return true;
}

TKindButton::TKindButton() {
  set_name("TKindButton");
  set_size_request(KindButtonWidth, -1);
}

void TKindButton::SetKind(TBitBtnKind Value, TComponentLoading Load) {
  // The state must take the new kind first, because the label and the default flag are read from
  // the Props it leaves behind.
  FState.SetKind(Value, Load);
  set_label(FState.Props.Caption);
  // An underscore in the caption marks the next letter as the mnemonic instead of being shown.
  set_use_underline(true);
  // This only allows the button to be the default one; it does not make it so in its window.
  set_can_default(FState.Props.Default);
}

TThemedPanel::TThemedPanel(Gtk::Orientation Orientation) : Gtk::Box(Orientation) {
  set_name("TThemedPanel");
  set_app_paintable(true);
}

void TThemedPanel::SetGradientColor(TColor Value) {
  if (FGradientColor == Value) return;
  FGradientColor = Value;
  queue_draw();
}

void TThemedPanel::SetIsVertical(bool Value) {
  // The direction serves both looks: it goes into the gradient's rules and picks the vertical or
  // horizontal style class of the toolbar background.
  const TGradientDirection D = Value ? TGradientDirection::gdVertical : TGradientDirection::gdHorizontal;
  if (FDirection == D) return;
  FDirection = D;
  queue_draw();
}

void TThemedPanel::SetPanelTheme(TPanelTheme Value) {
  if (FTheme == Value) return;
  FTheme = Value;
  queue_draw();
}

void TThemedPanel::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  queue_draw();
}

// Paints in layers: the style's own background, then the gradient or toolbar look inside the
// border, then the children through the base class.
bool TThemedPanel::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const int W = get_allocated_width(), H = get_allocated_height();
  get_style_context()->render_background(Cr, 0, 0, W, H);
  const int B = static_cast<int>(get_border_width());
  // A 200 by 30 panel with a border of 2 gives the corners 2,2 and 198,28. A border that leaves no
  // room gives an empty rectangle, and the themed layer is skipped.
  const TRect R{B, B, W - B, H - B};
  if (!R.IsEmpty()) {
    if (FTheme == TPanelTheme::ptGradient) {
      const TPanelGradient G = ThemedPanelGradient(FTheme, FGradientColor, FColor, FDirection);
      if (G.Draw) {
        const bool Vertical = G.Direction == TGradientDirection::gdVertical;
        // Colours change only along the line between the two points, so a vertical gradient keeps
        // the same x at both ends and a horizontal one the same y.
        auto Grad =
            Cairo::LinearGradient::create(R.Left, R.Top, Vertical ? R.Left : R.Right, Vertical ? R.Bottom : R.Top);
        AddColorStop(Grad, 0, G.From);
        AddColorStop(Grad, 1, G.To);
        Cr->set_source(Grad);
        Cr->rectangle(R.Left, R.Top, R.Width(), R.Height());
        Cr->fill();
      }
    } else {
      // The theme's toolbar background: a toolbar, an embedded (inline) toolbar or a dock.
      const char* Kind = FTheme == TPanelTheme::ptEmbedded   ? "inline-toolbar"
                         : FTheme == TPanelTheme::ptDockSite ? "primary-toolbar"
                                                             : nullptr;
      // The child context is made for this one drawing and released after it. Its state has to be
      // set before the rendering, which picks the colours by it.
      GtkStyleContext* C = NewChildStyleContext(get_style_context()->gobj(), GTK_TYPE_TOOLBAR, "toolbar",
                                                {Kind, IsVertical() ? "vertical" : "horizontal"});
      if (!is_sensitive()) gtk_style_context_set_state(C, GTK_STATE_FLAG_INSENSITIVE);
      gtk_render_background(C, Cr->cobj(), R.Left, R.Top, R.Width(), R.Height());
      g_object_unref(C);
    }
  }
  return Gtk::Box::on_draw(Cr);
}

THVHintImage::THVHintImage() {
  set_name("THVHintImage");
  set_size_request(16, 16);
  set_has_tooltip(true);
}

THVHintImage::~THVHintImage() {
  // The control may outlive the image, and both its destroy callback and its size signal hold this
  // object's address, so they are taken off here.
  SetRefControl(nullptr);
}

int THVHintImage::PictureSize() const {
  return HintImagePictureSize(ScreenPixelsPerInch());
}

// Builds the tooltip from the split hint: a title "Disk" with the text "Almost full" gives a bold
// first line and a plain second one. Without a title the text stands alone, with no leading line
// break. Both parts are escaped because the tooltip is parsed as markup, where a bare ampersand or
// angle bracket is an error.
void THVHintImage::SetHint(std::string_view Value) {
  FHint = Value;
  const TSuperHintParts Parts = SplitSuperHint(Value, "");
  std::string Markup;
  if (!Parts.Title.empty()) Markup = "<b>" + Glib::Markup::escape_text(Parts.Title).raw() + "</b>";
  if (!IsBlankHintText(Parts.Text))
    Markup += (Markup.empty() ? "" : "\n") + Glib::Markup::escape_text(Parts.Text).raw();
  set_tooltip_markup(Markup);
  // Setting the markup touches this flag as well, so it is set last. An empty hint leaves the
  // image without a tooltip.
  set_has_tooltip(!Markup.empty());
}

void THVHintImage::SetRefControl(Gtk::Widget* Value) {
  if (FRefControl == Value) return;
  FResize.disconnect();
  // Left in place, the old control's callback would clear the pointer to the new control when the
  // old one is destroyed.
  if (FRefControl) FRefControl->remove_destroy_notify_callback(this);
  FRefControl = Value;
  if (!Value) return;
  // The control is already going when this runs, so only the image's own fields are touched.
  // Removal finds the callback again by the same data pointer.
  Value->add_destroy_notify_callback(this, [](void* Data) -> void* {
    auto* Self = static_cast<THVHintImage*>(Data);
    Self->FResize.disconnect();
    Self->FRefControl = nullptr;
    return nullptr;
  });
  // Only a label's width changes with its text; other controls keep the image where it was put.
  if (dynamic_cast<Gtk::Label*>(Value))
    FResize = Value->signal_size_allocate().connect([this](Gtk::Allocation&) { FollowRefControl(); });
  // Places the image at once instead of waiting for the label's next allocation.
  FollowRefControl();
}

void THVHintImage::FollowRefControl() {
  auto* Fixed = dynamic_cast<Gtk::Fixed*>(get_parent());
  // Positions can be compared only within one Gtk::Fixed. With another kind of parent, or with the
  // control elsewhere, the image stays where it is.
  if (!Fixed || !FRefControl || FRefControl->get_parent() != Fixed) return;
  const int Left = HintImageLeft(Fixed->child_property_x(*FRefControl), FRefControl->get_allocated_width());
  // Moving asks for a new layout, and this runs from the label's own allocation signal. Moving
  // only when x differs lets the layout settle.
  if (Fixed->child_property_x(*this) != Left) Fixed->move(*this, Left, Fixed->child_property_y(*this));
}

bool THVHintImage::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  // The information sign: a disc in the highlight colour with an "i" cut out, centred.
  const int S = PictureSize();
  // All the shapes scale with S. At 16 the disc has radius 8, the dot sits 4.48 down with radius
  // 1.28, and the stem is 2.24 wide and runs from 6.72 to 12.8.
  const int X = (get_allocated_width() - S) / 2, Y = (get_allocated_height() - S) / 2;
  const double R = S / 2.0;
  SetSourceColor(Cr, clHighlight);
  Cr->arc(X + R, Y + R, R, 0, 2 * std::numbers::pi);
  Cr->fill();
  SetSourceColor(Cr, clHighlightText);
  Cr->arc(X + R, Y + S * 0.28, S * 0.08, 0, 2 * std::numbers::pi);
  Cr->fill();
  Cr->rectangle(X + R - S * 0.07, Y + S * 0.42, S * 0.14, S * 0.38);
  Cr->fill();
  return true;
}

THintPanel::THintPanel() {
  set_name("THintPanel");
  set_app_paintable(true);
  // The border keeps the child off the edge, where the bevel is drawn.
  set_border_width(static_cast<unsigned>(HintPanelBorderWidth(ScreenPixelsPerInch())));
}

bool THintPanel::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const int W = get_allocated_width(), H = get_allocated_height();
  SetSourceColor(Cr, clInfoBk);
  Cr->paint();
  // The lowered outer bevel.
  Cr->set_line_width(1);
  SetSourceColor(Cr, clBtnShadow);
  // A line one unit wide is centred on its path, so the half-pixel offset makes it fill exactly
  // one pixel row or column. Shadow at the left and top with highlight at the right and bottom
  // makes the panel look sunken.
  Cr->move_to(0.5, H - 0.5);
  Cr->line_to(0.5, 0.5);
  Cr->line_to(W - 0.5, 0.5);
  Cr->stroke();
  SetSourceColor(Cr, clBtnHighlight);
  Cr->move_to(W - 0.5, 0.5);
  Cr->line_to(W - 0.5, H - 0.5);
  Cr->line_to(0.5, H - 0.5);
  Cr->stroke();
  // Comes last so that the child lies over the fill.
  return Gtk::EventBox::on_draw(Cr);
}

TStatusBarEx::TStatusBarEx() {
  set_name("TStatusBarEx");
  // A window of its own: the bar paints its panels and takes the clicks between its controls.
  set_has_window(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  set_has_tooltip(true);
  set_size_request(-1, 22);
  // Without OnShowHint the widget's own tooltip shows as usual.
  signal_query_tooltip().connect(
      [this](int X, int Y, bool, const Glib::RefPtr<Gtk::Tooltip>& Tooltip) {
        // Calling an empty std::function throws, and QueryTooltip calls OnShowHint without a test
        // of its own, so the test has to stay here.
        if (!OnShowHint) return false;
        return QueryTooltip(X, Y, Tooltip);
      },
      false);
}

TStatusBarEx::~TStatusBarEx() {
  // Done while FPanels still exists, because removing a control runs on_remove, which walks that
  // vector.
  ReleaseControls();
}

// The parent test skips a control that has meanwhile been moved to another container. Each removal
// clears the panel's pointer through on_remove but leaves the vector's size alone, so the loop
// stays valid.
void TStatusBarEx::ReleaseControls() {
  for (TStatusPanel& P : FPanels)
    if (P.Control && P.Control->get_parent() == this) remove(*P.Control);
}

void TStatusBarEx::on_remove(Gtk::Widget* Widget) {
  // A control destroyed before the bar leaves its panel empty.
  for (TStatusPanel& P : FPanels)
    if (P.Control == Widget) P.Control = nullptr;
  // The pointers are cleared first, since the base call gives up the container's hold on the
  // control and may thereby free it.
  Gtk::Fixed::on_remove(Widget);
}

void TStatusBarEx::SetPanels(std::vector<TStatusPanel> Value) {
  // Must come before the new panels are stored: it finds the old controls through FPanels. It also
  // frees a control used again in the new set from its parent, as put needs a widget without one.
  ReleaseControls();
  FPanels = std::move(Value);
  for (TStatusPanel& P : FPanels)
    if (P.Control) put(*P.Control, 0, 0);
  // The controls were put at 0, 0 only for the moment; the allocation this asks for moves them
  // over their panels.
  queue_resize();
  queue_draw();
}

void TStatusBarEx::SetPanelText(int Index, const std::string& Text) {
  // An index out of range is ignored, and an unchanged text costs no redraw.
  if (Index < 0 || Index >= static_cast<int>(FPanels.size()) || FPanels[size_t(Index)].Text == Text) return;
  FPanels[size_t(Index)].Text = Text;
  queue_draw();
}

// When OnResize calls this, the running allocation goes on to place the controls by the new
// widths. Called at another time, it repaints the texts and separators, while the controls keep
// their places until the next allocation.
void TStatusBarEx::SetPanelWidth(int Index, int Width) {
  if (Index < 0 || Index >= static_cast<int>(FPanels.size()) || FPanels[size_t(Index)].Width == Width) return;
  FPanels[size_t(Index)].Width = Width;
  queue_draw();
}

void TStatusBarEx::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  // A tiny minimum lets the window become narrower than the panels. The natural width is their
  // sum, 120 for panels of 50 and 70.
  Minimum = 1;
  Natural = 0;
  for (const TStatusPanel& P : FPanels) Natural += P.Width;
}

void TStatusBarEx::on_size_allocate(Gtk::Allocation& Allocation) {
  // Must run first: it stores the allocation that Layout reads. The places it gives the controls
  // are replaced in the loop below.
  Gtk::Fixed::on_size_allocate(Allocation);
  if (OnResize) OnResize(*this, Allocation.get_width());
  // Each control fills its panel less a small margin, centred across the bar at its own height.
  const TStatusPanelLayout L = Layout();
  for (int I = 0; I < L.Count(); ++I) {
    Gtk::Widget* C = FPanels[size_t(I)].Control;
    if (!C || !C->get_visible()) continue;
    const TRect R = L.GetPanelRect(I);
    int MinH = 0, NatH = 0;
    C->get_preferred_height(MinH, NatH);
    // The control keeps its natural height, but no more than the panel's and at least one pixel.
    const int H = std::max(1, std::min(NatH, R.Height()));
    // The bar has a window of its own: its children's places count from its corner.
    // Never below what the control needs: the toolkit cannot draw a control in less.
    int MinW = 0, NatW = 0;
    C->get_preferred_width(MinW, NatW);
    // A panel starting at 50 and 70 wide gives its control x 52 and width 66, or more if its
    // minimum is larger. In a height of 22, a control 16 high sits 3 down.
    Gtk::Allocation A(R.Left + 2, (R.Height() - H) / 2, std::max({1, MinW, R.Width() - 4}), H);
    C->size_allocate(A);
  }
}

TStatusPanelLayout TStatusBarEx::Layout() const {
  TStatusPanelLayout L{.ClientWidth = get_allocated_width(), .ClientHeight = get_allocated_height()};
  for (const TStatusPanel& P : FPanels) L.Widths.push_back(P.Width);
  return L;
}

TRect TStatusBarEx::GetPanelRect(int Index) const {
  return Layout().GetPanelRect(Index);
}

bool TStatusBarEx::OwnEvent(const GdkEventButton& Event) const {
  // A control's own window (a button's) keeps its clicks from the bar.
  return get_window() && Event.window == get_window()->gobj();
}

bool TStatusBarEx::on_button_press_event(GdkEventButton* Event) {
  // Other buttons go on to the owner (its popup menu).
  if (Event->button != 1) return false;
  // A click that came up from a control's window is swallowed here, so it neither counts as a
  // panel click nor reaches the bar's parents.
  if (!OwnEvent(*Event)) return true;
  FDownPoint = {int(Event->x), int(Event->y)};
  // GTK reports a double click as press, release, press, double press, release. OnPanelClick
  // therefore also runs at both releases, around this call.
  if (Event->type == GDK_2BUTTON_PRESS && OnPanelDblClick) {
    if (const int Panel = Layout().PanelAt(FDownPoint); Panel >= 0) OnPanelDblClick(*this, Panel);
  }
  return true;
}

bool TStatusBarEx::on_button_release_event(GdkEventButton* Event) {
  if (Event->button != 1) return false;
  if (!OwnEvent(*Event)) return true;
  if (!OnPanelClick) return true;
  // The panel is the one where the button went down: pressing on panel 1 and letting go over panel
  // 2 counts for panel 1. A negative result means no panel was hit.
  if (const int Panel = Layout().PanelAt(FDownPoint); Panel >= 0) OnPanelClick(*this, Panel);
  return true;
}

bool TStatusBarEx::QueryTooltip(int X, int Y, const Glib::RefPtr<Gtk::Tooltip>& Tooltip) {
  // The owner's callback starts from the bar's own tooltip text and may keep, change or empty it.
  std::string Hint = get_tooltip_text();
  bool CanShow = true;
  OnShowHint(*this, {X, Y}, Hint, CanShow);
  if (!CanShow || Hint.empty()) return false;
  Tooltip->set_text(Hint);
  return true;
}

bool TStatusBarEx::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  auto Style = get_style_context();
  const int H = get_allocated_height();
  Style->render_background(Cr, 0, 0, get_allocated_width(), H);
  const TStatusPanelLayout L = Layout();
  for (int I = 0; I < L.Count(); ++I) {
    const TRect R = L.GetPanelRect(I);
    auto Text = create_pango_layout(FPanels[size_t(I)].Text);
    // Leaves 4 pixels free on each side, so a panel of 50 gives its text 42. The lower bound
    // matters because Pango takes a negative width as no limit, and the text would run over its
    // neighbours.
    Text->set_width(std::max(0, R.Width() - 8) * PANGO_SCALE);
    Text->set_ellipsize(Pango::ELLIPSIZE_END);
    int TW = 0, TH = 0;
    Text->get_pixel_size(TW, TH);
    Style->render_layout(Cr, R.Left + 4, (H - TH) / 2, Text);
    // A separator after each panel.
    Cr->set_source_rgba(0, 0, 0, 0.25);
    // The line takes the panel's last pixel column and stops 3 pixels short of the top and bottom,
    // so it is 16 high in a bar of 22.
    Cr->rectangle(R.Right - 1, 3, 1, std::max(0, H - 6));
    Cr->fill();
  }
  // The panels' controls over their panels.
  return Gtk::Fixed::on_draw(Cr);
}

}  // namespace iw
