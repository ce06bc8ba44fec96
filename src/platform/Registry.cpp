// The settings registry: the key tree, its text file and the key-at-a-time access.
#include "platform/Registry.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <set>

#include "platform/Files.h"
#include "platform/GLibMemory.h"
#include "platform/KnownFolders.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"

namespace iw {

namespace {

// Keeps a tree of named keys with typed values in memory and mirrors it in a text file. A change
// goes into the hive's tree first, is then noted in a change list, and is saved at once unless an
// update is open. A save takes a lock, replays the change list on the file's content if another
// process has altered it, writes the whole text and adopts the merged tree. Because that swap
// frees the old tree, pointers to keys and values do not outlive a save. TRegistry and
// TRegistryIniFile therefore hold just the hive and a path, and look keys up again on each call.
constexpr std::string_view Signature = "IdeaweaveRegistry ";
// TreeText writes this number on the first line and ParseText refuses a higher one. A file of a
// later format thus makes the hive read-only at load instead of being overwritten in the older
// form.
constexpr int FormatVersion = 1;
constexpr size_t MaxFileBytes = size_t(64) << 20;

// The comparison form of a name: Unicode case folding for valid UTF-8, ASCII folding otherwise.
std::string FoldName(std::string_view S) {
  bool Ascii = true;
  for (char C : S)
    if (static_cast<unsigned char>(C) >= 0x80) {
      Ascii = false;
      break;
    }
  // g_utf8_casefold needs valid UTF-8, hence the check before it. Full folding can change the
  // length: "Straße" and "STRASSE" both become "strasse". The result serves comparison, while the
  // key or value keeps its own spelling.
  if (Ascii || !g_utf8_validate(S.data(), static_cast<gssize>(S.size()), nullptr)) return AsciiLowerCase(S);
  return TakeGString(g_utf8_casefold(S.data(), static_cast<gssize>(S.size())));
}

// Empty parts are dropped, so leading, doubled and trailing backslashes do not matter: "\A\\B\"
// gives A and B. An empty path gives no parts, which the tree functions take as the key they start
// from. The parts are views into Path, which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view Path) {
  std::vector<std::string_view> Parts;
  size_t Pos = 0;
  while (Pos <= Path.size()) {
    size_t End = Path.find('\\', Pos);
    if (End == std::string_view::npos) End = Path.size();
    if (End > Pos) Parts.push_back(Path.substr(Pos, End - Pos));
    Pos = End + 1;
  }
  return Parts;
}

// Covers the bytes that have a meaning in the file, and all control and non-ASCII bytes, so that
// an escaped text is plain ASCII on one line. A name that begins with ';' or '[' can then not be
// taken for a comment or a key line. Blanks are left to RegistryEscape, since their place decides.
bool NeedsEscape(unsigned char C) {
  return C < 0x20 || C >= 0x7F || C == '%' || C == '=' || C == '[' || C == ']' || C == '\\' || C == ';';
}

// Takes both cases, because HexBytes writes small digits and RegistryEscape capital ones. The -1
// for any other character is what the callers test for.
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

std::string HexBytes(std::string_view Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string Out;
  Out.reserve(Bytes.size() * 2);
  for (unsigned char B : Bytes) {
    Out += Digits[B >> 4];
    Out += Digits[B & 15];
  }
  return Out;
}

bool ParseHexBytes(std::string_view Hex, std::string& Out) {
  // Two digits make one byte, so an odd length cannot be valid. Empty text is valid and gives
  // empty data. After a later failure Out holds the bytes read up to there.
  if (Hex.size() % 2 != 0) return false;
  Out.clear();
  for (size_t I = 0; I < Hex.size(); I += 2) {
    int Hi = HexValue(Hex[I]), Lo = HexValue(Hex[I + 1]);
    if (Hi < 0 || Lo < 0) return false;
    Out += static_cast<char>(Hi * 16 + Lo);
  }
  return true;
}

std::string DoubleText(double V) {
  char Buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, and
  // it ignores the locale. So 0.1 is stored as "0.1", and a comma locale cannot spoil the file.
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
  return std::string(Buf, R.ptr);
}

// These words are part of the file format and must match the ones ParseValueData compares with.
// Renaming one would make files already written unreadable.
const char* TypeName(TRegDataType T) {
  switch (T) {
    case TRegDataType::rdString:
      return "string";
    case TRegDataType::rdInteger:
      return "dword";
    case TRegDataType::rdBinary:
      return "binary";
    case TRegDataType::rdDouble:
      return "double";
    case TRegDataType::rdUnknown:
      break;
  }
  return "unknown";
}

std::string ValueLine(const TRegValue& V) {
  return RegistryEscape(V.Name) + "=" + RegistryValueText(V);
}

}  // namespace

