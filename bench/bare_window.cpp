// The floor of bench/open-to-paint: the least a gtkmm program with the editor's shape does before
// its first paint. It opens one window with a menu bar and a drawing area, prints the monotonic
// clock at the end of the drawing area's first paint as the program's measuring mode does, and
// ends. It starts the toolkit the way the program does (GDK's OpenGL probe off). With --stay it
// stays open after the paint, the floor of bench/idle-wakeups.
#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/main.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>
#include <time.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool Stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
  g_setenv("GDK_GL", "disable", FALSE);
  int NoArgc = 1;
  Gtk::Main Kit(NoArgc, argv);
  Gtk::Window Window;
  Window.set_default_size(1000, 700);
  Gtk::Box Column(Gtk::ORIENTATION_VERTICAL);
  Gtk::MenuBar Bar;
  Gtk::MenuItem File("_File", true);
  Gtk::Menu FileMenu;
  Gtk::MenuItem Quit("_Quit", true);
  FileMenu.append(Quit);
  File.set_submenu(FileMenu);
  Bar.append(File);
  Gtk::DrawingArea Canvas;
  Canvas.signal_draw().connect(
      [Stay](const Cairo::RefPtr<Cairo::Context>& Cr) {
        Cr->set_source_rgb(1, 1, 1);
        Cr->paint();
        Cr->set_source_rgb(0, 0, 0);
        Cr->move_to(20, 40);
        Cr->show_text("Central theme");
        if (Stay) return false;
        Glib::signal_idle().connect([] {
          timespec T{};
          clock_gettime(CLOCK_MONOTONIC, &T);
          std::printf("first paint (monotonic clock %.6f s)\n", static_cast<double>(T.tv_sec) + T.tv_nsec / 1e9);
          std::fflush(stdout);
          Gtk::Main::quit();
          return false;
        });
        return false;
      },
      false);
  Column.pack_start(Bar, Gtk::PACK_SHRINK);
  Column.pack_start(Canvas, Gtk::PACK_EXPAND_WIDGET);
  Window.add(Column);
  Window.show_all();
  Gtk::Main::run(Window);
  return 0;
}
