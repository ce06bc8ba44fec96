// Settings in the style of an ini file, sections of named text values, over an exchangeable back
// end: the registry below a key, or anything a test provides. TConfigStore adds Booleans, numbers,
// whole sections as name=value lists and the published properties of objects.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/ClassEx.h"

namespace iw {

class TPersistent;
class TRegistryHive;
class TRegistryIniFile;

// The back end. All values are texts.
class TStore {
 public:
  virtual ~TStore() = default;
  // The store's location (for the registry store, the key path).
  virtual std::string GetFileName() const = 0;
  virtual void DeleteKey(std::string_view Section, std::string_view Ident) = 0;
  virtual void EraseSection(std::string_view Section) = 0;
  virtual void UpdateFile() = 0;
  // Strings is cleared, then filled with the value names of the section.
  virtual void ReadSection(std::string_view Section, IStringList& Strings) const = 0;
  virtual void ReadSections(IStringList& Strings) const = 0;
  virtual std::string ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) const = 0;
  virtual bool SectionExists(std::string_view Section) const = 0;
  virtual bool ValueExists(std::string_view Section, std::string_view Ident) const = 0;
  virtual void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) = 0;
  // Holds saving back over a batch of changes (EndUpdate saves and may raise); the default does
  // nothing.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// Sections are subkeys of one registry key, idents string values in them; every change is saved at
// once (or at the end of a batch). Registry failures raise ERegistryException.
class TRegistryStore : public TStore {
 public:
  // Opens KeyPath below the hive's root (HKEY_CURRENT_USER), creating it when missing.
  explicit TRegistryStore(std::string_view KeyPath);  // on UserRegistry()
  TRegistryStore(TRegistryHive& Hive, std::string_view KeyPath);
  ~TRegistryStore() override;

  std::string GetFileName() const override;
  void DeleteKey(std::string_view Section, std::string_view Ident) override;
  void EraseSection(std::string_view Section) override;
  void UpdateFile() override {}
  void ReadSection(std::string_view Section, IStringList& Strings) const override;
  void ReadSections(IStringList& Strings) const override;
  std::string ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) const override;
  bool SectionExists(std::string_view Section) const override;
  bool ValueExists(std::string_view Section, std::string_view Ident) const override;
  void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) override;
  void BeginUpdate() override;
  void EndUpdate() override;

 private:
  TRegistryHive& FHive;
  std::unique_ptr<TRegistryIniFile> FIni;
};

class TConfigStore {
 public:
  // A registry store on KeyPath.
  explicit TConfigStore(std::string_view KeyPath);
  explicit TConfigStore(std::unique_ptr<TStore> Store);
  virtual ~TConfigStore() = default;
  TConfigStore(const TConfigStore&) = delete;
  TConfigStore& operator=(const TConfigStore&) = delete;

  TStore& Store() const noexcept { return *FStore; }
  // Frees the current back end and takes the new one.
  void SetStore(std::unique_ptr<TStore> Store);

  virtual void DeleteKey(std::string_view Section, std::string_view Ident) { FStore->DeleteKey(Section, Ident); }
  virtual void EraseSection(std::string_view Section) { FStore->EraseSection(Section); }
  virtual void UpdateFile() { FStore->UpdateFile(); }
  virtual void ReadSection(std::string_view Section, IStringList& Strings) const {
    FStore->ReadSection(Section, Strings);
  }
  virtual void ReadSections(IStringList& Strings) const { FStore->ReadSections(Strings); }
  virtual std::string ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) const {
    return FStore->ReadString(Section, Ident, Default);
  }
  virtual void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
    FStore->WriteString(Section, Ident, Value);
  }

  // An empty or unreadable text gives Default; the Boolean words of TextToBool otherwise.
  bool ReadBool(std::string_view Section, std::string_view Ident, bool Default) const;
  // "True" or "False".
  void WriteBool(std::string_view Section, std::string_view Ident, bool Value);
  // Text that is not a number ("." is the decimal separator) gives Default.
  double ReadFloat(std::string_view Section, std::string_view Ident, double Default) const;
  // General notation with up to 15 significant digits.
  void WriteFloat(std::string_view Section, std::string_view Ident, double Value);
  // Appends "name=value" for each value of the section in the store's order; Strings is not cleared.
  void ReadSectionValues(std::string_view Section, IStringList& Strings) const;
  // Replaces the section by the lines: the text before the first "=" is the name, the rest the value
  // (a line without "=" is a name with an empty value). Without Strings the section is only erased.
  void WriteSectionValues(std::string_view Section, const IStringList* Strings);
  // Reads every listed property of Instance (in the order of their names) that is stored, or all
  // of them with AllProperties, from the value of its name, the current value being the default.
  // Values that do not convert leave their properties as they are and are reported together in
  // one error notice; the other properties are still read.
  void ReadObject(TPersistent& Instance, std::string_view Section, bool AllProperties);
  void WriteObject(const TPersistent& Instance, std::string_view Section, bool AllProperties);

 private:
  std::unique_ptr<TStore> FStore;
};

}  // namespace iw
