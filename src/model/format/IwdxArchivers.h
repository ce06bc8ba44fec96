// The document archive: a ".iwdx" document is a zip archive holding the map XML, the optional
// slides XML and the image files of the map. Writing packs them into a new archive that replaces
// the document only once it is complete; reading lists and unpacks entries within fixed bounds.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SysUtils.h"

struct zip;

namespace iw {

// The stored entry names of a document archive.
inline constexpr std::string_view IwdxMapEntry = "document/mindmap.xml";
inline constexpr std::string_view IwdxSlidesEntry = "document/slides.xml";
inline constexpr std::string_view IwdxImagesFolder = "images/";
// The MS-DOS archive attribute that every entry carries.
inline constexpr uint32_t IwdxEntryAttributes = 0x20;

// An archive that cannot be written or read; Message names the archive and the reason.
class EArchiveError : public Exception {
 public:
  using Exception::Exception;
};

// True when Bytes is longer than 3 bytes and starts with the local-header signature "PK" 3 4.
bool IsZipSignature(std::string_view Bytes) noexcept;
// True when Bytes starts with "PK". Callers that choose between a zip archive and plain map XML by
// a file's first bytes (the document storage when it opens or searches a document, the filer
// factory, the reader of the former internal store) use this one, so that an empty archive
// ("PK" 5 6) or any other zip start goes to the archive reader, which reports what is wrong with
// it, instead of being parsed as XML.
bool LooksLikeZip(std::string_view Bytes) noexcept;
// An image key that may become a file name: exactly 40 lower-case hexadecimal digits.
bool IsImageFileKey(std::string_view Key) noexcept;
// An entry name that may become a path below an unpacking folder: not empty, relative (no leading
// "/" or "\", no drive letter), no ".." component between either separator, no control characters.
bool IsSafeArchiveEntryName(std::string_view Name) noexcept;

// A new zip archive being written through libzip. Nothing reaches the file before Commit; an
// archive destroyed without Commit is discarded.
class TZipWriteArchive {
 public:
  // Raises EArchiveError when the file cannot be made.
  explicit TZipWriteArchive(const std::string& FileName);
  ~TZipWriteArchive();
  TZipWriteArchive(const TZipWriteArchive&) = delete;
  TZipWriteArchive& operator=(const TZipWriteArchive&) = delete;

  const std::string& GetFileName() const noexcept { return FFileName; }
  int GetEntryCount() const;
  // Writes the archive; raises EArchiveError when that fails (the archive is discarded then).
  void Commit();

