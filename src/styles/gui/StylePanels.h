// TStylePanel: the docked style inspector of the map editor. It shows the style of the map's
// primary selected element, or the map-wide options when nothing is selected, and every change the
// user makes goes through one undoable style command of the map. The editor form binds the five
// toolbar buttons to its actions and tells the panel the selection at every enabling pass.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/sizegroup.h>
#include <gtkmm/togglebutton.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/gui/ColorSelectorButtons.h"
#include "styles/StylePanelRules.h"

namespace iw {

class TImageList;
class TImageSizeObserver;
class TImageSpeedButton;
class TMindMap;
class TMindMapElement;
class TSegmentedControl;

class TStylePanel : public Gtk::Box {
 public:
  explicit TStylePanel(TMindMap& Map);
  ~TStylePanel() override;

  // Shows Element (nullptr: the map itself) and enables the controls when Editable. Sections are
  // laid out again only when the element's kind changed; controls are written only when their
  // value changed, and the writes issue no command.
  void UpdateFromSelection(TMindMapElement* Element, bool Editable);
  // 255 before the first refresh.
  int ShownType() const noexcept { return FShownType; }
  bool AutoDerive() const noexcept { return FAutoDerive; }
  int AutoDeriveNotices() const noexcept { return FAutoDeriveNotices; }

  // The toolbar; the editor form binds them to its actions.
  Gtk::Button PresetsBtn, AddPresetBtn;
  TImageSpeedButton &CopyStyleBtn, &PasteStyleBtn, &ClearBtn;

  // Each section is a column of rows; the panel stacks the ones the shown kind needs.
  Gtk::Box FontPanel{Gtk::ORIENTATION_VERTICAL}, ShapePanel{Gtk::ORIENTATION_VERTICAL},
      LabelPanel{Gtk::ORIENTATION_VERTICAL}, NodeGroupPanel{Gtk::ORIENTATION_VERTICAL},
      ColorPanel{Gtk::ORIENTATION_VERTICAL}, MinSizePanel{Gtk::ORIENTATION_VERTICAL},
      ImagePanel{Gtk::ORIENTATION_VERTICAL}, RelationPanel{Gtk::ORIENTATION_VERTICAL},
      MindMapPanel{Gtk::ORIENTATION_VERTICAL};

  Gtk::Label FontLbl, ShapeLbl, CallOutLbl, ColorLabel, SizeLbl, ImageLabel, RelationLabel, MindMapStyleLbl,
      AutoNumberingLbl, ConnectionStyleLbl, BackGndColorLbl, CheckboxColorLbl, NoteIndicatorColorLbl;
  TSegmentedControl *FontStyleSegments = nullptr, *AlignSegments = nullptr, *ShapeSegments = nullptr,
                    *DashSegments = nullptr, *CallOutSegments = nullptr, *ClipSegments = nullptr,
                    *PathStyleSegments = nullptr, *LineStyleSegments = nullptr, *SourceArrowSegments = nullptr,
                    *TargetArrowSegments = nullptr;
  Gtk::ComboBoxText FontSizeCombo, BorderWidthCombo, PaddingCombo, LineWidthCombo, AutoNumberingCombo,
      ConnectionStyleCombo;
  Gtk::Button BorderStyleDropDown, LineStyleDropdown, SourceArrowDropdown, TargetArrowDropdown;
  THVColorSelectorButton FillColorBtn, StrokeColorBtn, TextColorBtn, RelationColorBtn, BackgroundColorBtn,
      CheckboxColorButton, NoteIndicatorColorButton;
  Gtk::Button MakeTransparentBtn, PaletteColorBtn, MakeCheckboxTintedBtn, MakeNoteIndicatorTintedBtn, MindMapStyleBtn;
  Gtk::ToggleButton AutoDeriveStrokeColorBtn;
  Gtk::Entry MinWidthEdit, MinHeightEdit;
  Gtk::Button MinWidthDown, MinWidthUp, MinHeightDown, MinHeightUp;
  Gtk::Menu DropdownPopup, PaletteColorPopup;
  // The items the popups show now; each opening makes them anew.
  std::vector<std::unique_ptr<Gtk::MenuItem>> FDropdownItems, FPaletteItems;

