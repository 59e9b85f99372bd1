// X errors while SDL runs on X. SDL wakes its own wait for events by
// sending the window an event through a second connection to the X
// server; one sent just before the window closes may reach the server
// after the window has gone. Xlib's answer to that error (BadWindow) ends
// the process with 1, in place of the game's own exit status. That error
// alone is ignored; any other gets Xlib's handling as before.
#pragma once

namespace kel::window {

// Before SDL opens its display (once SDL2, which brings Xlib, is loaded);
// nothing when Xlib is not loaded.
void ignore_lost_wakeups();
// After SDL has closed its display.
void restore_x_errors();

}  // namespace kel::window
