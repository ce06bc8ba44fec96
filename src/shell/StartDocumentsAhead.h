// The first document the program is started with, read and parsed on a worker thread from the top
// of main while the toolkit, the settings and the window come up; its map is then read from the
// tree (StartMapReadAhead), or the map's reader takes the tree.
#pragma once

#include <string>
#include <vector>

namespace iw {

class TStartDocumentAhead {
 public:
  // Starts the worker for the first of Params when it is a document archive; nothing otherwise.
  explicit TStartDocumentAhead(const std::vector<std::string>& Params);
  // Waits for the worker and frees a tree nobody took (a start that handed its documents over).
  ~TStartDocumentAhead();
  TStartDocumentAhead(const TStartDocumentAhead&) = delete;
  TStartDocumentAhead& operator=(const TStartDocumentAhead&) = delete;
};

}  // namespace iw
