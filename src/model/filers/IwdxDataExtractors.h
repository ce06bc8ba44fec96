// What searching and listing documents need of a native map document, taken from its XML without
// building a map: header values, GUID, title, plain texts and the pictures it refers to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EnumSets.h"

namespace iw {

class TXMLElement;

// Extraction kinds; the sets named like the values combine (ekTexts | ekImages).
enum class TExtractionKind : uint8_t { ekTexts, ekImages, ekTopics };
using TExtractionKinds = TEnumSet<TExtractionKind>;
inline constexpr TExtractionKinds ekTexts{TExtractionKind::ekTexts};
inline constexpr TExtractionKinds ekImages{TExtractionKind::ekImages};
inline constexpr TExtractionKinds ekTopics{TExtractionKind::ekTopics};

// What a topic search looks at in one topic, as the map would hold it after reading.
struct TExtractedTopic {
  std::string Guid;
  std::string PlainText;  // the topic's text without markup
  std::string NotePlainText;
  std::string IconName;
  bool HasCheckbox = false;
  bool Checked = false;  // progress above 99
  bool HasDate = false;
  double Date = 0;  // days since 1899-12-30, the time of day as fraction

  bool operator==(const TExtractedTopic&) const = default;
};

class TIwdxDataExtractor {
 public:
  bool ContainsImages = false;
  int DocVersion = -1;
  // The plain texts found, in document order, duplicates kept.
  std::vector<std::string> Texts;
  // With ekTopics: every topic in document order.
  std::vector<TExtractedTopic> Topics;
  uint8_t Generator = 0;
  std::string GenVersion;
  std::string DocumentGuid;
  std::string Title;

  // True when Text is a native map document; the fields are then filled. Malformed XML raises the
  // parser's error.
  bool Extract(std::string_view Text, TExtractionKinds Kinds);
  // The image names and image-store keys the document refers to: sorted, each once (letter case
  // ignored).
  const std::vector<std::string>& GetLinks() const noexcept { return FLinks; }

 private:
  void AddText(std::string_view Text, uint8_t Format);
  void AddLink(std::string_view Name);
  void AddFreeTexts(const TXMLElement* Owner);
  void AddImageLinks(const TXMLElement& Image);
  // The pictures of a topic's, parent relation's or cross link's "children" (or older "images").
  void AddImageList(const TXMLElement* List);
  void ExtractTopic(const TXMLElement& Topic, TExtractionKinds Kinds);
  void AddTopic(const TXMLElement& Topic);

  std::vector<std::string> FLinks;
};

}  // namespace iw
