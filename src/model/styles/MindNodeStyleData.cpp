// Text style data: font, default border width, line size and the fixed-metric measuring.
#include "model/styles/MindNodeStyleData.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace iw {

// Holds a text font and measures texts from its size alone, without a font library. Font edits
// belong between BeginUpdate and EndUpdate; the outermost end refreshes the font, recomputes the
// line size and reports once. Border width and line size report at once when they change.
TMindNodeStyleData::TMindNodeStyleData() {
  UpdateLineHeight();
}

void TMindNodeStyleData::SetDefaultBorderWidth(double Width) {
  if (FDefaultBorderWidth == Width) return;
  FDefaultBorderWidth = Width;
  Changed();
}

void TMindNodeStyleData::SetLineSize(const TFloatPoint& Size) {
  if (FLineSize == Size) return;
  FLineSize = Size;
  Changed();
}

void TMindNodeStyleData::Changed() {
  if (OnChange) OnChange(*this);
}

TFloatPoint TMindNodeStyleData::MeasureText(std::string_view Text) const {
  const double CharWidth = FFontSize * 0.75;
  const double LineHeight = FFontSize * 1.6;
  double Width = 0;
  int Lines = 1;
  size_t Start = 0;
  // Runs one step past the end so that the last line is measured too. At size 10, "ab\r\ncde"
  // gives 3 × 7.5 = 22.5 wide and 2 × 16 = 32 high; an empty text is still one line high.
  for (size_t I = 0; I <= Text.size(); ++I) {
    if (I == Text.size() || Text[I] == '\r' || Text[I] == '\n') {
      Width = std::max(Width, static_cast<double>(Utf16Length(Text.substr(Start, I - Start))) * CharWidth);
      if (I == Text.size()) break;
      // A CR LF pair is one break, not two.
      if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
      ++Lines;
      Start = I + 1;
    }
  }
  return {Width, Lines * LineHeight};
}

std::unique_ptr<TShapedText> TMindNodeStyleData::ShapeText(std::string_view) const {
  return nullptr;
}

TFontStyles TMindNodeStyleData::GetFontStyles() const noexcept {
  TFontStyles Styles = FExtraStyles;
  if (FBold) Styles.Include(TFontStyle::fsBold);
  if (FItalic) Styles.Include(TFontStyle::fsItalic);
  return Styles;
}

void TMindNodeStyleData::SetFontStyles(TFontStyles Styles) {
  FBold = Styles.Contains(TFontStyle::fsBold);
  FItalic = Styles.Contains(TFontStyle::fsItalic);
  // Bold and italic are left out, or GetFontStyles would still return them after SetBold(false).
  FExtraStyles = Styles & (TFontStyle::fsUnderline | TFontStyle::fsStrikeOut);
}

void TMindNodeStyleData::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) {
    // The font comes first, since an overriding MeasureText may need it for the line height.
    FontChanged();
    UpdateLineHeight();
    Changed();
  }
}

void TMindNodeStyleData::UpdateLineHeight() {
  const double H = MeasureText("Wyg").Y;
  if (FLineSize == TFloatPoint{H, H}) return;
  FLineSize = {H, H};
}

TMindNodeStyleData& TMindNodeStyleData::AssignWithStyles(const TMindNodeStyleData& Source, TFontStyles Styles,
                                                         double Size) {
  BeginUpdate();
  FFontName = Source.FFontName;
  SetFontStyles(Styles);
  FFontSize = Size;
  EndUpdate();
  return *this;
}

TMindNodeStyleData& TMindNodeStyleData::AssignFrom(const TMindNodeStyleData& Source) {
  BeginUpdate();
  // The default border width is not taken over.
  FFontName = Source.FFontName;
  FBold = Source.FBold;
  FItalic = Source.FItalic;
  FExtraStyles = Source.FExtraStyles;
  FFontSize = Source.FFontSize;
  EndUpdate();
  return *this;
}

}  // namespace iw
