// The warning after a PDF was written whose texts had characters no font could show: a message
// with "Don't show again" and a help page, or, once the user turned the message off, a notice.
#pragma once

#include <string>
#include <string_view>

namespace iw {

// The warning's text for the PDF FileName.
std::string UnsupportedGlyphsMessage(std::string_view FileName);
// Shows the warning for FileName.
void ShowUnsupportedGlyphsWarning(std::string_view FileName);
// Makes ShowUnsupportedGlyphsWarning the painter's unsupported-glyphs hook.
void InstallUnsupportedGlyphsWarning();

}  // namespace iw
