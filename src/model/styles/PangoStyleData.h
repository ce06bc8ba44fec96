// Text style data that measures with pango on a small image surface at 96 dpi, so that sizes in map
// units are the pixels the painter draws; and the scratch variant that reports no changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/styles/MindNodeStyleData.h"

namespace iw {

class TPangoFontDescription;
struct TFont;

class TPangoMindNodeStyleData : public TMindNodeStyleData {
 public:
  TPangoMindNodeStyleData();
  ~TPangoMindNodeStyleData() override;

  // The width and height of Text on one line per paragraph: pango's logical extents, enlarged to
  // the ink extents in each direction when the ink reaches less than 15 % beyond them in both; with
  // a character that no font shows, the logical extents alone. Answers come from the measure cache
  // when this font measured the same text recently.
  TFloatPoint MeasureText(std::string_view Text) const override;
  // One pango layout of Text, which measures its stretches as MeasureText would (not cached).
  std::unique_ptr<TShapedText> ShapeText(std::string_view Text) const override;
  // Measures the texts the cache lacks on worker threads, each with pango objects of its own, and
  // puts them into the cache, where the MeasureText calls that follow find them; the measures are
  // those MeasureText gives. A batch of few texts leaves them to MeasureText.
  std::unique_ptr<TTextMeasureBatch> CreateMeasureBatch() const override;
  const TPangoFontDescription& GetPangoFont() const { return *FPangoFont; }
  // Takes the font's name, size and styles in one bracket; the whole point size becomes the size.
  void AssignFont(const TFont& Font);
  // Copies name, size (rounded to whole points, halves to even) and styles into Font; its colour
  // stays.
  void AssignToFont(TFont& Font) const;

 protected:
  // Family, size (pango units of the font size at 96 dpi, halves to even), weight 600 for bold and
  // italic style; underline and strike-out are not part of the description.
  void FontChanged() override;

 private:
  std::unique_ptr<TPangoFontDescription> FPangoFont;
  friend class TPangoMeasureBatch;
  // The description's text form, which names the font in the measure cache.
  std::shared_ptr<const std::string> FFontKey;
  size_t FFontHash = 0;
};

// A scratch copy for one measurement or drawing: it tells nobody about its changes.
class TPangoPassiveStyleData : public TPangoMindNodeStyleData {
 public:
  void Changed() override {}
};

// Measuring dominates laying out and wrapping texts, and the same texts are measured again and
// again (every relayout, each step of a wrap-width drag), so the measures of recent texts are kept
// by font and text, the least recently used dropped first; the measuring layout never wraps, so no
// width is part of the key. The cache is shared by every data object (UI thread only).
struct TTextMeasureCacheStats {
  uint64_t Hits = 0;
  uint64_t Misses = 0;
  size_t Entries = 0;
  size_t TextBytes = 0;    // the texts held
  uint64_t SavedHits = 0;  // misses found among the measures kept from an earlier run
};
constexpr size_t DefaultTextMeasureCacheEntries = 16384;
constexpr size_t DefaultTextMeasureCacheBytes = size_t{4} << 20;
// A measure batch measures on worker threads only when it holds at least this many texts the
// cache lacks; each worker takes at least a quarter of that.
constexpr size_t MinParallelMeasures = 256;
// Until the workers run, the first batch that starts them holds at least this many texts: starting
// the threads and loading their fonts costs about as much as measuring two thousand texts on one
// thread. A smaller batch before it is left to its calls; the next one starts them.
constexpr size_t MinColdParallelMeasures = 2048;
// New limits drop what lies beyond them at once. A text longer than the byte limit is measured but
// not kept.
void SetTextMeasureCacheLimits(size_t MaxEntries, size_t MaxTextBytes);
// Each map asks for room for the measures of its own texts (an entry and the text's bytes each),
// so that laying out a map finds every text it measured before, however large the map: the cache
// holds what the limits allow and what the maps ask for besides. A map changes its request as it
// grows and shrinks and withdraws it when it goes. Any thread.
void ChangeTextMeasureCacheDemand(std::ptrdiff_t Entries, std::ptrdiff_t TextBytes) noexcept;
// Keeps measures from one run to the next in FileName, under Stamp (FontEnvironmentStamp()): a
// text the cache lacks is looked up there before it is measured, and a map that goes writes the
// cache's measures there (KeepMeasuresOfAMapThatGoes). An empty FileName stops it. Main thread;
// set by the program's start-up only, so that tests and tools leave the user's files alone.
void KeepTextMeasuresIn(const std::string& FileName, uint64_t Stamp);
// A map of Texts texts goes, its measures still in the cache: when it has at least MinKeptMapTexts
// texts and a text was measured since the file was last read or written, writes the cache's
// measures to the file, then those of the file the cache lacks (at most MaxSavedTextMeasures). A
// scratch map of a few topics (a clipboard's, a preview's) writes nothing. Errors are ignored: the
// next start measures again. Nothing on another thread.
constexpr size_t MinKeptMapTexts = 256;
void KeepMeasuresOfAMapThatGoes(size_t Texts) noexcept;
// How many measures the file kept from the last run holds. Main thread.
size_t KeptTextMeasureCount();
// Lets the pages of the kept measures that lookups read go from the process's memory, as a layout
// ends: the lookups of even a small map touch pages all over the file. Nothing on another thread.
void ReleaseKeptTextMeasurePages() noexcept;
// Empties the cache (for instance when the installed fonts changed) and resets the counters.
void ClearTextMeasureCache();
TTextMeasureCacheStats TextMeasureCacheStats();

// Starts the threads that measure batches of texts, in the background, and has each load the fonts
// the style manager's text styles have now, so that the first big map a window opens does not wait
// for them. Main thread; nothing when the style manager does not measure with pango.
void StartTextMeasureWorkers();
// Loads the fonts of the style manager's built-in text styles (SystemDefaultFontName at the sizes
// of DefaultTextFonts) into the calling thread's default font map, measuring as the texts are
// measured. Any thread; the start-up runs it on a thread of its own whose font map the main thread
// then takes.
void LoadDefaultMapFonts();
// Whether the threads that measure batches of texts are running.
bool TextMeasureWorkersStarted() noexcept;

// Makes pango-measuring text style data for the style manager (the program installs it with
// SetStyleDataFactory before the style manager is first used).
std::unique_ptr<TMindNodeStyleData> CreatePangoStyleData();

}  // namespace iw
