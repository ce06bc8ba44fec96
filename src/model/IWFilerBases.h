// The bases of map readers and writers and the abstract filer factory through which the map gets
// them: a read driver that brackets every format's reading with the same prologue and epilogue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class TCrossLink;
class TMindMap;
class TMindMapNode;
class TNodeGroup;

class TIWMindMapFilerBase {
 public:
  explicit TIWMindMapFilerBase(TMindMap& Map) : FMap(Map) {}
  TIWMindMapFilerBase(const TIWMindMapFilerBase&) = delete;
  TIWMindMapFilerBase& operator=(const TIWMindMapFilerBase&) = delete;
  virtual ~TIWMindMapFilerBase() = default;
  TMindMap& GetMap() const noexcept { return FMap; }

 protected:
  TMindMap& FMap;
};

class TIWMindMapReaderBase : public TIWMindMapFilerBase {
 public:
  // The base keeps the map only; readers of text keep or parse Text.
  TIWMindMapReaderBase(TMindMap& Map, std::string_view Text);

  virtual void ReadMap() = 0;
  virtual void ReadSelection(bool AsCentralThemes);

  // BeginRead, ReadMap, then EndRead also when ReadMap raises (the exception passes on).
  void Read();
  static void ReadSelectionIntoMap(TIWMindMapReaderBase& Reader, bool AsCentralThemes);

 protected:
  void BeginRead();
  void EndRead();
  // A topic in its loading state, appended to the map's topics, without parent.
  TMindMapNode* CreateTopic();
  // A cross link without ends, appended to the map's cross links.
  TCrossLink* CreateCrossLink();
  void RebuildCentralThemes();
  // Brings the branch visibility up to date, then ends the loading state of every topic from
  // index FirstNew on.
  void CompleteReadTopics(int FirstNew);
};

class TIWMindMapWriterBase : public TIWMindMapFilerBase {
 public:
  explicit TIWMindMapWriterBase(TMindMap& Map) : TIWMindMapFilerBase(Map) {}
  virtual void WriteSelection() {}
  virtual void WriteMap(bool SelectedOnly, std::string& Text) = 0;
};

// How a factory makes a reader or writer of a registered class.
struct TReaderClass {
  std::function<std::unique_ptr<TIWMindMapReaderBase>(TMindMap& Map, std::string_view Text)> Create;
  // Whether the clipboard holds something this reader can paste; nil answers false.
  std::function<bool()> CanPaste;
};
struct TWriterClass {
  std::function<std::unique_ptr<TIWMindMapWriterBase>(TMindMap& Map)> Create;
};

class TIWFilerFactory {
 public:
  TIWFilerFactory() = default;
  TIWFilerFactory(const TIWFilerFactory&) = delete;
  TIWFilerFactory& operator=(const TIWFilerFactory&) = delete;
  virtual ~TIWFilerFactory() = default;

  virtual std::unique_ptr<TIWMindMapReaderBase> CreateClipboardReader(TMindMap& Map) = 0;
  virtual std::unique_ptr<TIWMindMapReaderBase> CreateReader(TMindMap& Map, std::string_view Text, uint8_t Kind) = 0;
  virtual std::unique_ptr<TIWMindMapWriterBase> CreateWriter(TMindMap& Map, uint8_t Kind) = 0;
  virtual void RegisterReader(TReaderClass Class, uint8_t Kind) = 0;
  virtual void RegisterWriter(TWriterClass Class, uint8_t Kind) = 0;
};

}  // namespace iw
