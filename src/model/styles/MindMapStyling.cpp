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

template <class T>
bool Store(T& Field, T Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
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

// ---- TNodeStyle

TNodeStyle::TNodeStyle(TNodeStyleBase* Parent) : FParent(Parent) {}

TStyleTextAlign TNodeStyle::GetAlignForLevel(int L) const {
  return IsAssigned(nsaAlign) || !FParent ? FAlign : FParent->GetAlignForLevel(L);
}

TNodeBorderStyle TNodeStyle::GetBorderStyleForLevel(int L) const {
  return IsAssigned(nsaShape) || !FParent ? FBorderStyle : FParent->GetBorderStyleForLevel(L);
}

double TNodeStyle::GetBorderWidthForLevel(int L) const {
  if (IsAssigned(nsaBorderWidth)) return FBorderWidth;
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
  return IsAssigned(nsaFillColor) || !FParent ? FFillColor : FParent->GetFillColorForLevel(L);
}

float TNodeStyle::GetFontScaleForLevel(int L) const {
  return IsAssigned(nsaFont) || !FParent ? FFontScale : FParent->GetFontScaleForLevel(L);
}

TFontStyles TNodeStyle::GetFontStylesForLevel(int L) const {
  return IsAssigned(nsaFont) || !FParent ? FFontStyles : FParent->GetFontStylesForLevel(L);
}

TColor TNodeStyle::GetStrokeColorForLevel(int L) const {
  return IsAssigned(nsaStrokeColor) || !FParent ? FStrokeColor : FParent->GetStrokeColorForLevel(L);
}

TBorderStrokeStyle TNodeStyle::GetStrokeStyleForLevel(int L) const {
  return IsAssigned(nsaStrokeStyle) || !FParent ? FStrokeStyle : FParent->GetStrokeStyleForLevel(L);
}

TColor TNodeStyle::GetTextColorForLevel(int L) const {
  return IsAssigned(nsaTextColor) || !FParent ? FTextColor : FParent->GetTextColorForLevel(L);
}

bool TNodeStyle::IsDefinedForLevel(uint32_t Mask, int L) const {
  return IsAssigned(Mask) || (FParent && FParent->IsDefinedForLevel(Mask, L));
}

double TNodeStyle::GetMinWidth() const {
  return IsAssigned(nsaMinWidth) ? FMinWidth : 0;
}

double TNodeStyle::GetMinHeight() const {
  return IsAssigned(nsaMinHeight) ? FMinHeight : 0;
}

void TNodeStyle::GetFontInfo(TStyleFontInfo& Info) const {
  Info.Align = GetAlign();
  Info.FontDefined = IsFontDefined();
  Info.FontSize = static_cast<float>(GetFontSize());
  Info.FontStyles = GetFontStyles();
}

bool TNodeStyle::GetParentFont(TFontStyles& Styles, int& Size) const {
  if (!FParent || !FParent->IsDefinedForLevel(nsaFont, FLevel)) return false;
  Styles = FParent->GetFontStylesForLevel(FLevel);
  Size = FontScaleToSize(FParent->GetFontScaleForLevel(FLevel));
  return true;
}

void TNodeStyle::SetAlign(TStyleTextAlign Value) {
  if (Store(FAlign, Value)) Changed();
}
void TNodeStyle::SetBorderStyle(TNodeBorderStyle Value) {
  if (Store(FBorderStyle, Value)) Changed();
}
void TNodeStyle::SetBorderWidth(double Value) {
  if (Store(FBorderWidth, Value)) Changed();
}
void TNodeStyle::SetAssignedFlags(uint32_t Value) {
  if (Store(FAssignedFlags, Value)) Changed();
}
void TNodeStyle::SetFillColor(TColor Value) {
  if (Store(FFillColor, Value)) Changed();
}
void TNodeStyle::SetFontScale(float Value) {
  if (Store(FFontScale, ClampFontScale(Value))) Changed();
}
void TNodeStyle::SetFontStyles(TFontStyles Value) {
  if (Store(FFontStyles, Value)) Changed();
}
void TNodeStyle::SetLevel(int Value) {
  if (Store(FLevel, Value)) Changed();
}
void TNodeStyle::SetMinHeight(double Value) {
  if (Store(FMinHeight, Value)) Changed();
}
void TNodeStyle::SetMinWidth(double Value) {
  if (Store(FMinWidth, Value)) Changed();
}
void TNodeStyle::SetStrokeColor(TColor Value) {
  if (Store(FStrokeColor, Value)) Changed();
}
void TNodeStyle::SetStrokeStyle(TBorderStrokeStyle Value) {
  if (Store(FStrokeStyle, Value)) Changed();
}
void TNodeStyle::SetTextColor(TColor Value) {
  if (Store(FTextColor, Value)) Changed();
}

void TNodeStyle::SetAssigned(uint32_t Mask, bool Value) {
  SetAssignedFlags(Value ? FAssignedFlags | Mask : FAssignedFlags & ~Mask);
}

void TNodeStyle::ClearColorValues() {
  SetAssigned(nsaFillColor | nsaTextColor | nsaStrokeColor | nsaStrokeStyle, false);
}

void TNodeStyle::Assign(const TNodeStyleBase& Source) {
  const auto* Src = dynamic_cast<const TNodeStyle*>(&Source);
  if (!Src || Src == this) return;
  TStyleUpdate Update(*this);
  SetAssignedFlags(Src->FAssignedFlags);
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
  TStyleUpdate Update(*this);
  const uint32_t Bits = Source.FAssignedFlags;
  SetAssignedFlags(FAssignedFlags | Bits);
  if (Bits & nsaFillColor) SetFillColor(Source.GetFillColor());
  if (Bits & nsaTextColor) SetTextColor(Source.GetTextColor());
  if (Bits & nsaAlign) SetAlign(Source.GetAlign());
  if (Bits & nsaFont) {
    SetFontStyles(Source.GetFontStyles());
    SetFontScale(Source.GetFontScale());
  }
  if (Bits & nsaStrokeColor) SetStrokeColor(Source.GetStrokeColor());
  if (Bits & nsaShape) SetBorderStyle(Source.GetBorderStyle());
  if (Bits & nsaBorderWidth) SetBorderWidth(Source.GetBorderWidth());
  if (Bits & nsaStrokeStyle) SetStrokeStyle(Source.GetStrokeStyle());
  if (Bits & nsaMinWidth) SetMinWidth(Source.GetMinWidth());
  if (Bits & nsaMinHeight) SetMinHeight(Source.GetMinHeight());
}

void TNodeStyle::Clear() {
  TStyleUpdate Update(*this);
  SetAssignedFlags(0);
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

template <class TValue, class TGetter, class TSetter>
void TNodeStyle::ChangeValue(uint32_t Bit, TValue Value, TGetter ParentValue, TSetter Setter) {
  if (IsAssigned(Bit) && FParent && ParentValue() == Value) {
    SetAssigned(Bit, false);
    return;
  }
  TStyleUpdate Update(*this);
  SetAssigned(Bit, true);
  (this->*Setter)(Value);
}

void TNodeStyle::ChangeAlign(TStyleTextAlign Value) {
  ChangeValue(
      nsaAlign, Value, [&] { return FParent->GetAlignForLevel(FLevel); }, &TNodeStyle::SetAlign);
}

void TNodeStyle::ChangeBorderStyle(TNodeBorderStyle Value) {
  ChangeValue(
      nsaShape, Value, [&] { return FParent->GetBorderStyleForLevel(FLevel); }, &TNodeStyle::SetBorderStyle);
}

void TNodeStyle::ChangeStrokeStyle(TBorderStrokeStyle Value) {
  ChangeValue(
      nsaStrokeStyle, Value, [&] { return FParent->GetStrokeStyleForLevel(FLevel); }, &TNodeStyle::SetStrokeStyle);
}

void TNodeStyle::ChangeBorderWidth(double Width) {
  TStyleUpdate Update(*this);
  SetAssigned(nsaBorderWidth, true);
  SetBorderWidth(Width);
  // A box without a shape cannot show a border: a visible width brings the default box back.
  if (GetBorderWidth() > 0 && GetBorderStyle() == sbsNone) {
    SetAssigned(nsaShape, true);
    SetBorderStyle(sbsRoundRect);
  }
}

void TNodeStyle::ChangeMinWidth(double Width) {
  if (Width == 0) {
    SetAssigned(nsaMinWidth, false);
    return;
  }
  TStyleUpdate Update(*this);
  SetAssigned(nsaMinWidth, true);
  SetMinWidth(Width);
}

void TNodeStyle::ChangeMinHeight(double Height) {
  if (Height == 0) {
    SetAssigned(nsaMinHeight, false);
    return;
  }
  TStyleUpdate Update(*this);
  SetAssigned(nsaMinHeight, true);
  SetMinHeight(Height);
}

void TNodeStyle::ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize) {
  if (IsAssigned(nsaFont) && GetFontStyles() == InheritedStyles && Round(Size) == Round(InheritedSize)) {
    SetAssigned(nsaFont, false);
    return;
  }
  TStyleUpdate Update(*this);
  if (!IsAssigned(nsaFont)) SetFontStyles(InheritedStyles);
  SetAssigned(nsaFont, true);
  SetFontSize(Size);
}

void TNodeStyle::ApplyFontResult(TFontStyles Result, TFontStyles InheritedStyles, double InheritedSize) {
  if (IsAssigned(nsaFont) && Result == InheritedStyles && GetFontSize() == Round(InheritedSize)) {
    SetAssigned(nsaFont, false);
    return;
  }
  TStyleUpdate Update(*this);
  if (!IsAssigned(nsaFont) || FFontScale == 0) SetFontSize(InheritedSize);
  SetAssigned(nsaFont, true);
  SetFontStyles(Result);
}

void TNodeStyle::ChangeFontStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize) {
  if (StyleBit < 0 || StyleBit > 7) return;
  TFontStyles Result = IsAssigned(nsaFont) ? GetFontStyles() : InheritedStyles;
  const auto Bit = static_cast<TFontStyles>(1u << StyleBit);
  Result = Include ? static_cast<TFontStyles>(Result | Bit) : static_cast<TFontStyles>(Result & ~Bit);
  ApplyFontResult(Result, InheritedStyles, InheritedSize);
}

