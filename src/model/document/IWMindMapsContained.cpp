// Free pictures and free texts contained in topics and relations.
#include "model/document/IWMindMapsContained.h"

#include <algorithm>
#include <cmath>

#include "foundation/HVStrUtils.h"
#include "model/basics/RelationPaths.h"
#include "model/basics/TextWrappers.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

namespace {
// Map units per picture pixel at scale 1 (8/15).
constexpr double ImageUnit = 0.5333333333333333;
// However the smaller side of a picture is raised, its larger side does not grow past this.
constexpr double MaxRaisedSide = 2000;
}  // namespace

// ---- TContainedElement: order among peers, leaving the container

int TContainedElement::FindNextPeerIndex() const {
  // An element outside a container has no order among peers, so the result is -1, the same as when
  // no peer follows.
  if (!FContainer) return -1;
  // Peers are elements on the same side of the nested-label test: nested labels are ordered among
  // themselves and everything else among the rest. In a container holding label, picture, label,
  // the next peer of index 0 is 2, past the picture.
  const bool Nested = IsNestedLabel(this);
  for (int I = GetIndex() + 1; I < FContainer->GetElementCount(); ++I)
    if (IsNestedLabel(FContainer->GetElement(I)) == Nested) return I;
  return -1;
}

int TContainedElement::FindPrevPeerIndex() const {
  if (!FContainer) return -1;
  const bool Nested = IsNestedLabel(this);
  // For the first element the loop starts at -1 and does not run, which gives the same -1 as
  // finding no peer.
  for (int I = GetIndex() - 1; I >= 0; --I)
    if (IsNestedLabel(FContainer->GetElement(I)) == Nested) return I;
  return -1;
}

// Moves to the place of the next peer, not simply one index on, so a single call can pass several
// elements of the other sort. With no peer ahead the container is not called.
void TContainedElement::MoveForward() {
  const int Index = FindNextPeerIndex();
  if (Index >= 0) FContainer->MoveElementToIndex(this, Index);
}

void TContainedElement::MoveBack() {
  const int Index = FindPrevPeerIndex();
  if (Index >= 0) FContainer->MoveElementToIndex(this, Index);
}

void TContainedElement::Detach() {
  if (FContainer) FContainer->RemoveElement(this);
}

// The old container carries out the move, so an element without one stays where it is.
// NewContainer is passed on unchecked.
void TContainedElement::MoveToContainer(TCompositeElement* NewContainer) {
  if (FContainer) FContainer->MoveElementTo(this, NewContainer);
}

// ---- TMindMapImage

TMindMapImage::TMindMapImage(TCompositeElement* Container, std::string_view ThumbnailKey, std::string_view ImageKey)
    : TContainedElement(Container) {
  // Needed although SetImageName follows: with two empty keys, or with no surface found, that call
  // ends before it reaches UpdateSize, and the map would not hear of the new element's size.
  UpdateSize();
  // The two keys change places here: the constructor takes the thumbnail first, SetImageName the
  // picture first.
  SetImageName(ImageKey, ThumbnailKey);
}

// The position is the centre of the shown picture. The size is the one after scaling and clipping;
// the rotation angle does not enter.
TFloatRect TMindMapImage::Bounds() const {
  const TFloatPoint P = Position();
  return {P.X - FShownSize.X / 2, P.Y - FShownSize.Y / 2, FShownSize.X, FShownSize.Y};
}

void TMindMapImage::CollectImageKeys(std::vector<std::string>& Keys) const {
  Keys.push_back(FImageKey);
  if (!FThumbnailKey.empty()) Keys.push_back(FThumbnailKey);
}

void TMindMapImage::NotifyContainer() {
  if (GetContainer()) GetContainer()->ElementChanged(this);
}

void TMindMapImage::SetImageName(std::string_view ImageKey, std::string_view ThumbnailKey) {
  if (ImageKey == FImageKey && ThumbnailKey == FThumbnailKey) return;
  FImageKey = ImageKey;
  FThumbnailKey = ThumbnailKey;
  // The link belongs to the picture being replaced. A caller that wants one must set it after this
  // call, as SetUpImage does in the content commands.
  FLink.clear();
  LoadSurface();
}

