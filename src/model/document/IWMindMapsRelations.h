// Lines between topics (parent relations and cross links) and group borders around topics.
#pragma once

#include <memory>
#include <vector>

#include "model/basics/RelationPaths.h"
#include "model/document/IWMindMaps.h"

namespace iw {

class TMapHull;

class TMindMapRelation : public TCompositeElement {
 public:
  TMindMapRelation(TMindMap* Map, TRelationStyleBase* ParentStyle);
  ~TMindMapRelation() override;

  TFloatRect Bounds() const override;
  bool IsVisible() const override;
  TFloatPoint Position() const override;
  void ApplyStyle(const TElementStyle& Style) override;
  void ClearStyleValues(const TElementStyleAttrs& Attrs) override;
  void ClearStyle() override;
  bool HitTest(const TFloatPoint& Point) const override;
  void SetColor(TColor Color) override;

  virtual TMindMapNode* GetSource() const { return nullptr; }
  // The topic whose palette colour a line of default colour takes.
  virtual TMindMapNode* GetColorNode() const { return GetTarget(); }
  virtual TMindMapNode* GetTarget() const { return nullptr; }
  // Whether the user may drag the line's control point.
  virtual bool IsPathEditable() const { return true; }

  bool HasBothEnds() const { return GetSource() && GetTarget(); }
  TRelationPath& GetPath() const noexcept { return FPath; }
  TRelationStyle& GetStyle() const noexcept { return FStyle; }
  bool HasCustomPath() const noexcept { return FCustomPath; }
  void SetCustomPath(bool Value);
  // Keeps a dragged control point; a straight line becomes an orthogonal one so that the point
  // can shape it.
  void MoveCustomPoint(const TFloatPoint& Point);
  // Grows Rect by the curve of a custom path.
  void AddPathBounds(TFloatRect& Rect) const;
  // Nil when not visible; else a contained element under the point (the topmost first), else the
  // relation when its line is hit.
  TMindMapElement* FindAt(const TFloatPoint& Point);
  TColor GetLineColor() const;
  // Style takes the own values; a default colour becomes the target's palette stroke colour.
  std::unique_ptr<TRelationStyle> GetEffectiveStyle() const;
  bool IsTapered() const;
  // The drawn width and taper of the line from its style.
  void UpdateLineGeometry();

 protected:
  void StyleChanged();
  // Bounds and position never answer from a path that was never computed.
  void EnsurePath() const;

 private:
  // Held in place: every topic has a relation to its parent, with its path and style.
  mutable TRelationPath FPath;
  mutable TRelationStyle FStyle;
  bool FCustomPath = false;
};

// The line from a topic to its parent; every topic owns one, central themes included.
class TParentRelation : public TMindMapRelation {
 public:
  explicit TParentRelation(TMindMapNode& Child);
  TMindMapElementType GetElementType() const override { return etParentRelation; }
  // The parent shown and expanded: the relation of a hidden topic ends in its hidden marker.
  bool IsVisible() const override;
  TMindMapNode* GetSource() const override;
  TMindMapNode* GetTarget() const override { return FChild; }
  bool IsPathEditable() const override;
  TMindMapNode* GetChild() const noexcept { return FChild; }

 private:
  TMindMapNode* FChild;
};

class TCrossLink : public TMindMapRelation {
 public:
  explicit TCrossLink(TMindMap* Map);
  TMindMapElementType GetElementType() const override { return etCrossLink; }
  bool IsVisible() const override;
  TMindMapNode* GetSource() const override { return Source; }
  TMindMapNode* GetColorNode() const override { return FAsHierarchy ? Source : Target; }
  TMindMapNode* GetTarget() const override { return Target; }
  // Drawn with the hierarchical-relation style, starting and ending like parent relations.
  bool IsAsHierarchy() const noexcept { return FAsHierarchy; }
  void SetAsHierarchy(bool Value);
  bool Connects(const TMindMapNode* A, const TMindMapNode* B) const noexcept;
  // Routes the link between its topics once they and their parent relations are placed.
  void UpdatePath();

  // Not owned; set by the map and by readers.
  TMindMapNode* Source = nullptr;
  TMindMapNode* Target = nullptr;

 private:
  bool FAsHierarchy = false;
};

// A border drawn around a set of topics chosen by the user.
class TNodeGroup : public TMindMapElement {
 public:
  explicit TNodeGroup(TMindMap* Map);
  ~TNodeGroup() override;

  TMindMapElementType GetElementType() const override { return etNodeGroup; }
  TFloatRect Bounds() const override { return FBounds; }
  // At least one member is shown.
  bool IsVisible() const override { return FHasBounds; }
  TFloatPoint Position() const override;
  void ApplyStyle(const TElementStyle& Style) override;
  bool HitTest(const TFloatPoint& Point) const override;
  void SetColor(TColor Color) override;

  int GetNodeCount() const noexcept { return static_cast<int>(FNodes.size()); }
  TMindMapNode* GetNode(int Index) const;
  const std::vector<TMindMapNode*>& Nodes() const noexcept { return FNodes; }
  // Appends a topic that is not a member yet.
  void Add(TMindMapNode* Node);
  // Removes a member and asks for new bounds; nothing for a topic that is no member.
  void Remove(TMindMapNode* Node);
  // Removes the topic without notifying (the topic is leaving the map).
  void RemoveMember(TMindMapNode* Node);
  bool Contains(const TMindMapNode* Node) const noexcept;
  bool ContainsAny(const std::vector<TMindMapNode*>& List) const noexcept;
  // Visible, or hidden with its marker shown under a visible, expanded parent.
  static bool IsMemberShown(const TMindMapNode& Node);
  // Earlier names of the member operations.
  void AddNode(TMindMapNode* Node) { Add(Node); }
  void RemoveNode(TMindMapNode* Node) { RemoveMember(Node); }
  bool ContainsNode(const TMindMapNode* Node) const noexcept { return Contains(Node); }

  TNodeGroupStyle& GetStyle() const noexcept { return *FStyle; }
  bool HasBounds() const noexcept { return FHasBounds; }
  // The hull polygon of the hull shapes; nil for the others.
  const TMapHull* GetHull() const noexcept { return FHull.get(); }
  void UpdateBounds();
  void UpdateHull();
  // This group when the point lies in its shape (its stroke included), else nil.
  TNodeGroup* FindAt(const TFloatPoint& Point);

 private:
  void StyleChanged();
  bool ShapeContains(const TFloatPoint& Point) const;

  TFloatRect FBounds;
  std::unique_ptr<TMapHull> FHull;
  std::vector<TMindMapNode*> FNodes;
  std::unique_ptr<TNodeGroupStyle> FStyle;
  bool FHasBounds = false;
};

}  // namespace iw
