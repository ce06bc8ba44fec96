// The pictures' program-wide services.
#include "model/pictures/PictureServices.h"

#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ImageSources.h"

namespace iw {

// Forwards to the current owner's services; constructor and destructor stand here because deleting
// the members needs their complete types.
TPictureServices::TPictureServices() = default;
TPictureServices::~TPictureServices() = default;

TPictureServices& PictureServices() {
  return TPictureServiceOwner::Services();
}

}  // namespace iw