// Tries the thumbnail first and the picture itself when that yields no surface. Without a map or a
// match an empty surface is passed on, and a picture shown until then falls back to the 32 by 32
// size.
void TMindMapImage::LoadSurface() {
  TNamedPngSurfaceCache* Cache = FMap ? FMap->GetImageCache() : nullptr;
  TIconSurface Surface;
  if (Cache && !FThumbnailKey.empty()) Surface = Cache->GetSurface(FThumbnailKey);
  if (Cache && !Surface && !FImageKey.empty()) Surface = Cache->GetSurface(FImageKey);
  SetSurface(std::move(Surface));
}

void TMindMapImage::SetSurface(TIconSurface Surface) {
  // The same surface ends here, so a reload that finds nothing new neither measures again nor
  // tells the container.
  if (Surface == FSurface) return;
  FSurface = std::move(Surface);
  // The size comes before the notification, so the container already sees the new bounds.
  UpdateSize();
  NotifyContainer();
}

void TMindMapImage::SetScaleWithin(double Scale, double Lo, double Hi) {
  // A scale that is not a number (a damaged file) gives the default scale.
  const double Value = std::isnan(Scale) ? 1.0 : std::clamp(Scale, Lo, Hi);
  // The comparison uses the clamped value: asking for 50 when the scale is already at a limit of
  // 10 changes nothing.
  if (Value == FScale) return;
  FScale = Value;
  // This can raise FScale again for a small picture, so GetScale may afterwards return more than
  // was asked for.
  UpdateSize();
  NotifyContainer();
}

void TMindMapImage::SetScale(double Scale) {
  SetScaleWithin(Scale, 0.1, 10);
}

void TMindMapImage::SetDragScale(double Scale) {
  SetScaleWithin(Scale, 0.05, 100);
}

void TMindMapImage::SetClip(TImageClipShape Clip) {
  if (Clip == FClip) return;
  FClip = Clip;
  // Circle and square clips cut the shown size down to a square, so a new clip needs a new size,
  // unlike a new angle.
  UpdateSize();
  NotifyContainer();
}

void TMindMapImage::SetAngle(double Angle) {
  // An angle that is no finite number would leave the painter's context unusable.
  if (!std::isfinite(Angle) || Angle == FAngle) return;
  FAngle = Angle;
  NotifyContainer();
}

void TMindMapImage::SetPositionLocked(bool Value) {
  if (Value == FPositionLocked) return;
  FPositionLocked = Value;
  NotifyContainer();
}

void TMindMapImage::SetLink(std::string_view Link) {
  FLink = ReplaceChar(Trim(Link), '\\', '/');
}

void TMindMapImage::SetSource(const TImageSource* Source) {
  FSource = TImageSource::CreateCopy(Source);
}

int TMindMapImage::GetResolution() const {
  // 300 at scale 1, 150 at scale 2 and 600 at scale 0.5. The lower bound on the divisor rules out
  // a division by zero.
  return Round(300 / std::max(FScale, 0.01));
}

bool TMindMapImage::HasLinkTarget() const noexcept {
  return !FLink.empty() || (!FThumbnailKey.empty() && !FImageKey.empty());
}

bool TMindMapImage::IsLockedOrLarge() const noexcept {
  // Measured on the shown size: a picture of 400 by 400 pixels at scale 1 is about 213 units wide
  // and counts as large.
  return FPositionLocked || FShownSize.X > 192 || FShownSize.Y > 192;
}

