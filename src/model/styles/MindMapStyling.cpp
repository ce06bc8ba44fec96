// Element styles: topic, free-text and relation styles with assigned bits and parent fallback.
#include "model/styles/MindMapStyling.h"

#include <cmath>

#include "platform/SysUtils.h"

namespace iw {

namespace {

// Font scales are kept within 0.2..5.0; a scale read from a damaged file (NaN) falls back to 1.0.
float ClampFontScale(float Value) noexcept {
  // NaN has to be tested first: both comparisons below are false for it, so it would otherwise be
  // returned unchanged.
  if (std::isnan(Value)) return 1.0f;
  if (Value >= 5.0f) return 5.0f;
  // Zero and negative scales end up here too and become 0.2.
  if (Value < 0.2f) return 0.2f;
  return Value;
}

}  // namespace

// A scale of 1.0 stands for size 10, so 1.7 gives 17. The clamped scale range 0.2 to 5.0 therefore
// covers sizes 2 to 50.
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
  // Reached only when LineStyle holds a value outside the cases above; it then gets the same width
  // as the thick and cable lines.
  return 3.0f;
}

// ---- TElementStyle

void TElementStyle::BeginUpdate() {
  // Calls may nest; only the outermost one opens the update and resets the pending flag.
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

// Only the call that brings the count back to zero reports the collected changes. A surplus call
// at zero is ignored, so the count cannot go negative.
void TElementStyle::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

// While an update is open the change is only remembered, so ten changes inside one update give a
// single OnChange at its end. Outside an update each call notifies at once.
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
    // The flag is reset before the handler runs. The update count is already zero by then, so a
    // handler that changes this style triggers OnChange again immediately.
    FPendingChange = false;
    if (OnChange) OnChange(*this);
  }
}

// ---- TStyleFontValue

bool TStyleFontValue::SetOwn(const TStyleFont& Value) {
  return TStyleValue::SetOwn({ClampFontScale(Value.Scale), Value.Styles});
}

// Sizes here are ten times the scale. An assigned font that would round to the inherited size,
// with the same styles, is cleared so that it follows the parent again: with 12 inherited, a
// request for 12.3 clears it. An unassigned font does not take that path and becomes assigned even
// at the inherited size. The result tells whether anything changed.
bool TStyleFontValue::ChangeSize(TFontStyles InheritedStyles, double Size, double InheritedSize) {
  if (IsAssigned() && Styles() == InheritedStyles && Round(Size) == Round(InheritedSize)) return Clear();
  // The inherited styles must be copied before SetAssigned, because afterwards IsAssigned no
  // longer shows that the font had no styles of its own.
  bool Changed = !IsAssigned() && SetStyles(InheritedStyles);
  // The setter stands on the left of the || so that it runs even when Changed is already true; the
  // next line does the same.
  Changed = SetAssigned(true) || Changed;
  return SetScale(static_cast<float>(Size / 10)) || Changed;
}

// Adds or removes one style and leaves the rest to ChangeStyles. A style that is not stored is
// refused without any change.
bool TStyleFontValue::ChangeStyle(TFontStyle Style, bool Include, TFontStyles InheritedStyles, double InheritedSize) {
  if (!IsStoredFontStyle(Style)) return false;
  // An unassigned font starts from the inherited set, so adding bold to inherited italic gives
  // both instead of losing the italic.
  TFontStyles Result = IsAssigned() ? Styles() : InheritedStyles;
  if (Include)
    Result.Include(Style);
  else
    Result.Exclude(Style);
  return ChangeStyles(Result, InheritedStyles, InheritedSize);
}

