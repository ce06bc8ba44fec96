// The font and measuring data of one kind of map text (a topic level, free texts, numbers): the
// font, the default border width of topics that use it and the size of one text line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Float2D.h"
#include "model/basics/TextWrappers.h"
#include "model/styles/MindMapStyling.h"

namespace iw {

class TMindNodeStyleData;

// Texts measured together ahead of the MeasureText calls that will ask for them: a data class that
// can measure many texts at once (the pango one, on worker threads) answers those calls from what
// it measured. Add takes the font the data object has at that moment.
class TTextMeasureBatch {
 public:
  virtual ~TTextMeasureBatch() = default;
  // Not while a measure that Start began is running.
  virtual void Add(const TMindNodeStyleData& Data, std::string_view Text) = 0;
  // Begins measuring what was added in the background, where the data class can, and returns at
  // once: the caller goes on with other work (another batch's Add) until Finish.
  virtual void Start() {}
  // Completes what Start began, or measures now, and forgets what was added.
  virtual void Finish() = 0;
  void Measure() {
    Start();
    Finish();
  }
};

// Texts are measured through MeasureText. The base measures with fixed metrics derived from the
// font size alone (each character 0.75 × size wide, each line 1.6 × size high), which keeps the
// model independent of a font library and its sizes predictable; the graphics binding's data
// class measures with pango.
class TMindNodeStyleData {
 public:
  TMindNodeStyleData();
  TMindNodeStyleData(const TMindNodeStyleData&) = delete;
  TMindNodeStyleData& operator=(const TMindNodeStyleData&) = delete;
  virtual ~TMindNodeStyleData() = default;

  // Reports changes of the border width, the line size or (after a bracket) the font. The style
  // manager routes it to its observers; scratch copies leave it empty.
  std::function<void(TMindNodeStyleData& Sender)> OnChange;

  double GetDefaultBorderWidth() const noexcept { return FDefaultBorderWidth; }
  const TFloatPoint& GetLineSize() const noexcept { return FLineSize; }
  void SetDefaultBorderWidth(double Width);
  void SetLineSize(const TFloatPoint& Size);

  virtual void Changed();
  virtual TFloatPoint MeasureText(std::string_view Text) const;
  // Text (one line) shaped once for wrapping; null (the base) when the measure cannot, and
  // wrapping measures line by line.
  virtual std::unique_ptr<TShapedText> ShapeText(std::string_view Text) const;
  // A batch for measuring many texts ahead; null (the base, whose measures cost nothing) when
  // there is no gain in it.
  virtual std::unique_ptr<TTextMeasureBatch> CreateMeasureBatch() const { return nullptr; }

  const std::string& GetFontName() const noexcept { return FFontName; }
  double GetFontSize() const noexcept { return FFontSize; }
  bool IsBold() const noexcept { return FBold; }
  bool IsItalic() const noexcept { return FItalic; }
  TFontStyles GetFontStyles() const noexcept;
  // Font changes belong inside a bracket: its outermost end refreshes the font, the line size and
  // reports the change once.
  void SetFontName(std::string_view Name) { FFontName = Name; }
  void SetFontSize(double Size) { FFontSize = Size; }
  void SetBold(bool Value) { FBold = Value; }
  void SetItalic(bool Value) { FItalic = Value; }
  void SetFontStyles(TFontStyles Styles);
  void BeginUpdate() noexcept { ++FUpdateCount; }
  void EndUpdate();

  // This data takes Source's font with other styles and size (a topic whose style sets a font).
  TMindNodeStyleData& AssignWithStyles(const TMindNodeStyleData& Source, TFontStyles Styles, double Size);
  TMindNodeStyleData& AssignFrom(const TMindNodeStyleData& Source);

 protected:
  // The font description changed; the graphics binding rebuilds its font here.
  virtual void FontChanged() {}
  void UpdateLineHeight();

 private:
  double FDefaultBorderWidth = 1.0;
  TFloatPoint FLineSize;
  std::string FFontName = "Arial";
  double FFontSize = 10;
  bool FBold = false;
  bool FItalic = false;
  TFontStyles FExtraStyles;
  int FUpdateCount = 0;
};

}  // namespace iw
