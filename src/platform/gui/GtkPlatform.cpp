// GDK's screen, GTK's style providers and the input hook of the action updates.
#include "platform/gui/GtkPlatform.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include "platform/Actions.h"
#include "platform/Appearance.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/gui/GtkClipboard.h"

#include <gdk/gdkx.h>  // last: X11's macros clash with the C++ headers above

namespace iw {

namespace {

TRect ToRect(const GdkRectangle& R) {
  return TRect::FromBounds(R.x, R.y, R.width, R.height);
}

class TGdkScreen : public IScreenProvider {
 public:
  int PixelsPerInch() const override {
    GdkScreen* S = gdk_screen_get_default();
    const double Dpi = S ? gdk_screen_get_resolution(S) : -1;
    return Dpi > 0 ? int(Dpi + 0.5) : 96;
  }
  int DeviceScale() const override {
    GdkMonitor* M = Primary();
    return M ? gdk_monitor_get_scale_factor(M) : 1;
  }
  TRect PrimaryWorkArea() const override {
    GdkMonitor* M = Primary();
    if (!M) return {0, 0, 1280, 1024};
    GdkRectangle R;
    gdk_monitor_get_workarea(M, &R);
    return ToRect(R);
  }
  TRect MonitorWorkArea(TPoint P) const override {
    GdkDisplay* D = gdk_display_get_default();
    if (!D) return PrimaryWorkArea();
    // The monitor at the point, else the nearest one by the distance of its rectangle.
    GdkMonitor* Best = nullptr;
    long BestDistance = -1;
    for (int I = 0, N = gdk_display_get_n_monitors(D); I < N; ++I) {
      GdkMonitor* M = gdk_display_get_monitor(D, I);
      GdkRectangle G;
      gdk_monitor_get_geometry(M, &G);
      const long DX = P.X < G.x ? G.x - P.X : P.X >= G.x + G.width ? P.X - (G.x + G.width - 1) : 0;
      const long DY = P.Y < G.y ? G.y - P.Y : P.Y >= G.y + G.height ? P.Y - (G.y + G.height - 1) : 0;
      const long Distance = DX * DX + DY * DY;
      if (!Best || Distance < BestDistance) {
        Best = M;
        BestDistance = Distance;
      }
    }
    if (!Best) return PrimaryWorkArea();
    GdkRectangle R;
    gdk_monitor_get_workarea(Best, &R);
    return ToRect(R);
  }

 private:
  static GdkMonitor* Primary() {
    GdkDisplay* D = gdk_display_get_default();
    if (!D) return nullptr;
    GdkMonitor* M = gdk_display_get_primary_monitor(D);
    return M ? M : gdk_display_get_n_monitors(D) > 0 ? gdk_display_get_monitor(D, 0) : nullptr;
  }
};

class TGtkAppearance : public IAppearanceBackend {
 public:
  TGtkAppearance() {
    auto Screen = Gdk::Screen::get_default();
    // Above the theme (and the settings' own sheets), below a user's own gtk.css.
    Gtk::StyleContext::add_provider_for_screen(Screen, FToolbar, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    Gtk::StyleContext::add_provider_for_screen(Screen, FWindows, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  void ApplyToolbarStyle(const std::string& Css) override { Load(FToolbar, Css); }
  bool ApplyWindowAppearance(TUIAppearance Appearance, const std::string& Css) override {
    auto Settings = Gtk::Settings::get_default();
    if (!Settings) return false;
    // Setting the value reloads the whole theme even when it does not change, which costs a
    // noticeable part of every start.
    const bool Dark = Appearance == TUIAppearance::uaDark;
    if (Settings->property_gtk_application_prefer_dark_theme().get_value() != Dark)
      Settings->property_gtk_application_prefer_dark_theme() = Dark;
    return Load(FWindows, Css);
  }

 private:
  static bool Load(const Glib::RefPtr<Gtk::CssProvider>& Provider, const std::string& Css) {
    try {
      return Provider->load_from_data(Css.empty() ? "*{}" : Css);
    } catch (const Glib::Error& E) {
      ShowNotice(TNoticeKind::nkError, E.what());
      return false;
    }
  }
  Glib::RefPtr<Gtk::CssProvider> FToolbar = Gtk::CssProvider::create();
  Glib::RefPtr<Gtk::CssProvider> FWindows = Gtk::CssProvider::create();
};

// Without a window manager (a bare X server, as under Xvfb) nobody gives a newly shown window or
// dialog the keyboard focus, and the keys the user types would go to the window below it.
void FocusShownWindow(GdkWindow* Window) {
  GdkDisplay* Display = gdk_window_get_display(Window);
  if (!GDK_IS_X11_DISPLAY(Display) ||
      gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(Window),
                                          gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW")))
    return;
  gpointer Widget = nullptr;
  gdk_window_get_user_data(Window, &Widget);
  if (!GTK_IS_WINDOW(Widget)) return;
  GtkWindow* Shown = GTK_WINDOW(Widget);
  const GdkWindowTypeHint Hint = gtk_window_get_type_hint(Shown);
  if ((Hint == GDK_WINDOW_TYPE_HINT_NORMAL || Hint == GDK_WINDOW_TYPE_HINT_DIALOG) &&
      gtk_window_get_accept_focus(Shown) && gtk_window_get_focus_on_map(Shown))
    gdk_window_focus(Window, GDK_CURRENT_TIME);
}

void HandleEvent(GdkEvent* Event, gpointer) {
  if (Event->type == GDK_MAP && Event->any.window &&
      gdk_window_get_window_type(Event->any.window) == GDK_WINDOW_TOPLEVEL)
    FocusShownWindow(Event->any.window);
  switch (Event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_SCROLL:
    case GDK_TOUCH_END:
    case GDK_FOCUS_CHANGE:
      RequestActionUpdate();
      break;
    default:
      break;
  }
  gtk_main_do_event(Event);
}

}  // namespace

void InstallGtkPlatform() {
  static bool Installed = false;
  if (Installed || !gdk_display_get_default()) return;
  Installed = true;
  SetScreenProvider(std::make_shared<TGdkScreen>());
  SetAppearanceBackend(std::make_shared<TGtkAppearance>());
  gdk_event_handler_set(HandleEvent, nullptr, nullptr);
  InstallGtkClipboard();
}

TImageLoadersWarmUp::TImageLoadersWarmUp() {
  FQueue.Post([](std::stop_token) {
    // An icon as the toolkit loads a symbolic one: from a stream, its type guessed from the data.
    static constexpr char Svg[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
        "<style>rect{fill:#2e3436}</style><rect x=\"4\" y=\"6\" width=\"8\" height=\"4\"/></svg>";
    GInputStream* Stream = g_memory_input_stream_new_from_data(Svg, sizeof Svg - 1, nullptr);
    if (GdkPixbuf* Pixbuf = gdk_pixbuf_new_from_stream_at_scale(Stream, 16, 16, TRUE, nullptr, nullptr))
      g_object_unref(Pixbuf);
    g_object_unref(Stream);
  });
}

TImageLoadersWarmUp::~TImageLoadersWarmUp() {
  FQueue.Wait();
}

std::string DesktopUIFontName() {
  GdkScreen* Screen = gdk_screen_get_default();
  GValue Value = G_VALUE_INIT;
  g_value_init(&Value, G_TYPE_STRING);
  std::string Name;
  if (Screen && gdk_screen_get_setting(Screen, "gtk-font-name", &Value) && g_value_get_string(&Value))
    Name = g_value_get_string(&Value);
  g_value_unset(&Value);
  return Name.empty() ? std::string("Sans 10") : Name;
}

}  // namespace iw
