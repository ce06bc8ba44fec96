// The hooks and registrations of the lower layers that need no display: the layout steps, the
// formats, the drop test of the layout code, the thumbnail painter, the stock icon sets and the answers that come from
// settings. The program's start-up and the developer's driver install them through this one
// function, so that the driver runs the program's own code.
#pragma once

namespace iw {

void InstallDisplayFreeHooks();
// Removes the hooks that answer from the program's settings and services (the formats and the drop
// test and the stock icon sets stay registered).
void RemoveDisplayFreeHooks();

}  // namespace iw
