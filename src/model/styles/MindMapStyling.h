// The style model of maps: element styles with assigned bits and parent fallback, the per-level
// styles of style sheets, map-wide styles and the group-border style.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Editable.h"
#include "model/basics/FontStyles.h"
#include "model/basics/ModelServices.h"
#include "model/styles/StyleValues.h"
#include "platform/Colors.h"

namespace iw {

// Bit numbers of the font styles, for the operations that take one bit.
inline constexpr int fsBoldBit = 0;
inline constexpr int fsItalicBit = 1;
inline constexpr int fsUnderlineBit = 2;
inline constexpr int fsStrikeOutBit = 3;

// The stored numbers of these enumerations are part of the document format.
enum TNodeBorderStyle : uint8_t {
  sbsRoundRect,
  sbsHalfRound,
  sbsDropRoundRect,
  sbsEllipse,
  sbsCircle,
  sbsRectangle,
  sbsDiamond,
  sbsCloud,
  sbsRightArrow,
  sbsLeftArrow,
  sbsParallelogram,
  sbsNone
};
enum TRelationLineStyle : uint8_t {
  penCable,
  penSolidThick,
  penDouble,
  penSolidThin,
  penWideCable,
  penDashedDouble,
  penDashedThin,
  penTapered,
  penReverseTapered,
  penAutoTapered
};
enum TRelationPathStyle : uint8_t { rpsBezier, rpsOrtho, rpsRounded, rpsStraight };
enum TRelationArrowStyle : uint8_t {
  rasNone,
  rasSingleArrow,
  rasFilledArrow,
  rasOpenArrow,
  rasInhibit,
  rasOpenCircle,
  rasFilledCircle,
  rasOpenDiamond,
  rasFilledDiamond
};
enum TStyleTextAlign : uint8_t { staAuto, staCenter, staLeft, staRight };
enum TTextCalloutStyle : uint8_t { tcsNone, tcsTapered, tcsLine };
enum TBorderStrokeStyle : uint8_t { bssSolid, bssDashS, bssDashM, bssDashL };
enum TMapConnectionStyle : uint8_t { mcsCentered, mcsBaseline, mcsLeftRight };
enum TNodeGroupBorderStyle : uint8_t {
  ngbRoundRect,
  ngbRectangle,
  ngbEllipse,
  ngbCircle,
  ngbDiamond,
  ngbCloud,
  ngbHull,
  ngbCloudHull
};

// The properties of each kind of style, numbered by the bit each has in the assigned set.
enum class TNodeStyleAttr : uint8_t {
  nsaFillColor = 0,
  nsaTextColor = 1,
  nsaAlign = 2,
  nsaFont = 3,  // scale and font styles together; bit 4 is not used by topics
  nsaStrokeColor = 5,
  nsaShape = 6,
  nsaBorderWidth = 7,
  nsaStrokeStyle = 8,
  nsaMinWidth = 9,
  nsaMinHeight = 10
};
enum class TTextStyleAttr : uint8_t { tsaFillColor, tsaTextColor, tsaAlign, tsaFont, tsaCallout };
enum class TRelationStyleAttr : uint8_t {
  rsaLineStyle,
  rsaLineWidth,
  rsaPathStyle,
  rsaSourceArrow,
  rsaTargetArrow,
  rsaColor
};
enum class TMapStyleAttr : uint8_t { msaConnectionStyle, msaBackgroundColor, msaCheckboxColor, msaNoteIndicatorColor };
template <>
inline constexpr bool IsStyleAttr<TNodeStyleAttr> = true;
template <>
inline constexpr bool IsStyleAttr<TTextStyleAttr> = true;
template <>
inline constexpr bool IsStyleAttr<TRelationStyleAttr> = true;
template <>
inline constexpr bool IsStyleAttr<TMapStyleAttr> = true;
using TNodeStyleAttrs = TStyleAttrs<TNodeStyleAttr>;
using TTextStyleAttrs = TStyleAttrs<TTextStyleAttr>;
using TRelationStyleAttrs = TStyleAttrs<TRelationStyleAttr>;
using TMapStyleAttrs = TStyleAttrs<TMapStyleAttr>;

struct TStyleFontInfo {
  uint8_t Align = 0;
  bool FontDefined = false;
  float FontSize = 0;
  TFontStyles FontStyles = 0;
};

// The font a parent style defines: its font styles and size (in the unit of GetFontSize).
struct TParentFont {
  TFontStyles Styles = 0;
  int Size = 0;
};

// Round(Scale × 10) with halves to the even neighbour: the font size shown to the user.
int FontScaleToSize(float Scale) noexcept;
// The default line width of a relation line style.
float DefaultRelationLineWidth(TRelationLineStyle LineStyle) noexcept;

// The font of a topic or free-text style: its size as a scale of the level's font (kept within
// 0.2..5.0) and its font styles, which the style assigns together.
struct TStyleFont {
  float Scale = 1.0f;
  TFontStyles Styles = 0;
  friend bool operator==(const TStyleFont&, const TStyleFont&) = default;
};

// The font property, and the font changes of the style commands, which topic and free-text styles
// share. InheritedStyles and InheritedSize are what the element shows without a font of its own;
// a font equal to them returns to inheritance.
class TStyleFontValue : public TStyleValue<TStyleFont> {
 public:
  float Scale() const noexcept { return Own().Scale; }
  TFontStyles Styles() const noexcept { return Own().Styles; }
  int Size() const noexcept { return FontScaleToSize(Scale()); }
  bool SetScale(float Value);
  bool SetStyles(TFontStyles Value);