// The name is left out, so this text serves two ends: it is the right side of a value line, and
// SetValue compares two of them to see whether type and data are unchanged.
std::string RegistryValueText(const TRegValue& V) {
  std::string Line = std::string(TypeName(V.Type)) + ":";
  switch (V.Type) {
    case TRegDataType::rdString:
      Line += RegistryEscape(V.Data);
      break;
    case TRegDataType::rdInteger:
      Line += IntToStr(V.Int);
      break;
    case TRegDataType::rdBinary:
      Line += HexBytes(V.Data);
      break;
    case TRegDataType::rdDouble:
      Line += DoubleText(V.Float);
      break;
    case TRegDataType::rdUnknown:
      break;
  }
  return Line;
}

namespace {

// Parses "type:data" into Value; false with a reason.
bool ParseValueData(std::string_view Text, TRegValue& Value, std::string& Why) {
  // The first colon ends the type, and later ones belong to the data: "string:a:b" is a string
  // holding "a:b". That is why the colon needs no escape.
  size_t Colon = Text.find(':');
  if (Colon == std::string_view::npos) {
    Why = "missing type";
    return false;
  }
  std::string_view Type = Text.substr(0, Colon), Data = Text.substr(Colon + 1);
  if (Type == "string") {
    Value.Type = TRegDataType::rdString;
    if (!RegistryUnescape(Data, Value.Data)) {
      Why = "bad escape";
      return false;
    }
  } else if (Type == "dword") {
    Value.Type = TRegDataType::rdInteger;
    auto R = std::from_chars(Data.data(), Data.data() + Data.size(), Value.Int);
    // The whole text must be used up, so "12x" is refused, and a number out of range comes back as
    // an error code instead of wrapping round.
    if (Data.empty() || R.ec != std::errc() || R.ptr != Data.data() + Data.size()) {
      Why = "bad integer";
      return false;
    }
  } else if (Type == "binary") {
    Value.Type = TRegDataType::rdBinary;
    if (!ParseHexBytes(Data, Value.Data)) {
      Why = "bad binary data";
      return false;
    }
  } else if (Type == "double") {
    Value.Type = TRegDataType::rdDouble;
    auto R = std::from_chars(Data.data(), Data.data() + Data.size(), Value.Float);
    if (Data.empty() || R.ec != std::errc() || R.ptr != Data.data() + Data.size()) {
      Why = "bad number";
      return false;
    }
  } else {
    Why = "unknown type";
    return false;
  }
  return true;
}

// "/a/b.txt" gives "/a" and "/b.txt" gives "/". A bare name gives an empty text, on which Save
// skips making a folder.
std::string ParentFolder(const std::string& FileName) {
  auto P = FileName.find_last_of('/');
  if (P == std::string::npos) return {};
  return P == 0 ? std::string("/") : FileName.substr(0, P);
}

// The exclusive lock that orders the saves of all processes on one settings file, held on a lock
// file beside it for the time of one save. The holder removes the lock file before letting go, so
// none is left behind; a process that was waiting then holds a removed file, sees that the name
// leads elsewhere, and locks again. On a file system without locks the save goes on unlocked: the
// merge still keeps the other process's changes, only the window between read and write is open.
class TSaveLock {
 public:
  // Blocks until the lock is held. flock belongs to the open file description, so a second
  // TSaveLock on the same name, made by the same thread while the first lives, would wait for
  // ever.
  explicit TSaveLock(std::string LockName) : FName(std::move(LockName)) {
    for (;;) {
      // Close-on-exec matters for the lock too: a child that inherited the descriptor would share
      // the lock and could keep it after this process has closed its own copy.
      FFd = ::open(FName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (FFd < 0) Fail(errno);
      int Result = 0;
      do Result = ::flock(FFd, LOCK_EX);
      while (Result != 0 && errno == EINTR);
      if (Result != 0) {
        // The descriptor stays open for the destructor to close, but FLocked stays false, so a
        // lock file that is not held is not removed either.
        if (errno == ENOLCK || errno == EOPNOTSUPP) return;
        Fail(errno);
      }
      struct stat Held {};
      struct stat Named {};
      if (::fstat(FFd, &Held) != 0) Fail(errno);
      // Device and inode tell whether the name still leads to the file that was locked. If the
      // name is gone or leads to a newer file, the lock orders nothing, so the descriptor is
      // closed and the loop starts again.
      if (::stat(FName.c_str(), &Named) == 0 && Held.st_dev == Named.st_dev && Held.st_ino == Named.st_ino) {
        FLocked = true;
        return;
      }
      ::close(FFd);
    }
  }
  ~TSaveLock() {
    // The name goes while the lock is still held. If the file were closed first, a waiting process
    // could lock it and then lose its name, and a third could create and lock a new file at the
    // same time.
    if (FLocked) ::unlink(FName.c_str());
    ::close(FFd);
  }
  TSaveLock(const TSaveLock&) = delete;
  TSaveLock& operator=(const TSaveLock&) = delete;

 private:
  [[noreturn]] void Fail(int Code) {
    // The destructor does not run for an object whose constructor throws, so the descriptor is
    // closed here. The error code comes in as an argument because close may change errno.
    if (FFd >= 0) ::close(FFd);
    throw ERegistryException(Format("Cannot lock the settings file \"%s\": %s", FName, ErrnoText(Code)));
  }

  std::string FName;
  int FFd = -1;
  bool FLocked = false;
};

}  // namespace

// Bytes are copied in runs between the escaped ones. A blank is escaped at either end only: " a=b
// c" becomes "%20a%3Db c".
std::string RegistryEscape(std::string_view S) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(S.size() + 16);
  size_t Run = 0;  // start of the pending run of bytes that stay as they are
  for (size_t I = 0; I < S.size(); ++I) {
    unsigned char C = static_cast<unsigned char>(S[I]);
    bool EdgeBlank = C == ' ' && (I == 0 || I + 1 == S.size());
    if (!NeedsEscape(C) && !EdgeBlank) continue;
    Out.append(S.data() + Run, I - Run);
    Out += '%';
    Out += Digits[C >> 4];
    Out += Digits[C & 15];
    Run = I + 1;
  }
  Out.append(S.data() + Run, S.size() - Run);
  return Out;
}

