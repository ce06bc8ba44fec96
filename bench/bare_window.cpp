// The floor of bench/open-to-paint: the least a gtkmm program with the editor's shape does before
// its first paint. It opens one window with a menu bar and a drawing area, prints the monotonic
// clock at the end of the drawing area's first paint as the program's measuring mode does, and
// ends. It starts the toolkit the way the program does (GDK's OpenGL probe off). With --stay it
// stays open after the paint, the floor of bench/idle-wakeups.
//
// With --editor-shape the window has the editor's parts as well, made of plain toolkit widgets and
// holding no program code: the editor's window size, eight menus, a toolbar of 25 buttons (three
// with a menu) whose icons are drawn, a side panel with its own toolbar and three previews, a
// status bar, and forty topic-like texts drawn with Pango. It tells how much of a start the toolkit
// takes for a window of that shape, whatever the program does in it.
#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/menutoolbutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>
#include <gtkmm/window.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A drawn 24-pixel icon, as the program's toolbar draws its images.
Gtk::Widget& DrawnIcon(double Red, double Green, double Blue) {
  auto* Icon = Gtk::make_managed<Gtk::DrawingArea>();
  Icon->set_size_request(24, 24);
  Icon->signal_draw().connect([Red, Green, Blue](const Cairo::RefPtr<Cairo::Context>& Cr) {
    Cr->set_source_rgb(Red, Green, Blue);
    Cr->rectangle(3, 3, 18, 18);
    Cr->fill();
    return true;
  });
  return *Icon;
}

Gtk::Menu& MenuOf(int Items) {
  auto* Menu = Gtk::make_managed<Gtk::Menu>();
  for (int I = 0; I < Items; ++I) Menu->append(*Gtk::make_managed<Gtk::MenuItem>("Entry " + std::to_string(I)));
  Menu->show_all();
  return *Menu;
}

// The editor's menus, its toolbar above the canvas and its side panel beside the canvas.
void AddEditorParts(Gtk::Box& Column, Gtk::MenuBar& Bar, Gtk::Box& Middle) {
  for (const char* Name : {"_Edit", "_Topic", "_Style", "_Select", "_View", "_Zoom", "_Ideaweave"}) {
    auto* Item = Gtk::make_managed<Gtk::MenuItem>(Name, true);
    Item->set_submenu(MenuOf(3));
    Bar.append(*Item);
  }
  auto* Tools = Gtk::make_managed<Gtk::Toolbar>();
  for (int I = 0; I < 25; ++I) {
    Gtk::ToolButton* Button = nullptr;
    if (I == 0 || I == 2 || I == 10) {
      auto* Split = Gtk::make_managed<Gtk::MenuToolButton>();
      Split->set_menu(MenuOf(2));
      Button = Split;
    } else {
      Button = Gtk::make_managed<Gtk::ToolButton>();
    }
    Button->set_icon_widget(DrawnIcon(0.2 + I % 5 * 0.15, 0.4, 0.8 - I % 3 * 0.2));
    Button->set_tooltip_text("Button " + std::to_string(I));
    Tools->append(*Button);
    if (I % 6 == 5) Tools->append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
  }
  Column.pack_start(*Tools, Gtk::PACK_SHRINK);

  auto* Side = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Side->set_size_request(220, -1);
  auto* SideTools = Gtk::make_managed<Gtk::Toolbar>();
  for (int I = 0; I < 4; ++I) {
    auto* Button = Gtk::make_managed<Gtk::ToolButton>();
    Button->set_icon_widget(DrawnIcon(0.3, 0.3, 0.3));
    SideTools->append(*Button);
  }
  auto* More = Gtk::make_managed<Gtk::MenuButton>();
  More->set_popup(MenuOf(2));
  auto* MoreItem = Gtk::make_managed<Gtk::ToolItem>();
  MoreItem->add(*More);
  SideTools->append(*MoreItem);
  auto* Scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  auto* Previews = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (const char* Name : {"Bright Colors", "Soft Colors", "Natural + Colors"}) {
    auto* Preview = Gtk::make_managed<Gtk::DrawingArea>();
    Preview->set_size_request(190, 110);
    Preview->signal_draw().connect([](const Cairo::RefPtr<Cairo::Context>& Cr) {
      Cr->set_source_rgb(0.9, 0.9, 1);
      Cr->paint();
      return true;
    });
    Previews->pack_start(*Preview, Gtk::PACK_SHRINK);
    Previews->pack_start(*Gtk::make_managed<Gtk::Label>(Name), Gtk::PACK_SHRINK);
  }
  Scroll->add(*Previews);
  Side->pack_start(*SideTools, Gtk::PACK_SHRINK);
  Side->pack_start(*Scroll, Gtk::PACK_EXPAND_WIDGET);
  Middle.pack_start(*Side, Gtk::PACK_SHRINK);
}

