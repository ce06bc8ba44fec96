// The first start document's map, read on a worker thread while the window comes up.
#pragma once

namespace iw {

// Begins reading the start document parsed ahead (foundation/XMLParseAhead.h) once the services
// are made and the settings loaded, for the window's map to take (TMapReadAhead): the worker that
// parses it goes on to check the document and make its topics while the window is built; the
// window's map reads the rest. A document that fails the checks is left to that map, which reads
// its text as it always did. Nothing when no document is parsed ahead.
void StartMapReadAhead();

}  // namespace iw
