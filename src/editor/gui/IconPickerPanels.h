// The icon picker: the inspector's "Icon" page. "Stock Icons" shows the offered stock icon set in the
// user's order, "My Icons" the user's own icons (TCustomImageFrame over the custom icon store). A
// click hands an icon's name to the editor form, which applies it to the selected topics; the panel
// never changes a document itself. In the edit mode the user drags icons to new places and adds and
// removes own icons; picture files dropped onto "My Icons" become own icons.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/notebook.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toggletoolbutton.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/IconPickerRules.h"
#include "foundation/gui/IconGridViews.h"

namespace iw {

class TCustomImageStore;
class TCustomImageStoreObserver;
class TImageListIcon;
class TImageSizeObserver;

// The user's own icons as a grid over a custom icon store, in the order of "custom-icon-order.txt".
class TCustomImageFrame : public Gtk::ScrolledWindow {
 public:
  TCustomImageFrame();
  ~TCustomImageFrame() override;

  // The first call reads the store's folder and the order file; later calls do nothing.
  void Load(TCustomImageStore* Store);
  void SetStore(TCustomImageStore* Store);
  // Follows the store's folder: icons that went are removed, new ones appended.
  void Rescan();
  void Relayout();
  void SetGridEnabled(bool Value);
  void SetEditMode(bool Value);
  bool EditMode() const noexcept { return FEditMode; }
  int CellToIndex(int Col, int Row) const;
  int GetSelectedIndex() const { return FGrid.Selected(); }
  std::string GetKeyAt(int Index) const { return FOrder.KeyAt(Index); }
  std::string GetSelectedKey() const { return GetKeyAt(GetSelectedIndex()); }
  void SelectIndex(int Index);
  void SelectKey(std::string_view Key);
  const std::vector<std::string>& Keys() const noexcept { return FOrder.Keys(); }
  // Asks for picture files (SelectFiles) and adds them: each new icon goes first, is selected, and
  // the order is saved. Files that are refused are told in one notice.
  void AddImagesFromFiles(int MaxSide);
  void AddFiles(const std::vector<std::string>& Files, int MaxSide);
  // Picture files dropped: added to the store, shown last; the order file is not written.
  void DropFiles(const std::vector<std::string>& Files);
  // Deletes the selected icon's files; the store's notice removes it from the grid.
  void DeleteSelected();
  void SaveOrder();
  // "custom-icon-order.txt" in the settings folder; "" without application paths.
  static std::string OrderFileName();

  TIconGridView& Grid() noexcept { return FGrid; }
  // Chooses picture files; by default the "Select Image" dialog with multiple selection.
  std::function<std::vector<std::string>()> SelectFiles;
  // The selection changed (a click, an addition, a deletion).
  std::function<void()> OnSelectionChanged;

 private:
  void PaintCell(const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell);
  void UpdateGridEnabled();
  TIconGridView FGrid;
  TCustomIconOrder FOrder;
  TCustomImageStore* FStore = nullptr;
  std::unique_ptr<TCustomImageStoreObserver> FObserver;
  bool FLoaded = false;
  bool FGridEnabled = true;
  bool FEditMode = false;
};

class TIconPickerPanel : public Gtk::Box {
 public:
  TIconPickerPanel();
  ~TIconPickerPanel() override;

  // Assign the icon of that name to the selected topics ("" removes it).
  std::function<void(const std::string& Name)> OnSelectIcon;
  // Add the icon as a picture to the selected topic.
  std::function<void(const std::string& Name)> OnAddIconAsImage;
  // Make an icon of the picture file for the selected topics without adding it to "My Icons".
  std::function<void(const std::string& FileName)> OnIconFromFile;

