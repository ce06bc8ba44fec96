// The first document the program is started with, read and parsed on a worker thread while the
// toolkit, the settings and the window come up. One object owns that work: main makes it, the
// start-up owns it, and the first open of the document gets it as an argument and takes the tree.
// The worker touches nothing but the file, the text and the tree it builds, and what a later stage
// (TBuild) makes of the tree; nothing else sees them until the open takes them whole. Whatever fails on the worker is
// left to the open, which reads the file again and fails exactly as it would have without the worker.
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
  // What a later stage makes of the tree on the worker, for the open to take in its place (the
  // model makes the document's topics: model/filers/MapReadAhead.h). It is made on the main thread
  // with whatever program-wide service it needs handed to it; on the worker it touches nothing else.
  class TBuild {
   public:
    TBuild() = default;
    TBuild(const TBuild&) = delete;
    TBuild& operator=(const TBuild&) = delete;
    virtual ~TBuild() = default;
    // On the worker, once, when the read made a tree: builds from Tree, taking what it uses of it;
    // answers false, with Tree as it was, to leave the tree to the open.
    virtual bool Run(std::unique_ptr<TXMLDocument>& Tree) noexcept = 0;
  };

  // Starts the worker: Read answers the text of the file at Path (it runs on the worker and may
  // raise, which leaves nothing to take). Without a thread to be had there is nothing to take.
  TStartDocumentPrefetch(std::string Path, std::function<std::string()> Read);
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
  // file or another state of it, when the read or the parse failed, once the tree was taken, and
  // when a build (see Build) took it.
  std::unique_ptr<TXMLDocument> Take(const std::string& Path);
  // Hands Build to the worker, which runs it after the read. Without a thread to be had (or once the
  // tree was taken) Build goes unused.
  void Build(std::unique_ptr<TBuild> Build);
  // Waits for the worker and gives the build when it took the tree of the file at Path, unchanged
  // since it was read (as Take); Take then gives nothing. Nothing when the build left the tree.
  std::unique_ptr<TBuild> TakeBuilt(const std::string& Path);
  // Waits for the worker and frees what it made: for a start that opened something else.
  void Drop() noexcept;
  // Frees a tree that Take gave, on the worker: a large document's tree takes a while to free,
  // which the main thread need not wait for.
  void Dispose(std::unique_ptr<TXMLDocument> Document) noexcept;

 private:
  void Work(const std::function<std::string()>& Read) noexcept;

  const std::string FPath;
  std::atomic<size_t> FTextBytes{0};
  std::atomic<size_t> FElements{0};
  std::mutex FLock;
  // Set by the worker, under the lock.
  std::optional<TFileIdentity> FIdentity;
  std::unique_ptr<TXMLDocument> FDocument;
  // Given by the main thread; run by the worker, which sets FBuildRan when it took the tree.
  std::unique_ptr<TBuild> FBuild;
  bool FBuildRan = false;
  // Declared last: its task ends before the state it works on goes.
  TSerialQueue FWorker;
};

}  // namespace iw
