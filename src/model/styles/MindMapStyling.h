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
inline constexpr bool IsEnumSetItem<TNodeStyleAttr> = true;
template <>
inline constexpr bool IsEnumSetItem<TTextStyleAttr> = true;
template <>
inline constexpr bool IsEnumSetItem<TRelationStyleAttr> = true;
template <>
inline constexpr bool IsEnumSetItem<TMapStyleAttr> = true;
using TNodeStyleAttrs = TEnumSet<TNodeStyleAttr>;
using TTextStyleAttrs = TEnumSet<TTextStyleAttr>;
using TRelationStyleAttrs = TEnumSet<TRelationStyleAttr>;
using TMapStyleAttrs = TEnumSet<TMapStyleAttr>;
// One set per kind of element style, for the operations that reach elements of several kinds at
// once: a property sits on its own bit in each kind's set, so one number cannot name it for all.
struct TElementStyleAttrs {
  TNodeStyleAttrs Node;
  TTextStyleAttrs Text;
  TRelationStyleAttrs Relation;
};

struct TStyleFontInfo {
  uint8_t Align = 0;
  bool FontDefined = false;
  float FontSize = 0;
  TFontStyles FontStyles;
};

// The font a parent style defines: its font styles and size (in the unit of GetFontSize).
struct TParentFont {
  TFontStyles Styles;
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
  TFontStyles Styles;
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
  // Scales are kept within 0.2..5.0 whichever way the font is stored.
  bool SetOwn(const TStyleFont& Value);
  bool Set(const TStyleFont& Value) {
    const bool AssignedChanged = SetAssigned(true);
    return SetOwn(Value) || AssignedChanged;
  }
  bool SetScale(float Value) { return SetOwn({Value, Styles()}); }
  bool SetStyles(TFontStyles Value) { return SetOwn({Scale(), Value}); }

  bool ChangeSize(TFontStyles InheritedStyles, double Size, double InheritedSize);
  // StyleBit is a bit number of the font style byte; others change nothing.
  bool ChangeStyle(TFontStyle Style, bool Include, TFontStyles InheritedStyles, double InheritedSize);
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

class TNodeStyle;
class TRelationStyle;

// The value surface every style kind offers over its values table, A being a property of its kind:
//   Own<A>()       the style's own value, assigned or not;
//   Value<A>()     the effective value: the own one where assigned, else the parent chain's;
//   Set<A>(V)      stores the own value and leaves the assigned state alone;
//   Change<A>(V)   the change of the style commands: assigns V, but a value equal to the inherited
//                  one returns to inheritance when it was assigned before.
// The named accessors below are one-line spellings of these for the callers that use them.

class TRelationStyleBase : public TElementStyle {
 public:
  // The style that answers for level L: a relation's style itself, or a sheet's style of the level.
  virtual const TRelationStyle& StyleAtLevel(int L) const = 0;
  template <TRelationStyleAttr A>
  auto ValueAt(int L) const;
  TRelationPathStyle GetPathStyleForLevel(int L) const;
  virtual void Assign(const TRelationStyleBase& Source) = 0;
  virtual void Clear() = 0;
};

class TNodeStyleBase : public TElementStyle {
 public:
  // The style that answers for level L: a topic's style itself, or a sheet's style of the level.
  virtual const TNodeStyle& StyleAtLevel(int L) const = 0;
  template <TNodeStyleAttr A>
  auto ValueAt(int L) const;
  bool IsDefinedForLevel(TNodeStyleAttrs Attrs, int L) const;
  virtual void Assign(const TNodeStyleBase& Source) = 0;
  virtual void Clear() = 0;
};

// The style of a topic and of each level of a style sheet.
class TNodeStyle : public TNodeStyleBase {
 public:
  using enum TNodeStyleAttr;

  explicit TNodeStyle(TNodeStyleBase* Parent = nullptr);

