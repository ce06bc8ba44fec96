// Shows the in-place edit and converts drops; the editor decides what they do.
#include "editor/gui/MindMapEditorWidget.h"

#include <glibmm/convert.h>
#include <gtkmm/cssprovider.h>

#include <algorithm>
#include <cmath>

#include "platform/gui/ShortCutKeys.h"

namespace iw {

namespace {

std::unique_ptr<TMindMapViewer> MakeEditor(TStorageMindMapEditor*& Out) {
  auto E = std::make_unique<TStorageMindMapEditor>();
  Out = E.get();
  return E;
}

TShiftState ShiftOfKey(guint State) {
  using enum TShiftStateItem;
  TShiftState S;
  if (State & GDK_SHIFT_MASK) S.Include(ssShift);
  if (State & GDK_CONTROL_MASK) S.Include(ssCtrl);
  if (State & GDK_MOD1_MASK) S.Include(ssAlt);
  return S;
}

std::string Hex6(TColor C) {
  static const char* Digits = "0123456789abcdef";
  const unsigned R = C & 0xFF, G = (C >> 8) & 0xFF, B = (C >> 16) & 0xFF;
  std::string S = "#";
  for (unsigned V : {R, G, B}) S += Digits[V >> 4], S += Digits[V & 15];
  return S;
}

}  // namespace

TMindMapEditorWidget::TMindMapEditorWidget() : FEditor(nullptr), FCanvas(MakeEditor(FEditor)) {
  add(FCanvas);
  FCanvas.show();
  FTextEdit.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  FTextEdit.set_halign(Gtk::ALIGN_START);
  FTextEdit.set_valign(Gtk::ALIGN_START);
  FTextEdit.set_border_width(2);
  FTextEdit.set_no_show_all(true);
  add_overlay(FTextEdit);
  FTextEdit.signal_key_press_event().connect(sigc::mem_fun(*this, &TMindMapEditorWidget::TextEditKey), false);
  FTextEdit.get_buffer()->signal_changed().connect([this] {
    if (FSyncing) return;
    FEditor->InplaceEditor().SetText(FTextEdit.get_buffer()->get_text());
    PlaceTextEdit();
  });
  FTextEdit.signal_focus_out_event().connect([this](GdkEventFocus*) {
    // Leaving the edit ends it like Tab.
    if (FEditor->InplaceEditor().Editing()) FEditor->InplaceEditor().EndEdit(TInplaceEditResult::ierCommit);
    return false;
  });
  TInplaceEditorCore& Core = FEditor->InplaceEditor();
  Core.OnOpen = [this](TInplaceEditorCore&) { ShowTextEdit(); };
  Core.OnClose = [this](TInplaceEditorCore&) { HideTextEdit(); };

  const std::vector<Gtk::TargetEntry> Targets{Gtk::TargetEntry("text/uri-list"), Gtk::TargetEntry("UTF8_STRING"),
                                              Gtk::TargetEntry("text/plain")};
  FCanvas.drag_dest_set(Targets, Gtk::DEST_DEFAULT_HIGHLIGHT, Gdk::ACTION_COPY | Gdk::ACTION_LINK);
  FCanvas.signal_drag_motion().connect(sigc::mem_fun(*this, &TMindMapEditorWidget::DragMotion), false);
  FCanvas.signal_drag_leave().connect([this](const Glib::RefPtr<Gdk::DragContext>&, guint) { FEditor->DragLeave(); });
  FCanvas.signal_drag_drop().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>& Context, int, int, guint Time) {
        const std::string Target = FCanvas.drag_dest_find_target(Context);
        if (Target.empty() || Target == "NONE") return false;
        FCanvas.drag_get_data(Context, Target, Time);
        return true;
      },
      false);
  FCanvas.signal_drag_data_received().connect(sigc::mem_fun(*this, &TMindMapEditorWidget::DragDataReceived));
}

TMindMapEditorWidget::~TMindMapEditorWidget() {
  TInplaceEditorCore& Core = FEditor->InplaceEditor();
  Core.OnOpen = nullptr;
  Core.OnClose = nullptr;
}

