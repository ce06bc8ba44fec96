// Measuring map texts with pango through the graphics binding, with a cache of recent measures.
#include "model/styles/PangoStyleData.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <latch>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/CairoSurfaces.h"
#include "foundation/PangoCairo.h"
#include "foundation/PangoFonts.h"
#include "foundation/PangoLayouts.h"
#include "foundation/ScopeExit.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/SavedTextMeasures.h"
#include "model/styles/TextPieces.h"
#include "platform/Fonts.h"
#include "platform/MainLoop.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "platform/WorkQueue.h"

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

// What the maps ask the cache to hold beyond its limits.
std::atomic<std::ptrdiff_t> DemandEntries{0};
std::atomic<std::ptrdiff_t> DemandBytes{0};

// An open-addressed index of items by a hash each carries: a slot holds the hash beside the item,
// so that a probe reads one array and looks at an item only when the hashes agree. At most half the
// slots are used. The index does not own its items.
template <class T>
class THashSlots {
 public:
  // The item under Hash for which Same holds, or nil.
  template <class TSame>
  T* Find(size_t Hash, const TSame& Same) const noexcept {
    if (FCount == 0) return nullptr;
    for (size_t I = Hash & FMask;; I = (I + 1) & FMask) {
      const TSlot& S = FSlots[I];
      if (!S.Item) return nullptr;
      if (S.Hash == Hash && Same(*S.Item)) return S.Item;
    }
  }
  // Adds Item under Hash; the index must not hold an equal item yet.
  void Insert(size_t Hash, T* Item) {
    if (Full()) Reserve(FCount + 1);
    size_t I = Hash & FMask;
    while (FSlots[I].Item) I = (I + 1) & FMask;
    FSlots[I] = {Hash, Item};
    ++FCount;
  }
  // Removes Item, which the index holds under Hash. The slots after it in its run move up where
  // their own hash allows, so that no later probe stops at the gap it leaves.
  void Erase(size_t Hash, const T* Item) noexcept {
    size_t Gap = Hash & FMask;
    while (FSlots[Gap].Item != Item) Gap = (Gap + 1) & FMask;
    for (size_t J = (Gap + 1) & FMask; FSlots[J].Item; J = (J + 1) & FMask) {
      const size_t Home = FSlots[J].Hash & FMask;
      if (((J - Home) & FMask) >= ((J - Gap) & FMask)) {
        FSlots[Gap] = FSlots[J];
        Gap = J;
      }
    }
    FSlots[Gap] = TSlot{};
    --FCount;
  }
  // Whether the next insert grows the slots.
  bool Full() const noexcept { return (FCount + 1) * 2 > FSlots.size(); }
  // Room for Count items without growing.
  void Reserve(size_t Count) {
    if (Count * 2 <= FSlots.size()) return;
    size_t Size = 16;
    while (Size < Count * 2) Size *= 2;
    std::vector<TSlot> Old = std::exchange(FSlots, std::vector<TSlot>(Size));
    FMask = Size - 1;
    for (const TSlot& S : Old) {
      if (!S.Item) continue;
      size_t I = S.Hash & FMask;
      while (FSlots[I].Item) I = (I + 1) & FMask;
      FSlots[I] = S;
    }
  }
  size_t Size() const noexcept { return FCount; }
  // Empties the index and frees its slots.
  void Clear() noexcept {
    std::vector<TSlot>().swap(FSlots);
    FMask = 0;
    FCount = 0;
  }

 private:
  struct TSlot {
    size_t Hash = 0;
    T* Item = nullptr;
  };
  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FCount = 0;
};

// Recent measures by font and text, most recently used first. Each entry is one block holding its
// text; the index refers to the entries, so a lookup with the caller's strings allocates nothing. A
// key carries its hash: a miss (every text on a first open) hashes the text once for the lookup,
// the entry it adds and its eviction, and keys are told apart by their hashes before their strings.
class TMeasureCache {
 public:
  struct TKey {
    std::string_view Font;
    std::string_view Text;
    size_t Hash = 0;
  };

  // FontHash is HashFont of Font.
  static size_t HashFont(std::string_view Font) noexcept { return std::hash<std::string_view>{}(Font); }
  static TKey MakeKey(std::string_view Font, size_t FontHash, std::string_view Text) noexcept {
    const size_t F = FontHash;
    return {Font, Text, std::hash<std::string_view>{}(Text) ^ (F + 0x9E3779B97F4A7C15ull + (F << 6) + (F >> 2))};
  }

