// The native filer factory and undo snapshot format for the lifetime of a guard.
#pragma once

#include <memory>

#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"

namespace iwtest {

class TScopedNativeFormat {
 public:
  TScopedNativeFormat() : FPrevious(iw::SetFilerFactory(std::make_unique<iw::TFilerFactory>())) {
    iw::TMindMap::SetSnapshotFormat(iw::NativeSnapshotWriter(), iw::NativeSnapshotReader());
  }
  ~TScopedNativeFormat() {
    iw::TMindMap::SetSnapshotFormat({}, {});
    iw::SetFilerFactory(std::move(FPrevious));
  }
  TScopedNativeFormat(const TScopedNativeFormat&) = delete;
  TScopedNativeFormat& operator=(const TScopedNativeFormat&) = delete;

 private:
  std::unique_ptr<iw::TIWFilerFactory> FPrevious;
};

}  // namespace iwtest
