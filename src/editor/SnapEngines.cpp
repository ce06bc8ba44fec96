/*
 * Works out where a dragged topic should land, and keeps the options that steer it. Snap first
 * decides whether snapping applies, then aligns the proposed point with nearby topics if guide
 * lines are active, or rounds it to the grid if they are not. Alignment treats each axis
 * separately, falls back to the grid on an axis without a match, and records the lines to draw. An
 * engine without options of its own uses the shared ones, which are created on first use. The
 * options report their changes through one hook, held back while an update is open.
 */
#include "editor/SnapEngines.h"

#include <cmath>
#include <string_view>

#include "editor/EditorServices.h"
#include "foundation/Dictionaries.h"
#include "foundation/PropInfo.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Loading and saving share this list, so a stored set reads back by the names it was written with.
const std::vector<std::string_view>& GuideLineNames() {
  static const std::vector<std::string_view> Names{"guideLeft", "guideCenterX", "guideRight",
                                                   "guideTop",  "guideCenterY", "guideBottom"};
  return Names;
}

constexpr double SnapTolerance = 8;
constexpr double CandidateRange = 1000;

}  // namespace

void TSnapEngineOptions::EndUpdate() {
  // Only the outermost EndUpdate reports, and it does so even if no value changed; an unmatched
  // call is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TSnapEngineOptions::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(*this);
}

void TSnapEngineOptions::SetSnapEnabled(bool Value) {
  if (Value == FSnapEnabled) return;
  FSnapEnabled = Value;
  Changed();
}

void TSnapEngineOptions::SetActiveGuideLines(TGuideLines Value) {
  if (Value == FActiveGuideLines) return;
  FActiveGuideLines = Value;
  Changed();
}

void TSnapEngineOptions::SetGridSize(int Size) {
  // Sizes are held between 8 and 100, which also keeps the divisor in SnapToGrid above zero.
  if (Size <= 8) Size = 8;
  if (Size >= 100) Size = 100;
  if (Size == FGridSize) return;
  FGridSize = Size;
  // Integer half, so a size of 15 gives 7: a remainder of 7 goes towards zero and 8 goes away from
  // it.
  FHalfGrid = Size / 2;
  Changed();
}

// The three options report as one change at EndUpdate. A missing value keeps the current one, and
// an empty guide line text leaves the set as it is.
void TSnapEngineOptions::LoadSettings(const TDictionary& Values) {
  BeginUpdate();
  SetSnapEnabled(Values.GetBool(SnapEnabledValue, FSnapEnabled));
  if (const std::string& Text = Values.GetValue(ActiveGuideLinesValue); !Text.empty())
    SetActiveGuideLines(TGuideLines::FromBits(TextToSet(GuideLineNames(), Text)));
  SnapToGridEnabled = Values.GetBool(SnapGridValue, SnapToGridEnabled);
  SetGridSize(Values.GetInteger(GridSizeValue, FGridSize));
  EndUpdate();
}

void TSnapEngineOptions::SaveSettings(TDictionary& Values) const {
  Values.AddBool(SnapEnabledValue, FSnapEnabled);
  Values.AddIfNotEmpty(ActiveGuideLinesValue,
                       SetToText(static_cast<uint32_t>(FActiveGuideLines.Bits()), GuideLineNames()));
  Values.AddBool(SnapGridValue, SnapToGridEnabled);
  Values.AddInteger(GridSizeValue, FGridSize);
}

// Rounds by the remainder of the absolute value, so both signs behave alike. With a grid of 20, 30
// has remainder 10 and goes to 20, 31 goes to 40, and -31 goes to -40.
double TSnapEngineOptions::SnapToGrid(double V) const noexcept {
  const int M = Round(std::fabs(V)) % FGridSize;
  const int Q = Round(V) / FGridSize;
  if (M <= FHalfGrid) return double(Q) * FGridSize;
  return V >= 0 ? double(Q + 1) * FGridSize : double(Q - 1) * FGridSize;
}

TSnapEngineOptions& SnapEngineOptions() {
  std::unique_ptr<TSnapEngineOptions>& Slot = EditorServices().SnapOptions;
  if (!Slot) Slot = std::make_unique<TSnapEngineOptions>();
  return *Slot;
}

TSnapEngine::TSnapEngine(const TSnapEngineOptions* Options) : FOptions(Options) {}

const TSnapEngineOptions& TSnapEngine::Options() const noexcept {
  return FOptions ? *FOptions : SnapEngineOptions();
}

