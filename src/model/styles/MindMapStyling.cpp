// Element styles: topic, free-text and relation styles with assigned bits and parent fallback.
#include "model/styles/MindMapStyling.h"

#include <cmath>

#include "platform/SysUtils.h"

namespace iw {

namespace {

// Font scales are kept within 0.2..5.0; a scale read from a damaged file (NaN) falls back to 1.0.
float ClampFontScale(float Value) noexcept {
  if (std::isnan(Value)) return 1.0f;
  if (Value >= 5.0f) return 5.0f;
  if (Value < 0.2f) return 0.2f;
  return Value;
}

}  // namespace

int FontScaleToSize(float Scale) noexcept {
  return Round(static_cast<double>(Scale) * 10);
}

float DefaultRelationLineWidth(TRelationLineStyle LineStyle) noexcept {
  switch (LineStyle) {
    case penDouble:
    case penDashedDouble:
      return 4.5f;
    case penSolidThin:
    case penTapered:
    case penReverseTapered:
    case penAutoTapered:
      return 1.7f;
    case penDashedThin:
      return 2.2f;
    case penCable:
    case penSolidThick:
    case penWideCable:
      return 3.0f;
  }
  return 3.0f;
}

// ---- TElementStyle

void TElementStyle::BeginUpdate() {
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TElementStyle::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TElementStyle::Changed() {
  if (FUpdateCount > 0) {
    FPendingChange = true;
    return;
  }
  if (OnChange) OnChange(*this);
}

void TElementStyle::SetUpdateState(bool Updating) {
  if (Updating) {
    FPendingChange = false;
  } else if (FPendingChange) {
    FPendingChange = false;
    if (OnChange) OnChange(*this);
  }
}

// ---- TStyleFontValue

bool TStyleFontValue::SetScale(float Value) {
  return SetOwn({ClampFontScale(Value), Styles()});
}

bool TStyleFontValue::SetStyles(TFontStyles Value) {
  return SetOwn({Scale(), Value});
}

bool TStyleFontValue::ChangeSize(TFontStyles InheritedStyles, double Size, double InheritedSize) {
  if (IsAssigned() && Styles() == InheritedStyles && Round(Size) == Round(InheritedSize)) return Clear();
  bool Changed = !IsAssigned() && SetStyles(InheritedStyles);
  Changed = SetAssigned(true) || Changed;
  return SetScale(static_cast<float>(Size / 10)) || Changed;
}

bool TStyleFontValue::ChangeStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize) {
  if (StyleBit < 0 || StyleBit > 7) return false;
  TFontStyles Result = IsAssigned() ? Styles() : InheritedStyles;
  const auto Bit = static_cast<TFontStyles>(1u << StyleBit);
  Result = Include ? static_cast<TFontStyles>(Result | Bit) : static_cast<TFontStyles>(Result & ~Bit);
  return ChangeStyles(Result, InheritedStyles, InheritedSize);
}

bool TStyleFontValue::ChangeStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize) {
  if (IsAssigned() && Styles == InheritedStyles && Size() == Round(InheritedSize)) return Clear();
  bool Changed = (!IsAssigned() || Scale() == 0) && SetScale(static_cast<float>(InheritedSize / 10));
  Changed = SetAssigned(true) || Changed;
  return SetStyles(Styles) || Changed;
}

namespace {

template <class TStyle>
TStyleFontInfo FontInfoOf(const TStyle& Style) {
  TStyleFontInfo Info;
  Info.Align = Style.GetAlign();
  Info.FontDefined = Style.IsFontDefined();
  Info.FontSize = static_cast<float>(Style.GetFontSize());
  Info.FontStyles = Style.GetFontStyles();
  return Info;
}

}  // namespace

// ---- TNodeStyle

TNodeStyle::TNodeStyle(TNodeStyleBase* Parent) : FParent(Parent) {}

TStyleTextAlign TNodeStyle::GetAlignForLevel(int L) const {
  return FAlign.Effective(FParent, &TNodeStyleBase::GetAlignForLevel, L);
}

TNodeBorderStyle TNodeStyle::GetBorderStyleForLevel(int L) const {
  return FBorderStyle.Effective(FParent, &TNodeStyleBase::GetBorderStyleForLevel, L);
}

double TNodeStyle::GetBorderWidthForLevel(int L) const {
  if (FBorderWidth.IsAssigned()) return FBorderWidth.Own();
  if (FParent) return FParent->GetBorderWidthForLevel(L);
  switch (FLevel) {
    case 0:
      return 2.5;
    case 1:
      return 1.5;
    default:
      return 1.0;
  }
}

