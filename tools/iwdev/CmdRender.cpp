// iwdev render: a map read, laid out and painted into a PNG file by the map painter, without a
// display.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "IwDev.h"
#include "MapDocuments.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "model/document/IWMindMaps.h"
#include "platform/Pictures.h"
#include "platform/SysUtils.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"

namespace {

using namespace iw;

// Turns the command line into a TRenderOptions and paints the map it names into a PNG. ParseArgs
// fills the options or returns an error text, and Render then does the work in a fixed order. The
// map is prepared before its bounds are measured, the bounds or the given view set the picture
// size, and the background is filled before the map is painted over it. Bad arguments end with
// code 2 and a picture that is too large with code 1; a finished picture is described by one JSON
// line.
struct TRenderOptions {
  std::string In, Out;
  double Scale = 1;
  bool HasView = false;
  TFloatRect View;
  bool HasFlags = false;
  TPaintFlags Flags = 0;
};

bool ParseDouble(const std::string& Text, double& Value) {
  // NaN has to be refused here: every comparison with it is false, so it would pass the "<= 0"
  // checks in ParseArgs.
  return TryStrToFloat(Text, Value) && std::isfinite(Value);
}

// Empty parts are kept, so the caller can count them: "0, 0,400" gives "0", "0", "400", and an
// empty text gives one empty part.
std::vector<std::string> SplitCommas(const std::string& Text) {
  std::vector<std::string> Parts;
  size_t Pos = 0;
  while (true) {
    const size_t Comma = Text.find(',', Pos);
    Parts.push_back(Trim(Text.substr(Pos, Comma == std::string::npos ? std::string::npos : Comma - Pos)));
    if (Comma == std::string::npos) return Parts;
    Pos = Comma + 1;
  }
}

// Returns an error text, empty when the arguments are good.
std::string ParseArgs(const iwdev::TArgs& Args, TRenderOptions& O) {
  std::vector<std::string> Files;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    if (A == "--scale" || A == "--view" || A == "--flags") {
      if (I + 1 >= Args.size()) return A + " needs a value";
      // The next argument is taken whatever it looks like, so a view may start with a minus sign,
      // as in -50,-20,400,300.
      const std::string& V = Args[++I];
      if (A == "--scale") {
        if (!ParseDouble(V, O.Scale) || O.Scale <= 0) return "the scale must be a number above 0: " + V;
      } else if (A == "--view") {
        const std::vector<std::string> P = SplitCommas(V);
        double N[4];
        // The count is checked first because the loop below reads exactly four parts.
        if (P.size() != 4) return "the view is LEFT,TOP,WIDTH,HEIGHT: " + V;
        for (int K = 0; K < 4; ++K)
          if (!ParseDouble(P[K], N[K])) return "the view is LEFT,TOP,WIDTH,HEIGHT: " + V;
        if (N[2] <= 0 || N[3] <= 0) return "the view must have a size: " + V;
        O.View = {N[0], N[1], N[2], N[3]};
        O.HasView = true;
      } else {
        // Set even when the list names no flag, so an empty list means no flags instead of the
        // defaults. Repeated --flags options add up.
        O.HasFlags = true;
        for (const std::string& Name : SplitCommas(V)) {
          if (Name.empty()) continue;
          TPaintFlags Flag = 0;
          if (!PaintFlagFromName(Name, Flag)) return "unknown paint flag: " + Name;
          O.Flags |= Flag;
        }
      }
      continue;
    }
    if (A.starts_with("--")) return "unknown option: " + A;
    Files.push_back(A);
  }
  // This word is a signal to Render, which answers it with the usage text; other errors are
  // printed as they are.
  if (Files.size() != 2) return "usage";
  O.In = Files[0];
  O.Out = Files[1];
  return "";
}

int Render(const iwdev::TArgs& Args) {
  TRenderOptions O;
  if (const std::string Error = ParseArgs(Args, O); !Error.empty()) {
    if (Error == "usage") return iwdev::UsageError("render");
    std::fprintf(stderr, "iwdev render: %s\n", Error.c_str());
    return 2;
  }
  // Declared before Doc, so it is destroyed after the document.
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  devtool::TOpenDocument Doc(O.In);
  TMindMap& Map = Doc.Map;
  // The flags of a PNG export unless the caller names them.
  const TPaintFlags Flags = O.HasFlags ? O.Flags : (O.Scale > 1 ? pfExport : 0);
  // pfNoLayoutUpdate is masked out for this call only; PaintMap below gets the flags unchanged.
  TMindMapPainter::PrepareMap(Map, Flags & ~pfNoLayoutUpdate);
  TMindMapPaintSelection Selection(Map);
  Selection.SelectAll();
  const TFloatRect Area = O.HasView ? O.View : TMindMap::AddMargin30(Selection.Bounds);
  // Rounded up so that a partly covered pixel is kept: 400.2 units at scale 1.5 are 600.3, giving
  // 601 pixels. An empty area still gives one pixel.
  const int Width = std::max(1, static_cast<int>(std::ceil(Area.Width * O.Scale)));
  const int Height = std::max(1, static_cast<int>(std::ceil(Area.Height * O.Scale)));
  // Cairo image surfaces take no side longer than 32767 pixels, so this is checked before one is
  // created.
  if (!IsBitmapSizeAllowed(Width, Height) || Width > 32767 || Height > 32767) {
    std::fprintf(stderr, "iwdev render: a picture of %d x %d pixels is too large\n", Width, Height);
    return 1;
  }
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, Width, Height);
  {
    // The picture files of a map lie on the map's background.
    TCairoContext Cr(Surface);
    // Red is in the lowest byte: 0xFF8000 means red 0, green 128, blue 255.
    const TColor B = Map.GetMapStyle().GetBackgroundColor();
    Cr.SetSourceRGB((B & 0xFF) / 255.0, ((B >> 8) & 0xFF) / 255.0, ((B >> 16) & 0xFF) / 255.0);
    Cr.Paint();
  }
  TCairoMatrix Matrix;
  CairoMatrixInitScale(Matrix, O.Scale, O.Scale);
  // Cairo applies the translation added last to a point first, so Left and Top are in map units.
  // With scale 2 and Left -30, x = -30 lands on pixel 0 and x = 70 on pixel 200.
  CairoMatrixTranslate(Matrix, -Area.Left, -Area.Top);
  // The view culls with a margin of 10 units around what it shows.
  const TFloatRect Clip = O.HasView ? TFloatRect{Area.Left - 10, Area.Top - 10, Area.Width + 20, Area.Height + 20}
                                    : (Flags & pfThumbnail ? TFloatRect{0, 0, double(Width), double(Height)} : Area);
  // Clip is in map units, except for a thumbnail without a view, where it is the pixel size from
  // 0,0. A view of 0,0,400,300 clips to -10,-10,420,320.
  const bool Unknown = TMindMapPainter::PaintMap(Surface, Matrix, Selection, Flags, Clip);
  Surface.WriteToPNG(O.Out);
  std::printf("{\"width\":%d,\"height\":%d,\"area\":[%s,%s,%s,%s],\"unknownGlyphs\":%s}\n", Width, Height,
              FloatToStr(Area.Left).c_str(), FloatToStr(Area.Top).c_str(), FloatToStr(Area.Width).c_str(),
              FloatToStr(Area.Height).c_str(), Unknown ? "true" : "false");
  return 0;
}

iwdev::TRegister RenderReg("render",
                           "FILE OUT.png [--scale S] [--view LEFT,TOP,WIDTH,HEIGHT] [--flags pfEditing,pfClipCulling]",
                           Render);

}  // namespace
