// Converts what is dragged onto the canvas into drop information; the editor control decides what
// a drop does.
#include "editor/gui/EditorDropTargets.h"

#include <glibmm/convert.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/IWMindMapEditor.h"
#include "platform/Pictures.h"

namespace iw {

namespace {

// A dropped picture larger than this is no drop: it would be decoded whole on the main thread.
constexpr size_t MaxDroppedPictureBytes = size_t{64} << 20;

}  // namespace

TEditorDropTarget::TEditorDropTarget(Gtk::Widget& Canvas, TMindMapEditor& Editor) : FCanvas(Canvas), FEditor(Editor) {
  // The order is a preference: the first entry that the source also offers is used, so a file
  // manager offering both addresses and text is read as files.
  const std::vector<Gtk::TargetEntry> Targets{Gtk::TargetEntry("text/uri-list"), Gtk::TargetEntry("image/png"),
                                              Gtk::TargetEntry("UTF8_STRING"), Gtk::TargetEntry("text/plain")};
  // Only the highlight is left to GTK. Answering the motion, fetching the data and finishing the
  // drag are therefore the duties of DragOver, Drop and DataReceived.
  FCanvas.drag_dest_set(Targets, Gtk::DEST_DEFAULT_HIGHLIGHT, Gdk::ACTION_COPY | Gdk::ACTION_LINK);
  FConnections[0] = FCanvas.signal_drag_motion().connect(sigc::mem_fun(*this, &TEditorDropTarget::DragOver), false);
  FConnections[1] =
      FCanvas.signal_drag_leave().connect([this](const Glib::RefPtr<Gdk::DragContext>&, guint) { DragLeave(); });
  FConnections[2] = FCanvas.signal_drag_drop().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>& Context, int, int, guint Time) { return Drop(Context, Time); },
      false);
  FConnections[3] = FCanvas.signal_drag_data_received().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, const Gtk::SelectionData& Data, guint,
             guint Time) { DataReceived(Context, X, Y, Data, Time); });
}

TEditorDropTarget::~TEditorDropTarget() {
  // The handlers hold this, and the canvas can outlive this object.
  for (sigc::connection& C : FConnections) C.disconnect();
  FCanvas.drag_dest_unset();
}

bool TEditorDropTarget::CtrlHeld(const Glib::RefPtr<Gdk::DragContext>& Context) const {
  GdkModifierType Mods{};
  if (auto Window = FCanvas.get_window()) {
    int PX = 0, PY = 0;
    // Only the modifier mask is wanted; the position is discarded. The drag signals carry no key
    // state, so the dragging device is asked. Without a window the mask stays zero and Ctrl counts
    // as not held.
    gdk_window_get_device_position(Window->gobj(), gdk_drag_context_get_device(Context->gobj()), &PX, &PY, &Mods);
  }
  return Mods & GDK_CONTROL_MASK;
}

bool TEditorDropTarget::DragOver(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time) {
  const std::string Target = FCanvas.drag_dest_find_target(Context);
  if (Target.empty() || Target == "NONE") {
    // An empty action tells the source that nothing can be dropped here.
    Context->drag_status(Gdk::DragAction(0), Time);
    return true;
  }
  // The data is not fetched while the drag moves, so the probe holds only a kind and the Ctrl
  // state. An address list counts as a file here, though DataReceived may later find a link in it.
  TDropInformation Probe;
  Probe.Kind = Target == "text/uri-list" ? TDropKind::dkFile
               : Target == "image/png"   ? TDropKind::dkPicture
                                         : TDropKind::dkText;
  if (CtrlHeld(Context)) Probe.Shift.Include(TShiftStateItem::ssCtrl);
  switch (FEditor.Drops().DragOver(Probe, X, Y)) {
    case TDropEffect::deNone:
      Context->drag_status(Gdk::DragAction(0), Time);
      break;
    case TDropEffect::deCopy:
      Context->drag_status(Gdk::ACTION_COPY, Time);
      break;
    case TDropEffect::deLink:
      // A link is reported only if the source allows one; otherwise the answer falls back to copy.
      Context->drag_status(Context->get_actions() & Gdk::ACTION_LINK ? Gdk::ACTION_LINK : Gdk::ACTION_COPY, Time);
      break;
  }
  return true;
}

void TEditorDropTarget::DragLeave() {
  FEditor.Drops().DragLeave();
}

bool TEditorDropTarget::Drop(const Glib::RefPtr<Gdk::DragContext>& Context, guint Time) {
  const std::string Target = FCanvas.drag_dest_find_target(Context);
  if (Target.empty() || Target == "NONE") return false;
  // This only requests the data, which arrives later in DataReceived. Returning true commits this
  // side to calling drag_finish, which happens there.
  FCanvas.drag_get_data(Context, Target, Time);
  return true;
}

void TEditorDropTarget::DataReceived(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y,
                                     const Gtk::SelectionData& Data, guint Time) {
  // Stays false until a branch has a complete drop, and decides at the end between Drop and
  // DragLeave.
  bool Ok = false;
  TDropInformation Drop;
  if (Data.get_target() == "text/uri-list") {
    const std::vector<Glib::ustring> Uris = Data.get_uris();
    if (!Uris.empty()) {
      // Only the first address counts; further files in the same drag are ignored.
      const std::string Uri = Uris.front();
      if (Uri.rfind("file://", 0) == 0) {
        try {
          Drop = DropInformationForFile(Glib::filename_from_uri(Uri));
          Ok = true;
        } catch (const Glib::Error&) {
          // A file address that names no local file is no drop.
        }
      } else {
        // An address with another scheme is passed on unchanged as a link.
        Drop.Kind = TDropKind::dkLink;
        Drop.FileName = Uri;
        Ok = true;
      }
    }
  } else if (Data.get_target() == "image/png") {
    // A picture that does not decode is no drop.
    const int Length = Data.get_length();
    // GTK reports a negative length when the transfer failed, so the sign is tested before the
    // cast to unsigned. A picture of exactly 64 MiB (67108864 bytes) still passes.
    if (Length > 0 && static_cast<size_t>(Length) <= MaxDroppedPictureBytes) {
      try {
        auto Picture = std::make_shared<TPicture>();
        // The length is passed along because picture data may contain zero bytes. If decoding
        // throws, Drop has not been touched yet.
        Picture->LoadFromBytes(std::string_view(reinterpret_cast<const char*>(Data.get_data()), Length), "drop.png");
        Drop.Kind = TDropKind::dkPicture;
        Drop.Picture = std::move(Picture);
        Ok = true;
      } catch (const std::exception&) {
        Ok = false;
      }
    }
  } else {
    Drop.Kind = TDropKind::dkText;
    Drop.Text = Data.get_data_as_string();
    Ok = !Drop.Text.empty();
  }
  if (Ok) {
    // Ctrl is read again here, as it may have changed since the last motion.
    if (CtrlHeld(Context)) Drop.Shift.Include(TShiftStateItem::ssCtrl);
    FEditor.Drops().Drop(std::move(Drop), X, Y);
  } else {
    // Ends the drag for the editor when nothing usable arrived.
    FEditor.Drops().DragLeave();
  }
  // Reached on success and on rejected data alike, since the source waits for it. The false means
  // the source need not delete its data, as only copy and link are offered.
  Context->drag_finish(Ok, false, Time);
}

}  // namespace iw
