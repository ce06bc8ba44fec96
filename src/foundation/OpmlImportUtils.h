// Import text sniffing: decoding outline files for import and recognising OPML text.
#pragma once

#include <string>
#include <string_view>

namespace iw {

// Format numbers of the filer factory that the import decoding knows.
constexpr int ifkTextOutline = 6;
constexpr int ifkOpml = 7;
constexpr int ifkFreeMind = 8;

// The file's text decoded for import. A file with a byte-order mark is decoded by it, and so is
// UTF-16 without one (DetectUnmarkedUtf16). Without either, an OPML file whose first processing instruction names the
// encoding UTF-8 and a FreeMind file are read as UTF-8; everything else keeps the codec's decoding. Parse errors of the
// OPML check pass to the caller.
std::string LoadXmlImportText(const std::string& FileName, int FormatKind);

// True when the text starts with an XML declaration and its first element is "opml" (ignoring
// case); any parse error gives false.
bool IsOpmlText(std::string_view Text);

}  // namespace iw