TFloatPoint TSnapEngine::Snap(const TMindMap& Map, const TMindMapNode* Node, const TFloatPoint& Proposed,
                              TShiftState Shift) {
  const TSnapEngineOptions& O = Options();
  // Ctrl reverses the option: it suspends snapping that is on and turns on snapping that is off.
  const bool Wanted = O.SnapEnabled() != Shift.Contains(TShiftStateItem::ssCtrl);
  if (!Wanted || (Node && Node->IsAutoLayout())) {
    ClearGuideLines();
    return Proposed;
  }
  if (!O.ActiveGuideLines().Empty()) return SnapToGuideLines(Map, Node, Proposed);
  if (O.SnapToGridEnabled) return {O.SnapToGrid(Proposed.X), O.SnapToGrid(Proposed.Y)};
  return Proposed;
}

TFloatPoint TSnapEngine::SnapToGuideLines(const TMindMap& Map, const TMindMapNode* Node, const TFloatPoint& P) {
  using enum TGuideLine;
  const TSnapEngineOptions& O = Options();
  const TGuideLines Active = O.ActiveGuideLines();
  TFloatPoint Snapped = P;
  ClearGuideLines();
  const TFloatPoint NodeSize = Node ? Node->GetSize() : TFloatPoint{0, 0};

  // One pass per axis: A is the aligned axis (X for a vertical guide), B the other one.
  enum class TKind : uint8_t { kNone, kLow, kCenter, kHigh };
  auto Axis = [&](bool Vertical) {
    const TGuideLine Low = Vertical ? guideLeft : guideTop;
    const TGuideLine Center = Vertical ? guideCenterX : guideCenterY;
    const TGuideLine High = Vertical ? guideRight : guideBottom;
    if (!Active.Contains(Low) && !Active.Contains(Center) && !Active.Contains(High)) return;
    auto A = [Vertical](const TFloatPoint& Pt) { return Vertical ? Pt.X : Pt.Y; };
    auto B = [Vertical](const TFloatPoint& Pt) { return Vertical ? Pt.Y : Pt.X; };
    // Positions are centres, so an edge lies half the size away. Without a node the size is zero,
    // and only centres are compared below.
    const double HalfNode = A(NodeSize) / 2;
    double Best = 1000000;
    const TMindMapNode* Winner = nullptr;
    TKind Kind = TKind::kNone;
    for (int I = 0; I < Map.GetNodeCount(); ++I) {
      const TMindMapNode* T = Map.GetNode(I);
      if (T == Node || !T->IsVisible()) continue;
      const TFloatPoint Pos = T->Position();
      const double HalfT = A(T->GetSize()) / 2;
      const double D = std::fabs(B(Pos) - B(P));
      // Among the topics that line up, the nearest along the other axis wins; the strict
      // comparison keeps the earlier one on a tie.
      if (!(D < Best && D < CandidateRange)) continue;
      // The centre is tried first, so it beats an edge of the same topic.
      if (Active.Contains(Center) && std::fabs(A(Pos) - A(P)) < SnapTolerance) {
        Winner = T, Kind = TKind::kCenter, Best = D;
      } else if (Node) {
        if (Active.Contains(Low) && std::fabs((A(Pos) - HalfT) - (A(P) - HalfNode)) < SnapTolerance)
          Winner = T, Kind = TKind::kLow, Best = D;
        else if (Active.Contains(High) && std::fabs((A(Pos) + HalfT) - (A(P) + HalfNode)) < SnapTolerance)
          Winner = T, Kind = TKind::kHigh, Best = D;
      }
    }
    double& SnappedA = Vertical ? Snapped.X : Snapped.Y;
    if (!Winner) {
      if (O.SnapToGridEnabled) SnappedA = O.SnapToGrid(SnappedA);
      return;
    }
    const TFloatPoint Pos = Winner->Position();
    const double HalfW = A(Winner->GetSize()) / 2;
    double Line = A(Pos);
    switch (Kind) {
      case TKind::kLow:
        Line = A(Pos) - HalfW;
        // A topic at 180 with width 60 has its left edge at 150. A dragged one at 203 with width
        // 100 has its edge at 153, within the tolerance, so its centre becomes 150 + 50 = 200.
        SnappedA = Line + HalfNode;
        break;
      case TKind::kCenter:
        SnappedA = Line;
        break;
      case TKind::kHigh:
        Line = A(Pos) + HalfW;
        SnappedA = Line - HalfNode;
        break;
      case TKind::kNone:
        break;
    }
    if (Vertical)
      FGuideLines.push_back({{Line, P.Y}, {Line, Pos.Y}});
    else
      FGuideLines.push_back({{P.X, Line}, {Pos.X, Line}});
  };
  // Both passes measure from P, so X may align with one topic and Y with another, and neither
  // affects the other.
  Axis(true);
  Axis(false);
  return Snapped;
}

}  // namespace iw
