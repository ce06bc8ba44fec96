// Connector paths with any coordinates (not-a-number and infinities included) asked every query,
// then cross links and group borders over topics placed, hidden, folded and styled at random;
// checks that nothing crashes or hangs and that shown group borders have real, non-negative sizes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "model/basics/RelationPaths.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/styles/IWStyleManager.h"

using namespace iw;

namespace {

// Treats the input as a script read by one TReader cursor, so what a byte means depends on the
// bytes read before it. The first byte sets the number of path query rounds. The rest drives up to
// 120 steps on a fresh map, each drawing two topics and an operation. Topics, links and groups
// made by one step are kept in lists that later steps draw from. The layout step refreshes the
// geometry and holds the checks; a failed one prints its condition and aborts.
void Check(bool Ok, const char* What) {
  if (Ok) return;
  std::fprintf(stderr, "check failed: %s\n", What);
  std::fflush(stderr);
  std::abort();
}
#define CHECK(Condition) Check(Condition, #Condition)

class TReader {
 public:
  TReader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool More() const { return FPos < FSize; }
  // Gives 0 once the input is used up, so callers need no bounds test of their own. It never
  // signals the end, so a loop has to ask More().
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // Any bit pattern: special values included.
  double RawDouble() {
    uint64_t Bits = 0;
    // The first byte read becomes the highest: 3F F0 followed by six zero bytes gives 1.0.
    for (int I = 0; I < 8; ++I) Bits = Bits << 8 | Byte();
    double D;
    std::memcpy(&D, &Bits, sizeof D);
    return D;
  }
  // One byte picks a multiple of 8 from -1024 to 1016 and another adds 0 to 15.9375 in sixteenths,
  // so the result is finite: 130 and 8 give 16 + 0.5 = 16.5.
  double Coordinate() { return (static_cast<int>(Byte()) - 128) * 8.0 + Byte() / 16.0; }
  TFloatPoint RawPoint() { return {RawDouble(), RawDouble()}; }
  TFloatRect RawRect() { return {RawDouble(), RawDouble(), RawDouble(), RawDouble()}; }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// The path is not reset first: whatever an earlier round set stays unless this round's branch
// replaces it, so mixed states are queried too.
void QueryPath(TRelationPath& Path, TReader& R) {
  switch (R.Byte() % 7) {
    case 0:
      Path.InitLine(R.RawPoint(), R.RawPoint());
      break;
    case 1:
      Path.InitBezier(R.RawPoint(), R.RawPoint(), R.RawPoint(), R.RawPoint());
      break;
    case 2:
      Path.InitElbow(R.RawPoint(), R.RawPoint(), R.RawPoint(), R.RawPoint(), R.Byte() & 1);
      // Set after InitElbow, so the values it chose are overridden. The signed cast lets counts
      // run from -128 to 127; byte 255 gives -1.
      Path.SegmentCount = static_cast<int8_t>(R.Byte());
      Path.MiddleCorner = R.RawPoint();
      break;
    case 3:
      // Set before InitCustom, so the offset is already in place when the path is built.
      Path.CustomOffset = R.RawPoint();
      Path.InitCustom(R.RawPoint(), R.RawPoint());
      break;
    case 4:
      Path.InitRectToRect(R.RawRect(), R.RawRect(), R.Byte() & 1);
      break;
    case 5:
      Path.InitRectToRectAlt(R.RawRect(), R.RawRect(), R.Byte() & 1);
      break;
    default:
      Path.SetLeadIn(true);
      Path.LeadInPoint = R.RawPoint();
      break;
  }
  Path.EndAttached = R.Byte() & 1;
  (void)Path.GetMidPoint();
  (void)Path.HitTest(R.RawPoint());
  (void)Path.GetSourceTip(R.RawRect());
  (void)Path.GetTargetTip(R.RawRect());
  (void)Path.GetCornerRadius();
  TFloatRect Bounds = R.RawRect();
  Path.UnionBounds(Bounds);
  // Comes after the queries, so its effect is seen by the next round on the same path.
  Path.SetCustomPoint(R.RawPoint());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // The fuzzer calls this function many times in one process while the style manager is shared, so
  // the static makes the registration run once.
  static const bool Styles = [] {
    TStyleManager& M = StyleManager();
    M.AddColorScheme(std::make_unique<TSimpleColorScheme>("fuzz.scheme", 0xE0E0E0, 0x404040));
    M.AddStyleSheet(std::make_unique<TStyleSheet>("fuzz.sheet", "fuzz.scheme", sbsRoundRect, penCable));
    return true;
  }();
  (void)Styles;
  TReader R(Data, Size);

  TRelationPath Path;
  const int PathRounds = R.Byte() % 8;
  for (int I = 0; I < PathRounds && R.More(); ++I) QueryPath(Path, R);

  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  // Starts with the central theme, so the modulo by the list's size never divides by zero. No step
  // deletes a topic, so the pointers stay valid.
  std::vector<TMindMapNode*> Nodes{Map.GetCentralTheme(0)};
  // Declared after Map, so the groups, which were given its address, are destroyed before it.
  std::vector<std::unique_ptr<TNodeGroup>> Groups;
  std::vector<TCrossLink*> Links;
  int Steps = 0;
  while (R.More() && Steps++ < 120) {
    TMindMapNode* A = Nodes[R.Byte() % Nodes.size()];
    TMindMapNode* B = Nodes[R.Byte() % Nodes.size()];
    switch (R.Byte() % 12) {
      case 0:
        Nodes.push_back(Map.NewNode(A, {R.Coordinate(), R.Coordinate()}));
        break;
      case 1:
        A->SetPosition({R.Coordinate(), R.Coordinate()});
        break;
      case 2:
        A->SetHidden(!A->IsHidden());
        break;
      case 3:
        A->SetCollapsed(!A->IsCollapsed());
        break;
      case 4:
        if (A != B) Links.push_back(Map.NewCrossLink(A, B));
        break;
      case 5: {
        // A and B can be the same topic, so adding a member twice is covered as well.
        auto G = std::make_unique<TNodeGroup>(&Map);
        G->Add(A);
        G->Add(B);
        G->GetStyle().SetBorderStyle(static_cast<TNodeGroupBorderStyle>(R.Byte() % 9));
        G->GetStyle().SetPadding(static_cast<int8_t>(R.Byte()));
        G->GetStyle().SetBorderWidth(R.Byte() / 8.0);
        Groups.push_back(std::move(G));
        break;
      }
      case 6: {
        // The empty test comes before the modulo; without any link the parent line is used
        // whatever the byte says.
        TMindMapRelation& Relation = (R.Byte() & 1) || Links.empty()
                                         ? static_cast<TMindMapRelation&>(A->GetParentRelation())
                                         : *Links[R.Byte() % Links.size()];
        TRelationStyle& S = Relation.GetStyle();
        S.SetAssigned(static_cast<TRelationStyleAttr>(R.Byte() % 6), true);
        S.SetLineStyle(static_cast<TRelationLineStyle>(R.Byte() % 10));
        S.SetPathStyle(static_cast<TRelationPathStyle>(R.Byte() % 5));
        // The width can be infinite or not a number here; the layout step later demands a finite
        // LineWidth from the updated link paths.
        S.SetLineWidth(static_cast<float>(R.RawDouble()));
        if (R.Byte() & 1) Relation.MoveCustomPoint({R.Coordinate(), R.Coordinate()});
        QueryPath(A->GetParentRelation().GetPath(), R);
        A->GetParentRelation().GetPath().HasUnderlineEnd = R.Byte() & 1;
        A->GetParentRelation().GetPath().Direction = R.Byte() % 6;
        break;
      }
      case 7:
        if (!Links.empty()) Links[R.Byte() % Links.size()]->SetAsHierarchy(R.Byte() & 1);
        break;
      case 8:
        Map.GetMapStyle().SetAssigned(TMapStyleAttr::msaConnectionStyle, true);
        Map.GetMapStyle().SetConnectionStyle(static_cast<TMapConnectionStyle>(R.Byte() % 3));
        break;
      case 9:
        if (!Groups.empty()) Groups[R.Byte() % Groups.size()]->Remove(A);
        break;
      case 10: {
        TMindMapText* Text = (R.Byte() & 1) ? A->AddText() : A->GetParentRelation().AddText();
        Text->GetStyle().SetAssigned(TTextStyleAttr::tsaCallout, true);
        Text->GetStyle().SetCallout(static_cast<TTextCalloutStyle>(R.Byte() % 3));
        Text->SetRelativePosition({R.Coordinate(), R.Coordinate()});
        Text->UpdateSize();
        TCalloutGeometry G;
        (void)CalcCalloutGeometry(*Text, G);
        break;
      }
      default: {
        // Topics are laid out before links and groups, whose geometry is then refreshed for the
        // new places.
        Map.UpdateLayout();
        const TFloatPoint P{R.Coordinate(), R.Coordinate()};
        for (TCrossLink* L : Links) {
          L->UpdateLineGeometry();
          L->UpdatePath();
          (void)L->FindAt(P);
          CHECK(std::isfinite(L->GetPath().LineWidth));
        }
        for (auto& G : Groups) {
          G->UpdateBounds();
          (void)G->FindAt(P);
          // Comparisons with not-a-number are false, so such a size fails here just as a negative
          // one does.
          if (G->IsVisible()) CHECK(G->Bounds().Width >= 0 && G->Bounds().Height >= 0);
        }
        break;
      }
    }
  }
  return 0;
}
