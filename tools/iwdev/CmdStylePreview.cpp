// iwdev style-preview: the preview pictures of every style preset of one kind, drawn against a
// map's own default styles, side by side in one PNG strip.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "IwDev.h"
#include "MapDocuments.h"
#include "foundation/CairoBase.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/IWImages.h"
#include "styles/PresetPainters.h"
#include "styles/StylePresets.h"

namespace {

using namespace iw;

constexpr int PreviewWidth = 48, PreviewHeight = 32;

std::unique_ptr<TStylePresets> ListOfKind(const std::string& Kind) {
  if (Kind == "node") return std::make_unique<TNodeStylePresets>();
  if (Kind == "text") return std::make_unique<TTextStylePresets>();
  if (Kind == "relation") return std::make_unique<TRelationStylePresets>();
  if (Kind == "group" || Kind == "group-border") return std::make_unique<TNodeGroupStylePresets>();
  return nullptr;
}

// The styles an element of the map starts with: a level-1 topic, a free text, a cross link.
struct TMapDefaults {
  explicit TMapDefaults(const TMindMap& Map) {
    TNodeStyle Level1(&Map.GetMapStyle().GetNodeStyleBase());
    Level1.SetLevel(1);
    Node.Assign(Level1);
    Text.Assign(Map.GetMapStyle().GetTextStyle());
    Relation.Assign(Map.GetMapStyle().GetCrossLinkStyle());
  }
  const TElementStyle* For(TStylePresetKind Kind) const {
    switch (Kind) {
      case TStylePresetKind::pkNode:
        return &Node;
      case TStylePresetKind::pkText:
        return &Text;
      case TStylePresetKind::pkRelation:
        return &Relation;
      case TStylePresetKind::pkNodeGroup:
        return nullptr;
    }
    return nullptr;
  }
  TNodeStyle Node;
  TTextStyle Text;
  TRelationStyle Relation;
};

int StylePreview(const iwdev::TArgs& Args) {
  std::string Positional[3], PresetsFile;
  int Count = 0;
  for (size_t I = 0; I < Args.size(); ++I) {
    if (Args[I] == "--presets" && I + 1 < Args.size())
      PresetsFile = Args[++I];
    else if (Count < 3 && !Args[I].starts_with("--"))
      Positional[Count++] = Args[I];
    else
      return iwdev::UsageError("style-preview");
  }
  if (Count != 3) return iwdev::UsageError("style-preview");
  const std::string& MapFile = Positional[0];
  const std::string& Kind = Positional[1];
  const std::string& Out = Positional[2];

  std::unique_ptr<TStylePresets> List = ListOfKind(Kind);
  if (!List) {
    std::fprintf(stderr, "iwdev: unknown preset kind \"%s\" (node, text, relation or group)\n", Kind.c_str());
    return 2;
  }
  if (!PresetsFile.empty() && List->LoadFromFile(PresetsFile) != TPresetFileState::pfsRead) {
    std::fprintf(stderr, "iwdev: \"%s\" is not a readable preset file\n", PresetsFile.c_str());
    return 1;
  }
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  devtool::TOpenDocument Doc(MapFile);
  const TMapDefaults Defaults(Doc.Map);
  TIWImagesDM Images;

  const int N = List->GetCount();
  TImageSurface Strip(CAIRO_FORMAT_ARGB32, PreviewWidth * std::max(N, 1), PreviewHeight);
  CheckCairoStatus(Strip.Status());
  for (int I = 0; I < N; ++I) {
    // Each picture on a transparent surface of its own, as the presets browser makes them.
    TImageSurface Picture(CAIRO_FORMAT_ARGB32, PreviewWidth, PreviewHeight);
    CheckCairoStatus(Picture.Status());
    List->GetPreset(I).PaintPreview({Picture, 1.0, &Images.ToolImages(0)}, Defaults.For(List->Kind()));
    TCairoContext Cr(Strip);
    Cr.SetSourceSurface(Picture, I * PreviewWidth, 0);
    Cr.Paint();
    CheckCairoStatus(Cr.Status());
  }
  Strip.Flush();
  Strip.WriteToPNG(Out);
  return 0;
}

const iwdev::TRegister Register("style-preview", "MAP node|text|relation|group OUT.png [--presets FILE]", StylePreview);

}  // namespace
