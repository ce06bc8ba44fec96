// The first document the program is started with, read and parsed on a worker thread while the
// toolkit, the settings and the window come up. One object owns that work: main makes it, the
// start-up owns it, and the first open of the document gets it as an argument and takes the tree,
// or the text of a large document, which the open parses itself. The worker touches nothing but
// the file, the text and the tree it builds; nothing else sees them until the open takes them
// whole. Whatever fails on the worker is left to the open, which reads the file again and fails
// exactly as it would have without the worker.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/FileIdentity.h"
#include "platform/WorkQueue.h"

namespace iw {

class TXMLDocument;

class TStartDocumentPrefetch {
 public:
  // A text of this many bytes or more (some 25 000 topics of a few words) is not parsed ahead: the
  // window is up before the worker could have parsed it, and the main thread parses it faster, in
  // the main heap's large pages, where the tree's memory then goes on to hold the topics. Measured
  // with bench/open-to-paint's documents, twelve starts each, alternated, parsed ahead against
  // parsed by the open: 100 000 topics (8.6 MB of text) 0.73 s and 274 MB against 0.64 s and
  // 226 MB; 60 000 topics (5.1 MB) 0.46 s and 193 MB against 0.45 s and 163 MB; 40 000 topics
  // (3.4 MB) 0.34 s and 155 MB against 0.35 s and 133 MB. Below, the parse ahead ends while the
  // window is built: 20 000 topics (1.7 MB) 0.26 s either way.
  static constexpr size_t LargeTextBytes = size_t(2) << 20;

  // Starts the worker: Read answers the text of the file at Path (it runs on the worker and may
  // raise, which leaves nothing to take); a text shorter than LargeText is parsed. Without a
  // thread to be had there is nothing to take.
  TStartDocumentPrefetch(std::string Path, std::function<std::string()> Read, size_t LargeText = LargeTextBytes);
  // Waits for the worker.
  ~TStartDocumentPrefetch();
  TStartDocumentPrefetch(const TStartDocumentPrefetch&) = delete;
  TStartDocumentPrefetch& operator=(const TStartDocumentPrefetch&) = delete;

  const std::string& Path() const noexcept { return FPath; }
  // The size of the text and the number of its elements (start tags), without waiting: 0 while the
  // worker reads, and when the read failed. They tell the start-up how big the first document is.
  size_t TextBytes() const noexcept { return FTextBytes; }
  size_t Elements() const noexcept { return FElements; }
  // Waits for the worker and gives its tree when the file at Path is the one it read, unchanged
  // since (the same identity before, while and after it was read); nothing when it is another
  // file or another state of it, when the read or the parse failed, for a large document (see
  // TakeText) and once the tree was taken.
  std::unique_ptr<TXMLDocument> Take(const std::string& Path);
  // Waits for the worker and gives the text of a large document (see LargeTextBytes), under the
  // same conditions as Take gives a tree.
  std::optional<std::string> TakeText(const std::string& Path);
  // Waits for the worker and frees what it made: for a start that opened something else.
  void Drop() noexcept;
  // Frees a tree that Take gave, on the worker: a large document's tree takes a while to free,
  // which the main thread need not wait for.
  void Dispose(std::unique_ptr<TXMLDocument> Document) noexcept;

 private:
  void Work(const std::function<std::string()>& Read) noexcept;
  // Whether what the worker made is the file's at Path as it is now; under the lock. It is given
  // once: the identity goes.
  bool TakeIdentity(const std::string& Path);

  const std::string FPath;
  const size_t FLargeText;
  std::atomic<size_t> FTextBytes{0};
  std::atomic<size_t> FElements{0};
  std::mutex FLock;
  // Set by the worker, under the lock.
  std::optional<TFileIdentity> FIdentity;
  std::unique_ptr<TXMLDocument> FDocument;
  std::optional<std::string> FText;
  // Declared last: its task ends before the state it works on goes.
  TSerialQueue FWorker;
};

}  // namespace iw
