// Super hints as GTK tooltips with content of their own.
#include "foundation/gui/SuperHintWindows.h"

#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/tooltip.h>
#include <pangomm/layout.h>

#include <memory>
#include <string>

#include "foundation/Timers.h"
#include "platform/gui/ActionWidgets.h"

namespace iw {

namespace {

// Shows hints as custom tooltip content and limits how long tooltips stay up. SetWidgetHint ties a
// hint record and a query handler to a widget; when GTK asks for the tooltip, QueryTooltip fills a
// view of the current window class and hands it over. Separately, InstallHintHidePause hooks the
// query, map and unmap signals of all widgets, to remember the widget asked last and to time the
// tooltip window. The two halves meet in the expired mark, which keeps a refreshed hint from
// reviving a tooltip that has had its time. The state is shared and unlocked, so everything
// belongs on the GTK main thread.
TSuperHintWindowClass& WindowClass() {
  static TSuperHintWindowClass Class = MakeSuperHintWindow<THVSuperHintWindow>;
  return Class;
}

// Used both for measuring and for drawing, so that a hint wraps the same way in both. The cast is
// needed because creating a layout is not a const call in gtkmm.
Glib::RefPtr<Pango::Layout> HintLayout(const Gtk::Widget& Widget, std::string_view Text, THintFont Font, int MaxWidth) {
  auto Layout = const_cast<Gtk::Widget&>(Widget).create_pango_layout(std::string(Text));
  if (Font == THintFont::hfBold) {
    // Starts from a copy of the widget's font, so only the weight differs from the normal text.
    Pango::FontDescription Bold = Layout->get_context()->get_font_description();
    Bold.set_weight(Pango::WEIGHT_BOLD);
    Layout->set_font_description(Bold);
  }
  Layout->set_width(MaxWidth * PANGO_SCALE);
  // Breaks between words, and inside a word only when it is too long for a line.
  Layout->set_wrap(Pango::WRAP_WORD_CHAR);
  return Layout;
}

// The nearest matching ancestor decides. The search starts at the parent, so a toolbar's own hint
// counts as a control's unless the toolbar itself lies in a menu or another bar.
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
  // Made at the first query and then refilled, as GTK may ask many times while the pointer moves
  // over the widget.
  std::unique_ptr<THVSuperHintWindow> View;
  // The class View was made of.
  TSuperHintWindowClass ViewClass = nullptr;
};

const char* const HintKey = "iw-super-hint";
// Set on a widget whose tooltip has had its time, until the pointer leaves it.
const char* const HintExpiredKey = "iw-hint-expired";

// Returning false passes the query to the widget's ordinary handler, which shows the plain markup.
// That happens for a hint that is not a super hint and for a host the view refuses.
bool QueryTooltip(Gtk::Widget& Widget, const Glib::RefPtr<Gtk::Tooltip>& Tooltip) {
  auto* H = static_cast<TWidgetHint*>(Widget.get_data(HintKey));
  if (!H || !IsSuperHint(H->Hint)) return false;
  if (!H->View || H->ViewClass != WindowClass()) {
    H->View = WindowClass()();
    H->ViewClass = WindowClass();
  }
  // The view itself decides which hosts it accepts, so it has to exist before this test.
  if (!H->View->AcceptsControl(HostOf(Widget))) return false;
  H->View->SetParts(
      SplitSuperHint(H->Hint, H->ShortCut == scNone ? std::string() : ShortCutToDisplayText(H->ShortCut)));
  H->View->show();
  Tooltip->set_custom(*H->View);
  return true;
}

}  // namespace

THVSuperHintWindow::THVSuperHintWindow() {
  // Without a window of its own the view draws straight onto the tooltip's window.
  set_has_window(false);
}

void THVSuperHintWindow::SetParts(TSuperHintParts Parts) {
  // Queries repeat with the same hint, and asking for a new size each time would lay the tooltip
  // out again for nothing.
  if (Parts.Title == FParts.Title && Parts.Text == FParts.Text) return;
  FParts = std::move(Parts);
  queue_resize();
}

THintSize THVSuperHintWindow::HintSize() const {
  // SuperHintSize holds the rules of the layout and calls back here to measure each text in
  // pixels.
  return SuperHintSize(FParts, MaxHintWidth, [this](std::string_view Text, THintFont Font, int MaxWidth) {
    THintSize Size;
    HintLayout(*this, Text, Font, MaxWidth)->get_pixel_size(Size.Width, Size.Height);
    return Size;
  });
}

void THVSuperHintWindow::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  // Equal minimum and natural sizes keep the tooltip from squeezing the text into a narrower shape
  // than was measured.
  Minimum = Natural = HintSize().Width;
}

void THVSuperHintWindow::get_preferred_height_vfunc(int& Minimum, int& Natural) const {
  Minimum = Natural = HintSize().Height;
}

