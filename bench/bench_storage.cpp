// Opening and saving documents through the document storage (work folder, unpacking, packing,
// atomic replacement) against reading and writing the same archive with the native format alone,
// in the same run: 1 000 and 10 000 topics, without pictures and with 20 pictures of 200 KB.
// The storage's own cost is the ratio of the two; it must stay at most 1.5.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxArchivers.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace {

using namespace iw;

constexpr int PictureCount = 20;
constexpr size_t PictureSize = 200 * 1024;

// A folder of its own for the run (documents and the data folder with the work folders), removed
// at the end.
struct TBenchFolder {
  std::string Path;
  TBenchFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "bench-storage-XXXXXX").string();
    Path = mkdtemp(Pattern.data()) ? Pattern : std::string();
    ::setenv("XDG_DATA_HOME", (Path + "/data").c_str(), 1);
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

// Bytes that deflate cannot shrink, as picture files are.
std::string NoiseBytes(size_t Size, uint32_t Seed) {
  std::string S(Size, '\0');
  for (char& C : S) {
    Seed = Seed * 1664525u + 1013904223u;
    C = static_cast<char>(Seed >> 24);
  }
  return S;
}

std::string PictureKey(int N) {
  return std::string(32, 'b') + AsciiLowerCase(IntToHex(static_cast<uint64_t>(N), 8));
}

// The document of Topics topics (and the pictures) as a ".iwdx" file; made once per shape.
std::string MakeDocument(int Topics, int Pictures) {
  const std::string Name = Folder().Path + "/doc-" + std::to_string(Topics) + "-" + std::to_string(Pictures);
  const std::string File = Name + ".iwdx";
  if (std::filesystem::exists(File)) return File;
  InstallNativeFormat();
  iwbench::EnsureSheet();
  const std::string Images = Name + "-images";
  std::filesystem::create_directories(Images);
  TMindMap Map;
  iwbench::BuildTopicTree(Map, Topics, [&](TMindMapNode& N, int I, const std::vector<TMindMapNode*>&) {
    if (I % 5 == 0) N.SetNote("A note of topic " + std::to_string(I), tfPlain);
    if (I <= Pictures) {
      WriteFileAtomic(Images + "/" + PictureKey(I) + ".png", NoiseBytes(PictureSize, static_cast<uint32_t>(I)));
      N.AddImage(PictureKey(I), "");
    }
  });
  SaveUtf8File(Name + ".xml", Map.SaveToText(TMindMapFormatKind::mfkNative));
  std::vector<std::string> Keys;
  for (int I = 1; I <= Pictures; ++I) Keys.push_back(PictureKey(I));
  TIwdxArchiveWriter::WriteArchiveFiles(
      File, Name + ".xml", [&](const std::string& Key) { return Images + "/" + Key + ".png"; }, Keys, "");
  return File;
}

void Report(benchmark::State& State) {
  State.counters["topics"] = static_cast<double>(State.range(0));
  State.counters["pictures"] = static_cast<double>(State.range(1));
}

// ---- The native format alone

// Reading: the archive opened, the map XML read, decoded and loaded, every picture read.
void BM_NativeOpen(benchmark::State& State) {
  const std::string File = MakeDocument(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
  for (auto _ : State) {
    auto Archive = TZipArchiveReader::OpenFile(File);
    std::string Xml;
    Archive->ReadEntry(IwdxMapEntry, Xml);
    TMindMap Map;
    Map.LoadFromText(DecodeText(Xml), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    for (int I = 0; I < Archive->GetEntryCount(); ++I)
      if (Archive->GetEntry(I).Name.starts_with(IwdxImagesFolder)) benchmark::DoNotOptimize(Archive->ReadEntry(I));
    benchmark::DoNotOptimize(Map.GetNodeCount());
  }
  Report(State);
}

// Writing: the map XML written and packed with the picture files into a new archive that replaces
// the document.
void BM_NativeSave(benchmark::State& State) {
  const int Topics = static_cast<int>(State.range(0)), Pictures = static_cast<int>(State.range(1));
  const std::string Source = MakeDocument(Topics, Pictures);
  const std::string Name = Folder().Path + "/doc-" + std::to_string(Topics) + "-" + std::to_string(Pictures);
  TMindMap Map;
  Map.LoadFromText(LoadTextFile(Name + ".xml"), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  const std::vector<std::string> Keys = Map.GetUsedImageKeys();
  const std::string Target = Name + "-native.iwdx";
  for (auto _ : State) {
    SaveUtf8File(Name + "-native.xml", Map.SaveToText(TMindMapFormatKind::mfkNative));
    TIwdxArchiveWriter::WriteArchiveFiles(
        Target, Name + "-native.xml", [&](const std::string& Key) { return Name + "-images/" + Key + ".png"; }, Keys,
        "");
  }
  Report(State);
}

// ---- Through the storage

// Opening: a storage of a folder provider unpacks the document into its work folder, the map is
// read from there; closing deletes the work folder.
void BM_StorageOpen(benchmark::State& State) {
  const std::string File = MakeDocument(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
  TDocumentsProvider Provider;
  for (auto _ : State) {
    std::unique_ptr<TMindMapStorage> Storage = Provider.OpenStorage(File);
    Storage->Open();
    TMindMap Map(&Storage->GetImageStore());
    Map.LoadFromText(Storage->ReadMindMapXml(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    benchmark::DoNotOptimize(Map.GetNodeCount());
  }
  Report(State);
}

// Saving: the storage writes the map into its work folder, packs the document anew and replaces
// the file.
void BM_StorageSave(benchmark::State& State) {
  const int Topics = static_cast<int>(State.range(0)), Pictures = static_cast<int>(State.range(1));
  const std::string Source = MakeDocument(Topics, Pictures);
  const std::string Target =
      Folder().Path + "/doc-" + std::to_string(Topics) + "-" + std::to_string(Pictures) + "-storage.iwdx";
  std::filesystem::copy_file(Source, Target, std::filesystem::copy_options::overwrite_existing);
  TDocumentsProvider Provider;
  std::unique_ptr<TMindMapStorage> Storage = Provider.OpenStorage(Target);
  Storage->Open();
  TMindMap Map(&Storage->GetImageStore());
  Map.LoadFromText(Storage->ReadMindMapXml(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  for (auto _ : State) Storage->Save(Map, nullptr);
  Report(State);
}

void Shapes(benchmark::internal::Benchmark* B) {
  for (int Topics : {1000, 10000})
    for (int Pictures : {0, PictureCount}) B->Args({Topics, Pictures});
  B->ArgNames({"topics", "pictures"})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_NativeOpen)->Apply(Shapes);
BENCHMARK(BM_StorageOpen)->Apply(Shapes);
BENCHMARK(BM_NativeSave)->Apply(Shapes);
BENCHMARK(BM_StorageSave)->Apply(Shapes);
BENCHMARK_MAIN();