  bool ChangeSize(TFontStyles InheritedStyles, double Size, double InheritedSize);
  // StyleBit is a bit number of the font style byte; others change nothing.
  bool ChangeStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize);
  bool ChangeStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize);
};

// Base of every style object. Changes inside a bracket are reported once when the outermost
// bracket closes.
class TElementStyle {
 public:
  using TChangeEvent = std::function<void(TElementStyle& Sender)>;

  TElementStyle() = default;
  TElementStyle(const TElementStyle&) = delete;
  TElementStyle& operator=(const TElementStyle&) = delete;
  virtual ~TElementStyle() = default;

  TChangeEvent OnChange;

  void BeginUpdate();
  void EndUpdate();
  void Changed();
  bool IsUpdating() const noexcept { return FUpdateCount > 0; }
  virtual bool HasAssignedValues() const = 0;

 protected:
  virtual void SetUpdateState(bool Updating);
  // For the value parts, which answer whether they changed.
  void ChangedIf(bool DidChange) {
    if (DidChange) Changed();
  }
  bool FPendingChange = false;

 private:
  int FUpdateCount = 0;
};

// Pairs BeginUpdate with EndUpdate on every path.
class TStyleUpdate {
 public:
  explicit TStyleUpdate(TElementStyle& Style) : FStyle(Style) { FStyle.BeginUpdate(); }
  ~TStyleUpdate() { FStyle.EndUpdate(); }
  TStyleUpdate(const TStyleUpdate&) = delete;
  TStyleUpdate& operator=(const TStyleUpdate&) = delete;

 private:
  TElementStyle& FStyle;
};

class TRelationStyleBase : public TElementStyle {
 public:
  virtual TColor GetColorForLevel(int L) const = 0;
  virtual TRelationLineStyle GetLineStyleForLevel(int L) const = 0;
  virtual float GetLineWidthForLevel(int L) const = 0;
  virtual TRelationPathStyle GetPathStyleForLevel(int L) const = 0;
  virtual TRelationArrowStyle GetSourceArrowForLevel(int L) const = 0;
  virtual TRelationArrowStyle GetTargetArrowForLevel(int L) const = 0;
  virtual void Assign(const TRelationStyleBase& Source) = 0;
  virtual void Clear() = 0;
};

class TNodeStyleBase : public TElementStyle {
 public:
  virtual TStyleTextAlign GetAlignForLevel(int L) const = 0;
  virtual TNodeBorderStyle GetBorderStyleForLevel(int L) const = 0;
  virtual double GetBorderWidthForLevel(int L) const = 0;
  virtual TColor GetFillColorForLevel(int L) const = 0;
  virtual float GetFontScaleForLevel(int L) const = 0;
  virtual TFontStyles GetFontStylesForLevel(int L) const = 0;
  virtual TColor GetStrokeColorForLevel(int L) const = 0;
  virtual TBorderStrokeStyle GetStrokeStyleForLevel(int L) const = 0;
  virtual TColor GetTextColorForLevel(int L) const = 0;
  virtual bool IsDefinedForLevel(TNodeStyleAttrs Attrs, int L) const = 0;
  virtual void Assign(const TNodeStyleBase& Source) = 0;
  virtual void Clear() = 0;
};

// The style of a topic and of each level of a style sheet.
class TNodeStyle : public TNodeStyleBase {
 public:
  explicit TNodeStyle(TNodeStyleBase* Parent = nullptr);

