// iwdev text-extents, svg-render and draw-test: the graphics binding run on fonts, SVG files and a
// fixed scene, so that its output can be checked with outside tools.
#include <cmath>
#include <cstdio>
#include <string>

#include "IwDev.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/PangoCairo.h"
#include "platform/SysUtils.h"

namespace {

using namespace iw;

constexpr double SceneWidth = 480, SceneHeight = 360;

void DrawShapes(TCairoContext& Cr) {
  // A filled and dashed, stroked shape with round caps and joins, built from lines, curves and arcs.
  Cr.MoveTo(30, 40);
  Cr.LineTo(150, 30);
  Cr.CurveTo(190, 60, 180, 120, 140, 130);
  Cr.QuadCurveTo(90, 150, 40, 120);
  Cr.ClosePath();
  Cr.SetSourceColor(0xFFFFD966);
  Cr.FillPreserve();
  const double Dashes[] = {12, 6, 2, 6};
  Cr.SetDash(Dashes, 4, 0);
  Cr.SetLineWidth(4);
  Cr.SetLineCap(CAIRO_LINE_CAP_ROUND);
  Cr.SetLineJoin(CAIRO_LINE_JOIN_ROUND);
  Cr.SetSourceColor(0xFF7F3F00);
  Cr.Stroke();

  // An open zigzag with square caps and mitred joins, and one with butt caps and bevels.
  Cr.SetDash(nullptr, 0, 0);
  Cr.SetLineWidth(8);
  Cr.SetLineCap(CAIRO_LINE_CAP_SQUARE);
  Cr.SetLineJoin(CAIRO_LINE_JOIN_MITER);
  Cr.SetMiterLimit(10);
  Cr.MoveTo(210, 120);
  Cr.RelLineTo(25, -80);
  Cr.RelLineTo(25, 80);
  Cr.RelLineTo(25, -80);
  Cr.SetSourceColor(0xFF2E75B6);
  Cr.Stroke();
  Cr.SetLineCap(CAIRO_LINE_CAP_BUTT);
  Cr.SetLineJoin(CAIRO_LINE_JOIN_BEVEL);
  Cr.MoveTo(300, 120);
  Cr.RelLineTo(25, -80);
  Cr.RelLineTo(25, 80);
  Cr.SetSourceColor(0xC0C00000);
  Cr.Stroke();
}

void DrawGradients(TCairoContext& Cr) {
  TCairoPattern Linear = TCairoPattern::CreateLinear(370, 30, 460, 130);
  Linear.AddColorStop(0, 0xFF70AD47);
  Linear.AddColorStop(1, 0x804472C4);
  Cr.Rectangle(370, 30, 90, 100);
  Cr.SetSource(Linear);
  Cr.Fill();

  TCairoPattern Radial = TCairoPattern::CreateRadial(75, 205, 5, 80, 210, 50);
  Radial.AddColorStop(0, 0xFFFFFFFF);
  Radial.AddColorStop(1, 0xFFED7D31);
  Cr.Arc(80, 210, 50, 0, 2 * M_PI);
  Cr.SetSource(Radial);
  Cr.Fill();
}

// Returns the group's pattern: cairo 1.16's SVG back end leaks a group pattern that goes before
// the document is finished, so the caller keeps it until then.
TCairoPattern DrawClipAndGroup(TCairoContext& Cr) {
  {
    // Stripes seen only through a circle.
    TCairoSaveGuard Guard(Cr);
    Cr.Arc(200, 210, 50, 0, 2 * M_PI);
    Cr.Clip();
    Cr.SetSourceColor(0xFF5B9BD5);
    for (int I = 0; I < 12; ++I) Cr.Rectangle(140 + I * 10, 150, 5, 120);
    Cr.Fill();
  }
  // Two overlapping squares blended as one group, so that the overlap is not darker.
  Cr.PushGroup();
  Cr.Rectangle(280, 170, 70, 70);
  Cr.SetSourceColor(0xFF00B050);
  Cr.Fill();
  Cr.Rectangle(315, 200, 70, 70);
  Cr.SetSourceColor(0xFF7030A0);
  Cr.Fill();
  TCairoPattern Group = Cr.PopGroup();
  Cr.SetSource(Group);
  Cr.PaintWithAlpha(0.5);
  return Group;
}

void DrawText(TPangoCairoContext& Cr) {
  TPangoLayout Layout = Cr.CreateLayout();
  TPangoFontDescription Font = TPangoFontDescription::CreateFromString("DejaVu Sans 11");
  Layout.SetFontDescription(&Font);
  const std::string Text =
      "Ideaweave draw test\nBold, underlined and struck through\nGr\xC3\xBC\xC3\x9F"
      "e";
  Layout.SetText(Text);
  TPangoAttrList Attrs;
  auto Range = [](TPangoAttribute A, size_t Start, size_t End) {
    A.SetStartIndex(unsigned(Start));
    A.SetEndIndex(unsigned(End));
    return A;
  };
  size_t Second = Text.find("Bold"), Underlined = Text.find("underlined"), Struck = Text.find("struck");
  Attrs.Insert(Range(TPangoAttribute::CreateWeight(PANGO_WEIGHT_BOLD), Second, Second + 4));
  Attrs.Insert(Range(TPangoAttribute::CreateUnderline(PANGO_UNDERLINE_SINGLE), Underlined, Underlined + 10));
  Attrs.Insert(Range(TPangoAttribute::CreateStrikethrough(true), Struck, Struck + 14));
  Attrs.Insert(Range(TPangoAttribute::CreateForeground(0xC000, 0, 0), 0, 9));
  Layout.SetAttributes(&Attrs);
  Cr.SetSourceColor(0xFF202020);
  Cr.MoveTo(30, 285);
  Cr.ShowLayout(Layout);
  Cr.NewPath();
}

// Draws the test scene; the result keeps the group pattern alive (see DrawClipAndGroup).
TCairoPattern DrawScene(TPangoCairoContext& Cr) {
  Cr.SetSourceColor(0xFFFFFFFF);
  Cr.Paint();
  DrawShapes(Cr);
  DrawGradients(Cr);
  TCairoPattern Group = DrawClipAndGroup(Cr);
  DrawText(Cr);
  CheckCairoStatus(Cr.Status());
  return Group;
}

iwdev::TRegister TextExtents("text-extents", "FONT TEXT", [](const iwdev::TArgs& Args) {
  if (Args.size() != 2) return iwdev::UsageError("text-extents");
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, 1, 1);
  TPangoCairoContext Cr(Surface);
  TPangoLayout Layout = Cr.CreateLayout();
  TPangoFontDescription Font = TPangoFontDescription::CreateFromString(Args[0]);
  Layout.SetFontDescription(&Font);
  Layout.SetText(Args[1]);
  int Width = 0, Height = 0;
  Layout.GetPixelSize(Width, Height);
  std::printf("%d %d\n", Width, Height);
  return 0;
});