  TMeasureCache() = default;
  TMeasureCache(const TMeasureCache&) = delete;
  TMeasureCache& operator=(const TMeasureCache&) = delete;
  ~TMeasureCache() { FreeEntries(); }

  // Whether the cache holds the key, without counting or reordering.
  bool Contains(const TKey& Key) const { return Lookup(Key) != nullptr; }
  // Counts a measure made elsewhere for the cache (a batch's) as a miss.
  void CountMiss() noexcept { ++FMisses; }

  const TFloatPoint* Find(const TKey& Key) {
    TEntry* E = Lookup(Key);
    if (!E) {
      ++FMisses;
      return nullptr;
    }
    ++FHits;
    if (E != FNewest) {
      Unlink(E);
      LinkNewest(E);
    }
    return &E->Size;
  }

  // Key is Find's key of the same font and text.
  void Add(const std::shared_ptr<const std::string>& Font, const TKey& Key, const TFloatPoint& Size) {
    if (Key.Text.size() > FMaxTextBytes || FMaxEntries == 0 || Lookup(Key)) return;
    TEntry* E = TEntry::Make(Font, Key, Size);
    FIndex.Insert(E->Hash, E);
    LinkNewest(E);
    FTextBytes += E->TextSize;
    Shrink();
  }

  void SetLimits(size_t MaxEntries, size_t MaxTextBytes) {
    FMaxEntries = MaxEntries;
    FMaxTextBytes = MaxTextBytes;
    Shrink();
  }

  void Clear() {
    FreeEntries();
    FIndex.Clear();
    FTextBytes = 0;
    FHits = FMisses = FSavedHits = 0;
  }

  // A measure found in the measures kept from an earlier run, for a miss.
  void CountSavedHit() noexcept { ++FSavedHits; }

  TTextMeasureCacheStats Stats() const { return {FHits, FMisses, FIndex.Size(), FTextBytes, FSavedHits}; }

  // Calls Visit(Font, Text, Size) for each entry, the most recently used first.
  template <class TVisit>
  void ForEachNewestFirst(const TVisit& Visit) const {
    for (const TEntry* E = FNewest; E; E = E->Older) Visit(std::string_view(*E->Font), E->Text(), E->Size);
  }

 private:
  // An entry and, right after it, the bytes of its text.
  struct TEntry {
    std::shared_ptr<const std::string> Font;  // shared with the data object that measured
    TFloatPoint Size;
    size_t Hash = 0;
    size_t TextSize = 0;
    TEntry* Newer = nullptr;
    TEntry* Older = nullptr;

    std::string_view Text() const noexcept { return {reinterpret_cast<const char*>(this + 1), TextSize}; }

    static TEntry* Make(const std::shared_ptr<const std::string>& Font, const TKey& Key, const TFloatPoint& Size) {
      void* Block = ::operator new(sizeof(TEntry) + Key.Text.size());
      auto* E = new (Block) TEntry{Font, Size, Key.Hash, Key.Text.size()};
      if (!Key.Text.empty()) std::memcpy(static_cast<char*>(Block) + sizeof(TEntry), Key.Text.data(), Key.Text.size());
      return E;
    }
    static void Free(TEntry* E) noexcept {
      E->~TEntry();
      ::operator delete(static_cast<void*>(E));
    }
  };

  TEntry* Lookup(const TKey& Key) const noexcept {
    return FIndex.Find(Key.Hash, [&Key](const TEntry& E) { return E.Text() == Key.Text && *E.Font == Key.Font; });
  }

  void LinkNewest(TEntry* E) noexcept {
    E->Older = FNewest;
    E->Newer = nullptr;
    if (FNewest) FNewest->Newer = E;
    FNewest = E;
    if (!FOldest) FOldest = E;
  }

  void Unlink(TEntry* E) noexcept {
    (E->Newer ? E->Newer->Older : FNewest) = E->Older;
    (E->Older ? E->Older->Newer : FOldest) = E->Newer;
  }

  void FreeEntries() noexcept {
    for (TEntry* E = FNewest; E;) TEntry::Free(std::exchange(E, E->Older));
    FNewest = FOldest = nullptr;
  }

  size_t MaxEntries() const noexcept {
    return FMaxEntries + static_cast<size_t>(std::max<std::ptrdiff_t>(0, DemandEntries.load()));
  }