// Derives the shown size and crop offset from the surface, scale and clip, and may write the scale
// back. Whatever changes one of these inputs must call it before notifying the container.
void TMindMapImage::UpdateSize() {
  if (!FSurface) {
    FShownSize = {32, 32};
    FCropOffset = {0, 0};
  } else {
    const double W = FSurface->GetWidth(), H = FSurface->GetHeight();
    double F = FScale * ImageUnit;
    const double MinSide = std::min(W, H), MaxSide = std::max(W, H);
    // The shorter side is kept at 24 units or more. A picture of 20 by 20 at scale 1 would be 10.7
    // units wide, so its factor is raised to 1.2 and its scale becomes 2.25.
    if (F * MinSide < 24) {
      // The divisor is at least 1 in case a side is 0. For 1000 by 2 pixels this gives 12, which
      // the next step limits to 2000 / 1000 = 2, so the picture is shown as 2000 by 4. Taking F
      // into that limit keeps it from shrinking a picture below the scale asked for.
      double Raised = 24 / std::max(MinSide, 1.0);
      // A sliver of a picture must not become a huge one.
      if (MaxSide > 0) Raised = std::min(Raised, std::max(F, MaxRaisedSide / MaxSide));
      F = Raised;
      // Written back so that GetScale and GetResolution agree with what is shown. The raised scale
      // stays in force when another surface is set later.
      FScale = F / ImageUnit;
    }
    FShownSize = {W * F, H * F};
    if (FClip == TImageClipShape::icsCircle || FClip == TImageClipShape::icsSquare) {
      const double Side = std::min(FShownSize.X, FShownSize.Y);
      // Centres the square, in scaled units, and must run before the size is overwritten: a
      // picture shown as 300 by 200 gets the offset 50, 0 and the size 200 by 200.
      FCropOffset = {(FShownSize.X - Side) / 2, (FShownSize.Y - Side) / 2};
      FShownSize = {Side, Side};
    } else {
      FCropOffset = {0, 0};
    }
  }
  if (FMap) FMap->ElementSizeChanged(this);
}

void TMindMapImage::ImageStoreChanged(std::string_view Key, TImageStoreChange Change) {
  // A replaced picture is loaded again, thumbnail still first, and a removed one clears the
  // surface; other changes to this key are ignored. If both keys are equal, this branch decides.
  if (Key == FImageKey) {
    if (Change == TImageStoreChange::iscReplaced)
      LoadSurface();
    else if (Change == TImageStoreChange::iscRemoved)
      SetSurface(nullptr);
  } else if (!FThumbnailKey.empty() && Key == FThumbnailKey) {
    // Reloads on whatever change, so that when the thumbnail is gone from the cache the full
    // picture takes its place.
    LoadSurface();
  }
}

// ---- TMindMapText

TMindMapText::TMindMapText(TCompositeElement* Container)
    : TContainedElement(Container),
      FStyle(std::make_unique<TTextStyle>(FMap ? &FMap->GetMapStyle().GetTextStyle() : nullptr)) {
  // Changes to the own style come back through this callback and mark the measured size as out of
  // date. It holds this object's address, so it must not outlive the text.
  FStyle->OnChange = [this](TElementStyle&) { StyleChanged(); };
}

TMindMapText::~TMindMapText() {
  // Cut off before the members are destroyed, so that the style cannot call into a half-destroyed
  // text.
  FStyle->OnChange = nullptr;
}

// Centred on the position, with the size from the last UpdateSize or PlaceAsNestedLabel; after an
// Invalidate it is out of date until the text is measured again.
TFloatRect TMindMapText::Bounds() const {
  const TFloatPoint P = Position();
  return {P.X - FSize.X / 2, P.Y - FSize.Y / 2, FSize.X, FSize.Y};
}

void TMindMapText::SetText(std::string_view Text, TTextFormat Format) {
  // The limit applies to the raw text, before trimming, so blanks at the ends count toward it.
  const std::string_view Kept = CutToTopicTextLimit(Text);
  if (Kept.size() < Text.size()) NoteTopicTextCut(FMap);
  std::string Normalized = Trim(NormalizeLineBreaks(Kept));
  // Compared after normalising, so a text that differs merely in blanks at its ends causes no
  // layout and no search update.
  if (Normalized == FText && Format == FTextFormat) return;
  FText = std::move(Normalized);
  FTextFormat = Format;
  // Done at once and not left to UpdateSize, so that the plain text is current when the map is
  // told that its searchable content changed.
  UpdatePlainText();
  Invalidate(tfTextChanged);
  if (FMap) FMap->SearchContentChanged();
}

void TMindMapText::UpdatePlainText() {
  FilterMarkupText(FTextFormat, FText, FPlainText);
}

