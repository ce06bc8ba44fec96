// A document's XML text read and parsed on a worker thread while the main thread starts the
// toolkit and the program's services: the reader that later gets the same text takes the parsed
// tree instead of parsing the text again. The worker only reads a file and parses it; whatever
// fails there is left to the reader, which fails exactly as it would have without the worker.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class TXMLDocument;
class TXMLElement;

// Starts the worker: Read answers the text (it runs on the worker and may raise, which leaves
// nothing parsed ahead). A worker started before is waited for and its tree dropped first.
void ParseXMLAhead(std::function<std::string()> Read);
// For Read, on the worker, as soon as it knows the size of the text it is about to read: makes the
// worker's heap ready for the text and its tree. Otherwise the worker does it once the text is read.
void ReserveHeapForXMLAhead(size_t TextBytes) noexcept;
// For the main thread's reader: when the text parsed ahead is Text, moves its tree into Document
// and answers true; false (Document untouched) otherwise. Waits for a worker still at work. A tree
// is taken once.
bool TakeXMLParsedAhead(std::string_view Text, TXMLDocument& Document);
// For the start-up's map reader, without waiting: when the worker has parsed its text, moves the
// text into Text and its tree into Document and answers true. False (both untouched) while the
// worker is at work, when it failed or none was started, and once the tree was taken.
bool TakeXMLParsedAheadIfDone(std::string& Text, TXMLDocument& Document);
// Runs Work on the worker once it has parsed its text, in its heap, where the tree lies: the objects
// Work makes take the memory the tree's nodes give back. Work given while the worker reads or
// parses runs also when that fails. False (Work dropped) when there is no worker to run it: none
// was started, it failed, its tree was taken or it was given work before.
// The worker ends when Work does; DropXMLParsedAhead waits for it.
bool RunOnXMLAheadWorker(std::function<void()> Work);
// The size of the text the worker has read, without waiting for it: 0 while it reads, and when it
// failed or none was started. It tells the start-up how big the first document is.
size_t XMLTextAheadBytes() noexcept;
// The number of elements of that text (its start tags), without waiting: 0 until the worker
// counted them, right after reading.
size_t XMLElementsAhead() noexcept;
// Waits for the worker (and the work it was given) and frees what it parsed and nobody took.
void DropXMLParsedAhead() noexcept;
// For the reader of a tree taken from the worker: frees Nodes on a thread of their own and gives
// the pages they leave free back to the system. The tree was made on the worker's heap, which the
// main thread's allocations never use, so its memory would otherwise stay the process's until it
// ends; freed on the main thread, some of its blocks would be taken again by the main thread's
// small allocations and keep its pages. Waits for the nodes given before.
void FreeXMLNodesAside(std::vector<std::unique_ptr<TXMLElement>> Nodes);

}  // namespace iw