  // Getters at the style's own Level.
  TStyleTextAlign GetAlign() const { return GetAlignForLevel(FLevel); }
  TNodeBorderStyle GetBorderStyle() const { return GetBorderStyleForLevel(FLevel); }
  double GetBorderWidth() const { return GetBorderWidthForLevel(FLevel); }
  TColor GetFillColor() const { return GetFillColorForLevel(FLevel); }
  float GetFontScale() const { return GetFontScaleForLevel(FLevel); }
  TFontStyles GetFontStyles() const { return GetFontStylesForLevel(FLevel); }
  TColor GetStrokeColor() const { return GetStrokeColorForLevel(FLevel); }
  TBorderStrokeStyle GetStrokeStyle() const { return GetStrokeStyleForLevel(FLevel); }
  TColor GetTextColor() const { return GetTextColorForLevel(FLevel); }
  double GetMinWidth() const;
  double GetMinHeight() const;
  int GetFontSize() const { return FontScaleToSize(GetFontScale()); }

  TStyleTextAlign GetAlignForLevel(int L) const override;
  TNodeBorderStyle GetBorderStyleForLevel(int L) const override;
  double GetBorderWidthForLevel(int L) const override;
  TColor GetFillColorForLevel(int L) const override;
  float GetFontScaleForLevel(int L) const override;
  TFontStyles GetFontStylesForLevel(int L) const override;
  TColor GetStrokeColorForLevel(int L) const override;
  TBorderStrokeStyle GetStrokeStyleForLevel(int L) const override;
  TColor GetTextColorForLevel(int L) const override;
  bool IsDefinedForLevel(TNodeStyleAttrs Attrs, int L) const override;

  // Own assignments only: true when one of Attrs is assigned here.
  bool IsAssigned(TNodeStyleAttrs Attrs) const { return GetAssignedFlags().Intersects(Attrs); }
  bool IsDefined(TNodeStyleAttrs Attrs) const { return IsDefinedForLevel(Attrs, FLevel); }
  bool IsFontDefined() const { return IsDefined(TNodeStyleAttr::nsaFont); }
  bool HasAssignedValues() const override { return !GetAssignedFlags().IsEmpty(); }
  TStyleFontInfo GetFontInfo() const;
  // The parent's font styles and size when the parent chain defines a font at Level.
  std::optional<TParentFont> GetParentFont() const;

  // Every property with its own value and assigned state: Fn(Attr, const TStyleValue<T>&).
  template <class TFn>
  void ForEachValue(TFn&& Fn) const;

  // Raw values and setters: they leave the assigned state alone.
  TNodeStyleAttrs GetAssignedFlags() const;
  int GetLevel() const noexcept { return FLevel; }
  TNodeStyleBase* GetParent() const noexcept { return FParent; }
  void SetParent(TNodeStyleBase* Parent) noexcept { FParent = Parent; }
  TStyleTextAlign RawAlign() const noexcept { return FAlign.Own(); }
  TNodeBorderStyle RawBorderStyle() const noexcept { return FBorderStyle.Own(); }
  double RawBorderWidth() const noexcept { return FBorderWidth.Own(); }
  TColor RawFillColor() const noexcept { return FFillColor.Own(); }
  float RawFontScale() const noexcept { return FFont.Scale(); }
  TFontStyles RawFontStyles() const noexcept { return FFont.Styles(); }
  double RawMinWidth() const noexcept { return FMinWidth.Own(); }
  double RawMinHeight() const noexcept { return FMinHeight.Own(); }
  TColor RawStrokeColor() const noexcept { return FStrokeColor.Own(); }
  TBorderStrokeStyle RawStrokeStyle() const noexcept { return FStrokeStyle.Own(); }
  TColor RawTextColor() const noexcept { return FTextColor.Own(); }

  void SetAlign(TStyleTextAlign Value) { ChangedIf(FAlign.SetOwn(Value)); }
  void SetBorderStyle(TNodeBorderStyle Value) { ChangedIf(FBorderStyle.SetOwn(Value)); }
  void SetBorderWidth(double Value) { ChangedIf(FBorderWidth.SetOwn(Value)); }
  // Exactly the properties of Attrs become assigned.
  void SetAssignedFlags(TNodeStyleAttrs Attrs);
  void SetFillColor(TColor Value) { ChangedIf(FFillColor.SetOwn(Value)); }
  void SetFontScale(float Value) { ChangedIf(FFont.SetScale(Value)); }
  void SetFontSize(double Size) { SetFontScale(static_cast<float>(Size / 10)); }
  void SetFontStyles(TFontStyles Value) { ChangedIf(FFont.SetStyles(Value)); }
  void SetLevel(int Value);
  void SetMinHeight(double Value) { ChangedIf(FMinHeight.SetOwn(Value)); }
  void SetMinWidth(double Value) { ChangedIf(FMinWidth.SetOwn(Value)); }
  void SetStrokeColor(TColor Value) { ChangedIf(FStrokeColor.SetOwn(Value)); }
  void SetStrokeStyle(TBorderStrokeStyle Value) { ChangedIf(FStrokeStyle.SetOwn(Value)); }
  void SetTextColor(TColor Value) { ChangedIf(FTextColor.SetOwn(Value)); }
  void SetAssigned(TNodeStyleAttrs Attrs, bool Value);
  void ClearColorValues();