  void Shrink() {
    const size_t MaxCount = MaxEntries();
    const size_t MaxBytes = FMaxTextBytes + static_cast<size_t>(std::max<std::ptrdiff_t>(0, DemandBytes.load()));
    while (FOldest && (FIndex.Size() > MaxCount || FTextBytes > MaxBytes)) {
      TEntry* Last = FOldest;
      FIndex.Erase(Last->Hash, Last);
      Unlink(Last);
      FTextBytes -= Last->TextSize;
      TEntry::Free(Last);
    }
  }

  THashSlots<TEntry> FIndex;
  TEntry* FNewest = nullptr;
  TEntry* FOldest = nullptr;
  size_t FMaxEntries = DefaultTextMeasureCacheEntries;
  size_t FMaxTextBytes = DefaultTextMeasureCacheBytes;
  size_t FTextBytes = 0;
  uint64_t FHits = 0;
  uint64_t FMisses = 0;
  uint64_t FSavedHits = 0;
};

TMeasureCache& MeasureCache() {
  AssertMainThread();
  static TMeasureCache Cache;
  return Cache;
}

// The measures kept between runs, once the program named their file (main thread).
struct TKeptMeasures {
  std::string FileName;
  uint64_t Stamp = 0;
  std::unique_ptr<TSavedTextMeasures> Table;
  // Texts measured with pango since the file was last read or written: a map that goes writes the
  // file only when it would change.
  size_t MeasuredSinceWrite = 0;
  // A lookup read the table since its pages were last let go.
  bool Touched = false;
};

TKeptMeasures& KeptMeasures() {
  AssertMainThread();
  static TKeptMeasures Kept;
  return Kept;
}

// The kept measure of the cache key Key (of the font Font), which the cache lacks: added to the
// cache and counted as a hit of the kept measures.
std::optional<TFloatPoint> TakeKeptMeasure(const std::shared_ptr<const std::string>& Font,
                                           const TMeasureCache::TKey& Key) {
  TKeptMeasures& Kept = KeptMeasures();
  if (!Kept.Table) return std::nullopt;
  Kept.Touched = true;
  std::optional<TFloatPoint> Size = Kept.Table->Find(MakeTextMeasureKey(Key.Font, Key.Text));
  if (Size) {
    TMeasureCache& Cache = MeasureCache();
    Cache.CountSavedHit();
    Cache.Add(Font, Key, *Size);
  }
  return Size;
}

// Writes the cache's measures, then those of the file the cache lacks, to the file.
void WriteKeptMeasures() noexcept {
  TKeptMeasures& Kept = KeptMeasures();
  try {
    std::vector<TSavedTextMeasures::TEntry> Entries;
    MeasureCache().ForEachNewestFirst([&Entries](std::string_view Font, std::string_view Text, TFloatPoint Size) {
      Entries.push_back({MakeTextMeasureKey(Font, Text), Size});
    });
    if (Kept.Table) {
      std::vector<TSavedTextMeasures::TEntry> Old = Kept.Table->Entries();
      Entries.insert(Entries.end(), Old.begin(), Old.end());
    }
    std::error_code Ignored;
    std::filesystem::create_directories(std::filesystem::path(Kept.FileName).parent_path(), Ignored);
    TSavedTextMeasures::Write(Kept.FileName, Kept.Stamp, Entries);
    Kept.Table = TSavedTextMeasures::Open(Kept.FileName, Kept.Stamp);
    Kept.MeasuredSinceWrite = 0;
    Kept.Touched = false;
  } catch (...) {
    // A cache: a file that cannot be written costs the next start its measures, nothing else.
  }
}

// The size of a text from its ink and logical extents in pixels.
TFloatPoint SizeFromExtents(const PangoRectangle& Ink, const PangoRectangle& Logical, bool UnknownGlyphs) {
  // The logical extents (advances and line heights) are the text's size by its font's metrics. Ink
  // that reaches beyond them (an italic overhang, a mark above a capital) may enlarge it a little;
  // ink far outside (stacked marks, a misbehaving font) or boxes for characters no font shows
  // would make the topic much larger than its lines, so the metric size holds then.
  const TFloatPoint Metric{static_cast<double>(Logical.width), static_cast<double>(Logical.height)};
  if (UnknownGlyphs) return Metric;
  const double W = std::max(Ink.width, Logical.width);
  const double H = std::max(Ink.height, Logical.height);
  if (H >= 1.15 * Metric.Y || W >= 1.15 * Metric.X) return Metric;
  return {W, H};
}