void TNodeStyle::ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize) {
  ApplyFontResult(Styles, InheritedStyles, InheritedSize);
}

// ---- TTextStyle

TTextStyle::TTextStyle(TTextStyle* Parent) : FParent(Parent) {}

// The parent chains of free-text styles are short (element, map, sheet); walking them keeps the
// getters free of recursion all the same.
TStyleTextAlign TTextStyle::GetAlign() const {
  const TTextStyle* S = this;
  while (!S->IsAssigned(tsaAlign) && S->FParent) S = S->FParent;
  return S->FAlign;
}

TTextCalloutStyle TTextStyle::GetCallout() const {
  const TTextStyle* S = this;
  while (!S->IsAssigned(tsaCallout) && S->FParent) S = S->FParent;
  return S->FCallout;
}

TColor TTextStyle::GetFillColor() const {
  const TTextStyle* S = this;
  while (!S->IsAssigned(tsaFillColor) && S->FParent) S = S->FParent;
  return S->FFillColor;
}

TColor TTextStyle::GetTextColor() const {
  const TTextStyle* S = this;
  while (!S->IsAssigned(tsaTextColor) && S->FParent) S = S->FParent;
  return S->FTextColor;
}

float TTextStyle::GetFontScale() const {
  const TTextStyle* S = this;
  while (!S->IsAssigned(tsaFont) && S->FParent) S = S->FParent;
  return S->FFontScale;
}

