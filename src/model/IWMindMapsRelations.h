// Lines between topics (parent relations and cross links) and group borders around topics.
#pragma once

#include <memory>
#include <vector>

#include "model/IWMindMaps.h"
#include "model/RelationPaths.h"

namespace iw {

// Models the lines between two topics and the borders around groups of topics. The base relation
// owns a path and a style and works out bounds, position, colour and line width from whatever its
// virtual GetSource, GetTarget and GetColorNode return. The parent relation derives its source
// from its child topic, while a cross link stores both ends. Paths and group bounds are cached:
// moving a topic does not refresh them, so the owner has to trigger the update before reading
// geometry. Topics are referred to by plain pointers and never owned here.
class TMindMapRelation : public TCompositeElement {
 public:
  explicit TMindMapRelation(TMindMap* Map, TRelationStyleBase* ParentStyle);
  ~TMindMapRelation() override;

  void GetBounds(TFloatRect& Rect) const override;
  bool IsVisible() const override;
  void GetPosition(TFloatPoint& Point) const override;
  void ApplyStyle(const TElementStyle& Style) override;
  void ClearStyleValues(uint32_t Mask) override;
  void ClearStyle() override;
  bool HitTest(const TFloatPoint& Point) const override;
  void SetColor(TColor Color) override;

  // The base has no ends at all, so without overrides it is invisible and has empty bounds.
  virtual TMindMapNode* GetSource() const { return nullptr; }
  virtual TMindMapNode* GetColorNode() const { return GetTarget(); }
  virtual TMindMapNode* GetTarget() const { return nullptr; }

  bool HasBothEnds() const { return GetSource() && GetTarget(); }
  // This and GetStyle hand out mutable objects from a const relation; both live exactly as long as
  // the relation.
  TRelationPath& GetPath() const noexcept { return *FPath; }
  TRelationStyle& GetStyle() const noexcept { return *FStyle; }
  bool HasCustomPath() const noexcept { return FCustomPath; }
  void SetCustomPath(bool Value);
  void AddPathBounds(TFloatRect& Rect) const;
  TColor GetLineColor() const;
  void UpdateLineGeometry();

 protected:
  void StyleChanged();
  // Bounds and position never answer from a path that was never computed.
  void EnsurePath() const;

 private:
  bool FCustomPath = false;
  std::unique_ptr<TRelationPath> FPath;
  std::unique_ptr<TRelationStyle> FStyle;
};

// The line from a topic to its parent; every topic owns one, central themes included.
class TParentRelation : public TMindMapRelation {
 public:
  explicit TParentRelation(TMindMapNode& Child);
  TMindMapElementType GetElementType() const override { return etParentRelation; }
  bool IsVisible() const override;
  TMindMapNode* GetSource() const override;
  TMindMapNode* GetTarget() const override { return FChild; }
  TMindMapNode* GetChild() const noexcept { return FChild; }

 private:
  // Fixed at construction. The parent is not stored beside it, so the two cannot disagree.
  TMindMapNode* FChild;
};

class TCrossLink : public TMindMapRelation {
 public:
  explicit TCrossLink(TMindMap* Map);
  TMindMapElementType GetElementType() const override { return etCrossLink; }
  bool IsVisible() const override;
  TMindMapNode* GetSource() const override { return Source; }
  // A link shown as hierarchy takes its colour from where it starts, an ordinary one from where it
  // ends.
  TMindMapNode* GetColorNode() const override { return FAsHierarchy ? Source : Target; }
  TMindMapNode* GetTarget() const override { return Target; }
  bool IsAsHierarchy() const noexcept { return FAsHierarchy; }
  void SetAsHierarchy(bool Value);
  bool Connects(const TMindMapNode* A, const TMindMapNode* B) const noexcept;
  void UpdatePath();

  // Both ends are assigned directly from outside, and no setter reacts to that: call UpdatePath
  // afterwards, or the path still runs between the old positions. While either is null the link is
  // invisible.
  TMindMapNode* Source = nullptr;
  TMindMapNode* Target = nullptr;

 private:
  bool FAsHierarchy = false;
};

// A border drawn around a group of topics.
class TNodeGroup : public TMindMapElement {
 public:
  explicit TNodeGroup(TMindMap* Map);
  ~TNodeGroup() override;
  TMindMapElementType GetElementType() const override { return etNodeGroup; }
  // Returns the result of the last UpdateBounds, which is empty until that has run.
  void GetBounds(TFloatRect& Rect) const override { Rect = FBounds; }
  bool IsVisible() const override;

  int GetNodeCount() const noexcept { return static_cast<int>(FNodes.size()); }
  TMindMapNode* GetNode(int Index) const;
  void AddNode(TMindMapNode* Node);
  void RemoveNode(TMindMapNode* Node);
  bool ContainsNode(const TMindMapNode* Node) const noexcept;
  bool ContainsAny(const std::vector<TMindMapNode*>& List) const noexcept;
  TNodeGroupStyle& GetStyle() const noexcept { return *FStyle; }
  void UpdateBounds();

 private:
  // In order of insertion and without duplicates or nulls, which AddNode ensures. A topic that is
  // destroyed has to be removed first, since IsVisible dereferences each entry.
  std::vector<TMindMapNode*> FNodes;
  std::unique_ptr<TNodeGroupStyle> FStyle;
  TFloatRect FBounds;
};

}  // namespace iw