// The extents of the pieces of a long text, placed as the lines of one layout would place them:
// paragraphs below each other, the pieces of one long paragraph side by side.
class TPieceExtents {
 public:
  // Adds the piece the layout holds, at the current place.
  void Add(TPangoLayout& Layout) {
    PangoRectangle Ink{}, Logical{};
    Layout.GetPixelExtents(&Ink, &Logical);
    FUnknown |= Layout.GetUnknownGlyphsCount() > 0;
    Unite(FLogical, FHaveLogical, Logical.x + FX, Logical.y + FY, Logical.width, Logical.height);
    if (Ink.width > 0 && Ink.height > 0) Unite(FInk, FHaveInk, Ink.x + FX, Ink.y + FY, Ink.width, Ink.height);
    FX += Logical.width;
    FLineHeight = std::max<int64_t>(FLineHeight, Logical.height);
  }
  // The next piece starts a new line.
  void NewLine() {
    FY += FLineHeight;
    FX = 0;
    FLineHeight = 0;
  }
  TFloatPoint Size() const {
    const PangoRectangle Ink = Clamped(FInk), Logical = Clamped(FLogical);
    return SizeFromExtents(Ink, Logical, FUnknown);
  }

 private:
  struct TBox {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  static void Unite(TBox& B, bool& Have, int64_t X, int64_t Y, int64_t W, int64_t H) {
    if (!Have) {
      B = {X, Y, X + W, Y + H};
      Have = true;
      return;
    }
    B = {std::min(B.Left, X), std::min(B.Top, Y), std::max(B.Right, X + W), std::max(B.Bottom, Y + H)};
  }
  static PangoRectangle Clamped(const TBox& B) {
    constexpr int64_t Most = std::numeric_limits<int>::max();
    return {0, 0, static_cast<int>(std::min(B.Right - B.Left, Most)),
            static_cast<int>(std::min(B.Bottom - B.Top, Most))};
  }

  TBox FInk, FLogical;
  bool FHaveInk = false, FHaveLogical = false, FUnknown = false;
  int64_t FX = 0, FY = 0, FLineHeight = 0;
};

// A text style's pango font: bold is semi-bold.
void SetPangoFont(TPangoFontDescription& Font, const std::string& Name, double Size, bool Bold, bool Italic) {
  Font.SetFamily(Name);
  Font.SetSize(Round(Size * PANGO_SCALE));
  Font.SetWeight(Bold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL);
  Font.SetStyle(Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
}

TFloatPoint MeasureWithPango(TMeasuringObjects& Objects, const TPangoFontDescription& Font, std::string_view Text) {
  TPangoLayout& Layout = Objects.Layout;
  Layout.SetFontDescription(&Font);
  const std::vector<TTextPiece> Pieces = SplitTextPieces(Text);
  if (Pieces.size() == 1) {
    Layout.SetText(Text);
    PangoRectangle Ink{}, Logical{};
    Layout.GetPixelExtents(&Ink, &Logical);
    return SizeFromExtents(Ink, Logical, Layout.GetUnknownGlyphsCount() > 0);
  }
  TPieceExtents Extents;
  for (const TTextPiece& P : Pieces) {
    Layout.SetText(Text.substr(P.Start, P.End - P.Start));
    Extents.Add(Layout);
    if (P.EndsLine) Extents.NewLine();
  }
  return Extents.Size();
}

// How many requests of a batch a thread takes at a time.
constexpr size_t MeasureRun = 32;

// Set once a batch that would have started the measuring threads was left to its calls instead.
std::atomic<bool> ColdBatchLeft{false};

// The threads that measure batches: a pool started once and kept, each thread with its own
// measuring objects (so its own pango font map), so that a batch neither starts threads nor loads
// fonts afresh.
class TMeasureWorkers {
 public:
  using TTask = std::function<void(TMeasuringObjects&)>;

  static TMeasureWorkers& Instance() {
    AssertMainThread();
    static TMeasureWorkers Workers;
    return Workers;
  }

  // Set once the threads run.
  static inline std::atomic<bool> Started{false};

  size_t Count() const noexcept { return FPool.Count(); }

  // Posts Task to the workers in turn and returns at once: each worker passes it on to the next
  // once it has run it, so that it keeps one thread busy rather than all of them at once.
  void PostInTurn(TTask Task, size_t Worker = 0) {
    if (Worker >= Count()) return;
    Post(Worker, [this, Task = std::move(Task), Worker](TMeasuringObjects& Objects) {
      Task(Objects);
      PostInTurn(Task, Worker + 1);
    });
  }

  // A task that several workers and then the thread that finishes it run, each with its own
  // measuring objects.
  class TJob {
   public:
    TJob(size_t Workers, std::function<void(TMeasuringObjects&)> Task)
        : FTask(std::move(Task)), FDone(static_cast<std::ptrdiff_t>(Workers)) {}

    void RunOn(TMeasuringObjects& Objects) noexcept {
      try {
        FTask(Objects);
      } catch (...) {
        const std::lock_guard Guard(FFailureLock);
        if (!FFailure) FFailure = std::current_exception();
      }
    }
    void WorkerDone() noexcept { FDone.count_down(); }
    // Until every worker has run the task.
    void Wait() noexcept { FDone.wait(); }
    // The first exception of a task.
    void PassFailureOn() {
      if (FFailure) std::rethrow_exception(FFailure);
    }

   private:
    std::function<void(TMeasuringObjects&)> FTask;
    std::latch FDone;
    std::mutex FFailureLock;
    std::exception_ptr FFailure;
  };

  // Posts Task to workers 0 to Workers - 1 and returns at once.
  std::unique_ptr<TJob> Start(size_t Workers, std::function<void(TMeasuringObjects&)> Task) {
    Workers = std::min(Workers, Count());
    auto Job = std::make_unique<TJob>(Workers, std::move(Task));
    for (size_t W = 0; W < Workers; ++W)
      Post(W, [J = Job.get()](TMeasuringObjects& Objects) {
        J->RunOn(Objects);
        J->WorkerDone();
      });
    return Job;
  }

  // The calling thread would only wait: it runs the task too, then waits for the workers; the
  // first exception of a task passes on.
  static void Finish(TJob& Job) {
    Job.RunOn(Measuring());
    Job.Wait();
    Job.PassFailureOn();
  }

 private:
  TMeasureWorkers() : FPool(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8)) { Started = true; }

  void Post(size_t Worker, TTask Task) { FPool.Post(Worker, std::move(Task)); }

  TWorkPool<TMeasuringObjects> FPool;
};

// A paragraph's one-line layout kept as running advances and the ink of each cluster, so that any
// stretch of it is measured as MeasureWithPango measures the stretch alone: logical width in whole
// pixels, enlarged to the stretch's ink under the same 15 % rule, logical alone with an unknown glyph.
class TPangoShapedText final : public TShapedText {
 public:
  // Null when the layout does not hold Text byte for byte on one line, or runs right to left.
  static std::unique_ptr<TPangoShapedText> Shape(const TPangoFontDescription& Font, std::string_view Text);

