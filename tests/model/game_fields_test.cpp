// The table of GameState's fields against the struct and against what is
// built from it: each field, changed alone, changes what its role and its
// line in a saved game say it changes, and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "base/text_file.h"
#include "model/game_fields.h"
#include "model/game_state.h"
#include "replay/recording.h"
#include "screens/saved_game_file.h"

namespace kel {
namespace {

TEST(GameFields, TheTableNamesEveryMemberInItsPlace) {
    EXPECT_TRUE(game_fields_in_declared_order());
    EXPECT_EQ(saved_game_line_count, 21);
}

// A value of the field other than the one it has.
template <class T>
void change(T& v) {
    if constexpr (std::is_same_v<T, std::string>)
        v += "x";
    else if constexpr (std::is_same_v<T, EndNotes>)
        v.lines.push_back("x");
    else
        v = static_cast<T>(v + 1);
}
void change(Quantity& v) { v += 1; }

TEST(GameFields, EachFieldCountsWhereItsRoleSays) {
    GameState base;
    base.line_buf = "main.asc's last line";
    base.people = 123456;
    base.relations = 40;
    for_each_game_field([&](const auto& field) {
        SCOPED_TRACE(field.name);
        GameState other = base;
        change(other.*field.member);
        const bool game = field.role == FieldRole::game, screen = field.role == FieldRole::screen;
        EXPECT_FALSE(other == base);
        EXPECT_EQ(fields_differing(base, other),
                  game || screen ? std::vector<std::string>{field.name} : std::vector<std::string>{});
        EXPECT_EQ(fields_differing(base, other, {FieldRole::notes}),
                  field.role == FieldRole::notes ? std::vector<std::string>{field.name} : std::vector<std::string>{});
        // The digest of a recording holds the game alone; version 1 held the
        // screen's scratch too.
        EXPECT_EQ(state_digest(base) != state_digest(other), game);
        EXPECT_EQ(state_digest(base, 1) != state_digest(other, 1), game || screen);
        // A saved game holds its line's fields, and reads them back.
        const auto lines = saved_game_lines(other);
        EXPECT_EQ(lines != saved_game_lines(base), field.save_line >= 0);
        EXPECT_EQ(saved_fields_differing(base, other).size(), field.save_line >= 0 ? 1u : 0u);
        std::string bytes;
        for (const auto& line : lines) bytes += line + "\r\n";
        TextFile file = TextFile::from_bytes(bytes);
        GameState loaded = base;
        ASSERT_TRUE(read_saved_game(file, loaded));
        EXPECT_EQ(saved_fields_differing(loaded, other), std::vector<std::string>{});
    });
}

}  // namespace
}  // namespace kel