iwdev::TRegister SvgRender("svg-render", "IN.svg OUT.png SCALE", [](const iwdev::TArgs& Args) {
  if (Args.size() != 3) return iwdev::UsageError("svg-render");
  double Scale = 0;
  if (!TryStrToFloat(Args[2], Scale) || !(Scale > 0)) {
    std::fprintf(stderr, "iwdev svg-render: the scale must be a positive number, not \"%s\"\n", Args[2].c_str());
    return 2;
  }
  TImageSurface Image = TImageSurface::CreateFromSVG(Args[0], CAIRO_FORMAT_ARGB32, Scale);
  Image.WriteToPNG(Args[1]);
  return 0;
});

iwdev::TRegister DrawTest("draw-test", "OUT.png|OUT.pdf|OUT.svg", [](const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("draw-test");
  const std::string& Out = Args[0];
  if (EndsText(".png", Out)) {
    TImageSurface Surface(CAIRO_FORMAT_ARGB32, int(SceneWidth), int(SceneHeight));
    TPangoCairoContext Cr(Surface);
    DrawScene(Cr);
    Surface.Flush();
    Surface.WriteToPNG(Out);
  } else if (EndsText(".pdf", Out) || EndsText(".svg", Out)) {
    TCairoSurface Surface = EndsText(".pdf", Out) ? TCairoSurface(TPDFSurface(Out, SceneWidth, SceneHeight))
                                                  : TCairoSurface(TSVGSurface(Out, SceneWidth, SceneHeight));
    TPangoCairoContext Cr(Surface);
    TCairoPattern Group = DrawScene(Cr);
    Cr.ShowPage();
    Surface.Finish();
  } else {
    std::fprintf(stderr, "iwdev draw-test: the output must end in .png, .pdf or .svg\n");
    return 2;
  }
  return 0;
});

}  // namespace