  template <TNodeStyleAttr A>
  const auto& Own() const noexcept {
    return (this->*TFields::template FieldOf<A>()).Own();
  }
  // At level L, or at the style's own level.
  template <TNodeStyleAttr A>
  auto ValueAt(int L) const {
    constexpr auto Field = TFields::template FieldOf<A>();
    if constexpr (A == TNodeStyleAttr::nsaMinWidth || A == TNodeStyleAttr::nsaMinHeight) {
      // A minimum size belongs to its topic alone: it is never inherited.
      return (this->*Field).IsAssigned() ? (this->*Field).Own() : 0.0;
    } else {
      // Walked, not recursed, with one virtual call a step, as the chain is walked for painting.
      const TNodeStyle* S = this;
      while (!(S->*Field).IsAssigned() && S->FParent) S = &S->FParent->StyleAtLevel(L);
      if constexpr (A == TNodeStyleAttr::nsaBorderWidth) {
        if (!(S->*Field).IsAssigned()) return DefaultBorderWidth(S->FLevel);
      }
      return (S->*Field).Own();
    }
  }
  template <TNodeStyleAttr A>
  auto Value() const {
    return ValueAt<A>(FLevel);
  }
  template <TNodeStyleAttr A, class T>
  void Set(const T& Value) {
    ChangedIf((this->*TFields::template FieldOf<A>()).SetOwn(Value));
  }
  // Minimum sizes of 0 return to none; a visible border width brings back a box to show it on.
  template <TNodeStyleAttr A, class T>
  void Change(const T& Value);
  const TNodeStyle& StyleAtLevel(int) const override { return *this; }

  TStyleTextAlign GetAlign() const { return Value<nsaAlign>(); }
  TNodeBorderStyle GetBorderStyle() const { return Value<nsaShape>(); }
  double GetBorderWidth() const { return Value<nsaBorderWidth>(); }
  TColor GetFillColor() const { return Value<nsaFillColor>(); }
  float GetFontScale() const { return Value<nsaFont>().Scale; }
  TFontStyles GetFontStyles() const { return Value<nsaFont>().Styles; }
  TColor GetStrokeColor() const { return Value<nsaStrokeColor>(); }
  TBorderStrokeStyle GetStrokeStyle() const { return Value<nsaStrokeStyle>(); }
  TColor GetTextColor() const { return Value<nsaTextColor>(); }
  double GetMinWidth() const { return Value<nsaMinWidth>(); }
  double GetMinHeight() const { return Value<nsaMinHeight>(); }
  int GetFontSize() const { return FontScaleToSize(GetFontScale()); }

  // Own assignments only: true when one of Attrs is assigned here.
  bool IsAssigned(TNodeStyleAttrs Attrs) const;
  bool IsDefined(TNodeStyleAttrs Attrs) const { return IsDefinedForLevel(Attrs, FLevel); }
  bool IsFontDefined() const { return IsDefined(nsaFont); }
  bool HasAssignedValues() const override { return !GetAssignedFlags().Empty(); }
  TStyleFontInfo GetFontInfo() const;
  // The parent's font styles and size when the parent chain defines a font at Level.
  std::optional<TParentFont> GetParentFont() const;

  // Every property with its own value and assigned state: Fn(Attr, const TStyleValue<T>&).
  template <class TFn>
  void ForEachValue(TFn&& Fn) const {
    TFields::ForEach(*this, Fn);
  }

  // Raw values and setters: they leave the assigned state alone.
  TNodeStyleAttrs GetAssignedFlags() const;
  int GetLevel() const noexcept { return FLevel; }
  TNodeStyleBase* GetParent() const noexcept { return FParent; }
  void SetParent(TNodeStyleBase* Parent) noexcept { FParent = Parent; }
  TStyleTextAlign RawAlign() const noexcept { return Own<nsaAlign>(); }
  TNodeBorderStyle RawBorderStyle() const noexcept { return Own<nsaShape>(); }
  double RawBorderWidth() const noexcept { return Own<nsaBorderWidth>(); }
  TColor RawFillColor() const noexcept { return Own<nsaFillColor>(); }
  float RawFontScale() const noexcept { return Own<nsaFont>().Scale; }
  TFontStyles RawFontStyles() const noexcept { return Own<nsaFont>().Styles; }
  double RawMinWidth() const noexcept { return Own<nsaMinWidth>(); }
  double RawMinHeight() const noexcept { return Own<nsaMinHeight>(); }
  TColor RawStrokeColor() const noexcept { return Own<nsaStrokeColor>(); }
  TBorderStrokeStyle RawStrokeStyle() const noexcept { return Own<nsaStrokeStyle>(); }
  TColor RawTextColor() const noexcept { return Own<nsaTextColor>(); }