  void Assign(const TNodeStyleBase& Source) override;
  void Merge(const TNodeStyle& Source);
  void Clear() override;

  // The changes of the style commands: a value equal to the inherited one returns to inheritance
  // only when it was assigned before.
  void ChangeAlign(TStyleTextAlign Value);
  void ChangeBorderStyle(TNodeBorderStyle Value);
  void ChangeStrokeStyle(TBorderStrokeStyle Value);
  void ChangeBorderWidth(double Width);
  void ChangeMinWidth(double Width);
  void ChangeMinHeight(double Height);
  void ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize);
  void ChangeFontStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize);
  void ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize);

 private:
  template <class TSelf>
  static auto Values(TSelf& S) {
    return [&S](auto&& Fn) {
      Fn(TNodeStyleAttr::nsaFillColor, S.FFillColor);
      Fn(TNodeStyleAttr::nsaTextColor, S.FTextColor);
      Fn(TNodeStyleAttr::nsaAlign, S.FAlign);
      Fn(TNodeStyleAttr::nsaFont, S.FFont);
      Fn(TNodeStyleAttr::nsaStrokeColor, S.FStrokeColor);
      Fn(TNodeStyleAttr::nsaShape, S.FBorderStyle);
      Fn(TNodeStyleAttr::nsaBorderWidth, S.FBorderWidth);
      Fn(TNodeStyleAttr::nsaStrokeStyle, S.FStrokeStyle);
      Fn(TNodeStyleAttr::nsaMinWidth, S.FMinWidth);
      Fn(TNodeStyleAttr::nsaMinHeight, S.FMinHeight);
    };
  }
  template <class T, class TGetter>
  void ChangeValue(TStyleValue<T>& Value, T NewValue, TGetter ParentGetter);

  // Ordered by size: every topic has one, and without padding it fits a smaller allocation.
  TNodeStyleBase* FParent = nullptr;
  TStyleValue<double> FBorderWidth{0};
  TStyleValue<double> FMinHeight{0};
  TStyleValue<double> FMinWidth{0};
  TStyleValue<TColor> FFillColor{clDefault};
  TStyleValue<TColor> FStrokeColor{clDefault};
  TStyleValue<TColor> FTextColor{clDefault};
  TStyleFontValue FFont;
  int FLevel = 0;
  TStyleValue<TStyleTextAlign> FAlign{staAuto};
  TStyleValue<TNodeBorderStyle> FBorderStyle{sbsDropRoundRect};
  TStyleValue<TBorderStrokeStyle> FStrokeStyle{bssSolid};
};

template <class TFn>
void TNodeStyle::ForEachValue(TFn&& Fn) const {
  const auto List = Values(*this);
  List(Fn);
}

// The style of a free text or label; no levels.
class TTextStyle : public TElementStyle {
 public:
  explicit TTextStyle(TTextStyle* Parent = nullptr);

  TStyleTextAlign GetAlign() const { return ChainValue(*this, &TTextStyle::FAlign); }
  TTextCalloutStyle GetCallout() const { return ChainValue(*this, &TTextStyle::FCallout); }
  TColor GetFillColor() const { return ChainValue(*this, &TTextStyle::FFillColor); }
  TColor GetTextColor() const { return ChainValue(*this, &TTextStyle::FTextColor); }
  float GetFontScale() const { return ChainValue(*this, &TTextStyle::FFont).Scale; }
  TFontStyles GetFontStyles() const { return ChainValue(*this, &TTextStyle::FFont).Styles; }
  int GetFontSize() const { return FontScaleToSize(GetFontScale()); }

  bool IsAssigned(TTextStyleAttrs Attrs) const { return GetAssignedFlags().Intersects(Attrs); }
  // Assigned here or by a style up the chain.
  bool IsDefined(TTextStyleAttrs Attrs) const { return ChainDefines(*this, Attrs); }
  bool IsFontDefined() const { return IsDefined(TTextStyleAttr::tsaFont); }
  bool HasAssignedValues() const override { return !GetAssignedFlags().IsEmpty(); }
  TStyleFontInfo GetFontInfo() const;
  std::optional<TParentFont> GetParentFont() const;

