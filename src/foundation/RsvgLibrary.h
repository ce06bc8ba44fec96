// librsvg, opened by the first SVG document the program reads (platform/SharedLibraries.h).
#pragma once

#include <librsvg/rsvg.h>

namespace iw {

struct TRsvgLibrary {
  decltype(&rsvg_handle_new_from_data) NewFromData = nullptr;
  decltype(&rsvg_handle_set_dpi) SetDpi = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) GetIntrinsicSizeInPixels = nullptr;
  decltype(&rsvg_handle_get_intrinsic_dimensions) GetIntrinsicDimensions = nullptr;
  decltype(&rsvg_handle_render_document) RenderDocument = nullptr;
  decltype(&rsvg_handle_render_layer) RenderLayer = nullptr;
};

// Loads librsvg on the first call, from any thread. Raises ERsvgException when it cannot; a later
// call tries again.
const TRsvgLibrary& RsvgLibrary();

}  // namespace iw