void TMindMapText::SetNested(bool Value) {
  // The container test holds for both directions: outside a topic the flag cannot be switched off
  // either.
  if (Value == FNested || !AsMindMapNode(GetContainer())) return;
  FNested = Value;
  // A nested label may have been widened by PlaceAsNestedLabel. Marking it makes the next
  // UpdateSize bring back the natural width.
  if (!Value) Invalidate(tfStyleChanged);
  if (GetContainer()) GetContainer()->ElementChanged(this);
}

void TMindMapText::Invalidate(TTextFlags Flags) {
  // Comes before the early return, so the map's layout generation moves on even when the flags
  // were already set.
  if (TMindMap* Map = GetMap()) Map->LayoutGenerationChanged();
  if ((FInvalidFlags & Flags) == Flags) return;
  // The container hears of the first change after a measurement; later ones just add their flags.
  // A new text starts with tfTextChanged set, so it is not clean before its first UpdateSize.
  const bool WasClean = FInvalidFlags.Empty();
  FInvalidFlags |= Flags;
  if (WasClean && !FUpdating && GetContainer()) GetContainer()->ElementChanged(this);
}

void TMindMapText::StyleChanged() {
  Invalidate(tfStyleChanged);
}

void TMindMapText::PlaceAsNestedLabel(double Width, double Top) {
  // FNaturalWidth is left alone. GetTextRect uses the difference between the two widths to align
  // the text inside the widened label.
  FSize.X = std::max(Width, FNaturalWidth);
  // Positions are centres, hence the half height: a label 24 high with Top 40 is placed at 52.
  SetRelativePosition({0, Top + FSize.Y / 2});
}

TMindNodeStyleData& TMindMapText::MeasuringData() const {
  TMindNodeStyleData& Text = StyleManager().GetTextData();
  if (!FStyle->IsFontDefined()) return Text;
  // With an own font the style manager's shared data object is filled in for this text. Use the
  // result at once and do not keep it while other texts are measured.
  return StyleManager().GetPassiveData2().AssignWithStyles(Text, FStyle->GetFontStyles(), FStyle->GetFontSize());
}

TFloatPoint TMindMapText::MeasureText(std::string_view Text) {
  TMindNodeStyleData& Data = MeasuringData();
  TFloatPoint Size = Data.MeasureText(Text);
  FLineSize = Data.GetLineSize();
  // Slanted letters reach past the measured width, so a sixth of the line height is added: 3 units
  // for a line of 18.
  if (Data.GetFontStyles().Contains(TFontStyle::fsItalic)) Size.X += FLineSize.Y / 6;
  return Size;
}

std::unique_ptr<TShapedText> TMindMapText::ShapeText(std::string_view Text) {
  TMindNodeStyleData& Data = MeasuringData();
  std::unique_ptr<TShapedText> Shaped = Data.ShapeText(Text);
  if (!Shaped) return nullptr;
  FLineSize = Data.GetLineSize();
  // The same italic allowance as in MeasureText; without it wrapped lines would be judged narrower
  // than they are measured later.
  if (Data.GetFontStyles().Contains(TFontStyle::fsItalic)) Shaped->Extra += FLineSize.Y / 6;
  return Shaped;
}

void TMindMapText::UpdateSize() {
  // Without an Invalidate since the last run nothing is measured. FUpdating turns away calls that
  // come back from the container or the map during the notifications below.
  if (FInvalidFlags.Empty() || FUpdating) return;
  FUpdating = true;
  // Clears the flag on leaving by an exception too; otherwise the text would never be measured
  // again.
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } Guard{FUpdating};
  UpdatePlainText();
  FExtent = MeasureText(FPlainText);
  // An empty or very short text still takes up the room of the font's line size.
  FExtent.X = std::max(FExtent.X, FLineSize.X);
  FExtent.Y = std::max(FExtent.Y, FLineSize.Y);
  // Adds room around the text, with a minimum of 24 each way: an extent of 90 by 18 with a line
  // height of 18 gives 100.5 by 24. The width a nested label was stretched to is lost here and
  // must be set again by PlaceAsNestedLabel.
  FSize = {std::max(FExtent.X + 6 + FLineSize.Y / 4, 24.0), std::max(FExtent.Y + 6, 24.0)};
  FNaturalWidth = FSize.X;
  if (FNested && GetContainer()) GetContainer()->ElementChanged(this);
  if (FMap) FMap->ElementSizeChanged(this);
  // Cleared last: while the flags are still set, an Invalidate from the callbacks above does not
  // notify the container again.
  FInvalidFlags = {};
}