  template <class TFn>
  void ForEachValue(TFn&& Fn) const;

  TTextStyleAttrs GetAssignedFlags() const;
  TTextStyle* GetParent() const noexcept { return FParent; }
  void SetParent(TTextStyle* Parent) noexcept { FParent = Parent; }
  TStyleTextAlign RawAlign() const noexcept { return FAlign.Own(); }
  TTextCalloutStyle RawCallout() const noexcept { return FCallout.Own(); }
  TColor RawFillColor() const noexcept { return FFillColor.Own(); }
  float RawFontScale() const noexcept { return FFont.Scale(); }
  TFontStyles RawFontStyles() const noexcept { return FFont.Styles(); }
  TColor RawTextColor() const noexcept { return FTextColor.Own(); }

  // Raw setters, like those of topic styles: they leave the assigned state alone.
  void SetAlign(TStyleTextAlign Value) { ChangedIf(FAlign.SetOwn(Value)); }
  void SetCallout(TTextCalloutStyle Value) { ChangedIf(FCallout.SetOwn(Value)); }
  void SetAssignedFlags(TTextStyleAttrs Attrs);
  void SetFillColor(TColor Value) { ChangedIf(FFillColor.SetOwn(Value)); }
  void SetFontScale(float Value) { ChangedIf(FFont.SetScale(Value)); }
  void SetFontSize(double Size) { SetFontScale(static_cast<float>(Size / 10)); }
  void SetFontStyles(TFontStyles Value) { ChangedIf(FFont.SetStyles(Value)); }
  void SetTextColor(TColor Value) { ChangedIf(FTextColor.SetOwn(Value)); }
  void SetAssigned(TTextStyleAttrs Attrs, bool Value);

  void Assign(const TTextStyle& Source);
  void Merge(const TTextStyle& Source);
  virtual void Clear();

  void ChangeAlign(TStyleTextAlign Value);
  void ChangeCallout(TTextCalloutStyle Value);
  void ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize);
  void ChangeFontStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize);
  void ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize);

 private:
  template <class TSelf>
  static auto Values(TSelf& S) {
    return [&S](auto&& Fn) {
      Fn(TTextStyleAttr::tsaFillColor, S.FFillColor);
      Fn(TTextStyleAttr::tsaTextColor, S.FTextColor);
      Fn(TTextStyleAttr::tsaAlign, S.FAlign);
      Fn(TTextStyleAttr::tsaFont, S.FFont);
      Fn(TTextStyleAttr::tsaCallout, S.FCallout);
    };
  }
  template <class T, class TGetter>
  void ChangeValue(TStyleValue<T>& Value, T NewValue, TGetter ParentGetter);

  TStyleValue<TStyleTextAlign> FAlign{staAuto};
  TStyleValue<TTextCalloutStyle> FCallout{tcsNone};
  TStyleValue<TColor> FFillColor{clDefault};
  TStyleFontValue FFont;
  TTextStyle* FParent = nullptr;
  TStyleValue<TColor> FTextColor{clDefault};
};

template <class TFn>
void TTextStyle::ForEachValue(TFn&& Fn) const {
  const auto List = Values(*this);
  List(Fn);
}

// The style of a parent relation or a cross link.
class TRelationStyle : public TRelationStyleBase {
 public:
  explicit TRelationStyle(TRelationStyleBase* Parent = nullptr);

  TColor GetColor() const { return GetColorForLevel(FLevel); }
  TRelationLineStyle GetLineStyle() const { return GetLineStyleForLevel(FLevel); }
  float GetLineWidth() const { return GetLineWidthForLevel(FLevel); }
  TRelationPathStyle GetPathStyle() const { return GetPathStyleForLevel(FLevel); }
  TRelationArrowStyle GetSourceArrow() const { return GetSourceArrowForLevel(FLevel); }
  TRelationArrowStyle GetTargetArrow() const { return GetTargetArrowForLevel(FLevel); }

  TColor GetColorForLevel(int L) const override;
  TRelationLineStyle GetLineStyleForLevel(int L) const override;
  float GetLineWidthForLevel(int L) const override;
  TRelationPathStyle GetPathStyleForLevel(int L) const override;
  TRelationArrowStyle GetSourceArrowForLevel(int L) const override;
  TRelationArrowStyle GetTargetArrowForLevel(int L) const override;

  bool HasArrows() const { return GetSourceArrow() != rasNone || GetTargetArrow() != rasNone; }
  bool IsAssigned(TRelationStyleAttrs Attrs) const { return GetAssignedFlags().Intersects(Attrs); }
  bool HasAssignedValues() const override { return !GetAssignedFlags().IsEmpty(); }

