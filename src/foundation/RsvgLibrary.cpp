/*
 * Opens librsvg at run time and hands out a table of its functions. The first successful call to
 * RsvgLibrary fills the table through LoadRsvg and keeps it in a static, which later calls return
 * without loading again.
 */
#include "foundation/RsvgLibrary.h"

#include "foundation/CairoSurfaces.h"
#include "platform/SharedLibraries.h"

namespace iw {

namespace {

TRsvgLibrary LoadRsvg() {
  const TSharedLibrary Library("librsvg-2.so.2");
  TRsvgLibrary Api;
  Library.Resolve("rsvg_handle_new_from_data", Api.NewFromData);
  Library.Resolve("rsvg_handle_set_dpi", Api.SetDpi);
  Library.Resolve("rsvg_handle_get_intrinsic_size_in_pixels", Api.GetIntrinsicSizeInPixels);
  Library.Resolve("rsvg_handle_get_intrinsic_dimensions", Api.GetIntrinsicDimensions);
  Library.Resolve("rsvg_handle_render_document", Api.RenderDocument);
  Library.Resolve("rsvg_handle_render_layer", Api.RenderLayer);
  return Api;
}

}  // namespace

const TRsvgLibrary& RsvgLibrary() {
  try {
    // A static whose initialisation raised is initialised again by the next call.
    static const TRsvgLibrary Api = LoadRsvg();
    return Api;
  } catch (const ESharedLibraryError& E) {
    // Translated so that callers meet a failed load as the same exception type that the header
    // promises.
    throw ERsvgException(E.what());
  }
}

}  // namespace iw
