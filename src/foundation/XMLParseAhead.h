// A document's XML text read and parsed on a worker thread while the main thread starts the
// toolkit and the program's services: the reader that later gets the same text takes the parsed
// tree instead of parsing the text again. The worker only reads a file and parses it; whatever
// fails there is left to the reader, which fails exactly as it would have without the worker.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace iw {

class TXMLDocument;

// Starts the worker: Read answers the text (it runs on the worker and may raise, which leaves
// nothing parsed ahead). A worker started before is waited for and its tree dropped first.
void ParseXMLAhead(std::function<std::string()> Read);
// For the main thread's reader: when the text parsed ahead is Text, moves its tree into Document
// and answers true; false (Document untouched) otherwise. Waits for a worker still at work. A tree
// is taken once.
bool TakeXMLParsedAhead(std::string_view Text, TXMLDocument& Document);
// The size of the text the worker has read, without waiting for it: 0 while it reads, and when it
// failed or none was started. It tells the start-up how big the first document is.
size_t XMLTextAheadBytes() noexcept;
// Waits for the worker and frees what it parsed and nobody took.
void DropXMLParsedAhead() noexcept;

}  // namespace iw