 protected:
  double StretchWidth(size_t Start, size_t End) const override;

 private:
  struct TClusterInk {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;  // pango units: x from the cluster's start, y in the layout
    bool Inked = false;
    bool Unknown = false;
  };
  std::vector<int64_t> FOffsets;  // pango units before each byte
  std::vector<TClusterInk> FInk;  // by the byte a cluster starts at
  int FLogicalHeight = 0;         // pixels
};

int PixelsFloor(int64_t D) {
  return static_cast<int>(D >= 0 ? D / PANGO_SCALE : -((-D + PANGO_SCALE - 1) / PANGO_SCALE));
}
int PixelsCeil(int64_t D) {
  return -PixelsFloor(-D);
}

std::unique_ptr<TPangoShapedText> TPangoShapedText::Shape(const TPangoFontDescription& Font, std::string_view Text) {
  TPangoLayout& Layout = Measuring().Layout;
  Layout.SetFontDescription(&Font);
  Layout.SetText(Text);
  PangoLayout* L = Layout.Handle();
  if (pango_layout_get_line_count(L) != 1 || std::string_view(pango_layout_get_text(L)) != Text) return nullptr;
  auto S = std::make_unique<TPangoShapedText>();
  PangoRectangle Logical{};
  pango_layout_get_pixel_extents(L, nullptr, &Logical);
  S->FLogicalHeight = Logical.height;
  const int Baseline = pango_layout_get_baseline(L);
  std::vector<int64_t>& Offsets = S->FOffsets;
  Offsets.assign(Text.size() + 1, 0);
  S->FInk.assign(Text.size(), TClusterInk{});
  // Each glyph's advance goes to the byte its cluster starts at, then the sums run in text order.
  const PangoLayoutLine* Line = pango_layout_get_line_readonly(L, 0);
  for (const GSList* R = Line ? Line->runs : nullptr; R; R = R->next) {
    const auto* Run = static_cast<const PangoGlyphItem*>(R->data);
    // Right-to-left runs place a stretch's ink by its visual order: those texts measure line by line.
    if (Run->item->analysis.level % 2 != 0) return nullptr;
    const PangoGlyphString* Glyphs = Run->glyphs;
    int Previous = -1, InCluster = 0;
    for (int I = 0; I < Glyphs->num_glyphs; ++I) {
      const size_t Byte = static_cast<size_t>(Run->item->offset + Glyphs->log_clusters[I]);
      if (Byte >= Text.size()) continue;
      const PangoGlyphInfo& G = Glyphs->glyphs[I];
      if (Glyphs->log_clusters[I] != Previous) InCluster = 0;
      Previous = Glyphs->log_clusters[I];
      TClusterInk& Ink = S->FInk[Byte];
      if (G.glyph & PANGO_GLYPH_UNKNOWN_FLAG) Ink.Unknown = true;
      PangoRectangle Rect{};
      pango_font_get_glyph_extents(Run->item->analysis.font, G.glyph, &Rect, nullptr);
      if (Rect.width > 0 && Rect.height > 0) {
        const int X = InCluster + G.geometry.x_offset + Rect.x;
        const int Y = Baseline + G.geometry.y_offset + Rect.y;
        if (!Ink.Inked) {
          Ink = {X, X + Rect.width, Y, Y + Rect.height, true, Ink.Unknown};
        } else {
          Ink.Left = std::min(Ink.Left, X);
          Ink.Right = std::max(Ink.Right, X + Rect.width);
          Ink.Top = std::min(Ink.Top, Y);
          Ink.Bottom = std::max(Ink.Bottom, Y + Rect.height);
        }
      }
      InCluster += G.geometry.width;
      Offsets[Byte + 1] += G.geometry.width;
    }
  }
  for (size_t I = 1; I < Offsets.size(); ++I) Offsets[I] += Offsets[I - 1];
  return S;
}

double TPangoShapedText::StretchWidth(size_t Start, size_t End) const {
  const int Metric = PixelsCeil(FOffsets[End] - FOffsets[Start]);
  int64_t Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool Inked = false;
  for (size_t C = Start; C < End; ++C) {
    const TClusterInk& Ink = FInk[C];
    if (Ink.Unknown) return Metric;
    if (!Ink.Inked) continue;
    const int64_t X = FOffsets[C] - FOffsets[Start];
    if (!Inked) {
      Left = X + Ink.Left, Right = X + Ink.Right, Top = Ink.Top, Bottom = Ink.Bottom;
      Inked = true;
    } else {
      Left = std::min(Left, X + Ink.Left);
      Right = std::max(Right, X + Ink.Right);
      Top = std::min<int64_t>(Top, Ink.Top);
      Bottom = std::max<int64_t>(Bottom, Ink.Bottom);
    }
  }
  if (!Inked) return Metric;
  const int W = std::max(PixelsCeil(Right) - PixelsFloor(Left), Metric);
  const int H = std::max(PixelsCeil(Bottom) - PixelsFloor(Top), FLogicalHeight);
  if (H >= 1.15 * FLogicalHeight || W >= 1.15 * Metric) return Metric;
  return W;
}

}  // namespace

