// The attribute lookup that the XML parser and writer share.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"

namespace iw::xml_detail {

// Where each name of one tag's attributes first stands, ignoring ASCII letter case, so that a tag
// of many attributes is read and written in time linear in their number. Short tags, the usual
// ones, are searched directly: building the index would cost more than it saves.
class TAttributeIndex {
 public:
  static constexpr int DirectSearchLimit = 16;

  explicit TAttributeIndex(const TDictionary& Attributes) : FAttributes(Attributes) {}

  // The first pair named Name, or -1.
  int IndexOf(std::string_view Name) {
    if (FAttributes.GetCount() <= DirectSearchLimit) return FAttributes.IndexOfName(Name);
    while (FIndexed < FAttributes.GetCount()) {
      FIndex.try_emplace(LowerAscii(FAttributes.GetName(FIndexed)), FIndexed);
      ++FIndexed;
    }
    auto It = FIndex.find(LowerAscii(Name));
    return It == FIndex.end() ? -1 : It->second;
  }

 private:
  static std::string LowerAscii(std::string_view S) {
    std::string L(S);
    for (char& C : L)
      if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
    return L;
  }

  const TDictionary& FAttributes;
  std::unordered_map<std::string, int> FIndex;
  int FIndexed = 0;
};

}  // namespace iw::xml_detail