void TMindMapEditorWidget::ShowTextEdit() {
  TInplaceEditorCore& Core = FEditor->InplaceEditor();
  const TInplaceEditorElementData& D = Core.Data();
  FSyncing = true;
  auto Buffer = FTextEdit.get_buffer();
  std::string Shown = Core.Text();
  std::replace(Shown.begin(), Shown.end(), '\r', '\n');
  Buffer->set_text(Shown);
  FSyncing = false;
  Core.SetText(Buffer->get_text());
  if (Core.SelectAllAtStart())
    Buffer->select_range(Buffer->begin(), Buffer->end());
  else
    Buffer->place_cursor(Buffer->end());
  if (!FCss) {
    FCss = Gtk::CssProvider::create();
    FTextEdit.get_style_context()->add_provider(FCss, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  const int Size = std::max(6, static_cast<int>(std::lround(D.FontSize * FEditor->Scale())));
  FCss->load_from_data("textview, textview text { background-color: " + Hex6(D.FillColor) + "; color: " +
                      Hex6(D.TextColor) + "; font-size: " + std::to_string(Size) + "px; }");
  PlaceTextEdit();
  FTextEdit.show();
  FTextEdit.grab_focus();
}

void TMindMapEditorWidget::PlaceTextEdit() {
  const TInplaceEditorElementData& D = FEditor->InplaceEditor().Data();
  int W = 0, H = 0;
  FTextEdit.get_preferred_width(W, W);
  FTextEdit.get_preferred_height(H, H);
  W = std::clamp(W + 24, 60, std::max(60, get_allocated_width() - 32));
  const TFloatPoint C = FEditor->MapToClient(D.TextCentre);
  const int X = std::clamp(static_cast<int>(std::lround(C.X - W / 2.0)), 0, std::max(0, get_allocated_width() - W));
  const int Y = std::clamp(static_cast<int>(std::lround(C.Y - H / 2.0)), 0, std::max(0, get_allocated_height() - H));
  FTextEdit.set_size_request(W, -1);
  FTextEdit.set_margin_start(X);
  FTextEdit.set_margin_top(Y);
}

void TMindMapEditorWidget::HideTextEdit() {
  FTextEdit.hide();
  FCanvas.grab_focus();
}

bool TMindMapEditorWidget::TextEditKey(GdkEventKey* E) {
  const uint8_t Key = KeyvalToVirtualKey(E->keyval);
  if (!Key || !(Key == vkTab || Key == vkReturn || Key == vkEscape)) return false;
  if (Key == vkReturn && (E->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK))) {
    FTextEdit.get_buffer()->insert_at_cursor("\n");  // a new line inside the text
    return true;
  }
  return FEditor->InplaceEditor().KeyDown(Key, ShiftOfKey(E->state));
}

bool TMindMapEditorWidget::DragMotion(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time) {
  const std::string Target = FCanvas.drag_dest_find_target(Context);
  if (Target.empty() || Target == "NONE") {
    Context->drag_status(Gdk::DragAction(0), Time);
    return true;
  }
  TDropInformation Probe;
  Probe.Kind = Target == "text/uri-list" ? TDropKind::dkFile : TDropKind::dkText;
  GdkModifierType Mods{};
  if (auto Window = FCanvas.get_window()) {
    int PX = 0, PY = 0;
    gdk_window_get_device_position(Window->gobj(), gdk_drag_context_get_device(Context->gobj()), &PX, &PY, &Mods);
  }
  if (Mods & GDK_CONTROL_MASK) Probe.Shift.Include(TShiftStateItem::ssCtrl);
  switch (FEditor->DragOver(Probe, X, Y)) {
    case TDropEffect::deNone: Context->drag_status(Gdk::DragAction(0), Time); break;
    case TDropEffect::deCopy: Context->drag_status(Gdk::ACTION_COPY, Time); break;
    case TDropEffect::deLink:
      Context->drag_status(Context->get_actions() & Gdk::ACTION_LINK ? Gdk::ACTION_LINK : Gdk::ACTION_COPY, Time);
      break;
  }
  return true;
}

void TMindMapEditorWidget::DragDataReceived(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y,
                                            const Gtk::SelectionData& Data, guint, guint Time) {
  bool Ok = false;
  TDropInformation Drop;
  if (Data.get_target() == "text/uri-list") {
    const std::vector<Glib::ustring> Uris = Data.get_uris();
    if (!Uris.empty()) {
      const std::string Uri = Uris.front();
      if (Uri.rfind("file://", 0) == 0) {
        try {
          Drop = DropInformationForFile(Glib::filename_from_uri(Uri));
          Ok = true;
        } catch (const Glib::Error&) {
        }
      } else {
        Drop.Kind = TDropKind::dkLink;
        Drop.FileName = Uri;
        Ok = true;
      }
    }
  } else {
    Drop.Kind = TDropKind::dkText;
    Drop.Text = Data.get_data_as_string();
    Ok = !Drop.Text.empty();
  }
  if (Ok) {
    GdkModifierType Mods{};
    if (auto Window = FCanvas.get_window()) {
      int PX = 0, PY = 0;
      gdk_window_get_device_position(Window->gobj(), gdk_drag_context_get_device(Context->gobj()), &PX, &PY, &Mods);
    }
    if (Mods & GDK_CONTROL_MASK) Drop.Shift.Include(TShiftStateItem::ssCtrl);
    FEditor->Drop(std::move(Drop), X, Y);
  } else {
    FEditor->DragLeave();
  }
  Context->drag_finish(Ok, false, Time);
}

}  // namespace iw