TFloatRect TMindMapText::GetTextRect() const {
  const TFloatPoint P = Position();
  TFloatRect Rect = {P.X - FExtent.X / 2, P.Y - FExtent.Y / 2, FExtent.X, FExtent.Y};
  if (!FNested) return Rect;
  // Zero or negative, as a label is never narrower than its natural width. Widened from 80 to 120
  // it is -20: left-aligned text moves 20 to the left, right-aligned text 20 to the right, and
  // centred text stays.
  const double Shift = (FNaturalWidth - FSize.X) / 2;
  const TStyleTextAlign Align = GetEffectiveAlign();
  if (Align == staLeft)
    Rect.Left += Shift;
  else if (Align == staRight)
    Rect.Left -= Shift;
  return Rect;
}

TStyleTextAlign TMindMapText::GetEffectiveAlign() const {
  TStyleTextAlign Align = FStyle->GetAlign();
  // A nested label without an alignment of its own follows its topic if the preference allows it.
  // Should the topic give automatic too, the last line settles on centred.
  if (Align == staAuto && EditorPreferences().AutoTextAlignment && FNested)
    if (const TMindMapNode* Topic = AsMindMapNode(GetContainer())) Align = Topic->GetEffectiveAlign();
  return Align == staAuto ? staCenter : Align;
}

TColor TMindMapText::GetFillColor() const {
  const TColor C = FStyle->GetFillColor();
  return C == clDefault ? clNone : C;
}

TColor TMindMapText::GetTextColor() const {
  const TColor C = FStyle->GetTextColor();
  if (C != clDefault) return C;
  TStyleSheet* Sheet = FMap ? FMap->GetStyleSheet() : nullptr;
  // Without a style sheet or colour scheme clDefault itself is returned, so callers must be ready
  // for it.
  return Sheet && Sheet->GetColorScheme() ? Sheet->GetColorScheme()->TextColor : C;
}

double TMindMapText::GetFontSize() const {
  if (FStyle->IsFontDefined()) return FStyle->GetFontSize();
  return StyleManager().GetTextData().GetFontSize();
}

TFontStyles TMindMapText::GetFontStyles() const {
  if (FStyle->IsFontDefined()) return FStyle->GetFontStyles();
  return StyleManager().GetTextData().GetFontStyles();
}

std::unique_ptr<TTextStyle> TMindMapText::GetEffectiveStyle() const {
  auto Result = std::make_unique<TTextStyle>();
  TTextStyle& Style = *Result;
  // Declared after Result, so it ends first. It refers to the style object and not to the pointer,
  // and so stays valid when Result is moved out by the return.
  TStyleUpdate Update(Style);
  // Comes before the setters below, which replace the copied values with the effective ones.
  Style.Assign(*FStyle);
  Style.SetFillColor(GetFillColor());
  Style.SetTextColor(GetTextColor());
  if (!FStyle->IsAssigned(TTextStyleAttr::tsaFont)) {
    const TMindNodeStyleData& Data = StyleManager().GetTextData();
    Style.SetFontStyles(Data.GetFontStyles());
    Style.SetFontSize(Data.GetFontSize());
  }
  return Result;
}

void TMindMapText::SetColor(TColor Color) {
  TStyleUpdate Update(*FStyle);
  // Unlike SetColors this does not skip clDefault: it becomes an own value, which GetFillColor
  // reports as no fill.
  FStyle->SetAssigned(TTextStyleAttr::tsaFillColor, true);
  FStyle->SetFillColor(Color);
}

