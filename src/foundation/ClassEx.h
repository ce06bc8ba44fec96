// The general error class and the reference-counted string list passed between subsystems.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SysUtils.h"

namespace iw {

// The general error of the system: an operation refuses a request with a message for the user.
class ZADIzuzaVevudurov : public Exception {
 public:
  using Exception::Exception;
};

// An index outside a list ("List index out of bounds (%d)").
class EListError : public Exception {
 public:
  using Exception::Exception;
};
[[noreturn]] void RaiseListIndexError(int64_t Index);

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// A string list with optional (not owned) objects per line, optionally sorted; comparisons ignore
// case unless CaseSensitive. Lines split into name and value at their first "=".
class IStringList {
 public:
  virtual ~IStringList() = default;
  virtual int Add(std::string_view S) = 0;
  template <class... TArgs>
  int AddFmt(std::string_view Fmt, const TArgs&... Args) {
    return Add(Format(Fmt, Args...));
  }
  virtual int AddObject(std::string_view S, void* Obj) = 0;
  virtual void Clear() = 0;
  virtual bool Contains(std::string_view S) const = 0;
  virtual void Delete(int Index) = 0;
  // Binary search of a sorted list; Index is the match or the insertion point.
  virtual bool Find(std::string_view S, int& Index) const = 0;
  virtual bool GetCaseSensitive() const = 0;
  virtual std::string GetCommaText() const = 0;
  virtual int GetCount() const = 0;
  virtual TDuplicates GetDuplicates() const = 0;
  virtual std::string GetLast() const = 0;
  virtual std::vector<std::string> GetList() const = 0;
  virtual std::string GetName(int Index) const = 0;
  virtual void* GetObject(int Index) const = 0;
  virtual bool GetSorted() const = 0;
  virtual std::string GetString(int Index) const = 0;
  // Every line followed by CR LF.
  virtual std::string GetText() const = 0;
  virtual std::string GetValueFromIndex(int Index) const = 0;
  virtual std::string GetValue(std::string_view Name) const = 0;
  virtual int IndexOf(std::string_view S) const = 0;
  virtual int IndexOfName(std::string_view Name) const = 0;
  virtual void Insert(int Index, std::string_view S) = 0;
  virtual void InsertObject(int Index, std::string_view S, void* Obj) = 0;
  // The file decoded by its byte-order mark becomes the text.
  virtual void LoadFromFile(const std::string& FileName) = 0;
  // The file taken as UTF-8 (a mark is skipped) becomes the text.
  virtual void LoadFromUtf8File(const std::string& FileName) = 0;
  virtual void RemoveBlankLines() = 0;
  // UTF-8 with the byte-order mark, CR LF line ends, replaced atomically.
  virtual void SaveToFile(const std::string& FileName) const = 0;
  virtual void SetCaseSensitive(bool Value) = 0;
  virtual void SetCommaText(std::string_view S) = 0;
  virtual void SetDuplicates(TDuplicates Mode) = 0;
  virtual void SetLast(std::string_view S) = 0;
  virtual void SetObject(int Index, void* Obj) = 0;
  virtual void SetSorted(bool Value) = 0;
  virtual void SetString(int Index, std::string_view S) = 0;
  virtual void SetText(std::string_view S) = 0;
  virtual void SetValue(std::string_view Name, std::string_view Value) = 0;
  virtual void TrimBlankLines() = 0;
  virtual void TrimRightLines() = 0;
};

using IStringListPtr = std::shared_ptr<IStringList>;

// The implementation behind IStringList.
class TIStringList : public IStringList {
 public:
  // An empty list; a non-empty Text is split into lines.
  explicit TIStringList(std::string_view Text = {});
  static IStringListPtr Create(std::string_view Text = {});
  // Sorted, duplicates ignored.
  static IStringListPtr CreateSorted();

  int Add(std::string_view S) override;
  int AddObject(std::string_view S, void* Obj) override;
  void Clear() override;
  bool Contains(std::string_view S) const override;
  void Delete(int Index) override;
  bool Find(std::string_view S, int& Index) const override;
  bool GetCaseSensitive() const override { return FCaseSensitive; }
  std::string GetCommaText() const override;
  int GetCount() const override { return static_cast<int>(FItems.size()); }
  TDuplicates GetDuplicates() const override { return FDuplicates; }
  std::string GetLast() const override;
  std::vector<std::string> GetList() const override;
  std::string GetName(int Index) const override;
  void* GetObject(int Index) const override;
  bool GetSorted() const override { return FSorted; }
  std::string GetString(int Index) const override;
  std::string GetText() const override;
  std::string GetValueFromIndex(int Index) const override;
  std::string GetValue(std::string_view Name) const override;
  int IndexOf(std::string_view S) const override;
  int IndexOfName(std::string_view Name) const override;
  void Insert(int Index, std::string_view S) override;
  void InsertObject(int Index, std::string_view S, void* Obj) override;
  void LoadFromFile(const std::string& FileName) override;
  void LoadFromUtf8File(const std::string& FileName) override;
  void RemoveBlankLines() override;
  void SaveToFile(const std::string& FileName) const override;
  void SetCaseSensitive(bool Value) override;
  void SetCommaText(std::string_view S) override;
  void SetDuplicates(TDuplicates Mode) override { FDuplicates = Mode; }
  void SetLast(std::string_view S) override;
  void SetObject(int Index, void* Obj) override;
  void SetSorted(bool Value) override;
  void SetString(int Index, std::string_view S) override;
  void SetText(std::string_view S) override;
  void SetValue(std::string_view Name, std::string_view Value) override;
  void TrimBlankLines() override;
  void TrimRightLines() override;

