// The text parsed ahead on a worker thread.
#include "foundation/XMLParseAhead.h"

#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"
#include "platform/HeapReserve.h"

namespace iw {

namespace {

constexpr size_t TreeBytesPerTextByte = 6;

// Whether this worker's heap was prepared for its text.
thread_local bool GHeapReserved = false;

struct TParsedAhead {
  std::mutex Lock;
  std::condition_variable Done;
  bool Working = false;
  std::atomic<size_t> TextBytes{0};
  std::atomic<size_t> Elements{0};
  // Set when the worker read and parsed the text; the tree moves out on the first match.
  std::string Text;
  std::unique_ptr<TXMLDocument> Document;
  // After parsing, the worker waits for more work for its heap (RunOnXMLAheadWorker) until it is
  // released: by the reader that takes its tree, or when it is dropped.
  std::function<void()> Then;
  bool Released = false;
  // A worker still waiting for work is let go, at the latest when the program ends.
  ~TParsedAhead() {
    {
      std::lock_guard Guard(Lock);
      Release();
    }
    if (Worker.joinable()) Worker.join();
  }
  // Lets a worker waiting for more work end. Under the lock.
  void Release() noexcept {
    Released = true;
    Done.notify_all();
  }
  // Declared last: its thread is joined before the state it works on goes.
  std::jthread Worker;
};

TParsedAhead& Ahead() {
  static TParsedAhead State;
  return State;
}

// The thread freeing nodes of a taken tree; joined before the next one starts and at exit.
std::jthread& NodeFreer() {
  static std::jthread Freer;
  return Freer;
}

// Trimming leaves the top of the main heap alone: its reserve of huge pages stays for the topics.
constexpr size_t KeptHeapTop = size_t(1) << 40;

// Gives the text's memory back: assigning or clearing a string keeps its buffer, which for a large
// document is megabytes that nothing reads any more.
void FreeText(std::string& Text) noexcept {
  std::string().swap(Text);
}

// The tags that open an element: '<' followed by neither '/' (an end tag) nor '?' or '!' (a
// declaration, a comment, a section). A '<' in an attribute's value would be an error.
size_t CountStartTags(std::string_view Text) noexcept {
  size_t Count = 0;
  const char* P = Text.data();
  const char* const End = P + Text.size();
  while (P < End) {
    const auto* Lt = static_cast<const char*>(std::memchr(P, '<', static_cast<size_t>(End - P)));
    if (!Lt || Lt + 1 >= End) break;
    const char Next = Lt[1];
    Count += Next != '/' && Next != '?' && Next != '!';
    P = Lt + 1;
  }
  return Count;
}

void Work(TParsedAhead& A, const std::function<std::string()>& Read) {
  std::string Text;
  std::unique_ptr<TXMLDocument> Document;
  try {
    Text = Read();
    A.TextBytes = Text.size();
    A.Elements = CountStartTags(Text);
    ReserveHeapForXMLAhead(Text.size());
    Document = std::make_unique<TXMLDocument>();
    TXMLFiler::LoadFromString(Text, *Document);
  } catch (...) {
    // The reader on the main thread meets the same failure and reports it as it always does.
    FreeText(Text);
    Document.reset();
  }
  std::unique_lock Guard(A.Lock);
  A.Text = std::move(Text);
  A.Document = std::move(Document);
  A.Working = false;
  A.Done.notify_all();
  // Work given while the text was read or parsed runs whatever came of it, to learn of a failure;
  // work is given later only for a tree.
  if (A.Document) A.Done.wait(Guard, [&A] { return A.Then || A.Released; });
  if (!A.Then) return;
  const std::function<void()> Then = std::move(A.Then);
  A.Then = nullptr;
  Guard.unlock();
  Then();
}

}  // namespace

void ReserveHeapForXMLAhead(size_t TextBytes) noexcept {
  if (std::exchange(GHeapReserved, true)) return;
  // The tree takes five to six times the text's bytes: in huge pages, building it costs one page
  // fault per 2 MB instead of one per 4 kB, and other threads fault them in while the text is
  // read and parsed.
  ReserveHugePagesForThread(TextBytes * (TreeBytesPerTextByte + 1), true);
}

void ParseXMLAhead(std::function<std::string()> Read) {
  DropXMLParsedAhead();
  TParsedAhead& A = Ahead();
  A.Working = true;
  A.Released = false;
  A.Then = nullptr;
  A.TextBytes = 0;
  A.Elements = 0;
  A.Worker = std::jthread([&A, Read = std::move(Read)] { Work(A, Read); });
}

size_t XMLTextAheadBytes() noexcept {
  return Ahead().TextBytes;
}

size_t XMLElementsAhead() noexcept {
  return Ahead().Elements;
}

bool TakeXMLParsedAhead(std::string_view Text, TXMLDocument& Document) {
  TParsedAhead& A = Ahead();
  std::unique_lock Guard(A.Lock);
  A.Done.wait(Guard, [&A] { return !A.Working; });
  if (!A.Document || A.Text != Text) return false;
  Document.Swap(*A.Document);
  A.Document.reset();
  FreeText(A.Text);
  if (!A.Then) A.Release();
  return true;
}

bool TakeXMLParsedAheadIfDone(std::string& Text, TXMLDocument& Document) {
  TParsedAhead& A = Ahead();
  std::lock_guard Guard(A.Lock);
  if (A.Working || !A.Document) return false;
  Document.Swap(*A.Document);
  A.Document.reset();
  Text = std::move(A.Text);
  FreeText(A.Text);
  return true;
}

void FreeXMLNodesAside(std::vector<std::unique_ptr<TXMLElement>> Nodes) {
  std::jthread& Freer = NodeFreer();
  if (Freer.joinable()) Freer.join();
  Freer = std::jthread([Nodes = std::move(Nodes)]() mutable {
    Nodes.clear();
    Nodes.shrink_to_fit();
    malloc_trim(KeptHeapTop);
  });
}

bool RunOnXMLAheadWorker(std::function<void()> Work) {
  TParsedAhead& A = Ahead();
  std::lock_guard Guard(A.Lock);
  if (!A.Worker.joinable() || A.Released || A.Then || (!A.Working && !A.Document)) return false;
  A.Then = std::move(Work);
  A.Done.notify_all();
  return true;
}

void DropXMLParsedAhead() noexcept {
  TParsedAhead& A = Ahead();
  {
    std::lock_guard Guard(A.Lock);
    A.Release();
  }
  if (A.Worker.joinable()) A.Worker.join();
  std::lock_guard Guard(A.Lock);
  A.Working = false;
  A.TextBytes = 0;
  A.Document.reset();
  FreeText(A.Text);
  if (NodeFreer().joinable()) NodeFreer().join();
}

}  // namespace iw
