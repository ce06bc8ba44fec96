// The first document the program is started with, read and parsed ahead from the top of main
// (foundation/StartDocumentPrefetch.h): main makes it, TProgramStartup::Run owns it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace iw {

class TStartDocumentPrefetch;

// The read ahead of the first of Params when it is a document archive; nil otherwise.
std::unique_ptr<TStartDocumentPrefetch> PrefetchStartDocument(const std::vector<std::string>& Params);

}  // namespace iw