 private:
  friend bool AddFileToArchive(TZipWriteArchive& Archive, const std::string& FileName, std::string_view EntryName);
  friend bool AddBytesToArchive(TZipWriteArchive& Archive, std::string Data, std::string_view EntryName,
                                time_t Modified);
  struct TState;
  std::string FFileName;
  ::zip* FZip = nullptr;
  std::unique_ptr<TState> FState;
};

// Adds a file as a deflated entry with the file's modification time (the current time when it
// cannot be read) and the attribute $20. EntryName empty takes the file's own name. False, and
// nothing added, when the file name is blank, the file cannot be opened, the entry name is unsafe
// or already in the archive. Never raises.
bool AddFileToArchive(TZipWriteArchive& Archive, const std::string& FileName, std::string_view EntryName);

// Adds Data as a deflated entry with the modification time Modified and the attribute $20. False,
// and nothing added, when the entry name is unsafe or already in the archive. Never raises.
bool AddBytesToArchive(TZipWriteArchive& Archive, std::string Data, std::string_view EntryName, time_t Modified);
// Writes the archive FileName through Fill into a replacement file beside it, which takes the old
// file's place only once Fill returned and the archive is complete; on any error (passed on, file
// errors as EArchiveError) the old file stays as it was. A link is followed; a read-only file is
// refused.
// Commit puts the complete archive (TempName, beside Target) in place of Target and removes or
// moves TempName; CommitReplacementFile when none is given.
using TArchiveCommitFunc = std::function<void(const std::string& TempName, const std::string& Target)>;
void ReplaceArchive(const std::string& FileName, const std::function<void(TZipWriteArchive& Archive)>& Fill,
                    const TArchiveCommitFunc& Commit = {});

// Gives the picture file of an image key (a store's GetFileName).
using TImageFileNameFunc = std::function<std::string(const std::string& Key)>;

class TIwdxArchiveWriter {
 public:
  // Writes the document archive to ArchiveFileName: the map XML, the slides file when a name is
  // given and it can be read, and the picture file of each image key (keys that are not image file
  // keys are left out), in this order. A picture file that cannot be read raises EArchiveError:
  // callers list only the pictures they mean to pack. ImageStore is anything with
  // GetFileName(Key) giving the picture file of a key (TCustomImageStore).
  // The archive is written next to the target and replaces it only when it is complete; a target
  // that is a symbolic link stays one and the file it points to is replaced, keeping its mode and
  // group. A map XML file that cannot be read or is empty, a target that may not be written (a
  // read-only file) and any failure to write raise EArchiveError and leave an existing file
  // untouched.
  // Commit as for ReplaceArchive.
  template <class TImageStore>
  static void WriteArchive(const std::string& ArchiveFileName, const std::string& MapXmlFileName,
                           TImageStore& ImageStore, const std::vector<std::string>& ImageKeys,
                           const std::string& SlidesFileName, const TArchiveCommitFunc& Commit = {}) {
    WriteArchiveFiles(
        ArchiveFileName, MapXmlFileName,
        [&ImageStore](const std::string& Key) { return std::string(ImageStore.GetFileName(Key)); }, ImageKeys,
        SlidesFileName, Commit);
  }
  static void WriteArchiveFiles(const std::string& ArchiveFileName, const std::string& MapXmlFileName,
                                const TImageFileNameFunc& ImageFileName, const std::vector<std::string>& ImageKeys,
                                const std::string& SlidesFileName, const TArchiveCommitFunc& Commit = {});
};

// ---- Reading

// Bounds of an archive from outside: checked on the central directory before anything is unpacked
// and again while unpacking.
struct TZipReadLimits {
  uint64_t MaxEntries = 10000;
  uint64_t MaxTotalSize = uint64_t(1) << 30;
  uint64_t MaxEntrySize = uint64_t(256) << 20;
};

struct TZipEntryInfo {
  std::string Name;
  uint64_t Size = 0;  // unpacked size, as the archive declares it
  uint64_t CompressedSize = 0;
  uint16_t Method = 0;  // 0 stored, 8 deflated
  time_t Modified = 0;
  uint8_t OpSys = 0;        // host system of the attributes (0 MS-DOS, 3 Unix)
  uint32_t Attributes = 0;  // external attributes
  bool IsFolder() const noexcept { return !Name.empty() && Name.back() == '/'; }
};

// A zip archive opened for reading. Opening checks the whole central directory: the number of
// entries, every entry name (IsSafeArchiveEntryName, no name twice), the declared sizes against the
// limits and the consistency of the local headers; anything wrong raises EArchiveError.
class TZipArchiveReader {
 public:
  static std::unique_ptr<TZipArchiveReader> OpenFile(const std::string& FileName, const TZipReadLimits& Limits = {});
  // Bytes is kept by the reader. DisplayName names the archive in messages.
  static std::unique_ptr<TZipArchiveReader> OpenMemory(std::string Bytes, std::string DisplayName,
                                                       const TZipReadLimits& Limits = {});
  ~TZipArchiveReader();
  TZipArchiveReader(const TZipArchiveReader&) = delete;
  TZipArchiveReader& operator=(const TZipArchiveReader&) = delete;

  int GetEntryCount() const noexcept { return static_cast<int>(FEntries.size()); }
  // Raises EListError outside 0..count-1.
  const TZipEntryInfo& GetEntry(int Index) const;
  // The entry of exactly that name; -1 when there is none.
  int IndexOf(std::string_view Name) const noexcept;
  // The unpacked data of an entry. Raises EArchiveError when the data is damaged, does not match
  // its declared size or checksum, or is packed in a way that cannot be read.
  std::string ReadEntry(int Index);
  // False when there is no entry of that name.
  bool ReadEntry(std::string_view Name, std::string& Data);

 private:
  TZipArchiveReader(std::string DisplayName, std::string Bytes);
  void Load(::zip* Zip, const TZipReadLimits& Limits);
  [[noreturn]] void Fail(std::string_view Reason) const;

  std::string FDisplayName;
  std::string FBytes;
  ::zip* FZip = nullptr;
  std::vector<TZipEntryInfo> FEntries;
  std::vector<uint64_t> FIndexes;  // libzip's index of each listed entry
};

}  // namespace iw