void TMindMapText::SetColors(TColor Fill, TColor Text) {
  TStyleUpdate Update(*FStyle);
  if (Fill != clDefault) {
    FStyle->SetAssigned(TTextStyleAttr::tsaFillColor, true);
    FStyle->SetFillColor(Fill);
  }
  if (Text != clDefault) {
    FStyle->SetAssigned(TTextStyleAttr::tsaTextColor, true);
    FStyle->SetTextColor(Text);
  }
}

void TMindMapText::ApplyStyle(const TElementStyle& Style) {
  // A style of another element kind is passed over silently, so one style can be applied to a
  // mixed selection.
  if (const auto* Source = dynamic_cast<const TTextStyle*>(&Style)) FStyle->Merge(*Source);
}

void TMindMapText::ClearStyleValues(const TElementStyleAttrs& Attrs) {
  FStyle->SetAssigned(Attrs.Text, false);
}

void TMindMapText::ClearStyle() {
  FStyle->SetAssignedFlags({});
}

// ---- Word wrap of free texts

bool TMindMapText::IsWrappable() const {
  const std::string Text = Trim(FText);
  // Counts UTF-16 units after trimming, not bytes: two accented letters, a space and two more are
  // 5 units and too short, though they take 9 bytes.
  return Utf16Length(Text) >= 6 && TextHasBreakChar(Text);
}

void TMindMapText::SetWrapWidth(int Width) {
  if (FWordWrapState) FWordWrapState->SetWrapWidth(Width);
}

TTextWordWrapState& TMindMapText::CreateWordWrapState() {
  // The old state goes first. A plain assignment would build the new one on this text while the
  // old one still existed.
  FWordWrapState.reset();
  FWordWrapState = std::make_unique<TTextWordWrapState>(*this);
  return *FWordWrapState;
}

void TMindMapText::FreeWordWrapState() {
  FWordWrapState.reset();
}

int TMindMapText::GetMaxWrapWidth() const {
  // Without a state the greatest and the smallest width are both the measured one, which leaves no
  // range to wrap in.
  return FWordWrapState ? FWordWrapState->GetNaturalWidth() : Round(FExtent.X);
}

int TMindMapText::GetMinWrapWidth() const {
  return FWordWrapState ? FWordWrapState->GetSmallestWordWidth() : Round(FExtent.X);
}

void TMindMapText::ApplyDefaultWrap(TDefaultWrap When) {
  const bool Force = When == TDefaultWrap::dwAlways;
  // The ratio and width below come from the extent, so it has to be current.
  UpdateSize();
  const bool HasVisible =
      std::any_of(FText.begin(), FText.end(), [](char C) { return static_cast<unsigned char>(C) > ' '; });
  // Blanks and control characters alone are not wrapped. The cast to unsigned above makes the
  // bytes of non-ASCII letters count as visible.
  if (FExtent.Y <= 0 || !HasVisible) return;
  const bool HasCR = FText.find('\r') != std::string::npos;
  // With nowhere to break, the work goes on just for a forced wrap of a text that already has line
  // breaks.
  if (!TextHasBreakChar(FText) && !(Force && HasCR)) return;
  double Ratio = FExtent.X / FExtent.Y;
  // Unless forced, a text is left alone when it is at most 14 times as wide as high or already has
  // line breaks.
  if (!Force && (Ratio <= 14 || HasCR)) return;
  TTextWordWrapState State(*this);
  double Base = FExtent.X;
  if (Force) {
    // The extent of a text already broken into lines says little about its length, so a forced
    // wrap starts from the natural width and a single line's height.
    Base = State.GetNaturalWidth();
    Ratio = Base / std::max(FLineSize.Y, 6.0);
  }
  // The longer the text, the smaller the share of its width given to a line: 600 by 20 has ratio
  // 30 and wraps at 1.2 / 3 * 600 = 240, while 1200 by 20 has ratio 60 and wraps at 1.2 / 4 * 1200
  // = 360.
  State.SetWrapWidth(Round(1.2 / (Round(Ratio) / 30 + 2) * Base));
}

// ---- Call-out geometry

