// Shortcut codes and GDK's keys: the table between virtual-key codes and GDK key values, and the
// shortcut of a key press.
#pragma once

#include <gdk/gdk.h>

#include <vector>

#include "platform/ShortCuts.h"

namespace iw {

// The GDK key value of a virtual-key code (letters as lower-case keys); 0 when none.
guint VirtualKeyToKeyval(uint8_t Key) noexcept;
// The virtual-key code of a GDK key value (either letter case); 0 when none.
uint8_t KeyvalToVirtualKey(guint Keyval) noexcept;

// The shortcut codes a key press stands for, the main one first: the key as the unshifted key of
// its position on the keyboard (Shift+1 is Shift with the "1" key, also on layouts whose letters
// are not Latin: the first layout group with a Latin key decides) with the Shift, Ctrl and Alt bits
// of the event. The "/" and "=" keys add the code of their character ($2F, $3D), which stored
// shortcuts use for them, and the main keyboard's "=" ("+") and "-" keys the keypad's shortcut
// they stand for (KeypadShortCutOf). Empty for a lone modifier key and for keys without a code.
std::vector<TShortCut> ShortCutsOfKeyEvent(const GdkEventKey& Event);

// The GDK key value and modifiers of a shortcut (for accelerator labels); false when the key has
// no GDK value.
bool ShortCutToAccelerator(TShortCut ShortCut, guint& Keyval, GdkModifierType& Modifiers) noexcept;

}  // namespace iw
