// The exchange layer's program-wide services.
#include "exchange/ExchangeServices.h"

#include "exchange/CalendarExporters.h"
#include "exchange/HtmlExporters.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/NonNativeFilers.h"

namespace iw {

// Construction and destruction are defined here, where the included headers complete the types the
// struct's unique_ptrs delete; the accessor forwards to the owner.
TExchangeServices::TExchangeServices() = default;
TExchangeServices::~TExchangeServices() = default;

TExchangeServices& ExchangeServices() {
  return TExchangeServiceOwner::Services();
}

}  // namespace iw
