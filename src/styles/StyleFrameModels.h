// What the topic, relation and text style frames show and save, without a display. Every value of
// a frame pairs with a Custom check box: the box shows and sets the style's assigned bit of that
// value, the value control shows the effective value (the style's own when assigned, else the
// inherited one), and a value the user changes becomes assigned at once. In level-only mode (the
// per-level styles of a style sheet) some values are always assigned and show no check box.
#pragma once

#include <functional>
#include <utility>

#include "model/styles/MindMapStyling.h"
#include "styles/StylingUtils.h"

namespace iw {

// The Custom check boxes of a frame and its notification; E numbers the values of the style kind.
template <class E>
class TStyleFrameChecks {
 public:
  TStyleFrameChecks(const TStyleFrameChecks&) = delete;
  TStyleFrameChecks& operator=(const TStyleFrameChecks&) = delete;

  // The user changed something (not fired while loading).
  std::function<void()> OnChange;
  // The box of a value was checked by a change of its value; the view shows it.
  std::function<void(E Attr)> OnCheckChanged;

  bool LevelOnly() const noexcept { return FLevelOnly; }
  // Switches to level-only mode; false when it already was (the mode never returns).
  bool SetLevelOnly() noexcept { return !std::exchange(FLevelOnly, true); }
  // The values that are always assigned in level-only mode.
  TEnumSet<E> LevelOnlyAttrs() const noexcept { return FLevelOnlyAttrs; }
  // Whether Attr shows a check box (the others show a plain label).
  bool HasCheckBox(E Attr) const noexcept { return !(FLevelOnly && FLevelOnlyAttrs.Contains(Attr)); }

  bool IsChecked(E Attr) const noexcept { return FChecked.Contains(Attr); }
  TEnumSet<E> Checked() const noexcept { return FChecked; }
  // A click on a Custom check box: notifies when the state changed and the frame is not loading.
  void SetChecked(E Attr, bool Value) {
    if (IsChecked(Attr) == Value) return;
    FChecked = Value ? FChecked | Attr : FChecked - Attr;
    if (!Loading()) Notify();
  }
  // The user changed the value of Attr: its box is checked and listeners are told. Nothing while
  // loading, when the controls only show the style.
  void Touch(E Attr) {
    if (Loading()) return;
    if (!IsChecked(Attr)) {
      FChecked = FChecked | Attr;
      if (OnCheckChanged) OnCheckChanged(Attr);
    }
    Notify();
  }

  // True while a style is shown; value changes then assign nothing and notify nobody.
  bool Loading() const noexcept { return FLoading > 0; }
  class TLoadingScope {
   public:
    explicit TLoadingScope(TStyleFrameChecks& Checks) : FChecks(Checks) { ++FChecks.FLoading; }
    ~TLoadingScope() { --FChecks.FLoading; }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

   private:
    TStyleFrameChecks& FChecks;
  };

 protected:
  explicit TStyleFrameChecks(TEnumSet<E> LevelOnlyAttrs) : FLevelOnlyAttrs(LevelOnlyAttrs) {}
  ~TStyleFrameChecks() = default;

  // Loading: the boxes show the style's own assignments, and the level-only values as assigned.
  void LoadChecks(TEnumSet<E> Assigned) noexcept { FChecked = Assigned | Forced(); }
  // Saving: whether Attr is assigned in the saved style.
  bool SavesAssigned(E Attr) const noexcept { return IsChecked(Attr) || Forced().Contains(Attr); }

 private:
  TEnumSet<E> Forced() const noexcept { return FLevelOnly ? FLevelOnlyAttrs : TEnumSet<E>(); }
  void Notify() {
    if (OnChange) OnChange();
  }
  TEnumSet<E> FLevelOnlyAttrs;
  TEnumSet<E> FChecked;
  bool FLevelOnly = false;
  int FLoading = 0;
};

// The font part of the topic and text frames: the four style boxes and the size list's size.
struct TFrameFont {
  TFontStyles Styles;
  // Always one of the list's sizes.
  int Size = DefaultComboFontSize;
  friend bool operator==(const TFrameFont&, const TFrameFont&) = default;
};
// The list shows Round(scale x 10), kept to the list's first or last size.
TFrameFont FrameFontOf(float Scale, TFontStyles Styles) noexcept;
// A size of the list as the style's font scale.
float FrameFontScale(int Size) noexcept;

// The colours a frame shows for the default colour.
inline constexpr TColor DefaultFillShownAs = clWhite;
inline constexpr TColor DefaultTextShownAs = clBlack;

struct TNodeFrameValues {
  TStyleTextAlign Align = staAuto;
  TNodeBorderStyle Shape = sbsDropRoundRect;
  TBorderStrokeStyle Dash = bssSolid;
  int BorderWidthPosition = 0;
  TColor FillColor = DefaultFillShownAs;
  TColor StrokeColor = DefaultTextShownAs;
  TColor TextColor = DefaultTextShownAs;
  TFrameFont Font;
  friend bool operator==(const TNodeFrameValues&, const TNodeFrameValues&) = default;
};

// The topic style frame: alignment, shape, dash style, border width, the three colours and the
// font. Alignment, shape and dash are always assigned in level-only mode.
class TNodeStyleFrameModel : public TStyleFrameChecks<TNodeStyleAttr> {
 public:
  TNodeStyleFrameModel();

