// The wizard of a first start after an upgrade from the first version: it explains how documents
// are kept as files now and, when the first version's private store holds maps, exports them into
// a folder the user chooses. It ends by asking whether to create a new map or open one.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <string>

namespace iw {

class TMindMapStore;

// The pages in order.
enum class TExportPage : int {
  epGettingStarted = 0,
  epSaving = 1,
  epOpening = 2,
  epChooseFolder = 3,
  epExporting = 4,
  epExported = 5,
  epWhatNext = 6,
};

// The page after Page when Next is pressed (the folder chooser of epChooseFolder aside): the export
// pages are left out when the store holds no map.
TExportPage NextExportPage(TExportPage Page, bool StoreHasMaps) noexcept;

// How a run of the wizard ended.
struct TExportWizardResult {
  // The wizard was finished or the export ran: the first version's store is done with. False when
  // the program was told to end before either, so that a later start offers the wizard again.
  bool Done = false;
  // The user chose to create a new map.
  bool CreateNew = false;
};

class TExportLocalDialog : public Gtk::Dialog {
 public:
  TExportLocalDialog(TMindMapStore& Store, std::string Folder);

  // Shows the wizard modally with Folder proposed as the export folder; Folder gives back the
  // folder chosen (unchanged when none was).
  static TExportWizardResult Execute(std::string& Folder);
  static TExportWizardResult Execute(TMindMapStore& Store, std::string& Folder);

  TExportPage Page() const noexcept { return FPage; }
  const std::string& Folder() const noexcept { return FFolder; }
  // Whether the export into Folder has run (whatever maps it could not write).
  bool Exported() const noexcept { return FExported; }
  Gtk::Label& HeaderLabel() noexcept { return FHeaderLabel; }
  Gtk::Label& ProgressLabel() noexcept { return FProgressLabel; }
  Gtk::Button& NextButton() noexcept { return FNextButton; }
  Gtk::Button& HelpButton() noexcept { return FHelpButton; }
  Gtk::RadioButton& CreateMindMapRadio() noexcept { return FCreateMindMapRadio; }
  Gtk::RadioButton& OpenMindMapRadio() noexcept { return FOpenMindMapRadio; }

 private:
  void ShowPage(TExportPage Page);
  void NextClicked();
  void ChooseFolderAndExport();
  void ShowProgress(const std::string& Text);

  TMindMapStore& FStore;
  std::string FFolder;
  TExportPage FPage = TExportPage::epGettingStarted;
  bool FExported = false;
  Gtk::Box FBody{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Image FPicture;
  Gtk::Label FHeaderLabel;
  Gtk::Label FProgressLabel;
  Gtk::Box FChoices{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::RadioButton FCreateMindMapRadio;
  Gtk::RadioButton FOpenMindMapRadio;
  Gtk::Box FButtons{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button FHelpButton;
  Gtk::Button FNextButton;
};

}  // namespace iw
