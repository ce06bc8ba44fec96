// The hull builder: one depth-first walk of the visible topics with one point collector per open
// hull.
#include "render/MapHullBuilders.h"

#include <cmath>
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

void AddNodeRects(TGrahamScan& Scan, const TMindMapNode& Node) {
  Scan.AddRect(Node.Bounds());
  for (int I = 0; I < Node.GetElementCount(); ++I) Scan.AddRect(Node.GetElement(I)->Bounds());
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

const std::vector<TMapHull>& TMapHullBuilder::BuildHulls(const TMindMap& Map) {
  FBackgroundColor = Map.GetMapStyle().GetBackgroundColor();
  FBackgroundLuminance = ColorRGBToHLS(FBackgroundColor).Luminance / 240.0;
  FHulls.clear();

  // The walk keeps an explicit stack so that deep branches from files cannot exhaust the call stack.
  struct TFrame {
    TMindMapNode* Node;
    int NextChild;
    TColor Color;
    bool OpenedHull;
  };
  std::vector<std::unique_ptr<TGrahamScan>> Scans;
  std::vector<TFrame> Stack;
  auto Enter = [&](TMindMapNode* Node, TColor Color) {
    if (!Node->IsVisible()) return;
    const bool Opens = Node->HasHull();
    if (Opens) {
      Scans.push_back(std::make_unique<TGrahamScan>());
      Color = GetHullColor(*Node);
    }
    Node->Scratch.UnderColor = Color;
    if (!Scans.empty()) AddNodeRects(*Scans.back(), *Node);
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
        if (!Scans.empty()) {
          TGrahamScan& Scan = *Scans.back();
          const TParentRelation& Relation = C->GetParentRelation();
          // Bounds makes a path that was never computed straight, so that no end lies at (0, 0).
          Relation.Bounds();
          if (C->IsVisible())
            for (int I = 0; I < Relation.GetElementCount(); ++I) Scan.AddRect(Relation.GetElement(I)->Bounds());
          if (C->IsHidden()) Scan.AddFloatPoint(Relation.GetPath().P3);
          if (IsLinearMode(C->GetInheritedLayoutMode())) Scan.AddFloatPoint(Relation.GetPath().P0);
        }
        Enter(C, Color);
        continue;
      }
      const bool Opened = F.OpenedHull;
      Stack.pop_back();
      if (!Opened) continue;
      std::unique_ptr<TGrahamScan> Scan = std::move(Scans.back());
      Scans.pop_back();
      const TLayoutMode Inherited = Node->GetInheritedLayoutMode();
      const TLayoutMode Own = Node->GetLayoutMode();
      if (IsLinearMode(Inherited) || Inherited == TLayoutMode::lmMatrix || Own == TLayoutMode::lmList ||
          Own == TLayoutMode::lmMatrix)
        Scan->UseBoundingBox();
      TMapHull& Hull = FHulls.emplace_back();
      Hull.SetPoints(Scan->CalcHull());
      Hull.FillColor = Node->Scratch.UnderColor;
      Hull.LineColor = DarkenColor(Hull.FillColor);
      if (!Scans.empty())
        for (const TFloatPoint& P : Hull.Points) Scans.back()->AddFloatPoint(P);
    }
  }
  return FHulls;
}

}  // namespace iw
