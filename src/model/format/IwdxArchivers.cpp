// Writing and reading document archives through libzip.
#include "model/format/IwdxArchivers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <unordered_set>

#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/ScopeExit.h"
#include "platform/Files.h"
#include "platform/SharedLibraries.h"

namespace iw {

namespace {

// libzip, with the compression and crypto libraries it needs, is opened by the first archive the
// program reads or writes (platform/SharedLibraries.h); its functions keep their names here.
struct TZipLibrary {
  decltype(&::zip_close) zip_close = nullptr;
  decltype(&::zip_delete) zip_delete = nullptr;
  decltype(&::zip_discard) zip_discard = nullptr;
  decltype(&::zip_error_fini) zip_error_fini = nullptr;
  decltype(&::zip_error_init) zip_error_init = nullptr;
  decltype(&::zip_error_init_with_code) zip_error_init_with_code = nullptr;
  decltype(&::zip_error_strerror) zip_error_strerror = nullptr;
  decltype(&::zip_fclose) zip_fclose = nullptr;
  decltype(&::zip_file_add) zip_file_add = nullptr;
  decltype(&::zip_file_get_error) zip_file_get_error = nullptr;
  decltype(&::zip_file_get_external_attributes) zip_file_get_external_attributes = nullptr;
  decltype(&::zip_file_set_external_attributes) zip_file_set_external_attributes = nullptr;
  decltype(&::zip_file_set_mtime) zip_file_set_mtime = nullptr;
  decltype(&::zip_fopen_index) zip_fopen_index = nullptr;
  decltype(&::zip_fread) zip_fread = nullptr;
  decltype(&::zip_get_num_entries) zip_get_num_entries = nullptr;
  decltype(&::zip_name_locate) zip_name_locate = nullptr;
  decltype(&::zip_open) zip_open = nullptr;
  decltype(&::zip_open_from_source) zip_open_from_source = nullptr;
  decltype(&::zip_set_file_compression) zip_set_file_compression = nullptr;
  decltype(&::zip_source_buffer) zip_source_buffer = nullptr;
  decltype(&::zip_source_buffer_create) zip_source_buffer_create = nullptr;
  decltype(&::zip_source_filep) zip_source_filep = nullptr;
  decltype(&::zip_source_free) zip_source_free = nullptr;
  decltype(&::zip_stat_index) zip_stat_index = nullptr;
  decltype(&::zip_stat_init) zip_stat_init = nullptr;
  decltype(&::zip_strerror) zip_strerror = nullptr;
};

// Fills the table one name at a time, and each pointer's type comes from zip.h through decltype. A
// newly used libzip function therefore needs a member in TZipLibrary as well as a line here, or
// its pointer stays null and the first call through it crashes.
TZipLibrary LoadZip() {
  const TSharedLibrary Library("libzip.so.4");
  TZipLibrary Api;
  Library.Resolve("zip_close", Api.zip_close);
  Library.Resolve("zip_delete", Api.zip_delete);
  Library.Resolve("zip_discard", Api.zip_discard);
  Library.Resolve("zip_error_fini", Api.zip_error_fini);
  Library.Resolve("zip_error_init", Api.zip_error_init);
  Library.Resolve("zip_error_init_with_code", Api.zip_error_init_with_code);
  Library.Resolve("zip_error_strerror", Api.zip_error_strerror);
  Library.Resolve("zip_fclose", Api.zip_fclose);
  Library.Resolve("zip_file_add", Api.zip_file_add);
  Library.Resolve("zip_file_get_error", Api.zip_file_get_error);
  Library.Resolve("zip_file_get_external_attributes", Api.zip_file_get_external_attributes);
  Library.Resolve("zip_file_set_external_attributes", Api.zip_file_set_external_attributes);
  Library.Resolve("zip_file_set_mtime", Api.zip_file_set_mtime);
  Library.Resolve("zip_fopen_index", Api.zip_fopen_index);
  Library.Resolve("zip_fread", Api.zip_fread);
  Library.Resolve("zip_get_num_entries", Api.zip_get_num_entries);
  Library.Resolve("zip_name_locate", Api.zip_name_locate);
  Library.Resolve("zip_open", Api.zip_open);
  Library.Resolve("zip_open_from_source", Api.zip_open_from_source);
  Library.Resolve("zip_set_file_compression", Api.zip_set_file_compression);
  Library.Resolve("zip_source_buffer", Api.zip_source_buffer);
  Library.Resolve("zip_source_buffer_create", Api.zip_source_buffer_create);
  Library.Resolve("zip_source_filep", Api.zip_source_filep);
  Library.Resolve("zip_source_free", Api.zip_source_free);
  Library.Resolve("zip_stat_index", Api.zip_stat_index);
  Library.Resolve("zip_stat_init", Api.zip_stat_init);
  Library.Resolve("zip_strerror", Api.zip_strerror);
  return Api;
}

// Raises EArchiveError when libzip cannot be loaded; a later call tries again.
const TZipLibrary& ZipLib() {
  try {
    // A local static is initialised once, also when several threads arrive together. If LoadZip
    // throws, the language counts the initialisation as not done, so the next call runs it again.
    static const TZipLibrary Api = LoadZip();
    return Api;
  } catch (const ESharedLibraryError& E) {
    // Callers of the archive code then have one exception type to handle, whether libzip is
    // missing or an archive is bad.
    throw EArchiveError(E.what());
  }
}

// Entries whose files stay open until the archive is written. Holding the file open is what makes
// a file that was readable when it was added still readable when libzip packs it; beyond this
// many, files are read into memory so that the archive itself can still open its output.
constexpr int MaxOpenEntryFiles = 256;

// zip_open reports a failure as a bare number, because there is no archive handle to ask. The
// number is wrapped in a temporary error object to get its text, which is copied before
// zip_error_fini releases the object that owns it.
std::string ZipErrorText(int Code) {
  zip_error_t Error;
  ZipLib().zip_error_init_with_code(&Error, Code);
  std::string Text = ZipLib().zip_error_strerror(&Error);
  ZipLib().zip_error_fini(&Error);
  return Text;
}

// Deflated, dated Modified and with the attributes of the program's entries; a failed entry is taken
// out of the archive again.
bool SetEntryProperties(zip_t* Zip, zip_uint64_t Index, time_t Modified) {
  // The calls run left to right and stop at the first that fails. The last argument 0 of the
  // compression call asks for the default level.
  if (ZipLib().zip_set_file_compression(Zip, Index, ZIP_CM_DEFLATE, 0) == 0 &&
      ZipLib().zip_file_set_mtime(Zip, Index, Modified, 0) == 0 &&
      ZipLib().zip_file_set_external_attributes(Zip, Index, 0, ZIP_OPSYS_DOS, IwdxEntryAttributes) == 0)
    return true;
  // The archive already owns the entry's source at this point, so the entry is undone by deleting
  // it; freeing the source here would release it twice.
  ZipLib().zip_delete(Zip, Index);
  return false;
}

// True for an empty name too, since nothing is found in it either.
bool IsBlankName(std::string_view S) {
  return S.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

// ---- Signatures and names

bool IsZipSignature(std::string_view Bytes) noexcept {
  // The length 4 is given explicitly so that the view covers exactly the signature of a local file
  // header. An archive without entries starts with the end record "PK\x05\x06" and gives false
  // here, while LooksLikeZip accepts it.
  return Bytes.size() > 3 && Bytes.starts_with(std::string_view("PK\x03\x04", 4));
}

// Tests two bytes only, so a plain text beginning with "PK" passes as well. It is a hint about the
// content, not proof of an archive.
bool LooksLikeZip(std::string_view Bytes) noexcept {
  return Bytes.starts_with("PK");
}

// Accepts exactly 40 lower-case hexadecimal digits. The same key with an "A" in place of an "a" is
// refused, as is one with a file extension.
bool IsImageFileKey(std::string_view Key) noexcept {
  if (Key.size() != 40) return false;
  for (char C : Key)
    if (!((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'))) return false;
  return true;
}

// Used for names being written and for names found in an archive being read, so both sides keep
// the same rule: a relative path without control characters and without a ".." part.
bool IsSafeArchiveEntryName(std::string_view Name) noexcept {
  // Archives made by Windows tools may separate folders with "\\"; both separators count.
  if (Name.empty() || Name.front() == '/' || Name.front() == '\\') return false;
  // Any second character ":" counts, so "C:x" is refused and so is a relative name such as "a:b".
  if (Name.size() >= 2 && Name[1] == ':') return false;  // a drive letter
  // The cast matters where char is signed: the bytes of UTF-8 letters would otherwise be negative,
  // compare below 0x20 and be refused.
  for (char C : Name)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) return false;
  size_t Start = 0;
  // Looks at one part between separators at a time. "a/../b" gives "a" and then "..", and is
  // refused; "a..b" is a single part and passes. With "a/" Start becomes 2, equal to the size,
  // which is still a valid start for substr and yields an empty part; the next Start is 3 and ends
  // the loop.
  while (Start <= Name.size()) {
    size_t End = Name.find_first_of("/\\", Start);
    if (End == std::string_view::npos) End = Name.size();
    if (Name.substr(Start, End - Start) == "..") return false;
    Start = End + 1;
  }
  return true;
}

// ---- Writing

struct TZipWriteArchive::TState {
  // Counts the entries whose FILE libzip holds until the archive is closed; AddFileToArchive
  // compares it with MaxOpenEntryFiles.
  int OpenFiles = 0;
  // Data of entries read into memory; libzip reads it when the archive is written.
  std::deque<std::string> Buffers;
};

// ZIP_TRUNCATE makes libzip ignore what the file holds now. The entries are only collected in the
// handle; the archive is written by Commit.
TZipWriteArchive::TZipWriteArchive(const std::string& FileName)
    : FFileName(FileName), FState(std::make_unique<TState>()) {
  int Code = 0;
  FZip = ZipLib().zip_open(FileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Code);
  if (!FZip) throw EArchiveError(Format("Cannot create the archive \"%s\": %s", FileName, ZipErrorText(Code)));
}

// An archive that was not committed is dropped without being written. The members go after this
// body, so the buffers in FState are still there while libzip lets go of the sources that point
// into them.
TZipWriteArchive::~TZipWriteArchive() {
  if (FZip) ZipLib().zip_discard(FZip);
}

// libzip answers -1 for a null handle, so after Commit the count is 0.
int TZipWriteArchive::GetEntryCount() const {
  const zip_int64_t N = ZipLib().zip_get_num_entries(FZip, 0);
  return N < 0 ? 0 : static_cast<int>(N);
}

// Packs the collected entries, which is when libzip reads the files and buffers added before. It
// works once: after success or failure FZip is null, and a second call raises.
void TZipWriteArchive::Commit() {
  if (!FZip) throw EArchiveError(Format("Cannot write the archive \"%s\": already written", FFileName));
  if (ZipLib().zip_close(FZip) != 0) {
    // A failed zip_close leaves the handle alive. Its error text has to be copied before the
    // discard frees it, and FZip is cleared so that the destructor does not discard it again.
    const std::string Reason = ZipLib().zip_strerror(FZip);
    ZipLib().zip_discard(FZip);
    FZip = nullptr;
    throw EArchiveError(Format("Cannot write the archive \"%s\": %s", FFileName, Reason));
  }
  FZip = nullptr;
}

// Adds a file either as an open stream or, when too many are open, as a copy in memory. Problems
// with the file or its entry name are answered with false, and the caller decides whether the
// archive can do without it.
bool AddFileToArchive(TZipWriteArchive& Archive, const std::string& FileName, std::string_view EntryName) {
  if (!Archive.FZip || IsBlankName(FileName)) return false;
  // Without an entry name the file goes to the top folder of the archive under its own name.
  const std::string Entry = EntryName.empty() ? ExtractFileName(FileName) : std::string(EntryName);
  // zip_name_locate gives a negative value for an unknown name, so 0 or more means that the name
  // is taken. Testing this first avoids opening a file that could not be added.
  if (!IsSafeArchiveEntryName(Entry) || ZipLib().zip_name_locate(Archive.FZip, Entry.c_str(), 0) >= 0) return false;
  TZipWriteArchive::TState& State = *Archive.FState;

  zip_source_t* Source = nullptr;
  time_t Modified = std::time(nullptr);
  FILE* File = nullptr;
  // With 256 files held the comparison fails, and the 257th is read into memory instead.
  if (State.OpenFiles < MaxOpenEntryFiles) {
    // Opened without blocking, so that a named pipe in a picture's place cannot hold up the save.
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A successful fdopen takes over the descriptor, so it is closed here only when no stream was
    // made for it.
    if (Fd >= 0 && !(File = ::fdopen(Fd, "rb"))) ::close(Fd);
    // Only a shortage of descriptors, in the process or the system, goes on to the branch that
    // reads into memory. Any other error, such as a missing file, ends here.
    if (!File && errno != EMFILE && errno != ENFILE) return false;
  }
  if (File) {
    struct stat St {};
    // Asks the open stream and not the path, so the answer is about the very file that will be
    // packed, even if the path is replaced meanwhile. Folders, pipes and devices are refused.
    if (::fstat(fileno(File), &St) != 0 || !S_ISREG(St.st_mode)) {
      std::fclose(File);
      return false;
    }
    Modified = St.st_mtime;
    // The two zeros mean from the start to the end of the file. Once the source exists it owns
    // File and closes it when it is freed; until then closing is up to this function.
    Source = ZipLib().zip_source_filep(Archive.FZip, File, 0, 0);
    if (!Source) {
      std::fclose(File);
      return false;
    }
  } else {
    try {
      struct stat St {};
      // The kind of file is checked before reading, since reading a pipe could wait for a writer.
      if (::stat(FileName.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return false;
      Modified = St.st_mtime;
      // Growing a deque at its end does not move the strings already in it. Earlier sources keep
      // raw pointers into them, and in a vector a short string, stored inside its own object,
      // would move.
      State.Buffers.push_back(ReadFileBytes(FileName));
    } catch (const std::exception&) {
      return false;
    }
    const std::string& Data = State.Buffers.back();
    // The last argument 0 leaves the memory with this program: libzip neither copies nor frees it,
    // so the string has to stay unchanged until the archive is closed or discarded.
    Source = ZipLib().zip_source_buffer(Archive.FZip, Data.data(), Data.size(), 0);
    if (!Source) return false;
  }

  const zip_int64_t Index = ZipLib().zip_file_add(Archive.FZip, Entry.c_str(), Source, ZIP_FL_ENC_UTF_8);
  if (Index < 0) {
    // The archive takes over a source only when adding succeeds. Freeing it also closes File if
    // the source was made from one, so there is no separate fclose.
    ZipLib().zip_source_free(Source);
    return false;
  }
  if (!SetEntryProperties(Archive.FZip, static_cast<zip_uint64_t>(Index), Modified)) return false;
  // Counted last, so that a refused file does not use up one of the places.
  if (File) ++State.OpenFiles;
  return true;
}

// Takes Data by value so that a caller can move it in, and keeps it in the archive's state until
// libzip has packed it. The date comes from the caller, as there is no file to ask.
bool AddBytesToArchive(TZipWriteArchive& Archive, std::string Data, std::string_view EntryName, time_t Modified) {
  if (!Archive.FZip) return false;
  const std::string Entry(EntryName);
  if (!IsSafeArchiveEntryName(Entry) || ZipLib().zip_name_locate(Archive.FZip, Entry.c_str(), 0) >= 0) return false;
  std::deque<std::string>& Buffers = Archive.FState->Buffers;
  Buffers.push_back(std::move(Data));
  const std::string& Kept = Buffers.back();
  zip_source_t* Source = ZipLib().zip_source_buffer(Archive.FZip, Kept.data(), Kept.size(), 0);
  if (!Source) {
    Buffers.pop_back();
    return false;
  }
  const zip_int64_t Index = ZipLib().zip_file_add(Archive.FZip, Entry.c_str(), Source, ZIP_FL_ENC_UTF_8);
  if (Index < 0) {
    // The source is freed before the string it points into is removed.
    ZipLib().zip_source_free(Source);
    Buffers.pop_back();
    return false;
  }
  return SetEntryProperties(Archive.FZip, static_cast<zip_uint64_t>(Index), Modified);
}

// Builds the new archive in a temporary file and puts it in place of the old one as the last step,
// so a failure while filling or packing leaves the old file as it was. File errors from choosing,
// creating and committing the replacement are raised as EArchiveError; exceptions of Fill and
// Commit pass through unchanged.
void ReplaceArchive(const std::string& FileName, const std::function<void(TZipWriteArchive& Archive)>& Fill,
                    const TArchiveCommitFunc& Commit) {
  // A write through a link replaces the file the link points to; a read-only file is refused.
  std::string Target;
  TReplacementFile Temp;
  try {
    Target = ReplacementTarget(FileName);
    Temp = CreateReplacementFile(Target);
  } catch (const EFileError& E) {
    throw EArchiveError(E.Message);
  }
  // The replacement file stays open, and so locked, until the archive has replaced the old file:
  // the clean-up of interrupted saves leaves it alone meanwhile.
  TScopeExit CloseTemp([&] { ::close(Temp.Fd); });
  try {
    {
      // The inner block ends the archive's life before the attributes are set. If Fill throws, the
      // archive is discarded on the way out, before the handler below removes the temporary file.
      TZipWriteArchive Archive(Temp.Name);
      Fill(Archive);
      Archive.Commit();
    }
    // libzip writes the archive through a file of its own: the old file's owner, mode and group again.
    KeepReplacedFileAttributes(Target, Temp.Name);
  } catch (...) {
    ::unlink(Temp.Name.c_str());
    throw;
  }
  // A caller's own Commit takes the place of the standard replacement, and the return below keeps
  // the two from both running. When it throws, the temporary file is removed and the caller gets
  // the exception.
  if (Commit) {
    try {
      Commit(Temp.Name, Target);
    } catch (...) {
      ::unlink(Temp.Name.c_str());
      throw;
    }
    return;
  }
  try {
    CommitReplacementFile(Temp.Name, Target);
  } catch (const EFileError& E) {
    throw EArchiveError(E.Message);
  }
}

// Packs the map first, then the slides and the pictures, all inside ReplaceArchive's Fill step, so
// that an exception from any of them gives up the whole new archive.
void TIwdxArchiveWriter::WriteArchiveFiles(const std::string& ArchiveFileName, const std::string& MapXmlFileName,
                                           const TImageFileNameFunc& ImageFileName,
                                           const std::vector<std::string>& ImageKeys, const std::string& SlidesFileName,
                                           const TArchiveCommitFunc& Commit) {
  // A document without its map is worthless and would replace a good one: refuse before the old
  // file is touched.
  struct stat MapSt {};
  if (::stat(MapXmlFileName.c_str(), &MapSt) != 0)
    throw EArchiveError(Format("Cannot write the document \"%s\": the map file \"%s\" cannot be read: %s",
                               ArchiveFileName, MapXmlFileName, ErrnoText(errno)));
  if (!S_ISREG(MapSt.st_mode) || MapSt.st_size == 0)
    throw EArchiveError(Format("Cannot write the document \"%s\": the map file \"%s\" is empty or no file",
                               ArchiveFileName, MapXmlFileName));

  ReplaceArchive(
      ArchiveFileName,
      [&](TZipWriteArchive& Archive) {
        // Checked again although stat succeeded above: the file may be unreadable, or may have
        // gone since.
        if (!AddFileToArchive(Archive, MapXmlFileName, IwdxMapEntry))
          throw EArchiveError(Format("Cannot write the document \"%s\": the map file \"%s\" cannot be read",
                                     ArchiveFileName, MapXmlFileName));
        // An empty name means that there are no slides to pack.
        if (!SlidesFileName.empty()) AddFileToArchive(Archive, SlidesFileName, IwdxSlidesEntry);
        std::unordered_set<std::string> Packed;
        for (const std::string& Key : ImageKeys) {
          // A repeated key has to be skipped here: its entry name would already be taken,
          // AddFileToArchive would return false, and the save would fail over a picture that is
          // already packed.
          if (!IsImageFileKey(Key) || !Packed.insert(Key).second) continue;
          // The caller maps the key to a file, and the entry takes that file's name, which may
          // differ from the key, for instance by an extension.
          const std::string File = ImageFileName(Key);
          // A document without a picture its map shows has lost that picture for good: such a save
          // fails and the old document stays.
          if (File.empty() || !AddFileToArchive(Archive, File, std::string(IwdxImagesFolder) + ExtractFileName(File)))
            throw EArchiveError(Format("Cannot write the document \"%s\": the picture \"%s\" cannot be read",
                                       ArchiveFileName, File.empty() ? Key : File));
        }
      },
      Commit);
}

// ---- Reading

TZipArchiveReader::TZipArchiveReader(std::string DisplayName, std::string Bytes)
    : FDisplayName(std::move(DisplayName)), FBytes(std::move(Bytes)) {}

// FBytes is destroyed after this body, so an archive opened from memory is closed while its bytes
// still exist.
TZipArchiveReader::~TZipArchiveReader() {
  if (FZip) ZipLib().zip_discard(FZip);
}

// Does not return. The code after a call relies on that, for example by using a handle that was
// just found to be null only in the failing case.
void TZipArchiveReader::Fail(std::string_view Reason) const {
  throw EArchiveError(Format("The archive \"%s\" cannot be read: %s", FDisplayName, std::string(Reason)));
}

std::unique_ptr<TZipArchiveReader> TZipArchiveReader::OpenFile(const std::string& FileName,
                                                               const TZipReadLimits& Limits) {
  // Made before the archive is opened, so that Fail can name it and an exception from any later
  // step releases what the reader holds.
  std::unique_ptr<TZipArchiveReader> Reader(new TZipArchiveReader(FileName, {}));
  // libzip takes an empty file for an empty archive; a document file is never empty.
  struct stat St {};
  // A file that stat cannot find is left to zip_open, whose error text gives the reason.
  if (::stat(FileName.c_str(), &St) == 0 && S_ISREG(St.st_mode) && St.st_size == 0) Reader->Fail("the file is empty");
  int Code = 0;
  ::zip* Zip = ZipLib().zip_open(FileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &Code);
  if (!Zip) Reader->Fail(ZipErrorText(Code));
  Reader->Load(Zip, Limits);
  return Reader;
}

std::unique_ptr<TZipArchiveReader> TZipArchiveReader::OpenMemory(std::string Bytes, std::string DisplayName,
                                                                 const TZipReadLimits& Limits) {
  // The bytes move into the reader first, and the source is then made over that copy. The reader
  // lives on the heap and stays at its address when the unique_ptr is returned, so the pointer
  // given to libzip remains valid.
  std::unique_ptr<TZipArchiveReader> Reader(new TZipArchiveReader(std::move(DisplayName), std::move(Bytes)));
  if (Reader->FBytes.empty()) Reader->Fail("it is empty");
  zip_error_t Error;
  ZipLib().zip_error_init(&Error);
  zip_source_t* Source = ZipLib().zip_source_buffer_create(Reader->FBytes.data(), Reader->FBytes.size(), 0, &Error);
  ::zip* Zip = Source ? ZipLib().zip_open_from_source(Source, ZIP_RDONLY | ZIP_CHECKCONS, &Error) : nullptr;
  if (!Zip) {
    // A failed open leaves the source with the caller, while a successful one hands it to the
    // archive. It is freed here for that reason, and only if it was created.
    if (Source) ZipLib().zip_source_free(Source);
    // Copied because the text belongs to Error, which has to be released before Fail throws.
    const std::string Reason = ZipLib().zip_error_strerror(&Error);
    ZipLib().zip_error_fini(&Error);
    Reader->Fail(Reason);
  }
  ZipLib().zip_error_fini(&Error);
  Reader->Load(Zip, Limits);
  return Reader;
}

// Checks every entry's name and declared sizes before any content is unpacked, and fills FEntries
// and FIndexes for the later reads. One bad entry refuses the whole archive.
void TZipArchiveReader::Load(::zip* Zip, const TZipReadLimits& Limits) {
  // Stored before the first check, so that the destructor closes the archive when one of them
  // throws.
  FZip = Zip;
  const zip_int64_t Count = ZipLib().zip_get_num_entries(FZip, 0);
  if (Count < 0) Fail("the entries cannot be listed");
  // The count is known not to be negative here, so the cast keeps its value. The limit also bounds
  // the reserve below.
  if (static_cast<uint64_t>(Count) > Limits.MaxEntries)
    Fail(Format("it has %s entries, more than the %s allowed", std::to_string(static_cast<uint64_t>(Count)),
                std::to_string(Limits.MaxEntries)));
  FEntries.reserve(static_cast<size_t>(Count));
  std::unordered_set<std::string> Names;
  uint64_t Total = 0;
  for (zip_int64_t I = 0; I < Count; ++I) {
    const auto Index = static_cast<zip_uint64_t>(I);
    zip_stat_t St;
    ZipLib().zip_stat_init(&St);
    if (ZipLib().zip_stat_index(FZip, Index, 0, &St) != 0) Fail(ZipLib().zip_strerror(FZip));
    const zip_uint64_t Need = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    // libzip marks in valid which fields it could fill; the others must not be read.
    if ((St.valid & Need) != Need || !St.name) Fail("an entry lacks its name or sizes");
    TZipEntryInfo Info;
    Info.Name = St.name;
    if (!IsSafeArchiveEntryName(Info.Name)) Fail(Format("the entry name \"%s\" is not allowed", Info.Name));
    // Lookups go by name, and with two entries of one name IndexOf would only ever find the first.
    if (!Names.insert(Info.Name).second) Fail(Format("the entry \"%s\" appears twice", Info.Name));
    if ((St.valid & ZIP_STAT_ENCRYPTION_METHOD) && St.encryption_method != ZIP_EM_NONE)
      Fail(Format("the entry \"%s\" is encrypted", Info.Name));
    Info.Size = St.size;
    Info.CompressedSize = St.comp_size;
    Info.Method = St.comp_method;
    Info.Modified = (St.valid & ZIP_STAT_MTIME) ? St.mtime : 0;
    if (Info.Size > Limits.MaxEntrySize)
      Fail(Format("the entry \"%s\" unpacks to %s bytes, more than the %s allowed", Info.Name,
                  std::to_string(Info.Size), std::to_string(Limits.MaxEntrySize)));
    // Tested after every addition, so the sum cannot run far past the limit. With a total limit of
    // 100, entries of 60 and 50 bytes give 60, which passes, and then 110, which fails.
    Total += Info.Size;
    if (Total > Limits.MaxTotalSize)
      Fail(Format("its entries unpack to more than the %s bytes allowed", std::to_string(Limits.MaxTotalSize)));
    zip_uint8_t OpSys = 0;
    zip_uint32_t Attributes = 0;
    // These attributes are optional: when they cannot be read, the entry is still accepted and
    // Info keeps its initial values.
    if (ZipLib().zip_file_get_external_attributes(FZip, Index, 0, &OpSys, &Attributes) == 0) {
      Info.OpSys = OpSys;
      Info.Attributes = Attributes;
    }
    FEntries.push_back(std::move(Info));
    // Grows together with FEntries, so the same position in both belongs to the same entry.
    FIndexes.push_back(Index);
  }
}

const TZipEntryInfo& TZipArchiveReader::GetEntry(int Index) const {
  // A negative index has to be caught before the cast below, which would turn it into a huge
  // position.
  if (Index < 0 || Index >= GetEntryCount()) RaiseListIndexError(Index);
  return FEntries[static_cast<size_t>(Index)];
}

// Compares names exactly, including letter case and the separator used. Load refuses duplicates,
// so there is at most one match.
int TZipArchiveReader::IndexOf(std::string_view Name) const noexcept {
  for (size_t I = 0; I < FEntries.size(); ++I)
    if (FEntries[I].Name == Name) return static_cast<int>(I);
  return -1;
}

// Unpacks one entry completely and holds it to the size it declared: both more and less data raise
// an error, so a caller does not get a partial content.
std::string TZipArchiveReader::ReadEntry(int Index) {
  const TZipEntryInfo& Info = GetEntry(Index);
  zip_file_t* File = ZipLib().zip_fopen_index(FZip, FIndexes[static_cast<size_t>(Index)], 0);
  if (!File) Fail(Format("the entry \"%s\" cannot be opened: %s", Info.Name, std::string(ZipLib().zip_strerror(FZip))));
  std::string Data;
  // The size was checked against the limits when the archive was opened.
  Data.reserve(static_cast<size_t>(Info.Size));
  char Buf[65536];
  for (;;) {
    // An entry of 100000 bytes may come as 65536 and then 34464, followed by 0 for the end.
    // Reading on to that 0 also lets libzip compare the checksum, and a mismatch comes back as a
    // negative value.
    const zip_int64_t N = ZipLib().zip_fread(File, Buf, sizeof Buf);
    if (N < 0) {
      // The error belongs to the open entry, so its text is copied before the entry is closed.
      const std::string Reason = ZipLib().zip_error_strerror(ZipLib().zip_file_get_error(File));
      ZipLib().zip_fclose(File);
      Fail(Format("the entry \"%s\" is damaged: %s", Info.Name, Reason));
    }
    if (N == 0) break;
    // Tested before appending, so Data does not grow beyond the declared size that Load checked
    // against the limits.
    if (Data.size() + static_cast<uint64_t>(N) > Info.Size) {
      ZipLib().zip_fclose(File);
      Fail(Format("the entry \"%s\" holds more data than it declares", Info.Name));
    }
    Data.append(Buf, static_cast<size_t>(N));
  }
  ZipLib().zip_fclose(File);
  if (Data.size() != Info.Size) Fail(Format("the entry \"%s\" holds less data than it declares", Info.Name));
  return Data;
}

// False means only that there is no such entry, and Data is then left alone. A damaged entry
// raises instead, and Data keeps its old content then too, as it is assigned after the read has
// succeeded.
bool TZipArchiveReader::ReadEntry(std::string_view Name, std::string& Data) {
  const int Index = IndexOf(Name);
  if (Index < 0) return false;
  Data = ReadEntry(Index);
  return true;
}

}  // namespace iw
