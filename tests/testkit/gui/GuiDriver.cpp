// Events, xdotool and screen pixels for GUI tests.
#include "gui/GuiDriver.h"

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

bool Xdotool(const std::vector<std::string>& Args) {
  std::vector<std::string> Command{"/usr/bin/xdotool"};
  Command.insert(Command.end(), Args.begin(), Args.end());
  const TRunResult Result = RunWithEvents(Command);
  // The events reached the server; let GTK read and handle them.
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
  Window.queue_draw();
  PumpFor(150);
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
