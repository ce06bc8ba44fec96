// The style editing layer's program-wide services, owned by one object per run
// (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class TNodeGroupStylePresets;
class TNodeStylePresets;
class TRelationStylePresets;
class TStylePreviewCache;
class TTextStylePresets;

// Made in this order, freed in the reverse order.
struct TStylesServices {
  TStylesServices();
  ~TStylesServices();
  TStylesServices(const TStylesServices&) = delete;
  TStylesServices& operator=(const TStylesServices&) = delete;

  // The style presets of each kind (NodeStylePresets, ...), made on first use with their defaults
  // and filled from the settings folder by the settings' row.
  std::unique_ptr<TNodeStylePresets> NodePresets;
  std::unique_ptr<TTextStylePresets> TextPresets;
  std::unique_ptr<TRelationStylePresets> RelationPresets;
  std::unique_ptr<TNodeGroupStylePresets> NodeGroupPresets;
  // The sheets' thumbnails (StylePreviewCache), made on first use and made again when the style
  // manager they were drawn from is no longer the current one.
  std::unique_ptr<TStylePreviewCache> PreviewCache;
};

using TStylesServiceOwner = TServiceOwner<TStylesServices>;

// The services of the newest owner alive of this layer (or of the fallback, see TServiceOwner).
TStylesServices& StylesServices();

}  // namespace iw