bool RegistryUnescape(std::string_view S, std::string& Out) {
  Out.clear();
  Out.reserve(S.size());
  size_t Pos = 0;
  while (Pos < S.size()) {
    size_t P = S.find('%', Pos);
    if (P == std::string_view::npos) P = S.size();
    Out.append(S.data() + Pos, P - Pos);
    if (P == S.size()) break;
    // Both digits must lie inside the text. "%4" has size 2, so 0 + 2 >= 2 refuses it, while "%41"
    // has size 3 and gives "A".
    if (P + 2 >= S.size()) return false;
    int Hi = HexValue(S[P + 1]), Lo = HexValue(S[P + 2]);
    if (Hi < 0 || Lo < 0) return false;
    Out += static_cast<char>(Hi * 16 + Lo);
    Pos = P + 3;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The key tree

struct TRegistryHive::TKey {
  std::string Name;
  std::string Folded;
  // Not owning, and null for the root alone. DeleteKey, Replay and SpelledPath recognise the root
  // by that.
  TKey* Parent = nullptr;
  // Held by pointer so that a key keeps its address when the vector grows; the Parent pointers of
  // its own sub-keys depend on it. The order is that of creation, and the file keeps it.
  std::vector<std::unique_ptr<TKey>> SubKeys;
  std::vector<TRegValue> Values;
  std::vector<std::string> FoldedValueNames;

  TKey* Sub(std::string_view FoldedName) const {
    for (auto& K : SubKeys)
      if (K->Folded == FoldedName) return K.get();
    return nullptr;
  }
  int ValueIndex(std::string_view FoldedName) const {
    for (size_t I = 0; I < FoldedValueNames.size(); ++I)
      if (FoldedValueNames[I] == FoldedName) return static_cast<int>(I);
    return -1;
  }
  // Does not look for a key of the same folded name nor check the depth. Callers try Sub first,
  // otherwise the later twin could not be reached.
  TKey* AddSub(std::string_view SubName) {
    auto K = std::make_unique<TKey>();
    K->Name = SubName;
    K->Folded = FoldName(SubName);
    K->Parent = this;
    SubKeys.push_back(std::move(K));
    return SubKeys.back().get();
  }
  int Depth() const {
    int D = 0;
    for (const TKey* K = Parent; K; K = K->Parent) ++D;
    return D;
  }
  // Works on the folded parts, so case does not matter. An empty path returns this key itself.
  TKey* Find(std::string_view Path) {
    TKey* K = this;
    for (std::string_view Part : SplitPath(Path)) {
      K = K->Sub(FoldName(Part));
      if (!K) return nullptr;
    }
    return K;
  }
  // The key at Path, made with the missing keys on the way; nullptr when the path is too deep.
  TKey* Make(std::string_view Path, bool& Created) {
    auto Parts = SplitPath(Path);
    // Checked before anything is made, so a path that is too deep leaves no partial chain behind.
    // Exactly MaxKeyDepth parts are still accepted. Created is only ever raised here, so the
    // caller must start it at false.
    if (static_cast<int>(Parts.size()) > MaxKeyDepth) return nullptr;
    TKey* K = this;
    for (std::string_view Part : Parts) {
      TKey* Next = K->Sub(FoldName(Part));
      if (!Next) {
        Next = K->AddSub(Part);
        Created = true;
      }
      K = Next;
    }
    return K;
  }
  void RemoveSub(const TKey* K) {
    for (auto It = SubKeys.begin(); It != SubKeys.end(); ++It)
      if (It->get() == K) {
        // Frees the key with everything below it; K must not be used afterwards.
        SubKeys.erase(It);
        return;
      }
  }
  // Creates or replaces the value, keeping its place and the spelling of its name.
  const TRegValue& SetValue(const TRegValue& Value) {
    std::string Folded = FoldName(Value.Name);
    int I = ValueIndex(Folded);
    if (I < 0) {
      Values.push_back(Value);
      FoldedValueNames.push_back(std::move(Folded));
      return Values.back();
    }
    TRegValue& Old = Values[static_cast<size_t>(I)];
    // Writing "WIDTH" over a value named "Width" replaces type and data but leaves the name
    // "Width", so the folded name beside it stays right as well.
    std::string Spelling = std::move(Old.Name);
    Old = Value;
    Old.Name = std::move(Spelling);
    return Old;
  }
  bool DeleteValue(std::string_view Name) {
    int I = ValueIndex(FoldName(Name));
    if (I < 0) return false;
    Values.erase(Values.begin() + I);
    FoldedValueNames.erase(FoldedValueNames.begin() + I);
    return true;
  }
};

// Without a file name the hive lives in memory only: Record and Save return at once.
TRegistryHive::TRegistryHive() : FRoot(std::make_unique<TKey>()) {}

TRegistryHive::TRegistryHive(std::string FileName) : FFileName(std::move(FileName)), FRoot(std::make_unique<TKey>()) {
  // taken before reading, so that a change made while the file is read shows at the next save
  FFileState = TFileIdentity::Of(FFileName);
  struct stat St {};
  // A missing file is the normal first run: the tree stays empty and the first save creates the
  // file. Any other stat error goes on to the read, which then reports it.
  if (::stat(FFileName.c_str(), &St) != 0 && errno == ENOENT) return;
  std::string Error;
  try {
    std::string Text = ReadFileBytes(FFileName, MaxFileBytes);
    LoadFromText(Text, Error);
  } catch (const std::exception& E) {
    Error = E.what();
  }
  if (Error.empty()) return;
  // Record and Save both test this flag, so changes still work in memory for the session while the
  // unreadable file stays untouched.
  FReadOnly = true;
  FLoadError = Error;
  ShowNotice(TNoticeKind::nkError,
             Format("The settings file \"%s\" cannot be read (%s). It is left as it is, and settings changed "
                    "in this session will not be saved.",
                    FFileName, Error));
}

TRegistryHive::~TRegistryHive() {
  // An exception that left a destructor would end the program, so a failed last save becomes a
  // notice.
  try {
    Flush();
  } catch (const std::exception& E) {
    ShowNotice(TNoticeKind::nkError, E.what());
  }
}

void TRegistryHive::EndUpdate() {
  // Updates nest, and only the outermost end saves. The count drops before Flush, so a save that
  // throws does not leave the update open.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Flush();
}

void TRegistryHive::Flush() {
  if (FModified) Save();
}

// Must run before Changed. Changed may save at once, and a merge knows only the recorded changes:
// one not yet noted would vanish when the merged tree replaces this one.
void TRegistryHive::Record(TChange::TKind Kind, std::string Path, TRegValue Value) {
  if (FReadOnly || FFileName.empty()) return;  // never saved
  FChanges.push_back({Kind, std::move(Path), std::move(Value)});
}

void TRegistryHive::Changed() {
  // Set before the save and cleared only when it succeeds, so after an exception the change is
  // still in the tree and a later Flush tries again.
  FModified = true;
  if (FUpdateCount == 0) Save();
}

void TRegistryHive::Save() {
  if (FReadOnly || FFileName.empty()) return;
  std::string Folder = ParentFolder(FFileName);
  // Comes before the lock, whose file lies in the same folder. The folder is made for the user
  // alone; one that exists already counts as success.
  if (!Folder.empty() && g_mkdir_with_parents(Folder.c_str(), 0700) != 0)
    throw ERegistryException(Format("Cannot create the folder \"%s\": %s", Folder, ErrnoText(errno)));
  // Held until the function returns, so that comparing, reading, writing and noting the new file
  // state form one step for other processes that save the same way.
  TSaveLock Lock(FFileName + ".lock");
  std::unique_ptr<TKey> Merged = MergeWithFile();
  try {
    WriteFileAtomic(FFileName, TreeText(Merged ? *Merged : *FRoot));
  } catch (const EFileError& E) {
    throw ERegistryException(E.Message);
  }
  // Only after the write has succeeded, so a failure leaves the tree and its change list together
  // for the next try. From here on every pointer into the old tree is invalid.
  if (Merged) FRoot = std::move(Merged);
  // Taken after the write and still under the lock, or the next save would mistake this hive's own
  // file for a foreign change.
  FFileState = TFileIdentity::Of(FFileName);
  FChanges.clear();
  FModified = false;
}

// The file as it is now with this hive's changes replayed on it; nullptr when the file is still as
// this hive last read or wrote it, or is gone, so that this hive's own tree is the one to write. A
// changed file that cannot be read raises: it is not overwritten.
std::unique_ptr<TRegistryHive::TKey> TRegistryHive::MergeWithFile() const {
  if (TFileIdentity::Of(FFileName) == FFileState) return nullptr;
  struct stat St {};
  if (::stat(FFileName.c_str(), &St) != 0 && errno == ENOENT) return nullptr;
  std::unique_ptr<TKey> Root;
  std::string Error;
  try {
    Root = ParseText(ReadFileBytes(FFileName, MaxFileBytes), Error);
  } catch (const std::exception& E) {
    Error = E.what();
  }
  if (!Root)
    throw ERegistryException(
        Format("The settings file \"%s\" was changed by another program and cannot be read "
               "(%s). It is left as it is, and the settings changed here are not saved.",
               FFileName, Error));
  // Oldest first, since a key may have been deleted and then made again. If another process set A
  // and this one set B, both survive; if both set A, this hive's value wins.
  for (const TChange& C : FChanges) Replay(*Root, C);
  return Root;
}

void TRegistryHive::Replay(TKey& Root, const TChange& Change) {
  bool Created = false;
  switch (Change.Kind) {
    case TChange::TKind::ckCreateKey:
      Root.Make(Change.Path, Created);
      break;
    case TChange::TKind::ckDeleteKey:
      // Also removes what another process has added below the key. A key that is already gone is
      // no error.
      if (TKey* K = Root.Find(Change.Path); K && K->Parent) K->Parent->RemoveSub(K);
      break;
    case TChange::TKind::ckSetValue:
      // the value was set after the key was deleted elsewhere, if it was: the key comes back
      if (TKey* K = Root.Make(Change.Path, Created)) K->SetValue(Change.Value);
      break;
    case TChange::TKind::ckDeleteValue:
      if (TKey* K = Root.Find(Change.Path)) K->DeleteValue(Change.Value.Name);
      break;
  }
}

TRegistryHive::TKey* TRegistryHive::Find(std::string_view Path) const {
  return FRoot->Find(Path);
}

bool TRegistryHive::KeyExists(std::string_view Path) const {
  return Find(Path) != nullptr;
}

bool TRegistryHive::CreateKey(std::string_view Path) {
  bool Created = false;
  // False means that the path is too deep; a key that exists already gives true without a save.
  if (!FRoot->Make(Path, Created)) return false;
  if (Created) {
    // One entry is enough even when several keys were made, because replaying it makes the missing
    // parents too.
    Record(TChange::TKind::ckCreateKey, SpelledPath(Path));
    Changed();
  }
  return true;
}

bool TRegistryHive::DeleteKey(std::string_view Path) {
  TKey* K = Find(Path);
  if (!K || !K->Parent) return false;
  // Taken while the key still exists. SpelledPath gives an empty text for a missing key, and
  // Replay would take that for the root and delete nothing.
  std::string Spelled = SpelledPath(Path);
  K->Parent->RemoveSub(K);
  Record(TChange::TKind::ckDeleteKey, std::move(Spelled));
  Changed();
  return true;
}

std::vector<std::string> TRegistryHive::GetKeyNames(std::string_view Path) const {
  std::vector<std::string> Names;
  if (TKey* K = Find(Path))
    for (auto& S : K->SubKeys) Names.push_back(S->Name);
  return Names;
}

std::vector<std::string> TRegistryHive::GetValueNames(std::string_view Path) const {
  std::vector<std::string> Names;
  if (TKey* K = Find(Path))
    for (auto& V : K->Values) Names.push_back(V.Name);
  return Names;
}

// Climbs from the key to the root and joins the stored names in reverse, so "\MAIN\view" may give
// "Main\View". The root and a missing key both give an empty text.
std::string TRegistryHive::SpelledPath(std::string_view Path) const {
  TKey* K = Find(Path);
  if (!K) return {};
  std::vector<const std::string*> Names;
  for (; K && K->Parent; K = K->Parent) Names.push_back(&K->Name);
  std::string Result;
  for (auto It = Names.rbegin(); It != Names.rend(); ++It) {
    if (!Result.empty()) Result += '\\';
    Result += **It;
  }
  return Result;
}

// The pointer leads into the tree. It is good until the next change or save, so callers copy what
// they need at once.
const TRegValue* TRegistryHive::FindValue(std::string_view Path, std::string_view Name) const {
  TKey* K = Find(Path);
  if (!K) return nullptr;
  int I = K->ValueIndex(FoldName(Name));
  return I < 0 ? nullptr : &K->Values[static_cast<size_t>(I)];
}

void TRegistryHive::SetValue(std::string_view Path, const TRegValue& Value) {
  TKey* K = Find(Path);
  if (!K) throw ERegistryException(Format("Failed to set data for '%s'", Value.Name));
  // Writing back what the value holds already is no change of this process's own (the settings
  // are saved whole): the file may hold another process's newer value meanwhile, which stays.
  const TRegValue* Old = FindValue(Path, Value.Name);
  // Must be worked out before K->SetValue, which overwrites the very value Old points to.
  const bool Same = Old && RegistryValueText(*Old) == RegistryValueText(Value);
  const TRegValue& Stored = K->SetValue(Value);
  if (!Same) Record(TChange::TKind::ckSetValue, SpelledPath(Path), Stored);
  // Runs for an unchanged value as well, so the save can still take in another process's newer
  // file. K and Stored may be gone after this call.
  Changed();
}

bool TRegistryHive::DeleteValue(std::string_view Path, std::string_view Name) {
  TKey* K = Find(Path);
  if (!K || !K->DeleteValue(Name)) return false;
  TRegValue Deleted;
  Deleted.Name = Name;
  Record(TChange::TKind::ckDeleteValue, SpelledPath(Path), std::move(Deleted));
  Changed();
  return true;
}

std::string TRegistryHive::SaveToText() const {
  return TreeText(*FRoot);
}

std::string TRegistryHive::TreeText(const TKey& Root) {
  std::string Out = std::string(Signature) + IntToStr(FormatVersion) + "\n";
  auto WriteValues = [&Out](const TKey& K) {
    for (const TRegValue& V : K.Values) Out += ValueLine(V) + "\n";
  };
  if (!Root.Values.empty()) {
    // The root has no name, yet its values need a key line before them, since ParseText refuses a
    // value outside a key.
    Out += "[]\n";
    WriteValues(Root);
  }
  // depth first, parents before children, children in creation order
  std::vector<std::pair<const TKey*, std::string>> Stack;
  // Pushed in reverse because the stack hands out the last entry first; this restores creation
  // order.
  for (auto It = Root.SubKeys.rbegin(); It != Root.SubKeys.rend(); ++It)
    Stack.emplace_back(It->get(), RegistryEscape((*It)->Name));
  while (!Stack.empty()) {
    auto [K, Path] = std::move(Stack.back());
    Stack.pop_back();
    // Written for a key without values too, otherwise an empty key would be lost on the next load.
    Out += "[" + Path + "]\n";
    WriteValues(*K);
    // Path is escaped already, so only the new name is escaped and the backslash between them
    // stays a plain separator: "x=y" under "Main" becomes [Main\x%3Dy].
    for (auto It = K->SubKeys.rbegin(); It != K->SubKeys.rend(); ++It)
      Stack.emplace_back(It->get(), Path + "\\" + RegistryEscape((*It)->Name));
  }
  return Out;
}

bool TRegistryHive::LoadFromText(std::string_view Text, std::string& Error) {
  // Parsed into a tree of its own, so faulty text leaves the present one untouched. Success
  // replaces the tree without recording a change or saving.
  std::unique_ptr<TKey> Root = ParseText(Text, Error);
  if (!Root) return false;
  FRoot = std::move(Root);
  return true;
}

std::unique_ptr<TRegistryHive::TKey> TRegistryHive::ParseText(std::string_view Text, std::string& Error) {
  auto Root = std::make_unique<TKey>();
  // The tree alone cannot show a repeated line: [A\B] makes A as well, and a later [A] is still
  // its first listing.
  std::set<std::string> SeenKeys;  // folded full paths of the key lines read so far
  TKey* Current = nullptr;
  int LineNo = 0;
  bool SignatureSeen = false;
  auto Fail = [&](std::string_view Why) -> std::unique_ptr<TKey> {
    Error = Format("line %d: %s", LineNo, Why);
    return nullptr;
  };
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find('\n', Pos);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Line = Text.substr(Pos, End - Pos);
    Pos = End + 1;
    ++LineNo;
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    if (!SignatureSeen) {
      // The signature must be the very first line; not even a comment or an empty line may stand
      // before it.
      if (Line.substr(0, Signature.size()) != Signature) return Fail("not a settings registry file");
      int Version = 0;
      if (!TryStrToInt(Line.substr(Signature.size()), Version) || Version < 1)
        return Fail("not a settings registry file");
      if (Version > FormatVersion) return Fail(Format("format version %d is not supported", Version));
      SignatureSeen = true;
      continue;
    }
    // Comments are skipped, not stored, so those added by hand disappear with the next save.
    if (Line.empty() || Line.front() == ';') continue;
    if (Line.front() == '[') {
      if (Line.back() != ']' || Line.size() < 2) return Fail("bad key line");
      std::string_view Inner = Line.substr(1, Line.size() - 2);
      TKey* K = Root.get();
      std::string FoldedPath;
      int Depth = 0;
      if (!Inner.empty()) {
        size_t P = 0;
        while (P <= Inner.size()) {
          size_t E = Inner.find('\\', P);
          if (E == std::string_view::npos) E = Inner.size();
          std::string Name;
          if (!RegistryUnescape(Inner.substr(P, E - P), Name)) return Fail("bad escape");
          // An empty name or one with an unescaped "%5C" could not be reached later, because
          // SplitPath drops empty parts and splits at each backslash.
          if (Name.empty() || Name.find('\\') != std::string::npos) return Fail("bad key name");
          if (++Depth > MaxKeyDepth) return Fail("keys nested too deeply");
          std::string Folded = FoldName(Name);
          TKey* Next = K->Sub(Folded);
          K = Next ? Next : K->AddSub(Name);
          FoldedPath += '\\';
          FoldedPath += Folded;
          P = E + 1;
        }
      }
      // Compared in folded form, so [Main] and [MAIN] count as the same key. The root line "[]"
      // has the empty path.
      if (!SeenKeys.insert(FoldedPath).second) return Fail("key listed twice");
      Current = K;
      continue;
    }
    if (!Current) return Fail("value outside a key");
    // The first '=' is the separator, as one inside a name is written "%3D".
    size_t Eq = Line.find('=');
    if (Eq == std::string_view::npos) return Fail("bad value line");
    TRegValue V;
    if (!RegistryUnescape(Line.substr(0, Eq), V.Name)) return Fail("bad escape");
    std::string Why;
    if (!ParseValueData(Line.substr(Eq + 1), V, Why)) return Fail(Why);
    std::string Folded = FoldName(V.Name);
    if (Current->ValueIndex(Folded) >= 0) return Fail("value listed twice");
    Current->Values.push_back(std::move(V));
    Current->FoldedValueNames.push_back(std::move(Folded));
  }
  if (!SignatureSeen) {
    LineNo = 1;
    return Fail("not a settings registry file");
  }
  Error.clear();
  return Root;
}

TRegistryUpdate::TRegistryUpdate(TRegistryHive& Hive) : FHive(Hive) {
  // While the object lives, the changes to the hive are only collected, and its end writes them in
  // one save. The hive must outlive it.
  FHive.BeginUpdate();
}

TRegistryUpdate::~TRegistryUpdate() {
  try {
    FHive.EndUpdate();
  } catch (const std::exception& E) {
    ShowNotice(TNoticeKind::nkError, E.what());
  }
}

// ---------------------------------------------------------------------------------------------
// The program's hive

namespace {
std::unique_ptr<TRegistryHive>& GlobalHive() {
  AssertMainThread();
  static std::unique_ptr<TRegistryHive> Hive;
  return Hive;
}
}  // namespace

std::string UserRegistryFileName() {
  return GetUserConfigDir() + "/HalvornTools/Ideaweave/registry.txt";
}

TRegistryHive& UserRegistry() {
  auto& Hive = GlobalHive();
  if (!Hive) Hive = std::make_unique<TRegistryHive>(UserRegistryFileName());
  return *Hive;
}

// Destroys the hive, which flushes it first. References and TRegistry objects made from it are
// then invalid, and the next UserRegistry call reads the file again.
void ResetUserRegistry() {
  GlobalHive().reset();
}

// ---------------------------------------------------------------------------------------------
// TRegistry

namespace {
TRegValue MakeValue(std::string_view Name, TRegDataType Type) {
  TRegValue V;
  V.Name = Name;
  V.Type = Type;
  return V;
}
}  // namespace

TRegistry::TRegistry() : TRegistry(UserRegistry()) {}

TRegistry::TRegistry(TRegistryHive& Hive) : FHive(&Hive) {}

// A leading backslash starts at the root, anything else below the open key. With "Main" open,
// "View" gives "Main\View", and an empty key gives "Main\", which the hive reads as Main itself.
std::string TRegistry::Resolve(std::string_view Key) const {
  if (!Key.empty() && Key.front() == '\\') return std::string(Key);
  if (FCurrentPath.empty()) return std::string(Key);
  return FCurrentPath + "\\" + std::string(Key);
}

bool TRegistry::OpenKey(std::string_view Key, bool CanCreate) {
  std::string Path = Resolve(Key);
  // On failure the key opened before stays open. CreateKey is tried only when the key is missing
  // and CanCreate allows it.
  if (!FHive->KeyExists(Path) && (!CanCreate || !FHive->CreateKey(Path))) return false;
  FCurrentPath = FHive->SpelledPath(Path);
  FReadOnlyKey = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view Key) {
  std::string Path = Resolve(Key);
  if (!FHive->KeyExists(Path)) return false;
  FCurrentPath = FHive->SpelledPath(Path);
  FReadOnlyKey = true;
  return true;
}

void TRegistry::CloseKey() noexcept {
  // An empty path means the root to the hive, so value calls made without an open key work on the
  // root's values.
  FCurrentPath.clear();
  FReadOnlyKey = false;
}

bool TRegistry::KeyExists(std::string_view Key) const {
  return FHive->KeyExists(Resolve(Key));
}

bool TRegistry::CreateKey(std::string_view Key) {
  if (!FHive->CreateKey(Resolve(Key))) throw ERegistryException(Format("Failed to create key %s", Key));
  return true;
}

bool TRegistry::DeleteKey(std::string_view Key) {
  return FHive->DeleteKey(Resolve(Key));
}

bool TRegistry::HasSubKeys() const {
  return !FHive->GetKeyNames(FCurrentPath).empty();
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  return FHive->GetKeyNames(FCurrentPath);
}

std::vector<std::string> TRegistry::GetValueNames() const {
  return FHive->GetValueNames(FCurrentPath);
}

bool TRegistry::ValueExists(std::string_view Name) const {
  return FHive->FindValue(FCurrentPath, Name) != nullptr;
}

bool TRegistry::DeleteValue(std::string_view Name) {
  // Deleting under a read-only key fails quietly with false, whereas PutData throws.
  if (FReadOnlyKey) return false;
  return FHive->DeleteValue(FCurrentPath, Name);
}

TRegDataType TRegistry::GetDataType(std::string_view Name) const {
  const TRegValue* V = FHive->FindValue(FCurrentPath, Name);
  return V ? V->Type : TRegDataType::rdUnknown;
}

// Types are not converted: an integer read as a string throws, just like a missing value. The
// reference follows the same rule as FindValue's pointer.
const TRegValue& TRegistry::GetData(std::string_view Name, TRegDataType Type) const {
  const TRegValue* V = FHive->FindValue(FCurrentPath, Name);
  if (!V) throw ERegistryException(Format("Failed to get data for '%s'", Name));
  if (V->Type != Type) throw ERegistryException(Format("Invalid data type for '%s'", Name));
  return *V;
}

int32_t TRegistry::ReadInteger(std::string_view Name) const {
  return GetData(Name, TRegDataType::rdInteger).Int;
}

bool TRegistry::ReadBool(std::string_view Name) const {
  return ReadInteger(Name) != 0;
}

double TRegistry::ReadFloat(std::string_view Name) const {
  return GetData(Name, TRegDataType::rdDouble).Float;
}

std::string TRegistry::ReadString(std::string_view Name) const {
  // Unlike the other readers, a missing string gives an empty text; a value of another type still
  // throws in GetData.
  if (!ValueExists(Name)) return {};
  return GetData(Name, TRegDataType::rdString).Data;
}

std::string TRegistry::ReadBinaryData(std::string_view Name) const {
  return GetData(Name, TRegDataType::rdBinary).Data;
}

void TRegistry::PutData(TRegValue Value) {
  if (FReadOnlyKey) throw ERegistryException(Format("Failed to set data for '%s'", Value.Name));
  FHive->SetValue(FCurrentPath, Value);
}

void TRegistry::WriteInteger(std::string_view Name, int32_t Value) {
  TRegValue V = MakeValue(Name, TRegDataType::rdInteger);
  V.Int = Value;
  PutData(std::move(V));
}

void TRegistry::WriteBool(std::string_view Name, bool Value) {
  WriteInteger(Name, Value ? 1 : 0);
}

void TRegistry::WriteFloat(std::string_view Name, double Value) {
  TRegValue V = MakeValue(Name, TRegDataType::rdDouble);
  V.Float = Value;
  PutData(std::move(V));
}

void TRegistry::WriteString(std::string_view Name, std::string_view Value) {
  TRegValue V = MakeValue(Name, TRegDataType::rdString);
  V.Data = Value;
  PutData(std::move(V));
}

void TRegistry::WriteBinaryData(std::string_view Name, std::string_view Bytes) {
  TRegValue V = MakeValue(Name, TRegDataType::rdBinary);
  V.Data = Bytes;
  PutData(std::move(V));
}

// ---------------------------------------------------------------------------------------------
// TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(TRegistryHive& Hive, std::string KeyPath)
    : FHive(&Hive), FKeyPath(std::move(KeyPath)) {}

std::string TRegistryIniFile::SectionPath(std::string_view Section) const {
  if (Section.empty()) return FKeyPath;
  return FKeyPath + "\\" + std::string(Section);
}

void TRegistryIniFile::DeleteKey(std::string_view Section, std::string_view Ident) {
  // Despite its name this removes one value, not a key; a missing one is ignored.
  FHive->DeleteValue(SectionPath(Section), Ident);
}

void TRegistryIniFile::EraseSection(std::string_view Section) {
  if (Section.empty()) return;  // never the store's own key
  FHive->DeleteKey(SectionPath(Section));
}

std::vector<std::string> TRegistryIniFile::ReadSection(std::string_view Section) const {
  return FHive->GetValueNames(SectionPath(Section));
}

std::vector<std::string> TRegistryIniFile::ReadSections() const {
  return FHive->GetKeyNames(FKeyPath);
}

std::string TRegistryIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                         std::string_view Default) const {
  const TRegValue* V = FHive->FindValue(SectionPath(Section), Ident);
  if (!V) return std::string(Default);
  // Numbers are turned into text here, in contrast to TRegistry::ReadString, which throws for
  // them. Binary data has no text form and gives the default.
  switch (V->Type) {
    case TRegDataType::rdString:
      return V->Data;
    case TRegDataType::rdInteger:
      return IntToStr(V->Int);
    case TRegDataType::rdDouble:
      return FloatToStr(V->Float);
    case TRegDataType::rdBinary:
    case TRegDataType::rdUnknown:
      break;
  }
  return std::string(Default);
}

bool TRegistryIniFile::SectionExists(std::string_view Section) const {
  return FHive->KeyExists(SectionPath(Section));
}

bool TRegistryIniFile::ValueExists(std::string_view Section, std::string_view Ident) const {
  return FHive->FindValue(SectionPath(Section), Ident) != nullptr;
}

void TRegistryIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
  std::string Path = SectionPath(Section);
  // Outside an update, a new section costs two saves, one for the key and one for the value; a
  // TRegistryUpdate around the call joins them.
  if (!FHive->KeyExists(Path) && !FHive->CreateKey(Path))
    throw ERegistryException(Format("Failed to create key %s", Path));
  // The value is stored as a string whatever it was before, so after writing "5" over an integer,
  // TRegistry::ReadInteger throws for it.
  TRegValue V = MakeValue(Ident, TRegDataType::rdString);
  V.Data = Value;
  FHive->SetValue(Path, V);
}

}  // namespace iw
