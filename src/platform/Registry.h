// The settings registry: a tree of keys holding typed values, kept in one text file of our own in
// the user's configuration folder. Key paths use "\" as separator as the settings code writes them
// ("Software\Halvorn Tools\Ideaweave\2.0\UILanguage"); key and value names compare ignoring case
// and keep the spelling they were created with.
//
// File format (UTF-8 free: every byte outside printable ASCII is escaped), one item per line:
//   IdeaweaveRegistry 1                   first line: signature and format version
//   ; comment                             ignored, as are empty lines
//   [Software\Halvorn Tools]              a key by its full path; every key has its own line, parents
//                                         before children, so empty keys and their order survive;
//                                         "[]" is the root itself
//   Name=dword:-12                        32-bit signed integer, decimal
//   Name=string:Text                      text
//   Name=binary:00ff1a                    bytes as lower-case hexadecimal (upper case is read too)
//   Name=double:1.5                       8-byte double, shortest text that reads back exactly
// In key names, value names and texts the bytes below 0x20, 0x7F and above, and the characters
// % = [ ] \ ; are written as "%" plus two hexadecimal digits, as is a blank at either end, so no
// name or text can break the line structure. Values of a key are listed in creation order.
//
// The file is read once, when the hive is made, and replaced atomically on every change (or once
// at the end of an update bracket). A file that cannot be read or parsed is never overwritten: the
// hive starts empty, keeps changes in memory only for this run, and shows one notice.
//
// Two processes may share the file (a second instance of the program, a home folder used by two
// machines). Saves are therefore ordered by an exclusive lock (on "<file>.lock", there while a
// save runs), and a save that finds the file changed since this hive last read or wrote it reads
// it again and replays this hive's own changes on it, in the order they were made, so that
// neither side undoes the other's. The hive then holds the merged tree. A changed file that
// cannot be read fails the save and is left as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileIdentity.h"
#include "platform/SysUtils.h"

namespace iw {

// A failed registry operation ("Failed to get data for '%s'", "Invalid data type for '%s'", ...).
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

enum class TRegDataType : uint8_t { rdUnknown, rdString, rdInteger, rdBinary, rdDouble };

struct TRegValue {
  std::string Name;
  TRegDataType Type = TRegDataType::rdUnknown;
  int32_t Int = 0;
  double Float = 0;
  std::string Data;  // the text of rdString, the bytes of rdBinary
};

// The whole tree; the root stands for HKEY_CURRENT_USER. Paths below are absolute, "\" separated;
// a leading "\" and empty segments are ignored. UI thread only.
class TRegistryHive {
 public:
  static constexpr int MaxKeyDepth = 512;

  // An empty hive in memory that is never saved.
  TRegistryHive();
  // Loads FileName (a missing file gives an empty hive); see the file comment for bad files.
  explicit TRegistryHive(std::string FileName);
  // Saves pending changes; a failure becomes a notice.
  ~TRegistryHive();
  TRegistryHive(const TRegistryHive&) = delete;
  TRegistryHive& operator=(const TRegistryHive&) = delete;

  const std::string& FileName() const noexcept { return FFileName; }
  // True when the file could not be loaded: changes stay in memory.
  bool ReadOnly() const noexcept { return FReadOnly; }
  // The reason the file was not loaded, empty when it was.
  const std::string& LoadError() const noexcept { return FLoadError; }
  bool Modified() const noexcept { return FModified; }

  // Inside a bracket changes are only marked; the outermost EndUpdate saves once.
  void BeginUpdate() noexcept { ++FUpdateCount; }
  // Raises ERegistryException when the save fails (the changes stay pending).
  void EndUpdate();
  // Saves pending changes now; raises ERegistryException on failure.
  void Flush();

  bool KeyExists(std::string_view Path) const;
  // Creates the key with all missing parents; false when a name is invalid or the tree too deep.
  bool CreateKey(std::string_view Path);
  // Deletes the key with everything below it; false for the root or a missing key.
  bool DeleteKey(std::string_view Path);
  // Names of the subkeys / values of a key, in creation order, as spelled; empty for a missing key.
  std::vector<std::string> GetKeyNames(std::string_view Path) const;
  std::vector<std::string> GetValueNames(std::string_view Path) const;
  // The key's full path as spelled in the hive (for a path given in another case); "" when missing.
  std::string SpelledPath(std::string_view Path) const;

  // nullptr when the key or the value is missing. The pointer is valid until the next change.
  const TRegValue* FindValue(std::string_view Path, std::string_view Name) const;
  // Creates or replaces the value (keeping its place and the spelling of its name); the key must
  // exist. Raises ERegistryException when the key is missing or the save fails.
  void SetValue(std::string_view Path, const TRegValue& Value);
  bool DeleteValue(std::string_view Path, std::string_view Name);

  // The whole hive in the file format, and the reverse (false with a message naming the line; the
  // hive is unchanged then).
  std::string SaveToText() const;
  bool LoadFromText(std::string_view Text, std::string& Error);

 private:
  struct TKey;
  // One change made since the file was last read or written, to be replayed on the file as another
  // process may have saved it meanwhile.
  struct TChange {
    enum class TKind : uint8_t { ckCreateKey, ckDeleteKey, ckSetValue, ckDeleteValue };
    TKind Kind;
    std::string Path;  // the key, as spelled in this hive
    TRegValue Value;   // ckSetValue: the value; ckDeleteValue: its name
  };

