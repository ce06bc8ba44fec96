// The exchange layer's program-wide services, owned by one object per run
// (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class TCalendarExporter;
class THtmlExportOptions;
class TMindMapConverter;
struct TOpmlExportOptions;

// Made in this order, freed in the reverse order; each is made on first use.
struct TExchangeServices {
  TExchangeServices();
  ~TExchangeServices();
  TExchangeServices(const TExchangeServices&) = delete;
  TExchangeServices& operator=(const TExchangeServices&) = delete;

  // The options of the website export (HtmlExportOptions), kept by the settings.
  std::unique_ptr<THtmlExportOptions> HtmlExportOptions;
  // The converter between formats (GetMindMapConverter), its options kept by the settings.
  std::unique_ptr<TMindMapConverter> Converter;
  // The calendar export (CalendarExporter).
  std::unique_ptr<TCalendarExporter> CalendarExporter;
  // The OPML export's options (OpmlExportOptions), read from the settings on first use.
  std::unique_ptr<TOpmlExportOptions> OpmlExportOptions;
};

using TExchangeServiceOwner = TServiceOwner<TExchangeServices>;

// The services of the newest exchange owner alive (or of the fallback, see TServiceOwner).
TExchangeServices& ExchangeServices();

}  // namespace iw
