// The ordered name/value bag: attributes of XML nodes, named values of forms and settings groups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class IStringList;

struct TNameValuePair {
  std::string Name;
  std::string Value;
};

// Pairs stay in insertion order and names may repeat: the lists are short, so a linear search
// beats a hash, and the adders never look for an existing name. Lookups find the first pair whose
// name equals the given one ignoring ASCII letter case. Numbers are written and read with "." as
// decimal separator whatever the process locale.
class TDictionary {
 public:
  TDictionary() = default;
  TDictionary(const TDictionary& Source) { AssignDictionary(Source); }
  TDictionary& operator=(const TDictionary& Source) {
    if (this != &Source) AssignDictionary(Source);
    return *this;
  }
  TDictionary(TDictionary&&) noexcept = default;
  TDictionary& operator=(TDictionary&&) noexcept = default;

  int Add(std::string_view Name, std::string_view Value);
  // -1 and nothing added when Value is empty.
  int AddIfNotEmpty(std::string_view Name, std::string_view Value);
  int AddBool(std::string_view Name, bool Value);  // "True" / "False"
  int AddInteger(std::string_view Name, int32_t Value);
  // Up to 15 significant digits, no trailing zeros.
  int AddFloat(std::string_view Name, double Value);
  // Fixed notation with Digits decimals after rounding to Precision significant digits; a value
  // with more integer digits than Precision keeps them all, zeros past the significant ones.
  int AddFixed(std::string_view Name, double Value, int Precision, int Digits);
  // Replaces the first pair with that name, or appends one.
  int SetValue(std::string_view Name, std::string_view Value);
  void SetValueAt(int Index, std::string_view Value);

  // Empty when the name is missing.
  const std::string& GetValue(std::string_view Name) const;
  // The default when the name is missing, its value empty or not a Boolean word / number.
  bool GetBool(std::string_view Name, bool Default) const;
  int32_t GetInteger(std::string_view Name, int32_t Default) const;  // decimal, or hexadecimal after "$"
  double GetFloat(std::string_view Name, double Default) const;
  int IndexOfName(std::string_view Name) const;
  bool Contains(std::string_view Name) const { return IndexOfName(Name) >= 0; }
  const std::string& GetName(int Index) const;
  const std::string& GetValueAt(int Index) const;
  const TNameValuePair& GetPair(int Index) const;

  int GetCount() const { return static_cast<int>(FItems.size()); }
  int GetCapacity() const { return FCapacity; }
  bool IsEmpty() const { return FItems.empty(); }

  void Clear();
  // Grows the capacity, in the usual steps, until it holds Count pairs.
  void Reserve(int Count);
  // Room for Count pairs and no more, for a caller that counted them (a parsed element's
  // attributes): a document's many small bags keep no spare slots.
  void ReserveExactly(int Count);
  // Every pair as Name "=" Value followed by CR LF.
  std::string GetText() const;
  // Lines end at CR LF, lone CR or lone LF; assigned with AssignStrings.
  void SetText(std::string_view Text);
  // Clear, then one pair per line split at its first "=" (the name may be empty); lines without
  // "=" are skipped.
  void AssignStrings(const std::vector<std::string>& Lines);
  void AssignStrings(const IStringList& Strings);
  void AssignDictionary(const TDictionary& Source);
  // Clears the list and adds one "Name=Value" line per pair.
  void AssignToStrings(IStringList& Strings) const;
  void Assign(const TDictionary& Source) { AssignDictionary(Source); }
  void Assign(const IStringList& Source) { AssignStrings(Source); }
  void AssignTo(IStringList& Dest) const { AssignToStrings(Dest); }

  std::vector<TNameValuePair>::const_iterator begin() const { return FItems.begin(); }
  std::vector<TNameValuePair>::const_iterator end() const { return FItems.end(); }

 private:
  void Grow();
  void CheckIndex(int Index) const;
  std::vector<TNameValuePair> FItems;
  int FCapacity = 0;
};

}  // namespace iw
