// Outline reports: a map, or its selected branches, printed as an indented list of topic texts with
// optional connector lines, check boxes, numbers, notes, dates and labels, filtered by what topics
// carry. The report is laid out once into recorded pages, which are then replayed onto a PDF file
// or onto the pages of a print job.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CairoSurfaces.h"
#include "foundation/Float2D.h"
#include "platform/EnumSets.h"

namespace iw {

// The outline report's options as the form-state store keeps them.
inline constexpr const char* ReportOutlineOptionsValue = "OutlineOptions1";
inline constexpr const char* ReportPageFormatValue = "PageFormat";

class TCairoContext;
class TDictionary;
class TMindMap;

enum class TOutlineOption : uint8_t {
  ooShowHierarchy,
  ooShowCheckbox,
  ooShowNumbering,
  ooShowNote,
  ooShowDate,
  ooShowLabels,
  ooFilterShowHidden,
  ooFilterNote,
  ooFilterCheckbox,
  ooFilterUnchecked,
  ooFilterDate
};
using TOutlineOptions = TEnumSet<TOutlineOption>;
inline constexpr int OutlineOptionCount = 11;
// The names the settings store, in value order.
const std::vector<std::string_view>& OutlineOptionNames();
// "[ooShowHierarchy,ooShowNote]", and back (unknown names ignored, an empty text the empty set).
std::string OutlineOptionsToText(TOutlineOptions Options);
TOutlineOptions OutlineOptionsFromText(std::string_view Text);

// The options the outline dialogs start with.
inline constexpr TOutlineOptions DefaultOutlineOptions{TOutlineOption::ooShowHierarchy, TOutlineOption::ooShowNote,
                                                       TOutlineOption::ooShowLabels,
                                                       TOutlineOption::ooFilterShowHidden};

// The items of the outline style combo after its "Select Preset…": each clears some options, sets
// others and keeps the rest.
enum class TOutlinePreset : uint8_t { opHierarchyOutline = 1, opTopicsWithNotes, opChecklist, opTopicsWithDates };
TOutlineOptions ApplyOutlinePreset(TOutlineOptions Options, TOutlinePreset Preset);
// "Unchecked Checkbox only" goes only with "Topics with Checkbox only": it is dropped without it.
TOutlineOptions WithFilterRule(TOutlineOptions Options);

enum class TPageFormat : uint8_t {
  pfA1,
  pfA2,
  pfA3,
  pfA4,
  pfA5,
  pfB4,
  pfB5,
  pfLetter,
  pfLegal,
  pfTabloid,
  pfJISB4,
  pfJISB5
};
inline constexpr int PageFormatCount = 12;
// The name the dialogs list ("A4", "US Letter").
std::string PageFormatName(TPageFormat Format);
// The name the settings store ("pfA4").
std::string_view PageFormatIdent(TPageFormat Format);
// Finds a format by its stored name (with or without "pf") or its display name, ignoring case; false when none matches.
bool PageFormatFromName(std::string_view Name, TPageFormat& Format);
// Width and height in PDF points, portrait.
TFloatPoint PageFormatPoints(TPageFormat Format);

enum class TReportOutput : uint8_t { roNone, roPdfFile, roPrinter };

struct TPdfOutlineOptions {
  bool SelectedOnly = false;
  TOutlineOptions Options;
  // A PDF takes the printer's paper instead of PageFormat.
  bool UsePrinterPaper = true;
  TPageFormat PageFormat = TPageFormat::pfA4;
  TReportOutput Output = TReportOutput::roNone;
  std::string FileName;
};

// Reads "OutlineOptions1" and "PageFormat" from Values: a missing option text keeps the set, a
// missing or unknown format name keeps the format.
void LoadOutlineOptions(TPdfOutlineOptions& Options, const TDictionary& Values);
void SaveOutlineOptions(const TPdfOutlineOptions& Options, TDictionary& Values);

// The margin around the report's content on every side of the page, in points (20 mm).
inline constexpr double ReportMarginPoints = 57;
// Layout units per inch.
inline constexpr double ReportUnitsPerInch = 160;

// "Cannot print selection only: No topic(s) selected" when SelectedOnly asks for a selection the map
// does not have.
void CheckOutlineSelection(const TMindMap& Map, const TPdfOutlineOptions& Options);

class TMindMapReporter {
 public:
  TMindMapReporter(const TMindMap& Map, const TPdfOutlineOptions& Options);
  ~TMindMapReporter();
  TMindMapReporter(const TMindMapReporter&) = delete;
  TMindMapReporter& operator=(const TMindMapReporter&) = delete;

  // Lays the whole report out on pages of PageSize (points); Content is the part of the page the
  // text may use, in points from the page's top left corner.
  void Render(const TFloatPoint& PageSize, const TFloatRect& Content);
  // The content of a page of PageSize with the report's margin.
  static TFloatRect ContentWithMargin(const TFloatPoint& PageSize);

  int PageCount() const noexcept { return static_cast<int>(FPages.size()); }
  // Replays page Index onto Context, whose units are points with the origin at the page's corner.
  void PaintPage(TCairoContext& Context, int Index) const;
  // Writes the rendered pages as a PDF file of PageSize (points).
  void WritePdf(const std::string& FileName, const TFloatPoint& PageSize) const;
  // Writes Count pages of PageSize (points) as a PDF file, page Index painted by Paint. A failure
  // raises and leaves the file as it was; only a whole document replaces it.
  using TPagePainter = std::function<void(TCairoContext& Context, int Index)>;
  static void WritePdfPages(const std::string& FileName, const TFloatPoint& PageSize, int Count,
                            const TPagePainter& Paint);
  // A text had characters that its font cannot show.
  bool UnknownGlyphs() const noexcept { return FUnknownGlyphs; }

  // The PDF report of Options.FileName, on Options.PageFormat (the printer's paper, when asked
  // for, is the caller's: PaperPoints when given). Tells the unsupported-glyphs hook afterwards.
  static void Execute(const TMindMap& Map, const TPdfOutlineOptions& Options, const TFloatPoint* PaperPoints = nullptr);

 private:
  class TImpl;
  std::unique_ptr<TImpl> FImpl;
  std::vector<TCairoSurface> FPages;
  bool FUnknownGlyphs = false;
};

}  // namespace iw
