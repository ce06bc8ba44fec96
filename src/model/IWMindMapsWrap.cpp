// Word-wrap state of texts and the topic's wrap operations.
#include "model/IWMindMapsWrap.h"

#include <algorithm>

#include "model/IWMindMapsNodes.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

// ---- TElementWordWrapState

void TElementWordWrapState::Start(TMindMapElement& Element) {
  // Init has to come first: it sets the minimum width and the topic that Analyze measures with.
  Init(Element);
  Analyze();
}

void TElementWordWrapState::Analyze() {
  FParagraphs.clear();
  SplitParagraphs(GetText(), FParagraphs);
  // Both widths start at the minimum, so neither can fall below it, even for an empty text.
  FNaturalWidth = FMinimumWidth;
  FSmallestWordWidth = FMinimumWidth;
  for (auto& P : FParagraphs) {
    // Paragraphs measure through the element's own MeasureText, so the callback has to be in place
    // before UpdateWidth. It captures this, which is fine because the state owns its paragraphs.
    P->OnMeasure = [this](std::string_view Text) { return MeasureText(Text); };
    P->UpdateWidth();
    FNaturalWidth = std::max(FNaturalWidth, static_cast<int>(P->Width));
    const TParagraphWordScanner& Words = P->Words();
    int Smallest = 0;
    for (int I = 0; I < Words.GetWordCount(); ++I)
      Smallest = std::max(Smallest, Round(P->Measure(Words.JoinWords(I, I))));
    // A list item's mark stays with its first word, so the two are measured as one: if they need
    // 52 together and the longest single word 45, the limit is 52.
    if (P->IsListItem && Words.GetWordCount() > 1)
      Smallest = std::max(Smallest, Round(P->Measure(Words.JoinWords(0, 1))));
    FSmallestWordWidth = std::max(FSmallestWordWidth, Smallest);
  }
}

std::string TElementWordWrapState::BuildWrappedText() const {
  std::string Text;
  bool First = true;
  for (const auto& P : FParagraphs) {
    // Empty paragraphs are dropped and First changes only after a real one, so no break leads the
    // text.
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
  // For a topic the wrap width starts at the current text width, so asking for that same width
  // leaves the text alone.
  if (W == FWrapWidth) return;
  FWrapWidth = W;
  const std::string Wrapped = BuildWrappedText();
  // The built text uses CR LF, so it is normalised before comparing; otherwise a text that is
  // already wrapped this way could be written back needlessly.
  if (NormalizeLineBreaks(Wrapped) != GetText()) SetText(Wrapped);
}

// ---- TNodeWordWrapState

TNodeWordWrapState::TNodeWordWrapState(TMindMapNode& Node) {
  // Called here and not in the base constructor, where virtual calls would not yet reach the
  // overrides below.
  Start(Node);
}

void TNodeWordWrapState::Init(TMindMapElement& Element) {
  TElementWordWrapState::Init(Element);
  FNode = static_cast<TMindMapNode*>(&Element);
  FWrapWidth = Round(FNode->GetTextSize().X);
  FMinimumWidth = Round(FNode->GetLineSize().X);
}

void TNodeWordWrapState::SetText(std::string_view Text) {
  // Passing the current format back keeps it unchanged by wrapping.
  FNode->SetText(Text, FNode->GetTextFormat());
}

double TNodeWordWrapState::MeasureText(std::string_view Text) {
  return FNode->MeasureText(Text).X;
}

std::string TNodeWordWrapState::GetText() const {
  return FNode->GetText();
}

// ---- The topic's wrap operations

void TMindMapNode::SetWrapWidth(int Width) {
  // During loading the width is only remembered; ApplyPendingWrapWidth carries it out later.
  // Otherwise this needs a state from CreateWordWrapState and does nothing without one.
  if (FLoading) {
    FPendingWrapWidth = Width;
    return;
  }
  if (FWordWrapState) FWordWrapState->SetWrapWidth(Width);
}

void TMindMapNode::ApplyPendingWrapWidth() {
  if (FPendingWrapWidth <= 0) return;
  const int Width = FPendingWrapWidth;
  // Cleared before wrapping, so the same width is not applied twice.
  FPendingWrapWidth = -1;
  TNodeWordWrapState State(*this);
  State.SetWrapWidth(Width);
}

TNodeWordWrapState& TMindMapNode::CreateWordWrapState() {
  // Freed first, since the assignment below would otherwise build the new state while the old one
  // still exists.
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

// Needs at least six UTF-16 units after trimming, plus a place to break.
bool TMindMapNode::IsWrappable() const {
  const std::string Text = Trim(FText);
  return Utf16Length(Text) >= 6 && TextHasBreakChar(Text);
}

void TMindMapNode::ApplyDefaultWrap(bool Force) {
  Validate();
  const bool HasVisible =
      std::any_of(FText.begin(), FText.end(), [](char C) { return static_cast<unsigned char>(C) > ' '; });
  if (FTextSize.Y <= 0 || !HasVisible) return;
  const bool HasCR = FText.find('\r') != std::string::npos;
  if (!TextHasBreakChar(FText) && !(Force && HasCR)) return;
  double Ratio = FTextSize.X / FTextSize.Y;
  // Unless forced, only a text more than 14 times as wide as high and without a CR is wrapped.
  if (!Force && (Ratio <= 14 || HasCR)) return;
  TNodeWordWrapState State(*this);
  double Base = FTextSize.X;
  if (Force) {
    // Existing breaks make the text size narrower, so a forced wrap starts from the widest
    // paragraph on one line instead.
    Base = State.GetNaturalWidth();
    Ratio = Base / std::max(FLineSize.Y, 6.0);
  }
  // The division by 30 is an integer one, so the share shrinks in steps: ratios 15 to 29 give 0.6
  // of the base, 30 to 59 give 0.4. A text 900 wide and 30 high has ratio 30 and is wrapped at
  // 360.
  State.SetWrapWidth(Round(1.2 / (Round(Ratio) / 30 + 2) * Base));
}

}  // namespace iw
