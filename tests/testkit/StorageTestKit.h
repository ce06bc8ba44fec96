// What the storage tests share: a private data folder, a manual timer pool, documents made to
// order, a delegate that records what its storages tell it, a simple thumbnail renderer, the main
// loop pumped until something happens, running a check as a user without privileges, and taking
// back what a test put in the desktop's trash.
#pragma once

#include <gio/gio.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestKit.h"
#include "TrashKit.h"
#include "foundation/ClassEx.h"
#include "foundation/Timers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/MapSlides.h"
#include "model/filers/IWFilers.h"
#include "model/filers/SlidesFilers.h"
#include "model/format/IwdxArchivers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"
#include "platform/Clock.h"
#include "platform/GLibMemory.h"
#include "platform/MainLoop.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"
#include "storage/ThumbnailManagers.h"

namespace iwtest {

// Bytes that deflate cannot shrink, as picture files are.
inline std::string NoiseBytes(size_t Size, uint32_t Seed) {
  std::string S(Size, '\0');
  for (char& C : S) {
    Seed = Seed * 1664525u + 1013904223u;
    C = static_cast<char>(Seed >> 24);
  }
  return S;
}

// A zip archive of stored (not deflated) entries, written byte by byte: fast for many entries, and
// the names are taken as they stand.
inline std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& Entries) {
  auto U16 = [](std::string& S, unsigned V) { S += char(V & 0xFF), S += char((V >> 8) & 0xFF); };
  auto U32 = [&](std::string& S, uint32_t V) { U16(S, V & 0xFFFF), U16(S, V >> 16); };
  std::string Out, Central;
  for (const auto& [Name, Data] : Entries) {
    const uint32_t Offset = static_cast<uint32_t>(Out.size());
    const uint32_t Crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uInt>(Data.size())));
    const uint32_t Size = static_cast<uint32_t>(Data.size());
    U32(Out, 0x04034b50), U16(Out, 20), U16(Out, 0), U16(Out, 0), U16(Out, 0), U16(Out, 0x21);
    U32(Out, Crc), U32(Out, Size), U32(Out, Size), U16(Out, unsigned(Name.size())), U16(Out, 0);
    Out += Name + Data;
    U32(Central, 0x02014b50), U16(Central, 20), U16(Central, 20), U16(Central, 0), U16(Central, 0);
    U16(Central, 0), U16(Central, 0x21), U32(Central, Crc), U32(Central, Size), U32(Central, Size);
    U16(Central, unsigned(Name.size())), U16(Central, 0), U16(Central, 0), U16(Central, 0), U16(Central, 0);
    U32(Central, 0x20), U32(Central, Offset);
    Central += Name;
  }
  const uint32_t CentralOffset = static_cast<uint32_t>(Out.size());
  Out += Central;
  U32(Out, 0x06054b50), U16(Out, 0), U16(Out, 0), U16(Out, unsigned(Entries.size())),
      U16(Out, unsigned(Entries.size()));
  U32(Out, static_cast<uint32_t>(Central.size())), U32(Out, CentralOffset), U16(Out, 0);
  return Out;
}

// A picture key: 40 lower-case hexadecimal digits made from N.
inline std::string PictureKey(int N) {
  std::string K = iw::IntToHex((static_cast<uint64_t>(N) * 2654435761u + 1) & 0xFFFFFFFFu, 8);
  for (char& C : K) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return std::string(32, 'a') + K;
}

// Runs the main context until Done answers true or TimeoutMs passed; true when Done did.
inline bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 3000) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > End) return false;
    iw::ProcessPendingCalls();
    ::usleep(2000);
  }
  return true;
}

// Runs the main context for a while.
inline void PumpFor(int Ms) {
  PumpUntil([] { return false; }, Ms);
}

