// The base form.
#include "foundation/gui/FormEx.h"

#include <glib.h>
#include <gtkmm/entry.h>

#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/gui/EditControls.h"
#include "platform/Actions.h"
#include "platform/GLibMemory.h"
#include "platform/ProgramHooks.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// A static inside the function is made at its first use, so the handler can be set even while
// other files' statics are still being initialized.
std::function<void(const std::vector<std::string>&)>& AppDropHandler() {
  static std::function<void(const std::vector<std::string>&)> H;
  return H;
}

std::vector<std::string>& FormClasses() {
  static std::vector<std::string> L;
  return L;
}

}  // namespace

// Goes depth first and stops at the first list that knows the key. Root itself is not tested, so a
// form can be passed as Root although forms below it are skipped.
bool FindShortCutInComponents(TComponent& Root, TShortCut ShortCut) {
  for (int I = 0; I < Root.ComponentCount(); ++I) {
    TComponent* C = Root.Component(I);
    if (auto* List = dynamic_cast<TActionList*>(C)) {
      if (List->IsShortCut(ShortCut)) return true;
    } else if (!dynamic_cast<TCustomForm*>(C) && FindShortCutInComponents(*C, ShortCut)) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> FileNamesOfUriList(std::string_view UriList) {
  std::vector<std::string> Files;
  // The copy supplies the ending zero that GLib needs and a string_view need not have.
  const TGStrv Uris(g_uri_list_extract_uris(std::string(UriList).c_str()));
  if (!Uris) return Files;
  // g_filename_from_uri gives null for a URI that is not a local file, which skips it, and decodes
  // escapes, so %20 becomes a blank.
  for (gchar** U = Uris.get(); *U; ++U)
    if (TGMemory<gchar> Path{g_filename_from_uri(*U, nullptr, nullptr)}) Files.emplace_back(Path.get());
  return Files;
}

// The hook is noted before the move, while Handler can still be tested. An empty Handler takes the
// current one away.
void SetApplicationDropHandler(std::function<void(const std::vector<std::string>&)> Handler) {
  NoteHookInstalled("SetApplicationDropHandler", static_cast<bool>(Handler));
  AppDropHandler() = std::move(Handler);
}

void RegisterFormExClass(std::string_view ClassName) {
  auto& L = FormClasses();
  if (std::find(L.begin(), L.end(), ClassName) == L.end()) L.emplace_back(ClassName);
}

const std::vector<std::string>& RegisteredFormExClasses() {
  return FormClasses();
}

TFormEx::TFormEx(std::string_view ClassName, TComponent* AOwner) : TForm(ClassName, AOwner) {}

TFormEx::~TFormEx() {
  SetAcceptFiles(false);
}

void TFormEx::EmbedIn(Gtk::Container& Parent) {
  FEmbedded = true;
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetParentContainer(&Parent);
  show();
}

// The early return keeps a repeated true from connecting the handler twice, which would handle
// each drop twice.
void TFormEx::SetAcceptFiles(bool Value) {
  if (Value == FAcceptFiles) return;
  FAcceptFiles = Value;
  if (Value) {
    // With DEST_DEFAULT_ALL, GTK itself highlights the form, requests the data and finishes the
    // drag, so the handler only has to read what arrives.
    drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_COPY | Gdk::ACTION_LINK);
    FDropConnection = signal_drag_data_received().connect(sigc::mem_fun(*this, &TFormEx::OnDragDataReceived));
  } else {
    FDropConnection.disconnect();
    drag_dest_unset();
  }
}

void TFormEx::OnDragDataReceived(const Glib::RefPtr<Gdk::DragContext>&, int X, int Y, const Gtk::SelectionData& Data,
                                 guint, guint) {
  // The length is negative when the source could not deliver the data.
  if (Data.get_length() <= 0) return;
  HandleDroppedUris(Data.get_data_as_string(), X, Y);
}

bool TFormEx::DropFiles(const std::vector<std::string>&, int, int) {
  return false;
}

// The application's handler gets the list only when DropFiles returns false, as the base version
// does. The list may be empty when the drop held no local files.
void TFormEx::HandleDroppedUris(std::string_view UriList, int X, int Y) {
  if (!FAcceptFiles) return;
  const std::vector<std::string> Files = FileNamesOfUriList(UriList);
  if (!DropFiles(Files, X, Y) && AppDropHandler()) AppDropHandler()(Files);
}

// The form's own handling comes first; the owned action lists are asked only about a key it did
// not take.
bool TFormEx::IsShortCut(TShortCut ShortCut) {
  if (TForm::IsShortCut(ShortCut)) return true;
  return FindShortCutInComponents(*this, ShortCut);
}

void TFormEx::DoShow() {
  TForm::DoShow();
  // The flag is set only at the end, so the first showing leaves the selection as it is and the
  // second is the first to select the text again.
  if (FShownBefore)
    if (auto* Edit = dynamic_cast<Gtk::Entry*>(ActiveControl())) {
      // A plain edit selects its text on showing like an extended one with AutoSelect on.
      auto* Ex = dynamic_cast<TEditEx*>(Edit);
      if (!Ex || Ex->AutoSelect()) Edit->select_region(0, -1);
    }
  FShownBefore = true;
}

void TFormEx::SetUpOkCancelButtons(Gtk::ButtonBox& Buttons, Gtk::Button& OK, Gtk::Button& Cancel) {
  OK.set_label(Translate("ok_button_title", "OK"));
  Cancel.set_label(Translate("cancel_button_title", "Cancel"));
  OK.signal_clicked().connect([this] { SetModalResult(mrOk); });
  Cancel.signal_clicked().connect([this] { SetModalResult(mrCancel); });
  Buttons.set_layout(Gtk::BUTTONBOX_END);
  Buttons.set_spacing(ScaleToScreen(8));
  Buttons.add(OK);
  Buttons.add(Cancel);
  // The form keeps pointers to both buttons here, besides the signal handlers that set its modal
  // result.
  SetDefaultButton(&OK);
  SetCancelButton(&Cancel);
}

}  // namespace iw
