// XML parse and write throughput on a generated 10 MB document shaped like a big map, with
// libxml2 building its tree from the same bytes in the same run for comparison.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <random>
#include <string>

#include "foundation/XMLFilers.h"

using namespace iw;

namespace {

// Topics nested a few levels deep, each with the attributes, colour children and notes of the
// native format, texts with markup characters and non-ASCII letters.
void BuildMap(TXMLDocument& Doc, size_t TargetBytes) {
  std::mt19937 Rng(42);
  auto Pick = [&](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
  static const char* Words[] = {
      "Plan",       "review",       "budget",  "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "Q&A",   "<draft>", "team",
      "\"launch\"", "na\xC3\xAFve", "roadmap", "ideas",       "\xF0\x9F\x9A\x80",         "notes", "it's"};
  auto Sentence = [&](int N) {
    std::string S;
    for (int I = 0; I < N; ++I) {
      if (I) S += ' ';
      S += Words[Pick(15)];
    }
    return S;
  };
  Doc.Name = "ideaweave-mindmaps";
  Doc.Encoding = "UTF-8";
  TXMLElement* Root = TXMLElement::Create(Doc, "ideaweave-mindmaps");
  Root->Attributes.Add("generator", "Ideaweave");
  Root->Attributes.Add("gen-version", "2.0.0.1");
  Root->Attributes.Add("doc-version", "3");
  TXMLElement* Topics = TXMLElement::Create(*Root, "topics");
  size_t Estimate = 0;
  int Id = 0;
  std::vector<TXMLElement*> Open{Topics};
  while (Estimate < TargetBytes) {
    // go up or down the outline like a real map: mostly siblings, sometimes a child, sometimes back
    int Move = Pick(10);
    if (Move < 3 && Open.size() < 8)
      Open.push_back(Open.back()->GetChildCount() ? Open.back()->GetChild(Open.back()->GetChildCount() - 1)
                                                  : Open.back());
    else if (Move == 9 && Open.size() > 1)
      Open.pop_back();
    TXMLElement* T = TXMLElement::Create(*Open.back(), "topic");
    T->Attributes.AddInteger("id", Id);
    T->Attributes.AddInteger("parent", Id - 1);
    T->Attributes.Add("guid", "AbCdEfGhIjKlMnOpQrStUv");
    T->Attributes.Add("text", Sentence(1 + Pick(6)));
    T->Attributes.AddFixed("x", Pick(100000) / 100.0, 15, 2);
    T->Attributes.AddFixed("y", Pick(100000) / 100.0, 15, 2);
    if (Pick(3) == 0) T->Attributes.Add("layout", "strict-horizontal");
    TXMLElement* Fill = TXMLElement::Create(*T, "fillcolor");
    Fill->Attributes.AddInteger("r", Pick(256));
    Fill->Attributes.AddInteger("g", Pick(256));
    Fill->Attributes.AddInteger("b", Pick(256));
    if (Pick(2) == 0) TXMLElement::Create(*T, "note")->AddText(Sentence(5 + Pick(30)) + "\r\n" + Sentence(8));
    if (Pick(4) == 0) TXMLElement::Create(*T, "icon")->Attributes.Add("name", "flag-red");
    Estimate += 340;  // about the bytes one topic takes in the written text
    ++Id;
  }
}

const std::string& MapText() {
  static const std::string Text = [] {
    TXMLDocument Doc;
    BuildMap(Doc, 10u << 20);
    return TXMLFiler::SaveToString(Doc);
  }();
  return Text;
}

void BM_ParseOurs(benchmark::State& State) {
  const std::string& Text = MapText();
  TXMLDocument Doc;
  for (auto _ : State) {
    TXMLFiler::LoadFromString(Text, Doc);  // includes copying the input and freeing the last tree
    benchmark::DoNotOptimize(Doc.GetDocumentElement());
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void BM_ParseLibxml2(benchmark::State& State) {
  const std::string& Text = MapText();
  for (auto _ : State) {
    xmlDoc* Doc = xmlReadMemory(Text.data(), static_cast<int>(Text.size()), nullptr, nullptr, 0);
    if (!Doc) State.SkipWithError("libxml2 refused the document");
    benchmark::DoNotOptimize(Doc);
    xmlFreeDoc(Doc);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void BM_WriteOurs(benchmark::State& State) {
  TXMLDocument Doc;
  TXMLFiler::LoadFromString(MapText(), Doc);
  size_t Bytes = 0;
  for (auto _ : State) {
    std::string Out = TXMLFiler::SaveToString(Doc);
    Bytes = Out.size();
    benchmark::DoNotOptimize(Out.data());
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Bytes));
}

void BM_WriteLibxml2(benchmark::State& State) {
  const std::string& Text = MapText();
  xmlDoc* Doc = xmlReadMemory(Text.data(), static_cast<int>(Text.size()), nullptr, nullptr, 0);
  size_t Bytes = 0;
  for (auto _ : State) {
    xmlChar* Out = nullptr;
    int Size = 0;
    xmlDocDumpMemory(Doc, &Out, &Size);
    Bytes = static_cast<size_t>(Size);
    xmlFree(Out);
  }
  xmlFreeDoc(Doc);
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Bytes));
}

}  // namespace

BENCHMARK(BM_ParseOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLibxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLibxml2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
