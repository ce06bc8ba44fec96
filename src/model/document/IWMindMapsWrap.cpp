// Word-wrap state of texts and the topic's wrap operations.
#include "model/document/IWMindMapsWrap.h"

#include <algorithm>

#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

// ---- TElementWordWrapState

void TElementWordWrapState::Start(TMindMapElement& Element, int WrapWidth, int MinimumWidth) {
  // The virtual calls made by Analyze reach the adapter, so its text element must be bound before
  // this runs.
  FElement = &Element;
  FWrapWidth = WrapWidth;
  FMinimumWidth = MinimumWidth;
  Analyze();
}

void TElementWordWrapState::Analyze() {
  // Both widths start at the minimum width and only grow from there, so an empty text reports the
  // minimum for each.
  FParagraphs.clear();
  SplitParagraphs(GetText(), FParagraphs);
  FNaturalWidth = FMinimumWidth;
  FSmallestWordWidth = FMinimumWidth;
  for (auto& P : FParagraphs) {
    // The callbacks capture this object. The paragraphs are its own members and copying is
    // deleted, so the pointer stays valid as long as they do.
    P->OnMeasure = [this](std::string_view Text) { return MeasureText(Text); };
    P->OnShape = [this](std::string_view Text) { return ShapeText(Text); };
    P->UpdateWidth();
    FNaturalWidth = std::max(FNaturalWidth, static_cast<int>(P->Width));
    const TParagraphWordScanner& Words = P->Words();
    int Smallest = 0;
    for (int I = 0; I < Words.GetWordCount(); ++I) Smallest = std::max(Smallest, Round(P->MeasureWords(I, I)));
    // A list mark must stay on the line of its first word, so the two are measured together.
    if (P->IsListItem && Words.GetWordCount() > 1) Smallest = std::max(Smallest, Round(P->MeasureWords(0, 1)));
    FSmallestWordWidth = std::max(FSmallestWordWidth, Smallest);
  }
}

std::string TElementWordWrapState::BuildWrappedText() const {
  std::string Text;
  bool First = true;
  for (const auto& P : FParagraphs) {
    // Empty paragraphs are dropped, so blank lines do not survive a wrap. First counts only kept
    // paragraphs, which avoids a leading line break.
    if (P->IsEmpty()) continue;
    if (!First) Text += "\r\n";
    Text += P->Wrap(FWrapWidth);
    First = false;
  }
  return Trim(Text);
}

void TElementWordWrapState::SetWrapWidth(int Width) {
  if (Width < 0) {
    FWrapWidth = -1;
    return;
  }
  const int W = std::max(Width, FMinimumWidth);
  // Compared after raising to the minimum: with a minimum of 40, asking for 10 and then 20 wraps
  // once.
  if (W == FWrapWidth) return;
  FWrapWidth = W;
  const std::string Wrapped = BuildWrappedText();
  // The built text uses CR LF, so it is normalised before the comparison. The paragraphs are not
  // split again after writing: a later, wider width still wraps the text as it was at Start.
  if (NormalizeLineBreaks(Wrapped) != GetText()) SetText(Wrapped);
}

// ---- TWordWrapState

namespace {
// The width a text is shown at before wrapping.
double ShownWidth(const TMindMapNode& Node) {
  return Node.GetTextSize().X;
}
double ShownWidth(const TMindMapText& Text) {
  return Text.GetExtent().X;
}
}  // namespace

template <class TElement>
TWordWrapState<TElement>::TWordWrapState(TElement& Element) : FTextElement(Element) {
  // The present width becomes the wrap width, so asking for that same width changes nothing.
  Start(Element, Round(ShownWidth(Element)), Round(Element.GetLineSize().X));
}

template <class TElement>
void TWordWrapState<TElement>::SetText(std::string_view Text) {
  FTextElement.SetText(Text, FTextElement.GetTextFormat());
}

template <class TElement>
double TWordWrapState<TElement>::MeasureText(std::string_view Text) {
  return FTextElement.MeasureText(Text).X;
}

template <class TElement>
std::unique_ptr<TShapedText> TWordWrapState<TElement>::ShapeText(std::string_view Text) {
  return FTextElement.ShapeText(Text);
}

template <class TElement>
std::string TWordWrapState<TElement>::GetText() const {
  return FTextElement.GetText();
}

template class TWordWrapState<TMindMapNode>;
template class TWordWrapState<TMindMapText>;

// ---- The topic's wrap operations

void TMindMapNode::SetWrapWidth(int Width) {
  // While loading, the width is only remembered; ApplyPendingWrapWidth uses it later.
  if (FLoading) {
    FPendingWrapWidth = Width;
    return;
  }
  if (FWordWrapState) FWordWrapState->SetWrapWidth(Width);
}

void TMindMapNode::ApplyPendingWrapWidth() {
  if (FPendingWrapWidth <= 0) return;
  const int Width = FPendingWrapWidth;
  // Cleared before the text changes, so a nested call finds nothing pending. The state below is
  // local and leaves FWordWrapState alone.
  FPendingWrapWidth = -1;
  TNodeWordWrapState State(*this);
  State.SetWrapWidth(Width);
}

TNodeWordWrapState& TMindMapNode::CreateWordWrapState() {
  // The old state goes before the new one reads the topic; references returned earlier become
  // invalid.
  FWordWrapState.reset();
  FWordWrapState = std::make_unique<TNodeWordWrapState>(*this);
  return *FWordWrapState;
}

void TMindMapNode::FreeWordWrapState() {
  FWordWrapState.reset();
}

int TMindMapNode::GetMaxWrapWidth() const {
  return FWordWrapState ? FWordWrapState->GetNaturalWidth() : Round(FTextSize.X);
}

int TMindMapNode::GetMinWrapWidth() const {
  return FWordWrapState ? FWordWrapState->GetSmallestWordWidth() : Round(FTextSize.X);
}

bool TMindMapNode::IsWrappable() const {
  const std::string Text = Trim(FText);
  return Utf16Length(Text) >= 6 && TextHasBreakChar(Text);
}

void TMindMapNode::ApplyDefaultWrap(TDefaultWrap When) {
  const bool Force = When == TDefaultWrap::dwAlways;
  Validate();
  const bool HasVisible =
      std::any_of(FText.begin(), FText.end(), [](char C) { return static_cast<unsigned char>(C) > ' '; });
  if (FTextSize.Y <= 0 || !HasVisible) return;
  const bool HasCR = FText.find('\r') != std::string::npos;
  // A forced wrap also accepts a text whose only break is a CR, so that it can be wrapped anew.
  if (!TextHasBreakChar(FText) && !(Force && HasCR)) return;
  double Ratio = FTextSize.X / FTextSize.Y;
  if (!Force && (Ratio <= 14 || HasCR)) return;
  TNodeWordWrapState State(*this);
  double Base = FTextSize.X;
  if (Force) {
    Base = State.GetNaturalWidth();
    // The line height is taken as at least 6, which also rules out a division by zero.
    Ratio = Base / std::max(FLineSize.Y, 6.0);
  }
  // Round gives an int, so the ratio counts in whole steps of 30. A text 600 wide and 20 high has
  // ratio 30: 1.2 / (1 + 2) * 600 = 240. At 580 wide the ratio is 29, the step is 0 and the width
  // becomes 348.
  State.SetWrapWidth(Round(1.2 / (Round(Ratio) / 30 + 2) * Base));
}

}  // namespace iw
