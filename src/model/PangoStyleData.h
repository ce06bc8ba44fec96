// Text style data that measures with pango on a small image surface at 96 dpi, so that sizes in map
// units are the pixels the painter draws; and the scratch variant that reports no changes.
#pragma once

#include <memory>
#include <string_view>

#include "model/MindNodeStyleData.h"

namespace iw {

class TPangoFontDescription;

class TPangoMindNodeStyleData : public TMindNodeStyleData {
 public:
  TPangoMindNodeStyleData();
  ~TPangoMindNodeStyleData() override;

  // The width and height of Text on one line per paragraph: pango's logical extents, enlarged to
  // the ink extents in each direction when the ink reaches less than 15 % beyond them in both; with
  // a character that no font shows, the logical extents alone.
  TFloatPoint MeasureText(std::string_view Text) const override;
  const TPangoFontDescription& GetPangoFont() const { return *FPangoFont; }

 protected:
  // Family, size (pango units of the font size at 96 dpi, halves to even), weight 600 for bold and
  // italic style; underline and strike-out are not part of the description.
  void FontChanged() override;

 private:
  std::unique_ptr<TPangoFontDescription> FPangoFont;
};

// A scratch copy for one measurement or drawing: it tells nobody about its changes.
class TPangoPassiveStyleData : public TPangoMindNodeStyleData {
 public:
  void Changed() override {}
};

// Makes pango-measuring text style data for the style manager (the program installs it with
// SetStyleDataFactory before the style manager is first used).
std::unique_ptr<TMindNodeStyleData> CreatePangoStyleData();

}  // namespace iw
