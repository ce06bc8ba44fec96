// Typed settings over the registry or another back end.
#include "foundation/CfgStore.h"

#include "foundation/HVStrUtils.h"
#include "foundation/PropInfo.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

namespace iw {

namespace {
// Holds the store's saving back for a batch. Commit ends it and lets a failed save raise; a batch
// left by an exception ends quietly, so that the first error is the one reported.
class TStoreBatch {
 public:
  // If BeginUpdate throws, the object was never constructed and its destructor does not run, so no
  // EndUpdate is made without its BeginUpdate.
  explicit TStoreBatch(TStore& Store) : FStore(Store) { FStore.BeginUpdate(); }
  ~TStoreBatch() {
    if (FDone) return;
    try {
      FStore.EndUpdate();
    } catch (...) {
      // The exception that left the batch is the one its catcher reports.
    }
  }
  TStoreBatch(const TStoreBatch&) = delete;
  TStoreBatch& operator=(const TStoreBatch&) = delete;
  void Commit() {
    // Set before EndUpdate, not after: when the save throws, the destructor then runs during
    // unwinding and must not end the same update a second time.
    FDone = true;
    FStore.EndUpdate();
  }

 private:
  TStore& FStore;
  bool FDone = false;
};

// Replaces whatever the caller's list held, so an empty Names leaves an empty list.
void Fill(IStringList& Strings, const std::vector<std::string>& Names) {
  Strings.Clear();
  for (const std::string& N : Names) Strings.Add(N);
}
}  // namespace

// --- TRegistryStore

TRegistryStore::TRegistryStore(std::string_view KeyPath) : TRegistryStore(UserRegistry(), KeyPath) {}

TRegistryStore::TRegistryStore(TRegistryHive& Hive, std::string_view KeyPath) : FHive(Hive) {
  // CreateKey is tried only when the key is missing, and FIni is built only once one of the two
  // calls has succeeded.
  if (!FHive.KeyExists(KeyPath) && !FHive.CreateKey(KeyPath))
    throw ERegistryException(Format("Failed to create key %s", KeyPath));
  FIni = std::make_unique<TRegistryIniFile>(FHive, std::string(KeyPath));
}

TRegistryStore::~TRegistryStore() = default;

std::string TRegistryStore::GetFileName() const {
  return FIni->FileName();
}

void TRegistryStore::DeleteKey(std::string_view Section, std::string_view Ident) {
  FIni->DeleteKey(Section, Ident);
}

void TRegistryStore::EraseSection(std::string_view Section) {
  FIni->EraseSection(Section);
}

void TRegistryStore::ReadSection(std::string_view Section, IStringList& Strings) const {
  Fill(Strings, FIni->ReadSection(Section));
}

void TRegistryStore::ReadSections(IStringList& Strings) const {
  Fill(Strings, FIni->ReadSections());
}

std::string TRegistryStore::ReadString(std::string_view Section, std::string_view Ident,
                                       std::string_view Default) const {
  return FIni->ReadString(Section, Ident, Default);
}

bool TRegistryStore::SectionExists(std::string_view Section) const {
  return FIni->SectionExists(Section);
}

bool TRegistryStore::ValueExists(std::string_view Section, std::string_view Ident) const {
  return FIni->ValueExists(Section, Ident);
}

void TRegistryStore::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
  FIni->WriteString(Section, Ident, Value);
}

// The update is opened on the hive, not on this store's key, so it is not limited to the section
// being written.
void TRegistryStore::BeginUpdate() {
  FHive.BeginUpdate();
}

void TRegistryStore::EndUpdate() {
  FHive.EndUpdate();
}

// --- TConfigStore

TConfigStore::TConfigStore(std::string_view KeyPath) : FStore(std::make_unique<TRegistryStore>(KeyPath)) {}

TConfigStore::TConfigStore(std::unique_ptr<TStore> Store) : FStore(std::move(Store)) {}

// The previous store is released here. A batch keeps a reference to the store it began on, so the
// store must not be replaced while one is open.
void TConfigStore::SetStore(std::unique_ptr<TStore> Store) {
  FStore = std::move(Store);
}

