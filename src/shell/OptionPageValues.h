// What the General, Snap Options and Fonts pages of the preferences dialog edit, as plain values:
// read from the program's option objects when the dialog loads, and written back when the user
// confirms. The pages' widgets only show these values; nothing here needs a display.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/SnapEngines.h"
#include "foundation/Localization.h"
#include "model/basics/LayoutOpts.h"
#include "platform/Fonts.h"

namespace iw {

// ---- General page.

// The two entries of the scroll-wheel combos.
enum class TWheelZoomDirection : uint8_t { wzdUpZoomsIn, wzdUpZoomsOut };
enum class TCtrlWheelMode : uint8_t { cwmCtrlZooms, cwmCtrlScrolls };

struct TGeneralPageValues {
  // The layout of new maps (the page's working copy).
  TLayoutOptions Layout{TLayoutMode::lmStrictHorizontal};
  bool ShowHints = true;
  bool ShowEditorHint = true;
  bool ShowLinefeedHint = true;
  TWheelZoomDirection WheelZoom = TWheelZoomDirection::wzdUpZoomsIn;
  TCtrlWheelMode CtrlWheel = TCtrlWheelMode::cwmCtrlScrolls;
  bool AutoSave = true;
  bool SingleWindowApp = false;
  TUILanguage Language = TUILanguage::lanEN;
  bool LargeImages = false;
  bool DarkMode = false;
};

// The values of the program's editor options, language, image size and appearance.
TGeneralPageValues ReadGeneralPage();

// What applying asks the page to tell the user.
struct TGeneralPageNotices {
  // The application form changed: it takes effect after a restart.
  bool AppStyleChanged = false;
  // Another language was chosen: it takes effect after a restart.
  bool LanguageChanged = false;
};

// Writes the values back: the editor options in one update (one change notice, also when a step
// throws), then the language, the image size and the appearance.
TGeneralPageNotices ApplyGeneralPage(const TGeneralPageValues& Values);

// The layout the page shows for Layout: "from parent" shows the defaults of the free layout.
TLayoutOptions ShownNewMapLayout(const TLayoutOptions& Layout);
// The direction, and " - " with the flow when it is not the mode's default flow.
std::string NewMapLayoutDirFlowCaption(const TLayoutOptions& Layout);

// ---- Snap Options page.

struct TSnapPageValues {
  bool SnapEnabled = false;
  TGuideLines Guides;
  bool SnapToGrid = false;
  int GridSize = 20;
};

// The grid size the page's spin offers.
inline constexpr int SnapGridMin = 8;
inline constexpr int SnapGridMax = 100;
inline constexpr int SnapGridStep = 2;

TSnapPageValues ReadSnapPage(const TSnapEngineOptions& Options);
// In one update of Options: the guide lines, snapping to the grid, the grid size (kept within
// 8..100 by the options) and the switch.
void ApplySnapPage(const TSnapPageValues& Values, TSnapEngineOptions& Options);

// ---- Fonts page.

// The five text styles the page edits, in the order of its samples.
enum class TFontSample : uint8_t { fsCentralTheme, fsMainBranch, fsSubBranch, fsLabels, fsOutline };
inline constexpr int FontSampleCount = 5;

// The scale track bar runs from 0 to 200: 0 is half size, 100 the normal size, 200 double.
inline constexpr int ScaleTrackbarMax = 200;
// Round(2 ^ (Position / 100 - 1) × 100) / 100.
double ScaleFactorOfPosition(int Position);
// The position that shows Factor: Round((Log2(Factor) + 1) × 100), within the track bar; 100 for
// a factor that is not above 0.
int PositionOfScaleFactor(double Factor);
// "%d%%" of the factor × 100, rounded.
std::string ScaleFactorCaption(double Factor);

struct TVisualStylePageValues {
  // The samples show whole points: each size here is the style's size rounded.
  std::array<TFont, FontSampleCount> Fonts;
  // The exact size each sample's whole-point size stands for (the style's own size as read, which
  // may lie between whole points, or a default's). A sample whose size is still that size rounded
  // gets the exact size back, so confirming the dialog does not round a size set elsewhere.
  std::array<double, FontSampleCount> ExactSizes{};
  // The outline width of the topic samples (labels and outline: 1).
  std::array<double, FontSampleCount> PenWidths{1, 1, 1, 1, 1};
  // The editor scale factor as loaded; it stays as it is unless the track bar is moved, so a
  // factor beyond the track bar's range is kept when the user changes only fonts.
  double LoadedScaleFactor = 1;
  int ScalePosition = 100;
  bool ScaleMoved = false;

  void MoveScale(int Position);
  // The factor that OK gives the editor.
  double ScaleFactor() const;
};

// The sample's font after the font chooser: family, size, bold and italic as chosen. The chooser
// offers no underline, strike-out or colour, so those stay as they were.
TFont ChosenFont(const TFont& Old, std::string Family, int Size, bool Bold, bool Italic);

TVisualStylePageValues ReadVisualStylePage();
// The default fonts in the style manager's default family: central themes 15 pt bold, main
// branches 12 pt bold, sub branches 10 pt bold, labels 10 pt regular, outline 9 pt bold. The pen
// widths stay.
void RestoreDefaultFonts(TVisualStylePageValues& Values);
// The fonts into the style manager's text styles, then the editor scale factor.
void ApplyVisualStylePage(const TVisualStylePageValues& Values);

}  // namespace iw