  void SetAlign(TStyleTextAlign Value) { Set<nsaAlign>(Value); }
  void SetBorderStyle(TNodeBorderStyle Value) { Set<nsaShape>(Value); }
  void SetBorderWidth(double Value) { Set<nsaBorderWidth>(Value); }
  // Exactly the properties of Attrs become assigned.
  void SetAssignedFlags(TNodeStyleAttrs Attrs);
  void SetFillColor(TColor Value) { Set<nsaFillColor>(Value); }
  void SetFontScale(float Value) { ChangedIf(FFont.SetScale(Value)); }
  void SetFontSize(double Size) { SetFontScale(static_cast<float>(Size / 10)); }
  void SetFontStyles(TFontStyles Value) { ChangedIf(FFont.SetStyles(Value)); }
  void SetLevel(int Value);
  void SetMinHeight(double Value) { Set<nsaMinHeight>(Value); }
  void SetMinWidth(double Value) { Set<nsaMinWidth>(Value); }
  void SetStrokeColor(TColor Value) { Set<nsaStrokeColor>(Value); }
  void SetStrokeStyle(TBorderStrokeStyle Value) { Set<nsaStrokeStyle>(Value); }
  void SetTextColor(TColor Value) { Set<nsaTextColor>(Value); }
  void SetAssigned(TNodeStyleAttrs Attrs, bool Value);
  void ClearColorValues();

  void Assign(const TNodeStyleBase& Source) override;
  void Merge(const TNodeStyle& Source);
  void Clear() override;

  void ChangeAlign(TStyleTextAlign Value) { Change<nsaAlign>(Value); }
  void ChangeBorderStyle(TNodeBorderStyle Value) { Change<nsaShape>(Value); }
  void ChangeStrokeStyle(TBorderStrokeStyle Value) { Change<nsaStrokeStyle>(Value); }
  void ChangeBorderWidth(double Width) { Change<nsaBorderWidth>(Width); }
  void ChangeMinWidth(double Width) { Change<nsaMinWidth>(Width); }
  void ChangeMinHeight(double Height) { Change<nsaMinHeight>(Height); }
  void ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize);
  void ChangeFontStyle(TFontStyle Style, bool Include, TFontStyles InheritedStyles, double InheritedSize);
  void ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize);

 private:
  template <class TSelf>
  static auto Values(TSelf& S) {
    return [&S](auto&& Fn) { TFields::ForEach(S, Fn); };
  }
  // The border width of a chain that assigns none.
  static double DefaultBorderWidth(int Level) noexcept { return Level == 0 ? 2.5 : Level == 1 ? 1.5 : 1.0; }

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

  // In the order of the stored bits.
  using TFields = TStyleFields<
      TStyleField<nsaFillColor, &TNodeStyle::FFillColor>, TStyleField<nsaTextColor, &TNodeStyle::FTextColor>,
      TStyleField<nsaAlign, &TNodeStyle::FAlign>, TStyleField<nsaFont, &TNodeStyle::FFont>,
      TStyleField<nsaStrokeColor, &TNodeStyle::FStrokeColor>, TStyleField<nsaShape, &TNodeStyle::FBorderStyle>,
      TStyleField<nsaBorderWidth, &TNodeStyle::FBorderWidth>, TStyleField<nsaStrokeStyle, &TNodeStyle::FStrokeStyle>,
      TStyleField<nsaMinWidth, &TNodeStyle::FMinWidth>, TStyleField<nsaMinHeight, &TNodeStyle::FMinHeight>>;
};

template <TNodeStyleAttr A, class T>
void TNodeStyle::Change(const T& NewValue) {
  auto& Field = this->*TFields::template FieldOf<A>();
  static_assert(A != TNodeStyleAttr::nsaFont, "fonts change by size or style against the inherited font");
  if constexpr (A == TNodeStyleAttr::nsaMinWidth || A == TNodeStyleAttr::nsaMinHeight) {
    ChangedIf(NewValue == 0 ? Field.Clear() : Field.Set(NewValue));
  } else if constexpr (A == TNodeStyleAttr::nsaBorderWidth) {
    TStyleUpdate Update(*this);
    ChangedIf(Field.Set(NewValue));
    // A box without a shape cannot show a border: a visible width brings the default box back.
    if (GetBorderWidth() > 0 && GetBorderStyle() == sbsNone) ChangedIf(FBorderStyle.Set(sbsRoundRect));
  } else if (Field.IsAssigned() && FParent && FParent->StyleAtLevel(FLevel).ValueAt<A>(FLevel) == NewValue) {
    ChangedIf(Field.Clear());
  } else {
    ChangedIf(Field.Set(NewValue));
  }
}

