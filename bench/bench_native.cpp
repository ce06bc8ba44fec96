// Reading and writing native map documents of many topics; the cost per topic must not grow with
// the size of the document.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxArchivers.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Files.h"

namespace {

using namespace iw;

void EnsureSheet() {
  InstallNativeFormat();
  iwbench::EnsureSheet();
}

// A document of Count topics, eight children per topic, with the mix of content real maps have:
// texts, some notes, own styles, labels, check boxes and cross links.
std::string MakeDocument(int Count) {
  EnsureSheet();
  TMindMap Map;
  iwbench::BuildTopicTree(Map, Count, [&](TMindMapNode& N, int I, const std::vector<TMindMapNode*>& Nodes) {
    N.SetText("Topic number " + std::to_string(I) + " & more", tfMarkdown);
    if (I % 5 == 0) N.SetNote("A note of topic " + std::to_string(I) + "\rwith two lines", tfPlain);
    if (I % 7 == 0) {
      TStyleUpdate S(N.GetStyle());
      N.GetStyle().SetAssigned(TNodeStyleAttr::nsaFillColor, true);
      N.GetStyle().SetFillColor(0x336699);
    }
    if (I % 11 == 0) N.AddText()->SetText("label", tfPlain);
    if (I % 13 == 0) N.SetCheckboxMode(cbmCheckbox);
    if (I % 50 == 0) Map.NewCrossLink(&N, Nodes[static_cast<size_t>(I / 2)]);
  });
  return Map.SaveToText(TMindMapFormatKind::mfkNative);
}

void Report(benchmark::State& State, int Count) {
  State.SetComplexityN(Count);
  State.counters["us/topic"] = benchmark::Counter(
      static_cast<double>(Count) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteXml(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  Map.LoadFromText(MakeDocument(Count), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  for (auto _ : State) {
    std::string Text = Map.SaveToText(TMindMapFormatKind::mfkNative);
    benchmark::DoNotOptimize(Text.data());
  }
  Report(State, Count);
}

void BM_ReadXml(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const std::string Text = MakeDocument(Count);
  EnsureSheet();
  for (auto _ : State) {
    TMindMap Map;
    Map.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    benchmark::DoNotOptimize(Map.GetNodeCount());
  }
  State.counters["bytes"] = static_cast<double>(Text.size());
  Report(State, Count);
}

// A folder of its own for the archive benchmarks, removed at the end.
struct TBenchFolder {
  std::string Path;
  TBenchFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "bench-native-XXXXXX").string();
    Path = mkdtemp(Pattern.data()) ? Pattern : std::string();
  }
  ~TBenchFolder() {
    std::error_code Ec;
    std::filesystem::remove_all(Path, Ec);
  }
};

const auto NoImageFile = [](const std::string&) { return std::string(); };

// Saving a document: the map XML written, stored and packed into a new archive.
void BM_WriteArchive(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  Map.LoadFromText(MakeDocument(Count), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  TBenchFolder Folder;
  for (auto _ : State) {
    SaveUtf8File(Folder.Path + "/mindmap.xml", Map.SaveToText(TMindMapFormatKind::mfkNative));
    TIwdxArchiveWriter::WriteArchiveFiles(Folder.Path + "/doc.iwdx", Folder.Path + "/mindmap.xml", NoImageFile, {}, "");
  }
  Report(State, Count);
}

// Opening a document: the archive read, the map XML unpacked, decoded and read.
void BM_ReadArchive(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  TBenchFolder Folder;
  SaveUtf8File(Folder.Path + "/mindmap.xml", MakeDocument(Count));
  TIwdxArchiveWriter::WriteArchiveFiles(Folder.Path + "/doc.iwdx", Folder.Path + "/mindmap.xml", NoImageFile, {}, "");
  for (auto _ : State) {
    auto Archive = TZipArchiveReader::OpenFile(Folder.Path + "/doc.iwdx");
    std::string Xml;
    Archive->ReadEntry(IwdxMapEntry, Xml);
    TMindMap Map;
    Map.LoadFromText(DecodeText(Xml), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    benchmark::DoNotOptimize(Map.GetNodeCount());
  }
  Report(State, Count);
}

}  // namespace

BENCHMARK(BM_WriteXml)->Arg(1000)->Arg(10000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXml)->Arg(1000)->Arg(10000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteArchive)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadArchive)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
