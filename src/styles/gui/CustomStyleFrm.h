// The editor of a user's style sheet: its colour palette, its map-wide colours and options, its
// topic and hierarchical-relation styles per level, its cross-link and free-text styles. It edits a
// private copy and writes the result as a style sheet file into the Styles folder, where the style
// manager registers the new sheet or reloads the one of that file.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/gui/ColorSelectorButtons.h"
#include "foundation/gui/IconGridViews.h"
#include "styles/CustomStyleEditorRules.h"
#include "styles/gui/NodeStyleFrames.h"
#include "styles/gui/RelationStyleFrames.h"
#include "styles/gui/StyleFrameKit.h"
#include "styles/gui/TextStyleFrames.h"

namespace iw {

// The editor's option as the form-state store keeps it.
inline constexpr const char* DeriveStrokeColorValue = "DeriveStrokeColor";

class TCustomStyleSheet;
class TImageListIcon;
class TImageSizeObserver;
class TStyleSheet;

class TCustomStyleSheetForm : public Gtk::Dialog {
 public:
  explicit TCustomStyleSheetForm(Gtk::Window* Owner = nullptr);
  ~TCustomStyleSheetForm() override;

  // Edits a copy of Sheet (Sheet itself is left alone) stored in FileName ("" for a sheet not
  // yet saved, e.g. a copy of a built-in one), modally.
  static void Execute(const TStyleSheet& Sheet, const std::string& FileName, Gtk::Window* Owner = nullptr);
  // Runs the dialog until it may close.
  void RunModal();

  void LoadSheet(const TStyleSheet& Sheet);
  void SetFileName(const std::string& FileName);
  const std::string& FileName() const noexcept { return FFileName; }
  bool Modified() const noexcept { return FModified; }
  TCustomStyleSheet& EditedSheet() noexcept { return *FSheet; }
  const TPaletteEntries& Palette() const noexcept { return FPalette; }

  // The navigator's node: a root, and a level below the Topics and Relations roots (-1 for none).
  struct TNode {
    TStyleEditorRoot Root = TStyleEditorRoot::serPalette;
    int Level = -1;
    friend bool operator==(const TNode&, const TNode&) = default;
  };
  void FocusNode(TNode Node);
  std::optional<TNode> FocusedNode() const noexcept { return FFocused; }
  // The captions the navigator shows under a root.
  std::vector<std::string> LevelCaptions(TStyleEditorRoot Root) const;

  // Save and Save As; false when the user cancelled the name or writing failed.
  bool Save();
  bool SaveAs();
  // The name of a new file; by default an input box, asked again after each refusal.
  std::function<std::optional<std::string>()> AskName;
  // Whether the dialog may close now, asking to save a modified sheet.
  bool CloseQuery();

  void AddLevel();
  void DeleteLevel();
  bool CanChangeLevels() const noexcept;
  bool CanDeleteLevel() const noexcept;
  void AddColorEntry();
  void DeleteColorEntry();

  Gtk::TreeView Navigator;
  Gtk::Stack Pages;
  Gtk::Toolbar MainToolbar, PaletteToolbar;
  Gtk::ToolButton *SaveBtn = nullptr, *SaveAsBtn = nullptr, *AddLevelBtn = nullptr, *DeleteLevelBtn = nullptr;
  Gtk::ToolButton *AddColorEntryBtn = nullptr, *DeleteColorEntryBtn = nullptr;
  Gtk::Label FileLbl;
  // The palette page.
  TIconGridView ColorsList;
  Gtk::Frame TopicGroup, PaletteGeneralGroup;
  THVColorSelectorButton FillColorBtn, StrokeColorBtn;
  TMakeTransparentButton MakeTransparentBtn;
  Gtk::CheckButton AutoDeriveBox;
  Gtk::Label ColorStyleLabel;
  Gtk::ComboBoxText LevelBasedCombo;
  // The general page.
  Gtk::Frame MapGeneralGroup;
  THVColorSelectorButton BkGndColorBtn, FontColorBtn, CheckboxColorBtn, NoteIndicatorColorBtn;
  Gtk::Button MakeCheckboxTintedBtn, MakeNoteIndicatorTintedBtn;
  // The style pages.
  TNodeStyleFrame NodeStyleFrame;
  Gtk::Frame RelationGroup, ConnectionsGroup, CrossLinkGroup;
  TRelationStyleFrame ParentRelationStyleFrame, CrossLinkFrame;
  Gtk::Label ConnectionsLabel;
  Gtk::ComboBoxText ConnectionStyleCombo;
  TTextStyleFrame TextStyleFrame;

 private:
  class TNavigatorColumns : public Gtk::TreeModelColumnRecord {
   public:
    TNavigatorColumns() {
      add(Caption);
      add(Root);
      add(Level);
    }
    Gtk::TreeModelColumn<Glib::ustring> Caption;
    Gtk::TreeModelColumn<int> Root;
    Gtk::TreeModelColumn<int> Level;
  };

  void BuildToolbars();
  void BuildPalettePage();
  void BuildGeneralPage();
  void BuildStylePages();
  void BuildNavigator();
  void FillNavigator();
  void NavigatorChanged();
  void ShowPage(TNode Node);
  void CommitPage(TNode Node);
  // The connections box of the first relation level's page into the sheet.
  void CommitConnectionStyle();
  void CommitPalette();
  void SaveToFile(const std::string& FileName);
  void ShowEntry();
  void EntryColorChanged(bool Fill);
  void PaintEntry(const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell);
  void Changed();
  void UpdateActions();
  void UpdateFileLabel();
  void UpdateToolImages();
  std::optional<std::string> AskNameInBox();

  std::unique_ptr<TCustomStyleSheet> FSheet;
  TPaletteEntries FPalette;
  std::string FFileName;
  std::optional<TNode> FFocused;
  TNavigatorColumns FColumns;
  Glib::RefPtr<Gtk::TreeStore> FNavigatorStore;
  std::vector<std::pair<TImageListIcon*, int>> FToolIcons;
  std::unique_ptr<TImageSizeObserver> FImageObserver;
  int FLoading = 0;
  bool FModified = false;
};

}  // namespace iw