TColor TNodeStyle::GetFillColorForLevel(int L) const {
  return FFillColor.Effective(FParent, &TNodeStyleBase::GetFillColorForLevel, L);
}

float TNodeStyle::GetFontScaleForLevel(int L) const {
  return FFont.IsAssigned() || !FParent ? FFont.Scale() : FParent->GetFontScaleForLevel(L);
}

TFontStyles TNodeStyle::GetFontStylesForLevel(int L) const {
  return FFont.IsAssigned() || !FParent ? FFont.Styles() : FParent->GetFontStylesForLevel(L);
}

TColor TNodeStyle::GetStrokeColorForLevel(int L) const {
  return FStrokeColor.Effective(FParent, &TNodeStyleBase::GetStrokeColorForLevel, L);
}

TBorderStrokeStyle TNodeStyle::GetStrokeStyleForLevel(int L) const {
  return FStrokeStyle.Effective(FParent, &TNodeStyleBase::GetStrokeStyleForLevel, L);
}

TColor TNodeStyle::GetTextColorForLevel(int L) const {
  return FTextColor.Effective(FParent, &TNodeStyleBase::GetTextColorForLevel, L);
}

bool TNodeStyle::IsDefinedForLevel(TNodeStyleAttrs Attrs, int L) const {
  return IsAssigned(Attrs) || (FParent && FParent->IsDefinedForLevel(Attrs, L));
}

double TNodeStyle::GetMinWidth() const {
  return FMinWidth.IsAssigned() ? FMinWidth.Own() : 0;
}

double TNodeStyle::GetMinHeight() const {
  return FMinHeight.IsAssigned() ? FMinHeight.Own() : 0;
}

TStyleFontInfo TNodeStyle::GetFontInfo() const {
  return FontInfoOf(*this);
}

std::optional<TParentFont> TNodeStyle::GetParentFont() const {
  if (!FParent || !FParent->IsDefinedForLevel(TNodeStyleAttr::nsaFont, FLevel)) return std::nullopt;
  return TParentFont{FParent->GetFontStylesForLevel(FLevel), FontScaleToSize(FParent->GetFontScaleForLevel(FLevel))};
}

TNodeStyleAttrs TNodeStyle::GetAssignedFlags() const {
  return AssignedAttrs<TNodeStyleAttr>(Values(*this));
}

void TNodeStyle::SetAssignedFlags(TNodeStyleAttrs Attrs) {
  ChangedIf(SetAssignedAttrs(Values(*this), Attrs));
}

void TNodeStyle::SetAssigned(TNodeStyleAttrs Attrs, bool Value) {
  ChangedIf(SetAttrsAssigned(Values(*this), Attrs, Value));
}

void TNodeStyle::SetLevel(int Value) {
  if (FLevel == Value) return;
  FLevel = Value;
  Changed();
}

void TNodeStyle::ClearColorValues() {
  using enum TNodeStyleAttr;
  SetAssigned(nsaFillColor | nsaTextColor | nsaStrokeColor | nsaStrokeStyle, false);
}

void TNodeStyle::Assign(const TNodeStyleBase& Source) {
  const auto* Src = dynamic_cast<const TNodeStyle*>(&Source);
  if (!Src || Src == this) return;
  TStyleUpdate Update(*this);
  SetAssignedFlags(Src->GetAssignedFlags());
  SetAlign(Src->GetAlign());
  SetBorderStyle(Src->GetBorderStyle());
  SetBorderWidth(Src->GetBorderWidth());
  SetFillColor(Src->GetFillColor());
  SetStrokeColor(Src->GetStrokeColor());
  SetTextColor(Src->GetTextColor());
  SetStrokeStyle(Src->GetStrokeStyle());
  SetFontScale(Src->GetFontScale());
  SetFontStyles(Src->GetFontStyles());
  SetMinWidth(Src->GetMinWidth());
  SetMinHeight(Src->GetMinHeight());
}

