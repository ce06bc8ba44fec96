// The folder provider properties dialog: kind (with its icon), title and folder of a new folder
// provider, or the title of an existing one.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/combobox.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>

#include "storage/CloudFolders.h"

namespace iw {

class TExternalProviderPropsForm : public Gtk::Dialog {
 public:
  TExternalProviderPropsForm(TProviderPropsMode Mode, const TExternalProviderProps& Props);

  // Shows the dialog modally over the active window, filled from Props; on OK copies the results
  // back (new mode: kind, trimmed directory and title; edit mode: the title) and answers true.
  // A directory that fails the checks keeps the dialog open and shows why.
  static bool Execute(TProviderPropsMode Mode, TExternalProviderProps& Props);

  // The kind chosen (kinds 1 to 6).
  TProviderKind SelectedKind() const;
  // Chooses the kind as the user would: in new mode the title becomes the kind's caption and the
  // directory its client's sync folder (cleared for kinds without a client).
  void SelectKind(TProviderKind Kind);
  // The checks of OK; false (with the message shown) when the dialog stays open.
  bool AcceptInput();
  // The results as OK gives them back.
  TExternalProviderProps Result() const;

  Gtk::Label KindLabel, TitleLabel, DirLabel, ErrorLabel;
  Gtk::ComboBox KindCombo;
  Gtk::Entry TitleEdit, DirectoryEdit;
  Gtk::Button BrowseBtn;
  Gtk::Button* OKBtn = nullptr;
  Gtk::Button* CancelBtn = nullptr;

 private:
  void KindComboSelect();
  void BrowseBtnClick();

  struct TColumns : Gtk::TreeModelColumnRecord {
    TColumns() {
      add(Kind);
      add(Caption);
    }
    Gtk::TreeModelColumn<int> Kind;
    Gtk::TreeModelColumn<Glib::ustring> Caption;
  } FColumns;
  Glib::RefPtr<Gtk::ListStore> FKinds;
  Gtk::CellRendererPixbuf FIconRenderer;
  Gtk::Grid FGrid;
  TProviderPropsMode FMode;
  TExternalProviderProps FProps;
  bool FFilling = false;
};

// Installs TExternalProviderPropsForm::Execute as the properties dialog of the storage layer.
void InstallProviderPropsDialog();

}  // namespace iw
