// Events, xdotool and screen pixels for GUI tests.
#include "gui/GuiDriver.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glibmm/main.h>
#include <gtkmm/main.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "RunProgram.h"

namespace iwtest {

bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > End) return Done();
    if (!Gtk::Main::iteration(false)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void PumpFor(int Ms) {
  PumpUntil([] { return false; }, Ms);
}

TRunResult RunWithEvents(const std::vector<std::string>& Args) {
  std::atomic<bool> Finished{false};
  TRunResult Result;
  std::thread Runner([&] {
    Result = RunProgram(Args);
    Finished = true;
  });
  PumpUntil([&] { return Finished.load(); }, 20000);
  Runner.join();
  return Result;
}

namespace {

// Binds every character of Text that no key produces to a free key code of its own, for good.
// xdotool would bind such a character only while it sends it and take the binding back at once:
// on a busy machine the program reads the key event after that and sees nothing.
void MapMissingKeysyms(const std::string& Text) {
  Display* X = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  GdkKeymap* Keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  bool Changed = false;
  for (const char* P = Text.c_str(); *P; P = g_utf8_next_char(P)) {
    const gunichar C = g_utf8_get_char(P);
    if (C < 0x80) continue;
    const guint Keyval = gdk_unicode_to_keyval(C);
    GdkKeymapKey* Keys = nullptr;
    gint N = 0;
    const bool Mapped = gdk_keymap_get_entries_for_keyval(Keymap, Keyval, &Keys, &N) && N > 0;
    g_free(Keys);
    if (Mapped) continue;
    int Min = 0, Max = 0, PerCode = 0;
    XDisplayKeycodes(X, &Min, &Max);
    KeySym* Map = XGetKeyboardMapping(X, static_cast<KeyCode>(Min), Max - Min + 1, &PerCode);
    for (int Code = Max; Code >= Min; --Code) {
      bool Free = true;
      for (int I = 0; I < PerCode; ++I) Free = Free && Map[(Code - Min) * PerCode + I] == NoSymbol;
      if (!Free) continue;
      KeySym Syms[2] = {Keyval, Keyval};
      XChangeKeyboardMapping(X, Code, 2, Syms, 1);
      Changed = true;
      break;
    }
    XFree(Map);
    XSync(X, False);
  }
  if (!Changed) return;
  // Wait until GTK has read the new mapping.
  PumpUntil([&] {
    for (const char* P = Text.c_str(); *P; P = g_utf8_next_char(P)) {
      if (g_utf8_get_char(P) < 0x80) continue;
      GdkKeymapKey* Keys = nullptr;
      gint N = 0;
      const bool Mapped =
          gdk_keymap_get_entries_for_keyval(Keymap, gdk_unicode_to_keyval(g_utf8_get_char(P)), &Keys, &N) && N > 0;
      g_free(Keys);
      if (!Mapped) return false;
    }
    return true;
  });
}

}  // namespace

bool Xdotool(const std::vector<std::string>& Args) {
  if (!Args.empty() && Args.front() == "type") MapMissingKeysyms(Args.back());
  std::vector<std::string> Command{"/usr/bin/xdotool"};
  Command.insert(Command.end(), Args.begin(), Args.end());
  const TRunResult Result = RunWithEvents(Command);
  // The events reached the server. A round trip puts every event they caused in our queue, however
  // slow the machine; handle those, then give the handlers' follow-up work a moment.
  gdk_display_sync(gdk_display_get_default());
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
  PumpFor(60);
  return Result.ExitCode == 0;
}

std::string XWindowId(Gtk::Window& Window) {
  return std::to_string(gdk_x11_window_get_xid(Window.get_window()->gobj()));
}

bool ShowAndFocus(Gtk::Window& Window) {
  Window.show();
  if (!PumpUntil([&] { return Window.get_window() && Window.get_mapped(); })) return false;
  PumpFor(50);
  if (!Xdotool({"windowfocus", "--sync", XWindowId(Window)})) return false;
  return PumpUntil([&] { return Window.has_toplevel_focus(); });
}

bool PressKeys(const std::vector<std::string>& Keys) {
  std::vector<std::string> Args{"key", "--delay", "20"};
  Args.insert(Args.end(), Keys.begin(), Keys.end());
  return Xdotool(Args);
}

Glib::RefPtr<Gdk::Pixbuf> GrabWindow(Gtk::Window& Window) {
  // Waits for the window's next paint (a loaded machine may take its time), not for a fixed time: a
  // window grabbed before its first paint is black.
  bool Painted = false;
  sigc::connection Paint = Window.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        Painted = true;
        return false;
      },
      true);
  Window.queue_draw();
  PumpUntil([&] { return Painted || !Window.get_mapped(); });
  Paint.disconnect();
  gdk_display_sync(gdk_display_get_default());
  auto W = Window.get_window();
  return Gdk::Pixbuf::create(W, 0, 0, W->get_width(), W->get_height());
}

uint32_t PixelAt(const Glib::RefPtr<Gdk::Pixbuf>& Pixbuf, int X, int Y) {
  const guint8* P = Pixbuf->get_pixels() + Y * Pixbuf->get_rowstride() + X * Pixbuf->get_n_channels();
  return uint32_t(P[0]) << 16 | uint32_t(P[1]) << 8 | P[2];
}

std::string SelfPath() {
  char Buf[4096];
  const ssize_t N = ::readlink("/proc/self/exe", Buf, sizeof Buf - 1);
  return N > 0 ? std::string(Buf, size_t(N)) : std::string();
}

}  // namespace iwtest
