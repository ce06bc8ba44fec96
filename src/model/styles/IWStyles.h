// The built-in colour schemes and style sheets: 25 schemes in light and dark pairs and 17 sheets,
// each of which follows the style options (dark variant, classic look) of the style manager.
#pragma once

namespace iw {

class TStyleManager;

// The sheet new maps take unless the user chose another.
inline constexpr const char* DefaultStyleSheetKey = "system.bright-palette";
inline constexpr int BuiltInColorSchemeCount = 25;
inline constexpr int BuiltInStyleSheetCount = 17;

// Registers the built-in schemes, then the built-in sheets (each already set up for the current
// options), and makes "system.bright-palette" the default sheet. Run once at start-up, before the
// user's own sheets are loaded and the sheet order is read.
void RegisterBuiltInStyles(TStyleManager& Manager);
// On the program-wide style manager.
void RegisterBuiltInStyles();

}  // namespace iw