TPangoMindNodeStyleData::TPangoMindNodeStyleData() : FPangoFont(std::make_unique<TPangoFontDescription>()) {
  FontChanged();
  UpdateLineHeight();
}

TPangoMindNodeStyleData::~TPangoMindNodeStyleData() = default;

void TPangoMindNodeStyleData::FontChanged() {
  SetPangoFont(*FPangoFont, GetFontName(), GetFontSize(), IsBold(), IsItalic());
  // Scratch copies take the same few fonts over and over: keep the key while the font stays.
  std::string Key = FPangoFont->ToString();
  if (!FFontKey || *FFontKey != Key) {
    FFontKey = std::make_shared<const std::string>(std::move(Key));
    FFontHash = TMeasureCache::HashFont(*FFontKey);
  }
}

TFloatPoint TPangoMindNodeStyleData::MeasureText(std::string_view Text) const {
  TMeasureCache& Cache = MeasureCache();
  const TMeasureCache::TKey Key = TMeasureCache::MakeKey(*FFontKey, FFontHash, Text);
  if (const TFloatPoint* Cached = Cache.Find(Key)) return *Cached;
  if (const std::optional<TFloatPoint> Kept = TakeKeptMeasure(FFontKey, Key)) return *Kept;
  const TFloatPoint Size = MeasureWithPango(Measuring(), *FPangoFont, Text);
  ++KeptMeasures().MeasuredSinceWrite;
  Cache.Add(FFontKey, Key, Size);
  return Size;
}

