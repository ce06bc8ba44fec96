// Save dialogs that add an extension, and the question about the file the extension names.
#include "foundation/gui/SaveDialogs.h"

#include <gtkmm/filechooserdialog.h>

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/gui/CondMsgDlg.h"
#include "platform/SysUtils.h"

namespace iw {

// Repeats the modal run until a target is settled: a free or unchanged name returns at once, a
// taken one only after Yes, and any other answer runs the same dialog again. With a TargetOf that
// adds ".txt", "a" is looked up on disk as "a.txt", while "a.txt" is left to GTK's own question.
std::string RunSaveDialog(Gtk::FileChooserDialog& Dialog, int AcceptResponse,
                          const std::function<std::string(const std::string& Chosen)>& TargetOf) {
  for (;;) {
    if (Dialog.run() != AcceptResponse) return {};
    const std::string Chosen = Dialog.get_filename();
    const std::string Target = TargetOf(Chosen);
    if (Target == Chosen || !FileExistsQuiet(Target)) return Target;
    if (LocalizedMessageDlg(Format(Translate("export_confirm_replace",
                                             "A file named \"%s\" already exists. Do you want to replace it?"),
                                   ExtractFileName(Target)),
                            TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes)
      return Target;
  }
}

}  // namespace iw
