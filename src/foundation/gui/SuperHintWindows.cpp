// Super hints as GTK tooltips with content of their own.
#include "foundation/gui/SuperHintWindows.h"

#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/tooltip.h>
#include <pangomm/layout.h>

#include <memory>
#include <string>

#include "platform/gui/ActionWidgets.h"

namespace iw {

namespace {

TSuperHintWindowKind& WindowKind() {
  static TSuperHintWindowKind Kind = TSuperHintWindowKind::shwPlain;
  return Kind;
}

Glib::RefPtr<Pango::Layout> HintLayout(const Gtk::Widget& Widget, std::string_view Text, THintFont Font, int MaxWidth) {
  auto Layout = const_cast<Gtk::Widget&>(Widget).create_pango_layout(std::string(Text));
  if (Font == THintFont::hfBold) {
    Pango::FontDescription Bold = Layout->get_context()->get_font_description();
    Bold.set_weight(Pango::WEIGHT_BOLD);
    Layout->set_font_description(Bold);
  }
  Layout->set_width(MaxWidth * PANGO_SCALE);
  Layout->set_wrap(Pango::WRAP_WORD_CHAR);
  return Layout;
}

THintHost HostOf(Gtk::Widget& Widget) {
  for (Gtk::Widget* W = Widget.get_parent(); W; W = W->get_parent()) {
    if (dynamic_cast<Gtk::Menu*>(W)) return THintHost::hhPopupMenu;
    if (dynamic_cast<Gtk::Toolbar*>(W) || dynamic_cast<Gtk::MenuBar*>(W)) return THintHost::hhToolbar;
  }
  return THintHost::hhControl;
}

// What a widget keeps of its hint; freed with the widget.
struct TWidgetHint {
  std::string Hint;
  TShortCut ShortCut = scNone;
  std::unique_ptr<TSuperHintView> View;
};

const char* const HintKey = "iw-super-hint";

bool QueryTooltip(Gtk::Widget& Widget, const Glib::RefPtr<Gtk::Tooltip>& Tooltip) {
  auto* H = static_cast<TWidgetHint*>(Widget.get_data(HintKey));
  if (!H || !IsSuperHint(H->Hint) || !SuperHintAccepts(WindowKind(), HostOf(Widget))) return false;
  if (!H->View) H->View = std::make_unique<TSuperHintView>();
  H->View->SetParts(
      SplitSuperHint(H->Hint, H->ShortCut == scNone ? std::string() : ShortCutToDisplayText(H->ShortCut)));
  H->View->show();
  Tooltip->set_custom(*H->View);
  return true;
}

}  // namespace

TSuperHintView::TSuperHintView() {
  set_has_window(false);
}

void TSuperHintView::SetParts(TSuperHintParts Parts) {
  if (Parts.Title == FParts.Title && Parts.Text == FParts.Text) return;
  FParts = std::move(Parts);
  queue_resize();
}

THintSize TSuperHintView::HintSize() const {
  return SuperHintSize(FParts, MaxHintWidth, [this](std::string_view Text, THintFont Font, int MaxWidth) {
    THintSize Size;
    HintLayout(*this, Text, Font, MaxWidth)->get_pixel_size(Size.Width, Size.Height);
    return Size;
  });
}

void TSuperHintView::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  Minimum = Natural = HintSize().Width;
}

void TSuperHintView::get_preferred_height_vfunc(int& Minimum, int& Natural) const {
  Minimum = Natural = HintSize().Height;
}

bool TSuperHintView::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const Gdk::RGBA Color = get_style_context()->get_color(get_state_flags());
  Cr->set_source_rgba(Color.get_red(), Color.get_green(), Color.get_blue(), Color.get_alpha());
  const int Width = get_allocated_width() - SuperHintPaddingLeft - SuperHintPaddingRight;
  int Top = SuperHintPaddingTop;
  if (!FParts.Title.empty()) {
    auto Title = HintLayout(*this, FParts.Title, THintFont::hfBold, Width);
    Cr->move_to(SuperHintPaddingLeft, Top);
    Title->show_in_cairo_context(Cr);
    int W = 0, H = 0;
    Title->get_pixel_size(W, H);
    Top += H + SuperHintTitleGap;
  }
  if (!IsBlankHintText(FParts.Text)) {
    Cr->move_to(SuperHintPaddingLeft, Top);
    HintLayout(*this, FParts.Text, THintFont::hfNormal, Width)->show_in_cairo_context(Cr);
  }
  return true;
}

void SetWidgetHint(Gtk::Widget& Widget, std::string_view Hint, TShortCut ShortCut) {
  auto* H = static_cast<TWidgetHint*>(Widget.get_data(HintKey));
  if (!H) {
    H = new TWidgetHint;
    Widget.set_data(HintKey, H, [](void* P) { delete static_cast<TWidgetHint*>(P); });
    Gtk::Widget* W = &Widget;
    // Before the widget's own handler, which would show the plain markup.
    Widget.signal_query_tooltip().connect(
        [W](int, int, bool, const Glib::RefPtr<Gtk::Tooltip>& Tooltip) { return QueryTooltip(*W, Tooltip); }, false);
  }
  H->Hint = Hint;
  H->ShortCut = ShortCut;
  // The markup stays for the ordinary tooltip (a window kind that refuses the widget) and for
  // accessibility.
  // Actions refresh their widgets often: an unchanged hint leaves the tooltip alone.
  const std::string Markup = PlainHintMarkup(Hint);
  if (Markup.empty() && !IsSuperHint(Hint))
    Widget.set_has_tooltip(false);
  else if (!Widget.get_has_tooltip() || Widget.get_tooltip_markup() != Markup) {
    Widget.set_tooltip_markup(Markup);
    Widget.set_has_tooltip(true);
  }
}

void InstallSuperHints() {
  SetWidgetHintFunction(
      [](Gtk::Widget& Widget, std::string_view Hint, TShortCut ShortCut) { SetWidgetHint(Widget, Hint, ShortCut); });
}

void InstallToolbarSuperHints() {
  InstallSuperHints();
  WindowKind() = TSuperHintWindowKind::shwToolbar;
}

TSuperHintWindowKind SuperHintWindowKind() noexcept {
  return WindowKind();
}

}  // namespace iw
