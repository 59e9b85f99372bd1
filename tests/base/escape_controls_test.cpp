// Outside input quoted in a message reaches the terminal without a control
// byte that the terminal would act on.
#include <gtest/gtest.h>

#include <string>

#include "base/escape_controls.h"

namespace kel {
namespace {

TEST(EscapeControls, ControlBytesAreEscapedLettersKept) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"replays/20261220-155800-00.rec", "replays/20261220-155800-00.rec"},
        {"Зал славы €😀", "Зал славы €😀"},  // letters of two, three and four bytes
        {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},
        {"\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07"},  // a clipboard write
        {"a\0b"s, "a\\x00b"},                            // a NUL cuts nothing
        {"tab\there\r\n\x7f", "tab\\x09here\\x0d\\x0a\\x7f"},
        {"C:\\x1b", "C:\\x5cx1b"},  // a backslash is no escape
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},  // CSI as a UTF-8 letter
        {"\x9b"
         "2J \x90",
         "\\x9b2J \\x90"},                 // CSI as an 8-bit byte
        {"\xa0\xe0\xef", "\xa0\xe0\xef"},  // code page 866 letters, raw
        {"\xe2\x82", "\xe2\\x82"},         // a cut letter: its C1-looking byte
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(escape_controls(in), out) << in;
}

}  // namespace
}  // namespace kel
