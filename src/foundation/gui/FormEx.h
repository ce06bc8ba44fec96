// The base form of the program's own forms, panels, bars and dialogs: files dropped onto a form,
// the shortcut search through the components the form owns (action lists of frames and data
// modules it owns answer its keys; forms it owns do not), forms embedded in a tab page, and the
// whole text of an auto-selecting edit selected again when a form is shown again. It stores
// nothing itself; forms keep their state through the form-state store.
#pragma once

#include <gtkmm/buttonbox.h>
#include <gtkmm/selectiondata.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/PropInfo.h"
#include "platform/gui/GtkForms.h"

namespace iw {

class TFormEx : public TForm, public TPersistent {
 public:
  explicit TFormEx(std::string_view ClassName, TComponent* AOwner = nullptr);
  ~TFormEx() override;

  // Makes a form that lives in Parent (a tab page): without border, filling it, and owned by it in
  // memory, so it is freed with it. Args go to the form's constructor.
  template <class TF, class... TArgs>
  static TF* CreateEmbedded(Gtk::Container& Parent, TArgs&&... Args) {
    auto* F = Gtk::make_managed<TF>(std::forward<TArgs>(Args)...);
    F->EmbedIn(Parent);
    return F;
  }
  bool IsEmbedded() const noexcept { return FEmbedded; }

  // The form takes files dropped from the desktop (file managers).
  bool AcceptFiles() const noexcept { return FAcceptFiles; }
  void SetAcceptFiles(bool Value);
  // Receives the paths of a drop in the order given, with the drop point in the form's
  // coordinates; true when the form used them. Unused drops go to the application's handler.
  virtual bool DropFiles(const std::vector<std::string>& Files, int X, int Y);
  // What a drop of a URI list does (the GTK handler calls it): the local paths, whole, to
  // DropFiles, else to the application's handler.
  void HandleDroppedUris(std::string_view UriList, int X, int Y);

  // OnShortCut, then the action lists among the components the form owns, searched through owned
  // components that are not forms, to any depth.
  bool IsShortCut(TShortCut ShortCut) override;

  bool ShownBefore() const noexcept { return FShownBefore; }

 protected:
  void DoShow() override;
  // The usual end of a dialog: OK and Cancel, titled and right-aligned in Buttons, ending the form
  // with mrOk or mrCancel, the default and the cancel button; the caller places Buttons.
  void SetUpOkCancelButtons(Gtk::ButtonBox& Buttons, Gtk::Button& OK, Gtk::Button& Cancel);

 private:
  void EmbedIn(Gtk::Container& Parent);
  void OnDragDataReceived(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, const Gtk::SelectionData& Data,
                          guint Info, guint Time);
  bool FAcceptFiles = false;
  bool FShownBefore = false;
  bool FEmbedded = false;
  sigc::connection FDropConnection;
};

// The shortcut search below Root: action lists answer, other components are searched through the
// components they own, forms are not entered.
bool FindShortCutInComponents(TComponent& Root, TShortCut ShortCut);

// The local file paths of a text/uri-list (file URIs decoded, in order; other URIs skipped).
std::vector<std::string> FileNamesOfUriList(std::string_view UriList);

// Receives drops that no form used (the program opens dropped documents).
void SetApplicationDropHandler(std::function<void(const std::vector<std::string>& Files)> Handler);

// The program-wide list of form classes (no class twice).
void RegisterFormExClass(std::string_view ClassName);
const std::vector<std::string>& RegisteredFormExClasses();

}  // namespace iw