  template <class TFn>
  void ForEachValue(TFn&& Fn) const;

  TRelationStyleAttrs GetAssignedFlags() const;
  int GetLevel() const noexcept { return FLevel; }
  TRelationStyleBase* GetParent() const noexcept { return FParent; }
  TColor RawColor() const noexcept { return FColor.Own(); }
  TRelationLineStyle RawLineStyle() const noexcept { return FLineStyle.Own(); }
  float RawLineWidth() const noexcept { return FLineWidth.Own(); }
  TRelationPathStyle RawPathStyle() const noexcept { return FPathStyle.Own(); }
  TRelationArrowStyle RawSourceArrow() const noexcept { return FSourceArrow.Own(); }
  TRelationArrowStyle RawTargetArrow() const noexcept { return FTargetArrow.Own(); }

  void SetColor(TColor Value) { ChangedIf(FColor.SetOwn(Value)); }
  void SetAssignedFlags(TRelationStyleAttrs Attrs);
  void SetLevel(int Value);
  void SetLineStyle(TRelationLineStyle Value) { ChangedIf(FLineStyle.SetOwn(Value)); }
  void SetLineWidth(float Value) { ChangedIf(FLineWidth.SetOwn(Value)); }
  void SetParent(TRelationStyleBase* Value);
  void SetPathStyle(TRelationPathStyle Value) { ChangedIf(FPathStyle.SetOwn(Value)); }
  void SetSourceArrow(TRelationArrowStyle Value) { ChangedIf(FSourceArrow.SetOwn(Value)); }
  void SetTargetArrow(TRelationArrowStyle Value) { ChangedIf(FTargetArrow.SetOwn(Value)); }
  void SetAssigned(TRelationStyleAttrs Attrs, bool Value);
  // The style of a parent relation takes the level of the relation's upper end.
  void SetChildLevel(int ChildLevel);
  void SetNodeLevel(int NodeLevel) { SetChildLevel(NodeLevel); }
  // Derives the cross-link look from the hierarchical line style.
  void InitCrossLinkStyle(TRelationLineStyle LineStyle, bool WithArrow);
  void SetCrossLinkLineStyle(TRelationLineStyle LineStyle, bool WithArrow) { InitCrossLinkStyle(LineStyle, WithArrow); }

  void Assign(const TRelationStyleBase& Source) override;
  void Merge(const TRelationStyle& Source);
  void Clear() override;

  void ChangeLineStyle(TRelationLineStyle Value);
  void ChangePathStyle(TRelationPathStyle Value);
  void ChangeSourceArrow(TRelationArrowStyle Value);
  void ChangeTargetArrow(TRelationArrowStyle Value);
  void ChangeLineWidth(float Width);

 private:
  template <class TSelf>
  static auto Values(TSelf& S) {
    return [&S](auto&& Fn) {
      Fn(TRelationStyleAttr::rsaLineStyle, S.FLineStyle);
      Fn(TRelationStyleAttr::rsaLineWidth, S.FLineWidth);
      Fn(TRelationStyleAttr::rsaPathStyle, S.FPathStyle);
      Fn(TRelationStyleAttr::rsaSourceArrow, S.FSourceArrow);
      Fn(TRelationStyleAttr::rsaTargetArrow, S.FTargetArrow);
      Fn(TRelationStyleAttr::rsaColor, S.FColor);
    };
  }
  template <class T, class TGetter>
  void ChangeValue(TStyleValue<T>& Value, T NewValue, TGetter ParentGetter);

  TStyleValue<TColor> FColor{clDefault};
  int FLevel = 0;
  TStyleValue<TRelationLineStyle> FLineStyle{penCable};
  TStyleValue<float> FLineWidth{0};
  TRelationStyleBase* FParent = nullptr;
  TStyleValue<TRelationPathStyle> FPathStyle{rpsBezier};
  TStyleValue<TRelationArrowStyle> FSourceArrow{rasNone};
  TStyleValue<TRelationArrowStyle> FTargetArrow{rasNone};
};

template <class TFn>
void TRelationStyle::ForEachValue(TFn&& Fn) const {
  const auto List = Values(*this);
  List(Fn);
}

// The levels of a style sheet's topic or connector styles (TLevel, each reporting its changes to
// this style); levels deeper than the sheet defines use its deepest style. There is always one.
// Defined for the two kinds in MindMapStylingLevels.cpp.
template <class TBase, class TLevel>
class TLeveledStyle : public TBase {
 public:
  TLeveledStyle();

