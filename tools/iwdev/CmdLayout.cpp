// iwdev layout and layout-svg: a map laid out by the program's layouters, as JSON numbers or as a
// plain picture of boxes and connector paths for a reviewer; drop-marker and place: where a drag
// would land and where new central themes find room.
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "IwDev.h"
#include "MapDocuments.h"
#include "model/basics/RelationPaths.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/layout/IWNodeLayouters.h"
#include "model/layout/RearrangeMarkerHitTesters.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace {

using namespace iw;
using devtool::TJson;
using devtool::TModelSetup;
using devtool::TOpenDocument;

// The points that shape a path: its lead-in start, then the control points of a curve, the ends
// of a line or the corners of an elbow.
std::vector<TFloatPoint> PathPoints(const TRelationPath& Path) {
  std::vector<TFloatPoint> Points;
  if (Path.HasLeadIn) Points.push_back(Path.LeadInPoint);
  if (Path.IsElbow()) {
    // The buffer holds five points, and only the first N, the count that GetElbowPoints returns,
    // are copied out.
    TFloatPoint Q[5];
    const int N = Path.GetElbowPoints(Q);
    Points.insert(Points.end(), Q, Q + N);
  } else if (Path.Kind == rpkLine) {
    // A line leaves P1 and P2 out, so a reader of the output must go by the number of points: two
    // for a line, four for a curve, and one more in front when there is a lead-in.
    Points.insert(Points.end(), {Path.P0, Path.P3});
  } else {
    Points.insert(Points.end(), {Path.P0, Path.P1, Path.P2, Path.P3});
  }
  return Points;
}

// Marks the layout as stale before updating it, so the layouters run again after a load or after a
// change to the map. The commands here call it before they read bounds or paths.
void LayOut(TMindMap& Map) {
  Map.InvalidateLayout();
  Map.UpdateLayout();
}

// Prints one JSON object with topic boxes, connector paths and cross-link paths. A topic's id is
// its index in TopicsInDumpOrder, as in map-dump, and the connectors and cross-links refer to
// topics by that id.
int Layout(const iwdev::TArgs& Args) {
  std::string SaveTo;
  // Either one argument or exactly three with "--save" in the middle is accepted; "FILE --save"
  // without a name has two and ends in the usage error.
  if (Args.size() == 3 && Args[1] == "--save")
    SaveTo = Args[2];
  else if (Args.size() != 1)
    return iwdev::UsageError("layout");
  // Declared before the document, so it is set up first and, as locals are destroyed in reverse
  // order, outlives it.
  TModelSetup Model;
  TOpenDocument Doc(Args[0]);
  TMindMap& Map = Doc.Map;
  LayOut(Map);

  const std::vector<TMindMapNode*> Topics = devtool::TopicsInDumpOrder(Map);
  const devtool::TTopicIds IdOf(Topics);
  TJson J;
  // Writes a key with its array, so it may be called only while a JSON object is open. A line from
  // (0, 0) to (10, 5) becomes two inner arrays, one holding 0 and 10's partner-free start pair 0,
  // 0 and the other 10, 5.
  auto WritePoints = [&](const TRelationPath& Path) {
    J.Key("points");
    J.Open('[');
    for (const TFloatPoint& P : PathPoints(Path)) {
      J.Open('[');
      J.Num(P.X);
      J.Num(P.Y);
      J.Close(']');
    }
    J.Close(']');
  };
  J.Open('{');
  J.Key("topics");
  J.Open('[');
  for (size_t I = 0; I < Topics.size(); ++I) {
    const TFloatRect R = Topics[I]->Bounds();
    J.Open('{');
    J.Key("id");
    J.Int(static_cast<int>(I));
    J.Key("x");
    J.Num(R.Left);
    J.Key("y");
    J.Num(R.Top);
    J.Key("w");
    J.Num(R.Width);
    J.Key("h");
    J.Num(R.Height);
    J.Close('}');
  }
  J.Close(']');
  J.Key("connectors");
  J.Open('[');
  for (size_t I = 0; I < Topics.size(); ++I) {
    // A topic without a parent has no connector. The child ids can therefore have gaps, and an
    // entry's place in this array is not its topic's id.
    if (!Topics[I]->GetParent()) continue;
    J.Open('{');
    J.Key("child");
    J.Int(static_cast<int>(I));
    WritePoints(Topics[I]->GetParentRelation().GetPath());
    J.Close('}');
  }
  J.Close(']');
  J.Key("crosslinks");
  J.Open('[');
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    const TCrossLink& Link = *Map.GetCrossLink(I);
    // Both ends are needed to give "from" and "to" an id, so a link lacking one is left out here,
    // while map-dump lists every cross-link.
    if (!Link.HasBothEnds()) continue;
    J.Open('{');
    J.Key("from");
    J.Int(IdOf(Link.Source));
    J.Key("to");
    J.Int(IdOf(Link.Target));
    WritePoints(Link.GetPath());
    J.Close('}');
  }
  J.Close(']');
  J.Close('}');
  J.Out += '\n';
  std::fwrite(J.Out.data(), 1, J.Out.size(), stdout);
  // Saving comes after LayOut, so the document is written from the map as laid out, and the JSON
  // has already been handed to stdout by then.
  if (!SaveTo.empty()) Doc.Save(SaveTo);
  return 0;
}

