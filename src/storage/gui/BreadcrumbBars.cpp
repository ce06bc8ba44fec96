// The breadcrumb bar: painting through the theme's toolbar and button styles, hot tracking, and
// the two drop-down menus.
#include "storage/gui/BreadcrumbBars.h"

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/menuitem.h>
#include <pangomm/layout.h>

#include "foundation/FileUtil.h"
#include "foundation/ToolImages.h"
#include "foundation/gui/ThemeContexts.h"
#include "platform/ImageLists.h"
#include "platform/Screen.h"
#include "platform/gui/ImageListViews.h"
#include "storage/FileListItems.h"

namespace iw {

namespace {

// The tool picture of a folder in the drop-down menus.
constexpr int FolderPicture = ToolImageIndex(TToolImage::Folder);

}  // namespace

TBreadcrumbBar::TBreadcrumbBar() {
  set_name("TBreadcrumbBar");
  // A drawing area is not sent these events unless it asks for them; without the mask the pointer
  // handlers below would not run.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK |
             Gdk::ENTER_NOTIFY_MASK);
  FLayout.Metrics.Margin = ScaleToScreen(2);
  FLayout.Metrics.ArrowWidth = ScaleToScreen(10);
  FLayout.Metrics.ExtraWidth = ScaleToScreen(4);
  FLayout.Metrics.OverflowWidth = ScaleToScreen(10);
  FLayout.Metrics.RootIconWidth = ScaleToScreen(16);
  set_size_request(ScaleToScreen(150), ScaleToScreen(25));
  FMenu.get_style_context()->add_class("TBreadcrumbMenu");
  SetRelativePath("/");
}

TBreadcrumbBar::~TBreadcrumbBar() = default;

std::string TBreadcrumbBar::ExpandRelativePath(std::string_view Path) const {
  return OnExpandRelativePath ? OnExpandRelativePath(Path) : std::string(Path);
}

void TBreadcrumbBar::SetRelativePath(std::string_view Path) {
  FPath = Path.empty() ? std::string("/") : std::string(Path);
  // The layout keeps the relative path; the expanded one serves only to look on disk. That look
  // happens here and not in Relayout, so a subfolder made or removed later counts only after the
  // path is set again.
  FLayout.SetPath(FPath, HasSubFolders(ExpandRelativePath(FPath)));
  Relayout();
}

void TBreadcrumbBar::SetImages(const TImageList* Images) {
  FImages = Images;
  // Leaves one pixel above and below a picture: on an unscaled screen, pictures 32 high give 34,
  // while 16 would give 18 and the 25 wins. The width of -1 lifts the minimum width set by the
  // constructor. FImages is a plain pointer, so the list has to outlive its use here.
  if (FImages) set_size_request(-1, std::max(ScaleToScreen(25), FImages->Height() + 2));
  Relayout();
}

void TBreadcrumbBar::SetRootImageIndex(int Index) {
  FRootImageIndex = Index;
  Relayout();
}

void TBreadcrumbBar::SetRootCaption(std::string_view Caption) {
  FRootCaption = Caption;
  // No new layout is needed: the bar draws the root as a picture, and the caption shows only in
  // the tooltip and in the menu of hidden segments.
  set_tooltip_text(FRootCaption);
}

void TBreadcrumbBar::SetFramed(bool Value) {
  FFramed = Value;
  Relayout();
}

void TBreadcrumbBar::get_preferred_height_vfunc(int& Minimum, int& Natural) const {
  Minimum = Natural = std::max(ScaleToScreen(25), FImages ? FImages->Height() + 2 : 0);
}

