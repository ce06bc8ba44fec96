// A canonical text dump of everything a map document stores, for round-trip tests: two maps that
// store the same document give the same dump, and a failing comparison shows a readable diff.
#pragma once

#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/ImageSources.h"
#include "model/styles/IWStyleManager.h"
#include "platform/SysUtils.h"

namespace iwtest {

// Writes a map as indented text, one line per element, so that two maps can be compared as
// strings. The constructor first gives each topic a number, and later lines refer to topics by
// that number, since addresses would differ between two equal maps. Dump then goes through map
// data, map style, topics, cross links, groups and selection, while the private helpers append to
// one shared stream through Line and raise and lower one shared indent. As the stream is never
// reset, a dumper is good for a single Dump.
class TMapDumper {
 public:
  // Walks the central themes in order and appends each one's subtree, then uses the position in
  // that list as the topic's number. This has to be finished before any line is written, because a
  // parent, a link end or a group member is looked up by number.
  explicit TMapDumper(const iw::TMindMap& Map) : FMap(Map) {
    for (iw::TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(FTopics);
    for (size_t I = 0; I < FTopics.size(); ++I) FIds[FTopics[I]] = static_cast<int>(I);
  }

  std::string Dump() {
    using namespace iw;
    const TViewState View = FMap.GetViewState();
    // A title that is not custom is written as empty, so it cannot make two dumps differ. The view
    // position is added only where the view has one, which keeps a missing position apart from one
    // at 0,0.
    Line("map title=" + Q(FMap.HasCustomTitle() ? FMap.GetTitle() : std::string()) +
         " sheet=" + Q(FMap.GetStyleSheet() ? FMap.GetStyleSheet()->GetKey() : std::string()) +
         " numbering=" + N(FMap.GetAutoNumberingStyle()) + " main=" + N(Id(FMap.GetMainCentralTheme())) +
         " view=" + N(View.Zoom) + (View.HasPosition ? "@" + N(View.X) + "," + N(View.Y) : std::string()) +
         " guid=" + Q(FMap.GetDocumentInfo().GuidRead));
    MapStyle(FMap.GetMapStyle());
    for (size_t I = 0; I < FTopics.size(); ++I) Topic(*FTopics[I]);
    for (int I = 0; I < FMap.GetCrossLinkCount(); ++I) {
      const TCrossLink& L = *FMap.GetCrossLink(I);
      Line("crosslink " + N(Id(L.Source)) + "->" + N(Id(L.Target)) + (L.IsAsHierarchy() ? " as-hierarchy" : ""));
      Relation(L);
    }
    for (int I = 0; I < FMap.GetNodeGroupCount(); ++I) {
      const TNodeGroup& G = *FMap.GetNodeGroup(I);
      std::string S = "group guid=" + Q(G.GetGuid()) + " topics=";
      // Members are written in the group's own order, each followed by a comma, such as "2,5,", so
      // a changed order shows as a difference.
      for (int J = 0; J < G.GetNodeCount(); ++J) S += N(Id(G.GetNode(J))) + ",";
      const TNodeGroupStyle& St = G.GetStyle();
      S += " shape=" + N(St.GetBorderStyle()) + " width=" + F(St.GetBorderWidth()) + " dash=" + N(St.GetStrokeStyle()) +
           " fill=" + C(St.GetFillColor()) + " stroke=" + C(St.GetStrokeColor()) + " padding=" + N(St.GetPadding());
      Line(S);
    }
    Line("selection " + Selected());
    return FOut.str();
  }

 private:
  // Quoted, with line breaks and tabs visible so that a dump is one line per element.
  static std::string Q(const std::string& S) {
    // The quotes keep an empty value visible and show blanks at either end.
    std::string Out = "\"";
    for (char C : S) {
      if (C == '\r')
        Out += "\\r";
      else if (C == '\n')
        Out += "\\n";
      else if (C == '\t')
        Out += "\\t";
      else
        Out += C;
    }
    return Out + "\"";
  }
  static std::string N(int64_t V) { return iw::IntToStr(V); }
  // Scoped enumerations do not convert to integers by themselves, so this overload casts them and
  // passes the number on to the one above. Dumps thus show enumerators as numbers, and inserting
  // one in the middle of an enumeration changes them.
  template <class TEnum>
  requires std::is_enum_v<TEnum>
  static std::string N(TEnum V) { return N(static_cast<int64_t>(V)); }
  static std::string F(double V) { return iw::FloatToStr(V); }
  static std::string C(iw::TColor V) { return "$" + iw::IntToHex(V, 8); }
  // Two blanks per level: an indent of 2 puts four in front. Each helper that raises FIndent must
  // lower it again before it returns, or all later lines shift.
  void Line(const std::string& S) { FOut << std::string(FIndent * 2, ' ') << S << "\n"; }
  // Gives -1 for null, which is how the parent of a central theme appears, and also for a topic
  // that no central theme leads to.
  int Id(const iw::TMindMapNode* T) const {
    auto It = FIds.find(T);
    return It == FIds.end() ? -1 : It->second;
  }

  // Writes only the attributes set on this style itself, each raw value behind its own IsAssigned
  // test, and no line at all when nothing is set. A value that merely equals a default therefore
  // still differs from one that was never assigned.
  void NodeStyle(const std::string& What, const iw::TNodeStyle& S) {
    using namespace iw;
    if (!S.HasAssignedValues()) return;
    // The mask comes first, so a difference in which attributes are set shows at once. Ten
    // attributes are tested below, and three hex digits have room for twelve bits; the relation,
    // text and map styles test six at most and use two digits.
    std::string L = What + " flags=$" + IntToHex(S.GetAssignedFlags().Bits(), 3);
    if (S.IsAssigned(TNodeStyleAttr::nsaAlign)) L += " align=" + N(S.RawAlign());
    // One flag covers two values, so both are printed: the style bits, a slash, then the scale.
    if (S.IsAssigned(TNodeStyleAttr::nsaFont))
      L += " font=" + N(static_cast<int>(S.RawFontStyles().Bits())) + "/" + F(S.RawFontScale());
    if (S.IsAssigned(TNodeStyleAttr::nsaFillColor)) L += " fill=" + C(S.RawFillColor());
    if (S.IsAssigned(TNodeStyleAttr::nsaStrokeColor)) L += " stroke=" + C(S.RawStrokeColor());
    if (S.IsAssigned(TNodeStyleAttr::nsaTextColor)) L += " text=" + C(S.RawTextColor());
    if (S.IsAssigned(TNodeStyleAttr::nsaShape)) L += " shape=" + N(S.RawBorderStyle());
    if (S.IsAssigned(TNodeStyleAttr::nsaBorderWidth)) L += " width=" + F(S.RawBorderWidth());
    if (S.IsAssigned(TNodeStyleAttr::nsaStrokeStyle)) L += " dash=" + N(S.RawStrokeStyle());
    if (S.IsAssigned(TNodeStyleAttr::nsaMinWidth)) L += " minw=" + F(S.RawMinWidth());
    if (S.IsAssigned(TNodeStyleAttr::nsaMinHeight)) L += " minh=" + F(S.RawMinHeight());
    Line(L);
  }
  // Follows the same rule as NodeStyle. It serves the map's defaults for hierarchical lines and
  // cross links as well as the style of a single relation, with What telling them apart.
  void RelationStyle(const std::string& What, const iw::TRelationStyle& S) {
    using namespace iw;
    if (!S.HasAssignedValues()) return;
    std::string L = What + " flags=$" + IntToHex(S.GetAssignedFlags().Bits(), 2);
    if (S.IsAssigned(TRelationStyleAttr::rsaLineStyle)) L += " line=" + N(S.RawLineStyle());
    if (S.IsAssigned(TRelationStyleAttr::rsaLineWidth)) L += " width=" + F(S.RawLineWidth());
    if (S.IsAssigned(TRelationStyleAttr::rsaPathStyle)) L += " path=" + N(S.RawPathStyle());
    if (S.IsAssigned(TRelationStyleAttr::rsaSourceArrow)) L += " source=" + N(S.RawSourceArrow());
    if (S.IsAssigned(TRelationStyleAttr::rsaTargetArrow)) L += " target=" + N(S.RawTargetArrow());
    if (S.IsAssigned(TRelationStyleAttr::rsaColor)) L += " color=" + C(S.RawColor());
    Line(L);
  }
  void TextStyle(const std::string& What, const iw::TTextStyle& S) {
    using namespace iw;
    if (!S.HasAssignedValues()) return;
    std::string L = What + " flags=$" + IntToHex(S.GetAssignedFlags().Bits(), 2);
    if (S.IsAssigned(TTextStyleAttr::tsaFillColor)) L += " fill=" + C(S.RawFillColor());
    if (S.IsAssigned(TTextStyleAttr::tsaTextColor)) L += " text=" + C(S.RawTextColor());
    if (S.IsAssigned(TTextStyleAttr::tsaAlign)) L += " align=" + N(S.RawAlign());
    if (S.IsAssigned(TTextStyleAttr::tsaCallout)) L += " callout=" + N(S.RawCallout());
    if (S.IsAssigned(TTextStyleAttr::tsaFont))
      L += " font=" + N(static_cast<int>(S.RawFontStyles().Bits())) + "/" + F(S.RawFontScale());
    Line(L);
  }
  // Unlike the other style helpers it writes its line even when no flag is set, so the nested
  // styles have a line to stand under. Those four are indented one level and vanish when nothing
  // is assigned in them.
  void MapStyle(const iw::TMindMapStyle& S) {
    using namespace iw;
    std::string L = "mapstyle flags=$" + IntToHex(S.GetAssignedFlags().Bits(), 2);
    if (S.IsAssigned(TMapStyleAttr::msaConnectionStyle)) L += " connection=" + N(S.RawConnectionStyle());
    if (S.IsAssigned(TMapStyleAttr::msaBackgroundColor)) L += " background=" + C(S.RawBackgroundColor());
    if (S.IsAssigned(TMapStyleAttr::msaCheckboxColor)) L += " checkbox=" + C(S.RawCheckboxColor());
    if (S.IsAssigned(TMapStyleAttr::msaNoteIndicatorColor)) L += " note=" + C(S.RawNoteIndicatorColor());
    Line(L);
    ++FIndent;
    NodeStyle("topics", S.GetNodeStyle());
    RelationStyle("hierarchical", S.GetRelationStyle());
    RelationStyle("crosslinks", S.GetCrossLinkStyle());
    TextStyle("texts", S.GetTextStyle());
    --FIndent;
  }
  // Returns an empty string for a picture without a source, so the caller can append the result
  // without a test.
  static std::string Source(const iw::TImageSource* S) {
    return S ? " source=" + N(S->GetKind()) + ":" + S->GetKey() + ":" + Q(S->GetScribble()) : std::string();
  }
  // Lists what sits on a topic, on the line to a parent or on a cross link, since all of these are
  // composites. Elements come in index order, so a changed order counts as a difference.
  void Contained(const iw::TCompositeElement& Composite) {
    using namespace iw;
    ++FIndent;
    for (int I = 0; I < Composite.GetElementCount(); ++I) {
      const TContainedElement* E = Composite.GetElement(I);
      const TFloatPoint P = E->GetRelativePosition();
      if (E->GetElementType() == etImage) {
        const auto& Im = static_cast<const TMindMapImage&>(*E);
        Line("image guid=" + Q(Im.GetGuid()) + " name=" + Q(Im.GetImageKey()) + " thumb=" + Q(Im.GetThumbnailKey()) +
             " at=" + F(P.X) + "," + F(P.Y) + " scale=" + F(Im.GetScale()) + " angle=" + F(Im.GetAngle()) +
             (Im.IsPositionLocked() ? " locked" : "") + " clip=" + N(Im.GetClip()) + " link=" + Q(Im.GetLink()) +
             Source(Im.GetSource()));
      } else {
        // The cast is unchecked: whatever is not a picture is taken to be a text. A third kind of
        // contained element would need a branch of its own before this one.
        const auto& T = static_cast<const TMindMapText&>(*E);
        Line("text guid=" + Q(T.GetGuid()) + " at=" + F(P.X) + "," + F(P.Y) + (T.IsNested() ? " nested" : "") +
             " fmt=" + N(T.GetTextFormat()) + " text=" + Q(T.GetText()));
        ++FIndent;
        TextStyle("style", T.GetStyle());
        --FIndent;
      }
    }
    --FIndent;
  }
  // Used for cross links and for the line to a parent alike. The offset is written only for a
  // custom path, so a relation without one differs from one whose offset is 0,0.
  void Relation(const iw::TMindMapRelation& R) {
    ++FIndent;
    Line("relation guid=" + Q(R.GetGuid()) +
         (R.HasCustomPath() ? " custom=" + F(R.GetPath().CustomOffset.X) + "," + F(R.GetPath().CustomOffset.Y)
                            : std::string()));
    RelationStyle("style", R.GetStyle());
    Contained(R);
    --FIndent;
  }
  // Writes the topic's own line, then one level deeper a line for each feature it has. A missing
  // feature leaves no line instead of an empty one, so adding a feature here changes only the
  // dumps of topics that use it.
  void Topic(iw::TMindMapNode& T) {
    using namespace iw;
    const TFloatPoint P = T.Position();
    std::string L = "topic " + N(Id(&T)) + " parent=" + N(Id(T.GetParent())) + " guid=" + Q(T.GetGuid()) +
                    " at=" + F(P.X) + "," + F(P.Y) + " fmt=" + N(T.GetTextFormat()) + " text=" + Q(T.GetText());
    Line(L);
    ++FIndent;
    // A topic at lmParent gets no layout line; otherwise whatever GetLayoutOptions answers for it
    // would enter the dump.
    if (T.GetLayoutMode() != TLayoutMode::lmParent) {
      const TLayoutOptions& O = T.GetLayoutOptions();
      Line("layout mode=" + N(O.Mode) + " direction=" + N(O.Direction) + " flow=" + N(O.Flow));
    }
    NodeStyle("style", T.GetStyle());
    if (T.GetPaletteIndex() != 0) Line("palette " + N(T.GetPaletteIndex()));
    if (T.HasHull()) {
      const TNodeHullStyle& H = *T.GetHullStyle();
      // A hull without fill prints the bare word, so the colour it may still hold does not count.
      Line("hull" + (H.HasFill ? " fill=" + C(H.FillColor) : std::string()));
    }
    // Prints 0 for an icon that is not scaled, which keeps it apart from one whose scale was set.
    if (TNodeIcon* Icon = T.GetIcon())
      Line("icon " + Q(Icon->GetName()) + " scale=" + F(Icon->IsScaled() ? Icon->GetScale() : 0));
    if (TEmbeddedImage* Im = T.GetEmbeddedImage())
      Line("embedded " + Q(Im->GetKey()) + " scale=" + F(Im->GetPictureScale()) +
           " clip=" + N(T.GetEmbeddedImageClip()) + " link=" + Q(Im->GetLink()) + Source(Im->GetSource()));
    // Collected first so that they share a line: a collapsed and hidden topic gives "flags
    // collapsed hidden", one with none of the three gives no line.
    std::string Flags;
    if (T.IsCollapsed()) Flags += " collapsed";
    if (T.OutlineCollapsed) Flags += " outline-collapsed";
    if (T.IsHidden()) Flags += " hidden";
    if (!Flags.empty()) Line("flags" + Flags);
    if (T.HasCheckbox()) Line("checkbox mode=" + N(T.GetCheckboxMode()) + " progress=" + N(T.GetProgress()));
    if (T.HasDate()) Line("date " + F(T.GetDate()));
    if (TDiagramLink* Link = T.GetLink())
      Line("link kind=" + N(Link->GetKind()) + " target=" + Q(Link->GetTarget()) + " element=" + Q(Link->GetElement()) +
           " native=" + Q(Link->GetNativePath()) + " bookmark=" + Q(Link->GetBookmark()) +
           " thumbnail=" + Q(Link->GetThumbnail()));
    if (T.HasVoiceMemo()) Line("voice " + Q(T.GetVoiceMemo()));
    if (T.HasNote()) Line("note fmt=" + N(T.GetNoteFormat()) + " " + Q(T.GetNote()));
    // A central theme has no parent, so its parent relation is left out.
    if (T.GetParent()) Relation(T.GetParentRelation());
    Contained(T);
    --FIndent;
  }
  // Describes the selected element without its address. A topic gives its type and number; a
  // picture or text gives its type and index, plus the topic's number when it sits on a topic;
  // anything else gives its type alone.
  std::string Selected() {
    using namespace iw;
    TMindMapElement* E = FMap.Selection().GetSelectedElement();
    if (!E) return "none";
    std::string S = "type=" + N(E->GetElementType());
    if (E->GetElementType() == etNode) return S + " topic=" + N(Id(static_cast<TMindMapNode*>(E)));
    if (auto* C = dynamic_cast<TContainedElement*>(E)) {
      S += " index=" + N(C->GetIndex());
      // The container can also be a relation. The cast then yields null and only the index is
      // written.
      if (auto* T = dynamic_cast<TMindMapNode*>(C->GetContainer())) S += " in-topic=" + N(Id(T));
    }
    return S;
  }

  // Held by reference, so the map must outlive the dumper and keep its topics between construction
  // and Dump.
  const iw::TMindMap& FMap;
  std::vector<iw::TMindMapNode*> FTopics;
  std::unordered_map<const iw::TMindMapNode*, int> FIds;
  std::ostringstream FOut;
  int FIndent = 0;
};

// Makes a new dumper for each call, so the numbering and the stream start afresh and a map can be
// dumped again after a change.
inline std::string DumpMap(const iw::TMindMap& Map) {
  return TMapDumper(Map).Dump();
}

}  // namespace iwtest