void TNodeStyle::Merge(const TNodeStyle& Source) {
  if (&Source == this) return;
  using enum TNodeStyleAttr;
  TStyleUpdate Update(*this);
  const TNodeStyleAttrs Bits = Source.GetAssignedFlags();
  SetAssigned(Bits, true);
  if (Bits.Contains(nsaFillColor)) SetFillColor(Source.GetFillColor());
  if (Bits.Contains(nsaTextColor)) SetTextColor(Source.GetTextColor());
  if (Bits.Contains(nsaAlign)) SetAlign(Source.GetAlign());
  if (Bits.Contains(nsaFont)) {
    SetFontStyles(Source.GetFontStyles());
    SetFontScale(Source.GetFontScale());
  }
  if (Bits.Contains(nsaStrokeColor)) SetStrokeColor(Source.GetStrokeColor());
  if (Bits.Contains(nsaShape)) SetBorderStyle(Source.GetBorderStyle());
  if (Bits.Contains(nsaBorderWidth)) SetBorderWidth(Source.GetBorderWidth());
  if (Bits.Contains(nsaStrokeStyle)) SetStrokeStyle(Source.GetStrokeStyle());
  if (Bits.Contains(nsaMinWidth)) SetMinWidth(Source.GetMinWidth());
  if (Bits.Contains(nsaMinHeight)) SetMinHeight(Source.GetMinHeight());
}

void TNodeStyle::Clear() {
  TStyleUpdate Update(*this);
  SetAssignedFlags({});
  SetAlign(staAuto);
  SetBorderStyle(sbsDropRoundRect);
  SetBorderWidth(0);
  SetFillColor(clDefault);
  SetStrokeColor(clDefault);
  SetTextColor(clDefault);
  SetFontScale(1.0f);
  SetFontStyles(0);
  SetStrokeStyle(bssSolid);
  SetMinWidth(0);
  SetMinHeight(0);
}

// A value equal to the parent's returns to inheritance when it was assigned; else it is assigned.
template <class T, class TGetter>
void TNodeStyle::ChangeValue(TStyleValue<T>& Value, T NewValue, TGetter ParentGetter) {
  if (Value.IsAssigned() && FParent && (FParent->*ParentGetter)(FLevel) == NewValue)
    ChangedIf(Value.Clear());
  else
    ChangedIf(Value.Set(NewValue));
}

void TNodeStyle::ChangeAlign(TStyleTextAlign Value) {
  ChangeValue(FAlign, Value, &TNodeStyleBase::GetAlignForLevel);
}

void TNodeStyle::ChangeBorderStyle(TNodeBorderStyle Value) {
  ChangeValue(FBorderStyle, Value, &TNodeStyleBase::GetBorderStyleForLevel);
}

void TNodeStyle::ChangeStrokeStyle(TBorderStrokeStyle Value) {
  ChangeValue(FStrokeStyle, Value, &TNodeStyleBase::GetStrokeStyleForLevel);
}

void TNodeStyle::ChangeBorderWidth(double Width) {
  TStyleUpdate Update(*this);
  ChangedIf(FBorderWidth.Set(Width));
  // A box without a shape cannot show a border: a visible width brings the default box back.
  if (GetBorderWidth() > 0 && GetBorderStyle() == sbsNone) ChangedIf(FBorderStyle.Set(sbsRoundRect));
}

void TNodeStyle::ChangeMinWidth(double Width) {
  ChangedIf(Width == 0 ? FMinWidth.Clear() : FMinWidth.Set(Width));
}

void TNodeStyle::ChangeMinHeight(double Height) {
  ChangedIf(Height == 0 ? FMinHeight.Clear() : FMinHeight.Set(Height));
}

void TNodeStyle::ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize) {
  ChangedIf(FFont.ChangeSize(InheritedStyles, Size, InheritedSize));
}

void TNodeStyle::ChangeFontStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize) {
  ChangedIf(FFont.ChangeStyle(StyleBit, Include, InheritedStyles, InheritedSize));
}

void TNodeStyle::ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize) {
  ChangedIf(FFont.ChangeStyles(Styles, InheritedStyles, InheritedSize));
}

// ---- TTextStyle

TTextStyle::TTextStyle(TTextStyle* Parent) : FParent(Parent) {}

TStyleFontInfo TTextStyle::GetFontInfo() const {
  return FontInfoOf(*this);
}

std::optional<TParentFont> TTextStyle::GetParentFont() const {
  if (!FParent || !FParent->IsFontDefined()) return std::nullopt;
  return TParentFont{FParent->GetFontStyles(), FParent->GetFontSize()};
}

TTextStyleAttrs TTextStyle::GetAssignedFlags() const {
  return AssignedAttrs<TTextStyleAttr>(Values(*this));
}

void TTextStyle::SetAssignedFlags(TTextStyleAttrs Attrs) {
  ChangedIf(SetAssignedAttrs(Values(*this), Attrs));
}

void TTextStyle::SetAssigned(TTextStyleAttrs Attrs, bool Value) {
  ChangedIf(SetAttrsAssigned(Values(*this), Attrs, Value));
}