class TPangoMeasureBatch final : public TTextMeasureBatch {
 public:
  ~TPangoMeasureBatch() override {
    // The workers write into the requests.
    if (FJob) FJob->Wait();
  }

  void Add(const TMindNodeStyleData& Data, std::string_view Text) override {
    const auto* Pango = dynamic_cast<const TPangoMindNodeStyleData*>(&Data);
    if (!Pango) return;
    const TMeasureCache::TKey Key = TMeasureCache::MakeKey(*Pango->FFontKey, Pango->FFontHash, Text);
    if (MeasureCache().Contains(Key) || TakeKeptMeasure(Pango->FFontKey, Key)) return;
    // Each font once, copied here: the workers must not read the style data objects.
    size_t Font = 0;
    while (Font < FFonts.size() && FFonts[Font].Key != Pango->FFontKey) ++Font;
    if (Font == FFonts.size()) FFonts.push_back({Pango->FFontKey, Pango->FFontHash, Pango->FPangoFont->Copy()});
    // A text repeated in the batch is measured once.
    const std::string& FontKey = *FFonts[Font].Key;
    if (FRequested.Find(Key.Hash, [&](const TRequest& R) { return R.Text == Text && *FFonts[R.Font].Key == FontKey; }))
      return;
    TRequest& R = FRequests.emplace_back(TRequest{Font, std::string(Text), Key.Hash, {}});
    FRequested.Insert(Key.Hash, &R);
  }

  void Start() override {
    // A few texts are left to the calls that ask for them.
    if (FJob || FLeftToCalls || FRequests.size() < MinParallelMeasures) return;
    // So are those of the first batch that would wait for the threads to start and load their
    // fonts (the first map's, while its window comes up); the next such batch starts them.
    if (!TMeasureWorkers::Started && FRequests.size() < MinColdParallelMeasures && !ColdBatchLeft.exchange(true)) {
      FLeftToCalls = true;
      return;
    }
    TMeasureWorkers& Pool = TMeasureWorkers::Instance();
    const size_t Workers = std::clamp<size_t>(FRequests.size() / (MinParallelMeasures / 4), 1, Pool.Count());
    // The requests go out in small runs to whichever thread is free, so that a thread the system
    // holds back delays the batch by one run rather than by a fixed share. Each thread has its own
    // surface, context and layout, so its pango font map is its own thread's; it writes only the
    // sizes of the runs it took.
    FNext = 0;
    FJob = Pool.Start(Workers, [this](TMeasuringObjects& Objects) {
      for (;;) {
        const size_t First = FNext.fetch_add(MeasureRun);
        if (First >= FRequests.size()) return;
        const size_t Last = std::min(FRequests.size(), First + MeasureRun);
        for (size_t I = First; I < Last; ++I)
          FRequests[I].Size = MeasureWithPango(Objects, FFonts[FRequests[I].Font].Description, FRequests[I].Text);
      }
    });
  }

  void Finish() override {
    Start();
    const TScopeExit Forget([this] {
      FLeftToCalls = false;
      FRequested.Clear();
      FRequests.clear();
      FFonts.clear();
    });
    const std::unique_ptr<TMeasureWorkers::TJob> Job = std::move(FJob);
    if (!Job) return;
    TMeasureWorkers::Finish(*Job);
    TMeasureCache& Cache = MeasureCache();
    KeptMeasures().MeasuredSinceWrite += FRequests.size();
    for (const TRequest& R : FRequests) {
      const TFont& F = FFonts[R.Font];
      Cache.CountMiss();
      Cache.Add(F.Key, TMeasureCache::TKey{*F.Key, R.Text, R.Hash}, R.Size);
    }
  }

 private:
  struct TFont {
    std::shared_ptr<const std::string> Key;
    size_t Hash = 0;
    TPangoFontDescription Description;
  };
  struct TRequest {
    size_t Font = 0;
    std::string Text;
    size_t Hash = 0;  // the cache key's
    TFloatPoint Size;
  };

  std::vector<TFont> FFonts;
  // A deque, so that FRequested keeps pointing at the requests as more are added.
  std::deque<TRequest> FRequests;
  THashSlots<TRequest> FRequested;
  // The measure running on the workers, and the first request no thread has taken yet.
  std::unique_ptr<TMeasureWorkers::TJob> FJob;
  // The requests were left to the calls that ask for their texts.
  bool FLeftToCalls = false;
  std::atomic<size_t> FNext{0};
};

