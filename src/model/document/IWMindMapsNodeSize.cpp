// Topic size and geometry: validation of the invalidation flags, measuring, the size per shape,
// nested labels and hit testing.
#include "model/document/IWMindMapsNodes.h"

#include <algorithm>
#include <cmath>

#include "foundation/DateTimes.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/NodeDecorations.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"

namespace iw {

namespace {

// Height of a diamond per unit of its width: its sides rise at 30 degrees, so ComputeSize
// multiplies a width by this to get the height.
constexpr double Tan30 = 0.5773502691896257;

bool PointInEllipse(const TFloatRect& R, const TFloatPoint& P) {
  // Guards the divisions below: an empty rectangle contains no point.
  if (R.Width <= 0 || R.Height <= 0) return false;
  const double A = R.Width / 2, B = R.Height / 2;
  // Scaling the offset from the centre by the half-axes turns the ellipse into a unit circle; a
  // point on the edge counts as inside.
  const double DX = (P.X - (R.Left + A)) / A, DY = (P.Y - (R.Top + B)) / B;
  return DX * DX + DY * DY <= 1.0;
}

bool PointInDiamond(const TFloatRect& R, const TFloatPoint& P) {
  if (R.Width <= 0 || R.Height <= 0) return false;
  const double A = R.Width / 2, B = R.Height / 2;
  // The scaled distances add up to 1 on the edge. In a 100 by 50 diamond, a point 25 right of and
  // 12.5 below the centre gives 0.5 + 0.5, so it still hits.
  return std::abs(P.X - (R.Left + A)) / A + std::abs(P.Y - (R.Top + B)) / B <= 1.0;
}

}  // namespace

// ---- Measuring

TMindNodeStyleData& TMindMapNode::MeasuringData() {
  TMindNodeStyleData& Own = FStyleData ? *FStyleData : StyleManager().GetSubBranchData();
  // Only a topic with its own font needs the passive data, filled from its style data with the
  // font styles and size laid over it.
  if (!FStyle.IsFontDefined()) return Own;
  return StyleManager().GetPassiveData().AssignWithStyles(Own, FStyle.GetFontStyles(), FStyle.GetFontSize());
}

TFloatPoint TMindMapNode::MeasureText(std::string_view Text) {
  TMindNodeStyleData& Data = MeasuringData();
  TFloatPoint Size = Data.MeasureText(Text);
  SetLineSize(Data.GetLineSize());
  FItalicExtraWidth = Data.GetFontStyles().Contains(TFontStyle::fsItalic) ? FLineSize.Y / 6 : 0;
  Size.X += FItalicExtraWidth;
  return Size;
}

std::unique_ptr<TShapedText> TMindMapNode::ShapeText(std::string_view Text) {
  TMindNodeStyleData& Data = MeasuringData();
  std::unique_ptr<TShapedText> Shaped = Data.ShapeText(Text);
  // On null the line size and italic width keep their previous values.
  if (!Shaped) return nullptr;
  SetLineSize(Data.GetLineSize());
  FItalicExtraWidth = Data.GetFontStyles().Contains(TFontStyle::fsItalic) ? FLineSize.Y / 6 : 0;
  Shaped->Extra += FItalicExtraWidth;
  return Shaped;
}

void TMindMapNode::UpdateLineSize() {
  SetLineSize(MeasuringData().GetLineSize());
}

void TMindMapNode::SetLineSize(const TFloatPoint& Size) {
  // Every measurement ends up here, so an unchanged size must not invalidate the text again.
  if (Size == FLineSize) return;
  FLineSize = Size;
  // For a line height of 20 this is (28.2 + 16) / 2 = 22.1; ComputeSize widens a half-round topic
  // by two thirds of it.
  FHalfRoundRadius = (FLineSize.Y * 1.41 + 16) / 2;
  Invalidate(nfText);
}

// ---- Invalidation and validation

void TMindMapNode::Invalidate(TNodeFlags Flags) {
  // The layout generation and the branch mark are updated even while loading; the flags and the
  // notice to the map are not.
  if (FMap) FMap->LayoutGenerationChanged();
  BranchChanged();
  if (FLoading) return;
  if (FMap) FMap->NoteStaleTopic(this);
  if ((FInvalidFlags & Flags) == Flags) return;
  // The map hears only of the step from clean to invalid, so a burst of changes sends one notice
  // until Validate clears the flags. Changes made by Validate itself send none.
  const bool WasClean = FInvalidFlags.Empty();
  FInvalidFlags |= Flags;
  if (WasClean && FMap && !FValidating) FMap->ElementChanged(this);
}

TFloatPoint TMindMapNode::IconSize() const {
  return FIcon ? FIcon->GetSize() : TFloatPoint{};
}

TFloatPoint TMindMapNode::LinkIconSize() const {
  return FLink ? FLink->GetIcon().GetSize() : TFloatPoint{};
}

TFloatPoint TMindMapNode::EmbeddedImageSize() const {
  return FEmbeddedImage ? FEmbeddedImage->GetSize() : TFloatPoint{};
}

TFloatPoint TMindMapNode::GetDecoratedTextSize() const {
  // The decorations stand in a row with the text: each adds its width and a gap, while the height
  // is that of the tallest. A text of 100 by 18 with a checkbox and a 16 by 16 icon gives 100 + 23
  // + 21 = 144 by 18.
  double W = FTextSize.X, H = FTextSize.Y;
  if (ShowsNumberInside()) {
    W += FNumberingWidth + 5;
    H = std::max(H, FNumberingHeight);
  }
  if (HasCheckbox()) {
    W += 23;
    H = std::max(H, 16.0);
  }
  if (FIcon) {
    const TFloatPoint S = IconSize();
    W += S.X + 5;
    H = std::max(H, S.Y);
  }
  if (FLink) {
    const TFloatPoint S = LinkIconSize();
    W += S.X + 5;
    H = std::max(H, S.Y);
  }
  if (HasVoiceMemo()) {
    W += 21;
    H = std::max(H, 16.0);
  }
  return {W, H};
}

double TMindMapNode::DecoratedTextHeight() const {
  return IsImageOnly() ? 0 : GetDecoratedTextSize().Y;
}

void TMindMapNode::ApplyStyleSheet() {
  TStyleSheet* Sheet = FMap ? FMap->GetStyleSheet() : nullptr;
  if (Sheet)
    Sheet->ApplyToNode(*this);
  else
    TStyleSheet::ApplyLevel(*this);
}

void TMindMapNode::AddTextMeasure(TTextMeasureBatch& Batch) {
  if (FLoading || FValidating || FText.empty() || !FStyleData) return;
  // These flags lead Validate to measure the text again; with none of them set there is nothing to
  // measure ahead.
  if (!FInvalidFlags.Overlaps(nfStyleSheet | nfLineSize | nfText)) return;
  // The font comes from the style, which Validate sets first. Validate, which follows the measure,
  // finds the sheet applied; the topic's other flags keep everything else for it.
  if (FInvalidFlags.Overlaps(nfStyleSheet)) {
    ApplyStyleSheet();
    // The flag stays if it is the last one: with no flags left Validate would return at once and
    // never work out the size.
    if (!(FInvalidFlags - nfStyleSheet).Empty()) FInvalidFlags -= nfStyleSheet;
  }
  UpdatePlainText();
  Batch.Add(MeasuringData(), GetStoredPlainText());
}

// Runs the invalid steps in order of dependence: style, line size, text, numbering, date, size. A
// step that changes the input of a later one adds that one's flag, so the order must stay. The
// content width and height are summed afresh on each run from stored part sizes, even for parts
// whose flag is not set.
void TMindMapNode::Validate() {
  if (FLoading || FValidating || FInvalidFlags.Empty()) return;
  if (FMap) FMap->LayoutGenerationChanged();
  FValidating = true;
  struct TGuard {
    TMindMapNode& Node;
    // Runs on every way out, exceptions included. It clears all flags, also those raised during
    // the run, so a flag raised after its step has passed is lost.
    ~TGuard() {
      Node.FValidating = false;
      Node.FInvalidFlags = {};
    }
  } Guard{*this};

  if (FInvalidFlags.Overlaps(nfStyleSheet)) ApplyStyleSheet();
  if (FInvalidFlags.Overlaps(nfLineSize)) {
    UpdateLineSize();
    // SetLineSize raises this flag only when the size differs; here the text is measured again in
    // either case.
    FInvalidFlags |= nfText;
  }
  if (FInvalidFlags.Overlaps(nfText)) {
    if (!FText.empty() && FStyleData) {
      UpdatePlainText();
      FTextSize = MeasureText(GetStoredPlainText());
      FTextSize.X = std::max(FTextSize.X, FLineSize.X);
      FTextSize.Y = std::max(FTextSize.Y, FLineSize.Y);
    } else {
      // A topic without text still takes the room of one line.
      FTextSize = FLineSize;
      FPlainText.clear();
      FPlainTextIsText = false;
      FPlainTextCurrent = false;
    }
    FInvalidFlags |= nfSize;
  }
  // A picture or a date replaces the empty line. This must follow the text step, which has just
  // given the topic a line's size.
  if ((FEmbeddedImage || FHasDate) && FText.empty()) {
    FTextSize = {0, 0};
    FItalicExtraWidth = 0;
  }
  // Must come before the content is summed, because GetDecoratedTextSize reads the numbering width
  // and height.
  if (FInvalidFlags.Overlaps(nfNumbering)) UpdateNumbering();

  TFloatPoint Content = GetDecoratedTextSize();
  double W = Content.X, H = Content.Y;
  MeasureNestedLabels();
  if (FNestedLabelsHeight > 0) {
    W = std::max(W, FNestedLabelsWidth);
    H += FNestedLabelsHeight;
  }
  if (FEmbeddedImage) {
    const TFloatPoint Picture = EmbeddedImageSize();
    // The 4 is the gap between the picture and what stands above it; a picture alone needs none.
    if (!(IsImageOnly() && !FHasDate && !HasNestedLabels())) H += 4;
    H += Picture.Y;
    W = std::max(W, Picture.X);
  }
  const TNodeBorderStyle Shape = FStyle.GetBorderStyle();
  // ComputeSize and GetContentSize work from the cached shape, so it is refreshed before either
  // runs.
  if (Shape != FCachedShape) {
    FCachedShape = Shape;
    FInvalidFlags |= nfSize;
  }
  if (FInvalidFlags.Overlaps(nfDate)) {
    if (FHasDate) {
      SetRareText(&TRareTexts::DateText, FormatShortDate(FDate));
      const TFloatPoint Measured = StyleManager().GetNumberingData().MeasureText(GetDateText());
      // Leaves a square as high as the text for the icon, plus 4: a date text of 60 by 12 gives a
      // badge of 76 by 12.
      FDateBadgeSize = {Measured.X + 4 + Measured.Y, Measured.Y};
    } else {
      SetRareText(&TRareTexts::DateText, {});
      FDateBadgeSize = {0, 0};
    }
    FInvalidFlags |= nfSize;
  }
  if (FHasDate) {
    W = std::max(W, FDateBadgeSize.X);
    H += FDateBadgeSize.Y;
    if (!IsImageOnly()) H += 4;
  }
  if (FInvalidFlags.Overlaps(nfSize)) ComputeSize(W, H);
}

// Turns the content size into the topic's size by adding the room its shape needs, then applies
// the minimum sizes and places the nested labels.
void TMindMapNode::ComputeSize(double W, double H) {
  const double L = FLineSize.Y;
  // With content of 100 by 20 and a line height of 20, the common padding gives 100 + 16 + 12 =
  // 128 by 20 + 16 + 8.2 = 44.2. Some shapes below start again from W and H instead.
  TFloatPoint Size{W + 16, H + 16};
  Size.X += std::max(0.6 * L, 5.0);
  if (!(FEmbeddedImage && FText.empty() && !HasNestedLabels())) Size.Y += 0.41 * L;
  switch (FCachedShape) {
    case sbsRoundRect:
    case sbsDropRoundRect:
      Size.X += 3;
      break;
    case sbsHalfRound:
      Size.X += 2 * FHalfRoundRadius / 3;
      break;
    case sbsEllipse:
      Size.X = Size.X * 1.3 + 4;
      Size.Y = H * 1.41 + 16 + 0.4 * L;
      break;
    case sbsCircle:
      // The diagonal of the content is the diameter, so its corners fit: 60 by 80 gives 100 + 16 =
      // 116. GetContentSize later evens out the extra height.
      Size.X = std::sqrt(W * W + H * H) + 16;
      Size.Y = Size.X + 0.4 * L;
      break;
    case sbsRectangle:
      break;
    case sbsDiamond:
      // A diamond around a W by H box must be W + H / Tan30 wide; 4 and 8 are padding. For 100 by
      // 20 that is 41.6 + 108 = 149.6.
      Size.X = (H + 4) / Tan30 + (W + 8);
      Size.Y = Size.X * Tan30 + 0.4 * L;
      break;
    case sbsCloud:
      Size.X = (W + 16) * (183.0 / 137.0);
      Size.Y = (H + 16) * (52.0 / 35.0);
      break;
    case sbsRightArrow:
    case sbsLeftArrow:
    case sbsParallelogram: {
      const double MinHeight = FStyle.GetMinHeight();
      // The slant is a quarter of the final height, so the minimum height counts here already. It
      // is added once for each end: a height of 44 gives 11, and 22 more width.
      FArrowSlant = std::max(Size.Y, MinHeight > 1 ? MinHeight : 0.0) / 4;
      Size.X += 2 * FArrowSlant;
      break;
    }
    case sbsNone:
      Size = {W + 8, H + 5};
      break;
  }
  // Taken from the natural width, before a minimum widens the topic, so any extra width goes to
  // the nested labels.
  FHorizontalInset = (Size.X - W) / 2;
  FNaturalSize = Size;
  // Reads the natural size just stored, and drops any enlargement made earlier by SetSize.
  FSize = GetContentSize();
  PlaceNestedLabels();
  if (FMap) FMap->ElementSizeChanged(this);
}

TFloatPoint TMindMapNode::GetContentSize() const {
  TFloatPoint Size = FNaturalSize;
  const double MinWidth = FStyle.GetMinWidth(), MinHeight = FStyle.GetMinHeight();
  // A minimum of 1 or less counts as not set.
  if (MinWidth > 1) Size.X = std::max(Size.X, MinWidth);
  if (MinHeight > 1) Size.Y = std::max(Size.Y, MinHeight);
  // Comes after the minimums, as one of them may have stretched a single side.
  if (FCachedShape == sbsCircle) Size.X = Size.Y = std::max(Size.X, Size.Y);
  return Size;
}

// Applies changed minimum sizes without measuring the content again.
void TMindMapNode::UpdateSize() {
  const TFloatPoint Size = GetContentSize();
  if (Size != FSize) BranchChanged();
  FSize = Size;
  PlaceNestedLabels();
}

void TMindMapNode::SetSize(const TFloatPoint& Size) {
  const TFloatPoint Content = GetContentSize();
  // A caller can enlarge the topic but not shrink it below its content.
  const TFloatPoint New{std::max(Size.X, Content.X), std::max(Size.Y, Content.Y)};
  if (New != FSize) BranchChanged();
  FSize = New;
  PlaceNestedLabels();
}

void TMindMapNode::BranchChanged() noexcept {
  // A topic marked before has its ancestors marked too (the driver clears a mark only when
  // nothing below is marked).
  for (TMindMapNode* N = this; N && !N->BranchMeasure.Stale; N = N->FParent) N->BranchMeasure.Stale = true;
}

TFloatRect TMindMapNode::Bounds() const {
  // The position is the centre: a 100 by 40 topic at 0, 0 has its left at -50 and its top at -20.
  return {FPosition.X - FSize.X / 2, FPosition.Y - FSize.Y / 2, FSize.X, FSize.Y};
}

void TMindMapNode::SetPosition(const TFloatPoint& Point) {
  if (Point == FPosition) return;
  FPosition = Point;
  // A running relayout places topics itself; invalidating them here would make its own moves call
  // for another layout.
  if (!FMap || !FMap->IsRelayoutRunning()) Invalidate(nfSize);
}

void TMindMapNode::Offset(const TFloatPoint& Delta) {
  // Moved by other than a tree's placing (a free-form branch moved whole inside a pass): a tree
  // must place the topic again, not shift it from where it was.
  BranchChanged();
  SetPosition({FPosition.X + Delta.X, FPosition.Y + Delta.Y});
}

void TMindMapNode::OffsetNodes(const std::vector<TMindMapNode*>& List, const TFloatPoint& Delta) {
  // Offset does not move children, so the list must hold every topic to be moved, each once.
  for (TMindMapNode* N : List) N->Offset(Delta);
}

TFloatRect TMindMapNode::NodesBounds(const std::vector<TMindMapNode*>& List, THiddenElements Hidden,
                                     TRelationParts Relations, bool* AllVisible) {
  TFloatRectUnion Union;
  if (AllVisible) *AllVisible = true;
  for (TMindMapNode* N : List) {
    if (!N->IsVisible()) {
      // Reported even when hidden topics are included in the bounds.
      if (AllVisible) *AllVisible = false;
      if (Hidden == THiddenElements::heSkip) continue;
    }
    Union.Add(N->FullBounds());
    if (Relations == TRelationParts::rpSkip) continue;
    TParentRelation& Relation = N->GetParentRelation();
    if (Relation.HasElements()) {
      // The relation extends a copy of the bounds so far, which is then merged back.
      TFloatRect LR = Union.Rect();
      Relation.AddElementsBounds(LR);
      Union.Add(LR);
    }
    if (Relation.HasCustomPath() && Relation.HasBothEnds()) {
      TFloatRect PR = Union.Rect();
      Relation.AddPathBounds(PR);
      Union.Add(PR);
    }
  }
  return Union.Rect();
}

// ---- Nested labels

void TMindMapNode::MeasureNestedLabels() {
  double Width = 0, Height = 0;
  int Count = 0;
  for (int I = 0; I < GetElementCount(); ++I) {
    TContainedElement* E = GetElement(I);
    if (!IsNestedLabel(E)) continue;
    const TFloatPoint S = static_cast<TMindMapText*>(E)->GetSize();
    Width = std::max(Width, S.X);
    Height += S.Y;
    ++Count;
  }
  // The 10 above the first label and the 3 between labels must match PlaceNestedLabels. Three
  // labels 15 high take 45 + 10 + 6 = 61.
  if (Count > 0) Height += 10 + 3.0 * (Count - 1);
  FNestedLabelsWidth = Width;
  FNestedLabelsHeight = Height;
}

void TMindMapNode::PlaceNestedLabels() {
  if (!HasNestedLabels() || (FMap && FMap->IsTextMoving())) return;
  double Top = TNodeDecorations(*this).GetContentBottom() + 10;
  for (int I = 0; I < GetElementCount(); ++I) {
    TContainedElement* E = GetElement(I);
    if (!IsNestedLabel(E)) continue;
    auto* Label = static_cast<TMindMapText*>(E);
    Label->PlaceAsNestedLabel(FSize.X - 2 * FHorizontalInset, Top);
    Top += Label->GetSize().Y + 3;
  }
}

void TMindMapNode::PlaceElement(TContainedElement& Element) {
  TFloatRect B = Element.Bounds();
  // Puts the element 5 above the topic's top edge: 20 high over a topic 40 high, its centre is 35
  // above the topic's.
  Element.SetRelativePosition({0, -((B.Height + FSize.Y) / 2 + 5)});
}

void TMindMapNode::ElementChanged(TContainedElement*) {
  // Which element changed does not matter, since Validate measures all nested labels again.
  Invalidate(nfSize);
}

// ---- Hit testing

bool TMindMapNode::HitTest(const TFloatPoint& Point) const {
  if (!IsVisible()) return false;
  TFloatRect B = Bounds();
  // The corners of the box around an ellipse, circle or diamond do not hit; other shapes count as
  // their whole box.
  if (PointInRect(B, Point)) {
    switch (FStyle.GetBorderStyle()) {
      case sbsEllipse:
      case sbsCircle:
        if (PointInEllipse(B, Point)) return true;
        break;
      case sbsDiamond:
        if (PointInDiamond(B, Point)) return true;
        break;
      default:
        return true;
    }
  }
  // A number shown below has its own rectangle, tested even when the point misses the shape.
  // UpdateNumbering sets the width to 0 when there is no number.
  return FMap && FMap->GetAutoNumberingStyle() == TAutoNumberingStyle::ansBelow && FNumberingWidth > 0 &&
         PointInRect(Scratch.NumberingLabelRect, Point);
}

TNodeHitPart TMindMapNode::HitTestPart(const TFloatPoint& Point) const {
  TFloatRect B = Bounds();
  // Parts are tested against the box, not the shape, and the first match wins; the body is
  // whatever remains.
  if (!PointInRect(B, Point)) return nhpNone;
  const TNodeDecorations Decorations(*this);
  if (HasCheckbox()) {
    const TFloatPoint P = Decorations.GetCheckboxPos();
    if (PointInRect({P.X, P.Y, 16, 16}, Point)) return nhpCheckbox;
  }
  if (FIcon) {
    const TFloatPoint P = Decorations.GetIconPos();
    const TFloatPoint S = IconSize();
    if (PointInRect({P.X, P.Y, S.X, S.Y}, Point)) return nhpIcon;
  }
  if (FLink) {
    const TFloatPoint P = Decorations.GetLinkIconPos();
    const TFloatPoint S = LinkIconSize();
    const TNodeIcon& Icon = FLink->GetIcon();
    // Limited to half the icon so that the rectangle never gets a negative size: a margin of 10 on
    // a 16 wide icon becomes 8.
    const double MX = std::min<double>(Icon.GetHorizontalMargin(), S.X / 2);
    const double MY = std::min<double>(Icon.GetVerticalMargin(), S.Y / 2);
    if (PointInRect({P.X + MX, P.Y + MY, S.X - 2 * MX, S.Y - 2 * MY}, Point)) return nhpLinkIcon;
  }
  if (HasVoiceMemo()) {
    const TFloatPoint P = Decorations.GetVoiceMemoPos();
    if (PointInRect({P.X, P.Y, 16, 16}, Point)) return nhpVoiceMemo;
  }
  if (FEmbeddedImage) {
    TFloatRect R = Decorations.GetEmbeddedImageRect();
    if (PointInRect(R, Point)) return nhpEmbeddedImage;
  }
  if (FHasDate) {
    TFloatRect R = Decorations.GetDateRect();
    // The icon is the square at the left of the badge, for which Validate added the text height to
    // the width.
    if (PointInRect(R, Point)) return PointInRect({R.Left, R.Top, R.Height, R.Height}, Point) ? nhpDateIcon : nhpDate;
  }
  return nhpBody;
}

TMindMapElement* TMindMapNode::FindAt(const TFloatPoint& Point, const TMindMapNode* Exclude,
                                      TContainedElements Contained) const {
  if (!IsVisible()) return nullptr;
  // Children from the last to the first, each branch before its topic: the topmost element wins.
  struct TFrame {
    const TMindMapNode* Node;
    // Index of the next child to visit; below 0 the children are done and the topic itself is
    // tested.
    int Next;
  };
  std::vector<TFrame> Stack{{this, GetChildCount() - 1}};
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    if (F.Next >= 0) {
      // The index is stepped before the push, which may move the stack's storage and leave F
      // dangling.
      const TMindMapNode* Child = F.Node->FChildren[static_cast<size_t>(F.Next--)];
      if (Child->IsVisible()) Stack.push_back({Child, Child->GetChildCount() - 1});
      continue;
    }
    const TMindMapNode* N = F.Node;
    Stack.pop_back();
    // Skips the topic and its contained elements, but its children have been searched already.
    if (N == Exclude) continue;
    if (Contained == TContainedElements::ceInclude)
      if (TContainedElement* E = N->FindElementAt(Point, nullptr)) return E;
    if (N->HitTest(Point)) return const_cast<TMindMapNode*>(N);
  }
  return nullptr;
}

TMindMapNode* TMindMapNode::FindIndicatorAt(const TFloatPoint& Point) const {
  std::vector<const TMindMapNode*> Stack{this};
  while (!Stack.empty()) {
    const TMindMapNode* N = Stack.back();
    Stack.pop_back();
    TFloatRect R;
    // The walk goes down only through visible, expanded topics, so a collapsed or hidden topic
    // ends its branch and is tested for its own marker.
    if (N->IsVisible() && !N->FCollapsed) {
      for (TMindMapNode* Child : N->FChildren) Stack.push_back(Child);
    } else if (N->IsVisible()) {
      if (N->Selected) continue;
      R = TNodeDecorations(*N).GetCollapsedIndicatorRect();
      if (PointInRect(R, Point)) return const_cast<TMindMapNode*>(N);
    } else {
      // For a hidden topic the selection of its parent relation decides, not that of the topic.
      if (N->FParentRelation->Selected) continue;
      R = TNodeDecorations(*N).GetHiddenMarkerRect();
      if (PointInRect(R, Point)) return const_cast<TMindMapNode*>(N);
    }
  }
  return nullptr;
}

}  // namespace iw