void TTextStyle::Assign(const TTextStyle& Source) {
  if (&Source == this) return;
  TStyleUpdate Update(*this);
  SetAssignedFlags(Source.GetAssignedFlags());
  SetAlign(Source.GetAlign());
  SetCallout(Source.GetCallout());
  SetFillColor(Source.GetFillColor());
  SetTextColor(Source.GetTextColor());
  SetFontScale(Source.GetFontScale());
  SetFontStyles(Source.GetFontStyles());
}

void TTextStyle::Merge(const TTextStyle& Source) {
  if (&Source == this) return;
  using enum TTextStyleAttr;
  TStyleUpdate Update(*this);
  const TTextStyleAttrs Bits = Source.GetAssignedFlags();
  SetAssigned(Bits, true);
  if (Bits.Contains(tsaFillColor)) SetFillColor(Source.GetFillColor());
  if (Bits.Contains(tsaTextColor)) SetTextColor(Source.GetTextColor());
  if (Bits.Contains(tsaAlign)) SetAlign(Source.GetAlign());
  if (Bits.Contains(tsaFont)) {
    SetFontStyles(Source.GetFontStyles());
    SetFontScale(Source.GetFontScale());
  }
  if (Bits.Contains(tsaCallout)) SetCallout(Source.GetCallout());
}

void TTextStyle::Clear() {
  TStyleUpdate Update(*this);
  SetAssignedFlags({});
  SetAlign(staAuto);
  SetCallout(tcsNone);
  SetFillColor(clDefault);
  SetTextColor(clDefault);
  SetFontScale(1.0f);
  SetFontStyles(0);
}

template <class T, class TGetter>
void TTextStyle::ChangeValue(TStyleValue<T>& Value, T NewValue, TGetter ParentGetter) {
  if (Value.IsAssigned() && FParent && (FParent->*ParentGetter)() == NewValue)
    ChangedIf(Value.Clear());
  else
    ChangedIf(Value.Set(NewValue));
}

void TTextStyle::ChangeAlign(TStyleTextAlign Value) {
  ChangeValue(FAlign, Value, &TTextStyle::GetAlign);
}

void TTextStyle::ChangeCallout(TTextCalloutStyle Value) {
  ChangeValue(FCallout, Value, &TTextStyle::GetCallout);
}

void TTextStyle::ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize) {
  ChangedIf(FFont.ChangeSize(InheritedStyles, Size, InheritedSize));
}

void TTextStyle::ChangeFontStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize) {
  ChangedIf(FFont.ChangeStyle(StyleBit, Include, InheritedStyles, InheritedSize));
}

void TTextStyle::ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize) {
  ChangedIf(FFont.ChangeStyles(Styles, InheritedStyles, InheritedSize));
}

// ---- TRelationStyle

TRelationStyle::TRelationStyle(TRelationStyleBase* Parent) : FParent(Parent) {}

TColor TRelationStyle::GetColorForLevel(int L) const {
  return FColor.Effective(FParent, &TRelationStyleBase::GetColorForLevel, L);
}

TRelationLineStyle TRelationStyle::GetLineStyleForLevel(int L) const {
  return FLineStyle.Effective(FParent, &TRelationStyleBase::GetLineStyleForLevel, L);
}

float TRelationStyle::GetLineWidthForLevel(int L) const {
  if (FLineWidth.IsAssigned()) return FLineWidth.Own();
  if (FParent) return FParent->GetLineWidthForLevel(L);
  return DefaultRelationLineWidth(FLineStyle.Own());
}

TRelationPathStyle TRelationStyle::GetPathStyleForLevel(int L) const {
  return FPathStyle.Effective(FParent, &TRelationStyleBase::GetPathStyleForLevel, L);
}

TRelationArrowStyle TRelationStyle::GetSourceArrowForLevel(int L) const {
  return FSourceArrow.Effective(FParent, &TRelationStyleBase::GetSourceArrowForLevel, L);
}

TRelationArrowStyle TRelationStyle::GetTargetArrowForLevel(int L) const {
  return FTargetArrow.Effective(FParent, &TRelationStyleBase::GetTargetArrowForLevel, L);
}

TRelationStyleAttrs TRelationStyle::GetAssignedFlags() const {
  return AssignedAttrs<TRelationStyleAttr>(Values(*this));
}

void TRelationStyle::SetAssignedFlags(TRelationStyleAttrs Attrs) {
  ChangedIf(SetAssignedAttrs(Values(*this), Attrs));
}

void TRelationStyle::SetAssigned(TRelationStyleAttrs Attrs, bool Value) {
  ChangedIf(SetAttrsAssigned(Values(*this), Attrs, Value));
}

