// The yearly upkeep of those the crowd hires, charged at every New Year and
// stated by their offers and on the expenses screen: tonnes of weed, the
// protection in bottles of vodka. The punks name their own upkeep
// (GameState::punk_upkeep).
#pragma once
#include <cstdint>

namespace kel {

inline constexpr std::int32_t rat_squad_upkeep = 20;
inline constexpr std::int32_t agri_minister_upkeep = 2;
inline constexpr std::int32_t culture_minister_upkeep = 3;
inline constexpr std::int32_t protection_upkeep = 3;  // bottles

}  // namespace kel