bool THVSuperHintWindow::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  // Taking the style's text colour keeps the hint in step with the current appearance.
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
    // The text goes below the title's real height, which may be several wrapped lines. Without a
    // title it starts right at the top padding.
    Top += H + SuperHintTitleGap;
  }
  if (!IsBlankHintText(FParts.Text)) {
    Cr->move_to(SuperHintPaddingLeft, Top);
    HintLayout(*this, FParts.Text, THintFont::hfNormal, Width)->show_in_cairo_context(Cr);
  }
  return true;
}

// May be called again and again for the same widget: the first call makes the record and connects
// the handler, later ones only change the hint, so handlers do not pile up.
void SetWidgetHint(Gtk::Widget& Widget, std::string_view Hint, TShortCut ShortCut) {
  auto* H = static_cast<TWidgetHint*>(Widget.get_data(HintKey));
  if (!H) {
    H = new TWidgetHint;
    // From here the widget owns the record and deletes it through this callback. The handler's raw
    // pointer is sound because the connection ends with the widget.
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
  // With nothing to show, the tooltip goes off. It is set anew when the markup changed, or when it
  // was off for a reason other than having expired. Refreshing the same hint after expiry
  // therefore leaves it off until the pointer has left.
  if (Markup.empty() && !IsSuperHint(Hint))
    Widget.set_has_tooltip(false);
  else if ((!Widget.get_has_tooltip() && !Widget.get_data(HintExpiredKey)) || Widget.get_tooltip_markup() != Markup) {
    Widget.set_tooltip_markup(Markup);
    // A super hint can have empty markup, which alone would not switch the tooltip on, and then
    // GTK would never ask for the view.
    Widget.set_has_tooltip(true);
  }
}

void InstallSuperHints() {
  SetWidgetHintFunction(
      [](Gtk::Widget& Widget, std::string_view Hint, TShortCut ShortCut) { SetWidgetHint(Widget, Hint, ShortCut); });
}

void InstallToolbarSuperHints() {
  InstallSuperHints();
  // Views already made are not touched here; each is replaced at its widget's next query, when its
  // stored class no longer matches.
  WindowClass() = MakeSuperHintWindow<TTBSuperHintWindow>;
}

TSuperHintWindowClass SuperHintWindowClass() noexcept {
  return WindowClass();
}

namespace {

struct THintLifetime {
  int HidePause = 0;
  gulong QueryHook = 0, MapHook = 0, UnmapHook = 0;
  // The widget last asked for its tooltip: the one whose tooltip shows (asking stops at the first
  // widget that has one).
  GWeakRef Queried{};
  // Also tells whether the hooks are installed: null means they are not.
  std::unique_ptr<TOneShotTimer> Timer;
  THintMenuGate Menus;
};

THintLifetime& Lifetime() {
  static THintLifetime L;
  return L;
}

bool IsTooltipWindow(GObject* Object) {
  // The type check comes first because only a window has a type hint; it also turns away null.
  return GTK_IS_WINDOW(Object) && gtk_window_get_type_hint(GTK_WINDOW(Object)) == GDK_WINDOW_TYPE_HINT_TOOLTIP;
}

void HideShownHints() {
  GList* Windows = gtk_window_list_toplevels();
  for (GList* L = Windows; L; L = L->next)
    if (IsTooltipWindow(G_OBJECT(L->data)) && gtk_widget_get_visible(GTK_WIDGET(L->data)))
      gtk_widget_hide(GTK_WIDGET(L->data));
  // Only the list belongs to the caller, not the windows in it.
  g_list_free(Windows);
}

// Searches the whole tree, since GTK puts the custom content inside containers of the tooltip
// window.
bool HoldsSuperHint(Gtk::Widget& W) {
  if (dynamic_cast<THVSuperHintWindow*>(&W)) return true;
  if (auto* C = dynamic_cast<Gtk::Container*>(&W))
    for (Gtk::Widget* Child : C->get_children())
      if (HoldsSuperHint(*Child)) return true;
  return false;
}

void HintExpired() {
  // Gives a strong reference, or null if the widget has died since the query, so the widget stays
  // alive until the unref at the end.
  GtkWidget* W = static_cast<GtkWidget*>(g_weak_ref_get(&Lifetime().Queried));
  if (!W) return;
  // A widget whose tooltip is already off gets no restore handler, which would otherwise switch it
  // on when the pointer leaves.
  if (gtk_widget_get_has_tooltip(W)) {
    // No tooltip until the pointer has left the widget; then it has its tooltip back.
    gtk_widget_set_has_tooltip(W, false);
    g_object_set_data(G_OBJECT(W), HintExpiredKey, W);
    gtk_widget_add_events(W, GDK_LEAVE_NOTIFY_MASK);
    // The handler needs its own id to disconnect itself, but the id is known only after
    // connecting, so it lives on the heap. The closure's destroy function frees it, whether the
    // handler has run or the widget died first.
    auto* Restore = new gulong(0);
    *Restore = g_signal_connect_data(
        W, "leave-notify-event", G_CALLBACK(+[](GtkWidget* Widget, GdkEventCrossing*, gpointer Data) -> gboolean {
          g_object_set_data(G_OBJECT(Widget), HintExpiredKey, nullptr);
          gtk_widget_set_has_tooltip(Widget, true);
          g_signal_handler_disconnect(Widget, *static_cast<gulong*>(Data));
          return false;
        }),
        Restore, +[](gpointer Data, GClosure*) { delete static_cast<gulong*>(Data); }, GConnectFlags(0));
  }
  // Asked again, the widget has no tooltip: the toolkit takes the shown one down.
  gtk_widget_trigger_tooltip_query(W);
  g_object_unref(W);
}

gboolean TooltipQueried(GSignalInvocationHint*, guint, const GValue* Params, gpointer) {
  // The first signal parameter is the widget that emitted it. The weak reference does not keep
  // that widget alive.
  g_weak_ref_set(&Lifetime().Queried, g_value_get_object(&Params[0]));
  // An emission hook stays installed only as long as it returns true.
  return true;
}

gboolean WidgetMapped(GSignalInvocationHint*, guint, const GValue* Params, gpointer) {
  GObject* Object = static_cast<GObject*>(g_value_get_object(&Params[0]));
  THintLifetime& L = Lifetime();
  if (!L.Timer) return true;
  if (GTK_IS_MENU(Object)) {
    L.Menus.MenuOpened();
    // A tooltip already showing could lie over the menu that has just opened.
    HideShownHints();
    return true;
  }
  if (!IsTooltipWindow(Object)) return true;
  GtkWidget* Source = static_cast<GtkWidget*>(g_weak_ref_get(&L.Queried));
  // Hints of the menu's own items are told apart by the queried widget having a menu among its
  // ancestors.
  const bool FromMenu = Source && gtk_widget_get_ancestor(Source, GTK_TYPE_MENU);
  if (Source) g_object_unref(Source);
  if (!L.Menus.HintMayShow(FromMenu)) {
    // The hint of a control the open menu lies over would cover the menu's items.
    gtk_widget_hide(GTK_WIDGET(Object));
    return true;
  }
  L.Timer->SetEnabled(false);
  // A tooltip holding a super hint view gets its own pause, the others the installed one. Stopping
  // the timer before and starting it after makes the pause count from this appearance.
  L.Timer->SetInterval(HoldsSuperHint(*Glib::wrap(GTK_WIDGET(Object))) ? SuperHintHidePause : L.HidePause);
  L.Timer->SetEnabled(true);
  return true;
}

gboolean WidgetUnmapped(GSignalInvocationHint*, guint, const GValue* Params, gpointer) {
  GObject* Object = static_cast<GObject*>(g_value_get_object(&Params[0]));
  if (GTK_IS_MENU(Object)) Lifetime().Menus.MenuClosed();
  // Stopped so that the timer of a tooltip that has gone cannot expire the next widget's.
  if (IsTooltipWindow(Object) && Lifetime().Timer) Lifetime().Timer->SetEnabled(false);
  return true;
}

}  // namespace

void InstallHintHidePause(int HidePause) {
  THintLifetime& L = Lifetime();
  // Stored before the test below, so a second call changes the pause without adding hooks twice.
  L.HidePause = HidePause;
  if (L.Timer) return;
  L.Timer = std::make_unique<TOneShotTimer>();
  L.Timer->OnTimer = [](TTimerPoolComponent&) { HintExpired(); };
  // Looking up a signal works only once its class is initialised. Taking the class reference
  // forces that, even if no widget has been made yet.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  L.QueryHook = g_signal_add_emission_hook(g_signal_lookup("query-tooltip", GTK_TYPE_WIDGET), 0, TooltipQueried,
                                           nullptr, nullptr);
  L.MapHook = g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, WidgetMapped, nullptr, nullptr);
  L.UnmapHook =
      g_signal_add_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, WidgetUnmapped, nullptr, nullptr);
}

void UninstallHintHidePause() {
  THintLifetime& L = Lifetime();
  if (!L.Timer) return;
  // The hooks go before the timer they use. A call without a matching install has already returned
  // above.
  g_signal_remove_emission_hook(g_signal_lookup("query-tooltip", GTK_TYPE_WIDGET), L.QueryHook);
  g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), L.MapHook);
  g_signal_remove_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), L.UnmapHook);
  L.Timer.reset();
  // A fresh gate forgets menus that are still open now, since their closing will no longer be
  // seen.
  L.Menus = THintMenuGate();
  g_weak_ref_set(&L.Queried, nullptr);
}

bool HintShown() {
  bool Shown = false;
  GList* Windows = gtk_window_list_toplevels();
  // Stops at the first mapped tooltip; the whole list is still freed from its head.
  for (GList* L = Windows; L && !Shown; L = L->next)
    Shown = IsTooltipWindow(G_OBJECT(L->data)) && gtk_widget_get_mapped(GTK_WIDGET(L->data));
  g_list_free(Windows);
  return Shown;
}

}  // namespace iw
