// Outside input (a name out of a recording, a file name from the command
// line, a word of a file) quoted in a message to the terminal: its control
// bytes could move the cursor, erase the screen, set the window's title or
// write the clipboard, and a NUL would cut the message short. They are
// shown as \xHH instead, as are the C1 controls (raw, or as UTF-8) and a
// backslash itself, so what is shown can be told apart from an escape.
#pragma once
#include <string>
#include <string_view>

namespace kel {

std::string escape_controls(std::string_view bytes);

}  // namespace kel
