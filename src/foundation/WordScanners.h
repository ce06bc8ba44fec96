// Splits a text into words by a set of delimiter characters, with an optional quote character that
// groups delimiters into one word, and an optional mode in which every field between delimiters
// counts (comma-separated values).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HVStrUtils.h"

namespace iw {

// Start is the byte offset of the word in the text; Length its length in bytes.
struct TWordIndex {
  size_t Start = 0;
  size_t Length = 0;
};

class IWordScanner {
 public:
  virtual ~IWordScanner() = default;
  // Words From..To (0-based) joined with Separator; with Trim each loses characters #0..#32 at
  // both ends; empty when To < From.
  virtual std::string GetRange(int From, int To, bool Trim, std::string_view Separator) const = 0;
  virtual bool GetEmptyWords() const = 0;
  virtual int GetCount() const = 0;
  virtual std::string GetFirst() const = 0;
  virtual std::string GetLast() const = 0;
  virtual const std::string& GetText() const = 0;
  virtual const TCharSet& GetDelimiters() const = 0;
  virtual char32_t GetQuoteChar() const = 0;
  virtual std::string GetWord(int Index) const = 0;
  virtual void SetEmptyWords(bool Value) = 0;
  // Stores and scans the text; returns the number of words.
  virtual int SetText(std::string_view Text) = 0;
  virtual void SetDelimiters(const TCharSet& Set) = 0;
  virtual void SetQuoteChar(char32_t Ch) = 0;
};

using IWordScannerPtr = std::shared_ptr<IWordScanner>;

class TWordScanner : public IWordScanner {
 public:
  TWordScanner();
  static IWordScannerPtr Create() { return std::make_shared<TWordScanner>(); }

  std::string GetRange(int From, int To, bool Trim, std::string_view Separator) const override;
  bool GetEmptyWords() const override { return FEmptyWords; }
  int GetCount() const override { return static_cast<int>(FWords.size()); }
  std::string GetFirst() const override { return GetWord(0); }
  std::string GetLast() const override { return GetWord(GetCount() - 1); }
  const std::string& GetText() const override { return FText; }
  const TCharSet& GetDelimiters() const override { return FDelimiters; }
  char32_t GetQuoteChar() const override { return FQuoteChar; }
  std::string GetWord(int Index) const override;
  const TWordIndex& GetWordIndex(int Index) const;
  void SetEmptyWords(bool Value) override { FEmptyWords = Value; }
  int SetText(std::string_view Text) override;
  void SetDelimiters(const TCharSet& Set) override { FDelimiters = Set; }
  void SetQuoteChar(char32_t Ch) override { FQuoteChar = Ch; }

 private:
  void Scan();
  bool FEmptyWords = false;
  std::string FText;
  std::vector<TWordIndex> FWords;
  TCharSet FDelimiters;
  char32_t FQuoteChar = U'"';
};

}  // namespace iw
