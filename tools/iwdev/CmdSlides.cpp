// iwdev slides and slide-export: the slides a document keeps, and their pictures written into a zip
// archive by the program's own slide export.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "IwDev.h"
#include "MapDocuments.h"
#include "model/document/IWMindMaps.h"
#include "model/document/MapSlides.h"
#include "model/format/IwdxArchivers.h"
#include "platform/SysUtils.h"
#include "render/SlideExports.h"

namespace {

using namespace iw;

// Prints {"count":N,"slides":[{"topics":[GUID,...],"states":N},...]}: for each slide in order the
// GUIDs of its topics and the number of topics whose collapsed or hidden state it records.
int Slides(const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("slides");
  devtool::TModelSetup Model;
  devtool::TOpenDocument Doc(Args[0]);
  devtool::TJson J;
  J.Open('{');
  J.Key("count");
  J.Int(Doc.Slides.GetCount());
  J.Key("slides");
  J.Open('[');
  for (int I = 0; I < Doc.Slides.GetCount(); ++I) {
    const TMapSlide& S = *Doc.Slides.GetSlide(I);
    J.Open('{');
    J.Key("topics");
    J.Open('[');
    for (const std::string& Guid : S.GetElementGuids().GetList()) J.Str(Guid);
    J.Close(']');
    J.Key("states");
    J.Int(S.GetCollapsedGuids().GetCount() + S.GetHiddenGuids().GetCount());
    J.Close('}');
  }
  J.Close(']');
  J.Close('}');
  std::printf("%s\n", J.Out.c_str());
  return 0;
}

// The width and height a PNG's header declares; 0 x 0 when it is no PNG.
void PngSize(const std::string& Png, int& Width, int& Height) {
  Width = Height = 0;
  if (Png.size() < 24 || Png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return;
  auto At = [&Png](size_t Pos) {
    uint32_t V = 0;
    for (size_t I = 0; I < 4; ++I) V = (V << 8) | static_cast<unsigned char>(Png[Pos + I]);
    return static_cast<int>(V);
  };
  Width = At(16);
  Height = At(20);
}

// slide-export MAP OUT.zip [--scale S] [--dimmed]: writes the slide pictures as the program's
// export does (topics outside a slide left out, or dimmed with --dimmed) and prints
// {"entries":[{"name":...,"width":...,"height":...},...]}.
int SlideExport(const iwdev::TArgs& Args) {
  std::vector<std::string> Files;
  double Scale = 1;
  TSlideFocus Focus = TSlideFocus::sfHideUnfocused;
  for (size_t I = 0; I < Args.size(); ++I) {
    if (Args[I] == "--dimmed") {
      Focus = TSlideFocus::sfDimUnfocused;
    } else if (Args[I] == "--scale") {
      if (I + 1 >= Args.size() || !TryStrToFloat(Args[I + 1], Scale) || !(Scale > 0) || Scale > 100) {
        std::fprintf(stderr, "iwdev slide-export: --scale needs a number above 0 and at most 100\n");
        return 2;
      }
      ++I;
    } else if (Args[I].starts_with("--")) {
      std::fprintf(stderr, "iwdev slide-export: unknown option: %s\n", Args[I].c_str());
      return 2;
    } else {
      Files.push_back(Args[I]);
    }
  }
  if (Files.size() != 2) return iwdev::UsageError("slide-export");
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  devtool::TOpenDocument Doc(Files[0]);
  Doc.Map.UpdateLayout();
  const std::vector<std::string> Entries = ExportSlidesToArchive(Doc.Map, Doc.Slides, Focus, Scale, Files[1]);
  auto Archive = TZipArchiveReader::OpenFile(Files[1]);
  devtool::TJson J;
  J.Open('{');
  J.Key("entries");
  J.Open('[');
  for (const std::string& Name : Entries) {
    std::string Png;
    Archive->ReadEntry(Name, Png);
    int W = 0, H = 0;
    PngSize(Png, W, H);
    J.Open('{');
    J.Key("name");
    J.Str(Name);
    J.Key("width");
    J.Int(W);
    J.Key("height");
    J.Int(H);
    J.Close('}');
  }
  J.Close(']');
  J.Close('}');
  std::printf("%s\n", J.Out.c_str());
  return 0;
}

const iwdev::TRegister RegSlides("slides", "MAP", Slides);
const iwdev::TRegister RegSlideExport("slide-export", "MAP OUT.zip [--scale S] [--dimmed]", SlideExport);

}  // namespace
