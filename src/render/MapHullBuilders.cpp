// The hull builder: one depth-first walk of the visible topics records what each hull must
// enclose; a convex hull is computed from that record only when its part changed since the last
// build, so that repainting and scrolling rebuild no hull and an edit only the hulls around it.
#include "render/MapHullBuilders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "foundation/GrahamScan.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"

namespace iw {

namespace {

bool IsLinearMode(TLayoutMode Mode) {
  return Mode == TLayoutMode::lmList || Mode == TLayoutMode::lmTopDown || Mode == TLayoutMode::lmHLinear;
}

}  // namespace

TColor TMapHullBuilder::GetHullColor(const TMindMapNode& Node) const {
  if (const TNodeHullStyle* Style = Node.GetHullStyle(); Style && Style->HasFill) return Style->FillColor;
  return ShadeColor(Node.GetFillColor(), Node.GetHullDepth());
}

TColor TMapHullBuilder::ShadeColor(TColor Color, int Depth) const {
  if (Color == clNone) Color = FBackgroundColor;
  const THlsColor Hls = ColorRGBToHLS(Color);
  const double B = FBackgroundLuminance;
  const int N = std::max(Depth, 1);
  // The factors are single-precision values (0.95 is stored just below 0.95); the products are
  // taken exactly, so that a depth-1 hull on white gets 227, not the 228 a rounded product gives.
  float E = 1.0f;
  double L;
  if (B >= 0.2) {
    for (int I = 0; I < N; ++I) E *= 0.95f;
    L = B * static_cast<double>(E);
  } else {
    for (int I = 0; I < N; ++I) E *= 0.9f;
    L = B + 0.1 * (1 - B) + 0.9 * (1 - static_cast<double>(E)) * (1 - B);
  }
  return ColorHLSToRGB(Hls.Hue, static_cast<int>(std::trunc(L * 240)), Hls.Saturation);
}

void TMapHullBuilder::Walk(const TMindMap& Map, const TBranchOf& BranchOf) {
  FSteps.clear();
  FUnderColors.clear();
  for (const TMindMapNode* Theme : Map.CentralThemes()) WalkBranch(BranchOf(*Theme));
}

void TMapHullBuilder::WalkBranch(std::span<const TPaintTopic> Branch) {
  // The topic at each index, then its children's entries up to End; collapsed topics end at once.
  struct TFrame {
    const TMindMapNode* Node;
    size_t End;
    TColor Color;
    bool OpenedHull;
  };
  std::vector<TFrame> Stack;
  int Open = 0;
  auto AddRect = [&](const TFloatRect& R) { FSteps.push_back({TStep::skRect, R}); };
  auto AddPoint = [&](const TFloatPoint& P) { FSteps.push_back({TStep::skPoint, {P.X, P.Y, 0, 0}}); };
  // Enters the topic at Index; returns the index of the next entry to visit.
  auto Enter = [&](size_t Index, TColor Color) {
    const TMindMapNode* Node = Branch[Index].Node;
    const size_t BranchEnd = Index + Branch[Index].BranchSize;
    if (!Node->IsVisible()) return BranchEnd;
    const bool Opens = Node->HasHull();
    if (Opens) {
      Color = GetHullColor(*Node);
      FSteps.push_back({TStep::skOpen, {}, Node, Color});
      ++Open;
    }
    Node->Scratch.UnderColor = Color;
    FUnderColors.emplace_back(Node, Color);
    if (Open > 0) {
      AddRect(Node->Bounds());
      for (int I = 0; I < Node->GetElementCount(); ++I) AddRect(Node->GetElement(I)->Bounds());
    }
    const bool Descends = !Node->IsCollapsed();
    Stack.push_back({Node, Descends ? BranchEnd : Index + 1, Color, Opens});
    return Descends ? Index + 1 : BranchEnd;
  };
  size_t Next = Enter(0, clNone);
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    if (Next < F.End) {
      // Three steps ahead: the topic, then its relation, then the relation's path.
      if (Next + 3 * PrefetchStep < Branch.size()) PrefetchObject(Branch[Next + 3 * PrefetchStep].Node);
      if (Next + 2 * PrefetchStep < Branch.size())
        PrefetchObject(&Branch[Next + 2 * PrefetchStep].Node->GetParentRelation());
      if (Next + PrefetchStep < Branch.size())
        PrefetchObject(&Branch[Next + PrefetchStep].Node->GetParentRelation().GetPath());
      const TMindMapNode* C = Branch[Next].Node;
      if (Open > 0) {
        const TParentRelation& Relation = C->GetParentRelation();
        // Bounds makes a path that was never computed straight, so that no end lies at (0, 0).
        Relation.Bounds();
        if (C->IsVisible())
          for (int I = 0; I < Relation.GetElementCount(); ++I) AddRect(Relation.GetElement(I)->Bounds());
        if (C->IsHidden()) AddPoint(Relation.GetPath().P3);
        if (IsLinearMode(C->GetInheritedLayoutMode())) AddPoint(Relation.GetPath().P0);
      }
      Next = Enter(Next, F.Color);
      continue;
    }
    const TMindMapNode* Node = F.Node;
    const bool Opened = F.OpenedHull;
    const TColor HullColor = F.Color;
    Stack.pop_back();
    if (!Opened) continue;
    --Open;
    const TLayoutMode Inherited = Node->GetInheritedLayoutMode(), Own = Node->GetLayoutMode();
    const bool Box = IsLinearMode(Inherited) || Inherited == TLayoutMode::lmMatrix || Own == TLayoutMode::lmList ||
                     Own == TLayoutMode::lmMatrix;
    FSteps.push_back({Box ? TStep::skCloseBox : TStep::skClose, {}, Node, HullColor});
  }
}

