// The path bar of the explorers: the root with the provider's image, one segment per folder
// level, arrows that list sub-folders and an overflow segment when the bar is too narrow. It knows
// relative paths only; its owner turns them into folders and navigates.
#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>

#include <functional>
#include <string>
#include <string_view>

#include "storage/Breadcrumbs.h"

namespace iw {

class TImageList;
class TImageListIcon;

// An item of the bar's menus: a folder's caption and picture, and the relative path it stands for.
class TBreadcrumbPathItem : public Gtk::MenuItem {
 public:
  // Images may be nil (no picture shows); ImageIndex -1 shows none either.
  TBreadcrumbPathItem(const std::string& Caption, std::string Path, const TImageList* Images, int ImageIndex);
  const std::string& Path() const noexcept { return FPath; }
  const TImageListIcon& Picture() const noexcept { return *FIcon; }

 private:
  std::string FPath;
  TImageListIcon* FIcon;
};

class TBreadcrumbBar : public Gtk::DrawingArea {
 public:
  TBreadcrumbBar();
  ~TBreadcrumbBar() override;

  // The full folder of a relative path; without it the relative path itself is used.
  std::function<std::string(std::string_view RelativePath)> OnExpandRelativePath;
  // The user chose a folder; the owner navigates and then calls SetRelativePath.
  std::function<void(TBreadcrumbBar& Sender, const std::string& RelativePath)> OnRelativePathSelected;

  void SetRelativePath(std::string_view Path);
  const std::string& RelativePath() const noexcept { return FPath; }
  // The image list of the root segment and the menus (not owned); the bar is at least its height + 2.
  void SetImages(const TImageList* Images);
  void SetRootImageIndex(int Index);
  void SetRootCaption(std::string_view Caption);
  bool Framed() const noexcept { return FFramed; }
  void SetFramed(bool Value);

  const TBreadcrumbLayout& Layout() const noexcept { return FLayout; }
  // The sub-folder drop-down or the hidden-segments menu, when one is open.
  Gtk::Menu& Menu() noexcept { return FMenu; }
  // The picture an item of Menu() shows (its image list and index); nullptr for another widget.
  static const TImageListIcon* MenuItemPicture(Gtk::Widget& Item);
  // Builds the menu of the sub-folders of a relative path, as its arrow does, without showing it.
  void BuildSubFolderMenu(const std::string& Path);
  void BuildHiddenSegmentsMenu();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  void on_size_allocate(Gtk::Allocation& Allocation) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;
  bool on_motion_notify_event(GdkEventMotion* Event) override;
  bool on_leave_notify_event(GdkEventCrossing* Event) override;
  void get_preferred_height_vfunc(int& Minimum, int& Natural) const override;

 private:
  std::string ExpandRelativePath(std::string_view Path) const;
  void Relayout();
  // An item with the picture of the bar's image list at ImageIndex (-1 for none).
  void AddMenuItem(const std::string& Caption, const std::string& Path, int ImageIndex);
  void PopupMenuAt(int X, int Y);

  TBreadcrumbLayout FLayout;
  std::string FPath = "/";
  std::string FRootCaption;
  const TImageList* FImages = nullptr;
  int FRootImageIndex = -1;
  bool FFramed = true;
  bool FPressed = false;
  double FMouseX = -1, FMouseY = -1;
  Gtk::Menu FMenu;
};

}  // namespace iw