bool CalcCalloutGeometry(const TMindMapText& Text, TCalloutGeometry& Geometry) {
  const TTextCalloutStyle Kind = Text.GetStyle().GetCallout();
  TCompositeElement* Container = Text.GetContainer();
  if ((Kind != tcsTapered && Kind != tcsLine) || !Container) return false;
  const TFloatRect B = Text.Bounds();
  const double L = B.Left, T = B.Top, W = B.Width, H = B.Height;
  const TFloatPoint U = Text.Position();
  const TFloatPoint A = Text.IsNested() ? TFloatPoint{L - 6, T + H / 4} : Container->Position();
  Geometry.Anchor = A;

  // 0 means the anchor lies left of or above the bubble, 1 within its span, 2 right of or below
  // it. Two ones put it inside, where no tail can be drawn.
  const int HC = A.X < L ? 0 : (A.X > L + W ? 2 : 1);
  const int VC = A.Y < T ? 0 : (A.Y > T + H ? 2 : 1);
  if (HC == 1 && VC == 1) return false;
  int Side;
  if (HC == 1) {
    Side = VC == 0 ? 0 : 2;
  } else if (VC == 1) {
    Side = HC == 2 ? 1 : 3;
  } else {
    // A corner: the side that faces the anchor more squarely.
    const TFloatPoint Ph{U.X + (HC == 0 ? -W / 6 : W / 6), VC == 0 ? T : T + H};
    const TFloatPoint Pv{HC == 0 ? L : L + W, U.Y + (VC == 0 ? -H / 6 : H / 6)};
    const double DH = std::hypot(Ph.X - A.X, Ph.Y - A.Y), DV = std::hypot(Pv.X - A.X, Pv.Y - A.Y);
    // Compares how flat the line to the top or bottom point is with how steep the line to the side
    // point is. For a bubble of 120 by 24 centred on 0, 0 and an anchor at 200, 40 the shares are
    // 0.99 and 0.25, so the tail leaves on the right.
    const double AH = DH > 0 ? std::abs(Ph.X - A.X) / DH : 0, BV = DV > 0 ? std::abs(Pv.Y - A.Y) / DV : 0;
    if (AH > BV)
      Side = HC == 2 ? 1 : 3;
    else
      Side = VC == 0 ? 0 : 2;
  }
  Geometry.Side = Side;

  TFloatPoint Q;
  switch (Side) {
    case 0:
    case 2:
      // The base sits a sixth of the width off the middle, toward the anchor: 20 units for a
      // bubble 120 wide. An anchor exactly in line with the middle counts as right.
      Q = {U.X + (A.X >= U.X ? 1 : -1) * W / 6, Side == 0 ? T : T + H};
      Geometry.HalfBase = Side == 0 ? TFloatPoint{-5, 0} : TFloatPoint{5, 0};
      break;
    default:
      Q = {Side == 3 ? L : L + W, U.Y + (A.Y >= U.Y ? 1 : -1) * H / 6};
      Geometry.HalfBase = Side == 1 ? TFloatPoint{0, -5} : TFloatPoint{0, 5};
      break;
  }
  Geometry.Base = Q;

  const double Distance = std::hypot(A.X - Q.X, A.Y - Q.Y);
  // Also keeps a distance of zero out of the divisions below. A nested label 24 high ends here,
  // its anchor being about 6.3 units from the base.
  if (Distance <= 20) {
    Geometry.Tip = A;
    return true;
  }
  const TFloatPoint P20{Q.X + (A.X - Q.X) * 20 / Distance, Q.Y + (A.Y - Q.Y) * 20 / Distance};
  // The box the tail should not run into: 5 units around the anchor, or for a topic its bounds
  // widened by 5 on each side.
  TFloatRect Box{A.X - 5, A.Y - 5, 10, 10};
  if (const TMindMapNode* Topic = AsMindMapNode(Container)) {
    const TFloatRect R = Topic->Bounds();
    Box = {R.Left - 5, R.Top - 5, R.Width + 10, R.Height + 10};
  }
  if (PointInRect(Box, P20)) {
    Geometry.Tip = P20;
  } else {
    TRelationPath Line;
    Line.InitLine(Q, A);
    Geometry.Tip = Line.GetTargetTip(Box).Point;
  }
  return true;
}

}  // namespace iw
