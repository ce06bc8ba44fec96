// iwdev sheets and sheet-preview: the style sheets and colour schemes the program registers, and
// the gallery thumbnail of a sheet drawn with a chosen colour scheme.
#include <cstdio>
#include <string>

#include "IwDev.h"
#include "MapDocuments.h"
#include "model/styles/IWStyleManager.h"
#include "platform/ImageLists.h"
#include "platform/Pictures.h"
#include "styles/StylePreviewCaches.h"

namespace {

using namespace iw;

// A background darker than middle grey (by perceived brightness) makes a dark sheet or scheme.
const char* ToneOf(TColor Background) {
  const int R = static_cast<int>(Background & 0xFF), G = static_cast<int>((Background >> 8) & 0xFF),
            B = static_cast<int>((Background >> 16) & 0xFF);
  return R * 299 + G * 587 + B * 114 < 128 * 1000 ? "dark" : "light";
}

// Prints {"sheets":[{"key","caption","tone"}...],"schemes":[...]} in registration order. Colour
// schemes have no names of their own: their caption is their key.
int Sheets(const iwdev::TArgs& Args) {
  if (!Args.empty()) return iwdev::UsageError("sheets");
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  const TStyleManager& Manager = StyleManager();
  devtool::TJson J;
  J.Open('{');
  J.Key("sheets");
  J.Open('[');
  for (int I = 0; I < Manager.GetStyleSheetCount(); ++I) {
    const TStyleSheet& Sheet = *Manager.GetStyleSheet(I);
    J.Open('{');
    J.Key("key");
    J.Str(Sheet.GetKey());
    J.Key("caption");
    J.Str(Sheet.GetName());
    J.Key("tone");
    J.Str(ToneOf(Sheet.GetBackgroundColor()));
    J.Close('}');
  }
  J.Close(']');
  J.Key("schemes");
  J.Open('[');
  for (int I = 0; I < Manager.GetColorSchemeCount(); ++I) {
    const TColorScheme& Scheme = *Manager.GetColorScheme(I);
    J.Open('{');
    J.Key("key");
    J.Str(Scheme.GetKey());
    J.Key("caption");
    J.Str(Scheme.GetKey());
    J.Key("tone");
    J.Str(ToneOf(Scheme.BackgroundColor));
    J.Close('}');
  }
  J.Close(']');
  J.Close('}');
  std::printf("%s\n", J.Out.c_str());
  return 0;
}

// Writes the sheet's gallery thumbnail (the sample map in the sheet, large size) with the scheme
// in place of the sheet's own, as the style sheet gallery draws it.
int SheetPreview(const iwdev::TArgs& Args) {
  if (Args.size() != 3) return iwdev::UsageError("sheet-preview");
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  TStyleManager& Manager = StyleManager();
  const int SheetIndex = Manager.IndexOfStyleSheet(Args[0]);
  if (SheetIndex < 0) {
    std::fprintf(stderr, "iwdev sheet-preview: no style sheet \"%s\" (see iwdev sheets)\n", Args[0].c_str());
    return 2;
  }
  const int SchemeIndex = Manager.IndexOfColorScheme(Args[1]);
  if (SchemeIndex < 0) {
    std::fprintf(stderr, "iwdev sheet-preview: no colour scheme \"%s\" (see iwdev sheets)\n", Args[1].c_str());
    return 2;
  }
  TStyleSheet& Sheet = *Manager.GetStyleSheet(SheetIndex);
  TColorScheme& Scheme = *Manager.GetColorScheme(SchemeIndex);
  // As a built-in sheet takes the scheme of the current appearance: free texts follow its text colour.
  Sheet.SetColorScheme(&Scheme);
  Sheet.SetTextColor(Scheme.TextColor);
  TStylePreviewCache Cache(&Manager);
  const int Index = Cache.GetPreviewIndex(Sheet);
  if (Index < 0) {
    std::fprintf(stderr, "iwdev sheet-preview: the preview of \"%s\" could not be drawn\n", Args[0].c_str());
    return 1;
  }
  try {
    TPngImage::FromRaster(Cache.Images().Get(Index), true).SaveToFile(Args[2]);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "iwdev sheet-preview: %s\n", E.what());
    return 1;
  }
  return 0;
}

const iwdev::TRegister RegisterSheets("sheets", "", Sheets);
const iwdev::TRegister RegisterSheetPreview("sheet-preview", "KEY SCHEME OUT.png", SheetPreview);

}  // namespace
