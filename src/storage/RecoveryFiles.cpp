// Recovery files of documents with unsaved changes.
#include "storage/RecoveryFiles.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "foundation/FileUtil.h"
#include "platform/Files.h"
#include "platform/Hashing.h"
#include "platform/Notices.h"
#include "storage/StorageNames.h"

namespace iw {

namespace {

namespace fs = std::filesystem;

// The first line of every recovery file; a later layout gets a new number.
constexpr std::string_view Magic = "Ideaweave recovery 1\n";
// A recovery file is a document held in memory at once: larger ones are not read back.
constexpr size_t MaxRecoveryFileBytes = size_t(1) << 30;

// A decimal number ending with a line break at Pos; moves Pos past it.
std::optional<uint64_t> ReadNumberLine(std::string_view Bytes, size_t& Pos) {
  const size_t End = Bytes.find('\n', Pos);
  if (End == std::string_view::npos || End == Pos) return std::nullopt;
  uint64_t Value = 0;
  const auto [Ptr, Error] = std::from_chars(Bytes.data() + Pos, Bytes.data() + End, Value);
  if (Error != std::errc() || Ptr != Bytes.data() + End) return std::nullopt;
  Pos = End + 1;
  return Value;
}

// Count bytes at Pos, then a line break.
std::optional<std::string_view> ReadCounted(std::string_view Bytes, size_t& Pos) {
  const std::optional<uint64_t> Count = ReadNumberLine(Bytes, Pos);
  if (!Count || *Count >= Bytes.size() - Pos || Bytes[Pos + *Count] != '\n') return std::nullopt;
  const std::string_view Part = Bytes.substr(Pos, *Count);
  Pos += *Count + 1;
  return Part;
}

}  // namespace

std::string RecoveryFileNameFor(std::string_view DocumentPath) {
  static constexpr char Hex[] = "0123456789abcdef";
  uint64_t Hash = TStableHasher().Add(DocumentPath).Hash();
  std::string Name(16, '0');
  for (int I = 15; I >= 0; --I, Hash >>= 4) Name[I] = Hex[Hash & 15];
  return Name + std::string(storagenames::RecoveryFileExtension);
}

// The layout: the magic line, the time, then the path and the map, each as its byte count on a
// line of its own, the bytes and a line break. Counted parts let any path and any text through,
// and a file cut short anywhere fails to decode.
std::string EncodeRecoveryFile(const TRecoveredMap& Map) {
  std::string Out(Magic);
  Out += std::to_string(std::max<int64_t>(Map.SavedAt, 0)) + "\n";
  for (const std::string* Part : {&Map.OriginalPath, &Map.MapText}) {
    Out += std::to_string(Part->size()) + "\n";
    Out += *Part;
    Out += '\n';
  }
  return Out;
}

std::optional<TRecoveredMap> DecodeRecoveryFile(std::string_view Bytes) {
  if (!Bytes.starts_with(Magic)) return std::nullopt;
  size_t Pos = Magic.size();
  const std::optional<uint64_t> Time = ReadNumberLine(Bytes, Pos);
  if (!Time || *Time > uint64_t(INT64_MAX)) return std::nullopt;
  const std::optional<std::string_view> Path = ReadCounted(Bytes, Pos);
  if (!Path || Path->empty()) return std::nullopt;
  const std::optional<std::string_view> Text = ReadCounted(Bytes, Pos);
  if (!Text || Pos != Bytes.size()) return std::nullopt;
  return TRecoveredMap{std::string(*Path), static_cast<int64_t>(*Time), std::string(*Text)};
}

TRecoveryStore::TRecoveryStore(std::string Folder) : FFolder(IncludeTrailingPathDelimiter(Folder)) {}

TRecoveryStore::~TRecoveryStore() {
  // The work asked for before the end is done: it may be the removal after the last save.
  FWork.Wait();
}

std::string TRecoveryStore::FileNameFor(std::string_view DocumentPath) const {
  return FFolder + RecoveryFileNameFor(DocumentPath);
}

const std::string& TRecoveryStore::FileOf(const std::string& DocumentPath) {
  if (const auto It = FFiles.find(DocumentPath); It != FFiles.end()) return It->second;
  // A file this store did not write is an earlier run's, and a name another document of this store
  // holds is that document's: either name is taken, and the next of "<hash>-1", "<hash>-2", ... is
  // tried.
  const auto Taken = [this](const std::string& Name) {
    std::error_code Error;
    const fs::file_type Type = fs::symlink_status(Name, Error).type();
    if (Type != fs::file_type::not_found && Type != fs::file_type::none) return true;
    return std::ranges::any_of(FFiles, [&Name](const auto& File) { return File.second == Name; });
  };
  const std::string First = FileNameFor(DocumentPath);
  const std::string Stem = First.substr(0, First.size() - storagenames::RecoveryFileExtension.size());
  std::string Name = First;
  for (int N = 1; Taken(Name); ++N)
    Name = Stem + "-" + std::to_string(N) + std::string(storagenames::RecoveryFileExtension);
  return FFiles.emplace(DocumentPath, std::move(Name)).first->second;
}

void TRecoveryStore::Write(std::string DocumentPath, std::string MapText) {
  FWork.Post([this, Path = std::move(DocumentPath), Text = std::move(MapText)](std::stop_token) mutable {
    try {
      std::error_code Error;
      fs::create_directories(FFolder, Error);
      const std::string Bytes = EncodeRecoveryFile({Path, static_cast<int64_t>(std::time(nullptr)), std::move(Text)});
      WriteFileAtomic(FileOf(Path), Bytes);
    } catch (...) {
      if (OnWriteFailed) OnWriteFailed(Path, ExceptionMessage(std::current_exception()));
    }
  });
}

void TRecoveryStore::Remove(std::string DocumentPath) {
  FWork.Post([this, Path = std::move(DocumentPath)](std::stop_token) {
    // Without a file of its own the document has nothing to remove: a file under its name is an
    // earlier run's work that the user has not dealt with.
    const auto It = FFiles.find(Path);
    if (It == FFiles.end()) return;
    std::error_code Error;
    fs::remove(It->second, Error);
  });
}

void TRecoveryStore::Adopt(const TRecoveryEntry& Entry, std::string DocumentPath) {
  FWork.Post([this, File = Entry.FileName, Path = std::move(DocumentPath)](std::stop_token) mutable {
    FFiles.insert_or_assign(std::move(Path), std::move(File));
  });
}

void TRecoveryStore::Flush() {
  FWork.Wait();
}

std::vector<TRecoveryEntry> TRecoveryStore::List() const {
  std::vector<TRecoveryEntry> Entries;
  std::error_code Error;
  for (fs::directory_iterator It(FFolder, Error), End; !Error && It != End; It.increment(Error)) {
    const std::string Name = It->path().filename().string();
    // Replacement files of a write under way begin with a dot.
    if (Name.starts_with('.') || !Name.ends_with(storagenames::RecoveryFileExtension)) continue;
    std::error_code TypeError;
    if (!It->is_regular_file(TypeError)) continue;
    TRecoveryEntry Entry;
    Entry.FileName = It->path().string();
    if (std::optional<TRecoveredMap> Map = Read(Entry)) {
      Entry.OriginalPath = std::move(Map->OriginalPath);
      Entry.SavedAt = Map->SavedAt;
      Entry.Readable = true;
    }
    Entries.push_back(std::move(Entry));
  }
  std::stable_sort(Entries.begin(), Entries.end(), [](const TRecoveryEntry& A, const TRecoveryEntry& B) {
    return std::tie(A.SavedAt, A.FileName) < std::tie(B.SavedAt, B.FileName);
  });
  return Entries;
}

std::optional<TRecoveredMap> TRecoveryStore::Read(const TRecoveryEntry& Entry) {
  try {
    return DecodeRecoveryFile(ReadFileBytes(Entry.FileName, MaxRecoveryFileBytes));
  } catch (...) {
    return std::nullopt;
  }
}

void TRecoveryStore::Discard(const TRecoveryEntry& Entry) {
  MoveToTrash(Entry.FileName);
}

}  // namespace iw
