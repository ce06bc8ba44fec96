// The editor interface through which windows, explorers and services reach the map editor without
// knowing it, the program-wide current editor, and the hub that tells observers when an editor
// shows another document or a document file was moved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EnumSets.h"

namespace iw {

class TMindMapProvider;
class TMindMapStorage;

// What PrepareDocument does besides taking the focus. The sets named like the values let callers
// combine them.
enum class TPrepareStep : uint8_t { pdEditCentralTheme, pdNewDocument, pdSelectCentralTheme };
using TPrepareSteps = TEnumSet<TPrepareStep>;
// Start editing the central theme's text (when writable).
inline constexpr TPrepareSteps pdEditCentralTheme{TPrepareStep::pdEditCentralTheme};
// A new document: titled after its file, marked modified; implies pdEditCentralTheme.
inline constexpr TPrepareSteps pdNewDocument{TPrepareStep::pdNewDocument};
// Select the main central theme and scroll it into view.
inline constexpr TPrepareSteps pdSelectCentralTheme{TPrepareStep::pdSelectCentralTheme};

class IMindMapEditorInterface {
 public:
  virtual ~IMindMapEditorInterface() = default;
  // Ends pending text editing and saves a modified, writable document whose write lock it holds.
  virtual void CommitChanges() = 0;
  // The open document's provider and storage; nullptr when none is open.
  virtual TMindMapProvider* GetProvider() = 0;
  virtual TMindMapStorage* GetStorage() = 0;
  virtual void PrepareDocument(TPrepareSteps Steps) = 0;
  // Opens Path of Provider and selects the element with that id (may be empty); when the document
  // is already shown, only selects the element.
  virtual void OpenDocument(TMindMapProvider* Provider, const std::string& Path, const std::string& ElementId) = 0;
};

using IMindMapEditorInterfacePtr = std::shared_ptr<IMindMapEditorInterface>;

// The editor that is current when no editor is: does nothing and has no document.
class TNullEditorInterface : public IMindMapEditorInterface {
 public:
  void CommitChanges() override {}
  TMindMapProvider* GetProvider() override { return nullptr; }
  TMindMapStorage* GetStorage() override { return nullptr; }
  void PrepareDocument(TPrepareSteps) override {}
  void OpenDocument(TMindMapProvider*, const std::string&, const std::string&) override {}
};

// The program-wide current editor; never null (a null editor when none is current).
IMindMapEditorInterfacePtr CurrentEditor();
// Makes Editor current; nullptr makes a new null editor current.
void SetCurrentEditor(IMindMapEditorInterfacePtr Editor);
// Called by an editor that is going away: a null editor takes its place when it is current.
void ReleaseCurrentEditor(const IMindMapEditorInterface* Editor);

class TEditorObserversNexus;

// Hears editor news while it lives. Registers with a hub when made and unregisters when destroyed.
class TMindMapEditorObserver {
 public:
  // Storage is the editor's open storage after the change, nullptr when it closed its document.
  using TDocumentChangedEvent = std::function<void(IMindMapEditorInterface* Editor, TMindMapStorage* Storage)>;
  using TStorageMovedEvent = std::function<void(TMindMapStorage* Storage)>;

  // Registers with the program-wide hub EditorObservers().
  TMindMapEditorObserver();
  explicit TMindMapEditorObserver(TEditorObserversNexus& Hub);
  ~TMindMapEditorObserver();
  TMindMapEditorObserver(const TMindMapEditorObserver&) = delete;
  TMindMapEditorObserver& operator=(const TMindMapEditorObserver&) = delete;

  TDocumentChangedEvent OnDocumentChanged;
  TStorageMovedEvent OnStorageMoved;

 private:
  friend class TEditorObserversNexus;
  TEditorObserversNexus* FHub = nullptr;
};

// Forwards the news to the registered observers in registration order. A broadcast reaches the
// observers registered when it started, skipping any removed (or destroyed) meanwhile, so a handler
// may safely destroy observers. An exception from a handler ends the broadcast and reaches the
// sender.
class TEditorObserversNexus {
 public:
  TEditorObserversNexus() = default;
  ~TEditorObserversNexus();
  TEditorObserversNexus(const TEditorObserversNexus&) = delete;
  TEditorObserversNexus& operator=(const TEditorObserversNexus&) = delete;

  // Appends the observer unless it is already listed.
  void AddObserver(TMindMapEditorObserver* Observer);
  // Removes it; nothing when absent.
  void RemoveObserver(TMindMapEditorObserver* Observer);
  int Count() const noexcept { return static_cast<int>(FObservers.size()); }

  void NotifyDocumentChanged(IMindMapEditorInterface* Editor, TMindMapStorage* Storage);
  void NotifyStorageMoved(TMindMapStorage* Storage);

 private:
  struct TEntry {
    TMindMapEditorObserver* Observer;
    uint64_t Serial;  // tells a re-registered object at the same address apart
  };
  bool IsRegistered(const TEntry& E) const noexcept;
  std::vector<TEntry> FObservers;
  uint64_t FNextSerial = 1;
};

// The program-wide hub.
TEditorObserversNexus& EditorObservers();

}  // namespace iw