TFontStyles TTextStyle::GetFontStyles() const {
  const TTextStyle* S = this;
  while (!S->IsAssigned(tsaFont) && S->FParent) S = S->FParent;
  return S->FFontStyles;
}

bool TTextStyle::IsDefined(uint32_t Mask) const {
  for (const TTextStyle* S = this; S; S = S->FParent)
    if (S->IsAssigned(Mask)) return true;
  return false;
}

void TTextStyle::GetFontInfo(TStyleFontInfo& Info) const {
  Info.Align = GetAlign();
  Info.FontDefined = IsFontDefined();
  Info.FontSize = static_cast<float>(GetFontSize());
  Info.FontStyles = GetFontStyles();
}

bool TTextStyle::GetParentFont(TFontStyles& Styles, int& Size) const {
  if (!FParent || !FParent->IsFontDefined()) return false;
  Styles = FParent->GetFontStyles();
  Size = FParent->GetFontSize();
  return true;
}

void TTextStyle::SetAlign(TStyleTextAlign Value) {
  if (Store(FAlign, Value)) Changed();
}
void TTextStyle::SetCallout(TTextCalloutStyle Value) {
  if (Store(FCallout, Value)) Changed();
}
void TTextStyle::SetAssignedFlags(uint32_t Value) {
  if (Store(FAssignedFlags, Value)) Changed();
}
void TTextStyle::SetFillColor(TColor Value) {
  if (Store(FFillColor, Value)) Changed();
}
void TTextStyle::SetFontScale(float Value) {
  if (Store(FFontScale, ClampFontScale(Value))) Changed();
}
void TTextStyle::SetFontStyles(TFontStyles Value) {
  if (Store(FFontStyles, Value)) Changed();
}
void TTextStyle::SetTextColor(TColor Value) {
  if (Store(FTextColor, Value)) Changed();
}