template <TNodeStyleAttr A>
auto TNodeStyleBase::ValueAt(int L) const {
  return StyleAtLevel(L).template ValueAt<A>(L);
}

inline bool TNodeStyleBase::IsDefinedForLevel(TNodeStyleAttrs Attrs, int L) const {
  for (const TNodeStyle* S = &StyleAtLevel(L); S; S = S->GetParent() ? &S->GetParent()->StyleAtLevel(L) : nullptr)
    if (S->IsAssigned(Attrs)) return true;
  return false;
}

// The style of a free text or label; no levels.
class TTextStyle : public TElementStyle {
 public:
  using enum TTextStyleAttr;

  explicit TTextStyle(TTextStyle* Parent = nullptr);

  template <TTextStyleAttr A>
  const auto& Own() const noexcept {
    return (this->*TFields::template FieldOf<A>()).Own();
  }
  template <TTextStyleAttr A>
  decltype(auto) Value() const {
    return ChainValue(*this, TFields::template FieldOf<A>());
  }
  template <TTextStyleAttr A, class T>
  void Set(const T& Value) {
    ChangedIf((this->*TFields::template FieldOf<A>()).SetOwn(Value));
  }
  template <TTextStyleAttr A, class T>
  void Change(const T& NewValue) {
    static_assert(A != TTextStyleAttr::tsaFont, "fonts change by size or style against the inherited font");
    auto& Field = this->*TFields::template FieldOf<A>();
    if (Field.IsAssigned() && FParent && FParent->Value<A>() == NewValue)
      ChangedIf(Field.Clear());
    else
      ChangedIf(Field.Set(NewValue));
  }

  TStyleTextAlign GetAlign() const { return Value<tsaAlign>(); }
  TTextCalloutStyle GetCallout() const { return Value<tsaCallout>(); }
  TColor GetFillColor() const { return Value<tsaFillColor>(); }
  TColor GetTextColor() const { return Value<tsaTextColor>(); }
  float GetFontScale() const { return Value<tsaFont>().Scale; }
  TFontStyles GetFontStyles() const { return Value<tsaFont>().Styles; }
  int GetFontSize() const { return FontScaleToSize(GetFontScale()); }

  bool IsAssigned(TTextStyleAttrs Attrs) const;
  // Assigned here or by a style up the chain.
  bool IsDefined(TTextStyleAttrs Attrs) const { return ChainDefines(*this, Attrs); }
  bool IsFontDefined() const { return IsDefined(tsaFont); }
  bool HasAssignedValues() const override { return !GetAssignedFlags().Empty(); }
  TStyleFontInfo GetFontInfo() const;
  std::optional<TParentFont> GetParentFont() const;

  template <class TFn>
  void ForEachValue(TFn&& Fn) const {
    TFields::ForEach(*this, Fn);
  }

  TTextStyleAttrs GetAssignedFlags() const;
  TTextStyle* GetParent() const noexcept { return FParent; }
  void SetParent(TTextStyle* Parent) noexcept { FParent = Parent; }
  TStyleTextAlign RawAlign() const noexcept { return Own<tsaAlign>(); }
  TTextCalloutStyle RawCallout() const noexcept { return Own<tsaCallout>(); }
  TColor RawFillColor() const noexcept { return Own<tsaFillColor>(); }
  float RawFontScale() const noexcept { return Own<tsaFont>().Scale; }
  TFontStyles RawFontStyles() const noexcept { return Own<tsaFont>().Styles; }
  TColor RawTextColor() const noexcept { return Own<tsaTextColor>(); }

