// The new-document save dialog.
#include "shell/gui/NewDocumentDialogs.h"

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/window.h>

#include "exchange/gui/ExportDlgs.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/gui/SaveDialogs.h"
#include "platform/gui/GtkForms.h"
#include "shell/DocumentDialogs.h"
#include "shell/IWApps.h"
#include "shell/NewDocumentFiles.h"

namespace iw {

// Runs the chooser modally and collects its answers; any result but OK, such as Escape or a closed
// window, yields an empty list, just like Cancel.
std::vector<std::string> AskDocumentsToOpen(const std::string& Folder, TAppForm Form) {
  const TDocumentDialogOptions Options = OpenDocumentDialogOptions(Form);
  Gtk::FileChooserDialog Dialog(Options.Title, Gtk::FILE_CHOOSER_ACTION_OPEN);
  if (Gtk::Window* Parent = ActiveWindow()) Dialog.set_transient_for(*Parent);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("open_button_title", "Open"), Gtk::RESPONSE_OK);
  Dialog.set_default_response(Gtk::RESPONSE_OK);
  Dialog.set_select_multiple(Options.MultiSelect);
  AddFileFilters(Dialog, Options.Filters, Options.FilterIndex);
  TIdeaweaveApp* App = IdeaweaveApp();
  // Without an application object Folder is used as given; an empty result sets no folder and
  // leaves the chooser where GTK opens it.
  const std::string Start = App ? App->DialogFolder(Folder) : Folder;
  if (!Start.empty()) Dialog.set_current_folder(Start);
  if (Dialog.run() != Gtk::RESPONSE_OK) return {};
  std::vector<std::string> Files;
  for (const std::string& Chosen : Dialog.get_filenames()) Files.push_back(OpenedFileName(Chosen, Options));
  return Files;
}

// Nothing is touched until a path is settled: a cancel returns before DefaultDirectory changes and
// before the file is written.
std::string AskNewDocumentFile(const std::string& Folder, const std::string& SourceFile, std::string_view Name) {
  TIdeaweaveApp* App = IdeaweaveApp();
  const TDocumentDialogOptions Options = SaveDocumentDialogOptions();
  Gtk::FileChooserDialog Dialog(Options.Title, Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (Gtk::Window* Parent = ActiveWindow()) Dialog.set_transient_for(*Parent);
  AddFileFilters(Dialog, Options.Filters, Options.FilterIndex);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("save_button_title", "Save"), Gtk::RESPONSE_OK);
  Dialog.set_default_response(Gtk::RESPONSE_OK);
  // GTK asks nothing about existing files unless told to.
  Dialog.set_do_overwrite_confirmation(true);
  const std::string Start = App ? App->DialogFolder(Folder) : Folder;
  if (!Start.empty()) Dialog.set_current_folder(Start);
  // Only fills in the name field, so no file of that name has to exist yet.
  Dialog.set_current_name(NewDocumentProposedName(Name));
  // The chooser asks about the name as typed; the map it names once ".iwdx" is added is asked about
  // before it is replaced.
  const std::string Path = RunSaveDialog(Dialog, Gtk::RESPONSE_OK, WithDocumentExtension);
  // The dialog object lives until the function returns, so it is taken off the screen before the
  // file is written.
  Dialog.hide();
  if (Path.empty()) return {};
  // Without an application object only this step is skipped; the document is still written.
  if (App) App->DefaultDirectory = ExtractFilePath(Path);
  WriteNewDocumentFile(Path, SourceFile);
  return Path;
}

}  // namespace iw