bool TConfigStore::ReadBool(std::string_view Section, std::string_view Ident, bool Default) const {
  std::string Text = ReadString(Section, Ident, "");
  bool Value = Default;
  // A missing entry and an empty one look alike here and both give Default. Unreadable text
  // returns Default rather than Value, which the failed parse may have touched.
  if (Text.empty() || !TryTextToBool(Text, Value)) return Default;
  return Value;
}

void TConfigStore::WriteBool(std::string_view Section, std::string_view Ident, bool Value) {
  WriteString(Section, Ident, BoolToText(Value));
}

double TConfigStore::ReadFloat(std::string_view Section, std::string_view Ident, double Default) const {
  // The default travels as text, so a missing entry is parsed just like a stored one; Default
  // itself is returned only when the text is no number.
  std::string Text = ReadString(Section, Ident, FloatToStr(Default));
  double Value = 0;
  return TryStrToFloat(Text, Value) ? Value : Default;
}

void TConfigStore::WriteFloat(std::string_view Section, std::string_view Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

// Appends to Strings without clearing it, unlike ReadSection on the registry store.
void TConfigStore::ReadSectionValues(std::string_view Section, IStringList& Strings) const {
  TIStringList Names;
  ReadSection(Section, Names);
  for (int I = 0; I < Names.GetCount(); ++I) {
    std::string Name = Names.GetString(I);
    Strings.Add(Format("%s=%s", Name, ReadString(Section, Name, "")));
  }
}

// A null Strings skips the loop, so the section is erased and left empty.
void TConfigStore::WriteSectionValues(std::string_view Section, const IStringList* Strings) {
  TStoreBatch Batch(*FStore);
  // Erasing first removes entries that the new list no longer names. An exception later in the
  // loop does not bring them back, since the batch only ends the update.
  EraseSection(Section);
  for (int I = 0; Strings && I < Strings->GetCount(); ++I) {
    std::string Line = Strings->GetString(I);
    // Only the first '=' splits the line: "Path=a=b" stores "a=b" under "Path". A line without one
    // becomes a name with an empty value.
    size_t Eq = Line.find('=');
    if (Eq == std::string::npos)
      WriteString(Section, Line, "");
    else
      WriteString(Section, Line.substr(0, Eq), Line.substr(Eq + 1));
  }
  Batch.Commit();
}

void TConfigStore::ReadObject(TPersistent& Instance, std::string_view Section, bool AllProperties) {
  TObjectAccess Access;
  std::string Errors;
  // Messages are gathered, separated by a blank line, and shown as one notice after the loop, so a
  // property that reports an error does not keep the later ones from being read.
  Access.OnError = [&Errors](const std::string& Message) {
    if (!Errors.empty()) Errors += "\n\n";
    Errors += Message;
  };
  Access.SetInstance(&Instance);
  for (int I = 0; I < Access.Count(); ++I) {
    if (!AllProperties && !Access.IsStored(I)) continue;
    const std::string Current = Access.GetValue(I);
    // The current text serves as the default, so a property without an entry compares equal below
    // and stays untouched.
    const std::string Text = ReadString(Section, Access.GetPropName(I), Current);
    // setting a value to its own text could still change it (a double through 15 digits)
    if (Text != Current) Access.SetValue(I, Text);
  }
  if (!Errors.empty()) ShowNotice(TNoticeKind::nkError, Errors);
}

void TConfigStore::WriteObject(const TPersistent& Instance, std::string_view Section, bool AllProperties) {
  TObjectAccess Access;
  // SetInstance takes a non-const pointer; the loop below only queries the object and sets
  // nothing.
  Access.SetInstance(const_cast<TPersistent*>(&Instance));
  TStoreBatch Batch(*FStore);
  for (int I = 0; I < Access.Count(); ++I) {
    // Skipped properties keep any entry they already have, because the section is not erased
    // first.
    if (!AllProperties && !Access.IsStored(I)) continue;
    WriteString(Section, Access.GetPropName(I), Access.GetValue(I));
  }
  Batch.Commit();
}

}  // namespace iw
