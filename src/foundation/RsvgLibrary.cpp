#include "foundation/RsvgLibrary.h"

#include "foundation/CairoSurfaces.h"
#include "platform/SharedLibraries.h"

namespace iw {

namespace {

constexpr const char* RsvgSoName = "librsvg-2.so.2";

TRsvgLibrary LoadRsvg() {
  void* Library = OpenSharedLibrary(RsvgSoName);
  TRsvgLibrary Api;
  ResolveFunction(Library, RsvgSoName, "rsvg_handle_new_from_data", Api.NewFromData);
  ResolveFunction(Library, RsvgSoName, "rsvg_handle_set_dpi", Api.SetDpi);
  ResolveFunction(Library, RsvgSoName, "rsvg_handle_get_intrinsic_size_in_pixels", Api.GetIntrinsicSizeInPixels);
  ResolveFunction(Library, RsvgSoName, "rsvg_handle_get_intrinsic_dimensions", Api.GetIntrinsicDimensions);
  ResolveFunction(Library, RsvgSoName, "rsvg_handle_render_document", Api.RenderDocument);
  ResolveFunction(Library, RsvgSoName, "rsvg_handle_render_layer", Api.RenderLayer);
  return Api;
}

}  // namespace

const TRsvgLibrary& RsvgLibrary() {
  try {
    // A static whose initialisation raised is initialised again by the next call.
    static const TRsvgLibrary Api = LoadRsvg();
    return Api;
  } catch (const ESharedLibraryError& E) {
    throw ERsvgException(E.what());
  }
}

}  // namespace iw
