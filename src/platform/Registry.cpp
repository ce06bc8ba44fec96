// The settings registry: the key tree, its text file and the key-at-a-time access.
#include "platform/Registry.h"

#include <glib.h>
#include <sys/stat.h>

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

constexpr std::string_view Signature = "IdeaweaveRegistry ";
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
  if (Ascii || !g_utf8_validate(S.data(), static_cast<gssize>(S.size()), nullptr)) return AsciiLowerCase(S);
  return TakeGString(g_utf8_casefold(S.data(), static_cast<gssize>(S.size())));
}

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

bool NeedsEscape(unsigned char C) {
  return C < 0x20 || C >= 0x7F || C == '%' || C == '=' || C == '[' || C == ']' || C == '\\' || C == ';';
}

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
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
  return std::string(Buf, R.ptr);
}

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

std::string ParentFolder(const std::string& FileName) {
  auto P = FileName.find_last_of('/');
  if (P == std::string::npos) return {};
  return P == 0 ? std::string("/") : FileName.substr(0, P);
}

}  // namespace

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
  TKey* Parent = nullptr;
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
};

TRegistryHive::TRegistryHive() : FRoot(std::make_unique<TKey>()) {}

TRegistryHive::TRegistryHive(std::string FileName) : FFileName(std::move(FileName)), FRoot(std::make_unique<TKey>()) {
  struct stat St {};
  if (::stat(FFileName.c_str(), &St) != 0 && errno == ENOENT) return;
  std::string Error;
  try {
    std::string Text = ReadFileBytes(FFileName, MaxFileBytes);
    LoadFromText(Text, Error);
  } catch (const std::exception& E) {
    Error = E.what();
  }
  if (Error.empty()) return;
  FReadOnly = true;
  FLoadError = Error;
  ShowNotice(TNoticeKind::nkError,
             Format("The settings file \"%s\" cannot be read (%s). It is left as it is, and settings changed "
                    "in this session will not be saved.",
                    FFileName, Error));
}

TRegistryHive::~TRegistryHive() {
  try {
    Flush();
  } catch (const std::exception& E) {
    ShowNotice(TNoticeKind::nkError, E.what());
  }
}

void TRegistryHive::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) Flush();
}

void TRegistryHive::Flush() {
  if (FModified) Save();
}

void TRegistryHive::Changed() {
  FModified = true;
  if (FUpdateCount == 0) Save();
}

void TRegistryHive::Save() {
  if (FReadOnly || FFileName.empty()) return;
  std::string Folder = ParentFolder(FFileName);
  if (!Folder.empty() && g_mkdir_with_parents(Folder.c_str(), 0700) != 0)
    throw ERegistryException(Format("Cannot create the folder \"%s\": %s", Folder, ErrnoText(errno)));
  try {
    WriteFileAtomic(FFileName, SaveToText());
  } catch (const EFileError& E) {
    throw ERegistryException(E.Message);
  }
  FModified = false;
}

TRegistryHive::TKey* TRegistryHive::Find(std::string_view Path) const {
  TKey* K = FRoot.get();
  for (std::string_view Part : SplitPath(Path)) {
    K = K->Sub(FoldName(Part));
    if (!K) return nullptr;
  }
  return K;
}

bool TRegistryHive::KeyExists(std::string_view Path) const {
  return Find(Path) != nullptr;
}

bool TRegistryHive::CreateKey(std::string_view Path) {
  auto Parts = SplitPath(Path);
  if (static_cast<int>(Parts.size()) > MaxKeyDepth) return false;
  TKey* K = FRoot.get();
  bool Created = false;
  for (std::string_view Part : Parts) {
    TKey* Next = K->Sub(FoldName(Part));
    if (!Next) {
      Next = K->AddSub(Part);
      Created = true;
    }
    K = Next;
  }
  if (Created) Changed();
  return true;
}