void TTextStyle::SetAssigned(uint32_t Mask, bool Value) {
  SetAssignedFlags(Value ? FAssignedFlags | Mask : FAssignedFlags & ~Mask);
}

void TTextStyle::Assign(const TTextStyle& Source) {
  if (&Source == this) return;
  TStyleUpdate Update(*this);
  SetAssignedFlags(Source.FAssignedFlags);
  SetAlign(Source.GetAlign());
  SetCallout(Source.GetCallout());
  SetFillColor(Source.GetFillColor());
  SetTextColor(Source.GetTextColor());
  SetFontScale(Source.GetFontScale());
  SetFontStyles(Source.GetFontStyles());
}

void TTextStyle::Merge(const TTextStyle& Source) {
  if (&Source == this) return;
  TStyleUpdate Update(*this);
  const uint32_t Bits = Source.FAssignedFlags;
  SetAssignedFlags(FAssignedFlags | Bits);
  if (Bits & tsaFillColor) SetFillColor(Source.GetFillColor());
  if (Bits & tsaTextColor) SetTextColor(Source.GetTextColor());
  if (Bits & tsaAlign) SetAlign(Source.GetAlign());
  if (Bits & tsaFont) {
    SetFontStyles(Source.GetFontStyles());
    SetFontScale(Source.GetFontScale());
  }
  if (Bits & tsaCallout) SetCallout(Source.GetCallout());
}

void TTextStyle::Clear() {
  TStyleUpdate Update(*this);
  SetAssignedFlags(0);
  SetAlign(staAuto);
  SetCallout(tcsNone);
  SetFillColor(clDefault);
  SetTextColor(clDefault);
  SetFontScale(1.0f);
  SetFontStyles(0);
}

void TTextStyle::ChangeAlign(TStyleTextAlign Value) {
  if (IsAssigned(tsaAlign) && FParent && FParent->GetAlign() == Value) {
    SetAssigned(tsaAlign, false);
    return;
  }
  TStyleUpdate Update(*this);
  SetAssigned(tsaAlign, true);
  SetAlign(Value);
}

void TTextStyle::ChangeCallout(TTextCalloutStyle Value) {
  if (IsAssigned(tsaCallout) && FParent && FParent->GetCallout() == Value) {
    SetAssigned(tsaCallout, false);
    return;
  }
  TStyleUpdate Update(*this);
  SetAssigned(tsaCallout, true);
  SetCallout(Value);
}

