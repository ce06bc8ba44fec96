// The template chooser, "New Mind Map from Template": a grid of template pictures with their
// titles from which the user picks the template of a new document, and where the user's own
// templates are added from files or deleted. What it decides is TTemplateChooser's; the form shows
// it and hands it the user's input.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/scrolledwindow.h>

#include <map>
#include <memory>
#include <optional>

#include "foundation/gui/FormEx.h"
#include "platform/MainLoop.h"
#include "platform/gui/ImageListViews.h"
#include "storage/TemplateChoosers.h"

namespace iw {

class TThumbnailManager;

class TTemplatesForm : public TFormEx {
 public:
  explicit TTemplatesForm(TTemplatesManager& Manager);
  ~TTemplatesForm() override;

  // Shows the chooser modally over the active window: on OK with a template in focus, its file
  // (empty for the blank map) and its title (empty for the blank map); none when cancelled.
  static std::optional<TTemplateChoice> Execute();
  static std::optional<TTemplateChoice> Execute(TTemplatesManager& Manager);

  TTemplateChooser& Chooser() noexcept { return FChooser; }
  TThumbnailManager& Thumbnails() noexcept { return *FThumbnails; }
  // The grid of pictures; a cell's place in it, in the grid's own pixels.
  Gtk::DrawingArea& Grid() noexcept { return FGrid; }
  TRect CellRect(int Row, int Column) const;

  Gtk::Button OKBtn, CancelBtn, AddBtn, DeleteBtn;

 private:
  void LoadTemplates();
  // After every change of the focus: the buttons, the grid's picture and its scroll position.
  void FocusChanged();
  void GridAllocated(int Width);
  bool GridDraw(const Cairo::RefPtr<Cairo::Context>& Cr);
  bool GridButtonPress(GdkEventButton* Event);
  bool GridKeyPress(GdkEventKey* Event);
  void DrawCell(const Cairo::RefPtr<Cairo::Context>& Cr, int Row, int Column);
  // The picture of an entry; the blank picture while it has none (rendering is queued then).
  Cairo::RefPtr<Cairo::ImageSurface> PictureOf(const TTemplateInfo& Entry);
  void RenderNextThumbnail();
  void AddBtnClick();
  void DeleteBtnClick();
  bool CloseQuery();

  TTemplateChooser FChooser;
  std::unique_ptr<TThumbnailManager> FThumbnails;
  Gtk::ScrolledWindow FScroller;
  Gtk::DrawingArea FGrid;
  Gtk::Box FButtonRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ButtonBox FDialogButtons;
  TImageListIcon FAddIcon, FDeleteIcon;
  std::string FVariant;
  int FRowHeight = 0;
  int FTextHeight = 0;
  int FGridWidth = -1;
  std::map<int, Cairo::RefPtr<Cairo::ImageSurface>> FPictures;  // by thumbnail index
  Cairo::RefPtr<Cairo::ImageSurface> FBlankPicture;
  sigc::connection FRenderIdle;
  TPostTarget FPosts;
};

}  // namespace iw
