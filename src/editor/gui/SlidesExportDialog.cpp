// The slide export's save dialog and command.
#include "editor/gui/SlidesExportDialog.h"

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "editor/StorageMindMapEditors.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/gui/SaveDialogs.h"
#include "model/document/IWMindMaps.h"
#include "platform/SysUtils.h"
#include "render/SlideExports.h"
#include "storage/Providers.h"

namespace iw {

namespace {

// Asks for the name of a zip archive and a picture resolution, then writes the slides of the open
// document into it. ExportSlides fills in the suggested name and folder, runs Execute and goes on
// only when that returns true. Execute hands over to OnRun where that is set and shows a GTK file
// chooser otherwise; either way the confirmed name ends up in FChosen. The resolution is kept in
// the dialog object, and the combo box changes it there through TSlidesExportFileDialogEvents.
std::string ResolutionCaption(int ItemId) {
  switch (ItemId) {
    case 1:
      return Translate("share_dialog_png_normal_density", "Normal");
    case 2:
      return Translate("share_dialog_png_medium_high_density", "Medium high");
    case 3:
      return Translate("share_dialog_png_high_density", "High");
    default:
      return Translate("share_dialog_png_xhigh_density", "Extra high");
  }
}

}  // namespace

TSlidesExportDialog::TSlidesExportDialog() : Title(Translate("action_export_slides", "Export Slides")) {}

bool TSlidesExportDialog::Execute(Gtk::Widget* Owner) {
  // Clears the name of an earlier run, so that a cancel cannot leave it standing. The resolution
  // has no such reset: one picked before a cancel is kept.
  FChosen.clear();
  if (OnRun) {
    std::optional<std::string> Chosen = OnRun(FileName, FResolution);
    if (!Chosen) return false;
    FChosen = SlidesArchiveFileName(*Chosen, true);
    return true;
  }
  Gtk::FileChooserDialog Dialog(Title, Gtk::FILE_CHOOSER_ACTION_SAVE);
  // get_toplevel gives the outermost widget even when that is no window; the cast then fails and
  // the dialog has no parent.
  if (auto* Top = Owner ? dynamic_cast<Gtk::Window*>(Owner->get_toplevel()) : nullptr) Dialog.set_transient_for(*Top);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("save_button_title", "Save"), Gtk::RESPONSE_OK);
  Dialog.set_do_overwrite_confirmation(true);
  Dialog.set_local_only(true);
  auto Zip = Gtk::FileFilter::create();
  Zip->set_name("*.zip");
  Zip->add_pattern("*.zip");
  Dialog.add_filter(Zip);
  if (!Folder.empty() && IsExistingDirectory(Folder)) Dialog.set_current_folder(Folder);
  Dialog.set_current_name(FileName);

  // The resolution choice in a group of its own below the file list.
  Gtk::Frame Group(Translate("share_dialog_png_density", "image resolution"));
  Gtk::ComboBoxText Combo;
  for (const TSlideResolutionChoice& C : SlideResolutionChoices)
    Combo.append(std::to_string(C.ItemId), ResolutionCaption(C.ItemId));
  // Chosen before the handler below is connected, so that showing the stored resolution is not
  // taken for a new choice.
  Combo.set_active_id(std::to_string(SlideResolutionItem(FResolution)));
  TSlidesExportFileDialogEvents Events(*this);
  Combo.signal_changed().connect([&Events, &Combo] {
    int Item = 0;
    // Without an active row the id is no number, and the resolution stays as it is.
    if (TryStrToInt(Combo.get_active_id().raw(), Item))
      Events.OnItemSelected(TSlidesExportFileDialogEvents::ResolutionControlId, Item);
  });
  Group.add(Combo);
  Group.show_all();
  Dialog.set_extra_widget(Group);

  // The overwrite question has to name the file that is written, which gets ".zip" only after the
  // toolkit's own check.
  FChosen = RunSaveDialog(Dialog, Gtk::RESPONSE_OK, [&Dialog, &Zip](const std::string& Chosen) {
    return SlidesArchiveFileName(Chosen, Dialog.get_filter() == Zip);
  });
  return !FChosen.empty();
}

bool TSlidesExportFileDialogEvents::OnItemSelected(int ControlId, int ItemId) {
  if (ControlId != ResolutionControlId) return false;
  const std::optional<double> Resolution = SlideResolutionOfItem(ItemId);
  if (!Resolution) return false;
  FDialog.SetResolution(*Resolution);
  return true;
}

void ExportSlides(TStorageMindMapEditor& Editor, TSlidesExportDialog& Dialog, TSlideFocus Focus, Gtk::Widget* Owner) {
  TMindMapStorage* Storage = Editor.GetStorage();
  if (!Storage) return;
  // Set anew for each export, because a reused dialog still holds the previous map's name and
  // folder. A map at /maps/plan gives /maps, a storage without a path an empty folder.
  Dialog.FileName = SuggestedSlidesArchiveName(Storage->GetTitle());
  // The slides belong next to their map, not wherever the program happened to be started.
  Dialog.Folder =
      Storage->GetPath().empty() ? std::string() : ExcludeTrailingPathDelimiter(ExtractFilePath(Storage->GetPath()));
  if (!Dialog.Execute(Owner)) return;
  ExportSlidesToArchive(Editor.MindMap(), Editor.Slides(), Focus, Dialog.Resolution(),
                        Dialog.GetFileNameWithExtension());
}

}  // namespace iw