// Escapes text for use as XML content or inside a double-quoted attribute. Control characters,
// line breaks and tabs among them, become spaces, since XML 1.0 does not allow most of them.
std::string XmlText(std::string_view S) {
  std::string Out;
  for (char C : S) switch (C) {
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      case '&':
        Out += "&amp;";
        break;
      case '"':
        Out += "&quot;";
        break;
      default:
        // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there, count as
        // less than 0x20 and be replaced by a space, which would break every non-ASCII letter.
        Out += static_cast<unsigned char>(C) < 0x20 ? ' ' : C;
    }
  return Out;
}

// Builds the "d" attribute from the same points that PathPoints lists, but as pen commands. A line
// from (0, 0) to (10, 5) gives "M0,0 L10,5"; a lead-in moves the start to LeadInPoint and draws a
// straight piece to P0 first.
std::string SvgPath(const TRelationPath& Path) {
  auto P = [](const TFloatPoint& Q) { return FloatToStr(Q.X) + "," + FloatToStr(Q.Y); };
  std::string D;
  if (Path.HasLeadIn)
    D += "M" + P(Path.LeadInPoint) + " L" + P(Path.P0);
  else
    D += "M" + P(Path.P0);
  if (Path.IsElbow()) {
    TFloatPoint Q[5];
    const int N = Path.GetElbowPoints(Q);
    // Starts at 1 because the pen already stands at P0, which serves as the elbow's first corner;
    // N points thus give N - 1 segments.
    for (int I = 1; I < N; ++I) D += " L" + P(Q[I]);
  } else if (Path.Kind == rpkLine) {
    D += " L" + P(Path.P3);
  } else {
    D += " C" + P(Path.P1) + " " + P(Path.P2) + " " + P(Path.P3);
  }
  return D;
}

int LayoutSvg(const iwdev::TArgs& Args) {
  if (Args.size() != 2) return iwdev::UsageError("layout-svg");
  TModelSetup Model;
  TOpenDocument Doc(Args[0]);
  TMindMap& Map = Doc.Map;
  LayOut(Map);
  const std::vector<TMindMapNode*> Topics = devtool::TopicsInDumpOrder(Map);
  // Hidden elements and relation parts are counted in, so the picture can be larger than what is
  // drawn below, where invisible topics and links are skipped.
  TFloatRect All = TMindMapNode::NodesBounds(Topics, THiddenElements::heInclude, TRelationParts::rpInclude);
  // Adds a margin of 20 on each side: a box of 100 by 50 at (0, 0) becomes 140 by 90 at (-20,
  // -20). The right side is worked out from the old values before the assignment.
  All = {All.Left - 20, All.Top - 20, All.Width + 40, All.Height + 40};
  // Width and height repeat the viewBox size, so one map unit is one SVG pixel. The white
  // background needs its own x and y because the viewBox seldom has to start at (0, 0).
  std::string Svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" +
                    FloatToStr(All.Left) + " " + FloatToStr(All.Top) + " " + FloatToStr(All.Width) + " " +
                    FloatToStr(All.Height) + "\" width=\"" + FloatToStr(All.Width) + "\" height=\"" +
                    FloatToStr(All.Height) + "\">\n<rect x=\"" + FloatToStr(All.Left) + "\" y=\"" +
                    FloatToStr(All.Top) + "\" width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  // SVG paints in document order, so the paths go first and the filled topic boxes then cover the
  // line ends that run beneath them.
  Svg += "<g fill=\"none\" stroke=\"#4a6fa5\" stroke-width=\"1.5\">\n";
  for (const TMindMapNode* T : Topics)
    if (T->GetParent() && T->GetParentRelation().IsVisible())
      Svg += "<path d=\"" + SvgPath(T->GetParentRelation().GetPath()) + "\"/>\n";
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    const TCrossLink& Link = *Map.GetCrossLink(I);
    if (Link.IsVisible())
      Svg += "<path stroke=\"#c0504d\" stroke-dasharray=\"4 3\" d=\"" + SvgPath(Link.GetPath()) + "\"/>\n";
  }
  Svg += "</g>\n<g font-family=\"sans-serif\" font-size=\"11\" text-anchor=\"middle\">\n";
  for (const TMindMapNode* T : Topics) {
    if (!T->IsVisible()) continue;
    const TFloatRect R = T->Bounds();
    const TFloatPoint P = T->Position();
    Svg += "<rect x=\"" + FloatToStr(R.Left) + "\" y=\"" + FloatToStr(R.Top) + "\" width=\"" + FloatToStr(R.Width) +
           "\" height=\"" + FloatToStr(R.Height) + "\" fill=\"#f4f7fb\" stroke=\"#333\"/>\n";
    // The group's middle anchor centres the text on P.X. In SVG, y is the baseline, so 4 is added
    // to bring the 11-pixel text down around P.Y: a position of 100 puts the baseline at 104.
    Svg += "<text x=\"" + FloatToStr(P.X) + "\" y=\"" + FloatToStr(P.Y + 4) + "\">" + XmlText(T->GetPlainText()) +
           "</text>\n";
  }
  Svg += "</g>\n</svg>\n";
  WriteFileAtomic(Args[1], Svg);
  return 0;
}