// Counterpart of ChangeSize: here the styles are given and the size is kept. If styles and rounded
// size both match the inherited ones, the font's own value is dropped.
bool TStyleFontValue::ChangeStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize) {
  if (IsAssigned() && Styles == InheritedStyles && Size() == Round(InheritedSize)) return Clear();
  // A font without a usable size takes the inherited one, for example 16 as scale 1.6. This too
  // has to happen before the font is marked as assigned.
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

TStyleFontInfo TNodeStyle::GetFontInfo() const {
  return FontInfoOf(*this);
}

// Yields nothing when there is no parent or the parent defines no font for this level. The parent
// keeps a scale, which is converted to a size here.
std::optional<TParentFont> TNodeStyle::GetParentFont() const {
  if (!FParent || !FParent->IsDefinedForLevel(nsaFont, FLevel)) return std::nullopt;
  const TStyleFont Font = FParent->ValueAt<nsaFont>(FLevel);
  return TParentFont{Font.Styles, FontScaleToSize(Font.Scale)};
}

TNodeStyleAttrs TNodeStyle::GetAssignedFlags() const {
  return AssignedAttrs<TNodeStyleAttr>(Values(*this));
}

bool TNodeStyle::IsAssigned(TNodeStyleAttrs Attrs) const {
  return AnyAssigned(Values(*this), Attrs);
}

void TNodeStyle::SetAssignedFlags(TNodeStyleAttrs Attrs) {
  ChangedIf(SetAssignedAttrs(Values(*this), Attrs));
}

void TNodeStyle::SetAssigned(TNodeStyleAttrs Attrs, bool Value) {
  ChangedIf(SetAttrsAssigned(Values(*this), Attrs, Value));
}

// The level selects which of the parent's values apply, so a new level counts as a change even
// though no own value is altered.
void TNodeStyle::SetLevel(int Value) {
  if (FLevel == Value) return;
  FLevel = Value;
  Changed();
}

void TNodeStyle::ClearColorValues() {
  SetAssigned(nsaFillColor | nsaTextColor | nsaStrokeColor | nsaStrokeStyle, false);
}

// A source of another class, or the style itself, is silently ignored. The update guard merges the
// notifications of all the setters into one.
void TNodeStyle::Assign(const TNodeStyleBase& Source) {
  const auto* Src = dynamic_cast<const TNodeStyle*>(&Source);
  if (!Src || Src == this) return;
  TStyleUpdate Update(*this);
  SetAssignedFlags(Src->GetAssignedFlags());
  // Attr carries the attribute in its type, which lets Attr() serve as a template argument. Fields
  // whose assigned bit is off are copied as well.
  TFields::ForEach(*this, [&](auto Attr, const auto&) { Set<Attr()>(Src->Value<Attr()>()); });
}

// Takes over only what the source has assigned: if that is just the font, the font is replaced and
// this style's own fill colour stays.
void TNodeStyle::Merge(const TNodeStyle& Source) {
  if (&Source == this) return;
  TStyleUpdate Update(*this);
  const TNodeStyleAttrs Bits = Source.GetAssignedFlags();
  SetAssigned(Bits, true);
  TFields::ForEach(*this, [&](auto Attr, const auto&) {
    if (Bits.Contains(Attr)) Set<Attr()>(Source.Value<Attr()>());
  });
}

// The reset values come from a freshly constructed style, so the defaults are not repeated here.
void TNodeStyle::Clear() {
  const TNodeStyle Defaults;
  TStyleUpdate Update(*this);
  SetAssignedFlags({});
  TFields::ForEach(*this, [&](auto Attr, const auto&) { Set<Attr()>(Defaults.Own<Attr()>()); });
}

// The font value does the work and reports whether it changed; only then is a notification sent.
void TNodeStyle::ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize) {
  ChangedIf(FFont.ChangeSize(InheritedStyles, Size, InheritedSize));
}

void TNodeStyle::ChangeFontStyle(TFontStyle Style, bool Include, TFontStyles InheritedStyles, double InheritedSize) {
  ChangedIf(FFont.ChangeStyle(Style, Include, InheritedStyles, InheritedSize));
}

void TNodeStyle::ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize) {
  ChangedIf(FFont.ChangeStyles(Styles, InheritedStyles, InheritedSize));
}

// ---- TTextStyle

TTextStyle::TTextStyle(TTextStyle* Parent) : FParent(Parent) {}

TStyleFontInfo TTextStyle::GetFontInfo() const {
  return FontInfoOf(*this);
}

// Text styles have no levels, so the parent is asked directly and its size needs no conversion.
std::optional<TParentFont> TTextStyle::GetParentFont() const {
  if (!FParent || !FParent->IsFontDefined()) return std::nullopt;
  return TParentFont{FParent->GetFontStyles(), FParent->GetFontSize()};
}

TTextStyleAttrs TTextStyle::GetAssignedFlags() const {
  return AssignedAttrs<TTextStyleAttr>(Values(*this));
}