  static std::unique_ptr<TKey> ParseText(std::string_view Text, std::string& Error);
  static std::string TreeText(const TKey& Root);
  static void Replay(TKey& Root, const TChange& Change);
  TKey* Find(std::string_view Path) const;
  void Record(TChange::TKind Kind, std::string Path, TRegValue Value = {});
  void Changed();
  void Save();
  std::unique_ptr<TKey> MergeWithFile() const;

  std::string FFileName;
  std::unique_ptr<TKey> FRoot;
  bool FReadOnly = false;
  bool FModified = false;
  int FUpdateCount = 0;
  std::string FLoadError;
  // The file as this hive last read or wrote it; nothing while there was no file.
  std::optional<TFileIdentity> FFileState;
  std::vector<TChange> FChanges;
};

// Holds the hive's saving back for its lifetime; a failed save at the end becomes a notice.
class TRegistryUpdate {
 public:
  explicit TRegistryUpdate(TRegistryHive& Hive);
  ~TRegistryUpdate();
  TRegistryUpdate(const TRegistryUpdate&) = delete;
  TRegistryUpdate& operator=(const TRegistryUpdate&) = delete;

 private:
  TRegistryHive& FHive;
};

// $XDG_CONFIG_HOME/HalvornTools/Ideaweave/registry.txt
std::string UserRegistryFileName();
// The program's hive (HKEY_CURRENT_USER), loaded on first use from UserRegistryFileName().
TRegistryHive& UserRegistry();
// Drops the program's hive (saving pending changes), so that the next use loads the file again:
// for tests that move the configuration folder.
void ResetUserRegistry();

// Access to one key at a time, as the settings code is written. Key arguments are relative to the
// open key unless they start with "\"; with no key open the root is the open key.
class TRegistry {
 public:
  TRegistry();  // on UserRegistry()
  explicit TRegistry(TRegistryHive& Hive);

  TRegistryHive& Hive() const noexcept { return *FHive; }
  // The open key's path as spelled, "" for the root.
  const std::string& CurrentPath() const noexcept { return FCurrentPath; }

  // False when the key is missing and CanCreate is false, or cannot be made; the open key stays.
  bool OpenKey(std::string_view Key, bool CanCreate);
  // Writes through a key opened this way raise ERegistryException.
  bool OpenKeyReadOnly(std::string_view Key);
  void CloseKey() noexcept;

  bool KeyExists(std::string_view Key) const;
  bool CreateKey(std::string_view Key);
  bool DeleteKey(std::string_view Key);
  bool HasSubKeys() const;
  std::vector<std::string> GetKeyNames() const;
  std::vector<std::string> GetValueNames() const;

  bool ValueExists(std::string_view Name) const;
  bool DeleteValue(std::string_view Name);
  // rdUnknown when the value is missing.
  TRegDataType GetDataType(std::string_view Name) const;

  // A missing value raises "Failed to get data for '%s'", a value of another type "Invalid data type
  // for '%s'"; ReadString gives "" for a missing value.
  int32_t ReadInteger(std::string_view Name) const;
  bool ReadBool(std::string_view Name) const;  // an integer, not 0
  double ReadFloat(std::string_view Name) const;
  std::string ReadString(std::string_view Name) const;
  std::string ReadBinaryData(std::string_view Name) const;  // the bytes

  void WriteInteger(std::string_view Name, int32_t Value);
  void WriteBool(std::string_view Name, bool Value);  // 1 or 0
  void WriteFloat(std::string_view Name, double Value);
  void WriteString(std::string_view Name, std::string_view Value);
  void WriteBinaryData(std::string_view Name, std::string_view Bytes);

 private:
  std::string Resolve(std::string_view Key) const;
  const TRegValue& GetData(std::string_view Name, TRegDataType Type) const;
  void PutData(TRegValue Value);

  TRegistryHive* FHive;
  std::string FCurrentPath;
  bool FReadOnlyKey = false;
};

// The settings of one key as sections of string values: a section is a subkey (a path with "\"
// reaches deeper), an ident a value in it, the empty section the key itself.
class TRegistryIniFile {
 public:
  TRegistryIniFile(TRegistryHive& Hive, std::string KeyPath);

  // The key path.
  const std::string& FileName() const noexcept { return FKeyPath; }
  void DeleteKey(std::string_view Section, std::string_view Ident);
  void EraseSection(std::string_view Section);
  void UpdateFile() {}  // every change is saved at once
  // Value names of the section, in creation order.
  std::vector<std::string> ReadSection(std::string_view Section) const;
  // Subkey names of the key.
  std::vector<std::string> ReadSections() const;
  // A string as it is, an integer or a double as its decimal text; Default for a missing value or
  // binary data.
  std::string ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) const;
  bool SectionExists(std::string_view Section) const;
  bool ValueExists(std::string_view Section, std::string_view Ident) const;
  // Creates the section when missing.
  void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value);

 private:
  std::string SectionPath(std::string_view Section) const;
  TRegistryHive* FHive;
  std::string FKeyPath;
};

// A value as it stands in the file after the "=": "dword:12", "string:a%3Db", ...
std::string RegistryValueText(const TRegValue& Value);
// Escaping of names and texts as in the file ("a=b" gives "a%3Db").
std::string RegistryEscape(std::string_view S);
// False for a malformed "%" escape.
bool RegistryUnescape(std::string_view S, std::string& Out);

}  // namespace iw
