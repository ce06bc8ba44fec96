// The dialog that offers a newer version, and the installation of the update checker with its
// dialogs and messages.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/gui/FormEx.h"
#include "shell/UpdateChecks.h"

namespace iw {

class TUpdatesCheckForm : public TFormEx {
 public:
  // The check box starts from Options' AutoCheck (on without options).
  explicit TUpdatesCheckForm(const TUpdatesCheckOptions* Options);

  // Shows the changes, one line each.
  void SetChanges(const std::vector<std::string>& Changes);

  Gtk::Label UpdateAvailableLabel;
  Gtk::ScrolledWindow MemoScroller;
  Gtk::TextView Memo;
  Gtk::CheckButton AutomaticUpdatesBox;
  // Closes with OK.
  Gtk::Button GoButton;
  // Closes with another result.
  Gtk::Button CloseButton;

 private:
  Gtk::Box FButtons{Gtk::ORIENTATION_HORIZONTAL};
};

// Opens a web address; OpenWebAddress unless a test puts a recorder in its place.
using TUpdatePageOpener = std::function<void(const std::string& Url)>;

// Shows the dialog with Changes modally. Closing it in any way stores its check box into Options'
// AutoCheck (saved at once when it changed); after "Go to update site…" the download page is
// opened through Open, and a failure there raises "Unable to connect to update site".
void ShowUpdatesForm(const std::vector<std::string>& Changes, TUpdatesCheckOptions* Options,
                     const TUpdatePageOpener& Open = {});

// Registers Checker (the vendor's site when nullptr) as the program's update checker, with the
// dialog for a newer version, the message for none and the error of a failed menu command.
void InstallUpdateChecker(std::unique_ptr<TRetailVersionUpdatesChecker> Checker = nullptr, TUpdatePageOpener Open = {});

}  // namespace iw
