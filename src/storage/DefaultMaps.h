// The getting-started map in the user's language: the built-in document holds English texts, which
// are replaced by the texts of the current language before the map is saved for the user; the
// topics about features this program does not have are removed, and the help topic is marked as a
// link. Nothing else of the document changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class TMindMap;

// The name of the built-in getting-started document.
inline constexpr std::string_view GettingStartedMapResource = "getting_started_map";

// What happens to a topic whose text matches a key, after it is translated (free texts are only
// translated).
enum class TMapInfoKind : uint8_t {
  mikTranslate,
  // Removed with its branch: a feature this program does not have.
  mikDelete,
  // " -»" is appended: the topic leads to a web page.
  mikMarkAsLink,
};

struct TMapInfo {
  std::string Key;  // the English text as the document holds it, line breaks written as blanks
  TMapInfoKind Kind = TMapInfoKind::mikTranslate;
  std::string Text;  // the localized text, possibly with line breaks
};

class TDefaultMapCreator {
 public:
  // The pairs in the current language.
  TDefaultMapCreator();

  // Line breaks (CR, LF, CR LF, U+2028) become one blank; trimmed; lower case.
  static std::string NormalizeKey(std::string_view Text);
  // The pair of a text (compared through NormalizeKey); nullptr when none.
  const TMapInfo* Find(std::string_view Text) const;
  // Translates every topic and every free text of picture topics whose text has a pair, then
  // deletes the topics whose kind asks for it (with their branches), skipping those already gone.
  void LocalizeMap(TMindMap& Map) const;
  const std::vector<TMapInfo>& Infos() const noexcept { return FInfos; }

 private:
  void DefineTexts();
  // Sorted by normalized key; two equal keys are a fault of the table.
  std::vector<TMapInfo> FInfos;
};

// Localizes the getting-started map that the caller loaded and will save.
void LocalizeGettingStartedMap(TMindMap& Map);

}  // namespace iw
