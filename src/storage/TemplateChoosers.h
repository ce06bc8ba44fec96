// What the template chooser decides, without a window: the grid of entries laid out for the width
// it gets, which cell has the focus and may get it, what OK and Delete may do, the result, and the
// look of the pictures the cells show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/Templates.h"
#include "storage/ThumbnailManagers.h"

namespace iw {

// Template thumbnails at 96 dpi.
inline constexpr TPixelSize TemplateThumbnailSize{192, 108};
// The blank picture: a one-pixel border in #007AFF around white, or around #181818 for dark styles.
inline constexpr uint32_t BlankThumbnailBorder = 0xFF007AFF;
inline constexpr uint32_t BlankThumbnailLight = 0xFFFFFFFF;
inline constexpr uint32_t BlankThumbnailDark = 0xFF181818;

struct TTemplateGridMetrics {
  int Columns = 1;
  int Rows = 0;
  int ColumnWidth = 0;
};

// The grid for a client of ClientWidth pixels: as many columns of a thumbnail and 2 px on either
// side as fit, counting a column that is three quarters visible, at least one; the columns share the
// width but are never narrower than a cell.
TTemplateGridMetrics LayoutTemplateGrid(int ClientWidth, int ThumbnailWidth, int EntryCount, int PixelsPerInch);

// Which look of the style sheets a thumbnail shows (".modern" or ".classic", then ".light" or
// ".dark"), so that each look has its own cached picture.
std::string TemplateThumbnailVariant(bool ClassicStyles, bool DarkStyles);
// The variant of the style manager's current options.
std::string CurrentTemplateThumbnailVariant();
// A blank picture of Size for the light or dark styles.
TRasterImage MakeBlankThumbnail(TPixelSize Size, bool DarkStyles);

// The file and title the user chose; an empty file for the blank map, whose title is empty too.
struct TTemplateChoice {
  std::string FileName;
  std::string Title;
};

class TTemplateChooser {
 public:
  TTemplateChooser(TTemplatesManager& Manager, int PixelsPerInch);

  int PixelsPerInch() const noexcept { return FPixelsPerInch; }
  // TemplateThumbnailSize for the screen.
  TPixelSize ThumbnailSize() const noexcept { return FThumbnailSize; }
  const std::vector<TTemplateInfo>& Entries() const noexcept { return FEntries; }

  // The entries offered now, laid out again for the last width; the first cell gets the focus.
  void LoadTemplates();
  // Lays the grid out for ClientWidth and moves the focus to the first cell.
  void LayoutGrid(int ClientWidth);
  const TTemplateGridMetrics& Grid() const noexcept { return FGrid; }
  // The entry index of a cell; -1 for a cell past the last entry or outside the grid.
  int EntryIndexAt(int Row, int Column) const noexcept;

  // Only cells that hold an entry take the focus; false, with the focus unchanged, otherwise.
  bool FocusCell(int Row, int Column);
  void ClearFocus() noexcept;
  void SelectFirst();
  // Moves the focus by whole cells (arrow keys), staying on cells with entries; false when it
  // cannot move that way.
  bool MoveFocus(int Rows, int Columns);
  int FocusedRow() const noexcept { return FFocusRow; }
  int FocusedColumn() const noexcept { return FFocusColumn; }
  const TTemplateInfo* FocusedEntry() const noexcept;

  bool CanChoose() const noexcept { return FocusedEntry() != nullptr; }
  // Only the user's own templates can be deleted.
  bool CanDelete() const noexcept;
  // The focused entry as the result; none without a focused entry.
  std::optional<TTemplateChoice> Choice() const;

  // Copies each file into the templates folder under its own name, then lists the entries again.
  void AddTemplateFiles(const std::vector<std::string>& FileNames);
  // Deletes the focused user template; lists the entries again when its file went.
  bool DeleteFocused();

 private:
  TTemplatesManager& FManager;
  int FPixelsPerInch;
  TPixelSize FThumbnailSize;
  std::vector<TTemplateInfo> FEntries;
  TTemplateGridMetrics FGrid;
  int FClientWidth = 0;
  int FFocusRow = -1;
  int FFocusColumn = -1;
};

}  // namespace iw