  // Picking is not possible: no topic is the primary selection or the view is read-only.
  void SetDisabled(bool Value);
  bool Disabled() const noexcept { return FDisabled; }
  void SetEditMode(bool Value);
  bool EditMode() const noexcept { return FEditMode; }
  // The size choice of the stock icons; saved at once.
  TStockIconSize FlatIconSize() const;
  void SetFlatIconSize(TStockIconSize Size);
  // Lays the grids out for the panel's width (also when the inspector's page changes).
  void FormResize();

  Gtk::Notebook& PageControl() noexcept { return FPages; }
  TIconGridView& StockGrid() noexcept { return FStockGrid; }
  TCustomImageFrame& CustomImageFrame() noexcept { return *FCustomFrame; }
  Gtk::Menu& IconPopup() noexcept { return FIconPopup; }
  Gtk::ToolButton& ClearButton() noexcept { return *FClearBtn; }
  Gtk::ToolButton& IconFromFileButton() noexcept { return *FIconFromFileBtn; }
  Gtk::ToggleToolButton& RearrangeButton() noexcept { return *FRearrangeBtn; }
  Gtk::ToggleToolButton& EditModeButton() noexcept { return *FEditModeBtn; }
  Gtk::ToolButton& AddImageButton() noexcept { return *FAddImageBtn; }
  Gtk::ToolButton& DeleteImageButton() noexcept { return *FDeleteImageBtn; }
  // The stock name of a stock grid cell with the size choice applied; "" for an invalid cell.
  std::string StockNameAt(int Cell) const;
  // Chooses one picture file for "Icon from File"; by default the "Select Image" dialog.
  std::function<std::string()> SelectFile;

  // A tool button and its picture in the application's tool image list; Important: the caption shows
  // beside the picture.
  struct TToolPicture {
    Gtk::ToolButton* Button;
    TImageListIcon* Icon;
    int Index;
    bool Important;
  };
  const std::vector<TToolPicture>& ToolPictures() const noexcept { return FToolPictures; }

 private:
  void BuildToolbars();
  void BuildPopup();
  void PaintStockCell(const Cairo::RefPtr<Cairo::Context>& Cr, int Index, const Gdk::Rectangle& Cell);
  void StockCellClick(int Cell);
  void CustomCellClick(int Index, bool DoubleClick);
  void ShowPopup(int Target, GdkEventButton* Event);
  void Fire(const std::function<void(const std::string&)>& Event, const std::string& Name);
  void IconFromFile();
  void UpdateActions();
  // The tool buttons take the current tool images (after a change of their size or colouring too).
  void UpdateToolImages();
  void RestoreState();
  void SaveState();

  Gtk::Toolbar FToolbar;
  Gtk::ToolButton* FClearBtn = nullptr;
  Gtk::ToolButton* FIconFromFileBtn = nullptr;
  Gtk::Notebook FPages;
  sigc::connection FPageSwitched;
  Gtk::Box FStockPage{Gtk::ORIENTATION_VERTICAL};
  Gtk::Toolbar FStockToolbar;
  Gtk::Label FIconSizeLabel;
  Gtk::ComboBoxText FFlatSizeCombo;
  Gtk::ToggleToolButton* FRearrangeBtn = nullptr;
  Gtk::ScrolledWindow FStockScroller;
  TIconGridView FStockGrid;
  Gtk::Box FCustomPage{Gtk::ORIENTATION_VERTICAL};
  Gtk::Toolbar FImagesToolbar;
  Gtk::ToggleToolButton* FEditModeBtn = nullptr;
  Gtk::ToolButton* FAddImageBtn = nullptr;
  Gtk::ToolButton* FDeleteImageBtn = nullptr;
  std::unique_ptr<TCustomImageFrame> FCustomFrame;
  Gtk::Menu FIconPopup;
  std::vector<TToolPicture> FToolPictures;
  std::unique_ptr<TImageSizeObserver> FImageObserver;
  // The name the context menu's items act on.
  std::string FPopupName;
  int FImageSize = 36;
  bool FDisabled = false;
  bool FEditMode = false;
  bool FGuard = false;
};

}  // namespace iw
