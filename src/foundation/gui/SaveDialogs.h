// Running a save dialog whose chosen name gets an extension added before the file is written.
#pragma once

#include <functional>
#include <string>

namespace Gtk {
class FileChooserDialog;
}

namespace iw {

// Runs Dialog until the user cancels it or chooses a file that may be written. GTK's own overwrite
// question sees only the name as typed; TargetOf gives the file written for it (the name with its
// extension added), and when that is another file that exists, the user is asked here whether to
// replace it. "No" shows the dialog again. Returns the file to write, "" when cancelled (any
// response but AcceptResponse). The dialog is left shown.
std::string RunSaveDialog(Gtk::FileChooserDialog& Dialog, int AcceptResponse,
                          const std::function<std::string(const std::string& Chosen)>& TargetOf);

}  // namespace iw
