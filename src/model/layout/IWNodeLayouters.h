// Free room for topics that no automatic layout places: new children, siblings and central themes,
// pasted or re-parented branches, and topics moved onto others. Candidates are tried around the
// parent at growing distances; the first whose gap to every other topic is large enough wins.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Float2D.h"

namespace iw {

class TMindMap;
class TMindMapNode;

// Angles in radians (0 points right, positive angles turn clockwise: y grows downward).
class TAngleList {
 public:
  // Appends A unless an entry lies within one degree of it.
  void Add(double A);
  bool Contains(double A) const noexcept;
  // 0, then +Step and -Step, +2 Step and -2 Step, ... up to Max.
  void AddRange(double Max, double Step);
  // The entries from N to the end, then those before N.
  static TAngleList RotatedCopy(const TAngleList& Source, int N);

  const std::vector<double>& Items() const noexcept { return FItems; }
  int Count() const noexcept { return static_cast<int>(FItems.size()); }

 private:
  std::vector<double> FItems;
};

// Whether PlaceSubtreeTopics places the branch's own topic too.
enum class TSubtreeRoot : uint8_t { srExclude, srInclude };

class TIWNodeLayouter {
 public:
  // A new central theme near the main one (gap 80).
  static void PlaceNearMainTheme(TMindMapNode& Topic);
  static void PlaceNewTopic(TMindMapNode& Topic);
  static void PlaceNewSiblingTopic(TMindMapNode& Topic);
  // Pushes a topic that overlaps another one away from its parent.
  static void MoveTopicOutOfOverlap(TMindMapNode& Topic);
  // Places a branch topic by topic, parents first; each placed topic is kept clear of the next.
  static void PlaceSubtreeTopics(TMindMapNode& Topic, TSubtreeRoot Root);
  // Places a topic; its descendants move along.
  static void PlaceTopicWithSubtree(TMindMapNode& Topic);
  // A free spot for a new central theme on the margin of the map's hull nearest the middle of the
  // central themes; the map's centre for a map without topics.
  static TFloatPoint FindCentralThemeLocation(const TMindMap& Map);

  // The least gap between topics.
  double Distance = 30;

  // The angles tried for children, first-level topics and any topic.
  static const TAngleList& ChildAngles();
  static const TAngleList& FirstLevelAngles();
  static const TAngleList& AllAngles();

  explicit TIWNodeLayouter(const TMindMap& Map);
  ~TIWNodeLayouter();
  TIWNodeLayouter(const TIWNodeLayouter&) = delete;
  TIWNodeLayouter& operator=(const TIWNodeLayouter&) = delete;

 private:
  class TObstacleGrid;

  const TMindMap& FMap;
  std::unique_ptr<TObstacleGrid> FObstacles;

  void AddObstacle(const TMindMapNode& Topic);
  bool Fits(const TFloatPoint& P, const TMindMapNode& T) const;
  bool Overlaps(const TMindMapNode& T) const;
  bool TryPresetAngles(TMindMapNode& T, const TMindMapNode& Centre, int StartIndex);
  bool SearchAround(TMindMapNode& T, const TMindMapNode& Centre, double MaxDistance, double StartDistance,
                    double BaseAngle, const TAngleList& Angles);
  void PlaceOutside(TMindMapNode& T, const TMindMapNode& Centre);
  void PlaceTopic(TMindMapNode& T);
  void PlaceSibling(TMindMapNode& T);
};

// Ellipse measures: every rectangle stands for the ellipse inscribed in it.
// Where the ray from R's centre towards P leaves the ellipse; P itself for an empty R or P at the
// centre.
TFloatPoint EllipseBorderPoint(const TFloatRect& R, const TFloatPoint& P) noexcept;
// 0 for overlapping rectangles, else the distance between the ellipses along their centre line.
double EllipseGap(const TFloatRect& A, const TFloatRect& B) noexcept;

}  // namespace iw