bool TTextStyle::IsAssigned(TTextStyleAttrs Attrs) const {
  return AnyAssigned(Values(*this), Attrs);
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
  TFields::ForEach(*this, [&](auto Attr, const auto&) { Set<Attr()>(Source.Value<Attr()>()); });
}

// Attributes the source has not assigned keep both their value and their assigned state here.
void TTextStyle::Merge(const TTextStyle& Source) {
  if (&Source == this) return;
  TStyleUpdate Update(*this);
  const TTextStyleAttrs Bits = Source.GetAssignedFlags();
  SetAssigned(Bits, true);
  TFields::ForEach(*this, [&](auto Attr, const auto&) {
    if (Bits.Contains(Attr)) Set<Attr()>(Source.Value<Attr()>());
  });
}

void TTextStyle::Clear() {
  const TTextStyle Defaults;
  TStyleUpdate Update(*this);
  SetAssignedFlags({});
  TFields::ForEach(*this, [&](auto Attr, const auto&) { Set<Attr()>(Defaults.Own<Attr()>()); });
}

void TTextStyle::ChangeFontSize(TFontStyles InheritedStyles, double Size, double InheritedSize) {
  ChangedIf(FFont.ChangeSize(InheritedStyles, Size, InheritedSize));
}

void TTextStyle::ChangeFontStyle(TFontStyle Style, bool Include, TFontStyles InheritedStyles, double InheritedSize) {
  ChangedIf(FFont.ChangeStyle(Style, Include, InheritedStyles, InheritedSize));
}

void TTextStyle::ChangeFontStyles(TFontStyles Styles, TFontStyles InheritedStyles, double InheritedSize) {
  ChangedIf(FFont.ChangeStyles(Styles, InheritedStyles, InheritedSize));
}

// ---- TRelationStyle

TRelationStyle::TRelationStyle(TRelationStyleBase* Parent) : FParent(Parent) {}

TRelationStyleAttrs TRelationStyle::GetAssignedFlags() const {
  return AssignedAttrs<TRelationStyleAttr>(Values(*this));
}

bool TRelationStyle::IsAssigned(TRelationStyleAttrs Attrs) const {
  return AnyAssigned(Values(*this), Attrs);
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

// A relation sits one level above its child, but never below zero: child level 3 gives 2, while 1
// and 0 both give 0.
void TRelationStyle::SetChildLevel(int ChildLevel) {
  SetLevel(ChildLevel - 1 > 0 ? ChildLevel - 1 : 0);
}

// Maps a line style to one used for cross links: double and thin lines become dashed, styles
// already suitable are kept, and all others, such as penSolidThick, become penWideCable. Without
// WithArrow the target arrow is left as it is.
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
    // The arrow is chosen from the line style read back after setting it, not from Result: double
    // lines get the open arrow, all others the single one.
    const TRelationLineStyle Effective = GetLineStyle();
    SetTargetArrow(Effective == penDouble || Effective == penDashedDouble ? rasOpenArrow : rasSingleArrow);
  }
}

void TRelationStyle::Assign(const TRelationStyleBase& Source) {
  const auto* Src = dynamic_cast<const TRelationStyle*>(&Source);
  if (!Src || Src == this) return;
  TStyleUpdate Update(*this);
  SetAssignedFlags(Src->GetAssignedFlags());
  TFields::ForEach(*this, [&](auto Attr, const auto&) { Set<Attr()>(Src->Value<Attr()>()); });
}

void TRelationStyle::Merge(const TRelationStyle& Source) {
  if (&Source == this) return;
  TStyleUpdate Update(*this);
  const TRelationStyleAttrs Bits = Source.GetAssignedFlags();
  SetAssigned(Bits, true);
  TFields::ForEach(*this, [&](auto Attr, const auto&) {
    if (Bits.Contains(Attr)) Set<Attr()>(Source.Value<Attr()>());
  });
}

void TRelationStyle::Clear() {
  // Written directly: clearing a relation style reports no change.
  const TRelationStyle Defaults;
  // Each value object is copied whole, which resets its assigned state together with its content,
  // so no separate SetAssignedFlags call is needed.
  TFields::ForEach(*this, [&](auto Attr, auto& Value) { Value = Defaults.*TFields::template FieldOf<Attr()>(); });
}

}  // namespace iw
