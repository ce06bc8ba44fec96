// The document side of an editor window until the storage-bound editor control takes it over: the
// open storage of one document, the map loaded from it into a viewer with its slides, and the
// commit that writes the map back. Saving never asks: it writes only when a storage is open, the
// view is not read-only and the map is modified.
#pragma once

#include <memory>
#include <string>

namespace iw {

class TMapSlides;
class TMindMapProvider;
class TMindMapStorage;
class TMindMapViewer;

class TEditorDocument {
 public:
  explicit TEditorDocument(TMindMapViewer& Viewer);
  // Closes the document without committing it (the owner commits first).
  ~TEditorDocument();
  TEditorDocument(const TEditorDocument&) = delete;
  TEditorDocument& operator=(const TEditorDocument&) = delete;

  // Commits and closes the open document, then opens Path through Provider into a fresh work
  // folder and loads its map and slides into the viewer, centred. On failure the viewer shows no
  // document, nothing of the file is touched, and the error is raised.
  void Open(TMindMapProvider& Provider, const std::string& Path);
  // Writes the modified map back into its document file; true when it wrote. A failed write keeps
  // the map modified and is raised.
  bool CommitChanges();
  // Frees the storage (its work folder goes) and clears the map; nothing is written.
  void Close();

  TMindMapStorage* Storage() const noexcept { return FStorage.get(); }
  TMindMapProvider* Provider() const noexcept;
  // The storage's path; "" without one.
  std::string DocumentPath() const;
  TMapSlides& Slides() const noexcept { return *FSlides; }

 private:
  TMindMapViewer& FViewer;
  std::unique_ptr<TMapSlides> FSlides;
  std::unique_ptr<TMindMapStorage> FStorage;
};

}  // namespace iw