  // Raw setters, like those of topic styles: they leave the assigned state alone.
  void SetAlign(TStyleTextAlign Value) { Set<tsaAlign>(Value); }
  void SetCallout(TTextCalloutStyle Value) { Set<tsaCallout>(Value); }
  void SetAssignedFlags(TTextStyleAttrs Attrs);
  void SetFillColor(TColor Value) { Set<tsaFillColor>(Value); }
  void SetFontScale(float Value) { ChangedIf(FFont.SetScale(Value)); }
  void SetFontSize(double Size) { SetFontScale(static_cast<float>(Size / 10)); }
  void SetFontStyles(TFontStyles Value) { ChangedIf(FFont.SetStyles(Value)); }
  void SetTextColor(TColor Value) { Set<tsaTextColor>(Value); }
  void SetAssigned(TTextStyleAttrs Attrs, bool Value);

  void Assign(const TTextStyle& Source);
  void Merge(const TTextStyle& Source);
  virtual void Clear();

  void ChangeAlign(TStyleTextAlign Value) { Change<tsaAlign>(Value); }
  void ChangeCallout(TTextCalloutStyle Value) { Change<tsaCallout>(Value); }
  void ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize);
  void ChangeFontStyle(TFontStyle Style, bool Include, TFontStyles InheritedStyles, double InheritedSize);
  void ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize);

 private:
  template <class TSelf>
  static auto Values(TSelf& S) {
    return [&S](auto&& Fn) { TFields::ForEach(S, Fn); };
  }

  TStyleValue<TStyleTextAlign> FAlign{staAuto};
  TStyleValue<TTextCalloutStyle> FCallout{tcsNone};
  TStyleValue<TColor> FFillColor{clDefault};
  TStyleFontValue FFont;
  TTextStyle* FParent = nullptr;
  TStyleValue<TColor> FTextColor{clDefault};

  using TFields =
      TStyleFields<TStyleField<tsaFillColor, &TTextStyle::FFillColor>,
                   TStyleField<tsaTextColor, &TTextStyle::FTextColor>, TStyleField<tsaAlign, &TTextStyle::FAlign>,
                   TStyleField<tsaFont, &TTextStyle::FFont>, TStyleField<tsaCallout, &TTextStyle::FCallout>>;
};

// The style of a parent relation or a cross link.
class TRelationStyle : public TRelationStyleBase {
 public:
  using enum TRelationStyleAttr;

  explicit TRelationStyle(TRelationStyleBase* Parent = nullptr);

  template <TRelationStyleAttr A>
  const auto& Own() const noexcept {
    return (this->*TFields::template FieldOf<A>()).Own();
  }
  // At level L, or at the style's own level.
  template <TRelationStyleAttr A>
  auto ValueAt(int L) const {
    constexpr auto Field = TFields::template FieldOf<A>();
    const TRelationStyle* S = this;
    while (!(S->*Field).IsAssigned() && S->FParent) S = &S->FParent->StyleAtLevel(L);
    if constexpr (A == TRelationStyleAttr::rsaLineWidth) {
      if (!(S->*Field).IsAssigned()) return DefaultRelationLineWidth(S->FLineStyle.Own());
    }
    return (S->*Field).Own();
  }
  template <TRelationStyleAttr A>
  auto Value() const {
    return ValueAt<A>(FLevel);
  }
  template <TRelationStyleAttr A, class T>
  void Set(const T& Value) {
    ChangedIf((this->*TFields::template FieldOf<A>()).SetOwn(Value));
  }
  // A line width is always assigned: the default one depends on the line style.
  template <TRelationStyleAttr A, class T>
  void Change(const T& NewValue) {
    auto& Field = this->*TFields::template FieldOf<A>();
    if (A != TRelationStyleAttr::rsaLineWidth && Field.IsAssigned() && FParent &&
        FParent->StyleAtLevel(FLevel).ValueAt<A>(FLevel) == NewValue)
      ChangedIf(Field.Clear());
    else
      ChangedIf(Field.Set(NewValue));
  }
  const TRelationStyle& StyleAtLevel(int) const override { return *this; }

  TColor GetColor() const { return Value<rsaColor>(); }
  TRelationLineStyle GetLineStyle() const { return Value<rsaLineStyle>(); }
  float GetLineWidth() const { return Value<rsaLineWidth>(); }
  TRelationPathStyle GetPathStyle() const { return Value<rsaPathStyle>(); }
  TRelationArrowStyle GetSourceArrow() const { return Value<rsaSourceArrow>(); }
  TRelationArrowStyle GetTargetArrow() const { return Value<rsaTargetArrow>(); }