// Where a dragged topic would be dropped at a map point.
int DropMarker(const iwdev::TArgs& Args) {
  int Dragged = 0;
  double X = 0, Y = 0;
  if (Args.size() != 4 || !TryStrToInt(Args[1], Dragged) || !TryStrToFloat(Args[2], X) || !TryStrToFloat(Args[3], Y))
    return iwdev::UsageError("drop-marker");
  TModelSetup Model;
  TOpenDocument Doc(Args[0]);
  TMindMap& Map = Doc.Map;
  LayOut(Map);
  const std::vector<TMindMapNode*> Topics = devtool::TopicsInDumpOrder(Map);
  // The id comes from the command line and must be checked before it is used as an index; with
  // five topics, 0 to 4 pass.
  if (Dragged < 0 || Dragged >= static_cast<int>(Topics.size())) {
    std::fprintf(stderr, "iwdev: no topic %d\n", Dragged);
    return 1;
  }
  TMindMapNode* Topic = Topics[static_cast<size_t>(Dragged)];
  TJson J;
  // A point where nothing can be dropped prints null and still returns 0. On success the result is
  // read from the map's own rearrange marker.
  if (!TestRearrangeMarker(Map, Topic, {Topic}, {X, Y})) {
    J.Null();
  } else {
    const TRearrangeMarker& M = Map.GetRearrangeMarker();
    const auto Parent = std::find(Topics.begin(), Topics.end(), M.Parent);
    J.Open('{');
    J.Key("valid");
    J.Bool(M.Valid);
    J.Key("kind");
    J.Int(static_cast<int>(M.Kind));
    J.Key("parent");
    // The distance from the start of Topics is the id; a marker parent that is not in the list, or
    // is null, is written as -1.
    J.Int(Parent == Topics.end() ? -1 : Parent - Topics.begin());
    J.Key("index");
    J.Int(M.Index);
    J.Key("rect");
    J.Open('[');
    for (double V : {M.Rect.Left, M.Rect.Top, M.Rect.Width, M.Rect.Height}) J.Num(V);
    J.Close(']');
    J.Key("stacked_vertically");
    J.Bool(M.StackedVertically);
    J.Close('}');
  }
  J.Out += '\n';
  std::fwrite(J.Out.data(), 1, J.Out.size(), stdout);
  return 0;
}

// New central themes placed one after another where free room is found for them.
int Place(const iwdev::TArgs& Args) {
  int Count = 0;
  // A count of 0 is valid and prints an empty array.
  if (Args.size() != 2 || !TryStrToInt(Args[1], Count) || Count < 0) return iwdev::UsageError("place");
  TModelSetup Model;
  TOpenDocument Doc(Args[0]);
  TMindMap& Map = Doc.Map;
  LayOut(Map);
  TJson J;
  J.Open('[');
  for (int I = 0; I < Count; ++I) {
    // The place is looked up before the theme is created, so the new theme does not take part in
    // its own search.
    const TFloatPoint P = TIWNodeLayouter::FindCentralThemeLocation(Map);
    TMindMapNode* Theme = Map.CreateCentralTheme("Central theme " + std::to_string(I + 1));
    Theme->SetPosition(P);
    // Each theme is laid out at once, so the next search works on a map that already holds it. The
    // changed map is not saved; only the points are printed.
    LayOut(Map);
    J.Open('[');
    J.Num(P.X);
    J.Num(P.Y);
    J.Close(']');
  }
  J.Close(']');
  J.Out += '\n';
  std::fwrite(J.Out.data(), 1, J.Out.size(), stdout);
  return 0;
}

// Each object ties a command name and its argument text to one of the functions above.
iwdev::TRegister LayoutReg("layout", "FILE [--save OUT]", Layout);
iwdev::TRegister DropMarkerReg("drop-marker", "FILE DRAGGED X Y", DropMarker);
iwdev::TRegister PlaceReg("place", "FILE COUNT", Place);
iwdev::TRegister LayoutSvgReg("layout-svg", "FILE OUT.svg", LayoutSvg);

}  // namespace
