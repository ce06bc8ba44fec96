// The hull builder: one depth-first walk of the visible topics records what each hull must
// enclose; the convex hulls are computed from that record only when it changed since the last
// build, so that repainting and scrolling do not rebuild them.
#include "render/MapHullBuilders.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/GrahamScan.h"
#include "model/IWMindMaps.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWMindMapsRelations.h"

namespace iw {

namespace {

bool IsLinearMode(TLayoutMode Mode) {
  return Mode == TLayoutMode::lmList || Mode == TLayoutMode::lmTopDown || Mode == TLayoutMode::lmHLinear;
}

// FNV-1a over raw bytes.
void HashBytes(uint64_t& H, const void* Data, size_t Size) noexcept {
  const auto* P = static_cast<const unsigned char*>(Data);
  for (size_t I = 0; I < Size; ++I) {
    H ^= P[I];
    H *= 1099511628211ull;
  }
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

void TMapHullBuilder::Walk(const TMindMap& Map) {
  FSteps.clear();
  FUnderColors.clear();
  // An explicit stack, so that deep branches from files cannot exhaust the call stack.
  struct TFrame {
    TMindMapNode* Node;
    int NextChild;
    TColor Color;
    bool OpenedHull;
  };
  std::vector<TFrame> Stack;
  int Open = 0;
  auto AddRect = [&](const TFloatRect& R) { FSteps.push_back({TStep::skRect, R}); };
  auto AddPoint = [&](const TFloatPoint& P) { FSteps.push_back({TStep::skPoint, {P.X, P.Y, 0, 0}}); };
  auto Enter = [&](TMindMapNode* Node, TColor Color) {
    if (!Node->IsVisible()) return;
    const bool Opens = Node->HasHull();
    if (Opens) {
      Color = GetHullColor(*Node);
      FSteps.push_back({TStep::skOpen, {}, Node, Color});
      ++Open;
    }
    FUnderColors.emplace_back(Node, Color);
    if (Open > 0) {
      AddRect(Node->Bounds());
      for (int I = 0; I < Node->GetElementCount(); ++I) AddRect(Node->GetElement(I)->Bounds());
    }
    Stack.push_back({Node, 0, Color, Opens});
  };
  for (TMindMapNode* Theme : Map.CentralThemes()) {
    Enter(Theme, clNone);
    while (!Stack.empty()) {
      TFrame& F = Stack.back();
      TMindMapNode* Node = F.Node;
      if (!Node->IsCollapsed() && F.NextChild < Node->GetChildCount()) {
        TMindMapNode* C = Node->GetChild(F.NextChild++);
        const TColor Color = F.Color;
        if (Open > 0) {
          const TParentRelation& Relation = C->GetParentRelation();
          // Bounds makes a path that was never computed straight, so that no end lies at (0, 0).
          Relation.Bounds();
          if (C->IsVisible())
            for (int I = 0; I < Relation.GetElementCount(); ++I) AddRect(Relation.GetElement(I)->Bounds());
          if (C->IsHidden()) AddPoint(Relation.GetPath().P3);
          if (IsLinearMode(C->GetInheritedLayoutMode())) AddPoint(Relation.GetPath().P0);
        }
        Enter(C, Color);
        continue;
      }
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
}

uint64_t TMapHullBuilder::Signature() const noexcept {
  uint64_t H = 14695981039346656037ull;
  HashBytes(H, &FBackgroundColor, sizeof FBackgroundColor);
  for (const TStep& S : FSteps) {
    HashBytes(H, &S.Kind, sizeof S.Kind);
    HashBytes(H, &S.Rect, sizeof S.Rect);
    HashBytes(H, &S.Node, sizeof S.Node);
    HashBytes(H, &S.Color, sizeof S.Color);
  }
  return H;
}

void TMapHullBuilder::ComputeHulls() {
  FHulls.clear();
  ++FComputedBuilds;
  std::vector<std::unique_ptr<TGrahamScan>> Scans;
  for (const TStep& S : FSteps) {
    switch (S.Kind) {
      case TStep::skOpen:
        Scans.push_back(std::make_unique<TGrahamScan>());
        break;
      case TStep::skRect:
        Scans.back()->AddRect(S.Rect);
        break;
      case TStep::skPoint:
        Scans.back()->AddPoint(S.Rect.Left, S.Rect.Top);
        break;
      case TStep::skClose:
      case TStep::skCloseBox: {
        std::unique_ptr<TGrahamScan> Scan = std::move(Scans.back());
        Scans.pop_back();
        if (S.Kind == TStep::skCloseBox) Scan->UseBoundingBox();
        TMapHull& Hull = FHulls.emplace_back();
        Hull.SetPoints(Scan->CalcHull());
        Hull.FillColor = S.Color;
        Hull.LineColor = DarkenColor(Hull.FillColor);
        // An outer hull encloses the inner one.
        if (!Scans.empty())
          for (const TFloatPoint& P : Hull.Points) Scans.back()->AddFloatPoint(P);
        break;
      }
    }
  }
}

void TMapHullBuilder::ApplyUnderColors() const {
  for (const auto& [Node, Color] : FUnderColors) Node->Scratch.UnderColor = Color;
}

const std::vector<TMapHull>& TMapHullBuilder::BuildHulls(const TMindMap& Map) {
  FBackgroundColor = Map.GetMapStyle().GetBackgroundColor();
  FBackgroundLuminance = ColorRGBToHLS(FBackgroundColor).Luminance / 240.0;
  Walk(Map);
  ApplyUnderColors();
  const uint64_t Signature = this->Signature();
  if (!FHasResult || Signature != FSignature) {
    ComputeHulls();
    FSignature = Signature;
    FHasResult = true;
  }
  return FHulls;
}

}  // namespace iw