  bool HasArrows() const { return GetSourceArrow() != rasNone || GetTargetArrow() != rasNone; }
  bool IsAssigned(TRelationStyleAttrs Attrs) const;
  bool HasAssignedValues() const override { return !GetAssignedFlags().Empty(); }

  template <class TFn>
  void ForEachValue(TFn&& Fn) const {
    TFields::ForEach(*this, Fn);
  }

  TRelationStyleAttrs GetAssignedFlags() const;
  int GetLevel() const noexcept { return FLevel; }
  TRelationStyleBase* GetParent() const noexcept { return FParent; }
  TColor RawColor() const noexcept { return Own<rsaColor>(); }
  TRelationLineStyle RawLineStyle() const noexcept { return Own<rsaLineStyle>(); }
  float RawLineWidth() const noexcept { return Own<rsaLineWidth>(); }
  TRelationPathStyle RawPathStyle() const noexcept { return Own<rsaPathStyle>(); }
  TRelationArrowStyle RawSourceArrow() const noexcept { return Own<rsaSourceArrow>(); }
  TRelationArrowStyle RawTargetArrow() const noexcept { return Own<rsaTargetArrow>(); }

  void SetColor(TColor Value) { Set<rsaColor>(Value); }
  void SetAssignedFlags(TRelationStyleAttrs Attrs);
  void SetLevel(int Value);
  void SetLineStyle(TRelationLineStyle Value) { Set<rsaLineStyle>(Value); }
  void SetLineWidth(float Value) { Set<rsaLineWidth>(Value); }
  void SetParent(TRelationStyleBase* Value);
  void SetPathStyle(TRelationPathStyle Value) { Set<rsaPathStyle>(Value); }
  void SetSourceArrow(TRelationArrowStyle Value) { Set<rsaSourceArrow>(Value); }
  void SetTargetArrow(TRelationArrowStyle Value) { Set<rsaTargetArrow>(Value); }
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

  void ChangeLineStyle(TRelationLineStyle Value) { Change<rsaLineStyle>(Value); }
  void ChangePathStyle(TRelationPathStyle Value) { Change<rsaPathStyle>(Value); }
  void ChangeSourceArrow(TRelationArrowStyle Value) { Change<rsaSourceArrow>(Value); }
  void ChangeTargetArrow(TRelationArrowStyle Value) { Change<rsaTargetArrow>(Value); }
  void ChangeLineWidth(float Width) { Change<rsaLineWidth>(Width); }

 private:
  template <class TSelf>
  static auto Values(TSelf& S) {
    return [&S](auto&& Fn) { TFields::ForEach(S, Fn); };
  }

  TStyleValue<TColor> FColor{clDefault};
  int FLevel = 0;
  TStyleValue<TRelationLineStyle> FLineStyle{penCable};
  TStyleValue<float> FLineWidth{0};
  TRelationStyleBase* FParent = nullptr;
  TStyleValue<TRelationPathStyle> FPathStyle{rpsBezier};
  TStyleValue<TRelationArrowStyle> FSourceArrow{rasNone};
  TStyleValue<TRelationArrowStyle> FTargetArrow{rasNone};

  using TFields = TStyleFields<
      TStyleField<rsaLineStyle, &TRelationStyle::FLineStyle>, TStyleField<rsaLineWidth, &TRelationStyle::FLineWidth>,
      TStyleField<rsaPathStyle, &TRelationStyle::FPathStyle>,
      TStyleField<rsaSourceArrow, &TRelationStyle::FSourceArrow>,
      TStyleField<rsaTargetArrow, &TRelationStyle::FTargetArrow>, TStyleField<rsaColor, &TRelationStyle::FColor>>;
};

template <TRelationStyleAttr A>
auto TRelationStyleBase::ValueAt(int L) const {
  return StyleAtLevel(L).template ValueAt<A>(L);
}

inline TRelationPathStyle TRelationStyleBase::GetPathStyleForLevel(int L) const {
  return ValueAt<TRelationStyleAttr::rsaPathStyle>(L);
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
  const TNodeStyle& StyleAtLevel(int L) const override { return GetStyleForLevel(L); }
};

