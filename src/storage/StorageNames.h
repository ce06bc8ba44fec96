// The names the document storage gives its folders and files on disk, in one place.
#pragma once

#include <string_view>

namespace iw::storagenames {

// Below the data folder of settings version 2: the work folders of open documents (emptied at every
// start) and the thumbnail folders of the providers.
inline constexpr std::string_view ProvidersCacheFolder = ".cache/providers/";
inline constexpr std::string_view ThumbnailsCacheFolder = ".cache/thumbnails/";
// The search caches of the providers: one folder per provider holding the cache file; a damaged
// cache file is set aside under its name with the suffix.
inline constexpr std::string_view SearchCacheFolder = ".cache/search/";
inline constexpr std::string_view SearchCacheFile = "documents.cache";
inline constexpr std::string_view DamagedFileSuffix = ".damaged";
// A work folder is this prefix and the smallest free number.
inline constexpr std::string_view WorkFolderPrefix = "iwdx_";
// Work folders of closed documents wait here while they are deleted.
inline constexpr std::string_view WorkTrashFolder = ".trash/";
// The recovery files of documents with unsaved changes, kept across starts (never emptied at a
// start): one file per document, named after a hash of its path.
inline constexpr std::string_view RecoveryFolder = "Recovery/";
inline constexpr std::string_view RecoveryFileExtension = ".iwrecovery";

// Inside a work folder.
inline constexpr std::string_view WorkMapFile = "mindmap.xml";
inline constexpr std::string_view WorkSlidesFile = "slides.xml";
inline constexpr std::string_view WorkImagesFolder = "images";
// The folder of the document's pictures inside the archive, compared ignoring case.
inline constexpr std::string_view ArchiveImagesFolder = "images";

// Inside a thumbnail folder: the last use of each picture.
inline constexpr std::string_view ThumbnailAccessFile = "access.txt";
inline constexpr std::string_view ThumbnailFileExt = ".png";

// The native document extension, given to duplicates and new documents.
inline constexpr std::string_view DocumentExt = ".iwdx";

// Provider names of the program's own providers.
inline constexpr std::string_view DocumentsProviderName = "#documents";
// A folder provider before its maker names it.
inline constexpr std::string_view UnnamedExternalProvider = "External";

}  // namespace iw::storagenames
