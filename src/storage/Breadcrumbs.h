// What the breadcrumb bar shows, without a window: the segments of a relative folder path, which
// of them fit a given width (an overflow segment standing for those that do not), where a point
// falls, and the path stack the explorers keep for a path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

enum class TBreadcrumbKind : uint8_t {
  bkFolder = 0,          // a folder without sub-folders
  bkFolderDropDown = 1,  // a folder with an arrow listing its sub-folders
  bkOverflow = 2,        // stands for the segments that do not fit
  bkRootDropDown = 3,
  bkRoot = 4,
};

// One segment (the name is spelled so).
struct TBreadcumbItem {
  std::string Caption;
  TBreadcrumbKind Kind = TBreadcrumbKind::bkFolder;
  std::string Path;  // relative, "/" for the root
  int Width = 0;     // pixels
};

// The sizes the layout works with, already scaled to the screen.
struct TBreadcrumbMetrics {
  int Margin = 2;          // left of the first segment
  int ArrowWidth = 10;     // the drop-down zone at the right of a segment
  int ExtraWidth = 4;      // added to a caption's width
  int OverflowWidth = 10;  // the overflow segment
  int RootIconWidth = 16;  // the root image's width, or the stand-in without one
};

// Where a point falls: the index into the visible segments (-1 outside) and whether it is on the
// arrow of a segment that has one.
struct TBreadcrumbHit {
  int Index = -1;
  bool Arrow = false;
};

class TBreadcrumbLayout {
 public:
  TBreadcrumbLayout();

  // The segments of RelativePath ("/", "/Projects/2024"): one per folder level, each with an
  // arrow, except the last when its folder (HasSubFolders) has none. The root gets an arrow when
  // there is a segment or its folder has sub-folders.
  void SetPath(std::string_view RelativePath, bool HasSubFolders);
  // Decides what is visible in ClientWidth pixels: with ShowRoot the root first, then the path
  // segments; when they do not fit, segments go from the front (root first) while more than one
  // is left and the overflow segment is put first. TextWidth measures a caption.
  void Layout(int ClientWidth, const std::function<int(std::string_view)>& TextWidth, bool ShowRoot);

  TBreadcrumbMetrics Metrics;

  const TBreadcumbItem& Root() const noexcept { return FRoot; }
  const std::vector<TBreadcumbItem>& Segments() const noexcept { return FSegments; }
  // In drawing order; valid until the next SetPath or Layout.
  const std::vector<const TBreadcumbItem*>& Visible() const noexcept { return FVisible; }
  // The left edge of visible segment Index.
  int SegmentLeft(int Index) const;
  TBreadcrumbHit HitTest(int X) const;
  // The hidden segments in menu order: the deepest first, the root (when hidden) last.
  std::vector<const TBreadcumbItem*> HiddenSegments() const;
  // Whether the point lies in the arrow zone of the segment.
  bool HasArrow(const TBreadcumbItem& Item) const noexcept;

 private:
  TBreadcumbItem FRoot;
  TBreadcumbItem FOverflow;
  std::vector<TBreadcumbItem> FSegments;
  std::vector<const TBreadcumbItem*> FVisible;
};

// The folder paths from the root to RelativePath: "/", "/a", "/a/b" (empty parts dropped).
std::vector<std::string> PathStackOf(std::string_view RelativePath);

}  // namespace iw
