// iwdev archive-list, archive-cat and archive-write: the document archive reader and writer on
// files from outside.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "IwDev.h"
#include "model/format/IwdxArchivers.h"

namespace {

using namespace iw;

std::string UtcTime(time_t T) {
  struct tm Tm {};
  gmtime_r(&T, &Tm);
  char Buf[32];
  std::strftime(Buf, sizeof Buf, "%Y-%m-%dT%H:%M:%SZ", &Tm);
  return Buf;
}

// One line per entry: name, unpacked size, packed size, method, time (UTC), host system and
// attributes in hexadecimal, separated by tabs.
int ArchiveList(const iwdev::TArgs& Args) {
  if (Args.size() != 1) return iwdev::UsageError("archive-list");
  try {
    auto Reader = TZipArchiveReader::OpenFile(Args[0]);
    for (int I = 0; I < Reader->GetEntryCount(); ++I) {
      const TZipEntryInfo& E = Reader->GetEntry(I);
      std::printf("%s\t%llu\t%llu\t%u\t%s\t%u\t%08x\n", E.Name.c_str(), static_cast<unsigned long long>(E.Size),
                  static_cast<unsigned long long>(E.CompressedSize), E.Method, UtcTime(E.Modified).c_str(), E.OpSys,
                  E.Attributes);
    }
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
  return 0;
}

int ArchiveCat(const iwdev::TArgs& Args) {
  if (Args.size() != 2) return iwdev::UsageError("archive-cat");
  try {
    auto Reader = TZipArchiveReader::OpenFile(Args[0]);
    std::string Data;
    if (!Reader->ReadEntry(Args[1], Data)) {
      std::fprintf(stderr, "no entry \"%s\"\n", Args[1].c_str());
      return 1;
    }
    std::fwrite(Data.data(), 1, Data.size(), stdout);
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
  return 0;
}

// The image store is a folder of key + ".png" files; "-" stands for no slides file.
int ArchiveWrite(const iwdev::TArgs& Args) {
  if (Args.size() < 4) return iwdev::UsageError("archive-write");
  struct TFolderStore {
    std::string Folder;
    std::string GetFileName(const std::string& Key) const { return Folder + "/" + Key + ".png"; }
  } Store{Args[2]};
  const std::vector<std::string> Keys(Args.begin() + 4, Args.end());
  try {
    TIwdxArchiveWriter::WriteArchive(Args[0], Args[1], Store, Keys, Args[3] == "-" ? std::string() : Args[3]);
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
  return 0;
}

iwdev::TRegister RegList("archive-list", "ARCHIVE", ArchiveList);
iwdev::TRegister RegCat("archive-cat", "ARCHIVE ENTRY", ArchiveCat);
iwdev::TRegister RegWrite("archive-write", "ARCHIVE MAPXML IMAGEFOLDER SLIDES|- [KEY...]", ArchiveWrite);

}  // namespace
