// Shows what the editor control asks for and converts drops; the control decides what they do.
#include "editor/gui/MindMapEditorWidget.h"

#include <gdkmm/monitor.h>
#include <glibmm/main.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <algorithm>
#include <cmath>

#include "editor/gui/ActionBars.h"
#include "editor/gui/CrossLinkForm.h"
#include "editor/gui/EditorDropTargets.h"
#include "editor/gui/ExternalChangeForm.h"
#include "editor/gui/ImageLinkForm.h"
#include "editor/gui/ImagePreviewForm.h"
#include "foundation/CairoBase.h"
#include "platform/Notices.h"

namespace iw {

namespace {

std::unique_ptr<TMindMapViewer> MakeEditor(TStorageMindMapEditor*& Out) {
  auto E = std::make_unique<TStorageMindMapEditor>();
  Out = E.get();
  return E;
}

}  // namespace

TMindMapEditorWidget::TMindMapEditorWidget() : FEditor(nullptr), FCanvas(MakeEditor(FEditor)) {
  add(FCanvas);
  FCanvas.show();
  TInplaceEditorCore& Core = FEditor->InplaceEditor();
  Core.OnOpen = [this](TInplaceEditorCore&) { ShowTextEdit(); };
  Core.OnClose = [this](TInplaceEditorCore&) { HideTextEdit(); };
  // The editor follows the control's size while it is open.
  FCanvas.signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (FEditor->InplaceEditor().Editing()) PlaceTextEdit();
  });
  // A press anywhere in the window outside the edit leaves it, and the text is kept before the
  // press does anything else (a command would otherwise cancel the edit with the rest of the
  // interaction), as an editor in a window of its own is left when another window is clicked.
  FHierarchyChanged = signal_hierarchy_changed().connect([this](Gtk::Widget*) { WatchWindowPresses(); });
  // A character the map did not take starts editing the selected text with it: the edit opens
  // with its text selected and gets the key, so the typed text replaces the old one.
  FCanvas.signal_key_press_event().connect(
      [this](GdkEventKey* E) {
        if (E->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) return false;
        const gunichar C = gdk_keyval_to_unicode(E->keyval);
        if (C == 0 || !g_unichar_isprint(C) || !FEditor->StartEditByTyping()) return false;
        Gtk::TextView& View = InplaceEditor().TextView();
        const Glib::RefPtr<Gtk::TextBuffer> Buffer = View.get_buffer();
        Buffer->select_range(Buffer->begin(), Buffer->end());
        View.grab_focus();
        View.event(reinterpret_cast<GdkEvent*>(E));
        return true;
      },
      true);
  // The wheel belongs to the edit while it is open, so the map stays under it.
  FCanvas.signal_scroll_event().connect([this](GdkEventScroll*) { return FEditor->InplaceEditor().Editing(); }, false);

  FEditor->OnAskExternalChange = [](TStorageMindMapEditor&) { return ShowExternalChangeDialog(); };
  FEditor->OnModeBar = [this](TMindMapEditor&, TModeBarKind Kind, bool Visible) { ShowModeBar(Kind, Visible); };
  FEditor->OnShowActionBar = [this](TMindMapEditor&, TActionBarKind Kind, TMindMapElement& Element, bool Multi) {
    ShowActionBar(Kind, Element, Multi);
  };
  FEditor->OnCheckboxPopup = [this](TMindMapEditor&, TMindMapNode&, int X, int Y) {
    if (!FindOwnerPopup) return;
    if (Gtk::Menu* Menu = FindOwnerPopup("CheckboxPopup")) PopupAt(*Menu, X, Y);
  };
  FEditor->OnImageDropMenu = [this](TMindMapEditor&, std::shared_ptr<const TDropInformation> Drop,
                                    const std::vector<TImageDropMenuItem>& Items,
                                    TPoint P) { ShowImageDropMenu(std::move(Drop), Items, P); };
  FEditor->OnQueryImageLink = [](TMindMapEditor&, TImageLinkData& Data) { return TIW2ImageLinkForm::Execute(Data); };
  FEditor->OnSelectImageFile = [this](TMindMapEditor&) { return SelectImageFile(this); };
  FEditor->OnShowImagePreview = [](TMindMapEditor&, const std::string& FileName) { ShowImagePreview(FileName); };

  FDropTarget = std::make_unique<TEditorDropTarget>(FCanvas, *FEditor);
}

TMindMapEditorWidget::~TMindMapEditorWidget() {
  // The overlay still changes its place in the hierarchy while it is taken apart.
  FHierarchyChanged.disconnect();
  FWindowPresses = TGObjectHandle();
  TInplaceEditorCore& Core = FEditor->InplaceEditor();
  Core.OnOpen = nullptr;
  Core.OnClose = nullptr;
  FEditor->OnAskExternalChange = nullptr;
  FEditor->OnModeBar = nullptr;
  FEditor->OnShowActionBar = nullptr;
  FEditor->OnCheckboxPopup = nullptr;
  FEditor->OnImageDropMenu = nullptr;
  FEditor->OnQueryImageLink = nullptr;
  FEditor->OnSelectImageFile = nullptr;
  FEditor->OnShowImagePreview = nullptr;
  for (auto& Bar : FModeBars)
    if (Bar) Bar->OnClose = nullptr;
  ReleaseActionBars();
}