bool TRegistryHive::DeleteKey(std::string_view Path) {
  TKey* K = Find(Path);
  if (!K || !K->Parent) return false;
  auto& Siblings = K->Parent->SubKeys;
  for (auto It = Siblings.begin(); It != Siblings.end(); ++It)
    if (It->get() == K) {
      Siblings.erase(It);
      break;
    }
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

const TRegValue* TRegistryHive::FindValue(std::string_view Path, std::string_view Name) const {
  TKey* K = Find(Path);
  if (!K) return nullptr;
  int I = K->ValueIndex(FoldName(Name));
  return I < 0 ? nullptr : &K->Values[static_cast<size_t>(I)];
}

void TRegistryHive::SetValue(std::string_view Path, const TRegValue& Value) {
  TKey* K = Find(Path);
  if (!K) throw ERegistryException(Format("Failed to set data for '%s'", Value.Name));
  std::string Folded = FoldName(Value.Name);
  int I = K->ValueIndex(Folded);
  if (I < 0) {
    K->Values.push_back(Value);
    K->FoldedValueNames.push_back(std::move(Folded));
  } else {
    TRegValue& Old = K->Values[static_cast<size_t>(I)];
    std::string Spelling = std::move(Old.Name);
    Old = Value;
    Old.Name = std::move(Spelling);
  }
  Changed();
}

bool TRegistryHive::DeleteValue(std::string_view Path, std::string_view Name) {
  TKey* K = Find(Path);
  if (!K) return false;
  int I = K->ValueIndex(FoldName(Name));
  if (I < 0) return false;
  K->Values.erase(K->Values.begin() + I);
  K->FoldedValueNames.erase(K->FoldedValueNames.begin() + I);
  Changed();
  return true;
}

std::string TRegistryHive::SaveToText() const {
  std::string Out = std::string(Signature) + IntToStr(FormatVersion) + "\n";
  auto WriteValues = [&Out](const TKey& K) {
    for (const TRegValue& V : K.Values) Out += ValueLine(V) + "\n";
  };
  if (!FRoot->Values.empty()) {
    Out += "[]\n";
    WriteValues(*FRoot);
  }
  // depth first, parents before children, children in creation order
  std::vector<std::pair<const TKey*, std::string>> Stack;
  for (auto It = FRoot->SubKeys.rbegin(); It != FRoot->SubKeys.rend(); ++It)
    Stack.emplace_back(It->get(), RegistryEscape((*It)->Name));
  while (!Stack.empty()) {
    auto [K, Path] = std::move(Stack.back());
    Stack.pop_back();
    Out += "[" + Path + "]\n";
    WriteValues(*K);
    for (auto It = K->SubKeys.rbegin(); It != K->SubKeys.rend(); ++It)
      Stack.emplace_back(It->get(), Path + "\\" + RegistryEscape((*It)->Name));
  }
  return Out;
}

bool TRegistryHive::LoadFromText(std::string_view Text, std::string& Error) {
  auto Root = std::make_unique<TKey>();
  std::set<std::string> SeenKeys;  // folded full paths of the key lines read so far
  TKey* Current = nullptr;
  int LineNo = 0;
  bool SignatureSeen = false;
  auto Fail = [&](std::string_view Why) {
    Error = Format("line %d: %s", LineNo, Why);
    return false;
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
      if (Line.substr(0, Signature.size()) != Signature) return Fail("not a settings registry file");
      int Version = 0;
      if (!TryStrToInt(Line.substr(Signature.size()), Version) || Version < 1)
        return Fail("not a settings registry file");
      if (Version > FormatVersion) return Fail(Format("format version %d is not supported", Version));
      SignatureSeen = true;
      continue;
    }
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
      if (!SeenKeys.insert(FoldedPath).second) return Fail("key listed twice");
      Current = K;
      continue;
    }
    if (!Current) return Fail("value outside a key");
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
  FRoot = std::move(Root);
  Error.clear();
  return true;
}

TRegistryUpdate::TRegistryUpdate(TRegistryHive& Hive) : FHive(Hive) {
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

std::string TRegistry::Resolve(std::string_view Key) const {
  if (!Key.empty() && Key.front() == '\\') return std::string(Key);
  if (FCurrentPath.empty()) return std::string(Key);
  return FCurrentPath + "\\" + std::string(Key);
}

bool TRegistry::OpenKey(std::string_view Key, bool CanCreate) {
  std::string Path = Resolve(Key);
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
  if (FReadOnlyKey) return false;
  return FHive->DeleteValue(FCurrentPath, Name);
}

TRegDataType TRegistry::GetDataType(std::string_view Name) const {
  const TRegValue* V = FHive->FindValue(FCurrentPath, Name);
  return V ? V->Type : TRegDataType::rdUnknown;
}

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
  if (!FHive->KeyExists(Path) && !FHive->CreateKey(Path))
    throw ERegistryException(Format("Failed to create key %s", Path));
  TRegValue V = MakeValue(Ident, TRegDataType::rdString);
  V.Data = Value;
  FHive->SetValue(Path, V);
}

}  // namespace iw
