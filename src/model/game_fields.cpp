/*
 * Checks the field table against GameState and uses it to name the fields in which two games
 * differ. The number and types of the members are checked while building; their order and the
 * numbering of the saved lines are checked when game_fields_in_declared_order() runs. The
 * comparisons walk the same table, so names come out in its order.
 */
#include "model/game_fields.h"

#include <algorithm>

namespace kel {

namespace {

template <std::size_t I>
using TableType = typename std::tuple_element_t<I, std::remove_const_t<decltype(game_fields)>>::Type;

// Every member of the struct bound by name: a member added to the struct
// (or dropped from it) and not to the table makes the binding fail, and a
// member of another type than the table's at its place fails the checks.
template <class... Member, std::size_t... I>
constexpr bool types_match_at(std::index_sequence<I...>) {
    // Types must be identical, not just convertible: std::uint8_t against std::int32_t fails.
    return (std::is_same_v<Member, TableType<I>> && ...);
}
template <class... Member>
constexpr bool types_match() {
    return types_match_at<Member...>(std::index_sequence_for<Member...>{});
}

// Returns the addresses of the members of s, which must outlive their use.
std::vector<const void*> members_as_declared(GameState& s) {
    // A structured binding needs exactly one name per member, so a new field needs a new name
    // here, in both lists below and in the count.
    auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23,
           f24, f25, f26] = s;
    static_assert(game_field_count == 27, "GameState has a member the field table lacks, or the other way");
    static_assert(types_match<decltype(f0), decltype(f1), decltype(f2), decltype(f3), decltype(f4), decltype(f5),
                              decltype(f6), decltype(f7), decltype(f8), decltype(f9), decltype(f10), decltype(f11),
                              decltype(f12), decltype(f13), decltype(f14), decltype(f15), decltype(f16), decltype(f17),
                              decltype(f18), decltype(f19), decltype(f20), decltype(f21), decltype(f22), decltype(f23),
                              decltype(f24), decltype(f25), decltype(f26)>(),
                  "a member of GameState has another type than the field table says at its place");
    return {&f0,  &f1,  &f2,  &f3,  &f4,  &f5,  &f6,  &f7,  &f8,  &f9,  &f10, &f11, &f12, &f13,
            &f14, &f15, &f16, &f17, &f18, &f19, &f20, &f21, &f22, &f23, &f24, &f25, &f26};
}

}  // namespace

// Compares addresses because types cannot tell neighbours apart: year and season, both
// std::uint8_t, could be swapped in the table and still build.
bool game_fields_in_declared_order() {
    GameState s;
    const std::vector<const void*> declared = members_as_declared(s);
    std::vector<const void*> listed;
    for_each_game_field([&](const auto& field) { listed.push_back(&(s.*field.member)); });
    // And every line of a saved game is some number's, once.
    std::vector<int> lines;
    for_each_game_field([&](const auto& field) {
        // A string has no field_number, so one given a save line is skipped here but still counted
        // in saved_game_line_count, and the check fails.
        if constexpr (requires { field_number(s.*field.member); })
            if (field.save_line >= 0) lines.push_back(field.save_line);
    });
    std::sort(lines.begin(), lines.end());
    bool lines_ok = static_cast<int>(lines.size()) == saved_game_line_count;
    for (std::size_t i = 0; i < lines.size(); ++i) lines_ok = lines_ok && lines[i] == static_cast<int>(i);
    return declared == listed && lines_ok;
}

std::vector<std::string> fields_differing(const GameState& a, const GameState& b,
                                          std::initializer_list<FieldRole> roles) {
    std::vector<std::string> names;
    for_each_game_field([&](const auto& field) {
        if (std::find(roles.begin(), roles.end(), field.role) != roles.end() && !(a.*field.member == b.*field.member))
            names.emplace_back(field.name);
    });
    return names;
}

// Goes by the save line, not the role, so a difference in land_price or status is not reported.
std::vector<std::string> saved_fields_differing(const GameState& a, const GameState& b) {
    std::vector<std::string> names;
    for_each_game_field([&](const auto& field) {
        if (field.save_line >= 0 && !(a.*field.member == b.*field.member)) names.emplace_back(field.name);
    });
    return names;
}

}  // namespace kel