void TMapHullBuilder::ComputeHulls() {
  ++FComputedBuilds;
  // A hull whose steps, its inner hulls' included, are those of a hull of the build before is
  // that hull: the hulls of a branch that did not change are taken over, with their inner hulls.
  std::vector<TMapHull> PrevHulls = std::move(FHulls);
  std::vector<TRange> PrevRanges = std::move(FRanges);
  FHulls.clear();
  FRanges.clear();
  std::unordered_map<const TMindMapNode*, size_t> PrevRangeOf;
  for (size_t I = 0; I < PrevRanges.size(); ++I) PrevRangeOf.emplace(PrevRanges[I].Node, I);
  std::vector<size_t> CloseOf(FSteps.size()), Opens;
  for (size_t K = 0; K < FSteps.size(); ++K)
    if (FSteps[K].Kind == TStep::skOpen) {
      Opens.push_back(K);
    } else if (FSteps[K].Kind == TStep::skClose || FSteps[K].Kind == TStep::skCloseBox) {
      CloseOf[Opens.back()] = K;
      Opens.pop_back();
    }
  auto Unchanged = [&](size_t Open, const TRange& Prev) {
    const size_t Close = CloseOf[Open];
    return Close - Open == Prev.Close - Prev.Open &&
           std::equal(FSteps.begin() + static_cast<ptrdiff_t>(Open), FSteps.begin() + static_cast<ptrdiff_t>(Close) + 1,
                      FPrevSteps.begin() + static_cast<ptrdiff_t>(Prev.Open));
  };
  struct TOpenScan {
    std::unique_ptr<TGrahamScan> Scan;
    size_t Open, FirstHull;
  };
  std::vector<TOpenScan> Scans;
  for (size_t K = 0; K < FSteps.size(); ++K) {
    const TStep& S = FSteps[K];
    switch (S.Kind) {
      case TStep::skOpen: {
        const auto It = PrevRangeOf.find(S.Node);
        if (It != PrevRangeOf.end() && Unchanged(K, PrevRanges[It->second])) {
          const TRange& Prev = PrevRanges[It->second];
          const size_t FirstHull = FHulls.size();
          for (size_t H = Prev.FirstHull; H <= It->second; ++H) {
            FHulls.push_back(PrevHulls[H]);
            const TRange& R = PrevRanges[H];
            FRanges.push_back(
                {R.Node, R.Open - Prev.Open + K, R.Close - Prev.Open + K, R.FirstHull - Prev.FirstHull + FirstHull});
          }
          // An outer hull encloses the inner one.
          if (!Scans.empty())
            for (const TFloatPoint& P : FHulls.back().Points) Scans.back().Scan->AddFloatPoint(P);
          K = CloseOf[K];
          break;
        }
        Scans.push_back({std::make_unique<TGrahamScan>(), K, FHulls.size()});
        break;
      }
      case TStep::skRect:
        Scans.back().Scan->AddRect(S.Rect);
        break;
      case TStep::skPoint:
        Scans.back().Scan->AddPoint(S.Rect.Left, S.Rect.Top);
        break;
      case TStep::skClose:
      case TStep::skCloseBox: {
        TOpenScan Open = std::move(Scans.back());
        Scans.pop_back();
        if (S.Kind == TStep::skCloseBox) Open.Scan->UseBoundingBox();
        TMapHull& Hull = FHulls.emplace_back();
        Hull.SetPoints(Open.Scan->CalcHull());
        Hull.FillColor = S.Color;
        Hull.LineColor = DarkenColor(Hull.FillColor);
        FRanges.push_back({S.Node, Open.Open, K, Open.FirstHull});
        ++FComputedHulls;
        // An outer hull encloses the inner one.
        if (!Scans.empty())
          for (const TFloatPoint& P : Hull.Points) Scans.back().Scan->AddFloatPoint(P);
        break;
      }
    }
  }
}

void TMapHullBuilder::ApplyUnderColors() const {
  for (const auto& [Node, Color] : FUnderColors) Node->Scratch.UnderColor = Color;
}

const std::vector<TMapHull>& TMapHullBuilder::BuildHulls(const TMindMap& Map) {
  return BuildHulls(Map, [this](const TMindMapNode& Theme) {
    FBranchScratch.clear();
    AppendPaintBranch(Theme, FBranchScratch);
    return std::span<const TPaintTopic>(FBranchScratch);
  });
}

const std::vector<TMapHull>& TMapHullBuilder::BuildHulls(const TMindMap& Map, const TBranchOf& BranchOf) {
  FBackgroundColor = Map.GetMapStyle().GetBackgroundColor();
  FBackgroundLuminance = ColorRGBToHLS(FBackgroundColor).Luminance / 240.0;
  std::swap(FSteps, FPrevSteps);
  Walk(Map, BranchOf);
  // The steps hold everything the hulls depend on, the background too through the shaded colours.
  if (!FHasResult || FSteps != FPrevSteps) ComputeHulls();
  FHasResult = true;
  return FHulls;
}

}  // namespace iw
