// The cloud outline from its resource.
#include "model/basics/CloudShapes.h"

#include <climits>
#include <string>

#include "foundation/TextStrm.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Turns the text of a cloud drawing into points relative to a unit box and stretches them to a
// topic's rectangle. The parsed outline is read from the resource on first use and kept, and each
// rectangle then gets its own scaled copy.
constexpr TFloatPoint DesignCentre{222, 163};
constexpr TFloatPoint DesignSize{366, 208};
constexpr TFloatPoint DesignStart{79, 224};

// Flips y as well as scaling, so the start (79, 224) becomes about (-0.39, -0.29), left of and
// above the centre.
TFloatPoint Normalised(double X, double Y) {
  return {(X - DesignCentre.X) / DesignSize.X, -(Y - DesignCentre.Y) / DesignSize.Y};
}

bool IsBlank(std::string_view Line) {
  for (char Ch : Line)
    if (static_cast<unsigned char>(Ch) > ' ') return false;
  return true;
}

}  // namespace

TCloudOutline ParseCloudOutline(std::string_view Text) {
  TCloudOutline Points;
  Points.fill(Normalised(DesignStart.X, DesignStart.Y));
  int Count = 0;
  size_t Start = 0;
  // The limit on Count drops surplus points. A CR LF pair yields an extra empty line, which the
  // blank test skips.
  while (Start <= Text.size() && Count < CloudOutlinePointCount) {
    size_t End = Text.find_first_of("\r\n", Start);
    if (End == std::string_view::npos) End = Text.size();
    const std::string_view Line = Text.substr(Start, End - Start);
    Start = End + 1;
    if (IsBlank(Line)) continue;
    const size_t Comma = Line.find(',');
    if (Comma == std::string_view::npos || Line.find(',', Comma + 1) != std::string_view::npos) continue;
    // INT_MAX marks a number that could not be read, so a line with either part unreadable is
    // skipped whole.
    const int X = StrToIntDef(Trim(Line.substr(0, Comma)), INT_MAX);
    const int Y = StrToIntDef(Trim(Line.substr(Comma + 1)), INT_MAX);
    if (X == INT_MAX || Y == INT_MAX) continue;
    Points[static_cast<size_t>(Count++)] = Normalised(X, Y);
  }
  return Points;
}

const TCloudOutline& CloudOutline() {
  static const TCloudOutline Outline = [] {
    try {
      TResourceTextStream Stream("/ideaweave/shapes/CLOUD_SHAPE_POINTS.txt");
      return ParseCloudOutline(Stream.GetText());
    } catch (const Exception&) {
      // A missing resource leaves the outline at its start point rather than failing a paint.
      return ParseCloudOutline("");
    }
  }();
  return Outline;
}

// Width and height scale independently: a 366 by 208 rectangle at the origin puts the start point
// at (40, 43).
TCloudOutline CalcCloudOutline(const TFloatRect& Rect) {
  const TFloatPoint C{Rect.Left + Rect.Width / 2, Rect.Top + Rect.Height / 2};
  TCloudOutline Points = CloudOutline();
  for (TFloatPoint& P : Points) P = {C.X + Rect.Width * P.X, C.Y + Rect.Height * P.Y};
  return Points;
}

double CloudShapeAnchorX(const TFloatRect& Rect) noexcept {
  return Rect.Left + Rect.Width / 2 + Rect.Width * 0.363387978142077;
}

}  // namespace iw