std::unique_ptr<TTextMeasureBatch> TPangoMindNodeStyleData::CreateMeasureBatch() const {
  return std::make_unique<TPangoMeasureBatch>();
}

std::unique_ptr<TShapedText> TPangoMindNodeStyleData::ShapeText(std::string_view Text) const {
  return TPangoShapedText::Shape(*FPangoFont, Text);
}

void SetTextMeasureCacheLimits(size_t MaxEntries, size_t MaxTextBytes) {
  MeasureCache().SetLimits(MaxEntries, MaxTextBytes);
}

void ChangeTextMeasureCacheDemand(std::ptrdiff_t Entries, std::ptrdiff_t TextBytes) noexcept {
  DemandEntries += Entries;
  DemandBytes += TextBytes;
}

void KeepMeasuresOfAMapThatGoes(size_t Texts) noexcept {
  // A map of another thread (a scratch map measured otherwise) has nothing in the cache.
  if (!IsMainThread()) return;
  const TKeptMeasures& Kept = KeptMeasures();
  if (Texts >= MinKeptMapTexts && !Kept.FileName.empty() && Kept.MeasuredSinceWrite > 0) WriteKeptMeasures();
}

size_t KeptTextMeasureCount() {
  const TKeptMeasures& Kept = KeptMeasures();
  return Kept.Table ? Kept.Table->Size() : 0;
}

void ReleaseKeptTextMeasurePages() noexcept {
  if (!IsMainThread()) return;
  TKeptMeasures& Kept = KeptMeasures();
  if (!Kept.Touched || !Kept.Table) return;
  Kept.Table->ReleasePages();
  Kept.Touched = false;
}

void KeepTextMeasuresIn(const std::string& FileName, uint64_t Stamp) {
  TKeptMeasures& Kept = KeptMeasures();
  Kept.FileName = FileName;
  Kept.Stamp = Stamp;
  Kept.MeasuredSinceWrite = 0;
  Kept.Touched = false;
  Kept.Table = FileName.empty() ? nullptr : TSavedTextMeasures::Open(FileName, Stamp);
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
  SetFontStyles(TFontStyles::FromBits(Font.Style));
  EndUpdate();
}

void TPangoMindNodeStyleData::AssignToFont(TFont& Font) const {
  Font.Name = GetFontName();
  Font.Size = Round(GetFontSize());
  Font.Style = static_cast<uint8_t>(GetFontStyles().Bits());
}

void StartTextMeasureWorkers() {
  TStyleManager& Manager = StyleManager();
  auto Fonts = std::make_shared<std::vector<TPangoFontDescription>>();
  for (const TMindNodeStyleData* Data :
       {&Manager.GetCentralThemeData(), &Manager.GetMainBranchData(), &Manager.GetSubBranchData()})
    if (const auto* Pango = dynamic_cast<const TPangoMindNodeStyleData*>(Data))
      Fonts->push_back(Pango->GetPangoFont().Copy());
  if (Fonts->empty()) return;
  TMeasureWorkers::Instance().PostInTurn([Fonts](TMeasuringObjects& Objects) {
    try {
      for (const TPangoFontDescription& Font : *Fonts) MeasureWithPango(Objects, Font, "Ag");
    } catch (...) {
      // A font that cannot be loaded now fails again, and is reported, where a text needs it.
    }
  });
}

void LoadDefaultMapFonts() {
  TMeasuringObjects Objects;
  TPangoFontDescription Font;
  // A text style's font before the style manager sets it.
  const TMindNodeStyleData Initial;
  SetPangoFont(Font, Initial.GetFontName(), Initial.GetFontSize(), Initial.IsBold(), false);
  MeasureWithPango(Objects, Font, "Ag");
  const std::string Family = SystemDefaultFontName();
  for (const TDefaultTextFont& Default : DefaultTextFonts) {
    SetPangoFont(Font, Family, Default.Size, Default.Bold, false);
    MeasureWithPango(Objects, Font, "Ag");
  }
}

bool TextMeasureWorkersStarted() noexcept {
  return TMeasureWorkers::Started;
}

std::unique_ptr<TMindNodeStyleData> CreatePangoStyleData() {
  return std::make_unique<TPangoMindNodeStyleData>();
}

}  // namespace iw
