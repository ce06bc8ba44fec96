// The form-state store: for every form that asks, its last normal bounds and named values of its
// own choosing, kept in memory by a key (a name the caller gives, else the form's class name) and
// written to and read from the registry below "\FormStore" of the settings root, one subkey per
// state. The settings store loads it once at start-up and saves it once at exit; forms call it
// from their create and close handlers.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Containr.h"

namespace iw {

class TCustomForm;
class TDictionary;
class TRegistry;

// A form's named values, offered by forms that implement it: the store fills the form from a
// dictionary and asks the form for one.
class ICustomFormState {
 public:
  virtual ~ICustomFormState() = default;
  virtual void GetCustomFormStateAsDictionary(TDictionary& Dictionary) = 0;
  virtual void SetCustomFormStateAsDictionary(const TDictionary& Dictionary) = 0;
};

// Registry value names of a state's bounds.
namespace formstore {
inline constexpr std::string_view Left = "Left";
inline constexpr std::string_view Top = "Top";
inline constexpr std::string_view Width = "Width";
inline constexpr std::string_view Height = "Height";
// A subkey of a state that holds the named values whose names are one of the four above, so that
// they cannot overwrite the bounds.
inline constexpr std::string_view CustomValues = "CustomValues";
// The published string property that receives the whole text of the named values.
inline constexpr std::string_view CustomFormState = "CustomFormState";
}  // namespace formstore

class TFormState {
 public:
  explicit TFormState(std::string_view AName) : Name(AName) {}

  // The named values: "name=value" lines, each ended by CR LF; empty when there are none.
  std::string CustomState;
  int Height = 0;
  int Left = 0;
  std::string Name;
  // The form had a sizeable border at its last save or restore.
  bool Sizeable = false;
  int Top = 0;
  int Width = 0;

  // Reads the open key of Registry: missing or unreadable bounds read as 0; registry errors while
  // reading the named values end that step silently.
  void LoadFromRegistry(TRegistry& Registry);
  // Writes into the open key: Left and Top always, Width and Height only for a sizeable form, one
  // string value per line with "=" (text before the first "=" is the name).
  void SaveToRegistry(TRegistry& Registry) const;
};

// Sorted by Name, compared ignoring ASCII case; owns its states.
class TFormStateList : public TCollection<TFormState, std::string_view> {
 public:
  TFormStateList();

 protected:
  std::string_view GetKey(TFormState* Item) const override { return Item->Name; }
  int Compare(const std::string_view& A, const std::string_view& B) const override;
};

class TFormStateStore {
 public:
  TFormStateStore();
  TFormStateStore(const TFormStateStore&) = delete;
  TFormStateStore& operator=(const TFormStateStore&) = delete;

  int Count() const { return FList.Count(); }
  const TFormState& State(int Index) const { return *FList.Get(Index); }

  // The key is Name when it is not empty, else the form's class name; Form may be nil when Name
  // is given. FindState answers nullptr when there is no state of the key.
  TFormState* FindState(const TCustomForm* Form, std::string_view Name = {}) const;
  TFormState& FindOrAddState(const TCustomForm* Form, std::string_view Name = {});

  // Applies the stored bounds; false when there is no state or the stored place overlaps the
  // primary work area by 32 pixels or less in either direction (the form is then left alone).
  bool RestoreFormBounds(TCustomForm& Form, std::string_view Name = {});
  // Keeps the form's bounds while its window state is normal.
  void SaveFormBounds(TCustomForm& Form, std::string_view Name = {});
  // True when a state exists; a form that implements ICustomFormState then gets its values.
  bool RestoreCustomState(TCustomForm& Form, std::string_view Name = {});
  // Finds or adds the state; a form that implements ICustomFormState replaces its values.
  void SaveCustomState(TCustomForm& Form, std::string_view Name = {});
  // Sets the form's published string property "CustomFormState" to the whole text of the values;
  // false, changing nothing, when there is no such property or no values.
  bool RestoreCustomFormStateProperty(TCustomForm& Form, std::string_view Name = {});
  // Values of states that belong to no form. Get fills Dictionary (replacing its content) and
  // answers true when the state exists; it leaves Dictionary alone otherwise.
  bool GetStateDictionary(std::string_view Name, TDictionary& Dictionary) const;
  void SetStateDictionary(std::string_view Name, const TDictionary& Dictionary);

  // Replaces the whole store by the subkeys of Registry's open key (which is open again after).
  void LoadFromRegistry(TRegistry& Registry);
  // Writes every state below Registry's open key; registry errors reach the caller.
  void SaveToRegistry(TRegistry& Registry) const;

 private:
  static std::string KeyOf(const TCustomForm* Form, std::string_view Name);
  TFormStateList FList;
};

// The program-wide store, made on first use.
TFormStateStore& FormStateStore();

}  // namespace iw
