// The places of a topic's decorations, from its measured sizes and its position.
#include "model/document/NodeDecorations.h"

#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"

namespace iw {

namespace {

// Works out where a topic's decorations lie from its centre and measured sizes. The text rectangle
// is the anchor of the row: check box, number, icon, link and voice memo are placed by stepping
// left or right from it, so their widths and gaps must equal those GetTextRect reserves. Picture,
// text and date badge are stacked around the centre with gaps of 4, and each method computes its
// own share of that stack, so a change to one gap has to be made in all of them.
TFloatRect CenteredSquare(const TFloatPoint& Center, double Side) {
  return {Center.X - Side / 2, Center.Y - Side / 2, Side, Side};
}

}  // namespace

TFloatRect TNodeDecorations::GetTextRect() const {
  const TMindMapNode& N = *FNode;
  const TStyleTextAlign A = N.GetEffectiveAlign();
  // D1 is the width reserved left of the text, D2 the width right of it. Left-aligned text is
  // placed from the left edge and needs only D1, right-aligned text only D2, centred text both.
  double D1 = 0, D2 = 0;
  if (A != staRight) {
    if (N.HasCheckbox()) D1 += 23;
    if (N.ShowsNumberInside()) D1 += N.GetNumberingWidth() + 5;
    if (N.GetIcon()) D1 += N.IconSize().X + 5;
  }
  if (A != staLeft) {
    if (N.HasLink()) D2 += N.LinkIconSize().X + 5;
    if (N.HasVoiceMemo()) D2 += 21;
  }
  const TFloatPoint C = N.Position();
  const TFloatPoint& Size = N.GetSize();
  const TFloatPoint& TextSize = N.GetTextSize();
  const double Italic = N.GetItalicExtraWidth();
  double Left;
  switch (A) {
    case staLeft:
      Left = C.X - Size.X / 2 + N.GetHorizontalInset() + D1;
      break;
    case staRight:
      Left = C.X + Size.X / 2 - TextSize.X - N.GetHorizontalInset() - D2;
      break;
    default:
      // Centres the whole row, not the text alone: with a check box (D1 = 23) and a voice memo (D2
      // = 21) the text moves 1 to the right.
      Left = (D1 - D2) / 2 + C.X - TextSize.X / 2;
      break;
  }
  if (Italic > 0) Left -= A == staRight ? Italic : Italic / 2;
  double Top = C.Y - TextSize.Y / 2;
  // The picture lies above the text, so the text goes down by half the picture's height and half
  // the gap. The date badge below pushes it up in the same way, and nested labels lift the whole
  // stack by half their height.
  if (N.HasEmbeddedImage()) {
    Top += N.EmbeddedImageSize().Y / 2;
    if (!N.IsImageOnly()) Top += 2;
  }
  if (N.HasDate()) Top -= (N.GetDateBadgeSize().Y + 4) / 2;
  if (N.HasNestedLabels()) Top -= N.GetNestedLabelsHeight() / 2;
  return {Left, Top, TextSize.X, TextSize.Y};
}

TFloatPoint TNodeDecorations::GetTextOrigin() const {
  TFloatRect R = GetTextRect();
  return {R.Left, R.Top};
}

TFloatPoint TNodeDecorations::GetCheckboxPos() const {
  TFloatRect R = GetTextRect();
  // From left to right the row reads icon, check box, number, text, so the number's width is
  // stepped over first.
  double X = R.Left - 23;
  if (FNode->ShowsNumberInside()) X -= FNode->GetNumberingWidth() + 5;
  return {X, R.Top + R.Height / 2 - 8};
}

TFloatPoint TNodeDecorations::GetNumberingPos() const {
  TFloatRect R = GetTextRect();
  return {R.Left - (FNode->GetNumberingWidth() + 5), R.Top + R.Height / 2 - FNode->GetNumberingHeight() / 2};
}

TFloatPoint TNodeDecorations::GetIconPos() const {
  TFloatRect R = GetTextRect();
  // With a number 10 wide, a check box and an icon 16 wide, X is 15 + 23 + 21 = 59 left of the
  // text.
  double X = R.Left;
  if (FNode->ShowsNumberInside()) X -= FNode->GetNumberingWidth() + 5;
  if (FNode->HasCheckbox()) X -= 23;
  const TFloatPoint S = FNode->IconSize();
  X -= S.X + 5;
  return {X, R.Top + R.Height / 2 - S.Y / 2};
}

TFloatPoint TNodeDecorations::GetLinkIconPos() const {
  TFloatRect R = GetTextRect();
  return {R.Right() + 5, R.Top + R.Height / 2 - FNode->LinkIconSize().Y / 2};
}

TFloatPoint TNodeDecorations::GetVoiceMemoPos() const {
  TFloatRect R = GetTextRect();
  // The link icon, when there is one, stands between the text and the voice memo.
  double X = R.Right() + 5;
  if (FNode->HasLink()) X += FNode->LinkIconSize().X + 5;
  return {X, R.Top + R.Height / 2 - 8};
}

TFloatRect TNodeDecorations::GetEmbeddedImageRect() const {
  const TMindMapNode& N = *FNode;
  if (!N.HasEmbeddedImage()) {
    // Without a picture the result has no size but still a usable origin, the text's corner.
    const TFloatPoint O = GetTextOrigin();
    return {O.X, O.Y, 0, 0};
  }
  const TFloatPoint C = N.Position();
  const TFloatPoint S = N.EmbeddedImageSize();
  const double H = N.DecoratedTextHeight();
  double Top = C.Y - S.Y / 2;
  // For a picture 40 high, text 20 and a badge 16, without labels, the picture spans -42 to -2
  // around the centre, the text 2 to 22 and the badge 26 to 42.
  if (H > 0 || N.HasDate() || N.HasNestedLabels()) Top -= (H + 4) / 2;
  if (N.HasDate()) {
    Top -= N.GetDateBadgeSize().Y / 2;
    if (H > 0) Top -= 2;
  }
  if (N.HasNestedLabels()) Top -= N.GetNestedLabelsHeight() / 2;
  return {C.X - S.X / 2, Top, S.X, S.Y};
}

TFloatPoint TNodeDecorations::GetEmbeddedImageOrigin() const {
  TFloatRect R = GetEmbeddedImageRect();
  return {R.Left, R.Top};
}

TFloatRect TNodeDecorations::GetDateRect() const {
  const TMindMapNode& N = *FNode;
  const TFloatPoint C = N.Position();
  const TFloatPoint& Badge = N.GetDateBadgeSize();
  const double H = N.DecoratedTextHeight();
  double Top = C.Y - Badge.Y / 2;
  if (H > 0) Top += (H + 4) / 2;
  if (N.HasEmbeddedImage()) Top += (N.EmbeddedImageSize().Y + 4) / 2;
  if (N.HasNestedLabels()) Top -= N.GetNestedLabelsHeight() / 2;
  return {C.X - Badge.X / 2, Top, Badge.X, Badge.Y};
}

double TNodeDecorations::GetContentBottom() const {
  const TMindMapNode& N = *FNode;
  // Half the text height, then half of each other part with its gap: text 20, picture 40 and badge
  // 16 give 10 + 22 + 10 = 42, the lower edge of the badge.
  double Result = N.DecoratedTextHeight() / 2;
  if (N.HasEmbeddedImage()) Result += (N.EmbeddedImageSize().Y + 4) / 2;
  if (N.HasDate()) Result += (N.GetDateBadgeSize().Y + 4) / 2;
  if (N.HasNestedLabels()) Result -= N.GetNestedLabelsHeight() / 2;
  return Result;
}

double TNodeDecorations::GetContentBottomY() const {
  return FNode->Position().Y + GetContentBottom() + 5;
}

TFloatRect TNodeDecorations::GetCollapsedIndicatorRect() const {
  const TFloatPoint C = FNode->Position();
  // The square touches the topic's side from outside: for a topic 100 wide its centre is 58 from
  // the topic's centre, to the left for direction 1 and to the right for -1.
  return CenteredSquare({C.X - FNode->GetDirection() * (FNode->GetSize().X + 16) / 2, C.Y}, 16);
}

TFloatRect TNodeDecorations::GetHiddenMarkerRect() const {
  // Centred on the end of the parent relation's path, so it is only as current as that path.
  return CenteredSquare(FNode->GetParentRelation().GetPath().GetEndPoint(), 16);
}

}  // namespace iw