// Per-level relation styles of a style sheet.
class TLeveledRelationStyle : public TLeveledStyle<TRelationStyleBase, TRelationStyle> {
 public:
  const TRelationStyle& StyleAtLevel(int L) const override { return GetStyleForLevel(L); }
};

// Map-wide options and the sub-styles every element's style falls back to.
class TMindMapStyleBase : public TElementStyle {
 public:
  using enum TMapStyleAttr;
  using TNodeStyleChangeEvent = std::function<void(TNodeStyleBase& Sender)>;

  ~TMindMapStyleBase() override;

  // Fired when the topic defaults change (levels and palette colours must be applied again).
  TNodeStyleChangeEvent OnNodeStyleChange;

  template <TMapStyleAttr A>
  const auto& Own() const noexcept {
    return (this->*TFields::template FieldOf<A>()).Own();
  }
  template <TMapStyleAttr A>
  auto Value() const {
    // A style sheet may answer for its background in its own way.
    if constexpr (A == TMapStyleAttr::msaBackgroundColor)
      return GetBackgroundColor();
    else
      return ChainValue(*this, TFields::template FieldOf<A>());
  }
  template <TMapStyleAttr A, class T>
  void Set(const T& Value) {
    ChangedIf((this->*TFields::template FieldOf<A>()).SetOwn(Value));
  }

  virtual TColor GetBackgroundColor() const;
  TColor GetCheckboxColor() const { return Value<msaCheckboxColor>(); }
  TMapConnectionStyle GetConnectionStyle() const { return Value<msaConnectionStyle>(); }
  TColor GetNoteIndicatorColor() const { return Value<msaNoteIndicatorColor>(); }
  bool UsesDefaultCheckboxColor() const;
  bool UsesDefaultNoteIndicatorColor() const;

  bool IsAssigned(TMapStyleAttrs Attrs) const { return GetAssignedFlags().Overlaps(Attrs); }
  bool IsDefined(TMapStyleAttrs Attrs) const { return ChainDefines(*this, Attrs); }
  bool HasAssignedValues() const override;

  template <class TFn>
  void ForEachValue(TFn&& Fn) const {
    TFields::ForEach(*this, Fn);
  }

  TMapStyleAttrs GetAssignedFlags() const;
  TMindMapStyleBase* GetParent() const noexcept { return FParent; }
  TColor RawBackgroundColor() const noexcept { return Own<msaBackgroundColor>(); }
  TColor RawCheckboxColor() const noexcept { return Own<msaCheckboxColor>(); }
  TMapConnectionStyle RawConnectionStyle() const noexcept { return Own<msaConnectionStyle>(); }
  TColor RawNoteIndicatorColor() const noexcept { return Own<msaNoteIndicatorColor>(); }
  void SetBackgroundColor(TColor Value) { Set<msaBackgroundColor>(Value); }
  void SetCheckboxColor(TColor Value) { Set<msaCheckboxColor>(Value); }
  void SetConnectionStyle(TMapConnectionStyle Value) { Set<msaConnectionStyle>(Value); }
  void SetNoteIndicatorColor(TColor Value) { Set<msaNoteIndicatorColor>(Value); }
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
    return [&S](auto&& Fn) { TFields::ForEach(S, Fn); };
  }

  TStyleValue<TColor> FBackgroundColor{clWhite};
  TStyleValue<TColor> FCheckboxColor{clNone};
  TStyleValue<TMapConnectionStyle> FConnectionStyle{mcsCentered};
  bool FNodeStyleChangePending = false;
  TStyleValue<TColor> FNoteIndicatorColor{clNone};
  TMindMapStyleBase* FParent = nullptr;

  using TFields = TStyleFields<TStyleField<msaConnectionStyle, &TMindMapStyleBase::FConnectionStyle>,
                               TStyleField<msaBackgroundColor, &TMindMapStyleBase::FBackgroundColor>,
                               TStyleField<msaCheckboxColor, &TMindMapStyleBase::FCheckboxColor>,
                               TStyleField<msaNoteIndicatorColor, &TMindMapStyleBase::FNoteIndicatorColor>>;
};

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