void TMindMapEditorWidget::ReleaseActionBars() {
  for (auto& Bar : FActionBars) Bar.reset();
}

// ---- The in-place editor

TIWInplaceEditorForm& TMindMapEditorWidget::InplaceEditor() {
  if (!FInplace) {
    FInplace = std::make_unique<TIWInplaceEditorForm>(FEditor->InplaceEditor());
    FInplace->set_halign(Gtk::ALIGN_START);
    FInplace->set_valign(Gtk::ALIGN_START);
    add_overlay(*FInplace);
    // Below the bars and buttons the window lays over the map.
    reorder_overlay(*FInplace, 0);
    FInplace->OnResize = [this] { PlaceTextEdit(); };
  }
  return *FInplace;
}

void TMindMapEditorWidget::ShowTextEdit() {
  TIWInplaceEditorForm& Form = InplaceEditor();
  Form.Open();
  PlaceTextEdit();
  Form.TextView().grab_focus();
}

TRect TMindMapEditorWidget::EditorBounds() {
  TRect Bounds = TRect::FromBounds(0, 0, get_allocated_width(), get_allocated_height());
  Gtk::Widget* Top = get_toplevel();
  Glib::RefPtr<Gdk::Window> TopWindow = Top ? Top->get_window() : Glib::RefPtr<Gdk::Window>();
  if (!TopWindow) return Bounds;
  int OX = 0, OY = 0, TX = 0, TY = 0;
  TopWindow->get_origin(OX, OY);
  if (!translate_coordinates(*Top, 0, 0, TX, TY)) return Bounds;
  Glib::RefPtr<Gdk::Monitor> Monitor = get_display()->get_monitor_at_window(TopWindow);
  if (!Monitor) return Bounds;
  Gdk::Rectangle Work;
  Monitor->get_workarea(Work);
  // The work area in the control's client pixels.
  const TRect Area =
      TRect::FromBounds(Work.get_x() - OX - TX, Work.get_y() - OY - TY, Work.get_width(), Work.get_height());
  const TRect Cut{std::max(Bounds.Left, Area.Left), std::max(Bounds.Top, Area.Top), std::min(Bounds.Right, Area.Right),
                  std::min(Bounds.Bottom, Area.Bottom)};
  return Cut.IsEmpty() ? Bounds : Cut;
}

void TMindMapEditorWidget::PlaceTextEdit() {
  TInplaceEditorCore& Core = FEditor->InplaceEditor();
  if (!Core.Editing()) return;
  TIWInplaceEditorForm& Form = InplaceEditor();
  const TRect Frame = Form.Arrange(EditorBounds(), FEditor->Transform().MapToClient(Core.Data().TextCentre));
  Form.set_margin_start(std::max(0, Frame.Left));
  Form.set_margin_top(std::max(0, Frame.Top));
}

void TMindMapEditorWidget::HideTextEdit() {
  if (FInplace) FInplace->Close();
  FCanvas.grab_focus();
}

void TMindMapEditorWidget::WatchWindowPresses() {
  Gtk::Widget* Top = get_toplevel();
  GtkWidget* Window = Top && Top->get_is_toplevel() ? Top->gobj() : nullptr;
  if (FWindowPresses.Get() && gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(FWindowPresses.Get())) == Window)
    return;
  FWindowPresses = TGObjectHandle();
  if (!Window) return;
  GtkGesture* G = gtk_gesture_multi_press_new(Window);
  FWindowPresses = TGObjectHandle(G_OBJECT(G), TAdopt{});
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(G), 0);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(G), GTK_PHASE_CAPTURE);
  g_signal_connect(G, "pressed", G_CALLBACK(&TMindMapEditorWidget::WindowPressed), this);
}

void TMindMapEditorWidget::WindowPressed(GtkGestureMultiPress* Gesture, int, double X, double Y, gpointer Self) {
  auto* W = static_cast<TMindMapEditorWidget*>(Self);
  if (!W->FEditor->InplaceEditor().Editing() || !W->FInplace) return;
  GtkWidget* Window = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(Gesture));
  int EX = 0, EY = 0;
  TIWInplaceEditorForm& F = *W->FInplace;
  const bool Inside = F.get_mapped() &&
                      gtk_widget_translate_coordinates(Window, GTK_WIDGET(F.gobj()), static_cast<int>(X),
                                                       static_cast<int>(Y), &EX, &EY) &&
                      EX >= 0 && EY >= 0 && EX < F.get_allocated_width() && EY < F.get_allocated_height();
  if (!Inside) F.EndEditing();
}