void AddStatusBar(Gtk::Box& Column) {
  auto* Status = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Status->pack_start(*Gtk::make_managed<Gtk::CheckButton>("Read only"), Gtk::PACK_SHRINK);
  Status->pack_start(*Gtk::make_managed<Gtk::Label>("Topics: 1000  Cross Links: 0"), Gtk::PACK_SHRINK);
  Status->pack_end(*Gtk::make_managed<Gtk::Button>("Overview"), Gtk::PACK_SHRINK);
  Column.pack_start(*Status, Gtk::PACK_SHRINK);
}

// Forty topic-like texts in boxes, drawn with Pango as the program draws a map's topics.
void DrawTopics(Gtk::Widget& Canvas, const Cairo::RefPtr<Cairo::Context>& Cr) {
  const Glib::RefPtr<Pango::Layout> Layout = Canvas.create_pango_layout("");
  for (int I = 0; I < 40; ++I) {
    const double X = 20 + I % 4 * 160, Y = 20 + I / 4 * 45;
    Cr->set_source_rgb(1, 0.95, 0.6);
    Cr->rectangle(X, Y, 140, 32);
    Cr->fill();
    Cr->set_source_rgb(0, 0, 0);
    Layout->set_text("Topic number " + std::to_string(I));
    Cr->move_to(X + 8, Y + 6);
    Layout->show_in_cairo_context(Cr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool Stay = false, EditorShape = false;
  for (int I = 1; I < argc; ++I) {
    Stay = Stay || std::strcmp(argv[I], "--stay") == 0;
    EditorShape = EditorShape || std::strcmp(argv[I], "--editor-shape") == 0;
  }
  g_setenv("GDK_GL", "disable", FALSE);
  int NoArgc = 1;
  Gtk::Main Kit(NoArgc, argv);
  Gtk::Window Window;
  if (EditorShape)
    Window.set_default_size(901, 549);
  else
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
      [Stay, EditorShape, &Canvas](const Cairo::RefPtr<Cairo::Context>& Cr) {
        Cr->set_source_rgb(1, 1, 1);
        Cr->paint();
        if (EditorShape) {
          DrawTopics(Canvas, Cr);
        } else {
          Cr->set_source_rgb(0, 0, 0);
          Cr->move_to(20, 40);
          Cr->show_text("Central theme");
        }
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
  // The floor itself holds the canvas alone below the menu bar.
  Gtk::Box Middle(Gtk::ORIENTATION_HORIZONTAL);
  if (EditorShape) {
    Middle.pack_start(Canvas, Gtk::PACK_EXPAND_WIDGET);
    AddEditorParts(Column, Bar, Middle);
    Column.pack_start(Middle, Gtk::PACK_EXPAND_WIDGET);
    AddStatusBar(Column);
  } else {
    Column.pack_start(Canvas, Gtk::PACK_EXPAND_WIDGET);
  }
  Window.add(Column);
  Window.show_all();
  Gtk::Main::run(Window);
  return 0;
}