// Runs Check with the file permissions of the user "nobody" when the tests run as root (whom no
// permission stops), else as it is; the exit code of Check (0 for success). Only this thread's
// file-system identity changes: setfsuid is per thread, and leaving uid 0 drops the file
// capabilities with it. No child process: a fork of this process, whose folder watches and queues
// run on other threads, could inherit a lock one of them held and wait for it for ever.
inline int RunUnprivileged(const std::function<int()>& Check) {
  if (::geteuid() != 0) return Check();
  constexpr unsigned Nobody = 65534;
  ::setfsgid(Nobody);
  ::setfsuid(Nobody);
  int Code = 90;
  // setfsuid answers the identity it replaces: asking again shows whether the change took.
  if (static_cast<unsigned>(::setfsuid(Nobody)) == Nobody) {
    try {
      Code = Check();
    } catch (...) {
      Code = 92;
    }
  }
  ::setfsuid(0);
  ::setfsgid(0);
  return Code;
}

// A file system of Size bytes (tmpfs) mounted on Folder while the object lives, where the machine
// allows it (the tests run as root); callers skip when Mounted() is false.
class TSmallDisk {
 public:
  TSmallDisk(std::string Folder, size_t Size) : FFolder(std::move(Folder)) {
    FMounted = ::mount("tmpfs", FFolder.c_str(), "tmpfs", 0, ("size=" + std::to_string(Size)).c_str()) == 0;
  }
  ~TSmallDisk() {
    if (!FMounted) return;
    iw::FlushWorkFolderDeletions();
    ::umount2(FFolder.c_str(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;
  bool Mounted() const noexcept { return FMounted; }
  // Writes a file that leaves about Left bytes free.
  void FillLeaving(size_t Left) const {
    struct statvfs Vfs {};
    ASSERT_EQ(::statvfs(FFolder.c_str(), &Vfs), 0);
    const size_t Free = static_cast<size_t>(Vfs.f_bavail) * Vfs.f_frsize;
    ASSERT_GT(Free, Left);
    WriteFile(FFolder + "/filler", std::string(Free - Left, 'f'));
  }

 private:
  std::string FFolder;
  bool FMounted = false;
};

// Records the news a storage gives its owner.
class TRecordingDelegate : public iw::IMindMapStorageDelegate {
 public:
  std::vector<std::string> Events;
  std::function<void(iw::TMindMapStorage&)> OnClosed;

  void StorageClosed(iw::TMindMapStorage& S) override {
    Events.push_back("closed " + S.GetTitle());
    if (OnClosed) OnClosed(S);
  }
  void StorageStateChanged(iw::TMindMapStorage& S) override {
    Events.push_back(std::string(S.GetState() == iw::TStorageState::ssFileMissing ? "missing " : "ready ") +
                     S.GetTitle());
  }
  void StorageChangedExternally(iw::TMindMapStorage& S) override { Events.push_back("changed " + S.GetTitle()); }
  void StorageLinksChanged(iw::TMindMapStorage& S) override { Events.push_back("links " + S.GetTitle()); }
  int Count(const std::string& Event) const {
    return static_cast<int>(std::count(Events.begin(), Events.end(), Event));
  }
};

// A renderer that fills the picture with a colour made from the map's topic count, and counts calls.
struct TTestRenderer {
  int Calls = 0;
  static uint32_t ColorFor(const iw::TMindMap& Map) {
    return 0xFF000000u | (static_cast<uint32_t>(Map.GetNodeCount()) * 0x102030u & 0xFFFFFFu);
  }
  void Install() {
    iw::SetDocumentThumbnailRenderer([this](const iw::TMindMap& Map, iw::TPixelSize Size) {
      ++Calls;
      return iw::TRasterImage(Size.Width, Size.Height, ColorFor(Map));
    });
  }
  ~TTestRenderer() { iw::SetDocumentThumbnailRenderer(nullptr); }
};

// A private data folder (work folders, thumbnails), the native format and styles, and a timer pool
// driven by hand.
class TStorageTest : public testing::Test {
 protected:
  void SetUp() override {
    iw::InstallNativeFormat();
    if (iw::StyleManager().GetStyleSheetCount() == 0) iw::RegisterBuiltInStyles();
    iw::RestartTimerPool(iw::TTimerPoolClock::tpcManual);
    std::filesystem::create_directories(Data.Path());
    Docs = Dir.File("docs");
    std::filesystem::create_directories(Docs);
  }
  void TearDown() override { iw::RestartTimerPool(iw::TTimerPoolClock::tpcManual); }

  // Advances the clock by Ms and lets the pool fire what is due then.
  void Elapse(uint32_t Ms) {
    Clock.Advance(Ms);
    iw::TimerPool()->Tick();
  }

  std::string Doc(std::string_view Name) const { return Docs + "/" + std::string(Name); }

  // Writes a document: the map XML of a map with Topics topics, a picture element per key (the
  // picture files hold Pictures[key]) and Slides slides.
  struct TDocumentSpec {
    int Topics = 3;
    std::vector<std::pair<std::string, std::string>> Pictures;  // key, file bytes
    int Slides = 0;
    // Extra entries, name and bytes, added to the archive as they stand.
    std::vector<std::pair<std::string, std::string>> ExtraEntries;
  };
  void WriteDocument(const std::string& FileName, const TDocumentSpec& Spec) {
    iwtest::TTempDir Work;
    const std::string Images = Work.File("images");
    std::filesystem::create_directories(Images);
    iw::TMindMap Map;
    {
      iw::TMapUpdate Update(Map);
      Map.InitNew("Root", "", iw::TNewMapContent::nmCentralTheme);
      iw::TMindMapNode* Root = Map.GetCentralTheme(0);
      for (int I = 1; I < Spec.Topics; ++I)
        Map.NewNode(Root, {double(I) * 100, 0})->SetText("T" + std::to_string(I), iw::tfPlain);
      for (const auto& [Key, Bytes] : Spec.Pictures) {
        iwtest::WriteFile(Images + "/" + Key + ".png", Bytes);
        Root->AddImage(Key, "");
      }
    }
    iw::TMapSlides Slides(Map);
    const std::vector<iw::TMindMapNode*> Shown{Map.GetCentralTheme(0)};
    for (int I = 0; I < Spec.Slides; ++I) Slides.AddSlide()->Capture(&Shown);
    iw::SaveUtf8File(Work.File("mindmap.xml"), Map.SaveToText(iw::TMindMapFormatKind::mfkNative));
    std::string SlidesFile;
    if (Spec.Slides > 0) {
      SlidesFile = Work.File("slides.xml");
      iw::TSlidesFiler::SaveToFile(Slides, SlidesFile);
    }
    std::vector<std::string> Keys;
    for (const auto& [Key, Bytes] : Spec.Pictures) Keys.push_back(Key);
    iw::TIwdxArchiveWriter::WriteArchiveFiles(
        FileName, Work.File("mindmap.xml"), [&](const std::string& K) { return Images + "/" + K + ".png"; }, Keys,
        SlidesFile);
    if (!Spec.ExtraEntries.empty()) AddRawEntries(FileName, Spec.ExtraEntries);
  }

  // The map text of the document FileName with its format version raised to 4, as a newer version
  // of the program writes it.
  static std::string NewerVersionMapXml(const std::string& FileName) {
    std::string Xml;
    EXPECT_TRUE(iw::TZipArchiveReader::OpenFile(FileName)->ReadEntry(iw::IwdxMapEntry, Xml));
    const size_t P = Xml.find("doc-version=\"3\"");
    EXPECT_NE(P, std::string::npos);
    if (P != std::string::npos) Xml[P + 13] = '4';
    return Xml;
  }

  // Adds entries to an archive as they stand, names unchecked (as other tools might write them).
  static void AddRawEntries(const std::string& FileName,
                            const std::vector<std::pair<std::string, std::string>>& Entries) {
    int Error = 0;
    zip_t* Zip = zip_open(FileName.c_str(), 0, &Error);
    ASSERT_NE(Zip, nullptr);
    for (const auto& [Name, Bytes] : Entries) {
      zip_source_t* Source = zip_source_buffer(Zip, Bytes.data(), Bytes.size(), 0);
      ASSERT_GE(zip_file_add(Zip, Name.c_str(), Source, ZIP_FL_ENC_UTF_8), 0) << Name;
    }
    ASSERT_EQ(zip_close(Zip), 0);
  }

  iwtest::TTempDir Dir;
  iwtest::TTempDir Data;
  iwtest::TScopedEnv DataHome{"XDG_DATA_HOME", Data.Path().c_str()};
  iw::TManualClock Clock{1000};
  std::string Docs;
};

}  // namespace iwtest
