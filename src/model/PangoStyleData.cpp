// Measuring map texts with pango through the graphics binding, with a cache of recent measures.
#include "model/PangoStyleData.h"

#include <algorithm>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

#include "foundation/CairoSurfaces.h"
#include "foundation/PangoCairo.h"
#include "foundation/PangoFonts.h"
#include "foundation/PangoLayouts.h"
#include "platform/Fonts.h"
#include "platform/SysUtils.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {

// One surface, context and layout shared by every measurement (UI thread only): measuring makes no
// drawing objects of its own.
struct TMeasuringObjects {
  TImageSurface Surface{CAIRO_FORMAT_ARGB32, 8, 8};
  TPangoCairoContext Context{Surface};
  TPangoLayout Layout = Context.CreateLayout();
  TMeasuringObjects() {
    Layout.SetWidth(-1);
    Layout.SetEllipsize(PANGO_ELLIPSIZE_NONE);
  }
};

TMeasuringObjects& Measuring() {
  AssertMainThread();
  static TMeasuringObjects Objects;
  return Objects;
}

// Recent measures by font and text, most recently used first. The index refers to the strings its
// entries own, so a lookup with the caller's strings allocates nothing.
class TMeasureCache {
 public:
  const TFloatPoint* Find(std::string_view Font, std::string_view Text) {
    auto It = FIndex.find(TKey{Font, Text});
    if (It == FIndex.end()) {
      ++FMisses;
      return nullptr;
    }
    ++FHits;
    FEntries.splice(FEntries.begin(), FEntries, It->second);
    return &It->second->Size;
  }

  void Add(const std::shared_ptr<const std::string>& Font, std::string_view Text, const TFloatPoint& Size) {
    if (Text.size() > FMaxTextBytes || FMaxEntries == 0) return;
    FEntries.push_front(TEntry{Font, std::string(Text), Size});
    const TEntry& E = FEntries.front();
    if (!FIndex.emplace(TKey{*E.Font, E.Text}, FEntries.begin()).second) {
      FEntries.pop_front();
      return;
    }
    FTextBytes += E.Text.size();
    Shrink();
  }

  void SetLimits(size_t MaxEntries, size_t MaxTextBytes) {
    FMaxEntries = MaxEntries;
    FMaxTextBytes = MaxTextBytes;
    Shrink();
  }

  void Clear() {
    FIndex.clear();
    FEntries.clear();
    FTextBytes = 0;
    FHits = FMisses = 0;
  }

  TTextMeasureCacheStats Stats() const { return {FHits, FMisses, FEntries.size(), FTextBytes}; }

 private:
  struct TEntry {
    std::shared_ptr<const std::string> Font;  // shared with the data object that measured
    std::string Text;
    TFloatPoint Size;
  };
  using TKey = std::pair<std::string_view, std::string_view>;
  struct TKeyHash {
    size_t operator()(const TKey& K) const noexcept {
      const size_t F = std::hash<std::string_view>{}(K.first);
      return std::hash<std::string_view>{}(K.second) ^ (F + 0x9E3779B97F4A7C15ull + (F << 6) + (F >> 2));
    }
  };

  void Shrink() {
    while (!FEntries.empty() && (FEntries.size() > FMaxEntries || FTextBytes > FMaxTextBytes)) {
      const TEntry& Last = FEntries.back();
      FIndex.erase(TKey{*Last.Font, Last.Text});
      FTextBytes -= Last.Text.size();
      FEntries.pop_back();
    }
  }

  std::list<TEntry> FEntries;
  std::unordered_map<TKey, std::list<TEntry>::iterator, TKeyHash> FIndex;
  size_t FMaxEntries = DefaultTextMeasureCacheEntries;
  size_t FMaxTextBytes = DefaultTextMeasureCacheBytes;
  size_t FTextBytes = 0;
  uint64_t FHits = 0;
  uint64_t FMisses = 0;
};

TMeasureCache& MeasureCache() {
  AssertMainThread();
  static TMeasureCache Cache;
  return Cache;
}

TFloatPoint MeasureWithPango(const TPangoFontDescription& Font, std::string_view Text) {
  TPangoLayout& Layout = Measuring().Layout;
  Layout.SetFontDescription(&Font);
  Layout.SetText(Text);
  PangoRectangle Ink{}, Logical{};
  Layout.GetPixelExtents(&Ink, &Logical);
  // The logical extents (advances and line heights) are the text's size by its font's metrics. Ink
  // that reaches beyond them (an italic overhang, a mark above a capital) may enlarge it a little;
  // ink far outside (stacked marks, a misbehaving font) or boxes for characters no font shows
  // would make the topic much larger than its lines, so the metric size holds then.
  const TFloatPoint Metric{static_cast<double>(Logical.width), static_cast<double>(Logical.height)};
  if (Layout.GetUnknownGlyphsCount() > 0) return Metric;
  const double W = std::max(Ink.width, Logical.width);
  const double H = std::max(Ink.height, Logical.height);
  if (H >= 1.15 * Metric.Y || W >= 1.15 * Metric.X) return Metric;
  return {W, H};
}

}  // namespace

TPangoMindNodeStyleData::TPangoMindNodeStyleData() : FPangoFont(std::make_unique<TPangoFontDescription>()) {
  FontChanged();
  UpdateLineHeight();
}

TPangoMindNodeStyleData::~TPangoMindNodeStyleData() = default;

void TPangoMindNodeStyleData::FontChanged() {
  FPangoFont->SetFamily(GetFontName());
  FPangoFont->SetSize(Round(GetFontSize() * PANGO_SCALE));
  FPangoFont->SetWeight(IsBold() ? 600 : PANGO_WEIGHT_NORMAL);
  FPangoFont->SetStyle(IsItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Scratch copies take the same few fonts over and over: keep the key while the font stays.
  std::string Key = FPangoFont->ToString();
  if (!FFontKey || *FFontKey != Key) FFontKey = std::make_shared<const std::string>(std::move(Key));
}

TFloatPoint TPangoMindNodeStyleData::MeasureText(std::string_view Text) const {
  TMeasureCache& Cache = MeasureCache();
  if (const TFloatPoint* Cached = Cache.Find(*FFontKey, Text)) return *Cached;
  const TFloatPoint Size = MeasureWithPango(*FPangoFont, Text);
  Cache.Add(FFontKey, Text, Size);
  return Size;
}

void SetTextMeasureCacheLimits(size_t MaxEntries, size_t MaxTextBytes) {
  MeasureCache().SetLimits(MaxEntries, MaxTextBytes);
}

void ClearTextMeasureCache() {
  MeasureCache().Clear();
}

TTextMeasureCacheStats TextMeasureCacheStats() {
  return MeasureCache().Stats();
}

void TPangoMindNodeStyleData::AssignFont(const TFont& Font) {
  BeginUpdate();
  SetFontName(Font.Name);
  SetFontSize(Font.Size);
  SetFontStyles(Font.Style);
  EndUpdate();
}

void TPangoMindNodeStyleData::AssignToFont(TFont& Font) const {
  Font.Name = GetFontName();
  Font.Size = Round(GetFontSize());
  Font.Style = GetFontStyles();
}

std::unique_ptr<TMindNodeStyleData> CreatePangoStyleData() {
  return std::make_unique<TPangoMindNodeStyleData>();
}

}  // namespace iw