// ---- Mode bars and menus

void TMindMapEditorWidget::ShowModeBar(TModeBarKind Kind, bool Visible) {
  std::shared_ptr<TCrossLinkForm>& Bar = FModeBars[static_cast<int>(Kind)];
  if (Visible) {
    if (!Bar) Bar = std::make_shared<TCrossLinkForm>(dynamic_cast<Gtk::Window*>(get_toplevel()));
    Bar->SetKind(Kind);
    Bar->OnClose = [this, Kind](TCrossLinkForm&) {
      if (Kind == TModeBarKind::mbkCrossLink)
        FEditor->EndCrossLinkMode();
      else
        FEditor->EndGroupBorderMode();
    };
    Bar->ShowOver(FCanvas);
    return;
  }
  if (!Bar) return;
  // The bar may be ending its mode from its own close button: it goes once that click is done.
  std::shared_ptr<TCrossLinkForm> Gone = std::move(Bar);
  Gone->OnClose = nullptr;
  Gone->BarWindow().hide();
  Glib::signal_idle().connect_once([Gone] {});
}

void TMindMapEditorWidget::ShowActionBar(TActionBarKind Kind, TMindMapElement& Element, bool MultiSelection) {
  std::unique_ptr<TElementActionBar>& Bar = FActionBars[static_cast<int>(Kind)];
  if (!Bar) {
    Bar = MakeActionBar(Kind, FCanvas);
    Bar->Attach(*this);
  }
  if (auto* Relation = dynamic_cast<TRelationActionBar*>(Bar.get()))
    Relation->ShowCrossLinkItems(Element.GetElementType() == etCrossLink);
  Bar->SetMultiSelection(MultiSelection);
  int MinWidth = 0, Width = 0, MinHeight = 0, Height = 0;
  Bar->get_preferred_width(MinWidth, Width);
  Bar->get_preferred_height(MinHeight, Height);
  TStorageMindMapEditor& E = *FEditor;
  const TFloatRect Anchor = Bar->GetAnchorRect(Element);
  const TActionBarPlacement P = PlaceActionBar(E.Transform().MapToClient(Element.Position()),
                                               E.Transform().MapToClient({Anchor.Left, Anchor.Top}), {Width, Height},
                                               {FCanvas.get_allocated_width(), FCanvas.get_allocated_height()});
  if (P.ScrollY < 0) E.ScrollBy({0, P.ScrollY}, TScrollMotion::smAnimated);
  // The bar's lower edge points at the place below it, centred.
  Gdk::Rectangle At(P.Position.X + Width / 2, P.Position.Y + Height, 1, 1);
  Bar->set_pointing_to(At);
  Bar->popup();
}

void TMindMapEditorWidget::PopupAt(Gtk::Menu& Menu, int X, int Y) {
  if (!Menu.get_attach_widget()) Menu.attach_to_widget(FCanvas);
  const Glib::RefPtr<Gdk::Window> W = FCanvas.get_window();
  if (!W) return;
  const Gtk::Allocation A = FCanvas.get_allocation();
  const int OX = FCanvas.get_has_window() ? 0 : A.get_x(), OY = FCanvas.get_has_window() ? 0 : A.get_y();
  // A menu asked for after the input that caused it (a drop, processed later) has no event of its
  // own: it is opened as by a press of the pointer on the map.
  GdkEvent* Trigger = gtk_get_current_event();
  if (!Trigger) {
    Trigger = gdk_event_new(GDK_BUTTON_PRESS);
    Trigger->button.window = GDK_WINDOW(g_object_ref(W->gobj()));
    Trigger->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(Trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(W->get_display()->gobj())));
  }
  Menu.popup_at_rect(W, Gdk::Rectangle(X + OX, Y + OY, 1, 1), Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST,
                     Trigger);
  gdk_event_free(Trigger);
}

void TMindMapEditorWidget::ShowImageDropMenu(std::shared_ptr<const TDropInformation> Drop,
                                             const std::vector<TImageDropMenuItem>& Items, TPoint ClientPoint) {
  if (Gtk::Window* Top = dynamic_cast<Gtk::Window*>(get_toplevel())) Top->present();
  FImageDropMenu = std::make_unique<Gtk::Menu>();
  for (const TImageDropMenuItem& I : Items) {
    if (I.Separator) {
      FImageDropMenu->append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
      continue;
    }
    auto* Item = Gtk::make_managed<Gtk::MenuItem>(I.Caption);
    Item->signal_activate().connect([this, Command = I.Command, Drop] {
      try {
        FEditor->Drops().RunImageDropCommand(Command, *Drop);
      } catch (...) {
        HandleException(std::current_exception());
      }
    });
    FImageDropMenu->append(*Item);
  }
  FImageDropMenu->show_all();
  PopupAt(*FImageDropMenu, ClientPoint.X, ClientPoint.Y);
}

}  // namespace iw
