// The documents visited in one editor control (back and forward stacks), the program's list of
// recently used documents with its file "navigation-history.xml", and the editor state that
// remembers which element was selected in a visited document.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/filers/IWFilers.h"

namespace iw {

class TMindMap;

// One visited document: its provider's name, its path and, optionally, the selection in it.
class IStorageHistoryPoint {
 public:
  virtual ~IStorageHistoryPoint() = default;
  virtual const TSelectionParcel* GetEditorState() const = 0;
  virtual const std::string& GetPath() const = 0;
  virtual const std::string& GetProviderName() const = 0;
  // Other is given and names the same provider (ignoring case) and the same path.
  virtual bool IsSameDocument(const IStorageHistoryPoint* Other) const = 0;
  // The named provider is registered and reports the document as existing.
  virtual bool DocumentExists() const = 0;
  virtual void SetEditorState(std::unique_ptr<TSelectionParcel> Parcel) = 0;
  virtual void SetPath(std::string Path) = 0;
  virtual void SetProviderName(std::string Name) = 0;
};
using TStorageHistoryPointRef = std::shared_ptr<IStorageHistoryPoint>;

class TStorageHistoryList {
 public:
  static constexpr int MaxStackCount = 32;
  static constexpr int MaxRecentCount = 20;

  void Clear() noexcept { FItems.clear(); }
  int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
  const TStorageHistoryPointRef& GetItem(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  // Nil when empty.
  TStorageHistoryPointRef Last() const { return FItems.empty() ? nullptr : FItems.back(); }
  // Raises ZADIzuzaVevudurov "Invalid history stack operation" when empty.
  TStorageHistoryPointRef Pop();
  // Appends; the oldest points go beyond 32.
  void Push(TStorageHistoryPointRef Point);
  // Only the first 20 stay.
  void Trim();
  // Drops every point whose document no longer exists.
  void RemoveMissing();
  // Reads the recent-documents file (nothing when it is missing; a damaged file reports its error
  // through the application's handler and keeps the points read before it).
  void LoadFromFile(const std::string& FileName);
  // Writes it atomically; errors leave to the caller.
  void SaveToFile(const std::string& FileName) const;

 protected:
  std::vector<TStorageHistoryPointRef> FItems;
};

class TStorageHistoryStack : public TStorageHistoryList {};

class TRecentStorageList : public TStorageHistoryList {
 public:
  // Moves the point's document to the front (one entry per document), at most 20 kept.
  void AddRecent(TStorageHistoryPointRef Point);
};

class TStorageHistoryManager {
 public:
  static TStorageHistoryPointRef CreatePoint(std::string ProviderName, std::string Path);
  // The program's list of recently used documents.
  static TRecentStorageList& GetRecentList();
  static bool IsEmptyPoint(const IStorageHistoryPoint* Point) noexcept;

  bool Navigating = false;
  TStorageHistoryStack BackStack;
  TStorageHistoryStack ForwardStack;
  // The editor opens the point.
  std::function<void(const TStorageHistoryPointRef& Point)> OnNavigate;

  bool CanGoBack();
  bool CanGoForward();
  // Current (the shown document) goes on the other stack; raise "Invalid history stack operation"
  // when nothing is left to go to.
  void Back(const TStorageHistoryPointRef& Current);
  void Forward(const TStorageHistoryPointRef& Current);
  // A visit other than by navigation: the forward history goes; Point (the document left) is
  // pushed unless it is empty.
  void RecordVisit(const TStorageHistoryPointRef& Point);
  void Navigate(const TStorageHistoryPointRef& Point);
  // Called from OnNavigate during Back or Forward when the editor could not leave the document it
  // shows (its changes were not saved): the step is taken back, both stacks as they were before it.
  void CancelStep() noexcept { FStepCancelled = true; }

 private:
  static void PruneMissing(TStorageHistoryStack& Stack);
  void Step(TStorageHistoryStack& From, TStorageHistoryStack& To, const TStorageHistoryPointRef& Current);

  bool FStepCancelled = false;
};

// The selection of a visited document, topics named by their index in the map.
class TEditorStateWriter : public TSelectionParcelWriter {
 public:
  using TSelectionParcelWriter::TSelectionParcelWriter;

 protected:
  int IdOf(const TMindMapNode* Topic) const override;
};

class TEditorStateReader : public TSelectionParcelReader {
 public:
  using TSelectionParcelReader::TSelectionParcelReader;

 protected:
  TMindMapNode* NodeById(int Id) const override;
};

}  // namespace iw