  int GetLevelCount() const noexcept { return static_cast<int>(FLevels.size()); }
  // EListError outside 0..count-1.
  TLevel& GetLevelStyle(int Index) const;
  TLevel& GetStyleForLevel(int L) const;
  // Counts below 1 are ignored.
  void SetLevelCount(int Count);
  // The levels after Index move up one place; false for the last remaining level or a bad Index.
  bool DeleteLevel(int Index);

  bool HasAssignedValues() const override;
  // Only from a leveled style of the same kind; other sources are ignored.
  void Assign(const TBase& Source) override;
  void Clear() override;

 private:
  void AppendLevel();
  std::vector<std::unique_ptr<TLevel>> FLevels;
};

// Per-level topic styles of a style sheet.
class TLeveledNodeStyle : public TLeveledStyle<TNodeStyleBase, TNodeStyle> {
 public:
  TStyleTextAlign GetAlignForLevel(int L) const override;
  TNodeBorderStyle GetBorderStyleForLevel(int L) const override;
  double GetBorderWidthForLevel(int L) const override;
  TColor GetFillColorForLevel(int L) const override;
  float GetFontScaleForLevel(int L) const override;
  TFontStyles GetFontStylesForLevel(int L) const override;
  TColor GetStrokeColorForLevel(int L) const override;
  TBorderStrokeStyle GetStrokeStyleForLevel(int L) const override;
  TColor GetTextColorForLevel(int L) const override;
  bool IsDefinedForLevel(TNodeStyleAttrs Attrs, int L) const override;
};

// Per-level relation styles of a style sheet.
class TLeveledRelationStyle : public TLeveledStyle<TRelationStyleBase, TRelationStyle> {
 public:
  TColor GetColorForLevel(int L) const override;
  TRelationLineStyle GetLineStyleForLevel(int L) const override;
  float GetLineWidthForLevel(int L) const override;
  TRelationPathStyle GetPathStyleForLevel(int L) const override;
  TRelationArrowStyle GetSourceArrowForLevel(int L) const override;
  TRelationArrowStyle GetTargetArrowForLevel(int L) const override;
};

// Map-wide options and the sub-styles every element's style falls back to.
class TMindMapStyleBase : public TElementStyle {
 public:
  using TNodeStyleChangeEvent = std::function<void(TNodeStyleBase& Sender)>;

  ~TMindMapStyleBase() override;

  // Fired when the topic defaults change (levels and palette colours must be applied again).
  TNodeStyleChangeEvent OnNodeStyleChange;

  virtual TColor GetBackgroundColor() const;
  TColor GetCheckboxColor() const;
  TMapConnectionStyle GetConnectionStyle() const;
  TColor GetNoteIndicatorColor() const;
  bool UsesDefaultCheckboxColor() const;
  bool UsesDefaultNoteIndicatorColor() const;

  bool IsAssigned(TMapStyleAttrs Attrs) const { return GetAssignedFlags().Intersects(Attrs); }
  bool IsDefined(TMapStyleAttrs Attrs) const { return ChainDefines(*this, Attrs); }
  bool HasAssignedValues() const override;

  template <class TFn>
  void ForEachValue(TFn&& Fn) const;

  TMapStyleAttrs GetAssignedFlags() const;
  TMindMapStyleBase* GetParent() const noexcept { return FParent; }
  TColor RawBackgroundColor() const noexcept { return FBackgroundColor.Own(); }
  TColor RawCheckboxColor() const noexcept { return FCheckboxColor.Own(); }
  TMapConnectionStyle RawConnectionStyle() const noexcept { return FConnectionStyle.Own(); }
  TColor RawNoteIndicatorColor() const noexcept { return FNoteIndicatorColor.Own(); }
  void SetBackgroundColor(TColor Value) { ChangedIf(FBackgroundColor.SetOwn(Value)); }
  void SetCheckboxColor(TColor Value) { ChangedIf(FCheckboxColor.SetOwn(Value)); }
  void SetConnectionStyle(TMapConnectionStyle Value) { ChangedIf(FConnectionStyle.SetOwn(Value)); }
  void SetNoteIndicatorColor(TColor Value) { ChangedIf(FNoteIndicatorColor.SetOwn(Value)); }
  void SetAssignedFlags(TMapStyleAttrs Attrs);
  void SetAssigned(TMapStyleAttrs Attrs, bool Value);

  TNodeStyleBase& GetNodeStyleBase() const { return *FNodeStyle; }
  TRelationStyleBase& GetRelationStyleBase() const { return *FRelationStyle; }
  TRelationStyle& GetCrossLinkStyle() const { return *FCrossLinkStyle; }
  TTextStyle& GetTextStyle() const { return *FTextStyle; }

