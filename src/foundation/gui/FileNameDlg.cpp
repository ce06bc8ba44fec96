// The file-name dialog over Gtk::Dialog.
#include "foundation/gui/FileNameDlg.h"

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <cstdio>

#include "foundation/FileNameChecks.h"
#include "foundation/Localization.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkForms.h"

namespace iw {

namespace {

// The appearance's colour for errors: a fixed red is hard to read on some dark appearances.
std::string ErrorColorOf(Gtk::Widget& Widget) {
  // get_red_u gives 16 bits a channel, so the shift keeps the high byte: 65535 becomes 255 and
  // prints as FF. Text holds exactly "#RRGGBB" and its ending zero.
  Gdk::RGBA C;
  if (!Widget.get_style_context()->lookup_color("error_color", C)) C.set("#FF0000");
  char Text[8];
  std::snprintf(Text, sizeof Text, "#%02X%02X%02X", C.get_red_u() >> 8, C.get_green_u() >> 8, C.get_blue_u() >> 8);
  return Text;
}

}  // namespace

bool TFileNameForm::Execute(std::string& Name) {
  Gtk::Dialog Dlg(Translate("action_new_mindmap", "New Mind Map"), true);
  if (Gtk::Window* Parent = ActiveWindow()) Dlg.set_transient_for(*Parent);
  Dlg.set_resizable(false);
  Dlg.set_name("FileNameForm");
  Gtk::Box& Area = *Dlg.get_content_area();
  Area.set_spacing(4);
  Area.set_border_width(8);
  Gtk::Label NameLbl(Translate("file_name_title", "File Name"));
  NameLbl.set_xalign(0);
  Gtk::Entry NameEdit;
  NameEdit.set_name("NameEdit");
  NameEdit.set_width_chars(36);
  NameEdit.set_activates_default(true);
  Gtk::Label ErrorLbl;
  ErrorLbl.set_name("ErrorLbl");
  ErrorLbl.set_xalign(0);
  ErrorLbl.set_line_wrap(true);
  ErrorLbl.set_max_width_chars(36);
  Area.pack_start(NameLbl, Gtk::PACK_SHRINK);
  Area.pack_start(NameEdit, Gtk::PACK_SHRINK);
  Area.pack_start(ErrorLbl, Gtk::PACK_SHRINK);
  Gtk::Button* OkBtn = Dlg.add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_OK);
  OkBtn->set_name("OKBtn");
  Dlg.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL)->set_name("CancelBtn");
  Dlg.set_default_response(Gtk::RESPONSE_OK);
  // Runs on each change of the entry and once by hand before the dialog is run, so the OK button
  // and the message follow the same check.
  const auto Validate = [&] {
    const std::string Error = NewFileNameError(NameEdit.get_text().raw());
    OkBtn->set_sensitive(Error.empty());
    // The message is escaped because a & or < in it would break the markup. The colour is looked
    // up anew each time, from the label's current style.
    ErrorLbl.set_markup(Error.empty() ? std::string()
                                      : "<b><span foreground=\"" + ErrorColorOf(ErrorLbl) + "\">" +
                                            Glib::Markup::escape_text(Error).raw() + "</span></b>");
    ErrorLbl.set_visible(!Error.empty());
  };
  NameEdit.signal_changed().connect(Validate);
  // Setting an empty Name changes nothing in the new entry and so emits no change signal; the
  // direct Validate call below covers that case. It also has to follow show_all, which would
  // otherwise leave the empty error label visible.
  NameEdit.set_text(Name);
  Area.show_all();
  Validate();
  for (;;) {
    // Closing the window gives a response other than OK too, so it leaves by the same way as
    // Cancel, before Name is touched.
    if (Dlg.run() != Gtk::RESPONSE_OK) return false;
    // Only a valid name closes the dialog, however OK was reached.
    const std::string Typed = NameEdit.get_text().raw();
    // The widgets outlive each run, so the dialog comes back with the typed text and its message.
    if (!NewFileNameError(Typed).empty()) continue;
    Name = Trim(Typed);
    return true;
  }
}

}  // namespace iw
