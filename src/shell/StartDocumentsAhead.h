// The first document the program is started with, read and parsed ahead from the top of main
// (foundation/StartDocumentPrefetch.h): main makes it, TProgramStartup::Run owns it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StartDocumentPrefetch.h"

namespace iw {

// The read ahead of the first of Params when it is a document archive; nil otherwise. LargeText:
// see TStartDocumentPrefetch.
std::unique_ptr<TStartDocumentPrefetch> PrefetchStartDocument(
    const std::vector<std::string>& Params, size_t LargeText = TStartDocumentPrefetch::LargeTextBytes);

}  // namespace iw
