// Helpers of the model tests: a style sheet registered once with the program-wide style manager,
// and pictures by size for the picture caches and icon stores.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "model/IWStyleManager.h"
#include "model/MapPictures.h"
#include "model/MindNodeStyleData.h"
#include "platform/Utf8.h"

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

// Measures every character CharWidth wide and every line LineHeight high; the line size is
// (LineWidth, LineHeight).
class TFixedMeasureData : public iw::TMindNodeStyleData {
 public:
  TFixedMeasureData(double CharWidth, double LineHeight, double LineWidth)
      : FCharWidth(CharWidth), FLineHeight(LineHeight) {
    SetLineSize({LineWidth, LineHeight});
  }
  iw::TFloatPoint MeasureText(std::string_view Text) const override {
    double Width = 0;
    int Lines = 1;
    size_t Start = 0;
    for (size_t I = 0; I <= Text.size(); ++I)
      if (I == Text.size() || Text[I] == '\r') {
        Width = std::max(Width, static_cast<double>(iw::Utf16Length(Text.substr(Start, I - Start))) * FCharWidth);
        if (I < Text.size()) ++Lines;
        Start = I + 1;
      }
    return {Width, Lines * FLineHeight};
  }

 private:
  double FCharWidth, FLineHeight;
};

// Pictures by name for the program's picture resources and one stock icon set, for the lifetime of
// the guard.
class TScopedPictures {
 public:
  std::map<std::string, iw::TIconSurface> Resources;
  std::map<std::string, iw::TIconSurface> StockIcons;

  TScopedPictures() {
    iw::SetPictureResourceLoader([this](std::string_view Name) { return Find(Resources, Name); });
    FToken = iw::RegisterStockIconStore([this](std::string_view Name) { return Find(StockIcons, Name); });
  }
  ~TScopedPictures() {
    iw::SetPictureResourceLoader(nullptr);
    iw::UnregisterStockIconStore(FToken);
  }
  TScopedPictures(const TScopedPictures&) = delete;
  TScopedPictures& operator=(const TScopedPictures&) = delete;

 private:
  static iw::TIconSurface Find(const std::map<std::string, iw::TIconSurface>& Map, std::string_view Name) {
    auto It = Map.find(std::string(Name));
    return It == Map.end() ? nullptr : It->second;
  }
  int FToken = 0;
};

}  // namespace iwtest