// Captions are measured with a Pango layout of this widget, so the widths match what on_draw
// paints. Whatever changes the path, pictures, frame or size must come through here, as on_draw
// and the mouse handlers read the segments without refreshing them. A framed bar 300 wide is laid
// out for 298.
void TBreadcrumbBar::Relayout() {
  FLayout.Metrics.RootIconWidth = FImages && FRootImageIndex >= 0 ? FImages->Width() : ScaleToScreen(16);
  auto Text = create_pango_layout("");
  const int Frame = FFramed ? 2 : 0;
  FLayout.Layout(
      get_allocated_width() - Frame,
      [&](std::string_view Caption) {
        Text->set_text(Glib::ustring(std::string(Caption)));
        int W = 0, H = 0;
        Text->get_pixel_size(W, H);
        return W;
      },
      FImages != nullptr);
  queue_draw();
}

void TBreadcrumbBar::on_size_allocate(Gtk::Allocation& Allocation) {
  Gtk::DrawingArea::on_size_allocate(Allocation);
  Relayout();
}

bool TBreadcrumbBar::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const int W = get_allocated_width(), H = get_allocated_height();
  GtkStyleContext* Own = get_style_context()->gobj();
  GtkStyleContext* Bar = NewChildStyleContext(Own, GTK_TYPE_TOOLBAR, "toolbar", {"toolbar"});
  gtk_render_background(Bar, Cr->cobj(), 0, 0, W, H);
  int Top = 0, Height = H, Offset = 0;
  if (FFramed) {
    Gdk::RGBA Border = get_style_context()->get_color(Gtk::STATE_FLAG_INSENSITIVE);
    SetSourceColor(Cr, Border);
    Cr->set_line_width(1);
    // Half-pixel coordinates centre the line on whole pixels, so it stays sharp: with W = 100 it
    // runs from 0.5 to 99.5.
    Cr->rectangle(0.5, 0.5, W - 1, H - 1);
    Cr->stroke();
    Top = 1;
    Height = H - 2;
    Offset = 1;
  }
  const Gdk::RGBA TextColor = get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
  // The hot segment is worked out at each draw from the last pointer position, so the mouse
  // handlers only store that position and queue a redraw. FMouseX is -1 once the pointer has left.
  const TBreadcrumbHit Hot = FMouseX >= 0 ? FLayout.HitTest(static_cast<int>(FMouseX) - Offset) : TBreadcrumbHit{};
  const int Arrow = FLayout.Metrics.ArrowWidth;
  auto Button = [&](double X, double Width, bool IsHot) {
    GtkStyleContext* C = NewChildStyleContext(Bar, GTK_TYPE_BUTTON, "button", {"flat"});
    int Flags = GTK_STATE_FLAG_NORMAL;
    if (IsHot) Flags |= FPressed ? GTK_STATE_FLAG_ACTIVE | GTK_STATE_FLAG_PRELIGHT : GTK_STATE_FLAG_PRELIGHT;
    gtk_style_context_set_state(C, GtkStateFlags(Flags));
    gtk_render_background(C, Cr->cobj(), X, Top, Width, Height);
    gtk_render_frame(C, Cr->cobj(), X, Top, Width, Height);
    g_object_unref(C);
  };
  auto Triangle = [&](double X) {
    // A solid triangle pointing right, 3 wide and 6 high, centred in the arrow part.
    const double CX = X + (Arrow - 3) / 2.0, CY = Top + (Height - 6) / 2.0;
    SetSourceColor(Cr, TextColor);
    Cr->move_to(CX, CY);
    Cr->line_to(CX + 3, CY + 3);
    Cr->line_to(CX, CY + 6);
    Cr->close_path();
    Cr->fill();
  };
  auto Text = create_pango_layout("");
  const auto& Visible = FLayout.Visible();
  for (size_t I = 0; I < Visible.size(); ++I) {
    const TBreadcumbItem& S = *Visible[I];
    const double X = FLayout.SegmentLeft(static_cast<int>(I)) + Offset - (FFramed ? 1 : 0);
    const bool IsHot = Hot.Index == static_cast<int>(I);
    const bool HasArrow = FLayout.HasArrow(S);
    // S.Width includes the arrow part. A segment 60 wide with an arrow of 10 becomes a body button
    // of 50 and an arrow button starting at X + 50, each lit on its own.
    const double Body = HasArrow ? S.Width - Arrow : S.Width;
    Button(X, Body, IsHot && !Hot.Arrow);
    if (HasArrow) {
      Button(X + Body, Arrow, IsHot && Hot.Arrow);
      Triangle(X + Body);
    }
    switch (S.Kind) {
      case TBreadcrumbKind::bkFolder:
      case TBreadcrumbKind::bkFolderDropDown: {
        Text->set_text(Glib::ustring(S.Caption));
        int TW = 0, TH = 0;
        Text->get_pixel_size(TW, TH);
        SetSourceColor(Cr, TextColor);
        Cr->move_to(X + (Body - TW) / 2.0, Top + (Height - TH) / 2.0);
        Text->show_in_cairo_context(Cr);
        break;
      }
      case TBreadcrumbKind::bkOverflow: {
        // Two chevrons pointing left, 2 wide and 4 high, the second 3 further right.
        SetSourceColor(Cr, TextColor);
        Cr->set_line_width(1);
        const double CX = X + (S.Width - 5) / 2.0, CY = Top + (Height - 4) / 2.0;
        for (double DX : {0.0, 3.0}) {
          Cr->move_to(CX + DX + 2.5, CY);
          Cr->line_to(CX + DX + 0.5, CY + 2);
          Cr->line_to(CX + DX + 2.5, CY + 4);
        }
        Cr->stroke();
        break;
      }
      case TBreadcrumbKind::bkRoot:
      case TBreadcrumbKind::bkRootDropDown:
        if (FImages && FRootImageIndex >= 0)
          DrawImageListIcon(Cr, *FImages, FRootImageIndex, X + (Body - FImages->Width()) / 2.0,
                            Top + (Height - FImages->Height()) / 2.0);
        break;
    }
  }
  // Released only now, because each Button call makes a child context of it.
  g_object_unref(Bar);
  return true;
}