void TTextStyle::ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize) {
  if (IsAssigned(tsaFont) && GetFontStyles() == InheritedStyles && Round(Size) == Round(InheritedSize)) {
    SetAssigned(tsaFont, false);
    return;
  }
  TStyleUpdate Update(*this);
  if (!IsAssigned(tsaFont)) SetFontStyles(InheritedStyles);
  SetAssigned(tsaFont, true);
  SetFontSize(Size);
}

void TTextStyle::ApplyFontResult(TFontStyles Result, TFontStyles InheritedStyles, double InheritedSize) {
  if (IsAssigned(tsaFont) && Result == InheritedStyles && GetFontSize() == Round(InheritedSize)) {
    SetAssigned(tsaFont, false);
    return;
  }
  TStyleUpdate Update(*this);
  if (!IsAssigned(tsaFont) || FFontScale == 0) SetFontSize(InheritedSize);
  SetAssigned(tsaFont, true);
  SetFontStyles(Result);
}

void TTextStyle::ChangeFontStyle(int StyleBit, bool Include, TFontStyles InheritedStyles, double InheritedSize) {
  if (StyleBit < 0 || StyleBit > 7) return;
  TFontStyles Result = IsAssigned(tsaFont) ? GetFontStyles() : InheritedStyles;
  const auto Bit = static_cast<TFontStyles>(1u << StyleBit);
  Result = Include ? static_cast<TFontStyles>(Result | Bit) : static_cast<TFontStyles>(Result & ~Bit);
  ApplyFontResult(Result, InheritedStyles, InheritedSize);
}

void TTextStyle::ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize) {
  ApplyFontResult(Styles, InheritedStyles, InheritedSize);
}

// ---- TRelationStyle

TRelationStyle::TRelationStyle(TRelationStyleBase* Parent) : FParent(Parent) {}

bool TRelationStyle::IsAssigned(int Index) const noexcept {
  return Index >= 0 && Index <= 7 && (FAssignedFlags & (1u << Index)) != 0;
}

TColor TRelationStyle::GetColorForLevel(int L) const {
  return IsAssigned(rsaColor) || !FParent ? FColor : FParent->GetColorForLevel(L);
}

TRelationLineStyle TRelationStyle::GetLineStyleForLevel(int L) const {
  return IsAssigned(rsaLineStyle) || !FParent ? FLineStyle : FParent->GetLineStyleForLevel(L);
}

float TRelationStyle::GetLineWidthForLevel(int L) const {
  if (IsAssigned(rsaLineWidth)) return FLineWidth;
  if (FParent) return FParent->GetLineWidthForLevel(L);
  return DefaultRelationLineWidth(FLineStyle);
}

TRelationPathStyle TRelationStyle::GetPathStyleForLevel(int L) const {
  return IsAssigned(rsaPathStyle) || !FParent ? FPathStyle : FParent->GetPathStyleForLevel(L);
}

TRelationArrowStyle TRelationStyle::GetSourceArrowForLevel(int L) const {
  return IsAssigned(rsaSourceArrow) || !FParent ? FSourceArrow : FParent->GetSourceArrowForLevel(L);
}

TRelationArrowStyle TRelationStyle::GetTargetArrowForLevel(int L) const {
  return IsAssigned(rsaTargetArrow) || !FParent ? FTargetArrow : FParent->GetTargetArrowForLevel(L);
}

void TRelationStyle::SetColor(TColor Value) {
  if (Store(FColor, Value)) Changed();
}
void TRelationStyle::SetAssignedFlags(uint8_t Value) {
  if (Store(FAssignedFlags, Value)) Changed();
}
void TRelationStyle::SetLevel(int Value) {
  if (Store(FLevel, Value)) Changed();
}
void TRelationStyle::SetLineStyle(TRelationLineStyle Value) {
  if (Store(FLineStyle, Value)) Changed();
}
void TRelationStyle::SetLineWidth(float Value) {
  if (Store(FLineWidth, Value)) Changed();
}
void TRelationStyle::SetParent(TRelationStyleBase* Value) {
  if (Store(FParent, Value)) Changed();
}
void TRelationStyle::SetPathStyle(TRelationPathStyle Value) {
  if (Store(FPathStyle, Value)) Changed();
}
void TRelationStyle::SetSourceArrow(TRelationArrowStyle Value) {
  if (Store(FSourceArrow, Value)) Changed();
}
void TRelationStyle::SetTargetArrow(TRelationArrowStyle Value) {
  if (Store(FTargetArrow, Value)) Changed();
}