void TRelationStyle::SetLevel(int Value) {
  if (FLevel == Value) return;
  FLevel = Value;
  Changed();
}

void TRelationStyle::SetParent(TRelationStyleBase* Value) {
  if (FParent == Value) return;
  FParent = Value;
  Changed();
}

void TRelationStyle::SetChildLevel(int ChildLevel) {
  SetLevel(ChildLevel - 1 > 0 ? ChildLevel - 1 : 0);
}

void TRelationStyle::InitCrossLinkStyle(TRelationLineStyle LineStyle, bool WithArrow) {
  TRelationLineStyle Result;
  switch (LineStyle) {
    case penDouble:
      Result = penDashedDouble;
      break;
    case penSolidThin:
      Result = penDashedThin;
      break;
    case penWideCable:
    case penDashedDouble:
    case penDashedThin:
      Result = LineStyle;
      break;
    default:
      Result = penWideCable;
      break;
  }
  SetLineStyle(Result);
  if (WithArrow) {
    const TRelationLineStyle Effective = GetLineStyle();
    SetTargetArrow(Effective == penDouble || Effective == penDashedDouble ? rasOpenArrow : rasSingleArrow);
  }
}

void TRelationStyle::Assign(const TRelationStyleBase& Source) {
  const auto* Src = dynamic_cast<const TRelationStyle*>(&Source);
  if (!Src || Src == this) return;
  TStyleUpdate Update(*this);
  SetAssignedFlags(Src->GetAssignedFlags());
  SetLineStyle(Src->GetLineStyle());
  SetLineWidth(Src->GetLineWidth());
  SetPathStyle(Src->GetPathStyle());
  SetTargetArrow(Src->GetTargetArrow());
  SetSourceArrow(Src->GetSourceArrow());
  SetColor(Src->GetColor());
}

void TRelationStyle::Merge(const TRelationStyle& Source) {
  if (&Source == this) return;
  using enum TRelationStyleAttr;
  TStyleUpdate Update(*this);
  const TRelationStyleAttrs Bits = Source.GetAssignedFlags();
  SetAssigned(Bits, true);
  if (Bits.Contains(rsaLineStyle)) SetLineStyle(Source.GetLineStyle());
  if (Bits.Contains(rsaLineWidth)) SetLineWidth(Source.GetLineWidth());
  if (Bits.Contains(rsaPathStyle)) SetPathStyle(Source.GetPathStyle());
  if (Bits.Contains(rsaSourceArrow)) SetSourceArrow(Source.GetSourceArrow());
  if (Bits.Contains(rsaTargetArrow)) SetTargetArrow(Source.GetTargetArrow());
  if (Bits.Contains(rsaColor)) SetColor(Source.GetColor());
}

void TRelationStyle::Clear() {
  // Written directly: clearing a relation style reports no change.
  FColor = TStyleValue<TColor>(clDefault);
  FLineStyle = TStyleValue<TRelationLineStyle>(penCable);
  FLineWidth = TStyleValue<float>(0);
  FPathStyle = TStyleValue<TRelationPathStyle>(rpsBezier);
  FSourceArrow = TStyleValue<TRelationArrowStyle>(rasNone);
  FTargetArrow = TStyleValue<TRelationArrowStyle>(rasNone);
}

template <class T, class TGetter>
void TRelationStyle::ChangeValue(TStyleValue<T>& Value, T NewValue, TGetter ParentGetter) {
  if (Value.IsAssigned() && FParent && (FParent->*ParentGetter)(FLevel) == NewValue)
    ChangedIf(Value.Clear());
  else
    ChangedIf(Value.Set(NewValue));
}

void TRelationStyle::ChangeLineStyle(TRelationLineStyle Value) {
  ChangeValue(FLineStyle, Value, &TRelationStyleBase::GetLineStyleForLevel);
}

void TRelationStyle::ChangePathStyle(TRelationPathStyle Value) {
  ChangeValue(FPathStyle, Value, &TRelationStyleBase::GetPathStyleForLevel);
}

void TRelationStyle::ChangeSourceArrow(TRelationArrowStyle Value) {
  ChangeValue(FSourceArrow, Value, &TRelationStyleBase::GetSourceArrowForLevel);
}

void TRelationStyle::ChangeTargetArrow(TRelationArrowStyle Value) {
  ChangeValue(FTargetArrow, Value, &TRelationStyleBase::GetTargetArrowForLevel);
}

void TRelationStyle::ChangeLineWidth(float Width) {
  ChangedIf(FLineWidth.Set(Width));
}

}  // namespace iw