  const TNodeFrameValues& Values() const noexcept { return FValues; }
  // Shows Style (its effective values at its own level).
  void LoadFromStyle(const TNodeStyle& Style);
  // Writes the checked values, and the level-only ones, into Style in one update bracket;
  // unchecked values only lose their assigned bit. The minimum sizes are left alone.
  void SaveToStyle(TNodeStyle& Style) const;

  // The user's changes: the value is stored and its box checked.
  void SetAlign(TStyleTextAlign Value);
  void SetShape(TNodeBorderStyle Value);
  void SetDash(TBorderStrokeStyle Value);
  // The track bar's position; the width is position / 4.
  void SetBorderWidthPosition(int Position);
  void SetFillColor(TColor Value);
  void SetStrokeColor(TColor Value);
  void SetTextColor(TColor Value);
  // The fill becomes none.
  void MakeTransparent();
  void SetFontStyle(TFontStyles Style, bool Value);
  void SetFontSize(int Size);

 private:
  TNodeFrameValues FValues;
};

struct TTextFrameValues {
  TStyleTextAlign Align = staAuto;
  TColor FillColor = DefaultFillShownAs;
  TColor TextColor = DefaultTextShownAs;
  TTextCalloutStyle Callout = tcsNone;
  TFrameFont Font;
  friend bool operator==(const TTextFrameValues&, const TTextFrameValues&) = default;
};

// The text style frame: alignment, fill and text colours, call-out and font. Alignment and
// call-out are always assigned in level-only mode.
class TTextStyleFrameModel : public TStyleFrameChecks<TTextStyleAttr> {
 public:
  TTextStyleFrameModel();

  const TTextFrameValues& Values() const noexcept { return FValues; }
  void LoadFromStyle(const TTextStyle& Style);
  void SaveToStyle(TTextStyle& Style) const;

  void SetAlign(TStyleTextAlign Value);
  void SetFillColor(TColor Value);
  void SetTextColor(TColor Value);
  void MakeTransparent();
  void SetCallout(TTextCalloutStyle Value);
  void SetFontStyle(TFontStyles Style, bool Value);
  void SetFontSize(int Size);

 private:
  TTextFrameValues FValues;
};

struct TRelationFrameValues {
  TRelationLineStyle LineStyle = penCable;
  // The track bar's position; the width is position / 2.
  int LineWidthPosition = LineWidthTrackerScale.Min;
  TRelationArrowStyle SourceArrow = rasNone;
  TRelationArrowStyle TargetArrow = rasNone;
  TRelationPathStyle PathStyle = rpsBezier;
  TColor Color = DefaultFillShownAs;
  friend bool operator==(const TRelationFrameValues&, const TRelationFrameValues&) = default;
};

// The relation style frame, for parent relations and cross links: line style and width, both
// arrows, path style and colour. Line style, path style and the arrows are always assigned in
// level-only mode.
class TRelationStyleFrameModel : public TStyleFrameChecks<TRelationStyleAttr> {
 public:
  TRelationStyleFrameModel();

  const TRelationFrameValues& Values() const noexcept { return FValues; }
  void LoadFromStyle(const TRelationStyle& Style);
  void SaveToStyle(TRelationStyle& Style) const;

  void SetLineStyle(TRelationLineStyle Value);
  void SetLineWidthPosition(int Position);
  void SetSourceArrow(TRelationArrowStyle Value);
  void SetTargetArrow(TRelationArrowStyle Value);
  void SetPathStyle(TRelationPathStyle Value);
  void SetColor(TColor Value);

 private:
  TRelationFrameValues FValues;
};

}  // namespace iw
