/*
 * Hides the cursor by clearing two flags of the console, drawing nothing itself.
 */
#include "console/console.h"
#include "console/toolkit.h"

namespace kel {

void hide_cursor() {
    console().cursor_visible = false;
    console().shown = false;
}

void init_console_toolkit() { hide_cursor(); }

}  // namespace kel