  void Assign(const TMindMapStyleBase& Source);
  void Clear();

 protected:
  explicit TMindMapStyleBase(TMindMapStyleBase* Parent);
  // Called by the most derived constructor: makes the sub-styles and wires their events.
  void Init();
  virtual void CreateStyles() = 0;
  void SetUpdateState(bool Updating) override;
  void NodeStyleChanged();
  void DeriveCrossLinkStyle();
  void WriteDefaults();

  std::unique_ptr<TNodeStyleBase> FNodeStyle;
  std::unique_ptr<TRelationStyleBase> FRelationStyle;
  std::unique_ptr<TRelationStyle> FCrossLinkStyle;
  std::unique_ptr<TTextStyle> FTextStyle;

 private:
  template <class TSelf>
  static auto Values(TSelf& S) {
    return [&S](auto&& Fn) {
      Fn(TMapStyleAttr::msaConnectionStyle, S.FConnectionStyle);
      Fn(TMapStyleAttr::msaBackgroundColor, S.FBackgroundColor);
      Fn(TMapStyleAttr::msaCheckboxColor, S.FCheckboxColor);
      Fn(TMapStyleAttr::msaNoteIndicatorColor, S.FNoteIndicatorColor);
    };
  }

  TStyleValue<TColor> FBackgroundColor{clWhite};
  TStyleValue<TColor> FCheckboxColor{clNone};
  TStyleValue<TMapConnectionStyle> FConnectionStyle{mcsCentered};
  bool FNodeStyleChangePending = false;
  TStyleValue<TColor> FNoteIndicatorColor{clNone};
  TMindMapStyleBase* FParent = nullptr;
};

template <class TFn>
void TMindMapStyleBase::ForEachValue(TFn&& Fn) const {
  const auto List = Values(*this);
  List(Fn);
}

// A map's own customisation on top of its style sheet's copy.
class TMindMapStyle : public TMindMapStyleBase {
 public:
  explicit TMindMapStyle(TMindMapStyleBase* Parent = nullptr);
  TNodeStyle& GetNodeStyle() const;
  TRelationStyle& GetRelationStyle() const;

 protected:
  void CreateStyles() override;
};

// Per-level defaults; the base of style sheets. Always without parent.
class TLeveledMindMapStyle : public TMindMapStyleBase {
 public:
  TLeveledMindMapStyle();
  TLeveledNodeStyle& GetNodeStyle() const;
  TLeveledRelationStyle& GetRelationStyle() const;

 protected:
  void CreateStyles() override;
};

// The look of one group border; no parent and no assigned bits.
class TNodeGroupStyle : public TElementStyle {
 public:
  TNodeGroupStyle() = default;

  TNodeGroupBorderStyle GetBorderStyle() const noexcept { return FBorderStyle; }
  double GetBorderWidth() const noexcept { return FBorderWidth; }
  TColor GetFillColor() const noexcept { return FFillColor; }
  int GetPadding() const noexcept { return FPadding; }
  TColor GetStrokeColor() const noexcept { return FStrokeColor; }
  TBorderStrokeStyle GetStrokeStyle() const noexcept { return FStrokeStyle; }

  void SetBorderStyle(TNodeGroupBorderStyle Value);
  void SetBorderWidth(double Value);
  void SetFillColor(TColor Value);
  void SetPadding(int Value);
  void SetStrokeColor(TColor Value);
  void SetStrokeStyle(TBorderStrokeStyle Value);
  void Assign(const TNodeGroupStyle& Source);

  bool HasStroke() const noexcept { return FBorderWidth > 0 && FStrokeColor != clNone; }
  bool HasFill() const noexcept { return FFillColor != clNone; }
  bool IsInvisible() const noexcept { return !HasFill() && !HasStroke(); }
  bool HasAssignedValues() const override { return true; }

 private:
  TNodeGroupBorderStyle FBorderStyle = ngbRoundRect;
  double FBorderWidth = 4.0;
  TColor FFillColor = 0xB3ECFF;
  int FPadding = 4;
  TColor FStrokeColor = 0x00ABFF;
  TBorderStrokeStyle FStrokeStyle = bssSolid;
};

// The group-border style as an editable object, for the group-border dialog.
class TNodeGroupStyleEditable : public TEditable {
 public:
  TNodeGroupStyle& GetStyle() noexcept { return FStyle; }
  uint16_t GetEditorKind() const override { return 9; }

 private:
  TNodeGroupStyle FStyle;
};

}  // namespace iw