bool TBreadcrumbBar::on_button_press_event(GdkEventButton* Event) {
  // GDK reports a double click as a further event of another type, on top of the ordinary presses;
  // it is left to others.
  if (Event->button != 1 || Event->type != GDK_BUTTON_PRESS) return false;
  FMouseX = Event->x;
  FMouseY = Event->y;
  FPressed = true;
  queue_draw();
  return true;
}

bool TBreadcrumbBar::on_motion_notify_event(GdkEventMotion* Event) {
  FMouseX = Event->x;
  FMouseY = Event->y;
  queue_draw();
  return false;
}

bool TBreadcrumbBar::on_leave_notify_event(GdkEventCrossing*) {
  // Leaving cancels the press: a release after that does nothing, even when the pointer came back
  // with the button still held.
  FPressed = false;
  FMouseX = FMouseY = -1;
  queue_draw();
  return false;
}

// Acts on the segment under the pointer at release, not on the one pressed, as the press stored
// only a position and a flag. A release beside the segments is consumed without effect.
bool TBreadcrumbBar::on_button_release_event(GdkEventButton* Event) {
  if (Event->button != 1 || !FPressed) return false;
  FPressed = false;
  const int Offset = FFramed ? 1 : 0;
  const TBreadcrumbHit Hit = FLayout.HitTest(static_cast<int>(Event->x) - Offset);
  queue_draw();
  if (Hit.Index < 0) return true;
  const TBreadcumbItem& S = *FLayout.Visible()[static_cast<size_t>(Hit.Index)];
  const int MenuY = get_allocated_height() - 2;
  if (Hit.Arrow) {
    // The menu opens under the arrow, whose left edge is the segment's right edge less the arrow
    // width: with the next segment starting at 120 and an arrow of 10, at 110. For the last
    // segment SegmentLeft is asked for one index past the end.
    BuildSubFolderMenu(S.Path);
    PopupMenuAt(FLayout.SegmentLeft(Hit.Index + 1) - FLayout.Metrics.ArrowWidth, MenuY);
  } else if (S.Kind == TBreadcrumbKind::bkOverflow) {
    BuildHiddenSegmentsMenu();
    PopupMenuAt(FLayout.Metrics.Margin, MenuY);
  } else if (OnRelativePathSelected) {
    // A copy, because S refers to an item of FLayout and the handler may call SetRelativePath,
    // which sets the layout's path anew.
    const std::string Path = S.Path;
    OnRelativePathSelected(*this, Path);
  }
  return true;
}

