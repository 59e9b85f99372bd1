// X errors while SDL runs on X. SDL wakes its own wait for events by
// sending the window an event through a second connection to the X
// server; one sent just before the window closes may reach the server
// after the window has gone. Xlib's answer to that error (BadWindow) ends
// the process with 1, in place of the game's own exit status. That error
// alone is ignored while the game runs; any other gets Xlib's handling as
// before. Once the game has ended and its window is being closed, every X
// error is ignored: the status is the game's.
#pragma once

namespace kel::window {

// Before SDL opens its display (once SDL2, which brings Xlib, is loaded);
// nothing when Xlib is not loaded.
void ignore_lost_wakeups();
// As the window is closed, the game over.
void ignore_x_errors_while_closing();
// After SDL has closed its display.
void restore_x_errors();

// The X server going away (killed, its connection cut) ends the process
// in Xlib with 1, wherever the game is, its recording without its end.
// Once SDL's display is known: Xlib is told to return instead, every call
// on the display failing from then on, and display_lost() says so; the
// window then ends the game as a signal ends it. Nothing without Xlib, or
// with an Xlib too old to return (the process ends in Xlib, as before).
void end_game_when_display_lost(void* display);
bool display_lost();

}  // namespace kel::window
