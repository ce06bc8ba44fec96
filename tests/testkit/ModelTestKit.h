// Helpers of the model tests: a style sheet registered once with the program-wide style manager,
// and pictures by size for the picture caches and icon stores.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FeedbackCenters.h"
#include "model/pictures/MapPictures.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/ImageLists.h"
#include "platform/Utf8.h"

namespace iwtest {

// The key of the simple sheet every test map uses (fill $E0E0E0, stroke $404040).
inline constexpr const char* TestSheetKey = "test.simple";
inline constexpr iw::TColor TestFill = 0xE0E0E0;
inline constexpr iw::TColor TestStroke = 0x404040;

// Registers the test colour scheme and sheet once and makes the sheet the default. Maps take the
// default sheet when they are made: call it before.
inline void EnsureTestStyles() {
  iw::TStyleManager& M = iw::StyleManager();
  if (M.IndexOfStyleSheet(TestSheetKey) >= 0) return;
  M.AddColorScheme(std::make_unique<iw::TSimpleColorScheme>("test.scheme", TestFill, TestStroke));
  M.AddStyleSheet(std::make_unique<iw::TStyleSheet>(TestSheetKey, "test.scheme", iw::sbsRoundRect, iw::penCable));
  M.SetDefaultStyleSheetKey(TestSheetKey);
}

// Records the notices the feedback centre is asked to show while it lives.
class TNoticeRecorder : public iw::IFeedbackProgressDelegate {
 public:
  std::vector<iw::TFeedbackItem> Items;
  TNoticeRecorder() { iw::FeedbackCenter().Delegate = this; }
  ~TNoticeRecorder() override { iw::FeedbackCenter().Delegate = nullptr; }
  void HideFeedback() override {}
  void EndProgress() override {}
  void ShowFeedback(const iw::TFeedbackItem& Item) override { Items.push_back(Item); }
  void BeginProgress(const std::string&, int64_t) override {}
  void SetProgressText(const std::string&, int64_t) override {}
};

// A member to declare before a fixture's map, so that the map is made with the test sheet.
struct TTestStyles {
  TTestStyles() { EnsureTestStyles(); }
};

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

// A stock icon set of pictures by name, registered for the lifetime of the guard (before the
// program's own sets).
class TScopedPictures : public iw::TStockIconStore {
 public:
  std::map<std::string, iw::TIconSurface> StockIcons;
  iw::TImageList Images{28, 28};

  TScopedPictures() { iw::StockIconStores().RegisterStore(this); }
  ~TScopedPictures() override { iw::StockIconStores().UnregisterStore(this); }
  TScopedPictures(const TScopedPictures&) = delete;
  TScopedPictures& operator=(const TScopedPictures&) = delete;

  int GetCount() override { return static_cast<int>(StockIcons.size()); }
  iw::TImageList& GetImageList() override { return Images; }
  iw::TIconSurface FindIcon(std::string_view Name) override {
    auto It = StockIcons.find(std::string(Name));
    return It == StockIcons.end() ? nullptr : It->second;
  }
};

}  // namespace iwtest
