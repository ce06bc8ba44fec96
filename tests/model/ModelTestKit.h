// Helpers of the model tests: a style sheet registered once with the program-wide style manager,
// and pictures by size for the picture caches and icon stores.
#pragma once

#include <string>

#include "model/IWStyleManager.h"
#include "model/MapPictures.h"

namespace iwtest {

// The key of the simple sheet every test map uses (fill $E0E0E0, stroke $404040).
inline constexpr const char* TestSheetKey = "test.simple";
inline constexpr iw::TColor TestFill = 0xE0E0E0;
inline constexpr iw::TColor TestStroke = 0x404040;

// Registers the test colour scheme and sheet once and makes the sheet the default.
inline void EnsureTestStyles() {
  iw::TStyleManager& M = iw::StyleManager();
  if (M.IndexOfStyleSheet(TestSheetKey) >= 0) return;
  M.AddColorScheme(std::make_unique<iw::TSimpleColorScheme>("test.scheme", TestFill, TestStroke));
  M.AddStyleSheet(std::make_unique<iw::TStyleSheet>(TestSheetKey, "test.scheme", iw::sbsRoundRect, iw::penCable));
  M.SetDefaultStyleSheetKey(TestSheetKey);
}

}  // namespace iwtest