void TRelationStyle::SetAssigned(int Index, bool Value) {
  if (Index < 0 || Index > 7) return;
  const auto Bit = static_cast<uint8_t>(1u << Index);
  SetAssignedFlags(Value ? static_cast<uint8_t>(FAssignedFlags | Bit) : static_cast<uint8_t>(FAssignedFlags & ~Bit));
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
  SetAssignedFlags(Src->FAssignedFlags);
  SetLineStyle(Src->GetLineStyle());
  SetLineWidth(Src->GetLineWidth());
  SetPathStyle(Src->GetPathStyle());
  SetTargetArrow(Src->GetTargetArrow());
  SetSourceArrow(Src->GetSourceArrow());
  SetColor(Src->GetColor());
}

void TRelationStyle::Merge(const TRelationStyle& Source) {
  if (&Source == this) return;
  TStyleUpdate Update(*this);
  const uint8_t Bits = Source.FAssignedFlags;
  SetAssignedFlags(static_cast<uint8_t>(FAssignedFlags | Bits));
  if (Source.IsAssigned(rsaLineStyle)) SetLineStyle(Source.GetLineStyle());
  if (Source.IsAssigned(rsaLineWidth)) SetLineWidth(Source.GetLineWidth());
  if (Source.IsAssigned(rsaPathStyle)) SetPathStyle(Source.GetPathStyle());
  if (Source.IsAssigned(rsaSourceArrow)) SetSourceArrow(Source.GetSourceArrow());
  if (Source.IsAssigned(rsaTargetArrow)) SetTargetArrow(Source.GetTargetArrow());
  if (Source.IsAssigned(rsaColor)) SetColor(Source.GetColor());
}

void TRelationStyle::Clear() {
  // Written directly: clearing a relation style reports no change.
  FColor = clDefault;
  FAssignedFlags = 0;
  FLineStyle = penCable;
  FLineWidth = 0;
  FPathStyle = rpsBezier;
  FSourceArrow = rasNone;
  FTargetArrow = rasNone;
}

template <class TValue, class TGetter, class TSetter>
void TRelationStyle::ChangeValue(int Index, TValue Value, TGetter ParentValue, TSetter Setter) {
  if (IsAssigned(Index) && FParent && ParentValue() == Value) {
    SetAssigned(Index, false);
    return;
  }
  TStyleUpdate Update(*this);
  SetAssigned(Index, true);
  (this->*Setter)(Value);
}

void TRelationStyle::ChangeLineStyle(TRelationLineStyle Value) {
  ChangeValue(
      rsaLineStyle, Value, [&] { return FParent->GetLineStyleForLevel(FLevel); }, &TRelationStyle::SetLineStyle);
}

void TRelationStyle::ChangePathStyle(TRelationPathStyle Value) {
  ChangeValue(
      rsaPathStyle, Value, [&] { return FParent->GetPathStyleForLevel(FLevel); }, &TRelationStyle::SetPathStyle);
}

void TRelationStyle::ChangeSourceArrow(TRelationArrowStyle Value) {
  ChangeValue(
      rsaSourceArrow, Value, [&] { return FParent->GetSourceArrowForLevel(FLevel); }, &TRelationStyle::SetSourceArrow);
}

void TRelationStyle::ChangeTargetArrow(TRelationArrowStyle Value) {
  ChangeValue(
      rsaTargetArrow, Value, [&] { return FParent->GetTargetArrowForLevel(FLevel); }, &TRelationStyle::SetTargetArrow);
}

void TRelationStyle::ChangeLineWidth(float Width) {
  TStyleUpdate Update(*this);
  SetAssigned(rsaLineWidth, true);
  SetLineWidth(Width);
}

}  // namespace iw