  // The Default button of that name ("DefaultFontBtn", ...); nullptr for none.
  TImageSpeedButton* DefaultButton(std::string_view Name) const;

 private:
  struct TRow;
  // A row of Section starting with First; answers the box of the row's controls, whose Default
  // button (AddDefault) stands in the section's column of Default buttons.
  Gtk::Box& AddRow(Gtk::Box& Section, Gtk::Widget& First);
  // The colour button with its small marker picture at its right end.
  Gtk::Widget& MarkedColorButton(THVColorSelectorButton& Button, int Marker);
  // The width and margin combos show Image in their field, not in their open list.
  void ShowIconInField(Gtk::ComboBoxText& Combo, int Image);
  // Every picture of the panel follows a change of the image size or the appearance.
  void ApplyImageSize();
  Gtk::Label& AddLabel(Gtk::Box& Section, Gtk::Label& Label, const std::string& Text);
  TSegmentedControl& AddSegments(Gtk::Box& Row, int Count);
  TImageSpeedButton& AddDefault(Gtk::Box& Row, const char* Name);
  // A square image button of the screen-level tool images.
  TImageSpeedButton& MakeImageButton(int ImageIndex);
  void BuildToolbar();
  void BuildSections();
  void ConnectCommands();
  void LayOut(int Type);
  void WriteValues(TMindMapElement* Element, bool Editable);
  void WriteMindMap(bool Editable);
  // Writes the segments of a recent-value list; the last segment takes an absent value's icon.
  void WriteRecent(TSegmentedControl& Segments, TRecentSegments& Values, int Value, int (*Icon)(int),
                   std::string (*Caption)(int));
  void RelabelShapes(int Type);
  void WriteCombo(Gtk::ComboBoxText& Combo, std::span<const int> Items, double Value, int Divisor, int& Last);
  void FillWidthCombo(Gtk::ComboBoxText& Combo, std::span<const int> Items);
  // Runs Command unless the panel is writing its controls.
  template <class F>
  void Unless(F Command);
  void FillColorChosen(TColor Color);
  void ToggleAutoDerive();
  // The drop-down lists of the panel.
  enum class TDropdownKind : uint8_t { dkShape, dkLineStyle, dkSourceArrow, dkTargetArrow };
  void OpenDropdown(Gtk::Button& Button, TDropdownKind Kind);
  void OpenPalette();
  void MinSizeUp(bool Width);
  void MinSizeDown(bool Width);
  void MinSizeChanged(bool Width);
  void RestoreState();
  void SaveState();

  TMindMap& FMap;
  const TImageList* FImages = nullptr;
  int FShownType = 255;
  bool FMindMapShown = false;
  bool FEditable = false;
  int FUpdating = 0;
  bool FAutoDerive = true;
  int FAutoDeriveNotices = 0;
  TRecentSegments FShapeValues, FLineStyleValues, FSourceArrowValues, FTargetArrowValues;
  std::span<const int> FBorderWidthItems;
  int FLastFontSize = -1, FLastBorderWidth = -1, FLastPadding = -1, FLastLineWidth = -1, FLastAutoNumbering = -1,
      FLastConnectionStyle = -1, FLastMinWidth = -1, FLastMinHeight = -1;
  std::vector<std::pair<std::string, TImageSpeedButton*>> FDefaults;
  // The Default buttons of the topic sections, of the relation section and of the map section each
  // stand in one column: the controls before them are as wide as the widest of their group.
  Glib::RefPtr<Gtk::SizeGroup> FDefaultColumns[3];
  std::unique_ptr<TImageSizeObserver> FImageObserver;
  std::vector<std::unique_ptr<Gtk::Widget>> FOwned;
  // Rows that hide with the shown kind.
  Gtk::Box *FShapeDefaultsRow = nullptr, *FStrokeRow = nullptr, *FTextRow = nullptr;
};

}  // namespace iw
