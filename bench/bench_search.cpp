// Searching the topics of 1 000 documents of 100 topics each below one folder through the directory
// search's cache: the first run (no stored cache: every document is unpacked and read) and a
// cached run of a later program start (the stored cache is read, the files are only looked at).
// The cached run must be at least 10 times faster than the first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxArchivers.h"
#include "platform/Files.h"
#include "storage/ExternalProviders.h"
#include "storage/SearchCaches.h"

namespace {

using namespace iw;

constexpr int DocumentCount = 1000;
constexpr int TopicsPerDocument = 100;

// Documents and the data folder of the run, removed at the end.
struct TBenchFolder {
  std::string Path;
  std::string Docs;
  TBenchFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "bench-search-XXXXXX").string();
    Path = mkdtemp(Pattern.data()) ? Pattern : std::string();
    ::setenv("XDG_DATA_HOME", (Path + "/data").c_str(), 1);
    Docs = Path + "/docs";
    InstallNativeFormat();
    for (int D = 0; D < DocumentCount; ++D) {
      const std::string Folder = Docs + "/group" + std::to_string(D / 100);
      std::filesystem::create_directories(Folder);
      TMindMap Map;
      {
        TMapUpdate Update(Map);
        Map.InitNew("Document " + std::to_string(D), "", TNewMapContent::nmCentralTheme);
        TMindMapNode* Root = Map.GetCentralTheme(0);
        for (int T = 1; T < TopicsPerDocument; ++T) {
          TMindMapNode* N = Map.NewNode(Root, {double(T) * 50, 0});
          N->SetText("Topic " + std::to_string(T) + (T % 10 == 0 ? " about the budget" : " of the plan"), tfPlain);
          if (T % 7 == 0) N->SetNote("A note on item " + std::to_string(T), tfPlain);
          if (T % 5 == 0) N->SetHasCheckbox(true);
        }
      }
      const std::string Xml = Path + "/mindmap.xml";
      SaveUtf8File(Xml, Map.SaveToText(TMindMapFormatKind::mfkNative));
      TIwdxArchiveWriter::WriteArchiveFiles(
          Folder + "/map" + std::to_string(D) + ".iwdx", Xml, [](const std::string&) { return std::string(); }, {}, "");
    }
  }
  ~TBenchFolder() {
    std::error_code Ec;
    std::filesystem::remove_all(Path, Ec);
  }
};

TBenchFolder& Folder() {
  static TBenchFolder F;
  return F;
}

double ColdSeconds = 0, CachedSeconds = 0;

// One search as the program runs it at a start: a fresh services object whose cache file is read.
int RunSearch(benchmark::State& State) {
  TDocumentHistoryProvider Provider;
  TIWSearchServices Services(Provider);
  Services.SetDirectories({Folder().Docs});
  TTopicQuery Query;
  Query.Text = "budget";
  const size_t Found = Services.SearchTopics(Query).size();
  if (Found != size_t(DocumentCount) * (TopicsPerDocument / 10 - 1)) State.SkipWithError("wrong number of matches");
  Services.GetCache().Save();
  return Services.GetCache().GetReadCount();
}

double Seconds(std::chrono::steady_clock::duration D) {
  return std::chrono::duration<double>(D).count();
}

void BM_SearchFirstRun(benchmark::State& State) {
  Folder();
  double Total = 0;
  for (auto _ : State) {
    State.PauseTiming();
    std::filesystem::remove_all(Folder().Path + "/data");
    State.ResumeTiming();
    const auto Start = std::chrono::steady_clock::now();
    const int Read = RunSearch(State);
    Total += Seconds(std::chrono::steady_clock::now() - Start);
    if (Read != DocumentCount) State.SkipWithError("the first run must read every document");
  }
  ColdSeconds = Total / static_cast<double>(State.iterations());
  State.counters["documents"] = DocumentCount;
}
BENCHMARK(BM_SearchFirstRun)->Unit(benchmark::kMillisecond);

void BM_SearchCachedRun(benchmark::State& State) {
  Folder();
  std::filesystem::remove_all(Folder().Path + "/data");
  RunSearch(State);
  double Total = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    const int Read = RunSearch(State);
    Total += Seconds(std::chrono::steady_clock::now() - Start);
    if (Read != 0) State.SkipWithError("the cached run must read no document");
  }
  CachedSeconds = Total / static_cast<double>(State.iterations());
  State.counters["documents"] = DocumentCount;
}
BENCHMARK(BM_SearchCachedRun)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (ColdSeconds > 0 && CachedSeconds > 0) {
    const double Ratio = ColdSeconds / CachedSeconds;
    std::printf("first run %.1f ms, cached run %.1f ms: the cached run is %.1f times faster (at least 10 wanted)\n",
                ColdSeconds * 1000, CachedSeconds * 1000, Ratio);
    return Ratio >= 10 ? 0 : 1;
  }
  return 0;
}