 private:
  struct TItem {
    std::string S;
    void* Obj = nullptr;
  };
  int CompareStrings(std::string_view A, std::string_view B) const;
  void CheckIndex(int Index) const;
  void Sort();
  std::vector<TItem> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

// Splits a text into lines at CR LF, lone CR and lone LF; a final break adds no empty line.
std::vector<std::string> SplitLines(std::string_view Text);
// Lines that hold only characters #0..#32 at the start and the end removed; inner ones kept.
void TrimBlankLines(std::vector<std::string>& Lines);
// Trailing characters #0..#32 removed from every line.
void TrimRightLines(std::vector<std::string>& Lines);
// Items of Text split at Delimiter (double quotes group, as in a comma text).
std::vector<std::string> SplitDelimitedText(std::string_view Text, char Delimiter);
// Replaces the lines of List by the items of Text split at Delimiter.
void SetDelimitedTextOf(IStringList& List, char Delimiter, std::string_view Text);

}  // namespace iw

namespace iw {

// Text encodings recognised by their byte-order mark.
enum class TTextEncodingKind : uint8_t {
  tekAnsi = 0,     // no mark: UTF-16 by DetectUnmarkedUtf16, else UTF-8 by LooksLikeUtf8, else Windows-1252
  tekUtf8 = 1,     // EF BB BF
  tekUtf16LE = 2,  // FF FE
  tekUtf16BE = 3,  // FE FF (refused)
  tekUtf32LE = 4,  // FF FE 00 00 (refused)
  tekUtf32BE = 5,  // 00 00 FE FF (refused)
};

class EUnsupportedTextEncoding : public Exception {
 public:
  EUnsupportedTextEncoding() : Exception("Unsupported text encoding") {}
  using Exception::Exception;
};

// True when bytes without a mark are to be read as UTF-8: they are valid UTF-8, or their valid
// multi-byte sequences outnumber their invalid bytes, so that a text damaged in a few places is not
// read whole in another encoding. The invalid bytes are then read as Windows-1252
// (DecodeUtf8WithCp1252Strays).
bool LooksLikeUtf8(std::string_view Bytes) noexcept;

// The same decision for a text read in pieces of any size: a sequence split between two pieces
// counts as it does in the whole text.
class TUtf8Likeness {
 public:
  void Feed(std::string_view Piece);
  // Counts what is left and answers LooksLikeUtf8 of all the pieces.
  bool Finish();

 private:
  friend bool LooksLikeUtf8(std::string_view Bytes) noexcept;
  void Count(std::string_view Bytes) noexcept;

  std::string FPending;
  size_t FValid = 0;
  size_t FInvalid = 0;
};
// The kind from the first up to four bytes of a text.
TTextEncodingKind DetectTextEncoding(std::string_view Bytes) noexcept;
int TextEncodingBomLength(TTextEncodingKind Kind) noexcept;
int TextEncodingUnitSize(TTextEncodingKind Kind) noexcept;
// UTF-16 without a byte-order mark, as some Windows tools write it, judged by the first
// MaxUnmarkedUtf16Sample bytes of Head: tekUtf16LE when more than half of their code units have a
// zero high byte (zero bytes at odd offsets), tekUtf16BE when more than half have a zero byte at an
// even offset. tekAnsi otherwise, and always for a text with a mark, an odd Size, fewer than four
// bytes or a zero code unit among those sampled (UTF-32 or binary data). Size is the length of the
// whole text Head begins.
constexpr size_t MaxUnmarkedUtf16Sample = 4096;
TTextEncodingKind DetectUnmarkedUtf16(std::string_view Head, uint64_t Size) noexcept;
inline TTextEncodingKind DetectUnmarkedUtf16(std::string_view Bytes) noexcept {
  return DetectUnmarkedUtf16(Bytes, Bytes.size());
}
// Bytes without a mark as UTF-16 code units in the byte order of Kind (tekUtf16LE or tekUtf16BE);
// an odd last byte is dropped, lone surrogates become U+FFFD.
std::string DecodeUtf16Bytes(std::string_view Bytes, TTextEncodingKind Kind);
// Decodes a whole text by its mark, or without one as the comment of tekAnsi says (Kind is then
// tekAnsi whatever the encoding found); false for a kind that cannot be decoded (UTF-16 BE and
// UTF-32 with their marks).
bool TryDecodeText(std::string_view Bytes, std::string& Text, TTextEncodingKind& Kind);
// TryDecodeText raising EUnsupportedTextEncoding.
std::string DecodeText(std::string_view Bytes, TTextEncodingKind* Kind = nullptr);
bool TryLoadTextFile(const std::string& FileName, std::string& Text, TTextEncodingKind& Kind);
std::string LoadTextFile(const std::string& FileName, TTextEncodingKind* Kind = nullptr);
// The file's bytes without a UTF-8 mark, up to the first zero byte when there is no mark.
std::string LoadUtf8File(const std::string& FileName);
// EF BB BF and the text, replacing the file atomically.
void SaveUtf8File(const std::string& FileName, std::string_view Text);
// The text as kind 0 (UTF-8 without a mark), 1 (UTF-8 with the mark) or 2 (UTF-16 LE with its
// mark); other kinds raise EUnsupportedTextEncoding "Unsupported text encoding for output" before
// the file is touched.
std::string EncodeText(std::string_view Text, TTextEncodingKind Kind);
void SaveTextFile(const std::string& FileName, std::string_view Text, TTextEncodingKind Kind);
std::vector<std::string> LoadStringsFromFile(const std::string& FileName, TTextEncodingKind* Kind = nullptr);
// Every line followed by CR LF, saved with SaveUtf8File.
void SaveStringsUtf8(const std::vector<std::string>& Lines, const std::string& FileName);

}  // namespace iw
