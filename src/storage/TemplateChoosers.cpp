// What the template chooser decides.
#include "storage/TemplateChoosers.h"

#include <algorithm>
#include <cmath>

#include "model/styles/IWStyleManager.h"
#include "platform/SysUtils.h"

namespace iw {

// Holds the chooser's entries, their grid and the focused cell. LoadTemplates fetches the entries
// from the manager and passes the last width to LayoutGrid, which recomputes the grid and puts the
// focus back on the first cell. Cells map to entries row by row through EntryIndexAt, on which the
// focus moves, the result and deletion all rest.
TTemplateGridMetrics LayoutTemplateGrid(int ClientWidth, int ThumbnailWidth, int EntryCount, int PixelsPerInch) {
  const int Available = ClientWidth - 2;
  const int Cell = ThumbnailWidth + MulDiv(2 * 2, PixelsPerInch, 96);
  TTemplateGridMetrics Grid;
  // At 96 dpi a 192 px thumbnail makes a 196 px cell; a client of 737 px leaves 735, and 735 / 196
  // + 0.25 = 4.0 gives four columns, while 736 px gives three. The lower bound of 1 keeps the
  // divisions below valid for a zero width.
  if (Cell > 0) Grid.Columns = std::max(1, static_cast<int>(std::trunc(static_cast<double>(Available) / Cell + 0.25)));
  Grid.Rows = EntryCount / Grid.Columns + (EntryCount % Grid.Columns ? 1 : 0);
  Grid.ColumnWidth = std::max(Available / Grid.Columns, Cell);
  return Grid;
}

std::string TemplateThumbnailVariant(bool ClassicStyles, bool DarkStyles) {
  return std::string(ClassicStyles ? ".classic" : ".modern") + (DarkStyles ? ".dark" : ".light");
}

std::string CurrentTemplateThumbnailVariant() {
  const TStyleOptions& Options = StyleManager().GetOptions();
  return TemplateThumbnailVariant(Options.GetUseClassicStyles(), Options.GetDarkStyles());
}

TRasterImage MakeBlankThumbnail(TPixelSize Size, bool DarkStyles) {
  TRasterImage Picture(Size.Width, Size.Height, BlankThumbnailBorder);
  const uint32_t Fill = DarkStyles ? BlankThumbnailDark : BlankThumbnailLight;
  for (int Y = 1; Y < Size.Height - 1; ++Y)
    for (int X = 1; X < Size.Width - 1; ++X) Picture.SetPixel(X, Y, Fill);
  return Picture;
}

TTemplateChooser::TTemplateChooser(TTemplatesManager& Manager, int PixelsPerInch)
    : FManager(Manager),
      FPixelsPerInch(PixelsPerInch),
      FThumbnailSize(ScaleThumbnailSize(TemplateThumbnailSize, PixelsPerInch)) {}

void TTemplateChooser::LoadTemplates() {
  FEntries = FManager.GetTemplateFiles();
  LayoutGrid(FClientWidth);
}

void TTemplateChooser::LayoutGrid(int ClientWidth) {
  FClientWidth = ClientWidth;
  FGrid = LayoutTemplateGrid(ClientWidth, FThumbnailSize.Width, static_cast<int>(FEntries.size()), FPixelsPerInch);
  SelectFirst();
}

int TTemplateChooser::EntryIndexAt(int Row, int Column) const noexcept {
  // Without the column check, a column past the right edge would yield an entry of the next row.
  if (Row < 0 || Column < 0 || Column >= FGrid.Columns) return -1;
  const long Index = static_cast<long>(Row) * FGrid.Columns + Column;
  return Index < static_cast<long>(FEntries.size()) ? static_cast<int>(Index) : -1;
}

bool TTemplateChooser::FocusCell(int Row, int Column) {
  if (EntryIndexAt(Row, Column) < 0) return false;
  FFocusRow = Row;
  FFocusColumn = Column;
  return true;
}

void TTemplateChooser::ClearFocus() noexcept {
  FFocusRow = -1;
  FFocusColumn = -1;
}

void TTemplateChooser::SelectFirst() {
  ClearFocus();
  FocusCell(0, 0);
}

bool TTemplateChooser::MoveFocus(int Rows, int Columns) {
  // Without a focus, a move in whatever direction lands on the first cell.
  if (!FocusedEntry()) return FocusCell(0, 0);
  return FocusCell(FFocusRow + Rows, FFocusColumn + Columns);
}

// Points into FEntries, so the result is invalid once LoadTemplates replaces the list.
const TTemplateInfo* TTemplateChooser::FocusedEntry() const noexcept {
  const int Index = EntryIndexAt(FFocusRow, FFocusColumn);
  return Index < 0 ? nullptr : &FEntries[static_cast<size_t>(Index)];
}

bool TTemplateChooser::CanDelete() const noexcept {
  const TTemplateInfo* Entry = FocusedEntry();
  return Entry && !Entry->IsSystem;
}

std::optional<TTemplateChoice> TTemplateChooser::Choice() const {
  const TTemplateInfo* Entry = FocusedEntry();
  if (!Entry) return std::nullopt;
  TTemplateChoice Choice;
  Choice.FileName = Entry->FileName;
  // The blank map's entry carries a display title but no file; that title must not reach the
  // result.
  if (!Choice.FileName.empty()) Choice.Title = Entry->Title;
  return Choice;
}

void TTemplateChooser::AddTemplateFiles(const std::vector<std::string>& FileNames) {
  for (const std::string& FileName : FileNames) FManager.AddTemplateFile(FileName);
  LoadTemplates();
}

bool TTemplateChooser::DeleteFocused() {
  const TTemplateInfo* Entry = FocusedEntry();
  // DeleteTemplate itself refuses system entries, so CanDelete need not be asked first.
  if (!Entry || !FManager.DeleteTemplate(*Entry)) return false;
  LoadTemplates();
  return true;
}

}  // namespace iw