TBreadcrumbPathItem::TBreadcrumbPathItem(const std::string& Caption, std::string Path, const TImageList* Images,
                                         int ImageIndex)
    : FPath(std::move(Path)), FIcon(Gtk::make_managed<TImageListIcon>(Images, ImageIndex)) {
  auto* Box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  // Without a mnemonic, so that the caption shows as it is.
  auto* Label = Gtk::make_managed<Gtk::Label>(Caption, false);
  Label->set_xalign(0);
  Box->pack_start(*FIcon, Gtk::PACK_SHRINK);
  Box->pack_start(*Label, Gtk::PACK_EXPAND_WIDGET);
  add(*Box);
  show_all();
  // Has to follow show_all, which would make the icon visible again.
  FIcon->set_visible(Images != nullptr);
}

void TBreadcrumbBar::AddMenuItem(const std::string& Caption, const std::string& Path, int ImageIndex) {
  auto* Item = Gtk::make_managed<TBreadcrumbPathItem>(Caption, Path, FImages, ImageIndex);
  Item->signal_activate().connect([this, Item] {
    // A copy: the owner may rebuild the menu, and free the item, while it navigates.
    const std::string Chosen = Item->Path();
    if (OnRelativePathSelected) OnRelativePathSelected(*this, Chosen);
  });
  FMenu.append(*Item);
}

const TImageListIcon* TBreadcrumbBar::MenuItemPicture(Gtk::Widget& Item) {
  auto* PathItem = dynamic_cast<TBreadcrumbPathItem*>(&Item);
  return PathItem ? &PathItem->Picture() : nullptr;
}

void TBreadcrumbBar::BuildSubFolderMenu(const std::string& Path) {
  // The items are managed, so removing them from the menu frees them. get_children returns a
  // vector of its own, which the removals do not disturb.
  for (Gtk::Widget* W : FMenu.get_children()) FMenu.remove(*W);
  // "/" stays as it is and "/a" becomes "/a/", so that a subfolder "x" gets the path "/a/x". The
  // items keep these relative paths; only the scan of the disk uses the expanded one.
  const std::string Base = Path.ends_with('/') ? Path : Path + "/";
  for (const std::string& Name : SubFolderNames(IncludeTrailingPathDelimiter(ExpandRelativePath(Base))))
    AddMenuItem(Name, Base + Name, FolderPicture);
}

void TBreadcrumbBar::BuildHiddenSegmentsMenu() {
  for (Gtk::Widget* W : FMenu.get_children()) FMenu.remove(*W);
  for (const TBreadcumbItem* S : FLayout.HiddenSegments()) {
    const bool Root = S->Kind == TBreadcrumbKind::bkRoot || S->Kind == TBreadcrumbKind::bkRootDropDown;
    AddMenuItem(Root ? FRootCaption : S->Caption, S->Path, Root ? FRootImageIndex : FolderPicture);
  }
}

void TBreadcrumbBar::PopupMenuAt(int X, int Y) {
  // A folder may have lost its subfolders since the path was set; no empty menu opens then.
  if (FMenu.get_children().empty()) return;
  // Attached once only, since GTK refuses to attach a menu that already has a widget.
  if (!FMenu.get_attach_widget()) FMenu.attach_to_widget(*this);
  GdkRectangle R{X, Y, 1, 1};
  FMenu.popup_at_rect(get_window(), Gdk::Rectangle(&R), Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
}

}  // namespace iw
