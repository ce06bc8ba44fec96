// The style frames' mapping between a style and what their controls show.
#include "styles/StyleFrameModels.h"

namespace iw {

namespace {

// Holds the state behind the topic, text and relation style frames and moves it between a style
// and the controls. LoadFromStyle copies effective values into FValues in the form the controls
// need (positions, list sizes, concrete colours) and then sets the check boxes from the assigned
// bits. A setter stores the user's value and calls Touch, which checks the box and notifies
// listeners. SaveToStyle runs the conversions backwards and asks SavesAssigned, value by value,
// whether to write it or only clear its bit. As clDefault is replaced on loading, an assigned
// colour is saved as the concrete colour shown.
TColor Shown(TColor Color, TColor DefaultShownAs) noexcept {
  return Color == clDefault ? DefaultShownAs : Color;
}

// Assigned or not; an assigned value takes Value, an unassigned one keeps its raw value.
template <class TStyle, class E, class T>
void SaveValue(TStyle& Style, E Attr, bool Assigned, void (TStyle::*Setter)(T), T Value) {
  Style.SetAssigned(Attr, Assigned);
  // T is deduced from the setter's parameter and from Value, so both must have exactly the same
  // type; a caller holding another numeric type has to cast first.
  if (Assigned) (Style.*Setter)(Value);
}

// One assigned bit covers the font styles and the scale together, so both are written or neither
// is.
template <class TStyle, class E>
void SaveFont(TStyle& Style, E Attr, bool Assigned, const TFrameFont& Font) {
  Style.SetAssigned(Attr, Assigned);
  if (!Assigned) return;
  Style.SetFontStyles(Font.Styles);
  Style.SetFontScale(FrameFontScale(Font.Size));
}

// Adds or removes just the given style; the other styles in the set stay as they were.
TFontStyles WithStyle(TFontStyles Styles, TFontStyles Style, bool Value) noexcept {
  return Value ? Styles | Style : Styles - Style;
}

}  // namespace

// Goes from scale to size to list index and back to a size, so the result is a size the list can
// show even when the scale lies between two entries. A scale of 1.24 becomes size 12 if the list
// has it, and saving that font as assigned then writes 1.2.
TFrameFont FrameFontOf(float Scale, TFontStyles Styles) noexcept {
  return {Styles, FontSizeOfItem(FontSizeItemIndex(FontSizeOfScale(Scale)))};
}

// Size 12 gives 1.2; the float literal keeps the division in single precision.
float FrameFontScale(int Size) noexcept {
  return static_cast<float>(Size) / 10.0f;
}

// Topic frame

TNodeStyleFrameModel::TNodeStyleFrameModel()
    : TStyleFrameChecks(TNodeStyleAttr::nsaAlign | TNodeStyleAttr::nsaShape | TNodeStyleAttr::nsaStrokeStyle) {}

// Writes FValues directly instead of calling the setters, which would mark each value as changed
// by the user.
void TNodeStyleFrameModel::LoadFromStyle(const TNodeStyle& Style) {
  // The scope counts, so it can nest inside one the caller already holds; Loading() turns false
  // when the outermost scope ends.
  TLoadingScope Scope(*this);
  FValues.Shape = Style.GetBorderStyle();
  FValues.Dash = Style.GetStrokeStyle();
  FValues.BorderWidthPosition = BorderWidthToPosition(Style.GetBorderWidth());
  FValues.Align = Style.GetAlign();
  FValues.FillColor = Shown(Style.GetFillColor(), DefaultFillShownAs);
  FValues.StrokeColor = Shown(Style.GetStrokeColor(), DefaultTextShownAs);
  FValues.TextColor = Shown(Style.GetTextColor(), DefaultTextShownAs);
  FValues.Font = FrameFontOf(Style.GetFontScale(), Style.GetFontStyles());
  using A = TNodeStyleAttr;
  // A node style also has assigned bits for its minimum sizes, which have no control here. Masking
  // them out keeps Checked() to values this frame can save.
  const TNodeStyleAttrs Edited = A::nsaShape | A::nsaStrokeStyle | A::nsaBorderWidth | A::nsaAlign | A::nsaFillColor |
                                 A::nsaStrokeColor | A::nsaTextColor | A::nsaFont;
  // Replaces the earlier boxes rather than merging with them, so a box checked for the previous
  // style does not carry over.
  LoadChecks(Style.GetAssignedFlags() & Edited);
}

// Level-only values are saved as assigned even if SetLevelOnly was called after the last load,
// because SavesAssigned adds them to the checked ones again.
void TNodeStyleFrameModel::SaveToStyle(TNodeStyle& Style) const {
  using A = TNodeStyleAttr;
  // Must stay a named local declared before the first write: the bracket lasts until the end of
  // the function and so spans all the writes below.
  TStyleUpdate Update(Style);
  SaveValue(Style, A::nsaShape, SavesAssigned(A::nsaShape), &TNodeStyle::SetBorderStyle, FValues.Shape);
  SaveValue(Style, A::nsaStrokeStyle, SavesAssigned(A::nsaStrokeStyle), &TNodeStyle::SetStrokeStyle, FValues.Dash);
  // Position 6 is saved as a width of 1.5.
  SaveValue(Style, A::nsaBorderWidth, SavesAssigned(A::nsaBorderWidth), &TNodeStyle::SetBorderWidth,
            PositionToBorderWidth(FValues.BorderWidthPosition));
  SaveValue(Style, A::nsaAlign, SavesAssigned(A::nsaAlign), &TNodeStyle::SetAlign, FValues.Align);
  SaveFont(Style, A::nsaFont, SavesAssigned(A::nsaFont), FValues.Font);
  SaveValue(Style, A::nsaFillColor, SavesAssigned(A::nsaFillColor), &TNodeStyle::SetFillColor, FValues.FillColor);
  SaveValue(Style, A::nsaStrokeColor, SavesAssigned(A::nsaStrokeColor), &TNodeStyle::SetStrokeColor,
            FValues.StrokeColor);
  SaveValue(Style, A::nsaTextColor, SavesAssigned(A::nsaTextColor), &TNodeStyle::SetTextColor, FValues.TextColor);
}

// The value is stored before Touch because Touch calls the listeners at once, and they may read
// Values(). The other setters keep this order. There is no test for an equal value, so setting the
// same one again still checks the box and notifies. While loading, the value is stored but nothing
// else happens.
void TNodeStyleFrameModel::SetAlign(TStyleTextAlign Value) {
  FValues.Align = Value;
  Touch(TNodeStyleAttr::nsaAlign);
}

void TNodeStyleFrameModel::SetShape(TNodeBorderStyle Value) {
  FValues.Shape = Value;
  Touch(TNodeStyleAttr::nsaShape);
}

void TNodeStyleFrameModel::SetDash(TBorderStrokeStyle Value) {
  FValues.Dash = Value;
  Touch(TNodeStyleAttr::nsaStrokeStyle);
}

// Keeps the raw track bar position; SaveToStyle converts it to a width.
void TNodeStyleFrameModel::SetBorderWidthPosition(int Position) {
  FValues.BorderWidthPosition = Position;
  Touch(TNodeStyleAttr::nsaBorderWidth);
}

void TNodeStyleFrameModel::SetFillColor(TColor Value) {
  FValues.FillColor = Value;
  Touch(TNodeStyleAttr::nsaFillColor);
}

void TNodeStyleFrameModel::SetStrokeColor(TColor Value) {
  FValues.StrokeColor = Value;
  Touch(TNodeStyleAttr::nsaStrokeColor);
}

void TNodeStyleFrameModel::SetTextColor(TColor Value) {
  FValues.TextColor = Value;
  Touch(TNodeStyleAttr::nsaTextColor);
}

// clNone is a value of its own, so the fill becomes assigned. Unchecking the box instead would
// drop the assignment and leave the fill to inheritance.
void TNodeStyleFrameModel::MakeTransparent() {
  SetFillColor(clNone);
}

// Touches the whole font: switching on bold alone also makes the size now shown an assigned value
// of the style.
void TNodeStyleFrameModel::SetFontStyle(TFontStyles Style, bool Value) {
  FValues.Font.Styles = WithStyle(FValues.Font.Styles, Style, Value);
  Touch(TNodeStyleAttr::nsaFont);
}

// Size must come from the size list, since it is stored without being moved to the nearest entry.
void TNodeStyleFrameModel::SetFontSize(int Size) {
  FValues.Font.Size = Size;
  Touch(TNodeStyleAttr::nsaFont);
}

// Text frame

TTextStyleFrameModel::TTextStyleFrameModel()
    : TStyleFrameChecks(TTextStyleAttr::tsaAlign | TTextStyleAttr::tsaCallout) {}

// Unlike the topic frame, passes the assigned bits on without a mask.
void TTextStyleFrameModel::LoadFromStyle(const TTextStyle& Style) {
  TLoadingScope Scope(*this);
  FValues.Align = Style.GetAlign();
  FValues.FillColor = Shown(Style.GetFillColor(), DefaultFillShownAs);
  FValues.TextColor = Shown(Style.GetTextColor(), DefaultTextShownAs);
  FValues.Font = FrameFontOf(Style.GetFontScale(), Style.GetFontStyles());
  FValues.Callout = Style.GetCallout();
  LoadChecks(Style.GetAssignedFlags());
}

// Follows the topic frame's pattern: every value goes through SavesAssigned, so an unchecked one
// loses its bit and keeps its raw value.
void TTextStyleFrameModel::SaveToStyle(TTextStyle& Style) const {
  using A = TTextStyleAttr;
  TStyleUpdate Update(Style);
  SaveValue(Style, A::tsaAlign, SavesAssigned(A::tsaAlign), &TTextStyle::SetAlign, FValues.Align);
  SaveValue(Style, A::tsaFillColor, SavesAssigned(A::tsaFillColor), &TTextStyle::SetFillColor, FValues.FillColor);
  SaveValue(Style, A::tsaTextColor, SavesAssigned(A::tsaTextColor), &TTextStyle::SetTextColor, FValues.TextColor);
  SaveFont(Style, A::tsaFont, SavesAssigned(A::tsaFont), FValues.Font);
  SaveValue(Style, A::tsaCallout, SavesAssigned(A::tsaCallout), &TTextStyle::SetCallout, FValues.Callout);
}

void TTextStyleFrameModel::SetAlign(TStyleTextAlign Value) {
  FValues.Align = Value;
  Touch(TTextStyleAttr::tsaAlign);
}

void TTextStyleFrameModel::SetFillColor(TColor Value) {
  FValues.FillColor = Value;
  Touch(TTextStyleAttr::tsaFillColor);
}

void TTextStyleFrameModel::SetTextColor(TColor Value) {
  FValues.TextColor = Value;
  Touch(TTextStyleAttr::tsaTextColor);
}

void TTextStyleFrameModel::MakeTransparent() {
  SetFillColor(clNone);
}

void TTextStyleFrameModel::SetCallout(TTextCalloutStyle Value) {
  FValues.Callout = Value;
  Touch(TTextStyleAttr::tsaCallout);
}

// As in the topic frame, one style box assigns the font size along with the styles.
void TTextStyleFrameModel::SetFontStyle(TFontStyles Style, bool Value) {
  FValues.Font.Styles = WithStyle(FValues.Font.Styles, Style, Value);
  Touch(TTextStyleAttr::tsaFont);
}

void TTextStyleFrameModel::SetFontSize(int Size) {
  FValues.Font.Size = Size;
  Touch(TTextStyleAttr::tsaFont);
}

// Relation frame

TRelationStyleFrameModel::TRelationStyleFrameModel()
    : TStyleFrameChecks(TRelationStyleAttr::rsaLineStyle | TRelationStyleAttr::rsaPathStyle |
                        TRelationStyleAttr::rsaSourceArrow | TRelationStyleAttr::rsaTargetArrow) {}

void TRelationStyleFrameModel::LoadFromStyle(const TRelationStyle& Style) {
  TLoadingScope Scope(*this);
  FValues.LineStyle = Style.GetLineStyle();
  FValues.LineWidthPosition = LineWidthToPosition(Style.GetLineWidth());
  FValues.SourceArrow = Style.GetSourceArrow();
  FValues.TargetArrow = Style.GetTargetArrow();
  FValues.PathStyle = Style.GetPathStyle();
  // A default line colour is shown with the fill substitute, white, and not with the black used
  // for strokes and text.
  FValues.Color = Shown(Style.GetColor(), DefaultFillShownAs);
  LoadChecks(Style.GetAssignedFlags());
}

void TRelationStyleFrameModel::SaveToStyle(TRelationStyle& Style) const {
  using A = TRelationStyleAttr;
  TStyleUpdate Update(Style);
  SaveValue(Style, A::rsaLineStyle, SavesAssigned(A::rsaLineStyle), &TRelationStyle::SetLineStyle, FValues.LineStyle);
  // The cast gives the value the setter's float type, which SaveValue needs to deduce T. Position
  // 3 is saved as 1.5.
  SaveValue(Style, A::rsaLineWidth, SavesAssigned(A::rsaLineWidth), &TRelationStyle::SetLineWidth,
            static_cast<float>(PositionToLineWidth(FValues.LineWidthPosition)));
  SaveValue(Style, A::rsaSourceArrow, SavesAssigned(A::rsaSourceArrow), &TRelationStyle::SetSourceArrow,
            FValues.SourceArrow);
  SaveValue(Style, A::rsaTargetArrow, SavesAssigned(A::rsaTargetArrow), &TRelationStyle::SetTargetArrow,
            FValues.TargetArrow);
  SaveValue(Style, A::rsaPathStyle, SavesAssigned(A::rsaPathStyle), &TRelationStyle::SetPathStyle, FValues.PathStyle);
  SaveValue(Style, A::rsaColor, SavesAssigned(A::rsaColor), &TRelationStyle::SetColor, FValues.Color);
}

void TRelationStyleFrameModel::SetLineStyle(TRelationLineStyle Value) {
  FValues.LineStyle = Value;
  Touch(TRelationStyleAttr::rsaLineStyle);
}

void TRelationStyleFrameModel::SetLineWidthPosition(int Position) {
  FValues.LineWidthPosition = Position;
  Touch(TRelationStyleAttr::rsaLineWidth);
}

// Each arrow has its own assigned bit, so changing the source arrow leaves the target arrow
// inherited if it was.
void TRelationStyleFrameModel::SetSourceArrow(TRelationArrowStyle Value) {
  FValues.SourceArrow = Value;
  Touch(TRelationStyleAttr::rsaSourceArrow);
}

void TRelationStyleFrameModel::SetTargetArrow(TRelationArrowStyle Value) {
  FValues.TargetArrow = Value;
  Touch(TRelationStyleAttr::rsaTargetArrow);
}

void TRelationStyleFrameModel::SetPathStyle(TRelationPathStyle Value) {
  FValues.PathStyle = Value;
  Touch(TRelationStyleAttr::rsaPathStyle);
}

void TRelationStyleFrameModel::SetColor(TColor Value) {
  FValues.Color = Value;
  Touch(TRelationStyleAttr::rsaColor);
}

}  // namespace iw
